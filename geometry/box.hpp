// Box arithmetic shared inside the library: the bounding box of a coordinate
// array and the relation of two boxes, the two decisions the line clipper
// and the coverage extents rest on.  It sits in geometry/, which depends on
// nothing above the base library, so that the coverage routines use it from
// above; their exported forms are in coverage/box.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qxf::box {

// xmin, ymin, xmax, ymax.
using Box = std::array<double, 4>;

// The empty box: inverted, so that a union with any valid box yields that box.
constexpr double kEmpty = 9.999e35;

inline Box load(const double *b) {
  return {b[0], b[1], b[2], b[3]};
}
inline void store(const Box &b, double *out) {
  for (int i = 0; i < 4; ++i) out[i] = b[i];
}

// Bounding box of interleaved (x, y) pairs, starting from the first pair;
// `xy` holds at least one pair.
inline Box of_pairs(std::span<const double> xy) {
  Box b{xy[0], xy[1], xy[0], xy[1]};
  for (std::size_t i = 2; i + 1 < xy.size(); i += 2) {
    // Selections rather than branches (the same comparisons: a NaN never
    // replaces a bound).
    const double x = xy[i], y = xy[i + 1];
    b[0] = x < b[0] ? x : b[0];
    b[2] = x > b[2] ? x : b[2];
    b[1] = y < b[1] ? y : b[1];
    b[3] = y > b[3] ? y : b[3];
  }
  return b;
}

// Grows b, bounds found as of_pairs finds them, by the pairs xy: with two
// running boxes over alternate pairs, merged at the end, so that twice as
// many comparisons go on at once.  Only the sign of a zero bound may come
// out otherwise than in of_pairs (the first of equal values is not always
// the one kept): for boxes that are only compared.  The same comparisons
// otherwise, so a NaN never replaces a bound.
inline void extend_by_pairs(Box &b, std::span<const double> xy) {
  Box c = b;
  auto take = [](Box &box, double x, double y) {
    box[0] = x < box[0] ? x : box[0];
    box[2] = x > box[2] ? x : box[2];
    box[1] = y < box[1] ? y : box[1];
    box[3] = y > box[3] ? y : box[3];
  };
  std::size_t i = 0;
  for (; i + 3 < xy.size(); i += 4) {
    take(b, xy[i], xy[i + 1]);
    take(c, xy[i + 2], xy[i + 3]);
  }
  if (i + 1 < xy.size()) take(b, xy[i], xy[i + 1]);
  b[0] = c[0] < b[0] ? c[0] : b[0];
  b[1] = c[1] < b[1] ? c[1] : b[1];
  b[2] = c[2] > b[2] ? c[2] : b[2];
  b[3] = c[3] > b[3] ? c[3] : b[3];
}

// Relation of b to a: 2 disjoint, 1 overlapping but b not inside a, 0 b
// inside a (equal boxes included).  Closed intervals throughout.
inline int32_t relation(const Box &a, const Box &b) {
  if (b[0] > a[2] || b[1] > a[3] || a[0] > b[2] || a[1] > b[3]) return 2;
  if (a[0] > b[0] || a[1] > b[1] || b[2] > a[2] || b[3] > a[3]) return 1;
  return 0;
}

}  // namespace qxf::box
