// Differential tests against GEOS on random inputs: segment intersections,
// point-to-line distances and nearest points, point in ring, interpolation
// and projection along a line, and offset lines.  Each test reports the
// first input on which the two disagree beyond the stated tolerance.
//
// Where the rules differ on purpose the inputs avoid the difference and say
// why: dcross_ snaps to ends and counts touching, pipoly_ gives boundary
// points to one side, and offgen_ cuts corners sharper than 155 degrees and
// removes folds where GEOS keeps its own joins.
#include <geos_c.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

class GeosTest : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    ctx_ = GEOS_init_r();
  }
  void TearDown() override {
    GEOS_finish_r(ctx_);
    qxtest::Test::TearDown();
  }

  GEOSGeometry *line(const std::vector<double> &xy) {
    GEOSCoordSequence *seq =
        GEOSCoordSeq_copyFromBuffer_r(ctx_, xy.data(), xy.size() / 2, 0, 0);
    return GEOSGeom_createLineString_r(ctx_, seq);
  }
  GEOSGeometry *polygon(const std::vector<double> &ring) {
    GEOSCoordSequence *seq =
        GEOSCoordSeq_copyFromBuffer_r(ctx_, ring.data(), ring.size() / 2, 0, 0);
    return GEOSGeom_createPolygon_r(ctx_, GEOSGeom_createLinearRing_r(ctx_, seq), nullptr, 0);
  }
  GEOSGeometry *point(double x, double y) { return GEOSGeom_createPointFromXY_r(ctx_, x, y); }
  // The greatest distance from a vertex of a to the geometry b.
  double vertex_gap(const GEOSGeometry *a, const GEOSGeometry *b) {
    const GEOSCoordSequence *seq = GEOSGeom_getCoordSeq_r(ctx_, a);
    unsigned int size = 0;
    GEOSCoordSeq_getSize_r(ctx_, seq, &size);
    double worst = 0;
    for (unsigned int i = 0; i < size; ++i) {
      double x, y, d;
      GEOSCoordSeq_getXY_r(ctx_, seq, i, &x, &y);
      GEOSGeometry *p = point(x, y);
      GEOSDistance_r(ctx_, p, b, &d);
      GEOSGeom_destroy_r(ctx_, p);
      worst = std::max(worst, d);
    }
    return worst;
  }
  void free(GEOSGeometry *g) { GEOSGeom_destroy_r(ctx_, g); }

  // A random walk of n vertices with steps in [smin, smax] and turns of at
  // most max_turn radians either way; with a spread, the heading stays within
  // that many radians of the first one (the line then never turns back).
  std::vector<double> walk(int n, double smin, double smax, double max_turn,
                           double spread = INFINITY) {
    std::uniform_real_distribution<double> step(smin, smax), turn(-max_turn, max_turn),
        start(-100, 100), heading(0, 2 * M_PI);
    std::vector<double> xy = {start(rng_), start(rng_)};
    const double h0 = heading(rng_);
    double h = h0;
    for (int k = 1; k < n; ++k) {
      h = std::clamp(h + turn(rng_), h0 - spread, h0 + spread);
      const double s = step(rng_);
      xy.push_back(xy[xy.size() - 2] + s * std::cos(h));
      xy.push_back(xy[xy.size() - 2] + s * std::sin(h));
    }
    return xy;
  }

  GEOSContextHandle_t ctx_ = nullptr;
  std::mt19937_64 rng_{20261226};
};

