// The relate slot table (relslots.hpp) and the routines with which the
// table engine starts it, opens chains for item names of the form
// relate//item, and releases a channel's chains when the channel closes.
//
// Chains are opened from the relate environment; a relate that is not
// defined there is reported and nothing is opened.  Following a defined
// relate to its table needs a DBI cursor of the relational interface.
#include "relate/relslots.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "dbi/dbicursors.hpp"
#include "tabledb/trnstate.hpp"
#include "frame/entry.hpp"
#include "index/indexstate.hpp"
#include "qxbase/bits.h"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/dates.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxfeat/dbi.h"
#include "qxfeat/tabledb.h"
#include "qxfeat/relate.h"
#include "relate/relenv.hpp"
#include "tabledb/channels.hpp"

namespace qxf::rel {

// Keeps the chains of open DBI cursors that lead from a table channel through one relate or
// several, such as A//B. tavrii_ clears the table; tavrio_ then finds or opens the chain for a
// path, and chains of one channel that start alike share cursors, counted in cursor_use. tavris_
// suspends a channel's chains with their cursors still open, after which tavrio_ can revive them
// or tavrir_ can give up the oldest when cursors run out. tavric_ releases a channel's chains,
// while tavreldel_ and tavdcn_ release by relate path and by database. The table is one static
// object shared by the whole process.
SlotTable &slot_table() {
  static SlotTable t;
  return t;
}

// Channels count from 1, so channel 1 is element 0. Any number outside 1 to kChannels gives
// nullptr, which callers have to test before they use the map.
ChannelRelates *channel_relates(std::int32_t ch) {
  if (ch < 1 || ch > kChannels) return nullptr;
  return &slot_table().channels[ch - 1];
}

bool has_relates(std::int32_t ch) {
  const ChannelRelates *c = channel_relates(ch);
  return c != nullptr && c->map[0] != 0;
}

// The map has one bit per slot, so 30 slots fit into one 32-bit word. More than 32 slots would
// need more words here and a change to each test that looks at map[0] alone.
constexpr std::int32_t kMapWordsOut = 1;  // a channel's relate map: one word

namespace {

constexpr std::int32_t kMapWords = kMapWordsOut;

// Lowers the use count of a level's cursor and closes the cursor when no
// slot level holds it any more.
void release_cursor(std::int32_t cursor) {
  // Numbers outside 1 to kCursors are ignored, so a level without a cursor can be released without
  // a test at the caller.
  if (cursor < 1 || cursor > kCursors) return;
  std::int32_t &use = slot_table().cursor_use[cursor - 1];
  if (use > 0) --use;
  const qxf::dbi::Cursor *c = qxf::dbi::cursor(cursor);
  // With two holders the count goes from 2 to 1 and the cursor stays open; the next release takes
  // it to 0 and closes it. A cursor whose channel is -1 is not passed to rdbcls_.
  if (use == 0 && c->channel != -1) rdbcls_(&cursor);
}

void release_levels(const Slot &slot) {
  for (std::int32_t l = 0; l < slot.levels && l < kLevels; ++l)
    release_cursor(slot.level[l].cursor);
}

// The relate names of a chain path, each cut to 8 characters.
std::vector<std::string> split_path(std::string_view path) {
  // The last part is added even when it is empty, so the result has at least one name: "A//B"
  // gives A and B, and a blank path gives one empty name.
  std::vector<std::string> names;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = path.find("//", from);
    const std::string_view part =
        path.substr(from, at == std::string_view::npos ? path.npos : at - from);
    // The cut to 8 comes before the trim, so blanks at the front of a part count towards the 8
    // characters.
    names.emplace_back(qxb::trim_both(part.substr(0, std::min<std::size_t>(part.size(), 8))));
    if (at == std::string_view::npos) break;
    from = at + 2;
  }
  return names;
}

}  // namespace

}  // namespace qxf::rel

using namespace qxf::rel;

// Resets the bookkeeping only: use 0 marks a slot as free, and its other fields are filled when
// tavrio_ next takes it. No cursor is closed here, so cursors still open at this point are no
// longer counted.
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

