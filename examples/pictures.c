/* Draws what the geometry and generalisation routines of qxfeat do, as SVG
 * files, from the library's own output on small fixed inputs:
 *
 *   building_first.svg    a building outline before and after redbld_
 *   building_second.svg   the same outline before and after redotg_
 *   bends.svg             a wavy line and redbnd_'s result at two tolerances
 *   join.svg              two polygons and pljoin_'s joined ring
 *   dissolve.svg          a coverage of twelve cells by value and disslv_'s
 *                         regions (one with a hole)
 *   centerline.svg        casing lines of three corridors meeting at a
 *                         junction and centr_l's centerlines
 *
 *   pictures <output folder> [<workspace folder>]
 *
 * The output folder must exist.  The workspace (default: the output
 * folder) receives the dissolve's coverage, table and output files.  Every
 * number is written with two decimals, so that the files are the same on
 * every machine; doc/pictures.md shows them, and a test compares the files
 * this program writes with the copies there.  Exits 1 when a routine fails
 * or answers unexpectedly, 0 otherwise. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "qxfeat/qxfeat.h" /* with qxbase/qxbase.h: memory lists, bit arrays, files */

static const char *g_dir;

static int fail(const char *step, long got) {
  fprintf(stderr, "pictures: %s failed (got %ld)\n", step, got);
  return 1;
}

/* ---- SVG output ------------------------------------------------------------------
 * World coordinates are y up.  Each panel maps its world box into a frame
 * of pw x ph pixels, keeping the aspect; panels lie side by side, or one
 * below the other. */
enum { kPanel = 260, kMargin = 20, kTitle = 24 };

struct svg {
  FILE *f;
  int pw, ph, column;
  double box[4]; /* the current panel's world box */
  double scale, x0, y0;
};

static int svg_open(struct svg *s, const char *name, int panels, int pw, int ph, int column,
                    const char *title) {
  char path[1024];
  snprintf(path, sizeof path, "%s/%s", g_dir, name);
  s->f = fopen(path, "w");
  if (s->f == NULL) return fail(path, 0);
  s->pw = pw;
  s->ph = ph;
  s->column = column;
  const int across = column ? 1 : panels, down = column ? panels : 1;
  const int w = across * (pw + kMargin) + kMargin;
  const int h = kMargin + kTitle + down * (kTitle + ph + kMargin);
  fprintf(s->f,
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
          "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"13\">\n"
          "<rect width=\"%d\" height=\"%d\" fill=\"white\"/>\n"
          "<text x=\"%d\" y=\"%d\" font-size=\"15\">%s</text>\n",
          w, h, w, h, w, h, kMargin, kMargin + 4, title);
  return 0;
}

/* Starts panel k (from 0) over the world box b, with a caption. */
static void svg_panel(struct svg *s, int k, const double b[4], const char *caption) {
  memcpy(s->box, b, sizeof s->box);
  const double sx = s->pw / (b[2] - b[0]), sy = s->ph / (b[3] - b[1]);
  s->scale = sx < sy ? sx : sy;
  const int left = kMargin + (s->column ? 0 : k * (s->pw + kMargin));
  const int top = kMargin + kTitle + (s->column ? k * (kTitle + s->ph + kMargin) : 0);
  fprintf(s->f, "<text x=\"%d\" y=\"%d\">%s</text>\n", left, top + 4, caption);
  fprintf(s->f,
          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"#ddd\"/>\n",
          left, top + kTitle, s->pw, s->ph);
  /* The box centred in the frame. */
  s->x0 = left + (s->pw - (b[2] - b[0]) * s->scale) / 2;
  s->y0 = top + kTitle + s->ph - (s->ph - (b[3] - b[1]) * s->scale) / 2;
}

static void svg_point(const struct svg *s, double x, double y, double *px, double *py) {
  *px = s->x0 + (x - s->box[0]) * s->scale;
  *py = s->y0 - (y - s->box[1]) * s->scale;
}

/* Appends the path data of n points (x, y pairs) to the open path. */
static void svg_points(const struct svg *s, const double *xy, int32_t n, int close) {
  for (int32_t k = 0; k < n; ++k) {
    double px, py;
    svg_point(s, xy[2 * k], xy[2 * k + 1], &px, &py);
    fprintf(s->f, "%s%.2f %.2f", k == 0 ? "M" : " L", px, py);
  }
  if (close) fprintf(s->f, " Z");
}

