// Messages: the pending tag and parameters, the filling of templates, the
// message log kept for tests, the output switch and the fatal-error guard
// state.
//
// A message is built in three steps (tag, parameters, severity); the host
// serialises calls, so one pending message exists at a time.  At most nine
// parameters are kept ("%1%" .. "%9%"); more are dropped.
//
// The log is bounded, so that a host that runs for days and issues messages
// all along (per-record warnings, translator messages) keeps a constant
// amount of memory: it holds at least the last testing::kMessagesKept
// messages and never more than twice as many (once it reaches twice, the
// older half is dropped, which keeps each message's cost constant).
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lifecycle.hpp"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/testing.hpp"

namespace qxb {
namespace {

constexpr int kMaxParams = 9;  // "%1%" .. "%9%"

struct State {
  std::string tag;
  std::vector<std::string> params;
  std::vector<testing::Message> log;
  bool echo = true;
  int off = 0;  // output switched off by mesoff_
  qxb_message_handler handler = nullptr;
  void *ctx = nullptr;
};

State &st() {
  static State &s = qxb::lasting<State>();
  return s;
}


const char *severity_name(int s) {
  switch (s) {
    case QXB_INFORM:
      return "notice";
    case QXB_WARN:
      return "warning";
    case QXB_ERROR:
      return "error";
    case QXB_NONFTL:
      return "non-fatal error";
    case QXB_FATAL:
      return "fatal error";
  }
  return "message";
}

void add_param(std::string p) {
  auto &s = st();
  if (static_cast<int>(s.params.size()) < kMaxParams) s.params.push_back(std::move(p));
}

// Fills "%n%" and "%n,w%" from the pending parameters; a reference to a
// missing parameter becomes empty, any other '%' stays as it is.
std::string fill(std::string_view t, const std::vector<std::string> &params) {
  std::string out;
  out.reserve(t.size() + 32);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '%' && i + 2 < t.size() && t[i + 1] >= '1' && t[i + 1] <= '9') {
      std::size_t j = i + 2;
      int width = 0;
      bool has_width = false;
      if (t[j] == ',') {
        std::size_t k = j + 1;
        bool neg = false;
        if (k < t.size() && t[k] == '-') {
          neg = true;
          ++k;
        }
        std::size_t d0 = k;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') width = width * 10 + (t[k++] - '0');
        if (k > d0 && k < t.size() && t[k] == '%') {
          has_width = true;
          if (neg) width = -width;
          j = k;
        }
      }
      if (j < t.size() && t[j] == '%') {
        const std::size_t n = static_cast<std::size_t>(t[i + 1] - '1');
        std::string v = n < params.size() ? params[n] : std::string();
        if (has_width) {
          const std::size_t w = static_cast<std::size_t>(width < 0 ? -width : width);
          if (v.size() < w) {
            if (width < 0)
              v.append(w - v.size(), ' ');
            else
              v.insert(0, w - v.size(), ' ');
          }
        }
        out += v;
        i = j;
        continue;
      }
    }
    out += t[i];
  }
  return out;
}

std::string format_double(double v, int32_t decimals) {
  char buf[64];
  if (decimals >= 0) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals > 30 ? 30 : decimals, v);
  } else {
    // The shortest general form that reads back as the same value.
    for (int prec = 1; prec <= 17; ++prec) {
      std::snprintf(buf, sizeof buf, "%.*g", prec, v);
      if (std::strtod(buf, nullptr) == v) break;
    }
  }
  return buf;
}

void issue(int severity, const char *text, std::size_t len, int32_t number) {
  auto &s = st();
  testing::Message m;
  m.severity = severity;
  m.tag = std::move(s.tag);
  m.number = number;
  m.templ = std::string(trim_field(text, len));
  m.text = fill(m.templ, s.params);
  m.suppressed = s.off > 0 && severity != QXB_FATAL;
  s.tag.clear();
  s.params.clear();
  if (!m.suppressed) {
    if (s.handler != nullptr) {
      s.handler(severity, m.tag.c_str(), m.text.c_str(), s.ctx);
    } else if (s.echo) {
      if (m.tag.empty())
        std::fprintf(stderr, "%s: %s\n", severity_name(severity), m.text.c_str());
      else
        std::fprintf(stderr, "%s (%s): %s\n", severity_name(severity), m.tag.c_str(),
                     m.text.c_str());
    }
  }
  if (s.log.size() >= 2 * testing::kMessagesKept)
    s.log.erase(s.log.begin(), s.log.begin() + testing::kMessagesKept);
  s.log.push_back(std::move(m));
}

void reset_messages() {
  auto &s = st();
  s.tag.clear();
  s.params.clear();
  s.log.clear();
  s.off = 0;
  s.echo = true;
  s.handler = nullptr;
  s.ctx = nullptr;
  qxb_guard_state.last_fatal = 0;
}

const bool registered = lifecycle::add("messages", nullptr, nullptr, &reset_messages);

}  // namespace

Fatal::Fatal(std::string tag, std::string text)
    : tag_(std::move(tag)),
      text_(std::move(text)),
      what_(tag_.empty() ? text_ : text_ + " (" + tag_ + ")") {}
Fatal::~Fatal() = default;
const char *Fatal::what() const noexcept {
  return what_.c_str();
}

