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

/* Distance of (x1, y1) and (x2, y2). */
QXF_API double distan_(const double *x1, const double *y1, const double *x2, const double *y2);
/* Direction of p1 -> p2 in degrees in [0, 360): east 0, north 90; 0 when the
 * points coincide. */
QXF_API double azmuth_(const double *x1, const double *y1, const double *x2, const double *y2);
/* Turn in degrees from the direction p1 -> p2 to the direction p3 -> p4,
 * positive to the left, folded into [-180, 180] (both ends possible: a raw
 * difference of exactly +-180 stays as it is). */
QXF_API double trnang_(const double *x1, const double *y1, const double *x2, const double *y2,
                       const double *x3, const double *y3, const double *x4, const double *y4);
/* Side of (xp, yp) from the directed segment p1 -> p2: side = -1 right of it,
 * +1 left of it or on its line. */
QXF_API void lrside_(const double *x1, const double *y1, const double *x2, const double *y2,
                     const double *xp, const double *yp, int32_t *side);
/* Direction of p0 -> p2 in degrees (0 when p2 equals p0), with side = +1
 * when p2 lies counter-clockwise of the direction p0 -> p1 by less than 180
 * degrees, -1 clockwise by less than 180, 0 for the same or the opposite
 * direction or p2 equal to p0.  p1 equal to p0 counts as direction 0. */
QXF_API double aside_(const double *x0, const double *y0, const double *x1, const double *y1,
                      const double *x2, const double *y2, int32_t *side);
/* Squared distance from (xp, yp) to the segment p1-p2, with the nearest point
 * (xn, yn) and on = -1 when it lies on the segment (ends included), 0 when
 * it is the nearer end beyond the foot of the perpendicular.  A result at or
 * below 9e-18 is returned as 0 with on = -1. */
QXF_API double sdist_(const double *x1, const double *y1, const double *x2, const double *y2,
                      const double *xp, const double *yp, double *xn, double *yn, int32_t *on);
/* rect: closed 5-vertex rectangle (10 doubles). */
/* Intersection (xo, yo) of the line through p1, p2 with the line through
 * p3, p4, and status = 1 when it lies inside rect (a closed 5-vertex
 * rectangle, tested as a ring by pipoly_), else -2; the point is returned in
 * either case.  A vertical line has its first x moved by 1e-5 (as a 4-byte
 * float) in the caller's variable (x1 or x3); parallel lines divide by 1e-7
 * instead of 0, which normally puts the point far outside. */
QXF_API void resolv_(double *x1, const double *y1, const double *x2, const double *y2,
                     double *x3, const double *y3, const double *x4, const double *y4,
                     double *xo, double *yo, const double *rect, int32_t *status);
/* Area of a closed ring, not negative: only the n-1 given segments are
 * summed (the ring must repeat its first vertex); n < 2 gives 0. */
QXF_API double plarea_(const double *xy, const int32_t *n);
/* Blanket: the closed ring xy (n vertices, the last repeating the first)
 * offset by d, each vertex moved along the bisector of its corner to the
 * mitre point; positive d offsets to the left of the direction of travel.
 * Vertex n is the corner between the last and the first segment, and out
 * vertex 1 repeats out vertex n.  out receives n vertices (one for n = 1;
 * nothing for n < 1).  A vertex where the ring turns straight back (the
 * sine of the half angle 0 up to the rounding of pi, at most 1e-12) is moved
 * by d along the left normal of its incoming segment.  status is always 0. */
QXF_API void blnket_(const double *xy, const int32_t *n, const double *d, double *out,
                     int32_t *status);
/* Bounding rectangle of the ring xy (vertices 1 .. n-1; the closing vertex is
 * not used) in the frame whose x axis points at `angle` degrees, returned as
 * a closed 5-vertex rectangle in map coordinates: (xmin, ymax), (xmax, ymax),
 * (xmax, ymin), (xmin, ymin), (xmin, ymax) of the rotated frame, rotated
 * back.  The cosines and sines are held as 4-byte floats. */
