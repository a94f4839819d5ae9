// Scratch names and scratch channels.
//
// State: the private scratch directory of the process (made with mkdtemp
// below $TMPDIR or /tmp, mode 0700, on first use; removed with everything in
// it at baseendC, at a test reset and at exit, by the process that made
// it), a counter for the names made in it, and the table of anonymous
// sequential scratches (records held in memory: the only caller writes a
// few records of 36 words).
//
// Every fresh name is reserved by creating an empty file with O_EXCL, so no
// two callers get one name and nothing is ever created through a name that
// someone else planted; names beside a caller's path (gennam_, gennam2_)
// start from a number drawn from the process id and the clock and count up
// until an exclusive create succeeds.
#include "scratch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "fault.hpp"
#include "fileio.hpp"
#include "files.hpp"
#include "lifecycle.hpp"
#include "names.hpp"
#include "openfiles.hpp"
#include "paths.hpp"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxbase/testing_names.hpp"

namespace {

using namespace qxb;

constexpr int kNameDigits = 5;       // prefix + five digits ("TQP04711")
constexpr int kNameRange = 100000;   // 10^kNameDigits
constexpr int kNameAttempts = 1000;  // exclusive creates tried before giving up

struct Scratch {
  std::vector<std::vector<int32_t>> records;
  std::size_t next = 0;
};

struct State {
  std::string dir;        // the scratch directory, "" while none is made
  pid_t owner = 0;        // the process that made it
  unsigned counter = 0;   // names made in it
  bool at_exit = false;   // removal at exit registered
  std::map<int32_t, Scratch> scratches;
};

State &st() {
  static State &s = qxb::lasting<State>();
  return s;
}

void remove_scratch_dir() {
  State &s = st();
  if (!s.dir.empty() && s.owner == ::getpid()) files::remove_directory(s.dir);
  s.dir.clear();
  s.counter = 0;
}

void close_scratch(int32_t handle) {
  if (st().scratches.erase(handle) > 0) openfiles::note_close(openfiles::Kind::scratch, handle);
}

void end_scratch() {
  while (!st().scratches.empty()) close_scratch(st().scratches.begin()->first);
  remove_scratch_dir();
}

const bool registered = lifecycle::add("scratch", nullptr, &end_scratch, &end_scratch);

// Creates path exclusively; true when this call made it.
bool reserve(const std::string &path) {
  fault::crash_point();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

unsigned start_number() {
  const auto t = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<unsigned>((static_cast<unsigned long long>(t) ^ (static_cast<unsigned>(::getpid()) * 2654435761u)) %
                               kNameRange);
}

// A new file named prefix + five digits in the resolved directory dir.
std::string fresh_beside(const std::string &dir, std::string_view prefix) {
  unsigned n = start_number();
  for (int i = 0; i < kNameAttempts; ++i, n = (n + 1) % kNameRange) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*u", kNameDigits, n);
    const std::string p = names::join(dir, std::string(prefix) + digits);
    if (reserve(p)) return p;
    if (errno != EEXIST) return {};
  }
  return {};
}

// The directory in which gennam_/gennam2_ make their names: path itself
// when it is a directory, else its directory; a trailing "*" component is
// ignored; a blank path is the current directory.  "" when missing.
std::string name_dir(std::string_view path) {
  std::string p = names::slashes(path);
  if (p == "*") p.clear();
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, "/*") == 0) p.resize(p.size() - 2);
  if (p.empty()) return names::current_dir();
  std::string real;
  if (paths::resolve_existing(p, real) == paths::kResolved) {
    if (fileio::is_directory(real)) return real;
  }
  std::string dir = names::dir_part(paths::normalize(p));
  if (paths::resolve_existing(dir, real) != paths::kResolved) return {};
  return fileio::is_directory(real) ? real : std::string();
}

