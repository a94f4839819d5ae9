// Index state: per table channel, the item index cached open on the channel
// and the items that writes on the channel may have changed, so that the
// first record write deletes the index files of exactly the changed items
// and the close keeps those of the unchanged items current.
//
// The protocol with the table engine, whose hooks (tabledb/hooks.hpp) are
// filled by index/hooks.cpp:
//  1. An open in update mode 2 or 12 sets the write-pending flag (note_open);
//     no changed-items bits exist yet.
//  2. While the flag is set and the change-marking switch is on, every
//     successful item lookup by name marks the found item and every item whose
//     bytes overlap it (mark_lookup).
//  3. The first record write deletes the index files of the marked items, or
//     of every item when none is marked (first_write_deletes tells which),
//     and the flag is cleared (end_write_pending).
//  4. The close, for a channel open for update whose flag is clear while the
//     switch is on, re-dates the data file and then the index files of the
//     unmarked items (close_redates), and drops the bits (note_close).
// The translator switches the marking off around its own item lookups, so
// naming an item in an expression never marks it.
//  5. An index built (tvxitm_) at an item's own index path on a channel open
//     for update, after the first write, holds the records as the close will
//     commit them: its item's mark is cleared (note_build), so that the close
//     re-dates that index too.  The next record write marks it again
//     (note_write).  With deletions pending in the scratch the records are
//     renumbered at the commit, and the mark stays.
//
// Fixed limits: table channels 1..30, as in the engine's channel table.  The
// changed-items bits grow with the highest item number marked.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabledb/hooks.hpp"

namespace qxf::idx {

constexpr int kTableChannels = 30;  // table channels 1..30

// The file an index was opened from, as statf_ tells it: device, inode,
// size, modification and change times.  A file written beside and renamed
// over the path, or removed, differs in its inode at least.
using FileId = std::array<std::int32_t, 5>;

struct ChannelState {
  std::int32_t open = 0;           // 1 while an index of this channel is cached open
  std::int32_t item = 0;           // item number whose index is cached
  std::int32_t mtree = 0;          // MTREE channel of the cached index
  std::string path;                // the cached index's file
  FileId file{};                   // that file at the open
  std::uint64_t checked = 0;       // qxb_disk_changes() when the path last held that file
  std::int32_t write_pending = 0;  // -1 from an update open (mode 2 or 12) until the first write
  bool changed_exists = false;     // whether the changed-items bits exist
  std::vector<bool> changed;       // bit n for item number n (element 0 unused)
  std::int32_t mode14 = 0;         // -1 when the channel was opened with mode 14
  std::vector<std::int32_t> built; // items whose marks a build cleared, until the next write
};

struct IndexState {
  std::array<ChannelState, kTableChannels> channels;
  std::int32_t marking = -1;  // change-marking switch: -1 on, 0 off
};

// The one index state of the process.
IndexState &index_state();
// The state of table channel ch, nullptr outside 1..30.
ChannelState *channel_state(int ch);

// Start-up reset: every channel's fields cleared, the switch on.
void reset();

// Bytes of one item of the channel's table (number, first byte, width), as
// the engine hands them over.
using ItemBytes = qxf::tav::ItemBytes;

// Step 1: records an open of channel ch in the given open mode.
void note_open(int ch, std::int32_t mode);
// Whether a lookup on ch marks items now (flag set and switch on).
bool marks_lookups(int ch);
// Step 2: after a successful lookup of the item at (start, width) on ch,
// marks every item of the table (items) whose bytes overlap it, the found
// item included.  Does nothing unless marks_lookups(ch), and nothing for a
// descriptor that names no bytes of the record (pseudo-items from 5001,
// equation items, related items with a negative start): those lookups leave
// the bits as they were.
void mark_lookup(int ch, std::int32_t start, std::int32_t width, std::span<const ItemBytes> items);

// Whether at least one item of ch is marked changed.
bool has_changed_items(int ch);
bool item_changed(int ch, std::int32_t number);
// The numbers of the marked items, ascending.
std::vector<std::int32_t> changed_items(int ch);
// Clears every bit (the bits keep existing).
void clear_changed_items(int ch);

// Step 3: what the first record write on ch must delete.
enum class FirstWrite {
  kNothing,      // no write pending: delete nothing
  kEveryIndex,   // nothing marked: the index files of every item
  kMarkedItems,  // the index files of the marked items only
};
FirstWrite first_write_deletes(int ch);
// Clears the write-pending flag of ch.
void end_write_pending(int ch);

// Step 5: after a build of the index file at path for the item of the
// descriptor on ch, clears the item's mark when the build is one the close
// may re-date; after a record write on ch, marks those items again.
void note_build(int ch, const std::int32_t *descriptor, std::string_view path);
void note_write(int ch);

// Step 4: whether the close of ch re-dates the data file and the index files
// of the unmarked items.
bool close_redates(int ch, bool open_for_update);
// Drops the channel's bits and flags at its close (the cached index is
// closed by its owner first).
void note_close(int ch);

}  // namespace qxf::idx
