// Point reduction of the centerline generator (cln_reduce) side by side with
// GEOS's Douglas-Peucker simplifier on random walks of 1,000 to 1,000,000
// vertices.  Both reduce the same line with the same tolerance; cln_reduce
// works in place, so every round starts from a fresh copy (for both sides:
// GEOS builds its output from its input).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_support.hpp"
#include "bench/geos_lines.hpp"
#include "qxfeat/centerline.h"

namespace {

using qxbench::random_walk;
using qxbench::to_geos;

// ratio = GEOS time / ours (medians; above 1: we are faster), warm.  The
// kept vertex counts of both are reported beside it and must agree.
void BM_ReduceAgainstGEOS(benchmark::State &state) {
  GEOSContextHandle_t h = GEOS_init_r();
  const int n = static_cast<int>(state.range(0));
  const double tol = 2.0;
  const auto xy = random_walk(n, 7);
  GEOSGeometry *line = to_geos(h, xy);
  std::vector<double> work = xy;
  int32_t kept = n;
  auto ours = [&] {
    work = xy;
    kept = n;
    benchmark::DoNotOptimize(cln_reduce(work.data(), &kept, tol));
  };
  ours();
  GEOSGeometry *s = GEOSSimplify_r(h, line, tol);
  const int geos_kept = GEOSGetNumCoordinates_r(h, s);
  state.counters["kept"] = kept;
  state.counters["geos_kept"] = geos_kept;
  GEOSGeom_destroy_r(h, s);
  if (kept != geos_kept) state.SkipWithError("the two reductions keep different vertices");
  qxbench::side_by_side(
      state, ours,
      [&] {
        GEOSGeometry *g = GEOSSimplify_r(h, line, tol);
        benchmark::DoNotOptimize(g);
        GEOSGeom_destroy_r(h, g);
      },
      n, "cln_reduce against GEOSSimplify (Douglas-Peucker), warm");
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
}
BENCHMARK(BM_ReduceAgainstGEOS)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->UseManualTime()
    ->Iterations(9);

}  // namespace
