// Weeding and box clipping of random lines and rings, side by side with
// GEOS's like-for-like calls (Douglas-Peucker simplification, clip by
// rectangle).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxfeat/geometry.h"

namespace {

std::vector<double> random_walk(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::vector<double> xy(2 * static_cast<std::size_t>(n));
  double x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    x += 1.0;
    y += step(rng);
    xy[2 * i] = x;
    xy[2 * i + 1] = y;
  }
  return xy;
}

GEOSGeometry *to_geos(GEOSContextHandle_t h, const std::vector<double> &xy) {
  const unsigned n = static_cast<unsigned>(xy.size() / 2);
  GEOSCoordSequence *seq = GEOSCoordSeq_create_r(h, n, 2);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, seq, i, xy[2 * i], xy[2 * i + 1]);
  return GEOSGeom_createLineString_r(h, seq);
}

void BM_Weed(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const auto xy = random_walk(n, 7);
  std::vector<int32_t> keep(static_cast<std::size_t>(n));
  const double tol = 2.0;
  for (auto _ : state) {
    int32_t nkeep = 0;
    dweed2_(xy.data(), &n, &tol, keep.data(), &nkeep);
    benchmark::DoNotOptimize(nkeep);
  }
}

void BM_Weed_GEOS(benchmark::State &state) {
  GEOSContextHandle_t h = GEOS_init_r();
  const auto xy = random_walk(static_cast<int>(state.range(0)), 7);
  GEOSGeometry *line = to_geos(h, xy);
  for (auto _ : state) {
    GEOSGeometry *s = GEOSSimplify_r(h, line, 2.0);
    benchmark::DoNotOptimize(s);
    GEOSGeom_destroy_r(h, s);
  }
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
}

// A random walk of n vertices, the middle half of its length as the box,
// and room for boxclp_'s output.
struct ClipCase {
  int n;
  std::vector<double> xy;
  double box[4];
  int32_t maxpieces, maxpts, npieces = 0, status = 0;
  std::vector<int32_t> pieces;
  std::vector<double> out;
  explicit ClipCase(int count)
      : n(count), xy(random_walk(count, 11)), box{count * 0.25, -20.0, count * 0.75, 20.0}, maxpieces(count),
        maxpts(2 * count + 2), pieces(2 * std::size_t(count)), out(2 * std::size_t(2 * count + 2)) {}
  void clip() {
    boxclp_(&n, xy.data(), box, &maxpieces, &maxpts, &npieces, pieces.data(), out.data(), &status);
  }
};

void BM_Clip(benchmark::State &state) {
  ClipCase c(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    c.clip();
    benchmark::DoNotOptimize(c.npieces);
  }
}

void BM_Clip_GEOS(benchmark::State &state) {
  GEOSContextHandle_t h = GEOS_init_r();
  const int n = static_cast<int>(state.range(0));
  const auto xy = random_walk(n, 11);
  GEOSGeometry *line = to_geos(h, xy);
  for (auto _ : state) {
    GEOSGeometry *c = GEOSClipByRect_r(h, line, n * 0.25, -20.0, n * 0.75, 20.0);
    benchmark::DoNotOptimize(c);
    GEOSGeom_destroy_r(h, c);
  }
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
}

// boxclp_ against GEOSClipByRect side by side, alternating which runs
// first, warm: ratio = GEOS time / ours.  Before timing, the clipped vertex
// counts of both are compared (a mismatch stops the row).
void BM_ClipAgainstGEOS(benchmark::State &state) {
  GEOSContextHandle_t h = GEOS_init_r();
  ClipCase c(static_cast<int>(state.range(0)));
  const double *box = c.box;
  GEOSGeometry *line = to_geos(h, c.xy);
  c.clip();
  // Our points, a point repeating the one before it counted once: where a
  // vertex lies on the box's edge boxclp_ gives the crossing and the vertex,
  // which GEOS gives as one point.
  int32_t our_points = 0;
  for (int32_t k = 0; k < c.npieces; ++k) {
    const int32_t first = c.pieces[2 * std::size_t(k)] - 1, count = c.pieces[2 * std::size_t(k) + 1];
    for (int32_t i = first; i < first + count; ++i)
      our_points += i == first || c.out[2 * std::size_t(i)] != c.out[2 * std::size_t(i) - 2] ||
                    c.out[2 * std::size_t(i) + 1] != c.out[2 * std::size_t(i) - 1];
  }
  GEOSGeometry *clipped = GEOSClipByRect_r(h, line, box[0], box[1], box[2], box[3]);
  state.counters["points"] = our_points;
  const int geos_points = GEOSGetNumCoordinates_r(h, clipped);
  state.counters["geos_points"] = geos_points;
  GEOSGeom_destroy_r(h, clipped);
  if (our_points != geos_points) state.SkipWithError("the clipped lines differ");
  qxbench::side_by_side(
      state, [&] { c.clip(), benchmark::DoNotOptimize(c.npieces); },
      [&] {
        GEOSGeometry *g = GEOSClipByRect_r(h, line, box[0], box[1], box[2], box[3]);
        benchmark::DoNotOptimize(g);
        GEOSGeom_destroy_r(h, g);
      },
      c.n, "box clip of a line against GEOSClipByRect, warm");
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
}
BENCHMARK(BM_ClipAgainstGEOS)->RangeMultiplier(10)->Range(10, 100000)->UseManualTime()->Iterations(9);

