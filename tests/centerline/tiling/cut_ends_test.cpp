// Line ends on the cut edges of a tile, in both forms of their collection,
// and the grid that cut ends and whole lines are snapped to.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "centerline/tiles.hpp"
#include "tests/centerline/cln_support.hpp"

namespace {

using namespace clntest;
namespace cln = qxf::cln;

class CutEnds : public HeapTest {};

// The tile from (0, 0) to (100, 100) with the given edges cut.
ClnTile tile(bool top, bool right, bool bottom, bool left) {
  ClnTile t{};
  t.left = 0, t.top = 100, t.right = 100, t.bottom = 0;
  t.cut_top = top, t.cut_right = right, t.cut_bottom = bottom, t.cut_left = left;
  return t;
}

// (line, end, x, y) of each record.
using End = std::array<double, 4>;
std::vector<End> ends_of(const std::vector<ClnCutEnd> &ends) {
  std::vector<End> out;
  for (const ClnCutEnd &e : ends) {
    EXPECT_EQ(e.xs, e.x);
    EXPECT_EQ(e.ys, e.y);
    out.push_back({double(e.line), double(e.end), e.x, e.y});
  }
  return out;
}

TEST_F(CutEnds, TheFirstEdgeFormStopsAtTheFirstEdgeWhereAnEndLies) {
  const ClnTile all = tile(true, true, true, true), left_only = tile(false, false, false, true);
  struct Case {
    const char *what;
    ClnTile tile;
    std::vector<Pt> line;
    std::vector<End> every, first;
  } cases[] = {
      {"top, then left",
       all,
       {{50, 100}, {0, 50}},
       {{7, 0, 50, 100}, {7, 1, 0, 50}},
       {{7, 0, 50, 100}}},
      // The top edge is looked at first whichever end lies on it.
      {"left, then top",
       all,
       {{0, 50}, {50, 100}},
       {{7, 1, 50, 100}, {7, 0, 0, 50}},
       {{7, 1, 50, 100}}},
      {"top to bottom",
       all,
       {{50, 100}, {50, 0}},
       {{7, 0, 50, 100}, {7, 1, 50, 0}},
       {{7, 0, 50, 100}}},
      // Both ends on the first edge are both noted.
      {"along the top",
       all,
       {{50, 100}, {60, 100}},
       {{7, 0, 50, 100}, {7, 1, 60, 100}},
       {{7, 0, 50, 100}, {7, 1, 60, 100}}},
      {"a corner", all, {{0, 100}, {50, 50}}, {{7, 0, 0, 100}, {7, 0, 0, 100}}, {{7, 0, 0, 100}}},
      {"an outer top edge", left_only, {{50, 100}, {0, 50}}, {{7, 1, 0, 50}}, {{7, 1, 0, 50}}},
      {"inside", all, {{10, 10}, {20, 20}}, {}, {}},
  };
  for (const Case &c : cases) {
    // Position 2 of the tile's lines, written after 5 lines of earlier tiles.
    LineArray lines =
        array_of({line({{10, 10}, {11, 11}}), line({{12, 12}, {13, 13}}), line(c.line)});
    std::vector<ClnCutEnd> every, first;
    cln::cln_collect_cut_ends(lines, 5, c.tile, every);
    cln::cln_collect_cut_ends_first(lines, 5, c.tile, first);
    EXPECT_EQ(ends_of(every), c.every) << c.what;
    EXPECT_EQ(ends_of(first), c.first) << c.what;
  }
}

TEST_F(CutEnds, LinesSnapToTheNearestGridPointWithHalvesAwayFromZero) {
  const double g = 0.5;  // the cut-end grid of a width of 10
  struct Case {
    double c, snapped;
  } cases[] = {
      {0.74, 0.5}, {0.75, 1.0}, {-0.74, -0.5}, {-0.75, -1.0}, {0.25, 0.5}, {-0.25, -0.5},
      {0.2, 0.0},  {0.0, 0.0},  {3.0, 3.0},    {1e12, 1e12},  // 1e12: no 32-bit wrap
  };
  std::vector<Pt> pts;
  for (const Case &c : cases) pts.emplace_back(c.c, -c.c);
  LineArray lines = array_of({line(pts), line({})});
  ASSERT_EQ(cln::cln_snap_to_grid(g, lines.lines()), 0);
  // The cut ends of the same points (numbered, as the snap sorts them) land
  // on the same grid points.
  std::vector<ClnCutEnd> ends;
  for (std::size_t k = 0; k < std::size(cases); ++k)
    ends.push_back({int32_t(k), cases[k].c, -cases[k].c, 0, 0, 0});
  cln::cln_snap_cut_ends(10.0, ends);
  for (const ClnCutEnd &e : ends) {
    const Case &c = cases[e.line];
    EXPECT_EQ(lines[0]->xy[2 * e.line], c.snapped) << c.c;
    EXPECT_EQ(lines[0]->xy[2 * e.line + 1], -c.snapped) << c.c;
    EXPECT_EQ(e.xs, c.snapped) << c.c;
    EXPECT_EQ(e.ys, -c.snapped) << c.c;
  }
  EXPECT_EQ(lines[1]->n, 0);
}

TEST_F(CutEnds, AGridThatIsNoPositiveStepChangesNothing) {
  for (double g : {0.0, -0.5, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    LineArray lines = array_of({line({{0.74, -3.3}, {12.6, 8.1}})});
    EXPECT_EQ(cln::cln_snap_to_grid(g, lines.lines()), -2) << g;
    EXPECT_EQ(points(lines[0]), (std::vector<Pt>{{0.74, -3.3}, {12.6, 8.1}})) << g;
  }
}

}  // namespace
