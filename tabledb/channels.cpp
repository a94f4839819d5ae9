// Table channels: the 30-slot channel table, opening a table in every open
// mode, closing a channel (with its pending data file, its index upkeep and
// the hand-over of a shared TQP scratch), the facts a caller may ask of a
// channel, the directory-record update, the byte-order table of a channel,
// and the engine's switches with their hand-over record (the TQP
// environment).
//
// State: the channel table and the process-wide words of Engine
// (channels.hpp).  Fixed limits: 30 channels; records of at most 4096 bytes;
// item records of 144 and directory records of 380 bytes.
#include "tabledb/channels.hpp"

#include <cstring>
#include <string>

#include "tabledb/trnstate.hpp"
#include "frame/entry.hpp"
#include "qxbase/bits.h"
#include "qxbase/byteorder.h"
#include "qxbase/dates.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxbase/strings.h"
#include "qxbase/vfile.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"
#include "tabledb/access_path.hpp"
#include "tabledb/channels_storage.hpp"
#include "tabledb/hooks.hpp"
#include "tabledb/storage_routines.hpp"

namespace qxf::tav {

namespace {

constexpr std::int32_t kAccessRead = 1;
constexpr std::int32_t kByteOrderKind = 3;  // setswpchn_/getswpchn_ kind of a table channel

// Makes an owning copy of the trimmed field, so the result may outlive the caller's stack buffer.
// The path helpers below all hand back their fixed-length output this way.
std::string field_string(const char *p, std::size_t n) {
  return std::string(qxb::trim_field(p, n));
}

template <std::size_t N>
std::string field_string(const std::array<char, N> &a) {
  return field_string(a.data(), N);
}

}  // namespace

// Built on the first call and shared by the whole process, so a reference kept by one routine sees
// changes made by another.
Engine &engine() {
  static Engine e;
  return e;
}

// Turns the 1-based channel number into a 0-based slot: channel 1 is slot 0 and channel 30 is slot
// 29. Numbers outside that range, 0 included, give null; a free slot is still returned.
Channel *channel(std::int32_t ch) {
  if (ch < 1 || ch > kChannels) return nullptr;
  return &engine().channels[ch - 1];
}

// Folds a bad number and a free slot into one null answer, so callers need a single test before
// they use the channel.
Channel *open_channel(std::int32_t ch) {
  Channel *c = channel(ch);
  return (c != nullptr && !c->is_free()) ? c : nullptr;
}

// Gives the lowest free number without reserving it. The slot stays free until its mode is set, so
// the caller has to fill it before asking again; 0 means that all channels are in use.
std::int32_t free_channel() {
  for (std::int32_t ch = 1; ch <= kChannels; ++ch)
    if (engine().channels[ch - 1].is_free()) return ch;
  return 0;
}

// ---- names and paths ---------------------------------------------------------

std::string normalised(std::string_view name, std::int32_t code) {
  std::array<char, kPathLen> out;
  aname_(name.data(), out.data(), &code, name.size(), out.size());
  return field_string(out);
}

std::string dir_part(std::string_view path) {
  std::array<char, kPathLen> out;
  edir_(path.data(), out.data(), path.size(), out.size());
  return field_string(out);
}

std::string file_part(std::string_view path) {
  std::array<char, kPathLen> out;
  efile_(path.data(), out.data(), path.size(), out.size());
  return field_string(out);
}

std::string join(std::string_view dir, std::string_view name) {
  std::array<char, kPathLen> out;
  ejoin_(dir.data(), name.data(), out.data(), dir.size(), name.size(), out.size());
  return field_string(out);
}

std::string directory_file_path(std::string_view dir, std::string_view owner) {
  std::array<char, kPathLen> out;
  tavbd0_(dir.data(), owner.data(), out.data(), dir.size(), owner.size(), out.size());
  return field_string(out);
}

// tavopn2_ uses kind 1 for the table's own data file, 2 for its item file and 4 for its history
// file.
std::string table_file_path(std::string_view internal, std::string_view dir, std::int32_t kind) {
  std::array<char, kPathLen> out;
  tavbf0_(internal.data(), dir.data(), &kind, out.data(), internal.size(), dir.size(), out.size());
  return field_string(out);
}

std::string resolve_external(std::string_view dir, std::string_view stored) {
  std::array<char, kPathLen> path;
  // The stored path goes in and the resolved path is read back through this same buffer, which is
  // why it is copied into a full-length field first.
  qxb::put_field(path.data(), path.size(), stored);
  tavnp0_(dir.data(), path.data(), dir.size(), path.size());
  return field_string(path);
}

bool well_formed_internal(std::string_view in) {
  if (in.size() != 6 && in.size() != 7) return false;
  if (!store::valid_internal_name(in)) return false;
  // Only the characters from the fourth on are tested here; the first three are left to
  // valid_internal_name. In "abc0x1" the loop stops at index 4, while "abc001" passes it.
  for (std::size_t i = 3; i < in.size(); ++i)
    if (in[i] < '0' || in[i] > '9') return false;
  return true;
}

std::string tavo_directory(const Channel &c) {
  return dir_part(c.directory_file());
}

// ---- files -------------------------------------------------------------------

std::int32_t open_directory(std::string_view path, std::int32_t access, Unit &unit) {
  std::int32_t st = 0;
  std::int32_t u = 0;
  tavod0_(path.data(), &access, &u, &st, path.size());
  // The caller's Unit is assigned only when the open succeeded; after a failure it holds what it
  // held before, and the status alone tells the outcome.
  if (st == 0) unit = Unit(u);
  return st;
}

std::int32_t open_table_file(std::string_view path, std::int32_t reclen, std::int32_t access,
                             Unit &unit) {
  Engine &e = engine();
  // The waits chosen through tavwoo_ are put in force for this one open. They are set back to zero
  // before the status is looked at, so a failed open does not leave them on for later files.
  iwait_(&e.wait_first, &e.wait_second);
  std::int32_t u = 0;
  std::int32_t st = 0;
  iopen_(&u, path.data(), &reclen, &access, &st, path.size());
  const std::int32_t zero = 0;
  iwait_(&zero, &zero);
  if (st == 0) unit = Unit(u);
  return st;
}

bool holds_items(const Unit &items, std::int32_t count) {
  std::int32_t u = items.get(), n = 0;
  irecs_(&u, &kItmRecLen, &n);
  // A longer file is accepted as well, since only records up to the directory's item count are
  // needed. With a count of 0 an empty item file passes.
  return n >= count;
}

// Gives the directory record number of the table and fills rec with that record; tavopn2_ takes 0
// or less as not found.
std::int32_t search_directory(const Unit &unit, std::string_view name, DirRec &rec) {
  std::int32_t n = 0;
  const std::int32_t u = unit.get();
  tavscd_(&u, name.data(), &rec, &n, name.size());
  return n;
}

std::int32_t read_dir(const Unit &unit, std::int32_t n, DirRec &rec) {
  std::int32_t st = 0;
  const std::int32_t u = unit.get();
  irddir_(&u, &rec, &kDirRecLen, &n, &st);
  return st;
}

std::int32_t write_dir(const Unit &unit, std::int32_t n, DirRec &rec) {
  std::int32_t st = 0;
  const std::int32_t u = unit.get();
  iwtdir_(&u, &rec, &kDirRecLen, &n, &st);
  return st;
}

std::int32_t items_records(const Channel &c) {
  std::int32_t n = 0;
  if (c.items_unit > 0) irecs_(&c.items_unit, &kItmRecLen, &n);
  return n;
}

// False covers a missing item file, a number below 1 and a failed read alike, so a loop such as
// the one in buildswap_ can use it as its end condition.
bool read_item(const Channel &c, std::int32_t n, ItmRec &rec) {
  if (c.items_unit <= 0 || n < 1) return false;
  std::int32_t st = 0;
  irditm_(&c.items_unit, &rec, &kItmRecLen, &n, &st);
  return st == 0;
}

// The unit and the number go straight through, so the channel must have its item file open and n
// must be 1 or more.
std::int32_t write_item(const Channel &c, std::int32_t n, ItmRec &rec) {
  std::int32_t st = 0;
  iwtitm_(&c.items_unit, &rec, &kItmRecLen, &n, &st);
  return st;
}

bool read_dir_record(const Channel &c, DirRec &rec) {
  Unit dir;
  // Reads the record from disk through its own short-lived read-only unit, because a channel keeps
  // the directory file's path and record number but no open directory.
  if (open_directory(c.directory_file(), kAccessRead, dir) != 0) return false;
  return read_dir(dir, c.dir_record, rec) == 0;
}

std::int32_t data_records(const Channel &c) {
  // A pending channel has no data file yet, and without a unit or a record length there is nothing
  // to count by, so each of these cases is 0 records.
  if (c.pending() || c.data_unit <= 0 || c.record_len < 1) return 0;
  std::int32_t n = 0;
  irecs_(&c.data_unit, &c.record_len, &n);
  return n;
}

// Returns the new unit, or 0 on failure. Zero can serve as the failure value because scratch_unit
// uses it for "no scratch", a positive value for an own scratch and a negative one for a shared
// scratch.
std::int32_t create_scratch() {
  std::array<char, kPathLen> name;
  scrnam_(name.data(), name.size());
  const std::string path = field_string(name);
  if (path.empty()) return 0;
  std::int32_t unit = 0;
  std::int32_t st = 0;
  const std::int32_t type = 0;
  const std::int32_t access = 2;
  const std::int32_t keep = 0;
  const std::int32_t constant = 0;
  const std::int32_t fixed = 0;
  vcreat_(&unit, path.data(), &type, &access, &keep, &constant, &fixed, &st, path.size());
  return st == 0 ? unit : 0;
}

// Undoes both parts of what opening sets up: the swap table built by bldswp_ and the channel's
// byte-order word, which is 0 while open and -1 afterwards.
void release_byte_order(std::int32_t ch) {
  freswp_(&ch);
  const std::int32_t none = -1;
  setswpchn_(&kByteOrderKind, &ch, &none);
}

// ---- messages ----------------------------------------------------------------

namespace msg {
void tag(std::string_view t) {
  mesrtn_(t.data(), t.size());
}
void text(std::string_view s) {
  const std::int32_t flag = 0;
  meschr_(s.data(), &flag, s.size());
}
// Supplies the value for the %1% of the message that follows, so it must come before the fatal or
// warning that uses it, as in tavinf2_.
void number(std::int32_t v) {
  mesint_(&v);
}
void fatal(std::string_view t, std::int32_t n) {
  fatal_(t.data(), &n, t.size());
  throw qxb::Fatal("", std::string(t));  // not reached: fatal_ ends the call
}
void nonfatal(std::string_view t, std::int32_t n) {
  nonftl_(t.data(), &n, t.size());
}
void warn(std::string_view t, std::int32_t n) {
  warn_(t.data(), &n, t.size());
}
void inform(std::string_view t, std::int32_t n) {
  inform_(t.data(), &n, t.size());
}
void error(std::string_view t, std::int32_t n) {
  error_(t.data(), &n, t.size());
}
}  // namespace msg

// ---- the pieces of open and close ---------------------------------------------

namespace {

// Whether the channel is open read-write on a data file that exists (a
// pending channel's mode word is a STRCON slot number, never an access).
bool writable(const Channel &c) {
  return !c.pending() && c.mode == kModeWrite;
}

// The map mirrors which channels are fully open. tavck1_ finds the channels to close from it and
// not from the slots, so opening and closing must keep the two in step.
void set_map(std::int32_t ch, bool on) {
  const std::int32_t words = kChannelMapWords;
  const std::int32_t v = on ? 1 : 0;
  setmap_(engine().channel_map, &words, &ch, &v);
}

// Gives the data file and then the index files of the channel's items the
// current time, so that indexes of items that did not change stay current
// after their data file changed; items whose bit is set in the changed-items
// bits are left out when only_unchanged is true.
void redate_indexes(std::int32_t ch, const Channel &c, std::int32_t item_records,
                    bool only_unchanged) {
  std::array<char, kPathLen> data;
  std::int32_t st = 0;
  const std::int32_t kind = c.records_file_kind();
  tavgf0_(&ch, &kind, data.data(), &st, data.size());
  const std::string data_path = field_string(data);
  // The data file is touched before the loop reaches the index files, so no index touched here
  // ends up older than its data.
  if (!data_path.empty()) mtouch_(data_path.data(), data_path.size());
  for (std::int32_t k = 1; k <= item_records; ++k) {
    // An item whose values changed keeps its index's old time, which leaves that index visibly
    // older than the data file.
    if (only_unchanged && hooks.index_item_changed(ch, k)) continue;
    const std::string index_path = hooks.index_path(ch, k);
    // An item may have no index path, or a path with no file behind it; both are passed over.
    // mexist_ answers 0 for a file that is there.
    if (!index_path.empty() && mexist_(index_path.data(), index_path.size()) == 0)
      mtouch_(index_path.data(), index_path.size());
  }
}

}  // namespace

// The real data file of an external table from its own data file, "" when
// the external-path record cannot be read or names no usable path.
std::string external_real_path(std::string_view own_path, std::string_view tavo) {
  return store::read_external_path(own_path, tavo).value_or(std::string());
}

}  // namespace qxf::tav

