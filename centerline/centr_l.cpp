// centr_l: centerlines between casing lines, tile by tile.
//
// Inputs of more than 500 lines are cut into rectangular tiles (halving
// across the longer side while a tile holds more than 500 lines and its
// larger side is at least 3 maxw).  Each tile's lines are extracted from a
// window whose cut edges are pushed out by 3 maxw, so that corridors
// crossing a cut are seen whole; the per-tile pipeline turns them into
// centerlines and region outlines, which are clipped back to the exact tile
// box and parked in temporary files (doc/centerline_files.md) so that only
// one tile's intermediate data is held at a time.  At the end the files are
// read back and the pieces of one line that meet on a cut within 0.05 maxw
// are joined again.
//
// State: none between calls.  Limits: 500 lines per tile (where a tile can
// still be halved); input lines are split at 500 vertices before extraction
// so that the clipping work area (1000 vertices, 500 pieces) never
// overflows; cut ends are matched on a grid of 0.05 maxw.  The temporary
// files are created exclusively (mode 0600, no link followed) in the base
// library's private scratch directory and removed on every exit path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "centerline/cln.hpp"
#include "centerline/tiles.hpp"
#include "frame/entry.hpp"
#include "qxbase/scratch.h"
#include "qxfeat/centerline.h"
#include "qxfeat/geometry.h"

namespace qxf::cln {

namespace {

constexpr int32_t kTileLines = 500;    // a tile holding more lines is halved
constexpr double kTileMinSide = 3.0;   // x maxw: a tile smaller than this is not halved
constexpr double kWindowPush = 3.0;    // x maxw: cut edges pushed out for extraction
constexpr double kJoinGrid = 0.05;     // x maxw: grid and tolerance of the cut-end join
constexpr int32_t kClipPieces = 500;   // pieces of the clipping work area
constexpr int32_t kClipPoints = 1000;  // vertices of the clipping work area
constexpr int32_t kNameBuffer = 256;   // scratch file name, NUL included
constexpr int kTempFiles = 4;          // counts and coordinates of centerlines, then regions

inline double X(const ClnLine *l, int32_t i) {
  return l->xy[2 * i];
}
inline double Y(const ClnLine *l, int32_t i) {
  return l->xy[2 * i + 1];
}

long g_fail_writes = -1;  // test seam: writes left before one fails; -1 never

bool write_all(FILE *f, const void *p, std::size_t bytes) {
  if (g_fail_writes == 0) {
    g_fail_writes = -1;
    return false;
  }
  if (g_fail_writes > 0) --g_fail_writes;
  return std::fwrite(p, 1, bytes, f) == bytes;
}

// The four temporary files: "1" counts and "2" coordinates of centerlines,
// "3" and "4" the same for region outlines.  The base name is a scratch name
// reserved by the base library; the files beside it are created exclusively.
// Everything is closed and removed when the owner goes.
class TempFiles {
 public:
  ~TempFiles() { close_and_remove(); }

  int32_t open() {
    char name[kNameBuffer];
    if (scrnamC(name, kNameBuffer) != 0 || name[0] == '\0') return -2;
    base_ = name;
    for (int k = 0; k < kTempFiles; ++k) {
      path_[k] = base_ + std::to_string(k + 1);
      const int fd = qxb_scratch_create(path_[k].c_str());
      if (fd < 0) {
        path_[k].clear();
        return -2;
      }
      f_[k] = ::fdopen(fd, "w+b");
      if (!f_[k]) {
        ::close(fd);
        return -2;
      }
    }
    return 0;
  }

  FILE *file(int k) const { return f_[k]; }
  long &written(int k) { return written_[k]; }

  // Closes the region pair first, then the centerline pair, and removes all.
  void close_and_remove() {
    for (int k = kTempFiles - 1; k >= 0; --k) {
      if (f_[k]) std::fclose(f_[k]);
      f_[k] = nullptr;
    }
    for (int k = 0; k < kTempFiles; ++k) {
      if (!path_[k].empty()) qxb_scratch_remove(path_[k].c_str());
      path_[k].clear();
    }
    if (!base_.empty()) qxb_scratch_remove(base_.c_str());
    base_.clear();
  }

