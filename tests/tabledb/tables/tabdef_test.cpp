// Table definition, erase, rename, the paths of a channel's files, external
// tables, item index files and XML companions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/files.hpp"
#include "tabledb/trnstate.hpp"
#include "tables_fixture.hpp"
#include "tabledb/storage_routines.hpp"

namespace tables_test {
namespace {

using TableDefTest = TablesTest;

// Creates the file or cuts it to one byte. Either way its modification time becomes now, which the
// index age tests rely on.
void touch(const std::string &path) {
  std::ofstream(path) << "x";
}

// The definition takes its items from the template's open channel. The record is 3 + 8 = 11 bytes,
// rounded to 12; two items are regular, and the redefined R makes the third record. Both channels
// are closed and the copy reopened to show that the layout was stored.
TEST_F(TableDefTest, TemplateGivesItsItemsAndRecordLength) {
  const int32_t t = define("TEMPLATE");
  ASSERT_EQ(add(t, "A", 2, 3), 0);
  ASSERT_EQ(add(t, "B", 6, 8), 0);
  ASSERT_EQ(add(t, "R", 2, 1, "", 1, 1), 0);
  const int32_t ch = define("COPY", t);
  ASSERT_GT(ch, 0);
  EXPECT_EQ(info(ch, 2), 12);
  EXPECT_EQ(info(ch, 4), 2);
  EXPECT_EQ(info(ch, 11), 3);
  EXPECT_EQ(lookup(ch, "R").kind, 2);
  // Info 5 is the table's entry in the directory; the template has entry 1.
  EXPECT_EQ(info(ch, 5), 2);
  tavcls_(&ch);
  tavcls_(&t);
  const Opened r = open("COPY", 1);
  EXPECT_EQ(r.reclen, 12);
  EXPECT_EQ(define("copy"), -1);  // the name exists
}

TEST_F(TableDefTest, RefusedDefinitionLeavesNothingDefined) {
  // No STRCON slot for the pending data-file path.
  std::vector<int> taken;
  while (int s = qxf::trn::reserve_string("x")) taken.push_back(s);
  EXPECT_EQ(define("T"), -1);
  EXPECT_EQ(qxb::testing::messages().back().text, "TAVDEF: STRCON Table Full. NO Free TBUSED.");
  EXPECT_EQ(exists("T"), 0);
  // The slots must be free again before the second half, or define would stop at the full table
  // and not get as far as the items file.
  for (int s : taken) qxf::trn::release_reserved_string(s);
  // The items file cannot be made: the entry is freed again, the slot and
  // the channel given back.
  qxb::testing::fail_call("icreat_", 1, -3);
  EXPECT_EQ(define("T"), -1);
  EXPECT_EQ(exists("T"), 0);
  // Channel 1 is the first one handed out, so it is the one a failed define would have kept.
  EXPECT_EQ(info(1, 7), 0);
  for (int s = 1; s <= qxf::trn::kStrings; ++s) EXPECT_EQ(qxf::trn::string_use(s), 0) << s;
  // The next definition takes the freed entry.
  const int32_t ch = define("T");
  ASSERT_GT(ch, 0);
  EXPECT_EQ(info(ch, 5), 1);
}

// The directory file is compared byte for byte, so a refusal that wrote an entry and then freed it
// would be noticed too.
TEST_F(TableDefTest, ABlankNameIsRefusedWithNothingDefined) {
  const std::string dirfile = tavo + "/vekdr9";
  const qxtest::Bytes before = qxtest::read_bytes(dirfile);
  for (const std::string_view blank : {"", " ", "                                "}) {
    SCOPED_TRACE(testing::Message() << "'" << blank << "'");
    qxb::testing::clear_messages();
    EXPECT_EQ(define(blank), -1);
    ASSERT_FALSE(qxb::testing::messages().empty());
    EXPECT_EQ(qxb::testing::messages().back().tag, "TAVDEF");
    EXPECT_EQ(qxb::testing::messages().back().text, "Blank table name");
    EXPECT_EQ(qxtest::read_bytes(dirfile), before);
    EXPECT_EQ(info(1, 7), 0) << "no channel taken";
  }
}

TEST_F(TableDefTest, StorageManagerModeMarksNewTables) {
  int32_t two = 2;
  // The mode has to be set before the table is made, as the mark is given at definition. tavasq_
  // then finds the table by name, without a channel.
  tavasm_(&two);
  make_table("T");
  Name n("T");
  Path d(tavo);
  Owner o("vek");
  int32_t marked = 0;
  tavasq_(n.data, d.data, o.data, &marked, n.size(), d.size(), o.size());
  EXPECT_EQ(marked, 1);
}

TEST_F(TableDefTest, LongStyleDirectoryHoldsAtMost999Tables) {
  {
    int32_t unit = 0, st = 0, access = 2;
    const std::string p = tavo + "/vekdr9";
    tavod0_(p.data(), &access, &unit, &st, p.size());
    ASSERT_EQ(st, 0);
    // The 999 entries are written straight into the directory file, each a blank record with a
    // name put in, which is enough for define to count it as taken.
    for (int32_t n = 1; n <= 999; ++n) {
      DirRec r = qxf::tav::blank_dirrec();
      qxb::put_field(r.name, sizeof r.name, "T" + std::to_string(n));
      iwtdir_(&unit, &r, &qxf::tav::kDirRecLen, &n, &st);
      ASSERT_EQ(st, 0);
    }
    // The unit must be closed here, or it would still count in the open-file check at the end.
    iclose_(&unit);
  }
  qxb::testing::clear_messages();
  EXPECT_EQ(define("ONE-TOO-MANY"), 0);  // the fatal message ends the call
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().text, "DIRECTORY FULL");
  EXPECT_EQ(qxb::testing::messages().back().tag, "TAVDEF");
  // The fatal message leaves define midway, and the directory file it had open must be closed all
  // the same.
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

// The names are collected while the channels are open, since the name routines take a channel. U
// is there to show that a neighbour's files survive.
TEST_F(TableDefTest, EraseDeletesTheTablesFilesByTheirExactNames) {
  make_table("T");
  make_table("U");
  const Opened r = open("T", 1);
  const std::string data = file_of(r.channel, 1);
  const std::string items = file_of(r.channel, 2);
  const std::string his = file_of(r.channel, 4);
  Path index;
  int32_t ch = r.channel, one = 1, three = 3, kind1 = 1;
  tavxnm_(&ch, &one, index.data, index.size());
  Path second;
  tavynm_(&ch, &three, second.data, &kind1, second.size());
  Path xml;
  tavxml_nam_(&ch, xml.data, xml.size());
  tavcls_(&ch);
  const Opened u = open("U", 1);
  Path other_index;
  ch = u.channel;
  tavxnm_(&ch, &one, other_index.data, other_index.size());
  tavcls_(&ch);
  // The files that must go are planted beside two that must stay: U's index, and vek000notes,
  // which begins with T's internal name but is not one of its files.
  for (const std::string &p : {his, index.str(), second.str(), xml.str(), other_index.str(),
                               tavo + "/vek000.xml", tavo + "/vek000notes"})
    touch(p);

  EXPECT_EQ(erase("t"), 0);
  EXPECT_EQ(exists("T"), 0);
  for (const std::string &p :
       {data, items, his, index.str(), second.str(), xml.str(), tavo + "/vek000.xml"})
    EXPECT_FALSE(file_exists(p)) << p;
  EXPECT_TRUE(file_exists(other_index.str()));
  EXPECT_TRUE(file_exists(tavo + "/vek000notes"));
  EXPECT_EQ(exists("U"), 1);
  EXPECT_EQ(erase("T"), -1);
}

// The item index deletion of table vek000 (long style) or vek0000 (8.3) on
// a directory of planted files: which go and which stay.
struct IndexDeletion {
  std::string internal;
  std::vector<std::string> deleted, kept;
};

// Plants both lists, runs the deletion once and checks each name. The deletion goes by internal
// name and directory, so the tables need not be open.
void check_index_deletion(const std::string &tavo, const IndexDeletion &d) {
  for (const auto &names : {d.deleted, d.kept})
    for (const std::string &n : names) touch(tavo + "/" + n);
  tavxk0_(d.internal.data(), tavo.data(), d.internal.size(), tavo.size());
  for (const std::string &n : d.deleted) EXPECT_FALSE(std::filesystem::exists(tavo + "/" + n)) << n;
  for (const std::string &n : d.kept) EXPECT_TRUE(std::filesystem::exists(tavo + "/" + n)) << n;
}

TEST_F(TableDefTest, IndexDeletionTakesTheLongStylePatternsAndTheKindLetters) {
  make_table("T");
  make_table("U");
  // The names that go have vek000, four hexadecimal digits and then nothing, one of the letters c,
  // h, i and x, or .cti; upper case matches as well. vek00000001 has five digits, q is no kind
  // letter, and vek0010001 belongs to vek001. vek000.xml goes too, but vek0000.xml, the name
  // tavxml_nam_ gives, is not taken by this call.
  check_index_deletion(
      tavo, {"vek000",
             {"vek0000001", "VEK0000002", "vek0000a1f", "vek0000001c", "vek0000001h",
              "vek0000001i", "vek0000001x", "vek0000001.cti", "vek000abcd.cti", "vek000.xml"},
             {"vek000notes", "vek00000001", "vek0000001q", "vek0010001",
              "vek0000.xml", "vek000dat"}});
}

TEST_F(TableDefTest, RenameRefusesATakenOrMissingName) {
  make_table("A");
  make_table("B");
  // The copies into std::string supply the terminating null that the C interface needs and a
  // string_view does not promise.
  auto rename = [&](std::string_view from, std::string_view to) {
    return tavrnfC(std::string(from).c_str(), std::string(to).c_str(), tavo.c_str(), "vek");
  };
  EXPECT_EQ(rename("A", "B"), -1);
  EXPECT_EQ(rename("NONE", "C"), -1);
  EXPECT_EQ(rename("a", "c"), 0);
  EXPECT_EQ(exists("A"), 0);
  EXPECT_EQ(exists("C"), 1);
  // The record length read under the new name shows that the entry still leads to the table's own
  // files.
  EXPECT_EQ(open("C", 1).reclen, 8);
}

// Making the table external creates the real data file at the given path, so its directory has to
// exist first. From then on info 7 and exists answer 2 for it.
TEST_F(TableDefTest, EmptyTableBecomesExternalOnItsRealDataFile) {
  const int32_t ch = define("EXT");
  ASSERT_EQ(add(ch, "A", 2, 4), 0);
  const std::string cover = ws + "/cov";
  fs::create_directories(cover);
  const std::string real = cover + "/pat";
  EXPECT_EQ(tavxtnC(ch, real.c_str()), 0);
  EXPECT_TRUE(file_exists(real));
  EXPECT_EQ(info(ch, 7), 2);
  EXPECT_NE(info(ch, 1), -9999);
  char path[256];
  // Path 3 is the real data file, while path 1 still names another file. The comparison is made in
  // upper case so that a difference in case does not matter.
  EXPECT_EQ(tavgf0C(ch, 3, path), 0);
  EXPECT_EQ(qxb::upper_copy(path), qxb::upper_copy(real));
  EXPECT_EQ(tavgf0C(ch, 1, path), 0);
  EXPECT_NE(qxb::upper_copy(path), qxb::upper_copy(real));
  tavcls_(&ch);
  EXPECT_EQ(exists("EXT"), 2);
  const Opened r = open("EXT", 1);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.reclen, 4);
  tavcls_(&r.channel);
  // Erasing with flag 1 deletes the real file too.
  EXPECT_EQ(erase("EXT", 1), 0);
  EXPECT_FALSE(file_exists(real));
}

TEST_F(TableDefTest, ChannelFilePathsAndBadChannels) {
  make_table("T");
  const Opened r = open("T", 1);
  char path[256];
  EXPECT_EQ(tavgf0C(r.channel, 2, path), 0);
  EXPECT_NE(std::string(path).find("VEK000NIT"), std::string::npos) << path;
  EXPECT_EQ(tavgf0C(9, 1, path), -1);
  // The buffer still held the items path from the call before, so an empty string shows that the
  // failed call cleared it.
  EXPECT_EQ(std::string(path), "");
  int32_t ch = 9, st = 0;
  tavdrw_(&ch, &st);
  EXPECT_EQ(st, -1);
  ch = r.channel;
  tavdrw_(&ch, &st);
  // The status was -1 after the closed channel, so the 0 must have been written by this second
  // call.
  EXPECT_EQ(st, 0);
}

TEST_F(TableDefTest, IndexFileNamesInTheLongStyle) {
  make_table("T");
  const Opened r = open("T", 1);
  char path[256];
  tavxnmC(r.channel, 10, path);
  // The index name is the internal name vek000 and the item number in four digits, 10 giving 0010.
  // tavcnmC adds c, and tavynmC with kind 2 adds x.
  EXPECT_TRUE(std::string(path).ends_with("vek0000010")) << path;
  tavcnmC(r.channel, 10, path);
  EXPECT_TRUE(std::string(path).ends_with("vek0000010c")) << path;
  tavynmC(r.channel, 10, path, 2);
  EXPECT_TRUE(std::string(path).ends_with("vek0000010x")) << path;
}

class Style83Test : public TablesTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp runs, so that the workspace is already made in the 8.3 style.
    style83 = true;
    TablesTest::SetUp();
  }
};

