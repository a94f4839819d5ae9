// The engine's hooks: every call the tabular engine makes into the layers
// built on it goes through this one table of function pointers, so that
// tabledb/ never includes or links against a higher folder and the picture
// of the tree stays a ladder (doc/architecture.md; the layer check reads the
// object files).
//
// The hooks: the relate layer's (relate/hooks.cpp: chains attached, the
// owner of a chain, cursors at commit and roll-back, opening a chain for a
// related item, positioning the chains on a record read or written, the
// related-record cache, the release of a channel's chains at its close),
// the index layer's (index/hooks.cpp: the index state across opens, lookups,
// first writes and closes, index-file paths and their currency, the cached
// index, deletion of index files, the marking switch), the relational
// interface's (dbi/hooks.cpp: the item of a cursor's table), the
// translator's (expr/hooks.cpp: equation items), the feature-class files'
// (featurefiles/hooks.cpp: PAL and PFF presence) and the start-up and
// shut-down of those layers, which the engine's own start-up and shut-down
// run at fixed points of their order.
//
// How a higher folder fills a hook:
//  1. The engine owns the hook: it is a member of Hooks below, declared with
//     the engine's own types (or types defined in this header, like
//     ItemBytes) and a default that behaves as if the higher layer were
//     absent (no relates attached, nothing indexed).  Add a member here
//     when the engine needs a new call; never include relate/, index/,
//     dbi/ or any other higher folder from tabledb/.
//  2. The higher folder fills it in one .cpp of its own (relate/hooks.cpp,
//     index/hooks.cpp), which may include the engine's headers, with a
//     namespace-scope initializer that runs when the library is loaded:
//
//       namespace {
//       const bool kFilled = [] {
//         qxf::tav::hooks.has_relates = &qxf::rel::has_relates;
//         return true;
//       }();
//       }  // namespace
//
//     The table is constant-initialized, so it exists before any such
//     initializer runs; the engine calls no hook before the host's first
//     call.  Each hook is filled by exactly one folder.
//  3. The engine calls a hook as qxf::tav::hooks.name(arguments); a hook is
//     never null.
//
// State: the one table below.  Table channels are numbered 1..30 as in the
// engine's channel table; a hook given a channel outside that range does
// nothing and answers as the default does.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qxf::tav {

// Bytes of one item of a channel's table: its number (the record of the
// items file, which names its index file), first byte from 1 and width.
struct ItemBytes {
  std::int32_t number;
  std::int32_t start;
  std::int32_t width;
};

// What the close of a channel open for update re-dates besides the data
// file.
enum class CloseRedate {
  kNothing,         // neither the data file nor any index file
  kUnchangedItems,  // the data file and the index files of the unchanged items
  kEveryItem,       // the data file and the index files of every item
};

// Whether the coverage's feature class file of `code` exists (by its name).
bool class_file_exists(std::string_view cover, std::int32_t code);

struct Hooks {
  // --- Relate layer -------------------------------------------------------

  // Whether table channel ch has relate chains attached.
  bool (*has_relates)(std::int32_t ch) = [](std::int32_t) { return false; };
  // The table channel that owns an open relate chain whose path is
  // relate_path (upper case, trimmed) while that channel still has chains
  // attached; 0 when none does.
  std::int32_t (*relate_owner)(std::string_view relate_path) = [](std::string_view) {
    return std::int32_t{0};
  };
  // The scratch of channel ch is being committed (commit true) or rolled
  // back: the relate chains of the channel commit or roll back the cursors
  // they hold.
  void (*save_relate_cursors)(std::int32_t ch, bool commit) = [](std::int32_t, bool) {};
  // Opens (or finds open) on channel ch the relate chain of path relate_path
  // (upper case, trimmed) with access 1 read or 2 read and write; cursor out
  // is the DBI cursor of its last level.  status 0, else the failure.
  void (*open_relate)(std::int32_t ch, std::string_view relate_path, std::int32_t access,
                      std::int32_t *cursor, std::int32_t *status) =
      [](std::int32_t, std::string_view, std::int32_t, std::int32_t *, std::int32_t *status) {
        *status = -1;
      };
  // Record `record` (record_len bytes) of channel ch was read or written:
  // the channel's relate chains follow it.
  void (*position_relates)(std::int32_t ch, const void *record, std::int32_t record_len,
                           std::int32_t *status) = [](std::int32_t, const void *, std::int32_t,
                                                      std::int32_t *status) { *status = 0; };
  // Channel ch is being closed: its relate chains are closed and their
  // slots released.
  void (*close_relates)(std::int32_t ch) = [](std::int32_t) {};