TEST_F(GeosTest, SegmentIntersectionsAgreeWithGeos) {
  // Tolerance 0 and coordinates in general position: both find the same
  // proper crossings.  Touching ends are avoided (GEOS reports them, dcross_
  // counts them only within its strict range tests).
  std::uniform_real_distribution<double> c(0, 100);
  int crossings = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    double p[8];
    for (double &v : p) v = c(rng_);
    const double tol = 0;
    double xa, ya, xb, yb;
    int32_t count;
    dcross_(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &tol, &xa, &ya, &xb, &yb,
            &count);
    double gx = 0, gy = 0;
    const int g = GEOSSegmentIntersection_r(ctx_, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                                            &gx, &gy);
    ASSERT_NE(g, 0) << "GEOS failed";
    ASSERT_EQ(count == 1, g == 1) << "trial " << trial << ": dcross_ " << count << ", GEOS " << g;
    if (count == 1) {
      ++crossings;
      ASSERT_NEAR(xa, gx, 1e-9 * 100) << "trial " << trial;
      ASSERT_NEAR(ya, gy, 1e-9 * 100) << "trial " << trial;
    }
  }
  EXPECT_GT(crossings, 2000);  // the sample does exercise crossings
}

TEST_F(GeosTest, PointToLineDistancesAndNearestPointsAgreeWithGeos) {
  std::uniform_real_distribution<double> c(-150, 150);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 2 + trial % 60;
    const std::vector<double> xy = walk(n, 0.5, 20, M_PI);
    GEOSGeometry *g = line(xy);
    for (int q = 0; q < 20; ++q) {
      const double x = c(rng_), y = c(rng_);
      int32_t seg = 0;
      double xn = 0, yn = 0;
      const double d = pldist_(&x, &y, &n, xy.data(), &seg, &xn, &yn);
      GEOSGeometry *pt = point(x, y);
      double gd = -1;
      ASSERT_EQ(GEOSDistance_r(ctx_, g, pt, &gd), 1);
      ASSERT_NEAR(d, gd, 1e-9 * (1 + gd)) << "trial " << trial << " point " << x << "," << y;
      // The nearest point: the same, or another point at the same distance.
      GEOSCoordSequence *np = GEOSNearestPoints_r(ctx_, g, pt);
      double gx, gy;
      GEOSCoordSeq_getXY_r(ctx_, np, 0, &gx, &gy);
      GEOSCoordSeq_destroy_r(ctx_, np);
      const double dn = std::hypot(xn - x, yn - y);
      ASSERT_NEAR(dn, d, 1e-9 * (1 + d));
      if (std::hypot(xn - gx, yn - gy) > 1e-7 * (1 + d)) {
        ASSERT_NEAR(std::hypot(gx - x, gy - y), d, 1e-9 * (1 + d)) << "trial " << trial;
      }
      // psdist_ gives the square of the same distance.
      float pct;
      ASSERT_NEAR(psdist_(&x, &y, &n, xy.data(), &pct), gd * gd, 1e-8 * (1 + gd * gd));
      free(pt);
    }
    free(g);
  }
}

TEST_F(GeosTest, PointInRingAgreesWithGeosOffTheBoundary) {
  // Star-shaped rings of 3 to 80 vertices at random angles and radii;
  // points within 1e-9 of the boundary are skipped (pipoly_ assigns them by
  // its crossing rule, GEOS says "not contained").
  std::uniform_real_distribution<double> ang(0, 2 * M_PI), rad(5, 50), c(-60, 60);
  int inside = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const int m = 3 + trial % 78;
    std::vector<double> angles(m);
    for (double &a : angles) a = ang(rng_);
    std::sort(angles.begin(), angles.end());
    std::vector<double> ring;
    for (double a : angles) {
      const double r = rad(rng_);
      ring.push_back(r * std::cos(a));
      ring.push_back(r * std::sin(a));
    }
    ring.push_back(ring[0]);
    ring.push_back(ring[1]);
    const int32_t n = m + 1;
    GEOSGeometry *poly = polygon(ring);
    GEOSGeometry *boundary = line(ring);
    const GEOSPreparedGeometry *prep = GEOSPrepare_r(ctx_, poly);
    for (int q = 0; q < 200; ++q) {
      const double x = c(rng_), y = c(rng_);
      GEOSGeometry *pt = point(x, y);
      double db;
      GEOSDistance_r(ctx_, boundary, pt, &db);
      if (db > 1e-9) {
        const bool ours = pipoly_(&x, &y, &n, ring.data()) != 0;
        const bool theirs = GEOSPreparedContains_r(ctx_, prep, pt) == 1;
        ASSERT_EQ(ours, theirs) << "trial " << trial << " point " << x << "," << y;
        inside += ours;
      }
      free(pt);
    }
    GEOSPreparedGeom_destroy_r(ctx_, prep);
    free(boundary);
    free(poly);
  }
  EXPECT_GT(inside, 1000);
}

