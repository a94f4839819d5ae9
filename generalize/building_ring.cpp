// Building rings: closed rings whose seam point (point 1 = point n) lies in
// the middle of the closing edge, so that every corner 2..n-1 has a previous
// and a next point without wrapping; their statistics (edge length,
// direction and turn per point); restarting a ring at another corner; a
// rectangle scaled and moved; the centroid of a ring.
//
// State: none between calls.  rngrst_ keeps a work copy of the ring sized to
// it.  The degree factor is 180 / 3.1415926535898, part of the directions.
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/entry.hpp"
#include "generalize/building_ring.hpp"
#include "generalize/lines.hpp"
#include "qxfeat/generalize.h"

namespace qxf::gen {

double fold_turn(double t) {
  if (t > 180.0) return t - 360.0;
  if (t < -180.0) return t + 360.0;
  return t;
}

void ring_statistics(double *xy, int32_t n, double *len, double *dir, double *turn) {
  set(xy, 1, midpoint(at(xy, 2), at(xy, n - 1)));
  set(xy, n, at(xy, 1));
  for (int32_t i = 1; i <= n - 1; ++i) {
    const double dx = xy[2 * i] - xy[2 * i - 2], dy = xy[2 * i + 1] - xy[2 * i - 1];
    len[i - 1] = std::sqrt(dx * dx + dy * dy);
    dir[i - 1] = std::atan2(dy, dx) * 180.0 / kPi;
    if (i >= 2) turn[i - 1] = fold_turn(dir[i - 1] - dir[i - 2]);
  }
  len[0] *= 2;
  len[n - 2] = len[0];
  len[n - 1] = len[0];
  dir[n - 1] = dir[0];
  turn[0] = 0.0;
  turn[n - 1] = 0.0;
}

void restart_ring(double *xy, int32_t n, int32_t k) {
  set(xy, 1, at(xy, n - 1));
  const std::vector<double> work(xy, xy + 2 * n);
  for (int32_t i = k; i <= n - 1; ++i) set(xy, i - k + 1, at(work.data(), i));
  for (int32_t i = 2; i <= k; ++i) set(xy, n - k + i - 1, at(work.data(), i));
  const Point seam = midpoint(at(xy, 1), at(xy, 2));
  set(xy, 1, seam);
  set(xy, n, seam);
}

}  // namespace qxf::gen

extern "C" void rngsta_(double *xy, const int32_t *n, double *len, double *dir, double *turn) {
  qxf::entry([&] {
    if (*n < 4) return;
    qxf::gen::ring_statistics(xy, *n, len, dir, turn);
  });
}

extern "C" void rngrst_(double *xy, const int32_t *n, const int32_t *k) {
  qxf::entry([&] {
    if (*k < 2 || *k > *n - 1) return;
    qxf::gen::restart_ring(xy, *n, *k);
  });
}

extern "C" void boxscl_(const double *box, const double *xc, const double *yc, const double *f,
                        double *out) {
  qxf::entry([&] {
    const double cx = (box[0] + box[4]) / 2, cy = (box[1] + box[5]) / 2;
    for (int i = 0; i < 4; ++i) {
      out[2 * i] = *xc + *f * (box[2 * i] - cx);
      out[2 * i + 1] = *yc + *f * (box[2 * i + 1] - cy);
    }
    out[8] = out[0];
    out[9] = out[1];
  });
}

// Each edge's trapezoid down to the x axis, split along its diagonal into
// two triangles whose signed areas and centroids are summed.
extern "C" void plcent_(const double *xy, const int32_t *n, double *cx, double *cy) {
  qxf::entry([&] {
    double sx = 0.0, sy = 0.0, area = 0.0;
    for (int32_t i = 1; i <= *n - 1; ++i) {
      const double x1 = xy[2 * i - 2], y1 = xy[2 * i - 1], x2 = xy[2 * i], y2 = xy[2 * i + 1];
      const double a1 = (x2 - x1) * y1 / 2, a2 = (x2 - x1) * y2 / 2;
      sx += a1 * (2 * x1 + x2) / 3 + a2 * (x1 + 2 * x2) / 3;
      sy += a1 * (y1 + y2) / 3 + a2 * y2 / 3;
      area += a1 + a2;
    }
    if (area == 0.0) return;
    *cx = sx / area;
    *cy = sy / area;
  });
}
