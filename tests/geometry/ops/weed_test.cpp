// Weeding and point reduction: the Douglas-Peucker selections of reduce_ and
// dweed2_, dweed_ in place with heights, regen_ and nweed_, the twins, and
// the comparison with GEOS's Douglas-Peucker simplifier.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/ops/geos_support.hpp"
#include "qxbase/messages.h"
#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

using Keep = std::vector<int32_t>;

// Holds several ways of thinning a line against hand-worked selections, against each other and
// against GEOS. The helpers reduce, dweed2 and regen return the 1-based numbers of the kept
// vertices, and pick turns such a list into coordinates, the form in which the in-place routine
// dweed_ and the GEOS simplifier deliver their results. Each helper passes its by-value tolerance
// or target on by address, so a tolerance that reduce_ replaces does not reach the caller of
// reduce.
Keep reduce(const std::vector<double> &xy, double tol) {
  int32_t n = static_cast<int32_t>(xy.size() / 2), nkeep = -7;
  // One element at least, so that data() gives a usable pointer for an empty line too.
  Keep keep(std::max<size_t>(xy.size() / 2, 1), -9);
  reduce_(xy.data(), &n, &tol, keep.data(), &nkeep);
  // The call must have set nkeep: left at -7 it would convert to a huge size and resize would
  // throw.
  keep.resize(nkeep);
  return keep;
}

Keep dweed2(const std::vector<double> &xy, double tol) {
  int32_t n = static_cast<int32_t>(xy.size() / 2), nkeep = -7;
  Keep keep(std::max<size_t>(xy.size() / 2, 1), -9);
  dweed2_(xy.data(), &n, &tol, keep.data(), &nkeep);
  keep.resize(nkeep);
  return keep;
}

Keep regen(const std::vector<double> &xy, int32_t target) {
  int32_t n = static_cast<int32_t>(xy.size() / 2), nkeep = -7;
  Keep keep(std::max<size_t>(xy.size() / 2, 1), -9);
  regen_(xy.data(), &n, &target, keep.data(), &nkeep);
  keep.resize(nkeep);
  return keep;
}

// Vertex k starts at 2k - 2 because the numbers in keep count from 1.
std::vector<double> pick(const std::vector<double> &xy, const Keep &keep) {
  std::vector<double> out;
  for (int32_t k : keep) {
    out.push_back(xy[2 * k - 2]);
    out.push_back(xy[2 * k - 1]);
  }
  return out;
}

class WeedTest : public qxtest::Test {};

TEST_F(WeedTest, StraightLineReducesToItsEndsUnderEveryPositiveTolerance) {
  std::vector<double> line;
  for (int i = 0; i < 50; ++i) line.insert(line.end(), {1.5 * i, -0.75 * i});
  for (double tol : {1e-9, 1e-3, 0.5, 10.0, 1e6}) {
    EXPECT_EQ(reduce(line, tol), (Keep{1, 50})) << tol;
    EXPECT_EQ(dweed2(line, tol), (Keep{1, 50})) << tol;
  }
}

