// Junctions resolved through centr_l: a blunt corridor end, a bulge joined
// through a two-arm region, and two corridors crossing.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/centerline/centr_l_support.hpp"

namespace {

using namespace clntest;
using namespace clntest::run_centr_l;

class Resolved : public HeapTest {};

TEST_F(Resolved, ABluntCorridorEndLeavesNoRegionAndTheCenterlineReachesTheEnd) {
  Input in;
  in.add({{0, 0}, {0, 100}});
  in.add({{8, 0}, {8, 100}});
  // The third line closes the corridor at y = 100, between walls 8 apart.
  in.add({{0, 100}, {8, 100}});
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.nregions, 0);
  EXPECT_EQ(r.naux, 0);
  ASSERT_EQ(r.ncenter, 1);
  const auto p = points(r.center[0]);
  // The direction of a centerline is not fixed, so the farther of its two ends is taken.
  EXPECT_EQ(std::max(p.front().second, p.back().second), 100.0);
}

TEST_F(Resolved, ABulgeIsJoinedThroughItsTwoArmRegionIntoOneCenterline) {
  Input in;
  // At the bulge the walls are 14 apart, over maxw 10, which interrupts the corridor between two
  // stretches 8 wide.
  in.add({{0, 0}, {0, 40}, {-6, 45}, {-6, 55}, {0, 60}, {0, 100}});
  in.add({{8, 0}, {8, 100}});
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.nregions, 0);
  ASSERT_EQ(r.ncenter, 1);
  const auto p = points(r.center[0]);
  EXPECT_EQ(std::minmax(p.front().second, p.back().second), std::minmax(0.0, 100.0));
  // The joined part must stay on the midline x = 4 too, not swing out into the bulge.
  for (const Pt &q : p) EXPECT_NEAR(q.first, 4.0, 1e-9);
}

TEST_F(Resolved, TwoCrossingCorridorsMeetAtTheCrossingWithNothingLeftUnresolved) {
  Input in;
  // Each line is one corner of the crossing; neighbouring corners leave corridors 8 wide along
  // both axes.
  in.add({{-100, -4}, {-4, -4}, {-4, -100}});
  in.add({{4, -100}, {4, -4}, {100, -4}});
  in.add({{100, 4}, {4, 4}, {4, 100}});
  in.add({{-4, 100}, {-4, 4}, {-100, 4}});
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.nregions, 0);
  EXPECT_EQ(r.naux, 0);
  // The crossing ends the lines: four centerlines meet there instead of two passing through.
  ASSERT_EQ(r.ncenter, 4);
  for (int32_t k = 0; k < r.ncenter; ++k) {
    const auto p = points(r.center[k]);
    const Pt inner =
        std::hypot(p.front().first, p.front().second) < std::hypot(p.back().first, p.back().second)
            ? p.front()
            : p.back();
    EXPECT_NEAR(inner.first, 0.0, 1e-9);
    EXPECT_NEAR(inner.second, 0.0, 1e-9);
  }
}

TEST_F(Resolved, RunningOutOfMemoryWhileResolvingFailsCleanlyOrChangesNothing) {
  const int32_t failed = sweep_heap_failures([] {
    Input in;
    in.add({{-100, -4}, {-4, -4}, {-4, -100}});
    in.add({{4, -100}, {4, -4}, {100, -4}});
    in.add({{100, 4}, {4, 4}, {4, 100}});
    in.add({{-4, 100}, {-4, 4}, {-100, 4}});
    // A separate blunt corridor, so that the failures also strike while a one-arm region is
    // resolved.
    in.add({{0, 200}, {0, 300}});
    in.add({{8, 200}, {8, 300}});
    in.add({{0, 300}, {8, 300}});
    return in;
  });
  // Without a failed run the sweep would have shown nothing about running out of memory.
  EXPECT_GT(failed, 0);
}

}  // namespace
