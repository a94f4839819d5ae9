// The PAL family: polygons of any length in both precisions, block reads and
// writes, the continuation of a long record, record lengths, damaged
// records, the stored layout, the PFF file and region subclass files.
#include <cstring>
#include <string>
#include <vector>

#include "pal_fixture.hpp"

namespace {

using namespace paltest;

// One way of arriving at a precision: the coverage, where 0 means no TIC file, and the KFILE used
// to create, together with the precision the file must then have.
struct Precision {
  const char *what;
  int coverage_precision;
  int32_t create_kfile;
  bool by_path;
  bool is_double;
};

// In the last two rows the coverage has the opposite precision to the expected file: at a path
// KFILE 3 gives single and KFILE 4 double whatever the coverage says. A coverage without a TIC
// file gives single.
constexpr Precision kPrecisions[] = {
    {"single coverage", 1, 1, false, false},
    {"double coverage", 2, 1, false, true},
    {"coverage without TIC file", 0, 1, false, false},
    {"path, single", 2, 3, true, false},
    {"path, double", 1, 4, true, true},
};

TEST_F(PalTest, PolygonsOfAnyLengthRoundTripWholeWithExactSizesInBothPrecisions) {
  // The lengths lie around the block limit: none, a few, exactly one block, one triple more, and
  // two and a half blocks.
  const std::vector<int32_t> lengths = {0, 3, kBlock, kBlock + 1, 25000};
  std::vector<Polygon> polygons;
  // The second argument is worked out before the polygon is added, so it runs from 1 to 5 and
  // gives each polygon its own contents.
  for (int32_t n : lengths) polygons.push_back(polygon(n, int32_t(polygons.size()) + 1));
  for (const Precision &c : kPrecisions) {
    SCOPED_TRACE(c.what);
    // The position in the table gives each row its own coverage, c0 to c4, so no row meets the
    // files of another.
    const std::string cover =
        coverage(std::string("c") + std::to_string(&c - kPrecisions), c.coverage_precision);
    const std::string name = c.by_path ? cover + "/regions.pal" : cover;
    write_file(name, c.create_kfile, polygons);
    const std::string file = c.by_path ? name : path_of(cover, 11);
    EXPECT_EQ(stored_type(file), c.is_double ? -11 : 11);

    // A file created with KFILE 4 is opened with 3 here; the precision is then taken from the
    // file, not from the KFILE.
    const int32_t h = open(name, c.by_path ? 3 : 1);
    int32_t count = 0, size = 0;
    palrec_(&h, &count);
    palsiz_(&h, &size);
    EXPECT_EQ(count, int32_t(lengths.size()));
    // The size is in words. The header is 9 words in double (four two-word reals and the count)
    // and 5 in single. The lengths add up to 45,004 triples or 135,012 words, so the totals are
    // 135,057 and 135,037.
    int32_t expected = 0;
    for (int32_t n : lengths) expected += (c.is_double ? 9 : 5) + 3 * n;
    EXPECT_EQ(size, expected);
    for (std::size_t i = 0; i < polygons.size(); ++i) {
      int32_t st = 0, number = 0;
      const Polygon got = read_next(h, &st, &number);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(number, int32_t(i + 1));
      EXPECT_TRUE(got == (c.is_double ? polygons[i] : narrowed(polygons[i]))) << "polygon " << i;
      int32_t t = -1;
      // palrrl_ gives the length in triples of the record with this number. It is called between
      // two reads in sequence and must not disturb them, since the next pass expects the following
      // record.
      palrrl_(&h, &number, &t, &st);
      EXPECT_EQ(st, 0);
      EXPECT_EQ(t, lengths[i]);
    }
    int32_t st = 0;
    read_next(h, &st);
    EXPECT_NE(st, 0) << "past the last polygon";
    palcls_(&h);
  }
}

TEST_F(PalTest, StoredRecordIsTheBoxTheCountAndTheTriplesInThePrecisionOfTheFile) {
  for (int precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = coverage("p" + std::to_string(precision), precision);
    Polygon p;
    p.box[0] = 1.5;
    p.box[1] = -2.25;
    // 3e10 has no exact float, so this corner shows the narrowing; the other three are exact in
    // both precisions.
    p.box[2] = 3e10;
    p.box[3] = 4.125;
    p.triples = {{5, 6, 7}, {0, 0, 0}, {-8, 9, 10}};
    write_file(cover, 1, {p});
    RawFile raw(path_of(cover, 11));
    ASSERT_TRUE(raw.ok());
    const auto w = raw.record(1);
    // The count is the last word of the header, at head - 1, and the triples follow directly.
    const std::size_t head = precision == 2 ? 9 : 5;
    ASSERT_EQ(w.size(), head + 9);
    for (int k = 0; k < 4; ++k) {
      if (precision == 2)
        EXPECT_EQ(raw.d8(w, 2 * std::size_t(k)), p.box[k]);
      else
        EXPECT_EQ(raw.r4(w, std::size_t(k)), static_cast<float>(p.box[k]));
    }
    EXPECT_EQ(raw.i4(w, head - 1), 3);
    // Triples are integers in both precisions, and the separator of zeros is stored like any other
    // triple.
    const int32_t words[9] = {5, 6, 7, 0, 0, 0, -8, 9, 10};
    for (std::size_t k = 0; k < 9; ++k) EXPECT_EQ(raw.i4(w, head + k), words[k]);
  }
}

TEST_F(PalTest, WritesLeaveTheCallerRecordBitForBitUnchanged) {
  for (int precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = coverage("p" + std::to_string(precision), precision);
    const int32_t h = create(cover);
    const Polygon p = polygon(25000, 3);
    Record r = head_record(p);
    // 9 + 3 * kBlock is the whole buffer: the header in its wide form and one full block of
    // triples.
    const auto before = r.bytes_of(9 + 3 * kBlock);
    int32_t number = 0;
    palwt_(&h, &number, r.data());
    EXPECT_EQ(r.bytes_of(9 + 3 * kBlock), before);
    const int32_t b = kBlock + 1;
    // The buffer still holds the first block, which is written again as the second. What lands in
    // the file does not matter here, only that the buffer is unchanged.
    palwtm_(&h, &b, r.data());
    EXPECT_EQ(r.bytes_of(9 + 3 * kBlock), before) << "block write";
    Record small = head_record(polygon(4, 9));
    const auto small_before = small.bytes_of(9 + 12);
    // number is 1 from the first write, so this replaces the long record by one of four triples.
    palwtr_(&h, &number, small.data());
    EXPECT_EQ(small.bytes_of(9 + 12), small_before);
    palcls_(&h);
  }
}

// The continuation of a long record read in sequence.
TEST_F(PalTest, ReadingOnAfterTheFirstBlockFinishesTheLongRecordFirst) {
  const std::string cover = coverage("cov", 2);
  const std::vector<Polygon> polygons = {polygon(25000, 1), polygon(kBlock, 2),
                                         polygon(kBlock + 1, 3), polygon(2, 4)};
  write_file(cover, 1, polygons);
  const int32_t h = open(cover);
  // The buffer has room for one block, so a longer record can be held only a block at a time.
  Record r = pal_record(kBlock);
  int32_t number = 0, st = 0;

  // 25,000 triples: palrd_ gives the first block; the next palrd_ reads
  // the blocks at 10,001 and 20,001 into the caller's record itself.
  palrd_(&h, &number, r.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(r.word(8), 25000);
  // Two blocks of record 1 are still unread. The call works through them before it fetches record
  // 2, so a caller who wants only the first block of each polygon can simply read on.
  palrd_(&h, &number, r.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(number, 2);
  Polygon got;
  got.triples.resize(kBlock);
  take_block(r, got, 1);
  EXPECT_TRUE(got.triples == polygons[1].triples);
  // The count must be that of record 2; the blocks finished on the way do not change it.
  EXPECT_EQ(r.word(8), kBlock);

  // Exactly 10,000 triples: read whole, no continuation, no second block.
  const int32_t b = kBlock + 1;
  // Record 2 ends at triple 10,000, so a block starting at 10,001 is refused with -1.
  palrdm_(&h, &b, r.data(), &st);
  EXPECT_EQ(st, -1);

  // 10,001: slot 1 holds triple 10,001 after the block read, then -1.
  palrd_(&h, &number, r.data(), &st);
  ASSERT_EQ(st, 0);
  // The count is the full length of the record, one more than the triples that fit in the buffer,
  // and this is how a caller knows that a block read is due.
  EXPECT_EQ(r.word(8), kBlock + 1);
  palrdm_(&h, &b, r.data(), &st);
  ASSERT_EQ(st, 0);
  // A block is placed from the first triple slot on, so triple 10,001 appears at word 9, right
  // after the header.
  EXPECT_EQ(r.word(9), polygons[2].triples[kBlock].arc);
  EXPECT_EQ(r.word(10), polygons[2].triples[kBlock].second);
  const int32_t past = 2 * kBlock + 1;
  palrdm_(&h, &past, r.data(), &st);
  EXPECT_EQ(st, -1);
  palrd_(&h, &number, r.data(), &st);
  EXPECT_EQ(number, 4) << "nothing was left to finish";
  palcls_(&h);
}

TEST_F(PalTest, FinishingAReadAheadGivesWhatReadingTheBlocksFirstGives) {
  const std::string cover = coverage("cov", 1);
  write_file(cover, 1, {polygon(25000, 1), polygon(5, 2)});
  // Reads the long record, optionally its two further blocks, and then the short one, and returns
  // the whole buffer. The short record fills only five slots, so what the blocks left in the
  // others is compared too: slots 6 to 5,000 come from the last block and 5,001 to 10,000 from the
  // second.
  auto after_next_read = [&](bool read_blocks_first) {
    const int32_t h = open(cover);
    Record r = pal_record(kBlock);
    int32_t number = 0, st = 0;
    palrd_(&h, &number, r.data(), &st);
    if (read_blocks_first)
      for (int32_t b = kBlock + 1; b <= 25000; b += kBlock) palrdm_(&h, &b, r.data(), &st);
    palrd_(&h, &number, r.data(), &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(number, 2);
    palcls_(&h);
    return r.bytes_of(9 + 3 * kBlock);
  };
  EXPECT_EQ(after_next_read(false), after_next_read(true));
}

TEST_F(PalTest, ReadByNumberCutsALongRecordToItsFirstBlockWithoutContinuing) {
  const std::string cover = coverage("cov", 2);
  const std::vector<Polygon> polygons = {polygon(3, 1), polygon(25000, 2), polygon(7, 3)};
  write_file(cover, 1, polygons);
  const int32_t h = open(cover);
  int32_t st = 0;
  EXPECT_TRUE(read_number(h, 2, &st) == polygons[1]) << "with its blocks read by palrdm_";
  EXPECT_EQ(st, 0);
  Record r = pal_record(kBlock);
  const int32_t two = 2;
  // A read by number sets the position in the file but does not mark the record as unfinished, so
  // the next read in sequence goes straight to record 3.
  palrdr_(&h, &two, r.data(), &st);
  EXPECT_EQ(r.word(8), 25000);
  int32_t number = 0;
  palrd_(&h, &number, r.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(number, 3) << "the rest of record 2 is not read";
  EXPECT_EQ(r.word(8), 7);

  // PALREC is the buffer the library's own readers pass.
  palrdr_(&h, &two, &PALREC, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(PALREC.count, 25000);
  EXPECT_EQ(PALREC.box[2], polygons[1].box[2]);
  EXPECT_EQ(PALREC.triples[kBlock - 1][1], polygons[1].triples[kBlock - 1].second);
  const int32_t b = 2 * kBlock + 1;
  palrdm_(&h, &b, &PALREC, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(PALREC.count, 25000) << "a block read keeps the count";
  // The block starts at triple 20,001, index 20,000, so index 24,999 lands in slot 4,999, the last
  // one this block fills.
  EXPECT_EQ(PALREC.triples[4999][2], polygons[1].triples[24999].third);
  palcls_(&h);
}

TEST_F(PalTest, BlockRoutinesRefuseAFirstIndexOutsideTheRecord) {
  const std::string cover = coverage("cov", 1);
  write_file(cover, 1, {polygon(25000, 1)});
  const int32_t h = open(cover, 1, kReadWrite);
  Record r = pal_record(kBlock);
  int32_t number = 0, st = 0;
  palrd_(&h, &number, r.data(), &st);
  const auto before = r.bytes_of(9 + 3 * kBlock);
  // The values are just below the first triple, negative, just past the last one, and the largest
  // integer, for which adding a block length would overflow.
  for (int32_t b : {0, -5, 25001, INT32_MAX}) {
    SCOPED_TRACE(b);
    st = 0;
    palrdm_(&h, &b, r.data(), &st);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(r.bytes_of(9 + 3 * kBlock), before);
  }
  palcls_(&h);

  // A block written before the first triple would overwrite the header.
  const int32_t w = create(coverage("out", 1));
  Record head = head_record(polygon(25000, 2));
  palwt_(&w, &number, head.data());
  // Messages from the calls before are dropped, so what is found next comes from the refused block
  // write. palwtm_ has no status argument and can report only through a message.
  qxb::testing::clear_messages();
  const int32_t zero = 0;
  palwtm_(&w, &zero, head.data());
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().text, "Error in file write (PALWTM)");
  EXPECT_EQ(qxb::testing::messages().back().severity, 5);
  palcls_(&w);
}

TEST_F(PalTest, ARecordShorterThanItsHeaderOrLongerThanItsCountIsAFailedRead) {
  const std::string cover = coverage("cov", 2);
  {
    RawFile raw(path_of(cover, 11), -11);
    ASSERT_TRUE(raw.ok());
    // In double precision the count is word 9, so a record of 7 words cannot say how long it is.
    raw.append_ints({1, 2, 3, 4, 5, 6, 7});                 // 7 words: no room for the count
    // A count of 2 needs 9 + 6 = 15 words and only 12 are stored. The header itself can be read,
    // so the reader has to compare the count with the stored length.
    raw.append_ints({0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 1});  // count 2, one triple stored
  }
  const int32_t h = open(cover);
  Record r = pal_record(4);
  // The pattern fills the header and four triples, so any word written by a failed read would
  // show.
  for (std::size_t i = 0; i < 9 + 12; ++i) r.set_word(i, 0x5a5a5a5a);
  const auto before = r.bytes_of(9 + 12);
  for (int32_t n : {1, 2}) {
    SCOPED_TRACE(n);
    int32_t st = 0, number = -7;
    palrd_(&h, &number, r.data(), &st);
    EXPECT_EQ(st, -4);
    // The record number is an output only of a read that worked; -7 must still be there.
    EXPECT_EQ(number, -7);
    palrdr_(&h, &n, r.data(), &st);
    EXPECT_EQ(st, -4);
    EXPECT_EQ(r.bytes_of(9 + 12), before);
  }
  int32_t t = 99, st = 0;
  const int32_t one = 1;
  palrrl_(&h, &one, &t, &st);
  EXPECT_EQ(st, -4);
  EXPECT_EQ(t, 99);
  const int32_t two = 2;
  palrrl_(&h, &two, &t, &st);
  EXPECT_EQ(st, 0);
  // Twelve stored words less the header of 9 leave 3, which is one triple, whatever the count
  // says.
  EXPECT_EQ(t, 1) << "palrrl_ goes by the stored length alone";
  palcls_(&h);
}

TEST_F(PalTest, AFailedOpenSetsTheHandleToZeroAndLeavesTheSlotFree) {
  const std::string cover = coverage("cov", 1);
  // 55 must be replaced: after a failed open the handle is 0, so it cannot be mistaken for an open
  // file.
  int32_t h = 55, st = 0;
  const int32_t kfile = 1;
  palopn_(&h, cover.data(), &kRead, &kfile, &st, cover.size());
  EXPECT_NE(st, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(create(cover), 201);
}

TEST_F(PalTest, ASixtyFirstHandleIsFatal) {
  const std::string cover = coverage("cov", 1);
  write_file(cover, 1, {polygon(1)});
  // The same file may be open many times. Handles are given from the lowest free one up, so the 60
  // opens get 201 to 260 and use up the table.
  for (int i = 0; i < 60; ++i) EXPECT_EQ(open(cover), 201 + i);
  int32_t h = 0, st = 0;
  const int32_t kfile = 1;
  palopn_(&h, cover.data(), &kRead, &kfile, &st, cover.size());
  const auto tagged = messages_tagged("PALOPN");
  ASSERT_EQ(tagged.size(), 1u);
  EXPECT_EQ(tagged[0].text, "No free handles.");
  const int32_t first = 201;
  // Closing one handle is enough to recover: its slot is the lowest free one and goes to the next
  // open.
  palcls_(&first);
  EXPECT_EQ(open(cover), 201);
}

TEST_F(PalTest, ThePffFileIsTheAlternateCopyThatRenamesSwap) {
  const std::string cover = coverage("cov", 2);
  // KFILE 2 puts the polygons in the PFF file, code 29, and no PAL file appears beside it.
  write_file(cover, 2, {polygon(4, 1)});
  EXPECT_TRUE(exists(path_of(cover, 29)));
  EXPECT_FALSE(exists(path_of(cover, 11)));
  int32_t e = 0, st = 0;
  pffexi_(cover.data(), &e, cover.size());
  EXPECT_EQ(e, -1);
  palexi_(cover.data(), &e, cover.size());
  EXPECT_EQ(e, 0);
  EXPECT_TRUE(read_file(cover, 2) == std::vector<Polygon>{polygon(4, 1)});

  // The value names the file that the rename produces, 1 for PAL and 2 for PFF, so the other one
  // is the source.
  const int32_t to_pal = 1, to_pff = 2;
  palren_(cover.data(), &to_pal, &st, cover.size());
  EXPECT_EQ(st, 0);
  palexi_(cover.data(), &e, cover.size());
  EXPECT_EQ(e, -1);
  pffexi_(cover.data(), &e, cover.size());
  EXPECT_EQ(e, 0);
  palren_(cover.data(), &to_pff, &st, cover.size());
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(exists(path_of(cover, 29)));

  const int32_t kfile = 2;
  paldel_(cover.data(), &kfile, &st, cover.size());
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(exists(path_of(cover, 29)));
}

TEST_F(PalTest, RegionSubclassFilesFollowTheCoveragePrecisionAndRefuseOtherNames) {
  std::string sub = "parcels";
  const std::string dbl = coverage("dbl", 2);
  int32_t h = 0, st = 0;
  palcre3_(&h, dbl.data(), sub.data(), &kKeep, &st, dbl.size(), sub.size());
  ASSERT_EQ(st, 0);
  // 12,000 triples take two blocks, so region files are checked for long records as well.
  append(h, polygon(12000, 5));
  palcls_(&h);
  EXPECT_EQ(stored_type(region_path(dbl, sub)), -11);
  int32_t e = 0;
  palexi2_(dbl.data(), sub.data(), &e, dbl.size(), sub.size());
  EXPECT_EQ(e, -1);
  palopn3_(&h, dbl.data(), sub.data(), &kRead, &st, dbl.size(), sub.size());
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(read_file(h) == std::vector<Polygon>{polygon(12000, 5)});
  palcls_(&h);
  paldel2_(dbl.data(), sub.data(), &st, dbl.size(), sub.size());
  EXPECT_EQ(st, 0);
  palexi2_(dbl.data(), sub.data(), &e, dbl.size(), sub.size());
  EXPECT_EQ(e, 0);

  // Without a TIC file nothing is created.
  const std::string bare = coverage("bare", 0);
  // 77 must survive: this create gives up with -2 before it sets the handle, unlike a failed
  // palopn3_, which sets it to 0.
  h = 77;
  palcre3_(&h, bare.data(), sub.data(), &kKeep, &st, bare.size(), sub.size());
  EXPECT_EQ(st, -2);
  EXPECT_EQ(h, 77);
  EXPECT_TRUE(fs::is_empty(bare));

  // A subclass that is not a plain name names no file.
  for (std::string bad : {"../dbl/parcels", "a/b", ".."}) {
    SCOPED_TRACE(bad);
    palcre3_(&h, dbl.data(), bad.data(), &kKeep, &st, dbl.size(), bad.size());
    EXPECT_NE(st, 0);
    palopn3_(&h, dbl.data(), bad.data(), &kRead, &st, dbl.size(), bad.size());
    EXPECT_NE(st, 0);
    EXPECT_EQ(h, 0);
    palexi2_(dbl.data(), bad.data(), &e, dbl.size(), bad.size());
    EXPECT_EQ(e, 0);
    paldel2_(dbl.data(), bad.data(), &st, dbl.size(), bad.size());
    EXPECT_NE(st, 0);
  }
  // The lowest handle is still free, so none of the refused creates and opens kept one.
  EXPECT_EQ(create(dbl), 201) << "no handle was left busy";
}

TEST_F(PalTest, RefusedHandlesGiveAStatusAndAFatalWrite) {
  Record r = pal_record(1);
  // 0 and 200 lie below the range and 261 above it, while 201 is a valid number with no file open;
  // all four are refused alike.
  for (int32_t h : {0, 200, 201, 261}) {
    SCOPED_TRACE(h);
    int32_t st = 0, number = 0, t = 5;
    palrd_(&h, &number, r.data(), &st);
    EXPECT_EQ(st, -3);
    palrdr_(&h, &number, r.data(), &st);
    EXPECT_EQ(st, -3);
    palrdm_(&h, &number, r.data(), &st);
    EXPECT_EQ(st, -3);
    palrrl_(&h, &number, &t, &st);
    EXPECT_EQ(st, -3);
    // Messages are cleared in each pass because palwt_ has no status and its one fatal message is
    // counted.
    qxb::testing::clear_messages();
    palwt_(&h, &number, r.data());
    EXPECT_EQ(messages_tagged("PALWT").size(), 1u);
  }
}

}  // namespace
