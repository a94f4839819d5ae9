// Measures of bends of a line: bndatt_ gives a bend's signed area against
// its base, its length, its base and its compactness; cnflic_ finds the run
// of a tested bend that intrudes into a zone drawn along another bend, with
// the points where the line enters the zone before that run and leaves it
// after it.
//
// State: none between calls.  cnflic_'s buffer ring (2 (e1 - s1 + 1) + 1
// points) and angle table are sized to the buffered bend; the crossings of
// a test line and the intruding vertices are counted without a limit.
// Working precision: areas, lengths, angles and ring offsets are 4-byte
// floats, as are the test point and the edge slopes of the intrusion test;
// coordinates and ring points are 8-byte floats.
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/entry.hpp"
#include "generalize/bend_measures.hpp"
#include "generalize/lines.hpp"
#include "qxfeat/generalize.h"
#include "qxfeat/geometry.h"

namespace qxf::gen {
namespace {

// An area that sums to exactly 0 is replaced by this.
constexpr float kZeroArea = 1e-6f;
// 4 pi: the area of a circle of perimeter p is p^2 / this.
constexpr double kFourPi = 12.5663706143592;
// The test point lies this far right of the tested vertex (a 4-byte float,
// 0.0010100000072270632), off the vertices of the ring.
constexpr float kTestShift = 0.00101f;

double dist(const double *xy, int32_t i, int32_t j) {
  return distan_(&xy[2 * i - 2], &xy[2 * i - 1], &xy[2 * j - 2], &xy[2 * j - 1]);
}

// Whether the 4-byte test point lies inside the ring: 1 or 3 of the ring's
// edges that strictly span xt have their ordinate at xt below yt.
bool intrudes(float xt, float yt, const std::vector<double> &ring) {
  const std::size_t np = ring.size() / 2;
  int below = 0;
  for (std::size_t j = 0; j + 1 < np; ++j) {
    const double x0 = ring[2 * j], y0 = ring[2 * j + 1];
    const double x1 = ring[2 * j + 2], y1 = ring[2 * j + 3];
    if ((x1 - xt) * (xt - x0) > 0.0) {
      const float slope = static_cast<float>((y1 - y0) / (x1 - x0));
      if (y0 + slope * (xt - x0) < yt) ++below;
    }
  }
  return below == 1 || below == 3;
}

// The point where the line leaves the zone stepping from vertex `from`
// along a segment of the given direction (degrees) and length by h, 2h,
// ...; `beyond` when the steps pass the segment's end first.
Point step_out(const double *xy, int32_t from, int32_t beyond, double direction, float seglen,
               float h, const std::vector<double> &ring) {
  const Point start = at(xy, from);
  if (!(h > 0.0f)) return at(xy, beyond);  // no step: the segment's end
  const float angle = static_cast<float>(direction * kPi / 180.0);
  const int32_t np = static_cast<int32_t>(ring.size() / 2);
  for (double d = h;; d += h) {
    if (!(d <= seglen)) return at(xy, beyond);
    const Point p{start.x + d * std::cos(angle), start.y + d * std::sin(angle)};
    if (pipoly_(&p.x, &p.y, &np, ring.data()) == 0) return p;
  }
}

}  // namespace

BendAttributes bend_attributes(int32_t i1, int32_t i2, const double *xy) {
  BendAttributes r{kZeroArea, 0.0f, 0.0f, 0.0f};
  if (i2 <= i1) return r;
  float area = 0.0f, length = 0.0f;
  for (int32_t k = i1; k < i2; ++k) {
    length = static_cast<float>(length + dist(xy, k, k + 1));
    area = static_cast<float>(area + 0.5 * (xy[2 * k + 1] + xy[2 * k - 1]) *
                                         (xy[2 * k] - xy[2 * k - 2]));
  }
  area = static_cast<float>(area + 0.5 * (xy[2 * i1 - 1] + xy[2 * i2 - 1]) *
                                       (xy[2 * i1 - 2] - xy[2 * i2 - 2]));
  if (area == 0.0f) area = kZeroArea;
  r.area = area;
  r.length = length;
  r.base = static_cast<float>(dist(xy, i1, i2));
  const float p = length + r.base;
  r.compact = static_cast<float>(std::fabs(area) / (p * p / kFourPi));
  return r;
}

Intrusion bend_conflict(float ts, const float *turn, int32_t s1, int32_t e1, int32_t s2,
                        int32_t e2, const double *xy, const float *length,
                        const float *direction, float half) {
  Intrusion r;
  if (e1 <= s1 || e2 < s2) return r;
  const float omega = ts < 0.0f ? 1.0f : -1.0f;  // the sense of the turns sought
  // theta[v - s1 + 1] = theta(v) for v = s1-1 .. e1.
  std::vector<float> theta(static_cast<std::size_t>(e1 - s1 + 2));
  for (int32_t v = s1; v < e1; ++v)
    theta[v - s1 + 1] = static_cast<float>(direction[v - 1] * kPi / 180.0);
  theta[0] = theta[1];
  theta[e1 - s1 + 1] = theta[e1 - s1];
  // The bend backwards, its mitred parallel forwards, closed at vertex e1.
  std::vector<double> ring;
  ring.reserve(4 * static_cast<std::size_t>(e1 - s1 + 1) + 2);
  for (int32_t v = e1; v >= s1; --v) {
    ring.push_back(xy[2 * v - 2]);
    ring.push_back(xy[2 * v - 1]);
  }
  for (int32_t v = s1; v <= e1; ++v) {
    const float t = theta[v - s1 + 1], tp = theta[v - s1];
    float delta = t - tp;
    float beta = static_cast<float>(t - kPi + tp);
    if (tp - t > kPi) beta = static_cast<float>(beta + kTwoPi);
    if (t - tp > kPi) beta = static_cast<float>(beta + kTwoPi);
    if (delta < -kPi) delta = static_cast<float>(delta + kTwoPi);
    if (delta > kPi) delta = static_cast<float>(delta - kTwoPi);
    const float alpha = static_cast<float>((delta + kPi) / 2);
    float phi = beta / 2;
    if (ts > 0.0f) phi = static_cast<float>(phi + kPi);
    const float w = half / std::sin(alpha);
    ring.push_back(xy[2 * v - 2] + w * std::cos(phi));
    ring.push_back(xy[2 * v - 1] + w * std::sin(phi));
  }
  ring.push_back(xy[2 * e1 - 2]);
  ring.push_back(xy[2 * e1 - 1]);

  int32_t a = -1, b = -1;
  for (int32_t v = s2; v <= e2; ++v) {
    const float xt = static_cast<float>(xy[2 * v - 2] + kTestShift);
    const float yt = static_cast<float>(xy[2 * v - 1]);
    if (intrudes(xt, yt, ring)) {
      if (a < 0) a = v;
      b = v;
    }
  }
  if (a < 0) return r;
  // Trim to the vertices turning in the sense sought.
  int32_t ta = -1, tb = -1;
  for (int32_t v = a; v <= b; ++v) {
    if (omega * turn[v - 1] > 0.0f) {
      if (ta < 0) ta = v;
      tb = v;
    }
  }
  if (ta < 0) return r;
  r.a = ta;
  r.b = tb;
  const float h = half / 2;
  Point p, q;
  if (ta == s2) {
    p = at(xy, ta);
  } else if (length[ta - 2] < h) {
    p = at(xy, ta - 1);
  } else {
    p = step_out(xy, ta, ta - 1, direction[ta - 2] + 180.0, length[ta - 2], h, ring);
  }
  if (tb == e2) {
    q = at(xy, tb);
  } else if (length[tb - 1] < h) {
    q = at(xy, tb + 1);
  } else {
    q = step_out(xy, tb, tb + 1, direction[tb - 1], length[tb - 1], h, ring);
  }
  r.px = p.x;
  r.py = p.y;
  r.qx = q.x;
  r.qy = q.y;
  return r;
}

}  // namespace qxf::gen

extern "C" void bndatt_(const int32_t *i1, const int32_t *i2, const double *xy, float *area,
                        float *length, float *base, float *cmp) {
  qxf::entry([&] {
    const qxf::gen::BendAttributes r = qxf::gen::bend_attributes(*i1, *i2, xy);
    *area = r.area;
    *length = r.length;
    *base = r.base;
    *cmp = r.compact;
  });
}

extern "C" void cnflic_(const float *ts, const float *turn, const int32_t *s1, const int32_t *e1,
                        const int32_t *s2, const int32_t *e2, const double *xy,
                        const float *length, const float *direction, const float *par,
                        int32_t *a, int32_t *b, double *px, double *py, double *qx, double *qy) {
  qxf::entry([&] {
    const qxf::gen::Intrusion r = qxf::gen::bend_conflict(*ts, turn, *s1, *e1, *s2, *e2, xy,
                                                          length, direction, par[0]);
    *a = r.a;
    if (r.a < 0) return;
    *b = r.b;
    *px = r.px;
    *py = r.py;
    *qx = r.qx;
    *qy = r.qy;
  });
}
