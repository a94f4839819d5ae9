// Record listings over a real table: the narrow and wide layouts on
// captured paged output, the number fix-ups of tavdsp_ beside the plain
// numbers of tavlst_, the scratch-file path, the item limit and the walker.
#include <gtest/gtest.h>

#include "cmds_fixture.hpp"
#include "qxbase/bits.h"
#include "qxbase/dialogue.h"
#include "qxbase/testing_io.hpp"
#include "qxfeat/relate.h"

namespace cmds_test {
namespace {

namespace qt = qxb::testing;

class RecordListTest : public CmdsTest {
 protected:
  void SetUp() override {
    CmdsTest::SetUp();
    // NAME C10 at 1, CODE I8 at 11, NOTE C20 at 19: total width 41.
    const int32_t ch = define("T");
    ASSERT_EQ(add(ch, "NAME", 2, 10), 0);
    ASSERT_EQ(add(ch, "CODE", 3, 8), 0);
    ASSERT_EQ(add(ch, "NOTE", 2, 20), 0);
    for (int32_t r = 1; r <= 9; ++r)
      put_record(ch, r, qxtest::pad("row" + std::to_string(r), 10) + "      " +
                            std::to_string(r * 10) + qxtest::pad("note", 20));
    tavcls_(&ch);
    t = open("T", 1).channel;
    ASSERT_GT(t, 0);
    qt::clear_page_lines();
  }
  static std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  std::vector<std::string> lines() {
    std::vector<std::string> r;
    for (const auto &l : qt::page_lines()) r.push_back(rtrim(l));
    return r;
  }
  void list(const std::string &names, int32_t count, int32_t first, int32_t last,
            int32_t selection = 0) {
    int32_t quit = -5;
    tavlst_(&t, names.data(), &count, &first, &last, &selection, &quit, 16);
    EXPECT_EQ(quit, 0);
  }
  // The table K (CODE I8, LABEL C of the width given) whose one record has
  // the code 20, and the relate R from CODE to it.
  void related_table(int32_t label_width) {
    const int32_t k = define("K");
    ASSERT_EQ(add(k, "CODE", 3, 8), 0);
    ASSERT_EQ(add(k, "LABEL", 2, label_width), 0);
    put_record(k, 1, "      20twenty");
    tavcls_(&k);
    const std::string keys = tavo + "!vek!K";
    ASSERT_EQ(relputC("R", keys.c_str(), "TAVO", "CODE", "CODE", "LINEAR", "RO"), 0);
  }
  int32_t t = 0;
};

TEST_F(RecordListTest, NarrowLayoutPutsColumnsAtNineTwentyAndTwentyNine) {
  list("", 0, 2, 3);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "Record  NAME           CODE NOTE",
                         "     2  row2             20 note",
                         "     3  row3             30 note",
                     }));
  EXPECT_EQ(lines()[1].find("row2"), 8u);
  EXPECT_EQ(lines()[1].find("20"), 25u);  // right end of 20..27
  EXPECT_EQ(lines()[1].find("note"), 28u);
}

TEST_F(RecordListTest, DisplayDropsThePointOfWholeNumbers) {
  // The listing format of an I item is (F10.1), "      40.0": tavdsp_ blanks
  // the point and what follows, tavlst2_ shows the first 8 characters.
  const std::string names = qxtest::pad("CODE", 16);
  int32_t count = 1, st = 0;
  tavhdr_(&t, names.data(), &count, &st, 16);
  ASSERT_EQ(st, 0);
  int32_t rec = 4, quit = -5;
  tavdsp_(&t, &rec, names.data(), &count, &quit, 16);
  EXPECT_EQ(quit, 0);
  const std::vector<std::string> expected = {"Record      CODE", "     4        40"};
  EXPECT_EQ(lines(), expected);
  // The header comes only at the top of a page.
  qt::clear_page_lines();
  tavdsp_(&t, &rec, names.data(), &count, &quit, 16);
  EXPECT_EQ(lines(), std::vector<std::string>{expected[1]});
  qt::clear_page_lines();
  list(names, 1, 4, 4);
  EXPECT_EQ(lines(), expected);
}

