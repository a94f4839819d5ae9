// Calendar dates (yyyymmdd) to day numbers (Julian Day) and back, by the
// published algorithms of J. Meeus for the Julian Day, the forward direction
// reduced to the Gregorian calendar.  No state, no limits: every integer part
// is taken on doubles (truncation toward zero, or floor where the algorithm
// floors), so no value, however large or NaN, reaches an integer conversion.
#include "tabledb/caldates.hpp"

#include <cmath>

namespace {

constexpr double kGregorianStart = 2299161.0;  // z of 15 October 1582

}  // namespace

void datjul_(const double *date, double *day) {
  const double d = *date;
  double y = std::trunc(d / 10000.0);
  double m = std::trunc((d - 10000.0 * y) / 100.0);
  const double dd = std::trunc(d - 10000.0 * y - 100.0 * m);
  // January and February are months 13 and 14 of the year before.
  if (m == 1.0 || m == 2.0) {
    y -= 1.0;
    m += 12.0;
  }
  const double a = std::trunc(y / 100.0);
  const double b = 2.0 - a + std::trunc(a / 4.0);
  *day = std::floor(365.25 * (y + 4716.0)) + std::floor(30.6001 * (m + 1.0)) + dd + b - 1524.5;
}

void juldat_(const double *day, double *date) {
  double z = 0.0;
  const double f = std::modf(*day + 0.5, &z);
  double a = z;
  if (z >= kGregorianStart) {
    const double alpha = std::floor((z - 1867216.25) / 36524.25);
    a = z + 1.0 + alpha - std::floor(alpha / 4.0);
  }
  const double b = a + 1524.0;
  const double c = std::floor((b - 122.1) / 365.25);
  const double d = std::floor(365.25 * c);
  const double e = std::floor((b - d) / 30.6001);
  const double dd = std::trunc(b - d - std::floor(30.6001 * e) + f);
  const double month = e < 14.0 ? e - 1.0 : e - 13.0;
  const double year = month < 3.0 ? c - 4715.0 : c - 4716.0;
  *date = 10000.0 * year + 100.0 * month + dd;
}
