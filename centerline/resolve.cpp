// Junction resolution: for every junction region, the handler for its number
// of arms builds connectors from the arm ends to meeting points; the
// connectors are checked against the region's outline, attached to the arms'
// midlines, and the region is marked resolved by negating its node count.
//
// Per region the driver gathers the arm segments (in node order, and as
// pointers the handlers may reorder), the casing ids of four arms in the
// turning sense seen from the region, the end box of the arm ends, and the
// widest arm met so far (carried across the regions of a call on purpose:
// it is the scale of the casing test).  The connector list is empty again
// after every region.
//
// State: none between calls.  Fixed values: connectors are tested against
// the casing when the end box exceeds 1.5 wmax squared; a region is accepted
// when its meeting point lies within maxw of its outline's box centre (or,
// for outlines of fewer than 3 vertices, its lowest arm end within 0.25
// maxw of the outline's middle); five or more arms are never resolved.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "centerline/junctions.hpp"

namespace qxf::cln {

namespace {

constexpr double kTol = 0.3;            // radians, handed to the double branch
constexpr double kBoxArea = 1.5;        // x wmax squared: larger end boxes test the casing
constexpr double kAccept = 1.0;         // x maxw: meeting point to outline box centre
constexpr double kShortOutline = 0.25;  // x maxw: the test for outlines of 1 or 2 vertices
constexpr double kFarAway = 10.0;       // x maxw: no distance measured
constexpr int32_t kMaxArms = 4;         // more arms are left unresolved

inline double X(const ClnLine *l, int32_t i) {
  return l->xy[2 * i];
}
inline double Y(const ClnLine *l, int32_t i) {
  return l->xy[2 * i + 1];
}

double *end_point(ClnTrap *t, int32_t e) {
  ClnLine *m = t->midline;
  return m->xy + 2 * (e == 0 ? 0 : m->n - 1);
}

// The arm end back to the middle of its trapezoid's cross-section.
void to_section_middle(ClnTrap *t, int32_t e) {
  double *p = end_point(t, e);
  if (e == 0) {
    p[0] = (t->x1a + t->x2a) / 2, p[1] = (t->y1a + t->y2a) / 2;
  } else {
    p[0] = (t->x1b + t->x2b) / 2, p[1] = (t->y1b + t->y2b) / 2;
  }
}

void release_all(LineArray &conns) {
  for (int32_t i = 0; i < conns.n; ++i) free_line(conns.take(i));
  conns.n = 0;
}

}  // namespace

int32_t cln_restore_arm_ends(TrapArray &traps, const ClnNode *node, const LineArray &conns) {
  int32_t reset = 0;
  for (int32_t k = 0; k < std::abs(node->count); ++k) {
    const int32_t t = node->pairs[2 * k], e = node->pairs[2 * k + 1];
    if (!has_vertices(traps[t]->midline, 1)) continue;
    const double *p = end_point(traps[t], e);
    bool starts = false;
    for (int32_t c = 0; c < conns.n && !starts; ++c)
      starts = conns[c] && conns[c]->xy[0] == p[0] && conns[c]->xy[1] == p[1];
    if (starts) continue;
    to_section_middle(traps[t], e);
    ++reset;
  }
  return reset;
}

int32_t cln_reject_connector(TrapArray &traps, const ClnNode *node, const LineArray &conns,
                             int32_t k) {
  const ClnLine *c = conns[k];
  for (int32_t a = 0; a < std::abs(node->count); ++a) {
    const int32_t t = node->pairs[2 * a], e = node->pairs[2 * a + 1];
    if (!has_vertices(traps[t]->midline, 1)) continue;
    const double *p = end_point(traps[t], e);
    if (p[0] != c->xy[0] || p[1] != c->xy[1]) continue;
    to_section_middle(traps[t], e);
    return 1;
  }
  return 0;
}

int32_t cln_resolve_junctions(NodeArray &nodes, TrapArray &traps, double maxw, LineArray &outlines,
                              LineArray &conns) {
  int32_t largest = 0;
  for (int32_t r = 0; r < nodes.n; ++r) largest = std::max(largest, nodes[r]->count);
  if (largest <= 0) {
    conns.clear();
    return 0;
  }
  std::vector<int32_t> marks;
  cln_self_loop_regions(nodes, nodes.n, marks);
  double wmax = 0;
  for (int32_t r = 0; r < nodes.n; ++r) {
    if (!marks.empty() && marks[r] != 0) continue;
    ClnNode *node = nodes[r];
    const int32_t count = node->count;
    if (count <= 0) continue;
    const ClnLine *outline = outlines[r];
    if (count > kMaxArms) continue;  // left unresolved
    // Gather the arms; a region with an arm lacking a midline segment is
    // left as it is.
    std::array<Seg, kMaxArms> arms{};
    std::array<Pair, kMaxArms> ids{};
    bool usable = true;
    double bx0 = HUGE_VAL, by0 = HUGE_VAL, bx1 = -HUGE_VAL, by1 = -HUGE_VAL;
    for (int32_t k = 0; k < count && usable; ++k) {
      const int32_t t = node->pairs[2 * k], e = node->pairs[2 * k + 1];
      usable = t >= 0 && t < traps.n && arm_segment(traps[t], e, arms[k].data());
      if (!usable) break;
      const ClnLine *m = traps[t]->midline;
      ids[k] = e == 0 ? Pair{m->id_a, m->id_b} : Pair{m->id_b, m->id_a};
      wmax = std::max(wmax, traps[t]->width);
      bx0 = std::min(bx0, arms[k][0]), bx1 = std::max(bx1, arms[k][0]);
      by0 = std::min(by0, arms[k][1]), by1 = std::max(by1, arms[k][1]);
    }
    if (!usable || !has_vertices(outline, 1)) continue;
    double area = (bx1 - bx0) * (by1 - by0);
    std::array<Seg, kMaxArms> copies = arms;
    Seg *ptrs[kMaxArms] = {&copies[0], &copies[1], &copies[2], &copies[3]};
    Pair *idp[kMaxArms] = {&ids[0], &ids[1], &ids[2], &ids[3]};
    int32_t fail = 0, n = 0, last = -1;
    release_all(conns);
    if (count == 2) {
      if (arms[0][0] == arms[1][0] && arms[0][1] == arms[1][1]) {
        node->count = -2;
        continue;
      }
      n = cln_connect_two(maxw, arms[0].data(), arms[1].data(), outline, conns);
      if (n < 0) return n;
      if (n < 2) fail = 1;
    } else if (count == 3) {
      const int32_t tri = cln_triangle_region(node, arms.data(), outline, traps);
      if (tri < 0) return -1;
      if (tri == 3) continue;
      double p[2] = {0, 0};
      const int32_t m = cln_meeting_point(maxw, ptrs, outline, p);
      if (m < 0) return m;
      n = m > 0 ? cln_connect_to_point(wmax, p, ptrs, 3, outline, conns) : m;
      if (n < 0) return n;
      if (n < 3) {
        fail = 1;
        cln_restore_arm_ends(traps, node, conns);
      }
    } else if (count == 4) {
      ClnLine middle{};
      const int32_t d = cln_double_t(maxw, kTol, ptrs, idp, outline, conns, &middle);
      if (d < 0) {
        std::free(middle.xy);
        return -1;
      }
      if (d == 1) {
        std::free(middle.xy);
        n = cln_build_connectors(maxw, arms.data(), outline, r, conns);
        if (n < 0) return n;
        if (n < 4) {
          fail = 1;
          cln_restore_arm_ends(traps, node, conns);
        }
      } else {
        ClnTrap *t = new_trap();
        if (!t) {
          std::free(middle.xy);
          return -1;
        }
        free_line(t->midline);
        auto *mid = static_cast<ClnLine *>(heap_alloc(sizeof(ClnLine)));
        if (!mid) {
          std::free(middle.xy);
          std::free(t);
          return -1;
        }
        *mid = middle;
        t->midline = mid;
        if (traps.push(t) != 0) {
          free_trap(t);
          return -1;
        }
        area = 0;
        n = 4;
      }
    }
    // Attach the region's connectors, newest first, to the arm they start from.
    if (n > 1 || count == 1) {
      for (int32_t c = conns.n - 1; c >= conns.n - n && c >= 0; --c) {
        ClnLine *conn = conns[c];
        const double seg[4] = {conn->xy[0], conn->xy[1], conn->xy[2], conn->xy[3]};
        if (area > kBoxArea * wmax * wmax && cln_crosses_casing(seg, outline, 0) == 1) {
          ++fail;
          cln_reject_connector(traps, node, conns, c);
          continue;
        }
        for (int32_t k = 0; k < count; ++k) {
          const int32_t t = node->pairs[2 * k], e = node->pairs[2 * k + 1];
          const double *p = end_point(traps[t], e);
          if (p[0] != seg[0] || p[1] != seg[1]) continue;
          if (cln_attach_connector(traps[t]->midline, conn, e) != 0) return -1;
          last = c;
          break;
        }
      }
    } else {
      release_all(conns);
      continue;
    }
    // Decide.
    bool resolved = false;
    if (outline->n < 3) {
      double dist = kFarAway * maxw;
      double lowx = HUGE_VAL, lowy = HUGE_VAL;
      for (int32_t k = 0; k < count; ++k)
        lowx = std::min(lowx, arms[k][0]), lowy = std::min(lowy, arms[k][1]);
      if (outline->n >= 2) {
        if (X(outline, 0) == X(outline, 1))
          dist = std::fabs((Y(outline, 0) + Y(outline, 1)) / 2 - lowy);
        if (Y(outline, 0) == Y(outline, 1))
          dist = std::fabs((X(outline, 0) + X(outline, 1)) / 2 - lowx);
      }
      resolved = dist < kShortOutline * maxw;
    } else if (!((last == -1 && count != 1) || fail > 0)) {
      double ref[2];
      if (count == 1) {
        const double *p = end_point(traps[node->pairs[0]], node->pairs[1]);
        ref[0] = p[0], ref[1] = p[1];
      } else {
        ref[0] = conns[last]->xy[2], ref[1] = conns[last]->xy[3];
      }
      double x0 = X(outline, 0), x1 = x0, y0 = Y(outline, 0), y1 = y0;
      for (int32_t i = 1; i < outline->n; ++i) {
        x0 = std::min(x0, X(outline, i)), x1 = std::max(x1, X(outline, i));
        y0 = std::min(y0, Y(outline, i)), y1 = std::max(y1, Y(outline, i));
      }
      const double dx = ref[0] - (x0 + x1) / 2, dy = ref[1] - (y0 + y1) / 2;
      resolved = dx * dx + dy * dy < (kAccept * maxw) * (kAccept * maxw);
    }
    if (resolved) node->count = -count;
    release_all(conns);
  }
  release_all(conns);
  return 0;
}

}  // namespace qxf::cln
