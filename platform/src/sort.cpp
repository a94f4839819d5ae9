// The external sort srtfil_ (see sort.h).
//
// The input is read in chunks of at most half the sort's memory bound;
// each chunk is ordered in memory.  An input that fits in one chunk is
// written out from memory and touches no file.  A longer one leaves each
// ordered chunk as a run in a scratch file of the base layer (a name from
// scrnam_, written and read as a fixed-record file of one sort record per
// record, removed at the end), and the runs are merged, as many at a time
// as half the bound holds read buffers of kMergeBuffer, in passes of
// consecutive runs until one merge can feed the output.  So a sort holds
// at most its bound (kSortMemory) besides the caller's own state, whatever
// the input's size, and what lies beyond the bound costs one write and one
// read of every record per pass (one pass up to some 4 GiB of records).
//
// Ordering in memory is a bottom-up merge sort: stable (equal records keep
// the order of input, the tie rule the record sort leaves to us), n log n
// comparisons, and safe with any comparison routine, since every loop is
// bounded by its run (a routine that is not a consistent order gives some
// order, never a read outside the records).  Short records are moved by
// the merges, so that each merge reads and writes its records in sequence
// (a pointer merge over a large input reaches every record at random and
// waits on memory); long records are ordered through pointers to them,
// which moves less.  The merge of runs keeps the order stable too: of two
// equal records the one from the earlier run, read earlier, goes first.
//
// State: the bound (a test control may lower it) and the number of runs
// the last sort wrote, for the tests.  A callback that ends the operation
// with a fatal error unwinds through here and everything is freed, the
// scratch files removed.  A scratch file that cannot be written is fatal
// before the first record is handed out; one that cannot be read back
// during the last merge is fatal after the records before it went out.
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "lifecycle.hpp"
#include "memory_handles.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/scratch.h"
#include "qxbase/sort.h"
#include "qxbase/testing_memory.hpp"

namespace {

constexpr std::size_t kRun = 16;        // records ordered by insertion before the merges
constexpr std::size_t kMoveWords = 64;  // records up to this length are moved, not pointed to
constexpr std::size_t kSortMemory = std::size_t(64) << 20;  // what one sort holds at most
constexpr std::size_t kMergeBuffer = std::size_t(256) << 10;  // least read buffer of a merged run
constexpr std::size_t kNameField = 4096;  // a scratch file name

struct Settings {
  std::size_t memory = kSortMemory;
  int runs = 0;  // runs the last sort wrote
};
Settings &settings() {
  static Settings s;
  return s;
}
const bool registered = qxb::lifecycle::add("sort", nullptr, nullptr, [] { settings() = Settings{}; });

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

// One chunk ordered in memory: its records in order, moved or pointed to.
class Ordered {
 public:
  Ordered(std::vector<int32_t> &records, std::vector<int32_t> &work, std::size_t n,
          std::size_t words, qxb_sort_compare compare)
      : n_(n), words_(words) {
    try {
      if (words <= kMoveWords)
        moved_ = merge_records(records, work, n, words, compare);
      else
        order_ = merge_order(n, records.data(), words, compare);
    } catch (const std::bad_alloc &) {
      qxb::mem::fatal("SRTFIL", "Not enough memory to sort");
    }
  }
  std::size_t size() const { return n_; }
  const int32_t *operator[](std::size_t i) const {
    return moved_ != nullptr ? moved_ + i * words_ : order_[i];
  }
  // The records one after the other in order, when they were moved.
  const int32_t *contiguous() const { return moved_; }

 private:
  std::size_t n_, words_;
  const int32_t *moved_ = nullptr;
  std::vector<RecordPtr> order_;
};

// A run: ordered records in a scratch file, one sort record per fixed
// record, written once and read back once from the start; the file goes
// with the run.
class RunFile {
 public:
  explicit RunFile(std::size_t words) : length_(static_cast<int32_t>(words * sizeof(int32_t))) {
    std::string name(kNameField, ' ');
    scrnam_(name.data(), name.size());
    path_ = std::string(qxb::trim_field(name.data(), name.size()));
    int32_t st = -1;
    if (!path_.empty()) icreat_(&channel_, path_.data(), &length_, &st, path_.size());
    if (st != 0) {  // the destructor does not run: the reserved name goes here
      channel_ = 0;
      if (!path_.empty()) qxb_scratch_remove(path_.c_str());
      failed("Unable to write a sort scratch file");
    }
  }
  RunFile(const RunFile &) = delete;
  RunFile &operator=(const RunFile &) = delete;
  ~RunFile() {
    if (channel_ != 0) iclose_(&channel_);
    if (!path_.empty()) {
      int32_t st = 0;
      idelet_(path_.data(), &st, path_.size());
    }
  }

