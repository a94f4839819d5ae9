// Positioning the relate chains of a table channel: after each record read
// (tavrig_) and write (tavrip_) every active chain is moved to the related
// rows of that record, so that its related items decode from them, and a
// write sends the related rows changed by encodes back; the explicit
// routines position, step, test, add and delete through one chain.
//
// The key of level 1 is decoded from the record (an item, a related item,
// a pseudo-item or an equation item); the key of a later level is the key
// column in the current row of the level before (a related item
// descriptor).  Two passes: every intermediate level of every chain first,
// then every last level, so that chains sharing cursors see their shared
// levels in place.  Failures add up in a status mask: for each failing slot
// s, 2^(s - 1) is subtracted from 0.  The engine ignores the status, so a
// relate never makes a record read or write fail.
//
// State: none of its own; the relate slot table (relate/relslots.hpp).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/entry.hpp"
#include "dbi/dbicursors.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/dbi.h"
#include "qxfeat/expr.h"
#include "qxfeat/frame.h"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"
#include "relate/relenv.hpp"
#include "relate/relslots.hpp"

namespace {

using namespace qxf::rel;

constexpr std::int32_t kMapWords = 1;
constexpr std::int32_t kRecnoSlot = 2;  // the pseudo-item $RECNO
constexpr std::size_t kKeyText = 320;

// Filled whole by current_key.
struct CursorKey {
  double number = 0.0;
  std::array<char, kKeyText> text;
};

CursorKey current_key(std::int32_t cursor) {
  CursorKey k;
  rdbgrv_(&cursor, &k.number, k.text.data(), k.text.size());
  return k;
}

// Decodes the key of level l (0-based) of slot s into the slot's last key;
// the decode status.
std::int32_t decode_key(std::int32_t ch, std::int32_t s, std::int32_t l, const void *record,
                        std::int32_t record_len) {
  Slot &slot = slot_table().slots[s - 1];
  const auto &d4 = channel_relates(ch)->keys[l][s - 1];
  const std::array<std::int32_t, 5> d{d4[0], d4[1], d4[2], d4[3], 0};
  std::int32_t st = 0;
  tavdec_(record, &record_len, d.data(), &slot.last_key, slot.last_text.data(), &st,
          slot.last_text.size());
  return st;
}

bool same_key(const CursorKey &k, const Slot &slot, bool text_only, bool number_only) {
  const bool text = qxb::trim_field(k.text.data(), k.text.size()) ==
                    qxb::trim_field(slot.last_text.data(), slot.last_text.size());
  const bool number = k.number == slot.last_key;
  if (text_only) return text;
  if (number_only) return number;
  return text && number;
}

std::int32_t get(std::int32_t cursor, Slot &slot) {
  std::int32_t st = 0;
  rdbget_(&cursor, &slot.last_key, slot.last_text.data(), &st, slot.last_text.size());
  return st;
}

// Whether every level of the slot holds an open DBI cursor; a chain that
// does not reaches no related row and counts as failed.
bool reachable(const Slot &slot) {
  if (slot.levels < 1 || slot.levels > kLevels) return false;
  for (std::int32_t l = 0; l < slot.levels; ++l) {
    const qxf::dbi::Cursor *c = qxf::dbi::cursor(slot.level[l].cursor);
    if (c == nullptr || c->channel == -1) return false;
  }
  return true;
}

void invalidate(std::int32_t cursor) {
  const qxf::dbi::Cursor *c = qxf::dbi::cursor(cursor);
  if (c != nullptr && c->channel != -1) rdbbbf_(&cursor);
}

void no_match(std::int32_t recno, const Slot &slot) {
  if (slot_table().messages == 0) return;
  mesint_(&recno);
  const std::int32_t flag = 0;
  meschr_(slot.path.data(), &flag, slot.path.size());
  const std::string_view t = "** No Match for Record# %1% for relate %2% **";
  const std::int32_t number = -1;
  inform_(t.data(), &number, t.size());
}

// The active slots of a channel, in slot order, each with whether its
// levels below the last were positioned; at most kSlots of them.
struct ActiveSlots {
  std::array<std::int32_t, kSlots> slot;  // the first count are set
  std::array<bool, kSlots> good;
  std::size_t count = 0;
  bool empty() const { return count == 0; }
  std::size_t size() const { return count; }
  std::int32_t operator[](std::size_t i) const { return slot[i]; }
};

ActiveSlots active_slots(std::int32_t ch) {
  ActiveSlots out;
  ChannelRelates *c = channel_relates(ch);
  if (c == nullptr || c->map[0] == 0) return out;
  std::int32_t s = 0;
  while ((s = nxtmap_(c->map, &kMapWords, &s)) != 0 && out.count < kSlots)
    if (!qxb::is_true(slot_table().slots[s - 1].suspended)) out.slot[out.count++] = s;
  return out;
}

std::int32_t bit(std::int32_t s) { return std::int32_t{1} << (s - 1); }

// The first pass over every active chain: key and cursor of each level
// below the last.  writing: the keep test of a write (a character key by
// its text only, any other by its number only).  Sets the good flags.
// A level's current key is read only for the keep test.
void first_pass(std::int32_t ch, ActiveSlots &slots, const void *record,
                std::int32_t record_len, bool writing, std::int32_t recno,
                std::int32_t *status) {
  const bool keep = channel_relates(ch)->keep_position != 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::int32_t s = slots[i];
    Slot &slot = slot_table().slots[s - 1];
    if (!reachable(slot)) {
      *status -= bit(s);
      slots.good[i] = false;
      continue;
    }
    bool ok = true;
    std::int32_t l = 0;
    CursorKey k;
    if (keep) k = current_key(slot.level[0].cursor);
    decode_key(ch, s, 0, record, record_len);
    while (l < slot.levels - 1) {
      const bool character = channel_relates(ch)->keys[l][s - 1][2] == 2;
      const bool kept = keep && same_key(k, slot, writing && character, writing && !character);
      if (!kept && get(slot.level[l].cursor, slot) != 0) {
        no_match(recno, slot);
        *status -= bit(s);
        ok = false;
      }
      ++l;
      if (!ok) {
        for (std::int32_t m = l; m < slot.levels - 1; ++m) invalidate(slot.level[m].cursor);
        l = slot.levels - 1;
      }
      if (keep) k = current_key(slot.level[l].cursor);
      decode_key(ch, s, l, record, record_len);
    }
    slots.good[i] = ok;
  }
}

