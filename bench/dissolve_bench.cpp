// Dissolving a coverage of 10,000 polygons (a 100 x 100 grid, one arc per
// cell edge) by an attribute of 10, 100 or 1,000 distinct values, side by
// side with GEOS: GEOSUnaryUnion of each value's polygons, and
// GEOSCoverageUnion of each value's polygons (the polygons of a coverage
// meet edge to edge, which is what it assumes).  ratio = GEOS time / ours.
//
// Our side runs the whole disslv_: the PAL, ARC and attribute reads, the
// merges and the output records.  GEOS's side starts from polygons already
// built.  Files on tmpfs, warm.  Before timing, both sides must make the
// same number of regions.
#include <geos_c.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/memory.h"
#include "qxbase/names.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/geometry.h"
#include "qxfeat/tabledb.h"
#include "tests/geometry/walkers/grid_coverage.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 100;  // 100 x 100 polygons

template <std::size_t N>
struct Field {
  char data[N];
  explicit Field(std::string_view s = {}) { qxb::put_field(data, N, s); }
};

// The coverage, its attribute tables (one per count of values) and GEOS's
// cells, made once.
struct Setup {
  std::string dir, cover, tavo;
  grid_coverage::Grid grid = grid_coverage::make_grid(kSide);
  int32_t arcs = 0, pals = 0;
  std::array<int32_t, 5> descriptor{};
  GEOSContextHandle_t geos = GEOS_init_r();

  Setup() {
    featinitC();
    dir = qxbench::bench_dir(qxbench::kTmpfs);
    cover = dir + "/grid";
    tavo = dir + "/tavo";
    fs::create_directories(cover);
    fs::create_directories(tavo);
    char tic[QXB_PATH_BUFFER];
    anameC(cover.c_str(), tic, 1003);
    std::ofstream(tic).put('\0');
    const std::string dirfile = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = 380;
    icreat_(&unit, dirfile.data(), &len, &st, dirfile.size());
    iclose_(&unit);
    write_coverage();
  }

  void write_coverage() {
    const int32_t keep = 1, kfile = 1, read = 1;
    int32_t h = 0, st = 0;
    arccre_(&h, cover.data(), &keep, &kfile, &st, cover.size());
    for (const auto &a : grid.arcs) {
      std::vector<double> rec = grid_coverage::arc_record(a.xy, a.left, a.right);
      int32_t number = 0;
      arcwt_(&h, &number, rec.data());
    }
    arccls_(&h);
    palcre_(&h, cover.data(), &keep, &kfile, &st, cover.size());
    for (std::size_t p = 0; p < grid.polygons.size(); ++p) {
      const auto &list = grid.polygons[p];
      const double column = p == 0 ? 0 : double((p - 1) % kSide);
      const double row = p == 0 ? 0 : double((p - 1) / kSide);
      const std::array<double, 4> box = {column, row, p == 0 ? kSide : column + 1,
                                         p == 0 ? kSide : row + 1};
      std::vector<double> rec = grid_coverage::pal_record(box, list);
      int32_t number = 0;
      palwt_(&h, &number, rec.data());
    }
    palcls_(&h);
    arcopn_(&arcs, cover.data(), &read, &kfile, &st, cover.size());
    palopn_(&pals, cover.data(), &read, &kfile, &st, cover.size());
  }

  // The attribute table of `count` values; its channel.  The values of
  // polygon p in values_of(count)[p].
  int32_t table(int count) {
    static std::map<int, int32_t> made;
    if (made.count(count) != 0) return made[count];
    const std::string name = "VALUES" + std::to_string(count);
    Field<32> n(name);
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t templ = 0, ch = 0, st = 0;
    tavdef_(n.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
    Field<16> item("V"), alt, follow;
    const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    int32_t mode = 0, type = 5, width = 4, outw = 4, decimals = -1, start = 0;
    tavadi_(&ch, &mode, item.data, alt.data, follow.data, &type, &width, &outw, &decimals, &c1, &c2,
            &c3, &c4, &c5, &c6, &start, &st, 16, 16, 16);
    int32_t kind = 0;
    Field<128> lookup("V");
    tavdci_(&ch, lookup.data, descriptor.data(), &kind, 128);
    const auto &vals = values_of(count);
    for (std::size_t p = 1; p < vals.size(); ++p) {
      std::array<char, 4> rec{};
      int32_t len = 4, number = static_cast<int32_t>(p);
      const double v = vals[p];
      tavenc_(descriptor.data(), &v, "", &len, rec.data(), &st, 0);
      tavput_(&ch, &number, rec.data(), &st);
    }
    made[count] = ch;
    return ch;
  }

  std::vector<int32_t> &values_of(int count) {
    static std::map<int, std::vector<int32_t>> all;
    auto &v = all[count];
    if (v.empty()) {
      std::mt19937 rng(static_cast<unsigned>(count));
      v.assign(grid.polygons.size() + 1, 0);
      for (std::size_t p = 2; p < v.size(); ++p) v[p] = static_cast<int32_t>(rng() % count);
    }
    return v;
  }

  GEOSGeometry *cell(std::size_t p) const {
    const double column = double((p - 2) % kSide), row = double((p - 2) / kSide);
    GEOSCoordSequence *s = GEOSCoordSeq_create_r(geos, 5, 2);
    const double xs[5] = {0, 1, 1, 0, 0}, ys[5] = {0, 0, 1, 1, 0};
    for (unsigned i = 0; i < 5; ++i) GEOSCoordSeq_setXY_r(geos, s, i, column + xs[i], row + ys[i]);
    return GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, s), nullptr, 0);
  }
};

