// Text conversions of item values: sprint_tavo, the "%" formats of items,
// and the printers and readers of the fixed 16-character forms.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

#include "qxfeat/tabledb.h"
#include "support/qxtest.hpp"
#include "tabledb/sprint.hpp"

namespace {

// The item value record that sprint_tavo reads.
struct ValueRecord {
  // Filled in the order 1, width, type, decimals, output width. The tests of tavcfm_ and tavcfm2_
  // build their arrays in the same order.
  int32_t d[5];
  char unused[28];
  double number;
  const char *text;
};
// The layout must hold to the byte: 20 bytes of d and 28 unused ones put number at 48, and its 8
// bytes put text at 56.
static_assert(offsetof(ValueRecord, number) == 48);
static_assert(offsetof(ValueRecord, text) == 56);

class TextConversions : public qxtest::Test {
 protected:
  // sprint_tavo's result and text (the buffer's first byte stays '?' when
  // nothing is written).
  static std::pair<int32_t, std::string> show(int32_t type, int32_t width, int32_t decimals,
                                              int32_t output_width, double number,
                                              const char *text = nullptr) {
    ValueRecord r{{1, width, type, decimals, output_width}, {}, number, text};
    char out[128];
    std::memset(out, '?', sizeof out);
    // Ends the string construction below even if no NUL was written. Such a result would carry '?'
    // up to here and fail the comparison, so the exact matches also check the terminator.
    out[sizeof out - 1] = '\0';
    const int32_t result = sprint_tavo(out, &r);
    return {result, out[0] == '?' ? std::string("?") : std::string(out)};
  }
};

// The number holds year, month and day as eight digits, and the output width picks the form: 10, 8
// or 5 characters. Another width such as 6 returns -2 and leaves the buffer alone.
TEST_F(TextConversions, DatesShowByOutputWidth) {
  EXPECT_EQ(show(1, 8, -1, 10, 20140131.0), std::make_pair(0, std::string("01/31/2014")));
  EXPECT_EQ(show(1, 8, -1, 8, 20140131.0), std::make_pair(0, std::string("01/31/14")));
  EXPECT_EQ(show(1, 8, -1, 5, 20140131.0), std::make_pair(0, std::string("01/31")));
  EXPECT_EQ(show(1, 8, -1, 6, 20140131.0), std::make_pair(-2, std::string("?")));
  // A number without 8 digits shows what its text has, nothing beyond it.
  EXPECT_EQ(show(1, 8, -1, 10, 0.0), std::make_pair(0, std::string("  /  /   0")));
  // Written out in full this number has 301 digits, so only the length is checked: the text must
  // stay within the 10 characters of the date.
  EXPECT_EQ(show(1, 8, -1, 10, 1e300).second.size(), 10u);
}

// Longer text is cut, shorter text is padded with blanks, and a null pointer counts as empty text.
// A negative width gives an empty string, even with a positive output width.
TEST_F(TextConversions, CharacterValuesFillExactlyTheirWidth) {
  EXPECT_EQ(show(2, 4, -1, 4, 0.0, "abcdef").second, "abcd");
  EXPECT_EQ(show(2, 4, -1, 4, 0.0, "ab").second, "ab  ");
  EXPECT_EQ(show(2, 3, -1, 3, 0.0, nullptr).second, "   ");
  EXPECT_EQ(show(2, -5, -1, 3, 0.0, "ab").second, "");
}

TEST_F(TextConversions, NumbersShowInTheirOutputWidth) {
  // The fraction is dropped, not rounded: -12.7 shows as -12, where rounding would give -13.
  EXPECT_EQ(show(3, 5, -1, 5, -12.7).second, "  -12");
  EXPECT_EQ(show(5, 4, -1, 3, 40000.9).second, "40000");  // printed whole
  // This value lies beyond the int32 range, so it must not pass through a 32-bit integer on its
  // way to the text.
  EXPECT_EQ(show(3, 16, -1, 12, 3e10).second, " 30000000000");
  EXPECT_EQ(show(5, 4, -1, 6, -2147483648.0).second, "-2147483648");
  EXPECT_EQ(show(4, 8, 2, 8, 3.14159).second, "    3.14");
  EXPECT_EQ(show(6, 8, 3, 10, -2.5).second, "    -2.500");
  EXPECT_EQ(show(7, 8, 3, 10, 1.0), std::make_pair(-1, std::string("?")));
  // Type 0 is refused here, although tavcfm_ and tavcfm2_ accept it below and give it a date
  // format.
  EXPECT_EQ(show(0, 8, 3, 10, 1.0), std::make_pair(-1, std::string("?")));
}

// A format field: the text, then a NUL, then blanks.
std::string field_with_nul(const std::string &text, std::size_t n) {
  std::string f = text;
  f += '\0';
  f.resize(n, ' ');
  return f;
}

TEST_F(TextConversions, ItemFormatsForFormattedPrinting) {
  // The two columns differ only for types 4 and 6. With no decimals, plain adds a point after the
  // number unless the width is 1; at width 1 with 2 decimals, plain drops the decimals and
  // listings keeps them.
  const struct {
    int32_t width, type, decimals, output_width;
    const char *plain, *listings;
  } cases[] = {
      {8, 1, -1, 5, "%2d/%2d", "%2d/%2d"},
      {8, 1, -1, 8, "%2d/%2d/%2d", "%2d/%2d/%2d"},
      {8, 0, -1, 10, "%2d/%2d/%4d", "%2d/%2d/%4d"},
      {20, 2, -1, 20, "%20s", "%20s"},
      {5, 3, -1, 5, "%5.0f", "%5.0f"},
      {8, 4, 0, 8, "%8.0f.", "%8.0f"},
      {8, 4, 2, 8, "%8.2f", "%8.2f"},
      {1, 4, 2, 1, "%1.0f", "%1.2f"},
      {1, 4, 0, 1, "%1.0f", "%1.0f"},
      {2, 5, -1, 6, "%6.0f", "%6.0f"},
      {8, 6, 3, 10, "%10.3f", "%10.3f"},
      {8, 6, 0, 10, "%10.0f.", "%10.0f"},
      {8, 6, -1, 10, "%10.0f.", "%10.0f"},  // no decimals, as 0
  };
  for (const auto &c : cases) {
    const int32_t d[5] = {1, c.width, c.type, c.decimals, c.output_width};
    std::string f(16, 'x');
    int32_t status = 99;
    tavcfm_(d, f.data(), &status, f.size());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f, field_with_nul(c.plain, 16)) << c.plain;
    // The field still holds the first result, so the full comparison also shows that a shorter
    // format overwrites all of a longer one, as "%8.0f" does after "%8.0f.".
    tavcfm2_(d, f.data(), &status, f.size());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f, field_with_nul(c.listings, 16)) << c.listings;
  }
  EXPECT_TRUE(qxb::testing::messages().empty());

  // One row for each error status. The limits depend on the type: type 5 fails with width 3 but
  // passed with 2 above, and type 6 fails with width 6 but passed with 8.
  const struct {
    int32_t width, type, output_width, status;
  } bad[] = {{8, 7, 8, -1}, {8, 1, 6, -2}, {321, 2, 321, -3}, {3, 5, 6, -4}, {6, 6, 10, -5}};
  for (const auto &c : bad) {
    const int32_t d[5] = {1, c.width, c.type, 2, c.output_width};
    std::string f(16, 'x');
    int32_t status = 99;
    tavcfm_(d, f.data(), &status, f.size());
    EXPECT_EQ(status, c.status);
    tavcfm2_(d, f.data(), &status, f.size());
    EXPECT_EQ(status, c.status);
    // Checked after both calls, so neither function may touch the field when it fails.
    EXPECT_EQ(f, std::string(16, 'x'));
  }
  // Five rows through two functions, one message for each failure. The successful calls before
  // them added none.
  EXPECT_EQ(qxb::testing::messages().size(), 10u);
}

