// Low-level file access shared by the file families (fixed-record files,
// variable-record stores, plain channels, memory channels, directories):
// full-length positioned transfers that ride out interruptions, opening
// with the close-on-exec flag, an owning descriptor, and the path checks
// that every routine taking a file name makes the same way.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxb::fileio {

// Writes exactly n bytes at offset off, retrying after an interruption;
// false on a failed or zero-length write.
bool pwrite_all(int fd, const void *p, std::size_t n, int64_t off);

// The steps that change a directory or a file's length, each one a crash
// point of the tests (fault.hpp) and then the system call of the same name:
// 0 or -1 with errno set.
int rename_path(const char *from, const char *to);
int unlink_path(const char *path);
int unlink_at(int dirfd, const char *name, int flags);
int make_dir(const char *path, mode_t mode);
int truncate_fd(int fd, off_t length);
// mkstemp: creates the file `pattern` names (its XXXXXX filled in place).
int make_temp(char *pattern);

// Reads exactly n bytes at offset off, retrying after an interruption;
// false on a failed read or one that meets the end of the file.
bool pread_all(int fd, void *p, std::size_t n, int64_t off);

// Reads up to n bytes at offset off: the number read (short at the end of
// the file), or -1 on a failed read.
int64_t pread_some(int fd, void *p, std::size_t n, int64_t off);

// Opens a path with `flags` plus close-on-exec (mode 0666 less the umask
// when it creates), retrying after an interruption; the descriptor or -1
// with errno set.
int open_file(const std::string &path, int flags);

// Size in bytes of an open file; -1 when it cannot be asked.
int64_t file_size(int fd);

// Whether the open file is still the one `path` names (not deleted or
// replaced since it was opened); when it is and `mode` is given, *mode
// gets the open file's permission bits.
bool still_named(int fd, const std::string &path, mode_t *mode = nullptr);

// A pattern for mkstemp naming a hidden temporary file beside `path`:
// "<directory of path>/<prefix>XXXXXX".
std::string temp_beside(const std::string &path, std::string_view prefix);

// Whether a path names a regular file / a directory (links followed).
bool is_regular(const std::string &path);
bool is_directory(const std::string &path);

// The name given in a blank-padded field, blanks trimmed at both ends.
std::string_view given_name(const char *p, std::size_t len);

// Resolves the name of an existing regular file into `real`: 0; -1 an
// empty name, a missing file or one that is not regular; -2 an ambiguous
// name.
int32_t existing_file(std::string_view given, std::string &real);

// Resolves the name of a file to create into `real`: 0; -1 an empty name
// or a missing directory; -2 an ambiguous name.
int32_t create_target(std::string_view given, std::string &real);

// Resolves the two names of a copy or a rename: `from` an existing regular
// file into `src` (as existing_file), then `to` a path to create into
// `dst`, which for a rename must not be a directory.  0; -1 no regular
// file at the source; -2 an ambiguous name; -3 the target cannot be used.
int32_t source_and_target(std::string_view from, std::string_view to, bool rename, std::string &src,
                          std::string &dst);

// The lowest channel number from 1 up that a table of channels (a map by
// number) does not use: the families number their channels this way.
template <typename Table>
int32_t lowest_free(const Table &table) {
  int32_t ch = 1;
  for (const auto &entry : table) {
    if (entry.first != ch) break;
    ++ch;
  }
  return ch;
}

// The entry of a channel in a table of channels; nullptr for a null or an
// unknown number.
template <typename Table>
typename Table::mapped_type *find_channel(Table &table, const int32_t *channel) {
  if (channel == nullptr) return nullptr;
  auto it = table.find(*channel);
  return it == table.end() ? nullptr : &it->second;
}

// An open file descriptor, closed when it goes; -1 holds none.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;

  int get() const { return fd_; }
  // Closes the descriptor held (if any) and holds `fd` instead.
  void reset(int fd = -1);
  // Gives the descriptor up without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace qxb::fileio
