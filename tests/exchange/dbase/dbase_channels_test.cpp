// The dBASE channel routines: shared file entries, item records and their
// cursor, records by number, the header and end marks the close writes,
// conversions to and from items-file records, misuse, full tables and the
// value-argument twins.
#include "exchange/dbase_channels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dbase_support.hpp"
#include "qxbase/messages.h"
#include "qxbase/testing.hpp"
#include "support/qxtest.hpp"
#include "tabledb/records.hpp"

namespace {

using namespace dbtest;
using Item = std::array<int16_t, 18>;

// Builds an item the way the channel routines take it: 18 shorts, 36 bytes. The first 32 bytes are
// the dBASE field descriptor, with the name from byte 0, the type letter at 11, the width at 16
// and the decimals at 17. Shorts 16 and 17 stay 0 here; a read fills them with the item's start
// and its number.
Item make_item(const std::string &name, char letter, int width, int decimals = 0) {
  Item it{};
  unsigned char d[32] = {};
  // At most 11 bytes are copied because byte 11 holds the letter. A shorter name is followed by
  // the zeros d was filled with.
  std::memcpy(d, name.data(), std::min<std::size_t>(name.size(), 11));
  d[11] = static_cast<unsigned char>(letter);
  d[16] = static_cast<unsigned char>(width);
  d[17] = static_cast<unsigned char>(decimals);
  std::memcpy(it.data(), d, 32);
  return it;
}

// Takes 10 characters without trimming, so the tests also see the blanks that a read puts after a
// short name.
std::string item_name(const Item &it) {
  return std::string(reinterpret_cast<const char *>(it.data()), 10);
}

// Wraps the reference-argument routines so that a test can pass plain values and get one result
// back. Channels and file entries live in tables shared by the whole process, so each test has to
// leave them empty for the next one.
class DbaseChannels : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    // The header carries a date taken from the clock. With the clock fixed, tests can compare
    // whole files byte for byte.
    qxb::testing::set_fixed_time(2026, 3, 15, 10, 30, 0);
  }
  void TearDown() override {
    // Closing a free channel is a fatal misuse, but asking for option 6 of one just gives 0, so
    // the entry number is tested first. This also closes the channels of tests that stopped early
    // at a failed ASSERT.
    for (int32_t ch = 1; ch <= qxf::dbase::kChannels; ++ch)
      if (dbinfC(ch, 6) != 0) dbclosC(ch);
    qxtest::Test::TearDown();
  }
  std::string path(const std::string &name = "t.dbf") { return tmp / name; }

  // Gives the channel when the status is 0 and the status itself otherwise, so one number tells
  // both: above 0 is a usable channel, below 0 a refusal. The optional status argument gets the
  // raw status.
  int32_t open(const std::string &p, int32_t mode, int32_t *status = nullptr) {
    int32_t ch = -99, st = -99;
    dbopen_(&ch, p.data(), &mode, &st, p.size());
    if (status) *status = st;
    return st == 0 ? ch : st;
  }
  int32_t create(const std::string &p) {
    int32_t ch = -99, st = -99;
    dbcrea_(&ch, p.data(), &st, p.size());
    return st == 0 ? ch : st;
  }
  // The status starts at 99, so a routine that never set it could not pass for a success.
  int32_t write_item(int32_t ch, const Item &it, int32_t k) {
    int32_t st = 99;
    db4witm_(&ch, it.data(), &k, &st);
    return st;
  }
  int32_t read_item(int32_t ch, int32_t k, Item &it) {
    int32_t st = 99;
    db4ritm_(&ch, it.data(), &k, &st);
    return st;
  }
  // The text holds the fields only. The blank that comes before them in the file, as the record's
  // first byte, is added by the routine.
  int32_t write_record(int32_t ch, const std::string &text, int32_t n) {
    int32_t st = 99;
    dbwdat_(&ch, text.data(), &n, &st, text.size());
    return st;
  }
  // The text's length is the length of the field handed to the routine, and it decides how much of
  // the record comes back. Filling it with '#' first makes a position the routine leaves alone
  // show up in the comparison.
  int32_t read_record(int32_t ch, int32_t n, std::string &text, std::size_t len = 64) {
    int32_t st = 99;
    text.assign(len, '#');
    dbrdat_(&ch, text.data(), &n, &st, text.size());
    return st;
  }
  void close(int32_t ch) { dbclos_(&ch); }

  // A file of two fields (NAME C10, CODE N4) and two records.
  void make_two_by_two(const std::string &p) {
    // An ASSERT that fails in this helper ends only the helper, not the test that called it.
    const int32_t ch = create(p);
    ASSERT_GT(ch, 0);
    // The name is given in lower case on purpose: the file is expected to hold NAME. Both items
    // have to be written before the first record, since items are refused after that.
    ASSERT_EQ(write_item(ch, make_item("name", 'C', 10), 1), 0);
    ASSERT_EQ(write_item(ch, make_item("CODE", 'N', 4), 2), 0);
    // The text is 14 characters, 10 for NAME and 4 for CODE, with the number placed at column 11.
    ASSERT_EQ(write_record(ch, "first     0001", 1), 0);
    ASSERT_EQ(write_record(ch, "second    0002", 2), 0);
    close(ch);
  }
};

