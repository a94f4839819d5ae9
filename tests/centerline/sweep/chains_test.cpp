// The second half of the sweep: chains and their checks, partly paired
// pieces, leftovers, merged trapezoids, the turned sweep, and the two steps
// between the sweeps.
#include <gtest/gtest.h>

#include <random>

#include "tests/centerline/cln_support.hpp"

namespace {

using namespace clntest;
namespace cln = qxf::cln;

class Chains : public HeapTest {};

constexpr double kMaxw = 10.0;

struct Swept {
  cln::TrapArray traps;
  LineArray leftovers;
  int32_t status;
};
Swept sweep(std::initializer_list<ClnLine *> runs, std::vector<double> chords = {}) {
  LineArray r;
  for (ClnLine *l : runs) r.push(l);
  Swept s;
  s.status = cln::cln_sweep(kMaxw, 1.0, chords, r, s.traps, s.leftovers);
  return s;
}

TEST_F(Chains, AChainShorterThanAQuarterOfTheWidthIsDroppedAndItsPiecesLeftOver) {
  Swept s = sweep({line({{0, 2}, {0, 0}}, 0), line({{8, 2}, {8, 0}}, 1)});
  ASSERT_EQ(s.status, 0);
  EXPECT_EQ(s.traps.n, 0);
  EXPECT_EQ(s.leftovers.n, 2);
}

TEST_F(Chains, AChainWideningFasterThanItsLengthAllowsIsDropped) {
  // End widths 5 and 10 over a length of about 10.3: taper / length 0.47.
  Swept wide = sweep({line({{0, 10}, {0, 0}}, 0), line({{5, 10}, {10, 0}}, 1)});
  ASSERT_EQ(wide.status, 0);
  EXPECT_EQ(wide.traps.n, 0);
  // End widths 4 and 8: 0.385 stays below 0.4.
  Swept kept = sweep({line({{0, 10}, {0, 0}}, 0), line({{4, 10}, {8, 0}}, 1)});
  ASSERT_EQ(kept.status, 0);
  EXPECT_EQ(kept.traps.n, 1);
}

TEST_F(Chains, ConsecutiveTrapezoidsOfOnePairMergeIntoOneWithTheMeanWidth) {
  Swept s = sweep({line({{0, 20}, {0, 0}}, 3), line({{8, 20}, {9, 10}, {8, 0}}, 5)});
  ASSERT_EQ(s.status, 0);
  ASSERT_EQ(s.traps.n, 1);
  const ClnTrap *t = s.traps[0];
  EXPECT_EQ(points(t->midline), (std::vector<Pt>{{4, 20}, {4.5, 10}, {4, 0}}));
  const double f = 10 / std::hypot(0.5, 10.0);
  EXPECT_DOUBLE_EQ(t->width, 8.5 * f);
  // The merged ids are the casing lines: right one first.
  EXPECT_EQ(t->midline->id_a, 5);
  EXPECT_EQ(t->midline->id_b, 3);
  EXPECT_EQ(t->y1a, 20.0);
  EXPECT_EQ(t->y1b, 0.0);
  EXPECT_EQ(s.leftovers.n, 0);
}

TEST_F(Chains, APartlyPairedPieceGivesBackItsUnpairedSegmentsAsLeftovers) {
  Swept s = sweep({line({{0, 20}, {0, 0}}, 0), line({{8, 20}, {8, 10}, {30, 0}}, 1)});
  ASSERT_EQ(s.status, 0);
  ASSERT_EQ(s.traps.n, 1);
  EXPECT_EQ(points(s.traps[0]->midline), (std::vector<Pt>{{4, 20}, {4, 10}}));
  ASSERT_EQ(s.leftovers.n, 2);
  std::vector<std::vector<Pt>> got = {points(s.leftovers[0]), points(s.leftovers[1])};
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got[0], (std::vector<Pt>{{0, 10}, {0, 0}}));
  EXPECT_EQ(got[1], (std::vector<Pt>{{8, 10}, {30, 0}}));
}

TEST_F(Chains, LeftoversThatContinueOneAnotherAreJoined) {
  LineArray pieces =
      array_of({line({{0, 5}, {1, 0}}), line({{0, 10}, {0, 5}}), line({{7, 10}, {7, 0}})});
  LineArray joined;
  ASSERT_EQ(cln::cln_chain_leftovers(pieces, joined), 2);
  std::vector<std::vector<Pt>> got = {points(joined[0]), points(joined[1])};
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got[0], (std::vector<Pt>{{0, 10}, {0, 5}, {1, 0}}));
}

// One trapezoid whose midline runs from (4, top) down to (4, 0).
cln::TrapArray one_trap(double top) {
  cln::TrapArray a;
  ClnTrap *t = a.append();
  t->x1a = 0, t->y1a = top, t->x2a = 8, t->y2a = top;
  t->x1b = 0, t->y1b = 0, t->x2b = 8, t->y2b = 0;
  t->width = 8;
  cln::add_xy(t->midline, 4, top);
  cln::add_xy(t->midline, 4, 0);
  return a;
}

