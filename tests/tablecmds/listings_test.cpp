// Item listings, directory listings, the directory scan and the item
// description file over real tables and directory files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cmds_fixture.hpp"
#include "qxbase/testing_io.hpp"
#include "support/files.hpp"

namespace cmds_test {
namespace {

namespace qt = qxb::testing;

// Fixture with one table T of three regular items laid end to end: NAME takes columns 1-10, CODE
// 11-14 and AREA 15-22. The column numbers expected in the listings follow from these widths.
// Channel t stays open for reading while a test changes T through a second channel opened with
// access 2, so what is added there has to show through t.
class ItemListTest : public CmdsTest {
 protected:
  void SetUp() override {
    CmdsTest::SetUp();
    const int32_t ch = define("T");
    ASSERT_EQ(add(ch, "NAME", 2, 10, "", 0, 0, -1, "LABEL"), 0);
    ASSERT_EQ(add(ch, "CODE", 5, 4), 0);
    ASSERT_EQ(add(ch, "AREA", 4, 8, "", 0, 0, 2), 0);
    tavcls_(&ch);
    t = open("T", 1).channel;
    ASSERT_GT(t, 0);
    // Cleared as the last step, so that page_lines() holds nothing but what the test itself prints
    // and the exact line counts hold.
    qt::clear_page_lines();
  }
  // Passes one 16-character slot per name and cuts the result back into slots. Even a maximum of 0
  // or less gets one slot, so the buffer is never empty. The '#' fill makes a slot that was not
  // padded with blanks fail the comparison.
  std::vector<std::string> all(int32_t ch, int32_t maximum) {
    std::string names(static_cast<std::size_t>(std::max(maximum, 1)) * 16, '#');
    int32_t count = -1;
    itmall2_(&ch, &maximum, names.data(), &count, 16);
    std::vector<std::string> r;
    for (int32_t i = 0; i < count; ++i) r.push_back(qxtest::trim(names.substr(i * 16, 16)));
    return r;
  }
  int32_t t = 0;
};

TEST_F(ItemListTest, ItmallReturnsRegularNamesUpToTheMaximum) {
  int32_t w = open("T", 2).channel;
  ASSERT_EQ(add(w, "NR", 2, 2, "", 1, 1), 0);  // redefined: never returned
  tavcls_(&w);
  EXPECT_EQ(all(t, 2), (std::vector<std::string>{"NAME", "CODE"}));
  EXPECT_EQ(all(t, 10), (std::vector<std::string>{"NAME", "CODE", "AREA"}));
  EXPECT_TRUE(all(t, 0).empty());
  // Channel -1 stands for no table: the names returned are then the pseudo items.
  const auto pseudo = all(-1, 20);
  EXPECT_NE(std::find(pseudo.begin(), pseudo.end(), "$RECNO"), pseudo.end());
  EXPECT_NE(std::find(pseudo.begin(), pseudo.end(), "$TODAY"), pseudo.end());
}

TEST_F(ItemListTest, ItmallTwinsHandOutStrings) {
  // Each buffer holds 16 characters and the terminator. There are five of them, so the later call
  // with a maximum of 200 stays inside the array only because T has just three regular items.
  std::vector<std::array<char, 17>> buffers(5);
  std::vector<char *> out;
  for (auto &b : buffers) out.push_back(b.data());
  int32_t count = 0;
  EXPECT_EQ(itmallC(t, 2, out.data(), &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(out[1], "CODE");
  EXPECT_EQ(itmallC(t, 200, out.data(), &count), 0);
  EXPECT_EQ(count, 3);
  char **block = nullptr;
  count = 0;
  EXPECT_EQ(itmall2C(t, &block, &count), 0);
  ASSERT_EQ(count, 3);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block[0], "NAME");
  EXPECT_STREQ(block[2], "AREA");
  // The strings follow the pointers in the one block.
  EXPECT_EQ(block[0], reinterpret_cast<char *>(block) + 3 * sizeof(char *));
  // The pointers and their strings share one allocation, so this single free releases both;
  // block[0] and the others must not be freed on their own.
  std::free(block);
}

// A nonzero flag picks from the first list, zero from the second. Each list has its own entry
// width: index 2 with flag 0 skips 42 characters and reaches DUE, with flag 1 it skips 8 and
// reaches TWO. An index below 1 gives blanks, and the preset "garbage" shows that the output
// really is overwritten.
TEST_F(ItemListTest, ItemwchsPicksAnEntryByTheFlag) {
  const std::string first = qxtest::pad("ONE", 8) + qxtest::pad("TWO", 8);
  const std::string second = qxtest::pad("UNO", 42) + qxtest::pad("DUE", 42);
  struct Case {
    int32_t index, flag;
    std::string out;
  };
  for (const Case &c : std::vector<Case>{
           {2, -1, "TWO"}, {2, 1, "TWO"}, {2, 0, "DUE"}, {1, 0, "UNO"}, {0, -1, ""}, {-3, 0, ""}}) {
    Item out("garbage");
    itemwchs_(&c.index, &c.flag, first.data(), second.data(), out.data, 8, 42, out.size());
    EXPECT_EQ(out.str(), c.out) << c.index << "/" << c.flag;
  }
}

TEST_F(ItemListTest, LstitmLaysOutTheItemLines) {
  lstitm_(&t);
  const auto &lines = qt::page_lines();
  // A blank line, the heading, one line for each of the three items and a closing blank line.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1],
            "COLUMN   ITEM NAME        WIDTH OUTPUT  TYPE N.DEC  ALTERNATE NAME     INDEXED?");
  EXPECT_EQ(lines[1].size(), 79u);
  // Columns: start 1-5, name 8-23, width 28-31, output width 32-37, type
  // 43, decimals 49-50, alternate name 55-70, index mark 72-78.
  const auto line = [](std::string start, std::string name, std::string width, std::string output,
                       char type, std::string decimals, std::string alternate) {
    // The numbers are passed already right-justified, and the gaps place the rest: 5 characters of
    // start and 2 blanks put the name at column 8, its 16 characters and 4 blanks put the width at
    // 28. The dash lands in column 75.
    return start + "  " + qxtest::pad(name, 16) + "    " + width + output + "     " + type +
           "     " + decimals + "    " + qxtest::pad(alternate, 16) + "    -";
  };
  EXPECT_EQ(lines[2], line("    1", "NAME", "  10", "    10", 'C', " -", "LABEL"));
  EXPECT_EQ(lines[3], line("   11", "CODE", "   4", "     4", 'B', " -", ""));
  EXPECT_EQ(lines[4], line("   15", "AREA", "   8", "     8", 'N', " 2", ""));
  EXPECT_EQ(lines[5], "");
  // Without redefined items their heading is left out altogether.
  for (const std::string &l : lines) EXPECT_EQ(l.find("REDEFINED"), std::string::npos);
}

TEST_F(ItemListTest, LstitmListsRedefinedItemsUnderTheirOwnLine) {
  int32_t w = open("T", 2).channel;
  // NR covers columns 1-2, inside NAME, so it adds no width to the record. The listing grows from
  // six lines to eight: the REDEFINED heading and the line of NR.
  ASSERT_EQ(add(w, "NR", 2, 2, "", 1, 1), 0);
  tavcls_(&w);
  lstitm_(&t);
  const auto &lines = qt::page_lines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[5], "     **  REDEFINED ITEMS  **");
  EXPECT_EQ(lines[6].substr(0, 12), "    1  NR   ");
}

TEST_F(ItemListTest, LstitmMarksAnItemWithACurrentIndex) {
  int32_t w = open("T", 2).channel;
  put_record(w, 1, "x");
  tavcls_(&w);
  // An index file of CODE (ordinal 2) newer than the data file.
  char path[256];
  tavxnmC(t, 2, path);
  ASSERT_NE(std::string(path), "");
  // Plain text is enough here: the listing marks the item although the content is no index, so the
  // mark cannot rest on what the file holds.
  qxtest::write_file(path, "index");
  const std::string p(path);
  mtouch_(p.data(), p.size());
  lstitm_(&t);
  const auto &lines = qt::page_lines();
  ASSERT_EQ(lines.size(), 6u);
  // Offset 71 is column 72. "Indexed" fills columns 72-78, while the dash of an item without an
  // index stands in the middle at column 75.
  EXPECT_EQ(lines[3].substr(71), "Indexed");
  EXPECT_EQ(lines[2].substr(71), "   -");
}

TEST_F(ItemListTest, LstitmStopsOnAStopRequest) {
  // Three lines are the blank one, the heading and the line of NAME; the other items and the
  // closing blank line must not follow.
  qt::stop_pages_after(3);
  lstitm_(&t);
  EXPECT_EQ(qt::page_lines().size(), 3u);
}

// ---- directory listings --------------------------------------------------------------

class DirListTest : public CmdsTest {
 protected:
  void SetUp() override {
    CmdsTest::SetUp();
    // The order matters: the tables become directory records 1 to 4, and the tests patch entries
    // by that number. A name inserted in the middle would shift the patches to other tables.
    for (const char *n : {"ROADS", "RIVERS", "PARCELS", "PROG"}) make_chars(n, {4});
    // PROG is a program entry (type word 1), RIVERS external.
    patch_dir(4, [](DirRec &r) { r.file_kind = 1; });
    patch_dir(2, [](DirRec &r) { std::memcpy(r.external_mark, "XX", 2); });
    qt::clear_page_lines();
  }
  // The name and flag arrays hold ten entries, so maximum must not exceed 10. The helper expects
  // status 0; a directory that fails to open is tested by calling dirlst_ directly.
  std::vector<std::pair<std::string, int32_t>> dirlst(std::string_view pattern,
                                                      int32_t maximum = 10) {
    Name p(pattern);
    Path d(tavo);
    Owner o("vek");
    std::string names(10 * 32, ' ');
    std::array<int32_t, 10> flags{};
    int32_t count = -1, st = 9;
    dirlst_(p.data, d.data, o.data, &maximum, names.data(), flags.data(), &count, &st, p.size(),
            d.size(), o.size(), 32);
    EXPECT_EQ(st, 0);
    std::vector<std::pair<std::string, int32_t>> r;
    for (int32_t i = 0; i < count; ++i)
      r.emplace_back(qxtest::trim(names.substr(i * 32, 32)), flags[i]);
    return r;
  }
  // The scan has no handle: tavscn_oC leaves its state behind for tavscn_nC, which hands out one
  // name per call until it returns nonzero. The count given at opening must equal the names handed
  // out, and the call that ends the loop must leave the name empty.
  std::vector<std::pair<std::string, int32_t>> scan_all(std::string_view pattern) {
    std::vector<std::pair<std::string, int32_t>> r;
    int32_t count = 0;
    EXPECT_EQ(tavscn_oC(tavo.c_str(), "vek", std::string(pattern).c_str(), &count), 0);
    char name[33];
    int32_t flag = 0;
    while (tavscn_nC(name, &flag) == 0) r.emplace_back(name, flag);
    EXPECT_EQ(static_cast<int32_t>(r.size()), count);
    EXPECT_STREQ(name, "");
    return r;
  }
};

using Names = std::vector<std::pair<std::string, int32_t>>;

TEST_F(DirListTest, DirlstListsOrdinaryTablesThatMatch) {
  // An external table is flagged -1 here, whereas the scan functions flag it 1. Patterns match in
  // either case, an empty pattern matches nothing, and a maximum of 0 or less lists nothing.
  EXPECT_EQ(dirlst("R*"), (Names{{"ROADS", 0}, {"RIVERS", -1}}));
  EXPECT_EQ(dirlst("p*"), (Names{{"PARCELS", 0}}));  // PROG is no data table
  EXPECT_EQ(dirlst("roads"), (Names{{"ROADS", 0}}));
  EXPECT_EQ(dirlst(""), Names{});
  EXPECT_EQ(dirlst("*", 2), (Names{{"ROADS", 0}, {"RIVERS", -1}}));
  EXPECT_EQ(dirlst("*", 0), Names{});
  EXPECT_EQ(dirlst("*", -5), Names{});
}

TEST_F(DirListTest, DirectoryFileThatDoesNotOpenIsMinusOne) {
  Name p("*");
  Path d(tavo);
  Owner o("zzz");
  // count, and n further down, start nonzero so that the zeros expected afterwards prove they were
  // reset on failure.
  int32_t maximum = 5, count = 7, st = 0, flags[5];
  char names[5 * 32];
  dirlst_(p.data, d.data, o.data, &maximum, names, flags, &count, &st, p.size(), d.size(), o.size(),
          32);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(count, 0);
  dirmat_(p.data, d.data, o.data, &st, p.size(), d.size(), o.size());
  EXPECT_EQ(st, -1);
  int32_t n = 3;
  EXPECT_EQ(tavscn_oC(tavo.c_str(), "zzz", "*", &n), -1);
  EXPECT_EQ(n, 0);
}

TEST_F(DirListTest, DirmatShowsEveryEntryInItsColumns) {
  // Only the marker of PARCELS changes, its type word does not; that alone turns its code from DF
  // to AF.
  patch_dir(3, [](DirRec &r) { std::memcpy(r.marker, "VARDOMEX", 8); });
  Name p("");
  Path d(tavo);
  Owner o("vek");
  int32_t st = 9;
  dirmat_(p.data, d.data, o.data, &st, p.size(), d.size(), o.size());
  EXPECT_EQ(st, 0);
  const auto &lines = qt::page_lines();
  // Heading, rule and four entries. The empty pattern shows everything here, PROG included,
  // although dirlst_ matches nothing with it.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0],
            " TYPE NAME                            INTERNAL NAME    NO. RECS LENGTH EXTERNL");
  EXPECT_EQ(lines[1], std::string(78, '-'));
  // The internal name is given when the table is made, so the test reads it back from directory
  // record 1 instead of assuming it.
  DirRec first{};
  int32_t unit = 0, access = 1, one = 1;
  const std::string path = dir_file();
  tavod0_(path.data(), &access, &unit, &st, path.size());
  irddir_(&unit, &first, &qxf::tav::kDirRecLen, &one, &st);
  iclose_(&unit);
  const std::string internal(first.internal_name, 6);
  // Columns: code 3-4, name 7-38, internal name and kind 41-49 (long
  // names), record count 56-62, record length 67-70.
  EXPECT_EQ(lines[2], "  DF  " + qxtest::pad("ROADS", 32) + "  " + internal + "DAT" +
                          std::string(6, ' ') + "      0" + "    " + "   4");
  EXPECT_EQ(lines[3].substr(0, 8), "  DF  RI");
  EXPECT_EQ(lines[3].substr(74), "XX");
  EXPECT_EQ(lines[4].substr(0, 4), "  AF");
  EXPECT_EQ(lines[5].substr(0, 4), "  PG");
  EXPECT_EQ(lines[5].substr(46, 3), "SRC");
}

