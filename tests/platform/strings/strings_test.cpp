// Strings: tokens with quotes and limits, wildcards, numbers from text,
// collation, line edits, quotes, keyword lists and field conversions.
#include "qxbase/strings.h"

#include <cstring>
#include <string>
#include <vector>

#include "qxbase/field.hpp"
#include "support/fields.hpp"
#include "support/qxtest.hpp"

namespace {

using qxtest::pad;

// The words are cut out of the padded line by the positions chrtkn_ reports; the status is its
// own, 0 or -1 in the cases below.
struct Tokens {
  std::vector<std::string> words;
  int32_t status = 0;
};

// A negative limit is handed on with its sign, which changes how surplus words are treated; its
// absolute value is the number of words the arrays must hold.
Tokens tokens(const std::string &line, int32_t limit) {
  const std::string f = pad(line, 80);
  const int32_t most = limit < 0 ? -limit : limit;
  // One element more than the limit is allocated and set to -7, a value no position can have, so
  // that a write past the limit shows up below.
  std::vector<int32_t> first(static_cast<size_t>(most) + 1, -7),
      last(static_cast<size_t>(most) + 1, -7);
  int32_t count = -1;
  Tokens t;
  chrtkn_(f.data(), &limit, first.data(), last.data(), &count, &t.status, f.size());
  // Positions count from 1 and include the last character, hence first - 1 and last - first + 1:
  // for "  a,b" the first word has 3 and 3, which gives substr(2, 1). A count left at -1 yields no
  // words.
  for (int32_t i = 0; i < count; ++i)
    t.words.push_back(f.substr(
        static_cast<size_t>(first[static_cast<size_t>(i)] - 1),
        static_cast<size_t>(last[static_cast<size_t>(i)] - first[static_cast<size_t>(i)] + 1)));
  EXPECT_EQ(first[static_cast<size_t>(most)], -7) << "wrote past the caller's arrays";
  return t;
}

using W = std::vector<std::string>;

// Blanks around a comma belong to one separator, and quotes stay part of the word. One word too
// many gives -1 under a limit of 2 but 0 under -2; both keep the first two words. An unclosed
// quote runs to the end of the text, without the padding.
TEST(StringsTest, TokensAreSplitAtBlanksAndCommasWithQuotedTextKeptWhole) {
  struct Case {
    const char *line;
    int32_t limit;
    W words;
    int32_t status;
  } cases[] = {
      {"elev height float not null", 20, {"elev", "height", "float", "not", "null"}, 0},
      {"  a,b , c  ", 20, {"a", "b", "c"}, 0},
      {"select 'a b, c' from t", 20, {"select", "'a b, c'", "from", "t"}, 0},
      {"\"select * from roads\"", 5, {"\"select * from roads\""}, 0},
      {"'unclosed quote, here", 5, {"'unclosed quote, here"}, 0},
      {"relate roads extra", 2, {"relate", "roads"}, -1},
      {"one two", 2, {"one", "two"}, 0},
      {"w1 w2 w3 w4", -2, {"w1", "w2"}, 0},
      {"", 20, {}, 0},
      {"   ", 3, {}, 0},
  };
  for (const auto &c : cases) {
    const Tokens t = tokens(c.line, c.limit);
    EXPECT_EQ(t.words, c.words) << c.line;
    EXPECT_EQ(t.status, c.status) << c.line;
  }
}

// A flag of 0 means a match and 1 none. Letter case counts, and a pattern has to cover the whole
// text: "*A*B" fails on "XAYYBZ" because of the Z.
TEST(StringsTest, WildcardsMatchRunsAndSingleCharactersIgnoringTrailingBlanks) {
  struct Case {
    const char *pattern, *text;
    int32_t flag;
  } cases[] = {
      {"*", "ANYTHING", 0},
      {"*", "", 0},
      {"ROADS*", "ROADS.PAT", 0},
      {"*.PAT", "ROADS.PAT", 0},
      {"R?ADS", "ROADS", 0},
      {"R?ADS", "RADS", 1},
      {"*A*B*", "XAYYBZ", 0},
      {"*A*B", "XAYYBZ", 1},
      {"roads*", "ROADS", 1},
      {"ABC", "ABC   ", 0},
      {"A*C", "ABBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBD", 1},
  };
  for (const auto &c : cases) {
    // The same cases run through both forms, the blank-padded fields and the C strings, which must
    // agree.
    const std::string p = pad(c.pattern, 32), t = pad(c.text, 320);
    // Starting at -1 makes a flag that is never set fail every case.
    int32_t flag = -1;
    chrmwd_(p.data(), t.data(), &flag, p.size(), t.size());
    EXPECT_EQ(flag, c.flag) << c.pattern << " " << c.text;
    EXPECT_EQ(chrmwdC(c.pattern, c.text), c.flag) << c.pattern << " " << c.text;
  }
}

// 2147483648 is one more than an int32_t holds, so it fails as an integer and passes as a double.
// "2d-1" has a Fortran exponent letter and means 0.2. "inf" and "0x10" are refused although strtod
// would take them, and "1e999" is too large for a double.
TEST(StringsTest, NumbersAllowBlanksAroundButNothingElse) {
  struct Case {
    const char *text;
    int32_t int_status;
    int32_t int_value;
    int32_t dbl_status;
    double dbl_value;
  } cases[] = {
      {"  42  ", 0, 42, 0, 42}, {"-17", 0, -17, 0, -17}, {"+8", 0, 8, 0, 8},
      {"12abc", 1, 0, 1, 0},    {"1 2", 1, 0, 1, 0},     {"", 1, 0, 1, 0},
      {"-", 1, 0, 1, 0},        {"+-5", 1, 0, 1, 0},     {"2147483648", 1, 0, 0, 2147483648.0},
      {"3.25", 1, 0, 0, 3.25},  {".5", 1, 0, 0, 0.5},    {"1.5E3", 1, 0, 0, 1500},
      {"2d-1", 1, 0, 0, 0.2},   {"1e", 1, 0, 1, 0},      {".", 1, 0, 1, 0},
      {"inf", 1, 0, 1, 0},      {"0x10", 1, 0, 1, 0},    {"1e999", 1, 0, 1, 0},
  };
  for (const auto &c : cases) {
    const std::string f = pad(c.text, 20);
    int32_t iv = 0, is = -1;
    decint_(f.data(), &iv, &is, f.size());
    EXPECT_EQ(is, c.int_status) << c.text;
    // The zeros in the failing rows are fillers and are not compared.
    if (is == 0) {
      EXPECT_EQ(iv, c.int_value) << c.text;
    }
    double dv = 0;
    int32_t ds = -1;
    decstr_(f.data(), &dv, &ds, f.size());
    EXPECT_EQ(ds, c.dbl_status) << c.text;
    if (ds == 0) {
      EXPECT_DOUBLE_EQ(dv, c.dbl_value) << c.text;
    }
  }
}

// A caller may set a default first and keep it when the text is no number.
TEST(StringsTest, FailedNumberLeavesTheValueUntouched) {
  int32_t iv = 77, st = 0;
  double dv = 7.5;
  decint_("x", &iv, &st, 1);
  decstr_("x", &dv, &st, 1);
  EXPECT_EQ(iv, 77);
  EXPECT_EQ(dv, 7.5);
}

// The shorter text counts as filled up with blanks, so "A\x01" against "A" compares 0x01 with 0x20
// and comes first. Taken as a signed char, 0xE9 would be negative and sort before "z".
TEST(StringsTest, CollationComparesUnsignedBytesWithBlankPadding) {
  struct Case {
    std::string a, b;
    int32_t expected;
  } cases[] = {
      {"ABC", "ABC   ", 0}, {"AB", "ABC", -1},
      {"B", "A", 1},        {"A\x01", "A", -1},  // a byte below blank sorts before the padding
      {"\xE9", "z", 1},                          // bytes of 128 and above sort after ASCII
  };
  for (const auto &c : cases) {
    EXPECT_EQ(chrcol_(c.a.data(), c.b.data(), c.a.size(), c.b.size()), c.expected) << c.a;
    // Swapping the arguments must turn the sign around, which also tests the padding of the other
    // side.
    EXPECT_EQ(chrcol_(c.b.data(), c.a.data(), c.b.size(), c.a.size()), -c.expected) << c.a;
  }
}

// The command is c, the old text, the new text and an optional g for every occurrence. An empty
// new text deletes, and finding nothing is no error. Another letter, an empty old text or an
// unknown ending gives -1 and leaves the line as it was.
TEST(StringsTest, LineEditsReplaceTheFirstOrEveryOccurrence) {
  struct Case {
    const char *line, *command, *expected;
    int32_t rc;
  } cases[] = {
      {"a,b,,c", "c/,/;/g", "a;b;;c", 0}, {"a;b;c", "c/;/,/", "a,b;c", 0},
      {"aaa", "c/a/aa/g", "aaaaaa", 0},  // replacements are not scanned again
      {"abc", "c/x/y/g", "abc", 0},       {"abc", "c/b//", "ac", 0},
      {"abc", "s/b/x/", "abc", -1},       {"abc", "c//x/", "abc", -1},
      {"abc", "c/b/x/q", "abc", -1},
  };
  for (const auto &c : cases) {
    std::string line = pad(c.line, 12);
    EXPECT_EQ(chredt_(line.data(), c.command, line.size(), std::strlen(c.command)), c.rc)
        << c.command;
    EXPECT_EQ(qxb::trim_field(line.data(), line.size()), c.expected) << c.command;
  }
  // The full result would be eight characters in a field of four, so the part that fits is kept
  // and -2 reported.
  std::string tight = "aaaa";
  EXPECT_EQ(chredt_(tight.data(), "c/a/bb/g", tight.size(), 8), -2);
  EXPECT_EQ(tight, "bbbb");
}

TEST(StringsTest, QuotesAreTrackedAndStripped) {
  const int32_t reset = 0, feed = 1, open = 9;
  // aquote_ remembers the open quote from one call to the next, so the state has to be cleared
  // before the first character is fed.
  aquote_(&reset, " ", 1);
  std::string inside;
  for (char c : std::string("a 'b \"c' d")) inside += aquote_(&feed, &c, 1) ? '1' : '0';
  // The opening quote counts as inside and the closing one as outside. The double quote within
  // single quotes is plain text and opens nothing.
  EXPECT_EQ(inside, "0011111000");
  EXPECT_EQ(aquote_(&open, " ", 1), 0);
  const char q = '"';
  aquote_(&feed, &q, 1);
  // Mode 9 asks without feeding a character: -1 while a quote is open, 0 otherwise.
  EXPECT_EQ(aquote_(&open, " ", 1), -1);
  aquote_(&reset, " ", 1);
  EXPECT_EQ(aquote_(&open, " ", 1), 0);

  // Blanks before the quote are skipped, while those inside it count towards the length, as in "a
  // b  " with 5. An unclosed quote loses just its opening mark.
  struct Case {
    const char *quoted, *text;
    int32_t length;
  } cases[] = {
      {"'abc'", "abc", 3},  {"\"a b  \"", "a b  ", 5}, {"  'x'", "x", 1},
      {"'open", "open", 4}, {"plain", "plain", 5},     {"''", "", 0},
  };
  for (const auto &c : cases) {
    const std::string f = pad(c.quoted, 20);
    char out[20];
    int32_t len = -1;
    chrunq_(f.data(), out, &len, f.size(), sizeof out);
    EXPECT_EQ(len, c.length) << c.quoted;
    // Only the reported length is compared, so what stands behind the text in out does not matter.
    EXPECT_EQ(std::string(out, static_cast<size_t>(len)), c.text) << c.quoted;
  }
}

TEST(StringsTest, KeywordListsNeedAnExactMatchOverTheSignificantCharacters) {
  // Entries are fields of 12 characters without separators; WHERECLAUSES fills its own completely.
  // RELATES stands before RELATE, so a search that took prefixes would answer 1 instead of 2.
  const std::string list = pad("RELATES", 12) + pad("RELATE", 12) + pad("WHERECLAUSES", 12) +
                           pad("WHERECLAUSE", 12);
  const int32_t four = 4, whole = 0, eight = 8;
  // A significant length of 0 compares whole words. The answer counts from 1, with 0 for not
  // found, and must be the same as return value and as index.
  auto find = [&](const char *w, const int32_t *sig) {
    int32_t index = -1;
    const int32_t r = fndlst_(w, list.data(), &four, sig, &index, std::strlen(w), 12);
    EXPECT_EQ(r, index);
    return r;
  };
  EXPECT_EQ(find("RELATE", &whole), 2);
  EXPECT_EQ(find("relates", &whole), 1);
  EXPECT_EQ(find("REL", &whole), 0);  // no abbreviations
  EXPECT_EQ(find("WHERECLAUSE", &whole), 4);
  // Entries 3 and 4 both begin with these eight characters, and the first of them wins.
  EXPECT_EQ(find("WHERECLAX", &eight), 3);  // first eight characters: WHERECLA
  EXPECT_EQ(find("", &whole), 0);
}

TEST(StringsTest, CaseLengthAndJustification) {
  std::string t = "Roads.pat  ";
  EXPECT_EQ(lenchr_(t.data(), t.size()), 9);
  EXPECT_EQ(lenchr_("    ", 4), 0);
  chrcas_(t.data(), t.size());
  EXPECT_EQ(t, "ROADS.PAT  ");
  chrlow_(t.data(), t.size());
  EXPECT_EQ(t, "roads.pat  ");
  // chrfcs_ raises to upper case just as chrcas_ does; the lower-case text left by the call before
  // shows that it has an effect.
  chrfcs_(t.data(), t.size());
  EXPECT_EQ(t, "ROADS.PAT  ");
  char low[8];
  chrflw_("ABC", low, 3, sizeof low);
  // The copy is filled with blanks to the width of the target and has no NUL.
  EXPECT_EQ(std::string(low, sizeof low), "abc     ");
  char c[] = "MiXeD";
  chrlowC(c);
  EXPECT_STREQ(c, "mixed");

  // Mode -1 moves the text to the left, 1 to the right and 0 to the middle, where two characters
  // in six leave two blanks on each side. Another mode, such as 5, changes nothing.
  struct Case {
    int32_t mode;
    const char *in, *out;
  } cases[] = {{-1, "  ab  ", "ab    "},
               {1, "  ab  ", "    ab"},
               {0, "ab    ", "  ab  "},
               {5, " ab", " ab"}};
  for (const auto &k : cases) {
    std::string s = k.in;
    chrjst_(s.data(), &k.mode, s.size());
    EXPECT_EQ(s, k.out) << k.mode;
  }
}

TEST(StringsTest, BytesAndTextFieldsMoveByDirection) {
  const char record[] = "CITY-NAMEXXXX";
  char text[12];
  // Nine bytes are taken, so the X that follows them must not appear; the rest of the text is
  // blank.
  const int32_t nine = 9;
  strch_(record, &nine, text, sizeof text);
  EXPECT_EQ(std::string(text, sizeof text), "CITY-NAME   ");
  char bytes[6] = {'z', 'z', 'z', 'z', 'z', 'z'};
  const int32_t five = 5;
  chrstr_("AB", &five, bytes, 2);
  // The count covers the blank fill too: two letters and three blanks are written, and the sixth
  // byte keeps its z.
  EXPECT_EQ(std::string(bytes, 6), "AB   z");
}

TEST(StringsTest, FieldsAndStringsConvertWithoutOverrunningTheBuffer) {
  char buf[8];
  EXPECT_EQ(f772cee("ROADS   ", 8, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "ROADS");
  EXPECT_EQ(f772cee("ABCDEFGH", 8, buf, sizeof buf), -1);  // no room for the NUL
  EXPECT_STREQ(buf, "");
  char inplace[17] = "name            ";
  // Source and target are the same buffer, so the conversion has to work in place.
  EXPECT_EQ(f772cee(inplace, 16, inplace, 16), 0);
  EXPECT_STREQ(inplace, "name");

  char f[6];
  EXPECT_EQ(cee2f77("AB", f, sizeof f), 0);
  EXPECT_EQ(std::string(f, 6), "AB    ");
  // Eight characters do not fit a field of six, which is reported and not passed over as a silent
  // cut.
  EXPECT_EQ(cee2f77("ABCDEFGH", f, sizeof f), -1);

  // A null pointer in the list becomes a blank field, and on the way back an empty string.
  const char *names[] = {"AREA", "PERIMETER", nullptr};
  char fields[3 * 16];
  EXPECT_EQ(cee2f77arr(names, 3, fields, 16), 0);
  EXPECT_EQ(std::string(fields, 48), pad("AREA", 16) + pad("PERIMETER", 16) + pad("", 16));
  // Each buffer has room for a field of 16 characters and its NUL.
  char a[17], b[17], c[17];
  char *outs[] = {a, b, c};
  EXPECT_EQ(f772ceearr(fields, 3, 16, outs, 17), 0);
  EXPECT_STREQ(a, "AREA");
  EXPECT_STREQ(b, "PERIMETER");
  EXPECT_STREQ(c, "");
}

TEST(StringsTest, PowerAndSubstringPosition) {
  double l = 2, r = 10, out = 0;
  cpow_(&l, &r, &out);
  EXPECT_EQ(out, 1024);
  // Positions count from 1, so 0 is free to mean not found; an empty text is found at 1.
  EXPECT_EQ(mbidx_("ROADS", "AD", 5, 2), 3);
  EXPECT_EQ(mbidx_("ROADS", "X", 5, 1), 0);
  EXPECT_EQ(mbidx_("ROADS", "", 5, 0), 1);
}

// Trailing blanks and zero bytes go, a word at a time or one by one,
// whatever their mix and wherever the word boundaries fall.
TEST(StringsTest, FieldsLoseTheirTrailingBlanksAndZeros) {
  struct Case {
    std::string field, trimmed;
  };
  // Built by count, because a zero byte written inside a plain literal would end the string there.
  const std::string z(1, '\0');
  // Zeros and blanks go only from the end: a zero byte followed by text stays, and so do leading
  // blanks. The lengths put the end of the text on, before and after multiples of 8 and 32 bytes,
  // such as 31 and 33 letters.
  const Case cases[] = {
      {"", ""},
      {std::string(8, ' '), ""},
      {std::string(320, ' '), ""},
      {std::string(16, '\0'), ""},
      {"ab" + std::string(318, ' '), "ab"},
      {"abcdefgh" + std::string(8, ' '), "abcdefgh"},
      {"abcdefg" + std::string(9, ' '), "abcdefg"},
      {"ab" + std::string(7, ' ') + z + std::string(8, ' '), "ab"},
      {"ab" + z + "cd" + std::string(13, ' '), "ab" + z + "cd"},
      {" x" + std::string(3, ' ') + z + std::string(4, ' ') + std::string(8, '\0'), " x"},
      {"a b" + std::string(5, ' ') + "c" + std::string(15, ' '), "a b     c"},
      // Runs of four words: one of blanks and zeros, one holding a mixed
      // word, a text ending just inside or outside a run.
      {"abc" + std::string(5, ' ') + std::string(8, '\0') + std::string(8, ' ') +
           std::string(8, '\0') + std::string(32, ' '),
       "abc"},
      {"q" + std::string(9, ' ') + z + std::string(5, ' ') + std::string(48, ' '), "q"},
      {std::string(40, ' ') + "y" + std::string(31, ' '), std::string(40, ' ') + "y"},
      {std::string(31, 'w') + std::string(33, ' '), std::string(31, 'w')},
      {std::string(33, 'w') + std::string(31, ' ') + std::string(64, '\0'), std::string(33, 'w')},
  };
  // The size is printed to find the failing case, as blanks and zeros would not show.
  for (const Case &c : cases)
    EXPECT_EQ(qxb::trim_field(c.field.data(), c.field.size()), c.trimmed) << c.field.size();
  // With a null pointer the length must not be believed; the result is empty.
  EXPECT_EQ(qxb::trim_field(nullptr, 4), "");
}

}  // namespace
