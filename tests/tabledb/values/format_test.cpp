// The fixed-point edits shared by item values, listings, dBASE and sorting:
// Fw.d and Iw output, ties, the optional zero, overflow, reading, edit texts.
#include "tabledb/format.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using namespace qxf::fmt;

// Checks the number edits in both directions: values written into fixed-width buffers, texts read
// back, and edit texts parsed into a kind, a width and decimals that write_edit then applies. The
// helper f fills exactly w characters with '?' and drops the result of edit_f, so a position left
// unwritten shows in the compared text. Tables of chosen values fix the edge cases. Two random
// tests compare f with to_chars, after giving that text the same point, sign and leading blanks.
std::string f(double v, int w, int d) {
  std::string out(static_cast<std::size_t>(w), '?');
  edit_f(v, w, d, out.data());
  return out;
}

// The text must be exactly as long as the width, since the whole buffer is compared. The flag is
// the expected result of edit_f, false whenever the text is stars.
struct FCase {
  double value;
  int width, decimals;
  const char *text;
  bool fits;
};

TEST(FixedPointEdit, WritesRoundedRightJustifiedTextsOrStars) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The width counts sign and point: 1e16 needs 17 digits and a point, 18 in all, so width 17
  // gives stars, while 9999999999999998. just fits. For -0.5 with two decimals, dropping the zero
  // leaves "-.50", which still needs 4.
  const FCase cases[] = {
      {3.14159, 6, 2, "  3.14", true},
      {42.0, 5, 0, "  42.", true},  // the point is written for d = 0
      {0.3, 3, 0, " 0.", true},     // and a zero before it
      {0.5, 5, 2, " 0.50", true},
      {0.5, 3, 2, ".50", true},  // the optional zero is dropped to fit
      {-0.5, 4, 2, "-.50", true},
      {-0.5, 3, 2, "***", false},
      {12345.0, 6, 2, "******", false},
      {999.995, 6, 2, "******", false},  // above the tie in binary: 1000.00
      {999.994, 6, 2, "999.99", true},
      {9.995, 4, 2, "9.99", true},
      {9.9999, 4, 2, "****", false},  // rounds to 10.00
      {-0.004, 5, 2, " 0.00", true},  // zero has no sign
      {-0.3, 3, 0, " 0.", true},
      {-0.0, 3, 1, "0.0", true},
      {1e16, 17, 0, "*****************", false},
      {9999999999999998.0, 17, 0, "9999999999999998.", true},
      {-999999999999999.0, 17, 0, "-999999999999999.", true},
      {1e300, 16, 2, "****************", false},
      {nan, 4, 1, "****", false},
      {inf, 4, 1, "****", false},
      {1.5, 3, 3, "***", false},  // decimals must be below the width
      {1.5, 3, -1, "***", false},
  };
  for (const auto &c : cases) {
    std::string out(static_cast<std::size_t>(c.width), '?');
    EXPECT_EQ(edit_f(c.value, c.width, c.decimals, out.data()), c.fits)
        << c.value << " F" << c.width << "." << c.decimals;
    EXPECT_EQ(out, c.text) << c.value << " F" << c.width << "." << c.decimals;
  }
}

TEST(FixedPointEdit, RoundsExactTiesAwayFromZero) {
  // These values are exact in binary, so the ties are real. Rounding half to even would give 2.
  // for 2.5 and 0.12 for 0.125.
  const FCase cases[] = {
      {2.5, 4, 0, "  3.", true},     {-2.5, 4, 0, " -3.", true},     {0.5, 3, 0, " 1.", true},
      {-0.5, 3, 0, "-1.", true},     {9.5, 4, 0, " 10.", true},      {0.125, 5, 2, " 0.13", true},
      {-0.125, 5, 2, "-0.13", true}, {99.875, 6, 2, " 99.88", true}, {1.0625, 6, 3, " 1.063", true},
      {3.5, 2, 0, "4.", true},
  };
  for (const auto &c : cases) EXPECT_EQ(f(c.value, c.width, c.decimals), c.text) << c.value;
  // Not ties in binary: the exact value decides.
  EXPECT_EQ(f(2.675, 5, 2), " 2.67");
  // The double nearest to 0.005 lies a little above it and so rounds up, unlike 2.675, whose
  // double lies below.
  EXPECT_EQ(f(0.005, 5, 2), " 0.01");
  // The nearest doubles on either side of 2.5: the last bit alone decides between 3 and 2.
  EXPECT_EQ(f(2.5000000000000004, 4, 0), "  3.");
  EXPECT_EQ(f(2.4999999999999996, 4, 0), "  2.");
}