Setup &setup() {
  static Setup s;
  return s;
}

int32_t output(const std::string &path) {
  const int32_t type = 1, access = 2, keep = 1, constant = 0, fixed = 0;
  int32_t ch = 0, st = 0;
  vcreat_(&ch, path.data(), &type, &access, &keep, &constant, &fixed, &st, path.size());
  return ch;
}

// The regions made (nrec - 1).
int32_t dissolve_ours(int32_t values) {
  Setup &s = setup();
  int32_t polys = output(s.dir + "/polys.out"), arcs = output(s.dir + "/arcs.out");
  int32_t boxes = 0, st = 0, selection = 0, selected = 0, nrec = 0;
  const int32_t box_words = 8;
  memcre_(&boxes, &box_words, &st);
  Field<16> item("V");
  const double width = 0;
  disslv_(&selection, &polys, &arcs, item.data, s.descriptor.data(), &values, &s.arcs, &s.pals,
          &boxes, &selected, &nrec, &width, 16);
  vclose_(&polys);
  vclose_(&arcs);
  memdel_(&boxes);
  return nrec - 1;
}

// The cells of each value as GEOS collections, made once per count.
std::vector<GEOSGeometry *> &groups(int count) {
  static std::map<int, std::vector<GEOSGeometry *>> all;
  auto &g = all[count];
  if (g.empty()) {
    Setup &s = setup();
    std::vector<std::vector<GEOSGeometry *>> members(static_cast<std::size_t>(count));
    const auto &vals = s.values_of(count);
    for (std::size_t p = 2; p < vals.size(); ++p)
      members[static_cast<std::size_t>(vals[p])].push_back(s.cell(p));
    for (auto &m : members)
      g.push_back(GEOSGeom_createCollection_r(s.geos, GEOS_MULTIPOLYGON, m.data(),
                                              static_cast<unsigned>(m.size())));
  }
  return g;
}

template <class Union>
void against_geos(benchmark::State &state, Union unite, const char *label) {
  const int count = static_cast<int>(state.range(0));
  Setup &s = setup();
  const int32_t values = s.table(count);
  auto &g = groups(count);
  // Both sides make the same regions: each value's cells that share edges.
  int32_t peer_regions = 0;
  for (GEOSGeometry *group : g) {
    GEOSGeometry *u = unite(s.geos, group);
    peer_regions += GEOSGetNumGeometries_r(s.geos, u);
    GEOSGeom_destroy_r(s.geos, u);
  }
  const int32_t our_regions = dissolve_ours(values);
  state.counters["regions"] = our_regions;
  state.counters["peer_regions"] = peer_regions;
  if (our_regions != peer_regions) {
    state.SkipWithError("the two dissolves make different regions");
    return;
  }
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(dissolve_ours(values)); },
      [&] {
        for (GEOSGeometry *group : g) GEOSGeom_destroy_r(s.geos, unite(s.geos, group));
      },
      kSide * kSide, label);
}

void DissolveAgainstUnaryUnion(benchmark::State &state) {
  against_geos(state, GEOSUnaryUnion_r,
               "disslv_ against GEOSUnaryUnion of each value's polygons, warm");
}

void DissolveAgainstCoverageUnion(benchmark::State &state) {
  against_geos(state, GEOSCoverageUnion_r,
               "disslv_ against GEOSCoverageUnion of each value's polygons, warm");
}

BENCHMARK(DissolveAgainstUnaryUnion)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DissolveAgainstCoverageUnion)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
