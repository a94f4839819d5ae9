// Internal seams of the centerline generator: the heap it allocates from,
// the owning arrays that carry lines, trapezoids and nodes from stage to
// stage, and the routines of every stage.
//
// Records live on the C heap because the host builds the input and frees the
// output with malloc and free.  Inside, every array is held by an owner
// (LineArray, TrapArray, NodeArray) that releases its records when it goes
// out of scope, so a stage that fails half-way leaks nothing.  An owner's
// slots below `cap` point to records or are null; slots the growth routines
// add point to new zeroed records (lines) or to records with a zeroed
// midline (trapezoids), so a stage can fill slot `n` without allocating.
//
// Statuses: 0 success, -1 memory exhausted, -2 degenerate geometry or a file
// error; a routine that counts returns its count instead of 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "qxfeat/centerline.h"

namespace qxf::cln {

// ---- heap ----------------------------------------------------------------
// malloc and realloc behind a seam that tests can make fail.
void *heap_alloc(std::size_t bytes);
void *heap_resize(void *p, std::size_t bytes);

namespace testing {
// Makes the allocation after `ok` more successful ones fail, and every one
// after it while `sticky`; a negative `ok` turns failures off.
void fail_heap_after(long ok, bool sticky = false);
// Successful allocations since the last fail_heap_after.
long heap_allocations();
}  // namespace testing

// ---- growth steps and limits -----------------------------------------------
constexpr int32_t kLineStep = 200;   // slots added to a line array at a time
constexpr int32_t kTrapStep = 200;   // slots added to a trapezoid array at a time
constexpr int32_t kNodeStep = 10;    // node records added at a time
constexpr int32_t kCutEndStep = 20;  // cut-end records added at a time
constexpr int32_t kPairStep = 2;     // (index, end) pairs added to a node at a time
constexpr int32_t kVertexStep = 4;   // vertices added to a line's storage at a time
constexpr int32_t kLongLine = 500;   // output lines are split at this many vertices

// The smallest multiple of step not below n (n >= 0).
constexpr int32_t round_up(int32_t n, int32_t step) {
  return (n + step - 1) / step * step;
}

// ---- records -----------------------------------------------------------------
ClnLine *new_line();                              // zeroed record, null when memory runs out
void free_line(ClnLine *line);                    // storage and record; null is fine
void free_lines(ClnLine **lines, int32_t slots);  // each slot, then the array
ClnTrap *new_trap();                              // zeroed record with a zeroed midline
void free_trap(ClnTrap *trap);                    // midline storage, midline, record
void free_node(ClnNode *node);                    // pairs, record
// Storage of exactly `vertices` vertices for a line that has none (0 or -1).
int32_t give_storage(ClnLine *line, int32_t vertices);
// A new line holding vertices [first, first + count) of src with src's ids.
ClnLine *copy_part(const ClnLine *src, int32_t first, int32_t count);
inline bool has_vertices(const ClnLine *l, int32_t at_least) {
  return l && l->xy && l->n >= at_least;
}

// ---- owners ----------------------------------------------------------------
struct LineArray {
  ClnLine **v = nullptr;
  int32_t n = 0;    // lines in use
  int32_t cap = 0;  // slots (records or null)

  LineArray() = default;
  LineArray(const LineArray &) = delete;
  LineArray &operator=(const LineArray &) = delete;
  LineArray(LineArray &&o) noexcept;
  LineArray &operator=(LineArray &&o) noexcept;
  ~LineArray() { clear(); }

  ClnLine *&operator[](int32_t i) { return v[i]; }
  ClnLine *operator[](int32_t i) const { return v[i]; }
  std::span<ClnLine *> lines() const { return {v, static_cast<std::size_t>(n)}; }

  // The zeroed record in slot n, the count grown by one; null when memory
  // runs out (nothing changed).
  ClnLine *append();
  // Puts rec into slot n (releasing the zeroed record there); -1 when memory
  // runs out, rec then still the caller's.
  int32_t push(ClnLine *rec);
  // Takes the record out of slot i, leaving the slot null.
  ClnLine *take(int32_t i) {
    ClnLine *r = v[i];
    v[i] = nullptr;
    return r;
  }
  // Drops null slots below n, keeping the order.
  void close_up();
  // Releases every record and the array.
  void clear();
  // Hands the array over: records after n are released and their slots left
  // null; the owner is left empty.
  ClnLine **release(int32_t *count);
  // Owns a caller's array of `slots` slots holding `count` lines.
  static LineArray adopt(ClnLine **v, int32_t count, int32_t slots);
};

struct TrapArray {
  ClnTrap **v = nullptr;
  int32_t n = 0;
  int32_t cap = 0;

  TrapArray() = default;
  TrapArray(const TrapArray &) = delete;
  TrapArray &operator=(const TrapArray &) = delete;
  TrapArray(TrapArray &&o) noexcept;
  TrapArray &operator=(TrapArray &&o) noexcept;
  ~TrapArray() { clear(); }

