// The annotation files: round trips of every stored format in both
// precisions, the exact stored layouts, old-format files and what a read
// sets in them, the obsolete format, records beyond the limits on read and
// write, the trailing word, code-page conversion of the text, the once-only
// reset of the handle table, copies, renames, deletes and the subclass-wide
// forms.
#include <string>
#include <vector>

#include "ann_support.hpp"
#include "qxbase/testing.hpp"

namespace {

using namespace anntest;

// Everything a new-format read gives back of a written record.
void expect_new(const AnnRecord &got, const AnnRecord &w, bool is_double) {
  // A single-precision file narrows each real when it is written, so the expected value is
  // narrowed too. Without this a value such as 1000.1, which a float cannot hold exactly, would
  // differ after a correct round trip.
  auto real = [&](double v) { return is_double ? v : as_float(v); };
  EXPECT_EQ(got.head.word1, w.head.word1);
  EXPECT_EQ(got.head.word2, w.head.word2);
  EXPECT_EQ(got.head.word3, w.head.word3);
  EXPECT_EQ(got.head.word4, w.head.word4);
  EXPECT_EQ(got.head.points, w.head.points);
  EXPECT_EQ(got.head.pieces, w.head.pieces);
  EXPECT_EQ(got.head.text_length, w.head.text_length);
  EXPECT_EQ(got.head.extra_count, w.head.extra_count);
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(got.head.starts[k], w.head.starts[k]);
    EXPECT_EQ(got.head.codes[k], w.head.codes[k]);
  }
  EXPECT_EQ(got.head.height, real(w.head.height));
  EXPECT_EQ(got.head.offset_v, real(w.head.offset_v));
  EXPECT_EQ(got.head.offset_h, real(w.head.offset_h));
  // Just the first text_length bytes are compared; what lies behind them in the buffer is not part
  // of the record.
  EXPECT_EQ(std::string(got.text, w.head.text_length), std::string(w.text, w.head.text_length));
  // The extra count may be negative, and its sign is stored as given. The number of points is its
  // absolute value, with x and y for each: -2 means four values.
  for (int i = 0; i < 2 * std::abs(w.head.extra_count); ++i)
    EXPECT_EQ(got.extra[i], real(w.extra[i])) << "extra value " << i;
  for (int i = 0; i < 2 * w.head.points; ++i)
    EXPECT_EQ(got.line[i], real(w.line[i])) << "line value " << i;
  EXPECT_EQ(got.trailing, w.trailing);
  EXPECT_EQ(got.reserved, 0);
}

struct RoundTrip {
  const char *what;
  // 1 is single, 2 is double, and 0 makes a coverage without a TIC file, for which single
  // precision is expected.
  int coverage_precision;
  // 1 creates the subclass file of a coverage in the coverage's precision. 3 and 4 create a file
  // at a path, in single and double precision.
  int32_t create_kfile;
  bool by_path;
  bool is_double;
};

TEST_F(AnnTest, RecordsRoundTripInBothPrecisionsByCoverageAndByPath) {
  // The two path cases lie in coverages of the opposite precision, so they pass only if the create
  // code decides and the coverage is ignored.
  const RoundTrip cases[] = {
      {"single coverage", 1, 1, false, false},
      {"double coverage", 2, 1, false, true},
      {"coverage without TIC file", 0, 1, false, false},
      {"path, single", 2, 3, true, false},
      {"path, double", 1, 4, true, true},
  };
  // The third record sits on every limit at once: 320 characters, 520 line points and 5 extra
  // points. The first has no text and no points at all.
  const std::vector<AnnRecord> records = {annotation("", 0, 0), annotation("Main Street", 3, -2),
                                          annotation(std::string(320, 'x'), 520, 5),
                                          annotation("A", 1, 3)};
  for (const RoundTrip &c : cases) {
    SCOPED_TRACE(c.what);
    // The position in the table gives each case a coverage of its own.
    const std::string cover = coverage("cov" + std::to_string(&c - cases), c.coverage_precision);
    const std::string name = c.by_path ? cover + "/notes.txt" : cover;
    const int32_t h = create(name, "roads", c.create_kfile);
    for (std::size_t i = 0; i < records.size(); ++i) {
      // A write may convert the text inside the caller's record, so a copy is written and the
      // original stays fit for comparison.
      AnnRecord copy = records[i];
      EXPECT_EQ(append(h, copy), int32_t(i + 1));
    }
    close(h);
    const std::string file = c.by_path ? name : ann_path(cover, "roads");
    // The sign of the stored type code tells the precision: 67 for single, -67 for double.
    EXPECT_EQ(famtest::stored_type(file), c.is_double ? -67 : 67);

    // Both path files are opened with 3, although one was created with 4: on opening, the
    // precision comes from the stored type code.
    const int32_t r = open(name, "roads", c.by_path ? 3 : 1);
    for (std::size_t i = 0; i < records.size(); ++i) {
      AnnRecord got{};
      int32_t number = 0;
      ASSERT_EQ(read_next(r, got, &number), 0);
      EXPECT_EQ(number, int32_t(i + 1));
      expect_new(got, records[i], c.is_double);
      AnnRecord again{};
      // Reads the same record by number between two sequential reads; the next sequential read
      // must still give the record after it.
      ASSERT_EQ(read_number(r, int32_t(i + 1), again), 0);
      expect_new(again, records[i], c.is_double);
    }
    AnnRecord end{};
    EXPECT_NE(read_next(r, end), 0);
    close(r);
  }
}