// An owner with 8.3 names: seven characters of the internal name, then the
// kind, in columns 41-50.
class DirList83Test : public CmdsTest {
 protected:
  // Set in the constructor because gtest runs it before SetUp, so the flag already holds when
  // CmdsTest::SetUp starts.
  DirList83Test() { style83 = true; }
};

TEST_F(DirList83Test, DirmatShowsSevenCharactersOfAnEightThreeInternalName) {
  make_chars("ROADS", {4});
  qt::clear_page_lines();
  Name p("");
  Path d(tavo);
  Owner o("vek");
  int32_t st = 9;
  dirmat_(p.data, d.data, o.data, &st, p.size(), d.size(), o.size());
  ASSERT_EQ(st, 0);
  ASSERT_EQ(qt::page_lines().size(), 3u);
  DirRec first{};
  int32_t unit = 0, access = 1, one = 1;
  const std::string path = dir_file();
  tavod0_(path.data(), &access, &unit, &st, path.size());
  irddir_(&unit, &first, &qxf::tav::kDirRecLen, &one, &st);
  iclose_(&unit);
  // Seven characters and the three of the kind fill ten columns from column 41, one more than with
  // long names.
  EXPECT_EQ(qt::page_lines()[2].substr(40, 10), std::string(first.internal_name, 7) + "DAT");
}

