// Record listings: tavlst_ of 100,000 records of six mixed items (B, C, I,
// F, N and D) in the narrow layout, its paged output written by an output
// handler into a file, beside the sqlite3 shell printing the same rows of
// the same table in ".mode column" into a file (".output").  Each side
// turns every value into text and writes every line.  The shell's time
// includes starting the process and opening the database, a few
// milliseconds: that row flatters our side a little.  Beside it, SQLite in
// the process (sqlite_peer_open, one prepared statement reading every row,
// each row printed with the listing's column widths into a file) writes the
// same text as tavlst_, which is compared byte for byte before timing.
// Warm: the table, the database and the output files are on tmpfs and were
// read before the timed rounds.  ratio = peer time / ours.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "bench/tavo_workspace.hpp"
#include "qxbase/dialogue.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"

#ifdef QX_BENCH_SQLITE
#include <sqlite3.h>

#include "bench/sqlite_tables.hpp"
#endif

namespace {

constexpr int32_t kRecords = 100'000;
constexpr int32_t kRecordLen = 4 + 12 + 6 + 8 + 10 + 8;  // ID, NAME, CODE, AREA, VALUE, DAY

struct Item {
  const char *name;
  int32_t type, width, output_width, decimals;
};
// B 4, C 12, I 6, F 8 (3 decimals), N 10 (2 decimals), D 8.
constexpr std::array<Item, 6> kItems{{{"ID", 5, 4, 8, -1},
                                      {"NAME", 2, 12, 12, -1},
                                      {"CODE", 3, 6, 6, -1},
                                      {"AREA", 6, 8, 12, 3},
                                      {"VALUE", 4, 10, 10, 2},
                                      {"DAY", 1, 8, 8, -1}}};

struct Row {
  int32_t id, code;
  std::string name;
  double area, value;
  int32_t day;  // yyyymmdd
};

Row row(int32_t i) {
  return {i, (i * 37) % 99991, "N" + std::to_string(i * 7919 % 100003), (i % 5000) * 1.125,
          (i % 777) * 2.5 - 100.0, 20200101 + (i % 28)};
}

qxbench::TavoWorkspace &workspace() {
  static qxbench::TavoWorkspace w("listing");
  return w;
}

// The listed table, made once and open for reading until the exit (closed
// before the workspace ends the library).
struct Listed {
  int32_t channel = 0;
  ~Listed() {
    if (channel > 0) tavcls_(&channel);
  }
};

int32_t listed_channel() {
  static Listed listed{[] {
    qxbench::Field<32> n("LIST");
    qxbench::Field<255> d(workspace().tavo);
    qxbench::Field<8> o("vek");
    int32_t templ = 0, c = 0, st = 0;
    tavdef_(n.data, d.data, o.data, &templ, &c, &st, 32, 255, 8);
    std::vector<std::array<int32_t, 5>> desc;
    for (const Item &it : kItems) {
      qxbench::Field<16> name(it.name), alt, follow;
      const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
      int32_t mode = 0, start = 0, type = it.type, width = it.width, outw = it.output_width,
              dec = it.decimals;
      tavadi_(&c, &mode, name.data, alt.data, follow.data, &type, &width, &outw, &dec, &c1, &c2,
              &c3, &c4, &c5, &c6, &start, &st, 16, 16, 16);
      std::array<int32_t, 5> dd{};
      int32_t kind = 0;
      tavdci_(&c, name.data, dd.data(), &kind, 16);
      desc.push_back(dd);
    }
    std::array<char, kRecordLen> buf;
    int32_t len = kRecordLen;
    for (int32_t r = 1; r <= kRecords; ++r) {
      const Row v = row(r);
      const std::array<double, 6> numbers{double(v.id), 0, double(v.code), v.area, v.value,
                                          double(v.day)};
      for (std::size_t i = 0; i < kItems.size(); ++i) {
        const std::string text = i == 1 ? v.name : std::string();
        std::string field = text;
        field.resize(16, ' ');
        tavenc_(desc[i].data(), &numbers[i], field.data(), &len, buf.data(), &st, field.size());
      }
      tavput_(&c, &r, buf.data(), &st);
    }
    tavcls_(&c);
    qxbench::Field<35> n2("LIST");
    int32_t m = 1, count = 0, reclen = 0;
    tavopn_(n2.data, d.data, o.data, &m, &c, &count, &reclen, &st, 35, 255, 8);
    return c;
  }()};
  return listed.channel;
}

// The paged output into a file, one line each.
void to_file(const char *line, void *ctx) {
  FILE *f = static_cast<FILE *>(ctx);
  std::fputs(line, f);
  std::fputc('\n', f);
}

void list_ours(int32_t ch, const std::string &out) {
  FILE *f = std::fopen(out.c_str(), "w");
  if (f == nullptr) std::abort();
  qxb_set_output_handler(&to_file, f);
  int32_t count = 0, first = 1, last = 0, selection = 0, quit = 0;
  tavlst_(&ch, "", &count, &first, &last, &selection, &quit, 0);
  qxb_set_output_handler(nullptr, nullptr);
  std::fclose(f);
}

#ifdef QX_BENCH_SQLITE
const std::string &database() {
  static const std::string path = [] {
    const std::string p = workspace().tavo + "/list.sqlite";
    std::filesystem::remove(p);
    sqlite3 *db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE t(id INTEGER, name TEXT, code INTEGER, area REAL, value REAL, "
                 "day INTEGER); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,?,?)", -1, &ins, nullptr);
    for (int32_t r = 1; r <= kRecords; ++r) {
      const Row v = row(r);
      sqlite3_bind_int(ins, 1, v.id);
      sqlite3_bind_text(ins, 2, v.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(ins, 3, v.code);
      sqlite3_bind_double(ins, 4, v.area);
      sqlite3_bind_double(ins, 5, v.value);
      sqlite3_bind_int(ins, 6, v.day);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return p;
  }();
  return path;
}

void list_shell(const std::string &out) {
  const std::string cmd = "sqlite3 '" + database() + "' '.mode column' '.output " + out +
                          "' 'SELECT id, name, code, printf(\"%.3f\", area), "
                          "printf(\"%.2f\", value), day FROM t ORDER BY rowid;'";
  if (std::system(cmd.c_str()) != 0) std::abort();
}

void TavlstBesideSqliteShell(benchmark::State &state) {
  const int32_t ch = listed_channel();
  const std::string ours = workspace().tavo + "/ours.txt", shell = workspace().tavo + "/shell.txt";
  list_ours(ch, ours);  // warm both sides before the timed rounds
  list_shell(shell);
  qxbench::side_by_side(
      state, [&] { list_ours(ch, ours); }, [&] { list_shell(shell); }, kRecords,
      "tavlst_ of 100,000 records, 6 items, vs the sqlite3 shell .mode column, both into a file, "
      "warm (tmpfs)");
}
BENCHMARK(TavlstBesideSqliteShell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// tavlst_'s narrow layout: the record number, then each item right-aligned
// in its output width (C left-aligned) after a blank, the date as mm/dd/yy.
constexpr const char *kHeader =
    "Record        ID NAME           CODE         AREA      VALUE      DAY";

void list_in_process(sqlite3_stmt *select, const std::string &out) {
  FILE *f = std::fopen(out.c_str(), "w");
  if (f == nullptr) std::abort();
  std::fprintf(f, "%s\n", kHeader);
  sqlite3_reset(select);
  for (int32_t record = 1; sqlite3_step(select) == SQLITE_ROW; ++record) {
    const int day = sqlite3_column_int(select, 5);
    std::fprintf(f, "%6d%10d %-12s %6d %12.3f %10.2f %02d/%02d/%02d\n", record,
                 sqlite3_column_int(select, 0),
                 reinterpret_cast<const char *>(sqlite3_column_text(select, 1)),
                 sqlite3_column_int(select, 2), sqlite3_column_double(select, 3),
                 sqlite3_column_double(select, 4), day / 100 % 100, day % 100, day / 10000 % 100);
  }
  std::fclose(f);
}

std::string file_text(const std::string &path) {
  std::string text;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return text;
  char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

void TavlstBesideSqlite(benchmark::State &state) {
  const int32_t ch = listed_channel();
  const std::string ours = workspace().tavo + "/ours.txt", peer = workspace().tavo + "/peer.txt";
  sqlite3 *db = qxbench::sqlite_peer_open(database());
  {
    qxbench::SqliteStmt select(db, "SELECT id, name, code, area, value, day FROM t ORDER BY rowid");
    list_ours(ch, ours);
    list_in_process(select, peer);
    if (file_text(ours) != file_text(peer)) {
      state.SkipWithError("tavlst_ and the SQLite listing differ");
    } else {
      qxbench::side_by_side(
          state, [&] { list_ours(ch, ours); }, [&] { list_in_process(select, peer); }, kRecords,
          "tavlst_ of 100,000 records, 6 items, vs SQLite in the process printing the same text, "
          "both into a file, warm (tmpfs)");
    }
  }
  sqlite3_close(db);
}
BENCHMARK(TavlstBesideSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

// Our side alone, for the time per record.
void Tavlst(benchmark::State &state) {
  const int32_t ch = listed_channel();
  const std::string ours = workspace().tavo + "/ours.txt";
  list_ours(ch, ours);
  for (auto _ : state) list_ours(ch, ours);
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetLabel("tavlst_ of 100,000 records into a file, warm (tmpfs)");
}
BENCHMARK(Tavlst)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
