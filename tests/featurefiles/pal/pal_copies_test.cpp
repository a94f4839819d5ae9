// Whole PAL records through memory lists, the PAL and PFF copies, the copy
// between coverage and region PAL files with the region conversion, and the
// value-argument twins of the family.
#include <algorithm>
#include <string>
#include <vector>

#include "pal_fixture.hpp"
#include "qxbase/memory.h"

namespace {

using namespace paltest;

// A memory list of 3-word items, released at the end.
class List {
 public:
  // handle_ is 0 until memcre_ sets it. The status is not kept, so a list that could not be made
  // shows up only when it is used.
  List() {
    const int32_t words = 3;
    int32_t st = 0;
    memcre_(&handle_, &words, &st);
  }
  // The object owns the list behind the handle. Routines are given handle() and must not release
  // it.
  ~List() { memdel_(&handle_); }
  const int32_t *handle() const { return &handle_; }
  int32_t items() const {
    int32_t n = 0;
    memrecs_(&handle_, &n);
    return n;
  }
  // The words start as zeros, so if memget_ stores nothing the result is the triple 0, 0, 0; the
  // status is not passed on.
  Triple get(int32_t k) const {
    int32_t w[3] = {0, 0, 0}, st = 0;
    memget_(&handle_, &k, w, &st);
    return {w[0], w[1], w[2]};
  }
  // Items are numbered from 1, so item k belongs to triples[k - 1] of a polygon.
  void put(int32_t k, Triple t) {
    const int32_t w[3] = {t.arc, t.second, t.third};
    memput_(&handle_, &k, w);
  }

 private:
  int32_t handle_ = 0;
};

class PalCopyTest : public PalTest {
 protected:
  // Opens a probe file, closes it and returns how far its handle lies above 201. Getting 201 means
  // 0 busy; getting 203 means that 201 and 202 are taken. A busy handle above the first free one
  // is not counted.
  int32_t handles_busy() {
    // The next open of an existing file tells which handle is the lowest free.
    const std::string probe = coverage("probe", 1);
    // The probe is written on the first call only. Its own handle is closed again, so repeated
    // calls give the same answer.
    if (!exists(path_of(probe, 11))) write_file(probe, 1, {polygon(1)});
    const int32_t h = open(probe);
    palcls_(&h);
    return h - 201;
  }
};

TEST_F(PalCopyTest, WholeRecordsOfAnyLengthGoThroughMemoryLists) {
  for (int precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = coverage("p" + std::to_string(precision), precision);
    // The lengths are an empty record, a short one, exactly two blocks (20,000 triples) and one
    // triple more, which needs a third block for that triple alone.
    const std::vector<int32_t> lengths = {0, 5, 2 * kBlock, 2 * kBlock + 1};
    const int32_t w = create(cover);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      int32_t n = lengths[i];
      // polygon gives the same result for the same arguments, so the read loop below can rebuild
      // the expected record instead of keeping it.
      const Polygon p = polygon(n, n + 1);
      List list;
      for (int32_t k = 1; k <= n; ++k) list.put(k, p.triples[std::size_t(k - 1)]);
      // Mode 1 works in sequence: number is an output here and receives the number of the new
      // record.
      const int32_t mode = 1;
      int32_t number = 0;
      palwtx_(&w, &mode, &number, p.box, &n, list.handle());
      EXPECT_EQ(number, int32_t(i) + 1);
    }
    palcls_(&w);

    const int32_t h = open(cover);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      const int32_t n = lengths[i];
      const Polygon p = polygon(n, n + 1);
      List list;
      // This item is placed before the read, at position n + 3. It must survive, so the list is
      // not cut to the length of the record and callers have to go by count.
      list.put(n + 3, {9, 9, 9});  // items past the record stay
      Polygon got;
      // The starting values of count and st are ones a good read cannot leave, so both must have
      // been set by the call.
      int32_t count = -1, st = 1, number = int32_t(i) + 1;
      const int32_t by_number = 2;
      palrdx_(&h, &by_number, &number, got.box, &count, list.handle(), &st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(count, n);
      // The box arrives through got.box, but the triples are in the list and have to be moved over
      // before the two polygons can be compared.
      for (int32_t k = 1; k <= n; ++k) got.triples.push_back(list.get(k));
      EXPECT_TRUE(got == (precision == 2 ? p : narrowed(p)));
      EXPECT_EQ(list.get(n + 3), (Triple{9, 9, 9}));
    }
    palcls_(&h);
  }
}

