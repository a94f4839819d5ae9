// Bit arrays: growable, bits from 1, inverted as a whole (bits never stored
// included), walked and counted up to a record count.
#include <random>
#include <set>
#include <vector>

#include "qxbase/bits.h"
#include "qxbase/fatal.hpp"
#include "qxbase/startup.h"
#include "support/qxtest.hpp"

namespace {

class BitArrayTest : public qxtest::Test {
 protected:
  static int32_t create() {
    int32_t h = 0;
    bitcre_(&h);
    return h;
  }
  static void set(int32_t h, int32_t i, int32_t v) { bitset_(&i, &v, &h); }
  static int32_t get(int32_t h, int32_t i) { return bitget_(&i, &h); }
  static int32_t next(int32_t h, int32_t r) { return bitnxt_(&r, &h); }
  static int32_t count(int32_t h, int32_t n) { return bitcnt_(&h, &n); }
};

// The reference: the first kUniverse bits as a std::vector<bool> (index 0
// unused).  Operations touch bits 1 .. kUniverse only; beyond it the array
// may hold set bits (after an inversion) that the model does not track, so
// a walk that the model ends may go on past kUniverse.
constexpr int32_t kUniverse = 1500;

struct Model {
  std::vector<bool> bits = std::vector<bool>(kUniverse + 1, false);
  int32_t next(int32_t r) const {
    for (int32_t i = std::max(r + 1, 1); i <= kUniverse; ++i)
      if (bits[i]) return i;
    return 0;
  }
  int32_t count(int32_t n) const {
    int32_t c = 0;
    for (int32_t i = 1; i <= std::min(n, kUniverse); ++i) c += bits[i] ? 1 : 0;
    return c;
  }
};

TEST_F(BitArrayTest, RandomOperationsAgreeWithAVectorOfBool) {
  std::mt19937 rng(12345);
  // Two arrays, so that AND and OR combine arrays of different lengths and
  // inversion states.
  int32_t h[2] = {create(), create()};
  Model m[2];
  auto pick = [&](int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
  };
  for (int step = 0; step < 20000; ++step) {
    const int k = static_cast<int>(rng() % 2);
    const int op = static_cast<int>(rng() % 100);
    if (op < 40) {
      // Mostly low bits, now and then near the end of the universe, so that
      // arrays of very different stored lengths meet.
      const int32_t i = rng() % 4 == 0 ? pick(kUniverse - 200, kUniverse) : pick(1, 300);
      const int32_t v = static_cast<int32_t>(rng() % 2);
      set(h[k], i, v);
      m[k].bits[i] = v != 0;
    } else if (op < 60) {
      const int32_t i = pick(1, kUniverse);
      ASSERT_EQ(get(h[k], i), m[k].bits[i] ? 1 : 0) << "step " << step << " bit " << i;
    } else if (op < 75) {
      const int32_t r = pick(-1, kUniverse);
      const int32_t expected = m[k].next(r);
      const int32_t got = next(h[k], r);
      if (expected != 0)
        ASSERT_EQ(got, expected) << "step " << step << " after " << r;
      else
        ASSERT_TRUE(got == 0 || got > kUniverse) << "step " << step << " after " << r << ": " << got;
    } else if (op < 85) {
      const int32_t n = pick(0, kUniverse);
      ASSERT_EQ(count(h[k], n), m[k].count(n)) << "step " << step << " up to " << n;
    } else if (op < 91) {
      bitnot_(&h[k]);
      m[k].bits.flip();
    } else if (op < 97) {
      int32_t r = 0;
      const bool use_and = op % 2 == 0;
      if (use_and)
        bitand_(&h[0], &h[1], &r);
      else
        bitor_(&h[0], &h[1], &r);
      Model expected;
      for (int32_t i = 1; i <= kUniverse; ++i)
        expected.bits[i] = use_and ? (m[0].bits[i] && m[1].bits[i]) : (m[0].bits[i] || m[1].bits[i]);
      // Replace the array at k by the result, as reselection does.
      bitcls_(&h[k]);
      h[k] = r;
      m[k] = expected;
    } else if (op < 98) {
      bitclr_(&h[k]);
      m[k] = Model{};
    } else {
      // Full comparison.
      for (int32_t i = 1; i <= kUniverse; ++i)
        ASSERT_EQ(get(h[k], i), m[k].bits[i] ? 1 : 0) << "step " << step << " bit " << i;
    }
  }
}

TEST_F(BitArrayTest, InversionReachesBitsNeverStoredUpToTheRecordCount) {
  const int32_t h = create();
  set(h, 2, 1);
  set(h, 5, 1);
  bitnot_(&h);
  // Reselection's walk: the set bits up to the record count of 10.
  std::vector<int32_t> visited;
  for (int32_t r = next(h, 0); r != 0 && r <= 10; r = next(h, r)) visited.push_back(r);
  EXPECT_EQ(visited, (std::vector<int32_t>{1, 3, 4, 6, 7, 8, 9, 10}));
  EXPECT_EQ(count(h, 10), 8);
  EXPECT_EQ(count(h, 100000), 100000 - 2);
  EXPECT_EQ(get(h, 1000000), 1);
  bitnot_(&h);
  EXPECT_EQ(count(h, 10), 2);
  EXPECT_EQ(count(h, 100000), 2);
  EXPECT_EQ(next(h, 5), 0);
}

TEST_F(BitArrayTest, AndNotOfTwoSelectionsKeepsOnlyTheFirst) {
  // Mode 4 of reselection: S AND NOT N.
  const int32_t s = create(), n = create();
  for (int32_t i : {1, 2, 3, 70, 200}) set(s, i, 1);
  for (int32_t i : {2, 70, 5000}) set(n, i, 1);
  bitnot_(&n);
  int32_t r = 0;
  bitand_(&s, &n, &r);
  std::vector<int32_t> got;
  for (int32_t i = next(r, 0); i != 0; i = next(r, i)) got.push_back(i);
  EXPECT_EQ(got, (std::vector<int32_t>{1, 3, 200}));
  // S and N stay as they were.
  EXPECT_EQ(count(s, 300), 5);
  EXPECT_EQ(get(n, 2), 0);
  EXPECT_EQ(get(n, 4), 1);
}

TEST_F(BitArrayTest, WalkEndsAtTheLargestBitNumber) {
  const int32_t h = create();
  bitnot_(&h);  // every bit set
  EXPECT_EQ(next(h, INT32_MAX - 1), INT32_MAX);
  EXPECT_EQ(next(h, INT32_MAX), 0);
  EXPECT_EQ(next(h, -5), 1);
  EXPECT_EQ(count(h, INT32_MAX), INT32_MAX);
  EXPECT_EQ(count(h, 0), 0);
  // Bit numbers below 1 do not exist.
  set(h, 0, 0);
  set(h, -3, 0);
  EXPECT_EQ(get(h, 0), 0);
  EXPECT_EQ(get(h, 1), 1);
}

TEST_F(BitArrayTest, HandlesAreNeverZeroOrMinusOneAndUnknownOnesAreFatal) {
  std::set<int32_t> seen;
  for (int i = 0; i < 10; ++i) {
    const int32_t h = create();
    EXPECT_GT(h, 0);
    EXPECT_TRUE(seen.insert(h).second);
    bitcls_(&h);
  }
  EXPECT_EQ(qxb::testing::bit_arrays_open(), 0);
  const int32_t stale = *seen.begin();
  EXPECT_THROW(get(stale, 1), qxb::Fatal);
  EXPECT_EQ(qxb::testing::messages().back().tag, "BITGET");
  EXPECT_THROW(set(0, 1, 1), qxb::Fatal);
  for (int32_t none : {0, -1}) bitcls_(&none);  // "no set" closes quietly
}

TEST_F(BitArrayTest, ShutDownReleasesBitArraysAndHashTables) {
  ASSERT_NE(baseinitC(), 0);
  const int32_t h = create();
  set(h, 3, 1);
  int32_t table = 0, kind = 1, eight = 8, expected = 4, st = 9;
  hshopn_("t", &kind, &eight, &eight, &expected, &table, &st, 1);
  ASSERT_EQ(st, 0);
  ASSERT_NE(baseendC(), 0);
  EXPECT_EQ(qxb::testing::bit_arrays_open(), 0);
  EXPECT_EQ(qxb::testing::hash_tables_open(), 0);
  EXPECT_THROW(get(h, 3), qxb::Fatal);
  EXPECT_EQ(hshcnt_(&table), -1);
}

}  // namespace
