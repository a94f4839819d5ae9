// Growable arrays and line operations of the centerline generator: growth
// steps, the host's wrNxtA and WrNxtV, joining, splitting, point reduction
// and weeding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "qxfeat/centerline.h"
#include "qxfeat/geometry.h"
#include "tests/centerline/cln_support.hpp"

namespace {

using namespace clntest;
using qxf::cln::free_lines;

// Calls the array and line helpers directly and checks the return code, the counts and the stored
// values after each call. Out-of-memory tests arm a countdown with fail_heap_after, which lets
// that many allocations succeed before one fails; passing -1 lifts it. Where a test holds raw
// pointers it frees them itself, over the full grown capacity and not just the slots it used.
// Tests that hold their lines in a LineArray free nothing by hand.
class Arrays : public HeapTest {};

// Checks the half-open range from `from` up to but not including `to`. A null slot fails as well,
// so a pass means that growth put a record behind each pointer.
bool all_zeroed(ClnLine **a, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i) {
    const ClnLine *l = a[i];
    if (!l || l->xy || l->n || l->capacity || l->id_a || l->id_b) return false;
  }
  return true;
}

TEST_F(Arrays, GrowingAnEmptyLineArrayGivesZeroedRecordsInStepsOf200) {
  ClnLine **a = reinterpret_cast<ClnLine **>(0x1);  // not read while capacity is 0
  int32_t cap = 0;
  ASSERT_EQ(wrNxtA(&a, &cap, 0), 0);
  EXPECT_EQ(cap, 200);
  EXPECT_TRUE(all_zeroed(a, 0, 200));
  // Slot 199 is the last that a capacity of 200 covers, so nothing grows here; slot 200 is the
  // first that needs another step.
  ASSERT_EQ(wrNxtA(&a, &cap, 199), 0);
  EXPECT_EQ(cap, 200);
  ASSERT_EQ(wrNxtA(&a, &cap, 200), 0);
  EXPECT_EQ(cap, 400);
  // A slot several steps away is reached in one call.
  ASSERT_EQ(wrNxtA(&a, &cap, 1000), 0);
  // Slots count from zero, so slot 1000 needs 1001 of them: 400 plus four steps of 200 gives 1200.
  EXPECT_EQ(cap, 1200);
  EXPECT_TRUE(all_zeroed(a, 0, 1200));
  free_lines(a, cap);
}

TEST_F(Arrays, NegativeSlotOrCapacityChangesNothing) {
  ClnLine **a = nullptr;
  int32_t cap = 0;
  EXPECT_EQ(wrNxtA(&a, &cap, -1), -1);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(cap, 0);
  // The slot is valid this time, so the refusal can come only from the capacity, which is left at
  // its bad value and not reset.
  cap = -5;
  EXPECT_EQ(wrNxtA(&a, &cap, 3), -1);
  EXPECT_EQ(cap, -5);
}

TEST_F(Arrays, HeapFailureWhileGrowingKeepsTheFilledSlotsCounted) {
  ClnLine **a = nullptr;
  int32_t cap = 0;
  // The array itself and 50 records succeed, the 51st record fails.
  qxf::cln::testing::fail_heap_after(51);
  EXPECT_EQ(wrNxtA(&a, &cap, 0), -1);
  // The capacity stops at the last slot that has a record and not at the planned 200. Whoever
  // walks the array up to the capacity, as free_lines does below, therefore meets no unfilled
  // slot.
  EXPECT_EQ(cap, 50);
  EXPECT_TRUE(all_zeroed(a, 0, 50));
  qxf::cln::testing::fail_heap_after(-1);
  ASSERT_EQ(wrNxtA(&a, &cap, 60), 0);  // the next call goes on
  // Growth resumes from 50 and ends at 200, not 250: the capacity goes up to the next multiple of
  // 200.
  EXPECT_EQ(cap, 200);
  free_lines(a, cap);  // the leak check sees every record released
}

TEST_F(Arrays, FifthVertexGrowsTheStorageFromFourToEight) {
  ClnLine l{};
  for (int k = 0; k < 5; ++k) {
    const double p[2] = {double(k), double(-k)};
    ASSERT_EQ(WrNxtV(&l, p), 0);
    // Capacity counts vertices, not doubles. Vertices 0 to 3 fit in the first four places and k =
    // 4 doubles the storage.
    EXPECT_EQ(l.capacity, k < 4 ? 4 : 8);
  }
  EXPECT_EQ(l.n, 5);
  // Vertex k lies at xy[2k] and xy[2k + 1], so the fifth vertex is read at 8 and 9.
  EXPECT_EQ(l.xy[8], 4.0);
  EXPECT_EQ(l.xy[9], -4.0);
  std::free(l.xy);
}

