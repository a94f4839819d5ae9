/* Relates: the relate environment (the named relates of the process) and
 * the item-level relate layer that opens relate chains on table channels.
 *
 * Routines ending in "_" take every argument by pointer; text arguments are
 * blank-padded fields whose lengths follow all visible arguments as size_t,
 * in order.  Contracts are given where the routines are defined. */
#ifndef QXFEAT_RELATE_H
#define QXFEAT_RELATE_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- relate environment ------------------------------------------------------ */
QXF_API void relini_(void);
QXF_API void relget_(const char *name, char *table, char *database, char *item, char *column,
                     char *type, char *access, int32_t *status, size_t name_len, size_t table_len,
                     size_t database_len, size_t item_len, size_t column_len, size_t type_len,
                     size_t access_len);
QXF_API void relgt2_(const char *name, char *table, char *database, char *item, char *column,
                     char *type, char *access, int32_t *zxdbase, int32_t *zxlckid, char *where,
                     int32_t *status, size_t name_len, size_t table_len, size_t database_len,
                     size_t item_len, size_t column_len, size_t type_len, size_t access_len,
                     size_t where_len);

/* ---- relate chains on table channels ------------------------------------------- */
QXF_API void tavrii_(void);
QXF_API void tavrio_(const int32_t *channel, const char *path, const int32_t *access,
                     int32_t *cursor, int32_t *status, size_t path_len);
QXF_API void tavric_(const int32_t *channel);
QXF_API void tavrse_(const int32_t *channel);

#ifdef __cplusplus
}
#endif

#endif
