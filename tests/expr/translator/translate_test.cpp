// The translator: tokens, classification, postfix order, result types,
// statuses and messages, in table and no-table mode; the sharing and the
// giving back of slots.
#include <string>

#include "translator_fixture.hpp"

namespace {

using trn_test::TranslatorTest;
using namespace qxf::trn;

// One row of the table test. The message decides the outcome: an empty one means status 0, with
// postfix and type checked; otherwise the status must be -1 and the type is not looked at.
struct Case {
  const char *text;
  const char *postfix;  // the code as rendered; "" for none
  int32_t type;         // expected type when the status is 0
  const char *message;  // the last message, "" for none
};

constexpr const char *kWrongType = "** ERROR - Wrong Operand Type. Cannot perform operation. **";

// The rows fix the grouping: ** groups from the right, - from the left, LN binds tighter than **,
// and OR and AND rank equally, so A OR B AND C means ( A OR B ) AND C. A list is rendered by its
// number, negative for quoted strings, so {1} holds only while earlier rows have given their lists
// back.
const Case kTableCases[] = {
    {"AREA GT 1000 AND NAME CN 'RIVER'", "AREA 1000 GT NAME 'RIVER' CN AND", 2, ""},
    {"AREA + COUNT * CODE", "AREA COUNT CODE * +", 1, ""},
    {"AREA ** COUNT ** CODE", "AREA COUNT CODE ** **", 1, ""},
    {"AREA - COUNT - CODE", "AREA COUNT - CODE -", 1, ""},
    {"AREA / COUNT * CODE", "AREA COUNT / CODE *", 1, ""},
    {"LN AREA ** 2", "AREA LN 2 **", 1, ""},
    {"AREA GT 1 OR COUNT GT 2 AND CODE GT 3", "AREA 1 GT COUNT 2 GT OR CODE 3 GT AND", 2, ""},
    {"NOT AREA EQ 1", "AREA 1 EQ NOT", 2, ""},
    {"NOT AREA EQ 1 AND NOT CODE LT 2", "AREA 1 EQ NOT CODE 2 LT NOT AND", 2, ""},
    {"( AREA + COUNT ) * CODE", "AREA COUNT + CODE *", 1, ""},
    {"( ( AREA ) )", "AREA", 1, ""},
    {"area gt 1 and name lk 'R*'", "AREA 1 GT NAME 'R*' LK AND", 2, ""},
    {"AREA = 1 & NAME <> 'X' | COUNT >= 2", "AREA 1 EQ NAME 'X' NE AND COUNT 2 GE OR", 2, ""},
    {"AREA ^= 1 || COUNT <= 2", "AREA 1 NE COUNT 2 LE XOR", 2, ""},
    {"AREA > 1 XOR COUNT < 2", "AREA 1 GT COUNT 2 LT XOR", 2, ""},
    {"^ AREA EQ 1", "AREA 1 EQ NOT", 2, ""},
    {"WD NAME GT 2", "NAME WD 2 GT", 2, ""},
    {"NAME", "NAME", 3, ""},
    {"'RIVER'", "'RIVER'", 3, ""},
    {"-5", "-5", 1, ""},
    {".TRUE.", ".TRUE.", 2, ""},
    {".TRUE. EQ .FALSE.", ".TRUE. .FALSE. EQ", 2, ""},
    {"$RECNO GT 5", "$RECNO 5 GT", 2, ""},
    {"AREA IN {1 2 3->9}", "AREA {1} IN", 2, ""},
    {"NAME IN {'A' 'C'->'F'}", "NAME {-1} IN", 2, ""},
    {"DAY - 30", "DAY 30 -", 1, ""},
    {"DAY - LAST", "DAY LAST -", 1, ""},
    {"30 + DAY", "30 DAY +", 1, ""},
    {"DAY GT 03/01/2000", "DAY d:2.00003e+07 GT", 2, ""},
    {"AREA LK 5", "AREA 5 LK", 2, ""},
    {"1.5E2 + 7", "150 7 +", 1, ""},
    // syntax errors
    {"( AREA + 1", "", 0, "** Syntax error **"},
    {"AREA + 1 )", "", 0, "** Syntax error **"},
    {"AREA COUNT", "", 0, "** Syntax error **"},
    {"AREA ( 1 )", "", 0, "** Syntax error **"},
    {"AREA LN 2", "", 0, "** Syntax error **"},
    // type errors
    {"- 5", "", 0, kWrongType},
    {"30 - DAY", "", 0, kWrongType},
    {"AREA + 'X'", "", 0, kWrongType},
    {"NAME IN {1 2}", "", 0, kWrongType},
    {"{'A' 'B'} IN NAME", "", 0, "** Bad IN Syntax **"},
    {"{1 2} IN AREA", "", 0, "** Bad IN Syntax **"},
    {".TRUE. GT .FALSE.", "", 0, kWrongType},
    {"AREA AND COUNT", "", 0, kWrongType},
    {"NOT AREA", "", 0, kWrongType},
    {"WD AREA", "", 0, kWrongType},
    {"NAME CN 5", "", 0, kWrongType},
    {"AREA + ( )", "", 0, kWrongType},           // "(" matches ")" and leaves + without an operand
    {"DAY IN {03/01/2000}", "", 0, kWrongType},  // IN takes numbers or texts on the left
    {"^", "", 0, kWrongType},
    // not an expression
    {"", "", 0, "** Not an expression **"},
    {"     ", "", 0, "** Not an expression **"},
    {"{1 2 3}", "", 0, "** Not an expression **"},
    // tokens, constants, items
    {"(AREA GT 1 )", "", 0, "** Item \"(AREA\" not found **"},
    {"NOSUCH GT 1", "", 0, "** Item \"NOSUCH\" not found **"},
    {"AREA GT 1+2", "", 0, "** 1+2 is a bad date or numerical constant **"},
    {"AREA GT 1,5", "", 0, "** Item \"1,5\" not found **"},
    {"AREA GT .", "", 0, "** Item \".\" not found **"},
    {"NAME EQ 'RIVER", "", 0, "** Unable to evaluate expression **"},
    {"AREA IN {1 2", "", 0, "** Unable to evaluate expression **"},
    {"AREA IN {'A}'", "", 0, "** Unclosed List **"},
    {"AREA IN {1 X}", "", 0, "** X is a bad date or numerical constant **"},
    {"AREA IN {1 2->X}", "", 0, "** X is a bad date or numerical constant **"},
};

TEST_F(TranslatorTest, EachExpressionTranslatesToItsPostfixCodeTypeAndMessage) {
  for (const Case &c : kTableCases) {
    // Without this, a row that succeeds would still see the message of the failing row before it.
    qxb::testing::clear_messages();
    // Taken anew for each row, so a leaked slot is blamed on the expression that lost it.
    const auto before = usage();
    trn_test::Translation t = translate(c.text);
    const bool ok = c.message[0] == '\0';
    EXPECT_EQ(t.status, ok ? 0 : -1) << c.text;
    EXPECT_EQ(last_message(), c.message) << c.text;
    if (ok) {
      EXPECT_EQ(render(t.code), c.postfix) << c.text;
      EXPECT_EQ(t.type, c.type) << c.text;
      tavcle_(t.code.data());
    } else {
      // An empty code holds no slots, which is why the failing branch needs no tavcle_ and the
      // usage check below applies to both branches.
      EXPECT_EQ(t.code[0], kEnd) << c.text << ": a failed code is empty";
    }
    EXPECT_TRUE(usage() == before) << c.text << ": slots left behind";
  }
}

// The table test looks at the last message only; here the first one, which names the cause, is
// checked as well.
TEST_F(TranslatorTest, TokenErrorsAreFollowedByTheUnableToEvaluateMessage) {
  // The text is a std::string because the last case is built at run time: 321 digits, one more
  // than a token may have.
  const struct {
    std::string text;
    const char *first;
  } cases[] = {
      {"NAME EQ 'RIVER", "** Unmatched quote in token **"},
      {"AREA IN {1 2", "** Unmatched quote in token **"},
      {"AREA EQ " + std::string(321, '1'), "** Token too long **"},
  };
  for (const auto &c : cases) {
    qxb::testing::clear_messages();
    EXPECT_EQ(translate(c.text).status, -1);
    const auto m = messages();
    ASSERT_EQ(m.size(), 2u) << c.text;
    EXPECT_EQ(m[0], c.first);
    EXPECT_EQ(m[1], "** Unable to evaluate expression **");
  }
  // 318 letters and the two quotes make exactly 320, so the quotes count towards the limit.
  EXPECT_EQ(translate("NAME EQ '" + std::string(318, 'A') + "'").status, 0)
      << "a token of 320 characters is accepted";
}

TEST_F(TranslatorTest, NoTableModeTakesBareWordsAndNonNumbersAsStrings) {
  // Bare words keep their case as strings, so river becomes 'river', whereas $RECNO and plain
  // numbers are still recognised without a table.
  const struct {
    const char *text;
    const char *postfix;
    int32_t type;
  } cases[] = {
      {"ABC EQ 'ABC'", "'ABC' 'ABC' EQ", 2},
      {"1,5 EQ X", "'1,5' 'X' EQ", 2},
      {"$RECNO GT 5", "$RECNO 5 GT", 2},
      {"river cn 'IV'", "'river' 'IV' CN", 2},
      {"7 * 6", "7 6 *", 1},
  };
  for (const auto &c : cases) {
    trn_test::Translation t = translate(kNoTable, c.text);
    ASSERT_EQ(t.status, 0) << c.text << ": " << last_message();
    EXPECT_EQ(render(t.code), c.postfix) << c.text;
    EXPECT_EQ(t.type, c.type) << c.text;
    tavcle_(t.code.data());
  }
  // Codes without items evaluate against any record.
  trn_test::Translation t = translate(kNoTable, "ABC EQ 'ABC' AND river CN 'ive' AND 7 * 6 EQ 42");
  ASSERT_EQ(t.status, 0);
  // The three conditions hold: ABC equals 'ABC', river contains ive, and 7 * 6 is 42, so the
  // logical value is 1.
  const Value v = evaluate(t.code);
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.value, 1.0);
  tavcle_(t.code.data());
  qxb::testing::clear_messages();
  // The token becomes the string '1+2', and comparing a string with the number 3 fails in the type
  // check.
  EXPECT_EQ(translate(kNoTable, "1+2 EQ 3").status, -1);
  EXPECT_EQ(last_message(), kWrongType) << "1+2 is a string, without the constant message";
  // Channels above 30 are no-table mode too; channel 0 is a table channel.
  EXPECT_EQ(translate(31, "ABC EQ 'ABC'").status, 0);
  // The same text fails on channel 0, where ABC is looked up as an item instead of being taken as
  // a string.
  EXPECT_EQ(translate(0, "ABC EQ 'ABC'").status, -1);
  EXPECT_EQ(last_message(), "** Item \"ABC\" not found **");
}

