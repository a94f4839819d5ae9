// Junction regions: chaining pieces and cross-sections into outlines, the
// arms of each region, the clean-up cut-backs and re-pointed arms, dangling
// ends carried onto the outline, and the finishing steps.
#include "centerline/regions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/centerline/cln_support.hpp"

namespace {

using namespace clntest;
namespace cln = qxf::cln;

// Runs each region step on small hand-made shapes. Trapezoids, outlines and nodes live in separate
// arrays: node k describes outline k, and its arms are pairs of a trapezoid index and an end, 0
// for the a section and the first midline vertex, 1 for the b section and the last. The first
// tests feed loose pieces through build; the later ones fill a Star by hand with add_region and
// then run a single step on it. A negative node count marks a region as resolved.
class Regions : public HeapTest {};

// The distance limits below scale with this: a dangling end reaches up to 2 maxw = 20, and the
// size limit for regions is 20 squared = 400.
constexpr double kMaxw = 10.0;

// A trapezoid with its two cross-sections and midline.
ClnTrap *trap(double x1a, double y1a, double x2a, double y2a, double x1b, double y1b, double x2b,
              double y2b, std::vector<Pt> mid, int32_t id_a = 1, int32_t id_b = 0) {
  ClnTrap *t = cln::new_trap();
  t->x1a = x1a, t->y1a = y1a, t->x2a = x2a, t->y2a = y2a;
  t->x1b = x1b, t->y1b = y1b, t->x2b = x2b, t->y2b = y2b;
  // Fixed at 8 whatever the sections measure. The cut-back tests use sections 10 wide and expect a
  // cut of 3, so that cut follows the sections and not this field.
  t->width = 8;
  for (const Pt &p : mid) cln::add_xy(t->midline, p.first, p.second);
  // The ids name the casing pair a midline came from. Joining compares them, so midlines left at
  // the default (1, 0) count as one pair.
  t->midline->id_a = id_a;
  t->midline->id_b = id_b;
  return t;
}

// A vertical trapezoid between x 0 and 8 from y top down to y bottom.
ClnTrap *vtrap(double top, double bottom) {
  // The a section is the upper one, so end 0 is at y = top and end 1 at y = bottom.
  return trap(0, top, 8, top, 0, bottom, 8, bottom, {{4, top}, {4, bottom}});
}

// Lists the arms in stored order. A resolved node has its count negated but keeps its pairs, so
// the absolute value is what tells how many there are.
std::vector<std::array<int32_t, 2>> arms(const ClnNode *n) {
  std::vector<std::array<int32_t, 2>> a;
  for (int32_t k = 0; k < std::abs(n->count); ++k)
    a.push_back({n->pairs[2 * k], n->pairs[2 * k + 1]});
  return a;
}

bool closed(const ClnLine *l) {
  return points(l).front() == points(l).back();
}

struct Built {
  cln::TrapArray traps;
  LineArray outlines;
  cln::NodeArray nodes;
  int32_t count;
};
Built build(std::initializer_list<ClnTrap *> t1, std::initializer_list<ClnLine *> left1,
            std::initializer_list<ClnLine *> left2 = {}) {
  cln::TrapArray a, b;
  for (ClnTrap *t : t1) a.push(t);
  LineArray l1, l2;
  for (ClnLine *l : left1) l1.push(l);
  for (ClnLine *l : left2) l2.push(l);
  Built r;
  // b stays empty, so the arm indices follow the order of t1. Mind the argument order: the second
  // set of leftovers goes in before the first.
  r.count = cln::cln_build_regions(a, b, l2, l1, r.traps, r.outlines, r.nodes);
  return r;
}

TEST_F(Regions, ABluntEndClosedByOnePieceIsARegionOfOneArm) {
  Built r = build({vtrap(100, 0)}, {}, {line({{0, 100}, {8, 100}})});
  ASSERT_EQ(r.count, 2);  // the blunt end, and the section of the far end alone
  // The order of the two regions is not relied on; the blunt end is found by its closed outline.
  int32_t blunt = -1;
  for (int32_t k = 0; k < r.count; ++k)
    if (closed(r.outlines[k])) blunt = k;
  ASSERT_GE(blunt, 0);
  EXPECT_EQ(r.nodes[blunt]->count, 1);
  EXPECT_EQ(arms(r.nodes[blunt]), (std::vector<std::array<int32_t, 2>>{{0, 0}}));
  // The piece spans the same two corners as the section at y = 100, so section and piece close on
  // each other after two vertices, and the third repeats the first.
  EXPECT_EQ(r.outlines[blunt]->n, 3);
  EXPECT_EQ(r.outlines[blunt]->id_a, 0);
}

TEST_F(Regions, TwoChainsMeetingHeadOnAcrossAGapGiveOneRegionOfTwoArms) {
  Built r =
      build({vtrap(100, 50), vtrap(40, 0)}, {line({{0, 50}, {0, 40}}), line({{8, 50}, {8, 40}})});
  // The gap is one region, and the outer sections at y = 100 and y = 0, which touch no piece, are
  // the other two.
  ASSERT_EQ(r.count, 3);
  int32_t gap = -1;
  for (int32_t k = 0; k < r.count; ++k)
    if (r.nodes[k]->count == 2) gap = k;
  ASSERT_GE(gap, 0);
  EXPECT_TRUE(closed(r.outlines[gap]));
  // Two sections and two side pieces give four corners, plus the first one repeated to close the
  // ring.
  EXPECT_EQ(r.outlines[gap]->n, 5);
  auto a = arms(r.nodes[gap]);
  // The arms come in the order their sections appear along the outline.
  const auto pts = points(r.outlines[gap]);
  auto at = [&](double y) {
    return std::find_if(pts.begin(), pts.end(), [y](const Pt &p) { return p.second == y; }) -
           pts.begin();
  };
  // The outline may start anywhere and run either way, so the expected order is read from it:
  // whichever of y = 50 (trapezoid 0, end 1) and y = 40 (trapezoid 1, end 0) comes first must be
  // the first arm.
  const bool upper_first = at(50) < at(40);
  EXPECT_EQ(a[0], (upper_first ? std::array<int32_t, 2>{0, 1} : std::array<int32_t, 2>{1, 0}));
  EXPECT_EQ(a[1], (upper_first ? std::array<int32_t, 2>{1, 0} : std::array<int32_t, 2>{0, 1}));
}

TEST_F(Regions, ARingOfLeftoversAloneHasNoArmsAndAnOpenChainStaysOpen) {
  Built r =
      build({}, {line({{0, 0}, {10, 0}}), line({{10, 10}, {10, 0}}), line({{0, 10}, {10, 10}}),
                 line({{0, 0}, {0, 10}}), line({{50, 0}, {60, 5}})});
  // The four sides are not laid head to tail, so chaining has to match either end of a piece. The
  // fifth piece touches none of them and becomes a region of its own.
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.nodes[0]->count, 0);
  EXPECT_TRUE(closed(r.outlines[0]));
  EXPECT_EQ(r.outlines[0]->n, 5);
  EXPECT_EQ(r.nodes[1]->count, 0);
  EXPECT_FALSE(closed(r.outlines[1]));
}

