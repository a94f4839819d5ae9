// The merge's reads and searches of a join table (joinsearch.hpp): its
// records read once, tavbin_'s probes with the keys near the top of the
// search tree kept, and tavsix_'s answers from the index's entries taken
// once.
#include "tablecmds/joinsearch.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"

namespace qxf::cmds {
namespace {

// Also the size of the buffer in JoinRecords::keep, so the constructor must refuse a longer
// record.
constexpr std::int32_t kLongestRecord = 4096;    // record length of a table, at most
constexpr std::int32_t kFactRecordLen = 2;       // tavinf_: record length
constexpr std::int32_t kSearchDecodeLen = 2000;  // record length tavbin_ decodes with
constexpr std::int32_t kSortsBefore = 1;         // tavcmp_: the key sorts before the value
constexpr std::int32_t kEqual = 3;
constexpr std::int32_t kTypeChar = 2;    // item type code of a character item
constexpr std::int32_t kTypeBinary = 5;  // B: keys compare as their numbers
constexpr std::int32_t kTypeFloat = 6;   // F
constexpr std::int32_t kIndexLast = -1;  // mtnext_: the last entry delivered
constexpr std::int32_t kIndexEnd = -2;   // mtnext_: no entry left

// Positions 1 .. 2^d - 1 of a tree deep enough for count records, or fewer
// when their kept keys would pass the bound.
std::size_t positions_for(std::int32_t count, std::size_t bytes_each) {
  // Position 0 is unused, so p slots hold positions 1 to p - 1. For count 5, p goes 1, 2, 4, 8 and
  // stops, since 7 positions cover three levels of probes. A zero or negative count gives 1, which
  // keeps nothing. At 321 bytes each, the bound stops p at 16384.
  std::size_t p = 1;
  while (p - 1 < static_cast<std::size_t>(std::max(count, 0)) &&
         p * 2 * bytes_each <= JoinBinarySearch::kKeptBytes)
    p *= 2;
  return p;
}

}  // namespace

JoinRecords::JoinRecords(std::int32_t channel, std::int32_t count, std::int32_t input_count)
    : channel_(channel) {
  const std::int32_t len = tavinf_(&channel_, &kFactRecordLen);
  // A refusal leaves wanted_ and count_ at 0, and every read then goes to tavget_. The division is
  // whole: with 10 input records, 43 join records are kept (43 / 4 is 10) and 44 are not. The 4
  // added to the length is the status word held for each record.
  if (len < 1 || len > kLongestRecord || count < 1 || count / kInputsPerRecord > input_count ||
      static_cast<std::size_t>(count) > kKeptBytes / (static_cast<std::size_t>(len) + 4))
    return;
  length_ = static_cast<std::size_t>(len);
  wanted_ = count;
}

void JoinRecords::keep() {
  bytes_.resize(static_cast<std::size_t>(wanted_) * length_);
  status_.resize(static_cast<std::size_t>(wanted_));
  // tavget_ is given no buffer length, so it reads into room for the longest record and only
  // length_ bytes are copied on.
  std::array<char, kLongestRecord> record;
  for (std::int32_t n = 1; n <= wanted_; ++n) {
    std::int32_t &st = status_[static_cast<std::size_t>(n - 1)];
    tavget_(&channel_, &n, record.data(), &st);
    // An unreadable record keeps its status; its bytes stay zero and read() never hands them out.
    if (st == 0)
      std::memcpy(&bytes_[static_cast<std::size_t>(n - 1) * length_], record.data(), length_);
  }
  count_ = wanted_;
  // Clearing wanted_ keeps the next read() from loading the table again.
  wanted_ = 0;
}

std::int32_t JoinRecords::read(std::int32_t n, char *buffer) {
  if (wanted_ > 0) keep();
  std::int32_t st = 0;
  // Covers both a number outside the table and the case where nothing is kept, count_ being 0;
  // tavget_ then supplies the status.
  if (n < 1 || n > count_) {
    tavget_(&channel_, &n, buffer, &st);
    return st;
  }
  st = status_[static_cast<std::size_t>(n - 1)];
  if (st == 0) std::memcpy(buffer, &bytes_[static_cast<std::size_t>(n - 1) * length_], length_);
  return st;
}

// The initializers depend on the order of the members in the class: text_key_ must be declared
// before positions_, and positions_ before kept_. The 1 in the size of each position is its Kept
// byte.
JoinBinarySearch::JoinBinarySearch(JoinRecords &records,
                                   const std::array<std::int32_t, 4> &descriptor,
                                   std::int32_t count, char *buffer)
    : records_(records),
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
  if (!load(n)) return false;
  std::int32_t st = 0;
  tavdec_(buffer_, &kSearchDecodeLen, descriptor_.data(), &number, text, &st, kValueLen);
  return true;
}

