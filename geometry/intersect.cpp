// Segment intersection and proximity queries: where two segments meet
// within a tolerance (dcross_), whether a point lies inside a ring
// (pipoly_), how far a point is from a line and where the nearest point lies
// (pldist_, psdist_), and whether a point lies near a line, near a point or
// inside a box (qpline_, qppnt_).
//
// State: none between calls; nothing allocated.  The tolerances of qpline_
// and qppnt_ and the result of psdist_ are squared distances.
//
// dcross_ works on the common y band of the two segments: each segment is
// described by its upper end U (larger y; on equal y the smaller x; on equal
// points the first end) and its lower end L, horizontal segments are handled
// apart, and crossings near an input end are snapped to that end exactly.
#include <algorithm>
#include <cmath>

#include "frame/entry.hpp"
#include "geometry/geometry_internal.hpp"
#include "qxbase/memory.h"
#include "qxfeat/geometry.h"

namespace qxf::geom {

namespace {

// A segment counts as horizontal when its y extent is at most this (the
// double machine epsilon), whatever the tolerance.
constexpr double kFlatEps = 2.220446049250313e-16;
// pldist_ and psdist_ start their search at this squared distance.
constexpr double kFarDist2 = 1e30;
// pldist_ skips segments whose box lies farther than the best distance
// times this (squared): the margin keeps rounding from skipping a winner.
constexpr double kPruneMargin = 1.0 + 1e-9;

struct Pt {
  double x, y;
};

inline bool upper_first(Pt a, Pt b) {  // a is the upper end of segment a-b
  if (a.y != b.y) return !(b.y > a.y);
  return !(b.x < a.x);
}

// Moves the end e of segment (s0, s1) along it to y = ny; x follows the
// segment's slope only when both its extents exceed tol.
inline void move_to_y(Pt &e, double ny, Pt s0, Pt s1, double tol) {
  const double dx = s1.x - s0.x, dy = s1.y - s0.y;
  if (std::fabs(dx) > tol && std::fabs(dy) > tol) e.x += (ny - e.y) / (dy / dx);
  e.y = ny;
}

// One segment horizontal at height Y, the other (lower end l, upper end u)
// not: the crossing on the other, kept when it lies within the horizontal
// one's x range [hx0, hx1] widened by tol.  The snap then tests the end
// pairs (o1, h1), (o2, h1), (o1, h0), (o2, h0) in this order and takes the
// first of the smallest squared distances when it is within tol: the
// crossing becomes that pair's end of the horizontal segment.
Crossing flat_cross(double Y, Pt l, Pt u, double hx0, double hx1, Pt o1, Pt o2, Pt h1, Pt h0,
                    double tol) {
  Crossing r{0, 0.0, 0.0, 0.0, 0.0};
  if (!(l.y <= Y && Y <= u.y)) return r;
  const double x = l.x + (Y - l.y) * (u.x - l.x) / (u.y - l.y);
  const double lo = std::min(hx0, hx1) - tol, hi = std::max(hx0, hx1) + tol;
  if (!(x >= lo && x <= hi)) return r;
  Pt pt{x, Y};
  const Pt pairs[4][2] = {{o1, h1}, {o2, h1}, {o1, h0}, {o2, h0}};
  int best = -1;
  double bestd = 0.0;
  for (int k = 0; k < 4; ++k) {
    const double dx = pairs[k][0].x - pairs[k][1].x, dy = pairs[k][0].y - pairs[k][1].y;
    const double d2 = dx * dx + dy * dy;
    if (best < 0 || d2 < bestd) best = k, bestd = d2;
  }
  if (bestd <= tol * tol) pt = pairs[best][1];
  r.count = 1;
  r.xa = pt.x;
  r.ya = pt.y;
  return r;
}

}  // namespace

Crossing seg_cross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4, double tol) {
  Crossing r{0, 0.0, 0.0, 0.0, 0.0};
  const Pt p1{x1, y1}, p2{x2, y2}, p3{x3, y3}, p4{x4, y4};
  const bool a1up = upper_first(p1, p2), b3up = upper_first(p3, p4);
  Pt ua = a1up ? p1 : p2, la = a1up ? p2 : p1;
  Pt ub = b3up ? p3 : p4, lb = b3up ? p4 : p3;
  const double xmina = std::min(x1, x2), xmaxa = std::max(x1, x2);
  const double xminb = std::min(x3, x4), xmaxb = std::max(x3, x4);
  if (lb.y > ua.y + tol || la.y > ub.y + tol || xminb > xmaxa + tol || xmina > xmaxb + tol)
    return r;
  const bool flata = ua.y - la.y <= kFlatEps, flatb = ub.y - lb.y <= kFlatEps;
  if (flata && flatb) {
    if (std::fabs(ua.y - ub.y) <= kFlatEps && xminb < xmaxa + tol && xmina < xmaxb + tol) {
      r.xa = std::max(xmina, xminb);
      r.xb = std::min(xmaxa, xmaxb);
      r.ya = r.yb = y1;
      r.count = std::fabs(r.xa - r.xb) <= tol ? 1 : -1;
    }
    return r;
  }
  if (flata) return flat_cross(ua.y, lb, ub, x1, x2, p3, p4, p2, p1, tol);
  if (flatb) return flat_cross(ub.y, la, ua, x3, x4, p1, p2, p4, p3, tol);

  // Neither horizontal: clip both to the common y band.
  if (ub.y > ua.y) {
    move_to_y(ub, ua.y, p3, p4, tol);
  } else if (ua.y > ub.y) {
    move_to_y(ua, ub.y, p1, p2, tol);
  }
  if (la.y > lb.y) {
    move_to_y(lb, la.y, p3, p4, tol);
  } else if (lb.y > la.y) {
    move_to_y(la, lb.y, p1, p2, tol);
  }
  const double cxmina = std::min(ua.x, la.x), cxmaxa = std::max(ua.x, la.x);
  const double cxminb = std::min(ub.x, lb.x), cxmaxb = std::max(ub.x, lb.x);
  if (cxminb > cxmaxa + tol || cxmina > cxmaxb + tol) return r;
  const double dt = ub.x - ua.x, db = lb.x - la.x, dd = dt - db;
  if (std::fabs(dd) > tol) {
    // Both clipped segments run from the band's top to its bottom, so the
    // point at band fraction t is one point on either: interpolated along A
    // and along B it differs only by rounding.  Along A alone it can fall
    // an ulp outside B's clipped x range when that range is narrower than
    // the rounding (B nearly vertical in a thin band, A long and nearly
    // flat), and with no tolerance to absorb it the crossing would be lost
    // in this argument order only.  The crossing stands when either
    // interpolation lies within both ranges; the one along A is preferred.
    const double t = dt / dd;
    const auto within = [&](double x) {
      return x >= cxmina - tol && x <= cxmaxa + tol && x >= cxminb - tol && x <= cxmaxb + tol;
    };
    double x = ua.x - t * (ua.x - la.x);
    if (!within(x)) {
      x = ub.x - t * (ub.x - lb.x);
      if (!within(x)) return r;
    }
    const double y = ua.y - t * (ua.y - la.y);
    Pt pt{x, y};
    for (const Pt &e : {p1, p2, p3, p4}) {
      if (std::fabs(x - e.x) <= tol && std::fabs(y - e.y) <= tol) {
        pt = e;
        break;
      }
    }
    r.count = 1;
    r.xa = pt.x;
    r.ya = pt.y;
    return r;
  }
  // Parallel within the tolerance: an overlap when A's clipped top lies on B.
  const SegNear s = seg_near(x3, y3, x4, y4, ua.x, ua.y);
  if (s.d2 <= tol * tol) {
    r.xa = ua.x;
    r.ya = ua.y;
    r.xb = la.x;
    r.yb = la.y;
    r.count = std::fabs(r.xa - r.xb) <= tol && std::fabs(r.ya - r.yb) <= tol ? 1 : -1;
  }
  return r;
}

