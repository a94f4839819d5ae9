// The channel table of the tabular engine: the 30 table channels through
// which every record, item and relate routine reaches an open TAVO table,
// the engine's process-wide switches, and the small helpers the table
// routines share (messages, files held open for the length of one call).
//
// A channel slot is free (mode word 0), open read-only (1), open read-write
// (2), or taken by a table definition whose data file is still to be made:
// then the data unit is kPendingUnit and the mode word holds the number of
// the STRCON slot that parks the pending data-file path.  The pending state
// is told by the data unit, never by the mode word.
//
// The TQP scratch of a channel: scratch_unit > 0 is the channel's own
// variable-record scratch (entry n = current content of record n in native
// order, padded to whole words; length 0 = record n deleted; no entry =
// record n as in the data file); scratch_unit < 0 is minus the number of the
// channel that owns the scratch this channel shares (channels of one table
// in one process share one scratch); 0 = no scratch.  deletions_pending is
// kept on the owner.
//
// Fields kept elsewhere, per channel number: the index-deletion-pending
// flag, the changed-items bits and the keep-indexes flag are the index
// state's (index/indexstate.hpp); the relate map and relate state are the
// relate layer's (relate/relslots.hpp); the byte-order conversion table and
// registration are qxbase's (aloswp_, setswpchn_ kind 3).
//
// Fixed limits: 30 channels (channel numbers 1..30 are part of the
// interface; a full table is the non-fatal "FILE TABLE FULL (TAVOPN)");
// paths of 255 characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "qxbase/ifile.h"
#include "tabledb/records.hpp"

namespace qxf::tav {

constexpr int kChannels = 30;                 // table channels 1..30
constexpr std::int32_t kPendingUnit = -9999;  // data unit while the data file is pending
constexpr std::int32_t kModeFree = 0;         // mode word of a free slot
constexpr std::int32_t kModeRead = 1;         // open read-only
constexpr std::int32_t kModeWrite = 2;        // open read-write
constexpr int kChannelMapWords = 1;           // the channel map is one word of bits

struct Channel {
  std::int32_t mode = kModeFree;  // mode word (see above)
  std::int32_t data_unit = 0;     // data file (history file, real file of an external table)
  std::int32_t scratch_unit = 0;  // TQP scratch: > 0 own, < 0 -owner channel, 0 none
  std::int32_t record_len = 0;    // record length in bytes
  std::int32_t items_unit = 0;    // items file
  std::int32_t dir_record = 0;    // the table's record in its directory file
  std::int32_t item_count = 0;    // defined items
  std::array<char, kPathLen> dir_path{};  // directory-file path, blank-padded
  std::int32_t deletions_pending = 0;     // 1 once a record was deleted into the scratch
  std::int32_t history = 0;               // 1 when open on one of the table's archives
  bool on_save_file = false;              // the archive is the save file, not the history file
  // Second access path: its record count and selection word.
  std::int32_t tvx_count = 0;
  std::int32_t tvx_selection = 0;

