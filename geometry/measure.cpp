// Measures along lines and arcs: the point at a distance along a line
// (along_), the position of the nearest point as a percentage (agppos_), the
// midpoint (amidpt_), the portion between two percentages (aportn_), the
// line densified at a spacing (arcden_), and circular arcs by angles
// (genarc_) or through three points (a3pnt_).
//
// State: none between calls.  Lengths are Euclidean sums of segment lengths
// in map units; arc angles are radians counter-clockwise from +x.  The
// midpoint recomputes the running lengths in a second walk instead of
// keeping them, so it has no vertex limit.  Output arrays belong to the
// caller: arcden_ and genarc_ write at most maxout and maxpts points (a
// count that is not positive writes none), the other routines at most the
// counts stated at each.
#include <algorithm>
#include <cmath>

#include "frame/entry.hpp"
#include "geometry/geometry_internal.hpp"
#include "qxfeat/geometry.h"

namespace {

// aportn_ and its clean-up take points this close as equal.
constexpr double kPortionEps = 1.7e-7;
// arcden_ replaces an inserted point this close to the next vertex by it.
constexpr double kDensifyEps = 5e-8;
// arcden_ folds its directions with pi held as a 4-byte float.
constexpr double kDensifyPi = static_cast<double>(3.14159265358979f);  // 3.1415927410125732
// genarc_'s step when none is given: one degree in radians.
constexpr double kArcDefaultStep = 0.017453292519943295;
// genarc_ adds this to the step count before truncating it.
constexpr double kArcCountEps = 2.220446049250313e-16;
// a3pnt_'s pi for the directions of its end points.
constexpr double kArc3Pi = 3.141592653589811;
// arcden_ heights: a first height of exactly this means there are none.
constexpr float kNoHeights = -1.0f;

struct Pt {
  double x, y;
};

inline Pt V(const double *xy, int32_t k) { return {xy[2 * k - 2], xy[2 * k - 1]}; }
inline void put(double *out, int32_t k, Pt p) {
  out[2 * k - 2] = p.x;
  out[2 * k - 1] = p.y;
}
inline double dist(Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}
inline bool same(Pt a, Pt b) { return a.x == b.x && a.y == b.y; }
inline Pt lerp(Pt s, Pt e, double num, double den) {
  return {s.x + (e.x - s.x) * num / den, s.y + (e.y - s.y) * num / den};
}

double length(const double *xy, int32_t n) {
  double total = 0.0;
  for (int32_t k = 2; k <= n; ++k) total += dist(V(xy, k - 1), V(xy, k));
  return total;
}

// Direction of a - b folded into [0, 2 pi) with the given pi.
double fold(double dx, double dy, double pi) {
  double t = std::atan2(std::fabs(dy), std::fabs(dx));
  if (dx < 0.0) t = pi - t;
  if (dy < 0.0) t = 2.0 * pi - t;
  return t;
}

}  // namespace

extern "C" void along_(const int32_t *n, const double *xy, const double *d, int32_t *seg,
                       double *x, double *y) {
  qxf::entry([&] {
    const int32_t nv = *n;
    if (nv < 1) {
      *seg = 0;
      return;
    }
    const double D = std::fabs(*d);
    const bool back = *d < 0.0;
    double cum = 0.0;
    for (int32_t i = 1; i < nv; ++i) {
      const int32_t k = back ? nv - i : i;  // segment k joins vertices k and k+1
      const Pt s = back ? V(xy, k + 1) : V(xy, k);
      const Pt e = back ? V(xy, k) : V(xy, k + 1);
      if (same(s, e)) continue;
      const double L = dist(s, e);
      if (cum + L > D) {
        const Pt p = lerp(s, e, D - cum, L);
        *x = p.x;
        *y = p.y;
        *seg = k;
        return;
      }
      cum += L;
    }
    const Pt end = back ? V(xy, 1) : V(xy, nv);
    *x = end.x;
    *y = end.y;
    *seg = back ? 1 : nv - 1;
  });
}

