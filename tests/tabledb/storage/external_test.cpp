// External tables: stored paths made and resolved, the data path of a named
// table, and the existence answers for tables whose real file is elsewhere.
#include "qxbase/testing.hpp"
#include "storage_fixture.hpp"
#include "tabledb/storage_routines.hpp"

namespace storage_test {
namespace {

// The routine rewrites the path in place, so the same buffer is its input and its output. An empty
// result means that the stored path was refused.
std::string resolve(std::string_view tavo_dir, std::string_view stored) {
  Path p(stored);
  tavnp0_(tavo_dir.data(), p.data, tavo_dir.size(), p.size());
  return p.str();
}

// The opposite direction of resolve(): takes a real path and gives the form that is stored for it.
std::string stored_form(std::string_view tavo_dir, std::string_view path) {
  Path out;
  tavxn0_(tavo_dir.data(), path.data(), out.data, tavo_dir.size(), path.size(), out.size());
  return out.str();
}

// A leading ../ means the parent of the tavo directory, a bare name lies inside that directory,
// and an absolute path is taken as it is. Backslashes count as slashes in all of them, so paths
// stored in either style lead to the same file.
TEST(StoredPathTest, StoredPathsResolveAgainstTheTavoDirectoryOrItsParent) {
  struct Case {
    const char *tavo, *stored, *expected;
  };
  const Case cases[] = {
      {"/ws/tavo", "../cov/arc.dat", "/ws/cov/arc.dat"},
      {"/ws/tavo", "..\\cov\\arc.dat", "/ws/cov/arc.dat"},
      {"/ws/tavo", "x.dat", "/ws/tavo/x.dat"},
      {"/ws/tavo", "/data/sets/arc.dat", "/data/sets/arc.dat"},
      {"/ws/tavo", "\\data\\arc.dat", "/data/arc.dat"},
      // The relative default tavo directory: "../" is relative to the
      // workspace, the current directory.
      {"TAVO", "../cov/arc.dat", "cov/arc.dat"},
      {"tavo", "x.dat", "tavo/x.dat"},
  };
  for (const Case &c : cases) EXPECT_EQ(resolve(c.tavo, c.stored), c.expected) << c.stored;
}

// The first path is given with its length of 15, because a plain literal would end at the embedded
// null and hide the character under test. The last one ends in DEL, which is refused like the
// codes below the blank.
TEST(StoredPathTest, StoredPathsWithControlCharactersAreRefused) {
  for (std::string_view bad : {std::string_view("../cov\0/arc.dat", 15), std::string_view("a\nb"),
                               std::string_view("\tx.dat"), std::string_view("x\x7f")})
    EXPECT_EQ(resolve("/ws/tavo", bad), "") << bad;
}

// Only a file in a directory directly beside tavo gets the short form. The parents are compared
// without regard to case, so /WS and /ws match. A file under another root, or one level deeper as
// in /ws/a/b, keeps its absolute path.
TEST(StoredPathTest, AFileBesideTheTavoDirectoryIsStoredRelativeAndLowerCase) {
  EXPECT_EQ(stored_form("/WS/tavo", "/ws/COV/ARC.DAT"), "../cov/arc.dat");
  EXPECT_EQ(stored_form("/ws/tavo", "\\ws\\cov\\pat.vkx"), "../cov/pat.vkx");
  EXPECT_EQ(stored_form("/ws/tavo", "/other/cov/arc.dat"), "/other/cov/arc.dat");
  EXPECT_EQ(stored_form("/ws/tavo", "/ws/a/b/arc.dat"), "/ws/a/b/arc.dat");
  // And what is stored resolves to the same file, ignoring case.
  EXPECT_EQ(resolve("/ws/tavo", stored_form("/ws/tavo", "/ws/cov/arc.dat")), "/ws/cov/arc.dat");
}

// Five directory entries cover the outcomes. PLAIN is an ordinary table; the others carry the
// external mark XX, which means that their own data file holds only the path of the real one.
// ROADS.PAT leads to an existing file, LOST.PAT to a missing one, NOPATH.PAT has no path record,
// and BAD.PAT has one that is refused.
class ExternalTableTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    touch(tavo() + "/vek.dir");  // 8.3 style
    fs::create_directories(ws() + "/roads");
    DirRec plain = table_rec("PLAIN", "VEK0000");
    DirRec ext = table_rec("ROADS.PAT", "VEK0001");
    std::memcpy(ext.external_mark, "XX", 2);
    DirRec lost = table_rec("LOST.PAT", "VEK0002");
    std::memcpy(lost.external_mark, "XX", 2);
    DirRec nopath = table_rec("NOPATH.PAT", "VEK0003");
    std::memcpy(nopath.external_mark, "XX", 2);
    DirRec bad = table_rec("BAD.PAT", "VEK0004");
    std::memcpy(bad.external_mark, "XX", 2);
    write_dir_file(tavo() + "/vek.dir", {plain, ext, lost, nopath, bad});
    write_path_record(tavo() + "/VEK0001.DAT", "../roads/pat.vkx");
    touch(ws() + "/roads/pat.vkx");
    write_path_record(tavo() + "/VEK0002.DAT", "../roads/gone.vkx");
    write_path_record(tavo() + "/VEK0004.DAT", "../roads/pat.vkx\x01");
  }
  // Answers are 1 for an ordinary table, 2 for an external table whose real file exists, -1 for
  // one whose real file cannot be reached, and 0 for no such table. The initial 9 is none of
  // these.
  int32_t exists(std::string_view name, std::string_view owner = "vek") {
    int32_t flag = 9;
    const std::string dir = tavo();
    tavexf2_(name.data(), dir.data(), owner.data(), &flag, name.size(), dir.size(), owner.size());
    return flag;
  }
  int32_t locate(std::string_view name, std::string &path) {
    // The starting text shows whether a failing call wrote to the output path: on a failure it
    // must come back unchanged.
    Path out("untouched");
    int32_t st = 9;
    const std::string dir = tavo();
    tavloc_(name.data(), dir.data(), "vek", out.data, &st, name.size(), dir.size(), 3, out.size());
    path = out.str();
    return st;
  }
};

