// Clipping lines and polygons to an axis-parallel box.
//
// boxclp_ cuts a polyline into the pieces that lie inside a box (the
// centerline generator cuts its lines to tiles with it), segment by segment
// with the Cohen-Sutherland method (clip_code, sgclip_).  clpbox_ cuts a ring
// to a box with the Liang-Barsky polygon method (clip_polygon.hpp) and
// appends its output through insert_pt_.
//
// State: none between calls.  Limits: boxclp_ writes at most maxpieces - 1
// pieces and maxpts - 1 points, never past the caller's capacities; clpbox_
// and insert_pt_ have no capacity argument, and the caller sizes their output
// for at most three points per input edge plus the closing point.
#include <algorithm>
#include <cmath>

#include "frame/entry.hpp"
#include "geometry/box.hpp"
#include "geometry/clip_polygon.hpp"
#include "qxfeat/geometry.h"

namespace {

// Outcode bits: the side of the box a point lies beyond.
constexpr int32_t kLeft = 8;   // x < xmin
constexpr int32_t kRight = 4;  // x > xmax
constexpr int32_t kBelow = 2;  // y < ymin
constexpr int32_t kAbove = 1;  // y > ymax

// clpbox_'s stand-in for infinity in the edge parameters.
constexpr double kClipInfinity = 2147483647.0;
// insert_pt_ drops a point this close to the last one in both coordinates.
constexpr double kRepeatedPoint = 1e-10;

// Without branches: a line that runs along an edge of the box would
// mispredict them at every vertex.
int32_t outcode(double x, double y, const double *box) {
  return int32_t(x < box[0]) * kLeft | int32_t(x > box[2]) * kRight | int32_t(y < box[1]) * kBelow |
         int32_t(y > box[3]) * kAbove;
}

// Cohen-Sutherland: clips the segment p1-p2 to the box in place.  Returns -1
// when it lies wholly inside (unchanged), 1 when clipped, 0 when wholly
// outside (the ends then hold whatever the moves left in them).
int32_t clip_segment(double &x1, double &y1, double &x2, double &y2, const double *box) {
  int32_t c1 = outcode(x1, y1, box), c2 = outcode(x2, y2, box);
  int32_t status = -1;
  for (;;) {
    if (c1 == 0 && c2 == 0) return status;
    if ((c1 & c2) != 0) return 0;
    const bool first = c1 != 0;
    double &x = first ? x1 : x2;
    double &y = first ? y1 : y2;
    const int32_t c = first ? c1 : c2;
    const double dx = x2 - x1, dy = y2 - y1;
    if (c & kLeft) {
      y += dy * (box[0] - x) / dx;
      x = box[0];
    } else if (c & kRight) {
      y += dy * (box[2] - x) / dx;
      x = box[2];
    } else if (c & kBelow) {
      x += dx * (box[1] - y) / dy;
      y = box[1];
    } else {
      x += dx * (box[3] - y) / dy;
      y = box[3];
    }
    status = 1;
    (first ? c1 : c2) = outcode(x, y, box);
  }
}

// The last vertex of the run from vertex i on that lies beyond the side of
// the box given by one bit of vertex i's outcode `code` (not 0).  Every
// segment of the run has both ends beyond that side, so it is outside, as
// its outcodes would decide; one comparison a vertex finds it.  A NaN ends
// the run, as it fails the comparison.
int32_t run_beyond(const double *xy, int32_t i, int32_t count, int32_t code, const double *box) {
  int32_t j = i;
  if (code & kLeft) {
    while (j + 1 < count && xy[2 * j + 2] < box[0]) ++j;
  } else if (code & kRight) {
    while (j + 1 < count && xy[2 * j + 2] > box[2]) ++j;
  } else if (code & kBelow) {
    while (j + 1 < count && xy[2 * j + 3] < box[1]) ++j;
  } else {
    while (j + 1 < count && xy[2 * j + 3] > box[3]) ++j;
  }
  return j;
}

// The relation of the line's extent to the box (box::relation), found over
// growing prefixes of the line: once a prefix's extent overlaps the box
// without lying inside it, so does the extent of the whole line, which
// holds it (the comparisons that decide it only grow truer), and the rest
// of the line need not be looked at.  A line that crosses the box is then
// decided by the vertices up to its first crossing.
constexpr std::size_t kPrefixPairs = 64;  // pairs between two decisions

int32_t line_relation(const qxf::box::Box &box, const double *xy, int32_t count) {
  const std::size_t values = 2 * static_cast<std::size_t>(count);
  qxf::box::Box line{xy[0], xy[1], xy[0], xy[1]};
  std::size_t at = 2;
  for (;;) {
    const std::size_t end = std::min(values, at + 2 * kPrefixPairs);
    qxf::box::extend_by_pairs(line, {xy + at, end - at});
    at = end;
    const int32_t rel = qxf::box::relation(box, line);
    if (rel == 1 || at == values) return rel;
  }
}

void append_point(double x, double y, int32_t &nout, double *xs, double *ys) {
  if (nout > 0 && std::fabs(x - xs[nout - 1]) < kRepeatedPoint &&
      std::fabs(y - ys[nout - 1]) < kRepeatedPoint) {
    return;
  }
  xs[nout] = x;
  ys[nout] = y;
  ++nout;
}

}  // namespace

