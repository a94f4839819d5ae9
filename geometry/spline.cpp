// Spline resampling of a line: spline_ puts new points at a fixed spacing
// along the line, each on the cubic through the two input vertices that
// enclose its distance, with the tangents at those vertices taken from their
// neighbours (a Hermite span).  Its companions are exported too: spldst_
// (cumulative lengths), splcof_ (the cubic of one span), polval_ (evaluation
// of a polynomial pair) and normal_ (Gauss-Jordan reduction of an augmented
// matrix, column by column).
//
// State: none between calls.  The cumulative lengths of spline_ are sized
// from the line (the limit of 500 vertices that a fixed work array would set
// does not apply).  spline_ never writes more than max(n, nmax) points.
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "frame/entry.hpp"
#include "qxfeat/geometry.h"

namespace {

// normal_: a pivot smaller than this in magnitude makes its column singular.
constexpr double kSingularPivot = 1e-38;
// normal_: an entry whose base-10 magnitude differs from the pivot's by more
// than this cannot be scaled by it (only an infinite value can differ so).
constexpr double kMagnitudeSpread = 9806.0;
// splcof_: the span parameter t starts at 1 at the span's first vertex i0.
constexpr double kOriginOffset = 1.0;

constexpr int kSpanCoefs = 4;  // a span polynomial is a cubic

// a(nr, nc) stored column by column, indices from 1.
struct Matrix {
  double *a;
  int32_t nr;
  double &operator()(int32_t r, int32_t c) const { return a[(c - 1) * nr + (r - 1)]; }
};

int32_t gauss_jordan(int32_t nr, int32_t nc, double *a) {
  if (nr < 1 || nc < 1 || nc < nr) return -1;
  const Matrix m{a, nr};
  int32_t status = 0;
  for (int32_t k = 1; k <= nr; ++k) {
    int32_t p = k;
    double big = std::fabs(m(k, k));
    for (int32_t r = k + 1; r <= nr; ++r) {
      if (std::fabs(m(r, k)) > big) big = std::fabs(m(r, k)), p = r;
    }
    if (big < kSingularPivot) {
      status = -1;  // singular column, left unreduced
      continue;
    }
    const double pivot = m(p, k);
    const double pivot_log = std::log10(std::fabs(pivot));
    bool scaled = true;
    for (int32_t j = k; j <= nc; ++j) {
      std::swap(m(p, j), m(k, j));
      const double v = m(k, j);
      if (std::fabs(v) > kSingularPivot &&
          std::fabs(std::log10(std::fabs(v)) - pivot_log) > kMagnitudeSpread) {
        status = -1;
        scaled = false;
        break;
      }
      m(k, j) = v / pivot;
    }
    if (!scaled) continue;
    for (int32_t r = 1; r <= nr; ++r) {
      if (r == k) continue;
      const double f = m(r, k);
      for (int32_t j = k; j <= nc; ++j) m(r, j) -= f * m(k, j);
    }
  }
  return status;
}

void cumulative(int32_t n, const double *xy, double *cum) {
  cum[0] = 0.0;
  for (int32_t i = 1; i < n; ++i) {
    const double dx = xy[2 * i] - xy[2 * i - 2], dy = xy[2 * i + 1] - xy[2 * i - 1];
    cum[i] = cum[i - 1] + std::sqrt(dx * dx + dy * dy);
  }
}

// The span polynomial for distance s (see splcof_).  Vertices from 1.
void span_poly(double s, int32_t n, const double *cum, const double *xy, double *coef,
               double &origin, double &spanend) {
  for (int k = 0; k < 2 * kSpanCoefs; ++k) coef[k] = 0.0;
  origin = 0.0;
  if (n < 1) {
    spanend = 0.0;
    return;
  }
  auto C = [cum](int32_t i) { return cum[i - 1]; };
  auto P = [xy](int32_t i, int c) { return xy[2 * i - 2 + c]; };  // c 0: x, 1: y
  spanend = C(1);
  if (s < C(1) || s > C(n)) return;
  if (n == 1) {
    coef[0] = coef[1] = C(1);
    return;
  }
  if (n == 2) {
    spanend = C(2);
    if (C(2) != C(1)) {
      for (int c = 0; c < 2; ++c) {
        coef[2 + c] = (P(2, c) - P(1, c)) / (C(2) - C(1));
        coef[c] = P(2, c) - C(2) * coef[2 + c];
      }
    }
    return;
  }
  // The span ends at the first vertex beyond s; at the very end of the line
  // (s = cum(n)) it is the span that ends there.
  int32_t i2 = 2;
  while (i2 <= n && !(C(i2) > s)) ++i2;
  if (i2 > n) {
    i2 = 2;
    while (i2 < n && C(i2) < s) ++i2;
  }
  spanend = C(i2);
  int32_t i1 = i2 - 1;
  while (i1 >= 1 && !(C(i1) < C(i2))) --i1;
  if (i1 < 1) return;
  int32_t i0 = i1 - 1;
  while (i0 >= 1 && !(C(i0) < C(i1))) --i0;
  if (i0 < 1) i0 = i1;
  int32_t i3 = i2 + 1;
  while (i3 <= n && !(C(i3) > C(i2))) ++i3;
  if (i3 > n) i3 = i2;

  origin = C(i0) - kOriginOffset;
  const double t0 = C(i0) - origin, t1 = C(i1) - origin, t2 = C(i2) - origin, t3 = C(i3) - origin;
  for (int c = 0; c < 2; ++c) {
    // P(t1) = c(i1), P(t2) = c(i2), P'(t1) and P'(t2) from the neighbours.
    const double rows[4][5] = {
        {1.0, t1, t1 * t1, t1 * t1 * t1, P(i1, c)},
        {1.0, t2, t2 * t2, t2 * t2 * t2, P(i2, c)},
        {0.0, 1.0, 2.0 * t1, 3.0 * t1 * t1, (P(i2, c) - P(i0, c)) / (t2 - t0)},
        {0.0, 1.0, 2.0 * t2, 3.0 * t2 * t2, (P(i3, c) - P(i1, c)) / (t3 - t1)},
    };
    double a[4 * 5];
    const Matrix m{a, 4};
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 5; ++k) m(r + 1, k + 1) = rows[r][k];
    }
    if (gauss_jordan(4, 5, a) != 0) return;
    for (int k = 0; k < kSpanCoefs; ++k) coef[2 * k + c] = a[16 + k];
  }
}

