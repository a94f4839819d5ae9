// Douglas-Peucker selection of the vertices of a line: reduce_ (the centerline
// generator's and the polygon reader's point reduction) and dweed2_ (the
// selection step of dweed_, with guarded tolerances).
//
// State: none between calls.  The keep list the caller passes (n slots) is
// both the result and the work stack: kept vertex numbers grow upward from
// slot 1 while the pending floaters are stacked downward from slot n.  Kept
// numbers are all at most the anchor and pending ones all above it, so the
// two never meet and nothing else is allocated.
//
// Distances: each vertex is measured by its offset along the axis of the
// base line's larger extent (no square root per vertex); one square root per
// step turns the greatest offset into a perpendicular distance.  The base is
// the whole line through anchor and floater, not the segment.
#include <cmath>

#include "frame/entry.hpp"
#include "geometry/ops_internal.hpp"
#include "qxfeat/geometry.h"

namespace qxf::ops {

namespace {

// reduce_ replaces a tolerance <= 0 by 0.005 held as a 4-byte float.
constexpr double kReduceDefaultTol = static_cast<double>(0.005f);  // 0.004999999888241291
// dweed2_ replaces a tolerance below this ...
constexpr double kGuardedTolFloor = 1e-10;
// ... by this one, for the call only.
constexpr double kGuardedDefaultTol = 5e-6;

// Greatest distance of the vertices a+1 .. f-1 (1-based, at least one) from
// the line through vertices a and f, with the vertex that gives it.  The
// first vertex seeds the search and a later one replaces it only when
// strictly greater, so `far` always names a vertex strictly between a and f.
struct Farthest {
  double dist;
  int32_t vertex;
};

Farthest farthest(const double *xy, int32_t a, int32_t f, double line_floor) {
  auto X = [xy](int32_t k) { return xy[2 * k - 2]; };
  auto Y = [xy](int32_t k) { return xy[2 * k - 1]; };
  const double xa = X(a), ya = Y(a);
  const double dx = X(f) - xa, dy = Y(f) - ya;
  const double len = std::sqrt(dx * dx + dy * dy);
  Farthest r{0.0, a + 1};
  double best;
  if (len > line_floor && std::fabs(dx) > std::fabs(dy)) {
    const double m = dy / dx;
    auto offset = [&](int32_t k) { return std::fabs(Y(k) - ya + m * xa - m * X(k)); };
    best = offset(a + 1);
    for (int32_t k = a + 2; k < f; ++k) {
      const double o = offset(k);
      if (o > best) best = o, r.vertex = k;
    }
    r.dist = std::fabs(best * dx / len);
  } else if (len > line_floor) {
    const double m = dx / dy;
    auto offset = [&](int32_t k) { return std::fabs(X(k) - xa + m * ya - m * Y(k)); };
    best = offset(a + 1);
    for (int32_t k = a + 2; k < f; ++k) {
      const double o = offset(k);
      if (o > best) best = o, r.vertex = k;
    }
    r.dist = std::fabs(best * dy / len);
  } else {
    // The floater coincides with the anchor: distance from the anchor itself.
    auto dist = [&](int32_t k) {
      const double ex = X(k) - xa, ey = Y(k) - ya;
      return std::sqrt(ex * ex + ey * ey);
    };
    best = dist(a + 1);
    for (int32_t k = a + 2; k < f; ++k) {
      const double d = dist(k);
      if (d > best) best = d, r.vertex = k;
    }
    r.dist = best;
  }
  return r;
}

}  // namespace

int32_t dp_select(std::span<const double> xy, int32_t n, double tol, DpRule rule,
                  std::span<int32_t> keep) {
  if (n <= 0) return 0;
  keep[0] = 1;
  if (n == 1) return 1;
  const double *p = xy.data();
  int32_t nkeep = 1;
  keep[n - 1] = n;
  int32_t s = n;  // stack top (1-based slot)
  int32_t a = 1;  // anchor
  for (;;) {
    const int32_t f = keep[s - 1];
    // A floater next to its anchor has nothing to drop and is always kept;
    // this also ends the selection for a tolerance that no distance can be
    // below (not a number).
    bool keep_floater = f == a + 1;
    int32_t far = 0;
    if (!keep_floater) {
      const Farthest m = farthest(p, a, f, rule.line_floor);
      keep_floater = tol > m.dist + rule.slack;
      far = m.vertex;
    }
    if (keep_floater) {
      keep[nkeep++] = f;
      ++s;
      if (f >= n) break;
      a = f;
    } else {
      --s;
      keep[s - 1] = far;
    }
  }
  return nkeep;
}

}  // namespace qxf::ops

namespace {

std::span<int32_t> keep_slots(int32_t *keep, int32_t n) {
  return {keep, n > 0 ? static_cast<std::size_t>(n) : 0};
}
std::span<const double> coords(const double *xy, int32_t n) {
  return {xy, n > 0 ? 2 * static_cast<std::size_t>(n) : 0};
}

}  // namespace

void reduce_(const double *xy, const int32_t *n, double *tol, int32_t *keep, int32_t *nkeep) {
  qxf::entry([&] {
    if (*tol <= 0) *tol = qxf::ops::kReduceDefaultTol;
    *nkeep =
        qxf::ops::dp_select(coords(xy, *n), *n, *tol, qxf::ops::kReduceRule, keep_slots(keep, *n));
  });
}

void dweed2_(const double *xy, const int32_t *n, const double *tol, int32_t *keep, int32_t *nkeep) {
  qxf::entry([&] {
    const double t = *tol < qxf::ops::kGuardedTolFloor ? qxf::ops::kGuardedDefaultTol : *tol;
    *nkeep =
        qxf::ops::dp_select(coords(xy, *n), *n, t, qxf::ops::kGuardedRule, keep_slots(keep, *n));
  });
}
