// Coverage precision: the CSYS state, the rules for new coverages, the
// precision of a coverage from its TIC files and the hand-over of the state.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/csys.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/testing.hpp"
#include "qxfeat/frame.h"
#include "support/qxtest.hpp"

namespace {

// Works on coverages that hold nothing but TIC files, since those alone decide the precision. The
// helpers wrap routines that take their arguments by address.
class PrecisionTest : public qxtest::Test {
 protected:
  // A coverage directory with the TIC files asked for.
  std::string coverage(const std::string &name, bool single_tic, bool double_tic) {
    const std::string cover = tmp / name;
    std::filesystem::create_directories(cover);
    // File code 3 names the single precision TIC file and 1003 the double precision one.
    if (single_tic) touch(cover, 3);
    if (double_tic) touch(cover, 1003);
    return cover;
  }

  static void touch(const std::string &cover, int32_t code) {
    char path[256];
    // A failed ASSERT leaves only this function, so coverage() would still return its directory,
    // but the test is already marked as failed.
    ASSERT_EQ(anameC(cover.c_str(), path, code), 0);
    std::ofstream(path).put('\0');
  }

  static int32_t value(int32_t kinfo) { return cval_(&kinfo); }
  static void rule(int32_t r) { crule_(&r); }

  static int32_t precision_of(const std::string &cover) {
    // Starts at a value that is no precision, so a call that writes nothing cannot pass for 0, 1
    // or 2.
    int32_t p = -1;
    ctype_(cover.data(), &p, cover.size());
    return p;
  }

