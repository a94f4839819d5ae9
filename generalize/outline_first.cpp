// redbld_: the first building-outline simplification.  One closed ring is
// simplified in place: small steps, notches and bumps of about a tolerance
// are removed (counted in the edge units of bldseg_), the remaining sides
// are grouped into runs and rebuilt as straight lines meeting at corners,
// the ring is restarted on its longest edge, squared to its main
// orientation inside the blanket of its oriented box (bldsqr_) and cut
// corners and small leftover steps are corrected.
//
// State: none between calls.  The ring, its statistics, the runs and the
// output ring are held sized to the input; n <= 5,000 stays a limit of the
// routine (status -2).  The caller's array holds n points, so a result with
// more points than came in is not written.  A rule that would read a
// statistic or a point beyond the ring does not apply.
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/entry.hpp"
#include "generalize/building_ring.hpp"
#include "generalize/lines.hpp"
#include "generalize/outline_units.hpp"
#include "qxfeat/generalize.h"
#include "qxfeat/geometry.h"

namespace qxf::gen {
namespace {

constexpr int32_t kFourCorners = 5;   // a ring of four corners is returned as it is
constexpr int32_t kMaxPoints = 5000;  // larger rings are refused (status -2)
constexpr int32_t kTooMany = -2;
// The closing point lies on a straight side below this turn (the 4-byte
// 1.0E-4 degrees, 9.999999747378752E-5).
constexpr double kStraightClose = static_cast<double>(1.0E-4f);
// Running minimum of the lowest horizontal edge (the 4-byte 1.0E11).
constexpr double kNoEdge = static_cast<double>(1.0E11f);
// Classification factors, 4-byte floats.
constexpr float kHalf = 0.5f, kLongShare = 0.79f, kPairShare = 0.67f, kZigzagShare = 0.69f;
constexpr double kFineTol = 0.75;              // above it the long-edge factor is 0.8
constexpr double kFineFactor = static_cast<double>(0.8f);  // 0.800000011920929
constexpr double kStepShare = static_cast<double>(0.4f);   // 0.4000000059604645
constexpr double kBumpRatio = 1.5;
// A slope of exactly 0 is replaced by this (the 4-byte 1.0E-4).
constexpr double kFlatSlope = static_cast<double>(1.0E-4f);
constexpr double kSentinelTurn = -90.0;  // turns 1, n and n+1 while the runs are formed
constexpr int32_t kSplitSpan = 50;       // longer runs may be split into four
constexpr double kSplitOffset = 3.0;     // tol: the run's middle lies this far off its chord
constexpr double kSquareLimit = 10.0;    // bldsqr_'s lim, in tol
constexpr double kBlanketShare = 0.1;    // the blanket lies m / 10 outside the box

using Ring = std::vector<double>;  // points 1..n at [2i-2], [2i-1]

Point pt(const Ring &r, int32_t i) { return {r[2 * i - 2], r[2 * i - 1]}; }
void put(Ring &r, int32_t i, Point p) {
  r[2 * i - 2] = p.x;
  r[2 * i - 1] = p.y;
}
int32_t count(const Ring &r) { return static_cast<int32_t>(r.size() / 2); }

double turn_angle(Point a, Point b, Point c, Point d) {
  return trnang_(&a.x, &a.y, &b.x, &b.y, &c.x, &c.y, &d.x, &d.y);
}
double line_distance(Point p, Point a, Point b) {
  return displn_(&p.x, &p.y, &a.x, &a.y, &b.x, &b.y);
}

// The perpendicular to the line a-b through p, as p and the point one unit
// further in x (a slope of 0 replaced by 1.0E-4).
std::pair<Point, Point> perpendicular(Point a, Point b, Point p) {
  double slope = (b.y - a.y) / (b.x - a.x);
  if (slope == 0.0) slope = kFlatSlope;
  return {p, {p.x + 1.0, p.y - 1.0 / slope}};
}

struct Outline {
  Ring xy;
  double tol;
  int32_t s;
  EdgeStats st;
  bool c1 = false, c2 = false;

