// Shapefile attribute files: a shapefile's ".dbf" written from a TAVO table
// (the attribute table of a coverage's feature class, or any table by
// path) through the one dBASE writer, and attribute records moved between a
// shapefile unit's ".dbf" and a caller's table records.
//
// Writing: shpdbs_ (or shpdbs2_ with a chosen item list) opens the source
// table read-only, creates the ".dbf" beside the shapefile and defines one
// field per item; shpdbsrec_ then copies table records by number, one per
// shape; shpdbsnew_ switches to another table with the same items, and
// shpdbsend_ closes the source and finishes the file.  A polygon attribute
// table's record 1 is the outside polygon, which has no shape, so its .dbf
// is declared with one record fewer.
//
// State: one attribute source per process (the table channel, -1 when none
// is open; the item names and descriptors, decimals of -1 made 0, in field
// order) and whether the open .dbf has all its fields defined, so that
// shpdbsend_ finishes it even after a failed switch closed the source.
//
// Fixed limits: 255 items (the fields a dBASE file holds; longer item lists
// keep their first 255); item names of 42 characters (a related item is
// named relate name, "//", item name); table records read into 4096 bytes;
// values pass as a number and a text of 320 characters.
//
// The records that shpputatt_ writes and shpgetatt_ fills hold the fields
// one after the other from byte 1 (doc/shapefiles.md, "Attribute records").
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/dbf_format.hpp"
#include "exchange/dbf_reader.hpp"
#include "exchange/dbf_writer.hpp"
#include "exchange/shp_units.hpp"
#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxfeat/dbi.h"
#include "qxfeat/exchange.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/relate.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"

namespace qxf::shp {
namespace {

constexpr int32_t kItems = 255;                // fields of a dBASE file
constexpr std::size_t kItemName = 42;          // item names, related ones included
constexpr std::size_t kMapText = 16;           // names and letters of the field mapping
constexpr std::size_t kFinalName = 10;         // field names the writer returns
constexpr std::size_t kPathChars = 255;        // table names and tavo directories
constexpr std::size_t kOwnerChars = 8;         // owner prefixes
constexpr std::size_t kCoverChars = 32;        // coverage names
constexpr std::size_t kRelateChars = 8;        // relate names after "^"
constexpr std::size_t kDatabaseChars = 16;     // database kinds of a relate
constexpr std::size_t kRelateText = 32;        // the relate's other texts
constexpr int32_t kRecordBytes = 4096;         // table record buffers
constexpr std::size_t kValueText = 320;        // values as text
constexpr int32_t kItemCount = 4;              // tavinf2_'s KODE for the item count
constexpr int32_t kPoints = 1, kPolygons = 3;  // feature class types with rules here

constexpr std::string_view kTooMany =
    "Exceeded dBASE maximum number of fields. Only converting the first 255 fields.";

using Descriptor = qxf::dbf::ItemDescriptor;

// Item names as consecutive blank-padded fields of 42 characters, the form
// itmall_, rdball_ and tavex2_ take.
class Names {
 public:
  Names() : text_(std::size_t(kItems) * kItemName, ' ') {}
  char *data() { return text_.data(); }
  char *field(int32_t i) { return text_.data() + std::size_t(i) * kItemName; }
  const char *field(int32_t i) const { return text_.data() + std::size_t(i) * kItemName; }
  std::string_view name(int32_t i) const { return qxb::trim_field(field(i), kItemName); }
  void set(int32_t i, std::string_view s) { qxb::put_field(field(i), kItemName, s); }

