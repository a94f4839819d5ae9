// The table copy through the engine as a user would: a table with an index
// file copied into another tavo directory and read back record by record
// and item by item; the refusals; a failing record copy that leaves no
// target; and a copy killed at every step, which leaves no target or a
// whole one.
#include <gtest/gtest.h>

#include "qxfeat/index.h"
#include <strings.h>

#include "support/crash.hpp"
#include "support/files.hpp"
#include "support/snapshot.hpp"
#include "tabledb/tables/tables_fixture.hpp"

namespace cpytav_test {
namespace {

using namespace tables_test;

class CpytavTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    other = ws + "/ws2/tavo";
    fs::create_directories(other);
    make_empty(other + "/vekdr9", qxf::tav::kDirRecLen);
  }
  // A table ROADS: K (B 4), NAME (C 8), 20 records, an index on K.
  void make_roads() {
    const int32_t ch = define("ROADS");
    ASSERT_GT(ch, 0);
    ASSERT_EQ(add(ch, "K", 5, 4), 0);
    ASSERT_EQ(add(ch, "NAME", 2, 8), 0);
    for (int32_t n = 1; n <= 20; ++n) {
      char rec[13];  // 12 bytes and the terminator snprintf writes
      const int32_t k = 21 - n;
      std::memcpy(rec, &k, 4);
      std::snprintf(rec + 4, 9, "N%07d", n);
      int32_t st = 0, c = ch;
      tavput_(&c, &n, rec, &st);
      ASSERT_EQ(st, 0);
    }
    int32_t c = ch;
    tavcls_(&c);
    ASSERT_EQ(tvxit2C("ROADS", tavo.c_str(), "vek", "K"), 0);
  }
  // Opens a table of the tavo directory read-only.
  Opened open_in(const std::string &dir, std::string_view table) {
    Field<35> n(table);
    Path d(dir);
    Owner o("vek");
    Opened r;
    const int32_t mode = 1;
    tavopn_(n.data, d.data, o.data, &mode, &r.channel, &r.count, &r.reclen, &r.status, n.size(),
            d.size(), o.size());
    return r;
  }
  std::vector<std::string> records_in(const std::string &dir, std::string_view table) {
    Opened t = open_in(dir, table);
    std::vector<std::string> out;
    if (t.status != 0) return out;
    for (int32_t r = 1; r <= t.count; ++r) {
      std::string rec(static_cast<size_t>(t.reclen), '\0');
      int32_t st = 0;
      tavget_(&t.channel, &r, rec.data(), &st);
      out.push_back(rec);
    }
    tavcls_(&t.channel);
    return out;
  }
  int32_t copy(const std::string &a, const std::string &b) { return cpytavC(a.c_str(), b.c_str()); }
  // Whether the table's index file of K is current (opened on a channel).
  bool k_index_current(const std::string &dir, std::string_view table) {
    Opened t = open_in(dir, table);
    if (t.status != 0) return false;
    const Found k = lookup(t.channel, "K");
    int32_t mt = 0;
    if (k.kind != 0) tavxfn_(&t.channel, k.desc.data(), &mt);
    tavcls_(&t.channel);
    return mt > 0;
  }
  // The status of an open of the table (the channel closed again).
  int32_t open_status(const std::string &dir, std::string_view table) {
    Opened t = open_in(dir, table);
    if (t.status == 0) tavcls_(&t.channel);
    return t.status;
  }
  std::string other;
};

TEST_F(CpytavTest, ACopyInAnotherTavoDirectoryReadsBackWhole) {
  make_roads();
  ASSERT_EQ(copy(tavo + "!vek!ROADS", other + "!vek!COPY"), 0);
  EXPECT_EQ(records_in(other, "COPY"), records_in(tavo, "ROADS"));
  // Items and the index file of K.
  Opened t = open_in(other, "COPY");
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.reclen, 12);
  EXPECT_EQ(info(t.channel, 4), 2);
  tavcls_(&t.channel);
  EXPECT_TRUE(k_index_current(other, "COPY"));  // the copied index is current
}

