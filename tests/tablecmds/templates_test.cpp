// Item templates and item checks: chkitm_'s checks in order, itcode_,
// retitm_, and the layouts of ifout_, dcpyit_, btmplt_ and cpitms_ on real
// tables.
#include <gtest/gtest.h>

#include <cstring>

#include "cmds_fixture.hpp"

namespace cmds_test {
namespace {

// One call of chkitm_ and its expected outcome. A status of 0 goes with an empty message, and each
// negative status with the exact text logged.
struct CheckCase {
  const char *name;
  int32_t width, output_width;
  const char *type;
  int32_t decimals;
  int32_t status;
  const char *message;  // "" when none
};

// Takes the workspace from CmdsTest and one CheckCase per run, so every row starts from a fresh
// fixture.
class ItemCheckTest : public CmdsTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ItemCheckTest, GivesItsStatusAndMessage) {
  const CheckCase &c = GetParam();
  Item name(c.name);
  Field<1> type(c.type);
  // No check gives 99, so a status that was never written fails the comparison.
  int32_t st = 99;
  chkitm_(name.data, &c.width, &c.output_width, type.data, &c.decimals, &st, name.size(),
          std::string_view(c.type).empty() ? 1 : std::strlen(c.type));
  EXPECT_EQ(st, c.status);
  const auto &log = qxb::testing::messages();
  if (std::string_view(c.message).empty()) {
    EXPECT_TRUE(log.empty());
  } else {
    // Exactly one message is allowed, so checking has to stop at the first failure and not report
    // later ones as well.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, c.message);
    EXPECT_EQ(log[0].severity, 4);
    EXPECT_EQ(log[0].tag, "CHKITM");
  }
}

// Each failing row passes the checks with smaller status numbers, which pins their order. For
// example type D with width 8 and output width 4 gets past the width check (-5) and fails the
// output range (-6). Limits are tried on both sides: 320 passes and 321 fails for C, 11 passes and
// 12 fails as the output width of D. For N with width 8, output width 4 and 4 decimals, 4 is below
// 8 but not below 4, so the output message is given.
INSTANTIATE_TEST_SUITE_P(
    EveryStatus, ItemCheckTest,
    ::testing::Values(
        CheckCase{"A", 0, 5, "C", -1, -1, "Bad Item Width, less than 1"},
        CheckCase{"A", 5, 0, "C", -1, -2, "Bad Output Width, less than 1"},
        CheckCase{"1A", 5, 5, "C", -1, -3, "1A is not a legal item name."},
        CheckCase{"A=B", 5, 5, "C", -1, -3, "A=B is not a legal item name."},
        CheckCase{"(A", 5, 5, "C", -1, -3, "(A is not a legal item name."},
        CheckCase{"-A", 5, 5, "C", -1, -3, "-A is not a legal item name."},
        CheckCase{";A", 5, 5, "C", -1, -3, ";A is not a legal item name."},
        CheckCase{"", 5, 5, "C", -1, 0, ""},
        CheckCase{"A", 5, 5, "d", -1, -4, "Item Type d is not supported."},
        CheckCase{"A", 5, 5, "L", -1, -4, "Item Type L is not supported."},
        CheckCase{"A", 6, 10, "D", -1, -5, "Items of type D must have a width of 8."},
        CheckCase{"A", 8, 4, "D", -1, -6,
                  "Items of type D must have an Output Width of between 5 and 11"},
        CheckCase{"A", 8, 12, "D", -1, -6,
                  "Items of type D must have an Output Width of between 5 and 11"},
        CheckCase{"A", 8, 11, "D", -1, 0, ""},
        CheckCase{"A", 321, 5, "C", -1, -7, "Widths over 320 for item type C are not supported."},
        CheckCase{"A", 320, 5, "C", -1, 0, ""},
        CheckCase{"A", 17, 5, "I", -1, -8, "Widths over 16 for item type I are not allowed."},
        CheckCase{"A", 17, 5, "N", 2, -9, "Widths over 16 for item type N are not allowed."},
        CheckCase{"A", 6, 8, "N", 6, -10,
                  "Number of decimal places must be less than the Item Width."},
        CheckCase{"A", 8, 4, "N", 4, -10,
                  "Number of decimal places must be less than the Output Width."},
        CheckCase{"A", 8, 8, "N", 3, 0, ""},
        CheckCase{"A", 3, 5, "B", -1, -11,
                  "Item widths other than 2 or 4 are not supported for type B."},
        CheckCase{"A", 2, 5, "B", 7, 0, ""},
        CheckCase{"A", 6, 5, "F", -1, -12,
                  "Item widths other than 4 or 8 are not supported for type F."},
        CheckCase{"A", 8, 5, "F", 3, 0, ""}));

// Trailing blanks are ignored, so "F  " is 6, while a second letter, a lower-case letter or an
// empty text gives 0.
TEST_F(CmdsTest, TypeLettersMapExactlyInUpperCase) {
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"D", 1}, {"C", 2}, {"I", 3}, {"N", 4},  {"B", 5},  {"F", 6},
      {"L", 0}, {"f", 0}, {"", 0},  {"FF", 0}, {"F  ", 6}};
  for (const auto &[letter, code] : cases)
    EXPECT_EQ(itcode_(letter.data(), letter.size()), code) << letter;
}

