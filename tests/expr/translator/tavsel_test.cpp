// The per-record evaluation of reselection: a record of the table read and
// a logical code evaluated on it.
#include <string>

#include "translator_fixture.hpp"

// The engine's record routines, when they are part of the library.
extern "C" __attribute__((weak)) void tavget_(const int32_t *channel, const int32_t *record,
                                              void *buffer, int32_t *status);
// A weak symbol that nothing defines has a null address, so the program still links and the test
// can compare the pointer with nullptr and skip.
extern "C" __attribute__((weak)) void tavput_(const int32_t *channel, const int32_t *record,
                                              void *buffer, int32_t *status);

namespace {

using trn_test::TranslatorTest;

// Starts the result at 99, neither 0 nor 1, so a call that leaves it unset cannot pass for an
// answer.
int32_t select(int32_t channel, int32_t n, const trn_test::Code &code) {
  int32_t result = 99;
  tavsel_(&channel, &n, code.data(), &result);
  return result;
}

TEST_F(TranslatorTest, ARecordThatCannotBeReadDoesNotSatisfyTheExpression) {
  trn_test::Translation t = translate("AREA GT 10");
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(select(channel, 99, t.code), 0);
  EXPECT_EQ(select(channel, 0, t.code), 0);
  // Drops whatever the two reads above reported, so the check below sees only the channels 31 and
  // -1.
  qxb::testing::clear_messages();
  EXPECT_EQ(select(31, 1, t.code), 0);
  EXPECT_EQ(select(-1, 1, t.code), 0);
  EXPECT_TRUE(messages().empty()) << "a channel outside 1..30 reads no record";
  tavcle_(t.code.data());
}

TEST_F(TranslatorTest, TavselGivesOneForRecordsThatSatisfyALogicalCode) {
  if (tavget_ == nullptr || tavput_ == nullptr) GTEST_SKIP() << "no record routines";
  // Each half of the expression refuses one record: 5 fails AREA GT 10, 500 belongs to RIVER, and
  // only record 2, with 50 and ROAD, passes both.
  const double areas[] = {5.0, 50.0, 500.0};
  for (int32_t n = 1; n <= 3; ++n) {
    set("AREA", areas[n - 1]);
    set("NAME", 0, n == 3 ? "RIVER" : "ROAD");
    int32_t st = -1;
    tavput_(&channel, &n, record.data(), &st);
    ASSERT_EQ(st, 0) << n;
  }
  trn_test::Translation t = translate("AREA GT 10 AND NAME NE 'RIVER'");
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(select(channel, 1, t.code), 0);
  EXPECT_EQ(select(channel, 2, t.code), 1);
  EXPECT_EQ(select(channel, 3, t.code), 0);
  tavcle_(t.code.data());

  // Record 3 gives 1 / 450, which is above 0. Record 2 has AREA 50 and divides by zero.
  trn_test::Translation failing = translate("1 / ( AREA - 50 ) GT 0");
  ASSERT_EQ(failing.status, 0);
  EXPECT_EQ(select(channel, 3, failing.code), 1);
  EXPECT_EQ(select(channel, 2, failing.code), 0) << "an evaluation that fails selects nothing";
  tavcle_(failing.code.data());

  // A numeric expression translates without error, so the refusal has to come from tavsel_ itself.
  trn_test::Translation numeric = translate("AREA + 1");
  ASSERT_EQ(numeric.status, 0);
  qxb::testing::clear_messages();
  EXPECT_EQ(select(channel, 1, numeric.code), 0);
  EXPECT_EQ(last_message(), "TAVSEL: Expression not of type Logical");
  tavcle_(numeric.code.data());
}

}  // namespace