  int32_t n() const { return count(xy); }
  void stats() { edge_stats(xy.data(), n(), tol, st); }
  int32_t aq(int32_t i) const { return std::abs(st.q[i]); }
};

// ---- first half: preparation, classification, step removal ----------------

void restart_on_lowest_horizontal(Outline &o) {
  const int32_t n = o.n();
  const Ring &r = o.xy;
  const auto y = [&](int32_t i) { return r[2 * i - 1]; };
  if (y(1) == y(2) && y(n - 1) > y(1) && y(3) > y(2)) return;
  double lowest = kNoEdge;
  int32_t at_i = 0;
  for (int32_t i = 2; i <= n - 1; ++i) {
    if (y(i) == y(i + 1) && y(i) < lowest) {
      lowest = y(i);
      at_i = i;
    }
  }
  if (at_i == 0) return;  // no horizontal edge: the start stays
  Ring out;
  out.reserve(r.size());
  for (int32_t i = at_i; i <= n; ++i) out.insert(out.end(), {r[2 * i - 2], r[2 * i - 1]});
  for (int32_t i = 2; i <= at_i; ++i) out.insert(out.end(), {r[2 * i - 2], r[2 * i - 1]});
  o.xy = std::move(out);
}

void drop_straight_points(Outline &o) {
  o.stats();
  const int32_t n = o.n();
  Ring out{o.xy[0], o.xy[1]};
  for (int32_t i = 2; i <= n - 1; ++i)
    if (o.st.turn[i] != 0.0) out.insert(out.end(), {o.xy[2 * i - 2], o.xy[2 * i - 1]});
  out.insert(out.end(), {o.xy[2 * n - 2], o.xy[2 * n - 1]});
  o.xy = std::move(out);
  o.stats();
}

void classify(Outline &o) {
  const int32_t n = o.n();
  const EdgeStats &st = o.st;
  const float s = static_cast<float>(o.s);
  // a. Long edges.
  int32_t k = 0;
  for (int32_t i = 1; i <= n - 1; ++i) {
    if (o.aq(i) > kHalf * s) {
      ++k;
      if (o.aq(i) >= kLongShare * s && k > 1) {
        o.c1 = true;
        return;
      }
    }
  }
  // b. Edge patterns.
  const double f = o.tol > kFineTol ? kFineFactor : 1.0;
  k = 0;
  for (int32_t i = 1; i <= n - 1; ++i) {
    const int32_t a = o.aq(i), b = o.aq(i + 1);
    if (a > 10 * f && a > 0.25 * f * o.s) {
      if (++k > 1) {
        o.c2 = true;
        return;
      }
    } else if (a > 4 && b > 4 && a + b > kPairShare * s) {
      o.c2 = true;
      return;
    } else if (a != 1 || st.turn[i] * st.turn[i + 1] >= 0) {
      if (i < n - 2) {
        const int32_t c = o.aq(i + 2);
        if (a >= 3 && b >= 3 && c >= 3 && a + b > kPairShare * s) {
          o.c2 = true;
          return;
        }
      }
    } else {
      // A unit edge between turns of opposite sign: the start of a zigzag.
      int32_t t = o.aq(i - 1);
      for (int32_t m = i + 2; m <= n; m += 2) {
        t += o.aq(m - 1);
        if (st.q[m - 2] * st.q[m] != -1) {
          if (t > 5 && t > kZigzagShare * s) o.c2 = true;
          break;
        }
      }
    }
  }
  // c. The share of sides with steps.
  int32_t sides = 0, stepped = 0;
  bool has_step = false;
  for (int32_t i = 1; i <= n - 1; ++i) {
    if (o.aq(i) == 1) has_step = true;
    const bool ends = (i >= 2 && st.turn[i] * st.turn[i + 1] > 0) || i == n - 1;
    if (ends) {
      ++sides;
      if (has_step) ++stepped;
      has_step = false;
    }
  }
  if (sides > 0 && static_cast<double>(stepped) / sides < kStepShare) o.c1 = true;
}

// The closing notch (at j = n-2): points n-1, n, 1, 2, 3 go and point n
// takes point n-2, where the ring will close.
bool closing_notch(Outline &o, int32_t j) {
  const int32_t n = o.n();
  const EdgeStats &st = o.st;
  if (j != n - 2 || n < 4) return false;
  if (!(st.q[n - 1] == -1 && st.q[2] == 1 && o.aq(1) <= std::abs(st.q[3] + st.q[n - 2])))
    return false;
  for (int32_t v : {n - 1, n, 1, 2, 3}) o.st.flag[v] = 0;
  put(o.xy, n, pt(o.xy, n - 2));
  return true;
}

// Point j+2 moved back by the step j -> j+1.
void undo_step(Outline &o, int32_t j) {
  const Point a = pt(o.xy, j), b = pt(o.xy, j + 1), c = pt(o.xy, j + 2);
  put(o.xy, j + 2, {c.x - (b.x - a.x), c.y - (b.y - a.y)});
}

int32_t pass_one(Outline &o) {
  const int32_t n = o.n();
  EdgeStats &st = o.st;
  int32_t changes = 0;
  for (int32_t j = 2; j <= n - 2;) {
    if (j + 4 <= n && st.q[j + 1] * st.q[j + 3] == -1 &&
        st.len[j] + st.len[j + 4] >= st.len[j + 2]) {  // notch
      for (int32_t v = j + 1; v <= j + 4; ++v) st.flag[v] = 0;
      ++changes;
      j += 4;
    } else if (closing_notch(o, j)) {
      ++changes;
      break;
    } else if (j + 3 <= n && o.aq(j) == 1 && o.aq(j + 1) < o.aq(j - 1) &&
               o.aq(j + 1) < o.aq(j + 3) && st.flag[j - 1] && st.flag[j]) {  // step, short edge
      undo_step(o, j);
      put(o.xy, j + 1, pt(o.xy, j - 1));
      st.flag[j] = st.flag[j + 1] = 0;
      ++changes;
      j += 2;
    } else if (o.aq(j + 1) == 1 && o.aq(j) < o.aq(j + 2) && o.aq(j) < o.aq(j - 2) &&
               st.flag[j - 1] && st.flag[j]) {  // short edge, step
      undo_step(o, j);
      st.flag[j] = st.flag[j + 1] = 0;
      ++changes;
      j += 2;
    } else {
      ++j;
    }
  }
  return changes;
}

int32_t pass_two(Outline &o) {
  const int32_t n = o.n();
  EdgeStats &st = o.st;
  int32_t changes = 0;
  for (int32_t j = 2; j <= n - 2;) {
    const int32_t before = o.aq(j - 1), after = o.aq(j + 2);
    if (o.aq(j) == 1 && o.aq(j + 1) == 1 && st.turn[j] * st.turn[j + 1] < 0 &&
        st.turn[j] * st.turn[j + 2] > 0 && st.flag[j - 1] &&
        ((before >= 3 && after >= 2) || (before == 2 && after >= 3))) {  // zigzag step
      undo_step(o, j);
      put(o.xy, j + 1, pt(o.xy, j - 1));
      st.flag[j] = st.flag[j + 1] = 0;
      ++changes;
      j += 3;
    } else if (closing_notch(o, j)) {
      ++changes;
      break;
    } else if (j + 3 <= n && st.q[j] * st.q[j + 2] == -1 && st.turn[j] * st.turn[j + 3] > 0 &&
               static_cast<double>(o.aq(j - 1) + o.aq(j + 3)) / o.aq(j + 1) >= kBumpRatio) {
      put(o.xy, j + 3, pt(o.xy, j - 1));  // the bump's end falls onto its start
      st.flag[j] = st.flag[j + 1] = st.flag[j + 2] = 0;
      ++changes;
      j += 4;
    } else {
      ++j;
    }
  }
  return changes;
}

void compact(Outline &o) {
  const int32_t n = o.n();
  Ring kept{o.xy[2 * n - 2], o.xy[2 * n - 1]};
  for (int32_t v = 2; v <= n; ++v) {
    if (!o.st.flag[v]) continue;
    const Point p = pt(o.xy, v);
    const Point last = pt(kept, count(kept));
    if (p.x == last.x && p.y == last.y) continue;
    kept.insert(kept.end(), {p.x, p.y});
    const int32_t k = count(kept);
    if (k >= 3) {
      const Point a = pt(kept, k - 2), b = pt(kept, k - 1), c = pt(kept, k);
      if ((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y)) {
        put(kept, k - 1, c);
        kept.resize(kept.size() - 2);
      }
    }
  }
  o.xy = std::move(kept);
  o.stats();
}

// ---- second half: runs, corners, squaring, corrections ---------------------

struct Run {
  int32_t start, end;
  int32_t span() const { return end - start; }
};

class RunBuilder {
 public:
  explicit RunBuilder(Outline &o) : o_(o), st_(o.st), n_(o.n()) {}

