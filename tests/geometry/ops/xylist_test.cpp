// The 500-point XY_List and the EDGE_ tests: list operations at their
// limits, area, point-in-polygon by the upper-end rule, clipping to a box.
#include <cmath>
#include <random>
#include <vector>

#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

// Exercises a list of float points with a fixed capacity of 500, and the tests on single edges.
// list_of fills a list directly and filled goes through XY_Insert, while points_of reads the
// counted points back as a flat array for comparison. Random rings set the single-precision box
// clipper against clpbox_, which works in doubles. The edge cases at the end spell out the same
// upper-end rule for one edge that the polygon cases show for whole rings.
class XyListTest : public qxtest::Test {};

XY_List list_of(const std::vector<float> &xy) {
  XY_List l;
  XY_Init(&l);
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    // Written directly and not through XY_Insert, so near repeats of a point stay in; the caller
    // must pass no more than 500 points.
    l.x[l.count] = xy[i];
    l.y[l.count] = xy[i + 1];
    ++l.count;
  }
  return l;
}

std::vector<float> points_of(const XY_List &l) {
  std::vector<float> v;
  for (int32_t i = 0; i < l.count; ++i) v.insert(v.end(), {l.x[i], l.y[i]});
  return v;
}

XY_List filled(int32_t n) {
  XY_List l;
  XY_Init(&l);
  for (int32_t i = 0; i < n; ++i) XY_Insert(&l, float(i), float(i % 7));
  return l;
}

TEST_F(XyListTest, InsertDropsNearRepeatsOfTheLastPointAndStopsAt500) {
  struct Case {
    const char *what;
    float x, y;
    int32_t count;
  } cases[] = {
      {"the same point", 1.0f, 2.0f, 1},
      {"1e-7 away in both", 1.0f + 1e-7f, 2.0f + 1e-7f, 1},
      {"1e-7 away in x, far in y", 1.0f + 1e-7f, 2.5f, 2},
      {"2e-6 away in both", 1.0f + 2e-6f, 2.0f + 2e-6f, 2},
  };
  // A point is dropped only when both coordinates are close to the last one, as the case that is
  // near in x but far in y shows.
  for (const auto &c : cases) {
    XY_List l;
    XY_Init(&l);
    XY_Insert(&l, 1.0f, 2.0f);
    XY_Insert(&l, c.x, c.y);
    EXPECT_EQ(l.count, c.count) << c.what;
  }
  XY_List l = filled(499);
  ASSERT_EQ(l.count, 499);
  XY_Insert(&l, -1.0f, -1.0f);
  EXPECT_EQ(l.count, 500);
  EXPECT_EQ(l.x[499], -1.0f);
  XY_Insert(&l, -2.0f, -2.0f);
  EXPECT_EQ(l.count, 500);
  EXPECT_EQ(l.x[499], -1.0f);
}

// One slot stays free: 499 + 1 would reach 500 and is refused, while 498 + 1 is taken. XY_Insert
// by contrast does use the last slot.
TEST_F(XyListTest, AppendNeverFillsTheListCompletely) {
  const XY_List one = list_of({-3, -3});
  XY_List l = filled(499);
  XY_Append(&l, &one);
  EXPECT_EQ(l.count, 499);
  l = filled(498);
  XY_Append(&l, &one);
  ASSERT_EQ(l.count, 499);
  EXPECT_EQ(l.x[498], -3.0f);
  XY_List self = list_of({1, 2, 3, 4});
  // Source and target are the same list, so the number of points to copy must not grow with the
  // target's count.
  XY_Append(&self, &self);
  EXPECT_EQ(points_of(self), (std::vector<float>{1, 2, 3, 4, 1, 2, 3, 4}));
}

