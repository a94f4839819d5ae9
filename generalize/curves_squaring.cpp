// Two preparatory steps of the second building-outline simplification on a
// building ring and its statistics: otgcrv_ marks the corners of curved
// runs (three or more short edges with gentle turns) with bit 0 in the
// curve marks, every other corner with bit 1; otgsqr_ turns the edges that
// are nearly a multiple of 90 degrees from the main direction onto that
// multiple about their midpoints and re-finds their end corners on the
// neighbouring edges.
//
// State: none between calls; the marks are the caller's qxbase bit array.
// The thresholds are the algorithm's: 40 degrees for a gentle turn, 20 for
// a real corner, 50 around the right angle, and the 4-byte 0.05 of the
// tolerance for the movement of a squared edge's ends.
#include <cmath>
#include <cstdint>

#include "frame/entry.hpp"
#include "generalize/lines.hpp"
#include "qxbase/bits.h"
#include "qxfeat/generalize.h"

namespace {

using qxf::gen::Point;

constexpr double kGentleTurn = 40.0;  // a curve piece turns less at both ends
constexpr int32_t kMinCurvePieces = 3;  // a shorter run is not a curve
constexpr double kCornerTurn = 20.0;  // both ends of a squared edge turn more
constexpr double kRightAngleBand = 50.0;  // the start turn lies this near 90
// The ends of a squared edge move by less than this share of the tolerance:
// 0.05 held as a 4-byte float (0.05000000074505806).
constexpr double kSquareMove = static_cast<double>(0.05f);

void set_bit(int32_t i, int32_t v, const int32_t *marks) { bitset_(&i, &v, marks); }

}  // namespace

extern "C" void otgcrv_(const double *, const int32_t *n, const double *, const double *tol,
                        const int32_t *marks, const double *, const double *len,
                        const double *turn, int32_t *hascurves, int32_t *allcurved) {
  qxf::entry([&] {
    *hascurves = 0;
    *allcurved = 0;
    const int32_t count = *n;
    // Corner i of the scan; the scan passes the seam onto corners 2 and 3.
    const auto corner = [count](int32_t i) { return i < count ? i : i + 2 - count; };
    int32_t c = 0;
    set_bit(1, 1, marks);
    for (int32_t i = 2; i <= count + 1; ++i) {
      const int32_t j = corner(i);
      set_bit(j, 0, marks);
      const double t1 = turn[j - 1];
      const double t2 = i + 1 < count ? turn[i] : i + 1 == count ? turn[1] : turn[j];
      if (len[j - 1] < *tol && std::fabs(t1) < kGentleTurn && std::fabs(t2) < kGentleTurn) {
        ++c;
      } else if (c > 0) {
        ++c;
        if (c - 1 < kMinCurvePieces) {  // c - 1 pieces: too few for a curve
          for (int32_t m = i - c; m <= i; ++m) set_bit(corner(m), 1, marks);
        } else {
          *hascurves = -1;
        }
        c = 0;
      } else {
        set_bit(j, 1, marks);
      }
    }
    if (c == count) *allcurved = -1;
  });
}

extern "C" void otgsqr_(double *xy, const int32_t *n, const double *, const double *tol,
                        const int32_t *marks, const double *maindir, const double *blanket,
                        const double *len, const double *dir, const double *turn) {
  qxf::entry([&] {
    using qxf::gen::at;
    for (int32_t i = 2; i <= *n - 2; ++i) {
      if (bitget_(&i, marks) != 1) continue;
      const double tin = turn[i - 1], tout = turn[i];
      if (!(std::fabs(tin) > kCornerTurn && std::fabs(tout) > kCornerTurn)) continue;
      const Point mid = qxf::gen::midpoint(at(xy, i), at(xy, i + 1));
      const double q = std::round((dir[i - 1] - *maindir) / 90.0);
      const double a = 90.0 * q + *maindir;
      const double length = len[i - 1];
      if (!(std::fabs(std::fabs(tin) - 90.0) < kRightAngleBand &&
            std::fabs(a - dir[i - 1]) * qxf::gen::kRadPerDeg * length / 2 < kSquareMove * *tol))
        continue;
      const double ar = a * qxf::gen::kRadPerDeg;
      const Point p{mid.x + length * std::cos(ar + qxf::gen::kPi),
                    mid.y + length * std::sin(ar + qxf::gen::kPi)};
      const Point r{mid.x + length * std::cos(ar), mid.y + length * std::sin(ar)};
      const qxf::gen::Meet start = qxf::gen::meet(p, r, at(xy, i - 1), at(xy, i), blanket);
      if (start.status == 1 && qxf::gen::distance(start.p, at(xy, i)) < length)
        qxf::gen::set(xy, i, start.p);
      const qxf::gen::Meet end = qxf::gen::meet(p, r, at(xy, i + 1), at(xy, i + 2), blanket);
      if (end.status == 1 && qxf::gen::distance(end.p, at(xy, i + 1)) < length)
        qxf::gen::set(xy, i + 1, end.p);
    }
  });
}
