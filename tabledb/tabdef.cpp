// Table definition and the table-level operations of a tavo directory:
// defining a new table (with or without a template channel), erasing and
// renaming a table, re-reading a new directory record, the paths of a
// channel's files, and making an empty table external.
//
// A defined table is open at once on its channel; its data file is pending
// (data unit -9999, path parked in a reserved STRCON slot whose number
// stands in the mode word) until the first record write, tavxtn_ or the
// close creates it.
//
// State: none of its own (the channel table, the STRCON slots).  Fixed
// limits: 9999 tables in an 8.3-style directory file, 999 in a long-style
// one (the digits of the internal names).
#include <array>
#include <cstring>
#include <string>

#include "tabledb/trnstate.hpp"
#include "frame/entry.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/names.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/hooks.hpp"
#include "tabledb/channels_storage.hpp"
#include "tabledb/storage_routines.hpp"

using namespace qxf::tav;

namespace {

constexpr std::int32_t kMaxTables83 = 9999;   // internal numbers 0000..9998
constexpr std::int32_t kMaxTablesLong = 999;  // internal numbers 000..998
constexpr std::int32_t kByteOrderKind = 3;
constexpr std::int32_t kFixedRecordKind = 2;
constexpr int kDrwAttempts = 1001;  // reads of a new directory record

// The cut to kTableNameLen comes before the trimming and upper-casing. Definition, erase and
// rename all pass their names through here, so names that differ only in case or beyond that
// length mean the same table.
std::string upper_name(const char *name, size_t len) {
  return qxb::upper_copy(qxb::trim_field(name, std::min<size_t>(len, kTableNameLen)));
}

// A STRCON slot reserved for a pending data-file path, given back unless
// the definition keeps it.
class ReservedPath {
 public:
  explicit ReservedPath(std::string_view path) : slot_(qxf::trn::reserve_string(path)) {}
  ~ReservedPath() {
    // Slot 0 stands for nothing held, which is how keep() disarms this release.
    if (slot_ > 0) qxf::trn::release_reserved_string(slot_);
  }
  // Two copies would hold the same slot number and give it back twice.
  ReservedPath(const ReservedPath &) = delete;
  ReservedPath &operator=(const ReservedPath &) = delete;
  int slot() const { return slot_; }
  // Passes the slot on to the channel, whose mode word carries its number; from then on the
  // channel's own code must release it, as tavxtn_ does.
  int keep() {
    const int s = slot_;
    slot_ = 0;
    return s;
  }

 private:
  int slot_;
};

// Whether any STRCON slot is free for a pending data-file path.
bool strcon_slot_free() {
  for (int s = 1; s <= qxf::trn::kStrings; ++s)
    if (qxf::trn::string_use(s) == 0) return true;
  return false;
}

// Registers for the channel the byte order of the fixed-record file open on
// unit.
void register_byte_order(std::int32_t ch, std::int32_t unit) {
  std::int32_t state = 0;
  // The state is read under the file unit and stored under the channel number, so a caller must
  // register again when the channel moves to another file.
  getswpchn_(&kFixedRecordKind, &unit, &state);
  setswpchn_(&kByteOrderKind, &ch, &state);
}

// Frees directory entry n again (a definition that could not be finished).
void free_entry(std::string_view dirfile, std::int32_t n) {
  // Opens the directory itself because tavdef2_ has closed its own unit by then. A failed open or
  // read just returns, as the caller is already reporting a failure.
  Unit dir;
  if (open_directory(dirfile, 2, dir) != 0) return;
  DirRec rec;
  if (read_dir(dir, n, rec) != 0) return;
  rec.free_flag = 1;
  write_dir(dir, n, rec);
}

void delete_any(const std::string &path) {
  if (path.empty()) return;
  // The status is dropped: a table need not have a file of each kind, so a failed delete does not
  // stop an erase.
  std::int32_t st = 0;
  adelet_(path.data(), &st, path.size());
}

}  // namespace

