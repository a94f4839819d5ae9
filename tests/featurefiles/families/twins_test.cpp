// The value-argument twins of the ARC, LAB, CNT and LNK families: handle or
// status from opens and creates, 1 or 0 from existence tests (and which of
// them skip an empty cover), strings passed with exactly their length,
// out values that reach the caller, and calls made through the wrappers.
#include <string>

#include "families.hpp"
#include "qxbase/startup.h"

namespace {

using namespace famtest;

class FamilyTwinsTest : public FamilyTest {};

TEST_F(FamilyTwinsTest, OpenAndCreateReturnTheHandleOrTheNegativeStatus) {
  const std::string cover = coverage("c", 1);
  // The twin has no status argument, so a failed open comes back as a negative number in place of
  // the handle.
  EXPECT_LT(arcopnC(cover.c_str(), 1, 1), 0) << "no ARC file yet";
  const int32_t arch = arccreC(cover.c_str(), 1, 1);
  const int32_t lab = labcreC(cover.c_str(), 1, 1);
  const int32_t cnt = cntcreC(cover.c_str(), 1, 1);
  const int32_t lnk = lnkcreC(cover.c_str(), 1, 1);
  // Four files are open at once and each has handle 201, so a handle means nothing without its
  // family: passing one to another family's routine would reach a different file.
  EXPECT_EQ(arch, 201) << "each family has handles of its own";
  EXPECT_EQ(lab, 201);
  EXPECT_EQ(cnt, 201);
  EXPECT_EQ(lnk, 201);

  Record a = famtest::arc(17, {0.5, 0.25});
  int32_t recno = 0;
  EXPECT_EQ(arcwtC(arch, &recno, a.data()), 0);
  EXPECT_EQ(recno, 1);
  // Only record 1 exists, so this rewrite at 2 adds a record, which makes the count 2 and the next
  // number 3.
  EXPECT_EQ(arcwtrC(arch, 2, a.data()), 0);
  EXPECT_EQ(arcrecC(arch), 2);
  EXPECT_EQ(arcnxtC(arch), 3);
  EXPECT_EQ(arcdlrC(arch, 2), 0);
  // Record 2 is already gone, so deleting it a second time must fail.
  EXPECT_NE(arcdlrC(arch, 2), 0);
  EXPECT_EQ(arcclsC(arch), 0);

  // The ARC handle was closed just above. A family has the 60 handles from 201 to 260, and the new
  // open must return one of them.
  const int32_t h = arcopnC(cover.c_str(), 1, 1);
  EXPECT_GE(h, 201);
  EXPECT_LE(h, 260);
  Record got(6 + 4);
  recno = 0;
  EXPECT_EQ(arcrdC(h, &recno, got.data()), 0);
  EXPECT_EQ(recno, 1) << "the record number reaches the caller";
  // Record 2 was deleted, so nothing follows record 1 and the second read fails.
  EXPECT_NE(arcrdC(h, &recno, got.data()), 0);
  EXPECT_EQ(arcrewC(h), 0);
  EXPECT_EQ(arcrdrC(h, 1, got.data()), 0);
  EXPECT_EQ(got.word(0), 17);
  arcclsC(h);

  double link[4] = {1, 2, 3, 4};
  EXPECT_EQ(lnkwtC(lnk, &recno, link), 0);
  EXPECT_EQ(lnkwtrC(lnk, 2, link), 0);
  EXPECT_EQ(lnkrecC(lnk), 2);
  double got_link[4] = {};
  EXPECT_EQ(lnkrdrC(lnk, 2, got_link), 0);
  EXPECT_EQ(got_link[3], 4.0);
  EXPECT_EQ(labrewC(lab), 0);
  EXPECT_EQ(labclsC(lab), 0);
  EXPECT_EQ(cntclsC(cnt), 0);
  EXPECT_EQ(lnkclsC(lnk), 0);
  EXPECT_EQ(arccpyC(cover.c_str(), coverage("d", 2).c_str()), 0);
  // Coverage e has no ARC file, so the source is missing. The temporary strings live until the end
  // of the full expression, which keeps both pointers valid during the call.
  EXPECT_EQ(arccpyC(coverage("e", 1).c_str(), cover.c_str()), -1);
}

TEST_F(FamilyTwinsTest, ExistsIsOneOrZeroAndOnlySomeTwinsSkipAnEmptyCover) {
  const std::string cover = coverage("c", 1);
  // The four create twins share one signature, which lets them stand in a single list.
  for (auto create : {arccreC, labcreC, cntcreC, lnkcreC}) {
    const int32_t h = create(cover.c_str(), 1, 1);
    ASSERT_EQ(h, 201);
  }
  EXPECT_EQ(arcexiC(cover.c_str()), 1);
  EXPECT_EQ(labexiC(cover.c_str()), 1);
  EXPECT_EQ(cntexiC(cover.c_str()), 1);
  EXPECT_EQ(lnkexiC(cover.c_str()), 1);
  const std::string other = coverage("other", 1);
  EXPECT_EQ(arcexiC(other.c_str()), 0);
  EXPECT_EQ(labexiC(other.c_str()), 0);
  EXPECT_EQ(arcdelC(cover.c_str(), 1), 0);
  EXPECT_EQ(arcexiC(cover.c_str()), 0);
  // A delete with nothing left to delete is reported, not ignored.
  EXPECT_NE(arcdelC(cover.c_str(), 1), 0);
}

// Providers that record the hidden length of the cover they were given.
std::size_t seen_length = 0;
// Both providers add to this one counter and neither resets it, so the expected counts in the test
// run on from call to call.
int provider_calls = 0;
// The length comes last, after the visible arguments. The provider answers -1, the family's yes,
// which the twin has to turn into 1.
void exists_provider(const char *cover, int32_t *exists, size_t len) {
  ++provider_calls;
  seen_length = len;
  *exists = -1;
}
// The provider touches no file. Handle 250 is one that a first real open would not give, so seeing
// it returned proves that the provider was reached.
void open_provider(int32_t *h, const char *cover, const int32_t *, const int32_t *, int32_t *st,
                   size_t len) {
  ++provider_calls;
  seen_length = len;
  *h = 250;
  *st = 0;
}
int32_t serve_start() {
  return 0;
}

TEST_F(FamilyTwinsTest, TwinsCallTheWrappersWithStringsOfExactlyTheirLength) {
  // CALL_SetCall takes an untyped pointer, so the compiler cannot check the signature: an
  // installed function must have exactly the parameters its slot is called with.
  ASSERT_EQ(CALL_SetCall(FEAT_Call(), QXF_SLOT_TAVINT, reinterpret_cast<void *>(&serve_start)), 0);
  tavint_();
  for (int32_t slot : {QXF_SLOT_ARCEXI, QXF_SLOT_LABEXI})
    ASSERT_EQ(CALL_SetCall(FEAT_Call(), slot, reinterpret_cast<void *>(&exists_provider)), 0);
  ASSERT_EQ(CALL_SetCall(FEAT_Call(), QXF_SLOT_ARCOPN, reinterpret_cast<void *>(&open_provider)),
            0);

  // The ARC twin answers 0 itself here. The provider would have said yes, so the 0 could not have
  // come from it.
  EXPECT_EQ(arcexiC(""), 0);
  EXPECT_EQ(provider_calls, 0) << "an empty cover is not asked about";
  EXPECT_EQ(labexiC(""), 1);
  EXPECT_EQ(provider_calls, 1) << "the LAB twin passes an empty cover on";
  EXPECT_EQ(seen_length, 0u);

  // Five letters and two blanks give length 7; the twin must not trim the text.
  EXPECT_EQ(arcexiC("roads  "), 1);
  EXPECT_EQ(seen_length, 7u) << "trailing blanks are part of the text";
  EXPECT_EQ(arcopnC("rivers", 1, 1), 250);
  EXPECT_EQ(seen_length, 6u);
}

}  // namespace
