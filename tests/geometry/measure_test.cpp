// Measures along lines and arcs: points at distances and percentages,
// midpoints, portions, densification and arcs, on hand-worked cases.
#include <cmath>
#include <vector>

#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

class MeasureTest : public qxtest::Test {};

// (0,0) - (10,0) - (10,10): two segments of 10.
const std::vector<double> kCorner = {0, 0, 10, 0, 10, 10};

TEST_F(MeasureTest, AlongWalksForwardsOrFromTheEnd) {
  struct Case {
    double d;
    int32_t seg;
    double x, y;
  };
  const Case cases[] = {
      {10, 2, 10, 0},     // the length up to a vertex starts the next segment
      {-5, 2, 10, 5},
      {100, 2, 10, 10},
      {-100, 1, 0, 0},
      {-0.0, 1, 0, 0},    // negative zero walks forwards
      {3, 1, 3, 0},
      {-12, 1, 8, 0},
      {20, 2, 10, 10},    // exactly the length: the far end
      {-10, 1, 10, 0},    // from the end: lands at the start of segment 1
  };
  const int32_t n = 3;
  for (const Case &c : cases) {
    int32_t seg = -1;
    double x = -1, y = -1;
    along_(&n, kCorner.data(), &c.d, &seg, &x, &y);
    EXPECT_EQ(seg, c.seg) << c.d;
    EXPECT_NEAR(x, c.x, 1e-12) << c.d;
    EXPECT_NEAR(y, c.y, 1e-12) << c.d;
  }
}

TEST_F(MeasureTest, AlongSkipsZeroLengthSegmentsAndHandlesShortLines) {
  const std::vector<double> dup = {0, 0, 0, 0, 10, 0, 10, 0, 10, 5};
  const int32_t n = 5;
  int32_t seg = -1;
  double x, y, d = 0;
  along_(&n, dup.data(), &d, &seg, &x, &y);
  EXPECT_EQ(seg, 2);
  EXPECT_EQ(x, 0.0);
  d = -2;
  along_(&n, dup.data(), &d, &seg, &x, &y);
  EXPECT_EQ(seg, 4);
  EXPECT_EQ(y, 3.0);
  d = 10;  // skips segment 3 (10,0)-(10,0)
  along_(&n, dup.data(), &d, &seg, &x, &y);
  EXPECT_EQ(seg, 4);
  EXPECT_EQ(x, 10.0);
  EXPECT_EQ(y, 0.0);
  // One vertex: the vertex, seg 0 forwards and seg 1 backwards.
  const int32_t one = 1;
  d = 4;
  along_(&one, kCorner.data(), &d, &seg, &x, &y);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(x, 0.0);
  d = -4;
  along_(&one, kCorner.data(), &d, &seg, &x, &y);
  EXPECT_EQ(seg, 1);
  // No vertex: seg 0 and the point left alone (nothing is read).
  const int32_t none = 0;
  x = 77;
  along_(&none, nullptr, &d, &seg, &x, &y);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(x, 77.0);
}

TEST_F(MeasureTest, PositionAlongIsAPercentageOfTheLength) {
  struct Case {
    double x, y;
    float pct;
  };
  const Case cases[] = {{5, 2, 25.0f}, {12, 5, 75.0f}, {10, 30, 100.0f}, {-5, -5, 0.0f},
                        {10, 0, 50.0f}};
  const int32_t n = 3;
  for (const Case &c : cases) {
    float pct = -1;
    agppos_(&n, kCorner.data(), &c.x, &c.y, &pct);
    EXPECT_FLOAT_EQ(pct, c.pct) << c.x << "," << c.y;
  }
  const std::vector<double> flat = {3, 3, 3, 3};
  const int32_t two = 2;
  float pct = -1;
  const double x = 9, y = 9;
  agppos_(&two, flat.data(), &x, &y, &pct);
  EXPECT_EQ(pct, 0.0f);
}

