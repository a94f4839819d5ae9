// The second access path to the table channels: its start-up and
// shut-down, opening a table on a channel (with the TQX scratch and the
// selection set the hooks of slots 2 to 4 give), closing, commit, roll-back,
// the directory-record update, the channel facts and its storage routines.
//
// A channel of this path is an ordinary entry of the engine's channel table
// (tabledb/channels.hpp), so the engine's routines work on it and the
// reverse.  What both paths share is the engine's code, run with the second
// path's options (tabledb/access_path.hpp): the scratch and its sharing,
// the commit and roll-back, the close and the directory-record update.
// What is the path's own: the order of the open's steps and its statuses,
// the channel's tvx record count and selection word (Channel::tvx_count,
// tvx_selection), no history archives and no relates.
//
// State: the once flag of tvxint_.  Fixed limits: the engine's (30
// channels; a full table is fatal here, "FILE TABLE FULL" under "TVXOPN").
#include <array>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>

#include "tabledb/trnstate.hpp"
#include "frame/entry.hpp"
#include "qxbase/bits.h"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/names.h"
#include "qxbase/strings.h"
#include "qxfeat/frame.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"
#include "tabledb/access_path.hpp"
#include "tabledb/channels.hpp"
#include "tabledb/hooks.hpp"
#include "tabledb/storage.hpp"
#include "tabledb/tabnames.hpp"

using namespace qxf::tav;

