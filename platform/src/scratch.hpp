// The private scratch directory of the process, for the families that keep
// scratch files (hash tables, sorts, the text-unit listing scratch).
#pragma once

#include <string>

namespace qxb::scratch {

// The directory (made on first use with mkdtemp, mode 0700); "" when it
// cannot be made.
std::string directory();

// A fresh file in it, created empty and exclusively; "" on failure.
std::string fresh_file(const char *prefix);

}  // namespace qxb::scratch
