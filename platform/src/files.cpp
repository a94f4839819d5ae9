// Plain files and files of any kind: raw byte files on numbered channels
// (the MTREE index files, the dBASE channel files), whole-file copies,
// deletes, renames, times and existence tests by name.
//
// State: the table of open plain channels (descriptor and resolved path),
// each registered with the open-file registry so that shut-down closes it
// and dirbusy_ sees it.  Channel numbers start at 1 and the lowest free one
// is reused; there is no fixed limit besides the descriptors of the process.
//
// Plain files have no header and no buffering of their own: every transfer
// is one positioned read or write, so that the bulk index build (mxfer_) and
// a memory channel over the same file always see the same bytes.
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "dates.hpp"
#include "fault.hpp"
#include "fileio.hpp"
#include "ifile.hpp"
#include "lifecycle.hpp"
#include "names.hpp"
#include "openfiles.hpp"
#include "paths.hpp"
#include "qxbase/lasting.hpp"
#include "vfile.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/names.h"

namespace qxb::files {

mode_t new_file_mode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

int32_t resolve_status(int rc) {
  if (rc == paths::kResolved) return 0;
  return rc == paths::kAmbiguous ? -2 : -1;
}

namespace {

bool write_all(int fd, const char *p, std::size_t n) {
  while (n > 0) {
    fault::crash_point();
    if (fault::write_refused(fd)) return false;
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

// Writes out what the record-file channels still hold for a file, so that a
// routine working on it by name sees every record written.
void flush_record_buffers(const std::string &real) {
  ifile::flush_path(real);
  vfile::flush_path(real);
}

int32_t copy_file(const std::string &src, const std::string &dst) {
  flush_record_buffers(src);
  struct stat sb;
  if (::stat(dst.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode)) return -3;
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return -4;
  std::string dir, name;
  paths::split(dst, dir, name);
  std::string tmp = names::join(dir, ".qxcopy.XXXXXX");
  const int out = fileio::make_temp(tmp.data());
  if (out < 0) {
    ::close(in);
    return -3;
  }
  bool ok = ::fchmod(out, new_file_mode()) == 0;
  std::vector<char> buf(1 << 16);
  while (ok) {
    const ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    ok = write_all(out, buf.data(), static_cast<std::size_t>(r));
  }
  ok = (::close(out) == 0) && ok;
  ::close(in);
  if (ok && fileio::rename_path(tmp.c_str(), dst.c_str()) == 0) return 0;
  fileio::unlink_path(tmp.c_str());
  return -4;
}

}  // namespace qxb::files

namespace {

using namespace qxb;

struct Plain {
  int fd = -1;
  std::string path;
};

std::map<int32_t, Plain> &plains() {
  static std::map<int32_t, Plain> &m = qxb::lasting<std::map<int32_t, Plain>>();
  return m;
}

int32_t mwait_values[2] = {0, 0};  // kept from mwait_, never acted on

void close_plain(int32_t channel) {
  auto &m = plains();
  auto it = m.find(channel);
  if (it == m.end()) return;
  ::close(it->second.fd);
  m.erase(it);
  openfiles::note_close(openfiles::Kind::plain, channel);
}

void reset_plains() {
  while (!plains().empty()) close_plain(plains().begin()->first);
  mwait_values[0] = mwait_values[1] = 0;
}

const bool registered = lifecycle::add("files", nullptr, &reset_plains, &reset_plains);

int32_t take_channel(int fd, std::string path) {
  auto &m = plains();
  const int32_t ch = fileio::lowest_free(m);
  m[ch] = Plain{fd, path};
  openfiles::note_open(openfiles::Kind::plain, ch, std::move(path), &close_plain);
  return ch;
}

Plain *find_plain(const int32_t *channel) { return fileio::find_channel(plains(), channel); }

// Resolves an existing regular file: 0, -1 missing or not plain, -2
// ambiguous.
using fileio::existing_file;
using fileio::is_directory;
using fileio::is_regular;

// One transfer of n bytes at byte offset off (direction 1 write, 2 read).
int32_t transfer(const int32_t *channel, const int32_t *direction, int64_t off, int64_t n,
                 void *buffer) {
  Plain *pl = find_plain(channel);
  if (pl == nullptr || direction == nullptr || off < 0 || n < 0 || (n > 0 && buffer == nullptr))
    return -3;
  const auto len = static_cast<std::size_t>(n);
  if (*direction == 1) return fileio::pwrite_all(pl->fd, buffer, len, off) ? 0 : -2;
  if (*direction != 2) return -3;
  return fileio::pread_all(pl->fd, buffer, len, off) ? 0 : -1;  // -1: past the end, or a failed read
}

int32_t exist_regular(std::string_view given, const char *routine) {
  if (auto f = fault::check(routine, given)) return *f;
  std::string real;
  const int32_t st = existing_file(given, real);
  return st == 0 ? 0 : st == -2 ? -1 : 1;
}

int32_t copy_named(std::string_view from, std::string_view to, const char *routine) {
  if (auto f = fault::check(routine, from)) return *f;
  std::string src, dst;
  if (const int32_t st = fileio::source_and_target(from, to, false, src, dst); st != 0) return st;
  if (src == dst) return 0;
  return files::copy_file(src, dst);
}

int32_t delete_named(std::string_view given, const char *routine) {
  if (auto f = fault::check(routine, given)) return *f;
  std::string real;
  if (const int32_t st = existing_file(given, real); st != 0) return st;
  return fileio::unlink_path(real.c_str()) == 0 ? 0 : -3;
}

int32_t rename_named(std::string_view from, std::string_view to) {
  if (auto f = fault::check("mrenam_", from)) return *f;
  std::string src, dst;
  if (const int32_t st = fileio::source_and_target(from, to, true, src, dst); st != 0) return st;
  files::flush_record_buffers(src);
  if (dst == src) {
    // Only the case changes: the new name as the caller wrote it.
    std::string dir, name;
    paths::split(dst, dir, name);
    dst = names::join(dir, names::last_part(to));
  }
  if (fileio::rename_path(src.c_str(), dst.c_str()) == 0) return 0;
  if (errno != EXDEV) return -3;
  // Another file system: a whole copy first, the old file removed after it.
  if (files::copy_file(src, dst) != 0) return -3;
  return fileio::unlink_path(src.c_str()) == 0 ? 0 : -3;
}

int32_t touch_named(std::string_view given) {
  if (auto f = fault::check("mtouch_", given)) return *f;
  std::string real;
  if (given.empty()) return -1;
  if (const int32_t st = files::resolve_status(paths::resolve_existing(given, real)); st != 0) return st;
  // The layer's clock, so that a test's clock offset moves file times too.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now().time_since_epoch()).count();
  struct timespec t[2];
  t[0].tv_sec = t[1].tv_sec = static_cast<time_t>(ns / 1000000000);
  t[0].tv_nsec = t[1].tv_nsec = static_cast<long>(ns % 1000000000);
  return ::utimensat(AT_FDCWD, real.c_str(), t, 0) == 0 ? 0 : -3;
}

// "?" one character, "*" any run; both texts already upper-cased.
bool wild_match(std::string_view pat, std::string_view s) {
  std::size_t p = 0, i = 0, star = std::string_view::npos, mark = 0;
  while (i < s.size()) {
    if (p < pat.size() && (pat[p] == '?' || pat[p] == s[i])) {
      ++p;
      ++i;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = i;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

bool stat_of(std::string_view given, struct stat &sb) {
  std::string real;
  if (given.empty() || paths::resolve_existing(given, real) != paths::kResolved) return false;
  return ::stat(real.c_str(), &sb) == 0;
}

}  // namespace

extern "C" {

// mopen_(channel out, path, access 1 read / 2 update, status out).
// Status, in the order of the checks: an injected failure; -1 the path is
// blank, missing or not a plain file; -2 ambiguous; -3 bad access or the
// system refused.  On failure the channel is left untouched.
void mopen_(int32_t *channel, const char *path, const int32_t *access, int32_t *status,
            size_t path_len) {
  const auto given = fileio::given_name(path, path_len);
  if (auto f = fault::check("mopen_", given)) {
    *status = *f;
    return;
  }
  std::string real;
  if (const int32_t st = existing_file(given, real); st != 0) {
    *status = st;
    return;
  }
  if (access == nullptr || (*access != 1 && *access != 2)) {
    *status = -3;
    return;
  }
  const int fd = ::open(real.c_str(), (*access == 1 ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) {
    *status = -3;
    return;
  }
  *channel = take_channel(fd, real);
  *status = 0;
}

// mcreat_(channel out, path, status out): an empty plain file open for
// update, replacing a file of that name (or of that name ignoring case).
// Status: injected; -1 blank path, missing directory or a directory at the
// path; -2 ambiguous; -3 refused.
void mcreat_(int32_t *channel, const char *path, int32_t *status, size_t path_len) {
  const auto given = fileio::given_name(path, path_len);
  if (auto f = fault::check("mcreat_", given)) {
    *status = *f;
    return;
  }
  std::string real;
  if (const int32_t st = fileio::create_target(given, real); st != 0) {
    *status = st;
    return;
  }
  if (is_directory(real)) {
    *status = -1;
    return;
  }
  fault::crash_point();
  const int fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *status = -3;
    return;
  }
  *channel = take_channel(fd, real);
  *status = 0;
}

// mclose_(channel): closes and frees the channel; an unknown one is ignored.
void mclose_(const int32_t *channel) {
  if (channel != nullptr) close_plain(*channel);
}

// mxfer_(channel, direction, position, count, buffer, status): 16-bit units.
// Status: injected; -3 bad channel, direction, position (below 1) or count;
// -1 a read past the end or a failed read; -2 a failed write.
void mxfer_(const int32_t *channel, const int32_t *direction, const int32_t *position,
            const int32_t *count, void *buffer, int32_t *status) {
  if (auto f = fault::check("mxfer_", find_plain(channel) ? find_plain(channel)->path : "")) {
    *status = *f;
    return;
  }
  if (position == nullptr || count == nullptr || *position < 1) {
    *status = -3;
    return;
  }
  *status = transfer(channel, direction, (int64_t{*position} - 1) * 2, int64_t{*count} * 2, buffer);
}

// mxferb_(channel, direction, position, count, buffer, status): as mxfer_
// with byte positions from 1 and byte counts.
void mxferb_(const int32_t *channel, const int32_t *direction, const int32_t *position,
             const int32_t *count, void *buffer, int32_t *status) {
  if (auto f = fault::check("mxferb_", find_plain(channel) ? find_plain(channel)->path : "")) {
    *status = *f;
    return;
  }
  if (position == nullptr || count == nullptr || *position < 1) {
    *status = -3;
    return;
  }
  *status = transfer(channel, direction, int64_t{*position} - 1, int64_t{*count}, buffer);
}

// mflush_(channel): the channel's data written through to the device; an
// unknown channel is ignored.
void mflush_(const int32_t *channel) {
  if (Plain *pl = find_plain(channel)) ::fdatasync(pl->fd);
}

// mexist_(path): 0 a plain file exists; 1 not (or blank, or a directory);
// -1 the name is ambiguous.
int32_t mexist_(const char *path, size_t path_len) { return exist_regular(fileio::given_name(path, path_len), "mexist_"); }

// aexist_(path): as mexist_.
int32_t aexist_(const char *path, size_t path_len) { return exist_regular(fileio::given_name(path, path_len), "aexist_"); }

// mcopy_(from, to, status): status injected; -1 the source is missing or
// not plain; -2 ambiguous (either name); -3 the target cannot be made; -4 a
// failed read or write (the target is then as it was).
void mcopy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  *status = copy_named(fileio::given_name(from, from_len), fileio::given_name(to, to_len), "mcopy_");
}

int32_t mcopyC(const char *from, const char *to) {
  return copy_named(trim_both(cstr(from)), trim_both(cstr(to)), "mcopy_");
}

// acopy_(from, to, status): as mcopy_ for a file of any inner format.
void acopy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  *status = copy_named(fileio::given_name(from, from_len), fileio::given_name(to, to_len), "acopy_");
}

// mdelet_(path, status): status injected; -1 missing or not plain; -2
// ambiguous; -3 refused.
void mdelet_(const char *path, int32_t *status, size_t path_len) {
  *status = delete_named(fileio::given_name(path, path_len), "mdelet_");
}

// adelet_(path, status): as mdelet_.
void adelet_(const char *path, int32_t *status, size_t path_len) {
  *status = delete_named(fileio::given_name(path, path_len), "adelet_");
}

// mrenam_(from, to, status): status injected; -1 the old file is missing or
// not plain; -2 ambiguous; -3 the new path cannot be used or refused.  A
// file at the new path is replaced.
void mrenam_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  *status = rename_named(fileio::given_name(from, from_len), fileio::given_name(to, to_len));
}

int32_t mrenamC(const char *from, const char *to) {
  return rename_named(trim_both(cstr(from)), trim_both(cstr(to)));
}

// mtouch_(path): injected; -1 missing; -2 ambiguous; -3 refused; else 0.
int32_t mtouch_(const char *path, size_t path_len) { return touch_named(fileio::given_name(path, path_len)); }
int32_t mtouchC(const char *path) { return touch_named(trim_both(cstr(path))); }

// molder_(first, second): logical, see files.h.
int32_t molder_(const char *first, const char *second, size_t first_len, size_t second_len) {
  struct stat a, b;
  const bool has_a = stat_of(fileio::given_name(first, first_len), a);
  const bool has_b = stat_of(fileio::given_name(second, second_len), b);
  if (!has_b) return logical(false);
  if (!has_a) return logical(true);
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return logical(a.st_mtim.tv_sec < b.st_mtim.tv_sec);
  return logical(a.st_mtim.tv_nsec < b.st_mtim.tv_nsec);
}

// mwait_(a, b): the values are kept; no waiting, no locks.
void mwait_(const int32_t *a, const int32_t *b) {
  mwait_values[0] = a ? *a : 0;
  mwait_values[1] = b ? *b : 0;
}

// mwldrm_(pattern): the number of plain files deleted; 0 when the pattern's
// directory holds a wildcard, is missing or ambiguous.
int32_t mwldrm_(const char *pattern, size_t pattern_len) {
  const std::string pat = names::slashes(fileio::given_name(pattern, pattern_len));
  if (fault::check("mwldrm_", pat)) return 0;
  const std::string dir = names::dir_part(pat);
  const std::string last = upper_copy(names::last_part(pat));
  if (last.empty() || dir.find_first_of("*?") != std::string::npos) return 0;
  std::string real;
  if (paths::resolve_existing(dir.empty() ? names::current_dir() : dir, real) != paths::kResolved)
    return 0;
  const int dfd = ::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  std::vector<std::string> victims;
  if (DIR *d = ::fdopendir(::dup(dfd))) {
    while (dirent *e = ::readdir(d)) {
      struct stat sb;
      if (!wild_match(last, upper_copy(e->d_name))) continue;
      if (::fstatat(dfd, e->d_name, &sb, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(sb.st_mode))
        victims.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  int32_t n = 0;
  for (const auto &v : victims)
    if (fileio::unlink_at(dfd, v.c_str(), 0) == 0) ++n;
  ::close(dfd);
  return n;
}

// mrklog_(cover, line): appends the line to the coverage's log file.
void mrklog_(const char *cover, const char *line, size_t cover_len, size_t line_len) {
  char path[1024];
  const int32_t code = 31;
  aname_(cover, path, &code, cover_len, sizeof path);
  const std::string_view p = trim_field(path, sizeof path);
  std::string real;
  if (p.empty() || fileio::create_target(p, real) != 0) return;
  fault::crash_point();
  const int fd = ::open(real.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  std::string l(trim_field(line, line_len));
  l += '\n';
  fault::crash_point();
  if (::write(fd, l.data(), l.size()) < 0) {
    // No status to report: the log line is lost, the coverage is intact.
  }
  ::close(fd);
}

// statf_(path, words[13] out, status out): status injected; -1 missing;
// -2 ambiguous.  The words are left untouched on failure.
void statf_(const char *path, int32_t *words, int32_t *status, size_t path_len) {
  const auto given = fileio::given_name(path, path_len);
  if (auto f = fault::check("statf_", given)) {
    *status = *f;
    return;
  }
  std::string real;
  int32_t st = given.empty() ? -1 : files::resolve_status(paths::resolve_existing(given, real));
  struct stat sb;
  if (st == 0 && ::stat(real.c_str(), &sb) != 0) st = -1;
  *status = st;
  if (st != 0) return;
  const int64_t v[13] = {static_cast<int64_t>(sb.st_dev),  static_cast<int64_t>(sb.st_ino),
                         static_cast<int64_t>(sb.st_mode), static_cast<int64_t>(sb.st_nlink),
                         static_cast<int64_t>(sb.st_uid),  static_cast<int64_t>(sb.st_gid),
                         static_cast<int64_t>(sb.st_rdev), static_cast<int64_t>(sb.st_size),
                         static_cast<int64_t>(sb.st_atime), static_cast<int64_t>(sb.st_mtime),
                         static_cast<int64_t>(sb.st_ctime), static_cast<int64_t>(sb.st_blksize),
                         static_cast<int64_t>(sb.st_blocks)};
  for (int i = 0; i < 13; ++i) words[i] = static_cast<int32_t>(v[i]);
}

// kmpfnm_(a, b): 0 the same file, 1 different.
int32_t kmpfnm_(const char *a, const char *b, size_t a_len, size_t b_len) {
  const auto pa = fileio::given_name(a, a_len), pb = fileio::given_name(b, b_len);
  struct stat sa, sb;
  if (stat_of(pa, sa) && stat_of(pb, sb)) return (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) ? 0 : 1;
  return upper_copy(paths::normalize(pa)) == upper_copy(paths::normalize(pb)) ? 0 : 1;
}

// setacl_(path): an injected failure, else 0; the permissions stay as the
// umask made them.
int32_t setacl_(const char *path, size_t path_len) {
  if (auto f = fault::check("setacl_", fileio::given_name(path, path_len))) return *f;
  return 0;
}

}  // extern "C"
