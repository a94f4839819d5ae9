// The edge statistics of the first building-outline simplification: edge
// units (whole tolerance units of an edge's dx + dy), lengths, directions,
// turns and keep flags of a closed ring, held sized to the ring and indexed
// like it (q from 0, the turns up to n + 1 for the sentinel of the runs).
#pragma once

#include <cstdint>
#include <vector>

namespace qxf::gen {

struct EdgeStats {
  int32_t n = 0;
  std::vector<int32_t> q;     // q[0..n]: q(0) = q(n-1), q(n) = q(1)
  std::vector<double> len;    // len[1..n]
  std::vector<double> dir;    // dir[1..n]
  std::vector<double> turn;   // turn[1..n+1]
  std::vector<int32_t> flag;  // flag[1..n]

  // Whether index i is held (q from 0 to n, the others from 1 to n).
  bool has_q(int32_t i) const { return i >= 0 && i <= n; }
  bool has(int32_t i) const { return i >= 1 && i <= n; }
};

// Edge units of an edge: (dx + dy) / tol to the nearest integer, halves
// away from zero; a value beyond the int32 range is held at its end, NaN
// gives 0.
int32_t edge_units(double dx, double dy, double tol);

// bldseg_ over the ring xy (points 1..n at xy[2i-2], xy[2i-1]).
void edge_stats(const double *xy, int32_t n, double tol, EdgeStats &st);

}  // namespace qxf::gen
