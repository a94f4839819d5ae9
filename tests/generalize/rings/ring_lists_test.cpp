// The shared ring routines: point-line distance, line angles, the union box
// ring, reversals, restarting a ring in a point list, the highest point,
// the ray test and the window-clipped blanket.
#include <cmath>
#include <vector>

#include "qxfeat/generalize.h"
#include "rings_support.hpp"

namespace {

using gentest::List;
using gentest::Pt;

class RingListsTest : public qxtest::Test {};

TEST_F(RingListsTest, DistanceFromALineIsZeroOnItAndVerticalForCoincidentEnds) {
  struct Case {
    double px, py, ax, ay, bx, by, expected;
  };
  const Case cases[] = {
      {5, 5, 0, 0, 10, 10, 0.0},    // on the line
      {3, 7, 1, 2, 1, 2, 5.0},      // A = B: |py - ay|
      {3, 4, 0, 0, 10, 0, 4.0},     // above a horizontal line
      {-20, -2, 0, 0, 10, 0, 2.0},  // beyond the ends: the infinite line
      {0, 2, 0, 0, 2, 2, std::sqrt(2.0)},
  };
  for (const Case &c : cases)
    EXPECT_NEAR(displn_(&c.px, &c.py, &c.ax, &c.ay, &c.bx, &c.by), c.expected, 1e-12)
        << c.px << "," << c.py;
}

TEST_F(RingListsTest, LineAngleIsTheAcuteAngleBetweenTheLines) {
  struct Case {
    double deg1, deg2, expected;
  };
  const Case cases[] = {{0, 90, 90}, {0, 180, 0}, {10, 350, 20}, {45, 225, 0},
                        {30, 100, 70}, {170, -170, 20}, {0, 0, 0}};
  for (const Case &c : cases) {
    const double z = 0, x2 = std::cos(c.deg1 / 57.295779513082195),
                 y2 = std::sin(c.deg1 / 57.295779513082195);
    const double x4 = std::cos(c.deg2 / 57.295779513082195),
                 y4 = std::sin(c.deg2 / 57.295779513082195);
    double a = -1;
    lnangl_(&z, &z, &x2, &y2, &z, &z, &x4, &y4, &a);
    EXPECT_NEAR(a, c.expected, 1e-9) << c.deg1 << " " << c.deg2;
  }
}

TEST_F(RingListsTest, UnionBoxRingRunsUpTheLeftSideFirstAndStartsFromTheSinglePrecisionExtremes) {
  const double huge = static_cast<double>(1.0E38f);
  struct Case {
    std::vector<double> b1, b2, expected;  // expected: xmin, ymin, xmax, ymax
  };
  const std::vector<Case> cases = {
      {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {{0, 0, 1, 1}, {5, -2, 6, 0.5}, {0, -2, 6, 1}},
      {{-1e39, 0, 1e39, 1}, {0, 0, 1, 1}, {-1e39, 0, 1e39, 1}},  // outward: taken as they are
      {{2e38, 0, 3e38, 1}, {2e38, 0, 3e38, 1}, {huge, 0, 3e38, 1}},  // minima above 1.0E38
      {{-3e38, 0, -2e38, 1}, {-3e38, 0, -2e38, 1}, {-3e38, 0, -huge, 1}},
  };
  for (const Case &c : cases) {
    double ring[10];
    unibox_(c.b1.data(), c.b2.data(), ring);
    const double x0 = c.expected[0], y0 = c.expected[1], x1 = c.expected[2], y1 = c.expected[3];
    const double want[10] = {x0, y0, x0, y1, x1, y1, x1, y0, x0, y0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ring[i], want[i]) << i;
  }
  EXPECT_EQ(huge, 9.999999680285692E37);
}

TEST_F(RingListsTest, FlipReversesInPlaceKeepingAnOddMiddle) {
  struct Case {
    std::vector<Pt> in, out;
  };
  const std::vector<Case> cases = {
      {{{1, 1}}, {{1, 1}}},
      {{{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {{4, 4}, {3, 3}, {2, 2}, {1, 1}}},
      {{{1, 1}, {2, 2}, {3, 3}}, {{3, 3}, {2, 2}, {1, 1}}},
  };
  for (const Case &c : cases) {
    std::vector<double> xy = gentest::flat(c.in);
    const int32_t n = static_cast<int32_t>(c.in.size());
    flipxy_(xy.data(), &n);
    EXPECT_EQ(gentest::points(xy.data(), n), c.out);
  }
}

TEST_F(RingListsTest, ReversedCopyFillsTheArrayAndTheListFromI2DownToI1) {
  const std::vector<double> xy = gentest::flat({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  struct Case {
    int32_t i1, i2, n;
    std::vector<Pt> copied;
  };
  const std::vector<Case> cases = {
      {2, 4, 3, {{4, 4}, {3, 3}, {2, 2}}},
      {3, 3, 1, {{3, 3}}},
      {4, 2, -1, {}},  // nothing copied, the count as computed
  };
  for (const Case &c : cases) {
    List list(6);
    std::vector<double> out(10, -7);
    int32_t n = 99;
    flipcp_(&c.i1, &c.i2, xy.data(), nullptr, list.handle(), out.data(), &n);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(list.all(), c.copied);
    for (std::size_t k = 0; k < c.copied.size(); ++k) {
      EXPECT_EQ(out[2 * k], c.copied[k].x);
      EXPECT_EQ(list.item(int32_t(k + 1))[5], 0) << "extra words of a new point are 0";
    }
  }
  // A start before point 1 changes nothing, the count included.
  List list;
  std::vector<double> out(4, -7);
  int32_t n = 99;
  const int32_t i1 = 0, i2 = 2;
  flipcp_(&i1, &i2, xy.data(), nullptr, list.handle(), out.data(), &n);
  EXPECT_EQ(n, 99);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(out[0], -7);
}

TEST_F(RingListsTest, RestartMovesWholeItemsAndRecloses) {
  const Pt a{0, 0}, b{0, 1}, c{1, 1}, d{1, 0};
  struct Case {
    int32_t k;
    std::vector<Pt> expected;
    std::vector<int> markers;  // whose extra words each item carries
  };
  const std::vector<Case> cases = {
      {3, {c, d, a, b, c}, {3, 4, 1, 2, 3}},
      {1, {a, b, c, d, a}, {1, 2, 3, 4, 1}},
      {5, {a, b, c, d, a}, {1, 2, 3, 4, 1}},
      {2, {b, c, d, a, b}, {2, 3, 4, 1, 2}},
      {0, {a, b, c, d, a}, {1, 2, 3, 4, 5}},  // outside 1..n: unchanged
      {6, {a, b, c, d, a}, {1, 2, 3, 4, 5}},
  };
  for (const Case &cs : cases) {
    List list({a, b, c, d, a}, 7);
    const int32_t n = 5;
    cpshif_(list.handle(), &n, &cs.k);
    EXPECT_EQ(list.all(), cs.expected) << "k " << cs.k;
    for (int32_t i = 1; i <= 5; ++i) {
      const auto item = list.item(i);
      EXPECT_EQ(item[4], cs.markers[i - 1] * 100 + 4) << "k " << cs.k << " item " << i;
      EXPECT_EQ(item[6], cs.markers[i - 1] * 100 + 6);
    }
  }
}

TEST_F(RingListsTest, HighestPointIsTheFirstOfEqualOnes) {
  struct Case {
    std::vector<Pt> pts;
    int32_t n, k;
  };
  const std::vector<Case> cases = {
      {{{0, 5}, {1, 7}, {2, 7}}, 3, 2},
      {{{0, -3e38}, {0, -2e38}}, 2, 1},  // never above the starting -1.0E38
      {{{0, 1}}, 0, 1},
  };
  for (const Case &c : cases) {
    List list(c.pts, 4);
    int32_t k = -1;
    fndyma_(list.handle(), &c.n, &k);
    EXPECT_EQ(k, c.k);
  }
}

TEST_F(RingListsTest, RayTestCountsOnlyEdgesStrictlyAcrossThePointsX) {
  // A house standing on a point: vertex (0, -1) lies straight below (0, 1).
  List house({{-2, 0}, {0, -1}, {2, 0}, {2, 3}, {-2, 3}, {-2, 0}}, 4);
  struct Case {
    double x, y;
    int32_t inside;
  };
  const Case cases[] = {
      {1, 1, -1},   // crosses the lower right edge
      {-1, 2, -1},  // crosses the lower left edge
      {0, 1, 0},    // straight above a vertex: both edges there are ignored
      {3, 1, 0},    // outside
      {2, 1, 0},    // on the vertical side: vertical edges never count
      {1, -2, 0},   // below everything
  };
  const int32_t n = 6;
  for (const Case &c : cases)
    EXPECT_EQ(qpibuf_(&c.x, &c.y, house.handle(), &n), c.inside) << c.x << "," << c.y;
}

struct Tagged {
  double x, y;
  int32_t tag;
};

std::vector<Tagged> blanket(const List &ring, int32_t n, double d, std::vector<double> window,
                            int32_t out_words = 5) {
  List out(out_words);
  int32_t nout = -1, st = 7;
  blnkt1_(ring.handle(), &n, &d, out.handle(), window.data(), &nout, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out.count(), nout);
  std::vector<Tagged> got;
  for (int32_t i = 1; i <= nout; ++i) got.push_back({out.point(i).x, out.point(i).y, out.tag(i)});
  return got;
}

TEST_F(RingListsTest, BlanketOfAClockwiseSquareIsTheOutwardSquareWithMitredCorners) {
  List square({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 4);
  const double d = 0.1;
  // Each corner moves out by d / sin(45 degrees) along its diagonal: d along each axis.
  const double e = d;
  struct Case {
    const char *what;
    std::vector<double> window;
    std::vector<Tagged> expected;
  };
  const std::vector<Case> cases = {
      {"covering",
       {-1, -1, 2, 2},
       {{-e, -e, 1}, {-e, 1 + e, 2}, {1 + e, 1 + e, 3}, {1 + e, -e, 4}, {-e, -e, 5}}},
      {"left side only",  // the right side leaves the window: its start closes a run
       {-0.2, -0.2, 0.05, 1.2},
       {{-e, -e, 1}, {-e, 1 + e, 2}, {1 + e, 1 + e, 0}, {1 + e, -e, 4}, {-e, -e, 5}}},
      {"nothing", {10, 10, 11, 11}, {}},
  };
  for (const Case &c : cases) {
    const auto got = blanket(square, 5, d, c.window);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-12) << c.what << " " << i;
      EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-12) << c.what << " " << i;
      EXPECT_EQ(got[i].tag, c.expected[i].tag) << c.what << " " << i;
    }
  }
}

TEST_F(RingListsTest, BlanketCapsTheOffsetAtASpikeAtOneAndAHalfTimesTheDistance) {
  // Counter-clockwise with a spike up to (2, 5) from the top side.
  List ring({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 5}, {2, 2}, {0, 2}, {0, 0}}, 6);
  const auto got = blanket(ring, 8, 0.2, {-10, -10, 10, 10}, 8);
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[4].tag, 5);
  EXPECT_NEAR(got[4].x, 2.0, 1e-9);
  EXPECT_NEAR(got[4].y, 5.0 + 1.5 * 0.2, 1e-9);
  // A straight stretch lies at d to the left of travel: inside for this ring.
  EXPECT_NEAR(got[0].x, 0.2, 1e-9);
  EXPECT_NEAR(got[0].y, 0.2, 1e-9);
}

TEST_F(RingListsTest, RingsOfNanAndDuplicatePointsEndWithoutReadingOutsideTheLists) {
  const double nan = std::nan("");
  List ring({{0, 0}, {0, 0}, {nan, 1}, {1, nan}, {1, 1}, {0, 0}}, 4);
  const int32_t n = 6;
  const auto got = blanket(ring, n, 1.0, {-5, -5, 5, 5});
  EXPECT_LE(got.size(), 6u);
  const double x = 0.5, y = 0.5;
  const int32_t in = qpibuf_(&x, &y, ring.handle(), &n);
  EXPECT_TRUE(in == 0 || in == -1);
  int32_t k = 0;
  fndyma_(ring.handle(), &n, &k);
  EXPECT_EQ(k, 3);  // y = 1 first; NaN never replaces the maximum
  const int32_t three = 3;
  cpshif_(ring.handle(), &n, &three);
  EXPECT_EQ(ring.count(), 6);
}

}  // namespace
