// cntvrt_ on a polygon coverage of 100,000 polygons of 20 arcs each
// (1,000,010 arcs of 2 vertices, each shared by two neighbouring polygons),
// side by side with a plain sequential read of the same ARC and PAL files
// (arcrd_ over every arc, palrd_ over every polygon).  The coverage is made
// once and the count items added before the timing, so every timed run
// rewrites the counts of an existing table; warm, on tmpfs.  The ratio is
// peer time / ours (aim: above 0.5).
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/tavo_workspace.hpp"
#include "featurefiles/palrec.hpp"
#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/tabledb.h"

namespace {

constexpr int32_t kPolygons = 100'000;
constexpr int32_t kArcsPerPolygon = 20;
constexpr int32_t kStep = 10;  // polygon p lists arcs kStep * p + 1 .. + 20
constexpr int32_t kArcs = kStep * kPolygons + (kArcsPerPolygon - kStep);
constexpr int32_t kRead = 1, kOwn = 1, kKeep = 1;

struct Coverage : qxbench::TavoWorkspace {
  std::string cover;
  Coverage() : TavoWorkspace("tavo") {
    cover = std::filesystem::path(tavo).parent_path().string() + "/cnt";
    std::filesystem::create_directories(cover);
    char tic[QXB_PATH_BUFFER];
    anameC(cover.c_str(), tic, 3);
    std::ofstream(tic).put('\0');
    int32_t h = 0, st = 0;
    arccre_(&h, cover.data(), &kKeep, &kOwn, &st, cover.size());
    std::array<double, 7> arc{};
    const int32_t head[6] = {0, 1, 2, 0, 0, 2};
    std::memcpy(arc.data(), head, sizeof head);
    for (int32_t a = 1; a <= kArcs; ++a) {
      arc[3] = a;
      arc[5] = a + 1.0;
      int32_t n = 0;
      arcwt_(&h, &n, arc.data());
    }
    arccls_(&h);
    palcre_(&h, cover.data(), &kKeep, &kOwn, &st, cover.size());
    std::vector<char> pal(36 + 12 * kArcsPerPolygon, '\0');
    const int32_t count = kArcsPerPolygon;
    std::memcpy(pal.data() + 32, &count, 4);
    for (int32_t p = 0; p < kPolygons; ++p) {
      for (int32_t k = 0; k < kArcsPerPolygon; ++k) {
        const int32_t a = kStep * p + k + 1;
        std::memcpy(pal.data() + 36 + 12 * k, &a, 4);
      }
      int32_t n = 0;
      palwt_(&h, &n, pal.data());
    }
    palcls_(&h);
    const int32_t cls = 3, templ = 0;
    int32_t ch = 0;
    const char sub = ' ';
    tavcat_(&ch, cover.data(), &cls, &sub, &templ, &st, cover.size(), 1);
    std::vector<char> rec(64, '\0');
    for (int32_t r = 1; r <= kPolygons; ++r) tavput_(&ch, &r, rec.data(), &st);
    tavcls_(&ch);
    cntvrtC(cover.c_str(), &cls);  // adds the items
  }
};

Coverage &coverage() {
  static Coverage c;
  return c;
}

void read_files(const std::string &cover) {
  int32_t h = 0, st = 0;
  arcopn_(&h, cover.data(), &kRead, &kOwn, &st, cover.size());
  std::array<double, 16> arc{};
  int64_t vertices = 0;
  for (;;) {
    int32_t n = 0;
    arcrd_(&h, &n, arc.data(), &st);
    if (st != 0) break;
    int32_t v = 0;
    std::memcpy(&v, reinterpret_cast<char *>(arc.data()) + 20, 4);
    vertices += v;
  }
  arccls_(&h);
  palopn_(&h, cover.data(), &kRead, &kOwn, &st, cover.size());
  for (;;) {
    int32_t n = 0;
    palrd_(&h, &n, &PALREC, &st);
    if (st != 0) break;
    vertices += PALREC.count;
  }
  palcls_(&h);
  benchmark::DoNotOptimize(vertices);
}

void CountVertices(benchmark::State &state) {
  Coverage &c = coverage();
  const int32_t cls = 3;
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(cntvrtC(c.cover.c_str(), &cls)); },
      [&] { read_files(c.cover); }, kPolygons,
      "cntvrt_ on 100,000 polygons of 20 arcs vs a sequential read of the ARC and PAL files, "
      "warm (tmpfs)");
}

BENCHMARK(CountVertices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
