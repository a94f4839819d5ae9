// Binary and circular linear search, the key comparison, empty records and
// the emptiness test.
#include <gtest/gtest.h>

#include "records_fixture.hpp"

namespace records_test {
namespace {

using SearchTest = RecordsTest;

// The starting values 9 and -9 match no expected answer in these tests, so an output that a search
// leaves unset makes the comparison fail.
struct Hit {
  int32_t found = 9;
  int32_t record = -9;
};

// Fixture that runs either search through one call path. The Fortran-style routines report a find
// as -1 and a miss as 0.
class SearchOnKeys : public SearchTest {
 protected:
  Hit binary(int32_t ch, double key, std::string_view text = "", const char *item = "K") {
    return search(&tavbin_, ch, key, text, item);
  }
  Hit linear(int32_t ch, double key, std::string_view text = "", const char *item = "K") {
    return search(&tavlin_, ch, key, text, item);
  }
  // The number of records handed to the routine comes from count(), so records that exist only in
  // a scratch are searched too.
  template <class F>
  Hit search(F routine, int32_t ch, double key, std::string_view text, const char *item) {
    Field<320> t(text);
    const Desc d = desc(ch, item);
    const int32_t n = count(ch);
    Record buf{};
    Hit h;
    routine(&ch, &key, t.data, d.data(), &n, &h.found, &h.record, buf.data(), t.size());
    if (h.found == -1) {
      // On a find the buffer must hold the whole matching record, not just the key. The check
      // rebuilds the row from the decoded K, so it holds only for tables filled by rows().
      EXPECT_EQ(decode(ch, buf), rows({decode(ch, buf).k})[0]);
    }
    return h;
  }
};

// On a miss the record number is where the key would have to be inserted. 25 lies between record 2
// (20) and record 3 (30), so the answer is 3; 5 goes before everything and gives 1; 35 goes after
// everything and gives 4, one past the last record.
TEST_F(SearchOnKeys, BinarySearchFindsTheKeyOrItsInsertionPoint) {
  make_table(rows({10, 20, 30}));
  const Opened r = open(1);
  const struct {
    double key;
    int32_t found;
    int32_t record;
  } cases[] = {{25, 0, 3}, {20, -1, 2}, {10, -1, 1}, {30, -1, 3}, {5, 0, 1}, {35, 0, 4}};
  for (const auto &c : cases) {
    const Hit h = binary(r.channel, c.key);
    EXPECT_EQ(h.found, c.found) << c.key;
    EXPECT_EQ(h.record, c.record) << c.key;
  }
  // For a character item the text is the key, so the numeric 0 passed with it has no influence.
  const Hit text = binary(r.channel, 0, "R20", "NAME");
  EXPECT_EQ(text.found, -1);
  EXPECT_EQ(text.record, 2);
}

// The C twin reports a find as 1 where tavbin_ reports -1. The insertion point keeps its meaning:
// R31 sorts after R30, the last of three records, and gives 4.
TEST_F(SearchOnKeys, BinarySearchTwinGivesOneOrZero) {
  make_table(rows({10, 20, 30}));
  const Opened r = open(1);
  const Desc d = desc(r.channel, "NAME");
  Record buf{};
  int32_t found = 7, rec = 0;
  tavbinC(r.channel, 0, "R30", d.data(), 3, &found, &rec, buf.data());
  EXPECT_EQ(found, 1);
  EXPECT_EQ(rec, 3);
  tavbinC(r.channel, 0, "R31", d.data(), 3, &found, &rec, buf.data());
  EXPECT_EQ(found, 0);
  EXPECT_EQ(rec, 4);
}

// The channel remembers a position between calls. The first search for 3 stops at record 2, and
// the next one starts on record 2 itself, so it finds the same record and not the other 3 in
// record 4. The search for 5 starts at record 3, passes 4 and wraps to 1. The calls therefore
// depend on their order.
TEST_F(SearchOnKeys, LinearSearchResumesWhereItStoppedAndWraps) {
  make_table(rows({5, 3, 8, 3}));
  const Opened r = open(1);
  EXPECT_EQ(linear(r.channel, 3).record, 2);
  EXPECT_EQ(linear(r.channel, 3).record, 2);  // the position stays on the find
  EXPECT_EQ(linear(r.channel, 8).record, 3);
  EXPECT_EQ(linear(r.channel, 5).record, 1);  // wraps past the last record
  const Hit missing = linear(r.channel, 42);
  EXPECT_EQ(missing.found, 0);
  EXPECT_EQ(missing.record, 1);  // where this search began
}

// The deletion is only in the scratch, so record 2 still counts among the three but a read of it
// fails. The searches must step past it: key 2 is not found, yet key 3 behind it is.
TEST_F(SearchOnKeys, SearchesPassOverRecordsThatCannotBeRead) {
  make_table(rows({1, 2, 3}));
  const Opened r = open(12);
  ASSERT_EQ(del(r.channel, 2), 0);
  const Hit h = linear(r.channel, 2);
  EXPECT_EQ(h.found, 0);
  EXPECT_EQ(linear(r.channel, 3).found, -1);
  EXPECT_EQ(binary(r.channel, 2).found, 0);
}

TEST_F(SearchOnKeys, LinearSearchOnAnEmptyTableFindsNothing) {
  make_table({});
  const Opened r = open(1);
  // With no records there is no position to resume from; the helper passes a count of 0, as the
  // twin call below does explicitly.
  const Hit h = linear(r.channel, 0);
  EXPECT_EQ(h.found, 0);
  Record buf{};
  int32_t found = 5, rec = 0;
  const Desc d = desc(r.channel, "K");
  tavlinC(r.channel, 0, "", d.data(), 0, &found, &rec, buf.data());
  EXPECT_EQ(found, 0);
}

// Result 1 means the key sorts before the value, 2 after it and 3 equal. Type 2 compares the texts
// and ignores trailing blanks, so AB equals AB with two blanks although the numbers are 9 and 1.
// Types 4, 5 and 6 compare the numbers and ignore the texts.
TEST_F(SearchTest, ComparisonOrdersKeyAgainstValue) {
  const struct {
    int32_t type;
    const char *key_text;
    double key;
    const char *value_text;
    double value;
    int32_t result;
  } cases[] = {
      {2, "ABC", 0, "ABD", 0, 1}, {2, "ABD", 0, "ABC", 0, 2}, {2, "AB", 9, "AB  ", 1, 3},
      {5, "Z", 1, "A", 2, 1},     {6, "", 2.5, "", 2.0, 2},   {4, "X", 7, "Y", 7, 3},
  };
  for (const auto &c : cases) {
    const int32_t desc[5] = {1, 4, c.type, -1, 4};
    int32_t result = 0;
    tavcmp_(c.key_text, &c.key, c.value_text, &c.value, desc, &result, std::strlen(c.key_text),
            std::strlen(c.value_text));
    EXPECT_EQ(result, c.result) << c.type << " " << c.key_text << " " << c.key;
  }
}

TEST_F(SearchTest, EmptyRecordHoldsTheEmptyValueOfEveryItemType) {
  const int32_t ch = define("E");
  add(ch, "D", 1, 8, 10);
  add(ch, "I", 3, 5, 5);
  add(ch, "N82", 4, 8, 8, 2);
  add(ch, "N32", 4, 3, 3, 2);
  add(ch, "N40", 4, 4, 4, 0);
  Record rec;
  rec.fill('#');
  int32_t st = 5, len = 0;
  tavibf_(&ch, rec.data(), &len, &st);
  ASSERT_EQ(st, 0);
  auto bytes = [&](const char *item) {
    const Desc d = desc(ch, item);
    // The descriptor's first element is the item's start column counted from 1, hence the minus
    // one; the second is its width in bytes.
    return std::string(rec.data() + d[0] - 1, d[1]);
  };
  EXPECT_EQ(bytes("K"), std::string(4, '\0'));
  EXPECT_EQ(bytes("NAME"), std::string(12, ' '));
  EXPECT_EQ(bytes("V"), std::string(8, '\0'));
  EXPECT_EQ(bytes("D"), "00000000");
  EXPECT_EQ(bytes("I"), "    0");
  EXPECT_EQ(bytes("N82"), "    0.00");
  // Three columns with two decimals have no room for 0.00, so the leading zero is dropped.
  EXPECT_EQ(bytes("N32"), ".00");
  EXPECT_EQ(bytes("N40"), "   0");
  EXPECT_EQ(rec[info(ch, 2)], '#');  // nothing beyond the record
  int32_t zero = 0;
  tavibf_(&zero, rec.data(), &len, &st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(tavibfC(ch, rec.data(), 0), 0);

  // What tavibf_ builds must count as empty for tavnul_, including the items whose empty value is
  // made of zero digits and not of blanks.
  int32_t first = 1, flag = 0;
  tavnul_(&ch, rec.data(), &first, &flag, &st);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(st, 0);
}

TEST_F(SearchTest, EmptinessTestLooksAtTheItemsFromTheGivenOneOn) {
  const int32_t ch = define();
  Record rec = encode(ch, {3, "", 0.0});
  int32_t first = 1, flag = 9, st = 0;
  tavnul_(&ch, rec.data(), &first, &flag, &st);
  EXPECT_EQ(flag, 0);  // K holds 3
  first = 2;
  tavnul_(&ch, rec.data(), &first, &flag, &st);
  EXPECT_EQ(flag, -1);
  rec = encode(ch, {0, "X", 0.0});
  tavnul_(&ch, rec.data(), &first, &flag, &st);
  EXPECT_EQ(flag, 0);
  // A define() table has the three items K, NAME and V, so 4 is past the last one.
  first = 4;
  qxb::testing::clear_messages();
  tavnul_(&ch, rec.data(), &first, &flag, &st);
  EXPECT_TRUE(fatal_logged("Bad starting starting item"));
}

}  // namespace
}  // namespace records_test
