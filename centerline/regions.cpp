// Junction regions: where casing lines meet, cross or end, the sweeps leave
// unpaired pieces behind.  Those pieces and the cross-sections at the ends
// of the trapezoids are chained by their exactly coinciding end points into
// region outlines; each region's node lists its arms, the trapezoid ends
// that open into it, in the order they occur along the outline.
//
// A region is one outline and one node at the same position of two parallel
// arrays.  The node count carries the region's state through the later
// stages: n > 0 unresolved with n arms, 0 a ring of leftovers only, -1 a
// two-arm region passed through during the clean-up, -n resolved.
//
// State: none between calls.  Chaining compares end points exactly; each
// pass over the lines adds a line to the chain or ends it, so chaining ends
// after at most as many passes as there are lines.
#include "centerline/regions.hpp"

#include <algorithm>
#include <cstdlib>

namespace qxf::cln {

namespace {

inline double X(const ClnLine *l, int32_t i) {
  return l->xy[2 * i];
}
inline double Y(const ClnLine *l, int32_t i) {
  return l->xy[2 * i + 1];
}

bool same_point(const ClnLine *a, int32_t i, const ClnLine *b, int32_t j) {
  return X(a, i) == X(b, j) && Y(a, i) == Y(b, j);
}

}  // namespace

int32_t cln_trap_sections(const TrapArray &traps, LineArray &sections, int32_t offset) {
  for (int32_t t = 0; t < traps.n; ++t) {
    const ClnTrap *r = traps[t];
    const double ends[2][4] = {{r->x1a, r->y1a, r->x2a, r->y2a}, {r->x1b, r->y1b, r->x2b, r->y2b}};
    for (int32_t e = 0; e < 2; ++e) {
      ClnLine *l = sections.append();
      if (!l || give_storage(l, 2) != 0) return -1;
      l->xy[0] = ends[e][0], l->xy[1] = ends[e][1], l->xy[2] = ends[e][2], l->xy[3] = ends[e][3];
      l->n = 2;
      l->id_a = t + offset;
      l->id_b = e;
    }
  }
  return 2 * traps.n;
}

int32_t cln_append_lines(LineArray &dest, LineArray &src, bool clear_ids) {
  for (int32_t i = 0; i < src.n; ++i) {
    ClnLine *l = src[i];
    if (!l) continue;
    if (clear_ids) l->id_a = l->id_b = -1;
    if (dest.push(l) != 0) return -1;
    src.take(i);
  }
  src.clear();
  return 0;
}

int32_t cln_chain_rings(const LineArray &lines, std::vector<Chain> &chains) {
  chains.clear();
  const int32_t n = lines.n;
  std::vector<char> used(n, 0);
  int32_t placed = 0;
  for (int32_t start = 0; start < n && placed < n; ++start) {
    if (used[start]) continue;
    Chain ch;
    ch.members.push_back({start, 1});
    used[start] = 1;
    ++placed;
    const ClnLine *first = lines[start];
    // S and E as (line, vertex) references into the lines.
    const ClnLine *sl = first, *el = first;
    int32_t sv = 0, ev = first->n - 1;
    auto closed = [&] { return same_point(sl, sv, el, ev); };
    bool added = true;
    while (!closed() && added && placed < n) {
      added = false;
      for (int32_t i = 1; i < n && !closed() && placed < n; ++i) {
        if (used[i]) continue;
        const ClnLine *l = lines[i];
        const int32_t lf = 0, ll = l->n - 1;
        auto reverse_chain = [&] {
          std::reverse(ch.members.begin(), ch.members.end());
          for (Member &m : ch.members) m.direction = -m.direction;
          std::swap(sl, el);
          std::swap(sv, ev);
        };
        if (same_point(el, ev, l, lf)) {
          ch.members.push_back({i, 1});
          el = l, ev = ll;
        } else if (same_point(el, ev, l, ll)) {
          ch.members.push_back({i, -1});
          el = l, ev = lf;
        } else if (same_point(sl, sv, l, ll)) {
          reverse_chain();
          ch.members.push_back({i, -1});
          el = l, ev = lf;
        } else if (same_point(sl, sv, l, lf)) {
          reverse_chain();
          ch.members.push_back({i, 1});
          el = l, ev = ll;
        } else {
          continue;
        }
        used[i] = 1;
        ++placed;
        added = true;
      }
    }
    chains.push_back(std::move(ch));
  }
  return static_cast<int32_t>(chains.size());
}

int32_t cln_make_regions(const LineArray &lines, LineArray &outlines, NodeArray &nodes) {
  std::vector<Chain> chains;
  cln_chain_rings(lines, chains);
  for (const Chain &ch : chains) {
    ClnLine *outline = outlines.append();
    ClnNode *node = nodes.append();
    if (!outline || !node) return -1;
    int32_t total = 1;
    for (const Member &m : ch.members) total += lines[m.line]->n - 1;
    if (give_storage(outline, total) != 0) return -1;
    for (std::size_t k = 0; k < ch.members.size(); ++k) {
      const Member &m = ch.members[k];
      const ClnLine *l = lines[m.line];
      if (l->id_b != -1) {
        const int32_t arm[2] = {l->id_a, l->id_b};
        if (cln_add_node_pair(node, arm) != 0) return -1;
      }
      const bool last = k + 1 == ch.members.size();
      const int32_t count = last ? l->n : l->n - 1;
      for (int32_t v = 0; v < count; ++v) {
        const int32_t at = m.direction == 1 ? v : l->n - 1 - v;
        outline->xy[2 * outline->n] = X(l, at);
        outline->xy[2 * outline->n + 1] = Y(l, at);
        ++outline->n;
      }
    }
  }
  return static_cast<int32_t>(chains.size());
}

int32_t cln_build_regions(TrapArray &traps1, TrapArray &traps2, LineArray &left2, LineArray &left1,
                          TrapArray &traps, LineArray &outlines, NodeArray &nodes) {
  LineArray sections1, sections2;
  if (cln_trap_sections(traps1, sections1, 0) < 0) return -1;
  cln_sort_first_y(sections1.lines());
  if (cln_trap_sections(traps2, sections2, traps1.n) < 0) return -1;
  cln_sort_first_x(sections2.lines());
  if (cln_concat_traps(traps1, traps2, traps) < 0) return -1;
  LineArray all;
  if (cln_append_lines(all, left2, true) != 0 || cln_append_lines(all, left1, true) != 0 ||
      cln_append_lines(all, sections2, false) != 0 || cln_append_lines(all, sections1, false) != 0)
    return -1;
  outlines.clear();
  nodes.clear();
  return cln_make_regions(all, outlines, nodes);
}

int32_t cln_trap_end_regions(const NodeArray &nodes, int32_t nregions, EndMap &map) {
  map.clear();
  int32_t sum = 0, top = -1;
  for (int32_t r = 0; r < nregions; ++r) {
    const ClnNode *node = nodes[r];
    const int32_t count = std::abs(node->count);
    sum += count;
    for (int32_t k = 0; k < count; ++k) top = std::max(top, node->pairs[2 * k]);
  }
  if (sum == 0) return 0;
  map.assign(static_cast<std::size_t>(top + 1), {-1, -1});
  for (int32_t r = 0; r < nregions; ++r) {
    const ClnNode *node = nodes[r];
    const int32_t count = std::abs(node->count);
    for (int32_t k = 0; k < count; ++k) {
      const int32_t t = node->pairs[2 * k], e = node->pairs[2 * k + 1];
      if (t >= 0) map[t][e == 0 ? 0 : 1] = r;
    }
  }
  return sum / 2;
}

int32_t cln_self_loop_regions(const NodeArray &nodes, int32_t nregions,
                              std::vector<int32_t> &marks) {
  marks.clear();
  EndMap map;
  if (cln_trap_end_regions(nodes, nregions, map) == 0) return 0;
  marks.assign(nregions, 0);
  int32_t loops = 0;
  for (const auto &ends : map) {
    if (ends[0] >= 0 && ends[0] == ends[1]) {
      marks[ends[0]] = -1;
      ++loops;
    }
  }
  return loops;
}

}  // namespace qxf::cln
