// MTREE index files: 1,000,000 keys (B4 random, F8, C16) in an MTREE beside
// SQLite (a table of key and record number with an index on the key,
// prepared statements, inserts in one transaction, synchronous=OFF) and
// LMDB (one MDB_DUPSORT database, MDB_NOSYNC, keys in an order-preserving
// byte form, record numbers as duplicate values).  Cases:
//   Lookup: 100,000 point lookups of random present keys (mtseekC +
//           mtnextC; SELECT of the first row with k >= ?; MDB_SET_RANGE);
//   Range:  100 range scans of 1% of the keys each from a random start;
//   Insert: the whole index built by single insertions, random and
//           ascending order (mtadd2C; INSERT; mdb_put);
//   Delete: 10% of the B4 entries deleted at random (mtdelC; DELETE by
//           rowid; mdb_del), each side starting from a copy of its file;
//   Map:    the records of the top 1% of the B4 keys marked (mtmapC GE
//           into a bit array; an indexed count of k >= ?; a cursor walk).

// Warm: the files are on tmpfs.  The ratio is peer time / ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxbase/bits.h"
#include "qxfeat/index.h"

#ifdef QX_BENCH_SQLITE
#include <sqlite3.h>
#endif
#ifdef QX_BENCH_LMDB
#include <lmdb.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int32_t kKeys = 1'000'000;
constexpr int kLookups = 100'000;
constexpr int kRanges = 100;
constexpr int kRangeLength = kKeys / 100;
constexpr int kText = 16;

enum Kind { kB4 = 0, kF8 = 1, kC16 = 2 };
const char *kind_name(int k) { return k == kB4 ? "B4" : k == kF8 ? "F8" : "C16"; }

struct Keys {
  std::vector<double> number;     // B4 and F8
  std::vector<std::string> text;  // C16
  std::vector<int32_t> order;     // insertion order of the keys (indexes)
};

