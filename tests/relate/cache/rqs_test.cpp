// The related-record cache: its budget from VEKRQSKBYTES, the three slots
// and their entry counts, fresh and served answers, and a channel closed
// and reopened on another table, which must not see the first table's keys.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "qxfeat/relate.h"
#include "tabledb/tvx/tvx_fixture.hpp"

namespace {

using namespace tvx_test;

class CacheTest : public TvxTest {
 protected:
  void TearDown() override {
    disable_rqs_();
    ::unsetenv("VEKRQSKBYTES");
    TvxTest::TearDown();
  }
  struct Answer {
    int32_t served = 0, list = 0, entries = 0, fresh = 0;
  };
  static Answer ask(int32_t table, int32_t count, int32_t width = 8) {
    Answer a;
    a.served = rqsearch_(&table, &count, &width, &a.list, &a.entries, &a.fresh);
    return a;
  }
};

TEST_F(CacheTest, TheBudgetComesFromTheSetting) {
  struct Case {
    const char *value;  // nullptr: unset
    int32_t entries;    // of a table of 300,000 records of 8-byte keys
  };
  const Case cases[] = {{nullptr, 125000}, {"1", 125},  {"  +2", 250}, {"3kb", 375},
                        {"0", 0},          {"-5", 0},   {"abc", 0},    {"", 0}};
  for (const Case &c : cases) {
    if (c.value == nullptr) ::unsetenv("VEKRQSKBYTES");
    else ::setenv("VEKRQSKBYTES", c.value, 1);
    enable_rqs_();
    const Answer a = ask(5, 300000);
    EXPECT_EQ(a.served, c.entries > 0 ? 1 : 0) << (c.value ? c.value : "unset");
    EXPECT_EQ(a.entries, c.entries) << (c.value ? c.value : "unset");
    disable_rqs_();
  }
  // A huge setting saturates instead of overflowing.
  ::setenv("VEKRQSKBYTES", "99999999999", 1);
  enable_rqs_();
  EXPECT_EQ(ask(5, 1000).entries, 1000);
}

TEST_F(CacheTest, ThreeTablesGetSlotsUntilTheBudgetIsSpent) {
  ::setenv("VEKRQSKBYTES", "1", 1);
  enable_rqs_();
  EXPECT_EQ(ask(0, 10).served, 0);
  const Answer first = ask(3, 300);
  EXPECT_EQ(first.entries, 125);
  EXPECT_EQ(first.fresh, 1);
  EXPECT_EQ(ask(4, 10).served, 0) << "the budget is spent";
  const Answer again = ask(3, 300);
  EXPECT_EQ(again.served, 1);
  EXPECT_EQ(again.fresh, 0);
  EXPECT_EQ(again.list, first.list);
  disable_rqs_();
  ::setenv("VEKRQSKBYTES", "100", 1);
  enable_rqs_();
  EXPECT_EQ(ask(1, 10, 5).fresh, 1);
  EXPECT_EQ(ask(2, 10).fresh, 1);
  EXPECT_EQ(ask(3, 10).fresh, 1);
  EXPECT_EQ(ask(4, 10).served, 0) << "three slots";
  EXPECT_EQ(ask(1, 10, 5).fresh, 0);
}

TEST_F(CacheTest, AChannelReopenedOnAnotherTableGetsAFreshSlot) {
  make_table(rows({1, 2, 3}), "KEYS");
  make_table(rows({7, 8, 9}), "OTHER");
  enable_rqs_();
  Opened r = tvx_open(1, "KEYS");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(ask(r.channel, 3).fresh, 1);
  EXPECT_EQ(ask(r.channel, 3).fresh, 0);
  tvxcls_(&r.channel);
  Opened o = tvx_open(1, "OTHER");
  ASSERT_EQ(o.channel, r.channel);
  EXPECT_EQ(ask(o.channel, 3).fresh, 1) << "the first table's keys are dropped";
  tvxcls_(&o.channel);
}

}  // namespace
