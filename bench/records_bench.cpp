// TAVO records: sequential writing and reading of 100,000 records of 64 and
// of 512 bytes with a B, an F, an N and a C item, without and with a TQP
// scratch (the writes then committed once), beside SQLite doing
// one-transaction inserts of the same rows and a full scan reading every
// column.  Each side converts every value inside the timed loop: the TAVO
// side encodes every item before a put and decodes every item after a get,
// as SQLite binds and reads every column (a name longer than a C item's
// 320 bytes goes on in a second item, and column, on both sides).  Warm:
// the files are in the page cache.  Compare TavoWrite with SqliteInsert and
// TavoRead with SqliteScan (the time per record of each row).
//
// Neither side waits for the disk: the TAVO files are written through the
// base library's buffers without a sync, so SQLite runs with
// synchronous=OFF (its rollback journal kept) and a page cache that holds
// the table (sqlite_peer_open); the inserts are one prepared statement in
// one transaction.  In the side-by-side rows each side opens its table in
// the timed run (TAVO's tavopn_, SQLite's connection; the read has a row
// with the connection kept open as well), and before timing
// both sides' tables must give the same sum of every value read back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

#ifdef QX_BENCH_SQLITE
#include <sqlite3.h>

#include "bench/sqlite_tables.hpp"
#endif

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRecords = 100'000;
constexpr int32_t kFixedBytes = 4 + 8 + 12;  // K, V and AMOUNT; NAME takes the rest
constexpr int32_t kMaxText = 320;            // the widest C item: a longer NAME goes on in NAME2

// The widths of NAME and NAME2 (0: none) of a record length.
int32_t name_width(int32_t record_len) {
  return std::min(record_len - kFixedBytes, kMaxText);
}
int32_t name2_width(int32_t record_len) {
  return record_len - kFixedBytes - name_width(record_len);
}

template <std::size_t N>
struct Field {
  char data[N];
  explicit Field(std::string_view s = {}) { qxb::put_field(data, N, s); }
};

// One row of the benchmark table, in both sides' terms.
struct Row {
  int32_t k;
  double v;
  double amount;
  std::string name;
};

std::vector<Row> make_rows(int32_t record_len) {
  std::vector<Row> rows(kRecords);
  const std::size_t name_len = static_cast<std::size_t>(record_len - kFixedBytes);
  for (int32_t i = 0; i < kRecords; ++i) {
    Row &r = rows[i];
    r.k = i + 1;
    r.v = i * 0.25 - 1000.0;
    r.amount = (i % 10000) * 1.5;
    r.name = "NAME-" + std::to_string(i * 7919 % 100003);
    r.name.resize(name_len, 'x');
  }
  return rows;
}

// The workspace of the TAVO side: a tavo directory with the directory file
// of owner vek.
struct Workspace {
  std::string tavo;
  Workspace() {
    featinitC();
    tavo = (fs::temp_directory_path() / ("qxrecbench." + std::to_string(::getpid()))).string();
    fs::remove_all(tavo);
    fs::create_directories(tavo);
    const std::string dir = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = 380;
    icreat_(&unit, dir.data(), &len, &st, dir.size());
    iclose_(&unit);
  }
  ~Workspace() {
    featendC();
    fs::remove_all(tavo);
  }
};

Workspace &workspace() {
  static Workspace w;
  return w;
}

void add_item(int32_t ch, const char *name, int32_t type, int32_t width, int32_t decimals) {
  Field<16> n(name), a, f;
  const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
  int32_t mode = 0, start = 0, st = 0, outw = width;
  tavadi_(&ch, &mode, n.data, a.data, f.data, &type, &width, &outw, &decimals, &c1, &c2, &c3, &c4,
          &c5, &c6, &start, &st, 16, 16, 16);
}

