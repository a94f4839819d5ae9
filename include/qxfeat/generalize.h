/* Cartographic generalisation: the shared ring routines of the polygon join
 * and the building-outline simplifications, building rings and their
 * statistics, curved runs, squaring, corner replacement and edge shift, the
 * simplification of bends in lines with its two bend measures, the two
 * building-outline simplifications, and the join of neighbouring polygons.
 *
 * Every routine here takes all its arguments by pointer and has no
 * value-argument twin.  Counts, indices, modes and tags are int32;
 * coordinates, distances and angles are 8-byte floats.  Logicals are -1
 * (true) and 0 (false).  Angles are degrees counter-clockwise from +x.
 *
 * Coordinate arrays: x, y pairs, point k (from 1) at positions 2k-2 and
 * 2k-1; a closed ring repeats point 1 as point n.
 *
 * Point lists: qxbase memory lists (memcre_) whose items begin with x and y
 * as two 8-byte floats; the creator chooses the item size (at least 4
 * words).  Words after x and y move with the point wherever a routine moves
 * items within a list, and are written 0 where a routine makes a point from
 * coordinates.  A ring in a point list is closed: item n equals item 1.
 * Tagged point lists have at least 5 words per item: x, y and an int32 tag.
 *
 * Box: xmin, ymin, xmax, ymax.  Box ring: the closed five-point ring
 * (xmin, ymin), (xmin, ymax), (xmax, ymax), (xmax, ymin), (xmin, ymin).
 *
 * Building ring: a closed coordinate array of n points whose point 1 and
 * point n, the seam point, lie at the midpoint of the closing edge (corner
 * n-1 to corner 2); the corners are points 2..n-1, so a ring of four corners
 * has n = 6.  Ring statistics: three arrays of n 8-byte floats, len, dir and
 * turn, filled by rngsta_ (see there).
 *
 * None of these routines keeps state between calls. */
#ifndef QXFEAT_GENERALIZE_H
#define QXFEAT_GENERALIZE_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- shared ring routines -------------------------------------------------- */

/* Distance of point P from the infinite line through A and B:
 * |distance(P, A) x sin(t1 - t2)| with t1 the direction A->P and t2 the
 * direction A->B.  A = B gives |py - ay|. */
QXF_API double displn_(const double *px, const double *py, const double *ax, const double *ay,
                       const double *bx, const double *by);

/* angle out: the acute angle in degrees, 0..90, between the line through
 * points 1 and 2 and the line through points 3 and 4. */
QXF_API void lnangl_(const double *x1, const double *y1, const double *x2, const double *y2,
                     const double *x3, const double *y3, const double *x4, const double *y4,
                     double *angle);

/* ring out (10 doubles): the box ring of the union of box1 and box2.  The
 * union starts from the 4-byte float extremes +-1.0E38, so extents beyond
 * them are clamped to +-9.999999680285692E37. */
QXF_API void unibox_(const double *box1, const double *box2, double *ring);

/* Reverses the order of the n points of xy in place; the middle point of an
 * odd n stays.  n below 2 changes nothing. */
QXF_API void flipxy_(double *xy, const int32_t *n);

/* Copies points i2 down to i1 of xy into out(1..n) and into items 1..n of
 * the point list `list`; n out = i2 - i1 + 1.  The fourth argument is not
 * read.  i2 < i1 copies nothing and gives n = i2 - i1 + 1 (0 or negative).
 * i1 below 1 changes nothing (n included).  out holds n points. */
QXF_API void flipcp_(const int32_t *i1, const int32_t *i2, const double *xy, const void *a4,
                     const int32_t *list, double *out, int32_t *n);

/* Restarts the closed ring of n items of a point list at its item k: items
 * k..n-1, then 1..k-1, then the new item 1 again as item n.  Whole items
 * move.  k = 1 and k = n only re-close the ring.  k outside 1..n or n below
 * 2 changes nothing. */
QXF_API void cpshif_(const int32_t *list, const int32_t *n, const int32_t *k);

