// redotg_: the second building-outline simplification.  One building ring
// is simplified: near-straight corners go, small steps, notches, bumps and
// U-shaped tabs or slots are cut, runs of offsets straightened and
// staircases rebuilt (passes over the ring, each a pattern scan with its
// actions), edges squared to the main direction, remaining notches removed
// sharpest first and narrow passages opened; a small compact building
// becomes a rectangle of the same area.  Every new corner lies inside the
// blanket of the building's oriented box and outside the caller's
// constraint polygon.  A result is accepted when its area stays between
// 0.6 and 1.6 of the input's; otherwise the whole procedure runs again with
// 0.9 of the tolerance, at most 50 times.
//
// State: per call, on the heap: the work ring and its statistics (room for
// two points past the ring, which the single-step action continues past the
// seam), the constraint polygon, two qxbase bit arrays (keep marks and
// curve marks, released on every return).  Statistics read beyond the ring
// are NaN, so every test that reads them fails; points beyond the work
// array read NaN and are never written.  n <= 5000 stays a limit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "frame/entry.hpp"
#include "generalize/building_ring.hpp"
#include "generalize/lines.hpp"
#include "qxbase/bits.h"
#include "qxbase/memory.h"
#include "qxfeat/generalize.h"
#include "qxfeat/geometry.h"

namespace qxf::gen {
namespace {

constexpr int32_t kMaxPoints = 5000;
// kRefused answers a constraint item that is too short or unreadable, more than 5000 points, or an
// area below minarea. kRectangle is set when the building becomes a rectangle, and also when an
// accepted ring still has an edge shorter than the tolerance.
constexpr int32_t kRefused = -9, kRectangle = -3, kInConstraint = -2;
constexpr double kAngTol = 10.0;                          // angle tolerance, degrees
// Serves two tests: an edge is a candidate below 1.3 tol (2.6 for a tolerance of 2), and one edge
// counts as clearly longer than another from 1.3 times its length.
constexpr double kLenFactor = static_cast<double>(1.3f);  // 1.2999999523162842
constexpr int32_t kMaxPasses = 5;
constexpr int32_t kMaxNotchRounds = 15;
constexpr int32_t kMaxAttempts = 50;
constexpr double kRetryFactor = static_cast<double>(0.9f);
constexpr double kAreaLow = static_cast<double>(0.6f), kAreaHigh = static_cast<double>(1.6f);
constexpr double kMinBoxArea = 1e-5;
constexpr double kNoEdge = static_cast<double>(1.0e11f);
constexpr double kDentSpread = static_cast<double>(0.3f);
constexpr double kRunLow = static_cast<double>(0.7f), kRunHigh = static_cast<double>(1.6f);
constexpr double kSimLow = static_cast<double>(0.77f);
constexpr double kWiden = static_cast<double>(1.05f);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Working state of one attempt. Points, edges and turns count from 1, edge i runs from point i to
// i+1, and slot 0 of the statistics is unused. Statistics are a cached copy of the geometry: setP,
// mark and compact leave them as they were, so stats() has to follow before new lengths or turns
// are read.
struct Otg {
  std::vector<double> xy;  // points 1..cap
  int32_t n = 0;
  std::vector<double> len, dir, turn;  // [i] for i = 1..n
  double tol = 0, A0 = 0;
  int32_t keep = 0, curve = 0;
  double blanket[10] = {};
  std::vector<double> cons;
  int32_t ncons = 0;
  int32_t status = 0;
  bool seam = false, has_curves = false;
  int32_t phase = 0;

  int32_t cap() const { return static_cast<int32_t>(xy.size() / 2); }
  Point P(int32_t i) const {
    if (i < 1 || i > cap()) return {kNaN, kNaN};
    return {xy[2 * i - 2], xy[2 * i - 1]};
  }
  void setP(int32_t i, Point p) {
    if (i < 1 || i > cap()) return;
    xy[2 * i - 2] = p.x;
    xy[2 * i - 1] = p.y;
  }
  double L(int32_t i) const { return i >= 1 && i <= n ? len[i] : kNaN; }
  double D(int32_t i) const { return i >= 1 && i <= n ? dir[i] : kNaN; }
  double T(int32_t i) const { return i >= 1 && i <= n ? turn[i] : kNaN; }
  void stats() {
    len.assign(static_cast<std::size_t>(n) + 1, 0.0);
    dir.assign(static_cast<std::size_t>(n) + 1, 0.0);
    turn.assign(static_cast<std::size_t>(n) + 1, 0.0);
    if (n >= 4) ring_statistics(xy.data(), n, len.data() + 1, dir.data() + 1, turn.data() + 1);
  }
  // A mark only schedules the removal. The point stays readable and the indices stay valid until
  // compact() runs, which is what lets a scan go on after an action.
  void mark(int32_t i) { set_bit(keep, i, 0); }
  static void set_bit(int32_t arr, int32_t i, int32_t v) { bitset_(&i, &v, &arr); }
  static int32_t bit(int32_t arr, int32_t i) { return bitget_(&i, &arr); }
  const double *cpoly() const { return cons.empty() ? nullptr : cons.data(); }

