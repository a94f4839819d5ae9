// Text units: lines read with CR dropped and end of file told apart from
// errors, backspace, appending after the last line the way the text-file
// routines do it, writes in the middle, lines handed out as views and
// blocks of lines written at once, new files that never follow a
// planted link, the unit pool and the registry of open text files.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qxbase/field.hpp"
#include "qxbase/startup.h"
#include "qxbase/textunit.h"
#include "support/fields.hpp"
#include "support/files.hpp"
#include "support/qxtest.hpp"

namespace {

namespace fs = std::filesystem;
namespace qt = qxb::testing;

using qxtest::pad;
using qxtest::read_file;
using qxtest::trim;
using qxtest::write_file;

class TextUnitTest : public qxtest::Test {
 protected:
  int32_t connect(const std::string &path, int32_t mode) {
    lunget_(&unit);
    std::string p = pad(path);
    int32_t st = 99;
    lunopn_(&unit, p.data(), &mode, &st, p.size());
    return st;
  }
  // The next line, or "<status>" when none was read.
  std::string line(std::size_t field = 80) {
    std::string out(field, '#');
    int32_t st = 99;
    lunrdl_(&unit, out.data(), &st, out.size());
    last = st;
    return st == 0 || st == 1 ? trim(out) : "<" + std::to_string(st) + ">";
  }
  int32_t write(std::string_view text) {
    std::string l = pad(text, 320);
    int32_t st = 99;
    lunwrl_(&unit, l.data(), &st, l.size());
    return st;
  }
  int32_t unit = 0;
  int32_t last = 0;
};

TEST_F(TextUnitTest, LinesReadWithoutCarriageReturnsAndEndOfFileOnce) {
  write_file(tmp / "gen.txt", "first\r\nsecond\n\nlast without newline");
  ASSERT_EQ(connect(qxb::upper_copy(tmp / "GEN.TXT"), QXB_LUN_READ), 0);
  EXPECT_EQ(line(), "first");
  EXPECT_EQ(line(), "second");
  EXPECT_EQ(line(), "");
  EXPECT_EQ(last, 0);  // an empty line is a line
  EXPECT_EQ(line(), "last without newline");
  EXPECT_EQ(line(), "<-1>");
  EXPECT_EQ(line(), "<-1>");
  // Writing on a unit connected for reading fails; the file is untouched.
  EXPECT_EQ(write("x"), -2);
  lunrew_(&unit);
  EXPECT_EQ(line(), "first");
  EXPECT_EQ(line(8), "second");
  EXPECT_EQ(line(3), "");  // empty line fits any field
  EXPECT_EQ(line(4), "last");
  EXPECT_EQ(last, 1);  // longer than the field: its beginning and status 1
  luncls_(&unit);
  EXPECT_EQ(line(), "<-2>");  // not connected: an error, not the end
  lungiv_(&unit);
}

TEST_F(TextUnitTest, ReadErrorsAreToldApartFromTheEnd) {
  write_file(tmp / "defs.dbs", "a\nb\n");
  ASSERT_EQ(connect(tmp / "defs.dbs", QXB_LUN_READ), 0);
  qt::fail_call("lunrdl_", 2, -2);
  EXPECT_EQ(line(), "a");
  EXPECT_EQ(line(), "<-2>");
  EXPECT_EQ(line(), "b");
  EXPECT_EQ(line(), "<-1>");
}

TEST_F(TextUnitTest, AFailedWriteIsReportedByTheWriteAndLosesNothingWritten) {
  ASSERT_EQ(connect(tmp / "gen.out", QXB_LUN_NEW), 0);
  EXPECT_EQ(write("1"), 0);
  qt::fail_call("lunwrl_", 1, -2);
  EXPECT_EQ(write("2"), -2);
  EXPECT_EQ(write("3"), 0);
  EXPECT_EQ(read_file(tmp / "gen.out"), "1\n3\n");  // on disk before the close
  luncls_(&unit);
  lungiv_(&unit);
  qt::fail_call("lunopn_", 1, -4);
  EXPECT_EQ(connect(tmp / "gen.out", QXB_LUN_READ), -4);
  EXPECT_EQ(line(), "<-2>");
  lungiv_(&unit);
}

TEST_F(TextUnitTest, BackspaceStepsBackOneLine) {
  write_file(tmp / "f", "one\ntwo\nthree\n");
  ASSERT_EQ(connect(tmp / "f", QXB_LUN_READ), 0);
  EXPECT_EQ(line(), "one");
  EXPECT_EQ(line(), "two");
  lunbsp_(&unit);
  EXPECT_EQ(line(), "two");
  lunbsp_(&unit);
  lunbsp_(&unit);
  EXPECT_EQ(line(), "one");
  lunrew_(&unit);
  lunbsp_(&unit);  // at the start: stays
  EXPECT_EQ(line(), "one");
}

// The text-file append: connect, read to the end, step back, write.
TEST_F(TextUnitTest, ReadingToTheEndAndSteppingBackAppends) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "added\n"},
      {"a\nb\nc\n", "a\nb\nc\nadded\n"},
      {"a\nno newline", "a\nno newline\nadded\n"},
      {"a\r\nb\r\n", "a\r\nb\r\nadded\n"},
  };
  for (const auto &[before, after] : cases) {
    write_file(tmp / "log", before);
    ASSERT_EQ(connect(tmp / "log", QXB_LUN_APPEND), 0);
    lunrew_(&unit);
    while (line() != "<-1>") {
    }
    lunbsp_(&unit);
    EXPECT_EQ(write("added   "), 0);
    luncls_(&unit);
    lungiv_(&unit);
    EXPECT_EQ(read_file(tmp / "log"), after) << before;
  }
}