// A star-shaped ring of n vertices about the origin whose radius wanders
// between 2 and 10, so that it leaves and enters the box [-6, 6]^2 many
// times; closed.
std::vector<double> wandering_ring(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> radius(2.0, 10.0);
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n, r = radius(rng);
    xy.insert(xy.end(), {r * std::cos(t), r * std::sin(t)});
  }
  xy.insert(xy.end(), {xy[0], xy[1]});
  return xy;
}

double ring_area(const double *x, const double *y, int32_t n) {
  double a = 0;
  for (int32_t i = 1; i < n; ++i) a += x[i - 1] * y[i] - x[i] * y[i - 1];
  return std::fabs(a) / 2;
}

// clpbox_ against GEOSClipByRect of the same polygon, side by side,
// alternating, warm: ratio = GEOS time / ours.  The clipped areas are
// compared first (the row is an error when they differ by more than 1e-9
// relatively).
void BM_RingClipAgainstGEOS(benchmark::State &state) {
  GEOSContextHandle_t h = GEOS_init_r();
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> xy = wandering_ring(n, 13);
  const int32_t count = n + 1;
  std::vector<double> x, y;
  for (int32_t i = 0; i < count; ++i) x.push_back(xy[2 * i]), y.push_back(xy[2 * i + 1]);
  const double box[4] = {-6, -6, 6, 6};
  std::vector<double> xo(3 * std::size_t(count) + 1), yo(3 * std::size_t(count) + 1);
  int32_t nout = 0;
  auto ours = [&] { clpbox_(&count, x.data(), y.data(), box, &nout, xo.data(), yo.data()); };
  GEOSCoordSequence *seq = GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), unsigned(count), 0, 0);
  GEOSGeometry *polygon = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
  ours();
  GEOSGeometry *clipped = GEOSClipByRect_r(h, polygon, box[0], box[1], box[2], box[3]);
  double geos_area = 0;
  GEOSArea_r(h, clipped, &geos_area);
  GEOSGeom_destroy_r(h, clipped);
  const double our_area = ring_area(xo.data(), yo.data(), nout);
  state.counters["area"] = our_area;
  state.counters["geos_area"] = geos_area;
  if (std::fabs(our_area - geos_area) > 1e-9 * geos_area) state.SkipWithError("the clipped areas differ");
  qxbench::side_by_side(
      state, [&] { ours(), benchmark::DoNotOptimize(nout); },
      [&] {
        GEOSGeometry *g = GEOSClipByRect_r(h, polygon, box[0], box[1], box[2], box[3]);
        benchmark::DoNotOptimize(g);
        GEOSGeom_destroy_r(h, g);
      },
      n, "box clip of a ring against GEOSClipByRect of the polygon, warm");
  GEOSGeom_destroy_r(h, polygon);
  GEOS_finish_r(h);
}
// Up to 10,000 vertices: GEOS's polygon clip grows faster than linearly
// with the crossings (8 s a call at 100,000 here).
BENCHMARK(BM_RingClipAgainstGEOS)->RangeMultiplier(10)->Range(10, 10000)->UseManualTime()->Iterations(9);

BENCHMARK(BM_Weed)->RangeMultiplier(10)->Range(10, 100000);
BENCHMARK(BM_Weed_GEOS)->RangeMultiplier(10)->Range(10, 100000);
BENCHMARK(BM_Clip)->RangeMultiplier(10)->Range(10, 100000);
BENCHMARK(BM_Clip_GEOS)->RangeMultiplier(10)->Range(10, 100000);

}  // namespace
