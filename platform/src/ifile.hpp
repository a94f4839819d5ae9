// Internal seams of the fixed-record channels for the other families.
#pragma once

#include <string>

namespace qxb::ifile {

// Writes out the shared buffer of a file open on the resolved path, so that
// a routine reading or copying the file by name sees everything written.
void flush_path(const std::string &real_path);

}  // namespace qxb::ifile