bool in_ring(double x, double y, std::span<const double> xy) {
  const size_t n = xy.size() / 2;
  if (n < 2) return false;
  bool inside = false;
  for (size_t i = 0; i + 1 < n; ++i)
    if (ray_crosses(x, y, xy[2 * i], xy[2 * i + 1], xy[2 * i + 2], xy[2 * i + 3], false))
      inside = !inside;
  return inside;
}

LineNear line_near(double x, double y, std::span<const double> xy) {
  LineNear best{kFarDist2, 0, 0.0, 0.0};
  const size_t n = xy.size() / 2;
  // The nearest vertex bounds the answer from above, and the squared
  // distance to a segment's box bounds that segment's from below: a segment
  // whose bound exceeds the smaller of the nearest vertex and the best so
  // far (with a margin far above rounding) cannot win and is skipped.
  double cap = kFarDist2;
  for (size_t i = 0; i < n; ++i) {
    const double dx = xy[2 * i] - x, dy = xy[2 * i + 1] - y;
    cap = std::min(cap, dx * dx + dy * dy);
  }
  cap *= kPruneMargin;
  for (size_t i = 0; i + 1 < n; ++i) {
    const double x1 = xy[2 * i], y1 = xy[2 * i + 1], x2 = xy[2 * i + 2], y2 = xy[2 * i + 3];
    const double bx = std::max({x1 < x2 ? x1 - x : x2 - x, x - (x1 < x2 ? x2 : x1), 0.0});
    const double by = std::max({y1 < y2 ? y1 - y : y2 - y, y - (y1 < y2 ? y2 : y1), 0.0});
    if (bx * bx + by * by > cap) continue;
    const SegNear s = seg_near(x1, y1, x2, y2, x, y);
    if (s.d2 < best.d2) {
      best = {s.d2, static_cast<int32_t>(i + 1), s.x, s.y};
      cap = std::min(cap, s.d2 * kPruneMargin);
    }
  }
  return best;
}

}  // namespace qxf::geom