using namespace qxf::tav;

// ---- opening -------------------------------------------------------------------

void tavopn2_(const char *name, const char *dir, const char *owner, const int32_t *mode,
              int32_t *channel_out, int32_t *count, int32_t *reclen, int32_t *status,
              size_t name_len, size_t dir_len, size_t owner_len) {
  // Works from the directory record to the item file, then the data file, and claims a channel
  // slot only after all of them are open, so an earlier failure leaves the channel table
  // untouched. Failures are -2 for the directory, -1 for an unknown table, -3 for a refused update
  // or an unusable file, -4 for an external file that does not open, -10 for no free channel and
  // -5 for no scratch.
  qxf::entry([&] {
    *channel_out = 0;
    *count = 0;
    *reclen = 0;
    Engine &e = engine();
    const std::string dirfile =
        directory_file_path(qxb::trim_field(dir, dir_len), qxb::trim_field(owner, owner_len));
    Unit dirunit;
    if (open_directory(dirfile, 1, dirunit) != 0) {
      *status = -2;
      return;
    }
    std::int32_t history = 0;
    std::int32_t effective = *mode;
    // A mode above 100 asks for the history file, and the rest is the ordinary mode: 111 becomes
    // history 1 with effective mode 11. Only effective mode 1 opens for reading; every other value
    // gets access 2.
    if (*mode > 100) {
      history = 1;
      effective = *mode - 100;
    }
    const std::int32_t access = effective == 1 ? 1 : 2;

    std::array<char, 35> tname;
    qxb::put_field(tname.data(), tname.size(),
                   qxb::upper_copy(qxb::trim_field(name, std::min<size_t>(name_len, 35))));
    // History can also be asked for through the table name. The name is then stripped in place to
    // the plain table name, because the directory search below needs that one.
    if (qxb::is_true(qhstnam_f_(tname.data(), tname.size()))) {
      const std::int32_t strip = 1;
      hstnam_f_(tname.data(), &strip, tname.size());
      history = 1;
    }
    DirRec rec;
    const std::int32_t recno =
        search_directory(dirunit, qxb::trim_field(tname.data(), tname.size()), rec);
    if (recno <= 0) {
      *status = -1;
      return;
    }
    // Everything needed later is already in rec, so the directory file is not held open while the
    // table's own files are opened.
    dirunit.close();

    // The mode is compared as the caller passed it, before the 100 is taken off: a marked table
    // opens only with mode 1 exactly, or with the override set through tavasp_.
    if (!qxb::is_true(e.sm_override) && *mode != 1 && rec.is_marked()) {
      msg::warn("This is Vardomex data.");
      msg::warn("Direct updates are not allowed.");
      *status = -3;
      return;
    }

    const std::string tavo = dir_part(dirfile);
    const std::string internal(rec.internal());
    Unit items;
    // An item file with fewer records than the directory's item count is refused here, so later
    // code can read items 1 to item_count.
    const std::string items_path = normalised(table_file_path(internal, tavo, 2), -17);
    if (open_table_file(items_path, kItmRecLen, access, items) != 0 ||
        !holds_items(items, rec.item_count)) {
      *status = -3;
      return;
    }
    const std::int32_t len = rec.record_len;
    Unit data;
    if (history != 0) {
      if (open_table_file(table_file_path(internal, tavo, 4), len, access, data) != 0) {
        *status = -3;
        return;
      }
    } else if (!rec.is_external()) {
      if (open_table_file(table_file_path(internal, tavo, 1), len, access, data) != 0) {
        *status = -3;
        return;
      }
    } else {
      // For an external table the kind 1 file does not hold the data but the path of the file that
      // does. An unreadable path gives -3 and a named file that does not open gives -4, so the
      // caller can tell the two apart.
      const std::string resolved = external_real_path(table_file_path(internal, tavo, 1), tavo);
      if (resolved.empty()) {
        *status = -3;
        return;
      }
      const std::string real = normalised(resolved, -17);
      if (open_table_file(real, len, access, data) != 0) {
        *status = -4;
        return;
      }
    }

    // With all slots taken the channel number comes back as 30, not 0, so callers must go by the
    // status of -10.
    const std::int32_t ch = free_channel();
    if (ch == 0) {
      msg::nonfatal("FILE TABLE FULL (TAVOPN)");
      *channel_out = kChannels;
      *status = -10;
      return;
    }
    *channel_out = ch;
    Channel &c = engine().channels[ch - 1];
    // Clears whatever the slot's previous user left. Setting the mode next is what makes the slot
    // count as taken.
    c = Channel{};
    c.mode = access;
    // The unit numbers pass from the local Units to the channel here; from now on close_table, or
    // the failure branch below, has to close them.
    c.data_unit = data.release();
    c.scratch_unit = 0;
    c.deletions_pending = 0;
    // data_records reads the unit and the record length from the channel, so both have to be
    // stored before the count is taken.
    c.record_len = len;
    c.items_unit = items.release();
    *count = data_records(c);
    qxb::put_field(c.dir_path.data(), c.dir_path.size(), dirfile);
    c.dir_record = recno;
    c.item_count = rec.item_count;
    *reclen = len;
    c.history = history;
    const std::int32_t state = 0;
    setswpchn_(&kByteOrderKind, &ch, &state);
    hooks.index_opening(ch, effective, *mode);

    // Effective modes above 10 work through a scratch file. If another channel already owns one
    // for the same file, this channel stores that owner's number negated: channel 5 sharing with
    // channel 2 holds -2. Otherwise it creates its own.
    if (effective > 10) {
      // Only channels on the same file (data file or archive) share a scratch.
      if (const std::int32_t owner_ch = scratch_sharer_owner(ch, c); owner_ch != 0)
        c.scratch_unit = -owner_ch;
      if (c.scratch_unit == 0) {
        c.scratch_unit = create_scratch();
        if (c.scratch_unit == 0) {
          // The units already belong to the channel, so this failure has to close them by hand and
          // undo the byte-order word and the index state before it frees the slot. The channel map
          // needs no undoing because its bit is set only further down.
          iclose_(&c.items_unit);
          iclose_(&c.data_unit);
          const std::int32_t none = -1;
          setswpchn_(&kByteOrderKind, &ch, &none);
          hooks.index_closed(ch);
          c = Channel{};
          *status = -5;
          return;
        }
      }
    }

    // Set after the last step that can fail, so tavck1_ never meets a half-opened channel.
    set_map(ch, true);
    // Reads the item records through the channel, so it needs the item unit and the item count
    // already in place.
    bldswp_(&ch);
    hooks.index_opened(ch, effective);
    *status = 0;
  });
}

