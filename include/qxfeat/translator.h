/* Expressions: the translator of expression texts into postfix code, the
 * evaluator of a postfix code against one record, and the per-record
 * evaluation wrapper of reselection.
 *
 * A postfix code is 80 (kind, value) int32 pairs, kind 0 ending it; its
 * constants, strings, items and lists live in the translator's process-wide
 * tables, which tavcle_ (qxfeat/expr.h) gives back when the caller drops
 * the code.  Expression types: 1 numeric, 2 logical, 3 character.  A
 * channel outside 0..30 translates in no-table mode: there are no items,
 * and bare words are string constants. */
#ifndef QXFEAT_TRANSLATOR_H
#define QXFEAT_TRANSLATOR_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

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
