// The record store behind a variable-record channel: numbered records of
// 4-byte words, a stored type code, an optional fixed record length and a
// user header, whatever the file's layout on disk.
//
// The channel routines of vfile.cpp talk only to this interface, so that a
// second on-disk flavour can serve the same routines: open_store and
// create_store are the one place that chooses the flavour of a path.  Most
// files are a record log (recordstore_log.cpp, doc/vfile_format.md); a main
// file of type code 0 named with the extension ".shp" is a shapefile in the
// published layout with its index file (recordstore_shp.cpp,
// doc/shapefiles.md): vcreat_ and vopen_ choose it through
// is_shapefile_path.
//
// Words are moved unconverted: the store never looks inside a record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qxb::recordstore {

// Answers of RecordStore::length besides a length (0 or more).
constexpr int32_t kPastEnd = -1;  // beyond the highest record present
constexpr int32_t kAbsent = -2;   // inside the range, no entry

// Statuses of open_store and create_store (the vopen_/vcreat_ statuses).
constexpr int32_t kRefused = -3;   // the system refused (permission, I/O)
constexpr int32_t kDamaged = -4;   // not a variable-record file, or damaged
constexpr int32_t kExists = -5;    // exclusive create and the file exists
constexpr int32_t kBadArgs = -3;   // bad fixed length

class RecordStore {
 public:
  virtual ~RecordStore() = default;

  virtual int32_t type_code() const = 0;
  virtual int32_t vfile_type() const = 0;     // 0 for the files this layer writes
  virtual int32_t fixed_length() const = 0;   // words, 0 = variable
  virtual int32_t word_order() const = 0;     // byteorder::kLittle or kBig
  virtual bool writable() const = 0;

  // Highest record number present (entries of length 0 count); 0 for none.
  virtual int32_t highest() const = 0;
  // Sum of the lengths in words of the present records.
  virtual int64_t total_words() const = 0;
  // Length of record n in words, or kPastEnd / kAbsent.
  virtual int32_t length(int32_t n) const = 0;
  // The first record number above `after` that is present; 0 when none.
  virtual int32_t next_present(int32_t after) const = 0;

  // Reads `count` words from word `first` (from 0) of present record n.
  // The caller has checked the range.  False on a failed read.
  virtual bool read(int32_t n, int64_t first, int64_t count, void *out) = 0;
  // The start of a read in one step: record n's length (as length()) and,
  // when it is present, its first min(length, capacity) words into out;
  // `read_ok` false when those words could not be read.  A flavour whose
  // index answers the length and the place of a record at once overrides
  // it.
  virtual int32_t length_and_words(int32_t n, int32_t capacity, void *out, bool &read_ok) {
    const int32_t len = length(n);
    const int32_t count = len < capacity ? len : capacity;
    read_ok = count <= 0 || (out != nullptr && read(n, 0, count, out));
    return len;
  }
  // The same for the first present record above `after`: its number (0
  // when there is none, then nothing else is set) and its length.
  virtual int32_t next_and_words(int32_t after, int32_t capacity, void *out, int32_t &length,
                                 bool &read_ok) {
    const int32_t n = next_present(after);
    if (n != 0) length = length_and_words(n, capacity, out, read_ok);
    return n;
  }

  // next_and_words for a caller that only reads the words: `words` points
  // at the record's first min(length, capacity) words where they lie, valid
  // until the next call on the store, or at `scratch`, which then holds
  // them.  The generic default always copies into scratch.
  virtual int32_t next_and_view(int32_t after, int32_t capacity, void *scratch, int32_t &length,
                                const void *&words, bool &read_ok) {
    words = scratch;
    return next_and_words(after, capacity, scratch, length, read_ok);
  }

  // Writes record n whole with `length` words; null words write zeros (a
  // record started for piecewise writing).  False on a failed write.
  virtual bool put(int32_t n, int32_t length, const void *words) = 0;
  // Overwrites words of present record n in place (range checked by the
  // caller).
  virtual bool patch(int32_t n, int64_t first, int64_t count, const void *words) = 0;
  // Deletes present record n.
  virtual bool erase(int32_t n) = 0;

  // The user header: at most user_header_capacity() words; words never
  // written read as zero.
  virtual int32_t user_header_capacity() const = 0;
  virtual void read_user_header(void *out, int32_t words) const = 0;
  virtual bool write_user_header(const void *words, int32_t count) = 0;

  // Writes every buffer out.  False when a write failed.
  virtual bool flush() = 0;
  // Flushes and closes; false when buffered data could not be written.
  // The store is not used afterwards.
  virtual bool close() = 0;

  // The file was renamed while open: later housekeeping uses the new path.
  virtual void moved_to(const std::string &real_path) = 0;

  // Bytes of the file that hold superseded versions and deletion marks, and
  // bytes of the live records (with their bookkeeping).
  virtual int64_t dead_bytes() const = 0;
  virtual int64_t live_bytes() const = 0;
};

// Opens the existing regular file at a resolved path.  0 and the store;
// kRefused, kDamaged.
int32_t open_store(const std::string &real_path, bool writable, std::unique_ptr<RecordStore> &out);

// Creates an empty file at a resolved create path, replacing a file of that
// name unless `exclusive`, and opens it for writing; its words are in
// `order`.  A replaced file is not truncated but renamed over by a fresh
// one, so that a channel still open on it keeps its own file.  0 and the store; kRefused, kExists, kBadArgs.
int32_t create_store(const std::string &real_path, int32_t type_code, int32_t fixed_length,
                     int32_t order, bool exclusive, std::unique_ptr<RecordStore> &out);

// ---- the shapefile flavour (recordstore_shp.cpp) ----

// True when the path's last component ends in ".shp" in any case.
bool is_shapefile_path(const std::string &path);

// True when the file begins with the shapefile file code (9994, big-endian),
// so that a record log that happens to be named ".shp" stays a record log.
bool looks_like_shapefile(const std::string &real_path);

// The index file of a main file at a resolved path: the existing entry that
// matches it ignoring case, or, when there is none, where it would be made.
// False when the path cannot name one.
bool shapefile_index_path(const std::string &shp_real_path, std::string &out);

// Opens a shapefile main file with its index file (read from the main file
// when the index file is missing or not one; a writable open then writes a
// fresh index file).  0; kRefused, kDamaged.
int32_t open_shp_store(const std::string &real_path, bool writable, std::unique_ptr<RecordStore> &out);

// Creates an empty shapefile and its index file, as create_store does.
int32_t create_shp_store(const std::string &real_path, bool exclusive, std::unique_ptr<RecordStore> &out);

}  // namespace qxb::recordstore