namespace {

bool has_polygons(std::string_view cover) {
  return qxf::tav::hooks.coverage_has_pal(cover) || qxf::tav::hooks.coverage_has_pff(cover);
}

}  // namespace

bool qxf::tav::class_file_exists(std::string_view cover, std::int32_t code) {
  std::array<char, kPathLen> path;
  aname_(cover.data(), path.data(), &code, cover.size(), path.size());
  const std::string q(qxb::trim_field(path.data(), path.size()));
  // An empty path means that no file name could be formed; that counts as absent without asking
  // vexist_.
  if (q.empty()) return false;
  std::int32_t exists = 0;
  vexist_(q.data(), &exists, q.size());
  return qxb::is_true(exists);
}

// Works out the directory, owner and table name and leaves the opening to tavopn2_. Type 0 takes
// the argument as the path of a table itself; other types build the table name from the coverage
// name, type and subclass. Each failure status of tavopn2_ is reported as -1.
void tavoat2_(int32_t *channel_out, const char *cover, const int32_t *type, const char *sub,
              const int32_t *mode, int32_t *status, size_t cover_len, size_t sub_len) {
  qxf::entry([&] {
    std::array<char, kPathLen> dir;
    std::array<char, 8> owner;
    std::array<char, 35> table;
    const std::string_view cov = qxb::trim_field(cover, cover_len);
    if (*type == 0) {
      tavpth_(cover, dir.data(), owner.data(), table.data(), cover_len, dir.size(), owner.size(),
              table.size());
    } else {
      std::array<char, kPathLen> cname;
      tavarc_(cover, dir.data(), owner.data(), cname.data(), cover_len, dir.size(), owner.size(),
              cname.size());
      tavcov_(cname.data(), type, sub, table.data(), cname.size(), sub_len, table.size());
      // Type 1 is refused for a coverage with polygons before any table file is opened.
      if (*type == 1 && has_polygons(cov)) {
        *status = -1;
        return;
      }
    }
    std::int32_t count = 0;
    std::int32_t reclen = 0;
    std::int32_t st = 0;
    tavopn2_(table.data(), dir.data(), owner.data(), mode, channel_out, &count, &reclen, &st,
             table.size(), dir.size(), owner.size());
    *status = st == 0 ? 0 : -1;
  });
}

