// The MTREE file and its channels: the node layout on disk, the capacity
// table, the byte-order conversion, the channel table's limits, and opens
// and closes that leave a file as it was.
#include "tests/index/mtree/mtree_support.hpp"

#include "index/mtnode.hpp"

namespace {

using namespace mtest;
using MtreeFile = Fixture;

// Creates indexes through the public routines and compares the channel's fields and the bytes on
// disk with the node layout, then covers the conversion of keys, the limits of the channel table
// and direct node transfer. A node is 2048 bytes: right brother, count and leftmost child as three
// words, then the pointers, then the keys. New content is looked at after mtclsC, because a
// created file reaches its path only at the close, with the root as its last node.
TEST_F(MtreeFile, CapacityFollowsTheKeyWidth) {
  // Widths are rounded up to a multiple of 4, so 1 and 4 share a row's values, as do 5 and 8. The
  // minimum is half the maximum, rounded down.
  const struct {
    int width, max, min, key_byte;
  } rows[] = {{1, 253, 126, 1028}, {4, 253, 126, 1028}, {5, 167, 83, 684},  {8, 167, 83, 684},
              {12, 125, 62, 516},  {16, 99, 49, 412},   {20, 83, 41, 348},  {32, 55, 27, 236},
              {64, 27, 13, 124},   {320, 5, 2, 36}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.width);
    const Desc d = chars(r.width);
    const int32_t ch = mtcreC(d.data(), path().c_str());
    ASSERT_GT(ch, 0);
    const qxf::mt::Channel &c = *qxf::mt::channel(ch);
    EXPECT_EQ(c.max, r.max);
    EXPECT_EQ(c.min, r.min);
    // The field counts from 1, the table from 0. Keys start after 12 header bytes and max + 1
    // pointers: for width 5 that is 12 + 4 * 168 = 684.
    EXPECT_EQ(c.key_offset - 1, r.key_byte);
    mtclsC(ch);
  }
}

TEST_F(MtreeFile, CreatingAndClosingAtOnceGivesOneEmptyLeafRoot) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  ASSERT_GT(ch, 0);
  mtclsC(ch);
  const qxtest::Bytes file = qxtest::read_bytes(path());
  ASSERT_EQ(file.size(), 2048u);
  // No brother, no entries and no leftmost child; the last of these marks a leaf.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(file_word(file, 1, i), 0);
}

TEST_F(MtreeFile, ALeafOfTwoFourByteKeysHoldsItsRecordsAndKeysWhereTheLayoutSays) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  ASSERT_EQ(mtadd2C(ch, 70, "", 9), 1);
  ASSERT_EQ(mtadd2C(ch, 50, "", 4), 1);
  mtclsC(ch);
  const qxtest::Bytes file = qxtest::read_bytes(path());
  ASSERT_EQ(file.size(), 2048u);
  // Entries are kept in key order, not in order of insertion: record 4 of key 50 comes before
  // record 9 of key 70.
  const int32_t expected[] = {0, 2, 0, 4, 9};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(file_word(file, 1, i), expected[i]) << "word " << i;
  EXPECT_EQ(file_word(file, 1, 1028 / 4), 50);
  EXPECT_EQ(file_word(file, 1, 1032 / 4), 70);
}

// Conversion works on whole four-byte words. On a little-endian host keys 1 and 2 are the bytes 01
// 00 02 00, and a big-endian file holds 00 02 00 01, so the second key comes first; swapping each
// key by itself would give a different file.
TEST_F(MtreeFile, TwoByteKeysAreConvertedAsOneWordPerPair) {
  const int32_t ch = mtcreC(b2().data(), path().c_str());
  ASSERT_EQ(mtadd2C(ch, 1, "", 1), 1);
  ASSERT_EQ(mtadd2C(ch, 2, "", 2), 1);
  mtclsC(ch);
  const qxtest::Bytes file = qxtest::read_bytes(path());
  const int16_t first = 1, second = 2;
  uint32_t pair;
  std::memcpy(&pair, file.data() + 1028, 4);
  if (big_files()) pair = swap4(pair);
  int16_t native[2];
  std::memcpy(native, &pair, 4);
  EXPECT_EQ(native[0], first);
  EXPECT_EQ(native[1], second);
  const int32_t re = mtopenC(b2().data(), path().c_str(), 1);
  const std::vector<Entry> all = scan_all(re);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].number, 1);
  EXPECT_EQ(all[1].number, 2);
}

