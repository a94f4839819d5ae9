// Connectors for junctions: short two-vertex lines from arm ends to meeting
// points, and the four-arm construction that classifies the arms by the
// angles between their directions (which arms continue each other straight
// through, which cross at right angles, which lies far from the others) and
// joins them accordingly.
//
// A connector is a ClnLine of 2 vertices with ids -1/-1 (id_b the region's
// position once a pair is joined); it is attached to the midline of the arm
// it starts from.
//
// State: none between calls.  Fixed values: the angle tolerance 0.3
// radians, pi = 3.1415926536, and the reach R = 2.5 maxw within which arm
// ends are joined.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "centerline/junctions.hpp"

namespace qxf::cln {

namespace {

constexpr double kPi = 3.1415926536;
constexpr double kTol = 0.3;    // radians
constexpr double kReach = 2.5;  // x maxw

// The six pairs of four arms, numbered 0 to 5.
constexpr int32_t kPairs[6][2] = {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}};
// Their complements for a straight pair and for a perpendicular pair.
constexpr int32_t kThroughRest[6][2] = {{2, 3}, {1, 3}, {0, 3}, {1, 2}, {0, 2}, {0, 1}};
constexpr int32_t kPerpendicularRest[6][2] = {{2, 3}, {1, 3}, {0, 3}, {2, 1}, {2, 0}, {0, 1}};

double dist2(double ax, double ay, double bx, double by) {
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Signed angle from the direction of s to that of t, in (-pi, pi].
double angle_between(const double s[4], const double t[4]) {
  const double sx = s[2] - s[0], sy = s[3] - s[1], tx = t[2] - t[0], ty = t[3] - t[1];
  return std::atan2(sx * ty - sy * tx, sx * tx + sy * ty);
}

// The middle of the outline's bounding box.
void box_middle(const ClnLine *o, double m[2]) {
  double x0 = o->xy[0], x1 = x0, y0 = o->xy[1], y1 = y0;
  for (int32_t i = 1; i < o->n; ++i) {
    x0 = std::min(x0, o->xy[2 * i]), x1 = std::max(x1, o->xy[2 * i]);
    y0 = std::min(y0, o->xy[2 * i + 1]), y1 = std::max(y1, o->xy[2 * i + 1]);
  }
  m[0] = (x0 + x1) / 2, m[1] = (y0 + y1) / 2;
}

int32_t add_to(double ex, double ey, double mx, double my, LineArray &conns) {
  const double seg[4] = {ex, ey, mx, my};
  return cln_add_connector(seg, conns);
}

ClnLine *newest(LineArray &conns) {
  return conns.n > 0 ? conns[conns.n - 1] : nullptr;
}

}  // namespace

int32_t cln_add_connector(const double seg[4], LineArray &conns) {
  ClnLine *l = conns.append();
  if (!l || give_storage(l, 2) != 0) {
    if (l) --conns.n;
    return -1;
  }
  std::memcpy(l->xy, seg, sizeof(double) * 4);
  l->n = 2;
  l->id_a = l->id_b = -1;
  return 0;
}

// The connector starts at the midline's end: at end 1 its vertices after
// the first follow the midline's last vertex; at end 0 they go before the
// midline's first vertex, far end first, so that the midline runs in from
// the connector's far end.  A connector of 2 vertices adds its far end
// alone; a longer one (the two joined connectors of a two-arm region) keeps
// its meeting point on either end.
int32_t cln_attach_connector(ClnLine *midline, const ClnLine *conn, int32_t end) {
  if (!has_vertices(conn, 2)) return 0;
  if (end == 1) {
    for (int32_t v = 1; v < conn->n; ++v)
      if (add_xy(midline, conn->xy[2 * v], conn->xy[2 * v + 1]) != 0) return -1;
    return 0;
  }
  for (int32_t v = 1; v < conn->n; ++v)
    if (cln_prepend_vertex(midline, conn->xy + 2 * v) != 0) return -1;
  return 0;
}

// Attaches the first connector to the first arm of a two-arm node whose two
// midlines name the same casing pair (in either order).  The connector must
// start at the midline's first vertex (end 0) or its last (end 1); it takes
// the midline's ids, exchanged at end 0 where it runs against the midline.
// Mode 2 joins both connectors: the second takes the first's ids exchanged
// and its start (the second arm's end) is appended to the first, so that
// the midline is carried through the meeting point to the second arm.
// Afterwards the first connector is cut back to its own 2 vertices.
int32_t cln_attach_two_arm(const ClnNode *node, TrapArray &traps, LineArray &conns, int32_t mode) {
  if (node->count != 2) return 0;
  const int32_t t0 = node->pairs[0], t1 = node->pairs[2];
  if (t0 < 0 || t1 < 0 || t0 >= traps.n || t1 >= traps.n) return 0;
  ClnLine *m = traps[t0]->midline;
  const ClnLine *other = traps[t1]->midline;
  const bool same = m->id_a == other->id_a && m->id_b == other->id_b;
  const bool exchanged = m->id_a == other->id_b && m->id_b == other->id_a;
  if (!(same || exchanged) || !has_vertices(m, 1)) return 0;
  const int32_t need = mode == 2 ? 2 : 1;
  if (conns.n < need) return 0;
  for (int32_t k = 0; k < need; ++k)
    if (!has_vertices(conns[k], 2)) return 0;
  ClnLine *first = conns[0];
  const double sx = first->xy[0], sy = first->xy[1];
  int32_t end;
  if (sx == m->xy[0] && sy == m->xy[1]) {
    end = 0;
  } else if (sx == m->xy[2 * (m->n - 1)] && sy == m->xy[2 * (m->n - 1) + 1]) {
    end = 1;
  } else {
    return 0;
  }
  first->id_a = end == 1 ? m->id_a : m->id_b;
  first->id_b = end == 1 ? m->id_b : m->id_a;
  if (mode == 2) {
    ClnLine *second = conns[1];
    second->id_a = first->id_b;
    second->id_b = first->id_a;
    if (add_xy(first, second->xy[0], second->xy[1]) != 0) return -1;
  }
  const int32_t s = cln_attach_connector(m, first, end);
  first->n = 2;
  return s;
}

int32_t cln_triangle_sides(double d, const double p[6]) {
  const bool l0 = std::sqrt(dist2(p[0], p[1], p[2], p[3])) > d;
  const bool l1 = std::sqrt(dist2(p[2], p[3], p[4], p[5])) > d;
  const bool l2 = std::sqrt(dist2(p[4], p[5], p[0], p[1])) > d;
  if (l0 && l1 && l2) return 1;
  if (l0 && l2 && !l1) return 2;
  if (l0 && l1 && !l2) return 3;
  if (l1 && l2 && !l0) return 4;
  return 0;
}

int32_t cln_isolated_end(double d, const double p[8]) {
  for (int32_t i = 0; i < 4; ++i) {
    bool far = true;
    for (int32_t j = 0; j < 4 && far; ++j)
      if (j != i) far = std::sqrt(dist2(p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1])) > d;
    if (far) return i;
  }
  return 4;
}