/* A line or ring of n points: stroke colour, width, fill ("none" or a
 * colour), dashed or not. */
static void svg_line(const struct svg *s, const double *xy, int32_t n, int close,
                     const char *stroke, double width, const char *fill, int dashed) {
  fprintf(s->f, "<path d=\"");
  svg_points(s, xy, n, close);
  fprintf(s->f, "\" stroke=\"%s\" stroke-width=\"%.2f\" fill=\"%s\"%s fill-rule=\"evenodd\"/>\n",
          stroke, width, fill, dashed ? " stroke-dasharray=\"4 3\"" : "");
}

static void svg_dots(const struct svg *s, const double *xy, int32_t n, const char *colour) {
  for (int32_t k = 0; k < n; ++k) {
    double px, py;
    svg_point(s, xy[2 * k], xy[2 * k + 1], &px, &py);
    fprintf(s->f, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"2.50\" fill=\"%s\"/>\n", px, py, colour);
  }
}

static int svg_close(struct svg *s) {
  fprintf(s->f, "</svg>\n");
  return fclose(s->f) == 0 ? 0 : fail("writing an SVG file", 0);
}

/* The box of n points, grown by a tenth of its larger side. */
static void box_of(const double *xy, int32_t n, double b[4]) {
  b[0] = b[1] = 1e300;
  b[2] = b[3] = -1e300;
  for (int32_t k = 0; k < n; ++k) {
    b[0] = fmin(b[0], xy[2 * k]);
    b[1] = fmin(b[1], xy[2 * k + 1]);
    b[2] = fmax(b[2], xy[2 * k]);
    b[3] = fmax(b[3], xy[2 * k + 1]);
  }
  const double g = fmax(b[2] - b[0], b[3] - b[1]) / 10;
  b[0] -= g;
  b[1] -= g;
  b[2] += g;
  b[3] += g;
}

/* ---- the building outline ------------------------------------------------------------
 * An L-shaped building, a block of 40 x 16 with a wing of 16 x 18, with a
 * bump and a side a little off the square on the right, a notch in the top
 * of the block and in the top of the wing, and a step in the wing's left
 * side; as a building ring (point 1 and point n the seam in the middle of
 * the closing edge). */
static const double kBuilding[] = {
    20, 0,  40, 0,    40, 7,    41.2, 7, 41.2, 9, 40, 9,  40.5, 16, 24, 16,   24, 15.2,
    23, 15.2, 23, 16, 16, 16,   16, 34,  9, 34,   9, 33.2, 7.8, 33.2, 7.8, 34, 0, 34,
    0, 20,  0.9, 20,  0.9, 18.8, 0, 18.8, 0, 0,   20, 0};
enum { kBuildingPoints = sizeof kBuilding / sizeof kBuilding[0] / 2 };

static int building(int second) {
  double xy[2 * kBuildingPoints];
  memcpy(xy, kBuilding, sizeof xy);
  int32_t n = kBuildingPoints, nout = 0, status = 0;
  const double tol = 2.0;
  if (second) {
    const double minarea = 0;
    const int32_t mem = 0, ncons = 0;
    redotg_(xy, &n, &tol, &minarea, &nout, &mem, &ncons, &status);
  } else {
    const int32_t size = 10;
    redbld_(xy, &n, &tol, &nout, &size, &status);
  }
  if (status != 0 || nout < 5 || nout >= kBuildingPoints) return fail("the outline", nout);
  struct svg s;
  const char *name = second ? "building_second.svg" : "building_first.svg";
  if (svg_open(&s, name, 2, kPanel, kPanel, 0,
               second ? "Building outline, second form (redotg_, tol 2)"
                      : "Building outline, first form (redbld_, tol 2)"))
    return 1;
  double b[4];
  box_of(kBuilding, kBuildingPoints, b);
  svg_panel(&s, 0, b, "before");
  svg_line(&s, kBuilding, kBuildingPoints, 1, "black", 1.5, "#eee", 0);
  svg_dots(&s, kBuilding, kBuildingPoints - 1, "black");
  svg_panel(&s, 1, b, "after");
  svg_line(&s, kBuilding, kBuildingPoints, 1, "#bbb", 1, "none", 1);
  svg_line(&s, xy, nout, 1, "black", 1.5, "#eee", 0);
  svg_dots(&s, xy, nout - 1, "black");
  return svg_close(&s);
}

