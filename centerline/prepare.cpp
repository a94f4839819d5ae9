// Preparation of casing lines before the sweeps.
//
// Once per call, where exactly three line ends meet at one point, the ends
// are pulled back a little so that the lines no longer touch; when two of
// the three arms continue each other straight through, only the third is
// pulled back.  Once per tile, every line is cut into runs of steep and of
// flat segments: steep runs are swept as they are, flat runs in a frame
// turned by 90 degrees.
//
// State: none.  Fixed values: end points match only when exactly equal; an
// arm's direction is measured on a copy cut back to 0.2 maxw; two arms are
// straight when they turn by less than 0.3 radians from a half turn; ends
// move by at most 0.05 maxw (half the end segment when that is shorter); a
// segment is steep above the slope 0.99.  The circle tests run in single
// precision, as the trims were always measured.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "centerline/cln.hpp"

namespace qxf::cln {

namespace {

constexpr double kPi = 3.1415926536;  // half turn of the straight-pair test
constexpr double kStraightTol = 0.3;  // radians off a half turn still straight
constexpr double kTrimRadius = 0.2;   // x maxw: copy cut back before measuring
constexpr double kRetract = 0.05;     // x maxw: how far an end moves back
constexpr double kRunSlope = 0.99;    // steep above this |dy| / |dx|
constexpr double kFlatNear = 0.05;    // x maxw: handed to the flat-run check
constexpr int32_t kThreeEnds = 3;     // the only node size that is trimmed

inline double X(const ClnLine *l, int32_t i) {
  return l->xy[2 * i];
}
inline double Y(const ClnLine *l, int32_t i) {
  return l->xy[2 * i + 1];
}

// An end of a line: its point and where it is.
struct EndPoint {
  double x, y;
  int32_t line, end;
};

bool steep(double dx, double dy, double slope) {
  return std::fabs(dx) == 0.0 || std::fabs(dy) / std::fabs(dx) > slope;
}

}  // namespace

// Nodes of line ends lying at exactly the same point, from the ends sorted
// by x and then y, both descending.  Lines without two vertices have no ends.
int32_t cln_end_nodes(std::span<ClnLine *const> lines, NodeArray &nodes) {
  std::vector<EndPoint> ends;
  ends.reserve(2 * lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ClnLine *l = lines[i];
    if (!has_vertices(l, 2)) continue;
    ends.push_back({X(l, 0), Y(l, 0), static_cast<int32_t>(i), 0});
    ends.push_back({X(l, l->n - 1), Y(l, l->n - 1), static_cast<int32_t>(i), 1});
  }
  std::sort(ends.begin(), ends.end(), [](const EndPoint &a, const EndPoint &b) {
    if (a.x != b.x) return a.x > b.x;
    return a.y > b.y;
  });
  ClnNode *node = nullptr;
  for (std::size_t k = 0; k < ends.size(); ++k) {
    if (k == 0 || ends[k].x != ends[k - 1].x || ends[k].y != ends[k - 1].y) {
      node = nodes.append();
      if (!node) return -1;
    }
    const int32_t pair[2] = {ends[k].line, ends[k].end};
    if (cln_add_node_pair(node, pair) != 0) return -1;
  }
  return nodes.n;
}

// Pulls back the ends at nodes of exactly three line ends; returns the number
// of such nodes.
int32_t cln_preprocess(double maxw, std::span<ClnLine *const> lines) {
  const double r = kRetract * maxw;
  NodeArray nodes;
  const int32_t count = cln_end_nodes(lines, nodes);
  if (count <= 0) return count;
  int32_t threes = 0;
  for (int32_t k = 0; k < nodes.n; ++k) {
    const ClnNode &node = *nodes[k];
    if (node.count != kThreeEnds) continue;
    ++threes;
    const int32_t choice = cln_trim_three_way(maxw, lines, node, kStraightTol);
    if (choice < 0) continue;
    for (int32_t arm = 0; arm < kThreeEnds; ++arm) {
      if (choice != 3 && choice != arm) continue;
      ClnLine *l = lines[node.pairs[2 * arm]];
      const int32_t end = node.pairs[2 * arm + 1];
      const int32_t e = end == 0 ? 0 : l->n - 1;
      const int32_t nb = end == 0 ? 1 : l->n - 2;
      const double dx = X(l, nb) - X(l, e), dy = Y(l, nb) - Y(l, e);
      const double len = std::sqrt(dx * dx + dy * dy);
      if (len == 0.0) continue;
      const double d = std::min(r, len / 2);
      l->xy[2 * e] += dx / len * d;
      l->xy[2 * e + 1] += dy / len * d;
    }
  }
  return threes;
}

// Which arm of a node of three ends to retract: the third arm when two
// continue each other straight through, else all three (3).
int32_t cln_trim_three_way(double maxw, std::span<ClnLine *const> lines, const ClnNode &node,
                           double tol) {
  double dir[kThreeEnds][2];
  for (int32_t k = 0; k < kThreeEnds; ++k) {
    LineArray copy;
    const int32_t end = node.pairs[2 * k + 1];
    if (cln_trim_end(maxw, lines[node.pairs[2 * k]], copy, end) != 0) return -1;
    const ClnLine *c = copy[0];
    // A copy cut back to a point gives no direction: retract all three.
    if (!has_vertices(c, 2)) return 3;
    const int32_t e = end == 0 ? 0 : c->n - 1;
    const int32_t nb = end == 0 ? 1 : c->n - 2;
    dir[k][0] = X(c, nb) - X(c, e);
    dir[k][1] = Y(c, nb) - Y(c, e);
  }
  for (int32_t k = 0; k < kThreeEnds; ++k) {
    const double *a = dir[k], *b = dir[(k + 1) % kThreeEnds];
    double theta = std::atan2(a[0] * b[1] - a[1] * b[0], a[0] * b[0] + a[1] * b[1]);
    if (theta < 0) theta += 2 * kPi;
    if (std::fabs(theta - kPi) < tol) return (k + 2) % kThreeEnds;
  }
  return 3;
}

// A copy of the line with the given end cut back to the circle of radius
// 0.2 maxw around that end.
int32_t cln_trim_end(double maxw, const ClnLine *line, LineArray &copy, int32_t end) {
  if (cln_copy_line(line, copy) != 0) return -1;
  const int32_t e = end == 1 ? line->n - 1 : 0;
  double c[2] = {X(line, e), Y(line, e)};
  return cln_cut_at_circle(kTrimRadius * maxw, c, copy[0], end) == -1 ? -1 : 0;
}

// A new array holding a copy of the line's vertices (ids 0) in slot 0.
int32_t cln_copy_line(const ClnLine *line, LineArray &copy) {
  copy.clear();
  ClnLine *l = copy.append();
  if (!l) return -1;
  if (line->n > 0) {
    if (give_storage(l, line->n) != 0) return -1;
    std::memcpy(l->xy, line->xy, sizeof(double) * 2 * line->n);
    l->n = line->n;
  }
  // Only slot 0 is the copy; the array's spare records are not needed.
  int32_t count = 0;
  ClnLine **v = copy.release(&count);
  copy = LineArray::adopt(v, count, count);
  return 0;
}

// Cuts the line's end where it leaves the circle of radius d (in single
// precision) around c: 1 cut, 0 the whole line inside (unchanged), -2 the
// circle routine failed.
int32_t cln_cut_at_circle(double d, double c[2], ClnLine *line, int32_t end) {
  const float r = static_cast<float>(d);
  const int32_t n = line->n;
  if (n < 2) return 0;
  int32_t k = 0;
  double seg[4];
  if (end == 1) {
    for (int32_t i = n - 2; i >= 0; --i) {
      seg[0] = X(line, i + 1), seg[1] = Y(line, i + 1);
      seg[2] = X(line, i), seg[3] = Y(line, i);
      switch (cln_segment_circle(seg, r, c)) {
        case 0:
          line->xy[2 * (n - k - 1)] = c[0];
          line->xy[2 * (n - k - 1) + 1] = c[1];
          line->n = n - k;
          return 1;
        case 1:
          ++k;
          if (k < n - 1) {
            line->n = n - k;
            return 1;
          }
          return 0;
        case 2:
          ++k;
          break;
        default:
          return -2;
      }
    }
    return 0;
  }
  for (int32_t i = 0; i <= n - 2; ++i) {
    seg[0] = X(line, i), seg[1] = Y(line, i);
    seg[2] = X(line, i + 1), seg[3] = Y(line, i + 1);
    const int32_t s = cln_segment_circle(seg, r, c);
    if (s == 0 || s == 1) {
      if (s == 1) ++k;
      line->xy[2 * k] = c[0];
      line->xy[2 * k + 1] = c[1];
      if (k > 0) {
        std::memmove(line->xy, line->xy + 2 * k, sizeof(double) * 2 * (n - k));
        line->n = n - k;
      }
      return 1;
    }
    if (s == 2) {
      ++k;
      continue;
    }
    return -2;
  }
  return 0;
}

// Where the segment p0-p1 leaves the circle of radius r around c: 0 the
// point found (p0 itself when p0 lies outside), 1 p1 lies on the circle, 2
// the segment lies inside, -2 no crossing.  The point goes to c and p0.
int32_t cln_segment_circle(double seg[4], float r, double c[2]) {
  auto dist2 = [&](double x, double y) {
    const float dx = static_cast<float>(x - c[0]), dy = static_cast<float>(y - c[1]);
    return dx * dx + dy * dy;
  };
  const float r2 = r * r;
  if (dist2(seg[0], seg[1]) >= r2) {
    c[0] = seg[0], c[1] = seg[1];
    return 0;
  }
  const float d1 = dist2(seg[2], seg[3]);
  if (d1 == r2) {
    c[0] = seg[0] = seg[2];
    c[1] = seg[1] = seg[3];
    return 1;
  }
  if (d1 < r2) return 2;
  return cln_line_circle_point(seg, r, c) == 0 ? 0 : -2;
}

// The crossing of the segment's line with the circle of radius r around c
// nearer the segment's second point, in single precision.
int32_t cln_line_circle_point(double seg[4], float r, double c[2]) {
  if (seg[0] == seg[2] && seg[1] == seg[3]) return -2;
  const double p0x = seg[0] - c[0], p0y = seg[1] - c[1];
  const double p1x = seg[2] - c[0], p1y = seg[3] - c[1];
  const float A = static_cast<float>(p0y - p1y);
  const float B = static_cast<float>(p1x - p0x);
  const float C = static_cast<float>(p0x * p1y - p1x * p0y);
  const float ab = A * A + B * B;
  if (!(ab > 0.0f)) return -2;
  const float disc = (B * C) * (B * C) - ab * (C * C - A * A * r * r);
  float cand[2][2];
  if (!(disc > 0.0f) || A == 0.0f) {
    const float y = -B * C / ab;
    const float rad = r * r - y * y;
    if (rad < 0.0f) return -2;
    const float x = std::sqrt(rad);
    cand[0][0] = x, cand[0][1] = y;
    cand[1][0] = -x, cand[1][1] = y;
  } else {
    const float s = std::sqrt(disc);
    const float y1 = (-B * C + s) / ab, y2 = (-B * C - s) / ab;
    cand[0][0] = (-B * y1 - C) / A, cand[0][1] = y1;
    cand[1][0] = (-B * y2 - C) / A, cand[1][1] = y2;
  }
  auto near2 = [&](const float *q) {
    const float dx = q[0] - static_cast<float>(p1x), dy = q[1] - static_cast<float>(p1y);
    return dx * dx + dy * dy;
  };
  const float *best = near2(cand[1]) < near2(cand[0]) ? cand[1] : cand[0];
  c[0] += best[0];
  c[1] += best[1];
  seg[0] = c[0];
  seg[1] = c[1];
  return 0;
}

// Runs of the tile's lines by slope class into the steep and flat arrays.
int32_t cln_prepare_tile(LineArray &lines, double maxw, LineArray &steep, LineArray &flat) {
  if (cln_split_runs(lines, maxw, kRunSlope) != 0) return -1;
  if (cln_merge_runs(lines) != 0) return -1;
  return cln_separate_classes(lines, steep, flat);
}

namespace {

// Cuts every line into runs of one slope class sharing their boundary
// vertices; `check` (when set) is applied to every finished flat run.
template <class Check>
int32_t split_into_runs(LineArray &lines, double slope, Check check) {
  LineArray runs;
  for (int32_t i = 0; i < lines.n; ++i) {
    ClnLine *l = lines[i];
    if (!has_vertices(l, 2)) {
      free_line(lines.take(i));
      continue;
    }
    int32_t cls = steep(X(l, 1) - X(l, 0), Y(l, 1) - Y(l, 0), slope) ? 0 : 1;
    int32_t first = 0;
    auto finish = [&](int32_t last) {
      ClnLine *run = copy_part(l, first, last - first + 1);
      if (!run) return -1;
      run->id_a = l->id_a;
      run->id_b = cls;
      if (cls == 1) check(run);
      if (runs.push(run) != 0) {
        free_line(run);
        return -1;
      }
      return 0;
    };
    for (int32_t s = 1; s + 1 < l->n; ++s) {
      const int32_t c = steep(X(l, s + 1) - X(l, s), Y(l, s + 1) - Y(l, s), slope) ? 0 : 1;
      if (c == cls) continue;
      if (finish(s) != 0) return -1;
      first = s;
      cls = c;
    }
    if (finish(l->n - 1) != 0) return -1;
    free_line(lines.take(i));
  }
  lines = std::move(runs);
  return 0;
}

}  // namespace

int32_t cln_split_runs(LineArray &lines, double maxw, double slope) {
  const double near = kFlatNear * maxw;
  return split_into_runs(lines, slope, [&](ClnLine *run) { cln_flat_run_check(run, near, maxw); });
}

int32_t cln_split_runs_plain(LineArray &lines, double slope) {
  return split_into_runs(lines, slope, [](ClnLine *) {});
}

// A flat run stays flat when its chord exceeds maxw or its first segment is
// horizontal; a run of fewer than 2 vertices becomes steep; every other run
// keeps its class.  So, as the runs are made, no run of 2 or more vertices
// changes class here.
void cln_flat_run_check(ClnLine *run, double near, double maxw) {
  (void)near;
  (void)maxw;
  if (run->n < 2) run->id_b = 0;
}

// Drops degenerate runs (every vertex equal to the first) and joins each
// steep run with the steep runs of its line that continue it exactly.
int32_t cln_merge_runs(LineArray &runs) {
  auto degenerate = [](const ClnLine *r) {
    for (int32_t i = 1; i < r->n; ++i)
      if (X(r, i) != X(r, 0) || Y(r, i) != Y(r, 0)) return false;
    return true;
  };
  LineArray out;
  for (int32_t i = 0; i < runs.n; ++i) {
    ClnLine *r = runs[i];
    if (!r) continue;
    if (degenerate(r)) {
      free_line(runs.take(i));
      continue;
    }
    if (out.push(r) != 0) return -1;
    runs.take(i);
    if (r->id_b != 0) continue;
    for (int32_t j = i + 1; j < runs.n; ++j) {
      ClnLine *q = runs[j];
      if (!q) continue;
      if (q->id_b != 0) break;
      if (degenerate(q)) {
        free_line(runs.take(j));
        continue;
      }
      if (q->id_a != r->id_a || X(q, 0) != X(r, r->n - 1) || Y(q, 0) != Y(r, r->n - 1)) break;
      for (int32_t v = 1; v < q->n; ++v)
        if (add_xy(r, X(q, v), Y(q, v)) != 0) return -1;
      free_line(runs.take(j));
    }
  }
  runs = std::move(out);
  return 0;
}

// Moves the runs into the steep (id_b 0) and flat arrays, in order.
int32_t cln_separate_classes(LineArray &runs, LineArray &steep, LineArray &flat) {
  for (int32_t i = 0; i < runs.n; ++i) {
    ClnLine *r = runs[i];
    if (!r) continue;
    if ((r->id_b == 0 ? steep : flat).push(r) != 0) return -1;
    runs.take(i);
  }
  runs.clear();
  return 0;
}

}  // namespace qxf::cln
