// Crash-point sweeps: a write runs in a child process that stops dead at the
// k-th step the base layer makes on disk (a write, truncation, creation,
// rename or removal), for every k, and the parent checks what is on disk
// after each stop.  It is the kill a host can suffer, made repeatable.
//
//   qxtest::CrashSweep sweep;
//   sweep.prepare = [&] { ... put the old state on disk ... };
//   sweep.write = [&] { ... the write; false when it failed ... };
//   sweep.check = [&](const qxtest::CrashRun &run) { ... open and check ... };
//   qxtest::run_crash_sweep(sweep);
//
// prepare runs in the parent before every child, so each run starts from the
// same old state; the child inherits the parent's process state (open
// channels included) as fork gives it, and its end is _exit, so nothing the
// write left open is closed or flushed.  check runs in the parent, which
// never saw the child's writes in its own memory: it reads what is on disk.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "qxbase/testing.hpp"

namespace qxtest {

struct CrashRun {
  int64_t k = 0;          // the step the child stopped before; 0 when it ran to the end
  int64_t steps = 0;      // the steps the whole write takes
  bool completed = false; // the write ran to its end (and answered success)
};

struct CrashSweep {
  std::function<void()> prepare;                // parent: the old state on disk
  std::function<bool()> write;                  // child: the write under test
  std::function<void(const CrashRun &)> check;  // parent: what is on disk
  // At most this many crash points; a longer write is cut at the first and
  // last 10 steps and at points spread evenly between them.
  int64_t max_points = 200;
};

namespace crash_detail {

// Runs write in a child, stopping before step k (0: never).  The child's
// step count comes back through a pipe when it runs to the end.  Returns the
// exit code: kCrashExitCode when stopped, 0 when completed, 3 when the write
// answered failure, -1 when the child died otherwise.
inline int run_child(const std::function<bool()> &write, int64_t k, int64_t *steps) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(fds[0]);
    qxb::testing::crash_at(k);
    const bool ok = write();
    const int64_t n = qxb::testing::crash_steps();
    qxb::testing::stop_crash_points();
    if (::write(fds[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(4);
    ::_exit(ok ? 0 : 3);
  }
  ::close(fds[1]);
  int64_t n = -1;
  const ssize_t got = ::read(fds[0], &n, sizeof n);
  ::close(fds[0]);
  if (steps != nullptr) *steps = got == static_cast<ssize_t>(sizeof n) ? n : -1;
  int wstatus = 0;
  if (::waitpid(child, &wstatus, 0) != child || !WIFEXITED(wstatus)) return -1;
  return WEXITSTATUS(wstatus);
}

// The crash points of a write of `steps` steps: all of them, or the first
// and last 10 and an even spread between, at most max_points in all.
inline std::vector<int64_t> points(int64_t steps, int64_t max_points) {
  std::vector<int64_t> ks;
  if (steps <= max_points) {
    for (int64_t k = 1; k <= steps; ++k) ks.push_back(k);
    return ks;
  }
  const int64_t edge = 10;
  for (int64_t k = 1; k <= edge; ++k) ks.push_back(k);
  const int64_t inner = max_points - 2 * edge;
  for (int64_t i = 1; i <= inner; ++i) {
    const int64_t k = edge + (steps - 2 * edge) * i / (inner + 1);
    if (k > ks.back()) ks.push_back(k);
  }
  for (int64_t k = steps - edge + 1; k <= steps; ++k)
    if (k > ks.back()) ks.push_back(k);
  return ks;
}

}  // namespace crash_detail

// Counts the steps of the whole write, then stops it before each chosen step
// and finally lets it run to its end, checking the disk after every run.
// Returns the number of steps of the write (0 when the sweep could not run).
inline int64_t run_crash_sweep(const CrashSweep &sweep) {
  sweep.prepare();
  int64_t steps = -1;
  const int first = crash_detail::run_child(sweep.write, 0, &steps);
  if (first != 0 || steps < 0) {
    ADD_FAILURE() << "the write does not run to its end uninterrupted (child exit " << first << ")";
    return 0;
  }
  sweep.check(CrashRun{0, steps, true});
  for (const int64_t k : crash_detail::points(steps, sweep.max_points)) {
    sweep.prepare();
    const int rc = crash_detail::run_child(sweep.write, k, nullptr);
    if (rc != qxb::testing::kCrashExitCode) {
      ADD_FAILURE() << "crash point " << k << " of " << steps << ": child exit " << rc;
      continue;
    }
    sweep.check(CrashRun{k, steps, false});
    if (::testing::Test::HasFatalFailure()) break;
  }
  return steps;
}

}  // namespace qxtest
