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

}  // namespace
