// The small routines that the polygon join and the building-outline
// simplifications share: the distance of a point from a line, the acute
// angle between two lines, the box ring of two boxes, reversing and
// reversed copying of coordinate arrays, restarting a ring held in a point
// list, the highest point of a list, the point-in-ring test on a list and
// the window-clipped offset ring (blanket) of a ring in a list.
//
// State: none between calls.  cpshif_ keeps a work copy of the ring's items
// sized to the ring; nothing else is allocated beyond one item buffer.
// Limits: none beyond memory.  The running extremes of unibox_ and fndyma_
// start from the 4-byte float 1.0E38, which is part of their results.
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/entry.hpp"
#include "generalize/lines.hpp"
#include "generalize/point_list.hpp"
#include "qxfeat/generalize.h"
#include "qxfeat/geometry.h"

namespace {

using qxf::gen::Point;
using qxf::gen::PointList;

// The starting extremes of the running box and the running maximum: 1.0E38
// held as a 4-byte float (9.999999680285692E37).
constexpr double kHuge = static_cast<double>(1.0E38f);
// The offset of a blanket corner is capped at this many times the distance.
constexpr double kMitreCap = 1.5;

}  // namespace

// |distance(P, A) x sin(t1 - t2)|; with A = B, t2 = atan2(0, 0) = 0.
extern "C" double displn_(const double *px, const double *py, const double *ax, const double *ay,
                          const double *bx, const double *by) {
  return qxf::entry(0.0, [&] {
    const double t1 = std::atan2(*py - *ay, *px - *ax);
    const double t2 = std::atan2(*by - *ay, *bx - *ax);
    return std::fabs(distan_(px, py, ax, ay) * std::sin(t1 - t2));
  });
}

// Difference of the two directions, lowered by 180 once above 180, then
// mirrored into 0..90.
extern "C" void lnangl_(const double *x1, const double *y1, const double *x2, const double *y2,
                        const double *x3, const double *y3, const double *x4, const double *y4,
                        double *angle) {
  qxf::entry([&] {
    const double a1 = std::atan2(*y2 - *y1, *x2 - *x1) * qxf::gen::kDegPerRad;
    const double a2 = std::atan2(*y4 - *y3, *x4 - *x3) * qxf::gen::kDegPerRad;
    double a = std::fabs(a2 - a1);
    if (a > 180.0) a -= 180.0;
    if (a > 90.0 && a <= 180.0) a = 180.0 - a;
    *angle = a;
  });
}

// Strictly smaller minima and strictly larger maxima replace the running
// values, so a NaN never enters the box.
extern "C" void unibox_(const double *box1, const double *box2, double *ring) {
  qxf::entry([&] {
    double lo[2] = {kHuge, kHuge}, hi[2] = {-kHuge, -kHuge};
    for (const double *b : {box1, box2}) {
      for (int c = 0; c < 2; ++c) {
        if (b[c] < lo[c]) lo[c] = b[c];
        if (b[c + 2] > hi[c]) hi[c] = b[c + 2];
      }
    }
    const double out[10] = {lo[0], lo[1], lo[0], hi[1], hi[0], hi[1], hi[0], lo[1], lo[0], lo[1]};
    std::copy(std::begin(out), std::end(out), ring);
  });
}

extern "C" void flipxy_(double *xy, const int32_t *n) {
  qxf::entry([&] {
    for (int32_t i = 1; i <= *n / 2; ++i) {
      const Point a = qxf::gen::at(xy, i), b = qxf::gen::at(xy, *n + 1 - i);
      qxf::gen::set(xy, i, b);
      qxf::gen::set(xy, *n + 1 - i, a);
    }
  });
}

extern "C" void flipcp_(const int32_t *i1, const int32_t *i2, const double *xy, const void *,
                        const int32_t *list, double *out, int32_t *n) {
  qxf::entry([&] {
    if (*i1 < 1) return;  // would read before point 1
    const int32_t count = *i2 - *i1 + 1;
    PointList items(list);
    for (int32_t k = 1; k <= count; ++k) {
      const Point p = qxf::gen::at(xy, *i2 + 1 - k);
      qxf::gen::set(out, k, p);
      items.store(k, p);
    }
    *n = count;
  });
}

