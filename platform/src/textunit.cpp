// Text units: a pool of numbered connections to text files that callers read
// and write a line at a time (generate files, database definition files,
// listing scratches, item description files), and the registry of the text
// files that the library holds open.
//
// State: the unit pool (kUnits units numbered from kFirstUnit; a unit is
// free, taken, or taken and connected), per connected unit the descriptor,
// the resolved path, the position of the next line, the starts of the lines
// passed since the last rewind (for backspace) and a read-ahead buffer; and
// the list of registrations made with isopenfile_.  Lines are written
// through at once, so each write's status is that of the write itself.
//
// The connection behaves like a sequential formatted file: a line written
// becomes the last line (the file is cut after it when it was written in
// the middle), reading past the last line reports the end of file once and
// a backspace after it returns to the end of the data, so that "read to the
// end, step back, write" appends.  Lines are written with LF; one trailing
// CR is dropped on reading.  A new file is created exclusively with
// O_NOFOLLOW after any entry at its path is removed, so a symbolic link
// planted there is never followed; it gets 0666 less the umask.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "fault.hpp"
#include "fileio.hpp"
#include "lifecycle.hpp"
#include "openfiles.hpp"
#include "paths.hpp"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/testing_names.hpp"
#include "qxbase/textunit.h"

namespace {

using namespace qxb;

constexpr int32_t kFirstUnit = 10;          // units 10..99: clear of the standard units 5 and 6
constexpr std::size_t kUnits = 90;          // size of the pool
constexpr std::size_t kReadAhead = 1 << 16;  // bytes read at a time

struct Unit {
  bool taken = false;
  int fd = -1;  // -1 while not connected
  std::string path;
  int32_t mode = 0;
  off_t pos = 0;   // start of the next line
  off_t size = 0;  // length of the file, pending writes included
  bool at_eof = false;
  bool tail_open = false;  // the file's last line has no LF yet
  std::vector<off_t> starts;
  std::string rbuf;  // bytes of the file from rstart
  off_t rstart = 0;
  std::string wbuf;  // bytes to be written at wstart
  off_t wstart = 0;
  std::string lbuf;  // a line read that does not lie whole in rbuf
  bool failed = false;  // a write failed; reported by the next write
};

std::array<Unit, kUnits> &units() {
  static std::array<Unit, kUnits> &u = qxb::lasting<std::array<Unit, kUnits>>();
  return u;
}

std::vector<testing::TextFile> &registrations() {
  static std::vector<testing::TextFile> &r = qxb::lasting<std::vector<testing::TextFile>>();
  return r;
}

Unit *find_unit(const int32_t *unit) {
  if (unit == nullptr || *unit < kFirstUnit || *unit >= kFirstUnit + static_cast<int32_t>(kUnits))
    return nullptr;
  Unit &u = units()[static_cast<std::size_t>(*unit - kFirstUnit)];
  return u.taken ? &u : nullptr;
}

Unit *connected(const int32_t *unit) {
  Unit *u = find_unit(unit);
  return (u != nullptr && u->fd >= 0) ? u : nullptr;
}

// Writes n bytes at off; false (and the unit failed) when the disk takes
// them not.
bool write_out(Unit &u, const char *p, std::size_t n, off_t off) {
  while (n > 0) {
    fault::crash_point();
    if (fault::write_refused(u.fd)) {
      u.failed = true;
      break;
    }
    const ssize_t w = ::pwrite(u.fd, p, n, off);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      u.failed = true;
      break;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
    off += w;
  }
  return !u.failed;
}

bool flush(Unit &u) {
  if (!u.wbuf.empty()) write_out(u, u.wbuf.data(), u.wbuf.size(), u.wstart);
  u.wbuf.clear();
  return !u.failed;
}

void disconnect(Unit &u, int32_t number) {
  if (u.fd < 0) return;
  flush(u);
  ::close(u.fd);
  const bool taken = u.taken;
  u = Unit{};
  u.taken = taken;
  openfiles::note_close(openfiles::Kind::text, number);
}

void close_connection(int32_t number) {
  if (Unit *u = connected(&number)) disconnect(*u, number);
}

void reset_units() {
  for (std::size_t i = 0; i < kUnits; ++i) {
    disconnect(units()[i], kFirstUnit + static_cast<int32_t>(i));
    units()[i] = Unit{};
  }
  registrations().clear();
}

const bool registered = lifecycle::add("textunit", nullptr, &reset_units, &reset_units);

// The next line from u.pos: 0 and the line (without its LF), -1 at the end
// of the file, -2 a read error.
int32_t next_line(Unit &u, std::string &line, off_t &next) {
  line.clear();
  off_t from = u.pos;
  if (from >= u.size) return -1;
  for (;;) {
    if (from < u.rstart || from >= u.rstart + static_cast<off_t>(u.rbuf.size())) {
      u.rbuf.resize(kReadAhead);
      ssize_t r;
      do r = ::pread(u.fd, u.rbuf.data(), kReadAhead, from);
      while (r < 0 && errno == EINTR);
      if (r < 0) {
        u.rbuf.clear();
        return -2;
      }
      u.rbuf.resize(static_cast<std::size_t>(r));
      u.rstart = from;
      if (r == 0) {
        next = from;
        return 0;
      }
    }
    const std::size_t at = static_cast<std::size_t>(from - u.rstart);
    const std::size_t nl = u.rbuf.find('\n', at);
    if (nl != std::string::npos) {
      line.append(u.rbuf, at, nl - at);
      next = u.rstart + static_cast<off_t>(nl) + 1;
      return 0;
    }
    line.append(u.rbuf, at, std::string::npos);
    from = u.rstart + static_cast<off_t>(u.rbuf.size());
    if (from >= u.size) {
      next = from;
      return 0;
    }
  }
}

// The next line as a view: where it lies whole in the read-ahead buffer,
// there; otherwise gathered in u.lbuf.  Valid until the next call on u.
int32_t next_line_view(Unit &u, std::string_view &line, off_t &next) {
  const off_t from = u.pos;
  if (from >= u.size) return -1;
  if (from >= u.rstart && from < u.rstart + static_cast<off_t>(u.rbuf.size())) {
    const std::size_t at = static_cast<std::size_t>(from - u.rstart);
    const void *nl = std::memchr(u.rbuf.data() + at, '\n', u.rbuf.size() - at);
    if (nl != nullptr) {
      const std::size_t end = static_cast<std::size_t>(static_cast<const char *>(nl) - u.rbuf.data());
      line = std::string_view(u.rbuf.data() + at, end - at);
      next = u.rstart + static_cast<off_t>(end) + 1;
      return 0;
    }
  }
  const int32_t st = next_line(u, u.lbuf, next);
  line = u.lbuf;
  return st;
}

// The next line for a reader (what is written goes out first): 0 and its
// text, its LF and one trailing CR dropped, valid until the next call on
// u, the unit past it; -1 the end of the file; -2 not connected or a read
// error.
int32_t read_line(Unit *u, std::string_view &text) {
  if (u == nullptr || !flush(*u)) return -2;
  off_t next = 0;
  const int32_t st = next_line_view(*u, text, next);
  if (st == -1) u->at_eof = true;
  if (st != 0) return st;
  u->starts.push_back(u->pos);
  u->pos = next;
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return 0;
}

// Writes text as the file's new last data: a line (an LF added) or, when
// line is false, text whose lines end with LF already (an unterminated end
// is the file's last line so far).  Written through at once, so that a
// failed write is reported by the call that made it, never lost at a close
// that has no status.  0; -2 not connected for writing or a failed write.
int32_t put_text(Unit *u, std::string_view text, bool line) {
  if (u == nullptr || u->mode == QXB_LUN_READ || u->failed) return -2;
  if (u->pos < u->size) {  // a line written in the middle becomes the last
    if (!flush(*u) || fileio::truncate_fd(u->fd, u->pos) != 0) return -2;
    u->size = u->pos;
    u->rbuf.clear();
    u->tail_open = false;
  }
  if (u->wbuf.empty()) u->wstart = u->pos;
  const std::size_t before = u->wbuf.size();
  if (u->tail_open) {
    u->wbuf += '\n';  // end the unterminated last line first
    u->tail_open = false;
  }
  const off_t at = u->pos + static_cast<off_t>(u->wbuf.size() - before);  // where text starts
  u->starts.push_back(at);
  bool ok = true;
  if (line) {
    u->wbuf.append(text);
    u->wbuf += '\n';
    ok = flush(*u);
    u->pos = at + static_cast<off_t>(text.size()) + 1;
  } else {
    // A block of lines goes out from the caller's text, not copied.
    ok = flush(*u) && write_out(*u, text.data(), text.size(), at);
    u->tail_open = !text.empty() && text.back() != '\n';
    u->pos = at + static_cast<off_t>(text.size());
  }
  u->size = u->pos;
  u->at_eof = false;
  u->rbuf.clear();
  return ok ? 0 : -2;
}

int32_t open_file(Unit &u, std::string_view given, int32_t mode) {
  std::string real;
  if (mode == QXB_LUN_NEW) {
    const int rc = paths::resolve_for_create(given, real);
    if (rc != paths::kResolved) return rc == paths::kAmbiguous ? -3 : -2;
    struct stat sb;
    if (::lstat(real.c_str(), &sb) == 0) {
      if (S_ISDIR(sb.st_mode)) return -2;
      if (fileio::unlink_path(real.c_str()) != 0) return -4;
    }
    fault::crash_point();
    u.fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } else {
    const int rc = paths::resolve_existing(given, real);
    if (rc != paths::kResolved) return rc == paths::kAmbiguous ? -3 : -2;
    struct stat sb;
    if (::stat(real.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return -2;
    u.fd = ::open(real.c_str(), (mode == QXB_LUN_READ ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  }
  if (u.fd < 0) return -4;
  struct stat sb;
  if (::fstat(u.fd, &sb) != 0) {
    ::close(u.fd);
    u.fd = -1;
    return -4;
  }
  u.path = real;
  u.mode = mode;
  u.size = sb.st_size;
  if (u.size > 0) {
    char last = '\n';
    if (::pread(u.fd, &last, 1, u.size - 1) == 1) u.tail_open = last != '\n';
  }
  u.pos = mode == QXB_LUN_APPEND ? u.size : 0;
  return 0;
}

}  // namespace

namespace qxb::testing {

std::vector<TextFile> registered_text_files() { return registrations(); }

int units_taken() {
  return static_cast<int>(std::count_if(units().begin(), units().end(), [](const Unit &u) { return u.taken; }));
}

}  // namespace qxb::testing

extern "C" {

// lunget_(unit out): the lowest free unit, or -1 when all are taken.
void lunget_(int32_t *unit) {
  if (fault::check("lunget_")) {
    *unit = -1;
    return;
  }
  for (std::size_t i = 0; i < kUnits; ++i) {
    if (!units()[i].taken) {
      units()[i].taken = true;
      *unit = kFirstUnit + static_cast<int32_t>(i);
      return;
    }
  }
  *unit = -1;
}

// lungiv_(unit): gives the unit back, closing its connection (keeping the
// file) when it still has one.  A unit that is not taken is ignored.
void lungiv_(const int32_t *unit) {
  if (Unit *u = find_unit(unit)) {
    disconnect(*u, *unit);
    u->taken = false;
  }
}

// lunopn_(unit, path, mode, status): status, in the order of the checks:
// injected; -1 the unit is not taken or already connected, or the mode is
// not 1, 2 or 3; -2 (read, append) the file is missing or not a plain file,
// (new) its directory is missing or a directory is at the path; -3 the name
// is ambiguous; -4 the system refused.  The unit stays unconnected on
// failure.
void lunopn_(const int32_t *unit, const char *path, const int32_t *mode, int32_t *status,
             size_t path_len) {
  const auto given = trim_both(trim_field(path, path_len));
  if (auto f = fault::check("lunopn_", given)) {
    *status = *f;
    return;
  }
  Unit *u = find_unit(unit);
  if (u == nullptr || u->fd >= 0 || mode == nullptr || *mode < QXB_LUN_READ || *mode > QXB_LUN_NEW) {
    *status = -1;
    return;
  }
  if (given.empty()) {
    *status = -2;
    return;
  }
  const int32_t st = open_file(*u, given, *mode);
  if (st == 0) openfiles::note_open(openfiles::Kind::text, *unit, u->path, &close_connection);
  *status = st;
}

// lunrdl_(unit, line out, status): status injected; -2 not connected or a
// read error; -1 the end of the file; 1 the line is longer than the field
// (the field holds its beginning); else 0.  The field is left untouched
// unless a line was read.
void lunrdl_(const int32_t *unit, char *line, int32_t *status, size_t line_len) {
  Unit *u = connected(unit);
  if (auto f = fault::check("lunrdl_", u ? u->path : "")) {
    *status = *f;
    return;
  }
  std::string_view text;
  const int32_t st = read_line(u, text);
  *status = st != 0 ? st : put_field(line, line_len, text) ? 0 : 1;
}

// lunwrl_(unit, line, status): status injected; -2 not connected for
// writing or a failed write; else 0.
void lunwrl_(const int32_t *unit, const char *line, int32_t *status, size_t line_len) {
  Unit *u = connected(unit);
  if (auto f = fault::check("lunwrl_", u ? u->path : "")) {
    *status = *f;
    return;
  }
  *status = put_text(u, trim_field(line, line_len), true);
}

// qxb_lun_write_text(unit, text, n): injected; -2 not connected for writing
// or a failed write; else 0.
int32_t qxb_lun_write_text(int32_t unit, const char *text, size_t n) {
  Unit *u = connected(&unit);
  if (auto f = fault::check("qxb_lun_write_text", u ? std::string_view(u->path) : std::string_view()))
    return *f;
  return put_text(u, std::string_view(text, n), false);
}

// qxb_lun_read_view(unit, line, n): injected; -2 not connected or a read
// error; -1 the end of the file; else 0 and the line.
int32_t qxb_lun_read_view(int32_t unit, const char **line, size_t *n) {
  Unit *u = connected(&unit);
  if (auto f = fault::check("qxb_lun_read_view", u ? std::string_view(u->path) : std::string_view()))
    return *f;
  std::string_view text;
  const int32_t st = read_line(u, text);
  if (st != 0) return st;
  *line = text.data();
  *n = text.size();
  return 0;
}

// lunrew_(unit): the next line read or written is the first; a unit that
// is not connected is ignored (as are the routines below).
void lunrew_(const int32_t *unit) {
  if (Unit *u = connected(unit)) {
    flush(*u);
    u->pos = 0;
    u->at_eof = false;
    u->starts.clear();
  }
}

// lunbsp_(unit): back to the start of the line read or written last; after
// the end of file was reported, back to the end of the data.
void lunbsp_(const int32_t *unit) {
  Unit *u = connected(unit);
  if (u == nullptr) return;
  flush(*u);
  if (u->at_eof) {
    u->at_eof = false;
    return;
  }
  if (!u->starts.empty()) {
    u->pos = u->starts.back();
    u->starts.pop_back();
  }
}

// lunnam_(unit, name out, status): status injected; -1 not connected; -2 the path
// does not fit the field (left blank); else 0.
void lunnam_(const int32_t *unit, char *name, int32_t *status, size_t name_len) {
  Unit *u = connected(unit);
  if (auto f = fault::check("lunnam_", u ? u->path : "")) {
    *status = *f;
    return;
  }
  if (u == nullptr) {
    *status = -1;
    return;
  }
  if (u->path.size() > name_len) {
    blank_field(name, name_len);
    *status = -2;
    return;
  }
  put_field(name, name_len, u->path);
  *status = 0;
}

// luncls_(unit): writes what is pending, closes the file (keeping it); the
// unit stays taken until lungiv_.
void luncls_(const int32_t *unit) {
  if (Unit *u = connected(unit)) disconnect(*u, *unit);
}

// isopenfile_(kind, path, mode, reserved, unit): records the registration;
// nothing is opened or checked.
void isopenfile_(const char *kind, const char *path, const int32_t *mode, const int32_t *reserved,
                 const int32_t *unit, size_t kind_len, size_t path_len) {
  testing::TextFile f;
  f.kind = upper_copy(trim_both(trim_field(kind, kind_len)));
  f.path = std::string(trim_both(trim_field(path, path_len)));
  f.mode = mode ? *mode : 0;
  f.unit = unit ? *unit : 0;
  registrations().push_back(std::move(f));
}

// isclosedfile_(kind, path, unit): removes the registrations of that kind
// and unit (the path may be spelt differently from the one registered).
void isclosedfile_(const char *kind, const char *path, const int32_t *unit, size_t kind_len,
                   size_t path_len) {
  const std::string k = upper_copy(trim_both(trim_field(kind, kind_len)));
  const int32_t n = unit ? *unit : 0;
  auto &r = registrations();
  r.erase(std::remove_if(r.begin(), r.end(),
                         [&](const testing::TextFile &f) { return f.kind == k && f.unit == n; }),
          r.end());
}

}  // extern "C"