// ---- closing --------------------------------------------------------------------

namespace qxf::tav {

// Gives the channel that owns a scratch for the same directory record and the same kind of records
// file, or 0.
std::int32_t scratch_sharer_owner(std::int32_t ch, const Channel &c) {
  for (std::int32_t j = 1; j <= kChannels; ++j) {
    if (j == ch) continue;
    const Channel &o = engine().channels[j - 1];
    // Only a positive scratch_unit counts, so a sharer always points straight at the owner and
    // never at another sharer. The cheap number tests come first, to spare the path comparison for
    // most channels.
    if (o.is_free() || o.scratch_unit <= 0 || o.dir_record != c.dir_record ||
        o.records_file_kind() != c.records_file_kind())
      continue;
    const std::string other(o.directory_file());
    const std::string mine(c.directory_file());
    // kmpfnm_ answers 0 when both paths name one file. The paths must be compared because equal
    // record numbers can occur in different directory files.
    if (kmpfnm_(other.data(), mine.data(), other.size(), mine.size()) == 0) return j;
  }
  return 0;
}

// The close of both paths; see tavcls2_ and tvxcls2_.
void close_table(std::int32_t ch, const AccessPath &path) {
  Channel *cp = open_channel(ch);
  // Closing a bad or already closed channel does nothing, so a repeated close is harmless.
  if (cp == nullptr) return;
  Channel &c = *cp;
  std::int32_t count = 0;
  // Comes before everything else, because the changes held in the scratch need the data and item
  // files still open and must be in before the records are counted.
  commit_scratch(ch, path, &count);
  // Counted now because the item unit is closed before redate_indexes needs the number.
  const std::int32_t item_records = items_records(c);
  const bool update = writable(c);

  if (c.pending()) {
    const int slot = c.pending_slot();
    // Copied out before the slot is released, since the name is still needed to create the file.
    const std::string file(qxf::trn::string(slot).view());
    qxf::trn::release_reserved_string(slot);
    if (c.record_len >= 1 && !file.empty()) {
      std::int32_t u = 0;
      std::int32_t st = 0;
      // A channel still pending at this point has no data file on disk, so one is created with the
      // channel's record length and closed at once. Without a valid length or a file name none is
      // made.
      icreat_(&u, file.data(), &c.record_len, &st, file.size());
      if (st == 0) iclose_(&u);
    }
    c.data_unit = 0;
  } else {
    // Has to precede the closing of the data unit, from which the new record count is taken.
    if (update) update_directory(ch, path);
    if (!path.engine && c.tvx_selection != 0) {
      bitcls_(&c.tvx_selection);
      c.tvx_selection = 0;
    }
    if (c.data_unit > 0) iclose_(&c.data_unit);
    c.data_unit = 0;
  }
  if (c.items_unit > 0) iclose_(&c.items_unit);
  hooks.index_close_cached(ch);

  if (update) {
    // Runs after the files are closed and before the slot is marked free, because redate_indexes
    // still asks for the data file's path by channel number.
    switch (hooks.index_close_redate(ch)) {
      case CloseRedate::kNothing:
        break;
      case CloseRedate::kUnchangedItems:
        redate_indexes(ch, c, item_records, true);
        break;
      case CloseRedate::kEveryItem:
        // Only the engine path redates every index; the other path leaves the file times alone in
        // this case.
        if (path.engine) redate_indexes(ch, c, item_records, false);
        break;
    }
  }
  hooks.index_closed(ch);

  // From here open_channel gives null for this number, although the slot's other fields are kept
  // until the scratch hand-over is done.
  c.mode = kModeFree;
  if (path.engine) {
    hooks.close_relates(ch);
  }

  // Only an owner gets in here; a sharer holds a negative number and leaves the owner's scratch
  // alone. The first sharer found becomes the new owner with a fresh scratch and the rest are
  // pointed at it: when channel 2 closes with 5 and 7 at -2, channel 5 gets a unit and 7 becomes
  // -5.
  if (c.scratch_unit > 0) {
    vclose_(&c.scratch_unit);
    std::int32_t heir = 0;
    for (std::int32_t j = 1; j <= kChannels; ++j) {
      Channel &o = engine().channels[j - 1];
      if (o.is_free() || o.scratch_unit != -ch) continue;
      if (heir == 0) {
        heir = j;
        o.scratch_unit = create_scratch();
        if (o.scratch_unit == 0) {
          std::string text = "Cannot recreate scratch file (";
          text += path.close_tag;
          text += ")";
          msg::fatal(text);
        }
        // The old scratch was committed at the start of the close, so the new owner begins with an
        // empty one and no deletions outstanding.
        o.deletions_pending = 0;
      } else {
        o.scratch_unit = -heir;
      }
    }
  }
  c = Channel{};
  set_map(ch, false);
  release_byte_order(ch);
}

// The directory-record update of both paths; see tavup0_ and tvxup02_.
std::int32_t update_directory(std::int32_t ch, const AccessPath &path) {
  // Reads the whole record, changes only the counts and the length, and writes it back, so the
  // other fields survive. A channel that is not open gives -1; otherwise the status of the failing
  // step, or of the write, is returned.
  Channel *c = open_channel(ch);
  if (c == nullptr) return -1;
  Unit dir;
  std::int32_t st = open_directory(c->directory_file(), 2, dir);
  if (st != 0) return st;
  DirRec rec;
  st = read_dir(dir, c->dir_record, rec);
  if (st != 0) return st;
  rec.item_count = static_cast<std::int16_t>(c->item_count);
  rec.record_len = static_cast<std::int16_t>(c->record_len);
  // A pending channel has no file to count, and on the engine path a history channel's count is
  // that of the history file, not of the table, so the stored record count is kept in both cases.
  if (!c->pending() && (c->history == 0 || !path.engine)) {
    const std::int32_t old = rec.record_count;
    rec.record_count = data_records(*c);
    // The sign tells whether the count changed: 10 records before and after give 10, while 10
    // before and 12 after give -12.
    if (!path.engine) c->tvx_count = rec.record_count == old ? old : -rec.record_count;
  }
  return write_dir(dir, c->dir_record, rec);
}

}  // namespace qxf::tav

