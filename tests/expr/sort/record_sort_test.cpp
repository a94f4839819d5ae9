// The record sort: the worked cases, the refusals, cmpitm_, and a
// differential test against std::stable_sort over random tables (every key
// type, many ties, selection sets, records deleted in the scratch), in
// place and into a second table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "qxbase/bits.h"
#include "qxbase/testing_memory.hpp"
#include "qxfeat/expr.h"
#include "tabledb/tables/tables_fixture.hpp"

namespace {

using namespace tables_test;

// Items of the sort table: name, type, width, decimals.
struct ItemDef {
  const char *name;
  int32_t type, width, decimals;
};
// The position in this table is the item's number throughout: it indexes Values::n and is what the
// key lists of model_compare() hold. C must stay first, since encode() and model_compare() treat
// item 0 as the text, and kItemCount must equal the number of rows.
constexpr ItemDef kItems[] = {{"C", 2, 6, -1}, {"I", 3, 5, -1}, {"N", 4, 8, 2},
                              {"D", 1, 8, -1}, {"B", 5, 4, -1}, {"F", 6, 8, -1}};
constexpr int kItemCount = 6;

// One record's values: the text of C, the numbers of the others.
struct Values {
  std::string c;
  // n[0] is unused, as item 0 is the text in c; it keeps the indexes equal to those of kItems.
  std::array<double, kItemCount> n{};
};

class RecordSortTest : public TablesTest {
 protected:
  // Defines T with the six items and closes it, so that each test opens it in the mode it needs: 1
  // for read-only, 2 for writing, 12 where the changes are rolled back. Messages of the set-up are
  // dropped, so that back() finds those of the test.
  void SetUp() override {
    TablesTest::SetUp();
    const int32_t ch = define("T");
    for (const ItemDef &d : kItems)
      ASSERT_EQ(add(ch, d.name, d.type, d.width, "", 0, 0, d.decimals), 0);
    tavcls_(&ch);
    qxb::testing::clear_messages();
  }

  std::array<int32_t, 5> desc(int32_t ch, std::string_view name) { return lookup(ch, name).desc; }

 public:
  // Random tables of up to 60 records (in place and into a second table,
  // with selection sets and deletions in the scratch) sorted against the
  // model; spilled counts the rounds whose sort wrote runs to scratch files.
  void random_rounds(std::uint32_t seed, int rounds, int &spilled);

 protected:

  // Builds a record item by item in one buffer, which tavibf_ prepares first. Each tavenc_ call
  // gets both a number and a text; the one that does not apply to the item is 0 or blank.
  std::string encode(int32_t ch, const Values &v) {
    const int32_t len = info(ch, 2);
    std::string rec(static_cast<std::size_t>(len), ' ');
    int32_t st = 0;
    tavibf_(&ch, rec.data(), &len, &st);
    for (int k = 0; k < kItemCount; ++k) {
      const auto d = desc(ch, kItems[k].name);
      const std::string text = k == 0 ? qxtest::pad(v.c, 320) : std::string(320, ' ');
      const double number = k == 0 ? 0.0 : v.n[k];
      tavenc_(d.data(), &number, text.data(), &len, rec.data(), &st, text.size());
      EXPECT_EQ(st, 0) << kItems[k].name << " " << number;
    }
    return rec;
  }

  // A failed ASSERT_ returns from put() only, so the calling test goes on with the failure
  // recorded.
  void put(int32_t ch, int32_t n, std::string rec) {
    int32_t st = 0;
    tavput_(&ch, &n, rec.data(), &st);
    ASSERT_EQ(st, 0);
  }
  // Record n, or "" when it cannot be read (deleted, past the end).
  std::string get(int32_t ch, int32_t n) {
    std::string rec(static_cast<std::size_t>(info(ch, 2)), '\0');
    int32_t st = 0;
    tavget_(&ch, &n, rec.data(), &st);
    return st == 0 ? rec : std::string();
  }

  int32_t sort(int32_t in, int32_t out, const std::vector<std::string> &keys,
               std::vector<int32_t> flags, int32_t selection = 0) {
    std::string names;
    for (const auto &k : keys) names += qxtest::pad(k, 16);
    // Missing flags become 0, which is ascending, so a test may pass {} with several keys.
    flags.resize(keys.size(), 0);
    const int32_t count = static_cast<int32_t>(keys.size());
    const int32_t len = 0;  // not used: the input's record length counts
    int32_t st = 9;
    tavsrt_(&in, &out, &len, names.data(), flags.data(), &count, &selection, &st, 16);
    return st;
  }

