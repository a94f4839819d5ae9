// Meeting points of junction arms: the tests that decide whether a point is
// acceptable for an arm, connectors from several arms to one point, the
// two-arm handler, the search for the meeting point of three arms (pair,
// through, centroid and best candidates) and the four-arm double branch (a
// straight line through the region with two side arms joining it at two
// different points).
//
// An arm segment is (E, E1): the arm's end at the region and its neighbour
// on the midline.  Outline edges that are axis-parallel are cross-sections
// (arm mouths) and may be crossed; every other edge is casing.
//
// State: none between calls.  Fixed values: the angle tolerance 0.3
// radians, pi = 3.1415926536 (2 pi, pi/2, 3 pi/2 derived from it), the
// reach 2.5 maxw, the smallest usable sine 0.001 between two lines, branch
// points at least 0.05 maxw apart; the squared chord of a bisector is
// compared with 0.001 maxw itself.
#include <algorithm>
#include <cmath>
#include <utility>

#include "centerline/junctions.hpp"

namespace qxf::cln {

namespace {

constexpr double kPi = 3.1415926536;
constexpr double kTwoPi = 2 * kPi;
constexpr double kTol = 0.3;           // radians
constexpr double kReach = 2.5;         // x maxw (or the widest arm)
constexpr double kMinSine2 = 1e-6;     // (sine 0.001) squared
constexpr double kChord = 0.001;       // x maxw, compared with a squared length
constexpr double kBranchApart = 0.05;  // x maxw

// With both vectors drawn from a point X on a line to the two ends of a segment of that line, a
// negative result means X lies strictly between the ends; at an end it is 0. The crossing tests
// below rest on this.
inline double dot(double ax, double ay, double bx, double by) {
  return ax * bx + ay * by;
}
inline double cross(double ax, double ay, double bx, double by) {
  return ax * by - ay * bx;
}
inline double d2(const double *a, const double *b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
}

// Line equation coefficients of the line through (x0, y0) and (x1, y1).
struct LineEq {
  // Points on the line satisfy a x + b y = c. For (1, 0) and (1, 2) this gives a = -2, b = 0, c =
  // -2, that is x = 1. For two such lines, a1 b2 - b1 a2 equals the cross product of their
  // directions, so it is 0 when they are parallel.
  double a, b, c;
  explicit LineEq(const double s[4])
      : a(s[1] - s[3]), b(s[2] - s[0]), c(s[1] * s[2] - s[0] * s[3]) {}
};

// The angle from u to v mapped to [0, 2 pi).
double angle_0_2pi(double ux, double uy, double vx, double vy) {
  double t = std::atan2(cross(ux, uy, vx, vy), dot(ux, uy, vx, vy));
  // atan2 gives negative angles for clockwise turns; a turn of -pi/2 becomes 3 pi/2 here, so
  // callers can measure the distance from pi without a break at the sign change.
  if (t < 0) t += kTwoPi;
  return t;
}

// How many of the three arms fail the point p.
int32_t failing(double maxw, Seg *const *arms, const ClnLine *outline, const double p[2]) {
  int32_t f = 0;
  // Each arm counts once whatever code its check returns, so the result runs from 0 (p suits all
  // three) to 3. The threshold 0 leaves out only edges exactly parallel to the way from arm to
  // point.
  for (int32_t k = 0; k < 3; ++k)
    f += cln_check_meeting_point(outline, arms[k]->data(), p, kReach * maxw, 0) != 0;
  return f;
}

// Replaces p by the middle of the chord that the line from p through the
// bisector point cuts from the outline, and tests it again for both arms.
int32_t bisector_retry(double maxw, const double *a, const double *b, const double bis_from[2],
                       const double q[2], const ClnLine *outline, double p[2]) {
  const double line[4] = {bis_from[0], bis_from[1], q[0], q[1]};
  double x[4];
  // Only a line that cuts the outline exactly twice has a usable chord; for any other status p
  // keeps its old value.
  if (cln_ring_crossings(line, outline, 0, x) != 1) return 0;
  p[0] = (x[0] + x[2]) / 2, p[1] = (x[1] + x[3]) / 2;
  // A chord whose squared length is at most 0.001 maxw is accepted without the arm tests: with
  // maxw = 10 the limit is 0.01, a chord 0.1 long. For longer chords p has already been
  // overwritten when a test fails, so p is meaningful only with the result 2.
  if (d2(x, x + 2) > kChord * maxw) {
    const double R = kReach * maxw;
    if (cln_check_meeting_point(outline, a, p, R, 0) != 0) return 0;
    if (cln_check_meeting_point(outline, b, p, R, 0) != 0) return 0;
  }
  return 2;
}

}  // namespace

// ---- checks ------------------------------------------------------------------------

int32_t cln_crosses_casing(const double seg[4], const ClnLine *outline, double threshold) {
  if (!has_vertices(outline, 2)) return 0;
  const LineEq p(seg);
  for (int32_t i = 0; i + 1 < outline->n; ++i) {
    const double *q = outline->xy + 2 * i;
    const double qs[4] = {q[0], q[1], q[2], q[3]};
    const LineEq e(qs);
    const double d = p.a * e.b - p.b * e.a;
    // Skipping on the negated comparison keeps parallel lines, and a zero-length seg, away from
    // the division below.
    if (!(std::fabs(d) > threshold)) continue;
    const double x = (e.b * p.c - p.b * e.c) / d, y = (p.a * e.c - e.a * p.c) / d;
    // The crossing of the two infinite lines must lie strictly inside both seg and the edge, so a
    // touch at an end does not count. For seg (0,0)-(4,0) and edge (1,-1)-(3,1) the point is
    // (2,0), the products are -4 and -2, and the result is 1. The last two conditions let seg pass
    // through axis-parallel edges, the arm mouths.
    if (dot(seg[0] - x, seg[1] - y, seg[2] - x, seg[3] - y) < 0 &&
        dot(q[0] - x, q[1] - y, q[2] - x, q[3] - y) < 0 && q[0] != q[2] && q[1] != q[3])
      return 1;
  }
  return 0;
}

namespace {

// Counts the crossings of the infinite line through s with the infinite
// lines through the line's segments (determinant above d) that lie closer
// than r to s's first point, or strictly inside both s and the segment;
// 1 once two are counted, else 0.
int32_t two_crossings(const double s[4], const ClnLine *line, double d, double r) {
  if (!has_vertices(line, 2)) return 0;
  const LineEq p(s);
  int32_t count = 0;
  for (int32_t i = 0; i + 1 < line->n; ++i) {
    const double *q = line->xy + 2 * i;
    const double qs[4] = {q[0], q[1], q[2], q[3]};
    const LineEq e(qs);
    const double det = p.a * e.b - p.b * e.a;
    if (!(std::fabs(det) > d)) continue;
    const double x[2] = {(e.b * p.c - p.b * e.c) / det, (p.a * e.c - e.a * p.c) / det};
    // A radius of 0 or below switches this test off. A near crossing counts even where it lies
    // outside the segment, so a line through a vertex within r counts once for each of the two
    // segments that meet there and can reach two by that alone.
    const bool near = r > 0 && d2(x, s) < r * r;
    const bool inside = dot(s[0] - x[0], s[1] - x[1], s[2] - x[0], s[3] - x[1]) < 0 &&
                        dot(q[0] - x[0], q[1] - x[1], q[2] - x[0], q[3] - x[1]) < 0;
    if ((near || inside) && ++count == 2) return 1;
  }
  return 0;
}

}  // namespace

int32_t cln_count_line_crossings(const double s[4], const ClnLine *line, double d, double r) {
  return two_crossings(s, line, d, r);
}

// An outline is counted segment by segment as it is stored: a closed one
// repeats its first vertex, an open one gets no closing segment.
int32_t cln_count_ring_crossings(const double s[4], const ClnLine *outline, double d, double r) {
  return two_crossings(s, outline, d, r);
}

// Returns 0 when m suits the arm, else the number of the first test that fails. The order matters
// because callers choose their fallback by the code: cln_pair_point retries only on 2, and
// cln_connect_two treats 4 apart from 1 to 3.
int32_t cln_check_meeting_point(const ClnLine *outline, const double arm[4], const double m[2],
                                double r, double threshold) {
  if (d2(arm, m) > r * r) return 1;
  const double way[4] = {arm[0], arm[1], m[0], m[1]};
  if (cln_crosses_casing(way, outline, threshold) == 1) return 2;
  // Code 3 means m lies beyond E1, back inside the arm. With E = (0,0) and E1 = (4,0), m = (5,0)
  // gives 1 * -4 = -4.
  if (dot(m[0] - arm[2], m[1] - arm[3], arm[0] - arm[2], arm[1] - arm[3]) < 0) return 3;
  // Code 4 means the angle at m between E and E1 is obtuse, so m lies inside the circle that has
  // E-E1 as its diameter. For the same arm m = (1,1) gives -3 + 1 = -2 and fails, while m = (-2,1)
  // gives 12 + 1 = 13 and passes. A point m equal to E passes all four tests.
  if (dot(arm[0] - m[0], arm[1] - m[1], arm[2] - m[0], arm[3] - m[1]) < 0) return 4;
  return 0;
}

// Treats line as infinite and counts the edges it crosses strictly between their ends. Status 1
// means exactly two crossings, 0 fewer, 3 more, and 4 an outline of fewer than two vertices. Only
// with status 1 does crossings hold the complete set.
int32_t cln_ring_crossings(const double line[4], const ClnLine *outline, double threshold,
                           double crossings[4]) {
  if (!has_vertices(outline, 2)) return 4;
  const LineEq p(line);
  int32_t count = 0;
  for (int32_t i = 0; i + 1 < outline->n; ++i) {
    const double *q = outline->xy + 2 * i;
    const double qs[4] = {q[0], q[1], q[2], q[3]};
    const LineEq e(qs);
    const double d = p.a * e.b - p.b * e.a;
    if (!(std::fabs(d) > threshold)) {
      if (line[0] * line[3] - line[2] * line[1] == 0) return 2;
      continue;
    }
    const double x = (e.b * p.c - p.b * e.c) / d, y = (p.a * e.c - e.a * p.c) / d;
    if (dot(q[0] - x, q[1] - y, q[2] - x, q[3] - y) < 0) {
      // The array has room for two points; later crossings are counted but not stored, so status 3
      // leaves the first two in it.
      if (count < 2) crossings[2 * count] = x, crossings[2 * count + 1] = y;
      ++count;
    }
  }
  if (count == 2) return 1;
  return count < 2 ? 0 : 3;
}

int32_t cln_intersect_strict(const double s1[4], const double s2[4], double p[2],
                             double threshold) {
  const LineEq a(s1), b(s2);
  const double d = a.a * b.b - a.b * b.a;
  const double l1 = d2(s1, s1 + 2), l2 = d2(s2, s2 + 2);
  // d squared over the product of the squared lengths is the squared sine of the angle between the
  // lines, so the limit does not depend on segment length: lengths 2 and 3 at right angles give 36
  // / (4 * 9) = 1. The zero lengths must be ruled out before the division. On -1 p stays
  // untouched.
  if (!(std::fabs(d) > threshold) || l1 == 0 || l2 == 0 || d * d / (l1 * l2) < kMinSine2) return -1;
  // The crossing belongs to the infinite lines and may lie off both segments, as it does when two
  // arms meet inside the region.
  p[0] = (b.b * a.c - a.b * b.c) / d;
  p[1] = (a.a * b.c - b.a * a.c) / d;
  return 0;
}

int32_t cln_bisector_point(const double a[2], const double m[2], const double b[2], double q[2]) {
  const double ux = a[0] - m[0], uy = a[1] - m[1], vx = b[0] - m[0], vy = b[1] - m[1];
  // A zero cross product covers collinear points and also a or b coinciding with m, so the lengths
  // divided by below are not zero.
  if (cross(ux, uy, vx, vy) == 0) return 1;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  // Adding the two unit vectors makes the direction independent of how far a and b are from m: m =
  // (0,0), a = (3,0), b = (0,5) gives q = (1,1).
  q[0] = m[0] + ux / lu + vx / lv;
  q[1] = m[1] + uy / lu + vy / lv;
  return 0;
}

int32_t cln_connect_to_point(double w, const double p[2], Seg *const *arms, int32_t narms,
                             const ClnLine *outline, LineArray &conns) {
  int32_t made = 0;
  for (int32_t k = 0; k < narms; ++k) {
    const double *arm = arms[k]->data();
    // An arm that rejects p is skipped and not treated as an error, so the caller must compare the
    // returned count with narms to learn whether all arms were joined.
    if (cln_check_meeting_point(outline, arm, p, kReach * w, 0) != 0) continue;
    const double seg[4] = {arm[0], arm[1], p[0], p[1]};
    if (cln_add_connector(seg, conns) != 0) return -1;
    ++made;
  }
  return made;
}

int32_t cln_connect_two(double maxw, const double a[4], const double b[4], const ClnLine *outline,
                        LineArray &conns) {
  const double R = kReach * maxw;
  if (d2(a, b) > R * R) return 0;
  const double mid[2] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
  double m[2];
  // Parallel or nearly parallel arms have no usable crossing, so the middle between their ends
  // stands in for it.
  if (cln_intersect_strict(a, b, m, 0) != 0) m[0] = mid[0], m[1] = mid[1];
  int32_t s = cln_check_meeting_point(outline, a, m, R, 0);
  if (s == 0) s = cln_check_meeting_point(outline, b, m, R, 0);
  if (s != 0) {
    // After codes 1 to 3 the bisector line starts at the rejected point m; after code 4 it starts
    // at the middle of the two arm ends.
    const double from[2] = {s < 4 ? m[0] : mid[0], s < 4 ? m[1] : mid[1]};
    double q[2];
    // When m is the middle of the ends, a, m and b are collinear and have no bisector; the line is
    // then aimed at the middle of the two neighbour points E1.
    if (cln_bisector_point(a, m, b, q) != 0) q[0] = (a[2] + b[2]) / 2, q[1] = (a[3] + b[3]) / 2;
    if (bisector_retry(maxw, a, b, from, q, outline, m) != 2) return 0;
  }
  // Both connectors run from the arm end to m, so they share their last point. If the second
  // cannot be added, the first stays in conns with the result -1.
  const double sa[4] = {a[0], a[1], m[0], m[1]}, sb[4] = {b[0], b[1], m[0], m[1]};
  if (cln_add_connector(sa, conns) != 0 || cln_add_connector(sb, conns) != 0) return -1;
  return 2;
}

// ---- three arms ------------------------------------------------------------------------

int32_t cln_triangle_region(ClnNode *node, const Seg *arms, const ClnLine *o, TrapArray &traps) {
  // Handles only an outline of four stored vertices whose first edge is axis-parallel. That edge
  // splits the arms into one on one side and two on the other, and the two are linked straight to
  // the end of the lone arm. Returns 3 when done, 0 when the shape does not fit, -1 on failure.
  // arms[k] must belong to pair k of the node.
  if (!o || o->n != 4) return 0;
  const double x0 = o->xy[0], y0 = o->xy[1];
  std::array<bool, 3> side{};
  if (o->xy[2] == x0) {
    for (int32_t k = 0; k < 3; ++k) side[k] = arms[k][0] <= x0;
  } else if (o->xy[3] == y0) {
    for (int32_t k = 0; k < 3; ++k) side[k] = arms[k][1] > y0;
  } else {
    return 0;
  }
  const int32_t on = static_cast<int32_t>(std::count(side.begin(), side.end(), true));
  if (on != 1 && on != 2) return 0;
  // The lone arm may be the one marked true or the one marked false. With x0 = 2 and arm ends at x
  // = 1, 5, 5 the marks are true, false, false, so arm 0 is the odd one.
  const bool lone_side = on == 1;
  int32_t odd = 0;
  while (side[odd] != lone_side) ++odd;
  const double px = arms[odd][0], py = arms[odd][1];
  for (int32_t k = 0; k < 3; ++k) {
    if (k == odd) continue;
    // link borrows the local array xy, which ends with this pass of the loop, so the storage must
    // not be kept or freed by the callee.
    ClnLine link{};
    double xy[4] = {arms[k][0], arms[k][1], px, py};
    link.xy = xy;
    link.n = link.capacity = 2;
    const int32_t t = node->pairs[2 * k], e = node->pairs[2 * k + 1];
    if (cln_attach_connector(traps[t]->midline, &link, e) != 0) return -1;
  }
  // Set only after both links are attached. An earlier failure leaves the count as it was, though
  // the first link may already be part of its midline.
  node->count = -3;
  return 3;
}

int32_t cln_order_arms(double d, Seg **arms) {
  const double ends[6] = {(*arms[0])[0], (*arms[0])[1], (*arms[1])[0],
                          (*arms[1])[1], (*arms[2])[0], (*arms[2])[1]};
  const int32_t r = cln_triangle_sides(d, ends);
  if (r == 0 || r == 1) return r;
  Seg *old[3] = {arms[0], arms[1], arms[2]};
  // Codes from 2 up rotate the arms by r - 2 places: r = 3 gives the order 1, 2, 0.
  // cln_meeting_point then takes the pair from positions 1 and 2. The extra + 3 keeps the index
  // valid for a negative remainder.
  for (int32_t k = 0; k < 3; ++k) arms[k] = old[((r - 2 + k) % 3 + 3) % 3];
  return 2;
}

// Tries the neighbouring pairs (0,1), (1,2), (2,0) in turn. Result 0 means two arms face each
// other, 1 a pair within a of a right angle, 2 the pair closest to one; in these cases the arms
// are rotated so that the pair comes first. Results 3 and 4 leave the order alone.
int32_t cln_classify_arms(double a, Seg **arms) {
  Seg *old[3] = {arms[0], arms[1], arms[2]};
  auto rotate = [&](int32_t b) {
    for (int32_t k = 0; k < 3; ++k) arms[k] = old[(b + k) % 3];
  };
  double dev2 = 0, best = kTwoPi;
  int32_t similar = 0, best_b = -1;
  for (int32_t b = 0; b < 3; ++b) {
    const Seg &s0 = *old[b], &s1 = *old[(b + 1) % 3];
    const double d0x = s0[2] - s0[0], d0y = s0[3] - s0[1];
    const double d1x = s1[2] - s1[0], d1y = s1[3] - s1[1];
    const double ux = s1[0] - s0[0], uy = s1[1] - s0[1];
    // An arm's direction points away from the region, so an arm that continues straight to the
    // other end makes an angle of pi with the way there. Both arms must pass: ends (0,0) and (4,0)
    // with directions (-1,0) and (1,0) give deviation 0 twice.
    const double dev1 = std::fabs(angle_0_2pi(d0x, d0y, ux, uy) - kPi);
    if (dev1 < a) {
      dev2 = std::fabs(angle_0_2pi(d1x, d1y, -ux, -uy) - kPi);
      if (dev2 < a) {
        rotate(b);
        return 0;
      }
    }
    if (std::fabs(dev1 - dev2) < a && ++similar == 3) return 3;
    double x[2];
    if (cln_intersect_strict(s0.data(), s1.data(), x, 0) != 0) continue;
    const double t = angle_0_2pi(d0x, d0y, d1x, d1y);
    double dev = kTwoPi;
    // The right angle may open either way, so t is compared with pi/2 in the lower half turn and
    // with 3 pi/2 in the upper. For t = 4.9 the deviation is about 0.19, within a tolerance of
    // 0.3.
    if (t > 0 && t < kPi) dev = std::fabs(t - kPi / 2);
    if (t > kPi && t < kTwoPi) dev = std::fabs(t - 3 * kPi / 2);
    if (dev < a) {
      rotate(b);
      return 1;
    }
    // The pair is a candidate for result 2 only if the crossing does not lie up inside either arm.
    // The limit 1.0 applies to the unnormalised dot product, so the slack it leaves shrinks as E1
    // moves away from E.
    if (dot(x[0] - s0[0], x[1] - s0[1], d0x, d0y) < 1.0 &&
        dot(x[0] - s1[0], x[1] - s1[1], d1x, d1y) < 1.0 && dev < best) {
      best = dev;
      best_b = b;
    }
  }
  if (best_b < 0) return 4;
  rotate(best_b);
  return 2;
}

int32_t cln_pair_point(double maxw, Seg *const *two, const ClnLine *outline, double p[2]) {
  const double *a = two[0]->data(), *b = two[1]->data();
  const double R = kReach * maxw;
  // This exit leaves p as the caller set it, so callers that ignore the result must initialise p
  // first.
  if (d2(a, b) > R * R) return 0;
  const bool crossing = cln_intersect_strict(a, b, p, 0) == 0;
  if (!crossing) p[0] = (a[0] + b[0]) / 2, p[1] = (a[1] + b[1]) / 2;
  int32_t s = cln_check_meeting_point(outline, a, p, R, 0);
  if (s == 0) s = cln_check_meeting_point(outline, b, p, R, 0);
  if (s == 0) return 2;
  if (s != 2 || !crossing) return 0;
  double q[2];
  if (cln_bisector_point(a, p, b, q) != 0) return 0;
  const double from[2] = {p[0], p[1]};
  return bisector_retry(maxw, a, b, from, q, outline, p);
}

int32_t cln_pair_point_score(double maxw, Seg **arms, const ClnLine *outline, double p[2],
                             int32_t k) {
  Seg *two[2] = {arms[k % 3], arms[(k + 1) % 3]};
  // The result is ignored on purpose of scoring: whatever point is left in p is judged against all
  // three arms below, and two or three failures both become 2.
  cln_pair_point(maxw, two, outline, p);
  Seg *rotated[3] = {arms[k % 3], arms[(k + 1) % 3], arms[(k + 2) % 3]};
  return std::min(failing(maxw, rotated, outline, p), 2);
}

int32_t cln_through_point(double maxw, Seg **arms, const ClnLine *outline, double p[2], int32_t k) {
  double c0[2] = {0, 0};
  Seg *two[2] = {arms[(k + 1) % 3], arms[(k + 2) % 3]};
  cln_pair_point(maxw, two, outline, c0);
  const int32_t f0 = failing(maxw, arms, outline, c0);
  double c1[2] = {((*arms[0])[0] + (*arms[1])[0]) / 2, ((*arms[0])[1] + (*arms[1])[1]) / 2};
  // The middle between the ends of arms 0 and 1 is tested only when the first candidate fails some
  // arm; otherwise 4, more than any real count, makes the first one win. On equal counts the
  // middle point is taken.
  const int32_t f1 = f0 != 0 ? failing(maxw, arms, outline, c1) : 4;
  const bool first = f0 == 0 || f0 < f1;
  const int32_t f = first ? f0 : f1;
  if (f == 2) return 2;
  p[0] = first ? c0[0] : c1[0];
  p[1] = first ? c0[1] : c1[1];
  return f;
}

int32_t cln_centroid_point(const double *const pts[3], double p[2], double threshold) {
  const double *A = pts[0], *B = pts[1], *C = pts[2];
  const double ab[4] = {A[0], A[1], B[0], B[1]}, bc[4] = {B[0], B[1], C[0], C[1]};
  double x[2];
  // Three points on one line span no triangle, and their medians would coincide.
  if (cln_intersect_strict(ab, bc, x, threshold) != 0) return 1;
  // Two medians fix the centroid: for (0,0), (6,0), (0,6) the lines (0,0)-(3,3) and (3,0)-(0,6)
  // meet at (2,2).
  const double m1[4] = {A[0], A[1], (B[0] + C[0]) / 2, (B[1] + C[1]) / 2};
  const double m2[4] = {(A[0] + B[0]) / 2, (A[1] + B[1]) / 2, C[0], C[1]};
  return cln_intersect_strict(m1, m2, p, threshold) == 0 ? 0 : 1;
}

int32_t cln_centroid_score(double maxw, Seg **arms, const ClnLine *outline, double p[2]) {
  const double *pts[3] = {arms[0]->data(), arms[1]->data(), arms[2]->data()};
  if (cln_centroid_point(pts, p, 0) != 0) return 2;
  // There is no partial score here: the centroid must suit all three arms, or it is rejected with
  // 2.
  return failing(maxw, arms, outline, p) == 0 ? 0 : 2;
}

int32_t cln_best_point(double maxw, Seg **arms, const ClnLine *outline, double p[2]) {
  // The zeros matter, since cln_pair_point can return without writing its point.
  double cand[4][2] = {};
  int32_t score[4];
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t s = cln_pair_point_score(maxw, arms, outline, cand[k], k);
    // A rejected candidate gets 3, which neither pass of the search below asks for.
    score[k] = s == 2 ? 3 : s;
  }
  score[3] = cln_centroid_score(maxw, arms, outline, cand[3]) == 2 ? 3 : 0;
  // A point that suits all arms beats one that fails a single arm. Within a pass the lowest index
  // wins, so the centroid comes last. If nothing fits, p is untouched and the result is 2.
  for (int32_t want : {0, 1}) {
    for (int32_t k = 0; k < 4; ++k) {
      if (score[k] != want) continue;
      p[0] = cand[k][0], p[1] = cand[k][1];
      return want;
    }
  }
  return 2;
}

