// Shared helpers of the centerline tests: lines from point lists, owned
// arrays of them, and the heap-failure switch reset after every case.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "centerline/cln.hpp"

namespace clntest {

using qxf::cln::LineArray;
using Pt = std::pair<double, double>;

// A new heap line holding the points, with the given ids.
inline ClnLine *line(std::initializer_list<Pt> pts, int32_t id_a = 0, int32_t id_b = 0) {
  ClnLine *l = qxf::cln::new_line();
  for (const Pt &p : pts) qxf::cln::add_xy(l, p.first, p.second);
  l->id_a = id_a;
  l->id_b = id_b;
  return l;
}

inline ClnLine *line(const std::vector<Pt> &pts, int32_t id_a = 0, int32_t id_b = 0) {
  ClnLine *l = qxf::cln::new_line();
  for (const Pt &p : pts) qxf::cln::add_xy(l, p.first, p.second);
  l->id_a = id_a;
  l->id_b = id_b;
  return l;
}

// The points of a line.
inline std::vector<Pt> points(const ClnLine *l) {
  std::vector<Pt> out;
  for (int32_t i = 0; i < l->n; ++i) out.emplace_back(l->xy[2 * i], l->xy[2 * i + 1]);
  return out;
}

// An owned array of the lines, in order.
inline LineArray array_of(std::initializer_list<ClnLine *> lines) {
  LineArray a;
  for (ClnLine *l : lines) a.push(l);
  return a;
}

// Resets the heap-failure switch around every case.
class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override { qxf::cln::testing::fail_heap_after(-1); }
  void TearDown() override { qxf::cln::testing::fail_heap_after(-1); }
};

}  // namespace clntest
