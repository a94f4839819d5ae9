// External tables: the stored path of a table's real data file.
//
// An external table (directory record marked "XX" at offset 78) keeps its
// records in a data file elsewhere, typically a class file of a coverage.
// Its own data file holds one 80-byte record, the external-path record: the
// real file's path, lower case, "/" as separator, in the storage encoding.
// A real file in a directory beside the tavo directory (a coverage of the
// same workspace) is stored relative, "../" + directory + "/" + file, so a
// workspace can be moved whole; any other file by its full path.
//
// Stored paths are outside input: one that holds a NUL or another control
// character is refused (treated as a path that does not resolve); any other
// stored path is opened as given, since opening the external file is what
// the table is for.
//
// Pointing an external table at a data path (rextrn_, which the coverage's
// table copies use) rewrites the one 80-byte external-path record with the
// path relative to the tavo directory.  Only a table marked external has
// such a record: on any other table that record is the first of its data.
// A relative path longer than the record would be cut into the name of
// another file, so it is refused instead.
//
// State: none.
#include <algorithm>
#include <cstring>
#include <string>

#include "frame/entry.hpp"
#include "qxbase/codepage.h"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/strings.h"
#include "qxfeat/coverage.h"
#include "qxfeat/tabledb.h"
#include "tabledb/records.hpp"
#include "tabledb/storage.hpp"
#include "tabledb/storage_base.hpp"
#include "tabledb/storage_routines.hpp"

