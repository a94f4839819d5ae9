// Low-level file access shared by the file families (see fileio.hpp).
#include "fileio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fault.hpp"
#include "paths.hpp"
#include "qxbase/field.hpp"

namespace qxb::fileio {

namespace {

// Moves exactly n bytes at offset off with `op` (pread or pwrite), retrying
// after an interruption; false on a failure or a transfer of nothing.
template <typename Byte, typename Op>
bool transfer_all(Op op, int fd, Byte *p, std::size_t n, int64_t off) {
  // A short transfer goes round again with pointer, offset and count moved together: 100 bytes at
  // offset 512 with 60 done leaves 40 at offset 572. With n zero the loop is skipped and the
  // result is true without a system call.
  while (n > 0) {
    const ssize_t done = op(fd, p, n, off);
    if (done < 0 && errno == EINTR) continue;
    // A transfer of nothing ends the loop, because n would not shrink and the call could repeat
    // forever.
    if (done <= 0) return false;
    p += done;
    off += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

bool pwrite_all(int fd, const void *p, std::size_t n, int64_t off) {
  // Counted once per call, however many pwrite calls follow, and before the injected refusal, so a
  // refused write still counts as a step.
  fault::crash_point();
  if (fault::write_refused(fd)) {
    errno = ENOSPC;
    return false;
  }
  return transfer_all(::pwrite, fd, static_cast<const char *>(p), n, off);
}

bool pread_all(int fd, void *p, std::size_t n, int64_t off) {
  return transfer_all(::pread, fd, static_cast<char *>(p), n, off);
}

// A failure after some bytes have arrived still gives -1, not the partial count, though the buffer
// may already be partly overwritten.
int64_t pread_some(int fd, void *buf, std::size_t n, int64_t off) {
  auto *p = static_cast<char *>(buf);
  int64_t done = 0;
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, off);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    p += r;
    off += r;
    done += r;
    n -= static_cast<std::size_t>(r);
  }
  return done;
}

int rename_path(const char *from, const char *to) {
  // The count comes first because the chosen step ends the process inside crash_point, leaving the
  // old names in place. A rename that then fails has been counted all the same.
  fault::crash_point();
  return ::rename(from, to);
}

int unlink_path(const char *path) {
  fault::crash_point();
  return ::unlink(path);
}

int unlink_at(int dirfd, const char *name, int flags) {
  fault::crash_point();
  return ::unlinkat(dirfd, name, flags);
}

int make_dir(const char *path, mode_t mode) {
  fault::crash_point();
  return ::mkdir(path, mode);
}

int truncate_fd(int fd, off_t length) {
  fault::crash_point();
  return ::ftruncate(fd, length);
}

int make_temp(char *pattern) {
  fault::crash_point();
  return ::mkstemp(pattern);
}

int open_file(const std::string &path, int flags) {
  // Only an open that may create or empty a file counts as a disk change. It stands outside the
  // loop so that retries do not count again.
  if ((flags & (O_CREAT | O_TRUNC)) != 0) fault::crash_point();
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int64_t file_size(int fd) {
  struct stat sb;
  return ::fstat(fd, &sb) == 0 ? int64_t(sb.st_size) : -1;
}

bool still_named(int fd, const std::string &path, mode_t *mode) {
  struct stat mine, named;
  // Device and inode together identify a file, so a new file put under the same name compares as
  // different.
  if (::fstat(fd, &mine) != 0 || ::stat(path.c_str(), &named) != 0 || mine.st_dev != named.st_dev ||
      mine.st_ino != named.st_ino)
    return false;
  // The mask drops the file type bits and keeps the permissions with set-user-ID, set-group-ID and
  // sticky.
  if (mode != nullptr) *mode = mine.st_mode & 07777;
  return true;
}

std::string temp_beside(const std::string &path, std::string_view prefix) {
  std::string dir, name;
  paths::split(path, dir, name);
  // The root directory already ends in a slash, so it is left out here to avoid a pattern starting
  // with two.
  std::string pattern = dir == "/" ? std::string() : dir;
  pattern += '/';
  pattern += prefix;
  pattern += "XXXXXX";
  return pattern;
}

bool is_regular(const std::string &path) {
  struct stat sb;
  return ::stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

bool is_directory(const std::string &path) {
  struct stat sb;
  return ::stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

std::string_view given_name(const char *p, std::size_t len) { return trim_both(trim_field(p, len)); }

int32_t existing_file(std::string_view given, std::string &real) {
  if (given.empty()) return -1;
  const int rc = paths::resolve_existing(given, real);
  if (rc == paths::kAmbiguous) return -2;
  if (rc != paths::kResolved || !is_regular(real)) return -1;
  return 0;
}

int32_t create_target(std::string_view given, std::string &real) {
  if (given.empty()) return -1;
  const int rc = paths::resolve_for_create(given, real);
  if (rc == paths::kResolved) return 0;
  return rc == paths::kAmbiguous ? -2 : -1;
}

int32_t source_and_target(std::string_view from, std::string_view to, bool rename, std::string &src,
                          std::string &dst) {
  // The source is settled first, so when it fails dst is left untouched.
  if (const int32_t st = existing_file(from, src); st != 0) return st;
  const int32_t st = create_target(to, dst);
  if (st == -2) return -2;
  // The target's -1 becomes -3, which lets the caller tell a bad target from a missing source.
  if (st != 0 || (rename && is_directory(dst))) return -3;
  return 0;
}

void Fd::reset(int fd) {
  // Descriptor 0 is valid, so only negative values mean none. Passing the descriptor already held
  // would close it and keep its stale number.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

}  // namespace qxb::fileio