void evaluate(double t, int32_t ncoef, const double *coef, double &x, double &y) {
  if (ncoef <= 0) {
    x = y = 0.0;
    return;
  }
  x = coef[2 * (ncoef - 1)];
  y = coef[2 * (ncoef - 1) + 1];
  for (int32_t k = ncoef - 1; k >= 1; --k) {
    x = x * t + coef[2 * (k - 1)];
    y = y * t + coef[2 * (k - 1) + 1];
  }
}

void copy_line(int32_t n, const double *xy, double *out) {
  for (int32_t i = 0; i < 2 * n; ++i) out[i] = xy[i];
}

}  // namespace

void spline_(const int32_t *n, const double *xy, const double *step, const int32_t *nmax,
             int32_t *nout, double *xyout, int32_t *status) {
  qxf::entry([&] {
    const int32_t count = *n, limit = *nmax;
    const double h = *step;
    *status = 0;
    *nout = 0;
    if (count < 3 || limit < 3) {
      if (count < 1) return;
      copy_line(count, xy, xyout);
      *nout = count;
      return;
    }
    if (h <= 0) {
      if (limit < count) return;
      copy_line(count, xy, xyout);
      *nout = count;
      return;
    }
    std::vector<double> cum(static_cast<std::size_t>(count));
    cumulative(count, xy, cum.data());
    int32_t m = 0;
    auto append = [&](double x, double y) {
      xyout[2 * m] = x;
      xyout[2 * m + 1] = y;
      ++m;
    };
    append(xy[0], xy[1]);
    const double steps = std::trunc((cum[count - 1] - h) / h);
    double coef[2 * kSpanCoefs] = {};
    double origin = 0.0, spanend = 0.0;
    bool have_span = false;
    double s = 0.0;
    for (double i = 1; i <= steps; i += 1) {
      s += h;
      if (!have_span || s > spanend) {
        span_poly(s, count, cum.data(), xy, coef, origin, spanend);
        have_span = true;
      }
      double px, py;
      evaluate(s - origin, kSpanCoefs, coef, px, py);
      append(px, py);
      if (m == limit) {
        *nout = m;
        *status = 1;
        for (int32_t v = 1; v <= count; ++v) {
          if (cum[v - 1] > s) {
            *status = 1 - v;
            break;
          }
        }
        return;
      }
    }
    append(xy[2 * count - 2], xy[2 * count - 1]);
    *nout = m;
  });
}

void spldst_(const int32_t *n, const double *xy, double *cum) {
  qxf::entry([&] { cumulative(*n < 1 ? 1 : *n, xy, cum); });
}

void splcof_(const double *s, const int32_t *n, const double *cum, const double *xy, double *coef,
             double *origin, double *spanend) {
  qxf::entry([&] { span_poly(*s, *n, cum, xy, coef, *origin, *spanend); });
}

void polval_(const double *t, const int32_t *ncoef, const double *coef, double *x, double *y) {
  qxf::entry([&] { evaluate(*t, *ncoef, coef, *x, *y); });
}

void normal_(const int32_t *nr, const int32_t *nc, double *a, int32_t *status) {
  qxf::entry([&] { *status = gauss_jordan(*nr, *nc, a); });
}
