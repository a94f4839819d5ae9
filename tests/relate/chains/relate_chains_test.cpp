// Relate chains on table channels: items named "R//ITEM" and "R1//R2//ITEM"
// decode through the related rows of every record read, the open statuses
// and messages, cursors shared between chains, related rows written back
// through a read-write relate, relates deleted and verbs set, and a
// differential test of random reads and key rewrites against a model join.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "dbi/dbicursors.hpp"
#include "qxfeat/dbi.h"
#include "qxfeat/relate.h"
#include "relate/relenv.hpp"
#include "relate/relslots.hpp"
#include "tabledb/records/records_fixture.hpp"

namespace {

using namespace records_test;
namespace qt = qxb::testing;

// The related table KEYS (K, NAME "R<k>", V k/2) and the relating table
// MAIN, whose K values are the keys to follow.
const std::vector<int32_t> kRelated{10, 20, 20, 30, 50};
// Key 20 meets the duplicate pair in KEYS, 40 falls in a gap between its keys and 5 lies below its
// first key, so records 2 and 6 of MAIN have no related row. The expected values throughout these
// tests depend on this order.
const std::vector<int32_t> kMain{20, 40, 10, 30, 50, 5};

// Every test starts from the same KEYS and MAIN tables and the relates LIN, ORD and SELF. The
// helpers resolve an item name to a descriptor on a channel, then read a record and decode through
// that descriptor, which is how a chain is opened and followed.
class ChainTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    std::vector<Row> r;
    for (std::size_t i = 0; i < kRelated.size(); ++i)
      r.push_back({kRelated[i], "R" + std::to_string(i + 1), kRelated[i] * 0.5});
    make_table(r, "KEYS");
    // MAIN is created empty and then filled by record number through a channel opened in mode 2,
    // the mode these tests use wherever they write. Record i + 1 holds kMain[i].
    make_table(rows(std::initializer_list<int32_t>{}), "MAIN");
    std::vector<Row> m;
    for (int32_t k : kMain) m.push_back({k, "M", 0});
    const int32_t ch = open(2, "MAIN").channel;
    for (std::size_t i = 0; i < m.size(); ++i) put(ch, static_cast<int32_t>(i + 1), m[i]);
    tavcls_(&ch);
    keys = tavo + "!vek!KEYS";
    // All three relates lead from K to K in KEYS. LIN and ORD differ in search method, so tests
    // can compare the two, while SELF serves as a second link that goes from a KEYS row back into
    // KEYS. The ORDERED ones rely on kRelated being ascending.
    ASSERT_EQ(relputC("LIN", keys.c_str(), "TAVO", "K", "K", "LINEAR", "RO"), 0);
    ASSERT_EQ(relputC("ORD", keys.c_str(), "TAVO", "K", "K", "ORDERED", "AUTO"), 0);
    ASSERT_EQ(relputC("SELF", keys.c_str(), "TAVO", "K", "K", "ORDERED", "RO"), 0);
    // Whatever the setup reported is dropped, so said() finds only messages raised by the test
    // itself.
    qt::clear_messages();
  }
  // The full name of the KEYS table, kept so that a test can define further relates on it.
  std::string keys;

  // An item name resolved on one channel. A kind of 0 means the name was not found, so tests check
  // it before they use the descriptor.
  struct Item {
    Desc desc{};
    int32_t kind = 0;
  };
  static Item item(int32_t ch, std::string_view name) {
    Field<64> n(name);
    Item it;
    tavdci_(&ch, n.data, it.desc.data(), &it.kind, n.size());
    return it;
  }
  // The status starts at 99, which no test expects, so a decode that leaves it unset shows up as a
  // failure.
  struct Value {
    int32_t status = 99;
    double number = 0;
    std::string text;
  };
  // The read comes first because it is what positions the related rows; the decode then takes the
  // value from those rows. Only the decode status is returned, and that is where a missing related
  // row shows, as -3.
  Value read_value(int32_t ch, int32_t record, const Desc &d) {
    Record rec{};
    int32_t st = 0, len = info(ch, 2);
    tavget_(&ch, &record, rec.data(), &st);
    Value v;
    Field<320> t;
    tavdec_(rec.data(), &len, d.data(), &v.number, t.data, &v.status, t.size());
    v.text = t.str();
    return v;
  }
  // Returns the status alone and drops the cursor number, so it suits paths that are expected to
  // fail and leave nothing open.
  static int32_t open_chain(int32_t ch, std::string_view path, int32_t access = 1) {
    Field<255> p(path);
    int32_t cursor = 0, st = 99;
    tavrio_(&ch, p.data, &access, &cursor, &st, p.size());
    return st;
  }
  // The text must match a whole message exactly; a fragment is not enough.
  static bool said(std::string_view text) {
    for (const auto &m : qt::messages())
      if (m.text == text) return true;
    return false;
  }
};

