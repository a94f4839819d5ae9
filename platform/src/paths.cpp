// Case-insensitive, separator-agnostic path resolution (see paths.hpp).
#include "paths.hpp"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qxb::paths {
namespace {

// Turns a path written with either separator into the spelling found on disk. normalize works on
// the text alone, then the resolvers walk the result from the root, with find_entry choosing the
// real name of each component. resolve_for_create sends the parent through resolve_existing and
// lets only the last component be absent.
std::vector<std::string> components(std::string_view p) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (c == '/' || c == '\\') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

bool exists(const std::string &p) {
  struct stat sb;
  // lstat does not follow a final symbolic link, so a dangling link still counts as an existing
  // entry.
  return ::lstat(p.c_str(), &sb) == 0;
}

// Finds `name` inside directory `dir`: exact, else the single entry equal
// ignoring case.
int find_entry(const std::string &dir, const std::string &name, std::string &found) {
  const std::string exact = dir == "/" ? "/" + name : dir + "/" + name;
  if (exists(exact)) {
    found = name;
    return kResolved;
  }
  DIR *d = ::opendir(dir.c_str());
  // A directory that cannot be opened, for whatever reason, is reported as missing.
  if (d == nullptr) return kMissing;
  int matches = 0;
  while (dirent *e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      // The scan goes on after the first match to detect a second; found is meaningful only when
      // kResolved is returned.
      if (++matches == 1) found = e->d_name;
    }
  }
  ::closedir(d);
  if (matches == 0) return kMissing;
  return matches == 1 ? kResolved : kAmbiguous;
}

std::string join(const std::string &dir, const std::string &name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace

std::string normalize(std::string_view p) {
  if (p.empty()) return {};
  std::string base;
  const bool absolute = p.front() == '/' || p.front() == '\\';
  if (!absolute) {
    // A relative path that cannot be anchored names nothing (never a guess
    // at the root).
    char buf[4096];
    if (::getcwd(buf, sizeof buf) == nullptr) return {};
    base = buf;
  }
  std::vector<std::string> out;
  for (auto &c : components(base)) out.push_back(std::move(c));
  for (auto &c : components(p)) {
    if (c == ".") continue;
    if (c == "..") {
      // At the root ".." is dropped, so "/../a" gives "/a". This is textual: a symbolic link
      // before ".." is not followed.
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(std::move(c));
  }
  std::string r;
  for (const auto &c : out) r += "/" + c;
  return r.empty() ? "/" : r;
}

void split(std::string_view normalized, std::string &dir, std::string &name) {
  const auto pos = normalized.find_last_of('/');
  if (pos == std::string_view::npos) {
    dir = ".";
    name = std::string(normalized);
    return;
  }
  dir = pos == 0 ? "/" : std::string(normalized.substr(0, pos));
  name = std::string(normalized.substr(pos + 1));
}

int resolve_existing(std::string_view p, std::string &out) {
  const std::string norm = normalize(p);
  out = norm;
  if (norm.empty()) return kMissing;
  if (exists(norm)) return kResolved;  // the common case: exact throughout
  const auto parts = components(norm);
  std::string cur = "/";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string found;
    const int rc = find_entry(cur, parts[i], found);
    if (rc != kResolved) {
      // Keeps the spelling resolved so far and appends the rest as given: with only "/Data" on
      // disk, "/data/x/y" yields "/Data/x/y" and kMissing.
      std::string rest = cur;
      for (std::size_t j = i; j < parts.size(); ++j) rest = join(rest, parts[j]);
      out = rest;
      return rc;
    }
    cur = join(cur, found);
  }
  out = cur;
  return kResolved;
}

int resolve_for_create(std::string_view p, std::string &out) {
  const std::string norm = normalize(p);
  out = norm;
  // The root has no last component that could be created.
  if (norm.empty() || norm == "/") return kMissing;
  std::string dir, name;
  split(norm, dir, name);
  std::string rdir;
  const int rc = resolve_existing(dir, rdir);
  if (rc != kResolved) {
    out = join(rdir, name);
    return rc;
  }
  std::string found;
  // kMissing is no failure here: it means the name is new and keeps its given case. Two inexact
  // matches are refused, since either could be the one meant.
  const int frc = find_entry(rdir, name, found);
  if (frc == kAmbiguous) {
    out = join(rdir, name);
    return kAmbiguous;
  }
  out = join(rdir, frc == kResolved ? found : name);
  return kResolved;
}

}  // namespace qxb::paths