TEST_F(DirListTest, DirmatShowsAnUnknownTypeWordAsBlanksAndDat) {
  patch_dir(1, [](DirRec &r) { r.file_kind = 77; });
  Name p("ROADS");
  Path d(tavo);
  Owner o("vek");
  int32_t st = 9;
  dirmat_(p.data, d.data, o.data, &st, p.size(), d.size(), o.size());
  ASSERT_EQ(qt::page_lines().size(), 3u);
  // Six blanks keep the name in column 7 even though no code is shown.
  EXPECT_EQ(qt::page_lines()[2].substr(0, 11), "      ROADS");
  EXPECT_EQ(qt::page_lines()[2].substr(46, 3), "DAT");
}

TEST_F(DirListTest, ScanCollectsEveryOrdinaryTableForBlankOrStar) {
  const Names all = {{"ROADS", 0}, {"RIVERS", 1}, {"PARCELS", 0}};
  EXPECT_EQ(scan_all(""), all);
  EXPECT_EQ(scan_all("*"), all);
  EXPECT_EQ(scan_all("r*"), (Names{{"ROADS", 0}, {"RIVERS", 1}}));
  EXPECT_EQ(scan_all("parcels"), (Names{{"PARCELS", 0}}));
}

TEST_F(DirListTest, ScanWithoutAnOpenScanGivesAnEmptyName) {
  char name[33] = "x";
  int32_t flag = 5;
  EXPECT_EQ(tavscn_nC(name, &flag), -1);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(flag, 0);
  int32_t count = 0;
  ASSERT_EQ(tavscn_oC(tavo.c_str(), "vek", "*", &count), 0);
  // Closing drops the names not yet handed out: three tables matched, yet the next call returns -1
  // as if no scan had been opened.
  EXPECT_EQ(tavscn_cC(), 0);
  EXPECT_EQ(tavscn_nC(name, &flag), -1);
}