void tavcls2_(const int32_t *channel_in) {
  qxf::entry([&] { close_table(*channel_in, kEnginePath); });
}

// ---- counts and the directory record ----------------------------------------

void tavrec_(const int32_t *channel_in, int32_t *count) {
  qxf::entry([&] {
    *count = 0;
    const Channel *c = open_channel(*channel_in);
    if (c == nullptr || c->pending()) return;
    std::int32_t n = data_records(*c);
    std::int32_t scratch = c->scratch_unit;
    // A sharer's own number is no unit, so the owner's scratch unit is looked up; if the owner is
    // gone, the data file alone counts.
    if (scratch < 0) {
      const Channel *owner = open_channel(-scratch);
      scratch = owner != nullptr ? owner->scratch_unit : 0;
    }
    if (scratch > 0) {
      std::int32_t s = 0;
      vnrec_(&scratch, &s);
      // Records added since the last commit exist only in the scratch, so the larger count wins:
      // 100 in the data file and 103 in the scratch give 103. A pending or closed channel gives 0.
      if (s > n) n = s;
    }
    *count = n;
  });
}

void tavup0_(const int32_t *channel_in, int32_t *status) {
  qxf::entry([&] { *status = update_directory(*channel_in, kEnginePath); });
}

// ---- facts of a channel -------------------------------------------------------

