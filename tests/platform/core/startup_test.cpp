// Start-up, shut-down and the call registry.
#include "qxbase/startup.h"
#include "support/qxtest.hpp"

namespace {

// Checks that the library can be started, shut down and started again, and that the call registry
// stores one routine per table address and slot. Start-up and shut-down return nonzero on success,
// while CALL_SetCall returns 0.
class StartupTest : public qxtest::Test {};

// Only the addresses of these variables matter; they serve as the registry's table keys.
int table_a, table_b;
int32_t provider() { return 5; }

TEST_F(StartupTest, StartsAgainAfterShutDown) {
  EXPECT_NE(baseinitC(), 0);
  EXPECT_NE(qxb_started(), 0);
  EXPECT_NE(baseendC(), 0);
  EXPECT_EQ(qxb_started(), 0);
  EXPECT_NE(baseinitC(), 0);
  EXPECT_NE(baseendC(), 0);
}

TEST_F(StartupTest, InjectedFailureOfStartUp) {
  // The failure applies to the first start only, so a retry succeeds.
  qxb::testing::fail_call("baseinitC", 1, 0);
  EXPECT_EQ(baseinitC(), 0);
  EXPECT_NE(baseinitC(), 0);
  baseendC();
}

TEST_F(StartupTest, RegistryKeepsOneRoutinePerTableAndSlot) {
  EXPECT_NE(CALL_CheckRegister(&table_a), 0);
  EXPECT_NE(CALL_CheckRegister(&table_a), 0);  // twice is fine
  EXPECT_EQ(CALL_GetCall(&table_a, 65), nullptr);
  EXPECT_EQ(CALL_SetCall(&table_a, 65, reinterpret_cast<void *>(&provider)), 0);
  EXPECT_EQ(CALL_GetCall(&table_a, 65), reinterpret_cast<void *>(&provider));
  EXPECT_EQ(CALL_GetCall(&table_b, 65), nullptr);
  EXPECT_EQ(CALL_GetCall(&table_a, 1000), nullptr);
  // Storing a null pointer empties the slot. A negative slot is refused with -1.
  CALL_SetCall(&table_a, 65, nullptr);
  EXPECT_EQ(CALL_GetCall(&table_a, 65), nullptr);
  EXPECT_EQ(CALL_SetCall(&table_a, -1, nullptr), -1);
}

}  // namespace