  // otgext_ between edges i1 and i2; a -2 becomes the call's status.
  int32_t ext(int32_t i1, int32_t i2) {
    int32_t st = 0, b = i2;
    otgext_(xy.data(), &n, &keep, &i1, &b, blanket, cpoly(), &ncons, &st);
    // The status sticks: a later successful call does not clear it, so callers can test it after
    // the call and passes() can test it at the end of a round.
    if (st == kInConstraint) status = kInConstraint;
    return st;
  }
  // otgshf_ onto the line through p at direction d between edges i1 and i2;
  // `count` lets the single step pass the ring continued past its seam.
  int32_t shf(Point p, double d, int32_t i1, int32_t i2, bool constrained = true,
              int32_t count = 0) {
    double slope = std::tan(d * kRadPerDeg);
    int32_t st = 0, nn = count ? count : n;
    const int32_t none = 0;
    otgshf_(xy.data(), &nn, &keep, &p.x, &p.y, &d, &slope, &i1, &i2, blanket,
            constrained ? cpoly() : nullptr, constrained ? &ncons : &none, &st);
    // Without the constraint the call receives a null polygon and a count of 0, and a -2 from it
    // is handed back but does not become the status of the attempt.
    if (st == kInConstraint && constrained) status = kInConstraint;
    return st;
  }
  void all_keep() {
    for (int32_t i = 1; i <= n; ++i) set_bit(keep, i, 1);
  }
  // Removes the points whose keep mark is 0 (their marks back to 1).
  int32_t compact(bool close) {
    // Works in place, since the write position c never overtakes i. With marks 1, 1, 0, 1 point 4
    // moves to place 3 and the result is 3. The caller has to store the count in n itself.
    // Afterwards the marks 1..n are all 1 again.
    int32_t c = 0;
    for (int32_t i = 1; i <= n; ++i) {
      if (bit(keep, i) == 0) {
        set_bit(keep, i, 1);
        continue;
      }
      ++c;
      setP(c, P(i));
    }
    // The ring is closed by overwriting the last kept point, not by adding one, so the count does
    // not grow.
    if (close && c >= 1) {
      const Point a = P(1), z = P(c);
      if (a.x != z.x || a.y != z.y) setP(c, a);
    }
    return c;
  }
};

double line_distance_of(Point p, Point a, Point b) {
  return displn_(&p.x, &p.y, &a.x, &a.y, &b.x, &b.y);
}

Point step(Point p, double d, double dist) {
  return {p.x + dist * std::cos(d * kRadPerDeg), p.y + dist * std::sin(d * kRadPerDeg)};
}

// Step 4: near-straight corners dropped; true when any was.
bool drop_straight(Otg &o) {
  double s = 0;
  int32_t kept = 0;
  bool dropped = false;
  for (int32_t i = 1; i <= o.n; ++i) {
    // s sums the turns of the corners dropped since the last kept one, so a gentle bend is not
    // lost bit by bit. With four turns of 3 degrees the first three go and s reaches 9, which is
    // over 6, so the fourth stays and s starts again at 0. The two end points stay whatever their
    // turn.
    if (i == 1 || i == o.n || std::fabs(o.T(i)) > 4 || std::fabs(s) > 6) {
      ++kept;
      o.setP(kept, o.P(i));
      if (dropped) s = 0;
    } else {
      s += o.T(i);
      dropped = true;
    }
  }
  if (!dropped) return false;
  o.n = kept;
  o.stats();
  return true;
}

// The first of several equally long edges wins, and edge 1 is the answer when no length is above
// 0.
int32_t longest_edge(const Otg &o, int32_t last) {
  int32_t k = 1;
  double best = 0;
  for (int32_t i = 1; i <= last; ++i)
    if (o.L(i) > best) {
      best = o.L(i);
      k = i;
    }
  return k;
}

bool near90(double t) { return std::fabs(std::fabs(t) - 90) < kAngTol; }

// Step 5: the start edge, moved over small steps and spikes.
int32_t start_edge(const Otg &o) {
  int32_t k = longest_edge(o, o.n - 1);
  const double t13 = kLenFactor * o.tol;
  for (int32_t guard = 0; guard < 4 * o.n; ++guard) {
    bool moved = false;
    // A small step is two nearly square turns that cancel within 10 degrees, with a short edge
    // between them and a clearly longer one after it. Adding 2 lands on that longer edge. The walk
    // ends at the ring's end because a turn read there is NaN and fails near90.
    while (near90(o.T(k + 1)) && near90(o.T(k + 2)) && std::fabs(o.T(k + 1) + o.T(k + 2)) < 10 &&
           o.L(k + 1) < t13 && kLenFactor * o.L(k + 1) < o.L(k + 2))
      k += 2;
    if (o.L(k - 1) < t13 && o.T(k) * o.T(k - 1) < 0 && near90(o.T(k)) && near90(o.T(k - 1))) {
      ++k;
      moved = true;
    } else if (std::fabs(o.T(k + 1)) > 140) {
      ++k;
      moved = true;
    }
    // k can come back as n or more; the caller restarts the ring only for 1 < k < n, so such a
    // result leaves the start where it is.
    if (!moved || k > o.n) break;
  }
  return k;
}

// ---- the pattern scan and its actions (one pass) ---------------------------

struct Scan {
  // One walk over the ring. The cursor k collects members of one pattern type P, m of them from
  // edge s on, and act() carries out the change when the pattern ends. Lengths, directions and
  // turns are those from before the walk, while points read through o.P may already have been
  // moved by an earlier action.
  Otg &o;
  // Values of P: 0 nothing yet, 1 staircase, 2 zigzag, 21 a zigzag or staircase broken by a change
  // of direction, 3 one or more U shapes, 4 edges whose curve mark is 0. nshort counts the edges
  // under the tolerance seen since the fresh start, nsim the staircase steps with proportions like
  // the first.
  int32_t k = 2, s = 0, P = 0, m = 0, nshort = 0, nsim = 0;
  double lref = 0, tprev = 0, sx = 0, sy = 0, r0 = 0, l3 = 0, tw = 0;
  bool stop = false;

  explicit Scan(Otg &ot) : o(ot) {}

  void fresh() {
    nshort = 0;
    P = 0;
    m = 0;
    // A tprev of 0 makes every sign product with it fail, so in phase 0 no zigzag can begin at the
    // very first corner after a fresh start. In phase 1 the real turn before k is used and it can.
    tprev = o.phase == 1 ? o.T(k - 1) : 0;
    sx = sy = 0;
  }
  void add_edge(int32_t e) {  // vector of edge e (point e -> e+1)
    const Point a = o.P(e), b = o.P(e + 1);
    sx += b.x - a.x;
    sy += b.y - a.y;
  }
  bool failed_constraint() { return o.status == kInConstraint; }
  // The step at edge k joins a staircase (1) or zigzag (2): the edge before
  // it counts in the mean direction, and the walk passes the step.
  void join_step(int32_t type, double t0) {
    add_edge(k - 1);
    P = type;
    ++m;
    tprev = t0;
    k += 2;
  }

