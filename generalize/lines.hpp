// Line helpers shared by the generalisation routines: the intersection of
// two lines accepted inside a 5-point ring (resolv_) and the point-in-ring
// test (pipoly_), taken on copies of the points so that resolv_'s nudge of
// a vertical line's x stays out of the caller's ring.
#pragma once

#include <cstdint>

#include "generalize/point_list.hpp"
#include "qxfeat/geometry.h"

namespace qxf::gen {

// pi and the degree factors of the generalisation routines.
inline constexpr double kPi = 3.1415926535898;
inline constexpr double kTwoPi = 6.2831853071796;
inline constexpr double kDegPerRad = 57.295779513082195;  // 180 / 3.1415926535898
inline constexpr double kRadPerDeg = 0.017453292519943334;  // 3.1415926535898 / 180

struct Meet {
  Point p;
  int32_t status;  // 1 inside the accepting ring, else not accepted
};

// Intersection of the line a1-a2 with the line b1-b2, accepted inside the
// closed 5-point ring `region`.
inline Meet meet(Point a1, Point a2, Point b1, Point b2, const double *region) {
  Meet m{};
  resolv_(&a1.x, &a1.y, &a2.x, &a2.y, &b1.x, &b1.y, &b2.x, &b2.y, &m.p.x, &m.p.y, region,
          &m.status);
  return m;
}

// The intersection of the lines a1-a2 and b1-b2 whatever resolv_'s status
// (for the steps that take the point wherever it lies).
inline Point meet_anywhere(Point a1, Point a2, Point b1, Point b2) {
  static const double anywhere[10] = {};
  return meet(a1, a2, b1, b2, anywhere).p;
}

// Whether p lies inside the closed ring of n points (n <= 0: no ring).
inline bool inside(Point p, const double *ring, int32_t n) {
  return n > 0 && pipoly_(&p.x, &p.y, &n, ring) != 0;
}

inline double distance(Point a, Point b) { return distan_(&a.x, &a.y, &b.x, &b.y); }

inline Point midpoint(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

}  // namespace qxf::gen
