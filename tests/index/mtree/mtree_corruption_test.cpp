// Damaged MTREE files: an empty file, a partial node, counts above the
// capacity, pointers past the end and right-brother cycles give a status or
// the read-error fatal, never a crash, a read outside a buffer or a hang.
#include "qxbase/bits.h"
#include "tests/index/mtree/mtree_support.hpp"

namespace {

using namespace mtest;
using MtreeCorruption = Fixture;

// Builds MTREE files node by node in memory, writes them to disk and runs the index routines on
// them. leaf() and inner() make one node each, concat() lines them up so that node numbers count
// from 1, and the last node is the root. The first test damages what the open looks at and expects
// a refusal; the others keep the root acceptable, so that a descent or a step to a right brother
// meets the damage later. expect_bounded() is the walk that the scanning tests share.
const int kW = 10;  // C10 keys: max 125

// A count other than the default goes into the node as given, whatever recs holds: leaf({1}, 0,
// 126) claims 126 entries with one present. A brother of 0 ends the chain.
qxtest::Bytes leaf(std::vector<int32_t> recs, int32_t brother = 0, int32_t count = kPointerCount) {
  TextNode n;
  n.brother = brother;
  n.pointers = recs;
  // The keys rise a, b, c for up to 26 records and start again at a in each leaf, so two leaves of
  // one file are not in key order with each other.
  for (std::size_t i = 0; i < recs.size(); ++i) n.keys.push_back(std::string(1, 'a' + i % 26));
  n.count = count;
  return text_node(n, kW);
}

qxtest::Bytes inner(int32_t leftmost, std::vector<int32_t> children, int32_t count = kPointerCount) {
  TextNode n;
  n.leftmost = leftmost;
  n.pointers = children;
  // With the single separator m, inner(1, {2}) sends keys up to m to node 1 and greater ones to
  // node 2.
  for (std::size_t i = 0; i < children.size(); ++i) n.keys.push_back("m");
  n.count = count;
  return text_node(n, kW);
}

// Each row breaks something the open itself must notice: a size that is no positive multiple of
// 2048, a root count outside 0 to 125, or a root pointer beyond the file, such as child 7 in a
// file of two nodes.
TEST_F(MtreeCorruption, FilesThatHoldNoSoundRootAreRefusedAtTheOpen) {
  const struct {
    const char *name;
    qxtest::Bytes bytes;
  } rows[] = {
      {"empty", {}},
      {"2047 bytes", qxtest::Bytes(2047, 0)},
      {"a node and a half", concat({leaf({1}), qxtest::Bytes(1024, 0)})},
      {"n above max", leaf({1}, 0, 126)},
      {"n negative", leaf({1}, 0, -1)},
      {"a child past the end", concat({leaf({1}), inner(1, {7})})},
      {"a right brother past the end", leaf({1}, 9)},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    qxtest::write_bytes(path(), r.bytes);
    // The status -2 tells damage from the -1 of a file that is not there.
    for (int32_t mode : {1, 2}) EXPECT_EQ(mtopenC(chars(kW).data(), path().c_str(), mode), -2);
    EXPECT_EQ(open_mtree_channels(), 0);
    EXPECT_EQ(qxtest::read_bytes(path()), r.bytes) << "nothing is written";
  }
}

// Runs a walk on a damaged file: it must end, either normally or with the
// fatal of a failed read (or of too deep a descent) under the walk's tags.
void expect_bounded(int32_t ch) {
  qxb::testing::clear_messages();
  mttopC(ch);
  // The flag describes the latest call, so it is read straight after mttopC and again after each
  // mtnextC.
  bool fatal = qxb_last_call_fatal() != 0;
  int calls = 0;
  // The files here hold a handful of entries, so reaching 100000 calls means that the walk is
  // going round in a cycle.
  while (!fatal && calls < 100000) {
    double v;
    char text[320];
    int32_t rec;
    const int32_t r = mtnextC(ch, &v, text, &rec);
    fatal = qxb_last_call_fatal() != 0;
    ++calls;
    if (r != 1) break;
  }
  // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
  ASSERT_LT(calls, 100000) << "the scan never ended";
  if (fatal) {
    const auto texts = qxb::testing::message_texts();
    ASSERT_FALSE(texts.empty());
    const std::string last = texts.back();
    EXPECT_TRUE(last == "MTTOP: MTREE read error" || last == "MTNEXT: MTREE read error" ||
                last == "MTTOP: Too many MTREE levels")
        << last;
  }
}

// Each root passes the open because its count and pointers are in range, even inner(2, {1}), which
// names its own node 2. The inner cycle goes 3, 1, 2, 1 and so on without reaching a leaf, hence
// the message about too many levels that expect_bounded() accepts. The empty leaf is the one row
// that ends normally: the walk steps over it to record 5 in node 2.
TEST_F(MtreeCorruption, DamagedNodesBelowTheRootAreFailedReadsAndNoWalkLoops) {
  const struct {
    const char *name;
    qxtest::Bytes bytes;
    bool fatal_scan;
  } rows[] = {
      {"a right-brother cycle", concat({leaf({1, 2}, 2), leaf({3}, 1), inner(1, {2})}), true},
      {"a leaf that is its own brother", concat({leaf({1}, 1), leaf({2}), inner(1, {2})}), true},
      {"n above max below the root", concat({leaf({1}, 0, 500), leaf({2}), inner(1, {2})}), true},
      {"a child that is the root", concat({leaf({1}), inner(2, {1})}), true},
      {"an inner cycle", concat({inner(2, {2}), inner(1, {1}), inner(1, {2})}), true},
      {"an empty leaf in the chain", concat({leaf({}, 2), leaf({5}), inner(1, {2})}), false},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    qxtest::write_bytes(path(), r.bytes);
    const int32_t ch = mtopenC(chars(kW).data(), path().c_str(), 1);
    ASSERT_GT(ch, 0);
    expect_bounded(ch);
    // No index call follows the one that ended the walk, so the flag still belongs to that call.
    EXPECT_EQ(qxb_last_call_fatal() != 0, r.fatal_scan);
    qxb::testing::clear_messages();
    // The 0 covers both cases: a tree without this key, and a channel that the scan has already
    // ended fatally.
    EXPECT_EQ(mtseekC(ch, 0, "zz", 1), 0);
    qxb::testing::clear_messages();
    EXPECT_EQ(mtadd2C(ch, 0, "b", 1), 0) << "read-only";
    mtclsC(ch);
    EXPECT_EQ(qxtest::read_bytes(path()), r.bytes);
    EXPECT_EQ(open_mtree_channels(), 0);
  }
}

TEST_F(MtreeCorruption, AnInsertionIntoADamagedTreeEndsWithAStatusOrTheFatal) {
  qxtest::write_bytes(path(), concat({leaf({1, 2}, 2), leaf({3}, 1), inner(1, {2})}));
  const int32_t ch = mtopenC(chars(kW).data(), path().c_str(), 2);
  ASSERT_GT(ch, 0);
  // Keys a and m lead to node 1 and z to node 2, so the insertions start from both leaves of the
  // cycle.
  for (const char *k : {"a", "m", "z"}) {
    SCOPED_TRACE(k);
    qxb::testing::clear_messages();
    const int32_t r = mtadd2C(ch, 0, k, 9);
    // A 0 without the fatal fails here, because the entry would be lost with nothing said.
    EXPECT_TRUE(r == 1 || (r == 0 && qxb_last_call_fatal() != 0));
  }
  mtclsC(ch);
  EXPECT_EQ(open_mtree_channels(), 0);
}

// After the fatal end on a rejected node the channel holds nothing from it:
// every routine answers as on a free channel, quietly, until the close,
// which writes nothing; the file opens again (and fails again) afterwards.
TEST_F(MtreeCorruption, AChannelEndedFatallyOnARejectedNodeAnswersAsFreeUntilClosed) {
  const struct {
    const char *name;
    qxtest::Bytes bytes;
  } files[] = {
      {"n above max below the root", concat({leaf({1}, 0, 500), leaf({2}), inner(1, {2})})},
      {"a child that is the root", concat({leaf({1}), inner(2, {1})})},
      {"a right-brother cycle", concat({leaf({1, 2}, 2), leaf({3}, 1), inner(1, {2})})},
  };
  const Desc d = chars(kW);
  for (const auto &f : files) {
    for (const int32_t mode : {1, 2}) {
      SCOPED_TRACE(testing::Message() << f.name << ", mode " << mode);
      qxtest::write_bytes(path(), f.bytes);
      const int32_t ch = mtopenC(d.data(), path().c_str(), mode);
      ASSERT_GT(ch, 0);
      qxb::testing::clear_messages();
      mtseekC(ch, 0, "a", 1);
      // The seek may find its key in a readable leaf, as node 1 of the brother cycle is; then the
      // scan has to run into the damage.
      if (qxb_last_call_fatal() == 0) expect_bounded(ch);
      ASSERT_NE(qxb_last_call_fatal(), 0) << "the damage ends a call fatally";
      qxb::testing::clear_messages();
      const std::string key(kW, 'a');
      const double number = 0;
      const int32_t first = 1, op = 1, rec = 1, fatal_flag = 0, node = 1;
      // The 7s are values the routines do not return here, so a check can tell an output that was
      // set from one left alone: mtcmp_ must keep its 7, while mtnext_ must set record to 0.
      int32_t st = 7, result = 7, record = 7, array = 0;
      mtscan_(&ch, &number, key.data(), &first, &st, key.size());
      EXPECT_EQ(st, -1) << "mtscan_";
      double out = 5;
      std::string text(kW, '.');
      mtnext_(&ch, &out, text.data(), &record, &st, text.size());
      EXPECT_EQ(st, -2) << "mtnext_";
      EXPECT_EQ(record, 0);
      EXPECT_EQ(text, std::string(kW, '.'));
      mtcmp_(&ch, &number, key.data(), &result, key.size());
      EXPECT_EQ(result, 7) << "mtcmp_";
      st = 7;
      mtseek_(&ch, &number, key.data(), &first, &st, key.size());
      EXPECT_EQ(st, -1) << "mtseek_";
      bitcre_(&array);
      mtmap_(&ch, &number, key.data(), &op, &array, &st, key.size());
      EXPECT_EQ(st, -1) << "mtmap_";
      const int32_t all = INT32_MAX;
      // The map was created empty, and counting up to INT32_MAX shows that mtmap_ set no bit
      // anywhere in it.
      EXPECT_EQ(bitcnt_(&array, &all), 0);
      bitcls_(&array);
      mtcheck_(&ch, &st);
      EXPECT_EQ(st, -1) << "mtcheck_";
      mtadd2_(&ch, &number, key.data(), &rec, &fatal_flag, &st, key.size());
      EXPECT_EQ(st, -1) << "mtadd2_";
      mtdel_(&ch, &number, key.data(), &rec, &st, key.size());
      EXPECT_EQ(st, -1) << "mtdel_";
      std::vector<unsigned char> buffer(2048);
      mtread_(&ch, &node, buffer.data(), &st);
      EXPECT_EQ(st, -2) << "mtread_";
      mtwrit_(&ch, &node, buffer.data(), &st);
      EXPECT_EQ(st, -1) << "mtwrit_";
      mtlock_(&ch, &rec, &rec, &st);
      EXPECT_EQ(st, -1) << "mtlock_";
      mttopC(ch);
      EXPECT_EQ(qxb_last_call_fatal(), 0);
      // The fatal flag covers just the last call, but the messages were cleared before mtscan_, so
      // this covers the whole series.
      EXPECT_TRUE(qxb::testing::messages().empty());
      // The channel still counts as open although its routines answer as on a free one.
      EXPECT_EQ(open_mtree_channels(), 1) << "held until the close";
      mtclsC(ch);
      EXPECT_EQ(open_mtree_channels(), 0);
      EXPECT_EQ(qxtest::read_bytes(path()), f.bytes) << "the close writes nothing";
      const int32_t again = mtopenC(d.data(), path().c_str(), mode);
      ASSERT_GT(again, 0);
      qxb::testing::clear_messages();
      expect_bounded(again);
      mtseekC(again, 0, "a", 1);
      mtclsC(again);
    }
  }
}

}  // namespace