/* ---- bends ----------------------------------------------------------------------------
 * A river-like line of 121 vertices along x, one unit apart: bends that
 * grow from small wiggles at the left to wide meanders at the right. */
enum { kBendPoints = 121 };

static void wavy(double *xy) {
  for (int k = 0; k < kBendPoints; ++k) {
    const double x = k, amp = 0.5 + x / 12;
    const double phase = x * (0.9 - x / 240);  /* the bends widen as they grow */
    xy[2 * k] = x;
    xy[2 * k + 1] = amp * sin(phase);
  }
}

static int bends(void) {
  double line[2 * kBendPoints];
  wavy(line);
  struct svg s;
  if (svg_open(&s, "bends.svg", 3, 720, 150, 1, "Bend simplification (redbnd_)")) return 1;
  const double b[4] = {-2, -12, 122, 12};
  svg_panel(&s, 0, b, "the line");
  svg_line(&s, line, kBendPoints, 0, "black", 1.5, "none", 0);
  const double tols[] = {3.0, 9.0};
  for (int t = 0; t < 2; ++t) {
    double xy[2 * kBendPoints];
    memcpy(xy, line, sizeof xy);
    int32_t n = kBendPoints, nout = 0;
    redbnd_(xy, &n, &tols[t], &nout);
    if (nout < 2 || nout > kBendPoints) return fail("redbnd_", nout);
    char caption[64];
    snprintf(caption, sizeof caption, "tol %.0f: %d of %d vertices kept", tols[t], (int)nout,
             kBendPoints);
    svg_panel(&s, t + 1, b, caption);
    svg_line(&s, line, kBendPoints, 0, "#bbb", 1, "none", 1);
    svg_line(&s, xy, nout, 0, "black", 1.5, "none", 0);
  }
  return svg_close(&s);
}

/* ---- the polygon join -------------------------------------------------------------
 * Two clockwise rectangles 1 apart, joined across the gap in plain mode
 * with a join distance of 1.5 (blankets 0.75 out). */
static int32_t point_list(const double *xy, int32_t n) {
  int32_t h = 0, words = 4, st = 0;
  memcre_(&h, &words, &st);
  for (int32_t k = 1; k <= n; ++k) {
    int32_t item[4];
    memcpy(item, &xy[2 * k - 2], 16);
    memput_(&h, &k, item);
  }
  return h;
}

