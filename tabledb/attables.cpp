// Coverage attribute tables: the TAVO table of a coverage's feature class
// whose data file is the class file itself, so that the table is external
// and its records travel with the coverage.
//
// Each table type begins with its standard items (kAttributeTypes): the
// floating ones in the coverage's precision (4 bytes, output width 12 and 3
// decimals in single precision; 8, 18 and 5 in double), a section table's
// four measures always in 4 bytes, binary integers of 4 bytes with output
// width 5, and the two identifier items named after the coverage (types
// 6, 7, 8 and 11: after the subclass).  A template table carries its further
// items over; its redefined items after the break item move with the
// standard items, so that a single-precision template shapes a
// double-precision table.
//
// Moving a class file (rename with a coverage, restore of a saved table)
// renames over the target, never deletes it first, and the directory entry
// changes before the files do; every check that could refuse the operation
// comes before anything is changed.
//
// State: none.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxbase/strings.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"
#include "tabledb/hooks.hpp"
#include "tabledb/attables.hpp"
#include "tabledb/channels.hpp"
#include "tabledb/storage.hpp"
#include "tabledb/storage_base.hpp"
#include "tabledb/storage_routines.hpp"

namespace qxf::tav::attr {

constexpr std::int32_t kDoubleOffset = 1000;  // file code of the double-precision TIC and BND
constexpr std::int32_t kNoBreak = 0;
constexpr std::int32_t kNoThreshold = 4097;   // past every start: no redefined item moves
constexpr std::int32_t kCoverDirCode = 0;     // aname_: the coverage directory
constexpr char kTempDataPrefix[] = "TQP";     // temporary tables' data files
constexpr std::int32_t kBinaryWidth = 4;
constexpr std::int32_t kBinaryOutput = 5;

// How a standard item is made.
enum class Kind : std::uint8_t {
  kFloat,   // floating, the coverage's precision
  kFloat4,  // floating of 4 bytes whatever the precision
  kBinary,  // binary integer of 4 bytes
  kNumber,  // the identifier number item ("#"), binary
  kId,      // the identifier ID item ("-ID"), binary
};

struct StdItem {
  std::string_view name;  // empty for the identifier items
  Kind kind;
};

constexpr int kMaxStdItems = 8;

struct AttributeType {
  std::int32_t type;
  std::int32_t file_code;        // the class file (fname_)
  bool double_offset;            // +1000 in a double-precision coverage
  bool subclass_ids;             // identifier items named after the subclass
  std::int32_t break_item;       // first item that redefined template items follow
  int count;                     // standard items
  std::array<StdItem, kMaxStdItems> items;
};

constexpr StdItem kNum{{}, Kind::kNumber};
constexpr StdItem kId{{}, Kind::kId};

// The table types of coverage attribute tables with their standard items.
constexpr std::array<AttributeType, 10> kAttributeTypes{{
    {1, 18, false, false, 3, 4, {{{"AREA", Kind::kFloat}, {"PERIMETER", Kind::kFloat}, kNum, kId}}},
    {2, 19, false, false, 6, 7,
     {{{"FNODE#", Kind::kBinary}, {"TNODE#", Kind::kBinary}, {"LPOLY#", Kind::kBinary},
       {"RPOLY#", Kind::kBinary}, {"LENGTH", Kind::kFloat}, kNum, kId}}},
    {3, 18, false, false, 3, 4, {{{"AREA", Kind::kFloat}, {"PERIMETER", Kind::kFloat}, kNum, kId}}},
    {4, 20, false, false, kNoBreak, 3, {{{"ARC#", Kind::kBinary}, kNum, kId}}},
    {5, 3, true, false, 4, 3,
     {{{"IDTIC", Kind::kBinary}, {"XTIC", Kind::kFloat}, {"YTIC", Kind::kFloat}}}},
    {6, 76, false, true, kNoBreak, 2, {{kNum, kId}}},
    {7, 72, false, true, kNoBreak, 8,
     {{{"ROUTELINK#", Kind::kBinary}, {"ARCLINK#", Kind::kBinary}, {"F-MEAS", Kind::kFloat4},
       {"T-MEAS", Kind::kFloat4}, {"F-POS", Kind::kFloat4}, {"T-POS", Kind::kFloat4}, kNum, kId}}},
    {8, 73, false, true, kNoBreak, 2, {{kNum, kId}}},
    {11, 91, false, true, 3, 4, {{{"AREA", Kind::kFloat}, {"PERIMETER", Kind::kFloat}, kNum, kId}}},
    {12, 7, true, false, 5, 4,
     {{{"XMIN", Kind::kFloat}, {"YMIN", Kind::kFloat}, {"XMAX", Kind::kFloat},
       {"YMAX", Kind::kFloat}}}},
}};

// The class file of the value attribute table (type 103), which has no
// standard items.
constexpr std::int32_t kVatType = 103;
constexpr std::int32_t kVatFileCode = 71;

namespace {

const AttributeType *find_type(std::int32_t type) {
  for (const AttributeType &t : kAttributeTypes)
    if (t.type == type) return &t;
  return nullptr;
}

// Position of the first identifier item, 0 when the type has none.
int id_position(const AttributeType &t) {
  for (int i = 0; i < t.count; ++i)
    if (t.items[i].kind == Kind::kNumber) return i + 1;
  return 0;
}

std::string field_text(const char *f, std::size_t n) {
  return std::string(qxb::trim_field(f, n));
}

std::int32_t info(bool direct, std::int32_t ch, std::int32_t kode) {
  return direct ? tavinf2_(&ch, &kode) : tavinf_(&ch, &kode);
}

void add_item(bool direct, std::int32_t ch, std::int32_t mode, std::string_view name,
              std::string_view alternate, std::int32_t type, std::int32_t width,
              std::int32_t output_width, std::int32_t decimals, const Carried &carried,
              std::int32_t start, std::int32_t &status) {
  char n[kItemNameLen], a[kItemNameLen], f[kItemNameLen];
  qxb::put_field(n, sizeof n, name);
  qxb::put_field(a, sizeof a, alternate);
  qxb::blank_field(f, sizeof f);
  auto call = direct ? tavadi2_ : tavadi_;
  call(&ch, &mode, n, a, f, &type, &width, &output_width, &decimals, &carried[0], &carried[1],
       &carried[2], &carried[3], &carried[4], &carried[5], &start, &status, sizeof n, sizeof a,
       sizeof f);
}

bool read_itm(std::int32_t unit, std::int32_t n, ItmRec &rec) {
  std::int32_t st = -1;
  irditm_(&unit, &rec, &kItmRecLen, &n, &st);
  return st == 0;
}

std::int32_t write_itm(std::int32_t unit, std::int32_t n, ItmRec &rec) {
  std::int32_t st = -1;
  iwtitm_(&unit, &rec, &kItmRecLen, &n, &st);
  return st;
}

[[noreturn]] void invalid_type(std::string_view tag, std::int32_t type) {
  msg::tag(tag);
  msg::number(type);
  const std::string text = "Invalid type %1% (" + std::string(tag) + ")";
  msg::fatal(text);
}

}  // namespace

const AttributeType &checked_type(std::int32_t type, std::string_view tag) {
  const AttributeType *t = find_type(type);
  if (t == nullptr) invalid_type(tag, type);
  return *t;
}

bool valid_type(std::int32_t type) {
  return find_type(type) != nullptr;
}

std::int32_t precision(std::string_view cover) {
  std::int32_t p = 0;
  ctype_(base::ptr(cover), &p, cover.size());
  return p;
}

Names names_of(std::string_view cover, std::int32_t type, std::string_view subclass) {
  Names r;
  char dir[kPathLen], owner[8], cname[kPathLen], table[35];
  tavarc_(base::ptr(cover), dir, owner, cname, cover.size(), sizeof dir, sizeof owner,
          sizeof cname);
  tavcov_(cname, &type, base::ptr(subclass), table, sizeof cname, subclass.size(), sizeof table);
  r.dir = field_text(dir, sizeof dir);
  r.owner = field_text(owner, sizeof owner);
  r.cover_name = field_text(cname, sizeof cname);
  r.table = field_text(table, sizeof table);
  return r;
}

std::int32_t class_file_code(std::int32_t type, std::int32_t prec) {
  if (type == kVatType) return kVatFileCode;
  const AttributeType *t = find_type(type);
  if (t == nullptr) return 0;
  return t->file_code + (t->double_offset && prec == 2 ? kDoubleOffset : 0);
}

std::string class_file_path(std::string_view cover, std::string_view subclass,
                            std::int32_t code) {
  char path[kPathLen];
  fname_(base::ptr(cover), base::ptr(subclass), path, &code, cover.size(), subclass.size(),
         sizeof path);
  return field_text(path, sizeof path);
}

std::array<std::string, 2> identifier_names(std::string_view cover, std::int32_t type,
                                            std::string_view subclass) {
  const AttributeType *t = find_type(type);
  const std::string_view from = t != nullptr && t->subclass_ids ? subclass : cover;
  std::array<std::string, 2> r;
  for (std::int32_t code = 1; code <= 2; ++code) {
    char item[kItemNameLen];
    fatitm_(base::ptr(from), &code, item, from.size(), sizeof item);
    r[code - 1] = field_text(item, sizeof item);
  }
  return r;
}

bool has_identifiers(std::int32_t type) {
  const AttributeType *t = find_type(type);
  return t != nullptr && id_position(*t) > 0;
}

std::int32_t identifier_position(std::int32_t type) {
  const AttributeType *t = find_type(type);
  return t != nullptr ? id_position(*t) : 0;
}

std::int32_t add_standard_items(std::int32_t ch, std::string_view cover, std::int32_t type,
                                std::string_view subclass) {
  const AttributeType &t = checked_type(type, "TAVAAI");
  const std::int32_t prec = precision(cover);
  if (prec == 0) return -1;
  const Names n = names_of(cover, type, subclass);
  const auto ids = identifier_names(n.cover_name, type, subclass);
  const std::int32_t fwidth = prec == 2 ? 8 : 4;
  for (int i = 0; i < t.count; ++i) {
    const StdItem &s = t.items[i];
    std::string name(s.name);
    std::int32_t itype = kTypeFloat, width = fwidth, outw = 0, dec = 0;
    switch (s.kind) {
      case Kind::kFloat:
        break;
      case Kind::kFloat4:
        width = 4;
        break;
      case Kind::kNumber:
      case Kind::kId:
        name = ids[s.kind == Kind::kNumber ? 0 : 1];
        [[fallthrough]];
      case Kind::kBinary:
        itype = kTypeBinary;
        width = kBinaryWidth;
        break;
    }
    if (itype == kTypeFloat) {
      outw = width == 8 ? 18 : 12;
      dec = width == 8 ? 5 : 3;
    } else {
      outw = kBinaryOutput;
      dec = -1;
    }
    std::int32_t st = 0;
    add_item(true, ch, 0, name, {}, itype, width, outw, dec, kNewItemCarried, 0, st);
    if (st != 0) return st;
  }
  return 0;
}

void carry_template(std::int32_t ch, std::int32_t templ, std::int32_t type, bool direct) {
  const AttributeType &t = *find_type(type);
  const std::int32_t c = t.count;
  const std::int32_t n = info(direct, templ, 4);
  const std::int32_t tunit = info(direct, templ, 3);
  const std::int32_t nunit = info(direct, ch, 3);

  // The standard items take the template's alternate names, and its output
  // width and decimals where the widths agree.
  for (std::int32_t i = 1; i <= c; ++i) {
    ItmRec from, to;
    if (!read_itm(tunit, i, from) || !read_itm(nunit, i, to)) continue;
    std::copy(std::begin(from.alternate), std::end(from.alternate), std::begin(to.alternate));
    if (from.width == to.width) {
      to.output_width = from.output_width;
      to.decimals = from.decimals;
    }
    write_itm(nunit, i, to);
  }

  // The template's further items follow the standard ones.
  for (std::int32_t i = c + 1; i <= n; ++i) {
    ItmRec r;
    if (!read_itm(tunit, i, r)) continue;
    std::int32_t st = 0;
    add_item(direct, ch, 0, r.item_name(), r.alternate_name(), r.type, r.width, r.output_width,
             r.decimals, carried(r), 0, st);
  }

  // Redefined items at or after the break item move by as much as the break
  // item moved.
  std::int32_t shift = 0, threshold = kNoThreshold;
  const std::int32_t b = t.break_item;
  ItmRec brk;
  if (b != kNoBreak && b <= n && read_itm(tunit, b, brk)) {
    std::int32_t new_start = brk.start;
    if (direct) {
      ItmRec mine;
      if (read_itm(nunit, b, mine)) new_start = mine.start;
    } else {
      char name[kItemNameLen];
      qxb::put_field(name, sizeof name, brk.item_name());
      std::array<std::int32_t, 4> desc{};
      std::int32_t kind = 0;
      tavexi_(&ch, name, desc.data(), &kind, sizeof name);
      if (kind != 0) new_start = desc[0];
    }
    shift = new_start - brk.start;
    threshold = brk.start;
  }
  for (std::int32_t i = n + 1;; ++i) {
    ItmRec r;
    if (!read_itm(tunit, i, r)) break;
    const std::int32_t start = r.start < threshold ? r.start : r.start + shift;
    std::int32_t st = 0;
    add_item(direct, ch, 1, r.item_name(), r.alternate_name(), r.type, r.width, r.output_width,
             r.decimals, carried(r), start, st);
  }
}

bool rename_file(const std::string &from, const std::string &to) {
  std::int32_t st = -1;
  if (!from.empty() && !to.empty()) irenam_(from.data(), to.data(), &st, from.size(), to.size());
  return st == 0;
}

bool same_file(const std::string &a, const std::string &b) {
  return !a.empty() && !b.empty() && kmpfnm_(a.data(), b.data(), a.size(), b.size()) == 0;
}

}  // namespace qxf::tav::attr

