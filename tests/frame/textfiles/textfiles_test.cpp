// Text files opened on text units: reading, appending, creating and
// closing, the registration with qxbase, the lower-cased names, and that a
// failure never holds a unit.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qxbase/field.hpp"
#include "qxbase/testing.hpp"
#include "qxbase/textunit.h"
#include "qxfeat/featurefiles.h"
#include "support/fields.hpp"
#include "support/files.hpp"
#include "support/qxtest.hpp"

namespace {

namespace fs = std::filesystem;
using qxtest::read_file;
using qxtest::write_file;

using Open = void (*)(int32_t *, const char *, int32_t *, size_t);

class TextFilesTest : public qxtest::Test {
 protected:
  // Calls an open routine with the name in a blank-padded field of 255.
  int32_t open(Open routine, const std::string &name, int32_t &unit) {
    std::string field = qxtest::pad(name);
    int32_t status = 99;
    // 12345 and 99 are values no test expects back, so a routine that leaves its unit or status
    // unset is noticed. This also overwrites whatever the caller had put in unit.
    unit = 12345;
    routine(&unit, field.data(), &status, field.size());
    return status;
  }

  static std::string read_line(int32_t unit, int32_t &status) {
    char line[80];
    // The size of the buffer goes along as the length of the text field. The trim removes the
    // blanks behind the text, so a blank line and the end of the file can be told apart only by
    // the status.
    lunrdl_(&unit, line, &status, sizeof line);
    return std::string(qxb::trim_field(line, sizeof line));
  }
  static int32_t write_line(int32_t unit, std::string_view text) {
    int32_t status = 99;
    lunwrl_(&unit, text.data(), &status, text.size());
    return status;
  }

  // Nothing held: no unit taken, no text file registered.
  static void expect_nothing_held() {
    EXPECT_EQ(qxb::testing::units_taken(), 0);
    EXPECT_TRUE(qxb::testing::registered_text_files().empty());
  }
};

TEST_F(TextFilesTest, ReadingOpensAtTheFirstLineAndRegistersTheFileUntilTheClose) {
  write_file(tmp / "gen.txt", "first\nsecond\n");
  // Naming the type Open in each element gives the list one element type, which the loop needs.
  // Both reading routines must behave alike.
  for (Open routine : {Open{afopnr_}, Open{afopn2_}}) {
    int32_t unit = 0;
    ASSERT_EQ(open(routine, tmp / "gen.txt", unit), 0);
    EXPECT_GT(unit, 0);
    const auto files = qxb::testing::registered_text_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].kind, "AFILE");
    // Mode 1 marks a file opened for reading; the append and create tests below expect 2.
    EXPECT_EQ(files[0].mode, 1);
    EXPECT_EQ(files[0].unit, unit);
    // Compared without regard to case, since the registered path may be spelled in another case
    // than the name given.
    EXPECT_TRUE(qxb::same_text_nocase(files[0].path, tmp / "gen.txt"));

    int32_t status = 99;
    EXPECT_EQ(read_line(unit, status), "first");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_line(unit, status), "second");
    // The file has two lines, so this third read meets the end and only its status matters.
    read_line(unit, status);
    EXPECT_EQ(status, -1);

    afcls_(&unit);
    expect_nothing_held();
    EXPECT_EQ(read_file(tmp / "gen.txt"), "first\nsecond\n");
  }
}

TEST_F(TextFilesTest, MissingFilesAndDirectoriesFailWithoutHoldingAUnit) {
  fs::create_directory(tmp / "adir");
  write_file(tmp / "plain.txt", "x\n");
  struct Case {
    const char *what;
    Open routine;
    std::string name;
  };
  // Each case must end the same way, with status -1 and unit -1, whichever step refuses it. The
  // blank name reaches the routine as a field of nothing but blanks.
  const Case cases[] = {
      {"afopnr_ missing", afopnr_, tmp / "none.txt"},
      {"afopnr_ directory", afopnr_, tmp / "adir"},
      {"afopn2_ directory", afopn2_, tmp / "adir"},
      {"afopna_ missing", afopna_, tmp / "none.txt"},
      {"afopna_ directory", afopna_, tmp / "adir"},
      {"afcre_ directory", afcre_, tmp / "adir"},
      {"afcre_ missing directory", afcre_, tmp / "nodir/new.txt"},
      {"afcre_ blank name", afcre_, ""},
      {"afopnr_ file as directory", afopnr_, tmp / "plain.txt/x"},
  };
  for (const Case &c : cases) {
    int32_t unit = 0;
    EXPECT_EQ(open(c.routine, c.name, unit), -1) << c.what;
    EXPECT_EQ(unit, -1) << c.what;
    expect_nothing_held();
  }
  // A create deletes what stands at its path first, and an empty directory could be removed as
  // easily as a file, so this checks that it survived.
  EXPECT_TRUE(fs::is_directory(tmp / "adir"));
  EXPECT_TRUE(qxb::testing::messages().empty());
}

