// Records, values and searches of the second access path: selection sets,
// the binary search that narrows to the first equal key, the circular
// linear search with its own position and the related-record cache (a
// stand-in that serves one slot), the value codec's differences, the empty
// record and the item lookup.
#include <chrono>
#include <cmath>
#include <cstring>

#include "qxbase/memory.h"
#include "qxfeat/relate.h"
#include "qxfeat/index.h"
#include "support/files.hpp"
#include "tvx_fixture.hpp"

namespace {

using namespace tvx_test;

// Checks reading, writing, searching and value coding of the tvx routines on short key sequences,
// so that the expected record numbers can be counted by hand. The helpers bin and lin call the two
// searches and decode the record that a match delivers; found is -1 for a match and 0 for none.
// The searches read through the channel, so its selection set and the deletions in its scratch
// change what they find. A selection has to be set before the open that is to receive it.
class TvxRecordsTest : public TvxTest {
 protected:
  void TearDown() override {
    // The cache is switched without naming a channel, so it is turned off here even when a test
    // stops early.
    disable_rqs_();
    TvxTest::TearDown();
  }
  // KEYS with K holding these keys in record order.
  void keys(std::initializer_list<int32_t> k) { make_table(rows(k)); }
  struct Search {
    // Neither of the two answers, so a search that does not set it is noticed.
    int32_t found = 9;
    int32_t record = 0;
    Row row;
  };
  Search bin(int32_t ch, double key, int32_t count) {
    Search s;
    Desc d = desc(ch, "K");
    Record rec{};
    Field<320> text;
    tvxbin_(&ch, &key, text.data, d.data(), &count, &s.found, &s.record, rec.data(), text.size());
    // Without a match the buffer may hold nothing useful, so row keeps its defaults.
    if (s.found == -1) s.row = decode(ch, rec);
    return s;
  }
  Search lin(int32_t ch, double key, int32_t count, int32_t from) {
    Search s;
    // The record number goes in as the start and comes out as the result. A start of 0 means the
    // position that the path itself remembers.
    s.record = from;
    Desc d = desc(ch, "K");
    Record rec{};
    Field<320> text;
    tvxlin_(&ch, &key, text.data, d.data(), &count, &s.found, &s.record, rec.data(), text.size());
    if (s.found == -1) s.row = decode(ch, rec);
    return s;
  }
};

TEST_F(TvxRecordsTest, SelectionSetsHideRecordsAndTakeInAppendedOnes) {
  keys({1, 2, 2, 2, 3, 5, 8});
  select_records({3, 4});
  const Opened r = tvx_open(12);
  ASSERT_EQ(r.status, 0);
  // The provider is asked once, during the open.
  EXPECT_EQ(g_selection_calls, 1);
  Row row;
  EXPECT_EQ(tvx_get(r.channel, 2, &row), -3) << "outside the set";
  EXPECT_EQ(row.k, 2) << "the record is delivered all the same";
  EXPECT_EQ(tvx_get(r.channel, 3, &row), 0);
  // Writes and deletions outside the set are refused with -2, while a read answers -3 and still
  // fills the buffer.
  EXPECT_EQ(tvx_put(r.channel, 2, rows({99})[0]), -2);
  EXPECT_EQ(tvx_del(r.channel, 2), -2);
  // The engine's read ignores the set, so it can show that record 2 is unchanged.
  EXPECT_EQ(get(r.channel, 2, &row), 0);
  EXPECT_EQ(row.k, 2) << "nothing written";
  // Key 2 stands in records 2, 3 and 4; record 2 is hidden, so 3 is the first that counts.
  const Search s = bin(r.channel, 2, 7);
  EXPECT_EQ(s.found, -1);
  EXPECT_EQ(s.record, 3) << "the first equal record in the set";
  // Record 8 is new and lies in no set yet; the write adds it, where an existing record outside
  // would be refused.
  EXPECT_EQ(tvx_put(r.channel, 8, rows({9})[0]), 0);
  EXPECT_EQ(tvx_count(r.channel), 8);
  EXPECT_EQ(tvx_get(r.channel, 8), 0) << "an appended record joins the set";
  tvxcls_(&r.channel);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(TvxRecordsTest, WithoutAProviderEveryRecordIsVisible) {
  keys({1, 2, 3});
  const Opened r = tvx_open(2);
  for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(tvx_get(r.channel, n), 0) << n;
  EXPECT_EQ(tvx_get(r.channel, 4), -1) << "past the end";
  EXPECT_EQ(tvx_get(r.channel, 0), -1);
  EXPECT_EQ(tvx_del(r.channel, 1), -1) << "no scratch";
  tvxcls_(&r.channel);
}

TEST_F(TvxRecordsTest, AReadOnlyChannelsDataFileRefusesTheWrite) {
  keys({1, 2});
  const Opened r = tvx_open(1);
  // Only the sign is checked, as the refusal comes from the data file and not from a check of the
  // channel.
  EXPECT_LT(tvx_put(r.channel, 1, rows({7})[0]), 0);
  tvxcls_(&r.channel);
  EXPECT_EQ(table_rows(), rows({1, 2}));
}

TEST_F(TvxRecordsTest, BinarySearchNarrowsToTheFirstEqualKey) {
  keys({1, 2, 2, 2, 3, 5, 8});
  const Opened r = tvx_open(12);
  struct Case {
    double key;
    int32_t found, record;
  };
  // Key 2 must give record 2, the first of three equals. A missing key gives the first record with
  // a greater key, so 4 stops at record 6 with key 5; 9 is above all of them and stays at the last
  // record, 7.
  for (const Case &c : {Case{2, -1, 2}, Case{4, 0, 6}, Case{9, 0, 7}, Case{1, -1, 1},
                        Case{8, -1, 7}, Case{0, 0, 1}}) {
    const Search s = bin(r.channel, c.key, 7);
    EXPECT_EQ(s.found, c.found) << c.key;
    EXPECT_EQ(s.record, c.record) << c.key;
    if (c.found == -1) {
      EXPECT_EQ(s.row.k, int32_t(c.key));
    }
  }
  EXPECT_EQ(bin(r.channel, 2, 0).found, 0) << "no records";
  // Record 4 is the middle of 1 to 7 and so a natural first probe. Once deleted it gives no key to
  // compare, yet key 5 in record 6 must be found.
  ASSERT_EQ(tvx_del(r.channel, 4), 0);
  const Search s = bin(r.channel, 5, 7);
  EXPECT_EQ(s.found, -1) << "a deleted probe is passed over";
  EXPECT_EQ(s.record, 6);
  tvxcls_(&r.channel);
}

// Deleted records at the probes never hide a key that is present: the
// search looks below a run of deleted probes and at the top of the range.
TEST_F(TvxRecordsTest, BinarySearchFindsKeysPastARunOfDeletedRecords) {
  keys({10, 20, 25, 30, 50, 50, 70});
  const Opened r = tvx_open(12);
  // With 2 and 3 gone, key 10 is left alone below the run and 30 right above it, so the search
  // must try both sides.
  ASSERT_EQ(tvx_del(r.channel, 2), 0);
  ASSERT_EQ(tvx_del(r.channel, 3), 0);
  struct Case {
    double key;
    int32_t found, record;
  };
  for (const Case &c : {Case{30, -1, 4}, Case{10, -1, 1}, Case{50, -1, 5}, Case{70, -1, 7},
                        Case{40, 0, 5}, Case{5, 0, 1}}) {
    const Search s = bin(r.channel, c.key, 7);
    EXPECT_EQ(s.found, c.found) << c.key;
    EXPECT_EQ(s.record, c.record) << c.key;
    if (c.found == -1) {
      EXPECT_EQ(s.row.k, int32_t(c.key));
    }
  }
  tvxcls_(&r.channel);
}

// The keys 4, 7, 4, 9, 4 put three matches around the others, so each start leads to a different
// record.
TEST_F(TvxRecordsTest, LinearSearchIsCircularFromItsOwnPosition) {
  keys({4, 7, 4, 9, 4});
  const Opened r = tvx_open(2);
  Search s = lin(r.channel, 4, 5, 0);
  EXPECT_EQ(s.found, -1);
  const int32_t first = s.record;
  // Starting from the remembered position tests that record first, so a match is not stepped over.
  EXPECT_EQ(lin(r.channel, 4, 5, 0).record, first) << "the same record again";
  s = lin(r.channel, 4, 5, 4);
  EXPECT_EQ(s.record, 5);
  s = lin(r.channel, 4, 5, 6);
  EXPECT_EQ(s.record, 1) << "past the last record the search starts at 1";
  // From 5 the search goes on through 1, 2 and 3 before it meets key 9 in record 4.
  s = lin(r.channel, 9, 5, 5);
  EXPECT_EQ(s.record, 4) << "wrapping past the last record";
  s = lin(r.channel, 6, 5, 2);
  EXPECT_EQ(s.found, 0);
  EXPECT_EQ(s.record, 2) << "no match: the start";
  // The engine's own search keeps its own position.
  Desc d = desc(r.channel, "K");
  Record rec{};
  Field<320> text;
  double key = 9;
  int32_t count = 5, found = 0, at = 0;
  tavlin_(&r.channel, &key, text.data, d.data(), &count, &found, &at, rec.data(), text.size());
  EXPECT_EQ(at, 4);
  // The failed search left the path at record 2, so the next 4 is in record 3. Had the engine's
  // search moved it to 4, the answer would be 5.
  EXPECT_EQ(lin(r.channel, 4, 5, 0).record, 3) << "the path's position stayed on 2";
  tvxcls_(&r.channel);
}

TEST_F(TvxRecordsTest, TheCacheHoldsTheFirstKeysAndIsSwitchedOffByAFailedFill) {
  keys({5, 6, 7, 8, 9, 10});
  const Opened r = tvx_open(12);
  enable_rqs_();
  // This search fills the cache with the six keys.
  Search s = lin(r.channel, 9, 6, 1);
  EXPECT_EQ(s.found, -1);
  EXPECT_EQ(s.record, 5);
  // The slot the search filled: asked again it is no longer fresh.
  int32_t count = 6, width = 8, list = 0, entries = 0, fresh = 9;
  // The result 1 means a slot was served; fresh is 0 because its list was filled by the search
  // before.
  ASSERT_EQ(rqsearch_(&r.channel, &count, &width, &list, &entries, &fresh), 1);
  EXPECT_EQ(fresh, 0);
  ASSERT_EQ(entries, 6);
  for (int32_t i = 1; i <= entries; ++i) {
    double v = 0;
    int32_t st = 0;
    memget_(&list, &i, &v, &st);
    // The keys start at 5, so entry 1 holds 5 and entry 6 holds 10.
    EXPECT_EQ(v, i + 4) << i;
  }
  // Found from the cache: the record is still read into the buffer.
  ASSERT_EQ(tvx_put(r.channel, 2, rows({60})[0]), 0);
  s = lin(r.channel, 6, 6, 1);
  EXPECT_EQ(s.found, -1);
  EXPECT_EQ(s.record, 2) << "the cache's key, not the record's";
  EXPECT_EQ(s.row.k, 60);
  // Switching off and on again drops the old list, so the next search has to fill a new one.
  disable_rqs_();

  enable_rqs_();
  // The fill reads every record, and the deleted record 3 makes it fail.
  ASSERT_EQ(tvx_del(r.channel, 3), 0);
  s = lin(r.channel, 8, 6, 1);
  EXPECT_EQ(rqsearch_(&r.channel, &count, &width, &list, &entries, &fresh), 0)
      << "a record of the fill cannot be read: the cache is off";
  EXPECT_EQ(s.found, -1);
  EXPECT_EQ(s.record, 4) << "the search goes on without the cache";
  tvxcls_(&r.channel);
}

TEST_F(TvxRecordsTest, ValuesDecodeAndEncodeWithThePathsDifferences) {
  Record rec{};
  rec.fill(' ');
  const int32_t len = 40;
  int32_t st = 9;
  double v = 0;
  Field<320> text;
  std::memcpy(rec.data(), "1234.500", 8);
  // Descriptors begin with the start byte, the width and the type; this one covers bytes 1 to 8.
  const int32_t date[5] = {1, 8, 1, -1, 8};
  tvxdec_(rec.data(), &len, date, &v, text.data, &st, text.size());
  EXPECT_EQ(st, 0) << "a date holding a point reads as a number";
  EXPECT_DOUBLE_EQ(v, 1234.5);
  tavdec_(rec.data(), &len, date, &v, text.data, &st, text.size());
  EXPECT_EQ(st, -2) << "where the engine refuses it";
  // Blanks in a date item are no error and read as 0.
  std::memcpy(rec.data(), "        ", 8);
  tvxdec_(rec.data(), &len, date, &v, text.data, &st, text.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(v, 0.0);
  const int32_t related[5] = {-1000001, 4, 5, -1, 4};
  tvxdec_(rec.data(), &len, related, &v, text.data, &st, text.size());
  EXPECT_EQ(st, -1) << "only items of the record";

  const int32_t b2[5] = {11, 2, 5, -1, 6};
  // A known value in the item shows whether a refused write leaves it alone.
  const int16_t before = 77;
  std::memcpy(rec.data() + 10, &before, 2);
  // Above 32767, the largest value of a two-byte integer.
  double big = 40000;
  tvxenc_(b2, &big, text.data, &len, rec.data(), &st, text.size());
  EXPECT_EQ(st, -1);
  int16_t after = 0;
  std::memcpy(&after, rec.data() + 10, 2);
  EXPECT_EQ(after, 77) << "the item is unchanged";
  const int32_t i5[5] = {21, 5, 3, -1, 5};
  // The value is rounded to fit the item: 12345.6 becomes 12346.
  double x = 12345.6;
  tvxenc_(i5, &x, text.data, &len, rec.data(), &st, text.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(rec.data() + 20, 5), "12346");
  // Six digits do not fit five columns; the item must keep the 12346 from before.
  x = 123456;
  tvxenc_(i5, &x, text.data, &len, rec.data(), &st, text.size());
  EXPECT_EQ(st, -1);
  EXPECT_EQ(std::string(rec.data() + 20, 5), "12346");
  const int32_t n1[5] = {30, 1, 4, -1, 1};
  x = 12;
  tvxenc_(n1, &x, text.data, &len, rec.data(), &st, text.size());
  EXPECT_EQ(st, -1) << "two digits do not fit a one-digit item";
  int32_t result = 0;
  double a = 1, b = 2;
  // Both sides pass the same text, so the 1 comes from the numbers: the first is smaller than the
  // second.
  tvxcmp_(text.data, &a, text.data, &b, i5, &result, text.size(), text.size());
  EXPECT_EQ(result, 1);
}

TEST_F(TvxRecordsTest, EmptyRecordsAndLookupsByNameAndAlternateName) {
  Field<32> n("NUMS");
  Field<255> d(tavo);
  Field<8> o("vek");
  int32_t templ = 0, ch = 0, st = 0;
  tavdef_(n.data, d.data, o.data, &templ, &ch, &st, n.size(), d.size(), o.size());
  ASSERT_EQ(st, 0);
  // WIDE takes bytes 1-6, NARROW 7-9 and CODE 10-13, which gives the start bytes and the 13
  // characters checked below.
  add(ch, "WIDE", 4, 6, 6, 2);
  add(ch, "NARROW", 4, 3, 3, 2);
  {
    Field<16> name("CODE"), alt("ALTCODE"), follow;
    const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    int32_t mode = 0, start = 0, type = 2, width = 4, outw = 4, dec = -1;
    // Called directly because this item needs an alternate name.
    tavadi_(&ch, &mode, name.data, alt.data, follow.data, &type, &width, &outw, &dec, &c1, &c2,
            &c3, &c4, &c5, &c6, &start, &st, name.size(), alt.size(), follow.size());
    ASSERT_EQ(st, 0);
  }
  tavcls_(&ch);
  Record rec{};
  const Opened r = tvx_open(2, "NUMS");
  ASSERT_EQ(r.status, 0);
  // Every byte starts as x, so a byte the routine does not fill would show.
  rec.fill('x');
  const int32_t unused = 0;
  tvxibf_(&r.channel, rec.data(), &unused, &st);
  EXPECT_EQ(st, 0);
  // Numbers start as zero with two decimals. In three columns there is no room for the leading
  // zero, so NARROW holds .00; CODE is blank.
  EXPECT_EQ(std::string(rec.data(), 13), "  0.00.00    ");
  struct Case {
    const char *name;
    int32_t kind, start;
  };
  // Small letters match as well, and the alternate name leads to the same item. The long name has
  // 18 characters, more than an item name holds, and must not match by its beginning. For a name
  // not found, the first element holds a code in place of a start byte.
  for (const Case &c : {Case{"wide", 1, 1}, Case{"ALTCODE", 1, 10}, Case{"code", 1, 10},
                        Case{"NOSUCH", 0, 3}, Case{"ALTCODEALTCODE1234", 0, 3}, Case{"", 0, -1}}) {
    Field<42> name(c.name);
    int32_t desc5[5] = {0, 0, 0, 0, 0}, kind = 9;
    tvxex2_(&r.channel, name.data, desc5, &kind, name.size());
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(desc5[0], c.start) << c.name;
  }
  int32_t desc4[4] = {0, 0, 0, 0}, kind = 9;
  Field<16> name("NARROW");
  // This form fills only four elements: start, width, type and decimals.
  tvxexi_(&r.channel, name.data, desc4, &kind, name.size());
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(desc4[1], 3);
  EXPECT_EQ(desc4[2], 4);
  EXPECT_EQ(desc4[3], 2);
  tvxcls_(&r.channel);
}

TEST_F(TvxRecordsTest, LookupAddsAHundredForACurrentIndexAndAnUpdateOpenDropsObsoleteOnes) {
  keys({1, 2});
  Opened r = tvx_open(1);
  Field<255> index;
  const int32_t k_item = 1;
  // This gives only the name the index of item 1 would have; the file is written below.
  tavxnm_(&r.channel, &k_item, index.data, index.size());
  ASSERT_FALSE(index.str().empty());
  qxtest::write_file(index.str(), "index");  // newer than the data file: current
  struct Case {
    const char *name;
    int32_t kind;
  };
  // K has an index newer than the data file, so its kind 1 becomes 101. NAME has none and stays at
  // 1.
  for (const Case &c : {Case{"K", 101}, Case{"NAME", 1}}) {
    Field<42> name(c.name);
    int32_t d[5] = {0, 0, 0, 0, 0}, kind = 0;
    tvxex2_(&r.channel, name.data, d, &kind, name.size());
    EXPECT_EQ(kind, c.kind) << c.name;
  }
  tvxcls_(&r.channel);
  // Two days back makes the index older than the data file, which is what counts as obsolete.
  fs::last_write_time(index.str(), fs::file_time_type::clock::now() - std::chrono::hours(48));
  qxb::testing::clear_messages();
  r = tvx_open(2);
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(fs::exists(index.str())) << "the open's test deletes an obsolete index";
  tvxcls_(&r.channel);
}

}  // namespace