  void run(int32_t start) {
    k = start;
    fresh();
    const int32_t n = o.n;
    const double tol = o.tol, t13 = kLenFactor * tol;
    // act() may send the cursor back to s + 1, so progress of k alone does not bound the loop; the
    // guard does.
    for (int32_t guard = 0; guard < 8 * n + 16 && !stop; ++guard) {
      if (k >= n - 1) {
        if (m > 0) act();
        return;
      }
      // While no pattern is open, s and lref follow the cursor. From the first member on they stay
      // fixed and describe the edge where the pattern began.
      if (m == 0) {
        s = k;
        lref = o.L(k);
      }
      const double t0 = o.T(k), t1 = o.T(k + 1), t2 = o.T(k + 2);
      tw = t0;
      // The cosines project the short edge onto the directions of its neighbours. With a tolerance
      // of 2, an edge of 2.5 between two turns of 60 degrees projects to 1.25, which is below the
      // tolerance, so it can count as a bump or notch.
      const double c0 = std::cos(t0 * kRadPerDeg), c1 = std::cos(t1 * kRadPerDeg);
      // 3. Bump or notch of one edge.
      if (m == 0 && P == 0 && std::fabs(t0) < 110 && std::fabs(t1) < 110 && t0 * t1 > 0 &&
          std::fabs(t0 + t1) < 135 && lref < t13 && o.L(k - 1) + o.L(k + 1) > 2 * lref &&
          o.L(k - 1) > 0.8 * lref && o.L(k + 1) > 0.8 * lref &&
          (lref * c0 < tol || lref * c1 < tol)) {
        o.ext(k - 1, k + 1);
        if (failed_constraint()) {
          stop = true;
          return;
        }
        k += 2;
        continue;
      }
      // 4. Small triangular dent.
      if (m == 0 && t0 * t2 > 0 && std::fabs(t0 + t1 + t2) < 20 && lref < t13 &&
          o.L(s + 1) < t13 && std::fabs(lref - o.L(s + 1)) < kDentSpread * tol &&
          o.L(s - 1) + o.L(s + 2) > 2 * (lref + o.L(s + 1))) {
        // Turns such as 45, -90, 45 add up to about 0, so the outline runs on in its old direction
        // once the three corners are gone and s-1 joins s+3.
        o.mark(s);
        o.mark(s + 1);
        o.mark(s + 2);
        k += 3;
        continue;
      }
      if (o.L(k) < t13) {
        if (o.L(k) < tol) ++nshort;
        // A pattern should begin on the shorter edge. With lengths 2 and 1.5, 1.3 times 1.5 is
        // 1.95 and below 2, so the walk moves on before opening a pattern here.
        if (m == 0 && kLenFactor * o.L(k + 1) < o.L(k)) {
          tprev = t0;
          ++k;
          continue;
        }
        // Tested before the step and U rules, so an edge with curve mark 0 goes to type 4 even
        // when its turns would fit a step.
        if (Otg::bit(o.curve, k) == 0 && (P == 0 || P == 4)) {
          P = 4;
          ++m;
          ++k;
          continue;
        }
        const double tt2 = k + 2 == n ? o.T(2) : t2;
        // A step needs turns that cancel within 10 degrees, such as 90 and -88, with real corners
        // on both sides of it. An open U shape or type 4 run blocks the test, so its members are
        // not mixed with steps.
        const bool is_step = t0 * t1 < 0 && std::fabs(t0 + t1) < 10 && std::fabs(o.T(k - 1)) > 45 &&
                             std::fabs(tt2) > 35 && std::fabs(tt2) < 145 && !(P > 2 && m > 0);
        if (!is_step) {
          // 5.5 U test.
          if (k > 1 && k < n - 1 && t0 * t1 > 0 &&
              std::fabs(std::fabs(t0 + t1) - 180) < kAngTol * kLenFactor &&
              o.L(k - 1) > 0.8 * lref && o.L(k + 1) > 0.8 * lref &&
              (std::fabs(tprev) > 45 || std::fabs(t2) > 45) &&
              ((P == 3 && tprev * t0 < 0) || m == 0)) {
            // A U this close to the ends would need edges across the seam. It is only noted;
            // passes() then restarts the ring on another edge, where the U can be handled.
            if (k == 2 || k == n - 3) {
              o.seam = true;
              k += 2;
              continue;
            }
            // With a positive turn the U is taken at any size here. With a negative one its area
            // must be small: for a tolerance of 2 and A0 of 100 the limit is min(4, 20) = 4, so a
            // leg of 3 on an edge of 1.5, giving 4.5, is left alone.
            if (m == 0 && (t0 > 0 || (t0 < 0 && std::min(o.L(k - 1), o.L(k + 1)) * lref <
                                                   std::min(tol * tol, o.A0 / 5)))) {
              m = 1;
              l3 = o.L(s + 1);
              P = 3;
              tprev = t0;
              k += 2;
              continue;
            }
          }
          // 5.6 U run continued.
          if (P == 3 && m > 0 && o.L(k) / lref > 0.5 && o.L(k) / lref < 1.5 &&
              o.L(k - 1) / l3 > kRunLow && o.L(k - 1) / l3 < kRunHigh) {
            // Another U joins when its base is within 0.5 to 1.5 of the first base and the edge
            // before it within 0.7 to 1.6 of l3, so that one straight line can stand for the whole
            // row.
            ++m;
            tprev = t0;
            k += 2;
            continue;
          }
        } else {
          if (k >= n - 2) {  // 5.7
            o.seam = true;
            k += 2;
            continue;
          }
          if (P == 0 || (P == 1 && tprev * t0 > 0)) {  // 5.8 staircase
            if (m == 0) {
              r0 = lref / o.L(s + 1);
              nsim = 1;
            } else if ((o.L(k) / o.L(k + 1)) / r0 > kSimLow &&
                       (o.L(k) / o.L(k + 1)) / r0 < kLenFactor) {
              // A first step of 1 by 2 gives r0 = 0.5; a step of 1 by 2.4 has 0.417, which is 0.83
              // of it and counts as similar. A similar step puts nsim one ahead of m, and the test
              // m < nsim below lets it join; a dissimilar one fails there.
              ++nsim;
            }
            const double big = std::max(o.L(k), lref), small = std::min(o.L(k), lref);
            if (lref < o.L(k + 1) && (m == 0 || (big < 2 * small && m < nsim))) {
              join_step(1, t0);
              continue;
            }
          }
          {
            const bool excepted = m == 2 && std::fabs(o.D(k - 1) - o.D(s - 1)) > 5 &&
                                  o.L(k - 1) > kLenFactor * o.L(s + 1) &&
                                  o.L(s - 1) > kLenFactor * o.L(s + 1);
            if (!excepted) {
              if (tprev * t0 < 0 && t0 * t1 < 0 && ((m < 2 && P < 3) || (m > 1 && P == 2))) {
                join_step(2, t0);
                continue;
              }
            } else {
              // The third step runs in another direction than the first two, with a short edge s+1
              // between clearly longer ones. Type 21 does not join this step but falls through to
              // the action, which drops both ends of edge s+1.
              add_edge(k - 1);
              P = 21;
            }
          }
        }
      }
      // 6.
      tprev = t0;
      ++k;
      if (m == 0) continue;
      // No edge in the pattern was under the tolerance, only under 1.3 times it, so the pattern is
      // dropped without a change.
      if (nshort == 0) {
        fresh();
        continue;
      }
      act();
    }
  }

  // Part of the actions: start afresh at `next` (0: after the current edge).
  void go_on(int32_t next) {
    if (next == 0) next = k + 1;
    // next can lie behind the cursor, so both positions are tested against the end of the ring.
    if (std::max(next + 1, k + 1) >= o.n) {
      stop = true;
      return;
    }
    k = next;
    fresh();
  }

