// Benchmarks of the planar geometry beside GEOS's like-for-like calls in the
// same run: segment intersection, point-to-line distance, interpolation
// along a line and offset lines, on lines of 10 to 100,000 vertices.
//
// GEOS is linked when bench/geometry.cmake is included (it defines
// QX_BENCH_GEOS); without it only our side runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxfeat/geometry.h"

#ifdef QX_BENCH_GEOS
#include <geos_c.h>
#endif

namespace {

// A line of n vertices that never turns back: steps of 1 to 10 units, turns
// of at most 60 degrees, headings within 80 degrees of the first.
std::vector<double> gentle_line(int n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> step(1, 10), turn(-M_PI / 3, M_PI / 3);
  std::vector<double> xy = {0, 0};
  double h = 0;
  const double spread = 80 * M_PI / 180;
  for (int k = 1; k < n; ++k) {
    h = std::clamp(h + turn(rng), -spread, spread);
    const double s = step(rng);
    xy.push_back(xy[xy.size() - 2] + s * std::cos(h));
    xy.push_back(xy[xy.size() - 2] + s * std::sin(h));
  }
  return xy;
}

double line_length(const std::vector<double> &xy) {
  double len = 0;
  for (size_t k = 2; k < xy.size(); k += 2) len += std::hypot(xy[k] - xy[k - 2], xy[k + 1] - xy[k - 1]);
  return len;
}

// Query points scattered over the line's box, widened by 20 units.
std::vector<double> queries(const std::vector<double> &xy, int count, uint64_t seed) {
  double x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
  for (size_t k = 0; k < xy.size(); k += 2) {
    x0 = std::min(x0, xy[k]), x1 = std::max(x1, xy[k]);
    y0 = std::min(y0, xy[k + 1]), y1 = std::max(y1, xy[k + 1]);
  }
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> ux(x0 - 20, x1 + 20), uy(y0 - 20, y1 + 20);
  std::vector<double> q;
  for (int i = 0; i < count; ++i) q.push_back(ux(rng)), q.push_back(uy(rng));
  return q;
}

constexpr int kPairs = 4096;

std::vector<double> segment_pairs() {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> c(0, 100);
  std::vector<double> p(8 * kPairs);
  for (double &v : p) v = c(rng);
  return p;
}

// ---- ours ------------------------------------------------------------------

void BM_SegmentIntersection_dcross(benchmark::State &state) {
  const std::vector<double> p = segment_pairs();
  const double tol = 0;
  size_t i = 0;
  for (auto _ : state) {
    const double *s = &p[8 * i];
    double xa, ya, xb, yb;
    int32_t count;
    dcross_(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7], &tol, &xa, &ya, &xb, &yb,
            &count);
    benchmark::DoNotOptimize(xa);
    benchmark::DoNotOptimize(count);
    i = (i + 1) % kPairs;
  }
}
BENCHMARK(BM_SegmentIntersection_dcross);