TEST_F(PalCopyTest, MemoryListTransfersWithoutAHandleOrListDoNothing) {
  const std::string cover = coverage("cov", 1);
  write_file(cover, 1, {polygon(3)});
  const int32_t h = open(cover);
  List list;
  double box[4] = {7, 7, 7, 7};
  // 42 marks the outputs. The first call below lacks a file handle and the second lacks a list,
  // and both leave even the status alone, so a caller cannot learn from st that nothing happened.
  int32_t count = 42, st = 42, number = 1;
  const int32_t mode = 1, none = 0;
  palrdx_(&none, &mode, &number, box, &count, list.handle(), &st);
  palrdx_(&h, &mode, &number, box, &count, &none, &st);
  EXPECT_EQ(st, 42);
  EXPECT_EQ(count, 42);
  EXPECT_EQ(list.items(), 0);
  palwtx_(&none, &mode, &number, box, &count, list.handle());
  int32_t st2 = 0, next = 0;
  // This read in sequence gets record 1, which shows that the call without a list did not move the
  // position in the file.
  palrdx_(&h, &mode, &next, box, &count, list.handle(), &st2);
  EXPECT_EQ(st2, 0);
  EXPECT_EQ(next, 1) << "nothing was read before";
  palcls_(&h);
}

TEST_F(PalCopyTest, AMissingListItemIsFatalAndWritesNothing) {
  const std::string cover = coverage("cov", 1);
  const int32_t w = create(cover);
  List list;
  // Only item 1 exists while n claims two triples, so fetching item 2 fails.
  list.put(1, {1, 2, 3});
  const int32_t mode = 1, n = 2;
  int32_t number = 0;
  double box[4] = {0, 0, 1, 1};
  palwtx_(&w, &mode, &number, box, &n, list.handle());
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().text, "Error getting PAL information (PALWTX)");
  int32_t count = -1;
  palrec_(&w, &count);
  // The count of 0 shows that the record was not begun: a header promising two triples must not
  // reach the file when a triple is missing.
  EXPECT_EQ(count, 0);
  palcls_(&w);
}

TEST_F(PalCopyTest, CopiesCarryLongRecordsIntoTheTargetPrecision) {
  // 25,000 triples take three blocks, kBlock fills one exactly and 0 has only a header, so the
  // copy is checked with and without further blocks.
  const std::vector<Polygon> polygons = {polygon(1, 1), polygon(25000, 2), polygon(0, 3),
                                         polygon(kBlock, 4)};
  struct Case {
    int from, to;
  };
  for (Case c : {Case{1, 2}, Case{2, 1}, Case{2, 2}}) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    const std::string tag = std::to_string(c.from) + std::to_string(c.to);
    const std::string from = coverage("from" + tag, c.from);
    const std::string to = coverage("to" + tag, c.to);
    write_file(from, 1, polygons);
    // KFILE 2 writes the PFF file next to the PAL file. Its contents differ, so a copy that took
    // the wrong one of the two would be noticed.
    write_file(from, 2, {polygon(15000, 9)});
    int32_t st = 9;
    palcpy_(from.data(), to.data(), &st, from.size(), to.size());
    EXPECT_EQ(st, 0);
    pffcpy_(from.data(), to.data(), &st, from.size(), to.size());
    EXPECT_EQ(st, 0);
    EXPECT_EQ(stored_type(path_of(to, 11)), c.to == 2 ? -11 : 11);
    std::vector<Polygon> expected = polygons;
    // One single-precision side is enough to lose digits: going from single to double widens the
    // narrowed values but cannot bring the lost digits back. Only double to double keeps the box
    // exact.
    if (c.from == 1 || c.to == 1)
      for (Polygon &p : expected) p = narrowed(p);
    EXPECT_TRUE(read_file(to) == expected);
    const Polygon pff = c.from == 1 || c.to == 1 ? narrowed(polygon(15000, 9)) : polygon(15000, 9);
    EXPECT_TRUE(read_file(to, 2) == std::vector<Polygon>{pff});
  }
  // A result of 0 means that handle 201 is free again after six copies.
  EXPECT_EQ(handles_busy(), 0);
}