  bool is_free() const { return mode == kModeFree; }
  // The file kind (tavgf0_) of the file the records are in: 3 the data file
  // resolved, 4 the history file, 5 the save file.
  std::int32_t records_file_kind() const {
    if (history == 0) return 3;
    return on_save_file ? 5 : 4;
  }
  bool pending() const { return data_unit == kPendingUnit; }
  std::string_view directory_file() const {
    return qxb::trim_field(dir_path.data(), dir_path.size());
  }
  // The STRCON slot of the pending data-file path (valid while pending()).
  int pending_slot() const { return mode; }
};

// The channel table and the engine's process-wide words.
struct Engine {
  std::array<Channel, kChannels> channels;
  std::int32_t channel_map[kChannelMapWords] = {0};  // bit ch set while opened by tavopn2_
  std::int32_t commit_mode = 0;                      // logical
  std::int32_t sm_mode = 1;                          // storage-manager mode, 1 or 2
  std::int32_t sm_override = 0;                      // storage-manager override flag, logical
  std::int32_t wait_first = 0;                       // wait-on-open values
  std::int32_t wait_second = 0;
  // Changes to the records of any table made in this process: record
  // writes and deletes, commits and roll-backs of scratches.  A reader that
  // keeps what it read of a table keeps it while this count stands.
  std::uint64_t records_changed = 0;
};

Engine &engine();
inline void note_records_changed() { ++engine().records_changed; }
// The position of the second access path's linear search (tvxlin_).
std::int32_t &linear_search_position();
// The channel table itself (tavchn); channel ch is element ch - 1.
inline std::array<Channel, kChannels> &tavchn() {
  return engine().channels;
}
// Channel ch, or nullptr outside 1..30.
Channel *channel(std::int32_t ch);
// Channel ch when it is in 1..30 and not free, else nullptr.
Channel *open_channel(std::int32_t ch);
// The first free channel number, 0 when all 30 are taken.
std::int32_t free_channel();

// ---- channel helpers shared by the table routines ---------------------------
// The tavo directory of a channel: the directory part of its directory-file
// path.
std::string tavo_directory(const Channel &c);
// The number of records of the channel's items file (defined and redefined
// items).
std::int32_t items_records(const Channel &c);
// Reads item record n of the channel's items file; false when it cannot be
// read.
bool read_item(const Channel &c, std::int32_t n, ItmRec &rec);
// Writes item record n; the base library's status.
std::int32_t write_item(const Channel &c, std::int32_t n, ItmRec &rec);
// Reads the channel's directory record afresh; false when the directory file
// cannot be opened or the record read.
bool read_dir_record(const Channel &c, DirRec &rec);
// The data file's record count (0 while pending).
std::int32_t data_records(const Channel &c);
// Creates a new, empty TQP scratch; 0 when it cannot be made.
std::int32_t create_scratch();
// Releases everything of the channel kept by qxbase for byte order.
void release_byte_order(std::int32_t ch);

// ---- files held for the length of one call ----------------------------------
// A fixed-record file unit closed when the holder goes out of scope, so that
// a fatal message ending the call leaves no file open.
class Unit {
 public:
  Unit() = default;
  explicit Unit(std::int32_t u) : unit_(u) {}
  ~Unit() { close(); }
  Unit(const Unit &) = delete;
  Unit &operator=(const Unit &) = delete;
  Unit(Unit &&o) noexcept : unit_(o.release()) {}
  Unit &operator=(Unit &&o) noexcept {
    if (this != &o) {
      close();
      unit_ = o.release();
    }
    return *this;
  }
  std::int32_t get() const { return unit_; }
  std::int32_t *out() { return &unit_; }
  bool is_open() const { return unit_ > 0; }
  std::int32_t release() {
    std::int32_t u = unit_;
    unit_ = 0;
    return u;
  }
  void close() {
    if (unit_ > 0) iclose_(&unit_);
    unit_ = 0;
  }

 private:
  std::int32_t unit_ = 0;
};

// Opens an owner's directory file (busy-file wait framed as tavod0_ does);
// status 0 on success.
std::int32_t open_directory(std::string_view path, std::int32_t access, Unit &unit);
// Opens a table file with the wait-on-open values framing the open.
std::int32_t open_table_file(std::string_view path, std::int32_t reclen, std::int32_t access,
                             Unit &unit);
// Whether an open items file holds the `items` defined items that its
// directory record counts (redefined items may follow them).  A shorter
// one is a table whose files disagree, left so by a definition or an item
// write that stopped part-way: its opens fail as for an items file that
// cannot be read.
bool holds_items(const Unit &items, std::int32_t count);
// The owner's directory-file path (tavbd0_).
std::string directory_file_path(std::string_view dir, std::string_view owner);
// The path of a table file by internal name, tavo directory and kind
// (tavbf0_: 1 data, 2 items, 4 history, 5 save, 6 access).
std::string table_file_path(std::string_view internal, std::string_view dir, std::int32_t kind);
// Searches a directory file (tavscd_): > 0 found, else minus the new entry.
std::int32_t search_directory(const Unit &unit, std::string_view name, DirRec &rec);
std::int32_t read_dir(const Unit &unit, std::int32_t n, DirRec &rec);
std::int32_t write_dir(const Unit &unit, std::int32_t n, DirRec &rec);
// The stored path of an external table resolved (tavnp0_).
std::string resolve_external(std::string_view dir, std::string_view stored);
// The real data file of an external table from its own data file (kind 1
// path), "" when the external-path record cannot be read or is refused.
std::string external_real_path(std::string_view own_path, std::string_view tavo);
// Whether an internal name read from a directory file may name files: an
// owner field of three letters, digits, "_" or "$" followed by three or
// four digits.
bool well_formed_internal(std::string_view internal);
// Normalised path of a name (aname_ with the given code).
std::string normalised(std::string_view name, std::int32_t code);
// Directory part of a path (edir_), last component (efile_), join (ejoin_).
std::string dir_part(std::string_view path);
std::string file_part(std::string_view path);
std::string join(std::string_view dir, std::string_view name);

// ---- messages ----------------------------------------------------------------
namespace msg {
void tag(std::string_view t);
void text(std::string_view s);
void number(std::int32_t v);
[[noreturn]] void fatal(std::string_view text, std::int32_t number = -1);
void nonfatal(std::string_view text, std::int32_t number = -1);
void warn(std::string_view text, std::int32_t number = -1);
void inform(std::string_view text, std::int32_t number = -1);
void error(std::string_view text, std::int32_t number = -1);
}  // namespace msg

}  // namespace qxf::tav

// Commit and roll-back of a channel's scratch are the record routines'.
#include "qxfeat/tabledb.h"
