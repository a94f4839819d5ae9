// Plain files, files by name and directories: case-insensitive resolution of
// whole upper-cased paths, ambiguity as its own failure, creates that reuse
// an entry differing in case, byte and 16-bit transfers, copies, listings,
// the recursive delete and the copy of a directory with symbolic links,
// file times, the in-use test and injected failures.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/names.h"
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

// Runs the file layer against a real scratch directory and checks both the status returned and
// what std::filesystem then finds on disk. The helpers turn a path into a blank-padded field, pass
// its length and return the result, so the tests read like plain calls. Channels and listings are
// handles kept by the library: mopen_ or mcreat_ pairs with mclose_, and dopen_ with dclose_.
// Names are matched without regard to case, so many tests deliberately spell a path differently
// from the entry on disk.
int32_t mexist(const std::string &p) {
  std::string f = pad(p);
  return mexist_(f.data(), f.size());
}

// Gives 0 for a directory, 1 if there is none of that name and -1 if several entries match.
int32_t dexist(const std::string &p) {
  std::string f = pad(p);
  return dexist_(f.data(), f.size());
}

// The status starts at 99, so a routine that failed to set it would not look like a success.
// Access 1 opens for reading only.
int32_t mopen(int32_t &ch, const std::string &p, int32_t access) {
  std::string f = pad(p);
  int32_t st = 99;
  mopen_(&ch, f.data(), &access, &st, f.size());
  return st;
}

// Creates the file, or empties the one that the name resolves to, and leaves its channel in ch.
int32_t mcreat(int32_t &ch, const std::string &p) {
  std::string f = pad(p);
  int32_t st = 99;
  mcreat_(&ch, f.data(), &st, f.size());
  return st;
}

// Runs a routine of the two-path shape. The field lengths come after all other arguments, in the
// order of the strings, as Fortran compilers commonly pass them.
int32_t two_paths(void (*fn)(const char *, const char *, int32_t *, size_t, size_t), const std::string &a,
                  const std::string &b) {
  std::string fa = pad(a), fb = pad(b);
  int32_t st = 99;
  fn(fa.data(), fb.data(), &st, fa.size(), fb.size());
  return st;
}

int32_t one_path(void (*fn)(const char *, int32_t *, size_t), const std::string &a) {
  std::string f = pad(a);
  int32_t st = 99;
  fn(f.data(), &st, f.size());
  return st;
}

// Reads a listing to its end as pairs of name and kind. A directory that cannot be opened gives an
// empty result, the same as one without entries.
std::vector<std::pair<std::string, int32_t>> listing(const std::string &dir) {
  std::string f = pad(dir);
  int32_t h = 0, st = 0;
  dopen_(f.data(), &h, &st, f.size());
  std::vector<std::pair<std::string, int32_t>> out;
  if (st != 0) return out;
  for (;;) {
    std::string name(64, '#');
    int32_t kind = 0;
    dentry_(&h, name.data(), &kind, &st, name.size());
    if (st != 0) break;
    out.emplace_back(trim(name), kind);
  }
  // The loop stops at any nonzero status, but only -1 is the regular end of a listing.
  EXPECT_EQ(st, -1);
  dclose_(&h);
  return out;
}

class FilesTest : public qxtest::Test {};

