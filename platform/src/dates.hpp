// Internal seam of the layer's clock: every routine that stamps a time
// (chrday_, ostime_, file times, directory-record stamps) asks here, so that
// tests can shift the clock or fix "today".
#pragma once

#include <chrono>

namespace qxb::clock {

// Now, as the layer sees it: the system clock (or the fixed time a test
// set) plus the test's offset.
std::chrono::system_clock::time_point now();

}  // namespace qxb::clock
