// The second building-outline simplification: its statuses and refusals,
// the rectangle fallback, wholly curved rings, a property run over random
// rectilinear outlines with small steps and over degenerate rings, and a
// table of small shapes (chamfers, dents, steps, slots, tabs, zigzags,
// staircases, curves, notches, narrow passages) with the rings they become.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "qxbase/memory.h"
#include "qxfeat/generalize.h"
#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

// The tests build a ring with building(), pass it through run() and judge the copy that comes
// back. Status alone does not tell whether a ring was simplified: 0 and -3 both occur with an
// unchanged ring, so the tests also look at the count or compare the points.
class OutlineSecondTest : public qxtest::Test {};

// A building ring: the corners, then the seam point (set by the routine)
// in front and behind.
std::vector<double> building(const std::vector<double> &corners) {
  // The two zeros hold the place of the seam, so the corners become points 2 to n-1, the range
  // corner_set reads. At least one corner is needed, and n is the number of corners plus 2.
  std::vector<double> xy = {0, 0};
  xy.insert(xy.end(), corners.begin(), corners.end());
  xy.insert(xy.end(), {0, 0});
  const std::size_t k = corners.size() / 2;
  // The seam is the middle of the edge from the last corner back to the first. For the corners (0,
  // 0), (30, 0), (30, 20), (0, 20) it is (0, 10).
  const double sx = (corners[0] + corners[2 * k - 2]) / 2, sy = (corners[1] + corners[2 * k - 1]) / 2;
  xy[0] = xy[xy.size() - 2] = sx;
  xy[1] = xy[xy.size() - 1] = sy;
  return xy;
}

// Only the first n points are measured. That matters for results, whose vector keeps the input
// length while the ring in it may be shorter.
double area(const std::vector<double> &xy, int32_t n) { return plarea_(xy.data(), &n); }

// A memory list whose item 1 holds the constraint ring after 8 bytes.
class Constraint {
 public:
  Constraint(const std::vector<double> &ring, int32_t extra_words = 0) {
    // Sizes count 4-byte words: 2 in front and 2 for each double. Five points need 2 + 20 = 22
    // words. extra_words is taken off this sum, so a value of 2 leaves an item of 20.
    const int32_t words = 2 + int32_t(ring.size()) * 2 - extra_words;
    int32_t st = 0;
    memcre_(&h_, &words, &st);
    std::vector<int32_t> item(words, 0);
    // The copy stops at the end of the item. With 20 words there is room for 72 of the 80 bytes of
    // five points, and the last y is left out.
    std::memcpy(item.data() + 2, ring.data(),
                std::min(ring.size() * 8, std::size_t(words - 2) * 4));
    const int32_t one = 1;
    memput_(&h_, &one, item.data());
  }
  // The object owns its list and deletes it here, so it has to outlive every run that uses its
  // handle. It must not be copied, since both copies would delete the same list.
  ~Constraint() { memdel_(&h_); }
  const int32_t *handle() const { return &h_; }

 private:
  int32_t h_ = 0;
};

// The starting values are no valid results: the tests accept 0, -2, -3 and -9 as status and counts
// from 1 up. After a run xy still has the input length, and only its first nout points form the
// ring.
struct Out {
  std::vector<double> xy;
  int32_t nout = -1, status = 7;
};

// The ring is taken by value because the routine writes into it; the caller's ring stays as it was
// and can be compared with the result.
Out run(std::vector<double> xy, double tol, double minarea = 0, const int32_t *mem = nullptr,
        int32_t ncons = 0) {
  Out o;
  // Without a constraint the routine gets the address of a zero handle together with a count of 0,
  // not a null pointer.
  const int32_t n = int32_t(xy.size() / 2), none = 0;
  redotg_(xy.data(), &n, &tol, &minarea, &o.nout, mem ? mem : &none, &ncons, &o.status);
  o.xy = std::move(xy);
  return o;
}

