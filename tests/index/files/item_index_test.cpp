// Item index files on real tables: the index cached per table channel, the
// deletion of exactly the changed item's index by the first write, the
// indexed search, the key selection, and the copies, refreshes and rebuilds
// of a table's index files.
#include <filesystem>

#include "qxbase/bits.h"
#include "qxfeat/index.h"
#include "tabledb/records/records_fixture.hpp"
#include "tests/index/mtree/mtree_support.hpp"

namespace {

using records_test::Desc;
using records_test::Field;
using records_test::Record;
using records_test::Row;
namespace fs = std::filesystem;

class ItemIndex : public records_test::RecordsTest {
 protected:
  // KEYS with rows keyed 50, 10, 40, 10, 30 (records 1..5), indexed on K,
  // NAME and V.
  void make_indexed(std::string_view name = "KEYS") {
    // Key 10 occurs twice, in records 2 and 4, so that searches also show which of two equal keys
    // comes first. The tests on search results rely on these five rows and their record numbers.
    make_table({{50, "E", 5.0}, {10, "A", 1.0}, {40, "D", 4.0}, {10, "B", 1.5}, {30, "C", 3.0}},
               name);
    for (const char *item : {"K", "NAME", "V"})
      ASSERT_EQ(tvxit2C(std::string(name).c_str(), tavo.c_str(), "vek", item), 0) << item;
  }

  std::string index_of(int32_t ch, int32_t item) {
    Field<255> p;
    tavxnm_(&ch, &item, p.data, p.size());
    return p.str();
  }

  // Returns the MTREE channel of the item's current index, or 0 when there is none. The descriptor
  // lookup is not neutral on a writing channel: it marks the item as changed, and the next write
  // then deletes that item's index. The tests therefore call this on reading channels.
  int32_t cached(int32_t ch, std::string_view item) {
    const Desc d = desc(ch, item);
    int32_t m = -1;
    tavxfn_(&ch, d.data(), &m);
    return m;
  }

  // A second-path channel on the table, read only.
  int32_t tvx_open(std::string_view table = "KEYS") {
    // The function returns a value, so it can use EXPECT but not ASSERT, which needs a void
    // function. Callers check HasFailure() before they use the channel.
    Field<35> n(table);
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t t = 0, count = 0, reclen = 0, st = 0, mode = 1;
    tvxopn_(n.data, d.data, o.data, &mode, &t, &count, &reclen, &st, n.size(), d.size(), o.size());
    EXPECT_EQ(st, 0);
    return t;
  }

