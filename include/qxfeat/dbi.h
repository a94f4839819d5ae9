/* The relational database interface: the DBI environment and the DBI
 * cursors through which relates reach TAVO tables and, through a provider
 * registered in the call table, external databases.
 *
 * Routines ending in "_" take every argument by pointer; text arguments are
 * blank-padded fields whose lengths follow all visible arguments as size_t,
 * in order.  Contracts are given where the routines are defined. */
#ifndef QXFEAT_DBI_H
#define QXFEAT_DBI_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

QXF_API void rdbini_(void);
QXF_API void rdbend_(void);
QXF_API void rdbexi_(const int32_t *cursor, const char *name, int32_t *descriptor, int32_t *status,
                     size_t name_len);

#ifdef __cplusplus
}
#endif

#endif
