// Names the table engine hands out: attribute-table and companion names of
// coverages and work-table names.  The exported routines (tavcov_, tavnam_,
// tavtmp_) are in qxfeat/tabledb.h; this header gives the engine's start-up
// the work-table counter.
#pragma once

#include <cstdint>

namespace qxf::tav {

// Work-table names are "$$TEMP" + four digits from this counter.
constexpr std::int32_t kTempNames = 10000;  // numbers 0000..9999, then 0 again

// Sets the work-table counter to 0 (the engine's start-up does it).
void reset_temp_counter();
// The number the next work-table name will try.
std::int32_t temp_counter();

}  // namespace qxf::tav
