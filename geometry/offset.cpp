// Offset line generation (offgen_): the line parallel to a polyline or ring
// at a signed distance, positive to the left of the direction of travel,
// with mitred corners, bevels on the outer side of sharp turns, square caps
// on reversals to the left, and the folds on the inner side of tight bends
// removed; beside it, per input vertex, the output vertex at which its
// offset begins.  Annotation placement lays text along these lines.
//
// State: none between calls.  The work space of a call (the kept vertices,
// the rays from each kept vertex to its offset point, the offset segments
// between consecutive rays and the runs of connected segments) is sized
// from the input line: a kept vertex yields at most two rays, so nothing
// here can overrun and no line is too long.
//
// The routine's own constants: pi 3.1415926535898, one second of angle as
// the straightness tolerance, segment directions taken from azmuth_ and
// turned into radians with 57.29578 held as a 4-byte float.
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/entry.hpp"
#include "geometry/geometry_internal.hpp"
#include "qxfeat/geometry.h"

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kTwoPi = 2.0 * kPi;
// One second of angle: turns below it are straight, and within it of a
// half turn a reversal.
constexpr double kEps = 4.8481368e-6;
// Degrees per radian for the half cut angle.
constexpr double kCutDegPerRad = 57.29577951;
// Half the default cut angle of 25 degrees, in radians.
constexpr double kDefaultHalfCut = 0.218166156;
// The cut length that disables the cut (9.9e28 held as a 4-byte float).
constexpr double kNoCut = static_cast<double>(9.9e28f);
// Degrees per radian applied to azmuth_'s directions (a 4-byte float).
constexpr double kDirDegPerRad = static_cast<double>(57.29578f);
// The ray length factor of a square cap.
constexpr double kCapFactor = 1.414213562;

struct Pt {
  double x, y;
};

struct Ray {
  Pt base, tip;
  int32_t kept;  // number of its kept vertex, from 1
};

struct Segment {
  Pt start, end;
  int32_t kept;  // kept-vertex number of its first ray
};

inline double dir_rad(Pt p, Pt q) { return qxf::geom::azimuth_deg(p.x, p.y, q.x, q.y) / kDirDegPerRad; }

// Left angle at a vertex from the incoming and the outgoing direction: the
// angle swept counter-clockwise from the outgoing direction to the reversed
// incoming one; a reversal counts as straight when offsetting to the right.
double left_angle(double in, double out, double dist) {
  const double t = out - in;
  if (std::fabs(t) < kEps) return kPi;
  if (std::fabs(std::fabs(t) - kPi) < kEps) return dist < 0.0 ? kPi : kTwoPi;
  // Both directions lie in [0, 2 pi), so one turn brings t into (-pi, pi].
  double tau = t;
  if (tau > kPi) {
    tau -= kTwoPi;
  } else if (tau <= -kPi) {
    tau += kTwoPi;
  }
  return kPi - tau;
}

class OffsetLine {
 public:
  OffsetLine(const double *xy, int32_t n, double angle, double dist, double tol)
      : xy_(xy), n_(n), dist_(dist), tol_(tol), fine_(tol / 100.0) {
    const double half = angle <= 0.0 ? kDefaultHalfCut : angle * 0.5 / kCutDegPerRad;
    const double s = std::sin(half);
    cut_ = s <= 0.0 ? kNoCut : std::fabs(dist) / s;
  }

  // Steps after the closure test: thinning, rays, clean-up, segments, runs
  // and assembly.  closed says whether the input line is a ring.
  void run(bool closed, double *xyout, int32_t *nout, int32_t *map) {
    thin();
    if (kept_.size() < 2) {
      *nout = 0;
      return;
    }
    make_rays(closed);
    clean_rays();
    if (rays_.size() < 2) {
      for (int32_t i = 0; i < n_; ++i) map[i] = 1;
      xyout[0] = first_cross_.x;
      xyout[1] = first_cross_.y;
      *nout = 1;
      return;
    }
    assemble(xyout, nout, map);
  }