// The record number for the no-match messages; 0 while they are off.
std::int32_t record_number() {
  if (slot_table().messages == 0) return 0;
  double n = 0;
  std::array<char, 32> t;
  std::int32_t st = 0;
  tavpiv_(&kRecnoSlot, &n, t.data(), &st, t.size());
  return static_cast<std::int32_t>(n);
}

// The slot of a relate path open on the channel (suspended ones too); 0
// when none.
std::int32_t find_slot(std::int32_t ch, const char *path, std::size_t path_len) {
  ChannelRelates *c = channel_relates(ch);
  if (c == nullptr || c->map[0] == 0) return 0;
  const std::string want = qxb::upper_copy(qxb::trim_both(qxb::trim_field(path, path_len)));
  std::int32_t s = 0;
  while ((s = nxtmap_(c->map, &kMapWords, &s)) != 0) {
    const Slot &slot = slot_table().slots[s - 1];
    if (qxb::trim_field(slot.path.data(), slot.path.size()) == want && reachable(slot)) return s;
  }
  return 0;
}

// Positions the levels from `from` (0-based) on of slot s, decoding each
// key; after a failure the deeper levels are marked invalid.  The first
// failing status.
std::int32_t position_from(std::int32_t ch, std::int32_t s, std::int32_t from,
                           const void *record, std::int32_t record_len, bool keep_marked) {
  Slot &slot = slot_table().slots[s - 1];
  std::int32_t status = 0;
  for (std::int32_t l = from; l < slot.levels; ++l) {
    if (status != 0) {
      invalidate(slot.level[l].cursor);
      continue;
    }
    if (keep_marked && l < slot.levels - 1 && slot.level[l].positioned != 0) continue;
    decode_key(ch, s, l, record, record_len);
    status = get(slot.level[l].cursor, slot);
    slot.level[l].positioned = -1;
  }
  return status;
}

