// Paged output (stop flag, page positions, handler) and the line dialogue
// (scripted lines, prompts, end of input, yes/no answers, breaks).
#include "qxbase/dialogue.h"

#include <cstring>
#include <string>
#include <vector>

#include "qxbase/field.hpp"
#include "support/qxtest.hpp"

namespace {

namespace qt = qxb::testing;

int32_t write(const std::string &line) {
  int32_t stop = 0;
  std::string field = line;
  field.resize(80, ' ');
  p23wrt_(field.data(), &stop, field.size());
  return stop;
}

std::string read_line(int32_t &eof) {
  char buf[1024];
  rdline_(buf, &eof, sizeof buf);
  return std::string(qxb::trim_field(buf, sizeof buf));
}

void prompt(const char *p) {
  amlprm_(p, std::strlen(p));
}

int32_t ask(const char *q) {
  int32_t answer = 7;
  const int32_t r = yesno_(q, &answer, std::strlen(q));
  EXPECT_EQ(r, answer);
  return r;
}

class DialogueTest : public qxtest::Test {};

TEST_F(DialogueTest, ListingLinesAreCapturedWithoutTrailingBlanks) {
  p23ini_();
  EXPECT_EQ(write("Record  NAME"), 0);
  EXPECT_EQ(write("     1  ROADS"), 0);
  p23end_();
  EXPECT_EQ(qt::page_lines(), (std::vector<std::string>{"Record  NAME", "     1  ROADS"}));
}

TEST_F(DialogueTest, ScriptedStopComesBackOnTheLastLineShownAndStaysUntilTheNextListing) {
  qt::stop_pages_after(2);
  p23ini_();
  EXPECT_EQ(write("a"), 0);
  EXPECT_TRUE(qxb::is_true(write("b")));
  EXPECT_TRUE(qxb::is_true(write("c")));  // told to stop: nothing more is written
  EXPECT_EQ(p23wrtC("d"), 1);
  p23end_();
  EXPECT_EQ(qt::page_lines(), (std::vector<std::string>{"a", "b"}));

  p23iniC();
  EXPECT_EQ(p23wrtC("e"), 0);
  EXPECT_EQ(p23wrtC("f"), 1);
  p23endC();
  EXPECT_EQ(qt::page_lines().size(), 4u);
}

TEST_F(DialogueTest, PositionIsZeroAtTheTopOfEachPage) {
  const int32_t zero = 0;
  p23ini_();
  EXPECT_EQ(p23pos_(&zero), 0);
  write("header");
  EXPECT_EQ(p23pos_(&zero), 1);
  for (int i = 0; i < 10; ++i) write("line");
  EXPECT_EQ(p23pos_(&zero), 11);  // unlimited page: the header is written once
  p23end_();

  qt::set_page_length(3);
  p23ini_();
  std::vector<int32_t> seen;
  for (int i = 0; i < 7; ++i) {
    seen.push_back(p23pos_(&zero));
    write("x");
  }
  p23end_();
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(DialogueTest, OutputHandlerReceivesEveryLine) {
  std::vector<std::string> got;
  qxb_set_output_handler(
      [](const char *line, void *ctx) {
        static_cast<std::vector<std::string> *>(ctx)->push_back(line);
      },
      &got);
  p23ini_();
  write("one");
  p23wrtC("two");
  p23end_();
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two"}));
}

TEST_F(DialogueTest, ScriptedLinesAreReadInOrderThenTheInputEnds) {
  const char *lines[] = {"elev height float", "", "END\r"};
  qxb_set_input_lines(lines, 3);
  int32_t eof = 1;
  prompt("> ");
  EXPECT_EQ(read_line(eof), "elev height float");
  EXPECT_EQ(eof, 0);
  EXPECT_EQ(read_line(eof), "");
  EXPECT_EQ(eof, 0);  // a blank line is not the end of input
  prompt("> ");
  EXPECT_EQ(read_line(eof), "END");  // the CR of a Windows line is dropped
  EXPECT_EQ(eof, 0);
  EXPECT_EQ(read_line(eof), "");
  EXPECT_TRUE(qxb::is_true(eof));
  // Each read shows the prompt set for it, once.
  EXPECT_EQ(qt::prompts(), (std::vector<std::string>{"> ", "", "> ", ""}));
}

TEST_F(DialogueTest, LongLineIsCutAtTheField) {
  qt::set_input_lines({std::string(1500, 'x')});
  char buf[1024];
  int32_t eof = 0;
  rdline_(buf, &eof, sizeof buf);
  EXPECT_EQ(eof, 0);
  EXPECT_EQ(qxb::trim_field(buf, sizeof buf).size(), 1024u);
}

TEST_F(DialogueTest, InputAfterResetHasEnded) {
  int32_t eof = 0;
  read_line(eof);
  EXPECT_TRUE(qxb::is_true(eof));
}

TEST_F(DialogueTest, YesNoTakesScriptedAnswersThenLines) {
  qt::set_yesno_answers({true, false});
  qt::set_input_lines({"maybe", "  yes", "N"});
  EXPECT_EQ(ask("Are you done entering the definitions"), -1);
  EXPECT_EQ(ask("Do you wish to use these definitions"), 0);
  EXPECT_EQ(ask("Are you done entering the definitions"), -1);  // "maybe" is asked again
  EXPECT_EQ(ask("Do you wish to use these definitions"), 0);
  ASSERT_EQ(qt::prompts().size(), 4u);
  EXPECT_EQ(qt::prompts()[1], "Do you wish to use these definitions");
}

// The definition dialogues read until the end of input, then ask whether the
// user is done (a "no" goes back to reading) and whether to use what was
// entered.  Once the input has ended they must still come to an end, and
// must not use definitions nobody confirmed.
int32_t definition_dialogue() {
  for (int round = 0; round < 100; ++round) {
    int32_t eof = 0;
    prompt("> ");
    while (!qxb::is_true(eof)) {
      const std::string line = read_line(eof);
      if (line.empty()) break;
    }
    if (ask("Are you done entering the definitions") == 0) continue;
    return ask("Do you wish to use these definitions") ? 0 : -1;
  }
  return 99;  // never ended
}

TEST_F(DialogueTest, DialogueWhoseInputEndedFinishesWithoutUsingTheDefinitions) {
  qt::set_input_lines({"elev height"});
  EXPECT_EQ(definition_dialogue(), -1);
  EXPECT_EQ(definition_dialogue(), -1);  // and again for the next dialogue
  qt::set_input_lines({"elev height", "", "y", "y"});
  EXPECT_EQ(definition_dialogue(), 0);
}

TEST_F(DialogueTest, BreakFlagCountsOnlyWhileBreaksAreOn) {
  EXPECT_EQ(qbreak_(), 0);
  qt::set_break(true);
  EXPECT_EQ(qbreak_(), -1);
  brkend_();
  EXPECT_EQ(qbreak_(), 0);
  brkini_();
  EXPECT_EQ(qbreak_(), -1);
  qxb_set_break(0);
  EXPECT_EQ(qbreak_(), 0);
}

TEST_F(DialogueTest, InjectedFailuresStopTheListingAndEndTheInput) {
  qt::fail_call("p23wrt_", 2, -1);
  qt::fail_call("rdline_", 1, -1);
  qt::set_input_lines({"kept"});
  p23ini_();
  EXPECT_EQ(write("a"), 0);
  EXPECT_TRUE(qxb::is_true(write("b")));
  p23end_();
  EXPECT_EQ(qt::page_lines(), (std::vector<std::string>{"a"}));
  int32_t eof = 0;
  read_line(eof);
  EXPECT_TRUE(qxb::is_true(eof));
  EXPECT_EQ(read_line(eof), "kept");
}

}  // namespace