 private:
  Pt V(int32_t k) const { return {xy_[2 * k - 2], xy_[2 * k - 1]}; }
  Pt K(size_t k) const { return V(kept_[k - 1]); }  // kept vertex k, from 1

  // Keeps vertex 1 and every vertex at least the fine tolerance from its
  // input predecessor; the last kept one becomes vertex n.
  void thin() {
    kept_.reserve(static_cast<size_t>(n_));
    kept_.push_back(1);
    const double f2 = fine_ * fine_;
    for (int32_t i = 2; i <= n_; ++i) {
      const Pt a = V(i - 1), b = V(i);
      const double dx = b.x - a.x, dy = b.y - a.y;
      if (dx * dx + dy * dy >= f2) kept_.push_back(i);
    }
    kept_.back() = n_;
  }

  void ray(Pt v, double dir, double len, int32_t k) {
    rays_.push_back({v, {v.x + len * std::cos(dir), v.y + len * std::sin(dir)}, k});
  }

  void make_rays(bool closed) {
    const size_t m = kept_.size();
    rays_.reserve(2 * m);
    std::vector<double> dirs(m);  // dirs[k]: kept segment k, from 1
    for (size_t k = 1; k < m; ++k) dirs[k] = dir_rad(K(k), K(k + 1));
    for (size_t k = 1; k < m; ++k) {
      const Pt v = K(k);
      const double theta = dirs[k];
      double beta = kPi;
      if (k > 1) {
        beta = left_angle(dirs[k - 1], theta, dist_);
      } else if (closed) {
        beta = left_angle(dirs[m - 1], theta, dist_);
      }
      double h = beta / 2.0;
      double r = h == 0.0 ? dist_ : dist_ / std::sin(h);
      const bool outer = (dist_ < 0.0 && beta < kPi) || (dist_ > 0.0 && beta > kPi);
      if (std::fabs(r) > cut_ && outer) {
        const double gamma = (kTwoPi - beta) / 2.0;
        double psi, r2;
        if (std::fabs(gamma) < kEps) {  // reversal to the left: square cap
          psi = kPi / 4.0;
          r2 = kCapFactor * dist_;
        } else {
          const double c = std::copysign(cut_, r);
          const double q = std::tan(gamma) * (r - c);
          psi = std::atan(q / c);
          r2 = q / std::sin(psi);
        }
        ray(v, theta + h + psi, r2, static_cast<int32_t>(k));
        h -= psi;
        r = r2;
      }
      ray(v, theta + h, r, static_cast<int32_t>(k));
    }
    if (closed) {
      Ray last = rays_.front();
      last.kept = static_cast<int32_t>(m);
      rays_.push_back(last);
    } else {
      ray(K(m), dirs[m - 1] + kPi / 2.0, dist_, static_cast<int32_t>(m));
    }
  }

  bool crosses(const Ray &a, const Ray &b, Pt &at) const {
    if (a.base.x == b.base.x && a.base.y == b.base.y) return false;
    const qxf::geom::Crossing c = qxf::geom::seg_cross(
        a.base.x, a.base.y, a.tip.x, a.tip.y, b.base.x, b.base.y, b.tip.x, b.tip.y, fine_);
    if (c.count == 0) return false;
    at = {c.xa, c.ya};
    return true;
  }

  // Drops every ray that crosses the last ray kept in the pass or the next
  // ray of the previous list, pass after pass until none is dropped.
  void clean_rays() {
    std::vector<Ray> next;
    next.reserve(rays_.size());
    for (;;) {
      next.clear();
      for (size_t i = 0; i < rays_.size(); ++i) {
        Pt at;
        bool drop = !next.empty() && crosses(rays_[i], next.back(), at);
        if (!drop && i + 1 < rays_.size()) drop = crosses(rays_[i], rays_[i + 1], at);
        if (drop) {
          if (!crossed_) first_cross_ = at, crossed_ = true;
          continue;
        }
        next.push_back(rays_[i]);
      }
      const bool removed = next.size() < rays_.size();
      rays_.swap(next);
      if (!removed) break;
    }
  }

