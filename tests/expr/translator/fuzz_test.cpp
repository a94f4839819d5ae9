// Random token strings fed to the translator (built to run under the
// sanitizers): no crash, every translated code evaluates, and no slot is
// left behind: after the successful codes are released the tables are as
// free as before.
#include <random>
#include <string>

#include "translator_fixture.hpp"

namespace {

using trn_test::TranslatorTest;

const char *const kVocabulary[] = {
    "AREA",
    "NAME",
    "CODE",
    "PRICE",
    "COUNT",
    "DAY",
    "LAST",
    "$RECNO",
    "$PI",
    "NOSUCH",
    "+",
    "-",
    "/",
    "*",
    "**",
    "LN",
    "WD",
    "EQ",
    "NE",
    "GE",
    "LE",
    "GT",
    "LT",
    "CN",
    "NC",
    "IN",
    "LK",
    "=",
    "<>",
    ">=",
    "<=",
    ">",
    "<",
    "^=",
    "AND",
    "OR",
    "XOR",
    "NOT",
    "&",
    "|",
    "||",
    "^",
    "(",
    ")",
    "(",
    ")",
    ".TRUE.",
    ".FALSE.",
    "0",
    "1",
    "-5",
    "2.5",
    "1E3",
    "03/01/2000",
    "1+2",
    "1,5",
    ".",
    "'A'",
    "'ABC'",
    "''",
    "\"Q\"",
    "'open",
    "{1 2 3->9}",
    "{'A' 'B'->'C'}",
    "{}",
    "{1",
    "{'x}'",
    "{1,2,,3}",
    "{1->}",
    "}",
    "{",
    "'",
    "x'y z'",
    "^X",
    "{1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31}",
};

TEST_F(TranslatorTest, RandomTokenStringsNeverCrashOrLeakSlots) {
  std::mt19937 rng(20261226);
  std::uniform_int_distribution<int> pick(0, std::size(kVocabulary) - 1);
  std::uniform_int_distribution<int> length(0, 90);
  std::uniform_int_distribution<int> short_length(0, 5);
  std::uniform_int_distribution<int> junk(0, 20);
  std::uniform_int_distribution<int> byte(1, 255);
  set("AREA", 12.0);
  set("NAME", 0, "ABC");
  set("CODE", 3);
  set("DAY", 20000301);
  set("LAST", 20000101);
  const int32_t off = -1;
  tavgag_(&off);  // the messages themselves are covered elsewhere
  const auto before = usage();
  int translated = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int n = round % 2 == 0 ? short_length(rng) : length(rng);
    for (int i = 0; i < n; ++i) {
      if (!text.empty()) text += ' ';
      if (junk(rng) == 0) {
        text += static_cast<char>(byte(rng));
      } else {
        text += kVocabulary[pick(rng)];
      }
    }
    const int32_t ch = round % 3 == 0 ? kNoTable : channel;
    trn_test::Translation t = translate(ch, text);
    ASSERT_TRUE(t.status == 0 || t.status == -1 || t.status == -999) << text;
    if (t.status == 0) {
      ++translated;
      ASSERT_TRUE(t.type >= 1 && t.type <= 3) << text;
      const Value v = evaluate(t.code);
      ASSERT_TRUE(v.status == 0 || v.status == -1) << text;
      tavcle_(t.code.data());
    } else {
      ASSERT_EQ(t.code[0], 0) << text;
    }
    ASSERT_TRUE(usage() == before) << "slots left behind by: " << text;
  }
  EXPECT_GT(translated, 50) << "the vocabulary should make some valid expressions";
}

}  // namespace

namespace {

// Codes that no translation makes (random kinds and values, slots outside
// their tables) evaluate to a status, never to a read outside the tables.
TEST_F(TranslatorTest, RandomCodesEvaluateToAStatusWithoutReadingOutsideTheTables) {
  std::mt19937 rng(4102);
  std::uniform_int_distribution<int> kind(-3, 10);
  std::uniform_int_distribution<int> value(-1200, 1200);
  std::uniform_int_distribution<int> length(1, 80);
  set("AREA", 12.0);
  const int32_t off = -1;
  tavgag_(&off);
  for (int round = 0; round < 5000; ++round) {
    trn_test::Code code{};
    const int n = length(rng);
    for (int i = 0; i < n && i < qxf::trn::kCodePairs; ++i) {
      code[2 * i] = kind(rng);
      code[2 * i + 1] = value(rng);
    }
    const Value v = evaluate(code);
    ASSERT_TRUE(v.status == 0 || v.status == -1) << round;
  }
}

}  // namespace
