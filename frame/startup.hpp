// Start-up and shut-down state of the library (see frame/startup.cpp).
#pragma once

#include <cstdint>

namespace qxf::frame {

// The number of successful start-ups not yet matched by a shut-down; the
// library is started while it is above 0.  Never negative.
extern int32_t feat_init_count;

}  // namespace qxf::frame
