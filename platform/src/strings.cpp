// Strings: lengths, case, justification, line edits, tokens, quotes,
// numbers from text, wildcards, collation, field/string conversions and
// keyword lists.
//
// State: only the quote tracker of aquote_ (inside single or double quotes),
// reset by mode 0 and by the test reset.
//
// Limits: none of their own; every output is cut at its field or refused
// where the caller's buffer is too small, never overrun.
#include "qxbase/strings.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "codepage.hpp"
#include "fault.hpp"
#include "lifecycle.hpp"
#include "qxbase/field.hpp"

namespace qxb::strings {
namespace {

char quote_open = 0;  // the quote character aquote_ is inside, 0 when none

void reset() {
  quote_open = 0;
}
const bool registered = lifecycle::add("strings", nullptr, nullptr, &reset);

bool is_separator(char c) {
  return c == ' ' || c == ',' || c == '\t';
}

void upper_in_place(char *p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) p[i] = upper(p[i]);
}

// Wildcard match of text against pattern, "*" any run, "?" one character,
// iterative with one backtrack point (linear in practice, no recursion).
bool wildcard(std::string_view pat, std::string_view txt) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < txt.size()) {
    if (p < pat.size() && (pat[p] == '?' || pat[p] == txt[t])) {
      ++p;
      ++t;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

// A decimal number as decstr_ accepts it: [sign] digits [. digits] or
// [sign] . digits, then optionally E or D, [sign], digits.  Returns the
// text with D turned into E, or empty when the text is not a number.
std::string number_text(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      out += s[i++];
      ++n;
    }
    return n;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') out += '-';
    ++i;
  }
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    out += s[i++];
    mantissa += digits();
  }
  if (mantissa == 0) return {};
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    out += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
    if (digits() == 0) return {};
  }
  return i == s.size() ? out : std::string();
}

}  // namespace
}  // namespace qxb::strings

extern "C" {

// lenchr_(text): the length without trailing blanks, 0 when blank.
int32_t lenchr_(const char *text, size_t text_len) {
  return static_cast<int32_t>(qxb::trim_field(text, text_len).size());
}

// chrcas_(text): upper-cases the field in place (ASCII letters).
void chrcas_(char *text, size_t text_len) {
  if (text != nullptr) qxb::strings::upper_in_place(text, text_len);
}

// chrfcs_(text): the name conversion: upper-cases in place, as chrcas_.
void chrfcs_(char *text, size_t text_len) {
  chrcas_(text, text_len);
}

// chrlow_(text): lower-cases the field in place (ASCII letters).
void chrlow_(char *text, size_t text_len) {
  if (text == nullptr) return;
  for (std::size_t i = 0; i < text_len; ++i) text[i] = qxb::lower(text[i]);
}

// chrlowC(text): lower-cases a NUL-terminated string in place.
void chrlowC(char *text) {
  if (text == nullptr) return;
  for (; *text != '\0'; ++text) *text = qxb::lower(*text);
}

// chrflw_(name, lower): a lower-cased copy of the name, blank-padded and cut
// at the output field.
void chrflw_(const char *name, char *lower, size_t name_len, size_t lower_len) {
  qxb::put_field(lower, lower_len, qxb::lower_copy(qxb::trim_field(name, name_len)));
}

// chrjst_(text, mode): justifies in place within the field: -1 left (leading
// blanks moved to the end), 1 right (trailing blanks moved to the front),
// 0 centred (extra blank on the right); other modes change nothing.
void chrjst_(char *text, const int32_t *mode, size_t text_len) {
  if (text == nullptr || mode == nullptr) return;
  const std::string body(qxb::trim_both(std::string_view(text, text_len)));
  const std::size_t pad = text_len - body.size();
  std::size_t before = 0;
  switch (*mode) {
    case -1:
      before = 0;
      break;
    case 1:
      before = pad;
      break;
    case 0:
      before = pad / 2;
      break;
    default:
      return;
  }
  std::memset(text, ' ', text_len);
  std::memcpy(text + before, body.data(), body.size());
}

// chredt_(line, command): "c<d>old<d>new<d>" replaces the first occurrence
// of old, a trailing "g" every occurrence (scanning on after each
// replacement).  Result, in the order of the checks: an injected failure
// (line untouched); -1 for a command that is not of this form or has an
// empty old text (line untouched); -2 when the edited line was cut at its
// field; else 0.
int32_t chredt_(char *line, const char *command, size_t line_len, size_t command_len) {
  if (auto f = qxb::fault::check("chredt_")) return *f;
  const std::string_view cmd = qxb::trim_both(qxb::trim_field(command, command_len));
  if (cmd.size() < 4 || (cmd[0] != 'c' && cmd[0] != 'C')) return -1;
  const char d = cmd[1];
  const std::size_t mid = cmd.find(d, 2);
  if (mid == std::string_view::npos) return -1;
  const std::size_t end = cmd.find(d, mid + 1);
  if (end == std::string_view::npos) return -1;
  const std::string_view from = cmd.substr(2, mid - 2);
  const std::string_view to = cmd.substr(mid + 1, end - mid - 1);
  const std::string_view tail = cmd.substr(end + 1);
  if (from.empty() || !(tail.empty() || tail == "g" || tail == "G")) return -1;
  const bool all = !tail.empty();
  std::string text(qxb::trim_field(line, line_len));
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
    if (!all) break;
  }
  return qxb::put_field(line, line_len, text) ? 0 : -2;
}

