// The record merge's reads and searches of a join table: the answers of
// tavget_, tavbin_ and tavsix_ on it, with less work per input record.
// The join table is open read-only for the whole merge, so what a read or
// a search gave once it gives again.
//
// JoinRecords: the join table's records, read once in record order into
// memory at the first read when the input has at least a quarter as many
// records as the join table, so that every later read by number is a copy.
//
// JoinBinarySearch (merge type 1): every binary search of a table starts
// with the same probe and branches the same way for keys that compare
// alike, so the records probed at depth d are among 2^d.  The search keeps
// the decoded key of each record it probes at the upper depths and takes it
// from there the next time; only the last few probes and the record found
// are read again.
//
// JoinIndexSearch (merge type 2 on a current index): for a binary or
// floating-point item whose index holds strictly ascending keys (no two
// equal, no NaN), the entry at which tavsix_'s seek stops is the first one
// whose key is not below the key searched, so a binary search of the
// entries, taken from the index in order once, finds it without descending
// the index for every input record.  Any other index (equal keys, whose
// order among themselves is the index's own; other item types; more
// entries than the bound) leaves every search to tavsix_, as does a NaN
// key.
//
// State: per merge, the records read, the kept keys by the probe's
// position in the search tree, the index entries.  Fixed limits: each of
// the three within its kKeptBytes (beyond it, reads and searches go to the
// table as tavget_, tavbin_ and tavsix_ do); character values of 320
// characters, decoded from records of 2000 bytes as tavbin_ does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qxf::cmds {

class JoinRecords {
 public:
  static constexpr std::size_t kKeptBytes = std::size_t(64) << 20;  // bound of the records kept
  static constexpr std::int32_t kInputsPerRecord =
      4;  // join records read per input record, at most

  // The join channel, the record count searched and the input's record
  // count; nothing is read yet.
  JoinRecords(std::int32_t channel, std::int32_t count, std::int32_t input_count);

  // tavget_ of record n into the buffer: its status; the buffer is left as
  // it was when the record cannot be read.
  std::int32_t read(std::int32_t n, char *buffer);

  std::int32_t channel() const { return channel_; }

 private:
  // Reads records 1 .. wanted_ into memory.
  void keep();

  std::int32_t channel_;
  std::int32_t wanted_ = 0;  // records to keep at the first read
  std::int32_t count_ = 0;   // records kept: 1 .. count_
  std::size_t length_ = 0;  // bytes of a record
  std::vector<char> bytes_;
  std::vector<std::int32_t> status_;
};

class JoinBinarySearch {
 public:
  static constexpr std::size_t kKeptBytes = std::size_t(8) << 20;  // bound of the kept keys
  static constexpr std::size_t kValueLen = 320;                    // character values

  // The relate item's descriptor in the join table (four words), the
  // record count searched and the join record buffer the searches fill (at
  // least the join table's record length).
  JoinBinarySearch(JoinRecords &records, const std::array<std::int32_t, 4> &descriptor,
                   std::int32_t count, char *buffer);

  // tavbin_ of the key (number and text of key_len characters): true when
  // a record holds it, with its number in `record` and its bytes in the
  // buffer; else false with `record` where the key would go.
  bool find(double key, const char *key_text, std::size_t key_len, std::int32_t &record);

 private:
  enum class Kept : std::uint8_t { kUnknown, kUnreadable, kKey };

  // tavcmp_'s result for the key against record n (probe position h of the
  // tree); 0 when the record cannot be read.
  std::int32_t compare(std::size_t h, std::int32_t n, double key, const char *key_text,
                       std::size_t key_len);
  // Reads record n into the buffer and decodes its key; false when it
  // cannot be read.
  bool read_key(std::int32_t n, double &number, char *text);
  // Makes the buffer hold record n; false when it cannot be read.
  bool load(std::int32_t n);

  JoinRecords &records_;
  std::array<std::int32_t, 4> descriptor_;
  std::int32_t count_;
  char *buffer_;
  std::int32_t held_ = 0;  // the record in the buffer, 0 when unknown
  bool text_key_;          // a character item: texts are compared
  std::size_t positions_;  // probe positions kept: 1 .. positions_ - 1
  std::vector<Kept> kept_;
  std::vector<double> numbers_;
  std::vector<char> texts_;  // kValueLen per position for a character item
};

class JoinIndexSearch {
 public:
  static constexpr std::size_t kKeptBytes = std::size_t(16) << 20;  // bound of the entries

  // As JoinBinarySearch; the count goes to tavsix_, which does not use it.
  JoinIndexSearch(JoinRecords &records, const std::array<std::int32_t, 4> &descriptor,
                  std::int32_t count, char *buffer);

  // tavsix_ of the key: true when the index holds it, with the record
  // number in `record` and the record read into the buffer; else false,
  // with the next greater key's record (read into the buffer) or 0.
  bool find(double key, const char *key_text, std::size_t key_len, std::int32_t &record);

 private:
  struct Entry {
    double key;
    std::int32_t record;
  };
  // Takes the index's entries in order; false when they do not qualify.
  bool take_entries();

  JoinRecords &records_;
  std::array<std::int32_t, 4> descriptor_;
  std::int32_t count_;
  char *buffer_;
  std::vector<Entry> entries_;
  bool in_memory_ = false;  // entries_ answers the searches
};

}  // namespace qxf::cmds