using namespace qxf::tav;
using namespace qxf::tav::attr;

namespace {

std::string_view view(const char *s, size_t n) {
  return qxb::trim_field(s != nullptr ? s : "", n);
}

// Closes a channel that a failed creation leaves open.
void close_channel(int32_t &ch) {
  if (ch > 0) tavcls_(&ch);
  ch = 0;
}

// The standard items of a table just defined, then the template's items;
// the channel is closed when the standard items cannot all be added.
int32_t shape_table(int32_t &ch, std::string_view cover, int32_t type, std::string_view sub,
                    int32_t templ, bool direct) {
  const int32_t st = add_standard_items(ch, cover, type, sub);
  if (st != 0) {
    close_channel(ch);
    return st;
  }
  if (templ != 0) carry_template(ch, templ, type, direct);
  return 0;
}

}  // namespace

void tavaai_(const int32_t *channel, const char *cover, const int32_t *type, const char *subclass,
             int32_t *status, size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    *status = add_standard_items(*channel, view(cover, cover_len), *type,
                                 view(subclass, subclass_len));
  });
}

// tavcat2_: defines the table with the engine's own definition and item
// routines (a provider of the table slots is not asked), carries the
// template over, then makes the table external on the class file.
void tavcat2_(int32_t *channel, const char *cover, const int32_t *type, const char *subclass,
              const int32_t *templ, int32_t *status, size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    checked_type(*type, "TAVCAT");
    const std::string_view cov = view(cover, cover_len);
    const std::string_view sub = view(subclass, subclass_len);
    const std::int32_t prec = precision(cov);
    if (prec == 0) {
      *status = -1;
      return;
    }
    const Names n = names_of(cov, *type, sub);
    const int32_t none = 0;
    int32_t ch = 0, st = 0;
    tavdef2_(n.table.data(), n.dir.data(), n.owner.data(), &none, &ch, &st, n.table.size(),
             n.dir.size(), n.owner.size());
    if (st != 0) {
      *channel = 0;
      *status = -2;
      return;
    }
    st = shape_table(ch, cov, *type, sub, *templ, true);
    if (st != 0) {
      *channel = 0;
      *status = st;
      return;
    }
    const std::string path = class_file_path(cov, sub, class_file_code(*type, prec));
    tavxtn_(&ch, path.data(), &st, path.size());
    if (st != 0) {
      close_channel(ch);
      *channel = 0;
      *status = st;
      return;
    }
    *channel = ch;
    *status = 0;
  });
}