TEST_F(PalCopyTest, CopiesReportAMissingSourceAnUncreatedTargetAndAFailedRead) {
  const std::string from = coverage("from", 1);
  const std::string to = coverage("to", 1);
  int32_t st = 0;
  palcpy_(from.data(), to.data(), &st, from.size(), to.size());
  EXPECT_EQ(st, -1);
  // The source is opened before the target is created, so a missing source leaves no empty PAL
  // file behind.
  EXPECT_FALSE(exists(path_of(to, 11)));
  pffcpy_(from.data(), to.data(), &st, from.size(), to.size());
  EXPECT_EQ(st, -1);

  write_file(from, 1, {polygon(3, 1), polygon(25000, 2), polygon(4, 3)});
  // The parent directories do not exist, so the target cannot be created. The source is open by
  // then and its handle must be given back, which the check on busy handles confirms.
  const std::string nowhere = tmp / "missing/dir/cov";
  palcpy_(from.data(), nowhere.data(), &st, from.size(), nowhere.size());
  EXPECT_EQ(st, -2);
  EXPECT_EQ(handles_busy(), 0);

  // The second block of the long record cannot be read (the fifth word
  // read of the source: two per record start, then the block): the copy
  // stops and says so.
  qxb::testing::fail_call("vrdr4_", 5, -4, 1, "from");
  palcpy_(from.data(), to.data(), &st, from.size(), to.size());
  EXPECT_EQ(st, -3);
  const auto tagged = messages_tagged("PALCPY");
  ASSERT_EQ(tagged.size(), 1u);
  // A fragment is searched for because the message holds more than these words.
  EXPECT_NE(tagged[0].text.find("the copy is incomplete"), std::string::npos);
  EXPECT_EQ(handles_busy(), 0);
}

TEST_F(PalCopyTest, ABlockOfALongRecordThatCannotBeReadStopsTheCopyAfterTheRecordsBeforeIt) {
  const std::string from = coverage("from", 1);
  const std::string to = coverage("to", 1);
  write_file(from, 1, {polygon(3, 1), polygon(25000, 2), polygon(4, 3)});
  // Word reads of the source: one per record (its header and first block
  // come in one fetch), then one per further block; the third is the long
  // record's second block.
  qxb::testing::fail_call("vrdr4_", 3, -4, 1, "from");
  int32_t st = 0;
  palcpy_(from.data(), to.data(), &st, from.size(), to.size());
  // The fault is removed before the target is read back, so the result can be read through the
  // normal routines.
  qxb::testing::clear_faults();
  EXPECT_EQ(st, -3);
  EXPECT_EQ(messages_tagged("PALCPY").size(), 1u);
  // The long record arrived with its first block only: it was written
  // before its second block was read.
  const auto got = read_file(to);
  // The third polygon is absent because the copy stops at the failed block instead of going on
  // with the next record.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0] == narrowed(polygon(3, 1)));
  const Polygon whole = narrowed(polygon(25000, 2));
  // The count in the header was written with the first block, so the record has its full length of
  // 25,000 although only 10,000 triples were copied.
  ASSERT_EQ(got[1].triples.size(), whole.triples.size());
  EXPECT_TRUE(std::equal(whole.triples.begin(), whole.triples.begin() + 10000, got[1].triples.begin()));
  EXPECT_FALSE(got[1] == whole);
  EXPECT_EQ(handles_busy(), 0);
}

