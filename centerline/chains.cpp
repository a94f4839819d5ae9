// The second half of a sweep: trapezoid chains, leftovers and merging, and
// the sweep of the flat runs in a frame turned by 90 degrees.
//
// The trapezoids of a sweep are single slab-high slices of centerline.  They
// are linked into chains that continue one another exactly; a chain is
// dropped when it is too short, when its width changes too fast along its
// length, or (in the turned sweep) when a short chord of the first sweep
// crosses it.  Every piece that ended up unpaired becomes a leftover
// (leftovers that continue one another are joined), and each surviving
// chain is merged into trapezoids with one weeded midline per pair of casing
// lines.
//
// State: none between calls.  Fixed values: chains shorter than 0.25 maxw or
// whose end widths differ by more than 0.4 of their length are dropped; only
// chains whose ends lie closer than maxw are tested against chords.
#include <algorithm>
#include <cmath>

#include "centerline/cln.hpp"

namespace qxf::cln {

namespace {

constexpr double kMinChain = 0.25;  // x maxw: shortest chain kept
constexpr double kMaxTaper = 0.4;   // end-width change per unit of chain length
constexpr double kDropped = 0.0;    // the width that marks a dropped trapezoid

inline double X(const ClnLine *l, int32_t i) {
  return l->xy[2 * i];
}
inline double Y(const ClnLine *l, int32_t i) {
  return l->xy[2 * i + 1];
}

// Links records sorted by start y (descending) into chains: from the current
// record's end E, the later records starting above E.y are passed over, the
// scan stops at the first starting below E.y, and the first starting exactly
// at E joins the chain (whatever chain it had) and becomes current.
template <class Start, class End>
int32_t link_chains(int32_t n, std::vector<int32_t> &chain, Start start, End end) {
  chain.assign(n, -1);
  int32_t chains = 0;
  for (int32_t t = 0; t < n; ++t) {
    if (chain[t] != -1) continue;
    const int32_t c = chains++;
    chain[t] = c;
    for (int32_t cur = t;;) {
      const auto [ex, ey] = end(cur);
      // The first later record whose start is not above E.y.
      int32_t lo = cur + 1, hi = n;
      while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (start(mid).second > ey)
          lo = mid + 1;
        else
          hi = mid;
      }
      int32_t next = -1;
      for (int32_t u = lo; u < n && start(u).second == ey; ++u) {
        if (start(u).first == ex) {
          next = u;
          break;
        }
      }
      if (next < 0) break;
      chain[next] = c;
      cur = next;
    }
  }
  return chains;
}

void rotate_point(double &x, double &y, int32_t s) {
  const double nx = -s * y, ny = s * x;
  x = nx, y = ny;
}

// Input positions of the right and left casing lines of a trapezoid: the
// lines of the pieces its midline names.
std::pair<int32_t, int32_t> casing_ids(const LineArray &pieces, const ClnLine *mid) {
  auto line_of = [&](int32_t p) {
    return p >= 0 && p < pieces.n && pieces[p] ? pieces[p]->id_a : -1;
  };
  return {line_of(mid->id_b), line_of(mid->id_a)};
}

// The first (lowest) and last (highest) trapezoid position of every chain,
// -1 for a chain left without trapezoids.
std::pair<std::vector<int32_t>, std::vector<int32_t>> chain_ends(const std::vector<int32_t> &chain,
                                                                 int32_t nchains) {
  std::vector<int32_t> first(nchains, -1), last(nchains, -1);
  for (std::size_t t = 0; t < chain.size(); ++t) {
    const int32_t c = chain[t];
    if (c < 0) continue;
    if (first[c] < 0) first[c] = static_cast<int32_t>(t);
    last[c] = static_cast<int32_t>(t);
  }
  return {std::move(first), std::move(last)};
}

}  // namespace

int32_t cln_trap_end_width(const ClnTrap *trap, int32_t which, double *width) {
  const ClnLine *m = trap->midline;
  if (!has_vertices(m, 2)) return -3;
  double ex, ey, dx, dy;
  if (which == 0) {
    ex = trap->x1a - trap->x2a, ey = trap->y1a - trap->y2a;
    dx = X(m, 0) - X(m, 1), dy = Y(m, 0) - Y(m, 1);
  } else {
    ex = trap->x1b - trap->x2b, ey = trap->y1b - trap->y2b;
    dx = X(m, m->n - 1) - X(m, m->n - 2), dy = Y(m, m->n - 1) - Y(m, m->n - 2);
  }
  const double d = std::hypot(dx, dy);
  if (d == 0) {
    *width = std::hypot(ex, ey);
    return -2;
  }
  *width = std::fabs(ex * dy - ey * dx) / d;
  return 0;
}