  // The starting values 9 and -1 are results no search here is expected to give, so an output left
  // unset fails the comparison.
  struct Search {
    int32_t found = 9, record = -1;
    Row row;
  };
  // Runs the indexed search through the C entry point, where found is 1 for an equal key and 0
  // otherwise. With found 0 the record is that of the next greater key, or 0 above the last key;
  // in that case the buffer holds no record, so it is not decoded and row keeps its defaults.
  Search search(int32_t ch, std::string_view item, double key, std::string_view text = "") {
    const Desc d = desc(ch, item);
    Search s;
    Record rec{};
    rec.fill('#');
    const std::string t(text);
    tavsixC(ch, key, t.c_str(), d.data(), 0, &s.found, &s.record, rec.data());
    if (s.record > 0) s.row = decode(ch, rec);
    return s;
  }
};

TEST_F(ItemIndex, AWriteDeletesOnlyTheLookedUpItemsIndexAndTheOthersStayCurrent) {
  make_indexed();
  Opened w = open(2);
  const std::string k = index_of(w.channel, 1), name = index_of(w.channel, 2),
                    v = index_of(w.channel, 3);
  ASSERT_TRUE(fs::exists(k) && fs::exists(name) && fs::exists(v));
  desc(w.channel, "NAME");  // the item the write changes
  Record rec{};
  int32_t st = 0, n = 2;
  tavget_(&w.channel, &n, rec.data(), &st);
  // NAME starts at byte 4, after the four bytes of K, and is 12 wide, so the new value is written
  // with its blanks.
  std::memcpy(rec.data() + 4, "Z           ", 12);
  tavput_(&w.channel, &n, rec.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(fs::exists(k));
  EXPECT_FALSE(fs::exists(name));
  EXPECT_TRUE(fs::exists(v));
  tavcls_(&w.channel);

  const Opened r = open(1);
  // The indexes of K and V were built before the write, yet they must still count as current once
  // the writing channel is closed.
  EXPECT_GT(cached(r.channel, "K"), 0) << "still current after the close";
  EXPECT_GT(cached(r.channel, "V"), 0);
  EXPECT_EQ(cached(r.channel, "NAME"), 0);
  const Search s = search(r.channel, "K", 30);
  EXPECT_EQ(s.found, 1);
  EXPECT_EQ(s.record, 5);
  EXPECT_EQ(s.row.name, "C");
  const Search between = search(r.channel, "V", 2.0);
  EXPECT_EQ(between.found, 0);
  EXPECT_EQ(between.record, 5) << "the next greater key";
  tavcls_(&r.channel);
}

// An index of NAME built on the channel that wrote NAME: kept current by
// the close unless a write or a pending deletion follows the build.
TEST_F(ItemIndex, AnIndexBuiltOnTheWritingChannelStaysCurrentUnlessTheChannelWritesOn) {
  struct Case {
    const char *what;
    int32_t mode;
    bool delete_first;  // record 1 deleted before the write (pending under a scratch)
    bool commit;        // tavcmt_ before the build
    bool write_after;   // a further write after the build
    bool current;       // the index after the close
  };
  // Mode 2 writes directly and mode 12 through a scratch. In the last two rows the index exists
  // when the channel is closed but must not count as current afterwards.
  const Case cases[] = {
      {"direct writes, built after them", 2, false, false, false, true},
      {"scratch committed, then built", 12, false, true, false, true},
      {"scratch not committed, built over it", 12, false, false, false, true},
      {"a write after the build", 2, false, false, true, false},
      {"a deletion pending at the build", 12, true, false, false, false},
  };
  int table = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string t = "KEYS" + std::to_string(++table);
    make_indexed(t);
    Opened w = open(c.mode, t);
    ASSERT_EQ(w.status, 0);
    const std::string name = index_of(w.channel, 2);
    const Desc d = desc(w.channel, "NAME");  // marks NAME changed
    int32_t st = 0, n = 1;
    if (c.delete_first) tavdel_(&w.channel, &n, &st);
    Record rec{};
    // Record 3 changes its NAME from D to Z. In the rows whose index stays current, a search for Z
    // must then lead back to record 3.
    n = 3;
    tavget_(&w.channel, &n, rec.data(), &st);
    std::memcpy(rec.data() + 4, "Z           ", 12);
    tavput_(&w.channel, &n, rec.data(), &st);
    ASSERT_EQ(st, 0);
    ASSERT_FALSE(fs::exists(name)) << "the first write deletes the changed item's index";
    int32_t count = 0;
    if (c.commit) tavcmt_(&w.channel, &count);
    ASSERT_EQ(tvxitmC(name.c_str(), w.channel, d.data()), 0);
    // Record 5 is written back unchanged: the write alone, not a different key, is enough to make
    // the index out of date.
    if (c.write_after) {
      n = 5;
      tavget_(&w.channel, &n, rec.data(), &st);
      tavput_(&w.channel, &n, rec.data(), &st);
    }
    tavcls_(&w.channel);

    const Opened r = open(1, t);
    EXPECT_EQ(cached(r.channel, "NAME") > 0, c.current);
    // Searching an item without a current index is fatal, so the search is left out for the other
    // rows.
    if (c.current) {
      const Search z = search(r.channel, "NAME", 0, "Z");
      EXPECT_EQ(z.found, 1);
      EXPECT_EQ(z.record, 3);
    }
    tavcls_(&r.channel);
  }
}

// A table channel holds one open index at a time. Asking for the same item again returns the same
// MTREE channel, asking for V closes that of K, and closing the table channel closes the last one,
// so the number of open channels goes 1, 1, 0.
TEST_F(ItemIndex, TheCachedIndexIsKeptPerChannelUntilAnotherItemOrTheClose) {
  make_indexed();
  const Opened r = open(1);
  const int32_t first = cached(r.channel, "K");
  ASSERT_GT(first, 0);
  EXPECT_EQ(cached(r.channel, "K"), first);
  EXPECT_EQ(mtest::open_mtree_channels(), 1);
  const int32_t v = cached(r.channel, "V");
  EXPECT_GT(v, 0);
  EXPECT_EQ(mtest::open_mtree_channels(), 1) << "the first is closed";
  // An item without a current index leaves the cache as it is.
  const std::string name = index_of(r.channel, 2);
  fs::remove(name);
  EXPECT_EQ(cached(r.channel, "NAME"), 0);
  EXPECT_TRUE(qxf::mt::is_open(v));
  int32_t kind = 0;
  Field<16> nm("NAME"), kk("K");
  std::array<int32_t, 5> d{};
  tavdci_(&r.channel, nm.data, d.data(), &kind, nm.size());
  // An item of kind 1 is reported as 101 once it has a current index, as K is below.
  EXPECT_EQ(kind, 1) << "the lookup agrees: not indexed";
  tavdci_(&r.channel, kk.data, d.data(), &kind, kk.size());
  EXPECT_EQ(kind, 101);
  tavcls_(&r.channel);
  EXPECT_EQ(mtest::open_mtree_channels(), 0);
}

// Between two lookups on one reading channel, another channel or a rebuild
// changes an item's index file: the cached index answers as a fresh open
// of the item would, and a change elsewhere leaves it as it is.
TEST_F(ItemIndex, TheCachedIndexAnswersAsAFreshOpenAfterItsFileChanged) {
  enum Change { kWriteK, kWriteKThenRebuild, kRebuild, kWriteOtherTable, kReopenChannel };
  struct Case {
    const char *what;
    Change change;
    // The write moves record 5 from key 30 to 35. After a rebuild the search for 30 finds no equal
    // key and stops at the next greater one, 35, which is again record 5, so found changes from 1
    // to 0 while the record stays the same.
    int32_t found_30, record_30;  // K 30 afterwards; found -9: no index (fatal)
  };
  const Case cases[] = {
      {"another channel's write deletes the index", kWriteK, -9, 0},
      {"the index rebuilt after another channel's write", kWriteKThenRebuild, 0, 5},
      {"the index rebuilt over the same records", kRebuild, 1, 5},
      {"a write to a second table", kWriteOtherTable, 1, 5},
      {"the reading channel closed and opened again", kReopenChannel, 1, 5},
  };
  int table = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string t = "KEYS" + std::to_string(++table), other = "OTHER" + std::to_string(table);
    make_indexed(t);
    make_indexed(other);
    Opened r = open(1, t);
    // The three searches go from K to NAME and back, so the index of K has been closed and opened
    // again before its file changes.
    ASSERT_EQ(search(r.channel, "K", 30).record, 5);
    ASSERT_EQ(search(r.channel, "NAME", 0, "C").record, 5);
    ASSERT_EQ(search(r.channel, "K", 30).record, 5) << "K cached again";
    if (c.change == kWriteK || c.change == kWriteKThenRebuild || c.change == kWriteOtherTable) {
      Opened w = open(2, c.change == kWriteOtherTable ? other : t);
      desc(w.channel, "K");  // the item the write changes
      Record rec{};
      int32_t st = 0, n = 5;
      tavget_(&w.channel, &n, rec.data(), &st);
      const int32_t k = 35;
      std::memcpy(rec.data(), &k, 4);
      tavput_(&w.channel, &n, rec.data(), &st);
      ASSERT_EQ(st, 0);
      tavcls_(&w.channel);
    }
    if (c.change == kWriteKThenRebuild || c.change == kRebuild) {
      // The rebuild replaces the index file while the reading channel is still open on the table.
      ASSERT_EQ(tvxit2C(t.c_str(), tavo.c_str(), "vek", "K"), 0);
    }
    if (c.change == kReopenChannel) {
      tavcls_(&r.channel);
      r = open(1, t);
    }
    qxb::testing::clear_messages();
    const Search s = search(r.channel, "K", 30);
    // The value -9 is a marker of this table and not a result of the search. Such a row expects
    // the fatal message instead, and the outputs are not looked at.
    if (c.found_30 == -9) {
      EXPECT_NE(qxb_last_call_fatal(), 0);
      const auto texts = qxb::testing::message_texts();
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts.back(), "TAVSIX: Searching on unindexed item (TAVSIX).");
    } else {
      EXPECT_EQ(qxb_last_call_fatal(), 0);
      EXPECT_EQ(s.found, c.found_30);
      EXPECT_EQ(s.record, c.record_30);
      EXPECT_EQ(s.row.name, "C");
      // Key 40 belongs to record 3, which none of the changes touch.
      EXPECT_EQ(search(r.channel, "K", 40).record, 3);
    }
    if (c.change == kWriteKThenRebuild) {
      const Search moved = search(r.channel, "K", 35);
      EXPECT_EQ(moved.found, 1);
      EXPECT_EQ(moved.record, 5);
    }
    tavcls_(&r.channel);
    EXPECT_EQ(mtest::open_mtree_channels(), 0);
  }
}