  ClnTrap *&operator[](int32_t i) { return v[i]; }
  ClnTrap *operator[](int32_t i) const { return v[i]; }
  ClnTrap *append();  // as LineArray::append (cln_grow_traps)
  int32_t push(ClnTrap *rec);
  ClnTrap *take(int32_t i) {
    ClnTrap *r = v[i];
    v[i] = nullptr;
    return r;
  }
  void close_up();
  void clear();
};

struct NodeArray {
  ClnNode **v = nullptr;
  int32_t n = 0;
  int32_t cap = 0;

  NodeArray() = default;
  NodeArray(const NodeArray &) = delete;
  NodeArray &operator=(const NodeArray &) = delete;
  NodeArray(NodeArray &&o) noexcept;
  NodeArray &operator=(NodeArray &&o) noexcept;
  ~NodeArray() { clear(); }

  ClnNode *&operator[](int32_t i) { return v[i]; }
  ClnNode *operator[](int32_t i) const { return v[i]; }
  ClnNode *append();  // cln_grow_nodes for index n; null when memory runs out
  void clear();
};

// ---- growth and append routines on plain pointer arrays ----------------------
// What the host's wrNxtA and WrNxtV stand on, with their kin for trapezoids,
// nodes, cut ends and node pairs: the caller holds the array with its
// capacity or count; the owners above grow by the same steps.
int32_t cln_grow_lines(ClnLine ***array, int32_t *capacity, int32_t k);
int32_t cln_grow_traps(ClnTrap ***array, int32_t *capacity, int32_t k);
int32_t cln_grow_traps_one(ClnTrap ***array, int32_t *capacity, int32_t k);
int32_t cln_grow_nodes(ClnNode ***array, int32_t k);
int32_t cln_add_cut_end(ClnCutEnd ***array, const ClnCutEnd *e, int32_t *count);
int32_t cln_add_node_pair(ClnNode *node, const int32_t pair[2]);
int32_t cln_add_vertex(ClnLine *line, const double xy[2]);
inline int32_t add_xy(ClnLine *line, double x, double y) {
  const double p[2] = {x, y};
  return cln_add_vertex(line, p);
}

// ---- line operations ----------------------------------------------------------
int32_t cln_concat(ClnLine *a, ClnLine *b, int32_t mode);
int32_t cln_split_long(LineArray &lines, int32_t limit);
int32_t cln_reduce_points(double *xy, int32_t *n, double tol);
int32_t cln_weed_lines(std::span<ClnLine *> lines, double d);
float cln_float_atan2(float y, float x);

// ---- sorts (descending keys; equal keys in no defined order) -----------------
void cln_sort_levels(std::span<double> levels);
int32_t cln_unique_levels(std::span<double> levels);
void cln_sort_first_x(std::span<ClnLine *> lines);
void cln_sort_first_y(std::span<ClnLine *> lines);
void cln_sort_first_xy(std::span<ClnLine *> lines);
void cln_sort_traps_y(std::span<ClnTrap *> traps);
void cln_sort_pairs(std::span<std::array<int32_t, 2>> pairs);
void cln_sort_cut_ends(std::span<ClnCutEnd *> ends);

// ---- preparation: end nodes, three-way trims and slope runs -----------------
int32_t cln_end_nodes(std::span<ClnLine *const> lines, NodeArray &nodes);
int32_t cln_preprocess(double maxw, std::span<ClnLine *const> lines);
int32_t cln_trim_three_way(double maxw, std::span<ClnLine *const> lines, const ClnNode &node,
                           double tol);
int32_t cln_trim_end(double maxw, const ClnLine *line, LineArray &copy, int32_t end);
int32_t cln_copy_line(const ClnLine *line, LineArray &copy);
int32_t cln_cut_at_circle(double d, double c[2], ClnLine *line, int32_t end);
int32_t cln_segment_circle(double seg[4], float r, double c[2]);
int32_t cln_line_circle_point(double seg[4], float r, double c[2]);
int32_t cln_prepare_tile(LineArray &lines, double maxw, LineArray &steep, LineArray &flat);
int32_t cln_split_runs(LineArray &lines, double maxw, double slope);
int32_t cln_split_runs_plain(LineArray &lines, double slope);
void cln_flat_run_check(ClnLine *run, double near, double maxw);
int32_t cln_merge_runs(LineArray &runs);
int32_t cln_separate_classes(LineArray &runs, LineArray &steep, LineArray &flat);

// ---- the slab sweep ----------------------------------------------------------
// Pairing flags of a piece side: not looked at, every segment paired, none
// paired (or no partner), some paired.
enum : int16_t { kFlagUnseen = 0, kFlagAll = 1, kFlagNone = 2, kFlagSome = 3 };

// What the first part of a sweep leaves for the second: the slab pieces in
// slab order, their pairing flags and the trapezoids made.
struct SweepState {
  LineArray pieces;
  std::vector<int16_t> left, right;
  TrapArray traps;
};

int32_t cln_monotone_pieces(LineArray &lines);
int32_t cln_y_levels(std::span<ClnLine *const> pieces, std::vector<double> &levels);
int32_t cln_orient_pieces(std::span<ClnLine *const> pieces);
int32_t cln_split_at_levels(LineArray &pieces, std::span<const double> levels);
void cln_order_slab_pieces(std::span<ClnLine *> pieces);
int32_t cln_pair_pieces(ClnLine *left, ClnLine *right, ClnLine **right_copy, ClnLine **left_copy);
// The resampling of cln_pair_pieces without the copies: 0, -1 or -2.
int32_t cln_resample_pair(ClnLine *left, ClnLine *right);
int32_t cln_resample_at_levels(ClnLine *piece, std::span<const double> levels, int32_t room);
int32_t cln_make_traps(const LineArray &pieces, int32_t left, int32_t right, double maxw,
                       double minw, TrapArray &traps);
// Steps 1-5 of the sweep: pieces, levels, slabs, ordering and the pairing
// walk.  Consumes the runs.
int32_t cln_sweep_pairs(double maxw, double minw, LineArray &runs, SweepState &state);

// ---- chains, leftovers and the turned sweep ------------------------------------
int32_t cln_trap_end_width(const ClnTrap *trap, int32_t which, double *width);
int32_t cln_chain_tapers(const std::vector<int32_t> &chain, const TrapArray &traps,
                         std::vector<double> &taper, int32_t nchains);
int32_t cln_chain_crosses(double maxw, std::span<const double> chords,
                          const std::vector<int32_t> &chain, const TrapArray &traps,
                          std::vector<int32_t> &hit, int32_t nchains);
int32_t cln_chain_traps(double maxw, std::span<const double> chords, const TrapArray &traps,
                        double minlen, std::vector<int32_t> &chain);
int32_t cln_mark_dropped(const LineArray &pieces, const TrapArray &traps,
                         std::vector<int16_t> &left, std::vector<int16_t> &right);
int32_t cln_split_partial(LineArray &pieces, const TrapArray &traps, std::vector<int16_t> &left,
                          std::vector<int16_t> &right);
int32_t cln_collect_leftovers(LineArray &leftovers, LineArray &pieces,
                              const std::vector<int16_t> &left, const std::vector<int16_t> &right);
// Joins the pieces that continue one another exactly; the pieces are consumed
// and `joined` gets exactly one slot per joined line.
int32_t cln_chain_leftovers(LineArray &pieces, LineArray &joined);
int32_t cln_merge_traps(double maxw, std::vector<int32_t> &chain, TrapArray &traps,
                        const LineArray &pieces, TrapArray &merged);
// cln_merge_traps without the weeding of the merged midlines.
int32_t cln_merge_traps_unweeded(std::vector<int32_t> &chain, TrapArray &traps,
                                 const LineArray &pieces, TrapArray &merged);
// The whole sweep of one class: merged trapezoids replace `traps`, leftovers
// are added to `leftovers`; 0, -1, or -2 on degenerate geometry.
int32_t cln_sweep(double maxw, double minw, std::span<const double> chords, LineArray &runs,
                  TrapArray &traps, LineArray &leftovers);
void cln_rotate_lines(std::span<ClnLine *const> lines, int32_t s);
void cln_rotate_segments(std::span<double> segments, int32_t s);
void cln_rotate_traps(const TrapArray &traps, int32_t s);
int32_t cln_sweep_rotated(double maxw, double minw, std::span<double> chords, LineArray &runs,
                          TrapArray &traps, LineArray &leftovers);

// ---- between the sweeps, and the tile's outputs ----------------------------------
int32_t cln_resplit_leftovers(LineArray &flat, LineArray &left);
// Short chords of the first sweep: (x0, y0, x1, y1) per trapezoid whose
// midline's end-to-end distance is at most maxw.
int32_t cln_short_chords(double maxw, const TrapArray &traps, std::vector<double> &chords);
int32_t cln_concat_traps(TrapArray &a, TrapArray &b, TrapArray &merged);
int32_t cln_collect_midlines(TrapArray &traps, LineArray &out);
// Moves the midline of every trapezoid, with vertices or not, into `out`
// (exactly that many slots) and releases the trapezoids; 0 or -1.
int32_t cln_take_midlines(TrapArray &traps, LineArray &out);

// The per-tile pipeline: the tile's lines (consumed) into its centerlines,
// its unresolved region outlines and the auxiliary output.
int32_t cln_process_tile(double maxw, double minw, LineArray &lines, LineArray &center,
                         LineArray &aux, LineArray &regions);

}  // namespace qxf::cln
