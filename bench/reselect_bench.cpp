// Reselection over a TAVO table of 1,000,000 records of three items (AREA
// F8 uniform in 0..2000, CLASS B4 in 0..9, NAME C12), selecting into a
// fresh empty set (tavresC mode 1), beside SQLite running the same WHERE
// clause as a prepared SELECT rowid over a table of the same values and
// column types (REAL, INTEGER, TEXT) and marking each rowid in a bit set,
// as our side fills its selection set.
//
// Two ways: the scan way (a table without an index, every record read and
// evaluated) against SQLite's full scan, for a single comparison and for a
// compound expression; and the index way (AREA indexed) against SQLite's
// index on area.  SQLite runs at its best: a page cache that holds the
// table, the statement prepared once, every run inside one transaction.
// Before timing, each case compares the selected counts and every selected
// record number of both sides and aborts on a difference.  Tables are made
// once, outside the timing; warm, on tmpfs.  The ratio is peer time / ours.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/tavo_workspace.hpp"
#include "qxbase/bits.h"
#include "qxfeat/expr.h"
#include "qxfeat/frame.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"

#ifdef QX_BENCH_SQLITE
#include "bench/sqlite_tables.hpp"
#endif

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRecords = 1'000'000;
constexpr int32_t kRecordLen = 24;  // AREA 8, CLASS 4, NAME 12
constexpr int kNameWidth = 12;

using qxbench::Field;

struct Row {
  double area;
  int32_t cls;
  std::array<char, kNameWidth> name;
};

const std::vector<Row> &rows() {
  static const std::vector<Row> v = [] {
    std::mt19937_64 rng(41);
    std::vector<Row> a(kRecords);
    for (Row &r : a) {
      r.area = std::uniform_real_distribution<double>(0, 2000)(rng);
      r.cls = static_cast<int32_t>(rng() % 10);
      char name[kNameWidth + 1];
      std::snprintf(name, sizeof name, "R%07u", static_cast<unsigned>(rng() % 10000000));
      std::memset(r.name.data(), ' ', kNameWidth);
      std::memcpy(r.name.data(), name, std::strlen(name));
    }
    return a;
  }();
  return v;
}

// One comparison: the expression in both languages.
struct Case {
  const char *ours;
  const char *where;
  bool indexed;
  const char *label;
};

constexpr Case kCases[] = {
    {"AREA GT 1000", "area > 1000", false, "scan way, AREA GT 1000"},
    {"AREA GT 1000 AND CLASS LT 5 OR NAME EQ 'R0000001'",
     "(area > 1000 AND class < 5) OR name = 'R0000001'", false,
     "scan way, AREA GT 1000 AND CLASS LT 5 OR NAME EQ 'R0000001'"},
    {"AREA GT 1000", "area > 1000", true, "index way, AREA GT 1000"},
};

struct Workspace : qxbench::TavoWorkspace {
  Workspace() : TavoWorkspace("tavo") {
    make("AIDX");
    make("APLAIN");
    tvxit2C("AIDX", tavo.c_str(), "vek", "AREA");
  }

