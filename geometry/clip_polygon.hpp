// The Liang-Barsky polygon clipping to an axis-parallel box, written once for
// the two callers that differ only in precision and output: clpbox_ (8-byte
// floats, points through insert_pt_) and XY_ClipBox (4-byte floats, points
// through XY_Insert).  The ring comes out as one ring that runs along the box
// edges where the polygon leaves the box, turning at the box corners.
#pragma once

#include <cstddef>
#include <span>

namespace qxf::ops {

template <class Real>
struct ClipBox {
  Real xmin, ymin, xmax, ymax;
};

// Clips the edges from vertex i to vertex i+1 of x, y (equal lengths) to the
// box, handing every output point to emit(x, y) in order; `big` stands for
// infinity in the edge parameters.  No closing point is emitted.
template <class Real, class Emit>
void liang_barsky(std::span<const Real> x, std::span<const Real> y, const ClipBox<Real> &b,
                  Real big, Emit &&emit) {
  const Real zero = 0, one = 1;
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    const Real xi = x[i], yi = y[i];
    const Real dx = x[i + 1] - xi, dy = y[i + 1] - yi;
    // The edge enters through x_in and leaves through x_out; a vertical edge
    // right of the box (or a horizontal one above it) turns at the near edge.
    Real x_in, x_out, y_in, y_out;
    if (dx > zero || (dx == zero && xi > b.xmax)) {
      x_in = b.xmin, x_out = b.xmax;
    } else {
      x_in = b.xmax, x_out = b.xmin;
    }
    if (dy > zero || (dy == zero && yi > b.ymax)) {
      y_in = b.ymin, y_out = b.ymax;
    } else {
      y_in = b.ymax, y_out = b.ymin;
    }
    Real t_out_x, t_out_y;
    if (dx != zero) {
      t_out_x = (x_out - xi) / dx;
    } else {
      t_out_x = (b.xmin <= xi && xi <= b.xmax) ? big : -big;
    }
    if (dy != zero) {
      t_out_y = (y_out - yi) / dy;
    } else {
      t_out_y = (b.ymin <= yi && yi <= b.ymax) ? big : -big;
    }
    const Real t_out1 = t_out_x < t_out_y ? t_out_x : t_out_y;
    const Real t_out2 = t_out_x < t_out_y ? t_out_y : t_out_x;
    if (!(t_out2 > zero)) continue;

    const Real t_in_x = dx != zero ? (x_in - xi) / dx : -big;
    const Real t_in_y = dy != zero ? (y_in - yi) / dy : -big;
    const Real t_in2 = t_in_x > t_in_y ? t_in_x : t_in_y;
    if (t_in2 > t_out1) {
      // No visible part: the edge passes a corner region.
      if (zero < t_out1 && t_out1 <= one) {
        if (t_in_y > t_in_x) {
          emit(x_out, y_in);
        } else {
          emit(x_in, y_out);
        }
      }
    } else if (t_out1 > zero && t_in2 <= one) {
      // The visible part: its start, then its end.
      if (t_in2 < zero) {
        emit(xi, yi);
      } else if (t_in_x > t_in_y) {
        emit(x_in, yi + t_in_x * dy);
      } else {
        emit(xi + t_in_y * dx, y_in);
      }
      if (t_out1 > one) {
        emit(x[i + 1], y[i + 1]);
      } else if (t_out_x < t_out_y) {
        emit(x_out, yi + t_out_x * dy);
      } else {
        emit(xi + t_out_y * dx, y_out);
      }
    }
    if (zero < t_out2 && t_out2 <= one) emit(x_out, y_out);
  }
}

}  // namespace qxf::ops