// Returns how many arms can be joined at p: 3, 2 or 0. The arms are reordered in place, so the
// caller's array may come back rotated even when the result is 0.
int32_t cln_meeting_point(double maxw, Seg **arms, const ClnLine *outline, double p[2]) {
  const int32_t r = cln_order_arms(kReach * maxw, arms);
  if (r == 1) return 0;
  if (r == 2) return cln_pair_point(maxw, arms + 1, outline, p);
  int32_t m;
  switch (cln_classify_arms(kTol, arms)) {
    case 0:
      m = cln_through_point(maxw, arms, outline, p, 0);
      break;
    case 3:
    case 4:
      m = cln_centroid_score(maxw, arms, outline, p);
      break;
    case 1:
    case 2:
      m = cln_best_point(maxw, arms, outline, p);
      break;
    default:
      return 0;
  }
  // m counts the arms that fail: 0 gives 3 and 1 gives 2. With two failures a single arm would be
  // left, which joins nothing, so 2 gives 0, and 3 gives 0 by the subtraction.
  return m == 2 ? 0 : 3 - m;
}

// ---- four-arm double branches ---------------------------------------------------------

int32_t cln_direction_class(double a, const double s[4], const double t[4]) {
  const double sx = s[2] - s[0], sy = s[3] - s[1], tx = t[2] - t[0], ty = t[3] - t[1];
  double ang = std::atan2(cross(sx, sy, tx, ty), dot(sx, sy, tx, ty));
  if (std::fabs(ang) < a) return 1;
  // Opposed directions can come out just above -pi; the shift brings them next to pi, so -3.1
  // becomes about 3.183 and still counts as opposed.
  if (ang < 0) ang += 6.2831853072;
  return std::fabs(ang - kPi) < a ? 0 : 2;
}

