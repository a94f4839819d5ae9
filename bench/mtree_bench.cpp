// MTREE index files beside SQLite and LMDB, each holding the same (key,
// record number) entries, given the same keys in the same order.
//
//   SQLite: one WITHOUT ROWID table t(k, r, PRIMARY KEY(k, r)) (one B-tree,
//           as an index is), opened by sqlite_peer_open (journal on,
//           synchronous OFF, a page cache that holds the data), prepared
//           statements, inserts in one transaction, the lookups and scans
//           of a run in one read transaction.
//   LMDB:   one MDB_DUPSORT database, MDB_NOSYNC, keys in an order-keeping
//           byte form, record numbers as big-endian duplicate values, one
//           transaction per run.
//   Ours:   an MTREE channel; updates are the crash-safe kind (a copy beside
//           the file renamed over it at the close).
//
// Cases (kinds B4 random 4-byte integers with repeats, F8, C16 text):
//   Lookup: 100,000 point lookups of keys present, the first entry whose key
//           is not below the value (mtseekC + mtnextC; SELECT ... LIMIT 1;
//           MDB_SET_RANGE), at 10^4, 10^5 and 10^6 keys for B4 (how lookups
//           grow with the tree) and 10^6 for the others;
//   Range:  100 scans of 10,000 entries each (1% of 10^6) from random keys;
//   Insert: the whole index of 10^6 keys by single insertions, random and
//           ascending, from creation to close;
//   Delete: 10% of the B4 entries deleted in random order, each side from a
//           copy of its file;
//   Map:    the records of the top 1% of the B4 keys (mtmapC GE into a bit
//           array; an indexed count of k >= ?; a cursor walk).
// Before a case is timed both sides' answers are compared (a checksum over
// the records delivered, in order); a mismatch aborts.  Warm: every file is
// on tmpfs and read after it was written.  The ratio is peer time / ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxbase/bits.h"
#include "qxfeat/index.h"

#ifdef QX_BENCH_SQLITE
#include "bench/sqlite_tables.hpp"
#endif
#ifdef QX_BENCH_LMDB
#include <lmdb.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int32_t kMillion = 1'000'000;
constexpr int kLookups = 100'000;
constexpr int kRanges = 100;
constexpr int kRangeLength = 10'000;
constexpr int kText = 16;

enum Kind { kB4 = 0, kF8 = 1, kC16 = 2 };
const char *kind_name(int k) { return k == kB4 ? "B4" : k == kF8 ? "F8" : "C16"; }

// An order-sensitive checksum of the record numbers a side delivers.
struct Sum {
  uint64_t h = 1469598103934665603ull;
  int64_t n = 0;
  void add(int32_t r) {
    h = (h ^ static_cast<uint32_t>(r)) * 1099511628211ull;
    ++n;
  }
  bool operator==(const Sum &o) const { return h == o.h && n == o.n; }
};

// Ends the benchmark with a reason: a side that failed would otherwise be
// timed doing nothing.
[[noreturn]] void die(const char *what) {
  std::fprintf(stderr, "mtree_bench: %s\n", what);
  std::abort();
}

void expect_same(const Sum &ours, const Sum &peer, const std::string &what) {
  if (ours == peer) return;
  std::fprintf(stderr, "mtree_bench: %s: ours %lld entries (%llx), peer %lld (%llx)\n",
               what.c_str(), static_cast<long long>(ours.n), static_cast<unsigned long long>(ours.h),
               static_cast<long long>(peer.n), static_cast<unsigned long long>(peer.h));
  std::abort();
}

// n keys of a kind; record number i + 1 holds key i.  B4 keys repeat (n
// values drawn from 4n).
struct Keys {
  int kind = kB4;
  std::vector<double> number;     // B4 and F8
  std::vector<std::string> text;  // C16
  int32_t size() const { return static_cast<int32_t>(kind == kC16 ? text.size() : number.size()); }
  bool less(int32_t a, int32_t b) const {
    if (kind == kC16) return text[a] != text[b] ? text[a] < text[b] : a < b;
    return number[a] != number[b] ? number[a] < number[b] : a < b;
  }
};