 private:
  std::string base_;
  std::array<std::string, kTempFiles> path_;
  std::array<FILE *, kTempFiles> f_{};
  std::array<long, kTempFiles> written_{};
};

// Box relations over (xmin, ymax, xmax, ymin) line boxes and a window
// (left, top, right, bottom).
bool overlaps(const Box &b, const Window &w) {
  return b[2] > w[0] && b[1] > w[3] && w[2] > b[0] && w[1] > b[3];
}
bool inside(const Box &b, const Window &w) {
  return b[2] <= w[2] && b[1] <= w[1] && b[0] >= w[0] && b[3] >= w[3];
}

}  // namespace

namespace testing {
void fail_temp_writes_after(long ok) {
  g_fail_writes = ok;
}
}  // namespace testing

Box line_box(const ClnLine *l) {
  Box b{X(l, 0), Y(l, 0), X(l, 0), Y(l, 0)};
  for (int32_t i = 1; i < l->n; ++i) {
    b[0] = std::min(b[0], X(l, i));
    b[1] = std::max(b[1], Y(l, i));
    b[2] = std::max(b[2], X(l, i));
    b[3] = std::min(b[3], Y(l, i));
  }
  return b;
}

ClnTile cln_line_boxes(double grow, std::span<const Source> sources, std::vector<Box> &boxes) {
  ClnTile t{};
  boxes.clear();
  if (sources.empty()) return t;
  boxes.reserve(sources.size());
  for (const Source &s : sources) boxes.push_back(line_box(s.line));
  t.left = t.bottom = HUGE_VAL;
  t.top = t.right = -HUGE_VAL;
  for (const Box &b : boxes) {
    t.left = std::min(t.left, b[0]);
    t.top = std::max(t.top, b[1]);
    t.right = std::max(t.right, b[2]);
    t.bottom = std::min(t.bottom, b[3]);
  }
  t.left -= grow, t.top += grow, t.right += grow, t.bottom -= grow;
  t.count = static_cast<int32_t>(sources.size());
  return t;
}

int32_t cln_split_tiles(double maxw, std::vector<ClnTile> &tiles, std::span<const Box> boxes) {
  auto recount = [&](const ClnTile &t) {
    const Window w{t.left, t.top, t.right, t.bottom};
    int32_t c = 0;
    for (const Box &b : boxes) c += overlaps(b, w);
    return c;
  };
  for (;;) {
    auto it = std::find_if(tiles.begin(), tiles.end(),
                           [](const ClnTile &t) { return t.count > kTileLines && !t.done; });
    if (it == tiles.end()) break;
    ClnTile old = *it;
    const double w = old.right - old.left, h = old.top - old.bottom;
    if (std::max(w, h) < kTileMinSide * maxw) {
      it->done = 1;
      continue;
    }
    ClnTile half = old;
    if (h > w) {
      half.top = old.top - h / 2;
      half.cut_top = 1;
      old.bottom = old.bottom + h / 2;
      old.cut_bottom = 1;
    } else {
      half.left = old.left + w / 2;
      half.cut_left = 1;
      old.right = old.right - w / 2;
      old.cut_right = 1;
    }
    const int32_t before = old.count;
    old.count = recount(old);
    half.count = recount(half);
    if (old.count >= before) old.done = 1;
    if (half.count >= before) half.done = 1;
    *it = old;
    tiles.push_back(half);
  }
  return static_cast<int32_t>(tiles.size());
}

int32_t cln_tile_window(const ClnTile &tile, double d, Window &window) {
  window = {tile.left, tile.top, tile.right, tile.bottom};
  const double ad = std::fabs(d);
  if (ad > std::min(tile.right - tile.left, tile.top - tile.bottom)) return 1;
  if (tile.cut_top) window[1] += d;
  if (tile.cut_right) window[2] += d;
  if (tile.cut_bottom) window[3] -= d;
  if (tile.cut_left) window[0] -= d;
  return ad > std::min(window[2] - window[0], window[1] - window[3]) ? 1 : 0;
}

int32_t cln_clip_line(const ClnLine *line, const Window &w, int32_t id_a, int32_t id_b,
                      LineArray &out) {
  std::array<int32_t, 2 * kClipPieces> pieces;
  std::array<double, 2 * kClipPoints> clipped;
  const double box[4] = {w[0], w[3], w[2], w[1]};
  const int32_t n = line->n, maxpieces = kClipPieces, maxpts = kClipPoints;
  int32_t npieces = 0, status = 0;
  boxclp_(&n, line->xy, box, &maxpieces, &maxpts, &npieces, pieces.data(), clipped.data(), &status);
  if (status != 0) return 0;
  int32_t added = 0;
  for (int32_t k = 0; k < npieces; ++k) {
    const int32_t first = pieces[2 * k] - 1, count = pieces[2 * k + 1];
    const double *p = &clipped[2 * first];
    if (count == 2 && p[0] == p[2] && p[1] == p[3]) continue;
    ClnLine *l = out.append();
    if (!l || give_storage(l, count) != 0) return -1;
    // A vertex lying exactly on the window's edge comes out twice (the end
    // of the segment touching the edge, then the start of the next one):
    // keep it once.
    int32_t m = 0;
    for (int32_t v = 0; v < count; ++v) {
      if (m > 0 && p[2 * v] == l->xy[2 * m - 2] && p[2 * v + 1] == l->xy[2 * m - 1]) continue;
      l->xy[2 * m] = p[2 * v];
      l->xy[2 * m + 1] = p[2 * v + 1];
      ++m;
    }
    l->n = m;
    l->id_a = id_a;
    l->id_b = id_b;
    ++added;
  }
  return added;
}

int32_t cln_extract_tile(double d, std::span<const Source> sources, std::span<const Box> boxes,
                         ClnTile &tile, LineArray &out, bool keep_ids) {
  out.clear();
  if (sources.empty()) {
    tile.count = 0;
    return 0;
  }
  Window w;
  if (cln_tile_window(tile, d, w) != 0 && sources.size() > std::size_t(kTileLines)) return -2;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Box &b = boxes[i];
    if (!overlaps(b, w)) continue;
    const ClnLine *l = sources[i].line;
    const int32_t id_a = keep_ids ? l->id_a : sources[i].id;
    const int32_t id_b = keep_ids ? l->id_b : 0;
    if (inside(b, w)) {
      if (l->n < 2) continue;
      ClnLine *c = copy_part(l, 0, l->n);
      if (!c) return -1;
      c->id_a = id_a;
      c->id_b = id_b;
      if (out.push(c) != 0) {
        free_line(c);
        return -1;
      }
    } else if (cln_clip_line(l, w, id_a, id_b, out) < 0) {
      return -1;
    }
  }
  tile.count = out.n;
  return out.n;
}

