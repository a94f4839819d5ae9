// The region outlines centr_l gives back for casing lines that pair with
// nothing: lone lines, pairs too wide to be a corridor, closed squares.
#include <gtest/gtest.h>

#include "tests/centerline/centr_l_support.hpp"

namespace {

using namespace clntest;
using namespace clntest::run_centr_l;

class RegionOutputs : public HeapTest {};

bool closed(const ClnLine *l) {
  return points(l).front() == points(l).back();
}

TEST_F(RegionOutputs, ALoneCasingLineComesBackAsAnOpenRegionOutline) {
  Input in;
  in.add({{0, 0}, {0, 100}});
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.ncenter, 0);
  ASSERT_EQ(r.nregions, 1);
  EXPECT_FALSE(closed(r.regions[0]));
  const auto p = points(r.regions[0]);
  EXPECT_EQ(std::minmax(p.front(), p.back()), std::minmax(Pt{0, 0}, Pt{0, 100}));
}

TEST_F(RegionOutputs, APairTooWideToPairGivesTwoOutlines) {
  Input in;
  in.add({{0, 0}, {0, 100}});
  in.add({{20, 0}, {20, 100}});
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.ncenter, 0);
  EXPECT_EQ(r.nregions, 2);
}

TEST_F(RegionOutputs, AClosedCasingSquareIsOneClosedRegionOfItsFourCorners) {
  Input in;
  in.add({{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}});
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.ncenter, 0);
  ASSERT_EQ(r.nregions, 1);
  EXPECT_TRUE(closed(r.regions[0]));
  EXPECT_EQ(r.regions[0]->n, 5);
}

}  // namespace