TEST_F(AnnTest, RecordsNeedNotBeAlignedAndTheSizeCountsTheirWords) {
  for (int precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = coverage("cov" + std::to_string(precision), precision);
    const int32_t h = create(cover, "t");
    const AnnRecord r = annotation("Oak Lane", 7, -3);
    std::vector<unsigned char> buffer(sizeof(AnnRecord) + 8);
    // The record contains doubles, so a pointer to it may not be used at this address. It is
    // therefore filled and read back with memcpy, and the routines get the raw address.
    unsigned char *odd = buffer.data() + 4;  // 4-byte aligned only
    std::memcpy(odd, &r, sizeof r);
    int32_t n = 0;
    annwt_(&h, &n, odd);
    int32_t size = 0;
    annsiz_(&h, &size);
    const int32_t per_point = precision == 2 ? 4 : 2;
    // Header, two words for the 8 characters, the 3 extra and 7 line points, then the trailing and
    // pad words. Single gives 31 + 2 + 20 + 2 = 55 words, double 34 + 2 + 40 + 2 = 78.
    EXPECT_EQ(size, (precision == 2 ? 34 : 31) + 2 + per_point * (3 + 7) + 2);
    // Wiped so that the comparison below cannot pass on the values that were written from this
    // buffer.
    std::memset(odd, 0, sizeof r);
    int32_t st = -1;
    annrdr_(&h, &n, odd, &st);
    ASSERT_EQ(st, 0);
    AnnRecord got;
    std::memcpy(&got, odd, sizeof got);
    expect_new(got, r, precision == 2);
    close(h);
  }
}

TEST_F(AnnTest, ACoverageFileIsReadInTheCoveragePrecisionAndAPathInItsOwn) {
  // A double coverage whose subclass file was stored single (+67).
  const std::string cover = coverage("dbl", 2);
  // A subclass file made through its coverage would be double, so the single one is created at a
  // path and then renamed to the subclass file's name.
  const int32_t h = create(cover + "/x", "", 3);  // single file at a path
  AnnRecord r = annotation("abc", 2, 0);
  append(h, r);
  close(h);
  std::filesystem::rename(cover + "/x", ann_path(cover, "roads"));

  const int32_t by_cover = open(cover, "roads", 1);
  AnnRecord got{};
  EXPECT_NE(read_number(by_cover, 1, got), 0) << "read as double, the single record is too short";
  close(by_cover);
  // The same file opened by its path is read with the precision of its own type code, and the
  // record comes back whole.
  const int32_t by_path = open(ann_path(cover, "roads"), "", 3);
  ASSERT_EQ(read_number(by_path, 1, got), 0);
  expect_new(got, r, false);
  close(by_path);
}

struct Layout {
  const char *what;
  bool is_double;
  std::string text;
  int32_t points, extras;
  // The whole stored record with its trailing and pad words. The third case gives 34 + 2 + 4 + 8 +
  // 2 = 50.
  int32_t length;  // words
};

TEST_F(AnnTest, NewFormatRecordsAreStoredInTheDocumentedLayout) {
  const Layout cases[] = {
      {"single, 5 characters, 2 points", false, "Hello", 2, 0, 31 + 2 + 0 + 4 + 2},
      {"single, empty text takes no word", false, "", 0, 0, 31 + 0 + 0 + 0 + 2},
      {"double, 5 characters, 2 points, 1 extra", true, "Hello", 2, -1, 34 + 2 + 4 + 8 + 2},
  };
  for (const Layout &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cover = coverage("cov" + std::to_string(&c - cases), c.is_double ? 2 : 1);
    const int32_t h = create(cover, "t");
    AnnRecord r = annotation(c.text, c.points, c.extras);
    append(h, r);
    close(h);
    // Reads the stored words directly, so an error made alike by the write and read routines would
    // still show.
    famtest::RawFile raw(ann_path(cover, "t"));
    const std::vector<int32_t> w = raw.record(1);
    ASSERT_EQ(int32_t(w.size()), c.length);
    EXPECT_EQ(raw.i4(w, 0), 11);
    EXPECT_EQ(raw.r4(w, 2), 3.25f);
    EXPECT_EQ(raw.i4(w, 4), c.points);
    EXPECT_EQ(raw.i4(w, 5), 2);
    EXPECT_EQ(raw.i4(w, 6), int32_t(c.text.size()));
    EXPECT_EQ(raw.i4(w, 7), c.extras);
    // Text is rounded up to whole words: 5 characters take (5 + 3) / 4 = 2, and an empty text
    // takes none. In the double case the extra points therefore start at word 36, counted from 0.
    const int t = (int(c.text.size()) + 3) / 4;
    if (c.is_double) {
      EXPECT_EQ(raw.d8(w, 28), 2.5);
      EXPECT_EQ(raw.d8(w, 32), -0.75);
      EXPECT_EQ(raw.d8(w, 34 + t), 1000.1) << "first extra x";
    } else {
      EXPECT_EQ(raw.r4(w, 28), 2.5f);
      EXPECT_EQ(raw.r4(w, 30), -0.75f);
    }
    // Eight integers and twenty words of piece starts and codes come first, 28 words in all. Three
    // reals follow, 3 words in single and 6 in double precision, which puts the text at 31 or 34.
    const std::size_t text_at = c.is_double ? 34 : 31;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&w[text_at]), c.text.size()), c.text);
    EXPECT_EQ(raw.i4(w, w.size() - 2), 77) << "trailing word";
    EXPECT_EQ(raw.i4(w, w.size() - 1), 0) << "pad word";
  }
}

