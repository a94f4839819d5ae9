// Related-row lookups through a DBI cursor beside SQLite: 100,000 random
// keys, each positioned with rdbget_ and its value read with rdbdec_, on a
// 100,000-row related TAVO table ordered on its key, by the ORDERED, TABLE
// and LINK relate types; against SQLite's prepared SELECT of the same value
// through an index on the key, one step per key.  The ratio is SQLite's
// median time over ours (bench/bench_support.hpp), above 1 when the cursor
// is faster.  Warm: the files are in the page cache (tmpfs); SQLite is
// opened as bench/sqlite_tables.hpp opens its peers (synchronous OFF, a
// page cache that holds the data) and runs all its lookups in one
// transaction.  Both sides' sums are compared before timing.
//
// Second comparison, relates followed by record reads: the 100,000 records
// of a relating table read with tavget_, one related item decoded per
// record through a relate, beside SQLite's join of the same tables through
// an indexed and an unindexed key (the unindexed join is SQLite's nested
// scan, which it answers with an automatic index).  MAIN relates to SMALL,
// 200 keys, by LINEAR (the related-record cache off and on) and ORDERED;
// WIDE relates to LARGE, 20,000 keys, by LINEAR.  A LINEAR relate finds its
// records from a key lookup it builds once, with the related-record cache
// on or off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/tavo_workspace.hpp"
#include "qxfeat/dbi.h"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"

#ifdef QX_BENCH_SQLITE
#include "bench/sqlite_tables.hpp"
#endif

namespace {

using qxbench::Field;

constexpr int32_t kRows = 100'000;
using Desc = qxbench::ItemDesc;

// The workspace lives until the process ends and the library is never shut
// down: at exit the base library's own state may already be gone (its
// memory lists are made after the workspace).
qxbench::TavoWorkspace &workspace() {
  static qxbench::TavoWorkspace *w = new qxbench::TavoWorkspace("relcursor");
  return *w;
}

// Defines the table `name` of items K and V with `rows` records: record r
// holds the key key_of(r) and the value r / 4.
template <class KeyOf>
void define_table(const char *name, int32_t rows, KeyOf key_of) {
  qxbench::define_key_value_table(workspace(), name, rows, key_of);
}

// The related table REL: record n holds key n and value n / 4.
const std::string &related_table() {
  static const std::string path = [] {
    define_table("REL", kRows, [](int32_t r) { return r; });
    return workspace().tavo + "!vek!REL";
  }();
  return path;
}

const std::vector<double> &keys() {
  static const std::vector<double> k = [] {
    std::vector<double> v(kRows);
    std::iota(v.begin(), v.end(), 1.0);
    std::shuffle(v.begin(), v.end(), std::mt19937(56));
    return v;
  }();
  return k;
}

double cursor_lookups(int32_t cursor, const Desc &value) {
  Field<320> text;
  double sum = 0;
  for (double key : keys()) {
    int32_t st = 0;
    rdbget_(&cursor, &key, text.data, &st, 320);
    double v = 0;
    rdbdec_(value.data(), &v, text.data, &st, 320);
    sum += v;
  }
  return sum;
}

#ifdef QX_BENCH_SQLITE
sqlite3 *related_db() {
  static sqlite3 *db = qxbench::sqlite_rel(workspace().tavo + "/rel.sqlite", kRows);
  return db;
}

double sqlite_lookups() {
  qxbench::SqliteStmt sel(related_db(), "SELECT v FROM rel WHERE k = ? LIMIT 1");
  qxbench::SqliteTxn txn(related_db());
  double sum = 0;
  for (double key : keys()) {
    sqlite3_bind_int(sel, 1, static_cast<int>(key));
    if (sqlite3_step(sel) == SQLITE_ROW) sum += sqlite3_column_double(sel, 0);
    sqlite3_reset(sel);
  }
  return sum;
}

// Both sides' answers, compared before anything is timed: a mismatch ends
// the benchmark.
void same_answer(double ours, double peer, const std::string &what) {
  if (ours == peer) return;
  std::fprintf(stderr, "%s: ours %.17g, SQLite %.17g\n", what.c_str(), ours, peer);
  std::abort();
}
#endif

// Argument: 2 ORDERED, 3 TABLE, 4 LINK.
void CursorLookupAgainstSqlite(benchmark::State &state) {
  static const char *const kTypes[] = {"", "LINEAR", "ORDERED", "TABLE", "LINK"};
  const char *type = kTypes[state.range(0)];
  Field<32> db("TAVO"), key("K"), where;
  Field<16> t(type);
  Field<255> p(related_table());
  int32_t cursor = 0, key_type = 5, access = 1, st = 0;
  rdbopn_(&cursor, db.data, p.data, key.data, &key_type, t.data, &access, where.data, &st, 32,
          255, 32, 16, 32);
  if (st != 0) {
    state.SkipWithError("the relate does not open");
    return;
  }
  Field<16> vname("V");
  Desc value{};
  rdbexi_(&cursor, vname.data, value.data(), &st, 16);
  const std::string label = std::string(type) + " rdbget_+rdbdec_ vs indexed SELECT, warm";
#ifdef QX_BENCH_SQLITE
  same_answer(cursor_lookups(cursor, value), sqlite_lookups(), label);
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(cursor_lookups(cursor, value)); },
      [&] { benchmark::DoNotOptimize(sqlite_lookups()); }, kRows, label);