// The chains of the channel that continue slot s's path with more levels:
// their deeper levels follow (statuses not reported).
void follow_deeper(std::int32_t ch, std::int32_t s, const void *record, std::int32_t record_len) {
  const Slot &slot = slot_table().slots[s - 1];
  const std::string prefix(qxb::trim_field(slot.path.data(), slot.path.size()));
  ChannelRelates *c = channel_relates(ch);
  std::int32_t o = 0;
  while ((o = nxtmap_(c->map, &kMapWords, &o)) != 0) {
    const Slot &other = slot_table().slots[o - 1];
    const std::string p(qxb::trim_field(other.path.data(), other.path.size()));
    if (o == s || !reachable(other) || other.levels <= slot.levels ||
        p.compare(0, prefix.size(), prefix) != 0 ||
        p.compare(prefix.size(), 2, "//") != 0)
      continue;
    position_from(ch, o, slot.levels, record, record_len, false);
  }
}

}  // namespace

// tavrig_: see qxfeat/relate.h.
void tavrig_(const int32_t *channel, const void *record, const int32_t *record_len,
             int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    ActiveSlots slots = active_slots(*channel);
    if (slots.empty()) return;
    const std::int32_t recno = record_number();
    first_pass(*channel, slots, record, *record_len, false, recno, status);
    const bool keep = channel_relates(*channel)->keep_position != 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      Slot &slot = slot_table().slots[slots[i] - 1];
      if (!slots.good[i]) {
        if (reachable(slot)) invalidate(slot.level[slot.levels - 1].cursor);
        continue;
      }
      const std::int32_t last = slot.level[slot.levels - 1].cursor;
      if (keep && same_key(current_key(last), slot, false, false)) continue;
      if (get(last, slot) != 0) {
        no_match(recno, slot);
        *status -= bit(slots[i]);
      }
    }
  });
}

// tavrip_: see qxfeat/relate.h.
void tavrip_(const int32_t *channel, const void *record, const int32_t *record_len,
             int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    if (*channel == 0) return;
    ActiveSlots slots = active_slots(*channel);
    if (slots.empty()) return;
    const std::int32_t recno = record_number();
    const std::int32_t on = -1, off = 0;
    rdblmf_(&on);
    first_pass(*channel, slots, record, *record_len, true, recno, status);
    rdblmf_(&off);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      Slot &slot = slot_table().slots[slots[i] - 1];
      if (!slots.good[i]) {
        if (reachable(slot)) invalidate(slot.level[slot.levels - 1].cursor);
        continue;
      }
      const std::int32_t last = slot.level[slot.levels - 1].cursor;
      if (slot.access != 2) continue;
      std::int32_t st = 0;
      rdbput_(&last, &slot.last_key, slot.last_text.data(), &st, slot.last_text.size());
      if (st != 0) *status -= bit(slots[i]);
    }
  });
}

// tavrif_: see qxfeat/relate.h.
void tavrif_(const char *path, const int32_t *channel, const void *record,
             const int32_t *record_len, int32_t *status, size_t path_len) {
  qxf::entry([&] {
    *status = 0;
    if (!has_relates(*channel)) return;
    const std::int32_t s = find_slot(*channel, path, path_len);
    if (s == 0) {
      *status = -4;
      return;
    }
    *status = position_from(*channel, s, 0, record, *record_len, true);
    follow_deeper(*channel, s, record, *record_len);
  });
}

// tavrin_: see qxfeat/relate.h.
void tavrin_(const char *path, const int32_t *channel, const void *record,
             const int32_t *record_len, int32_t *status, size_t path_len) {
  qxf::entry([&] {
    *status = 0;
    const std::int32_t ch = tavchn2_(channel);
    if (!has_relates(ch)) return;
    const std::int32_t s = find_slot(ch, path, path_len);
    if (s == 0) {
      *status = -4;
      return;
    }
    Slot &slot = slot_table().slots[s - 1];
    decode_key(ch, s, slot.levels - 1, record, *record_len);
    std::int32_t last = slot.level[slot.levels - 1].cursor;
    rdbnxt_(&last, &slot.last_key, slot.last_text.data(), status, slot.last_text.size());
    follow_deeper(ch, s, record, *record_len);
  });
}