// The class of s against t, but 2 also when t's start lies along s's line
// (straight ahead of s's start or behind it): the two are then taken as
// one line rather than as a pair that faces or follows.
int32_t cln_direction_class_joined(double a, const double s[4], const double t[4]) {
  const int32_t c = cln_direction_class(a, s, t);
  if (c == 2) return 2;
  const double towards[4] = {s[0], s[1], t[0], t[1]};
  return cln_direction_class(a, s, towards) != 2 ? 2 : c;
}

int32_t cln_find_through_pair(double a, Seg **arms, Pair **ids, int32_t count) {
  for (int32_t i = 0; i + 1 < count; ++i) {
    for (int32_t j = i + 1; j < count; ++j) {
      const Seg &si = *arms[i], &sj = *arms[j];
      const double towards[4] = {si[0], si[1], sj[0], sj[1]};
      // Facing arms need both tests: the second arm must start straight across from the first, and
      // it must point the opposite way. The second test alone would accept two parallel arms that
      // are offset sideways.
      if (cln_direction_class(a, si.data(), towards) != 0 ||
          cln_direction_class(a, si.data(), sj.data()) != 0)
        continue;
      // Since j is greater than i, the first swap cannot move arm j. For i = 1, j = 3 the order A
      // B C D becomes B A C D, then B D C A. The ids move in step so that ids[k] still belongs to
      // arms[k].
      std::swap(arms[0], arms[i]);
      std::swap(ids[0], ids[i]);
      std::swap(arms[1], arms[j]);
      std::swap(ids[1], ids[j]);
      return 0;
    }
  }
  return 1;
}

