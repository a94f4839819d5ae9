// MTREE insertion and node splits: the place of equal keys, the root split
// of the 254th four-byte key, the refusals that change nothing (a ninth
// level, a value the item cannot store, a read-only channel).
#include "tests/index/mtree/mtree_support.hpp"

#include "index/mtnode.hpp"

namespace {

using namespace mtest;
using MtreeInsert = Fixture;

// Drives insertions through the C entries and the underscore routines, then checks the outcome by
// a full scan, by the open channel's state or by the words of the closed file. Layout checks close
// the channel first, because the root is kept in memory and the file appears at the path only
// then. Refusal tests read the exact status and message from mtadd2_, then scan to show the old
// entries alone remain. This helper reduces a scan to its record numbers, which identify the
// entries.
std::vector<int32_t> records(int32_t ch) {
  std::vector<int32_t> out;
  for (const Entry &e : scan_all(ch)) out.push_back(e.record);
  return out;
}

TEST_F(MtreeInsert, EqualKeysKeepRecordNumberOrder) {
  const struct {
    int32_t added;
    std::vector<int32_t> order;
  } rows[] = {{5, {3, 5, 9}}, {12, {3, 9, 12}}, {1, {1, 3, 9}}, {9, {3, 9, 9}}};
  // Records 9 and 3 are added in falling order under key 7, between keys 6 and 8. Adding 5 must
  // give 200, 3, 5, 9, 100: the key decides first, then the record number. Adding 9 again keeps
  // both copies.
  for (const auto &r : rows) {
    SCOPED_TRACE(r.added);
    const int32_t ch = mtcreC(b4().data(), path().c_str());
    mtaddC(ch, 7, "", 9);
    mtaddC(ch, 7, "", 3);
    mtaddC(ch, 8, "", 100);
    mtaddC(ch, 6, "", 200);
    ASSERT_EQ(mtadd2C(ch, 7, "", r.added), 1);
    std::vector<int32_t> want = {200};
    want.insert(want.end(), r.order.begin(), r.order.end());
    want.push_back(100);
    EXPECT_EQ(records(ch), want);
    mtclsC(ch);
  }
}

TEST_F(MtreeInsert, TheFirstEntryGoesIntoTheRootAndTheFileGrowsOnlyAtTheClose) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  mtaddC(ch, 1, "", 1);
  // A created file is written beside the path until the close.
  EXPECT_FALSE(std::filesystem::exists(path()));
  // The file holds just one 2048-byte node, while the entry is counted in the root buffer in
  // memory.
  EXPECT_EQ(qxtest::read_bytes(qxf::mt::channel(ch)->copy).size(), 2048u);
  EXPECT_EQ(qxf::mt::count(qxf::mt::channel(ch)->root_buffer.data()), 1);
}

TEST_F(MtreeInsert, The254thFourByteKeySplitsTheRootIntoTwoHalvesUnderNodeThree) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  // A node holds 253 four-byte keys (508 / 2 - 1), so key 254 forces the split into 127 and 127.
  // Keys start at byte 4 * 253 + 16 = 1028, where the new root holds 127 * 10 = 1270.
  for (int k = 1; k <= 254; ++k) ASSERT_EQ(mtadd2C(ch, k * 10, "", k), 1);
  mtclsC(ch);
  const qxtest::Bytes f = qxtest::read_bytes(path());
  ASSERT_EQ(file_nodes(f), 3);
  EXPECT_EQ(file_word(f, 1, 0), 2) << "node 1's right brother";
  EXPECT_EQ(file_word(f, 1, 1), 127);
  EXPECT_EQ(file_word(f, 2, 0), 0);
  EXPECT_EQ(file_word(f, 2, 1), 127);
  EXPECT_EQ(file_word(f, 2, 3), 128) << "node 2 starts with record 128";
  EXPECT_EQ(file_word(f, 3, 1), 1);
  EXPECT_EQ(file_word(f, 3, 2), 1);
  EXPECT_EQ(file_word(f, 3, 3), 2);
  EXPECT_EQ(file_word(f, 3, 1028 / 4), 1270) << "keyed by the 127th key";
}

TEST_F(MtreeInsert, AnEqualKeyAfterTheLastOfALeafIsAppendedToThatLeaf) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  add_equal_keys_across_two_leaves(ch);
  // Record 2000 belongs between 500/1000, the last entry of leaf 1, and 500/3000, the first of
  // leaf 2. Either leaf would keep the order; the test fixes the choice on leaf 1.
  ASSERT_EQ(mtadd2C(ch, 500, "", 2000), 1);
  mtclsC(ch);
  const qxtest::Bytes f = qxtest::read_bytes(path());
  EXPECT_EQ(file_word(f, 1, 1), 128) << "the earlier leaf took it";
  // Pointers start at word 3, so the 128th is word 130.
  EXPECT_EQ(file_word(f, 1, 2 + 128), 2000);
  EXPECT_EQ(file_word(f, 2, 1), 127);
  const int32_t re = mtopenC(b4().data(), path().c_str(), 1);
  mtseekC(re, 500, "", 1);
  double v;
  char t[320];
  int32_t rec;
  std::vector<int32_t> got;
  for (int i = 0; i < 3; ++i) {
    mtnextC(re, &v, t, &rec);
    got.push_back(rec);
  }
  EXPECT_EQ(got, (std::vector<int32_t>{1000, 2000, 3000}));
}

