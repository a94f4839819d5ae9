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

// EDGE_HorizIntersect: point = where the edge's line meets the horizontal
// line at y, (x1 + (y - y1)(x2 - x1) / (y2 - y1), y).  A horizontal edge
// meets it nowhere or everywhere; it gives (x1, y).
void EDGE_HorizIntersect(const EDGE_Record *edge, float y, EDGE_Point *point) {
  qxf::entry([&] {
    const EDGE_Record e = *edge;
    point->x = e.y1 == e.y2 ? e.x1 : e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1);
    point->y = y;
  });
}

// EDGE_VertIntersect: point = where the edge's line meets the vertical line
// at x, (x, y1 + (x - x1)(y2 - y1) / (x2 - x1)).  A vertical edge gives
// (x, y1).
void EDGE_VertIntersect(const EDGE_Record *edge, float x, EDGE_Point *point) {
  qxf::entry([&] {
    const EDGE_Record e = *edge;
    point->y = e.x1 == e.x2 ? e.y1 : e.y1 + (x - e.x1) * (e.y2 - e.y1) / (e.x2 - e.x1);
    point->x = x;
  });
}

// EDGE_PointVisible: 1 when the point lies right of the edge or on its line
// (the cross product of the edge direction and the vector to the point,
// positive on the left, is below 1e-6), else 0.  For a clipping polygon
// listed clockwise this is the inside test of each edge.
int32_t EDGE_PointVisible(const EDGE_Record *edge, const EDGE_Point *point) {
  return qxf::entry(int32_t{0}, [&] {
    const EDGE_Record e = *edge;
    const float px = point->x, py = point->y;
    const float c = px * (e.y1 - e.y2) + py * (e.x2 - e.x1) + (e.x1 * e.y2 - e.y1 * e.x2);
    return c < kVisibleBelow ? int32_t{1} : int32_t{0};
  });
}

// EDGE_RayIntersects: 1 when the ray from the point towards +x crosses the
// edge, else 0.  Horizontal edges never count; a point level with a vertex
// counts the edge only when that vertex is the edge's upper end, so a ray
// through a vertex is counted once where the ring passes it and twice or not
// at all where the ring turns there.
int32_t EDGE_RayIntersects(const EDGE_Record *edge, const EDGE_Point *point) {
  return qxf::entry(int32_t{0}, [&] {
    const EDGE_Record e = *edge;
    return qxf::ops::ray_crosses(e.x1, e.y1, e.x2, e.y2, point->x, point->y) ? int32_t{1}
                                                                             : int32_t{0};
  });
}