TEST_F(DbaseChannels, CreatedFileHasTheHeaderTerminatorRecordsAndEndMark) {
  make_two_by_two(path());
  Builder b;
  b.fields = {{"NAME", 'C', 10}, {"CODE", 'N', 4}};
  b.records = {" first     0001", " second    0002"};
  const Bytes got = read_bytes(path());
  EXPECT_EQ(got, b.bytes());
  // The header is 32 bytes, plus 32 for each of the two fields, plus 1 for the terminator: 97.
  EXPECT_EQ(le16(got, 8), 32 * 2 + 33);
  // A record is 1 leading byte plus 10 plus 4, so 15.
  EXPECT_EQ(le16(got, 10), 15);
  EXPECT_EQ(le32(got, 4), 2);
  EXPECT_EQ(got[32 * 2 + 32], 0x0D);
  EXPECT_EQ(got.back(), 0x1A);
  // 97 bytes of header, 30 of records and 1 end mark make 128.
  EXPECT_EQ(got.size(), 32u * 2 + 33 + 2 * 15 + 1);
  const Bytes cpg = read_bytes(tmp / "t.cpg");
  EXPECT_EQ(std::string(cpg.begin(), cpg.end()), "UTF-8");
}

// With no record written, the close still has to leave a complete file, with the end mark directly
// after the header.
TEST_F(DbaseChannels, EmptyCreatedFileEndsWithTerminatorAndEndMark) {
  const int32_t ch = create(path());
  ASSERT_GT(ch, 0);
  ASSERT_EQ(write_item(ch, make_item("A", 'C', 3), 1), 0);
  close(ch);
  Builder b;
  b.fields = {{"A", 'C', 3}};
  EXPECT_EQ(read_bytes(path()), b.bytes());
}

