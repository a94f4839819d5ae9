// Test support of the polygon join: hand-made tagged point lists, polygons
// with their blankets, one call of pljoin_ with its results, and the ARC
// file and variable-record files that the conflict mode reads.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../rings/rings_support.hpp"
#include "qxbase/bits.h"
#include "qxbase/byteorder.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/generalize.h"

namespace jointest {

using gentest::List;
using gentest::Pt;
using gentest::write_arcs;
using gentest::write_records;

// A tagged point list made by hand (x, y, tag per item).
struct Tag {
  double x, y;
  int32_t tag;
};
inline void fill_tagged(List &l, const std::vector<Tag> &items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::vector<int32_t> item(5, 0);
    std::memcpy(item.data(), &items[i].x, 8);
    std::memcpy(item.data() + 2, &items[i].y, 8);
    item[4] = items[i].tag;
    const int32_t k = int32_t(i + 1);
    memput_(l.handle(), &k, item.data());
  }
}

struct Polygon {
  std::vector<Pt> ring;
  List list{4};
  List blanket{5};
  int32_t nb = 0;
  double box[4];
  explicit Polygon(std::vector<Pt> r, double offset) : ring(std::move(r)) {
    for (std::size_t i = 0; i < ring.size(); ++i) list.put(int32_t(i + 1), ring[i], 0);
    box[0] = box[1] = 1e300;
    box[2] = box[3] = -1e300;
    for (const Pt &p : ring) {
      box[0] = std::fmin(box[0], p.x);
      box[1] = std::fmin(box[1], p.y);
      box[2] = std::fmax(box[2], p.x);
      box[3] = std::fmax(box[3], p.y);
    }
    if (offset > 0) {
      const int32_t n = np();
      const double window[4] = {-1e9, -1e9, 1e9, 1e9};
      int32_t st = 0;
      blnkt1_(list.handle(), &n, &offset, blanket.handle(), window, &nb, &st);
    }
  }
  int32_t np() const { return int32_t(ring.size()); }
};

struct Result {
  int32_t joined = 9, np1 = 0, npieces = -1;
  std::vector<int32_t> pieceidx = std::vector<int32_t>(16, 0);
  std::vector<double> piecexy = std::vector<double>(200, 0);
  double box1[4];
};


// What a call of pljoin_ takes beyond the two polygons.
struct Call {
  int32_t mode = 0;
  double d = 1.5;
  int32_t poly1 = 2, poly2 = 4, npoly = 0;
  const List *boxes = nullptr;
  int32_t arcs = 0, numbers = 0, records = 0, table = 0;
  std::string value = std::string(8, ' '), item = std::string(16, ' ');
  double number = 0;
  std::vector<int32_t> desc = {1, 4, 2, -1, 4};
};

inline Result join(Polygon &p1, Polygon &p2, const Call &c) {
  Result r;
  std::memcpy(r.box1, p1.box, sizeof r.box1);
  r.np1 = p1.np();
  List work;
  List none(8);
  int32_t skip = 0, st = 0;
  bitcre_(&skip);
  const int32_t np2 = p2.np();
  pljoin_(&c.mode, &c.records, nullptr, &c.arcs, &skip, nullptr,
          c.boxes ? c.boxes->handle() : none.handle(), &c.npoly, &r.joined, p1.list.handle(),
          &c.poly1, &r.np1, r.box1, p2.list.handle(), &c.poly2, &np2, p2.box, &c.d, &r.npieces,
          r.pieceidx.data(), r.piecexy.data(), &c.numbers, c.value.data(), &c.number, &c.table,
          c.item.data(), c.desc.data(), p1.list.handle(), p1.blanket.handle(),
          p2.blanket.handle(), work.handle(), &p1.nb, &p2.nb, &st, c.value.size(), c.item.size());
  bitcls_(&skip);
  return r;
}

// Two clockwise rectangles 1 apart whose blankets 0.75 out cross twice on
// the right side of ring 1's blanket, and a small square standing in the
// gap between them.
inline std::vector<Pt> left_square() { return {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}; }
inline std::vector<Pt> right_box() { return {{11, 1}, {11, 9}, {21, 9}, {21, 1}, {11, 1}}; }
inline std::vector<Pt> gap_square() {
  return {{10.2, 4}, {10.2, 6}, {10.8, 6}, {10.8, 4}, {10.2, 4}};
}
inline std::vector<Pt> merged_pair() {
  return {{0, 0}, {0, 10}, {10, 10}, {21, 9}, {21, 1}, {10, 0}, {0, 0}};
}

// The boxes of polygons 1 (the outside), 2 (left), 3 (in the gap), 4 (right).
inline void fill_boxes(List &boxes) {
  const double bx[4][4] = {{-100, -100, 100, 100}, {0, 0, 10, 10}, {10.2, 4, 10.8, 6},
                           {11, 1, 21, 9}};
  for (int32_t p = 1; p <= 4; ++p) memput_(boxes.handle(), &p, bx[p - 1]);
}

inline void expect_ring(const List &l, int32_t n, const std::vector<Pt> &want, const char *what) {
  std::string got;
  for (int32_t i = 1; i <= n; ++i)
    got += "(" + std::to_string(l.point(i).x) + "," + std::to_string(l.point(i).y) + ") ";
  ASSERT_EQ(n, int32_t(want.size())) << what << ": " << got;
  for (int32_t i = 1; i <= n; ++i) {
    EXPECT_NEAR(l.point(i).x, want[i - 1].x, 1e-4) << what << " point " << i;
    EXPECT_NEAR(l.point(i).y, want[i - 1].y, 1e-4) << what << " point " << i;
  }
}

}  // namespace jointest