TEST_F(Style83Test, IndexDeletionTakesTheShortStylePattern) {
  make_table("T");
  make_table("U");
  // Here the pattern is the internal name, one more character and an extension of three, so even
  // vek00001.txt goes. vek0000r.1000 has four characters after the dot, vek0000.dat and
  // vek0000.xml have none before it, and vek0001r.007 belongs to the other table.
  check_index_deletion(tavo, {"vek0000",
                              {"vek0000r.007", "VEK0000C.007", "vek0000h.00a", "vek00001.txt"},
                              {"vek0000.xml", "vek0000r.1000", "vek0001r.007", "vek0000.dat"}});
}

TEST_F(Style83Test, IndexFileNamesInThe83Style) {
  make_table("T");
  const Opened r = open("T", 1);
  char path[256];
  tavxnmC(r.channel, 7, path);
  // In this style the kind letter follows the internal name and the item number becomes the
  // extension, 7 giving 007. The data file's path comes back in upper case, and ends_with is
  // sensitive to case.
  EXPECT_TRUE(std::string(path).ends_with("vek0000r.007")) << path;
  tavcnmC(r.channel, 7, path);
  EXPECT_TRUE(std::string(path).ends_with("vek0000c.007")) << path;
  EXPECT_EQ(tavgf0C(r.channel, 1, path), 0);
  EXPECT_TRUE(std::string(path).ends_with("VEK0000.DAT")) << path;
}