// tavcst_: the same through the call-table wrappers, on a work-table name
// and a new "TQP" file of the coverage directory.  The data file is removed
// again when the table cannot be made external on it.
void tavcst_(int32_t *channel, char *table, const char *cover, const int32_t *type,
             const char *subclass, const int32_t *templ, int32_t *status, size_t table_len,
             size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    checked_type(*type, "TAVCST");
    const std::string_view cov = view(cover, cover_len);
    const std::string_view sub = view(subclass, subclass_len);
    *channel = 0;
    if (precision(cov) == 0) {
      *status = -1;
      return;
    }
    const Names n = names_of(cov, *type, sub);
    char name[kTableNameLen];
    tavtmp_(n.dir.data(), n.owner.data(), name, n.dir.size(), n.owner.size(), sizeof name);
    qxb::put_field(table, table_len, qxb::trim_field(name, sizeof name));
    const int32_t none = 0;
    int32_t ch = 0, st = 0;
    tavdef_(name, n.dir.data(), n.owner.data(), &none, &ch, &st, sizeof name, n.dir.size(),
            n.owner.size());
    if (st != 0) {
      *status = -2;
      return;
    }
    st = shape_table(ch, cov, *type, sub, *templ, false);
    if (st != 0) {
      *status = st;
      return;
    }

    const std::string pattern = base::ejoin(base::aname(cov, kCoverDirCode), "*");
    char data[kPathLen];
    gennam_(pattern.data(), kTempDataPrefix, data, pattern.size(), sizeof kTempDataPrefix - 1,
            sizeof data);
    const std::string path(qxb::trim_field(data, sizeof data));
    st = -1;
    if (!path.empty()) tavxtn_(&ch, path.data(), &st, path.size());
    if (st != 0) {
      close_channel(ch);
      if (!path.empty()) {
        std::int32_t gone = 0;
        idelet_(path.data(), &gone, path.size());
      }
      *status = st;
      return;
    }
    *channel = ch;
    *status = 0;
  });
}

