// The item records of a table as the table commands read and add them: the
// file facts of a channel, one checked read of an items-file record, and
// the two ways an item is added to an output table (copied from a stored
// record, or new from a descriptor).
//
// Every record read here is checked before any of its bytes is used as a
// position: start >= 1, width >= 1, start + width - 1 <= 4096 and a type
// code 1..6.  A record that fails is a damaged items file; each caller
// turns that into its add-failure status or ends its listing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qxfeat/tabledb.h"
#include "tabledb/records.hpp"

namespace qxf::cmds {

using tav::ItmRec;

constexpr std::int32_t kRecordBytes = tav::kMaxRecordLen;  // bytes of the largest record
constexpr std::size_t kItemName = tav::kItemNameLen;       // item and alternate names
constexpr std::string_view kListLetters = "DCINBFLPVOT";   // letters shown for type codes

// The new-item attributes (ITMREC bytes 22, 32, 34, 18, 36, 38).
constexpr std::int16_t kNewAttributes[6] = {4, 0, -1, -1, -1, -1};

// File facts of an open channel (tavfti_).
struct Facts {
  std::int32_t items_unit = 0;
  std::int32_t item_count = 0;  // regular items
};
// The facts, or false when the channel is not open.
bool file_facts(std::int32_t channel, Facts &facts);
// The facts; a channel that is not open is the fatal "Bad Channel Number"
// under the tag.
Facts file_facts_or_fatal(std::int32_t channel, std::string_view tag);

enum class Read { kOk, kEnd, kDamaged };

// Whether a record's positions and type can be used.
bool sound(const ItmRec &rec);
// Reads record n of the items file: kOk, kEnd when it cannot be read,
// kDamaged when it was read but fails the check.
Read read_item(std::int32_t unit, std::int32_t n, ItmRec &rec);

// The record's name and alternate name without trailing blanks.
inline std::string_view name_of(const ItmRec &rec) {
  return rec.item_name();
}
inline std::string_view alternate_of(const ItmRec &rec) {
  return qxb::trim_field(rec.alternate, sizeof rec.alternate);
}
// The letter listings show for a type code ("DCINBFLPVOT"), blank outside.
char list_letter(std::int32_t type);

// The number right-aligned in exactly `width` characters; "*"s when it
// does not fit (listing columns never widen).
std::string right_aligned(long value, std::size_t width);
// Writes text, cut or blank-filled to width, over columns first .. first +
// width - 1 (from 1) of the line; a number right-aligned there.
void put_column(std::string &line, std::size_t first, std::size_t width, std::string_view text);
void put_number(std::string &line, std::size_t first, std::size_t width, long value);

// Adds a copy of a stored item (every attribute carried over) to the
// channel: mode 0 after `follow` (blank: last), mode 1 at `start`.  The
// status of tavadi_.
std::int32_t add_copy(std::int32_t channel, std::int32_t mode, const ItmRec &rec,
                      std::string_view follow, std::int32_t start);
// Adds a new item with the new-item attributes after the last item.
std::int32_t add_new(std::int32_t channel, std::string_view name, std::string_view alternate,
                     std::int32_t type, std::int32_t width, std::int32_t output_width,
                     std::int32_t decimals);

// Messages under a routine's tag: one text parameter (or none), then the
// severity.
void nonfatal(std::string_view tag, std::string_view text, std::string_view param = {});
void warn(std::string_view tag, std::string_view text, std::string_view param = {});
void inform(std::string_view tag, std::string_view text, std::string_view param = {});

}  // namespace qxf::cmds
