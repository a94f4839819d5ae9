// Test controls of qxbase for names, plain files, directories, scratch files
// and text units (see testing.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qxbase/api.h"

namespace qxb::testing {

// The system default naming style that yes83ison_ answers (and that
// is83workspace_ falls back on): true = 8.3 style.  Default: long style.
QXB_API void set_default_83(bool on);

// The directory of database definition files for aname_ code -21.  Empty
// (the default) takes the environment variable VEKDBSDIR, and the current
// directory when that is unset.
QXB_API void set_definition_directory(std::string_view dir);

// The private scratch directory of the process; empty while none is made.
QXB_API std::string scratch_directory();

// The text files registered with isopenfile_ and not yet closed.
struct TextFile {
  std::string kind;  // "AFILE"
  std::string path;
  int32_t mode = 0;  // 1 read, 2 write or append
  int32_t unit = 0;
};
QXB_API std::vector<TextFile> registered_text_files();

// The number of text units taken from the pool and not given back.
QXB_API int units_taken();

}  // namespace qxb::testing