const Keys &keys(int kind, int32_t n) {
  static std::map<std::pair<int, int32_t>, Keys> made;
  auto it = made.find({kind, n});
  if (it != made.end()) return it->second;
  Keys k;
  k.kind = kind;
  std::mt19937_64 rng(7 + kind);
  for (int32_t i = 0; i < n; ++i) {
    if (kind == kB4)
      k.number.push_back(static_cast<double>(static_cast<int64_t>(rng() % (4 * uint64_t(n))) - 2 * int64_t(n)));
    if (kind == kF8) k.number.push_back(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
    if (kind == kC16) {
      std::string s(kText, ' ');
      for (char &c : s) c = static_cast<char>('A' + rng() % 26);
      k.text.push_back(s);
    }
  }
  return made.emplace(std::make_pair(kind, n), std::move(k)).first->second;
}

std::array<int32_t, 4> descriptor(int kind) {
  if (kind == kB4) return {1, 4, 5, -1};
  if (kind == kF8) return {1, 8, 6, -1};
  return {1, kText, 2, -1};
}

// The order the keys are inserted in: random, or ascending by (key, record).
std::vector<int32_t> insertion_order(const Keys &k, bool ascending) {
  std::vector<int32_t> order(k.size());
  for (int32_t i = 0; i < k.size(); ++i) order[i] = i;
  if (ascending) std::sort(order.begin(), order.end(), [&](int a, int b) { return k.less(a, b); });
  else std::shuffle(order.begin(), order.end(), std::mt19937(11));
  return order;
}

// Keys present to look up (indexes into the keys).
std::vector<int32_t> probes(int n, int32_t below, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int32_t> p(n);
  for (int32_t &v : p) v = static_cast<int32_t>(rng() % static_cast<uint32_t>(below));
  return p;
}

std::string file_of(int kind, int32_t n, const char *what) {
  return qxbench::bench_dir(qxbench::kTmpfs) + "/mt_" + kind_name(kind) + "_" +
         std::to_string(n) + "_" + what;
}

// ---- our side --------------------------------------------------------------------
void build_ours(const Keys &k, const std::vector<int32_t> &order, const std::string &path) {
  const auto d = descriptor(k.kind);
  const int32_t ch = mtcreC(d.data(), path.c_str());
  if (ch <= 0) die("mtcreC failed");
  for (int32_t i : order) {
    const int32_t ok = k.kind == kC16 ? mtadd2C(ch, 0, k.text[i].c_str(), i + 1)
                                      : mtadd2C(ch, k.number[i], "", i + 1);
    if (ok != 1) die("mtadd2C failed");
  }
  mtclsC(ch);
}

int32_t seek_ours(int32_t ch, const Keys &k, int32_t i) {
  return k.kind == kC16 ? mtseekC(ch, 0, k.text[i].c_str(), 1) : mtseekC(ch, k.number[i], "", 1);
}

// `limit` entries from each start (every entry from the first with 0 starts
// and a limit of 0: the whole index).
Sum scan_ours(int32_t ch, const Keys &k, const std::vector<int32_t> &starts, int limit) {
  Sum s;
  double v = 0;
  char text[320];
  int32_t rec = 0;
  if (starts.empty()) {
    mttopC(ch);
    while (mtnextC(ch, &v, text, &rec) != 0) s.add(rec);
    return s;
  }
  for (int32_t i : starts) {
    seek_ours(ch, k, i);
    for (int n = 0; n < limit; ++n) {
      if (mtnextC(ch, &v, text, &rec) == 0) break;
      s.add(rec);
    }
  }
  return s;
}

Sum scan_file(const Keys &k, const std::string &path) {
  const auto d = descriptor(k.kind);
  const int32_t ch = mtopenC(d.data(), path.c_str(), 1);
  if (ch <= 0) die("mtopenC failed");
  const Sum s = scan_ours(ch, k, {}, 0);
  mtclsC(ch);
  return s;
}

// ---- SQLite ----------------------------------------------------------------------
#ifdef QX_BENCH_SQLITE
void bind_key(sqlite3_stmt *st, const Keys &k, int32_t i) {
  if (k.kind == kC16) sqlite3_bind_text(st, 1, k.text[i].data(), kText, SQLITE_STATIC);
  else if (k.kind == kB4) sqlite3_bind_int(st, 1, static_cast<int>(k.number[i]));
  else sqlite3_bind_double(st, 1, k.number[i]);
}

struct Sqlite {
  sqlite3 *db = nullptr;
  explicit Sqlite(const std::string &path) : db(qxbench::sqlite_peer_open(path)) {}
  Sqlite(const Sqlite &) = delete;
  Sqlite &operator=(const Sqlite &) = delete;
  ~Sqlite() { sqlite3_close(db); }

  static std::unique_ptr<Sqlite> create(const std::string &path) {
    fs::remove(path);
    auto s = std::make_unique<Sqlite>(path);
    qxbench::sqlite_exec(s->db, "CREATE TABLE t(k, r INTEGER, PRIMARY KEY(k, r)) WITHOUT ROWID");
    return s;
  }
  void fill(const Keys &k, const std::vector<int32_t> &order) {
    qxbench::SqliteTxn txn(db);
    qxbench::SqliteStmt ins(db, "INSERT INTO t(k, r) VALUES(?1, ?2)");
    for (int32_t i : order) {
      bind_key(ins, k, i);
      sqlite3_bind_int(ins, 2, i + 1);
      if (sqlite3_step(ins) != SQLITE_DONE) die(sqlite3_errmsg(db));
      sqlite3_reset(ins);
    }
  }
  void delete_records(const Keys &k, const std::vector<int32_t> &victims) {
    qxbench::SqliteTxn txn(db);
    qxbench::SqliteStmt del(db, "DELETE FROM t WHERE k = ?1 AND r = ?2");
    for (int32_t i : victims) {
      bind_key(del, k, i);
      sqlite3_bind_int(del, 2, i + 1);
      if (sqlite3_step(del) != SQLITE_DONE) die(sqlite3_errmsg(db));
      sqlite3_reset(del);
    }
  }
  int64_t count_from(const Keys &k, int32_t start) {
    qxbench::SqliteTxn txn(db);
    qxbench::SqliteStmt q(db, "SELECT count(*) FROM t WHERE k >= ?1");
    bind_key(q, k, start);
    return sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : -1;
  }
  Sum query(const Keys &k, const std::vector<int32_t> &starts, int limit) {
    qxbench::SqliteTxn txn(db);
    Sum s;
    if (starts.empty()) {
      qxbench::SqliteStmt q(db, "SELECT r FROM t ORDER BY k, r");
      while (sqlite3_step(q) == SQLITE_ROW) s.add(sqlite3_column_int(q, 0));
      return s;
    }
    qxbench::SqliteStmt q(db, "SELECT r FROM t WHERE k >= ?1 ORDER BY k, r LIMIT ?2");
    for (int32_t i : starts) {
      bind_key(q, k, i);
      sqlite3_bind_int(q, 2, limit);
      while (sqlite3_step(q) == SQLITE_ROW) s.add(sqlite3_column_int(q, 0));
      sqlite3_reset(q);
    }
    return s;
  }
};
#endif

// ---- LMDB ------------------------------------------------------------------------
#ifdef QX_BENCH_LMDB
// Keys as bytes whose memcmp order is the key order.
std::string lmdb_key(const Keys &k, int32_t i) {
  if (k.kind == kC16) return k.text[i];
  std::string out(k.kind == kB4 ? 4 : 8, '\0');
  if (k.kind == kB4) {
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
    if (mdb_env_open(env, dir.c_str(), MDB_NOSYNC, 0644) != 0) die("mdb_env_open failed");
    MDB_txn *txn = nullptr;
    mdb_txn_begin(env, nullptr, 0, &txn);
    mdb_dbi_open(txn, nullptr, MDB_DUPSORT, &dbi);
    mdb_txn_commit(txn);
  }
  Lmdb(const Lmdb &) = delete;
  Lmdb &operator=(const Lmdb &) = delete;
  ~Lmdb() { mdb_env_close(env); }
  // Puts (op 0) or deletes (op 1) the entries of the keys given.
  void change(const Keys &k, const std::vector<int32_t> &which, int op) {
    MDB_txn *txn = nullptr;
    mdb_txn_begin(env, nullptr, 0, &txn);
    for (int32_t i : which) {
      std::string key = lmdb_key(k, i);
      const uint32_t rec = __builtin_bswap32(static_cast<uint32_t>(i + 1));
      MDB_val kv{key.size(), key.data()}, v{4, const_cast<uint32_t *>(&rec)};
      const int rc = op == 0 ? mdb_put(txn, dbi, &kv, &v, 0) : mdb_del(txn, dbi, &kv, &v);
      if (rc != 0) die(mdb_strerror(rc));
    }
    mdb_txn_commit(txn);
  }
  Sum query(const Keys &k, const std::vector<int32_t> &starts, int limit) {
    MDB_txn *txn = nullptr;
    mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
    MDB_cursor *cur = nullptr;
    mdb_cursor_open(txn, dbi, &cur);
    Sum s;
    const auto deliver = [&](const MDB_val &v) {
      uint32_t rec;
      std::memcpy(&rec, v.mv_data, 4);
      s.add(static_cast<int32_t>(__builtin_bswap32(rec)));
    };
    MDB_val kv, v;
    if (starts.empty()) {
      for (int rc = mdb_cursor_get(cur, &kv, &v, MDB_FIRST); rc == 0;
           rc = mdb_cursor_get(cur, &kv, &v, MDB_NEXT))
        deliver(v);
    }
    for (int32_t i : starts) {
      std::string key = lmdb_key(k, i);
      kv = MDB_val{key.size(), key.data()};
      int rc = mdb_cursor_get(cur, &kv, &v, MDB_SET_RANGE);
      for (int n = 0; rc == 0 && n < limit; ++n) {
        deliver(v);
        if (n + 1 < limit) rc = mdb_cursor_get(cur, &kv, &v, MDB_NEXT);
      }
    }
    mdb_cursor_close(cur);
    mdb_txn_abort(txn);
    return s;
  }
};
#endif

// ---- the read side: one index per kind and size, each side filled alike ----------
struct ReadSide {
  const Keys *keys = nullptr;
  int32_t channel = 0;
#ifdef QX_BENCH_SQLITE
  std::unique_ptr<Sqlite> sqlite;
#endif
#ifdef QX_BENCH_LMDB
  std::unique_ptr<Lmdb> lmdb;
#endif
};

ReadSide &read_side(int kind, int32_t n) {
  static std::map<std::pair<int, int32_t>, ReadSide> made;
  ReadSide &s = made[{kind, n}];
  if (s.keys != nullptr) return s;
  s.keys = &keys(kind, n);
  const auto order = insertion_order(*s.keys, false);
  const std::string path = file_of(kind, n, "read");
  build_ours(*s.keys, order, path);
  const auto d = descriptor(kind);
  s.channel = mtopenC(d.data(), path.c_str(), 1);
  if (s.channel <= 0) die("mtopenC failed");
  const Sum all = scan_ours(s.channel, *s.keys, {}, 0);
  if (all.n != n) die("the index does not hold every key");
#ifdef QX_BENCH_SQLITE
  s.sqlite = Sqlite::create(file_of(kind, n, "sqlite"));
  s.sqlite->fill(*s.keys, order);
  expect_same(all, s.sqlite->query(*s.keys, {}, 0), "the SQLite table");
#endif
#ifdef QX_BENCH_LMDB
  s.lmdb = std::make_unique<Lmdb>(file_of(kind, n, "lmdb"));
  s.lmdb->change(*s.keys, order, 0);
  expect_same(all, s.lmdb->query(*s.keys, {}, 0), "the LMDB database");
#endif
  return s;
}

// ---- the cases -------------------------------------------------------------------
enum Peer { kSqlite = 0, kLmdb = 1 };
const char *peer_name(int64_t p) { return p == kSqlite ? "SQLite" : "LMDB"; }

std::string label_of(benchmark::State &state, const std::string &what) {
  return what + " vs " + peer_name(state.range(1)) + ", warm (tmpfs)";
}

// Times the two sides side by side (their answers already compared).
template <class Ours, class Theirs>
void run(benchmark::State &state, Ours ours, Theirs theirs, int64_t items, const std::string &what) {
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(ours()); },
      [&] { benchmark::DoNotOptimize(theirs()); }, items, label_of(state, what));
}

