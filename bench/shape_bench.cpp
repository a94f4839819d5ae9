// Writing and reading polygon shapefiles: polygons of 50 to 5,000 vertices
// put as chains of ARC records and read back piece by piece, side by side
// with shapelib's SHPWriteObject / SHPReadObject on the same polygons,
// alternating which side runs first, on tmpfs and on the disk file system.
// The polygon count is QX_SHAPE_BENCH_POLYGONS (10,000 when unset: about
// 400 MB a file, so that both sides' files stay in the page cache); the
// files lie in temporary directories removed at exit.  Warm: each file is
// read after it was written.  ratio = shapelib time / ours.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxfeat/exchange.h"

#ifdef QX_BENCH_SHAPELIB
#include <shapefil.h>
#endif

namespace {

constexpr int kMinVertices = 50;
constexpr int kMaxVertices = 5000;
constexpr int kArcPoints = 500;  // vertices of one ARC record

int polygon_count() {
  const char *v = std::getenv("QX_SHAPE_BENCH_POLYGONS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 10000;
}

// The vertex counts, the same for both sides.
const std::vector<int> &vertex_counts() {
  static const std::vector<int> counts = [] {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> d(kMinVertices, kMaxVertices);
    std::vector<int> c(static_cast<std::size_t>(polygon_count()));
    for (int &x : c) x = d(rng);
    return c;
  }();
  return counts;
}

int64_t total_vertices() {
  int64_t t = 0;
  for (int c : vertex_counts()) t += c;
  return t;
}

// A clockwise ring of n vertices (the last repeats the first) around the
// polygon's own centre, as interleaved x, y and as separate arrays.
struct Ring {
  std::vector<double> xy, x, y;
  void make(int k, int n) {
    xy.resize(std::size_t(n) * 2);
    x.resize(std::size_t(n));
    y.resize(std::size_t(n));
    // Clockwise along the sides of a square, so that making the ring costs
    // little beside the work measured.
    const double cx = (k % 1000) * 100.0, cy = (k / 1000) * 100.0, step = 4.0 / (n - 1);
    for (int i = 0; i < n - 1; ++i) {
      const double t = i * step;
      const int side = static_cast<int>(t);
      const double f = t - side;
      const double px = side == 0 ? 0 : side == 1 ? f : side == 2 ? 1 : 1 - f;
      const double py = side == 0 ? f : side == 1 ? 1 : side == 2 ? 1 - f : 0;
      x[std::size_t(i)] = cx + 40 * px;
      y[std::size_t(i)] = cy + 40 * py;
    }
    x[std::size_t(n - 1)] = x[0];
    y[std::size_t(n - 1)] = y[0];
    for (int i = 0; i < n; ++i) {
      xy[std::size_t(i) * 2] = x[std::size_t(i)];
      xy[std::size_t(i) * 2 + 1] = y[std::size_t(i)];
    }
  }
};

std::string qx_path(int place) {
  return qxbench::bench_dir(place) + "/qx.shp";
}
std::string sl_path(int place) {
  return qxbench::bench_dir(place) + "/sl.shp";
}

void qx_write(int place) {
  const std::string path = qx_path(place);
  std::filesystem::remove(path);
  std::filesystem::remove(qxbench::bench_dir(place) + "/qx.shx");
  int32_t unit = 0, st = 0, type = 5, unused = 0;
  shpcre_(&unit, path.data(), &type, &unused, &unused, &unused, &st, path.size());
  if (st != 0) std::abort();
  Ring r;
  std::vector<int32_t> arc(6 + kArcPoints * 4);
  const auto &counts = vertex_counts();
  for (std::size_t k = 0; k < counts.size(); ++k) {
    const int n = counts[k];
    r.make(static_cast<int>(k), n);
    int32_t ring = 1;
    // Arcs of at most 500 vertices sharing their end vertices.
    for (int from = 0; from < n - 1; from += kArcPoints - 1) {
      const int m = std::min(kArcPoints, n - from);
      arc[5] = m;
      std::memcpy(arc.data() + 6, r.xy.data() + std::size_t(from) * 2, std::size_t(m) * 16);
      shp5putgeo_(&unit, &ring, arc.data(), &st);
    }
    shp5wrtgeo_(&unit, &st);
    if (st != 0) std::abort();
  }
  shpcls_(&unit);
}

int64_t qx_read(int place) {
  const std::string path = qx_path(place);
  int32_t unit = 0, st = 0, mode = 1, type = 0, fields = 0;
  double extent[4];
  std::vector<char> names(255 * 16);
  std::vector<int32_t> desc(255 * 5);
  shpopn_(&unit, path.data(), &mode, &type, extent, &fields, names.data(), desc.data(), &st,
          path.size(), 16);
  if (st != 0) std::abort();
  int32_t n = 0;
  shpcnt_(&unit, &n);
  std::vector<int32_t> arc(6 + kArcPoints * 4);
  int64_t vertices = 0;
  double sum = 0;
  for (int32_t rec = 1; rec <= n; ++rec) {
    int32_t r = rec, count = 0;
    double box[4];
    shpseek_(&unit, &r, box, &count, &st);
    for (int32_t i = 0; i < count; ++i) {
      int32_t c = 0;
      shp5getgeo_(&unit, &c, arc.data(), &st);
      vertices += arc[5];
      double x;
      std::memcpy(&x, arc.data() + 6, 8);
      sum += x;
    }
  }
  benchmark::DoNotOptimize(sum);
  shpcls_(&unit);
  return vertices;
}

#ifdef QX_BENCH_SHAPELIB
void sl_write(int place) {
  SHPHandle h = SHPCreate(sl_path(place).c_str(), SHPT_POLYGON);
  if (h == nullptr) std::abort();
  Ring r;
  const auto &counts = vertex_counts();
  for (std::size_t k = 0; k < counts.size(); ++k) {
    const int n = counts[k];
    r.make(static_cast<int>(k), n);
    SHPObject *o = SHPCreateSimpleObject(SHPT_POLYGON, n, r.x.data(), r.y.data(), nullptr);
    SHPWriteObject(h, -1, o);
    SHPDestroyObject(o);
  }
  SHPClose(h);
}

int64_t sl_read(int place) {
  SHPHandle h = SHPOpen(sl_path(place).c_str(), "rb");
  if (h == nullptr) std::abort();
  int n = 0, type = 0;
  SHPGetInfo(h, &n, &type, nullptr, nullptr);
  int64_t vertices = 0;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    SHPObject *o = SHPReadObject(h, i);
    vertices += o->nVertices;
    sum += o->padfX[0];
    SHPDestroyObject(o);
  }
  benchmark::DoNotOptimize(sum);
  SHPClose(h);
  return vertices;
}
#endif

void report(benchmark::State &state, int64_t vertices) {
  state.counters["vertices/s"] = benchmark::Counter(double(vertices), benchmark::Counter::kIsRate);
  state.counters["polygons"] = double(vertex_counts().size());
}

void BM_QxWritePolygons(benchmark::State &state) {
  for (auto _ : state) qx_write(qxbench::kTmpfs);
  report(state, total_vertices());
}
BENCHMARK(BM_QxWritePolygons)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QxReadPolygons(benchmark::State &state) {
  qx_write(qxbench::kTmpfs);
  int64_t v = 0;
  for (auto _ : state) v = qx_read(qxbench::kTmpfs);
  report(state, v);
}
BENCHMARK(BM_QxReadPolygons)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QX_BENCH_SHAPELIB
void BM_WriteAgainstShapelib(benchmark::State &state) {
  const int place = int(state.range(0));
  vertex_counts();
  qxbench::side_by_side(
      state, [&] { qx_write(place); }, [&] { sl_write(place); }, int64_t(vertex_counts().size()),
      std::string("polygon shapefile write against shapelib, ") + qxbench::place_name(place) + ", warm");
}
BENCHMARK(BM_WriteAgainstShapelib)->Apply(qxbench::on_both_places)->Iterations(4);

void BM_ReadAgainstShapelib(benchmark::State &state) {
  const int place = int(state.range(0));
  qx_write(place);
  sl_write(place);
  int64_t ours = 0, theirs = 0;
  qxbench::side_by_side(
      state, [&] { ours = qx_read(place); }, [&] { theirs = sl_read(place); }, int64_t(vertex_counts().size()),
      std::string("polygon shapefile read against shapelib, ") + qxbench::place_name(place) + ", warm");
  // Our pieces share their end vertices, one more per extra piece: compare
  // the polygon totals loosely, as a guard that both read everything.
  if (ours < theirs) state.SkipWithError("fewer vertices read than shapelib");
}
BENCHMARK(BM_ReadAgainstShapelib)->Apply(qxbench::on_both_places)->Iterations(4);
#endif

}  // namespace
