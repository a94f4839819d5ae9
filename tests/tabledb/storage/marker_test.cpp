// The storage-manager marker: set, cleared, asked, and the warnings when the
// directory file or the table is missing or the write fails.
#include "qxbase/testing.hpp"
#include "storage_fixture.hpp"
#include "tabledb/storage_routines.hpp"

namespace storage_test {
namespace {

// Drives the marker routines tavasf_ (set) and tavasq_ (ask) against a directory file of two
// tables that SetUp writes anew for each test. ask() and set() preload their result variable with
// 9, so a routine that stores no result shows up as a wrong value. The tests change or query the
// marker by table name, then read the stored record back or compare the logged texts. Messages
// pile up, so the log is emptied between cases.
class MarkerTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    DirRec a = table_rec("ROADS", "VEK0000");
    a.write_time = 5;
    write_dir_file(dir_file(), {a, table_rec("RIVERS", "VEK0001")});
    qxb::testing::clear_messages();
  }
  std::string dir_file() const { return tavo() + "/vek.dir"; }
  int32_t ask(std::string_view name, std::string_view owner = "vek") {
    int32_t r = 9;
    const std::string d = tavo();
    tavasq_(name.data(), d.data(), owner.data(), &r, name.size(), d.size(), owner.size());
    return r;
  }
  int32_t set(std::string_view name, int32_t flag, std::string_view owner = "vek") {
    int32_t st = 9;
    const std::string d = tavo();
    tavasf_(name.data(), d.data(), owner.data(), &flag, &st, name.size(), d.size(), owner.size());
    return st;
  }
  // Reads record n, counted from 1, straight from the file, so that a test sees the stored bytes
  // and not just what tavasq_ answers.
  DirRec record(int32_t n) {
    DirRec r;
    int32_t unit = 0, st = 0;
    const int32_t access = 1;
    const std::string p = dir_file();
    tavod0_(p.data(), &access, &unit, &st, p.size());
    irddir_(&unit, &r, &qxf::tav::kDirRecLen, &n, &st);
    iclose_(&unit);
    EXPECT_EQ(st, 0);
    return r;
  }
};

TEST_F(MarkerTest, TheMarkerIsSetClearedAndAskedByTableName) {
  EXPECT_EQ(ask("ROADS"), 0);
  EXPECT_EQ(set("roads", 1), 0);
  // The marker fills its 8 bytes with no terminator, so the length must be given or the string
  // would run on into the next field.
  EXPECT_EQ(std::string(record(1).marker, 8), "VARDOMEX");
  EXPECT_NE(record(1).write_time, 5);  // the write renewed the stamps
  EXPECT_EQ(ask("roads"), 1);
  EXPECT_EQ(ask("RIVERS"), 0);

  // Any other flag leaves the marker as it is.
  EXPECT_EQ(set("ROADS", 2), 0);
  EXPECT_EQ(ask("ROADS"), 1);
  EXPECT_EQ(set("ROADS", 0), 0);
  EXPECT_EQ(std::string(record(1).marker, 8), "        ");
  EXPECT_EQ(ask("ROADS"), 0);
  EXPECT_TRUE(logged().empty());
}

TEST_F(MarkerTest, AskingWarnsWithTheDirectoryFilePath) {
  // A missing table and a missing directory file both give -3; only the message text tells them
  // apart.
  EXPECT_EQ(ask("NONE"), -3);
  EXPECT_EQ(logged(),
            std::vector<std::string>{"Unable to read directory file " + dir_file() + "."});
  qxb::testing::clear_messages();
  EXPECT_EQ(ask("ROADS", "abc"), -3);
  EXPECT_EQ(logged(),
            std::vector<std::string>{"Unable to open directory file " + tavo() + "/abc.dir."});
  EXPECT_EQ(qxb::testing::messages().back().severity, 2);
}

TEST_F(MarkerTest, SettingWarnsWithFixedTexts) {
  EXPECT_EQ(set("NONE", 1), -3);
  EXPECT_EQ(logged(), std::vector<std::string>{"Unable to read directory file."});
  qxb::testing::clear_messages();
  EXPECT_EQ(set("ROADS", 1, "abc"), -3);
  EXPECT_EQ(logged(), std::vector<std::string>{"Unable to open directory file file."});
  qxb::testing::clear_messages();
  // The write fails with -4 but set() still returns -3: the caller gets the routine's own code,
  // not the status of the failed call.
  qxb::testing::fail_call("iwrite_", 1, -4);
  EXPECT_EQ(set("ROADS", 1), -3);
  EXPECT_EQ(logged(), std::vector<std::string>{"Unable to write to directory file."});
  EXPECT_EQ(ask("ROADS"), 0);
  // The directory file was closed on every way out.
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

}  // namespace
}  // namespace storage_test
