// Dates and the clock: today's date as text, date texts to date numbers and
// back under the current date format, time stamps, the process id, the
// environment, and the process settings valmes_ and the date format.
//
// State: the test clock (an offset and an optional fixed time), the current
// date format ("MDY// "), the valmes_ setting (5) and the last time stamp
// given (so that stamps strictly increase).
//
// Limits: years 1 to 9999; two-digit years read as 1950-2049.
#include "dates.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "fault.hpp"
#include "lifecycle.hpp"
#include "qxbase/dates.h"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/testing.hpp"

namespace qxb::dates {
namespace {

constexpr std::string_view kDefaultFormat = "MDY// ";  // month/day/four-digit year
constexpr int32_t kDefaultValmes = 5;                  // decimals of numeric equation items
constexpr int kPivot = 50;                             // two-digit years below: 20xx

struct State {
  int64_t offset = 0;
  std::optional<std::chrono::system_clock::time_point> fixed;
  std::string format{kDefaultFormat};
  int32_t valmes = kDefaultValmes;
};

State &st() {
  static State &s = qxb::lasting<State>();
  return s;
}

int64_t last_stamp = 0;  // the last ostime_ value, kept across resets

void reset() {
  st() = State{};
}
const bool registered = lifecycle::add("dates", nullptr, nullptr, &reset);

struct Date {
  int y, m, d;
};

bool leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool valid(const Date &t) {
  static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.y < 1 || t.y > 9999 || t.m < 1 || t.m > 12 || t.d < 1) return false;
  return t.d <= days[static_cast<std::size_t>(t.m - 1)] + (t.m == 2 && leap(t.y) ? 1 : 0);
}

// The field order of a format ("MDY", ...), MDY when it names no order.
std::string order_of(std::string_view f) {
  std::string o = upper_copy(f.substr(0, std::min<std::size_t>(3, f.size())));
  std::string sorted = o;
  std::sort(sorted.begin(), sorted.end());
  return sorted == "DMY" ? o : std::string("MDY");
}

char separator(std::string_view f, std::size_t i) {
  return (f.size() > 3 + i && f[3 + i] != ' ') ? f[3 + i] : '/';
}

std::optional<Date> parse(std::string_view text, std::string_view format) {
  text = trim_both(text);
  const std::string order = order_of(format);
  std::array<std::string, 3> parts;
  std::size_t n = 0, i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    if (n == 3) return std::nullopt;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') parts[n] += text[i++];
    ++n;
    if (i < text.size()) {
      ++i;  // one separator between fields
      if (i == text.size()) return std::nullopt;
    }
  }
  if (n == 1 && parts[0].size() == 8) {
    // Eight digits without separators, in the order of the format.
    const std::string all = parts[0];
    std::size_t at = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::size_t w = order[k] == 'Y' ? 4 : 2;
      parts[k] = all.substr(at, w);
      at += w;
    }
    n = 3;
  }
  if (n != 3) return std::nullopt;
  Date d{0, 0, 0};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string &p = parts[k];
    const int v = std::atoi(p.c_str());
    switch (order[k]) {
      case 'Y':
        if (p.size() == 4)
          d.y = v;
        else if (p.size() <= 2)
          d.y = v < kPivot ? 2000 + v : 1900 + v;
        else
          return std::nullopt;
        break;
      case 'M':
        if (p.size() > 2) return std::nullopt;
        d.m = v;
        break;
      default:
        if (p.size() > 2) return std::nullopt;
        d.d = v;
    }
  }
  if (!valid(d)) return std::nullopt;
  return d;
}

// The text of a date number under a format and width, empty when it is not
// a valid date or the width is below 5.
std::string format_date(double value, std::string_view format, int width) {
  if (!std::isfinite(value) || width < 5 || value < 10101 || value > 99991231) return {};
  const long v = std::lround(value);
  const Date d{static_cast<int>(v / 10000), static_cast<int>(v / 100 % 100),
               static_cast<int>(v % 100)};
  if (!valid(d)) return {};
  const std::string order = order_of(format);
  const bool four = width >= 10;
  const bool year = width >= 8;
  char buf[16];
  std::string out;
  std::size_t fields = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const char c = order[k];
    if (c == 'Y' && !year) continue;
    if (fields > 0) out += separator(format, year ? k - 1 : (order[0] == 'Y' ? 1 : 0));
    if (c == 'Y')
      std::snprintf(buf, sizeof buf, four ? "%04d" : "%02d", four ? d.y : d.y % 100);
    else
      std::snprintf(buf, sizeof buf, "%02d", c == 'M' ? d.m : d.d);
    out += buf;
    ++fields;
  }
  if (static_cast<int>(out.size()) < width)
    out.append(static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

}  // namespace
}  // namespace qxb::dates

