// The first building-outline simplification: edge units and statistics,
// the worked outlines (four corners, a notch, closing points on straight
// sides, extra points on sides), the refusals, and a property run over
// random rings on an integer grid.
#include <cmath>
#include <random>
#include <vector>

#include "qxfeat/generalize.h"
#include "support/qxtest.hpp"

namespace {

// The routines take each argument by address and rings as flat x, y arrays whose last point
// repeats the first. redbld_ rewrites the ring and its count in place, so the tests keep a copy of
// the input to compare with.
class OutlineFirstTest : public qxtest::Test {};

TEST_F(OutlineFirstTest, EdgeUnitsRoundHalvesAwayFromZeroAndADiagonalDownHasNone) {
  // Edges from (0, 0): (dx + dy) / tol to the nearest integer.
  struct Case {
    double dx, dy, tol;
    int32_t q;
  };
  const Case cases[] = {{2.5, 0, 1, 3},   {-2.5, 0, 1, -3}, {0.4, 0, 1, 0},   {0, -0.5, 1, -1},
                        {7, -7, 1, 0},    {3, 4, 2, 4},     {0, 1.49, 1, 1},  {-0.49, 0, 1, 0}};
  for (const Case &c : cases) {
    const std::vector<double> xy = {0, 0, c.dx, c.dy, 0, 0};
    const int32_t n = 3;
    // q has n + 1 entries, since it runs from q(0) to q(n). The fillers 99 and 0 differ from the
    // expected results, so an entry left unwritten shows up.
    std::vector<int32_t> q(4, 99), flag(3, 0);
    std::vector<double> len(3), dir(3), turn(3);
    bldseg_(xy.data(), &n, &c.tol, q.data(), len.data(), dir.data(), turn.data(), flag.data());
    EXPECT_EQ(q[1], c.q) << c.dx << "," << c.dy;
    EXPECT_EQ(q[3], q[1]);  // q(n) = q(1)
    EXPECT_EQ(q[0], q[2]);  // q(0) = q(n-1)
    EXPECT_EQ(flag, std::vector<int32_t>(3, 1));
  }
  // Lengths, directions and turns of a unit square.
  const std::vector<double> sq = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
  const int32_t n = 5;
  const double tol = 1;
  std::vector<int32_t> q(6), flag(5);
  std::vector<double> len(5), dir(5), turn(5);
  bldseg_(sq.data(), &n, &tol, q.data(), len.data(), dir.data(), turn.data(), flag.data());
  // Entry 0 repeats the fourth edge and entry 5 the first, which lets a neighbour be looked up at
  // either end without wrapping. The edge down counts -1, as dx + dy is negative.
  EXPECT_EQ(q, (std::vector<int32_t>{-1, 1, 1, -1, -1, 1}));
  EXPECT_EQ(len, std::vector<double>(5, 1.0));
  // The last direction repeats the first edge. The third turn goes from 180 to -90, which is -270
  // and folds to 90; the turns at both ends of the ring stay 0.
  const double want_dir[5] = {0, 90, 180, -90, 0}, want_turn[5] = {0, 90, 90, 90, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(dir[i], want_dir[i], 1e-9) << i;
    EXPECT_NEAR(turn[i], want_turn[i], 1e-9) << i;
  }
}

struct Outline {
  const char *what;
  std::vector<double> in;
  double tol;
  int32_t s;
  int32_t status;
  std::vector<double> expected;  // empty: unchanged
};

TEST_F(OutlineFirstTest, WorkedOutlines) {
  // The seam (10, 0) is the middle of the bottom side from 0 to 20. Three cases with different
  // starting points must all end in this one ring.
  const std::vector<double> rect_seam_bottom = {10, 0, 20, 0, 20, 10, 0, 10, 0, 0, 10, 0};
  const std::vector<Outline> cases = {
      {"four corners stay, rectangular or not", {0, 0, 7, 1, 5, 4, 1, 3, 0, 0}, 1, 10, 0, {}},
      {"an extra point on a side goes; the seam lies in the longest side",
       {0, 0, 20, 0, 20, 5, 20, 10, 0, 10, 0, 0}, 1, 10, 0, rect_seam_bottom},
      {"a closing point on a straight side goes first",
       {10, 0, 20, 0, 20, 10, 0, 10, 0, 0, 10, 0}, 1, 10, 0, rect_seam_bottom},
      {"the ring restarts on its lowest horizontal edge",
       {0, 5, 0, 0, 20, 0, 20, 10, 0, 10, 0, 5}, 1, 10, 0, rect_seam_bottom},
      {"a notch of one unit on a long side goes",
       {0, 0, 30, 0, 30, 10, 20, 10, 20, 9, 19, 9, 19, 10, 0, 10, 0, 0}, 1, 10, 0,
       {15, 0, 30, 0, 30, 10, 0, 10, 0, 0, 15, 0}},
      {"three points are no building", {0, 0, 1, 0, 0, 1, 0, 0}, 1, 10, 0, {}},
      {"a tolerance of 0 leaves the ring", {0, 0, 20, 0, 20, 5, 20, 10, 0, 10, 0, 0}, 0, 10, 0,
       {}},
      {"a NaN tolerance leaves the ring", {0, 0, 20, 0, 20, 5, 20, 10, 0, 10, 0, 0},
       std::nan(""), 10, 0, {}},
  };
  for (const Outline &c : cases) {
    std::vector<double> xy = c.in;
    int32_t n = int32_t(xy.size() / 2), nout = -1, st = 9;
    // The count goes in and out through n, so the input count has to be saved before the call.
    const int32_t n_in = n;
    redbld_(xy.data(), &n, &c.tol, &nout, &c.s, &st);
    EXPECT_EQ(st, c.status) << c.what;
    // An unchanged ring is compared exactly, not within a tolerance: no coordinate may have been
    // recomputed.
    if (c.expected.empty()) {
      EXPECT_EQ(xy, c.in) << c.what;
      EXPECT_EQ(nout, n_in) << c.what;
      EXPECT_EQ(n, n_in) << c.what;
      continue;
    }
    // The vector keeps its input length, so points past nout are left over. The notch case goes
    // from 9 points to 6, and only those 6 are compared.
    ASSERT_EQ(nout, int32_t(c.expected.size() / 2)) << c.what;
    EXPECT_EQ(n, nout) << c.what;
    // Within the 1e-5 by which the intersections nudge a vertical line.
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_NEAR(xy[i], c.expected[i], 1e-5) << c.what << " value " << i;
  }
}

TEST_F(OutlineFirstTest, MoreThanFiveThousandPointsAreRefusedUntouched) {
  std::vector<double> xy;
  for (int i = 0; i < 5000; ++i) {
    const double a = i * 2 * M_PI / 5000;
    xy.push_back(std::round(1000 * std::cos(a)));
    xy.push_back(std::round(1000 * std::sin(a)));
  }
  // The closing point copies the rounded first point, so both ends are equal to the bit. With it
  // the 5000 corners make 5001 points.
  xy.push_back(xy[0]);
  xy.push_back(xy[1]);
  const std::vector<double> in = xy;
  int32_t n = 5001, nout = 0, st = 0;
  const double tol = 1;
  const int32_t s = 10;
  redbld_(xy.data(), &n, &tol, &nout, &s, &st);
  // The refusal still reports a count, that of the input, so a caller can go on using nout with
  // the untouched ring.
  EXPECT_EQ(st, -2);
  EXPECT_EQ(nout, 5001);
  EXPECT_EQ(n, 5001);
  EXPECT_EQ(xy, in);
}

TEST_F(OutlineFirstTest, RandomGridRingsEndWithAStatusAndAClosedCount) {
  // The fixed seed makes the rings repeatable, so the run number in a failure message leads back
  // to the same ring.
  std::mt19937 rng(47);
  std::uniform_int_distribution<int> count(6, 60), radius(3, 30), kind(0, 3);
  for (int run = 0; run < 1000; ++run) {
    const int n = count(rng);
    std::vector<double> xy;
    const int k = kind(rng);
    const double r0 = radius(rng);
    std::uniform_real_distribution<double> jitter(0.3, 1.0);
    for (int i = 0; i < n - 1; ++i) {
      const double a = i * 2 * M_PI / (n - 1);
      // x and y each draw their own jitter, in separate statements and before the branches below,
      // so the order of draws is fixed and the kind of ring does not alter how many are made.
      double x = std::round(r0 * jitter(rng) * std::cos(a));
      double y = std::round(r0 * jitter(rng) * std::sin(a));
      if (k == 1 && i % 2 == 1) {  // steps: reuse the previous x or y
        // The last two values of xy are the previous point, so this gives a vertical edge. i is
        // odd here, so a previous point exists.
        x = xy[xy.size() - 2];
      } else if (k == 2 && i > 0 && i % 3 == 0) {  // a diagonal edge of direction (1, -1)
        // One step right and one down makes dx + dy = 0, an edge of zero units like (7, -7) above,
        // though it has a length.
        x = xy[xy.size() - 2] + 1;
        y = xy[xy.size() - 1] - 1;
      } else if (k == 3) {  // no horizontal edges: every y differs
        y = i * 1000 + (i % 2 ? 7 : 0) - (i > (n - 1) / 2 ? 2000.0 * (i - (n - 1) / 2) : 0);
      }
      xy.push_back(x);
      xy.push_back(y);
    }
    xy.push_back(xy[0]);
    xy.push_back(xy[1]);
    // -1 and 9 are outside what the checks below accept, so a call that leaves a result unwritten
    // fails.
    int32_t nn = n, nout = -1, st = 9;
    const double tol = 1;
    const int32_t s = 10;
    redbld_(xy.data(), &nn, &tol, &nout, &s, &st);
    ASSERT_TRUE(st == 0 || st == -2) << "run " << run;
    ASSERT_GE(nout, 1) << "run " << run;
    ASSERT_LE(nout, n) << "run " << run;
    EXPECT_EQ(nn, nout);
  }
}

}  // namespace