  void act() {
    const int32_t n = o.n;
    const double tol = o.tol;
    int32_t next = 0;
    // join_step added the edge before each step; the edge after the last step is still missing
    // from the mean direction. For s = 5 and m = 2 the joins added edges 4 and 6, and this adds 8.
    if (P < 3) add_edge(s + 2 * m - 1);
    const double a = std::atan2(sy, sx) * kDegPerRad;
    if ((P == 1 || P == 2) && m == 1) {
      // The first edge is between 1 and 1.3 tolerances long, so it is not removed. The scan
      // resumes one edge further on, where the next edge may open a pattern of its own.
      if (lref > tol) {
        next = s + 1;
      } else if (!(std::fabs(o.T(s + 2)) <= 45 && std::fabs(o.T(s - 1)) <= 45)) {
        const int32_t i1 = s - 2, i2 = s + 2;
        double l1 = o.L(s - 1), l2 = o.L(s + 1);
        // Edges 1 and n-1 are the two parts of an edge split by the seam, so the part is doubled
        // to weigh it as a whole edge.
        if (i1 == 0) l1 *= 2;
        if (i2 == n) {
          // The ring is continued past the seam: places n and n+1 take corners 2 and 3, so that
          // the edge after the step runs to its real end. The count n + 1 is passed to shf for
          // this case.
          o.setP(n, o.P(2));
          o.setP(n + 1, o.P(3));
          l2 *= 2;
        }
        // The joint line lies nearer to the longer neighbour, which therefore moves less. With
        // lengths 3 and 2, f is 0.6 and p lies 0.4 of the step away from s; with 1 and 4, f is 0.2
        // and p is s+1, on the line of the longer edge.
        const double f = l1 / (l1 + l2);
        Point p;
        if (f <= 0.25) {
          p = o.P(s + 1);
        } else if (f >= 0.75) {
          p = o.P(s);
        } else {
          p = step(o.P(s), o.D(s), lref * (l2 / (l1 + l2)));
        }
        o.shf(p, a, i1, i2, true, i2 == n ? n + 1 : 0);
        if (failed_constraint()) {
          stop = true;
          return;
        }
        if (i2 == n) {
          // Undoes the continuation: the moved corner returns to place 2 before place n is
          // overwritten, then the seam is put on the middle of the new edge at both ends. Another
          // order would lose the moved corner.
          o.setP(2, o.P(n));
          o.setP(n, midpoint(o.P(n - 1), o.P(n)));
          o.setP(1, o.P(n));
          next = s + 3;
        }
      }
    } else if (P == 21) {
      o.mark(s + 1);
      o.mark(s + 2);
    } else if (P == 2 && m >= 2) {
      const int32_t i1 = s - 2, i2 = s + 2 * m;
      if (i1 < 1 || i2 >= n) {
        o.seam = true;
      } else {
        // Finds the length-weighted mean offset of the zigzag from the line of edge s-1. w is the
        // current offset, with alternating sign, and S sums offset times length. Edges of 4, 3 and
        // 3 with two steps of 1 give L = 10, S = 3 and an offset of 0.3, so p lies 0.3 of the way
        // from s to s+1.
        double sign = 1, w = 0, S = 0, L = o.L(s - 1);
        for (int32_t j = 1; j <= m; ++j) {
          const int32_t q = s + 2 * (j - 1);
          L += o.L(q + 1);
          w += sign * o.L(q);
          S += w * o.L(q + 1);
          sign = -sign;
        }
        const double off = S / L;
        const Point ps = o.P(s), ps1 = o.P(s + 1);
        const Point p{ps.x + (ps1.x - ps.x) * (off / lref), ps.y + (ps1.y - ps.y) * (off / lref)};
        double d = o.D(s + 1);
        // The plain average is taken only when both directions lie within 20 degrees of the first,
        // so values far apart are not mixed.
        if (std::fabs(o.D(s + 1) - o.D(s - 1)) < 20 && std::fabs(o.D(s + 3) - o.D(s - 1)) < 20)
          d = (o.D(s - 1) + o.D(s + 1) + o.D(s + 3)) / 3;
        o.shf(p, d, i1, i2, false);
      }
      next = i2 + 1;
    } else if (P == 1 && m >= 4 && m == nsim) {
      // A long regular staircase becomes one slanting edge. The ends move out by half a tread and
      // half a riser so that the line passes through the middles of the treads. For four steps
      // with tread 2 and riser 1 from (0, 0) it runs from (-1, 0) to (8, 4.5) and meets the first
      // tread at (1, 1).
      const int32_t e = s - 1 + 2 * m;
      for (int32_t i = s + 1; i <= e; ++i) o.mark(i);
      o.setP(s, step(o.P(s), o.D(s - 1) - 180, o.L(s + 1) / 2));
      o.setP(s + 2 * m, step(o.P(s + 2 * m), o.D(s + 2 * m), lref / 2));
      next = s + 2 * m + 1;
    } else if (P == 1 && m >= 2) {
      const int32_t e = s - 1 + 2 * m;
      next = e + 2;
      const Point pe = o.P(e), ps = o.P(s);
      const double dx = pe.x - ps.x, dy = pe.y - ps.y;
      const double ad = std::atan2(dy, dx) * kDegPerRad, D = std::sqrt(dx * dx + dy * dy);
      const double g = o.L(s - 1) <= o.L(s + 1) ? o.D(s + 1) : o.D(s - 1);
      const double h = o.D(s);
      const double along = std::fabs(D * std::cos((ad - g) * kRadPerDeg));
      const double across = std::fabs(D * std::sin((ad - g) * kRadPerDeg));
      // The staircase is rebuilt with fewer, larger steps. Its diagonal is split along and across
      // the longer neighbour, and the rise divided by the tolerance gives the number of steps,
      // held between 1 and m - 1. With m = 3, 12 along, 5 across and a tolerance of 2, q is 2:
      // treads of 6 and risers of 2.5. The cap of 1e9 keeps the conversion to an integer in range.
      int32_t q = static_cast<int32_t>(std::fmin(across / tol, 1e9));
      if (q == m) q = m - 1;
      if (q == 0) q = 1;
      q = std::min(q, m - 1 > 0 ? m - 1 : 1);  // no point before s is written
      const Point t{along / q * std::cos(g * kRadPerDeg), along / q * std::sin(g * kRadPerDeg)};
      const Point r{across / q * std::cos(h * kRadPerDeg), across / q * std::sin(h * kRadPerDeg)};
      // Points are written from the back end towards s, with half a tread at either end and whole
      // treads between. The 2q new points fill places e+1-2q to e, and the unused places before
      // them are marked. For m = 3 and q = 2 these are s and s+1.
      o.setP(e, {pe.x - t.x / 2, pe.y - t.y / 2});
      for (int32_t j = 1; j <= q - 1; ++j) {
        const int32_t p = e + 1 - 2 * j;
        const Point p1 = o.P(p + 1);
        o.setP(p, {p1.x - r.x, p1.y - r.y});
        const Point pp = o.P(p);
        o.setP(p - 1, {pp.x - t.x, pp.y - t.y});
      }
      o.setP(e + 1 - 2 * q, {ps.x + t.x / 2, ps.y + t.y / 2});
      for (int32_t i = s; i <= e - 2 * q; ++i) o.mark(i);
    } else if (P == 4) {
      const int32_t f = s + m;
      // The run of m edges ends less than one tolerance from where it began, so the corners
      // between are dropped and the ends joined directly. A longer run stays as it is.
      if (distance(o.P(s), o.P(f)) < tol) {
        for (int32_t i = s + 1; i <= f - 1; ++i) o.mark(i);
        k = f;
        fresh();
        return;
      }
    } else if (P == 3 && m == 1 && lref < tol) {
      single_u(next);
      if (stop) return;
      if (next < 0) {  // start afresh at s + 1 with no change
        k = s + 1;
        fresh();
        return;
      }
    } else if (P == 3 && m >= 2 && lref < tol) {
      // One line replaces the row of U shapes, through the middle between corner s and corner i2.
      // When the turn at s is not nearly square, the direction is taken at a right angle to the
      // edge before it, because edge s itself would be slanted.
      const int32_t i1 = s - 1, i2 = s - 1 + 2 * m;
      const Point p = midpoint(o.P(s), o.P(i2));
      const double d = std::fabs(std::fabs(o.T(s)) - 90) >= kAngTol ? o.D(s - 1) + 90 : o.D(s);
      o.shf(p, d, i1, i2);
      if (failed_constraint()) {
        stop = true;
        return;
      }
      for (int32_t i = s; i <= i2 - 2; ++i) o.mark(i);
    }
    go_on(next);
  }