TEST_F(TranslatorTest, EqualSharedValuesUseOneSlotAndReleaseBringsThemBack) {
  const auto before = usage();
  trn_test::Translation t = translate("AREA + 1 + 1 GT AREA AND NAME EQ 'X' OR NAME EQ 'X'");
  ASSERT_EQ(t.status, 0) << last_message();
  // The code begins AREA 1 +, so pair 1 is the constant, and its slot number is the second value
  // of that pair.
  const int one = t.code[2 * 1 + 1];
  EXPECT_EQ(number(one).use, 2);
  EXPECT_EQ(item_use(t.code[1]), 2) << "AREA twice";
  trn_test::Translation u = translate("1 EQ 1");
  // The new translation finds the same slot and adds two uses to the two of t, which is still
  // held.
  EXPECT_EQ(number(one).use, 4);
  tavcle_(t.code.data());
  tavcle_(u.code.data());
  // The slot becomes free only after both codes are released, since each gives back just its own
  // uses.
  EXPECT_TRUE(usage() == before);
}

TEST_F(TranslatorTest, ListsHoldSingleValuesRangesAndTheirEndMarker) {
  trn_test::Translation t = translate("AREA IN {1 2 3->9}");
  ASSERT_EQ(t.status, 0);
  // The code is AREA, list, IN, so index 3 is the value of the second pair: the list number.
  const ListConstant &l = list(t.code[3]);
  EXPECT_EQ(number(l[0].low).value, 1.0);
  // -1 in high marks a single value; a range such as 3->9 has the slot of its upper end there.
  EXPECT_EQ(l[0].high, -1);
  EXPECT_EQ(number(l[1].low).value, 2.0);
  EXPECT_EQ(number(l[2].low).value, 3.0);
  EXPECT_EQ(number(l[2].high).value, 9.0);
  // A low of 0 ends a list that is not full, so 0 can never be the slot of an element.
  EXPECT_EQ(l[3].low, 0);

  // A comma separates elements as a blank does, both kinds of quotes are accepted, and the blank
  // inside 'A B' does not split it.
  trn_test::Translation q = translate("NAME IN {'A B',\"C\"->'F'}");
  ASSERT_EQ(q.status, 0) << last_message();
  ASSERT_LT(q.code[3], 0);
  // The minus sign only says that the elements are strings; it must come off before the list is
  // looked up.
  const ListConstant &s = list(-q.code[3]);
  EXPECT_EQ(string(s[0].low).view(), "A B");
  EXPECT_EQ(string(s[1].low).view(), "C");
  EXPECT_EQ(string(s[1].high).view(), "F");

  // A date in a list of numbers keeps only its slot.
  trn_test::Translation d = translate("AREA IN {03/01/2000}");
  ASSERT_EQ(d.status, 0) << last_message();
  EXPECT_EQ(number(list(d.code[3])[0].low).value, 20000301.0);
}

