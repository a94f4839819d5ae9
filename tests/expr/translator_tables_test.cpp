// Translator tables: sharing of constants, strings, items and lists by use
// counts, reserved slots, the release of a code and the host's save and
// restore routines.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tabledb/trnstate.hpp"
#include "qxbase/byteorder.h"
#include "qxfeat/expr.h"
#include "support/qxtest.hpp"

namespace {

using namespace qxf::trn;

// The tables belong to the whole process, so slots taken by one test would change the numbers and
// counts of the next. Clearing them first lets the tests expect numbering from 1.
class TranslatorTables : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    clear_tables();
    free_equations();
  }

  // Builds the flat array that tavcle_ takes. Pairs after the given ones stay {0, 0}; the caller
  // gives at most kCodePairs pairs, as the index is not checked.
  static std::array<int32_t, 2 * kCodePairs> flat(std::initializer_list<Pair> pairs) {
    std::array<int32_t, 2 * kCodePairs> code{};
    int i = 0;
    for (const Pair &p : pairs) {
      code[2 * i] = p.kind;
      code[2 * i + 1] = p.value;
      ++i;
    }
    return code;
  }

  // Compares with 0 and not with "above 0", so a reserved slot or a count driven below zero also
  // makes the answer false. Equations and pseudo items are not looked at.
  static bool all_free() {
    const State &s = state();
    for (const auto &n : s.numbers)
      if (n.use != 0) return false;
    for (const auto &r : s.used)
      if (r.item_use != 0 || r.string_use != 0 || r.list_used != 0) return false;
    return true;
  }
};

TEST_F(TranslatorTables, EqualConstantsStringsAndItemsShareOneSlot) {
  const int one = share_number(1.0);
  EXPECT_EQ(share_number(1.0), one);
  // The first call takes the slot with a count of 1, and the second finds the equal value and
  // raises it to 2.
  EXPECT_EQ(number(one).use, 2);
  EXPECT_NE(share_number(2.0), one);

  const int a = share_string("RIVER");
  EXPECT_EQ(share_string("RIVER   "), a) << "trailing blanks do not count";
  EXPECT_EQ(string_use(a), 2);
  EXPECT_EQ(string(a).length, 5);
  EXPECT_NE(share_string("RIVERS"), a);
  EXPECT_NE(share_string(" RIVER"), a);

  const ItemRef area{1, 8, 6, 3};
  const int item_entry = share_item(area);
  EXPECT_EQ(share_item(area), item_entry);
  EXPECT_EQ(item_use(item_entry), 2);
  // The fields of an item entry have to agree as a whole: here just the last one differs, 2
  // against 3, and a new entry is taken.
  EXPECT_NE(share_item(ItemRef{1, 8, 6, 2}), item_entry);
}

TEST_F(TranslatorTables, AFreedSlotIsTakenAgainFromTheLowestNumber) {
  const int first = share_number(10.0);
  const int second = share_number(20.0);
  ASSERT_EQ(first, 1);
  ASSERT_EQ(second, 2);
  const auto code = flat({{kNumber, first}});
  // Slot 1 drops to a count of 0 and is free, while slot 2 still holds 20.0. So 30.0 goes into
  // slot 1, and asking for 20.0 finds slot 2 again.
  tavcle_(code.data());
  EXPECT_EQ(share_number(30.0), 1);
  EXPECT_EQ(share_number(20.0), 2);
}

TEST_F(TranslatorTables, ReservedSlotsAreNeverSharedWithTranslations) {
  const int pending = reserve_string("/data/tavo/T0001.dat");
  ASSERT_GT(pending, 0);
  EXPECT_EQ(string_use(pending), kReserved);
  // An equal text in a reserved slot is not a match. Otherwise a translation would depend on a
  // slot that its reserver may release at any time.
  EXPECT_NE(share_string("/data/tavo/T0001.dat"), pending);

  const int value = reserve_number(5.0);
  EXPECT_NE(share_number(5.0), value);

  // A code naming a reserved slot cannot free it.
  const auto code = flat({{kString, pending}, {kNumber, value}});
  tavcle_(code.data());
  EXPECT_EQ(string_use(pending), kReserved);
  EXPECT_EQ(number(value).use, kReserved);

  release_reserved_string(pending);
  release_reserved_number(value);
  // The matching release routine is what frees a reserved slot, setting the count from kReserved
  // to 0.
  EXPECT_EQ(string_use(pending), 0);
  EXPECT_EQ(number(value).use, 0);
}