int32_t cln_classify_three(double a, const double s1[4], const double s2[4], const double s3[4]) {
  double t12 = angle_between(s1, s2), t13 = angle_between(s1, s3), t32 = angle_between(s3, s2);
  if (std::fabs(t12) > kPi - a) return 0;
  if (std::fabs(t13) > kPi - a) return 1;
  if (std::fabs(t32) > kPi - a) return 2;
  auto near_right = [a](double t) {
    return std::fabs(t - kPi / 2.0) < a || std::fabs(t + kPi / 2.0) < a;
  };
  const int32_t base = near_right(t12) || near_right(t13) || near_right(t32) ? 0 : 3;
  auto dev = [](double t) {
    if (t >= kPi) t -= kPi;
    if (t < 0) t += kPi;
    return std::fabs(t - kPi / 2.0);
  };
  const double d12 = dev(t12), d13 = dev(t13), d32 = dev(t32);
  if (d12 < d13 && d12 < d32) return base + 3;
  if (d13 < d12 && d13 < d32) return base + 4;
  return base + 5;
}

int32_t cln_classify_four(double a, const Seg s[4]) {
  auto straight = [](int32_t c) { return c >= 0 && c <= 2; };
  int32_t c = cln_classify_three(a, s[0].data(), s[1].data(), s[2].data());
  if (straight(c)) {
    if (straight(cln_classify_three(a, s[1].data(), s[2].data(), s[3].data())) ||
        straight(cln_classify_three(a, s[0].data(), s[1].data(), s[3].data())))
      return c;
    return c + 3;
  }
  c = cln_classify_three(a, s[0].data(), s[1].data(), s[3].data());
  switch (c) {
    case 1:
      return 6;
    case 2:
      return 7;
    case 3:
      return 9;
    case 4:
      return 12;
    case 5:
      return 13;
    default:
      break;
  }
  c = cln_classify_three(a, s[1].data(), s[2].data(), s[3].data());
  switch (c) {
    case 2:
      return 8;
    case 3:
      return 11;
    case 5:
      return 14;
    default:
      break;
  }
  c = cln_classify_three(a, s[0].data(), s[2].data(), s[3].data());
  return c == 3 ? 10 : 15;
}

