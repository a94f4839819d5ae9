// Internal seams of the variable-record channels for the other families.
#pragma once

#include <cstdint>
#include <string_view>

namespace qxb::vfile {

// The recorded word order of an open channel (byteorder::kLittle or kBig);
// 0 when the channel is not open.
int32_t word_order(int32_t channel);

// Writes out the buffers of every channel open on the resolved path, so
// that a copy of the file by name sees everything written.
void flush_path(std::string_view real_path);

}  // namespace qxb::vfile
