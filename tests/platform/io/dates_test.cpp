// Dates: today's text under the test clock, date texts to numbers and back
// in the formats callers use, time stamps, environment and settings.
#include "qxbase/dates.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "qxbase/field.hpp"
#include "support/qxtest.hpp"

namespace {

namespace qt = qxb::testing;

// Checks the date routines through small wrappers that turn their fixed-length character buffers
// into strings and numbers that can be compared directly. A date text goes through dtenum_ to a
// number such as 20260315, and dtechr_ or dtechrC turns that number back into text; some tests
// make the full round trip. The clock, the default format and the settings are shared state, set
// through the testing hooks before the call that reads them.
std::string today() {
  char buf[20];
  chrday_(buf, sizeof buf);
  return std::string(buf, sizeof buf);
}

// dtenum_ of a text under a format: the number, or -1 when it is refused.
double to_number(const std::string &text, const std::string &format) {
  // Starts at -1, so a call that reports success without storing a number also reads as refused.
  double v = -1;
  int32_t status = 0;
  dtenum_(text.data(), format.data(), &v, &status, text.size(), format.size());
  return status == 0 ? v : -1;
}

std::string to_text(double v, const std::string &format, int32_t width, size_t field = 12) {
  // Filled with '#', so a byte the routine leaves unwritten shows up in the comparison.
  std::string out(field, '#');
  dtechr_(&v, format.data(), &width, out.data(), format.size(), out.size());
  return out;
}

class DatesTest : public qxtest::Test {};

TEST_F(DatesTest, TodayIsMonthDayYearAndConvertsUnderTheDefaultFormat) {
  qt::set_fixed_time(2026, 3, 5, 14, 7, 9);
  const std::string t = today();
  EXPECT_EQ(t, "03/05/2026 14:07:09 ");
  char fmt[6];
  mesrdf_(fmt, sizeof fmt);
  EXPECT_EQ(std::string(fmt, 6), "MDY// ");
  // The first ten characters are the date part, "03/05/2026"; the format comes from mesrdf_, so
  // the two routines must agree.
  EXPECT_EQ(to_number(t.substr(0, 10), std::string(fmt, 6)), 20260305);
}

TEST_F(DatesTest, ClockOffsetMovesToday) {
  qt::set_fixed_time(2026, 12, 31, 23, 0, 0);
  // One hour in seconds: 23:00 on 31 December becomes midnight, moving day, month and year
  // together.
  qt::set_clock_offset(3600);
  EXPECT_EQ(today().substr(0, 10), "01/01/2027");
}

TEST_F(DatesTest, DateTextsConvertUnderEachFormat) {
  struct Case {
    const char *text, *format;
    double expected;  // -1: refused
  } cases[] = {
      {"03/15/2026", "MDY// ", 20260315},
      {"3/5/2026", "MDY// ", 20260305},
      {"2026-03-15", "YMD-- ", 20260315},
      {"15.03.2026", "DMY.. ", 20260315},
      {"03/15/26", "MDY//2", 20260315},
      {"03/15/75", "MDY//2", 19750315},
      {"  02/29/2024  ", "MDY// ", 20240229},
      {"20260315", "YMD-- ", 20260315},
      {"02/29/2025", "MDY// ", -1},  // not a leap year
      {"13/01/2026", "MDY// ", -1},
      {"03/15", "MDY// ", -1},
      {"03/15/2026x", "MDY// ", -1},
      {"03//15/2026", "MDY// ", -1},
      {"03/15/202", "MDY// ", -1},
      {"", "MDY// ", -1},
  };
  for (const auto &c : cases) EXPECT_EQ(to_number(c.text, c.format), c.expected) << c.text;
}

// The width picks the form: 5 drops the year, 8 keeps two digits of it, 10 all four, and 11 adds a
// blank.
TEST_F(DatesTest, DateNumbersWriteByWidthAndReadBack) {
  struct Case {
    const char *format;
    int32_t width;
    const char *expected;
  } cases[] = {
      {"MDY// ", 5, "03/15"},        {"MDY// ", 8, "03/15/26"},    {"MDY// ", 10, "03/15/2026"},
      {"MDY// ", 11, "03/15/2026 "}, {"YMD-- ", 10, "2026-03-15"}, {"YMD-- ", 5, "03-15"},
      {"DMY.. ", 10, "15.03.2026"},
  };
  for (const auto &c : cases) {
    const std::string t = to_text(20260315, c.format, c.width, std::strlen(c.expected));
    EXPECT_EQ(t, c.expected) << c.format << " " << c.width;
    // A text of width 5 has no year, so it cannot be read back.
    if (c.width >= 8) {
      EXPECT_EQ(to_number(t, c.format), 20260315) << t;
    }
  }
  // Zero, 30 February and a width of 4 have no text: the whole field turns blank.
  EXPECT_EQ(to_text(0, "MDY// ", 10), std::string(12, ' '));
  EXPECT_EQ(to_text(20260230, "MDY// ", 10), std::string(12, ' '));
  EXPECT_EQ(to_text(20260315, "MDY// ", 4), std::string(12, ' '));
}

TEST_F(DatesTest, ValueFormFormatsAndReportsFailures) {
  char out[16];
  EXPECT_EQ(dtechrC(20260315, "YMD-- ", 10, out), 0);
  EXPECT_STREQ(out, "2026-03-15");
  char fmt[8];
  mesrdfC(fmt);
  EXPECT_STREQ(fmt, "MDY//");
  // Width 11 gives no trailing blank here, unlike the field form above.
  EXPECT_EQ(dtechrC(20260315, fmt, 11, out), 0);
  EXPECT_STREQ(out, "03/15/2026");
  EXPECT_NE(dtechrC(20261315, "YMD-- ", 10, out), 0);
  EXPECT_STREQ(out, "");
  // The same arguments succeeded at the top of this test, so only the injected failure can refuse
  // them.
  qt::fail_call("dtechrC", 1, 1);
  EXPECT_NE(dtechrC(20260315, "YMD-- ", 10, out), 0);
  qt::set_date_format("YMD-- ");
  mesrdfC(fmt);
  EXPECT_STREQ(fmt, "YMD--");
}

TEST_F(DatesTest, TimeStampsAreSixteenDigitsThatStrictlyIncrease) {
  qt::set_fixed_time(2026, 1, 1);  // a stopped clock
  std::string last;
  for (int i = 0; i < 100; ++i) {
    char buf[16];
    ostime_(buf, sizeof buf);
    const std::string s(buf, sizeof buf);
    EXPECT_EQ(s.find_first_not_of("0123456789"), std::string::npos) << s;
    // Both stamps have sixteen digits, so text order is number order; the empty first value is
    // below any stamp.
    EXPECT_GT(s, last);
    last = s;
  }
}

TEST_F(DatesTest, ProcessEnvironmentAndSettings) {
  EXPECT_EQ(getpidf_(), static_cast<int32_t>(::getpid()));
  ::setenv("VEKRQSKBYTES", "250", 1);
  ASSERT_NE(ZOLT_getenv("VEKRQSKBYTES"), nullptr);
  EXPECT_STREQ(ZOLT_getenv("VEKRQSKBYTES"), "250");
  ::unsetenv("VEKRQSKBYTES");
  EXPECT_EQ(ZOLT_getenv("VEKRQSKBYTES"), nullptr);
  const int32_t one = 1, two = 2;
  EXPECT_EQ(valmes_(&one), 5);
  EXPECT_EQ(valmes_(&two), 0);
  qt::set_valmes(9);
  EXPECT_EQ(valmes_(&one), 9);
}

}  // namespace