int32_t cln_clip_to_tile(LineArray &lines, ClnTile &tile, LineArray &out) {
  out.clear();
  if (lines.n < 1) return 0;
  std::vector<Source> sources;
  std::vector<Box> boxes;
  for (int32_t i = 0; i < lines.n; ++i) {
    if (!has_vertices(lines[i], 1)) continue;
    sources.push_back({lines[i], i});
    boxes.push_back(line_box(lines[i]));
  }
  const int32_t s = cln_extract_tile(0.0, sources, boxes, tile, out, true);
  return s == -2 ? 0 : s;
}

namespace {

// Notes the line ends lying exactly on the tile's cut edges, edges in the
// order top, bottom, left, right, at each edge the first vertex and then the
// last; with `first_edge_only` a line's edges after the first one at which
// an end matched are not looked at.
void note_cut_ends(const LineArray &lines, int32_t base, const ClnTile &tile, bool first_edge_only,
                   std::vector<ClnCutEnd> &ends) {
  for (int32_t i = 0; i < lines.n; ++i) {
    const ClnLine *l = lines[i];
    if (!has_vertices(l, 1)) continue;
    const int32_t last = l->n - 1;
    auto note = [&](int32_t v, int32_t end) {
      ends.push_back({base + i, X(l, v), Y(l, v), X(l, v), Y(l, v), end});
    };
    const struct {
      int16_t cut;
      bool horizontal;
      double at;
    } edges[4] = {{tile.cut_top, true, tile.top},
                  {tile.cut_bottom, true, tile.bottom},
                  {tile.cut_left, false, tile.left},
                  {tile.cut_right, false, tile.right}};
    for (const auto &e : edges) {
      if (!e.cut) continue;
      const bool at_first = (e.horizontal ? Y(l, 0) : X(l, 0)) == e.at;
      const bool at_last = (e.horizontal ? Y(l, last) : X(l, last)) == e.at;
      if (at_first) note(0, 0);
      if (at_last) note(last, 1);
      if (first_edge_only && (at_first || at_last)) break;
    }
  }
}

}  // namespace

void cln_collect_cut_ends(const LineArray &lines, int32_t base, const ClnTile &tile,
                          std::vector<ClnCutEnd> &ends) {
  note_cut_ends(lines, base, tile, false, ends);
}

