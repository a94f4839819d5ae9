// The subclass-wide forms of exists, copy and delete ("*") through the
// coverage enumeration, which lists the annotation subclass files of real
// coverage directories (upper-cased, in name order).
#include <fstream>
#include <string>
#include <vector>

#include "ann_support.hpp"
#include "qxbase/testing.hpp"
#include "support/enumeration.hpp"

namespace {

using namespace anntest;

class AnnSubclassesTest : public AnnTest {
 protected:
  void SetUp() override {
    AnnTest::SetUp();
  }

  // Each record's text is the subclass name and its index, such as "roads0", with two points and
  // no extra values.
  void make(const std::string &cover, const std::string &sub, int records) {
    const int32_t h = create(cover, sub);
    for (int i = 0; i < records; ++i) {
      AnnRecord r = annotation(sub + std::to_string(i), 2, 0);
      append(h, r);
    }
    // Closed here so that the tests start with no handle in use; the check for handle 201 after a
    // failed copy relies on this.
    close(h);
  }

  // Gives -1 when the subclass cannot be opened, which keeps a file that is absent apart from one
  // with no records. The handle is closed again before returning.
  static int32_t count(const std::string &cover, const std::string &sub) {
    int32_t h = 0, st = 0, n = -1;
    const int32_t one = 1;
    annopn_(&h, cover.data(), sub.data(), &one, &one, &st, cover.size(), sub.size());
    if (st != 0) return -1;
    annrec_(&h, &n);
    anncls_(&h);
    return n;
  }
};

TEST_F(AnnSubclassesTest, ExistsWithAStarAsksWhetherTheCoverageHasAnyAnnotationSubclass) {
  const std::string cover = coverage("c", 1);
  int32_t flag = 0;
  annexi_(cover.data(), "*", &flag, cover.size(), 1);
  EXPECT_EQ(flag, 0);
  make(cover, "roads", 1);
  annexi_(cover.data(), "*", &flag, cover.size(), 1);
  // Found is reported as -1, not 1, so a caller comparing with 1 would miss it.
  EXPECT_EQ(flag, -1);
  EXPECT_TRUE(qxtest::enumeration_channels_free(cover)) << "every enumeration was closed";
}

TEST_F(AnnSubclassesTest, CopyWithAStarCopiesEverySubclassUnderItsOwnName) {
  const std::string from = coverage("from", 1);
  const std::string to = coverage("to", 2);
  make(from, "roads", 3);
  make(from, "rivers", 1);
  // A start value that is no expected status, so the 0 below must have been written by the call.
  int32_t st = -9;
  // With a star the target subclass argument has no effect: the copies take the names of their
  // sources, and no "ignored" file appears.
  anncpy_(from.data(), "*", to.data(), "ignored", &st, from.size(), 1, to.size(), 7);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count(to, "roads"), 3);
  EXPECT_EQ(count(to, "rivers"), 1);
  EXPECT_FALSE(exists(ann_path(to, "ignored")));
  EXPECT_TRUE(qxtest::enumeration_channels_free(from));

  // A coverage without annotation subclasses: nothing is created, status 0.
  const std::string empty = coverage("empty", 1);
  anncpy_(empty.data(), "*", to.data(), "x", &st, empty.size(), 1, to.size(), 1);
  EXPECT_EQ(st, 0);
}

// The files are listed as ROADS, SBROKEN, TOWNS, so one copy succeeds, the second fails and the
// third is never tried. There is no rollback: a caller that gets -1 may find part of the
// subclasses in the target.
TEST_F(AnnSubclassesTest, CopyWithAStarStopsAtTheFirstFailingSubclassAndClosesTheEnumeration) {
  const std::string from = coverage("from", 1);
  const std::string to = coverage("to", 1);
  make(from, "roads", 1);
  make(from, "towns", 1);
  // Listed between the two and no annotation file: its copy fails.
  std::ofstream(ann_path(from, "sbroken")).put('x');
  int32_t st = 0;
  anncpy_(from.data(), "*", to.data(), "", &st, from.size(), 1, to.size(), 0);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(count(to, "roads"), 1) << "files copied before the failure stay";
  EXPECT_FALSE(exists(ann_path(to, "towns")));
  EXPECT_TRUE(qxtest::enumeration_channels_free(from));
  // 201 is the number given when no other annotation handle is open, so a source or target left
  // open by the failed copy would show as a different number.
  EXPECT_EQ(create(to, "probe"), 201) << "no handle is left open";
}

TEST_F(AnnSubclassesTest, AnEnumerationThatCannotOpenGivesItsStatusAndAMessage) {
  const std::string cover = tmp / "no_coverage";  // no TIC file: it cannot be listed
  // Starts at 0, so the first -1 has to come from the copy.
  int32_t st = 0;
  const int32_t one = 1;
  anncpy_(cover.data(), "*", cover.data(), "x", &st, cover.size(), 1, cover.size(), 1);
  EXPECT_EQ(st, -1);
  anndel_(cover.data(), "*", &one, &st, cover.size(), 1);
  EXPECT_EQ(st, -1);
  // The messages are compared as a whole list, so their order and number count too: one from the
  // copy, then one from the delete, and nothing else.
  const auto texts = qxb::testing::message_texts();
  EXPECT_EQ(texts, (std::vector<std::string>{"Cannot open " + cover + " for copying",
                                             "Cannot open " + cover + " for scanning"}));
}

TEST_F(AnnSubclassesTest, DeleteWithAStarDeletesEverySubclassFileUntilOneFails) {
  const std::string cover = coverage("c", 1);
  make(cover, "roads", 1);
  make(cover, "rivers", 1);
  int32_t st = -9;
  const int32_t one = 1;
  anndel_(cover.data(), "*", &one, &st, cover.size(), 1);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(exists(ann_path(cover, "roads")));
  EXPECT_FALSE(exists(ann_path(cover, "rivers")));

  make(cover, "alpha", 1);
  make(cover, "towns", 1);
  // Makes the first vdelet_ call fail. ALPHA is listed before TOWNS, so the failure hits alpha and
  // the loop ends before towns is reached.
  qxb::testing::fail_call("vdelet_", 1, -1);
  anndel_(cover.data(), "*", &one, &st, cover.size(), 1);
  // Cleared before the next delete, which has to succeed on the files that remain.
  qxb::testing::clear_faults();
  EXPECT_NE(st, 0);
  EXPECT_TRUE(exists(ann_path(cover, "towns"))) << "the remaining subclasses are not deleted";

  anndel_(cover.data(), "*", &one, &st, cover.size(), 1);
  EXPECT_EQ(st, 0);
  // Deleting with a star can be repeated: an empty listing gives status 0, not an error.
  anndel_(cover.data(), "*", &one, &st, cover.size(), 1);
  EXPECT_EQ(st, 0) << "nothing left to delete";
  EXPECT_TRUE(qxtest::enumeration_channels_free(cover));
}

}  // namespace