TEST_F(FilesTest, UpperCasedWholePathsResolveComponentByComponent) {
  fs::create_directories(tmp / "ws/roads");
  write_file(tmp / "ws/roads/arc.vkx", "abc");
  // The scratch directory's own path is upper-cased too, so every component has to be matched and
  // not just the last.
  const std::string upper = qxb::upper_copy(tmp / "ws/roads/arc.vkx");
  EXPECT_EQ(mexist(upper), 0);
  // To std::filesystem on a POSIX system this backslashed text is one file name, so it is the
  // layer that must take the backslashes as separators.
  EXPECT_EQ(mexist(qxb::upper_copy(tmp / "ws\\roads\\arc.vkx")), 0);
  EXPECT_EQ(dexist(qxb::upper_copy(tmp / "ws/roads")), 0);
  EXPECT_EQ(mexist(qxb::upper_copy(tmp / "ws/roads")), 1);  // a directory is no plain file
  EXPECT_EQ(dexist(upper), 1);
  EXPECT_EQ(mexist(tmp / "ws/roads/lab.vkx"), 1);
  std::string blank = pad("");
  EXPECT_EQ(mexist_(blank.data(), blank.size()), 1);
  int32_t ch = 0;
  ASSERT_EQ(mopen(ch, upper, 1), 0);
  std::vector<char> buf(3);
  // Direction 2 reads, and position 1 is the first byte.
  const int32_t dir = 2, pos = 1, n = 3;
  int32_t st = 9;
  mxferb_(&ch, &dir, &pos, &n, buf.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), "abc");
  mclose_(&ch);
}

TEST_F(FilesTest, TwoEntriesDifferingOnlyInCaseAreAnAmbiguityNotAGuess) {
  // The two files can exist side by side only on a case-sensitive file system, which this test
  // needs.
  write_file(tmp / "data.txt", "lower");
  write_file(tmp / "DATA.TXT", "upper");
  // An existence test answers -1 for an ambiguous name, apart from 1 for a missing one.
  EXPECT_EQ(mexist(tmp / "Data.Txt"), -1);
  EXPECT_EQ(mexist(tmp / "data.txt"), 0);  // the exact name is no ambiguity
  int32_t ch = 0;
  // Open, delete and copy refuse the ambiguous name with -2 and do not pick an entry. The contents
  // read below show that neither file was touched.
  EXPECT_EQ(mopen(ch, tmp / "Data.Txt", 1), -2);
  EXPECT_EQ(one_path(mdelet_, tmp / "Data.Txt"), -2);
  EXPECT_EQ(two_paths(mcopy_, tmp / "Data.Txt", tmp / "x"), -2);
  EXPECT_EQ(read_file(tmp / "data.txt"), "lower");
  EXPECT_EQ(read_file(tmp / "DATA.TXT"), "upper");
  fs::create_directories(tmp / "dd");
  fs::create_directories(tmp / "DD");
  EXPECT_EQ(dexist(tmp / "Dd"), -1);
  EXPECT_EQ(one_path(ddelet_, tmp / "Dd"), -2);
}

TEST_F(FilesTest, CreatesReuseAnEntryThatDiffersOnlyInCase) {
  write_file(tmp / "Index.Dat", "old contents");
  int32_t ch = 0;
  // INDEX.DAT resolves to Index.Dat, which is emptied under its old name, so the directory still
  // has a single entry.
  ASSERT_EQ(mcreat(ch, tmp / "INDEX.DAT"), 0);
  mclose_(&ch);
  EXPECT_EQ(listing(tmp.path()).size(), 1u);
  EXPECT_EQ(read_file(tmp / "Index.Dat"), "");
  // A new name keeps the case the caller gave.
  ASSERT_EQ(mcreat(ch, tmp / "New.Dat"), 0);
  mclose_(&ch);
  EXPECT_TRUE(fs::exists(tmp / "New.Dat"));
  // Copies and renames onto a differently spelt target replace it.
  write_file(tmp / "src", "payload");
  EXPECT_EQ(two_paths(mcopy_, tmp / "SRC", tmp / "index.dat"), 0);
  EXPECT_EQ(read_file(tmp / "Index.Dat"), "payload");
  // The rename replaces New.Dat but keeps that spelling, although the caller wrote NEW.DAT.
  EXPECT_EQ(two_paths(mrenam_, tmp / "src", tmp / "NEW.DAT"), 0);
  EXPECT_EQ(read_file(tmp / "New.Dat"), "payload");
  EXPECT_FALSE(fs::exists(tmp / "src"));
  // Index.Dat and New.Dat remain; a target created under the caller's spelling would make a third
  // entry.
  EXPECT_EQ(listing(tmp.path()).size(), 2u);
}