  // The single U; next < 0 asks for a fresh start at s + 1 without change.
  void single_u(int32_t &next) {
    const int32_t n = o.n;
    const double tol = o.tol;
    if (tw < 0 && o.L(s + 1) > o.L(s - 1) + lref && o.L(s - 1) < 2 * tol && o.T(s - 1) > 0) {
      // Leg s-1 is treated as a step between edges s-2 and s, and the joint line is placed nearer
      // to the longer one. With L(s-2) = 6 and lref = 2, f is 0.75 and p lies three quarters of
      // the way from s to s-1.
      const double f = o.L(s - 2) / (lref + o.L(s - 2));
      const Point ps = o.P(s), pm = o.P(s - 1);
      const Point p{ps.x + (pm.x - ps.x) * f, ps.y + (pm.y - ps.y) * f};
      const int32_t i1 = s == 3 ? n - 2 : s - 3, i2 = s + 1;
      o.shf(p, o.D(s - 2), i1, i2);
      if (failed_constraint()) stop = true;
      next = s + 3;
      return;
    }
    // Decides between removing the U and widening it. Widening needs opposite turns at both feet,
    // legs above the tolerance, a base above half of it and enough length beside the U. With a
    // tolerance of 2, a base of 1.2, legs of 2.5 and outer edges of 3, the sum is 7.2, above 6,
    // and the U is widened.
    const bool small = o.T(s) * o.T(s - 1) >= 0 || o.T(s + 1) * o.T(s + 2) >= 0 ||
                       lref + o.L(s - 2) + o.L(s + 2) <= 3 * tol || o.L(s - 1) <= tol ||
                       o.L(s + 1) <= tol || lref <= tol / 2;
    if (small) {
      if (std::fabs(o.L(s - 1) - o.L(s + 1)) < tol / 10) {
        if (s < n - 2) {
          // With nearly square feet all four corners go and the outer edges join. With slanted
          // feet the corners s-1 and s+2 still shape the outline, so only the two ends of the base
          // go.
          if (std::fabs(90 - std::fabs(o.T(s - 1))) >= 10 ||
              std::fabs(90 - std::fabs(o.T(s + 2))) >= 10) {
            o.mark(s);
            o.mark(s + 1);
          } else {
            for (int32_t i = s - 1; i <= s + 2; ++i) o.mark(i);
          }
        } else {
          o.seam = true;
        }
        next = s + 5;
      } else if (o.L(s - 1) <= o.L(s + 1)) {
        // A U covering 0.3 of the building's area or more is a main part of it. It stays, and the
        // scan resumes inside it at s + 1.
        if (lref * o.L(s - 1) >= kDentSpread * o.A0) {
          next = -1;
          return;
        }
        if (std::fabs(90 - std::fabs(o.T(s - 1))) <= 20) {
          if (o.T(s - 1) < 0 || o.L(s - 1) < 2 * tol) {
            o.ext(s - 2, s + 1);
            if (failed_constraint()) stop = true;
          }
        } else {
          const Point pm = o.P(s - 1), p1 = o.P(s + 1), p0 = o.P(s);
          // The base is shifted parallel to itself onto the foot of the shorter leg, which
          // disappears when s is dropped.
          o.setP(s + 1, {pm.x + (p1.x - p0.x), pm.y + (p1.y - p0.y)});
          o.mark(s);
        }
        next = s + 3;
      } else {
        if (s >= n - 2) {
          o.seam = true;
        } else if (lref * o.L(s + 1) >= kDentSpread * o.A0) {
          if (o.L(s + 1) < 2 * tol) {
            next = -1;
            return;
          }
        } else if (std::fabs(90 - std::fabs(o.T(s + 2))) > 20) {
          const Point p2 = o.P(s + 2), p1 = o.P(s + 1), p0 = o.P(s);
          o.setP(s, {p2.x - (p1.x - p0.x), p2.y - (p1.y - p0.y)});
          o.mark(s + 1);
          o.mark(s + 2);
        } else {
          o.ext(s - 1, s + 2);
          if (failed_constraint()) stop = true;
        }
        next = s + 3;
      }
      return;
    }
    // Widened to just over the tolerance.
    if (s >= n - 2) {
      o.seam = true;
    } else {
      // w is what is missing to 1.05 tolerances: 2.1 - 1.2 = 0.9 for a tolerance of 2 and a base
      // of 1.2. It is split evenly when both outer edges have at least 1.5 tolerances; otherwise
      // one side takes it all, so that a short outer edge is not shortened further.
      const double w = kWiden * tol - lref;
      double ha, hb;
      if (o.L(s - 2) >= 1.5 * tol) {
        ha = hb = w / 2;
        if (o.L(s + 2) < 1.5 * tol) {
          ha = w;
          hb = 0;
        }
      } else {
        ha = 0;
        hb = w;
      }
      const double ds = o.D(s);
      o.setP(s, step(o.P(s), ds, -ha));
      o.setP(s + 1, step(o.P(s + 1), ds, hb));
      // The feet move by the same amounts as the ends of the base. Without this the legs would be
      // slanted instead of shifted.
      o.setP(s - 1, step(o.P(s - 1), o.D(s - 2), -ha));
      o.setP(s + 2, step(o.P(s + 2), o.D(s + 2), hb));
    }
    next = s + 3;
  }
};

// ---- clean-up: notch removal -------------------------------------------------

bool between(Point o, Point a, Point b) {
  // A bounding box test, which is enough here because the callers pass a point constructed on the
  // line through a and b.
  return o.x >= std::fmin(a.x, b.x) && o.x <= std::fmax(a.x, b.x) && o.y >= std::fmin(a.y, b.y) &&
         o.y <= std::fmax(a.y, b.y);
}

double area_of(const std::vector<Point> &pts) {
  std::vector<double> xy;
  for (const Point &p : pts) xy.insert(xy.end(), {p.x, p.y});
  xy.insert(xy.end(), {pts.front().x, pts.front().y});
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  return plarea_(xy.data(), &n);
}

double turn_of(Point a, Point b, Point c, Point d) {
  return trnang_(&a.x, &a.y, &b.x, &b.y, &c.x, &c.y, &d.x, &d.y);
}
int32_t side(Point a, Point b, Point p) {
  int32_t r = 0;
  lrside_(&a.x, &a.y, &b.x, &b.y, &p.x, &p.y, &r);
  return r;
}

struct Notches {
  Otg &o;
  explicit Notches(Otg &ot) : o(ot) {}

  int32_t wrapc(int32_t j) const {  // corners 2..n-1 around the seam
    // Point 1 and point n are the same seam point and not a corner, so indices repeat after n - 2.
    // With n = 10, index 1 becomes 9 and index 10 becomes 2.
    const int32_t span = o.n - 2;
    while (j < 2) j += span;
    while (j > o.n - 1) j -= span;
    return j;
  }
  Point C(int32_t j) const { return o.P(wrapc(j)); }
  double edge_len(int32_t from, int32_t to) const {  // corners from..to, unwrapped
    double sum = 0;
    for (int32_t u = from; u < to; ++u) sum += o.L(wrapc(u));
    return sum;
  }

  double score_of(int32_t i) const {
    const double lp = o.L(i - 1), lc = o.L(i);
    const double h = (lp + lc) / 2;
    // Sharp turns between short or unequal edges score highest. A turn of 90 between edges of 2
    // and 2 gives 90 / 4 = 22.5, between 1 and 3 it gives 90 / 3 = 30.
    return std::fabs(o.T(i)) / ((lp + lc) * lp * lc / (h * h));
  }

  void run() {
    const int32_t k = longest_edge(o, o.n - 1);
    if (k != 1 && o.n >= 4) restart_ring(o.xy.data(), o.n, k);
    o.all_keep();
    int32_t count = 0;
    for (int32_t guard = 0; guard < kMaxNotchRounds * (o.n + 2) + 16; ++guard) {
      // At most 15 rounds run since the last restart of the ring; a restart sets the count back to
      // 0, and the guard bounds the total.
      if (++count > kMaxNotchRounds) break;
      if (o.n < 6) break;
      o.stats();
      const int32_t n = o.n;
      const double tol = o.tol;
      std::vector<double> score(static_cast<std::size_t>(n) + 2, -1.0);
      bool cut = false;
      const auto endcase = [&] { return o.T(2) <= -100 || o.T(n - 1) <= -100; };
      for (int32_t i = 2; i <= n - 1 && !cut; ++i) {
        const double lp = o.L(i - 1), lc = o.L(i);
        if (lc >= tol) {
          if (lp < tol && std::fabs(o.T(i - 1) + o.T(i) + 180) >= 20 && (i != 2 || endcase()))
            score[i] = score_of(i);
        } else if (o.L(i - 1) + o.L(i + 1) > 3 * lc && o.T(i) * o.T(i + 1) > 0 &&
                   -(o.T(i) + o.T(i + 1)) > 20 && -(o.T(i) + o.T(i + 1)) < 140) {
          // A successful cut ends the search at once, since the scores and statistics no longer
          // describe the ring.
          if (o.ext(i - 1, i + 1) == 0) cut = true;
        } else if (std::fabs(o.T(i) + o.T(i + 1) + 180) >= 20) {
          if (i != n - 1 || endcase()) score[i] = score_of(i);
        } else {
          const double d = std::min(o.L(i - 1), o.L(i + 1));
          // The two turns make a U. It is a candidate only when its area is at most 0.3 of A0 and
          // one squared tolerance, and one of the outer turns is at least 30 degrees. Otherwise
          // the score already given to the corner before it may be withdrawn.
          if (lc * d <= kDentSpread * o.A0 && lc * d <= tol * tol &&
              (std::fabs(o.T(i - 1)) >= 30 || std::fabs(o.T(i + 2)) >= 30)) {
            if (i != n - 1 || endcase()) score[i] = score_of(i);
          } else if (i >= 3 && o.L(i - 1) < o.L(i - 2)) {
            score[i - 1] = -1;
          }
        }
      }
      if (!cut) {
        int32_t b = 0;
        double best = -1.0;
        for (int32_t i = 2; i <= n - 1; ++i)
          if (score[i] > best) {
            best = score[i];
            b = i;
          }
        if (best < 0 || n < 7) break;
        if (b == 2) {
          // The sharpest corner lies next to the seam. The ring is restarted elsewhere so that its
          // surroundings can be read without crossing the ends, and the search begins again.
          restart_ring(o.xy.data(), n, n - 2);
          o.all_keep();
          count = 0;
          continue;
        }
        feature(b);
      }
      // Compaction with the ring closed again on a seam point.
      int32_t c = o.compact(false);
      const Point first = o.P(1), last = o.P(c);
      // The end points differ when one of them was removed. The old first point is then kept as a
      // corner, and a new seam is placed in the middle of the first edge at both ends, which adds
      // two points.
      if (c >= 2 && c + 2 <= o.cap() && (last.x != first.x || last.y != first.y)) {
        o.setP(++c, first);
        const Point mid = midpoint(o.P(1), o.P(2));
        o.setP(++c, mid);
        o.setP(1, mid);
      }
      if (c == n) break;
      o.n = c;
    }
    o.stats();
  }