  std::vector<Run> build() {
    st_.turn[1] = st_.turn[n_] = st_.turn[n_ + 1] = kSentinelTurn;
    int32_t j = 2;
    for (int32_t guard = 0; guard < 8 * n_ + 16; ++guard) {
      if (j > 2 && q_is(j + 1, 1) && turn(j) * turn(j + 1) > 0) ++j;
      if (j >= n_) return close();
      if (!step(j)) return close();
    }
    return close();
  }

 private:
  int32_t aq(int32_t i) const { return st_.has_q(i) ? std::abs(st_.q[i]) : -1; }
  bool q_is(int32_t i, int32_t v) const { return st_.has_q(i) && std::abs(st_.q[i]) == v; }
  bool q_above(int32_t i, int32_t v) const { return st_.has_q(i) && std::abs(st_.q[i]) > v; }
  // Turns are held up to n + 1 (the sentinel); beyond they are absent (0).
  double turn(int32_t i) const { return i >= 1 && i <= n_ + 1 ? st_.turn[i] : 0.0; }

  std::vector<Run> close() {
    if (!runs_.empty() && runs_.back().end != n_ - 1) runs_.back().end = n_;
    if (!runs_.empty() && runs_.back().end <= runs_.back().start) runs_.pop_back();
    return runs_;
  }

