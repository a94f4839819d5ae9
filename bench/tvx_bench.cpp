// The second access path beside the engine's own and beside SQLite, each
// pair run side by side (bench/bench_support.hpp: the sides alternate, the
// ratio is the peer's median time over ours, above 1 when the second path
// is faster): 100,000 records of 64 bytes (a B, an F and a C item) written
// with tvxput_ and read with tvxget_, without and with a TQX scratch (the
// writes then committed once), against tavput_ and tavget_ in the same
// modes and against SQLite's one-transaction insert and full scan of the
// same rows; and 100,000 lookups of random keys (half present), each
// decoding the row found, with tvxbin_ on a table ordered on its key and
// with tvxsix_ through the key's index, against SQLite's prepared SELECT of
// the row through the table's index on the key, all lookups in one read
// transaction.  Each side encodes and decodes every item inside the timed
// work; before timing, the SQLite cases compare what both sides wrote,
// read or found.  The aim: the second path within 1.2x of the engine's (a
// ratio of at least 0.83).  Warm: the files are in the page cache; SQLite
// runs as bench/sqlite_tables.hpp opens it (journal on, synchronous OFF,
// a page cache that holds the table), as neither side syncs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

#ifdef QX_BENCH_SQLITE
#include "bench/sqlite_tables.hpp"
#endif

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRecords = 100'000;
constexpr int32_t kRecordLen = 64;
constexpr int32_t kNameLen = kRecordLen - 12;  // K (4) and V (8) take the rest

template <std::size_t N>
struct Field {
  char data[N];
  explicit Field(std::string_view s = {}) { qxb::put_field(data, N, s); }
};

struct Workspace {
  std::string tavo;
  Workspace() {
    featinitC();
    tavo = (fs::temp_directory_path() / ("qxtvxbench." + std::to_string(::getpid()))).string();
    fs::remove_all(tavo);
    fs::create_directories(tavo);
    const std::string dir = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = 380;
    icreat_(&unit, dir.data(), &len, &st, dir.size());
    iclose_(&unit);
  }
};

// The workspace lives until the process ends; only its directory is
// removed then, since the base library's own state may already be gone.
Workspace &workspace() {
  static Workspace *w = [] {
    auto *made = new Workspace;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(workspace().tavo, ec);
    });
    return made;
  }();
  return *w;
}

using Desc = std::array<int32_t, 5>;
constexpr Desc kK{1, 4, 5, -1, 10};
constexpr Desc kV{5, 8, 6, 3, 18};
constexpr Desc kName{13, kNameLen, 2, -1, kNameLen};

void add_item(int32_t ch, const char *name, const Desc &d) {
  Field<16> n(name), a, f;
  const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
  int32_t mode = 0, start = 0, st = 0, type = d[2], width = d[1], outw = d[4], dec = d[3];
  tavadi_(&ch, &mode, n.data, a.data, f.data, &type, &width, &outw, &dec, &c1, &c2, &c3, &c4, &c5,
          &c6, &start, &st, 16, 16, 16);
}

