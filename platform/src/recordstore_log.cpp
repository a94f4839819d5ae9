// The record-log flavour of the variable-record store (doc/vfile_format.md).
//
// A file is a fixed header followed by a log of frames, each one version of
// one record: (record number, length in words, check word, words).  A
// rewrite with any length appends a new version, a deletion appends a
// deletion mark, and the index from record number to the newest frame is
// rebuilt by scanning the log at open and kept in memory.  The header holds
// the end of the committed log; frames past it (from a process that ended
// before its flush) are ignored and overwritten.
//
// State per open file: the descriptor, the header fields, the index (the
// leading run of records 1..N written in order, kept without a slot per
// record, then a page table of slots per page of kPageSlots numbers, each
// page a sorted list while thinly filled, so that numbers far apart cost
// only their frames), the live counts, an append buffer of frames not yet
// written and a read window over the file (both in the store file,
// storefile.hpp).
// Limits: the user header holds kUserHeaderWords words; the append buffer
// and the read window (storefile.hpp) hold many small records, so
// sequential appends and reads make one system call per buffer or window
// load, not per record; the open's scan reads kScanChunk bytes at a time.
// At close a file whose dead space exceeds its live data is rewritten
// compactly (through a temporary file renamed over it).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "byteorder.hpp"
#include "fileio.hpp"
#include "files.hpp"
#include "recordstore.hpp"
#include "storefile.hpp"

namespace qxb::recordstore {
namespace {

using byteorder::get_le32;
using byteorder::get_le64;
using byteorder::put_le32;
using byteorder::put_le64;

constexpr char kMagic[8] = {'Q', 'X', 'V', 'R', 'E', 'C', '\r', '\x1a'};
constexpr int32_t kVersion = 1;
constexpr int64_t kHeaderBytes = 192;       // fixed header, user header included
constexpr int32_t kUserHeaderWords = 32;    // room for the 12 words of mask files and more
constexpr int64_t kUserHeaderAt = 64;       // offset of the user header area
constexpr int64_t kFrameBytes = 12;         // record number, length, check word
constexpr int32_t kDeleted = -1;            // length of a deletion mark
constexpr uint32_t kFrameKey = 0x5A17C0DEu; // mixed into each frame's check word
constexpr int64_t kFirstLoad = 16 << 10;        // first load of the read window
constexpr int64_t kScanChunk = 256 << 10;       // bytes the open's scan reads at a time: they stay in cache
constexpr char kTempPrefix[] = ".qxvrec.";   // temporary files of creation and compaction
constexpr int kPageBits = 12;
constexpr int32_t kPageSlots = 1 << kPageBits;  // record numbers per index page

// Header offsets (little-endian fields).
constexpr int kAtVersion = 8, kAtOrder = 12, kAtType = 16, kAtVType = 20, kAtFixed = 24,
              kAtUserWords = 28, kAtEnd = 32, kAtHighest = 40, kAtCheck = 44;

uint32_t frame_check(int32_t n, int32_t len) {
  return static_cast<uint32_t>(n) * 0x9E3779B1u ^ static_cast<uint32_t>(len) ^ kFrameKey;
}

// The bookkeeping of a frame: record number, length, check word.
[[gnu::always_inline]] inline void put_frame_head(char *to, int32_t n, int32_t len) {
  put_le32(to, n);
  put_le32(to + 4, len);
  put_le32(to + 8, static_cast<int32_t>(frame_check(n, len)));
}

// FNV-1a over the header, its check word counted as zero.
uint32_t header_check(const unsigned char *h) {
  uint32_t x = 2166136261u;
  for (int64_t i = 0; i < kHeaderBytes; ++i) {
    const unsigned char c = (i >= kAtCheck && i < kAtCheck + 4) ? 0 : h[i];
    x = (x ^ c) * 16777619u;
  }
  return x;
}

using fileio::pread_all;
using fileio::pwrite_all;

// Room for the frame ends of the run the open's scan is reading, which
// holds `count` of them in `room`: past a first kEndsSample frames, the
// count so far is scaled from the `scanned` bytes of the log to the `rest`
// (never more than the rest can hold in frames of 12 bytes), and at least
// doubled.  A step never multiplies the room by more than kEndsStep, so
// that the room follows the frames found: short frames before long ones
// must not set aside room for frames that are not there.  A log of even
// records needs a few allocations.
constexpr int64_t kEndsSample = 256;
constexpr int64_t kEndsStep = 8;
int64_t run_ends_room(int64_t count, int64_t room, int64_t scanned, int64_t rest) {
  int64_t want = std::max(2 * room, kEndsSample + 1);
  if (count >= kEndsSample) {
    const int64_t mean = std::max<int64_t>(scanned / count, kFrameBytes);
    const int64_t guess = count + 1 + std::min(rest / mean + rest / mean / 16 + 16, rest / kFrameBytes + 1);
    want = std::max(want, std::min(guess, kEndsStep * room));
  }
  return want;
}

// Record number -> newest frame.
//
// Most logs are written in rising number order without gaps, rewrites or
// deletions: records 1..N, each frame right after the one before, from the
// end of the header.  Such a leading run is kept without a slot per record:
// in a fixed-length file the frame of n lies at a computed offset, and in a
// variable-length file a flat array holds where each run frame ends (4
// bytes a record, relative to the header, so the run stops at 4 GiB of
// log), from which its offset and length follow.  Appending record N+1 at
// the end of the log extends the run; the first frame that breaks the
// pattern (a gap, a rewrite, a deletion mark) ends it for good.
//
// Everything else lives in pages of kPageSlots numbers.  A page starts
// sparse, as a sorted list of the slots it holds, and becomes a dense array
// of kPageSlots slots once it holds kDenseAt of them.  A rewrite or
// deletion of run record k moves records k..N into the pages and cuts the
// run back to 1..k-1, so that the pages never hold a number of the run.
// Every slot and every run entry stands for at least one frame of the file,
// so the index costs a small multiple of the file's size (a dense page of
// 64 KiB holds at least kDenseAt frames of 12 bytes or more) plus 16 bytes
// per page of numbers up to the highest: a damaged or hostile file with
// numbers far apart costs no more than its frames.
class Index {
 public:
  // Where a record's newest frame lies and its length in words; len is
  // kDeleted when the record is absent.
  struct Entry {
    int64_t frame = 0;
    int32_t len = kDeleted;
  };
  struct Slot {
    int64_t frame = 0;       // offset of the frame
    int32_t len = kDeleted;  // words; kDeleted when absent
    uint16_t key = 0;        // number within its page (sparse pages only)
  };

