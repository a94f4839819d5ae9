// Test controls of qxbase for the memory families (see testing.hpp): how
// many objects of each kind are alive, for leak checks, and what a memory
// channel was told by memlock_.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qxbase/api.h"

namespace qxb::testing {

// Objects alive now, per kind.
QXB_API int memory_lists_open();
QXB_API int memory_channels_open();
QXB_API int growable_arrays_open();
QXB_API int bit_arrays_open();
QXB_API int hash_tables_open();

// The two values memlock_ last recorded for a memory channel; false when
// the handle is not an open channel.
QXB_API bool memory_lock_values(int32_t handle, int32_t &first, int32_t &second);

// The in-memory limit hshlimit_ last set (unit, blocks); both 0 when none.
QXB_API void hash_limit(int32_t &unit, int32_t &blocks);

// The external sort's memory bound (srtfil_): at most `bytes` held at once,
// an input beyond half of it spilling to scratch files; 0 restores the
// default.  The number of runs the last sort wrote to scratch files (0: it
// sorted in memory).
QXB_API void set_sort_memory(std::size_t bytes);
QXB_API int sort_runs_written();

}  // namespace qxb::testing
