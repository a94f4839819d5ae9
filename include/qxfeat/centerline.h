/* Centerline generation: the centerlines between pairs of casing lines (the
 * two roughly parallel lines that bound a road, a river or any other linear
 * feature on both sides), with the junctions where corridors meet resolved.
 *
 * The routines take their arguments by value and return an int32 status:
 * 0 success, -1 memory exhausted or a failed step, -2 a file error or
 * degenerate geometry, or a count where a routine counts.  Every distance is
 * a multiple of the maximum width given to centr_l.  Nothing is kept between
 * calls.
 *
 * Records and arrays live on the C heap: the host builds input arrays with
 * malloc/realloc (or with wrNxtA and WrNxtV) and releases what it receives
 * with free: each record's storage (xy), each record, then the array.
 *
 * A line array is a ClnLine** with a count and a capacity.  Slots below the
 * capacity point to records; slots made by wrNxtA point to new zeroed records
 * (no storage, n 0, capacity 0, ids 0).  Arrays start empty (null, count 0,
 * capacity 0) and grow in steps of 200 slots; an array grown only by wrNxtA
 * from empty has as capacity the smallest multiple of 200 not below its
 * count.  Output arrays of centr_l may hold null slots after their count. */
#ifndef QXFEAT_CENTERLINE_H
#define QXFEAT_CENTERLINE_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A line: n vertices as interleaved x0, y0, x1, y1, ... in xy (owned by the
 * record, room for capacity vertices, null when capacity is 0) and two
 * identifiers.  In centr_l's input the ids are not read; in its centerline
 * output id_a is the input position (from 0) of the casing line on the right
 * of the centerline and id_b that of the casing line on its left. */
typedef struct ClnLine {
  double *xy;
  int32_t n;
  int32_t capacity;
  int32_t id_a;
  int32_t id_b;
} ClnLine;

/* A tile of centr_l: its box, which edges are cuts between two tiles (1) or
 * the outer boundary (0), the number of lines it holds and whether it is not
 * to be split further. */
typedef struct ClnTile {
  double left, top, right, bottom;
  int16_t cut_top, cut_right, cut_bottom, cut_left;
  int32_t count;
  int16_t done;
} ClnTile;

/* A centerline trapezoid between two paired casing pieces at two y levels:
 * the first (left) piece's and the second (right) piece's points at the
 * first (upper) level, then at the second level, its width across the
 * midline, and its midline (owned). */
typedef struct ClnTrap {
  double x1a, y1a, x2a, y2a;
  double x1b, y1b, x2b, y2b;
  double width;
  ClnLine *midline;
} ClnTrap;

/* A node: count pairs (position, end) in pairs, end 0 the first vertex and
 * 1 the last of the line or trapezoid at that position. */
typedef struct ClnNode {
  int32_t count;
  int32_t *pairs;
} ClnNode;

/* A line end lying on a cut edge of a tile: the output line it belongs to
 * (counted from 0 over all tiles), the end point snapped to the join grid
 * and as found, and the end (0 first vertex, 1 last, 2 already joined). */
typedef struct ClnCutEnd {
  int32_t line;
  double xs, ys;
  double x, y;
  int32_t end;
} ClnCutEnd;

/* Makes slot k of a line array exist.  *array with *capacity slots (a
 * capacity of 0 means no array: *array is neither read nor released, and a
 * new array is made).  While k is at least the capacity, the array grows by
 * 200 slots, each new slot pointing to a new zeroed record; the array and the
 * capacity are stored back.
 * Returns 0; -1 when k or *capacity is negative (nothing changed) or memory
 * runs out (the slots filled so far are kept and counted in *capacity). */
QXF_API int32_t wrNxtA(ClnLine ***array, int32_t *capacity, int32_t k);

/* Appends the vertex (xy[0], xy[1]) to a line: storage for 4 vertices is
 * made when the line has none, and grows by 4 vertices when n equals the
 * capacity; the vertex goes to position n and n grows by 1.
 * Returns 0; -1 when the record is inconsistent (n negative or above its
 * capacity, a negative capacity, storage missing while the capacity is
 * above 0; nothing is written) or memory runs out (the line unchanged). */
QXF_API int32_t WrNxtV(ClnLine *line, const double xy[2]);

/* Douglas-Peucker reduction of the coordinate array xy (*n vertices,
 * interleaved x, y) in place: the kept vertices, first and last always among
 * them, move to the front in order.  tol 0 or below is taken as 0.005.
 * Returns the kept count, also stored in *n; -1 when memory runs out
 * (nothing changed).  Any n is accepted; n below 1 keeps nothing. */
QXF_API int32_t cln_reduce(double *xy, int32_t *n, double tol);

/* Centerlines between casing lines.
 *   maxw:  maximum width between two casing lines, positive and finite;
 *          every distance of the generator is a multiple of it.
 *   minw:  minimum width between two casing lines.
 *   lines, nlines: the casing lines (ids are not read).  A line of fewer
 *          than 2 vertices is ignored but keeps its position.  Input lines
 *          of more than 500 vertices are split at 500 vertices.  End vertices
 *          where exactly three line ends meet are moved in place.
 *   center, ncenter (out): the centerlines, a new array; id_a and id_b the
 *          input positions of the right and the left casing line.
 *   aux, naux (in/out): passed in empty (count 0); with more than one tile it
 *          receives the closed 5-vertex outline of every tile, in tile order.
 *   regions, nregions (out): the outlines of the junction regions left
 *          unresolved, a new array.
 * Inputs of more than 500 lines are cut into tiles; each tile's output is
 * parked in private temporary files (created exclusively in the base
 * library's scratch directory, removed before the call returns) and the
 * pieces of one centerline meeting on a cut are joined again.  Progress
 * lines go to standard output.
 * Status, in the order of the checks: -2 maxw not positive and finite; -1 an
 * output argument null, nlines negative, lines null while nlines > 0, or a
 * record null, with n or capacity negative, n above its capacity, storage
 * missing while n is above 0, or a coordinate not finite (all before
 * anything is touched); then 0
 * success, -1 memory exhausted or a stage failed, -2 a temporary file failed
 * to open, write or read back.  A tile whose geometry is degenerate (a level
 * segment in a sweep) adds nothing to the outputs and the call goes on.
 * Ownership: on success the first nlines input records, their storage and
 * the input array are released (records in slots after nlines are not); the outputs belong to the
 * caller (only the first ncenter, naux, nregions slots are meaningful).  On failure the input stays
 * the caller's, everything the call built is released and the outputs are left empty (null, count
 * 0). */
QXF_API int32_t centr_l(double maxw, double minw, ClnLine **lines, int32_t nlines,
                        ClnLine ***center, int32_t *ncenter, ClnLine ***aux, int32_t *naux,
                        ClnLine ***regions, int32_t *nregions);

#ifdef __cplusplus
}
#endif

#endif