  // The file's fixed record length (0: variable), before anything else.
  void set_fixed(int32_t fixed) {
    fixed_ = fixed;
    stride_ = fixed > 0 ? kFrameBytes + int64_t(fixed) * 4 : 0;
  }

  // Takes the leading run found by the open's scan: records 1..count, whose
  // frames end at `end`, and (variable-length files) where each of them
  // ends, relative to kHeaderBytes, after a leading 0.  Before any other
  // change.
  void set_run(int32_t count, int64_t end, std::vector<uint32_t> &&ends) {
    run_count_ = count;
    run_end_ = end;
    if (stride_ == 0) run_ends_ = std::move(ends);
  }

  // Whether a frame of record n with len words (0 or more) at `at`
  // continues the leading run.
  bool continues_run(int32_t n, int64_t at, int32_t len) const {
    if (at != run_end_ || n != int64_t(run_count_) + 1) return false;
    if (stride_ != 0) return len == fixed_;
    return at + kFrameBytes + int64_t(len) * 4 - kHeaderBytes <= int64_t(UINT32_MAX);
  }

  // Extends the leading run with record n, whose frame of len words (0 or
  // more) was just appended at `at`; false, and nothing changed, when it
  // does not continue the run.
  bool extend_run(int32_t n, int64_t at, int32_t len) {
    if (!continues_run(n, at, len)) return false;
    grow_run(n, at + kFrameBytes + int64_t(len) * 4);
    return true;
  }

  // Extends the leading run with record n, whose frame ends at `end`; the
  // caller has found that it continues the run.
  void grow_run(int32_t n, int64_t end) {
    if (stride_ == 0) run_ends_.push_back(static_cast<uint32_t>(end - kHeaderBytes));
    run_count_ = n;
    run_end_ = end;
  }

 private:
  static constexpr int32_t kDenseAt = 1024;  // slots that turn a sparse page dense

  struct Page {
    std::unique_ptr<std::array<Slot, kPageSlots>> dense;
    std::unique_ptr<std::vector<Slot>> sparse;  // sorted by key
  };

 public:
  // Whether n is a record of the leading run; every one of them is present.
  bool in_run(int64_t n) const { return n >= 1 && n <= run_count_; }

  // Run record n (in_run(n)).
  Entry run_entry(int32_t n) const {
    if (stride_ != 0) return {kHeaderBytes + int64_t(n - 1) * stride_, fixed_};
    const uint32_t from = run_ends_[static_cast<std::size_t>(n) - 1], to = run_ends_[static_cast<std::size_t>(n)];
    return {kHeaderBytes + int64_t(from), static_cast<int32_t>((to - from - uint32_t(kFrameBytes)) / 4)};
  }

 private:
  // Moves run records from..N into the pages and cuts the run back to
  // 1..from-1 (in_run(from)).
  [[gnu::noinline]] void detach(int32_t from) {
    for (int64_t m = from; m <= run_count_; ++m) {
      const Entry e = run_entry(static_cast<int32_t>(m));
      Slot &s = page_at(static_cast<int32_t>(m));
      s.frame = e.frame;
      s.len = e.len;
    }
    run_end_ = run_entry(from).frame;
    run_count_ = from - 1;
    if (stride_ == 0) run_ends_.resize(static_cast<std::size_t>(from));
  }