// Compares the two sides' answers once, then times them side by side.
template <class Ours, class Theirs>
void compare_and_run(benchmark::State &state, Ours ours, Theirs theirs, int64_t items,
                     const std::string &what) {
  expect_same(ours(), theirs(), label_of(state, what));
  run(state, ours, theirs, items, what);
}

// Lookups and scans share their shape: `count` starts, `limit` entries each.
void Reads(benchmark::State &state, int count, int limit, const char *what) {
  const int kind = static_cast<int>(state.range(0));
  const int32_t n = static_cast<int32_t>(state.range(2));
  ReadSide &s = read_side(kind, n);
  const auto starts = probes(count, n, 5);
  auto ours = [&] { return scan_ours(s.channel, *s.keys, starts, limit); };
  const std::string label = std::string(kind_name(kind)) + " " + what + ", " +
                            std::to_string(n) + " keys";
  if (state.range(1) == kSqlite) {
#ifdef QX_BENCH_SQLITE
    compare_and_run(state, ours, [&] { return s.sqlite->query(*s.keys, starts, limit); },
                    int64_t{count} * limit, label);
#else
    state.SkipWithError("built without SQLite");
#endif
  } else {
#ifdef QX_BENCH_LMDB
    compare_and_run(state, ours, [&] { return s.lmdb->query(*s.keys, starts, limit); },
                    int64_t{count} * limit, label);
#else
    state.SkipWithError("built without LMDB");
#endif
  }
}

