// Fixed-record files (doc/fixed_record_files.md): headerless records of one
// byte length, the TAVO directory, items and data files and the small
// coverage files.
//
// State: the table of open channels (record length given at open, access)
// and, per open file (device and inode), one shared buffer: a window of at
// most kWindowBytes over the file that serves reads and collects writes,
// written back when a transfer leaves it, at iflush_, at the close of a
// channel and before the file is copied or renamed by name.  Channels open
// on one file share it, so a channel always reads what another wrote.
// Sequential reads and writes of small records thus make one system call
// per window, not per record.  A transfer inside the window only copies; a
// transfer that leaves it reads the new window's bytes that the file holds
// and clears only the bytes past its end, into the same buffer.  A transfer
// by record number after a jump reads one small window aligned to
// kFirstWindow, so that neighbouring records on either side (the last
// probes of a binary search) are served from it.  Channel numbers start at
// 1 and the lowest free one is reused; there is no fixed limit besides the
// descriptors of the process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "byteorder.hpp"
#include "fault.hpp"
#include "fileio.hpp"
#include "ifile.hpp"
#include "files.hpp"
#include "lifecycle.hpp"
#include "openfiles.hpp"
#include "paths.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/lasting.hpp"

namespace {

using namespace qxb;

constexpr int32_t kOk = 0;
constexpr int32_t kMissing = -1;    // missing file; past the end or short record
constexpr int32_t kAmbiguous = -2;  // ambiguous name
constexpr int32_t kBad = -3;        // refused; bad channel, length or number
constexpr int32_t kFailed = -4;     // failed read or write
constexpr int32_t kReadOnly = -6;   // channel open for reading only

constexpr std::size_t kWindowBytes = 256u << 10;  // largest shared window per open file
constexpr int64_t kFirstWindow = 4 << 10;         // first window after a jump, and its alignment
constexpr int64_t kWholeFile = 2 << 20;           // a file read by number all over is held whole up to this
constexpr int kJumpsBeforeWhole = 8;              // window misses by jumps before it is

using fileio::pread_some;
using fileio::pwrite_all;

// One open file, shared by every channel open on it.
struct FixedFile {
  fileio::Fd fd;
  bool writable = false;  // fd open for writing
  std::string path;
  int64_t size = 0;       // logical size, buffered writes included
  int64_t disk_size = 0;  // size of what is in the file
  int channels = 0;
  std::pair<dev_t, ino_t> key{};  // its entry in files_open()

  std::unique_ptr<char[]> buffer;  // the window's storage, reused from window to window
  int64_t capacity = 0;            // bytes of buffer
  int64_t window_at = -1;          // -1: no window
  int64_t window_len = 0;          // the window holds bytes [window_at, window_at + window_len)
  int64_t load = 0;                // size of the last window read onward
  int jumps = 0;                   // windows placed by a jump
  int64_t dirty_lo = 0, dirty_hi = 0;  // dirty bytes of the window (relative)

  char *window() { return buffer.get(); }
  int64_t window_end() const { return window_at + window_len; }

  bool flush() {
    if (dirty_hi <= dirty_lo) return true;
    if (!pwrite_all(fd.get(), window() + dirty_lo, static_cast<std::size_t>(dirty_hi - dirty_lo),
                    window_at + dirty_lo))
      return false;
    disk_size = std::max(disk_size, window_at + dirty_hi);
    dirty_lo = dirty_hi = 0;
    return true;
  }

  // Makes the window cover [off, off + n), n <= kWindowBytes.  Bytes past
  // the end of the file read as zeros (the gap a write past the end fills).
  bool cover(int64_t off, int64_t n) {
    if (window_at >= 0 && off >= window_at && off + n <= window_end()) return true;
    if (!flush()) return false;
    // Transfers that go on where the window ends double the next window, up
    // to kWindowBytes; any other starts small again at an aligned offset,
    // so that transfers by record number do not each move a whole window.
    const bool onward = window_at >= 0 && off >= window_at && off <= window_end();
    int64_t at = off, len = 0;
    if (onward) {
      load = std::min(std::max(load, kFirstWindow) * 2, int64_t(kWindowBytes));
      len = std::max(load, n);
    } else if (++jumps > kJumpsBeforeWhole && std::max(size, off + n) <= kWholeFile) {
      // Reads by number all over a small file: the window takes the whole
      // file, so that the reads after it only copy.
      load = kFirstWindow;
      at = 0;
      len = (std::max(size, off + n) + kFirstWindow - 1) / kFirstWindow * kFirstWindow;
    } else {
      load = kFirstWindow;
      at = off - off % kFirstWindow;
      len = (off - at + n + kFirstWindow - 1) / kFirstWindow * kFirstWindow;
      if (len > int64_t(kWindowBytes)) {  // a long record: it starts the window
        at = off;
        len = std::max(kFirstWindow, n);
      }
    }
    window_at = -1;
    if (len > capacity) {
      buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(len));
      capacity = len;
    }
    int64_t got = 0;
    if (at < disk_size) {
      got = pread_some(fd.get(), window(), static_cast<std::size_t>(std::min(len, disk_size - at)), at);
      if (got < 0) return false;
    }
    std::memset(window() + got, 0, static_cast<std::size_t>(len - got));
    window_at = at;
    window_len = len;
    return true;
  }

