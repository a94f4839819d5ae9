// The generalisation routines side by side with GEOS and CGAL, in memory;
// the ratio is peer time / ours.  The methods differ, so only the rates are
// compared:
// - bend simplification of curvy lines of 1,000 to 100,000 vertices beside
//   GEOS's plain Douglas-Peucker simplifier (the peer doing the same job:
//   dropping vertices, nothing else), and beside the heavier simplifiers
//   that also keep the line's topology, GEOS's topology-preserving one and
//   CGAL's polyline simplification; each peer is set, outside the timing,
//   to keep exactly as many vertices as redbnd_ keeps on the same line
//   (CGAL, stopped at that count, keeps up to 1% more where dropping more
//   would make the line cross itself);
// - Douglas-Peucker weeding (dweed2_) of a zig-zag line of 10,000 and
//   100,000 vertices beside GEOS's Douglas-Peucker simplifier at the same
//   tolerance: every split of a zig-zag peels one vertex off the end, so
//   both sides take time quadratic in the vertices (the ns_per_vertex
//   counter grows tenfold from one size to the next; 1,000,000 vertices
//   take minutes).  GEOS's simplifier recurses once per kept vertex and
//   overflows the stack at 100,000, so that row times dweed2_ alone;
// - the first building-outline simplification of 10,000 and 100,000
//   rectilinear buildings with steps and notches beside GEOS's
//   Douglas-Peucker simplifier and CGAL's closed-contour regularisation;
// - the second building-outline simplification of the same kind of
//   buildings beside GEOS's topology-preserving simplifier and CGAL's
//   closed-contour regularisation;
//   in both building cases the peers do a different job at tolerance 1
//   (the notches all lie one unit deep, so no tolerance gives our kept
//   count) and CGAL's regularisation straightens angles without dropping
//   vertices: the kept counts differ and are reported, and the labels say
//   so;
// - the polygon join of 10,000 pairs of buildings 1 unit apart (both
//   blankets made in the timed run) beside GEOS's closing of the same pair
//   (buffer by d/2, union, buffer by -d/2).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polyline_simplification_2/simplify.h>
#include <CGAL/Shape_regularization/regularize_contours.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxbase/memory.h"
#include "qxfeat/geometry.h"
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

// A closed ring of x, y pairs as a GEOS polygon without holes.
GEOSGeometry *to_geos_polygon(GEOSContextHandle_t h, const std::vector<double> &xy) {
  GEOSGeometry *line = to_geos(h, xy);
  GEOSGeometry *shell =
      GEOSGeom_createLinearRing_r(h, GEOSCoordSeq_clone_r(h, GEOSGeom_getCoordSeq_r(h, line)));
  GEOSGeom_destroy_r(h, line);
  return GEOSGeom_createPolygon_r(h, shell, nullptr, 0);
}

// The vertices a GEOS simplifier keeps of `line` at tolerance tol.
template <class Simplify>
int geos_count(GEOSContextHandle_t h, const GEOSGeometry *line, double tol, Simplify simplify) {
  GEOSGeometry *s = simplify(h, line, tol);
  const int n = GEOSGetNumCoordinates_r(h, s);
  GEOSGeom_destroy_r(h, s);
  return n;
}

// The tolerance at which a simplifier keeps `target` vertices: the count
// falls as the tolerance grows, so a bisection finds it (or the tolerance
// keeping the nearest count above it, when no tolerance gives it exactly).
template <class Count>
double tolerance_for(Count count, int target) {
  double lo = 0.0, hi = 1.0;
  int at_hi = count(hi);
  for (; at_hi > target; at_hi = count(hi)) lo = hi, hi *= 2;
  for (int i = 0; i < 60 && at_hi != target; ++i) {
    const double mid = (lo + hi) / 2;
    const int at_mid = count(mid);
    if (at_mid > target) {
      lo = mid;
    } else {
      hi = mid;
      at_hi = at_mid;
    }
  }
  return at_hi == target ? hi : lo;
}

