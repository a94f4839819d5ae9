// Curve marks, squaring, corner replacement and edge shift on building
// rings.
#include <cmath>
#include <vector>

#include "qxbase/bits.h"
#include "qxfeat/generalize.h"
#include "rings_support.hpp"

namespace {

using gentest::Pt;

// A qxbase bit array for the test's life.
class Bits {
 public:
  Bits() { bitcre_(&handle_); }
  // Bits are numbered from 1; the delegated constructor creates the array before the loop sets
  // bits 1 to n to v.
  Bits(int32_t n, int32_t v) : Bits() {
    for (int32_t i = 1; i <= n; ++i) bitset_(&i, &v, &handle_);
  }
  ~Bits() { bitcls_(&handle_); }
  const int32_t *handle() const { return &handle_; }
  std::vector<int> get(int32_t n) const {
    std::vector<int> out;
    for (int32_t i = 1; i <= n; ++i) out.push_back(bitget_(&i, &handle_));
    return out;
  }

 private:
  int32_t handle_ = 0;
};

class CurvesEditsTest : public qxtest::Test {};

TEST_F(CurvesEditsTest, CurveMarksClearRunsOfThreeOrMoreGentleShortEdges) {
  // Ten points, corners 2..9; edges of length 10 turning 90 unless listed.
  struct Case {
    const char *what;
    std::vector<int> short_edges;   // corners whose edge is shorter than tol
    std::vector<int> gentle_turns;  // corners turning 10 degrees
    std::vector<int> bits;          // expected bits 1..9
    int32_t hascurves, allcurved;
  };
  // Edge k starts at corner k, so short edges 4 to 6 between gentle corners 4 to 7 make a run of
  // three, and bits 4 to 7 are cleared. Edges 4 and 5 alone are one too few. A run may pass the
  // seam: edges 8, 9 and 2 clear bits 8, 9, 2 and 3. Bit 1 stays set even when the whole ring is
  // curved, and then only allcurved is -1.
  const std::vector<Case> cases = {
      {"three pieces", {4, 5, 6}, {4, 5, 6, 7}, {1, 1, 1, 0, 0, 0, 0, 1, 1}, -1, 0},
      {"two pieces", {4, 5}, {4, 5, 6}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 0},
      {"across the seam", {8, 9, 2}, {8, 9, 2, 3}, {1, 0, 0, 1, 1, 1, 1, 0, 0}, -1, 0},
      {"all curved",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {1, 0, 0, 0, 0, 0, 0, 0, 0},
       0,
       -1},
  };
  const int32_t n = 10;
  const double tol = 1.0, unused = 0;
  for (const Case &c : cases) {
    std::vector<double> len(n, 10.0), turn(n, 90.0);
    // Both seam entries start without a turn; the gentle turns are applied later, so the
    // all-curved case overwrites them with 10.
    turn[0] = turn[n - 1] = 0;
    for (int k : c.short_edges) len[k - 1] = 0.5;
    if (c.short_edges.size() == 10) len[n - 2] = len[n - 1] = len[0] = 0.5;
    for (int k : c.gentle_turns) turn[k - 1] = 10.0;
    Bits marks;
    int32_t has = 5, all = 5;
    otgcrv_(nullptr, &n, &unused, &tol, marks.handle(), &unused, len.data(), turn.data(), &has,
            &all);
    EXPECT_EQ(marks.get(9), c.bits) << c.what;
    EXPECT_EQ(has, c.hascurves) << c.what;
    EXPECT_EQ(all, c.allcurved) << c.what;
  }
}

// A building whose right side (edge 3) leans by `lean` degrees: corners
// (0,0), (10,0), the top of the right side, (0, top).
std::vector<double> leaning(double lean) {
  const double r = lean * 3.1415926535898 / 180;
  const Pt c3{10 - 2 * std::sin(r), 2 * std::cos(r)};
  // Points 1 and 2 coincide, so the seam lies on corner 2 and the right side runs from point 3 to
  // point 4.
  return gentest::flat({{0, 0}, {0, 0}, {10, 0}, c3, {0, c3.y}, {0, 0}});
}

TEST_F(CurvesEditsTest, SquaringTurnsNearlyRightEdgesAboutTheirMidpoints) {
  const double r2 = 2 * 3.1415926535898 / 180;
  // The squared side is the vertical through the old midpoint, at x = 10 - sin(2 degrees), about
  // 9.9651. Each end moves about 0.0349 along its horizontal neighbour, so y stays 0 or top.
  const double sq_x = 10 - std::sin(r2), top = 2 * std::cos(r2);
  struct Case {
    const char *what;
    double lean;
    std::vector<int> off_bits;  // marks set to 0
    std::vector<double> blanket;  // xmin, ymin, xmax, ymax
    Pt c3, c4;                    // corners 3 and 4 afterwards
  };
  const double r5 = 5 * 3.1415926535898 / 180;
  // At 5 degrees each end would move about 0.0872, and the edge stays as it was. A cleared mark
  // stops the move at the start corner but not at the end corner. The blanket is tested per
  // corner: with ymin 0.5 the new start (9.9651, 0) is rejected while the end still moves.
  const std::vector<Case> cases = {
      {"two degrees", 2, {}, {-5, -5, 15, 10}, {sq_x, 0}, {sq_x, top}},
      {"five degrees: the ends would move too far",
       5, {}, {-5, -5, 15, 10},
       {10, 0}, {10 - 2 * std::sin(r5), 2 * std::cos(r5)}},
      {"start corner curve-marked", 2, {3}, {-5, -5, 15, 10},
       {10, 0}, {10 - 2 * std::sin(r2), top}},
      {"only the end corner curve-marked", 2, {4}, {-5, -5, 15, 10}, {sq_x, 0}, {sq_x, top}},
      {"new start corner outside the blanket", 2, {}, {-5, 0.5, 15, 10},
       {10, 0}, {sq_x, top}},
  };
  for (const Case &c : cases) {
    std::vector<double> xy = leaning(c.lean);
    const int32_t n = 6;
    std::vector<double> len(n), dir(n), turn(n);
    // otgsqr_ takes lengths, directions and turns as input, so they are computed from this case's
    // coordinates first.
    rngsta_(xy.data(), &n, len.data(), dir.data(), turn.data());
    Bits marks(n, 1);
    for (int32_t b : c.off_bits) {
      const int32_t zero = 0;
      bitset_(&b, &zero, marks.handle());
    }
    const std::vector<double> &w = c.blanket;
    const std::vector<double> blanket = gentest::flat(
        {{w[0], w[1]}, {w[0], w[3]}, {w[2], w[3]}, {w[2], w[1]}, {w[0], w[1]}});
    const double tol = 1.0, maindir = 0.0, unused = 0.0;
    otgsqr_(xy.data(), &n, &unused, &tol, marks.handle(), &maindir, blanket.data(), len.data(),
            dir.data(), turn.data());
    EXPECT_NEAR(xy[4], c.c3.x, 1e-6) << c.what;
    EXPECT_NEAR(xy[5], c.c3.y, 1e-6) << c.what;
    EXPECT_NEAR(xy[6], c.c4.x, 1e-6) << c.what;
    EXPECT_NEAR(xy[7], c.c4.y, 1e-6) << c.what;
  }
  // Calls no routine: it pins the float 0.05 widened to double. The moves of 0.0349 and 0.0872
  // above lie on either side of it.
  EXPECT_EQ(static_cast<double>(0.05f), 0.05000000074505806);
}

std::vector<double> box_ring(double x0, double y0, double x1, double y1) {
  return gentest::flat({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}});
}