TEST_F(FilesTest, TransfersCountFromOneInBytesAndSixteenBitUnits) {
  int32_t ch = 0;
  ASSERT_EQ(mcreat(ch, tmp / "nodes"), 0);
  std::vector<int16_t> node(1024);
  for (int i = 0; i < 1024; ++i) node[static_cast<std::size_t>(i)] = static_cast<int16_t>(i);
  // Direction 1 writes and 2 reads. The count is in 16-bit units for mxfer_ and in bytes for
  // mxferb_.
  const int32_t wr = 1, rd = 2, count = 1024;
  int32_t st = 9;
  // Node 2 first: the file grows with zero bytes before it.
  int32_t pos = 1 * 1024 + 1;
  // Position 1025 is byte offset 1024 * 2 = 2048, and 1024 units add another 2048 bytes, which
  // makes the file 4096 bytes long.
  mxfer_(&ch, &wr, &pos, &count, node.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(fs::file_size(tmp / "nodes"), 4096u);
  // Filled with -1, so the zeros found afterwards must have been read from the file.
  std::vector<int16_t> back(1024, -1);
  pos = 1;
  mxfer_(&ch, &rd, &pos, &count, back.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(back, std::vector<int16_t>(1024, 0));
  pos = 1025;
  mxfer_(&ch, &rd, &pos, &count, back.data(), &st);
  EXPECT_EQ(back, node);
  // Bytes: position p is offset p - 1; a read past the end fails.
  unsigned char b = 0x1A;
  // The file has 4096 bytes, so writing at position 4097 extends it by one.
  int32_t bpos = 4097, one = 1;
  mxferb_(&ch, &wr, &bpos, &one, &b, &st);
  EXPECT_EQ(st, 0);
  unsigned char got[2] = {0, 0};
  mxferb_(&ch, &rd, &bpos, &one, got, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(got[0], 0x1A);
  int32_t two = 2;
  // Only one of the two bytes asked for exists. A partial read counts as a failure and gives -1.
  mxferb_(&ch, &rd, &bpos, &two, got, &st);
  EXPECT_EQ(st, -1);
  // Position 0 and direction 3 are bad arguments. They give -3, as the closed channel does further
  // down, while -1 stands for a transfer that came up short.
  int32_t zero_pos = 0, bad_dir = 3;
  mxferb_(&ch, &rd, &zero_pos, &one, got, &st);
  EXPECT_EQ(st, -3);
  mxferb_(&ch, &bad_dir, &bpos, &one, got, &st);
  EXPECT_EQ(st, -3);
  mflush_(&ch);
  mclose_(&ch);
  mxferb_(&ch, &rd, &bpos, &one, got, &st);  // closed channel
  EXPECT_EQ(st, -3);
}

TEST_F(FilesTest, ReadOnlyChannelsRefuseWrites) {
  write_file(tmp / "ro", "abcd");
  int32_t ch = 0, st = 9;
  ASSERT_EQ(mopen(ch, tmp / "ro", 1), 0);
  const int32_t wr = 1, pos = 1, n = 1;
  char c = 'x';
  // Direction 1 on a channel opened with access 1 gives -2, and the file keeps its contents.
  mxferb_(&ch, &wr, &pos, &n, &c, &st);
  EXPECT_EQ(st, -2);
  mclose_(&ch);
  EXPECT_EQ(read_file(tmp / "ro"), "abcd");
  EXPECT_EQ(mopen(ch, tmp / "missing", 1), -1);
  EXPECT_EQ(mopen(ch, tmp.path(), 1), -1);  // a directory
  // Creating a file does not create the directories above it.
  EXPECT_EQ(mcreat(ch, tmp / "nodir/x"), -1);
}

TEST_F(FilesTest, ListingsAreUpperCasedSortedWithoutDotEntries) {
  fs::create_directories(tmp / "cov/sub");
  write_file(tmp / "cov/roads.rat", "");
  write_file(tmp / "cov/Arc.vkx", "");
  write_file(tmp / "cov/tic.vkx", "");
  // Kind 1 is a file and kind 2 a directory. The names come back upper-cased whatever their case
  // on disk.
  const auto l = listing(tmp / "COV");
  const std::vector<std::pair<std::string, int32_t>> want{
      {"ARC.VKX", 1}, {"ROADS.RAT", 1}, {"SUB", 2}, {"TIC.VKX", 1}};
  EXPECT_EQ(l, want);
  // dentsc_ and its value form read the same entries; a short field fails.
  std::string f = pad(tmp / "cov");
  int32_t h = 0, st = 0, kind = 0;
  dopen_(f.data(), &h, &st, f.size());
  ASSERT_EQ(st, 0);
  // "ARC.VKX" needs 7 characters and the field has 4. The entry is still used up: the next read
  // returns ROADS.RAT.
  std::string small(4, '#');
  dentsc_(&h, small.data(), &kind, &st, small.size());
  EXPECT_EQ(st, -2);  // "ARC.VKX" does not fit
  char name[QXB_PATH_BUFFER];
  EXPECT_EQ(dentscC(h, name, &kind), 0);
  EXPECT_STREQ(name, "ROADS.RAT");
  std::string n(32, '#');
  // The three reading routines share one place in the listing, so this call continues with the
  // third entry.
  dentryname_(&h, n.data(), &st, n.size());
  EXPECT_EQ(trim(n), "SUB");
  dcloseC(h);
  // The handle went to dcloseC by value, so h still holds the old number and the call must report
  // it as closed.
  dentryname_(&h, n.data(), &st, n.size());
  EXPECT_EQ(st, -2);
  EXPECT_EQ(dopenC((tmp / "cov").c_str()) > 0, true);
  // The value form returns the handle itself, or -1 on failure; dopen_ reports the same missing
  // directory as status -4.
  EXPECT_EQ(dopenC((tmp / "none").c_str()), -1);
  std::string missing = pad(tmp / "none");
  dopen_(missing.data(), &h, &st, missing.size());
  EXPECT_EQ(st, -4);
}

// The regular files of a listing by their names on disk: subdirectories
// and links (to a file or to a directory) are passed over, and the case of
// each name is kept; a short field passes that entry over with -2.
TEST_F(FilesTest, RegularFilesOfAListingKeepTheirCaseAndLeaveLinksOut) {
  fs::create_directories(tmp / "cov/sub");
  write_file(tmp / "cov/Arc.vkx", "a");
  write_file(tmp / "cov/pat", "p");
  write_file(tmp / "outside", "o");
  fs::create_symlink(tmp / "outside", tmp / "cov/lnk");
  fs::create_symlink(tmp / "cov/sub", tmp / "cov/dirlink");
  std::string f = pad(tmp / "COV");
  int32_t h = 0, st = 0;
  dopen_(f.data(), &h, &st, f.size());
  ASSERT_EQ(st, 0);
  std::vector<std::string> names;
  std::string small(2, '#');
  dentfil_(&h, small.data(), &st, small.size());
  EXPECT_EQ(st, -2);  // "Arc.vkx" does not fit: passed over
  for (;;) {
    std::string name(64, '#');
    dentfil_(&h, name.data(), &st, name.size());
    if (st != 0) break;
    names.push_back(trim(name));
  }
  EXPECT_EQ(st, -1);
  // The short read has used up Arc.vkx, and sub, lnk and dirlink are not regular files, so pat is
  // all that is left.
  EXPECT_EQ(names, std::vector<std::string>{"pat"});
  dclose_(&h);
  dentfil_(&h, small.data(), &st, small.size());
  EXPECT_EQ(st, -2);  // a closed handle
}

TEST_F(FilesTest, RecursiveDeleteRemovesLinksWithoutFollowingThem) {
  fs::create_directories(tmp / "outside");
  write_file(tmp / "outside/keep.txt", "keep");
  fs::create_directories(tmp / "cov/deep/er");
  write_file(tmp / "cov/deep/er/f", "x");
  write_file(tmp / "cov/arc", "x");
  // One link sits at the top of the tree and one a level down, and both lead outside it. A delete
  // that followed either would destroy keep.txt.
  fs::create_directory_symlink(tmp / "outside", tmp / "cov/link_to_outside");
  fs::create_symlink(tmp / "outside/keep.txt", tmp / "cov/deep/file_link");
  EXPECT_EQ(one_path(ddelet_, qxb::upper_copy(tmp / "cov")), 0);
  EXPECT_FALSE(fs::exists(tmp / "cov"));
  EXPECT_EQ(read_file(tmp / "outside/keep.txt"), "keep");
  // A link given as the directory itself is refused.
  fs::create_directory_symlink(tmp / "outside", tmp / "alias");
  // Deleting through the alias would empty the directory behind it, so the call fails with -1, as
  // it does for a missing directory.
  EXPECT_EQ(one_path(ddelet_, tmp / "alias"), -1);
  EXPECT_TRUE(fs::exists(tmp / "outside/keep.txt"));
  EXPECT_EQ(one_path(ddelet_, tmp / "missing"), -1);
}

TEST_F(FilesTest, DirectoryCopyReplacesFilesAndSkipsLinks) {
  fs::create_directories(tmp / "src/sub");
  write_file(tmp / "src/TIC", "new tic");
  write_file(tmp / "src/arc", "arcs");
  write_file(tmp / "src/sub/inner", "inner");
  write_file(tmp / "secret", "secret");
  fs::create_symlink(tmp / "secret", tmp / "src/link");
  fs::create_directories(tmp / "dst");
  // The source has TIC and the target tic. The copy must overwrite tic under its own name, since a
  // second entry would make later look-ups ambiguous.
  write_file(tmp / "dst/tic", "old tic");
  EXPECT_EQ(two_paths(dcopyf_, tmp / "SRC", tmp / "dst"), 0);
  EXPECT_EQ(read_file(tmp / "dst/tic"), "new tic");
  EXPECT_FALSE(fs::exists(tmp / "dst/TIC"));
  EXPECT_EQ(read_file(tmp / "dst/arc"), "arcs");
  EXPECT_EQ(read_file(tmp / "dst/sub/inner"), "inner");
  // symlink_status looks at the link itself; a plain exists would follow it and miss a link whose
  // target is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "dst/link")));
  EXPECT_EQ(two_paths(dcopyf_, tmp / "none", tmp / "dst"), -1);
}

TEST_F(FilesTest, DirectoryCreateAndRenameReportExistingTargets) {
  EXPECT_EQ(one_path(dcreat_, tmp / "cov"), 0);
  // COV matches the existing cov and gives -1, while a missing parent directory gives -2.
  EXPECT_EQ(one_path(dcreat_, tmp / "COV"), -1);
  EXPECT_EQ(one_path(dcreat_, tmp / "no/parent"), -2);
  EXPECT_EQ(one_path(dcreat_, tmp / "cov2"), 0);
  // Cov2 matches cov2, so the target is taken and the rename gives -2; a missing source gives -1.
  EXPECT_EQ(two_paths(drenam_, tmp / "cov", tmp / "Cov2"), -2);
  EXPECT_EQ(two_paths(drenam_, tmp / "missing", tmp / "x"), -1);
  EXPECT_EQ(two_paths(drenam_, tmp / "cov", tmp / "renamed"), 0);
  EXPECT_EQ(dexist(tmp / "renamed"), 0);
  EXPECT_EQ(dexist(tmp / "cov"), 1);
  // A change of case only renames the entry itself.
  EXPECT_EQ(two_paths(drenam_, tmp / "renamed", tmp / "RENAMED"), 0);
  EXPECT_TRUE(fs::exists(tmp / "RENAMED"));
  char cwd[QXB_PATH_BUFFER];
  EXPECT_EQ(dgetC(cwd), 0);
  EXPECT_EQ(std::string(cwd), fs::current_path().string());
}

TEST_F(FilesTest, OlderComparesNanosecondsAndTouchMakesAFileNew) {
  write_file(tmp / "data", "d");
  write_file(tmp / "index", "i");
  // Both files get the same second: data 500 nanoseconds into it and index 400. A comparison of
  // whole seconds would call them equal.
  struct timespec t[2] = {{1000, 500}, {1000, 500}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "data").c_str(), t, 0), 0);
  t[0].tv_nsec = t[1].tv_nsec = 400;
  ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "index").c_str(), t, 0), 0);
  std::string i = pad(tmp / "index"), d = pad(tmp / "data"), none = pad(tmp / "none");
  // A result of -1 says that the first file is older than the second. A missing first file counts
  // as older, and a missing second file never makes the first one older.
  EXPECT_EQ(molder_(i.data(), d.data(), i.size(), d.size()), -1);
  EXPECT_EQ(molder_(d.data(), i.data(), d.size(), i.size()), 0);
  EXPECT_EQ(molder_(d.data(), d.data(), d.size(), d.size()), 0);  // equal is not older
  EXPECT_EQ(molder_(none.data(), d.data(), none.size(), d.size()), -1);
  EXPECT_EQ(molder_(d.data(), none.data(), d.size(), none.size()), 0);
  // Touching moves the index from second 1000 to the present, so it is no longer older than the
  // data.
  EXPECT_EQ(mtouch_(i.data(), i.size()), 0);
  EXPECT_EQ(molder_(i.data(), d.data(), i.size(), d.size()), 0);
  // A touch does not report success for a file that is missing.
  EXPECT_EQ(mtouchC((tmp / "none").c_str()), -1);
}

