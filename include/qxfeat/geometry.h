/* The geometry subsystem: primitives on points and segments, segment
 * intersection and proximity queries, measures along lines and arcs, offset
 * lines, and the line operations (weeding and point reduction, clipping to a
 * box, spline resampling, significant digits, the fixed-size point lists XY_
 * and the edge tests EDGE_, which take numbers by value and work in single
 * precision).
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

/* ==== line operations: weeding, clipping, splines, significant digits, point lists ==== */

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

/* ---- polygon walkers over PAL and ARC records ---------------------------------
 * arcs and pals are the feature handles of a coverage's ARC and PAL files;
 * polygon 1 is the outside.  Records are read through palrdr_, palrdm_ and
 * arcrdr_; a read that fails ends the routine as stated (no earlier record
 * is used in its place).  Arcs of any vertex count and polygons of any
 * number of triples are read whole.  bits are bit-array handles, bit n for
 * polygon n.
 *
 * qpipal_(arcs, pals, poly, x, y): -1 when (x, y) lies inside polygon poly,
 *   islands included, by the crossing rule of pipoly_ except that a vertex
 *   level with the point counts only when its x is strictly greater; 0
 *   otherwise.  Non-fatal "Error reading PAL record" (false) or "Error
 *   reading ARC record." (the state reached so far), tag "QPIPAL".
 * grpoly_(start, pals, arcs, bits, out polys, out npolys, out status): the
 *   polygons reached breadth first from start across arcs between two real
 *   polygons, leaving out those whose bit is set (bits is only read); start
 *   first.  Status 0; -2 when the group would reach 500 polygons (polys
 *   then holds 499); a read's status when a PAL record, a continuation
 *   block or an ARC record cannot be read (npolys then not set).
 * palpol2_(pals, arcs, poly, out x, out y, out npts, maxpts, out status):
 *   the polygon as one closed ring, each island joined back at point 1; an
 *   island touching the outer ring at point 1 is rearranged so that the ring
 *   does not start there.  Arcs inside the polygon are left out.  Status 0;
 *   -1 PAL record or block not read; -2 ARC record not read; -3 more than
 *   maxpts points; -4 no triples, or a first triple of arc 0.
 * disslv1_(poly in/out, bits, out list, out nlist, arcs, pals, out status):
 *   the signed arcs of the outer boundary reached from poly along the
 *   outside; bits gets the bit of every polygon visited, poly the last one.
 *   Status -9 poly's PAL record not read; -1 poly is 1; else 0 (a later
 *   failed read ends the walk with what was found; triples of a block that
 *   cannot be read are skipped).  The walk takes at most as many steps as
 *   the arcs of the polygons it has read. */
QXF_API int32_t qpipal_(const int32_t *arcs, const int32_t *pals, const int32_t *poly,
                        const double *x, const double *y);
QXF_API void grpoly_(const int32_t *start, const int32_t *pals, const int32_t *arcs,
                     const int32_t *bits, int32_t *polys, int32_t *npolys, int32_t *status);
QXF_API void palpol2_(const int32_t *pals, const int32_t *arcs, const int32_t *poly, double *x,
                      double *y, int32_t *npts, const int32_t *maxpts, int32_t *status);
QXF_API void disslv1_(int32_t *poly, const int32_t *bits, int32_t *list, int32_t *nlist,
                      const int32_t *arcs, const int32_t *pals, int32_t *status);

/* ---- dissolving polygons ----------------------------------------------------------
 * disslv_(selection, polys, arcs_out, item, descriptor, values, arcs, pals,
 *   boxes, selected, out nrec, width): groups the polygons into regions of
 *   adjacent polygons (across arcs between two real polygons) whose values
 *   of the item are equal: dates and numbers by number, character items by
 *   their first 128 characters; a blank item makes every value equal.
 *   values is the attribute table's channel (record n for polygon n),
 *   descriptor the item's descriptor.  Starts from every polygon in turn
 *   (selected true: only those whose bit is set in selection) until a PAL
 *   record cannot be read.  Writes record 1 = [1] on the polygon channel,
 *   then per region k (record k + 1): its polygon numbers on polys, its
 *   arcs on arcs_out (rings separated by 0; arcs between two of its
 *   polygons dropped; a hole filled by a polygon of the region disappears),
 *   and its box widened by width / 2 as item k + 1 (xmin, ymin, xmax, ymax)
 *   of the memory list boxes.  nrec = 1 + the number of regions.  A read
 *   that fails inside a region closes that region with what it holds; the
 *   dissolve goes on with the next start polygon.
 * dismrg_(ring, start in/out, nb, A arc, A left, A right, m, B arc, B left,
 *   B right, mb, O arc, O left, O right, nout in/out): merges ring A (1..m,
 *   ring number `ring` of a region) with the outer ring B (1..mb) of
 *   neighbour nb, appending one or more rings to O after its nout entries
 *   (arc 0 between rings); start is where the walk of A begins.  An arc of
 *   A shared with nb that B lacks joins nothing from B. */
QXF_API void disslv_(const int32_t *selection, const int32_t *polys, const int32_t *arcs_out,
                     const char *item, const int32_t *descriptor, const int32_t *values,
                     const int32_t *arcs, const int32_t *pals, const int32_t *boxes,
                     const int32_t *selected, int32_t *nrec, const double *width,
                     size_t item_len);
QXF_API void dismrg_(const int32_t *ring, int32_t *start, const int32_t *nb, const int32_t *a_arc,
                     const int32_t *a_left, const int32_t *a_right, const int32_t *m,
                     const int32_t *b_arc, const int32_t *b_left, const int32_t *b_right,
                     const int32_t *mb, int32_t *o_arc, int32_t *o_left, int32_t *o_right,
                     int32_t *nout);

#ifdef __cplusplus
}
#endif

#endif