  // The I values of records 1..n.
  std::vector<int32_t> ints(int32_t ch, int32_t n) {
    std::vector<int32_t> r;
    const auto d = desc(ch, "I");
    for (int32_t k = 1; k <= n; ++k) {
      const std::string rec = get(ch, k);
      double v = 0;
      char text[320];
      int32_t st = 0;
      const int32_t len = info(ch, 2);
      tavdec_(rec.data(), &len, d.data(), &v, text, &st, sizeof text);
      r.push_back(static_cast<int32_t>(v));
    }
    return r;
  }
};

TEST_F(RecordSortTest, AscendingKeyWritesTheRecordsBackInOrder) {
  const int32_t ch = open("T", 2).channel;
  const std::vector<int> keys = {30, 10, 50, 20, 40};
  for (int k = 0; k < 5; ++k)
    put(ch, k + 1,
        encode(ch, {"R" + std::to_string(keys[k]), {0, 1.0 * keys[k], 0, 20200101, 1, 0}}));
  EXPECT_EQ(sort(ch, ch, {"I"}, {0}), 0);
  EXPECT_EQ(ints(ch, 5), (std::vector<int32_t>{10, 20, 30, 40, 50}));
  // The other items moved with their keys.
  EXPECT_EQ(get(ch, 1).substr(0, 6), "R10   ");
  EXPECT_EQ(get(ch, 5).substr(0, 6), "R50   ");
}

TEST_F(RecordSortTest, OnlyTheSelectedRecordsTradePlaces) {
  const int32_t ch = open("T", 2).channel;
  const std::vector<int> keys = {30, 40, 50, 20, 10};
  for (int k = 0; k < 5; ++k)
    put(ch, k + 1, encode(ch, {"X", {0, 1.0 * keys[k], 0, 20200101, 0, 0}}));
  std::vector<std::string> before;
  for (int k = 1; k <= 5; ++k) before.push_back(get(ch, k));
  int32_t set = 0;
  bitcre_(&set);
  const int32_t one = 1;
  for (int32_t r : {2, 4}) bitset_(&r, &one, &set);
  EXPECT_EQ(sort(ch, ch, {"I"}, {0}, set), 0);
  EXPECT_EQ(get(ch, 1), before[0]);
  EXPECT_EQ(get(ch, 2), before[3]);
  EXPECT_EQ(get(ch, 3), before[2]);
  EXPECT_EQ(get(ch, 4), before[1]);
  EXPECT_EQ(get(ch, 5), before[4]);
  bitcls_(&set);
}

TEST_F(RecordSortTest, DescendingFirstKeyBreaksTiesByTheSecond) {
  const int32_t ch = open("T", 2).channel;
  const std::vector<std::pair<std::string, int>> rows = {{"B", 1}, {"A", 2}, {"A", 1}, {"B", 2}};
  for (int k = 0; k < 4; ++k)
    put(ch, k + 1, encode(ch, {rows[k].first, {0, 1.0 * rows[k].second, 0, 20200101, 0, 0}}));
  // -1 from by-reference callers and 1 from C both mean descending.
  for (int32_t descending : {-1, 1}) {
    EXPECT_EQ(sort(ch, ch, {"I", "C"}, {descending, 0}), 0);
    EXPECT_EQ(ints(ch, 4), (std::vector<int32_t>{2, 2, 1, 1}));
    EXPECT_EQ(get(ch, 1).substr(0, 1), "A");
    EXPECT_EQ(get(ch, 2).substr(0, 1), "B");
    EXPECT_EQ(get(ch, 3).substr(0, 1), "A");
  }
}

TEST_F(RecordSortTest, RefusalsComeBeforeAnythingIsWritten) {
  const int32_t ch = open("T", 2).channel;
  put(ch, 1, encode(ch, {"B", {0, 2, 0, 20200101, 0, 0}}));
  put(ch, 2, encode(ch, {"A", {0, 1, 0, 20200101, 0, 0}}));
  const std::string first = get(ch, 1);
  EXPECT_EQ(sort(ch, ch, {"I", "NOPE"}, {}), -1);
  EXPECT_EQ(qxb::testing::messages().back().text, "NOPE not found.");
  EXPECT_EQ(get(ch, 1), first);
  // Eleven keys are fatal.
  EXPECT_EQ(sort(ch, ch, std::vector<std::string>(11, "I"), {}), 0);
  EXPECT_EQ(qxb::testing::messages().back().text, "Too many sort items");
  EXPECT_EQ(qxb::testing::messages().back().tag, "TAVSRT");
  EXPECT_EQ(get(ch, 1), first);
  // An output of another record length.
  const int32_t other = define("SHORT");
  ASSERT_EQ(add(other, "C", 2, 6), 0);
  // SHORT has the item C alone, so its records are shorter than those of T.
  EXPECT_EQ(sort(ch, other, {"I"}, {}), -2);
  EXPECT_EQ(get(ch, 1), first);
}

TEST_F(RecordSortTest, AWriteThatFailsIsFatal) {
  int32_t ch = open("T", 2).channel;
  put(ch, 1, encode(ch, {"B", {0, 2, 0, 20200101, 0, 0}}));
  put(ch, 2, encode(ch, {"A", {0, 1, 0, 20200101, 0, 0}}));
  // The records are left out of order, so that the sort has something to write back through the
  // read-only channel.
  tavcls_(&ch);
  // A read-only channel refuses the write-back.
  ch = open("T", 1).channel;
  const std::string first = get(ch, 1);
  // The status is not looked at: the fatal message with the tag WRTSRT carries the result.
  sort(ch, ch, {"I"}, {0});
  EXPECT_EQ(qxb::testing::messages().back().text, "Unable to write TAVO file");
  EXPECT_EQ(qxb::testing::messages().back().tag, "WRTSRT");
  EXPECT_EQ(qxb::testing::messages().back().severity, 5);
  EXPECT_EQ(get(ch, 1), first);
}

TEST_F(RecordSortTest, ValueArgumentEntrySortsAndRefusesOverAHundredKeys) {
  const int32_t ch = open("T", 2).channel;
  const std::vector<int> keys = {2, 3, 1};
  for (int k = 0; k < 3; ++k)
    put(ch, k + 1, encode(ch, {"X", {0, 1.0 * keys[k], 0, 20200101, 0, 0}}));
  const char *names[] = {"I"};
  int32_t flags[] = {-1};
  EXPECT_EQ(tavsrtC(ch, ch, 0, names, flags, 1, 0), 0);
  EXPECT_EQ(ints(ch, 3), (std::vector<int32_t>{3, 2, 1}));
  // tavsrtC reduces the caller's flags in place, -1 & 1 = 1, so the array passed to it must be
  // writable.
  EXPECT_EQ(flags[0], 1);  // the lowest bit
  std::vector<const char *> many(101, "I");
  std::vector<int32_t> none(101, 0);
  // This refusal is tavsrtC's own, with status -1 and its own message, and the table keeps the
  // order of the first call.
  EXPECT_EQ(tavsrtC(ch, ch, 0, many.data(), none.data(), 101, 0), -1);
  EXPECT_EQ(qxb::testing::messages().back().text,
            "tavsrtC: The number of sort items must be less than 100");
  EXPECT_EQ(ints(ch, 3), (std::vector<int32_t>{3, 2, 1}));
}

// The result is 1 when the first value is lower, 2 when it is higher and 3 when both are equal.
// Type 2 looks at the texts alone: A and A with two blanks are equal despite the numbers 5 and 1.
// Byte 0xE9 comes after z because bytes count as unsigned. The other types ignore the texts.
TEST_F(RecordSortTest, CmpitmComparesTextsByCollationAndOthersByNumber) {
  struct Case {
    int32_t type;
    std::string a, b;
    double na, nb;
    int32_t result;
  };
  const std::vector<Case> cases = {{2, "ABC", "ABD", 9, 1, 1}, {2, "b", "B", 0, 0, 2},
                                   {2, "A", "A  ", 5, 1, 3},   {2, "\xe9", "z", 0, 0, 2},
                                   {3, "x", "y", 1, 2, 1},     {6, "", "", 2.5, -1, 2},
                                   {5, "a", "b", 7, 7, 3},     {1, "", "", 20200101, 20191231, 2}};
  for (const Case &c : cases) {
    const int32_t d[5] = {1, 8, c.type, -1, 8};
    int32_t r = 0;
    cmpitm_(c.a.data(), &c.na, c.b.data(), &c.nb, d, &r, c.a.size(), c.b.size());
    EXPECT_EQ(r, c.result) << c.type << " " << c.a << "/" << c.b;
  }
}

// ---- differential test -----------------------------------------------------------------

struct Model {
  std::vector<Values> values;  // record k + 1
  // Runs parallel to values: a deleted record keeps its entry there, so the numbering does not
  // shift.
  std::vector<bool> deleted;
};

// Draws from a handful of values for each item, so that ties are frequent. The numbers are exact
// in their items' formats: N moves in steps of 0.25 from -1 to 1, which two decimals can hold, so
// encoding does not change what the model compares.
Values random_values(std::mt19937 &rng) {
  // The last text starts with byte 0xE4, above the ASCII letters, so an order by signed bytes
  // would show. The moduli used below must match the lengths of these two arrays.
  static const char *texts[] = {"", "A", "AB", "ab", "B", "ZZ", "A B", "\xe4x"};
  static const double dates[] = {19991231, 20000101, 20240229, 18000615};
  Values v;
  v.c = texts[rng() % 8];
  // The cast comes before the subtraction because rng() is unsigned: 0 - 3 would wrap to a huge
  // number.
  v.n[1] = static_cast<double>(static_cast<int>(rng() % 7) - 3);
  v.n[2] = static_cast<double>(static_cast<int>(rng() % 9) - 4) / 4.0;
  v.n[3] = dates[rng() % 4];
  v.n[4] = static_cast<double>(static_cast<int>(rng() % 5) - 2);
  v.n[5] = static_cast<double>(static_cast<int>(rng() % 6)) * 0.5 - 1;
  return v;
}

// The model's order of a against b by the keys: negative when a first.
int model_compare(const Values &a, const Values &b, const std::vector<int> &keys,
                  const std::vector<int32_t> &flags) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    int c = 0;
    if (keys[i] == 0) {
      // Padding to the width of C compares the texts as they are stored, with blanks taking part:
      // A B comes before AB, since a blank is lower than B.
      const std::string pa = qxtest::pad(a.c, 6), pb = qxtest::pad(b.c, 6);
      const int m = std::memcmp(pa.data(), pb.data(), 6);  // unsigned bytes
      c = m < 0 ? -1 : (m > 0 ? 1 : 0);
    } else {
      c = a.n[keys[i]] < b.n[keys[i]] ? -1 : (a.n[keys[i]] > b.n[keys[i]] ? 1 : 0);
    }
    // The lowest bit is set in both -1 and 1, the two forms of descending. Negating 0 leaves 0, so
    // a tie still passes to the next key.
    if (flags[i] & 1) c = -c;
    if (c != 0) return c;
  }
  // Equal in all keys: std::stable_sort then keeps the two in record order.
  return 0;
}