TEST_F(DbaseChannels, OpenedFileReadsBackHeaderItemsAndRecords) {
  make_two_by_two(path());
  const int32_t ch = open(path(), 1);
  ASSERT_GT(ch, 0);
  int32_t r = 0, l = 0, f = 0, st = 99;
  dbrhdr_(&ch, &r, &l, &f, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(l, 15);
  EXPECT_EQ(f, 2);
  Item it{};
  ASSERT_EQ(read_item(ch, 1, it), 0);
  EXPECT_EQ(item_name(it), "NAME      ");
  // Starts count from 1 and leave out the record's leading byte: NAME starts at 1 and CODE at 1 +
  // 10 = 11.
  EXPECT_EQ(it[16], 1);
  EXPECT_EQ(it[17], 1);
  ASSERT_EQ(read_item(ch, 2, it), 0);
  EXPECT_EQ(it[16], 11);
  EXPECT_EQ(it[17], 2);
  // An item number past the last gives -1, which is how a caller can find the end of the items.
  EXPECT_EQ(read_item(ch, 3, it), -1);
  std::string text;
  ASSERT_EQ(read_record(ch, 2, text, 14), 0);
  EXPECT_EQ(text, "second    0002");
  // Record numbers run from 1 to the count, so both 0 and 3 are outside this file of two.
  EXPECT_EQ(read_record(ch, 0, text), -1);
  EXPECT_EQ(read_record(ch, 3, text), -1);
  int32_t count = 0;
  // The count comes back twice, as the function's value and through the argument, and the two must
  // agree.
  EXPECT_EQ(dbrecs_(&ch, &count), 2);
  EXPECT_EQ(count, 2);
  // A longer field gets the record's text and blanks; a shorter one part of it.
  ASSERT_EQ(read_record(ch, 1, text, 20), 0);
  EXPECT_EQ(text, "first     0001      ");
  ASSERT_EQ(read_record(ch, 1, text, 5), 0);
  EXPECT_EQ(text, "first");
}

TEST_F(DbaseChannels, ItemCursorGivesTheSameStartsInAnyOrder) {
  const int32_t ch = create(path());
  ASSERT_EQ(write_item(ch, make_item("A", 'C', 3), 1), 0);
  ASSERT_EQ(write_item(ch, make_item("B", 'N', 5), 2), 0);
  ASSERT_EQ(write_item(ch, make_item("C", 'D', 8), 3), 0);
  // Each pair is an item number and its expected start: widths 3 and 5 give 1, 1 + 3 = 4 and 4 + 5
  // = 9. The order steps forward, repeats, steps back and jumps, because a start is a sum of the
  // widths before it and must not depend on where the last read left the cursor.
  const std::vector<std::pair<int, int>> order = {{1, 1}, {2, 4}, {3, 9}, {3, 9},
                                                  {2, 4}, {1, 1}, {3, 9}, {2, 4}};
  for (const auto &[k, start] : order) {
    Item it{};
    SCOPED_TRACE(k);
    ASSERT_EQ(read_item(ch, k, it), 0);
    EXPECT_EQ(it[16], start);
    EXPECT_EQ(it[17], k);
  }
}

TEST_F(DbaseChannels, SamePathOpenedTwiceSharesOneEntry) {
  make_two_by_two(path());
  const auto &t = qxf::dbase::tables();
  const int32_t a = open(path(), 1);
  const int32_t b = open(tmp / "T.DBF", 1);  // another spelling of the same file
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);
  const int32_t e = dbinfC(a, 6);
  // The two channels differ but point to one entry, and open_count holds the number of channels
  // using it.
  EXPECT_EQ(dbinfC(b, 6), e);
  EXPECT_EQ(t.entry[e].open_count, 2);
  // high_water is the highest entry number in use, and it drops back to 0 when the last entry is
  // released.
  EXPECT_EQ(t.high_water, e);
  close(a);
  EXPECT_EQ(t.entry[e].open_count, 1);
  std::string text;
  // Closing the first channel must not close the file under the second one.
  EXPECT_EQ(read_record(b, 1, text, 5), 0);
  close(b);
  EXPECT_EQ(t.entry[e].open_count, 0);
  EXPECT_EQ(t.high_water, 0);
}

TEST_F(DbaseChannels, UpdateOpenTurnsAReadOnlyEntryIntoAnUpdateEntry) {
  make_two_by_two(path());
  const int32_t ro = open(path(), 1);
  const int32_t rw = open(path(), 2);
  ASSERT_GT(ro, 0);
  ASSERT_GT(rw, 0);
  // The access mode belongs to the channel, while read_only belongs to the shared entry. The
  // second open makes the entry writable, yet the first channel still reports mode 1 and its write
  // is refused.
  EXPECT_EQ(dbinfC(ro, 1), 1);
  EXPECT_EQ(dbinfC(rw, 1), 2);
  EXPECT_FALSE(qxf::dbase::tables().entry[dbinfC(rw, 6)].read_only);
  EXPECT_EQ(write_record(ro, "nope      0000", 3), -1);
  EXPECT_EQ(write_record(rw, "third     0003", 3), 0);
  // The read-only channel shares the counts and sees the new record.
  std::string text;
  EXPECT_EQ(read_record(ro, 3, text, 14), 0);
  EXPECT_EQ(text, "third     0003");
  close(rw);
  close(ro);
  const Bytes got = read_bytes(path());
  EXPECT_EQ(le32(got, 4), 3);
  // One more record of 15 bytes: 97 + 45 + 1 = 143.
  EXPECT_EQ(got.size(), 97u + 3 * 15 + 1);
  EXPECT_EQ(got.back(), 0x1A);
}

TEST_F(DbaseChannels, ItemsCannotBeWrittenOnceTheFileHoldsRecords) {
  const int32_t ch = create(path());
  ASSERT_EQ(write_item(ch, make_item("A", 'C', 3), 1), 0);
  ASSERT_EQ(write_record(ch, "abc", 1), 0);
  // Another item would lengthen both the header and every record, so the record already in the
  // file would no longer be where its number says.
  EXPECT_EQ(write_item(ch, make_item("B", 'C', 3), 2), -1);
  EXPECT_EQ(dbinfC(ch, 3), 1);
}

