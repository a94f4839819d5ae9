// The CNT family: centroids with any number of label numbers in both
// precisions, exact sizes, damaged lengths, the missing KFILE 6 variant and
// the copy.
#include <string>
#include <vector>

#include "families.hpp"

namespace {

using namespace famtest;

// In memory x fills words 0-1, y words 2-3, the label count word 4, and the labels start at word
// 5, so three labels make a record of 8 words. This layout is the same for both precisions; only
// the stored form differs.
Record centroid(double x, double y, const std::vector<int32_t> &labels) {
  Record r(5 + labels.size());
  r.set_real(0, x);
  r.set_real(2, y);
  r.set_word(4, static_cast<int32_t>(labels.size()));
  for (std::size_t i = 0; i < labels.size(); ++i) r.set_word(5 + i, labels[i]);
  return r;
}

// The count in word 4 decides how much is read, not the size of the storage, so a reused buffer
// may hold stale labels past it. The buffer must have room for 5 words plus that count.
std::vector<int32_t> labels_of(const Record &r) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < r.word(4); ++i) v.push_back(r.word(5 + i));
  return v;
}

std::vector<int32_t> numbers(int m) {
  std::vector<int32_t> v;
  for (int i = 0; i < m; ++i) v.push_back(1000 + 7 * i);
  return v;
}