void BM_PointLineDistance_pldist(benchmark::State &state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const std::vector<double> xy = gentle_line(n, 1);
  const std::vector<double> q = queries(xy, 256, 2);
  size_t i = 0;
  for (auto _ : state) {
    int32_t seg;
    double xn, yn;
    benchmark::DoNotOptimize(pldist_(&q[2 * i], &q[2 * i + 1], &n, xy.data(), &seg, &xn, &yn));
    i = (i + 1) % 256;
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PointLineDistance_pldist)->RangeMultiplier(10)->Range(10, 100000);

void BM_Interpolate_along(benchmark::State &state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const std::vector<double> xy = gentle_line(n, 3);
  const double len = line_length(xy);
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> u(0, len);
  std::vector<double> d(256);
  for (double &v : d) v = u(rng);
  size_t i = 0;
  for (auto _ : state) {
    int32_t seg;
    double x, y;
    along_(&n, xy.data(), &d[i], &seg, &x, &y);
    benchmark::DoNotOptimize(x);
    i = (i + 1) % 256;
  }
}
BENCHMARK(BM_Interpolate_along)->RangeMultiplier(10)->Range(10, 100000);

void BM_OffsetLine_offgen(benchmark::State &state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<double> xy = gentle_line(n, 5);
  std::vector<double> out(8 * static_cast<size_t>(n));
  std::vector<int32_t> map(n);
  const double angle = -1, dist = 0.5, tol = 0.01;
  for (auto _ : state) {
    int32_t nn = n, nout = 0;
    offgen_(&nn, xy.data(), &angle, &dist, &tol, out.data(), &nout, map.data());
    benchmark::DoNotOptimize(nout);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OffsetLine_offgen)->RangeMultiplier(10)->Range(10, 100000);

// ---- GEOS ------------------------------------------------------------------

#ifdef QX_BENCH_GEOS

struct Geos {
  GEOSContextHandle_t ctx = GEOS_init_r();
  ~Geos() { GEOS_finish_r(ctx); }
  GEOSGeometry *line(const std::vector<double> &xy) const {
    return GEOSGeom_createLineString_r(
        ctx, GEOSCoordSeq_copyFromBuffer_r(ctx, xy.data(), xy.size() / 2, 0, 0));
  }
};

void BM_SegmentIntersection_GEOS(benchmark::State &state) {
  const Geos g;
  const std::vector<double> p = segment_pairs();
  size_t i = 0;
  for (auto _ : state) {
    const double *s = &p[8 * i];
    double cx, cy;
    benchmark::DoNotOptimize(
        GEOSSegmentIntersection_r(g.ctx, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], &cx, &cy));
    i = (i + 1) % kPairs;
  }
}
BENCHMARK(BM_SegmentIntersection_GEOS);

void BM_PointLineDistance_GEOS(benchmark::State &state) {
  const Geos g;
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> xy = gentle_line(n, 1);
  const std::vector<double> q = queries(xy, 256, 2);
  GEOSGeometry *line = g.line(xy);
  std::vector<GEOSGeometry *> pts;
  for (size_t i = 0; i < 256; ++i) pts.push_back(GEOSGeom_createPointFromXY_r(g.ctx, q[2 * i], q[2 * i + 1]));
  size_t i = 0;
  for (auto _ : state) {
    double d;
    GEOSDistance_r(g.ctx, line, pts[i], &d);
    benchmark::DoNotOptimize(d);
    i = (i + 1) % 256;
  }
  for (GEOSGeometry *p : pts) GEOSGeom_destroy_r(g.ctx, p);
  GEOSGeom_destroy_r(g.ctx, line);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PointLineDistance_GEOS)->RangeMultiplier(10)->Range(10, 100000);

void BM_Interpolate_GEOS(benchmark::State &state) {
  const Geos g;
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> xy = gentle_line(n, 3);
  const double len = line_length(xy);
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> u(0, len);
  std::vector<double> d(256);
  for (double &v : d) v = u(rng);
  GEOSGeometry *line = g.line(xy);
  size_t i = 0;
  for (auto _ : state) {
    GEOSGeometry *p = GEOSInterpolate_r(g.ctx, line, d[i]);
    benchmark::DoNotOptimize(p);
    GEOSGeom_destroy_r(g.ctx, p);
    i = (i + 1) % 256;
  }
  GEOSGeom_destroy_r(g.ctx, line);
}
BENCHMARK(BM_Interpolate_GEOS)->RangeMultiplier(10)->Range(10, 100000);

void BM_OffsetLine_GEOS(benchmark::State &state) {
  const Geos g;
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> xy = gentle_line(n, 5);
  GEOSGeometry *line = g.line(xy);
  for (auto _ : state) {
    GEOSGeometry *o = GEOSOffsetCurve_r(g.ctx, line, 0.5, 8, GEOSBUF_JOIN_MITRE, 10.0);
    benchmark::DoNotOptimize(o);
    GEOSGeom_destroy_r(g.ctx, o);
  }
  GEOSGeom_destroy_r(g.ctx, line);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OffsetLine_GEOS)->RangeMultiplier(10)->Range(10, 100000);

// ---- side by side ----------------------------------------------------------
//
// Warm (the line and the queries in memory); ratio = GEOS time / ours.

constexpr int kQueries = 256;

double pldist_queries(const std::vector<double> &xy, const std::vector<double> &q) {
  const auto n = static_cast<int32_t>(xy.size() / 2);
  double sum = 0;
  for (int i = 0; i < kQueries; ++i) {
    int32_t seg;
    double xn, yn;
    sum += pldist_(&q[2 * i], &q[2 * i + 1], &n, xy.data(), &seg, &xn, &yn);
  }
  return sum;
}

// pldist_ against GEOS on the same line and points.  Unprepared (second
// argument 0): GEOSDistance, one query one call, as the host makes it.
// Prepared (1): GEOSPreparedDistance with the line prepared once outside
// the timing, as a GEOS user repeating queries on one line would.  pldist_
// has no such form: the host passes the vertex array itself on every call
// and may change it in place between calls, so the library cannot keep an
// index of a line from one call to the next without trusting the array's
// address; each call is a scan of the line.  The prepared rows show what
// that costs.  Before timing, every query's distance is compared.
void BM_PointLineDistanceAgainstGEOS(benchmark::State &state) {
  const Geos g;
  const int n = static_cast<int>(state.range(0));
  const bool prepare = state.range(1) != 0;
  const std::vector<double> xy = gentle_line(n, 1);
  const std::vector<double> q = queries(xy, kQueries, 2);
  GEOSGeometry *line = g.line(xy);
  const GEOSPreparedGeometry *prepared = prepare ? GEOSPrepare_r(g.ctx, line) : nullptr;
  std::vector<GEOSGeometry *> pts;
  for (int i = 0; i < kQueries; ++i) pts.push_back(GEOSGeom_createPointFromXY_r(g.ctx, q[2 * i], q[2 * i + 1]));
  auto distance = [&](const GEOSGeometry *p) {
    double d = 0;
    if (prepared != nullptr)
      GEOSPreparedDistance_r(g.ctx, prepared, p, &d);
    else
      GEOSDistance_r(g.ctx, line, p, &d);
    return d;
  };
  distance(pts[0]);  // a prepared line builds its index here, outside the timing
  for (int i = 0; i < kQueries; ++i) {  // both sides give the same distances
    int32_t seg;
    double xn, yn;
    const auto nn = static_cast<int32_t>(n);
    const double ours = pldist_(&q[2 * i], &q[2 * i + 1], &nn, xy.data(), &seg, &xn, &yn);
    const double theirs = distance(pts[i]);
    if (!(std::fabs(ours - theirs) <= 1e-9 * (1 + theirs))) {
      state.SkipWithError("pldist_ and GEOS give different distances");
      break;
    }
  }
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(pldist_queries(xy, q)); },
      [&] {
        double sum = 0;
        for (GEOSGeometry *p : pts) sum += distance(p);
        benchmark::DoNotOptimize(sum);
      },
      kQueries,
      prepare ? "256 point-to-line distances against GEOS prepared once, warm"
              : "256 point-to-line distances against unprepared GEOS, warm");
  for (GEOSGeometry *p : pts) GEOSGeom_destroy_r(g.ctx, p);
  if (prepared != nullptr) GEOSPreparedGeom_destroy_r(g.ctx, prepared);
  GEOSGeom_destroy_r(g.ctx, line);
}
BENCHMARK(BM_PointLineDistanceAgainstGEOS)
    ->ArgsProduct({{10, 100, 1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"n", "prepared"})
    ->UseManualTime()
    ->Iterations(9);

// The segments of a line in a grid of square cells as wide as its longest
// segment, so that a segment's box covers at most 2 x 2 cells and every
// segment within one cell width of a point lies in the 3 x 3 cells around
// the point's.
class SegmentGrid {
 public:
  explicit SegmentGrid(const std::vector<double> &xy) : xy_(xy) {
    for (size_t k = 2; k < xy.size(); k += 2)
      cell_ = std::max(cell_, std::hypot(xy[k] - xy[k - 2], xy[k + 1] - xy[k - 1]));
    for (size_t k = 2; k < xy.size(); k += 2) {
      const int64_t x0 = key(std::min(xy[k - 2], xy[k])), x1 = key(std::max(xy[k - 2], xy[k]));
      const int64_t y0 = key(std::min(xy[k - 1], xy[k + 1])), y1 = key(std::max(xy[k - 1], xy[k + 1]));
      for (int64_t x = x0; x <= x1; ++x)
        for (int64_t y = y0; y <= y1; ++y) cells_[cell(x, y)].push_back(k);
    }
  }
  double cell_width() const { return cell_; }

  // The distance from (px, py) to the line, exact when it is at most one
  // cell width; a farther line gives the cell width, a line without
  // segments infinity.
  double distance(double px, double py) const {
    if (cells_.empty()) return HUGE_VAL;
    double best = cell_;
    const int64_t cx = key(px), cy = key(py);
    for (int64_t x = cx - 1; x <= cx + 1; ++x)
      for (int64_t y = cy - 1; y <= cy + 1; ++y) {
        const auto it = cells_.find(cell(x, y));
        if (it == cells_.end()) continue;
        for (const size_t k : it->second) best = std::min(best, segment_distance(px, py, k));
      }
    return best;
  }

 private:
  int64_t key(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }
  static uint64_t cell(int64_t x, int64_t y) {
    return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y);
  }
  double segment_distance(double px, double py, size_t k) const {
    const double ax = xy_[k - 2], ay = xy_[k - 1], dx = xy_[k] - ax, dy = xy_[k + 1] - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
  }
  const std::vector<double> &xy_;
  double cell_ = 1e-9;
  std::unordered_map<uint64_t, std::vector<size_t>> cells_;
};

