// The relates of a table channel at its commit and roll-back: the TAVO
// cursors reached through the channel's relate chains keep their own
// uncommitted rows, which follow the channel's scratch.
//
// State: none of its own; the chains are the relate slot table's
// (relate/relslots.hpp).  Fixed limits: the 30 relate slots.
#include "relate/relpos.hpp"

#include <array>

#include "qxbase/bits.h"
#include "qxfeat/dbi.h"
#include "qxfeat/relate.h"
#include "relate/relslots.hpp"

namespace qxf::rel {

void save_cursors(std::int32_t ch, bool commit) {
  const ChannelRelates *c = channel_relates(ch);
  if (c == nullptr || c->map[0] == 0) return;
  // Each relate of the channel's chains tells its database; a TAVO one
  // commits or rolls back every open TAVO cursor.  A chain path ("A//B")
  // is no relate name and is not found.
  const std::int32_t words = 1, flag = commit ? -1 : 0;
  std::int32_t s = 0;
  std::int32_t map[1] = {c->map[0]};
  while ((s = nxtmap_(map, &words, &s)) != 0) {
    const Slot &slot = slot_table().slots[s - 1];
    std::array<char, 128> table;
    std::array<char, 32> database, column;
    std::array<char, 16> item, type;
    std::array<char, 4> access;
    std::int32_t st = 0;
    relget_(slot.path.data(), table.data(), database.data(), item.data(), column.data(),
            type.data(), access.data(), &st, slot.path.size(), table.size(), database.size(),
            item.size(), column.size(), type.size(), access.size());
    if (st == 0) rdbsav_(database.data(), &flag, database.size());
  }
}

}  // namespace qxf::rel
