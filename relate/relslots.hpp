// The relate slot table: the relate chains open on table channels.  A slot
// holds one chain (up to three relates joined by "//"), the table channel
// that opened it and, per level, the DBI cursor that reaches the related
// table; per table channel a one-word map of the slots attached to it.
//
// Fixed limits: 30 slots shared by all table channels, 3 levels a chain,
// 30 table channels and 30 DBI cursors (the sizes of the tables whose
// numbers the slots hold).
#pragma once

#include <array>
#include <cstdint>

namespace qxf::rel {

constexpr int kSlots = 30;      // relate slots 1..30
constexpr int kLevels = 3;      // relates in one chain
constexpr int kChannels = 30;   // table channels 1..30
constexpr int kCursors = 30;    // DBI cursors 1..30
constexpr int kPathWidth = 28;  // three names of 8 and two separators

struct Level {
  std::int32_t cursor = 0;
  std::array<char, 16> database{};
  std::int32_t positioned = 0;
};

struct Slot {
  std::array<char, kPathWidth> path{};
  std::int32_t owner = 0;
  std::int32_t levels = 0;
  std::int32_t use = 0;  // 0 free
  std::int32_t access = 0;
  std::int32_t suspended = 0;
  double last_key = -1.0e7;
  std::array<char, 320> last_text{};
  std::array<char, 16> stamp{};
  std::int32_t tavo_levels = 0;
  std::array<Level, kLevels> level{};
};

struct ChannelRelates {
  std::int32_t map[1] = {0};  // position s set when slot s belongs to the channel
  std::int32_t keep_position = 0;
  std::array<std::array<std::array<std::int32_t, 4>, kSlots>, kLevels> keys{};
};

struct SlotTable {
  std::array<Slot, kSlots> slots;
  std::array<ChannelRelates, kChannels> channels;
  std::array<std::int32_t, kCursors> cursor_use{};
  std::int32_t messages = 0;  // the global relate message flag
};

SlotTable &slot_table();
// The relates of table channel ch, nullptr outside 1..30.
ChannelRelates *channel_relates(std::int32_t ch);
// Whether channel ch has relate chains attached (its map is not 0).
bool has_relates(std::int32_t ch);

}  // namespace qxf::rel
