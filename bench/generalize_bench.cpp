// Bend simplification of curvy lines of 1,000 to 100,000 vertices, side by
// side with GEOS's topology-preserving simplifier and CGAL's polyline
// simplification, each set to about the vertex reduction that redbnd_
// reaches on the same line (the methods differ; the rates are compared).
// Everything runs in memory; the ratio is peer time / ours.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polyline_simplification_2/simplify.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxfeat/generalize.h"

namespace {

namespace PS = CGAL::Polyline_simplification_2;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

constexpr double kTol = 4.0;  // bend tolerance, in units of the line's step

// A meandering line: unit steps whose direction wanders.
std::vector<double> meander(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> wander(0.0, 0.35);
  std::vector<double> xy(2 * static_cast<std::size_t>(n));
  double x = 0, y = 0, a = 0;
  for (int i = 0; i < n; ++i) {
    a += wander(rng);
    a *= 0.97;  // keeps the line going one way overall
    x += std::cos(a);
    y += std::sin(a);
    xy[2 * i] = x;
    xy[2 * i + 1] = y;
  }
  return xy;
}

int32_t ours(std::vector<double> xy) {
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  int32_t nout = 0;
  redbnd_(xy.data(), &n, &kTol, &nout);
  return nout;
}

GEOSGeometry *to_geos(GEOSContextHandle_t h, const std::vector<double> &xy) {
  const unsigned n = static_cast<unsigned>(xy.size() / 2);
  GEOSCoordSequence *seq = GEOSCoordSeq_create_r(h, n, 2);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, seq, i, xy[2 * i], xy[2 * i + 1]);
  return GEOSGeom_createLineString_r(h, seq);
}

int geos_count(GEOSContextHandle_t h, const GEOSGeometry *line, double tol) {
  GEOSGeometry *s = GEOSTopologyPreserveSimplify_r(h, line, tol);
  const int n = GEOSGetNumCoordinates_r(h, s);
  GEOSGeom_destroy_r(h, s);
  return n;
}

// The GEOS tolerance that keeps about `target` vertices (bisection).
double geos_tolerance(GEOSContextHandle_t h, const GEOSGeometry *line, int target) {
  double lo = 0.0, hi = 64.0;
  for (int i = 0; i < 30; ++i) {
    const double mid = (lo + hi) / 2;
    (geos_count(h, line, mid) > target ? lo : hi) = mid;
  }
  return hi;
}

void BM_Bends_GEOS(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const auto xy = meander(n, 11);
  const int32_t kept = ours(xy);
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry *line = to_geos(h, xy);
  const double tol = geos_tolerance(h, line, kept);
  int32_t ours_kept = 0;
  int peer_kept = 0;
  qxbench::side_by_side(
      state, [&] { ours_kept = ours(xy); },
      [&] { peer_kept = geos_count(h, line, tol); }, n,
      "redbnd_ vs GEOS TopologyPreserveSimplify, in memory");
  state.counters["ours_kept"] = ours_kept;
  state.counters["peer_kept"] = peer_kept;
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
}

void BM_Bends_CGAL(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const auto xy = meander(n, 11);
  const int32_t kept = ours(xy);
  std::vector<Kernel::Point_2> pts;
  for (int i = 0; i < n; ++i) pts.emplace_back(xy[2 * i], xy[2 * i + 1]);
  const double ratio = static_cast<double>(kept) / n;
  int32_t ours_kept = 0;
  std::size_t peer_kept = 0;
  qxbench::side_by_side(
      state, [&] { ours_kept = ours(xy); },
      [&] {
        std::vector<Kernel::Point_2> out;
        PS::simplify(pts.begin(), pts.end(), PS::Squared_distance_cost(),
                     PS::Stop_below_count_ratio_threshold(ratio), std::back_inserter(out));
        peer_kept = out.size();
      },
      n, "redbnd_ vs CGAL Polyline_simplification_2, in memory");
  state.counters["ours_kept"] = ours_kept;
  state.counters["peer_kept"] = static_cast<double>(peer_kept);
}

BENCHMARK(BM_Bends_GEOS)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bends_CGAL)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
