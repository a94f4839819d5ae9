// Injected failures for tests (see qxb::testing::fail_call).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qxb::fault {

// True while a test has armed at least one failure.
extern bool g_armed;

std::optional<int32_t> check_armed(std::string_view routine, std::string_view path);

// Counts one call of `routine` on `path` and answers the injected status
// when this call is to fail.  One test of a flag when no failure is armed,
// which is every call outside the tests.
inline std::optional<int32_t> check(std::string_view routine, std::string_view path = {}) {
  if (!g_armed) return std::nullopt;
  return check_armed(routine, path);
}

// True when a test reported a path containing part of `path` as in use.
bool busy(std::string_view path);

void reset();

}  // namespace qxb::fault
