// Text conversions of item values (sprint.hpp): sprint_tavo, the display
// text of one item value record of the host's memory, and the internal
// printers and readers of the fixed 16-character text forms.
//
// No state.  Limits: the fixed forms are 16 characters; a caller's "%"
// format may carry widths and precisions of at most three digits, so that
// every print goes into a bounded local buffer (kPrintBuffer) before it is
// copied into a field; a caller's format is never handed to the printing
// routines unless it holds exactly one conversion of the expected kind.
#include "tabledb/sprint.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/tabledb.h"
#include "tabledb/format.hpp"
#include "tabledb/records.hpp"

namespace {

namespace tav = qxf::tav;

constexpr std::size_t kFixedField = 16;     // the date, integer and number fields
constexpr std::size_t kIntegerFirst = 5;    // integer field: characters 6..16
constexpr std::size_t kPrintBuffer = 2048;  // any accepted print fits (1e308, 999 decimals)
constexpr int kMaxSpecDigits = 3;           // digits of a caller's width and precision
constexpr std::size_t kFormatBuffer = 128;  // longest caller's format taken
constexpr int32_t kMaxCharWidth = 320;
constexpr int32_t kMessageNumber = -1;

// Offsets of the item value record read by sprint_tavo.
constexpr std::size_t kNumberOffset = 48;
constexpr std::size_t kTextOffset = 56;

// ---- small helpers ------------------------------------------------------------

bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The field text from the first non-blank character on with every blank
// made "0"; an all-blank field ends in "0".
void blanks_to_zeros(char *s, std::size_t n) {
  std::size_t i = 0;
  while (i < n && s[i] == ' ') ++i;
  if (i == n) {
    if (n > 0) s[n - 1] = '0';
    return;
  }
  for (; i < n; ++i)
    if (s[i] == ' ') s[i] = '0';
}

// Reads an integer as "%d" (or "%<max>d") does: leading white space
// skipped, an optional sign, then digits, at most max characters for sign
// and digits (0: no limit).  False when no digit is read or the value is
// beyond the int32 range.
bool scan_int(const char *&p, const char *end, int max, int32_t &out) {
  while (p < end && is_space(*p)) ++p;
  const char *limit = (max > 0 && end - p > max) ? p + max : end;
  const char *q = p;
  bool negative = false;
  if (q < limit && (*q == '+' || *q == '-')) negative = *q++ == '-';
  const char *digits = q;
  while (q < limit && is_digit(*q)) ++q;
  if (q == digits) return false;
  int64_t v = 0;
  for (const char *r = digits; r < q; ++r) {
    v = v * 10 + (*r - '0');
    if (v > int64_t{2147483648}) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  out = static_cast<int32_t>(v);
  p = q;
  return true;
}

// Writes text into a field of n: blanks, the text cut at n, a NUL after it
// when there is room.
void put_with_nul(char *field, std::size_t n, std::string_view text) {
  qxb::blank_field(field, n);
  const std::size_t k = std::min(n, text.size());
  if (k > 0) std::memcpy(field, text.data(), k);
  if (k < n) field[k] = '\0';
}

// The tiny printer of the format patterns: "%%" and "%d" only.
void print_pattern(char *field, std::size_t field_len, std::string_view pattern,
                   const int32_t *numbers, int count) {
  std::array<char, kPrintBuffer> out;
  std::size_t n = 0;
  int next = 0;
  auto emit = [&](std::string_view s) {
    const std::size_t k = std::min(s.size(), out.size() - n);
    std::memcpy(out.data() + n, s.data(), k);
    n += k;
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '%') {
      emit({&c, 1});
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      emit("%");
      ++i;
    } else if (i + 1 < pattern.size() && pattern[i + 1] == 'd' && next < count) {
      char digits[16];
      const auto r = std::to_chars(digits, digits + sizeof digits, numbers[next++]);
      emit({digits, static_cast<std::size_t>(r.ptr - digits)});
      ++i;
    } else {
      qxb::blank_field(field, field_len);
      return;
    }
  }
  put_with_nul(field, field_len, {out.data(), n});
}

// Checks a caller's format: literal text around exactly one conversion
// "%[-+ #0]*[digits][.digits][l]<conv>" whose conversion letter is one of
// `conversions` ("l" only when allow_long).  No other "%".
bool valid_format(std::string_view f, std::string_view conversions, bool allow_long) {
  int found = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (++found > 1) return false;
    ++i;
    while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) ++i;
    int digits = 0;
    while (i < f.size() && is_digit(f[i])) ++i, ++digits;
    if (digits > kMaxSpecDigits) return false;
    if (i < f.size() && f[i] == '.') {
      ++i;
      digits = 0;
      while (i < f.size() && is_digit(f[i])) ++i, ++digits;
      if (digits > kMaxSpecDigits) return false;
    }
    if (allow_long && i < f.size() && f[i] == 'l') ++i;
    if (i >= f.size() || conversions.find(f[i]) == std::string_view::npos) return false;
  }
  return found == 1;
}

