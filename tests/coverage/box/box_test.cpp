// Box arithmetic: the empty box, unions, intersections, the relation of two
// boxes, scaling, bounding boxes of point sets, point-in-box tests, and the
// value-argument twins.
#include <array>
#include <vector>

#include "qxfeat/coverage.h"
#include "support/qxtest.hpp"

namespace {

using Box = std::array<double, 4>;

// Checks box arithmetic on boxes laid out as xmin, ymin, xmax, ymax. Tables of cases run through
// both the pointer-argument routines and their C twins, which must give the same boxes. Where a
// routine updates a box in place, the test starts it from a fresh copy of the case. The empty box
// has its minima far above its maxima, so a union with an ordinary box yields that box unchanged.
const Box kEmpty{9.999e35, 9.999e35, -9.999e35, -9.999e35};

class BoxTest : public qxtest::Test {};

TEST_F(BoxTest, EmptyBoxIsInvertedAndGivesWayInAUnion) {
  Box b{1, 2, 3, 4};
  boxemp_(b.data());
  EXPECT_EQ(b, kEmpty);
  Box c{};
  boxempC(c.data());
  EXPECT_EQ(c, kEmpty);
  const Box a{-1, 5, 2, 7};
  boxmax_(a.data(), b.data());
  EXPECT_EQ(b, a);
}

TEST_F(BoxTest, UnionsWidenOnlyWhereTheOtherBoxLiesBeyond) {
  struct Case {
    Box a, b, expected;
  } cases[] = {
      {{0, 0, 1, 1}, {2, 2, 3, 3}, {0, 0, 3, 3}},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
      {{2, 2, 3, 3}, {0, 0, 10, 10}, {0, 0, 10, 10}},
      {{-5, 1, 0, 2}, {0, 0, 1, 1}, {-5, 0, 1, 2}},
      {kEmpty, {0, 0, 1, 1}, {0, 0, 1, 1}},
  };
  // The in-place routines write the union over their second box, so b is reset before each of
  // them. For {-5, 1, 0, 2} and {0, 0, 1, 1} the smaller minima are -5 and 0 and the larger maxima
  // 1 and 2.
  for (const auto &c : cases) {
    Box b = c.b;
    boxmax_(c.a.data(), b.data());
    EXPECT_EQ(b, c.expected);
    b = c.b;
    maxbx2_(c.a.data(), b.data());
    EXPECT_EQ(b, c.expected);
    b = c.b;
    boxmaxC(c.a.data(), b.data());
    EXPECT_EQ(b, c.expected);
    b = c.b;
    maxbx2C(c.a.data(), b.data());
    EXPECT_EQ(b, c.expected);
    Box out{};
    Box a = c.a, bb = c.b;
    maxbox_(a.data(), bb.data(), out.data());
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(bb, c.b);
    maxboxC(a.data(), bb.data(), out.data());
    EXPECT_EQ(out, c.expected);
    // Comes last because it overwrites a, which the earlier calls still need as input.
    maxbox_(a.data(), bb.data(), a.data());  // into one of its inputs
    EXPECT_EQ(a, c.expected);
  }
}

TEST_F(BoxTest, IntersectionsNarrowAndTestForDisjointBoxes) {
  struct Case {
    const char *what;
    Box a, b;
    int32_t status;
    Box expected;  // boxint_'s c (untouched: the preset 7s) and boxmin_'s b
  } cases[] = {
      {"overlap", {0, 0, 10, 10}, {5, -5, 15, 5}, 0, {5, 0, 10, 5}},
      {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, 0, {2, 3, 4, 5}},
      {"sharing an edge: zero width", {0, 0, 10, 10}, {10, 2, 20, 4}, 0, {10, 2, 10, 4}},
      {"disjoint", {0, 0, 1, 1}, {2, 2, 3, 3}, -1, {7, 7, 7, 7}},
  };
  for (const auto &c : cases) {
    // The 7s and the 99 reveal what a call writes: disjoint boxes must set the status and leave
    // the output alone. For the overlap case the larger minima are 5 and 0 and the smaller maxima
    // 10 and 5. A shared edge still counts as an intersection, since xmin 10 does not exceed xmax
    // 10.
    Box out{7, 7, 7, 7};
    int32_t status = 99;
    boxint_(c.a.data(), c.b.data(), out.data(), &status);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
    out = {7, 7, 7, 7};
    EXPECT_EQ(boxintC(c.a.data(), c.b.data(), out.data()), c.status) << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
  }
  // boxmin_ does not test: disjoint boxes come out inverted.
  Box b{2, 2, 3, 3};
  const Box a{0, 0, 1, 1};
  boxmin_(a.data(), b.data());
  EXPECT_EQ(b, (Box{2, 2, 1, 1}));
  b = {5, -5, 15, 5};
  // The temporary box lives until the end of the full expression, so its pointer stays valid
  // throughout the call.
  boxminC(Box{0, 0, 10, 10}.data(), b.data());
  EXPECT_EQ(b, (Box{5, 0, 10, 5}));
}

TEST_F(BoxTest, RelationOfTwoBoxes) {
  struct Case {
    const char *what;
    Box a, b;
    // 0 when b lies within a, borders included; 1 when they meet without that; 2 when they are
    // apart. The order of the arguments matters: a box b that encloses a gives 1, not 0.
    int32_t relation;
  } cases[] = {
      {"a box with itself", {0, 0, 10, 10}, {0, 0, 10, 10}, 0},
      {"inside, touching the border", {0, 0, 10, 10}, {0, 2, 5, 10}, 0},
      {"strictly inside", {0, 0, 10, 10}, {1, 1, 2, 2}, 0},
      {"sharing only an edge", {0, 0, 10, 10}, {10, 0, 20, 10}, 1},
      {"sharing only a corner", {0, 0, 10, 10}, {10, 10, 20, 20}, 1},
      {"b encloses a", {2, 2, 3, 3}, {0, 0, 10, 10}, 1},
      {"overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, 1},
      {"disjoint in x", {0, 0, 10, 10}, {11, 0, 12, 10}, 2},
      {"disjoint in y", {0, 0, 10, 10}, {0, -5, 10, -1}, 2},
      {"degenerate point on the edge", {0, 0, 10, 10}, {10, 5, 10, 5}, 0},
  };
  for (const auto &c : cases) {
    int32_t rel = -9;
    boxcmp_(c.a.data(), c.b.data(), &rel);
    EXPECT_EQ(rel, c.relation) << c.what;
    EXPECT_EQ(boxcmpC(c.a.data(), c.b.data()), c.relation) << c.what;
  }
}

TEST_F(BoxTest, ScalingAboutTheCentre) {
  struct Case {
    // Multiplies the half-sizes while the centre stays put. The box below has centre (4, 6) and
    // half-sizes of 2, so 1.5 makes them 3 and gives {1, 3, 7, 9}; 0 collapses the box to its
    // centre.
    double factor;
    Box expected;
  } cases[] = {
      {1, {2, 4, 6, 8}},
      {2, {0, 2, 8, 10}},
      {0, {4, 6, 4, 6}},
      {1.5, {1, 3, 7, 9}},
  };
  const Box box{2, 4, 6, 8};
  for (const auto &c : cases) {
    Box out{};
    boxsca_(box.data(), &c.factor, out.data());
    EXPECT_EQ(out, c.expected) << c.factor;
    Box same = box;
    // Input and output are the same box, so the centre has to come from the old corners. With
    // factor 2, storing xmin 0 first and then averaging 0 and 6 would put the centre at 3 instead
    // of 4.
    boxscaC(same.data(), c.factor, same.data());
    EXPECT_EQ(same, c.expected) << c.factor;
  }
}

TEST_F(BoxTest, BoundingBoxesStartFromTheFirstPoint) {
  const std::vector<double> xy{3, 4, -1, 9, 5, -2};
  // The same three points as xy, with the coordinates in separate arrays.
  const std::vector<double> x{3, -1, 5}, y{4, 9, -2};
  struct Case {
    // A count of 0 still gives the first point's box, so the arrays must hold at least one point
    // even then.
    int32_t n;
    Box expected;
  } cases[] = {{3, {-1, -2, 5, 9}}, {2, {-1, 4, 3, 9}}, {1, {3, 4, 3, 4}}, {0, {3, 4, 3, 4}}};
  for (const auto &c : cases) {
    Box b{};
    boxfd2_(xy.data(), &c.n, b.data());
    EXPECT_EQ(b, c.expected) << c.n;
    boxfd2C(xy.data(), c.n, b.data());
    EXPECT_EQ(b, c.expected) << c.n;
    boxfnd_(x.data(), y.data(), &c.n, b.data());
    EXPECT_EQ(b, c.expected) << c.n;
    boxfndC(x.data(), y.data(), c.n, b.data());
    EXPECT_EQ(b, c.expected) << c.n;
  }
}

TEST_F(BoxTest, PointsInABoxOnClosedIntervals) {
  const Box box{0, 0, 10, 5};
  struct Case {
    double x, y;
    int32_t in;
  } cases[] = {{5, 2, -1}, {0, 0, -1}, {10, 5, -1}, {10, 2, -1}, {10.0001, 2, 0}, {5, -1, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(inbox_(box.data(), &c.x, &c.y), c.in) << c.x << "," << c.y;
    // The pointer form returns -1 for true and the twin 1; masking with 1 turns -1 into 1 and
    // keeps 0.
    EXPECT_EQ(inboxC(box.data(), &c.x, &c.y), c.in & 1) << c.x << "," << c.y;
  }
  const std::vector<double> xs{-3, 20, 4}, ys{1, 1, 4};
  struct Many {
    // One point inside is enough: of (-3, 1), (20, 1) and (4, 4) only the last is in the box, so a
    // count of 3 finds it and 2 does not. Zero and negative counts give 0.
    int32_t n, result;
  } many[] = {{3, -1}, {2, 0}, {0, 0}, {-4, 0}};
  for (const auto &m : many) {
    int32_t r = 99;
    boxin_(&m.n, xs.data(), ys.data(), box.data(), &r);
    EXPECT_EQ(r, m.result) << m.n;
    EXPECT_EQ(boxinC(&m.n, xs.data(), ys.data(), box.data()), m.result & 1) << m.n;
  }
}

}  // namespace