/* k out: the number of the item with the largest y among items 1..n of a
 * point list (the first of equal ones); 1 for n below 1. */
QXF_API void fndyma_(const int32_t *list, const int32_t *n, int32_t *k);

/* Whether (x, y) lies inside the closed ring of n items of a point list, by
 * a ray towards -y: an edge counts when x lies strictly between its end x
 * values and its ordinate at x is strictly below y.  -1 inside, 0 outside. */
QXF_API int32_t qpibuf_(const double *x, const double *y, const int32_t *list, const int32_t *n);

/* Reads the ring of a polygon.  Record recno of the variable-record file on
 * channel chan holds the polygon's arc numbers (int32, negative: the arc
 * runs backwards, 0: skipped); the arcs come from the ARC file handle
 * arcfile (arcrdr_).  Each arc gives its vertices without its last one,
 * except the arc of the record's last entry, which gives all of them.
 *   mode 1: the points are stored as items 1..n of the point list.
 *   mode 2: the ring is reduced at tol / 100 (a ring of exactly 5 points is
 *           kept as it is); when more than 5 points remain and the first and
 *           last edges differ by less than 2 degrees, point 1 is dropped and
 *           the ring re-closed; the points are stored as items 1..n.
 *   other:  nothing is stored; n is the number of points.
 * n out: the number of points.  A record that cannot be read gives n = 0
 * and stores nothing; an arc that cannot be read gives no points.  Arcs and
 * records of any length are read. */
QXF_API void rdpoly_(const int32_t *mode, const double *tol, const int32_t *chan,
                     const int32_t *recno, const int32_t *arcfile, const int32_t *list,
                     int32_t *n);

/* Writes to the tagged point list `out` the offset of the closed ring of n
 * items of the point list `list`, at distance d to the left of the
 * direction of travel (mitred, the offset at a corner capped at 1.5 d),
 * kept where it meets the window box (4 doubles).  The offset points come
 * in runs: a point with tag k starts an offset edge of ring edge k -> k+1
 * that meets the window; a point with tag 0 only closes a run.  nout out:
 * items written (items 1..nout).  status is set to 0.  n below 2 writes
 * nothing. */
QXF_API void blnkt1_(const int32_t *list, const int32_t *n, const double *d, const int32_t *out,
                     const double *window, int32_t *nout, int32_t *status);

/* ---- building rings and their statistics ----------------------------------- */

/* Sets the seam point (points 1 and n) to the midpoint of points 2 and n-1
 * and fills the ring statistics (arrays of n):
 *   len(i)  length of the edge i -> i+1, i = 2..n-2; len(1), len(n-1) and
 *           len(n) the full length of the closing edge;
 *   dir(i)  direction of the edge i -> i+1 in (-180, 180]; dir(1) and
 *           dir(n-1) the halves of the closing edge, dir(n) = dir(1);
 *   turn(i) dir(i) - dir(i-1) folded once into [-180, 180] (positive to the
 *           left), i = 2..n-1; turn(1) = turn(n) = 0.
 * n below 4 changes nothing. */
QXF_API void rngsta_(double *xy, const int32_t *n, double *len, double *dir, double *turn);

/* Restarts the building ring at corner k (2..n-1): afterwards the seam point
 * lies in the middle of the edge that began at corner k, point 2 is the old
 * corner k+1 and point n-1 the old corner k.  The statistics are not
 * touched.  k outside 2..n-1 changes nothing. */
QXF_API void rngrst_(double *xy, const int32_t *n, const int32_t *k);

/* out (5 points): the rectangle of the closed 5-point ring box (points 1..4
 * read) scaled by f about the midpoint of its corners 1 and 3 and moved so
 * that this midpoint lies at (xc, yc); out(5) = out(1). */
QXF_API void boxscl_(const double *box, const double *xc, const double *yc, const double *f,
                     double *out);

/* cx, cy out: the centroid of the closed ring xy(1..n), whatever its
 * orientation.  A ring of zero area leaves cx and cy unchanged. */
QXF_API void plcent_(const double *xy, const int32_t *n, double *cx, double *cy);