// redbnd_ beside a GEOS simplifier keeping the same number of vertices; a
// peer that cannot be set to that count stops the row.
template <class Simplify>
void bends_against_geos(benchmark::State &state, Simplify simplify, const char *label) {
  const int n = static_cast<int>(state.range(0));
  const auto xy = meander(n, 11);
  const int32_t kept = ours(xy);
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry *line = to_geos(h, xy);
  const double tol = tolerance_for([&](double t) { return geos_count(h, line, t, simplify); }, kept);
  const int peer_at_tol = geos_count(h, line, tol, simplify);
  state.counters["ours_kept"] = kept;
  state.counters["peer_kept"] = peer_at_tol;
  state.counters["peer_tol"] = tol;
  if (peer_at_tol != kept) {
    state.SkipWithError("no GEOS tolerance keeps as many vertices as redbnd_");
  } else {
    int32_t ours_kept = 0;
    int peer_kept = 0;
    qxbench::side_by_side(
        state, [&] { ours_kept = ours(xy); },
        [&] { peer_kept = geos_count(h, line, tol, simplify); }, n, label);
    if (ours_kept != kept || peer_kept != kept) std::abort();
  }
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
}

void BM_Bends_DP(benchmark::State &state) {
  bends_against_geos(state, GEOSSimplify_r,
                     "redbnd_ vs GEOS Douglas-Peucker (GEOSSimplify), same kept count, in memory");
}

void BM_Bends_GEOS(benchmark::State &state) {
  bends_against_geos(state, GEOSTopologyPreserveSimplify_r,
                     "redbnd_ vs GEOS TopologyPreserveSimplify (heavier: keeps topology), same "
                     "kept count, in memory");
}

void BM_Bends_CGAL(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const auto xy = meander(n, 11);
  const int32_t kept = ours(xy);
  std::vector<Kernel::Point_2> pts;
  for (int i = 0; i < n; ++i) pts.emplace_back(xy[2 * i], xy[2 * i + 1]);
  auto peer = [&] {
    std::vector<Kernel::Point_2> out;
    PS::simplify(pts.begin(), pts.end(), PS::Squared_distance_cost(),
                 PS::Stop_below_count_threshold(static_cast<std::size_t>(kept)),
                 std::back_inserter(out));
    return out.size();
  };
  const std::size_t peer_at_count = peer();
  state.counters["ours_kept"] = kept;
  state.counters["peer_kept"] = static_cast<double>(peer_at_count);
  // CGAL stops early where dropping a vertex would make the line cross
  // itself (it keeps 0.5% more than redbnd_ on the longer lines).
  if (peer_at_count < std::size_t(kept) || peer_at_count > std::size_t(kept + kept / 100)) {
    state.SkipWithError("CGAL keeps not within 1% of as many vertices as redbnd_");
    return;
  }
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(ours(xy)); }, [&] { benchmark::DoNotOptimize(peer()); },
      n,
      "redbnd_ vs CGAL Polyline_simplification_2 (heavier: keeps topology), stopped at the "
      "same kept count, in memory");
}

// A zig-zag of unit teeth: vertex i at (i, i mod 2).
std::vector<double> zigzag(int n) {
  std::vector<double> xy(2 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) xy[2 * i] = i, xy[2 * i + 1] = i % 2;
  return xy;
}

constexpr int kZigzagPeerLimit = 10000;  // vertices: GEOS recurses per kept vertex

