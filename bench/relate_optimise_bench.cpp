// A full read of a relating table through a relate to a SQLite table,
// beside SQLite's own join of the same tables: the 100,000 records of the
// TAVO table MAIN read with tavget_, one related item decoded per record
// through a LINEAR relate on the 100,000-row SQLite table REL (indexed on
// its key) served by the SQLite provider (libqxdbi_sqlite).  Not hashed:
// the cursor reads each record's related row with one indexed SELECT until
// its lookups are many beside REL's rows (one for every 8), then reads REL
// once and answers the rest from memory.  Hashed: tavoptC first hands the
// relate's cursor every key of MAIN (the relate optimisation), which reads
// the related rows in one statement and answers from memory; its time is
// counted.  Key by key: the 10,000 records of FEW (the first 10,000 keys of
// MAIN) through the same relate, too few lookups for REL to be read once:
// every related row is one indexed SELECT.  The peer is SQLite's LEFT JOIN
// of the same rows through the same index, in MAIN's (FEW's) order.  The ratio is SQLite's median
// time over ours (bench/bench_support.hpp), above 1 when we are faster.
// Warm: every file is on tmpfs and in the page cache; SQLite is opened as
// bench/sqlite_tables.hpp opens its peers (synchronous OFF, a page cache
// that holds the data) and joins in one statement.  Both sides' sums are
// compared before timing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/sqlite_tables.hpp"
#include "bench/tavo_workspace.hpp"
#include "qxdbi/sqlite.h"
#include "qxfeat/dbi.h"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"

namespace {

using qxbench::Field;

constexpr int32_t kRows = 100'000;
constexpr int32_t kFew = 10'000;  // FEW's records

// The workspace lives until the process ends (see relate_cursor_bench.cpp).
qxbench::TavoWorkspace &workspace() {
  static qxbench::TavoWorkspace *w = new qxbench::TavoWorkspace("relopt");
  return *w;
}

// MAIN's record r holds the key keys[r - 1], a permutation of 1..kRows.
const std::vector<int32_t> &keys() {
  static const std::vector<int32_t> k = [] {
    std::vector<int32_t> v(kRows);
    std::iota(v.begin(), v.end(), 1);
    std::shuffle(v.begin(), v.end(), std::mt19937(59));
    return v;
  }();
  return k;
}

// The SQLite database: REL (k, v) with row n holding key n and value n / 4,
// indexed on k, and MAIN (k) and FEW (k) with MAIN's and FEW's keys for
// SQLite's join.
sqlite3 *database() {
  static sqlite3 *db = [] {
    sqlite3 *d = qxbench::sqlite_rel(workspace().tavo + "/rel.sqlite", kRows);
    for (const auto &[table, rows] : {std::pair{"main", kRows}, std::pair{"few", kFew}}) {
      qxbench::sqlite_exec(d, ("CREATE TABLE " + std::string(table) + "(k INTEGER)").c_str());
      qxbench::SqliteTxn txn(d);
      qxbench::SqliteStmt ins(d, ("INSERT INTO " + std::string(table) + " VALUES(?)").c_str());
      for (int32_t r = 0; r < rows; ++r) {
        sqlite3_bind_int(ins, 1, keys()[static_cast<std::size_t>(r)]);
        sqlite3_step(ins);
        sqlite3_reset(ins);
      }
    }
    return d;
  }();
  return db;
}

// MAIN in the workspace, the provider registered, the database SQL
// connected and the relate S defined.
void prepare() {
  static const bool done = [] {
    database();
    for (const auto &[table, rows] : {std::pair{"MAIN", kRows}, std::pair{"FEW", kFew}})
      qxbench::define_key_value_table(workspace(), table, rows, [](int32_t r) {
        return keys()[static_cast<std::size_t>(r - 1)];
      });
    int32_t st = 0;
    qxdbi_sqlite_register();
    ::setenv("VEKDBSDIR", workspace().tavo.c_str(), 1);
    std::ofstream(workspace().tavo + "/SQL.DBS")
        << "benchmark database\nSQLITE\n" << workspace().tavo << "/rel.sqlite\n";
    Field<32> db("SQL");
    Field<128> text;
    rdbcon_(db.data, text.data, &st, 32, 128);
    relputC("S", "rel", "SQL", "K", "k", "LINEAR", "RO");
    return st == 0;
  }();
  (void)done;
}

// Reads every record of the table (MAIN or FEW) and sums the related
// values; hashed: the relate optimisation runs first.
double read_through_relate(const char *table, bool hashed) {
  return qxbench::read_summing(workspace(), table, "S//V", [&](int32_t ch) {
    if (hashed) tavoptC(ch, 0, 3);
  });
}

double sqlite_join(const std::string &table) {
  qxbench::SqliteStmt sel(database(), ("SELECT r.v FROM " + table +
                                       " m LEFT JOIN rel r ON r.k = m.k ORDER BY m.rowid")
                                          .c_str());
  double sum = 0;
  while (sqlite3_step(sel) == SQLITE_ROW) sum += sqlite3_column_double(sel, 0);
  return sum;
}

// Argument: 0 not hashed, 1 hashed (tavoptC first), 2 key by key (FEW).
void RelateReadAgainstSqliteJoin(benchmark::State &state) {
  prepare();
  const bool hashed = state.range(0) == 1, few = state.range(0) == 2;
  const char *table = few ? "FEW" : "MAIN";
  const std::string label =
      std::string(hashed ? "hashed (tavoptC + read)"
                  : few  ? "key by key: not hashed, 10,000 records to 100,000 rows,"
                         : "not hashed") +
      " read+decode vs SQLite join, warm";
  const double ours = read_through_relate(table, hashed), peer = sqlite_join(few ? "few" : "main");
  if (ours != peer) {  // a mismatch ends the benchmark before anything is timed
    std::fprintf(stderr, "%s: ours %.17g, SQLite %.17g\n", label.c_str(), ours, peer);
    std::abort();
  }
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(read_through_relate(table, hashed)); },
      [&] { benchmark::DoNotOptimize(sqlite_join(few ? "few" : "main")); }, few ? kFew : kRows,
      label);
}

BENCHMARK(RelateReadAgainstSqliteJoin)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("case")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
