// The slab sweep up to the trapezoids: monotone pieces, levels, slabs, the
// order inside a slab, the pairing walk and the width tests.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/centerline/cln_support.hpp"

namespace {

using namespace clntest;
namespace cln = qxf::cln;

class Sweep : public HeapTest {};

constexpr double kMaxw = 10.0;

// Sweeps two-vertex vertical casing lines at the given x, from y 0 to 50.
struct Swept {
  cln::SweepState st;
  int32_t status;
};
Swept sweep_verticals(std::initializer_list<double> xs, double minw = 1.0) {
  LineArray runs;
  int32_t id = 0;
  for (double x : xs) runs.push(line({{x, 50}, {x, 0}}, id++));
  Swept s;
  s.status = cln::cln_sweep_pairs(kMaxw, minw, runs, s.st);
  return s;
}

TEST_F(Sweep, TwoCasingLinesWithinTheWidthsMakeOneTrapezoidHalfwayBetween) {
  Swept s = sweep_verticals({0, 8});
  ASSERT_EQ(s.status, 0);
  ASSERT_EQ(s.st.traps.n, 1);
  const ClnTrap *t = s.st.traps[0];
  EXPECT_DOUBLE_EQ(t->width, 8.0);
  EXPECT_EQ(points(t->midline), (std::vector<Pt>{{4, 50}, {4, 0}}));
  // The first point is the left piece's, at the upper level.
  EXPECT_EQ(t->x1a, 0.0);
  EXPECT_EQ(t->x2a, 8.0);
  EXPECT_EQ(t->y1a, 50.0);
  EXPECT_EQ(t->y1b, 0.0);
  // id_a of the midline is the left piece's position, id_b the right one's.
  EXPECT_EQ(s.st.pieces[t->midline->id_a]->xy[0], 0.0);
  EXPECT_EQ(s.st.pieces[t->midline->id_b]->xy[0], 8.0);
  EXPECT_EQ(s.st.left[t->midline->id_b], cln::kFlagAll);
  EXPECT_EQ(s.st.right[t->midline->id_a], cln::kFlagAll);
}

TEST_F(Sweep, PairsOutsideTheWidthLimitsMakeNoTrapezoid) {
  struct Case {
    const char *what;
    std::vector<Pt> a, b;
    double minw;
  } cases[] = {
      {"gap above 1.41 maxw", {{0, 50}, {0, 0}}, {{15, 50}, {15, 0}}, 1.0},
      {"gap 3 at the top, 8 at the bottom", {{0, 50}, {0, 0}}, {{3, 50}, {8, 0}}, 1.0},
      {"width below minw", {{0, 50}, {0, 0}}, {{2, 50}, {2, 0}}, 3.0},
      {"too oblique", {{0, 5}, {40, 0}}, {{8, 5}, {48, 0}}, 1.0},
  };
  for (const Case &c : cases) {
    LineArray runs = array_of({line(c.a, 0), line(c.b, 1)});
    cln::SweepState st;
    ASSERT_EQ(cln::cln_sweep_pairs(kMaxw, c.minw, runs, st), 0) << c.what;
    EXPECT_EQ(st.traps.n, 0) << c.what;
    // Left piece at position 1, right piece at 0: the pair's facing sides
    // are marked unpaired; the walk ends at position 0.
    EXPECT_EQ(st.right[1], cln::kFlagNone) << c.what;
    EXPECT_EQ(st.left[0], cln::kFlagNone) << c.what;
  }
}

TEST_F(Sweep, AWalkMovesRightPastAPairTooWideAndPairsTheNextTwo) {
  Swept s = sweep_verticals({0, 20, 27});
  ASSERT_EQ(s.status, 0);
  ASSERT_EQ(s.st.traps.n, 1);
  EXPECT_EQ(points(s.st.traps[0]->midline), (std::vector<Pt>{{23.5, 50}, {23.5, 0}}));
}

TEST_F(Sweep, PiecesAreCutAtEveryLevelAndPairedSlabBySlab) {
  // The right casing line has a vertex at y 20 that the left one lacks; an
  // upward line is turned round first.
  LineArray runs = array_of({line({{0, 0}, {0, 40}}, 0), line({{8, 40}, {8, 20}, {6, 0}}, 1)});
  cln::SweepState st;
  ASSERT_EQ(cln::cln_sweep_pairs(kMaxw, 1.0, runs, st), 0);
  ASSERT_EQ(st.pieces.n, 2);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(st.pieces[i]->xy[1], 40.0);  // both run downwards
  }
  ASSERT_EQ(st.traps.n, 2);
  EXPECT_EQ(points(st.traps[0]->midline), (std::vector<Pt>{{4, 40}, {4, 20}}));
  EXPECT_EQ(points(st.traps[1]->midline), (std::vector<Pt>{{4, 20}, {3, 0}}));
}

TEST_F(Sweep, LinesChangingDirectionBecomeSeparateMonotonePieces) {
  LineArray lines = array_of({line({{0, 0}, {1, 10}, {2, 5}, {3, 6}}, 7)});
  ASSERT_EQ(cln::cln_monotone_pieces(lines), 0);
  ASSERT_EQ(lines.n, 3);
  EXPECT_EQ(points(lines[0]), (std::vector<Pt>{{0, 0}, {1, 10}}));
  EXPECT_EQ(points(lines[1]), (std::vector<Pt>{{1, 10}, {2, 5}}));
  EXPECT_EQ(points(lines[2]), (std::vector<Pt>{{2, 5}, {3, 6}}));
  EXPECT_EQ(lines[2]->id_a, 7);
}

