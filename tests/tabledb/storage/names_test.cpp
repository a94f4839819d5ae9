// File names of a tavo directory in both styles, owner fields that cannot
// name a file, and the style decision with its cache.
#include "qxbase/names.h"

#include "storage_fixture.hpp"
#include "tabledb/storage_routines.hpp"

namespace storage_test {
namespace {

class FileNameTest : public StorageTest {
 protected:
  std::string dir_file(std::string_view dir, std::string_view owner) {
    Path out;
    tavbd0_(dir.data(), owner.data(), out.data, dir.size(), owner.size(), out.size());
    return out.str();
  }
  std::string internal(std::string_view owner, bool style83, int32_t number) {
    Field<8> out;
    const int32_t flag = style83 ? -1 : 0;
    tavbp0_(owner.data(), &flag, &number, out.data, owner.size(), out.size());
    return out.str();
  }
  std::string table_file(std::string_view internal, std::string_view dir, int32_t kind) {
    Path out;
    tavbf0_(internal.data(), dir.data(), &kind, out.data, internal.size(), dir.size(), out.size());
    return out.str();
  }
  static std::string upper(std::string s) { return qxb::upper_copy(s); }
};

TEST_F(FileNameTest, EightThreeStyleNamesTheOwnersFilesWithExtensions) {
  touch(tavo() + "/vek.dir");
  EXPECT_EQ(dir_file(tavo(), "vek"), tavo() + "/vek.dir");
  EXPECT_EQ(internal("vek", true, 11), "VEK0011");
  EXPECT_EQ(table_file("VEK0011", tavo(), 1), upper(tavo() + "/vek0011.dat"));
  EXPECT_EQ(table_file("VEK0011", tavo(), 2), upper(tavo() + "/vek0011.nit"));
  EXPECT_EQ(table_file("VEK0011", tavo(), 4), upper(tavo() + "/vek0011.his"));
  EXPECT_EQ(table_file("VEK0011", tavo(), 5), upper(tavo() + "/vek0011.sav"));
  EXPECT_EQ(table_file("VEK0011", tavo(), 6), upper(tavo() + "/vek0011.acc"));
}

TEST_F(FileNameTest, LongStyleNamesTheOwnersFilesWithoutDots) {
  touch(tavo() + "/vekdr9");
  EXPECT_EQ(dir_file(tavo(), "vek"), tavo() + "/vekdr9");
  EXPECT_EQ(internal("vek", false, 11), "VEK011");
  EXPECT_EQ(table_file("VEK011", tavo(), 1), upper(tavo() + "/vek011dat"));
  EXPECT_EQ(table_file("VEK011", tavo(), 2), upper(tavo() + "/vek011nit"));
}

TEST_F(FileNameTest, AnOwnerOfFourCharactersPutsItsFourthInPlaceOfTheThird) {
  touch(tavo() + "/abd.dir");
  EXPECT_EQ(dir_file(tavo(), "abcd    "), tavo() + "/abd.dir");
  EXPECT_EQ(internal("abcd", true, 0), "ABD0000");
  // Eight-character owner fields holding three characters are taken as is.
  EXPECT_EQ(dir_file(tavo(), "abd     "), tavo() + "/abd.dir");
}

TEST_F(FileNameTest, OwnersAndInternalNamesThatCannotNameAFileGiveBlankPaths) {
  for (std::string_view owner :
       {"../", "a/b", "..\\x", "v k", "   ", "", "ab", "v*k", "a\x01z", "ab.d", "vek/x"}) {
    EXPECT_EQ(dir_file(tavo(), owner), "") << owner;
    EXPECT_EQ(internal(owner, true, 1), "") << owner;
  }
  EXPECT_EQ(dir_file(tavo(), "a$_"), tavo() + "/a$_dr9");
  for (std::string_view name : {"../X0001", "VEK/0001", "VEK.0001", "", "VEK 0001"})
    EXPECT_EQ(table_file(name, tavo(), 1), "") << name;
  // Kinds without a file suffix.
  for (int32_t kind : {0, 3, 7, -1}) EXPECT_EQ(table_file("VEK0001", tavo(), kind), "") << kind;
}

TEST_F(FileNameTest, TheDirectoryFileOpenFailsForABlankPath) {
  int32_t unit = 0, st = 0;
  const int32_t access = 1;
  tavod0_("    ", &access, &unit, &st, 4);
  EXPECT_NE(st, 0);
}

class StyleTest : public StorageTest {
 protected:
  int32_t decide(std::string_view owner, const std::string &dir) {
    int32_t d = 7;
    tavo83_(owner.data(), dir.data(), &d, owner.size(), dir.size());
    return d;
  }
};

TEST_F(StyleTest, TheOwnersFilesDecideFirstThenTheWorkspaceThenTheDefault) {
  touch(tavo() + "/vek.dir");
  EXPECT_EQ(decide("vek", tavo()), -1);

  const std::string ws2 = tmp / "ws2", t2 = ws2 + "/tavo";
  fs::create_directories(t2);
  touch(t2 + "/vekdr9");
  EXPECT_EQ(decide("vek", t2), 0);

  // Neither file: a coverage of the workspace holding TIC.DBF means long.
  const std::string ws3 = tmp / "ws3", t3 = ws3 + "/tavo";
  fs::create_directories(t3);
  fs::create_directories(ws3 + "/roads");
  touch(ws3 + "/roads/tic.dbf");
  qxb::testing::set_default_83(true);
  EXPECT_EQ(decide("vek", t3), 0);

  // Nothing tells: the system default.
  const std::string ws4 = tmp / "ws4", t4 = ws4 + "/tavo";
  fs::create_directories(t4);
  fs::create_directories(ws4 + "/roads");
  touch(ws4 + "/roads/arc.vkx");
  EXPECT_EQ(decide("vek", t4), -1);
  const std::string ws5 = tmp / "ws5", t5 = ws5 + "/tavo";
  fs::create_directories(t5);
  qxb::testing::set_default_83(false);
  EXPECT_EQ(decide("vek", t5), 0);
}

TEST_F(StyleTest, ADecisionIsCachedForTheDirectoryWhateverTheOwner) {
  fs::create_directories(ws() + "/roads");
  touch(ws() + "/roads/TDENV");
  qxb::testing::set_default_83(true);
  EXPECT_EQ(decide("vek", tavo()), 0);
  // Another owner with its own 8.3 directory file, and another spelling of
  // the directory: the cached decision stands.
  touch(tavo() + "/abc.dir");
  EXPECT_EQ(decide("abc", tavo()), 0);
  EXPECT_EQ(decide("abc", qxb::upper_copy(tavo()) + "/"), 0);
  // Until the cache is emptied.
  resettavo83_();
  EXPECT_EQ(decide("abc", tavo()), -1);
}

TEST_F(StyleTest, TheFiftyFirstDirectoryOverwritesTheFirstCacheEntry) {
  std::vector<std::string> dirs;
  for (int i = 1; i <= 51; ++i) {
    dirs.push_back(tmp / ("w" + std::to_string(i)) + "/tavo");
    fs::create_directories(dirs.back());
    touch(dirs.back() + "/vek.dir");
  }
  for (int i = 0; i < 50; ++i) ASSERT_EQ(decide("vek", dirs[i]), -1);
  // Turn the first two directories to long style; both stay cached.
  for (int i : {0, 1}) {
    fs::remove(dirs[i] + "/vek.dir");
    touch(dirs[i] + "/vekdr9");
  }
  EXPECT_EQ(decide("vek", dirs[0]), -1);
  EXPECT_EQ(decide("vek", dirs[1]), -1);
  // The 51st directory takes entry 1; the first is then decided afresh in
  // entry 2, which drops the second, decided afresh in entry 3.
  EXPECT_EQ(decide("vek", dirs[50]), -1);
  EXPECT_EQ(decide("vek", dirs[0]), 0);
  EXPECT_EQ(decide("vek", dirs[1]), 0);
  // Entry 4 is still the fourth directory's.
  fs::remove(dirs[3] + "/vek.dir");
  touch(dirs[3] + "/vekdr9");
  EXPECT_EQ(decide("vek", dirs[3]), -1);
}

}  // namespace
}  // namespace storage_test
