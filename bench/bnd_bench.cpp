// The extent of a coverage's arcs (boxarc_) over a single-precision ARC
// file of 1,000,000 vertices in 10,000 arcs, side by side with plain code
// doing the same job: a buffered read of the same file's bytes
// (bench_support's PlainFile, a 1 MiB buffer) and the minima and maxima of
// the same vertices, as the file holds them (4-byte floats), in a plain
// loop; and with GEOS computing the envelopes of the same lines held in
// memory.  The boxes are compared before timing.  Both run warm.  Aim: at
// least half the speed of the plain read (ratio = plain / ours above 0.5);
// boxarc_ also checks every frame of the file when it opens it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
  std::vector<float> stored;               // every vertex as the file holds it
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
    for (double v : xy) c.stored.push_back(static_cast<float>(v));
    c.lines.push_back(std::move(xy));
  }
  arcclsC(h);
  return c;
}

// The plain side: the file's bytes read, and the box of the stored
// vertices in a plain loop.
void plain_box(const Coverage &c, std::vector<char> &buffer, double *box) {
  auto f = qxbench::PlainFile::open(c.arc_file);
  while (f.read(buffer.data(), buffer.size()) == buffer.size()) {
  }
  benchmark::DoNotOptimize(buffer.data());
  float b[4] = {c.stored[0], c.stored[1], c.stored[0], c.stored[1]};
  for (std::size_t i = 0; i < c.stored.size(); i += 2) {
    b[0] = std::min(b[0], c.stored[i]);
    b[1] = std::min(b[1], c.stored[i + 1]);
    b[2] = std::max(b[2], c.stored[i]);
    b[3] = std::max(b[3], c.stored[i + 1]);
  }
  for (int k = 0; k < 4; ++k) box[k] = b[k];
}

void BM_BoxarcBesidePlainRead(benchmark::State &state) {
  const Coverage &c = coverage(static_cast<int>(state.range(0)));
  std::vector<char> buffer(std::size_t(1) << 20);
  double ours[4], plain[4];
  if (boxarcC(c.dir.c_str(), ours) != 0 || (plain_box(c, buffer, plain), !std::equal(ours, ours + 4, plain))) {
    std::fprintf(stderr, "boxarc_ and the plain loop disagree\n");
    std::abort();
  }
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(boxarcC(c.dir.c_str(), ours)); },
      [&] { plain_box(c, buffer, plain); }, int64_t(kArcs) * kVertices,
      std::string("boxarc_ vs a plain read of the ARC file and a plain min/max loop, warm, ") +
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
