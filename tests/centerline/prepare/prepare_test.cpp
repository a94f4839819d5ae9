// Preparation of casing lines: nodes of line ends, the three-way trims, the
// circle cuts and the slope runs of a tile.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/centerline/cln_support.hpp"

namespace {

using namespace clntest;
namespace cln = qxf::cln;

class Prepare : public HeapTest {};

constexpr double kMaxw = 10.0;

TEST_F(Prepare, EndsMatchOnlyWhenExactlyEqual) {
  const double nudged = std::nextafter(5.0, 6.0);
  LineArray lines =
      array_of({line({{0, 0}, {5, 5}}), line({{5, 5}, {9, 0}}), line({{nudged, 5}, {9, 9}})});
  cln::NodeArray nodes;
  // Ends: (0,0); (5,5) twice; (9,0); (nudged,5); (9,9).
  ASSERT_EQ(cln::cln_end_nodes(lines.lines(), nodes), 5);
  int32_t pairs = 0, two = 0;
  for (int32_t k = 0; k < nodes.n; ++k) {
    pairs += nodes[k]->count;
    two += nodes[k]->count == 2;
  }
  EXPECT_EQ(pairs, 6);
  EXPECT_EQ(two, 1);
}

TEST_F(Prepare, OnlyTheSideArmOfAStraightThroughNodeIsPulledBack) {
  // Two arms continue each other along x; the third leaves at a right angle.
  LineArray lines = array_of(
      {line({{-20, 0}, {0, 0}}), line({{0, 0}, {20, 0.5}}), line({{0, 0}, {0, 0.6}, {0, 30}})});
  ASSERT_EQ(cln::cln_preprocess(kMaxw, lines.lines()), 1);
  EXPECT_EQ(points(lines[0]).back(), (Pt{0, 0}));
  EXPECT_EQ(points(lines[1]).front(), (Pt{0, 0}));
  // 0.05 maxw is 0.5, but the end segment is 0.6 long: half of it, 0.3.
  EXPECT_DOUBLE_EQ(lines[2]->xy[1], 0.3);
  EXPECT_EQ(lines[2]->xy[0], 0.0);
}

TEST_F(Prepare, ThreeArmsAtEqualAnglesAreAllPulledBack) {
  const double c = std::cos(2 * M_PI / 3), s = std::sin(2 * M_PI / 3);
  LineArray lines = array_of({line({{0, 0}, {20, 0}}), line({{20 * c, 20 * s}, {0, 0}}),
                              line({{0, 0}, {20 * c, -20 * s}})});
  ASSERT_EQ(cln::cln_preprocess(kMaxw, lines.lines()), 1);
  EXPECT_NEAR(std::hypot(lines[0]->xy[0], lines[0]->xy[1]), 0.5, 1e-12);
  EXPECT_NEAR(std::hypot(lines[1]->xy[2], lines[1]->xy[3]), 0.5, 1e-12);
  EXPECT_NEAR(std::hypot(lines[2]->xy[0], lines[2]->xy[1]), 0.5, 1e-12);
}

TEST_F(Prepare, NodesOfTwoOrFourEndsStayAsTheyAre) {
  LineArray two = array_of({line({{0, 0}, {10, 0}}), line({{10, 0}, {10, 10}})});
  EXPECT_EQ(cln::cln_preprocess(kMaxw, two.lines()), 0);
  EXPECT_EQ(points(two[0]).back(), (Pt{10, 0}));
  LineArray four = array_of({line({{0, 0}, {10, 0}}), line({{0, 0}, {-10, 0}}),
                             line({{0, 0}, {0, 10}}), line({{0, 0}, {0, -10}})});
  EXPECT_EQ(cln::cln_preprocess(kMaxw, four.lines()), 0);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(points(four[i]).front(), (Pt{0, 0}));
}

TEST_F(Prepare, CircleCutsEndWhereTheLineLeavesTheCircle) {
  struct Case {
    std::vector<Pt> line;
    int32_t end;
    int32_t result;
    std::vector<Pt> cut;
  } cases[] = {
      // The last segment crosses the circle of radius 2 around (10, 0).
      {{{0, 0}, {10, 0}}, 1, 1, {{0, 0}, {8, 0}}},
      // A vertex inside the circle is dropped; the cut lies on the segment before.
      {{{0, 0}, {5, 0}, {9, 0}, {10, 0}}, 1, 1, {{0, 0}, {5, 0}, {8, 0}}},
      // From the first vertex forwards.
      {{{0, 0}, {1, 0}, {10, 0}}, 0, 1, {{2, 0}, {10, 0}}},
      // A vertex exactly on the circle becomes the end.
      {{{0, 0}, {8, 0}, {10, 0}}, 1, 1, {{0, 0}, {8, 0}}},
      // The whole line inside: unchanged.
      {{{9, 0}, {10, 0}}, 1, 0, {{9, 0}, {10, 0}}},
  };
  for (const Case &c : cases) {
    ClnLine *l = line(c.line);
    const Pt e = c.end == 1 ? c.line.back() : c.line.front();
    double centre[2] = {e.first, e.second};
    EXPECT_EQ(cln::cln_cut_at_circle(2.0, centre, l, c.end), c.result);
    const std::vector<Pt> got = points(l);
    ASSERT_EQ(got.size(), c.cut.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.cut[i].first, 1e-5);
      EXPECT_NEAR(got[i].second, c.cut[i].second, 1e-5);
    }
    cln::free_line(l);
  }
}

