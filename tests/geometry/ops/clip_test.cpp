// Clipping to a box: outcodes, Cohen-Sutherland segments, the pieces of
// boxclp_ with its capacities, the Liang-Barsky rings of clpbox_, and the
// comparison with GEOS's clip by rectangle.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/ops/geos_support.hpp"
#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

// Checks box clipping in two ways: against tables of hand-worked cases, most of them on this 10 by
// 10 box, and against independent results on random input. clip_line and clip_ring wrap boxclp_
// and clpbox_ so that tests pass and compare plain vectors of x, y pairs; clip_line also checks
// that the capacities are respected. The random lines are compared with GEOS and with pieces
// rebuilt from sgclip_ and clip_code, the random rings with GEOS by area. Boxes are given as x, y
// of one corner, then x, y of the opposite one.
const double kBox[4] = {0, 0, 10, 10};

class ClipTest : public qxtest::Test {};

TEST_F(ClipTest, OutcodesNameTheSidesBeyondTheBox) {
  // The code is a sum of bits: 8 left, 4 right, 2 below, 1 above. So (-1, -1) gives 8 + 2 = 10 and
  // (11, 11) gives 4 + 1 = 5. Points on an edge count as inside, with code 0.
  struct Case {
    double x, y;
    int32_t code;
  } cases[] = {
      {5, 5, 0},  {0, 0, 0},  {10, 10, 0},  {0, 7, 0},   {-1, 5, 8},  {11, 5, 4},
      {5, -1, 2}, {5, 11, 1}, {-1, -1, 10}, {11, 11, 5}, {-1, 11, 9}, {11, -1, 6},
  };
  for (const auto &c : cases) EXPECT_EQ(clip_code(c.x, c.y, kBox), c.code) << c.x << "," << c.y;
}

TEST_F(ClipTest, SegmentClippingReportsInsideClippedOrOutside) {
  // In "passing outside a corner" the ends have codes 8 and 1, which share no bit, so the codes
  // alone cannot reject the segment. It follows y = x + 13 and is at y = 13 when it reaches x = 0,
  // above the box.
  struct Case {
    const char *what;
    double x1, y1, x2, y2;
    int32_t status;
    double cx1, cy1, cx2, cy2;  // expected outputs (the preset 99 when untouched)
  } cases[] = {
      {"inside, unchanged", 1, 2, 9, 8, -1, 1, 2, 9, 8},
      {"wholly left", -5, 1, -1, 9, 0, 99, 99, 99, 99},
      {"across", -5, 5, 15, 5, 1, 0, 5, 10, 5},
      {"backwards across", 15, 5, -5, 5, 1, 10, 5, 0, 5},
      {"through a corner region", -5, -5, 5, 5, 1, 0, 0, 5, 5},
      {"vertical, both ends out", 3, -4, 3, 14, 1, 3, 0, 3, 10},
      {"passing outside a corner", -5, 8, 8, 21, 0, 99, 99, 99, 99},
      {"on the edge", 0, 2, 0, 8, -1, 0, 2, 0, 8},
  };
  for (const auto &c : cases) {
    double o[4] = {99, 99, 99, 99};
    // 7 is not a valid status, so a call that fails to set it is caught.
    int32_t status = 7;
    sgclip_(&c.x1, &c.y1, &c.x2, &c.y2, kBox, &o[0], &o[1], &o[2], &o[3], &status);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_DOUBLE_EQ(o[0], c.cx1) << c.what;
    EXPECT_DOUBLE_EQ(o[1], c.cy1) << c.what;
    EXPECT_DOUBLE_EQ(o[2], c.cx2) << c.what;
    EXPECT_DOUBLE_EQ(o[3], c.cy2) << c.what;
  }
}

// What boxclp_ reports: status -1 for a line wholly inside, 0 for clipped, 1 for disjoint boxes, 2
// for full output. Firsts in the table are point numbers counted from 1, so {1, 2, 3, 2} means
// points 1 to 2 and then 3 to 4. A status of -1 comes with no pieces: the caller has to use its
// own line.
struct Pieces {
  int32_t status = -99, npieces = -99;
  std::vector<int32_t> table;  // (first, count) pairs
  std::vector<double> out;
};

// The boxes in these tests stay within -4 to 10, so no clipped coordinate can be mistaken for this
// mark.
constexpr double kUnwritten = -12345.0;

