// Index state of the table channels (see indexstate.hpp for the protocol
// with the table engine) and its two exported routines: the start-up reset
// and the change-marking switch.
#include "index/indexstate.hpp"

#include <array>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/files.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/tqp.hpp"

namespace qxf::idx {

namespace {

constexpr std::int32_t kModeUpdate = 2;          // read-write, first write deletes indexes
constexpr std::int32_t kModeUpdateScratch = 12;  // the same with a scratch
constexpr std::int32_t kModeKeepIndexes = 14;    // every index kept current at the close
constexpr std::int32_t kLastRecordByte =
    5000;  // higher starts name pseudo-items and equation items

}  // namespace

IndexState &index_state() {
  static IndexState &s = qxb::lasting<IndexState>();
  return s;
}

// Channel 1 maps to element 0 and channel 30 to element 29; 0 and 31 give nullptr, which the
// callers here treat as a channel with no state.
ChannelState *channel_state(int ch) {
  if (ch < 1 || ch > kTableChannels) return nullptr;
  return &index_state().channels[ch - 1];
}

void reset() {
  IndexState &s = index_state();
  for (ChannelState &c : s.channels) c = ChannelState{};
  s.marking = -1;
}

// Leaves the cached-index fields alone. When called through the opening hook, the flag set here is
// zeroed again at once and set only by the opened hook, after the open has succeeded.
void note_open(int ch, std::int32_t mode) {
  ChannelState *c = channel_state(ch);
  if (c == nullptr) return;
  c->write_pending = (mode == kModeUpdate || mode == kModeUpdateScratch) ? -1 : 0;
  c->changed_exists = false;
  c->changed.clear();
  c->mode14 = mode == kModeKeepIndexes ? -1 : 0;
  c->built.clear();
}

bool marks_lookups(int ch) {
  const ChannelState *c = channel_state(ch);
  return c != nullptr && qxb::is_true(c->write_pending) && qxb::is_true(index_state().marking);
}

void mark_lookup(int ch, std::int32_t start, std::int32_t width, std::span<const ItemBytes> items) {
  if (!marks_lookups(ch)) return;
  if (start < 1 || start > kLastRecordByte || width < 1) return;
  ChannelState &c = *channel_state(ch);
  // Set before the loop, so the bits count as existing even when no item overlaps; the close then
  // goes by close_redates and no longer by mode14.
  c.changed_exists = true;
  // Widened to 64 bits so that start + width cannot overflow. A lookup at start 5, width 4 covers
  // bytes 5 to 8: an item starting at 8 overlaps and is marked, one starting at 9 is not.
  const std::int64_t last = std::int64_t{start} + width - 1;
  for (const ItemBytes &it : items) {
    if (it.number < 1 || it.width < 1) continue;
    const std::int64_t it_last = std::int64_t{it.start} + it.width - 1;
    if (it.start > last || it_last < start) continue;
    // Element 0 is unused, so item 7 needs a size of 8. Growing keeps the earlier marks and adds
    // clear ones.
    if (c.changed.size() <= static_cast<std::size_t>(it.number)) c.changed.resize(it.number + 1);
    c.changed[it.number] = true;
  }
}

bool has_changed_items(int ch) {
  const ChannelState *c = channel_state(ch);
  if (c == nullptr || !c->changed_exists) return false;
  for (bool b : c->changed)
    if (b) return true;
  return false;
}

// A number past the end of the bits was never marked, so the size test is both the bounds check
// and the answer.
bool item_changed(int ch, std::int32_t number) {
  const ChannelState *c = channel_state(ch);
  return c != nullptr && number >= 1 && static_cast<std::size_t>(number) < c->changed.size() &&
         c->changed[number];
}

std::vector<std::int32_t> changed_items(int ch) {
  std::vector<std::int32_t> r;
  const ChannelState *c = channel_state(ch);
  if (c == nullptr) return r;
  for (std::size_t n = 1; n < c->changed.size(); ++n)
    if (c->changed[n]) r.push_back(static_cast<std::int32_t>(n));
  return r;
}

// Keeps changed_exists and the size, so the channel still counts as having bits, none of them set.
void clear_changed_items(int ch) {
  ChannelState *c = channel_state(ch);
  if (c != nullptr) c->changed.assign(c->changed.size(), false);
}

// Must be asked before end_write_pending, after which the answer is kNothing.
FirstWrite first_write_deletes(int ch) {
  const ChannelState *c = channel_state(ch);
  if (c == nullptr || !qxb::is_true(c->write_pending)) return FirstWrite::kNothing;
  return has_changed_items(ch) ? FirstWrite::kMarkedItems : FirstWrite::kEveryIndex;
}

void end_write_pending(int ch) {
  if (ChannelState *c = channel_state(ch)) c->write_pending = 0;
}

// A flag still set at the close means the index deletion of the first write has not been settled,
// so nothing is re-dated.
bool close_redates(int ch, bool open_for_update) {
  const ChannelState *c = channel_state(ch);
  return c != nullptr && open_for_update && !qxb::is_true(c->write_pending) &&
         qxb::is_true(index_state().marking);
}

void note_build(int ch, const std::int32_t *descriptor, std::string_view path) {
  ChannelState *s = channel_state(ch);
  const tav::Channel *c = tav::open_channel(ch);
  if (s == nullptr || c == nullptr || c->pending() || c->mode != tav::kModeWrite) return;
  if (const std::int32_t owner = tav::tqp::scratch_owner(ch, *c);
      owner > 0 && tav::tavchn()[owner - 1].deletions_pending == 1)
    return;
  std::int32_t number = 0;
  tavord_(&ch, descriptor, &number);
  // Also turns away a number below 1, and ensures that the bit cleared below exists.
  if (!item_changed(ch, number)) return;
  std::array<char, tav::kPathLen> own;
  tavxnm_(&ch, &number, own.data(), own.size());
  const std::string_view own_path = qxb::trim_field(own.data(), own.size());
  const std::string_view built_path = qxb::trim_field(path.data(), path.size());
  // An index built at a path other than the item's own leaves the mark set, since the close
  // re-dates only the item's own file.
  if (kmpfnm_(own_path.data(), built_path.data(), own_path.size(), built_path.size()) != 0) return;
  s->changed[number] = false;
  s->built.push_back(number);
}

void note_write(int ch) {
  ChannelState *s = channel_state(ch);
  if (s == nullptr || s->built.empty()) return;
  // The numbers stay within the bits, because the bits shrink only in note_open and note_close,
  // which empty this list too.
  for (const std::int32_t number : s->built) s->changed[number] = true;
  s->built.clear();
}

void note_close(int ch) {
  ChannelState *c = channel_state(ch);
  if (c == nullptr) return;
  c->write_pending = 0;
  c->changed_exists = false;
  c->changed.clear();
  c->mode14 = 0;
  c->built.clear();
}

}  // namespace qxf::idx

void tavxin_(void) {
  qxf::entry([] { qxf::idx::reset(); });
}

// One switch serves all channels; turning it off stops both the marking of lookups and the
// re-dating in close_redates, but leaves existing marks in place.
void tavxtd_(const int32_t *flag) {
  qxf::entry([&] { qxf::idx::index_state().marking = qxb::is_true(*flag) ? -1 : 0; });
}
