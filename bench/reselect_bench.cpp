// Reselection: AREA GT 1000 over a TAVO table of 1,000,000 records (AREA an
// F8 item, uniform in 0..2000, so about half the records qualify) by the
// index way and by the scan way (tavresC mode 1, a fresh empty set), beside
// SQLite counting the same WHERE clause on a table of the same values with
// an index on area and without one.  The tables are made once, outside the
// timing; warm, on tmpfs.  The ratio is peer time / ours.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/tavo_workspace.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/expr.h"
#include "qxfeat/frame.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"

#ifdef QX_BENCH_SQLITE
#include <sqlite3.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRecords = 1'000'000;
constexpr const char *kWhere = "AREA GT 1000";

using qxbench::Field;

const std::vector<double> &areas() {
  static const std::vector<double> v = [] {
    std::mt19937_64 rng(41);
    std::vector<double> a(kRecords);
    for (double &x : a) x = std::uniform_real_distribution<double>(0, 2000)(rng);
    return a;
  }();
  return v;
}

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
    Field<16> item("AREA"), a, f;
    const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    int32_t mode = 0, start = 0, type = 6, width = 8, outw = 12, decimals = 3;
    tavadi_(&ch, &mode, item.data, a.data, f.data, &type, &width, &outw, &decimals, &c1, &c2, &c3,
            &c4, &c5, &c6, &start, &st, 16, 16, 16);
    std::array<char, 8> rec{};
    std::array<int32_t, 5> desc{};
    int32_t kind = 0;
    tavdci_(&ch, item.data, desc.data(), &kind, 16);
    const int32_t len = 8;
    for (int32_t i = 0; i < kRecords; ++i) {
      tavenc_(desc.data(), &areas()[i], "", &len, rec.data(), &st, 0);
      const int32_t r = i + 1;
      tavput_(&ch, &r, rec.data(), &st);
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

int32_t reselect(int32_t ch) {
  int32_t set = 0, selected = 0;
  bitcre_(&set);
  tavresC(ch, kWhere, 1, kRecords, &set, &selected);
  bitcls_(&set);
  return selected;
}

#ifdef QX_BENCH_SQLITE
sqlite3 *sqlite_db() {
  static sqlite3 *db = [] {
    const std::string path = qxbench::bench_dir(qxbench::kTmpfs) + "/areas.sqlite";
    fs::remove(path);
    sqlite3 *d = nullptr;
    sqlite3_open(path.c_str(), &d);
    sqlite3_exec(d, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(d, "CREATE TABLE ti(area REAL); CREATE TABLE tn(area REAL)", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
    for (const char *t : {"INSERT INTO ti VALUES(?)", "INSERT INTO tn VALUES(?)"}) {
      sqlite3_stmt *ins = nullptr;
      sqlite3_prepare_v2(d, t, -1, &ins, nullptr);
      for (double a : areas()) {
        sqlite3_bind_double(ins, 1, a);
        sqlite3_step(ins);
        sqlite3_reset(ins);
      }
      sqlite3_finalize(ins);
    }
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(d, "CREATE INDEX tia ON ti(area)", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

int64_t sqlite_count(const char *table) {
  const std::string q = std::string("SELECT count(*) FROM ") + table + " WHERE area > 1000";
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(sqlite_db(), q.c_str(), -1, &st, nullptr);
  int64_t n = 0;
  if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}
#endif

// range(0): 0 the index way against SQLite's indexed count, 1 the scan way
// against SQLite's count without an index.
void Reselect(benchmark::State &state) {
  const bool indexed = state.range(0) == 0;
  const int32_t ch = workspace().open(indexed ? "AIDX" : "APLAIN");
  auto ours = [&] { benchmark::DoNotOptimize(reselect(ch)); };
#ifdef QX_BENCH_SQLITE
  qxbench::side_by_side(state, ours,
                        [&] { benchmark::DoNotOptimize(sqlite_count(indexed ? "ti" : "tn")); },
                        kRecords,
                        std::string(indexed ? "index way vs SQLite indexed count"
                                            : "scan way vs SQLite count without an index") +
                            ", warm (tmpfs)");
#else
  for (auto _ : state) ours();
#endif
  tavcls_(&ch);
}

BENCHMARK(Reselect)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