  // 0, kMissing past the end, kFailed.
  int32_t read(int64_t off, int64_t n, char *out) {
    if (off + n > size) return kMissing;
    if (n > int64_t(kWindowBytes)) {
      if (!flush()) return kFailed;
      return pread_some(fd.get(), out, static_cast<std::size_t>(n), off) == n ? kOk : kFailed;
    }
    if (!cover(off, n)) return kFailed;
    std::memcpy(out, window() + (off - window_at), static_cast<std::size_t>(n));
    return kOk;
  }

  int32_t write(int64_t off, int64_t n, const char *in) {
    if (n > int64_t(kWindowBytes)) {
      if (!flush() || !pwrite_all(fd.get(), in, static_cast<std::size_t>(n), off)) return kFailed;
      disk_size = std::max(disk_size, off + n);
      size = std::max(size, off + n);
      // Keep the window in step with what went around it.
      const int64_t lo = std::max(off, window_at), hi = std::min(off + n, window_end());
      if (window_at >= 0 && lo < hi)
        std::memcpy(window() + (lo - window_at), in + (lo - off), static_cast<std::size_t>(hi - lo));
      return kOk;
    }
    if (!cover(off, n)) return kFailed;
    const int64_t rel = off - window_at;
    std::memcpy(window() + rel, in, static_cast<std::size_t>(n));
    if (dirty_hi <= dirty_lo) {
      dirty_lo = rel;
      dirty_hi = rel + n;
    } else {
      dirty_lo = std::min(dirty_lo, rel);
      dirty_hi = std::max(dirty_hi, rel + n);
    }
    size = std::max(size, off + n);
    return kOk;
  }

  // The file was truncated to nothing (icreat_ on an open file).
  void emptied() {
    size = disk_size = 0;
    window_at = -1;
    window_len = 0;
    dirty_lo = dirty_hi = 0;
  }
};

struct Channel {
  std::shared_ptr<FixedFile> file;
  int32_t record_length = 0;
  bool writable = false;
};

std::map<int32_t, Channel> &channels() {
  static std::map<int32_t, Channel> &m = qxb::lasting<std::map<int32_t, Channel>>();
  return m;
}

// Open files by (device, inode).
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<FixedFile>> &files_open() {
  static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<FixedFile>> &m = qxb::lasting<std::map<std::pair<dev_t, ino_t>, std::weak_ptr<FixedFile>>>();
  return m;
}

int32_t wait_values[2] = {0, 0};  // kept from iwait_, never acted on

Channel *find(const int32_t *channel) { return fileio::find_channel(channels(), channel); }

std::string_view path_of(const int32_t *channel) {
  const Channel *c = find(channel);
  return c ? std::string_view(c->file->path) : std::string_view();
}

void set(int32_t *out, int32_t v) {
  if (out != nullptr) *out = v;
}

using fileio::existing_file;  // 0, kMissing, kAmbiguous
using fileio::is_directory;
using fileio::is_regular;

void close_channel(int32_t channel) {
  auto &m = channels();
  auto it = m.find(channel);
  if (it == m.end()) return;
  FixedFile &f = *it->second.file;
  (void)f.flush();
  // The file's last channel: its entry goes, so that a host that creates
  // and removes files for hours keeps no entry for each.
  if (--f.channels == 0) {
    auto open = files_open().find(f.key);
    if (open != files_open().end() && open->second.lock().get() == &f) files_open().erase(open);
  }
  m.erase(it);
  openfiles::note_close(openfiles::Kind::fixed, channel);
}

void close_all() {
  while (!channels().empty()) close_channel(channels().begin()->first);
  files_open().clear();
  wait_values[0] = wait_values[1] = 0;
}