int32_t cln_double_t_points(double maxw, Seg **arms, Pair **ids, const ClnLine *outline,
                            double p1[2], double p2[2]) {
  Seg *first[2] = {arms[0], arms[2]}, *second[2] = {arms[0], arms[3]};
  // Expects the through pair in places 0 and 1. Both branch points are sought against arm 0, so
  // arm 1 is not tested here; cln_double_t does that when it connects.
  if (cln_pair_point(maxw, first, outline, p1) != 2) return 1;
  if (cln_pair_point(maxw, second, outline, p2) != 2) return 1;
  const double apart = kBranchApart * maxw;
  if (d2(p1, p2) < apart * apart) return 1;
  const double *e0 = arms[0]->data();
  // A negative product puts p2 between arm 0 and p1. The swap then makes p1 the point nearer arm
  // 0: with the end at (0,0), p1 = (6,0) and p2 = (2,0) the product is -8. Without it the two
  // connectors along the through line would overlap.
  if (dot(e0[0] - p2[0], e0[1] - p2[1], p1[0] - p2[0], p1[1] - p2[1]) < 0) {
    std::swap(arms[2], arms[3]);
    std::swap(ids[2], ids[3]);
    std::swap(p1[0], p2[0]);
    std::swap(p1[1], p2[1]);
  }
  return 0;
}

