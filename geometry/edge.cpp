// Edge tests in single precision: where an edge's line meets a horizontal or
// vertical line, which side of an edge a point lies on, and whether the ray
// from a point towards +x crosses an edge (the test under XY_PtInside).
//
// State: none.  An EDGE_Record is a directed segment (x1, y1)-(x2, y2); a
// point is two 4-byte floats.  All arithmetic is in 4-byte floats.
#include "frame/entry.hpp"
#include "geometry/ops_internal.hpp"
#include "qxfeat/geometry.h"

namespace {

// EDGE_PointVisible: a point counts as right of the edge, or on it, while
// the cross product stays below this.
constexpr double kVisibleBelow = 1e-6;

}  // namespace

namespace qxf::ops {

bool ray_crosses(float x1, float y1, float x2, float y2, float px, float py) {
  if (y1 == y2) return false;                // horizontal edges never count
  if (py > y1 && py > y2) return false;      // below the point
  if (y1 > py && y2 >= py) return false;     // above it
  if (px > x1 && px > x2) return false;      // left of the point
  if (py == y1) return y1 > y2 && x1 >= px;  // level with the start: if it is the upper end
  if (py != y2) return x1 + (py - y1) * (x2 - x1) / (y2 - y1) >= px;
  return y2 > y1 && x2 >= px;  // level with the end: if it is the upper end
}

}  // namespace qxf::ops

void EDGE_HorizIntersect(const EDGE_Record *edge, float y, EDGE_Point *point) {
  qxf::entry([&] {
    const EDGE_Record e = *edge;
    point->x = e.y1 == e.y2 ? e.x1 : e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1);
    point->y = y;
  });
}

void EDGE_VertIntersect(const EDGE_Record *edge, float x, EDGE_Point *point) {
  qxf::entry([&] {
    const EDGE_Record e = *edge;
    point->y = e.x1 == e.x2 ? e.y1 : e.y1 + (x - e.x1) * (e.y2 - e.y1) / (e.x2 - e.x1);
    point->x = x;
  });
}

int32_t EDGE_PointVisible(const EDGE_Record *edge, const EDGE_Point *point) {
  return qxf::entry(int32_t{0}, [&] {
    const EDGE_Record e = *edge;
    const float px = point->x, py = point->y;
    const float c = px * (e.y1 - e.y2) + py * (e.x2 - e.x1) + (e.x1 * e.y2 - e.y1 * e.x2);
    return c < kVisibleBelow ? int32_t{1} : int32_t{0};
  });
}

int32_t EDGE_RayIntersects(const EDGE_Record *edge, const EDGE_Point *point) {
  return qxf::entry(int32_t{0}, [&] {
    const EDGE_Record e = *edge;
    return qxf::ops::ray_crosses(e.x1, e.y1, e.x2, e.y2, point->x, point->y) ? int32_t{1}
                                                                             : int32_t{0};
  });
}