TEST_F(PalCopyTest, TheRegionConversionDropsTheOutsidePolygonAndTheIslandsThatAreThePolygonItself) {
  const std::string from = coverage("from", 2);
  const std::string to = coverage("to", 1);
  // Record 1 is the outside polygon and is left out, so source record 2 becomes target record 1
  // and the numbers stay one apart from there on.
  Polygon outside = polygon(3, 1);
  Polygon two;  // record 2: an island whose first triple names polygon 2 is dropped
  two.box[2] = 1;
  // Polygon 2 is traced as follows: {4, 5, 6} loses its third word; the separator and {7, 8, 2} go
  // because the third word equals the polygon's own number; {9, 10, 11} stays; {0, 1, 1} counts as
  // a separator because its first word is 0 and is written as three zeros. Six triples become
  // four.
  two.triples = {{4, 5, 6}, {0, 0, 0}, {7, 8, 2}, {9, 10, 11}, {0, 1, 1}, {-12, 13, 14}};
  Polygon three;  // record 3: a separator as the last triple
  // No island follows this separator, so it is dropped and one triple remains.
  three.triples = {{15, 16, 17}, {0, 0, 0}};
  Polygon four = polygon(21000, 4);  // record 4: long, with separators every 97 triples
  write_file(from, 1, {outside, two, three, four});
  // A blank subclass selects the coverage's own PAL file, so this call goes from a coverage to the
  // region file zones, the direction in which the conversion applies.
  std::string blank = "  ", sub = "zones";
  int32_t st = 9;
  palcpy2_(from.data(), blank.data(), to.data(), sub.data(), &st, from.size(), blank.size(),
           to.size(), sub.size());
  ASSERT_EQ(st, 0);
  // The copy may use memory lists while it works, and none may still be open afterwards.
  EXPECT_EQ(qxb::testing::memory_lists_open(), 0);

  int32_t h = 0;
  palopn3_(&h, to.data(), sub.data(), &kRead, &st, to.size(), sub.size());
  ASSERT_EQ(st, 0);
  const std::vector<Polygon> got = read_file(h);
  palcls_(&h);
  ASSERT_EQ(got.size(), 3u) << "one record fewer than the source";
  EXPECT_TRUE(got[0].triples ==
              (std::vector<Triple>{{4, 5, 0}, {9, 10, 0}, {0, 0, 0}, {-12, 13, 0}}));
  EXPECT_TRUE(got[1].triples == (std::vector<Triple>{{15, 16, 0}}));
  // Record 4: each separator is followed by triple k with third word 7k + 4,
  // never 4, so every island stays; the third words are cleared.
  Polygon expected = four;
  for (Triple &t : expected.triples) t.third = 0;
  // A separator is recognised by its first word alone, and the other two words are cleared with
  // it.
  for (std::size_t i = 0; i < expected.triples.size(); ++i)
    if (four.triples[i].arc == 0) expected.triples[i] = {0, 0, 0};
  // The target is single precision, so the box is narrowed while the integer triples are not
  // affected.
  for (double &v : expected.box) v = as_float(v);
  EXPECT_TRUE(got[2] == expected);
}

TEST_F(PalCopyTest, RegionCopiesFailWithoutASourceRecordOrATargetPrecision) {
  std::string blank = " ", sub = "zones";
  const std::string empty = coverage("empty", 1);
  // The PAL file exists but has no records, so the copy has nothing to start from and reports it
  // like a missing source, before creating the target.
  write_file(empty, 1, {});
  const std::string to = coverage("to", 1);
  int32_t st = 0;
  palcpy2_(empty.data(), blank.data(), to.data(), sub.data(), &st, empty.size(), blank.size(),
           to.size(), sub.size());
  EXPECT_EQ(st, -1);
  EXPECT_FALSE(exists(region_path(to, sub)));
  EXPECT_EQ(handles_busy(), 0);

  const std::string from = coverage("from", 1);
  write_file(from, 1, {polygon(2, 1), polygon(3, 2)});
  // A coverage made with precision 0 has no TIC file to take a precision from. The copy then
  // refuses with -2 and leaves the directory empty.
  const std::string bare = coverage("bare", 0);
  palcpy2_(from.data(), blank.data(), bare.data(), sub.data(), &st, from.size(), blank.size(),
           bare.size(), sub.size());
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(fs::is_empty(bare));
  EXPECT_EQ(handles_busy(), 0);

  std::string missing = "nothing";
  // Here the source is a region file that does not exist and the blank subclass stands for the
  // target coverage's own PAL file.
  palcpy2_(from.data(), missing.data(), to.data(), blank.data(), &st, from.size(), missing.size(),
           to.size(), blank.size());
  EXPECT_EQ(st, -1);
}

TEST_F(PalCopyTest, RegionFilesCopyRecordByRecordToRegionsAndToCoverages) {
  const std::string from = coverage("from", 2);
  const std::string to = coverage("to", 2);
  std::string sub = "zones", other = "areas", blank = " ";
  int32_t h = 0, st = 0;
  palcre3_(&h, from.data(), sub.data(), &kKeep, &st, from.size(), sub.size());
  ASSERT_EQ(st, 0);
  const std::vector<Polygon> regions = {polygon(6, 1), polygon(12345, 2)};
  // The two records are long and short on purpose of coverage: one fits in a single block, the
  // other needs two.
  for (const Polygon &p : regions) append(h, p);
  palcls_(&h);

  palcpy2_(from.data(), sub.data(), to.data(), other.data(), &st, from.size(), sub.size(),
           to.size(), other.size());
  EXPECT_EQ(st, 0);
  palopn3_(&h, to.data(), other.data(), &kRead, &st, to.size(), other.size());
  ASSERT_EQ(st, 0);
  // Both records arrive, including the first, and the third words are unchanged. Between region
  // files there is no outside polygon to drop.
  EXPECT_TRUE(read_file(h) == regions) << "third words kept";
  palcls_(&h);

  palcpy2_(from.data(), sub.data(), to.data(), blank.data(), &st, from.size(), sub.size(),
           to.size(), blank.size());
  EXPECT_EQ(st, 0);
  // From a region file to a coverage the records are again copied as they are, so the conversion
  // is tied to the direction from coverage to region.
  EXPECT_TRUE(read_file(to) == regions);
}

