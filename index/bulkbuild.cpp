// Bulk index build: the MTREE of one item of a table made in one pass.
// (record number, key) pairs of all records are sorted with the base
// library's sort, leaves are filled completely in sorted order, then each
// upper level is built from the level below (its nodes read back once for
// their last keys) until one node, the root, remains; it is written last,
// so it is the file's last node.  Every node is written once, in ascending
// node order, with the byte-order conversion of the MTREE channels.
//
// A build writes into a file the base library reserves exclusively beside
// the path ("IX" + digits) and renames it over the path only when every
// block write and read succeeded.  On any failure (the file cannot be made,
// a block transfer fails, a table record cannot be read, a key does not
// decode in a table build, a tree would need a ninth level) the temporary
// file and any file at the path are deleted and the status is -1: a file
// that could pass as the current index is never left behind.  A build that
// indexes no record (an empty table, every record deleted in the scratch, a
// reader that delivers nothing) leaves no file at the path either.
//
// State: one build at a time, process-wide (the sort's callbacks reach it).
// Fixed limits: a sort area of 32,768 words (the sort record is the record
// number and the key, ceil(w / 4) + 1 words); keys of 1..320 bytes lying in
// a record of at most 4096 bytes; 8 levels.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "index/indexstate.hpp"
#include "index/mtnode.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/lasting.hpp"
#include "qxbase/scratch.h"
#include "qxbase/sort.h"
#include "qxbase/strings.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/records.hpp"

