// Junction regions and the stages that work on them: building, clean-up and
// dangling ends, resolution, and finishing the tile's outputs.
#pragma once

#include <array>
#include <vector>

#include "centerline/cln.hpp"

namespace qxf::cln {

// A chain member: a line position and the direction it is taken in (1 as
// stored, -1 reversed).
struct Member {
  int32_t line;
  int32_t direction;
};
struct Chain {
  std::vector<Member> members;
};

// Per trapezoid position, the region at its end 0 and at its end 1 (-1 none).
using EndMap = std::vector<std::array<int32_t, 2>>;

// Region states kept in the node count.
constexpr int32_t kPassed = -1;  // a two-arm region walked through in the clean-up

// ---- building ------------------------------------------------------------------
int32_t cln_trap_sections(const TrapArray &traps, LineArray &sections, int32_t offset);
int32_t cln_append_lines(LineArray &dest, LineArray &src, bool clear_ids);
int32_t cln_chain_rings(const LineArray &lines, std::vector<Chain> &chains);
int32_t cln_make_regions(const LineArray &lines, LineArray &outlines, NodeArray &nodes);
// The tile's trapezoids (first sweep, then second), region outlines and
// nodes; the number of regions, or -1.  The inputs are consumed.
int32_t cln_build_regions(TrapArray &traps1, TrapArray &traps2, LineArray &left2, LineArray &left1,
                          TrapArray &traps, LineArray &outlines, NodeArray &nodes);
int32_t cln_trap_end_regions(const NodeArray &nodes, int32_t nregions, EndMap &map);
int32_t cln_self_loop_regions(const NodeArray &nodes, int32_t nregions,
                              std::vector<int32_t> &marks);

// ---- clean-up and dangling ends ------------------------------------------------
int32_t cln_line_intersect(const double s1[4], const double s2[4], double p[2], double threshold);
int32_t cln_clean_regions(TrapArray &traps, NodeArray &nodes, LineArray &outlines);
int32_t cln_cut_back_arm(double d, TrapArray &traps, NodeArray &nodes, std::vector<int32_t> &flags,
                         int32_t t, int32_t e, const EndMap &map);
int32_t cln_step_through(NodeArray &nodes, std::vector<int32_t> &flags, const EndMap &map,
                         int32_t *e, int32_t *t);
int32_t cln_reroute_arms(TrapArray &traps, EndMap &map, NodeArray &nodes, LineArray &outlines);
void cln_drop_consumed_traps(TrapArray &traps, std::vector<int32_t> &newpos);
void cln_drop_marked_regions(NodeArray &nodes, LineArray &outlines,
                             const std::vector<int32_t> &newpos);
void cln_remove_arm(ClnNode *node, int32_t t);
int32_t cln_extend_to_ring(LineArray &outlines, NodeArray &nodes, TrapArray &traps, double maxw);
int32_t cln_prepend_vertex(ClnLine *line, const double xy[2]);

// ---- finishing -------------------------------------------------------------------
int32_t cln_remove_steps(double maxw, NodeArray &nodes, LineArray &outlines, TrapArray &traps);
int32_t cln_find_mouth(const ClnLine *outline, const double arm[4], int32_t i, bool closed,
                       int32_t pair[2]);
float cln_segment_angle(const double s[4], const double t[4]);
int32_t cln_cut_ring(ClnLine *outline, int32_t a, int32_t b);
int32_t cln_join_through(TrapArray &traps, NodeArray &nodes);
// Joins the midlines met at every resolved two-arm node when they carry the
// same ids; the node's first arm then names the second trapezoid.  The
// number of joins, or -1.
int32_t cln_join_node_pairs(TrapArray &traps, NodeArray &nodes);
void cln_keep_connectors(LineArray &lines);
void cln_drop_resolved_rings(const NodeArray &nodes, LineArray &outlines);
// Releases the outlines of regions without arms or whose outline's box has
// an area of at most (2 maxw) squared, closing the gaps in order.  As with
// the resolved rings, the nodes are not moved: they no longer line up with
// the outlines, and the caller releases them next.
void cln_drop_small_regions(const NodeArray &nodes, LineArray &outlines, double maxw);

// The end of a trapezoid's midline at an arm's end e and its neighbour: the
// arm segment (E, E1); false when the midline has fewer than 2 vertices.
bool arm_segment(const ClnTrap *trap, int32_t e, double seg[4]);

}  // namespace qxf::cln