// Plants an old-format record: word 2 = 5, two stored points, the given
// extra count with up to two extra points, height 1.5, "Hello".
void plant_old(RawWriter &f, bool is_double, int32_t stored, int32_t m) {
  // An old-format record has fixed room for four line points and three extra points, unused places
  // included. The counts say how many of them are valid.
  const double pts[8] = {1, 2, 3, 4, 0, 0, 0, 0};
  const double ext[6] = {7, 8, 9, 10, 0, 0};
  f.i4(5).i4(stored);
  if (is_double) {
    for (double v : pts) f.d8(v);
    for (double v : ext) f.d8(v);
    // In double precision the extra count comes after the extra points, in single precision before
    // them. The fixed part is 36 words here and 21 in the other branch.
    f.i4(m).d8(1.5).r4(2.5f).i4(6).i4(5).text("Hello");
  } else {
    for (double v : pts) f.r4(float(v));
    f.i4(m);
    for (double v : ext) f.r4(float(v));
    f.r4(1.5f).r4(2.5f).i4(6).i4(5).text("Hello");
  }
  f.write();
}

TEST_F(AnnTest, OldFormatFilesReadWithTheFieldsTheFormatLacksSetAndTakeOldRecords) {
  for (bool is_double : {false, true}) {
    SCOPED_TRACE(is_double ? "double" : "single");
    const std::string cover = coverage(is_double ? "d" : "s", is_double ? 2 : 1);
    {
      RawWriter f(ann_path(cover, "old"), 16);
      ASSERT_TRUE(f.ok());
      plant_old(f, is_double, 2, -2);  // the sign of m is kept
      plant_old(f, is_double, 2, 4);   // counts beyond 3 read as 0
      plant_old(f, is_double, 2, -5);
    }
    const int32_t h = open(cover, "old");
    AnnRecord got = annotation("", 0, 0);  // piece codes 3..20 must stay
    ASSERT_EQ(read_number(h, 1, got), 0);
    EXPECT_EQ(got.head.word1, 0);
    EXPECT_EQ(got.head.word2, 5);
    EXPECT_EQ(got.head.word3, 2.5f);
    EXPECT_EQ(got.head.word4, 6);
    // One more than the two stored: reading puts a copy of the first stored point in front of
    // them.
    EXPECT_EQ(got.head.points, 3);
    EXPECT_EQ(got.head.pieces, 0);
    EXPECT_EQ(got.head.codes[0], 1);
    EXPECT_EQ(got.head.codes[1], 0);
    EXPECT_EQ(got.head.codes[2], 102);
    EXPECT_EQ(got.head.starts[0], 1);
    EXPECT_EQ(got.head.offset_v, 0.0);
    EXPECT_EQ(got.head.offset_h, 0.0);
    EXPECT_EQ(got.head.height, 1.5);
    EXPECT_EQ(got.head.text_length, 5);
    EXPECT_EQ(std::string(got.text, 5), "Hello");
    EXPECT_EQ(got.head.extra_count, -2);
    EXPECT_EQ(std::vector<double>(got.extra, got.extra + 4), (std::vector<double>{7, 8, 9, 10}));
    EXPECT_EQ(std::vector<double>(got.line, got.line + 6), (std::vector<double>{1, 2, 1, 2, 3, 4}))
        << "line point 1 is a copy of line point 2";
    EXPECT_EQ(got.trailing, 0);
    EXPECT_EQ(got.reserved, 0);
    for (int32_t n : {2, 3}) {
      ASSERT_EQ(read_number(h, n, got), 0);
      EXPECT_EQ(got.head.extra_count, 0) << "record " << n;
    }

    // An append to an old-format file writes an old-format record.
    AnnRecord w = annotation("New", 4, 4);
    EXPECT_EQ(append(h, w), 4);
    EXPECT_EQ(w.head.extra_count, 4) << "the caller's count stays as given";
    ASSERT_EQ(read_number(h, 4, got), 0);
    EXPECT_EQ(got.head.word1, 0);
    EXPECT_EQ(got.head.word2, 22);
    EXPECT_EQ(got.head.pieces, 0);
    EXPECT_EQ(got.head.extra_count, 0);
    EXPECT_EQ(got.head.points, 4);
    EXPECT_EQ(got.trailing, 0);
    // The caller's first point is lost, so points 1 and 2 both come back as the caller's second.
    // From there on the indexes agree again.
    const double p2x = is_double ? w.line[2] : as_float(w.line[2]);
    EXPECT_EQ(got.line[0], p2x);
    EXPECT_EQ(got.line[2], p2x);
    EXPECT_EQ(got.line[6], is_double ? w.line[6] : as_float(w.line[6]));
    EXPECT_EQ(std::string(got.text, 3), "New");
    close(h);
    famtest::RawFile raw(ann_path(cover, "old"));
    // The fixed part of 36 or 21 words, plus one word for the three characters of "New".
    EXPECT_EQ(raw.record(4).size(), std::size_t(is_double ? 36 + 1 : 21 + 1));
  }
}

