// Polygon walkers over PAL and ARC records: whether a point lies in a
// polygon (qpipal_), the group of neighbours grown breadth first from a
// polygon (grpoly_), a polygon as one closed ring joining its islands at
// its first point (palpol2_), and the outer boundary of the region reached
// from a polygon along the coverage's outside (disslv1_).
//
// Records are read through the topology readers (topology.hpp): a whole
// polygon's arc list at a time, so that the shared PALREC block is free
// again before any other record is read, and arcs into records sized for
// them.  A read that fails never leaves a previous record in use: each
// routine ends (or, where stated, skips what it could not read).
//
// State: none.  Fixed limits: grpoly_'s groups of 499 polygons (a group
// that would reach 500 ends with status -2).  Work spaces grow with the
// input.
#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "frame/entry.hpp"
#include "geometry/geometry_internal.hpp"
#include "geometry/topology.hpp"
#include "qxbase/bits.h"
#include "qxbase/messages.h"
#include "qxfeat/geometry.h"

using namespace qxf::geom::topo;

namespace {

constexpr std::int32_t kGroupLimit = 500;  // grpoly_: a group reaching this many is cut off

void nonfatal(std::string_view tag, std::string_view text) {
  mesrtn_(tag.data(), tag.size());
  const std::int32_t number = -1;
  nonftl_(text.data(), &number, text.size());
}

// ---- qpipal_ ---------------------------------------------------------------------

bool point_in_polygon(std::int32_t arcs, std::int32_t pals, std::int32_t poly, double x, double y) {
  constexpr std::string_view kTag = "QPIPAL";
  Polygon p;
  if (read_polygon(pals, poly, p, BlockFailure::kStop) != 0) {
    nonfatal(kTag, "Error reading PAL record");
    return false;
  }
  ArcReader reader(arcs);
  Arc arc;
  bool inside = false;
  for (const std::int32_t a : p.arcs) {
    if (a == 0) continue;
    if (reader.read(a, arc) != 0) {
      nonfatal(kTag, "Error reading ARC record.");
      return inside;
    }
    // Every segment of the arc, whichever way the polygon walks it: the
    // crossing count does not depend on the direction.
    const std::size_t n = static_cast<std::size_t>(arc.vertices());
    for (std::size_t k = 0; k + 1 < n; ++k)
      if (qxf::geom::ray_crosses(x, y, arc.xy[2 * k], arc.xy[2 * k + 1], arc.xy[2 * k + 2],
                                 arc.xy[2 * k + 3], true))
        inside = !inside;
  }
  return inside;
}

// ---- grpoly_ ---------------------------------------------------------------------

struct Group {
  std::vector<std::int32_t> polys;
  std::int32_t status = 0;
  bool read_failed = false;
};

Group grow_group(std::int32_t start, std::int32_t pals, std::int32_t arcs, std::int32_t bits) {
  Group g;
  g.polys.push_back(start);
  std::unordered_set<std::int32_t> in_group = {start};
  ArcReader reader(arcs);
  Polygon p;
  std::size_t generation = 0;  // first polygon of the current generation
  for (;;) {
    const std::size_t end = g.polys.size();
    std::vector<std::int32_t> candidates;
    for (std::size_t i = generation; i < end; ++i) {
      const std::int32_t poly = g.polys[i];
      if (std::int32_t st = read_polygon(pals, poly, p, BlockFailure::kStop)) {
        g.status = st;
        g.read_failed = true;
        return g;
      }
      for (const std::int32_t a : p.arcs) {
        if (a == 0) continue;
        std::int32_t left = 0, right = 0;
        if (std::int32_t st = reader.sides(a, left, right)) {
          g.status = st;
          g.read_failed = true;
          return g;
        }
        if (left == right || left == kOutside || right == kOutside) continue;
        const std::int32_t neighbour = left == poly ? right : (right == poly ? left : right);
        if (bitget_(&neighbour, &bits) == 0) candidates.push_back(neighbour);
      }
    }
    if (candidates.empty()) return g;
    bool appended = false;
    for (const std::int32_t c : candidates) {
      if (in_group.count(c) != 0) continue;
      if (static_cast<std::int32_t>(g.polys.size()) + 1 >= kGroupLimit) {
        g.status = -2;
        return g;
      }
      g.polys.push_back(c);
      in_group.insert(c);
      appended = true;
    }
    if (!appended) return g;
    generation = end;
  }
}

// ---- palpol2_ -------------------------------------------------------------------

struct Point {
  double x, y;
  bool operator==(const Point &o) const { return x == o.x && y == o.y; }
};

// The rings as palpol2_ assembles them, before the touching island is
// rearranged: the points, and per ring the index of its first point.
struct Assembly {
  std::vector<Point> points;
  std::vector<std::size_t> ring_first;  // ring 0 is the outer ring
  std::vector<bool> touches;            // the ring's first arc starts at point 1
  std::int32_t status = 0;
};

Assembly assemble(std::int32_t pals, std::int32_t arcs, std::int32_t poly, std::size_t maxpts) {
  Assembly r;
  Polygon p;
  if (read_polygon(pals, poly, p, BlockFailure::kStop) != 0) {
    r.status = -1;
    return r;
  }
  if (p.arcs.empty() || p.arcs[0] == 0) {
    r.status = -4;
    return r;
  }
  ArcReader reader(arcs);
  Arc arc;
  auto push = [&](Point q) {
    if (r.points.size() >= maxpts) return false;
    r.points.push_back(q);
    return true;
  };
  auto close_ring = [&]() {
    if (!r.points.empty() && !(r.points.back() == r.points.front())) return push(r.points.front());
    return true;
  };
  r.ring_first.push_back(0);
  r.touches.push_back(false);
  bool first_arc_of_ring = true;
  for (const std::int32_t a : p.arcs) {
    if (a == 0) {
      if (!close_ring()) {
        r.status = -3;
        return r;
      }
      r.ring_first.push_back(r.points.size());
      r.touches.push_back(false);
      first_arc_of_ring = true;
      continue;
    }
    if (reader.read(a, arc) != 0) {
      r.status = -2;
      return r;
    }
    if (arc.left == arc.right) continue;
    const std::size_t n = static_cast<std::size_t>(arc.vertices());
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t v = a > 0 ? k : n - 1 - k;
      const Point q{arc.xy[2 * v], arc.xy[2 * v + 1]};
      if (k == 0) {
        if (first_arc_of_ring && r.ring_first.size() > 1 && !r.points.empty() &&
            q == r.points.front())
          r.touches.back() = true;
        if (!r.points.empty() && q == r.points.back()) continue;
      }
      if (!push(q)) {
        r.status = -3;
        return r;
      }
    }
    first_arc_of_ring = false;
  }
  if (!close_ring()) r.status = -3;
  return r;
}

