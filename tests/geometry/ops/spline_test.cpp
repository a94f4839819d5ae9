// Spline resampling: the copies and the resampled output of spline_, a full
// output, repeated vertices, and the companions spldst_, splcof_, polval_
// and normal_.
#include <cmath>
#include <limits>
#include <vector>

#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

// Exercises curve resampling by distance along a line, together with the steps around it:
// cumulative lengths, the coefficients of one span, evaluation of those coefficients, and
// elimination on a small matrix. Most cases go through the helper spline, which runs spline_ on a
// guarded buffer and returns the points written with the status. The companion routines are called
// directly, and there the coefficients and span origin from splcof_ feed polval_.
struct Resampled {
  std::vector<double> xy;
  int32_t status = -99;
};

Resampled spline(const std::vector<double> &xy, double step, int32_t nmax) {
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  // A copied line is written whole even when nmax is smaller, so the buffer takes the larger of
  // the two counts, in points, plus eight guard values that must survive the call.
  std::vector<double> out(2 * std::max(n, nmax) + 8, -777.0);
  int32_t nout = -5;
  Resampled r;
  spline_(&n, xy.data(), &step, &nmax, &nout, out.data(), &r.status);
  for (size_t i = 2 * std::max(n, nmax); i < out.size(); ++i) EXPECT_EQ(out[i], -777.0);
  r.xy.assign(out.begin(), out.begin() + 2 * nout);
  return r;
}

class SplineTest : public qxtest::Test {};

const std::vector<double> kBent{0, 0, 4, 0, 10, 0};  // straight, length 10

TEST_F(SplineTest, ShortLinesAndNonPositiveStepsAreCopies) {
  const std::vector<double> five{0, 0, 1, 1, 2, 0, 3, 1, 4, 0};
  struct Case {
    const char *what;
    std::vector<double> xy;
    double step;
    int32_t nmax;
    std::vector<double> out;
  } cases[] = {
      {"two vertices", {0, 0, 10, 0}, 1, 50, {0, 0, 10, 0}},
      {"nmax of 2 still copies the whole line", five, 1, 2, five},
      {"step 0 with room", five, 0, 5, five},
      {"negative step with room", five, -2, 9, five},
      {"step 0 without room", five, 0, 4, {}},
      {"no vertex", {}, 1, 10, {}},
  };
  for (const auto &c : cases) {
    const Resampled r = spline(c.xy, c.step, c.nmax);
    EXPECT_EQ(r.xy, c.out) << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
  }
}

// A resampled point must leave at least one step to the end: with length 10 and step 3, 6 stays
// but 9 is beyond 7 and drops out; with step 5, 5 is just allowed.
TEST_F(SplineTest, PointsLieAtMultiplesOfTheStepUpToOneStepBeforeTheEnd) {
  struct Case {
    const char *what;
    double step;
    std::vector<double> out;
  } cases[] = {
      {"length 10, step 3", 3, {0, 0, 3, 0, 6, 0, 10, 0}},
      {"shorter than twice the step", 5.5, {0, 0, 10, 0}},
      {"exactly twice the step", 5, {0, 0, 5, 0, 10, 0}},
  };
  for (const auto &c : cases) {
    const Resampled r = spline(kBent, c.step, 50);
    EXPECT_EQ(r.status, 0) << c.what;
    ASSERT_EQ(r.xy.size(), c.out.size()) << c.what;
    for (size_t i = 0; i < r.xy.size(); ++i) EXPECT_NEAR(r.xy[i], c.out[i], 1e-12) << c.what;
  }
}

TEST_F(SplineTest, StraightLineResamplesOntoItself) {
  // Unevenly spaced vertices on the line from (1, 2) in direction (3, 4)/5.
  const double ts[] = {0, 0.7, 2.5, 2.6, 6.0, 9.1, 13.0};
  std::vector<double> xy;
  for (double t : ts) xy.insert(xy.end(), {1 + 0.6 * t, 2 + 0.8 * t});
  const Resampled r = spline(xy, 0.75, 100);
  ASSERT_EQ(r.status, 0);
  // Length 13 less one step is 12.25, and 16 steps of 0.75 reach 12, hence 16 points between the
  // two ends.
  ASSERT_EQ(r.xy.size(), 2u * (1 + 16 + 1));  // 0.75 .. 12.0, then the end
  for (size_t k = 1; k + 1 < r.xy.size() / 2; ++k) {
    EXPECT_NEAR(r.xy[2 * k], 1 + 0.6 * 0.75 * k, 1e-9) << k;
    EXPECT_NEAR(r.xy[2 * k + 1], 2 + 0.8 * 0.75 * k, 1e-9) << k;
  }
  EXPECT_EQ(r.xy.back(), xy.back());
}