// boxclp_ with outputs sized exactly to the capacities plus a guard band that
// must stay untouched.
Pieces clip_line(const std::vector<double> &xy, const double *box, int32_t maxpieces,
                 int32_t maxpts) {
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  // Negative capacities are sized as 0. The 8 extra elements form the guard band; with a capacity
  // of 0 the whole array is guard.
  std::vector<int32_t> table(2 * std::max(maxpieces, 0) + 8, -77);
  std::vector<double> out(2 * std::max(maxpts, 0) + 8, kUnwritten);
  Pieces p;
  boxclp_(&n, xy.data(), box, &maxpieces, &maxpts, &p.npieces, table.data(), out.data(), &p.status);
  for (size_t i = 2 * std::max(maxpieces, 0); i < table.size(); ++i) EXPECT_EQ(table[i], -77);
  for (size_t i = 2 * std::max(maxpts, 0); i < out.size(); ++i) EXPECT_EQ(out[i], kUnwritten);
  int32_t used = 0;
  for (int32_t k = 0; k < std::max(p.npieces, 0); ++k) {
    p.table.push_back(table[2 * k]);
    p.table.push_back(table[2 * k + 1]);
    // first + count - 1 is the number of the piece's last point. For {1, 2, 3, 2} this ends at 4,
    // so out is cut to 8 doubles; without pieces it stays 0 and out comes back empty.
    used = std::max(used, table[2 * k] + table[2 * k + 1] - 1);
  }
  p.out.assign(out.begin(), out.begin() + 2 * used);
  return p;
}

// Leaves the box through its right edge, runs outside and comes back in.
const std::vector<double> kReentering{5, 5, 15, 5, 15, 8, 5, 8};

TEST_F(ClipTest, LineClippingOutcomes) {
  // Status 1 is decided by extents, not by the line itself: {-5, 8, 8, 21} spans x -5 to 8 and y 8
  // to 21, which overlaps the box, so its miss is status 0 with an empty table, while {11, 1, 15,
  // 9} lies beyond the right side and gives 1.
  struct Case {
    const char *what;
    std::vector<double> xy;
    int32_t status;
    std::vector<int32_t> table;
    std::vector<double> out;
  } cases[] = {
      {"inside: the caller uses the whole line", {1, 1, 5, 9, 9, 1}, -1, {}, {}},
      {"disjoint boxes", {11, 1, 15, 9}, 1, {}, {}},
      {"re-entering gives a second piece at the re-entry point",
       kReentering,
       0,
       {1, 2, 3, 2},
       {5, 5, 10, 5, 10, 8, 5, 8}},
      {"box overlaps but the line misses", {-5, 8, 8, 21}, 0, {}, {}},
      {"a piece grows while its segments end inside",
       {-5, 5, 2, 5, 3, 6, 4, 5, 20, 5},
       0,
       {1, 5},
       {0, 5, 2, 5, 3, 6, 4, 5, 10, 5}},
      {"one vertex inside", {3, 3}, -1, {}, {}},
      {"one vertex outside", {30, 3}, 1, {}, {}},
      {"no vertex", {}, 1, {}, {}},
  };
  for (const auto &c : cases) {
    const Pieces p = clip_line(c.xy, kBox, 10, 20);
    EXPECT_EQ(p.status, c.status) << c.what;
    EXPECT_EQ(p.table, c.table) << c.what;
    EXPECT_EQ(p.out, c.out) << c.what;
  }
}

TEST_F(ClipTest, LineClippingAcceptsTheBoxCornersInAnyOrder) {
  // With kBox itself these are all four ways to name the box by two opposite corners, so the
  // results must equal those for kBox.
  const double corners[][4] = {{10, 10, 0, 0}, {10, 0, 0, 10}, {0, 10, 10, 0}};
  for (const auto &box : corners) {
    const Pieces p = clip_line(kReentering, box, 10, 20);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.table, (std::vector<int32_t>{1, 2, 3, 2}));
    EXPECT_EQ(p.out, (std::vector<double>{5, 5, 10, 5, 10, 8, 5, 8}));
  }
  const std::vector<double> inside{1, 1, 9, 9};
  EXPECT_EQ(clip_line(inside, corners[0], 10, 20).status, -1);
}

