// The per-tile pipeline of the centerline generator: the lines of one tile
// into its centerlines, the outlines of its unresolved junction regions and
// the auxiliary output.
//
// Stages, in order: preparation of the casing lines into steep and flat
// runs; the slab sweep over the steep runs; the re-split of what that sweep
// left (runs flatter than 1.1 join the flat class); the short chords of the
// first sweep; the sweep over the flat runs in the turned frame; the
// junction stages; the collection of the midlines, weeding at 0.005 maxw and
// splitting at 500 vertices.  Each stage hands its arrays on and releases
// what it no longer needs; the owners release everything on a failure.
//
// State: none between calls.  The tile's progress lines go to standard
// output.
#include <cstdio>

#include "centerline/junctions.hpp"

namespace qxf::cln {

namespace {

constexpr double kResplitSlope = 1.1;  // leftovers flatter than this are swept again as flat

inline double X(const ClnLine *l, int32_t i) {
  return l->xy[2 * i];
}
inline double Y(const ClnLine *l, int32_t i) {
  return l->xy[2 * i + 1];
}

}  // namespace

// The first sweep's leftovers split again at the slope 1.1: their flat runs
// join the flat array, their steep runs stay leftovers.
int32_t cln_resplit_leftovers(LineArray &flat, LineArray &left) {
  if (cln_split_runs_plain(left, kResplitSlope) != 0) return -1;
  LineArray steep, flat_runs;
  if (cln_separate_classes(left, steep, flat_runs) != 0) return -1;
  left = std::move(steep);
  for (int32_t i = 0; i < flat_runs.n; ++i) {
    if (flat.push(flat_runs[i]) != 0) return -1;
    flat_runs.take(i);
  }
  return 0;
}

int32_t cln_short_chords(double maxw, const TrapArray &traps, std::vector<double> &chords) {
  for (int32_t t = 0; t < traps.n; ++t) {
    const ClnLine *m = traps[t]->midline;
    if (!has_vertices(m, 1)) continue;
    const double x0 = X(m, 0), y0 = Y(m, 0), x1 = X(m, m->n - 1), y1 = Y(m, m->n - 1);
    const double dx = x1 - x0, dy = y1 - y0;
    if (dx * dx + dy * dy > maxw * maxw) continue;
    chords.insert(chords.end(), {x0, y0, x1, y1});
  }
  return 0;
}

// One trapezoid array of a's trapezoids then b's, in order; both are emptied.
int32_t cln_concat_traps(TrapArray &a, TrapArray &b, TrapArray &merged) {
  TrapArray out;
  for (TrapArray *src : {&a, &b}) {
    for (int32_t t = 0; t < src->n; ++t) {
      if (out.push((*src)[t]) != 0) return -1;
      src->take(t);
    }
    src->clear();
  }
  merged = std::move(out);
  return merged.n;
}

namespace {

// Moves the midlines that `keep` accepts, in trapezoid order, into an array
// of exactly that many slots and releases the trapezoids; the count, or -1
// (nothing moved) when memory runs out.
template <class Keep>
int32_t move_midlines(TrapArray &traps, LineArray &out, Keep keep) {
  int32_t count = 0;
  for (int32_t t = 0; t < traps.n; ++t) count += keep(traps[t]->midline);
  out.clear();
  if (count > 0) {
    auto **v = static_cast<ClnLine **>(heap_alloc(sizeof(ClnLine *) * count));
    if (!v) return -1;
    int32_t m = 0;
    for (int32_t t = 0; t < traps.n; ++t) {
      ClnTrap *r = traps[t];
      if (!keep(r->midline)) continue;
      v[m++] = r->midline;
      r->midline = nullptr;
    }
    out = LineArray::adopt(v, count, count);
  }
  traps.clear();
  return count;
}

}  // namespace

// The midlines that have vertices become the centerlines, in trapezoid
// order, in an array of exactly that many slots; the trapezoids are released.
int32_t cln_collect_midlines(TrapArray &traps, LineArray &out) {
  return move_midlines(traps, out, [](const ClnLine *m) { return has_vertices(m, 1); });
}

// Every midline, empty ones too, in trapezoid order.
int32_t cln_take_midlines(TrapArray &traps, LineArray &out) {
  return move_midlines(traps, out, [](const ClnLine *m) { return m != nullptr; }) < 0 ? -1 : 0;
}

int32_t cln_process_tile(double maxw, double minw, LineArray &lines, LineArray &center,
                         LineArray &aux, LineArray &regions) {
  LineArray steep, flat;
  if (cln_prepare_tile(lines, maxw, steep, flat) != 0) return -1;
  std::printf(" Creating centerlines ...\n");
  TrapArray traps1, traps2;
  LineArray left1, left2;
  if (const int32_t s = cln_sweep(maxw, minw, {}, steep, traps1, left1); s != 0) return s;
  std::printf(" Assembling centerlines ...\n");
  if (cln_resplit_leftovers(flat, left1) != 0) return -1;
  std::vector<double> chords;
  if (cln_short_chords(maxw, traps1, chords) != 0) return -1;
  if (const int32_t s = cln_sweep_rotated(maxw, minw, chords, flat, traps2, left2); s != 0)
    return s;
  std::printf(" Resolving intersections ...\n");
  chords = {};
  TrapArray traps;
  LineArray rings;
  NodeArray nodes;
  if (cln_build_regions(traps1, traps2, left2, left1, traps, rings, nodes) < 0) return -1;
  if (const int32_t s = cln_clean_regions(traps, nodes, rings); s < 0) return s;
  if (cln_extend_to_ring(rings, nodes, traps, maxw) != 0) return -1;
  if (cln_resolve_junctions(nodes, traps, maxw, rings, aux) < 0) return -1;
  if (cln_remove_steps(maxw, nodes, rings, traps) != 0) return -1;
  if (cln_join_through(traps, nodes) < 0) return -1;
  if (cln_collect_midlines(traps, center) < 0) return -1;
  if (cln_weed_lines(center.lines(), maxw) != 0) return -1;
  cln_keep_connectors(aux);
  cln_drop_resolved_rings(nodes, rings);
  nodes.clear();
  if (const int32_t s = cln_split_long(center, kLongLine); s < 0) return s;
  if (const int32_t s = cln_split_long(aux, kLongLine); s < 0) return s;
  if (cln_weed_lines(rings.lines(), maxw) != 0) return -1;
  if (const int32_t s = cln_split_long(rings, kLongLine); s < 0) return s;
  regions = std::move(rings);
  return 0;
}

}  // namespace qxf::cln