  void add(Run r) {
    if (r.end > r.start) runs_.push_back(r);
  }

  // One run from j; false when the runs are finished.
  bool step(int32_t &j) {
    int32_t a = aq(j), b = aq(j + 1);
    if (runs_.empty() && q_above(1, 1) && q_above(2, 1) &&
        (turn(3) < 0 || (turn(3) > 0 && q_above(3, 1)) || (q_above(1, 5) && q_above(2, 5)))) {
      runs_.push_back({1, 2});
      j = 2;
      a = aq(j);
      b = aq(j + 1);
    }
    int32_t kind = 0;
    if (a == 1 && b == 1) {
      for (int32_t m = j; m <= n_ && kind == 0; m += 2) {
        const bool big = q_above(m, 1), same = turn(m) * turn(m + 1) > 0;
        if (big || same) {
          kind = big && same ? 1 : 2;
        } else if (q_above(m + 1, 1) || turn(m + 1) * turn(m + 2) > 0 || m == n_) {
          kind = q_is(m, 2) && m < n_ ? 2 : 1;
        }
      }
    }
    if (a > 1 && b > 1) kind = 3;
    if (a > 1 && b == 1 && j == n_ - 2) {
      runs_.push_back({j, n_});
      return false;
    }
    if ((a > 1 && b == 1) || kind == 2) {
      ++j;
      a = aq(j);
      b = aq(j + 1);
    }
    if (a != 1) {
      add({j, std::min(j + 1, n_)});
      ++j;
      return true;
    }
    return staircase(j, b);
  }