TEST_F(TextConversions, FieldPatternsPrintOnlyTheirNumbers) {
  std::string f(8, 'x');
  const int32_t w = 20, d = 3;
  // The last two arguments are the lengths of the field and of the pattern. "%%" yields one
  // percent sign and "%d" the number, so "%%%ds" with 20 becomes "%20s".
  sprint_field1(f.data(), "%%%ds", &w, f.size(), 5);
  EXPECT_EQ(f, field_with_nul("%20s", 8));
  sprint_field2(f.data(), "%%%d.%df", &w, &d, f.size(), 8);
  EXPECT_EQ(f, field_with_nul("%20.3f", 8));
  sprint_field1(f.data(), "%%%d.0fXYZ", &w, f.size(), 7);  // only the first 7 characters
  EXPECT_EQ(f, field_with_nul("%20.0f", 8));
  // A refused pattern leaves the field all blank, without the NUL that follows a good result.
  sprint_field1(f.data(), "%s%d", &w, f.size(), 4);
  EXPECT_EQ(f, std::string(8, ' '));
  sprint_field1(f.data(), "%d.%d", &w, f.size(), 5);  // more "%d" than numbers
  EXPECT_EQ(f, std::string(8, ' '));
  std::string small(3, 'x');
  sprint_field1(small.data(), "%%%ds", &w, small.size(), 5);  // cut, no room for the NUL
  EXPECT_EQ(small, "%20");
}

