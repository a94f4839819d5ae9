// The directory and items files of a tavo directory: opening a directory
// file, the search of a table by name, the record reads and writes with
// their byte-order conversions and stamps, and the storage-manager marker.
//
// Records are kept in the file's byte order on disk; every read converts the
// record to native order once it succeeded and every write converts it to
// the file's order, writes it and converts it back, so the caller's copy
// stays native.  A directory record written also carries the time and the
// process id of its writer (bytes 328-347), the only provision for several
// processes sharing a directory besides the busy-file wait (60 and 2) of
// every directory-file open.  There is no locking.
//
// State: none; every routine that opens a file closes it on every way out.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "frame/entry.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/dates.h"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/strings.h"
#include "qxfeat/tabledb.h"
#include "tabledb/storage.hpp"
#include "tabledb/storage_base.hpp"
#include "tabledb/storage_routines.hpp"

namespace qxf::tav::store {

namespace {

constexpr std::int32_t kBusyWait = 60;  // busy-file wait of a directory-file open
constexpr std::int32_t kBusyInterval = 2;

// Seconds since 1970 by the base library's clock.
std::int32_t now_seconds() {
  char digits[16];
  ostime_(digits, sizeof digits);
  long long micro = 0;
  for (char c : digits)
    if (c >= '0' && c <= '9') micro = micro * 10 + (c - '0');
  return static_cast<std::int32_t>(micro / 1000000);
}

void warn(const char *text) {
  const std::int32_t number = -1;
  warn_(text, &number, std::strlen(text));
}

void warn_with_path(const char *text, std::string_view path) {
  const std::int32_t flag = 0;
  meschr_(base::ptr(path), &flag, path.size());
  warn(text);
}

}  // namespace

DirFile::DirFile(std::string_view path, std::int32_t access) {
  tavod0_(base::ptr(path), &access, &unit_, &status_, path.size());
  if (status_ != 0) unit_ = 0;
}

DirFile::~DirFile() {
  close();
}

void DirFile::close() {
  if (unit_ > 0) iclose_(&unit_);
  unit_ = 0;
}

std::int32_t DirFile::search(std::string_view name, DirRec &record) const {
  std::int32_t recno = 0;
  tavscd_(&unit_, base::ptr(name), &record, &recno, name.size());
  return recno;
}

std::int32_t DirFile::read(std::int32_t recno, DirRec &record) const {
  std::int32_t status = -1;
  irddir_(&unit_, &record, &kDirRecLen, &recno, &status);
  return status;
}

std::int32_t DirFile::write(std::int32_t recno, DirRec &record) const {
  std::int32_t status = -1;
  iwtdir_(&unit_, &record, &kDirRecLen, &recno, &status);
  return status;
}

}  // namespace qxf::tav::store

using namespace qxf::tav;
using namespace qxf::tav::store;

extern "C" void tavod0_(const char *path, const int32_t *access, int32_t *unit, int32_t *status,
                        size_t path_len) {
  qxf::entry([&] {
    if (qxb::trim_field(path, path_len).empty()) {
      *status = -1;
      return;
    }
    const std::int32_t zero = 0;
    iwait_(&kBusyWait, &kBusyInterval);
    iopen_(unit, path, &kDirRecLen, access, status, path_len);
    iwait_(&zero, &zero);
  });
}

extern "C" void tavscd_(const int32_t *unit, const char *name, void *record, int32_t *recno,
                        size_t name_len) {
  qxf::entry([&] {
    const std::string_view wanted = qxb::trim_field(name, name_len);
    std::string alternate;
    if (!wanted.empty() && wanted[0] >= 'a' && wanted[0] <= 'z' &&
        qxb::lower_copy(wanted) == wanted) {
      alternate.assign(wanted);
      chrfcs_(alternate.data(), alternate.size());
    }

    std::int32_t count = 0;
    irecs_(unit, &kDirRecLen, &count);
    DirRec rec;
    bool read_any = false;
    std::int32_t first_free = 0, alternate_match = 0;
    for (std::int32_t r = 1; r <= count; ++r) {
      std::int32_t status = 0;
      irddir_(unit, &rec, &kDirRecLen, &r, &status);
      if (status != 0) continue;
      read_any = true;
      if (rec.is_free()) {
        if (first_free == 0) first_free = r;
        continue;
      }
      const std::string_view stored = rec.table_name();
      if (stored == wanted) {
        std::memcpy(record, &rec, sizeof rec);
        *recno = r;
        return;
      }
      if (!alternate.empty() && stored == alternate) alternate_match = r;
    }
    if (alternate_match > 0) {
      std::int32_t status = 0;
      irddir_(unit, &rec, &kDirRecLen, &alternate_match, &status);
      std::memcpy(record, &rec, sizeof rec);
      *recno = alternate_match;
      return;
    }
    if (read_any) std::memcpy(record, &rec, sizeof rec);
    *recno = first_free > 0 ? -first_free : -(std::max(count, 0) + 1);
  });
}