TEST_F(MeasureTest, MidpointLiesHalfwayAlong) {
  struct Case {
    std::vector<double> xy;
    int32_t seg;
    double x, y;
  };
  const Case cases[] = {
      {{0, 0, 4, 2}, 1, 2, 1},
      {kCorner, 2, 10, 0},  // half the length is exactly vertex 2
      {{0, 0, 1, 0, 1, 3}, 2, 1, 1},
      {{5, 5, 5, 5, 5, 5}, 0, 5, 5},  // length 0: vertex n
      {{7, 8}, 0, 7, 8},
  };
  for (const Case &c : cases) {
    const int32_t n = static_cast<int32_t>(c.xy.size() / 2);
    int32_t seg = -1;
    double x = -1, y = -1;
    amidpt_(&n, c.xy.data(), &seg, &x, &y);
    EXPECT_EQ(seg, c.seg) << n;
    EXPECT_NEAR(x, c.x, 1e-12);
    EXPECT_NEAR(y, c.y, 1e-12);
  }
}

TEST_F(MeasureTest, PortionCutsBetweenTwoPercentages) {
  struct Case {
    const char *what;
    std::vector<double> xy;
    float p1, p2;
    std::vector<double> out;
    double len;
  };
  const Case cases[] = {
      {"whole line", kCorner, 0, 100, kCorner, 20},
      {"whole line reversed", kCorner, 100, 0, {10, 10, 10, 0, 0, 0}, 20},
      {"middle half", kCorner, 25, 75, {5, 0, 10, 0, 10, 5}, 10},
      {"middle half backwards", kCorner, 75, 25, {10, 5, 10, 0, 5, 0}, 10},
      {"first half", kCorner, 0, 50, {0, 0, 10, 0}, 10},
      {"clamped", kCorner, -20, 60, {0, 0, 10, 0, 10, 2}, 12},
      // A start within 1.7e-7 of vertex 2 drops vertex 2.
      {"merged start", {0, 0, 0.5, 0, 0.5, 0.5}, 49.99999f, 75,
       {0.5 * 49.99999f / 50.0, 0, 0.5, 0.25}, 0.75 - 49.99999f / 100.0},
  };
  for (const Case &c : cases) {
    const int32_t n = static_cast<int32_t>(c.xy.size() / 2);
    std::vector<double> out(2 * n + 4, -1);
    double seg2[4] = {-1, -1, -1, -1}, len = -1;
    int32_t nout = -1;
    aportn_(&n, c.xy.data(), &c.p1, &c.p2, &nout, out.data(), seg2, &len);
    ASSERT_EQ(nout, static_cast<int32_t>(c.out.size() / 2)) << c.what;
    for (size_t k = 0; k < c.out.size(); ++k) EXPECT_NEAR(out[k], c.out[k], 1e-9) << c.what;
    EXPECT_NEAR(len, c.len, 1e-9) << c.what;
    EXPECT_EQ(seg2[0], -1) << c.what;  // only a portion of length 0 sets it
  }
  // p1 = p2: the point twice, length 0 and the segment holding it.
  const int32_t n = 3;
  const float p = 75;
  std::vector<double> out(10, -1);
  double seg2[4], len = -1;
  int32_t nout = -1;
  aportn_(&n, kCorner.data(), &p, &p, &nout, out.data(), seg2, &len);
  ASSERT_EQ(nout, 2);
  EXPECT_NEAR(out[0], 10, 1e-12);
  EXPECT_NEAR(out[1], 5, 1e-12);
  EXPECT_EQ(out[2], out[0]);
  EXPECT_EQ(out[3], out[1]);
  EXPECT_EQ(len, 0.0);
  const double holding[4] = {10, 0, 10, 10};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(seg2[k], holding[k]);
}

