// Variable-record files: appending many small records and reading them back
// in sequence and by number, the pattern of feature-class copies and table
// scratch files.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qxbase/testing.hpp"
#include "qxbase/vfile.h"

namespace {

std::string scratch_file() {
  static const std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "qxbench.XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) std::abort();
    return t;
  }();
  return dir + "/bench.vkx";
}

int32_t create(const std::string &path) {
  int32_t ch = 0, st = 0;
  const int32_t type = 1, access = 2, keep = 1, constant = 2, fixed = 0;
  vcreat_(&ch, path.data(), &type, &access, &keep, &constant, &fixed, &st, path.size());
  if (st != 0) std::abort();
  return ch;
}

int32_t open_for_reading(const std::string &path) {
  int32_t ch = 0, type = 0, second = 0, st = 0;
  const int32_t access = 1, constant = 2;
  vopen_(&ch, path.data(), &type, &access, &constant, &second, &st, path.size());
  if (st != 0) std::abort();
  return ch;
}

// A file of n records of `words` words each.
void fill(const std::string &path, int64_t n, int32_t words) {
  const int32_t ch = create(path);
  std::vector<int32_t> rec(static_cast<std::size_t>(words), 7);
  for (int64_t i = 0; i < n; ++i) {
    int32_t r = 0;
    vwrite_(&ch, &r, rec.data(), &words);
  }
  vclose_(&ch);
}

void BM_Append(benchmark::State &state) {
  qxb::testing::echo_messages(false);
  const auto words = static_cast<int32_t>(state.range(0));
  const std::string path = scratch_file();
  std::vector<int32_t> rec(static_cast<std::size_t>(words), 3);
  for (auto _ : state) {
    const int32_t ch = create(path);
    for (int i = 0; i < 100000; ++i) {
      int32_t r = 0;
      vwrite_(&ch, &r, rec.data(), &words);
    }
    vclose_(&ch);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  state.SetBytesProcessed(state.iterations() * 100000 * words * 4);
}
BENCHMARK(BM_Append)->Arg(6)->Arg(46)->Unit(benchmark::kMillisecond);

void BM_ReadSequential(benchmark::State &state) {
  const auto words = static_cast<int32_t>(state.range(0));
  const std::string path = scratch_file();
  fill(path, 100000, words);
  std::vector<int32_t> buf(static_cast<std::size_t>(words));
  for (auto _ : state) {
    const int32_t ch = open_for_reading(path);
    int32_t r = 0, len = 0, st = 0;
    for (;;) {
      vread_(&ch, &r, buf.data(), &len, &st);
      if (st != 0) break;
    }
    vclose_(&ch);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  state.SetBytesProcessed(state.iterations() * 100000 * words * 4);
}
BENCHMARK(BM_ReadSequential)->Arg(6)->Arg(46)->Unit(benchmark::kMillisecond);

void BM_ReadByNumber(benchmark::State &state) {
  const std::string path = scratch_file();
  fill(path, 100000, 10);
  const int32_t ch = open_for_reading(path);
  std::vector<int32_t> buf(10);
  uint32_t x = 12345;
  for (auto _ : state) {
    x = x * 1664525u + 1013904223u;
    const auto n = static_cast<int32_t>(x % 100000 + 1);
    int32_t len = 0, st = 0;
    vreadr_(&ch, &n, buf.data(), &len, &st);
    benchmark::DoNotOptimize(buf.data());
  }
  vclose_(&ch);
}
BENCHMARK(BM_ReadByNumber);

// The open alone, which reads every frame and builds the record index, of
// 1,000,000 records of 8 words written in order: of variable or of fixed
// length (range 0), as written or with record 1 rewritten at the end
// (range 1), which keeps every record in the index's pages instead of its
// leading run.  Warm: the file was just written.
void BM_Open(benchmark::State &state) {
  qxb::testing::echo_messages(false);
  const bool fixed = state.range(0) != 0, broken = state.range(1) != 0;
  const std::string path = scratch_file();
  constexpr int64_t kRecords = 1'000'000;
  int32_t words = 8;
  {
    int32_t ch = 0, st = 0;
    const int32_t type = 1, access = 2, keep = 1, constant = 2, length = fixed ? words : 0;
    vcreat_(&ch, path.data(), &type, &access, &keep, &constant, &length, &st, path.size());
    if (st != 0) std::abort();
    const std::vector<int32_t> rec(static_cast<std::size_t>(words), 5);
    for (int64_t i = 0; i < kRecords; ++i) {
      int32_t r = 0;
      vwrite_(&ch, &r, rec.data(), &words);
    }
    const int32_t first = 1;
    if (broken) vwritr_(&ch, &first, rec.data(), &words);
    vclose_(&ch);
  }
  for (auto _ : state) {
    int32_t ch = open_for_reading(path);
    vclose_(&ch);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetLabel(std::string(fixed ? "fixed" : "variable") + (broken ? ", in pages" : ", run") + ", warm");
}
BENCHMARK(BM_Open)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