bool JoinBinarySearch::load(std::int32_t n) {
  if (held_ == n) return true;
  const std::int32_t st = records_.read(n, buffer_);
  // A failed read sets held_ to 0, which is no record's number, so the next load reads again.
  // held_ is right only while nothing but this object writes to the buffer between searches.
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
    // The first probe of a position reads and decodes its record; later ones use the kept outcome.
    // An unreadable record is remembered too and is not tried again.
    if (kept_[h] == Kept::kUnknown) {
      if (text_key_) std::fill_n(text, kValueLen, ' ');
      kept_[h] = read_key(n, number, text) ? Kept::kKey : Kept::kUnreadable;
      if (!text_key_) numbers_[h] = number;
    }
    // 0 is neither kEqual nor kSortsBefore, so find() goes on in the upper half, as for a key that
    // sorts after the record.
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
    // The probes depend only on count_ and the branches taken, so a position h always means the
    // same record and keys can be kept without record numbers. With count 5, h 1 is record 3;
    // going low gives h 2, record 1; then going high gives h 5, record 2.
    const std::int32_t mid = low + (high - low) / 2;
    const std::int32_t r = compare(h, mid, key, key_text, key_len);
    if (r == kEqual) {
      record = mid;
      // The equal key may have come from memory, leaving another record in the buffer, so the
      // matching one is loaded here.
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
  // Here low is high + 1: it is count_ + 1 when the key sorts after every record, and 1 for an
  // empty table.
  record = low;
  return false;
}

JoinIndexSearch::JoinIndexSearch(JoinRecords &records,
                                 const std::array<std::int32_t, 4> &descriptor, std::int32_t count,
                                 char *buffer)
    : records_(records), descriptor_(descriptor), count_(count), buffer_(buffer) {
  in_memory_ = (descriptor[2] == kTypeBinary || descriptor[2] == kTypeFloat) && take_entries();
  // Entries taken before the index was found unfit are released; swapping frees the storage, which
  // clear() would keep.
  if (!in_memory_) std::vector<Entry>().swap(entries_);
}

bool JoinIndexSearch::take_entries() {
  std::int32_t mtree = 0;
  const std::int32_t channel = records_.channel();
  tavxfn_(&channel, descriptor_.data(), &mtree);
  if (mtree == 0) return false;
  const std::size_t most = kKeptBytes / sizeof(Entry);
  mttop_(&mtree);
  std::array<char, JoinBinarySearch::kValueLen> text;
  text.fill(' ');
  for (;;) {
    Entry e{0.0, 0};
    std::int32_t st = 0;
    mtnext_(&mtree, &e.key, text.data(), &e.record, &st, text.size());
    // The two end codes differ: kIndexEnd brings no entry and must be tested before e is used,
    // while kIndexLast brings one that has to be stored first.
    if (st == kIndexEnd) return true;
    // The order test below has no predecessor for the first entry, so a NaN there is caught only
    // by this test.
    if (std::isnan(e.key) || entries_.size() == most) return false;
    if (!entries_.empty() && !(entries_.back().key < e.key)) return false;
    entries_.push_back(e);
    if (st == kIndexLast) return true;
  }
}

bool JoinIndexSearch::find(double key, const char *key_text, std::size_t key_len,
                           std::int32_t &record) {
  // Every comparison with NaN is false, so lower_bound would stop at the first entry for such a
  // key.
  if (!in_memory_ || std::isnan(key)) {
    std::int32_t found = 0;
    const std::int32_t channel = records_.channel();
    tavsix_(&channel, &key, key_text, descriptor_.data(), &count_, &found, &record, buffer_,
            key_len);
    return found == -1;
  }
  // With keys 2, 5 and 9, searching 5 stops at 5 and returns true; 6 stops at 9 and returns false
  // with the record of 9; 10 reaches the end and gives record 0.
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry &e, double k) { return e.key < k; });
  if (at == entries_.end() || at->record <= 0) {
    record = 0;
    return false;
  }
  record = at->record;
  (void)records_.read(record, buffer_);  // its status is not examined, as in tavsix_
  return at->key == key;
}

}  // namespace qxf::cmds