QXF_API void boxplg_(const double *xy, const int32_t *n, const double *angle, double *rect);

/* ---- intersection and proximity queries ---------------------------------- */

/* Intersection of segment A (p1-p2) and segment B (p3-p4) within tol:
 * count = 0 none, 1 a single point (xa, ya), -1 an overlap from (xa, ya) to
 * (xb, yb).  All five outputs are set (0 when unused).  A crossing within
 * tol of an input end (in x and in y) is that end exactly; two horizontal
 * segments meet only when their heights agree to the machine epsilon. */
QXF_API void dcross_(const double *x1, const double *y1, const double *x2, const double *y2,
                     const double *x3, const double *y3, const double *x4, const double *y4,
                     const double *tol, double *xa, double *ya, double *xb, double *yb,
                     int32_t *count);
/* Whether (x, y) lies inside the closed ring xy of n vertices (-1 true, 0
 * false), by counting the ring's crossings of the ray towards +x.
 * Horizontal segments never count; a vertex level with the point counts
 * for the segment of which it is the upper end; a point on a non-horizontal
 * segment counts as a crossing.  n < 2 gives false. */
QXF_API int32_t pipoly_(const double *x, const double *y, const int32_t *n, const double *xy);
/* Distance from (x, y) to the line of n vertices, with the nearest segment
 * seg (the first of equal ones) and the nearest point (xn, yn) on it.  For
 * n < 2 the distance to vertex 1, seg = 0 and vertex 1 as the nearest point. */
QXF_API double pldist_(const double *x, const double *y, const int32_t *n, const double *xy,
                       int32_t *seg, double *xn, double *yn);
/* pldist_ over a line held in a memory list: vertex k is item k, its x and
 * y as two 8-byte floats.  When the first vertex cannot be fetched, seg
 * stays 0 (the caller's signal), xn and yn are left alone and the result
 * is 0.  The status of the later fetches is not examined (a failed fetch
 * repeats the vertex before). */
QXF_API double pldist2_(const double *x, const double *y, const int32_t *n, const int32_t *list,
                        int32_t *seg, double *xn, double *yn);
/* Squared distance from (x, y) to the line of n vertices, and in pct (a
 * 4-byte float) the position of the nearest point as a percentage of the
 * line's length (0 for a line of length 0).  For n < 2 the squared distance
 * to vertex 1 and pct = 0. */
QXF_API double psdist_(const double *x, const double *y, const int32_t *n, const double *xy,
                       float *pct);
/* Whether (x, y) lies within the squared distance tol2 of the line of n
 * vertices (-1 true, 0 false): for n = 1 of its one vertex; n <= 0 is false. */
QXF_API int32_t qpline_(const double *xy, const int32_t *n, const double *x, const double *y,
                        const double *tol2);
/* p, q: (x, y); box: xmin, ymin, xmax, ymax. */
/* With circle true: whether q lies within the squared distance tol2 of p.
 * With circle false: whether p lies in the closed box (xmin, ymin, xmax,
 * ymax); q and tol2 are then not used, nor box in the other mode. */
QXF_API int32_t qppnt_(const double *p, const int32_t *circle, const double *q,
                       const double *tol2, const double *box);

/* ---- measures along lines and arcs --------------------------------------- */

/* Point (x, y) at distance |d| along the line of n vertices, from vertex 1
 * forwards when d is not below 0 (so -0.0 too), from vertex n backwards
 * when d < 0; seg is the lower-numbered vertex of the segment holding it.
 * Zero-length segments are skipped; the point lies on the first segment at
 * which the walked length becomes strictly greater than |d|, so a distance
 * equal to the length up to a vertex lands at the start of the next segment.
 * At or past the far end: vertex n with seg n-1 (forwards), vertex 1 with
 * seg 1 (backwards).  n < 1 sets seg = 0 and leaves x, y alone. */
QXF_API void along_(const int32_t *n, const double *xy, const double *d, int32_t *seg, double *x,
                    double *y);
/* Position of the point of the line nearest (x, y) (by pldist_), as a
 * percentage of the line's length in pct; 0 when the line has length 0 or
 * no nearest segment was found. */