TEST_F(WeedTest, SelectionCasesFollowTheFarthestVertex) {
  struct Case {
    const char *what;
    std::vector<double> xy;
    double tol;
    // The two lists differ in one case only: an offset of 0.5 - 5e-11 falls short of 0.5 for
    // reduce_, but dweed2_ still accepts it because its slack reaches 1e-10 below the tolerance.
    Keep reduce_keep, dweed2_keep;
  } cases[] = {
      {"vertex at exactly the tolerance is kept", {0, 0, 1, 0.5, 2, 0}, 0.5, {1, 2, 3}, {1, 2, 3}},
      {"vertex just inside the tolerance is dropped",
       {0, 0, 1, 0.5, 2, 0},
       0.5000001,
       {1, 3},
       {1, 3}},
      {"dweed2_ keeps a vertex within its 1e-10 slack",
       {0, 0, 1, 0.5 - 5e-11, 2, 0},
       0.5,
       {1, 3},
       {1, 2, 3}},
      {"steep base measures offsets in x", {0, 0, 0.3, 5, 0, 10}, 0.25, {1, 2, 3}, {1, 2, 3}},
      {"steep base within tolerance", {0, 0, 0.3, 5, 0, 10}, 0.35, {1, 3}, {1, 3}},
      {"closed ring keeps the vertex farthest from its start first",
       {0, 0, 1, 0, 1, 1, 0, 1, 0, 0},
       1.0,
       {1, 3, 5},
       {1, 3, 5}},
      {"closed ring within tolerance keeps its two ends",
       {0, 0, 1, 0, 1, 1, 0, 1, 0, 0},
       5.0,
       {1, 5},
       {1, 5}},
      {"two split levels", {0, 0, 1, 0.004, 2, 0, 3, 0.006, 4, 0}, 0.005, {1, 4, 5}, {1, 4, 5}},
      {"two vertices", {3, 4, 5, 6}, 1.0, {1, 2}, {1, 2}},
      {"one vertex", {3, 4}, 1.0, {1}, {1}},
      {"no vertex", {}, 1.0, {}, {}},
  };
  // In the two-level case vertex 4, at 0.006 from the base, splits the line; from the new base (0,
  // 0) to (3, 0.006) vertices 2 and 3 are about 0.002 and 0.004 away, under 0.005, and go. In the
  // closed ring (1, 1) is 1.41 from the start and stays, then the other corners lie 0.71 from the
  // diagonal and go at tolerance 1.
  for (const auto &c : cases) {
    EXPECT_EQ(reduce(c.xy, c.tol), c.reduce_keep) << c.what;
    EXPECT_EQ(dweed2(c.xy, c.tol), c.dweed2_keep) << c.what;
  }
}

TEST_F(WeedTest, ReduceReplacesANonPositiveToleranceInTheCallersVariable) {
  const std::vector<double> xy{0, 0, 1, 0.004, 2, 0, 3, 0.006, 4, 0};
  for (double start : {0.0, -3.0}) {
    double tol = start;
    int32_t n = 5, nkeep = 0;
    int32_t keep[5];
    reduce_(xy.data(), &n, &tol, keep, &nkeep);
    // The replacement is the float 0.005 widened to double, a little under the decimal 0.005, and
    // it is compared exactly.
    EXPECT_EQ(tol, 0.004999999888241291);
    EXPECT_EQ(Keep(keep, keep + nkeep), (Keep{1, 4, 5}));
  }
}

TEST_F(WeedTest, Dweed2GuardsATinyToleranceForTheCallOnly) {
  // Offsets 4e-6 are below the replacement 5e-6; 6e-6 is above it.
  const std::vector<double> xy{0, 0, 1, 4e-6, 2, 0, 3, 6e-6, 4, 0};
  int32_t n = 5, nkeep = 0;
  int32_t keep[5];
  double tol = 0.0;
  dweed2_(xy.data(), &n, &tol, keep, &nkeep);
  // Unlike reduce_, this routine must not write its replacement back.
  EXPECT_EQ(tol, 0.0);
  EXPECT_EQ(Keep(keep, keep + nkeep), (Keep{1, 4, 5}));
}

TEST_F(WeedTest, ToleranceThatNoDistanceIsBelowEndsWithEveryVertexKept) {
  // A not-a-number tolerance, and dweed2_'s tolerance of exactly 1e-10 that
  // its slack makes unreachable, keep the whole line instead of running the
  // work stack down.
  std::vector<double> xy;
  for (int i = 0; i < 6; ++i) xy.insert(xy.end(), {double(i), i % 2 ? 0.5 : 0.0});
  const Keep all{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(reduce(xy, std::numeric_limits<double>::quiet_NaN()), all);
  EXPECT_EQ(dweed2(xy, std::numeric_limits<double>::quiet_NaN()), all);
  // Less the slack of 1e-10 this tolerance is 0, and no distance is below 0.
  EXPECT_EQ(dweed2(xy, 1e-10), all);
}

TEST_F(WeedTest, DweedWeedsInPlaceAndCarriesHeights) {
  std::vector<double> xy{0, 0, 1, 0.004, 2, 0, 3, 0.006, 4, 0};
  std::vector<float> z{10, 11, 12, 13, 14};
  int32_t n = 5;
  const double tol = 0.005;
  dweed_(xy.data(), &n, z.data(), &tol);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::vector<double>(xy.begin(), xy.begin() + 6),
            (std::vector<double>{0, 0, 3, 0.006, 4, 0}));
  EXPECT_EQ(std::vector<float>(z.begin(), z.begin() + 3), (std::vector<float>{10, 13, 14}));
}