TEST_F(CmdsTest, ScanKeepsTheFirstThousandNames) {
  // 1003 entries written straight into the directory file.
  const std::string path = dir_file();
  int32_t unit = 0, st = 0, access = 2;
  tavod0_(path.data(), &access, &unit, &st, path.size());
  ASSERT_EQ(st, 0);
  // n serves both as record number and as the number in the name. 1003 entries are three more than
  // the scan keeps, and the count it reports is the number kept, not the number that matched.
  for (int32_t n = 1; n <= 1003; ++n) {
    DirRec r = qxf::tav::blank_dirrec();
    qxb::put_field(r.name, 32, "T" + std::to_string(n));
    iwtdir_(&unit, &r, &qxf::tav::kDirRecLen, &n, &st);
    ASSERT_EQ(st, 0);
  }
  iclose_(&unit);
  int32_t count = 0;
  ASSERT_EQ(tavscn_oC(tavo.c_str(), "vek", "*", &count), 0);
  EXPECT_EQ(count, 1000);
  char name[33];
  int32_t flag = 0, seen = 0;
  while (tavscn_nC(name, &flag) == 0) ++seen;
  EXPECT_EQ(seen, 1000);
}

// ---- the item description file ------------------------------------------------------

// Regular items A 1-4, B 5-8, C 9-12; redefined R 5-12 (alternate RR) and
// S 9-10.
class DescriptionTest : public CmdsTest {
 protected:
  // The order of the add calls fixes the item records: A, B and C are 1 to 3, R and S are 4 and 5.
  // The "#all" test depends on that order.
  void SetUp() override {
    CmdsTest::SetUp();
    const int32_t ch = define("T");
    ASSERT_EQ(add(ch, "A", 2, 4, "", 0, 0, -1, "AX"), 0);
    ASSERT_EQ(add(ch, "B", 3, 4), 0);
    ASSERT_EQ(add(ch, "C", 4, 4, "", 0, 0, 1), 0);
    ASSERT_EQ(add(ch, "R", 2, 8, "", 1, 5, -1, "RR"), 0);
    ASSERT_EQ(add(ch, "S", 2, 2, "", 1, 9), 0);
    tavcls_(&ch);
    t = open("T", 1).channel;
    out = tmp / "items.txt";
  }
  // Runs exrcti_ on T with the output going to items.txt. The class matters to the tests that ask
  // for "#all"; the others leave it 0.
  int32_t describe(std::string_view name, int32_t cls = 0) {
    Path f(out);
    Field<128> n(name);
    int32_t st = 9;
    exrcti_(&t, f.data, n.data, &cls, &st, f.size(), n.size());
    return st;
  }
  std::string file() { return qxtest::read_file(out); }
  int32_t t = 0;
  std::string out;
};