// Rectangle 10 x 9 with a chamfer from (10, 8) to (9, 9); seam on the left.
const std::vector<Pt> kChamfered = {{0, 4.5}, {0, 0},  {10, 0},  {10, 8},
                                    {9, 9},   {0, 9},  {0, 4.5}};

TEST_F(CurvesEditsTest, CornerReplacementCutsBackToTheMeetingPointOfTheTwoLines) {
  struct Case {
    const char *what;
    int32_t i1, i2;
    std::vector<double> blanket, cons;  // cons: constraint ring, empty for none
    int32_t status, i2_after;
    int32_t moved;  // the point that moved, 0 for none
    Pt to;
    std::vector<int> bits;  // keep marks 1..7 afterwards
  };
  const auto big = box_ring(-5, -5, 15, 15);
  // Edge 3 lies on x = 10 and edge 5 on y = 9, so point 5 moves to (10, 9) and the mark of point 4
  // between them is cleared. With xmax 9.5 the meeting point is outside the blanket, giving -1; if
  // the constraint also contains it, -2 wins. Edge 0 counts back across the seam, and both copies
  // of the seam point, bits 1 and 7, are cleared.
  const std::vector<Case> cases = {
      {"chamfer", 3, 5, big, {}, 0, 5, 5, {10, 9}, {1, 1, 1, 0, 1, 1, 1}},
      {"meets outside the blanket", 3, 5, box_ring(-5, -5, 9.5, 15), {}, -1, 5, 0, {},
       {1, 1, 1, 1, 1, 1, 1}},
      {"inside the constraint first", 3, 5, box_ring(-5, -5, 9.5, 15),
       box_ring(9.5, 8.5, 11, 10), -2, 5, 0, {}, {1, 1, 1, 1, 1, 1, 1}},
      {"edge before the closing edge", 0, 2, big, {}, 0, 2, 2, {0, 0}, {0, 1, 1, 1, 1, 1, 0}},
      {"edge after the ring", 3, 8, big, {}, -1, 8, 0, {}, {1, 1, 1, 1, 1, 1, 1}},
      {"edge before the ring", 7, 9, big, {}, -1, 9, 0, {}, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case &c : cases) {
    std::vector<double> xy = gentest::flat(kChamfered);
    const std::vector<double> before = xy;
    const int32_t n = 7;
    Bits marks(n, 1);
    const int32_t ncons = int32_t(c.cons.size() / 2);
    // i2 is copied because the routine may change it; st starts at a value that no case expects.
    int32_t i2 = c.i2, st = 9;
    otgext_(xy.data(), &n, marks.handle(), &c.i1, &i2, c.blanket.data(),
            c.cons.empty() ? nullptr : c.cons.data(), &ncons, &st);
    EXPECT_EQ(st, c.status) << c.what;
    EXPECT_EQ(i2, c.i2_after) << c.what;
    EXPECT_EQ(marks.get(n), c.bits) << c.what;
    for (int32_t k = 1; k <= n; ++k) {
      if (k == c.moved) {
        EXPECT_NEAR(xy[2 * k - 2], c.to.x, 1e-4) << c.what;
        EXPECT_NEAR(xy[2 * k - 1], c.to.y, 1e-4) << c.what;
      } else {
        EXPECT_EQ(xy[2 * k - 2], before[2 * k - 2]) << c.what << " point " << k;
        EXPECT_EQ(xy[2 * k - 1], before[2 * k - 1]) << c.what << " point " << k;
      }
    }
  }
}

TEST_F(CurvesEditsTest, CornerReplacementPastTheSeamRaisesI2ByN) {
  // The closing edge is a chamfer from (0, 1) to (1, 0): the left side
  // (edge 5) and the bottom (edge 2) meet at (0, 0), which point 2 takes.
  std::vector<double> xy =
      gentest::flat({{0.5, 0.5}, {1, 0}, {10, 0}, {10, 9}, {0, 9}, {0, 1}, {0.5, 0.5}});
  const int32_t n = 7, i1 = 5;
  int32_t i2 = 2, st = 9, ncons = 0;
  Bits marks(n, 1);
  const auto blanket = box_ring(-5, -5, 15, 15);
  otgext_(xy.data(), &n, marks.handle(), &i1, &i2, blanket.data(), nullptr, &ncons, &st);
  EXPECT_EQ(st, 0);
  // Seen from edge 5, edge 2 lies beyond the seam, so i2 comes back as 2 + 7 = 9.
  EXPECT_EQ(i2, 9);
  EXPECT_NEAR(xy[2], 0.0, 1e-4);
  EXPECT_NEAR(xy[3], 0.0, 1e-9);
  // Points 6 and 7 lie between the two edges and lose their marks; point 1, the other copy of the
  // seam, keeps its own.
  EXPECT_EQ(marks.get(n), (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
}

// Seam, A (5, 2), B (10, 0), C (10, 10), D (0, 10), E (0, 6), seam.
const std::vector<Pt> kRun = {{2.5, 4}, {5, 2}, {10, 0}, {10, 10}, {0, 10}, {0, 6}, {2.5, 4}};

// The line y = 3 replaces the stretch from E over the seam and A to B. E moves from (0, 6) to (0,
// 3), B from (10, 0) to (10, 3), and A becomes their midpoint near (5, 3).
TEST_F(CurvesEditsTest, EdgeShiftAcrossTheSeamPutsTheNewSeamOnTheNewEdge) {
  std::vector<double> xy = gentest::flat(kRun);
  const int32_t n = 7, i1 = 0, i2 = 3, ncons = 0;
  const double px = 5, py = 3, ang = 0;
  double slope = 0;
  int32_t st = 9;
  Bits marks(n, 1);
  const auto blanket = box_ring(-5, -5, 15, 15);
  otgshf_(xy.data(), &n, marks.handle(), &px, &py, &ang, &slope, &i1, &i2, blanket.data(),
          nullptr, &ncons, &st);
  EXPECT_EQ(st, 0);
  // The slope is also an output: the 0 passed in comes back as 1e-5 in single precision, so the
  // new edge is only nearly horizontal.
  EXPECT_EQ(slope, 9.999999747378752e-06);
  EXPECT_EQ(marks.get(n), (std::vector<int>{0, 1, 1, 1, 1, 1, 1}));
  const auto pts = gentest::points(xy.data(), n);
  const Pt new_e = pts[5], new_b = pts[2];
  EXPECT_NEAR(new_e.x, 0, 1e-4);
  EXPECT_NEAR(new_e.y, 3, 1e-3);
  EXPECT_NEAR(new_b.x, 10, 1e-4);
  EXPECT_NEAR(new_b.y, 3, 1e-3);
  EXPECT_LE(std::fabs(new_b.y - new_e.y), 10 * slope + 1e-9);  // horizontal within the slope
  // Point 2 becomes the new seam and point 7 repeats it, so the ring stays closed once point 1 is
  // dropped by its cleared bit.
  EXPECT_EQ(pts[1], (Pt{(new_e.x + new_b.x) / 2, (new_e.y + new_b.y) / 2}));
  EXPECT_EQ(pts[6], pts[1]);
  EXPECT_EQ(pts[3], kRun[3]);
  EXPECT_EQ(pts[4], kRun[4]);
}

TEST_F(CurvesEditsTest, EdgeShiftInsideTheRingMovesTheTwoCornersOfTheRun) {
  struct Case {
    const char *what;
    int32_t i1, i2;
    std::vector<double> cons;
    int32_t status;
    bool moved;
  };
  // The line x = 8 meets A-B at y = 2 - 0.4 * 3 = 0.8 and C-D at y = 10. A new first corner inside
  // the constraint gives -2; the other refusals give 0, so status 0 alone does not prove that
  // anything moved.
  const std::vector<Case> cases = {
      {"moved", 2, 4, {}, 0, true},
      {"first corner in the constraint polygon", 2, 4, box_ring(7, 0, 9, 2), -2, false},
      {"second corner in the constraint polygon", 2, 4, box_ring(7, 9, 9, 11), 0, false},
      {"second edge outside the ring", 2, 7, {}, 0, false},
      {"first edge outside the ring", -1, 4, {}, 0, false},
  };
  for (const Case &c : cases) {
    std::vector<double> xy = gentest::flat(kRun);
    const int32_t n = 7, ncons = int32_t(c.cons.size() / 2);
    // The vertical line x = 8.
    const double px = 8, py = 5, ang = 90;
    // The argument is not exactly half of pi, so tan gives a huge finite slope.
    double slope = std::tan(ang * 3.1415926535898 / 180);
    int32_t st = 9;
    Bits marks(n, 1);
    const auto blanket = box_ring(-5, -5, 15, 15);
    otgshf_(xy.data(), &n, marks.handle(), &px, &py, &ang, &slope, &c.i1, &c.i2, blanket.data(),
            c.cons.empty() ? nullptr : c.cons.data(), &ncons, &st);
    EXPECT_EQ(st, c.status) << c.what;
    // The two corners move in place, so no mark is cleared even when the shift succeeds.
    EXPECT_EQ(marks.get(n), std::vector<int>(n, 1)) << c.what;
    const auto pts = gentest::points(xy.data(), n);
    if (c.moved) {
      EXPECT_NEAR(pts[2].x, 8, 1e-6);
      EXPECT_NEAR(pts[2].y, 0.8, 1e-6);  // on A-B
      EXPECT_NEAR(pts[3].x, 8, 1e-6);
      EXPECT_NEAR(pts[3].y, 10, 1e-6);  // on C-D
    } else {
      EXPECT_EQ(pts, kRun) << c.what;
    }
  }
}

}  // namespace