  // --- Relational interface -------------------------------------------------

  // The item descriptor (five int32) of item `name` (32, upper case) of the
  // table open on DBI cursor `cursor`; status 0, else the failure.
  void (*cursor_item)(std::int32_t cursor, std::string_view name, std::int32_t *descriptor,
                      std::int32_t *status) =
      [](std::int32_t, std::string_view, std::int32_t *, std::int32_t *status) { *status = -1; };

  // --- Index layer --------------------------------------------------------

  // Channel ch is being opened in effective mode `mode` (as asked:
  // requested_mode; 0 for a table definition): the index layer forgets
  // what it kept for the channel; no write is pending until index_opened.
  void (*index_opening)(std::int32_t ch, std::int32_t mode, std::int32_t requested_mode) =
      [](std::int32_t, std::int32_t, std::int32_t) {};
  // The open of channel ch in effective mode `mode` succeeded.
  void (*index_opened)(std::int32_t ch, std::int32_t mode) = [](std::int32_t, std::int32_t) {};
  // Channel ch is closed or its open failed: the index layer drops what it
  // kept for it.
  void (*index_closed)(std::int32_t ch) = [](std::int32_t) {};
  // Switches the marking of looked-up items on or off for every channel, as
  // tavxtd_: the translator looks items up with marking off, so that naming
  // an item in an expression does not mark it changed.
  void (*index_marking)(bool on) = [](bool) {};
  // Whether an item lookup on ch now marks the items it finds as changed.
  bool (*index_marks_lookups)(std::int32_t ch) = [](std::int32_t) { return false; };
  // A lookup on ch found the item at (start, width) among the table's items:
  // marks it and every item whose bytes overlap it.
  void (*index_mark_lookup)(std::int32_t ch, std::int32_t start, std::int32_t width,
                            std::span<const ItemBytes> items) =
      [](std::int32_t, std::int32_t, std::int32_t, std::span<const ItemBytes>) {};
  // A lookup on ch found a related item: the channel's changed-items marks
  // exist from now on (no item of its own table is marked).
  void (*index_mark_related)(std::int32_t ch) = [](std::int32_t) {};
  // Marks items 1..items of ch changed, when the channel keeps marks.
  void (*index_mark_every_item)(std::int32_t ch, std::int32_t items) = [](std::int32_t,
                                                                          std::int32_t) {};
  // Whether item number `number` of ch is marked changed.
  bool (*index_item_changed)(std::int32_t ch, std::int32_t number) = [](std::int32_t,
                                                                        std::int32_t) {
    return false;
  };
  // Asked after every record write on ch: whether it is the first since an
  // update open (it deletes index files, then index_end_first_write is
  // called).
  bool (*index_first_write)(std::int32_t ch) = [](std::int32_t) { return false; };
  void (*index_end_first_write)(std::int32_t ch) = [](std::int32_t) {};
  // What the close of ch, open for update, re-dates.
  CloseRedate (*index_close_redate)(std::int32_t ch) = [](std::int32_t) {
    return CloseRedate::kNothing;
  };
  // Copies every current item index file of the table on channel `from` to
  // the index names of the same items of the table on `to`; 0, else the
  // number of the first item whose copy failed.
  std::int32_t (*index_copy)(std::int32_t from, std::int32_t to) = [](std::int32_t,
                                                                     std::int32_t) { return 0; };
  // The MTREE channel of the current index of the item (descriptor) of ch,
  // cached for the channel; 0 when the item has no current index.
  std::int32_t (*index_current)(std::int32_t ch, const std::int32_t *descriptor) =
      [](std::int32_t, const std::int32_t *) { return 0; };
  // Positions the index on the first entry equal to or after the key.
  void (*index_seek)(std::int32_t mtree, double number, std::string_view text) =
      [](std::int32_t, double, std::string_view) {};
  // The entry at the position (its key into number or text, its record) and
  // on: 0 or -1 delivered, -2 nothing left.
  std::int32_t (*index_next)(std::int32_t mtree, double *number, std::span<char> text,
                             std::int32_t *record) =
      [](std::int32_t, double *, std::span<char>, std::int32_t *) { return -2; };
  // The index-file path of item number `item` of ch (empty when it has
  // none), as tavxnm_.
  std::string (*index_path)(std::int32_t ch, std::int32_t item) = [](std::int32_t, std::int32_t) {
    return std::string();
  };
  // Whether the index file of item number `item` of ch is current for its
  // table, as tavxnm_ and then tavxxf_ (which deletes an obsolete file).
  bool (*index_file_current)(std::int32_t ch, std::int32_t item) = [](std::int32_t, std::int32_t) {
    return false;
  };
  // Closes the item index cached open for ch, as tavxcl_.
  void (*index_close_cached)(std::int32_t ch) = [](std::int32_t) {};
  // Deletes the index files of ch for the item with descriptor (start 0:
  // every item, or the items marked changed), as tavxdl_.
  void (*index_delete_files)(std::int32_t ch, const std::int32_t *descriptor) =
      [](std::int32_t, const std::int32_t *) {};