/* ---- curved runs and squaring ----------------------------------------------- */

/* Marks the curved runs of a building ring in the qxbase bit array `marks`
 * (bits 1..n): runs of three or more consecutive edges shorter than tol
 * whose end turns are both below 40 degrees get bit 0 at every corner from
 * the start of the first piece to the end of the last; every other corner
 * bit 1.  The scan passes the seam, so a run across it is seen whole.
 * hascurves out: -1 when a run of three or more was closed; allcurved out:
 * -1 when every step of the scan was part of one run.  len and turn are the
 * ring statistics; xy, angtol and maindir are not read. */
QXF_API void otgcrv_(const double *xy, const int32_t *n, const double *angtol, const double *tol,
                     const int32_t *marks, const double *maindir, const double *len,
                     const double *turn, int32_t *hascurves, int32_t *allcurved);

/* Squares the edges i -> i+1 (i = 2..n-2) of a building ring to the nearest
 * multiple of 90 degrees from maindir, turning them about their midpoints,
 * when bit i of marks is 1, both end turns exceed 20 degrees, the start turn
 * is within 50 degrees of a right angle and the ends move by less than the
 * 4-byte 0.05 tol.  The two end corners are re-found on the neighbouring
 * edges' lines; a corner moves only when the intersection lies inside the
 * 5-point ring blanket and nearer to it than len(i).  len, dir, turn: the
 * statistics computed before the call (not refreshed); angtol is not read.
 * Recompute the statistics with rngsta_ afterwards. */
QXF_API void otgsqr_(double *xy, const int32_t *n, const double *angtol, const double *tol,
                     const int32_t *marks, const double *maindir, const double *blanket,
                     const double *len, const double *dir, const double *turn);

/* ---- corner replacement and edge shift -------------------------------------- */

/* Replaces the corners between edge i1 and edge i2 by the intersection of
 * the two edges' lines.  Edge A runs from point i1 (n-1+i1 for i1 below 1)
 * to the next point; edge B from point i2 (wrapping past n) to the next.
 * On success point i2 moves to the intersection, i2 becomes n + i2 when it
 * was below i1, the keep marks (qxbase bit array, 0 = remove) of corners
 * i1+1..i2-1 from 1 on are cleared, and for i1 below 1 point n's too.
 * blanket: closed 5-point ring the intersection must lie in; cpoly: the
 * constraint polygon of ncons points (ncons <= 0: none), which it must lie
 * outside.  status, in the order of precedence: -2 the intersection lies
 * inside the constraint polygon; -1 the lines meet outside the blanket or
 * not at all, or i1 outside 2-n..n-1 or i2 outside 1..n; 0 done.  On a
 * failure nothing changes. */
QXF_API void otgext_(double *xy, const int32_t *n, const int32_t *marks, const int32_t *i1,
                     int32_t *i2, const double *blanket, const double *cpoly,
                     const int32_t *ncons, int32_t *status);

/* Replaces the run of edges between edge i1 (i1 = 0: edge n-2) and edge i2
 * by one edge on the line through (px, py) with direction ang (degrees) and
 * slope tan(ang).  A slope of exactly 0 is replaced by the 4-byte 1e-5
 * (9.999999747378752e-06) in the caller's variable.  On success point i2-1
 * and point i2 move to the line's intersections with edge i1 and edge i2,
 * and the keep marks of corners i1+1..i2-2 are cleared.  When the run passes
 * the seam (i1 = 0 or n-2) the marks of points 1..i2-2 are cleared, point
 * n-1 takes the first new corner and points i2-1 and n the midpoint of the
 * two new corners (the new seam point after compaction).  Both corners must
 * lie inside the blanket and outside the constraint polygon (ncons <= 0:
 * none).  status: -2 the first new corner lies inside the constraint
 * polygon; 0 otherwise, done or unchanged (a corner outside the blanket, the
 * second corner inside the constraint polygon, i1 outside 0..n-1 or i2
 * outside 2..n-1).  Unchanged also means the slope was not replaced. */
