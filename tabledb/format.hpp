// Fixed-point edits of item values: the one place where numbers become the
// right-justified texts that items, listings, dBASE fields and sort keys hold,
// and where those texts are read back.
//
// The edits follow the conventions of formatted output with edit
// descriptors:
// - Fw.d writes the number rounded to d decimals, right-justified in w
//   characters.  The point is always written, also for d = 0 ("42.").  The
//   zero before the point of a number below 1 is written when it fits and
//   dropped when only that makes the text fit (".50").  A number that does
//   not fit fills the w characters with "*".
// - Iw writes a whole number right-justified in w characters, "*" when it
//   does not fit.
// - Ties round away from zero (2.5 -> 3, -0.125 at 2 decimals -> -0.13): the
//   rule that date items spell out, used by every edit for one behaviour.
//   Everything else is rounded correctly from the exact binary value.
// - A result that rounds to zero is written without a sign ("0.", not "-0.").
// - Reading (Fw.0 input) ignores blanks, takes an optional sign, digits with
//   an optional point and an optional exponent ("E", "D", or a sign alone
//   after the digits) and reads an all-blank field as 0.
//
// No state; nothing is allocated: every edit works in fixed local buffers.
// Limits: widths 1 to kMaxWidth (the longest character value); decimals
// 0 to kMaxWidth - 1 (a wider count can never fit its width).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qxf::fmt {

constexpr int kMaxWidth = 320;  // widest edit: the longest character value

// Fw.d of value into out[0 .. width-1] (no NUL).  True when the value fits;
// otherwise (and for NaN, infinities, widths outside 1..kMaxWidth and
// decimals outside 0..width-1) the width is filled with "*" and the result
// is false.  A width outside 1..kMaxWidth writes nothing.
bool edit_f(double value, int width, int decimals, char *out);

// Iw of a whole number into out[0 .. width-1]; "*" and false when it does
// not fit.  A width outside 1..kMaxWidth writes nothing and gives false.
bool edit_i(std::int64_t value, int width, char *out);

// The value rounded to a whole number, ties away from zero; NaN stays NaN.
double round_half_away(double value);

// True when value is finite and lies within [low, high] (NaN never does).
inline bool within(double value, double low, double high) {
  return value >= low && value <= high;
}

// Reads a field as a number in fixed-point input with no implied decimals;
// nullopt when the text is not a number (or overflows a double).
std::optional<double> read_f(std::string_view field);

// The common case of read_f without building a text: blanks anywhere, an
// optional sign first, at most 15 digits with at most one point, no
// exponent; the value is then the one read_f gives.  False for any other
// field (read_f decides it), the value untouched.
bool read_plain_fixed(std::string_view field, double &out);

// Reads a field as a whole number: as read_f, but the text must hold no
// point or exponent, and the value must be an int32.
std::optional<std::int32_t> read_i(std::string_view field);

// The parts of an edit text such as "(F10. 2)", "(I 5)" or "(A 20)".
struct Edit {
  char kind = 0;     // 'F', 'I' or 'A'
  int width = 0;     // w
  int decimals = 0;  // d of F; 0 otherwise
};

// Parses a one-edit format text "(Fw.d)", "(Iw)" or "(Aw)"; blanks
// anywhere are ignored, letters may be of either case.  nullopt for any
// other text.
std::optional<Edit> parse_edit(std::string_view text);

// Writes value with an F or I edit into out[0 .. e.width-1]; an I edit
// writes the value rounded to a whole number.  True when it fits.  An A
// edit gives false and writes nothing.
bool write_edit(const Edit &e, double value, char *out);

// Appends n right-justified in `positions` characters to out (as an I edit
// of that width would), or with as many characters as it needs when it is
// wider; returns the characters written.  out holds at least
// max(positions, 20) characters.
std::size_t put_int(char *out, std::int64_t n, int positions);

}  // namespace qxf::fmt
