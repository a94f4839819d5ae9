// The polygon join in plain, corner and conflict modes, its refusals and
// gap pieces, and the conflict test chconf_.  Rings are built clockwise so
// that blnkt1_ offsets them outwards; the conflict mode reads a third
// polygon from an ARC file and arc-number records written in the test.
#include "join_support.hpp"

namespace {

using gentest::List;
using gentest::Pt;
using namespace jointest;

// Each join test builds two polygons, joins them through the fixture and compares the joined flag,
// ring 1, its box and any gap pieces with coordinates worked out by hand. pljoin_ edits ring 1
// inside its list, so every case builds fresh polygons, while the new point count and box come
// back in the Result. Flags are -1 for yes and 0 for no. The settings and open files in call last
// from one join to the next within a test; the final test calls chconf_ directly.
class JoinTest : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    arcbd_();
  }
  // Handles start at 0 and most tests open no file, so only positive ones are closed. call.boxes
  // may point at a list local to the test body, which is gone by now, and must not be used here.
  void TearDown() override {
    if (call.arcs > 0) arccls_(&call.arcs);
    if (call.numbers > 0) vclose_(&call.numbers);
    qxtest::Test::TearDown();
  }
  // This member hides the function of the same name, so the call inside needs its namespace.
  Result join(int32_t mode, Polygon &p1, Polygon &p2, double d) {
    call.mode = mode;
    call.d = d;
    return jointest::join(p1, p2, call);
  }
  Call call;
};

// The left blanket ends at x = 10.75 and the right one spans y = 0.25 to 9.75, so they cross at
// (10.75, 9.75) and (10.75, 0.25), the points plain mode inserts. Corner mode extends the edges
// instead: x = 10 meets y = 9 and y = 1 at (10, 9) and (10, 1).
TEST_F(JoinTest, PlainAndCornerModesJoinTwoSquaresAcrossTheGap) {
  struct Case {
    const char *what;
    int32_t mode;
    std::vector<Pt> expected;
  };
  const std::vector<Case> cases = {
      {"plain: through the blanket crossings", 0,
       {{0, 0}, {0, 10}, {10, 10}, {10.75, 9.75}, {21, 9}, {21, 1}, {10.75, 0.25}, {10, 0},
        {0, 0}}},
      {"corner: through the meeting points of the edges", 2,
       {{0, 0}, {0, 10}, {10, 10}, {10, 9}, {21, 9}, {21, 1}, {10, 1}, {10, 0}, {0, 0}}},
  };
  for (const Case &c : cases) {
    Polygon a(left_square(), 0.75), b(right_box(), 0.75);
    const Result r = join(c.mode, a, b, 1.5);
    EXPECT_EQ(r.joined, -1) << c.what;
    EXPECT_EQ(r.npieces, 0) << c.what;
    expect_ring(a.list, r.np1, c.expected, c.what);
    EXPECT_EQ(r.box1[0], 0);
    EXPECT_EQ(r.box1[2], 21) << "box 1 becomes the union box";
  }
}

TEST_F(JoinTest, BlanketsThatDoNotCrossLeaveEverything) {
  Polygon a(left_square(), 0.3), b(right_box(), 0.3);  // 0.6 of blanket across a gap of 1
  const Result r = join(0, a, b, 0.6);
  // A Result starts with joined at 9, so a 0 here was written by the call.
  EXPECT_EQ(r.joined, 0);
  EXPECT_EQ(r.np1, 5);
  EXPECT_EQ(a.list.all(), left_square());
  EXPECT_EQ(r.box1[2], 10) << "box 1 is not touched";
}

// The blankets are typed in by hand to set the crossing angles and places. In the first case both
// crossings, at (3, 0) and (5, 0), are at 45 degrees; in the second the steeper edge crosses at
// 84. In the corner cases the crossings (10, 0.5) and (9.5, 0) lie 0.5 from the corner (10, 0),
// which is refused with d = 1 but not with d = 0.4.
TEST_F(JoinTest, CornerModeRefusesSharpCrossingsAndCrossingsAtABlanketCorner) {
  struct Case {
    const char *what;
    std::vector<Tag> b1, b2;
    double d;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"both at 45 degrees", {{0, 0, 1}, {10, 0, 0}}, {{2, -1, 1}, {4, 1, 2}, {6, -1, 0}}, 1,
       true},
      {"one at 84 degrees", {{0, 0, 1}, {10, 0, 0}}, {{2, -1, 1}, {4, 1, 2}, {4.2, -1, 0}}, 1,
       false},
      {"at a blanket corner", {{0, 0, 1}, {10, 0, 2}, {10, 10, 0}},
       {{12, 0.5, 2}, {9.5, 0.5, 3}, {9.5, -1, 0}}, 1, true},
      {"at a blanket corner, but far from its ends", {{0, 0, 1}, {10, 0, 2}, {10, 10, 0}},
       {{12, 0.5, 2}, {9.5, 0.5, 3}, {9.5, -1, 0}}, 0.4, false},
  };
  for (const Case &c : cases) {
    // An offset of 0 makes no blanket, so the lists are free for the points below and nb has to be
    // set by hand.
    Polygon a(left_square(), 0), b(right_box(), 0);
    fill_tagged(a.blanket, c.b1);
    fill_tagged(b.blanket, c.b2);
    a.nb = int32_t(c.b1.size());
    b.nb = int32_t(c.b2.size());
    const Result r = join(2, a, b, c.d);
    if (c.refused) {
      EXPECT_EQ(r.joined, 0) << c.what;
      EXPECT_EQ(r.np1, 5) << c.what;
      EXPECT_EQ(r.box1[2], 10) << c.what << ": box 1 is not touched";
      EXPECT_EQ(a.list.all(), left_square()) << c.what;
    } else {
      // Only the box is checked, as these blankets do not belong to the rings and the joined ring
      // would mean nothing.
      EXPECT_EQ(r.box1[2], 21) << c.what << ": got past the refusals";
    }
  }
}

