// Region clean-up and dangling ends, between building the junction regions
// and resolving them.
//
// The arms of every three- and four-arm region are pulled back from the
// region by 0.3 of each arm's end width, so that the connectors built later
// have room to turn.  A trapezoid whose midline lies wholly inside the
// cut-back circle is consumed; the walk goes on through two-arm regions into
// the following trapezoids, and the regions and trapezoids the cut-back
// swallows are removed, the arms that pointed at them re-pointed.  Then the
// dangling midline end of every one-arm region is carried onto the region's
// outline when the outline lies within 2 maxw ahead of it.
//
// State: one flag per region during the clean-up (0 untouched, 1 to be cut
// back, -1 done).  Fixed values: the cut-back factor 0.3; the extension
// reaches at most 2 maxw and ignores crossings within 0.001 maxw of the end.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "centerline/regions.hpp"

namespace qxf::cln {

namespace {

constexpr double kCutBack = 0.3;       // x the arm's end width
constexpr double kExtendReach = 2.0;   // x maxw: farthest a dangling end is carried
constexpr double kExtendNear = 0.001;  // x maxw: crossings this near the end are ignored
constexpr double kConsumed = 0.0;      // width of a consumed trapezoid
constexpr int32_t kFlagCut = 1;        // region to be cut back
constexpr int32_t kFlagDone = -1;      // region cut back or passed through

inline double X(const ClnLine *l, int32_t i) {
  return l->xy[2 * i];
}
inline double Y(const ClnLine *l, int32_t i) {
  return l->xy[2 * i + 1];
}

bool same_end_points(const ClnLine *l) {
  return X(l, 0) == X(l, l->n - 1) && Y(l, 0) == Y(l, l->n - 1);
}

}  // namespace

bool arm_segment(const ClnTrap *trap, int32_t e, double seg[4]) {
  const ClnLine *m = trap->midline;
  if (!has_vertices(m, 2)) return false;
  const int32_t at = e == 0 ? 0 : m->n - 1, nb = e == 0 ? 1 : m->n - 2;
  seg[0] = X(m, at), seg[1] = Y(m, at), seg[2] = X(m, nb), seg[3] = Y(m, nb);
  return true;
}

int32_t cln_line_intersect(const double s1[4], const double s2[4], double p[2], double threshold) {
  const double a1 = s1[1] - s1[3], b1 = s1[2] - s1[0], c1 = s1[1] * s1[2] - s1[0] * s1[3];
  const double a2 = s2[1] - s2[3], b2 = s2[2] - s2[0], c2 = s2[1] * s2[2] - s2[0] * s2[3];
  const double d = a1 * b2 - b1 * a2;
  if (!(std::fabs(d) > threshold)) return -1;
  p[0] = (b2 * c1 - b1 * c2) / d;
  p[1] = (a1 * c2 - a2 * c1) / d;
  return 0;
}

int32_t cln_step_through(NodeArray &nodes, std::vector<int32_t> &flags, const EndMap &map,
                         int32_t *e, int32_t *t) {
  if (*t < 0 || static_cast<std::size_t>(*t) >= map.size()) return 0;
  const int32_t r = map[*t][*e == 0 ? 1 : 0];
  if (r < 0 || nodes[r]->count != 2) return 0;
  const int32_t *p = nodes[r]->pairs;
  const int32_t k = p[0] == *t ? 1 : 0;
  *t = p[2 * k];
  *e = p[2 * k + 1];
  const bool before = flags[r] == kFlagDone;
  flags[r] = kFlagDone;
  return before ? 2 : 1;
}

int32_t cln_cut_back_arm(double d, TrapArray &traps, NodeArray &nodes, std::vector<int32_t> &flags,
                         int32_t t, int32_t e, const EndMap &map) {
  const ClnLine *m0 = traps[t]->midline;
  if (!has_vertices(m0, 1)) return 0;
  const int32_t at = e == 0 ? 0 : m0->n - 1;
  const double c0[2] = {X(m0, at), Y(m0, at)};
  int32_t ct = t, ce = e, k = 0;
  // Each step moves to another trapezoid or ends; a walk is never longer
  // than the trapezoid array.
  for (int32_t guard = 0; guard <= traps.n; ++guard) {
    double c[2] = {c0[0], c0[1]};
    const int32_t cut = cln_cut_at_circle(d, c, traps[ct]->midline, ce);
    if (cut < 0) return cut;
    if (cut == 1) {
      int32_t wt = t, we = e;
      for (int32_t s = 0; s < k; ++s) {
        traps[wt]->width = kConsumed;
        if (cln_step_through(nodes, flags, map, &we, &wt) == 0) break;
      }
      return 1;
    }
    ++k;
    if (cln_step_through(nodes, flags, map, &ce, &ct) != 1 || traps[ct]->width == kConsumed)
      return 0;
  }
  return 0;
}

void cln_remove_arm(ClnNode *node, int32_t t) {
  for (int32_t k = 0; k < node->count; ++k) {
    if (node->pairs[2 * k] != t) continue;
    std::memmove(node->pairs + 2 * k, node->pairs + 2 * k + 2,
                 sizeof(int32_t) * 2 * (node->count - k - 1));
    --node->count;
    return;
  }
}

void cln_drop_consumed_traps(TrapArray &traps, std::vector<int32_t> &newpos) {
  newpos.assign(traps.n, -1);
  int32_t m = 0;
  for (int32_t t = 0; t < traps.n; ++t) {
    if (traps[t]->width > 0) {
      newpos[t] = m++;
    } else {
      free_trap(traps.take(t));
    }
  }
  traps.close_up();
}

void cln_drop_marked_regions(NodeArray &nodes, LineArray &outlines,
                             const std::vector<int32_t> &newpos) {
  int32_t m = 0;
  for (int32_t r = 0; r < nodes.n; ++r) {
    ClnNode *node = nodes[r];
    if (node->count == kPassed) {
      free_node(node);
      free_line(outlines.take(r));
      nodes[r] = nullptr;
      continue;
    }
    // Arms follow their trapezoids to the new positions; an arm whose
    // trapezoid was dropped goes with it.
    int32_t kept = 0;
    for (int32_t k = 0; k < std::max(node->count, 0); ++k) {
      const int32_t t = node->pairs[2 * k];
      const int32_t to = t >= 0 && static_cast<std::size_t>(t) < newpos.size() ? newpos[t] : -1;
      if (to < 0) continue;
      node->pairs[2 * kept] = to;
      node->pairs[2 * kept + 1] = node->pairs[2 * k + 1];
      ++kept;
    }
    if (node->count > 0) node->count = kept;
    nodes[m] = node;
    ClnLine *o = outlines.take(r);
    outlines[m] = o;
    ++m;
  }
  // Released records leave null slots; the owners skip them.
  for (int32_t r = m; r < nodes.n; ++r) nodes[r] = nullptr;
  for (int32_t r = m; r < outlines.n; ++r) outlines[r] = nullptr;
  nodes.n = m;
  outlines.n = m;
}

int32_t cln_reroute_arms(TrapArray &traps, EndMap &map, NodeArray &nodes, LineArray &outlines) {
  int32_t consumed = 0;
  for (int32_t t = 0; t < traps.n; ++t) consumed += traps[t]->width == kConsumed;
  if (consumed == 0) return 0;
  for (int32_t r0 = 0; r0 < nodes.n; ++r0) {
    ClnNode *node = nodes[r0];
    if (node->count != 3 && node->count != 4) continue;
    const int32_t start = node->count;
    // Removed arms move the later ones up; positions past the current count
    // are not visited.
    for (int32_t k = 0; k < start && k < node->count; ++k) {
      int32_t t = node->pairs[2 * k], r = r0;
      for (int32_t guard = 0; guard <= traps.n && traps[t]->width <= 0; ++guard) {
        const std::array<int32_t, 2> ends =
            static_cast<std::size_t>(t) < map.size() ? map[t] : std::array<int32_t, 2>{-1, -1};
        const int32_t nb = ends[0] == r ? ends[1] : ends[0];
        if (nb < 0 || nodes[nb]->count != 2) {
          cln_remove_arm(node, t);
          if (nb >= 0 && nb != r0) cln_remove_arm(nodes[nb], t);
          break;
        }
        const int32_t *p = nodes[nb]->pairs;
        const int32_t o = p[0] == t ? 1 : 0;
        node->pairs[2 * k] = p[2 * o];
        node->pairs[2 * k + 1] = p[2 * o + 1];
        nodes[nb]->count = kPassed;
        t = node->pairs[2 * k];
        r = nb;
      }
    }
  }
  map.clear();
  std::vector<int32_t> newpos;
  cln_drop_consumed_traps(traps, newpos);
  cln_drop_marked_regions(nodes, outlines, newpos);
  return consumed;
}

int32_t cln_clean_regions(TrapArray &traps, NodeArray &nodes, LineArray &outlines) {
  if (traps.n == 0) return 0;
  std::vector<int32_t> marks, flags(nodes.n, 0);
  cln_self_loop_regions(nodes, nodes.n, marks);
  for (int32_t r = 0; r < nodes.n; ++r) {
    const int32_t c = nodes[r]->count;
    if ((c == 3 || c == 4) && (marks.empty() || marks[r] == 0)) flags[r] = kFlagCut;
  }
  EndMap map;
  cln_trap_end_regions(nodes, nodes.n, map);
  for (int32_t r = 0; r < nodes.n; ++r) {
    if (flags[r] != kFlagCut) continue;
    for (int32_t k = 0; k < nodes[r]->count; ++k) {
      const int32_t t = nodes[r]->pairs[2 * k], e = nodes[r]->pairs[2 * k + 1];
      double w = 0;
      if (cln_trap_end_width(traps[t], e, &w) < 0) return -2;
      const int32_t s = cln_cut_back_arm(kCutBack * w, traps, nodes, flags, t, e, map);
      if (s < 0) return s;
    }
    flags[r] = kFlagDone;
  }
  return cln_reroute_arms(traps, map, nodes, outlines) < 0 ? -1 : 0;
}

int32_t cln_prepend_vertex(ClnLine *line, const double xy[2]) {
  const int32_t room =
      line->capacity <= line->n + 1 ? line->capacity + kVertexStep : line->capacity;
  auto *p = static_cast<double *>(heap_alloc(sizeof(double) * 2 * room));
  if (!p) return -1;
  p[0] = xy[0], p[1] = xy[1];
  if (line->n > 0) std::memcpy(p + 2, line->xy, sizeof(double) * 2 * line->n);
  std::free(line->xy);
  line->xy = p;
  line->capacity = room;
  ++line->n;
  return 0;
}

int32_t cln_extend_to_ring(LineArray &outlines, NodeArray &nodes, TrapArray &traps, double maxw) {
  for (int32_t r = 0; r < nodes.n; ++r) {
    const ClnNode *node = nodes[r];
    const ClnLine *o = outlines[r];
    if (node->count != 1 || !has_vertices(o, 4) || !same_end_points(o)) continue;
    const int32_t t = node->pairs[0], e = node->pairs[1];
    double arm[4];
    if (!arm_segment(traps[t], e, arm)) continue;
    for (int32_t i = 0; i + 1 < o->n; ++i) {
      const double seg[4] = {X(o, i), Y(o, i), X(o, i + 1), Y(o, i + 1)};
      double x[2];
      if (cln_line_intersect(arm, seg, x, 0) != 0) continue;
      if (!(std::fabs(x[0] - arm[0]) >= kExtendNear * maxw ||
            std::fabs(x[1] - arm[1]) >= kExtendNear * maxw))
        continue;
      if ((seg[0] - x[0]) * (seg[2] - x[0]) + (seg[1] - x[1]) * (seg[3] - x[1]) > 0) continue;
      const double dx = x[0] - arm[0], dy = x[1] - arm[1];
      if (dx * dx + dy * dy <= (kExtendReach * maxw) * (kExtendReach * maxw)) {
        ClnLine *m = traps[t]->midline;
        if ((e == 0 ? cln_prepend_vertex(m, x) : cln_add_vertex(m, x)) != 0) return -1;
      }
      break;
    }
  }
  return 0;
}

}  // namespace qxf::cln