  // --- Related-record cache (relate layer) ------------------------------------

  // The cache's slot for the table on second-path channel ch, as rqsearch_:
  // 1 when a slot serves it (list, entries and fresh out), else 0.
  std::int32_t (*cache_search)(std::int32_t ch, std::int32_t count, std::int32_t entry_length,
                               std::int32_t *list, std::int32_t *entries, std::int32_t *fresh) =
      [](std::int32_t, std::int32_t, std::int32_t, std::int32_t *, std::int32_t *,
         std::int32_t *) { return std::int32_t{0}; };
  // Switches the cache off, as disable_rqs_.
  void (*cache_off)() = [] {};
  // Whether the cache is on (cache_search may then serve a table), and
  // whether a slot holds the keys of the table on second-path channel ch.
  bool (*cache_on)() = [] { return false; };
  bool (*cache_holds)(std::int32_t ch) = [](std::int32_t) { return false; };
  // Record `record` of channel ch was read: the channel's relate chains
  // follow it, as tavrig_.
  void (*read_relates)(std::int32_t ch, const void *record, std::int32_t record_len,
                       std::int32_t *status) = [](std::int32_t, const void *, std::int32_t,
                                                  std::int32_t *status) { *status = 0; };

  // --- Expressions ------------------------------------------------------------

  // Translates the expression text of an equation item for the table on ch
  // into postfix code (80 pairs) and its type, as tavtrn_; status 0, else
  // the failure.  Without the translator every expression fails.
  void (*translate)(const std::int32_t *ch, std::string_view text, std::int32_t *code,
                    std::int32_t *type, std::int32_t *status) =
      [](const std::int32_t *, std::string_view, std::int32_t *, std::int32_t *,
         std::int32_t *status) { *status = -1; };

  // --- Coverage feature classes ---------------------------------------------

  // Whether the coverage (a path) has its PAL file (class file 11) or its
  // PFF file (29), as palexi3_ and pffexi_: a point attribute table is
  // refused while either exists.  The defaults look for the files by name.
  bool (*coverage_has_pal)(std::string_view cover) = [](std::string_view cover) {
    return class_file_exists(cover, 11);
  };
  bool (*coverage_has_pff)(std::string_view cover) = [](std::string_view cover) {
    return class_file_exists(cover, 29);
  };

  // --- Start-up and shut-down of the layers built on the engine -------------

  // The engine's start-up puts each layer into its empty state at a fixed
  // point of its order: the relate items, the index layer, the relational
  // interface, the relate environment, the MTREE channels; its shut-down
  // ends the relational interface.
  void (*start_relate_items)() = [] {};
  void (*start_index)() = [] {};
  void (*start_dbi)() = [] {};
  void (*start_relates)() = [] {};
  void (*start_mtree)() = [] {};
  void (*end_dbi)() = [] {};
};

// The one table of the process.
inline constinit Hooks hooks{};

}  // namespace qxf::tav
