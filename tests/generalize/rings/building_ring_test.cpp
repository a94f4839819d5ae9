// Building rings: the seam point and the statistics, restarts at another
// corner, scaled rectangles and centroids.
#include <cmath>
#include <vector>

#include "generalize/building_ring.hpp"
#include "qxfeat/generalize.h"
#include "rings_support.hpp"

namespace {

using gentest::Pt;

// Rings here carry a seam point at both ends and corners in between, and rngsta_ and rngrst_
// rewrite that seam in the caller's array. The expected values count points from 1, so entry i of
// a vector belongs to point i + 1.
class BuildingRingTest : public qxtest::Test {};

struct Stats {
  std::vector<double> len, dir, turn;
};

// The ring is taken by reference so that the test can see the seam rngsta_ writes into it. The -1
// fillers are no valid lengths and expose entries left unwritten.
Stats statistics(std::vector<double> &xy) {
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  Stats s{std::vector<double>(n, -1), std::vector<double>(n, -1), std::vector<double>(n, -1)};
  rngsta_(xy.data(), &n, s.len.data(), s.dir.data(), s.turn.data());
  return s;
}

void expect_near(const std::vector<double> &got, const std::vector<double> &want,
                 const char *what) {
  // A size mismatch leaves this helper before the loop could index past the end of want; the
  // calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-9) << what << "(" << i + 1 << ")";
}

// The seam given in the input does not count: (1, 0) and the far-off (0, 7) both become (2, 0),
// the middle of the edge between (0, 0) and (4, 0). That edge is entered with its whole length 4
// at the front and twice at the back, never as a half of 2.
TEST_F(BuildingRingTest, StatisticsPutTheSeamInTheMiddleOfTheClosingEdgeAndCountItWhole) {
  struct Case {
    const char *what;
    std::vector<Pt> ring;
    Pt seam;
    std::vector<double> len, dir, turn;
  };
  const std::vector<Case> cases = {
      {"counter-clockwise",
       {{1, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}, {1, 0}},
       {2, 0},
       {4, 2, 4, 2, 4, 4},
       {0, 90, 180, -90, 0, 0},
       {0, 90, 90, 90, 90, 0}},
      {"clockwise",
       {{0, 7}, {0, 0}, {0, 2}, {4, 2}, {4, 0}, {0, 7}},
       {2, 0},
       {4, 2, 4, 2, 4, 4},
       {180, 90, 0, -90, 180, 180},
       {0, -90, -90, -90, -90, 0}},
  };
  for (const Case &c : cases) {
    std::vector<double> xy = gentest::flat(c.ring);
    const Stats s = statistics(xy);
    const auto pts = gentest::points(xy.data(), int32_t(c.ring.size()));
    EXPECT_EQ(pts.front(), c.seam) << c.what;
    EXPECT_EQ(pts.back(), c.seam) << c.what;
    expect_near(s.len, c.len, "len");
    expect_near(s.dir, c.dir, "dir");
    expect_near(s.turn, c.turn, "turn");
  }
}

// From -95 to 95 the difference is 190, which becomes 190 - 360 = -170; the other way round it is
// -190 and becomes 170.
TEST_F(BuildingRingTest, TurnsAreFoldedOnceIntoPlusMinus180) {
  // The turn at corner 3 between an edge of direction d1 and one of d2.
  struct Case {
    double d1, d2, turn;
  };
  const Case cases[] = {{0, 180, 180}, {-95, 95, -170}, {95, -95, 170}, {10, 30, 20}};
  for (const Case &c : cases) {
    const double r1 = c.d1 * 3.1415926535898 / 180, r2 = c.d2 * 3.1415926535898 / 180;
    // The corner under test is the third point, so its turn is entry 2. The edge into it is 1 long
    // and the edge out of it 2.
    const Pt p2{0, 0}, p3{std::cos(r1), std::sin(r1)};
    // Straight back along the first edge exactly for the spike.
    const Pt p4 = c.d2 == 180 ? Pt{p3.x - 2, p3.y}
                              : Pt{p3.x + 2 * std::cos(r2), p3.y + 2 * std::sin(r2)};
    std::vector<double> xy = gentest::flat({{0, 0}, p2, p3, p4, {5, 5}, {0, 0}});
    const Stats s = statistics(xy);
    EXPECT_NEAR(s.turn[2], c.turn, 1e-9) << c.d1 << " -> " << c.d2;
  }
  // Both limits are kept as they are: -180 stays -180 here, and 180 stays 180 in the spike above.
  EXPECT_EQ(qxf::gen::fold_turn(190), -170);
  EXPECT_EQ(qxf::gen::fold_turn(-180), -180);
}

// Three points are one corner between two seam points. Neither the fillers nor the seam may be
// touched.
TEST_F(BuildingRingTest, StatisticsOfTooShortARingChangeNothing) {
  std::vector<double> xy = gentest::flat({{0, 0}, {1, 0}, {0, 0}});
  const int32_t n = 3;
  std::vector<double> len(3, -1), dir(3, -1), turn(3, -1);
  rngsta_(xy.data(), &n, len.data(), dir.data(), turn.data());
  EXPECT_EQ(len, std::vector<double>(3, -1));
  EXPECT_EQ(xy, gentest::flat({{0, 0}, {1, 0}, {0, 0}}));
}

// Corner k becomes the last corner and the one after it the first, with the seam halfway between
// them. For k = 3, point 3 is b, so the ring runs c, d, a, b with its seam in the middle of b and
// c.
TEST_F(BuildingRingTest, RestartPutsTheSeamOnTheEdgeThatBeganAtTheCorner) {
  const Pt s{9, 9}, a{0, 0}, b{4, 0}, c{4, 2}, d{0, 2};
  const auto mid = [](Pt p, Pt q) { return Pt{(p.x + q.x) / 2, (p.y + q.y) / 2}; };
  struct Case {
    int32_t k;
    std::vector<Pt> expected;
  };
  const std::vector<Case> cases = {
      {3, {mid(b, c), c, d, a, b, mid(b, c)}},
      {5, {mid(d, a), a, b, c, d, mid(d, a)}},  // n-1: same order, seam recomputed
      {2, {mid(a, b), b, c, d, a, mid(a, b)}},
      {1, {s, a, b, c, d, s}},  // outside 2..n-1: unchanged
      {6, {s, a, b, c, d, s}},
  };
  for (const Case &cs : cases) {
    std::vector<double> xy = gentest::flat({s, a, b, c, d, s});
    const int32_t n = 6;
    // The start s = (9, 9) lies on no edge, so a seam that was not recomputed is easy to see.
    rngrst_(xy.data(), &n, &cs.k);
    EXPECT_EQ(gentest::points(xy.data(), n), cs.expected) << "k " << cs.k;
  }
}

// Each corner keeps its offset from the old centre (2, 1), times f. With f = 0.5, (0, 0) has the
// offset (-2, -1), which halves to (-1, -0.5) and lands on (1, 0.5).
TEST_F(BuildingRingTest, ScaledBoxIsMovedToTheNewCentre) {
  const std::vector<double> box = gentest::flat({{0, 0}, {0, 2}, {4, 2}, {4, 0}, {0, 0}});
  struct Case {
    double xc, yc, f;
    std::vector<Pt> expected;
  };
  const std::vector<Case> cases = {
      {12, 11, 1, {{10, 10}, {10, 12}, {14, 12}, {14, 10}, {10, 10}}},
      {2, 1, 0.5, {{1, 0.5}, {1, 1.5}, {3, 1.5}, {3, 0.5}, {1, 0.5}}},
  };
  for (const Case &c : cases) {
    std::vector<double> out(10);
    boxscl_(box.data(), &c.xc, &c.yc, &c.f, out.data());
    EXPECT_EQ(gentest::points(out.data(), 5), c.expected);
  }
}

// The first two cases are the same square run in opposite directions. The triangle's centroid is
// the mean of its corners, (6 / 3, 3 / 3) = (2, 1).
TEST_F(BuildingRingTest, CentroidDoesNotDependOnTheOrientation) {
  struct Case {
    std::vector<Pt> ring;
    double cx, cy;
  };
  const std::vector<Case> cases = {
      {{{3, 4}, {4, 4}, {4, 5}, {3, 5}, {3, 4}}, 3.5, 4.5},
      {{{3, 4}, {3, 5}, {4, 5}, {4, 4}, {3, 4}}, 3.5, 4.5},
      {{{0, 0}, {6, 0}, {0, 3}, {0, 0}}, 2, 1},
  };
  for (const Case &c : cases) {
    const std::vector<double> xy = gentest::flat(c.ring);
    const int32_t n = int32_t(c.ring.size());
    double cx = 0, cy = 0;
    plcent_(xy.data(), &n, &cx, &cy);
    EXPECT_NEAR(cx, c.cx, 1e-12);
    EXPECT_NEAR(cy, c.cy, 1e-12);
  }
  // A ring without area has no centroid: the results stay.
  const std::vector<double> flat = gentest::flat({{0, 0}, {1, 1}, {2, 2}, {0, 0}});
  const int32_t n = 4;
  // These starting values must survive the call, so a caller has to set its own defaults
  // beforehand.
  double cx = -3, cy = -4;
  plcent_(flat.data(), &n, &cx, &cy);
  EXPECT_EQ(cx, -3);
  EXPECT_EQ(cy, -4);
}

}  // namespace