TEST_F(ClipTest, FullOutputDropsThePieceBeingBuiltAndNeverWritesPastTheCapacities) {
  // Clips to one piece of four points, the last at (10, 5). It needs maxpts 5, because reaching a
  // capacity already counts as full: 4 gives status 2. Likewise the two pieces of kReentering need
  // maxpieces 3.
  const std::vector<double> growing{5, 5, 6, 6, 7, 5, 20, 5};
  struct Case {
    const char *what;
    const std::vector<double> &xy;
    int32_t maxpieces, maxpts, status;
    std::vector<int32_t> table;
  } cases[] = {
      {"second piece needs a fourth point", kReentering, 10, 3, 2, {1, 2}},
      {"second piece reaches maxpieces", kReentering, 2, 20, 2, {1, 2}},
      {"room for both pieces", kReentering, 3, 5, 0, {1, 2, 3, 2}},
      {"first piece reaches maxpieces", kReentering, 1, 20, 2, {}},
      {"no room for pieces at all", kReentering, 0, 20, 2, {}},
      {"no room for points at all", kReentering, 10, 0, 2, {}},
      {"growing piece reaches maxpts at its third point", growing, 10, 3, 2, {}},
      {"growing piece reaches maxpts at its fourth point", growing, 10, 4, 2, {}},
      {"growing piece fits", growing, 10, 5, 0, {1, 4}},
  };
  for (const auto &c : cases) {
    const Pieces p = clip_line(c.xy, kBox, c.maxpieces, c.maxpts);
    EXPECT_EQ(p.status, c.status) << c.what;
    // Pieces finished before the output filled up stay in the table; the one under construction is
    // left out entirely, not shortened.
    EXPECT_EQ(p.table, c.table) << c.what;
  }
}

std::vector<double> xs_of(const std::vector<double> &xy) {
  std::vector<double> v;
  for (size_t i = 0; i < xy.size(); i += 2) v.push_back(xy[i]);
  return v;
}
std::vector<double> ys_of(const std::vector<double> &xy) {
  std::vector<double> v;
  for (size_t i = 1; i < xy.size(); i += 2) v.push_back(xy[i]);
  return v;
}

// clpbox_ on a ring given as interleaved pairs; the result as pairs too.
std::vector<double> clip_ring(const std::vector<double> &ring, const double *box) {
  const std::vector<double> x = xs_of(ring), y = ys_of(ring);
  const int32_t n = static_cast<int32_t>(x.size());
  // Clipping can add box corners, so the output may be longer than the input: the enclosing
  // triangle below goes in as 4 points and comes out as 5. The + 1 keeps the arrays non-empty for
  // n = 0.
  std::vector<double> xo(3 * n + 1), yo(3 * n + 1);
  int32_t nout = -1;
  clpbox_(&n, x.data(), y.data(), box, &nout, xo.data(), yo.data());
  std::vector<double> out;
  for (int32_t i = 0; i < nout; ++i) out.insert(out.end(), {xo[i], yo[i]});
  return out;
}

// Signed area, positive for a counter-clockwise ring. The ring must repeat its first vertex at the
// end, since no closing edge is added here. An edge run once each way cancels out, which lets
// joined rings be compared by area; an empty ring gives 0.
double shoelace(const std::vector<double> &ring) {
  double s = 0;
  for (size_t i = 2; i < ring.size(); i += 2) {
    s += ring[i - 2] * ring[i + 1] - ring[i] * ring[i - 1];
  }
  return s / 2;
}

// The edges belong to the box and there is no tolerance, so clipped points must land on them
// exactly.
bool on_or_in_box(const std::vector<double> &xy, const double *box) {
  for (size_t i = 0; i < xy.size(); i += 2) {
    if (xy[i] < box[0] || xy[i] > box[2] || xy[i + 1] < box[1] || xy[i + 1] > box[3]) return false;
  }
  return true;
}

