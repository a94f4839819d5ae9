// Item indexes over TAVO tables of two items, K (the key: B4, F8, C16 or
// C320) and V (an F8 value, r / 4 in record r), every key distinct and in
// random order, beside SQLite's table t(r INTEGER PRIMARY KEY, k, v) of the
// same rows and LMDB.  SQLite runs as its users run it well
// (bench/sqlite_tables.hpp: journal on, synchronous OFF, a page cache that
// holds the data, prepared statements, lookups inside one transaction);
// LMDB with MDB_NOSYNC, as neither side syncs.
//
// Build: tvxit2C rebuilding the index of K over 1,000,000 records (100,000
// for C320, whose index alone is 40 MB per 100,000 keys), beside SQLite
// replacing the table's index on k (DROP INDEX and CREATE INDEX, as our
// side replaces the index file) and beside LMDB loading the same (key,
// record) pairs into a fresh MDB_DUPSORT database with MDB_APPEND.  Both
// sides sort inside the timing: ours reads the table and sorts its keys,
// LMDB's pairs (keys already in an order-preserving byte form) are sorted
// before the load.  Before timing, the record numbers in index order of
// all three are compared.
//
// Search: 100,000 tavsix_ lookups of random present keys (B4 at 10^4, 10^5
// and 10^6 records for the growth, C16 at 10^6), each decoding K and V of
// the record found, beside SQLite's prepared SELECT r, k, v FROM t WHERE
// k = ? through the table's index on k, in one read transaction.  Before
// timing, every lookup's record number and value are compared.
//
// Warm: every file on tmpfs, read after it was written.  The ratio is peer
// time / ours (above 1 we are faster).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/tavo_workspace.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/frame.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"

#ifdef QX_BENCH_SQLITE
#include "bench/sqlite_tables.hpp"
#endif
#ifdef QX_BENCH_LMDB
#include <lmdb.h>
#endif

