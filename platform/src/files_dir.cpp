// Directories: listings on numbered handles, creation, recursive deletion,
// rename, whole-directory copy, existence, the current directory and the
// in-use test.
//
// State: the table of open listings.  A listing is taken whole when the
// directory is opened: names upper-cased (the class derivation of the
// coverage routines reads upper-case name parts), "." and ".." skipped,
// sorted by name so that copies and tests are deterministic.  Handles start
// at 1, the lowest free one is reused; each is registered with the
// open-file registry.
//
// Safety: the recursive delete and the copy work through directory
// descriptors and never follow a symbolic link out of the tree: links are
// removed as links by the delete and skipped by the copy.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fault.hpp"
#include "fileio.hpp"
#include "files.hpp"
#include "lifecycle.hpp"
#include "names.hpp"
#include "openfiles.hpp"
#include "paths.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/lasting.hpp"
#include "qxbase/names.h"

namespace {

using namespace qxb;

constexpr int32_t kKindFile = 1;       // entry kind: anything but a directory
constexpr int32_t kKindDirectory = 2;  // entry kind: a subdirectory

struct Entry {
  std::string name;  // upper-cased
  int32_t kind;
  std::string real;  // as the directory holds it
  bool regular;      // a regular file, not a symbolic link
};

struct Listing {
  std::vector<Entry> entries;
  std::size_t next = 0;
};

std::map<int32_t, Listing> &listings() {
  static std::map<int32_t, Listing> &m = qxb::lasting<std::map<int32_t, Listing>>();
  return m;
}

void close_listing(int32_t handle) {
  if (listings().erase(handle) > 0) openfiles::note_close(openfiles::Kind::directory, handle);
}

void reset_listings() {
  while (!listings().empty()) close_listing(listings().begin()->first);
}

const bool registered = lifecycle::add("directories", nullptr, &reset_listings, &reset_listings);

using fileio::is_directory;

// The entries of a directory (real names), "." and ".." skipped.
bool read_names(int dfd, std::vector<std::string> &names) {
  DIR *d = ::fdopendir(::dup(dfd));
  if (d == nullptr) return false;
  while (dirent *e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(d);
  return true;
}

int32_t open_listing(std::string_view given) {
  if (auto f = fault::check("dopen_", given)) return *f;
  std::string real;
  if (given.empty() || paths::resolve_existing(given, real) != paths::kResolved) return -4;
  const int dfd = ::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return -4;
  std::vector<std::string> names;
  const bool ok = read_names(dfd, names);
  Listing l;
  for (const auto &n : names) {
    struct stat sb, lb;
    const bool dir = ::fstatat(dfd, n.c_str(), &sb, 0) == 0 && S_ISDIR(sb.st_mode);
    const bool regular =
        ::fstatat(dfd, n.c_str(), &lb, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(lb.st_mode);
    l.entries.push_back({upper_copy(n), dir ? kKindDirectory : kKindFile, n, regular});
  }
  ::close(dfd);
  if (!ok) return -4;
  std::stable_sort(l.entries.begin(), l.entries.end(),
                   [](const Entry &a, const Entry &b) { return a.name < b.name; });
  auto &m = listings();
  int32_t h = 1;
  for (const auto &[k, v] : m) {
    if (k != h) break;
    ++h;
  }
  m[h] = std::move(l);
  openfiles::note_open(openfiles::Kind::directory, h, real, &close_listing);
  return h;
}

// The next entry of a listing: 0, -1 at the end, -2 a bad handle or a name
// longer than the field (the entry is passed over).
int32_t next_entry(const int32_t *handle, std::string &name, int32_t &kind, std::size_t room) {
  if (handle == nullptr) return -2;
  auto it = listings().find(*handle);
  if (it == listings().end()) return -2;
  Listing &l = it->second;
  if (l.next >= l.entries.size()) return -1;
  const Entry &e = l.entries[l.next++];
  if (e.name.size() > room) return -2;
  name = e.name;
  kind = e.kind;
  return 0;
}

// The next regular file of a listing by its name on disk: 0, -1 at the
// end, -2 a bad handle or a name longer than the field (passed over).
int32_t next_regular(const int32_t *handle, std::string &name, std::size_t room) {
  if (handle == nullptr) return -2;
  auto it = listings().find(*handle);
  if (it == listings().end()) return -2;
  Listing &l = it->second;
  while (l.next < l.entries.size()) {
    const Entry &e = l.entries[l.next++];
    if (!e.regular) continue;
    if (e.real.size() > room) return -2;
    name = e.real;
    return 0;
  }
  return -1;
}

int32_t entry_into_field(const int32_t *handle, char *name, int32_t *kind, std::size_t name_len,
                         const char *routine) {
  if (auto f = fault::check(routine)) return *f;
  std::string n;
  int32_t k = 0;
  const int32_t st = next_entry(handle, n, k, name_len);
  if (st != 0) return st;
  put_field(name, name_len, n);
  if (kind != nullptr) *kind = k;
  return 0;
}

// Removes the directory `name` inside the directory `parent` with
// everything in it, never following a symbolic link.
bool remove_tree(int parent, const std::string &name) {
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<std::string> names;
  bool ok = read_names(fd, names);
  for (const auto &n : names) {
    struct stat sb;
    if (::fstatat(fd, n.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(sb.st_mode))
      ok = remove_tree(fd, n) && ok;
    else
      ok = fileio::unlink_at(fd, n.c_str(), 0) == 0 && ok;
  }
  ::close(fd);
  return fileio::unlink_at(parent, name.c_str(), AT_REMOVEDIR) == 0 && ok;
}

// Copies the regular files and subdirectories of src into dst (both
// resolved, dst existing); entries of dst that match ignoring case are
// replaced.  0 or -4.
int32_t copy_tree(const std::string &src, const std::string &dst) {
  const int fd = ::open(src.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -4;
  std::vector<std::string> names;
  const bool ok = read_names(fd, names);
  std::sort(names.begin(), names.end());
  int32_t st = ok ? 0 : -4;
  for (const auto &n : names) {
    if (st != 0) break;
    struct stat sb;
    if (::fstatat(fd, n.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) {
      st = -4;
      break;
    }
    if (!S_ISDIR(sb.st_mode) && !S_ISREG(sb.st_mode)) continue;  // links, devices: not copied
    std::string target;
    if (paths::resolve_for_create(names::join(dst, n), target) != paths::kResolved) {
      st = -4;
      break;
    }
    const std::string from = names::join(src, n);
    if (S_ISDIR(sb.st_mode)) {
      struct stat tb;
      if (::lstat(target.c_str(), &tb) != 0 && fileio::make_dir(target.c_str(), 0777) != 0) {
        st = -4;
        break;
      }
      if (!is_directory(target)) {
        st = -4;
        break;
      }
      st = copy_tree(from, target);
    } else {
      st = files::copy_file(from, target) == 0 ? 0 : -4;
    }
  }
  ::close(fd);
  return st;
}

int32_t exist_directory(std::string_view given) {
  if (auto f = fault::check("dexist_", given)) return *f;
  if (given.empty()) return 1;
  std::string real;
  const int rc = paths::resolve_existing(given, real);
  if (rc == paths::kAmbiguous) return -1;
  if (rc != paths::kResolved) return 1;
  return is_directory(real) ? 0 : 1;
}

}  // namespace

namespace qxb::files {

bool remove_directory(const std::string &real) {
  if (real.empty() || real == "/") return false;
  std::string dir, name;
  paths::split(real, dir, name);
  const int parent = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return false;
  const bool ok = remove_tree(parent, name);
  ::close(parent);
  return ok;
}

}  // namespace qxb::files

extern "C" {

// dopen_(path, handle out, status out): status injected, or -4 when the
// directory cannot be opened (blank, missing, not a directory, ambiguous,
// refused); the handle is left untouched then.
void dopen_(const char *path, int32_t *handle, int32_t *status, size_t path_len) {
  const int32_t h = open_listing(fileio::given_name(path, path_len));
  if (h < 0) {
    *status = h;
    return;
  }
  *handle = h;
  *status = 0;
}

// dopenC(path): the handle, or -1 (or an injected status) on failure.
int32_t dopenC(const char *path) {
  const int32_t h = open_listing(trim_both(cstr(path)));
  return h == -4 ? -1 : h;
}

// dentry_(handle, name out, kind out, status out): status injected; -2 bad
// handle or a name longer than the field; -1 at the end.
void dentry_(const int32_t *handle, char *name, int32_t *kind, int32_t *status, size_t name_len) {
  *status = entry_into_field(handle, name, kind, name_len, "dentry_");
}

// dentryname_(handle, name out, status out): as dentry_ without the kind.
void dentryname_(const int32_t *handle, char *name, int32_t *status, size_t name_len) {
  *status = entry_into_field(handle, name, nullptr, name_len, "dentryname_");
}

// dentsc_(handle, name out, kind out, status out): as dentry_; -1 at the
// end, -2 on failure.
void dentsc_(const int32_t *handle, char *name, int32_t *kind, int32_t *status, size_t name_len) {
  *status = entry_into_field(handle, name, kind, name_len, "dentsc_");
}

// dentscC(handle, name out (QXB_PATH_BUFFER), kind out): the status of
// dentsc_.
int32_t dentscC(int32_t handle, char *name, int32_t *kind) {
  if (auto f = fault::check("dentsc_")) return *f;
  std::string n;
  int32_t k = 0;
  const int32_t st = next_entry(&handle, n, k, QXB_PATH_BUFFER - 1);
  if (st != 0) return st;
  put_cstr(name, QXB_PATH_BUFFER, n);
  if (kind != nullptr) *kind = k;
  return 0;
}

// dentfil_(handle, name out, status out): status injected; the next
// regular file of the listing by its name on disk; -1 at the end; -2 a bad
// handle or a name longer than the field.
void dentfil_(const int32_t *handle, char *name, int32_t *status, size_t name_len) {
  if (auto f = fault::check("dentfil_")) {
    *status = *f;
    return;
  }
  std::string n;
  *status = next_regular(handle, n, name_len);
  if (*status == 0) put_field(name, name_len, n);
}

// dclose_(handle), dcloseC(handle): frees the listing; an unknown handle is
// ignored.
void dclose_(const int32_t *handle) {
  if (handle != nullptr) close_listing(*handle);
}
void dcloseC(int32_t handle) { close_listing(handle); }

// dcreat_(path, status): status injected; -1 an entry of that name (or of
// that name ignoring case) exists; -2 the parent is missing or ambiguous;
// -3 refused.
void dcreat_(const char *path, int32_t *status, size_t path_len) {
  const auto given = fileio::given_name(path, path_len);
  if (auto f = fault::check("dcreat_", given)) {
    *status = *f;
    return;
  }
  std::string real;
  if (given.empty() || paths::resolve_for_create(given, real) != paths::kResolved) {
    *status = -2;
    return;
  }
  struct stat sb;
  if (::lstat(real.c_str(), &sb) == 0) {
    *status = -1;
    return;
  }
  *status = fileio::make_dir(real.c_str(), 0777) == 0 ? 0 : -3;
}

// ddelet_(path, status): status injected; -1 missing or not a directory (a
// symbolic link is refused); -2 ambiguous; -3 something inside could not
// be deleted (what could be deleted is gone).
void ddelet_(const char *path, int32_t *status, size_t path_len) {
  const auto given = fileio::given_name(path, path_len);
  if (auto f = fault::check("ddelet_", given)) {
    *status = *f;
    return;
  }
  std::string real;
  const int32_t st = given.empty() ? -1 : files::resolve_status(paths::resolve_existing(given, real));
  if (st != 0) {
    *status = st;
    return;
  }
  struct stat sb;
  if (::lstat(real.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode) || real == "/") {
    *status = -1;
    return;
  }
  *status = files::remove_directory(real) ? 0 : -3;
}

// drenam_(from, to, status): status injected; -1 the old directory is
// missing (or not a directory); -2 an entry exists at the new path; -3 a
// name is ambiguous; -4 the new path's parent is missing or the system
// refused.
void drenam_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  const auto old_given = fileio::given_name(from, from_len);
  const auto new_given = fileio::given_name(to, to_len);
  if (auto f = fault::check("drenam_", old_given)) {
    *status = *f;
    return;
  }
  std::string src, dst;
  const int rc = old_given.empty() ? paths::kMissing : paths::resolve_existing(old_given, src);
  if (rc != paths::kResolved || !is_directory(src)) {
    *status = rc == paths::kAmbiguous ? -3 : -1;
    return;
  }
  const int nrc = new_given.empty() ? paths::kMissing : paths::resolve_for_create(new_given, dst);
  if (nrc != paths::kResolved) {
    *status = nrc == paths::kAmbiguous ? -3 : -4;
    return;
  }
  struct stat sb;
  if (dst == src) {
    std::string dir, name;
    paths::split(dst, dir, name);
    dst = names::join(dir, names::last_part(new_given));  // a change of case only
  } else if (::lstat(dst.c_str(), &sb) == 0) {
    *status = -2;
    return;
  }
  *status = fileio::rename_path(src.c_str(), dst.c_str()) == 0 ? 0 : -4;
}

// dcopyf_(from, to, status): status injected; -1 the source directory is
// missing; -2 ambiguous; -3 the target cannot be made; -4 a failed copy
// (files copied before it stay).
void dcopyf_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  const auto src_given = fileio::given_name(from, from_len);
  const auto dst_given = fileio::given_name(to, to_len);
  if (auto f = fault::check("dcopyf_", src_given)) {
    *status = *f;
    return;
  }
  std::string src, dst;
  int32_t st = src_given.empty() ? -1 : files::resolve_status(paths::resolve_existing(src_given, src));
  if (st == 0 && !is_directory(src)) st = -1;
  if (st != 0) {
    *status = st;
    return;
  }
  if (const int32_t rc = fileio::create_target(dst_given, dst); rc != 0) {
    *status = rc == -2 ? -2 : -3;
    return;
  }
  struct stat sb;
  if (::lstat(dst.c_str(), &sb) != 0 && fileio::make_dir(dst.c_str(), 0777) != 0) {
    *status = -3;
    return;
  }
  if (!is_directory(dst)) {
    *status = -3;
    return;
  }
  *status = copy_tree(src, dst);
}

// dexist_(path): 0 a directory exists; 1 not; -1 ambiguous.
int32_t dexist_(const char *path, size_t path_len) { return exist_directory(fileio::given_name(path, path_len)); }

int32_t qxb_is_link(const char *path, size_t path_len) {
  const std::string_view given = fileio::given_name(path, path_len);
  if (auto f = fault::check("qxb_is_link", given)) return *f;
  if (given.empty()) return 0;
  std::string real;
  const int rc = paths::resolve_existing(given, real);
  if (rc == paths::kAmbiguous) return -1;
  if (rc != paths::kResolved) return 0;
  struct stat sb;
  return ::lstat(real.c_str(), &sb) == 0 && S_ISLNK(sb.st_mode) ? 1 : 0;
}

// dgetC(buf): the current directory into a buffer of QXB_PATH_BUFFER bytes;
// 0, or -1 (empty buffer) when it cannot be told or does not fit.
int32_t dgetC(char *buf) {
  const std::string cwd = names::current_dir();
  if (cwd.empty()) {
    if (buf) buf[0] = '\0';
    return -1;
  }
  return put_cstr(buf, QXB_PATH_BUFFER, cwd) ? 0 : -1;
}

// dirbusy_(path): -2 when a test reported the path in use or a file of the
// layer is open under the directory; else 0.
int32_t dirbusy_(const char *path, size_t path_len) {
  const auto given = fileio::given_name(path, path_len);
  if (auto f = fault::check("dirbusy_", given)) return *f;
  if (fault::busy(given)) return -2;
  std::string real;
  if (paths::resolve_existing(given, real) != paths::kResolved) return 0;
  return (fault::busy(real) || openfiles::any_under(real)) ? -2 : 0;
}

}  // extern "C"