namespace {

inline std::span<const double> line(const double *xy, int32_t n) {
  return {xy, n > 0 ? 2 * static_cast<size_t>(n) : 0};
}

}  // namespace

extern "C" void dcross_(const double *x1, const double *y1, const double *x2, const double *y2,
                        const double *x3, const double *y3, const double *x4, const double *y4,
                        const double *tol, double *xa, double *ya, double *xb, double *yb,
                        int32_t *count) {
  qxf::entry([&] {
    const qxf::geom::Crossing c =
        qxf::geom::seg_cross(*x1, *y1, *x2, *y2, *x3, *y3, *x4, *y4, *tol);
    *xa = c.xa;
    *ya = c.ya;
    *xb = c.xb;
    *yb = c.yb;
    *count = c.count;
  });
}

extern "C" int32_t dcrossC(double x1, double y1, double x2, double y2, double x3, double y3,
                           double x4, double y4, double tol, double *xa, double *ya, double *xb,
                           double *yb, int32_t *count) {
  dcross_(&x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4, &tol, xa, ya, xb, yb, count);
  return *count;
}

extern "C" int32_t pipoly_(const double *x, const double *y, const int32_t *n, const double *xy) {
  return qxf::entry(int32_t{0}, [&] {
    return qxf::geom::in_ring(*x, *y, line(xy, *n)) ? int32_t{-1} : int32_t{0};
  });
}

extern "C" int32_t pipolyC(double x, double y, int32_t n, const double *xy) {
  return pipoly_(&x, &y, &n, xy) & 1;
}