// Relies on the final order of arms: 0 and 1 the through pair, 2 branching at the point next to
// arm 0, and 3 at the one next to arm 1.
void cln_middle_ids(Seg *const *arms, Pair *const *ids, int32_t *id_a, int32_t *id_b) {
  auto dir = [&](int32_t k, int32_t c) { return (*arms[k])[2 + c] - (*arms[k])[c]; };
  const double c1 = cross(dir(0, 0), dir(0, 1), dir(2, 0), dir(2, 1));
  const double c2 = cross(dir(1, 0), dir(1, 1), dir(3, 0), dir(3, 1));
  // Arms 0 and 1 point in opposite directions, so side arms on the same side give cross products
  // of opposite sign. The ids then come from arms 0 and 2; with the side arms on opposite sides
  // they come from arms 0 and 1.
  if (c1 * c2 <= 0) {
    if (c1 >= 0) {
      *id_a = (*ids[0])[1], *id_b = (*ids[2])[0];
    } else {
      *id_b = (*ids[0])[0], *id_a = (*ids[2])[1];
    }
  } else if (c1 >= 0) {
    *id_a = (*ids[0])[1], *id_b = (*ids[1])[1];
  } else {
    *id_b = (*ids[0])[0], *id_a = (*ids[1])[0];
  }
}