// strch_(bytes, n, text): n bytes of a record into the text field, blank-
// padded; bytes past the field's length are not moved.  n < 0 counts as 0.
void strch_(const void *bytes, const int32_t *n, char *text, size_t text_len) {
  const std::size_t count =
      (n != nullptr && *n > 0 && bytes != nullptr) ? static_cast<std::size_t>(*n) : 0;
  qxb::put_field(text, text_len, std::string_view(static_cast<const char *>(bytes), count));
}

// chrstr_(text, n, bytes): the first n characters of the text field into n
// bytes of a record; past the field's end blanks.  n < 0 counts as 0.
void chrstr_(const char *text, const int32_t *n, void *bytes, size_t text_len) {
  if (n == nullptr || *n <= 0 || bytes == nullptr) return;
  const std::size_t count = static_cast<std::size_t>(*n);
  const std::size_t moved = text != nullptr ? std::min(count, text_len) : 0;
  auto *out = static_cast<char *>(bytes);
  if (moved > 0) std::memmove(out, text, moved);
  if (count > moved) std::memset(out + moved, ' ', count - moved);
}

// chrtkn_(text, limit, first, last, count, status): see strings.h.  Only
// |limit| entries of first and last are written.  An injected failure gives
// its status and no tokens.
void chrtkn_(const char *text, const int32_t *limit, int32_t *first, int32_t *last, int32_t *count,
             int32_t *status, size_t text_len) {
  if (auto f = qxb::fault::check("chrtkn_")) {
    if (count != nullptr) *count = 0;
    if (status != nullptr) *status = *f;
    return;
  }
  const std::string_view t = qxb::trim_field(text, text_len);
  const int32_t lim = limit != nullptr ? *limit : 0;
  const int32_t most = lim < 0 ? -lim : lim;
  int32_t n = 0;
  bool more = false;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && qxb::strings::is_separator(t[i])) ++i;
    if (i >= t.size()) break;
    const std::size_t b = i;
    char q = 0;
    while (i < t.size() && (q != 0 || !qxb::strings::is_separator(t[i]))) {
      if (q == 0 && (t[i] == '\'' || t[i] == '"'))
        q = t[i];
      else if (q != 0 && t[i] == q)
        q = 0;
      ++i;
    }
    if (n >= most) {
      more = true;
      break;
    }
    if (first != nullptr) first[n] = static_cast<int32_t>(b + 1);
    if (last != nullptr) last[n] = static_cast<int32_t>(i);
    ++n;
  }
  if (count != nullptr) *count = n;
  if (status != nullptr) *status = (more && lim >= 0) ? -1 : 0;
}