// Douglas-Peucker weeding of a zig-zag at half a tooth's height: every
// vertex stays, and each step finds the farthest vertex (the teeth tie; the
// first one wins) next to the anchor, so the steps scan n, n - 1, ...
// vertices.  GEOS's simplifier takes the same path.
void BM_Zigzag_DP(benchmark::State &state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const auto xy = zigzag(n);
  const double tol = 0.5;
  std::vector<int32_t> keep(static_cast<std::size_t>(n));
  auto weed = [&] {
    int32_t nkeep = 0;
    dweed2_(xy.data(), &n, &tol, keep.data(), &nkeep);
    return nkeep;
  };
  const int32_t ours_kept = weed();
  state.counters["ours_kept"] = ours_kept;
  if (ours_kept != n) {
    state.SkipWithError("the zig-zag lost vertices");
    return;
  }
  if (n > kZigzagPeerLimit) {
    std::vector<double> times;
    for (auto _ : state) {
      const auto t0 = qxbench::Clock::now();
      benchmark::DoNotOptimize(weed());
      times.push_back(std::chrono::duration<double>(qxbench::Clock::now() - t0).count());
      state.SetIterationTime(times.back());
    }
    state.SetItemsProcessed(state.iterations() * n);
    if (!times.empty()) {
      state.counters["ours_ms"] = qxbench::median(times) * 1e3;
      state.counters["ns_per_vertex"] = qxbench::median(times) * 1e9 / n;
    }
    state.SetLabel("dweed2_ alone on a zig-zag (GEOS overflows its stack here), in memory");
    return;
  }
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry *line = to_geos(h, xy);
  const int peer_kept = geos_count(h, line, tol, GEOSSimplify_r);
  state.counters["peer_kept"] = peer_kept;
  if (peer_kept != n) {
    state.SkipWithError("GEOS's zig-zag lost vertices");
  } else {
    qxbench::side_by_side(
        state, [&] { benchmark::DoNotOptimize(weed()); },
        [&] { benchmark::DoNotOptimize(geos_count(h, line, tol, GEOSSimplify_r)); }, n,
        "dweed2_ vs GEOS Douglas-Peucker on a zig-zag (quadratic on both sides), in memory");
    state.counters["ns_per_vertex"] = state.counters["ours_ms"] * 1e6 / n;
  }
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
}

BENCHMARK(BM_Bends_DP)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bends_GEOS)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bends_CGAL)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zigzag_DP)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// ---- building outlines ------------------------------------------------------

namespace {

namespace SR = CGAL::Shape_regularization;

// Rectilinear buildings: a rectangle of 20..60 units whose bottom and top
// sides carry notches and steps of one unit (the tolerance).
std::vector<std::vector<double>> buildings(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> side(20, 60), cut(2, 8), depth(0, 1);
  std::vector<std::vector<double>> out;
  for (int b = 0; b < count; ++b) {
    const double w = side(rng), h = side(rng);
    std::vector<double> xy = {0, 0};
    double x = 0;
    while (x + 12 < w) {  // notches along the bottom
      x += cut(rng);
      const double d = depth(rng) ? 1.0 : -1.0;
      xy.insert(xy.end(), {x, 0, x, d, x + 1, d, x + 1, 0});
      x += 1;
    }
    xy.insert(xy.end(), {w, 0, w, h / 2, w + 1, h / 2, w + 1, h});  // a step on the right
    x = w + 1;
    while (x - 12 > 0) {  // notches along the top
      x -= cut(rng);
      xy.insert(xy.end(), {x, h, x, h + 1, x - 1, h + 1, x - 1, h});
      x -= 1;
    }
    xy.insert(xy.end(), {0, h, 0, 0});
    out.push_back(std::move(xy));
  }
  return out;
}

int64_t simplify_all(const std::vector<std::vector<double>> &rings) {
  int64_t kept = 0;
  const double tol = 1.0;
  const int32_t s = 10;
  for (const auto &r : rings) {
    std::vector<double> xy = r;
    int32_t n = static_cast<int32_t>(xy.size() / 2), nout = 0, st = 0;
    redbld_(xy.data(), &n, &tol, &nout, &s, &st);
    kept += nout;
  }
  return kept;
}

using Rings = std::vector<std::vector<double>>;

// One of our building simplifications of every ring (`ours`, giving the
// points kept) beside a GEOS simplifier of the same polygons at tolerance 1.
template <class Ours, class Simplify>
void simplify_against_geos(benchmark::State &state, const Rings &rings, Ours ours,
                           Simplify simplify, const char *label) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry *> polys;
  for (const auto &r : rings) polys.push_back(to_geos_polygon(h, r));
  int64_t ours_kept = 0, peer_kept = 0;
  qxbench::side_by_side(
      state, [&] { ours_kept = ours(rings); },
      [&] {
        peer_kept = 0;
        for (GEOSGeometry *p : polys) {
          GEOSGeometry *s = simplify(h, p, 1.0);
          peer_kept += GEOSGetNumCoordinates_r(h, s);
          GEOSGeom_destroy_r(h, s);
        }
      },
      static_cast<int64_t>(rings.size()), label);
  state.counters["ours_kept"] = static_cast<double>(ours_kept);
  state.counters["peer_kept"] = static_cast<double>(peer_kept);
  for (GEOSGeometry *p : polys) GEOSGeom_destroy_r(h, p);
  GEOS_finish_r(h);
}

