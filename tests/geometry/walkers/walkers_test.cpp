// The polygon walkers and the dissolve on a small coverage: a square split
// into P2 (left) and P3 (right), an island P4 in P2, an island P6 of P2
// touching its first point, and an island P5 of P3 touching its first point.
#include <gtest/gtest.h>

#include "coverage_fixture.hpp"

namespace walkers_test {
namespace {

// Arcs 1..6 (polygon on the right of each arc's direction).
const std::vector<ArcDef> kArcs = {
    {{5, 0, 0, 0, 0, 10, 5, 10}, 1, 2},      // a1: P2's outer boundary
    {{5, 10, 5, 0}, 3, 2},                   // a2: between P2 and P3
    {{5, 10, 10, 10, 10, 0, 5, 0}, 1, 3},    // a3: P3's outer boundary
    {{1, 1, 1, 3, 3, 3, 3, 1, 1, 1}, 2, 4},  // a4: island P4 in P2
    {{5, 10, 7, 9, 6, 8, 5, 10}, 3, 5},      // a5: island P5 touching P3 at (5, 10)
    {{5, 0, 4, 1, 4.5, 2, 5, 0}, 2, 6},      // a6: island P6 touching P2 at (5, 0)
};
const std::vector<std::vector<int32_t>> kPolygons = {
    {-1, -3},              // P1, the outside
    {1, 2, 0, -4, 0, -6},  // P2
    {3, -2, 0, -5},        // P3
    {4},                   // P4
    {5},                   // P5
    {6},                   // P6
};

class WalkersTest : public CoverageTest {
 protected:
  void SetUp() override {
    CoverageTest::SetUp();
    write_coverage(kArcs, kPolygons);
    bitcre_(&bits);
    qxb::testing::clear_messages();
  }
  void TearDown() override {
    bitcls_(&bits);
    CoverageTest::TearDown();
  }
  bool inside(int32_t poly, double x, double y) {
    return qpipal_(&arcs_h, &pals_h, &poly, &x, &y) != 0;
  }
  struct Ring {
    std::vector<double> xy;
    int32_t status;
  };
  Ring ring(int32_t poly, int32_t maxpts = 100) {
    std::vector<double> x(static_cast<std::size_t>(std::max(maxpts, 1))), y(x.size());
    int32_t n = -1, st = 9;
    palpol2_(&pals_h, &arcs_h, &poly, x.data(), y.data(), &n, &maxpts, &st);
    Ring r{{}, st};
    for (int32_t k = 0; k < n; ++k) {
      r.xy.push_back(x[static_cast<std::size_t>(k)]);
      r.xy.push_back(y[static_cast<std::size_t>(k)]);
    }
    return r;
  }
  int32_t bits = 0;
};

TEST_F(WalkersTest, QpipalTestsIslandsTooAndVertexHeightsStrictly) {
  struct Case {
    int32_t poly;
    double x, y;
    bool in;
  };
  for (const Case &c : std::vector<Case>{{2, 4, 5, true},
                                         {2, 2, 2, false},  // inside the island P4
                                         {2, 7, 5, false},
                                         {3, 7, 5, true},
                                         {4, 2, 2, true},
                                         {4, 1, 3, true}})  // level with two vertices
    EXPECT_EQ(inside(c.poly, c.x, c.y), c.in) << c.poly << " " << c.x << "," << c.y;
  // pipoly_ counts the vertex at equal x, so the same ring gives outside.
  const double ring4[] = {1, 1, 1, 3, 3, 3, 3, 1, 1, 1};
  const double x = 1, y = 3;
  const int32_t n = 5;
  EXPECT_EQ(pipoly_(&x, &y, &n, ring4), 0);
}

TEST_F(WalkersTest, QpipalReportsAnUnreadablePolygon) {
  EXPECT_FALSE(inside(99, 1, 1));
  EXPECT_EQ(qxb::testing::messages().back().text, "Error reading PAL record");
  EXPECT_EQ(qxb::testing::messages().back().tag, "QPIPAL");
}

TEST_F(WalkersTest, GrpolyGrowsBreadthFirstAroundExcludedPolygons) {
  std::vector<int32_t> polys(10);
  int32_t n = 0, st = 9, start = 2;
  grpoly_(&start, &pals_h, &arcs_h, &bits, polys.data(), &n, &st);
  EXPECT_EQ(st, 0);
  polys.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(polys, (std::vector<int32_t>{2, 3, 4, 6, 5}));
  const int32_t three = 3, one = 1;
  bitset_(&three, &one, &bits);
  polys.assign(10, 0);
  grpoly_(&start, &pals_h, &arcs_h, &bits, polys.data(), &n, &st);
  polys.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(polys, (std::vector<int32_t>{2, 4, 6}));
  // All neighbours excluded: the start alone.
  for (int32_t p : {4, 6}) bitset_(&p, &one, &bits);
  grpoly_(&start, &pals_h, &arcs_h, &bits, polys.data(), &n, &st);
  EXPECT_EQ(n, 1);
}

TEST_F(WalkersTest, PalpolJoinsIslandsAtPointOne) {
  // P4: no islands, closed at its first point.
  EXPECT_EQ(ring(4).xy, (std::vector<double>{1, 1, 1, 3, 3, 3, 3, 1, 1, 1}));
  // P2: the touching island P6 comes last after P4's ring: its points up to
  // its closing point first, then the outer ring, then Q, then P4's ring
  // closed at Q.
  const Ring p2 = ring(2);
  EXPECT_EQ(p2.status, 0);
  EXPECT_EQ(p2.xy, (std::vector<double>{4.5, 2, 4, 1,                                 // the island
                                        5,   0, 0, 0, 0, 10, 5, 10, 5, 0,             // outer ring
                                        4.5, 2,                                       // Q
                                        1,   1, 3, 1, 3, 3,  1, 3,  1, 1, 4.5, 2}));  // P4's ring
  // P3: its only island touches at point 1 right after the outer ring: the
  // ring starts one point later.
  EXPECT_EQ(ring(3).xy,
            (std::vector<double>{10, 10, 10, 0, 5, 0, 5, 10, 6, 8, 7, 9, 5, 10, 10, 10}));
}

TEST_F(WalkersTest, PalpolStatuses) {
  EXPECT_EQ(ring(2, 5).status, -3);
  EXPECT_EQ(ring(99).status, -1);
  write_coverage(kArcs, {{-1, -3}, {0, 1, 2}});
  EXPECT_EQ(ring(2).status, -4);
  write_coverage({kArcs[0]}, {{-1}, {1, 2}});  // arc 2 is missing
  EXPECT_EQ(ring(2).status, -2);
}

TEST_F(WalkersTest, DisslvOneTracesTheOuterBoundary) {
  struct Result {
    std::vector<int32_t> list;
    int32_t status, poly;
  };
  auto trace = [&](int32_t poly) {
    std::vector<int32_t> list(20);
    int32_t n = -1, st = 9;
    disslv1_(&poly, &bits, list.data(), &n, &arcs_h, &pals_h, &st);
    list.resize(static_cast<std::size_t>(std::max(n, 0)));
    return Result{list, st, poly};
  };
  const Result r = trace(2);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.list, (std::vector<int32_t>{1, 3}));
  const int32_t p3 = 3;
  EXPECT_EQ(bitget_(&p3, &bits), 1);
  // A polygon away from the outside, the outside itself, a missing polygon.
  EXPECT_EQ(trace(4).list, std::vector<int32_t>{});
  EXPECT_EQ(trace(4).status, 0);
  EXPECT_EQ(trace(1).status, -1);
  EXPECT_EQ(trace(99).status, -9);
}

TEST_F(WalkersTest, DismrgDropsTheSharedRunAndJoinsTheNeighbourBoundary) {
  // P2's outer ring against P3's outer ring.
  const int32_t a_arc[] = {1, 2}, a_left[] = {1, 3}, a_right[] = {2, 2};
  const int32_t b_arc[] = {3, -2}, b_left[] = {1, 3}, b_right[] = {3, 2};
  int32_t o_arc[8], o_left[8], o_right[8];
  int32_t ring = 1, start = 1, nb = 3, m = 2, mb = 2, nout = 0;
  dismrg_(&ring, &start, &nb, a_arc, a_left, a_right, &m, b_arc, b_left, b_right, &mb, o_arc,
          o_left, o_right, &nout);
  ASSERT_EQ(nout, 2);
  EXPECT_EQ(o_arc[0], 1);
  EXPECT_EQ(o_arc[1], 3);
  // A ring shared with the neighbour all round (a hole it fills) yields nothing.
  const int32_t h_arc[] = {-4}, h_left[] = {2}, h_right[] = {4};
  const int32_t f_arc[] = {4}, f_left[] = {2}, f_right[] = {4};
  int32_t one = 1, two = 2, four = 4;
  nout = 0;
  dismrg_(&two, &start, &four, h_arc, h_left, h_right, &one, f_arc, f_left, f_right, &one, o_arc,
          o_left, o_right, &nout);
  EXPECT_EQ(nout, 0);
}

// ---- disslv_ -------------------------------------------------------------------------

using Regions = std::vector<Region>;

TEST_F(WalkersTest, AdjacentPolygonsOfOneValueFormOneRegion) {
  const int32_t v = values_table({0, 7, 7, 1, 2, 3});
  const Regions r = dissolve(v);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].polys, (std::vector<int32_t>{2, 3}));
  // The arc between P2 and P3 drops out; the three islands stay.
  std::vector<int32_t> arcs = r[0].arcs;
  EXPECT_EQ(std::count(arcs.begin(), arcs.end(), 2) + std::count(arcs.begin(), arcs.end(), -2), 0);
  EXPECT_EQ(std::count(arcs.begin(), arcs.end(), 0), 3);
  EXPECT_EQ(r[0].box, (std::array<double, 4>{0, 0, 10, 10}));
  // A polygon with no neighbour of its value is a region of its own.
  EXPECT_EQ(r[1].polys, std::vector<int32_t>{4});
  EXPECT_EQ(r[1].arcs, std::vector<int32_t>{4});
}

