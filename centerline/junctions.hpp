// Junction resolution: connectors from arm ends to meeting points, the
// handlers for two-, three- and four-arm regions, and the driver.
#pragma once

#include <array>

#include "centerline/regions.hpp"

namespace qxf::cln {

// An arm segment: the arm's end point E at the region, then its neighbour E1
// on the midline; E1 - E points away from the region into the arm.
using Seg = std::array<double, 4>;
using Pair = std::array<int32_t, 2>;

// ---- connectors and four-arm crossings ------------------------------------------
int32_t cln_add_connector(const double seg[4], LineArray &conns);
int32_t cln_attach_connector(ClnLine *midline, const ClnLine *conn, int32_t end);
// The first connector (with the second, in mode 2) attached to the first arm
// of a two-arm node whose midlines name one casing pair; 0, or -1 when
// memory runs out.  Nothing changes for any other node or a connector that
// does not start at an end of that arm's midline.
int32_t cln_attach_two_arm(const ClnNode *node, TrapArray &traps, LineArray &conns, int32_t mode);
int32_t cln_triangle_sides(double d, const double p[6]);
int32_t cln_isolated_end(double d, const double p[8]);
int32_t cln_classify_three(double a, const double s1[4], const double s2[4], const double s3[4]);
int32_t cln_classify_four(double a, const Seg s[4]);
int32_t cln_connect_pair(double maxw, const double sa[4], const double sb[4],
                         const ClnLine *outline, int32_t region, LineArray &conns);
int32_t cln_connect_three(double maxw, const double s1[4], const double s2[4], const double s3[4],
                          const ClnLine *outline, int32_t region, LineArray &conns);
int32_t cln_connect_perpendicular(int32_t code, double maxw, const Seg s[4], const ClnLine *outline,
                                  int32_t region, LineArray &conns);
int32_t cln_connect_through(int32_t code, const Seg s[4], LineArray &conns, double a);
int32_t cln_build_connectors(double maxw, const Seg s[4], const ClnLine *outline, int32_t region,
                             LineArray &conns);

// ---- meeting points and two-arm regions -------------------------------------------
int32_t cln_check_meeting_point(const ClnLine *outline, const double arm[4], const double m[2],
                                double r, double threshold);
int32_t cln_crosses_casing(const double seg[4], const ClnLine *outline, double threshold);
int32_t cln_ring_crossings(const double line[4], const ClnLine *outline, double threshold,
                           double crossings[4]);
// 1 when the line through s meets the line's (or the outline's) segments
// twice where it counts: within r of s's first point or strictly inside
// both s and the segment; determinants not above d are passed over.
// 0 otherwise, also for fewer than 2 vertices.
int32_t cln_count_line_crossings(const double s[4], const ClnLine *line, double d, double r);
int32_t cln_count_ring_crossings(const double s[4], const ClnLine *outline, double d, double r);
int32_t cln_intersect_strict(const double s1[4], const double s2[4], double p[2], double threshold);
int32_t cln_bisector_point(const double a[2], const double m[2], const double b[2], double q[2]);
int32_t cln_connect_to_point(double w, const double p[2], Seg *const *arms, int32_t narms,
                             const ClnLine *outline, LineArray &conns);
int32_t cln_connect_two(double maxw, const double a[4], const double b[4], const ClnLine *outline,
                        LineArray &conns);

// ---- three-arm meeting points -------------------------------------------------------
int32_t cln_triangle_region(ClnNode *node, const Seg *arms, const ClnLine *outline,
                            TrapArray &traps);
int32_t cln_meeting_point(double maxw, Seg **arms, const ClnLine *outline, double p[2]);
int32_t cln_order_arms(double d, Seg **arms);
int32_t cln_classify_arms(double a, Seg **arms);
int32_t cln_pair_point(double maxw, Seg *const *two, const ClnLine *outline, double p[2]);
int32_t cln_pair_point_score(double maxw, Seg **arms, const ClnLine *outline, double p[2],
                             int32_t k);
int32_t cln_through_point(double maxw, Seg **arms, const ClnLine *outline, double p[2], int32_t k);
int32_t cln_centroid_point(const double *const points[3], double p[2], double threshold);
int32_t cln_centroid_score(double maxw, Seg **arms, const ClnLine *outline, double p[2]);
int32_t cln_best_point(double maxw, Seg **arms, const ClnLine *outline, double p[2]);

// ---- four-arm double branches ----------------------------------------------------------
int32_t cln_double_t(double maxw, double a, Seg **arms, Pair **ids, const ClnLine *outline,
                     LineArray &conns, ClnLine *middle);
int32_t cln_find_through_pair(double a, Seg **arms, Pair **ids, int32_t count);
int32_t cln_direction_class(double a, const double s[4], const double t[4]);
int32_t cln_direction_class_joined(double a, const double s[4], const double t[4]);
int32_t cln_double_t_points(double maxw, Seg **arms, Pair **ids, const ClnLine *outline,
                            double p1[2], double p2[2]);
void cln_middle_ids(Seg *const *arms, Pair *const *ids, int32_t *id_a, int32_t *id_b);

// ---- the driver -------------------------------------------------------------------------
// Resolves every junction region it can; `conns` serves as the region's
// connector list and is empty again after every region (null when no region
// has an arm).  0, or a negative status when a step fails.
int32_t cln_resolve_junctions(NodeArray &nodes, TrapArray &traps, double maxw, LineArray &outlines,
                              LineArray &conns);
int32_t cln_restore_arm_ends(TrapArray &traps, const ClnNode *node, const LineArray &conns);
int32_t cln_reject_connector(TrapArray &traps, const ClnNode *node, const LineArray &conns,
                             int32_t k);

}  // namespace qxf::cln
