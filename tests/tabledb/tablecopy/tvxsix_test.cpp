// The indexed search of the second access path: every record holding the
// key in index order, one per call, and the fatal search on an item
// without an index.
#include <gtest/gtest.h>

#include "qxfeat/index.h"
#include "tabledb/tables/tables_fixture.hpp"

namespace tvxsix_test {
namespace {

using namespace tables_test;

class TvxsixTest : public TablesTest {};

TEST_F(TvxsixTest, EveryRecordWithTheKeyComesInIndexOrder) {
  const int32_t ch = define("KEYS");
  ASSERT_GT(ch, 0);
  ASSERT_EQ(add(ch, "K", 5, 4), 0);
  ASSERT_EQ(add(ch, "J", 5, 4), 0);
  for (int32_t n = 1; n <= 15; ++n) {
    const int32_t rec[2] = {n == 4 || n == 9 || n == 12 ? 7 : n + 20, n};
    int32_t st = 0, c = ch;
    tavput_(&c, &n, const_cast<int32_t *>(rec), &st);
    ASSERT_EQ(st, 0);
  }
  int32_t c = ch;
  tavcls_(&c);
  ASSERT_EQ(tvxit2C("KEYS", tavo.c_str(), "vek", "K"), 0);

  Name n("KEYS");
  Path d(tavo);
  Owner o("vek");
  int32_t t = 0, count = 0, reclen = 0, st = 0, mode = 1;
  tvxopn_(n.data, d.data, o.data, &mode, &t, &count, &reclen, &st, n.size(), d.size(), o.size());
  ASSERT_EQ(st, 0);
  const Found k = lookup(t, "K");
  ASSERT_NE(k.kind, 0);
  struct Step {
    double key;
    int32_t from, found, record;
  };
  const Step steps[] = {{7, 0, -1, 4}, {7, 4, -1, 9}, {7, 9, -1, 12}, {7, 12, 0, -9},
                        {8, 0, 0, -9},  {35, 0, -1, 15}};
  for (const Step &s : steps) {
    SCOPED_TRACE(std::to_string(s.key) + " from " + std::to_string(s.from));
    int32_t found = 5, record = s.from, unused = 0;
    int32_t buffer[2] = {0, 0};
    const char blank = ' ';
    tvxsix_(&t, &s.key, &blank, k.desc.data(), &unused, &found, &record, buffer, 1);
    EXPECT_EQ(found, s.found);
    if (s.found != 0) {
      EXPECT_EQ(record, s.record);
      EXPECT_EQ(buffer[1], s.record);  // the record itself was read
    }
  }
  // An item without an index: fatal, nothing found.
  const Found j = lookup(t, "J");
  qxb::testing::clear_messages();
  int32_t found = 5, record = 0, unused = 0, buffer[2];
  const double key = 3;
  const char blank = ' ';
  tvxsix_(&t, &key, &blank, j.desc.data(), &unused, &found, &record, buffer, 1);
  EXPECT_EQ(found, 0);
  const auto texts = qxb::testing::message_texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("Searching on unindexed item (TVXSIX)."), std::string::npos);
  tvxcls_(&t);
}

}  // namespace
}  // namespace tvxsix_test
