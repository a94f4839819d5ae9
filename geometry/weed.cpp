// Weeding a line in place: dweed_ (Douglas-Peucker through dweed2_, heights
// carried along) and nweed_ (reduction to about a target count of vertices
// chosen by regen_ alternately on both sides of the base line), with the
// value-argument twins dweedC and dweed2C.
//
// State: none between calls.  Limits:
// - nweed_ holds its keep list in 1024 local slots and refuses a longer line
//   with the fatal message "TOO MANY POINTS".
// - dweed_'s keep list is a local of 1000 slots for lines that fit and is
//   sized from the line beyond that, with the same result.
#include <array>
#include <cmath>
#include <vector>

#include "frame/entry.hpp"
#include "geometry/ops_internal.hpp"
#include "qxbase/messages.h"
#include "qxfeat/geometry.h"

namespace {

constexpr int32_t kDweedSlots = 1000;  // dweed_'s local keep list
constexpr int32_t kNweedSlots = 1024;  // nweed_'s keep list: its line limit
constexpr double kClosedBase = 1e-6;   // regen_: a base this short means a closed line
constexpr float kNoHeights = -1.0f;    // first height of a line without heights

std::span<const double> coords(const double *xy, int32_t n) {
  return {xy, n > 0 ? 2 * static_cast<std::size_t>(n) : 0};
}

// Moves vertex keep(i) to position i for i = 1 .. nkeep (keep increasing, so
// the copy never overwrites a vertex still to be read).
void compact(double *xy, std::span<const int32_t> keep) {
  for (std::size_t i = 0; i < keep.size(); ++i) {
    const std::size_t from = static_cast<std::size_t>(keep[i]) - 1;
    xy[2 * i] = xy[2 * from];
    xy[2 * i + 1] = xy[2 * from + 1];
  }
}

}  // namespace

namespace qxf::ops {

int32_t regen_select(std::span<const double> xy, int32_t n, int32_t target,
                     std::span<int32_t> keep) {
  if (n <= 0) return 0;
  keep[0] = 1;
  if (n == 1) return 1;
  const double *p = xy.data();
  auto X = [p](int32_t k) { return p[2 * k - 2]; };
  auto Y = [p](int32_t k) { return p[2 * k - 1]; };
  const double x1 = X(1), y1 = Y(1);
  const double dx = X(n) - x1, dy = Y(n) - y1;
  const bool closed = std::sqrt(dx * dx + dy * dy) <= kClosedBase;
  const bool along_y = std::fabs(dx) <= std::fabs(dy);  // offsets measured in x
  const double m = along_y ? dx / dy : dy / dx;

  std::vector<char> taken(static_cast<std::size_t>(n) + 1, 0);
  int32_t nkeep = 2;
  keep[1] = n;
  int side_mode = 0, last_side = 0, failures = 0;
  do {
    int32_t chosen = 0;
    double best = -1.0;
    for (int32_t k = 2; k < n; ++k) {
      if (taken[k]) continue;
      if (closed) {
        const double ex = X(k) - x1, ey = Y(k) - y1;
        const double d = std::sqrt(ex * ex + ey * ey);
        if (d > best) best = d, chosen = k;
        continue;
      }
      const double o = along_y ? X(k) - x1 + m * y1 - m * Y(k) : Y(k) - y1 + m * x1 - m * X(k);
      if ((side_mode == 1 && o > 0) || (side_mode == -1 && o < 0)) continue;
      if (std::fabs(o) > best) {
        best = std::fabs(o);
        chosen = k;
        last_side = o < 0 ? -1 : 1;
      }
    }
    if (chosen != 0) {
      failures = 0;
      taken[chosen] = 1;
      int32_t pos = nkeep - 1;  // slot of the first kept number above chosen
      while (keep[pos - 1] > chosen) --pos;
      for (int32_t j = nkeep; j > pos; --j) keep[j] = keep[j - 1];
      keep[pos] = chosen;
      ++nkeep;
      side_mode = last_side;
    } else {
      if (++failures == 2) break;
      side_mode = -side_mode;
    }
  } while (nkeep < target);
  return nkeep;
}

}  // namespace qxf::ops

void dweed_(double *xy, int32_t *n, float *z, const double *tol) {
  qxf::entry([&] {
    const int32_t count = *n;
    std::array<int32_t, kDweedSlots> local;
    std::vector<int32_t> grown;
    int32_t *keep = local.data();
    if (count > kDweedSlots) {
      grown.resize(static_cast<std::size_t>(count));
      keep = grown.data();
    }
    int32_t nkeep = 0;
    dweed2_(xy, &count, tol, keep, &nkeep);
    const bool heights = z[0] != kNoHeights;
    for (int32_t i = 0; i < nkeep; ++i) {
      const int32_t from = keep[i] - 1;
      xy[2 * i] = xy[2 * from];
      xy[2 * i + 1] = xy[2 * from + 1];
      if (heights) z[i] = z[from];
    }
    *n = nkeep;
  });
}

void regen_(const double *xy, const int32_t *n, const int32_t *target, int32_t *keep,
            int32_t *nkeep) {
  qxf::entry([&] {
    *nkeep = qxf::ops::regen_select(coords(xy, *n), *n, *target,
                                    {keep, *n > 0 ? static_cast<std::size_t>(*n) : 0});
  });
}

void nweed_(double *xy, const int32_t *n, const int32_t *target, int32_t *nout) {
  qxf::entry([&] {
    if (*n > kNweedSlots) {
      mesrtn_("NWEED", 5);
      const int32_t number = -1;
      fatal_("TOO MANY POINTS", &number, 15);
    }
    std::array<int32_t, kNweedSlots> keep;
    const int32_t nkeep = qxf::ops::regen_select(coords(xy, *n), *n, *target, keep);
    compact(xy, {keep.data(), static_cast<std::size_t>(nkeep)});
    *nout = nkeep;
  });
}

int32_t dweedC(double *xy, int32_t *n, float *z, double tol) {
  return qxf::entry(int32_t{0}, [&] {
    dweed_(xy, n, z, &tol);
    return *n;
  });
}

int32_t dweed2C(double *xy, int32_t n, double tol, int32_t *keep, int32_t *nkeep) {
  return qxf::entry(int32_t{0}, [&] {
    dweed2_(xy, &n, &tol, keep, nkeep);
    return *nkeep;
  });
}