QXF_API void otgshf_(double *xy, const int32_t *n, const int32_t *marks, const double *px,
                     const double *py, const double *ang, double *slope, const int32_t *i1,
                     const int32_t *i2, const double *blanket, const double *cpoly,
                     const int32_t *ncons, int32_t *status);

/* ---- bend simplification ----------------------------------------------------- */

/* Simplifies the open line xy of n vertices in place by removing whole bends
 * (stretches whose significant turns, above 0.1 degree, all go one way) that
 * are small against tol: a bend's size index is its area, adjusted by its
 * compactness, over the area of a half-disc of diameter tol; in passes 0..100
 * the bends whose index is a local minimum below 0.5 (pass 0) or 1.0 (later
 * passes) lose their interior vertices, the first and last bend of several
 * counting five times.  A line of one bend below 1.0 becomes its two end
 * points.  Then the bends beside bends turning more than 200 degrees are
 * drawn apart where one runs into a zone tol/2 wide along the other, and
 * sharp zigzags (both turns above 75 degrees, segment below 0.3 tol) at bend
 * starts are smoothed.  The first and last vertex never move.
 * nout out: the vertex count of the result, in xy(1..nout); vertices after
 * nout are left unspecified.  n = 2, n < 2, a tol of 0 (or so small that the
 * reference area vanishes) or NaN: the line is unchanged and nout = n.
 * No status. */
QXF_API void redbnd_(double *xy, const int32_t *n, const double *tol, int32_t *nout);

/* Measures the bend of vertices i1..i2 of xy (4-byte float results):
 * area    the signed area between the bend and its base (positive clockwise;
 *         exactly 0 becomes 1e-6);
 * length  along the line; base  the chord from vertex i1 to vertex i2;
 * cmp     |area| against the area of a circle of the same perimeter
 *         (length + base): 1 for a circle, about 0.7467 for a half-disc.
 * i2 <= i1 gives area 1e-6 and length, base and cmp 0. */
QXF_API void bndatt_(const int32_t *i1, const int32_t *i2, const double *xy, float *area,
                     float *length, float *base, float *cmp);

/* Tests the bend s2..e2 of the line xy (the tested bend) against the zone of
 * half-width par(1) along the bend s1..e1 (the buffered bend), on its left
 * when ts > 0 and its right otherwise, with mitred corners.  turn, length,
 * direction: the line's turn at each vertex, segment lengths and segment
 * directions (degrees), 4-byte float tables indexed from 1 (turn needs an
 * entry for every vertex of the tested bend).  Out: a, b the first and last
 * vertex of the intruding run, trimmed to vertices turning against the sense
 * of ts (turn below 0 for ts >= 0, above 0 for ts < 0); a = -1 when there is
 * none, and then b and the points are not written.  (px, py): where the line
 * enters the zone before the run (stepping back by par(1)/2 from vertex a;
 * vertex a itself when a = s2); (qx, qy): where it leaves it after the run.
 * e1 <= s1 or e2 < s2 gives a = -1.  The line is not changed. */
QXF_API void cnflic_(const float *ts, const float *turn, const int32_t *s1, const int32_t *e1,
                     const int32_t *s2, const int32_t *e2, const double *xy,
                     const float *length, const float *direction, const float *par,
                     int32_t *a, int32_t *b, double *px, double *py, double *qx, double *qy);

/* ---- building-outline simplification, first form ----------------------------- */

/* Simplifies the closed outline xy of n points (point n = point 1) of one
 * building in place: steps, notches and bumps of about tol are removed (all
 * rules count whole edge units, see bldseg_), the sides are rebuilt as runs
 * meeting at corners, the ring is restarted on its longest edge with its
 * seam point in that edge's middle (a building ring), squared to its main
 * orientation and its cut corners and small steps corrected.  s: the
 * reference size in edge units against which long edges are classified.
 * nout out: the points of the result, written to xy(1..nout); n out: the
 * same count.  status: 0, or -2 when n exceeds 5,000 (ring untouched).
 * Unchanged with status 0 and nout = n: n = 5 (four corners), n < 5, a tol
 * that is not positive and finite, a ring that falls below four points, and
 * a result with more points than n (xy holds only n points). */
