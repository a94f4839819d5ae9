// Planar primitives: directions, turns, sides, the point-to-segment
// distance, the line intersection against a rectangle, ring areas, the
// blanket and the rotated bounding rectangle, on hand-worked cases.
#include <cmath>
#include <vector>

#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

class PrimitivesTest : public qxtest::Test {};

struct DirCase {
  double x1, y1, x2, y2, expected;
};

TEST_F(PrimitivesTest, AzimuthPlacesTheDirectionInItsQuadrant) {
  const DirCase cases[] = {
      {0, 0, 1, 0, 0.0},           {0, 0, 0, 1, 90.0},  {0, 0, -1, 0, 180.0},
      {0, 0, 0, -1, 270.0},        {0, 0, 1, -0.0, 0.0}, {0, 0, -0.0, 1, 90.0},
      {3, 4, 3, 4, 0.0},           {0, 0, 1, 1, 45.0},  {0, 0, -1, -1, 225.0},
      {0, 0, 1, -1, 315.0},
  };
  for (const DirCase &c : cases) {
    EXPECT_NEAR(azmuth_(&c.x1, &c.y1, &c.x2, &c.y2), c.expected, 1e-7)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    EXPECT_EQ(azmuthC(c.x1, c.y1, c.x2, c.y2), azmuth_(&c.x1, &c.y1, &c.x2, &c.y2));
  }
  // The decimal factor, not 180/pi: atan2(1, 1) * 57.29577951 exactly.
  const double z = 0, o = 1;
  EXPECT_EQ(azmuth_(&z, &z, &o, &o), std::atan2(1.0, 1.0) * 57.29577951);
}

TEST_F(PrimitivesTest, TurnIsFoldedIntoPlusMinus180KeepingBothEnds) {
  struct Case {
    double x1, y1, x2, y2, x3, y3, x4, y4, expected;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0, 0, 0, 1, 90.0},    // left turn
      {0, 0, 1, 0, 0, 0, 0, -1, -90.0},  // right turn
      {0, 0, 0, 1, 0, 0, 1, 0, -90.0},
      {0, 0, 1, 0, 0, 0, -1, 0, 180.0},  // raw difference +180 stays
      {0, 0, -1, 0, 0, 0, 1, 0, -180.0},  // raw difference -180 stays
      {0, 0, -1, -1e-9, 0, 0, -1, 1e-9, -2e-9 * 180 / 3.1415926535898},  // across the cut
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(trnang_(&c.x1, &c.y1, &c.x2, &c.y2, &c.x3, &c.y3, &c.x4, &c.y4), c.expected,
                1e-9);
  }
}

TEST_F(PrimitivesTest, SideOfAPointCountsTheLineAsLeft) {
  struct Case {
    double xp, yp;
    int32_t side;
  };
  const Case cases[] = {{5, 1, 1}, {5, -1, -1}, {5, 0, 1}, {20, 0, 1}, {-3, -0.5, -1}};
  const double x1 = 0, y1 = 0, x2 = 10, y2 = 0;
  for (const Case &c : cases) {
    int32_t side = 99;
    lrside_(&x1, &y1, &x2, &y2, &c.xp, &c.yp, &side);
    EXPECT_EQ(side, c.side) << c.xp << "," << c.yp;
  }
}

TEST_F(PrimitivesTest, AsideGivesTheDirectionToThePointAndItsSide) {
  struct Case {
    double x1, y1, x2, y2;
    double dir;
    int32_t side;
  };
  // p0 is the origin throughout.
  const Case cases[] = {
      {1, 0, 1, 1, 45.0, 1},     // left of east
      {1, 0, 1, -1, 315.0, -1},  // right of east
      {1, 0, 2, 0, 0.0, 0},      // same direction
      {1, 0, -2, 0, 180.0, 0},   // straight behind
      {0, 1, 1, 0, 0.0, -1},     // east is right of north
      {0, -1, 1, 0, 0.0, 1},     // east is left of south (a02 < a12 - 180)
      {0, 0, 0, 1, 90.0, 1},     // p1 = p0 counts as direction 0
      {1, 0, 0, 0, 0.0, 0},      // p2 = p0
  };
  const double z = 0;
  for (const Case &c : cases) {
    int32_t side = 99;
    const double dir = aside_(&z, &z, &c.x1, &c.y1, &c.x2, &c.y2, &side);
    EXPECT_NEAR(dir, c.dir, 1e-5) << c.x2 << "," << c.y2;
    EXPECT_EQ(side, c.side) << c.x1 << "," << c.y1 << " / " << c.x2 << "," << c.y2;
  }
  // aside_ uses 57.29578 held as a 4-byte float, not azmuth_'s factor.
  const double o = 1;
  int32_t side = 0;
  EXPECT_EQ(aside_(&z, &z, &o, &z, &o, &o, &side),
            std::atan2(1.0, 1.0) * static_cast<double>(57.29578f));
}

