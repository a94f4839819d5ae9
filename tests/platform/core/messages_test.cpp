// Messages: tags consumed by a message, parameters filled, the fatal guard.
#include "qxbase/messages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "support/qxtest.hpp"

namespace {

using qxb::testing::messages;

// Exercises the message routines, in which a tag and parameters are queued first and the next
// message takes them, fills its template and enters the log. mesful_ and messub_ fill a template
// into the caller's field instead, and they use up the queued parameters too. Queue, log, output
// switch and handler are shared by all calls, so the order of calls decides what a message
// contains. A fatal message is logged and then throws qxb::Fatal, which qxb::guarded turns into a
// return value at the outermost call.
void tag(const char *t) {
  mesrtn_(t, std::strlen(t));
}
// Flag 0 drops trailing blanks, so "ROADS   " is filled in as "ROADS".
void chr(const char *t) {
  int32_t flag = 0;
  meschr_(t, &flag, std::strlen(t));
}
void nonftl(const char *t) {
  int32_t n = -1;
  nonftl_(t, &n, std::strlen(t));
}
// Does not return normally: the message ends in a qxb::Fatal exception.
void fatal(const char *t) {
  int32_t n = -1;
  fatal_(t, &n, std::strlen(t));
}

class MessagesTest : public qxtest::Test {};

TEST_F(MessagesTest, TagAndParametersAreConsumedByOneMessage) {
  tag("arcopn");
  chr("ROADS   ");
  int32_t v = 42;
  mesint_(&v);
  nonftl("Coverage %1% has %2% arcs.");
  // The queue is empty by now, and a parameter that was not supplied is filled with nothing.
  nonftl("Plain %1%.");
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0].tag, "ARCOPN");
  EXPECT_EQ(messages()[0].severity, QXB_NONFTL);
  EXPECT_EQ(messages()[0].text, "Coverage ROADS has 42 arcs.");
  EXPECT_EQ(messages()[1].tag, "");
  EXPECT_EQ(messages()[1].text, "Plain .");
}

TEST_F(MessagesTest, WidthsFillLeftAndRightJustified) {
  struct Case {
    // A negative width pads on the right and a positive one on the left. A width is a minimum
    // here: "ab" in width 1 stays whole. A percent sign that opens no parameter is kept as text.
    const char *templ;
    const char *expected;
  } cases[] = {
      {"[%1,-6%]", "[ab    ]"},
      {"[%1,6%]", "[    ab]"},
      {"[%1,1%]", "[ab]"},
      {"100% [%1%]", "100% [ab]"},
  };
  for (const auto &c : cases) {
    // Queued again in each pass, because mesful_ uses the parameter up.
    chr("ab");
    char out[40];
    mesful_(c.templ, out, std::strlen(c.templ), sizeof out);
    EXPECT_EQ(std::string(qxb::trim_field(out, sizeof out)), c.expected) << c.templ;
  }
}

TEST_F(MessagesTest, DoublesUseFixedOrShortestForm) {
  double v = 0.1;
  // A count of -1 asks for the shortest form, 0.1; a count of 4 gives the fixed form 0.1000.
  int32_t d = -1;
  mesdbl_(&v, &d);
  d = 4;
  mesdbl_(&v, &d);
  char out[40];
  // The 7 is the length of the template and has to change with it.
  mesful_("%1% %2%", out, 7, sizeof out);
  EXPECT_EQ(std::string(qxb::trim_field(out, sizeof out)), "0.1 0.1000");
}

TEST_F(MessagesTest, SuppressedMessagesAreLoggedAndMarked) {
  int32_t one = 1;
  mesoff_(&one);
  nonftl("hidden");
  meson_();
  nonftl("shown");
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_TRUE(messages()[0].suppressed);
  EXPECT_FALSE(messages()[1].suppressed);
}

// Returns the whole field untrimmed. It starts full of '#', so any part that the routine failed to
// blank would show in the result.
std::string sub(const char *templ, size_t out_len = 40) {
  std::string out(out_len, '#');
  messub_(templ, out.data(), std::strlen(templ), out.size());
  return out;
}