 private:
  std::string text_;
};

// The items of a source: names and descriptors in field order.
struct Items {
  int32_t count = 0;
  Names names;
  std::array<Descriptor, kItems> desc{};
};

struct Source {
  int32_t channel = -1;      // table channel, -1 when no source is open
  bool dbf_defined = false;  // the .dbf's fields are all defined
  Items items;
};

Source &source() {
  static Source &s = qxb::lasting<Source>();
  return s;
}

// One message: the tag, the texts for %1%, %2%, ..., the severity.
using Severity = void (*)(const char *, const int32_t *, size_t);
void say(std::string_view tag, Severity severity, std::string_view text,
         std::initializer_list<std::string_view> args = {}) {
  const int32_t number = -1, flag = 0;
  mesrtn_(tag.data(), tag.size());
  for (std::string_view a : args) meschr_(a.data(), &flag, a.size());
  severity(text.data(), &number, text.size());
}

void close_table() {
  Source &s = source();
  if (s.channel > 0) tavcls_(&s.channel);
  s.channel = -1;
}

// Closes the source and finishes a .dbf whose fields were all defined.
void finish() {
  Source &s = source();
  close_table();
  if (s.dbf_defined) dbsird_();
  s.dbf_defined = false;
}

// Where the source table lives.
struct Table {
  std::array<char, kPathChars> dir;
  std::array<char, kOwnerChars> owner;
  std::array<char, kPathChars> name;
  std::string_view table_name() const { return qxb::trim_field(name.data(), name.size()); }
};

bool has_polygons(std::string_view cover) {
  int32_t pal = 0, pff = 0;
  palexi3_(cover.data(), &pal, cover.size());
  pffexi_(cover.data(), &pff, cover.size());
  return qxb::is_true(pal) || qxb::is_true(pff);
}

// The table of feature class type k of a coverage (k = 0: the source is a
// table path).  False for the point table of a coverage with polygons,
// which belongs to the polygons.
bool locate(std::string_view src, int32_t k, std::string_view subclass, Table &t) {
  t.dir.fill(' ');
  t.owner.fill(' ');
  t.name.fill(' ');
  if (k == 0) {
    tavpth_(src.data(), t.dir.data(), t.owner.data(), t.name.data(), src.size(), t.dir.size(),
            t.owner.size(), t.name.size());
    return true;
  }
  std::array<char, kCoverChars> cover;
  tavarc_(src.data(), t.dir.data(), t.owner.data(), cover.data(), src.size(), t.dir.size(),
          t.owner.size(), cover.size());
  tavcov_(cover.data(), &k, subclass.data(), t.name.data(), cover.size(), subclass.size(),
          t.name.size());
  return !(k == kPoints && has_polygons(src));
}

struct Opened {
  int32_t status = 0, records = 0, record_length = 0;
};

// Opens the table read-only as the source; "Unable to open TAVO file %1%"
// and the open's status when it does not open.
Opened open_source(std::string_view tag, const Table &t) {
  Opened o;
  const int32_t read_only = 1;
  int32_t ch = 0;
  tavopn_(t.name.data(), t.dir.data(), t.owner.data(), &read_only, &ch, &o.records,
          &o.record_length, &o.status, t.name.size(), t.dir.size(), t.owner.size());
  if (o.status != 0) {
    say(tag, nonftl_, "Unable to open TAVO file %1%", {t.table_name()});
    return o;
  }
  source().channel = ch;
  return o;
}

// Every item of the channel (-1: the pseudo-items), at most 255, with the
// warning when the table holds more.
void all_items(std::string_view tag, int32_t channel, Items &items) {
  const int32_t maximum = kItems;
  itmall_(&channel, &maximum, items.names.data(), &items.count, kItemName);
  items.count = std::clamp(items.count, 0, kItems);
  if (channel > 0 && tavinf2_(&channel, &kItemCount) > kItems) say(tag, warn_, kTooMany);
}

// The items of the relate named after "^": all items of its related table,
// each named relate name, "//", item name.  0, or -1 when the relate is
// not found ("Relate %1% not found.").
int32_t relate_items(std::string_view tag, std::string_view relate, Items &items) {
  std::array<char, kPathChars> table;
  std::array<char, kDatabaseChars> database, item;
  std::array<char, kRelateText> column;
  std::array<char, kRelateChars> type;
  std::array<char, 4> access;
  int32_t st = 0;
  relget_(relate.data(), table.data(), database.data(), item.data(), column.data(), type.data(),
          access.data(), &st, relate.size(), table.size(), database.size(), item.size(),
          column.size(), type.size(), access.size());
  if (st != 0) {
    say(tag, nonftl_, "Relate %1% not found.", {relate});
    return -1;
  }
  items.count = 0;
  Names related;
  const int32_t maximum = kItems;
  rdball_(database.data(), table.data(), &maximum, related.data(), &items.count, database.size(),
          table.size(), kItemName);
  items.count = std::clamp(items.count, 0, kItems);
  const std::string prefix = std::string(relate) + "//";
  for (int32_t i = 0; i < items.count; ++i)
    items.names.set(i, prefix + std::string(related.name(i)));
  return 0;
}

// The items an item list names: one entry "^relate", one entry "$ALL" (the
// pseudo-items), 0 entries (every item of the table) or the entries
// themselves (the first 255, with the warning for more).  0 or -1.
int32_t chosen_items(std::string_view tag, int32_t channel, int32_t count, const char *list,
                     std::size_t list_len, Items &items) {
  const std::string first =
      count >= 1 ? qxb::upper_copy(qxb::trim_field(list, std::min(list_len, kMapText))) : "";
  if (count == 1 && !first.empty() && first[0] == '^')
    return relate_items(tag, std::string_view(first).substr(1, kRelateChars), items);
  if (count == 1 && first == "$ALL") {
    all_items(tag, -1, items);
  } else if (count <= 0) {
    all_items(tag, channel, items);
  } else {
    if (count > kItems) say(tag, warn_, kTooMany);
    items.count = std::min(count, kItems);
    for (int32_t i = 0; i < items.count; ++i)
      items.names.set(i, qxb::trim_field(list + std::size_t(i) * list_len, list_len));
  }
  return 0;
}

// Looks item i up on the channel into its descriptor (decimals -1 made 0);
// false with "Item %1% not found." when the table has no such item.
bool look_up(std::string_view tag, int32_t channel, Items &items, int32_t i) {
  Descriptor &d = items.desc[std::size_t(i)];
  int32_t kind = 0;
  tavex2_(&channel, items.names.field(i), d.data(), &kind, kItemName);
  if (kind == 0) {
    say(tag, nonftl_, "Item %1% not found.", {items.names.name(i)});
    return false;
  }
  if (d[3] == -1) d[3] = 0;
  return true;
}

// The field mapping of shpdbs_: per item the user named, its field name,
// letter, width and decimals.
struct Mapping {
  int32_t count = 0;
  std::string items, fields, letters;
  std::vector<int32_t> widths, decimals;
  Mapping()
      : items(std::size_t(kItems) * kMapText, ' '),
        fields(items),
        letters(items),
        widths(kItems, -1),
        decimals(kItems, -1) {}
  // The entry of an item, -1 when the mapping does not name it.
  int32_t find(std::string_view item) const {
    for (int32_t j = 0; j < count; ++j)
      if (qxb::trim_field(items.data() + std::size_t(j) * kMapText, kMapText) == item) return j;
    return -1;
  }
};

// Defines the field of item i (dbsirm_) with the mapping's choices when it
// names the item, reporting by the writer's status.  The status: 0, or the
// writer's negative status (the caller then gives the source up).
int32_t define_field(std::string_view tag, const std::string &dbf, const Items &items, int32_t i,
                     const Mapping *mapping) {
  const Descriptor &d = items.desc[std::size_t(i)];
  const std::string_view item = items.names.name(i);
  std::array<char, kMapText> alias, letter;
  alias.fill(' ');
  letter.fill(' ');
  int32_t field_width = -1, field_decimals = -1;
  if (const int32_t j = mapping != nullptr ? mapping->find(item) : -1; j >= 0) {
    const std::size_t at = std::size_t(j) * kMapText;
    std::memcpy(alias.data(), mapping->fields.data() + at, kMapText);
    std::memcpy(letter.data(), mapping->letters.data() + at, kMapText);
    field_width = mapping->widths[std::size_t(j)];
    field_decimals = mapping->decimals[std::size_t(j)];
  }
  const std::string_view requested = qxb::trim_field(alias.data(), alias.size());
  const std::string_view shown = requested.empty() ? item : requested;
  std::array<char, kFinalName> final_name;
  int32_t st = 0;
  dbsirm_(items.names.field(i), &d[2], &d[3], &d[1], alias.data(), letter.data(), &field_width,
          &field_decimals, final_name.data(), &st, kItemName, alias.size(), letter.size(),
          final_name.size());
  const std::string_view changed = qxb::trim_field(final_name.data(), final_name.size());
  switch (st) {
    case -1:
      say(tag, nonftl_, "Unable to write field definition to %1%", {dbf});
      return st;
    case -2:
      // A name the writer did not change is the field's name as it stands.
      say(tag, nonftl_,
          "Duplicate field names not allowed. /&TAVO item %1% -> dBASE field %2%. /&"
          "Field names must be unique in the first 10 characters.",
          {shown, changed.empty() ? shown : changed});
      return st;
    case -3:
      say(tag, nonftl_, "Exceeded maximum number of fields");
      return st;
    case 1:
      say(tag, warn_, "Character field %1% truncated to 254 characters", {item});
      break;
    case 2:
      say(tag, warn_,
          "Exceeded maximum dBASE record length of 4000 bytes. /&"
          "Converted file may be unusable by some applications.");
      break;
    default:
      break;
  }
  if (!changed.empty())
    say(tag, inform_, "TAVO item name %1% modified to dBASE field %2%", {shown, changed});
  return 0;
}

// The .dbf of a shapefile name: beside it, with the lower-case extension;
// empty (with the message) for an extension other than ".shp", and for a
// name that does not fit its path fields (the create's message: no file
// can be made for it).
std::string dbf_of(std::string_view tag, std::string_view shapefile, std::string_view bad) {
  if (!legal_extension(shapefile)) {
    say(tag, nonftl_, bad);
    return {};
  }
  const std::string stem = stem_of(shapefile);
  if (stem.empty() || stem.size() + 4 > kPathChars) {
    say(tag, nonftl_, "Unable to create dBASE datafile %1%", {shapefile});
    return {};
  }
  return stem + ".dbf";
}

// Creates the .dbf and defines one field per item, items looked up first
// (shpdbs2_) or one by one while the fields are defined (shpdbs_).  Any
// failure closes the source.  The status: 0, -1 an item not found, the
// writer's status.
int32_t define_dbf(std::string_view tag, const std::string &dbf, int32_t records,
                   int32_t record_length, bool looked_up, const Mapping *mapping) {
  Source &s = source();
  Items &items = s.items;
  int32_t st = 0;
  dbsirc_(dbf.data(), &records, &record_length, &items.count, &st, dbf.size());
  if (st != 0) {
    say(tag, nonftl_,
        st == -1 ? "Unable to create dBASE datafile %1%"
                 : "Unable to write header to dBASE database %1%",
        {dbf});
    close_table();
    return st;
  }
  // A .dbf whose fields cannot all be defined is given up: no attribute
  // table of that name is left half-made.
  for (int32_t i = 0; i < items.count; ++i) {
    if (!looked_up && !look_up(tag, s.channel, items, i)) {
      qxf::dbf::abandon_file();
      close_table();
      return -1;
    }
    if ((st = define_field(tag, dbf, items, i, mapping)) != 0) {
      qxf::dbf::abandon_file();
      close_table();
      return st;
    }
  }
  dbsirt_();
  s.dbf_defined = true;
  return 0;
}

// shpdbs2_ and shpdbsnew_: the source opened with its chosen items, each
// looked up.  The status: 0; -1 for the point table of a coverage with
// polygons, a relate or an item not found; the open's status.
int32_t open_with_items(std::string_view tag, std::string_view src, int32_t k,
                        std::string_view subclass, int32_t count, const char *list,
                        std::size_t list_len, Items &items, Opened &o) {
  Table t;
  if (!locate(src, k, subclass, t)) return -1;
  o = open_source(tag, t);
  if (o.status != 0) return o.status;
  const int32_t ch = source().channel;
  int32_t st = chosen_items(tag, ch, count, list, list_len, items);
  for (int32_t i = 0; st == 0 && i < items.count; ++i)
    if (!look_up(tag, ch, items, i)) st = -1;
  if (st != 0) close_table();
  return st;
}

// The first item of `now` that differs from the fields defined from `was`
// (by position, name and item type); blank when they match.
std::string first_difference(const Items &was, const Items &now) {
  const int32_t n = std::max(was.count, now.count);
  for (int32_t i = 0; i < n; ++i) {
    if (i >= now.count) return std::string(was.names.name(i));
    if (i >= was.count || !qxb::same_text_nocase(was.names.name(i), now.names.name(i)) ||
        was.desc[std::size_t(i)][2] != now.desc[std::size_t(i)][2])
      return std::string(now.names.name(i));
  }
  return {};
}

// The shapes of a polygon attribute table of n records: record 1 is the
// outside polygon, which has none (an empty table declares 0, not -1).
int32_t polygon_records(int32_t n) {
  return std::max(n - 1, 0);
}

// The item descriptor of field i of a unit's attribute table in a caller's
// record: the fields lie one after the other from byte 1 (start = 1 + the
// storage widths of the fields before), with the width, type, decimals and
// output width of the unit's field table.
Descriptor record_item(const Unit &u, int32_t i, int32_t &start) {
  const auto &row = u.field_table[std::size_t(i)];
  const Descriptor d{start, row[1], row[2], row[3], row[4]};
  start += row[1];
  return d;
}

// The descriptor field k is put with: the row itself, but a floating value
// of an N field as a number item with the field's decimals.  An N field
// holds its value with a fixed number of decimals, which the fixed form
// writes back as it was; the exponent form of floating items would lose
// digits in a narrow field (99999.99 in N 10.2 would become 1.0000E+05).
Descriptor put_as(const Descriptor &d, int32_t k) {
  Descriptor p = d;
  if (p[2] == qxf::dbf::kFloat && p[3] >= 0 && qxf::dbf::writer_letter(k) == 'N')
    p[2] = qxf::dbf::kNumber;
  return p;
}

}  // namespace
}  // namespace qxf::shp