  void feature(int32_t b) {
    const int32_t n = o.n;
    const double tol = o.tol;
    const double tb_sign = o.T(b);
    // A turn of 0 also counts as different. The feature around b is bounded by the nearest such
    // corner within three places on either side.
    const auto differs = [&](int32_t j) { return !(o.T(wrapc(j)) * tb_sign > 0); };
    int32_t jl = 0, jr = 0;
    bool left = false, right = false;
    for (int32_t j = b - 1; j >= b - 3; --j)
      if (differs(j)) {
        jl = j;
        left = true;
        break;
      }
    for (int32_t j = b + 1; j <= b + 3; ++j)
      if (differs(j)) {
        jr = j;
        right = true;
        break;
      }
    if (left && right) {
      const double sl = edge_len(jl, b), sr = edge_len(b, jr);
      const Point a = C(jl - 1), bb = C(jl), c = C(jr), d = C(jr + 1);
      bool flag_l = true, flag_r = true;
      {
        int32_t nl = 0, nr = 0, lone_l = 0, lone_r = 0;
        for (int32_t p = jr + 1; p >= jl + 1; --p) {
          (side(a, bb, C(p)) > 0 ? (++nl, lone_l = p) : (++nr, lone_r = p));
          // A single corner on the other side of the left edge's line shows that the feature ends
          // there. The right bound moves to it, but only when the left part is the shorter one.
          if (nl > 0 && nr > 0 && (nl == 1 || nr == 1) && sl < sr) {
            jr = nl == 1 ? lone_l : lone_r;
            break;
          }
        }
        flag_l = nl == 0 || nr == 0;
      }
      {
        int32_t nl = 0, nr = 0, lone_l = 0, lone_r = 0;
        for (int32_t p = jl - 1; p <= jr - 1; ++p) {
          (side(c, d, C(p)) > 0 ? (++nl, lone_l = p) : (++nr, lone_r = p));
          if (nl > 0 && nr > 0 && (nl == 1 || nr == 1) && sr < sl) {
            jl = nl == 1 ? lone_l : lone_r;
            break;
          }
        }
        flag_r = nl == 0 || nr == 0;
      }
      if (flag_l && flag_r && meet(C(jl - 1), C(jl), C(jr), C(jr + 1), o.blanket).status != 1) {
        const Point A = C(jl - 1), B = C(jl), Cc = C(jr), Dd = C(jr + 1);
        const double t = turn_of(A, B, Cc, Dd);
        if (std::fabs(t) >= 90) {
          const double tbb = std::fabs(turn_of(A, B, B, Cc)), tcc = std::fabs(turn_of(B, Cc, Cc, Dd));
          std::vector<Point> inner;
          for (int32_t p = jl + 1; p <= jr - 1; ++p) inner.push_back(C(p));
          if (tcc <= tbb) {
            // The distance of 3 only gives the cutting line a direction; its crossing with A-B is
            // what counts. The cut is made when that crossing lies on the edge and the area lost
            // is within both limits.
            const Point q = step(Cc, o.D(wrapc(jr)) - t / 2, 3.0);
            const Point x = meet_anywhere(Cc, q, A, B);
            std::vector<Point> poly{Cc, x};
            poly.insert(poly.end(), inner.begin(), inner.end());
            if (between(x, A, B) && area_of(poly) <= tol * tol && area_of(poly) <= kDentSpread * o.A0) {
              o.setP(wrapc(jl), x);
              for (int32_t p = jl + 1; p <= jr - 1; ++p) o.mark(wrapc(p));
            }
          } else {
            const Point q = step(B, o.D(wrapc(jl - 1)) + t / 2, 3.0);
            const Point x = meet_anywhere(B, q, Cc, Dd);
            std::vector<Point> poly{x, B};
            poly.insert(poly.end(), inner.begin(), inner.end());
            if (between(x, Cc, Dd) && area_of(poly) <= tol * tol && area_of(poly) <= kDentSpread * o.A0) {
              o.setP(wrapc(jr), x);
              for (int32_t p = jl + 1; p <= jr - 1; ++p) o.mark(wrapc(p));
            }
          }
        }
      }
      replace(jl, jr);
    } else if (right) {
      const Point c = C(jr), d = C(jr + 1);
      // One bound is known and the other is searched by walking round the ring from b until a
      // corner changes sides of the known edge's line. Indices wrap by n - 1 because the last
      // point repeats the first. If no corner changes sides in one round, nothing is replaced.
      int32_t expect = tb_sign < 0 ? 1 : -1;
      for (int32_t j = b - 1, steps = 0; steps < n - 1; --j, ++steps) {
        const int32_t sd = side(c, d, o.P(j < 1 ? j + n - 1 : j));
        if (sd != expect) {
          replace(j + 1, jr);
          return;
        }
        expect = sd;
      }
    } else if (left) {
      const Point a = C(jl - 1), bb = C(jl);
      int32_t expect = tb_sign < 0 ? 1 : -1;
      for (int32_t j = b, steps = 0; steps < n - 1; ++j, ++steps) {
        const int32_t sd = side(a, bb, o.P(j > n - 1 ? j - n + 1 : j));
        if (sd != expect) {
          replace(jl, j - 1 == 0 ? n - 1 : j - 1);
          return;
        }
        expect = sd;
      }
    }
  }

