// The steps of coverage creation that the coverage copy takes on their own:
// it checks and prepares its target as ccreat_ would, then builds the
// coverage under a work name (coverage/create.cpp).
#pragma once

#include <cstdint>
#include <string_view>

namespace qxf::cov {

// ccreat_'s checks and its tavo directory, without the coverage itself:
// -1 the coverage exists (silent); -2 its name is too long ("Coverage name
// %1% is too long") or not a supported name; creift_'s status; 0 when a
// coverage may be made at the path.
std::int32_t creation_checks(std::string_view cover);

// Whether no directory is at the coverage directory path; one that is
// there is reported as crecvt_ reports it ("Directory %1% already
// exists.", tag "CRECVT").
bool directory_free(std::string_view dir);

}  // namespace qxf::cov
