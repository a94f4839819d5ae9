// Paged output, the line dialogue with the user, and the break flag.
//
// State: one listing at a time (lines written, position on the page,
// whether it was told to stop), the output handler or standard output, the
// input source (standard input or a script of lines, plus scripted yes/no
// answers), the prompt for the next line read, the latest prompts shown
// (for tests) and the break flag with its on/off switch.
//
// Limits: rdline_ delivers at most the caller's field (1024 characters);
// longer input lines are cut there.  Only the last kPromptsKept to
// 2 x kPromptsKept prompts are kept, so a long dialogue holds no growing
// history.  No other fixed limit: a page is unlimited unless a page
// length is set.
//
// A host serialises its calls; nothing here is thread-safe.
#include "qxbase/dialogue.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "fault.hpp"
#include "lifecycle.hpp"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/testing.hpp"

namespace qxb::dialogue {
namespace {

constexpr std::size_t kPromptsKept = 256;  // latest prompts kept for tests

struct Listing {
  int lines = 0;  // lines written since p23ini_
  int pos = 0;    // line position on the current page
  bool stopped = false;
};

struct State {
  // paged output
  qxb_output_handler out_fn = nullptr;
  void *out_ctx = nullptr;
  bool capture = false;
  std::vector<std::string> captured;
  int stop_after = 0;   // 0: never
  int page_length = 0;  // 0: unlimited
  Listing listing;
  // dialogue
  bool scripted = false;
  std::deque<std::string> lines;
  std::deque<bool> answers;
  std::string prompt;
  std::vector<std::string> prompts;
  int ended_answers = 0;  // yesno_ answers given since the input ended
  // breaks
  bool brk = false;
  bool brk_enabled = true;
};

State &st() {
  static State &s = qxb::lasting<State>();
  return s;
}

void emit(std::string_view line) {
  auto &s = st();
  if (s.capture) s.captured.emplace_back(line);
  if (s.out_fn != nullptr) {
    const std::string copy(line);
    s.out_fn(copy.c_str(), s.out_ctx);
  } else if (!s.capture) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
}

// Writes one line of the listing; true when the listing is to stop.
bool write_line(std::string_view line) {
  auto &s = st();
  if (s.listing.stopped) return true;
  emit(line);
  ++s.listing.lines;
  ++s.listing.pos;
  if (s.page_length > 0 && s.listing.pos >= s.page_length) s.listing.pos = 0;
  if (s.stop_after > 0 && s.listing.lines >= s.stop_after) s.listing.stopped = true;
  return s.listing.stopped;
}

void start_listing() {
  st().listing = Listing{};
}

void end_listing() {
  st().listing = Listing{};
  if (st().out_fn == nullptr && !st().capture) std::fflush(stdout);
}

// Reads the next input line (CR and LF dropped); false at the end of input.
bool next_line(std::string &out) {
  auto &s = st();
  if (s.scripted) {
    if (s.lines.empty()) return false;
    out = std::move(s.lines.front());
    s.lines.pop_front();
  } else {
    char *buf = nullptr;
    std::size_t cap = 0;
    const ssize_t n = ::getline(&buf, &cap, stdin);
    if (n < 0) {
      std::free(buf);
      return false;
    }
    out.assign(buf, static_cast<std::size_t>(n));
    std::free(buf);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return true;
}

// Keeps the prompt among the latest ones: when twice kPromptsKept are
// held, the older half goes.
void keep_prompt(std::string p) {
  auto &kept = st().prompts;
  if (kept.size() >= 2 * kPromptsKept)
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(kPromptsKept));
  kept.push_back(std::move(p));
}

void show_prompt(const std::string &p) {
  auto &s = st();
  keep_prompt(p);
  if (!s.scripted && !p.empty()) {
    std::fputs(p.c_str(), stdout);
    std::fflush(stdout);
  }
}

void reset() {
  auto &s = st();
  s = State{};
  // Tests: listings captured, input scripted and ended.
  s.capture = true;
  s.scripted = true;
}

const bool registered = lifecycle::add("dialogue", nullptr, nullptr, &reset);

}  // namespace
}  // namespace qxb::dialogue

using qxb::dialogue::st;

