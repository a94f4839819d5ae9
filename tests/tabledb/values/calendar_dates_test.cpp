// Calendar dates and day numbers, checked against the civil calendar of
// <chrono> (proleptic Gregorian) over a range of days.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "tabledb/caldates.hpp"

namespace {

using namespace std::chrono;

constexpr double kUnixEpochDay = 2440587.5;  // day number of 1 January 1970, 0 h

double date_of(const year_month_day &ymd) {
  return int(ymd.year()) * 10000.0 + unsigned(ymd.month()) * 100.0 + unsigned(ymd.day());
}
double day_of(double date) {
  double day = 0.0;
  datjul_(&date, &day);
  return day;
}
double date_from(double day) {
  double date = 0.0;
  juldat_(&day, &date);
  return date;
}

TEST(CalendarDates, DayNumbersMatchTheCivilCalendarFromTheGregorianStartOn) {
  const sys_days first = sys_days{1582y / October / 15};
  const sys_days last = sys_days{2500y / December / 31};
  for (sys_days d = first; d <= last; d += days{1}) {
    const double date = date_of(year_month_day{d});
    const double want = d.time_since_epoch().count() + kUnixEpochDay;
    ASSERT_EQ(day_of(date), want) << date;
    // Every number from the date's .5 up to the next date's .5 gives it.
    ASSERT_EQ(date_from(want), date) << date;
    ASSERT_EQ(date_from(want + 0.25), date) << date;
    ASSERT_EQ(date_from(want + 0.999), date) << date;
    ASSERT_NE(date_from(want - 0.001), date) << date;
  }
}

TEST(CalendarDates, DatesBeforeTheSwitchAreTakenAsGregorian) {
  for (sys_days d = sys_days{1000y / January / 1}; d < sys_days{1582y / October / 15};
       d += days{1}) {
    const double date = date_of(year_month_day{d});
    ASSERT_EQ(day_of(date), d.time_since_epoch().count() + kUnixEpochDay) << date;
  }
}

TEST(CalendarDates, DayNumbersBeforeTheSwitchGiveJulianDates) {
  EXPECT_EQ(day_of(15821015.0), 2299160.5);
  EXPECT_EQ(date_from(2299160.5), 15821015.0);
  EXPECT_EQ(date_from(2299159.5), 15821004.0);
  // 4 October 1582 taken as Gregorian comes back in the Julian calendar.
  EXPECT_EQ(date_from(day_of(15821004.0)), 15820924.0);
  EXPECT_EQ(date_from(1721423.5), 10101.0);  // 1 January 1 of the Julian calendar
}

TEST(CalendarDates, LeapYearsAndDifferencesAreWholeDays) {
  EXPECT_EQ(day_of(20000229.0) - day_of(20000228.0), 1.0);
  EXPECT_EQ(day_of(20000301.0) - day_of(20000229.0), 1.0);
  EXPECT_EQ(day_of(19000301.0) - day_of(19000228.0), 1.0);
  for (double y : {1700.0, 1999.0, 2024.0})
    EXPECT_EQ(day_of(y * 10000 + 201) - day_of(y * 10000 + 101), 31.0) << y;
  EXPECT_EQ(std::fmod(day_of(20140131.0), 1.0), 0.5);
}

TEST(CalendarDates, NothingIsCheckedAndNothingBreaks) {
  // Out-of-range months and days go through the formulas unchanged.
  EXPECT_EQ(day_of(20140132.0), day_of(20140201.0));
  const double odd[] = {0.0, -1.0, 1e300, -1e300, NAN, INFINITY};
  for (double v : odd) {
    (void)day_of(v);
    (void)date_from(v);
  }
}

}  // namespace