// The keys of a kind; record number i + 1 holds key i.
const Keys &keys(int kind) {
  static std::map<int, Keys> made;
  auto it = made.find(kind);
  if (it != made.end()) return it->second;
  Keys k;
  std::mt19937_64 rng(7 + kind);
  for (int32_t i = 0; i < kKeys; ++i) {
    if (kind == kB4) k.number.push_back(static_cast<double>(static_cast<int32_t>(rng() % 4'000'000) - 2'000'000));
    if (kind == kF8) k.number.push_back(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
    if (kind == kC16) {
      std::string s(kText, ' ');
      for (char &c : s) c = static_cast<char>('A' + rng() % 26);
      k.text.push_back(s);
    }
  }
  k.order.resize(kKeys);
  for (int32_t i = 0; i < kKeys; ++i) k.order[i] = i;
  return made.emplace(kind, std::move(k)).first->second;
}

std::array<int32_t, 4> descriptor(int kind) {
  if (kind == kB4) return {1, 4, 5, -1};
  if (kind == kF8) return {1, 8, 6, -1};
  return {1, kText, 2, -1};
}

std::vector<int32_t> insertion_order(int kind, bool ascending) {
  const Keys &k = keys(kind);
  std::vector<int32_t> order = k.order;
  if (ascending) {
    if (kind == kC16)
      std::sort(order.begin(), order.end(), [&](int a, int b) { return k.text[a] < k.text[b]; });
    else
      std::sort(order.begin(), order.end(), [&](int a, int b) { return k.number[a] < k.number[b]; });
  } else {
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
  }
  return order;
}

std::vector<int32_t> probes(int n, int below) {
  std::mt19937 rng(5);
  std::vector<int32_t> p(n);
  for (int &v : p) v = static_cast<int32_t>(rng() % static_cast<uint32_t>(below));
  return p;
}

// ---- our side --------------------------------------------------------------------
std::string our_file(int kind, const char *what) {
  return qxbench::bench_dir(qxbench::kTmpfs) + "/mt_" + kind_name(kind) + "_" + what;
}

void build_ours(int kind, const std::vector<int32_t> &order, const std::string &path) {
  const Keys &k = keys(kind);
  const auto d = descriptor(kind);
  const int32_t ch = mtcreC(d.data(), path.c_str());
  for (int32_t i : order) {
    if (kind == kC16) mtadd2C(ch, 0, k.text[i].c_str(), i + 1);
    else mtadd2C(ch, k.number[i], "", i + 1);
  }
  mtclsC(ch);
}

int32_t open_ours(int kind) {
  static std::map<int, int32_t> open;
  auto it = open.find(kind);
  if (it != open.end()) return it->second;
  const std::string path = our_file(kind, "read");
  build_ours(kind, insertion_order(kind, false), path);
  const auto d = descriptor(kind);
  return open[kind] = mtopenC(d.data(), path.c_str(), 1);
}

int64_t ours_lookups(int kind) {
  const Keys &k = keys(kind);
  const int32_t ch = open_ours(kind);
  int64_t sum = 0;
  double v;
  char text[320];
  int32_t rec;
  for (int32_t i : probes(kLookups, kKeys)) {
    if (kind == kC16) mtseekC(ch, 0, k.text[i].c_str(), 1);
    else mtseekC(ch, k.number[i], "", 1);
    mtnextC(ch, &v, text, &rec);
    sum += rec;
  }
  return sum;
}

int64_t ours_ranges(int kind) {
  const Keys &k = keys(kind);
  const int32_t ch = open_ours(kind);
  int64_t sum = 0;
  double v;
  char text[320];
  int32_t rec;
  for (int32_t i : probes(kRanges, kKeys)) {
    if (kind == kC16) mtseekC(ch, 0, k.text[i].c_str(), 1);
    else mtseekC(ch, k.number[i], "", 1);
    for (int n = 0; n < kRangeLength; ++n) {
      if (mtnextC(ch, &v, text, &rec) == 0) break;
      sum += rec;
    }
  }
  return sum;
}

// ---- SQLite ----------------------------------------------------------------------
#ifdef QX_BENCH_SQLITE
struct Sqlite {
  sqlite3 *db = nullptr;
  explicit Sqlite(sqlite3 *open) : db(open) {}
  explicit Sqlite(const std::string &path) {
    fs::remove(path);
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE t(r INTEGER PRIMARY KEY, k)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE INDEX tk ON t(k)", nullptr, nullptr, nullptr);
  }
  ~Sqlite() { sqlite3_close(db); }
  void bind_key(sqlite3_stmt *st, int kind, int32_t i) {
    const Keys &k = keys(kind);
    if (kind == kC16) sqlite3_bind_text(st, 1, k.text[i].data(), kText, SQLITE_STATIC);
    else if (kind == kB4) sqlite3_bind_int(st, 1, static_cast<int>(k.number[i]));
    else sqlite3_bind_double(st, 1, k.number[i]);
  }
  void fill(int kind, const std::vector<int32_t> &order) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(k, r) VALUES(?,?)", -1, &ins, nullptr);
    for (int32_t i : order) {
      bind_key(ins, kind, i);
      sqlite3_bind_int(ins, 2, i + 1);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  void delete_records(const std::vector<int32_t> &victims) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *del = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM t WHERE r = ?", -1, &del, nullptr);
    for (int32_t i : victims) {
      sqlite3_bind_int(del, 1, i + 1);
      sqlite3_step(del);
      sqlite3_reset(del);
    }
    sqlite3_finalize(del);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  int64_t count_from(int kind, int32_t start) {
    sqlite3_stmt *q = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE k >= ?1", -1, &q, nullptr);
    bind_key(q, kind, start);
    int64_t n = 0;
    if (sqlite3_step(q) == SQLITE_ROW) n = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    return n;
  }
  int64_t query(int kind, const std::vector<int32_t> &starts, int limit) {
    sqlite3_stmt *q = nullptr;
    sqlite3_prepare_v2(db, "SELECT r FROM t WHERE k >= ?1 ORDER BY k LIMIT ?2", -1, &q, nullptr);
    int64_t sum = 0;
    for (int32_t i : starts) {
      bind_key(q, kind, i);
      sqlite3_bind_int(q, 2, limit);
      while (sqlite3_step(q) == SQLITE_ROW) sum += sqlite3_column_int(q, 0);
      sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    return sum;
  }
};

Sqlite &sqlite_read(int kind) {
  static std::map<int, std::unique_ptr<Sqlite>> open;
  auto &db = open[kind];
  if (!db) {
    db = std::make_unique<Sqlite>(our_file(kind, "sqlite"));
    db->fill(kind, insertion_order(kind, false));
  }
  return *db;
}
#endif

// ---- LMDB ------------------------------------------------------------------------
#ifdef QX_BENCH_LMDB
// Keys as bytes whose memcmp order is the key order.
std::string lmdb_key(int kind, int32_t i) {
  const Keys &k = keys(kind);
  if (kind == kC16) return k.text[i];
  std::string out(kind == kB4 ? 4 : 8, '\0');
  if (kind == kB4) {
    const uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(k.number[i])) ^ 0x80000000u;
    for (int b = 0; b < 4; ++b) out[b] = static_cast<char>(u >> (24 - 8 * b));
  } else {
    uint64_t u;
    std::memcpy(&u, &k.number[i], 8);
    u = (u & 0x8000000000000000ull) ? ~u : u | 0x8000000000000000ull;
    for (int b = 0; b < 8; ++b) out[b] = static_cast<char>(u >> (56 - 8 * b));
  }
  return out;
}

struct Lmdb {
  MDB_env *env = nullptr;
  MDB_dbi dbi = 0;
  explicit Lmdb(const std::string &dir, bool fresh = true) {
    if (fresh) fs::remove_all(dir);
    fs::create_directories(dir);
    mdb_env_create(&env);
    mdb_env_set_mapsize(env, std::size_t(2) << 30);
    mdb_env_open(env, dir.c_str(), MDB_NOSYNC, 0644);
    MDB_txn *txn = nullptr;
    mdb_txn_begin(env, nullptr, 0, &txn);
    mdb_dbi_open(txn, nullptr, MDB_DUPSORT, &dbi);
    mdb_txn_commit(txn);
  }
  ~Lmdb() { mdb_env_close(env); }
  void fill(int kind, const std::vector<int32_t> &order) {
    MDB_txn *txn = nullptr;
    mdb_txn_begin(env, nullptr, 0, &txn);
    for (int32_t i : order) {
      std::string key = lmdb_key(kind, i);
      const uint32_t rec = __builtin_bswap32(static_cast<uint32_t>(i + 1));
      MDB_val k{key.size(), key.data()}, v{4, const_cast<uint32_t *>(&rec)};
      mdb_put(txn, dbi, &k, &v, 0);
    }
    mdb_txn_commit(txn);
  }
  void delete_records(int kind, const std::vector<int32_t> &victims) {
    MDB_txn *txn = nullptr;
    mdb_txn_begin(env, nullptr, 0, &txn);
    for (int32_t i : victims) {
      std::string key = lmdb_key(kind, i);
      const uint32_t rec = __builtin_bswap32(static_cast<uint32_t>(i + 1));
      MDB_val k{key.size(), key.data()}, v{4, const_cast<uint32_t *>(&rec)};
      mdb_del(txn, dbi, &k, &v);
    }
    mdb_txn_commit(txn);
  }
  int64_t query(int kind, const std::vector<int32_t> &starts, int limit) {
    MDB_txn *txn = nullptr;
    mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
    MDB_cursor *cur = nullptr;
    mdb_cursor_open(txn, dbi, &cur);
    int64_t sum = 0;
    for (int32_t i : starts) {
      std::string key = lmdb_key(kind, i);
      MDB_val k{key.size(), key.data()}, v;
      int rc = mdb_cursor_get(cur, &k, &v, MDB_SET_RANGE);
      for (int n = 0; rc == 0 && n < limit; ++n) {
        uint32_t rec;
        std::memcpy(&rec, v.mv_data, 4);
        sum += __builtin_bswap32(rec);
        if (n + 1 < limit) rc = mdb_cursor_get(cur, &k, &v, MDB_NEXT);
      }
    }
    mdb_cursor_close(cur);
    mdb_txn_abort(txn);
    return sum;
  }
};

Lmdb &lmdb_read(int kind) {
  static std::map<int, std::unique_ptr<Lmdb>> open;
  auto &db = open[kind];
  if (!db) {
    db = std::make_unique<Lmdb>(our_file(kind, "lmdb"));
    db->fill(kind, insertion_order(kind, false));
  }
  return *db;
}
#endif

// ---- the cases -------------------------------------------------------------------
enum Peer { kSqlite = 0, kLmdb = 1 };

template <class Ours, class Theirs>
void run(benchmark::State &state, Ours ours, Theirs theirs, int64_t items, const char *what) {
  const int kind = static_cast<int>(state.range(0));
  const std::string label = std::string(kind_name(kind)) + " " + what + " vs " +
                            (state.range(1) == kSqlite ? "SQLite" : "LMDB") + ", warm (tmpfs)";
  qxbench::side_by_side(state, ours, theirs, items, label);
}

void Lookup(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  const auto starts = probes(kLookups, kKeys);
  auto ours = [&] { benchmark::DoNotOptimize(ours_lookups(kind)); };
  if (state.range(1) == kSqlite) {
#ifdef QX_BENCH_SQLITE
    run(state, ours, [&] { benchmark::DoNotOptimize(sqlite_read(kind).query(kind, starts, 1)); },
        kLookups, "point lookups");
#endif
  } else {
#ifdef QX_BENCH_LMDB
    run(state, ours, [&] { benchmark::DoNotOptimize(lmdb_read(kind).query(kind, starts, 1)); },
        kLookups, "point lookups");
#endif
  }
}

void Range(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  const auto starts = probes(kRanges, kKeys);
  auto ours = [&] { benchmark::DoNotOptimize(ours_ranges(kind)); };
  const int64_t items = int64_t{kRanges} * kRangeLength;
  if (state.range(1) == kSqlite) {
#ifdef QX_BENCH_SQLITE
    run(state, ours,
        [&] { benchmark::DoNotOptimize(sqlite_read(kind).query(kind, starts, kRangeLength)); },
        items, "1% range scans");
#endif
  } else {
#ifdef QX_BENCH_LMDB
    run(state, ours,
        [&] { benchmark::DoNotOptimize(lmdb_read(kind).query(kind, starts, kRangeLength)); },
        items, "1% range scans");
#endif
  }
}

// range(2): 1 ascending insertion order, 0 random.
void Insert(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  const bool ascending = state.range(2) == 1;
  const auto order = insertion_order(kind, ascending);
  const std::string path = our_file(kind, "insert");
  auto ours = [&] { build_ours(kind, order, path); };
  const char *what = ascending ? "ascending insertion" : "random insertion";
  if (state.range(1) == kSqlite) {
#ifdef QX_BENCH_SQLITE
    run(state, ours, [&] { Sqlite(our_file(kind, "sqlite_ins")).fill(kind, order); }, kKeys, what);
#endif
  } else {
#ifdef QX_BENCH_LMDB
    run(state, ours, [&] { Lmdb(our_file(kind, "lmdb_ins")).fill(kind, order); }, kKeys, what);
#endif
  }
}

// The victims of the deletion case: 10% of the records, in random order.
std::vector<int32_t> victims() {
  std::vector<int32_t> order(kKeys);
  for (int32_t i = 0; i < kKeys; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(23));
  order.resize(kKeys / 10);
  return order;
}

void copy_file(const std::string &from, const std::string &to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void Delete(benchmark::State &state) {
  const int kind = kB4;
  const Keys &k = keys(kind);
  const auto gone = victims();
  open_ours(kind);
  const std::string work = our_file(kind, "delete");
  auto ours = [&] {
    copy_file(our_file(kind, "read"), work);
    const auto d = descriptor(kind);
    const int32_t ch = mtopenC(d.data(), work.c_str(), 2);
    for (int32_t i : gone) mtdelC(ch, k.number[i], "", i + 1);
    mtclsC(ch);
  };
  if (state.range(1) == kSqlite) {
#ifdef QX_BENCH_SQLITE
    sqlite_read(kind);
    run(state, ours, [&] {
      copy_file(our_file(kind, "sqlite"), our_file(kind, "sqlite_del"));
      sqlite3 *db = nullptr;
      sqlite3_open(our_file(kind, "sqlite_del").c_str(), &db);
      sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
      Sqlite s{db};
      s.delete_records(gone);
    }, kKeys / 10, "10% random deletion");
#endif
  } else {
#ifdef QX_BENCH_LMDB
    lmdb_read(kind);
    run(state, ours, [&] {
      const std::string dir = our_file(kind, "lmdb_del");
      fs::create_directories(dir);
      copy_file(our_file(kind, "lmdb") + "/data.mdb", dir + "/data.mdb");
      Lmdb(dir, false).delete_records(kind, gone);
    }, kKeys / 10, "10% random deletion");
#endif
  }
}

// The start of the top 1% of the B4 keys.
int32_t top_percent_start() {
  std::vector<int32_t> order = insertion_order(kB4, true);
  return order[kKeys - kKeys / 100];
}

void Map(benchmark::State &state) {
  const int kind = kB4;
  const Keys &k = keys(kind);
  const int32_t start = top_percent_start();
  const int32_t ch = open_ours(kind);
  auto ours = [&] {
    int32_t a = 0;
    bitcre_(&a);
    mtmapC(ch, k.number[start], "", 3, a);
    const int32_t n = kKeys;
    benchmark::DoNotOptimize(bitcnt_(&a, &n));
    bitcls_(&a);
  };
  if (state.range(1) == kSqlite) {
#ifdef QX_BENCH_SQLITE
    run(state, ours, [&] { benchmark::DoNotOptimize(sqlite_read(kind).count_from(kind, start)); },
        kKeys / 100, "1% range marked");
#endif
  } else {
#ifdef QX_BENCH_LMDB
    run(state, ours,
        [&] { benchmark::DoNotOptimize(lmdb_read(kind).query(kind, {start}, kKeys)); },
        kKeys / 100, "1% range marked");
#endif
  }
}

void Cases(benchmark::internal::Benchmark *b, bool insertion) {
  for (int kind : {kB4, kF8, kC16})
    for (int peer : {kSqlite, kLmdb}) {
      if (insertion)
        for (int asc : {0, 1}) b->Args({kind, peer, asc});
      else
        b->Args({kind, peer});
    }
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Lookup)->Apply([](auto *b) { Cases(b, false); })->Iterations(5);
BENCHMARK(Range)->Apply([](auto *b) { Cases(b, false); })->Iterations(5);
BENCHMARK(Insert)->Apply([](auto *b) { Cases(b, true); })->Iterations(2);
BENCHMARK(Delete)->Args({kB4, kSqlite})->Args({kB4, kLmdb})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Map)->Args({kB4, kSqlite})->Args({kB4, kLmdb})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