namespace qxb::clock {

std::chrono::system_clock::time_point now() {
  const auto &s = dates::st();
  const auto base = s.fixed ? *s.fixed : std::chrono::system_clock::now();
  return base + std::chrono::seconds(s.offset);
}

}  // namespace qxb::clock

using qxb::dates::st;

extern "C" {

// chrday_(text): "MM/DD/YYYY hh:mm:ss" of the layer's clock in local time,
// blank-padded (cut at a field shorter than 19).
void chrday_(char *text, size_t text_len) {
  const std::time_t t = std::chrono::system_clock::to_time_t(qxb::clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  qxb::put_field(text, text_len, buf);
}

// mesrdf_(format): the current date format, blank-padded.
void mesrdf_(char *format, size_t format_len) {
  qxb::put_field(format, format_len, st().format);
}

// mesrdfC(format): the current date format without trailing blanks.
void mesrdfC(char *format) {
  if (format != nullptr)
    qxb::put_cstr(format, 7, qxb::trim_field(st().format.data(), st().format.size()));
}

// dtenum_(text, format, value, status): see dates.h; an injected failure
// gives its status and leaves the value untouched.
void dtenum_(const char *text, const char *format, double *value, int32_t *status, size_t text_len,
             size_t format_len) {
  if (auto f = qxb::fault::check("dtenum_")) {
    if (status != nullptr) *status = *f;
    return;
  }
  const auto d = qxb::dates::parse(qxb::trim_field(text, text_len),
                                   std::string_view(format ? format : "", format ? format_len : 0));
  if (d && value != nullptr) *value = d->y * 10000.0 + d->m * 100.0 + d->d;
  if (status != nullptr) *status = d ? 0 : 1;
}

// dtechr_(value, format, width, text): see dates.h.
void dtechr_(const double *value, const char *format, const int32_t *width, char *text,
             size_t format_len, size_t text_len) {
  const std::string s =
      value && width
          ? qxb::dates::format_date(
                *value, std::string_view(format ? format : "", format ? format_len : 0), *width)
          : std::string();
  qxb::put_field(text, text_len, s);
}

// dtechrC(value, format, width, text): statuses in order: an injected
// failure; 1 no buffer or not a valid date (or width below 5); 0 and the
// text.
int32_t dtechrC(double value, const char *format, int32_t width, char *text) {
  if (text != nullptr) text[0] = '\0';
  if (auto f = qxb::fault::check("dtechrC")) return *f != 0 ? *f : 1;
  if (text == nullptr) return 1;
  const std::string s = qxb::dates::format_date(value, qxb::cstr(format), width);
  if (s.empty()) return 1;
  const std::string_view t = qxb::trim_field(s.data(), s.size());
  std::memcpy(text, t.data(), t.size());
  text[t.size()] = '\0';
  return 0;
}

// ostime_(text): 16 digits, microseconds since 1970 of the layer's clock,
// one more than the last stamp when the clock has not moved on.
void ostime_(char *text, size_t text_len) {
  using namespace std::chrono;
  int64_t us = duration_cast<microseconds>(qxb::clock::now().time_since_epoch()).count();
  if (us <= qxb::dates::last_stamp) us = qxb::dates::last_stamp + 1;
  qxb::dates::last_stamp = us;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016lld", static_cast<long long>(us));
  qxb::put_field(text, text_len, buf);
}

// getpidf_: the process id.
int32_t getpidf_(void) {
  return static_cast<int32_t>(::getpid());
}

// ZOLT_getenv(name): the variable's value, NULL when unset or no name.
const char *ZOLT_getenv(const char *name) {
  return name ? std::getenv(name) : nullptr;
}

// valmes_(which): which 1: the decimals of numeric equation items; else 0.
int32_t valmes_(const int32_t *which) {
  return which && *which == 1 ? st().valmes : 0;
}

}  // extern "C"

namespace qxb::testing {

void set_clock_offset(int64_t seconds) {
  st().offset = seconds;
}

void set_fixed_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  st().fixed = std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

void clear_fixed_time() {
  st().fixed.reset();
}

void set_date_format(std::string_view format) {
  std::string f(format.substr(0, std::min<std::size_t>(6, format.size())));
  f.resize(6, ' ');
  st().format = f;
}

void set_valmes(int32_t decimals) {
  st().valmes = decimals;
}

}  // namespace qxb::testing
