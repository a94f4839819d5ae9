// The evaluator: values of translated expressions against records with D,
// C, I, N, B and F items, pseudo-items and constants; date arithmetic, IN
// lists, text relations; the failure statuses and messages.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "qxfeat/expr.h"
#include "tabledb/values.hpp"
#include "translator_fixture.hpp"

namespace {

using trn_test::TranslatorTest;
using namespace qxf::trn;

// Gives each test the same record to start from. DAY is 1 March and LAST 1 January of the leap
// year 2000, so the date cases cross 29 February.
class EvaluatorTest : public TranslatorTest {
 protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    set("AREA", 1000.0);
    set("NAME", 0, "ABC");
    set("CODE", 42);
    set("PRICE", 3.25);
    set("COUNT", -7);
    set("DAY", 20000301);
    set("LAST", 20000101);
  }
};

// The cases fix grouping as well as values. 2 ** 3 ** 2 groups from the right, 2 ** 9 = 512, where
// the left would give 64. AREA - COUNT - CODE groups from the left, 1000 + 7 - 42 = 965. Two dates
// subtract to days, 31 + 29 = 60 for DAY - LAST, while a date plus or minus a number is a date
// again.
TEST_F(EvaluatorTest, ExpressionsOverEveryItemTypeGiveTheirValues) {
  const struct {
    const char *text;
    double value;
  } cases[] = {
      {"AREA GT 1000", 0.0},
      {"AREA GE 1000", 1.0},
      {"AREA EQ 1000 AND CODE EQ 42", 1.0},
      {"AREA LT 1000 OR COUNT LT 0", 1.0},
      {"AREA GT 1 XOR COUNT GT 1", 1.0},
      {"NOT AREA GT 5", 0.0},
      {"CODE * 2 + PRICE", 87.25},
      {"AREA - COUNT - CODE", 965.0},
      {"AREA / 8", 125.0},
      {"2 ** 3", 8.0},
      {"-8 ** 3", -512.0},
      {"2 ** 3 ** 2", 512.0},
      {"LN 1", 0.0},
      {"( 1 + 2 ) * 3", 9.0},
      {"COUNT", -7.0},
      {"PRICE", 3.25},
      {"-5", -5.0},
      {".TRUE.", 1.0},
      {"DAY - 1", 20000229.0},
      {"DAY - LAST", 60.0},
      {"LAST + 366", 20010101.0},
      {"31 + DAY", 20000401.0},
      {"DAY GT 02/29/2000", 1.0},
      {"DAY EQ 20000301", 1.0},
      {"NAME EQ 'ABC'", 1.0},
      {"NAME EQ 'abc'", 0.0},
      {"NAME EQ 'ABC   '", 1.0},
      {"NAME GT 'ABB'", 1.0},
      {"NAME LT 'AB'", 0.0},
      {"NAME NE 'ABD'", 1.0},
      {"NAME CN 'B'", 1.0},
      {"NAME NC 'B'", 0.0},
      {"NAME CN ''", 1.0},
      {"NAME CN 'X'", 0.0},
      {"NAME LK 'A*'", 1.0},
      {"NAME LK '?BC'", 1.0},
      {"NAME LK 'B*'", 0.0},
      {"WD NAME", 3.0},
      {"WD NAME + 1", 4.0},
      {"NAME IN {'XYZ' 'ABC'}", 1.0},
      {"NAME IN {'AAA'->'ABZ'}", 1.0},
      {"NAME IN {'B'->'Z'}", 0.0},
      {"CODE IN {1 40->45}", 1.0},
      {"CODE IN {}", 0.0},
      {"AREA LK 1000", 1.0},
      {".TRUE. EQ .FALSE.", 0.0},
      {"$RECNO EQ 0", 1.0},
      {"$PI GT 3.14 AND $PI LT 3.15", 1.0},
  };
  for (const auto &c : cases) {
    const Value v = value_of(c.text);
    EXPECT_EQ(v.status, 0) << c.text << ": " << last_message();
    EXPECT_DOUBLE_EQ(v.value, c.value) << c.text;
  }
}