void tavdat2_(const char *cover, const int32_t *type, const char *subclass, const int32_t *flag,
              int32_t *status, size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    const std::string_view cov = view(cover, cover_len);
    const Names n = names_of(cov, *type, view(subclass, subclass_len));
    if (*type == 1) {
      int32_t pal = 0;
      palexi_(base::ptr(cov), &pal, cov.size());
      if (qxb::is_true(pal) || qxf::tav::hooks.coverage_has_pff(cov)) {
        *status = -1;
        return;
      }
    }
    int32_t st = 0;
    tavers2_(n.table.data(), n.dir.data(), n.owner.data(), flag, &st, n.table.size(), n.dir.size(),
             n.owner.size());
    *status = st == 0 ? 0 : -1;
  });
}

void taveat_(const char *cover, const int32_t *type, const char *subclass, int32_t *flag,
             size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    const Names n = names_of(view(cover, cover_len), *type, view(subclass, subclass_len));
    tavexf_(n.table.data(), n.dir.data(), n.owner.data(), flag, n.table.size(), n.dir.size(),
            n.owner.size());
  });
}

// tavrat_: the checks (identifier items free, the old table there) come
// first; the directory entry is renamed, then the class file renamed over
// the new one, then the table pointed at it.  When pointing fails the class
// file goes back, so the table still reads its records.
void tavrat_(const char *old_cover, const char *old_sub, const char *new_cover,
             const char *new_sub, const int32_t *type, int32_t *status, size_t old_cover_len,
             size_t old_sub_len, size_t new_cover_len, size_t new_sub_len) {
  qxf::entry([&] {
    checked_type(*type, "TAVRAT");
    const std::string_view oc = view(old_cover, old_cover_len);
    const std::string_view os = view(old_sub, old_sub_len);
    const std::string_view nc = view(new_cover, new_cover_len);
    const std::string_view ns = view(new_sub, new_sub_len);
    const Names from = names_of(oc, *type, os);
    const Names to = names_of(nc, *type, ns);
    const bool ids = has_identifiers(*type);
    const auto new_ids = identifier_names(to.cover_name, *type, ns);

    if (ids) {
      int32_t ch = 0, st = 0;
      const int32_t mode = kModeWrite;
      tavoat_(&ch, oc.data(), type, base::ptr(os), &mode, &st, oc.size(), os.size());
      if (st != 0) {
        *status = -1;
        return;
      }
      bool taken = false;
      for (const std::string &id : new_ids) {
        char name[kItemNameLen];
        qxb::put_field(name, sizeof name, id);
        std::array<int32_t, 4> desc{};
        int32_t kind = 0;
        tavexi_(&ch, name, desc.data(), &kind, sizeof name);
        if (kind != 0) taken = true;
      }
      tavcls_(&ch);
      if (taken) {
        *status = -4;
        return;
      }
    }

    int32_t st = 0;
    const int32_t keep_real = 0;
    tavers_(to.table.data(), to.dir.data(), to.owner.data(), &keep_real, &st, to.table.size(),
            to.dir.size(), to.owner.size());
    tavrnf_(from.table.data(), to.table.data(), from.dir.data(), from.owner.data(), &st,
            from.table.size(), to.table.size(), from.dir.size(), from.owner.size());
    if (st != 0) {
      *status = -1;
      return;
    }

    const std::int32_t code = class_file_code(*type, precision(oc));
    const std::string old_file = class_file_path(oc, os, code);
    const std::string new_file = class_file_path(nc, ns, code);
    if (!rename_file(old_file, new_file)) {
      *status = -2;
      return;
    }
    rextrn_(to.table.data(), new_file.data(), from.dir.data(), from.owner.data(), &st,
            to.table.size(), new_file.size(), from.dir.size(), from.owner.size());
    if (st != 0) {
      rename_file(new_file, old_file);
      *status = -3;
      return;
    }

    if (ids) {
      int32_t ch = 0;
      const int32_t mode = kModeWrite;
      tavoat_(&ch, nc.data(), type, base::ptr(ns), &mode, &st, nc.size(), ns.size());
      if (st == 0) {
        const int32_t kode = 3;
        const std::int32_t unit = tavinf_(&ch, &kode);
        const std::int32_t first = identifier_position(*type);
        for (std::int32_t k = 0; k < 2; ++k) {
          ItmRec r;
          std::int32_t rst = -1;
          const std::int32_t n = first + k;
          irditm_(&unit, &r, &kItmRecLen, &n, &rst);
          if (rst != 0) continue;
          qxb::put_field(r.name, sizeof r.name, qxb::upper_copy(new_ids[k]));
          iwtitm_(&unit, &r, &kItmRecLen, &n, &rst);
        }
        tavcls_(&ch);
      }
    }
    *status = 0;
  });
}