namespace {

constexpr std::int32_t kAccessRead = 1;
constexpr std::int32_t kAccessWrite = 2;
constexpr std::int32_t kByteOrderKind = 3;    // setswpchn_ kind of a table channel
constexpr std::int32_t kDataKind = 1;         // tavbf0_: the data file
constexpr std::int32_t kItemsKind = 2;        // tavbf0_: the items file
constexpr std::int32_t kScratchModes = 10;    // open modes above this have a scratch
constexpr std::int32_t kSelectionState = 4;   // valsel_: the selection state asked for
constexpr std::int32_t kRecordCountKode = 6;  // tavinf2_: the record count
constexpr std::string_view kParent = "../";   // stored external paths in a sibling directory
constexpr std::int32_t kLargestThreeDigits = 999;  // long-style internal names: three digits
constexpr std::size_t kNumberDigits = 3;

// Open statuses, in the order of the checks.
constexpr std::int32_t kNotInDirectory = -1;
constexpr std::int32_t kNoDirectory = -2;
constexpr std::int32_t kNoFile = -3;
constexpr std::int32_t kNoRealFile = -4;
constexpr std::int32_t kNoScratch = -5;

bool g_started = false;  // tvxint_ has done its work in this process

// Opens a table file without the engine's wait-on-open values.
std::int32_t open_file(std::string_view path, std::int32_t reclen, std::int32_t access,
                       Unit &unit) {
  std::int32_t u = 0;
  std::int32_t st = 0;
  iopen_(&u, path.data(), &reclen, &access, &st, path.size());
  if (st == 0) unit = Unit(u);
  return st;
}

// Selects the channel's records through the hooks of slots 2 to 4: the
// provider leaves a bit array of record numbers in the selection word, or
// 0 (no selection set; without a provider nothing changes it).
void ask_selection(Channel &c, const char *name, const char *dir, const char *owner,
                   std::size_t name_len, std::size_t dir_len, std::size_t owner_len) {
  c.tvx_selection = 0;
  const std::int32_t state = valsel_(&kSelectionState);
  const std::int32_t off = 0;
  selsta_(&off);
  selgib_(name, dir, owner, &c.tvx_selection, name_len, dir_len, owner_len);
  selsta_(&state);
}

// The index-file currency test of every item of a channel open in mode 2
// or 12: an obsolete index file is deleted (with its warning).
void test_indexes(std::int32_t ch, const Channel &c) {
  const std::int32_t n = items_records(c);
  for (std::int32_t k = 1; k <= n; ++k) hooks.index_file_current(ch, k);
}

void set_map(std::int32_t ch, bool on) {
  const std::int32_t words = kChannelMapWords;
  const std::int32_t v = on ? 1 : 0;
  setmap_(engine().channel_map, &words, &ch, &v);
}

// The open itself; see the contract of tvxopn2_.
std::int32_t open_table(const char *name, const char *dir, const char *owner,
                        std::int32_t open_mode, int32_t *channel_out, int32_t *count,
                        int32_t *reclen, std::size_t name_len, std::size_t dir_len,
                        std::size_t owner_len) {
  const std::int32_t access = open_mode == 1 ? kAccessRead : kAccessWrite;
  const std::string dirfile =
      directory_file_path(qxb::trim_field(dir, dir_len), qxb::trim_field(owner, owner_len));
  Unit dirunit;
  if (open_directory(dirfile, kAccessRead, dirunit) != 0) return kNoDirectory;
  const std::string upper =
      qxb::upper_copy(qxb::trim_field(name, std::min<std::size_t>(name_len, kTableNameLen)));
  DirRec rec;
  const std::int32_t recno = search_directory(dirunit, upper, rec);
  if (recno <= 0) return kNotInDirectory;

  // A storage-manager table is refused for writing, external or not.
  if (!qxb::is_true(engine().sm_override) && open_mode != 1 && rec.is_marked()) {
    msg::warn("VARDOMEX data file, updates not allowed.");
    return kNoFile;
  }
  const std::string tavo = dir_part(dirfile);
  const std::string internal(rec.internal());
  const std::int32_t len = rec.record_len;
  Unit data;
  if (rec.is_external()) {
    const std::string resolved =
        external_real_path(table_file_path(internal, tavo, kDataKind), tavo);
    if (resolved.empty()) return kNoFile;
    if (open_file(normalised(resolved, -17), len, access, data) != 0) return kNoRealFile;
  } else if (open_file(table_file_path(internal, tavo, kDataKind), len, access, data) != 0) {
    return kNoFile;
  }
  dirunit.close();

  const std::int32_t ch = free_channel();
  if (ch == 0) {
    msg::tag("TVXOPN");
    msg::fatal("FILE TABLE FULL");
  }
  Channel &c = engine().channels[ch - 1];
  c = Channel{};
  c.mode = access;
  c.data_unit = data.release();
  c.record_len = len;
  *count = data_records(c);
  c.tvx_count = *count;
  *channel_out = ch;
  Unit items;
  if (open_file(table_file_path(internal, tavo, kItemsKind), kItmRecLen, access, items) != 0 ||
      !holds_items(items, rec.item_count)) {
    iclose_(&c.data_unit);
    c = Channel{};
    return kNoFile;
  }
  c.items_unit = items.release();
  qxb::put_field(c.dir_path.data(), c.dir_path.size(), dirfile);
  c.dir_record = recno;
  c.item_count = rec.item_count;
  *reclen = len;
  const std::int32_t registered = 0;
  setswpchn_(&kByteOrderKind, &ch, &registered);
  // The second path keeps no index current at the close (no mode 14).
  hooks.index_opening(ch, open_mode, 0);

  if (open_mode > kScratchModes) {
    const std::int32_t owner_ch = scratch_sharer_owner(ch, c);
    c.scratch_unit = owner_ch != 0 ? -owner_ch : create_scratch();
    if (c.scratch_unit == 0) {
      iclose_(&c.items_unit);
      iclose_(&c.data_unit);
      release_byte_order(ch);
      hooks.index_closed(ch);
      c = Channel{};
      return kNoScratch;
    }
  }
  set_map(ch, true);
  hooks.index_opened(ch, open_mode);
  if (open_mode == 2 || open_mode == 12) test_indexes(ch, c);
  ask_selection(c, name, dir, owner, name_len, dir_len, owner_len);
  bldswp_(&ch);
  return 0;
}

// The stored path of an external table resolved against the tavo
// directory (tvxnp0_).
std::string resolve_stored(std::string_view dir, std::string_view stored) {
  const bool parent = stored.substr(0, kParent.size()) == kParent;
  const std::string_view rest = parent ? stored.substr(kParent.size()) : stored;
  if (qxb::upper_copy(dir) == "TAVO") return std::string(rest);
  return parent ? join(dir_part(dir), rest) : join(dir, stored);
}

}  // namespace

// ---- start-up and shut-down (contracts: qxfeat/tabledb.h) ------------------------

void tvxint_(void) {
  qxf::entry([] {
    if (g_started) return;
    g_started = true;
    for (Channel &c : engine().channels) c.mode = kModeFree;
    qxf::trn::clear_tables();
    reset_temp_counter();
  });
}

void tvxend_(void) {
  qxf::entry([] {
    for (std::int32_t ch = 1; ch <= kChannels; ++ch) {
      if (engine().channels[ch - 1].is_free()) continue;
      tvxcls_(&ch);
      msg::tag("TAVEND");
      msg::number(ch);
      msg::nonfatal("TQP channel# %1% was not properly closed");
    }
  });
}

// ---- channels ------------------------------------------------------------------

void tvxopn2_(const char *name, const char *dir, const char *owner, const int32_t *mode,
              int32_t *channel_out, int32_t *count, int32_t *reclen, int32_t *status,
              size_t name_len, size_t dir_len, size_t owner_len) {
  qxf::entry([&] {
    *status = open_table(name, dir, owner, *mode, channel_out, count, reclen, name_len, dir_len,
                         owner_len);
  });
}