TEST_F(Regions, EndsDifferingInTheLastBitDoNotChain) {
  // Ends are matched by exact equality, with no tolerance. Pieces that should chain must carry the
  // very same coordinate values.
  Built r = build({}, {line({{0, 0}, {10, 0}}), line({{std::nextafter(10.0, 11.0), 0}, {20, 0}})});
  EXPECT_EQ(r.count, 2);
}

// ---- clean-up ----------------------------------------------------------------

// Three arms meeting near the origin, each with a far end of its own.
struct Star {
  cln::TrapArray traps;
  LineArray outlines;
  cln::NodeArray nodes;
};
// Appends a node and its outline together, so that both keep the same index. The short default
// outline is a placeholder for tests that look at the arms alone.
void add_region(Star &s, std::vector<std::array<int32_t, 2>> a, ClnLine *outline = nullptr) {
  ClnNode *n = s.nodes.append();
  for (const auto &p : a) cln::cln_add_node_pair(n, p.data());
  s.outlines.push(outline ? outline : line({{0, 0}, {1, 1}}));
}

TEST_F(Regions, ThreeArmRegionsCutTheirArmsBackByThreeTenthsOfTheirWidth) {
  Star s;
  s.traps.push(trap(-5, 0, 5, 0, -5, 20, 5, 20, {{0, 0}, {0, 20}}));
  s.traps.push(trap(0, 5, 0, -5, 20, 5, 20, -5, {{0, 0}, {20, 0}}));
  s.traps.push(trap(0, -5, 0, 5, -20, -5, -20, 5, {{0, 0}, {-20, 0}}));
  add_region(s, {{{0, 0}}, {{1, 0}}, {{2, 0}}});
  // Gives each far end a region of one arm, so every trapezoid end belongs to some region and the
  // junction is the only one with three arms.
  for (int32_t t = 0; t < 3; ++t) add_region(s, {{{t, 1}}});
  ASSERT_EQ(cln::cln_clean_regions(s.traps, s.nodes, s.outlines), 0);
  const auto p = points(s.traps[0]->midline);
  // The section is 10 wide, so 0.3 * 10 = 3 comes off the midline, which now starts at (0, 3).
  EXPECT_NEAR(p[0].second, 3.0, 1e-6);
  EXPECT_EQ(p[0].first, 0.0);
  EXPECT_NEAR(points(s.traps[1]->midline)[0].first, 3.0, 1e-6);
}

