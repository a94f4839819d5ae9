// The value-argument twins of the storage, path and name routines: the same
// answers as their routines, out strings trimmed and NUL-terminated, the
// in-place path of tavbd0C, and the record readers' length check.
#include <array>
#include <cstring>

#include "storage_fixture.hpp"

namespace storage_test {
namespace {

class StorageTwinsTest : public StorageTest {
 protected:
  // The one record lists table ROADS under the internal name VEK0000, which is why the data file
  // looked up below is VEK0000.DAT and not ROADS.DAT.
  void SetUp() override {
    StorageTest::SetUp();
    touch(tavo() + "/vek.dir");
    write_dir_file(tavo() + "/vek.dir", {table_rec("ROADS", "VEK0000")});
  }
};

TEST_F(StorageTwinsTest, OutStringsAreTheRoutinesFieldsTrimmedAndNulTerminated) {
  std::array<char, 256> path;
  // With x in every byte, the only NUL is the one after "junk". The longer path overwrites it, so
  // the string comparison holds only if the twin writes a terminator of its own.
  path.fill('x');
  std::strcpy(path.data(), "junk");
  tavbd0C(tavo().c_str(), "vek", path.data());
  EXPECT_STREQ(path.data(), (tavo() + "/vek.dir").c_str()) << "written in place";

  std::array<char, 256> loc;
  EXPECT_EQ(tavlocC("roads", tavo().c_str(), "vek", loc.data()), 0);
  EXPECT_STREQ(loc.data(), qxb::upper_copy(tavo() + "/VEK0000.DAT").c_str());
  EXPECT_EQ(tavlocC("NOSUCH", tavo().c_str(), "vek", loc.data()), -1);

  std::array<char, 256> full;
  tavfulC(tavo().c_str(), "vek", "ROADS", full.data());
  std::array<char, 256> dir;
  std::array<char, 9> owner;
  std::array<char, 36> table;
  tavpthC(full.data(), dir.data(), owner.data(), table.data());
  EXPECT_STREQ(dir.data(), qxb::upper_copy(tavo()).c_str());
  EXPECT_STREQ(owner.data(), "VEK");
  EXPECT_STREQ(table.data(), "ROADS");

  std::array<char, 256> temp;
  tavtmpC(tavo().c_str(), "vek", temp.data());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(std::string(temp.data()).rfind("$$TEMP", 0), 0u) << temp.data();
}

TEST_F(StorageTwinsTest, TableTestsReturnTheirRoutinesResults) {
  EXPECT_EQ(tavexfC("ROADS", tavo().c_str(), "vek"), 1);
  EXPECT_EQ(tavexfC("NOSUCH", tavo().c_str(), "vek"), 0);
  // The order matters: the mark reads 0, is set by tavasfC and then reads 1. A table that does not
  // exist gives -3 here, but 0 from tavexfC.
  EXPECT_EQ(tavasqC("ROADS", tavo().c_str(), "vek"), 0);
  EXPECT_EQ(tavasfC("ROADS", tavo().c_str(), "vek", 1), 0);
  EXPECT_EQ(tavasqC("ROADS", tavo().c_str(), "vek"), 1);
  EXPECT_EQ(tavasqC("NOSUCH", tavo().c_str(), "vek"), -3);
}

TEST_F(StorageTwinsTest, DirectoryRecordsAreReadOnlyWithTheirOwnRecordLength) {
  int32_t unit = 0;
  ASSERT_EQ(tavod0C((tavo() + "/vek.dir").c_str(), 1, &unit), 0);
  DirRec rec;
  EXPECT_EQ(irddirC(unit, &rec, qxf::tav::kDirRecLen, 1), 0);
  EXPECT_EQ(text(rec.name), "ROADS");

  std::array<unsigned char, 100> small;
  // The 100 bytes are fewer than either a directory record (380) or an item record (144), so both
  // readers must refuse. The pattern makes a partial read visible.
  small.fill(0xAB);
  EXPECT_EQ(irddirC(unit, small.data(), 100, 1), -1);
  EXPECT_EQ(irditmC(unit, small.data(), 100, 1), -1);
  for (unsigned char b : small) ASSERT_EQ(b, 0xAB) << "nothing read into a short buffer";
  // The unit is closed before the same variable is handed to the next open, which must fail on an
  // empty path.
  iclose_(&unit);
  EXPECT_NE(tavod0C("", 1, &unit), 0);
}

}  // namespace
}  // namespace storage_test
