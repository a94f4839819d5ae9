// Coverage records as the ARC and PAL writers take them, a grid coverage of
// n x n square cells (polygon 2 + row * n + column), one arc per cell edge,
// each cell's ring clockwise, polygon 1 the outside; and the rings of an arc
// list as coordinates.  Shared by the walker tests and the dissolve
// benchmark.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace grid_coverage {

// An ARC record in memory: six words (user id, nodes, left, right, n),
// then n pairs.
inline std::vector<double> arc_record(const std::vector<double> &xy, int32_t left, int32_t right) {
  std::vector<double> rec(3 + xy.size());
  const int32_t head[6] = {0, 0, 0, left, right, static_cast<int32_t>(xy.size() / 2)};
  std::memcpy(rec.data(), head, sizeof head);
  std::copy(xy.begin(), xy.end(), rec.begin() + 3);
  return rec;
}

// A PAL record in memory: the box, the count and one triple per arc number.
inline std::vector<double> pal_record(const std::array<double, 4> &box,
                                      const std::vector<int32_t> &list) {
  std::vector<double> rec(6 + 2 * list.size(), 0.0);
  std::memcpy(rec.data(), box.data(), sizeof box);
  char *words = reinterpret_cast<char *>(rec.data()) + 32;
  const int32_t count = static_cast<int32_t>(list.size());
  std::memcpy(words, &count, 4);
  for (std::size_t k = 0; k < list.size(); ++k) {
    const int32_t triple[3] = {list[k], 0, 0};
    std::memcpy(words + 4 + 12 * k, triple, 12);
  }
  return rec;
}

struct GridArc {
  std::vector<double> xy;
  int32_t left, right;
};

struct Grid {
  int n = 0;
  std::vector<GridArc> arcs;                   // arc k + 1
  std::vector<std::vector<int32_t>> polygons;  // polygon k + 1

  int32_t cell(int column, int row) const {
    if (column < 0 || row < 0 || column >= n || row >= n) return 1;
    return 2 + row * n + column;
  }
  // Horizontal edge at height row from column to column + 1; vertical edge
  // at x = column from row to row + 1.
  int32_t h(int column, int row) const { return 1 + row * n + column; }
  int32_t v(int column, int row) const { return 1 + (n + 1) * n + column * n + row; }
};

inline Grid make_grid(int n) {
  Grid g;
  g.n = n;
  for (int row = 0; row <= n; ++row)
    for (int column = 0; column < n; ++column)  // eastwards: above on the left
      g.arcs.push_back({{double(column), double(row), double(column + 1), double(row)},
                        g.cell(column, row),
                        g.cell(column, row - 1)});
  for (int column = 0; column <= n; ++column)
    for (int row = 0; row < n; ++row)  // northwards: west on the left
      g.arcs.push_back({{double(column), double(row), double(column), double(row + 1)},
                        g.cell(column - 1, row),
                        g.cell(column, row)});
  std::vector<int32_t> outside;
  for (int column = 0; column < n; ++column) outside.push_back(g.h(column, 0));
  for (int row = 0; row < n; ++row) outside.push_back(g.v(n, row));
  for (int column = n - 1; column >= 0; --column) outside.push_back(-g.h(column, n));
  for (int row = n - 1; row >= 0; --row) outside.push_back(-g.v(0, row));
  g.polygons.push_back(outside);
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column)
      g.polygons.push_back(
          {g.h(column, row + 1), -g.v(column + 1, row), -g.h(column, row), g.v(column, row)});
  return g;
}

// The rings of an arc list (0 between rings) as closed coordinate rings.
inline std::vector<std::vector<double>> rings_of(const std::vector<GridArc> &arcs,
                                                 const std::vector<int32_t> &list) {
  std::vector<std::vector<double>> rings(1);
  for (int32_t a : list) {
    if (a == 0) {
      rings.emplace_back();
      continue;
    }
    const std::vector<double> &xy = arcs[static_cast<std::size_t>(std::abs(a) - 1)].xy;
    const std::size_t n = xy.size() / 2;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = a > 0 ? k : n - 1 - k;
      std::vector<double> &r = rings.back();
      if (r.size() >= 2 && r[r.size() - 2] == xy[2 * i] && r.back() == xy[2 * i + 1]) continue;
      r.push_back(xy[2 * i]);
      r.push_back(xy[2 * i + 1]);
    }
  }
  return rings;
}

// Splits a closed ring where it passes a point twice, so that rings
// touching themselves and rings touching each other count alike.
inline std::vector<std::vector<double>> split_at_repeats(const std::vector<double> &ring) {
  std::vector<std::vector<double>> out;
  std::vector<double> stack;
  for (std::size_t k = 0; k + 1 < ring.size(); k += 2) {
    std::size_t at = stack.size();
    for (std::size_t j = 0; j + 1 < stack.size(); j += 2)
      if (stack[j] == ring[k] && stack[j + 1] == ring[k + 1]) {
        at = j;
        break;
      }
    stack.push_back(ring[k]);
    stack.push_back(ring[k + 1]);
    if (at < stack.size() - 2) {
      std::vector<double> loop(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
      if (loop.size() >= 8) out.push_back(loop);
      stack.resize(at + 2);
    }
  }
  if (stack.size() >= 8) out.push_back(stack);
  return out;
}

inline double signed_area(const std::vector<double> &ring) {
  double a = 0;
  const std::size_t n = ring.size() / 2;
  for (std::size_t k = 0; k + 1 < n; ++k)
    a += ring[2 * k] * ring[2 * k + 3] - ring[2 * k + 2] * ring[2 * k + 1];
  return a / 2;
}

}  // namespace grid_coverage
