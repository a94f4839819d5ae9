// Segment intersection within a tolerance, point in ring, point-to-line
// distances and the nearness tests, on hand-worked cases and a seeded sweep
// of noisy crossings near the axes.
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "qxbase/memory.h"
#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

class IntersectTest : public qxtest::Test {};

struct CrossCase {
  const char *what;
  double x1, y1, x2, y2, x3, y3, x4, y4, tol;
  int32_t count;
  double xa, ya, xb, yb;
};

TEST_F(IntersectTest, SegmentCrossingsFollowTheBandAndSnapRules) {
  const CrossCase cases[] = {
      {"diagonals cross", 0, 0, 10, 10, 0, 10, 10, 0, 0.001, 1, 5, 5, 0, 0},
      {"collinear horizontals overlap", 0, 0, 10, 0, 5, 0, 15, 0, 0.001, -1, 5, 0, 10, 0},
      {"horizontals touching, tol > 0", 0, 0, 10, 0, 10, 0, 15, 0, 0.001, 1, 10, 0, 10, 0},
      {"horizontals touching, tol = 0", 0, 0, 10, 0, 10, 0, 15, 0, 0.0, 0, 0, 0, 0, 0},
      {"horizontals a little apart", 0, 0, 10, 0, 2, 0.0005, 8, 0.0005, 0.001, 0, 0, 0, 0, 0},
      {"apart in y", 0, 0, 10, 0, 0, 5, 10, 6, 0.001, 0, 0, 0, 0, 0},
      {"end of B near end of A", 0, 0, 10, 10, 10.0003, 9.9997, 20, 0, 0.001, 1, 10, 10, 0, 0},
      {"A horizontal, B crosses", 0, 5, 10, 5, 3, 0, 7, 10, 0.001, 1, 5, 5, 0, 0},
      {"A horizontal, B ends on it", 0, 5, 10, 5, 4, 5, 4, 9, 0.001, 1, 4, 5, 0, 0},
      {"A horizontal, B near A's end", 0, 5, 10, 5, 10.0004, 5, 10.0004, 0, 0.001, 1, 10, 5, 0, 0},
      {"B horizontal, A crosses", 3, 0, 7, 10, 0, 5, 10, 5, 0.001, 1, 5, 5, 0, 0},
      {"B horizontal, A misses", 30, 0, 31, 10, 0, 5, 10, 5, 0.001, 0, 0, 0, 0, 0},
      {"parallel collinear overlap", 0, 0, 10, 10, 5, 5, 15, 15, 0.001, -1, 10, 10, 5, 5},
      {"parallel apart", 0, 0, 10, 10, 1, 0, 11, 10, 0.001, 0, 0, 0, 0, 0},
      {"vertical through slanted", 5, -5, 5, 5, 0, 0, 10, 2, 0.001, 1, 5, 1, 0, 0},
      {"T at A's end snaps to p1", 5, 0, 5, 10, 0, 0, 10, 0.0000001, 0.001, 1, 5, 0, 0, 0},
      // Nearly flat against nearly vertical with rounding noise of about
      // 1e-15, tolerance 0: the band they share is that thin, and the
      // crossing is found in either argument order.
      {"noisy flat A, steep B", 3.750000000000016, -0.75000000000000011, -0.75000000000000011,
       -0.75000000000000511, 0.24999999999999989, -3.7500000000000053, 0.24999999999999478,
       -0.24999999999999989, 0.0, 1, 0.25, -0.75, 0, 0},
      {"noisy steep A, flat B", 0.24999999999999989, -3.7500000000000053, 0.24999999999999478,
       -0.24999999999999989, 3.750000000000016, -0.75000000000000011, -0.75000000000000011,
       -0.75000000000000511, 0.0, 1, 0.25, -0.75, 0, 0},
      {"noisy flat A rising, steep B falling", -1.5256033185009912, 3.5944096231411562,
       5.6703878469226749, 3.5944096231411566, 2.0350824332228656, 7.6536643551096093,
       2.0350824332228621, 0.22458212877144845, 0.0, 1, 2.035082433222864, 3.5944096231411564,
       0, 0},
      {"noisy steep A falling, flat B rising", 2.0350824332228656, 7.6536643551096093,
       2.0350824332228621, 0.22458212877144845, -1.5256033185009912, 3.5944096231411562,
       5.6703878469226749, 3.5944096231411566, 0.0, 1, 2.035082433222864, 3.5944096231411564,
       0, 0},
      {"noisy flat A falling, steep B", -3.977783343680128, -1.5317702669802056,
       1.2475223199193337, -1.5317702669802102, -0.82043636467413028, 2.917451558722032,
       -0.82043636467412762, -5.9938648812095234, 0.0, 1, -0.8204363646741289,
       -1.531770266980208, 0, 0},
      {"noisy steep A, flat B falling", -0.82043636467413028, 2.917451558722032,
       -0.82043636467412762, -5.9938648812095234, -3.977783343680128, -1.5317702669802056,
       1.2475223199193337, -1.5317702669802102, 0.0, 1, -0.8204363646741289,
       -1.531770266980208, 0, 0},
  };
  for (const CrossCase &c : cases) {
    double xa = -9, ya = -9, xb = -9, yb = -9;
    int32_t count = 9;
    dcross_(&c.x1, &c.y1, &c.x2, &c.y2, &c.x3, &c.y3, &c.x4, &c.y4, &c.tol, &xa, &ya, &xb, &yb,
            &count);
    EXPECT_EQ(count, c.count) << c.what;
    EXPECT_NEAR(xa, c.xa, 1e-9) << c.what;
    EXPECT_NEAR(ya, c.ya, 1e-9) << c.what;
    if (c.count == -1) {
      EXPECT_NEAR(xb, c.xb, 1e-9) << c.what;
      EXPECT_NEAR(yb, c.yb, 1e-9) << c.what;
    }
    double xa2, ya2, xb2, yb2;
    int32_t count2 = 9;
    EXPECT_EQ(dcrossC(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, c.tol, &xa2, &ya2, &xb2,
                      &yb2, &count2),
              c.count)
        << c.what;
    EXPECT_EQ(count2, c.count);
  }
}

