/* Item values of TAVO tables: decoding and encoding one item of a record,
 * the output format texts of items, and the display text of a value.
 *
 * An item value crosses the record boundary as a pair: an 8-byte float (the
 * number) and a blank-padded text of up to 320 characters.  D, I, N, B and F
 * items carry their value in the number (a date as the number yyyymmdd), C
 * items in the text.  An item descriptor is five int32: start byte from 1
 * (below 0 a related item, 5001..5100 a pseudo-item, 6001..6020 an equation
 * item), width, item type code (1 D, 2 C, 3 I, 4 N, 5 B, 6 F), decimals (-1
 * when none), output width; the value routines read only the first four.
 * The record buffer holds binary items in native byte order. */
#ifndef QXFEAT_TABLEDB_VALUES_H
#define QXFEAT_TABLEDB_VALUES_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Decoding: the value of the item in the record; status 0, -1 bad type or
 * width, -2 unreadable text or failed related or pseudo-item, -3 related row
 * not available.  tavde2_ does the same without equation items. */
QXF_API void tavdec_(const void *record, const int32_t *record_length, const int32_t *descriptor,
                     double *number, char *text, int32_t *status, size_t text_len);
QXF_API void tavde2_(const void *record, const int32_t *record_length, const int32_t *descriptor,
                     double *number, char *text, int32_t *status, size_t text_len);
/* The value of equation slot 1..20 for the record. */
QXF_API void taveiv_(const int32_t *slot, const void *record, const int32_t *record_length,
                     double *number, char *text, int32_t *status, size_t text_len);
/* The text of the string-constant slot int(number + 0.1). */
QXF_API void tavstr_(const double *number, char *text, size_t text_len);

/* Encoding: the pair into the item's bytes of the record; status 0 or -1
 * (value out of range or too wide, NaN, equation item, bad type or width);
 * related and pseudo-items give the status of the routine that stores them. */
QXF_API void tavenc_(const int32_t *descriptor, const double *number, const char *text,
                     const int32_t *record_length, void *record, int32_t *status, size_t text_len);

/* Output format texts: tavfmt_ for the host, tavfmt2_ for the listings;
 * status 0, -1 bad type, -2 date output width, -3 character output width,
 * -4 B width, -5 F width (each with its message). */
QXF_API void tavfmt_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len);
QXF_API void tavfmt2_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len);

/* The display text of an item value record (the descriptor's five words at
 * offset 0, the number at 48, the address of a NUL-terminated text at 56)
 * into out: 0; -1 type code outside 1..6; -2 date output width other than
 * 5, 8 or 10. */
QXF_API int32_t sprint_tavo(char *out, const void *value_record);

/* Value-argument twins. */
QXF_API int32_t tavdecC(const void *record, int32_t record_length, const int32_t *descriptor,
                        double *number, char *text);
QXF_API int32_t tavencC(const int32_t *descriptor, double number, const char *text,
                        int32_t record_length, void *record);

#ifdef __cplusplus
}
#endif

#endif