  bool staircase(int32_t &j, int32_t b) {
    const double t0 = turn(j);
    int32_t c = 1;
    const int32_t p = aq(j - 1);
    int32_t m = j + 2;
    for (;; m += 2) {
      if (m > n_ + 1) {
        runs_.push_back({j, n_});
        return false;
      }
      if (m > n_) break;
      if (!q_is(m, 1) || turn(m) * t0 <= 0 || turn(m + 1) * t0 >= 0 || aq(m + 1) > b + 1 ||
          aq(m - 1) < b - 1)
        break;
      ++c;
    }
    int32_t start = j;
    const int32_t limit = o_.c1 ? 4 : 10;
    const bool ratio_ok = b != 0 && p / b <= limit;
    if ((p <= b + 1 && c > 1) || (c == 1 && turn(j + 1) * t0 < 0 && ratio_ok)) start = j - 1;
    const auto adjust = [&](int32_t at) {
      int32_t e = at;
      if (q_is(at, 1) && turn(at) * t0 > 0 && at + 1 <= n_) {
        e = at + 1;
        if (turn(at + 1) * t0 < 0 && st_.has_q(at + 1) && aq(at + 1) <= b + 2 && at + 2 <= n_)
          e = at + 2;
      }
      return e;
    };
    int32_t end;
    if (!q_is(m, 1) || turn(m) * t0 <= 0 || turn(m + 1) * t0 >= 0) {
      end = adjust(m);
    } else if (aq(m - 1) <= b - 1) {
      end = m - 1;
    } else {
      end = adjust(m);
    }
    end = std::min(end, n_);
    if (!runs_.empty() && start == runs_.back().end + 2) {
      const int32_t e = runs_.back().end;
      if (aq(e) + aq(e + 1) > 5) runs_.push_back({e, e + 1});
    }
    const Run run{start, end};
    if (run.span() > kSplitSpan) {
      const int32_t s = run.start, e = run.end;
      const Point mid = pt(o_.xy, (s + e) / 2);
      if (line_distance(mid, pt(o_.xy, s), pt(o_.xy, e)) > kSplitOffset * o_.tol) {
        const int32_t cuts[5] = {s, (3 * s + e) / 4, (s + e) / 2, (s + 3 * e) / 4, e};
        for (int i = 0; i < 4; ++i) add({cuts[i], cuts[i + 1]});
        j = end;
        return true;
      }
    }
    add(run);
    j = std::max(end, j + 1);
    return true;
  }