TEST_F(MeasureTest, DensifyInsertsPointsAtTheSpacingAcrossVertices) {
  struct Case {
    const char *what;
    std::vector<double> xy;
    double spacing;
    int32_t maxout;
    int32_t status;
    std::vector<double> out;
  };
  const Case cases[] = {
      {"ten units by three", {0, 0, 10, 0}, 3, 10, 0, {0, 0, 3, 0, 6, 0, 9, 0, 10, 0}},
      {"counted across a vertex", {0, 0, 2, 0, 2, 5}, 3, 10, 0, {0, 0, 2, 0, 2, 1, 2, 4, 2, 5}},
      {"a point on a vertex merges", {0, 0, 6, 0}, 3, 10, 0, {0, 0, 3, 0, 6, 0}},
      {"spacing 0 spreads the room", {0, 0, 7, 0}, 0, 10, 0,
       {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0}},
      {"duplicate vertices skipped", {0, 0, 0, 0, 4, 0}, 3, 10, 0, {0, 0, 3, 0, 4, 0}},
      {"too little room", {0, 0, 10, 0}, 3, 4, -10, {}},
      {"output reaches maxout", {0, 0, 10, 0}, 1, 5, -10, {}},
  };
  const float noz[1] = {-1.0f};
  for (const Case &c : cases) {
    const int32_t n = static_cast<int32_t>(c.xy.size() / 2);
    std::vector<double> out(2 * c.maxout + 2, -1);
    float zout[1] = {-7};
    int32_t nout = -1, status = 1;
    arcden_(&n, c.xy.data(), noz, &c.spacing, &c.maxout, out.data(), &nout, zout, &status);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(nout, static_cast<int32_t>(c.out.size() / 2)) << c.what;
    for (size_t k = 0; k < c.out.size() && k < out.size(); ++k)
      EXPECT_NEAR(out[k], c.out[k], 1e-9) << c.what << " " << k;
    EXPECT_EQ(zout[0], -7.0f) << c.what;  // no heights: zout untouched
    EXPECT_EQ(out[2 * c.maxout], -1) << c.what;  // nothing past maxout points
  }
}

TEST_F(MeasureTest, DensifyInterpolatesHeights) {
  const std::vector<double> xy = {0, 0, 10, 0, 10, 4};
  const float z[3] = {0.0f, 10.0f, 30.0f};
  const double spacing = 4;
  const int32_t n = 3, maxout = 20;
  std::vector<double> out(40);
  std::vector<float> zout(20, -9);
  int32_t nout = 0, status = 1;
  arcden_(&n, xy.data(), z, &spacing, &maxout, out.data(), &nout, zout.data(), &status);
  ASSERT_EQ(status, 0);
  // Points at 0, 4, 8, 10 (vertex), 12 (2 up the second segment), 14 (vertex).
  ASSERT_EQ(nout, 6);
  const float expected[6] = {0, 4, 8, 10, 20, 30};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(zout[k], expected[k]) << k;
  EXPECT_NEAR(out[8], 10, 1e-12);
  EXPECT_NEAR(out[9], 2, 1e-12);
}

