// Grid coverages: the dissolve against GEOS (for random values, the rings
// assembled from each region's arc list cover the area of GEOS's union of
// the region's cells, with as many rings, outer rings and holes), and a
// neighbour group that reaches the group limit.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "coverage_fixture.hpp"
#include "grid_coverage.hpp"

namespace walkers_test {
namespace {

using namespace grid_coverage;

// Owns one GEOS handle for the length of a test. Geometries made with the handle must be destroyed
// before this object goes out of scope.
class GeosContext {
 public:
  GeosContext() : h_(GEOS_init_r()) {}
  ~GeosContext() { GEOS_finish_r(h_); }
  GEOSContextHandle_t get() const { return h_; }

 private:
  GEOSContextHandle_t h_;
};

// Builds the unit square whose lower left corner is (column, row), repeating the first point to
// close the ring. The ring takes over the sequence and the polygon takes over the ring, so the
// caller has just the polygon to free.
GEOSGeometry *cell_polygon(GEOSContextHandle_t h, int column, int row) {
  GEOSCoordSequence *s = GEOSCoordSeq_create_r(h, 5, 2);
  const double xs[5] = {0, 1, 1, 0, 0}, ys[5] = {0, 0, 1, 1, 0};
  for (unsigned i = 0; i < 5; ++i) GEOSCoordSeq_setXY_r(h, s, i, column + xs[i], row + ys[i]);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0);
}

std::vector<double> ring_coords(GEOSContextHandle_t h, const GEOSGeometry *ring) {
  // The sequence still belongs to the ring, so it is copied out and not destroyed here.
  const GEOSCoordSequence *s = GEOSGeom_getCoordSeq_r(h, ring);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(h, s, &n);
  std::vector<double> xy(2 * n);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(h, s, i, &xy[2 * i], &xy[2 * i + 1]);
  return xy;
}

// Rings are counted after split_at_repeats, on both sides of the comparison. Otherwise a hole
// touching the outer ring at a corner could count as one ring on one side and two on the other.
struct Shape {
  double area = 0;
  std::size_t rings = 0;
};

Shape geos_union(GEOSContextHandle_t h, int n, const std::vector<int32_t> &polys) {
  std::vector<GEOSGeometry *> cells;
  // Undoes Grid::cell, where polygon 2 is column 0, row 0. With n = 10, polygon 25 gives 23 % 10 =
  // column 3 and 23 / 10 = row 2. Polygon 1 has no cell and must not be in the list.
  for (int32_t p : polys) cells.push_back(cell_polygon(h, (p - 2) % n, (p - 2) / n));
  // The collection takes ownership of the cells, so destroying it frees them too; the vector only
  // lends its array.
  GEOSGeometry *all = GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, cells.data(),
                                                  static_cast<unsigned>(cells.size()));
  GEOSGeometry *u = GEOSUnaryUnion_r(h, all);
  Shape s;
  GEOSArea_r(h, u, &s.area);
  // The union may be one polygon or several; a single polygon counts as one geometry, so the loop
  // serves both.
  for (int i = 0; i < GEOSGetNumGeometries_r(h, u); ++i) {
    const GEOSGeometry *poly = GEOSGetGeometryN_r(h, u, i);
    s.rings += split_at_repeats(ring_coords(h, GEOSGetExteriorRing_r(h, poly))).size();
    for (int k = 0; k < GEOSGetNumInteriorRings_r(h, poly); ++k)
      s.rings += split_at_repeats(ring_coords(h, GEOSGetInteriorRingN_r(h, poly, k))).size();
  }
  GEOSGeom_destroy_r(h, u);
  GEOSGeom_destroy_r(h, all);
  return s;
}

Shape ours(const Grid &g, const std::vector<int32_t> &arcs) {
  Shape s;
  // Outer rings and holes run in opposite directions, so their signed areas subtract. A 3 by 3
  // block around a one-cell hole sums to -9 + 1 = -8, as cell rings are clockwise, and fabs turns
  // that into 8.
  double signed_total = 0;
  for (const auto &ring : rings_of(g.arcs, arcs))
    for (const auto &part : split_at_repeats(ring)) {
      ++s.rings;
      signed_total += signed_area(part);
    }
  s.area = std::fabs(signed_total);
  return s;
}

using DissolveGeosTest = CoverageTest;

TEST_F(DissolveGeosTest, RegionsCoverWhatGeosUnionsCover) {
  GeosContext geos;
  // The fixed seed and the plain modulo below give the same values on every run and with every
  // standard library.
  std::mt19937 rng(515);
  std::size_t with_holes = 0, regions_seen = 0;
  for (int n : {10, 17, 25, 40}) {
    for (int values_count : {2, 3, 6}) {
      const Grid g = make_grid(n);
      std::vector<ArcDef> arcs;
      for (const GridArc &a : g.arcs) arcs.push_back({a.xy, a.left, a.right});
      write_coverage(arcs, g.polygons);
      // One value per polygon, the outside included. Its value stays 0, which cells may also draw,
      // yet the count of covered cells below must still come to n * n.
      std::vector<int32_t> values(static_cast<std::size_t>(n * n + 1), 0);
      for (std::size_t k = 1; k < values.size(); ++k)
        values[k] = static_cast<int32_t>(rng() % static_cast<unsigned>(values_count));
      const int32_t v = values_table(values);
      const std::vector<Region> regions = dissolve(v);
      std::size_t covered = 0;
      for (const Region &r : regions) {
        covered += r.polys.size();
        ++regions_seen;
        const Shape want = geos_union(geos.get(), n, r.polys);
        const Shape got = ours(g, r.arcs);
        // The tolerance grows with the region: 1e-7 for an area of 100.
        ASSERT_NEAR(got.area, want.area, 1e-9 * want.area)
            << "grid " << n << " values " << values_count << " region of " << r.polys[0];
        ASSERT_EQ(got.rings, want.rings)
            << "grid " << n << " values " << values_count << " region of " << r.polys[0];
        // Counts regions of more than one ring after splitting, so loops that meet at a point
        // count as well as holes.
        if (got.rings > 1) ++with_holes;
      }
      EXPECT_EQ(covered, static_cast<std::size_t>(n * n));
      tavcls_(&v);
    }
  }
  // The random coverages hold regions with holes and touching rings.
  EXPECT_GT(with_holes, 20u) << regions_seen;
}

}  // namespace
}  // namespace walkers_test

namespace walkers_test {
namespace {

using GridTest = CoverageTest;

TEST_F(GridTest, GrpolyStopsBeforeAGroupOfFiveHundred) {
  // No cells are excluded and all 625 hang together, so the group starting at cell 2 would pass
  // the limit if it were not stopped.
  const grid_coverage::Grid g = grid_coverage::make_grid(25);  // 625 polygons
  std::vector<ArcDef> arcs;
  for (const grid_coverage::GridArc &a : g.arcs) arcs.push_back({a.xy, a.left, a.right});
  write_coverage(arcs, g.polygons);
  int32_t bits = 0;
  bitcre_(&bits);
  std::vector<int32_t> polys(600, 0);
  int32_t n = 0, st = 0, start = 2;
  grpoly_(&start, &pals_h, &arcs_h, &bits, polys.data(), &n, &st);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(n, 499);
  // Cuts off the unused zeros, which would otherwise count as duplicates. Sorting then brings
  // equal numbers together, as std::unique compares neighbours only.
  polys.resize(499);
  std::sort(polys.begin(), polys.end());
  EXPECT_EQ(std::unique(polys.begin(), polys.end()), polys.end());  // each polygon once
  bitcls_(&bits);
}

}  // namespace
}  // namespace walkers_test