// Refusals for a taken name, a lacking channel or a lacking STRCON slot come before the directory
// write, so they leave the directory as it was. After that write the new entry exists, and a
// failure to create the items file has to be undone by freeing it.
void tavdef2_(const char *name, const char *dir, const char *owner, const int32_t *templ,
              int32_t *channel_out, int32_t *status, size_t name_len, size_t dir_len,
              size_t owner_len) {
  qxf::entry([&] {
    // A blank-named table could be opened and written but lists as no name.
    if (upper_name(name, name_len).empty()) {
      msg::tag("TAVDEF");
      msg::nonfatal("Blank table name");
      *status = -1;
      return;
    }
    const std::string_view dirv = qxb::trim_field(dir, dir_len);
    const std::string_view ownv = qxb::trim_field(owner, owner_len);
    const std::string dirfile = directory_file_path(dirv, ownv);
    const std::int32_t tch = *templ;
    const Channel *tc = nullptr;
    DirRec trec;
    bool have_trec = false;
    if (tch != 0) {
      tc = open_channel(tch);
      if (tc == nullptr) {
        *status = -1;
        return;
      }
      const std::string other(tc->directory_file());
      // A template from another directory file has its record read here, through a unit of its
      // own. One from the same directory is read further down through the unit already open for
      // update.
      if (kmpfnm_(other.data(), dirfile.data(), other.size(), dirfile.size()) != 0) {
        Unit tdir;
        if (open_directory(other, 1, tdir) != 0) {
          *status = -2;
          return;
        }
        have_trec = read_dir(tdir, tc->dir_record, trec) == 0;
        if (!have_trec) {
          msg::tag("TAVDEF");
          msg::fatal("ERROR WRITING TO DIRECTORY");
        }
      }
    }

    Unit dirunit;
    if (open_directory(dirfile, 2, dirunit) != 0) {
      *status = -2;
      return;
    }
    const std::string tname = upper_name(name, name_len);
    DirRec found;
    // A positive result is the record of an existing table. Otherwise the negated result is the
    // record to use for the new one: -5 means the name is not taken and record 5 will hold it.
    const std::int32_t where = search_directory(dirunit, tname, found);
    if (where > 0) {
      *status = -1;
      return;
    }
    const std::int32_t recno = -where;
    const std::string own = store::owner_field(ownv);
    std::int32_t style = 0;
    tavo83_(own.data(), dirv.data(), &style, own.size(), dirv.size());
    const bool style83 = qxb::is_true(style);
    // Internal numbers run one behind record numbers, so in a long-style directory record 999
    // still fits as number 998, while record 1000 is refused.
    if (recno > (style83 ? kMaxTables83 : kMaxTablesLong)) {
      msg::tag("TAVDEF");
      msg::fatal("DIRECTORY FULL");
    }

    const std::int32_t ch = free_channel();
    if (ch == 0) {
      *status = -1;
      return;
    }
    // Tested before the directory is written, because the pending data path needs a slot once the
    // record is built.
    if (!strcon_slot_free()) {
      msg::inform("TAVDEF: STRCON Table Full. NO Free TBUSED.");
      *status = -1;
      return;
    }

    DirRec rec = blank_dirrec();
    qxb::put_field(rec.name, sizeof rec.name, tname);
    std::array<char, kInternalNameLen> internal;
    // Record numbers start at 1 and internal numbers at 0, so the table in record 5 gets number 4
    // in its internal name.
    const std::int32_t number = recno - 1;
    tavbp0_(ownv.data(), &style, &number, internal.data(), ownv.size(), internal.size());
    std::memcpy(rec.internal_name, internal.data(), sizeof rec.internal_name);
    rec.free_flag = 0;
    if (tc != nullptr) {
      if (!have_trec && read_dir(dirunit, tc->dir_record, trec) != 0) {
        msg::tag("TAVDEF");
        msg::fatal("ERROR WRITING TO DIRECTORY");
      }
      rec.item_count = trec.item_count;
      rec.record_len = trec.record_len;
      // The template's record is taken over from byte 80 to its end. Item count and record length
      // are copied singly above, and the name and internal name must stay those of the new table.
      std::memcpy(reinterpret_cast<char *>(&rec) + 80, reinterpret_cast<const char *>(&trec) + 80,
                  kDirRecLen - 80);
    }
    // Set after the template bytes are copied, so the marker follows the engine's present mode
    // whatever the template carried; outside mode 2 it is blank.
    qxb::put_field(rec.marker, sizeof rec.marker,
                   engine().sm_mode == 2 ? kStorageManagerMark : std::string_view());
    const std::string tavo = dir_part(dirfile);
    const std::string internal_str(rec.internal());
    const std::string data_path = table_file_path(internal_str, tavo, 1);
    ReservedPath parked(data_path);
    if (write_dir(dirunit, recno, rec) != 0) {
      msg::tag("TAVDEF");
      msg::fatal("ERROR WRITING TO DIRECTORY");
    }
    // Closed before tavdrw_ opens the same directory file to read the record back, and before
    // free_entry might have to reopen it for update.
    dirunit.close();

    *channel_out = ch;
    // Channel numbers start at 1, the array at 0. Resetting the whole entry first clears what an
    // earlier table left in fields not set below.
    Channel &c = engine().channels[ch - 1];
    c = Channel{};
    c.data_unit = kPendingUnit;
    c.scratch_unit = 0;
    c.deletions_pending = 0;
    c.record_len = tc != nullptr ? trec.record_len : 0;
    qxb::put_field(c.dir_path.data(), c.dir_path.size(), dirfile);
    c.dir_record = recno;
    c.item_count = tc != nullptr ? trec.item_count : 0;
    c.history = 0;
    c.mode = parked.slot();  // takes the slot before any further call can fail
    hooks.index_opening(ch, 0, 0);

    std::int32_t st = 0;
    tavdrw_(&ch, &st);

    const std::string items_path = normalised(table_file_path(internal_str, tavo, 2), -17);
    std::int32_t items = 0;
    // Preset to failure, so an empty items path takes the clean-up branch without a create call.
    st = -1;
    if (!items_path.empty())
      icreat_(&items, items_path.data(), &kItmRecLen, &st, items_path.size());
    if (st != 0) {
      // Undoes the definition: the channel entry is cleared, the directory entry is marked free,
      // and the slot goes back when parked leaves scope.
      c = Channel{};
      free_entry(dirfile, recno);
      *status = -1;
      return;
    }
    // The definition now stands, so the slot must outlive this call; without this the destructor
    // would free the path that the channel's mode word points to.
    parked.keep();
    c.items_unit = items;
    register_byte_order(ch, items);

    if (tc != nullptr) {
      ItmRec item;
      // Copies from item 1 until read_item finds no more; the loop does not look at item_count.
      for (std::int32_t k = 1; read_item(*tc, k, item); ++k) write_item(c, k, item);
    }
    *status = 0;
    bldswp_(&ch);
  });
}