TEST_F(GeosTest, InterpolationAndProjectionAlongALineAgreeWithGeos) {
  std::uniform_real_distribution<double> u(0, 1), c(-150, 150);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 2 + trial % 100;
    const std::vector<double> xy = walk(n, 0.1, 10, M_PI);
    GEOSGeometry *g = line(xy);
    double len;
    GEOSLength_r(ctx_, g, &len);
    for (int q = 0; q < 20; ++q) {
      // Forwards and, with a negative distance, from the end: GEOS measures
      // a negative distance from the end too.
      const double d = (q % 2 ? -1 : 1) * u(rng_) * len;
      int32_t seg;
      double x, y;
      along_(&n, xy.data(), &d, &seg, &x, &y);
      GEOSGeometry *p = GEOSInterpolate_r(ctx_, g, d);
      double gx, gy;
      GEOSGeomGetX_r(ctx_, p, &gx);
      GEOSGeomGetY_r(ctx_, p, &gy);
      free(p);
      ASSERT_NEAR(x, gx, 1e-9 * (1 + len)) << "trial " << trial << " d " << d;
      ASSERT_NEAR(y, gy, 1e-9 * (1 + len)) << "trial " << trial << " d " << d;
      ASSERT_GE(seg, 1);
      ASSERT_LE(seg, n - 1);
      // The point of the line nearest a random point, as a share of its
      // length (pct is a 4-byte float).
      const double px = c(rng_), py = c(rng_);
      float pct = -1;
      agppos_(&n, xy.data(), &px, &py, &pct);
      GEOSGeometry *pt = point(px, py);
      const double share = GEOSProjectNormalized_r(ctx_, g, pt);
      free(pt);
      // A tie between two nearest segments may be resolved differently;
      // then both positions must lie at the same distance.
      if (std::fabs(pct - share * 100) > 1e-4) {
        int32_t s2;
        double ax, ay, bx, by;
        const double d1 = pct / 100.0 * len, d2 = share * len;
        along_(&n, xy.data(), &d1, &s2, &ax, &ay);
        along_(&n, xy.data(), &d2, &s2, &bx, &by);
        ASSERT_NEAR(std::hypot(ax - px, ay - py), std::hypot(bx - px, by - py), 1e-5 * len)
            << "trial " << trial;
      }
    }
    free(g);
  }
}

TEST_F(GeosTest, OffsetLinesAgreeWithGeosMitredOffsetsOnGentleLines) {
  // Turns of at most 60 degrees, segments of at least 5 times the distance
  // and headings within 80 degrees of the first: no corner is cut (offgen_
  // cuts beyond 155 degrees), no fold forms, no other part of the line comes
  // within the distance (GEOS would trim the curve there), and GEOS's mitre
  // join (limit 10) meets offgen_'s mitre point.
  // The offset lines must lie within 1e-6 of each other both ways.
  std::uniform_real_distribution<double> dist(0.2, 2.0);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 2 + trial % 40;
    const double d = (trial % 2 ? -1 : 1) * dist(rng_);
    std::vector<double> xy = walk(n, 5 * std::fabs(d) + 1, 30, M_PI / 3, 80 * M_PI / 180);
    int32_t nn = n, nout = 0;
    std::vector<double> out(8 * n);
    std::vector<int32_t> map(n);
    const double angle = -1, tol = 0.01;
    offgen_(&nn, xy.data(), &angle, &d, &tol, out.data(), &nout, map.data());
    ASSERT_GE(nout, 2);
    out.resize(2 * nout);
    GEOSGeometry *g = line(xy);
    GEOSGeometry *go = GEOSOffsetCurve_r(ctx_, g, d, 8, GEOSBUF_JOIN_MITRE, 10.0);
    ASSERT_NE(go, nullptr);
    GEOSGeometry *ours = line(out);
    double h = -1;
    ASSERT_EQ(GEOSHausdorffDistance_r(ctx_, ours, go, &h), 1);
    ASSERT_LT(h, 1e-6) << "trial " << trial << " n " << n << " d " << d;
    // Every input vertex begins at its own output vertex.
    for (int i = 0; i < n; ++i) ASSERT_EQ(map[i], i + 1) << "trial " << trial;
    free(ours);
    free(go);
    free(g);
  }
}

