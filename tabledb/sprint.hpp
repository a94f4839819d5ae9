// Text conversions of item values for code that works with NUL-terminated
// strings and "%" conversions rather than with blank-padded fields and edit
// texts.  sprint_tavo (exported, qxfeat/tabledb_values.h) writes the display
// text of one item value; the routines here are internal, and none of the
// library calls them; they keep the by-reference conventions (every
// argument by address; the lengths of fields named as lengths follow by
// value).
//
// Fixed text forms:
//   date field    16 characters, yyyymmdd in the first 8;
//   integer field 16 characters, the number in characters 6 to 16;
//   number field  16 characters.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The "%" format of an item (five-word descriptor) into a format field:
// the text, a NUL, then blanks.  Status 0; -1 type code above 6 (below 1 is
// taken as a date); -2 date output width other than 5, 8 or 10; -3
// character output width above 320; -4 B width other than 2 or 4; -5 F
// width other than 4 or 8; each with its message, the field then untouched.
// tavcfm2_ is the variant of the listings.
void tavcfm_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len);
void tavcfm2_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len);

// The first pattern_len characters of the pattern, with "%%" for "%" and
// "%d" for the number(s) in order, printed into the blanked field, followed
// by a NUL when it fits; cut at the field's end.  A pattern with any other
// conversion, or more "%d" than numbers, leaves the field blank.
void sprint_field1(char *field, const char *pattern, const int32_t *number, size_t field_len,
                   size_t pattern_len);
void sprint_field2(char *field, const char *pattern, const int32_t *first, const int32_t *second,
                   size_t field_len, size_t pattern_len);

// Readers of the fixed forms.  Status 0 when every value was read, else -1
// with the values read so far stored.
// Date field: every blank counts as "0"; year in 4 characters, month in 2,
// day in 2 (each may begin with a sign).
void sscan_date(const char *field, int32_t *year, int32_t *month, int32_t *day, int32_t *status);
// Integer field: characters 6 to 16, blanks after the first non-blank one
// count as "0", an all-blank text as 0; one integer read from its start
// (leading blanks skipped, reading stops at the first non-digit; a value
// beyond the int32 range is not read).
void sscan_int(const char *field, int32_t *value, int32_t *status);
// Number field: as the integer field over all 16 characters, one number
// read from its start (sign, digits, point, exponent; "inf" and "nan").
void sscan_real(const char *field, double *value, int32_t *status);

// Writers of the fixed forms.
// The value right-justified in the 16-character field; status 0.
void sprint_int16(char *field, const int32_t *value, int32_t *status);
// The 16-character field blanked, then the value with `decimals` decimals
// (none: the digits followed by a point; a negative count is taken as 0),
// right-justified to end at character `width` (taken within 0..16), status
// 0; a text longer than the width makes the first width characters "*",
// status -1.  Rounding as formatted printing (ties to even).
void sprint_real(char *field, const double *value, const int32_t *width, const int32_t *decimals,
                 int32_t *status);
// The out field blanked, then the value printed with the caller's format (the
// format field up to its first blank): when the printed text without its
// leading blanks is not longer than width, the whole printed text goes to
// the start of the out field, cut at its end; otherwise the first width
// characters (at most the field) become "*".  The format must hold exactly
// one conversion of the routine's kind: "%", flags of "-+ #0", a width and a
// precision of at most three digits each, then "d" or "i" (sprint_fmt_int)
// or an optional "l" and "f", "e" or "g" (sprint_fmt_real); no other "%".
// Any other format fills the width with "*".  Status 0.
void sprint_fmt_int(char *out, const char *format, const int32_t *value, const int32_t *width,
                    int32_t *status, size_t out_len, size_t format_len);
void sprint_fmt_real(char *out, const char *format, const double *value, const int32_t *width,
                     int32_t *status, size_t out_len, size_t format_len);
}