TEST_F(ClipTest, RingClippingCases) {
  // Exact comparison fixes the starting point and direction too. The ring beside the box is beyond
  // the right side alone and spans the box's full height, so it leaves the right edge run down and
  // back up, with area 0, and not an empty result.
  struct Case {
    const char *what;
    std::vector<double> ring, out;
  } cases[] = {
      {"triangle enclosing the box gives its corners, closed",
       {-100, -100, 100, -100, 0, 100, -100, -100},
       {10, 0, 10, 10, 0, 10, 0, 0, 10, 0}},
      {"ring inside is unchanged", {1, 1, 9, 1, 5, 8, 1, 1}, {1, 1, 9, 1, 5, 8, 1, 1}},
      {"ring across the right edge, vertical edges inside and outside",
       {5, -5, 15, -5, 15, 15, 5, 15, 5, -5},
       {10, 0, 10, 10, 5, 10, 5, 0, 10, 0}},
      {"ring beyond a corner leaves nothing", {20, 20, 30, 20, 30, 30, 20, 30, 20, 20}, {}},
      {"ring beside the box leaves a flat ring on its edge",
       {20, -5, 30, -5, 30, 15, 20, 15, 20, -5},
       {10, 10, 10, 0, 10, 10}},
      {"no edges", {3, 3}, {}},
  };
  for (const auto &c : cases) EXPECT_EQ(clip_ring(c.ring, kBox), c.out) << c.what;
}

TEST_F(ClipTest, InsertPointDropsOnlyANearRepeatInBothCoordinates) {
  // The limit is strict. 1 + 1e-10 is rounded to a double whose distance from 1 is slightly above
  // 1e-10, so that point is kept as a second one.
  struct Case {
    const char *what;
    double x, y;
    int32_t nout;
  } cases[] = {
      {"same point", 1, 2, 1},
      {"within 1e-10 in both", 1 + 5e-11, 2 - 5e-11, 1},
      {"1e-10 away in x is not strictly within", 1 + 1e-10, 2, 2},
      {"far in y only", 1, 3, 2},
  };
  for (const auto &c : cases) {
    double xs[4] = {}, ys[4] = {};
    int32_t n = 0;
    insert_pt_(1, 2, &n, xs, ys);
    ASSERT_EQ(n, 1);
    insert_pt_(c.x, c.y, &n, xs, ys);
    EXPECT_EQ(n, c.nout) << c.what;
    if (n == 2) {
      EXPECT_EQ(xs[1], c.x) << c.what;
    }
  }
}

// ---- comparison with GEOS ---------------------------------------------------

TEST_F(ClipTest, LinePiecesMatchGeosClipByRectangleOnRandomLines) {
  geos_support::Context geos;
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(-10, 10);
  const double box[4] = {-4, -3, 5, 6};
  int clipped = 0;
  for (int round = 0; round < 400; ++round) {
    const int n = 2 + round % 30;
    std::vector<double> xy;
    for (int i = 0; i < 2 * n; ++i) xy.push_back(u(rng));
    const Pieces p = clip_line(xy, box, 1000, 10000);
    std::vector<std::vector<double>> ours;
    // A line wholly inside has an empty table, so the input stands in as its one piece. Status 1
    // leaves ours empty, which must match an empty GEOS result.
    if (p.status == -1) ours.push_back(xy);
    if (p.status == 0) {
      ++clipped;
      for (size_t k = 0; k < p.table.size(); k += 2) {
        // Turns the 1-based point number into an offset in doubles: first 3 starts at 2 * (3 - 1)
        // = 4.
        const auto first = p.out.begin() + 2 * (p.table[k] - 1);
        ours.emplace_back(first, first + 2 * p.table[k + 1]);
      }
    } else {
      ASSERT_NE(p.status, 2);
    }
    auto line = geos_support::line(geos, xy);
    geos_support::Geom cut(GEOSClipByRect_r(geos.get(), line.get(), box[0], box[1], box[2], box[3]),
                           {geos.get()});
    const auto theirs = geos_support::lines_of(geos, cut.get());
    ASSERT_EQ(ours.size(), theirs.size()) << "round " << round;
    for (size_t k = 0; k < ours.size(); ++k) {
      ASSERT_EQ(ours[k].size(), theirs[k].size()) << "round " << round << " piece " << k;
      for (size_t i = 0; i < ours[k].size(); ++i) {
        ASSERT_NEAR(ours[k][i], theirs[k][i], 1e-9) << "round " << round << " piece " << k;
      }
    }
  }
  // Guards against a comparison that passes because hardly any random line was really clipped.
  EXPECT_GT(clipped, 100);
}