QXF_API void agppos_(const int32_t *n, const double *xy, const double *x, const double *y,
                     float *pct);
/* Point (xm, ym) halfway along the line, on segment seg: the first vertex k
 * whose running length exceeds half the total (strictly) ends that segment.
 * A line of length 0 or of one vertex gives seg = 0 and vertex n; n < 1
 * sets seg = 0 only. */
QXF_API void amidpt_(const int32_t *n, const double *xy, int32_t *seg, double *xm, double *ym);
/* seg2: x and y of the two ends of the segment holding a single point. */
/* Portion of the line between the percentages p1 and p2 of its length
 * (4-byte floats, clamped to [0, 100] as distances), walked backwards from
 * vertex n when p2 < p1.  out receives nout vertices (at most n), len
 * the portion's length.  |p2 - p1| = 100 (in 4-byte floats) copies the line
 * in walk order.  A portion of length 0 gives its point twice and, in seg2,
 * the x and y of the two ends of the segment holding it.  Points within
 * 1.7e-7 of the next at either end of a longer portion are merged. */
QXF_API void aportn_(const int32_t *n, const double *xy, const float *p1, const float *p2,
                     int32_t *nout, double *out, double *seg2, double *len);
/* z: heights, z[0] == -1.0f meaning none. */
/* The line with points inserted every `spacing` along it, counted on across
 * vertices; every input vertex stays (an inserted point within 5e-8 of the
 * next vertex is replaced by it).  spacing 0 spreads maxout - 1 - n points
 * over the total length.  Heights (z, unless z[0] is -1.0) are carried and
 * interpolated into zout.  status 0 with nout points (none for n < 1); -10
 * when maxout <= n + 2 or when the output reaches maxout points, nout then 0
 * and the points written so far left in out. */
QXF_API void arcden_(const int32_t *n, const double *xy, const float *z, const double *spacing,
                     const int32_t *maxout, double *out, int32_t *nout, float *zout,
                     int32_t *status);
/* Arc of radius r about (xc, yc) from angle a1 to a2 (radians; clockwise
 * when a1 > a2), a point every `step` of arc length (every degree when
 * step / r is 0), then the end point at a2.  status 0; 2 when maxpts points
 * are reached (npts = maxpts, the end point missing; a maxpts of 0 or less
 * writes nothing); -1 for r = 0, with the centre as the one point. */
QXF_API void genarc_(const double *a1, const double *a2, const double *r, const double *xc,
                     const double *yc, const double *step, const int32_t *maxpts, int32_t *npts,
                     double *xy, int32_t *status);
/* Arc from p1 through p2 to p3, a point every `step` of arc length, the
 * first point exactly p1 and the last exactly p3.  Points within step / 1e6
 * (in x and y) are equal: all three equal give p3 alone, p2 equal to an end
 * gives p1, p3; p1 equal to p3 gives the full circle on the diameter p1 p2,
 * counter-clockwise from p1.  Collinear points give the three points in
 * line order.  status is genarc_'s; on failure npts = 0. */
QXF_API void a3pnt_(const double *x1, const double *y1, const double *x2, const double *y2,
                    const double *x3, const double *y3, const double *step,
                    const int32_t *maxpts, int32_t *npts, double *xy, int32_t *status);

/* ---- offset lines ---------------------------------------------------------- */

/* n and xy are rewritten for a closed line of three vertices; map has n
 * entries. */
