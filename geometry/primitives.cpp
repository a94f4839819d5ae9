// Planar primitives on points, segments and rings: distance, direction,
// turn, side, point-to-segment distance, the intersection of two lines tested
// against a rectangle, ring area, the mitred offset ring (blanket) and the
// bounding rectangle in a rotated frame.
//
// State: none between calls, and nothing allocated: these run in the inner
// loops of the generalisation and centerline routines.  The blanket and the
// rotated rectangle need only the current and previous vertex, so they carry
// no work array and no vertex limit.
//
// Each routine keeps its own value of pi and of the degree factor (they are
// part of its results), and the single-precision thresholds are the float
// values widened to double.
#include <cmath>

#include "frame/entry.hpp"
#include "geometry/geometry_internal.hpp"
#include "qxfeat/geometry.h"

namespace {

// trnang_ turns radians into degrees by x * 180 / this.
constexpr double kTurnPi = 3.1415926535898;
// aside_'s degrees per radian, held as a 4-byte float.
constexpr double kAsideDegPerRad = static_cast<double>(57.29578f);  // 57.295780181884766
// resolv_ moves a vertical line's first x by this (0.00001 as a 4-byte float).
constexpr double kResolvNudge = static_cast<double>(0.00001f);  // 9.999999747378752e-6
// resolv_'s denominator for parallel lines (1e-7 as a 4-byte float).
constexpr double kResolvParallel = static_cast<double>(1e-7f);  // 1.0000000116860974e-7
// blnket_'s pi and 2 pi.
constexpr double kBlanketPi = 3.1415926535898;
constexpr double kBlanketTwoPi = 6.2831853071796;
// blnket_ treats a half angle whose sine is at most this as a ring turning
// straight back: the error of its pi constant alone leaves a sine of about
// 1e-14 there, which would put the vertex some 1e14 d away.
constexpr double kBlanketTurnBack = 1e-12;
// boxplg_'s radians per degree (3.1415926535898 / 180).
constexpr double kBoxRadPerDeg = 0.017453292519943334;
// boxplg_'s starting extremes, 1e36 held as a 4-byte float.
constexpr double kBoxFar = static_cast<double>(1e36f);  // 9.999999616903162e35

inline double X(const double *xy, int32_t k) { return xy[2 * k - 2]; }
inline double Y(const double *xy, int32_t k) { return xy[2 * k - 1]; }

}  // namespace

extern "C" double distan_(const double *x1, const double *y1, const double *x2,
                          const double *y2) {
  return qxf::entry(0.0, [&] {
    const double dx = *x2 - *x1, dy = *y2 - *y1;
    return std::sqrt(dx * dx + dy * dy);
  });
}

extern "C" double azmuth_(const double *x1, const double *y1, const double *x2,
                          const double *y2) {
  return qxf::entry(0.0, [&] { return qxf::geom::azimuth_deg(*x1, *y1, *x2, *y2); });
}

extern "C" double azmuthC(double x1, double y1, double x2, double y2) {
  return azmuth_(&x1, &y1, &x2, &y2);
}

extern "C" double trnang_(const double *x1, const double *y1, const double *x2, const double *y2,
                          const double *x3, const double *y3, const double *x4,
                          const double *y4) {
  return qxf::entry(0.0, [&] {
    const double a1 = std::atan2(*y2 - *y1, *x2 - *x1) * 180.0 / kTurnPi;
    const double a2 = std::atan2(*y4 - *y3, *x4 - *x3) * 180.0 / kTurnPi;
    double t = a2 - a1;
    if (t > 180.0) t -= 360.0;
    if (t < -180.0) t += 360.0;
    return t;
  });
}

extern "C" void lrside_(const double *x1, const double *y1, const double *x2, const double *y2,
                        const double *xp, const double *yp, int32_t *side) {
  qxf::entry([&] {
    const double c = (*x2 - *x1) * (*yp - *y1) - (*xp - *x1) * (*y2 - *y1);
    *side = c < 0.0 ? -1 : 1;
  });
}

extern "C" double aside_(const double *x0, const double *y0, const double *x1, const double *y1,
                         const double *x2, const double *y2, int32_t *side) {
  return qxf::entry(0.0, [&] {
    *side = 0;
    const double a12 = qxf::geom::quadrant_direction(*x1 - *x0, *y1 - *y0, kAsideDegPerRad);
    if (*x2 == *x0 && *y2 == *y0) return 0.0;
    const double a02 = qxf::geom::quadrant_direction(*x2 - *x0, *y2 - *y0, kAsideDegPerRad);
    if (a02 > a12) {
      const double h = a12 + 180.0;
      *side = a02 < h ? 1 : (a02 > h ? -1 : 0);
    } else if (a02 < a12) {
      const double h = a12 - 180.0;
      *side = a02 < h ? 1 : (a02 > h ? -1 : 0);
    }
    return a02;
  });
}