namespace qxf::tav::store {

namespace {

namespace b = base;

bool has_control_char(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// "..\" or "../": the mark of a path relative to the workspace.
bool starts_with_parent(std::string_view s) {
  return s.size() >= 3 && s[0] == '.' && s[1] == '.' && (s[2] == '\\' || s[2] == '/');
}

}  // namespace

std::optional<std::string> resolve_stored_path(std::string_view tavo_dir, std::string_view stored) {
  // Only trailing blanks pad a stored path; anything else below a blank is
  // part of the text and refused.
  while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
  if (has_control_char(stored)) return std::nullopt;

  char field[kPathLen];
  if (!qxb::put_field(field, sizeof field, stored)) return std::nullopt;
  const std::int32_t len = kPathLen;
  cpgcnvtun_(field, &len, sizeof field);
  std::string path(qxb::trim_field(field, sizeof field));
  for (char &c : path)
    if (c == '/') c = '\\';
  path = b::aname(path, -35);

  const std::string dir(qxb::trim_field(tavo_dir.data(), tavo_dir.size()));
  if (qxb::upper_copy(dir) != "TAVO") {
    if (starts_with_parent(path)) return b::ejoin(b::edir(dir), std::string_view(path).substr(3));
    return b::ejoin(dir, path);
  }
  if (starts_with_parent(path)) return path.substr(3);
  return b::ejoin("tavo", path);
}

std::string stored_form(std::string_view tavo_dir, std::string_view path) {
  std::string dir(qxb::trim_field(tavo_dir.data(), tavo_dir.size()));
  std::string file(qxb::trim_field(path.data(), path.size()));
  chrlow_(dir.data(), dir.size());
  chrlow_(file.data(), file.size());

  const std::string file_dir = b::edir(file);
  std::string stored = file;
  if (b::edir(dir) == b::edir(file_dir))
    stored = "..\\" + b::efile(file_dir) + "\\" + b::efile(file);
  for (char &c : stored)
    if (c == '\\') c = '/';

  char field[kPathLen];
  if (!qxb::put_field(field, sizeof field, stored)) return {};
  const std::int32_t len = 128;
  cpgcnvtnu_(field, &len, sizeof field);
  return std::string(qxb::trim_field(field, sizeof field));
}

std::optional<std::string> read_external_path(std::string_view own_data_path,
                                              std::string_view tavo_dir) {
  b::FixedFile own(own_data_path, kExtPathRecLen, kRead);
  if (!own.ok()) return std::nullopt;
  char record[kExtPathRecLen];
  if (own.read(record, 1) != 0) return std::nullopt;
  own.close();
  return resolve_stored_path(tavo_dir, std::string_view(record, sizeof record));
}

}  // namespace qxf::tav::store

using namespace qxf::tav;
using namespace qxf::tav::store;

extern "C" void tavnp0_(const char *tavo_dir, char *path, size_t tavo_dir_len, size_t path_len) {
  qxf::entry([&] {
    const auto resolved = resolve_stored_path(std::string_view(tavo_dir, tavo_dir_len),
                                              std::string_view(path, path_len));
    if (!resolved || !qxb::put_field(path, path_len, *resolved)) qxb::blank_field(path, path_len);
  });
}

extern "C" void tavxn0_(const char *tavo_dir, const char *path, char *stored, size_t tavo_dir_len,
                        size_t path_len, size_t stored_len) {
  qxf::entry([&] {
    const std::string s =
        stored_form(std::string_view(tavo_dir, tavo_dir_len), std::string_view(path, path_len));
    if (!qxb::put_field(stored, stored_len, s)) qxb::blank_field(stored, stored_len);
  });
}

extern "C" void tavloc_(const char *name, const char *tavo_dir, const char *owner, char *path,
                        int32_t *status, size_t name_len, size_t tavo_dir_len, size_t owner_len,
                        size_t path_len) {
  qxf::entry([&] {
    *status = -1;
    const std::string dir(qxb::trim_field(tavo_dir, tavo_dir_len));
    DirFile dfile(dir_file_path(dir, std::string_view(owner, owner_len)), kRead);
    if (!dfile.ok()) return;
    DirRec rec;
    const std::string upper =
        qxb::upper_copy(qxb::trim_field(name, std::min<size_t>(name_len, kTableNameLen)));
    if (dfile.search(upper, rec) <= 0) return;
    dfile.close();

    const std::string own = table_file_path(rec.internal(), dir, kDataFile);
    if (!rec.is_external()) {
      if (own.empty() || !qxb::put_field(path, path_len, own)) return;
      *status = 0;
      return;
    }
    const auto real = read_external_path(own, dir);
    if (!real || real->empty()) {
      const char tag[] = "TAVLOC";
      const std::int32_t flag = 0, number = -1;
      mesrtn_(tag, sizeof tag - 1);
      meschr_(base::ptr(own), &flag, own.size());
      const char text[] = "Unable to open %1%";
      warn_(text, &number, sizeof text - 1);
      return;
    }
    if (!qxb::put_field(path, path_len, *real)) return;
    *status = 0;
  });
}

namespace {

namespace tav = qxf::tav;
namespace store = qxf::tav::store;

constexpr std::int32_t kOverrideFact = 14;  // tavinf_: the storage-manager override (1/0)

}  // namespace

void rextrn_(const char *table, const char *path, const char *tavo_dir, const char *owner,
             int32_t *status, size_t table_len, size_t path_len, size_t tavo_dir_len,
             size_t owner_len) {
  qxf::entry([&] {
    *status = -1;
    const std::string dir(qxb::trim_field(tavo_dir, tavo_dir_len));
    tav::DirRec rec;
    {
      store::DirFile dfile(store::dir_file_path(dir, qxb::trim_field(owner, owner_len)),
                           store::kRead);
      if (!dfile.ok()) return;
      const std::string name = qxb::upper_copy(
          qxb::trim_field(table, std::min<size_t>(table_len, tav::kTableNameLen)));
      if (name.empty() || dfile.search(name, rec) <= 0) return;
    }
    if (!rec.is_external()) return;
    const std::int32_t none = 0;
    if (tavinf_(&none, &kOverrideFact) == 0 && rec.is_marked()) return;

    const std::string stored = store::stored_form(dir, qxb::trim_field(path, path_len));
    if (stored.empty() || stored.size() > static_cast<size_t>(tav::kExtPathRecLen)) return;
    const std::string own = store::table_file_path(rec.internal(), dir, store::kDataFile);
    if (own.empty()) return;

    std::int32_t unit = 0, st = -1;
    iopen_(&unit, own.data(), &tav::kExtPathRecLen, &store::kReadWrite, &st, own.size());
    if (st != 0) return;
    char record[tav::kExtPathRecLen];
    qxb::put_field(record, sizeof record, stored);
    const std::int32_t first = 1;
    iwrite_(&unit, record, &tav::kExtPathRecLen, &first, &st);
    iclose_(&unit);
    *status = st == 0 ? 0 : -1;
  });
}