  // Offset segments between consecutive rays, cut into runs where a segment
  // does not start within tol of the end of the one before, and written run
  // by run with the map of each input vertex.
  //
  // Consecutive segments share the offset point of their common ray, so a
  // run never ends before the last segment: the joining of crossing runs and
  // the settling of gaps between runs have nothing to work on.
  void assemble(double *xyout, int32_t *nout, int32_t *map) {
    std::vector<Segment> segs;
    segs.reserve(rays_.size());
    for (size_t k = 0; k + 1 < rays_.size(); ++k)
      segs.push_back({rays_[k].tip, rays_[k + 1].tip, rays_[k].kept});
    int32_t out = 0;
    int32_t next = 1;  // next input vertex without a map entry
    auto put = [&](Pt p) {
      ++out;
      xyout[2 * out - 2] = p.x;
      xyout[2 * out - 1] = p.y;
    };
    // Map entries up to input vertex v get `value`, negated for v itself
    // when the following segment starts at the same kept vertex.
    auto map_to = [&](int32_t kept, int32_t value, bool twice) {
      const int32_t v = kept_[kept - 1];
      for (; next <= v; ++next) map[next - 1] = (next == v && twice) ? -value : value;
    };
    size_t first = 0;
    while (first < segs.size()) {
      size_t last = first + 1;  // one past the run's last segment
      while (last < segs.size()) {
        const double dx = segs[last].start.x - segs[last - 1].end.x;
        const double dy = segs[last].start.y - segs[last - 1].end.y;
        if (std::sqrt(dx * dx + dy * dy) > tol_) break;
        ++last;
      }
      auto twice = [&](size_t j) { return j + 1 < last && segs[j + 1].kept == segs[j].kept; };
      map_to(segs[first].kept, out + 1, twice(first));
      put(segs[first].start);
      put(segs[first].end);
      for (size_t j = first + 1; j < last; ++j) {
        map_to(segs[j].kept, out, twice(j));
        put(segs[j].end);
      }
      first = last;
    }
    for (; next <= n_; ++next) map[next - 1] = out;
    *nout = out;
  }

  const double *xy_;
  int32_t n_;
  double dist_, tol_, fine_, cut_;
  std::vector<int32_t> kept_;
  std::vector<Ray> rays_;
  Pt first_cross_{0.0, 0.0};
  bool crossed_ = false;
};

}  // namespace

extern "C" void offgen_(int32_t *n, double *xy, const double *angle, const double *dist,
                        const double *tol, double *xyout, int32_t *nout, int32_t *map) {
  qxf::entry([&] {
    if (*n < 2) return;
    const double d = *dist, f = *tol / 100.0;
    if (d == 0.0 || std::fabs(d) < f) {
      std::memmove(xyout, xy, 2 * static_cast<size_t>(*n) * sizeof(double));
      for (int32_t i = 1; i <= *n; ++i) map[i - 1] = i;
      *nout = *n;
      return;
    }
    const int32_t nv = *n;
    const bool closed =
        std::fabs(xy[0] - xy[2 * nv - 2]) < f && std::fabs(xy[1] - xy[2 * nv - 1]) < f;
    if (closed && nv == 3) {
      xy[0] = (xy[0] + xy[4]) / 2.0;
      xy[1] = (xy[1] + xy[5]) / 2.0;
      *n = 2;
    }
    if (*n == 2) {
      double dx = xy[2] - xy[0], dy = xy[3] - xy[1];
      double len = std::sqrt(dx * dx + dy * dy);
      if (len < f || len == 0.0) dx = 1.0, dy = 0.0, len = 1.0;
      const double nx = -dy / len * d, ny = dx / len * d;
      const double out[4] = {xy[0] + nx, xy[1] + ny, xy[2] + nx, xy[3] + ny};
      std::memcpy(xyout, out, sizeof out);
      map[0] = 1;
      map[1] = 2;
      *nout = 2;
      return;
    }
    OffsetLine(xy, nv, *angle, d, *tol).run(closed, xyout, nout, map);
  });
}
