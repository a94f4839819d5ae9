// Failures of the base library under the four families: a write that fails
// ends the call but leaves the caller's record as it was (the in-place
// conversion of a double-precision write is undone), a read that fails
// gives its status with the caller's record untouched, and an open that
// fails keeps no handle.
#include <functional>
#include <string>
#include <vector>

#include "families.hpp"

namespace {

using namespace famtest;

class FaultInjectionTest : public FamilyTest {};

// One family's routines, driven with a record of its own.
struct Family {
  // Also names the coverage directory, so it must differ between families.
  const char *name;
  int32_t code;
  // Taking the types from the ARC routines requires every family's create, open and close to share
  // those signatures; a mismatch does not compile.
  decltype(&arccre_) create;
  decltype(&arcopn_) open;
  // Write and read are wrapped because their parameter types vary: the LNK routines, for one, take
  // a double pointer.
  std::function<void(const int32_t *, int32_t *, void *)> write;
  std::function<void(const int32_t *, int32_t *, void *, int32_t *)> read;
  decltype(&arccls_) close;
  std::function<Record()> record;
  // The before and after comparisons cover exactly this many words, so it must match what the
  // record function builds. For ARC that is 6 head words plus 20 vertices of two 8-byte
  // coordinates, 6 + 80.
  std::size_t words;  // of the record in memory
};

std::vector<Family> families() {
  return {
      {"ARC", 1, arccre_, arcopn_, arcwt_, arcrd_, arccls_,
       [] { return arc(3, vertices(20), 1, 2, 3, 4); }, 6 + 80},
      {"LAB", 2, labcre_, labopn_, [](const int32_t *h, int32_t *n, void *r) { labwt_(h, n, r); },
       labrd_, labcls_,
       [] {
         // Six 8-byte values from word 2 fill words 2 to 13, hence 14 words; word 1 keeps the zero
         // of fresh storage.
         Record r(14);
         r.set_word(0, 5);
         for (int i = 0; i < 6; ++i) r.set_real(2 + 2 * i, 0.1 * (i + 1));
         return r;
       },
       14},
      {"CNT", 14, cntcre_, cntopn_, cntwt_, cntrd_, cntcls_,
       [] {
         Record r(5 + 3);
         r.set_real(0, 0.3);
         r.set_real(2, 0.7);
         r.set_word(4, 3);
         for (int i = 0; i < 3; ++i) r.set_word(5 + i, 10 + i);
         return r;
       },
       8},
      {"LNK", 36, lnkcre_, lnkopn_,
       [](const int32_t *h, int32_t *n, void *r) { lnkwt_(h, n, static_cast<double *>(r)); },
       [](const int32_t *h, int32_t *n, void *r, int32_t *st) {
         lnkrd_(h, n, static_cast<double *>(r), st);
       },
       lnkcls_,
       [] {
         Record r(8);
         // Four 8-byte values at words 0, 2, 4 and 6 fill the 8 words.
         for (int i = 0; i < 4; ++i) r.set_real(2 * i, 1.1 * (i + 1));
         return r;
       },
       8},
  };
}

TEST_F(FaultInjectionTest, FailingWriteLeavesTheCallerRecordAsItWas) {
  for (const Family &f : families()) {
    for (int precision : {1, 2}) {
      SCOPED_TRACE(std::string(f.name) + " precision " + std::to_string(precision));
      const std::string cover =
          coverage(std::string(f.name) + std::to_string(precision), precision);
      int32_t h = 0, st = 0;
      const int32_t kfile = 1;
      f.create(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
      ASSERT_EQ(st, 0);
      Record r = f.record();
      // Taken before the failing call, since the write works on the caller's own storage.
      const auto before = r.bytes_of(f.words);
      qxb::testing::fail_call("vwrite_", 1, -4);
      int32_t n = 0;
      f.write(&h, &n, r.data());
      EXPECT_NE(qxb_last_call_fatal(), 0) << "a lost write is not passed over";
      EXPECT_EQ(r.bytes_of(f.words), before);
      qxb::testing::clear_faults();
      f.write(&h, &n, r.data());
      // The retry gets record number 1, so the failed attempt used up no number.
      EXPECT_EQ(n, 1) << "the failed write added nothing";
      f.close(&h);
    }
  }
}

TEST_F(FaultInjectionTest, FailingReadGivesItsStatusAndLeavesTheRecordUntouched) {
  for (const Family &f : families()) {
    for (int precision : {1, 2}) {
      SCOPED_TRACE(std::string(f.name) + " precision " + std::to_string(precision));
      const std::string cover =
          coverage(std::string(f.name) + std::to_string(precision), precision);
      int32_t h = 0, st = 0, n = 0;
      const int32_t kfile = 1;
      f.create(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
      Record r = f.record();
      f.write(&h, &n, r.data());
      f.close(&h);
      f.open(&h, cover.data(), &kRead, &kfile, &st, cover.size());
      ASSERT_EQ(st, 0);
      // Each routine is made to fail in turn and must surface as the read's status, so every
      // family's read has to pass through both, in either precision.
      for (const char *routine : {"vrd3_", "vrdr4_"}) {
        SCOPED_TRACE(routine);
        Record got(f.words);
        // Fresh storage is all zeros, so a nonzero pattern is needed to notice a failed read that
        // clears the record.
        for (std::size_t i = 0; i < f.words; ++i) got.set_word(i, 0x11223344);
        const auto before = got.bytes_of(f.words);
        qxb::testing::fail_call(routine, 1, -4);
        // A marker for the record number, which a failed read must not replace.
        n = 77;
        f.read(&h, &n, got.data(), &st);
        EXPECT_EQ(st, -4);
        EXPECT_EQ(n, 77);
        EXPECT_EQ(got.bytes_of(f.words), before);
        qxb::testing::clear_faults();
      }
      f.close(&h);
    }
  }
}

TEST_F(FaultInjectionTest, FailingOpenOrCreateKeepsNoHandle) {
  for (const Family &f : families()) {
    SCOPED_TRACE(f.name);
    const std::string cover = coverage(f.name, 1);
    int32_t h = 0, st = 0;
    const int32_t kfile = 1;
    qxb::testing::fail_call("vcreat_", 1, -3);
    f.create(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
    EXPECT_EQ(st, -3);
    // The retry succeeds without clearing the faults, because the injected failure is spent after
    // one call.
    f.create(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
    EXPECT_EQ(st, 0);
    // 201 is the first handle number given out here. Had the failed create kept its handle, the
    // retry would have received another number.
    EXPECT_EQ(h, 201);
    // Closing frees 201, so the open below can be held to the same number.
    f.close(&h);
    // The file exists by now, so the failure can only come from the injected fault.
    qxb::testing::fail_call("vopen_", 1, -4);
    f.open(&h, cover.data(), &kRead, &kfile, &st, cover.size());
    EXPECT_EQ(st, -4);
    f.open(&h, cover.data(), &kRead, &kfile, &st, cover.size());
    EXPECT_EQ(st, 0);
    EXPECT_EQ(h, 201);
    f.close(&h);
    qxb::testing::clear_faults();
  }
}

}  // namespace
