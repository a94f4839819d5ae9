// GRP subclass files seen from the coverage routines inside the library.
#pragma once

#include <cstdint>
#include <string_view>

namespace qxf::ff::grp {

// Rewrites in place every GRP file of the coverage at `location`, each
// record re-pointed from old_cover to new_cover as grprnm_ does (the
// references to old_cover and its identifier items name new_cover).  The
// coverage copy builds its target under a work name and re-points the
// target's GRP files from the work name to the final one before the
// coverage takes that name.  Status 0, or the status of grprnm_ with "*"
// ("Cannot open %1% for copying" when the coverage cannot be listed).
int32_t repoint_at(std::string_view location, std::string_view old_cover,
                   std::string_view new_cover);

}  // namespace qxf::ff::grp