TEST_F(TranslatorTables, ReleasingACodeGivesBackEverySlotItHolds) {
  // AREA + 1 + 1 GT 12/24/2026 AND NAME IN {1 2 3->9} OR NAME IN {'A'->'M'}
  const int area = share_item(ItemRef{1, 8, 6, 3});
  // One share for each place in the code that names the item: three places, so a count of 3 which
  // the release must bring down to 0.
  share_item(ItemRef{1, 8, 6, 3});
  share_item(ItemRef{1, 8, 6, 3});
  const int one = share_number(1.0);
  share_number(1.0);
  const int date = share_number(20261224.0);
  const int river = share_string("RIVER");
  const int numbers = take_list();
  // An element is a pair of slot numbers, low and high. A high of -1 marks a single value, while
  // {3->9} needs two slots.
  list(numbers)[0] = {share_number(1.0), -1};
  list(numbers)[1] = {share_number(2.0), -1};
  list(numbers)[2] = {share_number(3.0), share_number(9.0)};
  const int quoted = take_list();
  list(quoted)[0] = {share_string("A"), share_string("M")};
  // Two uses come from the code itself and the third from the first element of the list, so the
  // release must also go through the lists.
  ASSERT_EQ(number(one).use, 3);

  // Signs carry meaning here: -date is a number slot to be read as a date, and -quoted is a list
  // whose elements are string slots. A release has to take the absolute value to find the slot,
  // and the sign to choose between numbers and strings.
  const auto code = flat({{kItem, area},
                          {kNumber, one},
                          {kArithmetic, 1},
                          {kNumber, one},
                          {kArithmetic, 1},
                          {kNumber, -date},
                          {kRelational, 5},
                          {kString, river},
                          {kItem, area},
                          {kList, numbers},
                          {kRelational, 9},
                          {kLogical, 1},
                          {kItem, area},
                          {kList, -quoted},
                          {kRelational, 9},
                          {kLogicalConstant, 1},
                          {kLogical, 2}});
  ASSERT_EQ(item_use(area), 3);
  tavcle_(code.data());
  EXPECT_TRUE(all_free());
}

TEST_F(TranslatorTables, AFullThirtyElementListIsReleasedWithoutAnEndMarker) {
  const int full = take_list();
  const int other = take_list();
  // With every element in use there is no room for an end marker, so the release must stop at
  // kListElements. Running on would reach the neighbouring list and free its 7.0.
  for (int i = 0; i < kListElements; ++i) list(full)[i] = {share_number(100.0 + i), -1};
  list(other)[0] = {share_number(7.0), -1};

  const auto code = flat({{kList, full}});
  tavcle_(code.data());
  EXPECT_EQ(list_used(full), 0);
  EXPECT_EQ(list_used(other), 1);
  EXPECT_EQ(number(list(other)[0].low).use, 1);
  for (int i = 0; i < kListElements; ++i) EXPECT_EQ(number(list(full)[i].low).use, 0);
}

TEST_F(TranslatorTables, ASecondReleaseNeverDrivesACountBelowZero) {
  const int n = share_number(3.0);
  const int s = share_string("X");
  const int e = share_item(ItemRef{5, 4, 5, -1});
  const int l = take_list();
  list(l)[0] = {share_number(4.0), -1};
  const auto code = flat({{kNumber, n}, {kString, s}, {kItem, e}, {kList, l}});
  tavcle_(code.data());
  // The code array still names the slots after the first release. The second call meets counts
  // that are already 0 and must leave them there.
  tavcle_(code.data());
  EXPECT_TRUE(all_free()) << "a count of -1 would make the slot reserved for ever";
}

TEST_F(TranslatorTables, ACodeWithoutAnEndPairIsReadToItsEightiethPair) {
  // Two integers longer than a full code: pairs 1 to 80 fill indexes 0 to 159, and the extra pair
  // sits at 160 and 161. If the release read that far, the count of n would drop from 1 to 0.
  std::array<int32_t, 2 * kCodePairs + 2> code{};
  const int n = share_number(1.0);
  for (int i = 0; i < kCodePairs; ++i) {
    code[2 * i] = kArithmetic;
    code[2 * i + 1] = 1;
  }
  code[2 * kCodePairs] = kNumber;  // the 81st pair is not part of the code
  code[2 * kCodePairs + 1] = n;
  tavcle_(code.data());
  EXPECT_EQ(number(n).use, 1);
}