// Away from exact ties the edit equals the correctly rounded fixed-point
// text of to_chars, right-justified.
TEST(FixedPointEdit, AgreesWithToCharsOnRandomValues) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> mag(-9.0, 9.0);
  std::uniform_int_distribution<int> dec(0, 6);
  for (int i = 0; i < 200000; ++i) {
    // Magnitudes run from 1e-9 to 1e9, so sign, digits, point and six decimals stay within the
    // width of 20 and stars cannot occur.
    const double v = std::copysign(std::pow(10.0, mag(rng)), (rng() & 1) ? 1.0 : -1.0);
    const int d = dec(rng);
    char ref[64];
    auto r = std::to_chars(ref, ref + sizeof ref, v, std::chars_format::fixed, d);
    std::string want(ref, r.ptr);
    // to_chars writes no point at precision 0, but the edit does.
    if (d == 0) want += '.';
    // A negative value that rounds to zero comes from to_chars as "-0.00", while the edit writes
    // zero without a sign.
    if (want.find_first_of("123456789") == std::string::npos && want[0] == '-') want.erase(0, 1);
    if (want.size() < 20) want.insert(0, 20 - want.size(), ' ');
    ASSERT_EQ(f(v, 20, d), want) << v << " " << d;
  }
}

// Values next to a decimal tie, where rounding from an inexact product
// would go wrong: correctly rounded unless exactly on the tie, and then away
// from zero.
TEST(FixedPointEdit, RoundsValuesNextToTiesFromTheirExactValue) {
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<std::int64_t> whole(0, 99999999);
  std::uniform_int_distribution<int> dec(0, 6);
  for (int i = 0; i < 200000; ++i) {
    const int d = dec(rng);
    // Puts a 5 right after the last kept decimal: a whole number of 267 with d = 2 gives 2675 /
    // 1000 = 2.675.
    const double v = (static_cast<double>(whole(rng)) * 10.0 + 5.0) / std::pow(10.0, d + 1);
    char exact[128];
    // The long expansion shows on which side of the decimal tie the stored double really lies.
    auto e = std::to_chars(exact, exact + sizeof exact, v, std::chars_format::fixed, d + 60);
    const std::string x(exact, e.ptr);
    const std::size_t point = x.find('.');
    // The kept decimals end at point + d, so the next digit is the first one dropped. It is a tie
    // only if that digit is 5 and zeros follow.
    const bool tie =
        x[point + d + 1] == '5' && x.find_first_not_of('0', point + d + 2) == std::string::npos;
    char ref[64];
    // to_chars rounds ties to even, so an exact tie is nudged upwards first. Up is away from zero
    // here, since the values are all positive.
    auto r = std::to_chars(ref, ref + sizeof ref, tie ? v * (1 + 1e-15) : v,
                           std::chars_format::fixed, d);
    std::string want(ref, r.ptr);
    if (d == 0) want += '.';
    want.insert(0, 20 - want.size(), ' ');
    ASSERT_EQ(f(v, 20, d), want) << v << " " << d << (tie ? " tie" : "");
  }
}

TEST(IntegerEdit, RightJustifiesOrFillsWithStars) {
  std::string out(5, '?');
  EXPECT_TRUE(edit_i(-42, 5, out.data()));
  EXPECT_EQ(out, "  -42");
  EXPECT_FALSE(edit_i(123456, 5, out.data()));
  EXPECT_EQ(out, "*****");
  EXPECT_TRUE(edit_i(0, 1, out.data()));
  EXPECT_EQ(out[0], '0');
  // Widths outside the range are refused. The buffer holds only 5 characters, so the second call
  // relies on the refusal coming before any output.
  EXPECT_FALSE(edit_i(1, 0, out.data()));
  EXPECT_FALSE(edit_i(1, kMaxWidth + 1, out.data()));
}