TEST_F(WalkersTest, EnclosedPolygonOfTheSameValueIsAbsorbed) {
  const int32_t v = values_table({0, 7, 8, 7, 2, 3});
  const Regions r = dissolve(v, "V", 2.0);
  ASSERT_GE(r.size(), 1u);
  EXPECT_EQ(r[0].polys, (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(r[0].arcs, (std::vector<int32_t>{1, 2, 0, -6}));    // P4's hole is gone
  EXPECT_EQ(r[0].box, (std::array<double, 4>{-1, -1, 6, 11}));  // widened by width / 2
}

TEST_F(WalkersTest, BlankItemJoinsEveryReachablePolygon) {
  const int32_t v = values_table({0, 1, 2, 3, 4, 5});
  descriptor = {1, 4, 2, -1, 4};  // a character descriptor: still no values read
  const Regions r = dissolve(v, "");
  ASSERT_EQ(r.size(), 1u);
  std::vector<int32_t> polys = r[0].polys;
  std::sort(polys.begin(), polys.end());
  EXPECT_EQ(polys, (std::vector<int32_t>{2, 3, 4, 5, 6}));
  EXPECT_EQ(r[0].arcs, (std::vector<int32_t>{1, 3}));
}

TEST_F(WalkersTest, SelectedStartsOnlyFromMarkedPolygons) {
  const int32_t v = values_table({0, 7, 7, 1, 2, 3});
  const int32_t five = 5, one = 1;
  bitset_(&five, &one, &bits);
  const Regions r = dissolve(v, "V", 0, bits);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].polys, std::vector<int32_t>{5});
}