// Three separate reasons are tried: too many points, an area below the minimum, and a constraint
// item that cannot hold the stated number of points.
TEST_F(OutlineSecondTest, RefusalsLeaveTheRingUntouched) {
  const std::vector<double> rect = building({0, 0, 30, 0, 30, 20, 0, 20});
  {
    std::vector<double> big;
    // The loop runs to 5000 inclusive while the angle is divided by 5000, so the last point
    // returns to the first within rounding and the ring has 5001 points.
    for (int i = 0; i < 5001; ++i) {
      const double a = i * 2 * M_PI / 5000;
      big.insert(big.end(), {100 * std::cos(a), 100 * std::sin(a)});
    }
    const Out o = run(big, 1);
    EXPECT_EQ(o.status, -9);
    EXPECT_EQ(o.nout, 5001);
  }
  {
    const Out o = run(rect, 1, 1000);  // area 600 below 1000
    EXPECT_EQ(o.status, -9);
    EXPECT_EQ(o.nout, 6);
    EXPECT_EQ(o.xy, rect);
  }
  {
    // The polygon spans 40 to 50 and lies clear of the 30 x 20 building, so its position gives no
    // ground for the refusal; only the length of the item does.
    Constraint shortitem({40, 40, 40, 50, 50, 50, 50, 40, 40, 40}, 2);
    const Out o = run(rect, 1, 0, shortitem.handle(), 5);
    EXPECT_EQ(o.status, -9) << "an item too short for its ncons points";
    EXPECT_EQ(o.xy, rect);
  }
}

// Each edge is 2 * 5 * sin(4.5 degrees) = 0.785 long, below tol, so every edge counts as short.
// The ring still returns with status 0 and the same points, which shows that 0 does not mean that
// something was simplified.
TEST_F(OutlineSecondTest, AWhollyCurvedRingComesBackUnchanged) {
  std::vector<double> corners;
  for (int i = 0; i < 40; ++i) {
    const double a = -i * 2 * M_PI / 40;  // clockwise, edges of about 0.8
    corners.insert(corners.end(), {5 * std::cos(a), 5 * std::sin(a)});
  }
  const std::vector<double> ring = building(corners);
  const Out o = run(ring, 1.0);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.nout, int32_t(ring.size() / 2));
  EXPECT_EQ(o.xy, ring);
}

TEST_F(OutlineSecondTest, ASmallCompactBuildingBecomesARectangleOfTheSameArea) {
  // 10 x 3 with a notch; tol 4 is above the shorter side.
  const std::vector<double> ring =
      building({0, 0, 4, 0, 4, 0.5, 5, 0.5, 5, 0, 10, 0, 10, 3, 0, 3});
  const int32_t n = int32_t(ring.size() / 2);
  // The notch takes 1 x 0.5 from 10 x 3, so the area to keep is 29.5.
  const double a0 = area(ring, n);
  const Out o = run(ring, 4.0);
  EXPECT_EQ(o.status, -3);
  // Four corners and the closing point. The later reads up to xy[9] rely on this count.
  ASSERT_EQ(o.nout, 5);
  EXPECT_NEAR(area(o.xy, 5), a0, 1e-6 * a0);
  EXPECT_NEAR(o.xy[0], o.xy[8], 1e-12);
  EXPECT_NEAR(o.xy[1], o.xy[9], 1e-12);
  // A constraint polygon around one of the rectangle's corners refuses it.
  Constraint cons({9, -1, 9, 1, 11, 1, 11, -1, 9, -1});
  const Out refused = run(ring, 4.0, 0, cons.handle(), 5);
  // The status is -3 here as well as for the rectangle written above. What tells the two apart is
  // the count, 5 there and n here, and the untouched points.
  EXPECT_EQ(refused.status, -3);
  EXPECT_EQ(refused.nout, n);
  EXPECT_EQ(refused.xy, ring);
}

TEST_F(OutlineSecondTest, ASmallStepInALongWallIsFlattened) {
  // 40 x 20 with a step of 0.5 in the bottom wall at x = 20; tol 1.
  const std::vector<double> ring =
      building({0, 0, 20, 0, 20, 0.5, 40, 0.5, 40, 20, 0, 20});
  const int32_t n = int32_t(ring.size() / 2);
  const Out o = run(ring, 1.0);
  ASSERT_TRUE(o.status == 0 || o.status == -3) << o.status;
  ASSERT_LT(o.nout, n) << "the step's two corners go";
  // The bounds are wide, as they are only to catch a ring that collapsed or blew up. The input
  // area is 800 - 20 * 0.5 = 790.
  const double r = area(o.xy, o.nout) / area(ring, n);
  EXPECT_GT(r, 0.6);
  EXPECT_LT(r, 1.6);
  // Compared exactly: both ends of the ring must hold the same value, not two results that nearly
  // agree.
  EXPECT_EQ(o.xy[0], o.xy[2 * o.nout - 2]);
  EXPECT_EQ(o.xy[1], o.xy[2 * o.nout - 1]);
}

