// Index builds killed at every step: the table keeps its records, and every
// index it takes as current, rebuilt over an old one or built anew, answers
// with exactly its records; an unfinished build is never at the index path.
#include <string>
#include <vector>

#include "qxfeat/index.h"
#include "support/crash.hpp"
#include "support/table_image.hpp"
#include "tabledb/records/records_fixture.hpp"

namespace {

using qxtest::TableImage;

const std::vector<std::string> kItems = {"K", "NAME", "V"};

class BulkBuildCrash : public records_test::RecordsTest {};

TEST_F(BulkBuildCrash, BuildsKilledAtAnyStepLeaveNoIndexThatAnswersWrongly) {
  std::vector<records_test::Row> rows;
  for (int r = 1; r <= 400; ++r) rows.push_back({r * 13 % 401, "R" + std::to_string(r % 150), r * 0.5});
  make_table(rows);
  ASSERT_EQ(tvxit2C("KEYS", tavo.c_str(), "vek", "K"), 0);
  const qxtest::DirFiles saved = qxtest::save_dir(tavo);
  const TableImage old = qxtest::read_table(tavo, "KEYS", kItems);
  ASSERT_EQ(old.indexed, std::vector<std::string>{"K"});

  qxtest::CrashSweep s;
  s.prepare = [&] { qxtest::restore_dir(tavo, saved); };
  s.write = [&] {
    // K rebuilt over its index, NAME and V built anew.
    for (const std::string &item : kItems)
      if (tvxit2C("KEYS", tavo.c_str(), "vek", item.c_str()) != 0) return false;
    return true;
  };
  s.check = [&](const qxtest::CrashRun &run) {
    const TableImage now = qxtest::read_table(tavo, "KEYS", kItems);  // checks each index
    ASSERT_EQ(now, old) << "step " << run.k;
    if (run.completed) EXPECT_EQ(now.indexed, kItems);
  };
  EXPECT_GT(qxtest::run_crash_sweep(s), 6);
}

}  // namespace