TEST_F(TranslatorTest, AListOfThirtyElementsNeedsNoEndMarkerAndThirtyOneAreRefused) {
  std::string thirty = "AREA IN {";
  // Elements 1 to 29 are followed by a blank and element 30 by the closing brace.
  for (int i = 1; i <= 30; ++i) thirty += std::to_string(i) + (i < 30 ? " " : "}");
  const auto before = usage();
  trn_test::Translation t = translate(thirty);
  ASSERT_EQ(t.status, 0) << last_message();
  const int n = t.code[3];
  // Made while the full list is still held, then both are read back: element 30 sits at index 29
  // with no marker after it, and the second list must still begin with 100.
  trn_test::Translation next = translate("AREA IN {100}");
  ASSERT_EQ(next.status, 0);
  EXPECT_EQ(number(list(n)[29].low).value, 30.0);
  EXPECT_EQ(number(list(next.code[3])[0].low).value, 100.0);
  tavcle_(t.code.data());
  tavcle_(next.code.data());
  EXPECT_TRUE(usage() == before);

  std::string over = thirty;
  // Puts the extra element in front of the closing brace, giving 31 elements in an otherwise valid
  // list.
  over.insert(over.size() - 1, " 31");
  qxb::testing::clear_messages();
  EXPECT_EQ(translate(over).status, -1);
  EXPECT_EQ(last_message(), "** More than 30 Elements in a List **");
  EXPECT_TRUE(usage() == before) << "the refused list gives back its constants";
}