// The directory entry is freed and written before files are deleted, so an erase stopped midway
// leaves stray files and not a listed table whose data is gone.
void tavers2_(const char *name, const char *dir, const char *owner, const int32_t *flag,
              int32_t *status, size_t name_len, size_t dir_len, size_t owner_len) {
  qxf::entry([&] {
    const std::string dirfile =
        directory_file_path(qxb::trim_field(dir, dir_len), qxb::trim_field(owner, owner_len));
    Unit dirunit;
    std::int32_t st = open_directory(dirfile, 2, dirunit);
    if (st != 0) {
      *status = st;
      return;
    }
    DirRec rec;
    const std::int32_t recno = search_directory(dirunit, upper_name(name, name_len), rec);
    if (recno <= 0) {
      *status = -1;
      return;
    }
    // Tables carrying the storage manager's mark are refused with -3 unless sm_override is set;
    // the test comes before anything is changed.
    if (!qxb::is_true(engine().sm_override) && rec.is_marked()) {
      msg::warn("This is Vardomex data.");
      msg::warn("Direct updates are not allowed.");
      *status = -3;
      return;
    }
    rec.free_flag = 1;
    st = write_dir(dirunit, recno, rec);
    if (st != 0) {
      *status = st;
      return;
    }
    dirunit.close();

    const std::string tavo = dir_part(dirfile);
    const std::string internal(rec.internal());
    // File paths are built from the internal name, so with a malformed one no file is touched and
    // just the directory entry is freed.
    const bool usable = well_formed_internal(internal);
    // For an external table the file under its own name holds a path record, not data. The path
    // must be read now, as that file is deleted further down; the real data file goes too only
    // when the caller passes flag 1.
    if (rec.is_external() && *flag == 1 && usable) {
      const std::string own = table_file_path(internal, tavo, 1);
      Unit u;
      st = open_table_file(own, kExtPathRecLen, 1, u);
      std::array<char, kExtPathRecLen> prec;
      if (st == 0) {
        const std::int32_t one = 1;
        iread_(u.out(), prec.data(), &kExtPathRecLen, &one, &st);
      }
      if (st != 0) {
        *status = st;
        return;
      }
      u.close();
      const std::string real = resolve_external(tavo, qxb::trim_field(prec.data(), prec.size()));
      bool keep = false;
      if (rec.is_marked()) {
        std::array<std::int32_t, 13> a{};
        std::array<std::int32_t, 13> b{};
        statf_(own.data(), a.data(), &st, own.size());
        if (st == 0) statf_(real.data(), b.data(), &st, real.size());
        if (st != 0) {
          *status = st;
          return;
        }
        // For a marked table the external file is deleted only if the fifth value from statf_ is
        // the same for it and for the path file; a difference keeps it.
        keep = a[4] != b[4];
      }
      if (!keep && !real.empty()) {
        std::int32_t dst = 0;
        adelet_(real.data(), &dst, real.size());
        // A failed delete is worth a warning only if the file is still there, which aexist_
        // reports as 0; a file already gone passes silently.
        if (dst != 0 && aexist_(real.data(), real.size()) == 0) {
          msg::text(real);
          msg::warn("Unable to delete external file %1%.");
        }
      }
    }
    if (usable) {
      // Kind 3 is left out because it is no file of its own: tavgf0_ treats it as kind 1 with an
      // external path followed.
      for (std::int32_t kind : {1, 2, 4, 5, 6}) delete_any(table_file_path(internal, tavo, kind));
      tavxk0_(internal.data(), tavo.data(), internal.size(), tavo.size());
      tavxml_del_(internal.data(), tavo.data(), internal.size(), tavo.size());
    }
    *status = 0;
  });
}

