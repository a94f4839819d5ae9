// Coordinate washing (see frame/wash.cpp).
#pragma once

#include <cstdint>

namespace qxf::wash {

// The snapping grid that wash_start_ derives from its box.
struct Grid {
  bool x_offset = false;      // snap x relative to the box's xmin
  bool y_offset = false;      // snap y relative to the box's ymin
  double scale = 0.0;         // grid cells per unit
  double step = 0.0;          // 1 / scale
  double x0 = 0.0, y0 = 0.0;  // origin: the box's lower left corner
};

// Washing switch: false at load, and nothing sets it true.
bool washing();
// The grid of the last wash_start_ (all zero before the first).
const Grid &grid();
// The grid of a valid box (xmax > xmin, ymax > ymin).
Grid derive_grid(double xmin, double ymin, double xmax, double ymax);
// Where washing would put a point on a grid.
void snap(const Grid &g, double &x, double &y);

}  // namespace qxf::wash