TEST_F(AnnTest, AnObsoleteFileIsRefusedAndAnUnknownCodeOpensAsOldFormat) {
  const std::string cover = coverage("c", 1);
  { RawWriter f(ann_path(cover, "beta"), 95); }
  {
    RawWriter f(ann_path(cover, "other"), 42);
    plant_old(f, false, 1, 0);
  }
  int32_t st = 0;
  const int32_t h = open(cover, "beta", 1, &st);
  EXPECT_EQ(st, -3);
  // The handle number is given back even though the file was refused, so a caller has to go by the
  // status and not by the handle.
  EXPECT_EQ(h, 201);
  ASSERT_FALSE(qxb::testing::messages().empty());
  const auto &m = qxb::testing::messages().back();
  EXPECT_EQ(m.text, "OBSOLETE 7.0 BETA2 FILE ENCOUNTERED.");
  EXPECT_EQ(m.severity, 2);
  EXPECT_EQ(m.tag, "");

  const int32_t o = open(cover, "other");
  EXPECT_EQ(o, 201) << "the refused open left its handle free";
  AnnRecord got{};
  ASSERT_EQ(read_number(o, 1, got), 0);
  // One stored point reads as two, as in the old format.
  EXPECT_EQ(got.head.points, 2);
  EXPECT_EQ(std::string(got.text, 5), "Hello");
  close(o);
}

struct BadStored {
  const char *what;
  int32_t type;
  // Writes the faulty record. The cases use lambdas without captures, which convert to this plain
  // function pointer.
  void (*plant)(RawWriter &);
};

// A new-format single-precision record with the given counts, complete.
void plant_new(RawWriter &f, int32_t n, int32_t tl, int32_t m, int32_t cut = 0) {
  std::vector<int32_t> head = {1, 2, 0, 4, n, 0, tl, m};
  for (int32_t v : head) f.i4(v);
  for (int i = 0; i < 20; ++i) f.i2(1, 1);
  f.r4(1).r4(0).r4(0);
  // A negative length such as -8 gives -1 here, and the loop then writes no text at all; 321 gives
  // 81 words.
  const int32_t t = (tl + 3) / 4;
  for (int i = 0; i < t; ++i) f.text("abcd");
  // With a cut, that many points are missing while the header still counts them. For n = 5 and a
  // cut of 2 the record holds three points, and the trailing words are left out as well, so that
  // they cannot fill the gap.
  const int32_t pairs = std::abs(m) + n - cut;
  for (int i = 0; i < 2 * pairs; ++i) f.r4(float(i));
  if (cut == 0) f.i4(5).i4(0);
  f.write();
}

TEST_F(AnnTest, StoredRecordsBeyondTheLimitsAreFailedReadsThatLeaveTheRecordUntouched) {
  // The counts lie just outside what is accepted, and the cut records have acceptable counts but
  // lack the words for them.
  const BadStored cases[] = {
      {"text above 320", 67, [](RawWriter &f) { plant_new(f, 1, 321, 0); }},
      {"negative text length", 67, [](RawWriter &f) { plant_new(f, 1, -8, 0); }},
      {"521 line points", 67, [](RawWriter &f) { plant_new(f, 521, 4, 0); }},
      {"6 extra points", 67, [](RawWriter &f) { plant_new(f, 2, 4, 6); }},
      {"-6 extra points", 67, [](RawWriter &f) { plant_new(f, 2, 4, -6); }},
      {"shorter than its header claims", 67, [](RawWriter &f) { plant_new(f, 5, 4, 0, 2); }},
      {"a header cut short", 67, [](RawWriter &f) { f.i4(1).i4(2).write(); }},
      {"old format, 5 stored points", 16, [](RawWriter &f) { plant_old(f, false, 5, 0); }},
      {"old format, -1 stored points", 16, [](RawWriter &f) { plant_old(f, false, -1, 0); }},
      {"old format, text longer than the record", 16,
       [](RawWriter &f) {
         // Builds the 21 words of the fixed part with one stored point. The last word claims 300
         // characters, and the record ends right there.
         f.i4(1).i4(1);
         for (int i = 0; i < 18; ++i) f.i4(0);
         f.i4(300).write();
       }},
  };
  for (const BadStored &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cover = coverage("cov" + std::to_string(&c - cases), 1);
    {
      RawWriter f(ann_path(cover, "bad"), c.type);
      c.plant(f);
    }
    const int32_t h = open(cover, "bad");
    // Filled with known values, so that a read which copies part of a record before it fails would
    // be seen by the memcmp below.
    AnnRecord got = annotation("untouched", 2, 1);
    const AnnRecord before = got;
    int32_t number = -5, st = 0;
    // Called directly and not through a helper, to see that the record number too keeps its value
    // of -5.
    annrd_(&h, &number, &got, &st);
    EXPECT_NE(st, 0);
    EXPECT_EQ(number, -5) << "the number is not set either";
    EXPECT_NE(read_number(h, 1, got), 0);
    EXPECT_EQ(std::memcmp(&got, &before, sizeof got), 0);
    close(h);
  }
}

