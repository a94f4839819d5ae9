// Text files of the library: the one way in which generate files, database
// definition files and listings are opened for reading, appending or
// writing, and closed again.
//
// Each open turns the caller's name into a path (the name taken as a path,
// then lower-cased), checks it, takes a text unit from qxbase, connects the
// unit to the file and registers the file with qxbase as an open file of
// the kind "AFILE", so that qxbase knows every text file the library holds
// open.  The caller then reads or writes lines on the unit with the unit
// routines of qxbase and closes it with afcls_.
//
// State: none of its own.  Units, connections and registrations live in
// qxbase.  Paths are fields of kPathLength characters.
//
// The lower-cased path is resolved by qxbase ignoring case, component by
// component, so a directory whose name has capitals in it is still reached
// and a new file takes the lower-cased name.  A failure gives status -1 with
// no message, gives back any unit it took and leaves -1 in the caller's unit
// variable, so that a later afcls_ of that variable cannot close a unit that
// has meanwhile gone to another file.  A created file gets the rights 0666
// less the process umask; qxbase creates it exclusively without following a
// symbolic link at the path.
#include <array>
#include <cstdint>
#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/names.h"
#include "qxbase/strings.h"
#include "qxbase/textunit.h"
#include "qxfeat/featurefiles.h"

namespace {

constexpr std::size_t kPathLength = 255;  // path fields of the text files
constexpr std::size_t kLineLength = 512;  // a line read while positioning for appending
constexpr int32_t kNameIsPath = -17;      // file code: the name is itself a path
constexpr int32_t kFailed = -1;           // the one failure status of these routines
constexpr int32_t kNoUnit = -1;           // the unit variable after a failure

constexpr std::string_view kKind = "AFILE";  // registration kind of text files
constexpr int32_t kModeRead = 1;             // registered mode: opened for reading
constexpr int32_t kModeWrite = 2;            // registered mode: writing or appending

using PathField = std::array<char, kPathLength>;

// The path of a text file: the name taken as a path, lower-cased.
PathField text_path(const char *name, std::size_t name_len) {
  PathField path;
  const int32_t code = kNameIsPath;
  aname_(name, path.data(), &code, name_len, path.size());
  chrlow_(path.data(), path.size());
  return path;
}

bool blank(const PathField &path) {
  return qxb::trim_field(path.data(), path.size()).empty();
}

// An existing plain file that is not a directory.
bool existing_plain_file(const PathField &path) {
  return mexist_(path.data(), path.size()) == 0 && dexist_(path.data(), path.size()) != 0;
}

void register_file(const PathField &path, int32_t mode, int32_t unit) {
  const int32_t reserved = 0;
  isopenfile_(kKind.data(), path.data(), &mode, &reserved, &unit, kKind.size(), path.size());
}

// A unit taken from the pool, given back (closing its connection) unless
// kept: every failure path of an open gives its unit back by leaving scope.
class TakenUnit {
 public:
  TakenUnit() { lunget_(&unit_); }
  ~TakenUnit() {
    if (unit_ != kNoUnit && !kept_) lungiv_(&unit_);
  }
  TakenUnit(const TakenUnit &) = delete;
  TakenUnit &operator=(const TakenUnit &) = delete;

  bool ok() const { return unit_ != kNoUnit; }
  const int32_t *get() const { return &unit_; }
  // Connects the unit to the path in a mode of lunopn_; true on success.
  bool connect(const PathField &path, int32_t mode) const {
    int32_t status = 0;
    lunopn_(&unit_, path.data(), &mode, &status, path.size());
    return status == 0;
  }
  // The unit stays taken; its number for the caller.
  int32_t keep() {
    kept_ = true;
    return unit_;
  }

 private:
  int32_t unit_ = kNoUnit;
  bool kept_ = false;
};

// Reads the connected unit line by line to the end of the file, then steps
// back over the end so that the next line written follows the last line.
// False on a read error.
bool position_after_last_line(const int32_t *unit) {
  std::array<char, kLineLength> line;
  for (;;) {
    int32_t status = 0;
    lunrdl_(unit, line.data(), &status, line.size());
    if (status == -1) break;       // the end of the file
    if (status < 0) return false;  // a read error
    // 0, or 1 for a line longer than the field: the read went past it.
  }
  lunbsp_(unit);
  return true;
}

// Opens an existing plain file for reading at its first line.  The
// connection option of afopn2_ (value 1) has no counterpart in the units of
// qxbase, so both routines connect the same way.
void open_for_reading(int32_t *unit, const char *name, int32_t *status, std::size_t name_len) {
  *status = kFailed;
  *unit = kNoUnit;
  const PathField path = text_path(name, name_len);
  if (!existing_plain_file(path)) return;
  TakenUnit taken;
  if (!taken.ok() || !taken.connect(path, QXB_LUN_READ)) return;
  lunrew_(taken.get());
  *unit = taken.keep();
  register_file(path, kModeRead, *unit);
  *status = 0;
}

}  // namespace

void afopnr_(int32_t *unit, const char *name, int32_t *status, size_t name_len) {
  qxf::entry([&] { open_for_reading(unit, name, status, name_len); });
}

// afopn2_: its further connection option (value 1) changes nothing for the
// units of qxbase, so it is afopnr_.
void afopn2_(int32_t *unit, const char *name, int32_t *status, size_t name_len) {
  qxf::entry([&] { open_for_reading(unit, name, status, name_len); });
}

// afopna_: the update test is an mopen_ with access 2, closed again at once;
// the unit is then positioned by reading to the end.  A TakenUnit gives its
// unit back on every failure.
void afopna_(int32_t *unit, const char *name, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    *status = kFailed;
    *unit = kNoUnit;
    const PathField path = text_path(name, name_len);
    if (!existing_plain_file(path)) return;
    int32_t channel = 0;
    int32_t open_status = 0;
    const int32_t update = 2;
    mopen_(&channel, path.data(), &update, &open_status, path.size());
    if (open_status != 0) return;
    mclose_(&channel);
    TakenUnit taken;
    if (!taken.ok() || !taken.connect(path, QXB_LUN_APPEND)) return;
    lunrew_(taken.get());
    if (!position_after_last_line(taken.get())) return;
    *unit = taken.keep();
    register_file(path, kModeWrite, *unit);
    *status = 0;
  });
}

// afcre_: deleting a plain file first removes a symbolic link planted at
// the path rather than following it; setacl_ gives 0666 less the umask,
// never wider.
void afcre_(int32_t *unit, const char *name, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    *status = kFailed;
    *unit = kNoUnit;
    TakenUnit taken;
    if (!taken.ok()) return;
    const PathField path = text_path(name, name_len);
    if (blank(path)) return;
    if (dexist_(path.data(), path.size()) == 0) return;
    if (mexist_(path.data(), path.size()) == 0) {
      int32_t ignored = 0;
      adelet_(path.data(), &ignored, path.size());
    }
    if (!taken.connect(path, QXB_LUN_NEW)) return;
    if (setacl_(path.data(), path.size()) != 0) return;  // the unit's close keeps the file
    *unit = taken.keep();
    register_file(path, kModeWrite, *unit);
    *status = 0;
  });
}

// afcls_: a unit that is not connected names no path, so its registration
// is looked up under a blank one.
void afcls_(const int32_t *unit) {
  qxf::entry([&] {
    PathField path;
    int32_t status = 0;
    lunnam_(unit, path.data(), &status, path.size());
    if (status != 0) qxb::blank_field(path.data(), path.size());
    luncls_(unit);
    isclosedfile_(kKind.data(), path.data(), unit, kKind.size(), path.size());
    lungiv_(unit);
  });
}
