// Mitred offset lines: the mitre point of one vertex (offpnt_), the offset
// line assembled from them (offlin_), and the removal of the small loops
// that mitres make on the inner side of bends (dloop_).
//
// State: none between calls.  offlin_ gathers its offset vertices in a work
// array sized from the line (so the caller's output may be the input
// array).  dloop_ keeps per call the endpoints of each segment ordered by y
// and by x, the segment order of its sweep, the loops found and the loops
// retained; its limits are part of its results: more than 5000 segments is
// a fatal error, and loops beyond the 5000th found and the 2500th retained
// are not recorded.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/entry.hpp"
#include "geometry/geometry_internal.hpp"
#include "qxbase/messages.h"
#include "qxfeat/geometry.h"

namespace {

constexpr double kTwoPi = 6.2831853071796;
constexpr double kPi = kTwoPi / 2.0;
constexpr double kHalfPi = 1.5707963267949;
// Below this corner angle the mitre factor 1 / sin(delta / 2) would pass 5;
// the mitre is then held at 5 times the distance.
constexpr double kSharpCorner = 0.40271584158066;
constexpr double kMaxMitre = 5.0;
// offlin_ removes loops up to this many times the distance, and finds their
// crossings with this tolerance.
constexpr double kLoopFactor = 30.0;
constexpr double kLoopTol = 1e-8;
// dloop_'s work-space limits.
constexpr int32_t kMaxSegments = 5000;  // more is fatal
constexpr size_t kMaxLoops = 5000;      // loops found beyond these are dropped
constexpr size_t kMaxRetained = 2500;   // retained loops beyond these are not listed

struct Pt {
  double x, y;
};

// Direction of v in (0, 2 pi].
double dir_pos(double dx, double dy) {
  double a = std::atan2(dy, dx);
  if (a <= 0.0) a += kTwoPi;
  if (a > kTwoPi) a -= kTwoPi;
  return a;
}

// One vertex's mitre point: pts holds 2 or 3 vertices, the offset belongs to
// the second.
void mitre_point(const double *pts, int32_t npts, double dist, double tol, Pt &point,
                 double &angle) {
  point = {pts[0], pts[1]};
  angle = 0.0;
  if (npts < 2 || npts > 3) return;
  auto P = [pts](int k) { return Pt{pts[2 * k - 2], pts[2 * k - 1]}; };
  auto coincide = [tol](Pt p, Pt q) {
    return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
  };
  const Pt p1 = P(1), p2 = P(2);
  bool two = false;
  Pt b{}, f{};
  if (npts == 3) {
    const Pt p3 = P(3);
    const bool c12 = coincide(p1, p2), c23 = coincide(p2, p3);
    if (c12 && c23) {
      point = p2;
      return;
    }
    if (c12) {
      b = {p2.x - p3.x, p2.y - p3.y};
    } else if (c23) {
      b = {p1.x - p2.x, p1.y - p2.y};
    } else {
      b = {p1.x - p2.x, p1.y - p2.y};
      f = {p3.x - p2.x, p3.y - p2.y};
      two = true;
    }
  } else {
    if (coincide(p1, p2)) {
      point = p2;
      return;
    }
    b = {p1.x - p2.x, p1.y - p2.y};
  }
  const double a1 = dir_pos(b.x, b.y);
  double phi, r;
  if (two) {
    const double a2 = dir_pos(f.x, f.y);
    phi = (a1 + a2) / 2.0;
    if (a2 > a1) {
      phi += kPi;
      if (phi > kTwoPi) phi -= kTwoPi;
    }
    double delta = a2 - a1;
    if (delta < 0.0) delta += kTwoPi;
    const double folded = delta > kPi ? delta - kTwoPi : delta;
    r = std::fabs(folded) >= kSharpCorner ? dist / std::sin(delta / 2.0) : kMaxMitre * dist;
  } else {
    phi = a1 - kHalfPi;
    if (phi <= 0.0) phi += kTwoPi;
    r = dist;
  }
  point = {p2.x + r * std::cos(phi), p2.y + r * std::sin(phi)};
  angle = phi;
}

// ---- loop removal ---------------------------------------------------------

// Three-way comparison of sort keys with NaN after every number.
int order_key(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return a < b ? -1 : (b < a ? 1 : 0);
}

struct Seg {
  int32_t up, lo;     // vertex numbers of the upper and lower end (by y)
  int32_t left, right;  // ... of the left and right end (by x)
};

struct Loop {
  int32_t first, last;
  double x, y;
};

class LoopFinder {
 public:
  LoopFinder(double *xy, int32_t n, double tol) : xy_(xy), n_(n), tol_(tol) {}

  Pt P(int32_t k) const { return {xy_[2 * k - 2], xy_[2 * k - 1]}; }