TEST_F(RecordListTest, WideLayoutFromTotalWidthSeventyTwo) {
  const int32_t w = define("W");
  ASSERT_EQ(add(w, "NAME", 2, 10), 0);
  ASSERT_EQ(add(w, "CODE", 3, 8), 0);
  ASSERT_EQ(add(w, "NOTE", 2, 20), 0);
  ASSERT_EQ(add(w, "LONG", 2, 30), 0);  // 11 + 9 + 21 + 31 = 72
  put_record(w, 1, qxtest::pad("row1", 10) + "      10" + qxtest::pad("note", 20) + "x");
  tavcls_(&w);
  tavcls_(&t);
  t = open("W", 1).channel;
  list("", 0, 1, 1);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "              1",
                         "NAME                       = row1",
                         "CODE                       =       10",
                         "NOTE                       = note",
                         "LONG                       = x",
                     }));
  // One item fewer is narrow again.
  qt::clear_page_lines();
  const std::string three = qxtest::pad("NAME", 16) + qxtest::pad("CODE", 16) +
                            qxtest::pad("NOTE", 16);
  list(three, 3, 1, 1);
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(RecordListTest, UnknownItemsAndTooManyItemsListNothing) {
  struct Case {
    int32_t count;
    std::string first;
    std::string message;
  };
  for (const Case &c : std::vector<Case>{{1, "NOPE", "NOPE not found."},
                                         {501, "NAME", "Too many items to list (at most 500)."}}) {
    std::string names;
    for (int32_t i = 0; i < c.count; ++i) names += qxtest::pad(c.first, 16);
    qxb::testing::clear_messages();
    int32_t st = 1;
    tavhdr_(&t, names.data(), &c.count, &st, 16);
    EXPECT_EQ(st, -1) << c.message;
    EXPECT_TRUE(said(c.message)) << c.message;
    qt::clear_page_lines();
    list(names, c.count, 1, 0);
    EXPECT_TRUE(qt::page_lines().empty()) << c.message;
  }
}

TEST_F(RecordListTest, NxtrecWalksTheRangeAndTheSelection) {
  int32_t first = 5, last = 7, cur = 0, none = 0;
  std::vector<int32_t> seen;
  do {
    nxtrec_(&first, &last, &cur, &none);
    seen.push_back(cur);
  } while (cur != 0);
  EXPECT_EQ(seen, (std::vector<int32_t>{5, 6, 7, 0}));
  int32_t set = 0;
  bitcre_(&set);
  for (int32_t b : {2, 6, 9}) {
    const int32_t one = 1;
    bitset_(&b, &one, &set);
  }
  cur = 0;
  nxtrec_(&first, &last, &cur, &set);
  EXPECT_EQ(cur, 6);
  nxtrec_(&first, &last, &cur, &set);
  EXPECT_EQ(cur, 9);  // beyond last: the walker's own answer
  // The listing stops at last instead.
  list("", 0, 5, 7, set);
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1].substr(0, 6), "     6");
  bitcls_(&set);
}

TEST_F(RecordListTest, ScratchFileHoldsTheRecordsUntilPaged) {
  int32_t count = 0, st = 1;
  tavhdr_(&t, "", &count, &st, 0);
  ASSERT_EQ(st, 0);
  int32_t create = -1, unit = 0;
  char file[255];
  for (int32_t rec : {1, 2}) {
    tavwrt_(&t, &rec, "", &count, &create, &unit, file, 0, sizeof file);
    EXPECT_EQ(create, 0);
  }
  EXPECT_TRUE(qt::page_lines().empty());
  p23scratch_(file, &unit, &st, sizeof file);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "Record  NAME           CODE NOTE",
                         "     1  row1             10 note",
                         "     2  row2             20 note",
                     }));
  // A zero unit with the create flag clear writes nothing.
  qxb::testing::clear_messages();
  qt::clear_page_lines();
  int32_t zero = 0, rec = 1;
  create = 0;
  tavwrt_(&t, &rec, "", &count, &create, &zero, file, 0, sizeof file);
  EXPECT_TRUE(said("Invalid output file handler."));
}

TEST_F(RecordListTest, AllListsThePseudoItemsOfRecordOne) {
  list(qxtest::pad("$all", 16), 1, 3, 9);
  const auto got = lines();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], "              1");  // wide: nine pseudo-items, record 1 only
  EXPECT_EQ(got[2], "$RECNO                     =          1");
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i].substr(26, 3), " = ");
}

TEST_F(RecordListTest, UndecodableValuesShowAsterisks) {
  int32_t w = open("T", 2).channel;
  put_record(w, 10, qxtest::pad("row10", 10) + "     abc" + qxtest::pad("note", 20));
  tavcls_(&w);
  list("", 0, 10, 10);
  EXPECT_EQ(lines().at(1), "    10  row10      ******** note");
}

