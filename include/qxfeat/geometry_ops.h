/* Line operations of the geometry subsystem: weeding and point reduction,
 * clipping to a box, spline resampling, significant digits, the fixed-size
 * point lists (XY_) and the edge tests (EDGE_).
 *
 * Coordinate arrays are interleaved x, y pairs of doubles, vertex k (from 1)
 * at positions 2k-2 and 2k-1, with the count passed apart.  Routines ending
 * in "_" take every argument by pointer; logicals there are -1 true and 0
 * false.  The XY_ and EDGE_ routines take numbers by value and records by
 * address and work in single precision. */
#ifndef QXFEAT_GEOMETRY_OPS_H
#define QXFEAT_GEOMETRY_OPS_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- weeding and point reduction ---------------------------------------- */

QXF_API void reduce_(const double *xy, const int32_t *n, double *tol, int32_t *keep,
                     int32_t *nkeep);
QXF_API void dweed2_(const double *xy, const int32_t *n, const double *tol, int32_t *keep,
                     int32_t *nkeep);
QXF_API void dweed_(double *xy, int32_t *n, float *z, const double *tol);
QXF_API void regen_(const double *xy, const int32_t *n, const int32_t *target, int32_t *keep,
                    int32_t *nkeep);
QXF_API void nweed_(double *xy, const int32_t *n, const int32_t *target, int32_t *nout);
QXF_API int32_t dweedC(double *xy, int32_t *n, float *z, double tol);
QXF_API int32_t dweed2C(double *xy, int32_t n, double tol, int32_t *keep, int32_t *nkeep);

/* ---- clipping to a box (box = xmin, ymin, xmax, ymax) --------------------- */

QXF_API int32_t clip_code(double x, double y, const double *box);
QXF_API void sgclip_(const double *x1, const double *y1, const double *x2, const double *y2,
                     const double *box, double *cx1, double *cy1, double *cx2, double *cy2,
                     int32_t *status);
/* pieces: (first point number from 1, point count) per piece. */
QXF_API void boxclp_(const int32_t *n, const double *xy, const double *box,
                     const int32_t *maxpieces, const int32_t *maxpts, int32_t *npieces,
                     int32_t *pieces, double *out, int32_t *status);
QXF_API void clpbox_(const int32_t *n, const double *x, const double *y, const double *box,
                     int32_t *nout, double *xout, double *yout);
QXF_API void insert_pt_(double x, double y, int32_t *nout, double *xs, double *ys);

/* ---- point lists and edge tests ------------------------------------------- */

enum { XY_LIST_CAPACITY = 500 };

typedef struct XY_List {
  int32_t count;             /* points in use */
  float x[XY_LIST_CAPACITY]; /* x of points 1 .. count */
  float y[XY_LIST_CAPACITY]; /* y, parallel to x */
} XY_List;

/* A directed segment from (x1, y1) to (x2, y2). */
typedef struct EDGE_Record {
  float x1, y1, x2, y2;
} EDGE_Record;

typedef struct EDGE_Point {
  float x, y;
} EDGE_Point;

QXF_API void XY_Init(XY_List *list);
QXF_API void XY_Insert(XY_List *list, float x, float y);
QXF_API void XY_Insert_After(XY_List *list, int32_t index, float x, float y);
QXF_API void XY_Append(XY_List *dst, const XY_List *src);
QXF_API void XY_Reverse(XY_List *list);
QXF_API void XY_Pop(XY_List *list, float *x, float *y);
QXF_API void XY_Copy(const XY_List *src, XY_List *dst);
QXF_API void XY_Translate(XY_List *list, float dx, float dy);
QXF_API int32_t XY_PtInside(const XY_List *list, float x, float y);
QXF_API void XY_Area(const XY_List *list, float *area);
/* box: x, y, width, height. */
QXF_API void XY_ClipBox(const XY_List *src, const float *box, XY_List *dst);
QXF_API void EDGE_HorizIntersect(const EDGE_Record *edge, float y, EDGE_Point *point);
QXF_API void EDGE_VertIntersect(const EDGE_Record *edge, float x, EDGE_Point *point);
QXF_API int32_t EDGE_PointVisible(const EDGE_Record *edge, const EDGE_Point *point);
QXF_API int32_t EDGE_RayIntersects(const EDGE_Record *edge, const EDGE_Point *point);

/* ---- splines --------------------------------------------------------------- */

QXF_API void spline_(const int32_t *n, const double *xy, const double *step, const int32_t *nmax,
                     int32_t *nout, double *xyout, int32_t *status);
QXF_API void spldst_(const int32_t *n, const double *xy, double *cum);
/* coef(2, 4) column by column: coef[2(k-1)] for x, coef[2(k-1)+1] for y. */
QXF_API void splcof_(const double *s, const int32_t *n, const double *cum, const double *xy,
                     double *coef, double *origin, double *spanend);
QXF_API void polval_(const double *t, const int32_t *ncoef, const double *coef, double *x,
                     double *y);
/* a(nr, nc) column by column. */
QXF_API void normal_(const int32_t *nr, const int32_t *nc, double *a, int32_t *status);

/* ---- significant digits ----------------------------------------------------- */

QXF_API double d_sigdig(double x, int32_t n);
QXF_API float s_sigdig(double x, int32_t n);
QXF_API void dsigdg_(const double *x, const int32_t *n, double *out);
QXF_API void sdsgdg_(const float *x, const int32_t *n, double *out);
QXF_API void ssigdg_(const float *x, const int32_t *n, float *out);

#ifdef __cplusplus
}
#endif

#endif