TEST_F(GeosTest, RingOffsetsAgreeWithGeosOnConvexRings) {
  // Convex rings of 5 to 60 corners at least 5 units apart, offset by 0.1 to
  // 1 either way: every corner is a mitre (the sharpest exterior turn is
  // below 155 degrees), nothing folds, and the closed offset lines lie
  // within 1e-6 of the boundary of GEOS's mitred buffer of the ring.  (The
  // offset curve of GEOS 3.11 loses the closing corner of a closed line
  // offset outwards, so the buffer is the reference here.)
  std::uniform_real_distribution<double> dist(0.1, 1.0), jitter(0.6, 1.0);
  int tried = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const int m = 5 + trial % 56;
    const double radius = 8 * m;
    std::vector<double> ring;
    for (int k = 0; k < m; ++k) {
      const double a = 2 * M_PI * (k + 0.5 * jitter(rng_)) / m;
      ring.push_back(radius * std::cos(a));
      ring.push_back(radius * std::sin(a));
    }
    ring.push_back(ring[0]);
    ring.push_back(ring[1]);
    GEOSGeometry *poly = polygon(ring);
    const bool convex = [&] {
      GEOSGeometry *hull = GEOSConvexHull_r(ctx_, poly);
      double a1 = 0, a2 = 0;
      GEOSArea_r(ctx_, hull, &a1);
      GEOSArea_r(ctx_, poly, &a2);
      free(hull);
      return std::fabs(a1 - a2) < 1e-9 * a1;
    }();
    free(poly);
    if (!convex) continue;
    ++tried;
    const double d = (trial % 2 ? -1 : 1) * dist(rng_);
    const int32_t n = m + 1;
    int32_t nn = n, nout = 0;
    std::vector<double> out(8 * n);
    std::vector<int32_t> map(n);
    const double angle = -1, tol = 0.01;
    offgen_(&nn, ring.data(), &angle, &d, &tol, out.data(), &nout, map.data());
    ASSERT_EQ(nout, n) << "trial " << trial;
    out.resize(2 * nout);
    EXPECT_EQ(out[0], out[2 * nout - 2]);
    EXPECT_EQ(out[1], out[2 * nout - 1]);
    // The ring runs counter-clockwise, so a positive distance (to the left)
    // shrinks it: GEOS's mitred buffer of the polygon by -d.
    GEOSGeometry *p = polygon(ring);
    GEOSGeometry *buf =
        GEOSBufferWithStyle_r(ctx_, p, -d, 8, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 10.0);
    ASSERT_NE(buf, nullptr);
    GEOSGeometry *edge = GEOSGeom_clone_r(ctx_, GEOSGetExteriorRing_r(ctx_, buf));
    GEOSGeometry *ours = line(out);
    const double h = std::max(vertex_gap(ours, edge), vertex_gap(edge, ours));
    ASSERT_LT(h, 1e-6) << "trial " << trial << " m " << m << " d " << d;
    free(ours);
    free(edge);
    free(buf);
    free(p);
  }
  EXPECT_GT(tried, 100);
}

}  // namespace
