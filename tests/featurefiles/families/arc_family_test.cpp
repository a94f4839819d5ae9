// The ARC family, and through it the feature-class file model every family
// shares: round trips in both precisions by coverage and by path, exact
// sizes, the stored layout, KFILE variants and renames, handle exhaustion
// and reuse, refused handles, damaged records, and copies.
#include <cmath>
#include <string>
#include <vector>

#include "families.hpp"
#include "qxbase/startup.h"

namespace {

using namespace famtest;

// In memory an arc is six integer words, the last of them the vertex count n, followed by n pairs
// of doubles, so it takes 6 + 4n words whatever the file's precision. A single-precision file
// stores 6 + 2n words. The helpers write and open such files, and most tests then call the arc
// routines directly with the handle.
class ArcFamilyTest : public FamilyTest {
 protected:
  // Writes the arcs to a new file and closes it; the handle's precision is
  // what the create decided.
  void write_arcs(const std::string &cover, int32_t kfile, const std::vector<Record> &arcs) {
    int32_t h = 0, st = 0;
    arccre_(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
    ASSERT_EQ(st, 0);
    for (std::size_t i = 0; i < arcs.size(); ++i) {
      int32_t n = 0;
      // The arcs are constant here, so the routine gets a copy of its own to work on.
      Record copy = arcs[i];
      arcwt_(&h, &n, copy.data());
      // Records are numbered from 1 in the order of writing.
      EXPECT_EQ(n, int32_t(i + 1));
    }
    arccls_(&h);
  }

  int32_t open(const std::string &cover, int32_t kfile, int32_t iotype = kRead) {
    int32_t h = 0, st = 0;
    arcopn_(&h, cover.data(), &iotype, &kfile, &st, cover.size());
    // A failed open is noted but the handle is still returned, so the test goes on with whatever
    // number the routine left.
    EXPECT_EQ(st, 0) << cover;
    return h;
  }
};

// What an arc reads back as: exact from a double file, each coordinate
// narrowed to a 4-byte float and widened again from a single one.
void expect_arc(const Record &got, const Record &written, bool is_double) {
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got.word(i), written.word(i)) << "word " << i;
  const int32_t n = written.word(5);
  // There are 2n coordinates and each double takes two words, so value k starts at word 6 + 2k:
  // the fourth one, k = 3, is at word 12.
  for (int32_t k = 0; k < 2 * n; ++k) {
    const double w = written.real(6 + 2 * k);
    // Exact equality is right even for a single file, since the expected value goes through the
    // same narrowing as the stored one.
    EXPECT_EQ(got.real(6 + 2 * k), is_double ? w : as_float(w)) << "value " << k;
  }
}

struct RoundTrip {
  const char *what;
  // 1 makes a single-precision coverage, 2 a double one, and 0 one without a TIC file, which the
  // cases expect to give single-precision files.
  int coverage_precision;  // of the coverage the file lies in
  // With 1 the coverage decides the precision. With 3 or 4 the name is a path, and the number
  // itself chooses single or double.
  int32_t create_kfile;
  bool by_path;  // the name is the path of the file (KFILE 3 on open)
  bool is_double;
};

TEST_F(ArcFamilyTest, ArcsRoundTripInBothPrecisionsByCoverageAndByPath) {
  const RoundTrip cases[] = {
      {"single coverage", 1, 1, false, false},
      {"double coverage", 2, 1, false, true},
      {"coverage without TIC file", 0, 1, false, false},
      {"path, single", 0, 3, true, false},
      {"path, double", 1, 4, true, true},
  };
  // An arc without vertices, a short one, and one longer than any fixed
  // buffer the family ever had.
  const std::vector<Record> arcs = {arc(7, {}, 1, 2, 3, 4), arc(8, vertices(2), 5, 6, 1, 9),
                                    arc(9, vertices(700, 12345.6789))};
  for (const RoundTrip &c : cases) {
    SCOPED_TRACE(c.what);
    // The loop variable is a reference into the array, so the pointer difference is the index of
    // the case and gives each one its own directory. With a copy the difference would be
    // meaningless.
    const std::string cover =
        coverage(std::string("cov") + std::to_string(&c - cases), c.coverage_precision);
    const std::string name = c.by_path ? cover + "/lines.dat" : cover;
    write_arcs(name, c.create_kfile, arcs);
    const std::string file = c.by_path ? name : path_of(cover, 1);
    // The sign of the stored type carries the precision: 1 for single and -1 for double.
    EXPECT_EQ(stored_type(file), c.is_double ? -1 : 1);

    // A path is opened with 3 even if it was created with 4, because the stored sign then tells
    // the precision.
    const int32_t h = open(name, c.by_path ? 3 : 1);
    int32_t count = 0, size = 0;
    arcrec_(&h, &count);
    arcsiz_(&h, &size);
    EXPECT_EQ(count, 3);
    // Three headers of six words plus the pairs of 702 vertices: 18 + 1404 = 1422 words in single
    // precision and 18 + 2808 = 2826 in double.
    EXPECT_EQ(size, 6 + 6 + 6 + (c.is_double ? 4 : 2) * (0 + 2 + 700));

    // The record has room for the longest arc in doubles, which a single file needs as well
    // because its coordinates are widened on reading.
    Record got(6 + 4 * 700);
    int32_t n = 0, st = 0;
    for (int32_t i = 0; i < 3; ++i) {
      arcrd_(&h, &n, got.data(), &st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(n, i + 1);
      expect_arc(got, arcs[i], c.is_double);
    }
    arcrd_(&h, &n, got.data(), &st);
    EXPECT_NE(st, 0) << "past the last arc";

    arcrew_(&h);
    // The rewind also clears the end-of-file state, so the next sequential read gives arc 1 again.
    arcrd_(&h, &n, got.data(), &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(n, 1);
    const int32_t two = 2;
    arcrdr_(&h, &two, got.data(), &st);
    EXPECT_EQ(st, 0);
    expect_arc(got, arcs[1], c.is_double);
    arcrd_(&h, &n, got.data(), &st);
    EXPECT_EQ(n, 3) << "a read by number moves the sequential position";
    const int32_t missing = 9;
    arcrdr_(&h, &missing, got.data(), &st);
    EXPECT_NE(st, 0);
    arccls_(&h);
  }
}

TEST_F(ArcFamilyTest, WritesLeaveTheCallerRecordBitForBitUnchanged) {
  for (int precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = coverage("p" + std::to_string(precision), precision);
    int32_t h = 0, st = 0;
    const int32_t kfile = 1;
    arccre_(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
    ASSERT_EQ(st, 0);
    Record r = arc(-5, vertices(40, 1e30), 11, 12, 13, 14);
    // The bytes are compared and not the values, over the whole record of 6 + 160 words. In the
    // single-precision pass, narrowing the coordinates in the caller's record would show here.
    const auto before = r.bytes_of(6 + 4 * 40);
    int32_t n = 0;
    arcwt_(&h, &n, r.data());
    EXPECT_EQ(r.bytes_of(6 + 4 * 40), before);
    // The rewrite uses the number that arcwt_ has just reported, so it replaces the same record.
    arcwtr_(&h, &n, r.data());
    EXPECT_EQ(r.bytes_of(6 + 4 * 40), before);
    arccls_(&h);
  }
}

TEST_F(ArcFamilyTest, StoredRecordIsSixHeaderWordsThenThePairsInThePrecisionOfTheFile) {
  for (int precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = coverage("p" + std::to_string(precision), precision);
    write_arcs(cover, 1, {arc(21, {1.5, -2.25, 3.125, 4e10}, 31, 32, 33, 34)});
    // The file is read here without the arc routines. A mistake made alike in writing and reading
    // would cancel out in a round trip but not in this check.
    RawFile raw(path_of(cover, 1));
    ASSERT_TRUE(raw.ok());
    const auto w = raw.record(1);
    // Two vertices are four coordinates, which take eight words as doubles or four as floats.
    ASSERT_EQ(w.size(), std::size_t(precision == 2 ? 6 + 8 : 6 + 4));
    // The last header word is the vertex count, 2, which comes from the number of coordinates and
    // not from an argument of its own.
    const int32_t head[6] = {21, 31, 32, 33, 34, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(raw.i4(w, i), head[i]);
    // All four values are exact in a float too, so the comparison tests the layout and not the
    // rounding.
    const double xy[4] = {1.5, -2.25, 3.125, 4e10};
    // Doubles advance by two words per coordinate and floats by one, hence the different offsets
    // in the two branches.
    for (int k = 0; k < 4; ++k) {
      if (precision == 2)
        EXPECT_EQ(raw.d8(w, 6 + 2 * k), xy[k]);
      else
        EXPECT_EQ(raw.r4(w, 6 + k), static_cast<float>(xy[k]));
    }
  }
}

TEST_F(ArcFamilyTest, OpenTakesPrecisionFromTheCoverageExceptWhenTheNameIsAPath) {
  // A double-precision file made by path in the place of a single
  // coverage's ARC file.
  const std::string cover = coverage("single", 1);
  const std::string file = path_of(cover, 1);
  // KFILE 4 makes the file double, although it lies where the single-precision coverage keeps its
  // ARC file.
  write_arcs(file, 4, {arc(1, {0.1, 0.2, 0.3, 0.4})});
  ASSERT_EQ(stored_type(file), -1);

  Record got(6 + 8);
  int32_t n = 0, st = 0;
  int32_t h = open(file, 3);
  arcrd_(&h, &n, got.data(), &st);
  EXPECT_EQ(st, 0);
  // 0.1 has no exact float or double form, and the two differ, so equality with the double literal
  // proves that nothing was narrowed on the way.
  EXPECT_EQ(got.real(6), 0.1) << "read as double: the stored sign decides for a path";
  arccls_(&h);

  // By the coverage's name the coverage's precision (single) decides, so the
  // 6 + 4n record does not fit a single-precision arc of n vertices.
  h = open(cover, 1);
  arcrd_(&h, &n, got.data(), &st);
  // With two vertices the stored record has 14 words, while a single-precision arc would have 10,
  // so the read is refused instead of returning mixed-up coordinates.
  EXPECT_NE(st, 0);
  arccls_(&h);
}

TEST_F(ArcFamilyTest, KfileSelectsTheFileOfEachCode) {
  struct Case {
    int32_t kfile;
    int32_t code;
  };
  // 2 adds 10000 to the code, 5 adds 100000 and 6 adds both. The values 0 and 7 fall back to the
  // coverage's own file.
  const Case cases[] = {{1, 1}, {2, 10001}, {5, 100001}, {6, 110001}, {0, 1}, {7, 1}};
  const std::string cover = coverage("roads", 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kfile);
    // The first word of the arc is the KFILE value, so a read from the wrong file would be
    // recognised.
    write_arcs(cover, c.kfile, {arc(c.kfile, vertices(3))});
    EXPECT_TRUE(exists(path_of(cover, c.code)));
    const int32_t h = open(cover, c.kfile);
    Record got(6 + 12);
    int32_t n = 0, st = 0;
    arcrd_(&h, &n, got.data(), &st);
    EXPECT_EQ(got.word(0), c.kfile);
    arccls_(&h);
    // Each pass removes its file, so the three cases that share code 1 cannot find one another's
    // data.
    arcdel_(cover.data(), &c.kfile, &st, cover.size());
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(exists(path_of(cover, c.code)));
  }
  // KFILE 4 opens the coverage's own file, while a create with 4 makes a
  // double-precision file at a path.
  write_arcs(cover, 1, {arc(44, {})});
  const int32_t h = open(cover, 4);
  Record got(6);
  int32_t n = 0, st = 0;
  arcrd_(&h, &n, got.data(), &st);
  EXPECT_EQ(got.word(0), 44);
  arccls_(&h);
  // arcdel_ with KFILE 3 takes the cover argument as the path.
  const std::string file = cover + "/loose";
  write_arcs(file, 3, {});
  const int32_t three = 3;
  // The name is used as the path itself, so the coverage's own file with arc 44 stays, as the last
  // check confirms.
  arcdel_(file.data(), &three, &st, file.size());
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(exists(file));
  int32_t e = 0;
  arcexi_(cover.data(), &e, cover.size());
  EXPECT_EQ(e, -1);
}

TEST_F(ArcFamilyTest, RenameTurnsTheAlternateCopyIntoTheArcFileAndBack) {
  const std::string cover = coverage("roads", 2);
  write_arcs(cover, 2, {arc(99, vertices(2))});
  int32_t e = 0, st = 0;
  arcexi_(cover.data(), &e, cover.size());
  // The existence check looks at the own file only, and an alternate copy does not count.
  EXPECT_EQ(e, 0) << "only the alternate copy exists";

  const int32_t to_own = 1, to_alternate = 2, other = 9;
  arcren_(cover.data(), &to_own, &st, cover.size());
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(exists(path_of(cover, 1)));
  EXPECT_FALSE(exists(path_of(cover, 10001)));
  // A normal open by coverage name reads the renamed file, so arc 99 is found under the own code.
  const int32_t h = open(cover, 1);
  Record got(6 + 8);
  int32_t n = 0;
  arcrd_(&h, &n, got.data(), &st);
  EXPECT_EQ(got.word(0), 99);
  arccls_(&h);

  // An option other than 1 works like 2 here: 9 renames to the alternate copy and is not an error.
  for (int32_t kopt : {to_alternate, other}) {
    arcren_(cover.data(), &kopt, &st, cover.size());
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(exists(path_of(cover, 1)));
    EXPECT_TRUE(exists(path_of(cover, 10001)));
    // Each pass restores the own file, so the next one has something to rename. After the loop the
    // alternate copy is missing, which the last rename needs.
    arcren_(cover.data(), &to_own, &st, cover.size());
  }
  // Renaming a file that is not there reports the base library's status.
  arcren_(cover.data(), &to_own, &st, cover.size());
  EXPECT_NE(st, 0);
}

TEST_F(ArcFamilyTest, SixtyFirstHandleIsFatalAndTheLowestClosedHandleIsReusedFirst) {
  const std::string cover = coverage("roads", 1);
  write_arcs(cover, 1, {arc(1, {})});
  std::vector<int32_t> handles;
  // All sixty handles are opened on one file at the same time, which fills the table from 201 to
  // 260.
  for (int i = 0; i < 60; ++i) handles.push_back(open(cover, 1));
  EXPECT_EQ(handles.front(), 201);
  EXPECT_EQ(handles.back(), 260);

  // With the table full, open and create must both stop before they touch a file. KFILE 2 names a
  // copy that does not exist, so a create that went ahead would leave a trace.
  for (bool create : {false, true}) {
    qxb::testing::clear_messages();
    int32_t h = 0, st = 0;
    const int32_t kfile = 2, iotype = 1;
    if (create)
      arccre_(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
    else
      arcopn_(&h, cover.data(), &iotype, &kfile, &st, cover.size());
    EXPECT_NE(qxb_last_call_fatal(), 0);
    const auto fatal = messages_tagged(create ? "ARCCRE" : "ARCOPN");
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0].severity, QXB_FATAL);
    EXPECT_EQ(fatal[0].text, "No free handles.");
  }
  EXPECT_FALSE(exists(path_of(cover, 10001))) << "nothing was created";

  arccls_(&handles[0]);
  // Handle numbers start at 201, so index 7 is handle 208. The two opens that follow must get
  // exactly the two freed numbers.
  arccls_(&handles[7]);
  EXPECT_EQ(open(cover, 1), 201);
  EXPECT_EQ(open(cover, 1), 208);
}

TEST_F(ArcFamilyTest, ResetMarksEveryHandleFree) {
  const std::string cover = coverage("roads", 1);
  write_arcs(cover, 1, {arc(1, {})});
  open(cover, 1);
  open(cover, 1);
  // Neither handle was closed, so getting 201 again shows that the reset alone frees the table
  // entries.
  arcbd_();
  EXPECT_EQ(open(cover, 1), 201);
  EXPECT_EQ(open(cover, 1), 202);
}

TEST_F(ArcFamilyTest, FailedOpenOrCreateLeavesTheHandleFree) {
  const std::string cover = coverage("empty", 1);
  int32_t h = 0, st = 0;
  const int32_t kfile = 1;
  arcopn_(&h, cover.data(), &kRead, &kfile, &st, cover.size());
  // The coverage exists but holds no ARC file, so the open gets as far as choosing a handle and
  // then fails.
  EXPECT_LT(st, 0);
  EXPECT_EQ(h, 201) << "the handle argument keeps the handle chosen";
  const std::string nowhere = tmp / "no/such/dir/file";
  const int32_t path = 3;
  arccre_(&h, nowhere.data(), &kKeep, &path, &st, nowhere.size());
  EXPECT_LT(st, 0);
  // The number is the same as after the failed open, so that failure did not keep its table entry.
  // The successful create below gets it once more.
  EXPECT_EQ(h, 201);
  arccre_(&h, cover.data(), &kKeep, &kfile, &st, cover.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(h, 201);
}

TEST_F(ArcFamilyTest, HandlesOutsideTheTableOrNotOpenAreRefused) {
  const std::string cover = coverage("roads", 1);
  write_arcs(cover, 1, {arc(1, {})});
  const int32_t open_handle = open(cover, 1);  // 201
  // The values lie around the limits of the table: 200 is just below it, 261 just above, and 202
  // is inside it but not open.
  for (int32_t h : {0, -1, 200, 261, 100000, 202}) {
    SCOPED_TRACE(h);
    Record got(6);
    // Marker values in the record and in n show whether a refused read writes to them.
    got.set_word(0, 555);
    int32_t n = 77, st = 0, v = 77;
    arcrd_(&h, &n, got.data(), &st);
    EXPECT_EQ(st, -3);
    EXPECT_EQ(n, 77);
    EXPECT_EQ(got.word(0), 555);
    const int32_t one = 1;
    arcrdr_(&h, &one, got.data(), &st);
    EXPECT_EQ(st, -3);
    arcdlr_(&h, &one, &st);
    EXPECT_EQ(st, -3);
    // The routines for count, size and next number have no status argument, so they answer 0 for a
    // refused handle instead of leaving the old 77.
    arcrec_(&h, &v);
    EXPECT_EQ(v, 0);
    arcsiz_(&h, &v);
    EXPECT_EQ(v, 0);
    arcnxt_(&h, &v);
    EXPECT_EQ(v, 0);
    // Close, rewind and flush have no way to report a refusal. They simply have to return and
    // leave the open handle 201 alone, which the count at the end confirms.
    arccls_(&h);
    arcrew_(&h);
    arcfsh_(&h);

    qxb::testing::clear_messages();
    Record r = arc(1, {});
    // A write has no status argument either, but losing data cannot pass silently, so here a
    // refused handle is fatal.
    arcwt_(&h, &n, r.data());
    EXPECT_NE(qxb_last_call_fatal(), 0);
    const auto fatal = messages_tagged("ARCWT");
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0].text, "Feature handle " + std::to_string(h) + " is not open.");
  }
  int32_t count = 0;
  arcrec_(&open_handle, &count);
  EXPECT_EQ(count, 1) << "the open handle was not disturbed";
}

TEST_F(ArcFamilyTest, DamagedRecordGivesAStatusAndLeavesTheCallerRecordUntouched) {
  // Records whose stored length disagrees with their vertex count, planted
  // between good ones, in both precisions.
  for (int32_t type : {1, -1}) {
    SCOPED_TRACE(type);
    const std::string file = tmp / ("planted" + std::to_string(type));
    // Words that one vertex takes in the file: two doubles or two floats.
    const int32_t pair = type < 0 ? 4 : 2;
    {
      RawFile raw(file, type);
      ASSERT_TRUE(raw.ok());
      raw.append_ints({1, 0, 0, 0, 0, 0});              // good, n = 0
      // Three vertices would need 12 words in single precision or 18 in double, and this record
      // has 10, so it is too short in both.
      raw.append_ints({2, 0, 0, 0, 0, 3, 0, 0, 0, 0});  // n = 3, room for fewer
      raw.append_ints({3, 0, 0});                       // shorter than its header
      raw.append_ints({4, 0, 0, 0, 0, -1});             // negative count
      // One vertex with one word over: 9 words where 8 are right in single precision, 11 where 10
      // are right in double. A record that is too long is refused just like one that is too short.
      std::vector<int32_t> longer(6 + pair + 1, 0);     // one word too many
      longer[0] = 5;
      longer[5] = 1;
      raw.append_ints(longer);
      raw.append_ints({6, 0, 0, 0, 0, 0});  // good again
    }
    const int32_t h = open(file, 3);
    Record got(64);
    for (int i = 0; i < 64; ++i) got.set_word(i, 0x5A5A5A5A);
    const auto pattern = got.bytes_of(64);
    int32_t n = 0, st = 0;
    arcrd_(&h, &n, got.data(), &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(got.word(0), 1);
    // The good read has overwritten the start of the record, so the pattern is filled in again
    // before the damaged ones are tried.
    for (int i = 0; i < 64; ++i) got.set_word(i, 0x5A5A5A5A);
    for (int32_t bad = 2; bad <= 5; ++bad) {
      n = 77;
      arcrd_(&h, &n, got.data(), &st);
      EXPECT_EQ(st, -4) << "record " << bad;
      EXPECT_EQ(n, 77);
      EXPECT_EQ(got.bytes_of(64), pattern);
      // The read by number leaves the position behind the same record, so the next pass continues
      // with the following one.
      arcrdr_(&h, &bad, got.data(), &st);
      EXPECT_EQ(st, -4) << "record " << bad << " by number";
      EXPECT_EQ(got.bytes_of(64), pattern);
    }
    arcrd_(&h, &n, got.data(), &st);
    EXPECT_EQ(st, 0) << "the reads go on after a damaged record";
    EXPECT_EQ(got.word(0), 6);
    arccls_(&h);
  }
}

TEST_F(ArcFamilyTest, DeletedRecordCannotBeReadByNumber) {
  const std::string cover = coverage("roads", 1);
  write_arcs(cover, 1, {arc(1, {}), arc(2, {}), arc(3, {})});
  // The delete needs a handle opened for writing, and the helper opens for reading unless told
  // otherwise.
  const int32_t h = open(cover, 1, kReadWrite);
  const int32_t two = 2;
  int32_t st = 0, next = 0;
  arcdlr_(&h, &two, &st);
  EXPECT_EQ(st, 0);
  Record got(6);
  arcrdr_(&h, &two, got.data(), &st);
  EXPECT_NE(st, 0);
  arcnxt_(&h, &next);
  // The deleted number is not given out again: the next one follows the highest record, 3.
  EXPECT_EQ(next, 4);
  arccls_(&h);
}

TEST_F(ArcFamilyTest, CopyConvertsToTheTargetPrecisionAndKeepsArcsOfAnyLength) {
  const std::vector<Record> arcs = {arc(1, vertices(3)), arc(2, vertices(1500, 7.7)), arc(3, {})};
  struct Case {
    int from, to;
  };
  for (const Case c : {Case{1, 2}, Case{2, 1}, Case{2, 2}}) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    // The directory names carry both precisions, so the three passes do not meet each other's
    // files.
    const std::string from =
        coverage("from" + std::to_string(c.from) + std::to_string(c.to), c.from);
    const std::string to = coverage("to" + std::to_string(c.from) + std::to_string(c.to), c.to);
    write_arcs(from, 1, arcs);
    int32_t st = 7;
    arccpy_(from.data(), to.data(), &st, from.size(), to.size());
    EXPECT_EQ(st, 0);
    EXPECT_EQ(stored_type(path_of(to, 1)), c.to == 2 ? -1 : 1);
    const int32_t h = open(to, 1);
    // Room for the longest arc, 1500 vertices in doubles.
    Record got(6 + 4 * 1500);
    int32_t n = 0;
    for (const Record &a : arcs) {
      arcrd_(&h, &n, got.data(), &st);
      ASSERT_EQ(st, 0);
      // Values survive exactly only when both files are double. From single to double, 7.7 was
      // already narrowed in the source, and widening it does not bring the lost digits back.
      expect_arc(got, a, c.from == 2 && c.to == 2);
    }
    arcrd_(&h, &n, got.data(), &st);
    EXPECT_NE(st, 0);
    arccls_(&h);
  }
}

TEST_F(ArcFamilyTest, CopyFromAMissingSourceGivesMinusOneAndCreatesNothing) {
  const std::string from = coverage("from", 1);
  const std::string to = coverage("to", 1);
  int32_t st = 0;
  arccpy_(from.data(), to.data(), &st, from.size(), to.size());
  EXPECT_EQ(st, -1);
  // The source is opened first, so its failure comes before the target is made.
  EXPECT_FALSE(exists(path_of(to, 1)));
}

TEST_F(ArcFamilyTest, CopyToATargetThatCannotBeCreatedGivesMinusTwoAndLeavesNoHandleOpen) {
  const std::string from = coverage("from", 1);
  write_arcs(from, 1, {arc(1, {})});
  const std::string to = tmp / "no/such/coverage";
  int32_t st = 0;
  arccpy_(from.data(), to.data(), &st, from.size(), to.size());
  EXPECT_EQ(st, -2);
  // Getting the first number of the table means that no handle is still held by the failed copy.
  EXPECT_EQ(open(from, 1), 201) << "the source was closed";
}

TEST_F(ArcFamilyTest, CopyReportsAReadThatFailsBeforeTheEnd) {
  const std::string from = coverage("from", 1);
  const std::string to = coverage("to", 1);
  write_arcs(from, 1, {arc(1, vertices(2)), arc(2, vertices(2)), arc(3, vertices(2))});
  // The second record's words cannot be read.
  qxb::testing::fail_call("vrdr4_", 2, -4);
  int32_t st = 0;
  arccpy_(from.data(), to.data(), &st, from.size(), to.size());
  // The copy turns the failed read into its own status, so a caller can tell a shortened copy from
  // a complete one.
  EXPECT_EQ(st, -3);
  const auto reported = messages_tagged("ARCCPY");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].severity, QXB_NONFTL);
  EXPECT_NE(reported[0].text.find("ARC"), std::string::npos);
  // The planted fault must be gone before the target is opened and checked.
  qxb::testing::clear_faults();
  const int32_t h = open(to, 1);
  EXPECT_EQ(h, 201) << "both files were closed";
  int32_t count = 0;
  arcrec_(&h, &count);
  EXPECT_EQ(count, 1) << "the arc before the failure was copied";
  arccls_(&h);
}