/* Offset of the line xy (n vertices) at the signed distance dist, positive
 * to the left of the direction of travel, into xyout (nout vertices, at most
 * 2n) with map(i), i = 1..n, the output vertex at which the offset of input
 * vertex i begins (negative when that vertex begins two output segments, a
 * cut or capped corner; vertices dropped take the value of the next vertex
 * that survives, those after the last one nout).
 *
 * angle is the smallest corner angle in degrees that keeps a single mitre
 * on the outer side of a turn (0 or less: 25); sharper corners are cut by
 * two points, reversals to the left capped square.  tol is the tolerance:
 * vertices within tol / 100 of their predecessor are dropped, and the
 * crossings of the offset pieces are found with tol / 100.
 *
 *   n < 2: returns at once, nothing written (not even nout).
 *   dist = 0 or |dist| < tol / 100: xyout = xy, map the identity, nout = n.
 *   two vertices: both moved by dist along the left normal (a segment
 *     shorter than tol / 100 counts as pointing along +x); map (1, 2).
 *   a closed line of three vertices (out and back) becomes, in the caller's
 *     n and xy, the two-vertex line from the midpoint of vertices 1 and 3 to
 *     vertex 2, offset as above.
 *   fewer than two vertices left after dropping: nout = 0, map untouched.
 *   every offset piece folded away: nout = 1, the first crossing found,
 *     map(i) = 1. */
QXF_API void offgen_(int32_t *n, double *xy, const double *angle, const double *dist,
                     const double *tol, double *xyout, int32_t *nout, int32_t *map);
/* Mitre point of one vertex at the signed distance dist (positive to the
 * left of the travel direction): pts holds npts = 2 or 3 vertices and the
 * point belongs to the second.  With three vertices the point lies on the
 * bisector of the corner at the mitre distance dist / sin(half the corner),
 * held at 5 dist for corners sharper than about 23 degrees; a vertex within
 * tol (in x and y) of a neighbour takes the offset of the remaining
 * direction, and a vertex coinciding with both stays itself.  With two
 * vertices the point is the second moved by dist to the left of the
 * direction from the first to the second (the second itself when they
 * coincide).  angle (radians, in (0, 2 pi]) is the direction of the move;
 * any other npts gives pts(1) and angle 0. */
QXF_API void offpnt_(const double *pts, const int32_t *npts, const double *dist,
                     const double *tol, double *point, double *angle);
/* Offset of the line xy (n vertices) at the signed distance dist, positive
 * to the left: every vertex moved to its mitre point (offpnt_ with tol),
 * the ends of an open line along the normal of their segment, a closed line
 * (n >= 4, first vertex equal to the last) mitred at its closure too.  On
 * open lines the loops up to 30 |dist| long are then removed (dloop_), and
 * vertices equal to the one before are left out.  xyout receives the new n
 * vertices (at most the old n; two equal ones when everything collapsed).
 * |dist| < mindist or n < 2 copies the line with n unchanged. */
QXF_API void offlin_(int32_t *n, const double *xy, const double *dist, const double *mindist,
                     const double *tol, double *xyout);
/* Removes from the open line xy (n vertices, n unchanged) the loops that it
 * makes by crossing itself: each loop from vertex first to vertex last
 * whose length round its crossing X is at most maxloop has all its vertices
 * set to X, smaller loops first; a loop that is longer, or that contains the
 * first vertex of a loop kept before, is kept.  tol is the tolerance of the
 * crossing test.  n < 4 does nothing; more than 5000 segments is a fatal
 * error ("Number of vertices exceeds work space (DLOOP)") and changes
 * nothing. */
QXF_API void dloop_(const int32_t *n, double *xy, const double *maxloop, const double *tol);

/* ---- value-argument twins --------------------------------------------------- */

/* genarc_ with the numbers by value; returns its status. */
QXF_API int32_t genarcC(double a1, double a2, double r, double xc, double yc, double step,
                        int32_t maxpts, int32_t *npts, double *xy);
/* dcross_ with the coordinates by value; returns count. */
QXF_API int32_t dcrossC(double x1, double y1, double x2, double y2, double x3, double y3,
                        double x4, double y4, double tol, double *xa, double *ya, double *xb,
                        double *yb, int32_t *count);
/* sdist_ with the coordinates by value; on is 1 or 0. */
QXF_API double sdistC(double x1, double y1, double x2, double y2, double xp, double yp,
                      double *xn, double *yn, int32_t *on);
