// The junction handlers: connectors of four-arm crossings, the two-arm
// handler, three-arm meeting points, double branches and the driver's rules.
#include <gtest/gtest.h>

#include <cmath>

#include "centerline/junctions.hpp"
#include "tests/centerline/cln_support.hpp"

namespace {

using namespace clntest;
namespace cln = qxf::cln;
using cln::Pair;
using cln::Seg;

class Handlers : public HeapTest {};

// The cases choose their distances against this limit: the double branch needs branch points at
// least 0.05 of it (0.5) apart, and the one-arm regions put the end 5 and 15 from the outline's
// middle, one on either side of 10.
constexpr double kMaxw = 10.0;

// A region outline of cross-sections only (axis-parallel): no casing to cross.
ClnLine *box(double x0, double y0, double x1, double y1) {
  // The first corner is repeated because the closing edge is not implied: the crossing counts
  // further down treat an outline without it as open. The caller frees the line unless it goes
  // into a LineArray.
  return line({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// The second vertices of the connectors.
std::vector<Pt> meets(const LineArray &conns) {
  std::vector<Pt> m;
  // A connector has two vertices in a flat x, y array: the arm's end at 0 and 1, the meeting point
  // at 2 and 3.
  for (int32_t i = 0; i < conns.n; ++i) m.emplace_back(conns[i]->xy[2], conns[i]->xy[3]);
  return m;
}

// A trapezoid whose midline holds the points.
ClnTrap *arm_trap(std::vector<Pt> mid, double w = 8) {
  // A new trap comes with an empty midline, so the points are appended to it. The TrapArray it is
  // pushed to takes it over.
  ClnTrap *t = cln::new_trap();
  t->width = w;
  for (const Pt &p : mid) cln::add_xy(t->midline, p.first, p.second);
  return t;
}

// An arm is x, y of its end at the junction, then x, y of a point farther out: kEast starts at (2,
// 0) and leads away to (12, 0). The order matters, since it gives the arm its direction.
const Seg kEast{2, 0, 12, 0}, kNorth{0, 2, 0, 12}, kWest{-2, 0, -12, 0}, kSouth{0, -2, 0, -12};

TEST_F(Handlers, APlainCrossJoinsAllFourArmsAtTheCrossing) {
  const Seg s[4] = {kEast, kNorth, kWest, kSouth};
  // Codes up to 2 stand against the 3 to 8 expected of a through line with two side arms below.
  EXPECT_LE(cln::cln_classify_four(0.3, s), 2);
  LineArray conns;
  ClnLine *o = box(-2, -2, 2, 2);
  EXPECT_EQ(cln::cln_build_connectors(kMaxw, s, o, 7, conns), 4);
  ASSERT_EQ(conns.n, 4);
  for (const Pt &p : meets(conns)) EXPECT_EQ(p, (Pt{0, 0}));
  cln::free_line(o);
}

TEST_F(Handlers, AFarFourthArmIsLeftOutAndTheOtherThreeJoined) {
  // The fourth arm starts about 141 from the crossing, far past maxw. The result is the number of
  // connectors built, so leaving it out gives 3 and not a failure.
  const Seg s[4] = {kEast, kWest, kNorth, {100, 100, 110, 110}};
  LineArray conns;
  ClnLine *o = box(-2, -2, 2, 2);
  EXPECT_EQ(cln::cln_build_connectors(kMaxw, s, o, 0, conns), 3);
  ASSERT_EQ(conns.n, 3);
  for (const Pt &p : meets(conns)) EXPECT_EQ(p, (Pt{0, 0}));
  cln::free_line(o);
}

TEST_F(Handlers, AThroughLineWithTwoSideArmsIsSplitWhereTheFirstSideArmCrossesIt) {
  // The through line is y = 0 between (5, 0) and (-5, 0). The first side arm's line x = 2 crosses
  // it at (2, 0), the second's at (-1, 0), so the side arms do not agree on a point of their own.
  const Seg s[4] = {{5, 0, 15, 0}, {2, 2, 2, 12}, {-5, 0, -15, 0}, {-2, -2, -7, -12}};
  const int32_t code = cln::cln_classify_four(0.3, s);
  EXPECT_GE(code, 3);
  EXPECT_LE(code, 8);
  LineArray conns;
  ClnLine *o = box(-5, -2, 5, 2);
  EXPECT_EQ(cln::cln_build_connectors(kMaxw, s, o, 0, conns), 4);
  ASSERT_EQ(conns.n, 4);
  const auto m = meets(conns);
  // All four connectors must share one point exactly, or the centerlines joined there would not
  // have equal ends.
  for (const Pt &p : m) EXPECT_EQ(p, m[0]);
  EXPECT_NEAR(m[0].second, 0.0, 1e-12);
  cln::free_line(o);
}

TEST_F(Handlers, TwoArmsPointingTheSameWayGetNoConnectorAndEmptyTheList) {
  LineArray conns;
  const double seg[4] = {9, 9, 8, 8};
  // Seeds the list so that the emptying shows. Here 0 means success, while the 0 from
  // cln_connect_pair below is a count of connectors.
  ASSERT_EQ(cln::cln_add_connector(seg, conns), 0);
  ClnLine *o = box(-5, -5, 5, 5);
  // The second arm leans by 0.5 over its length of 10, so the two are nearly but not exactly
  // parallel.
  const Seg a{0, 0, 0, 10}, b{3, 0, 3.5, 10};
  EXPECT_EQ(cln::cln_connect_pair(kMaxw, a.data(), b.data(), o, 0, conns), 0);
  EXPECT_EQ(conns.n, 0);
  cln::free_line(o);
}

TEST_F(Handlers, AThroughConnectorParallelToTheArmItShouldMeetIsSplitAtItsMiddle) {
  // Pair 0 (arms 0 and 1) is straight; its connector runs from (5, 0) to
  // (-5, 0).  The side arms swap, so the one parallel to it is tried.
  const Seg s[4] = {{5, 0, 15, 0}, {-5, 0, -15, 0}, {0, 3, 10, 3}, {0, -3, -10, -3}};
  LineArray conns;
  const double through[4] = {5, 0, -5, 0};
  ASSERT_EQ(cln::cln_add_connector(through, conns), 0);
  // The connector from (5, 0) to (-5, 0) is replaced by two halves, each running from its arm's
  // end to the middle (0, 0); the second therefore starts at -5.
  EXPECT_EQ(cln::cln_connect_through(3, s, conns, 0.3), 2);
  ASSERT_EQ(conns.n, 2);
  EXPECT_EQ(meets(conns), (std::vector<Pt>{{0, 0}, {0, 0}}));
  EXPECT_EQ(conns[1]->xy[0], -5.0);
}

TEST_F(Handlers, TwoArmsFacingEachOtherMeetHalfwayAndFarApartNotAtAll) {
  ClnLine *o = box(-5, -10, 5, 10);
  LineArray conns;
  // The ends lie 10 apart, at y = 5 and y = -5, which puts the halfway point at the origin.
  const Seg a{0, 5, 0, 15}, b{0, -5, 0, -15};
  EXPECT_EQ(cln::cln_connect_two(kMaxw, a.data(), b.data(), o, conns), 2);
  EXPECT_EQ(meets(conns), (std::vector<Pt>{{0, 0}, {0, 0}}));
  LineArray none;
  // From y = 40 to the other end at y = -5 is 45, too far for maxw 10.
  const Seg far{0, 40, 0, 50};
  EXPECT_EQ(cln::cln_connect_two(kMaxw, far.data(), b.data(), o, none), 0);
  EXPECT_EQ(none.n, 0);
  // At right angles the connectors meet where the arms' lines cross.
  LineArray right;
  const Seg c{4, 0, 14, 0};
  EXPECT_EQ(cln::cln_connect_two(kMaxw, a.data(), c.data(), o, right), 2);
  EXPECT_EQ(meets(right), (std::vector<Pt>{{0, 0}, {0, 0}}));
  cln::free_line(o);
}

TEST_F(Handlers, AMeetingPointBeyondACasingPieceIsRefused) {
  // The outline has a slanted (casing) edge between the arm and the point.
  ClnLine *o = line({{-10, 3}, {10, 1}, {10, -10}, {-10, -10}, {-10, 3}});
  const Seg arm{0, 5, 0, 15};
  // The slanted edge passes x = 0 at y = 2. Starting from the arm's end at y = 5, the point at -5
  // lies behind the edge (2), the one at 4 lies in front of it (0), and the one at 10 falls back
  // onto the arm itself (4).
  const double behind[2] = {0, -5}, before[2] = {0, 4}, between[2] = {0, 10};
  EXPECT_EQ(cln::cln_check_meeting_point(o, arm.data(), behind, 25, 0), 2);
  EXPECT_EQ(cln::cln_check_meeting_point(o, arm.data(), before, 25, 0), 0);
  EXPECT_EQ(cln::cln_check_meeting_point(o, arm.data(), between, 25, 0), 4);
  // This point is also behind the edge, but 45 away against the 25 passed in: the distance decides
  // first and gives 1.
  const double far[2] = {0, -40};
  EXPECT_EQ(cln::cln_check_meeting_point(o, arm.data(), far, 25, 0), 1);
  cln::free_line(o);
}

TEST_F(Handlers, ATJunctionMeetsWhereTheSideArmReachesTheStraightLine) {
  // The arms are passed as pointers to non-const segments, so the shared constants are copied.
  Seg east = kEast, west = kWest, north = kNorth;
  Seg *arms[3] = {&north, &east, &west};
  ClnLine *o = box(-2, -2, 2, 2);
  double p[2];
  // The Y below also returns 3, so the result does not tell the two shapes apart; only the point
  // does.
  EXPECT_EQ(cln::cln_meeting_point(kMaxw, arms, o, p), 3);
  EXPECT_EQ(p[0], 0.0);
  EXPECT_EQ(p[1], 0.0);
  cln::free_line(o);
}

TEST_F(Handlers, AYOfThreeArmsAtEqualAnglesMeetsAtTheCentroidAndCollinearEndsHaveNone) {
  // The arms leave at 0, 120 and 240 degrees. Their ends are computed with rounding, hence the
  // tolerance on a centroid that would be the origin.
  const double c = std::cos(2 * M_PI / 3), s = std::sin(2 * M_PI / 3);
  Seg a{2, 0, 12, 0}, b{2 * c, 2 * s, 12 * c, 12 * s}, d{2 * c, -2 * s, 12 * c, -12 * s};
  Seg *arms[3] = {&a, &b, &d};
  ClnLine *o = box(-3, -3, 3, 3);
  double p[2];
  EXPECT_EQ(cln::cln_meeting_point(kMaxw, arms, o, p), 3);
  EXPECT_NEAR(p[0], 0.0, 1e-9);
  EXPECT_NEAR(p[1], 0.0, 1e-9);
  // Three points on y = x span no triangle, which is reported as 1.
  const double A[2] = {0, 0}, B[2] = {1, 1}, C[2] = {2, 2};
  const double *pts[3] = {A, B, C};
  EXPECT_EQ(cln::cln_centroid_point(pts, p, 0), 1);
  cln::free_line(o);
}

TEST_F(Handlers, ADoubleBranchAddsTheMiddlePieceBetweenItsTwoBranchPoints) {
  Seg w{-8, 0, -18, 0}, e{8, 0, 18, 0}, n1{-3, 4, -3, 14}, n2{3, 4, 3, 14};
  cln::Pair i0{10, 11}, i1{12, 13}, i2{14, 15}, i3{16, 17};
  // The arms are given out of order, and ids follows the same order: entry k of both belongs to
  // one arm. Changing one list means changing the other.
  Seg *arms[4] = {&n2, &w, &n1, &e};
  cln::Pair *ids[4] = {&i3, &i0, &i2, &i1};
  ClnLine *o = box(-8, -4, 8, 4);
  LineArray conns;
  ClnLine middle{};
  ASSERT_EQ(cln::cln_double_t(kMaxw, 0.3, arms, ids, o, conns, &middle), 0);
  EXPECT_EQ(conns.n, 4);
  ASSERT_EQ(middle.n, 2);
  // The piece runs from the branch point nearer arm 0 to the other.
  const Pt first{middle.xy[0], middle.xy[1]}, second{middle.xy[2], middle.xy[3]};
  // Read through arms after the call, so the check holds for whichever arm stands first by then.
  const Pt e0{(*arms[0])[0], (*arms[0])[1]};
  EXPECT_LT(std::hypot(first.first - e0.first, first.second - e0.second),
            std::hypot(second.first - e0.first, second.second - e0.second));
  // The side arms' lines x = -3 and x = 3 reach y = 0 at the two branch points; either may come
  // first, hence the absolute value.
  EXPECT_EQ(std::fabs(first.first), 3.0);
  EXPECT_EQ(first.second, 0.0);
  // The line itself is a local, so only its coordinate array is released; free_line is for lines
  // from new_line.
  std::free(middle.xy);
  // Branch points closer than 0.05 maxw: not a double branch.
  Seg m1{0.1, 4, 0.1, 14}, m2{-0.1, 4, -0.1, 14};
  Seg *close[4] = {&w, &e, &m1, &m2};
  cln::Pair *cids[4] = {&i0, &i1, &i2, &i3};
  LineArray c2;
  ClnLine mid2{};
  EXPECT_EQ(cln::cln_double_t(kMaxw, 0.3, close, cids, o, c2, &mid2), 1);
  std::free(mid2.xy);
  cln::free_line(o);
}

TEST_F(Handlers, CrossingCountsTakeTwoCrossingsNearTheStartOrInsideBoth) {
  const double s[4] = {0, 0, 10, 0};
  // d is the determinant below which a segment is passed over as too parallel: s is (10, 0) and a
  // segment (2, 2) gives 20, under 25. r is the reach around the start of s within which a
  // crossing counts even outside both segments. two is 1 once two crossings count.
  struct Case {
    std::vector<Pt> line;
    double d, r;
    int32_t two;
  } cases[] = {
      {{{2, -1}, {4, 1}, {6, -1}}, 0, 0, 1},          // twice inside s
      {{{2, -1}, {4, 1}}, 0, 0, 0},                   // once
      {{{12, -1}, {13, 1}, {14, -1}}, 0, 0, 0},       // beyond s, far from its start
      {{{-1, -1}, {-1, 1}, {-1.5, -1}}, 0, 2, 1},     // before s, within r of its start
      {{{-1, -1}, {-1, 1}, {-1.5, -1}}, 0, 0.5, 0},   // the same out of reach
      {{{2, -1}, {4, 1}, {6, 1}, {8, -1}}, 0, 0, 1},  // a parallel segment in between
      {{{2, -1}, {4, 1}, {6, -1}}, 25, 0, 0},         // determinants of 20 passed over
      {{{2, -1}, {3, 0}, {4, 1}}, 0, 0, 0},           // through a vertex: inside neither
      {{{2, -1}, {3, 0}, {4, 1}}, 0, 5, 1},           // near the start: once per segment
      {{{2, -1}}, 0, 100, 0},                         // no segment
  };
  for (const Case &c : cases) {
    ClnLine *l = line(c.line);
    EXPECT_EQ(cln::cln_count_line_crossings(s, l, c.d, c.r), c.two)
        << c.line.size() << " " << c.d << " " << c.r;
    cln::free_line(l);
  }
  // Through a region outline: a closed box is crossed on both sides, an open
  // one lacking its left side only once.
  const double across[4] = {-10, 5, 20, 5};
  ClnLine *ring = box(0, 0, 10, 10), *open = line({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // The answer is a yes or no, not a tally: the single crossing of the open outline at x = 10
  // gives 0.
  EXPECT_EQ(cln::cln_count_ring_crossings(across, ring, 0, 0), 1);
  EXPECT_EQ(cln::cln_count_ring_crossings(across, open, 0, 0), 0);
  cln::free_line(ring);
  cln::free_line(open);
}

TEST_F(Handlers, TheJoinedDirectionClassSetsApartArmsOnOneLine) {
  const double s[4] = {0, 0, 1, 0};
  // Class 1 is the same way, 0 the opposite way and 2 across. The joined form also gives 2 to arms
  // lying on one line. The tolerance works on the angle, not the distance: (5, 1) is seen from s
  // about 0.2 radians off its line, within 0.3, while (5, 5) is about 0.79 off.
  struct Case {
    Seg t;
    int32_t plain, joined;
  } cases[] = {
      {{5, 5, 6, 5}, 1, 1},    // the same way, beside s
      {{-5, 0, -4, 0}, 1, 2},  // the same way, behind s on its line
      {{5, 1, 6, 1}, 1, 2},    // ahead, within the tolerance of s's line
      {{0, 5, -1, 5}, 0, 0},   // the opposite way, beside s
      {{5, 0, 4, 0}, 0, 2},    // facing s on its line
      {{5, 5, 5, 6}, 2, 2},    // across
  };
  for (const Case &c : cases) {
    EXPECT_EQ(cln::cln_direction_class(0.3, s, c.t.data()), c.plain) << c.t[0] << "," << c.t[1];
    EXPECT_EQ(cln::cln_direction_class_joined(0.3, s, c.t.data()), c.joined)
        << c.t[0] << "," << c.t[1];
  }
}

// ---- two-arm attachment ----------------------------------------------------------

TEST_F(Handlers, TheTwoArmAttachmentCarriesTheFirstArmToTheMeetingPoint) {
  struct Case {
    const char *what;
    int32_t arms;          // arms of the node
    std::vector<Pt> mid0;  // the first arm's midline, ids (3, 4)
    // The two midlines must name the same casings, in either order: (4, 3) and (3, 4) both match
    // (3, 4), while (4, 9) does not.
    Pair other_ids;        // the second arm's midline ids
    std::vector<Seg> conns;
    int32_t mode;
    std::vector<Pt> mid0_after;  // empty: unchanged
    // A used connector takes the midline's ids (3, 4) if it runs the way the extended midline
    // does, and swapped if it runs against it: (0, 10) to (5, 15) continues the last end and gets
    // (3, 4), (10, 10) to (5, 15) runs back and gets (4, 3). An unused one keeps -1, -1. conn1_ids
    // is read only for mode 2 with two connectors.
    Pair conn0_ids, conn1_ids;
  } cases[] = {
      {"last end",
       2,
       {{0, 0}, {0, 10}},
       {4, 3},
       {{0, 10, 5, 15}},
       1,
       {{0, 0}, {0, 10}, {5, 15}},
       {3, 4},
       {0, 0}},
      {"first end",
       2,
       {{0, 10}, {0, 20}},
       {3, 4},
       {{0, 10, 5, 5}},
       1,
       {{5, 5}, {0, 10}, {0, 20}},
       {4, 3},
       {0, 0}},
      {"both connectors at the last end",
       2,
       {{0, 0}, {0, 10}},
       {4, 3},
       {{0, 10, 5, 15}, {10, 10, 5, 15}},
       2,
       {{0, 0}, {0, 10}, {5, 15}, {10, 10}},
       {3, 4},
       {4, 3}},
      // At the first end the joined connector keeps its meeting point too.
      {"both connectors at the first end",
       2,
       {{0, 10}, {0, 0}},
       {4, 3},
       {{0, 10, 5, 15}, {10, 10, 5, 15}},
       2,
       {{10, 10}, {5, 15}, {0, 10}, {0, 0}},
       {4, 3},
       {3, 4}},
      {"another casing pair",
       2,
       {{0, 0}, {0, 10}},
       {4, 9},
       {{0, 10, 5, 15}},
       1,
       {},
       {-1, -1},
       {0, 0}},
      {"connector not at an end",
       2,
       {{0, 0}, {0, 10}},
       {4, 3},
       {{0, 5, 5, 15}},
       1,
       {},
       {-1, -1},
       {0, 0}},
      {"three arms", 3, {{0, 0}, {0, 10}}, {4, 3}, {{0, 10, 5, 15}}, 1, {}, {-1, -1}, {0, 0}},
      {"one connector for mode 2",
       2,
       {{0, 0}, {0, 10}},
       {4, 3},
       {{0, 10, 5, 15}},
       2,
       {},
       {-1, -1},
       {0, 0}},
  };
  for (const Case &c : cases) {
    cln::TrapArray traps;
    traps.push(arm_trap(c.mid0));
    traps.push(arm_trap({{10, 10}, {10, 20}}));
    traps.push(arm_trap({{30, 10}, {30, 20}}));
    traps[0]->midline->id_a = 3, traps[0]->midline->id_b = 4;
    // Both other traps get the same ids, so in the three-arm row the number of arms is what rules
    // the attachment out, not the casings.
    for (int32_t t : {1, 2})
      traps[t]->midline->id_a = c.other_ids[0], traps[t]->midline->id_b = c.other_ids[1];
    ClnNode node{0, nullptr};
    for (int32_t k = 0; k < c.arms; ++k) {
      // A pair is trap index and end. It names end 0 in each row, though some attach at the last
      // end: the connector's start decides which end is extended.
      const int32_t pair[2] = {k, 0};
      cln::cln_add_node_pair(&node, pair);
    }
    LineArray conns;
    for (const Seg &g : c.conns) cln::cln_add_connector(g.data(), conns);
    // Refused rows return 0 as well, so a refusal shows only in the unchanged midline and ids.
    EXPECT_EQ(cln::cln_attach_two_arm(&node, traps, conns, c.mode), 0) << c.what;
    EXPECT_EQ(points(traps[0]->midline), c.mid0_after.empty() ? c.mid0 : c.mid0_after) << c.what;
    EXPECT_EQ((Pair{conns[0]->id_a, conns[0]->id_b}), c.conn0_ids) << c.what;
    EXPECT_EQ(conns[0]->n, 2) << c.what;
    if (c.mode == 2 && conns.n > 1) {
      EXPECT_EQ((Pair{conns[1]->id_a, conns[1]->id_b}), c.conn1_ids) << c.what;
    }
    // The node is a local whose pair list was grown on the heap.
    std::free(node.pairs);
  }
}

// ---- the driver ------------------------------------------------------------------

struct Tile {
  // Nodes and outlines run in parallel: outline k belongs to node k. Use region() to add them, as
  // it appends to both.
  cln::TrapArray traps;
  LineArray outlines, aux;
  cln::NodeArray nodes;
};
void region(Tile &t, std::vector<std::array<int32_t, 2>> arms, ClnLine *outline) {
  ClnNode *n = t.nodes.append();
  for (const auto &a : arms) cln::cln_add_node_pair(n, a.data());
  t.outlines.push(outline);
}

TEST_F(Handlers, WithoutArmsTheDriverReturnsAtOnceAndEmptiesAux) {
  Tile t;
  region(t, {}, box(0, 0, 1, 1));
  t.aux.push(line({{0, 0}, {1, 1}}));
  ASSERT_EQ(cln::cln_resolve_junctions(t.nodes, t.traps, kMaxw, t.outlines, t.aux), 0);
  // The array itself must be gone, not just its count reset.
  EXPECT_EQ(t.aux.v, nullptr);
  EXPECT_EQ(t.aux.n, 0);
}

TEST_F(Handlers, CoincidentEndsResolveATwoArmRegionAndFiveArmsNeverResolve) {
  Tile t;
  t.traps.push(arm_trap({{0, 0}, {0, 10}}));
  t.traps.push(arm_trap({{0, 0}, {0, -10}}));
  // Both arms have end 0 at exactly (0, 0), so no connector is needed to join them.
  region(t, {{{0, 0}}, {{1, 0}}}, box(-4, -1, 4, 1));
  for (int32_t k = 0; k < 5; ++k) t.traps.push(arm_trap({{double(k), 0}, {double(k), 10}}));
  region(t, {{{2, 0}}, {{3, 0}}, {{4, 0}}, {{5, 0}}, {{6, 0}}}, box(-4, -1, 8, 1));
  // The outer ends, number 1, get one-arm regions of their own, so that each trap end belongs to a
  // node.
  region(t, {{{0, 1}}}, box(-4, 9, 4, 11));
  region(t, {{{1, 1}}}, box(-4, -11, 4, -9));
  for (int32_t k = 2; k < 7; ++k) region(t, {{{k, 1}}}, box(-40, 90, -30, 99));
  ASSERT_EQ(cln::cln_resolve_junctions(t.nodes, t.traps, kMaxw, t.outlines, t.aux), 0);
  // A resolved node has its arm count negated; the five-arm node keeps its positive 5.
  EXPECT_EQ(t.nodes[0]->count, -2);
  EXPECT_EQ(t.nodes[1]->count, 5);
  EXPECT_EQ(t.aux.n, 0);
}

TEST_F(Handlers, AOneArmRegionResolvesWhenItsEndIsNearTheOutlinesMiddle) {
  for (double off : {5.0, 15.0}) {
    Tile t;
    t.traps.push(arm_trap({{0, 0}, {0, -50}}));
    // The region's box centre lies `off` above the arm's end.
    region(t, {{{0, 0}}}, box(-4, 0, 4, 2 * off));
    region(t, {{{0, 1}}}, box(-40, -60, -30, -55));
    ASSERT_EQ(cln::cln_resolve_junctions(t.nodes, t.traps, kMaxw, t.outlines, t.aux), 0);
    // At 5 the end is within maxw of the middle and the count turns to -1; at 15 it stays 1. A
    // distance of exactly 10 is not covered.
    EXPECT_EQ(t.nodes[0]->count, off < kMaxw ? -1 : 1) << off;
  }
}

}  // namespace