TEST_F(Sweep, ALevelSegmentIsDegenerateGeometry) {
  LineArray pieces = array_of({line({{0, 50}, {3, 50}, {3, 0}}, 0)});
  const std::vector<double> levels{50, 0};
  EXPECT_EQ(cln::cln_split_at_levels(pieces, levels), -2);
}

TEST_F(Sweep, ARepeatedVertexIsPassedOverAndTheCasingStillPairs) {
  LineArray runs =
      array_of({line({{0, 50}, {0, 50}, {0, 20}, {0, 20}, {0, 0}}, 0), line({{8, 50}, {8, 0}}, 1)});
  cln::SweepState st;
  ASSERT_EQ(cln::cln_sweep_pairs(kMaxw, 1.0, runs, st), 0);
  ASSERT_EQ(st.traps.n, 2);
  std::vector<std::vector<Pt>> mids = {points(st.traps[0]->midline), points(st.traps[1]->midline)};
  std::sort(mids.begin(), mids.end());
  EXPECT_EQ(mids[0], (std::vector<Pt>{{4, 20}, {4, 0}}));
  EXPECT_EQ(mids[1], (std::vector<Pt>{{4, 50}, {4, 20}}));
}

TEST_F(Sweep, TwoPiecesFromOnePointAreOrderedByWhereTheyHead) {
  struct Case {
    std::vector<Pt> a, b;
    bool swapped;
  } cases[] = {
      // Higher positions lie further left: a heading left of b swaps.
      {{{0, 10}, {-5, 0}}, {{0, 10}, {5, 0}}, true},
      {{{0, 10}, {5, 0}}, {{0, 10}, {-5, 0}}, false},
      // A cross product in (0, 1) does not count.
      {{{0, 10}, {-0.05, 0}}, {{0, 10}, {0, 0}}, false},
  };
  for (const Case &c : cases) {
    LineArray p = array_of({line(c.a, 0), line(c.b, 1)});
    cln::cln_order_slab_pieces(p.lines());
    EXPECT_EQ(p[0]->id_a, c.swapped ? 1 : 0);
  }
}

TEST_F(Sweep, ResamplingAPairInPlaceGivesBothAVertexAtEveryLevelOfTheOther) {
  struct Case {
    std::vector<Pt> left, right;
    int32_t status;
    std::vector<Pt> left_after, right_after;
  } cases[] = {
      // The right piece gains the left one's inner level.
      {{{0, 10}, {0, 5}, {0, 0}},
       {{8, 10}, {4, 0}},
       0,
       {{0, 10}, {0, 5}, {0, 0}},
       {{8, 10}, {6, 5}, {4, 0}}},
      // Inner levels of both, interleaved; the right one's ends add none.
      {{{0, 10}, {2, 6}, {0, 0}},
       {{8, 10}, {8, 4}, {8, 0}},
       0,
       {{0, 10}, {2, 6}, {4.0 / 3, 4}, {0, 0}},
       {{8, 10}, {8, 6}, {8, 4}, {8, 0}}},
      // Two pieces of two vertices already span just the slab.
      {{{0, 10}, {0, 0}}, {{8, 10}, {4, 0}}, 0, {{0, 10}, {0, 0}}, {{8, 10}, {4, 0}}},
      // A repeated vertex is a level segment: it cannot be resampled.
      {{{0, 10}, {0, 5}, {0, 5}, {0, 0}}, {{8, 10}, {8, 0}}, -2, {}, {}},
  };
  for (const Case &c : cases) {
    ClnLine *left = line(c.left), *right = line(c.right);
    EXPECT_EQ(cln::cln_resample_pair(left, right), c.status);
    if (c.status == 0) {
      EXPECT_EQ(points(left), c.left_after);
      EXPECT_EQ(points(right), c.right_after);
      // The same resampling as the pairing does, which keeps copies beside.
      ClnLine *l2 = line(c.left), *r2 = line(c.right), *rc = nullptr, *lc = nullptr;
      ASSERT_EQ(cln::cln_pair_pieces(l2, r2, &rc, &lc), 0);
      EXPECT_EQ(points(l2), points(left));
      EXPECT_EQ(points(r2), points(right));
      EXPECT_EQ(points(lc), c.left);
      for (ClnLine *l : {l2, r2, rc, lc}) cln::free_line(l);
    }
    cln::free_line(left);
    cln::free_line(right);
  }
}

TEST_F(Sweep, RunningOutOfMemoryAnywhereGivesMinusOneAndLeaksNothing) {
  for (long ok = 0; ok < 60; ++ok) {
    LineArray runs = array_of({line({{0, 0}, {0, 40}}, 0), line({{8, 40}, {8, 20}, {6, 0}}, 1),
                               line({{20, 40}, {21, 0}}, 2)});
    cln::SweepState st;
    cln::testing::fail_heap_after(ok);
    const int32_t s = cln::cln_sweep_pairs(kMaxw, 1.0, runs, st);
    cln::testing::fail_heap_after(-1);
    EXPECT_TRUE(s == -1 || s == 0) << ok;
  }
}

}  // namespace