// A table T: A C4 (alternate AA), B B4, C C4, redefined R over 5..8.
class TemplateTest : public CmdsTest {
 protected:
  // B gets attributes 7 to 12 and output width 9, values a new item would not have, so tests can
  // tell a full copy from a freshly added item. The table is closed after it is built and reopened
  // in mode 1, because the commands only read it.
  void SetUp() override {
    CmdsTest::SetUp();
    const int32_t ch = define("T");
    ASSERT_EQ(add(ch, "A", 2, 4, "", 0, 0, -1, "AA"), 0);
    ASSERT_EQ(add_full(ch, "B", 5, 4, 9, -1, "", {7, 8, 9, 10, 11, 12}), 0);
    ASSERT_EQ(add(ch, "C", 2, 4), 0);
    ASSERT_EQ(add(ch, "R", 2, 4, "", 1, 5), 0);
    tavcls_(&ch);
    in = open("T", 1).channel;
    ASSERT_GT(in, 0);
    // Messages from the building steps are dropped so that said() sees those of the command under
    // test.
    qxb::testing::clear_messages();
  }
  int32_t new_output(std::string_view name = "O") {
    const int32_t ch = define(name);
    EXPECT_GT(ch, 0);
    return ch;
  }
  // Packs the names as the commands expect them: 16 bytes each, blank padded, with no separators.
  // The calls pass 16 as the length of one name.
  std::string names(const std::vector<std::string> &list) {
    std::string r;
    for (const auto &n : list) r += qxtest::pad(n, 16);
    return r;
  }
  // Channel of T open for reading, set by SetUp.
  int32_t in = 0;
};

TEST_F(TemplateTest, RetitmFindsRedefinedItemsAndAlternateNames) {
  struct Case {
    std::string given, name;
    int32_t position, start;
  };
  // R is found at position 4 because redefined items are counted after the three ordinary ones. AA
  // is an alternate name and leads to A, and an unknown name gives position 0.
  for (const Case &c : std::vector<Case>{{"R", "R", 4, 5}, {"AA", "A", 1, 1}, {"NONE", "", 0, 0}}) {
    // Position starts at -5 so that the 0 for an unknown name must have been written by the call.
    int32_t desc[5] = {}, ordinal = 0, position = -5;
    Item name(c.given), out_name, alternate;
    Field<1> letter;
    retitm_(&in, name.data, desc, out_name.data, alternate.data, letter.data, &ordinal, &position,
            name.size(), out_name.size(), alternate.size(), letter.size());
    EXPECT_EQ(position, c.position) << c.given;
    // For a name that was not found only the position is checked; the other outputs are left open.
    if (c.position == 0) continue;
    EXPECT_EQ(out_name.str(), c.name);
    EXPECT_EQ(desc[0], c.start);
    EXPECT_EQ(letter.str(), "C");
  }
}

TEST_F(TemplateTest, IfoutAddsTheNamedItemsInTheCallersOrder) {
  const int32_t out = new_output();
  const std::string list = names({"C", "AA", "B"});
  int32_t count = 3, pieces[9] = {}, st = 9;
  ifout_(&in, &out, list.data(), &count, pieces, &st, 16);
  EXPECT_EQ(st, 0);
  // Three numbers per item: first and last byte in the input, then first byte in the output. C
  // sits at 9 to 12 and goes to 1, A at 1 to 4 goes to 5, and B at 5 to 8 goes to 9.
  EXPECT_EQ((std::vector<int32_t>(pieces, pieces + 9)),
            (std::vector<int32_t>{9, 12, 1, 1, 4, 5, 5, 8, 9}));
  // An item asked for by its alternate name takes that name in the output, so A becomes AA and
  // keeps AA as its alternate too.
  EXPECT_EQ(layout(out), (std::vector<Itm>{{"C", 1, 4, 2}, {"AA", 5, 4, 2, "AA"}, {"B", 9, 4, 5}}));
  // New-item attributes, not the stored ones of B.
  const ItmRec b = item(out, 3);
  EXPECT_EQ((std::array<int16_t, 6>{b.carried1, b.carried2, b.carried3, b.carried4, b.carried5,
                                    b.carried6}),
            (std::array<int16_t, 6>{4, 0, -1, -1, -1, -1}));
}

