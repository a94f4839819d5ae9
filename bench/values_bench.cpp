// Item values: encoding and decoding of 10,000,000 values of each numeric
// item type, beside the standard library's to_chars/from_chars on the same
// values as the reference for the text types.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxfeat/tabledb.h"

namespace {

// Times a numeric item encoder and decoder one value per loop pass, with fixed-point std::to_chars
// and std::from_chars as the yardstick. A seeded pool of doubles is drawn before timing starts and
// then cycled, so random number generation stays out of the measured loop. The decode runs first
// turn that pool into stored records, or into text for from_chars, and time just the way back. Two
// further benchmarks hand a pair of loops, ours and the library's, to a shared side-by-side
// helper. The registrations at the end fix the iteration counts, so the item count reported
// follows from them.
constexpr int64_t kValues = 10'000'000;
// Must stay a power of two: the loops wrap their index with & (kPool - 1), so 4095 is followed by
// 0 without a division. A pool of doubles takes 4096 * 8 = 32 KiB.
constexpr std::size_t kPool = 4096;  // distinct values, cycled

// Pairs the five-integer descriptor passed unchanged to tavenc_ and tavdec_ with the bounds its
// test values are drawn from, so a new item type needs just one more constant and its wrappers.
struct Item {
  int32_t d[5];
  double low, high;
};

// Integer-valued or fractional values in the item's range.
std::vector<double> pool(double low, double high, bool whole) {
  // The constant seed makes runs repeatable and gives equal bounds equal values, which is why the
  // N item and the to_chars runs work on the same numbers.
  std::mt19937_64 rng(107);
  std::uniform_real_distribution<double> u(low, high);
  std::vector<double> v(kPool);
  // The distribution excludes its upper bound, so with floor a whole value lies between low and
  // high - 1.
  for (auto &x : v) x = whole ? std::floor(u(rng)) : u(rng);
  return v;
}

const Item kDate{{1, 8, 1, -1, 10}, 19000101.0, 20991231.0};
const Item kInt{{1, 10, 3, -1, 10}, -999999999.0, 999999999.0};
const Item kNum{{1, 12, 4, 3, 12}, -9999999.0, 9999999.0};
const Item kBin{{1, 4, 5, -1, 11}, -2147483648.0, 2147483647.0};
const Item kFloat{{1, 8, 6, 3, 16}, -1e9, 1e9};

void encode(benchmark::State &state, const Item &item, bool whole) {
  const auto values = pool(item.low, item.high, whole);
  std::array<char, 64> record{};
  std::array<char, 320> text{};
  // The lengths go by pointer for the record but by value, as the last argument, for the text.
  const int32_t reclen = record.size();
  std::size_t i = 0;
  for (auto _ : state) {
    int32_t status;
    tavenc_(item.d, &values[i++ & (kPool - 1)], text.data(), &reclen, record.data(), &status,
            text.size());
    benchmark::DoNotOptimize(status);
    // Makes the compiler treat the record bytes as read, so the stores count as part of the work.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// Setup encodes the whole pool into 16-byte records, 64 KiB in all, before the timed loop starts.
// The same reclen serves both calls, so it must match the array size in records.
void decode(benchmark::State &state, const Item &item, bool whole) {
  const auto values = pool(item.low, item.high, whole);
  // The records, encoded once.
  std::vector<std::array<char, 16>> records(kPool);
  std::array<char, 320> text{};
  int32_t reclen = 16;
  for (std::size_t k = 0; k < kPool; ++k) {
    int32_t status;
    tavenc_(item.d, &values[k], text.data(), &reclen, records[k].data(), &status, text.size());
  }
  std::size_t i = 0;
  for (auto _ : state) {
    double number;
    int32_t status;
    // The argument order differs from tavenc_: here the record and its length come before the
    // descriptor.
    tavdec_(records[i++ & (kPool - 1)].data(), &reclen, item.d, &number, text.data(), &status,
            text.size());
    benchmark::DoNotOptimize(number);
    benchmark::DoNotOptimize(status);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EncodeDate(benchmark::State &s) {
  encode(s, kDate, true);
}
void BM_EncodeInt(benchmark::State &s) {
  encode(s, kInt, false);
}
void BM_EncodeNum(benchmark::State &s) {
  encode(s, kNum, false);
}
void BM_EncodeBinary(benchmark::State &s) {
  encode(s, kBin, false);
}
void BM_EncodeFloat(benchmark::State &s) {
  encode(s, kFloat, false);
}
void BM_DecodeDate(benchmark::State &s) {
  decode(s, kDate, true);
}
void BM_DecodeInt(benchmark::State &s) {
  decode(s, kInt, false);
}
void BM_DecodeNum(benchmark::State &s) {
  decode(s, kNum, false);
}
void BM_DecodeBinary(benchmark::State &s) {
  decode(s, kBin, false);
}
void BM_DecodeFloat(benchmark::State &s) {
  decode(s, kFloat, false);
}

// The references: fixed-point text of the same values and its reading.
void BM_ToCharsFixed3(benchmark::State &state) {
  const auto values = pool(kNum.low, kNum.high, false);
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = std::to_chars(buf, buf + sizeof buf, values[i++ & (kPool - 1)],
                           std::chars_format::fixed, 3);
    // Handing out r.ptr exposes buf to the optimizer's view, so the clobber after it keeps the
    // digits from being dropped as unused.
    benchmark::DoNotOptimize(r.ptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FromChars(benchmark::State &state) {
  const auto values = pool(kNum.low, kNum.high, false);
  std::vector<std::array<char, 16>> texts(kPool);
  std::vector<std::size_t> lengths(kPool);
  for (std::size_t k = 0; k < kPool; ++k) {
    // 16 characters suffice for these bounds: the longest text, such as -9999998.765, has 12.
    // Wider bounds or more decimals need a larger array.
    auto r = std::to_chars(texts[k].data(), texts[k].data() + 16, values[k],
                           std::chars_format::fixed, 3);
    // to_chars writes no terminating NUL, so the length is kept to give from_chars its end
    // pointer.
    lengths[k] = static_cast<std::size_t>(r.ptr - texts[k].data());
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & (kPool - 1);
    double v;
    std::from_chars(texts[k].data(), texts[k].data() + lengths[k], v);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}

// N items against the standard library side by side, alternating which runs
// first, 1,000,000 values a run: ratio = to_chars (from_chars) time / ours.
// Warm: the values sit in memory.
constexpr int kSideValues = 1'000'000;

void BM_EncodeNumAgainstToChars(benchmark::State &state) {
  const auto values = pool(kNum.low, kNum.high, false);
  std::array<char, 64> record{};
  std::array<char, 320> text{};
  const int32_t reclen = record.size();
  char buf[64];
  // The helper receives the state and both loops, ours first and the reference second. Both
  // restart at index 0 and so cover identical values: 1,000,000 is 244 full pool cycles plus 576
  // values.
  qxbench::side_by_side(
      state,
      [&] {
        for (int i = 0; i < kSideValues; ++i) {
          int32_t status;
          tavenc_(kNum.d, &values[std::size_t(i) & (kPool - 1)], text.data(), &reclen, record.data(), &status,
                  text.size());
          benchmark::DoNotOptimize(status);
          benchmark::ClobberMemory();
        }
      },
      [&] {
        for (int i = 0; i < kSideValues; ++i) {
          auto r = std::to_chars(buf, buf + sizeof buf, values[std::size_t(i) & (kPool - 1)],
                                 std::chars_format::fixed, 3);
          benchmark::DoNotOptimize(r.ptr);
          benchmark::ClobberMemory();
        }
      },
      kSideValues, "N item encode against to_chars fixed 3, warm");
}

void BM_DecodeNumAgainstFromChars(benchmark::State &state) {
  const auto values = pool(kNum.low, kNum.high, false);
  std::vector<std::array<char, 16>> records(kPool), texts(kPool);
  std::vector<std::size_t> lengths(kPool);
  std::array<char, 320> text{};
  int32_t reclen = 16;
  // One pass prepares both forms of the same number, the record and its text, so entry k means the
  // same value to either decoder.
  for (std::size_t k = 0; k < kPool; ++k) {
    int32_t status;
    tavenc_(kNum.d, &values[k], text.data(), &reclen, records[k].data(), &status, text.size());
    auto r = std::to_chars(texts[k].data(), texts[k].data() + 16, values[k], std::chars_format::fixed, 3);
    lengths[k] = static_cast<std::size_t>(r.ptr - texts[k].data());
  }
  qxbench::side_by_side(
      state,
      [&] {
        for (int i = 0; i < kSideValues; ++i) {
          double number;
          int32_t status;
          tavdec_(records[std::size_t(i) & (kPool - 1)].data(), &reclen, kNum.d, &number, text.data(), &status,
                  text.size());
          benchmark::DoNotOptimize(number);
        }
      },
      [&] {
        for (int i = 0; i < kSideValues; ++i) {
          const std::size_t k = std::size_t(i) & (kPool - 1);
          double v;
          std::from_chars(texts[k].data(), texts[k].data() + lengths[k], v);
          benchmark::DoNotOptimize(v);
        }
      },
      kSideValues, "N item decode against from_chars, warm");
}

}  // namespace

// With UseManualTime the reported time is the one set through the state, not the library's own
// clock around the loop.
BENCHMARK(BM_EncodeNumAgainstToChars)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNumAgainstFromChars)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
// A fixed count replaces the library's search for a suitable one; at one value per iteration this
// gives exactly kValues conversions.
BENCHMARK(BM_EncodeDate)->Iterations(kValues);
BENCHMARK(BM_EncodeInt)->Iterations(kValues);
BENCHMARK(BM_EncodeNum)->Iterations(kValues);
BENCHMARK(BM_EncodeBinary)->Iterations(kValues);
BENCHMARK(BM_EncodeFloat)->Iterations(kValues);
BENCHMARK(BM_ToCharsFixed3)->Iterations(kValues);
BENCHMARK(BM_DecodeDate)->Iterations(kValues);
BENCHMARK(BM_DecodeInt)->Iterations(kValues);
BENCHMARK(BM_DecodeNum)->Iterations(kValues);
BENCHMARK(BM_DecodeBinary)->Iterations(kValues);
BENCHMARK(BM_DecodeFloat)->Iterations(kValues);
BENCHMARK(BM_FromChars)->Iterations(kValues);