TEST_F(PrimitivesTest, SegmentDistanceIsSquaredWithTheNearestPoint) {
  struct Case {
    double x1, y1, x2, y2, xp, yp;
    double d2, xn, yn;
    int32_t on;
  };
  const Case cases[] = {
      {0, 0, 10, 0, 5, 3, 9, 5, 0, -1},      // foot inside
      {0, 0, 10, 0, 13, 0, 9, 10, 0, 0},     // beyond end 2 on the line
      {0, 0, 10, 0, -2, 0, 4, 0, 0, 0},      // beyond end 1
      {0, 0, 10, 0, 0, 0, 0, 0, 0, -1},      // at end 1
      {0, 0, 10, 0, 10, 0, 0, 10, 0, -1},    // at end 2
      {0, 0, 0, 10, 3, 4, 9, 0, 4, -1},      // vertical segment
      {0, 0, 10, 10, 0, 10, 50, 5, 5, -1},   // steep branch (m^2 >= 1)
      {0, 0, 10, 2, 5, 6, 0, 0, 0, -1},      // shallow branch, checked below
      {0, 0, 10, 0, 5, 1e-9, 0, 5, 0, -1},  // 1e-18 <= 9e-18 floors to 0
      {0, 0, 0, 0, 3, 4, 25, 0, 0, 0},       // zero-length segment: tie takes end 1
  };
  for (const Case &c : cases) {
    double xn = -1, yn = -1;
    int32_t on = 7;
    const double d2 = sdist_(&c.x1, &c.y1, &c.x2, &c.y2, &c.xp, &c.yp, &xn, &yn, &on);
    if (c.x2 == 10 && c.y2 == 2) {
      // Foot of (5, 6) on the line y = x / 5: t = (5*10 + 6*2) / 104.
      const double t = 62.0 / 104.0;
      EXPECT_NEAR(xn, 10 * t, 1e-12);
      EXPECT_NEAR(yn, 2 * t, 1e-12);
      EXPECT_NEAR(d2, (5 - 10 * t) * (5 - 10 * t) + (6 - 2 * t) * (6 - 2 * t), 1e-12);
      EXPECT_EQ(on, -1);
      continue;
    }
    EXPECT_NEAR(d2, c.d2, 1e-12) << c.xp << "," << c.yp;
    EXPECT_NEAR(xn, c.xn, 1e-12);
    EXPECT_NEAR(yn, c.yn, 1e-12);
    EXPECT_EQ(on, c.on) << c.xp << "," << c.yp;
    int32_t onc = 7;
    EXPECT_EQ(sdistC(c.x1, c.y1, c.x2, c.y2, c.xp, c.yp, &xn, &yn, &onc), d2);
    EXPECT_EQ(onc, c.on & 1);
  }
}

TEST_F(PrimitivesTest, ResolvIntersectsLinesAndTestsTheRectangle) {
  const double rect[10] = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  struct Case {
    double x1, y1, x2, y2, x3, y3, x4, y4;
    double xo, yo;
    int32_t status;
  };
  const Case cases[] = {
      {0, 0, 10, 10, 0, 10, 10, 0, 5, 5, 1},
      {0, 0, 1, 1, 0, 30, 1, 29, 15, 15, -2},
      {0, 0, 1, 1, 20, 0, 21, -1, 10, 10, 1},  // the corner (10, 10) counts as inside
      {0, 0, 1, 0.5, 0, 10, 1, 10, 20, 10, -2},  // on the top edge's line beyond it
      {0, 2, 8, 4, 0, 8, 8, 6, 12, 5, -2},
  };
  for (const Case &c : cases) {
    double x1 = c.x1, x3 = c.x3, xo = 0, yo = 0;
    int32_t status = 0;
    resolv_(&x1, &c.y1, &c.x2, &c.y2, &x3, &c.y3, &c.x4, &c.y4, &xo, &yo, rect, &status);
    EXPECT_NEAR(xo, c.xo, 1e-9);
    EXPECT_NEAR(yo, c.yo, 1e-9);
    EXPECT_EQ(status, c.status) << c.xo << "," << c.yo;
    EXPECT_EQ(x1, c.x1);
  }
  // A vertical first line: the caller's x1 moves by 1e-5 as a 4-byte float.
  double x1 = 4, y1 = -5, x2 = 4, y2 = 5, x3 = 0, y3 = 3, x4 = 10, y4 = 3, xo, yo;
  int32_t status = 0;
  resolv_(&x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4, &xo, &yo, rect, &status);
  EXPECT_EQ(x1, 4 + static_cast<double>(0.00001f));
  EXPECT_EQ(x3, 0.0);
  EXPECT_NEAR(xo, 4, 1e-4);
  EXPECT_NEAR(yo, 3, 1e-9);
  EXPECT_EQ(status, 1);
  // Parallel lines: the denominator becomes 1e-7 and the point lies far out.
  x1 = 0, y1 = 0, x2 = 10, y2 = 0, x3 = 0, y3 = 1, x4 = 10, y4 = 1;
  resolv_(&x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4, &xo, &yo, rect, &status);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(xo, -1.0 / static_cast<double>(1e-7f));
  EXPECT_EQ(yo, 0.0);
}

