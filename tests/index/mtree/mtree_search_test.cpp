// MTREE search and scan: seeks with both first-flag values, top, next along
// the leaves with its statuses, the entries' results, and the channel
// checks of each routine.
#include "tests/index/mtree/mtree_support.hpp"

namespace {

using namespace mtest;
using MtreeSearch = Fixture;

// Positions a channel with a seek or a move to the top, then reads on and compares each result and
// record with the expected sequence. The channel holds the position between calls, so every read
// depends on the calls before it. A read gives 1 for an entry with more to follow, -1 for the last
// entry and 0 when nothing is left. This type carries that result with the record, and next fills
// it while dropping the key.
struct Read {
  int32_t result;
  int32_t record;
};

Read next(int32_t ch) {
  double v = 0;
  char text[320];
  Read r{};
  r.result = mtnextC(ch, &v, text, &r.record);
  return r;
}

TEST_F(MtreeSearch, AnEmptyIndexSeeksToNothingAndReadsNothingHoweverOftenAsked) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  EXPECT_EQ(mtseekC(ch, 5, "", 1), 0);
  for (int i = 0; i < 3; ++i) {
    const Read r = next(ch);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.record, 0);
  }
  mttopC(ch);
  EXPECT_EQ(next(ch).result, 0);
}

TEST_F(MtreeSearch, AnIndexOfOneEntryDeliversItAsTheLast) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  mtaddC(ch, 10, "", 3);
  mttopC(ch);
  const Read first = next(ch);
  // The last entry arrives together with -1, so a caller that treats -1 as the end without data
  // would lose record 3.
  EXPECT_EQ(first.result, -1);
  EXPECT_EQ(first.record, 3);
  EXPECT_EQ(next(ch).result, 0);
  EXPECT_EQ(next(ch).record, 0);
}

TEST_F(MtreeSearch, SeeksLandOnTheFirstKeyNotBelowTheValue) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  const std::pair<int, int> entries[] = {{10, 4}, {20, 1}, {20, 2}, {20, 3}, {30, 5}};
  for (auto [k, r] : entries) ASSERT_EQ(mtadd2C(ch, k, "", r), 1);
  const struct {
    double value;
    int32_t found;
    std::vector<Read> reads;
  } rows[] = {
      {20, 1, {{1, 1}, {1, 2}, {1, 3}, {-1, 5}, {0, 0}}},
      {25, 0, {{-1, 5}}},
      {35, 0, {{0, 0}}},
      {5, 0, {{1, 4}}},
  };
  // Seeking 20 finds it and reads records 1, 2, 3, then 5 with -1, then nothing. Seeking 25
  // reports not found but stops at key 30; 35 lies past the end, and 5 stops at the first entry.
  for (const auto &row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(mtseekC(ch, row.value, "", 1), row.found);
    for (const Read &want : row.reads) {
      const Read got = next(ch);
      EXPECT_EQ(got.result, want.result);
      EXPECT_EQ(got.record, want.record);
    }
  }
}

TEST_F(MtreeSearch, EqualKeysAcrossTwoLeavesAreFoundFromTheFirstWithFirstFlagOne) {
  // Leaf 1 ends and leaf 2 starts with key 500 (records 1000 and 3000).
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  add_equal_keys_across_two_leaves(ch);
  ASSERT_EQ(qxf::mt::channel(ch)->root, 3);
  // The root's separator is itself 500, so equal keys lie on both sides of it. First flag 1 must
  // reach the one ending leaf 1, and the next read must cross to leaf 2.
  EXPECT_EQ(mtseekC(ch, 500, "", 1), 1);
  EXPECT_EQ(next(ch).record, 1000);
  EXPECT_EQ(next(ch).record, 3000);
  // Any first flag: one of the equal keys.
  mtseekC(ch, 500, "", 0);
  const int32_t rec = next(ch).record;
  EXPECT_TRUE(rec == 1000 || rec == 3000);
}

