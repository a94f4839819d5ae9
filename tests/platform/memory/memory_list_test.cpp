// Memory lists: numbered items of a fixed word length that grow as they are
// stored, and the one handle space they share with memory channels.
#include <array>
#include <map>
#include <random>
#include <set>

#include "qxbase/fatal.hpp"
#include "qxbase/memory.h"
#include "qxbase/startup.h"
#include "support/qxtest.hpp"

namespace {

// The put and get helpers move three words, so they belong with lists from make_list(3). Tests on
// one-word lists call the functions directly with a single int32_t; count works for either.
class MemoryListTest : public qxtest::Test {
 protected:
  int32_t make_list(int32_t words) {
    int32_t h = 0, st = 99;
    memcre_(&h, &words, &st);
    EXPECT_EQ(st, 0);
    EXPECT_GT(h, 0);
    return h;
  }
  static void put(int32_t h, int32_t n, const std::array<int32_t, 3> &item) {
    memput_(&h, &n, item.data());
  }
  static int32_t get(int32_t h, int32_t n, std::array<int32_t, 3> &item) {
    int32_t st = 99;
    memget_(&h, &n, item.data(), &st);
    return st;
  }
  static int32_t count(int32_t h) {
    int32_t c = -99;
    memrecs_(&h, &c);
    return c;
  }
};

TEST_F(MemoryListTest, StoringPastTheEndExtendsTheListWithZeroItems) {
  const int32_t h = make_list(3);
  EXPECT_EQ(count(h), 0);
  put(h, 5, {7, 8, 9});
  EXPECT_EQ(count(h), 5);
  std::array<int32_t, 3> item{};
  for (int32_t n = 1; n <= 4; ++n) {
    // Refilled with -1 before each read, so the zeros must come from the list and not from the
    // buffer.
    item = {-1, -1, -1};
    ASSERT_EQ(get(h, n, item), 0) << "item " << n;
    EXPECT_EQ(item, (std::array<int32_t, 3>{0, 0, 0})) << "item " << n;
  }
  ASSERT_EQ(get(h, 5, item), 0);
  EXPECT_EQ(item, (std::array<int32_t, 3>{7, 8, 9}));
  // One past the end appends; an earlier item is overwritten in place.
  put(h, 6, {1, 2, 3});
  put(h, 2, {4, 5, 6});
  EXPECT_EQ(count(h), 6);
  ASSERT_EQ(get(h, 2, item), 0);
  EXPECT_EQ(item, (std::array<int32_t, 3>{4, 5, 6}));
}

TEST_F(MemoryListTest, ItemNeverStoredIsAFailedGetThatLeavesTheBufferAlone) {
  const int32_t h = make_list(3);
  put(h, 2, {1, 1, 1});
  std::array<int32_t, 3> item{42, 42, 42};
  // The list ends at item 2, so these are one past the end, far past it, and two numbers below the
  // first item. All give -1, while a handle that names no list gives -2.
  for (int32_t n : {3, 100, 0, -1}) {
    EXPECT_EQ(get(h, n, item), -1) << "item " << n;
    EXPECT_EQ(item, (std::array<int32_t, 3>{42, 42, 42}));
  }
  // Not a list at all.
  for (int32_t bad : {0, -1, h + 1000}) EXPECT_EQ(get(bad, 1, item), -2);
}

TEST_F(MemoryListTest, RandomStoresAgreeWithAMapOfItems) {
  const int32_t h = make_list(3);
  std::map<int32_t, std::array<int32_t, 3>> model;
  int32_t highest = 0;
  // The fixed seed makes every run repeat the same sequence, so a step number in a failure message
  // can be reproduced.
  std::mt19937 rng(7);
  for (int step = 0; step < 5000; ++step) {
    const int32_t n = 1 + static_cast<int32_t>(rng() % 700);
    if (rng() % 2 == 0) {
      // The step number makes each stored item different from earlier ones, so an outdated item
      // can't pass for the current one.
      std::array<int32_t, 3> item{static_cast<int32_t>(rng()), step, -step};
      put(h, n, item);
      model[n] = item;
      highest = std::max(highest, n);
    } else {
      std::array<int32_t, 3> item{};
      const int32_t st = get(h, n, item);
      // Above the highest item stored the read must fail. At or below it the read succeeds, and an
      // item missing from the model is a gap that must read as zeros.
      if (n > highest) {
        ASSERT_EQ(st, -1) << "step " << step << " item " << n;
        continue;
      }
      ASSERT_EQ(st, 0) << "step " << step << " item " << n;
      auto it = model.find(n);
      const std::array<int32_t, 3> expected = it == model.end() ? std::array<int32_t, 3>{} : it->second;
      ASSERT_EQ(item, expected) << "step " << step << " item " << n;
    }
    ASSERT_EQ(count(h), highest);
  }
}

TEST_F(MemoryListTest, CreateRefusesAnItemLengthBelowOne) {
  for (int32_t words : {0, -3}) {
    // Presets that differ from the expected results show that a refused create sets both outputs.
    int32_t h = 55, st = 0;
    memcre_(&h, &words, &st);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(h, 0);
  }
}

TEST_F(MemoryListTest, InjectedFailuresReachTheStatuses) {
  int32_t words = 1, h = 55, st = 0;
  qxb::testing::fail_call("memcre_", 1, -2);
  memcre_(&h, &words, &st);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(qxb::testing::memory_lists_open(), 0);

  h = make_list(1);
  int32_t n = 1, value = 5;
  memput_(&h, &n, &value);
  // Armed after the store, so the item exists and the -3 can only come from the injection. The
  // buffer must keep its 77.
  qxb::testing::fail_call("memget_", 1, -3);
  int32_t out = 77;
  memget_(&h, &n, &out, &st);
  EXPECT_EQ(st, -3);
  EXPECT_EQ(out, 77);
  memget_(&h, &n, &out, &st);  // the next call works again
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out, 5);
}