namespace {

using namespace qxf::mt;
namespace msg = qxf::tav::msg;

constexpr std::int32_t kSortArea = 32768;     // words shared by every build
constexpr std::int32_t kRecordBytes = 4096;   // longest table record
constexpr std::int32_t kUnitsPerNode = 1024;  // 16-bit units of a block transfer
constexpr std::int32_t kWrite = 1, kRead = 2; // mxfer_ directions
constexpr std::int32_t kRecordCount = 6;      // tavinf_ fact: the table's record count
constexpr std::int32_t kDeletedInScratch = -2;  // tavget_: a record deleted in the scratch
constexpr std::size_t kNameField = 1024;      // the reserved temporary name
constexpr std::size_t kPathField = 255;
constexpr std::size_t kTableField = 35;
constexpr std::size_t kOwnerField = 8;

struct Build {
  bool active = false;
  std::string tag;                  // the routine whose build this is
  std::int32_t table = 0;           // the table channel read (table input)
  qxb_sort_input reader = nullptr;  // the caller's reader (reader input)
  Channel shape;                    // descriptor, key kind, capacity, key offset
  std::int32_t file = 0;            // the plain file written
  std::int32_t words = 0;           // words of a sort record
  std::int32_t records = 0;         // the table's record count
  std::int32_t next_record = 0;     // the last record number asked of the table
  std::int32_t input = 0;           // records handed to the sort
  std::int32_t output = 0;          // entries received from the sort
  std::int32_t blocks = 0;          // nodes written
  bool raw_text = false;            // D, I, N: records read without conversion
  bool decode_error = false;        // the first key that did not decode was reported
  bool failed = false;              // a record read or a block transfer failed
  alignas(8) std::array<unsigned char, kBufferBytes> block{};
  alignas(8) std::array<unsigned char, kRecordBytes> record{};
};

Build &build() {
  static Build &b = qxb::lasting<Build>();
  return b;
}

std::array<std::int32_t, kSortArea> &sort_area() {
  static std::array<std::int32_t, kSortArea> &area = qxb::lasting<std::array<std::int32_t, kSortArea>>();
  return area;
}

void clear_block(Build &b) {
  set_brother(b.block.data(), 0);
  set_count(b.block.data(), 0);
  set_child(b.block.data(), 0, 0);
}

std::int32_t node_position(std::int32_t node) { return (node - 1) * kUnitsPerNode + 1; }

// Writes the block as node `node` (a converted copy; the block stays native).
void write_block(Build &b, std::int32_t node) {
  alignas(8) std::array<unsigned char, kBufferBytes> copy;
  std::memcpy(copy.data(), b.block.data(), kNodeBytes);
  std::int32_t st = 0;
  const std::int32_t position = node_position(node);
  tvxwrt_(&b.file, &position, copy.data(), &st);
  if (st != 0) b.failed = true;
}

// The key bytes of a sort record.
const unsigned char *sort_key(const std::int32_t *rec) {
  return reinterpret_cast<const unsigned char *>(rec + 1);
}

// The table input of the sort: records 1..count, those deleted in the
// scratch passed over; any other failed read ends the input and the build.
void table_input(Build &b, std::int32_t *rec, std::int32_t *status) {
  *status = -1;
  while (b.next_record < b.records) {
    const std::int32_t r = ++b.next_record;
    std::int32_t st = 0;
    if (b.raw_text) tavgns_(&b.table, &r, b.record.data(), &st);
    else tavget_(&b.table, &r, b.record.data(), &st);
    if (st == kDeletedInScratch) continue;
    if (st != 0) {
      b.failed = true;
      return;
    }
    rec[0] = r;
    std::memcpy(rec + 1, b.record.data() + b.shape.descriptor[0] - 1, width(b.shape));
    ++b.input;
    *status = 0;
    return;
  }
}

void reader_input(const std::int32_t *context, std::int32_t *rec, std::int32_t *status) {
  Build &b = build();
  *status = -1;
  if (!b.active || b.reader == nullptr) return;
  b.reader(context, rec, status);
  if (*status == 0) ++b.input;
}

// The number a key of a numeric item compares as; a key of kind 5 that does
// not decode is reported once per build.
double sort_number(Build &b, const std::int32_t *rec) {
  const Channel &c = b.shape;
  if (c.key_kind != kKindDecode || c.descriptor[2] == qxf::tav::kTypeFloat)
    return key_number(c, sort_key(rec), rec[0], 0, b.tag);
  const std::array<std::int32_t, 4> d = {5, width(c), c.descriptor[2], c.descriptor[3]};
  const std::int32_t reclen = 4 * b.words;
  std::array<char, kMaxKeyWidth> text;
  double number = 0.0;
  std::int32_t st = 0;
  tavdec_(rec, &reclen, d.data(), &number, text.data(), &st, text.size());
  if (st != 0 && !b.decode_error) {
    b.decode_error = true;
    msg::tag(b.tag);
    msg::nonfatal("Error decoding TAVO item");
  }
  return number;
}

// Runs the sort over the sort area with the given input.
void run_sort(std::int32_t words, qxb_sort_input input) {
  std::int32_t *area = sort_area().data();
  const std::int32_t c = (kSortArea - 2 * words) / (words + 1);
  srtfil_(&words, &c, area + 2 * words, area + 2 * words + c, area, area + words, input, cixsrt_,
          wixsrt_);
}

// The levels above the leaves, from nodes first..last of the level below;
// false when the tree would need a ninth level.
bool upper_levels(Build &b, std::int32_t first, std::int32_t last) {
  const Channel &c = b.shape;
  alignas(8) std::array<unsigned char, kBufferBytes> child_node;
  for (int height = 1; last > first; ++height) {
    if (height + 1 > kMaxLevels) return false;
    const std::int32_t level_first = b.blocks + 1;
    clear_block(b);
    unsigned char *blk = b.block.data();
    for (std::int32_t j = first; j <= last && !b.failed; ++j) {
      int n = count(blk) + 1;
      set_child(blk, n - 1, j);
      set_count(blk, n);
      if (n > c.max) {
        set_count(blk, c.max);
        ++b.blocks;
        set_brother(blk, j != last ? b.blocks + 1 : 0);
        write_block(b, b.blocks);
        clear_block(b);
        set_count(blk, 1);
        set_child(blk, 0, j);
        n = 1;
      }
      std::int32_t st = 0;
      const std::int32_t position = node_position(j);
      tvxrd_(&b.file, &position, child_node.data(), &st);
      if (st != 0 || count(child_node.data()) < 1) {
        b.failed = true;
        break;
      }
      std::memcpy(key(c, blk, n), key(c, child_node.data(), count(child_node.data())), width(c));
    }
    if (b.failed) return true;
    set_count(blk, count(blk) - 1);
    if (count(blk) > 0) {
      ++b.blocks;
      set_brother(blk, 0);
      write_block(b, b.blocks);
    }
    first = level_first;
    last = b.blocks;
  }
  return true;
}

// Removes a plain file, if there is one.
void remove_file(const std::string &path) {
  if (path.empty()) return;
  std::int32_t st = 0;
  mdelet_(path.data(), &st, path.size());
}

// The file of a build and its end: closed, and either renamed over the path
// or removed together with any file at the path.  The build state is
// released on every path, a fatal error inside the sort included.
struct Output {
  Build &b;
  std::string path;
  std::string temp;
  bool keep = false;
  ~Output() {
    if (b.file != 0) mclose_(&b.file);
    b.file = 0;
    b.active = false;
    if (keep) return;
    remove_file(temp);
    remove_file(path);
  }
  // Renames the complete file over the path.
  bool commit() {
    mclose_(&b.file);
    b.file = 0;
    std::int32_t st = 0;
    mrenam_(temp.data(), path.data(), &st, temp.size(), path.size());
    if (st != 0) return false;
    keep = true;
    return true;
  }
};

// The build from step 2 on: status 0 built (or nothing to index), -1 failed.
std::int32_t run_build(const char *path, std::size_t path_len, const std::int32_t *descriptor,
                       bool table_input_used, bool decode_error_fails, std::string_view tag) {
  Build &b = build();
  Output out{b, std::string(path, path_len), {}};
  if (!indexable(descriptor) || descriptor[0] < 1 ||
      descriptor[0] - 1 + descriptor[1] > kRecordBytes)
    return -1;
  b.active = true;
  b.tag = std::string(tag);
  set_up(b.shape, descriptor);
  b.words = (descriptor[1] + 3) / 4 + 1;
  b.next_record = b.input = b.output = b.blocks = 0;
  b.decode_error = b.failed = false;
  const std::int32_t type = descriptor[2];
  b.raw_text = type == qxf::tav::kTypeDate || type == qxf::tav::kTypeInt ||
               type == qxf::tav::kTypeNum;
  clear_block(b);
  std::array<char, kNameField> name;
  std::int32_t st = 0;
  gennam2_(path, "IX", name.data(), &st, path_len, 2, name.size());
  if (st != 0) return -1;
  out.temp = std::string(qxb::trim_field(name.data(), name.size()));
  mcreat_(&b.file, out.temp.data(), &st, out.temp.size());
  if (st != 0) {
    b.file = 0;
    return -1;
  }
  if (table_input_used) tvxsrt_(&b.words);
  else snxsrt_(&b.words, b.reader);
  if (b.failed || (b.decode_error && decode_error_fails)) return -1;
  if (count(b.block.data()) > 0) {
    set_brother(b.block.data(), 0);
    write_block(b, ++b.blocks);
  }
  if (b.blocks == 0) return 0;  // nothing indexed: no file
  if (!upper_levels(b, 1, b.blocks)) {
    msg::tag(tag);
    msg::nonfatal("Too many MTREE levels");
    return -1;
  }
  if (b.failed || !out.commit()) return -1;
  return 0;
}

// tvxit_ and tvxit2_: the table given in its three parts.
std::int32_t build_by_name(const char *table, std::size_t table_len, const char *dir,
                           std::size_t dir_len, const char *owner, std::size_t owner_len,
                           const char *item, std::size_t item_len, bool report_empty) {
  const std::string_view table_name = qxb::trim_field(table, table_len);
  std::int32_t flag = 0;
  tavexf_(table, dir, owner, &flag, table_len, dir_len, owner_len);
  if (flag == 0) {
    msg::tag("TVXIT");
    msg::text(table_name);
    msg::nonfatal("File %1% not found");
    return -1;
  }
  const std::int32_t read_only = 1;
  std::int32_t ch = 0, records = 0, reclen = 0, st = 0;
  tavopn_(table, dir, owner, &read_only, &ch, &records, &reclen, &st, table_len, dir_len,
          owner_len);
  if (st != 0) {
    msg::tag("TVXIT");
    msg::text(table_name);
    msg::nonfatal("Error opening file %1%");
    return st;
  }
  struct Close {
    std::int32_t ch;
    ~Close() { tavcls_(&ch); }
  } close{ch};
  if (report_empty && records <= 0) {
    msg::tag("TVXIT");
    msg::text(table_name);
    msg::inform("File %1% contains no records");
    return 0;
  }
  std::array<std::int32_t, 4> d{};
  std::int32_t kind = 0;
  tavexi_(&ch, item, d.data(), &kind, item_len);
  const std::int32_t found = kind % 100;
  if (found != 1 && found != 2) {
    msg::tag("TVXIT");
    msg::text(qxb::trim_field(item, item_len));
    msg::nonfatal("Item %1% not found");
    return -2;
  }
  std::int32_t ordinal = 0;
  tavord_(&ch, d.data(), &ordinal);
  std::string path(kPathField, ' ');
  tavxnm_(&ch, &ordinal, path.data(), path.size());
  const std::string_view p = qxb::trim_field(path.data(), path.size());
  tvxitm_(p.data(), &ch, d.data(), &st, p.size());
  if (st != 0) {
    msg::tag("TVXIT");
    msg::nonfatal("Error building index");
    return -3;
  }
  return 0;
}

}  // namespace