TEST_F(MeasureTest, ArcByAnglesStepsAndStopsAtTheCapacity) {
  // A full circle at one-degree steps: 360 whole degrees and the end point.
  std::vector<double> xy(2 * 400, 0);
  int32_t npts = 0, status = 9;
  EXPECT_EQ(genarcC(0, 2 * M_PI, 1, 0, 0, 0, 400, &npts, xy.data()), 0);
  EXPECT_EQ(npts, 361);
  EXPECT_NEAR(xy[2 * 360], xy[0], 1e-12);
  EXPECT_NEAR(xy[2 * 360 + 1], xy[1], 1e-12);
  EXPECT_NEAR(xy[2 * 90 + 1], 1.0, 1e-12);  // point 91 at 90 degrees
  // Clockwise quarter of radius 2 in steps of a quarter of pi of arc angle.
  const double a1 = M_PI / 2, a2 = 0, r = 2, xc = 1, yc = 1, step = M_PI / 2;
  const int32_t maxpts = 10;
  genarc_(&a1, &a2, &r, &xc, &yc, &step, &maxpts, &npts, xy.data(), &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(npts, 3);
  const double quarter[6] = {1, 3, 1 + std::sqrt(2.0), 1 + std::sqrt(2.0), 3, 1};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(xy[k], quarter[k], 1e-12) << k;
  // The capacity is reached before the end point: status 2, npts = maxpts.
  EXPECT_EQ(genarcC(0, M_PI, 1, 0, 0, 0, 10, &npts, xy.data()), 2);
  EXPECT_EQ(npts, 10);
  // Room for the steps but not the end point.
  EXPECT_EQ(genarcC(0, M_PI / 2, 1, 0, 0, M_PI / 4, 2, &npts, xy.data()), 2);
  EXPECT_EQ(npts, 2);
  // No room at all writes nothing, also for a negative capacity.
  xy[0] = -5;
  EXPECT_EQ(genarcC(0, 1, 1, 0, 0, 0, 0, &npts, xy.data()), 2);
  EXPECT_EQ(genarcC(0, 1, 1, 0, 0, 0, -3, &npts, xy.data()), 2);
  EXPECT_EQ(npts, 0);
  EXPECT_EQ(xy[0], -5);
  // Radius 0: the centre, status -1.
  EXPECT_EQ(genarcC(0, 1, 0, 4, 5, 0, 10, &npts, xy.data()), -1);
  EXPECT_EQ(npts, 1);
  EXPECT_EQ(xy[0], 4);
  EXPECT_EQ(xy[1], 5);
}

TEST_F(MeasureTest, ArcsWithNonFiniteAnglesEndAtTheCapacity) {
  std::vector<double> xy(2 * 50, 0);
  int32_t npts = -1;
  EXPECT_EQ(genarcC(0, INFINITY, 1, 0, 0, 0, 50, &npts, xy.data()), 2);
  EXPECT_EQ(npts, 50);
  const int32_t st = genarcC(0, NAN, 1, 0, 0, 0, 50, &npts, xy.data());
  EXPECT_EQ(st, 0);  // no step fits a NaN span; the end point alone
  EXPECT_EQ(npts, 1);
  EXPECT_EQ(genarcC(0, 1, 1, 0, 0, 1e-300, 50, &npts, xy.data()), 2);
  EXPECT_EQ(npts, 50);
}

TEST_F(MeasureTest, ArcThroughThreePoints) {
  struct Case {
    const char *what;
    double x1, y1, x2, y2, x3, y3, step;
    int32_t npts;
    std::vector<double> first_last;  // x, y of the first and the last point
  };
  const Case cases[] = {
      {"counter-clockwise half", 1, 0, 0, 1, -1, 0, M_PI / 4, 5, {1, 0, -1, 0}},
      {"clockwise half", -1, 0, 0, 1, 1, 0, M_PI / 4, 5, {-1, 0, 1, 0}},
      {"collinear in order", 0, 0, 1, 1, 2, 2, 0.1, 3, {0, 0, 2, 2}},
      {"p2 beyond p3", 0, 0, 3, 3, 2, 2, 0.1, 3, {0, 0, 3, 3}},
      {"p1 equals p2", 0, 0, 0, 0, 2, 2, 0.1, 2, {0, 0, 2, 2}},
      {"all equal", 1, 1, 1, 1, 1, 1, 0.1, 1, {1, 1, 1, 1}},
      {"full circle", 2, 0, 0, 0, 2, 0, M_PI / 2, 5, {2, 0, 2, 0}},
  };
  for (const Case &c : cases) {
    std::vector<double> xy(2 * 100, -9);
    int32_t npts = -1, status = 9;
    const int32_t maxpts = 100;
    a3pnt_(&c.x1, &c.y1, &c.x2, &c.y2, &c.x3, &c.y3, &c.step, &maxpts, &npts, xy.data(), &status);
    EXPECT_EQ(status, 0) << c.what;
    ASSERT_EQ(npts, c.npts) << c.what;
    EXPECT_EQ(xy[0], c.first_last[0]) << c.what;
    EXPECT_EQ(xy[1], c.first_last[1]) << c.what;
    EXPECT_EQ(xy[2 * npts - 2], c.first_last[2]) << c.what;
    EXPECT_EQ(xy[2 * npts - 1], c.first_last[3]) << c.what;
  }
  // The halves pass through p2 = (0, 1); "p2 beyond p3" keeps p2 last.
  std::vector<double> xy(200);
  int32_t npts = 0, status = 0;
  const int32_t maxpts = 100;
  double x1 = 1, y1 = 0, x2 = 0, y2 = 1, x3 = -1, y3 = 0, step = M_PI / 4;
  a3pnt_(&x1, &y1, &x2, &y2, &x3, &y3, &step, &maxpts, &npts, xy.data(), &status);
  EXPECT_NEAR(xy[4], 0, 1e-12);
  EXPECT_NEAR(xy[5], 1, 1e-12);
  for (int k = 0; k < npts; ++k) EXPECT_NEAR(std::hypot(xy[2 * k], xy[2 * k + 1]), 1, 1e-12);
  // Too little room: genarc_'s status 2 and npts = 0.
  const int32_t small = 3;
  a3pnt_(&x1, &y1, &x2, &y2, &x3, &y3, &step, &small, &npts, xy.data(), &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(npts, 0);
}

}  // namespace