TEST_F(FilesTest, WildcardDeleteStaysInItsDirectoryAndLeavesLinks) {
  fs::create_directories(tmp / "tavo/sub");
  // Each '?' stands for exactly one character, so vek0005.dat, with nothing between the digits and
  // the period, does not match. vek0006r.005 differs in a digit, and the last name lies in a
  // subdirectory.
  for (const char *n : {"vek0005r.005", "VEK0005A.001", "vek0005.dat", "vek0006r.005", "sub/vek0005r.005"})
    write_file(tmp / "tavo/" + std::string(n), "x");
  write_file(tmp / "target.005", "t");
  fs::create_symlink(tmp / "target.005", tmp / "tavo/vek0005l.005");
  std::string p = pad(qxb::upper_copy(tmp / "tavo/vek0005?.???"));
  // The result is the number of files deleted: vek0005r.005 and VEK0005A.001. The link
  // vek0005l.005 fits the pattern too, but links are passed over.
  EXPECT_EQ(mwldrm_(p.data(), p.size()), 2);
  EXPECT_FALSE(fs::exists(tmp / "tavo/vek0005r.005"));
  EXPECT_FALSE(fs::exists(tmp / "tavo/VEK0005A.001"));
  EXPECT_TRUE(fs::exists(tmp / "tavo/vek0005.dat"));
  EXPECT_TRUE(fs::exists(tmp / "tavo/vek0006r.005"));
  EXPECT_TRUE(fs::exists(tmp / "tavo/sub/vek0005r.005"));
  EXPECT_TRUE(fs::exists(fs::symlink_status(tmp / "tavo/vek0005l.005")));
  EXPECT_TRUE(fs::exists(tmp / "target.005"));
  // A wildcard in the directory part is not expanded, so nothing is deleted and the count is 0.
  std::string wild_dir = pad(tmp / "*/vek0006r.005");
  EXPECT_EQ(mwldrm_(wild_dir.data(), wild_dir.size()), 0);
  EXPECT_TRUE(fs::exists(tmp / "tavo/vek0006r.005"));
}