TEST_F(MtreeSearch, TextKeysComeBackBlankPaddedOrTrimmed) {
  const int32_t ch = mtcreC(chars(10).data(), path().c_str());
  mtaddC(ch, 0, "Bergen", 2);
  mtaddC(ch, 0, "Alta", 1);
  int32_t st = 0, rec = 0, first = 1;
  double v = 0;
  const char *value = "B";
  // mtseek_ reports a missing key as -1 where mtseekC returns 0. "B" falls between "Alta" and
  // "Bergen", so the position is on "Bergen".
  mtseek_(&ch, &v, value, &first, &st, 1);
  EXPECT_EQ(st, -1);
  std::string field(320, '#');
  // The field is wider than the ten-byte key; the '#' filling shows that the blanks reach its very
  // end.
  mtnext_(&ch, &v, field.data(), &rec, &st, field.size());
  EXPECT_EQ(rec, 2);
  EXPECT_EQ(field, "Bergen" + std::string(314, ' '));
  EXPECT_EQ(mtseekC(ch, 0, "Alta", 1), 1) << "a value is compared blank-padded";
  char text[320];
  EXPECT_EQ(mtnextC(ch, &v, text, &rec), 1);
  EXPECT_STREQ(text, "Alta");
}

TEST_F(MtreeSearch, CollatingOrderIsByUnsignedBytes) {
  const int32_t ch = mtcreC(chars(4).data(), path().c_str());
  // Byte 0xe5 is 229 unsigned, after 'z' (122) and 'A' (65). Compared as signed characters it
  // would be -27 and come first.
  mtaddC(ch, 0, "\xe5", 1);
  mtaddC(ch, 0, "z", 2);
  mtaddC(ch, 0, "A", 3);
  const std::vector<Entry> all = scan_all(ch);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].record, 3);
  EXPECT_EQ(all[1].record, 2);
  EXPECT_EQ(all[2].record, 1);
}

TEST_F(MtreeSearch, ComparisonAndNodeSearchWorkAtThePosition) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  for (int k : {10, 20, 30}) mtaddC(ch, k, "", k);
  mttopC(ch);
  int32_t result = 9, st = 9, one = 1;
  double v = 5;
  // The sign is that of the value against the key at the position: 5 is below 10, hence -1.
  mtcmp_(&ch, &v, "", &result, 0);
  EXPECT_EQ(result, -1);
  v = 10;
  mtcmp_(&ch, &v, "", &result, 0);
  EXPECT_EQ(result, 0);
  v = 25;
  mtscan_(&ch, &v, "", &one, &st, 0);
  EXPECT_EQ(st, -1);
  // mtscan_ moves the position to the first key not below 25, which is 30, the third entry. The
  // comparison after it therefore uses 30.
  EXPECT_EQ(qxf::mt::channel(ch)->position, 3);
  mtcmp_(&ch, &v, "", &result, 0);
  EXPECT_EQ(result, -1);
}

TEST_F(MtreeSearch, ChannelsOutsideTheTableOrFreeGiveEachRoutinesFailure) {
  for (int32_t ch : {0, 4, 31, -2}) {
    SCOPED_TRACE(ch);
    // The starting values differ from the expected results, so a routine that left its status
    // unset would show. For mtcmp_ the reverse is checked: result must remain 5.
    int32_t st = 9, rec = 7, one = 1, result = 5;
    double v = 1;
    char text[8];
    mtseek_(&ch, &v, "", &one, &st, 0);
    EXPECT_EQ(st, -1);
    mtnext_(&ch, &v, text, &rec, &st, sizeof text);
    EXPECT_EQ(st, -2);
    EXPECT_EQ(rec, 0);
    mtadd2_(&ch, &v, "", &one, &one, &st, 0);
    EXPECT_EQ(st, -1);
    mtcmp_(&ch, &v, "", &result, 0);
    EXPECT_EQ(result, 5);
    mttop_(&ch);
    mtcls_(&ch);
    EXPECT_EQ(mtseekC(ch, 1, "", 1), 0);
    EXPECT_EQ(qxb_last_call_fatal(), 0);
  }
}

}  // namespace