struct BadWrite {
  const char *what;
  bool old_format;
  int32_t points, text_length, extras;
};

TEST_F(AnnTest, RecordsBeyondTheFileLimitsAreNotWritten) {
  // The old format has room for four stored points and leaves out the first line point. Six line
  // points would need five places, and zero would give a stored count of -1.
  const BadWrite cases[] = {
      {"text above 320", false, 2, 321, 0},         {"negative text length", false, 2, -1, 0},
      {"521 line points", false, 521, 3, 0},        {"6 extra points", false, 2, 3, 6},
      {"-6 extra points", false, 2, 3, -6},         {"old format, 6 line points", true, 6, 3, 0},
      {"old format, no line point", true, 0, 3, 0},
  };
  for (const BadWrite &c : cases) {
    SCOPED_TRACE(c.what);
    qxb::testing::clear_messages();
    const std::string cover = coverage("cov" + std::to_string(&c - cases), 1);
    int32_t h = 0;
    if (c.old_format) {
      { RawWriter f(ann_path(cover, "t"), 16); }
      h = open(cover, "t");
    } else {
      h = create(cover, "t");
    }
    // Built as a valid record first; the counts are then overwritten one by one to bring it beyond
    // a limit.
    AnnRecord r = annotation("abc", 2, 0);
    r.head.points = c.points;
    r.head.text_length = c.text_length;
    r.head.extra_count = c.extras;
    const AnnRecord before = r;
    EXPECT_EQ(append(h, r), 0);
    const int32_t two = 2;
    // The write by number must refuse as well. The file is still empty, so a record count of 0
    // shows that neither attempt extended it.
    annwtr_(&h, &two, &r);
    int32_t count = -1;
    annrec_(&h, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    // One message for each refused write, tagged with the routine that refused it.
    ASSERT_EQ(qxb::testing::messages().size(), 2u);
    EXPECT_EQ(qxb::testing::messages()[0].tag, "ANNWT");
    EXPECT_EQ(qxb::testing::messages()[0].severity, 4);
    EXPECT_EQ(qxb::testing::messages()[1].tag, "ANNWTR");
    close(h);
  }
}

TEST_F(AnnTest, ATrailingWordWithoutItsPadWordIsSeenOnlyByAReadByNumber) {
  const std::string cover = coverage("c", 1);
  {
    RawWriter f(ann_path(cover, "t"), 67);
    // Each record has one line point and no text. The first ends with both words, the second with
    // the trailing word alone, the third with neither.
    for (int variant = 0; variant < 3; ++variant) {
      for (int32_t v : {1, 2, 0, 4, 1, 0, 0, 0}) f.i4(v);
      for (int i = 0; i < 20; ++i) f.i2(0, 0);
      f.r4(1).r4(0).r4(0).r4(8).r4(9);
      if (variant < 2) f.i4(55);  // the trailing word
      if (variant < 1) f.i4(0);   // the pad word
      f.write();
    }
  }
  const int32_t h = open(cover, "t");
  const int32_t by_number[3] = {55, 55, 0};
  // The second record makes the difference: reading in sequence gives 0 for its trailing word,
  // reading by number gives 55. The rest of the record is read in both ways.
  const int32_t in_sequence[3] = {55, 0, 0};
  for (int i = 0; i < 3; ++i) {
    AnnRecord r{};
    ASSERT_EQ(read_next(h, r), 0);
    EXPECT_EQ(r.trailing, in_sequence[i]) << "record " << i + 1;
    EXPECT_EQ(r.line[0], 8.0);
  }
  for (int i = 0; i < 3; ++i) {
    AnnRecord r{};
    ASSERT_EQ(read_number(h, i + 1, r), 0);
    EXPECT_EQ(r.trailing, by_number[i]) << "record " << i + 1;
  }
  close(h);
}

TEST_F(AnnTest, TextIsStoredInTheStorageEncodingAndReadBackInTheProcessCodePage) {
  ASSERT_TRUE(qxb::testing::set_process_code_page("ISO-8859-1"));
  const std::string cover = coverage("c", 1);
  const int32_t h = create(cover, "t");
  // Four bytes in ISO-8859-1. The last character takes two bytes in UTF-8, so the stored text is
  // five bytes long.
  AnnRecord r = annotation("caf\xE9", 2, 0);
  append(h, r);
  EXPECT_EQ(r.head.text_length, 5) << "the caller's record holds the stored text";
  EXPECT_EQ(std::string(r.text, 5), "caf\xC3\xA9");
  // The text in r is already converted, yet it is taken as ISO-8859-1 once more. Each of its last
  // two bytes becomes two, giving 3 + 4 = 7. A caller that writes a record again must restore its
  // text first.
  append(h, r);  // converted a second time
  EXPECT_EQ(r.head.text_length, 7);
  close(h);

  famtest::RawFile raw(ann_path(cover, "t"));
  const std::vector<int32_t> w = raw.record(1);
  EXPECT_EQ(raw.i4(w, 6), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&w[31]), 5), "caf\xC3\xA9");

  const int32_t o = open(cover, "t");
  AnnRecord got{};
  ASSERT_EQ(read_number(o, 1, got), 0);
  // The length shrinks back along with the text, so it counts bytes in the process code page and
  // not the stored ones.
  EXPECT_EQ(got.head.text_length, 4);
  EXPECT_EQ(std::string(got.text, 4), "caf\xE9");
  close(o);
}