TEST_F(TextConversions, DateFieldsReadBlanksAsZeros) {
  // Columns are fixed at four, two and two characters. In "20141 5 " the month is "1 " and the day
  // "5 ", read as 10 and 50, and the day is not checked against the calendar.
  const struct {
    const char *field;
    int32_t status, year, month, day;
  } cases[] = {
      {"2014 1 5        ", 0, 2014, 1, 5},    {"20141 5         ", 0, 2014, 10, 50},
      {"20140131        ", 0, 2014, 1, 31},   {"                ", 0, 0, 0, 0},
      {"2014ab          ", -1, 2014, -9, -9}, {"x               ", -1, -9, -9, -9},
  };
  for (const auto &c : cases) {
    // The -9 marks outputs that were never stored. Parts are stored as they are read, so "2014ab"
    // sets the year before the month fails.
    int32_t y = -9, m = -9, d = -9, status = 99;
    sscan_date(c.field, &y, &m, &d, &status);
    EXPECT_EQ(status, c.status) << c.field;
    EXPECT_EQ(y, c.year) << c.field;
    EXPECT_EQ(m, c.month) << c.field;
    EXPECT_EQ(d, c.day) << c.field;
  }
}

TEST_F(TextConversions, IntegerAndNumberFieldsReadBlanksAfterTheFirstDigitAsZeros) {
  // The first five characters are skipped and the other eleven read. In "   -42     " the five
  // blanks after the digits count as zeros, giving -4200000. An all-blank field is a valid 0.
  const struct {
    const char *field;
    int32_t status, value;
  } ints[] = {
      {"xxxxx       12 3", 0, 1203},
      {"xxxxx           ", 0, 0},
      {"xxxxx   -42     ", 0, -4200000},
      {"xxxxx   12a     ", 0, 12},  // reading stops at the first non-digit
      {"xxxxx  abc      ", -1, -9},
      {"xxxxx99999999999", -1, -9},  // beyond the int32 range
  };
  for (const auto &c : ints) {
    int32_t v = -9, status = 99;
    sscan_int(c.field, &v, &status);
    EXPECT_EQ(status, c.status) << c.field;
    EXPECT_EQ(v, c.value) << c.field;
  }
  const struct {
    const char *field;
    int32_t status;
    double value;
  } reals[] =
      {
          {"3.5             ", 0, 3.5},   {"           -2.25", 0, -2.25},
          {"                ", 0, 0.0},   {"  +1.5 5        ", 0, 1.505},
          {"1e5             ", -1, -9.0},  // its blanks make it 1e5000000000000
          {"abc             ", -1, -9.0},
      };
  for (const auto &c : reals) {
    double v = -9.0;
    int32_t status = 99;
    sscan_real(c.field, &v, &status);
    EXPECT_EQ(status, c.status) << c.field;
    EXPECT_DOUBLE_EQ(v, c.value) << c.field;
  }
}

