// The file under a record store: append buffer and read window (see
// storefile.hpp).
#include "storefile.hpp"

#include <algorithm>
#include <cstring>

namespace qxb::recordstore {

namespace {
constexpr int64_t kOnwardGap = 64;  // bytes between records that still count as reading on
constexpr std::size_t kFirstAppendBytes = 64u << 10;  // the append buffer's first storage
}  // namespace

void StoreFile::AppendBuffer::grow(std::size_t need) {
  std::size_t capacity = std::max(capacity_ * 2, kFirstAppendBytes);
  while (capacity < need) capacity *= 2;
  std::unique_ptr<char[]> bytes(new char[capacity]);
  if (size_ != 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

bool StoreFile::append_beyond_room(const char *head, int64_t head_bytes, const char *words, int64_t body) {
  const int64_t total = head_bytes + body;
  if (append_.size() + static_cast<std::size_t>(total) > kBufferBytes && !flush_append()) {
    broken = true;
    return false;
  }
  if (total <= int64_t(kBufferBytes)) {
    char *at = append_.extend(static_cast<std::size_t>(total));
    if (head_bytes > 0) std::memcpy(at, head, static_cast<std::size_t>(head_bytes));
    if (words != nullptr)
      std::memcpy(at + head_bytes, words, static_cast<std::size_t>(body));
    else
      std::memset(at + head_bytes, 0, static_cast<std::size_t>(body));
    end += total;
    return true;
  }
  // Larger than the buffer: straight to the file.
  bool ok = fileio::pwrite_all(fd.get(), head, static_cast<std::size_t>(head_bytes), end);
  if (ok && words != nullptr) {
    ok = fileio::pwrite_all(fd.get(), words, static_cast<std::size_t>(body), end + head_bytes);
  } else if (ok) {
    const std::vector<char> zeros(kBufferBytes, '\0');
    for (int64_t done = 0; ok && done < body;) {
      const auto part = static_cast<std::size_t>(std::min<int64_t>(body - done, int64_t(zeros.size())));
      ok = fileio::pwrite_all(fd.get(), zeros.data(), part, end + head_bytes + done);
      done += int64_t(part);
    }
  }
  if (!ok) {
    broken = true;
    return false;
  }
  end += total;
  disk_end = end;
  return true;
}

bool StoreFile::flush_append() {
  if (append_.empty()) return true;
  if (!fileio::pwrite_all(fd.get(), append_.data(), append_.size(), disk_end)) return false;
  disk_end += int64_t(append_.size());
  append_.clear();
  return true;
}

char *StoreFile::buffered(int64_t pos, int64_t n) {
  const int64_t at = pos - disk_end;
  if (at < 0 || at + n > int64_t(append_.size())) return nullptr;
  return append_.data() + at;
}

bool StoreFile::read_beyond_window(int64_t pos, int64_t n, char *out, int64_t span_end) {
  // The part already in the file.
  if (pos < disk_end) {
    const int64_t part = std::min(n, disk_end - pos);
    if (!read_disk(pos, part, out, span_end)) return false;
    pos += part;
    out += part;
    n -= part;
  }
  if (n > 0) {
    const char *b = buffered(pos, n);
    if (b == nullptr) return false;
    std::memcpy(out, b, static_cast<std::size_t>(n));
  }
  return true;
}

bool StoreFile::read_disk(int64_t pos, int64_t n, char *out, int64_t span_end) {
  const auto have = int64_t(window_.size);
  if (pos >= window_at_ && pos + n <= window_at_ + have) {
    std::memcpy(out, window_.data() + (pos - window_at_), static_cast<std::size_t>(n));
    return true;
  }
  if (n >= direct_read_) return fileio::pread_all(fd.get(), out, static_cast<std::size_t>(n), pos);
  // A read that goes on where the window ends (past at most the
  // bookkeeping of the next record) doubles the next load, up to
  // kOnwardWindow; any other starts small again (with the rest of its record when
  // the store names it), so that reads by number do not each pull in a
  // whole buffer.
  const bool onward = have != 0 && pos >= window_at_ && pos <= window_at_ + have + kOnwardGap;
  window_load_ = onward ? std::min(window_load_ * 2, kOnwardWindow) : first_load_;
  const int64_t want = !onward && span_end > pos ? std::min(span_end - pos, int64_t(kBufferBytes)) : window_load_;
  const int64_t len = std::min<int64_t>(std::max(want, n), disk_end - pos);
  window_.resize(static_cast<std::size_t>(len));
  if (!fileio::pread_all(fd.get(), window_.data(), window_.size, pos)) {
    window_.size = 0;
    return false;
  }
  window_at_ = pos;
  std::memcpy(out, window_.data(), static_cast<std::size_t>(n));
  return true;
}

bool StoreFile::write(int64_t pos, int64_t n, const char *in) {
  if (pos < disk_end) {
    const int64_t part = std::min(n, disk_end - pos);
    if (!fileio::pwrite_all(fd.get(), in, static_cast<std::size_t>(part), pos)) {
      broken = true;
      return false;
    }
    // Keep the read window in step.
    const int64_t lo = std::max(pos, window_at_);
    const int64_t hi = std::min(pos + part, window_at_ + int64_t(window_.size));
    if (lo < hi)
      std::memcpy(window_.data() + (lo - window_at_), in + (lo - pos), static_cast<std::size_t>(hi - lo));
    pos += part;
    in += part;
    n -= part;
  }
  if (n > 0) {
    char *b = buffered(pos, n);
    if (b == nullptr) return false;
    std::memcpy(b, in, static_cast<std::size_t>(n));
  }
  return true;
}

bool StoreFile::drop_tail(int64_t at) {
  if (at >= disk_end) {
    append_.shrink(static_cast<std::size_t>(at - disk_end));
  } else {
    if (!flush_append()) {
      broken = true;
      return false;
    }
    disk_end = at;
    if (window_at_ + int64_t(window_.size) > at) window_.size = 0;
  }
  end = at;
  return true;
}

}  // namespace qxb::recordstore