// The index is usable while it is no older than the data file. The test takes it through missing,
// newer and older; in the last state the check itself reports the index and deletes it, so it
// changes the directory as well as answering.
TEST_F(TableDefTest, IndexOlderThanItsDataFileIsObsoleteAndDeleted) {
  make_table("T");
  const Opened r = open("T", 1);
  char index[256];
  tavxnmC(r.channel, 1, index);
  EXPECT_EQ(tavxxfC(r.channel, index), 0);  // missing
  touch(index);
  EXPECT_EQ(tavxxfC(r.channel, index), 1);  // written after the data file
  const std::string data = file_of(r.channel, 1);
  // Moves the data file's time past the index's without changing any record.
  mtouch_(data.data(), data.size());
  qxb::testing::clear_messages();
  EXPECT_EQ(tavxxfC(r.channel, index), 0);
  EXPECT_EQ(qxb::testing::messages().back().text, "Index file is obsolete");
  EXPECT_FALSE(file_exists(index));
}

TEST_F(TableDefTest, CloseOfAKeepIndexesChannelKeepsItsIndexesCurrent) {
  make_table("T");
  // Opened for keeping indexes, the channel must bring the index's date up to the data file's when
  // it closes. Otherwise the check after the next open would find the index older and delete it.
  const Opened r = open("T", 14);
  char index[256];
  tavxnmC(r.channel, 2, index);
  touch(index);
  const std::string data = file_of(r.channel, 1);
  mtouch_(data.data(), data.size());  // the data file changed after the index
  tavcls_(&r.channel);
  const Opened again = open("T", 1);
  EXPECT_EQ(tavxxfC(again.channel, index), 1);
  // Lookups on a table without records never report an index.
  EXPECT_EQ(lookup(again.channel, "B").kind, 1);
}

