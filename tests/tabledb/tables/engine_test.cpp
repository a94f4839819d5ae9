// Start-up and shut-down of the tabular engine.
#include <gtest/gtest.h>

#include "tabledb/pseudo.hpp"
#include "tabledb/trnstate.hpp"
#include "qxfeat/expr.h"
#include "tables_fixture.hpp"

namespace tables_test {
namespace {

using EngineTest = TablesTest;

// Start-up is the fixture's work, so this body reads state and the one outside call is tavtmp_.
TEST_F(EngineTest, StartUpLeavesTheSwitchesOffAndThePseudoItemsInTheirSlots) {
  int32_t zero = 0, kode = 16;
  EXPECT_EQ(tavinf_(&zero, &kode), 0);
  kode = 14;
  EXPECT_EQ(tavinf_(&zero, &kode), 0);
  // Seeded with 5 so that the 0 expected below can come only from tavgcm_ writing its argument.
  int32_t commit = 5;
  tavgcm_(&commit);
  EXPECT_EQ(commit, 0);
  EXPECT_EQ(qxf::pseudo::find("$TODAY"), 1);
  EXPECT_EQ(qxf::pseudo::find("$RECNO"), 2);
  EXPECT_EQ(qxf::pseudo::find("$OID"), 9);
  for (int s = 1; s <= qxf::trn::kEquations; ++s) EXPECT_EQ(qxf::trn::equation(s).owner, 0);
  EXPECT_TRUE(qxf::trn::messages_on());
  // The first work-table name tried is $$TEMP0000.
  Path d(tavo);
  Owner o("vek");
  Field<32> name;
  tavtmp_(d.data, o.data, name.data, d.size(), o.size(), name.size());
  EXPECT_EQ(name.str(), "$$TEMP0000");
  // A pseudo-item looked up on any channel: kind 4 with start 5000 + slot.
  const Found f = lookup(0, "$recno");
  // The lower-case name reaches $RECNO in slot 2, which gives 5000 + 2 = 5002.
  EXPECT_EQ(f.kind, 4);
  EXPECT_EQ(f.desc[0], 5002);
  EXPECT_EQ(f.desc[2], 5);
}

// Seven opens of one table take channels 1 to 7. Closing 1, 2, 4, 5 and 6 leaves 3 and 7, so the
// shut-down has to look past free channels and reports in channel order.
TEST_F(EngineTest, ShutDownClosesEveryChannelLeftOpenWithAMessageEach) {
  make_table("T");
  for (int i = 1; i <= 7; ++i) ASSERT_EQ(open("T", 1).channel, i);
  for (int32_t ch : {1, 2, 4, 5, 6}) tavcls_(&ch);
  qxb::testing::clear_messages();
  tavend_();
  const auto &m = qxb::testing::messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].text, "TQP channel# 3 was not properly closed");
  EXPECT_EQ(m[0].tag, "TAVEND");
  EXPECT_EQ(m[1].text, "TQP channel# 7 was not properly closed");
  EXPECT_EQ(info(3, 7), 0);
  EXPECT_EQ(info(7, 7), 0);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(EngineTest, LastShutDownClosesADefinitionAndGivesItsDataFile) {
  const int32_t ch = define("T");
  ASSERT_EQ(add(ch, "A", 2, 4), 0);
  // The path is asked from the channel, so it must be fetched before featendC closes the channel.
  const std::string data = file_of(ch, 1);
  qxb::testing::clear_messages();
  featendC();
  EXPECT_TRUE(file_exists(data));
  ASSERT_EQ(qxb::testing::messages().size(), 1u);
  EXPECT_EQ(qxb::testing::messages()[0].text, "TQP channel# 1 was not properly closed");
  ASSERT_EQ(featinitC(), 1);  // the fixture ends the library again
}

TEST_F(EngineTest, StartUpFreesTheChannelsAndTheParkedPaths) {
  const int32_t ch = define("T");
  ASSERT_GT(ch, 0);
  // Start-up runs again with the definition still open, so it has a used channel to free.
  tavint2_();
  EXPECT_EQ(info(ch, 7), 0);
  for (int s = 1; s <= qxf::trn::kStrings; ++s) EXPECT_NE(qxf::trn::string_use(s), -1) << s;
}

}  // namespace
}  // namespace tables_test
