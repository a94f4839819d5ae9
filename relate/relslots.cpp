// The relate slot table (relslots.hpp) and the routines with which the
// table engine starts it, opens chains for item names of the form
// relate//item, and releases a channel's chains when the channel closes.
//
// Chains are opened from the relate environment; a relate that is not
// defined there is reported and nothing is opened.  Following a defined
// relate to its table needs a DBI cursor of the relational interface.
#include "relate/relslots.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "dbi/dbicursors.hpp"
#include "expr/trnstate.hpp"
#include "frame/entry.hpp"
#include "index/indexstate.hpp"
#include "qxbase/bits.h"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/relate.h"
#include "relate/relenv.hpp"
#include "tabledb/channels.hpp"

namespace qxf::rel {

SlotTable &slot_table() {
  static SlotTable t;
  return t;
}

ChannelRelates *channel_relates(std::int32_t ch) {
  if (ch < 1 || ch > kChannels) return nullptr;
  return &slot_table().channels[ch - 1];
}

bool has_relates(std::int32_t ch) {
  const ChannelRelates *c = channel_relates(ch);
  return c != nullptr && c->map[0] != 0;
}

namespace {

constexpr std::int32_t kMapWords = 1;

// Lowers the use count of a level's cursor and closes the cursor when no
// slot level holds it any more.
void release_cursor(std::int32_t cursor) {
  if (cursor < 1 || cursor > kCursors) return;
  std::int32_t &use = slot_table().cursor_use[cursor - 1];
  if (use > 0) --use;
  if (use == 0) qxf::dbi::close_cursor(cursor);
}

void release_levels(const Slot &slot) {
  for (std::int32_t l = 0; l < slot.levels && l < kLevels; ++l)
    release_cursor(slot.level[l].cursor);
}

// The relate names of a chain path, each cut to 8 characters.
std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> names;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = path.find("//", from);
    const std::string_view part =
        path.substr(from, at == std::string_view::npos ? path.npos : at - from);
    names.emplace_back(qxb::trim_both(part.substr(0, std::min<std::size_t>(part.size(), 8))));
    if (at == std::string_view::npos) break;
    from = at + 2;
  }
  return names;
}

}  // namespace

}  // namespace qxf::rel

using namespace qxf::rel;

// tavrii_(): start-up of the item-level relate layer: every channel's
// relate map and keep-position flag 0, every slot and cursor use count 0,
// the relate message flag 0.  Nothing is closed.
void tavrii_(void) {
  qxf::entry([] {
    SlotTable &t = slot_table();
    for (ChannelRelates &c : t.channels) {
      c.map[0] = 0;
      c.keep_position = 0;
    }
    for (Slot &s : t.slots) s.use = 0;
    t.cursor_use.fill(0);
    t.messages = 0;
  });
}

// tavrio_(channel, relate path, default access (1 read only, 2 read-write),
// out DBI cursor, out status): opens, or re-uses, the relate chain named by
// the path for a table channel and returns the cursor of its last level.
// Statuses, in the order of the checks: a path of more than three relates
// -2 (nothing looked up); a relate that is not defined -3 ("Relate "%1%"
// not found."); a level that cannot be opened -1; 0 open.  When all 30
// slots are in use by other chains: the fatal "Too many Relates" (tag
// "TAVRIO").  A failed open leaves no slot taken and no cursor open.
void tavrio_(const int32_t *channel, const char *path, const int32_t *access, int32_t *cursor,
             int32_t *status, size_t path_len) {
  qxf::entry([&] {
    SlotTable &t = slot_table();
    const std::string chain = qxb::upper_copy(qxb::trim_both(qxb::trim_field(path, path_len)));
    const std::string key = chain.substr(0, std::min<std::size_t>(chain.size(), kPathWidth));
    std::int32_t free_slot = 0;
    for (std::int32_t s = 1; s <= kSlots; ++s) {
      Slot &slot = t.slots[s - 1];
      if (slot.use == 0) {
        if (free_slot == 0) free_slot = s;
        continue;
      }
      if (slot.owner == *channel && qxb::trim_field(slot.path.data(), slot.path.size()) == key) {
        *cursor = slot.level[std::max(slot.levels, 1) - 1].cursor;
        slot.suspended = 0;
        ChannelRelates *c = channel_relates(*channel);
        if (c != nullptr && getmap_(c->map, &kMapWords, &s) == 0) {
          ++slot.use;
          const std::int32_t one = 1;
          setmap_(c->map, &kMapWords, &s, &one);
        }
        *status = 0;
        return;
      }
    }
    if (free_slot == 0) {
      mesrtn_("TAVRIO", 6);
      const std::int32_t number = -1;
      fatal_("Too many Relates", &number, 16);
      throw qxb::Fatal("TAVRIO", "Too many Relates");
    }
    const std::vector<std::string> names = split_path(chain);
    if (names.size() > static_cast<std::size_t>(kLevels)) {
      *status = -2;
      return;
    }
    for (const std::string &name : names) {
      if (find(name.data(), name.size()) == nullptr) {
        const std::int32_t flag = 0;
        meschr_(name.data(), &flag, name.size());
        const std::int32_t number = -1;
        const std::string_view text = "Relate \"%1%\" not found.";
        error_(text.data(), &number, text.size());
        *status = -3;
        return;
      }
      // A defined relate is followed through a DBI cursor on its table;
      // the cursor layer opens none yet, so the level cannot be opened.
      (void)access;
      *status = -1;
      return;
    }
    *status = -1;
  });
}

// tavric_(channel): releases every relate slot attached to the channel (a
// slot whose use count reaches 0 lets go of its level cursors, closing each
// cursor no other slot holds) and clears the channel's relate map.
void tavric_(const int32_t *channel) {
  qxf::entry([&] {
    ChannelRelates *c = channel_relates(*channel);
    if (c == nullptr || c->map[0] == 0) return;
    std::int32_t s = 0;
    while ((s = nxtmap_(c->map, &kMapWords, &s)) != 0) {
      Slot &slot = slot_table().slots[s - 1];
      if (slot.use > 0) --slot.use;
      if (slot.use == 0) release_levels(slot);
    }
    c->map[0] = 0;
  });
}

// tavrse_(channel, may be negative): resets the relate state of a channel:
// the equation slots owned by |channel| are released; for a positive
// channel its slots are also suspended and, when it is open read-write, its
// changed-items marks are cleared.
void tavrse_(const int32_t *channel) {
  qxf::entry([&] {
    const std::int32_t ch = *channel < 0 ? -*channel : *channel;
    qxf::trn::release_equations(ch);
    if (*channel < 0) return;
    ChannelRelates *c = channel_relates(ch);
    if (c == nullptr) return;
    std::int32_t s = 0;
    while ((s = nxtmap_(c->map, &kMapWords, &s)) != 0) slot_table().slots[s - 1].suspended = -1;
    const qxf::tav::Channel *tc = qxf::tav::open_channel(ch);
    if (tc != nullptr && !tc->pending() && tc->mode == qxf::tav::kModeWrite)
      qxf::idx::clear_changed_items(ch);
  });
}
