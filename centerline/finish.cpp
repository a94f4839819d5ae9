// Junction finishing and the tile's outputs, after the junctions are
// resolved.
//
// For every region still unresolved, each arm's mouth (the cross-section
// where the arm opens into the region, often with the steps a staircase of
// sections and casing pieces leaves beside it) is closed off in the region's
// outline and the arm's midline end moves to the middle of the mouth.  The
// two midlines of every resolved two-arm region are joined into one line.
// The connectors are kept apart from other auxiliary lines, and the outlines
// of resolved regions are dropped.  Beside them, outside the pipeline: a
// simpler join at two-arm nodes and the drop of small regions.
//
// State: none between calls.  Fixed values: the angle tolerance 0.3 (in
// single precision, compared in double) and pi = 3.1415926536; an arm end
// farther than maxw from every axis-parallel outline edge stays as it is; a
// region whose outline's box holds at most 4 maxw squared is small.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "centerline/regions.hpp"
#include "centerline/tiles.hpp"

namespace qxf::cln {

namespace {

constexpr double kPi = 3.1415926536;
const double kAngleTol = static_cast<double>(0.3f);  // A, kept as the 4-byte value
constexpr double kSmallRegion = 4.0;  // x maxw squared: box area of a region too small to keep

inline double X(const ClnLine *l, int32_t i) {
  return l->xy[2 * i];
}
inline double Y(const ClnLine *l, int32_t i) {
  return l->xy[2 * i + 1];
}

// An edge of the outline lies against the arm when it runs (nearly) the
// opposite way; a chord lies across it when it is (nearly) perpendicular.
bool against(double t) {
  return t <= kAngleTol - kPi || t >= kPi - kAngleTol;
}
bool across(double t) {
  const double a = std::fabs(t);
  return a > kPi / 2 - 2 * kAngleTol && a < kPi / 2 + 2 * kAngleTol;
}

}  // namespace

float cln_segment_angle(const double s[4], const double t[4]) {
  const float dsx = static_cast<float>(s[2] - s[0]), dsy = static_cast<float>(s[3] - s[1]);
  const float dtx = static_cast<float>(t[2] - t[0]), dty = static_cast<float>(t[3] - t[1]);
  const float cross = dsx * dty - dtx * dsy, dot = dsx * dtx + dsy * dty;
  if (cross == 0.0f && dot == 0.0f) return 0.0f;
  float a = cln_float_atan2(cross, dot);
  if (static_cast<double>(a) > kPi) a = static_cast<float>(2 * kPi - a);
  return a;
}

int32_t cln_find_mouth(const ClnLine *o, const double arm[4], int32_t i, bool closed,
                       int32_t pair[2]) {
  const int32_t n = o->n;
  auto seg_angle = [&](int32_t a, int32_t b) {
    const double s[4] = {X(o, a), Y(o, a), X(o, b), Y(o, b)};
    return static_cast<double>(cln_segment_angle(arm, s));
  };
  if (!closed) {
    int32_t j = i + 1;
    while (j < n - 1 && against(seg_angle(j, j + 1))) ++j;
    if ((j > i + 1 || (j == n - 1 && i < n - 2)) && j < n && across(seg_angle(i, j))) {
      pair[0] = i, pair[1] = j;
      return 0;
    }
    j = i;
    while (j >= 1 && against(seg_angle(j, j - 1))) --j;
    if ((j != i || (j == 0 && i > 0)) && i + 1 < n && across(seg_angle(i + 1, j))) {
      pair[0] = j, pair[1] = i + 1;
      return 0;
    }
    return 1;
  }
  const int32_t m = n - 1;  // distinct vertices of the ring
  if (m < 1) return 1;
  for (int32_t s = 0; s <= n - 3; ++s) {
    const int32_t j = (i + 1 + s) % m;
    if (against(seg_angle(j, (i + 2 + s) % m))) continue;
    if (s > 0 && across(seg_angle(i, j))) {
      pair[0] = i, pair[1] = j;
      return 0;
    }
    break;
  }
  for (int32_t s = 0; s <= n - 3; ++s) {
    const int32_t j = (i + n - 1 - s) % m;
    if (against(seg_angle(j, (i + n - 2 - s) % m))) continue;
    if (s > 0 && across(seg_angle((i + 1) % n, j))) {
      pair[0] = j, pair[1] = (i + 1) % n;
      return 0;
    }
    break;
  }
  return 1;
}

int32_t cln_cut_ring(ClnLine *o, int32_t a, int32_t b) {
  const int32_t n = o->n;
  const bool closed = n >= 1 && X(o, 0) == X(o, n - 1) && Y(o, 0) == Y(o, n - 1);
  if (a < 0 || b < 0 || a >= n || b >= n) return 0;
  std::vector<int32_t> keep;
  if (closed) {
    if (a == b || n < 3) return 0;
    if (a < b) {
      for (int32_t v = b; v <= n - 2; ++v) keep.push_back(v);
      for (int32_t v = 0; v <= a; ++v) keep.push_back(v);
    } else {
      for (int32_t v = b; v <= a; ++v) keep.push_back(v);
    }
    keep.push_back(b);
  } else {
    if (a >= b) return 0;
    for (int32_t v = 0; v <= a; ++v) keep.push_back(v);
    for (int32_t v = b; v < n; ++v) keep.push_back(v);
  }
  const int32_t m = static_cast<int32_t>(keep.size());
  auto *xy = static_cast<double *>(heap_alloc(sizeof(double) * 2 * m));
  if (!xy) return -1;
  for (int32_t k = 0; k < m; ++k) {
    xy[2 * k] = X(o, keep[k]);
    xy[2 * k + 1] = Y(o, keep[k]);
  }
  std::free(o->xy);
  o->xy = xy;
  o->n = o->capacity = m;
  return 0;
}

int32_t cln_remove_steps(double maxw, NodeArray &nodes, LineArray &outlines, TrapArray &traps) {
  const float best0 = static_cast<float>(maxw) * static_cast<float>(maxw);
  for (int32_t r = 0; r < nodes.n && r < outlines.n; ++r) {
    const ClnNode *node = nodes[r];
    if (node->count < 0) continue;
    for (int32_t k = 0; k < node->count; ++k) {
      ClnLine *o = outlines[r];
      if (!has_vertices(o, 4)) break;
      const bool closed = X(o, 0) == X(o, o->n - 1) && Y(o, 0) == Y(o, o->n - 1);
      const int32_t t = node->pairs[2 * k], e = node->pairs[2 * k + 1];
      double arm[4];
      if (t < 0 || t >= traps.n || !arm_segment(traps[t], e, arm)) continue;
      int32_t edge = -1;
      float best = best0;
      for (int32_t i = 0; i + 1 < o->n; ++i) {
        if (X(o, i) != X(o, i + 1) && Y(o, i) != Y(o, i + 1)) continue;
        const float dx = static_cast<float>((X(o, i) + X(o, i + 1)) / 2 - arm[0]);
        const float dy = static_cast<float>((Y(o, i) + Y(o, i + 1)) / 2 - arm[1]);
        if (dx == 0.0f && dy == 0.0f) {
          edge = i;
          break;
        }
        if (dx * dx + dy * dy < best) {
          best = dx * dx + dy * dy;
          edge = i;
        }
      }
      if (edge < 0) continue;
      int32_t pair[2];
      if (cln_find_mouth(o, arm, edge, closed, pair) != 0) continue;
      ClnLine *m = traps[t]->midline;
      const int32_t at = e == 0 ? 0 : m->n - 1;
      m->xy[2 * at] = (X(o, pair[0]) + X(o, pair[1])) / 2;
      m->xy[2 * at + 1] = (Y(o, pair[0]) + Y(o, pair[1])) / 2;
      if (cln_cut_ring(o, pair[0], pair[1]) != 0) return -1;
    }
  }
  return 0;
}

namespace {

// Joins the midline of the resolved two-arm region's second arm into that
// of its first, when both have vertices and carry the ids `match` asks for;
// 1 joined, 0 not, -1 memory.  The join mode follows the ends: first to
// first 0, last to first 1, first to last 2, last to last 3.
template <class Match>
int32_t join_arms(TrapArray &traps, const ClnNode *node, Match match) {
  const int32_t t1 = node->pairs[0], e1 = node->pairs[1];
  const int32_t t2 = node->pairs[2], e2 = node->pairs[3];
  if (t1 < 0 || t2 < 0 || t1 >= traps.n || t2 >= traps.n) return 0;
  ClnLine *m1 = traps[t1]->midline, *m2 = traps[t2]->midline;
  if (!has_vertices(m1, 1) || !has_vertices(m2, 1) || m1 == m2) return 0;
  const int32_t mode = e1 + 2 * e2;
  if (!match(m1, m2, mode)) return 0;
  return cln_concat(m1, m2, mode) == -1 ? -1 : 1;
}

}  // namespace

int32_t cln_join_through(TrapArray &traps, NodeArray &nodes) {
  EndMap map;
  cln_trap_end_regions(nodes, nodes.n, map);
  int32_t joins = 0;
  for (int32_t r = 0; r < nodes.n; ++r) {
    ClnNode *node = nodes[r];
    if (node->count != -2) continue;
    // Joined ends of the same kind reverse the second line, which swaps its
    // sides: its ids must then be the first line's exchanged.
    const int32_t joined =
        join_arms(traps, node, [](const ClnLine *m1, const ClnLine *m2, int32_t mode) {
          const bool swapped = mode == 0 || mode == 3;
          const int32_t x = swapped ? m2->id_b : m2->id_a, y = swapped ? m2->id_a : m2->id_b;
          return m1->id_a == x && m1->id_b == y;
        });
    if (joined < 0) return -1;
    if (joined == 0) continue;
    ++joins;
    const int32_t t1 = node->pairs[0], e1 = node->pairs[1];
    const int32_t t2 = node->pairs[2], e2 = node->pairs[3];
    // The region at t2's other end now continues t1's joined line.
    if (static_cast<std::size_t>(t2) >= map.size()) continue;
    const int32_t nb = map[t2][e2 == 1 ? 0 : 1];
    if (nb < 0 || nodes[nb]->count != -2) continue;
    int32_t *p = nodes[nb]->pairs;
    if (p[0] == p[2]) continue;
    const int32_t k = p[0] == t2 ? 0 : 1;
    p[2 * k] = t1;
    p[2 * k + 1] = e1;
  }
  return joins;
}

// The simpler join of the two-arm nodes: the midlines must carry the same
// ids whatever the ends, and the node's first arm then names the second
// trapezoid at the end opposite the first arm's.
int32_t cln_join_node_pairs(TrapArray &traps, NodeArray &nodes) {
  int32_t joins = 0;
  for (int32_t r = 0; r < nodes.n; ++r) {
    ClnNode *node = nodes[r];
    if (node->count != -2) continue;
    const int32_t joined =
        join_arms(traps, node, [](const ClnLine *m1, const ClnLine *m2, int32_t) {
          return m1->id_a == m2->id_a && m1->id_b == m2->id_b;
        });
    if (joined < 0) return -1;
    if (joined == 0) continue;
    ++joins;
    const int32_t e1 = node->pairs[1];
    node->pairs[0] = node->pairs[2];
    node->pairs[1] = 1 - e1;
  }
  return joins;
}

void cln_keep_connectors(LineArray &lines) {
  for (int32_t i = 0; i < lines.n; ++i)
    if (lines[i] && lines[i]->id_a != -1 && lines[i]->id_b != -1) free_line(lines.take(i));
  lines.close_up();
}

namespace {

// Releases the outline of every region that `drop` names and closes the
// gaps in order; the nodes stay where they are.
template <class Drop>
void drop_outlines(const NodeArray &nodes, LineArray &outlines, Drop drop) {
  for (int32_t r = 0; r < outlines.n && r < nodes.n; ++r)
    if (drop(nodes[r], outlines[r])) free_line(outlines.take(r));
  outlines.close_up();
}

}  // namespace

void cln_drop_resolved_rings(const NodeArray &nodes, LineArray &outlines) {
  drop_outlines(nodes, outlines,
                [](const ClnNode *node, const ClnLine *) { return node->count < 0; });
}

// An outline without vertices has no box: its area counts as 0.
void cln_drop_small_regions(const NodeArray &nodes, LineArray &outlines, double maxw) {
  const double limit = kSmallRegion * maxw * maxw;
  drop_outlines(nodes, outlines, [limit](const ClnNode *node, const ClnLine *o) {
    if (node->count == 0 || !has_vertices(o, 1)) return true;
    const Box b = line_box(o);
    return (b[2] - b[0]) * (b[1] - b[3]) <= limit;
  });
}

}  // namespace qxf::cln
