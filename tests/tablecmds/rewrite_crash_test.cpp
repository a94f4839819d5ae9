// The item commands killed at every step while they rewrite a table onto
// itself: the table is found with its old items and records or its new
// ones (or an open that reports the damage), and every index it takes as
// current answers with exactly its records.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/crash.hpp"
#include "support/table_image.hpp"
#include "tablecmds/rewrite_fixture.hpp"

namespace rewrite_test {
namespace {

using qxtest::TableImage;

const std::vector<std::string> kItems = {"A", "N", "V", "NEW", "K", "NAME"};

class RewriteCrash : public RewriteTest {
 protected:
  // IN of 300 records (enough for several nodes in each index), indexed on
  // A, N and V, saved as the old state.
  void SetUp() override {
    RewriteTest::SetUp();
    std::vector<Row> rows;
    for (int r = 1; r <= 300; ++r)
      rows.push_back({"a" + std::to_string(r % 97), r * 7 % 301, r * 0.25});
    make_input("IN", rows);
    for (const char *item : {"A", "N", "V"}) index("IN", item);
    std::vector<int32_t> keys;
    for (int k = 1; k <= 120; ++k) keys.push_back(k * 3);
    make_join("J", keys);
    saved = qxtest::save_dir(tavo);
  }

  TableImage image() { return qxtest::read_table(tavo, "IN", kItems); }

  // Stops the command before every step: the table is then its old image or
  // the one the whole command leaves (or an open that reports the damage),
  // and every current index holds exactly its records.  After the whole
  // command the surviving items A, N and V keep their indexes.
  void sweep(const std::function<int32_t()> &command) {
    const TableImage old = image();
    ASSERT_EQ(old.indexed.size(), 3u);
    qxtest::CrashSweep s;
    s.prepare = [&] { qxtest::restore_dir(tavo, saved); };
    s.write = [&] { return command() == 0; };
    TableImage last;
    int64_t stops = 0;
    s.check = [&](const qxtest::CrashRun &run) {
      const TableImage now = image();
      if (run.completed) {
        ASSERT_EQ(now.status, 0);
        ASSERT_NE(now, old);
        std::vector<std::string> kept;
        for (const std::string &item : now.items)
          if (item == "A" || item == "N" || item == "V") kept.push_back(item);
        EXPECT_EQ(now.indexed, kept) << "the surviving items keep their indexes";
        last = now;
        return;
      }
      ++stops;
      if (now.status != 0) return;
      EXPECT_TRUE(now == old || now == last)
          << "stop before step " << run.k << " of " << run.steps << ": " << now.items.size()
          << " items, " << now.records.size() << " records";
    };
    const int64_t steps = qxtest::run_crash_sweep(s);
    EXPECT_EQ(stops, std::min<int64_t>(steps, s.max_points)) << "a stop before every step";
  }

  qxtest::DirFiles saved;
};

// Each command onto the input: every stop leaves the old table or the new
// one (PULLITEMS replaces the table as DROPITEM does: an empty layout, the
// merge, the replacement).
TEST_F(RewriteCrash, AddItemKilledAtAnyStepLeavesTheOldOrTheNewTable) {
  sweep([&] { return additem("IN", "IN", "NEW", 4, "C", "$RECNO"); });
}

TEST_F(RewriteCrash, DropItemKilledAtAnyStepLeavesTheOldOrTheNewTable) {
  sweep([&] { return dropitem("IN", "IN", {"N"}); });
}

TEST_F(RewriteCrash, JoinItemKilledAtAnyStepLeavesTheOldOrTheNewTable) {
  sweep([&] { return joinitem(3, "IN", "J", "IN", "N"); });
}

}  // namespace
}  // namespace rewrite_test
