// The on-disk records of a TAVO table and the item descriptor.
//
// A tavo directory holds, per owner prefix, a directory file of DirRec
// records (one per table, record k for internal number k - 1) and, per table,
// an items file of ItmRec records (one per item) and a data file.  These
// structs are the exact byte layouts of those records; their int16 and int32
// fields are in the file's byte order on disk and native in memory once read
// through irddir_/irditm_ (storage.hpp), which convert them.  Text fields are
// blank-padded and not NUL-terminated: read and write them with the helpers
// of qxbase/field.hpp.
//
// The item descriptor is the five-word in-memory description of one item
// (or pseudo-item, related item, equation item) that every value, search and
// index routine takes.
//
// This header is shared by the whole table engine and kept stable: a change
// of layout is a change of file format.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "qxbase/field.hpp"

namespace qxf::tav {

constexpr std::int32_t kDirRecLen = 380;      // bytes of a directory record
constexpr std::int32_t kItmRecLen = 144;      // bytes of an item record
constexpr std::int32_t kExtPathRecLen = 80;   // bytes of an external-path record
constexpr std::int32_t kMaxRecordLen = 4096;  // largest table record, even
constexpr std::int32_t kTableNameLen = 32;    // table names are compared in 32
constexpr std::int32_t kItemNameLen = 16;     // item and alternate names
constexpr std::int32_t kInternalNameLen = 8;  // owner field + table number
constexpr std::int32_t kPathLen = 255;        // paths
constexpr std::int16_t kDirRecMagic = 132;    // written at offset 60, read by nothing

// The external mark at offset 78 and the storage-manager marker at 318.
constexpr std::string_view kExternalMark = "XX";
constexpr std::string_view kStorageManagerMark = "VARDOMEX";

// Directory record: one table of an owner's directory file.
struct DirRec {
  char name[32];                  // 0   table name, upper case
  char internal_name[8];          // 32  internal name (owner field + number)
  std::int16_t item_count;        // 40  defined items (redefined ones follow in the items file)
  std::int16_t record_len;        // 42  record length in bytes
  char blanks44[16];              // 44  blanks
  std::int16_t magic;             // 60  132 when created
  std::int16_t free_flag;         // 62  1 free entry, 0 in use
  std::int32_t record_count;      // 64  data-file records as of the last update
  std::int16_t zero68;            // 68
  std::int16_t file_kind;         // 70  0 for every table this system defines
  std::int16_t zero72;            // 72
  std::int16_t zero74;            // 74
  std::int16_t zero76;            // 76
  char external_mark[2];          // 78  "XX" external table, else blanks
  unsigned char reserved80[238];  // 80  zero when created, copied from a template
  char marker[8];                 // 318 "VARDOMEX" or blanks
  unsigned char reserved326[2];   // 326 as reserved80
  std::int32_t write_time;        // 328 seconds since 1970 of the last write (iwtdir_)
  std::int32_t zero332;           // 332
  std::int32_t zero336;           // 336
  std::int32_t writer_pid;        // 340 process id of the last writer
  std::int32_t writer_pid2;       // 344 the same again
  unsigned char reserved348[32];  // 348 as reserved80

  std::string_view table_name() const { return qxb::trim_field(name, sizeof name); }
  std::string_view internal() const { return qxb::trim_field(internal_name, sizeof internal_name); }
  bool is_free() const { return free_flag == 1; }
  bool is_external() const { return external_mark[0] == 'X' && external_mark[1] == 'X'; }
  bool is_marked() const { return std::string_view(marker, 8) == kStorageManagerMark; }
};

static_assert(sizeof(DirRec) == kDirRecLen);
static_assert(offsetof(DirRec, item_count) == 40);
static_assert(offsetof(DirRec, magic) == 60);
static_assert(offsetof(DirRec, record_count) == 64);
static_assert(offsetof(DirRec, file_kind) == 70);
static_assert(offsetof(DirRec, external_mark) == 78);
static_assert(offsetof(DirRec, marker) == 318);
static_assert(offsetof(DirRec, write_time) == 328);
static_assert(offsetof(DirRec, writer_pid) == 340);
static_assert(offsetof(DirRec, reserved348) == 348);

// Item record: one item of a table's items file.
struct ItmRec {
  char name[16];              // 0   item name, upper case
  std::int16_t width;         // 16  width in bytes
  std::int16_t carried4;      // 18  carried value 4
  std::int16_t start;         // 20  start byte in the record, from 1
  std::int16_t carried1;      // 22  carried value 1
  std::int16_t minus24;       // 24  -1
  std::int16_t output_width;  // 26
  std::int16_t decimals;      // 28  -1 for none (always for type 5)
  std::int16_t type;          // 30  item type code
  std::int16_t carried2;      // 32  carried value 2
  std::int16_t carried3;      // 34  carried value 3
  std::int16_t carried5;      // 36  carried value 5
  std::int16_t carried6;      // 38  carried value 6
  std::int16_t minus40;       // 40  -1
  char alternate[16];         // 42  alternate name, upper case, blank when none
  unsigned char zero58[16];   // 58
  std::int16_t minus74;       // 74  -1
  std::int16_t minus76;       // 76  -1
  unsigned char zero78[32];   // 78
  std::int16_t minus110;      // 110 -1
  std::int16_t minus112;      // 112 -1
  std::int16_t ordinal;       // 114 own position for a defined item, -1 redefined
  std::int16_t minus116;      // 116 -1
  unsigned char zero118[26];  // 118