TEST_F(DescriptionTest, RegularItemWithoutRedefinedItemsIsTwoLines) {
  EXPECT_EQ(describe("A"), 0);
  // The second line holds width, output width, type letter, decimals, the alternate name in 16
  // characters and a position, which is -1 for a regular item.
  EXPECT_EQ(file(),
            "A\n   4   4C  -1AX              "
            "  -1\n");
  EXPECT_EQ(describe("ax"), 0);  // by the alternate name, written under its own
  EXPECT_EQ(file(),
            "A\n   4   4C  -1AX              "
            "  -1\n");
}

TEST_F(DescriptionTest, RegularItemIsFollowedByTheRedefinedItemsInsideIt) {
  // R (5-12) is not inside B (5-8): the first redefined record ends it.
  EXPECT_EQ(describe("B"), 0);
  EXPECT_EQ(file(), "B\n   4   4I  -1" + std::string(16, ' ') + "  -1\n");
}

TEST_F(DescriptionTest, RedefinedItemListsWhatLiesInsideIt) {
  EXPECT_EQ(describe("R"), 0);
  // The regular items that R spans come first, then R, then the redefined items inside it. Their
  // position counts from the start of R: 5 - 5 = 0 for R itself, 9 - 5 = 4 for S.
  EXPECT_EQ(file(), std::string("B\n   4   4I  -1") + std::string(16, ' ') +
                        "  -1\n"
                        "C\n   4   4N   1" +
                        std::string(16, ' ') +
                        "  -1\n"
                        "R\n   8   8C  -1RR              " +
                        "   0\n"
                        "S\n   2   2C  -1" +
                        std::string(16, ' ') + "   4\n");
}