// The save runs while T is open, and the copy it names in saved has to outlive the erase of T.
// Restoring goes by table name instead of channel, so the new T can stay closed.
TEST_F(TableDefTest, XmlCompanionIsSavedRestoredAndCopied) {
  make_table("T");
  make_table("U");
  const Opened t = open("T", 1);
  const Opened u = open("U", 1);
  Path xml_t, xml_u;
  int32_t ch = t.channel;
  tavxml_nam_(&ch, xml_t.data, xml_t.size());
  ch = u.channel;
  tavxml_nam_(&ch, xml_u.data, xml_u.size());
  EXPECT_TRUE(xml_t.str().ends_with("vek0000.xml")) << xml_t.str();
  EXPECT_TRUE(xml_u.str().ends_with("vek0001.xml")) << xml_u.str();
  int32_t st = 0, from = t.channel, to = u.channel;
  tavxml_cpy_(&from, &to, &st);  // no companion: nothing to copy
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(file_exists(xml_u.str()));
  touch(xml_t.str());
  tavxml_cpy_(&from, &to, &st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(file_exists(xml_u.str()));

  Path keep(tmp.path());
  Path saved;
  ch = t.channel;
  tavxml_sav_(&ch, keep.data, saved.data, &st, keep.size(), saved.size());
  ASSERT_EQ(st, 0);
  ASSERT_FALSE(saved.str().empty());
  tavcls_(&t.channel);
  EXPECT_EQ(erase("T"), 0);
  EXPECT_FALSE(file_exists(xml_t.str()));
  // The new T takes the freed first entry and so gets the companion name vek0000.xml again, which
  // is why xml_t can still be used below.
  make_table("T");
  Name n("T");
  Path d(tavo);
  Owner o("vek");
  tavxml_rst_(n.data, d.data, o.data, saved.data, n.size(), d.size(), o.size(), saved.size());
  EXPECT_TRUE(file_exists(xml_t.str()));
  // The restore uses up the saved copy, so it can be done once for each save.
  EXPECT_FALSE(file_exists(saved.str()));
}

}  // namespace
}  // namespace tables_test