const bool registered = lifecycle::add("ifile", nullptr, &close_all, &close_all);

// Opens (or joins) the shared file at a resolved path.  0, kBad.
int32_t attach(const std::string &real, bool writable, bool truncate, std::shared_ptr<FixedFile> &out) {
  int flags = writable ? O_RDWR : O_RDONLY;
  if (truncate) flags |= O_CREAT | O_TRUNC;
  const int fd = fileio::open_file(real, flags);
  if (fd < 0) return kBad;
  struct stat sb;
  if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    ::close(fd);
    return kBad;
  }
  const auto key = std::make_pair(sb.st_dev, sb.st_ino);
  std::shared_ptr<FixedFile> f = files_open()[key].lock();
  if (f) {
    if (truncate) f->emptied();
    if (writable && !f->writable) {  // the shared file now needs writing
      f->fd.reset(fd);
      f->writable = true;
    } else {
      ::close(fd);
    }
  } else {
    f = std::make_shared<FixedFile>();
    f->fd.reset(fd);
    f->writable = writable;
    f->path = real;
    f->size = f->disk_size = sb.st_size;
    f->key = key;
    files_open()[key] = f;
  }
  out = std::move(f);
  return kOk;
}

int32_t take_channel(std::shared_ptr<FixedFile> file, int32_t record_length, bool writable) {
  auto &m = channels();
  const int32_t ch = fileio::lowest_free(m);
  ++file->channels;
  const std::string path = file->path;
  m[ch] = Channel{std::move(file), record_length, writable};
  openfiles::note_open(openfiles::Kind::fixed, ch, path, &close_channel);
  return ch;
}

// The record length of a transfer: the one passed, else the channel's.
int32_t length_of(const Channel &c, const int32_t *record_length) {
  return (record_length != nullptr && *record_length > 0) ? *record_length : c.record_length;
}

}  // namespace

namespace qxb::ifile {

void flush_path(const std::string &real) {
  for (auto &[ch, c] : channels())
    if (c.file->path == real) (void)c.file->flush();
}

}  // namespace qxb::ifile

using qxb::ifile::flush_path;

extern "C" {

void iopen_(int32_t *channel, const char *path, const int32_t *record_length, const int32_t *access,
            int32_t *status, size_t path_len) {
  const std::string_view given = fileio::given_name(path, path_len);
  if (auto f = fault::check("iopen_", given)) return set(status, *f);
  std::string real;
  const int32_t st = existing_file(given, real);
  if (st != kOk) return set(status, st);
  (void)byteorder::file_order();  // the process order is fixed by the first open
  const bool writable = access != nullptr && *access >= 2;
  std::shared_ptr<FixedFile> file;
  if (attach(real, writable, false, file) != kOk) return set(status, kBad);
  set(channel, take_channel(std::move(file), record_length ? *record_length : 0, writable));
  set(status, kOk);
}

void icreat_(int32_t *channel, const char *path, const int32_t *record_length, int32_t *status,
             size_t path_len) {
  const std::string_view given = fileio::given_name(path, path_len);
  if (auto f = fault::check("icreat_", given)) return set(status, *f);
  if (given.empty()) return set(status, kMissing);
  std::string real;
  if (const int32_t st = fileio::create_target(given, real); st != kOk) return set(status, st);
  if (is_directory(real)) return set(status, kBad);
  (void)byteorder::file_order();
  std::shared_ptr<FixedFile> file;
  if (attach(real, true, true, file) != kOk) return set(status, kBad);
  set(channel, take_channel(std::move(file), record_length ? *record_length : 0, true));
  set(status, kOk);
}

void iclose_(const int32_t *channel) {
  if (channel != nullptr) close_channel(*channel);
}

void iread_(const int32_t *channel, void *buffer, const int32_t *record_length, const int32_t *record,
            int32_t *status) {
  if (auto f = fault::check("iread_", path_of(channel))) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr || record == nullptr || *record < 1 || buffer == nullptr) return set(status, kBad);
  const int32_t len = length_of(*c, record_length);
  if (len < 1) return set(status, kBad);
  set(status, c->file->read(int64_t(*record - 1) * len, len, static_cast<char *>(buffer)));
}

void iwrite_(const int32_t *channel, const void *buffer, const int32_t *record_length,
             const int32_t *record, int32_t *status) {
  if (auto f = fault::check("iwrite_", path_of(channel))) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr || record == nullptr || *record < 1 || buffer == nullptr) return set(status, kBad);
  const int32_t len = length_of(*c, record_length);
  if (len < 1) return set(status, kBad);
  if (!c->writable) return set(status, kReadOnly);
  set(status, c->file->write(int64_t(*record - 1) * len, len, static_cast<const char *>(buffer)));
}