TEST_F(DbaseChannels, RewritingAnItemOrARecordKeepsTheCounts) {
  const int32_t ch = create(path());
  ASSERT_EQ(write_item(ch, make_item("A", 'C', 3), 1), 0);
  ASSERT_EQ(write_item(ch, make_item("B", 'C', 4), 2), 0);
  ASSERT_EQ(write_item(ch, make_item("A2", 'C', 6), 1), 0);  // replaces item 1
  EXPECT_EQ(dbinfC(ch, 3), 2);
  // The record length follows the replaced width: 1 + 6 + 4 = 11, not 1 + 3 + 4. Replacing an item
  // must take its old width out of the sum.
  EXPECT_EQ(dbinfC(ch, 2), 1 + 6 + 4);
  // Items may be replaced or added right after the last one. Number 4 would leave a hole after
  // item 2, and numbers start at 1.
  EXPECT_EQ(write_item(ch, make_item("GAP", 'C', 1), 4), -1);  // item 3 missing
  EXPECT_EQ(write_item(ch, make_item("ZERO", 'C', 1), 0), -1);
  ASSERT_EQ(write_record(ch, "one", 1), 0);
  ASSERT_EQ(write_record(ch, "uno", 1), 0);
  EXPECT_EQ(dbinfC(ch, 4), 1);
  ASSERT_EQ(write_record(ch, "three", 3), 0);  // past the end: the count follows n
  EXPECT_EQ(dbinfC(ch, 4), 3);
  close(ch);
  const Bytes got = read_bytes(path());
  EXPECT_EQ(le32(got, 4), 3);
  EXPECT_EQ(le16(got, 10), 11);
  EXPECT_EQ(std::string(got.begin() + 32, got.begin() + 34), "A2");
  // Record 1 starts right after the 97 header bytes and fills 11. The second text replaced the
  // first and was padded with blanks to the full length.
  EXPECT_EQ(std::string(got.begin() + 97, got.begin() + 108), " uno       ");
  EXPECT_EQ(got.size(), 97u + 3 * 11 + 1);
}

TEST_F(DbaseChannels, ExtraHeaderByteIsReadAndKeptByWrites) {
  Builder b;
  b.fields = {{"A", 'C', 2}};
  b.records = {" ab"};
  // One more byte after the terminator makes the header 66 bytes instead of the 65 that one field
  // needs. Records must therefore be placed by the length stored in the header, not by one worked
  // out from the number of fields.
  b.extra = 1;
  b.write(path());
  const int32_t ch = open(path(), 2);
  ASSERT_GT(ch, 0);
  std::string text;
  ASSERT_EQ(read_record(ch, 1, text, 2), 0);
  EXPECT_EQ(text, "ab");
  ASSERT_EQ(write_record(ch, "cd", 2), 0);
  close(ch);
  Builder expect = b;
  expect.records = {" ab", " cd"};
  const Bytes got = read_bytes(path());
  EXPECT_EQ(le16(got, 8), 32 + 34);
  EXPECT_EQ(got, expect.bytes());
}

TEST_F(DbaseChannels, ImpossibleHeaderDatesAreRefused) {
  Builder b;
  b.fields = {{"A", 'C', 2}};
  b.month = 0;
  b.write(path());
  int32_t st = 0;
  // A header that can't be accepted gives -3, while a file that isn't there gives -1 below.
  EXPECT_EQ(open(path(), 1, &st), -3);
  EXPECT_EQ(st, -3);
  // The refused open must give back its entry and its channel, or repeated failures would use up
  // the tables.
  EXPECT_EQ(qxf::dbase::tables().high_water, 0);
  EXPECT_EQ(dbinfC(1, 6), 0);
  EXPECT_EQ(open(tmp / "none.dbf", 1), -1);
  // Twelve bytes are fewer than the 32 that come before the field descriptors.
  write_bytes(path("short.dbf"), Bytes(12, 3));
  EXPECT_EQ(open(path("short.dbf"), 1), -3);
}

TEST_F(DbaseChannels, HeaderWritesAreRefusedOutsideTheYearRangeAndOnReadOnlyChannels) {
  make_two_by_two(path());
  const Bytes before = read_bytes(path());
  const int32_t ro = open(path(), 1);
  EXPECT_EQ(dbwhdrC(ro, 9, 9, 9), -1);
  const int32_t rw = open(path(), 2);
  // The year comes from the clock, so moving it to 2200 is what makes the next header write fail.
  // Its -2 differs from the -1 of a read-only channel.
  qxb::testing::set_fixed_time(2200, 1, 1);
  EXPECT_EQ(dbwhdrC(rw, 9, 9, 9), -2);
  close(rw);
  close(ro);
  // The counts of 9 passed above would show in the file had either call written anything. The
  // closes also run with the clock at 2200 and must leave the bytes alone, since nothing was
  // changed.
  EXPECT_EQ(read_bytes(path()), before);
}