// The same beside CGAL's closed-contour regularisation of the rings' points
// from vertex `first` on (the closing vertex left out: CGAL closes them).
template <class Ours>
void simplify_against_cgal(benchmark::State &state, const Rings &rings, std::size_t first,
                           Ours ours, const char *label) {
  std::vector<std::vector<Kernel::Point_2>> contours;
  for (const auto &r : rings) {
    std::vector<Kernel::Point_2> c;
    for (std::size_t i = 2 * first; i + 3 < r.size(); i += 2) c.emplace_back(r[i], r[i + 1]);
    contours.push_back(std::move(c));
  }
  int64_t ours_kept = 0, peer_kept = 0;
  qxbench::side_by_side(
      state, [&] { ours_kept = ours(rings); },
      [&] {
        peer_kept = 0;
        for (const auto &c : contours) {
          std::vector<Kernel::Point_2> out;
          SR::Contours::regularize_closed_contour(c, std::back_inserter(out));
          peer_kept += static_cast<int64_t>(out.size());
        }
      },
      static_cast<int64_t>(rings.size()), label);
  state.counters["ours_kept"] = static_cast<double>(ours_kept);
  state.counters["peer_kept"] = static_cast<double>(peer_kept);
  std::size_t given = 0;
  for (const auto &c : contours) given += c.size();
  state.counters["peer_given"] = static_cast<double>(given);
}

void BM_Buildings_GEOS(benchmark::State &state) {
  simplify_against_geos(state, buildings(static_cast<int>(state.range(0)), 5), simplify_all,
                        GEOSSimplify_r,
                        "redbld_ vs GEOS Douglas-Peucker on the same buildings (kept counts differ), "
                        "in memory");
}

void BM_Buildings_CGAL(benchmark::State &state) {
  simplify_against_cgal(
      state, buildings(static_cast<int>(state.range(0)), 5), 0, simplify_all,
      "redbld_ vs CGAL closed-contour regularisation (drops no vertices) on the same buildings, "
      "in memory");
}

BENCHMARK(BM_Buildings_GEOS)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Buildings_CGAL)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// ---- polygon join -------------------------------------------------------------

