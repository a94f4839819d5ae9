// Names of the files of a tavo directory and the directory's naming style.
//
// A tavo directory holds per owner prefix one directory file, and per table
// an items file, a data file and the history, save and access files, all
// named from the table's internal name (owner field + its number).  Each
// tavo directory uses one of two naming styles: 8.3 (".dir", ".dat", four
// digits) or long ("dr9", "dat", three digits).  The style is decided once
// per directory from the files present and remembered in the style cache.
//
// State: the style cache (50 entries of normalised directory and decision,
// filled round robin, emptied at the first use in the process and by
// resettavo83_) and the external-path record length word.
//
// Limits: 50 cache entries, so that the existence tests and the workspace
// scan happen once per directory; internal numbers of four digits (8.3,
// 0000-9998) or three (long, 000-998), enforced by the table definition.
#include "tabledb/storage.hpp"

#include <array>
#include <cstdio>
#include <string>

#include "frame/entry.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/lasting.hpp"
#include "qxbase/names.h"
#include "qxbase/strings.h"
#include "tabledb/storage_base.hpp"
#include "tabledb/storage_routines.hpp"

namespace qxf::tav::store {

namespace {

namespace b = base;

// Files whose presence in a coverage directory of the workspace marks a
// long-style workspace, when the tavo directory itself tells nothing.
constexpr std::array<std::string_view, 3> kLongStyleMarkers = {"TDENV", "DENV.", "TIC.DBF"};

// Suffixes of the table files by kind, 8.3 and long style.
struct Suffix {
  std::int32_t kind;
  std::string_view style83;
  std::string_view style_long;
};
constexpr std::array<Suffix, 5> kSuffixes = {{
    {kDataFile, ".dat", "dat"},
    {kItemsFile, ".nit", "nit"},
    {kHistoryFile, ".his", "his"},
    {kSaveFile, ".sav", "sav"},
    {kAccessFile, ".acc", "acc"},
}};

struct StyleEntry {
  std::string dir;  // normalised, folded
  bool style83 = false;
};

struct StyleCache {
  bool started = false;
  int count = 0;  // entries filled so far, at most kStyleCacheEntries
  int last = 0;   // the entry filled last, 1..50
  std::array<StyleEntry, kStyleCacheEntries> entries;

