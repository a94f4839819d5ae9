// The bend measures that the bend simplification uses in its passes and
// its final stage, without the exported routines' guard: the attributes of
// one bend (bndatt_) and the conflict test between the bends beside a wide
// bend (cnflic_).  Tables are indexed from 1 like the line: entry v of a
// table is table[v - 1].
#pragma once

#include <cstdint>

namespace qxf::gen {

struct BendAttributes {
  float area;     // signed: positive clockwise, 1e-6 instead of 0
  float length;   // along the line
  float base;     // chord from the first to the last vertex
  float compact;  // area against the circle of the same perimeter
};

// bndatt_ over vertices i1..i2 of xy.
BendAttributes bend_attributes(int32_t i1, int32_t i2, const double *xy);

struct Intrusion {
  int32_t a = -1, b = -1;  // the intruding run; a = -1 when there is none
  double px = 0, py = 0;   // entry point before the run
  double qx = 0, qy = 0;   // exit point after it
};

// cnflic_: bend s2..e2 tested against the zone of half-width `half` along
// bend s1..e1, on the side the turn sum ts gives.
Intrusion bend_conflict(float ts, const float *turn, int32_t s1, int32_t e1, int32_t s2,
                        int32_t e2, const double *xy, const float *length,
                        const float *direction, float half);

}  // namespace qxf::gen