extern "C" double sdist_(const double *x1, const double *y1, const double *x2, const double *y2,
                         const double *xp, const double *yp, double *xn, double *yn,
                         int32_t *on) {
  return qxf::entry(0.0, [&] {
    const qxf::geom::SegNear r = qxf::geom::seg_near(*x1, *y1, *x2, *y2, *xp, *yp);
    *xn = r.x;
    *yn = r.y;
    *on = r.on ? -1 : 0;
    return r.d2;
  });
}

extern "C" double sdistC(double x1, double y1, double x2, double y2, double xp, double yp,
                         double *xn, double *yn, int32_t *on) {
  const double d2 = sdist_(&x1, &y1, &x2, &y2, &xp, &yp, xn, yn, on);
  *on &= 1;
  return d2;
}

extern "C" void resolv_(double *x1, const double *y1, const double *x2, const double *y2,
                        double *x3, const double *y3, const double *x4, const double *y4,
                        double *xo, double *yo, const double *rect, int32_t *status) {
  qxf::entry([&] {
    if (*x2 == *x1) *x1 += kResolvNudge;
    if (*x4 == *x3) *x3 += kResolvNudge;
    const double m1 = (*y2 - *y1) / (*x2 - *x1);
    const double m2 = (*y4 - *y3) / (*x4 - *x3);
    const double b1 = m1 * *x1 - *y1;
    const double b2 = m2 * *x3 - *y3;
    double den = m2 - m1;
    if (den == 0.0) den = kResolvParallel;
    *xo = (b2 - b1) / den;
    *yo = (m1 * b2 - m2 * b1) / den;
    *status = qxf::geom::in_ring(*xo, *yo, std::span<const double>(rect, 10)) ? 1 : -2;
  });
}

extern "C" double plarea_(const double *xy, const int32_t *n) {
  return qxf::entry(0.0, [&] {
    double sum = 0.0;
    for (int32_t i = 1; i < *n; ++i)
      sum += 0.5 * (Y(xy, i + 1) + Y(xy, i)) * (X(xy, i + 1) - X(xy, i));
    return std::fabs(sum);
  });
}

extern "C" void blnket_(const double *xy, const int32_t *n, const double *d, double *out,
                        int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    const int32_t nv = *n;
    if (nv < 1) return;
    if (nv < 2) {
      out[0] = X(xy, nv);
      out[1] = Y(xy, nv);
      return;
    }
    auto dir = [xy](int32_t i) {  // direction of segment i in radians
      return std::atan2(Y(xy, i + 1) - Y(xy, i), X(xy, i + 1) - X(xy, i));
    };
    const double first = dir(1);
    double prev = first;
    for (int32_t i = 2; i <= nv; ++i) {
      double p = prev;
      double q = i < nv ? dir(i) : first;
      prev = q;
      if (p - q > kBlanketPi) {
        q += kBlanketTwoPi;
      } else if (q - p > kBlanketPi) {
        p += kBlanketTwoPi;
      }
      const double bis = (p + kBlanketPi + q) / 2.0;
      const double h = std::fabs(q - (p + kBlanketPi)) / 2.0;
      const double sh = std::sin(h);
      double ox, oy;
      if (std::fabs(sh) <= kBlanketTurnBack) {  // straight back: along the incoming segment's left normal
        ox = X(xy, i) - *d * std::sin(p);
        oy = Y(xy, i) + *d * std::cos(p);
      } else {
        const double r = *d / sh;
        ox = X(xy, i) + r * std::cos(bis);
        oy = Y(xy, i) + r * std::sin(bis);
      }
      out[2 * i - 2] = ox;
      out[2 * i - 1] = oy;
    }
    out[0] = out[2 * nv - 2];
    out[1] = out[2 * nv - 1];
  });
}

extern "C" void boxplg_(const double *xy, const int32_t *n, const double *angle, double *rect) {
  qxf::entry([&] {
    const double t = *angle * kBoxRadPerDeg;
    const double c = static_cast<float>(std::cos(t));
    const double s = static_cast<float>(std::sin(t));
    double xmin = kBoxFar, ymin = kBoxFar, xmax = -kBoxFar, ymax = -kBoxFar;
    for (int32_t i = 1; i < *n; ++i) {
      const double x = X(xy, i), y = Y(xy, i);
      const double xr = x * c + y * s;
      const double yr = -x * s + y * c;
      if (xr < xmin) xmin = xr;
      if (xr > xmax) xmax = xr;
      if (yr < ymin) ymin = yr;
      if (yr > ymax) ymax = yr;
    }
    const double cb = static_cast<float>(std::cos(-t));
    const double sb = static_cast<float>(std::sin(-t));
    const double corners[5][2] = {{xmin, ymax}, {xmax, ymax}, {xmax, ymin}, {xmin, ymin},
                                  {xmin, ymax}};
    for (int k = 0; k < 5; ++k) {
      const double xr = corners[k][0], yr = corners[k][1];
      rect[2 * k] = xr * cb + yr * sb;
      rect[2 * k + 1] = -xr * sb + yr * cb;
    }
  });
}
