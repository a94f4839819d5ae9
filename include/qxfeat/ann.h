/* Annotation subclass files of a coverage and the placement of annotation
 * text along its line.
 *
 * An annotation subclass file (file code 16, named from the coverage and the
 * subclass) holds one record per annotation.  In memory an annotation is an
 * ANN record, always double precision, 8,864 bytes:
 *
 *   int32 word 1, int32 word 2, 4-byte float word 3, int32 word 4 (carried),
 *   int32 line point count n (0..520), int32 piece count, int32 text length
 *   (0..320), int32 extra point count m (abs(m) <= 5, signed),
 *   20 int16 piece starts, 20 int16 piece codes,
 *   8-byte floats text height, vertical offset, horizontal offset,
 *   320 characters of text, 5 (x, y) extra points,
 *   int32 trailing word, int32 reserved word, 520 (x, y) line points.
 *
 * Files are created in the new format (stored type code 67 single, -67
 * double); records are appended to an existing file in that file's format
 * (the old format, code 16 or any other, keeps at most 5 line points and 3
 * extra points); code 95 is refused on open.  Text is stored in the storage
 * encoding and handed over in the process code page: the writes convert the
 * caller's text and text length in place.  A subclass "*" means every
 * annotation subclass of the coverage (exists, copy, delete).
 *
 * Handles, KFILE, IOTYPE, KEEP, KOPT and statuses follow the other
 * feature-class families (featurefiles.h); the routines with a "2" before
 * the underscore are the defaults behind the call-table wrappers of the same
 * name without it (slots 88 to 96, 134 and 135).  The routines' contracts
 * are given where they are defined. */
#ifndef QXFEAT_ANN_H
#define QXFEAT_ANN_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the ANN family --------------------------------------------------------- */

QXF_API void annbd_(void);
QXF_API void annopn_(int32_t *handle, const char *cover, const char *subclass,
                     const int32_t *iotype, const int32_t *kfile, int32_t *status, size_t cover_len,
                     size_t subclass_len);
QXF_API void annopn2_(int32_t *handle, const char *cover, const char *subclass,
                      const int32_t *iotype, const int32_t *kfile, int32_t *status,
                      size_t cover_len, size_t subclass_len);
QXF_API void anncre_(int32_t *handle, const char *cover, const char *subclass, const int32_t *keep,
                     const int32_t *kfile, int32_t *status, size_t cover_len, size_t subclass_len);
QXF_API void anncls_(const int32_t *handle);
QXF_API void anncls2_(const int32_t *handle);
QXF_API void annrd_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void annrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void annrdr_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void annrdr2_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void annwt_(const int32_t *handle, int32_t *recno, void *record);
QXF_API void annwt2_(const int32_t *handle, int32_t *recno, void *record);
QXF_API void annwtr_(const int32_t *handle, const int32_t *recno, void *record);
QXF_API void annwtr2_(const int32_t *handle, const int32_t *recno, void *record);
QXF_API void anndlr_(const int32_t *handle, const int32_t *recno, int32_t *status);
QXF_API void anndlr2_(const int32_t *handle, const int32_t *recno, int32_t *status);
QXF_API void annrec_(const int32_t *handle, int32_t *count);
QXF_API void annrec2_(const int32_t *handle, int32_t *count);
QXF_API void annsiz_(const int32_t *handle, int32_t *size);
QXF_API void annsiz2_(const int32_t *handle, int32_t *size);
QXF_API void annrew_(const int32_t *handle);
QXF_API void annrew2_(const int32_t *handle);
QXF_API void annfsh_(const int32_t *handle);
QXF_API void annnxt_(const int32_t *handle, int32_t *recno);
QXF_API void annexi_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                     size_t subclass_len);
QXF_API void annexi2_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                      size_t subclass_len);
QXF_API void anncpy_(const char *from_cover, const char *from_subclass, const char *to_cover,
                     const char *to_subclass, int32_t *status, size_t from_cover_len,
                     size_t from_subclass_len, size_t to_cover_len, size_t to_subclass_len);
QXF_API void annren_(const char *cover, const char *subclass, const int32_t *kopt, int32_t *status,
                     size_t cover_len, size_t subclass_len);
QXF_API void anndel_(const char *cover, const char *subclass, const int32_t *kfile, int32_t *status,
                     size_t cover_len, size_t subclass_len);

/* ---- placement along lines ------------------------------------------------------ */

QXF_API void anngln_(const void *record, int32_t *count, double *points);
QXF_API void annflp_(const double *x, const double *y, const double *line, const int32_t *n,
                     double *out, int32_t *count);
QXF_API void annpla_(double *line, const int32_t *n, const double *x, const double *y,
                     const char *text, const int32_t *text_length, double *out, int32_t *count,
                     int32_t *status, size_t text_len);

/* ---- value-argument twins ----------------------------------------------------- */

QXF_API int32_t annclsC(int32_t handle);
QXF_API int32_t annrewC(int32_t handle);
QXF_API int32_t annexiC(const char *cover, const char *subclass);
QXF_API int32_t annopnC(const char *cover, const char *subclass, int32_t iotype, int32_t kfile);
QXF_API int32_t anncreC(const char *cover, const char *subclass, int32_t keep, int32_t kfile);
QXF_API int32_t annrdC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t annrdrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t annwtC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t annwtrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t anndlrC(int32_t handle, int32_t recno);
QXF_API int32_t annrecC(int32_t handle);
QXF_API int32_t annnxtC(int32_t handle);
QXF_API int32_t anndelC(const char *cover, const char *subclass, int32_t kfile);
QXF_API int32_t annrenC(const char *cover, const char *subclass, int32_t kopt);
QXF_API int32_t anncpyC(const char *from_cover, const char *from_subclass, const char *to_cover,
                        const char *to_subclass);
QXF_API int32_t annglnC(const void *record, int32_t *count, double *points);

#ifdef __cplusplus
}
#endif

#endif
