// The value map in its zero state: every code answers 0.0 except the map
// extent, which divides by the zero scale; codes outside 1..42 are fatal.
#include <gtest/gtest.h>

#include <cmath>

#include "coverage/valmap.hpp"
#include "frame/entry.hpp"
#include "qxbase/testing.hpp"
#include "support/qxtest.hpp"

namespace valmap_test {
namespace {

using qxf::cov::VALMAP;

class ValmapTest : public qxtest::Test {};

TEST_F(ValmapTest, EveryCodeButTheMapExtentIsZeroInTheZeroState) {
  for (int32_t code = 1; code <= 42; ++code) {
    SCOPED_TRACE(code);
    const double v = VALMAP(&code);
    if (code >= 9 && code <= 12)
      EXPECT_TRUE(std::isnan(v)) << "(page - origin) / scale with a zero scale";
    else
      EXPECT_EQ(v, 0.0);
  }
}

TEST_F(ValmapTest, ACodeOutsideTheTableIsFatal) {
  for (const int32_t code : {0, 43, -1}) {
    SCOPED_TRACE(code);
    qxb::testing::clear_messages();
    double v = 7;
    qxf::entry([&] { v = VALMAP(&code); });
    EXPECT_EQ(v, 7) << "the operation ended";
    ASSERT_EQ(qxb::testing::messages().size(), 1u);
    EXPECT_EQ(qxb::testing::messages()[0].text, "BAD KINFO (VALMAP)");
    EXPECT_EQ(qxb::testing::messages()[0].severity, 5);
  }
}

}  // namespace
}  // namespace valmap_test