// CN looks for the constant as written, blanks included. The last two cases join 'A ' and 'A' by
// OR and by AND: if both constants shared a slot they would give the same answer, and one of the
// two cases would fail.
TEST_F(EvaluatorTest, AQuotedConstantKeepsItsTrailingBlanks) {
  set("NAME", 0, "ABCDEFGHIJ");  // fills the item's ten characters
  const struct {
    const char *text;
    double value;
  } cases[] = {
      {"NAME CN 'A '", 0.0},  // "A " does not occur in ABCDEFGHIJ
      {"NAME NC 'A '", 1.0},
      {"NAME CN 'A'", 1.0},
      {"NAME CN 'J '", 0.0},
      {"NAME CN 'J'", 1.0},
      {"NAME EQ 'ABCDEFGHIJ  '", 1.0},  // comparisons pad: trailing blanks never count
      {"NAME CN 'A ' OR NAME CN 'A'", 1.0},
      {"NAME CN 'A ' AND NAME CN 'A'", 0.0},
  };
  for (const auto &c : cases) {
    const Value v = value_of(c.text);
    EXPECT_EQ(v.status, 0) << c.text << ": " << last_message();
    EXPECT_DOUBLE_EQ(v.value, c.value) << c.text;
  }
  set("NAME", 0, "AB");
  EXPECT_DOUBLE_EQ(value_of("NAME CN 'B '").value, 1.0) << "the item's own blanks follow AB";
}

TEST_F(EvaluatorTest, ConstantsOfEqualTextButOtherLengthTakeTheirOwnSlots) {
  trn_test::Translation t = translate("NAME CN 'A ' OR NAME CN 'A' OR NAME CN 'A '");
  ASSERT_EQ(t.status, 0) << last_message();
  std::vector<int32_t> slots;
  // The code is a list of pairs, an operation and its operand, that ends at kEnd. For kString the
  // operand is the slot of the text.
  for (int i = 0; i < kCodePairs && t.code[2 * i] != kEnd; ++i)
    if (t.code[2 * i] == kString) slots.push_back(t.code[2 * i + 1]);
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_NE(slots[0], slots[1]);
  // The first and third constants agree in text and length, so they share one slot with a use
  // count of 2.
  EXPECT_EQ(slots[0], slots[2]);
  EXPECT_EQ(string(slots[0]).length, 2);
  EXPECT_EQ(string(slots[1]).length, 1);
  EXPECT_EQ(string_use(slots[0]), 2);
  // One use is given back for each reference in the code, so the shared slot drops from 2 to 0 and
  // not to 1.
  tavcle_(t.code.data());
  EXPECT_EQ(string_use(slots[0]), 0);
  EXPECT_EQ(string_use(slots[1]), 0);
}

TEST_F(EvaluatorTest, InListsHoldForSingleValuesAndInclusiveRanges) {
  // The list is the value 1 and the range 5 to 7 with both ends included. 6.5 shows that the range
  // is not limited to whole numbers; 3 lies between the value and the range, and 4.999 and 7.001
  // are just outside.
  const double holds[] = {1.0, 5.0, 6.5, 7.0};
  const double fails[] = {3.0, 4.999, 7.001, -1.0};
  for (double x : holds) {
    set("AREA", x);
    EXPECT_EQ(value_of("AREA IN {1 5->7}").value, 1.0) << x;
  }
  for (double x : fails) {
    set("AREA", x);
    EXPECT_EQ(value_of("AREA IN {1 5->7}").value, 0.0) << x;
  }
}

