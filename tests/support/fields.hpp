// Blank-padded text fields as the routines take and give them: a name or
// text padded to the field width, and a field read back without its
// trailing blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "qxbase/field.hpp"

namespace qxtest {

constexpr std::size_t kPathField = 255;  // width of the path fields the tests pass

// `s` blank-padded (or cut) to n characters.
inline std::string pad(std::string_view s, std::size_t n = kPathField) {
  std::string r(s);
  r.resize(n, ' ');
  return r;
}

// A field without its trailing blanks.
inline std::string trim(const std::string &s) { return std::string(qxb::trim_field(s.data(), s.size())); }

// The text of an output field without trailing blanks.
template <std::size_t N>
std::string text(const char (&field)[N]) {
  return std::string(qxb::trim_field(field, N));
}

// A fixed-size blank-padded field holding s, to pass where a routine takes
// a field of N characters.
template <std::size_t N>
struct Field {
  char data[N];
  explicit Field(std::string_view s = {}) { qxb::put_field(data, N, s); }
  static constexpr std::size_t size() { return N; }
  std::string str() const { return std::string(qxb::trim_field(data, N)); }
};

}  // namespace qxtest