// ---- the sort's callbacks and starters ------------------------------------------

void rixsrt_(const int32_t * /*context*/, int32_t *record, int32_t *status) {
  Build &b = build();
  *status = -1;
  if (!b.active || b.reader != nullptr) return;
  table_input(b, record, status);
}

// -1 when a sorts first, 1 when after, 0 only for the same record number.
int32_t cixsrt_(const int32_t *a, const int32_t *b) {
  Build &s = build();
  int cmp = 0;
  if (s.shape.key_kind == kKindB4) {
    cmp = a[1] < b[1] ? -1 : a[1] > b[1] ? 1 : 0;
  } else if (s.shape.key_kind == kKindText) {
    cmp = chrcol_(reinterpret_cast<const char *>(sort_key(a)),
                  reinterpret_cast<const char *>(sort_key(b)), width(s.shape), width(s.shape));
  } else {
    const double x = sort_number(s, a), y = sort_number(s, b);
    cmp = x < y ? -1 : x > y ? 1 : 0;
  }
  if (cmp != 0) return cmp;
  return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0;
}

void wixsrt_(const int32_t * /*context*/, int32_t *record) {
  Build &b = build();
  if (!b.active || b.failed) return;
  const Channel &c = b.shape;
  unsigned char *blk = b.block.data();
  ++b.output;
  const int n = count(blk) + 1;
  set_count(blk, n);
  set_child(blk, n, record[0]);
  std::memcpy(key(c, blk, n), sort_key(record), width(c));
  if (n == c.max) {
    ++b.blocks;
    set_brother(blk, b.output < b.input ? b.blocks + 1 : 0);
    write_block(b, b.blocks);
    clear_block(b);
  }
}

