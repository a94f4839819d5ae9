// Injected failures: a short list of armed rules, counted per routine.
// Tests arm them through qxb::testing::fail_call; every routine of the layer
// that has a status or a failure result asks fault::check first.  Beside
// them, the count of the layer's steps that change what is on disk
// (qxb_disk_changes), which the crash points count as they pass.
#include "fault.hpp"

#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

#include "qxbase/files.h"
#include "qxbase/lasting.hpp"
#include "qxbase/testing.hpp"

namespace qxb::fault {
namespace {

struct Rule {
  std::string routine;
  std::string path_part;
  int nth;      // first failing call, from 1
  int times;    // how many consecutive calls fail
  int32_t status;
  int seen = 0;
};

std::vector<Rule> &rules() {
  static std::vector<Rule> &r = qxb::lasting<std::vector<Rule>>();
  return r;
}

std::vector<std::string> &busy_paths() {
  static std::vector<std::string> &b = qxb::lasting<std::vector<std::string>>();
  return b;
}

}  // namespace

bool g_armed = false;
bool g_crash_counting = false;
std::uint64_t g_disk_changes = 0;

namespace {
int64_t g_crash_steps = 0;  // steps counted since crash_at
int64_t g_crash_at = 0;     // the step that ends the process; 0: none
}  // namespace

void crash_step_counted() {
  ++g_crash_steps;
  if (g_crash_steps == g_crash_at) ::_exit(qxb::testing::kCrashExitCode);
}

std::optional<int32_t> check_armed(std::string_view routine, std::string_view path) {
  auto &rs = rules();
  if (rs.empty()) return std::nullopt;
  std::optional<int32_t> result;
  for (auto &r : rs) {
    if (r.routine != routine) continue;
    if (!r.path_part.empty() && path.find(r.path_part) == std::string_view::npos) continue;
    ++r.seen;
    if (!result && r.seen >= r.nth && r.seen < r.nth + r.times) result = r.status;
  }
  return result;
}

bool write_refused_armed(int fd) {
  // The path of the open file, as the system names it.
  char link[32], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path);
  const std::string_view p(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  return check_armed("write", p).has_value();
}

bool busy(std::string_view path) {
  for (const auto &b : busy_paths())
    if (path.find(b) != std::string_view::npos) return true;
  return false;
}

void reset() {
  rules().clear();
  busy_paths().clear();
  g_armed = false;
}

}  // namespace qxb::fault

namespace qxb::testing {

void fail_call(std::string_view routine, int nth, int32_t status, int times,
               std::string_view path_part) {
  fault::rules().push_back(
      {std::string(routine), std::string(path_part), nth < 1 ? 1 : nth, times < 1 ? 1 : times, status});
  fault::g_armed = true;
}

void clear_faults() { fault::reset(); }

void crash_at(int64_t k) {
  fault::g_crash_steps = 0;
  fault::g_crash_at = k > 0 ? k : 0;
  fault::g_crash_counting = true;
}

int64_t crash_steps() { return fault::g_crash_steps; }

void stop_crash_points() {
  fault::g_crash_counting = false;
  fault::g_crash_at = 0;
}

void set_busy_path(std::string_view path_part) { fault::busy_paths().emplace_back(path_part); }

}  // namespace qxb::testing

uint64_t qxb_disk_changes(void) { return qxb::fault::g_disk_changes; }