TEST_F(Regions, AnArmShorterThanTheCutIsConsumedAndTheArmMovesThroughTheTwoArmRegion) {
  Star s;
  s.traps.push(trap(-5, 0, 5, 0, -5, 2, 5, 2, {{0, 0}, {0, 2}}));  // shorter than 3
  s.traps.push(trap(0, 5, 0, -5, 20, 5, 20, -5, {{0, 0}, {20, 0}}));
  s.traps.push(trap(0, -5, 0, 5, -20, -5, -20, 5, {{0, 0}, {-20, 0}}));
  s.traps.push(trap(-5, 2, 5, 2, -5, 20, 5, 20, {{0, 2}, {0, 20}}));
  add_region(s, {{{0, 0}}, {{1, 0}}, {{2, 0}}});
  add_region(s, {{{0, 1}}, {{3, 0}}});  // two-arm region between t0 and t3
  add_region(s, {{{1, 1}}});
  add_region(s, {{{2, 1}}});
  add_region(s, {{{3, 1}}});
  ASSERT_EQ(cln::cln_clean_regions(s.traps, s.nodes, s.outlines), 0);
  // Trapezoid 0 is used up and removed, so those behind it move down one place and the arms that
  // name them have to be renumbered.
  ASSERT_EQ(s.traps.n, 3);
  ASSERT_EQ(s.nodes.n, 4);  // the two-arm region is gone
  EXPECT_EQ(s.outlines.n, 4);
  // The junction's first arm now names the former t3 (now at position 2).
  EXPECT_EQ(arms(s.nodes[0])[0], (std::array<int32_t, 2>{2, 0}));
  // The cut is measured from the junction: 2 of the 3 units used up the first trapezoid and the
  // remaining 1 comes off the next, whose midline began at y = 2.
  EXPECT_NEAR(points(s.traps[2]->midline)[0].second, 3.0, 1e-6);
}

TEST_F(Regions, ARegionHoldingBothEndsOfOneTrapezoidIsNeverCutBack) {
  Star s;
  s.traps.push(trap(-5, 0, 5, 0, -5, 20, 5, 20, {{0, 0}, {0, 20}}));
  s.traps.push(trap(0, 5, 0, -5, 20, 5, 20, -5, {{0, 0}, {20, 0}}));
  // Three arms, but the first and third are the two ends of trapezoid 0, as on a loop.
  add_region(s, {{{0, 0}}, {{1, 0}}, {{0, 1}}});
  add_region(s, {{{1, 1}}});
  ASSERT_EQ(cln::cln_clean_regions(s.traps, s.nodes, s.outlines), 0);
  // As an ordinary three-arm junction this would have moved the vertex to (0, 3).
  EXPECT_EQ(points(s.traps[0]->midline)[0], (Pt{0, 0}));
}