  void clear() {
    count = 0;
    last = 0;
    for (auto &e : entries) e = StyleEntry{};
  }
};

StyleCache &style_cache() {
  static StyleCache &cache = qxb::lasting<StyleCache>();
  return cache;
}

// The external-path record length word: 80 from load on, so that the
// channel facts report it before any path was formed; tavbd0_ and the
// external-table conversion set it again.
std::int32_t external_path_len = kExtPathRecLen;

bool file_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

// The decision of step 5 to 7 for a directory not in the cache.
// An empty owner (one that cannot name a file) skips the owner's own files.
bool decide_style(std::string_view owner3, const std::string &dir) {
  const std::string owner(owner3);
  if (!owner.empty()) {
    if (b::file_exists(b::ejoin(dir, owner + ".dir"))) return true;
    if (b::file_exists(b::ejoin(dir, owner + "dr9"))) return false;
  }

  const std::string workspace = b::edir(dir);
  std::int32_t handle = 0, status = 0;
  if (!workspace.empty()) dopen_(b::ptr(workspace), &handle, &status, workspace.size());
  if (!workspace.empty() && status == 0 && handle > 0) {
    bool long_style = false;
    for (;;) {
      char name[kPathLen];
      std::int32_t kind = 0, st = 0;
      dentry_(&handle, name, &kind, &st, sizeof name);
      if (st != 0) break;
      if (kind != 2) continue;
      const std::string sub = b::ejoin(workspace, qxb::trim_field(name, sizeof name));
      if (!b::dir_exists(sub)) continue;
      for (std::string_view marker : kLongStyleMarkers) {
        if (b::plain_exists(b::ejoin(sub, marker))) {
          long_style = true;
          break;
        }
      }
      if (long_style) break;
    }
    dclose_(&handle);
    if (long_style) return false;
  }
  return yes83ison_() == 1;
}

}  // namespace

std::string owner_field(std::string_view owner) {
  const std::string_view trimmed = qxb::trim_field(owner.data(), owner.size());
  for (char c : trimmed)
    if (!file_name_char(c)) return {};
  std::string f(3, ' ');
  for (std::size_t i = 0; i < 3 && i < owner.size(); ++i) f[i] = owner[i];
  if (trimmed.size() != 3) f[2] = owner.size() > 3 ? owner[3] : ' ';
  for (char c : f)
    if (!file_name_char(c)) return {};
  return f;
}

bool valid_internal_name(std::string_view internal) {
  const std::string_view t = qxb::trim_field(internal.data(), internal.size());
  if (t.empty()) return false;
  for (char c : t)
    if (!file_name_char(c)) return false;
  return true;
}

bool style_is_83(std::string_view owner3, std::string_view dir) {
  StyleCache &cache = style_cache();
  if (!cache.started) {
    cache.clear();
    cache.started = true;
  }
  std::string norm = b::aname(dir, 0);
  chrfcs_(norm.data(), norm.size());
  for (int i = 0; i < cache.count; ++i)
    if (cache.entries[i].dir == norm) return cache.entries[i].style83;

  cache.last = cache.last % kStyleCacheEntries + 1;
  if (cache.count < cache.last) cache.count = cache.last;
  StyleEntry &entry = cache.entries[cache.last - 1];
  entry.dir = norm;
  entry.style83 = decide_style(owner3, norm);
  return entry.style83;
}

std::string dir_file_path(std::string_view tavo_dir, std::string_view owner) {
  external_path_len = kExtPathRecLen;
  const std::string field = owner_field(owner);
  if (field.empty()) return {};
  const std::string dir = b::aname(tavo_dir, 0);
  const bool style83 = style_is_83(field, dir);
  return b::ejoin(dir, field + (style83 ? ".dir" : "dr9"));
}

std::string internal_name(std::string_view owner, bool style83, std::int32_t number) {
  const std::string field = owner_field(owner);
  if (field.empty()) return {};
  char digits[16];
  std::snprintf(digits, sizeof digits, style83 ? "%04d" : "%03d", number);
  return qxb::upper_copy(field + digits);
}

std::string table_file_path(std::string_view internal, std::string_view tavo_dir,
                            std::int32_t kind) {
  if (!valid_internal_name(internal)) return {};
  std::string copy(qxb::trim_field(internal.data(), internal.size()));
  if (copy.compare(0, 3, "VEK") == 0) copy.replace(0, 3, "vek");
  const Suffix *suffix = nullptr;
  for (const Suffix &s : kSuffixes)
    if (s.kind == kind) suffix = &s;
  if (suffix == nullptr) return {};
  const bool style83 = style_is_83(std::string_view(copy).substr(0, 3), tavo_dir);
  const std::string path =
      b::ejoin(qxb::trim_field(tavo_dir.data(), tavo_dir.size()),
               copy + std::string(style83 ? suffix->style83 : suffix->style_long));
  return qxb::upper_copy(path);
}

std::int32_t &external_path_record_length() {
  return external_path_len;
}

}  // namespace qxf::tav::store

using namespace qxf::tav;
using namespace qxf::tav::store;

extern "C" void tavbd0_(const char *tavo_dir, const char *owner, char *path, size_t tavo_dir_len,
                        size_t owner_len, size_t path_len) {
  qxf::entry([&] {
    const std::string p = dir_file_path(qxb::trim_field(tavo_dir, tavo_dir_len),
                                        std::string_view(owner ? owner : "", owner ? owner_len : 0));
    if (!qxb::put_field(path, path_len, p)) qxb::blank_field(path, path_len);
  });
}

extern "C" void tavbp0_(const char *owner, const int32_t *style83, const int32_t *number,
                        char *internal, size_t owner_len, size_t internal_len) {
  qxf::entry([&] {
    const std::string n = internal_name(std::string_view(owner ? owner : "", owner ? owner_len : 0),
                                        qxb::is_true(*style83), *number);
    if (!qxb::put_field(internal, internal_len, n)) qxb::blank_field(internal, internal_len);
  });
}

extern "C" void tavbf0_(const char *internal, const char *tavo_dir, const int32_t *kind, char *path,
                        size_t internal_len, size_t tavo_dir_len, size_t path_len) {
  qxf::entry([&] {
    const std::string p = table_file_path(std::string_view(internal, internal_len),
                                          std::string_view(tavo_dir, tavo_dir_len), *kind);
    if (!qxb::put_field(path, path_len, p)) qxb::blank_field(path, path_len);
  });
}

extern "C" void tavo83_(const char *owner, const char *dir, int32_t *decision, size_t owner_len,
                        size_t dir_len) {
  qxf::entry([&] {
    // An owner that cannot name a file skips the owner's own existence tests.
    const std::string field =
        owner_field(std::string_view(owner ? owner : "", owner ? owner_len : 0));
    *decision = style_is_83(field, qxb::trim_field(dir, dir_len)) ? -1 : 0;
  });
}

extern "C" void resettavo83_(void) {
  qxf::entry([&] {
    StyleCache &cache = qxf::tav::store::style_cache();
    cache.clear();
    cache.started = true;
  });
}
