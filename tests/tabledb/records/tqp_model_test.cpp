// The scratch against a reference model: random writes, deletions, commits
// and roll-backs on a channel with a scratch, every record read compared
// with what a plain map over a vector says it must be; the first
// difference is reported.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

#include "records_fixture.hpp"

namespace records_test {
namespace {

// The table as the model sees it: the committed records and the scratch
// entries over them (nullopt: deleted).
struct Model {
  std::vector<Row> data;
  std::map<int32_t, std::optional<Row>> scratch;
  bool deletions = false;

  int32_t count() const {
    const int32_t top = scratch.empty() ? 0 : scratch.rbegin()->first;
    return std::max(static_cast<int32_t>(data.size()), top);
  }
  // 0 and the row, -2 deleted, 1 not readable.
  int32_t read(int32_t n, Row &row) const {
    if (auto it = scratch.find(n); it != scratch.end()) {
      if (!it->second) return -2;
      row = *it->second;
      return 0;
    }
    if (n >= 1 && n <= static_cast<int32_t>(data.size())) {
      row = data[n - 1];
      return 0;
    }
    return 1;
  }
  void commit() {
    std::vector<Row> next;
    if (deletions) {
      for (int32_t r = 1; r <= count(); ++r) {
        Row row;
        if (read(r, row) == 0) next.push_back(row);
      }
    } else {
      next = data;
      for (const auto &[n, row] : scratch) {
        if (static_cast<int32_t>(next.size()) < n) next.resize(n);
        next[n - 1] = *row;
      }
    }
    data = std::move(next);
    rollback();
  }
  void rollback() {
    scratch.clear();
    deletions = false;
  }
};

TEST_F(RecordsTest, ScratchAgreesWithAReferenceModelOverRandomOperations) {
  make_table(rows({1, 2, 3, 4, 5, 6}));
  Model m;
  m.data = rows({1, 2, 3, 4, 5, 6});
  const Opened r = open(12);
  std::mt19937 rng(2105);
  int32_t next_key = 100;
  for (int step = 0; step < 400; ++step) {
    const int op = static_cast<int>(rng() % 100);
    const int32_t span = m.count() + 3;
    const int32_t n = 1 + static_cast<int32_t>(rng() % span);
    if (op < 45) {
      const Row row = rows({next_key++})[0];
      ASSERT_EQ(put(r.channel, n, row), 0) << "step " << step;
      m.scratch[n] = row;
    } else if (op < 75) {
      const int32_t expect = n <= m.count() ? 0 : -1;
      ASSERT_EQ(del(r.channel, n), expect) << "step " << step << " n " << n;
      if (expect == 0) {
        m.scratch[n] = std::nullopt;
        m.deletions = true;
      }
    } else if (op < 90) {
      ASSERT_EQ(commit(r.channel), static_cast<int32_t>([&] {
                  Model c = m;
                  c.commit();
                  return c.data.size();
                }()))
          << "step " << step;
      m.commit();
      ASSERT_EQ(table_rows(), m.data) << "step " << step;
      ASSERT_EQ(directory_count(), static_cast<int32_t>(m.data.size()));
    } else {
      int32_t c = 0;
      tavrbk_(&r.channel, &c);
      ASSERT_EQ(c, static_cast<int32_t>(m.data.size())) << "step " << step;
      m.rollback();
    }
    ASSERT_EQ(count(r.channel), m.count()) << "step " << step;
    for (int32_t k = 1; k <= m.count(); ++k) {
      Row want, got;
      const int32_t expect = m.read(k, want);
      const int32_t st = get(r.channel, k, &got);
      if (expect == 1) {
        ASSERT_NE(st, 0) << "step " << step << " record " << k;
        continue;
      }
      ASSERT_EQ(st, expect) << "step " << step << " record " << k;
      if (st == 0) { ASSERT_EQ(got, want) << "step " << step << " record " << k; }
    }
  }
  tavcls_(&r.channel);
  m.commit();
  EXPECT_EQ(table_rows(), m.data);
}

}  // namespace
}  // namespace records_test
