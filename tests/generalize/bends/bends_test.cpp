// Bend simplification and its two measures: worked lines, the attributes of
// simple bends, the conflict test on a strip, and a property run over
// random lines.
#include <cmath>
#include <random>
#include <vector>

#include "qxfeat/generalize.h"
#include "support/qxtest.hpp"

namespace {

// Worked cases hand a line, as x, y pairs, to redbnd_, bndatt_ or cnflic_ and compare what comes
// back with figures worked out by hand or by formula. Vertex numbers passed to the routines count
// from 1 while the vectors count from 0, so vertex k has its x at xy[2k - 2]. redbnd_ rewrites the
// coordinates in place and reports how many vertices remain, so it gets a copy and only that many
// are read back. The random test checks just the vertex count and the two ends, which must hold
// whatever line is drawn.
class BendsTest : public qxtest::Test {};

// Vertices lie flat as x1, y1, x2, y2, the layout the routines take, so n() is half the number of
// values.
struct Line {
  std::vector<double> xy;
  int32_t n() const { return static_cast<int32_t>(xy.size() / 2); }
};

// The list comes in by value, so the caller's line stays put. A shift of -1009 both ways takes
// vertex 3 of kMeander from (10, 10) to exactly (-999, -999), which the last worked case needs.
Line shifted(std::vector<double> xy, double dx, double dy) {
  for (std::size_t i = 0; i < xy.size(); i += 2) {
    xy[i] += dx;
    xy[i + 1] += dy;
  }
  return {xy};
}

// Makes k + 1 vertices at k equal steps of angle; a negative sweep runs clockwise. arc(10, 12, 0,
// 90) gives 13 vertices 7.5 degrees apart, so its last vertex is xy[24], xy[25].
Line arc(double r, int k, double start_deg, double sweep_deg) {
  Line l;
  for (int i = 0; i <= k; ++i) {
    const double a = (start_deg + sweep_deg * i / k) * M_PI / 180;
    l.xy.push_back(r * std::cos(a));
    l.xy.push_back(r * std::sin(a));
  }
  return l;
}

// A meander with a short zigzag (20,10) -> (20,10.2) at the start of its
// fourth bend.
const std::vector<double> kMeander = {0, 0,  10, 0,    10, 10,   20, 10,
                                      20, 10.2, 30, 10.2, 30, 0, 40, 0};

TEST_F(BendsTest, WorkedLines) {
  struct Case {
    const char *what;
    Line in;
    double tol;
    std::vector<double> expected;  // the first nout vertices
  };
  Line dup_arc = arc(10, 12, 0, 90);
  dup_arc.xy.insert(dup_arc.xy.begin() + 6, {dup_arc.xy[4], dup_arc.xy[5]});  // vertex 3 twice
  const Line big_arc = arc(10, 12, 0, 90);
  const Line small_arc = arc(0.1, 12, 0, 90);
  std::vector<double> smoothed = kMeander;
  // Vertex 4 should move to the mean of vertices 3, 4 and 5: x = 50 / 3 = 16.667, y = 30.2 / 3 =
  // 10.067. The other seven vertices stay.
  smoothed[6] = (10.0 + 20 + 20) / 3;
  smoothed[7] = (10.0 + 10 + 10.2) / 3;
  std::vector<double> smoothed_far = shifted(smoothed, -1009, -1009).xy;
  const std::vector<Case> cases = {
      {"two vertices", {{0, 0, 5, 5}}, 1.0, {0, 0, 5, 5}},
      {"tolerance 0 keeps even repeated vertices", {{0, 0, 1, 1, 1, 1, 2, 0}}, 0.0,
       {0, 0, 1, 1, 1, 1, 2, 0}},
      {"a NaN tolerance changes nothing", {{0, 0, 1, 1, 2, 0}}, std::nan(""), {0, 0, 1, 1, 2, 0}},
      {"collinear vertices leave the two ends", {{0, 0, 1, 1, 2, 2, 2, 2, 5, 5}}, 1.0,
       {0, 0, 5, 5}},
      {"one small bend collapses to its ends", small_arc, 1.0,
       {small_arc.xy[0], small_arc.xy[1], small_arc.xy[24], small_arc.xy[25]}},
      {"one large bend comes back pre-weeded", dup_arc, 1.0, big_arc.xy},
      {"a small bump in a straight line goes", {{0, 0, 10, 0, 11, 0.1, 12, 0, 22, 0}}, 2.0,
       {0, 0, 22, 0}},
      {"a short zigzag at a bend start is smoothed", {kMeander}, 1.0, smoothed},
      {"a vertex at (-999, -999) is a vertex like any other", shifted(kMeander, -1009, -1009),
       1.0, smoothed_far},
  };
  for (const Case &c : cases) {
    std::vector<double> xy = c.in.xy;
    const int32_t n = c.in.n();
    int32_t nout = -1;
    redbnd_(xy.data(), &n, &c.tol, &nout);
    // A wrong count ends the test here, before the loop compares values beyond the vertices that
    // were delivered.
    ASSERT_EQ(nout, int32_t(c.expected.size() / 2)) << c.what;
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_NEAR(xy[i], c.expected[i], 1e-9) << c.what << " value " << i;
  }
}

TEST_F(BendsTest, AttributesOfSimpleBends) {
  // The expected cmp is the area's size over the area of a circle whose perimeter is length +
  // base. For the triangles that perimeter is 4.828, so cmp = 1 / (4.828^2 / 12.566) = 0.539. The
  // area is positive for a clockwise bend and negative for the other way round, but cmp is
  // positive for both.
  struct Case {
    const char *what;
    Line line;
    int32_t i1, i2;
    float area, length, base, cmp, tol;
  };
  const Line half = arc(1, 400, 180, -180);  // over the top, left to right: clockwise
  const std::vector<Case> cases = {
      {"straight: area 0 becomes 1e-6", {{0, 0, 1, 0, 2, 0}}, 1, 3, 1e-6f, 2, 2,
       float(1e-6 / (16 / 12.5663706143592)), 1e-9f},
      {"clockwise triangle", {{0, 0, 1, 1, 2, 0}}, 1, 3, 1, float(2 * std::sqrt(2.0)), 2,
       float(1 / (std::pow(2 + 2 * std::sqrt(2.0), 2) / 12.5663706143592)), 1e-6f},
      {"counter-clockwise triangle", {{0, 0, 1, -1, 2, 0}}, 1, 3, -1, float(2 * std::sqrt(2.0)),
       2, float(1 / (std::pow(2 + 2 * std::sqrt(2.0), 2) / 12.5663706143592)), 1e-6f},
      {"half-disc", half, 1, 401, float(M_PI / 2), float(M_PI), 2,
       float(2 * M_PI * M_PI / std::pow(M_PI + 2, 2)), 1e-4f},
      {"no vertices", {{0, 0, 1, 1}}, 2, 1, 1e-6f, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    float area = -1, length = -1, base = -1, cmp = -1;
    bndatt_(&c.i1, &c.i2, c.line.xy.data(), &area, &length, &base, &cmp);
    // The slack comes from the case: the half-disc is 400 chords and falls slightly short of the
    // true figures, while a tol of 0 demands exact values when i1 is beyond i2.
    EXPECT_NEAR(area, c.area, c.tol * 10) << c.what;
    EXPECT_NEAR(length, c.length, c.tol * 10) << c.what;
    EXPECT_NEAR(base, c.base, 1e-6) << c.what;
    EXPECT_NEAR(cmp, c.cmp, c.tol) << c.what;
  }
  // A half-disc of diameter tol has a size index of about 1.
  const float r = static_cast<float>(1.0 * 1.0 * 3.1415926535898 * 0.125);
  float area, length, base, cmp;
  const Line unit = arc(0.5, 400, 180, -180);
  const int32_t i1 = 1, i2 = 401;
  bndatt_(&i1, &i2, unit.xy.data(), &area, &length, &base, &cmp);
  // The area and r are both about pi / 8 and cancel, which leaves 0.866 / sqrt(0.7467) = 1.002.
  EXPECT_NEAR(area * (0.866f / std::sqrt(cmp)) / r, 1.002, 0.001);
}

// The buffered bend runs along the x axis (vertices 1..3); the tested bend
// (4..6) dips into the strip above it at vertex 5.
struct Strip {
  std::vector<double> xy = {0, 0, 5, 0, 10, 0, 10, 5, 5, 0.2, 0, 5};
  std::vector<float> dir, len, turn;
  // dir[i] and len[i] belong to the segment that leaves point i, turn[i] to the change of
  // direction at point i. The last dir and len and the two end turns stay 0, as there is no
  // segment to take them from.
  Strip() {
    const int n = 6;
    dir.assign(n, 0);
    len.assign(n, 0);
    turn.assign(n, 0);
    for (int i = 0; i + 1 < n; ++i) {
      const double dx = xy[2 * i + 2] - xy[2 * i], dy = xy[2 * i + 3] - xy[2 * i + 1];
      dir[i] = float(std::atan2(dy, dx) * 180 / M_PI);
      len[i] = float(std::hypot(dx, dy));
    }
    for (int i = 1; i + 1 < n; ++i) {
      float t = dir[i] - dir[i - 1];
      // Keeps the turn within -180 to 180. At vertex 5 the direction goes from -136.2 to 136.2
      // degrees; the difference of 272.3 becomes -87.7, a turn to the right.
      if (t > 180) t -= 360;
      if (t < -180) t += 360;
      turn[i] = t;
    }
  }
};

TEST_F(BendsTest, ConflictFindsTheIntrudingRunAndWhereTheLineCrossesTheZone) {
  struct Case {
    const char *what;
    float ts;
    int32_t s2, e2;
    float turn5, len4;  // overrides of turn(5) and length(4); 0 keeps the table's
    int32_t a;
    int p_at, q_at;  // the vertex P and Q lie on, 0 for a stepped point
  };
  const std::vector<Case> cases = {
      {"left of the buffered bend", 90, 4, 6, 0, 0, 5, 0, 0},
      {"ts 0 puts the zone on the right", 0, 4, 6, 0, 0, -1, 0, 0},
      {"the run turns the wrong way", 90, 4, 6, 10, 0, -1, 0, 0},
      {"the run at the tested bend's ends", 90, 5, 5, 0, 0, 5, 5, 5},
      {"a short segment before the run", 90, 4, 6, 0, 0.1f, 5, 4, 0},
  };
  for (const Case &c : cases) {
    Strip s;
    // turn(5) is turn[4] here. Its own value is -87.7, so an override of 10 makes the run turn
    // left instead.
    if (c.turn5 != 0) s.turn[4] = c.turn5;
    if (c.len4 != 0) s.len[3] = c.len4;
    const int32_t s1 = 1, e1 = 3;
    const float par[2] = {0.5f, 99.0f};
    // No case expects 7, so a b still at 7 shows that cnflic_ left it alone when it found no run.
    int32_t a = 7, b = 7;
    double px = 0, py = 0, qx = 0, qy = 0;
    cnflic_(&c.ts, s.turn.data(), &s1, &e1, &c.s2, &c.e2, s.xy.data(), s.len.data(),
            s.dir.data(), par, &a, &b, &px, &py, &qx, &qy);
    ASSERT_EQ(a, c.a) << c.what;
    if (a < 0) {
      EXPECT_EQ(b, 7) << c.what;
      continue;
    }
    EXPECT_EQ(b, 5) << c.what;
    // Two steps of 0.25 along each segment leave the strip 0.5 wide.
    const float back = float((s.dir[3] + 180.0) * 3.1415926535898 / 180);
    const float fwd = float(s.dir[4] * 3.1415926535898 / 180);
    // P is sought backwards from vertex 5, hence the 180 degrees added to segment 4's direction,
    // and Q forwards along segment 5. One step only reaches y = 0.373, still within 0.5 of the
    // axis; the second reaches 0.546, giving P = (5.361, 0.546) and Q = (4.639, 0.546).
    const double ex = c.p_at ? s.xy[2 * c.p_at - 2] : 5 + 0.5 * std::cos(back);
    const double ey = c.p_at ? s.xy[2 * c.p_at - 1] : 0.2 + 0.5 * std::sin(back);
    const double fx = c.q_at ? s.xy[2 * c.q_at - 2] : 5 + 0.5 * std::cos(fwd);
    const double fy = c.q_at ? s.xy[2 * c.q_at - 1] : 0.2 + 0.5 * std::sin(fwd);
    EXPECT_NEAR(px, ex, 1e-6) << c.what;
    EXPECT_NEAR(py, ey, 1e-6) << c.what;
    EXPECT_NEAR(qx, fx, 1e-6) << c.what;
    EXPECT_NEAR(qy, fy, 1e-6) << c.what;
  }
}

TEST_F(BendsTest, RandomLinesEndWithTheirEndsInPlace) {
  std::mt19937 rng(20261227);
  // Whole-number steps, with about one vertex in ten repeating the one before, produce duplicates,
  // collinear runs and lines that cross themselves.
  std::uniform_int_distribution<int> count(2, 3000), step(-3, 3), dup(0, 9);
  std::uniform_real_distribution<double> tol(0.1, 8.0);
  for (int run = 0; run < 60; ++run) {
    // The first five runs have 2 to 6 vertices, so the shortest lines are covered whatever the
    // generator draws.
    const int n = run < 5 ? 2 + run : count(rng);
    std::vector<double> xy;
    double x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
      if (i == 0 || dup(rng) != 0) {
        x += step(rng);
        y += step(rng);
      }
      xy.push_back(x);
      xy.push_back(y);
    }
    const std::vector<double> in = xy;
    const int32_t nn = n;
    const double t = tol(rng);
    int32_t nout = -1;
    redbnd_(xy.data(), &nn, &t, &nout);
    ASSERT_GE(nout, 2) << "run " << run;
    ASSERT_LE(nout, n) << "run " << run;
    // The ends are compared exactly, since they must be kept and not recomputed. The checks on
    // nout come first because it indexes the last vertex.
    EXPECT_EQ(xy[0], in[0]);
    EXPECT_EQ(xy[1], in[1]);
    EXPECT_EQ(xy[2 * nout - 2], in[2 * n - 2]) << "run " << run;
    EXPECT_EQ(xy[2 * nout - 1], in[2 * n - 1]) << "run " << run;
  }
}

}  // namespace