static int join(void) {
  static const double a[] = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  static const double b[] = {11, 1, 11, 9, 21, 9, 21, 1, 11, 1};
  int32_t ring1 = point_list(a, 5), ring2 = point_list(b, 5);
  int32_t blanket1 = 0, blanket2 = 0, work = 0, boxes = 0, skip = 0, st = 0;
  const int32_t tagged = 5, eight = 8;
  memcre_(&blanket1, &tagged, &st);
  memcre_(&blanket2, &tagged, &st);
  memcre_(&work, &eight, &st);
  memcre_(&boxes, &eight, &st);
  const double offset = 0.75, window[4] = {-1e9, -1e9, 1e9, 1e9};
  int32_t nb1 = 0, nb2 = 0, np1 = 5;
  const int32_t np2 = 5;
  blnkt1_(&ring1, &np1, &offset, &blanket1, window, &nb1, &st);
  blnkt1_(&ring2, &np2, &offset, &blanket2, window, &nb2, &st);
  bitcre_(&skip);
  double box1[4] = {0, 0, 10, 10};
  const double box2[4] = {11, 1, 21, 9}, d = 1.5, number = 0;
  const int32_t mode = 0, none = 0, poly1 = 2, poly2 = 3;
  const int32_t desc[5] = {1, 4, 2, -1, 4};
  int32_t joined = 0, npieces = 0, pieceidx[16];
  double piecexy[200];
  char value[8], item[16];
  memset(value, ' ', sizeof value);
  memset(item, ' ', sizeof item);
  pljoin_(&mode, &none, NULL, &none, &skip, NULL, &boxes, &none, &joined, &ring1, &poly1, &np1,
          box1, &ring2, &poly2, &np2, box2, &d, &npieces, pieceidx, piecexy, &none, value,
          &number, &none, item, desc, &ring1, &blanket1, &blanket2, &work, &nb1, &nb2, &st,
          sizeof value, sizeof item);
  if (joined != -1) return fail("pljoin_", joined);
  double joined_xy[2 * 64];
  if (np1 > 64) return fail("the joined ring", np1);
  for (int32_t k = 1; k <= np1; ++k) {
    int32_t it[4];
    memget_(&ring1, &k, it, &st);
    memcpy(&joined_xy[2 * k - 2], it, 16);
  }
  double blanket[2][2 * 64];
  int32_t nbs[2] = {nb1, nb2}, lists[2] = {blanket1, blanket2};
  for (int i = 0; i < 2; ++i) {
    if (nbs[i] > 64) return fail("a blanket", nbs[i]);
    for (int32_t k = 1; k <= nbs[i]; ++k) {
      int32_t it[5];
      memget_(&lists[i], &k, it, &st);
      memcpy(&blanket[i][2 * k - 2], it, 16);
    }
  }
  struct svg s;
  if (svg_open(&s, "join.svg", 2, kPanel, kPanel, 0, "Polygon join (pljoin_, plain mode, distance 1.5)")) return 1;
  const double view[4] = {-2, -6.5, 23, 18.5};
  svg_panel(&s, 0, view, "two polygons and their blankets");
  svg_line(&s, a, 5, 1, "black", 1.5, "#eee", 0);
  svg_line(&s, b, 5, 1, "black", 1.5, "#eee", 0);
  svg_line(&s, blanket[0], nb1, 1, "#888", 1, "none", 1);
  svg_line(&s, blanket[1], nb2, 1, "#888", 1, "none", 1);
  svg_panel(&s, 1, view, "the joined ring");
  svg_line(&s, a, 5, 1, "#bbb", 1, "none", 1);
  svg_line(&s, b, 5, 1, "#bbb", 1, "none", 1);
  svg_line(&s, joined_xy, np1, 1, "black", 1.5, "#eee", 0);
  svg_dots(&s, joined_xy, np1 - 1, "black");
  bitcls_(&skip);
  memdel_(&ring1);
  memdel_(&ring2);
  memdel_(&blanket1);
  memdel_(&blanket2);
  memdel_(&work);
  memdel_(&boxes);
  return svg_close(&s);
}

/* ---- the dissolve ----------------------------------------------------------------------
 * A coverage of 4 x 3 square cells of side 10, cell (column c, row r)
 * polygon 2 + 4r + c, polygon 1 the outside; one arc per cell edge; each
 * cell's ring clockwise.  The values by cell: region 1 (value 1) closes
 * round the cell of value 3. */
enum { kCols = 4, kRows = 3, kCells = kCols * kRows };
static const int32_t kValue[kRows][kCols] = {{1, 1, 1, 2}, {1, 3, 1, 2}, {1, 1, 2, 2}};
static const char *const kFill[] = {"", "#cfe3c4", "#c4d4e8", "#f0d9b5"};

static int32_t cell(int c, int r) {
  return c < 0 || c >= kCols || r < 0 || r >= kRows ? 1 : 2 + r * kCols + c;
}
/* Arc numbers: vertical edges first (x = 10c, row r), then horizontal ones
 * (y = 10r, column c). */
static int32_t vertical(int c, int r) { return 1 + r * (kCols + 1) + c; }
static int32_t horizontal(int c, int r) { return 1 + kRows * (kCols + 1) + r * kCols + c; }
enum { kArcs = kRows * (kCols + 1) + (kRows + 1) * kCols };

struct arc2 {
  int32_t id, from_node, to_node, left, right, n;
  double xy[4];
};