void Lookup(benchmark::State &state) { Reads(state, kLookups, 1, "point lookups"); }
void Range(benchmark::State &state) { Reads(state, kRanges, kRangeLength, "1% range scans"); }

// range(2): 1 ascending insertion order, 0 random.  Each side builds its
// index from nothing to a closed file; the files are compared by a full
// scan after the first build.
void Insert(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  const Keys &k = keys(kind, kMillion);
  const bool ascending = state.range(2) == 1;
  const auto order = insertion_order(k, ascending);
  const std::string path = file_of(kind, kMillion, "insert");
  auto ours = [&] {
    build_ours(k, order, path);
    return Sum{};
  };
  const std::string label = std::string(kind_name(kind)) + (ascending ? " ascending" : " random") +
                            " insertion of 10^6 keys";
  ours();
  const Sum mine = scan_file(k, path);
  if (state.range(1) == kSqlite) {
#ifdef QX_BENCH_SQLITE
    const std::string db = file_of(kind, kMillion, "sqlite_ins");
    auto theirs = [&] {
      Sqlite::create(db)->fill(k, order);
      return Sum{};
    };
    theirs();
    expect_same(mine, Sqlite(db).query(k, {}, 0), label);
    run(state, ours, theirs, kMillion, label);
#else
    state.SkipWithError("built without SQLite");
#endif
  } else {
#ifdef QX_BENCH_LMDB
    const std::string dir = file_of(kind, kMillion, "lmdb_ins");
    auto theirs = [&] {
      Lmdb(dir).change(k, order, 0);
      return Sum{};
    };
    theirs();
    expect_same(mine, Lmdb(dir, false).query(k, {}, 0), label);
    run(state, ours, theirs, kMillion, label);
#else
    state.SkipWithError("built without LMDB");
#endif
  }
}