TEST_F(DescriptionTest, MisalignedRedefinedItemGivesThreeNotices) {
  int32_t w = open("T", 2).channel;
  // M covers 6-12. Its end meets the end of C, but its start falls inside B (5-8), so one
  // misaligned edge is enough to fail.
  ASSERT_EQ(add(w, "M", 2, 7, "", 1, 6), 0);
  tavcls_(&w);
  EXPECT_EQ(describe("M"), -1);
  EXPECT_TRUE(said("A redefined item begin column must correspond"));
  EXPECT_TRUE(said("to a normal item begin column, and its end column"));
  EXPECT_TRUE(said("must correspond to a normal item end column."));
  EXPECT_NE(file().find("C\n"), std::string::npos);  // C (9-12) lies inside; kept
}

TEST_F(DescriptionTest, PseudoItemsAndExpressionsAreOneItem) {
  EXPECT_EQ(describe("$RECNO"), 0);
  EXPECT_EQ(file().substr(0, 6), "RECNO\n");
  EXPECT_EQ(describe("B + 1"), 0);
  EXPECT_EQ(file().substr(0, 9), "EQUATION\n");
}

TEST_F(DescriptionTest, UnknownNameLeavesAnEmptyFile) {
  // The old text shows that the file is replaced even when the name is unknown; only a failed
  // create leaves it alone.
  qxtest::write_file(out, "old\n");
  EXPECT_EQ(describe("NOPE"), -1);
  EXPECT_EQ(file(), "");
}

