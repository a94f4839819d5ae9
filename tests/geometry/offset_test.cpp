// Offset lines: offgen_'s mitres, cuts, caps, fold removal and vertex map,
// and the mitred offset of offpnt_, offlin_ and dloop_, on hand-worked
// cases.
#include <cmath>
#include <vector>

#include "qxbase/messages.h"
#include "qxbase/testing.hpp"
#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

class OffsetTest : public qxtest::Test {};

struct Offset {
  int32_t n = 0;
  std::vector<double> xy;  // the input after the call (offgen_ may rewrite it)
  std::vector<double> out;
  std::vector<int32_t> map;
  int32_t nout = -99;
};

Offset offset(std::vector<double> xy, double dist, double angle = -1, double tol = 0.01) {
  Offset r;
  r.n = static_cast<int32_t>(xy.size() / 2);
  r.xy = std::move(xy);
  r.out.assign(8 * r.n + 8, -99);
  r.map.assign(r.n, -99);
  offgen_(&r.n, r.xy.data(), &angle, &dist, &tol, r.out.data(), &r.nout, r.map.data());
  if (r.nout >= 0) r.out.resize(2 * r.nout);
  return r;
}

void expect_points(const Offset &r, const std::vector<double> &pts, double tol,
                   const char *what) {
  ASSERT_EQ(r.out.size(), pts.size()) << what;
  for (size_t k = 0; k < pts.size(); ++k) EXPECT_NEAR(r.out[k], pts[k], tol) << what << " " << k;
}

struct OffsetCase {
  const char *what;
  std::vector<double> xy;
  double dist;
  std::vector<double> out;
  std::vector<int32_t> map;
};