  // The first slot of a sorted list whose key is not below k.  Pages are
  // mostly filled in number order without gaps, so the slot as far from the
  // first as k is from its key is tried before a search.
  template <class List>
  static auto lower(List &list, uint16_t k) {
    if (!list.empty() && k >= list.front().key) {
      const std::size_t guess = std::size_t(k - list.front().key);
      if (guess < list.size() && list[guess].key == k) return list.begin() + std::ptrdiff_t(guess);
    }
    return std::lower_bound(list.begin(), list.end(), k, [](const Slot &s, uint16_t key) { return s.key < key; });
  }

  // A dense page of absent slots, copied from one made once instead of
  // setting 4,096 slots one by one.
  static std::unique_ptr<std::array<Slot, kPageSlots>> blank_page() {
    static const std::array<Slot, kPageSlots> blank{};
    return std::make_unique<std::array<Slot, kPageSlots>>(blank);
  }

  // The page slot of n, made (absent) when the pages have none.  A dense
  // page answers here; the rest of the work is out of line.
  Slot &page_at(int32_t n) {
    const auto p = static_cast<std::size_t>(n) >> kPageBits;
    if (p < pages_.size() && pages_[p].dense) [[likely]]
      return (*pages_[p].dense)[static_cast<uint16_t>(n & (kPageSlots - 1))];
    return at_sparse(n);
  }

 public:
  Entry find(int32_t n) const {
    if (in_run(n)) return run_entry(n);
    const auto p = static_cast<std::size_t>(n) >> kPageBits;
    if (n < 1 || p >= pages_.size()) return {};
    const Page &page = pages_[p];
    const auto k = static_cast<uint16_t>(n & (kPageSlots - 1));
    const Slot *s = nullptr;
    if (page.dense) {
      s = &(*page.dense)[k];
    } else if (page.sparse) {
      const auto it = lower(*page.sparse, k);
      if (it != page.sparse->end() && it->key == k) s = &*it;
    }
    return s == nullptr ? Entry{} : Entry{s->frame, s->len};
  }

  // The page slot of n, made (absent) when the index has none; a record of
  // the run is first moved into the pages with the rest of the run after
  // it.
  Slot &at(int32_t n) {
    if (in_run(n)) [[unlikely]]
      detach(n);
    return page_at(n);
  }

 private:
  [[gnu::noinline]] Slot &at_sparse(int32_t n) {
    const auto p = static_cast<std::size_t>(n) >> kPageBits;
    if (p >= pages_.size()) pages_.resize(p + 1);
    Page &page = pages_[p];
    const auto k = static_cast<uint16_t>(n & (kPageSlots - 1));
    if (page.dense) return (*page.dense)[k];
    if (!page.sparse) page.sparse = std::make_unique<std::vector<Slot>>();
    std::vector<Slot> &list = *page.sparse;
    if (list.empty() || list.back().key < k) {
      // Numbers written in rising order (the usual case): at the end.
      if (list.size() + 1 < std::size_t(kDenseAt)) {
        Slot fresh;
        fresh.key = k;
        return list.emplace_back(fresh);
      }
    }
    const auto it = lower(list, k);
    if (it != list.end() && it->key == k) return *it;
    if (list.size() + 1 < std::size_t(kDenseAt)) {
      Slot fresh;
      fresh.key = k;
      return *list.insert(it, fresh);
    }
    page.dense = blank_page();
    for (const Slot &s : list) (*page.dense)[s.key] = s;
    page.sparse.reset();
    return (*page.dense)[k];
  }

 public:

  // A present number with its entry; n is 0 when there is none.  Small
  // enough to come back in registers.
  struct Next {
    int32_t n = 0;
    int32_t len = kDeleted;
    int64_t frame = 0;
  };

  // First present number in (after, limit].  The usual answers, the next
  // record of the run or the very next number present in a dense page, are
  // found here; the search is out of line.
  Next next(int32_t after, int32_t limit) const {
    int64_t n = int64_t(after) + 1;
    if (n < 1) n = 1;
    if (n <= limit) {
      if (n <= run_count_) [[likely]] {
        const Entry e = run_entry(static_cast<int32_t>(n));
        return {static_cast<int32_t>(n), e.len, e.frame};
      }
      const auto p = static_cast<std::size_t>(n) >> kPageBits;
      if (p < pages_.size() && pages_[p].dense) [[likely]] {
        const Slot &s = (*pages_[p].dense)[static_cast<std::size_t>(n) & (kPageSlots - 1)];
        if (s.len != kDeleted) return {static_cast<int32_t>(n), s.len, s.frame};
      }
    }
    return search_from(n, limit);
  }

 private:
  // First present number in [n, limit] of the pages, n past the run; as
  // next().
  [[gnu::noinline]] Next search_from(int64_t n, int32_t limit) const {
    while (n <= limit) {
      const auto p = static_cast<std::size_t>(n) >> kPageBits;
      if (p >= pages_.size()) return {};
      const Page &page = pages_[p];
      const int64_t base = int64_t(p) << kPageBits;
      const auto from = static_cast<uint16_t>(n - base);
      const Slot *s = nullptr;
      if (page.dense) {
        for (int32_t k = from; k < kPageSlots && s == nullptr; ++k)
          if ((*page.dense)[k].len != kDeleted) s = &(*page.dense)[k];
      } else if (page.sparse) {
        for (auto it = lower(*page.sparse, from); it != page.sparse->end() && s == nullptr; ++it)
          if (it->len != kDeleted) s = &*it;
      }
      if (s != nullptr) {
        const int64_t found_n = page.dense ? base + (s - page.dense->data()) : base + s->key;
        if (found_n > limit) return {};
        return {static_cast<int32_t>(found_n), s->len, s->frame};
      }
      n = base + kPageSlots;
    }
    return {};
  }