int32_t tavinf2_(const int32_t *channel_in, const int32_t *kode) {
  return qxf::entry(int32_t{0}, [&]() -> int32_t {
    const Engine &e = engine();
    const std::int32_t k = *kode;
    // These codes concern the engine and not a channel, so they are answered before the channel
    // number is looked at and work with any number.
    switch (k) {
      case 8:
        return kItmRecLen;
      case 9:
        return kDirRecLen;
      case 10:
        return store::external_path_record_length();
      case 14:
        return qxb::is_true(e.sm_override) ? 1 : 0;
      case 16:
        // sm_mode is 1 or 2 as tavasm_ accepts it, and is reported as 0 or 1.
        return e.sm_mode - 1;
      default:
        break;
    }
    if (k < 1 || k > 17) {
      msg::tag("TAVINF2");
      msg::number(k);
      msg::fatal("%1% is not a legal value for KODE.");
    }
    const std::int32_t ch = *channel_in;
    if (ch < 1 || ch > kChannels) {
      msg::tag("TAVINF2");
      msg::number(ch);
      msg::fatal("Bad channel number, %1%.");
    }
    const Channel *c = open_channel(ch);
    // A number in range whose channel is closed is no error and gives 0, unlike a number out of
    // range, which is fatal.
    if (c == nullptr) return 0;
    switch (k) {
      case 1:
        return c->data_unit;
      case 2:
        return c->record_len;
      case 3:
        return c->items_unit;
      case 4:
        return c->item_count;
      case 5:
        return c->dir_record;
      case 6: {
        // Goes through tavrec_ so that records still in a shared or own scratch are included.
        std::int32_t n = 0;
        tavrec_(&ch, &n);
        return n;
      }
      case 7:
        return c->mode;
      case 11:
        return items_records(*c);
      case 12:
        return 0;
      case 13:
        return c->history;
      case 15: {
        // The mark is not kept in the channel, so this code reads the directory record from disk
        // each time; -1 means that it could not be read.
        DirRec rec;
        if (!read_dir_record(*c, rec)) return -1;
        return rec.is_marked() ? 1 : 0;
      }
      case 17:
        // May be negative: a sharer reports its owner's channel number negated, not a unit.
        return c->scratch_unit;
      default:
        return 0;
    }
  });
}

