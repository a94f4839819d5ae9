// Internal seams of the line operations: the Douglas-Peucker selection that
// reduce_ and dweed2_ share, the point reduction under regen_ and nweed_, and
// the ray test shared by EDGE_RayIntersects and XY_PtInside.
#pragma once

#include <cstdint>
#include <span>

namespace qxf::ops {

// The two tolerance rules of the Douglas-Peucker selection.
struct DpRule {
  double line_floor;  // the line case applies when the base length exceeds this
  double slack;       // the floater is kept when tol > maxd + slack
};
constexpr DpRule kReduceRule{0.0, 0.0};       // reduce_
constexpr DpRule kGuardedRule{1e-10, 1e-10};  // dweed2_

// Douglas-Peucker selection over the n vertices of xy (2n doubles): writes
// the kept vertex numbers (from 1, increasing) to keep, which has n slots
// and doubles as the work stack, and returns their count.  n = 1 keeps the
// one vertex; n <= 0 keeps none.
int32_t dp_select(std::span<const double> xy, int32_t n, double tol, DpRule rule,
                  std::span<int32_t> keep);

// Reduction towards `target` vertices chosen alternately on both sides of
// the base line from vertex 1 to vertex n; keep has n slots.  Returns the
// kept count.  n = 1 keeps the one vertex; n <= 0 keeps none.
int32_t regen_select(std::span<const double> xy, int32_t n, int32_t target,
                     std::span<int32_t> keep);

// The ray test of EDGE_RayIntersects: whether the ray from (px, py) towards
// +x crosses the edge (x1, y1)-(x2, y2), a vertex counting as the upper end
// of its edge; single precision.
bool ray_crosses(float x1, float y1, float x2, float y2, float px, float py);

}  // namespace qxf::ops
