// Hash tables of distinct keys: insertion, look-up, the walk a provider
// makes over a table it is handed, and the sizing routines of the join.
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "qxbase/bits.h"
#include "support/qxtest.hpp"

namespace {

// Drives the hash-table routines through integer handles: a table is opened with a key length and
// an expected count, filled and searched through one routine with an operation code, and read back
// by entry number. Entry numbers start at 1 and follow the order of first insertion, which ties
// insertion, look-up and the walk together. The fixture's helpers wrap the by-address calls.
// Tables belong to the library and not to the fixture, so a handle stays open until hshcls_ is
// called on it or the library is reset.
class HashTableTest : public qxtest::Test {
 protected:
  // Passes the key length as the entry length too, so an entry is just its key. The handle starts
  // at -7, which cannot be mistaken for a good one, since those are above 0.
  int32_t open(int32_t key_length, int32_t expected, int32_t &status,
               const std::string &name = "hash.tmp") {
    int32_t h = -7, kind = 1;
    hshopn_(name.data(), &kind, &key_length, &key_length, &expected, &h, &status, name.size());
    return h;
  }
  // Operation 0 returns the key's entry number, which for a key already present is the number it
  // got the first time.
  static int32_t insert(int32_t h, void *key) {
    int32_t op = 0;
    return hshfun_(&h, &op, key);
  }
  // Operation 1 returns the entry number of a stored key, or 0 for a key that is absent.
  static int32_t look_up(int32_t h, void *key) {
    int32_t op = 1;
    return hshfun_(&h, &op, key);
  }
};

TEST_F(HashTableTest, ManyCharacterKeysInsertOnceAndLookUpAgainstAMap) {
  constexpr int32_t kWidth = 12;
  int32_t st = 99;
  const int32_t h = open(kWidth, 100, st);  // far fewer than inserted: it grows
  ASSERT_EQ(st, 0);
  std::unordered_map<std::string, int32_t> model;
  std::vector<std::string> order;
  std::mt19937 rng(3);
  // With 60000 draws from 40000 possible keys, at least 20000 inserts meet a key that is already
  // there.
  for (int i = 0; i < 60000; ++i) {
    std::string key = "K" + std::to_string(rng() % 40000);
    key.resize(kWidth, ' ');  // a blank-padded text of the key width
    const int32_t e = insert(h, key.data());
    // The size is taken before the emplace, so the first key is numbered 1. A repeated key leaves
    // the model alone, and it->second is then its old number.
    auto [it, fresh] = model.emplace(key, static_cast<int32_t>(model.size() + 1));
    if (fresh) order.push_back(key);
    ASSERT_EQ(e, it->second) << key;
  }
  EXPECT_EQ(hshcnt_(&h), static_cast<int32_t>(model.size()));
  for (const auto &[key, entry] : model) {
    std::string k = key;
    ASSERT_EQ(look_up(h, k.data()), entry) << key;
  }
  std::string absent = "NOT THERE";
  absent.resize(kWidth, ' ');
  EXPECT_EQ(look_up(h, absent.data()), 0);
  // The provider's walk returns the keys in insertion order.
  std::string entry(kWidth, '\0');
  for (int32_t n = 1; n <= static_cast<int32_t>(order.size()); ++n) {
    hshget_(&h, &n, entry.data(), &st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(entry, order[n - 1]) << "entry " << n;
  }
  // Asking for the entry after the last gives -1, which is how a walk learns that it has ended.
  int32_t past = static_cast<int32_t>(order.size()) + 1;
  hshget_(&h, &past, entry.data(), &st);
  EXPECT_EQ(st, -1);
  hshcls_(&h);
  EXPECT_EQ(qxb::testing::hash_tables_open(), 0);
}

TEST_F(HashTableTest, NumericKeysAreEightByteFloats) {
  int32_t st = 99;
  const int32_t h = open(8, 10, st);
  ASSERT_EQ(st, 0);
  // Five inserts hold three distinct values: 1.0 becomes entry 1, 2.5 entry 2 and -7.0 entry 3,
  // and the two repeats add nothing.
  for (double v : {1.0, 2.5, -7.0, 1.0, 2.5}) insert(h, &v);
  EXPECT_EQ(hshcnt_(&h), 3);
  double probe = -7.0, missing = 3.0;
  EXPECT_EQ(look_up(h, &probe), 3);
  EXPECT_EQ(look_up(h, &missing), 0);
  hshcls_(&h);
}

TEST_F(HashTableTest, OpenAndOperationStatuses) {
  struct Case {
    const char *name;
    int32_t key_length, entry_length, status;
  } cases[] = {{"key length 0", 0, 0, -1}, {"entry shorter than key", 8, 4, -1}, {"fine", 8, 8, 0}};
  for (const auto &c : cases) {
    int32_t h = -7, st = 99, kind = 1, expected = 10;
    const std::string name = "x.tmp";
    hshopn_(name.data(), &kind, &c.key_length, &c.entry_length, &expected, &h, &st, name.size());
    EXPECT_EQ(st, c.status) << c.name;
    // A refused open must not hand back a positive handle, and there is then nothing to close.
    EXPECT_EQ(h > 0, c.status == 0) << c.name;
    if (c.status == 0) hshcls_(&h);
  }
  int32_t st = 0;
  const int32_t h = open(8, 10, st);
  double key = 1;
  // hshfun_ tells a bad operation (-2) from a bad handle (-1). hshget_ uses -2 for the bad handle,
  // because its -1 already means past the last entry.
  int32_t bad_op = 7, bad_handle = h + 50, insert_op = 0;
  EXPECT_EQ(hshfun_(&h, &bad_op, &key), -2);
  EXPECT_EQ(hshfun_(&bad_handle, &insert_op, &key), -1);
  EXPECT_EQ(hshcnt_(&bad_handle), -1);
  int32_t one = 1;
  hshget_(&bad_handle, &one, &key, &st);
  EXPECT_EQ(st, -2);
}

TEST_F(HashTableTest, InjectedFailuresReachTheJoin) {
  // The fault is tied to the name "join", so other.tmp opens normally and does not use it up. The
  // later path ending in join.tmp gets handle 0 and status -5.
  qxb::testing::fail_call("hshopn_", 1, -5, 1, "join");
  int32_t st = 0;
  EXPECT_GT(open(8, 10, st, "other.tmp"), 0);  // another scratch name is unaffected
  EXPECT_EQ(st, 0);
  EXPECT_EQ(open(8, 10, st, "/tmp/scratch/join.tmp"), 0);
  EXPECT_EQ(st, -5);

  // The injected 1 serves a single call; the second call gives the normal 0.
  qxb::testing::fail_call("hmemchk_", 1, 1);
  int32_t memory = 1000;
  EXPECT_EQ(hmemchk_(&memory), 1);
  EXPECT_EQ(hmemchk_(&memory), 0);

  const int32_t h = open(8, 10, st);
  // The fault takes effect before the key is stored, so the count stays 0.
  qxb::testing::fail_call("hshfun_", 1, -3);
  double key = 4;
  EXPECT_EQ(insert(h, &key), -3);
  EXPECT_EQ(hshcnt_(&h), 0);
}

TEST_F(HashTableTest, PrimeNotBelowTheExpectedCount) {
  // The answer is the smallest prime not below the count, and never less than 2: 4 gives 5, 1250
  // gives 1259, and the prime 7919 gives itself. INT32_MAX is prime, so even the largest count has
  // an answer that fits.
  struct Case {
    int32_t count, prime;
  } cases[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 5}, {100, 101}, {1250, 1259},
               {7919, 7919}, {INT32_MAX - 1, INT32_MAX}, {INT32_MAX, INT32_MAX}};
  for (const auto &c : cases) EXPECT_EQ(hprime_(&c.count), c.prime) << "count " << c.count;
}

TEST_F(HashTableTest, LimitIsRecordedAndTablesStayInMemory) {
  int32_t unit = 31, blocks = 3072;
  hshlimit_(&unit, &blocks);
  int32_t u = 0, b = 0;
  qxb::testing::hash_limit(u, b);
  EXPECT_EQ(u, 31);
  EXPECT_EQ(b, 3072);
  int32_t st = 0;
  // The expected count of 5 is a hint and no cap: 5000 keys go in and are numbered 1 to 5000.
  const int32_t h = open(8, 5, st);
  for (int i = 0; i < 5000; ++i) {
    double v = i;
    ASSERT_EQ(insert(h, &v), i + 1);
  }
  EXPECT_EQ(hshcnt_(&h), 5000);
}

}  // namespace