TEST_F(Chains, ShortChainsCrossedByAChordOfTheOtherSweepAreDropped) {
  struct Case {
    double top;
    std::vector<double> chord;
    bool dropped;
  } cases[] = {
      {5, {0, 2, 10, 2}, true},    // shorter than maxw, ends on both sides
      {5, {5, 0, 6, 5}, false},    // both ends on one side
      {5, {4, 1, 9, 1}, true},     // an end on the line counts as crossing
      {20, {0, 2, 10, 2}, false},  // chains of maxw or more are never tested
  };
  for (const Case &c : cases) {
    cln::TrapArray traps = one_trap(c.top);
    std::vector<int32_t> chain;
    ASSERT_EQ(cln::cln_chain_traps(kMaxw, c.chord, traps, 2.5, chain), 1);
    EXPECT_EQ(chain[0] == -1, c.dropped) << c.top << " " << c.chord[0];
    EXPECT_EQ(traps[0]->width == 0.0, c.dropped);
  }
}

TEST_F(Chains, TurningByPlusThenMinusNinetyDegreesGivesBackEveryCoordinate) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> d(-1e6, 1e6);
  std::vector<Pt> pts;
  for (int i = 0; i < 50; ++i) pts.emplace_back(d(rng), d(rng));
  LineArray a = array_of({line(pts)});
  cln::cln_rotate_lines(a.lines(), 1);
  EXPECT_EQ(points(a[0])[0], (Pt{-pts[0].second, pts[0].first}));
  cln::cln_rotate_lines(a.lines(), -1);
  EXPECT_EQ(points(a[0]), pts);
}

TEST_F(Chains, FirstSweepLeftoversFlatterThanTheLooserSlopeJoinTheFlatClass) {
  // Steep, then a slope of 1.0: steep at 0.99 but flat at 1.1.
  LineArray left = array_of({line({{0, 30}, {0, 10}, {10, 0}}, 4)});
  LineArray flat;
  ASSERT_EQ(cln::cln_resplit_leftovers(flat, left), 0);
  ASSERT_EQ(left.n, 1);
  EXPECT_EQ(points(left[0]), (std::vector<Pt>{{0, 30}, {0, 10}}));
  ASSERT_EQ(flat.n, 1);
  EXPECT_EQ(points(flat[0]), (std::vector<Pt>{{0, 10}, {10, 0}}));
  EXPECT_EQ(flat[0]->id_a, 4);
}

TEST_F(Chains, AMidlineChordOfExactlyTheWidthIsAShortChord) {
  cln::TrapArray exact = one_trap(kMaxw), longer = one_trap(std::nextafter(kMaxw, 11.0));
  std::vector<double> chords;
  ASSERT_EQ(cln::cln_short_chords(kMaxw, exact, chords), 0);
  EXPECT_EQ(chords, (std::vector<double>{4, kMaxw, 4, 0}));
  chords.clear();
  ASSERT_EQ(cln::cln_short_chords(kMaxw, longer, chords), 0);
  EXPECT_TRUE(chords.empty());
}

TEST_F(Chains, TheTurnedSweepPairsFlatRunsAndTurnsTheResultsBack) {
  LineArray runs = array_of({line({{0, 0}, {30, 0}}, 0), line({{0, 6}, {30, 6}}, 1)});
  cln::TrapArray traps;
  LineArray leftovers;
  std::vector<double> chords;
  ASSERT_EQ(cln::cln_sweep_rotated(kMaxw, 1.0, chords, runs, traps, leftovers), 0);
  ASSERT_EQ(traps.n, 1);
  for (const Pt &p : points(traps[0]->midline)) EXPECT_EQ(p.second, 3.0);
  EXPECT_EQ(traps[0]->y1a == 0.0 || traps[0]->y1a == 6.0, true);
}

// A trapezoid of one slab between the pieces at positions `left` and
// `right`, lying at x xl and xr.
ClnTrap *slab_trap(double top, double bottom, double xl, double xr, int32_t left, int32_t right,
                   double width) {
  ClnTrap *t = cln::new_trap();
  t->x1a = xl, t->y1a = top, t->x2a = xr, t->y2a = top;
  t->x1b = xl, t->y1b = bottom, t->x2b = xr, t->y2b = bottom;
  t->width = width;
  cln::add_xy(t->midline, (xl + xr) / 2, top);
  cln::add_xy(t->midline, (xl + xr) / 2, bottom);
  t->midline->id_a = left;
  t->midline->id_b = right;
  return t;
}

