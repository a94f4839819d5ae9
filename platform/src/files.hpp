// Helpers of the file families shared between plain files, directories,
// scratch names and text units.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qxb::files {

// The permission bits of a newly created file: 0666 less the umask.
mode_t new_file_mode();

// Copies the regular file at src (a resolved path) to dst (a resolved
// create path) through a temporary file beside dst, renamed onto it only
// when the whole copy is written.  0; -3 the target cannot be made; -4 a
// failed read or write.
int32_t copy_file(const std::string &src, const std::string &dst);

// Removes a directory (a resolved path) with everything in it, never
// following a symbolic link; false when something could not be removed.
bool remove_directory(const std::string &real);

// Status of a resolver result for the routines of the family: 0, -1
// missing, -2 ambiguous.
int32_t resolve_status(int rc);

}  // namespace qxb::files
