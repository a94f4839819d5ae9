// Generate files cut short: by a process killed part-way (a child writes
// the file and stops dead before the k-th disk step of the base library),
// by a full disk, or as found.  A killed or failed write leaves the name
// with the file it had, or the whole new one; a file found short gives
// whole features and a read error (-6) where it ends before its final
// "END", never a short file taken for a whole one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qxbase/testing.hpp"
#include "qxfeat/exchange.h"
#include "qxfeat/frame.h"
#include "exchange/genfile/genfile_fixture.hpp"
#include "support/crash.hpp"
#include "support/files.hpp"
#include "support/qxtest.hpp"

namespace {

using gentest::kPiece;
constexpr int32_t kVertices = 5;
// Lines of about 370 bytes: 8,000 fill several of the writer's 1 MiB
// buffers.
constexpr int32_t kLines = 8'000;

class GenerateCrash : public gentest::GenerateFixture {
 protected:
  // Line n: kVertices vertices from (n, 0), z = n.
  static std::vector<double> line_xy(int32_t n) {
    std::vector<double> xy;
    for (int32_t i = 0; i < kVertices; ++i) {
      xy.push_back(n + i);
      xy.push_back(0.25 * i);
    }
    return xy;
  }
  // Writes lines 1..count with code 2 on a created line file; false when
  // the file cannot be created.
  static bool write_lines(const std::string &path, int32_t count) {
    const int32_t ch = gbfcreC(path.c_str());
    if (ch < 1) return false;
    gbfwtypC(ch, 1);
    for (int32_t n = 1; n <= count; ++n) {
      const std::vector<double> xy = line_xy(n);
      gbfwlinC(ch, 2, xy.data(), static_cast<float>(n), kVertices);
    }
    gbfclosC(ch);
    return true;
  }
  // Reads a line file: the lines read whole (each checked against what
  // write_lines wrote) and the status that ended the reading.
  struct Read {
    bool opened = false;
    int32_t lines = 0, status = 0;
  };
  static Read read_lines(const std::string &path) {
    Read r;
    const int32_t ch = gbfopenC(path.c_str(), 1, " ", 0);
    r.opened = ch >= 1;
    if (!r.opened) return r;
    std::vector<double> xy(2 * kPiece + 2);
    std::vector<float> z(kPiece + 1);
    for (;;) {
      int32_t code = 0, n = 0;
      r.status = gbfreadC(ch, &code, xy.data(), z.data(), &n);
      if (r.status != 0) break;
      const int32_t k = r.lines + 1;
      const std::vector<double> want = line_xy(k);
      EXPECT_EQ(code, 2) << "line " << k;
      EXPECT_EQ(n, kVertices) << "line " << k;
      EXPECT_EQ(std::vector<double>(xy.begin(), xy.begin() + 2 * kVertices), want) << "line " << k;
      EXPECT_EQ(z[0], static_cast<float>(k)) << "line " << k;
      ++r.lines;
    }
    gbfclosC(ch);
    return r;
  }
};

TEST_F(GenerateCrash, AFileKilledAtAnyStepIsTheOldFileOrTheWholeNewOne) {
  const std::string gen = tmp / "roads.gen";
  const std::string old = "1\n0 0 1\n1 1 1\nEND\nEND\n";
  qxtest::CrashSweep sweep;
  sweep.max_points = 80;
  sweep.prepare = [&] { qxtest::write_file(gen, old); };
  sweep.write = [&] { return write_lines(gen, kLines); };
  sweep.check = [&](const qxtest::CrashRun &run) {
    if (!run.completed && qxtest::read_file(gen) == old) return;  // not yet replaced
    const Read r = read_lines(gen);
    EXPECT_TRUE(r.opened && r.status == -1 && r.lines == kLines)
        << "step " << run.k << ": " << r.lines << " lines, status " << r.status;
  };
  // The work file's reservation and creation, a write per buffer, the
  // rename.
  EXPECT_GE(qxtest::run_crash_sweep(sweep), 6);
}

// The entries of a directory, by name.
std::vector<std::string> files_in(const std::filesystem::path &dir) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A disk that fills while a file is written: the call whose record fills
// the buffer that cannot be written says so, and so does every later write
// and the close; nothing is left under the name (or beside it), or the old
// file is left as it was.
TEST_F(GenerateCrash, AFullDiskIsReportedByTheFlushThatMetItAndByTheClose) {
  const std::string gen = tmp / "full.gen";
  const int32_t ch = gbfcreC(gen.c_str());
  ASSERT_GE(ch, 1);
  gbfwtypC(ch, 1);
  qxb::testing::fail_call("write", 1, 0, 1'000'000, ".qxgen");
  // 66 bytes a vertex: the first buffer fills in the second line.
  constexpr int32_t kLong = 10'000;
  std::vector<double> xy(2 * kLong);
  for (std::size_t i = 0; i < xy.size(); ++i) xy[i] = 1000.0 * static_cast<double>(i);
  std::vector<std::string> said;
  for (int32_t n = 1; n <= 3; ++n) {
    qxb::testing::clear_messages();
    gbfwlinC(ch, 2, xy.data(), 1.0f, kLong);
    said.push_back(qxb::testing::messages().empty() ? "" : qxb::testing::messages().back().text);
  }
  EXPECT_EQ(said, (std::vector<std::string>{"", "Error while writing generate file (GBFWLIN)",
                                            "Error while writing generate file (GBFWLIN)"}));
  // A write after the failure still gives the caller's missing z (0 here)
  // as -9999.
  std::array<float, 2> z = {0.0f, 5.0f};
  const int32_t code = 2, two = 2;
  gbfwlin_(&ch, &code, xy.data(), z.data(), &two);
  EXPECT_EQ(z[0], -9999.0f);
  qxb::testing::clear_messages();
  gbfclosC(ch);
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().text, "Error while writing generate file (GBFCLOS)");
  EXPECT_EQ(qxb::testing::messages().back().severity, 4);
  qxb::testing::clear_faults();
  EXPECT_EQ(files_in(tmp.path()), std::vector<std::string>{});
}