#else
  for (auto _ : state) benchmark::DoNotOptimize(cursor_lookups(cursor, value));
#endif
  rdbcls_(&cursor);
}

constexpr int32_t kSmallRelated = 200;    // keys of SMALL
constexpr int32_t kLargeRelated = 20'000;  // keys of LARGE

// The key that record r of the relating table holds: MAIN's run through
// SMALL's keys in turn, WIDE's stride through LARGE's.
int32_t main_key(int32_t r) { return r % kSmallRelated + 1; }
int32_t wide_key(int32_t r) { return static_cast<int32_t>((r * 7919LL) % kLargeRelated) + 1; }

// MAIN relates to SMALL, WIDE to LARGE; a related table's record n holds
// key n and value n / 4.
void define_join_tables() {
  static const bool done = [] {
    define_table("SMALL", kSmallRelated, [](int32_t r) { return r; });
    define_table("MAIN", kRows, main_key);
    define_table("LARGE", kLargeRelated, [](int32_t r) { return r; });
    define_table("WIDE", kRows, wide_key);
    const std::string small = workspace().tavo + "!vek!SMALL";
    const std::string large = workspace().tavo + "!vek!LARGE";
    relputC("LIN", small.c_str(), "TAVO", "K", "K", "LINEAR", "RO");
    relputC("ORD", small.c_str(), "TAVO", "K", "K", "ORDERED", "RO");
    relputC("BIG", large.c_str(), "TAVO", "K", "K", "LINEAR", "RO");
    return true;
  }();
  (void)done;
}

double read_through_relate(const char *table, const char *item) {
  define_join_tables();
  return qxbench::read_summing(workspace(), table, item, [](int32_t) {});
}

#ifdef QX_BENCH_SQLITE
// The relating table main(k, v) and the related table rel(k, v) of SQLite's
// join, as ours: `related` keys, main's keys from key_of; rel indexed on k
// or not.
template <class KeyOf>
sqlite3 *make_join_db(const std::string &file, int32_t related, KeyOf key_of, bool indexed) {
  const std::string path = workspace().tavo + "/" + file;
  std::remove(path.c_str());
  sqlite3 *db = qxbench::sqlite_peer_open(path);
  qxbench::sqlite_exec(db, "CREATE TABLE main(k INTEGER, v REAL); CREATE TABLE rel(k INTEGER, v REAL)");
  {
    qxbench::SqliteTxn txn(db);
    for (const bool rel : {true, false}) {
      qxbench::SqliteStmt ins(db, rel ? "INSERT INTO rel VALUES(?,?)" : "INSERT INTO main VALUES(?,?)");
      for (int32_t r = 1; r <= (rel ? related : kRows); ++r) {
        sqlite3_bind_int(ins, 1, rel ? r : key_of(r));
        sqlite3_bind_double(ins, 2, r * 0.25);
        sqlite3_step(ins);
        sqlite3_reset(ins);
      }
    }
  }
  if (indexed) qxbench::sqlite_exec(db, "CREATE INDEX relk ON rel(k)");
  return db;
}

// 0 SMALL unindexed, 1 SMALL indexed, 2 LARGE unindexed.
sqlite3 *join_db(int which) {
  static sqlite3 *dbs[3] = {
      make_join_db("joinu.sqlite", kSmallRelated, main_key, false),
      make_join_db("joini.sqlite", kSmallRelated, main_key, true),
      make_join_db("joinl.sqlite", kLargeRelated, wide_key, false)};
  return dbs[which];
}

double sqlite_join(int which) {
  qxbench::SqliteStmt sel(join_db(which),
                          "SELECT r.v FROM main m LEFT JOIN rel r ON r.k = m.k ORDER BY m.rowid");
  double sum = 0;
  while (sqlite3_step(sel) == SQLITE_ROW) sum += sqlite3_column_double(sel, 0);
  return sum;
}
#endif

// Argument: 0 LINEAR to SMALL without the cache, 1 with it, 2 ORDERED to
// SMALL, 3 LINEAR to LARGE; the SQLite side joins through an index for
// ORDERED and without one otherwise.
void RelateReadAgainstSqliteJoin(benchmark::State &state) {
  const int64_t variant = state.range(0);
  static const char *const kItems[] = {"LIN//V", "LIN//V", "ORD//V", "BIG//V"};
  const char *table = variant == 3 ? "WIDE" : "MAIN";
  auto read = [&] {
    if (variant == 1) enable_rqs_();
    const double sum = read_through_relate(table, kItems[variant]);
    if (variant == 1) disable_rqs_();
    return sum;
  };
  auto ours = [&] { benchmark::DoNotOptimize(read()); };
  static const char *const kLabels[] = {
      "LINEAR to 200 keys, cache off", "LINEAR to 200 keys, cache on",
      "ORDERED to 200 keys", "LINEAR to 20,000 keys"};
  const std::string label = std::string(kLabels[variant]) + " read+decode vs SQLite join, warm";
#ifdef QX_BENCH_SQLITE
  const int which = variant == 2 ? 1 : variant == 3 ? 2 : 0;
  same_answer(read(), sqlite_join(which), label);
  qxbench::side_by_side(
      state, ours, [&] { benchmark::DoNotOptimize(sqlite_join(which)); }, kRows, label);
#else
  for (auto _ : state) ours();
#endif
}

BENCHMARK(RelateReadAgainstSqliteJoin)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(CursorLookupAgainstSqlite)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

}  // namespace