TEST_F(TextConversions, FixedFieldWritersFillWithStarsWhenTooNarrow) {
  char f[17] = {};
  int32_t status = 99;
  const int32_t v = -42;
  sprint_int16(f, &v, &status);
  EXPECT_EQ(std::string(f, 16), "             -42");
  EXPECT_EQ(status, 0);

  // The number is right-justified in its width and the rest of the 16 characters is blank. The
  // point stays even with no decimals and takes up a place, so 42.4 needs three characters, "42.".
  const struct {
    double value;
    int32_t width, decimals, status;
    const char *field;
  } cases[] = {
      {3.14159, 6, 2, 0, "  3.14          "},
      {3.14159, 3, 2, -1, "***             "},
      {42.4, 5, 0, 0, "  42.           "},
      {2.5, 4, 0, 0, "  2.            "},  // formatted printing: ties to even
      {42.4, 5, -3, 0, "  42.           "},
      {1.0, 16, 14, 0, "1.00000000000000"},
      {1.0, 40, 15, -1, "****************"},  // the width is taken within the field
      {1.0, 6, 400, -1, "******          "},
  };
  for (const auto &c : cases) {
    // Old characters show whether the columns past the width are really blanked. Byte 16 is left
    // alone as the terminator.
    std::memset(f, 'x', 16);
    sprint_real(f, &c.value, &c.width, &c.decimals, &status);
    EXPECT_EQ(status, c.status) << c.value << " " << c.width;
    EXPECT_EQ(std::string(f, 16), c.field) << c.value << " " << c.width;
  }
}

TEST_F(TextConversions, CallerFormatsMustHoldOneConversionOfTheirKind) {
  const auto fmt_int = [](const char *format, int32_t value, int32_t width, std::size_t n = 10) {
    std::string out(n, 'x');
    int32_t status = 99;
    const std::string f = format;
    sprint_fmt_int(out.data(), f.data(), &value, &width, &status, out.size(), f.size());
    // The status is 0 even for a refused format or a number that is too wide; only the stars in
    // the field tell.
    EXPECT_EQ(status, 0);
    return out;
  };
  EXPECT_EQ(fmt_int("%5d", 42, 5), "   42     ");
  EXPECT_EQ(fmt_int("%5d", 123456, 5), "*****     ");
  // Literal text after the conversion counts towards the width: "7   |" fills all 5 places.
  EXPECT_EQ(fmt_int("%-4i|", 7, 5), "7   |     ");
  EXPECT_EQ(fmt_int("%5d  trailing", 42, 5), "   42     ");  // up to the first blank
  EXPECT_EQ(fmt_int("%08d", 42, 8, 6), "000000");            // cut at the field's end
  // Each bad format gives as many stars as the width, here 4. Even an escaped "%%" beside a good
  // conversion is refused, and so is the "l" modifier, which the real version accepts in "%.1lf".
  for (const char *bad : {"%s", "%d%d", "%5d%%", "%n", "%ld", "%5.2f", "abc", "%*d", "%1000d", ""})
    EXPECT_EQ(fmt_int(bad, 42, 4), "****      ") << bad;

  const auto fmt_real = [](const char *format, double value, int32_t width) {
    std::string out(10, 'x');
    int32_t status = 99;
    const std::string f = format;
    sprint_fmt_real(out.data(), f.data(), &value, &width, &status, out.size(), f.size());
    EXPECT_EQ(status, 0);
    return out;
  };
  EXPECT_EQ(fmt_real("%8.2f", 3.14159, 8), "    3.14  ");
  EXPECT_EQ(fmt_real("%.1lf", -2.25, 4), "-2.2      ");
  EXPECT_EQ(fmt_real("%8.2f", 3.14159, 3), "***       ");  // without leading blanks: 4 > 3
  // The width is a limit and adds no padding: these 9 characters start at the left edge although
  // 10 are allowed.
  EXPECT_EQ(fmt_real("%+.2e", 1234.5, 10), "+1.23e+03 ");
  // The full text would need 1309 characters: 309 digits, the point and 999 decimals. It must end
  // as stars without overrunning any buffer.
  EXPECT_EQ(fmt_real("%.999f", 1e308, 10), "**********");
  for (const char *bad : {"%d", "%8.2f%s", "%Lf", "%8.2", "%%"})
    EXPECT_EQ(fmt_real(bad, 1.0, 3), "***       ") << bad;
  // A negative width leaves no room for stars, so even a refused format gives a blank field.
  EXPECT_EQ(fmt_real("%d", 1.0, -1), std::string(10, ' '));
}

}  // namespace
