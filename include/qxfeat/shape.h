/* Exchange files: shapefiles (main file ".shp" with its index ".shx", the
 * attribute table ".dbf", an optional spatial index ".sbn").
 *
 * A shapefile is reached through one of two shapefile units, 1 and 2.  A
 * unit opened with shpopn_ reads; a unit made with shpcre_ writes, and its
 * header (version 1000, shape type, the extent reached) is written again at
 * shpcls_.  Shape types: 1 point, 3 polyline, 5 polygon, 8 multipoint.
 *
 * Shapes travel as the coverage records of the feature-class files
 * (featurefiles.h): points and multipoint members as LAB records (14
 * words: int32 number, int32 0, x, y and four 8-byte floats), polyline and
 * polygon pieces as ARC records (six int32, then n pairs of 8-byte floats;
 * room for 500 points).  A part longer than an ARC record is read as a
 * chain of pieces that share their end points; a polygon piece that
 * continues the one before carries a negative piece number.
 *
 * Routines ending in "_" take every argument by pointer; each text argument
 * is a blank-padded field whose length follows the visible arguments (for
 * the field names of shpopn_ the length of one name); a logical is -1
 * true, 0 false.  A box or extent is xmin, ymin, xmax, ymax; the empty one
 * is (9989999616, 9989999616, -9989999616, -9989999616). */
#ifndef QXFEAT_SHAPE_H
#define QXFEAT_SHAPE_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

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
