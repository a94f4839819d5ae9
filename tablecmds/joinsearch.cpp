// The merge's binary search of a join table (joinsearch.hpp): tavbin_'s
// probes with the keys near the top of the search tree kept.
#include "tablecmds/joinsearch.hpp"

#include <algorithm>
#include <cstring>

#include "qxfeat/tabledb.h"

namespace qxf::cmds {
namespace {

constexpr std::int32_t kSearchDecodeLen = 2000;  // record length tavbin_ decodes with
constexpr std::int32_t kSortsBefore = 1;         // tavcmp_: the key sorts before the value
constexpr std::int32_t kEqual = 3;
constexpr std::int32_t kTypeChar = 2;            // item type code of a character item

// Positions 1 .. 2^d - 1 of a tree deep enough for count records, or fewer
// when their kept keys would pass the bound.
std::size_t positions_for(std::int32_t count, std::size_t bytes_each) {
  std::size_t p = 1;
  while (p - 1 < static_cast<std::size_t>(std::max(count, 0)) &&
         p * 2 * bytes_each <= JoinBinarySearch::kKeptBytes)
    p *= 2;
  return p;
}

}  // namespace

JoinBinarySearch::JoinBinarySearch(std::int32_t channel,
                                   const std::array<std::int32_t, 4> &descriptor,
                                   std::int32_t count, char *buffer)
    : channel_(channel),
      descriptor_(descriptor),
      count_(count),
      buffer_(buffer),
      text_key_(descriptor[2] == kTypeChar),
      positions_(positions_for(count, 1 + (text_key_ ? kValueLen : sizeof(double)))),
      kept_(positions_, Kept::kUnknown) {
  if (text_key_)
    texts_.assign(positions_ * kValueLen, ' ');
  else
    numbers_.assign(positions_, 0.0);
}

bool JoinBinarySearch::read_key(std::int32_t n, double &number, char *text) {
  std::int32_t st = 0;
  tavget_(&channel_, &n, buffer_, &st);
  held_ = st == 0 ? n : 0;
  if (st != 0) return false;
  tavdec_(buffer_, &kSearchDecodeLen, descriptor_.data(), &number, text, &st, kValueLen);
  return true;
}

bool JoinBinarySearch::load(std::int32_t n) {
  if (held_ == n) return true;
  std::int32_t st = 0;
  tavget_(&channel_, &n, buffer_, &st);
  held_ = st == 0 ? n : 0;
  return st == 0;
}

std::int32_t JoinBinarySearch::compare(std::size_t h, std::int32_t n, double key,
                                       const char *key_text, std::size_t key_len) {
  double number = 0.0;
  std::array<char, kValueLen> read_text;
  char *text = read_text.data();
  if (h < positions_) {
    if (text_key_) text = texts_.data() + h * kValueLen;
    if (kept_[h] == Kept::kUnknown) {
      if (text_key_) std::fill_n(text, kValueLen, ' ');
      kept_[h] = read_key(n, number, text) ? Kept::kKey : Kept::kUnreadable;
      if (!text_key_) numbers_[h] = number;
    }
    if (kept_[h] == Kept::kUnreadable) return 0;
    if (!text_key_) number = numbers_[h];
  } else {
    read_text.fill(' ');
    if (!read_key(n, number, text)) return 0;
  }
  std::int32_t result = 0;
  tavcmp_(key_text, &key, text, &number, descriptor_.data(), &result, key_len, kValueLen);
  return result;
}

bool JoinBinarySearch::find(double key, const char *key_text, std::size_t key_len,
                            std::int32_t &record) {
  std::int32_t low = 1;
  std::int32_t high = count_;
  std::size_t h = 1;  // the probe's position: children of h are 2h and 2h + 1
  while (low <= high) {
    const std::int32_t mid = low + (high - low) / 2;
    const std::int32_t r = compare(h, mid, key, key_text, key_len);
    if (r == kEqual) {
      record = mid;
      return load(mid);
    }
    if (r == kSortsBefore) {
      high = mid - 1;
      h = 2 * h;
    } else {
      low = mid + 1;
      h = 2 * h + 1;
    }
  }
  record = low;
  return false;
}

}  // namespace qxf::cmds
