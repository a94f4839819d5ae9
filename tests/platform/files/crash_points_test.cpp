// Crash points of the layer: every step that changes the disk is counted,
// a chosen step ends the process before it happens, and a copy that
// replaces its target whole leaves the old target or the new one at every
// step of the way.
#include <string>

#include "qxbase/files.h"
#include "support/crash.hpp"
#include "support/files.hpp"
#include "support/qxtest.hpp"

namespace {

using qxtest::read_file;
using qxtest::write_file;

class CrashPoints : public qxtest::Test {};

TEST_F(CrashPoints, ACopyOverATargetLeavesTheOldOrTheNewFileAtEveryStep) {
  const std::string src = tmp / "src", dst = tmp / "dst";
  const std::string fresh(300'000, 'n'), old(1'000, 'o');
  write_file(src, fresh);
  int64_t crashed = 0;
  qxtest::CrashSweep sweep;
  sweep.prepare = [&] { write_file(dst, old); };
  sweep.write = [&] { return mcopyC(src.c_str(), dst.c_str()) == 0; };
  sweep.check = [&](const qxtest::CrashRun &run) {
    const std::string now = read_file(dst);
    if (run.completed) {
      EXPECT_EQ(now, fresh);
    } else {
      ++crashed;
      EXPECT_TRUE(now == old || now == fresh) << "step " << run.k << ": " << now.size() << " bytes";
    }
  };
  const int64_t steps = qxtest::run_crash_sweep(sweep);
  // The temporary file's creation, its writes and the rename at least.
  EXPECT_GE(steps, 3);
  EXPECT_EQ(crashed, steps);
}

TEST_F(CrashPoints, CountingAloneChangesNothingAndStopsWithReset) {
  const std::string src = tmp / "src", dst = tmp / "dst";
  write_file(src, "abc");
  qxb::testing::crash_at(0);
  EXPECT_EQ(mcopyC(src.c_str(), dst.c_str()), 0);
  const int64_t steps = qxb::testing::crash_steps();
  EXPECT_GE(steps, 3);
  qxb::testing::reset_all();
  EXPECT_EQ(mcopyC(src.c_str(), dst.c_str()), 0);
  EXPECT_EQ(qxb::testing::crash_steps(), steps);
  EXPECT_EQ(read_file(dst), "abc");
}

TEST(CrashPointList, ALongWriteIsCutAtItsEdgesAndAnEvenSpread) {
  const auto all = qxtest::crash_detail::points(40, 200);
  EXPECT_EQ(all.size(), 40u);
  const auto cut = qxtest::crash_detail::points(100'000, 60);
  EXPECT_LE(cut.size(), 60u);
  EXPECT_GE(cut.size(), 50u);
  EXPECT_EQ(cut.front(), 1);
  EXPECT_EQ(cut.back(), 100'000);
  for (std::size_t i = 1; i < cut.size(); ++i) EXPECT_LT(cut[i - 1], cut[i]);
}

}  // namespace