TEST_F(Chains, MergingWithoutWeedingKeepsEveryMidpointOfTheRun) {
  // Pieces 0 and 1 belong to casing lines 3 and 5, piece 2 to line 7.
  LineArray pieces = array_of(
      {line({{0, 30}, {0, 0}}, 3), line({{8, 30}, {8, 0}}, 5), line({{20, 30}, {20, 0}}, 7)});
  auto traps = [] {
    cln::TrapArray a;
    a.push(slab_trap(30, 20, 0, 8, 0, 1, 8));
    a.push(slab_trap(20, 10, 0, 8, 0, 1, 6));
    a.push(slab_trap(10, 0, 0, 8, 0, 1, 8));
    return a;
  };
  cln::TrapArray plain = traps(), weeded = traps(), merged, merged_weeded;
  std::vector<int32_t> chain{0, 0, 0}, chain2 = chain;
  ASSERT_EQ(cln::cln_merge_traps_unweeded(chain, plain, pieces, merged), 1);
  ASSERT_EQ(cln::cln_merge_traps(kMaxw, chain2, weeded, pieces, merged_weeded), 1);
  const ClnTrap *m = merged[0];
  EXPECT_EQ(points(m->midline), (std::vector<Pt>{{4, 30}, {4, 20}, {4, 10}, {4, 0}}));
  EXPECT_EQ(points(merged_weeded[0]->midline), (std::vector<Pt>{{4, 30}, {4, 0}}));
  EXPECT_EQ(m->width, 7.5);
  EXPECT_EQ(m->y1a, 30.0);
  EXPECT_EQ(m->y2b, 0.0);
  EXPECT_EQ(m->midline->id_a, 5);  // the right casing line first
  EXPECT_EQ(m->midline->id_b, 3);
  EXPECT_EQ(chain, (std::vector<int32_t>{-1, -1, -1}));

  // Another casing pair in the middle of the chain ends the run; every
  // trapezoid after it starts a run of its own, even the third, which
  // continues the first exactly.
  cln::TrapArray broken;
  broken.push(slab_trap(30, 20, 0, 8, 0, 1, 8));
  broken.push(slab_trap(20, 10, 8, 20, 1, 2, 8));
  broken.push(slab_trap(20, 10, 0, 8, 0, 1, 8));
  std::vector<int32_t> one_chain{0, 0, 0};
  cln::TrapArray runs;
  ASSERT_EQ(cln::cln_merge_traps_unweeded(one_chain, broken, pieces, runs), 3);
  EXPECT_EQ(runs[0]->midline->n, 2);
}

TEST_F(Chains, TakingTheMidlinesMovesEveryOneEmptyOrNotAndReleasesTheTrapezoids) {
  auto traps = [] {
    cln::TrapArray a;
    a.push(slab_trap(30, 20, 0, 8, 0, 1, 8));
    a.push(cln::new_trap());  // a midline without vertices
    a.push(slab_trap(20, 10, 0, 6, 2, 3, 6));
    return a;
  };
  cln::TrapArray all = traps();
  LineArray out;
  ASSERT_EQ(cln::cln_take_midlines(all, out), 0);
  EXPECT_EQ(all.n, 0);
  EXPECT_EQ(all.v, nullptr);
  ASSERT_EQ(out.n, 3);
  EXPECT_EQ(out.cap, 3);
  EXPECT_EQ(points(out[0]), (std::vector<Pt>{{4, 30}, {4, 20}}));
  EXPECT_EQ(out[1]->n, 0);
  EXPECT_EQ(out[2]->id_a, 2);
  // The centerline collection keeps only the midlines with vertices.
  cln::TrapArray some = traps();
  LineArray centers;
  EXPECT_EQ(cln::cln_collect_midlines(some, centers), 2);
  // Without memory for the new array nothing moves.
  cln::TrapArray kept = traps();
  LineArray none;
  cln::testing::fail_heap_after(0);
  EXPECT_EQ(cln::cln_take_midlines(kept, none), -1);
  cln::testing::fail_heap_after(-1);
  EXPECT_EQ(kept.n, 3);
  EXPECT_EQ(kept[0]->midline->n, 2);
  EXPECT_EQ(none.n, 0);
}

TEST_F(Chains, RunningOutOfMemoryAnywhereInASweepGivesMinusOneAndLeaksNothing) {
  for (long ok = 0; ok < 80; ++ok) {
    LineArray runs = array_of({line({{0, 20}, {0, 0}}, 0), line({{8, 20}, {8, 10}, {30, 0}}, 1),
                               line({{40, 20}, {40, 0}}, 2)});
    cln::TrapArray traps;
    LineArray leftovers;
    cln::testing::fail_heap_after(ok);
    const int32_t s = cln::cln_sweep(kMaxw, 1.0, {}, runs, traps, leftovers);
    cln::testing::fail_heap_after(-1);
    EXPECT_TRUE(s == 0 || s == -1) << ok;
  }
}

}  // namespace