TEST_F(RecordSortTest, SortAgreesWithStableSortOnRandomTables) {
  int spilled = 0;
  // The fixed seed makes the tables repeatable, so a failing round can be run again.
  random_rounds(20240601, 40, spilled);
}

// With the sort's bound lowered to a few records, the same tables spill to
// runs in scratch files and merge back in the same order.
TEST_F(RecordSortTest, SortAgreesWithStableSortWhenTablesSpillToScratchFiles) {
  qxb::testing::set_sort_memory(1000);
  int spilled = 0;
  random_rounds(7, 40, spilled);
  // Makes sure that the scratch files were really used: with a bound that no longer forces a
  // spill, the rounds would still pass in memory.
  EXPECT_GT(spilled, 10);
  // The bound is not tied to the table, so it is put back for the tests that follow.
  qxb::testing::set_sort_memory(0);
}

// Records whose keys are all equal keep their order across runs; an empty
// table sorts to nothing.
TEST_F(RecordSortTest, AllEqualKeysKeepTheirOrderAcrossRuns) {
  qxb::testing::set_sort_memory(1000);
  const int32_t ch = open("T", 2).channel;
  ASSERT_GT(ch, 0);
  EXPECT_EQ(sort(ch, ch, {"B"}, {0}), 0);
  EXPECT_EQ(get(ch, 1), "");
  std::vector<std::string> before;
  for (int k = 1; k <= 50; ++k) {
    Values v;
    v.c = "R" + std::to_string(k);
    v.n = {0, double(k), 0, 20000101, 7, 0};
    before.push_back(encode(ch, v));
    put(ch, k, before.back());
  }
  // The descending pass catches a sort that reverses ties along with the order, which would turn
  // the 50 records round.
  for (const int32_t flag : {0, -1}) {
    EXPECT_EQ(sort(ch, ch, {"B", "D"}, {flag, 0}), 0);
    EXPECT_GT(qxb::testing::sort_runs_written(), 0);
    for (int k = 1; k <= 50; ++k) ASSERT_EQ(get(ch, k), before[std::size_t(k - 1)]) << k;
  }
  tavcls_(&ch);
  qxb::testing::set_sort_memory(0);
}