// tavril_: see qxfeat/relate.h.
void tavril_(const char *path, const int32_t *channel, const void *record,
             const int32_t *record_len, int32_t *status, size_t path_len) {
  qxf::entry([&] {
    *status = -4;
    const std::int32_t s = find_slot(*channel, path, path_len);
    if (s == 0) return;
    Slot &slot = slot_table().slots[s - 1];
    const double old_key = slot.last_key;
    const std::array<char, 320> old_text = slot.last_text;
    *status = decode_key(*channel, s, slot.levels - 1, record, *record_len);
    if (*status != 0) {
      slot.last_key = old_key;
      slot.last_text = old_text;
      return;
    }
    const bool character = channel_relates(*channel)->keys[slot.levels - 1][s - 1][2] == 2;
    const bool same = character ? qxb::trim_field(old_text.data(), old_text.size()) ==
                                      qxb::trim_field(slot.last_text.data(), slot.last_text.size())
                                : old_key == slot.last_key;
    if (same) return;
    *status = get(slot.level[slot.levels - 1].cursor, slot);
  });
}

namespace {

// The common frame of tavrim_, tavria_ and tavrid_: the slot, the key of
// its last level, then the action on the last level's cursor.
template <class Action>
void on_last_level(const char *path, std::int32_t ch, const void *record, std::int32_t record_len,
                   std::int32_t *status, std::size_t path_len, Action action) {
  *status = 0;
  if (!has_relates(ch)) return;
  const std::int32_t s = find_slot(ch, path, path_len);
  if (s == 0) {
    *status = -4;
    return;
  }
  Slot &slot = slot_table().slots[s - 1];
  decode_key(ch, s, slot.levels - 1, record, record_len);
  std::int32_t last = slot.level[slot.levels - 1].cursor;
  action(last, slot);
}

}  // namespace

// tavrim_: see qxfeat/relate.h.
void tavrim_(const char *path, const int32_t *channel, const void *record,
             const int32_t *record_len, const int32_t *mode, char *result, int32_t *status,
             size_t path_len, size_t result_len) {
  qxf::entry([&] {
    on_last_level(path, *channel, record, *record_len, status, path_len,
                  [&](std::int32_t cursor, Slot &slot) {
                    rdbmtd_(&cursor, &slot.last_key, slot.last_text.data(), mode, result, status,
                            slot.last_text.size(), result_len);
                  });
  });
}

namespace {

// rdbadd_ / rdbdel_ on the last level for the record's key.
using KeyRoutine = void (*)(const int32_t *, const double *, const char *, int32_t *, size_t);
void key_action(KeyRoutine routine, const char *path, const int32_t *channel, const void *record,
                const int32_t *record_len, int32_t *status, size_t path_len) {
  on_last_level(path, *channel, record, *record_len, status, path_len,
                [&](std::int32_t cursor, Slot &slot) {
                  routine(&cursor, &slot.last_key, slot.last_text.data(), status,
                          slot.last_text.size());
                });
}

}  // namespace

// tavria_ / tavrid_: see qxfeat/relate.h.
void tavria_(const char *path, const int32_t *channel, const void *record,
             const int32_t *record_len, int32_t *status, size_t path_len) {
  qxf::entry([&] { key_action(&rdbadd_, path, channel, record, record_len, status, path_len); });
}
void tavrid_(const char *path, const int32_t *channel, const void *record,
             const int32_t *record_len, int32_t *status, size_t path_len) {
  qxf::entry([&] { key_action(&rdbdel_, path, channel, record, record_len, status, path_len); });
}

// tavmsg_ / tavrih_: see qxfeat/relate.h.
void tavmsg_(const int32_t *flag) {
  qxf::entry([&] { slot_table().messages = (*flag & 1) != 0 ? 1 : 0; });
}
void tavrih_(const int32_t *channel, const int32_t *flag) {
  qxf::entry([&] {
    if (ChannelRelates *c = channel_relates(*channel)) c->keep_position = *flag;
  });
}