int32_t cln_connect_pair(double maxw, const double sa[4], const double sb[4],
                         const ClnLine *outline, int32_t region, LineArray &conns) {
  const double R = kReach * maxw;
  const double ax = sa[0], ay = sa[1], bx = sb[0], by = sb[1];
  if (dist2(ax, ay, bx, by) > R * R) return 0;
  const double t = angle_between(sa, sb);
  if (std::fabs(t) < kTol) {
    // Both arms point the same way: the region's connectors so far are given
    // up too.
    for (int32_t i = 0; i < conns.n; ++i) free_line(conns.take(i));
    conns.n = 0;
    return 0;
  }
  double m[2] = {(ax + bx) / 2, (ay + by) / 2};
  if (std::fabs(t) <= kPi - kTol) {
    double x[2];
    if (cln_line_intersect(sa, sb, x, 0) == 0) m[0] = x[0], m[1] = x[1];
  }
  const double a1x = sa[2], a1y = sa[3], b1x = sb[2], b1y = sb[3];
  const bool refused = (ax - m[0]) * (a1x - m[0]) + (ay - m[1]) * (a1y - m[1]) < 0 ||
                       (bx - m[0]) * (b1x - m[0]) + (by - m[1]) * (b1y - m[1]) < 0 ||
                       (m[0] - b1x) * (bx - b1x) + (m[1] - b1y) * (by - b1y) < 0 ||
                       (m[0] - a1x) * (bx - a1x) + (m[1] - a1y) * (by - a1y) < 0;
  if (refused) {
    m[0] = (ax + bx) / 2, m[1] = (ay + by) / 2;
  } else if (dist2(ax, ay, m[0], m[1]) > R * R || dist2(bx, by, m[0], m[1]) > R * R) {
    box_middle(outline, m);
  }
  if (add_to(ax, ay, m[0], m[1], conns) != 0) return -1;
  newest(conns)->id_b = region;
  if (add_to(bx, by, m[0], m[1], conns) != 0) return -1;
  newest(conns)->id_b = region;
  return 2;
}

int32_t cln_connect_three(double maxw, const double s1[4], const double s2[4], const double s3[4],
                          const ClnLine *outline, int32_t region, LineArray &conns) {
  const double ends[6] = {s1[0], s1[1], s2[0], s2[1], s3[0], s3[1]};
  switch (cln_triangle_sides(kReach * maxw, ends)) {
    case 1:
      return 0;
    case 2:
      return cln_connect_pair(maxw, s2, s3, outline, region, conns);
    case 3:
      return cln_connect_pair(maxw, s1, s3, outline, region, conns);
    case 4:
      return cln_connect_pair(maxw, s2, s1, outline, region, conns);
    default:
      break;
  }
  const int32_t c = cln_classify_three(kTol, s1, s2, s3);
  const double *pa = s1, *pb = s2, *rest = s3;
  if (c == 1 || c == 4 || c == 7) pa = s1, pb = s3, rest = s2;
  if (c == 2 || c == 5 || c == 8) pa = s2, pb = s3, rest = s1;
  const int32_t made = cln_connect_pair(maxw, pa, pb, outline, region, conns);
  if (made <= 0) return made;
  double p[2];
  ClnLine *last = conns[conns.n - 1], *before = conns[conns.n - 2];
  if (c <= 2) {
    const double through[4] = {before->xy[0], before->xy[1], last->xy[0], last->xy[1]};
    // Exactly parallel to the line of the first vertices: no crossing, the
    // pair's connectors stay as they are.
    if (cln_line_intersect(rest, through, p, 0) != 0) return made;
    if ((through[0] - p[0]) * (through[2] - p[0]) + (through[1] - p[1]) * (through[3] - p[1]) > 0)
      return made;
    before->xy[2] = last->xy[2] = p[0];
    before->xy[3] = last->xy[3] = p[1];
  } else {
    p[0] = last->xy[2], p[1] = last->xy[3];
  }
  if (add_to(rest[0], rest[1], p[0], p[1], conns) != 0) return -1;
  return 3;
}