TEST_F(AnnTest, TheHandleTableIsResetOnlyOnceInTheProcess) {
  const std::string cover = coverage("c", 1);
  // The files stay open on purpose: a reset would mark their handles as free, and the next create
  // would then return 201 again.
  EXPECT_EQ(create(cover, "a"), 201);
  annbd_();
  EXPECT_EQ(create(cover, "b"), 202) << "a second reset leaves handle 201 busy";
  ASSERT_NE(featinitC(), 0);
  featendC();
  ASSERT_NE(featinitC(), 0);
  EXPECT_EQ(create(cover, "c"), 203) << "a start-up after a shut-down does not reset it";
  close(201);
  // Handles 202 and 203 are still busy, so the freed 201 is the one taken.
  EXPECT_EQ(create(cover, "d"), 201);
  featendC();
}

TEST_F(AnnTest, TheSixtyFirstOpenIsFatalAndAFailedOpenLeavesItsHandleFree) {
  const std::string cover = coverage("c", 1);
  close(create(cover, "t"));
  int32_t st = 0;
  // The failed open reports 201, and the loop below starts at 201 again, which shows that the
  // number was not kept.
  EXPECT_EQ(open(cover, "missing", 1, &st), 201);
  EXPECT_NE(st, 0);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(open(cover, "t"), 201 + i);
  int32_t h = 0;
  const int32_t one = 1;
  // Handles 201 to 260 are now in use, which is the whole table.
  annopn_(&h, cover.data(), "t", &kRead, &one, &st, cover.size(), 1);
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().text, "No free handles.");
  EXPECT_EQ(qxb::testing::messages().back().tag, "ANNOPN");
  EXPECT_EQ(qxb::testing::messages().back().severity, 5);
}

TEST_F(AnnTest, ACopyConvertsToTheTargetPrecisionAndPassesOverDeletedRecords) {
  const std::string from = coverage("from", 1);
  const std::string to = coverage("to", 2);
  const int32_t h = create(from, "roads");
  std::vector<AnnRecord> written;
  for (int i = 0; i < 4; ++i) {
    // Gives the records 2 to 5 line points and -1 to 2 extra points, so that both signs and an
    // empty extra part are copied.
    written.push_back(annotation("r" + std::to_string(i), 2 + i, i - 1));
    AnnRecord copy = written.back();
    append(h, copy);
  }
  int32_t st = 0;
  const int32_t two = 2;
  // Removes written[1], the second record, so the copy must hold indexes 0, 2 and 3 in that order.
  anndlr_(&h, &two, &st);
  ASSERT_EQ(st, 0);
  close(h);

  anncpy_(from.data(), "roads", to.data(), "streets", &st, from.size(), 5, to.size(), 7);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(famtest::stored_type(ann_path(to, "streets")), -67);
  const int32_t o = open(to, "streets");
  for (int i : {0, 2, 3}) {
    AnnRecord got{};
    ASSERT_EQ(read_next(o, got), 0);
    AnnRecord expected = written[std::size_t(i)];
    // The single-precision source narrowed the floats once.
    expected.head.height = as_float(expected.head.height);
    expected.head.offset_v = as_float(expected.head.offset_v);
    expected.head.offset_h = as_float(expected.head.offset_h);
    for (double &v : expected.extra) v = as_float(v);
    for (double &v : expected.line) v = as_float(v);
    // Compared as double because the target is; the values were narrowed just once, on the way
    // into the single source.
    expect_new(got, expected, true);
  }
  AnnRecord end{};
  EXPECT_NE(read_next(o, end), 0);
  close(o);
}