TEST_F(MessagesTest, ListingLinesFillColumnsOfAGivenWidth) {
  // The tolerance listing: name in 15 columns, value left-justified in 15.
  std::string name = "FUZZY";
  name.resize(15, ' ');
  // Flag 1 keeps the trailing blanks, so the name holds its columns: 15 + 1 + 15 + 1 + 8 = 40,
  // exactly the field.
  const int32_t whole = 1;
  meschr_(name.data(), &whole, name.size());
  double v = 0.002;
  int32_t d = -1;
  mesdbl_(&v, &d);
  chr("Verified");
  EXPECT_EQ(sub("%1% %2,-15% %3%"), "FUZZY           0.002           Verified");
  chr("DANGLE");
  int32_t n = 12;
  mesint_(&n);
  chr(" ");
  // "DANGLE 12" takes 9 of the 40 characters, and the other 31 must be blank.
  EXPECT_EQ(sub("%1% %2,-15% %3%"), "DANGLE 12" + std::string(31, ' '));
  // A result longer than its field is cut there.
  chr("ABCDEFGHIJ");
  // One parameter may be used twice in a template. That makes 20 characters, of which the first 12
  // fit.
  EXPECT_EQ(sub("%1%%1%", 12), "ABCDEFGHIJAB");
}

TEST_F(MessagesTest, FormatterBuildsTableNamesFromTrimmedFields) {
  std::string cov = "ROADS";
  cov.resize(255, ' ');
  // All 255 characters are passed, and the blanks must go for the period to follow ROADS directly.
  chr(cov.c_str());
  chr("PAT");
  chr(" ");  // a blank subclass
  char out[40];
  mesful_("%1%.%2%%3%", out, 10, sizeof out);
  EXPECT_EQ(std::string(qxb::trim_field(out, sizeof out)), "ROADS.PAT");
  // The parameters were consumed: the next fill starts again at %1%.
  int32_t pid = 4711;
  mesint_(&pid);
  // The temporary string lives to the end of the statement, which is long enough to copy the
  // trimmed text out of it.
  EXPECT_EQ(std::string(qxb::trim_field(sub("%1%").data(), 40)), "4711");
}

TEST_F(MessagesTest, UnusedTagsAndParametersCanBeDropped) {
  tag("RELRCV");
  mesclr_();
  nonftl("first");
  chr("stale");
  tag("BFBOX");
  int32_t zero = 0;
  // messet_ with 0 drops the waiting tag as well as the parameter, so the next message fills %1%
  // with nothing.
  messet_(&zero);
  nonftl("second %1%.");
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0].tag, "");
  EXPECT_EQ(messages()[1].tag, "");
  EXPECT_EQ(messages()[1].text, "second .");
}

TEST_F(MessagesTest, EverySeverityIsLoggedWithItsNumberAndValueFormsMatch) {
  int32_t n27 = 27;
  tag("TAVPTH");
  error_("e", &n27, 1);
  inform_("i", &n27, 1);
  meschrC("X");
  // The forms ending in C take the number by value, but they draw on the same queue and write to
  // the same log.
  informC("Unknown Data Type %1%", -1);
  nonftlC("n", 0);
  ASSERT_EQ(messages().size(), 4u);
  EXPECT_EQ(messages()[0].severity, QXB_ERROR);
  EXPECT_EQ(messages()[0].number, 27);
  EXPECT_EQ(messages()[0].tag, "TAVPTH");
  EXPECT_EQ(messages()[1].severity, QXB_INFORM);
  EXPECT_EQ(messages()[1].tag, "");
  EXPECT_EQ(messages()[2].text, "Unknown Data Type X");
  EXPECT_EQ(messages()[2].templ, "Unknown Data Type %1%");
  EXPECT_EQ(messages()[3].severity, QXB_NONFTL);
  EXPECT_EQ(messages()[3].number, 0);
  // The message is logged before the exception leaves, so it is the last entry afterwards.
  EXPECT_THROW(fatalC("XMin >= XMax", -1), qxb::Fatal);
  EXPECT_EQ(messages().back().severity, QXB_FATAL);
  EXPECT_EQ(messages().back().text, "XMin >= XMax");
}

TEST_F(MessagesTest, FatalMessagesAreShownEvenWhileOutputIsOff) {
  int seen = 0;
  // The handler counts only what is shown: the suppressed message does not reach it, the fatal one
  // does.
  qxb_set_message_handler(
      [](int, const char *, const char *, void *ctx) { ++*static_cast<int *>(ctx); }, &seen);
  int32_t one = 1;
  mesoff_(&one);
  nonftl("hidden");
  EXPECT_THROW(fatal("shown"), qxb::Fatal);
  EXPECT_EQ(seen, 1);
  EXPECT_FALSE(messages().back().suppressed);
}

