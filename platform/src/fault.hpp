// Injected failures for tests (see qxb::testing::fail_call).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qxb::fault {

// Counts one call of `routine` on `path` and answers the injected status
// when this call is to fail.  Cheap when no failure is armed.
std::optional<int32_t> check(std::string_view routine, std::string_view path = {});

// True when a test reported a path containing part of `path` as in use.
bool busy(std::string_view path);

void reset();

}  // namespace qxb::fault
