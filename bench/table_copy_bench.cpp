// Copying attribute tables: aatcpy_ of an AAT of 1,000,000 records of 64
// bytes from a single- into a double-precision coverage (LENGTH widened,
// the rest moved), and cpycov_ of a coverage whose one table holds
// 1,000,000 records of 64 bytes, each beside SQLite copying the same rows
// into a new table (INSERT INTO ... SELECT) in one transaction, on a
// connection whose page cache holds both tables (sqlite_peer_open).  Each
// side drops its previous target inside the timing.  The tables are made
// once, outside the timing; warm, on tmpfs.  Before timing, both copies
// must hold every record.  The ratio is peer time / ours.  The AAT copy
// also widens LENGTH on our side, which the peer's plain copy does not.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/tavo_workspace.hpp"
#include "qxbase/ifile.h"
#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/tabledb.h"

#ifdef QX_BENCH_SQLITE
#include <sqlite3.h>

#include "bench/sqlite_tables.hpp"
#endif

namespace {

constexpr int32_t kRecords = 1'000'000;
constexpr int32_t kRecordBytes = 64;

using qxbench::Field;

struct Workspace : qxbench::TavoWorkspace {
  std::string ws, arcs, arcs2, codes, codes2;
  Workspace() : TavoWorkspace("tcopy/tavo") {
    ws = std::filesystem::path(tavo).parent_path().string();
    arcs = cover("arcs", 3);
    arcs2 = cover("arcs2", 1003);
    codes = cover("codes", 3);
    codes2 = cover("codes2", 3);
    // The AAT: 28 bytes of standard items, a C 36 user item.
    int32_t ch = 0, st = 0, type = 2, templ = 0;
    Field<32> blank;
    tavcat_(&ch, arcs.data(), &type, blank.data, &templ, &st, arcs.size(), 32);
    add(ch, "NAME", 2, 36);
    fill(ch);
    // The coverage's internal table: four integers, a double, a C 40.
    Field<32> n("CODES.CODE");
    Field<255> d(tavo);
    Field<8> o("vek");
    tavdef_(n.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
    for (const char *i : {"A", "B", "C", "D"}) add(ch, i, 5, 4);
    add(ch, "X", 6, 8);
    add(ch, "NAME", 2, 40);
    fill(ch);
  }
  std::string cover(const char *name, int32_t tic_code) {
    const std::string c = ws + "/" + name;
    std::filesystem::create_directories(c);
    Field<255> path;
    aname_(c.data(), path.data, &tic_code, c.size(), 255);
    const std::string p(qxb::trim_field(path.data, 255));
    int32_t unit = 0, st = 0, len = 12;
    icreat_(&unit, p.data(), &len, &st, p.size());
    iclose_(&unit);
    return c;
  }
  static void add(int32_t ch, const char *name, int32_t type, int32_t width) {
    Field<16> item(name), a, f;
    const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    int32_t mode = 0, start = 0, outw = width, decimals = type == 6 ? 3 : -1, st = 0;
    tavadi_(&ch, &mode, item.data, a.data, f.data, &type, &width, &outw, &decimals, &c1, &c2, &c3,
            &c4, &c5, &c6, &start, &st, 16, 16, 16);
  }
  static void fill(int32_t ch) {
    std::vector<char> rec(kRecordBytes, 'x');
    int32_t st = 0;
    for (int32_t r = 1; r <= kRecords; ++r) {
      std::memcpy(rec.data(), &r, 4);
      const float len = static_cast<float>(r) * 0.5f;
      std::memcpy(rec.data() + 16, &len, 4);
      tavput_(&ch, &r, rec.data(), &st);
    }
    tavcls_(&ch);
  }
  int32_t aat() {
    int32_t type = 2, flag = 1, st = 0;
    Field<32> blank;
    tavdat_(arcs2.data(), &type, blank.data, &flag, &st, arcs2.size(), 32);
    aatcpy_(arcs.data(), arcs2.data(), &st, arcs.size(), arcs2.size());
    return st;
  }
  int32_t cov() {
    taversC("CODES2.CODE", tavo.c_str(), "vek", 0);
    int32_t st = 0;
    cpycov_(codes.data(), codes2.data(), &st, codes.size(), codes2.size());
    return st;
  }
};

Workspace &workspace() {
  static Workspace w;
  return w;
}

#ifdef QX_BENCH_SQLITE
sqlite3 *sqlite_db() {
  static sqlite3 *db = [] {
    const std::string path = qxbench::bench_dir(qxbench::kTmpfs) + "/tcopy.sqlite";
    std::filesystem::remove(path);
    sqlite3 *d = qxbench::sqlite_peer_open(path);
    qxbench::sqlite_exec(d,
                         "CREATE TABLE t(a INTEGER, b INTEGER, c INTEGER, d INTEGER, x REAL, "
                         "name BLOB)");
    qxbench::SqliteTxn txn(d);
    qxbench::SqliteStmt s(d, "INSERT INTO t VALUES(?, 0, 0, 0, ?, ?)");
    const std::string name(40, 'x');
    for (int32_t r = 1; r <= kRecords; ++r) {
      sqlite3_bind_int(s, 1, r);
      sqlite3_bind_double(s, 2, r * 0.5);
      sqlite3_bind_blob(s, 3, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      if (sqlite3_step(s) != SQLITE_DONE) std::abort();
      sqlite3_reset(s);
    }
    return d;
  }();
  return db;
}

void sqlite_copy() {
  qxbench::sqlite_exec(sqlite_db(),
                       "BEGIN; DROP TABLE IF EXISTS t2; CREATE TABLE t2(a INTEGER, b INTEGER, "
                       "c INTEGER, d INTEGER, x REAL, name BLOB); INSERT INTO t2 SELECT * FROM t; "
                       "COMMIT");
}

int64_t sqlite_copied() {
  qxbench::SqliteStmt n(sqlite_db(), "SELECT count(*) FROM t2");
  return sqlite3_step(n) == SQLITE_ROW ? sqlite3_column_int64(n, 0) : -1;
}
#endif

// The record count of the table open on channel ch, which is then closed
// (0 when it did not open).
int32_t records_and_close(int32_t ch, int32_t st) {
  if (st != 0 || ch <= 0) return 0;
  const int32_t six = 6, count = tavinf_(&ch, &six);
  tavcls_(&ch);
  return count;
}

// The records of the AAT of a coverage, and of a table of the workspace.
int32_t aat_records(const std::string &cover) {
  int32_t ch = 0, st = 0, type = 2, mode = 1;
  Field<32> blank;
  tavoat_(&ch, cover.data(), &type, blank.data, &mode, &st, cover.size(), 32);
  return records_and_close(ch, st);
}
int32_t table_records(const std::string &table) {
  Field<35> n(table);
  Field<255> d(workspace().tavo);
  Field<8> o("vek");
  int32_t mode = 1, ch = 0, count = 0, reclen = 0, st = 0;
  tavopn_(n.data, d.data, o.data, &mode, &ch, &count, &reclen, &st, 35, 255, 8);
  return records_and_close(ch, st);
}

// ours() copies and gives its status; copied() counts the records of the
// table it makes.
template <class Ours, class Copied>
void compare(benchmark::State &state, Ours ours, Copied copied, const char *label) {
#ifdef QX_BENCH_SQLITE
  sqlite_copy();
  if (ours() != 0 || copied() != kRecords || sqlite_copied() != kRecords) {
    state.SkipWithError("a copy lost records");
    return;
  }
  qxbench::side_by_side(state, [&] { benchmark::DoNotOptimize(ours()); }, sqlite_copy, kRecords,
                        label);
#else
  (void)label, (void)copied;
  for (auto _ : state) benchmark::DoNotOptimize(ours());
#endif
}

void AatCopy(benchmark::State &state) {
  Workspace &w = workspace();
  compare(state, [&] { return w.aat(); }, [&] { return aat_records(w.arcs2); },
          "aatcpy_ single -> double vs SQLite INSERT INTO ... SELECT, warm (tmpfs)");
}

void CoverageTablesCopy(benchmark::State &state) {
  Workspace &w = workspace();
  compare(state, [&] { return w.cov(); }, [] { return table_records("CODES2.CODE"); },
          "cpycov_ of one internal table vs SQLite INSERT INTO ... SELECT, warm (tmpfs)");
}

BENCHMARK(AatCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CoverageTablesCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
