// Positioning the relate chains of a table channel after each record read
// (tavrig_) and write (tavrip_), so that the related items of the record
// decode from the related rows of that record.
//
// A channel without relate chains (its relate map 0) has nothing to
// position and answers 0.  A chain whose related rows cannot be reached
// counts as failed in the status mask: for each failing slot s, 2^(s - 1) is
// subtracted from a status that starts at 0.  The record routines ignore
// the status, so a relate never makes a record read or write fail.
//
// State: none of its own; the relate slot table (relate/relslots.hpp).
// Fixed limits: 30 relate slots.
#include <cstdint>

#include "frame/entry.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxfeat/tabledb.h"
#include "relate/relslots.hpp"

namespace {

constexpr std::int32_t kMapWords = 1;

// The status mask of the channel's chains that are not suspended.  A chain
// reaches its related rows through the DBI cursor of each of its levels,
// which the cursor layer moves; a chain with a level that holds no cursor
// reaches no related row and fails.
std::int32_t position_chains(std::int32_t ch) {
  using namespace qxf::rel;
  ChannelRelates *c = channel_relates(ch);
  if (c == nullptr || c->map[0] == 0) return 0;
  std::int32_t status = 0;
  std::int32_t s = 0;
  while ((s = nxtmap_(c->map, &kMapWords, &s)) != 0) {
    const Slot &slot = slot_table().slots[s - 1];
    if (qxb::is_true(slot.suspended)) continue;
    bool reached = slot.levels > 0;
    for (std::int32_t l = 0; l < slot.levels && l < kLevels; ++l)
      if (slot.level[l].cursor < 1) reached = false;
    if (!reached) status -= std::int32_t{1} << (s - 1);
  }
  return status;
}

}  // namespace

// tavrig_(channel, record buffer, record length, out status): after a record
// read, positions every chain of the channel on the related rows of the
// record.  Status 0 when the channel has no chains or every chain was
// positioned, else the status mask of the failing slots.
void tavrig_(const int32_t *channel, const void *record, const int32_t *record_len,
             int32_t *status) {
  qxf::entry([&] { *status = position_chains(*channel); });
}

// tavrip_(channel, record buffer, record length, out status): after a record
// write (or in place of a write on a read-only channel with relates),
// positions every chain on the related rows of the record written.  Status
// 0 for channel 0 or a channel without chains, else as tavrig_.
void tavrip_(const int32_t *channel, const void *record, const int32_t *record_len,
             int32_t *status) {
  qxf::entry([&] { *status = *channel == 0 ? 0 : position_chains(*channel); });
}