TEST_F(OffsetTest, OffsetLinesMitreCapAndMapTheirVertices) {
  const OffsetCase cases[] = {
      {"two vertices", {0, 0, 10, 0}, 2, {0, 2, 10, 2}, {1, 2}},
      {"two vertices to the right", {0, 0, 0, 5}, 1, {-1, 0, -1, 5}, {1, 2}},
      {"zero-length segment points along +x", {3, 4, 3, 4}, 2, {3, 6, 3, 6}, {1, 2}},
      {"right angle, inner side", {0, 0, 10, 0, 10, 10}, 1, {0, 1, 9, 1, 9, 10}, {1, 2, 3}},
      {"right angle, outer side", {0, 0, 10, 0, 10, 10}, -1, {0, -1, 11, -1, 11, 10}, {1, 2, 3}},
      {"spike to the left: square cap", {0, 0, 10, 0, 5, 0}, 1,
       {0, 1, 11, 1, 11, -1, 5, -1}, {1, -2, 4}},
      {"spike to the right: straight", {0, 0, 10, 0, 5, 0}, -1, {0, -1, 10, 1, 5, 1}, {1, 2, 3}},
      {"closed square, outside", {0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, -1,
       {-1, -1, 11, -1, 11, 11, -1, 11, -1, -1}, {1, 2, 3, 4, 5}},
      {"closed square, inside", {0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, 2,
       {2, 2, 8, 2, 8, 8, 2, 8, 2, 2}, {1, 2, 3, 4, 5}},
      {"dropped vertex maps to the next", {0, 0, 5, 0, 5.00001, 0, 10, 0}, 1,
       {0, 1, 5, 1, 10, 1}, {1, 2, 3, 3}},
  };
  for (const OffsetCase &c : cases) {
    const Offset r = offset(c.xy, c.dist);
    expect_points(r, c.out, 1e-6, c.what);
    EXPECT_EQ(r.map, c.map) << c.what;
  }
}

TEST_F(OffsetTest, ASharpTurnOnItsOuterSideIsCutByTwoPoints) {
  // A turn of about 174 degrees to the left; the outer side is the right.
  const std::vector<double> line = {0, 0, 10, 0, 0, 1};
  const Offset r = offset(line, -1);
  ASSERT_EQ(r.nout, 4);
  EXPECT_EQ(r.map[1], -2);
  // Both cut points lie on the line perpendicular to the bisector at the
  // cut length C = |dist| / sin(12.5 degrees) from the vertex.
  const double c = 1.0 / std::sin(0.218166156);
  // The outer bisector halves the angle between the incoming direction (0)
  // and the reversed outgoing one.
  const double bis = (std::atan2(1.0, -10.0) - M_PI) / 2.0;
  const double ux = std::cos(bis), uy = std::sin(bis);
  for (int k = 1; k <= 2; ++k) {
    const double dx = r.out[2 * k] - 10, dy = r.out[2 * k + 1] - 0;
    EXPECT_NEAR(dx * ux + dy * uy, c, 1e-5) << k;
  }
  const double a1 = (r.out[2] - 10) * -uy + r.out[3] * ux;
  const double a2 = (r.out[4] - 10) * -uy + r.out[5] * ux;
  EXPECT_NEAR(a1, -a2, 1e-5);  // symmetric about the bisector
  EXPECT_GT(std::fabs(a1), 0.1);
  // A turn of 150 degrees keeps its single mitre point.
  const double t = 150.0 * M_PI / 180.0;
  const Offset s = offset({0, 0, 10, 0, 10 + 10 * std::cos(t), 10 * std::sin(t)}, -1);
  EXPECT_EQ(s.nout, 3);
  EXPECT_EQ(s.map[1], 2);
  EXPECT_NEAR(std::hypot(s.out[2] - 10, s.out[3]), 1.0 / std::sin(15.0 * M_PI / 180.0), 1e-5);
  // With a cut angle of 5 degrees the 174-degree turn keeps one mitre too.
  const Offset w = offset(line, -1, 5);
  EXPECT_EQ(w.nout, 3);
  // A clockwise ring with a sharp first corner, offset outwards (left): the
  // corner is cut, its map entry is -1, and the ring closes on its first
  // cut point.
  const Offset ring = offset({0, 0, 10, 1, 10, -1, 0, 0}, 1);
  ASSERT_EQ(ring.nout, 5);
  EXPECT_EQ(ring.map, (std::vector<int32_t>{-1, 3, 4, 5}));
  EXPECT_EQ(ring.out[0], ring.out[8]);
  EXPECT_EQ(ring.out[1], ring.out[9]);
  EXPECT_LT(ring.out[0], -1.0);  // beyond the corner, on the outside
}

TEST_F(OffsetTest, FoldsOnTheInnerSideAreRemoved) {
  // A U two units wide offset inwards by 0.5 keeps all four corners; by 1.5
  // (more than half its width) the rays of the top corners cross and the
  // fold goes.
  const std::vector<double> u = {0, 0, 0, 10, 2, 10, 2, 0};
  const Offset narrow = offset(u, -0.5);
  expect_points(narrow, {0.5, 0, 0.5, 9.5, 1.5, 9.5, 1.5, 0}, 1e-6, "narrow");
  const Offset wide = offset(u, -1.5);
  EXPECT_LT(wide.nout, 4);
  for (int k = 0; k < wide.nout; ++k) {
    EXPECT_GE(wide.out[2 * k + 1], -1e-6);
    EXPECT_LE(wide.out[2 * k + 1], 8.5 + 1e-6);  // nothing reaches up to the fold
  }
  EXPECT_EQ(wide.map[1], wide.map[2]);  // the dropped corner maps to the next
  // A short zigzag offset far to its inner side folds away entirely: one
  // point, the first crossing of its rays, and every map entry 1.
  const Offset gone = offset({0, 0, 1, 0, 1, 1}, 20);
  ASSERT_EQ(gone.nout, 1);
  EXPECT_EQ(gone.map, (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(OffsetTest, DegenerateInputsFollowTheirRules) {
  // dist 0, or below tol / 100: the input itself, map the identity.
  for (double d : {0.0, 0.00005}) {
    const Offset r = offset({0, 0, 5, 5, 9, 1}, d);
    expect_points(r, {0, 0, 5, 5, 9, 1}, 0, "copy");
    EXPECT_EQ(r.map, (std::vector<int32_t>{1, 2, 3}));
  }
  // One vertex: nothing is written, not even nout.
  const Offset one = offset({4, 4}, 1);
  EXPECT_EQ(one.nout, -99);
  EXPECT_EQ(one.map[0], -99);
  // All vertices within tol / 100 of their predecessors: nout 0, map alone.
  const Offset tiny = offset({0, 0, 0.00001, 0, 0.00002, 0, 0.00003, 0}, 1);
  EXPECT_EQ(tiny.nout, 0);
  EXPECT_EQ(tiny.map, (std::vector<int32_t>{-99, -99, -99, -99}));
  // A closed line of three vertices is rewritten in the caller's arrays.
  const Offset back = offset({0, 0, 10, 0, 0, 0.00002}, 1);
  EXPECT_EQ(back.n, 2);
  EXPECT_EQ(back.xy[0], 0);
  EXPECT_EQ(back.xy[1], 0.00001);
  expect_points(back, {0, 1.00001, 10, 1}, 1e-3, "out and back");
  EXPECT_EQ(back.map[0], 1);
  EXPECT_EQ(back.map[1], 2);
  EXPECT_EQ(back.map[2], -99);
}

TEST_F(OffsetTest, NonFiniteInputNeitherHangsNorOverruns) {
  const double inf = INFINITY, nan = NAN;
  const std::vector<double> lines[] = {
      {0, 0, nan, 1, 5, 5, 9, 0}, {0, 0, inf, 1, 5, 5, 9, 0}, {nan, nan, nan, nan, nan, nan}};
  for (const std::vector<double> &l : lines) {
    for (double d : {1.0, -1.0, nan}) {
      const Offset r = offset(l, d);
      EXPECT_LE(r.nout, 2 * r.n);
    }
  }
}

// ---- mitred offsets ---------------------------------------------------------

TEST_F(OffsetTest, MitrePointsOfOneVertex) {
  struct Case {
    const char *what;
    std::vector<double> pts;
    double dist;
    double x, y;
  };
  const Case cases[] = {
      {"straight", {0, 0, 5, 0, 10, 0}, 1, 5, 1},
      {"right angle, inner", {0, 0, 10, 0, 10, 10}, 1, 9, 1},
      {"right angle, outer", {0, 0, 10, 0, 10, 10}, -1, 11, -1},
      {"two vertices", {0, 0, 0, 4}, 2, -2, 4},
      {"first two coincide", {3, 3, 3, 3, 3, 8}, 1, 2, 3},
      {"last two coincide", {0, 3, 3, 3, 3, 3}, 1, 3, 4},
      {"all coincide", {3, 3, 3, 3, 3, 3}, 1, 3, 3},
      {"two coincide", {1, 1, 1, 1}, 1, 1, 1},
  };
  for (const Case &c : cases) {
    const int32_t np = static_cast<int32_t>(c.pts.size() / 2);
    const double tol = 1e-6;
    double pt[2], angle = -1;
    offpnt_(c.pts.data(), &np, &c.dist, &tol, pt, &angle);
    EXPECT_NEAR(pt[0], c.x, 1e-9) << c.what;
    EXPECT_NEAR(pt[1], c.y, 1e-9) << c.what;
  }
  // A corner sharper than about 23 degrees is held at 5 dist.
  const std::vector<double> sharp = {0, 0, 10, 0, 0, 1};
  const int32_t np = 3;
  const double dist = 1, tol = 1e-6;
  double pt[2], angle;
  offpnt_(sharp.data(), &np, &dist, &tol, pt, &angle);
  EXPECT_NEAR(std::hypot(pt[0] - 10, pt[1]), 5.0, 1e-9);
  EXPECT_NEAR(std::atan2(pt[1], pt[0] - 10), angle - 2 * M_PI * (angle > M_PI), 1e-9);
  // Any other count: pts(1) and angle 0.
  const int32_t four = 4;
  offpnt_(sharp.data(), &four, &dist, &tol, pt, &angle);
  EXPECT_EQ(pt[0], 0);
  EXPECT_EQ(angle, 0);
}

struct LineCase {
  const char *what;
  std::vector<double> xy;
  double dist, mindist;
  std::vector<double> out;
};

TEST_F(OffsetTest, MitredOffsetLines) {
  const LineCase cases[] = {
      {"below mindist: a copy", {0, 0, 5, 5, 9, 1}, 0.5, 1, {0, 0, 5, 5, 9, 1}},
      {"one vertex: a copy", {2, 2}, 3, 0, {2, 2}},
      {"straight segment", {0, 0, 10, 0}, 2, 0, {0, 2, 10, 2}},
      {"right angle", {0, 0, 10, 0, 10, 10}, -1, 0, {0, -1, 11, -1, 11, 10}},
      {"closed square", {0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, 1, 0,
       {1, 1, 9, 1, 9, 9, 1, 9, 1, 1}},
      // Closed but of three vertices: offset as an open line, out along +x
      // and back; the spike's corner angle is 0, so its mitre is held at
      // 5 dist along the bisector, back along the line.
      {"closed line of three vertices", {0, 0, 10, 0, 0, 0}, 1, 0, {0, 1, 5, 0, 0, -1}},
  };
  for (const LineCase &c : cases) {
    int32_t n = static_cast<int32_t>(c.xy.size() / 2);
    std::vector<double> out(c.xy.size() + 2, -99);
    const double tol = 1e-6;
    offlin_(&n, c.xy.data(), &c.dist, &c.mindist, &tol, out.data());
    ASSERT_EQ(n, static_cast<int32_t>(c.out.size() / 2)) << c.what;
    for (size_t k = 0; k < c.out.size(); ++k) EXPECT_NEAR(out[k], c.out[k], 1e-9) << c.what;
  }
}

TEST_F(OffsetTest, OffsetLineCollapsesInnerLoopsAndDropsDuplicates) {
  // A narrow V notch offset by more than its depth to its inner side: the
  // offsets of the segments before and after the notch cross, and the loop
  // between collapses to the crossing, its duplicates dropped.
  const std::vector<double> z = {0, 0, 10, 0.3, 10.5, -0.7, 11, 0.4, 20, 0.1};
  int32_t n = 5;
  std::vector<double> out(10, -99);
  const double dist = 1, mindist = 0, tol = 1e-6;
  offlin_(&n, z.data(), &dist, &mindist, &tol, out.data());
  EXPECT_EQ(n, 4);
  // At half the distance the offsets do not cross: all five stay.
  int32_t n2 = 5;
  std::vector<double> out2(10, -99);
  const double half = 0.5;
  offlin_(&n2, z.data(), &half, &mindist, &tol, out2.data());
  EXPECT_EQ(n2, 5);
  for (int k = 1; k < n; ++k)
    EXPECT_FALSE(out[2 * k] == out[2 * k - 2] && out[2 * k + 1] == out[2 * k - 1]) << k;
  // The caller's output may be the input array.
  std::vector<double> same = {0, 0, 10, 0, 10, 10};
  n = 3;
  const double d = -1;
  offlin_(&n, same.data(), &d, &mindist, &tol, same.data());
  const double expected[6] = {0, -1, 11, -1, 11, 10};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(same[k], expected[k], 1e-9) << k;
}

TEST_F(OffsetTest, LoopRemovalTakesSmallLoopsFirstAndKeepsLongOnes) {
  // A small loop (vertices 4..6 round the crossing (14, 10) of segments 3
  // and 6, length 8) nested in a large one (vertices 2..8 round the crossing
  // (5, 0) of segments 1 and 8, length 50 once the small one is gone).
  const std::vector<double> base = {0, 0,  20, 0,  20, 10, 12, 10, 12, 12,
                                    14, 12, 14, 8, 5,  8,  5,  -2};
  const int32_t n = 9;
  const double tol = 1e-8;
  struct Case {
    double maxloop;
    std::vector<double> expected;
  };
  const Case cases[] = {
      // Both removed: the small one first, then the large one.
      {100, {0, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, -2}},
      // The small one removed, the large one kept (longer than maxloop).
      {10, {0, 0, 20, 0, 20, 10, 14, 10, 14, 10, 14, 10, 14, 8, 5, 8, 5, -2}},
      // The small one kept; the large one holds its first vertex: kept.
      {7, base},
  };
  for (const Case &c : cases) {
    std::vector<double> xy = base;
    dloop_(&n, xy.data(), &c.maxloop, &tol);
    EXPECT_EQ(xy, c.expected) << c.maxloop;
  }
  // Fewer than four vertices: nothing to do, even where segments cross.
  std::vector<double> three = {0, 0, 10, 0, 5, 0};
  const int32_t n3 = 3;
  const double maxloop = 100;
  dloop_(&n3, three.data(), &maxloop, &tol);
  EXPECT_EQ(three, (std::vector<double>{0, 0, 10, 0, 5, 0}));
}

TEST_F(OffsetTest, LoopRemovalBeyondItsWorkSpaceIsFatal) {
  std::vector<double> xy(2 * 5002);
  for (size_t k = 0; k < 5002; ++k) xy[2 * k] = static_cast<double>(k);
  const std::vector<double> before = xy;
  const double maxloop = 10, tol = 1e-8;
  int32_t n = 5002;  // 5001 segments
  dloop_(&n, xy.data(), &maxloop, &tol);
  EXPECT_EQ(xy, before);
  const auto &log = qxb::testing::messages();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().severity, QXB_FATAL);
  EXPECT_EQ(log.back().text, "Number of vertices exceeds work space (DLOOP)");
  EXPECT_NE(qxb_last_call_fatal(), 0);
  // 5000 segments are within it.
  n = 5001;
  qxb::testing::clear_messages();
  dloop_(&n, xy.data(), &maxloop, &tol);
  EXPECT_TRUE(qxb::testing::messages().empty());
}

}  // namespace
