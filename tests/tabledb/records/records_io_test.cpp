// Reading, writing and deleting records with and without a scratch, the
// read-only and pending rules, $RECNO, the first write's index deletion and
// the copy of one channel to another.
#include <gtest/gtest.h>

#include "qxfeat/expr.h"
#include "records_fixture.hpp"
#include "relate/relslots.hpp"
#include "tabledb/channels.hpp"

namespace records_test {
namespace {

using RecordsIoTest = RecordsTest;

TEST_F(RecordsIoTest, RecordsWrittenWithoutAScratchReadBackAndLeaveTheBufferUnchanged) {
  const int32_t ch = define();
  const Row row{42, "FORTY-TWO", -3.25};
  Record rec = encode(ch, row);
  const Record before = rec;
  int32_t n = 3, st = -9;
  tavput_(&ch, &n, rec.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rec, before);   // converted to the file's order and back
  EXPECT_EQ(count(ch), 3);  // the gap before record 3 is zero-filled
  Row back;
  EXPECT_EQ(get(ch, 3, &back), 0);
  EXPECT_EQ(back, row);
  EXPECT_EQ(recno(), 3.0);
  tavcls_(&ch);
  EXPECT_EQ(table_rows().at(2), row);
  EXPECT_EQ(directory_count(), 3);
}

TEST_F(RecordsIoTest, ReadsOutsideTheTableFailAndLeaveRecnoAlone) {
  make_table(rows({10, 20}));
  const Opened r = open(12);
  ASSERT_EQ(get(r.channel, 2), 0);
  EXPECT_EQ(get(r.channel, 0), -1);
  EXPECT_NE(get(r.channel, 3), 0);
  EXPECT_EQ(get(30, 1), -1);  // a free channel
  EXPECT_EQ(recno(), 2.0);
}

TEST_F(RecordsIoTest, ReadOnlyChannelRefusesWritesAndDeletes) {
  make_table(rows({10, 20}));
  const Opened r = open(1);
  EXPECT_EQ(put(r.channel, 1, {99, "X", 0}), -3);
  EXPECT_EQ(del(r.channel, 1), -1);
  EXPECT_TRUE(fatal_logged("Attempted deletion of a record from a read-onlytable."));
  tavcls_(&r.channel);
  EXPECT_EQ(table_rows(), rows({10, 20}));
}

TEST_F(RecordsIoTest, DeleteWithoutAScratchRenumbersTheLaterRecordsAtOnce) {
  make_table(rows({1, 2, 3, 4, 5}));
  const Opened r = open(2);
  ASSERT_EQ(get(r.channel, 1), 0);
  EXPECT_EQ(del(r.channel, 2), 0);
  EXPECT_EQ(recno(), 0.0);
  EXPECT_EQ(count(r.channel), 4);
  EXPECT_EQ(directory_count(), 4);
  Row row;
  ASSERT_EQ(get(r.channel, 2, &row), 0);
  EXPECT_EQ(row, rows({3})[0]);
  EXPECT_EQ(del(r.channel, 0), -1);
  EXPECT_EQ(del(r.channel, 5), -1);
  tavcls_(&r.channel);
  EXPECT_EQ(table_rows(), rows({1, 3, 4, 5}));
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(RecordsIoTest, DeleteWithoutAScratchLetsAReaderOfTheTableSeeTheNewFile) {
  make_table(rows({1, 2, 3}));
  const Opened reader = open(1);
  const Opened writer = open(2);
  ASSERT_EQ(del(writer.channel, 1), 0);
  Row row;
  ASSERT_EQ(get(reader.channel, 1, &row), 0);
  EXPECT_EQ(row, rows({2})[0]);
  EXPECT_NE(get(reader.channel, 3), 0);
}

TEST_F(RecordsIoTest, DeleteUnderAScratchReadsAsDeletedUntilTheCommit) {
  make_table(rows({1, 2, 3, 4, 5}));
  const Opened r = open(12);
  ASSERT_EQ(del(r.channel, 2), 0);
  Record rec;
  rec.fill('#');
  int32_t n = 2, st = 0;
  tavget_(&r.channel, &n, rec.data(), &st);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(rec[0], '#');  // the buffer is left as it was
  EXPECT_EQ(count(r.channel), 5);
  EXPECT_EQ(table_rows().size(), 5u);  // the data file is untouched
  EXPECT_EQ(commit(r.channel), 4);
  EXPECT_EQ(table_rows(), rows({1, 3, 4, 5}));
}

// A reader that keeps what it read of a table keeps it while the engine's
// count of record changes stands: every way a table's records change in
// this process moves the count, a read does not.
TEST_F(RecordsIoTest, EveryChangeToTheRecordsMovesTheCountOfChanges) {
  enum Change { kRead, kWrite, kDelete, kCommit, kRollBack };
  const struct {
    const char *what;
    int32_t mode;
    Change change;
    bool moves;
  } cases[] = {
      {"a read", 2, kRead, false},
      {"a write", 2, kWrite, true},
      {"a delete", 2, kDelete, true},
      {"a write under a scratch", 12, kWrite, true},
      {"a delete under a scratch", 12, kDelete, true},
      {"a commit", 12, kCommit, true},
      {"a roll-back", 12, kRollBack, true},
  };
  int table = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "KEYS" + std::to_string(++table);
    make_table(rows({1, 2, 3}), name);
    const Opened o = open(c.mode, name);
    ASSERT_EQ(o.status, 0);
    const std::uint64_t before = qxf::tav::engine().records_changed;
    int32_t n = 0;
    switch (c.change) {
      case kRead:
        EXPECT_EQ(get(o.channel, 2), 0);
        break;
      case kWrite:
        EXPECT_EQ(put(o.channel, 2, {9, "N", 1}), 0);
        break;
      case kDelete:
        EXPECT_EQ(del(o.channel, 2), 0);
        break;
      case kCommit:
        EXPECT_EQ(commit(o.channel), 3);
        break;
      case kRollBack:
        tavrbk_(&o.channel, &n);
        EXPECT_EQ(n, 3);
        break;
    }
    EXPECT_EQ(qxf::tav::engine().records_changed != before, c.moves);
    tavcls_(&o.channel);
  }
}

TEST_F(RecordsIoTest, FirstWriteOfADefinedTableCreatesItsDataFile) {
  const int32_t ch = define();
  EXPECT_EQ(info(ch, 1), -9999);
  EXPECT_EQ(get(ch, 1), -1);
  EXPECT_EQ(del(ch, 1), -1);  // pending: not a read-only delete
  ASSERT_EQ(put(ch, 1, rows({7})[0]), 0);
  EXPECT_GT(info(ch, 1), 0);
  EXPECT_EQ(info(ch, 7), 2);
  EXPECT_EQ(info(ch, 17), 0);  // commit mode off: no scratch
  tavcls_(&ch);
  EXPECT_EQ(table_rows(), rows({7}));
}

TEST_F(RecordsIoTest, CommitModeGivesTheFirstWriteOfADefinedTableAScratch) {
  const int32_t on = -1;
  tavscm_(&on);
  const int32_t ch = define();
  ASSERT_EQ(put(ch, 1, rows({7})[0]), 0);
  ASSERT_EQ(put(ch, 2, rows({8})[0]), 0);
  EXPECT_GT(info(ch, 17), 0);
  EXPECT_EQ(table_rows().size(), 0u);  // still in the scratch
  tavcls_(&ch);
  EXPECT_EQ(table_rows(), rows({7, 8}));
  EXPECT_EQ(directory_count(), 2);
}

TEST_F(RecordsIoTest, FirstWriteInModeTwoDeletesTheItemIndexesOnce) {
  make_table(rows({1}));
  const Opened r = open(2);
  int32_t item = 1;
  Field<255> p;
  tavxnm_(&r.channel, &item, p.data, p.size());
  const std::string index = p.str();
  ASSERT_FALSE(index.empty());
  auto touch = [&] {
    int32_t u = 0, st = 0, len = 16;
    icreat_(&u, index.data(), &len, &st, index.size());
    iclose_(&u);
  };
  auto exists = [&] { return mexist_(index.data(), index.size()) == 0; };
  touch();
  ASSERT_TRUE(exists());
  EXPECT_EQ(put(r.channel, 0, rows({9})[0]), -1);  // fails, and still deletes
  EXPECT_FALSE(exists());
  touch();
  EXPECT_EQ(put(r.channel, 1, rows({9})[0]), 0);
  EXPECT_TRUE(exists());
}

TEST_F(RecordsIoTest, ReadsAndWritesWithoutConversionMoveTheFileOrder) {
  make_table(rows({1, 2}));
  const Opened r = open(2);
  Record raw{};
  int32_t n = 1, st = 0;
  tavgns_(&r.channel, &n, raw.data(), &st);
  ASSERT_EQ(st, 0);
  n = 2;
  tavpns_(&r.channel, &n, raw.data(), &st);  // record 1's file bytes as record 2
  ASSERT_EQ(st, 0);
  Row row;
  ASSERT_EQ(get(r.channel, 2, &row), 0);
  EXPECT_EQ(row, rows({1})[0]);
}

TEST_F(RecordsIoTest, CopyStopsAtTheFirstRecordDeletedInTheSourceScratch) {
  make_table(rows({1, 2, 3, 4, 5}));
  const Opened src = open(12);
  ASSERT_EQ(del(src.channel, 4), 0);
  const int32_t dst = define("COPY");
  EXPECT_EQ(tavcpyC(src.channel, dst), 0);
  tavcls_(&dst);
  EXPECT_EQ(table_rows("COPY"), rows({1, 2, 3}));
}

TEST_F(RecordsIoTest, TwinsReturnTheStatusAndTheCount) {
  make_table(rows({1, 2}));
  const Opened r = open(12);
  Record rec = encode(r.channel, rows({5})[0]);
  EXPECT_EQ(tavputC(r.channel, 3, rec.data()), 0);
  EXPECT_EQ(tavgetC(r.channel, 0, rec.data()), -1);
  EXPECT_EQ(tavdelC(r.channel, 9), -1);
  EXPECT_EQ(tavcmtC(r.channel), 3);
  EXPECT_EQ(tavrbkC(r.channel), 3);
  EXPECT_EQ(tavcmtC(0), -1);
  EXPECT_EQ(tavfshC(r.channel), 0);
}

}  // namespace
}  // namespace records_test

namespace records_test {
namespace {

// A channel with relate chains whose levels reach no cursor: every read and
// write still succeeds, and the positioning reports the failing slots.
TEST_F(RecordsIoTest, RelatesThatCannotBePositionedNeverFailAReadOrWrite) {
  make_table(rows({1, 2}));
  const Opened r = open(1);
  qxf::rel::ChannelRelates *rel = qxf::rel::channel_relates(r.channel);
  ASSERT_NE(rel, nullptr);
  rel->map[0] = 0b101;  // slots 1 and 3
  Record rec{};
  int32_t st = 9, len = r.reclen;
  tavrig_(&r.channel, rec.data(), &len, &st);
  EXPECT_EQ(st, -5);
  EXPECT_EQ(get(r.channel, 2), 0);
  EXPECT_EQ(put(r.channel, 1, {77, "X", 0}), 0);  // only the relates are positioned
  rel->map[0] = 0;
  tavrig_(&r.channel, rec.data(), &len, &st);
  EXPECT_EQ(st, 0);
  tavcls_(&r.channel);
  EXPECT_EQ(table_rows(), rows({1, 2}));
}

}  // namespace
}  // namespace records_test
