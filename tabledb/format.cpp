// Fixed-point edits of item values (see format.hpp): Fw.d and Iw output with
// ties rounded away from zero, Fw.0 input, and the one-edit format texts of
// the listings.  Stateless; fixed local buffers only.
#include "tabledb/format.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace qxf::fmt {
namespace {

// Exact powers of ten as doubles (10^0 .. 10^22): a value of at least 10^w
// has more than w digits before the point and cannot fit an edit of width w.
constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Digits of the longest fixed-point text: 309 before the point of the
// largest double, the point, kMaxWidth - 1 decimals and one more for a tie.
constexpr std::size_t kDigitsBuffer = 309 + 1 + kMaxWidth + 8;

constexpr std::size_t kReadBuffer = 64;  // non-blank characters a number text may have

void fill_stars(char *out, int width) {
  std::memset(out, '*', static_cast<std::size_t>(width));
}

// True when the positive value a lies exactly halfway between two numbers
// of `decimals` decimals.  a = m * 2^low with m odd has exactly -low
// decimals when low < 0, and its last decimal is then always 5; so a is a
// tie exactly when it has decimals + 1 of them.
bool is_tie(double a, int decimals) {
  if (a == 0.0) return false;
  int e = 0;
  const double f = std::frexp(a, &e);  // a = f * 2^e, 0.5 <= f < 1
  const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
  const int low = e - 53 + std::countr_zero(m);
  return low < 0 && -low == decimals + 1;
}

// Adds one unit of the last digit of a digit text that may hold a point;
// returns the new length (a carry out of the first digit prepends a "1").
std::size_t increment(char *s, std::size_t n) {
  for (std::size_t i = n; i-- > 0;) {
    if (s[i] == '.') continue;
    if (s[i] != '9') {
      ++s[i];
      return n;
    }
    s[i] = '0';
  }
  std::memmove(s + 1, s, n);
  s[0] = '1';
  return n + 1;
}

// Limit of the exact fast path: a scaled value below 2^52 keeps a whole
// number of halves in every double, so its fraction is exact.
constexpr double kFastLimit = 4503599627370496.0;  // 2^52

// The digits of |value| rounded to `decimals` decimals (ties away from
// zero) without a general conversion: n = |value| * 10^d rounded, from the
// product and its exact error (fma).  False when the scaled value is too
// large for this path.
bool fast_digits(double a, int decimals, char *digits, std::size_t &n) {
  if (decimals >= static_cast<int>(kPow10.size())) return false;
  const double scale = kPow10[static_cast<std::size_t>(decimals)];
  const double p = a * scale;
  if (!(p < kFastLimit)) return false;
  const double e = std::fma(a, scale, -p);  // a * scale == p + e exactly
  double whole = std::floor(p);
  // p - whole and 0.5 are multiples of ulp(p) <= 0.5, and |e| <= ulp(p) / 2,
  // so e decides only when p sits exactly on the half.  (A p on a whole
  // number with e < 0 is just below it, and rounds to it.)
  const double half = (p - whole) - 0.5;
  if (half > 0.0 || (half == 0.0 && e >= 0.0)) whole += 1.0;
  const auto m = static_cast<std::uint64_t>(whole);
  char raw[24];
  const auto r = std::to_chars(raw, raw + sizeof raw, m);
  std::size_t len = static_cast<std::size_t>(r.ptr - raw);
  // At least one digit before the point.
  const std::size_t d = static_cast<std::size_t>(decimals);
  std::size_t k = 0;
  if (len <= d) {
    digits[k++] = '0';
    if (d > 0) digits[k++] = '.';
    for (std::size_t z = len; z < d; ++z) digits[k++] = '0';
    std::memcpy(digits + k, raw, len);
    n = k + len;
    return true;
  }
  std::memcpy(digits, raw, len - d);
  k = len - d;
  if (d > 0) {
    digits[k++] = '.';
    std::memcpy(digits + k, raw + len - d, d);
    k += d;
  }
  n = k;
  return true;
}

// The characters of a text other than blanks (letters upper-cased when
// `upper`) into s, their number into n; false when there are more than
// kReadBuffer.
bool without_blanks(std::string_view text, char (&s)[kReadBuffer], std::size_t &n, bool upper = false) {
  n = 0;
  for (const char c : text) {
    if (c == ' ') continue;
    if (n == kReadBuffer) return false;
    s[n++] = (upper && c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return true;
}

}  // namespace

double round_half_away(double value) {
  return std::round(value);
}

bool edit_f(double value, int width, int decimals, char *out) {
  if (width < 1 || width > kMaxWidth) return false;
  if (!std::isfinite(value) || decimals < 0 || decimals >= width) {
    fill_stars(out, width);
    return false;
  }
  const double a = std::fabs(value);
  if (width < static_cast<int>(kPow10.size()) && a >= kPow10[static_cast<std::size_t>(width)]) {
    fill_stars(out, width);
    return false;
  }

  // The magnitude, correctly rounded; a tie is printed exactly with one
  // more decimal (a final 5) and rounded up by hand.
  char digits[kDigitsBuffer];
  std::size_t n = 0;
  if (!fast_digits(a, decimals, digits, n)) {
    const bool tie = is_tie(a, decimals);
    auto r = std::to_chars(digits, digits + sizeof digits - 2, a, std::chars_format::fixed,
                           tie ? decimals + 1 : decimals);
    n = static_cast<std::size_t>(r.ptr - digits);
    if (tie) {
      --n;                     // the final 5
      if (decimals == 0) --n;  // and the point before it
      n = increment(digits, n);
    }
  }
  if (decimals == 0) digits[n++] = '.';

  bool nonzero = false;
  for (std::size_t i = 0; i < n; ++i) nonzero |= digits[i] >= '1' && digits[i] <= '9';
  const bool negative = value < 0.0 && nonzero;

  const char *text = digits;
  std::size_t len = n + (negative ? 1 : 0);
  if (len > static_cast<std::size_t>(width) && decimals > 0 && digits[0] == '0') {
    ++text;  // the optional zero before the point
    --n;
    --len;
  }
  if (len > static_cast<std::size_t>(width)) {
    fill_stars(out, width);
    return false;
  }
  const std::size_t pad = static_cast<std::size_t>(width) - len;
  std::memset(out, ' ', pad);
  char *p = out + pad;
  if (negative) *p++ = '-';
  std::memcpy(p, text, n);
  return true;
}

bool edit_i(std::int64_t value, int width, char *out) {
  if (width < 1 || width > kMaxWidth) return false;
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  const auto len = static_cast<std::size_t>(r.ptr - digits);
  if (len > static_cast<std::size_t>(width)) {
    fill_stars(out, width);
    return false;
  }
  const std::size_t pad = static_cast<std::size_t>(width) - len;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, digits, len);
  return true;
}

namespace {

// 10^0 .. 10^22: every one exact in a double.
constexpr std::array<double, 23> kExactTens = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kExactDigits = 15;  // at most this many digits make an integer below 2^53

}  // namespace

// One pass over the field.  With at most 15 digits the digits are an exact
// integer and the value is that integer divided by an exact power of ten:
// one correctly rounded division, the very double that from_chars gives
// for the same text.
bool read_plain_fixed(std::string_view field, double &out) {
  std::uint64_t digits = 0;
  int count = 0, decimals = 0;
  bool negative = false, seen_sign_or_digit = false, point = false;
  for (const char c : field) {
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') {
      if (++count > kExactDigits) return false;
      digits = digits * 10 + static_cast<unsigned>(c - '0');
      decimals += point;
      seen_sign_or_digit = true;
    } else if (c == '.' && !point) {
      point = true;
      seen_sign_or_digit = true;
    } else if ((c == '-' || c == '+') && !seen_sign_or_digit) {
      negative = c == '-';
      seen_sign_or_digit = true;
    } else {
      return false;
    }
  }
  if (count == 0) {
    if (seen_sign_or_digit) return false;  // a sign or a point alone: not a number
    out = 0.0;                             // blanks read as 0
    return true;
  }
  const double v = static_cast<double>(digits) / kExactTens[static_cast<std::size_t>(decimals)];
  out = negative ? -v : v;
  return true;
}