TEST_F(AnnTest, ACopyReportsAMissingSourceAnUncreatableTargetAndAFailedRead) {
  const std::string from = coverage("from", 1);
  close(create(from, "roads"));
  {
    const int32_t h = open(from, "roads");
    AnnRecord r = annotation("x", 2, 0);
    append(h, r);
    append(h, r);
    close(h);
  }
  int32_t st = 0;
  const std::string to = coverage("to", 1);
  anncpy_(from.data(), "none", to.data(), "t", &st, from.size(), 4, to.size(), 1);
  EXPECT_EQ(st, -1);
  // The source is opened before the target is created, so a missing source leaves no empty target
  // behind.
  EXPECT_FALSE(famtest::FamilyTest::exists(ann_path(to, "t")));

  const std::string nowhere = tmp / "no/such/cover";
  anncpy_(from.data(), "roads", nowhere.data(), "t", &st, from.size(), 5, nowhere.size(), 1);
  EXPECT_EQ(st, -2);
  // Getting the first handle again proves that the copy closed the source, although it could not
  // create the target.
  EXPECT_EQ(create(to, "probe"), 201) << "the source was closed";
  close(201);

  // Makes the second call of the read routine fail, after one record has been copied.
  qxb::testing::fail_call("vrdr3_", 2, -4);
  anncpy_(from.data(), "roads", to.data(), "t", &st, from.size(), 5, to.size(), 1);
  EXPECT_EQ(st, -3);
  // The fault has to be removed before the target is opened again, or it could disturb the checks
  // that follow.
  qxb::testing::clear_faults();
  const int32_t o = open(to, "t");
  EXPECT_EQ(o, 201) << "both files were closed";
  int32_t count = 0;
  annrec_(&o, &count);
  EXPECT_EQ(count, 1) << "what was copied before the failure stays";
  close(o);
}

TEST_F(AnnTest, TheFileVariantsAreNamedByTheirCodesAndReadInTheirStoredPrecision) {
  const std::string cover = coverage("c", 2);
  // Each KFILE leads to a file code of its own: 2 gives 10016 and 6 gives 110016, while 9 falls
  // back to the plain 16.
  const struct { int32_t kfile, code; } cases[] = {{2, 10016}, {5, 100016}, {6, 110016}, {9, 16}};
  for (const auto &c : cases) {
    SCOPED_TRACE("KFILE " + std::to_string(c.kfile));
    const int32_t h = create(cover, "v", c.kfile);
    AnnRecord r = annotation("v", 2, 0);
    append(h, r);
    close(h);
    const std::string file = ann_path(cover, "v", c.code);
    EXPECT_EQ(famtest::stored_type(file), -67) << "the coverage is double precision";
    // A file created with 9 is opened with 1: both name code 16, but on opening a KFILE of 7 or
    // more would take the name as a path.
    const int32_t o = open(cover, "v", c.kfile == 9 ? 1 : c.kfile);
    AnnRecord got{};
    ASSERT_EQ(read_number(o, 1, got), 0);
    expect_new(got, r, true);
    close(o);
    std::filesystem::remove(file);
  }
  // KFILE 7 and above open a path.
  const std::string path = ann_path(cover, "p");
  // Created in double precision at the path, then opened with 7 and no subclass.
  close(create(path, "", 4));
  int32_t st = -9;
  close(open(path, "", 7, &st));
  EXPECT_EQ(st, 0);
}

TEST_F(AnnTest, ASubclassThatIsNoPlainNameNamesNoFile) {
  const std::string cover = coverage("c", 1);
  // The first name would lead out of the coverage and the second into a directory below it. Both
  // creating and opening have to refuse them.
  for (const std::string sub : {"../roads", "a/b"}) {
    SCOPED_TRACE(sub);
    int32_t h = 0, st = 0;
    const int32_t one = 1;
    anncre_(&h, cover.data(), sub.data(), &kKeep, &one, &st, cover.size(), sub.size());
    EXPECT_NE(st, 0);
    annopn_(&h, cover.data(), sub.data(), &kRead, &one, &st, cover.size(), sub.size());
    EXPECT_NE(st, 0);
  }
  // One directory above the coverage is where "../roads" would have ended up, with or without the
  // dot before the ending.
  EXPECT_FALSE(exists(tmp / "roads.txt"));
  EXPECT_FALSE(exists(tmp / "roadstxt"));
}

TEST_F(AnnTest, RenameTurnsTheAlternateCopyIntoTheSubclassFileAndBack) {
  const std::string cover = coverage("c", 1);
  close(create(cover, "roads", 2));
  EXPECT_TRUE(exists(ann_path(cover, "roads", 10016)));
  int32_t st = -9;
  const int32_t one = 1, two = 2;
  // With 1 the alternate copy, code 10016, takes the name of the subclass file, code 16; with 2
  // the renaming goes the other way.
  annren_(cover.data(), "roads", &one, &st, cover.size(), 5);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(exists(ann_path(cover, "roads")));
  EXPECT_FALSE(exists(ann_path(cover, "roads", 10016)));
  annren_(cover.data(), "roads", &two, &st, cover.size(), 5);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(exists(ann_path(cover, "roads")));
  EXPECT_TRUE(exists(ann_path(cover, "roads", 10016)));
}

