/* Coverage management: boxes, the coverage's table set.
 *
 * A box is four doubles xmin, ymin, xmax, ymax; it is valid when
 * xmax >= xmin and ymax >= ymin, and every test is on closed intervals.  The
 * empty box (9.999e35, 9.999e35, -9.999e35, -9.999e35) is inverted so that a
 * union with any valid box yields that box.  Routines ending in "_" take every
 * argument by pointer (logicals -1 true, 0 false); the "C" twins take the
 * numbers named below by value and return the result as an int32. */
#ifndef QXFEAT_COVERAGE_H
#define QXFEAT_COVERAGE_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- box arithmetic ---------------------------------------------------------- */

QXF_API void boxemp_(double *box);
QXF_API void boxmax_(const double *a, double *b);
QXF_API void maxbx2_(const double *a, double *b);
QXF_API void maxbox_(const double *a, const double *b, double *c);
QXF_API void boxmin_(const double *a, double *b);
QXF_API void boxint_(const double *a, const double *b, double *c, int32_t *status);
QXF_API void boxcmp_(const double *a, const double *b, int32_t *relation);
QXF_API void boxsca_(const double *box, const double *factor, double *out);
QXF_API void boxfd2_(const double *xy, const int32_t *n, double *box);
QXF_API void boxfnd_(const double *x, const double *y, const int32_t *n, double *box);
QXF_API int32_t inbox_(const double *box, const double *x, const double *y);
QXF_API void boxin_(const int32_t *n, const double *x, const double *y, const double *box,
                    int32_t *result);

QXF_API void boxempC(double *box);
QXF_API void boxmaxC(const double *a, double *b);
QXF_API void boxminC(const double *a, double *b);
QXF_API void maxbx2C(const double *a, double *b);
QXF_API void maxboxC(const double *a, const double *b, double *c);
QXF_API int32_t boxintC(const double *a, const double *b, double *c);
QXF_API int32_t boxcmpC(const double *a, const double *b);
QXF_API void boxscaC(const double *box, double factor, double *out);
QXF_API void boxfd2C(const double *xy, int32_t n, double *box);
QXF_API void boxfndC(const double *x, const double *y, int32_t n, double *box);
QXF_API int32_t inboxC(const double *box, const double *x, const double *y);
QXF_API int32_t boxinC(const int32_t *n, const double *x, const double *y, const double *box);

/* ---- coverage: the tavo directory of a new coverage ------------------------- */

/* Makes sure the coverage's workspace has a tavo directory and the
 * directory file of owner "vek"; status 0, else -1. */
QXF_API void creift_(const char *cover, int32_t *status, size_t cover_len);

/* ---- the coverage's table set ---------------------------------------------------- */

/* Points the external table (name, 32) of the tavo directory and owner at
 * the data path: record 1 of the table's own data file, 80 bytes, becomes
 * the path relative to the tavo directory.  Status 0; -1 when the directory
 * file cannot be opened, the table is not there, it is not external (no
 * "XX" mark), it carries the storage-manager marker while the override is
 * off, the relative path is longer than 80 characters, or its own data
 * file cannot be opened or written (nothing is written in the first
 * cases). */
QXF_API void rextrn_(const char *table, const char *path, const char *tavo_dir,
                     const char *owner, int32_t *status, size_t table_len, size_t path_len,
                     size_t tavo_dir_len, size_t owner_len);

#ifdef __cplusplus
}
#endif

#endif