TEST_F(ExternalTableTest, ExistenceTellsTablesAndExternalTablesApart) {
  EXPECT_EQ(exists("PLAIN"), 1);
  EXPECT_EQ(exists("plain"), 1);  // compared upper-cased
  EXPECT_EQ(exists("NONE"), 0);
  EXPECT_EQ(exists("ROADS.PAT"), 2);
  EXPECT_EQ(exists("LOST.PAT"), -1);
  EXPECT_EQ(exists("NOPATH.PAT"), 0);  // its own data file is missing
  EXPECT_EQ(exists("BAD.PAT"), -1);    // a refused stored path resolves to nothing
  // No directory file for the owner, or an owner that cannot name one.
  EXPECT_EQ(exists("PLAIN", "abc"), 0);
  EXPECT_EQ(exists("PLAIN", "../"), 0);
}

// The suffix {H} moves the question from the table to its history file, here VEK0000.HIS. The
// answer for PLAIN turns from 0 to 1 once that file is created, while NONE has no directory entry
// and stays at 0.
TEST_F(ExternalTableTest, AHistoryQualifiedNameAsksForTheHistoryFile) {
  EXPECT_EQ(exists("PLAIN{H}"), 0);
  touch(tavo() + "/VEK0000.HIS");
  EXPECT_EQ(exists("PLAIN{H}"), 1);
  EXPECT_EQ(exists("NONE{H}"), 0);
}

// An ordinary table gives its own data path, upper-cased as a whole, directory included. An
// external table gives the resolved path with its case kept.
TEST_F(ExternalTableTest, TheDataPathOfANamedTableResolvesExternalTables) {
  std::string path;
  EXPECT_EQ(locate("plain", path), 0);
  EXPECT_EQ(path, qxb::upper_copy(tavo() + "/vek0000.dat"));
  EXPECT_EQ(locate("ROADS.PAT", path), 0);
  EXPECT_EQ(path, ws() + "/roads/pat.vkx");
  // A missing real file is still its path.
  EXPECT_EQ(locate("LOST.PAT", path), 0);
  EXPECT_EQ(path, ws() + "/roads/gone.vkx");
  EXPECT_TRUE(logged().empty());

  // An unknown name is an ordinary answer: status -1, the path left alone and nothing logged.
  EXPECT_EQ(locate("NONE", path), -1);
  EXPECT_EQ(path, "untouched");
  EXPECT_TRUE(logged().empty());
}

TEST_F(ExternalTableTest, AnUnreadablePathRecordIsReportedWithTheOwnDataPath) {
  std::string path;
  EXPECT_EQ(locate("NOPATH.PAT", path), -1);
  EXPECT_EQ(path, "untouched");
  const std::string own = qxb::upper_copy(tavo() + "/vek0003.dat");
  // The message names the table's own data file, the one that should have held the path, since no
  // real file is known at this point.
  EXPECT_EQ(logged(), std::vector<std::string>{"TAVLOC: Unable to open " + own});
  EXPECT_EQ(qxb::testing::messages().back().severity, 2);

  // Without clearing, the message for NOPATH.PAT would be counted along with the one for BAD.PAT.
  qxb::testing::clear_messages();
  EXPECT_EQ(locate("BAD.PAT", path), -1);
  EXPECT_EQ(logged().size(), 1u);
}

// The names run through the successful and the failing outcomes of both routines, since an early
// return is where a file could stay open. The count is taken after SetUp, so only files left open
// by these calls can change it.
TEST_F(ExternalTableTest, EveryFileOpenedIsClosedAgain) {
  const int before = qxb::testing::open_file_count();
  std::string path;
  for (const char *name : {"PLAIN", "ROADS.PAT", "LOST.PAT", "NOPATH.PAT", "BAD.PAT", "NONE"}) {
    exists(name);
    locate(name, path);
  }
  EXPECT_EQ(qxb::testing::open_file_count(), before);
}

}  // namespace
}  // namespace storage_test
