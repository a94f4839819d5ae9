// Expression evaluation: a 5-term logical expression over 1,000,000 records
// of a TAVO table layout (F, C, I, N and B items), evaluated record by
// record with tavevl_, beside SQLite evaluating the same WHERE clause in a
// full scan of an in-memory table holding the same values, through one
// prepared statement (an in-memory database keeps every page: no page
// cache to size).  Both run in one process; both selections are checked
// against the count the rows give before timing; the ratio of the two
// times per scan is the figure of interest.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdlib>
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

namespace {

constexpr int kRecords = 1'000'000;

// area > 500 AND code < 50 AND name <> 'RIVER' AND price >= 10 OR count = 7
constexpr const char *kExpression =
    "AREA GT 500 AND CODE LT 50 AND NAME NE 'RIVER' AND PRICE GE 10 OR COUNT EQ 7";
constexpr const char *kWhere =
    "area > 500 AND code < 50 AND name <> 'RIVER' AND price >= 10 OR count = 7";

struct Row {
  double area;
  std::string name;
  int code;
  double price;
  int count;
};

std::vector<Row> make_rows() {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> area(0, 1000);
  std::uniform_int_distribution<int> code(0, 99);
  std::uniform_int_distribution<int> cents(0, 2000);
  std::uniform_int_distribution<int> count(0, 20);
  const char *names[] = {"RIVER", "ROAD", "RAIL", "LAKE", "PATH"};
  std::vector<Row> rows(kRecords);
  for (Row &r : rows) {
    r.area = std::floor(area(rng) * 100) / 100;
    r.name = names[code(rng) % 5];
    r.code = code(rng);
    r.price = cents(rng) / 100.0;
    r.count = count(rng);
  }
  return rows;
}

const std::vector<Row> &rows() {
  static const std::vector<Row> r = make_rows();
  return r;
}

// The TAVO side: a table defined in a scratch workspace (for the item
// lookup of the translation), the records encoded into one buffer.
struct TavoSide {
  int32_t channel = 0;
  int32_t reclen = 0;
  std::vector<char> records;
  std::array<int32_t, 160> code{};
  std::int64_t expected = 0;

  TavoSide() {
    featinitC();
    const std::string tavo =
        (std::filesystem::temp_directory_path() / ("qxexprbench." + std::to_string(getpid())))
            .string() +
        "/tavo";
    std::filesystem::create_directories(tavo);
    const std::string dir = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = 380;
    icreat_(&unit, dir.data(), &len, &st, dir.size());
    iclose_(&unit);
    char name[32], path[255], owner[8];
    qxb::put_field(name, 32, "ROADS");
    qxb::put_field(path, 255, tavo);
    qxb::put_field(owner, 8, "vek");
    const int32_t templ = 0;
    tavdef_(name, path, owner, &templ, &channel, &st, 32, 255, 8);
    struct Spec {
      const char *name;
      int32_t type, width, decimals;
    };
    const Spec items[] = {{"AREA", 6, 8, -1},
                          {"NAME", 2, 10, -1},
                          {"CODE", 3, 4, -1},
                          {"PRICE", 4, 8, 2},
                          {"COUNT", 5, 4, -1}};
    std::array<std::array<int32_t, 5>, 5> desc{};
    for (int i = 0; i < 5; ++i) {
      char n[16], blank[16];
      qxb::put_field(n, 16, items[i].name);
      qxb::put_field(blank, 16, "");
      const int32_t mode = 0, start = 0;
      const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
      tavadi_(&channel, &mode, n, blank, blank, &items[i].type, &items[i].width, &items[i].width,
              &items[i].decimals, &c1, &c2, &c3, &c4, &c5, &c6, &start, &st, 16, 16, 16);
      char field[128];
      qxb::put_field(field, 128, items[i].name);
      int32_t kind = 0;
      tavdci_(&channel, field, desc[i].data(), &kind, 128);
    }
    const int32_t kode = 2;
    reclen = tavinf_(&channel, &kode);
    records.assign(static_cast<std::size_t>(reclen) * kRecords, ' ');
    std::array<char, 320> text;
    for (int r = 0; r < kRecords; ++r) {
      char *rec = records.data() + static_cast<std::size_t>(r) * reclen;
      const Row &row = rows()[r];
      const double values[] = {row.area, 0, double(row.code), row.price, double(row.count)};
      for (int i = 0; i < 5; ++i) {
        qxb::put_field(text.data(), text.size(), i == 1 ? row.name : std::string());
        tavenc_(desc[i].data(), &values[i], text.data(), &reclen, rec, &st, text.size());
      }
      expected += ((row.area > 500 && row.code < 50 && row.name != "RIVER" && row.price >= 10) ||
                   row.count == 7);
    }
    int32_t type = 0;
    const std::string e = kExpression;
    tavtrn_(&channel, e.data(), code.data(), &type, &st, e.size());
    if (st != 0 || type != 2) std::abort();
  }
};

TavoSide &tavo() {
  static TavoSide t;
  return t;
}

struct SqliteSide {
  sqlite3 *db = nullptr;
  sqlite3_stmt *scan = nullptr;

