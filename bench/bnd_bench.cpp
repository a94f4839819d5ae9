// The extent of a coverage's arcs (boxarc_) over an ARC file of 1,000,000
// vertices in 10,000 arcs, side by side with a plain buffered read of the
// same file's bytes (the floor for reading the file at all) and with GEOS
// computing the envelopes of the same lines held in memory.  Both run warm.
// Aim: within 1.5x of the plain read (ratio = plain / ours above 0.67).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"

#ifdef QX_BENCH_GEOS
#include "bench/geos_lines.hpp"
#endif

namespace {

constexpr int kArcs = 10000;
constexpr int kVertices = 100;  // per arc: 1,000,000 in all

struct Coverage {
  std::string dir;
  std::string arc_file;
  std::vector<std::vector<double>> lines;  // the same lines in memory
};

// A single-precision coverage with the arcs, made once per place.
const Coverage &coverage(int place) {
  static Coverage made[2];
  Coverage &c = made[place];
  if (!c.dir.empty()) return c;
  featinitC();
  c.dir = qxbench::bench_dir(place) + "/arcs";
  std::filesystem::create_directories(c.dir);
  char path[QXB_PATH_BUFFER];
  anameC(c.dir.c_str(), path, 3);
  std::ofstream(path).put('\0');
  anameC(c.dir.c_str(), path, 1);
  c.arc_file = path;
  const int32_t h = arccreC(c.dir.c_str(), 1, 1);
  std::vector<char> rec(24 + 16 * kVertices);
  for (int a = 0; a < kArcs; ++a) {
    std::vector<double> xy(2 * kVertices);
    for (int v = 0; v < kVertices; ++v) {
      xy[2 * v] = a * 1.5 + v * 0.25;
      xy[2 * v + 1] = (a % 97) * 3.0 - v * 0.5;
    }
    const int32_t head[6] = {a + 1, a + 1, a + 2, 0, 0, kVertices};
    std::memcpy(rec.data(), head, sizeof head);
    std::memcpy(rec.data() + 24, xy.data(), xy.size() * sizeof(double));
    int32_t recno = 0;
    arcwtC(h, &recno, rec.data());
    c.lines.push_back(std::move(xy));
  }
  arcclsC(h);
  return c;
}

void BM_BoxarcBesidePlainRead(benchmark::State &state) {
  const Coverage &c = coverage(static_cast<int>(state.range(0)));
  std::vector<char> buffer(std::size_t(1) << 20);
  double box[4];
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(boxarcC(c.dir.c_str(), box)); },
      [&] {
        auto f = qxbench::PlainFile::open(c.arc_file);
        while (f.read(buffer.data(), buffer.size()) == buffer.size()) {
        }
        benchmark::DoNotOptimize(buffer.data());
      },
      int64_t(kArcs) * kVertices,
      std::string("boxarc_ vs plain read of the ARC file, warm, ") +
          qxbench::place_name(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_BoxarcBesidePlainRead)->Apply(qxbench::on_both_places);

#ifdef QX_BENCH_GEOS
void BM_BoxarcBesideGeosEnvelopes(benchmark::State &state) {
  const Coverage &c = coverage(static_cast<int>(state.range(0)));
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry *> geoms;
  for (const auto &xy : c.lines) geoms.push_back(qxbench::to_geos(h, xy));
  double box[4];
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(boxarcC(c.dir.c_str(), box)); },
      [&] {
        double b[4] = {1e300, 1e300, -1e300, -1e300};
        for (GEOSGeometry *g : geoms) {
          GEOSGeometry *env = GEOSEnvelope_r(h, g);
          double x0, y0, x1, y1;
          GEOSGeom_getXMin_r(h, env, &x0);
          GEOSGeom_getYMin_r(h, env, &y0);
          GEOSGeom_getXMax_r(h, env, &x1);
          GEOSGeom_getYMax_r(h, env, &y1);
          b[0] = std::min(b[0], x0);
          b[1] = std::min(b[1], y0);
          b[2] = std::max(b[2], x1);
          b[3] = std::max(b[3], y1);
          GEOSGeom_destroy_r(h, env);
        }
        benchmark::DoNotOptimize(b);
      },
      int64_t(kArcs) * kVertices,
      std::string("boxarc_ from the file vs GEOS envelopes in memory, warm, ") +
          qxbench::place_name(static_cast<int>(state.range(0))));
  for (GEOSGeometry *g : geoms) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}
BENCHMARK(BM_BoxarcBesideGeosEnvelopes)->Apply(qxbench::on_both_places);
#endif

}  // namespace
