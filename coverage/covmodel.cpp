// What a coverage is, and the basic questions about one: does it exist,
// is a feature class present and does it have its attribute table, how
// many features a class holds, is a directory a workspace, is the polygon
// attribute table held by the storage manager.
//
// A coverage exists exactly when its TIC data file exists (code 3, else
// 1003).  The files and tables are asked of the feature-class families and
// the table engine; nothing here keeps state.  The class-presence result:
// -1 no coverage, 0 absent, 1 files present without the attribute table,
// 2 present with it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "coverage/covmodel.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/strings.h"
#include "qxbase/vfile.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/tabledb.h"
#include "tabledb/storage_routines.hpp"

namespace qxf::cov {
namespace {

constexpr std::size_t kPath = 255;
constexpr std::size_t kTableName = 35;
constexpr std::size_t kOwner = 8;
constexpr int32_t kCoverDirCode = 0;    // aname_: the coverage directory
constexpr int32_t kGrpCode = 94;        // fname_: a GRP subclass file
constexpr int32_t kRegionPalCode = 90;  // fname_: a region subclass's PAL file
constexpr int32_t kReadOnly = 1;
constexpr int32_t kOwnFile = 1;         // KFILE 1
constexpr int32_t kPathFile = 3;        // KFILE 3: the name is a path
constexpr int32_t kEndOfFile = -1;      // a sequential read past the last record
constexpr int32_t kRecordCountFact = 6; // tavinf_: the record count
constexpr std::string_view kCoverageExtension = "VKX";

// The classes of the presence test.
enum Class : int32_t {
  kPoint = 1, kArc = 2, kPolygon = 3, kNode = 4, kTic = 5, kAnnotation = 6, kSection = 7,
  kRoute = 8, kLink = 9, kRegion = 11, kBnd = 12, kGroup = 20, kStack = 102, kValue = 103,
};

std::string part(void (*routine)(const char *, char *, size_t, size_t), std::string_view s) {
  char out[kPath];
  routine(s.data(), out, s.size(), sizeof out);
  return std::string(qxb::trim_field(out, sizeof out));
}

bool logical(void (*routine)(const char *, int32_t *, size_t), std::string_view cover) {
  int32_t v = 0;
  routine(cover.data(), &v, cover.size());
  return qxb::is_true(v);
}

bool logical_sub(void (*routine)(const char *, const char *, int32_t *, size_t, size_t),
                 std::string_view cover, std::string_view sub) {
  int32_t v = 0;
  routine(cover.data(), sub.empty() ? " " : sub.data(), &v, cover.size(),
          sub.empty() ? 1 : sub.size());
  return qxb::is_true(v);
}

struct TableOf {
  std::array<char, kPath> dir;
  std::array<char, kOwner> owner;
  std::array<char, kPath> cover_name;
};

TableOf table_of(std::string_view cover) {
  TableOf t;
  tavarc_(cover.data(), t.dir.data(), t.owner.data(), t.cover_name.data(), cover.size(),
          t.dir.size(), t.owner.size(), t.cover_name.size());
  return t;
}

// Whether the attribute table of the type and subclass exists (an external
// table whose data file is missing counts as absent).
bool has_table(const TableOf &t, int32_t type, std::string_view sub) {
  std::array<char, kTableName> name;
  tavcov_(t.cover_name.data(), &type, sub.empty() ? " " : sub.data(), name.data(),
          t.cover_name.size(), sub.empty() ? 1 : sub.size(), name.size());
  int32_t flag = 0;
  tavexf_(name.data(), t.dir.data(), t.owner.data(), &flag, name.size(), t.dir.size(),
          t.owner.size());
  return flag >= 1;
}

int32_t presence(std::string_view cover, int32_t type, std::string_view sub) {
  const TableOf t = table_of(cover);
  if (!logical(cexist_, cover)) return -1;
  auto with_table = [&](bool files, int32_t table_type) {
    if (!files) return 0;
    return has_table(t, table_type, sub) ? 2 : 1;
  };
  switch (type) {
    case kPoint: {
      const bool polygons = logical(palexi_, cover) || logical(pffexi_, cover);
      return with_table(!polygons && logical(labexi_, cover), kPolygon);
    }
    case kArc:
      return with_table(logical(arcexi_, cover), kArc);
    case kPolygon:
      return with_table(logical(palexi_, cover) || logical(pffexi_, cover), kPolygon);
    case kNode:
      return with_table(logical(arcexi_, cover), kNode);
    case kTic:
    case kBnd:
      return 2;
    case kAnnotation:
      return with_table(logical_sub(annexi_, cover, sub), kAnnotation);
    case kSection:
    case kRoute:
      return has_table(t, type, sub) ? 2 : 0;
    case kLink:
      return logical(lnkexi_, cover) ? 1 : 0;
    case kRegion:
      return with_table(logical_sub(regexi_, cover, sub), kRegion);
    case kGroup: {
      std::array<char, kPath> path;
      fname_(cover.data(), sub.empty() ? " " : sub.data(), path.data(), &kGrpCode, cover.size(),
             sub.empty() ? 1 : sub.size(), path.size());
      int32_t exists = 0;
      vexist_(path.data(), &exists, path.size());
      return qxb::is_true(exists) ? 2 : 0;
    }
    default:
      return 0;
  }
}

void report(std::string_view text, std::string_view param = {}) {
  mesrtn_("LSLCOUNT", 8);
  if (!param.empty()) {
    const int32_t flag = 0;
    meschr_(param.data(), &flag, param.size());
  }
  const int32_t n = -1;
  nonftl_(text.data(), &n, text.size());
}

// The class name a table type's open failure names.
std::string_view table_class(int32_t type) {
  switch (type) {
    case kTic: return "TIC";
    case kSection: return "SEC";
    case kRoute: return "RAT";
    case kBnd: return "BND";
    case kStack: return "STK";
    default: return "VAT";
  }
}

// The record count of the attribute table of the type; the open's status.
int32_t table_count(std::string_view dir, int32_t type, std::string_view sub, int32_t &count) {
  int32_t ch = 0, st = 0;
  tavoat_(&ch, dir.data(), &type, sub.empty() ? " " : sub.data(), &kReadOnly, &st, dir.size(),
          sub.empty() ? 1 : sub.size());
  if (st != 0) return st;
  count = tavinf_(&ch, &kRecordCountFact);
  tavcls_(&ch);
  return 0;
}

// A feature-class file opened read-only, counted and closed.
using Open = void (*)(int32_t *, const char *, const int32_t *, const int32_t *, int32_t *,
                      size_t);
using Count = void (*)(const int32_t *, int32_t *);
using Close = void (*)(const int32_t *);
int32_t file_count(Open open, Count count_of, Close close, std::string_view name, int32_t kfile,
                   int32_t &count) {
  int32_t h = 0, st = 0;
  open(&h, name.data(), &kReadOnly, &kfile, &st, name.size());
  if (st != 0) return st;
  count_of(&h, &count);
  close(&h);
  return 0;
}

// The largest node number of the arcs; stops at an arc with node 0 (status
// 0) and gives a failing read's status.
int32_t node_count(std::string_view dir, int32_t &count) {
  int32_t h = 0, st = 0;
  arcopn_(&h, dir.data(), &kReadOnly, &kOwnFile, &st, dir.size());
  if (st != 0) {
    report("Unable to open ARC file.");
    return st;
  }
  int32_t words = 0;
  arcsiz_(&h, &words);
  // Any record of the file fits: 8 bytes per stored word and the header.
  // Left uninitialised: only the pages the longest record uses are touched.
  const auto record =
      std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(std::max(words, 0)) + 16);
  int32_t largest = 0;
  for (;;) {
    int32_t recno = 0;
    arcrd_(&h, &recno, record.get(), &st);
    if (st == kEndOfFile) {
      st = 0;
      break;
    }
    if (st != 0) break;
    int32_t nodes[2];
    std::memcpy(nodes, reinterpret_cast<const char *>(record.get()) + 4, sizeof nodes);
    if (nodes[0] == 0 || nodes[1] == 0) {
      const int32_t n = -1;
      const char text[] = "Node numbers not sequential";
      warn_(text, &n, sizeof text - 1);
      break;
    }
    largest = std::max({largest, nodes[0], nodes[1]});
  }
  arccls_(&h);
  count = largest;
  return st;
}

}  // namespace

