// The bulk index build: the layout of built files (leaves full, upper levels
// sharing their last child, the root last), builds from tables and from a
// caller's reader compared with insertion, the records it passes over, and
// failures that never leave a file that could pass as the current index.
#include <filesystem>
#include <random>

#include "qxfeat/index.h"
#include "tabledb/records/records_fixture.hpp"
#include "tests/index/mtree/mtree_support.hpp"

namespace {

using records_test::Desc;
using records_test::Field;
using records_test::Row;
using mtest::file_nodes;
using mtest::file_word;
namespace fs = std::filesystem;

// The reader's records: (key, record number) of a B4 item.
std::vector<std::pair<int32_t, int32_t>> g_entries;
// Position of the next entry to deliver. build_from must set it back to 0 before each build, or
// the reader would report the end at once.
std::size_t g_next = 0;

// Hands out one entry a call until g_entries is used up, then sets status -1 and leaves the record
// buffer alone. The buffer takes the record number first and the key second, the reverse of the
// pair's order, so the entry {10, 1} arrives as 1, 10.
void reader(const int32_t *, int32_t *record, int32_t *status) {
  if (g_next >= g_entries.size()) {
    *status = -1;
    return;
  }
  record[0] = g_entries[g_next].second;
  record[1] = g_entries[g_next].first;
  ++g_next;
  *status = 0;
}

class BulkBuild : public records_test::RecordsTest {
 protected:
  std::string index_path(const std::string &name = "ix") const { return tmp / name; }

  // Loads the reader's globals with the entries and builds index_path() from them with a B4 key,
  // returning the build's status. A negative declared count stands for the true number of entries;
  // a larger one shows what happens when the reader ends early.
  int32_t build_from(const std::vector<std::pair<int32_t, int32_t>> &entries,
                     int32_t declared = -1) {
    g_entries = entries;
    g_next = 0;
    const mtest::Desc d = mtest::b4();
    return tvxspeC(index_path().c_str(), d.data(),
                   declared < 0 ? static_cast<int32_t>(entries.size()) : declared, reader);
  }

  static std::vector<std::pair<int32_t, int32_t>> ascending(int n) {
    std::vector<std::pair<int32_t, int32_t>> e;
    for (int i = 1; i <= n; ++i) e.push_back({i * 10, i});
    return e;
  }

  int32_t put_raw(int32_t ch, int32_t n, records_test::Record &rec) {
    int32_t st = 0;
    tavput_(&ch, &n, rec.data(), &st);
    return st;
  }