extern "C" double pldist_(const double *x, const double *y, const int32_t *n, const double *xy,
                          int32_t *seg, double *xn, double *yn) {
  return qxf::entry(0.0, [&] {
    *seg = 0;
    if (*n < 2) {
      *xn = xy[0];
      *yn = xy[1];
      const double dx = xy[0] - *x, dy = xy[1] - *y;
      return std::sqrt(dx * dx + dy * dy);
    }
    const qxf::geom::LineNear r = qxf::geom::line_near(*x, *y, line(xy, *n));
    if (r.seg > 0) {
      *seg = r.seg;
      *xn = r.x;
      *yn = r.y;
    }
    return std::sqrt(r.d2);
  });
}

extern "C" double pldist2_(const double *x, const double *y, const int32_t *n,
                           const int32_t *list, int32_t *seg, double *xn, double *yn) {
  return qxf::entry(0.0, [&] {
    *seg = 0;
    double cur[2], prev[2];
    int32_t k = 1, status = 0;
    memget_(list, &k, cur, &status);
    if (status != 0) return 0.0;
    if (*n < 2) {
      *xn = cur[0];
      *yn = cur[1];
      const double dx = cur[0] - *x, dy = cur[1] - *y;
      return std::sqrt(dx * dx + dy * dy);
    }
    double best = 1e30;
    for (k = 2; k <= *n; ++k) {
      prev[0] = cur[0];
      prev[1] = cur[1];
      memget_(list, &k, cur, &status);
      const qxf::geom::SegNear s = qxf::geom::seg_near(prev[0], prev[1], cur[0], cur[1], *x, *y);
      if (s.d2 < best) {
        best = s.d2;
        *seg = k - 1;
        *xn = s.x;
        *yn = s.y;
      }
    }
    return std::sqrt(best);
  });
}

extern "C" double psdist_(const double *x, const double *y, const int32_t *n, const double *xy,
                          float *pct) {
  return qxf::entry(0.0, [&] {
    *pct = 0.0f;
    if (*n < 2) {
      const double dx = xy[0] - *x, dy = xy[1] - *y;
      return dx * dx + dy * dy;
    }
    double best = 1e30, total = 0.0, along = 0.0;
    for (int32_t i = 1; i < *n; ++i) {
      const double x1 = xy[2 * i - 2], y1 = xy[2 * i - 1], x2 = xy[2 * i], y2 = xy[2 * i + 1];
      total += std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
      const qxf::geom::SegNear s = qxf::geom::seg_near(x1, y1, x2, y2, *x, *y);
      if (s.d2 < best) {
        best = s.d2;
        along = total - std::sqrt((x2 - s.x) * (x2 - s.x) + (y2 - s.y) * (y2 - s.y));
      }
    }
    if (total > 0.0) *pct = static_cast<float>(along / total * 100.0);
    return best;
  });
}

extern "C" double psdistC(double x, double y, int32_t n, const double *xy, float *pct) {
  return psdist_(&x, &y, &n, xy, pct);
}

extern "C" int32_t qpline_(const double *xy, const int32_t *n, const double *x, const double *y,
                           const double *tol2) {
  return qxf::entry(int32_t{0}, [&] {
    if (*n == 1) {
      const double dx = xy[0] - *x, dy = xy[1] - *y;
      return dx * dx + dy * dy <= *tol2 ? int32_t{-1} : int32_t{0};
    }
    for (int32_t i = 1; i < *n; ++i) {
      const qxf::geom::SegNear s =
          qxf::geom::seg_near(xy[2 * i - 2], xy[2 * i - 1], xy[2 * i], xy[2 * i + 1], *x, *y);
      if (s.d2 <= *tol2) return int32_t{-1};
    }
    return int32_t{0};
  });
}

extern "C" int32_t qppnt_(const double *p, const int32_t *circle, const double *q,
                          const double *tol2, const double *box) {
  return qxf::entry(int32_t{0}, [&] {
    bool r;
    if (*circle & 1) {
      const double dx = q[0] - p[0], dy = q[1] - p[1];
      r = dx * dx + dy * dy <= *tol2;
    } else {
      r = box[0] <= p[0] && p[0] <= box[2] && box[1] <= p[1] && p[1] <= box[3];
    }
    return r ? int32_t{-1} : int32_t{0};
  });
}