TEST_F(Arrays, InconsistentLineRecordsAreRefusedUntouched) {
  // Eight doubles hold four vertices, which matches the capacity of 4 in the cases below. The
  // array lives on the stack, so the refusal has to come before any attempt to reallocate or free
  // it.
  double storage[8] = {};
  const double p[2] = {1, 2};
  struct Case {
    ClnLine line;
  } cases[] = {
      {{storage, 5, 4, 0, 0}},   // n above capacity
      {{nullptr, 0, 4, 0, 0}},   // capacity without storage
      {{storage, -1, 4, 0, 0}},  // negative n
  };
  for (Case &c : cases) {
    // This copy shares the xy pointer with the original, so it cannot reveal a write to the
    // vertices. The storage is checked separately; p starts with 1, which would show up in
    // storage[0].
    const ClnLine before = c.line;
    EXPECT_EQ(WrNxtV(&c.line, p), -1);
    EXPECT_EQ(c.line.n, before.n);
    EXPECT_EQ(c.line.capacity, before.capacity);
    EXPECT_EQ(storage[0], 0.0);
  }
}

TEST_F(Arrays, VertexAppendOutOfMemoryLeavesTheLineAsItWas) {
  ClnLine *l = line({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  // The four vertices fill the capacity of 4, so the append has to allocate, and the very first
  // allocation fails.
  qxf::cln::testing::fail_heap_after(0);
  const double p[2] = {4, 4};
  EXPECT_EQ(WrNxtV(l, p), -1);
  EXPECT_EQ(l->n, 4);
  EXPECT_EQ(l->capacity, 4);
  qxf::cln::free_line(l);
}

TEST_F(Arrays, NodesGrowByTenAndPairsByTwo) {
  ClnNode **nodes = nullptr;
  for (int32_t k = 0; k < 25; ++k) ASSERT_EQ(qxf::cln::cln_grow_nodes(&nodes, k), 0);
  // 25 nodes asked for: three steps of 10.
  for (int32_t k = 0; k < 30; ++k) EXPECT_EQ(nodes[k]->count, 0);
  for (int32_t p = 0; p < 5; ++p) {
    const int32_t pair[2] = {p, p % 2};
    ASSERT_EQ(qxf::cln::cln_add_node_pair(nodes[3], pair), 0);
  }
  EXPECT_EQ(nodes[3]->count, 5);
  // Pairs lie flat, pair p at 2p and 2p + 1. The last one, p = 4, stored 4 and 4 % 2 = 0.
  EXPECT_EQ(nodes[3]->pairs[8], 4);
  EXPECT_EQ(nodes[3]->pairs[9], 0);
  // All 30 records are released, including the five that were never asked for, because growth
  // creates them a whole step at a time.
  for (int32_t k = 0; k < 30; ++k) qxf::cln::free_node(nodes[k]);
  std::free(nodes);
}

TEST_F(Arrays, CutEndsStoreTheirSnappedPointTwice) {
  ClnCutEnd **ends = nullptr;
  int32_t n = 0;
  for (int32_t k = 0; k < 21; ++k) {
    // The two 99s are decoys in the snapped fields: xs must come back as 20, so the call
    // overwrites what it was given with the plain point.
    const ClnCutEnd e{k, double(k), -double(k), 99, 99, 1};
    ASSERT_EQ(qxf::cln::cln_add_cut_end(&ends, &e, &n), 0);
  }
  EXPECT_EQ(n, 21);
  EXPECT_EQ(ends[20]->x, 20.0);
  EXPECT_EQ(ends[20]->xs, 20.0);
  EXPECT_EQ(ends[20]->y, -20.0);
  // The 21st entry took the array to 40 slots, so the release runs past n to the end of the
  // storage.
  for (int32_t k = 0; k < 40; ++k) std::free(ends[k]);
  std::free(ends);
}

// ---- joining -------------------------------------------------------------------

TEST_F(Arrays, ConcatJoinsAtTheSharedEndInEachMode) {
  // The mode tells which ends touch: 0 first to first, 1 last of a to first of b, 2 first of a to
  // last of b, 3 last to last. The result keeps the direction of a, so b is reversed in modes 0
  // and 3, and the shared vertex appears once.
  struct Case {
    int32_t mode;
    std::vector<Pt> a, b, joined;
  } cases[] = {
      {0, {{1, 1}, {2, 2}}, {{1, 1}, {0, 0}}, {{0, 0}, {1, 1}, {2, 2}}},
      {1, {{0, 0}, {1, 1}}, {{1, 1}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}}},
      {2, {{1, 1}, {2, 2}}, {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}, {2, 2}}},
      {3, {{0, 0}, {1, 1}}, {{2, 2}, {1, 1}}, {{0, 0}, {1, 1}, {2, 2}}},
  };
  for (const Case &c : cases) {
    ClnLine *a = line(c.a, 7, 8), *b = line(c.b, 3, 4);
    EXPECT_EQ(qxf::cln::cln_concat(a, b, c.mode), 0);
    EXPECT_EQ(points(a), c.joined) << "mode " << c.mode;
    EXPECT_EQ(a->id_a, 7);
    // The join empties b and releases its vertices but leaves the record and its ids in place, so
    // b must still be freed by its owner.
    EXPECT_EQ(b->n, 0);
    EXPECT_EQ(b->capacity, 0);
    EXPECT_EQ(b->xy, nullptr);
    EXPECT_EQ(b->id_a, 3);
    qxf::cln::free_line(a);
    qxf::cln::free_line(b);
  }
}