 public:
  // Highest present number at or below `from`; 0 when none.  The pages are
  // searched down to the run, whose records are all present.
  int32_t last_at_or_below(int32_t from) const {
    for (int64_t n = from; n > run_count_;) {
      const auto p = static_cast<std::size_t>(n) >> kPageBits;
      const int64_t base = int64_t(p) << kPageBits;
      if (p < pages_.size()) {
        const Page &page = pages_[p];
        const auto to = static_cast<int32_t>(n - base);
        if (page.dense) {
          for (int32_t k = to; k >= 0; --k)
            if ((*page.dense)[k].len != kDeleted && base + k >= 1) return static_cast<int32_t>(base + k);
        } else if (page.sparse) {
          const auto &list = *page.sparse;
          for (auto it = lower(list, static_cast<uint16_t>(to + 1)); it != list.begin();) {
            --it;
            if (it->len != kDeleted && base + it->key >= 1)
              return static_cast<int32_t>(base + it->key);
          }
        }
      }
      n = base - 1;
    }
    return from < 1 ? 0 : std::min(from, run_count_);
  }

 private:
  std::vector<Page> pages_;
  int32_t fixed_ = 0;
  int64_t stride_ = 0;                // bytes of a frame of a fixed-length file; 0 variable
  int32_t run_count_ = 0;             // the run holds records 1..run_count_
  int64_t run_end_ = kHeaderBytes;    // where the run's last frame ends
  std::vector<uint32_t> run_ends_{0}; // variable length: run_ends_[n] is where frame n ends
};

class LogStore final : public RecordStore {
 public:
  LogStore(int fd, std::string path, bool writable)
      : log_(fd, kHeaderBytes, kFirstLoad, int64_t(kBufferBytes)), path_(std::move(path)), writable_(writable) {}

  // New, empty file: writes its header.
  bool init_new(int32_t type, int32_t fixed, int32_t order) {
    type_ = type;
    fixed_ = fixed;
    index_.set_fixed(fixed);
    order_ = order;
    log_.end = log_.disk_end = kHeaderBytes;
    return write_header();
  }

  // Existing file: validates the header, scans the log.  0 or kDamaged /
  // kRefused.
  int32_t load() {
    const int64_t size = fileio::file_size(log_.fd.get());
    if (size < 0) return kRefused;
    if (size < kHeaderBytes) return kDamaged;
    std::array<unsigned char, kHeaderBytes> h;
    if (!pread_all(log_.fd.get(), reinterpret_cast<char *>(h.data()), h.size(), 0)) return kRefused;
    if (std::memcmp(h.data(), kMagic, sizeof kMagic) != 0) return kDamaged;
    if (get_le32(h.data() + kAtCheck) != static_cast<int32_t>(header_check(h.data()))) return kDamaged;
    if (get_le32(h.data() + kAtVersion) != kVersion) return kDamaged;
    order_ = get_le32(h.data() + kAtOrder);
    type_ = get_le32(h.data() + kAtType);
    vtype_ = get_le32(h.data() + kAtVType);
    fixed_ = get_le32(h.data() + kAtFixed);
    index_.set_fixed(fixed_);
    user_words_ = get_le32(h.data() + kAtUserWords);
    log_.end = get_le64(h.data() + kAtEnd);
    const int32_t stored_highest = get_le32(h.data() + kAtHighest);
    if ((order_ != byteorder::kLittle && order_ != byteorder::kBig) || fixed_ < 0 ||
        user_words_ < 0 || user_words_ > kUserHeaderWords || log_.end < kHeaderBytes || log_.end > size ||
        vtype_ < 0 || vtype_ > 2)
      return kDamaged;
    std::memcpy(user_.data(), h.data() + kUserHeaderAt, user_.size());
    log_.disk_end = log_.end;
    const int32_t st = scan();
    if (st != 0) return st;
    if (highest_ != stored_highest) return kDamaged;
    return 0;
  }

  int32_t type_code() const override { return type_; }
  int32_t vfile_type() const override { return vtype_; }
  int32_t fixed_length() const override { return fixed_; }
  int32_t word_order() const override { return order_; }
  bool writable() const override { return writable_; }
  int32_t highest() const override { return highest_; }
  int64_t total_words() const override { return live_words_; }

  int32_t length(int32_t n) const override {
    if (n > highest_) return kPastEnd;
    const Index::Entry e = index_.find(n);
    return e.len != kDeleted ? e.len : kAbsent;
  }

  int32_t next_present(int32_t after) const override { return index_.next(after, highest_).n; }