namespace {

// Pairs of clockwise rectangles 1 unit apart, side by side.
struct Pair {
  std::vector<double> a, b;
};
std::vector<Pair> building_pairs(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> side(10, 40), shift(-3, 3);
  std::vector<Pair> out;
  for (int i = 0; i < count; ++i) {
    const double w = side(rng), h = side(rng), w2 = side(rng), h2 = side(rng) * 0.5 + 2;
    const double y0 = std::max(0.0, h / 2 - h2 / 2 + shift(rng));
    out.push_back({{0, 0, 0, h, w, h, w, 0, 0, 0},
                   {w + 1, y0, w + 1, y0 + h2, w + 1 + w2, y0 + h2, w + 1 + w2, y0, w + 1, y0}});
  }
  return out;
}

int join_all(const std::vector<Pair> &pairs, double d) {
  int joined_count = 0;
  const int32_t four = 4, five = 5, mode = 0, zero = 0;
  const double half = d / 2, window[4] = {-1e9, -1e9, 1e9, 1e9}, number = 0;
  const int32_t desc[5] = {1, 4, 2, -1, 4};
  const char value[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  int32_t pieceidx[8];
  double piecexy[64];
  for (const Pair &p : pairs) {
    int32_t r1 = 0, r2 = 0, b1 = 0, b2 = 0, work = 0, boxes = 0, st = 0;
    memcre_(&r1, &four, &st);
    memcre_(&r2, &four, &st);
    memcre_(&b1, &five, &st);
    memcre_(&b2, &five, &st);
    for (int32_t i = 1; i <= 5; ++i) {
      memput_(&r1, &i, &p.a[2 * i - 2]);
      memput_(&r2, &i, &p.b[2 * i - 2]);
    }
    int32_t nb1 = 0, nb2 = 0, np1 = 5;
    blnkt1_(&r1, &five, &half, &b1, window, &nb1, &st);
    blnkt1_(&r2, &five, &half, &b2, window, &nb2, &st);
    double box1[4] = {p.a[0], p.a[1], p.a[4], p.a[5]};
    const double box2[4] = {p.b[0], p.b[1], p.b[4], p.b[5]};
    int32_t joined = 0, npieces = 0, poly1 = 2, poly2 = 3, npoly = 0;
    pljoin_(&mode, &zero, nullptr, &zero, &zero, nullptr, &boxes, &npoly, &joined, &r1, &poly1,
            &np1, box1, &r2, &poly2, &five, box2, &d, &npieces, pieceidx, piecexy, &zero, value,
            &number, &zero, value, desc, &r1, &b1, &b2, &work, &nb1, &nb2, &st, 8, 8);
    joined_count += joined != 0;
    for (int32_t h : {r1, r2, b1, b2}) memdel_(&h);
  }
  return joined_count;
}

void BM_Join_GEOS(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  const auto pairs = building_pairs(count, 3);
  const double d = 1.5;
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<std::pair<GEOSGeometry *, GEOSGeometry *>> geoms;
  for (const Pair &p : pairs) geoms.emplace_back(to_geos_polygon(h, p.a), to_geos_polygon(h, p.b));
  int ours_joined = 0, peer_joined = 0;
  qxbench::side_by_side(
      state, [&] { ours_joined = join_all(pairs, d); },
      [&] {
        peer_joined = 0;
        for (auto &[a, b] : geoms) {
          GEOSGeometry *ga = GEOSBuffer_r(h, a, d / 2, 1), *gb = GEOSBuffer_r(h, b, d / 2, 1);
          GEOSGeometry *u = GEOSUnion_r(h, ga, gb);
          GEOSGeometry *c = GEOSBuffer_r(h, u, -d / 2, 1);
          peer_joined += GEOSGetNumGeometries_r(h, c) == 1;
          for (GEOSGeometry *g : {ga, gb, u, c}) GEOSGeom_destroy_r(h, g);
        }
      },
      count, "pljoin_ (with both blankets) vs GEOS closing (buffer d/2, union, buffer -d/2)");
  state.counters["ours_joined"] = ours_joined;
  state.counters["peer_joined"] = peer_joined;
  for (auto &[a, b] : geoms) {
    GEOSGeom_destroy_r(h, a);
    GEOSGeom_destroy_r(h, b);
  }
  GEOS_finish_r(h);
}

BENCHMARK(BM_Join_GEOS)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// ---- building outlines, second form -----------------------------------------

namespace {

// The buildings as building rings: the seam point in the middle of the
// closing edge.
std::vector<std::vector<double>> building_rings(int count, unsigned seed) {
  auto rings = buildings(count, seed);
  for (auto &r : rings) {
    const std::size_t n = r.size() / 2;
    const double sx = (r[2] + r[2 * n - 4]) / 2, sy = (r[3] + r[2 * n - 3]) / 2;
    r[0] = r[2 * n - 2] = sx;
    r[1] = r[2 * n - 1] = sy;
  }
  return rings;
}

int64_t second_form_all(const std::vector<std::vector<double>> &rings) {
  int64_t kept = 0;
  const double tol = 1.0, minarea = 0.0;
  const int32_t mem = 0, ncons = 0;
  for (const auto &r : rings) {
    std::vector<double> xy = r;
    const int32_t n = static_cast<int32_t>(xy.size() / 2);
    int32_t nout = 0, st = 0;
    redotg_(xy.data(), &n, &tol, &minarea, &nout, &mem, &ncons, &st);
    kept += nout;
  }
  return kept;
}

void BM_SecondForm_GEOS(benchmark::State &state) {
  simplify_against_geos(
      state, building_rings(static_cast<int>(state.range(0)), 9), second_form_all,
      GEOSTopologyPreserveSimplify_r,
      "redotg_ vs GEOS TopologyPreserveSimplify on the same buildings (kept counts differ), "
      "in memory");
}

void BM_SecondForm_CGAL(benchmark::State &state) {
  simplify_against_cgal(
      state, building_rings(static_cast<int>(state.range(0)), 9), 1, second_form_all,
      "redotg_ vs CGAL closed-contour regularisation (drops no vertices) on the same buildings, "
      "in memory");
}

BENCHMARK(BM_SecondForm_GEOS)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondForm_CGAL)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