TEST_F(TextFilesTest, FailedConnectionsAndAFullPoolFailWithoutHoldingAUnit) {
  write_file(tmp / "gen.txt", "a\n");
  for (Open routine : {Open{afopnr_}, Open{afopna_}, Open{afcre_}}) {
    // The file exists and can be opened, so only the planted failure can stop the routine. Its -4
    // must not reach the caller, who gets -1.
    qxb::testing::fail_call("lunopn_", 1, -4);
    int32_t unit = 0;
    EXPECT_EQ(open(routine, tmp / "gen.txt", unit), -1);
    EXPECT_EQ(unit, -1);
    expect_nothing_held();
    // Clears the fault so that it cannot carry over into the next routine's turn.
    qxb::testing::clear_faults();
  }

  write_file(tmp / "gen.txt", "a\n");  // the failed create had deleted it
  std::vector<int32_t> pool;
  // Takes units until lunget_ answers -1, which leaves none for the open routines.
  for (;;) {
    int32_t u = -1;
    lunget_(&u);
    if (u == -1) break;
    pool.push_back(u);
  }
  for (Open routine : {Open{afopnr_}, Open{afopna_}, Open{afcre_}}) {
    int32_t unit = 0;
    EXPECT_EQ(open(routine, tmp / "gen.txt", unit), -1);
    EXPECT_EQ(unit, -1);
    // Only the registrations are checked here, because the test itself still holds the units of
    // the pool and the count of units taken is not zero.
    EXPECT_TRUE(qxb::testing::registered_text_files().empty());
  }
  for (int32_t u : pool) lungiv_(&u);
  EXPECT_EQ(read_file(tmp / "gen.txt"), "a\n");  // the create stopped before the delete
}

TEST_F(TextFilesTest, AppendingWritesAfterTheLastLine) {
  struct Case {
    const char *before;
    const char *after;
  };
  // An empty file meets its end on the first read. Blank lines count as lines: the append must
  // pass both of them and not stop at the first one that reads as empty.
  const Case cases[] = {
      {"", "new\n"},
      {"one\ntwo\nthree\n", "one\ntwo\nthree\nnew\n"},
      {"one\ntwo", "one\ntwo\nnew\n"},  // a last line without its line end
      {"\n\n", "\n\nnew\n"},
  };
  for (const Case &c : cases) {
    write_file(tmp / "log.txt", c.before);
    int32_t unit = 0;
    ASSERT_EQ(open(afopna_, tmp / "log.txt", unit), 0) << c.before;
    const auto files = qxb::testing::registered_text_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mode, 2);
    EXPECT_EQ(write_line(unit, "new"), 0);
    afcls_(&unit);
    expect_nothing_held();
    EXPECT_EQ(read_file(tmp / "log.txt"), c.after);
  }
}

TEST_F(TextFilesTest, AReadErrorWhilePositioningFailsTheAppend) {
  write_file(tmp / "log.txt", "one\ntwo\n");
  // The planted -2 differs from the -1 that marks the end of the file. Taken for the end, it would
  // let the append write at the wrong place, so the open has to fail and leave the text as it was.
  qxb::testing::fail_call("lunrdl_", 2, -2);
  int32_t unit = 0;
  EXPECT_EQ(open(afopna_, tmp / "log.txt", unit), -1);
  EXPECT_EQ(unit, -1);
  expect_nothing_held();
  EXPECT_EQ(read_file(tmp / "log.txt"), "one\ntwo\n");
}

TEST_F(TextFilesTest, AppendingNeedsAFileThatCanBeOpenedForUpdate) {
  write_file(tmp / "log.txt", "one\n");
  // The file is there and readable, so the failure can come only from the planted result of
  // mopen_, which the append depends on.
  qxb::testing::fail_call("mopen_", 1, -3);
  int32_t unit = 0;
  EXPECT_EQ(open(afopna_, tmp / "log.txt", unit), -1);
  EXPECT_EQ(unit, -1);
  expect_nothing_held();
}

TEST_F(TextFilesTest, CreateReplacesAnExistingFileAndRegistersItForWriting) {
  write_file(tmp / "list.txt", "old line\nanother\n");
  int32_t unit = 0;
  ASSERT_EQ(open(afcre_, tmp / "list.txt", unit), 0);
  const auto files = qxb::testing::registered_text_files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].kind, "AFILE");
  EXPECT_EQ(files[0].mode, 2);
  EXPECT_EQ(files[0].unit, unit);
  // Read while the unit is still open: the old lines are gone as soon as the create returns,
  // before anything is written.
  EXPECT_EQ(read_file(tmp / "list.txt"), "");
  EXPECT_EQ(write_line(unit, "fresh"), 0);
  afcls_(&unit);
  expect_nothing_held();
  EXPECT_EQ(read_file(tmp / "list.txt"), "fresh\n");
}