TEST_F(IntersectTest, NoisyNearAxisCrossingsAreFoundInEitherOrder) {
  // A nearly flat segment through (cx, cy) and a nearly vertical one through
  // it, each end off the axis by up to 4e-15, both reaching at least 0.5
  // past the crossing: a proper crossing, which tolerance 0 must find
  // whichever segment comes first and whichever way each runs.
  std::mt19937_64 rng(20261227);
  std::uniform_real_distribution<double> unit(-1, 1), reach(0.5, 4.5);
  const double noise = 4e-15, tol = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const double cx = 4 * unit(rng), cy = 4 * unit(rng);
    double flat[4] = {cx - reach(rng), cy + noise * unit(rng), cx + reach(rng),
                      cy + noise * unit(rng)};
    double steep[4] = {cx + noise * unit(rng), cy - reach(rng), cx + noise * unit(rng),
                       cy + reach(rng)};
    if (rng() & 1) std::swap(flat[0], flat[2]), std::swap(flat[1], flat[3]);
    if (rng() & 1) std::swap(steep[0], steep[2]), std::swap(steep[1], steep[3]);
    for (const bool flat_first : {true, false}) {
      const double *a = flat_first ? flat : steep, *b = flat_first ? steep : flat;
      double xa, ya, xb, yb;
      int32_t count = 9;
      dcross_(&a[0], &a[1], &a[2], &a[3], &b[0], &b[1], &b[2], &b[3], &tol, &xa, &ya, &xb, &yb,
              &count);
      ASSERT_EQ(count, 1) << "trial " << trial << (flat_first ? ", flat first" : ", steep first");
      ASSERT_NEAR(xa, cx, 1e-13) << "trial " << trial;
      ASSERT_NEAR(ya, cy, 1e-13) << "trial " << trial;
    }
  }
}

