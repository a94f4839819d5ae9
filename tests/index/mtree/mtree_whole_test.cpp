// Whole-index MTREE operations: mapping by every operator into a bit array,
// the order check with its warnings, and compression without dead nodes
// that never loses the old file.
#include "tests/index/mtree/mtree_support.hpp"

#include <filesystem>

#include "qxbase/bits.h"

namespace {

using namespace mtest;
using MtreeWhole = Fixture;

// The set bits of an array among 1..n.
std::vector<int32_t> bits(int32_t array, int32_t n = 8) {
  std::vector<int32_t> out;
  for (int32_t i = 1; i <= n; ++i)
    if (bitget_(&i, &array) != 0) out.push_back(i);
  return out;
}

int32_t new_array() {
  int32_t a = 0;
  bitcre_(&a);
  return a;
}

TEST_F(MtreeWhole, MappingSetsTheBitsOfEveryOperator) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  const std::pair<int, int> entries[] = {{10, 1}, {20, 2}, {20, 3}, {30, 4}};
  for (auto [k, r] : entries) mtaddC(ch, k, "", r);
  const struct {
    double value;
    int32_t op;
    std::vector<int32_t> set;
  } rows[] = {
      {20, 1, {2, 3}},       {20, 2, {1, 4, 5, 6, 7, 8}}, {20, 3, {2, 3, 4}}, {20, 5, {4}},
      {20, 4, {1, 2, 3}},    {20, 6, {1}},                {25, 1, {}},        {5, 6, {}},
      {35, 3, {}},           {5, 4, {}},                  {30, 4, {1, 2, 3, 4}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(testing::Message() << r.value << " op " << r.op);
    const int32_t a = new_array();
    EXPECT_EQ(mtmapC(ch, r.value, "", r.op, a), 0);
    EXPECT_EQ(bits(a), r.set);
    bitcls_(&a);
  }
}

TEST_F(MtreeWhole, MappingAccumulatesAndNotEqualInvertsTheWholeArray) {
  const int32_t ch = mtcreC(chars(6).data(), path().c_str());
  const int32_t a = new_array();
  EXPECT_EQ(mtmapC(ch, 0, "x", 2, a), 0);
  EXPECT_EQ(bits(a), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8})) << "an empty index and NE";
  mtaddC(ch, 0, "abc", 1);
  mtaddC(ch, 0, "abd", 2);
  mtaddC(ch, 0, "abc", 5);
  const int32_t b = new_array();
  mtmapC(ch, 0, "abc", 1, b);
  mtmapC(ch, 0, "abd", 1, b);
  EXPECT_EQ(bits(b), (std::vector<int32_t>{1, 2, 5}));
  mtmapC(ch, 0, "abd", 2, b);
  EXPECT_EQ(bits(b), (std::vector<int32_t>{3, 4, 6, 7, 8})) << "the earlier bits inverted too";
}

TEST_F(MtreeWhole, MappingRefusesAChannelOrOperatorItDoesNotKnow) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  mtaddC(ch, 1, "", 1);
  const int32_t a = new_array();
  for (auto [c, op] : {std::pair{ch, 0}, std::pair{ch, 7}, std::pair{9, 1}, std::pair{31, 2}}) {
    EXPECT_EQ(mtmapC(c, 1, "", op, a), -1);
    EXPECT_TRUE(bits(a).empty());
  }
}

