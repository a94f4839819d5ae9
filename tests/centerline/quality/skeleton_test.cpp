// The quality of centerlines: on straight and gently bent corridors every
// centerline vertex lies inside its corridor and within 0.05 maxw of the
// medial axis of the corridor polygon, taken from CGAL's interior straight
// skeleton (the bisectors; near a corridor's ends the skeleton forks to the
// corners, so vertices within maxw of an end are not measured).
#include <gtest/gtest.h>

#ifdef QX_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/create_straight_skeleton_2.h>
#endif

#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/centerline/centr_l_support.hpp"

namespace {

using namespace clntest;
using namespace clntest::run_centr_l;

class Quality : public HeapTest {};

// A corridor: its left and right casing lines, each through the same
// parameter steps of a centre curve offset by half the width.
struct Corridor {
  const char *what;
  std::function<Pt(double)> centre;  // t in [0, 1]
  double width;
};

std::pair<std::vector<Pt>, std::vector<Pt>> casings(const Corridor &c, int steps) {
  std::vector<Pt> a, b;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps, h = 1e-6;
    const Pt p = c.centre(t), q = c.centre(std::min(t + h, 1.0)),
             o = c.centre(std::max(t - h, 0.0));
    double dx = q.first - o.first, dy = q.second - o.second;
    const double len = std::hypot(dx, dy);
    dx /= len, dy /= len;
    a.emplace_back(p.first - dy * c.width / 2, p.second + dx * c.width / 2);
    b.emplace_back(p.first + dy * c.width / 2, p.second - dx * c.width / 2);
  }
  return {a, b};
}

double segment_distance(Pt p, Pt a, Pt b);

// Inside the ring, or on its boundary (a centerline ends on its corridor's
// end edge).
bool inside(const std::vector<Pt> &ring, Pt p) {
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    if (segment_distance(p, ring[i], ring[j]) < 1e-9) return true;
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Pt &u = ring[i], &v = ring[j];
    if ((u.second > p.second) != (v.second > p.second) &&
        p.first < (v.first - u.first) * (p.second - u.second) / (v.second - u.second) + u.first)
      in = !in;
  }
  return in;
}

double segment_distance(Pt p, Pt a, Pt b) {
  const double dx = b.first - a.first, dy = b.second - a.second, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.first - a.first - t * dx, p.second - a.second - t * dy);
}

TEST_F(Quality, CenterlinesStayInsideTheirCorridorAndOnItsMedialAxis) {
#ifndef QX_HAVE_CGAL
  GTEST_SKIP() << "CGAL's straight skeleton (libcgal-dev with GMP and MPFR) is not installed";
#else
  using K = CGAL::Exact_predicates_inexact_constructions_kernel;
  const Corridor corridors[] = {
      {"vertical",
       [](double t) {
         return Pt{0, 200 * t};
       },
       8},
      {"horizontal",
       [](double t) {
         return Pt{200 * t, 0};
       },
       6},
      {"steep diagonal",
       [](double t) {
         return Pt{100 * t, 200 * t};
       },
       8},
      {"flat diagonal",
       [](double t) {
         return Pt{200 * t, 90 * t};
       },
       8},
      {"gently bent",
       [](double t) {
         return Pt{8 * std::sin(t * 3), 200 * t};
       },
       7},
  };
  for (const Corridor &c : corridors) {
    auto [left, right] = casings(c, 20);
    std::vector<Pt> ring = left;
    ring.insert(ring.end(), right.rbegin(), right.rend());
    Input in;
    in.add(left);
    in.add(right);
    Result r;
    run(in, r);
    ASSERT_EQ(r.status, 0) << c.what;
    ASSERT_GE(r.ncenter, 1) << c.what;

    CGAL::Polygon_2<K> poly;
    for (const Pt &p : ring) poly.push_back(K::Point_2(p.first, p.second));
    if (poly.is_clockwise_oriented()) poly.reverse_orientation();
    auto ss =
        CGAL::create_interior_straight_skeleton_2(poly.vertices_begin(), poly.vertices_end(), K());
    ASSERT_TRUE(ss) << c.what;
    std::vector<std::pair<Pt, Pt>> axis;
    for (auto h = ss->halfedges_begin(); h != ss->halfedges_end(); ++h) {
      if (!h->is_bisector()) continue;
      const auto a = h->opposite()->vertex()->point(), b = h->vertex()->point();
      axis.push_back({{a.x(), a.y()}, {b.x(), b.y()}});
    }
    const Pt s = c.centre(0), e = c.centre(1);
    double worst = 0;
    for (int32_t k = 0; k < r.ncenter; ++k) {
      for (const Pt &p : points(r.center[k])) {
        EXPECT_TRUE(inside(ring, p)) << c.what << " (" << p.first << ", " << p.second << ")";
        if (std::hypot(p.first - s.first, p.second - s.second) < kMaxw ||
            std::hypot(p.first - e.first, p.second - e.second) < kMaxw)
          continue;
        double best = HUGE_VAL;
        for (const auto &[a, b] : axis) best = std::min(best, segment_distance(p, a, b));
        worst = std::max(worst, best);
      }
    }
    EXPECT_LE(worst, 0.05 * kMaxw) << c.what;
  }
#endif
}

}  // namespace