// Rearranges the ring so that it does not start at the point where the
// first touching island meets the outer ring.
void rearrange_touching(Assembly &r) {
  const std::size_t rings = r.ring_first.size();
  std::size_t island = 0;
  for (std::size_t i = 1; i < rings; ++i)
    if (r.touches[i]) {
      island = i;
      break;
    }
  if (island == 0) return;
  std::vector<Point> &pts = r.points;
  const Point first = pts.front();
  auto ring_end = [&](std::size_t i) { return i + 1 < rings ? r.ring_first[i + 1] : pts.size(); };
  const std::size_t island_begin = r.ring_first[island];
  const std::size_t island_end = ring_end(island);  // one past its closing point
  if (island_begin >= island_end) return;
  if (island == rings - 1 && island == 1) {
    // The only island, right after the outer ring: start one point later.
    if (pts.size() < 2) return;
    pts.erase(pts.begin());
    pts.push_back(pts.front());
    return;
  }
  const Point q = pts[island_begin];
  auto replaced = [&](std::size_t from, std::size_t to) {
    std::vector<Point> out(pts.begin() + static_cast<std::ptrdiff_t>(from),
                           pts.begin() + static_cast<std::ptrdiff_t>(to));
    for (Point &p : out)
      if (p == first) p = q;
    return out;
  };
  std::vector<Point> result;
  result.reserve(pts.size());
  // The island from Q up to, not including, its closing point.
  result.insert(result.end(), pts.begin() + static_cast<std::ptrdiff_t>(island_begin),
                pts.begin() + static_cast<std::ptrdiff_t>(island_end - 1));
  // The outer ring, then Q.
  const std::size_t outer_end = ring_end(0);
  result.insert(result.end(), pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(outer_end));
  result.push_back(q);
  // The rings between the outer ring and the island, then those after it.
  const std::vector<Point> between = replaced(outer_end, island_begin);
  result.insert(result.end(), between.begin(), between.end());
  const std::vector<Point> after = replaced(island_end, pts.size());
  result.insert(result.end(), after.begin(), after.end());
  pts = std::move(result);
}

// ---- disslv1_ ---------------------------------------------------------------------

struct BoundaryArc {
  std::int32_t arc, left, right;
};

// The outer ring of a polygon with the sides of its arcs; false when a read
// fails.  Triples of a continuation block that cannot be read are skipped.
bool outer_ring(std::int32_t pals, ArcReader &reader, std::int32_t poly,
                std::vector<BoundaryArc> &ring, std::int32_t *first_status = nullptr) {
  ring.clear();
  Polygon p;
  const std::int32_t st = read_polygon(pals, poly, p, BlockFailure::kSkip);
  if (first_status != nullptr) *first_status = st;
  if (st != 0) return false;
  for (const std::int32_t a : p.arcs) {
    if (a == 0) break;
    std::int32_t left = 0, right = 0;
    if (reader.sides(a, left, right) != 0) return false;
    ring.push_back({a, left, right});
  }
  return true;
}