TEST_F(TranslatorTest, SeventyNineElementsTranslateAndTheEightiethIsRefused) {
  std::string text = "1";
  // The first 1 and 39 times an operator with its operand: 1 + 2 * 39 = 79.
  for (int i = 0; i < 39; ++i) text += " + 1";  // 79 elements
  trn_test::Translation t = translate(text);
  ASSERT_EQ(t.status, 0) << last_message();
  EXPECT_EQ(t.type, 1);
  // The elements fill pairs 0 to 78, and pair 79 holds the end marker.
  EXPECT_EQ(t.code[2 * 79], kEnd);
  tavcle_(t.code.data());
  qxb::testing::clear_messages();
  // One more operator is element 80. The element count is reported, not the operand that the
  // operator lacks.
  EXPECT_EQ(translate(text + " +").status, -1);
  EXPECT_EQ(last_message(), "** Too many elements in expression **");
}

// -999 is not an error: the type is logical and no message appears, yet the code is empty. Callers
// must tell it from both 0 and -1 before they evaluate anything.
TEST_F(TranslatorTest, ARelateSelectionIsNotTranslated) {
  trn_test::Translation t = translate("^ROADREL WHERE X = 1");
  EXPECT_EQ(t.status, -999);
  EXPECT_EQ(t.type, 2);
  EXPECT_EQ(t.code[0], kEnd);
  EXPECT_TRUE(messages().empty());
}

