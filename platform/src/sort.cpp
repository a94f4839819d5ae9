// The external sort srtfil_ (see sort.h).
//
// The callers (the bulk index build and the record sort) were written for a
// work area of some 32,000 words and hand the sort the number of records
// that fit in it; memory is no longer that constraint, so the whole input
// is held in one vector of words and ordered in memory.  Ordering is a
// bottom-up merge sort: stable (equal records keep the order of input, the
// tie rule the record sort leaves to us), n log n comparisons, and safe
// with any comparison routine, since every loop is bounded by its run (a
// routine that is not a consistent order gives some order, never a read
// outside the records).  Short records are moved by the merges, so that
// each merge reads and writes its records in sequence (a pointer merge
// over a large input reaches every record at random and waits on memory);
// long records are ordered through pointers to them, which moves less.
//
// State: none between calls; a callback that ends the operation with a
// fatal error unwinds through here and everything is freed.  Limits: the
// input must fit in memory (exhausting it is fatal); the memory count the
// callers pass is not a limit.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "memory_handles.hpp"
#include "qxbase/sort.h"

namespace {

constexpr std::size_t kRun = 16;        // records ordered by insertion before the merges
constexpr std::size_t kMoveWords = 64;  // records up to this length are moved, not pointed to

using RecordPtr = const int32_t *;

// Orders the records by the caller's rule, stably: runs of kRun records by
// insertion, then merges of runs of doubling width.  Every loop is bounded
// by its run, whatever the comparison answers.
std::vector<RecordPtr> merge_order(std::size_t n, const int32_t *records, std::size_t words,
                                   qxb_sort_compare compare) {
  std::vector<RecordPtr> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = records + i * words;
  for (std::size_t lo = 0; lo < n; lo += kRun) {
    const std::size_t hi = std::min(lo + kRun, n);
    for (std::size_t i = lo + 1; i < hi; ++i) {
      const RecordPtr x = order[i];
      std::size_t j = i;
      // A record moves before another only when it sorts strictly before
      // it, so equal records keep the input order.
      for (; j > lo && compare(x, order[j - 1]) < 0; --j) order[j] = order[j - 1];
      order[j] = x;
    }
  }
  std::vector<RecordPtr> work(n);
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        // The right-hand record goes first only when it sorts strictly
        // before the left-hand one; ties keep the input order.
        if (compare(order[j], order[i]) < 0)
          work[k++] = order[j++];
        else
          work[k++] = order[i++];
      }
      while (i < mid) work[k++] = order[i++];
      while (j < hi) work[k++] = order[j++];
    }
    order.swap(work);
  }
  return order;
}

// Orders the n records of `words` words in `records` by moving them;
// returns the ordered records (records itself, or the work area).
const int32_t *merge_records(std::vector<int32_t> &records, std::vector<int32_t> &work,
                             std::size_t n, std::size_t words, qxb_sort_compare compare) {
  int32_t *src = records.data();
  std::vector<int32_t> held(words);
  for (std::size_t lo = 0; lo < n; lo += kRun) {
    const std::size_t hi = std::min(lo + kRun, n);
    for (std::size_t i = lo + 1; i < hi; ++i) {
      std::copy_n(src + i * words, words, held.data());
      std::size_t j = i;
      // As in merge_order: a record moves only before one it sorts
      // strictly before.
      for (; j > lo && compare(held.data(), src + (j - 1) * words) < 0; --j)
        std::copy_n(src + (j - 1) * words, words, src + j * words);
      std::copy_n(held.data(), words, src + j * words);
    }
  }
  if (n <= kRun) return src;
  work.resize(records.size());
  int32_t *dst = work.data();
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        const int32_t *take =
            compare(src + j * words, src + i * words) < 0 ? src + words * j++ : src + words * i++;
        std::copy_n(take, words, dst + words * k++);
      }
      std::copy(src + i * words, src + mid * words, dst + k * words);
      k += mid - i;
      std::copy(src + j * words, src + hi * words, dst + k * words);
    }
    std::swap(src, dst);
  }
  return src;
}

}  // namespace

extern "C" {

// srtfil_(record words, memory count, index area, record area, buffer 1,
// buffer 2, input, compare, output): reads every record, then writes them
// in sorted order.  Fatal ("SRTFIL") for a record length below 1, a
// missing routine or exhausted memory; nothing is written then.
void srtfil_(const int32_t *record_words, const int32_t *memory_count, int32_t *index_area,
             int32_t *record_area, int32_t *buffer1, int32_t *buffer2, qxb_sort_input input,
             qxb_sort_compare compare, qxb_sort_output output) {
  if (*record_words < 1)
    qxb::mem::fatal("SRTFIL", "Invalid sort record length %1%", {std::to_string(*record_words)});
  if (input == nullptr || compare == nullptr || output == nullptr)
    qxb::mem::fatal("SRTFIL", "Sort routine missing");
  const int32_t context = *record_words;
  const auto words = static_cast<std::size_t>(*record_words);

  std::vector<int32_t> records;
  std::vector<int32_t> buffer(words, 0);
  try {
    while (true) {
      std::fill(buffer.begin(), buffer.end(), 0);
      int32_t status = 0;
      input(&context, buffer.data(), &status);
      if (status != 0) break;
      records.insert(records.end(), buffer.begin(), buffer.end());
    }
  } catch (const std::bad_alloc &) {
    qxb::mem::fatal("SRTFIL", "Not enough memory to sort");
  } catch (const std::length_error &) {
    qxb::mem::fatal("SRTFIL", "Not enough memory to sort");
  }

  const std::size_t n = records.size() / words;
  std::vector<RecordPtr> order;
  std::vector<int32_t> work;
  const int32_t *moved = nullptr;
  try {
    if (words <= kMoveWords)
      moved = merge_records(records, work, n, words, compare);
    else
      order = merge_order(n, records.data(), words, compare);
  } catch (const std::bad_alloc &) {
    qxb::mem::fatal("SRTFIL", "Not enough memory to sort");
  }

  // Each record goes out through a copy, so an output routine that changes
  // its buffer (converting byte order in place) cannot disturb the rest.
  for (std::size_t i = 0; i < n; ++i) {
    const int32_t *record = moved != nullptr ? moved + i * words : order[i];
    std::copy(record, record + words, buffer.begin());
    output(&context, buffer.data());
  }
}

}  // extern "C"