TEST(FixedPointRead, ReadsNumbersIgnoringBlanks) {
  struct Case {
    const char *text;
    double value;
  };
  // Blanks count for nothing even between digits. A sign after the digits starts an exponent
  // without a letter: "2-1" is 2 times 10 to the -1, or 0.2.
  const Case ok[] = {
      {"", 0.0},        {"        ", 0.0}, {"  42", 42.0},   {"42  ", 42.0},
      {"4 2", 42.0},    {"-12", -12.0},    {"+7", 7.0},      {"  3.14", 3.14},
      {"-.5", -0.5},    {"5.", 5.0},       {"1.5E2", 150.0}, {"1.5e-2", 0.015},
      {"1.5D2", 150.0}, {"1.5+2", 150.0},  {"2-1", 0.2},     {"20140131", 20140131.0},
  };
  for (const auto &c : ok) {
    const auto v = read_f(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
  }
  // A tab is not a blank, a lone point or sign has no digits, and 1e999 exceeds the range of a
  // double.
  for (const char *bad :
       {".", "-", "+", "1e", "1.5E+", "abc", "12x", "1..2", "--1", "1e999", "1,5", "\t1"})
    EXPECT_FALSE(read_f(bad).has_value()) << bad;
}

TEST(FixedPointRead, ReadsWholeNumbersWithinInt32) {
  EXPECT_EQ(read_i("  -2147483648"), INT32_MIN);
  EXPECT_EQ(read_i("2147483647"), INT32_MAX);
  EXPECT_EQ(read_i("   "), 0);
  EXPECT_EQ(read_i("+5"), 5);
  // Unlike read_f, points and exponents are refused even where the value would be whole, as in
  // "1e3".
  for (const char *bad : {"2147483648", "1.5", "1e3", "+", "-", "++1", "x"})
    EXPECT_FALSE(read_i(bad).has_value()) << bad;
}

TEST(EditTexts, ParseTheOneEditFormatsOfTheOutputFormatTexts) {
  const auto e1 = parse_edit("(F10. 2)");
  ASSERT_TRUE(e1);
  EXPECT_EQ(e1->kind, 'F');
  EXPECT_EQ(e1->width, 10);
  EXPECT_EQ(e1->decimals, 2);
  const auto e2 = parse_edit("(I 5)");
  ASSERT_TRUE(e2);
  EXPECT_EQ(e2->kind, 'I');
  EXPECT_EQ(e2->width, 5);
  const auto e3 = parse_edit("(a 20)      ");
  ASSERT_TRUE(e3);
  EXPECT_EQ(e3->kind, 'A');
  EXPECT_EQ(e3->width, 20);
  // The parser takes one complete edit only: F needs its decimals, the width must be at least 1,
  // and a list such as the date formats is refused.
  for (const char *bad : {"", "(F10)", "(F10.)", "(X5)", "F10.2", "(I2,'/',I2)", "(F 8.-1)", "(I0)",
                          "(I321)", "(F7.1"})
    EXPECT_FALSE(parse_edit(bad).has_value()) << bad;
}

TEST(EditTexts, WriteNumbersWithAParsedEdit) {
  std::string out(7, '?');
  EXPECT_TRUE(write_edit(*parse_edit("(F 7.1)"), 42.0, out.data()));
  EXPECT_EQ(out, "   42.0");
  EXPECT_TRUE(write_edit(*parse_edit("(I 7)"), -2.5, out.data()));
  EXPECT_EQ(out, "     -3");
  EXPECT_FALSE(write_edit(*parse_edit("(I 7)"), 1e300, out.data()));
  EXPECT_EQ(out, "*******");
  EXPECT_FALSE(write_edit(*parse_edit("(A 7)"), 1.0, out.data()));
}

TEST(EditTexts, PutIntRightJustifiesAndWidensWhenNeeded) {
  char buf[32];
  // put_int returns the end of what it wrote and the text is taken up to there. 120 at width 2
  // takes three characters, so a caller must leave room beyond the width.
  EXPECT_EQ(std::string(buf, put_int(buf, 5, 2)), " 5");
  EXPECT_EQ(std::string(buf, put_int(buf, -1, 2)), "-1");
  EXPECT_EQ(std::string(buf, put_int(buf, 120, 2)), "120");
  EXPECT_EQ(std::string(buf, put_int(buf, 20, 3)), " 20");
}

}  // namespace
