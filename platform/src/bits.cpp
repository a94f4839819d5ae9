// Bit arrays and bit maps (see bits.h).
//
// A bit array is its stored 64-bit words plus one fill value standing for
// every bit beyond them.  Selection sets are bit arrays over record numbers:
// reselection inverts a caller's set, walks it up to the record count and
// inverts it back, and a "not equal" index scan inverts a whole array, so an
// inversion must reach bits that were never stored; the fill value makes
// that O(stored words) without knowing any record count.  AND and OR combine
// the fill values as they combine the words.
//
// State: one handle table of arrays.  Limits: bit numbers are int32, so an
// array holds at most 2^31 - 1 bits; storage grows to the highest bit set
// to the value opposite the fill.  Bit maps keep no state: they are the
// caller's words.
#include <algorithm>
#include <bit>
#include <new>
#include <string>
#include <vector>

#include "lifecycle.hpp"
#include "memory_handles.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/testing_memory.hpp"

namespace qxb::mem {
namespace {

constexpr int kWordBits = 64;  // bits per stored word of a bit array

struct BitArray {
  std::vector<uint64_t> words;  // bit n is bit (n - 1) % 64 of words[(n - 1) / 64]
  bool fill = false;            // the value of every bit beyond the stored words

  uint64_t fill_word() const { return fill ? ~uint64_t{0} : 0; }
  uint64_t word(std::size_t w) const { return w < words.size() ? words[w] : fill_word(); }
  int64_t stored_bits() const { return static_cast<int64_t>(words.size()) * kWordBits; }
};

HandleTable<BitArray> &arrays() {
  static HandleTable<BitArray> &t = qxb::lasting<HandleTable<BitArray>>();
  return t;
}

BitArray &lookup(const char *tag, int32_t handle) {
  BitArray *b = arrays().find(handle);
  if (b == nullptr) fatal(tag, "Invalid bit array %1%", {std::to_string(handle)});
  return *b;
}

int32_t add_array(BitArray b) {
  try {
    return arrays().add(std::make_unique<BitArray>(std::move(b)));
  } catch (const std::bad_alloc &) {
    fatal("BITCRE", "Not enough memory for a bit array");
  }
}

template <class Op>
int32_t combine(const char *tag, int32_t ha, int32_t hb, Op op) {
  const BitArray &a = lookup(tag, ha);
  const BitArray &b = lookup(tag, hb);
  BitArray r;
  const std::size_t n = std::max(a.words.size(), b.words.size());
  try {
    r.words.resize(n);
  } catch (const std::exception &) {
    fatal(tag, "Not enough memory for a bit array");
  }
  for (std::size_t w = 0; w < n; ++w) r.words[w] = op(a.word(w), b.word(w));
  r.fill = op(a.fill_word(), b.fill_word()) != 0;
  return add_array(std::move(r));
}

void reset_hook() { arrays().clear(true); }
void end_hook() { arrays().clear(false); }

const bool registered = lifecycle::add("bits", nullptr, &end_hook, &reset_hook);

// Bit maps: position p lies in word (p - 1) / 32 as bit (p - 1) % 32.
bool map_position(int32_t n, int32_t pos, std::size_t &word, uint32_t &mask) {
  if (pos < 1 || n < 1 || static_cast<int64_t>(pos) > static_cast<int64_t>(n) * 32) return false;
  word = static_cast<std::size_t>(pos - 1) / 32;
  mask = uint32_t{1} << ((pos - 1) % 32);
  return true;
}

}  // namespace
}  // namespace qxb::mem

using namespace qxb::mem;