  void run(double maxloop) {
    const int32_t nseg = n_ - 1;
    segs_.resize(static_cast<size_t>(nseg) + 1);
    std::vector<int32_t> order(static_cast<size_t>(nseg));
    for (int32_t s = 1; s <= nseg; ++s) {
      const Pt a = P(s), b = P(s + 1);
      Seg &g = segs_[s];
      const bool a_up = !(b.y > a.y);  // equal y: the first end
      g.up = a_up ? s : s + 1;
      g.lo = a_up ? s + 1 : s;
      const bool a_right = !(b.x > a.x);
      g.right = a_right ? s : s + 1;
      g.left = a_right ? s + 1 : s;
      order[s - 1] = s;
    }
    // Upper y descending, then upper x ascending; the segment number settles
    // the rest so that the sweep is the same on every platform.  NaN keys
    // are equal to each other and beyond every number, so that the order
    // stays a strict weak ordering.
    std::sort(order.begin(), order.end(), [this](int32_t s, int32_t t) {
      const Pt us = P(segs_[s].up), ut = P(segs_[t].up);
      if (int c = order_key(ut.y, us.y)) return c < 0;
      if (int c = order_key(us.x, ut.x)) return c < 0;
      return s < t;
    });
    std::vector<Loop> loops;
    for (size_t i = 0; i < order.size(); ++i) {
      const int32_t s = order[i];
      const double slo = P(segs_[s].lo).y;
      const double sxl = P(segs_[s].left).x, sxr = P(segs_[s].right).x;
      for (size_t j = i + 1; j < order.size(); ++j) {
        const int32_t t = order[j];
        if (std::abs(s - t) == 1) continue;
        if (P(segs_[t].up).y < slo) break;
        if (P(segs_[t].right).x < sxl || P(segs_[t].left).x > sxr) continue;
        Pt x;
        if (cross(s, t, x) && loops.size() < kMaxLoops)
          loops.push_back({std::min(s, t) + 1, std::max(s, t), x.x, x.y});
      }
    }
    if (loops.empty()) return;
    std::sort(loops.begin(), loops.end(), [](const Loop &a, const Loop &b) {
      const int32_t sa = a.last - a.first, sb = b.last - b.first;
      if (sa != sb) return sa < sb;
      return a.first < b.first;
    });
    std::vector<int32_t> retained;
    for (const Loop &l : loops) {
      bool keep = std::any_of(retained.begin(), retained.end(),
                              [&](int32_t f) { return f >= l.first && f <= l.last; });
      if (!keep) {
        const Pt x{l.x, l.y};
        double len = dist(P(l.first), x) + dist(P(l.last), x);
        for (int32_t k = l.first; k < l.last; ++k) len += dist(P(k), P(k + 1));
        if (len <= maxloop) {
          for (int32_t k = l.first; k <= l.last; ++k) {
            xy_[2 * k - 2] = l.x;
            xy_[2 * k - 1] = l.y;
          }
        } else {
          keep = true;
        }
      }
      if (keep && retained.size() < kMaxRetained) retained.push_back(l.first);
    }
  }

 private:
  static double dist(Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
  }

  // Ends of segment s for the crossing test: A upper and B lower, or for a
  // horizontal one A left and B right.
  bool flat(int32_t s) const { return std::fabs(P(s + 1).y - P(s).y) < tol_; }

  // The piece of non-horizontal segment s within the y range [lo, hi]: its
  // ends beyond the range moved along it to the bound.
  void cut(int32_t s, double lo, double hi, Pt &top, Pt &bot) const {
    const Pt a = P(segs_[s].up), b = P(segs_[s].lo);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const bool slanted = std::fabs(dx) > tol_ && std::fabs(dy) >= tol_;
    top = a;
    bot = b;
    if (top.y > hi) {
      if (slanted) top.x += (hi - top.y) / (dy / dx);
      top.y = hi;
    }
    if (bot.y < lo) {
      if (slanted) bot.x += (lo - bot.y) / (dy / dx);
      bot.y = lo;
    }
  }

  // Non-horizontal s against horizontal t (at height y of its left end).
  bool cross_flat(int32_t s, int32_t t, Pt &x) const {
    const Pt a = P(segs_[s].up), b = P(segs_[s].lo);
    if (!(std::fabs(a.y - b.y) > tol_)) return false;
    const double yt = P(segs_[t].left).y;
    if (!(b.y < yt && yt < a.y)) return false;
    const double xc = b.x + (yt - b.y) * (a.x - b.x) / (a.y - b.y);
    if (!(xc > P(segs_[t].left).x && xc < P(segs_[t].right).x)) return false;
    x = {xc, yt};
    return true;
  }

