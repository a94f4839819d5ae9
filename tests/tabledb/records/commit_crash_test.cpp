// Record writes killed at every step: a table written through a scratch
// (commits, roll-backs, deletions, the close) is found as it was before, as
// of a commit, or with an open that reports the damage; written directly,
// every record is its old or its new self; and every index the table takes
// as current answers with exactly the records on disk.
#include <functional>
#include <string>
#include <vector>

#include "qxfeat/index.h"
#include "support/crash.hpp"
#include "support/table_image.hpp"
#include "tabledb/records/records_fixture.hpp"

namespace {

using records_test::Row;
using qxtest::TableImage;

constexpr int kRecords = 300;
const std::vector<std::string> kItems = {"K", "NAME", "V"};

Row old_row(int r) { return {r, "R" + std::to_string(r), r * 0.5}; }
Row new_row(int r) { return {r, "N" + std::to_string(r), r * 0.5}; }

class CommitCrash : public records_test::RecordsTest {
 protected:
  // KEYS of kRecords records, indexed on every item, saved as the old state.
  void SetUp() override {
    RecordsTest::SetUp();
    std::vector<Row> rows;
    for (int r = 1; r <= kRecords; ++r) rows.push_back(old_row(r));
    make_table(rows);
    for (const std::string &item : kItems)
      ASSERT_EQ(tvxit2C("KEYS", tavo.c_str(), "vek", item.c_str()), 0);
    saved = qxtest::save_dir(tavo);
  }

  TableImage image() { return qxtest::read_table(tavo, "KEYS", kItems); }

  // Opens KEYS in the mode and marks NAME as the item the writes change.
  int32_t open_for(int32_t mode) {
    const Opened w = open(mode);
    EXPECT_EQ(w.status, 0);
    desc(w.channel, "NAME");
    return w.channel;
  }
  void rename(int32_t ch, int from, int to) {
    for (int r = from; r <= to; ++r) EXPECT_EQ(put(ch, r, new_row(r)), 0);
  }

  // Sweeps the write: after a stop the table is one of `states` (old state
  // first) or does not open; after the whole write it is the last state.
  // Every current index is checked against the records on disk.
  void sweep(const std::function<void()> &write, const std::vector<TableImage> &states) {
    qxtest::CrashSweep s;
    s.prepare = [&] { qxtest::restore_dir(tavo, saved); };
    s.write = [&] {
      write();
      return true;
    };
    int64_t reported = 0;
    s.check = [&](const qxtest::CrashRun &run) {
      const TableImage now = image();
      if (run.completed) {
        EXPECT_EQ(now, states.back());
        return;
      }
      if (now.status != 0) {
        ++reported;
        return;
      }
      EXPECT_NE(std::find(states.begin(), states.end(), now), states.end())
          << "stop before step " << run.k << " of " << run.steps << ": " << now.records.size()
          << " records";
    };
    const int64_t steps = qxtest::run_crash_sweep(s);
    EXPECT_GT(steps, 3);
    EXPECT_EQ(reported, 0) << "a stop never leaves the table unreadable";
  }

  // The image the table has after running `write` to its end.
  TableImage after(const std::function<void()> &write) {
    qxtest::restore_dir(tavo, saved);
    write();
    return image();
  }

  // Sweeps write(false) over the old state: the table is then as it was,
  // as write(true) leaves it (the writes up to the first commit), or as the
  // whole write leaves it.
  void sweep_phases(const std::function<void(bool to_first_commit)> &write) {
    const TableImage old = image();
    const TableImage first = after([&] { write(true); });
    const TableImage last = after([&] { write(false); });
    ASSERT_NE(old, last);
    sweep([&] { write(false); }, {old, first, last});
  }

  qxtest::DirFiles saved;
};

TEST_F(CommitCrash, ACommitARollBackAndTheCloseEachPublishWhole) {
  sweep_phases([this](bool to_first_commit) {
    const int32_t ch = open_for(12);
    rename(ch, 10, 200);
    for (int r = kRecords + 1; r <= kRecords + 40; ++r) EXPECT_EQ(put(ch, r, new_row(r)), 0);
    int32_t count = 0;
    tavcmt_(&ch, &count);
    rename(ch, 201, 220);
    tavrbk_(&ch, &count);  // 201..220 never reach the data file
    if (!to_first_commit) rename(ch, 250, 260);
    int32_t closing = ch;
    tavcls_(&closing);
  });
}

TEST_F(CommitCrash, DeletionsAndChangesCommittedByTheClosePublishWhole) {
  sweep_phases([this](bool to_first_commit) {
    const int32_t ch = open_for(12);
    if (!to_first_commit) {
      for (int32_t r : {150, 50, 5}) {
        int32_t st = 0;
        tavdel_(&ch, &r, &st);
        EXPECT_EQ(st, 0);
      }
      rename(ch, 20, 120);
    }
    int32_t closing = ch;
    tavcls_(&closing);
  });
}

TEST_F(CommitCrash, DirectWritesLeaveEachRecordOldOrNewAndNoStaleIndex) {
  const auto write = [&] {
    const int32_t ch = open_for(2);
    rename(ch, 1, 120);
    int32_t closing = ch;
    tavcls_(&closing);
  };
  const TableImage old = image();
  qxtest::CrashSweep s;
  s.prepare = [&] { qxtest::restore_dir(tavo, saved); };
  s.write = [&] {
    write();
    return true;
  };
  s.check = [&](const qxtest::CrashRun &run) {
    const TableImage now = image();  // checks the current indexes
    ASSERT_EQ(now.status, 0);
    ASSERT_EQ(now.records.size(), old.records.size());
    int renamed = 0;
    for (int r = 1; r <= kRecords; ++r) {
      if (now.records[r - 1] == old.records[r - 1]) continue;
      ++renamed;
      EXPECT_LE(r, 120) << "record " << r << " changed at step " << run.k;
    }
    if (run.completed) EXPECT_EQ(renamed, 120);
  };
  EXPECT_GT(qxtest::run_crash_sweep(s), 3);
}

}  // namespace