TEST_F(EvaluatorTest, ArithmeticFailuresGiveStatusMinusOneWithTheirMessage) {
  // CODE is 42, so the divisor in the second case becomes zero only during evaluation. A negative
  // base fails with a fractional power alone: -8 ** 3 is valid and gives -512.
  const struct {
    const char *text;
    const char *message;
  } cases[] = {
      {"1 / 0", "** Attempted divide by zero **"},
      {"AREA / ( CODE - 42 )", "** Attempted divide by zero **"},
      {"LN 0", "** Attempted log of a non-positive number **"},
      {"LN COUNT", "** Attempted log of a non-positive number **"},
      {"-8 ** 0.5", "** Attempted exponentiation of a negative number to a fractional power **"},
  };
  for (const auto &c : cases) {
    // Neighbouring cases expect the same text, so a message left from the case before could hide a
    // missing one.
    qxb::testing::clear_messages();
    const Value v = value_of(c.text);
    EXPECT_EQ(v.status, -1) << c.text;
    EXPECT_EQ(v.value, -12345.0) << c.text << ": no value on failure";
    EXPECT_EQ(last_message(), c.message) << c.text;
  }
  const int32_t off = -1;
  tavgag_(&off);
  qxb::testing::clear_messages();
  EXPECT_EQ(value_of("1 / 0").status, -1);
  EXPECT_TRUE(messages().empty()) << "silent while the switch is off";
}

TEST_F(EvaluatorTest, AnUnreadableItemFailsWithoutAMessage) {
  // Writes over the stored digits of CODE. The descriptor counts columns from 1, hence the - 1.
  // The text 4x2 is not a number, so decoding fails, and the status is the only sign of it.
  std::memcpy(record.data() + descriptor("CODE")[0] - 1, "4x2 ", 4);
  qxb::testing::clear_messages();
  const Value v = value_of("CODE GT 1");
  EXPECT_EQ(v.status, -1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(EvaluatorTest, AOneElementCharacterCodeGivesTheStringSlotOfTheText) {
  Value v = value_of("NAME");
  ASSERT_EQ(v.status, 0);
  char text[320];
  // For a bare character item the value is a slot number and not a quantity; tavstr_ turns it into
  // the text. As the slot is not held, the text should be fetched before further translations or
  // evaluations.
  tavstr_(&v.value, text, sizeof text);
  EXPECT_EQ(qxb::trim_field(text, sizeof text), "ABC");
  EXPECT_EQ(string_use(static_cast<int>(v.value)), 0) << "the slot is not marked in use";
}

// A related item whose related record does not exist (no relate has a
// current row): NE holds at once, every other operator fails.
TEST_F(EvaluatorTest, AMissingRelatedRecordMakesNeTrueAndOtherRelationsFail) {
  // A relational interface whose cursor has no current row.
  qxf::values::set_related_routines(
      [](const int32_t *, double *number, char *text, int32_t *status, size_t len) {
        *number = 0.0;
        std::memset(text, ' ', len);
        *status = -3;
      },
      [](const int32_t *, const double *, const char *, int32_t *status, size_t) {
        *status = -3;
      });
  const int related = share_item(ItemRef{-1000001, 8, 6, -1});
  const int one = share_number(1.0);
  // The codes are built by hand in postfix order: two operands, then kRelational with 2 for NE or
  // 1 for EQ.
  const trn_test::Code ne{kItem, related, kNumber, one, kRelational, 2, kEnd, 0};
  // The same relation with the operands exchanged, since the missing record may be on either side.
  const trn_test::Code ne_left{kNumber, one, kItem, related, kRelational, 2, kEnd, 0};
  const trn_test::Code eq{kItem, related, kNumber, one, kRelational, 1, kEnd, 0};
  Value v = evaluate(ne);
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.value, 1.0);
  v = evaluate(ne_left);
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.value, 1.0);
  EXPECT_EQ(evaluate(eq).status, -1);
  const trn_test::Code nested{kItem,    related, kNumber, one, kRelational, 2, kLogicalConstant, 1,
                              kLogical, 1,       kEnd,    0};
  v = evaluate(nested);
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.value, 1.0) << "the short-cut result feeds the operators after it";
}

TEST_F(EvaluatorTest, AnItemOfAnIllegalTypeIsFatal) {
  // The third field is the type. The items of the record use types 1 to 6, so 7 has no way to be
  // decoded.
  const int bad = share_item(ItemRef{1, 8, 7, -1});
  const trn_test::Code code{kItem, bad, kItem, bad, kRelational, 1, kEnd, 0};
  const Value v = evaluate(code);
  EXPECT_EQ(v.status, -1);
  EXPECT_EQ(last_message(), "TAVEVL: Illegal item type.");
}