TEST_F(ChainTest, RelatedItemsDecodeFromTheRowsOfEveryRecordRead) {
  const Opened o = open(1, "MAIN");
  // The second name is in lower case, which checks that relate and item names are found regardless
  // of case.
  const Item lin = item(o.channel, "LIN//V"), ord = item(o.channel, "ord//name");
  ASSERT_GT(lin.kind, 0);
  ASSERT_GT(ord.kind, 0);
  // A negative first word marks a descriptor that leads through a relate; its cursor number is
  // packed in there.
  EXPECT_LT(lin.desc[0], 0);
  struct Case {
    int32_t record;
    int32_t status;
    double v;
    std::string name;
  };
  // Record 1 has key 20, whose first row in KEYS is record 2, giving R2 and 20 * 0.5 = 10. Record
  // 1 comes again at the end, right after the miss on record 6, to show that a miss does not stick
  // to the cursor.
  const Case cases[] = {{1, 0, 10, "R2"}, {2, -3, 0, ""}, {3, 0, 5, "R1"},
                        {4, 0, 15, "R4"}, {5, 0, 25, "R5"}, {6, -3, 0, ""}, {1, 0, 10, "R2"}};
  for (const Case &c : cases) {
    const Value v = read_value(o.channel, c.record, lin.desc);
    EXPECT_EQ(v.status, c.status) << c.record;
    EXPECT_EQ(v.number, c.v) << c.record;
    const Value n = read_value(o.channel, c.record, ord.desc);
    EXPECT_EQ(n.text, c.name) << c.record;
  }
  tavcls_(&o.channel);
  // Cursors are numbered from 1, and a channel of -1 marks a free one. Closing the channel must
  // have released those of both chains.
  for (int32_t k = 1; k <= qxf::dbi::kCursors; ++k) EXPECT_EQ(qxf::dbi::cursor(k)->channel, -1) << k;
}

TEST_F(ChainTest, OpeningAChainReportsEachFailureAndHoldsNothing) {
  const Opened o = open(1, "MAIN");
  // None of these four relates exists, yet the answer is -2 and not -3: the length of the path is
  // judged before its names are looked up.
  EXPECT_EQ(open_chain(o.channel, "A//B//C//D"), -2);
  EXPECT_EQ(open_chain(o.channel, "NOPE"), -3);
  EXPECT_TRUE(said("Relate \"NOPE\" not found."));
  // The first link is good and the second is not, so this is the case where a cursor could stay
  // held; the loop below checks that none does.
  EXPECT_EQ(open_chain(o.channel, "LIN//NOPE"), -3);
  // Defining the relate succeeds although NOSUCH is no item of the tables; the bad key is reported
  // only when the chain is opened.
  ASSERT_EQ(relputC("BADKEY", keys.c_str(), "TAVO", "NOSUCH", "K", "LINEAR", "RO"), 0);
  EXPECT_EQ(open_chain(o.channel, "BADKEY"), -4);
  EXPECT_EQ(item(o.channel, "NOPE//V").kind, 0);
  for (int32_t k = 1; k <= qxf::dbi::kCursors; ++k) EXPECT_EQ(qxf::dbi::cursor(k)->channel, -1) << k;
  EXPECT_FALSE(qxf::rel::has_relates(o.channel));
  tavcls_(&o.channel);
}

