// The two access paths to the table channels: the engine's own routines
// (tav...) and the second path (tvx...) that the TAVO-side cursors and the
// relates use.  Both work on the one channel table, the one scratch format
// and the one value codec; the code that does so is written once and takes
// an AccessPath that says what the path does differently:
//
// - the engine commits, rolls back and closes the relate cursors of a
//   channel, its reads position the relates and set $RECNO, its writes
//   position them and refuse a read-only channel without relates, and its
//   first write of a table just defined registers the byte order and, in
//   commit mode, makes a scratch;
// - the second path touches no relate, sets no pseudo-item, lets the file
//   layer answer a write on a read-only channel, keeps its own record count
//   and selection set per channel (Channel::tvx_count, tvx_selection), names
//   its scratch TQX in its messages and leaves a count argument as it was
//   when a commit or roll-back has nothing to do.
//
// State: none; the options are constants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tabledb/channels.hpp"

namespace qxf::tav {

struct AccessPath {
  bool engine;                  // true for the engine, false for the second path
  std::string_view scratch;     // the scratch's name in messages: "TQP" or "TQX"
  std::string_view commit_tag;  // "TAVCMT" or "TVXCMT"
  std::string_view close_tag;   // "TAVCLS" or "TVXCLS"
};

inline constexpr AccessPath kEnginePath{true, "TQP", "TAVCMT", "TAVCLS"};
inline constexpr AccessPath kSecondPath{false, "TQX", "TVXCMT", "TVXCLS"};

// ---- the scratch (tqp.cpp) ----------------------------------------------------

// Commits the scratch of channel ch (see tavcmt_); count: the data file's
// record count afterwards.  The engine writes -1 to count first; the second
// path leaves it as it was when there is nothing to commit.
void commit_scratch(std::int32_t ch, const AccessPath &path, std::int32_t *count);
// Discards the scratch of channel ch (see tavrbk_), count as for the commit.
void roll_back_scratch(std::int32_t ch, const AccessPath &path, std::int32_t *count);

// ---- channels (channels.cpp) --------------------------------------------------

// The channel of the same table (directory file by kmpfnm_, directory
// record, records file) that owns a scratch, for channel ch opened with a
// mode above 10; 0 when none does.
std::int32_t scratch_sharer_owner(std::int32_t ch, const Channel &c);
// Closes channel ch (see tavcls2_): commit, pending data file or directory
// update, files, index upkeep, the scratch handed to the lowest sharer,
// the channel map and byte order.  The second path also releases the
// channel's selection set.
void close_table(std::int32_t ch, const AccessPath &path);
// Writes item count, record length and record count into the channel's
// directory record (see tavup0_).  The second path writes the record count
// whatever the history flag and keeps it as the tvx record count, negated
// when it differs from the count the record held.  The failing call's
// status, or 0.
std::int32_t update_directory(std::int32_t ch, const AccessPath &path);

// ---- records (records_io.cpp) -------------------------------------------------

// Reads record n of channel ch into buffer (native order): scratch entry
// first, else the data file.  0, -1 (pending, n below 1, channel not
// open), -2 deleted under the scratch, or the read's status.  The engine
// sets $RECNO and positions the relates (when relates is true).
std::int32_t read_table_record(std::int32_t ch, std::int32_t n, void *buffer, bool convert,
                               bool relates, const AccessPath &path);
// Writes record n of channel ch (see tavput2_); the status.
std::int32_t write_table_record(std::int32_t ch, std::int32_t n, void *buffer, bool convert,
                                const AccessPath &path);

// ---- item values (values.cpp) -------------------------------------------------

// Decodes a record item (start 1..5000) of a record of reclen bytes into
// number and text; 0, -1 or -2 as tavde2_.  The second path reads a date
// item of any width up to 16 from the first 8 characters of a 16-character
// field, and a date text holding a point as the number it reads as.
std::int32_t decode_item(const void *record, std::int32_t reclen, const std::int32_t *descriptor,
                         double &number, char *text, std::size_t text_len,
                         const AccessPath &path);
// Encodes the value pair into a record item (start 1..5000); 0 or -1 as
// tavenc_.  The second path has no range test for a number item of width 1
// (a value of more than one digit fails as too wide).
std::int32_t encode_item(const std::int32_t *descriptor, double number, const char *text,
                         std::size_t text_len, std::int32_t reclen, void *record,
                         const AccessPath &path);

// ---- empty records (search.cpp) -----------------------------------------------

// The fact routine of a path: tavinf_ (slot 77) or tvxinf_ (slot 153).
using ChannelFacts = std::int32_t (*)(const std::int32_t *, const std::int32_t *);
// Fills a record with the empty values of the channel's defined items (see
// tavibf_); 0, or -1 for a channel below 1.
std::int32_t empty_record(const std::int32_t *channel, void *buffer, ChannelFacts facts);

}  // namespace qxf::tav