TEST_F(TextFilesTest, ANameInCapitalsNamesTheLowerCasedPathInsideMixedCaseDirectories) {
  fs::create_directory(tmp / "Listings");
  int32_t unit = 0;
  // Only the file name changes case here: REPORT.TXT becomes report.txt, while the directory keeps
  // its spelling Listings.
  ASSERT_EQ(open(afcre_, tmp / "Listings/REPORT.TXT", unit), 0);
  EXPECT_EQ(write_line(unit, "line"), 0);
  afcls_(&unit);
  EXPECT_TRUE(fs::is_regular_file(tmp / "Listings/report.txt"));
  EXPECT_FALSE(fs::exists(tmp / "Listings/REPORT.TXT"));

  ASSERT_EQ(open(afopnr_, tmp / "Listings/Report.Txt", unit), 0);
  int32_t status = 99;
  EXPECT_EQ(read_line(unit, status), "line");
  afcls_(&unit);

  // No directory is spelled LISTINGS on the disk, so the open must find Listings without regard to
  // case. Both lines ending up in one file shows that it did.
  ASSERT_EQ(open(afopna_, tmp / "LISTINGS/REPORT.TXT", unit), 0);
  EXPECT_EQ(write_line(unit, "more"), 0);
  afcls_(&unit);
  EXPECT_EQ(read_file(tmp / "Listings/report.txt"), "line\nmore\n");
  expect_nothing_held();
}

TEST_F(TextFilesTest, CreateGivesRightsNoWiderThanTheUmaskAllows) {
  struct Case {
    mode_t mask;
    mode_t rights;
  };
  // The rights are 0666 without the bits of the mask: 022 leaves 0644, 077 leaves 0600 and 0
  // leaves 0666. The passes share one path, so the last also shows that the 0600 of the file it
  // replaces is not kept.
  const Case cases[] = {{022, 0644}, {077, 0600}, {0, 0666}};
  for (const Case &c : cases) {
    // The umask belongs to the whole process. It is put back before the first ASSERT, which could
    // leave the test early and let the changed mask affect later tests.
    const mode_t old = ::umask(c.mask);
    int32_t unit = 0;
    const int32_t status = open(afcre_, tmp / "rights.txt", unit);
    ::umask(old);
    ASSERT_EQ(status, 0);
    afcls_(&unit);
    struct stat sb;
    ASSERT_EQ(::stat((tmp / "rights.txt").c_str(), &sb), 0);
    // 07777 drops the file type from st_mode and keeps the permission bits together with
    // set-user-ID, set-group-ID and sticky.
    EXPECT_EQ(sb.st_mode & 07777, c.rights) << std::oct << c.mask;
  }
}

// The create must remove the link itself and make a regular file in its place. Opening through the
// link and truncating would empty victim.txt instead.
TEST_F(TextFilesTest, CreateDoesNotFollowASymbolicLinkPlantedAtThePath) {
  write_file(tmp / "victim.txt", "keep me\n");
  fs::create_symlink(tmp / "victim.txt", tmp / "out.txt");
  int32_t unit = 0;
  ASSERT_EQ(open(afcre_, tmp / "out.txt", unit), 0);
  EXPECT_EQ(write_line(unit, "written"), 0);
  afcls_(&unit);
  EXPECT_EQ(read_file(tmp / "victim.txt"), "keep me\n");
  EXPECT_FALSE(fs::is_symlink(tmp / "out.txt"));
  EXPECT_EQ(read_file(tmp / "out.txt"), "written\n");
}

TEST_F(TextFilesTest, AFailureToSetTheRightsClosesTheNewFileAndGivesTheUnitBack) {
  // The rights are set once the file exists, so this failure comes late: the new file stays on the
  // disk, but its unit and registration must be given up.
  qxb::testing::fail_call("setacl_", 1, 1);
  int32_t unit = 0;
  EXPECT_EQ(open(afcre_, tmp / "new.txt", unit), -1);
  EXPECT_EQ(unit, -1);
  expect_nothing_held();
  EXPECT_TRUE(fs::is_regular_file(tmp / "new.txt"));
  // Counted separately, because a unit given back does not by itself show that the file behind it
  // was closed.
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(TextFilesTest, SeveralFilesHoldDistinctUnitsAndCloseIndependently) {
  write_file(tmp / "a.txt", "a\n");
  int32_t a = 0, b = 0;
  ASSERT_EQ(open(afopnr_, tmp / "a.txt", a), 0);
  ASSERT_EQ(open(afcre_, tmp / "b.txt", b), 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(qxb::testing::registered_text_files().size(), 2u);
  // Closing the first file must drop only its own registration; the second stays registered under
  // its unit and still takes a line.
  afcls_(&a);
  const auto files = qxb::testing::registered_text_files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].unit, b);
  EXPECT_EQ(write_line(b, "b"), 0);
  afcls_(&b);
  expect_nothing_held();
  EXPECT_EQ(read_file(tmp / "b.txt"), "b\n");
}

}  // namespace