// The victims of the deletion case: 10% of the records, in random order.
std::vector<int32_t> victims() {
  std::vector<int32_t> order(kMillion);
  for (int32_t i = 0; i < kMillion; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(23));
  order.resize(kMillion / 10);
  return order;
}

void copy_file(const std::string &from, const std::string &to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void Delete(benchmark::State &state) {
  const int kind = kB4;
  ReadSide &s = read_side(kind, kMillion);
  const Keys &k = *s.keys;
  const auto gone = victims();
  const std::string work = file_of(kind, kMillion, "delete");
  auto ours = [&] {
    copy_file(file_of(kind, kMillion, "read"), work);
    const auto d = descriptor(kind);
    const int32_t ch = mtopenC(d.data(), work.c_str(), 2);
    for (int32_t i : gone)
      if (mtdelC(ch, k.number[i], "", i + 1) != 1) die("mtdelC failed");
    mtclsC(ch);
    return Sum{};
  };
  const std::string label = "B4 10% random deletion of 10^6 keys";
  ours();
  const Sum mine = scan_file(k, work);
  if (state.range(1) == kSqlite) {
#ifdef QX_BENCH_SQLITE
    const std::string db = file_of(kind, kMillion, "sqlite_del");
    auto theirs = [&] {
      copy_file(file_of(kind, kMillion, "sqlite"), db);
      Sqlite(db).delete_records(k, gone);
      return Sum{};
    };
    theirs();
    expect_same(mine, Sqlite(db).query(k, {}, 0), label);
    run(state, ours, theirs, kMillion / 10, label);
#else
    state.SkipWithError("built without SQLite");
#endif
  } else {
#ifdef QX_BENCH_LMDB
    const std::string dir = file_of(kind, kMillion, "lmdb_del");
    auto theirs = [&] {
      fs::create_directories(dir);
      copy_file(file_of(kind, kMillion, "lmdb") + "/data.mdb", dir + "/data.mdb");
      Lmdb(dir, false).change(k, gone, 1);
      return Sum{};
    };
    theirs();
    expect_same(mine, Lmdb(dir, false).query(k, {}, 0), label);
    run(state, ours, theirs, kMillion / 10, label);
#else
    state.SkipWithError("built without LMDB");
#endif
  }
}

void Map(benchmark::State &state) {
  const int kind = kB4;
  ReadSide &s = read_side(kind, kMillion);
  const Keys &k = *s.keys;
  // The start of the top 1% of the keys.
  const int32_t start = insertion_order(k, true)[kMillion - kMillion / 100];
  auto ours = [&] {
    int32_t a = 0;
    bitcre_(&a);
    mtmapC(s.channel, k.number[start], "", 3, a);
    const int32_t n = kMillion;
    Sum marked;
    marked.n = bitcnt_(&a, &n);
    bitcls_(&a);
    return marked;
  };
  const std::string label = "B4 top 1% marked, 10^6 keys";
  if (state.range(1) == kSqlite) {
#ifdef QX_BENCH_SQLITE
    compare_and_run(state, ours, [&] {
      Sum counted;
      counted.n = s.sqlite->count_from(k, start);
      return counted;
    }, kMillion / 100, label);
#else
    state.SkipWithError("built without SQLite");
#endif
  } else {
#ifdef QX_BENCH_LMDB
    compare_and_run(state, ours, [&] {
      Sum walked;
      walked.n = s.lmdb->query(k, {start}, kMillion).n;
      return walked;
    }, kMillion / 100, label);
#else
    state.SkipWithError("built without LMDB");
#endif
  }
}

void ReadCases(benchmark::internal::Benchmark *b, bool growth) {
  for (int kind : {kB4, kC16, kF8})
    for (int peer : {kSqlite, kLmdb}) {
      if (growth && kind == kB4)
        for (int32_t n : {10'000, 100'000, kMillion}) b->Args({kind, peer, n});
      else
        b->Args({kind, peer, kMillion});
    }
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void InsertCases(benchmark::internal::Benchmark *b) {
  for (int kind : {kB4, kC16, kF8})
    for (int peer : {kSqlite, kLmdb})
      for (int asc : {0, 1}) b->Args({kind, peer, asc});
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Lookup)->Apply([](auto *b) { ReadCases(b, true); })->Iterations(5);
BENCHMARK(Range)->Apply([](auto *b) { ReadCases(b, false); })->Iterations(5);
BENCHMARK(Insert)->Apply(InsertCases)->Iterations(3);
BENCHMARK(Delete)->Args({kB4, kSqlite})->Args({kB4, kLmdb})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Map)->Args({kB4, kSqlite})->Args({kB4, kLmdb})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