TEST_F(DbaseChannels, ItemRecordsConvertToItemsFileRecordsAndBack) {
  Item it = make_item("road_id", 'N', 12, 3);
  // The start and the item number are set by hand here, as a read from a channel would set them.
  it[16] = 5;
  it[17] = 2;
  qxf::tav::ItmRec r;
  // A pattern that is neither 0 nor -1 shows any byte the conversion fails to set, including those
  // expected to be 0.
  std::memset(&r, 0x55, sizeof r);
  int32_t st = 99;
  dbditm_(it.data(), reinterpret_cast<int16_t *>(&r), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(r.item_name(), "ROAD_ID");
  EXPECT_EQ(std::string(r.name, 16), "ROAD_ID         ");
  EXPECT_EQ(r.width, 12);
  EXPECT_EQ(r.output_width, 12);
  EXPECT_EQ(r.decimals, 3);
  EXPECT_EQ(r.type, 4);
  EXPECT_EQ(r.start, 5);
  EXPECT_EQ(r.ordinal, 2);
  EXPECT_EQ(r.carried4, -1);  // offset 18
  EXPECT_EQ(r.carried1, 4);   // 22
  EXPECT_EQ(r.minus24, -1);
  EXPECT_EQ(r.carried2, 1);   // 32
  EXPECT_EQ(r.carried3, -1);  // 34
  EXPECT_EQ(r.carried5, -1);  // 36
  EXPECT_EQ(r.carried6, -1);  // 38
  EXPECT_EQ(r.minus40, -1);
  EXPECT_EQ(std::string(r.alternate, 16), std::string(16, ' '));
  EXPECT_EQ(r.minus74, -1);
  EXPECT_EQ(r.minus76, -1);
  EXPECT_EQ(r.minus110, -1);
  EXPECT_EQ(r.minus112, -1);
  EXPECT_EQ(r.minus116, 0);  // every byte not named is 0
  for (unsigned char z : r.zero118) EXPECT_EQ(z, 0);

  Item back{};
  // Filled with a pattern for the same reason: the name's unused bytes must become zeros, not
  // blanks as in the items-file record.
  back.fill(0x77);
  dbeitm_(back.data(), reinterpret_cast<const int16_t *>(&r), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(back.data()), 11),
            std::string("ROAD_ID\0\0\0\0", 11));
  const auto *d = reinterpret_cast<const unsigned char *>(back.data());
  EXPECT_EQ(d[11], 'N');
  EXPECT_EQ(d[16], 12);
  EXPECT_EQ(d[17], 3);
  EXPECT_EQ(back[16], 5);
  EXPECT_EQ(back[17], 2);
}

TEST_F(DbaseChannels, ItemTypesMapToLettersBothWays) {
  struct Case {
    char letter;
    int type;
  };
  // Letters map to fewer types than there are: both numeric letters give 4, and L, M and the
  // unknown Q are taken as text, type 2.
  for (const Case c : {Case{'C', 2}, Case{'D', 1}, Case{'F', 4}, Case{'L', 2}, Case{'M', 2},
                       Case{'N', 4}, Case{'Q', 2}}) {
    Item it = make_item("X", c.letter, 4);
    qxf::tav::ItmRec r{};
    EXPECT_EQ(dbditmC(it.data(), reinterpret_cast<int16_t *>(&r)), 0);
    EXPECT_EQ(r.type, c.type) << c.letter;
  }
  struct Back {
    int type, width, output_width, decimals;
    char letter;
    int stored_width, stored_decimals;
  };
  // Types 3 to 6 are stored as digits, so the field gets the output width: type 5 with width 4 and
  // output width 11 becomes N 11. A date keeps 8 although its output width is 10, and decimals of
  // -1 are stored as 0. Since N reads back as type 4, types 3, 5 and 6 don't survive the round
  // trip.
  for (const Back c : {Back{1, 8, 10, -1, 'D', 8, 0}, Back{2, 30, 30, -1, 'C', 30, 0},
                       Back{3, 6, 6, -1, 'N', 6, 0}, Back{4, 9, 9, 2, 'N', 9, 2},
                       Back{5, 4, 11, -1, 'N', 11, 0}, Back{6, 8, 18, 5, 'N', 18, 5}}) {
    qxf::tav::ItmRec r = qxf::tav::blank_itmrec();
    std::memcpy(r.name, "ITEM", 4);
    r.type = static_cast<int16_t>(c.type);
    r.width = static_cast<int16_t>(c.width);
    r.output_width = static_cast<int16_t>(c.output_width);
    r.decimals = static_cast<int16_t>(c.decimals);
    Item it{};
    ASSERT_EQ(dbeitmC(it.data(), reinterpret_cast<const int16_t *>(&r)), 0) << c.type;
    const auto *d = reinterpret_cast<const unsigned char *>(it.data());
    EXPECT_EQ(d[11], c.letter);
    EXPECT_EQ(d[16], c.stored_width);
    EXPECT_EQ(d[17], c.stored_decimals);
  }
}

