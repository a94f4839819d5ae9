// The external sort: all input before any output, negative comparison =
// the first argument first, stable, whatever the memory count says.
#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <vector>

#include "qxbase/fatal.hpp"
#include "qxbase/sort.h"
#include "qxbase/testing_files.hpp"
#include "qxbase/testing_memory.hpp"
#include "qxbase/testing_names.hpp"
#include "support/qxtest.hpp"

namespace {

// Sort records of three words: key, input sequence number, payload.
constexpr int32_t kWords = 3;
using Record = std::array<int32_t, kWords>;

struct Run {
  std::vector<Record> input;
  std::size_t next = 0;
  bool input_ended = false;
  bool output_before_end = false;
  int32_t context_seen = 0;
  std::vector<Record> output;
};
Run *run = nullptr;

void read_record(const int32_t *context, int32_t *record, int32_t *status) {
  run->context_seen = *context;
  if (run->next == run->input.size()) {
    run->input_ended = true;
    *status = -1;
    return;
  }
  std::copy(run->input[run->next].begin(), run->input[run->next].end(), record);
  ++run->next;
  *status = 0;
}

int32_t by_key(const int32_t *a, const int32_t *b) { return a[0] < b[0] ? -1 : (a[0] > b[0] ? 1 : 0); }

void write_record(const int32_t *, int32_t *record) {
  if (!run->input_ended) run->output_before_end = true;
  run->output.push_back({record[0], record[1], record[2]});
  record[0] = -999;  // an output routine may scribble on its buffer
}

std::vector<Record> sort_with(std::vector<Record> input, int32_t memory_count,
                              qxb_sort_compare compare = by_key) {
  struct Run r;
  r.input = std::move(input);
  run = &r;
  std::vector<int32_t> index_area(std::max(memory_count, 1), 0x5A5A);
  std::vector<int32_t> record_area(std::max(memory_count, 1) * kWords, 0x5A5A);
  std::array<int32_t, kWords> buffer1{}, buffer2{};
  const int32_t words = kWords;
  srtfil_(&words, &memory_count, index_area.data(), record_area.data(), buffer1.data(),
          buffer2.data(), read_record, compare, write_record);
  EXPECT_TRUE(r.input_ended);
  EXPECT_FALSE(r.output_before_end) << "a record was written before the input ended";
  EXPECT_EQ(r.context_seen, kWords);  // the context points at the record length
  EXPECT_TRUE(std::all_of(index_area.begin(), index_area.end(), [](int32_t w) { return w == 0x5A5A; }));
  run = nullptr;
  return r.output;
}

class SortTest : public qxtest::Test {};

TEST_F(SortTest, RandomInputsAgreeWithStableSortIncludingEqualKeysAndInputsLargerThanMemory) {
  std::mt19937 rng(99);
  struct Shape {
    int count;
    int key_range;  // small ranges make many equal keys
    int32_t memory_count;
  } shapes[] = {{0, 10, 10},   {1, 10, 10},   {2, 1, 10},      {17, 3, 10},
                {1000, 5, 10}, {5000, 100000, 10921}, {20000, 50, 7}, {3000, 1, 1}};
  for (const auto &shape : shapes) {
    std::vector<Record> input;
    for (int i = 0; i < shape.count; ++i)
      input.push_back({static_cast<int32_t>(rng() % shape.key_range) - shape.key_range / 2, i,
                       static_cast<int32_t>(rng())});
    std::vector<Record> expected = input;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Record &a, const Record &b) { return a[0] < b[0]; });
    const std::vector<Record> got = sort_with(input, shape.memory_count);
    ASSERT_EQ(got.size(), expected.size()) << shape.count << " records";
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], expected[i]) << shape.count << " records, first difference at " << i;
  }
}

// A comparison of the opposite convention (1 when a sorts first) handed to
// the sort as it is: the order comes out reversed, which is why such a
// routine must be wrapped.
int32_t first_sorts_first_reversed(const int32_t *a, const int32_t *b) { return -by_key(a, b); }

TEST_F(SortTest, NegativeComparisonPutsTheFirstArgumentFirst) {
  const std::vector<Record> input{{30, 1, 0}, {10, 2, 0}, {50, 3, 0}, {20, 4, 0}, {40, 5, 0}};
  std::vector<int32_t> keys;
  for (const auto &r : sort_with(input, 10)) keys.push_back(r[0]);
  EXPECT_EQ(keys, (std::vector<int32_t>{10, 20, 30, 40, 50}));
  keys.clear();
  for (const auto &r : sort_with(input, 10, first_sorts_first_reversed)) keys.push_back(r[0]);
  EXPECT_EQ(keys, (std::vector<int32_t>{50, 40, 30, 20, 10}));
}

int32_t always_first(const int32_t *, const int32_t *) { return -1; }
int32_t never_first(const int32_t *, const int32_t *) { return 1; }

TEST_F(SortTest, AnInconsistentComparisonStillDeliversEveryRecordOnce) {
  std::vector<Record> input;
  for (int i = 0; i < 500; ++i) input.push_back({i % 7, i, 0});
  for (qxb_sort_compare cmp : {always_first, never_first}) {
    std::vector<Record> got = sort_with(input, 10, cmp);
    ASSERT_EQ(got.size(), input.size());
    std::sort(got.begin(), got.end(), [](const Record &a, const Record &b) { return a[1] < b[1]; });
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i][1], static_cast<int32_t>(i));
  }
}