TEST_F(MtreeWhole, TheCheckWarnsOfEachKeyOutOfOrderAndPutsThePositionBack) {
  // A leaf root with keys b, a, c, a: two anomalies.
  TextNode root;
  root.pointers = {1, 2, 3, 4};
  root.keys = {"b", "a", "c", "a"};
  qxtest::write_bytes(path(), text_node(root, 4));
  const int32_t ch = mtopenC(chars(4).data(), path().c_str(), 1);
  ASSERT_GT(ch, 0);
  mtseekC(ch, 0, "c", 1);
  const int32_t position = qxf::mt::channel(ch)->position;
  qxb::testing::clear_messages();
  int32_t st = 9;
  mtcheck_(&ch, &st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(qxb::testing::message_texts(),
            (std::vector<std::string>{"MTCHECK: Ordering anomaly found in root node before entry 2",
                                      "MTCHECK: Ordering anomaly found in root node before entry 4"}));
  EXPECT_EQ(qxf::mt::channel(ch)->position, position);
}

TEST_F(MtreeWhole, TheCheckNumbersAnAnomalyByTheLeafAndEntryOfTheLaterKey) {
  // Leaf 1 (a, d, c) chained to leaf 2 (b, e) under root 3: c sorts before d
  // as the last key of leaf 1, b before c as the first key of leaf 2.
  TextNode leaf1, leaf2, root;
  leaf1.brother = 2;
  leaf1.pointers = {1, 2, 3};
  leaf1.keys = {"a", "d", "c"};
  leaf2.pointers = {4, 5};
  leaf2.keys = {"b", "e"};
  root.leftmost = 1;
  root.pointers = {2};
  root.keys = {"c"};
  qxtest::write_bytes(path(), concat({text_node(leaf1, 4), text_node(leaf2, 4), text_node(root, 4)}));
  const int32_t ch = mtopenC(chars(4).data(), path().c_str(), 1);
  ASSERT_GT(ch, 0);
  qxb::testing::clear_messages();
  int32_t st = 9;
  mtcheck_(&ch, &st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(qxb::testing::message_texts(),
            (std::vector<std::string>{"MTCHECK: Ordering anomaly found in node 1 before entry 3",
                                      "MTCHECK: Ordering anomaly found in node 2 before entry 1"}));
}

TEST_F(MtreeWhole, TheCheckOfASoundTreeNamesNothing) {
  const int32_t ch = mtcreC(f8().data(), path().c_str());
  for (int i = 0; i < 2000; ++i) mtaddC(ch, (i * 37) % 501, "", i + 1);
  mttopC(ch);
  double v;
  char t[320];
  int32_t rec;
  for (int i = 0; i < 300; ++i) mtnextC(ch, &v, t, &rec);
  const qxf::mt::Channel before = *qxf::mt::channel(ch);
  qxb::testing::clear_messages();
  int32_t st = 9;
  mtcheck_(&ch, &st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(qxb::testing::messages().empty());
  const qxf::mt::Channel &after = *qxf::mt::channel(ch);
  EXPECT_EQ(after.current, before.current);
  EXPECT_EQ(after.position, before.position);
  EXPECT_EQ(after.path, before.path);
  EXPECT_EQ(mtnextC(ch, &v, t, &rec), 1) << "the scan goes on where it was";
}

TEST_F(MtreeWhole, CompressingAFreshFileLeavesItByteForByte) {
  mtclsC(mtcreC(b4().data(), path().c_str()));
  const qxtest::Bytes before = qxtest::read_bytes(path());
  EXPECT_EQ(mtcompressC(path().c_str()), 0);
  EXPECT_EQ(qxtest::read_bytes(path()), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

TEST_F(MtreeWhole, CompressionKeepsExactlyTheLiveNodesLeavesFirstAndTheRootLast) {
  int32_t ch = mtcreC(b4().data(), path().c_str());
  for (int k = 1; k <= 1000; ++k) mtaddC(ch, k, "", k);
  mtclsC(ch);
  ch = mtopenC(b4().data(), path().c_str(), 2);
  for (int k = 1; k <= 700; ++k) ASSERT_EQ(mtdelC(ch, k, "", k), 1);
  mtclsC(ch);
  const int dead_and_live = file_nodes(qxtest::read_bytes(path()));
  ASSERT_EQ(mtcompressC(path().c_str()), 0);
  const qxtest::Bytes f = qxtest::read_bytes(path());
  const int nodes = file_nodes(f);
  EXPECT_LT(nodes, dead_and_live);
  // Leaves 1..nodes-1 chained in order, the root last over all of them.
  const int root = nodes;
  EXPECT_EQ(file_word(f, root, 2), 1) << "the root's leftmost child is node 1";
  for (int r = 1; r < root; ++r) {
    EXPECT_EQ(file_word(f, r, 2), 0) << "node " << r << " is a leaf";
    EXPECT_EQ(file_word(f, r, 0), r + 1 < root ? r + 1 : 0);
  }
  EXPECT_EQ(file_word(f, root, 1), root - 2) << "one key per leaf but the last";
  ch = mtopenC(b4().data(), path().c_str(), 1);
  std::vector<Entry> all = scan_all(ch);
  ASSERT_EQ(all.size(), 300u);
  EXPECT_EQ(all.front().record, 701);
  EXPECT_EQ(all.back().record, 1000);
  int32_t st = 9;
  mtcheck_(&ch, &st);
  EXPECT_EQ(st, 0);
}

// A root without entries is the empty index to every reader, whatever child
// it names (another node, or itself); the compression writes it as that
// empty leaf, so the new file opens and reads as the old one did.
TEST_F(MtreeWhole, ARootWithoutEntriesIsCompressedToTheEmptyLeaf) {
  for (const int32_t leftmost : {1, 2}) {
    SCOPED_TRACE(leftmost);
    qxtest::Bytes leaf(2048, 0), root(2048, 0);
    put_word(root, 2, leftmost);
    qxtest::write_bytes(path(), concat({leaf, root}));
    int32_t ch = mtopenC(b4().data(), path().c_str(), 1);
    ASSERT_GT(ch, 0);
    EXPECT_TRUE(scan_all(ch).empty());
    mtclsC(ch);
    ASSERT_EQ(mtcompressC(path().c_str()), 0);
    const qxtest::Bytes f = qxtest::read_bytes(path());
    ASSERT_EQ(file_nodes(f), 1);
    EXPECT_EQ(file_word(f, 1, 1), 0);
    EXPECT_EQ(file_word(f, 1, 2), 0) << "a leaf";
    ch = mtopenC(b4().data(), path().c_str(), 1);
    ASSERT_GT(ch, 0) << "the compressed file opens";
    EXPECT_TRUE(scan_all(ch).empty());
    mtclsC(ch);
  }
}

TEST_F(MtreeWhole, ACompressionThatFailsLeavesTheOldFileAndNoTemporaryFile) {
  int32_t ch = mtcreC(b4().data(), path().c_str());
  for (int k = 1; k <= 600; ++k) mtaddC(ch, k, "", k);
  mtclsC(ch);
  const qxtest::Bytes before = qxtest::read_bytes(path());
  const auto files = [&] { return std::distance(std::filesystem::directory_iterator(tmp.path()), {}); };

  // The second rename: the first puts the new file under its temporary name.
  qxb::testing::fail_call("mrenam_", 2, -3);
  EXPECT_EQ(mtcompressC(path().c_str()), -5);
  EXPECT_EQ(qxtest::read_bytes(path()), before);
  EXPECT_EQ(files(), 1);
  qxb::testing::clear_faults();

  qxb::testing::fail_call("gennam2_", 1, -3);
  EXPECT_EQ(mtcompressC(path().c_str()), -3);
  qxb::testing::clear_faults();

  ch = mtopenC(b4().data(), path().c_str(), 1);
  EXPECT_EQ(mtcompressC(path().c_str()), -1) << "the file is open on a channel";
  mtclsC(ch);
  EXPECT_EQ(mtcompressC(path("none").c_str()), -1);

  // A damaged file: the compression's fatal read error, the old file intact.
  const auto refused_as_damaged = [&](const qxtest::Bytes &damaged) {
    qxtest::write_bytes(path(), damaged);
    qxb::testing::clear_messages();
    EXPECT_EQ(mtcompressC(path().c_str()), -1);
    EXPECT_NE(qxb_last_call_fatal(), 0);
    EXPECT_EQ(qxtest::read_bytes(path()), damaged);
    EXPECT_EQ(files(), 1);
    EXPECT_EQ(open_mtree_channels(), 0);
  };
  {
    SCOPED_TRACE("a damaged inner chain");
    qxtest::Bytes damaged = before;
    put_word(damaged, 0, 0);  // leaf 1 loses its right brother: leaf 2 is never numbered
    refused_as_damaged(damaged);
  }
  {
    // The root alone cannot carry its brother over (the new file would not
    // open, or name itself).
    SCOPED_TRACE("a root leaf that names a brother");
    qxtest::Bytes leaf(2048, 0), root(2048, 0);
    put_word(root, 0, 2);
    refused_as_damaged(concat({leaf, leaf, root}));
  }
}

}  // namespace