using namespace qxf::shp;

extern "C" {

void shpdbs_(const char *src, const int32_t *type, const char *subclass, const char *shapefile,
             const int32_t *mapping_flag, int32_t *status, size_t src_len, size_t subclass_len,
             size_t shapefile_len) {
  constexpr std::string_view kTag = "SHPDBS";
  qxf::entry([&] {
    *status = -1;
    finish();
    const std::string dbf = dbf_of(kTag, qxb::trim_field(shapefile, shapefile_len),
                                   "\".shp\" is the only legal extension for Shape files.");
    if (dbf.empty()) return;
    Table t;
    if (!locate(std::string_view(src, src_len), *type, std::string_view(subclass, subclass_len), t))
      return;
    Opened o = open_source(kTag, t);
    if (o.status != 0) return void(*status = o.status);
    Source &s = source();
    all_items(kTag, s.channel, s.items);
    Mapping m;
    if (*mapping_flag == 1) {
      int32_t st = 0;
      const int32_t maximum = kItems;
      rdbpm3_(m.items.data(), m.fields.data(), m.letters.data(), m.widths.data(), m.decimals.data(),
              &m.count, &maximum, s.items.names.data(), &s.items.count, &st, kMapText, kMapText,
              kMapText, kItemName);
      if (st != 0) {
        close_table();
        return void(*status = st);
      }
      m.count = std::clamp(m.count, 0, kItems);
    }
    if (*type == kPolygons) o.records = polygon_records(o.records);
    *status =
        define_dbf(kTag, dbf, o.records, o.record_length, false, *mapping_flag == 1 ? &m : nullptr);
  });
}

void shpdbs2_(const char *src, const int32_t *type, const char *subclass, const char *shapefile,
              const int32_t *count, const char *items, const int32_t *records, int32_t *status,
              size_t src_len, size_t subclass_len, size_t shapefile_len, size_t items_len) {
  constexpr std::string_view kTag = "SHPDBS2";
  qxf::entry([&] {
    *status = -1;
    finish();
    const std::string dbf = dbf_of(kTag, qxb::trim_field(shapefile, shapefile_len),
                                   "\".shp\" is the only legal extension for for Shape files.");
    if (dbf.empty()) return;
    Source &s = source();
    Opened o;
    const int32_t st = open_with_items(kTag, std::string_view(src, src_len), *type,
                                       std::string_view(subclass, subclass_len), *count, items,
                                       items_len, s.items, o);
    if (st != 0) return void(*status = st);
    int32_t declared = *records;
    if (declared == 0) declared = *type == kPolygons ? polygon_records(o.records) : o.records;
    *status = define_dbf(kTag, dbf, declared, o.record_length, true, nullptr);
  });
}

void shpdbsnew_(const char *src, const int32_t *type, const char *subclass, const int32_t *count,
                const char *items, int32_t *status, size_t src_len, size_t subclass_len,
                size_t items_len) {
  constexpr std::string_view kTag = "SHPDBSNEW";
  qxf::entry([&] {
    *status = -1;
    Source &s = source();
    if (s.channel <= 0) {
      constexpr std::string_view kNotContinued = "Not a continuation TAVO file.";
      const int32_t number = -1;
      mesrtn_(kTag.data(), kTag.size());
      fatal_(kNotContinued.data(), &number, kNotContinued.size());
    }
    close_table();
    Items next;
    Opened o;
    const int32_t st = open_with_items(kTag, std::string_view(src, src_len), *type,
                                       std::string_view(subclass, subclass_len), *count, items,
                                       items_len, next, o);
    if (st != 0) return void(*status = st);
    if (const std::string differs = first_difference(s.items, next); !differs.empty()) {
      say(kTag, nonftl_, "Item %1% does not match the fields of the dBASE file.", {differs});
      close_table();
      return;
    }
    s.items = next;
    *status = 0;
  });
}

void shpdbsrec_(const int32_t *record, int32_t *status) {
  constexpr std::string_view kTag = "SHPDBSREC";
  qxf::entry([&] {
    *status = -1;
    Source &s = source();
    if (s.channel <= 0) return;
    std::vector<char> buffer(kRecordBytes, ' ');
    int32_t st = 0;
    tavget_(&s.channel, record, buffer.data(), &st);
    if (st != 0) return void(*status = st);
    std::array<char, kValueText> text;
    for (int32_t i = 0; i < s.items.count; ++i) {
      const Descriptor &d = s.items.desc[std::size_t(i)];
      double number = 0;
      text.fill(' ');
      tavdec_(buffer.data(), &kRecordBytes, d.data(), &number, text.data(), &st, text.size());
      dbsire_(&i, d.data(), &number, text.data(), &st, text.size());
      if (st != 0) {
        say(kTag, nonftl_, "Error encoding data");
        return void(*status = st);
      }
    }
    dbsirw_(&st);
    if (st != 0) say(kTag, nonftl_, "Unable to insert record to dBASE database");
    *status = st;
  });
}

void shpdbsinfo_(int32_t *count, int32_t *status) {
  qxf::entry([&] {
    const Source &s = source();
    if (s.channel <= 0) return void(*status = -1);
    *count = s.items.count;
    *status = 0;
  });
}

void shpdbsend_(void) {
  qxf::entry([] { finish(); });
}

void shpgetatt_(const int32_t *unit, int32_t *shape_type, const int32_t *descriptors,
                const int32_t *record_length, void *record, int32_t *status) {
  qxf::entry([&] {
    *status = -1;
    const Unit *u = open_unit(unit);
    if (u == nullptr) return;
    int32_t st = 0;
    dbsrix_(&u->record_length, &st);
    if (st < 0) return void(*status = st == -1 ? -2 : -3);
    std::array<char, kValueText> text;
    int32_t result = 0;
    for (int32_t i = 0; i < u->fields; ++i) {
      double number = 0;
      text.fill(' ');
      dbsrid_(&i, u->field_table[std::size_t(i)].data(), &number, text.data(), text.size());
      tavenc_(descriptors + 5 * i, &number, text.data(), record_length, record, &st, text.size());
      if (st != 0) result = 1;
    }
    *shape_type = u->shape_type;
    *status = result;
  });
}

void shpputatt_(const int32_t *unit, const int32_t *shape_type, const int32_t *record_length,
                const void *record, int32_t *status) {
  qxf::entry([&] {
    *status = -1;
    const Unit *u = open_unit(unit);
    if (u == nullptr) return;
    if (*shape_type != u->shape_type) return void(*status = -2);
    *status = -3;
    std::array<char, kValueText> text;
    int32_t start = 1, st = 0;
    for (int32_t i = 0; i < u->fields; ++i) {
      const Descriptor d = record_item(*u, i, start);
      double number = 0;
      text.fill(' ');
      tavdec_(record, record_length, d.data(), &number, text.data(), &st, text.size());
      if (st != 0) return;
      const Descriptor field = put_as(d, i);
      dbsire_(&i, field.data(), &number, text.data(), &st, text.size());
      if (st != 0) return;
    }
    dbsirw_(&st);
    if (st == 0) *status = 0;
  });
}

}  // extern "C"
