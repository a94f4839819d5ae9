// The external sort as the bulk index build drives it: sort records of two
// words (record number, 4-byte key) compared as integers, ties by record
// number, delivered one by one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "qxbase/sort.h"

namespace {

std::vector<int32_t> keys;
std::size_t next_record = 0;
int64_t checksum = 0;

void read_record(const int32_t *, int32_t *record, int32_t *status) {
  if (next_record == keys.size()) {
    *status = -1;
    return;
  }
  record[0] = static_cast<int32_t>(next_record + 1);
  record[1] = keys[next_record++];
  *status = 0;
}

int32_t compare(const int32_t *a, const int32_t *b) {
  if (a[1] != b[1]) return a[1] < b[1] ? -1 : 1;
  return a[0] < b[0] ? -1 : (a[0] > b[0] ? 1 : 0);
}

void write_record(const int32_t *, int32_t *record) { checksum += record[0]; }

void BM_SortIndexEntries(benchmark::State &state) {
  std::mt19937 rng(1);
  keys.resize(static_cast<std::size_t>(state.range(0)));
  for (auto &k : keys) k = static_cast<int32_t>(rng() % 50000);
  const int32_t words = 2, memory_count = 10921;  // the bulk build's figures for a 4-byte key
  std::vector<int32_t> area(32768);
  for (auto _ : state) {
    next_record = 0;
    srtfil_(&words, &memory_count, area.data(), area.data(), area.data(), area.data(),
            read_record, compare, write_record);
  }
  benchmark::DoNotOptimize(checksum);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SortIndexEntries)->Arg(10000)->Arg(128271)->Arg(1000000);

}  // namespace