/* psdist_ with the point and count by value; returns the squared distance. */
QXF_API double psdistC(double x, double y, int32_t n, const double *xy, float *pct);
/* azmuth_ with the coordinates by value. */
QXF_API double azmuthC(double x1, double y1, double x2, double y2);
/* pipoly_ with the point and count by value: 1 inside, 0 outside. */
QXF_API int32_t pipolyC(double x, double y, int32_t n, const double *xy);

/* ==== line operations: weeding, clipping, splines, significant digits, point lists ==== */

/* ---- weeding and point reduction ---------------------------------------- */

/* reduce_: Douglas-Peucker selection of the n vertices of xy.
 *   tol: a vertex is dropped only when its distance from the line through
 *        the vertices kept around it is strictly below tol; tol <= 0 is
 *        replaced, in the caller's variable, by the 4-byte float 0.005.
 *   keep (n slots): the kept vertex numbers from 1 in increasing order, the
 *        first and last vertex always among them; nkeep their count.
 *   n = 1 keeps the one vertex; n <= 0 gives nkeep 0.  No failure. */
QXF_API void reduce_(const double *xy, const int32_t *n, double *tol, int32_t *keep,
                     int32_t *nkeep);
/* dweed2_: the same selection with guarded tolerances: tol below 1e-10 is
 * taken as 5e-6 for this call (the caller's value is not changed), the base
 * counts as a line only when longer than 1e-10, and a floater is kept when
 * tol > distance + 1e-10.  keep has n slots; n = 1 keeps the one vertex,
 * n <= 0 gives nkeep 0.  No failure. */
QXF_API void dweed2_(const double *xy, const int32_t *n, const double *tol, int32_t *keep,
                     int32_t *nkeep);
/* dweed_: weeds the line xy of n vertices in place by dweed2_'s selection at
 * tolerance tol; with heights (z(1) is not -1.0) z(i) follows vertex i.  n
 * becomes the kept count (0 for n <= 0); the heights are neither read nor
 * written beyond z(1) when there are none.  No failure. */
QXF_API void dweed_(double *xy, int32_t *n, float *z, const double *tol);
/* regen_: keep list of about `target` vertices of the n-vertex line xy.
 * Starting from the two end vertices it adds, one per step, the vertex
 * farthest from the base line through vertices 1 and n, taking the next one
 * from the other side of that line (a closed line, base shorter than 1e-6:
 * the vertex farthest from vertex 1).  It stops once nkeep >= target after a
 * step, or after two steps in a row find no vertex.  keep (n slots) comes out
 * in increasing order.  n = 1 keeps the one vertex; n <= 0 gives nkeep 0. */
QXF_API void regen_(const double *xy, const int32_t *n, const int32_t *target, int32_t *keep,
                    int32_t *nkeep);
/* nweed_: reduces the line xy in place to the vertices regen_ chooses for
 * `target`; nout is their count and n is not changed.  A line of more than
 * 1024 vertices is refused with the fatal message "TOO MANY POINTS" (tag
 * NWEED), leaving xy and nout untouched. */
QXF_API void nweed_(double *xy, const int32_t *n, const int32_t *target, int32_t *nout);
/* dweedC: dweed_ with the tolerance by value; returns n after weeding. */
QXF_API int32_t dweedC(double *xy, int32_t *n, float *z, double tol);
/* dweed2C: dweed2_ with n and the tolerance by value; returns nkeep. */
QXF_API int32_t dweed2C(double *xy, int32_t n, double tol, int32_t *keep, int32_t *nkeep);

/* ---- clipping to a box (box = xmin, ymin, xmax, ymax) --------------------- */

/* clip_code: the outcode of (x, y) against box (xmin <= xmax, ymin <= ymax):
 * the or of 8 (x < xmin), 4 (x > xmax), 2 (y < ymin), 1 (y > ymax); 0 inside
 * or on an edge. */
QXF_API int32_t clip_code(double x, double y, const double *box);
/* sgclip_: the part of the segment (x1, y1)-(x2, y2) inside box (xmin <= xmax,
 * ymin <= ymax), by Cohen-Sutherland.  status -1: wholly inside, the outputs
 * are the ends unchanged; 1: clipped, the outputs are the visible part; 0:
 * wholly outside, the outputs are not written. */