TEST_F(CpytavTest, RefusalsAndAFailingRecordCopy) {
  make_roads();
  make_table("TAKEN");
  struct Case {
    const char *what;
    std::string from, to;
    int32_t status;
    const char *message;
  };
  const Case cases[] = {
      {"no source", tavo + "!vek!NONE", tavo + "!vek!X", -1, "** Could not open \""},
      {"target exists", tavo + "!vek!ROADS", tavo + "!vek!TAKEN", -2, " Already Exists **"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    qxb::testing::clear_messages();
    EXPECT_EQ(copy(c.from, c.to), c.status);
    const auto t = qxb::testing::message_texts();
    ASSERT_FALSE(t.empty());
    EXPECT_NE(t.back().find(c.message), std::string::npos) << t.back();
    EXPECT_NE(t.back().find(c.what[0] == 'n' ? c.from : c.to), std::string::npos) << t.back();
  }
  EXPECT_EQ(records_in(tavo, "TAKEN").size(), 0u);
  // Every write that fails in turn: a failed copy leaves no target.
  for (int nth = 1; nth < 60; ++nth) {
    SCOPED_TRACE(nth);
    const std::string target = "F" + std::to_string(nth);
    qxb::testing::fail_call("iwrite_", nth, -1);
    const int32_t st = copy(tavo + "!vek!ROADS", other + "!vek!" + target);
    qxb::testing::clear_faults();
    if (st == 0)
      EXPECT_EQ(records_in(other, target), records_in(tavo, "ROADS"));
    else
      EXPECT_EQ(records_in(other, target).size(), 0u);
  }
  EXPECT_EQ(records_in(tavo, "ROADS").size(), 20u);
}

// A copy stopped dead before each of its disk steps in turn: the target's
// open fails (no table of that name) or the target is whole, with every
// record, both items and a current index; never a table that opens with
// part of the records.  The source never changes.
TEST_F(CpytavTest, ACopyKilledAtAnyStepLeavesNoTargetOrAWholeOne) {
  make_roads();
  const auto source = records_in(tavo, "ROADS");
  const std::string snap = tmp / "snap";
  qxtest::copy_tree_with_times(ws, snap);
  int absent = 0, whole = 0;
  qxtest::CrashSweep sweep;
  sweep.prepare = [&] { qxtest::copy_tree_with_times(snap, ws); };
  sweep.write = [&] { return copy(tavo + "!vek!ROADS", other + "!vek!COPY") == 0; };
  sweep.check = [&](const qxtest::CrashRun &run) {
    SCOPED_TRACE("step " + std::to_string(run.k) + " of " + std::to_string(run.steps));
    EXPECT_EQ(records_in(tavo, "ROADS"), source);
    const int32_t st = open_status(other, "COPY");
    if (run.completed) {
      EXPECT_EQ(st, 0);
    }
    if (st != 0) {
      ++absent;
      return;
    }
    ++whole;
    EXPECT_EQ(records_in(other, "COPY"), source);
    EXPECT_TRUE(k_index_current(other, "COPY"));
  };
  qxtest::run_crash_sweep(sweep);
  // The rename that gives the copy its name is the last step: only the
  // completed run sees the target.
  EXPECT_GT(absent, 0);
  EXPECT_EQ(whole, 1);
}

// The open compares the items file with the directory record's item count:
// a table whose items file holds fewer records (a definition stopped
// part-way) does not open on either access path; one with more (redefined
// items after the defined ones) does.
TEST_F(CpytavTest, AnOpenOfATableWhoseItemsFileIsShortFails) {
  make_roads();  // two defined items
  const Opened o = open("ROADS", 1);
  ASSERT_EQ(o.status, 0);
  // The items file by its name on disk (table file paths are upper-cased).
  const std::string named = fs::path(file_of(o.channel, 2)).filename().string();
  tavclsC(o.channel);
  std::string items;
  for (const auto &e : fs::directory_iterator(tavo))
    if (strcasecmp(e.path().filename().c_str(), named.c_str()) == 0) items = e.path().string();
  ASSERT_FALSE(items.empty()) << named;
  const std::string whole = qxtest::read_file(items);
  ASSERT_EQ(whole.size(), 2 * 144u);
  struct Case {
    const char *what;
    std::string bytes;
    int32_t status;
  };
  const Case cases[] = {{"empty", "", -3},
                        {"one record short", whole.substr(0, 144), -3},
                        {"a record more", whole + whole.substr(144), 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    qxtest::write_file(items, k.bytes);
    EXPECT_EQ(open_status(tavo, "ROADS"), k.status);
    Field<35> n("ROADS");
    Path d(tavo);
    Owner own("vek");
    int32_t ch = 0, count = 0, reclen = 0, st = 0, mode = 1;
    tvxopn_(n.data, d.data, own.data, &mode, &ch, &count, &reclen, &st, n.size(), d.size(),
            own.size());
    EXPECT_EQ(st, k.status);
    if (st == 0) tvxcls_(&ch);
  }
}

}  // namespace
}  // namespace cpytav_test