  void append(const int32_t *record) {
    const int32_t n = ++count_;
    int32_t st = 0;
    iwrite_(&channel_, record, &length_, &n, &st);
    if (st != 0) failed("Unable to write a sort scratch file");
  }
  // The chunk as the whole run, in one write when its records lie in order.
  void write(const Ordered &ordered) {
    const int32_t *all = ordered.contiguous();
    const std::size_t bytes = ordered.size() * static_cast<std::size_t>(length_);
    if (count_ != 0 || all == nullptr || bytes > INT32_MAX) {
      for (std::size_t i = 0; i < ordered.size(); ++i) append(ordered[i]);
      return;
    }
    const auto whole = static_cast<int32_t>(bytes);
    const int32_t first = 1;
    int32_t st = 0;
    iwrite_(&channel_, all, &whole, &first, &st);
    if (st != 0) failed("Unable to write a sort scratch file");
    count_ = static_cast<int32_t>(ordered.size());
  }
  // Records first .. first + count - 1 into buffer.
  void read(int32_t first, int32_t count, int32_t *buffer) {
    int32_t st = 0;
    if (qxb_iread_run(channel_, first, count, length_, buffer, &st) != count || st != 0)
      failed("Unable to read a sort scratch file");
  }
  int32_t count() const { return count_; }

 private:
  [[noreturn]] static void failed(std::string_view text) { qxb::mem::fatal("SRTFIL", text); }

  int32_t length_;
  int32_t channel_ = 0;
  int32_t count_ = 0;
  std::string path_;
};

using Runs = std::vector<std::unique_ptr<RunFile>>;

// The reading end of one run in a merge: its part of the merge's buffer,
// refilled from the file as the merge consumes its records.
class RunReader {
 public:
  RunReader(RunFile &file, std::size_t words, int32_t *buffer, int32_t capacity)
      : file_(file), words_(words), buffer_(buffer), capacity_(capacity) {
    fill();
  }
  bool done() const { return at_ >= loaded_; }
  const int32_t *current() const { return buffer_ + static_cast<std::size_t>(at_) * words_; }
  void advance() {
    if (++at_ >= loaded_) fill();
  }

 private:
  void fill() {
    at_ = 0;
    loaded_ = std::min(capacity_, file_.count() - next_ + 1);
    if (loaded_ <= 0) return;
    file_.read(next_, loaded_, buffer_);
    next_ += loaded_;
  }

  RunFile &file_;
  std::size_t words_;
  int32_t *buffer_;
  int32_t capacity_;
  int32_t next_ = 1, loaded_ = 0, at_ = 0;
};

// Merges the runs, in order, into `out`: a record of a later run goes
// before one of an earlier run only when it sorts strictly before it, so
// equal records keep the order of input.  The runs share the buffer
// `area` (the chunk's own area: a merge allocates no records), which
// holds at least one record per run.
template <class Out>
void merge_runs(const std::vector<RunFile *> &runs, std::size_t words, std::vector<int32_t> &area,
                qxb_sort_compare compare, Out out) {
  const std::size_t share = area.size() / words / std::max<std::size_t>(runs.size(), 1);
  const auto buffered = static_cast<int32_t>(std::min<std::size_t>(INT32_MAX, share));
  std::vector<RunReader> readers;
  readers.reserve(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i)
    readers.emplace_back(*runs[i], words, area.data() + i * std::size_t(buffered) * words, buffered);
  // A heap of run numbers, the run whose record goes next at its top.
  auto after = [&](std::size_t a, std::size_t b) {  // run b's record goes before run a's
    return a < b ? compare(readers[b].current(), readers[a].current()) < 0
                 : !(compare(readers[a].current(), readers[b].current()) < 0);
  };
  std::vector<std::size_t> heap;
  for (std::size_t i = 0; i < readers.size(); ++i)
    if (!readers[i].done()) heap.push_back(i);
  std::make_heap(heap.begin(), heap.end(), after);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), after);
    RunReader &r = readers[heap.back()];
    out(r.current());
    r.advance();
    if (r.done())
      heap.pop_back();
    else
      std::push_heap(heap.begin(), heap.end(), after);
  }
}

}  // namespace

namespace qxb::testing {

void set_sort_memory(std::size_t bytes) { settings().memory = bytes > 0 ? bytes : kSortMemory; }
int sort_runs_written() { return settings().runs; }

}  // namespace qxb::testing

