/* Expressions: the translator's symbol tables, pseudo-items and dates.
 *
 * Pseudo-items are named values that expressions, listings and item lookups
 * treat like items of every table ($TODAY, $RECNO, $PI, $E, $HIDDEN,
 * $DISCARD, $TILENO, $TILEMAX, $OID and any the host defines).  The item
 * descriptor of pseudo-item k is (5000 + k, width, type, decimals, output
 * width).  A postfix code is 80 (kind, value) int32 pairs, kind 0 ending it. */
#ifndef QXFEAT_EXPR_H
#define QXFEAT_EXPR_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Pseudo-items. */
QXF_API void tavpic_(const char *name, const int32_t *type, const int32_t *width,
                     const int32_t *decimals, const int32_t *output_width, const double *number,
                     const char *text, int32_t *status, size_t name_len, size_t text_len);
QXF_API void tavpie_(const char *name, int32_t *descriptor, int32_t *found, size_t name_len);
QXF_API void tavpia_(const int32_t *slot, const double *number, const char *text, int32_t *status,
                     size_t text_len);
QXF_API void tavpiv_(const int32_t *slot, double *number, char *text, int32_t *status,
                     size_t text_len);
QXF_API void tavpil_(const int32_t *maximum, char *names, int32_t *count, size_t name_len);

/* Translator symbol tables. */
QXF_API void tavcle_(const int32_t *code);
QXF_API void tavgag_(const int32_t *flag);
QXF_API void gettrndat_(int32_t *length, int32_t *scan, int32_t *next_pair, int32_t *no_table,
                        int32_t *message_switch);
QXF_API void puttrndat_(const int32_t *length, const int32_t *scan, const int32_t *next_pair,
                        const int32_t *no_table, const int32_t *message_switch);
QXF_API void getitmtab_(int32_t *items, int32_t *uses);
QXF_API void putitmtab_(const int32_t *items, const int32_t *uses);
QXF_API void itnlst_(const int32_t *list, int32_t *pairs, int32_t *status);
QXF_API void itnnum_(const int32_t *slot, double *value, int32_t *status);
QXF_API void tavpib_(void *record, const int32_t *channel);

/* Dates. */
QXF_API void trndte_(const char *text, double *value, int32_t *status, size_t text_len);

/* Value-argument twins. */
QXF_API int32_t tavpicC(const char *name, int32_t type, int32_t width, int32_t decimals,
                        int32_t output_width, double number, const char *text);
QXF_API int32_t tavpieC(const char *name, int32_t *descriptor);
QXF_API int32_t tavpivC(int32_t slot, double *number, char **text);
QXF_API int32_t itnnumC(int32_t slot, double *value);
QXF_API int32_t itnlstC(int32_t list, int32_t *pairs);

/* ==== translation and evaluation ============================================ */

/* Translation: status 0, -1 failure (framed messages while the translator's
 * messages are on), -999 a relate selection ("^" and a non-blank). */
QXF_API void tavtrn_(const int32_t *channel, const char *text, int32_t *code, int32_t *type,
                     int32_t *status, size_t text_len);
/* Evaluation against one record: status 0 or -1. */
QXF_API void tavevl_(const int32_t *code, const void *record, const int32_t *record_length,
                     double *value, int32_t *status);
/* Reads record n of the channel and evaluates a logical code on it: result
 * 1 when it holds, 0 otherwise. */
QXF_API void tavsel_(const int32_t *channel, const int32_t *record_number, const int32_t *code,
                     int32_t *result);

/* Value-argument twin: the status; code out 80 pairs, type out. */
QXF_API int32_t tavtrnC(int32_t channel, const char *text, int32_t *code, int32_t *type);

#ifdef __cplusplus
}
#endif

#endif