  bool read(int32_t n, int64_t first, int64_t count, void *out) override {
    const Index::Entry e = index_.find(n);
    if (e.len == kDeleted || log_.broken) return false;
    if (count <= 0) return true;
    const int64_t words_at = e.frame + kFrameBytes;
    return log_.read(words_at + first * 4, count * 4, static_cast<char *>(out), words_at + int64_t(e.len) * 4);
  }

  int32_t length_and_words(int32_t n, int32_t capacity, void *out, bool &read_ok) override {
    if (n > highest_) return kPastEnd;
    const Index::Entry e = index_.find(n);
    if (e.len == kDeleted) return kAbsent;
    read_ok = read_first(e, capacity, out);
    return e.len;
  }

  // The record after `after` when it belongs to the index's leading run and
  // its first min(length, capacity) words, at least one, lie in the read
  // window: where those words lie, with its number, length and that count;
  // null, with n and length untouched, in every other case.
  const char *next_in_window(int32_t after, int32_t capacity, int32_t &n, int32_t &length,
                             int32_t &count) {
    const int64_t next = after < 0 ? 1 : int64_t(after) + 1;
    if (!index_.in_run(next)) return nullptr;
    const Index::Entry e = index_.run_entry(static_cast<int32_t>(next));
    count = std::min(e.len, capacity);
    if (count <= 0 || log_.broken) return nullptr;
    const char *in = log_.in_window(e.frame + kFrameBytes, int64_t(count) * 4);
    if (in != nullptr) {
      n = static_cast<int32_t>(next);
      length = e.len;
    }
    return in;
  }

  int32_t next_and_words(int32_t after, int32_t capacity, void *out, int32_t &length,
                         bool &read_ok) override {
    // The usual answer, the next record of the index's leading run with its
    // words in the read window, is made here without a call but the copy;
    // the rest, in next_and_words_beyond, gives every other answer.
    int32_t n = 0, count = 0;
    if (out != nullptr)
      if (const char *in = next_in_window(after, capacity, n, length, count)) [[likely]] {
        read_ok = true;
        copy_bytes(static_cast<char *>(out), in, static_cast<std::size_t>(count) * 4);
        return n;
      }
    return next_and_words_beyond(after, capacity, out, length, read_ok);
  }

  // ---- the view of the next record (RecordStore::next_and_view) ----
  // The next record of the leading run whose words lie in the read window
  // is handed out where it lies; every other case is next_and_words into
  // the scratch buffer.
  int32_t next_and_view(int32_t after, int32_t capacity, void *scratch, int32_t &length,
                        const void *&words, bool &read_ok) override {
    int32_t n = 0, count = 0;
    if (scratch != nullptr)
      if (const char *in = next_in_window(after, capacity, n, length, count)) [[likely]] {
        read_ok = true;
        words = in;
        return n;
      }
    words = scratch;
    return next_and_words(after, capacity, scratch, length, read_ok);
  }
  // ---- end of the view ----

  bool put(int32_t n, int32_t len, const void *words) override {
    // The usual append, the next record at the end of a log written in
    // order with room in the append buffer, is written here in place and
    // extends the index's leading run; put_beyond does every other write.
    const int64_t at = log_.end;
    if (writable_ && !log_.broken && words != nullptr && len >= 0 && index_.continues_run(n, at, len)) {
      const int64_t body = int64_t(len) * 4;
      if (char *to = log_.append_room(kFrameBytes + body)) {
        put_frame_head(to, n, len);
        copy_bytes(to + kFrameBytes, static_cast<const char *>(words), static_cast<std::size_t>(body));
        modified_ = written_ = true;
        index_.grow_run(n, at + kFrameBytes + body);
        live_words_ += len;
        live_bytes_ += kFrameBytes + body;
        if (n > highest_) highest_ = n;
        return true;
      }
    }
    return put_beyond(n, len, words);
  }

  bool patch(int32_t n, int64_t first, int64_t count, const void *words) override {
    const Index::Entry e = index_.find(n);
    if (!writable_ || log_.broken || e.len == kDeleted) return false;
    if (count <= 0) return true;
    modified_ = written_ = true;
    return log_.write(e.frame + kFrameBytes + first * 4, count * 4, static_cast<const char *>(words));
  }

  bool erase(int32_t n) override {
    if (!writable_ || log_.broken || index_.find(n).len == kDeleted) return false;
    if (!append_frame(n, kDeleted, nullptr)) return false;
    Index::Slot &s = index_.at(n);
    forget(s);
    s.len = kDeleted;
    if (n == highest_) highest_ = index_.last_at_or_below(n - 1);
    return true;
  }

  int32_t user_header_capacity() const override { return kUserHeaderWords; }

  void read_user_header(void *out, int32_t words) const override {
    if (out == nullptr || words <= 0) return;
    const int32_t n = std::min(words, kUserHeaderWords);
    std::memcpy(out, user_.data(), static_cast<std::size_t>(n) * 4);
    if (words > n) std::memset(static_cast<char *>(out) + n * 4, 0, static_cast<std::size_t>(words - n) * 4);
  }