static int write_coverage(const char *cover) {
  int32_t h = arccreC(cover, 1, 1);
  if (h < 0) return fail("arccreC", h);
  for (int32_t a = 1; a <= kArcs; ++a) {
    struct arc2 r = {a, 0, 0, 0, 0, 2, {0}};
    if (a < horizontal(0, 0)) { /* upwards: the cell on its right lies at +x */
      const int c = (a - 1) % (kCols + 1), w = (a - 1) / (kCols + 1);
      r.left = cell(c - 1, w);
      r.right = cell(c, w);
      const double xy[] = {10.0 * c, 10.0 * w, 10.0 * c, 10.0 * w + 10};
      memcpy(r.xy, xy, sizeof xy);
    } else { /* rightwards: the cell on its right lies at -y */
      const int k = a - horizontal(0, 0), c = k % kCols, w = k / kCols;
      r.left = cell(c, w);
      r.right = cell(c, w - 1);
      const double xy[] = {10.0 * c, 10.0 * w, 10.0 * c + 10, 10.0 * w};
      memcpy(r.xy, xy, sizeof xy);
    }
    int32_t recno = 0;
    const int32_t st = arcwtC(h, &recno, &r);
    if (st != 0 || recno != a) return fail("arcwtC", st);
  }
  arcclsC(h);

  int32_t st = 0, keep = 1, kfile = 1;
  palcre_(&h, cover, &keep, &kfile, &st, strlen(cover));
  if (st != 0) return fail("palcre_", st);
  /* A PAL record: the box, the count, then (arc, 0, 0) triples. */
  struct pal {
    double box[4];
    int32_t count;
    int32_t triples[3 * 2 * (kCols + kRows)];
  } p;
  for (int32_t poly = 1; poly <= 1 + kCells; ++poly) {
    memset(&p, 0, sizeof p);
    int32_t k = 0;
    if (poly == 1) { /* the outside: the outer edges, negated */
      const double box[4] = {0, 0, 10.0 * kCols, 10.0 * kRows};
      memcpy(p.box, box, sizeof box);
      for (int c = 0; c < kCols; ++c) p.triples[3 * k++] = -horizontal(c, kRows);
      for (int r = kRows - 1; r >= 0; --r) p.triples[3 * k++] = vertical(kCols, r);
      for (int c = kCols - 1; c >= 0; --c) p.triples[3 * k++] = horizontal(c, 0);
      for (int r = 0; r < kRows; ++r) p.triples[3 * k++] = -vertical(0, r);
    } else {
      const int c = (poly - 2) % kCols, r = (poly - 2) / kCols;
      const double box[4] = {10.0 * c, 10.0 * r, 10.0 * c + 10, 10.0 * r + 10};
      memcpy(p.box, box, sizeof box);
      p.triples[3 * k++] = vertical(c, r);          /* left side, up */
      p.triples[3 * k++] = horizontal(c, r + 1);    /* top, rightwards */
      p.triples[3 * k++] = -vertical(c + 1, r);     /* right side, down */
      p.triples[3 * k++] = -horizontal(c, r);       /* bottom, leftwards */
    }
    p.count = k;
    int32_t recno = 0;
    palwt_(&h, &recno, &p);
  }
  palcls_(&h);
  return 0;
}

static int32_t output_file(const char *ws, const char *name) {
  char path[1024];
  snprintf(path, sizeof path, "%s/%s", ws, name);
  const int32_t type = 1, access = 2, keep = 1, constant = 0, fixed = 0;
  int32_t ch = 0, st = 0;
  vcreat_(&ch, path, &type, &access, &keep, &constant, &fixed, &st, strlen(path));
  return st == 0 ? ch : -1;
}

/* Record r of a dissolve output file into words (at most room); its
 * length, or -1. */
static int32_t output_record(int32_t ch, int32_t r, int32_t *words, int32_t room) {
  int32_t len = 0, st = 0;
  vreadr_(&ch, &r, words, &len, &st);
  if (st != 0 || len > room) return -1;
  const int32_t kind = 1;
  swi4tn_(words, &len, &kind, &ch);
  return len;
}

/* The rings of an arc list (arc numbers, 0 between rings) as one point
 * array with ring starts; the count of points. */
static int32_t rings_of(int32_t arcs_h, const int32_t *list, int32_t n, double *xy,
                        int32_t *starts, int32_t *nrings) {
  int32_t pts = 0;
  *nrings = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (k == 0 || list[k] == 0) starts[(*nrings)++] = pts;
    if (list[k] == 0) continue;
    struct arc2 a;
    if (arcrdrC(arcs_h, abs(list[k]), &a) != 0) return -1;
    const int rev = list[k] < 0;
    /* The first vertex in the ring's direction repeats the previous arc's
     * last: only the second is added, except at a ring's start. */
    if (pts == starts[*nrings - 1]) {
      xy[2 * pts] = a.xy[rev ? 2 : 0];
      xy[2 * pts + 1] = a.xy[rev ? 3 : 1];
      ++pts;
    }
    xy[2 * pts] = a.xy[rev ? 0 : 2];
    xy[2 * pts + 1] = a.xy[rev ? 1 : 3];
    ++pts;
  }
  starts[*nrings] = pts;
  return pts;
}