int32_t cln_connect_through(int32_t code, const Seg s[4], LineArray &conns, double a) {
  if (code < 3 || code > 8 || conns.n < 1) return -1;
  int32_t k = kThroughRest[code - 3][0], l = kThroughRest[code - 3][1];
  ClnLine *L = conns[conns.n - 1];
  const double seg[4] = {L->xy[0], L->xy[1], L->xy[2], L->xy[3]};
  const int32_t c = cln_classify_three(a, seg, s[k].data(), s[l].data());
  if (c == 0 || c == 4) std::swap(k, l);
  double p[2];
  if (cln_line_intersect(seg, s[k].data(), p, 0) != 0) {
    L->xy[2] = (seg[0] + seg[2]) / 2;
    L->xy[3] = (seg[1] + seg[3]) / 2;
    if (add_to(seg[2], seg[3], L->xy[2], L->xy[3], conns) != 0) return -1;
    return 2;
  }
  L->xy[2] = p[0], L->xy[3] = p[1];
  if (add_to(seg[2], seg[3], p[0], p[1], conns) != 0 ||
      add_to(s[k][0], s[k][1], p[0], p[1], conns) != 0 ||
      add_to(s[l][0], s[l][1], p[0], p[1], conns) != 0)
    return -1;
  return 4;
}

int32_t cln_connect_perpendicular(int32_t code, double maxw, const Seg s[4], const ClnLine *outline,
                                  int32_t region, LineArray &conns) {
  const int32_t i = kPairs[code - 9][0], j = kPairs[code - 9][1];
  const int32_t k = kPerpendicularRest[code - 9][0], l = kPerpendicularRest[code - 9][1];
  const int32_t made = cln_connect_pair(maxw, s[i].data(), s[j].data(), outline, region, conns);
  if (made != 2) return made;
  const ClnLine *last = conns[conns.n - 1];
  const double mx = last->xy[2 * (last->n - 1)], my = last->xy[2 * (last->n - 1) + 1];
  if (add_to(s[k][0], s[k][1], mx, my, conns) != 0 || add_to(s[l][0], s[l][1], mx, my, conns) != 0)
    return -1;
  return 4;
}

int32_t cln_build_connectors(double maxw, const Seg s[4], const ClnLine *outline, int32_t region,
                             LineArray &conns) {
  const double ends[8] = {s[0][0], s[0][1], s[1][0], s[1][1], s[2][0], s[2][1], s[3][0], s[3][1]};
  const int32_t lone = cln_isolated_end(kReach * maxw, ends);
  if (lone < 4) {
    const double *rest[3];
    int32_t m = 0;
    for (int32_t k = 0; k < 4; ++k)
      if (k != lone) rest[m++] = s[k].data();
    return cln_connect_three(maxw, rest[0], rest[1], rest[2], outline, region, conns);
  }
  const int32_t code = cln_classify_four(kTol, s);
  if (code <= 2) {
    const int32_t made =
        cln_connect_three(maxw, s[0].data(), s[1].data(), s[2].data(), outline, region, conns);
    if (made != 3) return made;
    const ClnLine *last = conns[conns.n - 1];
    if (add_to(s[3][0], s[3][1], last->xy[2], last->xy[3], conns) != 0) return -1;
    return 4;
  }
  if (code <= 8) {
    const int32_t i = kPairs[code - 3][0], j = kPairs[code - 3][1];
    if (add_to(s[i][0], s[i][1], s[j][0], s[j][1], conns) != 0) return -1;
    return cln_connect_through(code, s, conns, kTol);
  }
  if (code <= 14) return cln_connect_perpendicular(code, maxw, s, outline, region, conns);
  return 0;
}

}  // namespace qxf::cln