// The two failures have their own statuses, -1 for a name the input lacks and -2 for a name given
// twice. The second call gets a new output table, so nothing from the first can affect it.
TEST_F(TemplateTest, IfoutReportsAMissingOrDuplicatedName) {
  const int32_t out = new_output();
  int32_t pieces[6] = {}, st = 0, count = 2;
  const std::string missing = names({"A", "NOPE"});
  ifout_(&in, &out, missing.data(), &count, pieces, &st, 16);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(said("NOPE not found."));
  const std::string twice = names({"C", "C"});
  const int32_t out2 = new_output("O2");
  ifout_(&in, &out2, twice.data(), &count, pieces, &st, 16);
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(said("C is duplicated"));
}

TEST_F(TemplateTest, DcpyitCopiesTheRestWithEveryAttribute) {
  const int32_t out = new_output();
  // The lower-case name must still drop item A, so names match whatever their case.
  const std::string list = names({"a"});
  int32_t count = 1, st = 9;
  dcpyit_(&in, &out, list.data(), &count, &st, 16);
  EXPECT_EQ(st, 0);
  // R (5..8) is re-added at 1 with B.
  EXPECT_EQ(layout(out), (std::vector<Itm>{{"B", 1, 4, 5}, {"C", 5, 4, 2}, {"R", 1, 4, 2}}));
  const ItmRec b = item(out, 1);
  EXPECT_EQ((std::array<int16_t, 6>{b.carried1, b.carried2, b.carried3, b.carried4, b.carried5,
                                    b.carried6}),
            (std::array<int16_t, 6>{7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(b.output_width, 9);
}

// R1 lies wholly behind the dropped bytes 5 to 8 and moves down by their width, 9 - 4 = 5. R2
// covers 7 to 10, so bytes 7 and 8 would be gone, and it is left out with a message. Losing a
// redefined item this way is no failure: the status stays 0.
TEST_F(TemplateTest, DcpyitShiftsOrDropsRedefinedItemsByOverlap) {
  // Items 1-4, 5-8, 9-12; redefined 9-12 and 7-10; drop the item at 5-8.
  make_chars("U", {4, 4, 4});
  int32_t ch = open("U", 2).channel;
  ASSERT_EQ(add(ch, "R1", 2, 4, "", 1, 9), 0);
  ASSERT_EQ(add(ch, "R2", 2, 4, "", 1, 7), 0);
  tavcls_(&ch);
  const int32_t u = open("U", 1).channel;
  const int32_t out = new_output();
  const std::string list = names({"B"});
  int32_t count = 1, st = 9;
  dcpyit_(&u, &out, list.data(), &count, &st, 16);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(layout(out), (std::vector<Itm>{{"A", 1, 4, 2}, {"C", 5, 4, 2}, {"R1", 5, 4, 2}}));
  EXPECT_TRUE(said("Dropping redefined item R2 which overlaps a dropped item."));
}

TEST_F(TemplateTest, DcpyitWarnsForEveryNameThatMatchedNothing) {
  const int32_t out = new_output();
  // The first B drops the item, so the second one finds nothing left to match and is reported just
  // like the unknown ZZ.
  const std::string list = names({"B", "B", "ZZ"});
  int32_t count = 3, st = 9;
  dcpyit_(&in, &out, list.data(), &count, &st, 16);
  // The status is -1 although the copy was carried out, so a caller cannot take it to mean that
  // the output is empty.
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(said("Item B does not exist"));
  EXPECT_TRUE(said("Item ZZ does not exist"));
  EXPECT_EQ(layout(out).size(), 2u);  // A, C; R overlaps B
}

TEST_F(TemplateTest, DcpyitRefusesToDropEveryItem) {
  const int32_t out = new_output();
  // These are the three ordinary items. R is not named, but a redefined item alone does not count
  // as something left to copy.
  const std::string list = names({"A", "B", "C"});
  int32_t count = 3, st = 9;
  dcpyit_(&in, &out, list.data(), &count, &st, 16);
  EXPECT_EQ(st, -3);
  EXPECT_TRUE(said("Attempted dropping all items in file."));
}

// Join table J: K C4 (the relate item), B C2 (in the input too), X C3, Y B4,
// redefined XR over X's last two bytes.
class JoinTest : public TemplateTest {
 protected:
  // In J the items lie at K 1-4, B 5-6, X 7-9 and Y 10-13, so XR at 8 covers the last two bytes of
  // X. T becomes A 1-4, B 5-8, C 9-12 and K 13-16, a record of 16 bytes on which the expected
  // starts below are based.
  void SetUp() override {
    TemplateTest::SetUp();
    const int32_t ch = define("J");
    ASSERT_EQ(add(ch, "K", 2, 4), 0);
    ASSERT_EQ(add(ch, "B", 2, 2), 0);
    ASSERT_EQ(add_full(ch, "X", 2, 3, 7, -1, "XA", {1, 2, 3, 4, 5, 6}), 0);
    ASSERT_EQ(add(ch, "Y", 5, 4), 0);
    ASSERT_EQ(add(ch, "XR", 2, 2, "", 1, 8), 0);
    tavcls_(&ch);
    join = open("J", 1).channel;
    // The input gets the relate item K too.
    tavcls_(&in);
    // T has to be opened in mode 2 to take another item, so the read channel is closed first and a
    // new one is opened afterwards for the tests.
    int32_t w = open("T", 2).channel;
    ASSERT_EQ(add(w, "K", 2, 4), 0);
    tavcls_(&w);
    in = open("T", 1).channel;
    qxb::testing::clear_messages();
  }
  // Runs btmplt_ on the two open tables and gives its status. The output must already have the
  // input's layout, since the call adds the join items to what is there.
  int32_t run(std::string_view relate, std::string_view start, int32_t merge, int32_t out) {
    Item r(relate), s(start);
    int32_t st = 9;
    btmplt_(&in, &join, &out, r.data, s.data, &merge, &st, r.size(), s.size());
    return st;
  }
  // Makes a join table of C items and opens it as the join channel.
  void use_join(std::string_view name, const std::vector<std::pair<std::string, int32_t>> &items) {
    const int32_t ch = define(name);
    for (const auto &[n, w] : items) ASSERT_EQ(add(ch, n, 2, w), 0);
    tavcls_(&ch);
    join = open(name, 1).channel;
  }
  int32_t join = 0;
};

TEST_F(JoinTest, BtmpltAddsTheJoinItemsAfterTheStartItem) {
  const int32_t out = define("O", in);  // the input's layout: A B C K, R
  ASSERT_GT(out, 0);
  // The lower-case relate name must match K in both tables.
  EXPECT_EQ(run("k", "A", 1, out), 0);
  EXPECT_TRUE(said("** Item \"B\" duplicated, Join File version dropped **/&"));
  // X and Y after A; the others move up by 7; XR at join byte 8 maps to
  // output byte 8 + (4 - 4 - 2) = 6 (X's second byte at output 5 + 1).
  EXPECT_EQ(layout(out), (std::vector<Itm>{{"A", 1, 4, 2, "AA"},
                                           {"X", 5, 3, 2, "XA"},
                                           {"Y", 8, 4, 5},
                                           {"B", 12, 4, 5},
                                           {"C", 16, 4, 2},
                                           {"K", 20, 4, 2},
                                           {"R", 12, 4, 2},
                                           {"XR", 6, 2, 2}}));
  const ItmRec x = item(out, 2);
  EXPECT_EQ((std::array<int16_t, 6>{x.carried1, x.carried2, x.carried3, x.carried4, x.carried5,
                                    x.carried6}),
            (std::array<int16_t, 6>{1, 2, 3, 4, 5, 6}));
}

// With no start item the new ones go behind the input's last byte, 16, so X starts at 17 and Y at
// 20. XR moves by the same rule as in the test above: 8 + (16 - 4 - 2) = 18.
TEST_F(JoinTest, BtmpltWithABlankStartItemAppends) {
  const int32_t out = define("O", in);
  EXPECT_EQ(run("K", "", 2, out), 0);
  const auto l = layout(out);
  ASSERT_GE(l.size(), 6u);
  // Index 4 comes straight after A, B, C and K; the redefined items R and XR are listed after all
  // ordinary ones.
  EXPECT_EQ(l[4], (Itm{"X", 17, 3, 2, "XA"}));
  EXPECT_EQ(l[5], (Itm{"Y", 20, 4, 5}));
  EXPECT_EQ(l.back(), (Itm{"XR", 18, 2, 2}));
}

// Q is in neither table yet gives -2 and not -3, so the input is searched for the relate item
// before the join table is.
TEST_F(JoinTest, BtmpltChecksItsItemsInOrder) {
  struct Case {
    std::string relate, start;
    int32_t merge, status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"K", "NOPE", 1, -1, "Start item NOPE not present in input file"},
      {"Q", "", 1, -2, "Relate item Q not present in input file"},
      {"A", "", 1, -3, "Relate item A not present in join file"},
      {"A", "", 3, 0, ""},  // merge type 3 needs no relate item in the join table
  };
  for (const Case &c : cases) {
    qxb::testing::clear_messages();
    // Each case gets its own output with the input's layout, and O is closed and erased at the end
    // of the loop so that the name can be defined again.
    const int32_t out = define("O", in);
    EXPECT_EQ(run(c.relate, c.start, c.merge, out), c.status) << c.relate << "/" << c.start;
    if (!c.message.empty()) {
      EXPECT_TRUE(said(c.message)) << c.message;
    }
    tavcls_(&out);
    erase("O");
  }
}

TEST_F(JoinTest, BtmpltRefusesRelateItemsOfMixedTypes) {
  const int32_t out = define("O", in);
  // B is B4 in the input and C2 in the join table.
  EXPECT_EQ(run("B", "", 1, out), -4);
  EXPECT_TRUE(said("** Type mismatch on relate items **"));
}

TEST_F(JoinTest, BtmpltWithNothingNewReturnsMinusFive) {
  // K is the relate item and A is already in the input, so no item is left to add.
  use_join("J2", {{"K", 4}, {"A", 4}});
  EXPECT_EQ(run("K", "", 1, define("O", in)), -5);
  EXPECT_TRUE(said("** No non-duplicate items in join file **"));
}

// The join items take 4 + 252 + 12 * 320 = 4096 bytes, so the join table itself just fits. The
// output would need 16 + 4096 - 4 = 4108 bytes, as K is not added twice.
TEST_F(JoinTest, BtmpltStopsAtTheRecordLengthLimit) {
  // 4096 bytes in the join table; with the input's 16 the output passes 4096.
  std::vector<std::pair<std::string, int32_t>> items = {{"K", 4}, {"WLAST", 252}};
  for (int i = 0; i < 12; ++i) items.emplace_back("W" + std::to_string(i), 320);
  use_join("J3", items);
  EXPECT_EQ(run("K", "", 1, define("O", in)), -7);
  EXPECT_TRUE(said("Exceeded 4096 byte maximum record length."));
}

TEST_F(TemplateTest, CpitmsCopiesItemsFromTheFirstNumberOn) {
  int32_t to = new_output();
  // Counting starts at 1, so 2 skips A. B and C are packed from byte 1, and the redefined R is
  // neither copied nor counted.
  int32_t first = 2, count = 0, st = 9;
  cpitms_(&in, &to, &first, &count, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(layout(to), (std::vector<Itm>{{"B", 1, 4, 5}, {"C", 5, 4, 2}}));
  const ItmRec b = item(to, 1);
  EXPECT_EQ(b.carried1, 4);  // new-item attributes
  // The output width is taken over from the input even though the other attributes are those of a
  // new item.
  EXPECT_EQ(b.output_width, 9);
  // The twin.
  const int32_t to2 = new_output("O2");
  count = 0;
  // This form takes the channels and the first number by value and returns the status. Starting at
  // 3 leaves just C.
  EXPECT_EQ(cpitmsC(in, to2, 3, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(layout(to2), (std::vector<Itm>{{"C", 1, 4, 2}}));
}

// The count is 2 and the status 0 although the output stays empty, so neither tells a caller that
// items were really added. Table T above, with three ordinary items, does get its items copied.
TEST_F(TemplateTest, CpitmsAddsNothingFromATableOfTwoItems) {
  make_chars("TWO", {2, 2});
  const int32_t two = open("TWO", 1).channel;
  const int32_t to = new_output();
  int32_t first = 1, count = 0, st = 9;
  cpitms_(&two, &to, &first, &count, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(layout(to).empty());
}

TEST_F(TemplateTest, CpitmsRefusesATableThatHoldsRecords) {
  make_chars("FULL", {4});
  int32_t to = open("FULL", 2).channel;
  // One record is enough for the refusal, since a new item would change the length of records
  // already stored.
  put_record(to, 1, "abcd");
  int32_t first = 1, count = 0, st = 9;
  cpitms_(&in, &to, &first, &count, &st);
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(said("Unable to add item to TAVO file FULL"));
  // The refusal must leave the table as it was, with its single item and a record length of 4.
  EXPECT_EQ(layout(to).size(), 1u);
  EXPECT_EQ(info(to, 2), 4);
}

}  // namespace
}  // namespace cmds_test