// Items 1..n-1 are read whole, rotated so that item k comes first, and
// written back as items 1..n-1; item n becomes the new item 1.
extern "C" void cpshif_(const int32_t *list, const int32_t *n, const int32_t *k) {
  qxf::entry([&] {
    const int32_t count = *n, start = *k;
    if (count < 2 || start < 1 || start > count) return;
    PointList items(list);
    const std::size_t words = items.fetch(1).size();
    std::vector<int32_t> ring(words * static_cast<std::size_t>(count - 1));
    for (int32_t i = 1; i < count; ++i) {
      const auto &item = items.fetch(i);
      std::copy(item.begin(), item.end(), ring.begin() + words * (i - 1));
    }
    const int32_t shift = (start - 1) % (count - 1);
    for (int32_t i = 1; i <= count; ++i) {
      const int32_t from = (i - 1 + shift) % (count - 1);
      items.store(i, std::span<const int32_t>(ring.data() + words * from, words));
    }
  });
}

extern "C" void fndyma_(const int32_t *list, const int32_t *n, int32_t *k) {
  qxf::entry([&] {
    PointList items(list);
    double top = -kHuge;
    *k = 1;
    for (int32_t i = 1; i <= *n; ++i) {
      const double y = items.point(i).y;
      if (y > top) {
        top = y;
        *k = i;
      }
    }
  });
}

// Crossings of a ray from (x, y) towards -y with the edges of the ring.
extern "C" int32_t qpibuf_(const double *x, const double *y, const int32_t *list,
                           const int32_t *n) {
  return qxf::entry(int32_t{0}, [&] {
    PointList items(list);
    int32_t crossings = 0;
    Point a = items.point(1);
    for (int32_t i = 2; i <= *n; ++i) {
      const Point b = items.point(i);
      if ((*x - a.x) * (b.x - *x) > 0.0 &&
          a.y + (*x - a.x) * (b.y - a.y) / (b.x - a.x) < *y)
        ++crossings;
      a = b;
    }
    return crossings % 2 == 1 ? int32_t{-1} : int32_t{0};
  });
}

// The mitred offset point of each ring vertex, visiting vertices 1..n-1,
// then 1 and 2 again; an offset edge is kept when its bounding box meets the
// window, its start point tagged with its number, and the point after the
// last kept edge of a run tagged 0.
extern "C" void blnkt1_(const int32_t *list, const int32_t *n, const double *d, const int32_t *out,
                        const double *window, int32_t *nout, int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    *nout = 0;
    const int32_t count = *n;
    if (count < 2) return;
    PointList ring(list, status);
    PointList blanket(out);
    const double dist = *d, cap = kMitreCap * std::fabs(dist);
    Point prev = ring.point(count - 1), cur = ring.point(1), last{};
    bool last_met = false;
    for (int32_t k = 1; k <= count + 1; ++k) {
      const int32_t j = k < count ? k : k + 1 - count;
      const Point next = ring.point(j + 1);
      double ain = std::atan2(cur.y - prev.y, cur.x - prev.x);
      double aout = std::atan2(next.y - cur.y, next.x - cur.x);
      if (ain - aout > qxf::gen::kPi) aout += qxf::gen::kTwoPi;
      if (aout - ain > qxf::gen::kPi) ain += qxf::gen::kTwoPi;
      const double b = (ain + qxf::gen::kPi + aout) / 2;
      const double h = std::fabs(aout - (ain + qxf::gen::kPi)) / 2;
      double r = dist / std::sin(h);
      if (!(std::fabs(r) <= cap)) r = std::copysign(cap, dist);
      const Point v{cur.x + r * std::cos(b), cur.y + r * std::sin(b)};
      if (k >= 2) {
        const bool met = std::fmin(last.x, v.x) <= window[2] &&
                         std::fmin(last.y, v.y) <= window[3] &&
                         window[0] <= std::fmax(last.x, v.x) &&
                         window[1] <= std::fmax(last.y, v.y);
        if (met || last_met) blanket.store(++*nout, last, met ? k - 1 : 0);
        last_met = met;
      }
      prev = cur;
      cur = next;
      last = v;
    }
  });
}
