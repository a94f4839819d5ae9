// The value map: one numeric parameter of the current map composition by
// its code (KINFO) 1..42.  Internal: nothing exports it and no other routine
// of the library calls it; it answers for the current map composition.
#pragma once

#include <cstdint>

namespace qxf::cov {

// The value of code *kinfo of the current map composition entry.  A code
// outside 1..42 is fatal ("BAD KINFO (VALMAP)").  With no current map (the
// state at load, which nothing changes) every code gives 0.0 except 9..12,
// the map extent, which divide by the zero scale and give NaN.
double VALMAP(const int32_t *kinfo);

}  // namespace qxf::cov
