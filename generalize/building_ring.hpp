// The building-ring operations that the simplification drivers call in
// their inner loops, without the checks of the exported routines (the
// callers hold n >= 4 and 2 <= k <= n-1).  See rngsta_ and rngrst_ in
// qxfeat/generalize.h for the ring and its statistics.
#pragma once

#include <cstdint>

namespace qxf::gen {

// A difference of directions folded once into [-180, 180].
double fold_turn(double t);

// rngsta_: the seam point placed, then len, dir and turn (arrays of n).
void ring_statistics(double *xy, int32_t n, double *len, double *dir, double *turn);

// rngrst_: the ring restarted at corner k.
void restart_ring(double *xy, int32_t n, int32_t k);

}  // namespace qxf::gen