// The second path's indexed search on a channel whose cached index another
// channel's write deleted: no index, as on a channel that never had one.
TEST_F(ItemIndex, TheSecondPathsSearchSeesAnIndexAnotherChannelDeleted) {
  make_indexed();
  const int32_t t = tvx_open();
  ASSERT_FALSE(HasFailure());
  const Desc k = desc(t, "K");
  // The record number goes in as well as out: 0 starts the search, and a record already found
  // continues after it among equal keys. For key 10 that gives record 2 and then record 4, each
  // with found -1. The 5 put into found beforehand shows whether the call sets it.
  auto find = [&](double key, int32_t from) {
    std::pair<int32_t, int32_t> r{5, from};
    int32_t unused = 0;
    Record rec{};
    const char blank = ' ';
    tvxsix_(&t, &key, &blank, k.data(), &unused, &r.first, &r.second, rec.data(), 1);
    return r;
  };
  EXPECT_EQ(find(10, 0), std::make_pair(-1, 2));
  EXPECT_EQ(find(10, 2), std::make_pair(-1, 4));
  Opened w = open(2);
  // The lookup of K makes the next write delete that index; record 4 itself is written back
  // unchanged.
  desc(w.channel, "K");
  Record rec{};
  int32_t r4 = 4, st = 0;
  tavget_(&w.channel, &r4, rec.data(), &st);
  tavput_(&w.channel, &r4, rec.data(), &st);
  ASSERT_EQ(st, 0);
  tavcls_(&w.channel);
  qxb::testing::clear_messages();
  EXPECT_EQ(find(10, 0).first, 0);
  const auto texts = qxb::testing::message_texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("Searching on unindexed item (TVXSIX)."), std::string::npos);
  tvxcls_(&t);
}