void irecs_(const int32_t *channel, const int32_t *record_length, int32_t *count) {
  const Channel *c = find(channel);
  if (c == nullptr) return set(count, 0);
  const int32_t len = length_of(*c, record_length);
  set(count, len < 1 ? 0 : static_cast<int32_t>(std::min<int64_t>(c->file->size / len, INT32_MAX)));
}

// A run of records: from the window when it holds them all, else straight
// from the file into the caller's buffer after the window's unwritten
// bytes are written out, so that a long sequential read costs one system
// call and one copy per run and leaves the window as it was.
int32_t qxb_iread_run(int32_t channel, int32_t first, int32_t count, int32_t record_length,
                      void *buffer, int32_t *status) {
  int32_t ignored = 0;
  if (status == nullptr) status = &ignored;
  *status = kBad;
  Channel *c = find(&channel);
  if (c == nullptr || first < 1 || count < 0 || buffer == nullptr) return 0;
  const int32_t len = length_of(*c, &record_length);
  if (len < 1) return 0;
  auto *out = static_cast<char *>(buffer);
  if (fault::g_armed) {  // every record counts as its own iread_
    for (int32_t k = 0; k < count; ++k) {
      const int32_t n = first + k;
      iread_(&channel, out + int64_t(k) * len, &len, &n, status);
      if (*status != kOk) return k;
    }
    *status = kOk;
    return count;
  }
  FixedFile &f = *c->file;
  const int64_t off = int64_t(first - 1) * len;
  const int64_t whole = f.size > off ? (f.size - off) / len : 0;
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, whole));
  const int64_t bytes = int64_t(n) * len;
  if (n > 0) {
    if (f.window_at >= 0 && off >= f.window_at && off + bytes <= f.window_end()) {
      std::memcpy(out, f.window() + (off - f.window_at), static_cast<std::size_t>(bytes));
    } else if (!f.flush() || pread_some(f.fd.get(), out, static_cast<std::size_t>(bytes), off) != bytes) {
      *status = kFailed;
      return 0;
    }
  }
  *status = n == count ? kOk : kMissing;
  return n;
}

void iflush_(const int32_t *channel) {
  if (Channel *c = find(channel)) (void)c->file->flush();
}

void icopy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  const std::string_view src_given = fileio::given_name(from, from_len);
  if (auto f = fault::check("icopy_", src_given)) return set(status, *f);
  std::string src, dst;
  const int32_t st = fileio::source_and_target(src_given, fileio::given_name(to, to_len), false, src, dst);
  if (st != kOk) return set(status, st);
  flush_path(src);
  if (src == dst) return set(status, kOk);
  flush_path(dst);
  set(status, files::copy_file(src, dst));
}

void idelet_(const char *path, int32_t *status, size_t path_len) {
  const std::string_view given = fileio::given_name(path, path_len);
  if (auto f = fault::check("idelet_", given)) return set(status, *f);
  std::string real;
  const int32_t st = existing_file(given, real);
  if (st != kOk) return set(status, st);
  set(status, fileio::unlink_path(real.c_str()) == 0 ? kOk : kBad);
}

void irenam_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  const std::string_view old_given = fileio::given_name(from, from_len);
  if (auto f = fault::check("irenam_", old_given)) return set(status, *f);
  std::string src, dst;
  const int32_t st = fileio::source_and_target(old_given, fileio::given_name(to, to_len), true, src, dst);
  if (st != kOk) return set(status, st);
  flush_path(src);
  if (fileio::rename_path(src.c_str(), dst.c_str()) != 0) return set(status, kBad);
  for (auto &[ch, c] : channels())
    if (c.file->path == src) c.file->path = dst;
  set(status, kOk);
}

int32_t iexist_(const char *path, size_t path_len) {
  const std::string_view given = fileio::given_name(path, path_len);
  if (auto f = fault::check("iexist_", given)) return *f;
  std::string real;
  const int32_t st = existing_file(given, real);
  return st == kOk ? 0 : st == kAmbiguous ? -1 : 1;
}

// iwait_(wait, interval): kept; there is no waiting.
void iwait_(const int32_t *wait, const int32_t *interval) {
  wait_values[0] = wait ? *wait : 0;
  wait_values[1] = interval ? *interval : 0;
}

}  // extern "C"
