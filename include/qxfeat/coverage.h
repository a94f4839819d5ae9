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

/* ---- coverages: existence and class presence ----------------------------------- */

/* A coverage exists exactly when its TIC file (code 3, else 1003) exists:
 * exists -1, else 0 (ticexi_). */
QXF_API void cexist_(const char *cover, int32_t *exists, size_t cover_len);
/* Class presence of a feature class type (and subclass): -1 no coverage; 0
 * absent; 1 its files present, its attribute table not; 2 both.  Point:
 * LAB without PAL or PFF; arc: ARC (AAT); polygon: PAL or PFF (PAT); node:
 * ARC (NAT); tic and bnd: always 2; annotation: the subclass file (TAT);
 * section and route: only their table, 2 or 0; link: LNK, 1 at most;
 * region: the RXP file (PAT of the subclass); 20 GRP: the GRP file, 2 or 0;
 * any other type 0.  Reports nothing. */
QXF_API void cfcexi_(const char *cover, const int32_t *type, const char *subclass,
                     int32_t *result, size_t cover_len, size_t subclass_len);
/* The features of a class (type 0: the records of the table path): 1 LAB,
 * 2 ARC, 3 PAL, 4 the NAT or else the largest node number of the arcs (an
 * arc with node 0 stops it: "Node numbers not sequential", status 0), 5, 7,
 * 8, 12, 102, 103 the attribute table's records, 6 the annotation subclass,
 * 11 the region PAL.  Status 0, or the open's (a read's for the nodes) with
 * count 0 and a non-fatal message (tag LSLCOUNT): "Unable to open LAB
 * file." and the rest.  Another type: fatal "%1% is not a recognized
 * feature class code" (LSLCOUNT). */
QXF_API void cfcnrec_(const char *cover, const int32_t *type, const char *subclass,
                      int32_t *count, int32_t *status, size_t cover_len, size_t subclass_len);
/* -1 when the path is a directory whose tavo directory has the directory
 * file of owner VEK, else 0. */
QXF_API void wrkexi_(const char *path, int32_t *result, size_t path_len);
/* 1 the coverage's polygon attribute table carries the storage-manager
 * marker, 0 not, -1 no such table, -3 the directory file cannot be read. */
QXF_API void cov_is_zxp_(const char *cover, int32_t *result, size_t cover_len);

/* Value-argument entries: cexistC 1 or 0; cfcexiC and cov_is_zxpC the
 * result; cfcnrecC the status when negative, else the count; ctypeC the
 * precision through the pointer; copenC the channel, or the negative
 * status; centryC the type, the subclass NUL-terminated in the caller's 128
 * bytes (at most 127 characters; a longer one is skipped with a warning),
 * the found code through the pointer; cvalC the value of cval_. */
QXF_API int32_t cexistC(const char *cover);
QXF_API int32_t cfcexiC(const char *cover, int32_t type, const char *subclass);
QXF_API int32_t cfcnrecC(const char *cover, int32_t type, const char *subclass);
QXF_API int32_t cov_is_zxpC(const char *cover);
QXF_API void ctypeC(const char *cover, int32_t *precision);
QXF_API int32_t copenC(const char *cover, int32_t filter);
QXF_API int32_t centryC(int32_t channel, char *subclass, int32_t *found);
QXF_API void ccloseC(int32_t channel);
QXF_API void c32bitC(void);
QXF_API void c64bitC(void);
QXF_API void cmode1C(const char *cover);
QXF_API void cmodecC(const char *cover);
QXF_API int32_t cvalC(int32_t kinfo);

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
