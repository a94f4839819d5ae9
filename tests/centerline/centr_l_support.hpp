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
    auto **a = static_cast<ClnLine **>(std::malloc(sizeof(ClnLine *) * std::max<size_t>(1, lines.size())));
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
  r.status = centr_l(maxw, kMinw, a, n, &r.center, &r.ncenter, &r.aux, &r.naux, &r.regions,
                     &r.nregions);
  r.out = ::testing::internal::GetCapturedStdout();
  if (r.status != 0) qxf::cln::free_lines(a, n);
}

}  // namespace clntest::run_centr_l
