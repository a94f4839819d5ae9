// The MTREE channel reset and the remembered-key switch.
#include <string>

#include "index/mtchannels.hpp"
#include "index/scratchsel.hpp"
#include "qxbase/messages.h"
#include "qxfeat/index.h"
#include "support/qxtest.hpp"

namespace {

using ChannelsAndSwitches = qxtest::Test;

// Each channel gets a nonzero handle first, so the reset has something to clear. Channel numbers
// run from 1 to 30, and a number outside that range gives a null pointer.
TEST_F(ChannelsAndSwitches, MtreeResetMarksEveryChannelFree) {
  for (int n = 1; n <= qxf::mt::kChannels; ++n) qxf::mt::channel(n)->handle = 100 + n;
  EXPECT_TRUE(qxf::mt::is_open(30));
  mtinit_();
  for (int n = 1; n <= qxf::mt::kChannels; ++n) EXPECT_FALSE(qxf::mt::is_open(n));
  EXPECT_EQ(qxf::mt::channel(0), nullptr);
  EXPECT_EQ(qxf::mt::channel(31), nullptr);
}

// Each row starts from a kept list with one key, so the emptying is tested for each value. 0 and 2
// both switch the list off, and 1 asks for a new list even when it follows 0.
TEST_F(ChannelsAndSwitches, RememberedKeySwitchSetsTheListState) {
  using namespace qxf::idx;
  ScratchSelection &s = scratch_selection();
  const struct {
    int32_t iact;
    int32_t list;
  } rows[] = {{1, kKeysToMake}, {0, kKeysOff}, {1, kKeysToMake}, {2, kKeysOff}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.iact);
    s.key_list = kKeysKept;
    s.keys.push_back({1.0, ""});
    s.key_count = 1;
    tavrnq_(&r.iact);
    EXPECT_EQ(s.key_list, r.list);
    EXPECT_TRUE(s.keys.empty()) << "no switching leaves a kept list behind";
    EXPECT_EQ(s.key_count, 0);
  }
}

TEST_F(ChannelsAndSwitches, AnyOtherRememberedKeyValueIsFatalAndChangesNothing) {
  using namespace qxf::idx;
  // Switching on first puts the state at kKeysToMake, so a rejected value that still altered the
  // list state would show in the last check.
  const int32_t on = 1;
  tavrnq_(&on);
  for (int32_t bad : {5, -1, 3}) {
    SCOPED_TRACE(bad);
    qxb::testing::clear_messages();
    tavrnq_(&bad);
    EXPECT_NE(qxb_last_call_fatal(), 0);
    ASSERT_EQ(qxb::testing::messages().size(), 1u);
    const auto &m = qxb::testing::messages()[0];
    EXPECT_EQ(m.severity, 5);
    EXPECT_EQ(m.tag, "TAVRNQ");
    EXPECT_EQ(m.text, std::to_string(bad) + " is not a legal value for IACT.");
    EXPECT_EQ(scratch_selection().key_list, kKeysToMake);
  }
}

}  // namespace
