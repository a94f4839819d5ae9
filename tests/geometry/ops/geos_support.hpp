// A small RAII layer over the GEOS C interface for the comparisons of the
// line operations: lines and rings from coordinate arrays, and the
// coordinates of the line parts of a result.
#pragma once

#include <geos_c.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace geos_support {

class Context {
 public:
  Context() : h_(GEOS_init_r()) {
    if (h_ == nullptr) throw std::runtime_error("GEOS_init_r failed");
  }
  ~Context() { GEOS_finish_r(h_); }
  Context(const Context &) = delete;
  Context &operator=(const Context &) = delete;
  GEOSContextHandle_t get() const { return h_; }

 private:
  GEOSContextHandle_t h_;
};

struct GeomDeleter {
  GEOSContextHandle_t h;
  void operator()(GEOSGeometry *g) const { GEOSGeom_destroy_r(h, g); }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

inline GEOSCoordSequence *sequence(const Context &c, const std::vector<double> &xy) {
  const unsigned n = static_cast<unsigned>(xy.size() / 2);
  GEOSCoordSequence *s = GEOSCoordSeq_create_r(c.get(), n, 2);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(c.get(), s, i, xy[2 * i], xy[2 * i + 1]);
  return s;
}

inline Geom line(const Context &c, const std::vector<double> &xy) {
  return Geom(GEOSGeom_createLineString_r(c.get(), sequence(c, xy)), GeomDeleter{c.get()});
}

// A polygon from a closed ring (last point = first point).
inline Geom polygon(const Context &c, const std::vector<double> &ring) {
  GEOSGeometry *shell = GEOSGeom_createLinearRing_r(c.get(), sequence(c, ring));
  return Geom(GEOSGeom_createPolygon_r(c.get(), shell, nullptr, 0), GeomDeleter{c.get()});
}

inline std::vector<double> coords_of(const Context &c, const GEOSGeometry *g) {
  const GEOSCoordSequence *s = GEOSGeom_getCoordSeq_r(c.get(), g);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(c.get(), s, &n);
  std::vector<double> xy(2 * n);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(c.get(), s, i, &xy[2 * i], &xy[2 * i + 1]);
  return xy;
}

// The coordinate arrays of the line strings in g, in order (a line string,
// or a collection of them; points are not lines and are left out).
inline std::vector<std::vector<double>> lines_of(const Context &c, const GEOSGeometry *g) {
  std::vector<std::vector<double>> out;
  if (GEOSisEmpty_r(c.get(), g) == 1) return out;
  const int type = GEOSGeomTypeId_r(c.get(), g);
  if (type == GEOS_LINESTRING) {
    out.push_back(coords_of(c, g));
  } else if (type == GEOS_MULTILINESTRING || type == GEOS_GEOMETRYCOLLECTION) {
    for (int i = 0; i < GEOSGetNumGeometries_r(c.get(), g); ++i) {
      auto part = lines_of(c, GEOSGetGeometryN_r(c.get(), g, i));
      out.insert(out.end(), part.begin(), part.end());
    }
  }
  return out;
}

inline double area(const Context &c, const GEOSGeometry *g) {
  double a = 0;
  GEOSArea_r(c.get(), g, &a);
  return a;
}

}  // namespace geos_support