FileClass file_class(std::string_view entry, bool style83) {
  FileClass r;
  const std::string name = part(ename_, entry);
  if (name == "LOG" || name == "METADATA") {
    r.cls = name;
    return r;
  }
  if (style83) {
    std::string ext = part(eextsn_, entry);
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    r.cls = name;
    if (ext != kCoverageExtension) {
      r.sub = name;
      r.cls = ext;
    }
    return r;
  }
  r.cls = name;
  if (name.size() > 3) {
    r.cls = name.substr(name.size() - 3);
    r.sub = name.substr(0, name.size() - 3);
  }
  return r;
}

}  // namespace qxf::cov

using namespace qxf::cov;

void cexist_(const char *cover, int32_t *exists, size_t cover_len) {
  qxf::entry([&] { ticexi_(cover, exists, cover_len); });
}

void cfcexi_(const char *cover, const int32_t *type, const char *subclass, int32_t *result,
             size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    *result = 0;
    *result = presence(std::string_view(cover, cover_len), *type,
                       qxb::trim_field(subclass, subclass_len));
  });
}

void cfcnrec_(const char *cover, const int32_t *type, const char *subclass, int32_t *count,
              int32_t *status, size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    const int32_t t = *type;
    const bool accepted = (t >= 0 && t <= 8) || t == kRegion || t == kBnd || t == kStack ||
                          t == kValue;
    if (!accepted) {
      mesrtn_("LSLCOUNT", 8);
      mesint_(type);
      const int32_t n = -1;
      const char text[] = "%1% is not a recognized feature class code";
      fatal_(text, &n, sizeof text - 1);
      return;
    }
    *count = 0;
    const std::string_view sub = qxb::trim_field(subclass, subclass_len);
    std::array<char, kPath> dirf;
    aname_(cover, dirf.data(), &kCoverDirCode, cover_len, dirf.size());
    const std::string dir(qxb::trim_field(dirf.data(), dirf.size()));
    int32_t n = 0, st = 0;
    switch (t) {
      case 0: {
        std::array<char, kPath> tdir;
        std::array<char, kOwner> owner;
        std::array<char, kTableName> name;
        tavpth_(cover, tdir.data(), owner.data(), name.data(), cover_len, tdir.size(),
                owner.size(), name.size());
        int32_t ch = 0, records = 0, reclen = 0;
        tavopn_(name.data(), tdir.data(), owner.data(), &kReadOnly, &ch, &records, &reclen, &st,
                name.size(), tdir.size(), owner.size());
        if (st != 0) {
          report("Unable to open TAVO file.");
        } else {
          n = tavinf_(&ch, &kRecordCountFact);
          tavcls_(&ch);
        }
        break;
      }
      case kPoint:
        st = file_count(labopn_, labrec_, labcls_, dir, kOwnFile, n);
        if (st != 0) report("Unable to open LAB file.");
        break;
      case kArc:
        st = file_count(arcopn_, arcrec_, arccls_, dir, kOwnFile, n);
        if (st != 0) report("Unable to open ARC file.");
        break;
      case kPolygon:
        st = file_count(palopn_, palrec_, palcls_, dir, kOwnFile, n);
        if (st != 0) report("Unable to open PAL file.");
        break;
      case kNode:
        if (table_count(dir, kNode, {}, n) != 0) st = node_count(dir, n);
        break;
      case kAnnotation: {
        int32_t h = 0;
        annopn_(&h, dir.data(), sub.empty() ? " " : sub.data(), &kReadOnly, &kOwnFile, &st,
                dir.size(), sub.empty() ? 1 : sub.size());
        if (st != 0) {
          report("Unable to open ANN file.");
        } else {
          annrec_(&h, &n);
          anncls_(&h);
        }
        break;
      }
      case kRegion: {
        std::array<char, kPath> path;
        fname_(dir.data(), sub.empty() ? " " : sub.data(), path.data(), &kRegionPalCode,
               dir.size(), sub.empty() ? 1 : sub.size(), path.size());
        st = file_count(palopn_, palrec_, palcls_,
                        qxb::trim_field(path.data(), path.size()), kPathFile, n);
        if (st != 0) report("Unable to open region PAL file.");
        break;
      }
      default:  // the tables of tics, sections, routes, bnd, STK and VAT
        st = table_count(dir, t, sub, n);
        if (st != 0) report("Unable to open %1% file.", table_class(t));
        break;
    }
    *count = st == 0 ? n : 0;
    *status = st;
  });
}

