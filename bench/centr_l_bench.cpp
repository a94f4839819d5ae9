// centr_l side by side with CGAL's interior straight skeleton on the same
// corridors: 1,000, 10,000 and 100,000 casing lines, as parallel corridors
// (gently bent pairs of lines 0.8 maxw apart) and as a grid of crossings
// (the outlines of the blocks between streets 0.8 maxw wide).
//
// The peer does not run at every size (kCorridorPeerLimit, kGridPeerLimit).
// The corridors' skeletons take about 9 ms each (4.5 s a run at 1,000
// lines, 45 s at 10,000), so 100,000 lines time our side alone.  The grid's
// peer stops at 1,000 blocks: CGAL's skeleton of the one street polygon
// grows quadratically with its holes (1.2 s at 250 blocks, 5 s at 500, 24 s
// at 1,000, 100 s at 2,000 on the benchmark machine; our side takes 24 ms
// at 1,000 and 98 ms at 4,000), so 10,000 blocks would take about forty
// minutes a run.  The rows beyond a limit time our side alone and say so in
// their label.
//
// CGAL is given the corridor polygons: one polygon per corridor of the
// parallel set, and for the grid one polygon with the blocks as holes.  The
// ratio is CGAL time / ours (medians, above 1: we are faster).  For the
// parallel corridors the quality counter `axis_dev_maxw` is the largest
// distance, in units of maxw, of our centerline vertices from the
// skeleton's bisectors (vertices within maxw of a corridor's ends, where
// the skeleton forks to the corners, are left out).
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/create_straight_skeleton_2.h>
#include <CGAL/create_straight_skeleton_from_polygon_with_holes_2.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxfeat/centerline.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = K::Point_2;
using Polygon = CGAL::Polygon_2<K>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<K>;

constexpr double kMaxw = 10.0;
constexpr double kMinw = 1.0;
constexpr double kGap = 8.0;       // corridor width: 0.8 maxw
constexpr double kLength = 200.0;  // corridor length
constexpr double kStep = 10.0;     // vertex spacing along a casing line
constexpr double kPitch = 30.0;    // corridor to corridor
constexpr double kBlock = 32.0;    // side of a block of the grid

using Line = std::vector<double>;  // interleaved x, y

double bend(double y) {
  return 5.0 * std::sin(y / 40.0);
}

// n lines as n / 2 corridors in a square arrangement of columns and rows.
std::vector<Line> corridors(int n) {
  const int pairs = n / 2;
  const int cols = std::max(1, static_cast<int>(std::sqrt(pairs * kLength / kPitch)));
  std::vector<Line> out;
  for (int k = 0; k < pairs; ++k) {
    const double x0 = (k % cols) * kPitch, y0 = (k / cols) * (kLength + kPitch);
    Line a, b;
    for (double y = 0; y <= kLength; y += kStep) {
      a.insert(a.end(), {x0 + bend(y), y0 + y});
      b.insert(b.end(), {x0 + kGap + bend(y), y0 + y});
    }
    out.push_back(std::move(a));
    out.push_back(std::move(b));
  }
  return out;
}

// n closed block outlines of a square grid of streets.
std::vector<Line> grid(int n) {
  const int side = std::max(1, static_cast<int>(std::sqrt(double(n))));
  std::vector<Line> out;
  for (int k = 0; k < n; ++k) {
    const double x = (k % side) * (kBlock + kGap), y = (k / side) * (kBlock + kGap);
    out.push_back({x, y, x + kBlock, y, x + kBlock, y + kBlock, x, y + kBlock, x, y});
  }
  return out;
}

struct Output {
  ClnLine **center = nullptr, **aux = nullptr, **regions = nullptr;
  int32_t ncenter = 0, naux = 0, nregions = 0;
  void release() {
    auto drop = [](ClnLine **a, int32_t n) {
      for (int32_t i = 0; i < n; ++i)
        if (a[i]) std::free(a[i]->xy), std::free(a[i]);
      std::free(a);
    };
    drop(center, ncenter), drop(aux, naux), drop(regions, nregions);
    *this = Output{};
  }
};