void cln_collect_cut_ends_first(const LineArray &lines, int32_t base, const ClnTile &tile,
                                std::vector<ClnCutEnd> &ends) {
  note_cut_ends(lines, base, tile, true, ends);
}

int32_t cln_write_tile_lines(FILE *counts, FILE *coords, const LineArray &lines, long &count_bytes,
                             long &coord_bytes) {
  for (int32_t i = 0; i < lines.n; ++i) {
    const ClnLine *l = lines[i];
    const int32_t head[3] = {l->n, l->id_a, l->id_b};
    if (!write_all(counts, head, sizeof head)) return -2;
    count_bytes += sizeof head;
    const std::size_t bytes = sizeof(double) * 2 * static_cast<std::size_t>(l->n);
    if (bytes > 0 && !write_all(coords, l->xy, bytes)) return -2;
    coord_bytes += static_cast<long>(bytes);
  }
  return 0;
}

int32_t cln_read_tile_lines(FILE *counts, FILE *coords, long coord_bytes, LineArray &out) {
  if (std::fflush(counts) != 0 || std::fflush(coords) != 0) return -2;
  std::rewind(counts);
  std::rewind(coords);
  long left = coord_bytes;
  for (;;) {
    int32_t n = 0;
    const std::size_t got = std::fread(&n, sizeof n, 1, counts);
    if (got != 1) {
      if (std::ferror(counts)) return -2;
      break;
    }
    int32_t ids[2];
    if (std::fread(ids, sizeof ids, 1, counts) != 1) return -2;
    // Never more vertices than the coordinate file holds.
    if (n < 0 || static_cast<long>(n) > left / long(2 * sizeof(double))) return -2;
    ClnLine *l = out.append();
    if (!l) return -1;
    l->id_a = ids[0];
    l->id_b = ids[1];
    if (n > 0) {
      if (give_storage(l, n) != 0) return -1;
      if (std::fread(l->xy, sizeof(double) * 2, n, coords) != static_cast<std::size_t>(n))
        return -2;
      l->n = n;
      left -= static_cast<long>(sizeof(double) * 2 * n);
    }
  }
  return out.n;
}

namespace {

// The multiple of g nearest to v, halves away from zero.  The quotient is
// cut towards zero as a whole number but never wrapped into 32 bits: a
// value too far out for that stays a multiple of g near itself.
double snap(double v, double g) {
  const double s = v > 0 ? 1.0 : -1.0;
  return g * std::trunc((v + s * g / 2) / g);
}

}  // namespace

void cln_snap_cut_ends(double maxw, std::vector<ClnCutEnd> &ends) {
  const double g = kJoinGrid * maxw;
  for (ClnCutEnd &e : ends) {
    e.xs = snap(e.xs, g);
    e.ys = snap(e.ys, g);
  }
  std::vector<ClnCutEnd *> order;
  order.reserve(ends.size());
  for (ClnCutEnd &e : ends) order.push_back(&e);
  cln_sort_cut_ends(order);
  std::vector<ClnCutEnd> sorted;
  sorted.reserve(ends.size());
  for (const ClnCutEnd *e : order) sorted.push_back(*e);
  ends = std::move(sorted);
}

// A grid that is not a positive finite step would make every coordinate
// infinite or not a number: it is refused with -2 and nothing changes.
int32_t cln_snap_to_grid(double g, std::span<ClnLine *const> lines) {
  if (!(g > 0) || !std::isfinite(g)) return -2;
  for (ClnLine *l : lines) {
    if (!has_vertices(l, 1)) continue;
    for (int32_t k = 0; k < 2 * l->n; ++k) l->xy[k] = snap(l->xy[k], g);
  }
  return 0;
}

