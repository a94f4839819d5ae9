// Heap blocks (QX_ReAlloc, QX_StrDup, QX_Free) and growable arrays.
#include <cstring>
#include <set>

#include "qxbase/fatal.hpp"
#include "qxbase/memory.h"
#include "qxbase/startup.h"
#include "support/qxtest.hpp"

namespace {

// Checks two kinds of storage: raw blocks that the caller grows and frees through a pointer, and
// growable arrays reached by a handle and an index counted from 1. Arrays stay open until they are
// closed or the base is shut down, and the count of open arrays is how the tests see a release.
// Failures are injected by routine name just before the call that should meet them.
class HeapTest : public qxtest::Test {};

TEST_F(HeapTest, ReAllocGrowsKeepingTheContentsAndAFailureKeepsTheOldBlock) {
  auto *p = static_cast<int32_t *>(QX_ReAlloc(nullptr, sizeof(int32_t)));
  ASSERT_NE(p, nullptr);
  p[0] = 11;
  // Grown one entry at a time, as the saved-index list grows.
  for (int n = 2; n <= 50; ++n) {
    p = static_cast<int32_t *>(QX_ReAlloc(p, n * sizeof(int32_t)));
    ASSERT_NE(p, nullptr);
    // Entry n - 1 holds 10 + n, which also fits the 11 stored first, so one formula checks all
    // fifty.
    p[n - 1] = 10 + n;
  }
  qxb::testing::fail_call("QX_ReAlloc", 1, -1);
  // The result is not assigned to p: the old block still belongs to the caller, is read below and
  // must be freed.
  EXPECT_EQ(QX_ReAlloc(p, 1000 * sizeof(int32_t)), nullptr);
  for (int n = 1; n <= 50; ++n) ASSERT_EQ(p[n - 1], 10 + n);
  QX_Free(p);
}

TEST_F(HeapTest, ReAllocToZeroBytesIsStillABlock) {
  void *p = QX_ReAlloc(nullptr, 0);
  EXPECT_NE(p, nullptr);
  QX_Free(p);
  QX_Free(nullptr);
}

TEST_F(HeapTest, StrDupCopiesAndFailsWithNull) {
  char *s = QX_StrDup("C:\\WORK\\ROADS.IDX");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "C:\\WORK\\ROADS.IDX");
  QX_Free(s);
  EXPECT_EQ(QX_StrDup(nullptr), nullptr);
  qxb::testing::fail_call("QX_StrDup", 1, -1);
  EXPECT_EQ(QX_StrDup("x"), nullptr);
}

class GrowableArrayTest : public qxtest::Test {};

TEST_F(GrowableArrayTest, SettingBeyondTheEndGrowsAndUnsetEntriesReadZero) {
  int32_t hi = 0, hd = 0, st = 9;
  arraycreint_(&hi, &st);
  ASSERT_EQ(st, 0);
  arraycredble_(&hd, &st);
  ASSERT_EQ(st, 0);
  EXPECT_GT(hi, 0);
  EXPECT_GT(hd, 0);
  EXPECT_NE(hi, hd);

  // Index 1000 comes first, so the empty arrays must grow at once; 3 and 1 then land below the
  // end.
  for (int32_t i : {1000, 3, 1}) {
    const int32_t v = i * 7;
    const double d = i + 0.25;
    arrayputint_(&hi, &i, &v);
    arrayputdble_(&hd, &i, &d);
  }
  // Indexes 2 and 999 lie inside the array but were not set, 1001 is past the end, and 0 and -5
  // are below the first entry.
  struct Case {
    int32_t index;
    int32_t ivalue;
    double dvalue;
  } cases[] = {{1, 7, 1.25}, {2, 0, 0.0}, {3, 21, 3.25}, {999, 0, 0.0},
               {1000, 7000, 1000.25}, {1001, 0, 0.0}, {0, 0, 0.0}, {-5, 0, 0.0}};
  for (const auto &c : cases) {
    // Starting from -1 proves that a zero was stored by the read.
    int32_t v = -1;
    double d = -1;
    arraygetint_(&hi, &c.index, &v);
    arraygetdble_(&hd, &c.index, &d);
    EXPECT_EQ(v, c.ivalue) << "index " << c.index;
    EXPECT_EQ(d, c.dvalue) << "index " << c.index;
  }
  arraycloseint_(&hi);
  arrayclosedble_(&hd);
  EXPECT_EQ(qxb::testing::growable_arrays_open(), 0);
}

TEST_F(GrowableArrayTest, MisuseIsFatal) {
  int32_t hi = 0, st = 0, one = 1, zero = 0, v = 5;
  double d = 1;
  arraycreint_(&hi, &st);
  EXPECT_THROW(arrayputdble_(&hi, &one, &d), qxb::Fatal);  // the other type
  EXPECT_THROW(arrayputint_(&hi, &zero, &v), qxb::Fatal);  // index below 1
  int32_t bad = hi + 100;
  EXPECT_THROW(arraygetint_(&bad, &one, &v), qxb::Fatal);
  EXPECT_EQ(qxb::testing::messages().back().tag, "ARRAYGETINT");
  arraycloseint_(&bad);  // closing an unknown array does nothing
  // The one still open is hi, which the close of the unknown handle left alone.
  EXPECT_EQ(qxb::testing::growable_arrays_open(), 1);
}

TEST_F(GrowableArrayTest, InjectedCreateFailuresGiveTheirStatusAndNoHandle) {
  for (const char *routine : {"arraycreint_", "arraycredble_"}) {
    qxb::testing::fail_call(routine, 1, -1);
  }
  // A nonzero start shows that the failed create itself clears the handle.
  int32_t h = 5, st = 0;
  arraycreint_(&h, &st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(h, 0);
  h = 5;
  arraycredble_(&h, &st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(qxb::testing::growable_arrays_open(), 0);
}

TEST_F(GrowableArrayTest, ShutDownReleasesEveryArray) {
  ASSERT_NE(baseinitC(), 0);
  int32_t hi = 0, hd = 0, st = 0;
  arraycreint_(&hi, &st);
  arraycredble_(&hd, &st);
  ASSERT_EQ(qxb::testing::growable_arrays_open(), 2);
  // Neither array is closed first, so the shut-down alone must bring the count from 2 to 0.
  ASSERT_NE(baseendC(), 0);
  EXPECT_EQ(qxb::testing::growable_arrays_open(), 0);
}

}  // namespace
