// Scratch names and scratch channels: the private scratch directory and its
// removal at shut-down, exclusive fresh names, names beside a path, the
// anonymous sequential scratch.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "qxbase/field.hpp"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxbase/startup.h"
#include "support/fields.hpp"
#include "support/qxtest.hpp"

namespace {

namespace fs = std::filesystem;
namespace qt = qxb::testing;

using qxtest::pad;
using qxtest::trim;

// The field starts full of '#', so any part the call leaves unwritten survives the trim and spoils
// the comparison. A field too short for the name comes back blank, which the trim turns into an
// empty string.
std::string scrnam(std::size_t field = 255) {
  std::string out(field, '#');
  scrnam_(out.data(), out.size());
  return trim(out);
}

class ScratchTest : public qxtest::Test {};

TEST_F(ScratchTest, ScratchNamesArePrivateReservedAndRemovedAtShutDown) {
  ASSERT_NE(baseinitC(), 0);
  // The directory is made on demand: start-up alone leaves none, so this check has to stand before
  // the first scrnam call.
  EXPECT_EQ(qt::scratch_directory(), "");
  const std::string a = scrnam(), b = scrnam();
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  const std::string dir = qt::scratch_directory();
  EXPECT_EQ(fs::path(a).parent_path().string(), dir);
  struct stat sb;
  ASSERT_EQ(::stat(dir.c_str(), &sb), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: full access for the
  // owner, none for group or others.
  EXPECT_EQ(sb.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_regular_file(a));  // reserved, so nobody else takes it
  char c[64];
  EXPECT_EQ(scrnamC(c, sizeof c), 0);
  EXPECT_EQ(fs::path(c).parent_path().string(), dir);
  EXPECT_EQ(scrnamC(c, 4), -1);  // does not fit: nothing, never a cut name
  EXPECT_STREQ(c, "");
  EXPECT_EQ(scrnam(5), "");
  // Both calls use set 3 and differ in the member alone, 7 and then 8, which must be enough to
  // give two names.
  int32_t set = 3, member = 7;
  std::string m(255, '#');
  mixxnm_(&set, &member, m.data(), m.size());
  EXPECT_EQ(fs::path(trim(m)).parent_path().string(), dir);
  member = 8;
  std::string m2(255, '#');
  mixxnm_(&set, &member, m2.data(), m2.size());
  EXPECT_NE(trim(m), trim(m2));
  // The saved dir is needed from here on, because scratch_directory() answers with an empty string
  // once shut-down is done.
  ASSERT_NE(baseendC(), 0);
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_EQ(qt::scratch_directory(), "");
  // Usable again after a restart, in a new directory.
  ASSERT_NE(baseinitC(), 0);
  EXPECT_FALSE(scrnam().empty());
  EXPECT_TRUE(fs::exists(qt::scratch_directory()));
  baseendC();
}

// The parent takes its name before the fork, so the child starts with a copy of a state that
// already holds a directory. It must notice that it is another process and make its own.
TEST_F(ScratchTest, AProcessRemovesOnlyItsOwnScratchDirectoryAtExit) {
  const std::string mine = fs::path(scrnam()).parent_path().string();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child gets a directory of its own and leaves the parent's alone.
    const std::string theirs = fs::path(scrnam()).parent_path().string();
    const ssize_t w = ::write(fds[1], theirs.data(), theirs.size());
    // std::exit runs the exit handlers, and the removal of the child's directory depends on them.
    // Returning instead would let the child carry on with the parent's tests.
    std::exit(w > 0 && theirs != mine ? 0 : 1);
  }
  ::close(fds[1]);
  char buf[256] = {};
  // The parent has closed its write end, so a child that dies without writing gives a read of 0
  // here and not an endless wait.
  const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_GT(n, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // This check must follow waitpid: the child sends the name while its directory still exists and
  // removes it later, during its exit.
  EXPECT_FALSE(fs::exists(std::string(buf, static_cast<std::size_t>(n))));
  EXPECT_TRUE(fs::exists(mine));
}

TEST_F(ScratchTest, NamesBesideAPathAreNewFilesInItsDirectory) {
  std::ofstream(tmp / "index.ix").put('x');
  std::string p = pad(tmp / "INDEX.IX"), pre = pad("CX", 8), out(255, '#');
  // No expected status is 9, so a call that forgets to set st is caught.
  int32_t st = 9;
  gennam2_(p.data(), pre.data(), out.data(), &st, p.size(), pre.size(), out.size());
  ASSERT_EQ(st, 0);
  const std::string a = trim(out);
  EXPECT_EQ(fs::path(a).parent_path().string(), tmp.path());
  EXPECT_EQ(fs::path(a).filename().string().rfind("CX", 0), 0u);
  EXPECT_EQ(fs::path(a).filename().string().size(), 7u);  // prefix and five digits
  EXPECT_TRUE(fs::exists(a));
  gennam2_(p.data(), pre.data(), out.data(), &st, p.size(), pre.size(), out.size());
  EXPECT_NE(trim(out), a);
  // Inside a directory given as the path; a blank prefix still makes a name.
  fs::create_directories(tmp / "tavo");
  char c[QXB_PATH_BUFFER];
  EXPECT_EQ(gennam2C((tmp / "tavo").c_str(), "", c), 0);
  EXPECT_EQ(fs::path(c).parent_path().string(), tmp / "tavo");
  EXPECT_EQ(gennam2C((tmp / "nodir/x").c_str(), "sav", c), -1);
  // Eight characters cannot hold the directory and a name, so the status is -2 and the field comes
  // back blank.
  std::string tiny(8, '#');
  gennam2_(p.data(), pre.data(), tiny.data(), &st, p.size(), pre.size(), tiny.size());
  EXPECT_EQ(st, -2);
  EXPECT_EQ(trim(tiny), "");
  qt::fail_call("gennam2_", 1, -3);
  gennam2_(p.data(), pre.data(), out.data(), &st, p.size(), pre.size(), out.size());
  EXPECT_EQ(st, -3);
  // gennam_ with the coverage path joined with "*".
  fs::create_directories(tmp / "cov");
  // The "*" stands where a file name would, so the new name lands in cov itself. gennam_ has no
  // status argument, which leaves the name and the file as the evidence.
  std::string star = pad(tmp / "cov/*"), tqp = pad("TQP", 3);
  gennam_(star.data(), tqp.data(), out.data(), star.size(), tqp.size(), out.size());
  EXPECT_EQ(fs::path(trim(out)).parent_path().string(), tmp / "cov");
  EXPECT_TRUE(fs::exists(trim(out)));
}

TEST_F(ScratchTest, SequentialScratchReadsBackInOrder) {
  int32_t h = 0;
  scrget_(&h);
  ASSERT_GT(h, 0);
  int32_t rec[36];
  // The length counts integers, not bytes: rec[35] would not come back if 36 meant bytes.
  const int32_t len = 36;
  for (int r = 1; r <= 3; ++r) {
    for (int i = 0; i < 36; ++i) rec[i] = r * 100 + i;
    bwrite_(&h, rec, &len);
  }
  brewnd_(&h);
  int32_t st = 9;
  for (int r = 1; r <= 3; ++r) {
    // Before the first read rec still holds record 3, so finding 100 and 135 at its two ends
    // proves that the read replaced them.
    bread_(&h, rec, &len, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(rec[0], r * 100);
    EXPECT_EQ(rec[35], r * 100 + 35);
  }
  bread_(&h, rec, &len, &st);
  EXPECT_EQ(st, -1);
  brewnd_(&h);
  bread_(&h, rec, &len, &st);
  EXPECT_EQ(rec[0], 100);
  scrgiv_(&h);
  // A channel given back answers -2, distinct from the -1 for reading past the last record.
  bread_(&h, rec, &len, &st);
  EXPECT_EQ(st, -2);
}

}  // namespace
