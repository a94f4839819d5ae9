// The TQP scratch: changes held until the commit, the commit without and
// with deletions, the roll-back, the scratch shared by the channels of one
// table and its hand-over at the owner's close, and a commit or delete that
// fails half-way.
#include <gtest/gtest.h>

#include "records_fixture.hpp"

namespace records_test {
namespace {

using TqpTest = RecordsTest;

// The put of record 2 hides the file's record and the put of record 4 extends the table, so this
// channel counts 4 while the data file still holds 3. The commit makes both changes visible to
// everyone.
TEST_F(TqpTest, ScratchHoldsWritesUntilTheCommit) {
  make_table(rows({1, 2, 3}));
  const Opened r = open(12);
  ASSERT_EQ(put(r.channel, 2, rows({20})[0]), 0);
  ASSERT_EQ(put(r.channel, 4, rows({40})[0]), 0);
  Row row;
  ASSERT_EQ(get(r.channel, 2, &row), 0);
  EXPECT_EQ(row, rows({20})[0]);
  EXPECT_EQ(count(r.channel), 4);
  EXPECT_EQ(table_rows(), rows({1, 2, 3}));  // other channels see the data file only
  EXPECT_EQ(commit(r.channel), 4);
  EXPECT_EQ(table_rows(), rows({1, 20, 3, 40}));
  EXPECT_EQ(directory_count(), 4);
  EXPECT_EQ(commit(r.channel), 4);  // a new, empty scratch: nothing changes
  EXPECT_EQ(table_rows(), rows({1, 20, 3, 40}));
}

// Without deletions the commit keeps every record number: record 7 stays 7, and record 6, which
// nobody wrote, comes into being to fill the gap.
TEST_F(TqpTest, CommitWithoutDeletionsWritesARecordPastTheEndUnderItsNumber) {
  make_table(rows({1, 2, 3, 4, 5}));
  const Opened r = open(12);
  ASSERT_EQ(put(r.channel, 7, rows({70})[0]), 0);
  EXPECT_EQ(commit(r.channel), 7);
  const std::vector<Row> t = table_rows();
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[6], rows({70})[0]);
  EXPECT_EQ(t[5], Row{});  // the gap reads as an all-zero record
}

// Records 2 and 4 go, so old record 1 stays 1, old 3 (now 30) becomes 2 and old 5 becomes 3. The
// directory and the channel's own count must both follow to 3.
TEST_F(TqpTest, CommitWithDeletionsDropsTheDeletedRecordsAndRenumbers) {
  make_table(rows({1, 2, 3, 4, 5}));
  const Opened r = open(12);
  ASSERT_EQ(del(r.channel, 2), 0);
  ASSERT_EQ(del(r.channel, 4), 0);
  ASSERT_EQ(put(r.channel, 3, rows({30})[0]), 0);
  EXPECT_EQ(commit(r.channel), 3);
  EXPECT_EQ(table_rows(), rows({1, 30, 5}));
  EXPECT_EQ(directory_count(), 3);
  EXPECT_EQ(info(r.channel, 6), 3);
  // Leaves a new deletion pending and then rolls it back. The last commit must again give 3: a
  // deletion surviving the roll-back would make it 2.
  ASSERT_EQ(del(r.channel, 1), 0);  // the deletions-pending flag was reset
  int32_t rolled = 0;
  tavrbk_(&r.channel, &rolled);
  EXPECT_EQ(rolled, 3);
  EXPECT_EQ(commit(r.channel), 3);
}

// The highest number in the scratch is 10, beyond the five records of the file. Numbers 6, 7 and 9
// exist nowhere and are passed over, not taken as the end: 2 to 5 from the file plus 80 and 100
// from the scratch make 6. Unlike the commit without deletions, no zero records fill the gaps.
TEST_F(TqpTest, CommitWithDeletionsKeepsRecordsPastAGap) {
  make_table(rows({1, 2, 3, 4, 5}));
  const Opened r = open(12);
  ASSERT_EQ(del(r.channel, 1), 0);
  ASSERT_EQ(put(r.channel, 8, rows({80})[0]), 0);
  ASSERT_EQ(put(r.channel, 10, rows({100})[0]), 0);
  EXPECT_EQ(commit(r.channel), 6);
  EXPECT_EQ(table_rows(), rows({2, 3, 4, 5, 80, 100}));
}

TEST_F(TqpTest, RollbackDiscardsTheScratchAndLeavesTheDataFile) {
  make_table(rows({1, 2, 3}));
  const Opened r = open(12);
  // Raises the count to 9, so the count of 3 after the roll-back shows that the scratch entries
  // are gone and not just hidden.
  ASSERT_EQ(put(r.channel, 9, rows({9})[0]), 0);
  ASSERT_EQ(del(r.channel, 1), 0);
  int32_t n = 0;
  tavrbk_(&r.channel, &n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(count(r.channel), 3);
  EXPECT_EQ(get(r.channel, 1), 0);
  tavcls_(&r.channel);
  EXPECT_EQ(table_rows(), rows({1, 2, 3}));
}

// Modes 2 and 1 open without a scratch, and 0 and 31 are numbers that neither open here returned.
// The count starts at 0, so the -1 must really have been stored.
TEST_F(TqpTest, CommitAndRollbackOfAChannelWithoutAScratchAnswerMinusOne) {
  make_table(rows({1}));
  const Opened plain = open(2);
  const Opened reader = open(1);
  for (int32_t ch : {plain.channel, reader.channel, int32_t{0}, int32_t{31}}) {
    int32_t n = 0;
    tavrbk_(&ch, &n);
    EXPECT_EQ(n, -1) << ch;
    EXPECT_EQ(commit(ch), -1) << ch;
  }
}

// The first channel opened with a scratch owns it and the second one shares it. Changes made
// through either are seen by both, but only the owner's commit or close writes them to the data
// file.
TEST_F(TqpTest, ChannelsOfOneTableShareOneScratchAndTheOwnersCloseCommitsBoth) {
  make_table(rows({1, 2}));
  const Opened a = open(12);
  const Opened b = open(12);
  // A sharer reports the owner's channel number negated here, while a channel with a scratch of
  // its own reports a positive value.
  EXPECT_EQ(info(b.channel, 17), -a.channel);
  ASSERT_EQ(put(b.channel, 3, rows({3})[0]), 0);
  ASSERT_EQ(del(b.channel, 1), 0);
  Row row;
  ASSERT_EQ(get(a.channel, 3, &row), 0);  // written through b, read through a
  EXPECT_EQ(row, rows({3})[0]);
  EXPECT_EQ(get(a.channel, 1), -2);
  // The answer is the 2 records still in the data file, not the outcome of the pending put and
  // delete.
  EXPECT_EQ(commit(b.channel), 2);  // a sharer commits nothing
  EXPECT_EQ(table_rows(), rows({1, 2}));

  tavcls_(&a.channel);  // the owner's close commits for both
  EXPECT_EQ(table_rows(), rows({2, 3}));
  EXPECT_GT(info(b.channel, 17), 0);  // b carries on with a scratch of its own
  EXPECT_EQ(count(b.channel), 2);
  ASSERT_EQ(get(b.channel, 2, &row), 0);  // b reads the new data file
  EXPECT_EQ(row, rows({3})[0]);
  // Goes into the scratch b received when a was closed, so b's close has to commit it as an owner
  // would.
  ASSERT_EQ(put(b.channel, 3, rows({4})[0]), 0);
  tavcls_(&b.channel);
  EXPECT_EQ(table_rows(), rows({2, 3, 4}));
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

// The reader was opened before the commit and must still follow the table to its new contents:
// record 1 is now the former record 2, and the count drops to 2.
TEST_F(TqpTest, ReaderOfTheTableSeesTheRenumberedRecordsAfterACommit) {
  make_table(rows({1, 2, 3}));
  const Opened reader = open(1);
  const Opened w = open(12);
  ASSERT_EQ(del(w.channel, 1), 0);
  ASSERT_EQ(commit(w.channel), 2);
  Row row;
  ASSERT_EQ(get(reader.channel, 1, &row), 0);
  EXPECT_EQ(row, rows({2})[0]);
  EXPECT_EQ(count(reader.channel), 2);
}

// The channel is still open when the data file is checked, so it is the flush and not a close that
// writes the record.
TEST_F(TqpTest, FlushCommitsTheScratch) {
  make_table(rows({1}));
  const Opened r = open(12);
  ASSERT_EQ(put(r.channel, 2, rows({2})[0]), 0);
  tavfsh_(&r.channel);
  EXPECT_EQ(table_rows(), rows({1, 2}));
}

// A failing write, create or rename in the middle of a commit or a delete:
// the call reports the failure and the table reads as before, through the
// channel and through a fresh one.
struct Fault {
  const char *routine;
  // Selects which call of the routine fails, so that a fault can strike after earlier calls have
  // already done part of the work.
  int nth;
  const char *path_part;  // "" for any path, "DATA" for the table's data file
  const char *message;
};

// Runs each fault against both kinds of commit, with and without deletions. After the failure the
// data file and the directory must still show five records, the channel must still hold its
// changes, and a second commit must complete them.
TEST_F(TqpTest, AFailingCommitLosesNothing) {
  const Fault faults[] = {
      {"iwrite_", 3, "TQP", "CANNOT WRITE TO TQP FILE (TAVCMT)"},
      {"iread_", 2, "DATA", "CANNOT WRITE TO TQP FILE (TAVCMT)"},
      {"icreat_", 1, "TQP", "CANNOT RECREATE TQP FILE (TAVCMT)"},
      {"irenam_", 1, "", "CANNOT RECREATE TQP FILE (TAVCMT)"},
      {"vcreat_", 1, "", "CANNOT RE-CREATE TQP SCRATCH FILE"},
  };
  int table = 0;
  for (const Fault &f : faults) {
    for (bool deletions : {false, true}) {
      // A new table for each run, T1 to T10, keeps one failure from affecting the next.
      const std::string name = "T" + std::to_string(++table);
      make_table(rows({1, 2, 3, 4, 5}), name);
      const Opened r = open(12, name);
      ASSERT_EQ(put(r.channel, 2, rows({20})[0]), 0);
      ASSERT_EQ(put(r.channel, 6, rows({60})[0]), 0);
      if (deletions) {
        ASSERT_EQ(del(r.channel, 4), 0);
      }
      qxb::testing::clear_messages();
      // The data file's name is only known once the table exists, so DATA in the list is replaced
      // by the file name the channel reports for kind 3.
      Field<255> data;
      int32_t kind = 3, st = 0;
      tavgf0_(&r.channel, &kind, data.data, &st, data.size());
      const std::string part = std::string(f.path_part) == "DATA"
                                   ? fs::path(data.str()).filename().string()
                                   : f.path_part;
      // Armed only after the puts and the delete, so that their own file calls cannot use up the
      // fault.
      qxb::testing::fail_call(f.routine, f.nth, -4, 1, part);
      EXPECT_EQ(commit(r.channel), -1) << f.routine;
      // Must come before the checks, which read the table and commit again through the same file
      // routines.
      qxb::testing::clear_faults();
      EXPECT_TRUE(fatal_logged(f.message)) << f.routine;
      EXPECT_EQ(table_rows(name), rows({1, 2, 3, 4, 5})) << f.routine << deletions;
      EXPECT_EQ(directory_count(name), 5) << f.routine;
      // Record 6 exists only in the scratch, so reading 60 back proves that the failed commit did
      // not discard it.
      Row row;  // the channel still reads its uncommitted changes
      ASSERT_EQ(get(r.channel, 6, &row), 0) << f.routine;
      EXPECT_EQ(row, rows({60})[0]);
      EXPECT_EQ(get(r.channel, 4), deletions ? -2 : 0) << f.routine;
      // Five records plus the new record 6 make 6; the deletion of record 4 brings that down to 5.
      const int32_t expect_rows = deletions ? 5 : 6;
      EXPECT_EQ(commit(r.channel), expect_rows) << f.routine;  // a retry succeeds
      tavcls_(&r.channel);
      EXPECT_EQ(table_rows(name).size(), static_cast<std::size_t>(expect_rows));
    }
  }
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

// Without a scratch a delete builds a temporary file and renames it over the table. Whether the
// write, the create or the rename fails, record 2 must still be there, the count must stay 4, and
// the directory must agree after the close.
TEST_F(TqpTest, AFailingDeleteWithoutAScratchLosesNothing) {
  const Fault faults[] = {
      {"iwrite_", 2, "TQP", "Unable to create temporary file."},
      {"icreat_", 1, "", "Unable to create temporary file."},
      {"irenam_", 1, "", "Unable to rename temporary file."},
  };
  int table = 0;
  for (const Fault &f : faults) {
    const std::string name = "D" + std::to_string(++table);
    make_table(rows({1, 2, 3, 4}), name);
    const Opened r = open(2, name);
    qxb::testing::clear_messages();
    qxb::testing::fail_call(f.routine, f.nth, -4, 1, f.path_part);
    EXPECT_LT(del(r.channel, 2), 0) << f.routine;
    qxb::testing::clear_faults();
    EXPECT_TRUE(fatal_logged(f.message)) << f.routine;
    EXPECT_EQ(count(r.channel), 4);
    Row row;
    ASSERT_EQ(get(r.channel, 2, &row), 0);
    EXPECT_EQ(row, rows({2})[0]);
    tavcls_(&r.channel);
    EXPECT_EQ(table_rows(name), rows({1, 2, 3, 4})) << f.routine;
    EXPECT_EQ(directory_count(name), 4);
  }
  std::vector<std::string> leftovers;
  // A delete that fails must also remove its temporary file. The rfind from position 0 matches
  // only names that begin with TQP.
  for (const auto &e : fs::directory_iterator(tavo))
    if (e.path().filename().string().rfind("TQP", 0) == 0) leftovers.push_back(e.path());
  EXPECT_TRUE(leftovers.empty());
}

}  // namespace
}  // namespace records_test

namespace records_test {
namespace {

// On a history channel the commit must replace the history file. Deleting record 1 of its two
// copies leaves one record, the former record 2, while the three records of the data file stay as
// they were.
TEST_F(TqpTest, CommitOnAHistoryChannelRewritesTheHistoryFileAndNotTheDataFile) {
  make_table(rows({1, 2, 3}));
  const Opened r = open(1);
  Field<255> his;
  // Kind 4 asks for the path of the history file, where kind 3 gives that of the data file.
  int32_t kind = 4, st = 0;
  tavgf0_(&r.channel, &kind, his.data, &st, his.size());
  const std::string path = his.str();
  {  // the history file holds copies of records 1 and 2
    int32_t unit = 0, len = r.reclen;
    icreat_(&unit, path.data(), &len, &st, path.size());
    ASSERT_EQ(st, 0);
    Record raw{};
    for (int32_t n = 1; n <= 2; ++n) {
      // Reads through the unit of the channel's open data file, so the channel may be closed only
      // after the copy. The bytes move unconverted and keep the file's order.
      int32_t data = info(r.channel, 1);
      iread_(&data, raw.data(), &len, &n, &st);
      iwrite_(&unit, raw.data(), &len, &n, &st);
    }
    iclose_(&unit);
  }
  tavcls_(&r.channel);
  const Opened h = open(112);
  ASSERT_EQ(h.status, 0);
  ASSERT_EQ(del(h.channel, 1), 0);
  EXPECT_EQ(commit(h.channel), 1);
  Row row;
  ASSERT_EQ(get(h.channel, 1, &row), 0);
  EXPECT_EQ(row, rows({2})[0]);
  tavcls_(&h.channel);
  EXPECT_EQ(table_rows(), rows({1, 2, 3}));
}

}  // namespace
}  // namespace records_test

namespace records_test {
namespace {

// K, NAME and V take 4 + 12 + 8 = 24 bytes and X adds 2, so a record is 26 bytes, not a multiple
// of four. A scratch that moved whole four-byte units would cut a record short or run into the
// next one; three different records make such a shift visible.
TEST_F(TqpTest, RecordsOfAnOddNumberOfWordsGoThroughTheScratchWhole) {
  const int32_t def = define("ODD");
  add(def, "X", 2, 2, 2);
  ASSERT_EQ(info(def, 2) % 4, 2);
  tavcls_(&def);
  const Opened r = open(12, "ODD");
  for (int32_t n = 1; n <= 3; ++n) ASSERT_EQ(put(r.channel, n, rows({n * 11})[0]), 0);
  Row row;
  ASSERT_EQ(get(r.channel, 3, &row), 0);
  EXPECT_EQ(row, rows({33})[0]);
  EXPECT_EQ(commit(r.channel), 3);
  tavcls_(&r.channel);
  EXPECT_EQ(table_rows("ODD"), rows({11, 22, 33}));
}

}  // namespace
}  // namespace records_test