TEST_F(WalkersTest, UnreadableAttributeRecordClosesTheRegion) {
  const int32_t v = values_table({0, 7, 7});  // no records for P4..P6
  const Regions r = dissolve(v);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].polys, (std::vector<int32_t>{2, 3}));
  for (std::size_t k = 1; k < 4; ++k) EXPECT_EQ(r[k].polys.size(), 1u);
}

// P3 names arc 9, which the ARC file lacks: every walk that reaches it ends
// there (or closes its region) without using an earlier record.
TEST_F(WalkersTest, MissingArcsEndTheWalksWithoutReusingARecord) {
  std::vector<std::vector<int32_t>> polygons = kPolygons;
  polygons[2] = {3, -9, 0, -5};
  write_coverage(kArcs, polygons);
  std::vector<int32_t> polys(10, 0);
  int32_t n = 77, st = 0, start = 2;
  grpoly_(&start, &pals_h, &arcs_h, &bits, polys.data(), &n, &st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(n, 77);  // not set after a failed read

  std::vector<int32_t> list(10);
  int32_t poly = 2, nlist = 0;
  disslv1_(&poly, &bits, list.data(), &nlist, &arcs_h, &pals_h, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(nlist, 1);
  EXPECT_EQ(list[0], 1);

  const int32_t v = values_table({0, 7, 7, 1, 2, 3});
  const Regions r = dissolve(v);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].polys, std::vector<int32_t>{2});
  EXPECT_EQ(r[0].arcs, (std::vector<int32_t>{1, 2, 0, -4, 0, -6}));
  EXPECT_EQ(r[1].polys, std::vector<int32_t>{3});
  EXPECT_EQ(r[1].arcs, std::vector<int32_t>{3});
}