static int dissolve(const char *ws) {
  char cover[1024], tavo[1024];
  snprintf(cover, sizeof cover, "%s/cells", ws);
  snprintf(tavo, sizeof tavo, "%s/tavo", ws);
  mkdir(cover, 0777);
  int32_t st = 0;
  creift_(cover, &st, strlen(cover));
  if (st != 0) return fail("creift_", st);
  if (write_coverage(cover)) return 1;

  /* The attribute table: record p holds polygon p's value V. */
  taversC("CELLS", tavo, "vek", 0);
  int32_t ch = 0;
  if ((st = tavdefC("CELLS", tavo, "vek", 0, &ch)) != 0) return fail("tavdefC", st);
  if ((st = tavadiC(ch, 0, "V", "", "", 5, 4, 4, -1, 4, 0, -1, -1, -1, -1, 0)) != 0)
    return fail("tavadiC", st);
  int32_t desc[5];
  if (tavex2C(ch, "V", desc) == 0) return fail("tavex2C", 0);
  const int32_t reclen = tavinfC(ch, 2);
  for (int32_t poly = 1; poly <= 1 + kCells; ++poly) {
    char record[8];
    memset(record, 0, sizeof record);
    const int c = (poly - 2) % kCols, r = (poly - 2) / kCols;
    tavencC(desc, poly == 1 ? 0 : kValue[r][c], "", reclen, record);
    if ((st = tavputC(ch, poly, record)) != 0) return fail("tavputC", st);
  }

  const int32_t arcs_h = arcopnC(cover, 1, 1), pals_h = palopnC(cover, 1, 1);
  if (arcs_h < 0 || pals_h < 0) return fail("opening the coverage", arcs_h);
  const int32_t polys = output_file(ws, "dissolve-polys");
  const int32_t arcs_out = output_file(ws, "dissolve-arcs");
  if (polys < 0 || arcs_out < 0) return fail("vcreat_", 0);
  int32_t boxes = 0;
  const int32_t box_words = 8;
  memcre_(&boxes, &box_words, &st);
  char item[16];
  memset(item, ' ', sizeof item);
  item[0] = 'V';
  const int32_t selection = 0, selected = 0;
  const double width = 0;
  int32_t nrec = 0;
  disslv_(&selection, &polys, &arcs_out, item, desc, &ch, &arcs_h, &pals_h, &boxes, &selected,
          &nrec, &width, sizeof item);
  if (nrec != 4) return fail("disslv_ (three regions)", nrec - 1);

  struct svg s;
  if (svg_open(&s, "dissolve.svg", 2, kPanel, kPanel, 0, "Dissolve by the value of an item (disslv_)")) return 1;
  const double view[4] = {-4, -9, 44, 39};
  svg_panel(&s, 0, view, "twelve polygons by value");
  for (int32_t poly = 2; poly <= 1 + kCells; ++poly) {
    const int c = (poly - 2) % kCols, r = (poly - 2) / kCols;
    const double sq[] = {10.0 * c, 10.0 * r, 10.0 * c, 10.0 * r + 10, 10.0 * c + 10,
                         10.0 * r + 10, 10.0 * c + 10, 10.0 * r};
    svg_line(&s, sq, 4, 1, "black", 1, kFill[kValue[r][c]], 0);
  }
  svg_panel(&s, 1, view, "three regions, one with a hole");
  for (int32_t r = 2; r <= nrec; ++r) {
    int32_t list[64], members[64];
    const int32_t n = output_record(arcs_out, r, list, 64);
    const int32_t m = output_record(polys, r, members, 64);
    if (n < 1 || m < 1) return fail("reading a region", r);
    double xy[2 * 128];
    int32_t starts[16], nrings = 0;
    if (rings_of(arcs_h, list, n, xy, starts, &nrings) < 0) return fail("a region's arcs", r);
    const int c = (members[0] - 2) % kCols, w = (members[0] - 2) / kCols;
    /* One path of every ring, so that a hole stays empty. */
    fprintf(s.f, "<path d=\"");
    for (int32_t k = 0; k < nrings; ++k) {
      if (k > 0) fprintf(s.f, " ");
      svg_points(&s, &xy[2 * starts[k]], starts[k + 1] - starts[k], 1);
    }
    fprintf(s.f, "\" stroke=\"black\" stroke-width=\"1.50\" fill=\"%s\" fill-rule=\"evenodd\"/>\n",
            kFill[kValue[w][c]]);
  }
  vclose_(&polys);
  vclose_(&arcs_out);
  memdel_(&boxes);
  arcclsC(arcs_h);
  palclsC(pals_h);
  tavclsC(ch);
  return svg_close(&s);
}

