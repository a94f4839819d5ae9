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

// tavod0_(path, access (1 read, 2 read and write), unit out, status out):
// opens a directory file with record length 380, the busy-file wait set to
// 60 and 2 for the open and back to 0 and 0 after it.  The status is the
// open's; a blank path (an owner that cannot name a file) fails with -1.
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

// tavscd_(unit, table name, record out (380 bytes), record number out): the
// search of a directory file from record 1 on.  Free records are skipped.
// The first record whose name equals the name (trailing blanks ignored) ends
// the search: its number is returned and the record is in the buffer.  A
// name written entirely in lower case also accepts its folded (upper-case)
// form when no record holds it exactly (the last such record wins).  Not
// found: minus the first free record number, or minus the number one past
// the last record (-1 for an empty file); the buffer then holds the last
// record read.  A record that cannot be read is passed over like a record of
// another table, never offered for a new entry: only the records the file
// holds count, so a failed read in the middle does not end the file there.
// The buffer need not be aligned.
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

// irddir_(unit, record, record length (380), record number, status): reads
// one directory record and, when the read succeeded, converts it to native
// order.  The status is the read's.
extern "C" void irddir_(const int32_t *unit, void *record, const int32_t *record_len,
                        const int32_t *recno, int32_t *status) {
  qxf::entry([&] {
    if (!record_length_ok(record_len, kDirRecLen, status)) return;
    iread_(unit, record, record_len, recno, status);
    if (*status == 0) swpdirbn_(record);
  });
}

// iwtdir_(unit, record, record length (380), record number, status): stamps
// the record (the current time in seconds since 1970 at offset 328, zero at
// 332 and 336, the process id at 340 and 344, whatever the caller put
// there), converts it to the file's order, writes it and converts it back.
// The status is the write's; the stamps stay in the caller's record.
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

// irditm_(unit, record, record length (144), record number, status): reads
// one item record and converts it to native order when the read succeeded.
extern "C" void irditm_(const int32_t *unit, void *record, const int32_t *record_len,
                        const int32_t *recno, int32_t *status) {
  qxf::entry([&] {
    if (!record_length_ok(record_len, kItmRecLen, status)) return;
    iread_(unit, record, record_len, recno, status);
    if (*status == 0) swpitmbn_(record);
  });
}

// iwtitm_(unit, record, record length (144), record number, status): writes
// one item record in the file's order; the caller's copy stays native.
extern "C" void iwtitm_(const int32_t *unit, void *record, const int32_t *record_len,
                        const int32_t *recno, int32_t *status) {
  qxf::entry([&] {
    if (!record_length_ok(record_len, kItmRecLen, status)) return;
    swpitmnb_(record);
    iwrite_(unit, record, record_len, recno, status);
    swpitmbn_(record);
  });
}

// tavasq_(table name, tavo directory, owner prefix, result out): 1 when the
// table carries the storage-manager marker "VARDOMEX", 0 when it does not;
// -3 with "Unable to open directory file %1%." (the directory-file path)
// when the owner's directory file cannot be opened, and with "Unable to read
// directory file %1%." when the table is not in it (both through warn_, no
// routine tag).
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

// tavasf_(table name, tavo directory, owner prefix, flag, status out): flag 1
// writes the storage-manager marker "VARDOMEX" into the table's directory
// record, 0 clears it to blanks, any other flag leaves it; the record is
// written back (which renews its stamps).  Status 0, or -3 with a warning:
// "Unable to open directory file file." (no directory file), "Unable to read
// directory file." (table not found), "Unable to write to directory file."
// (the write failed).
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