TEST_F(TextUnitTest, ALineWrittenInTheMiddleBecomesTheLast) {
  write_file(tmp / "f", "one\ntwo\nthree\n");
  ASSERT_EQ(connect(tmp / "f", QXB_LUN_APPEND), 0);
  lunrew_(&unit);
  EXPECT_EQ(line(), "one");
  EXPECT_EQ(write("TWO"), 0);
  EXPECT_EQ(line(), "<-1>");
  lunrew_(&unit);
  EXPECT_EQ(line(), "one");
  EXPECT_EQ(line(), "TWO");
  EXPECT_EQ(line(), "<-1>");
  luncls_(&unit);
  EXPECT_EQ(read_file(tmp / "f"), "one\nTWO\n");
}

TEST_F(TextUnitTest, NewFilesReplaceWithoutFollowingAPlantedLink) {
  write_file(tmp / "victim", "precious");
  fs::create_symlink(tmp / "victim", tmp / "listing.txt");
  ASSERT_EQ(connect(tmp / "LISTING.TXT", QXB_LUN_NEW), 0);
  EXPECT_EQ(write("header line    "), 0);
  EXPECT_EQ(write(""), 0);
  EXPECT_EQ(write("row 1"), 0);
  // Read back after a rewind on the same unit.
  lunrew_(&unit);
  EXPECT_EQ(line(), "header line");
  std::string name(255, '#');
  int32_t st = 9;
  lunnam_(&unit, name.data(), &st, name.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(trim(name), tmp / "listing.txt");
  std::string small(4, '#');
  lunnam_(&unit, small.data(), &st, small.size());
  EXPECT_EQ(st, -2);
  luncls_(&unit);
  EXPECT_EQ(read_file(tmp / "victim"), "precious");
  EXPECT_FALSE(fs::is_symlink(tmp / "listing.txt"));
  EXPECT_EQ(read_file(tmp / "listing.txt"), "header line\n\nrow 1\n");
  struct stat sb;
  ASSERT_EQ(::stat((tmp / "listing.txt").c_str(), &sb), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(sb.st_mode & 0777, 0666u & ~mask);
}

TEST_F(TextUnitTest, ConnectionFailuresLeaveTheUnitFree) {
  fs::create_directories(tmp / "dir");
  const std::pair<std::string, int32_t> cases[] = {
      {tmp / "missing", QXB_LUN_READ}, {tmp / "dir", QXB_LUN_READ}, {tmp / "dir", QXB_LUN_NEW},
      {tmp / "nodir/x", QXB_LUN_NEW},
  };
  for (const auto &[path, mode] : cases) {
    EXPECT_EQ(connect(path, mode), -2) << path;
    EXPECT_EQ(line(), "<-2>");
    lungiv_(&unit);
  }
  write_file(tmp / "a", "");
  EXPECT_EQ(connect(tmp / "a", 7), -1);  // bad mode
  lungiv_(&unit);
  std::string p = pad(tmp / "a");
  int32_t mode = QXB_LUN_READ, st = 0, not_taken = 5;
  lunopn_(&not_taken, p.data(), &mode, &st, p.size());
  EXPECT_EQ(st, -1);  // not a unit taken from the pool
  ASSERT_EQ(connect(tmp / "a", QXB_LUN_READ), 0);
  lunopn_(&unit, p.data(), &mode, &st, p.size());
  EXPECT_EQ(st, -1);  // already connected
  luncls_(&unit);
  lungiv_(&unit);
  EXPECT_EQ(qt::units_taken(), 0);
}

TEST_F(TextUnitTest, AmbiguousNamesAreTheirOwnFailure) {
  write_file(tmp / "gen.txt", "");
  write_file(tmp / "GEN.TXT", "");
  EXPECT_EQ(connect(tmp / "Gen.Txt", QXB_LUN_READ), -3);
  lungiv_(&unit);
  EXPECT_EQ(connect(tmp / "Gen.Txt", QXB_LUN_NEW), -3);
  lungiv_(&unit);
}

TEST_F(TextUnitTest, ThePoolRunsOutAndUnitsComeBack) {
  std::vector<int32_t> taken;
  for (;;) {
    int32_t u = 0;
    lunget_(&u);
    if (u == -1) break;
    taken.push_back(u);
    ASSERT_LT(taken.size(), 1000u);
  }
  EXPECT_EQ(taken.size(), 90u);
  EXPECT_EQ(qt::units_taken(), 90);
  lungiv_(&taken[4]);
  int32_t u = 0;
  lunget_(&u);
  EXPECT_EQ(u, taken[4]);
  for (int32_t t : taken) lungiv_(&t);
  EXPECT_EQ(qt::units_taken(), 0);
}

TEST_F(TextUnitTest, RegistryKeepsTheOpenTextFiles) {
  std::string kind = pad("AFILE", 5), path = pad("/ws/gen.txt");
  const int32_t mode = 2, zero = 0, u1 = 11, u2 = 12;
  isopenfile_(kind.data(), path.data(), &mode, &zero, &u1, kind.size(), path.size());
  isopenfile_(kind.data(), path.data(), &mode, &zero, &u2, kind.size(), path.size());
  auto files = qt::registered_text_files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].kind, "AFILE");
  EXPECT_EQ(files[0].path, "/ws/gen.txt");
  EXPECT_EQ(files[0].mode, 2);
  std::string other = pad("/WS/GEN.TXT");
  isclosedfile_(kind.data(), other.data(), &u1, kind.size(), other.size());
  files = qt::registered_text_files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].unit, 12);
}

