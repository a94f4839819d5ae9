// The LAB family: fixed records of 8 or 14 words, the placeholder box rule
// of labfix_, widening, rewrites past the end, the variants and the copy.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "families.hpp"

namespace {

using namespace famtest;

// A LAB record: id, second value, x, y, box.
Record label(int32_t id, int32_t second, double x, double y, std::array<double, 4> box) {
  // Fourteen words hold two integers and six 8-byte reals. A real takes two words, so x sits at
  // word 2, y at word 4, and the box values at words 6, 8, 10 and 12.
  Record r(14);
  r.set_word(0, id);
  r.set_word(1, second);
  r.set_real(2, x);
  r.set_real(4, y);
  for (int i = 0; i < 4; ++i) r.set_real(6 + 2 * i, box[i]);
  return r;
}

// The result runs x, y, then the four box values, so v[2] is the first box value (word 6) and v[5]
// the last (word 12).
std::array<double, 6> reals(const Record &r) {
  std::array<double, 6> v;
  for (int i = 0; i < 6; ++i) v[i] = r.real(2 + 2 * i);
  return v;
}

// When a record carries exactly this box, labfix_ puts the point in its place: (x, y) becomes both
// corners, giving the box x, y, x, y.
constexpr std::array<double, 4> kPlaceholder = {1.0, 0.0, 0.0, 0.0};

class LabFamilyTest : public FamilyTest {
 protected:
  // The cover length follows the other arguments as a separate value. A failed create is recorded
  // with EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value, so
  // the handle comes back even then.
  int32_t create(const std::string &cover, int32_t kfile = 1) {
    int32_t h = 0, st = 0;
    labcre_(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
    EXPECT_EQ(st, 0);
    return h;
  }
  int32_t open(const std::string &cover, int32_t kfile = 1) {
    int32_t h = 0, st = 0;
    labopn_(&h, cover.data(), &kRead, &kfile, &st, cover.size());
    EXPECT_EQ(st, 0);
    return h;
  }
  // Reads record n by number. The buffer is 14 words for both precisions because the library
  // widens single-precision records to 8-byte reals on the way out.
  Record read(int32_t h, int32_t n) {
    Record r(14);
    int32_t st = 0;
    labrdr_(&h, &n, r.data(), &st);
    EXPECT_EQ(st, 0);
    return r;
  }
};

TEST_F(LabFamilyTest, LabelsRoundTripWidenedWithExactIntegersInFixedRecords) {
  for (int precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = coverage("c" + std::to_string(precision), precision);
    int32_t h = create(cover);
    // The integer 123456789 needs more than the 24 bits of a float, which would turn it into
    // 123456792, so it shows whether integers bypass the narrowing. 0.1 and 0.2 have different
    // float and double values, which shows whether the reals were narrowed.
    const Record labels[] = {label(-7, 123456789, 0.1, 0.2, {0.05, 0.15, 0.3, 0.4}),
                             label(8, 0, 1e20, -1e-20, {1, 2, 3, 4})};
    int32_t n = 0;
    // labwt_ sets n to the number of the record it has written, so n is 2 after both labels.
    for (const Record &l : labels) labwt_(&h, &n, l.data());
    EXPECT_EQ(n, 2);
    int32_t size = 0;
    labsiz_(&h, &size);
    // Sizes are in words. A single record has 2 integers and 6 floats, 8 words; a double one has 2
    // integers and 6 two-word reals, 14 words. Two labels therefore give 16 or 28.
    EXPECT_EQ(size, 2 * (precision == 2 ? 14 : 8));
    labcls_(&h);
    // The sign of the stored type carries the precision: negative for double, positive for single.
    EXPECT_EQ(stored_type(path_of(cover, 2)), precision == 2 ? -2 : 2);
    RawFile raw(path_of(cover, 2));
    EXPECT_EQ(raw.record(1).size(), std::size_t(precision == 2 ? 14 : 8));
    EXPECT_EQ(raw.i4(raw.record(1), 1), 123456789);

    h = open(cover);
    for (int32_t i = 0; i < 2; ++i) {
      Record got(14);
      int32_t st = 0;
      // n still holds 2 from the writes when the first read starts, so the value 1 checked below
      // must come from labrd_ itself.
      labrd_(&h, &n, got.data(), &st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(n, i + 1);
      EXPECT_EQ(got.word(0), labels[i].word(0));
      EXPECT_EQ(got.word(1), labels[i].word(1));
      const auto want = reals(labels[i]);
      const auto have = reals(got);
      // A single-precision file returns the double value of the nearest float, so the comparison
      // stays exact once the expected value is narrowed the same way.
      for (int k = 0; k < 6; ++k) EXPECT_EQ(have[k], precision == 2 ? want[k] : as_float(want[k]));
    }
    int32_t count = 0;
    labrec_(&h, &count);
    EXPECT_EQ(count, 2);
    labcls_(&h);
  }
}

TEST_F(LabFamilyTest, PlaceholderBoxIsStoredAsThePointAndTheCallerKeepsIt) {
  for (int precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = coverage("c" + std::to_string(precision), precision);
    const int32_t h = create(cover);
    const Record l = label(1, 2, 5.5, 6.5, kPlaceholder);
    // The snapshot proves that the box is replaced in a working copy: the bytes written to the
    // file differ from the caller's record, which keeps 1, 0, 0, 0.
    const auto before = l.bytes_of(14);
    int32_t n = 0;
    labwt_(&h, &n, l.data());
    EXPECT_EQ(l.bytes_of(14), before);
    // 5.5 and 6.5 are exact in a float, so one expected array serves both precisions.
    EXPECT_EQ(reals(read(h, 1)), (std::array<double, 6>{5.5, 6.5, 5.5, 6.5, 5.5, 6.5}));
    labcls_(&h);
  }
}

TEST_F(LabFamilyTest, BoxFixComparesAsEightByteFloats) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *what;
    std::array<double, 4> box;
    bool replaced;
  };
  // Negative zero equals zero as a number but not as bits, so the second case rules out a byte
  // comparison. 1e-300 is nonzero as a double but becomes zero as a float, so the third rules out
  // comparing after narrowing.
  const Case cases[] = {
      {"placeholder", kPlaceholder, true},
      {"negative zeros match", {1.0, -0.0, -0.0, -0.0}, true},
      {"a tiny last value", {1.0, 0.0, 0.0, 1e-300}, false},
      {"not a number never matches", {1.0, 0.0, nan, 0.0}, false},
      {"a real box", {0.0, 0.0, 1.0, 1.0}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Record l = label(3, 4, -2.0, 9.0, c.box);
    Record work(14);
    labfix_(l.data(), work.data());
    EXPECT_EQ(work.word(0), 3);
    EXPECT_EQ(work.word(1), 4);
    const auto v = reals(work);
    if (c.replaced) {
      EXPECT_EQ(v, (std::array<double, 6>{-2.0, 9.0, -2.0, 9.0, -2.0, 9.0}));
    } else {
      // The bytes are compared because the box with the NaN would differ from itself under a
      // comparison of numbers.
      EXPECT_EQ(work.bytes_of(14), l.bytes_of(14));
    }
  }
  // In place: the work record may be the record.
  Record l = label(3, 4, -2.0, 9.0, kPlaceholder);
  // Source and target are the same record here, so x and y must still be readable once box values
  // are being overwritten. The first box value goes from 1.0 to x, which is -2.0.
  labfix_(l.data(), l.data());
  EXPECT_EQ(l.real(6), -2.0);
}

TEST_F(LabFamilyTest, BoxThatNarrowsToThePlaceholderIsKeptAsNarrowed) {
  // 1e-300 is below the smallest float, so the single-precision file ends up holding 1, 0, 0, 0,
  // which looks like the placeholder although the caller's box was not one.
  const Record l = label(1, 0, 3.0, 4.0, {1.0, 0.0, 0.0, 1e-300});
  for (int precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = coverage("c" + std::to_string(precision), precision);
    const int32_t h = create(cover);
    int32_t n = 0;
    labwt_(&h, &n, l.data());
    const auto v = reals(read(h, 1));
    EXPECT_EQ(v[5], precision == 2 ? 1e-300 : 0.0) << "decided before narrowing";
    // Had the box been replaced, this value would be x, 3.0.
    EXPECT_EQ(v[2], 1.0);
    labcls_(&h);
  }
}

TEST_F(LabFamilyTest, RewriteOnePastTheLastRecordAddsALabel) {
  const std::string cover = coverage("c", 1);
  const int32_t h = create(cover);
  int32_t n = 0, count = 0;
  const Record a = label(1, 0, 1, 1, kPlaceholder);
  labwt_(&h, &n, a.data());
  labrec_(&h, &count);
  // With one label stored, next is 2, the first number without a record. A rewrite there extends
  // the file instead of failing.
  const int32_t next = count + 1;
  const Record b = label(2, 0, 2, 2, kPlaceholder);
  labwtr_(&h, &next, b.data());
  labrec_(&h, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(read(h, 2).word(0), 2);
  labnxt_(&h, &n);
  // labnxt_ gives the number the next new label would get, one more than the two records present.
  EXPECT_EQ(n, 3);
  labcls_(&h);
}

TEST_F(LabFamilyTest, StoredRecordOfTheWrongLengthIsAFailedRead) {
  const std::string file = tmp / "planted";
  {
    // The inner scope destroys the RawFile before the library opens the same file.
    RawFile raw(file, 2);
    raw.append_ints({1, 2, 3, 4, 5, 6, 7, 8, 9});  // 9 words, not 8
    // Two words are too few, where the record before has one too many; a wrong length in either
    // direction must give the same status.
    raw.append_ints({1, 2});
  }
  // With KFILE 3 the name is taken as the path of the file itself, not as a coverage.
  const int32_t h = open(file, 3);
  Record got(14);
  // 99 marks the buffer, so a failed read that still stored something would show.
  got.set_word(0, 99);
  int32_t n = 0, st = 0;
  for (int i = 0; i < 2; ++i) {
    labrd_(&h, &n, got.data(), &st);
    EXPECT_EQ(st, -4);
    EXPECT_EQ(got.word(0), 99);
  }
  labcls_(&h);
}

TEST_F(LabFamilyTest, VariantsRenameAndCopy) {
  const std::string cover = coverage("c", 2);
  struct Case {
    int32_t kfile, code;
  };
  // The pairs link each KFILE to the file code it produces: the alternate copy adds 10000 to the
  // base code 2, KFILE 5 adds 100000 and KFILE 6 adds both. KFILE 9 falls back to the coverage's
  // own LAB file.
  for (const Case c : {Case{2, 10002}, Case{5, 100002}, Case{6, 110002}, Case{9, 2}}) {
    SCOPED_TRACE(c.kfile);
    int32_t h = create(cover, c.kfile);
    labcls_(&h);
    EXPECT_TRUE(exists(path_of(cover, c.code)));
    int32_t st = 0;
    labdel_(cover.data(), &c.kfile, &st, cover.size());
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(exists(path_of(cover, c.code)));
  }
  // The alternate copy becomes the LAB file; the copy fixes every box again.
  int32_t h = create(cover, 2);
  const Record l = label(5, 6, 7.0, 8.0, {0, 0, 1, 1});
  int32_t n = 0, st = 0, e = 0;
  labwt_(&h, &n, l.data());
  labcls_(&h);
  // The value names the file that the rename produces: 1 turns the alternate copy into the
  // coverage's own LAB file.
  const int32_t to_own = 1;
  labren_(cover.data(), &to_own, &st, cover.size());
  EXPECT_EQ(st, 0);
  labexi_(cover.data(), &e, cover.size());
  // The existence routine answers -1 for yes, not 1.
  EXPECT_EQ(e, -1);

  const std::string to = coverage("to", 1);
  labcpy_(cover.data(), to.data(), &st, cover.size(), to.size());
  EXPECT_EQ(st, 0);
  h = open(to);
  EXPECT_EQ(read(h, 1).word(1), 6);
  // The source coverage is double precision and the target single, so the positive type shows that
  // the copy follows the target.
  EXPECT_EQ(stored_type(path_of(to, 2)), 2);
  labcls_(&h);

  const std::string missing = coverage("missing", 1);
  labcpy_(missing.data(), to.data(), &st, missing.size(), to.size());
  EXPECT_EQ(st, -1);
}

TEST_F(LabFamilyTest, CopyAppliesTheBoxFixToAPlaceholderStoredByAnotherWriter) {
  // A single-precision file holding the placeholder as written by a writer
  // that did not fix it: 2 integers and 6 floats, as bit patterns.
  const std::string from = coverage("from", 1);
  {
    RawFile raw(path_of(from, 2), 2);
    // append_ints takes integers, so the floats are passed as their bit patterns; memcpy
    // reinterprets the bytes without converting the value.
    auto bits = [](float f) {
      int32_t v;
      std::memcpy(&v, &f, 4);
      return v;
    };
    // The eight words are id 1, second value 0, the point (3, 4) and the box 1, 0, 0, 0. An
    // integer 0 has the same bits as 0.0f.
    raw.append_ints({1, 0, bits(3.0f), bits(4.0f), bits(1.0f), 0, 0, 0});
  }
  const std::string to = coverage("to", 1);
  int32_t st = 0;
  labcpy_(from.data(), to.data(), &st, from.size(), to.size());
  EXPECT_EQ(st, 0);
  const int32_t h = open(to);
  // The copy has replaced the stored box by the point twice, so x and y come back three times.
  EXPECT_EQ(reals(read(h, 1)), (std::array<double, 6>{3, 4, 3, 4, 3, 4}));
  labcls_(&h);
}

TEST_F(LabFamilyTest, SixtyFirstCreateIsFatalUnderItsOwnTag) {
  const std::string cover = coverage("c", 1);
  // None of these handles is closed, so all 60 stay busy although they name the same alternate
  // copy.
  for (int i = 0; i < 60; ++i) create(cover, 2);
  int32_t h = 0, st = 0;
  const int32_t kfile = 2;
  labcre_(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
  const auto fatal = messages_tagged("LABCRE");
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_EQ(fatal[0].text, "No free handles.");
}

}  // namespace