  Outline &o_;
  EdgeStats &st_;
  int32_t n_;
  std::vector<Run> runs_;
};

std::pair<Point, Point> representative(const Ring &r, const Run &run) {
  if (run.span() == 1 || run.span() == 3) return {pt(r, run.start), pt(r, run.end)};
  return {midpoint(pt(r, run.start), pt(r, run.start + 1)),
          midpoint(pt(r, run.end - 1), pt(r, run.end))};
}

bool within(Point p, std::pair<Point, Point> l) {
  return p.x >= std::fmin(l.first.x, l.second.x) && p.x <= std::fmax(l.first.x, l.second.x) &&
         p.y >= std::fmin(l.first.y, l.second.y) && p.y <= std::fmax(l.first.y, l.second.y);
}

Ring corners(const Outline &o, std::vector<Run> runs) {
  const Ring &r = o.xy;
  const int32_t n = o.n();
  const std::size_t g = runs.size();
  runs.push_back(runs.front());
  Ring out;
  const auto emit = [&](Point p) { out.insert(out.end(), {p.x, p.y}); };
  for (std::size_t k = 0; k < g; ++k) {
    const Run &run = runs[k], &next = runs[k + 1];
    if (run.span() <= 0) continue;
    auto l1 = representative(r, run);
    if (k + 1 == g && runs.front().start == 1) l1.second = pt(r, run.end);
    const auto l2 = representative(r, next);
    if (run.span() == 1 && next.span() == 1) {
      if (out.empty()) emit(pt(r, run.start));
      emit(pt(r, run.end));
      continue;
    }
    const Point x = meet_anywhere(l1.first, l1.second, l2.first, l2.second);
    const double d1 = distance(pt(r, run.end), x), d2 = distance(pt(r, next.start), x);
    if (d1 <= o.tol || d2 <= o.tol || d1 + d2 <= 5 * o.tol || (within(x, l1) && within(x, l2))) {
      emit(x);
      continue;
    }
    const double t = turn_angle(l1.first, l1.second, l2.first, l2.second);
    std::pair<Point, Point> c;
    if (std::fabs(t) < 20 || std::fabs(t) > 160) {
      const Point through =
          std::fabs(t) > 160 ? pt(r, run.end) : midpoint(l1.second, l2.first);
      c = perpendicular(l1.first, l1.second, through);
    } else {
      c = {pt(r, run.end), run.end == n ? pt(r, 2) : pt(r, next.start)};
    }
    emit(meet_anywhere(l1.first, l1.second, c.first, c.second));
    emit(meet_anywhere(c.first, c.second, l2.first, l2.second));
  }
  return out;
}

void squaring(double *xy, int32_t n, double lim, double theta, const double *blanket,
              const double *len, const double *dir, const double *turn) {
  // The 4-byte 0.1 of lim bounds the movement of the ends.
  constexpr double kMoveShare = static_cast<double>(0.1f);
  for (int32_t i = 2; i <= n - 2; ++i) {
    if (!(std::fabs(turn[i - 1]) > 45 && std::fabs(turn[i]) > 45)) continue;
    const double target = theta + 90.0 * std::round((dir[i - 1] - theta) / 90.0);
    const double length = len[i - 1];
    if (!(std::fabs(target - dir[i - 1]) * kRadPerDeg * length / 2 < lim * kMoveShare)) continue;
    const Point mid = midpoint(at(xy, i), at(xy, i + 1));
    const double a = target * kRadPerDeg;
    const Point p{mid.x - length * std::cos(a), mid.y - length * std::sin(a)};
    const Point q{mid.x + length * std::cos(a), mid.y + length * std::sin(a)};
    const Meet s = meet(p, q, at(xy, i - 1), at(xy, i), blanket);
    if (s.status == 1) set(xy, i, s.p);
    const Meet e = meet(p, q, at(xy, i + 1), at(xy, i + 2), blanket);
    if (e.status == 1) set(xy, i + 1, e.p);
  }
}

void corrections(Outline &o) {
  const int32_t n = o.n();
  Ring &r = o.xy;
  const EdgeStats &st = o.st;
  for (int32_t j = 2; j <= n - 2;) {
    const double s = st.turn[j] + st.turn[j + 1];
    const double as = std::fabs(s);
    const double e = line_distance(pt(r, j), pt(r, j + 1), pt(r, j + 2));
    if ((as >= 15 && (as <= 165 || as >= 195)) || e >= 5 * o.tol) {
      if (std::fabs(90 - as) < 15) {
        const Point x = meet_anywhere(pt(r, j - 1), pt(r, j), pt(r, j + 1), pt(r, j + 2));
        if (line_distance(x, pt(r, j), pt(r, j + 1)) < 2 * o.tol) {
          put(r, j, x);
          put(r, j + 1, x);
          j += 2;
          continue;
        }
      }
      ++j;
    } else {
      const auto c = perpendicular(pt(r, j - 1), pt(r, j), midpoint(pt(r, j), pt(r, j + 1)));
      const Point a = meet_anywhere(pt(r, j - 1), pt(r, j), c.first, c.second);
      const Point b = meet_anywhere(pt(r, j + 1), pt(r, j + 2), c.first, c.second);
      put(r, j, a);
      put(r, j + 1, b);
      j += 2;
    }
  }
}

// The whole simplification on a copy of the ring; false when the ring is to
// stay as it came.
bool simplify(Outline &o) {
  // Straight closing point.
  {
    const int32_t n = o.n();
    if (std::fabs(turn_angle(pt(o.xy, n - 1), pt(o.xy, n), pt(o.xy, 1), pt(o.xy, 2))) <
        kStraightClose) {
      put(o.xy, 1, pt(o.xy, n - 1));
      o.xy.resize(o.xy.size() - 2);
    }
  }
  if (o.n() < 4) return false;
  restart_on_lowest_horizontal(o);
  drop_straight_points(o);
  if (o.n() < 4) return false;
  classify(o);
  int32_t changes = 0;
  if (o.c1) {
    changes = pass_one(o);
  } else if (o.c2) {
    changes = pass_two(o);
  }
  if ((o.c1 || o.c2) && changes > 0) compact(o);
  if (o.n() < 4) return false;
  const std::vector<Run> runs = RunBuilder(o).build();
  if (runs.empty()) return false;
  Ring out = corners(o, runs);
  if (count(out) < 3) return false;
  const Point first = pt(out, 1), last = pt(out, count(out));
  if (last.x != first.x || last.y != first.y) out.insert(out.end(), {first.x, first.y});
  const Point seam = midpoint(pt(out, 1), pt(out, 2));
  put(out, 1, seam);
  out.insert(out.end(), {seam.x, seam.y});
  o.xy = std::move(out);
  if (o.n() < 5) return false;
  o.stats();
  // Longest edge first.
  {
    const int32_t n = o.n();
    double longest = o.st.len[1] + o.st.len[n - 1];
    int32_t k = 1;
    for (int32_t i = 2; i <= n - 2; ++i) {
      if (o.st.len[i] > longest) {
        longest = o.st.len[i];
        k = i;
      }
    }
    if (k != 1) {
      restart_ring(o.xy.data(), n, k);
      o.stats();
    }
  }
  const int32_t n = o.n();
  const double theta = o.st.dir[1];
  double box[10], blanket[10];
  boxplg_(o.xy.data(), &n, &theta, box);
  const double m = std::fmin(distance({box[0], box[1]}, {box[2], box[3]}),
                             distance({box[2], box[3]}, {box[4], box[5]}));
  const int32_t five = 5;
  const double d = m * kBlanketShare;
  int32_t bst = 0;
  blnket_(box, &five, &d, blanket, &bst);
  squaring(o.xy.data(), n, kSquareLimit * o.tol, theta, blanket, o.st.len.data() + 1,
           o.st.dir.data() + 1, o.st.turn.data() + 1);
  o.stats();
  corrections(o);
  return true;
}

}  // namespace
}  // namespace qxf::gen

extern "C" void redbld_(double *xy, int32_t *n, const double *tol, int32_t *nout,
                        const int32_t *s, int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    *nout = *n;
    const int32_t count = *n;
    if (count == qxf::gen::kFourCorners) return;
    if (count > qxf::gen::kMaxPoints) {
      *status = qxf::gen::kTooMany;
      return;
    }
    if (count < qxf::gen::kFourCorners || !(std::isfinite(*tol) && *tol > 0.0)) return;
    qxf::gen::Outline o{std::vector<double>(xy, xy + 2 * count), *tol, *s, {}};
    if (!qxf::gen::simplify(o)) return;
    const int32_t kept = o.n();
    if (kept > count) return;  // the caller's array holds only the n points given
    std::copy(o.xy.begin(), o.xy.end(), xy);
    *n = kept;
    *nout = kept;
  });
}

extern "C" void bldsqr_(double *xy, const int32_t *n, const void *, const double *lim,
                        const double *theta, const double *blanket, const double *len,
                        const double *dir, const double *turn) {
  qxf::entry([&] { qxf::gen::squaring(xy, *n, *lim, *theta, blanket, len, dir, turn); });
}