// A bent line with cumulative lengths 0, 3, 7, 10.
const std::vector<double> kHook{0, 0, 3, 0, 3, 4, 0, 4};

TEST_F(SplineTest, SpansInterpolateTheVertices) {
  const Resampled r = spline(kHook, 1, 100);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.xy.size(), 2u * 11);  // first, 1 .. 9, last
  EXPECT_NEAR(r.xy[6], 3, 1e-9);    // distance 3: vertex 2
  EXPECT_NEAR(r.xy[7], 0, 1e-9);
  EXPECT_NEAR(r.xy[14], 3, 1e-9);  // distance 7: vertex 3
  EXPECT_NEAR(r.xy[15], 4, 1e-9);
  // Between the vertices the curve bulges out past the corner.
  EXPECT_GT(r.xy[10], 3.0);  // distance 5
}

TEST_F(SplineTest, RepeatedVerticesDoNotDisturbTheSpans) {
  // The second vertex appears twice and the third three times, adding spans of length zero that
  // must not change the curve.
  const std::vector<double> repeated{0, 0, 3, 0, 3, 0, 3, 4, 3, 4, 3, 4, 0, 4};
  const Resampled a = spline(kHook, 0.4, 100), b = spline(repeated, 0.4, 100);
  ASSERT_EQ(a.xy.size(), b.xy.size());
  for (size_t i = 0; i < a.xy.size(); ++i) EXPECT_NEAR(a.xy[i], b.xy[i], 1e-12) << i;
}

TEST_F(SplineTest, FullOutputNamesTheInputVertexReached) {
  struct Case {
    int32_t nmax;
    int32_t status;
    size_t points;
  } cases[] = {
      {3, -1, 3},  // last point at distance 2: vertex 1 is the last at or before it
      {4, -1, 4},  // distance 3
      {5, -2, 5},  // distance 4: vertex 2 lies exactly there
      {6, -2, 6},  // distance 5
  };
  // Full resampling would take 11 points, so each nmax here cuts it short. The status is minus the
  // 1-based number of the input vertex reached, not of the output point.
  const std::vector<double> line{0, 0, 4, 0, 10, 0};
  for (const auto &c : cases) {
    const Resampled r = spline(line, 1, c.nmax);
    EXPECT_EQ(r.status, c.status) << c.nmax;
    EXPECT_EQ(r.xy.size(), 2 * c.points) << c.nmax;
  }
}

TEST_F(SplineTest, CumulativeLengths) {
  double cum[4] = {-1, -1, -1, -1};
  int32_t n = 4;
  spldst_(&n, kHook.data(), cum);
  EXPECT_EQ(std::vector<double>(cum, cum + 4), (std::vector<double>{0, 3, 7, 10}));
  n = 0;
  cum[0] = -1;
  // Even a count of 0 writes the first length, so the array needs room for one value.
  spldst_(&n, kHook.data(), cum);
  EXPECT_EQ(cum[0], 0.0);
}