// Each round fills T, deletes and selects records at random, predicts the result with
// std::stable_sort and compares it with the table. The function returns void because the ASSERT_
// macros require it; a failed one ends this function, not the calling test.
void RecordSortTest::random_rounds(std::uint32_t seed, int rounds, int &spilled) {
  std::mt19937 rng(seed);
  for (int round = 0; round < rounds; ++round) {
    const bool in_place = round % 2 == 0;
    const int n = 1 + static_cast<int>(rng() % 60);
    const int32_t ch = open("T", 12).channel;
    ASSERT_GT(ch, 0);
    Model m;
    for (int k = 1; k <= n; ++k) {
      m.values.push_back(random_values(rng));
      put(ch, k, encode(ch, m.values.back()));
    }
    m.deleted.assign(static_cast<std::size_t>(n), false);
    for (int k = 1; k <= n; ++k) {
      if (rng() % 7 != 0) continue;
      int32_t st = 0, r = k;
      tavdel_(&ch, &r, &st);
      ASSERT_EQ(st, 0);
      m.deleted[static_cast<std::size_t>(k - 1)] = true;
    }
    int32_t set = 0;
    std::vector<bool> selected(static_cast<std::size_t>(n), true);
    // In the other rounds set stays 0, which sorts without a selection, and selected stays true
    // for all records to match.
    if (rng() % 2 == 0) {
      bitcre_(&set);
      const int32_t one = 1;
      for (int k = 1; k <= n; ++k) {
        selected[static_cast<std::size_t>(k - 1)] = rng() % 3 != 0;
        if (selected[static_cast<std::size_t>(k - 1)]) bitset_(&k, &one, &set);
      }
    }
    std::vector<int> keys;
    std::vector<std::string> key_names;
    std::vector<int32_t> flags;
    const int key_count = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < key_count; ++i) {
      // An item may be drawn twice. The second key then decides nothing, as it is reached only
      // when the first found the records equal.
      keys.push_back(static_cast<int>(rng() % kItemCount));
      key_names.push_back(kItems[keys.back()].name);
      flags.push_back(rng() % 2 ? (rng() % 2 ? -1 : 1) : 0);
    }
    // The model: the records read, in record order, stably sorted.
    std::vector<int> read;
    // A deleted record is left out even when it is selected.
    for (int k = 1; k <= n; ++k)
      if (selected[static_cast<std::size_t>(k - 1)] && !m.deleted[static_cast<std::size_t>(k - 1)])
        read.push_back(k);
    std::vector<int> order = read;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return model_compare(m.values[static_cast<std::size_t>(a - 1)],
                           m.values[static_cast<std::size_t>(b - 1)], keys, flags) < 0;
    });
    // Read after the deletions, so a deleted record is held as an empty string. Element 0 is
    // unused, which lets record numbers serve as indexes.
    std::vector<std::string> before(static_cast<std::size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) before[static_cast<std::size_t>(k)] = get(ch, k);

    int32_t out = ch;
    if (!in_place) {
      // The second table is defined from T's channel; its record length must equal that of T, or
      // the sort returns -2.
      out = define("OUT", ch);
      ASSERT_GT(out, 0);
    }
    ASSERT_EQ(sort(ch, out, key_names, flags, set), 0) << round;
    // The i-th record in key order goes to the i-th record number that was read, in the second
    // table too. If records 2 and 4 were read and 4 sorts first, record 2 gets the old 4 and
    // record 4 the old 2.
    for (std::size_t i = 0; i < read.size(); ++i)
      ASSERT_EQ(get(out, read[i]), before[static_cast<std::size_t>(order[i])])
          << "round " << round << " position " << read[i];
    if (in_place) {
      for (int k = 1; k <= n; ++k) {
        // Records that were not read must be unchanged; a deleted one reads as empty both before
        // and after.
        if (std::find(read.begin(), read.end(), k) != read.end()) continue;
        EXPECT_EQ(get(ch, k), before[static_cast<std::size_t>(k)]) << "round " << round << " " << k;
      }
    } else {
      tavcls_(&out);
      // OUT is removed so that the next odd round can define it again.
      erase("OUT");
    }
    // The count belongs to this round's sort, so it is read before the next round sorts again.
    if (qxb::testing::sort_runs_written() > 0) ++spilled;
    if (set != 0) bitcls_(&set);
    int32_t count = 0;
    // Rolling back drops the round's records and deletions, so the next round does not find
    // leftovers beyond its own n records.
    tavrbk_(&ch, &count);
    tavcls_(&ch);
  }
}

}  // namespace
