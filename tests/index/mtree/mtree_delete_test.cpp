// MTREE deletion and underflow: removal from a root leaf, refill from the
// right brother, merge with the root shrinking, the rightmost leaf left
// alone, and entries found across leaves past stale separators.
#include "tests/index/mtree/mtree_support.hpp"

#include "index/mtnode.hpp"

namespace {

using namespace mtest;
using MtreeDelete = Fixture;

// Checks deletions in three places: the entries that a scan still yields through records(), the
// root held in the open channel through root_key(), and the nodes on disk through file_word(),
// which shows them once mtclsC has written them. The numbers rest on four-byte keys, where a node
// holds at most 253 entries and a leaf other than the rightmost is refilled or merged when it
// falls below 126.
std::vector<int32_t> records(int32_t ch) {
  std::vector<int32_t> out;
  for (const Entry &e : scan_all(ch)) out.push_back(e.record);
  return out;
}

// 254 keys 1..254 (record = key): a root in node 3 over leaves 1 and 2 of
// 127 entries each.
int32_t two_leaves(const std::string &file) {
  const int32_t ch = mtcreC(b4().data(), file.c_str());
  // The 254th key is one more than a node holds, so the leaf splits into keys 1 to 127 and 128 to
  // 254, and 127 becomes the root's one separator. The channel is returned open.
  for (int k = 1; k <= 254; ++k) mtaddC(ch, k, "", k);
  return ch;
}

int32_t root_key(int32_t ch, int i) {
  const qxf::mt::Channel &c = *qxf::mt::channel(ch);
  int32_t v;
  // Keys count from 1. The channel's buffer is read because the root's current content reaches the
  // file only at the close.
  std::memcpy(&v, qxf::mt::key(c, c.root_buffer.data(), i), 4);
  return v;
}

TEST_F(MtreeDelete, MissingEntriesGiveMinusOneAndChangeNothing) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  EXPECT_EQ(mtdelC(ch, 5, "", 1), 0) << "an empty index";
  mtaddC(ch, 5, "", 1);
  EXPECT_EQ(mtdelC(ch, 5, "", 2), 0) << "the key with another record";
  EXPECT_EQ(mtdelC(ch, 6, "", 1), 0);
  EXPECT_EQ(records(ch), (std::vector<int32_t>{1}));
  int32_t st = 9, rec = 1, bad = 31;
  const double five = 5;
  // The status form reports -1 where mtdelC returns 0; 31 is one past the last channel number.
  mtdel_(&bad, &five, "", &rec, &st, 0);
  EXPECT_EQ(st, -1);
}

TEST_F(MtreeDelete, TheOnlyEntryOfARootLeafLeavesAnEmptyIndex) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  mtaddC(ch, 5, "", 1);
  EXPECT_EQ(mtdelC(ch, 5, "", 1), 1);
  EXPECT_EQ(mtseekC(ch, 5, "", 1), 0);
  double v;
  char t[320];
  int32_t rec = 9;
  EXPECT_EQ(mtnextC(ch, &v, t, &rec), 0);
  EXPECT_EQ(rec, 0);
}

// Deleting 1 leaves leaf 1 with 126 entries, just the minimum. Deleting 2 leaves 125, so the 252
// entries of both leaves are shared out 126 and 126, and leaf 1 now ends at 128. Deleting 3 leaves
// 125 beside 126; these 251 fit in one node, and the root loses its last separator.
TEST_F(MtreeDelete, ALeafBelowTheMinimumIsRefilledAndThenMergedIntoTheRoot) {
  const int32_t ch = two_leaves(path());
  ASSERT_EQ(mtdelC(ch, 1, "", 1), 1);
  ASSERT_EQ(mtdelC(ch, 2, "", 2), 1);
  const qxf::mt::Channel &c = *qxf::mt::channel(ch);
  EXPECT_EQ(c.root, 3);
  EXPECT_EQ(root_key(ch, 1), 128) << "the refilled leaf's new last key";
  mtclsC(ch);
  qxtest::Bytes f = qxtest::read_bytes(path());
  EXPECT_EQ(file_word(f, 1, 1), 126);
  EXPECT_EQ(file_word(f, 2, 1), 126);
  const int32_t re = mtopenC(b4().data(), path().c_str(), 2);
  ASSERT_EQ(mtdelC(re, 3, "", 3), 1);
  EXPECT_EQ(qxf::mt::channel(re)->root, 1) << "the merged leaf is the root";
  mtclsC(re);
  f = qxtest::read_bytes(path());
  ASSERT_EQ(file_nodes(f), 4) << "the close appends the new root";
  EXPECT_EQ(file_word(f, 4, 1), 251);
  EXPECT_EQ(file_word(f, 4, 2), 0) << "a leaf root";
  const int32_t again = mtopenC(b4().data(), path().c_str(), 1);
  std::vector<int32_t> want;
  for (int k = 4; k <= 254; ++k) want.push_back(k);
  EXPECT_EQ(records(again), want);
}