namespace {

// Squaring turns the leaning side about its middle, so each end moves by half of length * sin(3
// degrees). For 38 that is 0.994, below tol, and for 39 it is 1.021, so the limit lies between
// these two cases.
TEST_F(OutlineFirstTest, SquaringTurnsAnEdgeThreeDegreesOffOnlyWhileItsEndsMoveLessThanTol) {
  struct Case {
    double length;
    bool turned;
  };
  const Case cases[] = {{30, true}, {38, true}, {39, false}, {60, false}};
  const double r = 3 * 3.1415926535898 / 180;
  for (const Case &c : cases) {
    // Seam, (0, 0), (50, 0), the top of a right side leaning 3 degrees, (0, top), seam.
    const double tx = 50 - c.length * std::sin(r), ty = c.length * std::cos(r);
    std::vector<double> xy = {0, ty / 2, 0, 0, 50, 0, tx, ty, 0, ty, 0, ty / 2};
    const int32_t n = 6;
    const double tol = 1, lim = 10 * tol, theta = 0;
    std::vector<int32_t> q(7), flag(6);
    std::vector<double> len(6), dir(6), turn(6);
    // This call has to come first, because it fills the lengths, directions and turns that bldsqr_
    // is given.
    bldseg_(xy.data(), &n, &tol, q.data(), len.data(), dir.data(), turn.data(), flag.data());
    // A closed square that holds every ring of the cases, whose points reach at most 50 across and
    // about 60 up.
    const std::vector<double> blanket = {-10, -10, -10, 100, 100, 100, 100, -10, -10, -10};
    bldsqr_(xy.data(), &n, nullptr, &lim, &theta, blanket.data(), len.data(), dir.data(),
            turn.data());
    // Both ends of a turned side land on the x of its middle. For length 30, tx is 48.430 and mx
    // is 49.215.
    const double mx = (50 + tx) / 2;
    if (c.turned) {
      EXPECT_NEAR(xy[4], mx, 1e-6) << c.length;
      EXPECT_NEAR(xy[6], mx, 1e-6) << c.length;
      EXPECT_NEAR(xy[7], ty, 1e-6) << c.length;
    } else {
      EXPECT_NEAR(xy[4], 50, 1e-6) << c.length;
      EXPECT_NEAR(xy[6], tx, 1e-6) << c.length;
    }
  }
}

}  // namespace