// tavex2_ turns an expression into an item whose address is kEquationBase plus the equation's
// number, and tavdec_ reads it like a stored one. Each decoding evaluates the expression against
// the record passed in, so lowering AREA from 1000 to 50 turns T into F without another lookup.
TEST_F(EvaluatorTest, EquationItemsAreLookedUpDecodedAndFollowTheirRecord) {
  struct Decoded {
    int32_t status;
    double number;
    std::string text;
  };
  auto decode = [&](const std::array<int32_t, 5> &d) {
    Decoded r{99, -1.0, std::string(320, ' ')};
    tavdec_(record.data(), &record_length, d.data(), &r.number, r.text.data(), &r.status,
            r.text.size());
    r.text.erase(r.text.find_last_not_of(' ') + 1);
    return r;
  };
  auto lookup = [&](const std::string &text, int32_t &kind) {
    char field[128];
    qxb::put_field(field, sizeof field, text);
    std::array<int32_t, 5> d{};
    tavex2_(&channel, field, d.data(), &kind, sizeof field);
    return d;
  };

  int32_t kind = 0;
  const auto logical = lookup("AREA GT 100", kind);
  ASSERT_EQ(kind, 5) << last_message();
  EXPECT_EQ(logical[0], kEquationBase + 1);
  EXPECT_EQ(logical[1], 1);
  // A logical expression is a character item one column wide, yet decoding it also gives the
  // number 1 or 0.
  EXPECT_EQ(logical[2], 2);
  Decoded d = decode(logical);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.number, 1.0);
  EXPECT_EQ(d.text, "T");
  set("AREA", 50.0);
  d = decode(logical);
  EXPECT_EQ(d.number, 0.0);
  EXPECT_EQ(d.text, "F");

  const auto numeric = lookup("AREA * 2 + CODE", kind);
  ASSERT_EQ(kind, 5);
  EXPECT_EQ(numeric[2], 6);
  // AREA is 50 by now, so the value is 50 * 2 + 42 = 142.
  EXPECT_EQ(decode(numeric).number, 142.0);

  const auto text = lookup("( NAME )", kind);
  ASSERT_EQ(kind, 5);
  EXPECT_EQ(text[1], 10) << "the width of the item";
  EXPECT_EQ(decode(text).text, "ABC");

  lookup("AREA GT", kind);
  EXPECT_EQ(kind, 0) << "an expression that does not translate is no item";
  EXPECT_TRUE(messages().empty()) << "the translator is silent while it tries a text";
}

TEST_F(EvaluatorTest, ClosingTheChannelGivesBackItsEquations) {
  // What translations hold (reserved slots, such as the pending data-file
  // path that the close releases, do not count).
  auto held = [] {
    int n = 0;
    // Uses by translations are positive counts; other entries add nothing.
    for (int32_t use : usage().counts) n += use > 0 ? use : 0;
    return n;
  };
  // Starting from zero makes the zero after the close proof that this equation's own slots were
  // given back.
  ASSERT_EQ(held(), 0);
  char field[128];
  // The text uses two items, a number and two strings, so the close has several kinds of slot to
  // release.
  qxb::put_field(field, sizeof field, "AREA GT 100 AND NAME IN {'A' 'B'}");
  std::array<int32_t, 5> d{};
  int32_t kind = 0;
  tavex2_(&channel, field, d.data(), &kind, sizeof field);
  ASSERT_EQ(kind, 5);
  // The owner ties the equation to the channel it was looked up on, whose close releases it; 0
  // afterwards means that it belongs to no channel.
  EXPECT_EQ(equation(d[0] - kEquationBase).owner, channel);
  EXPECT_GT(held(), 0);
  tavcls_(&channel);
  EXPECT_EQ(equation(d[0] - kEquationBase).owner, 0);
  EXPECT_EQ(held(), 0);
  channel = -channel;  // closed: the fixture's close has nothing to do
}

}  // namespace