TEST_F(IntersectTest, ASnappedCrossingIsTheInputEndExactly) {
  // B's first end lies 1e-4 from A's second end: the crossing is p2 itself,
  // bit for bit.
  const double x1 = 0.1, y1 = 0.2, x2 = 7.3, y2 = 9.7;
  const double x3 = 7.3 + 1e-4, y3 = 9.7 - 1e-4, x4 = 20, y4 = 0, tol = 0.001;
  double xa, ya, xb, yb;
  int32_t count;
  dcross_(&x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4, &tol, &xa, &ya, &xb, &yb, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(xa, x2);
  EXPECT_EQ(ya, y2);
}

TEST_F(IntersectTest, PointInRingCountsUpperEndsAndSkipsHorizontalEdges) {
  // A ring with a spike up to (5, 8) and a horizontal top edge at y = 10
  // from (8, 10) to (10, 10).
  const std::vector<double> ring = {0, 0, 10, 0, 10, 10, 8, 10, 5, 8, 0, 10, 0, 0};
  const int32_t n = 7;
  struct Case {
    double x, y;
    bool inside;
  };
  const Case cases[] = {
      {5, 5, true},
      {-1, 5, false},
      {11, 5, false},
      {2, 8, true},    // level with the spike's lowest vertex (a local minimum)
      {5, 9, false},   // in the notch above (5, 8)
      {9, 10, true},   // on the horizontal top edge: the edge does not count, the
                       // right side does (its upper end (10, 10) is level)
      {9, 9.999, true},
      {0, 5, false},   // on the left edge: a crossing, so the right side's too
      {10, 5, true},   // on the right edge
      {5, 0, false},   // on the bottom edge (horizontal)
      {-1, 0, false},  // level with the bottom corners
  };
  for (const Case &c : cases) {
    EXPECT_EQ(pipoly_(&c.x, &c.y, &n, ring.data()), c.inside ? -1 : 0) << c.x << "," << c.y;
    EXPECT_EQ(pipolyC(c.x, c.y, n, ring.data()), c.inside ? 1 : 0);
  }
  // Level with a local maximum vertex: it toggles twice, no change.
  const std::vector<double> tri = {0, 0, 5, 5, 10, 0, 0, 0};
  const int32_t nt = 4;
  const double px = -1, py = 5, qx = 5, qy = 4.999;
  EXPECT_EQ(pipoly_(&px, &py, &nt, tri.data()), 0);
  EXPECT_EQ(pipoly_(&qx, &qy, &nt, tri.data()), -1);
  const int32_t one = 1;
  EXPECT_EQ(pipoly_(&qx, &qy, &one, tri.data()), 0);
}

TEST_F(IntersectTest, LineDistanceReportsTheFirstNearestSegment) {
  // (5, 5) is equidistant (5) from segments 1 and 2 of this corner.
  const std::vector<double> line = {0, 0, 10, 0, 10, 10, 20, 10};
  const int32_t n = 4;
  struct Case {
    double x, y;
    double dist;
    int32_t seg;
    double xn, yn;
  };
  const Case cases[] = {
      {5, 5, 5, 1, 5, 0},     // tie between segments 1 and 2: the lower wins
      {15, 12, 2, 3, 15, 10},
      {12, 4, 2, 2, 10, 4},
      {-3, -4, 5, 1, 0, 0},
      {10, 10, 0, 2, 10, 10},
  };
  for (const Case &c : cases) {
    int32_t seg = -1;
    double xn = 0, yn = 0;
    EXPECT_NEAR(pldist_(&c.x, &c.y, &n, line.data(), &seg, &xn, &yn), c.dist, 1e-12);
    EXPECT_EQ(seg, c.seg) << c.x << "," << c.y;
    EXPECT_NEAR(xn, c.xn, 1e-12);
    EXPECT_NEAR(yn, c.yn, 1e-12);
  }
  // One vertex: its distance, seg 0, the vertex as the nearest point.
  const int32_t one = 1;
  int32_t seg = 5;
  double xn = 0, yn = 0, x = 3, y = 4;
  EXPECT_EQ(pldist_(&x, &y, &one, line.data(), &seg, &xn, &yn), 5.0);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(xn, 0.0);
  EXPECT_EQ(yn, 0.0);
}

TEST_F(IntersectTest, LineDistanceOverAMemoryListMatchesTheArrayForm) {
  memini_();
  const std::vector<double> line = {0, 0, 10, 0, 10, 10, 20, 10};
  const int32_t words = 4;
  int32_t list = 0, status = -1;
  memcre_(&list, &words, &status);
  ASSERT_EQ(status, 0);
  for (int32_t k = 1; k <= 4; ++k) memput_(&list, &k, &line[2 * k - 2]);
  for (const double p : {-3.0, 5.0, 12.0, 17.0}) {
    for (const int32_t n : {1, 4}) {
      int32_t seg1 = -1, seg2 = -1;
      double xn1 = 0, yn1 = 0, xn2 = 0, yn2 = 0;
      const double q = p / 2;
      const double d1 = pldist_(&p, &q, &n, line.data(), &seg1, &xn1, &yn1);
      const double d2 = pldist2_(&p, &q, &n, &list, &seg2, &xn2, &yn2);
      EXPECT_EQ(d1, d2);
      EXPECT_EQ(seg1, seg2);
      EXPECT_EQ(xn1, xn2);
      EXPECT_EQ(yn1, yn2);
    }
  }
  memdel_(&list);
  // The first vertex cannot be fetched: seg 0, the nearest point untouched.
  const int32_t empty_n = 4;
  int32_t empty = 0, seg = 5;
  memcre_(&empty, &words, &status);
  double xn = -7, yn = -7;
  const double x = 1, y = 1;
  pldist2_(&x, &y, &empty_n, &empty, &seg, &xn, &yn);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(xn, -7);
  memdel_(&empty);
}

TEST_F(IntersectTest, SquaredLineDistanceGivesThePercentageAlong) {
  const std::vector<double> line = {0, 0, 10, 0, 10, 10};
  const int32_t n = 3;
  struct Case {
    double x, y, d2;
    float pct;
  };
  const Case cases[] = {
      {5, 3, 9, 25.0f},     // 3 off the line: 9, not 3
      {13, 5, 9, 75.0f},
      {-4, 0, 16, 0.0f},
      {10, 14, 16, 100.0f},
  };
  for (const Case &c : cases) {
    float pct = -1;
    EXPECT_NEAR(psdist_(&c.x, &c.y, &n, line.data(), &pct), c.d2, 1e-12);
    EXPECT_FLOAT_EQ(pct, c.pct) << c.x << "," << c.y;
    float pct2 = -1;
    EXPECT_EQ(psdistC(c.x, c.y, n, line.data(), &pct2), psdist_(&c.x, &c.y, &n, line.data(), &pct));
    EXPECT_EQ(pct2, pct);
  }
  const std::vector<double> flat = {2, 2, 2, 2};
  const int32_t two = 2, one = 1;
  float pct = -1;
  const double x = 5, y = 6;
  EXPECT_EQ(psdist_(&x, &y, &two, flat.data(), &pct), 25.0);
  EXPECT_EQ(pct, 0.0f);
  EXPECT_EQ(psdist_(&x, &y, &one, flat.data(), &pct), 25.0);
}

TEST_F(IntersectTest, NearnessTestsUseSquaredTolerances) {
  const std::vector<double> line = {0, 0, 10, 0, 10, 10};
  struct Case {
    int32_t n;
    double x, y, tol2;
    bool near;
  };
  const Case cases[] = {
      {3, 5, 2, 4, true},     // 2 off: within tol2 = 4
      {3, 5, 2, 3.99, false},
      {3, 5, 0, 0, true},     // on the line with tol2 = 0
      {3, 5, 1e-8, 0, false}, // 1e-16 squared is above the 9e-18 floor
      {3, 5, 1e-9, 0, true},  // 1e-18 is below it
      {1, 0, 3, 9, true},     // one vertex
      {1, 0, 3, 8.9, false},
      {0, 0, 0, 100, false},  // no vertex
  };
  for (const Case &c : cases) {
    EXPECT_EQ(qpline_(line.data(), &c.n, &c.x, &c.y, &c.tol2), c.near ? -1 : 0)
        << c.n << ": " << c.x << "," << c.y << " tol2 " << c.tol2;
  }
  const double p[2] = {1, 1}, q[2] = {3, 1}, box[4] = {0, 0, 1, 2};
  const int32_t circle = -1, square = 0;
  double tol2 = 4;
  EXPECT_EQ(qppnt_(p, &circle, q, &tol2, box), -1);
  tol2 = 3.99;
  EXPECT_EQ(qppnt_(p, &circle, q, &tol2, box), 0);
  EXPECT_EQ(qppnt_(p, &square, q, &tol2, box), -1);  // on the box's edge x = 1
  const double outside[2] = {1.0001, 1};
  EXPECT_EQ(qppnt_(outside, &square, q, &tol2, box), 0);
}

}  // namespace