class CntFamilyTest : public FamilyTest {
 protected:
  // A bad status is recorded without ending the test, so the handle comes back even after a
  // failure. The file number is taken by value because the routine needs its address.
  int32_t create(const std::string &cover, int32_t kfile = 1) {
    int32_t h = 0, st = 0;
    cntcre_(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
    EXPECT_EQ(st, 0);
    return h;
  }
  int32_t open(const std::string &cover, int32_t kfile = 1) {
    int32_t h = 0, st = 0;
    cntopn_(&h, cover.data(), &kRead, &kfile, &st, cover.size());
    EXPECT_EQ(st, 0);
    return h;
  }
};

TEST_F(CntFamilyTest, CentroidsWithAnyNumberOfLabelsRoundTripWithExactSizes) {
  // The lengths cover no labels, a few and many. Coordinates such as 0.1 and -3.3 have no exact
  // 4-byte form, so a wrong precision on either path shows up in the comparisons below.
  const std::vector<Record> cnts = {centroid(0.1, 0.2, {}), centroid(-3.3, 4.4, numbers(3)),
                                    centroid(1e7 + 0.3, -1e7, numbers(400))};
  for (int precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = coverage("c" + std::to_string(precision), precision);
    int32_t h = create(cover);
    for (const Record &c : cnts) {
      // The write gets a copy it is free to modify, and c stays as the reference for the
      // comparison.
      Record copy = c;
      int32_t n = 0;
      cntwt_(&h, &n, copy.data());
      EXPECT_EQ(copy.bytes_of(5 + c.word(4)), c.bytes_of(5 + c.word(4))) << "caller unchanged";
    }
    int32_t size = 0;
    cntsiz_(&h, &size);
    // Stored words ahead of the labels: two coordinates of one or two words each, then the count.
    // That gives 2 + 1 = 3 in single precision and 4 + 1 = 5 in double.
    const int head = precision == 2 ? 5 : 3;
    // The size is the sum of all stored words: 9 + 403 = 412 in single precision, 15 + 403 = 418
    // in double.
    EXPECT_EQ(size, 3 * head + 0 + 3 + 400);
    cntcls_(&h);
    EXPECT_EQ(stored_type(path_of(cover, 14)), precision == 2 ? -14 : 14);
    RawFile raw(path_of(cover, 14));
    // Record numbers start at 1, so this is the centroid with three labels. An exact length, 6 or
    // 8 words, shows that no padding is stored.
    const auto w = raw.record(2);
    ASSERT_EQ(w.size(), std::size_t(head + 3));
    EXPECT_EQ(raw.i4(w, head - 1), 3);
    EXPECT_EQ(raw.i4(w, head), 1000);
    if (precision == 2)
      EXPECT_EQ(raw.d8(w, 0), -3.3);
    else
      EXPECT_EQ(raw.r4(w, 1), 4.4f);

    h = open(cover);
    int32_t count = 0;
    cntrec_(&h, &count);
    EXPECT_EQ(count, 3);
    // Sized for the longest centroid, because one buffer serves every read.
    Record got(5 + 400);
    int32_t n = 0, st = 0;
    for (const Record &c : cnts) {
      cntrd_(&h, &n, got.data(), &st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(labels_of(got), labels_of(c));
      // A single-precision coverage can only return the coordinate rounded to a 4-byte float, so
      // the expected value is rounded the same way.
      EXPECT_EQ(got.real(0), precision == 2 ? c.real(0) : as_float(c.real(0)));
      EXPECT_EQ(got.real(2), precision == 2 ? c.real(2) : as_float(c.real(2)));
    }
    const int32_t one = 1;
    // Going back to record 1 after the 400-label centroid checks that a count of 0 really replaces
    // the 400 left in the buffer.
    cntrdr_(&h, &one, got.data(), &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(got.word(4), 0);
    cntcls_(&h);
  }
}

TEST_F(CntFamilyTest, StoredLengthThatDisagreesWithTheLabelCountIsAFailedRead) {
  for (int32_t type : {14, -14}) {
    SCOPED_TRACE(type);
    const std::string file = tmp / ("planted" + std::to_string(type));
    const int head = type < 0 ? 5 : 3;
    {
      RawFile raw(file, type);
      std::vector<int32_t> r(head + 2, 0);
      r[head - 1] = 5;  // m = 5 with room for 2
      raw.append_ints(r);
      // Two words are fewer than either head, 3 or 5, so the record has no count word at all.
      raw.append_ints({0, 0});  // shorter than its head
      // Here the length is a whole head and only the count is impossible.
      std::vector<int32_t> neg(head, 0);
      neg[head - 1] = -2;
      raw.append_ints(neg);
      std::vector<int32_t> good(head + 1, 0);
      good[head - 1] = 1;
      good[head] = 42;
      raw.append_ints(good);
    }
    int32_t h = open(file, 3);
    Record got(16);
    // A marker no planted record holds, so a failed read that stored its count would be noticed.
    got.set_word(4, 1234);
    int32_t n = 0, st = 0;
    // Each failed read still moves past its record; otherwise the fourth read could not reach the
    // good one.
    for (int i = 0; i < 3; ++i) {
      cntrd_(&h, &n, got.data(), &st);
      EXPECT_EQ(st, -4);
      EXPECT_EQ(got.word(4), 1234);
    }
    cntrd_(&h, &n, got.data(), &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(labels_of(got), std::vector<int32_t>{42});
    cntcls_(&h);
  }
}

TEST_F(CntFamilyTest, KfileSixIsTheCoveragesOwnFile) {
  const std::string cover = coverage("c", 1);
  const int32_t six = 6, five = 5;
  int32_t h = create(cover, six);
  cntcls_(&h);
  EXPECT_TRUE(exists(path_of(cover, 14)));
  int32_t e = 0, st = 0;
  cntexi_(cover.data(), &e, cover.size());
  EXPECT_EQ(e, -1);
  h = open(cover, six);
  cntcls_(&h);
  // Removing the file also prepares the rename below: code 14 must be absent for its later
  // presence to prove anything.
  cntdel_(cover.data(), &six, &st, cover.size());
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(exists(path_of(cover, 14)));
  // KFILE 5 is a variant of its own.
  h = create(cover, five);
  cntcls_(&h);
  EXPECT_TRUE(exists(path_of(cover, 100014)));
  // The alternate copy and the rename.
  h = create(cover, 2);
  cntcls_(&h);
  EXPECT_TRUE(exists(path_of(cover, 10014)));
  const int32_t to_own = 1;
  cntren_(cover.data(), &to_own, &st, cover.size());
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(exists(path_of(cover, 14)));
}

TEST_F(CntFamilyTest, CopyKeepsCentroidsOfAnyLengthAndConvertsPrecision) {
  const std::string from = coverage("from", 2);
  const std::string to = coverage("to", 1);
  int32_t h = create(from);
  // 2.5 and 3.5 are exact in a 4-byte float, so they survive the narrowing and can be compared
  // without rounding.
  Record big = centroid(2.5, 3.5, numbers(300));
  Record small = centroid(1.0, 1.0, {7});
  int32_t n = 0, st = 0;
  cntwt_(&h, &n, big.data());
  cntwt_(&h, &n, small.data());
  cntcls_(&h);
  cntcpy_(from.data(), to.data(), &st, from.size(), to.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(stored_type(path_of(to, 14)), 14);
  h = open(to);
  Record got(5 + 300);
  cntrd_(&h, &n, got.data(), &st);
  EXPECT_EQ(labels_of(got), numbers(300));
  EXPECT_EQ(got.real(2), 3.5);
  cntrd_(&h, &n, got.data(), &st);
  EXPECT_EQ(labels_of(got), std::vector<int32_t>{7});
  // Only two records were copied, so a third read must report a nonzero status.
  cntrd_(&h, &n, got.data(), &st);
  EXPECT_NE(st, 0);
  cntcls_(&h);

  // The coverage directory exists but holds no centroid file, which is what the copy has to
  // report.
  const std::string missing = coverage("missing", 1);
  cntcpy_(missing.data(), to.data(), &st, missing.size(), to.size());
  EXPECT_EQ(st, -1);
}

}  // namespace