TEST_F(Regions, ADanglingEndIsCarriedOntoTheOutlineWithinTwiceTheWidth) {
  for (double reach : {15.0, 25.0}) {
    Star s;
    s.traps.push(trap(0, 0, 8, 0, 0, 50, 8, 50, {{4, 0}, {4, 50}}));
    // The region ahead of the end at y 0: a closed box whose far side lies
    // `reach` away.
    add_region(s, {{{0, 0}}}, line({{0, 0}, {8, 0}, {8, -reach}, {0, -reach}, {0, 0}}));
    // The far end has only the placeholder line as its outline. The vertex counts below show that
    // this end gains nothing.
    add_region(s, {{{0, 1}}});
    ASSERT_EQ(cln::cln_extend_to_ring(s.outlines, s.nodes, s.traps, kMaxw), 0);
    const auto p = points(s.traps[0]->midline);
    // At 15 the outline is within the limit of 20, so a vertex is put in front of the midline,
    // straight ahead of its end. At 25 it is too far and the midline stays as it was.
    if (reach == 15.0) {
      ASSERT_EQ(p.size(), 3u);
      EXPECT_EQ(p[0], (Pt{4, -15}));
    } else {
      EXPECT_EQ(p.size(), 2u);
    }
  }
}

// ---- finishing -------------------------------------------------------------------

TEST_F(Regions, ResolvedTwoArmRegionsJoinMidlinesOfTheSameCasingPair) {
  Star s;
  s.traps.push(vtrap(100, 60));
  s.traps.push(vtrap(50, 30));
  s.traps.push(vtrap(20, 0));
  s.traps.push(trap(0, 20, 8, 20, 0, 0, 8, 0, {{40, 20}, {40, 0}}, 7, 8));
  add_region(s, {{{0, 1}}, {{1, 0}}});
  add_region(s, {{{1, 1}}, {{2, 0}}});
  add_region(s, {{{2, 1}}, {{3, 0}}});  // another casing pair
  // Negating the count marks the three regions as resolved, which the join requires; the stored
  // pairs are untouched.
  for (int32_t r = 0; r < 3; ++r) s.nodes[r]->count = -2;
  ASSERT_EQ(cln::cln_join_through(s.traps, s.nodes), 2);
  // The ends do not coincide here: at each join the vertex of the first line stays and the facing
  // end of the next is dropped, so (4, 50) and (4, 20) are gone. The joined midlines are left
  // empty, not removed, so the indices in the arms stay valid.
  EXPECT_EQ(points(s.traps[0]->midline), (std::vector<Pt>{{4, 100}, {4, 60}, {4, 30}, {4, 0}}));
  EXPECT_EQ(s.traps[1]->midline->n, 0);
  EXPECT_EQ(s.traps[2]->midline->n, 0);
  EXPECT_EQ(s.traps[3]->midline->n, 2);
}