int32_t cln_chain_tapers(const std::vector<int32_t> &chain, const TrapArray &traps,
                         std::vector<double> &taper, int32_t nchains) {
  const auto [first, last] = chain_ends(chain, nchains);
  taper.assign(nchains, 0.0);
  for (int32_t c = 0; c < nchains; ++c) {
    if (first[c] < 0) continue;
    double w0 = 0, w1 = 0;
    if (cln_trap_end_width(traps[first[c]], 0, &w0) < 0) return -2;
    if (cln_trap_end_width(traps[last[c]], 1, &w1) < 0) return -2;
    taper[c] = std::fabs(w0 - w1);
  }
  return 0;
}

int32_t cln_chain_crosses(double maxw, std::span<const double> chords,
                          const std::vector<int32_t> &chain, const TrapArray &traps,
                          std::vector<int32_t> &hit, int32_t nchains) {
  const auto [first, last] = chain_ends(chain, nchains);
  hit.assign(nchains, 0);
  const std::size_t nchords = chords.size() / 4;
  for (int32_t c = 0; c < nchains; ++c) {
    if (first[c] < 0) continue;
    const ClnLine *a = traps[first[c]]->midline, *b = traps[last[c]]->midline;
    const double sx = X(a, 0), sy = Y(a, 0);
    const double dx = sx - X(b, b->n - 1), dy = sy - Y(b, b->n - 1);
    if (!(std::hypot(dx, dy) < maxw)) continue;
    for (std::size_t k = 0; k < nchords; ++k) {
      const double *ch = &chords[4 * k];
      const double cp = dx * (sy - ch[1]) - dy * (sx - ch[0]);
      const double cq = dx * (sy - ch[3]) - dy * (sx - ch[2]);
      if (cp * cq <= 0) {
        hit[c] = 1;
        break;
      }
    }
  }
  return 0;
}

int32_t cln_chain_traps(double maxw, std::span<const double> chords, const TrapArray &traps,
                        double minlen, std::vector<int32_t> &chain) {
  chain.clear();
  if (traps.n == 0) return 0;
  const int32_t nchains = link_chains(
      traps.n, chain,
      [&](int32_t t) {
        return std::pair{X(traps[t]->midline, 0), Y(traps[t]->midline, 0)};
      },
      [&](int32_t t) {
        return std::pair{X(traps[t]->midline, 1), Y(traps[t]->midline, 1)};
      });
  std::vector<double> length(nchains, 0.0);
  for (int32_t t = 0; t < traps.n; ++t) {
    const ClnLine *m = traps[t]->midline;
    length[chain[t]] += std::hypot(X(m, 0) - X(m, 1), Y(m, 0) - Y(m, 1));
  }
  std::vector<double> taper;
  if (const int32_t s = cln_chain_tapers(chain, traps, taper, nchains); s < 0) return s;
  std::vector<int32_t> hit(nchains, 0);
  if (!chords.empty()) cln_chain_crosses(maxw, chords, chain, traps, hit, nchains);
  std::vector<char> dropped(nchains, 0);
  for (int32_t c = 0; c < nchains; ++c)
    dropped[c] = length[c] < minlen || taper[c] / length[c] > kMaxTaper || hit[c] != 0;
  for (int32_t t = 0; t < traps.n; ++t) {
    if (!dropped[chain[t]]) continue;
    chain[t] = -1;
    traps[t]->width = kDropped;
  }
  return nchains;
}

int32_t cln_mark_dropped(const LineArray &pieces, const TrapArray &traps,
                         std::vector<int16_t> &left, std::vector<int16_t> &right) {
  for (int32_t t = 0; t < traps.n; ++t) {
    if (traps[t]->width != kDropped) continue;
    const ClnLine *m = traps[t]->midline;
    if (left[m->id_b] == kFlagAll) left[m->id_b] = kFlagSome;
    if (right[m->id_a] == kFlagAll) right[m->id_a] = kFlagSome;
  }
  int32_t partly = 0;
  for (int32_t p = 0; p < pieces.n; ++p) {
    if (left[p] == kFlagSome && right[p] == kFlagAll) left[p] = kFlagAll;
    if (right[p] == kFlagSome && left[p] == kFlagAll) right[p] = kFlagAll;
    partly += left[p] == kFlagSome || right[p] == kFlagSome;
  }
  return partly;
}