TEST_F(DbaseChannels, ConversionsRefuseWhatARecordCannotHold) {
  Item term{};
  // 0x0D in the first byte is the mark that ends the field descriptors, so this is not an item.
  reinterpret_cast<unsigned char *>(term.data())[0] = 0x0D;
  qxf::tav::ItmRec r = qxf::tav::blank_itmrec();
  EXPECT_EQ(dbditmC(term.data(), reinterpret_cast<int16_t *>(&r)), -1);

  // Each case breaks one limit: a name can't be empty or longer than 10 characters, the type must
  // be one of 1 to 6, and the width must fit in the descriptor's single byte, which 320 does not.
  struct Bad {
    std::string name;
    int type, width;
  };
  for (const Bad &b :
       {Bad{"", 2, 5}, Bad{"ELEVENCHARS", 2, 5}, Bad{"OK", 7, 5}, Bad{"WIDE", 2, 320}}) {
    SCOPED_TRACE(b.name);
    qxf::tav::ItmRec rec = qxf::tav::blank_itmrec();
    std::memcpy(rec.name, b.name.data(), b.name.size());
    rec.type = static_cast<int16_t>(b.type);
    rec.width = rec.output_width = static_cast<int16_t>(b.width);
    Item it{};
    it.fill(0x11);
    EXPECT_EQ(dbeitmC(it.data(), reinterpret_cast<const int16_t *>(&rec)), -1);
    // A refusal must come before the first byte is stored, so the caller's item keeps its old
    // contents.
    EXPECT_EQ(it[0], 0x11);  // untouched
  }
}