TEST_F(ItemIndex, IndexedSearchesDecideFoundFromTheEntryRead) {
  make_indexed();
  const Opened r = open(1);
  const struct {
    const char *item;
    double key;
    const char *text;
    int32_t found, record;
    const char *name;
  } rows[] = {
      {"K", 10, "", 1, 2, "A"},   {"K", 11, "", 0, 5, "C"},  {"K", 5, "", 0, 2, "A"},
      {"NAME", 0, "D", 1, 3, "D"}, {"NAME", 0, "BB", 0, 5, "C"}, {"V", 5.0, "", 1, 1, "E"},
  };
  // With an equal key found is 1 and the lowest record wins, so K 10 gives record 2 and not 4.
  // Otherwise the next greater key is read: 11 leads to 30 in record 5, 5 leads to 10 in record 2,
  // and BB leads to C.
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.item << " " << row.key << row.text);
    const Search s = search(r.channel, row.item, row.key, row.text);
    EXPECT_EQ(s.found, row.found);
    EXPECT_EQ(s.record, row.record);
    EXPECT_EQ(s.row.name, row.name);
  }
  // Above every key: found 0, record 0, the buffer untouched.
  const Desc d = desc(r.channel, "K");
  Record rec{};
  rec.fill('#');
  int32_t found = 9, record = 9;
  tavsixC(r.channel, 99, "", d.data(), 0, &found, &record, rec.data());
  EXPECT_EQ(found, 0);
  EXPECT_EQ(record, 0);
  EXPECT_EQ(rec[0], '#');
  // An item without an index is fatal.
  fs::remove(index_of(r.channel, 2));
  qxb::testing::clear_messages();
  const Desc dn = desc(r.channel, "NAME");
  tavsixC(r.channel, 0, "A", dn.data(), 0, &found, &record, rec.data());
  EXPECT_NE(qxb_last_call_fatal(), 0);
  EXPECT_EQ(qxb::testing::message_texts().back(), "TAVSIX: Searching on unindexed item (TAVSIX).");
  tavcls_(&r.channel);
}