// A rectilinear outline: a rectangle whose sides carry random steps of
// 0.2..0.8 tol (clockwise).
std::vector<double> stepped(std::mt19937 &rng, double tol) {
  std::uniform_real_distribution<double> side(10, 60), hop(0.2, 0.8), gap(2, 10);
  std::uniform_int_distribution<int> coin(0, 1);
  const double w = side(rng), h = side(rng);
  // The outline starts with the left side going up, which makes it clockwise.
  std::vector<double> c = {0, 0, 0, h};
  double x = 0, y = h;
  // A gap is at most 10, so with 12 left a step always stays about 2 or more short of the right
  // side. A width of 12 or less gives a plain rectangle.
  while (x + 12 < w) {  // top side, left to right, with steps
    x += gap(rng);
    // The two points inserted in each round share their x and differ in y, which makes the short
    // vertical edge of a step.
    c.insert(c.end(), {x, y});
    y += (coin(rng) ? 1 : -1) * hop(rng) * tol;
    c.insert(c.end(), {x, y});
  }
  c.insert(c.end(), {w, y, w, 0});
  return building(c);
}

TEST_F(OutlineSecondTest, RandomAndDegenerateOutlinesEndWithAKnownStatus) {
  std::mt19937 rng(54);
  std::vector<std::vector<double>> rings;
  for (int i = 0; i < 200; ++i) rings.push_back(stepped(rng, 1.0));
  rings.push_back(building({0, 0, 10, 0, 20, 0, 30, 0}));                      // zero area
  rings.push_back(building({0, 0, 0, 10, 10, 10, 10, 0, 5, 0, 5, -30, 5, 0}));  // a spike
  rings.push_back(building({0, 0, 0, 10, 0, 10, 10, 10, 10, 10, 10, 0}));        // duplicates
  rings.push_back(building({0, 0, 0, 5, 0, 10, 10, 10, 10, 5, 10, 0}));          // collinear
  int written = 0;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const int32_t n = int32_t(rings[r].size() / 2);
    const auto t0 = std::chrono::steady_clock::now();
    const Out o = run(rings[r], 1.0);
    // The time is looked at after the call returns, so this catches a ring that is slow to finish,
    // not one that never does.
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(secs, 2.0) << "ring " << r;
    ASSERT_TRUE(o.status == 0 || o.status == -2 || o.status == -3 || o.status == -9)
        << "ring " << r << " status " << o.status;
    // The count is checked first because the closing point is then read at 2 * nout - 2.
    ASSERT_GE(o.nout, 1);
    ASSERT_LE(o.nout, n);
    // The points are compared because an unchanged ring can come back with status 0 too.
    if (o.xy != rings[r]) {  // a result was written
      ++written;
      EXPECT_EQ(o.xy[0], o.xy[2 * o.nout - 2]) << "ring " << r;
      EXPECT_EQ(o.xy[1], o.xy[2 * o.nout - 1]) << "ring " << r;
      // For the zero-area ring this would divide by 0, and neither NaN nor infinity passes both
      // bounds, so that ring has to come back unchanged.
      const double ratio = area(o.xy, o.nout) / area(rings[r], n);
      EXPECT_GT(ratio, 0.6) << "ring " << r;
      EXPECT_LT(ratio, 1.6) << "ring " << r;
    }
  }
  EXPECT_GT(written, 150) << "most stepped outlines are simplified";
}

}  // namespace

namespace {

// Rounding to the grid makes corners coincide and edges cross or fold back. With r0 = 3 there are
// only 7 x 7 = 49 grid points for up to 80 corners, so repeats are certain there. Shape and area
// are not judged, just the status and the count.
TEST_F(OutlineSecondTest, IrregularGridRingsNeverReadOutsideTheRing) {
  std::mt19937 rng(5454);
  std::uniform_int_distribution<int> count(6, 80), radius(3, 40);
  std::uniform_real_distribution<double> jitter(0.4, 1.0), tol(0.3, 6.0);
  for (int run_no = 0; run_no < 400; ++run_no) {
    const int k = count(rng);
    const double r0 = radius(rng);
    std::vector<double> corners;
    for (int i = 0; i < k; ++i) {
      const double a = -i * 2 * M_PI / k;
      double x = std::round(r0 * jitter(rng) * std::cos(a));
      double y = std::round(r0 * jitter(rng) * std::sin(a));
      if (i % 3 == 1) x = corners[corners.size() - 2];  // rectilinear bits
      corners.insert(corners.end(), {x, y});
    }
    const std::vector<double> ring = building(corners);
    const int32_t n = int32_t(ring.size() / 2);
    const Out o = run(ring, tol(rng));
    ASSERT_TRUE(o.status == 0 || o.status == -2 || o.status == -3 || o.status == -9)
        << "run " << run_no << " status " << o.status;
    ASSERT_GE(o.nout, 1);
    ASSERT_LE(o.nout, n);
  }
}

}  // namespace