TEST_F(DbaseChannels, MisuseIsFatalWithTheRoutinesTag) {
  make_two_by_two(path());
  struct Case {
    std::string tag, text;
    std::function<void()> call;
  };
  // The helper has closed its file, so no channel is open and 7 is free.
  const int32_t free_ch = 7;
  const std::vector<Case> cases = {
      {"DBOPEN", "Illegal access code 3", [&] { open(path(), 3); }},
      {"DBCLOS", "Attempting to close channel 7, which isn't open.", [&] { close(free_ch); }},
      {"DBRHDR", "Attempting to read channel 7, which isn't open.",
       [&] { dbrhdrC(free_ch, nullptr, nullptr, nullptr); }},
      {"DBWHDR", "Attempting to read channel 7, which isn't open.",
       [&] { dbwhdrC(free_ch, 0, 0, 0); }},
      {"DB4RITM", "Attempting to read channel 7, which isn't open.",
       [&] {
         Item it;
         dbritmC(free_ch, it.data(), 1);
       }},
      {"IWRITE", "Attempting to write channel 7, which isn't open.",
       [&] {
         Item it{};
         dbwitmC(free_ch, it.data(), 1);
       }},
      {"DBRDAT", "Attempting to read channel 7, which isn't open.",
       [&] {
         std::string t;
         read_record(free_ch, 1, t);
       }},
      {"IWRITE", "Attempting to write channel 7, which isn't open.",
       [&] { write_record(free_ch, "x", 1); }},
      {"DBINF", "Illegal option 7", [&] { dbinfC(1, 7); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag + ": " + c.text);
    // Cleared before each call so that the last message can only come from the case being tried.
    qxb::testing::clear_messages();
    c.call();
    EXPECT_NE(qxb_last_call_fatal(), 0);
    ASSERT_FALSE(qxb::testing::messages().empty());
    EXPECT_EQ(qxb::testing::messages().back().severity, 5);
    EXPECT_EQ(qxb::testing::messages().back().tag, c.tag);
    EXPECT_EQ(qxb::testing::messages().back().text, c.text);
  }
  EXPECT_EQ(dbinfC(free_ch, 6), 0);  // asking about a free channel is not misuse
}

TEST_F(DbaseChannels, SixtyChannelsThenNoFreeChannel) {
  std::vector<int32_t> channels;
  for (int i = 0; i < 60; ++i) {
    const int32_t ch = create(path("f" + std::to_string(i) + ".dbf"));
    // Channels are given out from 1 upwards, the lowest free one first.
    ASSERT_EQ(ch, i + 1);
    channels.push_back(ch);
  }
  EXPECT_EQ(create(path("more.dbf")), -2);
  // This file already has an entry, but sharing an entry still takes a channel of its own, so the
  // open fails too.
  EXPECT_EQ(open(path("f0.dbf"), 1), -2);
  EXPECT_EQ(qxf::dbase::tables().high_water, 60);
  // Closing one frees its channel and its entry for the next file.
  close(channels[10]);
  // channels[10] was channel 11, since the vector counts from 0. That is the only free one, so the
  // next file must get it.
  EXPECT_EQ(create(path("again.dbf")), 11);
  EXPECT_EQ(dbinfC(11, 6), 11);
}

TEST_F(DbaseChannels, CreatingAPathThatIsOpenIsRefused) {
  make_two_by_two(path());
  const int32_t ch = open(path(), 1);
  ASSERT_GT(ch, 0);
  // Creating would wipe the file under the channel that reads it. The reads after this show that
  // the refusal left the file and the channel as they were.
  EXPECT_EQ(create(path()), -1);
  std::string text;
  EXPECT_EQ(read_record(ch, 2, text, 6), 0);
  EXPECT_EQ(text, "second");
}

TEST_F(DbaseChannels, InformationOptionsDescribeTheChannel) {
  const int32_t ch = create(path());
  ASSERT_EQ(write_item(ch, make_item("A", 'C', 3), 1), 0);
  // A created channel has mode 2, the same as one opened for update. Option 2 is the record length
  // with its leading byte, 1 + 3 = 4; options 3 and 4 count items and records, and 6 is the number
  // of the shared entry.
  EXPECT_EQ(dbinfC(ch, 1), 2);
  EXPECT_EQ(dbinfC(ch, 2), 4);
  EXPECT_EQ(dbinfC(ch, 3), 1);
  EXPECT_EQ(dbinfC(ch, 4), 0);
  EXPECT_EQ(dbinfC(ch, 5), 1);
  EXPECT_EQ(dbinfC(ch, 6), 1);
  close(ch);
  const int32_t ro = open(path(), 1);
  EXPECT_EQ(dbinfC(ro, 1), 1);
  EXPECT_EQ(dbinfC(ro, 5), 0);
}

TEST_F(DbaseChannels, FilesAreCopiedRenamedTestedAndDeletedByName) {
  make_two_by_two(path());
  EXPECT_EQ(dbexisC(path().c_str()), 1);
  EXPECT_EQ(dbcopyC(path().c_str(), path("copy.dbf").c_str()), 0);
  EXPECT_EQ(read_bytes(path("copy.dbf")), read_bytes(path()));
  EXPECT_EQ(dbrenaC(path("copy.dbf").c_str(), path("moved.dbf").c_str()), 0);
  EXPECT_EQ(dbexisC(path("copy.dbf").c_str()), 0);
  int32_t exists = 0;
  const std::string moved = path("moved.dbf");
  dbexis_(moved.data(), &exists, moved.size());
  // The reference-argument routine reports an existing file as -1, while its twin returns 1, so
  // callers can't compare the two results directly.
  EXPECT_EQ(exists, -1);
  EXPECT_EQ(dbdeleC(moved.c_str()), 0);
  EXPECT_EQ(dbexisC(moved.c_str()), 0);
  EXPECT_NE(dbdeleC(moved.c_str()), 0);
}

TEST_F(DbaseChannels, TwinsPassValuesAndReturnStatuses) {
  int32_t ch = 0;
  ASSERT_EQ(dbcreaC(&ch, path().c_str()), 0);
  Item it = make_item("NAME", 'C', 6);
  EXPECT_EQ(dbwitmC(ch, it.data(), 1), 0);
  EXPECT_EQ(dbwdatC(ch, "abc", 1), 0);  // padded with blanks
  dbflusC(ch);
  dbclosC(ch);
  int32_t ro = 0;
  ASSERT_EQ(dbopenC(&ro, path().c_str(), 1), 0);
  int32_t r = 0, l = 0, f = 0;
  EXPECT_EQ(dbrhdrC(ro, &r, &l, &f), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(l, 7);
  EXPECT_EQ(f, 1);
  // The twin is given no length, so the caller's buffer must hold the whole record and the zero
  // that ends it: here 6 + 1 bytes of the 8.
  char rec[8];
  std::memset(rec, '#', sizeof rec);
  EXPECT_EQ(dbrdatC(ro, rec, 1), 0);
  EXPECT_STREQ(rec, "abc   ");
  Item back{};
  EXPECT_EQ(dbritmC(ro, back.data(), 1), 0);
  EXPECT_EQ(item_name(back), "NAME      ");
  EXPECT_EQ(dbopenC(&ch, path("none.dbf").c_str(), 1), -1);
  dbwaitC(1, 2);
  dbinitC();
}

TEST_F(DbaseChannels, FailedWritesReturnTheirStatusAndCountNothing) {
  const int32_t ch = create(path());
  ASSERT_EQ(write_item(ch, make_item("A", 'C', 3), 1), 0);
  ASSERT_EQ(write_record(ch, "abc", 1), 0);
  // Makes the transfer underneath fail with -2. The write must hand that status on unchanged and
  // raise the record count only after a success.
  qxb::testing::fail_call("mxferb_", 1, -2);
  EXPECT_EQ(write_record(ch, "def", 2), -2);
  EXPECT_EQ(dbinfC(ch, 4), 1);
  close(ch);
  Builder b;
  b.fields = {{"A", 'C', 3}};
  b.records = {" abc"};
  // The close writes the header from the counts, so the file must come out as if the second write
  // had never been tried.
  EXPECT_EQ(read_bytes(path()), b.bytes());
}

TEST_F(DbaseChannels, FailedReopenForUpdateLeavesTheEntryReadOnly) {
  make_two_by_two(path());
  const int32_t ro = open(path(), 1);
  ASSERT_GT(ro, 0);
  // The shared entry has to be opened again for update, and that is the step made to fail. Its -3
  // reaches the caller as -1.
  qxb::testing::fail_call("mopen_", 1, -3);
  int32_t st = 0;
  open(path(), 2, &st);
  EXPECT_EQ(st, -1);
  const auto &e = qxf::dbase::tables().entry[dbinfC(ro, 6)];
  EXPECT_TRUE(e.read_only);
  // The failed open must not leave its share counted, or the entry would stay in use after the
  // last channel closed.
  EXPECT_EQ(e.open_count, 1);
  std::string text;
  EXPECT_EQ(read_record(ro, 1, text, 5), 0);
  EXPECT_EQ(text, "first");
}

TEST_F(DbaseChannels, RandomlyDamagedFilesGiveStatusesThroughChannels) {
  make_two_by_two(path("good.dbf"));
  const Bytes good = read_bytes(path("good.dbf"));
  // A fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 rng(99);
  for (int round = 0; round < 200; ++round) {
    Bytes bad = good;
    for (int h = 0; h < 4; ++h) bad[rng() % bad.size()] = static_cast<unsigned char>(rng());
    // About one round in three also cuts the file short, possibly to nothing.
    if (rng() % 3 == 0) bad.resize(rng() % bad.size());
    write_bytes(path(), bad);
    int32_t st = 0;
    const int32_t ch = open(path(), 1, &st);
    // A refusal is a good result here. Only files whose damage got past the open are read further.
    if (st != 0) continue;
    const int32_t fields = dbinfC(ch, 3), records = dbinfC(ch, 4);
    // The counts come from a damaged header and may be huge, so at most 40 items and 40 records
    // are tried.
    for (int32_t k = 1; k <= std::min(fields, 40); ++k) {
      Item it{};
      read_item(ch, k, it);
      qxf::tav::ItmRec r{};
      dbditmC(it.data(), reinterpret_cast<int16_t *>(&r));
    }
    for (int32_t n = 1; n <= std::min(records, 40); ++n) {
      std::string text;
      // The field is much longer than a record of the undamaged file. Statuses are ignored on
      // purpose, as the test only asks that each call returns.
      read_record(ch, n, text, 300);
    }
    close(ch);
  }
  SUCCEED();
}

}  // namespace