QXF_API void redbld_(double *xy, int32_t *n, const double *tol, int32_t *nout, const int32_t *s,
                     int32_t *status);

/* The edge statistics of the closed ring xy of n points, for edges 1..n-1:
 *   q     (n + 1 int32, q(0) first) edge units: (dx + dy) / tol to the
 *         nearest integer, halves away from zero (an edge of direction
 *         (1, -1) has 0); q(0) = q(n-1), q(n) = q(1);
 *   len   (n) edge lengths, len(n) = len(1);
 *   dir   (n) edge directions in degrees, dir(n) = dir(1);
 *   turn  (n) dir(i) - dir(i-1) folded into [-180, 180] for i = 2..n-1,
 *         turn(1) = turn(n) = 0;
 *   flag  (n) keep flags, all 1.
 * n below 2 writes nothing. */
QXF_API void bldseg_(const double *xy, const int32_t *n, const double *tol, int32_t *q,
                     double *len, double *dir, double *turn, int32_t *flag);

/* Squares the edges i = 2..n-2 of the ring xy whose turns at both ends
 * exceed 45 degrees to theta + 90 k (the nearest k), turning each about its
 * midpoint when its ends move by less than the 4-byte 0.1 lim; the two end
 * points move to the turned line's intersections with the neighbouring
 * edges' lines, each only when it lies inside the 5-point ring blanket.
 * len, dir, turn: statistics of the ring (n entries each, as bldseg_ gives
 * them), not refreshed during the sweep.  The third argument is not read. */
QXF_API void bldsqr_(double *xy, const int32_t *n, const void *a3, const double *lim,
                     const double *theta, const double *blanket, const double *len,
                     const double *dir, const double *turn);

/* ---- polygon join --------------------------------------------------------------- */

/* Joins two neighbouring polygons across the narrow gap between them.
 * In: ring1/ring2 point lists of np1/np2 items (closed rings), poly1/poly2
 * their polygon numbers, box1/box2 their boxes; blanket1/blanket2 their
 * blankets as tagged point lists of nb1/nb2 items (blnkt1_; only edges whose
 * start tag is not 0 count); d the join distance; ref1 a point list indexed
 * by ring-1 vertex (corner mode).  mode:
 *   2        corner mode: the crossings of the blankets become the meeting
 *            points of the rings' own edges inside the union box; refused
 *            (joined 0, nothing changed) for two crossings both at angles
 *            strictly between 20 and 70 degrees, or two crossings at a
 *            blanket corner (end distances below d on consecutive vertices);
 *   1, -1    conflict mode: the gap window from the first to the last
 *            crossing is tested against every other polygon p = 2..npoly
 *            (not poly1, poly2 or a polygon whose bit is set in the qxbase
 *            bit array skipbits) whose box (item p of the memory list boxes,
 *            four doubles) shrunk by d/2 meets the window box; with a
 *            non-blank item name (text of item_len) a candidate whose value
 *            of that item (itemdesc: its five-word descriptor; tabchan the
 *            table channel; record p of the variable-record file on recchan
 *            gives the table record number) equals value (types 1-2, text of
 *            value_len) or number (types 3-6) is passed over; each
 *            candidate's ring is read with rdpoly_ mode 1 (listchan,
 *            arcfile) into the point list work and tested with chconf_
 *            (mode -1 does not test); with no conflict the two bridges are
 *            narrowed while shorter than d and ring 2 is merged into ring 1;
 *   other    plain mode: ring 1, the first bridge, ring 2 and the last
 *            bridge assembled, spikes at the joints cut back and crossed
 *            bridges repaired or refused (further apart than 0.75 d).
 * Out: joined -1 when the polygons were joined (ring1 and np1 then hold the
 * joined ring), 0 when not (ring1 and np1 unchanged); npieces, pieceidx
 * (first and last point position from 1 in piecexy, two per piece) and
 * piecexy (the points of the closed gap pieces between further pairs of
 * crossings; the caller sizes both arrays for every piece); box1 becomes
 * the union of box1 and box2 on every call that got past the crossing
 * search and the corner-mode refusals.  status carries the last status of
 * the list, record and table reads.  No crossing, np1 or np2 below 4, nb1
 * or nb2 below 2: joined 0, nothing changed.  Arguments 3 and 6 are not
 * read.  The text lengths follow all 34 arguments: value's, then item's. */