struct Boundary {
  std::vector<std::int32_t> list;
  std::int32_t status = 0;
};

Boundary trace_boundary(std::int32_t &poly, std::int32_t bits, std::int32_t arcs,
                        std::int32_t pals) {
  Boundary b;
  ArcReader reader(arcs);
  std::vector<BoundaryArc> ring;
  std::int32_t first_status = 0;
  const bool read = outer_ring(pals, reader, poly, ring, &first_status);
  if (first_status != 0) {
    b.status = -9;
    return b;
  }
  if (poly == kOutside) {
    b.status = -1;
    return b;
  }
  const std::int32_t one = 1;
  bitset_(&poly, &one, &bits);
  if (!read) return b;
  // The walk never takes more steps than the arcs of the polygons it has
  // read, each polygon counted once, so inconsistent topology cannot loop.
  std::unordered_set<std::int32_t> counted = {poly};
  std::size_t arcs_seen = ring.size();
  std::size_t steps = 0;

  std::int32_t entry = 0;
  bool moved = false;
  for (std::size_t i = 0; i < ring.size() && !moved; ++i) {
    const BoundaryArc &e = ring[i];
    if (across(e.arc, e.left, e.right) != kOutside) continue;
    b.list.push_back(e.arc);
    if (ring.size() < 2) continue;
    const BoundaryArc &f = ring[(i + 1) % ring.size()];
    const bool inner =
        (f.left != kOutside && f.left != poly) || (f.right != kOutside && f.right != poly);
    if (!inner) continue;
    std::int32_t next = f.left != poly ? f.left : f.right;
    if (next == kOutside) next = poly;
    poly = next;
    bitset_(&poly, &one, &bits);
    entry = f.arc;
    moved = true;
  }
  if (!moved) return b;

  for (;;) {
    if (!outer_ring(pals, reader, poly, ring)) return b;
    if (counted.insert(poly).second) arcs_seen += ring.size();
    const auto at = std::find_if(ring.begin(), ring.end(), [&](const BoundaryArc &e) {
      return std::abs(e.arc) == std::abs(entry);
    });
    if (at == ring.end()) {
      if (!b.list.empty()) b.list.pop_back();
      return b;
    }
    const std::size_t e = static_cast<std::size_t>(at - ring.begin());
    bool next_polygon = false;
    for (std::size_t j = 1; j <= ring.size() && !next_polygon; ++j) {
      if (++steps > arcs_seen) return b;
      const BoundaryArc &g = ring[(e + j) % ring.size()];
      if (g.left == g.right) continue;  // an arc inside the polygon leads nowhere
      if (g.left != kOutside && g.right != kOutside) {
        poly = g.left != poly ? g.left : g.right;
        bitset_(&poly, &one, &bits);
        entry = g.arc;
        next_polygon = true;
        continue;
      }
      b.list.push_back(g.arc);
      if (std::abs(g.arc) == std::abs(b.list.front()) && b.list.size() > 1) {
        b.list.pop_back();
        return b;
      }
    }
    if (!next_polygon) return b;
  }
}

}  // namespace

int32_t qpipal_(const int32_t *arcs, const int32_t *pals, const int32_t *poly, const double *x,
                const double *y) {
  return qxf::entry(int32_t{0}, [&]() -> int32_t {
    return point_in_polygon(*arcs, *pals, *poly, *x, *y) ? -1 : 0;
  });
}

void grpoly_(const int32_t *start, const int32_t *pals, const int32_t *arcs, const int32_t *bits,
             int32_t *polys, int32_t *npolys, int32_t *status) {
  qxf::entry([&] {
    const Group g = grow_group(*start, *pals, *arcs, *bits);
    std::copy(g.polys.begin(), g.polys.end(), polys);
    if (!g.read_failed) *npolys = static_cast<int32_t>(g.polys.size());
    *status = g.status;
  });
}

void palpol2_(const int32_t *pals, const int32_t *arcs, const int32_t *poly, double *x, double *y,
              int32_t *npts, const int32_t *maxpts, int32_t *status) {
  qxf::entry([&] {
    *npts = 0;
    Assembly r = assemble(*pals, *arcs, *poly, static_cast<std::size_t>(std::max(*maxpts, 0)));
    if (r.status == 0) rearrange_touching(r);
    for (std::size_t i = 0; i < r.points.size(); ++i) {
      x[i] = r.points[i].x;
      y[i] = r.points[i].y;
    }
    *npts = static_cast<int32_t>(r.points.size());
    *status = r.status;
  });
}

void disslv1_(int32_t *poly, const int32_t *bits, int32_t *list, int32_t *nlist,
              const int32_t *arcs, const int32_t *pals, int32_t *status) {
  qxf::entry([&] {
    *nlist = 0;
    const Boundary b = trace_boundary(*poly, *bits, *arcs, *pals);
    std::copy(b.list.begin(), b.list.end(), list);
    *nlist = static_cast<int32_t>(b.list.size());
    *status = b.status;
  });
}
