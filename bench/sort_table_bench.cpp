// The record sort of a whole table: records of 64 bytes sorted in place on
// two keys (an I item descending, a C10 item ascending) by tavsrt_, beside
// SQLite's ORDER BY k DESC, name over a table of the same rows, used at its
// best (a page cache that holds the table, prepared statements, one
// transaction), and beside std::stable_sort of the same records in memory.
//
// Before timing, the order of our sorted table, SQLite's ORDER BY and
// std::stable_sort are compared (the first key has many ties, the second
// breaks them); a difference aborts.
//
// Time: each run of ours first puts the unsorted data file back (a file
// copy, in the time) and sorts it.  SQLite runs its prepared SELECT ...
// ORDER BY and reads every row (it writes nothing, which flatters it), or
// INSERT INTO t2 SELECT ... ORDER BY into a new table dropped afterwards
// (it writes the sorted rows, as we write them back).  Files on tmpfs, warm.
//
// Memory: each side runs once in a child process of its own (forked after
// the tables are made and SQLite's page cache holds its table); the child
// resets its peak resident size, sorts, and reports the peak above what it
// held before: the sort's extra memory.  Ours is bounded by the external
// sort's 64 MiB plus a bit a record; SQLite's sorter, with its temporary
// store in memory, holds the whole sort.  Counters ours_extra_mb,
// peer_extra_mb and their ratio (peer / ours; above 1 we use less).
#include <malloc.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "bench/sqlite_tables.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/expr.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

namespace fs = std::filesystem;

namespace {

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

std::vector<Row> make_rows(int32_t n) {
  std::vector<Row> v(static_cast<std::size_t>(n));
  std::mt19937 rng(7);
  for (Row &row : v) {
    row.k = static_cast<int64_t>(rng() % 20000);  // many ties on the first key
    char name[kNameWidth + 1];
    std::snprintf(name, sizeof name, "N%09u", static_cast<unsigned>(rng() % 1000000));
    std::memcpy(row.name.data(), name, kNameWidth);
    row.filler.fill('f');
  }
  return v;
}

// The (key, name) of each row in the order std::stable_sort gives.
using Order = std::vector<std::pair<int64_t, std::string>>;

Order stable_order(std::vector<Row> v) {
  std::stable_sort(v.begin(), v.end(), [](const Row &a, const Row &b) {
    if (a.k != b.k) return a.k > b.k;
    return std::memcmp(a.name.data(), b.name.data(), kNameWidth) < 0;
  });
  Order o;
  for (const Row &r : v) o.emplace_back(r.k, std::string(r.name.data(), kNameWidth));
  return o;
}

void add_item(int32_t ch, const char *name, int32_t type, int32_t width) {
  Field<16> n(name), a, f;
  const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
  int32_t mode = 0, start = 0, st = 0, outw = width, decimals = -1;
  tavadi_(&ch, &mode, n.data, a.data, f.data, &type, &width, &outw, &decimals, &c1, &c2, &c3, &c4,
          &c5, &c6, &start, &st, 16, 16, 16);
}

const std::string &tavo() {
  static const std::string t = [] {
    featinitC();
    const std::string dir = qxbench::bench_dir(qxbench::kTmpfs) + "/tavo";
    fs::create_directories(dir);
    const std::string dr9 = dir + "/vekdr9";
    int32_t unit = 0, st = 0, len = 380;
    icreat_(&unit, dr9.data(), &len, &st, dr9.size());
    iclose_(&unit);
    return dir;
  }();
  return t;
}

// Both sides' tables of n rows, made once: ours with its unsorted data file
// saved beside it, SQLite's table in a database whose page cache holds it.
struct Tables {
  int32_t n;
  std::vector<Row> rows;
  std::string name, data, saved;
  sqlite3 *db = nullptr;