/* ---- the centerline --------------------------------------------------------------------
 * Three corridors 8 wide meeting at a T junction: the casing line along
 * the bottom and the two casing lines that turn up into the stem. */
static ClnLine *casing(const double *xy, int32_t n) {
  ClnLine *l = calloc(1, sizeof *l);
  if (l == NULL) return NULL;
  for (int32_t k = 0; k < n; ++k)
    if (WrNxtV(l, &xy[2 * k]) != 0) return NULL;
  return l;
}

static int centerline(void) {
  static const double bottom[] = {-60, -4, 60, -4};
  static const double left[] = {-60, 4, -4, 4, -4, 60};
  static const double right[] = {4, 60, 4, 4, 60, 4};
  const double *in[] = {bottom, left, right};
  const int32_t counts[] = {2, 3, 3};
  ClnLine **lines = malloc(3 * sizeof *lines);
  if (lines == NULL) return fail("malloc", 0);
  for (int i = 0; i < 3; ++i)
    if ((lines[i] = casing(in[i], counts[i])) == NULL) return fail("WrNxtV", i);
  ClnLine **center = NULL, **aux = NULL, **regions = NULL;
  int32_t ncenter = 0, naux = 0, nregions = 0;
  fflush(stdout);
  const int32_t st =
      centr_l(10.0, 1.0, lines, 3, &center, &ncenter, &aux, &naux, &regions, &nregions);
  if (st != 0) return fail("centr_l", st);
  if (ncenter < 1) return fail("centr_l (no centerline)", ncenter);

  struct svg s;
  if (svg_open(&s, "centerline.svg", 2, kPanel, kPanel, 0, "Centerlines between casing lines (centr_l)")) return 1;
  const double view[4] = {-66, -30, 66, 62};
  svg_panel(&s, 0, view, "casing lines");
  for (int i = 0; i < 3; ++i) svg_line(&s, in[i], counts[i], 0, "black", 1.5, "none", 0);
  svg_panel(&s, 1, view, "centerlines, joined at the junction");
  for (int i = 0; i < 3; ++i) svg_line(&s, in[i], counts[i], 0, "#bbb", 1, "none", 0);
  for (int32_t k = 0; k < ncenter; ++k) {
    svg_line(&s, center[k]->xy, center[k]->n, 0, "black", 1.5, "none", 0);
    svg_dots(&s, center[k]->xy, 1, "black");
    svg_dots(&s, &center[k]->xy[2 * (center[k]->n - 1)], 1, "black");
  }
  for (int32_t k = 0; k < nregions; ++k)
    svg_line(&s, regions[k]->xy, regions[k]->n, 1, "#c33", 1, "none", 1);
  ClnLine **outs[] = {center, aux, regions};
  const int32_t nouts[] = {ncenter, naux, nregions};
  for (int o = 0; o < 3; ++o) {
    for (int32_t k = 0; k < nouts[o]; ++k) {
      if (outs[o][k]) free(outs[o][k]->xy);
      free(outs[o][k]);
    }
    free(outs[o]);
  }
  return svg_close(&s);
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: pictures <output folder> [<workspace folder>]\n");
    return 2;
  }
  g_dir = argv[1];
  const char *ws = argc > 2 ? argv[2] : argv[1];
  mkdir(ws, 0777);
  if (featinitC() != 1) return fail("featinitC", 0);
  int rc = building(0);
  if (rc == 0) rc = building(1);
  if (rc == 0) rc = bends();
  if (rc == 0) rc = join();
  if (rc == 0) rc = dissolve(ws);
  if (rc == 0) rc = centerline();
  featendC();
  if (rc == 0) printf("pictures: every picture written\n");
  return rc;
}
