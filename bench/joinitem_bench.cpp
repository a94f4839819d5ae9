// JOINITEM of an input of 100,000 records with a join table of 100,000
// records, by merge type 1 (binary search of the join table ordered on K),
// 2 with an index on the join table's K, and 3 (K is the join record
// number), beside SQLite making the same join into a new table (CREATE
// TABLE ... AS SELECT ... LEFT JOIN, with an index on the join key).  Each
// side drops its previous output inside the timing.  The tables are made
// once, outside the timing; warm, on tmpfs.  The ratio is peer time / ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/tavo_workspace.hpp"
#include "qxfeat/index.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"

#ifdef QX_BENCH_SQLITE
#include <sqlite3.h>
#endif

namespace {

constexpr int32_t kRecords = 100'000;

using qxbench::Field;

// The input's keys: a permutation of 1..kRecords.
const std::vector<int32_t> &keys() {
  static const std::vector<int32_t> v = [] {
    std::vector<int32_t> k(kRecords);
    std::iota(k.begin(), k.end(), 1);
    std::shuffle(k.begin(), k.end(), std::mt19937(7));
    return k;
  }();
  return v;
}

struct Workspace : qxbench::TavoWorkspace {
  Workspace() : TavoWorkspace("join") {
    // IN: K (B 4), X (F 8); J and JX: K (B 4) = record number, NAME (C 8), VAL (F 8).
    make("IN", {{"K", 5, 4}, {"X", 6, 8}}, [](int32_t r, char *rec) {
      std::memcpy(rec, &keys()[r - 1], 4);
      const double x = r * 0.5;
      std::memcpy(rec + 4, &x, 8);
    });
    for (const char *j : {"J", "JX"})
      make(j, {{"K", 5, 4}, {"NAME", 2, 8}, {"VAL", 6, 8}}, [](int32_t r, char *rec) {
        std::memcpy(rec, &r, 4);
        std::snprintf(rec + 4, 9, "N%07d", r);
        const double v = r * 2.0;
        std::memcpy(rec + 12, &v, 8);
      });
    tvxit2C("JX", tavo.c_str(), "vek", "K");
  }

  struct Def {
    const char *name;
    int32_t type, width;
  };
  template <class Fill>
  void make(const std::string &name, std::initializer_list<Def> items, Fill fill) {
    Field<32> n(name);
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t templ = 0, ch = 0, st = 0;
    tavdef_(n.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
    int32_t len = 0;
    for (const Def &i : items) {
      Field<16> item(i.name), a, f;
      const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
      int32_t mode = 0, start = 0, outw = 12, decimals = i.type == 6 ? 3 : -1;
      tavadi_(&ch, &mode, item.data, a.data, f.data, &i.type, &i.width, &outw, &decimals, &c1,
              &c2, &c3, &c4, &c5, &c6, &start, &st, 16, 16, 16);
      len += i.width;
    }
    std::vector<char> rec(static_cast<std::size_t>(len) + 16, ' ');
    for (int32_t r = 1; r <= kRecords; ++r) {
      fill(r, rec.data());
      tavput_(&ch, &r, rec.data(), &st);
    }
    tavcls_(&ch);
  }

  int32_t join(int32_t type) {
    taversC("OUT", tavo.c_str(), "vek", 0);
    return joinitC(type, "IN", tavo.c_str(), "vek", type == 2 ? "JX" : "J", tavo.c_str(), "vek",
                   "OUT", tavo.c_str(), "vek", "K", "");
  }
};

Workspace &workspace() {
  static Workspace w;
  return w;
}

#ifdef QX_BENCH_SQLITE
sqlite3 *sqlite_db() {
  static sqlite3 *db = [] {
    const std::string path = qxbench::bench_dir(qxbench::kTmpfs) + "/join.sqlite";
    std::filesystem::remove(path);
    sqlite3 *d = nullptr;
    sqlite3_open(path.c_str(), &d);
    sqlite3_exec(d,
                 "PRAGMA synchronous=OFF; CREATE TABLE tin(k INTEGER, x REAL);"
                 "CREATE TABLE tj(k INTEGER, name TEXT, val REAL); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *a = nullptr, *b = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO tin VALUES(?, ?)", -1, &a, nullptr);
    sqlite3_prepare_v2(d, "INSERT INTO tj VALUES(?, ?, ?)", -1, &b, nullptr);
    for (int32_t r = 1; r <= kRecords; ++r) {
      sqlite3_bind_int(a, 1, keys()[r - 1]);
      sqlite3_bind_double(a, 2, r * 0.5);
      sqlite3_step(a);
      sqlite3_reset(a);
      char name[16];
      std::snprintf(name, sizeof name, "N%07d", r);
      sqlite3_bind_int(b, 1, r);
      sqlite3_bind_text(b, 2, name, -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(b, 3, r * 2.0);
      sqlite3_step(b);
      sqlite3_reset(b);
    }
    sqlite3_finalize(a);
    sqlite3_finalize(b);
    sqlite3_exec(d, "COMMIT; CREATE INDEX tjk ON tj(k)", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

void sqlite_join() {
  sqlite3_exec(sqlite_db(),
               "DROP TABLE IF EXISTS tout; CREATE TABLE tout AS SELECT tin.k, tin.x, tj.name, "
               "tj.val FROM tin LEFT JOIN tj ON tj.k = tin.k",
               nullptr, nullptr, nullptr);
}
#endif

// range(0): the merge type.
void JoinItem(benchmark::State &state) {
  const auto type = static_cast<int32_t>(state.range(0));
  Workspace &w = workspace();
  auto ours = [&] { benchmark::DoNotOptimize(w.join(type)); };
#ifdef QX_BENCH_SQLITE
  sqlite_db();
  const char *how[] = {"", "binary search", "indexed search", "record number"};
  qxbench::side_by_side(state, ours, sqlite_join, kRecords,
                        std::string("JOINITEM by ") + how[type] +
                            " vs SQLite CREATE TABLE AS LEFT JOIN on an index, warm (tmpfs)");
#else
  for (auto _ : state) ours();
#endif
}

BENCHMARK(JoinItem)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
