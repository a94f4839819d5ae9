// The slab sweep: the first half of a sweep over the runs of one slope class.
//
// The runs are cut into pieces that run monotonically downwards; every piece
// is cut again at every y where any piece begins or ends, so that the plane
// falls into horizontal slabs, each holding the pieces that cross it from
// its top to its bottom.  Inside a slab the pieces are ordered from left to
// right (higher positions lie further left) and neighbours are paired: a
// pair whose gap and shape fit the width limits yields trapezoids whose
// midlines are pieces of centerline.  The chains, leftovers and merging that
// finish a sweep are in chains.cpp.
//
// State: none between calls; a sweep's pieces, flags and trapezoids live in
// its SweepState.  Fixed values: a pair is too wide when its larger gap
// exceeds 1.41 maxw or half the larger gap exceeds the smaller; a trapezoid
// needs the midline's slope factor f >= 0.5 and minw <= width <= maxw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "centerline/cln.hpp"

namespace qxf::cln {

namespace {

constexpr double kMaxGap = 1.41;         // x maxw: the widest gap a pair may have
constexpr double kMinSlopeFactor = 0.5;  // |dy| / midline length below this: too oblique
constexpr double kCrossSwap = 1.0;       // tie-break: swap when the cross product reaches this

inline double X(const ClnLine *l, int32_t i) {
  return l->xy[2 * i];
}
inline double Y(const ClnLine *l, int32_t i) {
  return l->xy[2 * i + 1];
}

// x on the segment (x0, y0)-(x1, y1) at level L, measured from its lower end.
inline double x_at(double x0, double y0, double x1, double y1, double L) {
  return x1 - (y1 - L) * (x1 - x0) / (y1 - y0);
}

// The pairing walk over the ordered slab pieces, from the last position
// (bottom slab, leftmost piece) to the first.
int32_t pairing_walk(double maxw, double minw, SweepState &st) {
  LineArray &pieces = st.pieces;
  for (int32_t i = pieces.n - 1; i >= 0; --i) {
    if (st.left[i] != kFlagUnseen) continue;
    st.left[i] = kFlagNone;
    for (int32_t k = i;;) {
      if (st.left[k] == kFlagAll || st.left[k] == kFlagSome) break;
      const int32_t j = k - 1;
      if (j < 0 || Y(pieces[j], 0) != Y(pieces[k], 0)) {
        st.right[k] = kFlagNone;
        break;
      }
      ClnLine *right_copy = nullptr, *left_copy = nullptr;
      int32_t s = cln_pair_pieces(pieces[k], pieces[j], &right_copy, &left_copy);
      if (s == 0) s = cln_make_traps(pieces, k, j, maxw, minw, st.traps);
      if (s < 0) {
        free_line(right_copy);
        free_line(left_copy);
        return s;
      }
      st.right[k] = st.left[j] = static_cast<int16_t>(s + 1);
      if (s == 2) {
        free_line(right_copy);
        free_line(left_copy);
      } else {
        // No trapezoid or all of them: the pieces go back to their geometry
        // before resampling.
        free_line(pieces[k]);
        free_line(pieces[j]);
        pieces[k] = left_copy;
        pieces[j] = right_copy;
      }
      if (j == 0) break;
      k = j;
    }
  }
  return 0;
}

}  // namespace

// Replaces the lines by their pieces that run monotonically in y; a piece
// ends where a segment turns the other way or runs level.  Pieces without
// length (a single vertex, or a repeated vertex on its own) are not kept:
// they span no slab, and a repeated vertex would otherwise end the whole
// sweep as a level segment.
int32_t cln_monotone_pieces(LineArray &lines) {
  LineArray pieces;
  for (int32_t i = 0; i < lines.n; ++i) {
    const ClnLine *l = lines[i];
    if (!has_vertices(l, 2)) continue;
    int32_t first = 0;
    double dir = Y(l, 1) - Y(l, 0);
    auto finish = [&](int32_t last) {
      bool length = false;
      for (int32_t v = first + 1; v <= last && !length; ++v)
        length = X(l, v) != X(l, first) || Y(l, v) != Y(l, first);
      if (!length) return 0;
      ClnLine *p = copy_part(l, first, last - first + 1);
      if (!p) return -1;
      p->id_b = 0;
      if (pieces.push(p) != 0) {
        free_line(p);
        return -1;
      }
      return 0;
    };
    for (int32_t s = 0; s + 1 < l->n; ++s) {
      const double dy = Y(l, s + 1) - Y(l, s);
      if (dir * dy > 0) continue;
      if (finish(s) != 0) return -1;
      first = s;
      dir = dy;
    }
    if (finish(l->n - 1) != 0) return -1;
  }
  lines = std::move(pieces);
  return 0;
}

// The distinct first and last y of the pieces, descending.
int32_t cln_y_levels(std::span<ClnLine *const> pieces, std::vector<double> &levels) {
  levels.clear();
  levels.reserve(2 * pieces.size());
  for (const ClnLine *p : pieces) {
    levels.push_back(Y(p, 0));
    levels.push_back(Y(p, p->n - 1));
  }
  cln_sort_levels(levels);
  levels.resize(cln_unique_levels(levels));
  return static_cast<int32_t>(levels.size());
}

// Reverses the pieces that run upwards; returns how many.
int32_t cln_orient_pieces(std::span<ClnLine *const> pieces) {
  int32_t turned = 0;
  for (ClnLine *p : pieces) {
    if (Y(p, p->n - 1) <= Y(p, 0)) continue;
    for (int32_t a = 0, b = p->n - 1; a < b; ++a, --b) {
      std::swap(p->xy[2 * a], p->xy[2 * b]);
      std::swap(p->xy[2 * a + 1], p->xy[2 * b + 1]);
    }
    ++turned;
  }
  return turned;
}

// Cuts every (downward) piece at each level within it, so that each slab
// piece spans exactly one slab.  A level segment gives -2: it cannot be cut.
int32_t cln_split_at_levels(LineArray &pieces, std::span<const double> levels) {
  LineArray out;
  for (int32_t i = 0; i < pieces.n; ++i) {
    const ClnLine *p = pieces[i];
    const double last_y = Y(p, p->n - 1);
    ClnLine *cur = out.append();
    if (!cur) return -1;
    cur->id_a = p->id_a;
    bool done = false;
    for (int32_t s = 0; s + 1 < p->n && !done; ++s) {
      const double x0 = X(p, s), y0 = Y(p, s), x1 = X(p, s + 1), y1 = Y(p, s + 1);
      if (add_xy(cur, x0, y0) != 0) return -1;
      if (y1 == y0) return -2;
      // Levels L with y1 <= L < y0, descending: the first below y0 on.
      auto it = std::upper_bound(levels.begin(), levels.end(), y0, std::greater<double>());
      for (; it != levels.end() && *it >= y1; ++it) {
        const double L = *it;
        const double x = L == y1 ? x1 : x_at(x0, y0, x1, y1, L);
        if (add_xy(cur, x, L) != 0) return -1;
        if (L == last_y) {
          done = true;
          break;
        }
        cur = out.append();
        if (!cur) return -1;
        cur->id_a = p->id_a;
        if (L != y1 && add_xy(cur, x, L) != 0) return -1;
      }
    }
    // The piece's last y is always a level; should rounding have hidden it,
    // the slab piece still ends at the piece's last vertex.
    if (!done && add_xy(cur, X(p, p->n - 1), last_y) != 0) return -1;
  }
  pieces = std::move(out);
  return 0;
}

// Orders the pieces of every slab (equal first y) by first x, descending;
// of exactly two pieces starting at the same point, the one whose second
// vertex lies to the left comes first.
void cln_order_slab_pieces(std::span<ClnLine *> pieces) {
  std::size_t g = 0;
  while (g < pieces.size()) {
    std::size_t e = g + 1;
    while (e < pieces.size() && Y(pieces[e], 0) == Y(pieces[g], 0)) ++e;
    auto group = pieces.subspan(g, e - g);
    cln_sort_first_x(group);
    std::size_t r = 0;
    while (r < group.size()) {
      std::size_t q = r + 1;
      while (q < group.size() && X(group[q], 0) == X(group[r], 0)) ++q;
      if (q - r == 2) {
        const ClnLine *a = group[r], *b = group[r + 1];
        const double cross =
            (X(a, 1) - X(a, 0)) * (Y(b, 1) - Y(a, 0)) - (Y(a, 1) - Y(a, 0)) * (X(b, 1) - X(a, 0));
        if (cross >= kCrossSwap) std::swap(group[r], group[r + 1]);
      }
      r = q;
    }
    g = e;
  }
}

// Copies both pieces, then resamples both in place at each other's vertex
// levels (cln_resample_pair); the copies keep the geometry before.
int32_t cln_pair_pieces(ClnLine *left, ClnLine *right, ClnLine **right_copy, ClnLine **left_copy) {
  *right_copy = copy_part(right, 0, right->n);
  *left_copy = copy_part(left, 0, left->n);
  if (!*right_copy || !*left_copy) return -1;
  return cln_resample_pair(left, right);
}

// Resamples two pieces of one slab in place at each other's vertex levels:
// the levels are every vertex y of the left piece and the inner vertex y of
// the right one, so that afterwards both have a vertex at every distinct
// level and equal vertex counts.  Two pieces of at most 2 vertices each
// already span just the slab's two levels and stay as they are.
int32_t cln_resample_pair(ClnLine *left, ClnLine *right) {
  if (left->n <= 2 && right->n <= 2) return 0;
  std::vector<double> levels;
  levels.reserve(left->n + right->n - 2);
  for (int32_t i = 0; i < left->n; ++i) levels.push_back(Y(left, i));
  for (int32_t i = 1; i + 1 < right->n; ++i) levels.push_back(Y(right, i));
  const int32_t room = static_cast<int32_t>(levels.size());
  cln_sort_levels(levels);
  levels.resize(cln_unique_levels(levels));
  int32_t s = cln_resample_at_levels(left, levels, room);
  if (s == 0) s = cln_resample_at_levels(right, levels, room);
  return s;
}

// Inserts into the piece a vertex at every level strictly between two of its
// vertices; the new storage has room for `room` vertices.
int32_t cln_resample_at_levels(ClnLine *piece, std::span<const double> levels, int32_t room) {
  room = std::max<int32_t>({room, static_cast<int32_t>(levels.size()), piece->n});
  auto *xy = static_cast<double *>(heap_alloc(sizeof(double) * 2 * room));
  if (!xy) return -1;
  int32_t m = 0;
  auto put = [&](double x, double y) {
    xy[2 * m] = x;
    xy[2 * m + 1] = y;
    ++m;
  };
  for (int32_t i = 0; i < piece->n; ++i) {
    put(X(piece, i), Y(piece, i));
    if (i + 1 == piece->n) break;
    const double x0 = X(piece, i), y0 = Y(piece, i), x1 = X(piece, i + 1), y1 = Y(piece, i + 1);
    if (y1 == y0) {
      std::free(xy);
      return -2;
    }
    for (std::size_t k = 1; k < levels.size(); ++k) {
      const double L = levels[k];
      if (L >= y0) continue;
      if (L <= y1) break;
      if (m >= room) break;
      put(x_at(x0, y0, x1, y1, L), L);
    }
  }
  std::free(piece->xy);
  piece->xy = xy;
  piece->n = m;
  piece->capacity = room;
  return 0;
}

// The trapezoids between the left piece and the right piece, both with a
// vertex at every level: 0 every segment made one, 1 none, 2 some; -2 the
// pieces have different vertex counts.
int32_t cln_make_traps(const LineArray &pieces, int32_t left, int32_t right, double maxw,
                       double minw, TrapArray &traps) {
  const ClnLine *P = pieces[left], *Q = pieces[right];
  if (P->n != Q->n) return -2;
  int32_t made = 0;
  const int32_t segments = P->n - 1;
  for (int32_t s = 0; s < segments; ++s) {
    const double ga = std::fabs(X(P, s) - X(Q, s));
    const double gb = std::fabs(X(P, s + 1) - X(Q, s + 1));
    const double big = std::max(ga, gb), small = std::min(ga, gb);
    if (ga == 0 || gb == 0 || big > kMaxGap * maxw || big / 2 > small) continue;
    const double m0x = (X(P, s) + X(Q, s)) / 2, m0y = Y(P, s);
    const double m1x = (X(P, s + 1) + X(Q, s + 1)) / 2, m1y = Y(P, s + 1);
    const double dy = Y(P, s) - Y(P, s + 1);
    const double len = std::hypot(m0x - m1x, m0y - m1y);
    if (len == 0) continue;
    const double f = std::fabs(dy / len);
    const double width = 0.5 * (ga + gb) * f;
    if (!(f >= kMinSlopeFactor && width <= maxw && width >= minw)) continue;
    ClnTrap *t = traps.append();
    if (!t) return -1;
    t->x1a = X(P, s), t->y1a = Y(P, s);
    t->x2a = X(Q, s), t->y2a = Y(P, s);
    t->x1b = X(P, s + 1), t->y1b = Y(P, s + 1);
    t->x2b = X(Q, s + 1), t->y2b = Y(P, s + 1);
    t->width = width;
    t->midline->id_a = left;
    t->midline->id_b = right;
    if (add_xy(t->midline, m0x, m0y) != 0 || add_xy(t->midline, m1x, m1y) != 0) return -1;
    ++made;
  }
  if (made == segments) return 0;
  return made == 0 ? 1 : 2;
}

int32_t cln_sweep_pairs(double maxw, double minw, LineArray &runs, SweepState &st) {
  st = SweepState{};
  if (runs.n == 0) {
    runs.clear();
    return 0;
  }
  st.pieces = std::move(runs);
  if (cln_monotone_pieces(st.pieces) != 0) return -1;
  std::vector<double> levels;
  cln_y_levels(st.pieces.lines(), levels);
  cln_orient_pieces(st.pieces.lines());
  if (const int32_t s = cln_split_at_levels(st.pieces, levels); s != 0) return s;
  levels = {};
  cln_sort_first_y(st.pieces.lines());
  cln_order_slab_pieces(st.pieces.lines());
  st.left.assign(st.pieces.n, kFlagUnseen);
  st.right.assign(st.pieces.n, kFlagUnseen);
  return pairing_walk(maxw, minw, st);
}

}  // namespace qxf::cln
