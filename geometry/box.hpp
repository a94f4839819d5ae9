// Box arithmetic shared inside the library: the bounding box of a coordinate
// array and the relation of two boxes, the two decisions the line clipper
// and the coverage extents rest on.  It sits in geometry/, which depends on
// nothing above the base library, so that the coverage routines use it from
// above; their exported forms are in coverage/box.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The box of `pairs` (at least one) interleaved (x, y) values of type T,
// float or double, at p in native order and aligned to 4 bytes only: bit for
// bit of_pairs's box of the values (widened to double; a widening keeps
// every order, NaN and the sign of zero, so floats are compared as they
// are).  Blocks of 64 bytes are taken in by as many independent running
// minima and maxima, with the comparisons of of_pairs, so that they go on a
// vector at a time and a NaN never replaces a bound; the lanes are merged
// at the end.  Only the sign of a zero bound can depend on which of equal
// values a lane kept, so a box with a zero bound is found again in one
// running box.
template <class T>
inline Box of_stored_pairs(const unsigned char *p, std::size_t pairs) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  using V [[gnu::vector_size(16)]] = T;       // 4 floats or 2 doubles: x and y alternate
  constexpr std::size_t kPerVector = 16 / sizeof(T);
  constexpr std::size_t kVectors = 4;         // running minima and maxima a block
  constexpr std::size_t kBlock = kVectors * kPerVector;  // values a block
  auto value = [p](std::size_t k) {
    T v;
    std::memcpy(&v, p + k * sizeof(T), sizeof(T));
    return v;
  };
  const std::size_t values = 2 * pairs;
  const T x0 = value(0), y0 = value(1);
  T b[4] = {x0, y0, x0, y0};
  auto take = [&b](T v, std::size_t k) {  // k: 0 an x, 1 a y
    b[k] = v < b[k] ? v : b[k];
    b[2 + k] = v > b[2 + k] ? v : b[2 + k];
  };
  std::size_t i = 2;
  if (values >= 2 + kBlock) {
    V first;
    for (std::size_t l = 0; l < kPerVector; ++l) first[l] = l % 2 == 0 ? x0 : y0;
    V lo[kVectors], hi[kVectors];
    for (std::size_t j = 0; j < kVectors; ++j) lo[j] = hi[j] = first;
    for (; i + kBlock <= values; i += kBlock) {
      for (std::size_t j = 0; j < kVectors; ++j) {
        V v;
        std::memcpy(&v, p + (i + j * kPerVector) * sizeof(T), sizeof v);
        lo[j] = v < lo[j] ? v : lo[j];
        hi[j] = v > hi[j] ? v : hi[j];
      }
    }
    for (std::size_t j = 0; j < kVectors; ++j)
      for (std::size_t l = 0; l < kPerVector; ++l) {
        const std::size_t k = l % 2;
        b[k] = lo[j][l] < b[k] ? lo[j][l] : b[k];
        b[2 + k] = hi[j][l] > b[2 + k] ? hi[j][l] : b[2 + k];
      }
  }
  for (; i < values; ++i) take(value(i), i % 2);
  if (b[0] == 0 || b[1] == 0 || b[2] == 0 || b[3] == 0) {
    b[0] = b[2] = x0;
    b[1] = b[3] = y0;
    for (std::size_t k = 2; k < values; ++k) take(value(k), k % 2);
  }
  return {static_cast<double>(b[0]), static_cast<double>(b[1]), static_cast<double>(b[2]),
          static_cast<double>(b[3])};
}

// Relation of b to a: 2 disjoint, 1 overlapping but b not inside a, 0 b
// inside a (equal boxes included).  Closed intervals throughout.
inline int32_t relation(const Box &a, const Box &b) {
  if (b[0] > a[2] || b[1] > a[3] || a[0] > b[2] || a[1] > b[3]) return 2;
  if (a[0] > b[0] || a[1] > b[1] || b[2] > a[2] || b[3] > a[3]) return 1;
  return 0;
}

}  // namespace qxf::box