int32_t cln_split_partial(LineArray &pieces, const TrapArray &traps, std::vector<int16_t> &left,
                          std::vector<int16_t> &right) {
  std::vector<std::array<int32_t, 2>> noted;
  for (int32_t t = 0; t < traps.n; ++t) {
    const ClnLine *m = traps[t]->midline;
    if (right[m->id_a] == kFlagSome) noted.push_back({m->id_a, t});
    if (left[m->id_b] == kFlagSome) noted.push_back({m->id_b, t});
  }
  cln_sort_pairs(noted);
  std::size_t k = 0;
  while (k < noted.size()) {
    const int32_t p = noted[k][0];
    std::size_t e = k;
    while (e < noted.size() && noted[e][0] == p) ++e;
    const ClnLine *piece = pieces[p];
    const int32_t segments = piece->n - 1;
    std::vector<char> covered(std::max(segments, 0), 0);
    int32_t ncovered = 0;
    for (int32_t s = 0; s < segments; ++s) {
      for (std::size_t q = k; q < e && !covered[s]; ++q) {
        const ClnTrap *t = traps[noted[q][1]];
        if (t->width != kDropped && Y(t->midline, 1) == Y(piece, s + 1)) covered[s] = 1;
      }
      ncovered += covered[s];
    }
    if (ncovered == 0) {
      left[p] = right[p] = kFlagNone;
    } else {
      if (ncovered < segments) {
        for (int32_t s = 0; s < segments; ++s) {
          if (covered[s]) continue;
          ClnLine *part = copy_part(pieces[p], s, 2);
          if (!part) return -1;
          if (pieces.push(part) != 0) {
            free_line(part);
            return -1;
          }
          left.push_back(kFlagNone);
          right.push_back(kFlagNone);
        }
      }
      left[p] = right[p] = kFlagAll;
    }
    k = e;
  }
  return 0;
}

int32_t cln_chain_leftovers(LineArray &pieces, LineArray &joined) {
  pieces.close_up();
  cln_sort_first_y(pieces.lines());
  std::vector<int32_t> chain;
  link_chains(
      pieces.n, chain,
      [&](int32_t p) {
        return std::pair{X(pieces[p], 0), Y(pieces[p], 0)};
      },
      [&](int32_t p) {
        const ClnLine *l = pieces[p];
        return std::pair{X(l, l->n - 1), Y(l, l->n - 1)};
      });
  LineArray out;
  for (int32_t i = 0; i < pieces.n; ++i) {
    if (chain[i] == -1) continue;
    const int32_t c = chain[i];
    chain[i] = -1;
    ClnLine *head = pieces[i];
    for (int32_t j = i + 1; j < pieces.n; ++j) {
      if (chain[j] != c) continue;
      chain[j] = -1;
      const ClnLine *q = pieces[j];
      for (int32_t v = 1; v < q->n; ++v)
        if (add_xy(head, X(q, v), Y(q, v)) != 0) return -1;
      free_line(pieces.take(j));
    }
    if (out.push(head) != 0) return -1;
    pieces.take(i);
  }
  pieces.clear();
  int32_t count = 0;
  ClnLine **v = out.release(&count);
  joined = LineArray::adopt(v, count, count);
  return count;
}

int32_t cln_collect_leftovers(LineArray &leftovers, LineArray &pieces,
                              const std::vector<int16_t> &left, const std::vector<int16_t> &right) {
  for (int32_t p = 0; p < pieces.n; ++p) {
    if (!pieces[p] || left[p] == kFlagAll || right[p] == kFlagAll) continue;
    if (leftovers.push(pieces[p]) != 0) return -1;
    pieces.take(p);
  }
  LineArray joined;
  if (cln_chain_leftovers(leftovers, joined) < 0) return -1;
  leftovers = std::move(joined);
  return leftovers.n;
}