int32_t cln_join_cut_ends(double maxw, std::vector<ClnCutEnd> &ends, LineArray &lines) {
  constexpr int32_t kJoined = 2;
  const double tol = kJoinGrid * maxw;
  const int32_t n = static_cast<int32_t>(ends.size());
  std::vector<int32_t> first(lines.n, -1), last(lines.n, -1);
  for (int32_t k = 0; k < n; ++k) {
    const ClnCutEnd &e = ends[k];
    if (e.line < 0 || e.line >= lines.n) {
      ends[k].end = kJoined;  // names no line read back: never joined
      continue;
    }
    (e.end == 0 ? first : last)[e.line] = k;
  }
  auto matches = [&](int32_t cur, int32_t nb) {
    const ClnCutEnd &c = ends[cur], &o = ends[nb];
    if (std::fabs(c.x - o.x) > tol || std::fabs(c.y - o.y) > tol) return false;
    const ClnLine *a = lines[c.line], *b = lines[o.line];
    if (c.end != o.end) return a->id_a == b->id_a && a->id_b == b->id_b;
    return a->id_b == b->id_a && a->id_a == b->id_b;
  };
  for (int32_t j = 0; j + 1 < n; ++j) {
    for (int32_t cur = j;;) {
      if (ends[cur].end == kJoined) break;
      int32_t nb = -1;
      for (int32_t cand : {cur - 1, cur + 1}) {
        if (cand >= j && cand < n && ends[cand].end != kJoined && matches(cur, cand)) {
          nb = cand;
          break;
        }
      }
      if (nb < 0) break;
      const int32_t a = ends[cur].line, b = ends[nb].line;
      const int32_t ea = ends[cur].end, eb = ends[nb].end;
      if (cln_concat(lines[b], lines[a], eb + 2 * ea) == -1) return -1;
      ends[cur].end = ends[nb].end = kJoined;
      if (a == b) break;
      // a's other end is now b's end eb: its record follows the vertices, so
      // a line crossing several cuts joins at every one of them.
      const int32_t other_a = ea == 0 ? last[a] : first[a];
      (eb == 0 ? first : last)[b] = other_a;
      if (other_a >= 0) {
        ends[other_a].line = b;
        ends[other_a].end = eb;
      }
      first[a] = last[a] = -1;
      const int32_t other_b = eb == 0 ? last[b] : first[b];
      if (other_b < 0) break;
      cur = other_b;
    }
  }
  for (int32_t i = 0; i < lines.n; ++i)
    if (lines[i] && lines[i]->n == 0) free_line(lines.take(i));
  lines.close_up();
  return lines.n;
}

int32_t cln_tile_outlines(LineArray &out, std::span<const ClnTile> tiles) {
  for (const ClnTile &t : tiles) {
    ClnLine *l = out.append();
    if (!l) return -1;
    const double pts[5][2] = {{t.left, t.top},
                              {t.right, t.top},
                              {t.right, t.bottom},
                              {t.left, t.bottom},
                              {t.left, t.top}};
    for (const auto &p : pts)
      if (cln_add_vertex(l, p) != 0) return -1;
  }
  return 0;
}