std::vector<Record> stable_sorted(std::vector<Record> v) {
  std::stable_sort(v.begin(), v.end(), [](const Record &a, const Record &b) { return a[0] < b[0]; });
  return v;
}

std::size_t scratch_files() {
  const std::string dir = qxb::testing::scratch_directory();
  if (dir.empty() || !std::filesystem::exists(dir)) return 0;
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                std::filesystem::directory_iterator()));
}

// With the bound at 2,400 bytes a chunk holds 100 records of three words
// and two runs merge at a time: an input of exactly one chunk stays in
// memory, one record more spills, and many chunks merge in several passes;
// every shape gives the stable order and leaves no scratch file.
TEST_F(SortTest, InputsBeyondTheBoundSpillToRunsAndMergeStably) {
  constexpr int kChunk = 100;
  qxb::testing::set_sort_memory(2 * kChunk * kWords * sizeof(int32_t));
  std::mt19937 rng(5);
  const struct {
    int count, key_range;
    bool spills;
  } shapes[] = {{0, 5, false},          {kChunk - 1, 5, false}, {kChunk, 5, false},
                {kChunk + 1, 5, true},  {2 * kChunk, 1, true},  {2 * kChunk + 1, 3, true},
                {37 * kChunk + 13, 40, true}, {5000, 1, true}};
  const std::size_t files_before = scratch_files();
  for (const auto &shape : shapes) {
    SCOPED_TRACE(testing::Message() << shape.count << " records, keys in " << shape.key_range);
    std::vector<Record> input;
    for (int i = 0; i < shape.count; ++i)
      input.push_back({static_cast<int32_t>(rng() % shape.key_range), i, static_cast<int32_t>(rng())});
    const std::vector<Record> got = sort_with(input, 10);
    EXPECT_EQ(qxb::testing::sort_runs_written() > 0, shape.spills);
    ASSERT_EQ(got, stable_sorted(input));
    EXPECT_EQ(scratch_files(), files_before);
    EXPECT_EQ(qxb::testing::open_file_count(), 0);
  }
  qxb::testing::set_sort_memory(0);
}

// Records longer than the moved ones are ordered through pointers; beyond
// the bound they spill the same way.
TEST_F(SortTest, LongRecordsSpillAndMergeStably) {
  constexpr int32_t kLong = 100;  // words
  qxb::testing::set_sort_memory(2 * 10 * kLong * sizeof(int32_t));  // chunks of 10
  struct Long {
    std::vector<std::vector<int32_t>> input;
    std::size_t next = 0;
    std::vector<std::vector<int32_t>> output;
  } l;
  static Long *current = nullptr;
  current = &l;
  std::mt19937 rng(8);
  for (int i = 0; i < 257; ++i) {
    std::vector<int32_t> r(kLong, i);
    r[0] = static_cast<int32_t>(rng() % 4);
    l.input.push_back(r);
  }
  const int32_t words = kLong, count = 1;
  int32_t area[1] = {};
  srtfil_(&words, &count, area, area, area, area,
          [](const int32_t *, int32_t *record, int32_t *status) {
            *status = current->next == current->input.size() ? -1 : 0;
            if (*status == 0) std::copy_n(current->input[current->next++].data(), kLong, record);
          },
          by_key,
          [](const int32_t *, int32_t *record) { current->output.emplace_back(record, record + kLong); });
  EXPECT_GT(qxb::testing::sort_runs_written(), 0);
  std::vector<std::vector<int32_t>> want = l.input;
  std::stable_sort(want.begin(), want.end(), [](const auto &a, const auto &b) { return a[0] < b[0]; });
  EXPECT_EQ(l.output, want);
  current = nullptr;
  qxb::testing::set_sort_memory(0);
}

// A scratch file that cannot be made is fatal before any record goes out,
// and the runs already written are removed.
TEST_F(SortTest, AScratchFileThatCannotBeMadeIsFatalAndLeavesNoFile) {
  qxb::testing::set_sort_memory(2 * 10 * kWords * sizeof(int32_t));
  std::vector<Record> input;
  for (int i = 0; i < 100; ++i) input.push_back({100 - i, i, 0});
  const std::size_t files_before = scratch_files();
  qxb::testing::fail_call("icreat_", 3, -4);
  struct Run r;
  r.input = input;
  run = &r;
  const int32_t words = kWords, count = 10;
  int32_t area[kWords] = {};
  EXPECT_THROW(srtfil_(&words, &count, area, area, area, area, read_record, by_key, write_record),
               qxb::Fatal);
  EXPECT_TRUE(r.output.empty());
  run = nullptr;
  qxb::testing::clear_faults();
  EXPECT_EQ(qxb::testing::messages().back().tag, "SRTFIL");
  EXPECT_EQ(scratch_files(), files_before);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
  qxb::testing::set_sort_memory(0);
}

TEST_F(SortTest, RecordLengthBelowOneIsFatal) {
  const int32_t zero = 0, count = 10;
  int32_t area[4] = {};
  EXPECT_THROW(srtfil_(&zero, &count, area, area, area, area, read_record, by_key, write_record),
               qxb::Fatal);
  EXPECT_EQ(qxb::testing::messages().back().tag, "SRTFIL");
}

}  // namespace
