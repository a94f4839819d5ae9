// The TQP scratch of the table channels, as the record routines and the
// commit, rollback and delete use it: finding the scratch a channel writes
// into, reading and writing its entries, and replacing a table's data file
// by a file written aside and renamed over it.
//
// State: none of its own; the scratch units and the deletions-pending flag
// live in the channel table (tabledb/channels.hpp).  Fixed limits: records
// of at most 4096 bytes, so an entry holds at most 1024 words.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "tabledb/channels.hpp"

namespace qxf::tav::tqp {

constexpr std::int32_t kEntryWords = kMaxRecordLen / 4 + 1;  // room for one scratch entry

// The words of a scratch entry of a record of the given length.
inline std::int32_t entry_words(std::int32_t record_len) {
  return (record_len + 3) / 4;
}

// Bytes of a work buffer for one record of the given length: a whole
// 4096-byte record, or more for a table whose stored length exceeds it.
inline std::size_t record_buffer_bytes(std::int32_t record_len) {
  return static_cast<std::size_t>(std::max(record_len, kMaxRecordLen)) + 4;
}

// The channel that owns the scratch c uses: c itself (ch) when it owns one,
// the owner named by its negative scratch unit, 0 when it has none.
std::int32_t scratch_owner(std::int32_t ch, const Channel &c);
// The unit of the scratch c writes into, 0 when it has none.
std::int32_t scratch_unit(std::int32_t ch, const Channel &c);

// What the scratch holds for one record number.
enum class Entry {
  kRecord,   // the record, now in the buffer (native order)
  kDeleted,  // deleted under the scratch
  kAbsent,   // no entry: the record is as in the data file
  kFailed,   // the scratch could not be read; status holds why
};
// Reads entry n of the scratch unit into buffer (record_len bytes).
Entry read_entry(std::int32_t unit, std::int32_t n, std::int32_t record_len, void *buffer,
                 std::int32_t &status);
// Writes record n into the scratch unit ((record_len + 3) / 4 words); a
// null buffer writes the deletion mark (an entry of length 0).
void write_entry(std::int32_t unit, std::int32_t n, std::int32_t record_len, const void *buffer);

// Why replacing a data file failed.
enum class Rewrite {
  kDone,
  kNoPath,        // the data file's path is not known
  kNoTemporary,   // the file aside cannot be created
  kWriteFailed,   // a record could not be read or written aside
  kRenameFailed,  // the file aside cannot be renamed over the data file
  kReopenFailed,  // the new data file cannot be opened again
};

// Writes the records of channel ch's table into a new file beside its data
// file (named from the prefix "TQP"), through fill(unit of the new file),
// which answers 0 or the failing status; then renames the new file over the
// data file and opens it again on every channel open on the same file.
// Until the rename nothing of the table changes: on any failure before it
// the new file is removed and the data file, the channels and the scratch
// are as they were; status is the failing call's status.
Rewrite replace_data_file(std::int32_t ch, Channel &c,
                          const std::function<std::int32_t(std::int32_t unit)> &fill,
                          std::int32_t &status);

}  // namespace qxf::tav::tqp