TEST_F(RecordListTest, StopRequestsAndBreaksEndTheListing) {
  qt::stop_pages_after(2);
  int32_t count = 0, first = 1, last = 0, none = 0, quit = 0;
  tavlst_(&t, "", &count, &first, &last, &none, &quit, 0);
  EXPECT_EQ(quit & 1, 1);
  EXPECT_EQ(qt::page_lines().size(), 2u);
  qt::stop_pages_after(0);
  qt::clear_page_lines();
  qxb_set_break(1);
  tavlst_(&t, "", &count, &first, &last, &none, &quit, 0);
  qxb_set_break(0);
  EXPECT_EQ(quit, 0);
  EXPECT_EQ(qt::page_lines().size(), 1u);
}

TEST_F(RecordListTest, UnknownRelateIsSaid) {
  const std::string names = qxtest::pad("^norel", 16);
  int32_t count = 1, st = 0;
  tavhdr_(&t, names.data(), &count, &st, 16);
  EXPECT_NE(st, 0);
  EXPECT_TRUE(said("Relate NOREL not found."));
  list(names, 1, 1, 0);
  EXPECT_TRUE(qt::page_lines().empty());
}

// A wide line is 26 + 3 + up to 320 characters: cut at 320 by tavdsp_, whole
// within the 370 of tavlst2_.
TEST_F(RecordListTest, WideLinesAreCutAtTheLineLength) {
  const int32_t w = define("L");
  ASSERT_EQ(add(w, "TEXT", 2, 320), 0);
  put_record(w, 1, std::string(320, 'x'));
  tavcls_(&w);
  tavcls_(&t);
  t = open("L", 1).channel;
  list("", 0, 1, 1);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1], qxtest::pad("TEXT", 26) + " = " + std::string(320, 'x'));
  qt::clear_page_lines();
  int32_t count = 0, st = 0, rec = 1, quit = 0;
  tavhdr_(&t, "", &count, &st, 0);
  ASSERT_EQ(st, 0);
  tavdsp_(&t, &rec, "", &count, &quit, 0);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1], qxtest::pad("TEXT", 26) + " = " + std::string(320 - 29, 'x'));
}

// A related item named by the caller decodes through the engine's relate
// chain; a record whose relate finds no row shows asterisks.
TEST_F(RecordListTest, RelatedItemsDecodeThroughTheirRelate) {
  related_table(6);
  const std::string names = qxtest::pad("CODE", 16) + qxtest::pad("R//LABEL", 16);
  list(names, 2, 1, 3);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "Record      CODE R//LABEL",
                         "     1        10 ******",
                         "     2        20 twenty",
                         "     3        30 ******",
                     }));
}

// "^REL" lists every item of the relate's table as "REL//ITEM", read through
// the relate for each record.
TEST_F(RecordListTest, ARelateListsEveryItemOfItsTable) {
  related_table(8);
  list(qxtest::pad("^r", 16), 1, 1, 2);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "Record   R//CODE R//LABEL",
                         "     1  ******** ********",
                         "     2        20 twenty",
                     }));
  qt::clear_page_lines();
  int32_t count = 1, st = 5, rec = 2, quit = 0;
  const std::string names = qxtest::pad("^R", 16);
  tavhdr_(&t, names.data(), &count, &st, 16);
  ASSERT_EQ(st, 0);
  tavdsp_(&t, &rec, names.data(), &count, &quit, 16);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "Record   R//CODE R//LABEL",
                         "     2        20 twenty",
                     }));
}

// tavhdr_ looks for the table of a TAVO relate written without a directory
// in the tavo directory of the listed table: its items are found there (the
// relate itself resolves such a path from the current directory, so their
// values are not reached from here and the header is refused).
TEST_F(RecordListTest, AHeaderLooksForARelateTableWithoutADirectoryBesideTheListedTable) {
  const int32_t k = define("K");
  ASSERT_EQ(add(k, "CODE", 3, 8), 0);
  tavcls_(&k);
  ASSERT_EQ(relputC("R", "!vek!K", "TAVO", "CODE", "CODE", "LINEAR", "RO"), 0);
  int32_t count = 1, st = 0;
  const std::string names = qxtest::pad("^R", 16);
  tavhdr_(&t, names.data(), &count, &st, 16);
  EXPECT_FALSE(said("Unable to open K."));
  EXPECT_TRUE(said("R//CODE not found."));
  qxb::testing::clear_messages();
  list(names, 1, 1, 1);  // tavlst_ looks in the current directory
  EXPECT_TRUE(said("Unable to open K."));
}

}  // namespace
}  // namespace cmds_test