// A provider that serves the sequential read of slot 100 by counting and
// running the default.
int provided_reads = 0;
// The arguments go on unchanged to arcrd2_, so the copy sees the usual results while its reads are
// counted.
void counting_read(const int32_t *h, int32_t *n, void *record, int32_t *st) {
  ++provided_reads;
  arcrd2_(h, n, record, st);
}
int32_t serve_start() {
  return 0;
}

TEST_F(ArcFamilyTest, CopyReadsThroughTheCallTable) {
  ASSERT_EQ(CALL_SetCall(FEAT_Call(), QXF_SLOT_TAVINT, reinterpret_cast<void *>(&serve_start)), 0);
  tavint_();
  // The cast discards the signature, so the compiler cannot check it: counting_read must keep
  // exactly the parameters that callers of this slot pass.
  ASSERT_EQ(CALL_SetCall(FEAT_Call(), QXF_SLOT_ARCRD, reinterpret_cast<void *>(&counting_read)), 0);
  const std::string from = coverage("from", 1);
  const std::string to = coverage("to", 1);
  // Writing the source performs no read through the slot, so the count below belongs to the copy
  // alone.
  write_arcs(from, 1, {arc(1, {}), arc(2, {})});
  int32_t st = 0;
  arccpy_(from.data(), to.data(), &st, from.size(), to.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(provided_reads, 3) << "two arcs and the end of the file";
}

}  // namespace