QXF_API void sgclip_(const double *x1, const double *y1, const double *x2, const double *y2,
                     const double *box, double *cx1, double *cy1, double *cx2, double *cy2,
                     int32_t *status);
/* pieces: (first point number from 1, point count) per piece. */
/* boxclp_: the pieces of the polyline xy (n vertices) that lie inside box,
 * whose corners may come in any order.
 *   status -1: the line's bounding box lies inside box: nothing is copied,
 *              the caller uses the whole line.
 *   status 1:  the bounding boxes are disjoint; no pieces.
 *   status 0:  clipped: npieces pieces, pieces(2k-1), pieces(2k) the first
 *              point number in out and the point count of piece k.  A piece
 *              stays open only while the segments end inside the box, so a
 *              line that leaves and re-enters starts a new piece there.
 *   status 2:  the output is full (a new piece would make npieces reach
 *              maxpieces, or a point would make the count reach maxpts): the
 *              piece being built is dropped, the ones before it are complete.
 * So at most maxpieces - 1 pieces and maxpts - 1 points are written.  A line
 * without vertices (n <= 0) has nothing inside: status 1. */
QXF_API void boxclp_(const int32_t *n, const double *xy, const double *box,
                     const int32_t *maxpieces, const int32_t *maxpts, int32_t *npieces,
                     int32_t *pieces, double *out, int32_t *status);
/* clpbox_: the ring x, y (n vertices, closed) clipped to box (xmin <= xmax,
 * ymin <= ymax) by Liang-Barsky: one ring in xout, yout, nout points, closed
 * by repeating its first point; it runs along the box edges where the ring
 * leaves the box.  A ring enclosing the box gives the box's corners; a ring
 * wholly outside gives only turning points on the box, or nothing (nout 0).
 * The output arrays hold at most three points per edge plus one. */
QXF_API void clpbox_(const int32_t *n, const double *x, const double *y, const double *box,
                     int32_t *nout, double *xout, double *yout);
/* insert_pt_: appends (x, y) to xs, ys after point nout and counts it, unless
 * it lies within 1e-10 of the last point in both coordinates.  There is no
 * capacity check: the caller sizes the arrays. */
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

/* XY_Init: count = 0. */
QXF_API void XY_Init(XY_List *list);
/* XY_Insert: appends (x, y) unless the list is full (500 points) or the point
 * lies within 1e-6 of the last point in both coordinates (differences in
 * single precision, both tests strict).  An empty list always takes it. */
QXF_API void XY_Insert(XY_List *list, float x, float y);
/* XY_Insert_After: inserts (x, y) after position index, positions counted
 * from 0: index -1 puts it first, count - 1 last.  Ignored when the list is
 * full or index lies outside -1 .. count - 1. */
QXF_API void XY_Insert_After(XY_List *list, int32_t index, float x, float y);
/* XY_Append: appends the points of src to dst, unless together they would
 * reach 500 points (an append never fills a list completely).  src may be
 * dst. */
QXF_API void XY_Append(XY_List *dst, const XY_List *src);
/* XY_Reverse: reverses the order of the points. */
QXF_API void XY_Reverse(XY_List *list);
/* XY_Pop: removes the last point and returns it in x, y; an empty list is
 * left alone and x, y are not written. */
QXF_API void XY_Pop(XY_List *list, float *x, float *y);
/* XY_Copy: dst becomes a copy of src (count and points in use). */
QXF_API void XY_Copy(const XY_List *src, XY_List *dst);
/* XY_Translate: adds (dx, dy) to every point in use, in single precision. */
QXF_API void XY_Translate(XY_List *list, float dx, float dy);
/* XY_PtInside: 1 when (x, y) lies inside the polygon, by counting the edges
 * from point i-1 to point i that the ray towards +x crosses
 * (EDGE_RayIntersects); else 0.  No closing edge is added: the polygon must
 * be closed (last point = first point). */