int32_t clip_code(double x, double y, const double *box) {
  return qxf::entry(int32_t{0}, [&] { return outcode(x, y, box); });
}

void sgclip_(const double *x1, const double *y1, const double *x2, const double *y2,
             const double *box, double *cx1, double *cy1, double *cx2, double *cy2,
             int32_t *status) {
  qxf::entry([&] {
    double ax = *x1, ay = *y1, bx = *x2, by = *y2;
    const int32_t s = clip_segment(ax, ay, bx, by, box);
    *status = s;
    if (s == 0) return;
    *cx1 = ax, *cy1 = ay, *cx2 = bx, *cy2 = by;
  });
}

void boxclp_(const int32_t *n, const double *xy, const double *box, const int32_t *maxpieces,
             const int32_t *maxpts, int32_t *npieces, int32_t *pieces, double *out,
             int32_t *status) {
  qxf::entry([&] {
    *npieces = 0;
    const int32_t count = *n;
    if (count <= 0) {
      *status = 1;
      return;
    }
    // The box with its corners ordered decides as well as clips: compared as
    // given, a box with swapped corners would call lines crossing it disjoint.
    const double clip[4] = {std::min(box[0], box[2]), std::min(box[1], box[3]),
                            std::max(box[0], box[2]), std::max(box[1], box[3])};
    const int32_t rel = line_relation(qxf::box::load(clip), xy, count);
    if (rel == 0) {
      *status = -1;
      return;
    }
    if (rel == 2) {
      *status = 1;
      return;
    }
    const int32_t max_pieces = *maxpieces, max_pts = *maxpts;
    if (max_pieces >= 1) pieces[0] = pieces[1] = 0;
    int32_t np = 0, npts = 0;
    bool open = false;
    auto overflow = [&] {
      *npieces = np - 1;
      *status = 2;
    };
    // Each vertex's outcode is found once and carried to the next segment;
    // a segment with both ends inside, or both beyond one side, is decided
    // by the codes alone, as the first step of clip_segment decides it.  A
    // run of segments beyond one side is passed over at one comparison a
    // vertex (run_beyond), and a run inside is copied at one outcode a
    // vertex.
    int32_t code_a = outcode(xy[0], xy[1], clip);
    for (int32_t i = 0; i + 1 < count; ++i) {
      if (code_a != 0) {
        const int32_t last = run_beyond(xy, i, count, code_a, clip);
        if (last > i) {
          i = last;
          code_a = outcode(xy[2 * i], xy[2 * i + 1], clip);
          open = false;
          if (i + 1 >= count) break;
        }
      } else if (open) {
        // A run of vertices inside extends the open piece at one outcode a
        // vertex (both ends of each segment inside decide it); the point
        // that would fill the output is left to the step below, which
        // reports it.
        int32_t j = i;
        while (j + 1 < count && npts + 1 < max_pts && outcode(xy[2 * j + 2], xy[2 * j + 3], clip) == 0) {
          out[2 * npts] = xy[2 * j + 2];
          out[2 * npts + 1] = xy[2 * j + 3];
          ++npts;
          ++j;
        }
        pieces[2 * (np - 1) + 1] += j - i;
        i = j;
        if (i + 1 >= count) break;
      }
      double ax = xy[2 * i], ay = xy[2 * i + 1], bx = xy[2 * i + 2], by = xy[2 * i + 3];
      const int32_t code_b = outcode(bx, by, clip);
      const bool outside = (code_a | code_b) != 0 &&
                           ((code_a & code_b) != 0 || clip_segment(ax, ay, bx, by, clip) == 0);
      code_a = code_b;
      if (outside) {
        open = false;
        continue;
      }
      if (open) {
        ++pieces[2 * (np - 1) + 1];
        ++npts;
        if (npts >= max_pts) return overflow();
        out[2 * (npts - 1)] = bx;
        out[2 * (npts - 1) + 1] = by;
      } else {
        ++np;
        if (np >= max_pieces || npts + 2 >= max_pts) return overflow();
        pieces[2 * (np - 1)] = npts + 1;
        pieces[2 * (np - 1) + 1] = 2;
        out[2 * npts] = ax;
        out[2 * npts + 1] = ay;
        out[2 * npts + 2] = bx;
        out[2 * npts + 3] = by;
        npts += 2;
      }
      open = code_b == 0;
    }
    *npieces = np;
    *status = 0;
  });
}

void clpbox_(const int32_t *n, const double *x, const double *y, const double *box, int32_t *nout,
             double *xout, double *yout) {
  qxf::entry([&] {
    int32_t m = 0;
    const std::size_t count = *n > 0 ? static_cast<std::size_t>(*n) : 0;
    const qxf::ops::ClipBox<double> b{box[0], box[1], box[2], box[3]};
    qxf::ops::liang_barsky<double>(
        {x, count}, {y, count}, b, kClipInfinity,
        [&](double px, double py) { append_point(px, py, m, xout, yout); });
    if (m >= 1) append_point(xout[0], yout[0], m, xout, yout);
    *nout = m;
  });
}

void insert_pt_(double x, double y, int32_t *nout, double *xs, double *ys) {
  qxf::entry([&] { append_point(x, y, *nout, xs, ys); });
}