// Returns 0 when the double branch is built, 1 when the arms do not form one and -1 on failure.
// After 1 or -1 the arms may be reordered and conns may already hold some connectors, which the
// caller has to deal with.
int32_t cln_double_t(double maxw, double a, Seg **arms, Pair **ids, const ClnLine *outline,
                     LineArray &conns, ClnLine *middle) {
  if (cln_find_through_pair(a, arms, ids, 4) != 0) return 1;
  double p1[2], p2[2];
  if (cln_double_t_points(maxw, arms, ids, outline, p1, p2) != 0) return 1;
  Seg *one[2] = {arms[0], arms[2]}, *two[2] = {arms[1], arms[3]};
  const int32_t m1 = cln_connect_to_point(maxw, p1, one, 2, outline, conns);
  if (m1 < 0) return -1;
  if (m1 < 2) return 1;
  // This is the first test of p2 against arm 1, so a region can still be turned down here after
  // the connectors to p1 were added.
  const int32_t m2 = cln_connect_to_point(maxw, p2, two, 2, outline, conns);
  if (m2 < 0) return -1;
  if (m2 < 2) return 1;
  // Clearing the count drops earlier vertices, leaving just the piece from p1 to p2 that joins the
  // two branch points.
  middle->n = 0;
  if (add_xy(middle, p1[0], p1[1]) != 0 || add_xy(middle, p2[0], p2[1]) != 0) return -1;
  cln_middle_ids(arms, ids, &middle->id_a, &middle->id_b);
  return 0;
}

}  // namespace qxf::cln
