// MIX sets: a set of eight members made from a table's indexes, six of them
// open at once; records added to every member and selected through each in
// every mode, against reselection on a table holding the same records; the
// set table's limits and the refusals that change nothing.
#include <filesystem>
#include <random>

#include "qxbase/bits.h"
#include "tabledb/trnstate.hpp"
#include "qxbase/scratch.h"
#include "qxfeat/expr.h"
#include "qxfeat/index.h"
#include "tabledb/records/records_fixture.hpp"
#include "tests/index/mtree/mtree_support.hpp"

namespace {

using records_test::Desc;
using records_test::Field;
using records_test::Record;
namespace fs = std::filesystem;

// More members than the six that may be open at once, so working through all of them forces the
// set to close some and open others.
constexpr int kItems = 8;
// BASE holds records 1 to 60 and the sets are made from it; records 61 to 300 reach a set only
// through mixadd_. FULL holds all 300 from the start.
constexpr int32_t kBase = 60, kAdded = 240;

// BASE and FULL are filled from the same values_, so record r has the same contents in both and a
// selection by set can be compared bit by bit with one on FULL.
class MixSets : public records_test::RecordsTest {
 protected:
  void SetUp() override {
    records_test::RecordsTest::SetUp();
    std::mt19937 rng(9);
    values_.assign(kBase + kAdded, std::array<int32_t, kItems>{});
    // Values run from 0 to 14, so 300 records give about 20 duplicates of each key in every index.
    // The fixed seed makes each run the same. This must come before make, which reads values_.
    for (auto &row : values_)
      for (int32_t &v : row) v = static_cast<int32_t>(rng() % 15);
    make("BASE", kBase);
    make("FULL", kBase + kAdded);
    // Only BASE is given indexes here; FULL gets none.
    for (int i = 1; i <= kItems; ++i)
      ASSERT_EQ(tvxit2C("BASE", tavo.c_str(), "vek", item(i).c_str()), 0);
  }
  void TearDown() override {
    // Closes whatever sets a test left, by number and whether or not they exist, so that the next
    // test's first create can expect set 1.
    for (int32_t s = 1; s <= 10; ++s) mixcls_(&s);
    records_test::RecordsTest::TearDown();
  }

  static std::string item(int i) { return "I" + std::to_string(i); }

  // A table of B4 items I1..I8 holding the first n rows.
  void make(const std::string &name, int32_t n) {
    Field<32> tn(name);
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t templ = 0, ch = 0, st = 0;
    tavdef_(tn.data, d.data, o.data, &templ, &ch, &st, tn.size(), d.size(), o.size());
    // The items must be on the channel before the first record is built, because record looks up
    // each item's descriptor there.
    for (int i = 1; i <= kItems; ++i) add(ch, item(i), 5, 4, 6);
    for (int32_t r = 1; r <= n; ++r) {
      Record rec = record(ch, r);
      tavput_(&ch, &r, rec.data(), &st);
      ASSERT_EQ(st, 0);
    }
    tavcls_(&ch);
  }

  // Encodes row r of values_ into a record using the descriptors of channel ch. r counts from 1,
  // so record 61 comes from values_[60].
  Record record(int32_t ch, int32_t r) {
    Record rec{};
    const int32_t len = info(ch, 2);
    for (int i = 1; i <= kItems; ++i) {
      const double v = values_[r - 1][i - 1];
      int32_t st = 0;
      tavenc_(desc(ch, item(i)).data(), &v, "", &len, rec.data(), &st, 0);
    }
    return rec;
  }

  // Returns the set number on success and the status otherwise. Set numbers are positive and the
  // refusals tested here negative, so one value tells both; st starts at 9 so that a status never
  // written doesn't pass for success.
  int32_t create(std::string_view excluded, int32_t *members) {
    Field<255> d(tavo);
    Field<8> o("vek");
    Field<32> t("BASE");
    Field<16> x(excluded);
    int32_t set = 0, st = 9;
    mixcre_(d.data, o.data, t.data, x.data, &set, members, &st, d.size(), o.size(), t.size(),
            x.size());
    return st == 0 ? set : st;
  }