extern "C" void agppos_(const int32_t *n, const double *xy, const double *x, const double *y,
                        float *pct) {
  qxf::entry([&] {
    *pct = 0.0f;
    if (*n < 2) return;  // pldist_ reports seg 0 for these
    const qxf::geom::LineNear r =
        qxf::geom::line_near(*x, *y, std::span<const double>(xy, 2 * static_cast<size_t>(*n)));
    if (r.seg == 0) return;
    const double total = length(xy, *n);
    if (total == 0.0) return;
    const double along = length(xy, r.seg) + dist(V(xy, r.seg), Pt{r.x, r.y});
    *pct = static_cast<float>(along / total * 100.0);
  });
}

extern "C" void amidpt_(const int32_t *n, const double *xy, int32_t *seg, double *xm,
                        double *ym) {
  qxf::entry([&] {
    const int32_t nv = *n;
    *seg = 0;
    if (nv < 1) return;
    const double h = length(xy, nv) * 0.5;
    double c = 0.0;  // running length up to vertex k-1
    for (int32_t k = 2; k <= nv; ++k) {
      const double ck = c + dist(V(xy, k - 1), V(xy, k));
      if (ck > h) {
        const Pt p = lerp(V(xy, k - 1), V(xy, k), h - c, ck - c);
        *seg = k - 1;
        *xm = p.x;
        *ym = p.y;
        return;
      }
      c = ck;
    }
    *xm = V(xy, nv).x;
    *ym = V(xy, nv).y;
  });
}

extern "C" void aportn_(const int32_t *n, const double *xy, const float *p1, const float *p2,
                        int32_t *nout, double *out, double *seg2, double *len) {
  qxf::entry([&] {
    const int32_t nv = *n;
    const double total = length(xy, nv);
    const bool back = *p2 < *p1;
    if (std::fabs(*p2 - *p1) == 100.0f) {
      for (int32_t k = 1; k <= nv; ++k) put(out, k, V(xy, back ? nv + 1 - k : k));
      *nout = std::max(nv, 0);
      *len = total;
      return;
    }
    auto at = [total](float p) {
      double d = p == 0.0f ? 0.0 : (p == 100.0f ? total : total * p / 100.0);
      return std::clamp(d, 0.0, total);
    };
    double d1 = at(*p1), d2 = at(*p2);
    *len = std::fabs(d2 - d1);
    if (back) {
      d1 = total - d1;
      d2 = total - d2;
    }
    int32_t m = 0;
    double cum = 0.0;
    for (int32_t i = 1; i < nv; ++i) {
      const Pt s = back ? V(xy, nv + 1 - i) : V(xy, i);
      const Pt e = back ? V(xy, nv - i) : V(xy, i + 1);
      const double L = dist(s, e);
      if (L == 0.0) continue;
      const double reach = cum + L + kPortionEps;
      if (m == 0 && d1 <= reach) put(out, ++m, lerp(s, e, d1 - cum, L));
      if (m > 0 && d2 <= reach) {
        put(out, ++m, lerp(s, e, d2 - cum, L));
        if (*len == 0.0) {
          seg2[0] = s.x;
          seg2[1] = s.y;
          seg2[2] = e.x;
          seg2[3] = e.y;
        }
        break;
      }
      if (m > 0) put(out, ++m, e);
      cum += L;
    }
    if (m > 2 && dist(V(out, 1), V(out, 2)) <= kPortionEps) {
      std::copy(out + 4, out + 2 * m, out + 2);
      --m;
    }
    if (m > 2 && dist(V(out, m - 1), V(out, m)) <= kPortionEps) {
      put(out, m - 1, V(out, m));
      --m;
    }
    *nout = m;
  });
}