void tavfti_(const int32_t *channel_in, char *path, int32_t *dir_record, int32_t *items_unit,
             int32_t *item_count, int32_t *lengths, int32_t *status, size_t path_len) {
  qxf::entry([&] {
    const std::int32_t ch = *channel_in;
    if (ch < 0 || ch > kChannels) {
      *status = -1;
      return;
    }
    // The three lengths are the same for every channel, so they are filled before the channel is
    // looked up and are set even when it turns out to be closed.
    lengths[0] = kItmRecLen;
    lengths[1] = kDirRecLen;
    lengths[2] = store::external_path_record_length();
    // Channel 0 is a valid request for the lengths alone: the path comes back blank, the numbers 0
    // and the status 0.
    if (ch == 0) {
      qxb::blank_field(path, path_len);
      *dir_record = 0;
      *items_unit = 0;
      *item_count = 0;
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

int32_t reclft_(const int32_t *channel_in) {
  return qxf::entry(int32_t{0}, [&]() -> int32_t {
    const Channel *c = open_channel(*channel_in);
    return c != nullptr ? c->record_len : 0;
  });
}

void buildswap_(const int32_t *channel_in, const int32_t *kind) {
  qxf::entry([&] {
    const std::int32_t ch = *channel_in;
    const Channel *c = open_channel(ch);
    if (c == nullptr) return;
    // The swap table is allotted for the full item count, an upper bound, since the loop below
    // enters only the items that qualify.
    aloswp_(&ch, &c->item_count);
    ItmRec rec;
    // Stops at the first item that cannot be read and keeps the entries made so far.
    for (std::int32_t k = 1; k <= c->item_count && read_item(*c, k, rec); ++k) {
      const std::int32_t type = rec.type;
      // Kind 1 enters binary, float and character items; any other kind enters character items
      // only.
      const bool wanted = *kind == 1
                              ? (type == kTypeBinary || type == kTypeFloat || type == kTypeChar)
                              : type == kTypeChar;
      if (!wanted) continue;
      // An item reaching past the record is left out, so no swap entry covers bytes beyond it.
      // With a record of 20 bytes, start 17 and width 4 end at 20 and fit, while width 5 ends at
      // 21 and is skipped.
      if (rec.start < 1 || rec.width < 1 || rec.start + rec.width - 1 > c->record_len) continue;
      const std::int32_t start = rec.start;
      const std::int32_t width = rec.width;
      setswp_(&ch, &start, &type, &width);
    }
  });
}

void bldswp_(const int32_t *channel_in) {
  qxf::entry([&] {
    const std::int32_t kind = 1;
    buildswap_(channel_in, &kind);
  });
}

// ---- all channels ------------------------------------------------------------

void tavck0_(void) {
  // Initialises the map alone and closes nothing, so it belongs before the first open: a channel
  // whose bit is lost is no longer found by tavck1_.
  qxf::entry([] {
    const std::int32_t words = kChannelMapWords;
    inimap_(engine().channel_map, &words);
  });
}

void tavck1_(void) {
  qxf::entry([] {
    const std::int32_t words = kChannelMapWords;
    // The search starts at 0 and goes on from the channel just closed, whose bit the close has
    // cleared; 0 from nxtmap_ ends it.
    std::int32_t pos = 0;
    while ((pos = nxtmap_(engine().channel_map, &words, &pos)) != 0) tavcls_(&pos);
  });
}

// ---- switches ----------------------------------------------------------------

void tavscm_(const int32_t *flag) {
  // Stored as given, with no check of the value, and handed back unchanged by tavgcm_.
  qxf::entry([&] { engine().commit_mode = *flag; });
}

void tavgcm_(int32_t *flag) {
  qxf::entry([&] { *flag = engine().commit_mode; });
}

void tavasm_(const int32_t *iact) {
  qxf::entry([&] {
    // The check keeps sm_mode at 1 or 2, which the subtraction in tavinf2_ code 16 and the
    // hand-over in tqpsnd_ count on.
    if (*iact != 1 && *iact != 2) {
      msg::tag("TAVASM");
      msg::number(*iact);
      msg::fatal("%1% is not a legal value for IACT.");
    }
    engine().sm_mode = *iact;
  });
}

void tavasp_(const int32_t *iact) {
  qxf::entry([&] {
    if (*iact != 0 && *iact != 1) {
      msg::tag("TAVASP");
      msg::number(*iact);
      msg::fatal("%1% is not a legal value for IACT.");
    }
    // Converted to the engine's logical form, because readers test the word with is_true and not
    // against 1.
    engine().sm_override = qxb::logical(*iact == 1);
  });
}

void tavwoo_(const int32_t *first, const int32_t *second) {
  qxf::entry([&] {
    // The values take effect at the next open_table_file, which applies them around its open;
    // nothing is changed for files already open.
    engine().wait_first = *first;
    engine().wait_second = *second;
  });
}

void tqpsnd_(void) {
  qxf::entry([] {
    const std::int32_t one = 1;
    // Anything but 2 is sent as 1, so the receiver gets one of the two legal modes. The mode goes
    // first and the flag second, and tqprcv_ must read them in that order.
    const std::int32_t mode = engine().sm_mode == 2 ? 2 : 1;
    const std::int32_t flag = qxb::is_true(engine().sm_override) ? 1 : 0;
    swrite_(&one, &mode);
    swrite_(&one, &flag);
  });
}

void tqprcv_(void) {
  qxf::entry([] {
    const std::int32_t one = 1;
    std::int32_t st = 0;
    std::int32_t mode = 0;
    sread_(&one, &mode, &st);
    // Only the low bit of the status marks a failure here; the other bits are ignored.
    if ((st & 1) != 0) msg::fatal("Error while restoring TQP environment", 0);
    engine().sm_mode = mode;
    std::int32_t flag = 0;
    sread_(&one, &flag, &st);
    if ((st & 1) != 0) msg::fatal("Error while restoring TQP environment", 0);
    engine().sm_override = qxb::logical(flag == 1);
  });
}