namespace {

// Merges the runs of every chain: a run is the chain's trapezoids in order
// while they name the same casing lines and each starts exactly where the
// one before ends.  A merged trapezoid spans its run, its width is the
// running mean, its midline holds every midpoint; with `weed` the midline
// is weeded at 0.005 maxw.
int32_t merge_runs(double maxw, bool weed, std::vector<int32_t> &chain, TrapArray &traps,
                   const LineArray &pieces, TrapArray &merged) {
  merged.clear();
  for (int32_t t = 0; t < traps.n; ++t) {
    const int32_t c = chain[t];
    if (c == -1) continue;
    ClnTrap *m = traps[t];
    const auto ids = casing_ids(pieces, m->midline);
    if (merged.push(m) != 0) return -1;
    traps.take(t);
    chain[t] = -1;
    for (int32_t u = t + 1; u < traps.n; ++u) {
      if (chain[u] != c) continue;
      ClnTrap *q = traps[u];
      if (casing_ids(pieces, q->midline) != ids || q->x1a != m->x1b || q->x2a != m->x2b ||
          q->y2a != m->y2b)
        break;
      m->width = (m->width + q->width) * 0.5;
      m->x1b = q->x1b, m->y1b = q->y1b, m->x2b = q->x2b, m->y2b = q->y2b;
      if (add_xy(m->midline, X(q->midline, 1), Y(q->midline, 1)) != 0) return -1;
      chain[u] = -1;
    }
    m->midline->id_a = ids.first;
    m->midline->id_b = ids.second;
    ClnLine *one[1] = {m->midline};
    if (weed && cln_weed_lines(one, maxw) != 0) return -1;
  }
  return merged.n;
}

}  // namespace

int32_t cln_merge_traps(double maxw, std::vector<int32_t> &chain, TrapArray &traps,
                        const LineArray &pieces, TrapArray &merged) {
  return merge_runs(maxw, true, chain, traps, pieces, merged);
}

int32_t cln_merge_traps_unweeded(std::vector<int32_t> &chain, TrapArray &traps,
                                 const LineArray &pieces, TrapArray &merged) {
  return merge_runs(0.0, false, chain, traps, pieces, merged);
}

int32_t cln_sweep(double maxw, double minw, std::span<const double> chords, LineArray &runs,
                  TrapArray &traps, LineArray &leftovers) {
  traps.clear();
  SweepState st;
  if (const int32_t s = cln_sweep_pairs(maxw, minw, runs, st); s != 0) return s;
  if (st.pieces.n == 0) return 0;
  cln_sort_traps_y({st.traps.v, static_cast<std::size_t>(st.traps.n)});
  std::vector<int32_t> chain;
  if (const int32_t s = cln_chain_traps(maxw, chords, st.traps, kMinChain * maxw, chain); s < 0)
    return s;
  cln_mark_dropped(st.pieces, st.traps, st.left, st.right);
  if (cln_split_partial(st.pieces, st.traps, st.left, st.right) != 0) return -1;
  if (cln_collect_leftovers(leftovers, st.pieces, st.left, st.right) < 0) return -1;
  if (cln_merge_traps(maxw, chain, st.traps, st.pieces, traps) < 0) return -1;
  return 0;
}

void cln_rotate_lines(std::span<ClnLine *const> lines, int32_t s) {
  for (ClnLine *l : lines)
    for (int32_t i = 0; i < l->n; ++i) rotate_point(l->xy[2 * i], l->xy[2 * i + 1], s);
}

void cln_rotate_segments(std::span<double> segments, int32_t s) {
  for (std::size_t i = 0; i + 1 < segments.size(); i += 2)
    rotate_point(segments[i], segments[i + 1], s);
}

void cln_rotate_traps(const TrapArray &traps, int32_t s) {
  for (int32_t t = 0; t < traps.n; ++t) {
    ClnTrap *r = traps[t];
    rotate_point(r->x1a, r->y1a, s);
    rotate_point(r->x2a, r->y2a, s);
    rotate_point(r->x1b, r->y1b, s);
    rotate_point(r->x2b, r->y2b, s);
    ClnLine *one[1] = {r->midline};
    cln_rotate_lines(one, s);
  }
}

int32_t cln_sweep_rotated(double maxw, double minw, std::span<double> chords, LineArray &runs,
                          TrapArray &traps, LineArray &leftovers) {
  cln_rotate_lines(runs.lines(), 1);
  cln_rotate_segments(chords, 1);
  if (const int32_t s = cln_sweep(maxw, minw, chords, runs, traps, leftovers); s != 0) return s;
  cln_rotate_lines(leftovers.lines(), -1);
  cln_rotate_traps(traps, -1);
  return 0;
}

}  // namespace qxf::cln
