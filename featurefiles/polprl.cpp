// The polygon topology level of a coverage: how much polygon information
// it holds.  2: a PAL file and a polygon attribute table; 1: a PAL file
// alone, a PFF file, or (without either file) a polygon attribute table
// whose first record has a non-zero AREA and PERIMETER; 0: none of these.
//
// State: none.  Every step that fails gives the level the steps before it
// assign; nothing is reported.  The coverage directory is held in a field
// of 255 characters, as every path of the library is.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "featurefiles/model.hpp"
#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/names.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/tabledb.h"

namespace {

using qxf::ff::kPathLength;

constexpr int32_t kCoverDirCode = 0;  // aname_: the coverage directory
constexpr int32_t kPffCode = 29;      // the PFF file
constexpr int32_t kPolygonKind = 1;   // tavnam_: the polygon attribute table
constexpr int32_t kPolygonClass = 3;  // feature class type of polygons
constexpr int32_t kReadOnly = 1;
constexpr std::size_t kValueText = 320;

struct Table {
  std::array<char, kPathLength> dir;
  std::array<char, 8> owner;
  std::array<char, 35> name;

  // Opens the table read-only; the channel, or 0 when it does not open.
  int32_t open() {
    int32_t ch = 0, count = 0, reclen = 0, st = 0;
    tavopn_(name.data(), dir.data(), owner.data(), &kReadOnly, &ch, &count, &reclen, &st,
            name.size(), dir.size(), owner.size());
    return st == 0 ? ch : 0;
  }
};

// AREA and PERIMETER of record 1 both non-zero; the first failure stops.
bool measured(int32_t ch) {
  std::array<int32_t, 4> area{}, perimeter{};
  int32_t kind = 0;
  tavexi_(&ch, "AREA", area.data(), &kind, 4);
  if (kind != 1) return false;
  tavexi_(&ch, "PERIMETER", perimeter.data(), &kind, 9);
  if (kind != 1) return false;
  const int32_t kode = 2;
  int32_t len = tavinf_(&ch, &kode);
  std::vector<char> rec(static_cast<std::size_t>(len > 0 ? len : 1));
  int32_t one = 1, st = 0;
  tavget_(&ch, &one, rec.data(), &st);
  if (st != 0) return false;
  double a = 0, p = 0;
  char text[kValueText];
  tavdec_(rec.data(), &len, area.data(), &a, text, &st, sizeof text);
  if (st != 0) return false;
  tavdec_(rec.data(), &len, perimeter.data(), &p, text, &st, sizeof text);
  return st == 0 && a != 0 && p != 0;
}

}  // namespace

void polprl_(const char *cover, int32_t *level, size_t cover_len) {
  qxf::entry([&] {
    *level = 0;
    std::array<char, kPathLength> dir;
    aname_(cover, dir.data(), &kCoverDirCode, cover_len, dir.size());
    Table t;
    std::array<char, kPathLength> cname;
    tavarc_(dir.data(), t.dir.data(), t.owner.data(), cname.data(), dir.size(), t.dir.size(),
            t.owner.size(), cname.size());
    tavnam_(cname.data(), &kPolygonKind, t.name.data(), cname.size(), t.name.size());

    int32_t pal = 0, st = 0;
    const int32_t own = qxf::ff::kKfileOwn;
    palopn_(&pal, dir.data(), &kReadOnly, &own, &st, dir.size());
    if (st == 0) {
      palcls_(&pal);
      int32_t ch = t.open();
      *level = ch != 0 ? 2 : 1;
      if (ch != 0) tavcls_(&ch);
      return;
    }
    std::array<char, kPathLength> pff;
    aname_(dir.data(), pff.data(), &kPffCode, dir.size(), pff.size());
    int32_t unit = 0, type = 0, second = 0;
    const int32_t constant = qxf::ff::kVfileConstant;
    vopen_(&unit, pff.data(), &type, &kReadOnly, &constant, &second, &st, pff.size());
    if (st == 0) {
      vclose_(&unit);
      *level = 1;
      return;
    }
    int32_t ch = t.open();
    if (ch == 0) return;
    const bool both = measured(ch);
    tavcls_(&ch);
    if (!both) return;
    const int32_t polygons = kPolygonClass;
    ch = 0;
    tavoat_(&ch, dir.data(), &polygons, " ", &kReadOnly, &st, dir.size(), 1);
    if (st == 0) {
      tavcls_(&ch);
      *level = 1;
    }
  });
}