TEST_F(GenerateCrash, AFailedWriteAtTheCloseLeavesTheNameAsItWas) {
  const std::string fresh = tmp / "fresh.gen", kept = tmp / "kept.gen";
  const std::string old = "1\n0 0 1\n1 1 1\nEND\nEND\n";
  qxtest::write_file(kept, old);
  for (const std::string &gen : {fresh, kept}) {
    SCOPED_TRACE(gen);
    const int32_t ch = gbfcreC(gen.c_str());
    ASSERT_GE(ch, 1);
    gbfwtypC(ch, 2);
    const double xy[2] = {1, 2};
    gbfwpntC(ch, 1, xy, 3.0f);  // gathered: the close is the one write
    EXPECT_TRUE(qxb::testing::messages().empty());
    qxb::testing::fail_call("write", 1, 0, 1, ".qxgen");
    gbfclosC(ch);
    qxb::testing::clear_faults();
    ASSERT_FALSE(qxb::testing::messages().empty());
    EXPECT_EQ(qxb::testing::messages().back().text, "Error while writing generate file (GBFCLOS)");
    qxb::testing::clear_messages();
  }
  EXPECT_EQ(files_in(tmp.path()), std::vector<std::string>{"kept.gen"});
  EXPECT_EQ(qxtest::read_file(kept), old);
}

// Where a file without its final "END" ends: every place is a read error
// with its message; with the "END" the end is the end, and stays it.
TEST_F(GenerateCrash, TheEndOfAFileBeforeItsFinalEndIsAReadError) {
  const struct {
    const char *text;
    int32_t type;
    int32_t whole;   // features read before the end
    int32_t status;  // what the end gives
    const char *message;
  } cases[] = {
      {"1\n0 0 1\n1 1 1\nEND\n", 1, 1, -6, "Error while reading generate file (GBFRLIN)"},
      {"1\n0 0 1\n1 1 1\n", 1, 0, -6, "Error while reading generate file (GBFRLIN)"},
      {"", 1, 0, -6, "Error while reading generate file (GBFRLIN)"},
      {"1\n0 0 1\n1 1 1\nEND\nEND\n", 1, 1, -1, ""},
      {"1 0 0 5\n1 1 1 6\n", 2, 2, -6, "Error while reading generate file (GBFRPNT)."},
      {"1 0 0 5\nEND\n", 2, 1, -1, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const std::string gen = tmp / "cut.gen";
    qxtest::write_file(gen, c.text);
    const int32_t ch = gbfopenC(gen.c_str(), c.type, " ", 0);
    ASSERT_GE(ch, 1);
    std::vector<double> xy(2 * kPiece + 2);
    std::vector<float> z(kPiece + 1);
    int32_t read = 0, st = 0, code = 0, n = 0;
    while ((st = gbfreadC(ch, &code, xy.data(), z.data(), &n)) == 0) ++read;
    EXPECT_EQ(read, c.whole);
    EXPECT_EQ(st, c.status);
    const auto &m = qxb::testing::messages();
    EXPECT_EQ(m.empty() ? "" : m.back().text, c.message);
    EXPECT_EQ(gbfreadC(ch, &code, xy.data(), z.data(), &n), c.status) << "the end stays the end";
    gbfclosC(ch);
    qxb::testing::clear_messages();
  }
}

}  // namespace