  bool cross(int32_t s, int32_t t, Pt &x) const {
    const bool fs = flat(s), ft = flat(t);
    if (fs && ft) return false;
    if (ft) return cross_flat(s, t, x);
    if (fs) return cross_flat(t, s, x);
    const double lo = std::max(P(segs_[s].lo).y, P(segs_[t].lo).y);
    const double hi = std::min(P(segs_[s].up).y, P(segs_[t].up).y);
    Pt st, sb, tt, tb;
    cut(s, lo, hi, st, sb);
    cut(t, lo, hi, tt, tb);
    const double sxl = std::min(st.x, sb.x), sxr = std::max(st.x, sb.x);
    const double txl = std::min(tt.x, tb.x), txr = std::max(tt.x, tb.x);
    if (txr < sxl || txl > sxr) return false;
    const double dtop = tt.x - st.x, dbot = tb.x - sb.x, D = dtop - dbot;
    Pt c;
    if (std::fabs(D) >= tol_) {
      const double u = dtop / D;
      c = {st.x - u * (st.x - sb.x), hi - u * (hi - lo)};
    } else {
      if (!(std::fabs(dtop) <= tol_)) return false;
      c = {(st.x + sb.x) / 2.0, (st.y + sb.y) / 2.0};
    }
    if (!(c.x >= sxl && c.x <= sxr)) return false;
    x = c;
    return true;
  }

  double *xy_;
  int32_t n_;
  double tol_;
  std::vector<Seg> segs_;
};

}  // namespace

extern "C" void offpnt_(const double *pts, const int32_t *npts, const double *dist,
                        const double *tol, double *point, double *angle) {
  qxf::entry([&] {
    Pt p;
    mitre_point(pts, *npts, *dist, *tol, p, *angle);
    point[0] = p.x;
    point[1] = p.y;
  });
}

extern "C" void dloop_(const int32_t *n, double *xy, const double *maxloop, const double *tol) {
  qxf::entry([&] {
    if (*n < 4) return;
    if (*n - 1 > kMaxSegments) {
      const char tag[] = "DLOOP";
      const char text[] = "Number of vertices exceeds work space (DLOOP)";
      const int32_t number = -1;
      mesrtn_(tag, std::strlen(tag));
      fatal_(text, &number, std::strlen(text));
      return;
    }
    LoopFinder(xy, *n, *tol).run(*maxloop);
  });
}

extern "C" void offlin_(int32_t *n, const double *xy, const double *dist, const double *mindist,
                        const double *tol, double *xyout) {
  qxf::entry([&] {
    const int32_t nv = *n;
    const double d = *dist;
    if (std::fabs(d) < *mindist || nv < 2) {
      if (nv > 0) std::memmove(xyout, xy, 2 * static_cast<size_t>(nv) * sizeof(double));
      return;
    }
    std::vector<double> off(2 * static_cast<size_t>(nv));
    auto vertex = [&](int32_t k, double *dst) {
      dst[0] = xy[2 * k - 2];
      dst[1] = xy[2 * k - 1];
    };
    auto set = [&](int32_t k, const double *pts, int32_t np, double dd) {
      Pt p;
      double a;
      mitre_point(pts, np, dd, *tol, p, a);
      off[2 * k - 2] = p.x;
      off[2 * k - 1] = p.y;
    };
    double pts[6];
    const bool closed = nv >= 4 && xy[0] == xy[2 * nv - 2] && xy[1] == xy[2 * nv - 1];
    if (closed) {
      vertex(nv - 1, pts);
      vertex(1, pts + 2);
      vertex(2, pts + 4);
      set(1, pts, 3, d);
      off[2 * nv - 2] = off[0];
      off[2 * nv - 1] = off[1];
    } else {
      vertex(2, pts);
      vertex(1, pts + 2);
      set(1, pts, 2, -d);
      vertex(nv - 1, pts);
      vertex(nv, pts + 2);
      set(nv, pts, 2, d);
    }
    for (int32_t i = 2; i < nv; ++i) {
      vertex(i - 1, pts);
      vertex(i, pts + 2);
      vertex(i + 1, pts + 4);
      set(i, pts, 3, d);
    }
    if (!closed) {  // a fatal error of dloop_ ends this call too, xyout untouched
      const double maxloop = kLoopFactor * std::fabs(d);
      dloop_(&nv, off.data(), &maxloop, &kLoopTol);
    }
    int32_t m = 0;
    for (int32_t k = 1; k <= nv; ++k) {
      const double x = off[2 * k - 2], y = off[2 * k - 1];
      if (m > 0 && x == xyout[2 * m - 2] && y == xyout[2 * m - 1]) continue;
      ++m;
      xyout[2 * m - 2] = x;
      xyout[2 * m - 1] = y;
    }
    if (m == 1) {
      xyout[2] = off[2 * nv - 2];
      xyout[3] = off[2 * nv - 1];
      m = 2;
    }
    *n = m;
  });
}
