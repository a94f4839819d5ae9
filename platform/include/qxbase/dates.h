/* Dates, clock, process, environment and the hand-over stream.
 *
 * Date numbers are yyyymmdd (20260315), carried as 8-byte floats like every
 * item value.  A date format has six characters: the order of month, day and
 * year in the first three ("MDY", "DMY", "YMD"), the separator after the
 * first and after the second field in the fourth and fifth, and a blank
 * sixth character (four-digit years).  The current format is "MDY// " unless
 * set otherwise, so the first 10 characters of chrday_ convert with dtenum_.
 *
 * The hand-over stream holds records of 4-byte words in the order written;
 * sread_ reads them back in that order.  Odd statuses mean failure. */
#ifndef QXBASE_DATES_H
#define QXBASE_DATES_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* Today as "MM/DD/YYYY hh:mm:ss" (local time), blank-padded to the field. */
QXB_API void chrday_(char *text, size_t text_len);

/* The current date format, blank-padded (six characters). mesrdfC writes
 * it NUL-terminated without trailing blanks (buffer of at least 7 bytes). */
QXB_API void mesrdf_(char *format, size_t format_len);
QXB_API void mesrdfC(char *format);

/* A date text under a format to its number yyyymmdd.  Fields are separated
 * by any non-digit; month and day of one or two digits; a year of four
 * digits (two digits: 1950-2049).  status 0, or 1 (value untouched) when the
 * text is not a valid date. */
QXB_API void dtenum_(const char *text, const char *format, double *value, int32_t *status,
                     size_t text_len, size_t format_len);

/* A date number as text under a format, by width: 5 month and day, 8 with a
 * two-digit year, 10 or more a four-digit year (blank-padded to the width and
 * the field).  0, a width below 5 and a number that is not a valid date give
 * a blank text. */
QXB_API void dtechr_(const double *value, const char *format, const int32_t *width, char *text,
                     size_t format_len, size_t text_len);
/* As dtechr_, into a buffer of at least width + 1 bytes, NUL-terminated
 * without trailing blanks.  0, or non-zero (text empty) on failure. */
QXB_API int32_t dtechrC(double value, const char *format, int32_t width, char *text);

/* 16 digits (microseconds since 1970) that strictly increase within the
 * process. */
QXB_API void ostime_(char *text, size_t text_len);

/* The process id. */
QXB_API int32_t getpidf_(void);

/* The value of an environment variable, NULL when unset. */
QXB_API const char *ZOLT_getenv(const char *name);

/* valmes_(1): the decimals of numeric equation items (default 5); any other
 * argument answers 0. */
QXB_API int32_t valmes_(const int32_t *which);

/* Appends one record of length words (length <= 0: an empty record). */
QXB_API void swrite_(const int32_t *length, const void *data);
/* Reads the next record into data: 0; 1 past the last record; 3 when the
 * record's length differs from length (data untouched, the record is
 * consumed). */
QXB_API void sread_(const int32_t *length, void *data, int32_t *status);

QXB_END_DECLS

#endif
