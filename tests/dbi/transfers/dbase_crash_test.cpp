// dBASE transfers killed part-way: a child runs the transfer and stops dead
// before the k-th disk step of the base library; what is on disk afterwards
// is the old state or the new one, never a file or table half-made under
// its name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exchange/dbase/dbase_support.hpp"
#include "qxbase/testing_io.hpp"
#include "qxfeat/dbi.h"
#include "support/crash.hpp"
#include "tabledb/tables/tables_fixture.hpp"

namespace {

using namespace tables_test;
namespace qt = qxb::testing;

// Sweeps a simulated crash over the disk steps of a dBASE export and a dBASE import. Each test
// fills a CrashSweep with three functions: prepare sets the starting state, write performs the
// transfer and tells whether it succeeded, and check examines what is on disk. The check separates
// completed runs, which must show the full result, from killed ones, which may show either the
// earlier state or the full result.
class TransferCrash : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    // A dBASE header carries the date of its last update, so a fixed clock lets files from
    // different runs be compared byte for byte.
    qt::set_fixed_time(2026, 3, 15);
  }
  Path table_path(std::string_view table) const { return Path(tavo + "!vek!" + std::string(table)); }

  // ROADS: NAME (C 12) and LEN (B 4), `records` records.
  void make_roads(int32_t records) {
    const int32_t ch = define("ROADS");
    ASSERT_GT(ch, 0);
    ASSERT_EQ(add(ch, "NAME", 2, 12), 0);
    ASSERT_EQ(add(ch, "LEN", 5, 4), 0);
    for (int32_t n = 1; n <= records; ++n) {
      // A record is 16 bytes: the name padded to 12, then the four raw bytes of n as LEN.
      std::string rec = "road " + std::to_string(n);
      rec.resize(12, ' ');
      rec.append(reinterpret_cast<const char *>(&n), 4);
      int32_t st = 0;
      tavput_(&ch, &n, rec.data(), &st);
      ASSERT_EQ(st, 0);
    }
    tavcls_(&ch);
  }
};

TEST_F(TransferCrash, AnExportKilledAtAnyStepLeavesTheOldFileOrTheNewOne) {
  constexpr int32_t kRecords = 20'000;  // several buffers of records
  make_roads(kRecords);
  const std::string out = tmp / "roads.dbf";
  const std::string old = "an older roads.dbf";
  std::string fresh;
  qxtest::CrashSweep sweep;
  sweep.prepare = [&] { qxtest::write_file(out, old); };
  sweep.write = [&] {
    Path t = table_path("ROADS"), d(out);
    const int32_t prompt = 0;
    int32_t st = 99;
    rdbitd_(t.data, d.data, &prompt, &st, t.size(), d.size());
    return st == 0;
  };
  // A completed run leaves its bytes in fresh, and killed runs are held against those bytes or the
  // old text.
  sweep.check = [&](const qxtest::CrashRun &run) {
    const std::string now = qxtest::read_file(out);
    if (run.completed) {
      fresh = now;
      const qxtest::Bytes b(now.begin(), now.end());
      ASSERT_GT(b.size(), 32u);
      // In a dBASE file the record count is a little-endian number at offset 4 of the 32-byte
      // header, and 0x1A marks the end of the file.
      EXPECT_EQ(dbtest::le32(b, 4), kRecords);
      EXPECT_EQ(b.back(), 0x1A);
      return;
    }
    EXPECT_TRUE(now == old || now == fresh) << "step " << run.k << " of " << run.steps << ": "
                                            << now.size() << " bytes";
  };
  // The work file, its companion, the header, the descriptors, the record
  // buffers and the two renames at least.
  EXPECT_GE(qxtest::run_crash_sweep(sweep), 10);
}

TEST_F(TransferCrash, AnImportKilledAtAnyStepLeavesNoTableOrTheWholeOne) {
  constexpr int32_t kRecords = 300;
  dbtest::Builder b;
  b.fields = {{"ID", 'N', 6}, {"NAME", 'C', 10}};
  for (int32_t n = 1; n <= kRecords; ++n) {
    std::string id = std::to_string(n), name = "n" + std::to_string(n);
    // Each record is a blank flag for "not deleted", the ID right-aligned in 6 and the name
    // left-aligned in 10. Record 7 is a blank, five blanks and "7", then "n7" and eight blanks.
    b.records.push_back(" " + std::string(6 - id.size(), ' ') + id + name +
                        std::string(10 - name.size(), ' '));
  }
  const std::string dbf = tmp / "in.dbf";
  b.write(dbf);
  qxtest::CrashSweep sweep;
  sweep.max_points = 60;
  sweep.prepare = [&] { erase("IMPORTED"); };
  sweep.write = [&] {
    Path d(dbf), t = table_path("IMPORTED");
    const int32_t prompt = 0;
    int32_t st = 99;
    rdbdti_(d.data, t.data, &prompt, &st, d.size(), t.size());
    return st == 0;
  };
  sweep.check = [&](const qxtest::CrashRun &run) {
    Opened o = open("IMPORTED", 1);
    // A table that cannot be opened is acceptable only after a killed run.
    if (o.status != 0) {
      EXPECT_FALSE(run.completed) << "the finished import made no table";
      return;
    }
    EXPECT_EQ(o.count, kRecords) << "step " << run.k << " of " << run.steps;
    const Found id = lookup(o.channel, "ID");
    std::vector<char> rec(4096, ' ');
    // With the count already checked, reading the first and the last record shows that the data
    // reaches from end to end.
    for (int32_t n : {1, kRecords}) {
      int32_t st = 0;
      tavget_(&o.channel, &n, rec.data(), &st);
      ASSERT_EQ(st, 0) << "step " << run.k << ", record " << n;
      double number = 0;
      char text[320];
      const int32_t len = 4096;
      tavdec_(rec.data(), &len, id.desc.data(), &number, text, &st, sizeof text);
      EXPECT_EQ(number, n) << "step " << run.k;
    }
    tavcls_(&o.channel);
  };
  const int64_t steps = qxtest::run_crash_sweep(sweep);
  EXPECT_GE(steps, 5);
}

}  // namespace
