/* Strings and text conversions.
 *
 * Texts of the by-reference routines are blank-padded fields; their lengths
 * follow all visible arguments.  Trailing blanks never count: comparisons,
 * lengths and matches ignore them.  Letter case is ASCII only. */
#ifndef QXBASE_STRINGS_H
#define QXBASE_STRINGS_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* Length without trailing blanks; 0 when blank. */
QXB_API int32_t lenchr_(const char *text, size_t text_len);

/* Case: chrcas_ and chrfcs_ upper-case in place, chrlow_ lower-cases in
 * place, chrlowC a NUL-terminated string in place, chrflw_ writes a
 * lower-cased copy (blank-padded, cut at its field). */
QXB_API void chrcas_(char *text, size_t text_len);
QXB_API void chrfcs_(char *text, size_t text_len);
QXB_API void chrlow_(char *text, size_t text_len);
QXB_API void chrlowC(char *text);
QXB_API void chrflw_(const char *name, char *lower, size_t name_len, size_t lower_len);

/* Justifies in place: mode -1 left, 1 right, 0 centred; any other mode
 * leaves the text as it is. */
QXB_API void chrjst_(char *text, const int32_t *mode, size_t text_len);

/* Applies an edit command to the line in place: "c/old/new/" replaces the
 * first occurrence, "c/old/new/g" every one ("/" may be any delimiter).
 * Result: 0 done (also when nothing matched), -1 malformed command (line
 * untouched), -2 the edited line did not fit its field (cut). */
QXB_API int32_t chredt_(char *line, const char *command, size_t line_len, size_t command_len);

/* Bytes of a record to a text field (n bytes, blank-padded, cut at the
 * field) and a text field to bytes of a record (n bytes; past the field's
 * end blanks). */
QXB_API void strch_(const void *bytes, const int32_t *n, char *text, size_t text_len);
QXB_API void chrstr_(const char *text, const int32_t *n, void *bytes, size_t text_len);

/* Splits a line into tokens: blanks, tabs and commas separate; a text in
 * single or double quotes is part of one token (quotes included).  At most
 * |limit| tokens are returned with their first and last character positions
 * (from 1) in first[] and last[] (the caller's arrays hold |limit|
 * entries).  status: 0; -1 when limit is positive (or 0) and the line holds
 * more tokens (the first |limit| are returned).  With a negative limit the
 * tokens past |limit| are ignored and the status is 0. */
QXB_API void chrtkn_(const char *text, const int32_t *limit, int32_t *first, int32_t *last,
                     int32_t *count, int32_t *status, size_t text_len);

/* The text between one pair of matching quotes (single or double) at the
 * start of the text (leading blanks skipped) and its length; a text that does
 * not start with a quote comes back unchanged (without trailing blanks); an
 * unclosed quote takes the rest of the text. */
QXB_API void chrunq_(const char *quoted, char *text, int32_t *length, size_t quoted_len,
                     size_t text_len);

/* Quote tracking over a stream of characters: mode 0 resets; mode 1 feeds
 * the character and answers whether it lies inside quotes (an opening quote
 * counts as inside, its closing one as outside); mode 9 answers whether a
 * quote is left open.  Logical result (-1 / 0). */
QXB_API int32_t aquote_(const int32_t *mode, const char *c, size_t c_len);

/* Numbers from text: leading and trailing blanks allowed, the rest must be
 * one number.  status 0, or 1 (value untouched) otherwise.  decint_: an
 * optional sign and digits, within int32.  decstr_: an optional sign,
 * digits with an optional decimal point, an optional exponent (E or D). */
QXB_API void decint_(const char *text, int32_t *value, int32_t *status, size_t text_len);
QXB_API void decstr_(const char *text, double *value, int32_t *status, size_t text_len);

/* Wildcard match: "*" any run, "?" one character; case-sensitive; trailing
 * blanks of both ignored.  flag 0 on a match, 1 otherwise; chrmwdC answers
 * the same. */
QXB_API void chrmwd_(const char *pattern, const char *text, int32_t *flag, size_t pattern_len,
                     size_t text_len);
QXB_API int32_t chrmwdC(const char *pattern, const char *text);

/* Collating comparison of unsigned bytes, the shorter text padded with
 * blanks: -1, 0 or 1. */
QXB_API int32_t chrcol_(const char *a, const char *b, size_t a_len, size_t b_len);

/* Fields and NUL-terminated strings.
 * f772cee: the field without trailing blanks into out (cap bytes with the
 * NUL; out may be the field itself); 0, or -1 when it does not fit (out
 * empty).  cee2f77: a string into a blank-padded field; 0, or -1 when cut.
 * cee2f77arr: count strings into count consecutive fields of field_len.
 * f772ceearr: count consecutive fields into the caller's strings, each a
 * buffer of cap bytes; 0, or -1 when one did not fit (that one empty). */
QXB_API int32_t f772cee(const char *field, size_t field_len, char *out, size_t cap);
QXB_API int32_t cee2f77(const char *s, char *field, size_t field_len);
QXB_API int32_t cee2f77arr(const char *const *strings, int32_t count, char *fields,
                           size_t field_len);
QXB_API int32_t f772ceearr(const char *fields, int32_t count, size_t field_len,
                           char *const *strings, size_t cap);

/* Looks a word up in a list of count entries (the entry length is the
 * list's hidden length): exact match, ASCII case ignored, trailing blanks
 * ignored; with significant > 0 only the first significant characters of
 * both count.  No abbreviations.  Result (and index when not NULL): the
 * position from 1, 0 when not found. */
QXB_API int32_t fndlst_(const char *word, const char *list, const int32_t *count,
                        const int32_t *significant, int32_t *index, size_t word_len,
                        size_t entry_len);

/* left raised to the power right. */
QXB_API void cpow_(const double *left, const double *right, double *result);

/* Position (from 1) of sub in text, matching only at character boundaries of
 * the process code page; 0 when absent; an empty sub is found at 1. */
QXB_API int32_t mbidx_(const char *text, const char *sub, size_t text_len, size_t sub_len);

QXB_END_DECLS

#endif
