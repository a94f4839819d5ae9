// Lines of 10 to 2,000 vertices written with putlin_ and read back with
// getlin_ through the one-coverage host routines (a double-precision
// coverage, lines split into ARC records of at most 500 vertices), beside
// shapelib writing the same polylines with SHPWriteObject and reading them
// with SHPReadObject.  Warm: every file is read after it was written, from
// the page cache; on tmpfs and on the disk file system.  ratio = shapelib
// time / ours.
//
// The line count is QX_ONECOV_LINES (default 10,000, about 160 MB per side;
// the full comparison of 1,000,000 lines writes about 16 GB per side).
// Each side gets the vertices in its own form, prepared beforehand:
// interleaved pairs for putlin_, separate x and y arrays for shapelib.
#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"

namespace {

constexpr int kDefaultLines = 10'000;
constexpr int kFewest = 10, kMost = 2000;  // vertices of a line
constexpr int kRoom = 2 * 520;             // getlin_'s room: any record putlin_ writes

int lines_count() {
  const char *v = std::getenv("QX_ONECOV_LINES");
  const int n = v != nullptr ? std::atoi(v) : 0;
  return n > 0 ? n : kDefaultLines;
}

struct Lines {
  std::vector<int32_t> counts;
  std::vector<double> xy;   // every line's pairs, one after another
  std::vector<double> x, y; // the same, apart
};

const Lines &lines() {
  static const Lines l = [] {
    Lines out;
    std::mt19937 rng(46);
    std::uniform_int_distribution<int> nv(kFewest, kMost);
    const int n = lines_count();
    for (int i = 0; i < n; ++i) {
      const int32_t c = nv(rng);
      out.counts.push_back(c);
      for (int k = 0; k < c; ++k) {
        const double px = 1000.0 * (i % 997) + k * 0.5, py = 3.0 * i - k * 0.25;
        out.xy.push_back(px);
        out.xy.push_back(py);
        out.x.push_back(px);
        out.y.push_back(py);
      }
    }
    return out;
  }();
  return l;
}

// A double-precision coverage with its tavo directory and TIC table.
std::string coverage(int place, const char *name) {
  const std::string c = qxbench::bench_dir(place) + "/" + name;
  std::filesystem::create_directories(c);
  if (creiftC(c.c_str()) != 1) std::abort();
  const int32_t h = ticcreC(c.c_str(), 2, 1, 0);
  if (h > 200) ticclsC(h);
  return c;
}

void qx_write(const std::string &c) {
  arcdelC(c.c_str(), 1);  // each run writes a new ARC file
  int32_t st = 0;
  covcre_(c.data(), &st, c.size());
  const Lines &l = lines();
  std::size_t at = 0;
  for (std::size_t i = 0; i < l.counts.size(); ++i) {
    const int32_t id = int32_t(i) + 1;
    putlin_(&id, &l.counts[i], l.xy.data() + at);
    at += 2 * std::size_t(l.counts[i]);
  }
  covcls_(c.data(), c.size());
}

double qx_read(const std::string &c) {
  int32_t st = 0;
  covopn_(c.data(), &st, c.size());
  std::vector<double> xy(kRoom);
  double sum = 0;
  for (;;) {
    int32_t id = 0, n = 0;
    getlin_(&id, &n, xy.data(), &st);
    if (st != 0) break;
    sum += xy[2 * std::size_t(n) - 1];
  }
  covcls_(c.data(), c.size());
  return sum;
}

void sl_write(const std::string &path) {
  SHPHandle h = SHPCreate(path.c_str(), SHPT_ARC);
  if (h == nullptr) std::abort();
  const Lines &l = lines();
  std::size_t at = 0;
  for (std::size_t i = 0; i < l.counts.size(); ++i) {
    SHPObject *o = SHPCreateSimpleObject(SHPT_ARC, l.counts[i], l.x.data() + at, l.y.data() + at,
                                         nullptr);
    SHPWriteObject(h, -1, o);
    SHPDestroyObject(o);
    at += std::size_t(l.counts[i]);
  }
  SHPClose(h);
}

double sl_read(const std::string &path) {
  SHPHandle h = SHPOpen(path.c_str(), "rb");
  if (h == nullptr) std::abort();
  int count = 0, type = 0;
  SHPGetInfo(h, &count, &type, nullptr, nullptr);
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    SHPObject *o = SHPReadObject(h, i);
    sum += o->padfY[o->nVertices - 1];
    SHPDestroyObject(o);
  }
  SHPClose(h);
  return sum;
}

std::string label(const char *what, int place) {
  return std::to_string(lines_count()) + " lines of 10-2,000 vertices, " + what + ", " +
         qxbench::place_name(place) + ", warm";
}

void BM_PutlinAgainstShpWriteObject(benchmark::State &state) {
  const int place = int(state.range(0));
  featinitC();
  lines();
  const std::string c = coverage(place, "w");
  const std::string theirs = qxbench::bench_dir(place) + "/w_lines";
  qxbench::side_by_side(
      state, [&] { qx_write(c); }, [&] { sl_write(theirs); }, lines_count(),
      label("putlin_ against SHPWriteObject", place));
  featendC();
}

void BM_GetlinAgainstShpReadObject(benchmark::State &state) {
  const int place = int(state.range(0));
  featinitC();
  const std::string c = coverage(place, "r");
  const std::string theirs = qxbench::bench_dir(place) + "/r_lines";
  qx_write(c);
  sl_write(theirs);
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(qx_read(c)); },
      [&] { benchmark::DoNotOptimize(sl_read(theirs)); }, lines_count(),
      label("getlin_ against SHPReadObject", place));
  featendC();
}

BENCHMARK(BM_PutlinAgainstShpWriteObject)->Apply(qxbench::on_both_places)->Iterations(3);
BENCHMARK(BM_GetlinAgainstShpReadObject)->Apply(qxbench::on_both_places)->Iterations(3);

}  // namespace