void tvxsrt_(const int32_t *record_words) {
  qxf::entry([&] {
    if (build().active) run_sort(*record_words, rixsrt_);
  });
}

void snxsrt_(const int32_t *record_words, qxb_sort_input reader) {
  qxf::entry([&] {
    Build &b = build();
    if (!b.active || reader == nullptr) return;
    b.reader = reader;
    run_sort(*record_words, reader_input);
  });
}

// ---- block transfer -----------------------------------------------------------------

void tvxwrt_(const int32_t *file, const int32_t *position, void *block, int32_t *status) {
  qxf::entry([&] {
    auto *b = static_cast<unsigned char *>(block);
    const Channel &c = build().shape;
    const std::int32_t n = std::clamp(count(b), 0, c.max);
    node_to_file(c, b, n, *file);
    mxfer_(file, &kWrite, position, &kUnitsPerNode, b, status);
    node_from_file(c, b, *file);  // back to native by the same n
  });
}

void tvxrd_(const int32_t *file, const int32_t *position, void *block, int32_t *status) {
  qxf::entry([&] {
    auto *b = static_cast<unsigned char *>(block);
    mxfer_(file, &kRead, position, &kUnitsPerNode, b, status);
    if (*status == 0 && node_from_file(build().shape, b, *file) != 0) *status = kBadNode;
  });
}