  void make(const std::string &name) {
    Field<32> n(name);
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t templ = 0, ch = 0, st = 0;
    tavdef_(n.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
    qxbench::add_item(ch, "AREA", {1, 8, 6, 3, 12});
    qxbench::add_item(ch, "CLASS", {9, 4, 5, -1, 5});
    qxbench::add_item(ch, "NAME", {13, kNameWidth, 2, -1, kNameWidth});
    std::array<qxbench::ItemDesc, 3> desc{};
    int32_t kind = 0;
    for (const auto &[i, item] : {std::pair{0, "AREA"}, {1, "CLASS"}, {2, "NAME"}}) {
      Field<16> f(item);
      tavdci_(&ch, f.data, desc[std::size_t(i)].data(), &kind, 16);
    }
    std::array<char, kRecordLen> rec{};
    const int32_t len = kRecordLen;
    for (int32_t i = 0; i < kRecords; ++i) {
      const Row &r = rows()[std::size_t(i)];
      const double cls = r.cls;
      tavenc_(desc[0].data(), &r.area, "", &len, rec.data(), &st, 0);
      tavenc_(desc[1].data(), &cls, "", &len, rec.data(), &st, 0);
      const double none = 0;
      tavenc_(desc[2].data(), &none, r.name.data(), &len, rec.data(), &st, kNameWidth);
      const int32_t number = i + 1;
      tavput_(&ch, &number, rec.data(), &st);
    }
    tavcls_(&ch);
  }

  int32_t open(const std::string &name) {
    Field<35> n(name);
    Field<255> d(tavo);
    Field<8> o("vek");
    const int32_t read_only = 1;
    int32_t ch = 0, count = 0, reclen = 0, st = 0;
    tavopn_(n.data, d.data, o.data, &read_only, &ch, &count, &reclen, &st, 35, 255, 8);
    return ch;
  }
};

Workspace &workspace() {
  static Workspace w;
  return w;
}

// Our side: the selection set of the expression; its handle in *set.
int32_t reselect(int32_t ch, const char *text, int32_t *set) {
  int32_t selected = 0;
  bitcre_(set);
  tavresC(ch, text, 1, kRecords, set, &selected);
  return selected;
}

#ifdef QX_BENCH_SQLITE
sqlite3 *sqlite_db() {
  static sqlite3 *db = [] {
    const std::string path = qxbench::bench_dir(qxbench::kTmpfs) + "/areas.sqlite";
    fs::remove(path);
    sqlite3 *d = qxbench::sqlite_peer_open(path);
    qxbench::sqlite_exec(d,
                         "CREATE TABLE ti(area REAL, class INTEGER, name TEXT);"
                         "CREATE TABLE tn(area REAL, class INTEGER, name TEXT)");
    {
      qxbench::SqliteTxn txn(d);
      for (const char *t : {"INSERT INTO ti VALUES(?,?,?)", "INSERT INTO tn VALUES(?,?,?)"}) {
        qxbench::SqliteStmt ins(d, t);
        for (const Row &r : rows()) {
          sqlite3_bind_double(ins, 1, r.area);
          sqlite3_bind_int(ins, 2, r.cls);
          sqlite3_bind_text(ins, 3, r.name.data(), kNameWidth, SQLITE_STATIC);
          sqlite3_step(ins);
          sqlite3_reset(ins);
        }
      }
    }
    qxbench::sqlite_exec(d, "CREATE INDEX tia ON ti(area)");
    return d;
  }();
  return db;
}

// The peer's selection: every qualifying rowid marked in a bit set (the
// words of bits, as a bit array holds them); the count returned.
int64_t sqlite_select(sqlite3_stmt *st, std::vector<uint64_t> &bits) {
  std::fill(bits.begin(), bits.end(), 0);
  int64_t n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto r = static_cast<uint64_t>(sqlite3_column_int64(st, 0));
    bits[r >> 6] |= uint64_t(1) << (r & 63);
    ++n;
  }
  sqlite3_reset(st);
  return n;
}

// Both sides select the same records, or the benchmark ends.
void compare(int32_t ch, const Case &c, sqlite3_stmt *st, std::vector<uint64_t> &bits) {
  int32_t set = 0;
  const int32_t ours = reselect(ch, c.ours, &set);
  const int64_t theirs = sqlite_select(st, bits);
  int64_t same = 0;
  for (int32_t r = 0; (r = bitnxt_(&r, &set)) != 0 && r <= kRecords;) {
    if (((bits[std::size_t(r) >> 6] >> (r & 63)) & 1) == 0) break;
    ++same;
  }
  bitcls_(&set);
  if (ours != theirs || same != theirs) {
    std::fprintf(stderr, "%s: ours %d, SQLite %lld, the same %lld\n", c.label, ours,
                 static_cast<long long>(theirs), static_cast<long long>(same));
    std::abort();
  }
}
#endif

void Reselect(benchmark::State &state) {
  const Case &c = kCases[state.range(0)];
  const int32_t ch = workspace().open(c.indexed ? "AIDX" : "APLAIN");
  auto ours = [&] {
    int32_t set = 0;
    benchmark::DoNotOptimize(reselect(ch, c.ours, &set));
    bitcls_(&set);
  };
#ifdef QX_BENCH_SQLITE
  sqlite3 *d = sqlite_db();
  const std::string sql =
      std::string("SELECT rowid FROM ") + (c.indexed ? "ti" : "tn") + " WHERE " + c.where;
  qxbench::SqliteStmt st(d, sql.c_str());
  std::vector<uint64_t> bits(std::size_t(kRecords) / 64 + 1);
  {
    qxbench::SqliteTxn txn(d);
    compare(ch, c, st, bits);
    qxbench::side_by_side(state, ours, [&] { benchmark::DoNotOptimize(sqlite_select(st, bits)); },
                          kRecords,
                          std::string(c.label) + " vs SQLite prepared SELECT rowid ... WHERE" +
                              (c.indexed ? " on its index" : " by its scan") + ", warm (tmpfs)");
  }
#else
  for (auto _ : state) ours();
#endif
  tavcls_(&ch);
}

BENCHMARK(Reselect)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

}  // namespace