TEST_F(ChainTest, ChainsWithACommonPrefixShareTheirCursors) {
  const Opened o = open(1, "MAIN");
  const Item deep = item(o.channel, "LIN//SELF//NAME");
  ASSERT_GT(deep.kind, 0);
  const Item shallow = item(o.channel, "LIN//V");
  ASSERT_GT(shallow.kind, 0);
  // The cursor number is the millions part of the negated first word. Division truncates toward
  // zero, so a word of -3000017 would give -3 and then cursor 3.
  const int32_t shared = -(shallow.desc[0] / 1000000);
  // The use counts are indexed from 0, hence shared - 1. Both chains begin with LIN, so its cursor
  // is counted twice and must outlive the release of either one.
  EXPECT_EQ(qxf::rel::slot_table().cursor_use[shared - 1], 2);
  // Record 1 (key 20): LIN finds record 2 of KEYS, SELF follows its K (20)
  // to the first 20 of the ordered table, record 2.
  EXPECT_EQ(read_value(o.channel, 1, deep.desc).text, "R2");
  // Key 40 already fails at LIN, and the miss carries through SELF to the item at the end of the
  // chain.
  EXPECT_EQ(read_value(o.channel, 2, deep.desc).status, -3);
  EXPECT_EQ(read_value(o.channel, 4, deep.desc).text, "R4");
  // The same path on another channel has cursors of its own.
  const Opened other = open(1, "MAIN");
  const Item again = item(other.channel, "LIN//V");
  EXPECT_NE(-(again.desc[0] / 1000000), shared);
  tavcls_(&other.channel);
  tavcls_(&o.channel);
  for (int32_t k = 1; k <= qxf::dbi::kCursors; ++k) EXPECT_EQ(qxf::dbi::cursor(k)->channel, -1) << k;
}

TEST_F(ChainTest, AReadWriteRelateWritesTheChangedRelatedRowAfterTheRecordWrite) {
  ASSERT_EQ(relputC("RW", keys.c_str(), "TAVO", "K", "K", "ORDERED", "RW"), 0);
  Opened o = open(2, "MAIN");
  const Item v = item(o.channel, "RW//V");
  ASSERT_GT(v.kind, 0);
  Record rec{};
  int32_t n = 4, st = 0, len = info(o.channel, 2);
  tavget_(&o.channel, &n, rec.data(), &st);
  ASSERT_EQ(st, 0);
  const double value = 99.5;
  Field<320> text;
  // The encode changes the related row held for record 4 and not the MAIN record. The tavput_ that
  // follows is what carries the change to KEYS, so the record must be read first and written
  // afterwards.
  tavenc_(v.desc.data(), &value, text.data, &len, rec.data(), &st, text.size());
  EXPECT_EQ(st, 0);
  tavput_(&o.channel, &n, rec.data(), &st);
  EXPECT_EQ(st, 0);
  tavcls_(&o.channel);
  o = open(1, "MAIN");
  // The value is read back on a new channel and through LIN instead of RW, so it has to come from
  // the table and not from a row still held by the writing relate.
  EXPECT_EQ(read_value(o.channel, 4, item(o.channel, "LIN//V").desc).number, 99.5);
  tavcls_(&o.channel);
}