TEST_F(TranslatorTables, EquationSlotsOfAChannelAreReleasedAndFreed) {
  const int n = share_number(2.0);
  equation(1).code[0] = {kNumber, n};
  equation(1).code[1] = {kEnd, 0};
  equation(1).owner = 3;
  equation(2).code[0] = {kNumber, n};
  equation(2).code[1] = {kEnd, 0};
  // The second share matches the second equation, so n has a count of 2. Releasing channel 3 gives
  // back one use and leaves the one of channel 4.
  share_number(2.0);
  equation(2).owner = 4;

  release_equations(3);
  EXPECT_EQ(equation(1).owner, 0);
  EXPECT_EQ(equation(2).owner, 4);
  EXPECT_EQ(number(n).use, 1);
  release_equations(3);
  EXPECT_EQ(number(n).use, 1) << "a freed slot is not released again";
}

TEST_F(TranslatorTables, ConstantsAndListsAreReadByNumber) {
  const int n = share_number(2.5);
  double v = -1;
  int32_t status = 99;
  int32_t slot = n;
  itnnum_(&slot, &v, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, 2.5);

  const int reserved = reserve_number(8.0);
  // Reading by number works for reserved slots too; it is just the sharing that passes them over.
  EXPECT_EQ(itnnumC(reserved, &v), 0);
  EXPECT_EQ(v, 8.0);

  // Zero, a slot that nothing has taken, a number past the table and a negative one all have to
  // fail in the same way.
  for (int32_t bad : {0, n + 5, 1001, -1}) {
    SCOPED_TRACE(bad);
    v = -1;
    EXPECT_EQ(itnnumC(bad, &v), -1);
    EXPECT_EQ(v, -1) << "the value is left alone";
  }

  const int l = take_list();
  list(l)[0] = {n, -1};
  list(l)[1] = {n, reserved};
  // Room for 30 elements of two slot numbers. Element i, counted from 0, lands at 2 * i and 2 * i
  // + 1, so the 0 at index 4 is the low of the third element and ends the list.
  std::array<int32_t, 60> pairs{};
  EXPECT_EQ(itnlstC(l, pairs.data()), 0);
  EXPECT_EQ(pairs[0], n);
  EXPECT_EQ(pairs[1], -1);
  EXPECT_EQ(pairs[3], reserved);
  EXPECT_EQ(pairs[4], 0);
  for (int32_t bad : {0, 101}) {
    int32_t lst = bad;
    status = 99;
    itnlst_(&lst, pairs.data(), &status);
    EXPECT_EQ(status, -1);
  }
}

TEST_F(TranslatorTables, TheHostSavesAndRestoresTrndatItmtabAndTbused) {
  const int32_t w[5] = {12, 4, 7, -1, 0};
  puttrndat_(&w[0], &w[1], &w[2], &w[3], &w[4]);
  int32_t r[5] = {};
  gettrndat_(&r[0], &r[1], &r[2], &r[3], &r[4]);
  EXPECT_EQ(std::vector<int32_t>(r, r + 5), std::vector<int32_t>(w, w + 5));

  const int e = share_item(ItemRef{9, 16, 2, -1});
  const int s = share_string("X");
  // Four integers for each item entry and five for each row of use counts. With e = 1 the second
  // item field is items[1], the item count is uses[0] and the string count of row s is at 5 * (s -
  // 1) + 1.
  std::vector<int32_t> items(400), uses(500);
  getitmtab_(items.data(), uses.data());
  EXPECT_EQ(items[4 * (e - 1) + 1], 16);
  EXPECT_EQ(uses[5 * (e - 1)], 1);
  EXPECT_EQ(uses[5 * (s - 1) + 1], 1);

  clear_tables();
  // The entry is wiped as well as its count, so the values checked below can only have come from
  // the saved arrays.
  item(e) = ItemRef{};
  putitmtab_(items.data(), uses.data());
  EXPECT_EQ(item(e), (ItemRef{9, 16, 2, -1}));
  EXPECT_EQ(item_use(e), 1);
  EXPECT_EQ(string_use(s), 1);
}

TEST_F(TranslatorTables, TheMessageSwitchIsTheComplementOfTheFlag) {
  // The stored switch is the bitwise complement of the flag: -1 gives 0 and silences message(), 0
  // gives -1 and lets it report.
  int32_t flag = -1;
  tavgag_(&flag);
  EXPECT_EQ(state().trndat.messages, 0);
  qxb::testing::clear_messages();
  message("** Not an expression **");
  EXPECT_TRUE(qxb::testing::messages().empty());

  flag = 0;
  tavgag_(&flag);
  EXPECT_EQ(state().trndat.messages, -1);
  message("** Item \"%1%\" not found **", "AREA");
  ASSERT_EQ(qxb::testing::messages().size(), 1u);
  EXPECT_EQ(qxb::testing::messages()[0].severity, 4);
  EXPECT_EQ(qxb::testing::messages()[0].text, "** Item \"AREA\" not found **");
}