QXF_API int32_t XY_PtInside(const XY_List *list, float x, float y);
/* XY_Area: area = the signed area of the closed polygon, sum of
 * (x(i-1) - x(i)) (y(i-1) + y(i)) halved, in single precision: positive
 * counter-clockwise, negative clockwise. */
QXF_API void XY_Area(const XY_List *list, float *area);
/* box: x, y, width, height. */
/* XY_ClipBox: dst = src clipped to the box (x, y, width, height: from x to
 * x + width, y to y + height) by the Liang-Barsky polygon method in single
 * precision; every point goes through XY_Insert, so near repeats are dropped
 * and dst stops taking points at 500.  No closing point is added.  src may be
 * dst. */
QXF_API void XY_ClipBox(const XY_List *src, const float *box, XY_List *dst);
/* EDGE_HorizIntersect: point = where the edge's line meets the horizontal
 * line at y, (x1 + (y - y1)(x2 - x1) / (y2 - y1), y).  A horizontal edge
 * meets it nowhere or everywhere; it gives (x1, y). */
QXF_API void EDGE_HorizIntersect(const EDGE_Record *edge, float y, EDGE_Point *point);
/* EDGE_VertIntersect: point = where the edge's line meets the vertical line
 * at x, (x, y1 + (x - x1)(y2 - y1) / (x2 - x1)).  A vertical edge gives
 * (x, y1). */
QXF_API void EDGE_VertIntersect(const EDGE_Record *edge, float x, EDGE_Point *point);
/* EDGE_PointVisible: 1 when the point lies right of the edge or on its line
 * (the cross product of the edge direction and the vector to the point,
 * positive on the left, is below 1e-6), else 0.  For a clipping polygon
 * listed clockwise this is the inside test of each edge. */
QXF_API int32_t EDGE_PointVisible(const EDGE_Record *edge, const EDGE_Point *point);
/* EDGE_RayIntersects: 1 when the ray from the point towards +x crosses the
 * edge, else 0.  Horizontal edges never count; a point level with a vertex
 * counts the edge only when that vertex is the edge's upper end, so a ray
 * through a vertex is counted once where the ring passes it and twice or not
 * at all where the ring turns there. */
QXF_API int32_t EDGE_RayIntersects(const EDGE_Record *edge, const EDGE_Point *point);

/* ---- splines --------------------------------------------------------------- */

/* spline_: resamples the line xy (n vertices) at spacing step into xyout
 * (room for max(n, nmax) vertices), nout points:
 * - n < 3 or nmax < 3: a copy of the line (nout = n; nothing for n < 1);
 * - step <= 0: a copy when nmax >= n, otherwise no output (nout 0);
 * - otherwise the first vertex, the points at distances step, 2 step, ...
 *   while the distance stays within cum(n) - step, each on its span's cubic,
 *   and the last vertex.
 * status 0, or, when the output reaches nmax points before the end, 1 - i
 * with i the first input vertex beyond the last point (1 when there is
 * none): |status| is the last input vertex at or before it, and the last
 * vertex is not appended. */
QXF_API void spline_(const int32_t *n, const double *xy, const double *step, const int32_t *nmax,
                     int32_t *nout, double *xyout, int32_t *status);
/* spldst_: cum(i) = the length of the line xy from vertex 1 to vertex i;
 * cum(1) = 0, which is written even when n < 2. */
QXF_API void spldst_(const int32_t *n, const double *xy, double *cum);
/* coef(2, 4) column by column: coef[2(k-1)] for x, coef[2(k-1)+1] for y. */
/* splcof_: the span polynomial for distance s along the line xy (n vertices,
 * cumulative lengths cum): coef(2, 4) with coef(1, k) for x and coef(2, k)
 * for y the coefficients of t^(k-1), to be evaluated at t = s - origin; the
 * span ends at spanend.  The span runs from the last vertex i1 before the
 * first vertex i2 beyond s (vertices at equal distance skipped); its cubic
 * passes through i1 and i2 with tangents from their neighbours i0 and i3.
 * s outside cum(1) .. cum(n) gives zero coefficients, origin 0 and spanend
 * cum(1); a failed reduction returns at once.  n = 2: the straight line
 * through both vertices with origin 0; n = 1: both constants cum(1). */