// The pieces of a line built segment by segment from sgclip_, as boxclp_
// promises them: a piece starts at a segment's clipped start and grows by
// each next segment's clipped end while its segments end inside the box.
Pieces pieces_by_segments(const std::vector<double> &xy, const double *box) {
  Pieces p;
  // True while the last segment ended inside the box. The next segment then starts at the piece's
  // last point, which must not be stored twice.
  bool open = false;
  for (size_t i = 0; i + 3 < xy.size(); i += 2) {
    double c[4];
    int32_t s = 7;
    sgclip_(&xy[i], &xy[i + 1], &xy[i + 2], &xy[i + 3], box, &c[0], &c[1], &c[2], &c[3], &s);
    if (s == 0) {
      open = false;
      continue;
    }
    if (open) {
      ++p.table.back();
    } else {
      // Taken before the new points are added: with 4 doubles stored the piece starts at point 3.
      p.table.push_back(static_cast<int32_t>(p.out.size() / 2) + 1);
      p.table.push_back(2);
      p.out.insert(p.out.end(), {c[0], c[1]});
    }
    p.out.insert(p.out.end(), {c[2], c[3]});
    // Tests the original end, not the clipped one. A segment cut at the edge closes its piece,
    // though its clipped end has code 0; one that really ends on the edge keeps it open.
    open = clip_code(xy[i + 2], xy[i + 3], box) == 0;
  }
  return p;
}

TEST_F(ClipTest, LinePiecesAgreeWithSegmentBySegmentClippingOnWalksWithLongRunsOutside) {
  std::mt19937 rng(7);
  const double box[4] = {-3, -3, 3, 3};
  int clipped = 0;
  int outcomes[3] = {0, 0, 0};  // inside, clipped, disjoint (lines without a NaN)
  for (int round = 0; round < 300; ++round) {
    // A walk that stays beyond one side for many vertices, touches the edges
    // exactly (integer steps) and now and then has a NaN vertex.
    std::vector<double> xy;
    double x = int(rng() % 13) - 6.0, y = int(rng() % 13) - 6.0;
    // Every fourth round is short, 2 to 9 vertices, since long walks seldom stay wholly inside or
    // wholly beyond one side; the others have 2 to 401.
    const int n = round % 4 == 1 ? 2 + int(rng() % 8) : 2 + int(rng() % 400);
    for (int i = 0; i < n; ++i) {
      const bool nan_x = round % 3 == 0 && rng() % 40 == 0;
      const bool nan_y = round % 3 == 0 && rng() % 40 == 0;
      // The NaN goes into the stored vertex alone; x and y stay finite, so the walk continues from
      // where it was.
      xy.insert(xy.end(), {nan_x ? std::nan("") : x, nan_y ? std::nan("") : y});
      x += int(rng() % 3) - 1.0;
      y += int(rng() % 3) - 1.0;
    }
    const Pieces p = clip_line(xy, box, 1000, 10000);
    if (std::none_of(xy.begin(), xy.end(), [](double v) { return std::isnan(v); })) {
      // The outcome from the whole line's extent: -1 inside, 1 disjoint.
      double lo[2] = {xy[0], xy[1]}, hi[2] = {xy[0], xy[1]};
      for (size_t i = 0; i < xy.size(); ++i) {
        lo[i % 2] = std::min(lo[i % 2], xy[i]);
        hi[i % 2] = std::max(hi[i % 2], xy[i]);
      }
      const bool inside = lo[0] >= box[0] && lo[1] >= box[1] && hi[0] <= box[2] && hi[1] <= box[3];
      const bool disjoint = lo[0] > box[2] || lo[1] > box[3] || hi[0] < box[0] || hi[1] < box[1];
      // Touching counts as overlap: a line whose smallest x is exactly 3 is not disjoint from this
      // box and must give 0.
      ASSERT_EQ(p.status, inside ? -1 : disjoint ? 1 : 0) << "round " << round;
      // Maps status -1, 0, 1 to index 0, 1, 2; the assertion above has already ruled out any other
      // value.
      ++outcomes[p.status + 1];
    }
    if (p.status != 0) continue;
    ++clipped;
    const Pieces want = pieces_by_segments(xy, box);
    ASSERT_EQ(p.table, want.table) << "round " << round;
    ASSERT_EQ(p.out.size(), want.out.size()) << "round " << round;
    for (size_t i = 0; i < p.out.size(); ++i) {
      // NaN is unequal to itself, so a NaN in both places has to be accepted explicitly. Other
      // values must agree exactly, without tolerance.
      const bool same = p.out[i] == want.out[i] || (std::isnan(p.out[i]) && std::isnan(want.out[i]));
      ASSERT_TRUE(same) << "round " << round << " at " << i;
    }
  }
  EXPECT_GT(clipped, 150);
  EXPECT_GT(outcomes[0], 5);
  EXPECT_GT(outcomes[2], 5);
}