QXF_API void pljoin_(const int32_t *mode, const int32_t *recchan, const void *a3,
                     const int32_t *arcfile, const int32_t *skipbits, const void *a6,
                     const int32_t *boxes, const int32_t *npoly, int32_t *joined,
                     const int32_t *ring1, const int32_t *poly1, int32_t *np1, double *box1,
                     const int32_t *ring2, const int32_t *poly2, const int32_t *np2,
                     const double *box2, const double *d, int32_t *npieces, int32_t *pieceidx,
                     double *piecexy, const int32_t *listchan, const char *value,
                     const double *number, const int32_t *tabchan, const char *item,
                     const int32_t *itemdesc, const int32_t *ref1, const int32_t *blanket1,
                     const int32_t *blanket2, const int32_t *work, const int32_t *nb1,
                     const int32_t *nb2, int32_t *status, size_t value_len, size_t item_len);

/* Conflict test of a closed ring of m items in the point list `list`
 * against the closed ring xy of n points.  flag true (bit 0 set): -1 when
 * every point of the list's ring (items 1..m-1) lies inside xy, else 0.
 * flag false: -1 when an edge of xy crosses an edge of the list's ring in
 * one point, or point 1 of xy lies inside the list's ring, or item 1 lies
 * inside xy; else 0. */
QXF_API int32_t chconf_(const int32_t *flag, const double *xy, const int32_t *n,
                        const int32_t *list, const int32_t *m);

/* ---- building-outline simplification, second form ---------------------------- */

/* Simplifies the building ring xy of n points (point 1 = point n is taken as
 * the seam point and replaced by the midpoint of points 2 and n-1): corners
 * turning 4 degrees or less go, small steps, notches, bumps and U-shaped
 * tabs or slots (about tol) are cut, offsets straightened, staircases
 * rebuilt, edges squared to the main direction (that of the longest edge),
 * remaining notches removed sharpest first and narrow passages opened by
 * tol/2; a compact building (fill of its oriented box above 0.5) whose
 * shorter box side is at most tol becomes a rectangle of the same area at
 * its centroid.  New corners stay inside the oriented box grown by a tenth
 * of its shorter side and outside the constraint polygon: item 1 of the
 * qxbase memory list mem holds, after 8 bytes that are not read, ncons
 * closed x, y pairs (ncons <= 0: none).  A result is accepted when its area
 * lies strictly between 0.6 and 1.6 of the input's; otherwise the whole
 * procedure is repeated with 0.9 of the tolerance, at most 50 times (then
 * the input stays, nout = n).  minarea: smaller outlines are refused.
 * nout out: the points written (xy is written only for an accepted result
 * or a rectangle, never with more points than n).  status, in the order of
 * the checks:
 *   -9  the constraint item is shorter than 8 + 16 ncons bytes or mem is not
 *       a list, n above 5,000, or the area below minarea: nothing written;
 *   -3  the rectangle was written (nout 5), or refused because one of its
 *       corners lies inside the constraint polygon (nothing written), or the
 *       written result still has an edge shorter than tol (the closing edge
 *       counted whole);
 *   -2  a change was refused by the constraint polygon; the passes stopped
 *       and the result (when accepted) was written;
 *    0  done, or nothing applied (a ring of zero area, fewer than 5 points,
 *       wholly curved, or with a degenerate box): input unchanged.
 * The caller's tol is not changed. */
QXF_API void redotg_(double *xy, const int32_t *n, const double *tol, const double *minarea,
                     int32_t *nout, const int32_t *mem, const int32_t *ncons, int32_t *status);

#ifdef __cplusplus
}
#endif

#endif
