/* The feature-class files of a coverage and the text files of the library.
 *
 * Feature-class files hold the records of one feature class of a coverage
 * (arcs, label points, links, ...), or plain int32 words for the AZ and LZ
 * files, in variable-record files of qxbase.  Each routine ends in "_" and
 * takes every argument by pointer; text arguments are blank-padded fields
 * whose lengths follow all visible arguments as size_t, in order.  Logicals
 * are -1 true and 0 false.
 *
 * The routines' contracts are given where they are defined. */
#ifndef QXFEAT_FEATUREFILES_H
#define QXFEAT_FEATUREFILES_H

#include "qxfeat/export.h"

/* ---- text files opened on text units ------------------------------------ */
/* A text file is opened on a text unit of qxbase, read or written a line at
 * a time with the unit routines of qxbase, and closed with afcls_.  Status 0
 * is success, -1 failure (no message); a failure holds no unit. */

QXF_API void afopnr_(int32_t *unit, const char *name, int32_t *status, size_t name_len);
QXF_API void afopna_(int32_t *unit, const char *name, int32_t *status, size_t name_len);
QXF_API void afopn2_(int32_t *unit, const char *name, int32_t *status, size_t name_len);
QXF_API void afcre_(int32_t *unit, const char *name, int32_t *status, size_t name_len);
QXF_API void afcls_(const int32_t *unit);

/* ---- AZ and LZ word-record files ----------------------------------------- */

#endif