// A star-shaped ring about (cx, cy): simple, with vertices in angle order.
std::vector<double> star(std::mt19937 &rng, int n, double cx, double cy, double rmax) {
  std::uniform_real_distribution<double> r(0.2 * rmax, rmax), a(0, 2 * M_PI);
  std::vector<double> angles(n);
  for (double &t : angles) t = a(rng);
  std::sort(angles.begin(), angles.end());
  std::vector<double> ring;
  for (double t : angles) {
    const double rr = r(rng);
    ring.insert(ring.end(), {cx + rr * std::cos(t), cy + rr * std::sin(t)});
  }
  // Closes the ring, as shoelace needs. The braces copy both values before the insertion can move
  // the vector's storage.
  ring.insert(ring.end(), {ring[0], ring[1]});
  return ring;
}

TEST_F(ClipTest, RingClippingEnclosesTheAreaOfGeosClipByRectangle) {
  // The Liang-Barsky ring runs along the box edges where the polygon leaves
  // the box, so it is one ring where GEOS may give several polygons; what it
  // encloses is the same.
  geos_support::Context geos;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> c(-6, 6);
  const double box[4] = {-4, -3, 5, 6};
  for (int round = 0; round < 300; ++round) {
    // Rings of 3 to 42 vertices with radii up to 3 to 9, centred within 6 of the origin, so their
    // overlap with the box varies widely.
    const std::vector<double> ring = star(rng, 3 + round % 40, c(rng), c(rng), 3 + round % 7);
    const std::vector<double> ours = clip_ring(ring, box);
    EXPECT_TRUE(on_or_in_box(ours, box)) << "round " << round;
    if (!ours.empty()) {
      EXPECT_EQ(ours.front(), ours[ours.size() - 2]) << "round " << round;
      EXPECT_EQ(ours[1], ours.back()) << "round " << round;
    }
    auto poly = geos_support::polygon(geos, ring);
    geos_support::Geom cut(GEOSClipByRect_r(geos.get(), poly.get(), box[0], box[1], box[2], box[3]),
                           {geos.get()});
    const double expected = geos_support::area(geos, cut.get());
    // The tolerance grows with the area but stays at 1e-9 for an expected area of 0, where a
    // purely relative one would demand exact equality.
    EXPECT_NEAR(std::fabs(shoelace(ours)), expected, 1e-9 * (1 + expected)) << "round " << round;
  }
}

TEST_F(ClipTest, RingLeavingAndReenteringStaysOneRingJoinedAlongTheBoxEdge) {
  // Two prongs joined above the box: GEOS gives two polygons; the
  // Liang-Barsky ring keeps them in one ring whose edge along the top of the
  // box runs from x = 4 to 6 and back again, enclosing nothing there.
  geos_support::Context geos;
  const std::vector<double> ring{2, 5, 4, 5, 4, 15, 6, 15, 6, 5, 8, 5, 8, 20, 2, 20, 2, 5};
  const std::vector<double> ours = clip_ring(ring, kBox);
  EXPECT_EQ(ours, (std::vector<double>{2, 5, 4, 5, 4, 10, 6, 10, 6, 5, 8, 5, 8, 10, 2, 10, 2, 5}));
  // Inside the box each prong is 2 wide and 5 high, so the area is 10 + 10; the stretch from x = 4
  // to 6 along the top is run both ways and adds nothing.
  EXPECT_DOUBLE_EQ(shoelace(ours), 20.0);
  auto poly = geos_support::polygon(geos, ring);
  geos_support::Geom cut(GEOSClipByRect_r(geos.get(), poly.get(), 0, 0, 10, 10), {geos.get()});
  EXPECT_EQ(GEOSGetNumGeometries_r(geos.get(), cut.get()), 2);
  EXPECT_DOUBLE_EQ(geos_support::area(geos, cut.get()), 20.0);
}

}  // namespace