  std::vector<std::array<int32_t, kItems>> values_;
};

TEST_F(MixSets, EightMembersSelectLikeReselectionAfterRecordsAreAdded) {
  int32_t members = 0;
  const int32_t set = create("", &members);
  ASSERT_EQ(set, 1);
  EXPECT_EQ(members, 8);
  EXPECT_EQ(mtest::open_mtree_channels(), 6);
  const Opened full = open(1, "FULL");
  // Each record is added under the number it has in FULL, so bit r stands for the same record in
  // both selections.
  for (int32_t r = kBase + 1; r <= kBase + kAdded; ++r) {
    Record rec = record(full.channel, r);
    int32_t st = 9;
    mixadd_(&set, rec.data(), &r, &st);
    ASSERT_EQ(st, 0) << r;
    ASSERT_LE(mtest::open_mtree_channels(), 6);
  }
  // Indexed by the operator code 1 to 6; the empty entry fills place 0. Code 3 is GE, which the
  // mixxex_ test also expects.
  const char *ops[] = {"", "EQ", "NE", "GE", "LE", "GT", "LT"};
  std::mt19937 rng(3);
  const int32_t count = kBase + kAdded;
  for (int32_t m = 1; m <= kItems; ++m) {
    for (int32_t op = 1; op <= 6; ++op) {
      for (int32_t mode = 1; mode <= 4; ++mode) {
        const double value = static_cast<double>(rng() % 15);
        const std::string text = item(m) + " " + ops[op] + " " + std::to_string(int(value));
        SCOPED_TRACE(text + " mode " + std::to_string(mode));
        int32_t s1 = 0, s2 = 0;
        bitcre_(&s1);
        bitcre_(&s2);
        const int32_t one = 1;
        // Both bit sets start out equal: empty for mode 1, and with about half the records set for
        // the other modes, whose result may depend on what was selected before.
        for (int32_t r = 1; r <= count; ++r)
          if (mode != 1 && rng() % 2) {
            bitset_(&r, &one, &s1);
            bitset_(&r, &one, &s2);
          }
        int32_t by_mix = -1, by_scan = -1;
        mixres_(&set, &m, &value, "", &mode, &op, &count, &s1, &by_mix, 0);
        ASSERT_EQ(tavresC(full.channel, text.c_str(), mode, count, &s2, &by_scan), 0);
        EXPECT_EQ(by_mix, by_scan);
        // Equal counts could still hide different records, so each bit is compared too.
        for (int32_t r = 1; r <= count; ++r)
          ASSERT_EQ(bitget_(&r, &s1), bitget_(&r, &s2)) << "record " << r;
        bitcls_(&s1);
        bitcls_(&s2);
      }
    }
  }
  EXPECT_LE(mtest::open_mtree_channels(), 6);
  tavcls_(&full.channel);
}

TEST_F(MixSets, TheExcludedItemIsLeftOutAndAFailedCreateLeavesNoSet) {
  int32_t members = 0;
  // The excluded name is given in lower case and still matches I3.
  ASSERT_EQ(create("i3", &members), 1);
  EXPECT_EQ(members, 7);
  // The member of I3's item is not there; I4's is member 3.
  qxf::trn::Code code{};
  int32_t type = 0;
  const Opened base = open(1, "BASE");
  ASSERT_EQ(tavtrnC(base.channel, "I4 GE 3", reinterpret_cast<int32_t *>(code.data()), &type), 0);
  int32_t set = 1, member = 0, op = 0, st = 9;
  double number = 0;
  char text[320];
  // Turns a translated condition into a member number, operator and value. With I3 left out, I1
  // and I2 are members 1 and 2 and I4 moves up to 3.
  mixxex_(&set, reinterpret_cast<int32_t *>(code.data()), &member, &number, text, &op, &st, 320);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(member, 3);
  EXPECT_EQ(op, 3);
  tavcle_(reinterpret_cast<int32_t *>(code.data()));
  ASSERT_EQ(tavtrnC(base.channel, "I3 GE 3", reinterpret_cast<int32_t *>(code.data()), &type), 0);
  mixxex_(&set, reinterpret_cast<int32_t *>(code.data()), &member, &number, text, &op, &st, 320);
  // The condition is valid for the table, but its item has no member in this set.
  EXPECT_EQ(st, -2);
  tavcle_(reinterpret_cast<int32_t *>(code.data()));
  tavcls_(&base.channel);
  mixcls_(&set);

  // No current index: -5, and the next create takes set 1 again.
  for (int i = 1; i <= kItems; ++i) {
    const Opened b = open(1, "BASE");
    Field<255> p;
    int32_t n = i;
    tavxnm_(&b.channel, &n, p.data, p.size());
    // All eight index files are moved away one by one, so the create finds none to build a member
    // from.
    fs::rename(p.str(), p.str() + ".away");
    tavcls_(&b.channel);
  }
  EXPECT_EQ(create("", &members), -5);
  EXPECT_EQ(mtest::open_mtree_channels(), 0);
}

TEST_F(MixSets, TheEleventhSetIsRefusedAndClosedSetsLeaveNoFiles) {
  int32_t members = 0;
  // Sets are numbered in the order they are made, from 1 to 10, which fills the table.
  for (int32_t s = 1; s <= 10; ++s) ASSERT_EQ(create("", &members), s);
  EXPECT_EQ(create("", &members), -3);
  EXPECT_EQ(mtest::open_mtree_channels(), 6) << "only the current set's members";
  Field<255> first;
  int32_t one = 1, m1 = 1;
  // The member file's name is fetched and its existence checked while the set is open, so its
  // absence afterwards is the work of mixcls_.
  mixxnm_(&one, &m1, first.data, first.size());
  ASSERT_TRUE(fs::exists(first.str()));
  mixcls_(&one);
  EXPECT_FALSE(fs::exists(first.str()));
  // The freed number is given out again although sets 2 to 10 are still open.
  EXPECT_EQ(create("", &members), 1);
}

TEST_F(MixSets, BadSetsAndMembersChangeNothing) {
  int32_t members = 0;
  const int32_t set = create("", &members);
  int32_t s = 0;
  bitcre_(&s);
  const int32_t one = 1, three = 3;
  bitset_(&one, &one, &s);
  bitset_(&three, &one, &s);
  const int32_t count = kBase, mode = 1, op = 1;
  const double v = 1;
  // Sets 0 and 11 are out of range, set 2 is in range but was never made, and members 0 and 9 lie
  // either side of the valid 1 to 8.
  for (auto [bad_set, bad_member] : {std::pair{0, 1}, std::pair{11, 1}, std::pair{2, 1},
                                    std::pair{set, 0}, std::pair{set, 9}}) {
    SCOPED_TRACE(testing::Message() << bad_set << "/" << bad_member);
    qxb::testing::clear_messages();
    int32_t selected = -1;
    mixres_(&bad_set, &bad_member, &v, "", &mode, &op, &count, &s, &selected, 0);
    // A refused selection reports the bits already set, records 1 and 3, even in mode 1.
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(qxb::testing::message_texts().back(), "MIXRES: MIX file table is corrupted");
    int32_t st = 9, rec = 1;
    Record record{};
    mixadd_(&bad_set, record.data(), &rec, &st);
    // mixadd_ takes no member number, so in the last two rows it is called with a good set and the
    // refusal is not expected.
    if (bad_member == 1) {
      EXPECT_EQ(st, -1);
    }
    // Starts at 7 so that the 0 is seen to be written by the call.
    int32_t ch = 7;
    mixxfn_(&bad_set, &bad_member, &ch);
    EXPECT_EQ(ch, 0);
  }
  EXPECT_EQ(bitcnt_(&s, &count), 2);
  bitcls_(&s);
}

}  // namespace