void tavrnf_(const char *old_name, const char *new_name, const char *dir, const char *owner,
             int32_t *status, size_t old_len, size_t new_len, size_t dir_len, size_t owner_len) {
  qxf::entry([&] {
    const std::string dirfile =
        directory_file_path(qxb::trim_field(dir, dir_len), qxb::trim_field(owner, owner_len));
    Unit dirunit;
    std::int32_t st = open_directory(dirfile, 2, dirunit);
    if (st != 0) {
      *status = st;
      return;
    }
    DirRec rec;
    const std::string to = upper_name(new_name, new_len);
    const bool taken = search_directory(dirunit, to, rec) > 0;
    // Both searches fill the same record, so the old name must be looked up last: rec then holds
    // the entry to be rewritten. Renaming "roads" to "ROADS" is refused, since both become the
    // same upper-case name and it counts as taken.
    const std::int32_t recno = search_directory(dirunit, upper_name(old_name, old_len), rec);
    if (taken || recno <= 0) {
      *status = -1;
      return;
    }
    if (!qxb::is_true(engine().sm_override) && rec.is_marked()) {
      msg::warn("This is Vardomex data.");
      msg::warn("Direct updates are not allowed.");
      *status = -3;
      return;
    }
    // Only the name field changes. The internal name stays, and with it the paths of the table's
    // files.
    qxb::put_field(rec.name, sizeof rec.name, to);
    *status = write_dir(dirunit, recno, rec);
  });
}

void tavdrw_(const int32_t *channel_in, int32_t *status) {
  qxf::entry([&] {
    const Channel *c = open_channel(*channel_in);
    if (c == nullptr) {
      *status = -1;
      return;
    }
    std::int32_t st = -1;
    // Each attempt opens the directory file afresh. A failed read is tried again at once, up to
    // kDrwAttempts times, while a failed open ends the loop and its status is returned.
    for (int attempt = 0; attempt < kDrwAttempts; ++attempt) {
      Unit dir;
      st = open_directory(c->directory_file(), 1, dir);
      if (st != 0) break;
      DirRec rec;
      st = read_dir(dir, c->dir_record, rec);
      if (st == 0) break;
    }
    *status = st;
  });
}