// chrunq_(quoted, text, length): see strings.h.
void chrunq_(const char *quoted, char *text, int32_t *length, size_t quoted_len, size_t text_len) {
  std::string_view q = qxb::trim_field(quoted, quoted_len);
  while (!q.empty() && q.front() == ' ') q.remove_prefix(1);
  std::string_view inner = q;
  if (!q.empty() && (q.front() == '\'' || q.front() == '"')) {
    const std::size_t close = q.find(q.front(), 1);
    inner = close == std::string_view::npos ? q.substr(1) : q.substr(1, close - 1);
  }
  qxb::put_field(text, text_len, inner);
  if (length != nullptr) *length = static_cast<int32_t>(std::min(inner.size(), text_len));
}

// aquote_(mode, c): see strings.h.  Inside single quotes a double quote is
// an ordinary character, and the other way round.
int32_t aquote_(const int32_t *mode, const char *c, size_t c_len) {
  char &open = qxb::strings::quote_open;
  const int32_t m = mode != nullptr ? *mode : 0;
  if (m == 0) {
    open = 0;
    return 0;
  }
  if (m == 9) return qxb::logical(open != 0);
  if (m != 1 || c == nullptr || c_len == 0) return qxb::logical(open != 0);
  const char ch = c[0];
  if (open == 0 && (ch == '\'' || ch == '"')) {
    open = ch;
    return -1;
  }
  if (open != 0 && ch == open) {
    open = 0;
    return 0;
  }
  return qxb::logical(open != 0);
}

// decint_(text, value, status): status 0 and the value when the text, blanks
// around it aside, is an optional sign and digits within int32; else 1 and
// the value untouched.  An injected failure gives its status.
void decint_(const char *text, int32_t *value, int32_t *status, size_t text_len) {
  if (auto f = qxb::fault::check("decint_")) {
    if (status != nullptr) *status = *f;
    return;
  }
  std::string_view t = qxb::trim_both(qxb::trim_field(text, text_len));
  int32_t st = 1;
  const bool plus = !t.empty() && t.front() == '+';
  if (plus) t.remove_prefix(1);
  const std::size_t digit = (!plus && !t.empty() && t.front() == '-') ? 1 : 0;
  if (t.size() > digit && t[digit] >= '0' && t[digit] <= '9') {
    int32_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) {
      if (value != nullptr) *value = v;
      st = 0;
    }
  }
  if (status != nullptr) *status = st;
}

// decstr_(text, value, status): status 0 and the value when the text,
// blanks around it aside, is one decimal number (see strings.h) within the
// range of an 8-byte float; else 1 and the value untouched.  An injected
// failure gives its status.
void decstr_(const char *text, double *value, int32_t *status, size_t text_len) {
  if (auto f = qxb::fault::check("decstr_")) {
    if (status != nullptr) *status = *f;
    return;
  }
  const std::string n = qxb::strings::number_text(qxb::trim_both(qxb::trim_field(text, text_len)));
  int32_t st = 1;
  if (!n.empty()) {
    double v = 0;
    const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
    if (r.ec == std::errc() && r.ptr == n.data() + n.size() && std::isfinite(v)) {
      if (value != nullptr) *value = v;
      st = 0;
    }
  }
  if (status != nullptr) *status = st;
}

// chrmwd_(pattern, text, flag): flag 0 when the text matches, 1 otherwise.
void chrmwd_(const char *pattern, const char *text, int32_t *flag, size_t pattern_len,
             size_t text_len) {
  const bool m = qxb::strings::wildcard(qxb::trim_field(pattern, pattern_len),
                                        qxb::trim_field(text, text_len));
  if (flag != nullptr) *flag = m ? 0 : 1;
}

// chrmwdC(pattern, text): 0 on a match, 1 otherwise.
int32_t chrmwdC(const char *pattern, const char *text) {
  return qxb::strings::wildcard(qxb::trim_field(pattern, std::strlen(pattern ? pattern : "")),
                                qxb::trim_field(text, std::strlen(text ? text : "")))
             ? 0
             : 1;
}

