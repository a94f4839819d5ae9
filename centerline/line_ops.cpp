// Line operations shared by every stage of the centerline generator: joining
// two lines at a common end, splitting long lines, Douglas-Peucker point
// reduction (through the geometry subsystem's reduce_) and weeding, and the
// descending sorts of the stages.
//
// State: none.  Limits: the weeding tolerance is 0.005 of the width it is
// given (callers pass the maximum width); lines are split so that no output
// line holds more than 500 vertices.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "centerline/cln.hpp"
#include "frame/entry.hpp"
#include "qxfeat/geometry.h"

namespace qxf::cln {

namespace {

// The weeding tolerance as a fraction of the width: 0.05 x 0.1.
constexpr double kWeedFactor = 0.05 * 0.1;

// Vertex i of a line.
inline double X(const ClnLine *l, int32_t i) {
  return l->xy[2 * i];
}
inline double Y(const ClnLine *l, int32_t i) {
  return l->xy[2 * i + 1];
}

// Appends vertices of src to dst: count of them from `from` stepping by
// `step` (+1 forward, -1 backward).
void put_run(double *&dst, const ClnLine *src, int32_t from, int32_t count, int32_t step) {
  for (int32_t k = 0; k < count; ++k, from += step) {
    *dst++ = X(src, from);
    *dst++ = Y(src, from);
  }
}

// Point reduction of xy in place with an index buffer of n entries.
int32_t reduce_in_place(double *xy, int32_t *n, double tol) {
  const int32_t count = *n;
  if (count < 1) {
    *n = 0;
    return 0;
  }
  auto *keep = static_cast<int32_t *>(heap_alloc(sizeof(int32_t) * count));
  if (!keep) return -1;
  int32_t kept = 0;
  double t = tol;
  reduce_(xy, &count, &t, keep, &kept);
  for (int32_t i = 0; i < kept; ++i) {
    const int32_t src = keep[i] - 1;
    xy[2 * i] = xy[2 * src];
    xy[2 * i + 1] = xy[2 * src + 1];
  }
  std::free(keep);
  *n = kept;
  return kept;
}

}  // namespace

// Joins b into a at the end they share; the shared end is not compared (the
// caller matched it).  The result replaces a's vertices, b is left without
// storage.  Mode 0: b reversed, then a from its second vertex; 1: a, then b
// from its second; 2: b, then a from its second; 3: a without its last, then
// b reversed.
int32_t cln_concat(ClnLine *a, ClnLine *b, int32_t mode) {
  if (a == b) return 1;
  if (!has_vertices(b, 1)) return 0;
  const int32_t na = has_vertices(a, 1) ? a->n : 0;
  const int32_t nb = b->n;
  // a's share: all of it, or all but one vertex where the two meet.
  const int32_t share = na > 0 ? na - 1 : 0;
  const int32_t total = nb + share;
  auto *xy = static_cast<double *>(heap_alloc(sizeof(double) * 2 * std::max(total, 1)));
  if (!xy) return -1;
  double *p = xy;
  switch (mode) {
    case 0:
      put_run(p, b, nb - 1, nb, -1);
      put_run(p, a, 1, share, 1);
      break;
    case 1:
      put_run(p, a, 0, na, 1);
      put_run(p, b, na > 0 ? 1 : 0, na > 0 ? nb - 1 : nb, 1);
      break;
    case 2:
      put_run(p, b, 0, nb, 1);
      put_run(p, a, 1, share, 1);
      break;
    default:
      put_run(p, a, 0, share, 1);
      put_run(p, b, nb - 1, nb, -1);
      break;
  }
  std::free(a->xy);
  a->xy = xy;
  a->n = a->capacity = total;
  std::free(b->xy);
  b->xy = nullptr;
  b->n = b->capacity = 0;
  return 0;
}

// Splits every line of more than `limit` vertices into pieces of at most
// limit vertices, consecutive pieces sharing their end vertex.  The rebuilt
// array has exactly as many slots as lines.  A limit of 1 or below gives -2
// (a piece must span at least one segment).
int32_t cln_split_long(LineArray &lines, int32_t limit) {
  if (limit <= 1) return -2;
  int32_t total = 0;
  bool any = false;
  for (int32_t i = 0; i < lines.n; ++i) {
    const ClnLine *l = lines[i];
    if (l && l->xy && l->n > limit) {
      any = true;
      total += (l->n - 1) / (limit - 1) + ((l->n - 1) % (limit - 1) != 0 ? 1 : 0);
    } else {
      ++total;
    }
  }
  if (!any) return lines.n;
  auto *out = static_cast<ClnLine **>(heap_alloc(sizeof(ClnLine *) * total));
  if (!out) return -1;
  std::fill(out, out + total, nullptr);
  int32_t m = 0;
  for (int32_t i = 0; i < lines.n; ++i) {
    const ClnLine *l = lines[i];
    if (!(l && l->xy && l->n > limit)) {
      out[m++] = nullptr;  // filled when the pieces are all made
      continue;
    }
    for (int32_t first = 0; first < l->n - 1; first += limit - 1) {
      const int32_t last = std::min(first + limit - 1, l->n - 1);
      ClnLine *piece = copy_part(l, first, last - first + 1);
      if (!piece) {
        free_lines(out, total);
        return -1;
      }
      out[m++] = piece;
    }
  }
  // Every piece exists: move the short lines over and release the long ones.
  m = 0;
  for (int32_t i = 0; i < lines.n; ++i) {
    ClnLine *l = lines[i];
    if (l && l->xy && l->n > limit) {
      m += (l->n - 1) / (limit - 1) + ((l->n - 1) % (limit - 1) != 0 ? 1 : 0);
      free_line(lines.take(i));
    } else {
      out[m++] = lines.take(i);
    }
  }
  lines = LineArray::adopt(out, total, total);
  return total;
}

int32_t cln_reduce_points(double *xy, int32_t *n, double tol) {
  return reduce_in_place(xy, n, tol) < 0 ? -1 : 0;
}

// Weeds every line with the tolerance 0.005 x d; the first and last vertex
// of each line stay.  Lines of fewer than 3 vertices have nothing to drop.
int32_t cln_weed_lines(std::span<ClnLine *> lines, double d) {
  const double tol = d * kWeedFactor;
  for (ClnLine *l : lines) {
    if (!has_vertices(l, 3)) continue;
    int32_t n = l->n;
    if (cln_reduce_points(l->xy, &n, tol) != 0) return -1;
    // The kept vertices in storage of whole steps of 4, as if appended one
    // by one.
    const int32_t room = round_up(n, kVertexStep);
    if (room < l->capacity) {
      if (auto *p = static_cast<double *>(heap_resize(l->xy, sizeof(double) * 2 * room))) {
        l->xy = p;
        l->capacity = room;
      }
    }
    l->n = n;
  }
  return 0;
}

float cln_float_atan2(float y, float x) {
  return std::atan2(y, x);
}

// ---- sorts ----------------------------------------------------------------------

void cln_sort_levels(std::span<double> levels) {
  std::sort(levels.begin(), levels.end(), std::greater<double>());
}

int32_t cln_unique_levels(std::span<double> levels) {
  return static_cast<int32_t>(std::unique(levels.begin(), levels.end()) - levels.begin());
}

void cln_sort_first_x(std::span<ClnLine *> lines) {
  std::sort(lines.begin(), lines.end(),
            [](const ClnLine *a, const ClnLine *b) { return a->xy[0] > b->xy[0]; });
}

void cln_sort_first_y(std::span<ClnLine *> lines) {
  std::sort(lines.begin(), lines.end(),
            [](const ClnLine *a, const ClnLine *b) { return a->xy[1] > b->xy[1]; });
}

void cln_sort_first_xy(std::span<ClnLine *> lines) {
  std::sort(lines.begin(), lines.end(), [](const ClnLine *a, const ClnLine *b) {
    if (a->xy[0] != b->xy[0]) return a->xy[0] > b->xy[0];
    return a->xy[1] > b->xy[1];
  });
}

void cln_sort_traps_y(std::span<ClnTrap *> traps) {
  std::sort(traps.begin(), traps.end(), [](const ClnTrap *a, const ClnTrap *b) {
    return a->midline->xy[1] > b->midline->xy[1];
  });
}

void cln_sort_pairs(std::span<std::array<int32_t, 2>> pairs) {
  std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a[0] > b[0]; });
}

void cln_sort_cut_ends(std::span<ClnCutEnd *> ends) {
  std::sort(ends.begin(), ends.end(), [](const ClnCutEnd *a, const ClnCutEnd *b) {
    if (a->xs != b->xs) return a->xs > b->xs;
    return a->ys > b->ys;
  });
}

}  // namespace qxf::cln

// cln_reduce: the host's point reduction; any n (the index buffer is sized to
// the line on the heap).
int32_t cln_reduce(double *xy, int32_t *n, double tol) {
  return qxf::entry(int32_t{-1}, [&] {
    if (!n || (*n > 0 && !xy)) return int32_t{-1};
    return qxf::cln::reduce_in_place(xy, n, tol);
  });
}