  // The texts of the fatal messages logged so far.
  static std::vector<std::string> fatals() {
    // A tag is put in front of its text, as in "CRCV: Unable to restore CSYS environment.";
    // messages without one stand alone.
    std::vector<std::string> r;
    for (const auto &m : qxb::testing::messages())
      if (m.severity == QXB_FATAL) r.push_back(m.tag.empty() ? m.text : m.tag + ": " + m.text);
    return r;
  }
};

// Names in one array of fields of one length, as cmodem_ takes them.
std::string fields(const std::vector<std::string> &names, size_t len) {
  std::string r;
  // Each name must be no longer than len, because the subtraction is unsigned. With len 255, the
  // name "2" is followed by 254 blanks.
  for (const auto &n : names) r += n + std::string(len - n.size(), ' ');
  return r;
}

TEST_F(PrecisionTest, StateAtLoadIsSingleSingleAndTheHighestRule) {
  // Code 1 asks for the current precision, 2 for the default and 3 for the rule. Precision 1 is
  // single and 2 is double.
  EXPECT_EQ(value(1), 1);
  EXPECT_EQ(value(2), 1);
  EXPECT_EQ(value(3), 3);
}

TEST_F(PrecisionTest, PrecisionOfACoverageComesFromItsTicFiles) {
  EXPECT_EQ(precision_of(coverage("single", true, false)), 1);
  EXPECT_EQ(precision_of(coverage("double", false, true)), 2);
  // With both files present, single precision wins.
  EXPECT_EQ(precision_of(coverage("both", true, true)), 1);
  EXPECT_EQ(precision_of(coverage("none", false, false)), 0);
  // A missing directory answers 0 just like one without TIC files, so 0 does not prove that the
  // coverage exists.
  EXPECT_EQ(precision_of(tmp / "missing"), 0);
}

TEST_F(PrecisionTest, RulesDecideThePrecisionOfACoverageMadeFromTwo) {
  const std::string single = coverage("single", true, false);
  const std::string dbl = coverage("double", false, true);
  const std::string missing = tmp / "missing";
  struct Case {
    int32_t rule;
    std::string first, second;
    int32_t expected;
  };
  // Rule 3 takes the higher precision and rule 4 the lower, while rules 1 and 2 fix it at single
  // or double without needing the inputs to exist. In the last two rows the first input is itself
  // a precision: under rule 4, "1" with a double coverage gives 1.
  const Case cases[] = {
      {3, single, dbl, 2},    {3, dbl, single, 2},      {3, single, single, 1},
      {4, single, dbl, 1},    {4, dbl, dbl, 2},         {1, dbl, dbl, 1},
      {2, single, single, 2}, {1, missing, missing, 1}, {2, missing, missing, 2},
      {3, "2", single, 2},    {4, "1", dbl, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("rule " + std::to_string(c.rule) + ": " + c.first + ", " + c.second);
    rule(c.rule);
    cmode2_(c.first.data(), c.second.data(), c.first.size(), c.second.size());
    EXPECT_EQ(value(1), c.expected);
    // Back to the default of 1, so that a 2 from one case cannot carry over into the next.
    cmoder_();
  }
  EXPECT_TRUE(fatals().empty());
}

TEST_F(PrecisionTest, NamesOneAndTwoStandForThemselvesOnlyAsTheFirstInput) {
  rule(4);
  const std::string two = "2   ";  // trailing blanks are ignored
  cmode1_(two.data(), two.size());
  EXPECT_EQ(value(1), 2);
  EXPECT_TRUE(fatals().empty());

  const std::string single = coverage("single", true, false);
  // Had "2" counted as a precision here, rule 4 would have taken the lower of 1 and 2 and set 1.
  // The 2 left by cmode1_ shows that nothing was set.
  cmode2_(single.data(), "2", single.size(), 1);  // "2" must be a coverage here
  EXPECT_EQ(value(1), 2);                         // unchanged by the failure
  EXPECT_EQ(fatals(), std::vector<std::string>{
                          "Attempt to set precision based upon non-existent coverage (CMODE2)"});
}

TEST_F(PrecisionTest, InputWithoutTicFileIsFatalAndLeavesThePrecision) {
  const std::string missing = tmp / "missing";
  // Double differs from the state at load, so a failed call that fell back to single would be
  // noticed.
  c64bit_();
  cmode1_(missing.data(), missing.size());
  cmodec_(missing.data(), missing.size());
  // Asked before value() makes the next library call, so that the answer is about cmodec_.
  EXPECT_NE(qxb_last_call_fatal(), 0);
  EXPECT_EQ(value(1), 2);
  EXPECT_EQ(fatals(), (std::vector<std::string>{
                          "Attempt to set precision based upon non-existent coverage (CMODE1)",
                          "Attempt to set precision based upon non-existent coverage (CMODEC)"}));
}

TEST_F(PrecisionTest, DefaultPrecisionIsWhereResetReturns) {
  const std::string single = coverage("single", true, false);
  // Sets both the current precision and the default, whereas cmodec_ below changes only the
  // current one. That is why cmoder_ can bring the 2 back.
  c64bit_();
  EXPECT_EQ(value(2), 2);
  cmoder_();
  EXPECT_EQ(value(1), 2);
  cmodec_(single.data(), single.size());  // whatever the rule says
  EXPECT_EQ(value(1), 1);
  cmoder_();
  EXPECT_EQ(value(1), 2);
  c32bit_();
  EXPECT_EQ(value(1), 1);
  EXPECT_EQ(value(2), 1);
}

TEST_F(PrecisionTest, ListOfInputsTakesTheHighestOrTheLowest) {
  const std::string single = coverage("single", true, false);
  const std::string dbl = coverage("double", false, true);
  const size_t len = 255;
  // The count goes by address and the length of one field by value, so the routine finds the
  // second name 255 characters after the first.
  const std::string list = fields({single, dbl, single}, len);
  const int32_t three = 3;

  rule(3);
  cmodem_(list.data(), &three, len);
  EXPECT_EQ(value(1), 2);
  rule(4);
  cmodem_(list.data(), &three, len);
  EXPECT_EQ(value(1), 1);

  // "2" is a coverage name in a list.
  const std::string named = fields({dbl, "2"}, len);
  const int32_t two = 2;
  rule(3);
  cmodem_(named.data(), &two, len);
  // The 1 comes from the call before. Although the valid double coverage stands first in the list,
  // the failure on the second name leaves the precision alone.
  EXPECT_EQ(value(1), 1);
  EXPECT_EQ(fatals(), std::vector<std::string>{
                          "Attempt to set precision based upon non-existent coverage (CMODEM)"});
}

TEST_F(PrecisionTest, EmptyListLeavesTheCurrentPrecision) {
  const int32_t counts[] = {0, -1};
  for (int32_t rule_value : {3, 4}) {
    rule(rule_value);
    // Starts each rule from 2, so an empty list that was treated as single precision would show.
    c64bit_();
    for (int32_t n : counts) {
      cmodem_("", &n, 0);
      EXPECT_EQ(value(1), 2) << "rule " << rule_value << ", count " << n;
    }
  }
  rule(1);  // a fixed rule needs no input
  const int32_t none = 0;
  cmodem_("", &none, 0);
  EXPECT_EQ(value(1), 1);
  EXPECT_TRUE(fatals().empty());
}

TEST_F(PrecisionTest, InvalidRuleAndInfoCodeAreFatal) {
  rule(4);
  // Both values lie just outside 1 to 4. They are refused, and the rule stays at 4.
  rule(0);
  rule(5);
  EXPECT_EQ(value(3), 4);
  EXPECT_EQ(value(0), 0);
  EXPECT_EQ(value(4), 0);
  EXPECT_EQ(fatals(), (std::vector<std::string>{"Invalid NEWRUL (CRULE)", "Invalid NEWRUL (CRULE)",
                                                "Invalid KINFO (CVAL)", "Invalid KINFO (CVAL)"}));
}

TEST_F(PrecisionTest, HandedOverStateIsRestoredByTheReader) {
  c64bit_();
  rule(4);
  csnd_();
  // One record of one word for each value, in the order current precision, default, rule. The
  // reader depends on this order.
  ASSERT_EQ(qxb::testing::stream_records(),
            (std::vector<qxb::testing::StreamRecord>{{2}, {2}, {4}}));

  auto records = qxb::testing::take_stream();
  // All three values are changed before the restore, so each one checked below must have come from
  // the stream.
  c32bit_();
  rule(3);
  qxb::testing::load_stream(std::move(records));
  crcv_();
  EXPECT_EQ(value(1), 2);
  EXPECT_EQ(value(2), 2);
  EXPECT_EQ(value(3), 4);
}

TEST_F(PrecisionTest, RestoreAsTheFirstCallKeepsTheRestoredValues) {
  // The stream is loaded before any precision call. Current precision 2 and rule 1 differ from the
  // load state of 1 and 3, so an initialisation that ran after the restore would be seen.
  qxb::testing::load_stream({{2}, {1}, {1}});
  crcv_();  // initialises the state first, then restores it
  EXPECT_EQ(value(1), 2);
  EXPECT_EQ(value(2), 1);
  EXPECT_EQ(value(3), 1);
  EXPECT_TRUE(fatals().empty());
}

TEST_F(PrecisionTest, RestoreStopsAtAShortStream) {
  // The record for the rule is missing, so the rule keeps its load value of 3 while the first two
  // words are taken over.
  qxb::testing::load_stream({{2}, {2}});
  crcv_();
  EXPECT_EQ(fatals(), std::vector<std::string>{"CRCV: Unable to restore CSYS environment."});
  EXPECT_EQ(value(1), 2);  // the words read before the failure stay
  EXPECT_EQ(value(2), 2);
  EXPECT_EQ(value(3), 3);
}

TEST_F(PrecisionTest, RestoreKeepsTheWordsUncheckedAndOnlyAFailedReadIsFatal) {
  qxb::testing::load_stream({{0}, {7}, {-5}});
  crcv_();
  EXPECT_TRUE(fatals().empty());
  EXPECT_EQ(value(1), 0);
  EXPECT_EQ(value(2), 7);
  EXPECT_EQ(value(3), -5);
  cmoder_();
  EXPECT_EQ(value(1), 7) << "the default is handed on as it is";

  // A record longer than the word asked for is a failed read.
  qxb::testing::clear_messages();
  // The first record has two words where one is asked for. The failure comes before anything is
  // stored, so the current precision stays at the 7 that cmoder_ set.
  qxb::testing::load_stream({{1, 1}, {1}, {3}});
  crcv_();
  EXPECT_EQ(fatals(), std::vector<std::string>{"CRCV: Unable to restore CSYS environment."});
  EXPECT_EQ(value(1), 7) << "nothing was restored before the failed read";
}

TEST_F(PrecisionTest, ARestoredRuleOutsideOneToFourActsAsTheLowestRule) {
  const std::string single = coverage("single", true, false);
  const std::string dbl = coverage("double", false, true);
  const size_t len = 255;
  const std::string list = fields({dbl, single, dbl}, len);
  const int32_t three = 3;
  for (int32_t newrul : {0, 5, -1, 99}) {
    SCOPED_TRACE("NEWRUL " + std::to_string(newrul));
    // These rules can only arrive through the stream, because crule_ refuses them. Loading 2 as
    // current and default also gives every round the same start.
    qxb::testing::load_stream({{2}, {2}, {newrul}});
    crcv_();
    ASSERT_EQ(value(3), newrul);
    cmode2_(dbl.data(), single.data(), dbl.size(), single.size());
    EXPECT_EQ(value(1), 1) << "cmode2_ takes the lower";
    // Set to double first, so the 1 checked next must come from cmodem_ and not from cmode2_
    // before it.
    c64bit_();
    cmodem_(list.data(), &three, len);
    EXPECT_EQ(value(1), 1) << "cmodem_ takes the lowest";
    // Set to single for the opposite reason: cmode1_ has to raise the value to 2 itself.
    c32bit_();
    cmode1_(dbl.data(), dbl.size());
    EXPECT_EQ(value(1), 2) << "cmode1_ takes its input's";
    const std::string two = "2";
    c32bit_();
    cmode1_(two.data(), two.size());
    EXPECT_EQ(value(1), 2);
  }
  EXPECT_TRUE(fatals().empty());
}

}  // namespace