// ---- builds ---------------------------------------------------------------------------

void tvxitm_(const char *path, const int32_t *channel, const int32_t *descriptor, int32_t *status,
             size_t path_len) {
  qxf::entry([&] {
    *status = -1;
    Build &b = build();
    if (b.active) return;  // builds cannot overlap
    const std::int32_t records = tavinf_(channel, &kRecordCount);
    if (records <= 0) {
      remove_file(std::string(path, path_len));
      *status = 0;
      return;
    }
    b.table = *channel;
    b.reader = nullptr;
    b.records = records;
    *status = run_build(path, path_len, descriptor, true, true, "TVXITM");
    if (*status == 0) qxf::idx::note_build(*channel, descriptor, std::string_view(path, path_len));
  });
}

void tvxspe_(const char *path, const int32_t *descriptor, const int32_t * /*count*/,
             qxb_sort_input reader, int32_t *status, size_t path_len) {
  qxf::entry([&] {
    *status = -1;
    Build &b = build();
    if (b.active || reader == nullptr) return;
    b.table = 0;
    b.reader = reader;
    b.records = 0;
    *status = run_build(path, path_len, descriptor, false, false, "TVXSPE");
    b.reader = nullptr;
  });
}

void tvxit_(const char *table_path, const char *item, size_t table_path_len, size_t item_len) {
  qxf::entry([&] {
    std::string dir(kPathField, ' '), owner(kOwnerField, ' '), table(kTableField, ' ');
    tavpth_(table_path, dir.data(), owner.data(), table.data(), table_path_len, dir.size(),
            owner.size(), table.size());
    build_by_name(table.data(), table.size(), dir.data(), dir.size(), owner.data(), owner.size(),
                  item, item_len, true);
  });
}

void tvxit2_(const char *table, const char *dir, const char *owner, const char *item,
             int32_t *status, size_t table_len, size_t dir_len, size_t owner_len, size_t item_len) {
  qxf::entry([&] {
    *status = -1;
    *status = build_by_name(table, table_len, dir, dir_len, owner, owner_len, item, item_len,
                            false);
  });
}

// ---- value-argument entries -------------------------------------------------------------

int32_t tvxitmC(const char *path, int32_t channel, const int32_t *descriptor) {
  int32_t status = -1;
  qxf::twin::call(&tvxitm_, path, channel, descriptor, &status);
  return status;
}

int32_t tvxspeC(const char *path, const int32_t *descriptor, int32_t count, qxb_sort_input reader) {
  int32_t status = -1;
  qxf::twin::call(&tvxspe_, path, descriptor, count, reader, &status);
  return status;
}

int32_t tvxit2C(const char *table, const char *dir, const char *owner, const char *item) {
  int32_t status = -1;
  qxf::twin::call(&tvxit2_, table, dir, owner, item, &status);
  return status;
}
