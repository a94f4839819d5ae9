// Internal seams of the planar geometry: the primitives that the exported
// routines of geometry.h, the line operations and the generalisation call in
// their inner loops.  Coordinate arrays are spans of 2n doubles, vertex k
// (from 1) at positions 2k-2 and 2k-1.
//
// The hot primitives (segment distance, direction) are inline so that the
// query loops over long lines compile to straight arithmetic.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

namespace qxf::geom {

// Degrees per radian of the segment direction (azmuth_, and along with it
// offgen_'s corner directions): this decimal constant, not 180/pi.
constexpr double kAzimuthDegPerRad = 57.29577951;
// Squared distances at or below this count as 0 in the segment distance.
constexpr double kSegDistFloor = 9e-18;

// Direction of (x1, y1) -> (x2, y2) in degrees, [0, 360): the arc tangent of
// the absolute differences, then placed in its quadrant; 0 for coincident
// points.  A negative zero difference counts as zero.  `deg_per_rad` is the
// caller's own factor.
inline double quadrant_direction(double dx, double dy, double deg_per_rad) {
  if (dx == 0.0 && dy == 0.0) return 0.0;
  double a = std::atan2(std::fabs(dy), std::fabs(dx)) * deg_per_rad;
  if (dx < 0.0) a = 180.0 - a;
  if (dy < 0.0) a = 360.0 - a;
  return a;
}

inline double azimuth_deg(double x1, double y1, double x2, double y2) {
  return quadrant_direction(x2 - x1, y2 - y1, kAzimuthDegPerRad);
}

// Nearest point of a segment to a point (sdist_).
struct SegNear {
  double d2;  // squared distance, 0 at or below kSegDistFloor
  double x, y;  // nearest point
  bool on;      // the nearest point lies on the segment (ends included)
};

// Squared distance from (xp, yp) to the segment (x1, y1)-(x2, y2).  The foot
// of the perpendicular is found from the slope of the segment taken along
// its steeper axis; a foot beyond the ends gives the nearer end (a tie gives
// end 1).
inline SegNear seg_near(double x1, double y1, double x2, double y2, double xp, double yp) {
  const double a = x1 - xp, b = y1 - yp, c = x2 - xp, d = y2 - yp;
  if (a == 0.0 && b == 0.0) return {0.0, x1, y1, true};
  if (c == 0.0 && d == 0.0) return {0.0, x2, y2, true};
  double fx, fy;
  if (a == c) {
    fx = a;
    fy = 0.0;
  } else {
    const double m = (b - d) / (a - c);
    if (m * m < 1.0) {
      const double e = b - m * a;
      fx = -m * e / (m * m + 1.0);
      fy = m * fx + e;
    } else {
      const double k = 1.0 / m;
      const double e = a - k * b;
      fy = -k * e / (k * k + 1.0);
      fx = k * fy + e;
    }
  }
  SegNear r;
  double s = fx * fx + fy * fy;
  if ((b - fy) * (d - fy) + (a - fx) * (c - fx) <= 0.0) {
    r = {s, fx + xp, fy + yp, true};
  } else {
    const double s1 = a * a + b * b, s2 = c * c + d * d;
    if (s1 > s2) {
      s = s2;
      r = {s, x2, y2, false};
    } else {
      s = s1;
      r = {s, x1, y1, false};
    }
  }
  if (s <= kSegDistFloor) {
    r.d2 = 0.0;
    r.on = true;
  }
  return r;
}

// Intersection of two segments within a tolerance (dcross_).
struct Crossing {
  int32_t count;   // 0 none, 1 one point (xa, ya), -1 overlap (xa, ya)-(xb, yb)
  double xa, ya, xb, yb;
};
Crossing seg_cross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4, double tol);

// Whether (x, y) lies inside the closed ring xy by ray crossing (pipoly_):
// false for fewer than two vertices.
// Whether the segment (x1, y1)-(x2, y2) crosses the ray from (x, y)
// towards +x, by the crossing rule of pipoly_: horizontal segments never
// count; a vertex level with the point counts for the segment of which it
// is the upper end when it lies at or right of the point (strictly right
// when `strict_vertex` is set); a point on the segment counts.
inline bool ray_crosses(double x, double y, double x1, double y1, double x2, double y2,
                        bool strict_vertex) {
  if (y1 == y2) return false;
  if ((y > y1 && y > y2) || (y1 > y && y2 > y)) return false;
  if (x > x1 && x > x2) return false;
  if (y1 == y) return y1 > y2 && (strict_vertex ? x1 > x : x1 >= x);
  if (y2 == y) return y2 > y1 && (strict_vertex ? x2 > x : x2 >= x);
  return x1 - (y1 - y) * (x1 - x2) / (y1 - y2) >= x;
}

bool in_ring(double x, double y, std::span<const double> xy);

// Nearest segment of a line of at least two vertices (pldist_): the first of
// equal distances wins; seg stays 0 when no distance is below 1e30.
struct LineNear {
  double d2;    // squared distance
  int32_t seg;  // segment number from 1, 0 when none was found
  double x, y;  // nearest point (unset when seg is 0)
};
LineNear line_near(double x, double y, std::span<const double> xy);

}  // namespace qxf::geom