namespace qxf::rel {

namespace {

// Starting values for last_text and last_key in a newly opened slot.
const std::string_view kNoKeyText = "*T*H*I*S* *B*A*D* *D*A*T*A*";
constexpr double kNoKey = -1.0e7;

[[noreturn]] void too_many() {
  mesrtn_("TAVRIO", 6);
  const std::int32_t number = -1;
  fatal_("Too many Relates", &number, 16);
  // Keeps the [[noreturn]] promise even if fatal_ comes back; callers go on to use a slot or
  // cursor number that would not exist.
  throw qxb::Fatal("TAVRIO", "Too many Relates");
}

void relate_error(std::string_view text, std::initializer_list<std::string_view> params) {
  const std::int32_t flag = 0;
  // The parameters are handed over in order before error_ is called, so the first one stands for
  // %1% and the second for %2%.
  for (std::string_view p : params) meschr_(p.data(), &flag, p.size());
  const std::int32_t number = -1;
  error_(text.data(), &number, text.size());
}

// The translator-switch messages of a level that does not open.
void open_failed(std::string_view path, const std::string &db, const std::string &table,
                 const std::string &column, const std::string &type, std::int32_t st) {
  // Only the texts depend on the switch; tavrio_ sets its status either way.
  if (!qxf::trn::messages_on()) return;
  relate_error("Relate %1% Failed Test -", {path});
  switch (st) {
    case -1: relate_error("%1% is not a recognized Database.", {db}); break;
    case -2: relate_error("%1% not found.", {table}); break;
    case -3: relate_error("Unable to open %1%", {table}); break;
    case -4: relate_error("%1% is not present in %2%", {column, table}); break;
    case -5: relate_error("Column-Type Mismatch.", {}); break;
    case -6: relate_error("%1% is not a legal relate type for %2%", {type, db}); break;
    default: break;
  }
}

// The key class a cursor is opened with: the item type code, B as 3 and F
// as 4.
std::int32_t key_class(std::int32_t type) {
  if (type == 5) return 3;
  if (type == 6) return 4;
  return type;
}

// The 16 characters serve as the age of a slot: tavrir_ compares them as strings to pick the chain
// to give up.
std::string stamp() {
  std::array<char, 16> t;
  ostime_(t.data(), t.size());
  return std::string(t.data(), t.size());
}

// The stored form of a chain: each name upper-cased and cut to 8, joined
// by "//".
std::string stored_path(const std::vector<std::string> &names, std::size_t levels) {
  // Only joins the names as they come; split_path has cut them and tavrio_ has upper-cased them.
  // levels may ask for a shorter chain: A, B, C with 2 gives "A//B".
  std::string p;
  for (std::size_t i = 0; i < levels && i < names.size(); ++i) {
    if (i > 0) p += "//";
    p += names[i];
  }
  return p;
}

std::string slot_path(const Slot &s) { return std::string(qxb::trim_field(s.path.data(), s.path.size())); }

// Whether the first l names of slot t's chain are prefix (t in use, owned by
// ch, with at least l levels).
bool shares_prefix(const Slot &t, std::int32_t ch, std::int32_t l, const std::string &prefix) {
  // A free slot keeps its old path and levels, so use has to be tested before they mean anything.
  if (t.use == 0 || t.owner != ch || t.levels < l) return false;
  const std::string p = slot_path(t);
  if (t.levels == l) return p == prefix;
  // The separator must follow the prefix, or "AB//C" would pass as a chain that starts with "A".
  // The size test keeps the second compare within the string, since std::string throws for a start
  // position past its end.
  return p.size() > prefix.size() + 1 && p.compare(0, prefix.size(), prefix) == 0 &&
         p.compare(prefix.size(), 2, "//") == 0;
}

// Undoes a chain that failed part way. Callers pass l - 1, the number of levels that already hold
// a cursor, because the failing level has none yet.
void release_opened(const Slot &slot, std::int32_t levels) {
  for (std::int32_t l = 0; l < levels; ++l) release_cursor(slot.level[l].cursor);
}

// The table a TAVO relate names with a blank tavo directory: the workspace
// of the channel's own table.
std::string resolve_table(std::int32_t ch, const std::string &table) {
  std::array<char, 255> dir, owner;
  std::array<char, 35> name;
  tavpth_(table.data(), dir.data(), owner.data(), name.data(), table.size(), dir.size(),
          owner.size(), name.size());
  // A name that brings its own directory is used unchanged.
  if (!qxb::trim_field(dir.data(), dir.size()).empty()) return table;
  std::array<char, 255> path;
  std::array<std::int32_t, 3> lengths{};
  std::int32_t record = 0, unit = 0, items = 0, st = 0;
  tvxfti_(&ch, path.data(), &record, &unit, &items, lengths.data(), &st, path.size());
  // Without the path of the channel's table there is nothing to put in front, so the name goes on
  // as given and the open decides.
  if (st != 0) return table;
  std::array<char, 255> up1, up2;
  // edir_ is applied twice to the path of the channel's table, and the result is put in front of
  // the relate's table name with a slash.
  edir_(path.data(), up1.data(), path.size(), up1.size());
  edir_(up1.data(), up2.data(), up1.size(), up2.size());
  return std::string(qxb::trim_field(up2.data(), up2.size())) + "/" + table;
}

}  // namespace

}  // namespace qxf::rel