TEST_F(XyListTest, InsertAfterCountsPositionsFromZero) {
  const std::vector<float> abc{1, 1, 2, 2, 3, 3};
  struct Case {
    int32_t index;
    std::vector<float> result;
  } cases[] = {
      {-1, {9, 9, 1, 1, 2, 2, 3, 3}}, {0, {1, 1, 9, 9, 2, 2, 3, 3}},
      {2, {1, 1, 2, 2, 3, 3, 9, 9}},  // count - 1: last
      {3, {1, 1, 2, 2, 3, 3}},        // count: refused
      {-2, {1, 1, 2, 2, 3, 3}},       // below -1: refused
  };
  for (const auto &c : cases) {
    XY_List l = list_of(abc);
    XY_Insert_After(&l, c.index, 9, 9);
    EXPECT_EQ(points_of(l), c.result) << c.index;
  }
  XY_List full = filled(500);
  XY_Insert_After(&full, 0, 9, 9);
  EXPECT_EQ(full.count, 500);
  EXPECT_EQ(full.x[1], 1.0f);
}

TEST_F(XyListTest, ReversePopCopyAndTranslate) {
  XY_List l = list_of({1, 1, 2, 2, 3, 3});
  XY_Reverse(&l);
  EXPECT_EQ(points_of(l), (std::vector<float>{3, 3, 2, 2, 1, 1}));
  XY_List even = list_of({1, 1, 2, 2});
  XY_Reverse(&even);
  EXPECT_EQ(points_of(even), (std::vector<float>{2, 2, 1, 1}));

  float x = 0, y = 0;
  XY_Pop(&l, &x, &y);
  EXPECT_EQ(l.count, 2);
  EXPECT_EQ(x, 1.0f);
  XY_List empty;
  XY_Init(&empty);
  x = y = 42;
  XY_Pop(&empty, &x, &y);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(x, 42.0f);
  EXPECT_EQ(y, 42.0f);

  XY_List copy;
  XY_Copy(&l, &copy);
  EXPECT_EQ(points_of(copy), (std::vector<float>{3, 3, 2, 2}));
  XY_Translate(&copy, 0.5f, -1.0f);
  EXPECT_EQ(points_of(copy), (std::vector<float>{3.5f, 2, 2.5f, 1}));
}

TEST_F(XyListTest, CountsOutsideTheRecordAreNotIndexed) {
  XY_List l = list_of({1, 1});
  // A negative count is taken as empty, so the next point lands at index 0. A count above 500 is
  // left as it is by an insert, and a source with such a count gives XY_Append nothing to add.
  l.count = -4;
  XY_Insert(&l, 5, 5);
  EXPECT_EQ(points_of(l), (std::vector<float>{5, 5}));
  l.count = 800;
  XY_Insert(&l, 6, 6);
  EXPECT_EQ(l.count, 800);
  float area = -1;
  XY_Area(&l, &area);  // reads 500 points at most
  XY_List dst;
  XY_Init(&dst);
  XY_Append(&dst, &l);
  EXPECT_EQ(dst.count, 0);
}

