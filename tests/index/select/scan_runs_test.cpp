// The scan way of reselection reads records in runs: it selects what a
// record-by-record evaluation through tavsel_ selects, for every mode, from
// dense, sparse, empty and full sets, over a table whose last run is
// partial and whose record length does not divide the run, past the end
// of the table, on a channel whose writes are not yet on disk, and on an
// empty table; $RECNO is left as the record-by-record reads leave it.
#include <random>
#include <string>
#include <vector>

#include "qxbase/bits.h"
#include "qxfeat/expr.h"
#include "tabledb/records/records_fixture.hpp"
#include "tabledb/trnstate.hpp"

namespace {

using records_test::Row;

class ScanRuns : public records_test::RecordsTest {
 protected:
  // More records than one run holds (runs of 128 KiB, records of 24
  // bytes), so the second run is partial.
  static constexpr int32_t kN = 6000;

  static std::vector<Row> random_rows() {
    std::mt19937 rng(3);
    std::vector<Row> rows;
    for (int32_t i = 0; i < kN; ++i) {
      const int32_t k = static_cast<int32_t>(rng() % 21) - 10;
      rows.push_back({k, "R" + std::to_string(k), (rng() % 16) * 0.5});
    }
    return rows;
  }

  static double recno() {
    double n = 0;
    char text[320];
    int32_t st = 0;
    tavpiv_(&kRecnoSlot, &n, text, &st, sizeof text);
    return n;
  }

  static std::vector<bool> bits(int32_t set, int32_t upto) {
    std::vector<bool> out(std::size_t(upto) + 1);
    for (int32_t r = 1; r <= upto; ++r) out[std::size_t(r)] = bitget_(&r, &set) != 0;
    return out;
  }

  static int32_t make_set(const std::vector<bool> &b) {
    int32_t s = 0;
    bitcre_(&s);
    const int32_t one = 1;
    for (int32_t r = 1; r < static_cast<int32_t>(b.size()); ++r)
      if (b[std::size_t(r)]) bitset_(&r, &one, &s);
    return s;
  }

  // What the mode makes of the start set, each candidate evaluated alone
  // through tavsel_; $RECNO as those reads leave it in *after.
  static std::vector<bool> by_record(int32_t ch, const char *text, int32_t mode, int32_t count,
                                     const std::vector<bool> &start, double *after) {
    qxf::trn::Code code{};
    int32_t type = 0;
    EXPECT_EQ(tavtrnC(ch, text, reinterpret_cast<int32_t *>(code.data()), &type), 0);
    std::vector<bool> want = start;
    for (int32_t r = 1; r <= count; ++r) {
      const bool candidate = mode == 1 || (mode == 3 ? !start[std::size_t(r)] : start[std::size_t(r)]);
      if (!candidate) continue;
      int32_t result = 0;
      tavsel_(&ch, &r, reinterpret_cast<int32_t *>(code.data()), &result);
      // Mode 4 keeps the candidates that fail; the others those that hold.
      want[std::size_t(r)] = mode == 4 ? result != 1 : result == 1;
    }
    *after = recno();
    tavcle_(reinterpret_cast<int32_t *>(code.data()));
    return want;
  }

  // Every expression, mode, start set and count on channel ch agrees with
  // the record-by-record evaluation.
  void agree(int32_t ch) {
    const char *texts[] = {"V GT 2.5", "K LT 0 AND NAME EQ 'R-3'", "$RECNO GT 5000 OR K EQ 3",
                           "K + 1 GT 3"};
    std::mt19937 rng(11);
    const int32_t upto = kN + 50;
    std::vector<std::vector<bool>> starts(4, std::vector<bool>(std::size_t(upto) + 1));
    for (int32_t r = 1; r <= upto; ++r) {
      starts[0][std::size_t(r)] = rng() % 2;      // dense
      starts[1][std::size_t(r)] = r % 997 == 0;  // sparse
      starts[3][std::size_t(r)] = true;           // full; starts[2] empty
    }
    for (const char *text : texts) {
      for (int32_t mode = 1; mode <= 4; ++mode) {
        for (std::size_t s = 0; s < starts.size(); ++s) {
          for (const int32_t count : {kN, upto}) {
            SCOPED_TRACE(testing::Message() << text << ", mode " << mode << ", start " << s
                                            << ", count " << count);
            std::vector<bool> start = starts[s];
            if (mode == 1) start.assign(start.size(), false);
            double recno_by_record = 0;
            tavpia_(&kRecnoSlot, &kZero, "", &st_, 0);
            const std::vector<bool> want = by_record(ch, text, mode, count, start, &recno_by_record);
            tavpia_(&kRecnoSlot, &kZero, "", &st_, 0);
            int32_t set = make_set(start), selected = -1;
            ASSERT_EQ(tavresC(ch, text, mode, count, &set, &selected), 0);
            EXPECT_EQ(bits(set, upto), want);
            EXPECT_EQ(selected, static_cast<int32_t>(std::count(want.begin() + 1,
                                                                want.begin() + count + 1, true)));
            EXPECT_EQ(recno(), recno_by_record);
            bitcls_(&set);
          }
        }
      }
    }
  }

  static constexpr int32_t kRecnoSlot = 2;
  static constexpr double kZero = 0;
  int32_t st_ = 0;
};

TEST_F(ScanRuns, TheScanSelectsWhatRecordByRecordEvaluationSelects) {
  make_table(random_rows());
  const Opened t = open(1);
  ASSERT_EQ(t.count, kN);
  agree(t.channel);
  tavcls_(&t.channel);
}

TEST_F(ScanRuns, TheScanSeesWritesNotYetOnDisk) {
  const int32_t ch = define();
  const std::vector<Row> rows = random_rows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    ASSERT_EQ(put(ch, static_cast<int32_t>(i + 1), rows[i]), 0);
  agree(ch);
  // A record rewritten between two scans is seen by the second.
  int32_t set = 0, selected = 0;
  bitcre_(&set);
  ASSERT_EQ(tavresC(ch, "K EQ 99", 1, kN, &set, &selected), 0);
  EXPECT_EQ(selected, 0);
  ASSERT_EQ(put(ch, kN - 1, {99, "R99", 1.0}), 0);
  ASSERT_EQ(tavresC(ch, "K EQ 99", 1, kN, &set, &selected), 0);
  EXPECT_EQ(selected, 1);
  const int32_t last = kN - 1;
  EXPECT_EQ(bitget_(&last, &set), 1);
  bitcls_(&set);
  tavcls_(&ch);
}

TEST_F(ScanRuns, AnEmptyTableSelectsNothing) {
  make_table(rows({5}));
  Opened t = open(2);
  int32_t st = 0;
  const int32_t first = 1;
  tavdel_(&t.channel, &first, &st);
  ASSERT_EQ(st, 0);
  for (const int32_t mode : {1, 3}) {
    for (const int32_t count : {0, 5}) {
      int32_t set = 0, selected = -1;
      bitcre_(&set);
      ASSERT_EQ(tavresC(t.channel, "K GT 0 OR K LE 0", mode, count, &set, &selected), 0);
      EXPECT_EQ(selected, 0) << mode << " " << count;
      bitcls_(&set);
    }
  }
  tavcls_(&t.channel);
}

}  // namespace
