// Reading a polygon's ring from its arc-number record and an ARC file, into
// point lists of plain and of longer items, in the three modes.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "qxbase/byteorder.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/generalize.h"
#include "rings_support.hpp"

namespace {

using gentest::List;
using gentest::Pt;

class RdpolyTest : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    arcbd_();
  }
  void TearDown() override {
    // An id of 0 means the test never created that file. Both are closed before the base TearDown
    // runs.
    if (arcs_ > 0) arccls_(&arcs_);
    if (numbers_ > 0) vclose_(&numbers_);
    qxtest::Test::TearDown();
  }

  void write_arcs(const std::vector<std::vector<Pt>> &arcs) {
    arcs_ = gentest::write_arcs(tmp / "arc.adf", arcs);
  }
  void write_numbers(const std::vector<std::vector<int32_t>> &records) {
    numbers_ = gentest::write_records(tmp / "numbers.vrf", records);
  }

  int32_t read(int32_t mode, double tol, int32_t recno, const List &list) {
    // Starting at -1 keeps a call that leaves the count unset from passing for an empty ring.
    int32_t n = -1;
    rdpoly_(&mode, &tol, &numbers_, &recno, &arcs_, list.handle(), &n);
    return n;
  }

  int32_t arcs_ = 0, numbers_ = 0;
};

// A 10 x 10 square from three arcs; arc 4 a square starting in the middle
// of its bottom side; arc 5 a ring of 700 vertices.
std::vector<std::vector<Pt>> test_arcs() {
  std::vector<Pt> circle;
  for (int k = 0; k < 699; ++k)
    circle.push_back({std::cos(k * 2 * M_PI / 699), std::sin(k * 2 * M_PI / 699)});
  // The 699 distinct vertices and the repeated first one make 700.
  circle.push_back(circle.front());
  return {{{0, 0}, {5, 0}, {10, 0}},
          {{10, 0}, {10, 10}, {0, 10}},
          {{0, 0}, {0, 10}},
          {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}},
          circle};
}

TEST_F(RdpolyTest, ArcsJoinWithoutTheirLastVertexExceptTheRecordsLast) {
  write_arcs(test_arcs());
  write_numbers({{1, 2, 0, -3}, {4}, {5}, {1, 99, 2, -3}, {}});
  const std::vector<Pt> square = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  struct Case {
    const char *what;
    int32_t mode, recno, words;
    std::vector<Pt> expected;
  };
  // Record 1 joins arc 1 without (10, 0), arc 2 without (0, 10) and arc 3 backwards in full: 2 + 2
  // + 2 = 6 points. Mode 2 takes out (5, 0), leaving 5; in record 2 that was the start, so the
  // ring closes at (10, 0) instead. In record 4 arc 99 adds nothing and its neighbours still join.
  const std::vector<Case> cases = {
      {"mode 1, reversed arc last, 0 skipped", 1, 1, 4, square},
      {"mode 1 into items of 24 bytes", 1, 1, 6, square},
      {"mode 2 reduces the straight middle point", 2, 1, 4,
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
      {"mode 2 drops a start on a straight side", 2, 2, 6,
       {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}},
      {"an arc that cannot be read gives no points", 1, 4, 4,
       {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
      {"an empty record gives no ring", 1, 5, 4, {}},
  };
  for (const Case &c : cases) {
    List list(c.words);
    EXPECT_EQ(read(c.mode, 1.0, c.recno, list), int32_t(c.expected.size())) << c.what;
    EXPECT_EQ(list.all(), c.expected) << c.what;
    if (c.words > 4 && !c.expected.empty()) {
      EXPECT_EQ(list.item(1)[5], 0) << c.what;
    }
  }
}

TEST_F(RdpolyTest, AnArcOfMoreThanFiveHundredVerticesIsReadWhole) {
  const auto arcs = test_arcs();
  write_arcs(arcs);
  write_numbers({{5}, {-5}});
  List list(6);
  EXPECT_EQ(read(1, 1.0, 1, list), 700);
  EXPECT_EQ(list.all(), arcs[4]);
  List reversed;
  EXPECT_EQ(read(1, 1.0, 2, reversed), 700);
  // The closed ring starts at the same point either way, so only the second point shows that the
  // arc was reversed.
  EXPECT_EQ(reversed.point(2), arcs[4][698]);
  // Mode 2 keeps at least the shape of a circle at tol / 100.
  List reduced;
  const int32_t n = read(2, 1.0, 1, reduced);
  EXPECT_GT(n, 5);
  EXPECT_LT(n, 700);
  EXPECT_EQ(reduced.point(1), reduced.point(n));
}

TEST_F(RdpolyTest, OtherModesGiveTheCountOnlyAndAnUnreadableRecordGivesNothing) {
  write_arcs(test_arcs());
  write_numbers({{1, 2, 0, -3}, {3, -4}});
  List list;
  EXPECT_EQ(read(3, 1.0, 1, list), 6);
  // Six points are counted but none stored, so in these modes the count does not give the length
  // of the list.
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(read(0, 1.0, 2, list), 1 + 6);  // arc 3 without its last, then arc 4 reversed
  EXPECT_EQ(read(1, 1.0, 7, list), 0);     // no record 7
  EXPECT_EQ(list.count(), 0);
  const int32_t bad_channel = 977, mode = 1, recno = 1;
  const double tol = 1;
  // The 5 must be overwritten: an unusable channel sets the count to 0 rather than leaving it
  // alone.
  int32_t n = 5;
  rdpoly_(&mode, &tol, &bad_channel, &recno, &arcs_, list.handle(), &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(list.count(), 0);
}

TEST_F(RdpolyTest, ARecordOfThreeThenMinusFiveGivesArcThreeThenArcFiveReversed) {
  // Arcs 1, 2 and 4 are fillers whose (9, 9) would show if a wrong arc were read. Arc 3 gives up
  // its last vertex (2, 0), which the reversed arc 5 supplies: 2 + 3 = 5 points.
  write_arcs({{{9, 9}}, {{9, 9}}, {{0, 0}, {1, 0}, {2, 0}}, {{9, 9}}, {{0, 1}, {1, 1}, {2, 0}}});
  write_numbers({{3, -5}});
  List list;
  EXPECT_EQ(read(1, 1.0, 1, list), 5);
  EXPECT_EQ(list.all(), (std::vector<Pt>{{0, 0}, {1, 0}, {2, 0}, {1, 1}, {0, 1}}));
}

}  // namespace
