// Relate files: the relate environment saved as a TAVO table, one record
// per relate in environment order, and read back relate by relate (each
// definition tested again).  The layout is in doc/relate_file.md.
//
// A save writes the new table under a work name beside the old one and
// renames it over the old only once every record is written, so a failed
// save keeps the previous relate file.  The items LOCK__ID, PHASE__ID and
// CREATE__ID of the storage manager are carried over as the existing file
// has them (relchk_), always with the value 0.
//
// State: none of its own.  Fixed limits: the item layout below (548, 554 or
// 558 bytes a record).
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"
#include "relate/relenv.hpp"

namespace {

using qxf::rel::Relate;

// Moves the relate environment to and from a table that holds one fixed-width record per relate.
// kItems gives the item order, and both directions index it through the enum. For a save, relsav_
// asks relchk_ which optional items the existing table has, lets write_file build a complete new
// table, then puts it in place. For a load, relset_ opens the table through the tvx calls, checks
// its items with look_up, decodes each record and hands it to relpt2_. Table names of database
// TAVO pass through win2unix_ on the way out and unix2win_ on the way in.
struct ItemDef {
  std::string_view name;
  std::int32_t type, width, output;
};

// The items of a relate file in their order; the last three are kept only
// as the existing file has them.
constexpr std::array<ItemDef, 13> kItems{{
    {"RELATION", 2, 8, 8},     {"TABLE-ID", 2, 128, 128}, {"DATABASE", 2, 16, 16},
    {"ITEM", 2, 16, 16},       {"COLUMN", 2, 32, 32},     {"TYPE", 2, 16, 16},
    {"ACCESS", 2, 4, 4},       {"ZXDBASE#", 5, 4, 5},     {"ZXLCKID#", 5, 4, 5},
    {"WHERE", 2, 320, 320},    {"LOCK__ID", 5, 4, 10},    {"PHASE__ID", 5, 2, 5},
    {"CREATE__ID", 5, 4, 10},
}};
// These are indexes into kItems and into the desc and kind arrays, so their order must match
// kItems entry for entry: kWhere is 9 and kItems[9] is WHERE. An item added in one place only
// would shift each field after it.
enum : std::size_t { kRelation, kTableId, kDatabase, kItem, kColumn, kType, kAccess, kZxdbase,
                     kZxlckid, kWhere, kLockId, kPhaseId, kCreateId };
constexpr std::size_t kRequired = 6;      // RELATION .. TYPE must exist, of type C
constexpr std::size_t kChecked = 7;       // relchk_ also wants ACCESS
// The widths of these ten add up to 8+128+16+16+32+16+4+4+4+320 = 548 bytes. LOCK__ID and
// PHASE__ID add 4+2 for 554, and CREATE__ID another 4 for 558.
constexpr std::size_t kBaseItems = 10;    // RELATION .. WHERE
// Must not drop below the longest record, 558 bytes, because tavenc_ is given this value as the
// length of the buffer it fills.
constexpr std::int32_t kRecordBuffer = 800;
constexpr std::int32_t kReadLength = 4096;
constexpr std::string_view kWorkName = "$$RELSAVE";  // the new file before it replaces the old

using Desc = std::array<std::int32_t, 5>;

// A string_view need not end in NUL, so its length travels as a trailing argument. The tag, when
// there is one, goes to mesrtn_ before error_ is called.
void error(std::string_view text, std::string_view tag = {}) {
  if (!tag.empty()) mesrtn_(tag.data(), tag.size());
  const std::int32_t number = -1;
  error_(text.data(), &number, text.size());
}

struct TablePath {
  std::array<char, 128> dir;
  std::array<char, 8> owner;
  std::array<char, 32> name;
};

TablePath split(const char *file, std::size_t len) {
  TablePath p;
  tavpth_(file, p.dir.data(), p.owner.data(), p.name.data(), len, p.dir.size(), p.owner.size(),
          p.name.size());
  return p;
}

// The items of a table open on the second access path: descriptor and
// kind (0 missing) by item.
struct Found {
  // Each descriptor has four words here, as tvxexi_ fills them, while write_file uses the
  // five-word Desc with tavexi_. The two are not interchangeable.
  std::array<std::array<std::int32_t, 4>, kItems.size()> desc{};
  std::array<std::int32_t, kItems.size()> kind{};
  bool has(std::size_t i) const { return kind[i] > 0; }
  // The third descriptor word is the item type, and 2 is the code the text items carry in kItems.
  // A missing item is neither text nor present, so a test for a number needs has() as well as
  // !text().
  bool text(std::size_t i) const { return has(i) && desc[i][2] == 2; }
};

// Leaves the channel open. The result keeps nothing but descriptors, so relchk_ can close the
// table before it reads the answers, while relset_ keeps it open to decode with them.
Found look_up(std::int32_t ch) {
  Found f;
  for (std::size_t i = 0; i < kItems.size(); ++i) {
    std::string n(kItems[i].name);
    tvxexi_(&ch, n.data(), f.desc[i].data(), &f.kind[i], n.size());
  }
  return f;
}

// Folds the status into the channel: 0 means the table did not open, and any other value is a
// channel the caller has to close with tvxcls_. The record count comes back through count.
std::int32_t open_read(const TablePath &p, std::int32_t *count) {
  const std::int32_t mode = 1;
  std::int32_t ch = 0, reclen = 0, st = 0;
  tvxopn_(p.name.data(), p.dir.data(), p.owner.data(), &mode, &ch, count, &reclen, &st,
          p.name.size(), p.dir.size(), p.owner.size());
  return st == 0 ? ch : 0;
}

void erase(std::string_view name, const TablePath &p) {
  std::array<char, 32> n;
  qxb::put_field(n.data(), n.size(), name);
  const std::int32_t flag = 1;
  // The status is not passed on, so callers cannot tell an absent table from an erased one.
  // write_file relies on this when it clears the work name without knowing whether such a table
  // exists.
  std::int32_t st = 0;
  tavers_(n.data(), p.dir.data(), p.owner.data(), &flag, &st, n.size(), p.dir.size(),
          p.owner.size());
}

// Writes every relate into a new table under the work name; false (and
// nothing left behind) when a step fails, with what failed in *failure.
bool write_file(const TablePath &p, bool keep, bool create, std::string_view *failure) {
  // Clears what an interrupted save may have left under the work name before a table is defined
  // there.
  erase(kWorkName, p);
  std::array<char, 32> work;
  qxb::put_field(work.data(), work.size(), kWorkName);
  const std::int32_t templ = 0;
  std::int32_t ch = 0, st = 0;
  tavdef_(work.data(), p.dir.data(), p.owner.data(), &templ, &ch, &st, work.size(), p.dir.size(),
          p.owner.size());
  if (st != 0) {
    *failure = "create";
    return false;
  }
  // The items written are a prefix of kItems: 10 without keep, 12 with keep, 13 with keep and
  // create. CREATE__ID is last, so it can be written only together with the two before it, which
  // is why create counts only along with keep.
  const std::size_t items = kBaseItems + (keep ? 2 : 0) + (keep && create ? 1 : 0);
  std::array<Desc, kItems.size()> desc{};
  for (std::size_t i = 0; i < items; ++i) {
    std::array<char, 16> n, alt, follow;
    qxb::put_field(n.data(), n.size(), kItems[i].name);
    alt.fill(' ');
    follow.fill(' ');
    const std::int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    const std::int32_t mode = 0, decimals = -1;
    std::int32_t type = kItems[i].type, width = kItems[i].width, output = kItems[i].output,
                 start = 0, kind = 0;
    tavadi_(&ch, &mode, n.data(), alt.data(), follow.data(), &type, &width, &output, &decimals,
            &c1, &c2, &c3, &c4, &c5, &c6, &start, &st, n.size(), alt.size(), follow.size());
    // The descriptor can be asked for only once the item has been added. tavenc_ needs it later to
    // place the value in the record, so an item that cannot be found again counts as a failed
    // creation.
    if (st == 0) tavexi_(&ch, n.data(), desc[i].data(), &kind, n.size());
    if (st != 0 || kind <= 0) {
      // The channel is closed before the table under it is erased; the failure path of the record
      // loop keeps the same order.
      tavcls_(&ch);
      erase(kWorkName, p);
      *failure = "create";
      return false;
    }
  }
  const qxf::rel::Environment &e = qxf::rel::environment();
  const std::int32_t len = kRecordBuffer;
  // Record numbers start at 1 and the relates array at 0, so relate index 0 becomes record 1. This
  // keeps the environment order in the file.
  for (std::int32_t r = 1; r <= e.count; ++r) {
    const Relate &rel = e.relates[r - 1];
    std::array<char, kRecordBuffer> rec;
    rec.fill(' ');
    std::array<char, 16> db16;
    qxb::put_field(db16.data(), db16.size(), qxb::upper_copy(qxb::trim_field(rel.database.data(), 16)));
    // Works on a copy, so the conversion for the file leaves the path in the live environment as
    // it was.
    std::array<char, 128> table = rel.table;
    if (qxb::trim_field(db16.data(), db16.size()) == "TAVO")
      win2unix_(rel.table.data(), table.data(), rel.table.size(), table.size());
    // tavenc_ takes both a number and a text argument. The lambda for texts passes a zero as the
    // number, and the one for numbers passes a single blank as the text.
    auto put_text = [&](std::size_t i, const char *text, std::size_t n) {
      const double zero = 0.0;
      tavenc_(desc[i].data(), &zero, text, &len, rec.data(), &st, n);
    };
    auto put_number = [&](std::size_t i, double v) {
      const char blank = ' ';
      tavenc_(desc[i].data(), &v, &blank, &len, rec.data(), &st, 1);
    };
    put_text(kRelation, rel.name.data(), rel.name.size());
    put_text(kTableId, table.data(), table.size());
    // Only the first 16 of the 32 database characters are written, the width of the DATABASE item.
    put_text(kDatabase, rel.database.data(), 16);
    put_text(kItem, rel.item.data(), rel.item.size());
    put_text(kColumn, rel.column.data(), rel.column.size());
    put_text(kType, rel.type.data(), rel.type.size());
    put_text(kAccess, rel.access.data(), rel.access.size());
    put_number(kZxdbase, rel.zxdbase);
    put_number(kZxlckid, rel.zxlckid);
    put_text(kWhere, rel.where.data(), rel.where.size());
    for (std::size_t i = kBaseItems; i < items; ++i) put_number(i, 0.0);
    tavput_(&ch, &r, rec.data(), &st);
    if (st != 0) {
      tavcls_(&ch);
      erase(kWorkName, p);
      *failure = "write";
      return false;
    }
  }
  tavcls_(&ch);
  return true;
}

}  // namespace