TEST_F(Regions, NodePairJoinsNeedTheSameIdsWhateverTheEnds) {
  struct Case {
    const char *what;
    std::vector<Pt> mid0, mid1;
    std::array<int32_t, 2> ids1;  // the first midline carries (1, 0)
    // Two arms laid flat: trapezoid and end, then trapezoid and end.
    std::array<int32_t, 4> pairs;
    int32_t count, joins;
    std::vector<Pt> joined;  // the first midline after
    // After a join the first slot names trapezoid 1. Its end is flipped if that line was reversed,
    // so first to first turns (1, 0) into (1, 1), while last to first leaves (1, 0).
    std::array<int32_t, 2> first_arm;
  } cases[] = {
      {"last to first",
       {{4, 100}, {4, 60}},
       {{4, 60}, {4, 30}},
       {1, 0},
       {0, 1, 1, 0},
       -2,
       1,
       {{4, 100}, {4, 60}, {4, 30}},
       {1, 0}},
      {"first to last",
       {{4, 60}, {4, 30}},
       {{4, 100}, {4, 60}},
       {1, 0},
       {0, 0, 1, 1},
       -2,
       1,
       {{4, 100}, {4, 60}, {4, 30}},
       {1, 1}},
      // Ends of the same kind: the second line is reversed, its ids are not
      // (the join through resolved regions wants them exchanged there).
      {"first to first",
       {{4, 60}, {4, 100}},
       {{4, 60}, {4, 30}},
       {1, 0},
       {0, 0, 1, 0},
       -2,
       1,
       {{4, 30}, {4, 60}, {4, 100}},
       {1, 1}},
      {"last to last",
       {{4, 100}, {4, 60}},
       {{4, 30}, {4, 60}},
       {1, 0},
       {0, 1, 1, 1},
       -2,
       1,
       {{4, 100}, {4, 60}, {4, 30}},
       {1, 0}},
      {"exchanged ids",
       {{4, 60}, {4, 100}},
       {{4, 60}, {4, 30}},
       {0, 1},
       {0, 0, 1, 0},
       -2,
       0,
       {{4, 60}, {4, 100}},
       {0, 0}},
      {"unresolved",
       {{4, 100}, {4, 60}},
       {{4, 60}, {4, 30}},
       {1, 0},
       {0, 1, 1, 0},
       2,
       0,
       {{4, 100}, {4, 60}},
       {0, 1}},
      {"one trapezoid",
       {{4, 100}, {4, 60}},
       {{4, 60}, {4, 30}},
       {1, 0},
       {0, 0, 0, 1},
       -2,
       0,
       {{4, 100}, {4, 60}},
       {0, 0}},
      {"no such trapezoid",
       {{4, 100}, {4, 60}},
       {{4, 60}, {4, 30}},
       {1, 0},
       {0, 1, 5, 0},
       -2,
       0,
       {{4, 100}, {4, 60}},
       {0, 1}},
  };
  for (const Case &c : cases) {
    Star s;
    // Both trapezoids get the same dummy sections, so the outcome rests on the midlines, the ids
    // and the pairs.
    s.traps.push(trap(0, 0, 8, 0, 0, 0, 8, 0, c.mid0));
    s.traps.push(trap(0, 0, 8, 0, 0, 0, 8, 0, c.mid1, c.ids1[0], c.ids1[1]));
    add_region(s, {{c.pairs[0], c.pairs[1]}, {c.pairs[2], c.pairs[3]}});
    // add_region has set the count to 2; the resolved cases overwrite it with -2.
    s.nodes[0]->count = c.count;
    EXPECT_EQ(cln::cln_join_node_pairs(s.traps, s.nodes), c.joins) << c.what;
    EXPECT_EQ(points(s.traps[0]->midline), c.joined) << c.what;
    EXPECT_EQ(s.traps[1]->midline->n, c.joins == 1 ? 0 : 2) << c.what;
    EXPECT_EQ(arms(s.nodes[0])[0], c.first_arm) << c.what;
  }
}

TEST_F(Regions, AnUnresolvedArmEndMovesToTheMiddleOfItsMouthAndTheRingIsCutAcrossIt) {
  Star s;
  s.traps.push(trap(0, 0, 8, 0, 0, 10, 8, 10, {{4, 0}, {4, 10}}));
  add_region(s, {{{0, 0}}}, line({{0, 0}, {8, 0}, {8, -2}, {0, -2}, {0, 0}}));
  ASSERT_EQ(cln::cln_remove_steps(kMaxw, s.nodes, s.outlines, s.traps), 0);
  // The chord runs from (0, 0) to (8, -2), and its middle is (4, -1).
  EXPECT_EQ(points(s.traps[0]->midline)[0], (Pt{4, -1}));
  // The cut drops the corner (8, 0) and closes the ring along that chord, so it now starts and
  // ends at (8, -2).
  EXPECT_EQ(points(s.outlines[0]), (std::vector<Pt>{{8, -2}, {0, -2}, {0, 0}, {8, -2}}));
  // An end farther than maxw from every axis-parallel edge stays.
  Star far;
  // The end at (4, 40) is 40 away from the nearest edge of the ring, four times maxw.
  far.traps.push(trap(0, 0, 8, 0, 0, 10, 8, 10, {{4, 40}, {4, 50}}));
  add_region(far, {{{0, 0}}}, line({{0, 0}, {8, 0}, {8, -2}, {0, -2}, {0, 0}}));
  ASSERT_EQ(cln::cln_remove_steps(kMaxw, far.nodes, far.outlines, far.traps), 0);
  EXPECT_EQ(points(far.traps[0]->midline)[0], (Pt{4, 40}));
  EXPECT_EQ(far.outlines[0]->n, 5);
}

