// Start-up and shut-down: the reference count, the failures of qxbase and
// the call registry, and the tabular start-up through slot 65.
#include "frame/startup.hpp"

#include "frame/calltable.hpp"
#include "qxbase/messages.h"
#include "qxbase/startup.h"
#include "qxfeat/frame.h"
#include "support/qxtest.hpp"

namespace {

using qxf::frame::feat_init_count;
using qxf::frame::feat_override_flag;

class StartupTest : public qxtest::Test {};

// Counted up by counting_start and set back to zero nowhere here, so the exact counts below need a
// process in which no earlier test has run that provider.
int tabular_starts = 0;
int32_t counting_start() {
  ++tabular_starts;
  return 0;
}
// Raises a fatal error inside the provider, so that the tests can tell a failed tabular start-up
// from a failed start of the library itself.
int32_t fatal_start() {
  fatalC("engine start failed", -1);
  return 0;
}

// Has to be called before featinitC, which asks the slot during the first start-up. A null routine
// takes the provider away again, and the default start-up then runs.
void serve_tabular_start(int32_t (*routine)()) {
  CALL_SetCall(FEAT_Call(), QXF_SLOT_TAVINT, reinterpret_cast<void *>(routine));
}

TEST_F(StartupTest, NestedStartUpsDoWorkOnlyOnTheFirstAndTheLast) {
  serve_tabular_start(&counting_start);
  EXPECT_EQ(featinitC(), 1);
  EXPECT_EQ(featinitC(), 1);
  // The second call only raises the count from 1 to 2; the provider ran on the step from 0 to 1,
  // hence a single tabular start.
  EXPECT_EQ(feat_init_count, 2);
  EXPECT_EQ(tabular_starts, 1);
  EXPECT_NE(qxb_started(), 0);

  EXPECT_EQ(featendC(), 1);  // the inner pair: nothing is shut down
  EXPECT_EQ(feat_init_count, 1);
  EXPECT_NE(qxb_started(), 0);

  EXPECT_EQ(featendC(), 1);  // the last one ends qxbase
  EXPECT_EQ(feat_init_count, 0);
  EXPECT_EQ(qxb_started(), 0);
}

// An unmatched shut-down must not take the count to -1: the next featinitC would then only reach
// 0, and the count of 1 expected below would fail.
TEST_F(StartupTest, ShutDownBeforeAnyStartUpDoesNothing) {
  EXPECT_EQ(featendC(), 1);
  // 99 is neither 0 nor -1, so the check also shows that the routine wrote its status.
  int32_t status = 99;
  featend_(&status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(feat_init_count, 0);

  EXPECT_EQ(featinitC(), 1);
  EXPECT_EQ(feat_init_count, 1);
  EXPECT_NE(qxb_started(), 0);
  EXPECT_EQ(featendC(), 1);
}

TEST_F(StartupTest, FailedBaseStartUpLeavesTheCountAtZeroAndIsTriedAgain) {
  serve_tabular_start(&counting_start);
  qxb::testing::fail_call("baseinitC", 1, 0);
  int32_t status = 99;
  featinit_(&status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(feat_init_count, 0);
  EXPECT_EQ(tabular_starts, 0);
  // The failure is reported through the status alone, with no message.
  EXPECT_TRUE(qxb::testing::messages().empty());

  featinit_(&status);  // baseinitC is called again and succeeds
  EXPECT_EQ(status, 0);
  EXPECT_EQ(feat_init_count, 1);
  EXPECT_EQ(tabular_starts, 1);
  featendC();
}

// Registration comes after the start of qxbase and its failure does not undo that start, so the
// retry has to work with qxbase already running.
TEST_F(StartupTest, FailedRegistrationLeavesTheCountAtZeroAndQxbaseStarted) {
  qxb::testing::fail_call("CALL_CheckRegister", 1, 0);
  EXPECT_EQ(featinitC(), 0);
  EXPECT_EQ(feat_init_count, 0);
  EXPECT_NE(qxb_started(), 0);
  EXPECT_EQ(featinitC(), 1);
  EXPECT_EQ(feat_init_count, 1);
  featendC();
}

TEST_F(StartupTest, FailedBaseShutDownAnswersZeroWithTheCountAtZero) {
  ASSERT_EQ(featinitC(), 1);
  qxb::testing::fail_call("baseendC", 1, 0);
  int32_t status = 99;
  featend_(&status);
  EXPECT_EQ(status, -1);
  // The count drops to zero even though baseendC failed, so the next featendC takes the path of a
  // library never started.
  EXPECT_EQ(feat_init_count, 0);
  EXPECT_EQ(featendC(), 1);  // nothing left to shut down
}

TEST_F(StartupTest, StartUpAfterACompleteShutDownStartsAgain) {
  serve_tabular_start(&counting_start);
  ASSERT_EQ(featinitC(), 1);
  ASSERT_EQ(featendC(), 1);
  ASSERT_EQ(qxb_started(), 0);
  EXPECT_EQ(featinitC(), 1);
  EXPECT_NE(qxb_started(), 0);
  // The provider was set once but ran in both start-ups, so its registration survives a complete
  // shut-down: 1 + 1 = 2.
  EXPECT_EQ(tabular_starts, 2);
  featendC();
}

// Expects the flag at 0 on entry, so no provider may have served a start-up earlier in the same
// process.
TEST_F(StartupTest, TabularStartUpServedByAProviderSetsTheFlagForTheProcess) {
  EXPECT_EQ(feat_override_flag, 0);
  ASSERT_EQ(featinitC(), 1);  // no provider: the default start-up
  EXPECT_EQ(feat_override_flag, 0);
  ASSERT_EQ(featendC(), 1);

  serve_tabular_start(&counting_start);
  ASSERT_EQ(featinitC(), 1);
  EXPECT_EQ(feat_override_flag, 1);
  ASSERT_EQ(featendC(), 1);

  serve_tabular_start(nullptr);  // the flag outlives shut-down and the provider
  ASSERT_EQ(featinitC(), 1);
  EXPECT_EQ(feat_override_flag, 1);
  featendC();
}

TEST_F(StartupTest, FatalErrorInTheTabularStartUpLeavesTheLibraryStarted) {
  serve_tabular_start(&fatal_start);
  EXPECT_EQ(featinitC(), 1);
  EXPECT_NE(qxb_last_call_fatal(), 0);
  EXPECT_EQ(feat_init_count, 1);
  EXPECT_EQ(feat_override_flag, 1);  // the provider was asked, even though it failed

  int32_t status = 99;
  featinit_(&status);  // a nested start-up
  EXPECT_EQ(status, 0);
  EXPECT_EQ(feat_init_count, 2);
  // Two start-ups succeeded, so two shut-downs are needed to bring the count back to zero.
  featendC();
  featendC();
}

TEST_F(StartupTest, ByReferenceStartUpReportsTheLibraryStartedAfterAFatalTabularStartUp) {
  serve_tabular_start(&fatal_start);
  int32_t status = 99;
  featinit_(&status);
  EXPECT_NE(qxb_last_call_fatal(), 0);
  // The status follows whether the library started, not whether a fatal error was raised on the
  // way.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(feat_init_count, 1);
  featend_(&status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(feat_init_count, 0);
}

}  // namespace
