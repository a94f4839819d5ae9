// The shared steps of the item commands that rewrite a whole table
// (ADDITEM, DROPITEM, JOINITEM, PULLITEMS): the record merge with a status,
// the table names they pass around, and the replacement of the output
// table that loses nothing when a step fails.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "qxbase/field.hpp"

namespace qxf::cmds {

constexpr std::int32_t kMaxPieces = 1024;      // regular items of a merged output table
constexpr std::int32_t kMergeBinary = 1;       // join table ordered on the relate item
constexpr std::int32_t kMergeLinear = 2;       // linear or indexed search of the join table
constexpr std::int32_t kMergeRecord = 3;       // the relate value is a join record number
constexpr std::int32_t kReplaceFailed = -5;    // the output could not be made or replaced

// A table as the commands name it: name, tavo directory and owner prefix,
// without trailing blanks.
struct TableRef {
  std::string name;
  std::string dir;
  std::string owner;
  bool operator==(const TableRef &o) const {
    return name == o.name && dir == o.dir && owner == o.owner;
  }
};

// Blank-padded fields of a table for the by-reference routines.
struct Fields {
  std::array<char, 32> name;
  std::array<char, 255> dir;
  std::array<char, 8> owner;
  explicit Fields(const TableRef &t) {
    qxb::put_field(name.data(), name.size(), t.name);
    qxb::put_field(dir.data(), dir.size(), t.dir);
    qxb::put_field(owner.data(), owner.size(), t.owner);
  }
};

// A table from its by-reference fields: the name upper-cased, the rest as
// given, without trailing blanks.
inline TableRef ref_of(const char *name, const char *dir, const char *owner, std::size_t name_len,
                       std::size_t dir_len, std::size_t owner_len) {
  return {qxb::upper_copy(qxb::trim_field(name, name_len)),
          std::string(qxb::trim_field(dir, dir_len)),
          std::string(qxb::trim_field(owner, owner_len))};
}

// The number of regular items of the channel's table, 0 when it is not open.
std::int32_t regular_items(std::int32_t channel);

// Merges every input record into the output (tavmrg_'s loop).  0 when the
// input was exhausted; -1 when a record could not be written (reported as
// "Error writing record %1% of the output table (TAVMRG)."); -2 when the
// output has more than kMaxPieces regular items (nothing written).
std::int32_t merge_records(std::int32_t type, std::int32_t in, std::int32_t join,
                           std::int32_t out, std::string_view relate, std::int32_t join_count);

// Makes the table on the channel the output and closes the channel (the
// core of cpyout_).  Without `replaced` the channel's table is the output
// itself; with it the channel holds the work table, which takes the
// output's place.  0 done; kReplaceFailed ("Unable to create output file
// %1% - %2%.") when the new output does not hold every record or cannot
// take the old one's place: every table that existed before is then as it
// was and the work table (or the new output) is erased.
std::int32_t replace_output(std::int32_t channel, const TableRef &out, bool replaced,
                            std::string_view work);

// Erases a table, keeping an external table's real data file.
void erase_table(const TableRef &t);

// The message "Unable to create output file %1% - %2%." (tag of the caller).
void unable_to_create(std::string_view tag, std::string_view table, std::string_view reason);

}  // namespace qxf::cmds