// The format field up to its first blank (or NUL), NUL-terminated in buf;
// empty (no conversion, so never valid) when it is longer than buf holds.
std::string_view caller_format(const char *format, std::size_t len,
                               std::array<char, kFormatBuffer> &buf) {
  std::size_t n = 0;
  while (n < len && format[n] != ' ' && format[n] != '\0') ++n;
  if (n >= buf.size()) n = 0;
  std::memcpy(buf.data(), format, n);
  buf[n] = '\0';
  return {buf.data(), n};
}

// The common end of sprint_fmt_int and sprint_fmt_real: `printed` (or
// nothing, when the print failed) into the out field by the width rule.
void place_printed(char *out, std::size_t out_len, const char *printed, int length, int32_t width) {
  qxb::blank_field(out, out_len);
  bool fits = false;
  if (length >= 0 && static_cast<std::size_t>(length) < kPrintBuffer) {
    std::string_view text(printed, static_cast<std::size_t>(length));
    std::size_t lead = 0;
    while (lead < text.size() && text[lead] == ' ') ++lead;
    fits = width >= 0 && text.size() - lead <= static_cast<std::size_t>(width);
    if (fits) {
      const std::size_t k = std::min(out_len, text.size());
      std::memcpy(out, text.data(), k);
    }
  }
  if (!fits && width > 0) std::memset(out, '*', std::min<std::size_t>(out_len, width));
}

// A substring of text (1-based start, length) clipped to the text, printed
// as "%n.ns" does: right-justified in n characters.
char *put_part(char *p, std::string_view text, std::size_t first, std::size_t n) {
  std::string_view part;
  if (first - 1 < text.size()) part = text.substr(first - 1, n);
  for (std::size_t i = part.size(); i < n; ++i) *p++ = ' ';
  if (!part.empty()) std::memcpy(p, part.data(), part.size());
  return p + part.size();
}

void report(const char *text) {
  nonftl_(text, &kMessageNumber, std::strlen(text));
}

// tavcfm_ (listings == false) and tavcfm2_.
int32_t c_format(const int32_t *d, bool listings, char *format, std::size_t format_len) {
  const int32_t width = d[1], type = d[2], w = d[4];
  int32_t decimals = d[3];
  if (type > tav::kTypeFloat) {
    report("Only Item Types D, C, I, N, B and F are Supported.");
    return -1;
  }
  if (type < tav::kTypeChar) {
    std::string_view t;
    if (w == 5)
      t = "%2d/%2d";
    else if (w == 8)
      t = "%2d/%2d/%2d";
    else if (w == 10)
      t = "%2d/%2d/%4d";
    else {
      report("Only output widths of 5, 8 or 10 are supported for Dates.");
      return -2;
    }
    put_with_nul(format, format_len, t);
    return 0;
  }
  if (type == tav::kTypeChar) {
    if (w > kMaxCharWidth) {
      report("Character lengths > 320 are not supported.");
      return -3;
    }
    sprint_field1(format, "%%%ds", &w, format_len, 5);
    return 0;
  }
  if (type == tav::kTypeBinary && width != 2 && width != 4) {
    report("Lengths other than 2 and 4 are not supported for B items.");
    return -4;
  }
  if (type == tav::kTypeFloat && width != 4 && width != 8) {
    report("Lengths other than 4 and 8 are not supported for F items.");
    return -5;
  }
  // A negative count of decimals means none, as 0 does: "%8.-1f" would be
  // no conversion at all.
  if (decimals < 0) decimals = 0;
  const auto whole = [&] { sprint_field1(format, "%%%d.0f", &w, format_len, 7); };
  const auto whole_point = [&] { sprint_field1(format, "%%%d.0f.", &w, format_len, 8); };
  const auto fixed = [&] { sprint_field2(format, "%%%d.%df", &w, &decimals, format_len, 8); };
  switch (type) {
    case tav::kTypeInt:
    case tav::kTypeBinary:
      whole();
      break;
    case tav::kTypeNum:
      if (!listings && w == 1)
        whole();
      else if (decimals > 0)
        fixed();
      else
        listings ? whole() : whole_point();
      break;
    default:  // F
      if (decimals > 0)
        fixed();
      else
        listings ? whole() : whole_point();
      break;
  }
  return 0;
}

}  // namespace