TEST_F(FilesTest, BusyDirectoriesHoldAnOpenFile) {
  fs::create_directories(tmp / "cov");
  write_file(tmp / "cov/arc", "x");
  std::string cov = pad(qxb::upper_copy(tmp / "cov"));
  EXPECT_EQ(dirbusy_(cov.data(), cov.size()), 0);
  int32_t ch = 0;
  // The open channel alone makes the directory busy (-2), and closing it brings the answer back to
  // 0.
  ASSERT_EQ(mopen(ch, tmp / "cov/arc", 1), 0);
  EXPECT_EQ(dirbusy_(cov.data(), cov.size()), -2);
  mclose_(&ch);
  EXPECT_EQ(dirbusy_(cov.data(), cov.size()), 0);
  // Forces the busy answer for a path with no file open in it, so callers can be tested against
  // it.
  qt::set_busy_path("cov");
  EXPECT_EQ(dirbusy_(cov.data(), cov.size()), -2);
}

TEST_F(FilesTest, SameFileUnderTwoSpellingsAndItsStatusWords) {
  write_file(tmp / "Roads.dir", "12345");
  // The first two spellings both lead to Roads.dir and compare as the same file, 0; different
  // files give 1.
  std::string a = pad(tmp / "ROADS.DIR"), b = pad(tmp / "roads.dir"), c = pad(tmp / "other");
  EXPECT_EQ(kmpfnm_(a.data(), b.data(), a.size(), b.size()), 0);
  EXPECT_EQ(kmpfnm_(a.data(), c.data(), a.size(), c.size()), 1);
  // With no entry on disk to resolve to, the names themselves are compared without regard to case.
  std::string n1 = pad(tmp / "x/NEW"), n2 = pad(tmp / "X/new");
  EXPECT_EQ(kmpfnm_(n1.data(), n2.data(), n1.size(), n2.size()), 0);  // neither exists
  int32_t words[13] = {}, st = 9;
  statf_(a.data(), words, &st, a.size());
  EXPECT_EQ(st, 0);
  // Counted from 0, word 4 is the owner's user id and word 7 the size in bytes, here the 5
  // characters written above.
  EXPECT_EQ(words[4], static_cast<int32_t>(::getuid()));
  EXPECT_EQ(words[7], 5);
  statf_(c.data(), words, &st, c.size());
  EXPECT_EQ(st, -1);
}