TEST_F(ChainTest, TheExplicitRoutinesStepThroughTheRowsOfOneKey) {
  const Opened o = open(1, "MAIN");
  const Item v = item(o.channel, "ORD//NAME");
  ASSERT_GT(v.kind, 0);
  Record rec{};
  int32_t n = 1, st = 0, len = info(o.channel, 2);
  tavget_(&o.channel, &n, rec.data(), &st);
  Field<8> path("ORD"), none("NONE");
  // Decodes from the same unchanged record each time, so a different name can only come from the
  // relate having moved to another row.
  auto name = [&] {
    Field<320> t;
    double num = 0;
    int32_t ds = 0;
    tavdec_(rec.data(), &len, v.desc.data(), &num, t.data, &ds, t.size());
    return t.str();
  };
  EXPECT_EQ(name(), "R2");
  tavrin_(path.data, &o.channel, rec.data(), &len, &st, path.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(name(), "R3");
  // Key 20 has two rows, R2 and R3, so the second step forward finds no more and gives -10.
  // tavrif_ then goes back to the first.
  tavrin_(path.data, &o.channel, rec.data(), &len, &st, path.size());
  EXPECT_EQ(st, -10);
  tavrif_(path.data, &o.channel, rec.data(), &len, &st, path.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(name(), "R2");
  Field<16> out;
  const int32_t count_mode = 3;
  // In this mode the answer is the number of related rows, returned as text: 2 for key 20.
  tavrim_(path.data, &o.channel, rec.data(), &len, &count_mode, out.data, &st, path.size(),
          out.size());
  EXPECT_EQ(out.str(), "2");
  tavrif_(none.data, &o.channel, rec.data(), &len, &st, none.size());
  EXPECT_EQ(st, -4);
  tavril_(none.data, &o.channel, rec.data(), &len, &st, none.size());
  EXPECT_EQ(st, -4);
  tavcls_(&o.channel);
}

TEST_F(ChainTest, NoMatchIsNoticedWhileTheMessageFlagIsOn) {
  const Opened o = open(1, "MAIN");
  ASSERT_GT(item(o.channel, "LIN//V").kind, 0);
  const int32_t on = 1;
  tavmsg_(&on);
  Record rec{};
  int32_t n = 2, st = 0;
  tavget_(&o.channel, &n, rec.data(), &st);
  EXPECT_TRUE(said("** No Match for Record# 2 for relate LIN **"));
  int32_t rst = 0, len = info(o.channel, 2);
  // The same record handed to tavrig_ reports the miss through its status instead of a message.
  tavrig_(&o.channel, rec.data(), &len, &rst);
  EXPECT_EQ(rst, -1);
  tavcls_(&o.channel);
}

TEST_F(ChainTest, DeletingARelateReleasesItsChain) {
  const Opened o = open(1, "MAIN");
  ASSERT_GT(item(o.channel, "LIN//V").kind, 0);
  Field<8> lin("lin"), all("$ALL"), none("NONE");
  int32_t st = 99;
  reldel_(none.data, &st, none.size());
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(said("Relate NONE not found."));
  // The relate is deleted while the channel is still open with a chain on it. The checks below
  // need the chain and its cursor gone at once, with ORD and SELF left of the three relates.
  reldel_(lin.data, &st, lin.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(qxf::rel::environment().count, 2);
  EXPECT_FALSE(qxf::rel::has_relates(o.channel));
  for (int32_t k = 1; k <= qxf::dbi::kCursors; ++k) EXPECT_EQ(qxf::dbi::cursor(k)->channel, -1) << k;
  reldel_(all.data, &st, all.size());
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(said("Dropped all current relates."));
  reldel_(all.data, &st, all.size());
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(said("No more relates to drop."));
  tavcls_(&o.channel);
}

TEST_F(ChainTest, ControlVerbsAreSetAndVerbTwoAnswersWithTheRelateLayer) {
  struct Case {
    int32_t verb, value;
    const char *name;
    int32_t status;
  };
  // Verb 2 tells a known relate (-2) from an unknown one (-1), and the numbers 7 and 0 are refused
  // as no verbs at all.
  const Case cases[] = {{1, 1, "", 0}, {3, 0, "", 0}, {5, 1, "", 0},
                        {2, 1, "LIN", -2}, {2, 1, "NOPE", -1}, {7, 1, "", -1}, {0, 1, "", -1}};
  for (const Case &c : cases) {
    Field<8> n(c.name);
    Field<320> w("K > 1");
    int32_t st = 99;
    rdbsct_(&c.verb, &c.value, n.data, w.data, &st, n.size(), w.size());
    EXPECT_EQ(st, c.status) << c.verb << " " << c.name;
  }
  // Verbs are stored from index 0, so verb 1 is verbs[0] and verb 2 is verbs[1].
  EXPECT_EQ(qxf::dbi::environment().verbs[0], 1);
  EXPECT_EQ(qxf::dbi::environment().verbs[1], 0) << "verb 2 failed: not stored";
  EXPECT_EQ(qxf::dbi::environment().hash_status, 0);
  EXPECT_TRUE(said("Invalid DBI control verb."));
  Field<32> name("other");
  rdbdcn_(name.data, name.size());  // no slot of that name: nothing else happens
}

// Random reads and key rewrites of MAIN through a LINEAR and an ORDERED
// relate against a multimap of KEYS: every decoded value is the model's
// first related row of the record's key.
TEST_F(ChainTest, RandomReadsAndWritesMatchAModelJoin) {
  std::multimap<int32_t, int32_t> related;  // key -> record of KEYS
  for (std::size_t i = 0; i < kRelated.size(); ++i)
    related.emplace(kRelated[i], static_cast<int32_t>(i + 1));
  std::vector<int32_t> main = kMain;
  const Opened o = open(2, "MAIN");
  const Item lin = item(o.channel, "LIN//NAME"), ord = item(o.channel, "ORD//NAME");
  ASSERT_GT(lin.kind, 0);
  ASSERT_GT(ord.kind, 0);
  // The fixed seed makes every run take the same steps, so a failing step number can be
  // reproduced.
  std::mt19937 rng(58);
  const int32_t choices[] = {5, 10, 20, 30, 40, 50};
  for (int step = 0; step < 300; ++step) {
    const int32_t n = 1 + static_cast<int32_t>(rng() % main.size());
    // About one step in three rewrites the key before reading. Table and model change together,
    // and the read must follow the new key instead of the row found for the old one. Keys 5 and 40
    // have no row and want an empty name.
    if (rng() % 3 == 0) {
      const int32_t k = choices[rng() % 6];
      ASSERT_EQ(put(o.channel, n, {k, "M", 0}), 0);
      main[n - 1] = k;
    }
    const auto it = related.find(main[n - 1]);
    const std::string want = it == related.end() ? "" : "R" + std::to_string(it->second);
    EXPECT_EQ(read_value(o.channel, n, lin.desc).text, want) << "step " << step;
    EXPECT_EQ(read_value(o.channel, n, ord.desc).text, want) << "step " << step;
  }
  tavcls_(&o.channel);
}

}  // namespace

namespace {

TEST_F(ChainTest, ALinearRelateReadsTheSameWithTheCacheOn) {
  const Opened o = open(1, "MAIN");
  const Item lin = item(o.channel, "LIN//NAME");
  ASSERT_GT(lin.kind, 0);
  std::vector<std::string> off, on;
  for (int32_t n = 1; n <= static_cast<int32_t>(kMain.size()); ++n)
    off.push_back(read_value(o.channel, n, lin.desc).text);
  // The cache is turned on after the chain is open and the plain answers are taken. Two rounds
  // follow, so that the second can meet keys kept from the first; both must equal the uncached
  // names, misses included.
  enable_rqs_();
  for (int round = 0; round < 2; ++round)
    for (int32_t n = 1; n <= static_cast<int32_t>(kMain.size()); ++n)
      on.push_back(read_value(o.channel, n, lin.desc).text);
  disable_rqs_();
  std::vector<std::string> twice = off;
  twice.insert(twice.end(), off.begin(), off.end());
  EXPECT_EQ(on, twice);
  tavcls_(&o.channel);
}

}  // namespace
