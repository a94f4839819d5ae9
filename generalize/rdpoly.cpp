// rdpoly_: the ring of one polygon, read from its arc-number record (a
// record of a variable-record file holding the polygon's signed arc
// numbers) and the arcs of an ARC file, into a point list, optionally
// reduced.
//
// State: none between calls.  The record, each arc and the work ring are
// held in storage sized to them, so records, arcs and rings of any length
// are read (callers have relied on at least 1,000 arc numbers, 500 vertices
// per arc and 500 points per reduced ring).  A record that cannot be read
// gives an empty ring; an arc that cannot be read gives no points.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "featurefiles/arc.hpp"
#include "frame/entry.hpp"
#include "generalize/point_list.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/generalize.h"
#include "qxfeat/geometry.h"

namespace {

using qxf::gen::Point;

constexpr int32_t kStoreAsRead = 1;  // mode 1: each point stored at once
constexpr int32_t kReduced = 2;      // mode 2: the ring reduced, then stored
constexpr int32_t kVariableChannel = 1;  // byte-order channel kind of a variable-record file
constexpr int32_t kArcHeaderWords = 6;  // user id, nodes, polygons, vertex count
// An arc record read through a call-table provider is given room for at
// least this many vertices, the size such readers have always been given.
constexpr int32_t kProviderVertices = 500;
// Mode 2 reduces at the tolerance divided by this.
constexpr double kReduceDivisor = 100.0;
// A four-cornered ring (five points) is stored unreduced in mode 2.
constexpr int32_t kFourCorners = 5;
// The start point is dropped when the first and last edges differ by less
// than this many degrees.
constexpr double kStraightStart = 2.0;

// The arc numbers of record recno, or false when it cannot be read.
bool read_arc_numbers(int32_t chan, int32_t recno, std::vector<int32_t> &numbers) {
  int32_t length = 0, st = 0;
  vrdr3_(&chan, &recno, &length, &st);
  if (st != 0 || length < 0) return false;
  numbers.assign(static_cast<std::size_t>(length) + 1, 0);
  vreadr_(&chan, &recno, numbers.data(), &length, &st);
  if (st != 0 || length < 0 || static_cast<std::size_t>(length) >= numbers.size()) return false;
  numbers.resize(static_cast<std::size_t>(length));
  swi4tn_(numbers.data(), &length, &kVariableChannel, &chan);  // from the file's byte order
  return true;
}

// The vertices of arc a (backwards for a negative a); empty when the arc
// cannot be read.
std::vector<Point> read_arc(int32_t arcfile, int32_t a) {
  const int32_t number = a < 0 ? -a : a;
  const int32_t stored = qxf::ff::arc_vertex_count(&arcfile, number);
  const int32_t room = std::max(stored, kProviderVertices);
  // 8-byte storage: six header words, then the pairs.
  std::vector<double> record(static_cast<std::size_t>(kArcHeaderWords / 2) +
                             2 * static_cast<std::size_t>(room));
  int32_t st = 0;
  arcrdr_(&arcfile, &number, record.data(), &st);
  if (st != 0) return {};
  int32_t n = 0;
  std::memcpy(&n, reinterpret_cast<const char *>(record.data()) + 5 * 4, sizeof n);
  n = std::clamp(n, 0, room);
  double *xy = record.data() + kArcHeaderWords / 2;
  if (a < 0) flipxy_(xy, &n);
  std::vector<Point> points(static_cast<std::size_t>(n));
  for (int32_t k = 1; k <= n; ++k) points[k - 1] = qxf::gen::at(xy, k);
  return points;
}

// Mode 2's reduction of the work ring: Douglas-Peucker at tol / 100 unless
// the ring has four corners, then the straight start dropped.
std::vector<Point> reduced(const std::vector<Point> &ring, double tol) {
  if (ring.size() == kFourCorners) return ring;
  const int32_t n = static_cast<int32_t>(ring.size());
  std::vector<double> xy(2 * ring.size());
  for (int32_t k = 1; k <= n; ++k) qxf::gen::set(xy.data(), k, ring[k - 1]);
  std::vector<int32_t> keep(ring.size() + 1);
  double t = tol / kReduceDivisor;
  int32_t nk = 0;
  reduce_(xy.data(), &n, &t, keep.data(), &nk);
  std::vector<Point> out;
  for (int32_t i = 0; i < nk; ++i) out.push_back(ring[keep[i] - 1]);
  if (out.size() > kFourCorners) {
    const Point &p1 = out[0], &p2 = out[1], &q1 = out[out.size() - 2], &q2 = out.back();
    double angle = 0.0;
    lnangl_(&p1.x, &p1.y, &p2.x, &p2.y, &q1.x, &q1.y, &q2.x, &q2.y, &angle);
    if (angle < kStraightStart) {
      out.erase(out.begin());
      out.back() = out.front();
    }
  }
  return out;
}

}  // namespace

extern "C" void rdpoly_(const int32_t *mode, const double *tol, const int32_t *chan,
                        const int32_t *recno, const int32_t *arcfile, const int32_t *list,
                        int32_t *n) {
  qxf::entry([&] {
    std::vector<int32_t> numbers;
    if (!read_arc_numbers(*chan, *recno, numbers)) {
      *n = 0;
      return;
    }
    qxf::gen::PointList items(list);
    std::vector<Point> ring;
    int32_t count = 0;
    const std::size_t len = numbers.size();
    for (std::size_t k = 0; k < len; ++k) {
      if (numbers[k] == 0) continue;
      const std::vector<Point> arc = read_arc(*arcfile, numbers[k]);
      // Each arc's last vertex is the next arc's first, except at the end.
      const std::size_t take = k + 1 == len || arc.empty() ? arc.size() : arc.size() - 1;
      for (std::size_t v = 0; v < take; ++v) {
        ++count;
        if (*mode == kStoreAsRead) {
          items.store(count, arc[v]);
        } else {
          ring.push_back(arc[v]);
        }
      }
    }
    *n = count;
    if (*mode != kReduced) return;
    const std::vector<Point> kept = reduced(ring, *tol);
    for (std::size_t i = 0; i < kept.size(); ++i) items.store(static_cast<int32_t>(i + 1), kept[i]);
    *n = static_cast<int32_t>(kept.size());
  });
}