  bool write_user_header(const void *words, int32_t count) override {
    if (!writable_ || log_.broken || count < 0 || count > kUserHeaderWords) return false;
    if (count > 0) std::memcpy(user_.data(), words, static_cast<std::size_t>(count) * 4);
    user_words_ = std::max(user_words_, count);
    modified_ = written_ = true;
    return true;
  }

  bool flush() override {
    if (!writable_) return true;
    if (log_.broken) return false;
    if (!modified_) return true;
    if (!log_.flush_append() || !write_header()) {
      log_.broken = true;
      return false;
    }
    modified_ = false;
    return true;
  }

  bool close() override {
    bool ok = true;
    if (writable_) {
      ok = flush();
      if (ok && written_) {
        if (dead_bytes() > live_bytes()) {
          compact();  // a failed compaction leaves the flushed file as it is
        } else {
          if (fileio::file_size(log_.fd.get()) > log_.end)
            (void)fileio::truncate_fd(log_.fd.get(), log_.end);  // drop frames past the committed log
        }
      }
    }
    log_.fd.reset();
    return ok;
  }

  void moved_to(const std::string &real_path) override { path_ = real_path; }

  int64_t dead_bytes() const override { return (log_.end - kHeaderBytes) - live_bytes_; }
  int64_t live_bytes() const override { return live_bytes_; }

 private:
  // Rebuilds the index from the log; kDamaged for any frame that is not
  // well-formed or does not fit the committed log.
  int32_t scan() {
    // The log is read in chunks of up to kScanChunk bytes, never cleared
    // first: each read fills what is looked at.
    const int64_t chunk_size = std::min<int64_t>(kScanChunk, log_.end - kHeaderBytes);
    const std::unique_ptr<char[]> chunk(new char[static_cast<std::size_t>(std::max<int64_t>(chunk_size, 1))]);
    int64_t chunk_at = 0, chunk_end = 0;
    // The chunk that starts with the frame head at pos.
    const auto load = [&](int64_t pos) -> int32_t {
      if (log_.end - pos < kFrameBytes) return kDamaged;
      const int64_t len = std::min<int64_t>(chunk_size, log_.end - pos);
      if (!pread_all(log_.fd.get(), chunk.get(), static_cast<std::size_t>(len), pos)) return kRefused;
      chunk_at = pos;
      chunk_end = pos + len;
      return 0;
    };
    int64_t pos = kHeaderBytes;

    // The leading run, records 1, 2, 3, ... one frame after another, needs
    // only its checks here: the index keeps it without a slot per record.
    // The first frame that does not continue it goes to the general loop
    // below, which checks it again.
    // Variable-length records: ends[i] is where the frame of run record i
    // ends, relative to the header; ends[0] is 0 and ends[count + 1] the
    // next free place.
    std::vector<uint32_t> ends(1, 0);
    int64_t count = 0;
    const int64_t stride = fixed_ > 0 ? kFrameBytes + int64_t(fixed_) * 4 : 0;
    // Run frames end within the committed log and, in a variable-length
    // file, within 4 GiB of the header (their ends are 32-bit).
    const int64_t run_limit = stride != 0 ? log_.end : std::min(log_.end, kHeaderBytes + int64_t(UINT32_MAX));
    while (pos < log_.end) {
      if (pos + kFrameBytes > chunk_end) {
        if (const int32_t st = load(pos); st != 0) return st;
      }
      // The heads in this chunk are compared with the ones expected for as
      // long as they continue the run, without the general checks; the
      // first that does not is looked at again below.
      const int64_t first = count + 1;
      int64_t n = first;
      if (stride != 0) {
        // Fixed-length records: the run's frames lie at equal steps.
        const char *f = chunk.get() + (pos - chunk_at);
        int64_t k = std::min((chunk_end - kFrameBytes - pos) / stride + 1, (log_.end - pos) / stride);
        // frame_check(n, fixed_) with the part of the fixed length taken
        // out of the loop.
        const auto check_fixed = static_cast<uint32_t>(fixed_) ^ kFrameKey;
        for (; k > 0; --k, ++n, f += stride)
          if (get_le32(f) != n || get_le32(f + 4) != fixed_ ||
              static_cast<uint32_t>(get_le32(f + 8)) != (static_cast<uint32_t>(n) * 0x9E3779B1u ^ check_fixed))
            break;
        pos += (n - first) * stride;
      } else {
        // Variable-length records: each frame where the one before ends,
        // while there is room for its end.
        const int64_t last_head = chunk_end - kFrameBytes;
        const auto room = static_cast<int64_t>(ends.size());
        uint32_t *to = ends.data();
        for (int64_t at = pos; at <= last_head && n < room; ++n) {
          const char *f = chunk.get() + (at - chunk_at);
          const int32_t len = get_le32(f + 4);
          if (get_le32(f) != n || len < 0 || static_cast<uint32_t>(get_le32(f + 8)) != frame_check(int32_t(n), len))
            break;
          const int64_t next = at + kFrameBytes + int64_t(len) * 4;
          if (next > run_limit) break;
          to[n] = static_cast<uint32_t>(next - kHeaderBytes);
          pos = at = next;
        }
      }
      if (n != first) {
        count = n - 1;
        continue;
      }
      // One frame: the next of the run, or where the run ends.
      const char *f = chunk.get() + (pos - chunk_at);
      const int32_t fn = get_le32(f), len = get_le32(f + 4);
      if (static_cast<uint32_t>(get_le32(f + 8)) != frame_check(fn, len)) return kDamaged;
      if (fn != first || len < 0 || (fixed_ > 0 && len != fixed_)) break;
      const int64_t next = pos + kFrameBytes + int64_t(len) * 4;
      if (next > log_.end) return kDamaged;
      if (stride == 0) {
        if (next > run_limit) break;
        if (first == static_cast<int64_t>(ends.size()))
          ends.resize(static_cast<std::size_t>(
              run_ends_room(count, static_cast<int64_t>(ends.size()), pos - kHeaderBytes, log_.end - pos)));
        ends[static_cast<std::size_t>(first)] = static_cast<uint32_t>(next - kHeaderBytes);
      }
      count = first;
      pos = next;
    }
    if (stride == 0) {
      ends.resize(static_cast<std::size_t>(count) + 1);
      if (ends.capacity() > 2 * ends.size()) ends.shrink_to_fit();  // room the run did not fill
    }
    index_.set_run(static_cast<int32_t>(count), pos, std::move(ends));
    live_bytes_ = pos - kHeaderBytes;
    live_words_ = (live_bytes_ - count * kFrameBytes) / 4;
    highest_ = static_cast<int32_t>(count);

    // Every other frame: a slot in the index's pages.
    while (pos < log_.end) {
      if (pos + kFrameBytes > chunk_end) {
        if (const int32_t st = load(pos); st != 0) return st;
      }
      const char *f = chunk.get() + (pos - chunk_at);
      const int32_t n = get_le32(f), len = get_le32(f + 4);
      if (static_cast<uint32_t>(get_le32(f + 8)) != frame_check(n, len)) return kDamaged;
      if (n < 1 || len < kDeleted) return kDamaged;
      if (fixed_ > 0 && len != kDeleted && len != fixed_) return kDamaged;
      const int64_t next = pos + kFrameBytes + (len == kDeleted ? 0 : int64_t(len) * 4);
      if (next > log_.end) return kDamaged;
      Index::Slot &s = index_.at(n);
      if (len == kDeleted) {
        if (s.len == kDeleted) return kDamaged;  // a deletion mark of nothing
        forget(s);
        s.len = kDeleted;
      } else {
        if (s.len != kDeleted) forget(s);
        s.frame = pos;
        s.len = len;
        live_words_ += len;
        live_bytes_ += kFrameBytes + int64_t(len) * 4;
      }
      if (n > highest_ && len != kDeleted) highest_ = n;
      pos = next;
    }
    highest_ = index_.last_at_or_below(highest_);
    return 0;
  }