TEST_F(PalCopyTest, TwinsTakeValuesAndReturnHandlesStatusesAndOneOrZero) {
  const std::string cover = coverage("cov", 2);
  const int32_t w = palcreC(cover.c_str(), 1, 1);
  EXPECT_EQ(w, 201);
  // Five triples more than one block, so a complete write takes palwtC for the first block and
  // palwtmC for the last five.
  const Polygon p = polygon(kBlock + 5, 3);
  Record r = head_record(p);
  int32_t number = 0;
  EXPECT_EQ(palwtC(w, &number, r.data()), 0);
  EXPECT_EQ(number, 1);
  // The same record buffer is used again: the second block replaces the first in the triple slots,
  // and palwtmC is told by its second argument where in the record those triples belong.
  put_block(r, p, kBlock + 1);
  EXPECT_EQ(palwtmC(w, kBlock + 1, r.data()), 0);
  EXPECT_EQ(palclsC(w), 0);

  EXPECT_EQ(palexiC(cover.c_str()), 1);
  EXPECT_EQ(palexiC(""), 0);
  EXPECT_EQ(pffexiC(cover.c_str()), 0);
  EXPECT_EQ(palexi2C("", "zones"), 0);
  // KFILE 3 takes the name as a path, and no file is there.
  EXPECT_LT(palopnC((cover + "/none").c_str(), 1, 3), 0);
  const int32_t h = palopnC(cover.c_str(), 1, 1);
  EXPECT_EQ(h, 201);
  EXPECT_EQ(palrecC(h), 1);
  Record got = pal_record(kBlock);
  EXPECT_EQ(palrdrC(h, 1, got.data()), 0);
  EXPECT_EQ(palrdmC(h, kBlock + 1, got.data()), 0);
  // The header takes 9 words and a triple 3, so this is the second word of the fifth slot. The
  // block starts at triple 10,001, so the fifth slot is triple 10,005, index kBlock + 4.
  EXPECT_EQ(got.word(9 + 3 * 4 + 1), p.triples[kBlock + 4].second);
  // The record ends at triple 10,005, so a block starting at 20,001 lies outside it.
  EXPECT_EQ(palrdmC(h, 2 * kBlock + 1, got.data()), -1);
  EXPECT_EQ(palrewC(h), 0);
  EXPECT_EQ(palrdC(h, &number, got.data()), 0);
  // There is one record, so a second read in sequence finds nothing.
  EXPECT_NE(palrdC(h, &number, got.data()), 0);
  EXPECT_EQ(palclsC(h), 0);

  const std::string to = coverage("to", 1);
  EXPECT_EQ(palcpyC(cover.c_str(), to.c_str()), 0);
  // An empty subclass selects the coverage's PAL file, as a blank one does, so the region
  // conversion runs and drops the single record as the outside polygon.
  EXPECT_EQ(palcpy2C(cover.c_str(), "", to.c_str(), "zones"), 0);
  EXPECT_EQ(palcre3C(to.c_str(), "areas", 1), 201);
  EXPECT_EQ(palclsC(201), 0);
  EXPECT_EQ(palexi2C(to.c_str(), "zones"), 1);
  const int32_t z = palopn3C(to.c_str(), "zones", 1);
  EXPECT_EQ(z, 201);
  EXPECT_EQ(palrecC(z), 0) << "the one record was the outside polygon";
  EXPECT_EQ(palclsC(z), 0);
  // The rename turns the PAL file into the PFF file, which the next calls find, copy back to the
  // first coverage and delete.
  EXPECT_EQ(palrenC(to.c_str(), 2), 0);
  EXPECT_EQ(pffexiC(to.c_str()), 1);
  EXPECT_EQ(pffcpyC(to.c_str(), cover.c_str()), 0);
  EXPECT_EQ(paldelC(to.c_str(), 2), 0);
  EXPECT_EQ(pffexiC(to.c_str()), 0);
}

}  // namespace