using namespace qxf::rel;

// tavrio_: see qxfeat/relate.h.
void tavrio_(const int32_t *channel, const char *path, const int32_t *access, int32_t *cursor,
             int32_t *status, size_t path_len) {
  qxf::entry([&] {
    SlotTable &t = slot_table();
    const std::int32_t ch = *channel;
    ChannelRelates *cr = channel_relates(ch);
    if (cr == nullptr) {
      *status = -1;
      return;
    }
    const std::vector<std::string> raw = split_path(qxb::trim_both(qxb::trim_field(path, path_len)));
    std::vector<std::string> names;
    for (const std::string &n : raw) names.push_back(qxb::upper_copy(n));
    const std::string chain = stored_path(names, names.size());
    std::int32_t free_slot = 0, found = 0;
    // Looks for the same chain of the same channel and notes the lowest free slot on the way. An
    // equal chain of another channel does not match, because its first key belongs to that
    // channel's table.
    for (std::int32_t s = 1; s <= kSlots && found == 0; ++s) {
      const Slot &slot = t.slots[s - 1];
      if (slot.use == 0) {
        if (free_slot == 0) free_slot = s;
      } else if (slot.owner == ch && slot_path(slot) == chain) {
        found = s;
      }
    }
    if (found == 0) {
      if (free_slot == 0) too_many();
      if (names.size() > static_cast<std::size_t>(kLevels)) {
        *status = -2;
        return;
      }
      // The chain is built in a local slot and copied into the table only when each level is open,
      // so the error returns leave the chosen slot free.
      Slot fresh;
      std::int32_t tavo_levels = 0, last_access = *access;
      for (std::int32_t l = 1; l <= static_cast<std::int32_t>(names.size()); ++l) {
        const std::string &name = names[l - 1];
        std::array<char, 255> table;
        std::array<char, 32> database, item, column;
        std::array<char, 8> type;
        std::array<char, 4> acc;
        std::array<char, 320> where;
        std::int32_t zx1 = 0, zx2 = 0, st = 0;
        relgt2_(name.data(), table.data(), database.data(), item.data(), column.data(), type.data(),
                acc.data(), &zx1, &zx2, where.data(), &st, name.size(), table.size(),
                database.size(), item.size(), column.size(), type.size(), acc.size(),
                where.size());
        if (st != 0) {
          release_opened(fresh, l - 1);
          relate_error("Relate \"%1%\" not found.", {name});
          *status = -3;
          return;
        }
        const std::string_view a = qxb::trim_field(acc.data(), acc.size());
        // The relate's own access decides, 2 for RW and 1 for RO; with anything else the access
        // asked for by the caller applies.
        std::int32_t level_access = a == "RW" ? 2 : (a == "RO" ? 1 : *access);
        // The key item, looked up without marking items changed.
        std::int32_t &marking = qxf::idx::index_state().marking;
        const std::int32_t saved = marking;
        // The old value is put back right after the lookup and before its result is tested, so the
        // error return below does not leave marking switched off.
        marking = 0;
        std::array<std::int32_t, 5> key{};
        std::int32_t kind = 0, kst = -1;
        // The key of the first relate is an item of the channel's own table; the key of each later
        // one is an item of the table reached by the level before. For A//B, the item of B is
        // looked up through the cursor of A.
        if (l == 1) {
          tavex22_(&ch, item.data(), key.data(), &kind, item.size());
          kst = kind != 0 ? 0 : -1;
        } else {
          const std::int32_t previous = fresh.level[l - 2].cursor;
          rdbexi_(&previous, item.data(), key.data(), &kst, item.size());
        }
        marking = saved;
        if (kst != 0) {
          release_opened(fresh, l - 1);
          *status = -4;
          return;
        }
        // Goes straight into the entry of a slot that is still free. If a later level fails, the
        // words left there are overwritten when the slot is next filled.
        std::copy_n(key.begin(), 4, cr->keys[l - 1][free_slot - 1].begin());
        const std::string prefix = stored_path(names, static_cast<std::size_t>(l));
        const std::string db16 = qxb::upper_copy(qxb::trim_field(database.data(), 16));
        Level &lv = fresh.level[l - 1];
        qxb::put_field(lv.database.data(), lv.database.size(), db16);
        bool shared = false;
        // With A//B open and A//C wanted, level 1 takes over the cursor of A and its positioned
        // flag, and only C is opened anew. Suspended chains can lend their cursors as well.
        for (const Slot &other : t.slots) {
          if (!shares_prefix(other, ch, l, prefix)) continue;
          lv.cursor = other.level[l - 1].cursor;
          lv.positioned = other.level[l - 1].positioned;
          // Counting the new holder at once also protects the cursor: if tavrir_ gives up the
          // lending chain while a deeper level opens, the count stays above 0 and the cursor stays
          // open.
          ++t.cursor_use[lv.cursor - 1];
          shared = true;
          break;
        }
        if (!shared) {
          std::string tab(qxb::trim_field(table.data(), table.size()));
          if (db16 == "TAVO") tab = resolve_table(ch, tab);
          std::array<char, 16> rtype;
          qxb::put_field(rtype.data(), rtype.size(), qxb::trim_field(type.data(), type.size()));
          const std::int32_t cls = key_class(key[2]);
          std::int32_t k = 0;
          // Each further pass follows a suspended chain being given up, so the loop ends with an
          // open cursor, an error return or too_many when no chain is left to take.
          for (;;) {
            std::int32_t ost = 0;
            rdbopn_(&k, database.data(), tab.data(), column.data(), &cls, rtype.data(),
                    &level_access, where.data(), &ost, database.size(), tab.size(),
                    column.size(), rtype.size(), where.size());
            // A table that cannot be opened for writing is tried once more as read-only. The
            // lowered access stays in force for later passes of the loop and becomes the slot's
            // access if this is the last level.
            if (ost <= -1 && ost >= -6 && level_access == 2) {
              level_access = 1;
              rdbopn_(&k, database.data(), tab.data(), column.data(), &cls, rtype.data(),
                      &level_access, where.data(), &ost, database.size(), tab.size(),
                      column.size(), rtype.size(), where.size());
            }
            // These six codes are final for the relate. Any other nonzero status goes to tavrir_,
            // which acts on -7 and -8 alone.
            if (ost <= -1 && ost >= -6) {
              open_failed(chain, std::string(qxb::trim_field(database.data(), database.size())),
                          tab, std::string(qxb::trim_field(column.data(), column.size())),
                          std::string(qxb::trim_field(rtype.data(), rtype.size())), ost);
              release_opened(fresh, l - 1);
              *status = -1;
              return;
            }
            if (ost == 0) break;
            std::int32_t reclaimed = 0;
            tavrir_(&reclaimed, &ost);  // no cursor free: a suspended chain gives its up
            if (reclaimed == 0) {
              release_opened(fresh, l - 1);
              too_many();
            }
          }
          lv.cursor = k;
          lv.positioned = 0;
          // Set to 1, not raised, because a cursor just opened has this chain as its one holder.
          t.cursor_use[k - 1] = 1;
        }
        if (db16 == "TAVO") ++tavo_levels;
        last_access = level_access;
      }
      Slot &slot = t.slots[free_slot - 1];
      const std::string st16 = stamp();
      std::copy_n(st16.begin(), slot.stamp.size(), slot.stamp.begin());
      slot.access = last_access;
      slot.levels = static_cast<std::int32_t>(names.size());
      qxb::put_field(slot.path.data(), slot.path.size(), chain);
      slot.suspended = 0;
      slot.owner = ch;
      slot.last_key = kNoKey;
      qxb::put_field(slot.last_text.data(), slot.last_text.size(), kNoKeyText);
      slot.tavo_levels = tavo_levels;
      slot.level = fresh.level;
      // Stays 0 only until the map test below, which finds the bit of a new chain clear, raises
      // use to 1 and sets the bit.
      slot.use = 0;
      found = free_slot;
    }
    Slot &slot = t.slots[found - 1];
    *cursor = slot.level[std::max(slot.levels, 1) - 1].cursor;
    // A suspended chain still has its use count and its map bit, so reviving it changes neither.
    // It gets a new stamp and has its positioned flags settled against the chains used meanwhile.
    if (qxb::is_true(slot.suspended)) {
      const std::string st16 = stamp();
      std::copy_n(st16.begin(), slot.stamp.size(), slot.stamp.begin());
      const std::string p = slot_path(slot);
      for (std::int32_t l = 1; l <= slot.levels; ++l) {
        const std::string prefix = stored_path(split_path(p), static_cast<std::size_t>(l));
        bool any_other = false, marked = false;
        for (std::int32_t o = 1; o <= kSlots; ++o) {
          const Slot &other = t.slots[o - 1];
          if (o == found || other.use == 0 || other.owner != ch || qxb::is_true(other.suspended) ||
              other.levels < l)
            continue;
          any_other = true;
          if (shares_prefix(other, ch, l, prefix) && other.level[l - 1].positioned != 0) marked = true;
        }
        // If another active chain of the channel reaches this depth, the level counts as
        // positioned only when one with the same prefix is. Reviving A//B beside an active A//C
        // positioned at level 1 sets level 1 to -1 and level 2 to 0. With no such chain, the old
        // flag stands.
        if (any_other) slot.level[l - 1].positioned = marked ? -1 : 0;
      }
      slot.suspended = 0;
    } else if (getmap_(cr->map, &kMapWords, &found) == 0) {
      // Reached only when the map bit was clear, so asking again for a chain that is already open
      // does not raise use a second time, and the single decrement in tavric_ is enough to free
      // it.
      ++slot.use;
      const std::int32_t one = 1;
      setmap_(cr->map, &kMapWords, &found, &one);
    }
    *status = 0;
  });
}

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
    // Cleared as a whole after the loop, since nxtmap_ walks the same word to find the next slot.
    c->map[0] = 0;
  });
}

