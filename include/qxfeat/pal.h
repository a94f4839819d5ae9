/* The PAL family: the polygons of a coverage, one record per polygon, each
 * the box, the count and the triples of the arcs that bound it (see
 * qxfeat/palrec.h for the record in memory).
 *
 * Three files share the record format: the coverage's PAL file (file code
 * 11), its alternate copy the PFF file (code 29, KFILE 2) and the PAL file
 * of a region subclass (code 90, named from the coverage and the subclass).
 * Handles 201 to 260, all 60 busy is fatal ("No free handles.", tags
 * "PALOPN" and "PALCRE").  KFILE (open, create, delete): 1 the PAL file, 2
 * the PFF file, 3 the cover argument is a path (created single precision),
 * 4 on create a path in double precision, 5 and 6 further variants.  A
 * stored record is 5 + 3n words in a single-precision file (stored type
 * code 11) and 9 + 3n in a double-precision one (-11).  A read or write
 * moves the box, the count and at most 10,000 triples; the further blocks
 * of a longer record go through palrdm_ and palwtm_.  The routines with a
 * "2" before the underscore (and palexi3_, palexi4_) are the defaults
 * behind the call-table wrappers of slots 120 to 128.  The routines'
 * contracts are given where they are defined. */
#ifndef QXFEAT_PAL_H
#define QXFEAT_PAL_H

#include "qxfeat/export.h"

QXF_API void palbd_(void);
QXF_API void palopn_(int32_t *handle, const char *cover, const int32_t *iotype,
                     const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void palopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                      const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void palcre_(int32_t *handle, const char *cover, const int32_t *keep, const int32_t *kfile,
                     int32_t *status, size_t cover_len);
QXF_API void palopn3_(int32_t *handle, const char *cover, const char *subclass,
                      const int32_t *iotype, int32_t *status, size_t cover_len,
                      size_t subclass_len);
QXF_API void palcre3_(int32_t *handle, const char *cover, const char *subclass, const int32_t *keep,
                      int32_t *status, size_t cover_len, size_t subclass_len);
QXF_API void palcls_(const int32_t *handle);
QXF_API void palcls2_(const int32_t *handle);
QXF_API void palrd_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void palrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void palrdr_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void palrdr2_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void palrdm_(const int32_t *handle, const int32_t *first, void *record, int32_t *status);
QXF_API void palrdm2_(const int32_t *handle, const int32_t *first, void *record, int32_t *status);
QXF_API void palrrl_(const int32_t *handle, const int32_t *recno, int32_t *triples,
                     int32_t *status);
QXF_API void palwt_(const int32_t *handle, int32_t *recno, void *record);
QXF_API void palwtr_(const int32_t *handle, const int32_t *recno, void *record);
QXF_API void palwtm_(const int32_t *handle, const int32_t *first, void *record);
QXF_API void palrec_(const int32_t *handle, int32_t *count);
QXF_API void palrec2_(const int32_t *handle, int32_t *count);
QXF_API void palsiz_(const int32_t *handle, int32_t *size);
QXF_API void palsiz2_(const int32_t *handle, int32_t *size);
QXF_API void palnxt_(const int32_t *handle, int32_t *recno);
QXF_API void palrew_(const int32_t *handle);
QXF_API void palfsh_(const int32_t *handle);
QXF_API void paldlr_(const int32_t *handle, const int32_t *recno, int32_t *status);
QXF_API void palexi_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void palexi3_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void pffexi_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void palexi2_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                      size_t subclass_len);
QXF_API void palexi4_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                      size_t subclass_len);
QXF_API void paldel_(const char *cover, const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void paldel2_(const char *cover, const char *subclass, int32_t *status, size_t cover_len,
                      size_t subclass_len);
QXF_API void palren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len);

/* Whole records of any length through memory lists of 3-word items, and
 * the copies of PAL, PFF and region PAL files. */
QXF_API void palrdx_(const int32_t *handle, const int32_t *mode, int32_t *recno, double *box,
                     int32_t *count, const int32_t *list, int32_t *status);
QXF_API void palwtx_(const int32_t *handle, const int32_t *mode, int32_t *recno, const double *box,
                     const int32_t *count, const int32_t *list);
QXF_API void palcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API void pffcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API void palcpy2_(const char *from, const char *from_subclass, const char *to,
                      const char *to_subclass, int32_t *status, size_t from_len,
                      size_t from_subclass_len, size_t to_len, size_t to_subclass_len);

/* Value-argument twins: numbers by value, NUL-terminated strings; an open
 * or create gives the handle or its negative status, an existence test 1
 * or 0, the others the status (or 0 where the routine has none). */
QXF_API int32_t palclsC(int32_t handle);
QXF_API int32_t palrewC(int32_t handle);
QXF_API int32_t palexiC(const char *cover);
QXF_API int32_t pffexiC(const char *cover);
QXF_API int32_t palexi2C(const char *cover, const char *subclass);
QXF_API int32_t palopnC(const char *cover, int32_t iotype, int32_t kfile);
QXF_API int32_t palopn3C(const char *cover, const char *subclass, int32_t iotype);
QXF_API int32_t palcreC(const char *cover, int32_t keep, int32_t kfile);
QXF_API int32_t palcre3C(const char *cover, const char *subclass, int32_t keep);
QXF_API int32_t palrdC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t palrdrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t palrdmC(int32_t handle, int32_t first, void *record);
QXF_API int32_t palwtC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t palwtrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t palwtmC(int32_t handle, int32_t first, void *record);
QXF_API int32_t paldlrC(int32_t handle, int32_t recno);
QXF_API int32_t palrecC(int32_t handle);
QXF_API int32_t palnxtC(int32_t handle);
QXF_API int32_t paldelC(const char *cover, int32_t kfile);
QXF_API int32_t palrenC(const char *cover, int32_t kopt);
QXF_API int32_t palcpyC(const char *from, const char *to);
QXF_API int32_t pffcpyC(const char *from, const char *to);
QXF_API int32_t palcpy2C(const char *from, const char *from_subclass, const char *to,
                         const char *to_subclass);

#endif