// chrcol_(a, b): -1, 0, 1 comparing unsigned bytes over the longer length,
// the shorter text padded with blanks.
int32_t chrcol_(const char *a, const char *b, size_t a_len, size_t b_len) {
  const std::size_t n = std::max(a_len, b_len);
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(i < a_len && a ? a[i] : ' ');
    const auto cb = static_cast<unsigned char>(i < b_len && b ? b[i] : ' ');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// f772cee(field, field_len, out, cap): see strings.h.
int32_t f772cee(const char *field, size_t field_len, char *out, size_t cap) {
  const std::string_view t = qxb::trim_field(field, field_len);
  if (out == nullptr || cap == 0) return -1;
  if (t.size() + 1 > cap) {
    out[0] = '\0';
    return -1;
  }
  std::memmove(out, t.data(), t.size());
  out[t.size()] = '\0';
  return 0;
}

// cee2f77(s, field): see strings.h.
int32_t cee2f77(const char *s, char *field, size_t field_len) {
  return qxb::put_field(field, field_len, qxb::cstr(s)) ? 0 : -1;
}

// cee2f77arr(strings, count, fields): see strings.h; a NULL string gives a
// blank field.
int32_t cee2f77arr(const char *const *strings, int32_t count, char *fields, size_t field_len) {
  int32_t rc = 0;
  for (int32_t i = 0; i < count && strings != nullptr && fields != nullptr; ++i)
    if (cee2f77(strings[i], fields + static_cast<std::size_t>(i) * field_len, field_len) != 0)
      rc = -1;
  return rc;
}

// f772ceearr(fields, count, field_len, strings, cap): see strings.h.
int32_t f772ceearr(const char *fields, int32_t count, size_t field_len, char *const *strings,
                   size_t cap) {
  int32_t rc = 0;
  for (int32_t i = 0; i < count && strings != nullptr && fields != nullptr; ++i)
    if (f772cee(fields + static_cast<std::size_t>(i) * field_len, field_len, strings[i], cap) != 0)
      rc = -1;
  return rc;
}

// fndlst_(word, list, count, significant, index): see strings.h.
int32_t fndlst_(const char *word, const char *list, const int32_t *count,
                const int32_t *significant, int32_t *index, size_t word_len, size_t entry_len) {
  const int32_t n = count != nullptr ? *count : 0;
  const int32_t sig = significant != nullptr ? *significant : 0;
  auto key = [sig](std::string_view s) {
    s = qxb::trim_field(s.data(), s.size());
    if (sig > 0 && s.size() > static_cast<std::size_t>(sig))
      s = s.substr(0, static_cast<std::size_t>(sig));
    return s;
  };
  const std::string_view w = key(std::string_view(word ? word : "", word ? word_len : 0));
  int32_t found = 0;
  for (int32_t i = 0; i < n && list != nullptr && found == 0; ++i) {
    const std::string_view e =
        key(std::string_view(list + static_cast<std::size_t>(i) * entry_len, entry_len));
    if (qxb::same_text_nocase(w, e)) found = i + 1;
  }
  if (index != nullptr) *index = found;
  return found;
}

// cpow_(left, right, result): the C library's pow.
void cpow_(const double *left, const double *right, double *result) {
  if (left != nullptr && right != nullptr && result != nullptr) *result = std::pow(*left, *right);
}

// mbidx_(text, sub): see strings.h.
int32_t mbidx_(const char *text, const char *sub, size_t text_len, size_t sub_len) {
  const std::string_view t(text ? text : "", text ? text_len : 0);
  const std::string_view s(sub ? sub : "", sub ? sub_len : 0);
  if (s.empty()) return 1;
  for (std::size_t i = 0; i + s.size() <= t.size();) {
    if (t.compare(i, s.size(), s) == 0) return static_cast<int32_t>(i + 1);
    i += std::max<std::size_t>(1, qxb::codepage::char_length(t.substr(i)));
  }
  return 0;
}

}  // extern "C"
