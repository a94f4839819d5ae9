// NaN and infinite coordinates: every routine returns, writes no more than
// its stated output and reports counts within their bounds.  Run under the
// sanitizers this also shows that no array is indexed by such a value.
#include <cmath>
#include <vector>

#include "qxfeat/geometry.h"
#include "support/qxtest.hpp"

namespace {

// Runs geometry routines on broken lines and judges them by the counts, segment indexes and return
// code they hand back, as the resulting coordinates have no expected values. bad_lines() builds
// the inputs; the single test takes each line through the queries and measures, then the offsets
// at four distances, then windows of four consecutive vertices. The output buffers are reused from
// call to call, while offgen_ and dloop_, which work on the line in place, get a fresh copy.
class NonFiniteTest : public qxtest::Test {};

const double kNan = NAN, kInf = INFINITY;

// Lines of 6 vertices with a bad coordinate at different places.
std::vector<std::vector<double>> bad_lines() {
  std::vector<std::vector<double>> lines;
  const double bad[] = {kNan, kInf, -kInf};
  for (double b : bad) {
    // Flat indexes into the x, y pairs: 0 is the first x, 5 the third vertex's y, 11 the last y.
    // The base line is closed, so 0 and 11 also break the closure while 5 keeps it.
    for (int at : {0, 5, 11}) {
      std::vector<double> xy = {0, 0, 3, 1, 5, 4, 2, 6, 7, 7, 0, 0};
      xy[at] = b;
      lines.push_back(xy);
    }
  }
  lines.push_back(std::vector<double>(12, kNan));
  return lines;
}

TEST_F(NonFiniteTest, EveryRoutineReturnsWithinItsOutputOnBadCoordinates) {
  for (const std::vector<double> &line : bad_lines()) {
    const int32_t n = 6;
    // Holds 64 points, the largest limit passed below (maxout and maxpts); offgen_'s bound of 4 *
    // n = 24 points fits as well.
    std::vector<double> out(2 * 64, 0);
    std::vector<float> zout(64);
    std::vector<int32_t> map(n);
    int32_t seg = 0, status = 0, count = 0, nout = 0;
    double x = 1, y = 1, xn, yn, d = 2.5, r;
    float pct;
    // Queries and measures.
    pldist_(&x, &y, &n, line.data(), &seg, &xn, &yn);
    EXPECT_GE(seg, 0);
    EXPECT_LE(seg, n - 1);
    psdist_(&x, &y, &n, line.data(), &pct);
    pipoly_(&x, &y, &n, line.data());
    qpline_(line.data(), &n, &x, &y, &d);
    along_(&n, line.data(), &d, &seg, &x, &y);
    EXPECT_GE(seg, 0);
    EXPECT_LE(seg, n - 1);
    agppos_(&n, line.data(), &x, &y, &pct);
    amidpt_(&n, line.data(), &seg, &xn, &yn);
    const float p1 = 10, p2 = 90;
    double seg2[4], len;
    aportn_(&n, line.data(), &p1, &p2, &nout, out.data(), seg2, &len);
    EXPECT_LE(nout, n);
    const float noz[1] = {-1.0f};
    const double spacing = 0.5;
    const int32_t maxout = 64;
    arcden_(&n, line.data(), noz, &spacing, &maxout, out.data(), &nout, zout.data(), &status);
    EXPECT_LE(nout, maxout);
    r = plarea_(line.data(), &n);
    (void)r;
    blnket_(line.data(), &n, &d, out.data(), &status);
    const double angle = 30;
    boxplg_(line.data(), &n, &angle, out.data());
    // Offsets.
    for (double dist : {1.0, -1.0, kNan, kInf}) {
      std::vector<double> xy = line;
      int32_t nn = n;
      const double a = -1, tol = 0.01;
      // Preset so that a call which leaves nout unwritten is not judged on the count of an earlier
      // call.
      nout = -1;
      offgen_(&nn, xy.data(), &a, &dist, &tol, out.data(), &nout, map.data());
      EXPECT_LE(nout, 4 * n);
      int32_t m = n;
      const double mind = 0, t = 1e-6;
      offlin_(&m, line.data(), &dist, &mind, &t, out.data());
      EXPECT_GE(m, 1);
      EXPECT_LE(m, n);
      std::vector<double> loop = line;
      const double maxloop = 100;
      dloop_(&n, loop.data(), &maxloop, &t);
    }
    // Segments and arcs with a bad coordinate.
    for (size_t k = 0; k + 8 <= line.size(); k += 2) {
      const double *p = &line[k];
      const double tol = 0.01;
      double xa, ya, xb, yb;
      dcross_(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &tol, &xa, &ya, &xb, &yb,
              &count);
      EXPECT_GE(count, -1);
      EXPECT_LE(count, 1);
      int32_t npts = 0;
      const int32_t maxpts = 64;
      const double step = 0.1;
      a3pnt_(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &step, &maxpts, &npts, out.data(),
             &status);
      EXPECT_LE(npts, maxpts);
      EXPECT_LE(genarcC(p[0], p[1], p[2], p[3], p[4], step, maxpts, &npts, out.data()), 2);
      EXPECT_LE(npts, maxpts);
    }
  }
}

}  // namespace