// tavrst_: every check on the saved table (found, external, its path
// record read, its stored form fits) is made before the live attribute
// table is erased.  The live table's class file is kept when the saved
// table's file is renamed over it, so that a failing rename loses nothing.
void tavrst_(const char *table, const char *cover, const int32_t *type, const char *subclass,
             int32_t *status, size_t table_len, size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    if (*type != 0 && *type != kVatType && !valid_type(*type)) invalid_type("TAVRST", *type);
    const std::string_view cov = view(cover, cover_len);
    const std::string_view sub = view(subclass, subclass_len);
    const std::int32_t prec = precision(cov);
    if (prec == 0) {
      *status = -1;
      return;
    }
    const Names at = names_of(cov, *type, sub);
    const std::string class_path = class_file_path(cov, sub, class_file_code(*type, prec));
    const std::string saved =
        qxb::upper_copy(qxb::trim_field(table, std::min<size_t>(table_len, kTableNameLen)));
    const std::string dirfile = store::dir_file_path(at.dir, at.owner);

    // The saved table, looked at before anything changes.
    DirRec rec;
    std::string own, real, stored;
    {
      store::DirFile dir(dirfile, store::kRead);
      if (!dir.ok()) {
        *status = dir.status() != 0 ? dir.status() : -1;
        return;
      }
      if (saved.empty() || saved == qxb::upper_copy(at.table) || dir.search(saved, rec) <= 0) {
        *status = -10;
        return;
      }
    }
    own = store::table_file_path(rec.internal(), at.dir, store::kDataFile);
    char prec_rec[kExtPathRecLen];
    {
      base::FixedFile pf(own, kExtPathRecLen, store::kRead);
      if (!rec.is_external() || !pf.ok()) {
        *status = -20;
        return;
      }
      if (pf.read(prec_rec, 1) != 0) {
        *status = -30;
        return;
      }
    }
    real = store::resolve_stored_path(at.dir, std::string_view(prec_rec, sizeof prec_rec))
               .value_or(std::string());
    stored = store::stored_form(at.dir, class_path);
    if (real.empty()) {
      *status = -30;
      return;
    }
    if (stored.empty() || static_cast<std::int32_t>(stored.size()) > kExtPathRecLen ||
        class_path.empty()) {
      *status = -50;
      return;
    }

    // The live attribute table goes; its real file stays when it is the
    // class file, which the rename below replaces.
    int32_t flag = 0;
    tavexf_(at.table.data(), at.dir.data(), at.owner.data(), &flag, at.table.size(),
            at.dir.size(), at.owner.size());
    if (flag != 0) {
      char live_path[kPathLen];
      int32_t lst = -1;
      tavloc_(at.table.data(), at.dir.data(), at.owner.data(), live_path, &lst, at.table.size(),
              at.dir.size(), at.owner.size(), sizeof live_path);
      const std::string live = lst == 0 ? field_text(live_path, sizeof live_path) : std::string();
      const int32_t erase_real = same_file(live, class_path) ? 0 : 1;
      int32_t st = 0;
      tavers_(at.table.data(), at.dir.data(), at.owner.data(), &erase_real, &st, at.table.size(),
              at.dir.size(), at.owner.size());
      if (st != 0) {
        *status = st;
        return;
      }
    }

    // The entry takes the attribute table's name.
    {
      store::DirFile dir(dirfile, store::kReadWrite);
      if (!dir.ok()) {
        *status = dir.status() != 0 ? dir.status() : -1;
        return;
      }
      DirRec other;
      const std::int32_t recno = dir.search(saved, rec);
      if (recno <= 0 || dir.search(at.table, other) > 0) {
        *status = -10;
        return;
      }
      qxb::put_field(rec.name, sizeof rec.name, qxb::upper_copy(at.table));
      const std::int32_t st = dir.write(recno, rec);
      if (st != 0) {
        *status = st;
        return;
      }
    }

    // The real file moves to the class file and the path record follows.
    base::FixedFile check(own, kExtPathRecLen, store::kReadWrite);
    if (!check.ok()) {
      *status = -50;
      return;
    }
    check.close();
    if (!rename_file(real, class_path)) {
      *status = -40;
      return;
    }
    std::int32_t unit = 0, st = -1;
    iopen_(&unit, own.data(), &kExtPathRecLen, &store::kReadWrite, &st, own.size());
    if (st == 0) {
      char record[kExtPathRecLen];
      qxb::put_field(record, sizeof record, stored);
      const std::int32_t one = 1;
      iwrite_(&unit, record, &kExtPathRecLen, &one, &st);
      iclose_(&unit);
    }
    if (st != 0) {
      rename_file(class_path, real);
      *status = -50;
      return;
    }
    *status = 0;
  });
}