extern "C" void arcden_(const int32_t *n, const double *xy, const float *z, const double *spacing,
                        const int32_t *maxout, double *out, int32_t *nout, float *zout,
                        int32_t *status) {
  qxf::entry([&] {
    const int32_t nv = *n, cap = *maxout;
    const bool heights = z[0] != kNoHeights;
    *nout = 0;
    if (cap <= nv + 2) {
      *status = -10;
      return;
    }
    *status = 0;
    if (nv < 1) return;  // no vertex: nothing to densify
    double s = *spacing;
    if (s == 0.0) s = length(xy, nv) / (cap - 1 - nv);
    int32_t count = 1;
    put(out, 1, V(xy, 1));
    if (heights) zout[0] = z[0];
    double acc = 0.0;  // length since the last inserted point
    for (int32_t k = 2; k <= nv; ++k) {
      const Pt a = V(xy, k - 1), b = V(xy, k);
      if (same(a, b)) continue;
      const double L = dist(a, b);
      if (acc + L <= s) {
        acc += L;
      } else {
        // Counted in double so that a huge or NaN ratio neither overflows
        // nor loops: the output capacity ends the insertions.
        const double m = std::floor((L + acc) / s);
        if (m >= 1.0) {
          const double dx = b.x - a.x, dy = b.y - a.y;
          const double th = fold(dx, dy, kDensifyPi);
          const double cs = std::cos(th), sn = std::sin(th);
          double t = s - acc;
          Pt last = a;
          for (double j = 1.0; j <= m; j += 1.0, t += s) {
            last = {a.x + t * cs, a.y + t * sn};
            put(out, ++count, last);
            if (heights)
              zout[count - 1] = static_cast<float>(z[k - 2] + (z[k - 1] - z[k - 2]) * t / L);
            if (count >= cap) {
              *status = -10;
              return;
            }
          }
          acc = L - dist(a, last);
        } else {
          acc += L;
        }
      }
      if (dist(b, V(out, count)) > kDensifyEps) ++count;
      put(out, count, b);
      if (heights) zout[count - 1] = z[k - 1];
      if (count >= cap) {
        *status = -10;
        return;
      }
    }
    if (dist(V(xy, nv), V(out, count)) > kDensifyEps) {
      put(out, ++count, V(xy, nv));
      if (heights) zout[count - 1] = z[nv - 1];
      if (count >= cap) {
        *status = -10;
        return;
      }
    }
    *nout = count;
    *status = 0;
  });
}

namespace {

// genarc_'s body, shared with a3pnt_: points of the arc of radius r about
// (xc, yc) from a1 to a2 (radians) every `step` of arc length.
int32_t arc_points(double a1, double a2, double r, double xc, double yc, double step,
                   int32_t maxpts, int32_t &npts, double *xy) {
  npts = 0;
  if (r == 0.0) {
    xy[0] = xc;
    xy[1] = yc;
    npts = 1;
    return -1;
  }
  double da = step / r;
  if (da == 0.0) da = kArcDefaultStep;
  // The count stays a double: a NaN or huge one must not be converted to an
  // integer, and the capacity test below ends the walk anyway.
  const double k = std::trunc(std::fabs(a2 - a1) / da + kArcCountEps);
  for (double i = 1.0; i <= k; i += 1.0) {
    if (npts >= maxpts) return 2;
    const double a = a1 <= a2 ? a1 + (i - 1.0) * da : a1 - (i - 1.0) * da;
    ++npts;
    xy[2 * npts - 2] = xc + r * std::cos(a);
    xy[2 * npts - 1] = yc + r * std::sin(a);
  }
  if (npts >= maxpts) return 2;
  ++npts;
  xy[2 * npts - 2] = xc + r * std::cos(a2);
  xy[2 * npts - 1] = yc + r * std::sin(a2);
  return 0;
}

}  // namespace

