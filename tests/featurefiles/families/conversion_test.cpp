// The byte-order and width conversions of a feature handle: runs short
// enough to be converted inline and runs long enough for the vector passes
// give, value for value and bit for bit, what one value converted on its
// own gives, in native and in swapped files, and never write past the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "featurefiles/model.hpp"

namespace {

using qxf::ff::Slot;

constexpr uint8_t kGuard = 0xA5;  // bytes past the run that must stay as they are
constexpr std::size_t kGuardBytes = 16;
// Runs up to this length: past the inline limit and several vector widths.
constexpr int32_t kLongestRun = 3 * qxf::ff::kShortRun + 5;

uint32_t bswap(uint32_t v) {
  return __builtin_bswap32(v);
}
uint64_t bswap(uint64_t v) {
  return __builtin_bswap64(v);
}

// Float bits that exercise the width change: zeros of both signs,
// infinities, quiet and signalling not-a-numbers with payloads, the
// smallest and largest finite values, subnormals, and random bits.
std::vector<uint32_t> float_bits(std::mt19937 &rng, std::size_t count) {
  std::vector<uint32_t> v = {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u,
                             0x7FC00001u, 0x7F800001u, 0xFFA5A5A5u, 0x00000001u,
                             0x807FFFFFu, 0x7F7FFFFFu, 0x3F800000u, 0x00800000u};
  while (v.size() < count) v.push_back(static_cast<uint32_t>(rng()));
  v.resize(count);
  return v;
}

// Double bits for the narrowing: values that round up, down and to even,
// overflow to infinity, underflow to subnormals and zero, not-a-numbers,
// and random values of every magnitude.
std::vector<uint64_t> double_bits(std::mt19937 &rng, std::size_t count) {
  const double specials[] = {0.0,
                             -0.0,
                             1.0,
                             1.0 + std::ldexp(1.0, -24),
                             1.0 + 3 * std::ldexp(1.0, -24),
                             0.1,
                             -1e39,
                             1e-46,
                             1e-40,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min()};
  std::vector<uint64_t> v;
  for (const double d : specials) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    v.push_back(b);
  }
  std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
  std::uniform_int_distribution<int> exponent(-160, 160);
  while (v.size() < count) {
    const double d = std::ldexp(mantissa(rng), exponent(rng));
    uint64_t b;
    std::memcpy(&b, &d, 8);
    v.push_back(rng() % 9 == 0 ? (uint64_t(rng()) << 32 | rng()) : b);
  }
  v.resize(count);
  return v;
}

// One value converted on its own, the reference for every run.
uint64_t widened(uint32_t file_bits, bool swap) {
  const uint32_t bits = swap ? bswap(file_bits) : file_bits;
  float f;
  std::memcpy(&f, &bits, 4);
  const volatile double d = f;
  const double copy = d;
  uint64_t out;
  std::memcpy(&out, &copy, 8);
  return out;
}

uint32_t narrowed(uint64_t bits, bool swap) {
  double d;
  std::memcpy(&d, &bits, 8);
  const volatile float f = static_cast<float>(d);
  const float copy = f;
  uint32_t out;
  std::memcpy(&out, &copy, 4);
  return swap ? bswap(out) : out;
}

// An output area of `count` values of `width` bytes followed by guard bytes.
struct Out {
  std::vector<uint8_t> bytes;
  Out(std::size_t count, std::size_t width) : bytes(count * width + kGuardBytes, kGuard) {}
  uint8_t *data() { return bytes.data(); }
  template <class T>
  T at(std::size_t i) const {
    T v;
    std::memcpy(&v, bytes.data() + i * sizeof v, sizeof v);
    return v;
  }
  bool guard_intact(std::size_t used) const {
    for (std::size_t i = used; i < bytes.size(); ++i)
      if (bytes[i] != kGuard) return false;
    return true;
  }
};

Slot slot_of(bool swap) {
  Slot s;
  s.swap = swap;
  return s;
}

TEST(ConversionTest, WideningAndNarrowingRunsOfEveryLengthMatchValueByValueConversion) {
  std::mt19937 rng(2121);
  for (const bool swap : {false, true}) {
    const Slot slot = slot_of(swap);
    for (int32_t count = 0; count <= kLongestRun; ++count) {
      SCOPED_TRACE(testing::Message() << "swap " << swap << " count " << count);
      const auto floats = float_bits(rng, std::size_t(count));
      Out wide(std::size_t(count), 8);
      qxf::ff::widen_to_native(floats.data(), wide.data(), count, slot);
      for (int32_t i = 0; i < count; ++i)
        ASSERT_EQ(wide.at<uint64_t>(std::size_t(i)), widened(floats[std::size_t(i)], swap))
            << "value " << i;
      EXPECT_TRUE(wide.guard_intact(std::size_t(count) * 8));

      const auto doubles = double_bits(rng, std::size_t(count));
      Out narrow(std::size_t(count), 4);
      qxf::ff::narrow_to_file(doubles.data(), narrow.data(), count, slot);
      for (int32_t i = 0; i < count; ++i)
        ASSERT_EQ(narrow.at<uint32_t>(std::size_t(i)), narrowed(doubles[std::size_t(i)], swap))
            << "value " << i;
      EXPECT_TRUE(narrow.guard_intact(std::size_t(count) * 4));
    }
  }
}

TEST(ConversionTest, WordAndDoubleCopiesAndInPlaceSwapsOfEveryLengthMatchValueByValueSwaps) {
  std::mt19937 rng(77);
  for (const bool swap : {false, true}) {
    const Slot slot = slot_of(swap);
    for (int32_t count = 0; count <= kLongestRun; ++count) {
      SCOPED_TRACE(testing::Message() << "swap " << swap << " count " << count);
      const auto words = float_bits(rng, std::size_t(count));
      const auto wide = double_bits(rng, std::size_t(count));
      const auto want32 = [&](std::size_t i) { return swap ? bswap(words[i]) : words[i]; };
      const auto want64 = [&](std::size_t i) { return swap ? bswap(wide[i]) : wide[i]; };

      Out ints(std::size_t(count), 4);
      qxf::ff::ints_to_native(words.data(), ints.data(), count, slot);
      Out dbls(std::size_t(count), 8);
      qxf::ff::doubles_to_native(wide.data(), dbls.data(), count, slot);
      for (std::size_t i = 0; i < std::size_t(count); ++i) {
        ASSERT_EQ(ints.at<uint32_t>(i), want32(i)) << "word " << i;
        ASSERT_EQ(dbls.at<uint64_t>(i), want64(i)) << "double " << i;
      }
      EXPECT_TRUE(ints.guard_intact(std::size_t(count) * 4));
      EXPECT_TRUE(dbls.guard_intact(std::size_t(count) * 8));

      // In place, both ways: to the file's order, then back.
      std::vector<uint32_t> w = words;
      std::vector<uint64_t> d = wide;
      qxf::ff::int_to_file(w.data(), count, slot);
      qxf::ff::double_to_file(d.data(), count, slot);
      for (std::size_t i = 0; i < std::size_t(count); ++i) {
        ASSERT_EQ(w[i], want32(i)) << "word " << i;
        ASSERT_EQ(d[i], want64(i)) << "double " << i;
      }
      qxf::ff::int_to_native(w.data(), count, slot);
      qxf::ff::double_to_native(d.data(), count, slot);
      EXPECT_EQ(w, words);
      EXPECT_EQ(d, wide);
    }
  }
}

}  // namespace