TEST_F(MessagesTest, NumbersAreDecimalAndParametersPastTheNinthAreDropped) {
  // Ten values are queued and nine kept. The template may name them in any order.
  for (int32_t i = 1; i <= 10; ++i) mesint_(&i);
  EXPECT_EQ(std::string(qxb::trim_field(sub("%1%,%9%,%2%").data(), 40)), "1,9,2");
  int32_t neg = -42;
  mesint_(&neg);
  float z = 12.5f;
  int32_t three = 3;
  mesrl_(&z, &three);
  double big = 1e20;
  int32_t shortest = -1;
  mesdbl_(&big, &shortest);
  EXPECT_EQ(std::string(qxb::trim_field(sub("%1% %2% %3%").data(), 40)), "-42 12.500 1e+20");
}

// Returns 1, or -7 if the fatal message is stopped here, which happens only when no other guarded
// call is around this one.
int32_t inner_call(bool fail) {
  return qxb::guarded(int32_t{-7}, [&] {
    if (fail) fatal("No free handles.");
    return int32_t{1};
  });
}

TEST_F(MessagesTest, FatalEndsTheOutermostCallOnly) {
  bool after_inner = false;
  // The exception passes through the inner guard and stops at this one, so the result is -1 and
  // not the inner -7.
  const int32_t r = qxb::guarded(int32_t{-1}, [&] {
    inner_call(true);
    after_inner = true;  // must not be reached
    return int32_t{0};
  });
  EXPECT_EQ(r, -1);
  EXPECT_FALSE(after_inner);
  EXPECT_NE(qxb_last_call_fatal(), 0);
  // An outermost call that succeeds clears the fatal mark left by the one before.
  EXPECT_EQ(inner_call(false), 1);
  EXPECT_EQ(qxb_last_call_fatal(), 0);
  EXPECT_EQ(inner_call(true), -7);  // at depth 1 the routine's own value
}

TEST_F(MessagesTest, HandlerReceivesMessages) {
  struct Seen {
    int sev = 0;
    std::string tag, text;
  } seen;
  // A lambda without captures converts to a plain function pointer, so the target has to travel
  // through the context argument.
  qxb_set_message_handler(
      [](int s, const char *t, const char *x, void *ctx) {
        auto *p = static_cast<Seen *>(ctx);
        p->sev = s;
        p->tag = t;
        p->text = x;
      },
      &seen);
  tag("TAVOPN");
  int32_t n = 0;
  warn_("careful", &n, 7);
  EXPECT_EQ(seen.sev, QXB_WARN);
  EXPECT_EQ(seen.tag, "TAVOPN");
  EXPECT_EQ(seen.text, "careful");
}

}  // namespace

namespace {

TEST_F(MessagesTest, AMillionMessagesKeepTheLogInConstantMemory) {
  qxb::testing::echo_messages(false);
  constexpr int kIssued = 1000000;
  // The log may grow to twice the number of messages kept before older ones go, so its size is
  // checked against a range.
  const std::size_t bound = 2 * qxb::testing::kMessagesKept;
  std::size_t largest_capacity = 0;
  for (int i = 1; i <= kIssued; ++i) {
    int32_t n = i;
    mesint_(&n);
    int32_t number = -1;
    warn_("Record %1% skipped.", &number, 19);
    // The mask samples the capacity at every 4096th message.
    if ((i & 0xFFF) == 0) largest_capacity = std::max(largest_capacity, messages().capacity());
  }
  EXPECT_LE(messages().size(), bound);
  EXPECT_GE(messages().size(), qxb::testing::kMessagesKept);
  EXPECT_LE(largest_capacity, bound) << "the log stops growing";
  EXPECT_EQ(messages().back().text, "Record 1000000 skipped.");
  // If 1000 messages were kept, the first of them would be number 1000000 - 1000 + 1 = 999001.
  EXPECT_EQ(messages()[messages().size() - qxb::testing::kMessagesKept].text,
            "Record " + std::to_string(kIssued - qxb::testing::kMessagesKept + 1) + " skipped.");
}

}  // namespace
