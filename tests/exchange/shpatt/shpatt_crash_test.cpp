// A shapefile and its attribute table written by a process killed
// part-way: a child writes the shapes and their .dbf and stops dead before
// the k-th disk step of the base library; the parent then finds no
// shapefile of that name, or the whole one with every shape and every
// attribute record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shpatt_support.hpp"
#include "support/crash.hpp"

namespace {

using namespace shpatt_test;
namespace fs = std::filesystem;
using shptest::arc;
using shptest::line;

constexpr int32_t kShapes = 400;
constexpr int kPoints = 120;  // about 2 kB a shape: several buffers of shapes

class ShpAttCrash : public ShpAttTest {};

TEST_F(ShpAttCrash, AShapefileKilledAtAnyStepIsMissingOrWhole) {
  std::vector<Row> rows;
  for (int32_t n = 1; n <= kShapes; ++n) rows.push_back({"road " + std::to_string(n), double(n), n * 0.5, n * 2.0, 20140105});
  make_roads("ROADS", rows);
  const std::string shp = tmp / "roads.shp";
  qxtest::CrashSweep sweep;
  sweep.max_points = 60;
  sweep.prepare = [&] {
    for (const char *ext : {".shp", ".shx", ".dbf", ".cpg"}) fs::remove(tmp / ("roads" + std::string(ext)));
  };
  sweep.write = [&] {
    int32_t st = 0;
    const int32_t u = shptest::create(shp, 3, &st);
    if (st != 0 || dbs2(path_of("ROADS"), 0, shp, {}) != 0) return false;
    for (int32_t n = 1; n <= kShapes; ++n) {
      int32_t part = 1;
      if (shptest::put(u, 3, part, arc(line(kPoints, n, 0))) != 0 || shptest::write(u) != 0 ||
          rec(n) != 0)
        return false;
    }
    // The attribute table first: a shapefile of that name is then whole.
    shpdbsend_();
    shpcls_(&u);
    return true;
  };
  sweep.check = [&](const qxtest::CrashRun &run) {
    const shptest::Opened o = shptest::open(shp);
    if (o.status != 0) {
      EXPECT_FALSE(run.completed) << "the finished write left no shapefile";
      EXPECT_FALSE(fs::exists(shp)) << "step " << run.k << ": status " << o.status;
      return;
    }
    int32_t count = 0;
    shpcnt_(&o.unit, &count);
    EXPECT_EQ(count, kShapes) << "step " << run.k << " of " << run.steps;
    EXPECT_EQ(o.fields, 5) << "step " << run.k;
    for (int32_t n : {1, kShapes}) {
      const shptest::Seek s = shptest::seek(o.unit, n);
      ASSERT_EQ(s.status, 0) << "step " << run.k << ", shape " << n;
      const auto got = shptest::pieces(o.unit, s.count);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].pts, line(kPoints, n, 0)) << "step " << run.k << ", shape " << n;
    }
    shpcls_(&o.unit);
    dbsrie_();
    EXPECT_EQ(header_records(tmp / "roads.dbf"), kShapes) << "step " << run.k;
  };
  EXPECT_GE(qxtest::run_crash_sweep(sweep), 10);
}

}  // namespace
