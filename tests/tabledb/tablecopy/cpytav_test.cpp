// The table copy through the engine as a user would: a table with an index
// file copied into another tavo directory and read back record by record
// and item by item; the refusals; and a failing record copy that leaves no
// target.
#include <gtest/gtest.h>

#include "qxfeat/index.h"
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
  std::vector<std::string> records_in(const std::string &dir, std::string_view table) {
    Field<35> n(table);
    Path d(dir);
    Owner o("vek");
    int32_t ch = 0, count = 0, reclen = 0, st = 0, mode = 1;
    tavopn_(n.data, d.data, o.data, &mode, &ch, &count, &reclen, &st, n.size(), d.size(),
            o.size());
    std::vector<std::string> out;
    if (st != 0) return out;
    for (int32_t r = 1; r <= count; ++r) {
      std::string rec(static_cast<size_t>(reclen), '\0');
      tavget_(&ch, &r, rec.data(), &st);
      out.push_back(rec);
    }
    tavcls_(&ch);
    return out;
  }
  int32_t copy(const std::string &a, const std::string &b) { return cpytavC(a.c_str(), b.c_str()); }
  std::string other;
};

TEST_F(CpytavTest, ACopyInAnotherTavoDirectoryReadsBackWhole) {
  make_roads();
  ASSERT_EQ(copy(tavo + "!vek!ROADS", other + "!vek!COPY"), 0);
  EXPECT_EQ(records_in(other, "COPY"), records_in(tavo, "ROADS"));
  // Items and the index file of K.
  Field<35> n("COPY");
  Path d(other);
  Owner o("vek");
  int32_t ch = 0, count = 0, reclen = 0, st = 0, mode = 1;
  tavopn_(n.data, d.data, o.data, &mode, &ch, &count, &reclen, &st, n.size(), d.size(), o.size());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(reclen, 12);
  EXPECT_EQ(info(ch, 4), 2);
  const Found k = lookup(ch, "K");
  ASSERT_NE(k.kind, 0);
  int32_t mt = 0;
  tavxfn_(&ch, k.desc.data(), &mt);
  EXPECT_GT(mt, 0);  // the copied index is current
  tavcls_(&ch);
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

}  // namespace
}  // namespace cpytav_test