TEST_F(MtreeInsert, SplitsOfInnerNodesKeepEveryEntryInOrder) {
  // 320-byte keys (five per node) grow a deep tree quickly.
  const int32_t ch = mtcreC(chars(320).data(), path().c_str());
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    // 7919 shares no factor with 2000, so each key from 0 to 1999 comes up once, in scattered
    // order. Zero padding makes text order equal numeric order.
    const int k = (i * 7919) % n;
    char text[16];
    std::snprintf(text, sizeof text, "%06d", k);
    ASSERT_EQ(mtadd2C(ch, 0, text, k + 1), 1);
  }
  mtclsC(ch);
  const int32_t re = mtopenC(chars(320).data(), path().c_str(), 1);
  // With five keys per leaf and six children per inner node, 2000 entries need at least 400
  // leaves, then 67, 12, 2 and 1 nodes: five levels.
  EXPECT_GE(qxf::mt::channel(re)->max, 5);
  const std::vector<Entry> all = scan_all(re);
  ASSERT_EQ(all.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) EXPECT_EQ(all[i].record, i + 1);
  for (int k : {0, 1, 999, 1999}) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d", k);
    EXPECT_EQ(mtseekC(re, 0, text, 1), 1);
    double v;
    char t[320];
    int32_t rec = 0;
    mtnextC(re, &v, t, &rec);
    EXPECT_EQ(rec, k + 1);
  }
}

TEST_F(MtreeInsert, AValueTheItemCannotStoreIsRefusedBeforeAnythingChanges) {
  const int32_t ch = mtcreC(b2().data(), path().c_str());
  mtaddC(ch, 5, "", 1);
  qxb::testing::clear_messages();
  int32_t st = 0, rec = 2, no = 0;
  // A signed two-byte integer ends at 32767.
  const double big = 40000;
  mtadd2_(&ch, &big, "", &rec, &no, &st, 0);
  EXPECT_EQ(st, -12);
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().severity, QXB_NONFTL);
  EXPECT_EQ(qxb::testing::messages().back().tag, "MTADD");
  EXPECT_EQ(mtadd2C(ch, 40000, "", 2), 0);
  // mtaddC returns 1 for the refused value where mtadd2C returns 0, so the scan is what shows that
  // nothing was added.
  EXPECT_EQ(mtaddC(ch, 40000, "", 2), 1);
  EXPECT_EQ(records(ch), (std::vector<int32_t>{1}));
}

// An eight-level tree of C320 keys whose path to the leftmost leaf is full
// at every level: nodes 1 (the leaf) to 8 (the root), each inner node's
// children all node below it.
void plant_full_eight_levels(const std::string &file) {
  std::vector<qxtest::Bytes> nodes;
  TextNode leaf;
  // Five keys fill a node of width 320. With no brother set, a scan ends after these five entries
  // although many pointers lead to this leaf.
  leaf.pointers = {1, 2, 3, 4, 5};
  leaf.keys = {"A", "A", "A", "A", "A"};
  nodes.push_back(text_node(leaf, 320));
  for (int r = 2; r <= 8; ++r) {
    TextNode inner;
    inner.leftmost = r - 1;
    inner.pointers = {r - 1, r - 1, r - 1, r - 1, r - 1};
    inner.keys = {"B", "B", "B", "B", "B"};
    nodes.push_back(text_node(inner, 320));
  }
  qxtest::write_bytes(file, concat(nodes));
}

TEST_F(MtreeInsert, AnInsertionThatWouldNeedANinthLevelIsRefusedAndTheIndexStillScans) {
  plant_full_eight_levels(path());
  const qxtest::Bytes before = qxtest::read_bytes(path());
  const int32_t ch = mtopenC(chars(320).data(), path().c_str(), 2);
  ASSERT_GT(ch, 0);
  qxb::testing::clear_messages();
  int32_t st = 0, rec = 6, no = 0;
  const double zero = 0;
  std::string a = "A";
  // "A" sorts before every "B", so the descent follows the leftmost children to the full leaf. Its
  // split would pass up through all eight full nodes and need a new root above them.
  mtadd2_(&ch, &zero, a.data(), &rec, &no, &st, a.size());
  EXPECT_EQ(st, -11);
  EXPECT_EQ(qxb::testing::message_texts().back(), "MTADD: Too many MTREE levels");
  EXPECT_EQ(mtadd2C(ch, 0, "A", 6), 0);
  EXPECT_EQ(records(ch), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(qxf::mt::channel(ch)->dirty, 0);
  mtclsC(ch);
  EXPECT_EQ(qxtest::read_bytes(path()), before) << "the close rewrites the root as it was";
}

TEST_F(MtreeInsert, ADirectSplitNeedsANodeToSplit) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  int32_t st = 9;
  const int32_t no = 0;
  mtspl_(&ch, &no, &st);
  EXPECT_EQ(st, -1) << "no node below the root is cached";
  mtsplr_(&ch, &no, &st);
  EXPECT_EQ(st, -1) << "an empty root";
  // Four entries are far below the 253 that fill the root, so a direct split does not depend on a
  // full node.
  for (int k = 1; k <= 4; ++k) mtaddC(ch, k, "", k);
  mtsplr_(&ch, &no, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(records(ch), (std::vector<int32_t>{1, 2, 3, 4}));
}

}  // namespace