// Deleting 254 down to 128 takes all 127 entries of leaf 2, yet the leaf stays in the tree, empty,
// and the root keeps its separator. Scans must pass over it, and key 300, above the separator,
// must still find its place there.
TEST_F(MtreeDelete, TheRightmostLeafIsNeverRefilledOrMerged) {
  const int32_t ch = two_leaves(path());
  for (int k = 254; k >= 128; --k) ASSERT_EQ(mtdelC(ch, k, "", k), 1);
  const qxf::mt::Channel &c = *qxf::mt::channel(ch);
  EXPECT_EQ(c.root, 3);
  EXPECT_EQ(qxf::mt::count(c.root_buffer.data()), 1);
  std::vector<int32_t> want;
  for (int k = 1; k <= 127; ++k) want.push_back(k);
  EXPECT_EQ(records(ch), want);
  ASSERT_EQ(mtadd2C(ch, 300, "", 300), 1);
  want.push_back(300);
  EXPECT_EQ(records(ch), want);
}

TEST_F(MtreeDelete, TheLastEntryOfALeafThatKeepsItsMinimumLeavesTheSeparator) {
  const int32_t ch = two_leaves(path());
  ASSERT_EQ(mtdelC(ch, 127, "", 127), 1);
  // Leaf 1 still has 126 entries, so nothing is refilled and the root is not touched. Separators
  // are upper bounds, not keys that must exist.
  EXPECT_EQ(root_key(ch, 1), 127) << "an upper bound no longer reached";
  EXPECT_EQ(mtseekC(ch, 127, "", 1), 0);
  double v;
  char t[320];
  int32_t rec = 0;
  // The failed seek still leaves a position: the next entry is the first one above 127, across the
  // leaf boundary.
  mtnextC(ch, &v, t, &rec);
  EXPECT_EQ(rec, 128);
}

TEST_F(MtreeDelete, EqualKeysAcrossTwoLeavesAreFoundWhereverTheyLie) {
  // Leaf 1 ends with (500, 1000), leaf 2 starts with (500, 3000).
  const struct {
    const char *name;
    std::vector<int32_t> deleted;
  } rows[] = {
      {"the later leaf's entry, walking across the boundary", {3000, 1000}},
      {"the earlier leaf's, then the later one's past the stale separator", {1000, 3000}},
  };
  // The separator stays 500 in both orders, so a search for 500 goes down to leaf 1. It must go on
  // to the right brother when the record is not there, even if leaf 1 no longer holds any 500.
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    const int32_t ch = mtcreC(b4().data(), path().c_str());
    add_equal_keys_across_two_leaves(ch);
    for (int32_t rec : r.deleted) EXPECT_EQ(mtdelC(ch, 500, "", rec), 1) << rec;
    // A second deletion of the same entry finds nothing; of the 254 entries, 252 remain.
    EXPECT_EQ(mtdelC(ch, 500, "", 3000), 0);
    EXPECT_EQ(records(ch).size(), 252u);
    int32_t st = 9;
    mtcheck_(&ch, &st);
    EXPECT_EQ(st, 0);
    mtclsC(ch);
  }
}

TEST_F(MtreeDelete, RemovalsAtThePositionNeedAPositionOnAnEntry) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  for (int k = 1; k <= 3; ++k) mtaddC(ch, k, "", k);
  mtseekC(ch, 2, "", 1);
  mtremr_(&ch);
  EXPECT_EQ(records(ch), (std::vector<int32_t>{1, 3}));
  // Position 9 lies beyond the two entries left, so neither form of the removal may take anything.
  qxf::mt::channel(ch)->position = 9;
  mtremr_(&ch);
  mtremC(ch);
  EXPECT_EQ(records(ch), (std::vector<int32_t>{1, 3}));
}

}  // namespace