// A table of kRecords rows with keys 1, 3, 5, ... (ordered on K), closed.
void make_table(const std::string &name) {
  Field<32> n(name);
  Field<255> d(workspace().tavo);
  Field<8> o("vek");
  int32_t templ = 0, ch = 0, st = 0;
  tavdef_(n.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
  add_item(ch, "K", kK);
  add_item(ch, "V", kV);
  add_item(ch, "NAME", kName);
  tavcls_(&ch);
}

void erase_table(const std::string &name) {
  Field<32> n(name);
  Field<255> d(workspace().tavo);
  Field<8> o("vek");
  int32_t flag = 1, st = 0;
  tavers_(n.data, d.data, o.data, &flag, &st, 32, 255, 8);
}

using Open = void (*)(const char *, const char *, const char *, const int32_t *, int32_t *,
                      int32_t *, int32_t *, int32_t *, size_t, size_t, size_t);
using Transfer = void (*)(const int32_t *, const int32_t *, void *, int32_t *);
using Close = void (*)(const int32_t *);
using Commit = void (*)(const int32_t *, int32_t *);
using Codec = void (*)(const int32_t *, const double *, const char *, const int32_t *, void *,
                       int32_t *, size_t);
using Decoder = void (*)(const void *, const int32_t *, const int32_t *, double *, char *,
                         int32_t *, size_t);

// One path's routines.
struct Path {
  Open open;
  Transfer get, put;
  Close close;
  Commit commit;
  Codec encode;
  Decoder decode;
};
const Path kTvx{&tvxopn_, &tvxget_, &tvxput_, &tvxcls_, &tvxcmt_, &tvxenc_, &tvxdec_};
const Path kTav{&tavopn_, &tavget_, &tavput_, &tavcls_, &tavcmt_, &tavenc_, &tavdec_};

int32_t open_table(const Path &p, const std::string &name, int32_t mode) {
  Field<35> n(name);
  Field<255> d(workspace().tavo);
  Field<8> o("vek");
  int32_t ch = 0, count = 0, reclen = 0, st = 0;
  p.open(n.data, d.data, o.data, &mode, &ch, &count, &reclen, &st, 32, 255, 8);
  return st == 0 ? ch : 0;
}

void put_all(const Path &p, int32_t ch) {
  std::array<char, kRecordLen> buf{};
  Field<kNameLen> name("NAME");
  const int32_t len = kRecordLen;
  for (int32_t n = 1; n <= kRecords; ++n) {
    int32_t st = 0;
    const double k = 2.0 * n - 1, v = n * 0.25;
    p.encode(kK.data(), &k, name.data, &len, buf.data(), &st, kNameLen);
    p.encode(kV.data(), &v, name.data, &len, buf.data(), &st, kNameLen);
    p.encode(kName.data(), &k, name.data, &len, buf.data(), &st, kNameLen);
    p.put(&ch, &n, buf.data(), &st);
  }
}

const std::string &read_table() {
  static const std::string name = [] {
    make_table("READ");
    const int32_t ch = open_table(kTav, "READ", 2);
    put_all(kTav, ch);
    tavcls_(&ch);
    return std::string("READ");
  }();
  return name;
}

// Writes the rows into a new table through the path (mode 2 directly,
// mode 12 into the scratch and one commit); the table is erased after.
void write_table(const Path &p, int32_t mode, int iteration) {
  const std::string name = "W" + std::to_string(iteration);
  make_table(name);
  const int32_t ch = open_table(p, name, mode);
  put_all(p, ch);
  int32_t count = 0;
  if (mode > 10) p.commit(&ch, &count);
  p.close(&ch);
  erase_table(name);
}

// Reads and decodes every record through the path.
double read_table_through(const Path &p, int32_t mode, const std::string &table = read_table()) {
  std::array<char, 4096> buf{};
  std::array<char, 320> text;
  const int32_t len = kRecordLen;
  const int32_t ch = open_table(p, table, mode);
  double sum = 0;
  for (int32_t n = 1; n <= kRecords; ++n) {
    int32_t st = 0;
    double k = 0, v = 0, none = 0;
    p.get(&ch, &n, buf.data(), &st);
    p.decode(buf.data(), &len, kK.data(), &k, text.data(), &st, text.size());
    p.decode(buf.data(), &len, kV.data(), &v, text.data(), &st, text.size());
    p.decode(buf.data(), &len, kName.data(), &none, text.data(), &st, text.size());
    sum += k + v + text[0];
  }
  p.close(&ch);
  return sum;
}

// Random keys, half of them present (odd) and half absent (even).
const std::vector<double> &lookup_keys() {
  static const std::vector<double> keys = [] {
    std::mt19937 rng(7);
    std::vector<double> k(kRecords);
    for (double &x : k) x = double(rng() % (2 * kRecords)) + 1;
    return k;
  }();
  return keys;
}

// What a lookup found: the record number and the row's values.
struct Hit {
  int32_t record = 0;
  double k = 0, v = 0;
  char name0 = 0;
  bool operator==(const Hit &) const = default;
};

// A lookup of a key through the second path: tvxbin_ (binary) or tvxsix_
// (through the index), the row decoded when found.
struct PathLookup {
  bool indexed;
  int32_t ch = 0;
  std::array<char, 4096> buf{};
  std::array<char, 320> text;
  Field<320> key_text;
  explicit PathLookup(bool through_index) : indexed(through_index) {
    ch = open_table(kTvx, read_table(), 1);
  }
  ~PathLookup() { tvxcls_(&ch); }
  bool operator()(double key, Hit &h) {
    const int32_t count = kRecords, len = kRecordLen;
    int32_t found = 0, record = 0, unused = 0, st = 0;
    if (indexed)
      tvxsix_(&ch, &key, key_text.data, kK.data(), &unused, &found, &record, buf.data(), 320);
    else
      tvxbin_(&ch, &key, key_text.data, kK.data(), &count, &found, &record, buf.data(), 320);
    if (found == 0) return false;
    double none = 0;
    h.record = record;
    tvxdec_(buf.data(), &len, kK.data(), &h.k, text.data(), &st, text.size());
    tvxdec_(buf.data(), &len, kV.data(), &h.v, text.data(), &st, text.size());
    tvxdec_(buf.data(), &len, kName.data(), &none, text.data(), &st, text.size());
    h.name0 = text[0];
    return true;
  }
};

// The index of K on the table the lookups read, built once.
void index_read_table() {
  static const bool built = [] {
    return tvxit2C(read_table().c_str(), workspace().tavo.c_str(), "vek", "K") == 0;
  }();
  if (!built) std::abort();
}

void WriteAgainstEngine(benchmark::State &state) {
  const int32_t mode = static_cast<int32_t>(state.range(0));
  int iteration = 0;
  qxbench::side_by_side(
      state, [&] { write_table(kTvx, mode, ++iteration); },
      [&] { write_table(kTav, mode, ++iteration); }, kRecords,
      mode > 10 ? "tvxput_ vs tavput_, scratch + commit, warm" : "tvxput_ vs tavput_, warm");
}

void ReadAgainstEngine(benchmark::State &state) {
  const int32_t mode = static_cast<int32_t>(state.range(0));
  read_table();
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(read_table_through(kTvx, mode)); },
      [&] { benchmark::DoNotOptimize(read_table_through(kTav, mode)); }, kRecords,
      mode > 10 ? "tvxget_ vs tavget_, scratch, warm" : "tvxget_ vs tavget_, warm");
}