TEST_F(JoinTest, FourCrossingsGiveOneClosedGapPiece) {
  // An arch over a slab: both prongs reach across the gap.  The blankets,
  // 0.75 out, are given exactly as blnkt1_ makes them up to rounding.
  Polygon arch({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {7, 0}, {7, 7}, {3, 7}, {3, 0}, {0, 0}}, 0);
  Polygon slab({{1, -3}, {1, -1}, {9, -1}, {9, -3}, {1, -3}}, 0);
  fill_tagged(arch.blanket, {{-0.75, -0.75, 1}, {-0.75, 10.75, 2}, {10.75, 10.75, 3},
                             {10.75, -0.75, 4}, {6.25, -0.75, 5}, {6.25, 6.25, 6},
                             {3.75, 6.25, 7}, {3.75, -0.75, 8}, {-0.75, -0.75, 9}});
  fill_tagged(slab.blanket, {{0.25, -3.75, 1}, {0.25, -0.25, 2}, {9.75, -0.25, 3},
                             {9.75, -3.75, 4}, {0.25, -3.75, 5}});
  arch.nb = 9;
  slab.nb = 5;
  // The blankets cross at (0.25, -0.75), (3.75, -0.25), (6.25, -0.25) and (9.75, -0.75). The outer
  // two lead to the joined ring, by way of (1, 0) and (9, 0); the inner two close off the space
  // between the prongs as the piece.
  const Result r = join(2, arch, slab, 1.5);
  EXPECT_EQ(r.joined, -1);
  ASSERT_EQ(r.npieces, 1);
  EXPECT_EQ(r.pieceidx[0], 1);
  EXPECT_EQ(r.pieceidx[1], 5);
  const std::vector<Pt> piece = {{3, -1}, {7, -1}, {7, 7}, {3, 7}, {3, -1}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(r.piecexy[2 * i], piece[i].x, 1e-4) << i;
    EXPECT_NEAR(r.piecexy[2 * i + 1], piece[i].y, 1e-4) << i;
  }
  expect_ring(arch.list, r.np1,
              {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {9, 0}, {9, -3}, {1, -3}, {1, 0}, {0, 0}},
              "joined arch");
}

TEST_F(JoinTest, ConflictModeRefusesAJoinAcrossAThirdPolygonUnlessUntested) {
  // Polygon 3, a small square standing in the gap, is arc 1.
  const std::vector<Pt> third = gap_square();
  call.arcs = write_arcs(tmp / "arc.adf", {third});
  // Record n lists the arcs of polygon n, so only the third has an entry.
  call.numbers = write_records(tmp / "numbers.vrf", {{}, {}, {1}, {}});
  List boxes(8);
  fill_boxes(boxes);
  call.boxes = &boxes;
  call.npoly = 4;
  struct Case {
    const char *what;
    int32_t mode;
    int32_t joined;
    std::vector<Pt> ring1;
  };
  const std::vector<Case> cases = {
      {"tested: conflict", 1, 0, left_square()},
      {"untested: merged", -1, -1, merged_pair()},
  };
  for (const Case &c : cases) {
    Polygon a(left_square(), 0.75), b(right_box(), 0.75);
    const Result r = join(c.mode, a, b, 1.5);
    EXPECT_EQ(r.joined, c.joined) << c.what;
    // Box 1 has grown to 21 even where the conflict refuses the join, unlike the refusals of
    // corner mode, which leave it at 10.
    EXPECT_EQ(r.box1[2], 21) << c.what;
    expect_ring(a.list, r.np1, c.ring1, c.what);
  }
}

// With the flag at -1 a candidate conflicts only if all its points are inside, so the one reaching
// x = 13 passes. With 0, crossing edges are enough, and so is a candidate that surrounds the
// window without touching it.
TEST_F(JoinTest, ConflictTestOfACandidateAgainstTheWindow) {
  const std::vector<double> window = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  struct Case {
    const char *what;
    std::vector<Pt> candidate;
    int32_t flag, result;
  };
  const std::vector<Case> cases = {
      {"inside, no edges crossing", {{2, 2}, {2, 3}, {3, 3}, {3, 2}, {2, 2}}, 0, -1},
      {"inside, every point inside", {{2, 2}, {2, 3}, {3, 3}, {3, 2}, {2, 2}}, -1, -1},
      {"one point outside, flag true", {{2, 2}, {2, 3}, {13, 3}, {3, 2}, {2, 2}}, -1, 0},
      {"edges crossing", {{8, 2}, {8, 3}, {13, 3}, {13, 2}, {8, 2}}, 0, -1},
      {"the window inside the candidate", {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}}, 0,
       -1},
      {"apart", {{20, 2}, {20, 3}, {23, 3}, {23, 2}, {20, 2}}, 0, 0},
  };
  for (const Case &c : cases) {
    List cand(c.candidate, 4);
    const int32_t n = 5, m = int32_t(c.candidate.size());
    EXPECT_EQ(chconf_(&c.flag, window.data(), &n, cand.handle(), &m), c.result) << c.what;
  }
}

}  // namespace
