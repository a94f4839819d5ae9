// The binary search of a join table by the record merge (merge type 1):
// the probes, comparisons and answers of tavbin_, with the decoded keys of
// the records probed near the top of the search kept from one input record
// to the next.
//
// Every search of a table ordered on its key starts with the same probe and
// branches the same way for keys that sort alike, so the records probed at
// depth d are among 2^d.  A search keeps the key of each record it probes
// at depths below the tree's bound and takes it from there the next time;
// only the last few probes, which lie close together and so mostly in the
// file's current window, and the record found read the table again.  The
// join table is open read-only for the whole merge, so a kept key is the
// key the record holds.
//
// State: per search tree, the kept keys (a read status, the number and,
// for a character item, the text) by the probe's position in the tree.
// Fixed limits: kKeptBytes for the kept keys (depths whose positions would
// take more are probed by reading, as tavbin_ does); character values of
// 320 characters, decoded from records of 2000 bytes as tavbin_ does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qxf::cmds {

class JoinBinarySearch {
 public:
  static constexpr std::size_t kKeptBytes = std::size_t(8) << 20;  // bound of the kept keys
  static constexpr std::size_t kValueLen = 320;                    // character values

  // The join channel, the relate item's descriptor there (four words), the
  // record count searched and the join record buffer the searches fill
  // (at least the join table's record length).
  JoinBinarySearch(std::int32_t channel, const std::array<std::int32_t, 4> &descriptor,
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

  std::int32_t channel_;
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

}  // namespace qxf::cmds