void tavrse_(const int32_t *channel) {
  qxf::entry([&] {
    // The sign is a switch: -5 releases the equations of channel 5 and stops there, while 5 also
    // resets its cursors and suspends its chains.
    const std::int32_t ch = *channel < 0 ? -*channel : *channel;
    qxf::trn::release_equations(ch);
    if (*channel < 0) return;
    ChannelRelates *c = channel_relates(ch);
    if (c == nullptr) return;
    tavrcc_(&ch);
    tavris_(&ch);
    const qxf::tav::Channel *tc = qxf::tav::open_channel(ch);
    // Changed items are cleared only for a channel that is open in write mode with nothing
    // pending.
    if (tc != nullptr && !tc->pending() && tc->mode == qxf::tav::kModeWrite)
      qxf::idx::clear_changed_items(ch);
  });
}

namespace {

// Lets go of a slot: its level cursors (closing those no other slot holds),
// its bit in its owner's relate map, its use.
void release_slot(std::int32_t s) {
  Slot &slot = slot_table().slots[s - 1];
  release_levels(slot);
  if (ChannelRelates *c = channel_relates(slot.owner)) {
    // The bit must go together with the slot. If it stayed set, the next chain the channel opens
    // in this slot would skip the step in tavrio_ that raises use, and the slot would still count
    // as free.
    const std::int32_t zero = 0;
    setmap_(c->map, &kMapWordsOut, &s, &zero);
  }
  slot.use = 0;
}

// Affects each slot in the channel's map; -1 suspends and 0 makes active. Cursors, use counts and
// map bits stay as they are.
void set_suspended(std::int32_t ch, std::int32_t value) {
  ChannelRelates *c = channel_relates(ch);
  if (c == nullptr) return;
  std::int32_t s = 0;
  while ((s = nxtmap_(c->map, &kMapWordsOut, &s)) != 0) slot_table().slots[s - 1].suspended = value;
}

}  // namespace