int32_t sprint_tavo(char *out, const void *value_record) {
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    const auto *rec = static_cast<const unsigned char *>(value_record);
    int32_t d[5];
    std::memcpy(d, rec, sizeof d);
    double number;
    std::memcpy(&number, rec + kNumberOffset, sizeof number);
    const char *text;
    std::memcpy(&text, rec + kTextOffset, sizeof text);
    const int32_t width = d[1], type = d[2], decimals = d[3], w = d[4];
    switch (type) {
      case tav::kTypeDate: {
        if (w != 5 && w != 8 && w != 10) return -2;
        char digits[400];
        const int n = std::snprintf(digits, sizeof digits, "%.0f", number);
        const std::string_view t(digits, static_cast<std::size_t>(std::max(0, n)));
        char *p = put_part(out, t, 5, 2);
        *p++ = '/';
        p = put_part(p, t, 7, 2);
        if (w == 8) {
          *p++ = '/';
          p = put_part(p, t, 3, 2);
        } else if (w == 10) {
          *p++ = '/';
          p = put_part(p, t, 1, 4);
        }
        *p = '\0';
        return 0;
      }
      case tav::kTypeChar: {
        const std::size_t n = width > 0 ? static_cast<std::size_t>(width) : 0;
        const std::size_t k = text != nullptr ? strnlen(text, n) : 0;
        if (k > 0) std::memcpy(out, text, k);
        std::memset(out + k, ' ', n - k);
        out[n] = '\0';
        return 0;
      }
      case tav::kTypeInt:
      case tav::kTypeBinary: {
        const double t = std::trunc(number);
        if (qxf::fmt::within(t, INT32_MIN, INT32_MAX))
          std::sprintf(out, "%*d", w, static_cast<int>(t));
        else
          std::sprintf(out, "%*.0f", w, t);
        return 0;
      }
      case tav::kTypeNum:
      case tav::kTypeFloat:
        std::sprintf(out, "%*.*f", w, decimals, number);
        return 0;
      default:
        return -1;
    }
  });
}

// The "%" format of an item (see sprint.hpp): D by output width "%2d/%2d",
// "%2d/%2d/%2d", "%2d/%2d/%4d"; C "%<w>s"; I and B "%<w>.0f"; N (output
// width not 1) and F with decimals "%<w>.<d>f", without "%<w>.0f." (a point
// after the digits); N of output width 1 "%<w>.0f".
void tavcfm_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len) {
  *status = c_format(descriptor, false, format, format_len);
}

// As tavcfm_ for the listings: no point after the digits ("%<w>.0f" where
// tavcfm_ gives "%<w>.0f."), and N of output width 1 by its decimals.
void tavcfm2_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len) {
  *status = c_format(descriptor, true, format, format_len);
}

void sprint_field1(char *field, const char *pattern, const int32_t *number, size_t field_len,
                   size_t pattern_len) {
  print_pattern(field, field_len, {pattern, pattern_len}, number, 1);
}