TEST_F(Regions, RingsAreCutAlongAChordInEachForm) {
  struct Case {
    std::vector<Pt> ring;
    // On a closed ring the part kept runs forward from b to a and then closes on b, passing over
    // the closing vertex if need be without doubling it. On an open line just the vertices between
    // a and b go and both ends stay.
    int32_t a, b;
    std::vector<Pt> cut;
  } cases[] = {
      {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 0}}, 1, 3, {{2, 1}, {0, 0}, {1, 0}, {2, 1}}},
      {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 0}}, 3, 1, {{1, 0}, {2, 0}, {2, 1}, {1, 0}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0, 2, {{0, 0}, {2, 0}, {3, 0}}},
  };
  for (const Case &c : cases) {
    ClnLine *l = line(c.ring);
    ASSERT_EQ(cln::cln_cut_ring(l, c.a, c.b), 0);
    EXPECT_EQ(points(l), c.cut);
    cln::free_line(l);
  }
}

TEST_F(Regions, ResolvedRingsAreDroppedAndOnlyConnectorsKept) {
  Star s;
  add_region(s, {}, line({{0, 0}, {1, 0}}));
  add_region(s, {}, line({{5, 0}, {6, 0}}));
  // The node has no pairs at all, so the sign of the count alone decides that its outline goes.
  s.nodes[0]->count = -3;
  cln::cln_drop_resolved_rings(s.nodes, s.outlines);
  ASSERT_EQ(s.outlines.n, 1);
  EXPECT_EQ(s.outlines[0]->xy[0], 5.0);
  // The three lines have the same points, so what is kept can depend only on their ids.
  LineArray aux = array_of({line({{0, 0}, {1, 1}}, -1, -1), line({{0, 0}, {1, 1}}, 3, 4),
                            line({{0, 0}, {1, 1}}, -1, 2)});
  cln::cln_keep_connectors(aux);
  EXPECT_EQ(aux.n, 2);
}

TEST_F(Regions, SmallRegionsAndRegionsWithoutArmsLoseTheirOutlines) {
  Star s;
  // At 50 by 50 this one is well above the size limit, so it goes purely for having no arms.
  add_region(s, {}, line({{0, 0}, {50, 0}, {50, 50}, {0, 0}}));             // no arms
  // The 400 is the box around the outline, 20 by 20, and a region right at the limit still goes.
  // The triangle itself covers just 200, and the next one is kept at 21 * 20 = 420 although it
  // covers 210.
  add_region(s, {{{0, 0}}}, line({{0, 0}, {20, 0}, {20, 20}, {0, 0}}));     // exactly (2 maxw)^2
  add_region(s, {{{1, 0}}}, line({{0, 0}, {21, 0}, {21, 20}, {0, 0}}));     // just larger: kept
  add_region(s, {{{2, 0}}}, line({}));                                      // no vertices
  add_region(s, {{{3, 0}}}, line({{0, 0}, {100, 0}}));                      // long but flat
  add_region(s, {{{4, 1}}}, line({{0, 0}, {-30, 0}, {-30, -30}, {0, 0}}));  // kept
  const std::vector<ClnNode *> before(s.nodes.v, s.nodes.v + s.nodes.n);
  cln::cln_drop_small_regions(s.nodes, s.outlines, kMaxw);
  // Two outlines now face six nodes, so after this step an index no longer pairs an outline with
  // its node.
  ASSERT_EQ(s.outlines.n, 2);
  EXPECT_EQ(points(s.outlines[0])[1], (Pt{21, 0}));
  EXPECT_EQ(points(s.outlines[1])[1], (Pt{-30, 0}));
  // The nodes stay as they were.
  EXPECT_EQ(std::vector<ClnNode *>(s.nodes.v, s.nodes.v + s.nodes.n), before);
}

}  // namespace