// tavris_ / tavriw_: see qxfeat/relate.h.
void tavris_(const int32_t *channel) {
  qxf::entry([&] { set_suspended(*channel, -1); });
}
// Lifts the suspension without the new stamp and the settling of positioned flags that tavrio_
// does when it revives a chain.
void tavriw_(const int32_t *channel) {
  qxf::entry([&] { set_suspended(*channel, 0); });
}

// tavrir_: see qxfeat/relate.h.
void tavrir_(int32_t *slot, const int32_t *failed_status) {
  qxf::entry([&] {
    *slot = 0;
    // Only these two failures of an open can be helped by freeing a cursor; for any other status
    // slot stays 0 and nothing is released.
    if (*failed_status != -7 && *failed_status != -8) return;
    std::string oldest = "9999999999999999";
    for (std::int32_t s = 1; s <= kSlots; ++s) {
      const Slot &t = slot_table().slots[s - 1];
      // Chains in active use are never given up, only suspended ones.
      if (t.use == 0 || !qxb::is_true(t.suspended)) continue;
      // For -8 a chain made up entirely of TAVO levels is passed over; one with 2 levels of which
      // 1 is TAVO still qualifies.
      if (*failed_status == -8 && t.tavo_levels >= t.levels) continue;
      const std::string st(t.stamp.data(), t.stamp.size());
      // The strict comparison means that of two equal stamps the lower slot number wins.
      if (st < oldest) {
        oldest = st;
        *slot = s;
      }
    }
    if (*slot != 0) release_slot(*slot);
  });
}