extern "C" {

// Answers through keep and create, -1 for yes and 0 for no. Both stay 0 when the table does not
// open or when one of the first seven items, RELATION to ACCESS, is missing, so a first save gets
// the plain ten-item layout.
void relchk_(const char *table, const char *dir, const char *owner, int32_t *keep,
             int32_t *create, size_t table_len, size_t dir_len, size_t owner_len) {
  qxf::entry([&] {
    *keep = 0;
    *create = 0;
    TablePath p;
    qxb::put_field(p.name.data(), p.name.size(), qxb::trim_field(table, table_len));
    qxb::put_field(p.dir.data(), p.dir.size(), qxb::trim_field(dir, dir_len));
    qxb::put_field(p.owner.data(), p.owner.size(), qxb::trim_field(owner, owner_len));
    std::int32_t count = 0;
    std::int32_t ch = open_read(p, &count);
    if (ch == 0) return;
    const Found f = look_up(ch);
    tvxcls_(&ch);
    for (std::size_t i = 0; i < kChecked; ++i)
      if (!f.has(i)) return;
    *keep = f.has(kPhaseId) ? -1 : 0;
    *create = f.has(kCreateId) ? -1 : 0;
  });
}

// Status is 0 when saved, -2 for an empty environment, -3 for a blank file name and -1 when the
// table could not be created or written. count is set only on success.
void relsav_(const char *file, int32_t *count, int32_t *status, size_t file_len) {
  qxf::entry([&] {
    const qxf::rel::Environment &e = qxf::rel::environment();
    if (e.count == 0) {
      error("Relate environment empty, file not created.");
      *status = -2;
      return;
    }
    if (qxb::trim_field(file, file_len).empty()) {
      error("Blank file name.  File not created.");
      *status = -3;
      return;
    }
    const TablePath p = split(file, file_len);
    std::int32_t keep = 0, create = 0;
    // Has to run before the old table is erased, since the optional items are read from it.
    relchk_(p.name.data(), p.dir.data(), p.owner.data(), &keep, &create, p.name.size(),
            p.dir.size(), p.owner.size());
    std::string_view failure;
    if (!write_file(p, keep != 0, keep != 0 && create != 0, &failure)) {
      if (failure == "write")
        error("Error while writing to Relate file.", "RELSYS");
      else
        error("Unable to create relate file.");
      *status = -1;
      return;
    }
    // The new file replaces the old one only now that it is complete.
    erase(qxb::trim_field(p.name.data(), p.name.size()), p);
    std::array<char, 32> work;
    qxb::put_field(work.data(), work.size(), kWorkName);
    std::int32_t st = 0;
    tavrnf_(work.data(), p.name.data(), p.dir.data(), p.owner.data(), &st, work.size(),
            p.name.size(), p.dir.size(), p.owner.size());
    if (st != 0) {
      erase(kWorkName, p);
      error("Unable to create relate file.");
      *status = -1;
      return;
    }
    *count = e.count;
    *status = 0;
  });
}

// Status is -1 when the table does not open, -2 when one of the six required text items is missing
// and -3 when no relate was defined, which includes a table without records. One accepted relate
// is enough for 0: with five records of which four are refused, the load still succeeds.
void relset_(const char *file, int32_t *status, size_t file_len) {
  qxf::entry([&] {
    const TablePath p = split(file, file_len);
    std::int32_t records = 0;
    std::int32_t ch = open_read(p, &records);
    if (ch == 0) {
      *status = -1;
      return;
    }
    const Found f = look_up(ch);
    for (std::size_t i = 0; i < kRequired; ++i) {
      if (f.text(i)) continue;
      error("Not an RDB file (item(s) not found).");
      tvxcls_(&ch);
      *status = -2;
      return;
    }
    const bool access = f.text(kAccess), where = f.text(kWhere);
    // The two ids count only as a pair of numeric items. If either is missing or is text, both are
    // taken as 0 for each record.
    const bool ids = f.has(kZxdbase) && !f.text(kZxdbase) && f.has(kZxlckid) && !f.text(kZxlckid);
    std::int32_t good = 0;
    std::array<char, kReadLength> rec;
    for (std::int32_t r = 1; r <= records; ++r) {
      std::int32_t st = 0;
      tvxget_(&ch, &r, rec.data(), &st);
      if (st != 0) continue;  // a record that cannot be read defines nothing
      // Decodes into a buffer as wide as the longest item, WHERE with 320, then keeps at most
      // width characters. A wider item in the file is therefore cut to the field of Relate.
      auto text = [&](std::size_t i, std::size_t width) {
        std::array<char, 320> out;
        double number = 0;
        const std::int32_t len = kReadLength;
        std::int32_t ds = 0;
        tvxdec_(rec.data(), &len, f.desc[i].data(), &number, out.data(), &ds, out.size());
        return std::string(qxb::trim_field(out.data(), std::min(width, out.size())));
      };
      auto id = [&](std::size_t i) -> std::int32_t {
        std::array<char, 16> out;
        double number = 0;
        const std::int32_t len = kReadLength;
        std::int32_t ds = 0;
        tvxdec_(rec.data(), &len, f.desc[i].data(), &number, out.data(), &ds, out.size());
        // A failed decode, a NaN or an infinity gives 0 instead of reaching the conversion below.
        if (ds != 0 || !std::isfinite(number)) return 0;
        const double t = std::trunc(number);
        // Converting a double outside the int32 range is undefined in C++, so the range is tested
        // first. 12.9 becomes 12, and 3000000000 becomes 0.
        return (t < -2147483648.0 || t > 2147483647.0) ? 0 : static_cast<std::int32_t>(t);
      };
      Relate rel;
      qxb::put_field(rel.name.data(), rel.name.size(), text(kRelation, 8));
      qxb::put_field(rel.table.data(), rel.table.size(), text(kTableId, 128));
      qxb::put_field(rel.database.data(), rel.database.size(), text(kDatabase, 32));
      qxb::put_field(rel.item.data(), rel.item.size(), text(kItem, 16));
      qxb::put_field(rel.column.data(), rel.column.size(), text(kColumn, 32));
      qxb::put_field(rel.type.data(), rel.type.size(), text(kType, 16));
      // ACCESS and WHERE are optional on reading: without a text ACCESS item the relate is
      // read-write, and without a text WHERE item it has no condition.
      qxb::put_field(rel.access.data(), rel.access.size(), access ? text(kAccess, 4) : "RW");
      qxb::put_field(rel.where.data(), rel.where.size(), where ? text(kWhere, 320) : "");
      rel.zxdbase = ids ? id(kZxdbase) : 0;
      rel.zxlckid = ids ? id(kZxlckid) : 0;
      // Reverses the conversion made by write_file, with the same test on the first 16 characters
      // in upper case.
      if (qxb::upper_copy(qxb::trim_field(rel.database.data(), 16)) == "TAVO") {
        std::array<char, 128> native;
        unix2win_(rel.table.data(), native.data(), rel.table.size(), native.size());
        rel.table = native;
      }
      std::int32_t defined = 0;
      relpt2_(rel.name.data(), rel.table.data(), rel.database.data(), rel.item.data(),
              rel.column.data(), rel.type.data(), rel.access.data(), &rel.zxdbase, &rel.zxlckid,
              rel.where.data(), &defined, rel.name.size(), rel.table.size(), rel.database.size(),
              rel.item.size(), rel.column.size(), rel.type.size(), rel.access.size(),
              rel.where.size());
      // A relate that relpt2_ refuses is skipped, and those already defined from earlier records
      // stay.
      if (defined == 0) ++good;
    }
    tvxcls_(&ch);
    if (good == 0) {
      error("No good Relates in file.");
      *status = -3;
      return;
    }
    *status = 0;
  });
}

}  // extern "C"