BENCHMARK(WriteAgainstEngine)->Arg(2)->Arg(12)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAgainstEngine)->Arg(1)->Arg(12)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

#ifdef QX_BENCH_SQLITE

[[noreturn]] void mismatch(const std::string &what) {
  std::fprintf(stderr, "tvx_bench: the sides differ: %s\n", what.c_str());
  std::abort();
}

// The rows of the TAVO table as SQLite rows (k, v, name), row n as rowid n.
void insert_all(sqlite3 *db) {
  qxbench::sqlite_exec(db, "CREATE TABLE t(k INTEGER, v REAL, name TEXT)");
  qxbench::SqliteTxn txn(db);
  qxbench::SqliteStmt ins(db, "INSERT INTO t VALUES(?,?,'NAME')");
  for (int32_t n = 1; n <= kRecords; ++n) {
    sqlite3_bind_int(ins, 1, 2 * n - 1);
    sqlite3_bind_double(ins, 2, n * 0.25);
    if (sqlite3_step(ins) != SQLITE_DONE) mismatch("insert");
    sqlite3_reset(ins);
  }
}

std::string db_path(const std::string &name) {
  return workspace().tavo + "/" + name + ".sqlite";
}

// A database of the rows with the table's index on k, made once.
sqlite3 *lookup_db() {
  static sqlite3 *db = [] {
    const std::string path = db_path("lookup");
    std::remove(path.c_str());
    sqlite3 *d = qxbench::sqlite_peer_open(path);
    insert_all(d);
    qxbench::sqlite_exec(d, "CREATE INDEX tk ON t(k)");
    return d;
  }();
  return db;
}