// tavrcc_: see qxfeat/relate.h.
void tavrcc_(const int32_t *channel) {
  qxf::entry([&] {
    ChannelRelates *c = channel_relates(*channel);
    if (c == nullptr) return;
    std::int32_t s = 0;
    while ((s = nxtmap_(c->map, &kMapWordsOut, &s)) != 0) {
      const Slot &slot = slot_table().slots[s - 1];
      if (slot.use <= 0) continue;
      for (std::int32_t l = 0; l < slot.levels && l < kLevels; ++l) {
        const std::int32_t k = slot.level[l].cursor;
        // The range test guards the index into cursor_use. A cursor shared by several chains of
        // the channel is reset once for each of them.
        if (k >= 1 && k <= kCursors && slot_table().cursor_use[k - 1] > 0) qxf::dbi::rdbrset(k);
      }
    }
  });
}

// tavreldel_: see qxfeat/relate.h.
void tavreldel_(const char *name, size_t name_len) {
  qxf::entry([&] {
    const std::array<char, 8> stored = qxf::rel::stored_name(name, name_len);
    const std::string want(qxb::trim_field(stored.data(), stored.size()));
    for (std::int32_t s = 1; s <= kSlots; ++s) {
      Slot &slot = slot_table().slots[s - 1];
      // The whole path is compared, so the name A matches the chain "A" but not "A//B".
      if (slot.use == 0 || qxb::trim_field(slot.path.data(), slot.path.size()) != want) continue;
      release_slot(s);
      const std::int32_t zero = 0;
      for (ChannelRelates &c : slot_table().channels) setmap_(c.map, &kMapWordsOut, &s, &zero);
      slot.path.fill(' ');
      return;
    }
  });
}

// tavdcn_: see qxfeat/relate.h.
void tavdcn_(const char *database, size_t database_len) {
  qxf::entry([&] {
    std::string db = qxb::upper_copy(qxb::trim_field(database, database_len));
    // Levels keep the first 16 characters of the database name in upper case, so the name to
    // compare gets the same form.
    if (db.size() > 16) db.resize(16);
    for (std::int32_t s = 1; s <= kSlots; ++s) {
      const Slot &slot = slot_table().slots[s - 1];
      if (slot.use == 0) continue;
      for (std::int32_t l = 0; l < slot.levels && l < kLevels; ++l) {
        if (qxb::trim_field(slot.level[l].database.data(), slot.level[l].database.size()) != db)
          continue;
        release_slot(s);
        // One matching level releases the whole chain, and the scan of this slot has to stop
        // there: a second matching level would release the same cursors again and take counts that
        // belong to other chains.
        break;
      }
    }
  });
}
