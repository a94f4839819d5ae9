// The storage layer of TAVO tables: naming the files of a tavo directory,
// deciding its naming style, finding and reading and writing the records of
// its directory and items files, and the stored paths of external tables.
//
// Everything above it (table channels, records, item definition, attribute
// tables, history archives, the second access path) reaches the files only
// through what this header declares.  Two forms are offered:
//  - the by-reference routines under their system names (tavbd0_, tavscd_,
//    irddir_ ...), with the argument conventions of the exported ones
//    (hidden text lengths after all visible arguments), declared in
//    qxfeat/tabledb.h: the exported ones (tavloc_, tavasq_, tavasf_) with
//    QXF_API, the others in its section of routines internal to the library;
//  - a small C++ form of the same operations (namespace qxf::tav::store)
//    for code inside the library that works with std::string.
//
// Owner prefixes become file names: an owner field (the three characters
// a file name is formed from) is accepted only when it holds letters, digits,
// "_" and "$"; any other owner gives a blank directory-file path, which every
// open fails on and every existence test answers "missing".  Internal names
// are checked the same way before they become table-file paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qxfeat/tabledb.h"
#include "tabledb/records.hpp"

namespace qxf::tav::store {

// File kinds of a table (tavbf0_).
enum FileKind : std::int32_t {
  kDataFile = 1,
  kItemsFile = 2,
  kResolvedDataFile = 3,  // the data file with an external table resolved (channels)
  kHistoryFile = 4,
  kSaveFile = 5,
  kAccessFile = 6,
};

// Access of tavod0_.
constexpr std::int32_t kRead = 1;
constexpr std::int32_t kReadWrite = 2;

// The style cache: directories remembered with their naming style.
constexpr int kStyleCacheEntries = 50;

// The three-character owner field of a file name: the owner's first three
// characters, the fourth in place of the third when the owner is not exactly
// three characters long ("abcd" gives "abd").  Empty when the owner or the
// field holds anything but letters, digits, "_" and "$".
std::string owner_field(std::string_view owner);

// Whether an internal name may become part of a file name (letters, digits,
// "_" and "$", not blank).
bool valid_internal_name(std::string_view internal);

// true for 8.3 style, false for long style (tavo83_).
bool style_is_83(std::string_view owner3, std::string_view dir);

// Path of the owner's directory file; empty for an owner that cannot name a
// file (tavbd0_).
std::string dir_file_path(std::string_view tavo_dir, std::string_view owner);

// Internal name of directory record number + 1 (tavbp0_).
std::string internal_name(std::string_view owner, bool style83, std::int32_t number);

// Path of a table file by kind, upper-cased; empty for a kind without a
// suffix or an internal name that cannot name a file (tavbf0_).
std::string table_file_path(std::string_view internal, std::string_view tavo_dir,
                            std::int32_t kind);

// The process-wide external-path record length word (80 once tavbd0_ or the
// external-table conversion has run; the channel facts report it).
std::int32_t &external_path_record_length();

// A directory file open on a fixed-record unit, closed when the owner goes
// (also when a fatal message ends the host's call).
class DirFile {
 public:
  DirFile() = default;
  // Opens with tavod0_; ok() tells whether it worked, status() its status.
  DirFile(std::string_view path, std::int32_t access);
  ~DirFile();
  DirFile(const DirFile &) = delete;
  DirFile &operator=(const DirFile &) = delete;

  bool ok() const { return unit_ > 0 && status_ == 0; }
  std::int32_t status() const { return status_; }
  std::int32_t unit() const { return unit_; }
  void close();

  // tavscd_: > 0 the record number found (record filled), otherwise minus
  // the number where a new entry goes.
  std::int32_t search(std::string_view name, DirRec &record) const;
  std::int32_t read(std::int32_t recno, DirRec &record) const;   // irddir_ status
  std::int32_t write(std::int32_t recno, DirRec &record) const;  // iwtdir_ status

 private:
  std::int32_t unit_ = 0;
  std::int32_t status_ = -1;
};

// The stored external path resolved against the tavo directory (tavnp0_);
// nullopt when the stored text holds a NUL or another control character.
std::optional<std::string> resolve_stored_path(std::string_view tavo_dir, std::string_view stored);

// The stored form of a real data-file path (tavxn0_).
std::string stored_form(std::string_view tavo_dir, std::string_view path);

// The resolved real data-file path of an external table from its own data
// file (the 80-byte external-path record); nullopt when the file cannot be
// opened or read, or the stored path is refused.
std::optional<std::string> read_external_path(std::string_view own_data_path,
                                              std::string_view tavo_dir);

}  // namespace qxf::tav::store