TEST_F(Arrays, ConcatOfALineWithItselfOrWithAnEmptyLineChangesNothing) {
  ClnLine *a = line({{0, 0}, {1, 0}});
  ClnLine *empty = line({});
  // A line joined to itself has its own return code, 1. An empty partner gives the ordinary 0, so
  // 0 does not prove that a grew.
  EXPECT_EQ(qxf::cln::cln_concat(a, a, 1), 1);
  EXPECT_EQ(qxf::cln::cln_concat(a, empty, 1), 0);
  EXPECT_EQ(points(a), (std::vector<Pt>{{0, 0}, {1, 0}}));
  qxf::cln::free_line(a);
  qxf::cln::free_line(empty);
}

// ---- splitting -------------------------------------------------------------------

TEST_F(Arrays, LongLinesSplitIntoPiecesSharingTheirEndVertex) {
  std::vector<Pt> thousand, five_hundred;
  for (int i = 0; i < 1000; ++i) thousand.emplace_back(i, 0);
  for (int i = 0; i < 500; ++i) five_hundred.emplace_back(0, i);
  LineArray a = array_of({line(thousand, 5, 6), line(five_hundred, 1, 2)});
  // Each further piece starts on the last vertex of the one before and so advances by 499:
  // vertices 0 to 499, 499 to 998, then 998 to 999. The return value is the new number of lines,
  // three pieces plus the untouched second line.
  ASSERT_EQ(qxf::cln::cln_split_long(a, 500), 4);
  ASSERT_EQ(a.n, 4);
  EXPECT_EQ(a[0]->n, 500);
  EXPECT_EQ(a[1]->n, 500);
  EXPECT_EQ(a[2]->n, 2);
  EXPECT_EQ(a[1]->xy[0], 499.0);
  EXPECT_EQ(a[2]->xy[0], 998.0);
  EXPECT_EQ(a[2]->xy[2], 999.0);
  EXPECT_EQ(a[2]->id_a, 5);
  EXPECT_EQ(a[2]->id_b, 6);
  EXPECT_EQ(a[3]->n, 500);  // exactly the limit stays whole
}

TEST_F(Arrays, SplitLimitsBelowTwoAreRefused) {
  LineArray a = array_of({line({{0, 0}, {1, 0}, {2, 0}})});
  // A piece of `limit` vertices advances by limit - 1 because of the shared vertex, so a limit of
  // 1 would make no progress. The code -2 keeps a bad limit apart from -1, out of memory.
  for (int32_t limit : {1, 0, -3}) EXPECT_EQ(qxf::cln::cln_split_long(a, limit), -2);
  EXPECT_EQ(a.n, 1);
  EXPECT_EQ(a[0]->n, 3);
}

TEST_F(Arrays, SplitOutOfMemoryKeepsTheLinesWhole) {
  std::vector<Pt> pts;
  for (int i = 0; i < 1200; ++i) pts.emplace_back(i, i % 3);
  // Moves the failure one allocation later on each round. The split would give pieces of 500, 500
  // and 202 vertices, and wherever it breaks off, no partial result may show. The array is built
  // before the countdown starts, so its own allocations do not count.
  for (long ok = 0; ok < 4; ++ok) {
    LineArray a = array_of({line(pts)});
    qxf::cln::testing::fail_heap_after(ok);
    EXPECT_EQ(qxf::cln::cln_split_long(a, 500), -1);
    qxf::cln::testing::fail_heap_after(-1);
    ASSERT_EQ(a.n, 1);
    EXPECT_EQ(a[0]->n, 1200);
  }
}

