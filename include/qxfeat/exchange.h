/* Exchange files: dBASE III tables.
 *
 * The dBASE reader (dbsr..) and the dBASE writer (dbsi..) each hold one file
 * at a time for the table transfers and the shapefile attribute files.  The
 * dBASE channel routines (db..) give the host random access to up to 60
 * open dBASE files through channels 1..60; channels that open one path
 * share one file entry.
 *
 * Routines ending in "_" take every argument by pointer; each text argument
 * is a blank-padded field whose length follows the visible arguments; a
 * logical is -1 true, 0 false.  The "C" twins take numbers by value and
 * NUL-terminated strings and return the status (or the result) as their
 * value; an existence test answers 1 or 0.
 *
 * An item descriptor is five int32: start (here a field index from 0 or a
 * field number from 1), width in bytes, item type code (1 D, 2 C, 3 I, 4 N,
 * 5 B, 6 F), decimals or -1, output width.  A dBASE item record is 18
 * int16: the 32-byte field descriptor, the field's start (its byte offset
 * in the record, the deletion flag at 0) and its field number from 1.  An
 * items-file record (ITMREC) is the 144 bytes of a table's items file in
 * native byte order. */
#ifndef QXFEAT_EXCHANGE_H
#define QXFEAT_EXCHANGE_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- dBASE reader ---------------------------------------------------------- */

QXF_API void dbsrhd_(int32_t *records, int32_t *header_length, int32_t *record_length,
                     int32_t *status);
QXF_API void dbsrim_(const int32_t *field, char *name, int32_t *descriptor, int32_t *status,
                     size_t name_len);
QXF_API void dbsrix_(const int32_t *record_length, int32_t *status);
QXF_API void dbsrid_(const int32_t *field, const int32_t *descriptor, double *number, char *text,
                     size_t text_len);
QXF_API void dbsrie_(void);

/* ---- dBASE writer ---------------------------------------------------------- */

QXF_API void dbsirc_(const char *name, const int32_t *records, const int32_t *record_length,
                     const int32_t *fields, int32_t *status, size_t name_len);
QXF_API void dbsirm_(const char *item, const int32_t *item_type, const int32_t *decimals,
                     const int32_t *item_width, const char *alias, const char *letter,
                     const int32_t *field_width, const int32_t *field_decimals, char *final_name,
                     int32_t *status, size_t item_len, size_t alias_len, size_t letter_len,
                     size_t final_name_len);
QXF_API void dbsirt_(void);
QXF_API void dbsire_(const int32_t *field, const int32_t *descriptor, const double *number,
                     const char *text, int32_t *status, size_t text_len);
QXF_API void dbsird_(void);

/* ---- dBASE channels ---------------------------------------------------------- */

QXF_API void dbinit_(void);
QXF_API void dbopen_(int32_t *channel, const char *name, const int32_t *mode, int32_t *status,
                     size_t name_len);
QXF_API void dbcrea_(int32_t *channel, const char *name, int32_t *status, size_t name_len);
QXF_API void dbclos_(const int32_t *channel);
QXF_API void dbrhdr_(const int32_t *channel, int32_t *records, int32_t *record_length,
                     int32_t *fields, int32_t *status);
QXF_API void dbwhdr_(const int32_t *channel, const int32_t *records, const int32_t *record_length,
                     const int32_t *fields, int32_t *status);
QXF_API void db4ritm_(const int32_t *channel, int16_t *item, const int32_t *number,
                      int32_t *status);
QXF_API void db4witm_(const int32_t *channel, const int16_t *item, const int32_t *number,
                      int32_t *status);
QXF_API void dbrdat_(const int32_t *channel, char *text, const int32_t *number, int32_t *status,
                     size_t text_len);
QXF_API void dbwdat_(const int32_t *channel, const char *text, const int32_t *number,
                     int32_t *status, size_t text_len);
QXF_API void dbditm_(const int16_t *item, int16_t *itmrec, int32_t *status);
QXF_API void dbeitm_(int16_t *item, const int16_t *itmrec, int32_t *status);
QXF_API int32_t dbinf_(const int32_t *channel, const int32_t *option);
QXF_API int32_t dbrecs_(const int32_t *channel, int32_t *count);
QXF_API void dbflus_(const int32_t *channel);
QXF_API void dbwait_(const int32_t *a, const int32_t *b);
QXF_API void dbcopy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API void dbdele_(const char *name, int32_t *status, size_t name_len);
QXF_API void dbexis_(const char *name, int32_t *exists, size_t name_len);
QXF_API void dbrena_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);