  SqliteSide() {
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "CREATE TABLE roads(area REAL, name TEXT, code INTEGER, price REAL, count "
                 "INTEGER); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO roads VALUES(?,?,?,?,?)", -1, &ins, nullptr);
    for (const Row &r : rows()) {
      sqlite3_bind_double(ins, 1, r.area);
      sqlite3_bind_text(ins, 2, r.name.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(ins, 3, r.code);
      sqlite3_bind_double(ins, 4, r.price);
      sqlite3_bind_int(ins, 5, r.count);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    const std::string sql = std::string("SELECT count(*) FROM roads WHERE ") + kWhere;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &scan, nullptr);
  }
};

SqliteSide &sqlite() {
  static SqliteSide s;
  return s;
}

// The records the expression selects, evaluated one by one.
std::int64_t scan(TavoSide &t) {
  std::int64_t selected = 0;
  for (int r = 0; r < kRecords; ++r) {
    double value = 0.0;
    int32_t status = 0;
    tavevl_(t.code.data(), t.records.data() + static_cast<std::size_t>(r) * t.reclen, &t.reclen, &value,
            &status);
    selected += value == 1.0;
  }
  return selected;
}

void BM_TavevlScan(benchmark::State &state) {
  TavoSide &t = tavo();
  for (auto _ : state) {
    const std::int64_t selected = scan(t);
    if (selected != t.expected) state.SkipWithError("wrong selection count");
    benchmark::DoNotOptimize(selected);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TavevlScan)->Unit(benchmark::kMillisecond);

void BM_SqliteScan(benchmark::State &state) {
  SqliteSide &s = sqlite();
  const std::int64_t expected = tavo().expected;
  for (auto _ : state) {
    sqlite3_reset(s.scan);
    sqlite3_step(s.scan);
    const std::int64_t selected = sqlite3_column_int64(s.scan, 0);
    if (selected != expected) state.SkipWithError("wrong selection count");
    benchmark::DoNotOptimize(selected);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SqliteScan)->Unit(benchmark::kMillisecond);

// Both scans side by side, alternating which runs first: ratio = SQLite's
// time / ours.  Warm: both sides' rows are in memory.
void BM_ScanAgainstSqlite(benchmark::State &state) {
  TavoSide &t = tavo();
  SqliteSide &s = sqlite();
  sqlite3_reset(s.scan);
  if (scan(t) != t.expected || sqlite3_step(s.scan) != SQLITE_ROW ||
      sqlite3_column_int64(s.scan, 0) != t.expected) {
    state.SkipWithError("the two selections differ");
    return;
  }
  bool wrong = false;
  qxbench::side_by_side(
      state,
      [&] { wrong |= scan(t) != t.expected; },
      [&] {
        sqlite3_reset(s.scan);
        sqlite3_step(s.scan);
        wrong |= sqlite3_column_int64(s.scan, 0) != t.expected;
      },
      kRecords, "5-term expression over in-memory records against SQLite's WHERE scan, warm");
  if (wrong) state.SkipWithError("wrong selection count");
}
BENCHMARK(BM_ScanAgainstSqlite)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
