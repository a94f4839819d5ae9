// Running centr_l as a host would in the centerline tests: an input array
// of exactly as many slots as lines, the outputs owned by the case, and the
// progress lines captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "qxfeat/centerline.h"
#include "tests/centerline/cln_support.hpp"

namespace clntest::run_centr_l {

constexpr double kMaxw = 10.0;
constexpr double kMinw = 1.0;

// A host-built input array (exactly as many slots as lines).
struct Input {
  std::vector<ClnLine *> lines;
  void add(std::initializer_list<Pt> pts) { lines.push_back(line(pts)); }
  void add(const std::vector<Pt> &pts) { lines.push_back(line(pts)); }
  ClnLine **array() {
    auto **a =
        static_cast<ClnLine **>(std::malloc(sizeof(ClnLine *) * std::max<size_t>(1, lines.size())));
    std::copy(lines.begin(), lines.end(), a);
    return a;
  }
};

struct Result {
  int32_t status = 0;
  ClnLine **center = nullptr, **aux = nullptr, **regions = nullptr;
  int32_t ncenter = 0, naux = 0, nregions = 0;
  std::string out;
  ~Result() {
    qxf::cln::free_lines(center, ncenter);
    qxf::cln::free_lines(aux, naux);
    qxf::cln::free_lines(regions, nregions);
  }
};

// Runs centr_l; on failure the input is released here (it stays the caller's).
inline void run(Input &in, Result &r, double maxw = kMaxw) {
  ClnLine **a = in.array();
  const int32_t n = static_cast<int32_t>(in.lines.size());
  ::testing::internal::CaptureStdout();
  r.status =
      centr_l(maxw, kMinw, a, n, &r.center, &r.ncenter, &r.aux, &r.naux, &r.regions, &r.nregions);
  r.out = ::testing::internal::GetCapturedStdout();
  if (r.status != 0) qxf::cln::free_lines(a, n);
}

// The centerlines of a result, as point lists.
inline std::vector<std::vector<Pt>> centers(const Result &r) {
  std::vector<std::vector<Pt>> c;
  for (int32_t k = 0; k < r.ncenter; ++k) c.push_back(points(r.center[k]));
  return c;
}

// Runs centr_l on a fresh input from make() with the heap refusing each of
// its allocations in turn: every run either fails with -1 and hands nothing
// out, or (a refused growth step taken up again by the next one) gives the
// same centerlines as a run without failures.  Returns the failed runs.
template <class Make>
int32_t sweep_heap_failures(Make make) {
  long total = 0;
  std::vector<std::vector<Pt>> reference;
  {
    Input in = make();
    qxf::cln::testing::fail_heap_after(1 << 30);
    Result r;
    run(in, r);
    total = qxf::cln::testing::heap_allocations();
    EXPECT_EQ(r.status, 0);
    reference = centers(r);
  }
  int32_t failed = 0;
  for (long ok = 0; ok < total; ++ok) {
    Input in = make();
    qxf::cln::testing::fail_heap_after(ok);
    Result r;
    run(in, r);  // on failure the input is released here: it stayed the caller's
    qxf::cln::testing::fail_heap_after(-1);
    if (r.status == 0) {
      EXPECT_EQ(centers(r), reference) << ok;
    } else {
      ++failed;
      EXPECT_EQ(r.status, -1) << ok;
      EXPECT_EQ(r.ncenter, 0) << ok;
      EXPECT_EQ(r.center, nullptr) << ok;
    }
  }
  return failed;
}

}  // namespace clntest::run_centr_l