  // put for any record: a frame appended at the end of the log, its
  // number's entry in the index moved to it.
  [[gnu::noinline]] bool put_beyond(int32_t n, int32_t len, const void *words) {
    if (!writable_ || log_.broken || n < 1 || len < 0) return false;
    const int64_t at = log_.end;
    if (!append_frame(n, len, static_cast<const char *>(words))) return false;
    // The next number at the end of a log written in order extends the
    // index's leading run; anything else takes a page slot.
    if (!index_.extend_run(n, at, len)) {
      Index::Slot &s = index_.at(n);
      if (s.len != kDeleted) forget(s);
      s.frame = at;
      s.len = len;
    }
    live_words_ += len;
    live_bytes_ += kFrameBytes + int64_t(len) * 4;
    if (n > highest_) highest_ = n;
    return true;
  }

  // next_and_words from the index's general lookup.
  [[gnu::noinline]] int32_t next_and_words_beyond(int32_t after, int32_t capacity, void *out, int32_t &length,
                                                  bool &read_ok) {
    const Index::Next next = index_.next(after, highest_);
    if (next.n != 0) {
      length = next.len;
      read_ok = read_first({next.frame, next.len}, capacity, out);
    }
    return next.n;
  }

  // The first min(length, capacity) words of the record whose newest frame
  // is e; nothing to read is a success.
  bool read_first(const Index::Entry &e, int32_t capacity, void *out) {
    const int32_t count = std::min(e.len, capacity);
    if (count <= 0) return true;
    if (out == nullptr || log_.broken) return false;
    const int64_t words_at = e.frame + kFrameBytes;
    return log_.read(words_at, int64_t(count) * 4, static_cast<char *>(out),
                     words_at + int64_t(e.len) * 4);
  }

  void forget(const Index::Slot &s) {
    live_words_ -= s.len;
    live_bytes_ -= kFrameBytes + int64_t(s.len) * 4;
  }