// The discrete Hausdorff distance of two lines, as GEOS measures it (the
// farthest vertex of either line from the other line), in time linear in
// the vertices: each vertex is measured against the other line's grid.  A
// distance beyond the grids' cell width comes back as that width, which
// is far above the tolerance it is checked against.
double hausdorff(const std::vector<double> &a, const std::vector<double> &b) {
  const SegmentGrid ga(a), gb(b);
  double h = 0;
  for (size_t k = 0; k < a.size(); k += 2) h = std::max(h, gb.distance(a[k], a[k + 1]));
  for (size_t k = 0; k < b.size(); k += 2) h = std::max(h, ga.distance(b[k], b[k + 1]));
  return h;
}

// The vertices of a GEOS line string; any other geometry gives none.
std::vector<double> geos_coords(GEOSContextHandle_t ctx, const GEOSGeometry *g) {
  std::vector<double> xy;
  if (GEOSGeomTypeId_r(ctx, g) != GEOS_LINESTRING) return xy;
  const GEOSCoordSequence *seq = GEOSGeom_getCoordSeq_r(ctx, g);
  unsigned n = 0;
  if (seq == nullptr || GEOSCoordSeq_getSize_r(ctx, seq, &n) == 0) return xy;
  xy.resize(2 * size_t(n));
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(ctx, seq, i, &xy[2 * i], &xy[2 * i + 1]);
  return xy;
}