// Our side: the lines as a host would hand them over (centr_l consumes them).
void ours(const std::vector<Line> &lines, Output &out) {
  const int32_t n = static_cast<int32_t>(lines.size());
  auto **a = static_cast<ClnLine **>(std::malloc(sizeof(ClnLine *) * n));
  for (int32_t i = 0; i < n; ++i) {
    auto *l = static_cast<ClnLine *>(std::malloc(sizeof(ClnLine)));
    const int32_t m = static_cast<int32_t>(lines[i].size() / 2);
    l->xy = static_cast<double *>(std::malloc(sizeof(double) * 2 * m));
    std::copy(lines[i].begin(), lines[i].end(), l->xy);
    l->n = l->capacity = m;
    l->id_a = l->id_b = 0;
    a[i] = l;
  }
  out.release();
  // The progress lines go to standard output; keep them out of the report.
  std::fflush(stdout);
  const int saved = ::dup(1), nul = ::open("/dev/null", O_WRONLY);
  ::dup2(nul, 1);
  ::close(nul);
  const int32_t s = centr_l(kMaxw, kMinw, a, n, &out.center, &out.ncenter, &out.aux, &out.naux,
                            &out.regions, &out.nregions);
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  if (s != 0) std::abort();
}

Polygon ring(const std::vector<Point> &pts) {
  Polygon p(pts.begin(), pts.end());
  if (p.is_clockwise_oriented()) p.reverse_orientation();
  return p;
}

std::vector<Polygon> corridor_polygons(const std::vector<Line> &lines) {
  std::vector<Polygon> out;
  for (std::size_t k = 0; k + 1 < lines.size(); k += 2) {
    std::vector<Point> pts;
    const Line &a = lines[k], &b = lines[k + 1];
    for (std::size_t i = 0; i < a.size(); i += 2) pts.emplace_back(a[i], a[i + 1]);
    for (std::size_t i = b.size(); i >= 2; i -= 2) pts.emplace_back(b[i - 2], b[i - 1]);
    out.push_back(ring(pts));
  }
  return out;
}

PolygonWithHoles street_polygon(const std::vector<Line> &blocks) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Line &b : blocks)
    for (std::size_t i = 0; i < b.size(); i += 2) {
      x0 = std::min(x0, b[i]), x1 = std::max(x1, b[i]);
      y0 = std::min(y0, b[i + 1]), y1 = std::max(y1, b[i + 1]);
    }
  const double m = kGap / 2;
  PolygonWithHoles p(
      ring({{x0 - m, y0 - m}, {x1 + m, y0 - m}, {x1 + m, y1 + m}, {x0 - m, y1 + m}}));
  for (const Line &b : blocks) {
    std::vector<Point> pts;
    for (std::size_t i = 0; i + 2 < b.size(); i += 2) pts.emplace_back(b[i], b[i + 1]);
    Polygon h = ring(pts);
    h.reverse_orientation();
    p.add_hole(h);
  }
  return p;
}