TEST_F(AnnTest, ExistsAndDeleteNameTheSubclassFileOfTheirCode) {
  const std::string cover = coverage("c", 1);
  close(create(cover, "roads"));
  close(create(cover, "roads", 2));
  int32_t flag = 0;
  annexi_(cover.data(), "roads", &flag, cover.size(), 5);
  // The Fortran form answers -1 for a file that exists and 0 for one that does not; annexiC gives
  // 1 for the same file.
  EXPECT_EQ(flag, -1);
  annexi_(cover.data(), "rivers", &flag, cover.size(), 6);
  EXPECT_EQ(flag, 0);
  int32_t st = -9;
  const int32_t four = 4, two = 2;
  anndel_(cover.data(), "roads", &four, &st, cover.size(), 5);  // KFILE 4 deletes code 16
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(exists(ann_path(cover, "roads")));
  EXPECT_TRUE(exists(ann_path(cover, "roads", 10016)));
  // The deletion above left the alternate copy in place, so this one succeeds and the next finds
  // nothing.
  anndel_(cover.data(), "roads", &two, &st, cover.size(), 5);
  EXPECT_EQ(st, 0);
  anndel_(cover.data(), "roads", &two, &st, cover.size(), 5);
  EXPECT_NE(st, 0) << "nothing left to delete";
}

TEST_F(AnnTest, EverySubclassFormReportsACoverageItCannotList) {
  const std::string cover = tmp / "nocover";
  int32_t flag = -1;
  annexi_(cover.data(), "*", &flag, cover.size(), 1);
  // A coverage that cannot be listed has no subclass to find, so the answer is 0 and the message
  // tells the cause.
  EXPECT_EQ(flag, 0);
  int32_t st = 0;
  const int32_t one = 1;
  anncpy_(cover.data(), "*", cover.data(), "x", &st, cover.size(), 1, cover.size(), 1);
  EXPECT_LT(st, 0);
  // Set back to 0, so that a negative value below comes from anndel_ and is not left over from the
  // copy.
  st = 0;
  anndel_(cover.data(), "*", &one, &st, cover.size(), 1);
  EXPECT_LT(st, 0);
  const auto texts = qxb::testing::messages();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "Cannot open " + cover + " for scanning");
  EXPECT_EQ(texts[1].text, "Cannot open " + cover + " for copying");
  EXPECT_EQ(texts[2].text, "Cannot open " + cover + " for scanning");
  for (const auto &m : texts) {
    EXPECT_EQ(m.severity, 4);
    EXPECT_EQ(m.tag, "");
  }
}

TEST_F(AnnTest, TheValueTwinsPassStringsAndNumbersAndReturnTheirResult) {
  const std::string cover = coverage("c", 1);
  // The file does not exist yet: one return value carries both results, a handle when it is
  // positive and a failure when it is negative.
  EXPECT_LT(annopnC(cover.c_str(), "roads", 1, 1), 0);
  EXPECT_EQ(annexiC("", "roads"), 0);
  const int32_t h = anncreC(cover.c_str(), "roads", 1, 1);
  EXPECT_EQ(h, 201);
  EXPECT_EQ(annexiC(cover.c_str(), "roads"), 1);
  EXPECT_EQ(annexiC(cover.c_str(), "roads "), 1) << "trailing blanks reach the routine";
  AnnRecord r = annotation("Elm", 3, 1);
  int32_t recno = 0;
  EXPECT_EQ(annwtC(h, &recno, &r), 0);
  EXPECT_EQ(recno, 1);
  // Writes record 3 while record 2 does not exist. The count becomes 3, and the later read of
  // record 2 fails.
  EXPECT_EQ(annwtrC(h, 3, &r), 0);
  EXPECT_EQ(annrecC(h), 3);
  EXPECT_EQ(anndlrC(h, 3), 0);
  // A record that is already deleted cannot be deleted again.
  EXPECT_NE(anndlrC(h, 3), 0);
  // Moves back to the start, so the sequential read below returns record 1 with its three line
  // points.
  EXPECT_EQ(annrewC(h), 0);
  AnnRecord got{};
  EXPECT_EQ(annrdC(h, &recno, &got), 0);
  EXPECT_EQ(got.head.points, 3);
  EXPECT_EQ(annrdrC(h, 1, &got), 0);
  EXPECT_NE(annrdrC(h, 2, &got), 0);
  EXPECT_EQ(annclsC(h), 0);
  EXPECT_EQ(anncpyC(cover.c_str(), "roads", cover.c_str(), "copy"), 0);
  // Renames the copy to the alternate code, which is why the deletion has to use 2 as well.
  EXPECT_EQ(annrenC(cover.c_str(), "copy", 2), 0);
  EXPECT_EQ(anndelC(cover.c_str(), "copy", 2), 0);
  EXPECT_NE(anndelC(cover.c_str(), "copy", 2), 0);
  int32_t count = -1;
  double points[8];
  // An annotation with no points gives a count of 0 and is no error.
  AnnRecord empty{};
  EXPECT_EQ(annglnC(&empty, &count, points), 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