TEST_F(WeedTest, DweedWithoutHeightsLeavesTheHeightArrayUntouched) {
  std::vector<double> xy{0, 0, 1, 0.004, 2, 0, 3, 0.006, 4, 0};
  // The array starts with -1 and has three floats for five vertices, so carrying heights here
  // would read past its end while the line itself shrinks to three vertices.
  float z[3] = {-1.0f, 77.0f, 88.0f};
  int32_t n = 5;
  EXPECT_EQ(dweedC(xy.data(), &n, z, 0.005), 3);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(z[0], -1.0f);
  EXPECT_EQ(z[1], 77.0f);
  EXPECT_EQ(z[2], 88.0f);
}

TEST_F(WeedTest, DweedOfALineLongerThanItsWorkSpaceMatchesTheSelection) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> xy;
  double y = 0;
  for (int i = 0; i < 5000; ++i) {
    y += u(rng);
    xy.insert(xy.end(), {i * 0.5, y});
  }
  const Keep keep = dweed2(xy, 0.8);
  std::vector<double> line = xy;
  std::vector<float> z(5000);
  // Each height is the vertex's 0-based number, exact in a float, so a kept height must equal its
  // entry in keep less 1.
  for (int i = 0; i < 5000; ++i) z[i] = float(i);
  int32_t n = 5000;
  const double tol = 0.8;
  dweed_(line.data(), &n, z.data(), &tol);
  ASSERT_EQ(n, static_cast<int32_t>(keep.size()));
  EXPECT_EQ(std::vector<double>(line.begin(), line.begin() + 2 * n), pick(xy, keep));
  for (int32_t i = 0; i < n; ++i) EXPECT_EQ(z[i], float(keep[i] - 1));
}

TEST_F(WeedTest, TwinsReturnTheKeptCount) {
  std::vector<double> xy{0, 0, 1, 0.004, 2, 0, 3, 0.006, 4, 0};
  int32_t keep[5], nkeep = 0;
  EXPECT_EQ(dweed2C(xy.data(), 5, 0.005, keep, &nkeep), 3);
  EXPECT_EQ(nkeep, 3);
}

// A zigzag about the base line y = 0 from (0, 0) to (6, 0): offsets are the
// y values 3, -1, 2, -4, 1.
const std::vector<double> kZigzag{0, 0, 1, 3, 2, -1, 3, 2, 4, -4, 5, 1, 6, 0};