  void replace(int32_t jl, int32_t jr) {
    const int32_t n = o.n;
    const double tol = o.tol;
    const Point A = jl < 2 ? o.P(jl - 2 + n) : o.P(jl - 1), B = jl < 2 ? o.P(jl - 1 + n) : o.P(jl);
    const Point Cc = o.P(jr), Dd = o.P(jr + 1);
    // The edges before jl and from jr on are prolonged to their crossing x, and the polygon
    // between the old outline and x measures the change. With a tolerance of 2 and A0 of 10 the
    // limits are 4 and about 3, so an area of 3.5 is refused.
    const Point x = meet_anywhere(A, B, Cc, Dd);
    std::vector<Point> poly;
    for (int32_t p = jl; p <= jr - 1; ++p) poly.push_back(o.P(p < 1 ? p - 1 + n : p));
    if (between(x, A, B)) {
      poly.insert(poly.end(), {Cc, x});
    } else if (between(x, Cc, Dd)) {
      poly.insert(poly.end(), {x, B});
    } else {
      poly.insert(poly.end(), {B, x, Cc});
    }
    const double area = area_of(poly);
    if (area < kDentSpread * o.A0 && area < tol * tol) o.ext(jl - 1, jr);
  }
};

// ---- clean-up: narrow passages ------------------------------------------------

void narrow_passages(Otg &o) {
  const int32_t saved_status = o.status;  // the statuses here are not examined
  if (o.T(2) > 45) {
    const int32_t k = longest_edge(o, o.n - 1);
    if (k != 1 && k != o.n) {
      restart_ring(o.xy.data(), o.n, k);
      o.stats();
    }
  }
  const int32_t c = o.n;
  const double tol = o.tol, half = tol / 2, mhalf = -tol / 2;
  // Offset points half a tolerance to either side, one per ring point. They are computed once,
  // before any edge is moved, and are not brought up to date in the loops below.
  std::vector<double> left(2 * static_cast<std::size_t>(c)), right(left.size());
  int32_t st = 0;
  blnket_(o.xy.data(), &c, &half, left.data(), &st);
  blnket_(o.xy.data(), &c, &mhalf, right.data(), &st);
  // Here point c repeats point 1, so indices run over 1..c-1. With c = 12, index 12 becomes 1 and
  // index 0 becomes 11.
  const auto wrap = [c](int32_t j) {
    while (j >= c) j = j + 1 - c;
    while (j < 1) j = j + c - 1;
    return j;
  };
  const auto lft = [&](int32_t j) { return Point{left[2 * wrap(j) - 2], left[2 * wrap(j) - 1]}; };
  const auto rgt = [&](int32_t j) { return Point{right[2 * wrap(j) - 2], right[2 * wrap(j) - 1]}; };
  const auto pt = [&](int32_t j) { return o.P(wrap(j)); };
  const auto Lw = [&](int32_t j) { return o.L(wrap(j)); };
  const auto Dw = [&](int32_t j) { return o.D(wrap(j)); };
  const auto move_j_side = [&](int32_t j) {
    const Point p = lft(j);
    const int32_t a = wrap(j - 1), b = wrap(j - 2);
    const double d1 = line_distance_of(p, pt(b), pt(a)), d2 = line_distance_of(p, pt(j + 1), pt(j + 2));
    // The offset point is already close to both edges beyond j, so shifting the edges at j would
    // leave tiny remains. Those two outer edges are extended instead.
    if (std::min(d1, d2) < tol && std::max(d1, d2) < 1.1 * tol) {
      o.ext(b, j + 1);
    } else {
      if (o.T(wrap(j + 1)) <= 0) o.shf(p, Dw(j - 1), j - 2, j);
      o.shf(p, Dw(j), j - 1, j + 1);
    }
  };
  for (int32_t i = 2; i <= c - 1; ++i) {
    if (!(o.T(i) >= 0) || Otg::bit(o.curve, i) != 1) continue;
    for (int32_t jj = i + 2; jj <= i + c - 5; ++jj) {
      const int32_t j = wrap(jj);
      if (Otg::bit(o.curve, j) == 0) continue;
      const Point l0 = lft(j), l1 = lft(j + 1), r1 = rgt(j + 1), r0 = rgt(j);
      if (side(l1, r1, l0) * side(l0, r1, r0) == -1) continue;  // twisted
      const double band[10] = {l0.x, l0.y, l1.x, l1.y, r1.x, r1.y, r0.x, r0.y, l0.x, l0.y};
      const Point ci = o.P(i);
      const int32_t five = 5;
      if (pipoly_(&ci.x, &ci.y, &five, band) == 0) continue;
      // From here on the curve marks serve as marks for finished edges: edge j is not matched
      // again, and corners j and j+1 are passed over by the outer loop.
      Otg::set_bit(o.curve, j, 0);
      Otg::set_bit(o.curve, wrap(j + 1), 0);
      const bool short_left = o.L(i) < tol && o.T(i) > 0 && o.T(i + 1) > 0;
      if (!short_left) {
        // Compares the edge products of the two sides, so that the smaller part gives way. With 3
        // against 6, r is 0.5 and only the side of i moves; between 0.9 and 1.1 both move.
        const double r = o.L(i - 1) * o.L(i) / (Lw(j - 1) * Lw(j));
        if (r < 1.1) {
          const Point p = lft(i);
          const int32_t i1 = i - 2 == 0 ? c - 2 : i - 2;
          const double d1 = line_distance_of(p, pt(i1), pt(i - 1)),
                       d2 = line_distance_of(p, pt(i + 1), pt(i + 2));
          if (std::min(d1, d2) < tol && std::max(d1, d2) < 1.1 * tol) {
            o.ext(i1, i + 1);
          } else if (o.L(i - 1) <= 1.5 * o.L(i)) {
            o.shf(p, o.D(i - 1), i1, i);
            if (!(1.5 * o.L(i - 1) < o.L(i))) o.shf(p, o.D(i), i - 1, i + 1);
          } else {
            o.shf(p, o.D(i), i - 1, i + 1);
          }
        }
        if (r > 0.9) move_j_side(j);
      } else {
        const double w1 = std::min(o.L(i - 1), o.L(i + 1)) * o.L(i), w2 = Lw(j - 1) * Lw(j);
        if (w2 <= w1) {
          move_j_side(j);
        } else if (std::min(o.L(i - 1), o.L(i + 1)) < tol) {
          if (o.L(i + 1) <= o.L(i - 1)) {
            o.ext(i - 1, i + 2);
          } else {
            o.ext(i - 2, i + 1);
          }
        } else {
          o.shf(lft(i), o.D(i), i - 1, i + 1);
        }
      }
    }
  }
  o.n = o.compact(false);
  o.status = saved_status;
}

// ---- the driver ---------------------------------------------------------------

// A qxbase bit array for the life of one attempt.
struct Bits {
  // The handle is released by the destructor on each way out of an attempt. Copying is forbidden
  // because two owners would release the same array twice.
  int32_t h = 0;
  Bits() { bitcre_(&h); }
  ~Bits() { bitcls_(&h); }
  Bits(const Bits &) = delete;
  Bits &operator=(const Bits &) = delete;
};

bool same(Point a, Point b) { return a.x == b.x && a.y == b.y; }

// One spike repair (step 10.7) over the c points; true when any was made.
bool repair_spikes(Otg &o, int32_t c) {
  bool any = false;
  for (int32_t k = 2; k <= c - 2; ++k) {
    if (!(std::fabs(o.T(k) + o.T(k + 1)) > 200 && o.L(k) < 2 * o.tol)) continue;
    const Point a = o.P(k - 1), b = o.P(k), cc = o.P(k + 1), d = o.P(k + 2);
    const double zero = 0;
    double xa = 0, ya = 0, xb = 0, yb = 0;
    int32_t count = 0;
    dcross_(&a.x, &a.y, &b.x, &b.y, &cc.x, &cc.y, &d.x, &d.y, &zero, &xa, &ya, &xb, &yb, &count);
    if (count != 1) continue;
    // The crossing of the edges before and after the short edge replaces both its ends: k takes
    // the point and k+1 is marked, so the caller has to compact when the result is true.
    o.setP(k, {xa, ya});
    o.mark(k + 1);
    any = true;
  }
  return any;
}

// The passes of steps 9 and 10; false when the ring came down to four
// corners and is final (no clean-up).
bool passes(Otg &o, double maindir) {
  // Rounds repeat while they change the ring, up to pass 5. Then phase 1 scans from the shortest
  // edge instead of corner 2, to reach patterns the first walk passed in another order. A
  // constraint status ends the rounds early, but the result is still true and the clean-up runs.
  int32_t pass = 1;
  o.phase = 0;
  Point saved = o.P(1);
  for (int32_t guard = 0; guard < 4 * kMaxPasses; ++guard) {
    const int32_t n_old = o.n;
    o.seam = false;
    int32_t k = 2;
    // Edges that earlier went to type 4 are from now on examined as ordinary steps and U shapes.
    if (pass == 2 && o.has_curves)
      for (int32_t i = 1; i <= o.n; ++i) Otg::set_bit(o.curve, i, 1);
    if (o.phase == 1) {
      double shortest = kNoEdge;
      for (int32_t i = 2; i <= o.n - 2; ++i)
        if (o.L(i) < shortest) {
          shortest = o.L(i);
          k = i;
        }
    }
    o.all_keep();
    Scan(o).run(k);
    int32_t c = o.compact(true);
    o.n = c;
    if (repair_spikes(o, c)) {
      c = o.compact(false);
      o.n = c;
      o.stats();
    }
    o.stats();
    if ((c != n_old || o.seam) && c > 5) {
      // Six points are the seam twice and four corners, so nothing is left to simplify.
      if (c == 6) return false;
      if (o.seam && o.status != kInConstraint) {
        int32_t r = 0;
        // The new start is the middle one of three successive edges above the tolerance, which
        // keeps small patterns away from the seam. Without such a place the longest edge is taken.
        for (int32_t i = 2; i <= c - 3 && r == 0; ++i)
          if (o.L(i) > o.tol && o.L(i + 1) > o.tol && o.L(i + 2) > o.tol) r = i + 1;
        if (r == 0) r = longest_edge(o, c - 1);
        if (r >= 2 && r <= c - 1) restart_ring(o.xy.data(), c, r);
        o.stats();
        saved = o.P(1);
        if (pass < kMaxPasses) {
          ++pass;
          continue;
        }
      } else {
        if (!same(o.P(1), saved)) {
          o.setP(c, o.P(1));
        } else if (!same(o.P(c), saved)) {
          saved = o.P(c);
          o.setP(1, o.P(c));
        }
        o.stats();
        drop_straight(o);
        if (pass < kMaxPasses && o.phase == 0) {
          ++pass;
          if (o.status != kInConstraint) continue;
        }
      }
    }
    ++o.phase;
    if (o.phase == 1 && o.status != kInConstraint) continue;
    break;
  }
  (void)maindir;
  return true;
}

// The whole routine on the caller's arguments.
void simplify_outline(double *xy, int32_t n, double tol, double minarea, int32_t *nout,
                      const std::vector<double> &cons, int32_t ncons, int32_t *status) {
  // Each attempt starts again from this copy, and the caller's ring is written only when a result
  // is final.
  const std::vector<double> input(xy, xy + 2 * static_cast<std::size_t>(n));
  for (int32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    Otg o;
    o.xy.assign(2 * (static_cast<std::size_t>(n) + 3), 0.0);
    std::copy(input.begin(), input.end(), o.xy.begin());
    o.n = n;
    o.tol = tol;
    o.cons = cons;
    o.ncons = ncons;
    o.status = *status;
    o.A0 = plarea_(input.data(), &n);
    if (o.A0 < minarea) {
      *status = kRefused;
      return;
    }
    if (!(o.A0 > 0) || !std::isfinite(o.A0) || n < 5) return;  // nothing to simplify
    o.stats();
    drop_straight(o);
    if (o.n < 5) return;
    const double maindir = o.D(longest_edge(o, o.n - 1));
    const int32_t k = start_edge(o);
    if (k > 1 && k < o.n) {
      restart_ring(o.xy.data(), o.n, k);
      o.stats();
    }
    Bits keep, curve;
    o.keep = keep.h;
    o.curve = curve.h;
    int32_t has = 0, all = 0;
    const double angtol = kAngTol;
    otgcrv_(o.xy.data(), &o.n, &angtol, &o.tol, &o.curve, &maindir, o.len.data() + 1,
            o.turn.data() + 1, &has, &all);
    o.has_curves = has != 0;
    if (all != 0) return;
    double box[10];
    boxplg_(o.xy.data(), &o.n, &maindir, box);
    const double d1 = distance({box[0], box[1]}, {box[2], box[3]});
    const double d2 = distance({box[2], box[3]}, {box[4], box[5]});
    const double dmin = std::fmin(d1, d2), ab = d1 * d2;
    if (!(ab >= kMinBoxArea)) return;
    const double fill = o.A0 / ab;
    if (o.tol >= dmin && fill > 0.5) {
      *status = kRectangle;
      double cx = 0, cy = 0, out[10];
      plcent_(o.xy.data(), &o.n, &cx, &cy);
      // Scaling both sides by the root of the fill gives the area of the building. A box of 10 by
      // 8 with an area of 51.2 has a fill of 0.64 and a factor of 0.8, so the rectangle is 8 by
      // 6.4, again 51.2.
      const double f = std::sqrt(fill);
      boxscl_(box, &cx, &cy, &f, out);
      if (ncons > 0)
        for (int i = 0; i < 4; ++i)
          if (inside({out[2 * i], out[2 * i + 1]}, cons.data(), ncons)) return;
      if (n < 5) return;
      std::copy(out, out + 10, xy);
      *nout = 5;
      return;
    }
    const int32_t five = 5;
    const double bd = dmin / 10;
    int32_t bst = 0;
    blnket_(box, &five, &bd, o.blanket, &bst);
    otgsqr_(o.xy.data(), &o.n, &angtol, &o.tol, &o.curve, &maindir, o.blanket, o.len.data() + 1,
            o.dir.data() + 1, o.turn.data() + 1);
    o.stats();
    if (passes(o, maindir)) {
      Notches(o).run();
      if (o.n >= 10) narrow_passages(o);
    }
    const int32_t kept = o.n;
    const double ratio = plarea_(o.xy.data(), &kept) / o.A0;
    // An area that is not finite would not pass the limits at any tolerance test below, so the
    // call ends with the input unchanged instead of trying again.
    if (!std::isfinite(ratio)) return;
    if (ratio > kAreaLow && ratio < kAreaHigh) {
      if (kept > n) return;  // the caller's array holds only the n points given
      std::copy(o.xy.begin(), o.xy.begin() + 2 * kept, xy);
      *nout = kept;
      *status = o.status;
      if (o.status == kInConstraint) return;
      for (int32_t i = 1; i <= kept - 2; ++i) {
        double d = distance(o.P(i), o.P(i + 1));
        // The first and last edges are two parts of one side split by the seam, so they are
        // measured together and the loop stops at kept - 2.
        if (i == 1) d += distance(o.P(kept - 1), o.P(kept));
        if (d < o.tol) {
          *status = kRectangle;
          return;
        }
      }
      return;
    }
    *status = o.status;
    if (tol <= tol / 2) return;
    // Tolerances of 10, 9 and 8.1 are tried in turn. The status goes back to 0 because each
    // attempt takes its starting status from it.
    tol *= kRetryFactor;
    *status = 0;
  }
}

}  // namespace
}  // namespace qxf::gen