double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Largest distance of our centerline vertices from the skeleton bisectors of
// their corridor, in units of maxw.
double axis_deviation(const std::vector<Line> &lines, const Output &out) {
  using Segment = std::array<double, 4>;
  const std::vector<Polygon> polys = corridor_polygons(lines);
  std::vector<std::vector<Segment>> axes(polys.size());
  for (std::size_t k = 0; k < polys.size(); ++k) {
    auto ss = CGAL::create_interior_straight_skeleton_2(polys[k].vertices_begin(),
                                                        polys[k].vertices_end(), K());
    for (auto h = ss->halfedges_begin(); h != ss->halfedges_end(); ++h) {
      if (!h->is_bisector()) continue;
      const Point a = h->opposite()->vertex()->point(), b = h->vertex()->point();
      axes[k].push_back({a.x(), a.y(), b.x(), b.y()});
    }
  }
  double worst = 0;
  for (int32_t c = 0; c < out.ncenter; ++c) {
    const ClnLine *l = out.center[c];
    const int32_t k = l->id_b / 2;  // the corridor of its left casing line
    if (k < 0 || static_cast<std::size_t>(k) >= axes.size()) continue;
    const double ybottom = lines[2 * k][1], ytop = ybottom + kLength;
    for (int32_t i = 0; i < l->n; ++i) {
      const double x = l->xy[2 * i], y = l->xy[2 * i + 1];
      if (y < ybottom + kMaxw || y > ytop - kMaxw) continue;
      double best = 1e300;
      for (const Segment &g : axes[k])
        best = std::min(best, segment_distance(x, y, g[0], g[1], g[2], g[3]));
      worst = std::max(worst, best);
    }
  }
  return worst / kMaxw;
}

// Times our side alone, for the sizes the peer cannot reach in minutes.
void ours_alone(benchmark::State &state, const std::vector<Line> &lines, Output &out,
                const char *label) {
  for (auto _ : state) {
    const auto t0 = qxbench::Clock::now();
    ours(lines, out);
    state.SetIterationTime(std::chrono::duration<double>(qxbench::Clock::now() - t0).count());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
  state.SetLabel(label);
}

constexpr int kCorridorPeerLimit = 10000;  // lines; see the head of the file
constexpr int kGridPeerLimit = 1000;       // blocks

void BM_CorridorsAgainstCGAL(benchmark::State &state) {
  const std::vector<Line> lines = corridors(static_cast<int>(state.range(0)));
  Output out;
  if (state.range(0) > kCorridorPeerLimit) {
    ours_alone(state, lines, out,
               "centr_l alone: CGAL's skeletons of the corridors take 9 ms each and are run up "
               "to 10,000 lines only, warm");
    state.counters["centerlines"] = out.ncenter;
    out.release();
    return;
  }
  const std::vector<Polygon> polys = corridor_polygons(lines);
  std::size_t skeleton_vertices = 0;
  qxbench::side_by_side(
      state, [&] { ours(lines, out); },
      [&] {
        skeleton_vertices = 0;
        for (const Polygon &p : polys) {
          auto ss =
              CGAL::create_interior_straight_skeleton_2(p.vertices_begin(), p.vertices_end(), K());
          skeleton_vertices += ss->size_of_vertices();
        }
      },
      static_cast<int64_t>(lines.size()),
      "centr_l against CGAL's interior straight skeleton of each corridor, warm");
  state.counters["centerlines"] = out.ncenter;
  state.counters["skeleton_vertices"] = static_cast<double>(skeleton_vertices);
  state.counters["axis_dev_maxw"] = axis_deviation(lines, out);
  out.release();
}
BENCHMARK(BM_CorridorsAgainstCGAL)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_GridAgainstCGAL(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Line> blocks = grid(n);
  Output out;
  if (n > kGridPeerLimit) {
    ours_alone(state, blocks, out,
               "centr_l alone: CGAL's skeleton of the street polygon is quadratic in its holes "
               "and is run up to 1,000 blocks only, warm");
  } else {
    const PolygonWithHoles streets = street_polygon(blocks);
    qxbench::side_by_side(
        state, [&] { ours(blocks, out); },
        [&] {
          auto ss = CGAL::create_interior_straight_skeleton_2(streets, K());
          benchmark::DoNotOptimize(ss);
        },
        n, "centr_l against CGAL's interior straight skeleton of the street polygon, warm");
  }
  state.counters["centerlines"] = out.ncenter;
  state.counters["regions"] = out.nregions;
  out.release();
}
BENCHMARK(BM_GridAgainstCGAL)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