std::optional<double> read_f(std::string_view field) {
  if (double v; read_plain_fixed(field, v)) return v;
  // The text without blanks.
  char s[kReadBuffer];
  std::size_t n = 0;
  if (!without_blanks(field, s, n)) return std::nullopt;
  if (n == 0) return 0.0;

  // sign, mantissa, exponent -> "-ddd.ddde-dd" for from_chars
  char t[kReadBuffer + 4];
  std::size_t m = 0, i = 0;
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  if (s[i] == '+' || s[i] == '-') {
    if (s[i] == '-') t[m++] = '-';
    ++i;
  }
  std::size_t mantissa_digits = 0;
  while (i < n && is_digit(s[i])) t[m++] = s[i++], ++mantissa_digits;
  if (i < n && s[i] == '.') {
    t[m++] = s[i++];
    while (i < n && is_digit(s[i])) t[m++] = s[i++], ++mantissa_digits;
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < n) {
    const char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (c != '+' && c != '-') {
      return std::nullopt;
    }
    t[m++] = 'e';
    if (i < n && (s[i] == '+' || s[i] == '-')) t[m++] = s[i++];
    std::size_t exponent_digits = 0;
    while (i < n && is_digit(s[i])) t[m++] = s[i++], ++exponent_digits;
    if (exponent_digits == 0 || i != n) return std::nullopt;
  }
  double v = 0.0;
  const auto r = std::from_chars(t, t + m, v, std::chars_format::general);
  if (r.ec != std::errc{} || r.ptr != t + m) return std::nullopt;
  return v;
}