// Arcs of any vertex count are read whole, whatever the lengths of the
// arcs read before and after them: P2's ring is a short arc up its left
// edge, one of 1501 vertices along its top (far past the 500 of the longest
// arc the library writes) and a short one back down and along the bottom.
TEST_F(WalkersTest, ArcsLongerThanTheLongestWrittenAreReadWhole) {
  std::vector<double> top;
  for (int x = 0; x <= 1500; ++x) top.insert(top.end(), {double(x), 10});
  const std::vector<ArcDef> arcs = {
      {{0, 0, 0, 10}, 1, 2}, {top, 1, 2}, {{1500, 10, 1500, 0, 0, 0}, 1, 2}};
  write_coverage(arcs, {{-3, -2, -1}, {1, 2, 3}});
  std::vector<double> whole = {0, 0};
  whole.insert(whole.end(), top.begin(), top.end());
  whole.insert(whole.end(), {1500, 0, 0, 0});
  const Ring r = ring(2, 2000);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.xy, whole);
  EXPECT_TRUE(inside(2, 1499.5, 9.5));
  EXPECT_FALSE(inside(2, 1500.5, 9.5));
  EXPECT_FALSE(inside(2, 700, 10.5));
}

TEST_F(WalkersTest, DismrgWithoutTheSharedArcInTheNeighbourCopiesNothingOfIt) {
  const int32_t a_arc[] = {1, 2}, a_left[] = {1, 3}, a_right[] = {2, 2};
  const int32_t b_arc[] = {3, 7}, b_left[] = {1, 3}, b_right[] = {3, 8};
  int32_t o_arc[8], o_left[8], o_right[8];
  int32_t ring = 1, start = 1, nb = 3, m = 2, mb = 2, nout = 0;
  dismrg_(&ring, &start, &nb, a_arc, a_left, a_right, &m, b_arc, b_left, b_right, &mb, o_arc,
          o_left, o_right, &nout);
  ASSERT_EQ(nout, 1);
  EXPECT_EQ(o_arc[0], 1);
}

}  // namespace
}  // namespace walkers_test
