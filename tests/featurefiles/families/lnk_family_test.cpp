// The LNK family: fixed records of 4 or 8 words, the create rule that every
// KFILE of 3 or more names a path, the missing variants, and the copy.
#include <array>
#include <string>

#include "families.hpp"

namespace {

using namespace famtest;

using Link = std::array<double, 4>;

class LnkFamilyTest : public FamilyTest {
 protected:
  // For KFILE 1 and 2 cover is a coverage; from 3 up it is the path of the new file, so callers
  // must pass a name that fits the KFILE.
  int32_t create(const std::string &cover, int32_t kfile = 1) {
    int32_t h = 0, st = 0;
    lnkcre_(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
    EXPECT_EQ(st, 0);
    return h;
  }
  int32_t open(const std::string &cover, int32_t kfile = 1) {
    int32_t h = 0, st = 0;
    lnkopn_(&h, cover.data(), &kRead, &kfile, &st, cover.size());
    EXPECT_EQ(st, 0);
    return h;
  }
};

TEST_F(LnkFamilyTest, LinksRoundTripInRecordsOfFourOrEightWords) {
  // 1e-10 has no exact float, so it tells the two precisions apart, while -1e10 is exact in both.
  const Link links[] = {{0.1, 0.2, 0.3, 0.4}, {-1e10, 1e-10, 5, 6}};
  for (int precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = coverage("c" + std::to_string(precision), precision);
    int32_t h = create(cover);
    int32_t n = 0;
    for (Link l : links) {
      // The copy guards against narrowing in place: lnkwt_ gets a pointer to the caller's doubles
      // and must leave them alone.
      const Link before = l;
      lnkwt_(&h, &n, l.data());
      EXPECT_EQ(l, before);
    }
    Link l = links[0];
    // Two links are stored, so a rewrite at 3 is one past the end and adds a third record, a
    // repeat of the first link.
    const int32_t three = 3;
    lnkwtr_(&h, &three, l.data());
    int32_t size = 0, count = 0;
    lnksiz_(&h, &size);
    lnkrec_(&h, &count);
    EXPECT_EQ(count, 3);
    // A link is four reals and nothing else: 4 words as floats, 8 as doubles. Three records give
    // 12 or 24 words.
    EXPECT_EQ(size, 3 * (precision == 2 ? 8 : 4));
    lnkcls_(&h);
    RawFile raw(path_of(cover, 36));
    EXPECT_EQ(raw.type(), precision == 2 ? -36 : 36);
    const auto w = raw.record(2);
    ASSERT_EQ(w.size(), std::size_t(precision == 2 ? 8 : 4));
    // Offsets into the raw record count words, so the second value starts at word 2 in a double
    // file and at word 1 in a single one.
    if (precision == 2)
      EXPECT_EQ(raw.d8(w, 2), 1e-10);
    else
      EXPECT_EQ(raw.r4(w, 1), 1e-10f);

    h = open(cover);
    for (int i = 0; i < 3; ++i) {
      Link got{};
      int32_t st = 0;
      lnkrd_(&h, &n, got.data(), &st);
      ASSERT_EQ(st, 0);
      // Records 1 and 3 hold links[0] and record 2 holds links[1], so even values of i expect the
      // first link.
      const Link &want = links[i % 2 == 0 ? 0 : 1];
      for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k], precision == 2 ? want[k] : as_float(want[k]));
    }
    Link got{};
    int32_t st = 0;
    const int32_t two = 2;
    // The sequential reads have reached the end of the file; a read by number still reaches back
    // to record 2.
    lnkrdr_(&h, &two, got.data(), &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(got[0], precision == 2 ? -1e10 : as_float(-1e10));
    lnkcls_(&h);
  }
}

TEST_F(LnkFamilyTest, CreateWithKfileThreeOrMoreMakesAFileAtThePath) {
  struct Case {
    int32_t kfile;
    int32_t type;
  };
  const std::string cover = coverage("c", 2);
  // The coverage is double precision, yet only KFILE 4 gives the negative type. At a path the
  // precision comes from KFILE and the coverage has no say.
  for (const Case c : {Case{3, 36}, Case{4, -36}, Case{5, 36}, Case{6, 36}, Case{12, 36}}) {
    SCOPED_TRACE(c.kfile);
    const std::string file = cover + "/links" + std::to_string(c.kfile);
    int32_t h = create(file, c.kfile);
    lnkcls_(&h);
    EXPECT_EQ(stored_type(file), c.type);
  }
  // The creates above put their files inside the coverage directory but must not have touched its
  // own LNK file.
  EXPECT_FALSE(exists(path_of(cover, 36)));
  // Below 3: the coverage's file or its alternate copy, in its precision.
  int32_t h = create(cover, 2);
  lnkcls_(&h);
  EXPECT_EQ(stored_type(path_of(cover, 10036)), -36);
}

TEST_F(LnkFamilyTest, OpenAndDeleteWithKfileFourFiveOrSixUseTheCoveragesOwnFile) {
  const std::string cover = coverage("c", 1);
  // The same values that name a path on create fall back to the coverage's own file on open and
  // delete. Each pass has to create that file again because the delete removed it.
  for (int32_t kfile : {4, 5, 6}) {
    SCOPED_TRACE(kfile);
    int32_t h = create(cover, 1);
    lnkcls_(&h);
    h = open(cover, kfile);
    lnkcls_(&h);
    int32_t st = 0;
    lnkdel_(cover.data(), &kfile, &st, cover.size());
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(exists(path_of(cover, 36)));
  }
}

TEST_F(LnkFamilyTest, StoredRecordOfTheWrongLengthIsAFailedRead) {
  const std::string file = tmp / "planted";
  {
    RawFile raw(file, -36);
    // Four words would be a whole link in single precision; the negative type calls for eight, so
    // the length is judged against the type of the file.
    raw.append_ints({1, 2, 3, 4});  // 4 words in a double-precision file
  }
  const int32_t h = open(file, 3);
  // The nines show whether a failed read leaves the caller's link as it was.
  Link got{9, 9, 9, 9};
  int32_t n = 0, st = 0;
  lnkrd_(&h, &n, got.data(), &st);
  EXPECT_EQ(st, -4);
  EXPECT_EQ(got, (Link{9, 9, 9, 9}));
  lnkcls_(&h);
}

TEST_F(LnkFamilyTest, CopyRenameAndExistence) {
  const std::string from = coverage("from", 1);
  const std::string to = coverage("to", 2);
  int32_t h = create(from, 2);
  Link l{1.5, 2.5, 3.5, 4.5};
  int32_t n = 0, st = 0, e = 0;
  lnkwt_(&h, &n, l.data());
  lnkcls_(&h);
  lnkcpy_(from.data(), to.data(), &st, from.size(), to.size());
  // The link was written with KFILE 2. The copy looks for the source's own file and does not fall
  // back to the alternate, so it reports a missing source until the rename below.
  EXPECT_EQ(st, -1) << "only the alternate copy exists";
  const int32_t to_own = 1;
  lnkren_(from.data(), &to_own, &st, from.size());
  EXPECT_EQ(st, 0);
  lnkexi_(from.data(), &e, from.size());
  EXPECT_EQ(e, -1);
  lnkcpy_(from.data(), to.data(), &st, from.size(), to.size());
  EXPECT_EQ(st, 0);
  // The source is single and the target coverage double, so the copy widens.
  EXPECT_EQ(stored_type(path_of(to, 36)), -36);
  h = open(to);
  Link got{};
  lnkrd_(&h, &n, got.data(), &st);
  // The four values are exact in a float, so they survive the single-precision source and can be
  // compared with no tolerance.
  EXPECT_EQ(got, l);
  lnkcls_(&h);
}

}  // namespace