QXF_API void splcof_(const double *s, const int32_t *n, const double *cum, const double *xy,
                     double *coef, double *origin, double *spanend);
/* polval_: x = sum of coef(1, k) t^(k-1) and y = sum of coef(2, k) t^(k-1)
 * for k = 1 .. ncoef, by Horner's rule; ncoef <= 0 gives (0, 0). */
QXF_API void polval_(const double *t, const int32_t *ncoef, const double *coef, double *x,
                     double *y);
/* a(nr, nc) column by column. */
/* normal_: Gauss-Jordan reduction with partial pivoting of the augmented
 * matrix a(nr, nc) (column by column) in place; the solution stands in the
 * last column.  status 0 on success; -1 when nr < 1, nc < 1 or nc < nr
 * (nothing done), or when any pivot column was singular (largest pivot
 * below 1e-38; the column is left unreduced and the others are reduced) or
 * held a value that the pivot cannot scale (an infinite one). */
QXF_API void normal_(const int32_t *nr, const int32_t *nc, double *a, int32_t *status);

/* ---- significant digits ----------------------------------------------------- */

/* d_sigdig: x rounded to n significant digits: with L = log10|x|, e = n -
 * ceil(L) when L > 0, else n - floor(L) - 1, the result is
 * floor(x 10^e + 0.5) 10^-e.  x = 0 gives 0. */
QXF_API double d_sigdig(double x, int32_t n);
/* s_sigdig: d_sigdig's result as a 4-byte float. */
QXF_API float s_sigdig(double x, int32_t n);
/* dsigdg_: out = d_sigdig(x, n). */
QXF_API void dsigdg_(const double *x, const int32_t *n, double *out);
/* sdsgdg_: out = d_sigdig(x widened, n). */
QXF_API void sdsgdg_(const float *x, const int32_t *n, double *out);
/* ssigdg_: out = s_sigdig(x widened, n). */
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
/* disslv_'s arguments, all by pointer (the base-library routines named are
 * in qxbase/, which qxfeat/qxfeat.h includes):
 *   selection  a bit array (bitcre_; bit p for polygon p) of the polygons
 *              to start from; read only when selected is true (pass 0
 *              otherwise).  Never changed or freed.
 *   polys, arcs_out  channels of two variable-record files the host has
 *              created for writing (vcreat_, type 1, access 2) and closes
 *              afterwards (vclose_).  Their records are int32 words in the
 *              file's byte order: read record k with vreadr_ and convert
 *              it with swi4tn_ (count = its length, kind 1, the channel).
 *              Record 1 of arcs_out is not written.
 *   item, descriptor  the attribute item's name (blank: every value is
 *              equal, no record is read) and its five-word descriptor from
 *              the values table (tavex2_).
 *   values     the table channel of the polygon attribute table, open for
 *              reading: record n holds polygon n's values.
 *   arcs, pals feature handles of the coverage's ARC and PAL files, open
 *              for reading (arcopn_, palopn_).
 *   boxes      a memory list of 8-word items (memcre_ with 8): item k
 *              receives region k - 1's box as four 8-byte floats (memget_);
 *              item 1 is not written.  The host frees it (memdel_).
 *   selected   a logical (bit 0): start only from the polygons of the
 *              selection.
 *   nrec       out: 1 + the number of regions, so regions are records and
 *              items 2..nrec.
 *   width      an 8-byte float; each box is widened by width / 2 on every
 *              side.
 * There is no status: the end of the PAL file (or of the selection) ends
 * the dissolve. */
QXF_API void dismrg_(const int32_t *ring, int32_t *start, const int32_t *nb, const int32_t *a_arc,
                     const int32_t *a_left, const int32_t *a_right, const int32_t *m,
                     const int32_t *b_arc, const int32_t *b_left, const int32_t *b_right,
                     const int32_t *mb, int32_t *o_arc, int32_t *o_left, int32_t *o_right,
                     int32_t *nout);

#ifdef __cplusplus
}
#endif

#endif