  int files_in_tmp() const {
    return static_cast<int>(std::distance(fs::directory_iterator(tmp.path()), {}));
  }
};

// A node takes 2048 bytes. Word 0 is the right brother, word 1 the number of keys, and child or
// record numbers start at word 2; in a leaf word 2 is 0 and the first record number stands in word
// 3.
TEST_F(BulkBuild, OneRecordGivesOneLeafRoot) {
  ASSERT_EQ(build_from(ascending(1)), 0);
  const qxtest::Bytes f = qxtest::read_bytes(index_path());
  ASSERT_EQ(f.size(), 2048u);
  EXPECT_EQ(file_word(f, 1, 0), 0);
  EXPECT_EQ(file_word(f, 1, 1), 1);
  EXPECT_EQ(file_word(f, 1, 2), 0);
  EXPECT_EQ(file_word(f, 1, 3), 1);
}

TEST_F(BulkBuild, FullLeavesAndTheRootFollowTheRecordCount) {
  ASSERT_EQ(build_from(ascending(253)), 0);
  qxtest::Bytes f = qxtest::read_bytes(index_path());
  ASSERT_EQ(file_nodes(f), 1);
  EXPECT_EQ(file_word(f, 1, 1), 253);
  EXPECT_EQ(file_word(f, 1, 0), 0);

  // One entry past a full leaf of 253 costs two nodes: leaf 2 with the remaining entry, and the
  // root, node 3, with one key and the children 1 and 2.
  ASSERT_EQ(build_from(ascending(254)), 0);
  f = qxtest::read_bytes(index_path());
  ASSERT_EQ(file_nodes(f), 3);
  EXPECT_EQ(file_word(f, 1, 0), 2);
  EXPECT_EQ(file_word(f, 1, 1), 253);
  EXPECT_EQ(file_word(f, 2, 0), 0);
  EXPECT_EQ(file_word(f, 2, 1), 1);
  EXPECT_EQ(file_word(f, 3, 1), 1);
  EXPECT_EQ(file_word(f, 3, 2), 1);
  EXPECT_EQ(file_word(f, 3, 3), 2);
  // Byte 1028 is word 257, where the root's first key lies; 253 * 10 = 2530.
  EXPECT_EQ(file_word(f, 3, 1028 / 4), 2530) << "keyed by leaf 1's last key";
}

// 507 leaves of 253 entries take 128271 entries. An upper node with 253 keys has 254 children, so
// two nodes offer 508 places for 507 leaves, and leaf 254 fills the spare one: it is the last
// child of node 508 and the first of node 509. With the root that makes 507 + 2 + 1 = 510 nodes.
TEST_F(BulkBuild, FiveHundredSevenFullLeavesGiveTwoNodesUnderTheRoot) {
  ASSERT_EQ(build_from(ascending(128'271)), 0);
  const qxtest::Bytes f = qxtest::read_bytes(index_path());
  ASSERT_EQ(file_nodes(f), 510);
  EXPECT_EQ(file_word(f, 508, 0), 509);
  EXPECT_EQ(file_word(f, 508, 2), 1);
  EXPECT_EQ(file_word(f, 508, 2 + 253), 254);
  EXPECT_EQ(file_word(f, 509, 0), 0);
  EXPECT_EQ(file_word(f, 509, 2), 254) << "the shared child";
  EXPECT_EQ(file_word(f, 509, 2 + 253), 507);
  EXPECT_EQ(file_word(f, 510, 1), 1);
  EXPECT_EQ(file_word(f, 510, 2), 508);
  EXPECT_EQ(file_word(f, 510, 3), 509);
}

TEST_F(BulkBuild, EqualKeysComeOutInRecordOrderAndTheFileTakesInsertions) {
  std::vector<std::pair<int32_t, int32_t>> e;
  for (int r = 600; r >= 1; --r) e.push_back({r % 3, r});
  ASSERT_EQ(build_from(e), 0);
  const mtest::Desc d = mtest::b4();
  const int32_t ch = mtopenC(d.data(), index_path().c_str(), 2);
  ASSERT_GT(ch, 0);
  std::vector<mtest::Entry> all = mtest::scan_all(ch);
  ASSERT_EQ(all.size(), 600u);
  for (std::size_t i = 1; i < all.size(); ++i) {
    const bool ordered = all[i - 1].number < all[i].number ||
                         (all[i - 1].number == all[i].number && all[i - 1].record < all[i].record);
    ASSERT_TRUE(ordered) << i;
  }
  const int nodes = qxf::mt::channel(ch)->nodes;
  // Record 301 already has key 1 (301 % 3), so an equal entry is added again and the count still
  // rises to 601. The entries with key 1 are the 201st to the 400th, all within the first two
  // leaves, which hold 253 each; hence the split.
  ASSERT_EQ(mtadd2C(ch, 1, "", 301), 1);
  EXPECT_EQ(qxf::mt::channel(ch)->nodes, nodes + 1) << "a full leaf splits at once";
  EXPECT_EQ(mtest::scan_all(ch).size(), 601u);
  int32_t st = 9;
  mtcheck_(&ch, &st);
  EXPECT_EQ(st, 0);
}

TEST_F(BulkBuild, AReaderThatDeliversFewerThanDeclaredStillGivesASoundTree) {
  // 300 entries fill leaf 1 and put 47 in leaf 2, while the declared 1000 would need four leaves.
  // Leaf 2 must end the chain all the same.
  ASSERT_EQ(build_from(ascending(300), 1000), 0);
  const mtest::Desc d = mtest::b4();
  const int32_t ch = mtopenC(d.data(), index_path().c_str(), 1);
  EXPECT_EQ(mtest::scan_all(ch).size(), 300u);
  const qxtest::Bytes f = qxtest::read_bytes(index_path());
  EXPECT_EQ(file_word(f, 2, 0), 0) << "the last leaf has no right brother";
}

// An empty source counts as success, but a file already at the path must go, since it could be
// taken for the index. This holds for a reader and for an open table.
TEST_F(BulkBuild, NothingToIndexLeavesNoFile) {
  qxtest::write_file(index_path(), "stale");
  EXPECT_EQ(build_from({}), 0);
  EXPECT_FALSE(fs::exists(index_path()));
  EXPECT_EQ(files_in_tmp(), 1) << "only the workspace";

  make_table({});
  const Opened r = open(1);
  qxtest::write_file(index_path(), "stale");
  const Desc k = desc(r.channel, "K");
  EXPECT_EQ(tvxitmC(index_path().c_str(), r.channel, k.data()), 0);
  EXPECT_FALSE(fs::exists(index_path()));
}

TEST_F(BulkBuild, ATableBuildMatchesInsertionForEveryKindOfItem) {
  // KEYS with K (B4), NAME (C12), V (F8), and a D and an N item.
  const int32_t ch = define();
  add(ch, "DAY", 1, 8, 8);
  add(ch, "AMT", 4, 8, 8, 2);
  std::mt19937 rng(3);
  const int32_t n = 3000;
  const int32_t len = info(ch, 2);
  const Desc dd = desc(ch, "DAY"), da = desc(ch, "AMT");
  // Few distinct keys on purpose: K takes 40 values in 3000 records, about 75 records each, so the
  // comparison also covers the order among equal keys.
  for (int32_t i = 1; i <= n; ++i) {
    records_test::Record rec = encode(ch, {static_cast<int32_t>(rng() % 40) - 20,
                                          "N" + std::to_string(rng() % 30), (rng() % 25) * 0.5});
    const double day = 20260101 + rng() % 20, amt = (rng() % 50) * 0.25;
    int32_t st = 0;
    tavenc_(dd.data(), &day, "", &len, rec.data(), &st, 0);
    tavenc_(da.data(), &amt, "", &len, rec.data(), &st, 0);
    ASSERT_EQ(put_raw(ch, i, rec), 0);
  }
  tavcls_(&ch);
  const Opened r = open(1);
  for (const char *item : {"K", "NAME", "V", "DAY", "AMT"}) {
    SCOPED_TRACE(item);
    const Desc d = desc(r.channel, item);
    // The first element of a descriptor is the item's 1-based position in the record. In the index
    // the key stands alone, so the position becomes 1 and the other elements are kept.
    const std::array<int32_t, 4> d4 = {1, d[1], d[2], d[3]};
    ASSERT_EQ(tvxitmC(index_path("built").c_str(), r.channel, d.data()), 0);
    const int32_t ins = mtcreC(d4.data(), index_path("inserted").c_str());
    for (int32_t i = 1; i <= n; ++i) {
      records_test::Record rec{};
      int32_t st = 0;
      tavget_(&r.channel, &i, rec.data(), &st);
      double number = 0;
      Field<320> text;
      tavdec_(rec.data(), &len, d.data(), &number, text.data, &st, text.size());
      ASSERT_EQ(mtadd2C(ins, number, text.str().c_str(), i), 1);
    }
    const int32_t built = mtopenC(d4.data(), index_path("built").c_str(), 1);
    ASSERT_GT(built, 0);
    const auto a = mtest::scan_all(built), b = mtest::scan_all(ins);
    ASSERT_EQ(a.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(a, b);
    // After the same seek both trees must also step to the same record, which checks the position
    // reached among equal keys.
    for (int i = 0; i < 50; ++i) {
      const mtest::Entry &probe = b[rng() % b.size()];
      EXPECT_EQ(mtseekC(built, probe.number, probe.text.c_str(), 1),
                mtseekC(ins, probe.number, probe.text.c_str(), 1));
      double v;
      char t1[320], t2[320];
      int32_t r1 = 0, r2 = 0;
      mtnextC(built, &v, t1, &r1);
      mtnextC(ins, &v, t2, &r2);
      EXPECT_EQ(r1, r2);
    }
    mtclsC(built);
    mtclsC(ins);
  }
  tavcls_(&r.channel);
}

TEST_F(BulkBuild, RecordsDeletedInTheScratchArePassedOver) {
  make_table(rows({5, 3, 9, 1}));
  const Opened r = open(12);
  // Record 2, with key 3, is deleted but not committed. The build must leave it out, and the
  // remaining keys 1, 5 and 9 give records 4, 1 and 3.
  ASSERT_EQ(del(r.channel, 2), 0);
  const Desc k = desc(r.channel, "K");
  ASSERT_EQ(tvxitmC(index_path().c_str(), r.channel, k.data()), 0);
  const mtest::Desc d = mtest::b4();
  const int32_t ch = mtopenC(d.data(), index_path().c_str(), 1);
  std::vector<int32_t> recs;
  for (const auto &e : mtest::scan_all(ch)) recs.push_back(e.record);
  EXPECT_EQ(recs, (std::vector<int32_t>{4, 1, 3}));
}

TEST_F(BulkBuild, AKeyThatDoesNotDecodeFailsATableBuildOnce) {
  const int32_t ch = define();
  add(ch, "DAY", 1, 8, 8);
  const int32_t len = info(ch, 2);
  const Desc dd = desc(ch, "DAY");
  for (int32_t i = 1; i <= 20; ++i) {
    records_test::Record rec = encode(ch, {i, "x", 0});
    // Writes the item's bytes straight to its offset, the position less 1. The odd records get
    // text that does not decode, ten of the twenty, so a build that went on after the first would
    // log more than one message.
    std::memcpy(rec.data() + dd[0] - 1, i % 2 ? "2026.101" : "20260101", 8);
    ASSERT_EQ(put_raw(ch, i, rec), 0);
  }
  (void)len;
  tavcls_(&ch);
  const Opened r = open(1);
  qxtest::write_file(index_path(), "old index");
  qxb::testing::clear_messages();
  EXPECT_EQ(tvxitmC(index_path().c_str(), r.channel, dd.data()), -1);
  int decode_messages = 0;
  for (const auto &m : qxb::testing::messages())
    decode_messages += m.text == "Error decoding TAVO item" ? 1 : 0;
  EXPECT_EQ(decode_messages, 1);
  EXPECT_FALSE(fs::exists(index_path()));
}

TEST_F(BulkBuild, AFailedBlockTransferOrRenameLeavesNoFileAtThePath) {
  const struct {
    const char *routine;
    int nth;
    int32_t status;
  } rows_[] = {{"mxfer_", 1, -2}, {"mxfer_", 3, -2}, {"mxfer_", 4, -1}, {"mrenam_", 1, -3}};
  for (const auto &row : rows_) {
    SCOPED_TRACE(testing::Message() << row.routine << " " << row.nth);
    qxtest::write_file(index_path(), "old index");
    const int before = files_in_tmp();
    qxb::testing::fail_call(row.routine, row.nth, row.status);
    // The build answers -1 whichever status the failing routine gave. The count below drops by one
    // because the old index is gone too.
    EXPECT_EQ(build_from(ascending(600)), -1);
    qxb::testing::clear_faults();
    EXPECT_FALSE(fs::exists(index_path()));
    EXPECT_EQ(files_in_tmp(), before - 1) << "no temporary file either";
  }
}

TEST_F(BulkBuild, BuildsByNameReportEachProblem) {
  make_table(rows({4, 2, 7}));
  Field<32> table("KEYS"), missing("NONE");
  Field<255> dir(tavo);
  Field<8> owner("vek");
  Field<16> item("K"), no_item("ZZ");
  int32_t st = 9;
  qxb::testing::clear_messages();
  // The four numbers at the end are the buffer lengths of the text fields, in order, and must
  // agree with their declarations. The status tells the cases apart: -1 for the table, -2 for the
  // item.
  tvxit2_(missing.data, dir.data, owner.data, item.data, &st, 32, 255, 8, 16);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(qxb::testing::message_texts().back(), "TVXIT: File NONE not found");
  tvxit2_(table.data, dir.data, owner.data, no_item.data, &st, 32, 255, 8, 16);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(qxb::testing::message_texts().back(), "TVXIT: Item ZZ not found");
  tvxit2_(table.data, dir.data, owner.data, item.data, &st, 32, 255, 8, 16);
  EXPECT_EQ(st, 0);
  // The file lies under the item's standard name.
  const Opened r = open(1);
  Field<255> name;
  const int32_t ordinal = 1;
  tavxnm_(&r.channel, &ordinal, name.data, name.size());
  ASSERT_TRUE(fs::exists(name.str()));
  Field<16> k("K");
  int32_t kind = 0;
  std::array<int32_t, 5> d{};
  tavdci_(&r.channel, k.data, d.data(), &kind, k.size());
  EXPECT_EQ(kind, 101) << "the index is current";
  tavcls_(&r.channel);
  EXPECT_EQ(tvxit2C("KEYS", tavo.c_str(), "vek", "NAME"), 0);

  make_table({}, "EMPTY");
  qxb::testing::clear_messages();
  const std::string path = tavo + "!vek!EMPTY";
  Field<300> tp(path);
  // This entry point has no status argument, so the message is what shows the failure.
  tvxit_(tp.data, item.data, tp.size(), 16);
  EXPECT_EQ(qxb::testing::message_texts().back(), "TVXIT: File EMPTY contains no records");
}

}  // namespace
