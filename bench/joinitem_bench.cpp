// JOINITEM of an input of 100,000 records with a join table of 100,000
// records, by merge type 1 (binary search of the join table ordered on K),
// 2 (search through the join table's index on K) and 3 (K is the join
// record number), beside SQLite making the same join into a new table as a
// user writes it: CREATE TABLE ... AS SELECT ... LEFT JOIN, in one
// transaction, on a connection whose page cache holds both tables
// (sqlite_peer_open).  SQLite's join table is either a table with an index
// on k (peer 0, the indexed join) or a table stored in k order, k its
// INTEGER PRIMARY KEY (peer 1, SQLite's fastest lookup by an integer key).
// One input record in ten has a key that no join record holds.  Our side
// also builds the output's index on K, as JOINITEM does when the join
// table's K is indexed (merge type 2); SQLite's output has no index.
//
// Both sides are given the same rows; before timing, both joins run once
// and every output row is compared (the benchmark aborts on a difference:
// blank and zero join items on our side stand for SQLite's NULLs).  Each
// side drops its previous output inside the timing.  Warm, on tmpfs.  The
// ratio is peer time / ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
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
#include "bench/sqlite_tables.hpp"
#endif

namespace {

constexpr int32_t kRecords = 100'000;
constexpr int32_t kMissEvery = 10;  // one input key in ten matches no join record

using qxbench::Field;

// The input's keys: a permutation of 1..kRecords, every kMissEvery-th one
// moved beyond the join table's keys.
const std::vector<int32_t> &keys() {
  static const std::vector<int32_t> v = [] {
    std::vector<int32_t> k(kRecords);
    std::iota(k.begin(), k.end(), 1);
    std::shuffle(k.begin(), k.end(), std::mt19937(7));
    for (std::size_t i = kMissEvery - 1; i < k.size(); i += kMissEvery) k[i] += kRecords;
    return k;
  }();
  return v;
}

double input_x(int32_t r) {
  return r * 0.5;
}
std::string join_name(int32_t r) {
  char name[16];
  std::snprintf(name, sizeof name, "N%07d", r);
  return name;
}
double join_val(int32_t r) {
  return r * 2.0;
}

// One row of the join's output: the input's K and X, the join's NAME and
// VAL (blank and 0 when no join record matched).
struct Row {
  int32_t k = 0;
  double x = 0, val = 0;
  std::string name;
  bool operator==(const Row &) const = default;
};

struct Workspace : qxbench::TavoWorkspace {
  Workspace() : TavoWorkspace("join") {
    // IN: K (B 4), X (F 8); J and JX: K (B 4) = record number, NAME (C 8), VAL (F 8).
    make("IN", {{"K", 5, 4}, {"X", 6, 8}}, [](int32_t r, char *rec) {
      std::memcpy(rec, &keys()[r - 1], 4);
      const double x = input_x(r);
      std::memcpy(rec + 4, &x, 8);
    });
    for (const char *j : {"J", "JX"})
      make(j, {{"K", 5, 4}, {"NAME", 2, 8}, {"VAL", 6, 8}}, [](int32_t r, char *rec) {
        std::memcpy(rec, &r, 4);
        std::memcpy(rec + 4, join_name(r).data(), 8);
        const double v = join_val(r);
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
      tavadi_(&ch, &mode, item.data, a.data, f.data, &i.type, &i.width, &outw, &decimals, &c1, &c2,
              &c3, &c4, &c5, &c6, &start, &st, 16, 16, 16);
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

  // Every record of OUT.
  std::vector<Row> output() {
    Field<35> n("OUT");
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t ch = 0, count = 0, reclen = 0, st = 0;
    const int32_t mode = 1;
    tavopn_(n.data, d.data, o.data, &mode, &ch, &count, &reclen, &st, 35, 255, 8);
    if (st != 0) std::abort();
    std::array<qxbench::ItemDesc, 4> desc{};
    const char *items[] = {"K", "X", "NAME", "VAL"};
    for (std::size_t i = 0; i < desc.size(); ++i) {
      Field<64> item(items[i]);
      int32_t kind = 0;
      tavdci_(&ch, item.data, desc[i].data(), &kind, 64);
      if (kind <= 0) std::abort();
    }
    std::vector<Row> rows;
    std::array<char, 4096> rec{};
    Field<320> text;
    for (int32_t r = 1; r <= count; ++r) {
      tavget_(&ch, &r, rec.data(), &st);
      Row row;
      double k = 0, unused = 0;
      tavdec_(rec.data(), &reclen, desc[0].data(), &k, text.data, &st, 320);
      row.k = static_cast<int32_t>(k);
      tavdec_(rec.data(), &reclen, desc[1].data(), &row.x, text.data, &st, 320);
      tavdec_(rec.data(), &reclen, desc[2].data(), &unused, text.data, &st, 320);
      row.name = std::string(qxb::trim_field(text.data, 320));
      tavdec_(rec.data(), &reclen, desc[3].data(), &row.val, text.data, &st, 320);
      rows.push_back(row);
    }
    tavcls_(&ch);
    return rows;
  }
};

Workspace &workspace() {
  static Workspace w;
  return w;
}

#ifdef QX_BENCH_SQLITE
using qxbench::sqlite_exec;

// tin(k, x); tj (k the INTEGER PRIMARY KEY) and tjx (an index on k), each
// holding the join table's rows.
sqlite3 *sqlite_db() {
  static sqlite3 *db = [] {
    const std::string path = qxbench::bench_dir(qxbench::kTmpfs) + "/join.sqlite";
    std::remove(path.c_str());
    sqlite3 *d = qxbench::sqlite_peer_open(path);
    sqlite_exec(d,
                "CREATE TABLE tin(k INTEGER, x REAL);"
                "CREATE TABLE tj(k INTEGER PRIMARY KEY, name TEXT, val REAL);"
                "CREATE TABLE tjx(k INTEGER, name TEXT, val REAL)");
    {
      qxbench::SqliteTxn txn(d);
      qxbench::SqliteStmt a(d, "INSERT INTO tin VALUES(?, ?)");
      qxbench::SqliteStmt b(d, "INSERT INTO tj VALUES(?, ?, ?)");
      qxbench::SqliteStmt c(d, "INSERT INTO tjx VALUES(?, ?, ?)");
      for (int32_t r = 1; r <= kRecords; ++r) {
        sqlite3_bind_int(a, 1, keys()[r - 1]);
        sqlite3_bind_double(a, 2, input_x(r));
        sqlite3_step(a);
        sqlite3_reset(a);
        for (sqlite3_stmt *s : {b.get(), c.get()}) {
          const std::string name = join_name(r);
          sqlite3_bind_int(s, 1, r);
          sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_double(s, 3, join_val(r));
          sqlite3_step(s);
          sqlite3_reset(s);
        }
      }
    }
    sqlite_exec(d, "CREATE INDEX tjxk ON tjx(k); ANALYZE");
    return d;
  }();
  return db;
}

constexpr int kPeerIndexed = 0;   // tjx: an index on k
constexpr int kPeerKeyOrder = 1;  // tj: k the INTEGER PRIMARY KEY

void sqlite_join(int peer) {
  sqlite3 *d = sqlite_db();
  qxbench::SqliteTxn txn(d);
  sqlite_exec(d, "DROP TABLE IF EXISTS tout");
  const std::string sql = std::string("CREATE TABLE tout AS SELECT tin.k, tin.x, j.name, j.val ") +
                          "FROM tin LEFT JOIN " + (peer == kPeerIndexed ? "tjx" : "tj") +
                          " AS j ON j.k = tin.k";
  sqlite_exec(d, sql.c_str());
}

std::vector<Row> sqlite_output() {
  std::vector<Row> rows;
  qxbench::SqliteStmt s(sqlite_db(), "SELECT k, x, name, val FROM tout ORDER BY rowid");
  while (sqlite3_step(s) == SQLITE_ROW) {
    Row row{sqlite3_column_int(s, 0), sqlite3_column_double(s, 1), sqlite3_column_double(s, 3), ""};
    if (const unsigned char *t = sqlite3_column_text(s, 2))
      row.name = reinterpret_cast<const char *>(t);
    rows.push_back(row);
  }
  return rows;
}

// Both joins once; a difference in any row ends the benchmark.
void compare_outputs(int32_t type, int peer) {
  Workspace &w = workspace();
  if (w.join(type) != 0) std::abort();
  sqlite_join(peer);
  const std::vector<Row> ours = w.output(), theirs = sqlite_output();
  if (ours.size() != theirs.size() || ours.size() != std::size_t(kRecords)) {
    std::fprintf(stderr, "joinitem_bench: %zu rows, SQLite %zu\n", ours.size(), theirs.size());
    std::abort();
  }
  for (std::size_t i = 0; i < ours.size(); ++i)
    if (!(ours[i] == theirs[i])) {
      std::fprintf(stderr, "joinitem_bench: row %zu differs: %d %g %s %g / %d %g %s %g\n", i + 1,
                   ours[i].k, ours[i].x, ours[i].name.c_str(), ours[i].val, theirs[i].k,
                   theirs[i].x, theirs[i].name.c_str(), theirs[i].val);
      std::abort();
    }
}
#endif

// range(0): the merge type; range(1): the peer's join table.
void JoinItem(benchmark::State &state) {
  const auto type = static_cast<int32_t>(state.range(0));
  Workspace &w = workspace();
  auto ours = [&] { benchmark::DoNotOptimize(w.join(type)); };
#ifdef QX_BENCH_SQLITE
  const int peer = static_cast<int>(state.range(1));
  compare_outputs(type, peer);
  const char *how[] = {"", "binary search", "indexed search", "record number"};
  qxbench::side_by_side(
      state, ours, [&] { sqlite_join(peer); }, kRecords,
      std::string("JOINITEM by ") + how[type] + " vs SQLite CREATE TABLE AS LEFT JOIN on " +
          (peer == kPeerIndexed ? "an index on k" : "a table in k order") + ", warm (tmpfs)");
#else
  for (auto _ : state) ours();
#endif
}

BENCHMARK(JoinItem)
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->ArgNames({"type", "peer"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