  explicit Tables(int32_t count) : n(count), rows(make_rows(count)), name("S" + std::to_string(count)) {
    Field<32> tn(name);
    Field<255> d(tavo());
    Field<8> o("vek");
    int32_t templ = 0, ch = 0, st = 0;
    tavdef_(tn.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
    add_item(ch, "K", 3, kKeyWidth);
    add_item(ch, "NAME", 2, kNameWidth);
    add_item(ch, "FILLER", 2, kFillerWidth);
    std::array<char, kRecordLen> rec;
    for (int32_t i = 0; i < n; ++i) {
      const Row &r = rows[static_cast<std::size_t>(i)];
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
    for (const auto &e : fs::directory_iterator(tavo()))
      if (qxb::upper_copy(e.path().string()) == wanted) data = e.path().string();
    saved = data + ".unsorted";
    fs::copy_file(data, saved, fs::copy_options::overwrite_existing);

    const std::string dbpath = qxbench::bench_dir(qxbench::kTmpfs) + "/" + name + ".db";
    fs::remove(dbpath);
    db = qxbench::sqlite_peer_open(dbpath);
    qxbench::sqlite_exec(db, "CREATE TABLE t(k INTEGER, name TEXT, filler TEXT)");
    {
      qxbench::SqliteTxn txn(db);
      qxbench::SqliteStmt ins(db, "INSERT INTO t VALUES(?,?,?)");
      for (const Row &r : rows) {
        sqlite3_bind_int64(ins, 1, r.k);
        sqlite3_bind_text(ins, 2, r.name.data(), kNameWidth, SQLITE_STATIC);
        sqlite3_bind_text(ins, 3, r.filler.data(), kFillerWidth, SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
      }
    }
    // Warm: the page cache reads the whole table once.
    qxbench::sqlite_exec(db, "SELECT count(*), sum(length(filler)) FROM t");
  }

  void sort_ours() const {
    fs::copy_file(saved, data, fs::copy_options::overwrite_existing);
    Field<35> tn(name);
    Field<255> d(tavo());
    Field<8> o("vek");
    int32_t mode = 2, ch = 0, count = 0, len = 0, st = 0;
    tavopn_(tn.data, d.data, o.data, &mode, &ch, &count, &len, &st, 35, 255, 8);
    const std::string names = std::string("K") + std::string(15, ' ') + "NAME" + std::string(12, ' ');
    const int32_t flags[2] = {-1, 0};
    const int32_t keys = 2, selection = 0;
    tavsrt_(&ch, &ch, &len, names.data(), flags, &keys, &selection, &st, 16);
    tavcls_(&ch);
  }

  // Our table's (key, name) in record order.
  Order ours_order() const {
    Order o;
    std::ifstream in(data, std::ios::binary);
    std::array<char, kRecordLen> rec;
    while (in.read(rec.data(), kRecordLen))
      o.emplace_back(std::stoll(std::string(rec.data(), kKeyWidth)),
                     std::string(rec.data() + kKeyWidth, kNameWidth));
    return o;
  }

  // SQLite's ORDER BY, every row read; its (key, name) when asked.
  void sort_sqlite(sqlite3_stmt *st, Order *out) const {
    int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const int64_t k = sqlite3_column_int64(st, 0);
      const auto *nm = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
      sum += k + sqlite3_column_bytes(st, 2);
      if (out != nullptr) out->emplace_back(k, std::string(nm, kNameWidth));
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(sum);
  }
};

constexpr const char *kOrderBy = "SELECT k, name, filler FROM t ORDER BY k DESC, name";

Tables &tables(int32_t n) {
  static std::map<int32_t, std::unique_ptr<Tables>> made;
  auto &t = made[n];
  if (!t) {
    t = std::make_unique<Tables>(n);
    // Both sides give the order std::stable_sort gives, or nothing is timed.
    const Order want = stable_order(t->rows);
    t->sort_ours();
    Order theirs;
    {
      qxbench::SqliteStmt st(t->db, kOrderBy);
      qxbench::SqliteTxn txn(t->db);
      t->sort_sqlite(st, &theirs);
    }
    if (t->ours_order() != want || theirs != want) {
      std::fprintf(stderr, "sort_table_bench: the orders of %d records differ\n", n);
      std::abort();
    }
  }
  return *t;
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
int64_t status_bytes(const char *field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::stoll(line.substr(prefix.size())) * 1024;
  return -1;
}

// The peak resident size above the start that work reaches, run once in a
// child process.
template <class Work>
int64_t extra_memory(Work work) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Free heap pages go back first, so that the work cannot reuse pages
    // already resident unseen; then the peak starts again from here.
    ::malloc_trim(0);
    {
      std::ofstream("/proc/self/clear_refs") << "5";
    }
    const int64_t before = status_bytes("VmRSS");
    work();
    const int64_t extra = status_bytes("VmHWM") - before;
    if (::write(fds[1], &extra, sizeof extra) != sizeof extra) ::_exit(1);
    ::_exit(0);
  }
  ::close(fds[1]);
  int64_t extra = -1;
  if (::read(fds[0], &extra, sizeof extra) != sizeof extra) std::abort();
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return extra;
}

void SortTableMemory(benchmark::State &state) {
  const Tables &t = tables(static_cast<int32_t>(state.range(0)));
  int64_t ours = 0, peer = 0;
  for (auto _ : state) {
    ours = extra_memory([&] { t.sort_ours(); });
    peer = extra_memory([&] {
      qxbench::SqliteStmt st(t.db, kOrderBy);
      qxbench::SqliteTxn txn(t.db);
      t.sort_sqlite(st, nullptr);
    });
    state.SetIterationTime(1);
  }
  state.counters["ours_extra_mb"] = double(ours) / (1 << 20);
  state.counters["peer_extra_mb"] = double(peer) / (1 << 20);
  state.counters["table_mb"] = double(t.n) * kRecordLen / (1 << 20);
  state.counters["ratio"] = ours > 0 ? double(peer) / double(ours) : 0;
  state.SetLabel("peak resident memory beyond the start: tavsrt_ against SQLite SELECT ... ORDER BY");
}

void SortTableAgainstSqlite(benchmark::State &state) {
  const Tables &t = tables(static_cast<int32_t>(state.range(0)));
  qxbench::SqliteStmt st(t.db, kOrderBy);
  qxbench::SqliteTxn txn(t.db);
  qxbench::side_by_side(state, [&] { t.sort_ours(); }, [&] { t.sort_sqlite(st, nullptr); }, t.n,
                        "tavsrt_ in place against SQLite's prepared SELECT ... ORDER BY reading "
                        "every row (writing nothing: flatters SQLite), warm");
}

void SortTableAgainstSqliteInsert(benchmark::State &state) {
  const Tables &t = tables(static_cast<int32_t>(state.range(0)));
  qxbench::SqliteTxn txn(t.db);
  auto peer = [&] {
    qxbench::sqlite_exec(t.db,
                         "CREATE TABLE t2(k INTEGER, name TEXT, filler TEXT);"
                         "INSERT INTO t2 SELECT * FROM t ORDER BY k DESC, name; DROP TABLE t2");
  };
  qxbench::side_by_side(state, [&] { t.sort_ours(); }, peer, t.n,
                        "tavsrt_ in place against SQLite INSERT INTO t2 SELECT ... ORDER BY, "
                        "one transaction, warm");
}

void SortTableAgainstStableSort(benchmark::State &state) {
  const Tables &t = tables(static_cast<int32_t>(state.range(0)));
  auto in_memory = [&] {
    std::vector<Row> v = t.rows;
    std::stable_sort(v.begin(), v.end(), [](const Row &a, const Row &b) {
      if (a.k != b.k) return a.k > b.k;
      return std::memcmp(a.name.data(), b.name.data(), kNameWidth) < 0;
    });
    benchmark::DoNotOptimize(v.data());
  };
  qxbench::side_by_side(state, [&] { t.sort_ours(); }, in_memory, t.n,
                        "tavsrt_ in place against std::stable_sort in memory, warm");
}

BENCHMARK(SortTableMemory)->Arg(1000000)->Arg(4000000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SortTableAgainstSqlite)->Arg(1000000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SortTableAgainstSqliteInsert)->Arg(1000000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SortTableAgainstStableSort)->Arg(1000000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