void tvxcls2_(const int32_t *channel) {
  qxf::entry([&] { close_table(*channel, kSecondPath); });
}

void tvxcmt2_(const int32_t *channel, int32_t *count) {
  qxf::entry([&] { commit_scratch(*channel, kSecondPath, count); });
}

void tvxrbk2_(const int32_t *channel, int32_t *count) {
  qxf::entry([&] { roll_back_scratch(*channel, kSecondPath, count); });
}

void tvxup02_(const int32_t *channel, int32_t *status) {
  qxf::entry([&] { *status = update_directory(*channel, kSecondPath); });
}

void tvxfti2_(const int32_t *channel, char *path, int32_t *dir_record, int32_t *items_unit,
              int32_t *item_count, int32_t *lengths, int32_t *status, size_t path_len) {
  qxf::entry([&] {
    const std::int32_t ch = *channel;
    if (ch < 0 || ch > kChannels) {
      *status = -1;
      return;
    }
    lengths[0] = kItmRecLen;
    lengths[1] = kDirRecLen;
    lengths[2] = store::external_path_record_length();
    if (ch == 0) {
      *status = 0;
      return;
    }
    const Channel *c = open_channel(ch);
    if (c == nullptr) {
      *status = -1;
      return;
    }
    qxb::put_field(path, path_len, c->directory_file());
    *dir_record = c->dir_record;
    *items_unit = c->items_unit;
    *item_count = c->item_count;
    *status = 0;
  });
}

void tvxgnrec2_(const int32_t *channel, int32_t *count, int32_t *status) {
  qxf::entry([&] {
    const Channel *c = open_channel(*channel);
    if (c == nullptr || c->pending()) {
      *count = 0;
      *status = -1;
      return;
    }
    *count = c->tvx_count;
    *status = 0;
  });
}

void tvxrset2_(const int32_t *channel, int32_t *count) {
  qxf::entry([&] {
    *count = -1;
    if (open_channel(*channel) == nullptr) return;
    *count = tavinf2_(channel, &kRecordCountKode);
  });
}

// ---- storage routines ------------------------------------------------------------

void tvxbd0_(const char *tavo_dir, const char *owner, char *path, size_t tavo_dir_len,
             size_t owner_len, size_t path_len) {
  qxf::entry([&] { tavbd0_(tavo_dir, owner, path, tavo_dir_len, owner_len, path_len); });
}

void tvxod0_(const char *path, const int32_t *access, int32_t *unit, int32_t *status,
             size_t path_len) {
  qxf::entry([&] { tavod0_(path, access, unit, status, path_len); });
}

// tvxbf0_: the engine's file path of kind 1 (data) or 2 (items); the
// engine's check of the internal name applies.
void tvxbf0_(const char *internal, const char *tavo_dir, const int32_t *kind, char *path,
             size_t internal_len, size_t tavo_dir_len, size_t path_len) {
  qxf::entry([&] {
    const std::int32_t k = *kind == kDataKind ? kDataKind : kItemsKind;
    tavbf0_(internal, tavo_dir, &k, path, internal_len, tavo_dir_len, path_len);
  });
}

void tvxnp0_(const char *tavo_dir, char *path, size_t tavo_dir_len, size_t path_len) {
  qxf::entry([&] {
    const std::string resolved =
        resolve_stored(qxb::trim_field(tavo_dir, tavo_dir_len), qxb::trim_field(path, path_len));
    qxb::put_field(path, path_len, resolved);
  });
}

// tvxbp0_: tavbp0_ in the long style; a number above 999, which has no
// three digits, gets "***" in their place.
void tvxbp0_(const char *owner, const int32_t *number, char *internal, size_t owner_len,
             size_t internal_len) {
  qxf::entry([&] {
    const std::int32_t long_style = 0;
    const std::int32_t zero = 0;
    const bool too_big = *number > kLargestThreeDigits;
    tavbp0_(owner, &long_style, too_big ? &zero : number, internal, owner_len, internal_len);
    const std::string_view made = qxb::trim_field(internal, internal_len);
    if (too_big && made.size() >= kNumberDigits)
      std::memcpy(internal + made.size() - kNumberDigits, "***", kNumberDigits);
  });
}

void tvxxn0_(const char *from, const char *to, char *relative, size_t from_len, size_t to_len,
             size_t relative_len) {
  qxf::entry([&] {
    const std::string f = qxb::lower_copy(qxb::trim_field(from, from_len));
    const std::string t = qxb::lower_copy(qxb::trim_field(to, to_len));
    const std::string t_dir = dir_part(t);
    std::string result = t;
    if (dir_part(f) == dir_part(t_dir))
      result = std::string(kParent) + join(file_part(t_dir), file_part(t));
    qxb::put_field(relative, relative_len, result);
  });
}
