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

// A write to the open file `fd` refused as a full disk refuses it: the
// rules of the routine "write" (qxb::testing::fail_call) count every write
// of the layer to a file, matched against the file's path.  One test of a
// flag when no failure is armed.  The caller fails the write with ENOSPC.
bool write_refused_armed(int fd);
inline bool write_refused(int fd) { return g_armed && write_refused_armed(fd); }

// True when a test reported a path containing part of `path` as in use.
bool busy(std::string_view path);

void reset();

// Crash points: while a test counts them, every step that changes what is on
// disk (a write, a truncation, a creation, a rename, a removal) counts one,
// and the step chosen ends the process at once, before it happens, with no
// clean-up: the kill a host can suffer, made repeatable.  Tests or not,
// every such step also counts one in g_disk_changes (qxb_disk_changes).
extern bool g_crash_counting;
extern std::uint64_t g_disk_changes;
void crash_step_counted();
inline void crash_point() {
  ++g_disk_changes;
  if (g_crash_counting) crash_step_counted();
}

}  // namespace qxb::fault