extern "C" {

// bitcre_(handle out): a new array, every bit 0.
void bitcre_(int32_t *handle) { *handle = add_array(BitArray{}); }

// bitset_(i, v, handle): bit i := bit 0 of v; grows the array when the
// value differs from the fill beyond the stored words.  i below 1 is
// ignored; an unknown handle or exhausted memory is fatal.
void bitset_(const int32_t *i, const int32_t *v, const int32_t *handle) {
  BitArray &b = lookup("BITSET", *handle);
  if (*i < 1) return;
  const bool value = qxb::is_true(*v);
  const auto w = static_cast<std::size_t>(*i - 1) / kWordBits;
  const uint64_t mask = uint64_t{1} << ((*i - 1) % kWordBits);
  if (w >= b.words.size()) {
    if (value == b.fill) return;
    try {
      b.words.resize(w + 1, b.fill_word());
    } catch (const std::exception &) {
      fatal("BITSET", "Not enough memory to set bit %1%", {std::to_string(*i)});
    }
  }
  if (value)
    b.words[w] |= mask;
  else
    b.words[w] &= ~mask;
}

// bitget_(i, handle): 1 or 0; i below 1 reads 0.
int32_t bitget_(const int32_t *i, const int32_t *handle) {
  const BitArray &b = lookup("BITGET", *handle);
  if (*i < 1) return 0;
  const auto w = static_cast<std::size_t>(*i - 1) / kWordBits;
  return (b.word(w) >> ((*i - 1) % kWordBits)) & 1 ? 1 : 0;
}

// bitclr_(handle): every bit 0.
void bitclr_(const int32_t *handle) {
  BitArray &b = lookup("BITCLR", *handle);
  b.words.clear();
  b.words.shrink_to_fit();
  b.fill = false;
}

// bitnxt_(r, handle): the lowest set bit above r, 0 when none.
int32_t bitnxt_(const int32_t *r, const int32_t *handle) {
  const BitArray &b = lookup("BITNXT", *handle);
  const int64_t from = *r < 0 ? 0 : *r;  // 0-based index of bit r + 1
  if (from >= INT32_MAX) return 0;
  if (from >= b.stored_bits()) return b.fill ? static_cast<int32_t>(from + 1) : 0;
  std::size_t w = static_cast<std::size_t>(from / kWordBits);
  uint64_t bits = b.words[w] & (~uint64_t{0} << (from % kWordBits));
  while (true) {
    if (bits != 0) {
      const int64_t index = static_cast<int64_t>(w) * kWordBits + std::countr_zero(bits);
      return index >= INT32_MAX ? 0 : static_cast<int32_t>(index + 1);
    }
    if (++w >= b.words.size()) break;
    bits = b.words[w];
  }
  return b.fill && b.stored_bits() < INT32_MAX ? static_cast<int32_t>(b.stored_bits() + 1) : 0;
}

// bitcnt_(handle, n): the set bits among 1 .. n.
int32_t bitcnt_(const int32_t *handle, const int32_t *n) {
  const BitArray &b = lookup("BITCNT", *handle);
  if (*n < 1) return 0;
  const int64_t bound = *n;
  const int64_t stored = b.stored_bits();
  const int64_t in_words = std::min(bound, stored);  // bits counted from the stored words
  const auto full = static_cast<std::size_t>(in_words / kWordBits);
  int64_t count = 0;
  for (std::size_t w = 0; w < full; ++w) count += std::popcount(b.words[w]);
  if (const int64_t rest = in_words % kWordBits; rest != 0)
    count += std::popcount(b.words[full] & ((uint64_t{1} << rest) - 1));
  if (bound > stored && b.fill) count += bound - stored;  // the bits beyond the stored words
  return static_cast<int32_t>(count);
}

// bitnot_(handle): inverts every bit, stored or not.
void bitnot_(const int32_t *handle) {
  BitArray &b = lookup("BITNOT", *handle);
  for (auto &w : b.words) w = ~w;
  b.fill = !b.fill;
}

// bitand_(a, b, result out) and bitor_(a, b, result out): a new array.
void bitand_(const int32_t *a, const int32_t *b, int32_t *result) {
  *result = combine("BITAND", *a, *b, [](uint64_t x, uint64_t y) { return x & y; });
}
void bitor_(const int32_t *a, const int32_t *b, int32_t *result) {
  *result = combine("BITOR", *a, *b, [](uint64_t x, uint64_t y) { return x | y; });
}

// bitcls_(handle): releases; an unknown handle does nothing.
void bitcls_(const int32_t *handle) { arrays().take(*handle); }

// inimap_(map, n): n words 0.
void inimap_(int32_t *map, const int32_t *n) {
  for (int32_t w = 0; w < *n; ++w) map[w] = 0;
}

// setmap_(map, n, pos, v): position pos := bit 0 of v; outside: ignored.
void setmap_(int32_t *map, const int32_t *n, const int32_t *pos, const int32_t *v) {
  std::size_t w;
  uint32_t mask;
  if (!map_position(*n, *pos, w, mask)) return;
  auto word = static_cast<uint32_t>(map[w]);
  word = qxb::is_true(*v) ? (word | mask) : (word & ~mask);
  map[w] = static_cast<int32_t>(word);
}

// getmap_(map, n, pos): 1 or 0.
int32_t getmap_(const int32_t *map, const int32_t *n, const int32_t *pos) {
  std::size_t w;
  uint32_t mask;
  if (!map_position(*n, *pos, w, mask)) return 0;
  return (static_cast<uint32_t>(map[w]) & mask) ? 1 : 0;
}

// nxtmap_(map, n, pos): the lowest set position above pos, 0 at the end.
int32_t nxtmap_(const int32_t *map, const int32_t *n, const int32_t *pos) {
  if (*n < 1) return 0;
  const int64_t total = static_cast<int64_t>(*n) * 32;
  const int64_t from = *pos < 0 ? 0 : *pos;  // 0-based index of position pos + 1
  if (from >= total) return 0;
  auto w = static_cast<std::size_t>(from / 32);
  uint32_t bits = static_cast<uint32_t>(map[w]) & (~uint32_t{0} << (from % 32));
  while (true) {
    if (bits != 0) {
      const int64_t index = static_cast<int64_t>(w) * 32 + std::countr_zero(bits);
      return index >= INT32_MAX ? 0 : static_cast<int32_t>(index + 1);
    }
    if (++w >= static_cast<std::size_t>(*n)) return 0;
    bits = static_cast<uint32_t>(map[w]);
  }
}

}  // extern "C"

namespace qxb::testing {
int bit_arrays_open() { return static_cast<int>(arrays().size()); }
}  // namespace qxb::testing