// Defines the table with its four items; its channel (data file pending).
int32_t define_table(const std::string &name, int32_t record_len) {
  Field<32> n(name);
  Field<255> d(workspace().tavo);
  Field<8> o("vek");
  int32_t templ = 0, ch = 0, st = 0;
  tavdef_(n.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
  add_item(ch, "K", 5, 4, -1);
  add_item(ch, "V", 6, 8, 3);
  add_item(ch, "AMOUNT", 4, 12, 2);
  add_item(ch, "NAME", 2, name_width(record_len), -1);
  if (name2_width(record_len) > 0) add_item(ch, "NAME2", 2, name2_width(record_len), -1);
  return ch;
}

int32_t open_table(const std::string &name, int32_t mode) {
  Field<35> n(name);
  Field<255> d(workspace().tavo);
  Field<8> o("vek");
  int32_t ch = 0, count = 0, reclen = 0, st = 0;
  tavopn_(n.data, d.data, o.data, &mode, &ch, &count, &reclen, &st, 35, 255, 8);
  return st == 0 ? ch : 0;
}

void erase_table(const std::string &name) {
  Field<32> n(name);
  Field<255> d(workspace().tavo);
  Field<8> o("vek");
  int32_t flag = 1, st = 0;
  tavers_(n.data, d.data, o.data, &flag, &st, 32, 255, 8);
}

std::array<int32_t, 5> descriptor(int32_t ch, const char *item) {
  Field<16> n(item);
  std::array<int32_t, 5> d{};
  int32_t kind = 0;
  tavdci_(&ch, n.data, d.data(), &kind, 16);
  return d;
}

// The item descriptors of a record length (K, V, AMOUNT, NAME, NAME2 when
// the record has it).
struct Descriptors {
  std::array<int32_t, 5> k, v, amount, name, name2;
};

const Descriptors &descriptors(int32_t record_len) {
  static std::map<int32_t, Descriptors> cache;
  auto it = cache.find(record_len);
  if (it != cache.end()) return it->second;
  const std::string layout = "DESC" + std::to_string(record_len);
  const int32_t ch = define_table(layout, record_len);
  const Descriptors d{descriptor(ch, "K"), descriptor(ch, "V"), descriptor(ch, "AMOUNT"), descriptor(ch, "NAME"),
                      name2_width(record_len) > 0 ? descriptor(ch, "NAME2") : std::array<int32_t, 5>{}};
  tavcls_(&ch);
  erase_table(layout);
  return cache.emplace(record_len, d).first->second;
}

const std::vector<Row> &rows_of(int32_t record_len) {
  static std::map<int32_t, std::vector<Row>> cache;
  auto it = cache.find(record_len);
  if (it == cache.end()) it = cache.emplace(record_len, make_rows(record_len)).first;
  return it->second;
}

// Encodes every item of each row into the record and puts it, as SQLite
// binds every column of each row.
void put_all(int32_t ch, int32_t record_len) {
  const Descriptors &d = descriptors(record_len);
  const std::vector<Row> &rows = rows_of(record_len);
  std::array<char, 4096> buf;
  std::array<char, 512> text;
  for (int32_t n = 1; n <= kRecords; ++n) {
    const Row &r = rows[static_cast<std::size_t>(n - 1)];
    int32_t st = 0;
    const double k = r.k;
    tavenc_(d.k.data(), &k, text.data(), &record_len, buf.data(), &st, text.size());
    tavenc_(d.v.data(), &r.v, text.data(), &record_len, buf.data(), &st, text.size());
    tavenc_(d.amount.data(), &r.amount, text.data(), &record_len, buf.data(), &st, text.size());
    const std::size_t w = static_cast<std::size_t>(name_width(record_len));
    tavenc_(d.name.data(), &k, r.name.data(), &record_len, buf.data(), &st, w);
    if (r.name.size() > w)
      tavenc_(d.name2.data(), &k, r.name.data() + w, &record_len, buf.data(), &st, r.name.size() - w);
    tavput_(&ch, &n, buf.data(), &st);
  }
}

// A table of the rows, made once per record length, for the reads.
const std::string &read_table(int32_t record_len) {
  static std::map<int32_t, std::string> made;
  auto it = made.find(record_len);
  if (it != made.end()) return it->second;
  const std::string name = "READ" + std::to_string(record_len);
  const int32_t ch = define_table(name, record_len);
  put_all(ch, record_len);
  tavcls_(&ch);
  return made.emplace(record_len, name).first->second;
}

void TavoWrite(benchmark::State &state) {
  const int32_t len = static_cast<int32_t>(state.range(0));
  descriptors(len);
  rows_of(len);
  int iteration = 0;
  for (auto _ : state) {
    const std::string name = "W" + std::to_string(++iteration);
    const int32_t ch = define_table(name, len);
    put_all(ch, len);
    tavcls_(&ch);
    state.PauseTiming();
    erase_table(name);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void TavoWriteScratchCommit(benchmark::State &state) {
  const int32_t len = static_cast<int32_t>(state.range(0));
  descriptors(len);
  rows_of(len);
  int iteration = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = "S" + std::to_string(++iteration);
    const int32_t def = define_table(name, len);
    tavcls_(&def);
    state.ResumeTiming();
    const int32_t ch = open_table(name, 12);
    put_all(ch, len);
    int32_t count = 0;
    tavcmt_(&ch, &count);
    benchmark::DoNotOptimize(count);
    tavcls_(&ch);
    state.PauseTiming();
    erase_table(name);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Opens the table, gets each record and decodes every item, as SQLite's
// scan reads every column; a sum of the values.
double get_and_decode_all(const std::string &name, int32_t mode, int32_t len) {
  const Descriptors &d = descriptors(len);
  std::array<char, 4096> buf;
  std::array<char, 512> text;
  const int32_t ch = open_table(name, mode);
  double sum = 0;
  for (int32_t n = 1; n <= kRecords; ++n) {
    int32_t st = 0;
    double k = 0, v = 0, amount = 0, none = 0;
    tavget_(&ch, &n, buf.data(), &st);
    tavdec_(buf.data(), &len, d.k.data(), &k, text.data(), &st, text.size());
    tavdec_(buf.data(), &len, d.v.data(), &v, text.data(), &st, text.size());
    tavdec_(buf.data(), &len, d.amount.data(), &amount, text.data(), &st, text.size());
    tavdec_(buf.data(), &len, d.name.data(), &none, text.data(), &st, text.size());
    sum += k + v + amount + text[0];
    if (d.name2[0] != 0) {
      tavdec_(buf.data(), &len, d.name2.data(), &none, text.data(), &st, text.size());
      sum += text[0];
    }
  }
  tavcls_(&ch);
  return sum;
}

void read_all(benchmark::State &state, int32_t mode) {
  const int32_t len = static_cast<int32_t>(state.range(0));
  const std::string &name = read_table(len);
  for (auto _ : state) benchmark::DoNotOptimize(get_and_decode_all(name, mode, len));
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void TavoRead(benchmark::State &state) {
  read_all(state, 1);
}
void TavoReadScratch(benchmark::State &state) {
  read_all(state, 12);
}

BENCHMARK(TavoWrite)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(TavoWriteScratchCommit)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(TavoRead)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(TavoReadScratch)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

#ifdef QX_BENCH_SQLITE

sqlite3 *open_db(const std::string &path) {
  return qxbench::sqlite_peer_open(path);
}

// The table t of the rows, NAME in one column or, as on the TAVO side,
// split into name and name2.
void insert_all(sqlite3 *db, int32_t record_len) {
  const bool split = name2_width(record_len) > 0;
  qxbench::sqlite_exec(db, split ? "CREATE TABLE t(k INTEGER, v REAL, amount REAL, name TEXT, name2 TEXT)"
                                 : "CREATE TABLE t(k INTEGER, v REAL, amount REAL, name TEXT)");
  qxbench::SqliteTxn txn(db);
  qxbench::SqliteStmt ins(db, split ? "INSERT INTO t VALUES(?,?,?,?,?)" : "INSERT INTO t VALUES(?,?,?,?)");
  const int w = name_width(record_len);
  for (const Row &r : rows_of(record_len)) {
    sqlite3_bind_int(ins, 1, r.k);
    sqlite3_bind_double(ins, 2, r.v);
    sqlite3_bind_double(ins, 3, r.amount);
    sqlite3_bind_text(ins, 4, r.name.data(), split ? w : static_cast<int>(r.name.size()), SQLITE_STATIC);
    if (split) sqlite3_bind_text(ins, 5, r.name.data() + w, static_cast<int>(r.name.size()) - w, SQLITE_STATIC);
    if (sqlite3_step(ins) != SQLITE_DONE) std::abort();
    sqlite3_reset(ins);
  }
}

// A scan of every column of the table of `path`, summed as
// get_and_decode_all sums the TAVO records.
double scan_all(sqlite3 *db) {
  double sum = 0;
  qxbench::SqliteStmt sel(db, "SELECT * FROM t");
  const bool split = sqlite3_column_count(sel) == 5;
  while (sqlite3_step(sel) == SQLITE_ROW) {
    sum += sqlite3_column_int(sel, 0) + sqlite3_column_double(sel, 1) +
           sqlite3_column_double(sel, 2) + sqlite3_column_text(sel, 3)[0];
    if (split) sum += sqlite3_column_text(sel, 4)[0];
  }
  return sum;
}
double scan_all(const std::string &path) {
  sqlite3 *db = open_db(path);
  const double sum = scan_all(db);
  sqlite3_close(db);
  return sum;
}

std::string db_path(const std::string &name) {
  return workspace().tavo + "/" + name + ".sqlite";
}

void SqliteInsert(benchmark::State &state) {
  const int32_t len = static_cast<int32_t>(state.range(0));
  rows_of(len);
  for (auto _ : state) {
    const std::string path = db_path("insert");
    sqlite3 *db = open_db(path);
    insert_all(db, len);
    sqlite3_close(db);
    state.PauseTiming();
    std::remove(path.c_str());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void SqliteScan(benchmark::State &state) {
  const int32_t len = static_cast<int32_t>(state.range(0));
  const std::string path = db_path("scan" + std::to_string(len));
  std::remove(path.c_str());
  {
    sqlite3 *db = open_db(path);
    insert_all(db, len);
    sqlite3_close(db);
  }
  for (auto _ : state) benchmark::DoNotOptimize(scan_all(path));
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(SqliteInsert)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteScan)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// The same work side by side, alternating which runs first: ratio =
// SQLite's time / ours.
void WriteAgainstSqlite(benchmark::State &state) {
  const int32_t len = static_cast<int32_t>(state.range(0));
  descriptors(len);
  rows_of(len);
  const std::string path = db_path("insert_side");
  {  // both sides write the same values
    const int32_t ch = define_table("WSIDE", len);
    put_all(ch, len);
    tavcls_(&ch);
    sqlite3 *db = open_db(path);
    insert_all(db, len);
    sqlite3_close(db);
    const double ours = get_and_decode_all("WSIDE", 1, len), theirs = scan_all(path);
    erase_table("WSIDE");
    std::remove(path.c_str());
    if (ours != theirs) {
      state.SkipWithError("the two tables hold different values");
      return;
    }
  }
  qxbench::side_by_side(
      state,
      [&] {
        const int32_t ch = define_table("WSIDE", len);
        put_all(ch, len);
        tavcls_(&ch);
        erase_table("WSIDE");
      },
      [&] {
        sqlite3 *db = open_db(path);
        insert_all(db, len);
        sqlite3_close(db);
        std::remove(path.c_str());
      },
      kRecords, "write with every item encoded against SQLite inserts, warm");
}

void ReadAgainstSqlite(benchmark::State &state) {
  const int32_t len = static_cast<int32_t>(state.range(0));
  const std::string &name = read_table(len);
  const std::string path = db_path("scan_side" + std::to_string(len));
  std::remove(path.c_str());
  {
    sqlite3 *db = open_db(path);
    insert_all(db, len);
    sqlite3_close(db);
  }
  if (get_and_decode_all(name, 1, len) != scan_all(path)) {
    state.SkipWithError("the two reads give different values");
    return;
  }
  if (state.range(1) == 0) {
    qxbench::side_by_side(
        state, [&] { benchmark::DoNotOptimize(get_and_decode_all(name, 1, len)); },
        [&] { benchmark::DoNotOptimize(scan_all(path)); }, kRecords,
        "read with every item decoded against an SQLite scan of every column, both opening "
        "their table, warm");
    return;
  }
  // One connection for all the rounds: from the second round on SQLite's
  // page cache holds the table, while our side opens its table and reads it
  // from the file every round.  This flatters the peer.
  sqlite3 *db = open_db(path);
  scan_all(db);
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(get_and_decode_all(name, 1, len)); },
      [&] { benchmark::DoNotOptimize(scan_all(db)); }, kRecords,
      "read with every item decoded against an SQLite scan of every column on a connection "
      "kept open (its page cache holding the table; flatters the peer), warm");
  sqlite3_close(db);
}

BENCHMARK(WriteAgainstSqlite)->Arg(64)->Arg(512)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAgainstSqlite)
    ->ArgsProduct({{64, 512}, {0, 1}})
    ->ArgNames({"len", "kept_open"})
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
