// Shapefile units and files: the unit table SHPSYS (shp_units.hpp) and the
// file-level routines, opening a shapefile for reading together with the
// field list of its attribute table, creating one, closing, counting,
// flushing, and copying, renaming, deleting and testing the existence of
// a shapefile's files.
//
// State: the two units of SHPSYS.  A unit holds the variable-record channel
// of its main file; the base library keeps that file in the published
// shapefile layout with its index file, so these routines see only the
// 10-word header (version, shape type, box; little-endian) and the records'
// contents.  The attribute table ".dbf" is read through the one dBASE
// reader of the process, which shpopn_ leaves open on the table for the
// attribute reads.  Fixed limits: 2 units; 255 rows in a unit's field
// table (a table with more fields gives its first 255); the version 1000,
// the only one written or accepted.
//
// New files get lower-case extensions (".shp", ".shx", ".dbf"); opening and
// the existence tests find the files whatever the case of their names.
#include "exchange/shp_units.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "exchange/dbf_reader.hpp"
#include "frame/entry.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxbase/strings.h"
#include "qxbase/vfile.h"
#include "qxfeat/exchange.h"

namespace qxf::shp {
namespace {

constexpr std::size_t kPathChars = 255;  // path fields passed to qxbase
constexpr int32_t kModeCreated = 2;      // state of a unit made by shpcre_

constexpr std::string_view kNoUnit = "No free SHPSYS file units.";
constexpr std::string_view kBadExtension =
    "\".shp\" is the only legal extension for for shape files.";

std::array<Unit, kUnits> &units() {
  static std::array<Unit, kUnits> &t = qxb::lasting<std::array<Unit, kUnits>>();
  return t;
}

using Path = std::array<char, kPathChars>;

std::string text_of(const Path &p) {
  return std::string(qxb::trim_field(p.data(), p.size()));
}

// The name with its extension replaced by ext (given without the dot);
// empty when the name is, or when the result does not fit a path field.
std::string with_extension(std::string_view name, std::string_view ext) {
  if (name.empty()) return {};
  Path out;
  eextnd_(name.data(), ext.data(), out.data(), name.size(), ext.size(), out.size());
  return text_of(out);
}

void nonfatal(const char *tag, std::string_view text, std::string_view param = {}) {
  mesrtn_(tag, std::strlen(tag));
  if (!param.empty()) {
    const int32_t flag = 0;
    meschr_(param.data(), &flag, param.size());
  }
  const int32_t number = -1;
  nonftl_(text.data(), &number, text.size());
}

bool exists_v(const std::string &path) {
  int32_t e = 0;
  vexist_(path.data(), &e, path.size());
  return qxb::is_true(e);
}

bool exists_i(const std::string &path) {
  return iexist_(path.data(), path.size()) == 0;
}

// The header of an open main file, converted to native order.
void read_header(int32_t channel, int32_t &version, int32_t &type, Box &box) {
  std::array<int32_t, kHeaderWords> h{};
  vheadr_(&channel, h.data(), &kHeaderWords);
  const int32_t two = 2, four = 4;
  swi4ln_(h.data(), &two);
  swd8ln_(h.data() + 2, &four);
  version = h[0];
  type = h[1];
  std::memcpy(&box.xmin, h.data() + 2, 8);
  std::memcpy(&box.ymin, h.data() + 4, 8);
  std::memcpy(&box.xmax, h.data() + 6, 8);
  std::memcpy(&box.ymax, h.data() + 8, 8);
}

void write_header(const Unit &u) {
  std::array<int32_t, kHeaderWords> h{};
  h[0] = u.version;
  h[1] = u.shape_type;
  std::memcpy(h.data() + 2, &u.extent.xmin, 8);
  std::memcpy(h.data() + 4, &u.extent.ymin, 8);
  std::memcpy(h.data() + 6, &u.extent.xmax, 8);
  std::memcpy(h.data() + 8, &u.extent.ymax, 8);
  const int32_t two = 2, four = 4;
  swi4nl_(h.data(), &two);
  swd8nl_(h.data() + 2, &four);
  vheadw_(&u.channel, h.data(), &kHeaderWords);
}

// What a main file is: 0 it exists, opens and has version 1000; 1 it is
// missing or does not open; 2 its version is another.
int probe(const std::string &main) {
  if (!exists_v(main)) return 1;
  int32_t ch = 0, type_code = 0, second = 0, st = 0;
  const int32_t read_only = 1, constant = 2;
  vopen_(&ch, main.data(), &type_code, &read_only, &constant, &second, &st, main.size());
  if (st != 0) return 1;
  int32_t version = 0, type = 0;
  Box box;
  read_header(ch, version, type, box);
  vclose_(&ch);
  return version == kVersion ? 0 : 2;
}

// The first free unit number, 0 when both are taken.
int32_t free_unit() {
  for (int32_t i = 1; i <= kUnits; ++i)
    if (units()[std::size_t(i - 1)].state == 0) return i;
  return 0;
}

// Makes the unit's two growable arrays; false when memory is exhausted.
bool make_arrays(Unit &u) {
  try {
    u.ints.reserve(64);
    u.xy.reserve(1024);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

void keep_name(Unit &u, std::string_view name) {
  u.name.fill(' ');
  std::copy_n(name.begin(), std::min(name.size(), u.name.size()), u.name.begin());
}

// The work name of a new main file: a name the base library reserves
// beside it (the work files add ".shp" and ".shx"); empty when none.
std::string work_name(const std::string &main) {
  char name[QXB_PATH_BUFFER] = {};
  return gennam2C(main.c_str(), ".qxshp", name) == 0 ? std::string(name) : std::string();
}

void remove_named(const std::string &path) {
  if (path.empty()) return;
  int32_t st = 0;
  adelet_(path.data(), &st, path.size());
}

// Removes the work files and the reserved name.
void discard_work(const std::string &work) {
  for (const char *ext : {".shp", ".shx", ""}) remove_named(work + ext);
}

// The work files take the target's names, the index first: a main file of
// the target's name is only ever seen whole, with its own index or none.
bool publish(const std::string &work, const std::string &target) {
  const std::string index = with_extension(target, "shx");
  const bool ok = mrenamC((work + ".shx").c_str(), index.c_str()) == 0 &&
                  mrenamC((work + ".shp").c_str(), target.c_str()) == 0;
  if (ok) remove_named(work);
  return ok;
}

// A write of the file failed: it keeps its first `kept` shapes.
void short_file(const std::string &main, int32_t kept) {
  mesrtn_("SHPCLS", 6);
  const int32_t flag = 0, number = -1;
  meschr_(main.data(), &flag, main.size());
  mesint_(&kept);
  constexpr std::string_view text = "Error writing shape file %1%: it keeps its first %2% shapes.";
  nonftl_(text.data(), &number, text.size());
}

// Copies (copy true) or renames the files of shapefile F to T.
void transfer(std::string_view from, std::string_view to, bool copy, int32_t *status) {
  const std::string main = with_extension(from, "shp");
  const int p = probe(main);
  if (p == 1) return void(*status = -2);
  if (p == 2) return void(*status = -4);
  const std::string target = copy ? stem_of(to) : std::string(to);
  const std::string t_main = with_extension(target, "shp"), t_table = with_extension(target, "dbf"),
                    t_index = with_extension(target, "sbn");
  // A target name that does not fit its path fields names no file: the
  // main file cannot be copied or renamed there, and nothing is touched.
  if (t_main.empty() || t_table.empty() || t_index.empty()) return void(*status = -3);
  if (exists_v(t_main)) return void(*status = -5);
  if (exists_i(t_table)) return void(*status = -6);
  if (exists_v(t_index)) return void(*status = -7);
  int32_t st = 0;
  if (copy)
    vcopy_(main.data(), t_main.data(), &st, main.size(), t_main.size());
  else
    vrenam_(main.data(), t_main.data(), &st, main.size(), t_main.size());
  if (st != 0) return void(*status = -3);
  const std::string table = with_extension(from, "dbf"), index = with_extension(from, "sbn");
  if (exists_i(table)) {
    if (copy)
      icopy_(table.data(), t_table.data(), &st, table.size(), t_table.size());
    else
      irenam_(table.data(), t_table.data(), &st, table.size(), t_table.size());
  }
  if (exists_v(index)) {
    if (copy)
      vcopy_(index.data(), t_index.data(), &st, index.size(), t_index.size());
    else
      vrenam_(index.data(), t_index.data(), &st, index.size(), t_index.size());
  }
  *status = 0;
}

}  // namespace

// The name's directory joined with its name without the extension; empty
// when the name does not fit a path field or names no file (a part that
// does not fit comes back blank, and the join of what is left would name
// another place, the directory itself).
std::string stem_of(std::string_view name) {
  if (name.empty() || name.size() > kPathChars) return {};
  Path dir, base, joined;
  edir_(name.data(), dir.data(), name.size(), dir.size());
  enames_(name.data(), base.data(), name.size(), base.size());
  const std::string d = text_of(dir), b = text_of(base);
  if (b.empty()) return {};
  ejoin_(d.data(), b.data(), joined.data(), d.size(), b.size(), joined.size());
  return text_of(joined);
}

// True when the name's extension, upper-cased, is ".SHP" or blank.
bool legal_extension(std::string_view name) {
  Path ext;
  eextsns_(name.data(), ext.data(), name.size(), ext.size());
  chrcas_(ext.data(), ext.size());
  const std::string e = text_of(ext);
  return e.empty() || e == ".SHP";
}

Unit *unit(int32_t u) {
  return u >= 1 && u <= kUnits ? &units()[std::size_t(u - 1)] : nullptr;
}

Unit *open_unit(const int32_t *u) {
  Unit *p = u != nullptr ? unit(*u) : nullptr;
  return p != nullptr && p->state != 0 ? p : nullptr;
}

void reset(Unit &u) {
  u = Unit{};
  u.name.fill(' ');
}

}  // namespace qxf::shp

using namespace qxf::shp;

extern "C" {

void shpini_(void) {
  qxf::entry([] {
    for (int32_t i = 1; i <= kUnits; ++i) reset(*unit(i));
  });
}

void shpopn_(int32_t *unit_out, const char *name, const int32_t *mode, int32_t *shape_type,
             double *extent, int32_t *field_count, char *field_names, int32_t *descriptors,
             int32_t *status, size_t name_len, size_t field_name_len) {
  qxf::entry([&] {
    *status = 0;
    const int32_t n = free_unit();
    *unit_out = n;
    if (n == 0) {
      nonfatal("SHPOPN", kNoUnit);
      *status = -1;
      return;
    }
    Unit &u = *unit(n);
    const std::string_view given = qxb::trim_field(name, name_len);
    const std::string main = with_extension(given, "shp");
    if (main.empty() || !exists_v(main)) return void(*status = -1);
    int32_t ch = 0, type_code = 0, second = 0, st = 0;
    const int32_t constant = 2;
    vopen_(&ch, main.data(), &type_code, mode, &constant, &second, &st, main.size());
    if (st != 0) return void(*status = -1);
    int32_t version = 0, type = 0;
    Box extent_read;
    read_header(ch, version, type, extent_read);
    if (version != kVersion) {
      vclose_(&ch);
      return void(*status = -2);
    }
    reset(u);
    keep_name(u, given);
    u.state = *mode;
    if (u.state == 0) u.state = 1;  // mode 0 reads; the unit must not look free
    u.channel = ch;
    u.version = version;
    u.shape_type = type;
    u.extent = extent_read;
    u.record = 1;
    u.record_type = type;
    if (!make_arrays(u)) {
      vclose_(&ch);
      reset(u);
      return void(*status = -3);
    }
    *shape_type = type;
    u.extent.put(extent);
    *field_count = 0;
    for (int i = 0; i < kFields; ++i) {
      qxb::blank_field(field_names + std::size_t(i) * field_name_len, field_name_len);
      std::fill_n(descriptors + i * 5, 5, 0);
    }

    const std::string table = with_extension(given, "dbf");
    if (!exists_i(table)) return;
    dbsrop_(table.data(), &st, table.size());
    if (st != 0) return void(*status = -4);
    u.reader_open = qxf::dbf::reader_opens();
    int32_t records = 0, header_length = 0, record_length = 0;
    dbsrhd_(&records, &header_length, &record_length, &st);
    if (st < 0) return void(*status = -5);
    const int32_t count = std::clamp((header_length - 32) / 32, 0, kFields);
    for (int32_t i = 1; i <= count; ++i) {
      std::array<char, kFieldNameChars> fname;
      fname.fill(' ');
      std::array<int32_t, 5> d{};
      const int32_t k = i - 1;
      dbsrim_(&k, fname.data(), d.data(), &st, fname.size());
      if (st < 0) return void(*status = -6);
      chrcas_(fname.data(), fname.size());
      d[0] = i;
      u.field_table[std::size_t(k)] = d;
      qxb::put_field(field_names + std::size_t(k) * field_name_len, field_name_len,
                     qxb::trim_field(fname.data(), fname.size()));
      std::copy(d.begin(), d.end(), descriptors + k * 5);
    }
    u.fields = count;
    u.record_length = record_length;
    *field_count = count;
  });
}

void shpcre_(int32_t *unit_out, const char *name, const int32_t *shape_type, const void *,
             const void *, const void *, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    *status = 0;
    const std::string_view given = qxb::trim_field(name, name_len);
    if (!legal_extension(given)) {
      nonfatal("SHPCRE", kBadExtension);
      return void(*status = -1);
    }
    const std::string path = stem_of(given);
    const int32_t n = free_unit();
    *unit_out = n;
    if (n == 0) {
      nonfatal("SHPCRE", kNoUnit);
      return void(*status = -1);
    }
    const std::string main = with_extension(path, "shp");
    if (!main.empty() && exists_v(main)) {
      nonfatal("SHPCRE", "Shape file %1% already exists.", main);
      return void(*status = -2);
    }
    // Written under a work name beside it; shpcls_ gives the files their
    // names, so that no shapefile of that name is seen before it is whole.
    // A name that does not fit its path fields gives no path: it is not
    // created, neither there nor anywhere else.
    const std::string work = main.empty() ? std::string() : work_name(main);
    const std::string work_main = work + ".shp";
    int32_t ch = 0, st = -3;
    const int32_t type_code = 0, access = 1, keep = 2, constant = 2, fixed = 0;
    if (!work.empty())
      vcreat_(&ch, work_main.data(), &type_code, &access, &keep, &constant, &fixed, &st,
              work_main.size());
    if (st != 0) {
      remove_named(work);
      nonfatal("SHPCRE", "Unable to create %1%.", main.empty() ? std::string(given) : main);
      return void(*status = -3);
    }
    Unit &u = *unit(n);
    reset(u);
    keep_name(u, main);
    u.target = main;
    u.work = work;
    u.state = kModeCreated;
    u.channel = ch;
    u.version = kVersion;
    u.shape_type = *shape_type;
    u.record = 0;
    u.record_type = *shape_type;
    if (!make_arrays(u)) {
      vclose_(&ch);
      discard_work(work);
      reset(u);
      return void(*status = -4);
    }
    write_header(u);
  });
}

void shpcls_(const int32_t *unit_in) {
  qxf::entry([&] {
    Unit *u = open_unit(unit_in);
    if (u == nullptr) return;
    if (u->pending) (void)write_shape(*u);
    if (u->state == kModeCreated) write_header(*u);
    const int32_t ch = u->channel;
    const std::string target = u->target, work = u->work;
    // The dBASE reader is left on this unit's .dbf until the unit closes,
    // unless another open has taken it since.
    if (u->reader_open != 0 && u->reader_open == qxf::dbf::reader_opens()) dbsrie_();
    reset(*u);
    int32_t kept = 0, st = 0;
    vclosq_(&ch, &kept, &st);
    if (work.empty()) {
      if (st != 0) short_file(target, kept);
      return;
    }
    if (!publish(work, target)) {
      discard_work(work);
      nonfatal("SHPCLS", "Unable to create %1%.", target);
      return;
    }
    if (st != 0) short_file(target, kept);
  });
}

void shpcnt_(const int32_t *unit_in, int32_t *count) {
  qxf::entry([&] {
    *count = 0;
    if (const Unit *u = open_unit(unit_in)) vnrec_(&u->channel, count);
  });
}

void shpfsh_(const int32_t *unit_in) {
  qxf::entry([&] {
    if (const Unit *u = open_unit(unit_in)) vflush_(&u->channel);
  });
}

void shpcpy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    const std::string_view t = qxb::trim_field(to, to_len);
    if (!legal_extension(t)) {
      nonfatal("SHPCPY", kBadExtension);
      return void(*status = -3);
    }
    transfer(qxb::trim_field(from, from_len), t, true, status);
  });
}