// offgen_ against GEOSOffsetCurve.  Before timing, the two outputs are
// compared: the Hausdorff distance between our offset line and GEOS's (on
// the side ours lies) is reported and must stay below a tenth of the
// offset distance, so that the row times the same result.  The distance is
// measured through a grid of each line's segments (hausdorff above), not
// by GEOSHausdorffDistance, whose all-pairs search takes minutes at
// 100,000 vertices; on the lines up to 10,000 vertices both measures are
// taken and must agree.
void BM_OffsetLineAgainstGEOS(benchmark::State &state) {
  const Geos g;
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<double> xy = gentle_line(n, 5);
  std::vector<double> out(8 * static_cast<size_t>(n));
  std::vector<int32_t> map(n);
  const double angle = -1, dist = 0.5, tol = 0.01;
  GEOSGeometry *line = g.line(xy);
  auto ours = [&] {
    int32_t nn = n, nout = 0;
    offgen_(&nn, xy.data(), &angle, &dist, &tol, out.data(), &nout, map.data());
    return nout;
  };
  const int32_t nout = ours();
  const std::vector<double> mine(out.begin(), out.begin() + 2 * nout);
  GEOSGeometry *our_line = g.line(mine);
  double gap = 1e300;
  bool measures_agree = true;
  for (const double side : {dist, -dist}) {
    GEOSGeometry *o = GEOSOffsetCurve_r(g.ctx, line, side, 8, GEOSBUF_JOIN_MITRE, 10.0);
    if (o == nullptr) continue;
    const double h = hausdorff(mine, geos_coords(g.ctx, o));
    gap = std::min(gap, h);
    double hg = 0;
    if (n <= 10000 && h < dist && GEOSHausdorffDistance_r(g.ctx, our_line, o, &hg) == 1)
      measures_agree = measures_agree && std::fabs(hg - h) <= 1e-9 * (1 + hg);
    GEOSGeom_destroy_r(g.ctx, o);
  }
  GEOSGeom_destroy_r(g.ctx, our_line);
  state.counters["hausdorff"] = gap;
  if (!measures_agree) {
    state.SkipWithError("the grid's Hausdorff distance differs from GEOS's");
    GEOSGeom_destroy_r(g.ctx, line);
    return;
  }
  if (!(gap < 0.1 * dist)) {
    state.SkipWithError("the offset lines differ from GEOS's");
    GEOSGeom_destroy_r(g.ctx, line);
    return;
  }
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(ours()); },
      [&] {
        GEOSGeometry *o = GEOSOffsetCurve_r(g.ctx, line, dist, 8, GEOSBUF_JOIN_MITRE, 10.0);
        benchmark::DoNotOptimize(o);
        GEOSGeom_destroy_r(g.ctx, o);
      },
      n, "offset line against GEOSOffsetCurve (mitre), outputs compared first, warm");
  GEOSGeom_destroy_r(g.ctx, line);
}
BENCHMARK(BM_OffsetLineAgainstGEOS)->RangeMultiplier(10)->Range(10, 100000)->UseManualTime()->Iterations(9);

#endif

}  // namespace
