// Bulk index build: tvxit2C over a TAVO table of 1,000,000 records with a
// B4, an F8 and a C16 key (and 100,000 records for C320, whose index alone
// is 40 MB per 100,000 keys), beside SQLite's CREATE INDEX on a table of the
// same keys (synchronous=OFF, the index dropped between runs) and LMDB
// loading the same (key, record) pairs, already sorted, with MDB_APPEND into
// an MDB_DUPSORT database (MDB_NOSYNC, a fresh environment per run).  The
// tables are made once, outside the timing.  Warm: every file on tmpfs.
// The ratio is peer time / ours.
//
// Search: 100,000 tavsixC lookups of random present keys in the 1,000,000-
// record B4 and C16 tables through their indexes, beside SQLite's indexed
// SELECT of the whole row (a prepared statement, the index on k).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/tavo_workspace.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/frame.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"

#ifdef QX_BENCH_SQLITE
#include <sqlite3.h>
#endif
#ifdef QX_BENCH_LMDB
#include <lmdb.h>
#endif

namespace {

namespace fs = std::filesystem;

enum Kind { kB4 = 0, kF8 = 1, kC16 = 2, kC320 = 3 };
constexpr int32_t kRecords[] = {1'000'000, 1'000'000, 1'000'000, 100'000};
constexpr int32_t kWidth[] = {4, 8, 16, 320};
constexpr int32_t kType[] = {5, 6, 2, 2};
const char *kName[] = {"B4", "F8", "C16", "C320"};

using qxbench::Field;

std::string dir() { return qxbench::bench_dir(qxbench::kTmpfs); }

// The key of record i (from 0) of a kind, as bytes of the item.
std::vector<std::string> make_keys(int kind) {
  std::mt19937_64 rng(17 + kind);
  std::vector<std::string> keys(kRecords[kind]);
  for (auto &k : keys) {
    k.assign(kWidth[kind], ' ');
    if (kind == kB4) {
      const int32_t v = static_cast<int32_t>(rng() % 2'000'000) - 1'000'000;
      std::memcpy(k.data(), &v, 4);
    } else if (kind == kF8) {
      const double v = std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
      std::memcpy(k.data(), &v, 8);
    } else {
      for (int c = 0; c < 16; ++c) k[c] = static_cast<char>('A' + rng() % 26);
    }
  }
  return keys;
}

const std::vector<std::string> &keys(int kind) {
  static std::map<int, std::vector<std::string>> made;
  auto it = made.find(kind);
  if (it == made.end()) it = made.emplace(kind, make_keys(kind)).first;
  return it->second;
}

// The workspace of the TAVO tables T<kind>, each with the one item K.
struct Workspace : qxbench::TavoWorkspace {
  Workspace() : TavoWorkspace("tavo") {}
};

Workspace &workspace() {
  static Workspace w;
  return w;
}

std::string table_name(int kind) { return std::string("T") + kName[kind]; }

void make_table(int kind) {
  static std::array<bool, 4> made{};
  if (made[kind]) return;
  made[kind] = true;
  Field<32> n(table_name(kind));
  Field<255> d(workspace().tavo);
  Field<8> o("vek");
  int32_t templ = 0, ch = 0, st = 0;
  tavdef_(n.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
  Field<16> item("K"), a, f;
  const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
  int32_t mode = 0, start = 0, type = kType[kind], width = kWidth[kind], decimals = -1;
  tavadi_(&ch, &mode, item.data, a.data, f.data, &type, &width, &width, &decimals, &c1, &c2, &c3,
          &c4, &c5, &c6, &start, &st, 16, 16, 16);
  std::vector<char> rec(4096, ' ');
  const auto &k = keys(kind);
  for (int32_t i = 0; i < kRecords[kind]; ++i) {
    std::memcpy(rec.data(), k[i].data(), kWidth[kind]);
    const int32_t r = i + 1;
    tavput_(&ch, &r, rec.data(), &st);
  }
  tavcls_(&ch);
}

// ---- SQLite ------------------------------------------------------------------------
#ifdef QX_BENCH_SQLITE
sqlite3 *sqlite_table(int kind) {
  static std::map<int, sqlite3 *> open;
  auto it = open.find(kind);
  if (it != open.end()) return it->second;
  const std::string path = dir() + "/sq_" + kName[kind];
  fs::remove(path);
  sqlite3 *db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE t(r INTEGER PRIMARY KEY, k)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?)", -1, &ins, nullptr);
  const auto &k = keys(kind);
  for (int32_t i = 0; i < kRecords[kind]; ++i) {
    sqlite3_bind_int(ins, 1, i + 1);
    if (kind == kB4) {
      int32_t v;
      std::memcpy(&v, k[i].data(), 4);
      sqlite3_bind_int(ins, 2, v);
    } else if (kind == kF8) {
      double v;
      std::memcpy(&v, k[i].data(), 8);
      sqlite3_bind_double(ins, 2, v);
    } else {
      sqlite3_bind_text(ins, 2, k[i].data(), kWidth[kind], SQLITE_STATIC);
    }
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return open[kind] = db;
}
#endif

// ---- LMDB --------------------------------------------------------------------------
#ifdef QX_BENCH_LMDB
// The pairs in key order as LMDB compares them (order-preserving bytes).
const std::vector<std::pair<std::string, uint32_t>> &sorted_pairs(int kind) {
  static std::map<int, std::vector<std::pair<std::string, uint32_t>>> made;
  auto it = made.find(kind);
  if (it != made.end()) return it->second;
  std::vector<std::pair<std::string, uint32_t>> p;
  const auto &k = keys(kind);
  for (int32_t i = 0; i < kRecords[kind]; ++i) {
    std::string b = k[i];
    if (kind == kB4) {
      int32_t v;
      std::memcpy(&v, b.data(), 4);
      const uint32_t u = static_cast<uint32_t>(v) ^ 0x80000000u;
      for (int j = 0; j < 4; ++j) b[j] = static_cast<char>(u >> (24 - 8 * j));
    } else if (kind == kF8) {
      uint64_t u;
      std::memcpy(&u, b.data(), 8);
      u = (u & 0x8000000000000000ull) ? ~u : u | 0x8000000000000000ull;
      for (int j = 0; j < 8; ++j) b[j] = static_cast<char>(u >> (56 - 8 * j));
    }
    p.push_back({b, __builtin_bswap32(static_cast<uint32_t>(i + 1))});
  }
  std::sort(p.begin(), p.end());
  return made[kind] = std::move(p);
}

void lmdb_load(int kind) {
  const std::string d = dir() + "/lm_" + kName[kind];
  fs::remove_all(d);
  fs::create_directories(d);
  MDB_env *env = nullptr;
  mdb_env_create(&env);
  mdb_env_set_mapsize(env, std::size_t(4) << 30);
  mdb_env_open(env, d.c_str(), MDB_NOSYNC, 0644);
  MDB_txn *txn = nullptr;
  MDB_dbi dbi = 0;
  mdb_txn_begin(env, nullptr, 0, &txn);
  mdb_dbi_open(txn, nullptr, MDB_DUPSORT, &dbi);
  for (const auto &[key, rec] : sorted_pairs(kind)) {
    MDB_val k{key.size(), const_cast<char *>(key.data())}, v{4, const_cast<uint32_t *>(&rec)};
    mdb_put(txn, dbi, &k, &v, MDB_APPEND | MDB_APPENDDUP);
  }
  mdb_txn_commit(txn);
  mdb_env_close(env);
}
#endif

void Build(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  make_table(kind);
  const std::string table = table_name(kind), tavo = workspace().tavo;
  auto ours = [&] { benchmark::DoNotOptimize(tvxit2C(table.c_str(), tavo.c_str(), "vek", "K")); };
  const std::string label = std::string(kName[kind]) + " " + std::to_string(kRecords[kind]) +
                            " records vs " + (state.range(1) == 0 ? "SQLite" : "LMDB") +
                            ", warm (tmpfs)";
  if (state.range(1) == 0) {
#ifdef QX_BENCH_SQLITE
    sqlite3 *db = sqlite_table(kind);
    qxbench::side_by_side(state, ours, [&] {
      sqlite3_exec(db, "DROP INDEX IF EXISTS tk", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "CREATE INDEX tk ON t(k)", nullptr, nullptr, nullptr);
    }, kRecords[kind], label);
#endif
  } else {
#ifdef QX_BENCH_LMDB
    sorted_pairs(kind);
    qxbench::side_by_side(state, ours, [&] { lmdb_load(kind); }, kRecords[kind], label);
#endif
  }
}

constexpr int kSearches = 100'000;

void Search(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  make_table(kind);
  const std::string table = table_name(kind), tavo = workspace().tavo;
  static std::array<bool, 4> indexed{};
  if (!indexed[kind]) indexed[kind] = tvxit2C(table.c_str(), tavo.c_str(), "vek", "K") == 0;
  Field<35> n(table);
  Field<255> d(tavo);
  Field<8> o("vek");
  const int32_t read_only = 1;
  int32_t ch = 0, count = 0, reclen = 0, st = 0;
  tavopn_(n.data, d.data, o.data, &read_only, &ch, &count, &reclen, &st, 35, 255, 8);
  Field<16> item("K");
  std::array<int32_t, 5> desc{};
  int32_t kind_found = 0;
  tavdci_(&ch, item.data, desc.data(), &kind_found, 16);
  std::mt19937 rng(29);
  std::vector<int32_t> probes(kSearches);
  for (int32_t &p : probes) p = static_cast<int32_t>(rng() % kRecords[kind]);
  const auto &k = keys(kind);
  std::vector<char> buffer(4096);
  auto ours = [&] {
    int64_t sum = 0;
    for (int32_t i : probes) {
      int32_t found = 0, rec = 0;
      if (kind == kB4) {
        int32_t v;
        std::memcpy(&v, k[i].data(), 4);
        tavsixC(ch, v, "", desc.data(), 0, &found, &rec, buffer.data());
      } else {
        tavsixC(ch, 0, k[i].c_str(), desc.data(), 0, &found, &rec, buffer.data());
      }
      sum += rec;
    }
    benchmark::DoNotOptimize(sum);
  };
#ifdef QX_BENCH_SQLITE
  sqlite3 *db = sqlite_table(kind);
  sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS tk ON t(k)", nullptr, nullptr, nullptr);
  sqlite3_stmt *q = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM t WHERE k = ?", -1, &q, nullptr);
  auto peer = [&] {
    int64_t sum = 0;
    for (int32_t i : probes) {
      if (kind == kB4) {
        int32_t v;
        std::memcpy(&v, k[i].data(), 4);
        sqlite3_bind_int(q, 1, v);
      } else {
        sqlite3_bind_text(q, 1, k[i].data(), kWidth[kind], SQLITE_STATIC);
      }
      if (sqlite3_step(q) == SQLITE_ROW) sum += sqlite3_column_int(q, 0) + sqlite3_column_bytes(q, 1);
      sqlite3_reset(q);
    }
    benchmark::DoNotOptimize(sum);
  };
  qxbench::side_by_side(state, ours, peer, kSearches,
                        std::string(kName[kind]) + " indexed lookups vs SQLite, warm (tmpfs)");
  sqlite3_finalize(q);
#else
  for (auto _ : state) ours();
#endif
  tavcls_(&ch);
}

BENCHMARK(Search)->Arg(kB4)->Arg(kC16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(Build)
    ->ArgsProduct({{kB4, kF8, kC16, kC320}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
