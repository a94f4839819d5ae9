// Test controls of qxbase: what tests (and a host) need to see and drive.
// None of this is reachable through the exports of qxfeat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qxbase/api.h"
#include "qxbase/testing_files.hpp"
#include "qxbase/testing_io.hpp"
#include "qxbase/testing_memory.hpp"
#include "qxbase/testing_names.hpp"

namespace qxb::testing {

// ---- message log -------------------------------------------------------
struct Message {
  int severity = 0;      // 1 inform, 2 warn, 3 error, 4 nonftl, 5 fatal
  std::string tag;       // routine tag set by mesrtn_, empty when none
  int32_t number = 0;    // message number passed to the severity routine
  std::string templ;     // the template as given
  std::string text;      // the template with its parameters filled
  bool suppressed = false;  // issued while output was switched off
};

// The log keeps at least the last kMessagesKept messages issued and never
// more than twice as many, so that it costs constant memory however long
// the process runs; the tests read the few messages each case issues.
inline constexpr std::size_t kMessagesKept = 512;

QXB_API const std::vector<Message> &messages();
QXB_API void clear_messages();
// Whether messages are also written to standard error (default: yes, unless
// a handler is installed).
QXB_API void echo_messages(bool on);
// The filled texts of the messages logged so far, "TAG: text" when tagged.
QXB_API std::vector<std::string> message_texts();

// ---- fault injection -----------------------------------------------------
// Makes calls of a routine fail: counting the calls of `routine` (its name,
// e.g. "vopen_") whose path contains `path_part` (empty: every call), calls
// nth .. nth + times - 1 fail with `status`.
// The routine name "write" stands for every write the layer makes to a file
// (plain and fixed-record files, record stores, text units, copies): a
// write it makes fail is refused as a full disk refuses it (errno ENOSPC;
// the status given is not used), and the file keeps what was written
// before.  Matched against the path of the file written, so that
// fail_call("write", 1, 0, 1000000, "roads.shp") is a disk that fills up
// while roads.shp is written.
QXB_API void fail_call(std::string_view routine, int nth, int32_t status, int times = 1,
                       std::string_view path_part = {});
// Removes every injected failure and the busy-path list.
QXB_API void clear_faults();
// Reports paths containing `path_part` as in use (dirbusy_).
QXB_API void set_busy_path(std::string_view path_part);

// ---- crash points --------------------------------------------------------
// From this call on, every step of the layer that changes what is on disk (a
// write or truncation of a file, the creation of a file or directory, a
// rename, a removal) is counted; when k > 0 the k-th ends the process at once
// with _exit(kCrashExitCode), before the step is made, running no clean-up.
// crash_at(0) only counts.  tests/support/crash.hpp runs a write this way for
// every k.
inline constexpr int kCrashExitCode = 86;
QXB_API void crash_at(int64_t k);
// The steps counted since crash_at.
QXB_API int64_t crash_steps();
// Stops counting (reset_all() does too).
QXB_API void stop_crash_points();

// Resets every process-wide state of qxbase that tests can change
// (messages, faults, scripts, settings); files stay as they are.
QXB_API void reset_all();

}  // namespace qxb::testing