const std::vector<float> kCcwSquare{0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
const std::vector<float> kCwSquare{0, 0, 0, 1, 1, 1, 1, 0, 0, 0};

TEST_F(XyListTest, AreaIsSignedByOrientation) {
  float area = 0;
  XY_List ccw = list_of(kCcwSquare), cw = list_of(kCwSquare);
  XY_Area(&ccw, &area);
  EXPECT_EQ(area, 1.0f);
  XY_Area(&cw, &area);
  EXPECT_EQ(area, -1.0f);
}

// A vertex counts only as the upper end of an edge. From (3, 5) in the diamond a ray to the right
// meets (10, 5), the upper end of one edge and the lower end of the next, so it counts once and
// the point is inside. From (-1, 5) the vertex (0, 5) adds a second crossing, so the point is
// outside.
TEST_F(XyListTest, PointInsideFollowsTheUpperEndRule) {
  const XY_List square = list_of({0, 0, 10, 0, 10, 10, 0, 10, 0, 0});
  const XY_List diamond = list_of({5, 0, 10, 5, 5, 10, 0, 5, 5, 0});
  struct Case {
    const char *what;
    const XY_List &poly;
    float x, y;
    int32_t inside;
  } cases[] = {
      {"centre", square, 5, 5, 1},
      {"outside", square, 15, 5, 0},
      {"on the bottom edge: both vertices are lower ends", square, 5, 0, 0},
      {"level with the bottom vertices, left of them", square, -5, 0, 0},
      {"level with the top vertices, left of them: both upper ends", square, -5, 10, 0},
      {"level with a side vertex, inside", diamond, 3, 5, 1},
      {"level with a side vertex, left of the ring", diamond, -1, 5, 0},
      {"level with the top vertex, left of it", diamond, 2, 10, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(XY_PtInside(&c.poly, c.x, c.y), c.inside) << c.what;
}

TEST_F(XyListTest, ClipBoxOfAnEnclosingPolygonGivesTheCornersWithoutClosingPoint) {
  const XY_List big = list_of({-100, -100, 100, -100, 0, 100, -100, -100});
  const float box[4] = {0, 0, 10, 10};  // x, y, width, height
  XY_List out;
  out.count = 17;
  XY_ClipBox(&big, box, &out);
  EXPECT_EQ(points_of(out), (std::vector<float>{10, 0, 10, 10, 0, 10, 0, 0}));
}

// A ring's points without its closing repeat of the first point.
std::vector<double> open_ring(std::vector<double> xy) {
  // The size test keeps a single point, which trivially equals its own end, from being removed,
  // and avoids indexing an empty ring.
  if (xy.size() > 2 && xy[0] == xy[xy.size() - 2] && xy[1] == xy.back()) xy.resize(xy.size() - 2);
  return xy;
}

TEST_F(XyListTest, ClipBoxFollowsTheDoublePrecisionClipper) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-8, 8);
  const float box[4] = {-3, -2, 6, 5};
  // The same box in the other form: clpbox_ takes the minimum and maximum corners, here -3 + 6 = 3
  // and -2 + 5 = 3.
  const double dbox[4] = {-3, -2, 3, 3};
  for (int round = 0; round < 200; ++round) {
    std::vector<float> ring;
    const int n = 3 + round % 20;
    // Whole-number coordinates are exact in both precisions and can fall on the sides of the box
    // or repeat, which brings the edge cases into play.
    for (int i = 0; i < n; ++i) ring.insert(ring.end(), {std::round(u(rng)), std::round(u(rng))});
    ring.insert(ring.end(), {ring[0], ring[1]});
    const XY_List src = list_of(ring);
    XY_List out;
    XY_ClipBox(&src, box, &out);
    std::vector<double> ours;
    for (int32_t i = 0; i < out.count; ++i) ours.insert(ours.end(), {out.x[i], out.y[i]});

    std::vector<double> x, y;
    for (size_t i = 0; i < ring.size(); i += 2) x.push_back(ring[i]), y.push_back(ring[i + 1]);
    const int32_t nd = static_cast<int32_t>(x.size());
    std::vector<double> xo(3 * nd + 1), yo(3 * nd + 1);
    int32_t nout = 0;
    clpbox_(&nd, x.data(), y.data(), dbox, &nout, xo.data(), yo.data());
    std::vector<double> theirs;
    for (int32_t i = 0; i < nout; ++i) theirs.insert(theirs.end(), {xo[i], yo[i]});

    // The two clippers may differ in whether they repeat the first point, so it is taken off both
    // before the sizes are compared.
    ours = open_ring(ours);
    theirs = open_ring(theirs);
    ASSERT_EQ(ours.size(), theirs.size()) << "round " << round;
    for (size_t i = 0; i < ours.size(); ++i)
      EXPECT_NEAR(ours[i], theirs[i], 1e-5) << "round " << round;
  }
}

TEST_F(XyListTest, ClipBoxStopsTakingPointsAt500) {
  // A zigzag in and out of the box: about two output points per edge.
  XY_List src;
  XY_Init(&src);
  // Points with even i are inside the box and those with odd i above its top at y = 5: 250 inside
  // points and 499 crossings are well past 500.
  for (int i = 0; i < 500; ++i) XY_Insert(&src, 0.01f * i, i % 2 ? 20.0f : 0.0f);
  ASSERT_EQ(src.count, 500);
  const float box[4] = {-1, -5, 10, 10};
  XY_List out;
  XY_ClipBox(&src, box, &out);
  EXPECT_EQ(out.count, 500);
  // The source is also the output here, so clipping must not overwrite points it still has to
  // read.
  XY_ClipBox(&src, box, &src);  // in place
  EXPECT_EQ(points_of(src), points_of(out));
}

class EdgeTest : public qxtest::Test {};

TEST_F(EdgeTest, IntersectionsWithHorizontalAndVerticalLines) {
  const EDGE_Record e{0, 0, 10, 20};
  EDGE_Point p{};
  EDGE_HorizIntersect(&e, 5, &p);
  EXPECT_EQ(p.x, 2.5f);
  EXPECT_EQ(p.y, 5.0f);
  EDGE_VertIntersect(&e, 5, &p);
  EXPECT_EQ(p.x, 5.0f);
  EXPECT_EQ(p.y, 10.0f);
  // Parallel edges: the edge's own start coordinate.
  const EDGE_Record flat{1, 3, 9, 3}, upright{4, 1, 4, 9};
  // A parallel edge has no single crossing, so the requested coordinate is paired with the edge's
  // start and the result need not lie on the edge: (1, 7) here.
  EDGE_HorizIntersect(&flat, 7, &p);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 7.0f);
  EDGE_VertIntersect(&upright, 6, &p);
  EXPECT_EQ(p.x, 6.0f);
  EXPECT_EQ(p.y, 1.0f);
}