extern "C" {

void qxb_set_output_handler(qxb_output_handler fn, void *ctx) {
  st().out_fn = fn;
  st().out_ctx = ctx;
}

void qxb_set_input_lines(const char *const *lines, int n) {
  auto &s = st();
  s.scripted = true;
  s.lines.clear();
  s.ended_answers = 0;
  if (lines == nullptr) return;
  for (int i = 0; i < n; ++i) s.lines.emplace_back(qxb::cstr(lines[i]));
}

void qxb_clear_input_lines(void) {
  st().scripted = false;
  st().lines.clear();
  st().ended_answers = 0;
}

void qxb_set_break(int on) {
  st().brk = on != 0;
}

void p23ini_(void) {
  qxb::dialogue::start_listing();
}

void p23wrt_(const char *line, int32_t *stop, size_t line_len) {
  bool stopped = false;
  if (qxb::fault::check("p23wrt_"))
    stopped = true;
  else
    stopped = qxb::dialogue::write_line(qxb::trim_field(line, line_len));
  if (stop != nullptr) *stop = qxb::logical(stopped);
}

void p23end_(void) {
  qxb::dialogue::end_listing();
}

int32_t p23pos_(const int32_t *) {
  return st().listing.pos;
}

void p23iniC(void) {
  p23ini_();
}

int32_t p23wrtC(const char *line) {
  const std::string_view t = qxb::cstr(line);
  int32_t stop = 0;
  p23wrt_(t.data(), &stop, t.size());
  return qxb::is_true(stop) ? 1 : 0;
}

void p23endC(void) {
  p23end_();
}

int32_t qbreak_(void) {
  return qxb::logical(st().brk && st().brk_enabled);
}

void brkend_(void) {
  st().brk_enabled = false;
}
void brkini_(void) {
  st().brk_enabled = true;
}

void amlprm_(const char *prompt, size_t prompt_len) {
  std::string_view p = prompt ? std::string_view(prompt, prompt_len) : std::string_view();
  // Keep one blank after the text when the field has one: "> " reads better.
  const std::string_view t = qxb::trim_field(p.data(), p.size());
  st().prompt = std::string(t);
  if (t.size() < p.size() && !t.empty()) st().prompt += ' ';
}

void rdline_(char *line, int32_t *eof, size_t line_len) {
  auto &s = st();
  const std::string prompt = std::move(s.prompt);
  s.prompt.clear();
  qxb::dialogue::show_prompt(prompt);
  std::string text;
  bool ok = !qxb::fault::check("rdline_") && qxb::dialogue::next_line(text);
  if (!ok) text.clear();
  qxb::put_field(line, line_len, text);
  if (eof != nullptr) *eof = qxb::logical(!ok);
}

// yesno_(question, answer): asks the question; a scripted answer is taken
// first, else input lines are read until one begins with Y or N (either
// case, leading blanks skipped).  Once the input has ended the answers are
// yes and no in turn, starting with yes: the dialogues ask "done?" and then
// "use these?", and loop back to reading on a "no" to the first, so a
// constant "no" would never end them and a constant "yes" would use what
// nobody confirmed.  Result and answer: -1 yes, 0 no.
int32_t yesno_(const char *question, int32_t *answer, size_t question_len) {
  auto &s = st();
  const std::string q(qxb::trim_field(question, question_len));
  bool yes = false;
  qxb::dialogue::keep_prompt(q);
  if (!s.answers.empty()) {
    yes = s.answers.front();
    s.answers.pop_front();
  } else {
    for (;;) {
      if (!s.scripted) {
        std::fprintf(stdout, "%s? ", q.c_str());
        std::fflush(stdout);
      }
      std::string text;
      if (!qxb::dialogue::next_line(text)) {
        yes = s.ended_answers++ % 2 == 0;
        break;
      }
      const std::string_view t = qxb::trim_both(text);
      if (t.empty()) continue;
      const char c = qxb::upper(t.front());
      if (c == 'Y' || c == 'N') {
        yes = c == 'Y';
        break;
      }
    }
  }
  if (answer != nullptr) *answer = qxb::logical(yes);
  return qxb::logical(yes);
}

}  // extern "C"

namespace qxb::testing {

void capture_pages(bool on) {
  st().capture = on;
}
const std::vector<std::string> &page_lines() {
  return st().captured;
}
void clear_page_lines() {
  st().captured.clear();
}
void stop_pages_after(int k) {
  st().stop_after = k > 0 ? k : 0;
}
void set_page_length(int lines) {
  st().page_length = lines > 0 ? lines : 0;
}

void set_input_lines(const std::vector<std::string> &lines) {
  auto &s = st();
  s.scripted = true;
  s.lines.assign(lines.begin(), lines.end());
  s.ended_answers = 0;
}
void set_yesno_answers(const std::vector<bool> &answers) {
  st().answers.assign(answers.begin(), answers.end());
}
const std::vector<std::string> &prompts() {
  return st().prompts;
}
void set_break(bool on) {
  st().brk = on;
}

}  // namespace qxb::testing