TEST_F(Prepare, RunsAlternateWithTheSlopeAndShareTheirBoundaryVertices) {
  // Steep, flat, steep (vertical), flat.
  LineArray lines = array_of({line({{0, 0}, {1, 5}, {11, 6}, {11, 16}, {31, 17}}, 4)});
  ASSERT_EQ(cln::cln_split_runs(lines, kMaxw, 0.99), 0);
  ASSERT_EQ(lines.n, 4);
  const std::vector<std::vector<Pt>> runs = {
      {{0, 0}, {1, 5}}, {{1, 5}, {11, 6}}, {{11, 6}, {11, 16}}, {{11, 16}, {31, 17}}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(points(lines[i]), runs[i]);
    EXPECT_EQ(lines[i]->id_a, 4);
    EXPECT_EQ(lines[i]->id_b, i % 2);
  }
  // A slope of exactly 0.99 is flat; just above it is steep.
  LineArray edge = array_of({line({{0, 0}, {100, 99}}), line({{0, 0}, {100, 99.0001}})});
  ASSERT_EQ(cln::cln_split_runs(edge, kMaxw, 0.99), 0);
  EXPECT_EQ(edge[0]->id_b, 1);
  EXPECT_EQ(edge[1]->id_b, 0);
}

TEST_F(Prepare, TileRunsDropDegenerateRunsAndSeparateTheClasses) {
  LineArray lines =
      array_of({line({{0, 0}, {0, 10}, {20, 11}}, 0), line({{5, 5}, {5, 5}}, 1),  // all one point
                line({{40, 0}, {41, 30}}, 2)});
  LineArray steep, flat;
  ASSERT_EQ(cln::cln_prepare_tile(lines, kMaxw, steep, flat), 0);
  ASSERT_EQ(steep.n, 2);
  ASSERT_EQ(flat.n, 1);
  EXPECT_EQ(steep[0]->id_a, 0);
  EXPECT_EQ(steep[1]->id_a, 2);
  EXPECT_EQ(points(flat[0]), (std::vector<Pt>{{0, 10}, {20, 11}}));
  EXPECT_EQ(lines.n, 0);
}

TEST_F(Prepare, RunningOutOfMemoryAnywhereGivesMinusOneAndLeaksNothing) {
  for (long ok = 0; ok < 40; ++ok) {
    LineArray lines = array_of({line({{0, 0}, {0, 10}, {20, 11}, {20, 30}}, 0),
                                line({{0, 0}, {-10, -10}}, 1), line({{0, 0}, {10, -10}}, 2)});
    cln::testing::fail_heap_after(ok);
    const int32_t pre = cln::cln_preprocess(kMaxw, lines.lines());
    LineArray steep, flat;
    const int32_t prep = cln::cln_prepare_tile(lines, kMaxw, steep, flat);
    cln::testing::fail_heap_after(-1);
    EXPECT_TRUE(pre == -1 || prep == -1 || (pre == 1 && prep == 0)) << ok;
  }
}

}  // namespace