TEST_F(EdgeTest, PointVisibleMeansRightOfTheEdgeOrOnIt) {
  const EDGE_Record e{0, 0, 10, 0};
  struct Case {
    float x, y;
    int32_t visible;
  } cases[] = {{5, -1, 1}, {5, 1, 0}, {5, 0, 1}, {-20, 0, 1}, {5, 1e-8f, 1}, {5, 1e-6f, 0}};
  // The point at x = -20 shows that the edge counts as an endless line. A point 1e-8 to the left
  // still passes as on it, one 1e-6 to the left does not.
  for (const auto &c : cases) {
    const EDGE_Point p{c.x, c.y};
    EXPECT_EQ(EDGE_PointVisible(&e, &p), c.visible) << c.x << "," << c.y;
  }
}

TEST_F(EdgeTest, RayCrossingCountsAVertexAsTheUpperEndOfItsEdge) {
  struct Case {
    const char *what;
    EDGE_Record e;
    float px, py;
    int32_t crosses;
  } cases[] = {
      {"horizontal edge", {0, 5, 10, 5}, -1, 5, 0},
      {"edge below the point", {5, 0, 6, 4}, 0, 5, 0},
      {"edge above the point", {5, 6, 6, 9}, 0, 5, 0},
      {"edge left of the point", {1, 0, 2, 10}, 3, 5, 0},
      {"edge right of the point", {5, 0, 6, 10}, 0, 5, 1},
      {"crossing left of the point", {0, 0, 10, 10}, 6, 5, 0},
      {"crossing exactly at the point", {0, 0, 10, 10}, 5, 5, 1},
      {"level with its upper start", {5, 5, 6, 0}, 0, 5, 1},
      {"level with its lower start", {5, 5, 6, 10}, 0, 5, 0},
      {"level with its upper end", {6, 0, 5, 5}, 0, 5, 1},
      {"level with its lower end", {6, 10, 5, 5}, 0, 5, 0},
  };
  // The ray runs to the right, and a crossing at the point itself counts: the diagonal is met at x
  // = 5, so px 5 gives 1 and px 6 gives 0. Taking the upper end and not the lower lets two edges
  // that meet at a side vertex count it once.
  for (const auto &c : cases) {
    const EDGE_Point p{c.px, c.py};
    EXPECT_EQ(EDGE_RayIntersects(&c.e, &p), c.crosses) << c.what;
  }
}

}  // namespace