TEST_F(TranslatorTables, StartUpClearingFreesEverySlotAndPseudoItem) {
  define_standard_pseudo_items(20260101.0);
  share_number(1.0);
  share_string("A");
  share_item(ItemRef{1, 2, 3, 4});
  take_list();
  equation(5).owner = 2;
  clear_tables();
  free_equations();
  EXPECT_TRUE(all_free());
  for (const auto &r : state().used) EXPECT_EQ(r.pseudo_used, 0);
  EXPECT_EQ(equation(5).owner, 0);
  // Starts at a value other than 0, so the check shows that tavpie_ itself reported the pseudo
  // item as not found.
  int32_t found = 7, desc[5];
  tavpie_("$RECNO", desc, &found, 6);
  EXPECT_EQ(found, 0);
}

}  // namespace

namespace {

TEST(OperatorStack, HoldsEightyPairsAndRefusesToOverflowOrUnderflow) {
  qxf::trn::Stack &s = qxf::trn::state().stack;
  // The stack is part of the process-wide state and may hold pairs from earlier work.
  s.clear();
  qxf::trn::Pair p{0, 0};
  EXPECT_FALSE(s.pop(p));
  for (int i = 1; i <= qxf::trn::kCodePairs; ++i) ASSERT_TRUE(s.push({qxf::trn::kArithmetic, i}));
  // A refused push must leave the stack as it was: the next pop gives pair 80, and 79 remain.
  EXPECT_FALSE(s.push({qxf::trn::kArithmetic, 81}));
  ASSERT_TRUE(s.pop(p));
  EXPECT_EQ(p.value, 80);
  EXPECT_EQ(s.top, 79);
}

}  // namespace

namespace {

using namespace qxf::trn;

TEST(CodeGuard, AFailedTranslationGivesBackWhatItTookAndAKeptOneHoldsIt) {
  clear_tables();
  Code failed{};
  {
    CodeGuard guard(failed.data());
    // An opening parenthesis can be left in a code when translation stops half way. It holds no
    // slot, and the guard has to pass over it to reach the two that do.
    failed[0] = {kOpenParen, 0};
    failed[1] = {kNumber, share_number(1.0)};
    failed[2] = {kString, share_string("A")};
  }
  EXPECT_EQ(number(failed[1].value).use, 0);
  EXPECT_EQ(string_use(failed[2].value), 0);

  Code kept{};
  {
    CodeGuard guard(kept.data());
    kept[0] = {kNumber, share_number(1.0)};
    guard.keep();
  }
  // After keep() the end of the guard's scope releases nothing, and the slot stays in use for the
  // owner of the code.
  EXPECT_EQ(number(kept[0].value).use, 1);
}

}  // namespace

namespace {

TEST(RecordByteOrder, ARecordIsConvertedToItsTableChannelsFileOrder) {
  const int32_t ch = 4, items = 2, kind = 3, big = 2;
  aloswp_(&ch, &items);
  // Two fields are registered: four bytes from byte 1 and eight bytes from byte 9. Bytes 5 to 8
  // are not named, which is why the text in them must come through unchanged.
  const int32_t b = 5, f = 6, four = 4, eight = 8, at1 = 1, at9 = 9;
  setswp_(&ch, &at1, &b, &four);
  setswp_(&ch, &at9, &f, &eight);
  setswpchn_(&kind, &ch, &big);

  unsigned char record[24] = {};
  const int32_t id = 0x01020304;
  std::memcpy(record, &id, 4);
  std::memcpy(record + 4, "ABCD", 4);
  const double value = 1.0;
  std::memcpy(record + 8, &value, 8);
  tavpib_(record, &ch);

  // Most significant byte first: 0x01020304 becomes 1 2 3 4, and the double 1.0 starts with 3f f0.
  const unsigned char want_id[4] = {1, 2, 3, 4};
  const unsigned char want_value[8] = {0x3f, 0xf0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(record, want_id, 4), 0);
  EXPECT_EQ(std::memcmp(record + 4, "ABCD", 4), 0) << "text is carried unchanged";
  EXPECT_EQ(std::memcmp(record + 8, want_value, 8), 0);
  // Gives back what aloswp_ set up for the channel, so later tests can use it again.
  freswp_(&ch);
}

}  // namespace
