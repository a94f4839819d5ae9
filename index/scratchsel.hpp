// Scratch selection: selects the records of a table whose value of one
// indexed item equals any of a series of keys handed to it one at a time,
// and can remember those keys so that a later relate selection replays them
// instead of asking the external database again.
//
// State (process-wide, one caller at a time): the MTREE channel of the key
// item's index (-1 when the table has no records and no index), the
// selection set being filled, the key class and the remembered-key list.
// The list grows with the keys handed over; it lives from the selection
// begun after the switch is set to 1 until the switch is set to 0 or 2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxf::idx {

// States of the remembered-key list.
constexpr std::int32_t kKeysOff = -2;     // no list is kept
constexpr std::int32_t kKeysToMake = -1;  // a list is made at the next selection
constexpr std::int32_t kKeysKept = 0;     // the list exists (its keys below)

struct RememberedKey {
  double number = 0.0;  // numeric key
  std::string text;     // character key, in the item's width
};

struct ScratchSelection {
  std::int32_t mtree = -1;         // index the keys are looked up in
  std::int32_t selection_set = 0;  // bit array the selection fills
  std::int32_t key_class = 1;      // 1 numeric key, 2 character key
  std::int32_t key_list = kKeysOff;
  std::int32_t key_count = 0;  // negative while the list is being filled
  std::vector<RememberedKey> keys;
  std::int32_t records = 0;  // the table's record count: entries beyond are damage
  bool damaged = false;      // an entry of the index lay outside 1..records
};

ScratchSelection &scratch_selection();

}  // namespace qxf::idx
