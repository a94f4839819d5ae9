// Moving a class file under an attribute table (restoring a saved table,
// renaming with a coverage) while the base layer fails one open, read,
// rename or write at each step in turn: every table's records stay
// readable, no file is lost, and the status is one of the routine's.
#include <gtest/gtest.h>

#include <set>

#include "attables_fixture.hpp"

namespace attables_test {
namespace {

constexpr int kSteps = 14;  // more calls of each routine than either move makes
const std::array<const char *, 4> kRoutines = {"iopen_", "iread_", "irenam_", "iwrite_"};

class ClassFileMovesTest : public AttablesTest {
 protected:
  // The first byte of record 1 of the coverage's polygon table, 0 when it
  // cannot be read.
  char polygon_record(const std::string &cover) {
    const int32_t ch = open_at(cover, 3, 1);
    if (ch <= 0) return 0;
    const char b = first_byte(ch, 1);
    tavclsC(ch);
    return b;
  }
  char table_record(const std::string &name) {
    const Opened o = open(name, 1);
    if (o.status != 0) return 0;
    const char b = first_byte(o.channel, 1);
    tavclsC(o.channel);
    return b;
  }
};

TEST_F(ClassFileMovesTest, RestoreInterruptedAtAnyStepLosesNoRecords) {
  const std::set<int32_t> statuses = {0, -1, -10, -20, -30, -40, -50};
  std::set<int32_t> seen;
  int run = 0;
  for (const char *routine : kRoutines) {
    for (int nth = 1; nth <= kSteps; ++nth) {
      SCOPED_TRACE(testing::Message() << routine << " call " << nth);
      const std::string name = "c" + std::to_string(++run);
      const std::string cover = make_cover(name);
      Made live = create(cover, 3);
      ASSERT_EQ(put(live.channel, 1, 'L'), 0);
      tavcls_(&live.channel);
      const std::string saved = "K" + std::to_string(run);
      const int32_t ch = define(saved);
      ASSERT_EQ(add(ch, "A", 2, 16), 0);
      ASSERT_EQ(tavxtnC(ch, (cover + "/kept").c_str()), 0);
      ASSERT_EQ(put(ch, 1, 'S'), 0);
      tavclsC(ch);

      qxb::testing::fail_call(routine, nth, -1);
      const int32_t st = tavrstC(saved.c_str(), cover.c_str(), 3, "");
      qxb::testing::clear_faults();
      EXPECT_TRUE(statuses.count(st)) << st;
      const char at = polygon_record(cover);
      if (st == 0) {
        EXPECT_EQ(at, 'S');
        EXPECT_EQ(exists(saved), 0);
        continue;
      }
      // The saved records are readable under one name or the other.
      const char kept = table_record(saved);
      EXPECT_TRUE(kept == 'S' || at == 'S') << "status " << st;
      if (kept == 'S') {
        EXPECT_TRUE(at == 'L' || at == 0) << "status " << st;
      }
      seen.insert(st);
    }
  }
  // The sweep reached the file moves, not only the checks before them.
  EXPECT_TRUE(seen.count(-20) && seen.count(-40) && seen.count(-50));
}

TEST_F(ClassFileMovesTest, RenameInterruptedAtAnyStepLosesNoRecords) {
  const std::set<int32_t> statuses = {0, -1, -2, -3, -4};
  std::set<int32_t> seen;
  int run = 0;
  for (const char *routine : kRoutines) {
    for (int nth = 1; nth <= kSteps; ++nth) {
      SCOPED_TRACE(testing::Message() << routine << " call " << nth);
      ++run;
      const std::string a = make_cover("a" + std::to_string(run));
      const std::string b = make_cover("b" + std::to_string(run));
      Made m = create(a, 3);
      ASSERT_EQ(put(m.channel, 1, 'p'), 0);
      tavcls_(&m.channel);

      qxb::testing::fail_call(routine, nth, -1);
      int32_t type = 3, st = 0;
      tavrat_(a.data(), "", b.data(), "", &type, &st, a.size(), 0, b.size(), 0);
      qxb::testing::clear_faults();
      EXPECT_TRUE(statuses.count(st)) << st;
      const char old_table = polygon_record(a);
      const char new_table = polygon_record(b);
      if (st == 0) {
        EXPECT_EQ(new_table, 'p');
        EXPECT_EQ(old_table, 0);
      } else {
        EXPECT_TRUE(old_table == 'p' || new_table == 'p') << "status " << st;
      }
      seen.insert(st);
    }
  }
  EXPECT_TRUE(seen.count(-1) && seen.count(-2) && seen.count(-3));
}

}  // namespace
}  // namespace attables_test