namespace {

struct Outputs {
  LineArray center, aux, regions;
};

// Parks one tile's output, clipped to the tile box, in a file pair and notes
// its ends on cut edges.
int32_t park(LineArray &tile_lines, ClnTile &tile, TempFiles &files, int pair, int32_t &written,
             std::vector<ClnCutEnd> &ends) {
  LineArray clipped;
  if (cln_clip_to_tile(tile_lines, tile, clipped) < 0) return -1;
  tile_lines.clear();
  if (clipped.n == 0) return 0;
  cln_collect_cut_ends(clipped, written, tile, ends);
  written += clipped.n;
  return cln_write_tile_lines(files.file(2 * pair), files.file(2 * pair + 1), clipped,
                              files.written(2 * pair), files.written(2 * pair + 1));
}

// Reads a file pair back, joins across cuts and splits at 500 vertices.
int32_t collect(TempFiles &files, int pair, int32_t written, double maxw,
                std::vector<ClnCutEnd> &ends, LineArray &out) {
  if (written > 0) {
    const int32_t r = cln_read_tile_lines(files.file(2 * pair), files.file(2 * pair + 1),
                                          files.written(2 * pair + 1), out);
    if (r < 0) return r == -1 ? -1 : -2;
    if (!ends.empty() && cln_join_cut_ends(maxw, ends, out) < 0) return -1;
  }
  ends = {};
  const int32_t s = cln_split_long(out, kLongLine);
  return s < 0 ? s : 0;
}

int32_t run(double maxw, double minw, ClnLine **lines, int32_t nlines, Outputs &result) {
  std::printf(" Pre-processing ...\n");
  const std::span<ClnLine *const> input(lines, static_cast<std::size_t>(nlines));
  if (cln_preprocess(maxw, input) < 0) return -1;

  // The lines the tiles are cut from: every input line of 2 or more
  // vertices, split at 500 vertices, each with its input position.
  LineArray long_pieces;
  std::vector<Source> sources;
  for (int32_t i = 0; i < nlines; ++i) {
    ClnLine *l = lines[i];
    if (!has_vertices(l, 2)) continue;
    if (l->n <= kLongLine) {
      sources.push_back({l, i});
      continue;
    }
    for (int32_t first = 0; first < l->n - 1; first += kLongLine - 1) {
      const int32_t end = std::min(first + kLongLine - 1, l->n - 1);
      ClnLine *p = copy_part(l, first, end - first + 1);
      if (!p) return -1;
      if (long_pieces.push(p) != 0) {
        free_line(p);
        return -1;
      }
      sources.push_back({p, i});
    }
  }
  std::vector<Box> boxes;
  std::vector<ClnTile> tiles{cln_line_boxes(maxw, sources, boxes)};
  const int32_t ntiles = cln_split_tiles(maxw, tiles, boxes);
  if (ntiles > 1) std::printf(" There are %i tiles\n", ntiles);

  TempFiles files;
  if (files.open() != 0) return -2;
  std::vector<ClnCutEnd> ends[2];
  int32_t written[2] = {0, 0};
  for (int32_t t = 0; t < ntiles; ++t) {
    if (ntiles > 1) std::printf(" Tile #%i\n", t + 1);
    ClnTile &tile = tiles[t];
    // A tile too small for the full push is still extracted, with the push
    // cut down to its smaller side; the cut-end join reconnects its lines.
    double push = kWindowPush * maxw;
    Window w;
    if (cln_tile_window(tile, push, w) != 0)
      push = std::min(push, std::min(tile.right - tile.left, tile.top - tile.bottom));
    LineArray tile_lines;
    if (cln_extract_tile(push, sources, boxes, tile, tile_lines, false) == -1) return -1;
    LineArray center, aux, regions;
    const int32_t s = cln_process_tile(maxw, minw, tile_lines, center, aux, regions);
    if (s == -1) return -1;
    if (s != 0) {
      center.clear();
      regions.clear();
    }
    if (const int32_t p = park(center, tile, files, 0, written[0], ends[0]); p != 0) return p;
    if (const int32_t p = park(regions, tile, files, 1, written[1], ends[1]); p != 0) return p;
  }
  for (auto &e : ends)
    if (!e.empty()) cln_snap_cut_ends(maxw, e);
  if (const int32_t s = collect(files, 0, written[0], maxw, ends[0], result.center); s != 0)
    return s;
  if (const int32_t s = collect(files, 1, written[1], maxw, ends[1], result.regions); s != 0)
    return s;
  if (ntiles > 1 && cln_tile_outlines(result.aux, tiles) != 0) return -1;
  std::printf(" Post-processing in progress1 ...\n");
  files.close_and_remove();
  std::printf(" Post-processing in progress2 ...\n");
  return 0;
}

// The input is usable: every record present and consistent, every
// coordinate finite.
bool input_ok(ClnLine **lines, int32_t nlines) {
  if (nlines < 0 || (nlines > 0 && !lines)) return false;
  for (int32_t i = 0; i < nlines; ++i) {
    const ClnLine *l = lines[i];
    if (!l || l->n < 0 || l->capacity < 0 || l->n > l->capacity || (l->n > 0 && !l->xy))
      return false;
    // Coordinates that are not numbers have no order: the sorts of the
    // sweep could not work on them.
    for (int32_t k = 0; k < 2 * l->n; ++k)
      if (!std::isfinite(l->xy[k])) return false;
  }
  return true;
}

}  // namespace

}  // namespace qxf::cln

int32_t centr_l(double maxw, double minw, ClnLine **lines, int32_t nlines, ClnLine ***center,
                int32_t *ncenter, ClnLine ***aux, int32_t *naux, ClnLine ***regions,
                int32_t *nregions) {
  using namespace qxf::cln;
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    if (!(maxw > 0) || !std::isfinite(maxw)) return -2;
    if (!center || !ncenter || !aux || !naux || !regions || !nregions) return -1;
    if (!input_ok(lines, nlines)) return -1;
    *center = *regions = nullptr;
    *ncenter = *nregions = 0;
    int32_t status;
    Outputs out;
    try {
      status = run(maxw, minw, lines, nlines, out);
    } catch (const std::bad_alloc &) {
      status = -1;
    }
    std::fflush(stdout);
    if (status != 0) return status;
    free_lines(lines, nlines);
    *center = out.center.release(ncenter);
    *regions = out.regions.release(nregions);
    if (out.aux.n > 0) *aux = out.aux.release(naux);
    return 0;
  });
}
