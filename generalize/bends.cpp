// redbnd_: simplification of an open line by removing whole bends that are
// small against the tolerance, then widening the necks of wide bends and
// smoothing sharp zigzags at the starts of bends.
//
// A bend is a stretch of the line whose significant turns all go one way;
// adjacent bends share the inflection segment between them.  Each pass
// measures the line afresh (directions, turns and lengths as 4-byte
// floats), finds its bends, adjusts their ends, measures them (bndatt_) and
// removes every bend whose size index is a local minimum below the pass's
// threshold; the passes end when nothing more goes.
//
// State: none between calls.  The vertex, bend and index tables and the
// removal marks are sized to the line (the marks are kept apart from the
// coordinates, so a vertex at any position is kept or removed by its mark
// alone).  The thresholds below are the algorithm's; the 4-byte ones are
// `float` constants compared with the 4-byte measures.
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/entry.hpp"
#include "generalize/bend_measures.hpp"
#include "generalize/lines.hpp"
#include "qxfeat/generalize.h"
#include "qxfeat/geometry.h"

namespace {

using qxf::gen::at;
using qxf::gen::Point;

constexpr double kPreWeed = 1.1e-10;          // dweed_ tolerance before the first pass
constexpr float kZeroDx = 0.0001f;            // replaces a zero x difference
constexpr float kSignificantTurn = 0.1f;      // degrees; smaller turns make no bend
constexpr float kEndTurn = 15.0f;             // end adjustment: a gentle end turn
constexpr float kEndSum = 30.0f;              //   of a bend turning more than this
constexpr float kEndBase = 140.0f;            //   beyond which the base must shrink
constexpr float kLoopSum = 180.0f;            // a looping bend turns beyond this
constexpr float kFarAway = 1e11f;             // initial nearest distance
constexpr float kCompactFactor = 0.866f;      // size index: A (0.866 / sqrt C) / R
constexpr float kNoIndex = 10000.0f;          // initial smallest index
constexpr float kSentinel = 999.0f;           // index rows 0 and nb + 1
constexpr float kEndBendFactor = 5.0f;        // first and last bend of several
constexpr float kFirstThreshold = 0.5f;       // pass 0
constexpr float kThreshold = 1.0f;            // passes 1 on, and the single-bend collapse
constexpr int32_t kLastPass = 100;            // passes 0..100
constexpr float kWideBend = 200.0f;           // bends widened beside
constexpr float kRunLoop = 180.0f;            // widening skip test
constexpr float kHalfLoop = 140.0f;
constexpr float kLeastScale = 0.4f;           // displacement f = g + 0.4 (1 - g)
constexpr float kZigzagTurn = 75.0f;          // smoothing: both turns beyond this
constexpr double kZigzagLength = static_cast<double>(0.3f);  // 0.30000001192092896 tol
constexpr double kDegPerRad = 57.295779513082195;

struct Bend {
  int32_t first = 1, last = 1;  // current extents (after the end and loop adjustments)
  float sum = 0.0f;             // turn sum on the extents as first found
};

// One analysis of the line's first m vertices.
struct Analysis {
  std::vector<float> direction, turn, length;  // by vertex number - 1
  std::vector<Bend> bends;                      // bends 1..nb at 0..nb-1
  std::vector<float> index;                     // rows 0..nb+1
  float smallest = kNoIndex;
};

float dist(const double *xy, int32_t i, int32_t j) {
  return static_cast<float>(distan_(&xy[2 * i - 2], &xy[2 * i - 1], &xy[2 * j - 2],
                                    &xy[2 * j - 1]));
}

int32_t side(const double *xy, int32_t s, int32_t e, int32_t v) {
  int32_t r = 0;
  lrside_(&xy[2 * s - 2], &xy[2 * s - 1], &xy[2 * e - 2], &xy[2 * e - 1], &xy[2 * v - 2],
          &xy[2 * v - 1], &r);
  return r;
}

// Steps 7 and 8: directions in -90..270, lengths, turns folded into
// -180..180 with 0 at the two end vertices.
void measure(const double *xy, int32_t m, Analysis &an) {
  an.direction.assign(m, 0.0f);
  an.length.assign(m, 0.0f);
  an.turn.assign(m, 0.0f);
  for (int32_t i = 1; i <= m - 1; ++i) {
    float dx = static_cast<float>(xy[2 * i] - xy[2 * i - 2]);
    const float dy = static_cast<float>(xy[2 * i + 1] - xy[2 * i - 1]);
    if (dx == 0.0f) dx = kZeroDx;
    double d = std::atan(dy / dx) * kDegPerRad;
    if (dx < 0.0f) d += 180.0;
    an.direction[i - 1] = static_cast<float>(d);
    an.length[i - 1] = dist(xy, i, i + 1);
  }
  for (int32_t i = 2; i <= m - 1; ++i) {
    float t = an.direction[i - 1] - an.direction[i - 2];
    if (t > 180.0f) t -= 360.0f;
    if (t < -180.0f) t += 360.0f;
    an.turn[i - 1] = t;
  }
}

// Step 9: bends from the sign changes between successive significant turns.
void find_bends(int32_t m, Analysis &an) {
  const auto turn = [&](int32_t v) { return an.turn[v - 1]; };
  an.bends.assign(1, Bend{});
  int32_t i = 2;
  for (;;) {
    while (i < m - 1 && std::fabs(turn(i)) < kSignificantTurn) ++i;
    if (i >= m - 1) break;
    int32_t j = i + 1;
    while (j <= m - 1 && !(std::fabs(turn(j)) > kSignificantTurn)) ++j;
    if (j > m - 1) break;
    if ((turn(i) > 0.0f && turn(j) < 0.0f) || (turn(i) < 0.0f && turn(j) > 0.0f)) {
      an.bends.back().last = j;
      Bend next;
      next.first = i;
      an.bends.push_back(next);
    }
    if (j >= m - 1) break;
    i = j;
  }
  an.bends.back().last = m;
}

float turn_sum(const Analysis &an, int32_t s, int32_t e) {
  float sum = 0.0f;
  for (int32_t v = s + 1; v <= e - 1; ++v) sum += an.turn[v - 1];
  return sum;
}

// Step 11: a bend with a gentle end turn takes in the vertex beyond it.
void adjust_ends(const double *xy, int32_t m, Analysis &an) {
  for (Bend &b : an.bends) {
    if (!(b.first > 1 && b.last < m)) continue;
    const float s_abs = std::fabs(b.sum);
    if (std::fabs(an.turn[b.first - 1]) < kEndTurn && s_abs > kEndSum &&
        (s_abs <= kEndBase || dist(xy, b.first - 1, b.last) < dist(xy, b.first, b.last)))
      --b.first;
    if (std::fabs(an.turn[b.last - 1]) < kEndTurn && s_abs > kEndSum &&
        (s_abs <= kEndBase || dist(xy, b.last + 1, b.first) < dist(xy, b.last, b.first)))
      ++b.last;
  }
}

// The interior vertex of bend nb nearest to vertex v (the first of equal
// distances), or 0 when the bend has no interior vertex.
int32_t nearest_interior(const double *xy, const Bend &nb, int32_t v) {
  float best = kFarAway;
  int32_t at_v = 0;
  for (int32_t u = nb.first + 1; u <= nb.last - 1; ++u) {
    const float d = dist(xy, u, v);
    if (d < best) {
      best = d;
      at_v = u;
    }
  }
  return at_v;
}

// Step 12: a bend turning beyond 180 degrees whose chord cuts through its
// neighbours reaches into them to the vertex nearest its other end.
void adjust_loops(const double *xy, int32_t m, Analysis &an) {
  const int32_t nb = static_cast<int32_t>(an.bends.size());
  if (nb < 3) return;
  for (int32_t k = 2; k <= nb - 1; ++k) {
    Bend &b = an.bends[k - 1];
    const int32_t s = b.first, e = b.last;
    const float sum = turn_sum(an, s, e);
    if (!(std::fabs(sum) > kLoopSum)) continue;
    const int32_t sigma = sum < 0.0f ? -1 : 1;
    if (s > 1 && side(xy, s, e, s + 1) * sigma == 1 && side(xy, s, e, s - 1) * sigma == -1) {
      if (int32_t v = nearest_interior(xy, an.bends[k - 2], e)) b.first = v;
    }
    if (e < m && side(xy, s, e, e - 1) * sigma == 1 && side(xy, s, e, e + 1) * sigma == -1) {
      if (int32_t v = nearest_interior(xy, an.bends[k], s)) b.last = v;
    }
  }
}

// Steps 7 to 14 but the collapse: the line measured, its bends found,
// adjusted and indexed.
void analyse(const double *xy, int32_t m, float reference, Analysis &an) {
  measure(xy, m, an);
  find_bends(m, an);
  for (Bend &b : an.bends) b.sum = turn_sum(an, b.first, b.last);
  adjust_ends(xy, m, an);
  adjust_loops(xy, m, an);
  const int32_t nb = static_cast<int32_t>(an.bends.size());
  an.index.assign(static_cast<std::size_t>(nb) + 2, kSentinel);
  an.smallest = kNoIndex;
  for (int32_t k = 1; k <= nb; ++k) {
    Bend &b = an.bends[k - 1];
    const qxf::gen::BendAttributes att = qxf::gen::bend_attributes(b.first, b.last, xy);
    const float area = std::fabs(att.area);
    const float idx = area * (kCompactFactor / std::sqrt(att.compact)) / reference;
    an.index[k] = idx;
    if (idx < an.smallest) an.smallest = idx;
  }
  if (nb > 1) {
    an.index[1] *= kEndBendFactor;
    an.index[nb] *= kEndBendFactor;
  }
}

// Steps 16 and 17: local minima below the threshold lose their interior
// vertices (never two adjacent bends, never vertex m); m becomes the count
// kept.
void remove_bends(double *xy, int32_t &m, const Analysis &an, float threshold,
                  std::vector<char> &gone) {
  const int32_t nb = static_cast<int32_t>(an.bends.size());
  gone.assign(static_cast<std::size_t>(m) + 1, 0);
  for (int32_t k = 1; k <= nb; ++k) {
    const float idx = an.index[k];
    if (idx < threshold && an.index[k - 1] >= idx && an.index[k + 1] >= idx) {
      const Bend &b = an.bends[k - 1];
      for (int32_t v = b.first + 1; v <= b.last - 1; ++v)
        if (v != m) gone[v] = 1;
      ++k;  // the next bend stays in this pass
    }
  }
  int32_t kept = 1;
  for (int32_t v = 2; v <= m; ++v) {
    if (gone[v]) continue;
    ++kept;
    xy[2 * kept - 2] = xy[2 * v - 2];
    xy[2 * kept - 1] = xy[2 * v - 1];
  }
  m = kept;
}

// Step 20 for one intruding run: drawn towards the midpoint of its entry
// and exit points unless it loops.
void draw_back(double *xy, int32_t m, const Analysis &an, float omega,
               const qxf::gen::Intrusion &run) {
  int32_t a = run.a, b = run.b;
  if (a == 1) a = 2;
  if (b == m) b = m - 1;
  const auto turn = [&](int32_t v) { return an.turn[v - 1]; };
  const auto length = [&](int32_t v) { return an.length[v - 1]; };
  float run_turn = 0.0f;
  for (int32_t v = a; v <= b; ++v)
    if (omega * turn(v) > 0.0f) run_turn += turn(v);
  const Point c{static_cast<float>((run.px + run.qx) / 2), static_cast<float>((run.py + run.qy) / 2)};
  const float d0 = static_cast<float>(distan_(&run.px, &run.py, &xy[2 * a - 2], &xy[2 * a - 1]));
  const float d1 = static_cast<float>(distan_(&xy[2 * b - 2], &xy[2 * b - 1], &run.qx, &run.qy));
  float total = d0;
  for (int32_t v = a; v <= b - 1; ++v) total += length(v);
  const float half = (total + d1) / 2;
  float first_half = 0.0f;
  float t = d0;
  for (int32_t v = a; v <= b - 1; ++v) {
    if (t > half) break;
    if (omega * turn(v) > 0.0f) first_half += turn(v);
    t += length(v);
  }
  // The signed second-half condition: run turning minus |first half|.
  if (std::fabs(run_turn) > kRunLoop &&
      (std::fabs(first_half) > kHalfLoop || run_turn - std::fabs(first_half) > kHalfLoop))
    return;
  if (!(half > 0.0f)) return;  // no path to scale along: nothing moves
  t = d0;
  for (int32_t v = a; v <= b; ++v) {
    if (v > a) t += length(v - 1);
    const float u = t <= half ? t : 2 * half - t;
    const float w = 1.0f - u / half;
    const float g = w * w * w;
    const float f = g + kLeastScale * (1.0f - g);
    xy[2 * v - 2] = c.x + f * (xy[2 * v - 2] - c.x);
    xy[2 * v - 1] = c.y + f * (xy[2 * v - 1] - c.y);
  }
}

// Steps 19 to 21 on the last analysis.
void final_stage(double *xy, int32_t m, const Analysis &an, double tol) {
  const int32_t nb = static_cast<int32_t>(an.bends.size());
  if (nb < 3) return;
  const float half_width = static_cast<float>(0.5 * tol);
  for (int32_t k = 2; k <= nb - 1; ++k) {
    const float sum = an.bends[k - 1].sum;
    if (!(std::fabs(sum) > kWideBend)) continue;
    const float omega = sum < 0.0f ? 1.0f : -1.0f;
    const Bend &before = an.bends[k - 2], &after = an.bends[k];
    const auto run1 = qxf::gen::bend_conflict(sum, an.turn.data(), before.first, before.last,
                                              after.first, after.last, xy, an.length.data(),
                                              an.direction.data(), half_width);
    const auto run2 = qxf::gen::bend_conflict(sum, an.turn.data(), after.first, after.last,
                                              before.first, before.last, xy, an.length.data(),
                                              an.direction.data(), half_width);
    for (const auto &run : {run1, run2})
      if (run.a != -1) draw_back(xy, m, an, omega, run);
  }
  for (int32_t k = 2; k <= nb; ++k) {
    const int32_t v = an.bends[k - 1].first;
    if (v > 1 && v + 1 <= m && std::fabs(an.turn[v - 1]) > kZigzagTurn &&
        std::fabs(an.turn[v]) > kZigzagTurn && an.length[v - 1] < kZigzagLength * tol) {
      xy[2 * v - 2] = (xy[2 * v - 4] + xy[2 * v - 2] + xy[2 * v]) / 3;
      xy[2 * v - 1] = (xy[2 * v - 3] + xy[2 * v - 1] + xy[2 * v + 1]) / 3;
    }
  }
}

void simplify(double *xy, int32_t n, double tol, int32_t *nout) {
  *nout = n;
  if (n < 2 || n == 2 || std::isnan(tol)) return;
  const float reference = static_cast<float>(tol * tol * qxf::gen::kPi * 0.125);
  if (reference == 0.0f) return;
  int32_t m = n;
  float none = -1.0f;
  const double weed = kPreWeed;
  dweed_(xy, &m, &none, &weed);
  float threshold = kFirstThreshold;
  Analysis an;
  std::vector<char> gone;
  for (int32_t pass = 0;; ++pass) {
    if (m == 2) {
      *nout = 2;
      return;
    }
    if (pass == 1) threshold = kThreshold;
    analyse(xy, m, reference, an);
    if (an.bends.size() == 1 && an.smallest < kThreshold) {
      xy[2] = xy[2 * m - 2];
      xy[3] = xy[2 * m - 1];
      *nout = 2;
      return;
    }
    if (an.smallest > threshold && pass > 1) break;
    const int32_t before = m;
    remove_bends(xy, m, an, threshold, gone);
    if (pass == kLastPass) {
      // The tables must match the compacted line for the final stage.
      if (m != before) {
        if (m == 2) {
          *nout = 2;
          return;
        }
        analyse(xy, m, reference, an);
      }
      break;
    }
    if (pass > 1 && m == before) break;
  }
  final_stage(xy, m, an, tol);
  *nout = m;
}

}  // namespace

extern "C" void redbnd_(double *xy, const int32_t *n, const double *tol, int32_t *nout) {
  qxf::entry([&] { simplify(xy, *n, *tol, nout); });
}