TEST_F(WeedTest, RegenAlternatesSidesOfTheBaseLine) {
  // Choices in order: 5 (-4), 2 (+3), 3 (-1), 4 (+2); then no vertex below
  // the line is left, one flip finds 6 (+1), and two misses end it.
  struct Case {
    // The target counts the two ends as well. On this line one vertex is added before the count is
    // tested, so a target of 3 or less gives three vertices, and one above 7 gives all seven.
    int32_t target;
    Keep keep;
  } cases[] = {
      {-5, {1, 5, 7}},  // the count is tested after a step
      {2, {1, 5, 7}},
      {3, {1, 5, 7}},
      {4, {1, 2, 5, 7}},
      {5, {1, 2, 3, 5, 7}},
      {6, {1, 2, 3, 4, 5, 7}},
      {7, {1, 2, 3, 4, 5, 6, 7}},
      {100, {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto &c : cases) EXPECT_EQ(regen(kZigzag, c.target), c.keep) << c.target;
}

// With equal ends there is no base line, so the first choice goes by distance from the start: (1,
// 1) at 1.41 beats the other corners at 1.
TEST_F(WeedTest, RegenOfDegenerateLines) {
  struct Case {
    const char *what;
    std::vector<double> xy;
    int32_t target;
    Keep keep;
  } cases[] = {
      {"closed ring: farthest from the start", {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, 3, {1, 3, 5}},
      {"closed ring, all", {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, 9, {1, 2, 3, 4, 5}},
      {"two vertices", {0, 0, 1, 1}, 5, {1, 2}},
      {"one vertex", {2, 2}, 5, {1}},
      {"no vertex", {}, 5, {}},
  };
  for (const auto &c : cases) EXPECT_EQ(regen(c.xy, c.target), c.keep) << c.what;
}

TEST_F(WeedTest, NweedMovesTheChosenVerticesToTheFront) {
  std::vector<double> xy = kZigzag;
  int32_t n = 7, target = 4, nout = 0;
  // The choice is the one regen_ makes for target 4, vertices 1, 2, 5 and 7, moved up in line
  // order; n is left as it was and nout gives the new count.
  nweed_(xy.data(), &n, &target, &nout);
  EXPECT_EQ(n, 7);
  ASSERT_EQ(nout, 4);
  EXPECT_EQ(std::vector<double>(xy.begin(), xy.begin() + 8),
            (std::vector<double>{0, 0, 1, 3, 4, -4, 6, 0}));
}

TEST_F(WeedTest, NweedRefusesALineOfMoreThan1024VerticesAsFatal) {
  std::vector<double> xy(2 * 1025);
  for (int i = 0; i < 1025; ++i) xy[2 * i] = i, xy[2 * i + 1] = i % 3;
  const std::vector<double> before = xy;
  int32_t n = 1025, target = 10, nout = -3;
  // A refused call must leave nout at -3 and the coordinates as they were.
  nweed_(xy.data(), &n, &target, &nout);
  EXPECT_NE(qxb_last_call_fatal(), 0);
  ASSERT_FALSE(qxb::testing::messages().empty());
  const auto &m = qxb::testing::messages().back();
  EXPECT_EQ(m.severity, QXB_FATAL);
  EXPECT_EQ(m.tag, "NWEED");
  EXPECT_EQ(m.text, "TOO MANY POINTS");
  EXPECT_EQ(nout, -3);
  EXPECT_EQ(xy, before);

  // The limit itself is accepted, and this call must also clear the fatal state of the one before.
  n = 1024;
  nweed_(xy.data(), &n, &target, &nout);
  EXPECT_EQ(qxb_last_call_fatal(), 0);
  EXPECT_EQ(nout, 10);
}

// ---- comparison with GEOS -------------------------------------------------

// Lines advancing in x by about 1 with offsets below 0.3: every vertex
// projects inside the segment between any two vertices around it, so the
// distance from the line (ours) and from the segment (GEOS) agree.
std::vector<double> gentle_line(std::mt19937 &rng, int n) {
  // Vertices are more than 0.8 apart in x and differ by less than 0.6 in y, so the slope of a
  // segment stays under 0.75. For a vertex between its ends the projection term 0.8 - 0.6 * 0.75 =
  // 0.35 is then still positive at both ends.
  std::uniform_real_distribution<double> jitter(0.0, 0.2), off(-0.3, 0.3);
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) xy.insert(xy.end(), {i + jitter(rng), off(rng)});
  return xy;
}

TEST_F(WeedTest, ReductionMatchesGeosDouglasPeuckerOnRandomLines) {
  geos_support::Context geos;
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> tol_of(0.01, 0.4);
  int compared = 0;
  for (int n : {3, 10, 100, 1000}) {
    for (int round = 0; round < 40; ++round) {
      const std::vector<double> xy = gentle_line(rng, n);
      const double tol = tol_of(rng);
      auto line = geos_support::line(geos, xy);
      geos_support::Geom simple(GEOSSimplify_r(geos.get(), line.get(), tol), {geos.get()});
      const std::vector<double> expected = geos_support::coords_of(geos, simple.get());
      // Both sides only select input vertices, so the coordinates must match exactly and no
      // tolerance is needed.
      ASSERT_EQ(pick(xy, reduce(xy, tol)), expected) << "n " << n << " round " << round;
      ASSERT_EQ(pick(xy, dweed2(xy, tol)), expected) << "n " << n << " round " << round;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 160);
}

TEST_F(WeedTest, DistanceIsFromTheLineThroughTheKeptVerticesNotFromTheSegment) {
  // The middle vertex lies 1 from the line through the ends but 5.1 beyond
  // the end of the segment: the selection drops it, GEOS keeps it.
  geos_support::Context geos;
  const std::vector<double> xy{0, 0, 15, 1, 10, 0};
  EXPECT_EQ(reduce(xy, 2.0), (Keep{1, 3}));
  auto line = geos_support::line(geos, xy);
  geos_support::Geom simple(GEOSSimplify_r(geos.get(), line.get(), 2.0), {geos.get()});
  EXPECT_EQ(geos_support::coords_of(geos, simple.get()), xy);
}

}  // namespace