void tavgf0_(const int32_t *channel_in, const int32_t *kind, char *path, int32_t *status,
             size_t path_len) {
  qxf::entry([&] {
    // Blanked first, so a caller that gets status -1 finds no stale path.
    qxb::blank_field(path, path_len);
    const Channel *c = open_channel(*channel_in);
    DirRec rec;
    if (c == nullptr || !read_dir_record(*c, rec)) {
      *status = -1;
      return;
    }
    const std::string internal(rec.internal());
    const std::string tavo = tavo_directory(*c);
    // Kind 3 asks for where the data really is: it starts from the kind 1 path and, for an
    // external table, follows the path stored there. If that gives nothing, the table's own path
    // is returned.
    const std::int32_t k = *kind == 3 ? 1 : *kind;
    std::string result = table_file_path(internal, tavo, k);
    if (*kind == 3 && rec.is_external()) {
      const std::string real = external_real_path(result, tavo);
      if (!real.empty()) result = real;
    }
    qxb::put_field(path, path_len, result);
    *status = 0;
  });
}

// Marks the directory record, puts a one-record path file where the table's own data file would
// be, then opens or creates the real data file and hands it to the channel. The table must hold no
// records, neither by its directory record nor by its open data file.
void tavxtn_(const int32_t *channel_in, const char *path, int32_t *status, size_t path_len) {
  qxf::entry([&] {
    const std::int32_t ch = *channel_in;
    Channel *cp = open_channel(ch);
    if (cp == nullptr) {
      *status = -1;
      return;
    }
    Channel &c = *cp;
    DirRec rec;
    {
      Unit dir;
      if (open_directory(c.directory_file(), 2, dir) != 0 ||
          read_dir(dir, c.dir_record, rec) != 0) {
        *status = -1;
        return;
      }
      std::int32_t count = 0;
      // A pending table has no data file to count yet, so its count stays 0.
      if (!c.pending()) tavrec_(&ch, &count);
      if (rec.record_count >= 1 || count != 0) {
        *status = -1;
        return;
      }
      rec.external_mark[0] = 'X';
      rec.external_mark[1] = 'X';
      if (write_dir(dir, c.dir_record, rec) != 0) {
        *status = -1;
        return;
      }
    }
    store::external_path_record_length() = kExtPathRecLen;
    const std::string tavo = tavo_directory(c);
    std::string own;
    if (c.pending()) {
      const int slot = c.pending_slot();
      // The path is copied out before the slot is given back, as the slot may be reused after
      // that.
      own = std::string(qxf::trn::string(slot).view());
      qxf::trn::release_reserved_string(slot);
    } else {
      // The table's own data file is closed first, because the path file is created under the same
      // path.
      if (c.data_unit > 0) iclose_(&c.data_unit);
      own = table_file_path(rec.internal(), tavo, 1);
    }
    c.data_unit = 0;
    // While the table was pending this word held the slot number; now that the slot is released it
    // must hold a real mode.
    c.mode = kModeWrite;
    std::int32_t st = -1;
    Unit pathfile;
    if (!own.empty()) icreat_(pathfile.out(), own.data(), &kExtPathRecLen, &st, own.size());
    if (st != 0) {
      *status = -1;
      return;
    }
    register_byte_order(ch, pathfile.get());
    std::array<char, kPathLen> stored;
    const std::string_view real = qxb::trim_field(path, path_len);
    tavxn0_(tavo.data(), real.data(), stored.data(), tavo.size(), real.size(), stored.size());
    std::array<char, kExtPathRecLen> prec;
    // Takes the first kExtPathRecLen characters of the stored path, so kPathLen must not be
    // smaller than that.
    std::memcpy(prec.data(), stored.data(), prec.size());
    const std::int32_t one = 1;
    iwrite_(pathfile.out(), prec.data(), &kExtPathRecLen, &one, &st);
    pathfile.close();
    if (st != 0) {
      *status = -1;
      return;
    }
    const std::string real_path(real);
    Unit data;
    st = open_table_file(real_path, c.record_len, 2, data);
    // Only a file that is not there is created: one that is there but does
    // not open (refused, busy) keeps its records and the status says so.
    if (st != 0 && aexist_(real_path.data(), real_path.size()) != 1) {
      *status = -1;
      return;
    }
    if (st != 0) {
      std::int32_t u = 0;
      icreat_(&u, real_path.data(), &c.record_len, &st, real_path.size());
      if (st != 0) {
        *status = -1;
        return;
      }
      data = Unit(u);
    }
    // The channel takes the unit over from the local guard, so it stays open after this call.
    c.data_unit = data.release();
    // Replaces the byte order registered from the path file, so that the channel follows the file
    // its records go to.
    register_byte_order(ch, c.data_unit);
    *status = 0;
  });
}