  std::string_view item_name() const { return qxb::trim_field(name, sizeof name); }
  std::string_view alternate_name() const { return qxb::trim_field(alternate, sizeof alternate); }
};

static_assert(sizeof(ItmRec) == kItmRecLen);
static_assert(offsetof(ItmRec, width) == 16);
static_assert(offsetof(ItmRec, start) == 20);
static_assert(offsetof(ItmRec, type) == 30);
static_assert(offsetof(ItmRec, minus40) == 40);
static_assert(offsetof(ItmRec, alternate) == 42);
static_assert(offsetof(ItmRec, minus74) == 74);
static_assert(offsetof(ItmRec, minus110) == 110);
static_assert(offsetof(ItmRec, ordinal) == 114);
static_assert(offsetof(ItmRec, zero118) == 118);

// The six carried values of an item, in the item-adding routine's argument
// order (stored at offsets 22, 32, 34, 18, 36, 38).  Nothing interprets them;
// a copy of an item passes them on unchanged.
using Carried = std::array<std::int16_t, 6>;

// The carried values of a new item as the system's own callers pass them.
constexpr Carried kNewItemCarried{4, 0, -1, -1, -1, -1};

inline Carried carried(const ItmRec &r) {
  return {r.carried1, r.carried2, r.carried3, r.carried4, r.carried5, r.carried6};
}
inline void set_carried(ItmRec &r, const Carried &c) {
  r.carried1 = c[0];
  r.carried2 = c[1];
  r.carried3 = c[2];
  r.carried4 = c[3];
  r.carried5 = c[4];
  r.carried6 = c[5];
}

// An item record with every fixed field at its stored constant: names blank,
// reserved bytes zero, the -1 words set, everything else 0.
inline ItmRec blank_itmrec() {
  ItmRec r;
  std::memset(&r, 0, sizeof r);
  qxb::blank_field(r.name, sizeof r.name);
  qxb::blank_field(r.alternate, sizeof r.alternate);
  r.minus24 = r.minus40 = r.minus74 = r.minus76 = -1;
  r.minus110 = r.minus112 = r.minus116 = -1;
  r.ordinal = -1;
  return r;
}

// A directory record as a new entry starts: name and internal name blank,
// the 16 blanks and the external mark blank, the marker blank, 132 at offset
// 60, in use, everything else zero.
inline DirRec blank_dirrec() {
  DirRec r;
  std::memset(&r, 0, sizeof r);
  qxb::blank_field(r.name, sizeof r.name);
  qxb::blank_field(r.internal_name, sizeof r.internal_name);
  qxb::blank_field(r.blanks44, sizeof r.blanks44);
  qxb::blank_field(r.external_mark, sizeof r.external_mark);
  qxb::blank_field(r.marker, sizeof r.marker);
  r.magic = kDirRecMagic;
  return r;
}

// Item type codes as stored at offset 30 and as word 3 of a descriptor.
enum ItemType : std::int32_t {
  kTypeDate = 1,    // D: yyyymmdd as text, width 8
  kTypeChar = 2,    // C: text, width 1..320
  kTypeInt = 3,     // I: whole number as right-justified text, 1..16
  kTypeNum = 4,     // N: number with fixed decimals as text, 1..16
  kTypeBinary = 5,  // B: signed binary integer, width 2 or 4
  kTypeFloat = 6,   // F: binary floating point, width 4 or 8
};

// The letters of the type codes, "DCINBF" for 1..6.
constexpr std::string_view kTypeLetters = "DCINBF";

// Item descriptor: five int32 words.
struct ItemDesc {
  std::int32_t start;     // first byte from 1 (1..5000); < 0 related item;
                          // 5001..5100 pseudo-item; 6001..6020 equation item
  std::int32_t width;     // bytes
  std::int32_t type;      // item type code
  std::int32_t decimals;  // -1 when none
  std::int32_t output_width;
};
static_assert(sizeof(ItemDesc) == 5 * sizeof(std::int32_t));

constexpr std::int32_t kPseudoItemBase = 5000;    // start of pseudo-item k: 5000 + k
constexpr std::int32_t kEquationItemBase = 6000;  // start of equation slot k: 6000 + k

inline bool is_related(const ItemDesc &d) {
  return d.start < 0;
}
inline bool is_pseudo(const ItemDesc &d) {
  return d.start > 5000 && d.start <= 5100;
}
inline bool is_equation(const ItemDesc &d) {
  return d.start > 6000 && d.start <= 6020;
}

// An indexed search compares its key with the entries' keys by the
// collating comparison, which pads the shorter text with blanks: a C key's
// trailing blanks and an entry's text past the item's width compare as
// those blanks and are left off.  The key text's length compared (a C key
// without its trailing blanks), and the bytes compared of an entry's key
// delivered blank-padded into a field of `field` bytes.
inline std::size_t compared_key_length(const std::int32_t *descriptor, const char *text,
                                       std::size_t len) {
  if (descriptor[2] == kTypeChar && text != nullptr)
    while (len > 0 && text[len - 1] == ' ') --len;
  return len;
}
inline std::size_t compared_entry_width(const std::int32_t *descriptor, std::size_t field) {
  return std::min<std::size_t>(field,
                               static_cast<std::size_t>(std::max<std::int32_t>(descriptor[1], 1)));
}

// The descriptor of an item record (the record's own fields).
inline ItemDesc descriptor_of(const ItmRec &r) {
  return {r.start, r.width, r.type, r.decimals, r.output_width};
}

}  // namespace qxf::tav