std::optional<std::int32_t> read_i(std::string_view field) {
  char s[kReadBuffer];
  std::size_t n = 0;
  if (!without_blanks(field, s, n)) return std::nullopt;
  if (n == 0) return 0;
  const char *p = s;
  if (*p == '+') ++p;
  if (p == s + n || *p == '+') return std::nullopt;
  std::int32_t v = 0;
  const auto r = std::from_chars(p, s + n, v);
  if (r.ec != std::errc{} || r.ptr != s + n) return std::nullopt;
  return v;
}

std::optional<Edit> parse_edit(std::string_view text) {
  char s[kReadBuffer];
  std::size_t n = 0;
  if (!without_blanks(text, s, n, true)) return std::nullopt;
  if (n < 4 || s[0] != '(' || s[n - 1] != ')') return std::nullopt;
  Edit e;
  e.kind = s[1];
  if (e.kind != 'F' && e.kind != 'I' && e.kind != 'A') return std::nullopt;
  const char *p = s + 2;
  const char *end = s + n - 1;
  auto r = std::from_chars(p, end, e.width);
  if (r.ec != std::errc{} || r.ptr == p || e.width < 1 || e.width > kMaxWidth) return std::nullopt;
  p = r.ptr;
  if (e.kind == 'F') {
    if (p == end || *p != '.') return std::nullopt;
    ++p;
    r = std::from_chars(p, end, e.decimals);
    if (r.ec != std::errc{} || r.ptr == p || e.decimals < 0) return std::nullopt;
    p = r.ptr;
  }
  if (p != end) return std::nullopt;
  return e;
}

bool write_edit(const Edit &e, double value, char *out) {
  switch (e.kind) {
    case 'F':
      return edit_f(value, e.width, e.decimals, out);
    case 'I': {
      const double r = round_half_away(value);
      if (!within(r, -9.0e18, 9.0e18)) {
        if (e.width >= 1 && e.width <= kMaxWidth) fill_stars(out, e.width);
        return false;
      }
      return edit_i(static_cast<std::int64_t>(r), e.width, out);
    }
    default:
      return false;
  }
}

std::size_t put_int(char *out, std::int64_t n, int positions) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  const auto len = static_cast<std::size_t>(r.ptr - digits);
  const std::size_t pad = positions > 0 && len < static_cast<std::size_t>(positions)
                              ? static_cast<std::size_t>(positions) - len
                              : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, digits, len);
  return pad + len;
}

}  // namespace qxf::fmt
