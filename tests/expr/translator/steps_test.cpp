// The translator's, the evaluator's and the parser's steps as the host calls
// them one at a time: tokens, elements, constants, lists and items; the
// operations on numbers, dates, texts, lists and logicals; the conversion,
// the type check and the operator stack.
#include <array>
#include <string>
#include <vector>

#include "qxbase/messages.h"
#include "qxfeat/expr.h"
#include "translator_fixture.hpp"

namespace {

using trn_test::TranslatorTest;
using namespace qxf::trn;

// Drives the translation steps one call at a time. The text length and the scan positions are
// state shared behind gettrndat_ and puttrndat_, not arguments, so start must run before the first
// trnnxt_ of a test.
class StepsTest : public TranslatorTest {
 protected:
  // Sets the translator state for a step-by-step translation of text.
  static void start(const std::string &text, int32_t no_table = 0) {
    int32_t length = 0, scan = 0, next = 0, nt = 0, messages = 0;
    // puttrndat_ writes five values at once, so the present ones are read first. Only messages is
    // carried over unchanged; the other four are replaced.
    gettrndat_(&length, &scan, &next, &nt, &messages);
    length = static_cast<int32_t>(text.size());
    // Positions count from 1, the first character of the text.
    scan = 1;
    next = 1;
    puttrndat_(&length, &scan, &next, &no_table, &messages);
  }
  // Returns the field by value, so the caller owns the characters for as long as a step reads
  // them. Its size goes along as the trailing length argument of the step.
  static std::array<char, 320> field(const std::string &s) {
    std::array<char, 320> f;
    qxb::put_field(f.data(), f.size(), s);
    return f;
  }
};

// Follows the order the steps depend on: trnnxt_ cuts a token and trnval_ adds its element until
// the text ends, then trnpfx_ reorders the finished code and trnchk_ finds its type.
TEST_F(StepsTest, TokensAndElementsBuildTheCodeThatTavtrnBuilds) {
  const std::string text = "NAME  CN 'A B' AND ( AREA GT 1000 )";
  start(text);
  trn_test::Code code{};
  std::vector<std::string> tokens;
  for (;;) {
    std::array<char, 320> token;
    // 99 is none of the expected results, so an output that a step forgets to set shows up in the
    // checks.
    int32_t end = 99, st = 99;
    trnnxt_(text.data(), token.data(), &end, &st, text.size(), token.size());
    ASSERT_EQ(st, 0);
    // The end is reported with status 0 and without a token, so it must be tested before the token
    // is used.
    if (end != 0) break;
    tokens.emplace_back(qxb::trim_field(token.data(), token.size()));
    trnval_(&channel, token.data(), code.data(), &st, token.size());
    ASSERT_EQ(st, 0) << tokens.back() << ": " << last_message();
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"NAME", "CN", "'A B'", "AND", "(", "AREA", "GT",
                                               "1000", ")"}));
  int32_t st = 99, type = 99;
  trnpfx_(code.data(), &st);
  ASSERT_EQ(st, 0);
  trnchk_(code.data(), &type, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(type, 2);
  // The nine tokens become seven elements: the two brackets vanish, and each operator follows its
  // operands, which puts AND last.
  EXPECT_EQ(render(code), "NAME 'A B' CN AREA 1000 GT AND");
  tavcle_(code.data());
}