// Each value goes through a close and a new open, so it is read from the file and not from a
// buffer. Numeric kinds give back an empty text and the character kind a number of 0. The
// fractions 1.5 and 3.25 are exact in binary, which allows comparison for equality.
TEST_F(MtreeFile, EveryKeyKindReadsBackWhatWasWritten) {
  const struct {
    Desc d;
    double value;
    const char *text;
    double number_back;
    const char *text_back;
  } rows[] = {
      {b2(), -300, "", -300, ""},          {b4(), 2000000000, "", 2000000000, ""},
      {f4(), 1.5, "", 1.5, ""},            {f8(), -1e300, "", -1e300, ""},
      {chars(10), 0, "Oslo", 0, "Oslo"},   {date(), 20260131, "", 20260131, ""},
      {ints(6), -42, "", -42, ""},         {num(8, 2), 3.25, "", 3.25, ""},
  };
  for (const auto &r : rows) {
    // The trace number joins two fields of the descriptor: 2010 stands for a third field of 2 and
    // a width of 10.
    SCOPED_TRACE(r.d[2] * 1000 + r.d[1]);
    const int32_t ch = mtcreC(r.d.data(), path().c_str());
    ASSERT_GT(ch, 0);
    ASSERT_EQ(mtadd2C(ch, r.value, r.text, 7), 1);
    mtclsC(ch);
    const int32_t re = mtopenC(r.d.data(), path().c_str(), 1);
    ASSERT_GT(re, 0);
    const std::vector<Entry> all = scan_all(re);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].number, r.number_back);
    EXPECT_EQ(all[0].text, r.text_back);
    EXPECT_EQ(all[0].record, 7);
    mtclsC(re);
  }
}

TEST_F(MtreeFile, DescriptorsThatCannotBeIndexedAreRefused) {
  // Width 320 is accepted in the capacity test, so 321 is the first one too wide.
  const Desc rows[] = {{1, 3, 5, -1}, {1, 8, 5, -1}, {1, 2, 6, -1}, {1, 0, 2, -1},
                       {1, 321, 2, -1}, {1, 4, 7, -1}, {1, 4, 0, -1}};
  for (const Desc &d : rows) {
    SCOPED_TRACE(d[2] * 1000 + d[1]);
    EXPECT_EQ(mtcreC(d.data(), path().c_str()), -1);
    EXPECT_EQ(mtopenC(d.data(), path().c_str(), 1), -1);
  }
  EXPECT_EQ(open_mtree_channels(), 0);
}

TEST_F(MtreeFile, TheThirtyFirstChannelIsRefused) {
  std::vector<int32_t> open;
  for (int i = 0; i < qxf::mt::kChannels; ++i) {
    const int32_t ch = mtcreC(b4().data(), path("f" + std::to_string(i)).c_str());
    ASSERT_EQ(ch, i + 1);
  }
  EXPECT_EQ(mtcreC(b4().data(), path("extra").c_str()), -2);
  // The full table is reported as -3, not as the -1 of a missing file, although f0 has not been
  // closed yet.
  EXPECT_EQ(mtopenC(b4().data(), path("f0").c_str(), 1), -3);
  mtclsC(5);  // its file f4 reaches the path at this close
  // The freed number 5 is handed out again.
  EXPECT_EQ(mtopenC(b4().data(), path("f4").c_str(), 1), 5);
}

TEST_F(MtreeFile, OpeningAMissingFileGivesMinusOneAndTakesNoChannel) {
  EXPECT_EQ(mtopenC(b4().data(), path("none").c_str(), 1), -1);
  EXPECT_EQ(open_mtree_channels(), 0);
}

TEST_F(MtreeFile, AReadOnlyOpenAndCloseLeaveTheFileByteForByte) {
  const int32_t ch = mtcreC(chars(12).data(), path().c_str());
  // There are 97 different keys for 500 records, so each key has five or six entries and they are
  // told apart by record. At 125 entries a node they need at least four leaves, which makes the
  // scan cross leaf boundaries.
  for (int i = 0; i < 500; ++i) mtaddC(ch, 0, ("k" + std::to_string(i % 97)).c_str(), i + 1);
  mtclsC(ch);
  const qxtest::Bytes before = qxtest::read_bytes(path());
  const int32_t re = mtopenC(chars(12).data(), path().c_str(), 1);
  ASSERT_GT(re, 0);
  EXPECT_EQ(scan_all(re).size(), 500u);
  EXPECT_EQ(mtadd2C(re, 0, "new", 1), 0) << "an insertion on a read-only channel is refused";
  mtclsC(re);
  EXPECT_EQ(qxtest::read_bytes(path()), before);
}

