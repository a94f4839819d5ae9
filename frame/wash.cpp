// Coordinate washing: the host starts washing for a box and stops it.
//
// Washing never changes a coordinate in this library: wash_start_ checks its
// box, derives the snapping grid of that box and leaves the washing switch
// off, as wash_stop_ does, and no reader of a feature-class file alters what
// it read.  The grid is kept (and snap() says where a point would go) so
// that switching washing on stays a local change.
//
// State: the washing switch (false at load, never set true) and the grid of
// the last wash_start_.  Fixed limit: 15 significant digits (kDigits) for the
// grid, the precision of an 8-byte float, and at most 9 digits of offset
// inside the box.
#include "frame/wash.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/entry.hpp"
#include "qxbase/messages.h"
#include "qxfeat/frame.h"

namespace qxf::wash {
namespace {

constexpr int32_t kDigits = 15;  // significant digits of an 8-byte float
constexpr int32_t kMaxOffsetDigits = 9;

bool switch_on = false;
Grid last_grid{};

// Toward zero, to an int32 (saturating: a point far outside the box must not
// overflow the conversion).
int32_t trunc32(double v) {
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  if (!(v > kLow)) return std::numeric_limits<int32_t>::min();
  if (!(v < kHigh)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(v));
}

// For one axis: whether to snap relative to the box's low edge, and the
// digits available inside the box.
void axis(double lo, double hi, bool &offset, int32_t &digits) {
  const int32_t k =
      trunc32(std::log10(std::max(std::fabs(lo), std::fabs(hi)))) - trunc32(std::log10(hi - lo));
  offset = k > 0;
  digits = std::min(kDigits - k, kMaxOffsetDigits);
}

}  // namespace

bool washing() {
  return switch_on;
}
const Grid &grid() {
  return last_grid;
}

Grid derive_grid(double xmin, double ymin, double xmax, double ymax) {
  Grid g;
  int32_t mx = 0, my = 0;
  axis(xmin, xmax, g.x_offset, mx);
  axis(ymin, ymax, g.y_offset, my);
  const int32_t m = std::min(mx, my);
  const int32_t e = std::max(trunc32(std::log10(xmax - xmin)), trunc32(std::log10(ymax - ymin)));
  g.scale = std::pow(10.0, m - e - 1);
  g.step = 1.0 / g.scale;
  g.x0 = xmin;
  g.y0 = ymin;
  return g;
}

void snap(const Grid &g, double &x, double &y) {
  x = g.x_offset ? g.x0 + g.step * trunc32(g.scale * (x - g.x0)) : g.step * trunc32(g.scale * x);
  y = g.y_offset ? g.y0 + g.step * trunc32(g.scale * (y - g.y0)) : g.step * trunc32(g.scale * y);
}

}  // namespace qxf::wash

// wash_start_: the differences are tested with "not greater than", so a NaN
// edge fails its check.
extern "C" void wash_start_(const double *xmin, const double *ymin, const double *xmax,
                            const double *ymax) {
  qxf::entry([&] {
    if (!(*xmax - *xmin > 0.0)) fatalC("XMin >= XMax", -1);
    if (!(*ymax - *ymin > 0.0)) fatalC("YMin >= YMax", -1);
    qxf::wash::last_grid = qxf::wash::derive_grid(*xmin, *ymin, *xmax, *ymax);
    qxf::wash::switch_on = false;
  });
}

extern "C" void wash_stop_(void) {
  qxf::entry([] { qxf::wash::switch_on = false; });
}
