// A shapefile whose disk fills while it is written: the failure reaches the
// host (-5 from the write that met it, a message at the close), and the
// file opens afterwards with the shapes wholly written before it.
#include <gtest/gtest.h>

#include <string>

#include "qxbase/testing.hpp"
#include "shape_support.hpp"

namespace {

using namespace shptest;

class ShapeFault : public ShapeTest {};

TEST_F(ShapeFault, AFullDiskKeepsTheShapesWrittenBeforeAndIsReportedByTheClose) {
  constexpr int32_t kShapes = 3000;
  constexpr int kPoints = 100;  // 1.6 kB a shape: the disk fills after three megabytes
  const std::string shp = tmp / "full.shp";
  int32_t st = 0;
  const int32_t u = create(shp, 3, &st);
  ASSERT_EQ(st, 0);
  qxb::testing::fail_call("write", 4, 0, 1'000'000, ".shp");
  int32_t first_failed = 0;
  for (int32_t n = 1; n <= kShapes; ++n) {
    int32_t part = 1;
    ASSERT_EQ(put(u, 3, part, arc(line(kPoints, n, 0))), 0);
    const int32_t w = write(u);
    if (first_failed == 0 && w != 0) {
      EXPECT_EQ(w, -5) << "shape " << n;
      first_failed = n;
    } else if (first_failed != 0) {
      EXPECT_EQ(w, -5) << "no shape is taken after the failure: shape " << n;
    }
  }
  ASSERT_GT(first_failed, 1) << "the disk filled while the shapes were written";
  int32_t kept = 0;
  shpcnt_(&u, &kept);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, first_failed);
  qxb::testing::clear_messages();
  shpcls_(&u);
  const auto &said = qxb::testing::messages();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back().text,
            "Error writing shape file " + shp + ": it keeps its first " + std::to_string(kept) + " shapes.");
  EXPECT_EQ(said.back().severity, 4);
  qxb::testing::clear_faults();

  const Opened o = open(shp);
  ASSERT_EQ(o.status, 0);
  int32_t count = 0;
  shpcnt_(&o.unit, &count);
  EXPECT_EQ(count, kept);
  for (int32_t n : {1, kept}) {
    const Seek s = seek(o.unit, n);
    ASSERT_EQ(s.status, 0) << n;
    const auto got = pieces(o.unit, s.count);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].pts, line(kPoints, n, 0)) << n;
  }
  EXPECT_EQ(seek(o.unit, kept + 1).status, -2);
}

}  // namespace
