// Related-row lookups through a DBI cursor beside SQLite: 100,000 random
// keys, each positioned with rdbget_ and its value read with rdbdec_, on a
// 100,000-row related TAVO table ordered on its key, by the ORDERED, TABLE
// and LINK relate types; against SQLite's prepared SELECT of the same value
// through an index on the key, one step per key.  The ratio is SQLite's
// median time over ours (bench/bench_support.hpp), above 1 when the cursor
// is faster.  Warm: the files are in the page cache (tmpfs); SQLite runs
// with synchronous=OFF.  A LINEAR relate searches through the key's index
// only where the second access path provides its indexed search; without
// it LINEAR scans and is left out here.
//
// Second comparison, relates followed by record reads: the 100,000 records
// of a relating table MAIN read with tavget_, one related item decoded per
// record through a relate on a related table of 200 keys (LINEAR with
// the related-record cache off and on, ORDERED), beside SQLite's join of
// the same tables through an indexed and an unindexed key (the unindexed
// join is SQLite's nested scan, which it answers with an automatic index).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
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
  sqlite3_stmt *sel = nullptr;
  sqlite3_prepare_v2(related_db(), "SELECT v FROM rel WHERE k = ? LIMIT 1", -1, &sel, nullptr);
  double sum = 0;
  for (double key : keys()) {
    sqlite3_bind_int(sel, 1, static_cast<int>(key));
    if (sqlite3_step(sel) == SQLITE_ROW) sum += sqlite3_column_double(sel, 0);
    sqlite3_reset(sel);
  }
  sqlite3_finalize(sel);
  return sum;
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
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(cursor_lookups(cursor, value)); },
      [&] { benchmark::DoNotOptimize(sqlite_lookups()); }, kRows, label);
#else
  for (auto _ : state) benchmark::DoNotOptimize(cursor_lookups(cursor, value));
#endif
  rdbcls_(&cursor);
}

constexpr int32_t kSmallRelated = 200;  // keys of the related table of the join

// MAIN: record n holds the key n % 200 + 1 of SMALL; SMALL: record n
// holds key n and value n / 4.
const std::string &join_tables() {
  static const std::string main_path = [] {
    define_table("SMALL", kSmallRelated, [](int32_t r) { return r; });
    define_table("MAIN", kRows, [](int32_t r) { return r % kSmallRelated + 1; });
    const std::string small = workspace().tavo + "!vek!SMALL";
    relputC("LIN", small.c_str(), "TAVO", "K", "K", "LINEAR", "RO");
    relputC("ORD", small.c_str(), "TAVO", "K", "K", "ORDERED", "RO");
    return std::string("MAIN");
  }();
  return main_path;
}

double read_through_relate(const char *item) {
  return qxbench::read_summing(workspace(), join_tables(), item, [](int32_t) {});
}

#ifdef QX_BENCH_SQLITE
sqlite3 *join_db(bool indexed) {
  static sqlite3 *dbs[2] = {nullptr, nullptr};
  sqlite3 *&db = dbs[indexed ? 1 : 0];
  if (db != nullptr) return db;
  const std::string path = workspace().tavo + (indexed ? "/joini.sqlite" : "/joinu.sqlite");
  std::remove(path.c_str());
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE main(k INTEGER, v REAL); CREATE TABLE small(k INTEGER, v REAL)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *ins = nullptr;
  for (const char *sql : {"INSERT INTO small VALUES(?,?)", "INSERT INTO main VALUES(?,?)"}) {
    const bool small = sql[12] == 's';
    sqlite3_prepare_v2(db, sql, -1, &ins, nullptr);
    for (int32_t r = 1; r <= (small ? kSmallRelated : kRows); ++r) {
      sqlite3_bind_int(ins, 1, small ? r : r % kSmallRelated + 1);
      sqlite3_bind_double(ins, 2, r * 0.25);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (indexed) sqlite3_exec(db, "CREATE INDEX smallk ON small(k)", nullptr, nullptr, nullptr);
  return db;
}

double sqlite_join(bool indexed) {
  sqlite3_stmt *sel = nullptr;
  sqlite3_prepare_v2(join_db(indexed),
                     "SELECT s.v FROM main m LEFT JOIN small s ON s.k = m.k ORDER BY m.rowid", -1,
                     &sel, nullptr);
  double sum = 0;
  while (sqlite3_step(sel) == SQLITE_ROW) sum += sqlite3_column_double(sel, 0);
  sqlite3_finalize(sel);
  return sum;
}
#endif

// Argument: 0 LINEAR without the cache, 1 LINEAR with it, 2 ORDERED; the
// SQLite side joins through an index for ORDERED and without one otherwise.
void RelateReadAgainstSqliteJoin(benchmark::State &state) {
  const int64_t variant = state.range(0);
  const char *item = variant == 2 ? "ORD//V" : "LIN//V";
  auto ours = [&] {
    if (variant == 1) enable_rqs_();
    benchmark::DoNotOptimize(read_through_relate(item));
    if (variant == 1) disable_rqs_();
  };
  static const char *const kLabels[] = {"LINEAR, cache off", "LINEAR, cache on", "ORDERED"};
  const std::string label = std::string(kLabels[variant]) + " read+decode vs SQLite join, warm";
#ifdef QX_BENCH_SQLITE
  qxbench::side_by_side(
      state, ours, [&] { benchmark::DoNotOptimize(sqlite_join(variant == 2)); }, kRows, label);
#else
  for (auto _ : state) ours();
#endif
}

BENCHMARK(RelateReadAgainstSqliteJoin)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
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
