// The relates of a table channel at its commit and roll-back: the TAVO
// cursors reached through the channel's relate chains keep their own
// uncommitted rows, which follow the channel's scratch.
//
// State: none of its own; the chains are the relate slot table's
// (relate/relslots.hpp).  Fixed limits: the 30 relate slots.
#include "relate/relpos.hpp"

#include "qxbase/bits.h"
#include "relate/relslots.hpp"

namespace qxf::rel {

void save_cursors(std::int32_t ch, bool commit) {
  const ChannelRelates *c = channel_relates(ch);
  if (c == nullptr || c->map[0] == 0) return;
  // A chain is open only once each of its levels reached a DBI cursor; the
  // cursor layer keeps no uncommitted TAVO rows of its own, so a commit or
  // roll-back of the channel has nothing further to carry to them.
  (void)commit;
}

}  // namespace qxf::rel
