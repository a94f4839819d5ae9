// The conventions of the value-argument twins (the routines ending in "C"),
// written once for every family.
//
// A twin takes numbers by value, NUL-terminated strings and plain addresses,
// calls its by-reference routine once (through the call-table wrapper where
// the routine has a slot) and returns an int32:
// - a number goes to the routine as a reference to the twin's own copy, so
//   a change the routine makes to it is not seen by the caller;
// - a string goes as a text field of exactly the string's characters up to
//   the NUL: no padding, no trimming, no change of case; an empty string is
//   a field of length 0 (Text);
// - an output text is received in a blank-padded field of the routine's
//   length and copied to the caller's buffer, which holds at least that
//   length plus one, without trailing blanks and with a NUL (OutText);
// - the result: the status; for an open or create the handle or channel, or
//   the status when it is negative (handle_or_status); for an existence test
//   1 or 0 (exists_result).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "qxbase/field.hpp"

namespace qxf::twin {

// A NUL-terminated string as a text field of its own length.  A null
// address is an empty string.
struct Text {
  const char *data;
  std::size_t size;

  explicit Text(const char *s) : data(s != nullptr ? s : ""), size(std::strlen(data)) {}
  // The twins that skip the call for an empty string test this.
  bool empty() const { return size == 0; }
};

// An output text field of N characters, blank-filled, for the routine to
// write; copy_to() hands the text to the caller's buffer of N + 1 bytes.
template <std::size_t N>
class OutText {
 public:
  OutText() { field_.fill(' '); }
  char *data() { return field_.data(); }
  static constexpr std::size_t size() { return N; }
  // The field without trailing blanks, NUL-terminated, into out (at least
  // N + 1 bytes).  A null out receives nothing.
  void copy_to(char *out) const {
    if (out == nullptr) return;
    qxb::put_cstr(out, N + 1, qxb::trim_field(field_.data(), N));
  }

 private:
  std::array<char, N> field_;
};

// An in-place output string: the caller's buffer of at least kInPlaceWidth
// + 1 bytes is the routine's field of kInPlaceWidth characters; after the
// call trim_in_place() removes its trailing blanks and puts a NUL behind the
// text.
constexpr std::size_t kInPlaceWidth = 255;
inline void trim_in_place(char *buffer) {
  buffer[kInPlaceWidth] = '\0';
  const std::string_view s = qxb::trim_field(buffer, kInPlaceWidth);
  buffer[s.size()] = '\0';
}

// Open and create: the status when it is negative, otherwise the handle.
inline int32_t handle_or_status(int32_t handle, int32_t status) {
  return status < 0 ? status : handle;
}

// Existence tests: the routines give a logical (-1 true); the twins 1 or 0.
inline int32_t exists_result(int32_t logical) {
  return qxb::is_true(logical) ? 1 : 0;
}

}  // namespace qxf::twin
