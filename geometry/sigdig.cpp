// Rounding a number to a count of significant decimal digits, in a value
// form (d_sigdig, s_sigdig) and by-reference forms for 8-byte and 4-byte
// floats.  State: none.
//
// The digit count sets the decimal exponent e with x * 10^e holding n digits
// before the point; halves round towards +infinity (floor of v + 0.5), so
// -2.5 to one digit gives -2 and 2.5 gives 3.  All arithmetic is in double
// precision; s_sigdig narrows the result at the end.
#include <cmath>

#include "frame/entry.hpp"
#include "qxfeat/geometry.h"

namespace {

double round_digits(double x, int32_t n) {
  if (x == 0) return 0.0;
  if (!std::isfinite(x)) return x;
  const double l = std::log10(std::fabs(x));
  const double e = l > 0 ? n - std::ceil(l) : n - std::floor(l) - 1;
  const double up = std::pow(10.0, e), down = std::pow(10.0, -e);
  const double scaled = x * up;
  // Where the scaling leaves the range of a double, n asks for more digits
  // than x holds (x stays as it is) or for none at all (0).
  if (!std::isfinite(up) || !std::isfinite(scaled) || down == 0) return x;
  if (up == 0 || !std::isfinite(down)) return 0.0;
  return std::floor(scaled + 0.5) * down;
}

}  // namespace

double d_sigdig(double x, int32_t n) {
  return qxf::entry(0.0, [&] { return round_digits(x, n); });
}

float s_sigdig(double x, int32_t n) {
  return qxf::entry(0.0f, [&] { return static_cast<float>(round_digits(x, n)); });
}

void dsigdg_(const double *x, const int32_t *n, double *out) {
  qxf::entry([&] { *out = round_digits(*x, *n); });
}

void sdsgdg_(const float *x, const int32_t *n, double *out) {
  qxf::entry([&] { *out = round_digits(static_cast<double>(*x), *n); });
}

void ssigdg_(const float *x, const int32_t *n, float *out) {
  qxf::entry([&] { *out = static_cast<float>(round_digits(static_cast<double>(*x), *n)); });
}