QXF_API void dbinitC(void);
QXF_API int32_t dbcreaC(int32_t *channel, const char *name);
QXF_API int32_t dbopenC(int32_t *channel, const char *name, int32_t mode);
QXF_API void dbclosC(int32_t channel);
QXF_API int32_t dbrhdrC(int32_t channel, int32_t *records, int32_t *record_length, int32_t *fields);
QXF_API int32_t dbwhdrC(int32_t channel, int32_t records, int32_t record_length, int32_t fields);
QXF_API int32_t dbritmC(int32_t channel, int16_t *item, int32_t number);
QXF_API int32_t dbwitmC(int32_t channel, const int16_t *item, int32_t number);
QXF_API int32_t dbrdatC(int32_t channel, char *record, int32_t number);
QXF_API int32_t dbwdatC(int32_t channel, const char *text, int32_t number);
QXF_API int32_t dbditmC(const int16_t *item, int16_t *itmrec);
QXF_API int32_t dbeitmC(int16_t *item, const int16_t *itmrec);
QXF_API int32_t dbinfC(int32_t channel, int32_t option);
QXF_API void dbflusC(int32_t channel);
QXF_API void dbwaitC(int32_t a, int32_t b);
QXF_API int32_t dbcopyC(const char *from, const char *to);
QXF_API int32_t dbdeleC(const char *name);
QXF_API int32_t dbexisC(const char *name);
QXF_API int32_t dbrenaC(const char *from, const char *to);

/* ==== shapefiles ============================================================ */

/* ---- units and files ------------------------------------------------------- */

QXF_API void shpini_(void);
QXF_API void shpopn_(int32_t *unit, const char *name, const int32_t *mode, int32_t *shape_type,
                     double *extent, int32_t *field_count, char *field_names, int32_t *descriptors,
                     int32_t *status, size_t name_len, size_t field_name_len);
QXF_API void shpcre_(int32_t *unit, const char *name, const int32_t *shape_type,
                     const void *unused1, const void *unused2, const void *unused3, int32_t *status,
                     size_t name_len);
QXF_API void shpcls_(const int32_t *unit);
QXF_API void shpcnt_(const int32_t *unit, int32_t *count);
QXF_API void shpfsh_(const int32_t *unit);
QXF_API void shpcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API void shpren_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API void shpdel_(const char *name, int32_t *status, size_t name_len);
QXF_API void shpexi_(const char *name, int32_t *main_exists, int32_t *table_exists,
                     int32_t *index_exists, size_t name_len);

/* ---- geometry ---------------------------------------------------------------- */

QXF_API void shpseek_(const int32_t *unit, int32_t *record, double *box, int32_t *count,
                      int32_t *status);
/* shpgetgeo_: the next piece or point of the record positioned on; status
 * -1 (no piece left) comes only after the last piece of a multipoint,
 * polyline or polygon.  A point record never gives it: every read gives its
 * one point again.  Read as many pieces as the count of shpseek_ says. */
QXF_API void shpgetgeo_(const int32_t *unit, int32_t *shape_type, int32_t *count, void *record,
                        int32_t *status);
QXF_API void shpputgeo_(const int32_t *unit, const int32_t *shape_type, int32_t *part,
                        const void *record, int32_t *status);
QXF_API void shpwrtgeo_(const int32_t *unit, int32_t *status);

QXF_API void shp1hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);
QXF_API void shp3hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);
QXF_API void shp5hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);
QXF_API void shp8hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);

QXF_API void shp1getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);
QXF_API void shp3getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);
QXF_API void shp5getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);
QXF_API void shp8getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);

QXF_API void shp1putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);
QXF_API void shp3putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);
QXF_API void shp5putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);
QXF_API void shp8putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);

QXF_API void shp1wrtgeo_(const int32_t *unit, int32_t *status);
QXF_API void shp3wrtgeo_(const int32_t *unit, int32_t *status);
QXF_API void shp5wrtgeo_(const int32_t *unit, int32_t *status);
QXF_API void shp8wrtgeo_(const int32_t *unit, int32_t *status);

#ifdef __cplusplus
}
#endif

#endif