  bool write_header() {
    std::array<unsigned char, kHeaderBytes> h{};
    std::memcpy(h.data(), kMagic, sizeof kMagic);
    put_le32(h.data() + kAtVersion, kVersion);
    put_le32(h.data() + kAtOrder, order_);
    put_le32(h.data() + kAtType, type_);
    put_le32(h.data() + kAtVType, vtype_);
    put_le32(h.data() + kAtFixed, fixed_);
    put_le32(h.data() + kAtUserWords, user_words_);
    put_le64(h.data() + kAtEnd, log_.end);
    put_le32(h.data() + kAtHighest, highest_);
    std::memcpy(h.data() + kUserHeaderAt, user_.data(), user_.size());
    put_le32(h.data() + kAtCheck, static_cast<int32_t>(header_check(h.data())));
    return pwrite_all(log_.fd.get(), reinterpret_cast<const char *>(h.data()), h.size(), 0);
  }

  // Appends one frame at the end of the log (words null: zeros).
  bool append_frame(int32_t n, int32_t len, const char *words) {
    const int64_t body = len == kDeleted ? 0 : int64_t(len) * 4;
    char head[kFrameBytes];
    put_frame_head(head, n, len);
    modified_ = written_ = true;
    return log_.append(head, kFrameBytes, words, body);
  }

  // Rewrites the live records in number order into a temporary file beside
  // this one and renames it over the file.
  void compact() {
    if (!fileio::still_named(log_.fd.get(), path_)) return;  // deleted or replaced meanwhile: never bring it back
    std::string tmp = fileio::temp_beside(path_, kTempPrefix);
    const int out = fileio::make_temp(tmp.data());
    if (out < 0) return;
    struct stat sb;
    bool ok = ::fstat(log_.fd.get(), &sb) == 0 && ::fchmod(out, sb.st_mode & 07777) == 0;
    LogStore fresh(out, tmp, true);
    fresh.type_ = type_;
    fresh.vtype_ = vtype_;
    fresh.fixed_ = fixed_;
    fresh.index_.set_fixed(fixed_);
    fresh.order_ = order_;
    fresh.user_ = user_;
    fresh.user_words_ = user_words_;
    fresh.log_.end = fresh.log_.disk_end = kHeaderBytes;
    std::vector<char> words;
    for (int32_t n = next_present(0); ok && n != 0; n = next_present(n)) {
      const int32_t len = index_.find(n).len;
      words.resize(static_cast<std::size_t>(len) * 4);
      ok = read(n, 0, len, words.data()) && fresh.put(n, len, words.data());
    }
    ok = ok && fresh.log_.flush_append() && fresh.write_header();
    fresh.log_.fd.release();  // closed here, where its status counts
    ok = (::close(out) == 0) && ok;
    if (ok && fileio::rename_path(tmp.c_str(), path_.c_str()) == 0) return;
    fileio::unlink_path(tmp.c_str());
  }

  StoreFile log_;  // the file: frames from its end are buffered
  std::string path_;
  bool writable_;
  int32_t type_ = 0, vtype_ = 0, fixed_ = 0, order_ = byteorder::kLittle, user_words_ = 0;
  std::array<char, kUserHeaderWords * 4> user_{};
  Index index_;
  int32_t highest_ = 0;
  int64_t live_words_ = 0, live_bytes_ = 0;
  bool modified_ = false;
  bool written_ = false;   // something was written since the open
};

}  // namespace

int32_t open_store(const std::string &real_path, bool writable, std::unique_ptr<RecordStore> &out) {
  const int fd = fileio::open_file(real_path, writable ? O_RDWR : O_RDONLY);
  if (fd < 0) return kRefused;
  auto store = std::make_unique<LogStore>(fd, real_path, writable);
  const int32_t st = store->load();
  if (st != 0) return st;
  out = std::move(store);
  return 0;
}

int32_t create_store(const std::string &real_path, int32_t type_code, int32_t fixed_length,
                     int32_t order, bool exclusive, std::unique_ptr<RecordStore> &out) {
  if (fixed_length < 0) return kBadArgs;
  if (exclusive) {
    const int fd = fileio::open_file(real_path, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) return errno == EEXIST ? kExists : kRefused;
    auto store = std::make_unique<LogStore>(fd, real_path, true);
    if (!store->init_new(type_code, fixed_length, order)) {
      store.reset();
      fileio::unlink_path(real_path.c_str());
      return kRefused;
    }
    out = std::move(store);
    return 0;
  }
  // A fresh file beside the target, renamed over it once its header is
  // written.
  std::string tmp = fileio::temp_beside(real_path, kTempPrefix);
  const int fd = fileio::make_temp(tmp.data());
  if (fd < 0) return kRefused;
  auto store = std::make_unique<LogStore>(fd, real_path, true);
  if (::fchmod(fd, files::new_file_mode()) != 0 || !store->init_new(type_code, fixed_length, order) ||
      fileio::rename_path(tmp.c_str(), real_path.c_str()) != 0) {
    store.reset();
    fileio::unlink_path(tmp.c_str());
    return kRefused;
  }
  out = std::move(store);
  return 0;
}

}  // namespace qxb::recordstore