TEST_F(DescriptionTest, AllOfANodeTableStartsAtTheFourthRecord) {
  // The positions are start minus reference byte: 5 - 13 = -8 for R and 9 - 13 = -4 for S.
  EXPECT_EQ(describe("#all", 4), 0);
  // Records 4 and 5 are R and S; the reference byte of class 4 is 13.
  EXPECT_EQ(file(), std::string("R\n   8   8C  -1RR              ") +
                        "  -8\n"
                        "S\n   2   2C  -1" +
                        std::string(16, ' ') + "  -4\n");
  EXPECT_EQ(describe("#ALL", 5), 0);
  EXPECT_EQ(file(), "");
}

TEST_F(CmdsTest, AllOfAFeatureTableSkipsItsStandardItemsByClass) {
  struct Case {
    int32_t feature_class;
    std::vector<std::pair<std::string, int32_t>> standard;  // name, F width (0: B4)
    int32_t reference;
  };
  // The reference is the byte where the first item after the standard ones starts. For class 1
  // that is two F items of 8 and two B items of 4, 24 bytes, hence 25.
  const std::vector<Case> cases = {
      {1, {{"AREA", 8}, {"PERIMETER", 8}, {"T#", 0}, {"T-ID", 0}}, 2 * 8 + 9},
      {2,
       {{"FNODE#", 0},
        {"TNODE#", 0},
        {"LPOLY#", 0},
        {"RPOLY#", 0},
        {"LENGTH", 4},
        {"T#", 0},
        {"T-ID", 0}},
       4 + 25},
      {7, {{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}, {"F", 0}, {"G", 0}, {"H", 0}}, 33},
  };
  int k = 0;
  for (const Case &c : cases) {
    const std::string name = "FEAT" + std::to_string(k++);
    const int32_t ch = define(name);
    for (const auto &[item, width] : c.standard)
      ASSERT_EQ(width == 0 ? add(ch, item, 5, 4) : add(ch, item, 6, width), 0) << item;
    ASSERT_EQ(add(ch, "EXTRA", 2, 4), 0);
    const int32_t extra_start = lookup(ch, "EXTRA").desc[0];
    // XR starts one byte into EXTRA. With EXTRA at the reference byte its position comes to 1, for
    // instance 25 + 1 - 25 in class 1.
    ASSERT_EQ(add(ch, "XR", 2, 2, "", 1, extra_start + 1), 0);
    tavcls_(&ch);
    const int32_t t = open(name, 1).channel;
    const std::string out = tmp / "all.txt";
    Path f(out);
    Field<128> n("#ALL");
    int32_t st = 9;
    exrcti_(&t, f.data, n.data, &c.feature_class, &st, f.size(), n.size());
    EXPECT_EQ(st, 0);
    const std::string position = std::to_string(extra_start + 1 - c.reference);
    EXPECT_EQ(qxtest::read_file(out), "EXTRA\n   4   4C  -1" + std::string(16, ' ') + "  -1\n" +
                                          "XR\n   2   2C  -1" + std::string(16, ' ') +
                                          std::string(4 - position.size(), ' ') + position + "\n")
        << "class " << c.feature_class;
    tavcls_(&t);
  }
}

TEST_F(DescriptionTest, FailedCreateKeepsTheOldFile) {
  qxtest::write_file(out, "old\n");
  qt::fail_call("lunopn_", 1, -4);
  EXPECT_EQ(describe("A"), -1);
  EXPECT_EQ(file(), "old\n");
  // Counts regular files only. items.txt is the one expected; a partly written file left behind
  // would make it two.
  std::size_t files = 0;
  for (const auto &e : fs::directory_iterator(tmp.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);  // nothing left beside it
}

}  // namespace
}  // namespace cmds_test
