// Coordinate washing: the check of the box, and washing staying off.
#include "frame/wash.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "qxbase/messages.h"
#include "qxbase/testing.hpp"
#include "qxfeat/frame.h"
#include "support/qxtest.hpp"

namespace {

// Exercises washing at two levels: the start and stop routines with the messages they log, and the
// arithmetic of derive_grid and snap. washing() is false even after a valid box, so the last test
// builds its own grids and needs no started state.
class WashTest : public qxtest::Test {};

TEST_F(WashTest, EmptyOrReversedBoxIsFatalWithTheXTestFirst) {
  struct Case {
    double xmin, ymin, xmax, ymax;
    const char *message;
  };
  // The box 0 5 0 5 is empty both ways yet expects only the X message, which fixes the order of
  // the tests. NAN is neither below nor above 10, so only a check that demands xmin < xmax catches
  // it.
  const Case cases[] = {
      {0, 0, 0, 10, "XMin >= XMax"},  {0, 5, 10, 5, "YMin >= YMax"},
      {10, 0, 0, 10, "XMin >= XMax"}, {0, 5, 0, 5, "XMin >= XMax"},
      {0, 10, 10, 0, "YMin >= YMax"}, {NAN, 0, 10, 10, "XMin >= XMax"},
  };
  for (const Case &c : cases) {
    // Each case must find exactly one message, so those of the case before are dropped.
    qxb::testing::clear_messages();
    wash_start_(&c.xmin, &c.ymin, &c.xmax, &c.ymax);
    const auto &log = qxb::testing::messages();
    ASSERT_EQ(log.size(), 1u) << c.xmin << " " << c.ymin << " " << c.xmax << " " << c.ymax;
    EXPECT_EQ(log[0].severity, QXB_FATAL);
    EXPECT_EQ(log[0].tag, "");
    EXPECT_EQ(log[0].number, -1);
    EXPECT_EQ(log[0].text, c.message);
    EXPECT_FALSE(qxf::wash::washing());
  }
}

TEST_F(WashTest, ValidBoxKeepsWashingOff) {
  wash_stop_();  // without a start: nothing to see
  EXPECT_FALSE(qxf::wash::washing());
  const double xmin = 0, ymin = 0, xmax = 100, ymax = 50;
  wash_start_(&xmin, &ymin, &xmax, &ymax);
  EXPECT_TRUE(qxb::testing::messages().empty());
  EXPECT_FALSE(qxf::wash::washing());
  EXPECT_EQ(qxf::wash::grid().x0, 0.0);
  wash_stop_();
  EXPECT_FALSE(qxf::wash::washing());
}

TEST_F(WashTest, GridOfABoxFollowsItsSizeAndItsDistanceFromTheOrigin) {
  // A box at the origin: 9 digits inside it, no offsets.
  auto g = qxf::wash::derive_grid(0, 0, 100, 50);
  EXPECT_FALSE(g.x_offset);
  EXPECT_FALSE(g.y_offset);
  EXPECT_DOUBLE_EQ(g.scale, 1e6);  // 10^(9 - 2 - 1)
  EXPECT_DOUBLE_EQ(g.step, 1e-6);
  double x = 12.3456789, y = -3.0000004;
  qxf::wash::snap(g, x, y);
  // 12345678.9 steps become 12345678, where rounding would give 12345679; -3000000.4 becomes
  // -3000000, so the cut is toward zero.
  EXPECT_DOUBLE_EQ(x, 12.345678);
  EXPECT_DOUBLE_EQ(y, -3.0);

  // Far from the origin: snapped relative to the box's corner.
  g = qxf::wash::derive_grid(500000, 4000000, 501000, 4001000);
  EXPECT_TRUE(g.x_offset);         // 5 - 3 = 2 digits before the box
  EXPECT_TRUE(g.y_offset);         // 6 - 3 = 3
  EXPECT_DOUBLE_EQ(g.scale, 1e5);  // 10^(min(9, 9) - 3 - 1)
  x = 500123.4567891;
  y = 4000000.5;
  qxf::wash::snap(g, x, y);
  EXPECT_NEAR(x, 500123.45678, 1e-9);
  EXPECT_DOUBLE_EQ(y, 4000000.5);
}

}  // namespace
