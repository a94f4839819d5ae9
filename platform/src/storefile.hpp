// The file under a record store (recordstore_log.cpp, recordstore_shp.cpp):
// its descriptor, an append buffer of bytes not yet written at its end and
// a read window over what is in it.  Both flavours of store keep their
// records this way; each supplies only its layout (the bytes it appends
// and where its records lie) and its load sizes.
//
// State: the logical end (buffered bytes included), the end of what is in
// the file, the append buffer, the window and the size of its next load,
// and whether a write failed (after which the store writes nothing more).
// Limits: the append buffer and the largest window are kBufferBytes, so
// sequential appends and reads of small records make one system call per
// buffer, not per record; larger appends and reads go straight to the file.
// A window that follows reads going on through the file grows to
// kOnwardWindow only, so that what each load brings in is still in cache
// when the reads reach it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fileio.hpp"

namespace qxb::recordstore {

constexpr std::size_t kBufferBytes = 1u << 20;  // append buffer and largest read window
constexpr int64_t kOnwardWindow = 256 << 10;    // largest load of reads going on through the file
constexpr std::size_t kShortCopy = 64;          // bytes copied inline, without a call

// The first and the last W bytes of n (W <= n <= 2W), which cover all n.
template <std::size_t W>
inline void copy_ends(char *to, const char *from, std::size_t n) {
  std::memcpy(to, from, W);
  std::memcpy(to + n - W, from + n - W, W);
}

// Copies n bytes.  Records are mostly short: up to kShortCopy bytes move as
// two overlapping fixed-size copies, which compile to a few moves; longer
// ones go to memcpy.
inline void copy_bytes(char *to, const char *from, std::size_t n) {
  if (n > kShortCopy)
    std::memcpy(to, from, n);
  else if (n >= 32)
    copy_ends<32>(to, from, n);
  else if (n >= 16)
    copy_ends<16>(to, from, n);
  else if (n >= 8)
    copy_ends<8>(to, from, n);
  else if (n >= 4)
    copy_ends<4>(to, from, n);
  else
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}

struct StoreFile {
  // `fd` (owned), its logical and written end at `start`; windows begin at
  // `first_load` bytes, and reads of `direct_read` bytes or more bypass the
  // window.
  StoreFile(int fd, int64_t start, int64_t first_load, int64_t direct_read)
      : fd(fd), end(start), disk_end(start), window_load_(first_load), first_load_(first_load),
        direct_read_(direct_read) {}

  // Appends `head_bytes` bytes of `head` and `body` bytes of `words` (null:
  // zeros) at the end.  False, and broken set, when a write fails.
  bool append(const char *head, int64_t head_bytes, const char *words, int64_t body) {
    // Most appends fit the append buffer's storage as it stands: copied
    // here, without a call.
    if (words != nullptr) {
      if (char *at = append_room(head_bytes + body)) {
        copy_bytes(at, head, static_cast<std::size_t>(head_bytes));
        copy_bytes(at + head_bytes, words, static_cast<std::size_t>(body));
        return true;
      }
    }
    return append_beyond_room(head, head_bytes, words, body);
  }

  // The place of n more bytes at the end, for the caller to fill, when they
  // fit the append buffer's storage as it stands; null, and nothing
  // changed, when they do not (append them with append()).
  char *append_room(int64_t n) {
    if (append_.room() < n) return nullptr;
    end += n;
    return append_.extend(static_cast<std::size_t>(n));
  }

  // Writes out the append buffer; false on a failed write.
  bool flush_append();

  // Reads n bytes at pos, from the file or the append buffer; false on a
  // failed read or bytes past the end.  `span_end`, when not 0, is where
  // the record being read ends: a read that starts a new window loads the
  // record to its end and no more, so that reads by number pull in only
  // their own record.
  bool read(int64_t pos, int64_t n, char *out, int64_t span_end = 0) {
    // Most reads lie in the read window: copied here.
    if (const char *in = in_window(pos, n)) {
      copy_bytes(out, in, static_cast<std::size_t>(n));
      return true;
    }
    return read_beyond_window(pos, n, out, span_end);
  }

  // The bytes [pos, pos + n) of the file where they lie in the read window;
  // null when they do not.
  const char *in_window(int64_t pos, int64_t n) {
    if (pos >= window_at_ && pos + n <= window_at_ + int64_t(window_.size) && pos + n <= disk_end)
      return window_.data() + (pos - window_at_);
    return nullptr;
  }

  // Overwrites n bytes at pos, in the file or the append buffer; false on
  // bytes past the end, and with broken set on a failed write.
  bool write(int64_t pos, int64_t n, const char *in);

  // Cuts the file back to `at`, so that what stood there can be written
  // again in its place.  False, and broken set, when a write fails.
  bool drop_tail(int64_t at);

  // After a failed write: forgets the bytes the append buffer still holds
  // and takes the file as ending at `at` (at most what is in it), so that
  // the store can describe what is wholly on disk; the caller cuts the
  // file itself.
  void settle_at(int64_t at) {
    append_.clear();
    disk_end = end = std::min(at, disk_end);
    forget_window_above(end);
  }

  // Forgets the read window when it starts below `at` (a header rewritten
  // by the store itself).
  void forget_window_below(int64_t at) {
    if (window_at_ < at && window_.size != 0) window_.size = 0;
  }

  // Forgets the read window when it reaches past `at`.
  void forget_window_above(int64_t at) {
    if (window_at_ + int64_t(window_.size) > at) window_.size = 0;
  }

  fileio::Fd fd;
  int64_t end;       // end of the file, append buffer included
  int64_t disk_end;  // end of what is in the file
  bool broken = false;  // a write failed: nothing more is written

 private:
  bool append_beyond_room(const char *head, int64_t head_bytes, const char *words, int64_t body);
  bool read_beyond_window(int64_t pos, int64_t n, char *out, int64_t span_end);
  bool read_disk(int64_t pos, int64_t n, char *out, int64_t span_end);
  // The buffered bytes [pos, pos + n), pos at or past disk_end; null when
  // they are not all in the append buffer.
  char *buffered(int64_t pos, int64_t n);

  // The bytes appended and not yet written, in storage grown twofold up to
  // the buffer size and never cleared: each append fills what it adds.
  class AppendBuffer {
   public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Bytes that fit after the end without growing the storage; never more
    // than the buffer size allows, since the storage never grows past it.
    int64_t room() const { return int64_t(capacity_ - size_); }
    char *data() { return bytes_.get(); }
    void clear() { size_ = 0; }
    void shrink(std::size_t n) {
      if (n < size_) size_ = n;
    }
    // Room for n more bytes at the end; their place.
    char *extend(std::size_t n) {
      if (size_ + n > capacity_) grow(size_ + n);
      char *at = bytes_.get() + size_;
      size_ += n;
      return at;
    }

   private:
    void grow(std::size_t need);
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };
  AppendBuffer append_;  // bytes from disk_end to end
  // Bytes of the file read ahead, grown without being cleared: every load
  // overwrites what it holds.
  struct Window {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
    char *data() { return bytes.get(); }
    void resize(std::size_t n) {
      if (n > capacity) {
        bytes.reset(new char[n]);
        capacity = n;
      }
      size = n;
    }
  };
  Window window_;             // bytes [window_at_, window_at_ + size) of the file
  int64_t window_at_ = 0;
  int64_t window_load_;       // bytes of the next window load
  int64_t first_load_;
  int64_t direct_read_;
};

}  // namespace qxb::recordstore