TEST_F(FilesTest, LogLinesAreAppendedToTheCoverageLog) {
  fs::create_directories(tmp / "ws/roads");
  // The line is padded to 80 characters, but its trailing blanks must not reach the log.
  std::string cov = pad(tmp / "ws/roads"), line = pad("indexitem ROADS.PAT AREA", 80);
  // The first call makes the log file, and the second adds to it without replacing it.
  mrklog_(cov.data(), line.data(), cov.size(), line.size());
  mrklog_(cov.data(), line.data(), cov.size(), line.size());
  EXPECT_EQ(read_file(tmp / "ws/roads/log"), "indexitem ROADS.PAT AREA\nindexitem ROADS.PAT AREA\n");
}

TEST_F(FilesTest, InjectedFailuresReachEveryStatus) {
  fs::create_directories(tmp / "d");
  write_file(tmp / "f", "x");
  // Each case names a routine and a call that would succeed without the fault, so a result of -77
  // can only come from the injection.
  struct Case {
    const char *routine;
    int32_t (*call)(const std::string &dir);
  };
  const Case cases[] = {
      {"mopen_", [](const std::string &d) { int32_t ch = 0; return mopen(ch, d + "/f", 1); }},
      {"mcreat_", [](const std::string &d) { int32_t ch = 0; return mcreat(ch, d + "/g"); }},
      {"mcopy_", [](const std::string &d) { return two_paths(mcopy_, d + "/f", d + "/h"); }},
      {"acopy_", [](const std::string &d) { return two_paths(acopy_, d + "/f", d + "/h"); }},
      {"mrenam_", [](const std::string &d) { return two_paths(mrenam_, d + "/f", d + "/h"); }},
      {"mdelet_", [](const std::string &d) { return one_path(mdelet_, d + "/f"); }},
      {"adelet_", [](const std::string &d) { return one_path(adelet_, d + "/f"); }},
      {"dcreat_", [](const std::string &d) { return one_path(dcreat_, d + "/e"); }},
      {"ddelet_", [](const std::string &d) { return one_path(ddelet_, d + "/d"); }},
      {"drenam_", [](const std::string &d) { return two_paths(drenam_, d + "/d", d + "/e"); }},
      {"dcopyf_", [](const std::string &d) { return two_paths(dcopyf_, d + "/d", d + "/e"); }},
      {"mexist_", [](const std::string &d) { return mexist(d + "/f"); }},
      {"dexist_", [](const std::string &d) { return dexist(d + "/d"); }},
      {"setacl_", [](const std::string &d) { std::string f = pad(d + "/f"); return setacl_(f.data(), f.size()); }},
      {"mtouch_", [](const std::string &d) { return mtouchC((d + "/f").c_str()); }},
      {"dopen_", [](const std::string &d) {
         std::string f = pad(d + "/d");
         int32_t h = 0, st = 0;
         // dopen_ returns its result through the status argument, so the wrapper hands that back
         // and ignores the handle.
         dopen_(f.data(), &h, &st, f.size());
         return st;
       }},
  };
  for (const auto &c : cases) {
    // Faults are cleared in each pass so that one left unused cannot strike in a later case.
    qt::clear_faults();
    // The fault is named after the routine with the trailing underscore, and it must also reach a
    // value form such as mtouchC.
    qt::fail_call(c.routine, 1, -77);
    EXPECT_EQ(c.call(tmp.path()), -77) << c.routine;
    // Nothing was done: the files are as they were.
    EXPECT_TRUE(fs::exists(tmp / "f")) << c.routine;
    EXPECT_TRUE(fs::is_directory(tmp / "d")) << c.routine;
    // These are the targets that the create, copy and rename cases would have made.
    EXPECT_FALSE(fs::exists(tmp / "g") || fs::exists(tmp / "h") || fs::exists(tmp / "e")) << c.routine;
  }
}

}  // namespace

