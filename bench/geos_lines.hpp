// Lines shared by the benchmarks that compare line operations with GEOS: a
// reproducible random walk along x and its GEOS line string.
#pragma once

#include <geos_c.h>

#include <random>
#include <vector>

namespace qxbench {

// n vertices one unit apart in x, with normally distributed steps in y.
inline std::vector<double> random_walk(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::vector<double> xy(2 * static_cast<std::size_t>(n));
  double x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    x += 1.0;
    y += step(rng);
    xy[2 * i] = x;
    xy[2 * i + 1] = y;
  }
  return xy;
}

// The interleaved coordinates as a GEOS line string (the caller destroys it).
inline GEOSGeometry *to_geos(GEOSContextHandle_t h, const std::vector<double> &xy) {
  const unsigned n = static_cast<unsigned>(xy.size() / 2);
  GEOSCoordSequence *seq = GEOSCoordSeq_create_r(h, n, 2);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, seq, i, xy[2 * i], xy[2 * i + 1]);
  return GEOSGeom_createLineString_r(h, seq);
}

}  // namespace qxbench