// A character key as the host passes it to either indexed search: its
// length, trailing blanks and characters past the item's width count as in
// the collating comparison of the key with the item's blank-padded value.
TEST_F(ItemIndex, ACharacterKeyComparesAsItsTextPaddedWithBlanks) {
  make_indexed();
  const Opened r = open(1);
  const Desc d = desc(r.channel, "NAME");  // C, width 12
  // Keys are compared as if both sides were padded with blanks. D followed by eleven blanks and X
  // is greater than the stored D, so the search stops at E, record 1. A NUL sorts below a blank,
  // so D with a NUL is less than the stored D and stops at D itself, record 3, with found 0. The
  // key is a std::string because its exact length, with any NUL in it, goes to the search.
  const struct {
    const char *what;
    std::string key;
    int32_t found, record;
  } rows[] = {
      {"the value alone", "D", -1, 3},
      {"blank-padded to the item's width", "D" + std::string(11, ' '), -1, 3},
      {"blank-padded past the longest value", "D" + std::string(399, ' '), -1, 3},
      {"a character past the width", "D" + std::string(11, ' ') + "X", 0, 1},
      {"a NUL after the value", std::string("D\0", 2), 0, 3},
      {"a longer value", "DA", 0, 1},
      {"all blanks", std::string(12, ' '), 0, 2},
  };
  // The second path's search finds only equal keys: the record of the
  // first, or found 0.
  const int32_t t = tvx_open();
  ASSERT_FALSE(HasFailure());
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Record rec{};
    int32_t found = 9, record = -1, unused = 0;
    const double none = 0;
    tavsix_(&r.channel, &none, row.key.data(), d.data(), &unused, &found, &record, rec.data(),
            row.key.size());
    // Here an equal key is reported as -1, where the C entry point used by search() reports 1.
    EXPECT_EQ(found, row.found);
    EXPECT_EQ(record, row.record);
    found = 9;
    // The second path reads the record number as its starting point, so it must be 0 here and not
    // the record left by the first search.
    record = 0;
    tvxsix_(&t, &none, row.key.data(), d.data(), &unused, &found, &record, rec.data(),
            row.key.size());
    EXPECT_EQ(found, row.found);
    if (row.found != 0) {
      EXPECT_EQ(record, row.record);
    }
  }
  tvxcls_(&t);
  tavcls_(&r.channel);
}

TEST_F(ItemIndex, KeySelectionCombinesTheRecordsWhoseKeysOccurInTheOtherTable) {
  make_table({{50, "E", 5.0}, {10, "A", 1.0}, {40, "D", 4.0}, {10, "B", 1.5}, {30, "C", 3.0}});
  make_table({{10, "x", 0}, {40, "y", 0}, {70, "z", 0}}, "OTHER");
  // The first round has no index on K and the second has one; both must select the same records.
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed);
    if (indexed) {
      ASSERT_EQ(tvxit2C("KEYS", tavo.c_str(), "vek", "K"), 0);
    }
    const Opened a = open(1), b = open(1, "OTHER");
    const Desc da = desc(a.channel, "K"), db = desc(b.channel, "K");
    int32_t sel_b = 0;
    bitcre_(&sel_b);
    const int32_t one = 1;
    for (int32_t r : {1, 3}) bitset_(&r, &one, &sel_b);  // keys 10 and 70
    const struct {
      int32_t mode;
      // The chosen keys 10 and 70 occur in records 2 and 4 of KEYS, and the selection starts as
      // records 1 and 2. Mode 1 unites the two sets, mode 2 keeps what they share, and mode 3
      // takes the matches away, which leaves record 1. Key 40 is in OTHER too, but its record is
      // not selected there, so record 3 stays out.
      std::vector<int32_t> want;
    } rows[] = {{1, {1, 2, 4}}, {2, {2}}, {3, {1}}};
    for (const auto &row : rows) {
      SCOPED_TRACE(row.mode);
      int32_t s = 0;
      bitcre_(&s);
      for (int32_t r : {1, 2}) bitset_(&r, &one, &s);
      const int32_t before = s, zero = 0;
      int32_t st = 9;
      tavkey_(&a.channel, &zero, da.data(), &b.channel, &b.count, db.data(), &row.mode, &s, &sel_b,
              &st);
      EXPECT_EQ(st, 0);
      // The selection comes back under a new handle in s, and that is the one to read and to
      // close.
      EXPECT_NE(s, before);
      std::vector<int32_t> got;
      for (int32_t r = 1; r <= 5; ++r)
        if (bitget_(&r, &s)) got.push_back(r);
      EXPECT_EQ(got, row.want);
      bitcls_(&s);
    }
    EXPECT_EQ(mtest::open_mtree_channels(), indexed ? 1 : 0) << "a temporary index is closed";
    bitcls_(&sel_b);
    tavcls_(&a.channel);
    tavcls_(&b.channel);
  }
}