TEST_F(MtreeFile, ACloseAfterALeafSplitAppendsTheRootAfterTheNewNode) {
  // 254 keys: a root in node 3 over leaves 1 and 2.
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  for (int k = 1; k <= 254; ++k) ASSERT_EQ(mtadd2C(ch, k, "", k), 1);
  mtclsC(ch);
  ASSERT_EQ(file_nodes(qxtest::read_bytes(path())), 3);
  // 127 more at the end split leaf 2 into node 4; the close appends the
  // root as node 5 and leaves its old copy in node 3.
  const int32_t re = mtopenC(b4().data(), path().c_str(), 2);
  for (int k = 255; k <= 381; ++k) ASSERT_EQ(mtadd2C(re, k, "", k), 1);
  mtclsC(re);
  const qxtest::Bytes file = qxtest::read_bytes(path());
  ASSERT_EQ(file_nodes(file), 5);
  EXPECT_EQ(file_word(file, 5, 1), 2) << "the new root holds two keys";
  EXPECT_EQ(file_word(file, 5, 2), 1);
  // Words 2 to 4 are the leftmost child and the two others: leaves 1, 2 and 4, of 127 keys each.
  // The root must be the last node, since the open looks for it there; that is why it moves behind
  // node 4.
  EXPECT_EQ(file_word(file, 5, 3), 2);
  EXPECT_EQ(file_word(file, 5, 4), 4);
  EXPECT_EQ(file_word(file, 3, 1), 1) << "the old root copy is dead space";
  const int32_t again = mtopenC(b4().data(), path().c_str(), 1);
  EXPECT_EQ(scan_all(again).size(), 381u);
}

TEST_F(MtreeFile, LockNeedsAnOpenChannelAndAChannelNumber) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  int32_t st = 9;
  const int32_t a = 1, b = 2, free_ch = 7, bad = 31;
  mtlock_(&ch, &a, &b, &st);
  EXPECT_EQ(st, 0);
  mtlock_(&free_ch, &a, &b, &st);
  EXPECT_EQ(st, -1);
  qxb::testing::clear_messages();
  // A free channel in range gives a status, but a number outside the table ends the call fatally
  // with a message.
  mtlock_(&bad, &a, &b, &st);
  EXPECT_NE(qxb_last_call_fatal(), 0);
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::message_texts().back(), "MTLOCK: Invalid channel number.");
}

TEST_F(MtreeFile, NodeTransferConvertsAndChecks) {
  const int32_t ch = mtcreC(b4().data(), path().c_str());
  alignas(8) std::array<unsigned char, 2048> node{};
  int32_t st = 9;
  const int32_t one = 1, two = 2, three = 3;
  qxf::mt::set_count(node.data(), 1);
  qxf::mt::set_child(node.data(), 1, 77);
  // The file may grow by the node directly after its end, while node 9 below would leave nodes 3
  // to 8 undefined and is refused.
  mtwrit_(&ch, &two, node.data(), &st);
  EXPECT_EQ(st, 0);
  // The buffer is converted to file order for the write and must be turned back, or the caller
  // would see swapped words.
  EXPECT_EQ(qxf::mt::count(node.data()), 1) << "the caller's buffer is native again";
  std::array<unsigned char, 2048> back{};
  mtread_(&ch, &two, back.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(qxf::mt::child(back.data(), 1), 77);
  mtread_(&ch, &three, back.data(), &st);
  EXPECT_EQ(st, -1) << "no node 3";
  const int32_t gap = 9;
  mtwrit_(&ch, &gap, node.data(), &st);
  EXPECT_EQ(st, -1) << "no gap of nodes";
  // Four-byte keys allow 253 entries, so 300 is out of range; the read back is where the count is
  // judged.
  qxf::mt::set_count(node.data(), 300);
  mtwrit_(&ch, &one, node.data(), &st);
  mtread_(&ch, &one, back.data(), &st);
  EXPECT_EQ(st, qxf::mt::kBadNode) << "n above max is no node";
}

}  // namespace
