// The fatal-error guard shared by qxbase and qxfeat.
//
// fatal_ records its message and throws qxb::Fatal.  Every exported routine of
// qxfeat runs its body through qxb::guarded: a process-wide call depth is kept,
// and only the outermost guard catches the exception and returns normally
// (status arguments as the routine left them, a function's result the given
// failure value), noting that the host call ended fatally.  Inner guards let
// it pass, so a fatal error deep inside ends the host's whole call.  Any
// other exception (out of memory) is reported as a fatal message by the
// outermost guard; no exception ever leaves an exported routine.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "qxbase/messages.h"

namespace qxb {

class QXB_API Fatal : public std::exception {
 public:
  Fatal(std::string tag, std::string text);
  ~Fatal() override;
  const char *what() const noexcept override;
  const std::string &tag() const { return tag_; }
  const std::string &text() const { return text_; }

 private:
  std::string tag_;
  std::string text_;
  std::string what_;
};

// Reports an exception other than Fatal that reached the outermost guard.
QXB_API void report_unexpected(const char *what) noexcept;

class CallGuard {
 public:
  CallGuard() : outermost_(qxb_guard_enter_inline() == 1) {}
  ~CallGuard() { qxb_guard_leave_inline(); }
  CallGuard(const CallGuard &) = delete;
  CallGuard &operator=(const CallGuard &) = delete;
  bool outermost() const { return outermost_; }

 private:
  bool outermost_;
};

// Runs body; at the outermost level a fatal error returns on_fatal.
template <class R, class F>
R guarded(R on_fatal, F &&body) {
  CallGuard guard;
  try {
    return std::forward<F>(body)();
  } catch (const Fatal &) {
    if (!guard.outermost()) throw;
    qxb_guard_note_fatal();
    return on_fatal;
  } catch (const std::exception &e) {
    if (!guard.outermost()) throw;
    report_unexpected(e.what());
    return on_fatal;
  } catch (...) {
    if (!guard.outermost()) throw;
    report_unexpected("unknown exception");
    return on_fatal;
  }
}

template <class F>
void guarded(F &&body) {
  CallGuard guard;
  try {
    std::forward<F>(body)();
  } catch (const Fatal &) {
    if (!guard.outermost()) throw;
    qxb_guard_note_fatal();
  } catch (const std::exception &e) {
    if (!guard.outermost()) throw;
    report_unexpected(e.what());
  } catch (...) {
    if (!guard.outermost()) throw;
    report_unexpected("unknown exception");
  }
}

}  // namespace qxb