namespace {

// A copy or rename by name sees records a fixed-record channel still holds
// in its buffer.
TEST_F(FilesTest, CopiesAndRenamesByNameSeeRecordsStillBuffered) {
  const std::string data = pad(tmp / "table.dat"), copy = pad(tmp / "copy.dat"),
                    moved = pad(tmp / "moved.dat");
  int32_t ch = 0, st = 99, len = 8, rec = 1;
  // Creates a file of 8-byte records; iwrite_ then addresses it by record number, starting at 1.
  icreat_(&ch, data.data(), &len, &st, data.size());
  ASSERT_EQ(st, 0);
  const char bytes[9] = "ABCDEFGH";
  iwrite_(&ch, bytes, &len, &rec, &st);
  ASSERT_EQ(st, 0);
  // The channel is still open and has not been flushed by the test, so the copy itself must bring
  // the buffered record to disk before it reads the file.
  mcopy_(data.data(), copy.data(), &st, data.size(), copy.size());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(read_file(tmp / "copy.dat"), "ABCDEFGH");
  rec = 2;
  iwrite_(&ch, bytes, &len, &rec, &st);
  // The second record is still pending when the file gets its new name. Both records, 2 * 8 = 16
  // bytes, must be found under that name before iclose_ is called.
  mrenam_(data.data(), moved.data(), &st, data.size(), moved.size());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(read_file(tmp / "moved.dat"), "ABCDEFGHABCDEFGH");
  iclose_(&ch);
}

}  // namespace