// gennam2_ without its output field: status and the name.
int32_t make_beside(std::string_view path, std::string_view prefix, std::string &name) {
  if (auto f = fault::check("gennam2_", path)) return *f;
  if (!prefix.empty() && !names::plain_name(prefix)) return -3;  // a prefix must not leave the directory
  const std::string dir = name_dir(path);
  if (dir.empty()) return -1;
  name = fresh_beside(dir, prefix.empty() ? std::string_view("qx") : prefix);
  return name.empty() ? -3 : 0;
}

}  // namespace

namespace qxb::scratch {

std::string directory() {
  State &s = st();
  if (!s.dir.empty() && s.owner == ::getpid()) return s.dir;
  const char *tmp = std::getenv("TMPDIR");
  std::string tmpl = names::join(tmp != nullptr && *tmp == '/' ? tmp : "/tmp", "qxbase.XXXXXX");
  if (::mkdtemp(tmpl.data()) == nullptr) return {};
  ::chmod(tmpl.c_str(), 0700);
  s.dir = tmpl;
  s.owner = ::getpid();
  s.counter = 0;
  if (!s.at_exit) {
    std::atexit(&remove_scratch_dir);
    s.at_exit = true;
  }
  return s.dir;
}

std::string fresh_file(const char *prefix) {
  const std::string dir = directory();
  if (dir.empty()) return {};
  for (int i = 0; i < kNameAttempts; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%06u", prefix, ++st().counter);
    const std::string p = names::join(dir, name);
    if (reserve(p)) return p;
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace qxb::scratch

namespace qxb::testing {

std::string scratch_directory() { return st().dir; }

}  // namespace qxb::testing

extern "C" {

// scrnam_(name out): a fresh scratch file (reserved empty); blank when the
// scratch directory cannot be made or the name does not fit the field.
void scrnam_(char *name, size_t name_len) {
  if (fault::check("scrnam_")) {
    blank_field(name, name_len);
    return;
  }
  const std::string p = scratch::fresh_file("sc");
  if (p.empty() || p.size() > name_len) {
    if (!p.empty()) fileio::unlink_path(p.c_str());
    blank_field(name, name_len);
    return;
  }
  put_field(name, name_len, p);
}

// scrnamC(name out, length): the name NUL-terminated within length bytes;
// 0, or -1 (empty name) on failure.
int32_t scrnamC(char *name, int32_t length) {
  if (name == nullptr || length <= 0) return -1;
  if (fault::check("scrnam_")) {
    name[0] = '\0';
    return -1;
  }
  const std::string p = scratch::fresh_file("sc");
  if (p.empty() || !put_cstr(name, static_cast<std::size_t>(length), p)) {
    if (!p.empty()) fileio::unlink_path(p.c_str());
    name[0] = '\0';
    return -1;
  }
  return 0;
}

// gennam_(dir, prefix, name out): a new empty file in the directory; blank
// when the directory is missing, no name can be reserved or the name does
// not fit.
void gennam_(const char *dir, const char *prefix, char *name, size_t dir_len, size_t prefix_len,
             size_t name_len) {
  const auto d = fileio::given_name(dir, dir_len);
  if (fault::check("gennam_", d)) {
    blank_field(name, name_len);
    return;
  }
  const std::string where = name_dir(d);
  const auto pre = fileio::given_name(prefix, prefix_len);
  const bool ok = !where.empty() && (pre.empty() || names::plain_name(pre));
  const std::string p = ok ? fresh_beside(where, pre.empty() ? "qx" : pre) : std::string();
  if (p.empty() || p.size() > name_len) {
    if (!p.empty()) fileio::unlink_path(p.c_str());
    blank_field(name, name_len);
    return;
  }
  put_field(name, name_len, p);
}

// gennam2_(path, prefix, name out, status out): status injected; -3 a
// prefix that is not a plain name; -1 the directory is missing; -3 no name
// could be reserved; -2 the name does not
// fit the field (nothing is left reserved then).
void gennam2_(const char *path, const char *prefix, char *name, int32_t *status, size_t path_len,
              size_t prefix_len, size_t name_len) {
  std::string p;
  int32_t s = make_beside(fileio::given_name(path, path_len), fileio::given_name(prefix, prefix_len), p);
  if (s == 0 && p.size() > name_len) {
    fileio::unlink_path(p.c_str());
    s = -2;
  }
  if (s == 0)
    put_field(name, name_len, p);
  else
    blank_field(name, name_len);
  *status = s;
}

// gennam2C(path, prefix, name out (QXB_PATH_BUFFER)): the status of gennam2_.
int32_t gennam2C(const char *path, const char *prefix, char *name) {
  std::string p;
  int32_t s = make_beside(trim_both(cstr(path)), trim_both(cstr(prefix)), p);
  if (s == 0 && !put_cstr(name, QXB_PATH_BUFFER, p)) {
    fileio::unlink_path(p.c_str());
    s = -2;
  }
  if (s != 0 && name != nullptr) name[0] = '\0';
  return s;
}

// mixxnm_(set, member, path out): the member's file in the scratch
// directory; blank when it cannot be made or does not fit.
void mixxnm_(const int32_t *set, const int32_t *member, char *path, size_t path_len) {
  const std::string dir = scratch::directory();
  if (dir.empty() || set == nullptr || member == nullptr) {
    blank_field(path, path_len);
    return;
  }
  char name[64];
  std::snprintf(name, sizeof name, "mix%d_%d", static_cast<int>(*set), static_cast<int>(*member));
  const std::string p = names::join(dir, name);
  if (p.size() > path_len)
    blank_field(path, path_len);
  else
    put_field(path, path_len, p);
}

// scrget_(handle out): a new empty scratch; -1 when one cannot be made.
void scrget_(int32_t *handle) {
  if (fault::check("scrget_")) {
    *handle = -1;
    return;
  }
  auto &m = st().scratches;
  int32_t h = 1;
  for (const auto &[k, v] : m) {
    if (k != h) break;
    ++h;
  }
  m[h] = Scratch{};
  openfiles::note_open(openfiles::Kind::scratch, h, std::string(), &close_scratch);
  *handle = h;
}

// bwrite_(handle, buffer, length): appends a record of length words; a bad
// handle or a negative length is ignored.
void bwrite_(const int32_t *handle, const int32_t *buffer, const int32_t *length) {
  if (handle == nullptr || length == nullptr || *length < 0) return;
  auto it = st().scratches.find(*handle);
  if (it == st().scratches.end()) return;
  it->second.records.emplace_back(buffer, buffer + *length);
}

// brewnd_(handle): the next bread_ reads the first record.
void brewnd_(const int32_t *handle) {
  if (handle == nullptr) return;
  auto it = st().scratches.find(*handle);
  if (it != st().scratches.end()) it->second.next = 0;
}

// bread_(handle, buffer out, length, status out): status injected; -2 a bad
// handle; -1 at the end.
void bread_(const int32_t *handle, int32_t *buffer, const int32_t *length, int32_t *status) {
  if (auto f = fault::check("bread_")) {
    *status = *f;
    return;
  }
  auto it = handle ? st().scratches.find(*handle) : st().scratches.end();
  if (it == st().scratches.end() || length == nullptr || *length < 0) {
    *status = -2;
    return;
  }
  Scratch &s = it->second;
  if (s.next >= s.records.size()) {
    *status = -1;
    return;
  }
  const auto &r = s.records[s.next++];
  for (int32_t i = 0; i < *length; ++i)
    buffer[i] = static_cast<std::size_t>(i) < r.size() ? r[static_cast<std::size_t>(i)] : 0;
  *status = 0;
}

// scrgiv_(handle): releases the scratch and its records.
void scrgiv_(const int32_t *handle) {
  if (handle != nullptr) close_scratch(*handle);
}

}  // extern "C"

int qxb_scratch_create(const char *path) {
  if (path == nullptr || *path == '\0' || qxb::fault::check("qxb_scratch_create", path)) return -1;
  qxb::fault::crash_point();
  int fd;
  do {
    fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void qxb_scratch_remove(const char *path) {
  if (path != nullptr && *path != '\0') (void)qxb::fileio::unlink_path(path);
}
