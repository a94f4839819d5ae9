// The index layer's answers to the engine's hooks (tabledb/hooks.hpp): the
// engine tells the index state of its opens, item lookups, first writes and
// closes, asks which index files a close re-dates, and has index files
// copied with a table.
//
// State: none of its own; the table is filled when the library is loaded.
#include <array>
#include <string>

#include "index/indexstate.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/index.h"
#include "tabledb/hooks.hpp"

namespace {

using qxf::tav::CloseRedate;

constexpr std::size_t kPathLen = 255;  // an index-file path field

void opening(std::int32_t ch, std::int32_t mode, std::int32_t requested_mode) {
  qxf::idx::note_open(ch, mode);
  if (qxf::idx::ChannelState *is = qxf::idx::channel_state(ch)) {
    is->write_pending = 0;  // set by opened(), once the open has succeeded
    is->mode14 = requested_mode == 14 ? -1 : 0;
  }
}

void opened(std::int32_t ch, std::int32_t mode) {
  if (mode != 2 && mode != 12) return;
  if (qxf::idx::ChannelState *is = qxf::idx::channel_state(ch)) is->write_pending = -1;
}

void mark_related(std::int32_t ch) {
  if (qxf::idx::ChannelState *s = qxf::idx::channel_state(ch)) s->changed_exists = true;
}

void mark_every_item(std::int32_t ch, std::int32_t items) {
  qxf::idx::ChannelState *is = qxf::idx::channel_state(ch);
  if (is == nullptr || !is->changed_exists) return;
  if (static_cast<std::int32_t>(is->changed.size()) < items + 1) is->changed.resize(items + 1);
  for (std::int32_t k = 1; k <= items; ++k) is->changed[k] = true;
}

// Asked after every record write: the write also marks again the items
// whose marks a build cleared.
bool first_write(std::int32_t ch) {
  qxf::idx::note_write(ch);
  return qxf::idx::first_write_deletes(ch) != qxf::idx::FirstWrite::kNothing;
}

CloseRedate close_redate(std::int32_t ch) {
  const qxf::idx::ChannelState *is = qxf::idx::channel_state(ch);
  if (is == nullptr) return CloseRedate::kNothing;
  if (is->changed_exists)
    return qxf::idx::close_redates(ch, true) ? CloseRedate::kUnchangedItems : CloseRedate::kNothing;
  return qxb::is_true(is->mode14) ? CloseRedate::kEveryItem : CloseRedate::kNothing;
}

const bool kFilled = [] {
  qxf::tav::Hooks &h = qxf::tav::hooks;
  h.index_opening = &opening;
  h.index_opened = &opened;
  h.index_closed = [](std::int32_t ch) { qxf::idx::note_close(ch); };
  h.index_marks_lookups = [](std::int32_t ch) { return qxf::idx::marks_lookups(ch); };
  h.index_mark_lookup = [](std::int32_t ch, std::int32_t start, std::int32_t width,
                           std::span<const qxf::tav::ItemBytes> items) {
    qxf::idx::mark_lookup(ch, start, width, items);
  };
  h.index_mark_related = &mark_related;
  h.index_mark_every_item = &mark_every_item;
  h.index_item_changed = [](std::int32_t ch, std::int32_t number) {
    return qxf::idx::item_changed(ch, number);
  };
  h.index_first_write = &first_write;
  h.index_end_first_write = [](std::int32_t ch) { qxf::idx::end_write_pending(ch); };
  h.index_close_redate = &close_redate;
  h.index_copy = [](std::int32_t from, std::int32_t to) {
    std::int32_t st = 0;
    tavxcp_(&from, &to, &st);
    return st;
  };
  h.index_current = [](std::int32_t ch, const std::int32_t *descriptor) {
    std::int32_t mt = 0;
    tavxfn_(&ch, descriptor, &mt);
    return mt;
  };
  h.index_seek = [](std::int32_t mt, double number, std::string_view text) {
    const std::int32_t first = 1;  // the first of the equal keys
    std::int32_t st = 0;
    mtseek_(&mt, &number, text.data(), &first, &st, text.size());
  };
  h.index_next = [](std::int32_t mt, double *number, std::span<char> text, std::int32_t *record) {
    std::int32_t st = 0;
    mtnext_(&mt, number, text.data(), record, &st, text.size());
    return st;
  };
  h.index_path = [](std::int32_t ch, std::int32_t item) {
    std::array<char, kPathLen> path;
    tavxnm_(&ch, &item, path.data(), path.size());
    return std::string(qxb::trim_field(path.data(), path.size()));
  };
  h.index_file_current = [](std::int32_t ch, std::int32_t item) {
    std::array<char, kPathLen> path;
    tavxnm_(&ch, &item, path.data(), path.size());
    std::int32_t current = 0;
    tavxxf_(&ch, path.data(), &current, path.size());
    return current == 1;
  };
  h.index_close_cached = [](std::int32_t ch) { tavxcl_(&ch); };
  h.index_delete_files = [](std::int32_t ch, const std::int32_t *descriptor) {
    std::int32_t st = 0;
    tavxdl_(&ch, descriptor, &st);
  };
  h.start_index = [] {
    const std::int32_t off = 0;
    tavxin_();
    tavrnq_(&off);
  };
  h.start_mtree = [] { mtinit_(); };
  h.index_marking = [](bool on) {
    const std::int32_t flag = on ? -1 : 0;
    tavxtd_(&flag);
  };
  return true;
}();

}  // namespace