TEST_F(MemoryListTest, HandlesArePositiveUniqueAndNotReusedAfterRelease) {
  std::set<int32_t> seen;
  for (int i = 0; i < 20; ++i) {
    const int32_t h = make_list(1);
    EXPECT_GT(h, 0);
    EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " given twice";
    // Every second list is released before the next is created, so a recycled handle would turn up
    // in the set. Of 20 lists, the 10 with odd i remain.
    if (i % 2 == 0) memdel_(&h);
  }
  EXPECT_EQ(qxb::testing::memory_lists_open(), 10);
}

TEST_F(MemoryListTest, ReleasingNothingDoesNothing) {
  const int32_t h = make_list(2);
  for (int32_t bad : {0, -1, h + 1}) memdel_(&bad);
  EXPECT_EQ(qxb::testing::memory_lists_open(), 1);
  memdel_(&h);
  memdel_(&h);  // twice
  EXPECT_EQ(qxb::testing::memory_lists_open(), 0);
  int32_t c = 0;
  memrecs_(&h, &c);
  // A released handle counts -1, which sets it apart from an empty list with 0.
  EXPECT_EQ(c, -1);
}

TEST_F(MemoryListTest, StoreIntoAnUnknownListOrBeforeItemOneIsFatal) {
  int32_t value = 1, n = 1, bad = 12345;
  EXPECT_THROW(memput_(&bad, &n, &value), qxb::Fatal);
  // Stops the test here if no message was recorded, as back() on an empty container is undefined.
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().tag, "MEMPUT");
  const int32_t h = make_list(1);
  // Item numbers start at 1, so 0 is refused, and the count below shows that the list did not
  // grow.
  n = 0;
  EXPECT_THROW(memput_(&h, &n, &value), qxb::Fatal);
  EXPECT_EQ(count(h), 0);
}

TEST_F(MemoryListTest, RepeatedStartUpKeepsTheListsAndShutDownFreesThem) {
  const int32_t h = make_list(1);
  int32_t n = 3, value = 9;
  memput_(&h, &n, &value);
  memini_();
  memini_();
  // Storing item 3 made three items, and both start-up calls must leave them in place.
  EXPECT_EQ(count(h), 3);
  ASSERT_NE(baseinitC(), 0);
  ASSERT_NE(baseendC(), 0);
  EXPECT_EQ(qxb::testing::memory_lists_open(), 0);
  EXPECT_EQ(count(h), -1);
}

}  // namespace
