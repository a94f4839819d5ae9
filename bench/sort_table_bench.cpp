// The record sort of a whole table: 1,000,000 records of 64 bytes sorted
// in place on two keys (an I item descending, a C10 item ascending) by
// tavsrt_, side by side with std::stable_sort of the same records in memory
// and with SQLite's INSERT INTO t2 SELECT * FROM t ORDER BY k DESC, name.
//
// Each run of ours first puts the unsorted data file back (a file copy, in
// the time) and then sorts it; each SQLite run copies the ordered rows into
// a new table and drops it again; each std::stable_sort run copies the
// unsorted vector and sorts it.  Files on tmpfs, warm.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/expr.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kRecords = 1000000;
constexpr int32_t kRecordLen = 64;
constexpr int kKeyWidth = 10;   // K: I10, descending
constexpr int kNameWidth = 10;  // NAME: C10, ascending
constexpr int kFillerWidth = kRecordLen - kKeyWidth - kNameWidth;

template <std::size_t N>
struct Field {
  char data[N];
  explicit Field(std::string_view s = {}) { qxb::put_field(data, N, s); }
};

struct Row {
  int64_t k;
  std::array<char, kNameWidth> name;
  std::array<char, kFillerWidth> filler;
};

const std::vector<Row> &rows() {
  static const std::vector<Row> r = [] {
    std::vector<Row> v(kRecords);
    std::mt19937 rng(7);
    for (Row &row : v) {
      row.k = static_cast<int64_t>(rng() % 20000);  // many ties on the first key
      char name[kNameWidth + 1];
      std::snprintf(name, sizeof name, "N%09u", static_cast<unsigned>(rng() % 1000000));
      std::memcpy(row.name.data(), name, kNameWidth);
      row.filler.fill('f');
    }
    return v;
  }();
  return r;
}

void add_item(int32_t ch, const char *name, int32_t type, int32_t width) {
  Field<16> n(name), a, f;
  const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
  int32_t mode = 0, start = 0, st = 0, outw = width, decimals = -1;
  tavadi_(&ch, &mode, n.data, a.data, f.data, &type, &width, &outw, &decimals, &c1, &c2, &c3, &c4,
          &c5, &c6, &start, &st, 16, 16, 16);
}

// The TAVO side: the table written once, its data file saved beside it.
struct Table {
  std::string tavo, data, saved;
  Table() {
    featinitC();
    tavo = qxbench::bench_dir(qxbench::kTmpfs) + "/tavo";
    fs::create_directories(tavo);
    const std::string dir = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = 380;
    icreat_(&unit, dir.data(), &len, &st, dir.size());
    iclose_(&unit);
    Field<32> n("SORTED");
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t templ = 0, ch = 0;
    tavdef_(n.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
    add_item(ch, "K", 3, kKeyWidth);
    add_item(ch, "NAME", 2, kNameWidth);
    add_item(ch, "FILLER", 2, kFillerWidth);
    std::array<char, kRecordLen> rec;
    for (int32_t i = 0; i < kRecords; ++i) {
      const Row &r = rows()[static_cast<std::size_t>(i)];
      char key[kKeyWidth + 1];
      std::snprintf(key, sizeof key, "%10lld", static_cast<long long>(r.k));
      std::memcpy(rec.data(), key, kKeyWidth);
      std::memcpy(rec.data() + kKeyWidth, r.name.data(), kNameWidth);
      std::memcpy(rec.data() + kKeyWidth + kNameWidth, r.filler.data(), kFillerWidth);
      int32_t number = i + 1;
      tavput_(&ch, &number, rec.data(), &st);
    }
    Field<255> path;
    int32_t kind = 1;
    tavgf0_(&ch, &kind, path.data, &st, 255);
    tavcls_(&ch);
    // The library gives names as the host's case-blind file system sees
    // them; the copy below needs the name as it lies on disk.
    const std::string wanted = qxb::upper_copy(qxb::trim_field(path.data, 255));
    for (const auto &e : fs::directory_iterator(tavo))
      if (qxb::upper_copy(e.path().string()) == wanted) data = e.path().string();
    saved = data + ".unsorted";
    fs::copy_file(data, saved, fs::copy_options::overwrite_existing);
  }
};

Table &table() {
  static Table t;
  return t;
}

void sort_ours() {
  Table &t = table();
  fs::copy_file(t.saved, t.data, fs::copy_options::overwrite_existing);
  Field<35> n("SORTED");
  Field<255> d(t.tavo);
  Field<8> o("vek");
  int32_t mode = 2, ch = 0, count = 0, len = 0, st = 0;
  tavopn_(n.data, d.data, o.data, &mode, &ch, &count, &len, &st, 35, 255, 8);
  const std::string names = std::string("K") + std::string(15, ' ') + "NAME" + std::string(12, ' ');
  const int32_t flags[2] = {-1, 0};
  const int32_t keys = 2, selection = 0;
  tavsrt_(&ch, &ch, &len, names.data(), flags, &keys, &selection, &st, 16);
  tavcls_(&ch);
}

void sort_in_memory() {
  std::vector<Row> v = rows();
  std::stable_sort(v.begin(), v.end(), [](const Row &a, const Row &b) {
    if (a.k != b.k) return a.k > b.k;
    return std::memcmp(a.name.data(), b.name.data(), kNameWidth) < 0;
  });
  benchmark::DoNotOptimize(v.data());
}

sqlite3 *database() {
  static sqlite3 *db = [] {
    sqlite3 *d = nullptr;
    const std::string path = qxbench::bench_dir(qxbench::kTmpfs) + "/sort.db";
    sqlite3_open(path.c_str(), &d);
    sqlite3_exec(d,
                 "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF;"
                 "CREATE TABLE t(k INTEGER, name TEXT, filler TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO t VALUES(?,?,?)", -1, &ins, nullptr);
    for (const Row &r : rows()) {
      sqlite3_bind_int64(ins, 1, r.k);
      sqlite3_bind_text(ins, 2, r.name.data(), kNameWidth, SQLITE_STATIC);
      sqlite3_bind_text(ins, 3, r.filler.data(), kFillerWidth, SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

void sort_sqlite() {
  sqlite3_exec(database(),
               "BEGIN; CREATE TABLE t2(k INTEGER, name TEXT, filler TEXT);"
               "INSERT INTO t2 SELECT * FROM t ORDER BY k DESC, name;"
               "DROP TABLE t2; COMMIT;",
               nullptr, nullptr, nullptr);
}

void SortTableAgainstSqlite(benchmark::State &state) {
  table();
  database();
  qxbench::side_by_side(state, sort_ours, sort_sqlite, kRecords,
                        "tavsrt_ in place against SQLite INSERT ... SELECT ... ORDER BY, warm");
}

void SortTableAgainstStableSort(benchmark::State &state) {
  table();
  qxbench::side_by_side(state, sort_ours, sort_in_memory, kRecords,
                        "tavsrt_ in place against std::stable_sort in memory, warm");
}

BENCHMARK(SortTableAgainstSqlite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SortTableAgainstStableSort)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