// ---- reduction and weeding ---------------------------------------------------------

std::vector<double> wiggle(int32_t n, unsigned seed) {
  // The seed fixes the sequence, so a second call with the same arguments gives the same points.
  // The reduction test relies on this to recover its input.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-0.01, 0.01);
  std::vector<double> xy;
  for (int32_t i = 0; i < n; ++i) {
    xy.push_back(i * 0.1);
    xy.push_back(std::sin(i * 0.05) + d(rng));
  }
  return xy;
}

TEST_F(Arrays, ReduceMatchesThePointReductionOfTheGeometryForAnyLength) {
  for (int32_t n : {2, 3, 499, 500, 501, 10000}) {
    for (double tol : {0.0, 0.02, 0.3}) {
      std::vector<double> xy = wiggle(n, n);
      std::vector<int32_t> keep(n);
      int32_t kept = 0;
      double t = tol;
      reduce_(xy.data(), &n, &t, keep.data(), &kept);
      int32_t m = n;
      // cln_reduce packs the kept vertices to the front of xy itself, so the reference reduction
      // has to run before it on the same data.
      ASSERT_EQ(cln_reduce(xy.data(), &m, tol), kept) << n << " " << tol;
      EXPECT_EQ(m, kept);
      const std::vector<double> orig = wiggle(n, n);
      for (int32_t i = 0; i < kept; ++i) {
        // The reference returns vertex numbers counted from 1, hence keep[i] - 1.
        ASSERT_EQ(xy[2 * i], orig[2 * (keep[i] - 1)]);
        ASSERT_EQ(xy[2 * i + 1], orig[2 * (keep[i] - 1) + 1]);
      }
    }
  }
}

TEST_F(Arrays, ReduceWithoutMemoryChangesNothing) {
  std::vector<double> xy = wiggle(50, 1), before = xy;
  int32_t n = 50;
  qxf::cln::testing::fail_heap_after(0);
  EXPECT_EQ(cln_reduce(xy.data(), &n, 0.5), -1);
  EXPECT_EQ(n, 50);
  EXPECT_EQ(xy, before);
}

TEST_F(Arrays, WeedingKeepsTheEndsAndLeavesTwoVertexLinesAlone) {
  LineArray a =
      array_of({line({{0, 0}, {1, 0.001}, {2, 0}, {3, 0.002}, {4, 0}}), line({{5, 5}, {6, 7}})});
  ASSERT_EQ(qxf::cln::cln_weed_lines(a.lines(), 1.0), 0);  // tolerance 0.005
  // The inner vertices lie 0.001, 0 and 0.002 off the chord from (0, 0) to (4, 0), all within
  // 0.005, so the three of them go.
  EXPECT_EQ(points(a[0]), (std::vector<Pt>{{0, 0}, {4, 0}}));
  EXPECT_EQ(points(a[1]), (std::vector<Pt>{{5, 5}, {6, 7}}));
  LineArray b = array_of({line({{0, 0}, {1, 0.01}, {2, 0}})});
  ASSERT_EQ(qxf::cln::cln_weed_lines(b.lines(), 1.0), 0);
  EXPECT_EQ(b[0]->n, 3);  // 0.01 is beyond the tolerance
}

TEST_F(Arrays, SortsPutTheGreaterKeyFirst) {
  LineArray a = array_of({line({{1, 5}, {0, 0}}), line({{3, 2}, {0, 0}}), line({{3, 7}, {0, 0}}),
                          line({{2, 9}, {0, 0}})});
  qxf::cln::cln_sort_first_xy(a.lines());
  EXPECT_EQ(points(a[0])[0], (Pt{3, 7}));
  // Equal x values are decided by the greater y, which puts (3, 7) ahead of (3, 2).
  EXPECT_EQ(points(a[1])[0], (Pt{3, 2}));
  EXPECT_EQ(points(a[3])[0], (Pt{1, 5}));
  qxf::cln::cln_sort_first_y(a.lines());
  EXPECT_EQ(points(a[0])[0], (Pt{2, 9}));
  std::vector<double> levels{1, 3, 3, 2, 1};
  qxf::cln::cln_sort_levels(levels);
  // Sorting gives 3, 3, 2, 1, 1, and dropping repeats leaves 3, 2, 1 at the front.
  EXPECT_EQ(qxf::cln::cln_unique_levels(levels), 3);
  EXPECT_EQ(levels[0], 3);
  EXPECT_EQ(levels[2], 1);
}

}  // namespace