// The record routines' guard: a record length other than the record kind's
// is refused before anything is read or written, so that the byte-order
// conversion (which knows the record's layout) never runs past a shorter
// buffer.
namespace {
bool record_length_ok(const int32_t *record_len, std::int32_t expected, int32_t *status) {
  if (*record_len == expected) return true;
  *status = -1;
  return false;
}
}  // namespace

extern "C" void irddir_(const int32_t *unit, void *record, const int32_t *record_len,
                        const int32_t *recno, int32_t *status) {
  qxf::entry([&] {
    if (!record_length_ok(record_len, kDirRecLen, status)) return;
    iread_(unit, record, record_len, recno, status);
    if (*status == 0) swpdirbn_(record);
  });
}

extern "C" void iwtdir_(const int32_t *unit, void *record, const int32_t *record_len,
                        const int32_t *recno, int32_t *status) {
  qxf::entry([&] {
    if (!record_length_ok(record_len, kDirRecLen, status)) return;
    const std::int32_t pid = getpidf_();
    const std::int32_t stamps[5] = {now_seconds(), 0, 0, pid, pid};
    std::memcpy(static_cast<unsigned char *>(record) + offsetof(DirRec, write_time), stamps,
                sizeof stamps);
    swpdirnb_(record);
    iwrite_(unit, record, record_len, recno, status);
    swpdirbn_(record);
  });
}

extern "C" void irditm_(const int32_t *unit, void *record, const int32_t *record_len,
                        const int32_t *recno, int32_t *status) {
  qxf::entry([&] {
    if (!record_length_ok(record_len, kItmRecLen, status)) return;
    iread_(unit, record, record_len, recno, status);
    if (*status == 0) swpitmbn_(record);
  });
}

extern "C" void iwtitm_(const int32_t *unit, void *record, const int32_t *record_len,
                        const int32_t *recno, int32_t *status) {
  qxf::entry([&] {
    if (!record_length_ok(record_len, kItmRecLen, status)) return;
    swpitmnb_(record);
    iwrite_(unit, record, record_len, recno, status);
    swpitmbn_(record);
  });
}

extern "C" void tavasq_(const char *name, const char *tavo_dir, const char *owner, int32_t *result,
                        size_t name_len, size_t tavo_dir_len, size_t owner_len) {
  qxf::entry([&] {
    const std::string path =
        dir_file_path(qxb::trim_field(tavo_dir, tavo_dir_len), std::string_view(owner, owner_len));
    DirFile dir(path, kRead);
    if (!dir.ok()) {
      warn_with_path("Unable to open directory file %1%.", path);
      *result = -3;
      return;
    }
    DirRec rec;
    const std::string upper =
        qxb::upper_copy(qxb::trim_field(name, std::min<size_t>(name_len, kTableNameLen)));
    if (dir.search(upper, rec) <= 0) {
      dir.close();
      warn_with_path("Unable to read directory file %1%.", path);
      *result = -3;
      return;
    }
    *result = rec.is_marked() ? 1 : 0;
  });
}

extern "C" void tavasf_(const char *name, const char *tavo_dir, const char *owner,
                        const int32_t *flag, int32_t *status, size_t name_len, size_t tavo_dir_len,
                        size_t owner_len) {
  qxf::entry([&] {
    const std::string path =
        dir_file_path(qxb::trim_field(tavo_dir, tavo_dir_len), std::string_view(owner, owner_len));
    DirFile dir(path, kReadWrite);
    if (!dir.ok()) {
      warn("Unable to open directory file file.");
      *status = -3;
      return;
    }
    DirRec rec;
    const std::string upper =
        qxb::upper_copy(qxb::trim_field(name, std::min<size_t>(name_len, kTableNameLen)));
    const std::int32_t recno = dir.search(upper, rec);
    if (recno <= 0) {
      dir.close();
      warn("Unable to read directory file.");
      *status = -3;
      return;
    }
    if (*flag == 1) std::memcpy(rec.marker, kStorageManagerMark.data(), sizeof rec.marker);
    if (*flag == 0) qxb::blank_field(rec.marker, sizeof rec.marker);
    if (dir.write(recno, rec) != 0) {
      dir.close();
      warn("Unable to write to directory file.");
      *status = -3;
      return;
    }
    *status = 0;
  });
}