TEST_F(PrimitivesTest, RingAreaSumsOnlyTheGivenSegments) {
  const std::vector<double> square = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
  const std::vector<double> clockwise = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  // Unclosed, starting at (0, 10): the one missing side is the only one
  // that is not vertical or on the x axis.
  const std::vector<double> open = {0, 10, 0, 0, 10, 0, 10, 10};
  int32_t n5 = 5, n4 = 4, n1 = 1;
  EXPECT_EQ(plarea_(square.data(), &n5), 100.0);
  EXPECT_EQ(plarea_(clockwise.data(), &n5), 100.0);
  EXPECT_EQ(plarea_(open.data(), &n4), 0.0);
  EXPECT_EQ(plarea_(square.data(), &n1), 0.0);
}

TEST_F(PrimitivesTest, BlanketOfASquareMovesEverySideByD) {
  const std::vector<double> ccw = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
  int32_t n = 5, status = 9;
  std::vector<double> out(10, -1);
  // Counter-clockwise: left is inside, so d = 1 shrinks the square.
  double d = 1;
  blnket_(ccw.data(), &n, &d, out.data(), &status);
  EXPECT_EQ(status, 0);
  const double shrunk[10] = {1, 1, 9, 1, 9, 9, 1, 9, 1, 1};
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(out[k], shrunk[k], 1e-9) << k;
  // d = -1 grows it; each corner moves by sqrt 2 along the diagonal.
  d = -1;
  blnket_(ccw.data(), &n, &d, out.data(), &status);
  const double grown[10] = {-1, -1, 11, -1, 11, 11, -1, 11, -1, -1};
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(out[k], grown[k], 1e-9) << k;
  // The same square clockwise: d = 1 grows it.
  const std::vector<double> cw = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  d = 1;
  blnket_(cw.data(), &n, &d, out.data(), &status);
  const double grown_cw[10] = {-1, -1, -1, 11, 11, 11, 11, -1, -1, -1};
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(out[k], grown_cw[k], 1e-9) << k;
}

TEST_F(PrimitivesTest, BlanketMovesATurnBackAlongTheIncomingNormal) {
  // Out along +x and straight back, both ways round the cut of atan2.
  const std::vector<double> spikes[] = {{0, 0, 10, 0, 0, 0}, {10, 0, 0, 0, 10, 0}};
  const double expected[2][6] = {{0, -2, 10, 2, 0, -2}, {10, 2, 0, -2, 10, 2}};
  for (int s = 0; s < 2; ++s) {
    int32_t n = 3, status = 9;
    double d = 2;
    std::vector<double> out(6, -1);
    blnket_(spikes[s].data(), &n, &d, out.data(), &status);
    for (int k = 0; k < 6; ++k) {
      EXPECT_TRUE(std::isfinite(out[k]));
      EXPECT_NEAR(out[k], expected[s][k], 1e-9) << s << ":" << k;
    }
  }
  // One vertex: copied; none: nothing written.
  const double one[2] = {3, 4};
  double out[2] = {-1, -1}, d = 5;
  int32_t n = 1, status = 9;
  blnket_(one, &n, &d, out, &status);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 4);
  n = 0;
  out[0] = -7;
  blnket_(one, &n, &d, out, &status);
  EXPECT_EQ(out[0], -7);
}

TEST_F(PrimitivesTest, RotatedBoxEnclosesTheRingInItsFrame) {
  // A unit diamond: axis-aligned box at 0 degrees, the tight square at 45.
  const std::vector<double> diamond = {1, 0, 0, 1, -1, 0, 0, -1, 1, 0};
  int32_t n = 5;
  double rect[10];
  double angle = 0;
  boxplg_(diamond.data(), &n, &angle, rect);
  const double axis[10] = {-1, 1, 1, 1, 1, -1, -1, -1, -1, 1};
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(rect[k], axis[k], 1e-6) << k;
  angle = 45;
  boxplg_(diamond.data(), &n, &angle, rect);
  // In the rotated frame the diamond is a square of side sqrt 2; its
  // corners are the diamond's own vertices (to 4-byte float precision).
  const double tight[10] = {-1, 0, 0, 1, 1, 0, 0, -1, -1, 0};
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(rect[k], tight[k], 1e-6) << k;
  EXPECT_EQ(rect[0], rect[8]);
  EXPECT_EQ(rect[1], rect[9]);
  // The closing vertex is not used: a far last vertex changes nothing.
  std::vector<double> far = diamond;
  far[8] = 100;
  boxplg_(far.data(), &n, &angle, rect);
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(rect[k], tight[k], 1e-6) << k;
}

TEST_F(PrimitivesTest, DistanceIsEuclidean) {
  const double a = 1, b = 2, c = 4, d = 6;
  EXPECT_EQ(distan_(&a, &b, &c, &d), 5.0);
}

}  // namespace
