// The two edits through which the second building-outline simplification
// changes a building ring: otgext_ replaces the corners between two edges by
// the meeting point of their lines; otgshf_ replaces a run of edges by one
// edge on a given line.  New corners are accepted only inside the blanket
// and outside the constraint polygon; corners that disappear get 0 in the
// keep marks (a qxbase bit array) and are removed by the caller's later
// compaction.
//
// State: none between calls.  The edge numbers are checked against the ring
// so that no point outside it is read or written.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/entry.hpp"
#include "generalize/lines.hpp"
#include "qxbase/bits.h"
#include "qxfeat/generalize.h"

namespace {

using qxf::gen::at;
using qxf::gen::Point;

// otgshf_ replaces a slope of 0 by this: 1e-5 held as a 4-byte float.
constexpr double kFlatSlope = static_cast<double>(1e-5f);  // 9.999999747378752e-06
// Up to this many degrees the new line's second point lies on y = 0.
constexpr double kShallow = 45.0;

constexpr int32_t kOutsideBlanket = -1;
constexpr int32_t kInConstraint = -2;

void clear_mark(int32_t j, const int32_t *marks) {
  const int32_t zero = 0;
  bitset_(&j, &zero, marks);
}

}  // namespace

extern "C" void otgext_(double *xy, const int32_t *n, const int32_t *marks, const int32_t *i1,
                        int32_t *i2, const double *blanket, const double *cpoly,
                        const int32_t *ncons, int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    const int32_t count = *n, first = *i1, last = *i2;
    const int32_t a = first < 1 ? count - 1 + first : first;
    if (a < 1 || a > count - 1 || last < 1 || last > count) {
      *status = kOutsideBlanket;
      return;
    }
    const int32_t b0 = last, b1 = last + 1 > count ? last + 2 - count : last + 1;
    const qxf::gen::Meet m = qxf::gen::meet(at(xy, a), at(xy, a + 1), at(xy, b0), at(xy, b1),
                                            blanket);
    const bool in_cons = qxf::gen::inside(m.p, cpoly, *ncons);
    if (m.status != 1 || in_cons) {
      *status = in_cons ? kInConstraint : kOutsideBlanket;
      return;
    }
    qxf::gen::set(xy, last, m.p);
    if (last < first) *i2 = count + last;
    for (int32_t j = std::max(first + 1, 1); j <= *i2 - 1; ++j) clear_mark(j, marks);
    if (first < 1) clear_mark(count, marks);
  });
}

extern "C" void otgshf_(double *xy, const int32_t *n, const int32_t *marks, const double *px,
                        const double *py, const double *ang, double *slope, const int32_t *i1,
                        const int32_t *i2, const double *blanket, const double *cpoly,
                        const int32_t *ncons, int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    const int32_t count = *n, first = *i1, last = *i2;
    if (first < 0 || first > count - 1 || last < 2 || last > count - 1) return;
    if (*slope == 0.0) *slope = kFlatSlope;
    const Point p{*px, *py};
    const Point q = std::fabs(*ang) <= kShallow ? Point{*px - *py / *slope, 0.0}
                                                 : Point{0.0, *py - *slope * *px};
    const int32_t a = first == 0 ? count - 2 : first;
    const qxf::gen::Meet c1 = qxf::gen::meet(p, q, at(xy, a), at(xy, a + 1), blanket);
    if (qxf::gen::inside(c1.p, cpoly, *ncons)) {
      *status = kInConstraint;
      return;
    }
    const qxf::gen::Meet c2 = qxf::gen::meet(p, q, at(xy, last), at(xy, last + 1), blanket);
    if (c1.status != 1 || c2.status != 1 || qxf::gen::inside(c2.p, cpoly, *ncons)) return;
    qxf::gen::set(xy, last - 1, c1.p);
    qxf::gen::set(xy, last, c2.p);
    for (int32_t j = first + 1; j <= last - 2; ++j) clear_mark(j, marks);
    if (first == 0 || first == count - 2) {
      for (int32_t j = 1; j <= last - 2; ++j) clear_mark(j, marks);
      const Point mid = qxf::gen::midpoint(c1.p, c2.p);
      qxf::gen::set(xy, count - 1, c1.p);
      qxf::gen::set(xy, last - 1, mid);
      qxf::gen::set(xy, count, mid);
    }
  });
}