TEST_F(SplineTest, SpanCoefficientsForShortLinesAndDistancesOutsideTheLine) {
  double coef[8], origin = -1, spanend = -1;
  const double cum2[2] = {0, 5};
  const double two[4] = {1, 1, 4, 5};  // length 5
  int32_t n = 2;
  double s = 2;
  splcof_(&s, &n, cum2, two, coef, &origin, &spanend);
  EXPECT_EQ(origin, 0.0);
  EXPECT_EQ(spanend, 5.0);
  // Coefficients are stored in x, y pairs by rising power, so the linear terms are at 2 and 3; at
  // distance 2 they give x = 1 + 0.6 * 2 = 2.2 and y = 1 + 0.8 * 2 = 2.6.
  EXPECT_DOUBLE_EQ(coef[2], 0.6);  // x slope
  EXPECT_DOUBLE_EQ(coef[3], 0.8);  // y slope
  double x, y;
  int32_t four = 4;
  polval_(&s, &four, coef, &x, &y);
  EXPECT_DOUBLE_EQ(x, 2.2);
  EXPECT_DOUBLE_EQ(y, 2.6);

  const double cum4[4] = {0, 3, 7, 10};
  n = 4;
  for (double outside : {-0.5, 10.5}) {
    splcof_(&outside, &n, cum4, kHook.data(), coef, &origin, &spanend);
    // A distance off the line clears all eight coefficients, the origin and the span end, rather
    // than leaving the values of the previous span.
    EXPECT_EQ(std::vector<double>(coef, coef + 8), std::vector<double>(8, 0.0)) << outside;
    EXPECT_EQ(origin, 0.0);
    EXPECT_EQ(spanend, 0.0);
  }
  // At the very end of the line the span ending there is used.
  s = 10;
  splcof_(&s, &n, cum4, kHook.data(), coef, &origin, &spanend);
  EXPECT_EQ(spanend, 10.0);
  // The polynomial runs in distance from the start of its span, so the origin is subtracted first.
  const double t = s - origin;
  polval_(&t, &four, coef, &x, &y);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 4, 1e-9);
}

TEST_F(SplineTest, PolynomialEvaluation) {
  const double coef[6] = {1, -1, 2, 0, 3, 0.5};  // x = 1 + 2t + 3t^2, y = -1 + 0.5 t^2
  double t = 2, x = 9, y = 9;
  struct Case {
    int32_t ncoef;
    double x, y;
  } cases[] = {{3, 17, 1}, {2, 5, -1}, {1, 1, -1}, {0, 0, 0}, {-3, 0, 0}};
  // At t = 2 three coefficients give x = 1 + 4 + 12 = 17 and y = -1 + 2 = 1. A count of zero or
  // less must overwrite the previous result with zeros.
  for (const auto &c : cases) {
    polval_(&t, &c.ncoef, coef, &x, &y);
    EXPECT_EQ(x, c.x) << c.ncoef;
    EXPECT_EQ(y, c.y) << c.ncoef;
  }
}

TEST_F(SplineTest, GaussJordanSolvesInTheLastColumn) {
  // 2a + b - c = 8, -3a - b + 2c = -11, -2a + b + 2c = -3: a 2, b 3, c -1.
  double a[12] = {2, -3, -2, 1, -1, 1, -1, 2, 2, 8, -11, -3};
  int32_t nr = 3, nc = 4, status = 5;
  // The matrix is stored by columns, element (row, column) at row + 3 * column counting from 0, so
  // the solution replaces the right-hand side at 9 to 11.
  normal_(&nr, &nc, a, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(a[9], 2, 1e-12);
  EXPECT_NEAR(a[10], 3, 1e-12);
  EXPECT_NEAR(a[11], -1, 1e-12);
}

TEST_F(SplineTest, GaussJordanFailures) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char *what;
    int32_t nr, nc;
    std::vector<double> a;
    // True where the dimensions alone rule out a solution, so the matrix must come back unchanged;
    // otherwise its contents after the failure are not checked.
    bool untouched;
  } cases[] = {
      {"no rows", 0, 3, {1, 2, 3}, true},
      {"no columns", 2, 0, {1, 2}, true},
      {"fewer columns than rows", 3, 2, {1, 0, 0, 0, 1, 0}, true},
      // Column 1 singular, columns 2 and 3 regular: still a failure.
      {"singular first column", 3, 4, {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}, false},
      {"singular last column", 2, 3, {1, 2, 2, 4, 5, 6}, false},
      {"an infinite entry", 2, 3, {1, 0, inf, 1, 1, 1}, false},
  };
  for (const auto &c : cases) {
    std::vector<double> a = c.a;
    int32_t status = 5;
    normal_(&c.nr, &c.nc, a.data(), &status);
    EXPECT_EQ(status, -1) << c.what;
    if (c.untouched) {
      EXPECT_EQ(a, c.a) << c.what;
    }
  }
}

}  // namespace