namespace {

// The corners of a written building ring (points 2..n-1), for comparing
// results whatever corner the routine restarted the ring at.
std::vector<std::pair<double, double>> corner_set(const std::vector<double> &xy, int32_t n) {
  std::vector<std::pair<double, double>> c;
  // Points are counted from 1, so point i starts at 2 * i - 2, and the seam at both ends is left
  // out. Rounding to 1e-4 allows an exact comparison, and adding 0.0 turns -0 into 0. After
  // sorting, the order of the corners round the ring is no longer known, so it is not tested.
  for (int32_t i = 2; i <= n - 1; ++i)
    c.emplace_back(std::round(xy[2 * i - 2] * 1e4) / 1e4 + 0.0, std::round(xy[2 * i - 1] * 1e4) / 1e4 + 0.0);
  std::sort(c.begin(), c.end());
  return c;
}

// A 20 x 10 rectangle whose corner (20, 10) is rounded by six edges of an
// arc of radius r (counter-clockwise).
std::vector<double> rounded_corner(double r) {
  // The arc begins at (20, 10 - r), passes five points 15 degrees apart and ends at (20 - r, 10).
  // For r = 0.5 the chord is 0.5 * sqrt(2) = 0.707, below the tolerance of 1.
  std::vector<double> c = {0, 0, 20, 0, 20, 10 - r};
  for (int i = 1; i <= 5; ++i) {
    const double a = i * 15 * M_PI / 180;
    c.insert(c.end(), {20 - r + r * std::cos(a), 10 - r + r * std::sin(a)});
  }
  c.insert(c.end(), {20 - r, 10, 0, 10});
  return c;
}

// Each small shape of an outline on its own, tol 1: the input ring and the
// corners of the ring that comes back.
TEST_F(OutlineSecondTest, EachSmallShapeOfAnOutlineBecomesItsSimplifiedRing) {
  const double r = std::sqrt(0.08);  // a 0.4 edge at 45 degrees spans 0.2828 each way
  struct Case {
    const char *what;
    std::vector<double> corners;  // counter-clockwise
    std::vector<std::pair<double, double>> expected;
  };
  // Expected corners are listed by x and then y, as corner_set sorts them; a list in ring order
  // would not match.
  const std::vector<std::pair<double, double>> box30 = {{0, 0}, {0, 20}, {30, 0}, {30, 20}};
  const std::vector<std::pair<double, double>> box20 = {{0, 0}, {0, 10}, {20, 0}, {20, 10}};
  // Some expected values worked out. Equal edges at 0 and 0.5 meet at 0.25. The zigzag gives (10 *
  // 0 + 5 * 0.4 + 5 * 0 + 20 * 0.4) / 40 = 0.25. In the irregular staircase the mean tread is
  // (14.2 - 10) / 2 = 2.1, so the risers stand at 14.2 - 1.05 = 13.15 and 13.15 - 2.1 = 11.05. The
  // diagonal rises 0.5 per 0.8 through the middles of the steps, from (19.6, 0) to 4.4 * 0.625 =
  // 2.75 at x = 24.
  const std::vector<Case> cases = {
      {"a slot 0.4 wide and 0.8 deep with right-angle mouths goes whole",
       {0, 0, 20, 0, 20, 10, 10.2, 10, 10.2, 9.2, 9.8, 9.2, 9.8, 10, 0, 10}, box20},
      {"a slot with oblique mouths loses its bottom corners, the mouths fall in line",
       {0, 0, 20, 0, 20, 10, 10.4, 10, 10.4 - r, 10 - r, 10.1 - r, 10 - r, 10.1, 10, 0, 10}, box20},
      {"an outward U 0.4 wide and 0.8 high goes whole",
       {0, 0, 20, 0, 20, 10, 10.2, 10, 10.2, 10.8, 9.8, 10.8, 9.8, 10, 0, 10}, box20},
      {"three equal steps spanning 2.4 across become two steps of 1.2",
       {0, 0, 10, 0, 10, 0.8, 12, 0.8, 12, 1.6, 14, 1.6, 14, 2.4, 16, 2.4, 16, 20, 0, 20},
       {{0, 0}, {0, 20}, {11, 0}, {11, 1.2}, {13, 1.2}, {13, 2.4}, {16, 2.4}, {16, 20}}},
      {"an irregular staircase is rebuilt backwards from its end as equal steps",
       {0, 0, 10, 0, 10, 0.7, 12, 0.7, 12, 1.6, 14.2, 1.6, 14.2, 2.4, 16.2, 2.4, 16.2, 20, 0, 20},
       {{0, 0}, {0, 20}, {11.05, 0}, {11.05, 1.2}, {13.15, 1.2}, {13.15, 2.4}, {16.2, 2.4},
        {16.2, 20}}},
      {"a curved corner whose chord is below tol becomes a right angle", rounded_corner(0.5),
       box20},
      {"a short edge across an inner corner between two right turns of 45 is cut",
       {0, 0, 20, 0, 20, 10, 10.35, 10, 10, 10.35, 10, 20, 0, 20},
       {{0, 0}, {0, 20}, {10, 10}, {10, 20}, {20, 0}, {20, 10}}},
      {"a passage 0.4 wide into a courtyard is opened by half the tolerance",
       {0, 0, 20, 0, 20, 20, 10.2, 20, 10.2, 15, 15, 15, 15, 5, 5, 5, 5, 15, 9.8, 15, 9.8, 20, 0, 20},
       {{0, 0}, {0, 20}, {5, 5}, {5, 15}, {9.3, 15}, {9.3, 20}, {10.2, 15}, {10.2, 20}, {15, 5},
        {15, 15}, {20, 0}, {20, 20}}},
      {"a chamfer of 0.5 tol becomes a right angle",
       {0, 0, 29.65, 0, 30, 0.35, 30, 20, 0, 20}, box30},
      {"a triangular dent of two 0.4 tol edges goes whole",
       {0, 0, 10, 0, 10 + r, r, 10 + 2 * r, 0, 30, 0, 30, 20, 0, 20}, box30},
      {"a step between edges of 30 and 10 goes onto the longer one",
       {0, 0, 30, 0, 30, 0.5, 40, 0.5, 40, 20, 0, 20},
       {{0, 0}, {0, 20}, {40, 0}, {40, 20}}},
      {"a step between equal edges goes through its middle",
       {0, 0, 20, 0, 20, 0.5, 40, 0.5, 40, 20, 0, 20},
       {{0, 0.25}, {0, 20}, {40, 0.25}, {40, 20}}},
      {"a zigzag of 0.4 tol steps goes onto the length-weighted mean line",
       {0, 0, 10, 0, 10, 0.4, 15, 0.4, 15, 0, 20, 0, 20, 0.4, 40, 0.4, 40, 20, 0, 20},
       {{0, 0.25}, {0, 20}, {40, 0.25}, {40, 20}}},
      {"a staircase of five equal steps becomes one diagonal edge",
       {0, 0, 20, 0, 20, 0.5, 20.8, 0.5, 20.8, 1, 21.6, 1, 21.6, 1.5, 22.4, 1.5, 22.4, 2, 23.2, 2,
        23.2, 2.5, 24, 2.5, 24, 20, 0, 20},
       {{0, 0}, {0, 20}, {19.6, 0}, {24, 2.75}, {24, 20}}},
  };
  for (const Case &c : cases) {
    const std::vector<double> ring = building(c.corners);
    const Out o = run(ring, 1.0);
    EXPECT_TRUE(o.status == 0 || o.status == -3) << c.what << " " << o.status;
    EXPECT_EQ(corner_set(o.xy, o.nout), c.expected) << c.what;
  }
}

// The same kind of polygon makes the rectangle fallback give up, but flattening a zigzag goes
// ahead although its new corner falls inside.
TEST_F(OutlineSecondTest, AZigzagIsFlattenedWhateverTheConstraintPolygonHolds) {
  const std::vector<double> ring = building(
      {0, 0, 10, 0, 10, 0.4, 15, 0.4, 15, 0, 20, 0, 20, 0.4, 40, 0.4, 40, 20, 0, 20});
  // The flattened wall's new corner (0, 0.25) lies inside the constraint.
  Constraint cons({-0.5, 0.1, 0.5, 0.1, 0.5, 0.4, -0.5, 0.4, -0.5, 0.1});
  const Out free = run(ring, 1.0), held = run(ring, 1.0, 0, cons.handle(), 5);
  EXPECT_EQ(held.status, free.status);
  EXPECT_EQ(corner_set(held.xy, held.nout), corner_set(free.xy, free.nout));
  // The fixed list is needed as well: two runs that both left the ring alone would also agree with
  // each other.
  EXPECT_EQ(corner_set(held.xy, held.nout),
            (std::vector<std::pair<double, double>>{{0, 0.25}, {0, 20}, {40, 0.25}, {40, 20}}));
}

}  // namespace
