/* Planar geometry of the geometry subsystem: primitives on points and
 * segments, segment intersection and proximity queries, measures along lines
 * and arcs, and offset lines.
 *
 * Coordinate arrays are interleaved x, y pairs of doubles, vertex k (from 1)
 * at positions 2k-2 and 2k-1, with the count passed apart; a closed ring
 * repeats its first vertex as its last.  Angles are degrees counter-clockwise
 * from +x unless a routine says radians.  Routines ending in "_" take every
 * argument by pointer and return logicals as -1 true, 0 false; the "C" twins
 * take numbers by value and return logicals as 1 or 0.  Side codes are +1
 * left of a directed segment, -1 right, 0 on its line.
 *
 * None of these routines keeps state between calls. */
#ifndef QXFEAT_GEOMETRY_H
#define QXFEAT_GEOMETRY_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- planar primitives ---------------------------------------------------- */

QXF_API double distan_(const double *x1, const double *y1, const double *x2, const double *y2);
QXF_API double azmuth_(const double *x1, const double *y1, const double *x2, const double *y2);
QXF_API double trnang_(const double *x1, const double *y1, const double *x2, const double *y2,
                       const double *x3, const double *y3, const double *x4, const double *y4);
QXF_API void lrside_(const double *x1, const double *y1, const double *x2, const double *y2,
                     const double *xp, const double *yp, int32_t *side);
QXF_API double aside_(const double *x0, const double *y0, const double *x1, const double *y1,
                      const double *x2, const double *y2, int32_t *side);
/* Squared distance from (xp, yp) to the segment; nearest point and on-segment
 * logical out. */
QXF_API double sdist_(const double *x1, const double *y1, const double *x2, const double *y2,
                      const double *xp, const double *yp, double *xn, double *yn, int32_t *on);
/* rect: closed 5-vertex rectangle (10 doubles). */
QXF_API void resolv_(double *x1, const double *y1, const double *x2, const double *y2,
                     double *x3, const double *y3, const double *x4, const double *y4,
                     double *xo, double *yo, const double *rect, int32_t *status);
QXF_API double plarea_(const double *xy, const int32_t *n);
QXF_API void blnket_(const double *xy, const int32_t *n, const double *d, double *out,
                     int32_t *status);
QXF_API void boxplg_(const double *xy, const int32_t *n, const double *angle, double *rect);

/* ---- intersection and proximity queries ---------------------------------- */

QXF_API void dcross_(const double *x1, const double *y1, const double *x2, const double *y2,
                     const double *x3, const double *y3, const double *x4, const double *y4,
                     const double *tol, double *xa, double *ya, double *xb, double *yb,
                     int32_t *count);
QXF_API int32_t pipoly_(const double *x, const double *y, const int32_t *n, const double *xy);
QXF_API double pldist_(const double *x, const double *y, const int32_t *n, const double *xy,
                       int32_t *seg, double *xn, double *yn);
/* As pldist_, vertex k fetched as item k (x, y as two doubles) of the
 * memory list `list`. */
QXF_API double pldist2_(const double *x, const double *y, const int32_t *n, const int32_t *list,
                        int32_t *seg, double *xn, double *yn);
QXF_API double psdist_(const double *x, const double *y, const int32_t *n, const double *xy,
                       float *pct);
QXF_API int32_t qpline_(const double *xy, const int32_t *n, const double *x, const double *y,
                        const double *tol2);
/* p, q: (x, y); box: xmin, ymin, xmax, ymax. */
QXF_API int32_t qppnt_(const double *p, const int32_t *circle, const double *q,
                       const double *tol2, const double *box);

/* ---- measures along lines and arcs --------------------------------------- */

QXF_API void along_(const int32_t *n, const double *xy, const double *d, int32_t *seg, double *x,
                    double *y);
QXF_API void agppos_(const int32_t *n, const double *xy, const double *x, const double *y,
                     float *pct);
QXF_API void amidpt_(const int32_t *n, const double *xy, int32_t *seg, double *xm, double *ym);
/* seg2: x and y of the two ends of the segment holding a single point. */
QXF_API void aportn_(const int32_t *n, const double *xy, const float *p1, const float *p2,
                     int32_t *nout, double *out, double *seg2, double *len);
/* z: heights, z[0] == -1.0f meaning none. */
QXF_API void arcden_(const int32_t *n, const double *xy, const float *z, const double *spacing,
                     const int32_t *maxout, double *out, int32_t *nout, float *zout,
                     int32_t *status);
QXF_API void genarc_(const double *a1, const double *a2, const double *r, const double *xc,
                     const double *yc, const double *step, const int32_t *maxpts, int32_t *npts,
                     double *xy, int32_t *status);
QXF_API void a3pnt_(const double *x1, const double *y1, const double *x2, const double *y2,
                    const double *x3, const double *y3, const double *step,
                    const int32_t *maxpts, int32_t *npts, double *xy, int32_t *status);

/* ---- offset lines ---------------------------------------------------------- */

/* n and xy are rewritten for a closed line of three vertices; map has n
 * entries. */
QXF_API void offgen_(int32_t *n, double *xy, const double *angle, const double *dist,
                     const double *tol, double *xyout, int32_t *nout, int32_t *map);
QXF_API void offpnt_(const double *pts, const int32_t *npts, const double *dist,
                     const double *tol, double *point, double *angle);
QXF_API void offlin_(int32_t *n, const double *xy, const double *dist, const double *mindist,
                     const double *tol, double *xyout);
QXF_API void dloop_(const int32_t *n, double *xy, const double *maxloop, const double *tol);

/* ---- value-argument twins --------------------------------------------------- */

QXF_API int32_t genarcC(double a1, double a2, double r, double xc, double yc, double step,
                        int32_t maxpts, int32_t *npts, double *xy);
QXF_API int32_t dcrossC(double x1, double y1, double x2, double y2, double x3, double y3,
                        double x4, double y4, double tol, double *xa, double *ya, double *xb,
                        double *yb, int32_t *count);
QXF_API double sdistC(double x1, double y1, double x2, double y2, double xp, double yp,
                      double *xn, double *yn, int32_t *on);
QXF_API double psdistC(double x, double y, int32_t n, const double *xy, float *pct);
QXF_API double azmuthC(double x1, double y1, double x2, double y2);
QXF_API int32_t pipolyC(double x, double y, int32_t n, const double *xy);

#ifdef __cplusplus
}
#endif

#endif
