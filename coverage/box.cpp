// Box arithmetic: the empty box, union, intersection, comparison, scaling,
// the bounding boxes of point sets and the point-in-box tests, in the
// by-reference form and the value-argument twins.
//
// A box is xmin, ymin, xmax, ymax; every test is on closed intervals, so a
// point on an edge is inside and boxes sharing only an edge overlap.  Nothing
// here keeps state and nothing validates a box: an inverted box (the empty
// box among them) simply takes part in the comparisons as it stands, which is
// what lets a union start from the empty box.  The contracts stand in
// qxfeat/coverage.h.
#include <algorithm>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "geometry/box.hpp"
#include "qxfeat/coverage.h"

namespace {

using qxf::box::Box;

constexpr int32_t kTrue = -1;  // logical true of the by-reference form

// b widened to take in a, bound by bound.
void unite_into(const double *a, double *b) {
  if (a[0] < b[0]) b[0] = a[0];
  if (a[1] < b[1]) b[1] = a[1];
  if (a[2] > b[2]) b[2] = a[2];
  if (a[3] > b[3]) b[3] = a[3];
}

bool inside(const double *box, double x, double y) {
  return box[0] <= x && x <= box[2] && box[1] <= y && y <= box[3];
}

}  // namespace

void boxemp_(double *box) {
  qxf::entry([&] {
    box[0] = box[1] = qxf::box::kEmpty;
    box[2] = box[3] = -qxf::box::kEmpty;
  });
}

void boxmax_(const double *a, double *b) {
  qxf::entry([&] { unite_into(a, b); });
}

void maxbx2_(const double *a, double *b) {
  qxf::entry([&] { unite_into(a, b); });
}

// b is loaded before c is stored, so c may be a or b.
void maxbox_(const double *a, const double *b, double *c) {
  qxf::entry([&] {
    Box u = qxf::box::load(b);
    unite_into(a, u.data());
    qxf::box::store(u, c);
  });
}

void boxmin_(const double *a, double *b) {
  qxf::entry([&] {
    if (a[0] > b[0]) b[0] = a[0];
    if (a[1] > b[1]) b[1] = a[1];
    if (a[2] < b[2]) b[2] = a[2];
    if (a[3] < b[3]) b[3] = a[3];
  });
}

// Both boxes are loaded before c is stored, so c may be a or b.
void boxint_(const double *a, const double *b, double *c, int32_t *status) {
  qxf::entry([&] {
    const Box ba = qxf::box::load(a), bb = qxf::box::load(b);
    if (qxf::box::relation(ba, bb) == 2) {
      *status = -1;
      return;
    }
    const Box r{std::max(ba[0], bb[0]), std::max(ba[1], bb[1]), std::min(ba[2], bb[2]),
                std::min(ba[3], bb[3])};
    qxf::box::store(r, c);
    *status = 0;
  });
}

void boxcmp_(const double *a, const double *b, int32_t *relation) {
  qxf::entry([&] { *relation = qxf::box::relation(qxf::box::load(a), qxf::box::load(b)); });
}

void boxsca_(const double *box, const double *factor, double *out) {
  qxf::entry([&] {
    const Box b = qxf::box::load(box);
    const double f = *factor - 1.0;
    const double w = b[2] - b[0], h = b[3] - b[1];
    qxf::box::store({b[0] - w * f / 2, b[1] - h * f / 2, b[2] + w * f / 2, b[3] + h * f / 2}, out);
  });
}

// The box starts from the first pair, so at least one pair is read.
void boxfd2_(const double *xy, const int32_t *n, double *box) {
  qxf::entry([&] {
    const std::size_t pairs = *n > 1 ? static_cast<std::size_t>(*n) : 1;
    qxf::box::store(qxf::box::of_pairs({xy, 2 * pairs}), box);
  });
}

void boxfnd_(const double *x, const double *y, const int32_t *n, double *box) {
  qxf::entry([&] {
    Box b{x[0], y[0], x[0], y[0]};
    for (int32_t i = 1; i < *n; ++i) {
      if (x[i] < b[0]) b[0] = x[i];
      if (x[i] > b[2]) b[2] = x[i];
      if (y[i] < b[1]) b[1] = y[i];
      if (y[i] > b[3]) b[3] = y[i];
    }
    qxf::box::store(b, box);
  });
}

int32_t inbox_(const double *box, const double *x, const double *y) {
  return qxf::entry(int32_t{0}, [&] { return inside(box, *x, *y) ? kTrue : int32_t{0}; });
}

void boxin_(const int32_t *n, const double *x, const double *y, const double *box,
            int32_t *result) {
  qxf::entry([&] {
    *result = 0;
    for (int32_t i = 0; i < *n; ++i) {
      if (inside(box, x[i], y[i])) {
        *result = kTrue;
        return;
      }
    }
  });
}

// ---- value-argument twins: each calls its by-reference form ----------------

void boxempC(double *box) {
  qxf::twin::run(&boxemp_, box);
}

void boxmaxC(const double *a, double *b) {
  qxf::twin::run(&boxmax_, a, b);
}

void boxminC(const double *a, double *b) {
  qxf::twin::run(&boxmin_, a, b);
}

void maxbx2C(const double *a, double *b) {
  qxf::twin::run(&maxbx2_, a, b);
}

void maxboxC(const double *a, const double *b, double *c) {
  qxf::twin::run(&maxbox_, a, b, c);
}

int32_t boxintC(const double *a, const double *b, double *c) {
  return qxf::twin::result(-1, &boxint_, a, b, c, qxf::twin::out);
}

int32_t boxcmpC(const double *a, const double *b) {
  return qxf::twin::result(2, &boxcmp_, a, b, qxf::twin::out);
}

void boxscaC(const double *box, double factor, double *out) {
  qxf::twin::run(&boxsca_, box, factor, out);
}

void boxfd2C(const double *xy, int32_t n, double *box) {
  qxf::twin::run(&boxfd2_, xy, n, box);
}

void boxfndC(const double *x, const double *y, int32_t n, double *box) {
  qxf::twin::run(&boxfnd_, x, y, n, box);
}

int32_t inboxC(const double *box, const double *x, const double *y) {
  return qxf::entry(int32_t{0}, [&] { return inbox_(box, x, y) & 1; });
}

int32_t boxinC(const int32_t *n, const double *x, const double *y, const double *box) {
  return qxf::twin::exists(0, &boxin_, n, x, y, box, qxf::twin::out);
}