// The sum that both sides' full reads compute.
double sqlite_scan(sqlite3 *db) {
  qxbench::SqliteTxn txn(db);
  qxbench::SqliteStmt sel(db, "SELECT k, v, name FROM t");
  double sum = 0;
  while (sqlite3_step(sel) == SQLITE_ROW)
    sum += sqlite3_column_int(sel, 0) + sqlite3_column_double(sel, 1) +
           sqlite3_column_text(sel, 2)[0];
  return sum;
}

void WriteAgainstSqlite(benchmark::State &state) {
  int iteration = 0;
  const std::string path = db_path("insert");
  auto peer = [&] {
    sqlite3 *db = qxbench::sqlite_peer_open(path);
    insert_all(db);
    sqlite3_close(db);
    std::remove(path.c_str());
  };
  // Before timing: what each side wrote reads back the same.
  {
    make_table("WCHECK");
    const int32_t ch = open_table(kTvx, "WCHECK", 2);
    put_all(kTvx, ch);
    tvxcls_(&ch);
    std::remove(path.c_str());
    sqlite3 *db = qxbench::sqlite_peer_open(path);
    insert_all(db);
    const double theirs = sqlite_scan(db);
    sqlite3_close(db);
    std::remove(path.c_str());
    if (read_table_through(kTvx, 1, "WCHECK") != theirs) mismatch("the rows written");
    erase_table("WCHECK");
  }
  qxbench::side_by_side(
      state, [&] { write_table(kTvx, 2, ++iteration); }, peer, kRecords,
      "tvxput_ vs one-transaction INSERT, warm");
}

void ReadAgainstSqlite(benchmark::State &state) {
  read_table();
  sqlite3 *db = lookup_db();
  if (read_table_through(kTvx, 1) != sqlite_scan(db)) mismatch("the rows read");
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(read_table_through(kTvx, 1)); },
      [&] { benchmark::DoNotOptimize(sqlite_scan(db)); }, kRecords,
      "tvxget_ vs full scan in one transaction, warm");
}

// Argument 0: tvxbin_ (the table ordered on K); 1: tvxsix_ (K's index).
void LookupAgainstSqliteIndex(benchmark::State &state) {
  const bool indexed = state.range(0) != 0;
  read_table();
  if (indexed) index_read_table();
  sqlite3 *db = lookup_db();
  PathLookup ours(indexed);
  qxbench::SqliteStmt sel(db, "SELECT rowid, k, v, name FROM t WHERE k = ? LIMIT 1");
  auto theirs = [&](double key, Hit &h) {
    sqlite3_bind_int(sel, 1, static_cast<int>(key));
    const bool row = sqlite3_step(sel) == SQLITE_ROW;
    if (row) {
      h.record = sqlite3_column_int(sel, 0);
      h.k = sqlite3_column_int(sel, 1);
      h.v = sqlite3_column_double(sel, 2);
      h.name0 = static_cast<char>(sqlite3_column_text(sel, 3)[0]);
    }
    sqlite3_reset(sel);
    return row;
  };
  {
    qxbench::SqliteTxn txn(db);
    for (double key : lookup_keys()) {
      Hit a, b;
      const bool fa = ours(key, a), fb = theirs(key, b);
      if (fa != fb || !(a == b))
        mismatch("key " + std::to_string(key) + ": ours " + std::to_string(a.record) +
                 ", SQLite's " + std::to_string(b.record));
    }
  }
  auto run = [&](auto &side) {
    Hit h;
    double sum = 0;
    for (double key : lookup_keys())
      if (side(key, h)) sum += h.record + h.v + h.name0;
    benchmark::DoNotOptimize(sum);
  };
  qxbench::side_by_side(
      state, [&] { run(ours); },
      [&] {
        qxbench::SqliteTxn txn(db);
        run(theirs);
      },
      kRecords,
      std::string(indexed ? "tvxsix_" : "tvxbin_") +
          " vs indexed SELECT in one transaction, warm");
}

BENCHMARK(WriteAgainstSqlite)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAgainstSqlite)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(LookupAgainstSqliteIndex)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("indexed")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

#endif

}  // namespace