extern "C" void genarc_(const double *a1, const double *a2, const double *r, const double *xc,
                        const double *yc, const double *step, const int32_t *maxpts,
                        int32_t *npts, double *xy, int32_t *status) {
  qxf::entry([&] {
    *status = arc_points(*a1, *a2, *r, *xc, *yc, *step, *maxpts, *npts, xy);
  });
}

extern "C" int32_t genarcC(double a1, double a2, double r, double xc, double yc, double step,
                           int32_t maxpts, int32_t *npts, double *xy) {
  int32_t status = 0;
  genarc_(&a1, &a2, &r, &xc, &yc, &step, &maxpts, npts, xy, &status);
  return status;
}

extern "C" void a3pnt_(const double *x1, const double *y1, const double *x2, const double *y2,
                       const double *x3, const double *y3, const double *step,
                       const int32_t *maxpts, int32_t *npts, double *xy, int32_t *status) {
  qxf::entry([&] {
    const double tol = *step / 1e6;
    *npts = 0;
    *status = 0;
    const Pt p1{*x1, *y1}, p2{*x2, *y2}, p3{*x3, *y3};
    const Pt a{p1.x - p2.x, p1.y - p2.y}, c{p3.x - p2.x, p3.y - p2.y};
    auto eq = [tol](Pt u, Pt v) {
      return std::fabs(u.x - v.x) <= tol && std::fabs(u.y - v.y) <= tol;
    };
    const bool e12 = eq(p1, p2), e23 = eq(p2, p3), e31 = eq(p3, p1);
    if (e12 && e23 && e31) {
      *npts = 1;
      put(xy, 1, p3);
      return;
    }
    if (e12 || e23) {
      *npts = 2;
      put(xy, 1, p1);
      put(xy, 2, p3);
      return;
    }
    double xc, yc, r, t1, t3;
    if (e31) {  // full circle on the diameter p1 p2
      xc = a.x / 2.0;
      yc = a.y / 2.0;
      r = std::sqrt(a.x * a.x + a.y * a.y) / 2.0;
      t1 = fold(a.x - xc, a.y - yc, kArc3Pi);
      t3 = t1 + 2.0 * kArc3Pi;
    } else {
      const double D = c.x * a.y - a.x * c.y;
      if (std::fabs(D) <= tol) {  // collinear
        *npts = 3;
        const bool beyond = std::fabs(2.0 * p2.x - p1.x - p3.x) - std::fabs(p1.x - p3.x) > tol ||
                            std::fabs(2.0 * p2.y - p1.y - p3.y) - std::fabs(p1.y - p3.y) > tol;
        put(xy, 1, p1);
        put(xy, 2, beyond ? p3 : p2);
        put(xy, 3, beyond ? p2 : p3);
        return;
      }
      const double a2 = a.x * a.x + a.y * a.y, c2 = c.x * c.x + c.y * c.y;
      xc = (c2 * a.y - a2 * c.y) / (2.0 * D);
      yc = (a2 * c.x - c2 * a.x) / (2.0 * D);
      r = std::sqrt((a.x - xc) * (a.x - xc) + (a.y - yc) * (a.y - yc));
      t1 = fold(a.x - xc, a.y - yc, kArc3Pi);
      t3 = fold(c.x - xc, c.y - yc, kArc3Pi);
      if (D >= 0.0 && t3 < t1) t3 += 2.0 * kArc3Pi;
      if (D < 0.0 && t1 < t3) t3 -= 2.0 * kArc3Pi;
    }
    int32_t np = 0;
    const int32_t st = arc_points(t1, t3, r, xc, yc, *step, *maxpts, np, xy);
    if (st != 0) {
      *status = st;
      return;
    }
    for (int32_t k = 1; k <= np; ++k) put(xy, k, Pt{V(xy, k).x + p2.x, V(xy, k).y + p2.y});
    put(xy, 1, p1);
    put(xy, np, e31 ? p1 : p3);
    *npts = np;
  });
}