void sprint_field2(char *field, const char *pattern, const int32_t *first, const int32_t *second,
                   size_t field_len, size_t pattern_len) {
  const int32_t numbers[2] = {*first, *second};
  print_pattern(field, field_len, {pattern, pattern_len}, numbers, 2);
}

void sscan_date(const char *field, int32_t *year, int32_t *month, int32_t *day, int32_t *status) {
  std::array<char, kFixedField> s;
  std::memcpy(s.data(), field, s.size());
  for (char &c : s)
    if (c == ' ') c = '0';
  const char *p = s.data();
  const char *end = s.data() + s.size();
  *status = -1;
  if (!scan_int(p, end, 4, *year)) return;
  if (!scan_int(p, end, 2, *month)) return;
  if (!scan_int(p, end, 2, *day)) return;
  *status = 0;
}

void sscan_int(const char *field, int32_t *value, int32_t *status) {
  std::array<char, kFixedField - kIntegerFirst> s;
  std::memcpy(s.data(), field + kIntegerFirst, s.size());
  blanks_to_zeros(s.data(), s.size());
  const char *p = s.data();
  *status = scan_int(p, s.data() + s.size(), 0, *value) ? 0 : -1;
}

void sscan_real(const char *field, double *value, int32_t *status) {
  std::array<char, kFixedField> s;
  std::memcpy(s.data(), field, s.size());
  blanks_to_zeros(s.data(), s.size());
  const char *p = s.data();
  const char *end = s.data() + s.size();
  while (p < end && is_space(*p)) ++p;
  if (p < end && *p == '+' && p + 1 < end && p[1] != '-' && p[1] != '+') ++p;
  double v = 0.0;
  const auto r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec != std::errc{}) {
    *status = -1;
    return;
  }
  *value = v;
  *status = 0;
}

void sprint_int16(char *field, const int32_t *value, int32_t *status) {
  char s[kFixedField + 1];
  std::snprintf(s, sizeof s, "%16d", *value);
  std::memcpy(field, s, kFixedField);
  *status = 0;
}

void sprint_real(char *field, const double *value, const int32_t *width, const int32_t *decimals,
                 int32_t *status) {
  qxb::blank_field(field, kFixedField);
  const std::size_t w =
      static_cast<std::size_t>(std::clamp<int32_t>(*width, 0, static_cast<int32_t>(kFixedField)));
  const int32_t d = std::max<int32_t>(*decimals, 0);
  char s[kPrintBuffer];
  int n = -1;
  // More than 16 decimals can never fit the field: no print needed.
  if (d == 0)
    n = std::snprintf(s, sizeof s, "%.0f.", *value);
  else if (d <= static_cast<int32_t>(kFixedField))
    n = std::snprintf(s, sizeof s, "%.*f", d, *value);
  if (n >= 0 && static_cast<std::size_t>(n) <= w) {
    std::memcpy(field + (w - static_cast<std::size_t>(n)), s, static_cast<std::size_t>(n));
    *status = 0;
    return;
  }
  std::memset(field, '*', w);
  *status = -1;
}

void sprint_fmt_int(char *out, const char *format, const int32_t *value, const int32_t *width,
                    int32_t *status, size_t out_len, size_t format_len) {
  std::array<char, kFormatBuffer> buf;
  const std::string_view f = caller_format(format, format_len, buf);
  char s[kPrintBuffer];
  int n = -1;
  if (valid_format(f, "di", false)) n = std::snprintf(s, sizeof s, buf.data(), *value);
  place_printed(out, out_len, s, n, *width);
  *status = 0;
}

void sprint_fmt_real(char *out, const char *format, const double *value, const int32_t *width,
                     int32_t *status, size_t out_len, size_t format_len) {
  std::array<char, kFormatBuffer> buf;
  const std::string_view f = caller_format(format, format_len, buf);
  char s[kPrintBuffer];
  int n = -1;
  if (valid_format(f, "feg", true)) n = std::snprintf(s, sizeof s, buf.data(), *value);
  place_printed(out, out_len, s, n, *width);
  *status = 0;
}
