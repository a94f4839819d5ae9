// Blank-padded text fields: the one set of helpers for reading, writing,
// comparing and upper-casing the fixed-length text arguments of the
// by-reference routines.  A field is (pointer, length); its value is the text
// without trailing blanks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qxb {

// The field's text without trailing blanks (and without trailing NULs, which
// some callers leave in a field).
inline std::string_view trim_field(const char *p, std::size_t len) {
  if (p == nullptr) return {};
  // Long fields are mostly blank: runs of four words, then whole words, of
  // bytes that are each a blank or a zero first.
  constexpr std::uint64_t kNotBlank = ~0x2020202020202020ULL;
  constexpr std::size_t kWord = sizeof kNotBlank;
  const auto word = [p](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, p + at, kWord);
    return w;
  };
  while (len >= 4 * kWord) {
    const std::size_t at = len - 4 * kWord;
    if (((word(at) | word(at + kWord) | word(at + 2 * kWord) | word(at + 3 * kWord)) &
         kNotBlank) != 0)
      break;
    len -= 4 * kWord;
  }
  while (len >= kWord && (word(len - kWord) & kNotBlank) == 0) len -= kWord;
  while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\0')) --len;
  return {p, len};
}

// The text with leading and trailing blanks removed.
inline std::string_view trim_both(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Writes s into the field, blank-padded; returns false (and writes the part
// that fits) when s is longer than the field.
inline bool put_field(char *p, std::size_t len, std::string_view s) {
  if (p == nullptr) return s.empty();
  const std::size_t n = std::min(len, s.size());
  if (n > 0) std::memmove(p, s.data(), n);
  if (len > n) std::memset(p + n, ' ', len - n);
  return s.size() <= len;
}

inline void blank_field(char *p, std::size_t len) {
  if (p != nullptr && len > 0) std::memset(p, ' ', len);
}

inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string upper_copy(std::string_view s) {
  std::string r(s);
  for (char &c : r) c = upper(c);
  return r;
}

inline std::string lower_copy(std::string_view s) {
  std::string r(s);
  for (char &c : r) c = lower(c);
  return r;
}

// Compares two texts ignoring trailing blanks.
inline bool same_text(std::string_view a, std::string_view b) {
  return trim_field(a.data(), a.size()) == trim_field(b.data(), b.size());
}

// Compares two texts ignoring trailing blanks and ASCII case.
inline bool same_text_nocase(std::string_view a, std::string_view b) {
  a = trim_field(a.data(), a.size());
  b = trim_field(b.data(), b.size());
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Logicals of the by-reference routines: true when bit 0 is set; written -1/0.
inline bool is_true(std::int32_t v) { return (v & 1) != 0; }
inline std::int32_t logical(bool b) { return b ? -1 : 0; }

// A NUL-terminated string as a view (empty for NULL).
inline std::string_view cstr(const char *s) { return s ? std::string_view(s) : std::string_view(); }

// Copies s into a caller's buffer of cap bytes with a NUL; false (and an
// empty string) when it does not fit.
inline bool put_cstr(char *out, std::size_t cap, std::string_view s) {
  if (out == nullptr || cap == 0) return false;
  if (s.size() + 1 > cap) {
    out[0] = '\0';
    return false;
  }
  if (!s.empty()) std::memcpy(out, s.data(), s.size());
  out[s.size()] = '\0';
  return true;
}

}  // namespace qxb