extern "C" void redotg_(double *xy, const int32_t *n, const double *tol, const double *minarea,
                        int32_t *nout, const int32_t *mem, const int32_t *ncons,
                        int32_t *status) {
  qxf::entry([&] {
    using namespace qxf::gen;
    *status = 0;
    *nout = *n;
    std::vector<double> cons;
    if (*ncons > 0) {
      int32_t words = -1, st = -1;
      memwds_(mem, &words);
      // The item holds two leading words and then two doubles per point, which are four 4-byte
      // words. Five points need 22 words.
      const int64_t need = 2 + 4 * int64_t{*ncons};
      if (words < need) {
        *status = kRefused;
        return;
      }
      std::vector<int32_t> item(static_cast<std::size_t>(words));
      const int32_t one = 1;
      memget_(mem, &one, item.data(), &st);
      if (st != 0) {
        *status = kRefused;
        return;
      }
      cons.resize(2 * static_cast<std::size_t>(*ncons));
      // The coordinates start after the two leading words. They are copied bytewise because the
      // item is held as 4-byte integers and may not be read as doubles directly.
      std::memcpy(cons.data(), item.data() + 2, cons.size() * sizeof(double));
    }
    if (*n > kMaxPoints) {
      *status = kRefused;
      return;
    }
    simplify_outline(xy, *n, *tol, *minarea, nout, cons, *ncons, status);
  });
}