extern "C" {

// srtfil_(record words, memory count, index area, record area, buffer 1,
// buffer 2, input, compare, output): reads every record, then writes them
// in sorted order.  Fatal ("SRTFIL") for a record length below 1, a
// missing routine, exhausted memory or a scratch file that fails; nothing
// is written then, unless a scratch file fails to be read back during the
// last merge.
void srtfil_(const int32_t *record_words, const int32_t *memory_count, int32_t *index_area,
             int32_t *record_area, int32_t *buffer1, int32_t *buffer2, qxb_sort_input input,
             qxb_sort_compare compare, qxb_sort_output output) {
  if (*record_words < 1)
    qxb::mem::fatal("SRTFIL", "Invalid sort record length %1%", {std::to_string(*record_words)});
  if (input == nullptr || compare == nullptr || output == nullptr)
    qxb::mem::fatal("SRTFIL", "Sort routine missing");
  const int32_t context = *record_words;
  const auto words = static_cast<std::size_t>(*record_words);
  const std::size_t record_bytes = words * sizeof(int32_t);
  const std::size_t half = std::max(settings().memory / 2, record_bytes);
  const std::size_t chunk = half / record_bytes;  // records ordered in memory at once
  settings().runs = 0;

  std::vector<int32_t> buffer(words, 0);
  // Each record goes out through a copy, so an output routine that changes
  // its buffer (converting byte order in place) cannot disturb the rest.
  auto emit = [&](const int32_t *record) {
    std::copy(record, record + words, buffer.begin());
    output(&context, buffer.data());
  };

  Runs runs;
  std::vector<int32_t> records, work, next(words, 0);
  // The chunk's whole area at once: pages the input never reaches are
  // never touched, and no growth leaves the smaller areas it outgrew
  // behind in the heap.
  try {
    records.reserve(chunk * words);
  } catch (const std::bad_alloc &) {
    qxb::mem::fatal("SRTFIL", "Not enough memory to sort");
  }
  bool pending = false;  // `next` holds the first record of the next chunk
  bool ended = false;
  while (!ended) {
    records.clear();
    std::size_t n = 0;
    try {
      if (pending) {
        records.insert(records.end(), next.begin(), next.end());
        n = 1;
        pending = false;
      }
      while (true) {
        std::fill(next.begin(), next.end(), 0);
        int32_t status = 0;
        input(&context, next.data(), &status);
        if (status != 0) {
          ended = true;
          break;
        }
        if (n == chunk) {  // one past the chunk: the chunk becomes a run
          pending = true;
          break;
        }
        records.insert(records.end(), next.begin(), next.end());
        ++n;
      }
    } catch (const std::bad_alloc &) {
      qxb::mem::fatal("SRTFIL", "Not enough memory to sort");
    } catch (const std::length_error &) {
      qxb::mem::fatal("SRTFIL", "Not enough memory to sort");
    }
    if (n == 0) break;
    const Ordered ordered(records, work, n, words, compare);
    if (ended && runs.empty()) {  // the whole input in one chunk
      for (std::size_t i = 0; i < ordered.size(); ++i) emit(ordered[i]);
      return;
    }
    runs.push_back(std::make_unique<RunFile>(words));
    runs.back()->write(ordered);
    ++settings().runs;
  }
  // The merges read through the chunk's area, which holds a record of
  // every run merged at once.
  std::vector<int32_t>().swap(work);
  const std::size_t fan_in = std::max<std::size_t>(2, half / std::max(kMergeBuffer, record_bytes));
  records.resize(std::max(chunk, fan_in) * words);

  // Passes over consecutive runs until one merge can feed the output.
  while (runs.size() > fan_in) {
    Runs merged;
    for (std::size_t lo = 0; lo < runs.size(); lo += fan_in) {
      const std::size_t hi = std::min(lo + fan_in, runs.size());
      if (hi - lo == 1) {  // a lone last run goes on to the next pass as it is
        merged.push_back(std::move(runs[lo]));
        continue;
      }
      std::vector<RunFile *> group;
      for (std::size_t i = lo; i < hi; ++i) group.push_back(runs[i].get());
      auto into = std::make_unique<RunFile>(words);
      ++settings().runs;
      merge_runs(group, words, records, compare, [&](const int32_t *r) { into->append(r); });
      for (std::size_t i = lo; i < hi; ++i) runs[i].reset();
      merged.push_back(std::move(into));
    }
    runs.swap(merged);
  }
  std::vector<RunFile *> last;
  for (const auto &r : runs) last.push_back(r.get());
  merge_runs(last, words, records, compare, emit);
}

}  // extern "C"
