// bldseg_: the edge statistics of a closed ring for the first
// building-outline simplification.  The degree factor is
// 180 / 3.1415926535898, part of the directions.
//
// State: none between calls.
#include <cmath>
#include <cstdint>
#include <limits>

#include "frame/entry.hpp"
#include "generalize/building_ring.hpp"
#include "generalize/lines.hpp"
#include "generalize/outline_units.hpp"
#include "qxfeat/generalize.h"

namespace qxf::gen {

// Signed sum dx + dy in multiples of tol, rounded half away from zero: with tol 2, (3, 2) gives
// 2.5 and so 3, while (-3, -2) gives -3. Opposite components cancel, so (3, -3) yields 0 whatever
// its length.
int32_t edge_units(double dx, double dy, double tol) {
  const double u = (dx + dy) / tol;
  const double r = u > 0 ? std::trunc(u + 0.5) : std::trunc(u - 0.5);
  // NaN, as from 0 / 0, would survive neither the clamp nor the cast meaningfully.
  if (std::isnan(r)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // Saturate first, since converting an out-of-range double to int32_t is undefined.
  return static_cast<int32_t>(std::fmax(lo, std::fmin(hi, r)));
}

void edge_stats(const double *xy, int32_t n, double tol, EdgeStats &st) {
  st.n = n;
  st.q.assign(static_cast<std::size_t>(n) + 2, 0);
  st.len.assign(static_cast<std::size_t>(n) + 2, 0.0);
  st.dir.assign(static_cast<std::size_t>(n) + 2, 0.0);
  st.turn.assign(static_cast<std::size_t>(n) + 3, 0.0);
  st.flag.assign(static_cast<std::size_t>(n) + 2, 1);
  if (n < 2) return;
  // Edge i joins zero-based points i - 1 and i, so n points give n - 1 edges.
  for (int32_t i = 1; i <= n - 1; ++i) {
    const double dx = xy[2 * i] - xy[2 * i - 2], dy = xy[2 * i + 1] - xy[2 * i - 1];
    st.q[i] = edge_units(dx, dy, tol);
    st.len[i] = std::sqrt(dx * dx + dy * dy);
    st.dir[i] = std::atan2(dy, dx) * 180.0 / kPi;
    if (i >= 2) st.turn[i] = fold_turn(st.dir[i] - st.dir[i - 1]);
  }
  // Wrap around the ring: for n = 5, slot 5 repeats edge 1 and q[0] repeats edge 4.
  st.q[n] = st.q[1];
  st.q[0] = st.q[n - 1];
  st.len[n] = st.len[1];
  st.dir[n] = st.dir[1];
  st.turn[1] = 0.0;
  st.turn[n] = 0.0;
}

}  // namespace qxf::gen

extern "C" void bldseg_(const double *xy, const int32_t *n, const double *tol, int32_t *q,
                        double *len, double *dir, double *turn, int32_t *flag) {
  qxf::entry([&] {
    const int32_t count = *n;
    if (count < 2) return;
    qxf::gen::EdgeStats st;
    qxf::gen::edge_stats(xy, count, *tol, st);
    // q needs room for count + 1 values because it keeps slot 0; the other arrays take count
    // values, shifted down by one.
    for (int32_t i = 0; i <= count; ++i) q[i] = st.q[i];
    for (int32_t i = 1; i <= count; ++i) {
      len[i - 1] = st.len[i];
      dir[i - 1] = st.dir[i];
      turn[i - 1] = st.turn[i];
      flag[i - 1] = st.flag[i];
    }
  });
}
