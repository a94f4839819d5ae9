// Test controls of qxbase for the file families (see testing.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qxbase/api.h"

namespace qxb::testing {

// ---- file byte order -------------------------------------------------------
// The process file order of fixed-record, plain and memory-channel files and
// of new variable-record files.  By default it comes from the environment
// (QXBASE_FILE_ORDER=big) when the first file is opened; set_file_order
// fixes it instead, and is refused (false, nothing changed) while any file
// is open.  reset_all goes back to the environment's setting.
enum class FileOrder { little, big };
QXB_API bool set_file_order(FileOrder order);
QXB_API FileOrder file_order();

// The number of files of any kind held open by the layer (leak checks).
QXB_API int open_file_count();

// ---- variable-record files ---------------------------------------------------
// Bookkeeping of an open variable-record channel, for tests of compaction
// and of the log: bytes of the record log that hold superseded versions and
// deletion marks, and bytes of the live records' frames.
struct VFileSpace {
  int64_t dead_bytes = 0;
  int64_t live_bytes = 0;
};
QXB_API bool vfile_space(int32_t channel, VFileSpace &out);

}  // namespace qxb::testing