TEST_F(ItemIndex, CopiesGoToTheOtherTablesNamesAndAFailureNamesTheItem) {
  make_indexed();
  make_table({{1, "a", 0}}, "COPY");
  const Opened a = open(1), b = open(2, "COPY");
  fs::remove(index_of(a.channel, 2));
  int32_t st = 9;
  tavxcp_(&a.channel, &b.channel, &st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(fs::exists(index_of(b.channel, 1)));
  EXPECT_FALSE(fs::exists(index_of(b.channel, 2))) << "no current index, no copy";
  EXPECT_EQ(qxtest::read_bytes(index_of(b.channel, 3)), qxtest::read_bytes(index_of(a.channel, 3)));
  // NAME has no index, so the second copy is that of V. The status 3 is V's ordinal in the table
  // and not the number of the copy or the -4 it failed with.
  qxb::testing::fail_call("mcopy_", 2, -4);
  tavxcp_(&a.channel, &b.channel, &st);
  EXPECT_EQ(st, 3);
  qxb::testing::clear_faults();
  tavcls_(&a.channel);
  tavcls_(&b.channel);
}

TEST_F(ItemIndex, ARefreshKeepsBsIndexesOnlyWhenAsAreCurrent) {
  make_indexed();
  make_table({{1, "a", 0}}, "COPY");
  const Opened a = open(1), b = open(2, "COPY");
  int32_t st = 9;
  tavxcp_(&a.channel, &b.channel, &st);
  ASSERT_EQ(st, 0);
  // A's NAME index older than A's data file.
  const std::string a_name = index_of(a.channel, 2);
  // An index older than the data file does not count as current. The file still exists, so this
  // differs from the copy test, where it was removed: the refresh must also delete the index that
  // COPY already has for NAME.
  fs::last_write_time(a_name, fs::file_time_type::clock::now() - std::chrono::hours(2));
  qxb::testing::clear_messages();
  Field<32> table("KEYS");
  Field<255> dir(tavo);
  tavxtu_(&a.channel, &b.channel, table.data, dir.data, &st, table.size(), dir.size());
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(index_of(b.channel, 2)));
  EXPECT_TRUE(fs::exists(index_of(b.channel, 1)));
  const auto texts = qxb::testing::message_texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Delete: " + index_of(b.channel, 2)), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Update: " + index_of(b.channel, 1)), texts.end());
  tavcls_(&a.channel);
  tavcls_(&b.channel);
}

TEST_F(ItemIndex, RebuildsRemakeEveryExistingIndexAndLogThem) {
  make_indexed();
  const Opened r = open(1);
  fs::remove(index_of(r.channel, 3));
  // A file with unusable contents still counts as existing, so K is rebuilt, while V, whose file
  // was removed, is not. The search for key 40 shows that the new K index works.
  qxtest::write_file(index_of(r.channel, 1), "damaged");
  const std::string cover = tmp / "ws/cov";
  fs::create_directories(cover);
  qxb::testing::clear_messages();
  // The log names the table by the coverage path with the .PAT ending of this name, not by the
  // KEYS of the open channel.
  Field<32> table("COV.PAT");
  Field<255> cov(cover);
  int32_t st = 9;
  tavxbd_(&r.channel, table.data, cov.data, &st, table.size(), cov.size());
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(index_of(r.channel, 3))) << "only existing indexes are rebuilt";
  EXPECT_GT(cached(r.channel, "K"), 0);
  EXPECT_EQ(search(r.channel, "K", 40).record, 3);
  const auto texts = qxb::testing::message_texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Rebuilding indexitem " + cover + ".PAT K"),
            texts.end())
      << testing::PrintToString(texts);
  tavcls_(&r.channel);
}

}  // namespace