// wrkexi_: the tavo directory is that of the workspace given (the directory
// file of owner "VEK" in it).
void wrkexi_(const char *path, int32_t *result, size_t path_len) {
  qxf::entry([&] {
    *result = 0;
    std::array<char, kPath> dir;
    aname_(path, dir.data(), &kCoverDirCode, path_len, dir.size());
    if (dexist_(dir.data(), dir.size()) != 0) return;
    const int32_t kind = 1;
    std::array<char, kPath> tavo;
    mlname_(dir.data(), &kind, tavo.data(), dir.size(), tavo.size());
    std::array<char, kPath> dirfile;
    tavbd0_(tavo.data(), "VEK", dirfile.data(), tavo.size(), 3, dirfile.size());
    const std::string_view f = qxb::trim_field(dirfile.data(), dirfile.size());
    if (!f.empty() && iexist_(f.data(), f.size()) == 0) *result = -1;
  });
}

void cov_is_zxp_(const char *cover, int32_t *result, size_t cover_len) {
  qxf::entry([&] {
    std::array<char, kPath> dir;
    std::array<char, kOwner> owner;
    std::array<char, kTableName> table;
    tavpth_(cover, dir.data(), owner.data(), table.data(), cover_len, dir.size(), owner.size(),
            table.size());
    const int32_t polygons = kPolygon;
    std::array<char, kTableName> name;
    tavcov_(table.data(), &polygons, " ", name.data(), table.size(), 1, name.size());
    int32_t flag = 0;
    tavexf2_(name.data(), dir.data(), owner.data(), &flag, name.size(), dir.size(), owner.size());
    if (flag < 1) {
      *result = -1;
      return;
    }
    tavasq_(name.data(), dir.data(), owner.data(), result, name.size(), dir.size(), owner.size());
  });
}