TEST_F(TranslatorTest, FullTablesFailWithTheirMessageAndLeakNothing) {
  // Hold every list, then ask for one more.
  std::vector<trn_test::Translation> held;
  while (true) {
    // The text is the same each time, yet each translation takes a new list: lists are not shared
    // the way equal numbers and strings are.
    trn_test::Translation t = translate("AREA IN {1}");
    if (t.status != 0) break;
    held.push_back(t);
  }
  // Reaching the full count also shows that no list was in use when the loop began.
  EXPECT_EQ(held.size(), static_cast<size_t>(kLists));
  EXPECT_EQ(last_message(), "** Too many lists **");
  // The lists go back before the usage is recorded below, so the second half starts from a settled
  // state.
  for (auto &t : held) tavcle_(t.code.data());
  held.clear();

  // Distinct strings until STRCON is full: the failing translation keeps no
  // slot of its own earlier tokens.
  const auto before = usage();
  qxb::testing::clear_messages();
  int i = 0;
  while (true) {
    const std::string s = "'S" + std::to_string(i++) + "'";
    // Each round needs two new strings: for i = 0 they are 'S0' and 'EXTRAS0'. If the table fills
    // up at the second, the first has already taken a slot that the failure must give back.
    trn_test::Translation t = translate("NAME EQ " + s + " OR NAME EQ 'EXTRA" + s.substr(1));
    if (t.status != 0) break;
    held.push_back(t);
  }
  EXPECT_EQ(last_message(), "** Too many string constants **");
  for (auto &t : held) tavcle_(t.code.data());
  // Holds only if the failed translation released its part too, because held contains just the
  // successful ones.
  EXPECT_TRUE(usage() == before);
}

TEST_F(TranslatorTest, MessagesAreSilentWhileTheSwitchIsOff) {
  // The switch is negative for silence and 0 for messages. It stays set between calls, so it has
  // to be turned on again explicitly.
  const int32_t off = -1, on = 0;
  tavgag_(&off);
  // Only the messages stop; the status still reports the failure.
  EXPECT_EQ(translate("NOSUCH GT 1").status, -1);
  EXPECT_EQ(translate("( AREA").status, -1);
  EXPECT_TRUE(messages().empty());
  tavgag_(&on);
  EXPECT_EQ(translate("NOSUCH GT 1").status, -1);
  // Exactly one message: those of the silent calls were dropped, not kept for later.
  EXPECT_EQ(messages().size(), 1u);
}

// This entry takes the channel by value and the text without a length, and returns the status
// instead of storing it through a pointer.
TEST_F(TranslatorTest, TheValueArgumentTwinTranslatesANulTerminatedText) {
  trn_test::Code code{};
  int32_t type = 0;
  EXPECT_EQ(tavtrnC(channel, "AREA GT 5", code.data(), &type), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(render(code), "AREA 5 GT");
  tavcle_(code.data());
  // The code array can be used again because its slots were released above. GT has no right
  // operand here, so the translation fails.
  EXPECT_EQ(tavtrnC(channel, "AREA GT", code.data(), &type), -1);
}

}  // namespace