TEST_F(StepsTest, ConstantStepsGiveTheirSlotsAndStatuses) {
  int32_t a = 0, a_blank = 0, again = 0, st = 99;
  // Leaves the slot number in slot and returns the status, so one line can check both a call and
  // its slot.
  auto quo = [&](const std::string &t, int32_t &slot) {
    const auto f = field(t);
    trnquo_(f.data(), &slot, &st, f.size());
    return st;
  };
  EXPECT_EQ(quo("'A'", a), 0);
  EXPECT_EQ(quo("'A '", a_blank), 0);
  EXPECT_EQ(quo("'A '", again), 0);
  // Blanks inside quotes count: 'A' and 'A ' are different constants with two slots, while the
  // second 'A ' finds the slot of the first.
  EXPECT_NE(a, a_blank);
  EXPECT_EQ(a_blank, again);
  EXPECT_EQ(string(a_blank).length, 2);

  int32_t word = 0;
  const auto w = field("A   ");
  trnssc_(w.data(), &word, &st, w.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(word, a) << "a bare word is stored without its trailing blanks";

  int32_t slot = 0;
  const auto date = field("02/29/2000");
  trnnum_(date.data(), &slot, &st, date.size());
  EXPECT_EQ(st, 0);
  ASSERT_LT(slot, 0) << "a date's slot is negated";
  // The sign only marks a date, so it is taken off before the table is indexed. 02/29/2000 is kept
  // as the number 20000229.
  EXPECT_EQ(number(-slot).value, 20000229.0);
  const auto bad = field("1x2");
  // A value no step has set, to show that a refused constant leaves the caller's slot as it was.
  slot = 77;
  trnnum_(bad.data(), &slot, &st, bad.size());
  EXPECT_EQ(st, -1);
  EXPECT_EQ(slot, 77);
  EXPECT_EQ(last_message(), "** 1x2 is a bad date or numerical constant **");

  int32_t list = 0;
  const auto quoted = field("{'A'->'M' 'Z'}");
  trnlst_(quoted.data(), &list, &st, quoted.size());
  EXPECT_EQ(st, 0);
  EXPECT_LT(list, 0) << "a list of quoted strings is negated";
  const auto open = field("{1 2");
  trnlst_(open.data(), &list, &st, open.size());
  // A list without its closing brace has a status of its own, -2, apart from the -1 of a bad
  // constant.
  EXPECT_EQ(st, -2);

  int32_t entry = 0;
  const auto name = field("area");
  trnitm_(&channel, name.data(), &entry, &st, name.size());
  EXPECT_EQ(st, 0);
  // The lower-case name finds the item AREA: the entry starts where the descriptor of AREA does.
  EXPECT_EQ(item(entry).start, descriptor("AREA")[0]);
  const auto missing = field("NOSUCH");
  trnitm_(&channel, missing.data(), &entry, &st, missing.size());
  EXPECT_EQ(st, -1);
  EXPECT_EQ(last_message(), "** Item \"NOSUCH\" not found **");
}

TEST_F(StepsTest, TokenAndElementStepsRefuseWhatTheyCannotTake) {
  const std::string text = "'OPEN";
  start(text);
  std::array<char, 320> token;
  int32_t end = 0, st = 99;
  trnnxt_(text.data(), token.data(), &end, &st, text.size(), token.size());
  EXPECT_EQ(st, -1);
  EXPECT_EQ(last_message(), "** Unmatched quote in token **");

  // A length beyond the text given scans no further than the text.
  int32_t length = 1000, scan = 1, next = 1, nt = 0, messages = -1;
  // The stored length says 1000 but the text argument has one character. The smaller must win, or
  // trnnxt_ would read past the end of the string.
  puttrndat_(&length, &scan, &next, &nt, &messages);
  const std::string shortt = "A";
  trnnxt_(shortt.data(), token.data(), &end, &st, shortt.size(), token.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(qxb::trim_field(token.data(), token.size()), "A");

  trn_test::Code code{};
  const auto blank = field("");
  trnval_(&channel, blank.data(), code.data(), &st, blank.size());
  EXPECT_EQ(st, -1);
}

TEST_F(StepsTest, EvaluationStepsComputeEachKindOfOperation) {
  double r = -1.0;
  int32_t st = 99;
  const double div[2] = {7.0, 2.0};
  const int32_t divide = 3;
  trnnmo_(&divide, div, &r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(r, 3.5);
  const double zero[2] = {1.0, 0.0};
  // Relies on the call above: r still holds 3.5 from 7 / 2, which is how an untouched result can
  // be seen.
  trnnmo_(&divide, zero, &r, &st);
  EXPECT_EQ(st, -1);
  EXPECT_DOUBLE_EQ(r, 3.5) << "the result is untouched on failure";
  const int32_t ln = 6;
  // The logarithm of the right operand 1 is 0. The left operand 0 has no logarithm, so taking the
  // wrong side could not give this result.
  const double e[2] = {0.0, 1.0};
  trnnmo_(&ln, e, &r, &st);
  EXPECT_DOUBLE_EQ(r, 0.0) << "LN takes the right operand";

  const int32_t minus = 2;
  const double days[2] = {20000301.0, 1.0};
  // -1 marks a date operand and 0 a plain number. One day before 20000301 is 20000229 in a leap
  // year, not 20000300, and the result is marked as a date again.
  const int32_t marks[2] = {-1, 0};
  int32_t is_date = 0;
  trndto_(&minus, days, marks, &r, &is_date, &st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(r, 20000229.0);
  EXPECT_EQ(is_date, -1);

  const int32_t ge = 3;
  // Equal operands are the one case where GE and GT differ.
  const double eq[2] = {5.0, 5.0};
  trnrlo_(&ge, eq, &r);
  EXPECT_DOUBLE_EQ(r, 1.0);

  std::array<char, 640> texts;
  // Lays the two operands end to end as 320-character fields, left at 0 and right at 320; the
  // steps get 320 as the length of one field.
  auto put_texts = [&](const std::string &l, const std::string &rt) {
    qxb::put_field(texts.data(), 320, l);
    qxb::put_field(texts.data() + 320, 320, rt);
  };
  // The lengths are given apart from the padded texts and decide what is compared: with rlen 2 the
  // search is for "A ", which ABCDEFGHIJ lacks, with rlen 1 for "A", which it has.
  const struct {
    int32_t kind, value;
    const char *l, *r;
    int32_t llen, rlen;
    double result;
  } text_cases[] = {
      {2, 7, "ABCDEFGHIJ", "A ", 10, 2, 0.0},  // CN over the constant's length
      {2, 7, "ABCDEFGHIJ", "A ", 10, 1, 1.0},
      {2, 8, "ABC", "X", 3, 1, 1.0},           // NC
      {2, 1, "ABC", "ABC  ", 3, 5, 1.0},       // EQ pads
      {2, 5, "ABD", "ABC", 3, 3, 1.0},         // GT
      {2, 10, "ABC", "A*", 3, 2, 1.0},         // LK
      {1, 7, "", "AB  ", 0, 4, 2.0},           // WD of R
      {3, 1, "A", "A", 1, 1, 0.0},             // not a text operator
  };
  for (const auto &c : text_cases) {
    put_texts(c.l, c.r);
    const int32_t op[2] = {c.kind, c.value};
    const int32_t lengths[2] = {c.llen, c.rlen};
    trnstr_(op, texts.data(), lengths, &r, 320);
    EXPECT_DOUBLE_EQ(r, c.result) << c.kind << "," << c.value << " " << c.l << " / " << c.r;
  }

  // The list steps need list numbers that really exist, so a translation makes them.
  trn_test::Translation t = translate("CODE IN {1 40->45} AND NAME IN {'B'->'D'}");
  ASSERT_EQ(t.status, 0) << last_message();
  std::vector<int32_t> lists;
  // Kinds sit at even places and values at odd ones. The lists come out in text order: numbers
  // first, quoted strings second.
  for (int i = 0; i < kCodePairs && t.code[2 * i] != kEnd; ++i)
    if (t.code[2 * i] == kList) lists.push_back(t.code[2 * i + 1]);
  ASSERT_EQ(lists.size(), 2u);
  const int32_t numbers = 4, quoted = 5;
  // The operands are doubles, so the list number travels as one too. 42 lies in the range 40->45.
  const double in_numbers[2] = {42.0, static_cast<double>(lists[0])};
  trninl_(&numbers, in_numbers, texts.data(), &r, 320);
  EXPECT_DOUBLE_EQ(r, 1.0);
  put_texts("CAT", "");
  // The left operand of a quoted list comes from texts; CAT sorts between B and D.
  const double in_texts[2] = {0.0, static_cast<double>(lists[1])};
  trninl_(&quoted, in_texts, texts.data(), &r, 320);
  EXPECT_DOUBLE_EQ(r, 1.0);
  // 1.0e300 fits no integer, so it must count as no list at all rather than be converted to an
  // index.
  const double no_list[2] = {42.0, 1.0e300};
  trninl_(&numbers, no_list, texts.data(), &r, 320);
  EXPECT_DOUBLE_EQ(r, 0.0);
  tavcle_(t.code.data());

  const int32_t xr = 3, nt = 4;
  const double both[2] = {1.0, 1.0};
  trnlog_(&xr, both, &r);
  EXPECT_DOUBLE_EQ(r, 0.0);
  const double falsehood[2] = {1.0, 0.0};
  trnlog_(&nt, falsehood, &r);
  EXPECT_DOUBLE_EQ(r, 1.0) << "NOT takes the right operand";

  set("CODE", 42);
  trn_test::Translation one = translate("CODE");
  double v = 0.0;
  trnsgl_(one.code.data(), record.data(), &record_length, &v);
  EXPECT_DOUBLE_EQ(v, 42.0);
  tavcle_(one.code.data());
}

TEST_F(StepsTest, TheOperatorStackPushesPopsAndReadsItsTop) {
  // The stack is shared state with no handle, so each sequence begins by emptying it.
  trnsin_();
  int32_t top[2] = {9, 9};
  trntop_(top);
  EXPECT_EQ(top[0], 0) << "an empty stack shows the bottom";
  const int32_t a[2] = {4, 1}, b[2] = {2, 5};
  trnpsh_(a);
  trnpsh_(b);
  trntop_(top);
  EXPECT_EQ(top[0], 2);
  EXPECT_EQ(top[1], 5);
  int32_t popped[2] = {0, 0};
  trnpop_(popped);
  EXPECT_EQ(popped[1], 5);
  trnpop_(popped);
  EXPECT_EQ(popped[0], 4);
  int32_t relation = 0;
  // A bracket pair compares as 0. An opening bracket that meets the end of the expression gives
  // 99.
  const int32_t open[2] = {-1, 0}, close[2] = {-2, 0}, end[2] = {0, 0};
  trnrel_(open, close, &relation);
  EXPECT_EQ(relation, 0);
  trnrel_(open, end, &relation);
  EXPECT_EQ(relation, 99);

  trnsin_();
  trnpop_(popped);
  EXPECT_TRUE(qxb_last_call_fatal()) << "an empty stack cannot be popped";
}

}  // namespace