namespace {

namespace fs = std::filesystem;

enum Kind { kB4 = 0, kF8 = 1, kC16 = 2, kC320 = 3 };
constexpr int32_t kWidth[] = {4, 8, 16, 320};
constexpr int32_t kType[] = {5, 6, 2, 2};
const char *kName[] = {"B4", "F8", "C16", "C320"};
constexpr int32_t kBuildRecords[] = {1'000'000, 1'000'000, 1'000'000, 100'000};
constexpr int kSearches = 100'000;
constexpr int kTextLen = 320;  // a character value

using qxbench::Field;

[[noreturn]] void mismatch(const std::string &what) {
  std::fprintf(stderr, "index_build_bench: the sides differ: %s\n", what.c_str());
  std::abort();
}

std::string dir() { return qxbench::bench_dir(qxbench::kTmpfs); }

// One table's rows: K of record i + 1 as the item's bytes, all distinct.
struct Rows {
  int kind = 0;
  int32_t count = 0;
  std::vector<std::string> key;
  double value(int32_t i) const { return (i + 1) * 0.25; }
  int32_t b4(int32_t i) const {
    int32_t v;
    std::memcpy(&v, key[i].data(), 4);
    return v;
  }
  double f8(int32_t i) const {
    double v;
    std::memcpy(&v, key[i].data(), 8);
    return v;
  }
};

Rows make_rows(int kind, int32_t count) {
  Rows r;
  r.kind = kind;
  r.count = count;
  std::mt19937_64 rng(17 + kind + count);
  std::vector<int32_t> perm(count);
  std::iota(perm.begin(), perm.end(), 0);
  std::shuffle(perm.begin(), perm.end(), rng);
  r.key.resize(count);
  for (int32_t i = 0; i < count; ++i) {
    std::string &k = r.key[i];
    k.assign(kWidth[kind], ' ');
    if (kind == kB4) {
      const int32_t v = 2 * perm[i] - count + 1;
      std::memcpy(k.data(), &v, 4);
    } else if (kind == kF8) {
      const double v = (perm[i] + 0.5) * (2e6 / count) - 1e6;
      std::memcpy(k.data(), &v, 8);
    } else {
      // Ten random letters (the order), then the rank in six letters
      // (distinct keys).
      for (int c = 0; c < 10; ++c) k[c] = static_cast<char>('A' + rng() % 26);
      for (int c = 15, p = perm[i]; c >= 10; --c, p /= 26) k[c] = static_cast<char>('A' + p % 26);
    }
  }
  return r;
}

std::string table_name(int kind, int32_t count) {
  return std::string("T") + kName[kind] + "_" + std::to_string(count);
}

const Rows &rows(int kind, int32_t count) {
  static std::map<std::pair<int, int32_t>, Rows> made;
  auto it = made.find({kind, count});
  if (it == made.end()) it = made.emplace(std::pair{kind, count}, make_rows(kind, count)).first;
  return it->second;
}

// The workspace of the TAVO tables.
qxbench::TavoWorkspace &workspace() {
  static qxbench::TavoWorkspace w("tavo");
  return w;
}

qxbench::ItemDesc key_item(int kind) {
  return {1, kWidth[kind], kType[kind], -1, kType[kind] == 6 ? 18 : kWidth[kind]};
}
qxbench::ItemDesc value_item(int kind) { return {1 + kWidth[kind], 8, 6, 3, 18}; }

// Defines the table of the rows once and builds the index of K.
const std::string &tavo_table(int kind, int32_t count) {
  static std::map<std::pair<int, int32_t>, std::string> made;
  auto it = made.find({kind, count});
  if (it != made.end()) return it->second;
  const Rows &r = rows(kind, count);
  const std::string name = table_name(kind, count);
  Field<32> n(name);
  Field<255> d(workspace().tavo);
  Field<8> o("vek");
  int32_t templ = 0, ch = 0, st = 0;
  tavdef_(n.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
  qxbench::add_item(ch, "K", key_item(kind));
  qxbench::add_item(ch, "V", value_item(kind));
  const qxbench::ItemDesc v = value_item(kind);
  const int32_t len = kWidth[kind] + 8;
  std::vector<char> rec(len);
  for (int32_t i = 0; i < count; ++i) {
    std::memcpy(rec.data(), r.key[i].data(), kWidth[kind]);
    const double value = r.value(i);
    tavenc_(v.data(), &value, n.data, &len, rec.data(), &st, 32);
    const int32_t number = i + 1;
    tavput_(&ch, &number, rec.data(), &st);
  }
  tavcls_(&ch);
  if (tvxit2C(name.c_str(), workspace().tavo.c_str(), "vek", "K") != 0) mismatch("index of " + name);
  return made[{kind, count}] = name;
}

// The table's path of K's index file.
std::string index_file(int32_t ch) {
  Field<255> p;
  const int32_t item = 1;
  tavxnm_(&ch, &item, p.data, 255);
  return std::string(qxb::trim_field(p.data, 255));
}

struct Channel {
  int32_t ch = 0;
  explicit Channel(const std::string &table) {
    Field<35> n(table);
    Field<255> d(workspace().tavo);
    Field<8> o("vek");
    const int32_t read_only = 1;
    int32_t count = 0, reclen = 0, st = 0;
    tavopn_(n.data, d.data, o.data, &read_only, &ch, &count, &reclen, &st, 35, 255, 8);
    if (st != 0) mismatch("open " + table);
  }
  ~Channel() { tavcls_(&ch); }
};

// The record numbers of our index of K in index order.
std::vector<int32_t> our_order(int kind, int32_t count) {
  const std::string &table = tavo_table(kind, count);
  std::string path;
  {
    Channel c(table);
    path = index_file(c.ch);
  }
  const qxbench::ItemDesc k = key_item(kind);
  const int32_t read_only = 1;
  int32_t mt = 0, st = 0;
  mtopen_(k.data(), path.data(), &read_only, &mt, &st, path.size());
  if (st != 0) mismatch("open index " + path);
  std::vector<int32_t> order;
  mttop_(&mt);
  std::array<char, kTextLen> text;
  for (;;) {
    double number = 0;
    int32_t rec = 0;
    mtnext_(&mt, &number, text.data(), &rec, &st, text.size());
    if (st == -2) break;
    order.push_back(rec);
    if (st == -1) break;
  }
  mtcls_(&mt);
  return order;
}

// ---- SQLite ------------------------------------------------------------------------
#ifdef QX_BENCH_SQLITE
void bind_key(sqlite3_stmt *s, int col, const Rows &r, int32_t i) {
  if (r.kind == kB4)
    sqlite3_bind_int(s, col, r.b4(i));
  else if (r.kind == kF8)
    sqlite3_bind_double(s, col, r.f8(i));
  else
    sqlite3_bind_text(s, col, r.key[i].data(), kWidth[r.kind], SQLITE_STATIC);
}

// The rows as t(r, k, v) with the index tk on k, made once.
sqlite3 *sqlite_table(int kind, int32_t count) {
  static std::map<std::pair<int, int32_t>, sqlite3 *> open;
  auto it = open.find({kind, count});
  if (it != open.end()) return it->second;
  const std::string path = dir() + "/sq_" + table_name(kind, count);
  fs::remove(path);
  sqlite3 *db = qxbench::sqlite_peer_open(path);
  const char *type = kind == kB4 ? "INTEGER" : kind == kF8 ? "REAL" : "TEXT";
  qxbench::sqlite_exec(
      db, ("CREATE TABLE t(r INTEGER PRIMARY KEY, k " + std::string(type) + ", v REAL)").c_str());
  const Rows &r = rows(kind, count);
  {
    qxbench::SqliteTxn txn(db);
    qxbench::SqliteStmt ins(db, "INSERT INTO t VALUES(?,?,?)");
    for (int32_t i = 0; i < count; ++i) {
      sqlite3_bind_int(ins, 1, i + 1);
      bind_key(ins, 2, r, i);
      sqlite3_bind_double(ins, 3, r.value(i));
      if (sqlite3_step(ins) != SQLITE_DONE) mismatch("sqlite insert");
      sqlite3_reset(ins);
    }
  }
  qxbench::sqlite_exec(db, "CREATE INDEX tk ON t(k)");
  return open[{kind, count}] = db;
}

std::vector<int32_t> sqlite_order(sqlite3 *db) {
  std::vector<int32_t> order;
  qxbench::SqliteTxn txn(db);
  qxbench::SqliteStmt q(db, "SELECT r FROM t INDEXED BY tk ORDER BY k, r");
  while (sqlite3_step(q) == SQLITE_ROW) order.push_back(sqlite3_column_int(q, 0));
  return order;
}
#endif

// ---- LMDB --------------------------------------------------------------------------
#ifdef QX_BENCH_LMDB
// A (key, record) pair: the key in an order-preserving byte form (LMDB
// compares bytes), the record number big-endian (the duplicates' order).
template <int W>
struct Pair {
  std::array<char, W> key;
  uint32_t record;
};

template <int W>
std::vector<Pair<W>> pairs_of(int kind, int32_t count) {
  const Rows &r = rows(kind, count);
  std::vector<Pair<W>> p(count);
  for (int32_t i = 0; i < count; ++i) {
    std::string b = r.key[i];
    if (kind == kB4) {
      const uint32_t u = static_cast<uint32_t>(r.b4(i)) ^ 0x80000000u;
      for (int j = 0; j < 4; ++j) b[j] = static_cast<char>(u >> (24 - 8 * j));
    } else if (kind == kF8) {
      uint64_t u;
      std::memcpy(&u, b.data(), 8);
      u = (u & 0x8000000000000000ull) ? ~u : u | 0x8000000000000000ull;
      for (int j = 0; j < 8; ++j) b[j] = static_cast<char>(u >> (56 - 8 * j));
    }
    std::memcpy(p[i].key.data(), b.data(), std::min<std::size_t>(W, b.size()));  // b is W long
    p[i].record = __builtin_bswap32(static_cast<uint32_t>(i + 1));
  }
  return p;
}

std::string lmdb_dir(int kind) { return dir() + "/lm_" + kName[kind]; }

// Sorts a copy of the pairs in record order (key bytes, then record
// number) and loads them into a fresh environment.
template <int W>
void lmdb_load(int kind, const std::vector<Pair<W>> &pairs) {
  std::vector<Pair<W>> p = pairs;
  std::sort(p.begin(), p.end(), [](const Pair<W> &a, const Pair<W> &b) {
    const int c = std::memcmp(a.key.data(), b.key.data(), W);
    return c != 0 ? c < 0 : __builtin_bswap32(a.record) < __builtin_bswap32(b.record);
  });
  const std::string d = lmdb_dir(kind);
  fs::remove_all(d);
  fs::create_directories(d);
  MDB_env *env = nullptr;
  mdb_env_create(&env);
  mdb_env_set_mapsize(env, std::size_t(4) << 30);
  if (mdb_env_open(env, d.c_str(), MDB_NOSYNC, 0644) != 0) mismatch("lmdb open");
  MDB_txn *txn = nullptr;
  MDB_dbi dbi = 0;
  mdb_txn_begin(env, nullptr, 0, &txn);
  mdb_dbi_open(txn, nullptr, MDB_DUPSORT, &dbi);
  for (Pair<W> &e : p) {
    MDB_val k{std::size_t(W), e.key.data()}, v{4, &e.record};
    if (mdb_put(txn, dbi, &k, &v, MDB_APPEND | MDB_APPENDDUP) != 0) mismatch("lmdb put");
  }
  mdb_txn_commit(txn);
  mdb_env_close(env);
}

template <int W>
std::function<void()> loader_of(int kind, int32_t count) {
  auto p = std::make_shared<const std::vector<Pair<W>>>(pairs_of<W>(kind, count));
  return [kind, p] { lmdb_load<W>(kind, *p); };
}

// The LMDB side of a build: the pairs made now, sorted and loaded by each
// call.
std::function<void()> lmdb_loader(int kind, int32_t count) {
  switch (kind) {
    case kB4: return loader_of<4>(kind, count);
    case kF8: return loader_of<8>(kind, count);
    case kC16: return loader_of<16>(kind, count);
    default: return loader_of<320>(kind, count);
  }
}

std::vector<int32_t> lmdb_order(int kind) {
  MDB_env *env = nullptr;
  mdb_env_create(&env);
  mdb_env_set_mapsize(env, std::size_t(4) << 30);
  mdb_env_open(env, lmdb_dir(kind).c_str(), MDB_RDONLY, 0644);
  MDB_txn *txn = nullptr;
  MDB_dbi dbi = 0;
  mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
  mdb_dbi_open(txn, nullptr, MDB_DUPSORT, &dbi);
  MDB_cursor *cur = nullptr;
  mdb_cursor_open(txn, dbi, &cur);
  std::vector<int32_t> order;
  MDB_val k, v;
  while (mdb_cursor_get(cur, &k, &v, MDB_NEXT) == 0) {
    uint32_t be;
    std::memcpy(&be, v.mv_data, 4);
    order.push_back(static_cast<int32_t>(__builtin_bswap32(be)));
  }
  mdb_cursor_close(cur);
  mdb_txn_abort(txn);
  mdb_env_close(env);
  return order;
}
#endif

void Build(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  const bool lmdb = state.range(1) != 0;
  const int32_t count = kBuildRecords[kind];
  const std::string table = tavo_table(kind, count), tavo = workspace().tavo;
  auto ours = [&] {
    if (tvxit2C(table.c_str(), tavo.c_str(), "vek", "K") != 0) mismatch("tvxit2C");
  };
  const std::string label = std::string(kName[kind]) + " " + std::to_string(count) +
                            " records vs " + (lmdb ? "LMDB" : "SQLite") +
                            ", both sorting, warm (tmpfs)";
  ours();
  const std::vector<int32_t> order = our_order(kind, count);
  if (order.size() != std::size_t(count)) mismatch("our index holds " + std::to_string(order.size()));
  if (!lmdb) {
#ifdef QX_BENCH_SQLITE
    sqlite3 *db = sqlite_table(kind, count);
    if (sqlite_order(db) != order) mismatch(std::string("SQLite's index order, ") + kName[kind]);
    qxbench::side_by_side(
        state, ours,
        [&] {
          qxbench::sqlite_exec(db, "DROP INDEX tk");
          qxbench::sqlite_exec(db, "CREATE INDEX tk ON t(k)");
        },
        count, label);
#else
    state.SkipWithError("built without SQLite");
#endif
  } else {
#ifdef QX_BENCH_LMDB
    const std::function<void()> load = lmdb_loader(kind, count);
    load();
    if (lmdb_order(kind) != order) mismatch(std::string("LMDB's order, ") + kName[kind]);
    qxbench::side_by_side(state, ours, load, count, label);
#else
    state.SkipWithError("built without LMDB");
#endif
  }
}

// ---- Search ------------------------------------------------------------------------

// What a lookup returns: the record number and the row's key and value.
struct Hit {
  int32_t record = 0;
  double value = 0;
  bool operator==(const Hit &) const = default;
};

void Search(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  const int32_t count = static_cast<int32_t>(state.range(1));
  const Rows &r = rows(kind, count);
  Channel c(tavo_table(kind, count));
  const qxbench::ItemDesc k = key_item(kind), v = value_item(kind);
  std::mt19937 rng(29);
  std::vector<int32_t> probes(kSearches);
  for (int32_t &p : probes) p = static_cast<int32_t>(rng() % count);
  // Key texts as blank-padded fields of the item's width, numbers as the
  // items decode them.
  std::vector<double> numbers(count);
  for (int32_t i = 0; i < count; ++i) numbers[i] = kind == kB4 ? r.b4(i) : kind == kF8 ? r.f8(i) : 0;
  const int32_t reclen = kWidth[kind] + 8;
  std::vector<char> buffer(4096);
  std::array<char, kTextLen> text;
  const std::size_t key_len = kind >= kC16 ? std::size_t(kWidth[kind]) : 1;
  const char blank = ' ';
  auto lookup = [&](int32_t i, Hit &h) {
    int32_t found = 0, rec = 0, unused = 0, st = 0;
    const char *key_text = kind >= kC16 ? r.key[i].data() : &blank;
    tavsix_(&c.ch, &numbers[i], key_text, k.data(), &unused, &found, &rec, buffer.data(), key_len);
    if (found == 0) return false;
    double kv = 0;
    tavdec_(buffer.data(), &reclen, k.data(), &kv, text.data(), &st, text.size());
    tavdec_(buffer.data(), &reclen, v.data(), &h.value, text.data(), &st, text.size());
    h.record = rec;
    return true;
  };
  auto ours = [&] {
    double sum = 0;
    Hit h;
    for (const int32_t i : probes)
      if (lookup(i, h)) sum += h.record + h.value;
    benchmark::DoNotOptimize(sum);
  };
#ifdef QX_BENCH_SQLITE
  sqlite3 *db = sqlite_table(kind, count);
  qxbench::SqliteStmt q(db, "SELECT r, k, v FROM t WHERE k = ?");
  auto sqlite_lookup = [&](int32_t i, Hit &h) {
    bind_key(q, 1, r, i);
    const bool row = sqlite3_step(q) == SQLITE_ROW;
    if (row) {
      h.record = sqlite3_column_int(q, 0);
      if (kind >= kC16)
        benchmark::DoNotOptimize(sqlite3_column_text(q, 1));
      else
        benchmark::DoNotOptimize(sqlite3_column_double(q, 1));
      h.value = sqlite3_column_double(q, 2);
    }
    sqlite3_reset(q);
    return row;
  };
  {
    qxbench::SqliteTxn txn(db);
    for (const int32_t i : probes) {
      Hit a, b;
      const bool fa = lookup(i, a), fb = sqlite_lookup(i, b);
      if (!fa || !fb || !(a == b) || a.record != i + 1)
        mismatch("lookup of record " + std::to_string(i + 1) + ": ours " +
                 std::to_string(a.record) + ", SQLite's " + std::to_string(b.record));
    }
  }
  auto peer = [&] {
    qxbench::SqliteTxn txn(db);
    double sum = 0;
    Hit h;
    for (const int32_t i : probes)
      if (sqlite_lookup(i, h)) sum += h.record + h.value;
    benchmark::DoNotOptimize(sum);
  };
  qxbench::side_by_side(state, ours, peer, kSearches,
                        std::string(kName[kind]) + " " + std::to_string(count) +
                            " records, tavsix_ vs indexed SELECT in one transaction, warm (tmpfs)");
#else
  for (auto _ : state) ours();
#endif
}

BENCHMARK(Search)
    ->Args({kB4, 10'000})
    ->Args({kB4, 100'000})
    ->Args({kB4, 1'000'000})
    ->Args({kC16, 1'000'000})
    ->ArgNames({"kind", "records"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK(Build)
    ->ArgsProduct({{kB4, kF8, kC16, kC320}, {0, 1}})
    ->ArgNames({"kind", "lmdb"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
