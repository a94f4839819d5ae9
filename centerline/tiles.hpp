// Tiling of centr_l's input and the joins across cuts: the line boxes, the
// tile split, extraction windows, clipping, cut ends and the temporary files.
#pragma once

#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "centerline/cln.hpp"

namespace qxf::cln {

// A line box: xmin, ymax, xmax, ymin (left, top, right, bottom).
using Box = std::array<double, 4>;
// A window or tile box: left, top, right, bottom.
using Window = std::array<double, 4>;

// A line to cut tiles from, with the input position it reports as id_a.
struct Source {
  const ClnLine *line;
  int32_t id;
};

Box line_box(const ClnLine *line);
// The boxes of the lines and the first tile: their extent grown by `grow`.
ClnTile cln_line_boxes(double grow, std::span<const Source> sources, std::vector<Box> &boxes);
int32_t cln_split_tiles(double maxw, std::vector<ClnTile> &tiles, std::span<const Box> boxes);
// The extraction window: cut edges pushed out by d; 1 when the tile or the
// window is smaller than |d| across.
int32_t cln_tile_window(const ClnTile &tile, double d, Window &window);
int32_t cln_clip_line(const ClnLine *line, const Window &w, int32_t id_a, int32_t id_b,
                      LineArray &out);
// The lines of a tile window: whole when inside, clipped otherwise; ids the
// lines' own (keep_ids) or (input position, 0).  The count, -1, or -2 when
// the window is too small while there are more than 500 lines.
int32_t cln_extract_tile(double d, std::span<const Source> sources, std::span<const Box> boxes,
                         ClnTile &tile, LineArray &out, bool keep_ids);
int32_t cln_clip_to_tile(LineArray &lines, ClnTile &tile, LineArray &out);
void cln_collect_cut_ends(const LineArray &lines, int32_t base, const ClnTile &tile,
                          std::vector<ClnCutEnd> &ends);
// The same, a line's edges looked at only up to the first one where one of
// its ends matched.
void cln_collect_cut_ends_first(const LineArray &lines, int32_t base, const ClnTile &tile,
                                std::vector<ClnCutEnd> &ends);
int32_t cln_write_tile_lines(FILE *counts, FILE *coords, const LineArray &lines, long &count_bytes,
                             long &coord_bytes);
// Reads a file pair back; the count read, -1, or -2 on a read error or a
// count the coordinate file (coord_bytes written) cannot hold.
int32_t cln_read_tile_lines(FILE *counts, FILE *coords, long coord_bytes, LineArray &out);
void cln_snap_cut_ends(double maxw, std::vector<ClnCutEnd> &ends);
// Every coordinate of the lines to the nearest multiple of g (halves away
// from zero), as the cut ends are snapped; 0, or -2 when g is not positive
// and finite (nothing changed).
int32_t cln_snap_to_grid(double g, std::span<ClnLine *const> lines);
int32_t cln_join_cut_ends(double maxw, std::vector<ClnCutEnd> &ends, LineArray &lines);
int32_t cln_tile_outlines(LineArray &out, std::span<const ClnTile> tiles);

namespace testing {
// Makes the temporary-file write after `ok` successful ones fail (-1: never).
void fail_temp_writes_after(long ok);
}  // namespace testing

}  // namespace qxf::cln
