/* The tabular database: TAVO tables in a tavo directory.
 *
 * A tavo directory holds, per owner prefix (three characters, default
 * "vek"), a directory file listing that owner's tables, and per table an
 * items file and a data file named after the table's internal name.  A
 * table is named by a table path: directory, owner and table joined by "!"
 * or ":", directory and table joined by one of them (owner "vek"), or a
 * plain path whose last component is the table in its workspace's tavo
 * directory.  Table names are compared upper-cased in 32 characters.
 *
 * By-reference conventions as in export.h: texts are blank-padded fields
 * whose lengths follow all visible arguments; paths 255 characters, table
 * names 32, owner prefixes 3 or 8. */
#ifndef QXFEAT_TABLEDB_H
#define QXFEAT_TABLEDB_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- storage ------------------------------------------------------------- */

/* Path of a named table's data file (an external table's real file);
 * status 0 or -1. */
QXF_API void tavloc_(const char *name, const char *tavo_dir, const char *owner, char *path,
                     int32_t *status, size_t name_len, size_t tavo_dir_len, size_t owner_len,
                     size_t path_len);
/* Storage-manager marker: tavasq_ result 1 marked, 0 not, -3 no directory
 * file or no such table; tavasf_ flag 1 sets, 0 clears, status 0 or -3. */
QXF_API void tavasq_(const char *name, const char *tavo_dir, const char *owner, int32_t *result,
                     size_t name_len, size_t tavo_dir_len, size_t owner_len);
QXF_API void tavasf_(const char *name, const char *tavo_dir, const char *owner, const int32_t *flag,
                     int32_t *status, size_t name_len, size_t tavo_dir_len, size_t owner_len);

/* ---- table paths and names ------------------------------------------------ */

/* A table path split into tavo directory (255), owner prefix (8) and table
 * name (32 or 35); always fills the three. */
QXF_API void tavpth_(const char *table_path, char *tavo_dir, char *owner, char *table,
                     size_t table_path_len, size_t tavo_dir_len, size_t owner_len,
                     size_t table_len);
/* The tavo directory, owner ("vek") and upper-cased name of a coverage. */
QXF_API void tavarc_(const char *cover, char *tavo_dir, char *owner, char *cover_name,
                     size_t cover_len, size_t tavo_dir_len, size_t owner_len,
                     size_t cover_name_len);
/* The attribute-table name of a coverage by feature class type; fatal for
 * an invalid type. */
QXF_API void tavcov_(const char *cover, const int32_t *type, const char *subclass, char *table,
                     size_t cover_len, size_t subclass_len, size_t table_len);
/* A companion name of a coverage by kind 1-18 (+10000: the "_TMP" form);
 * fatal for a bad kind or a name of more than 27 characters. */
QXF_API void tavnam_(const char *cover, const int32_t *kind, char *name, size_t cover_len,
                     size_t name_len);
/* The table path directory!owner!table of its parts. */
QXF_API void tavful_(const char *tavo_dir, const char *owner, const char *table, char *table_path,
                     size_t tavo_dir_len, size_t owner_len, size_t table_len,
                     size_t table_path_len);
/* A work-table name "$$TEMPnnnn" not taken in the directory and owner. */
QXF_API void tavtmp_(const char *tavo_dir, const char *owner, char *table, size_t tavo_dir_len,
                     size_t owner_len, size_t table_len);

/* ---- table existence (slot 78) --------------------------------------------- */

/* Flag 1 the table exists, 0 not, 2 an external table whose real data file
 * exists, -1 an external table whose real data file is missing. */
QXF_API void tavexf_(const char *name, const char *tavo_dir, const char *owner, int32_t *flag,
                     size_t name_len, size_t tavo_dir_len, size_t owner_len);
QXF_API void tavexf2_(const char *name, const char *tavo_dir, const char *owner, int32_t *flag,
                      size_t name_len, size_t tavo_dir_len, size_t owner_len);

/* ---- coverage: the tavo directory of a new coverage -------------------------
 * (belongs with the coverage routines) */

/* Makes sure the coverage's workspace has a tavo directory and the
 * directory file of owner "vek"; status 0, else -1. */
QXF_API void creift_(const char *cover, int32_t *status, size_t cover_len);

/* ---- routines internal to the library (not exported) ------------------------
 * The storage layer's routines that the table engine shares: file names and
 * style, directory and items records, stored external paths.  Their
 * contracts are with their definitions (tabledb/storage*.cpp). */

void tavbd0_(const char *tavo_dir, const char *owner, char *path, size_t tavo_dir_len,
             size_t owner_len, size_t path_len);
void tavbp0_(const char *owner, const int32_t *style83, const int32_t *number, char *internal,
             size_t owner_len, size_t internal_len);
void tavbf0_(const char *internal, const char *tavo_dir, const int32_t *kind, char *path,
             size_t internal_len, size_t tavo_dir_len, size_t path_len);
void tavo83_(const char *owner, const char *dir, int32_t *decision, size_t owner_len,
             size_t dir_len);
void resettavo83_(void);
void tavod0_(const char *path, const int32_t *access, int32_t *unit, int32_t *status,
             size_t path_len);
void tavscd_(const int32_t *unit, const char *name, void *record, int32_t *recno, size_t name_len);
void irddir_(const int32_t *unit, void *record, const int32_t *record_len, const int32_t *recno,
             int32_t *status);
void iwtdir_(const int32_t *unit, void *record, const int32_t *record_len, const int32_t *recno,
             int32_t *status);
void irditm_(const int32_t *unit, void *record, const int32_t *record_len, const int32_t *recno,
             int32_t *status);
void iwtitm_(const int32_t *unit, void *record, const int32_t *record_len, const int32_t *recno,
             int32_t *status);
void tavnp0_(const char *tavo_dir, char *path, size_t tavo_dir_len, size_t path_len);
void tavxn0_(const char *tavo_dir, const char *path, char *stored, size_t tavo_dir_len,
             size_t path_len, size_t stored_len);

#ifdef __cplusplus
}
#endif

#endif