TEST_F(TextUnitTest, ShutDownClosesUnitsAndKeepsTheirFiles) {
  ASSERT_NE(baseinitC(), 0);
  ASSERT_EQ(connect(tmp / "out.txt", QXB_LUN_NEW), 0);
  EXPECT_EQ(write("kept"), 0);
  ASSERT_NE(baseendC(), 0);
  EXPECT_EQ(read_file(tmp / "out.txt"), "kept\n");
  EXPECT_EQ(qt::units_taken(), 0);
  EXPECT_EQ(line(), "<-2>");
}

// Lines handed out as they lie: CR dropped, a line longer than the
// read-ahead whole, the end of the file once; blocks of lines written at
// once read back as lines, and an unended block is ended by the next line
// written.
TEST_F(TextUnitTest, ViewsOfLinesAndBlocksOfLinesMatchTheLineRoutines) {
  const std::string longest(200'000, 'x');
  write_file(tmp / "v.txt", "first\r\n" + longest + "\n\nlast");
  ASSERT_EQ(connect(tmp / "v.txt", QXB_LUN_READ), 0);
  std::vector<std::string> seen;
  const char *text = nullptr;
  std::size_t n = 0;
  int32_t st = 0;
  while ((st = qxb_lun_read_view(unit, &text, &n)) == 0) seen.emplace_back(text, n);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", longest, "", "last"}));
  lunbsp_(&unit);
  lunbsp_(&unit);
  EXPECT_EQ(line(), "last") << "backspace steps over viewed lines";
  lungiv_(&unit);

  ASSERT_EQ(connect(tmp / "w.txt", QXB_LUN_NEW), 0);
  const std::string block = "one\ntwo  \nthree";
  EXPECT_EQ(qxb_lun_write_text(unit, block.data(), block.size()), 0);
  EXPECT_EQ(write("four"), 0);
  lungiv_(&unit);
  EXPECT_EQ(read_file(tmp / "w.txt"), "one\ntwo  \nthree\nfour\n");
  EXPECT_EQ(qxb_lun_write_text(unit, block.data(), block.size()), -2) << "not connected";
}

}  // namespace
