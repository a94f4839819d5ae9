// Significant digits in the value and by-reference forms.
#include <cmath>
#include <limits>

#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

// Checks rounding to a count of significant digits, by value in d_sigdig and s_sigdig and through
// pointers in dsigdg_, sdsgdg_ and ssigdg_. Tables of inputs run through the by-value forms, and
// the by-reference forms are held to literals or to those by-value results.
class SigdigTest : public qxtest::Test {};

TEST_F(SigdigTest, RoundsToTheGivenCountOfSignificantDigits) {
  struct Case {
    double x;
    int32_t n;
    double expected;
  } cases[] = {
      {1234.5, 2, 1200},
      {0.0012345, 3, 0.00123},
      {99.96, 3, 100},
      {0, 5, 0},
      {1, 1, 1},
      {100, 1, 100},
      {10, 1, 10},
      {0.1, 1, 0.1},
      {2.5, 1, 3},
      {-2.5, 1, -2},
      {-1234.5, 2, -1200},
      {987654321, 4, 987700000},
      {0.000049999, 1, 0.00005},
      {123.456, 0, 0},
      {-0.5, 1, -0.5},
  };
  // Halves go toward positive infinity: 2.5 gives 3 but -2.5 gives -2. The tolerance is relative,
  // so an expected 0 must be met exactly.
  for (const auto &c : cases) {
    EXPECT_NEAR(d_sigdig(c.x, c.n), c.expected, 1e-12 * std::fabs(c.expected)) << c.x << " " << c.n;
    EXPECT_FLOAT_EQ(s_sigdig(c.x, c.n), static_cast<float>(c.expected)) << c.x << " " << c.n;
  }
}

TEST_F(SigdigTest, ByReferenceFormsWidenTheirArguments) {
  const double x = 1234.5;
  const float xf = 1234.5f, tiny = 0.0012345f;
  const int32_t two = 2, three = 3;
  double d = 0;
  float f = 0;
  dsigdg_(&x, &two, &d);
  EXPECT_EQ(d, 1200.0);
  sdsgdg_(&xf, &two, &d);
  EXPECT_EQ(d, 1200.0);
  sdsgdg_(&tiny, &three, &d);
  // The float nearest 0.0012345 is not that decimal once widened, so the expectation starts from
  // the same widened value.
  EXPECT_EQ(d, d_sigdig(static_cast<double>(tiny), 3));
  ssigdg_(&tiny, &three, &f);
  EXPECT_EQ(f, s_sigdig(static_cast<double>(tiny), 3));
}

TEST_F(SigdigTest, ScalesOutsideTheRangeOfADoubleLeaveTheNumberOrZero) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    int32_t n;
    double expected;
  } cases[] = {
      {inf, 3, inf},       {-inf, 3, -inf},     {5.0, 2147483647, 5.0},
      {1e300, 400, 1e300}, {4e-320, 2, 4e-320}, {5.0, -2147483647 - 1, 0.0},
      {1e308, 1, 1e308},
  };
  for (const auto &c : cases) EXPECT_EQ(d_sigdig(c.x, c.n), c.expected) << c.x << " " << c.n;
  // NaN equals nothing, itself included, so it cannot sit in the table above.
  EXPECT_TRUE(std::isnan(d_sigdig(std::numeric_limits<double>::quiet_NaN(), 3)));
}

}  // namespace