void shpren_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    transfer(qxb::trim_field(from, from_len), qxb::trim_field(to, to_len), false, status);
  });
}

void shpdel_(const char *name, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    const std::string_view given = qxb::trim_field(name, name_len);
    const std::string main = with_extension(given, "shp");
    const int p = probe(main);
    if (p != 0) return void(*status = p == 1 ? -1 : -2);
    int32_t st = 0;
    vdelet_(main.data(), &st, main.size());
    if (st != 0) return void(*status = -1);
    const std::string table = with_extension(given, "dbf"), index = with_extension(given, "sbn");
    if (exists_i(table)) idelet_(table.data(), &st, table.size());
    if (exists_v(index)) vdelet_(index.data(), &st, index.size());
    *status = 0;
  });
}

void shpexi_(const char *name, int32_t *main_exists, int32_t *table_exists, int32_t *index_exists,
             size_t name_len) {
  qxf::entry([&] {
    *main_exists = *table_exists = *index_exists = 0;
    const std::string_view given = qxb::trim_field(name, name_len);
    if (probe(with_extension(given, "shp")) != 0) return;
    *main_exists = -1;
    *table_exists = qxb::logical(exists_i(with_extension(given, "dbf")));
    *index_exists = qxb::logical(exists_v(with_extension(given, "sbn")));
  });
}

}  // extern "C"