void report_unexpected(const char *what) noexcept {
  try {
    st().tag = "QXBASE";
    st().params.clear();
    add_param(what ? what : "");
    static const char kText[] = "Internal error: %1%";
    issue(QXB_FATAL, kText, sizeof kText - 1, -1);
    qxb_guard_state.last_fatal = 1;
  } catch (...) {
  }
}

}  // namespace qxb

using qxb::st;

extern "C" {

void qxb_set_message_handler(qxb_message_handler fn, void *ctx) {
  st().handler = fn;
  st().ctx = ctx;
}

void mesrtn_(const char *tag, size_t tag_len) {
  st().tag = qxb::upper_copy(qxb::trim_both(qxb::trim_field(tag, tag_len)));
}

// meschr_(text, flag): the next parameter, without trailing blanks (a blank
// field gives an empty parameter) when flag is 0 or not given; with bit 0
// of the flag set the whole field, trailing blanks included (for columns of
// a listing).  Parameters past the ninth are dropped, here and in the other
// parameter routines.
void meschr_(const char *text, const int32_t *flag, size_t text_len) {
  if (flag != nullptr && qxb::is_true(*flag) && text != nullptr)
    qxb::add_param(std::string(text, text_len));
  else
    qxb::add_param(std::string(qxb::trim_field(text, text_len)));
}

void meschrC(const char *text) {
  qxb::add_param(std::string(qxb::cstr(text)));
}

// mesint_(value): the next parameter in decimal.
void mesint_(const int32_t *value) {
  qxb::add_param(std::to_string(value ? *value : 0));
}

// mesdbl_(value, decimals) / mesrl_: the next parameter with fixed decimals
// (0 or more, at most 30), or in the shortest general form that reads back
// as the same value when decimals is negative or not given.
void mesdbl_(const double *value, const int32_t *decimals) {
  qxb::add_param(qxb::format_double(value ? *value : 0.0, decimals ? *decimals : -1));
}

void mesrl_(const float *value, const int32_t *decimals) {
  qxb::add_param(
      qxb::format_double(value ? static_cast<double>(*value) : 0.0, decimals ? *decimals : -1));
}

// mesclr_: drops a tag that no message used.
void mesclr_(void) {
  st().tag.clear();
}

void fatal_(const char *text, const int32_t *number, size_t text_len) {
  const std::string tag = st().tag;
  qxb::issue(QXB_FATAL, text, text_len, number ? *number : -1);
  const auto &m = st().log.back();
  throw qxb::Fatal(tag, m.text);
}

void nonftl_(const char *text, const int32_t *number, size_t text_len) {
  qxb::issue(QXB_NONFTL, text, text_len, number ? *number : -1);
}
void error_(const char *text, const int32_t *number, size_t text_len) {
  qxb::issue(QXB_ERROR, text, text_len, number ? *number : -1);
}
void warn_(const char *text, const int32_t *number, size_t text_len) {
  qxb::issue(QXB_WARN, text, text_len, number ? *number : -1);
}
void inform_(const char *text, const int32_t *number, size_t text_len) {
  qxb::issue(QXB_INFORM, text, text_len, number ? *number : -1);
}

void fatalC(const char *text, int32_t number) {
  const std::string_view t = qxb::cstr(text);
  fatal_(t.data(), &number, t.size());
}
void nonftlC(const char *text, int32_t number) {
  const std::string_view t = qxb::cstr(text);
  nonftl_(t.data(), &number, t.size());
}
void informC(const char *text, int32_t number) {
  const std::string_view t = qxb::cstr(text);
  inform_(t.data(), &number, t.size());
}
void warnC(const char *text, int32_t number) {
  const std::string_view t = qxb::cstr(text);
  warn_(t.data(), &number, t.size());
}

// mesful_(template, result) / messub_: the template filled with the pending
// parameters (which are consumed; the tag stays), blank-padded into the
// result and cut at its field.
void mesful_(const char *templ, char *result, size_t templ_len, size_t result_len) {
  auto &s = st();
  const std::string r = qxb::fill(qxb::trim_field(templ, templ_len), s.params);
  s.params.clear();
  qxb::put_field(result, result_len, r);
}

void messub_(const char *templ, char *result, size_t templ_len, size_t result_len) {
  mesful_(templ, result, templ_len, result_len);
}

// mesoff_(flag): a non-zero flag switches message output off (messages are
// still logged, marked suppressed); meson_ switches it on; messet_ drops the
// pending tag and parameters.
void mesoff_(const int32_t *flag) {
  if (flag == nullptr || *flag != 0) st().off = 1;
}
void meson_(void) {
  st().off = 0;
}
void messet_(const int32_t *) {
  st().tag.clear();
  st().params.clear();
}

qxb_guard_state_t qxb_guard_state = {0, 0};

int32_t qxb_guard_enter(void) { return qxb_guard_enter_inline(); }
void qxb_guard_leave(void) { qxb_guard_leave_inline(); }
void qxb_guard_note_fatal(void) { qxb_guard_state.last_fatal = 1; }
int32_t qxb_last_call_fatal(void) { return qxb_guard_state.last_fatal; }

}  // extern "C"

namespace qxb::testing {

const std::vector<Message> &messages() {
  return st().log;
}
void clear_messages() {
  st().log.clear();
}
void echo_messages(bool on) {
  st().echo = on;
}
std::vector<std::string> message_texts() {
  std::vector<std::string> r;
  for (const auto &m : st().log) r.push_back(m.tag.empty() ? m.text : m.tag + ": " + m.text);
  return r;
}

}  // namespace qxb::testing
