// Shapefile geometry: reads the shapes of a shapefile unit into the
// coverage records of the feature-class files, and builds shapes from
// those records and writes them.
//
// Points and multipoint members travel as LAB records, polylines and
// polygons as ARC records.  An ARC record holds at most kArcPoints
// vertices, so a long part is read as a chain of pieces in which
// consecutive pieces share their end point; a polygon piece that continues
// the one before carries a negative piece number.  Writing goes the other
// way: records are put into the unit's pending shape, which is written as
// one shapefile record.
//
// State: the record state of each unit (shp_units.hpp): the record
// positioned on with its piece table, or the pending shape's parts and
// points.  Record contents (4-byte words from 1, little-endian): word 1
// the shape type; a point x, y at words 2-5; polylines and polygons the
// box (2-9), the part count P (10), the point count N (11), each part's
// first point from 0 (12 to 11 + P) and the points from word 12 + P;
// multipoints the box, N (10) and the points from word 11.
// Limits: pieces of at most 500 points for polylines, 499 for the first
// and last piece of a polygon part (a ring's last piece ends on its first
// point) and 500 between.  Record heads read from a file are checked
// against the record's length before anything is taken from them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "exchange/shp_units.hpp"
#include "frame/entry.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/messages.h"
#include "qxbase/vfile.h"
#include "qxfeat/exchange.h"

namespace qxf::shp {
namespace {

constexpr int32_t kFirstPolylinePiece = 500;  // points before a polyline part is cut
constexpr int32_t kLaterPolylinePiece = 499;  // new points in each later piece
constexpr int32_t kFirstRingPiece = 499;      // polygon: first piece, and the step
constexpr int32_t kLaterRingPiece = 498;      // polygon: the rest left in one piece

// Statuses of the record-head and reading routines.
constexpr int32_t kNoPiece = -1;     // reading past the last piece
constexpr int32_t kBadHead = -4;     // record head unreadable
constexpr int32_t kNotWritten = -5;  // the record could not be written
constexpr int32_t kBadCount = -5;    // a put: the ARC record's vertex count is out of range

// The longest ARC record the ARC family hands out: the vertex count whose
// record in memory (6 + 4 n words) still has its length in int32 words,
// the longest arc a double-precision ARC file stores.
constexpr int32_t kLongestArc = (INT32_MAX - kArcHeadWords) / 4;

// Reads `count` words from word `first` of the record started on the unit's
// channel, unconverted.
bool read_words(const Unit &u, int32_t first, int32_t count, void *out) {
  int32_t st = 0;
  vrdr4_(&u.channel, &first, &count, out, &st);
  return st == 0;
}

int32_t le32(int32_t v) {
  const int32_t one = 1;
  swi4ln_(&v, &one);
  return v;
}

void to_native_doubles(void *p, int32_t count) {
  swd8ln_(p, &count);
}

// Reads a box (words first .. first + 7) into b.
bool read_box(const Unit &u, int32_t first, Box &b) {
  double v[4];
  if (!read_words(u, first, 8, v)) return false;
  to_native_doubles(v, 4);
  b = Box{v[0], v[1], v[2], v[3]};
  return true;
}

void put_lab(void *record, int32_t number, double x, double y) {
  auto *p = static_cast<char *>(record);
  const int32_t second = 0;
  const double rest[6] = {x, y, 1.0, 1.0, 0.0, 0.0};
  std::memcpy(p, &number, 4);
  std::memcpy(p + 4, &second, 4);
  std::memcpy(p + 8, rest, sizeof rest);
}

// The head of a point record.
int32_t point_head(Unit &u, double *box, int32_t *count) {
  double xy[2];
  if (u.record_words < 5 || !read_words(u, 2, 4, xy)) return kBadHead;
  to_native_doubles(xy, 2);
  u.box = Box{xy[0], xy[1], xy[0], xy[1]};
  u.points = u.pieces = u.parts = 1;
  u.box.put(box);
  *count = 1;
  return 0;
}

int32_t multipoint_head(Unit &u, double *box, int32_t *count) {
  Box b;
  int32_t n = 0;
  if (u.record_words < 10 || !read_box(u, 2, b) || !read_words(u, 10, 1, &n)) return kBadHead;
  n = le32(n);
  if (n < 0 || 10 + 4 * int64_t(n) > u.record_words) return kBadHead;
  u.box = b;
  u.points = u.pieces = u.parts = n;
  u.box.put(box);
  *count = n;
  return 0;
}

// Appends the pieces of one part (points s to e - 1) to the piece table.
void enter_pieces(Unit &u, int32_t s, int32_t e, bool polygon) {
  const int32_t first_limit = polygon ? kFirstRingPiece : kFirstPolylinePiece;
  const int32_t later_limit = polygon ? kLaterRingPiece : kLaterPolylinePiece;
  int32_t start = s, sign = 1;
  bool first = true;
  while (e - start > (first ? first_limit : later_limit)) {
    ++u.pieces;
    u.ints.push_back(sign * u.pieces);
    u.ints.push_back(start);
    start += polygon ? kFirstRingPiece : (first ? kFirstPolylinePiece : kLaterPolylinePiece);
    sign = -1;
    first = false;
  }
  ++u.pieces;
  u.ints.push_back(sign * u.pieces);
  u.ints.push_back(start);
}

// The head of a polyline or polygon record and its piece table.
int32_t lines_head(Unit &u, double *box, int32_t *count, bool polygon) {
  Box b;
  int32_t pn[2];
  if (u.record_words < 11 || !read_box(u, 2, b) || !read_words(u, 10, 2, pn)) return kBadHead;
  const int32_t p = le32(pn[0]), n = le32(pn[1]);
  if (p < 0 || n < 0 || 11 + int64_t(p) + 4 * int64_t(n) > u.record_words) return kBadHead;
  std::vector<int32_t> starts(static_cast<std::size_t>(p));
  if (p > 0 && !read_words(u, 12, p, starts.data())) return kBadHead;
  if (p > 0) swi4ln_(starts.data(), &p);
  for (int32_t i = 0; i < p; ++i)
    if (starts[std::size_t(i)] < (i == 0 ? 0 : starts[std::size_t(i - 1)]) ||
        starts[std::size_t(i)] > n)
      return kBadHead;
  int32_t used = p;
  if (polygon && p > 0 && starts[std::size_t(p - 1)] == n) --used;  // an empty last ring
  u.ints.clear();
  u.pieces = 0;
  for (int32_t i = 0; i < used; ++i)
    enter_pieces(u, starts[std::size_t(i)], i + 1 < p ? starts[std::size_t(i + 1)] : n, polygon);
  u.box = b;
  u.points = n;
  u.parts = p;
  u.head_parts = p;
  u.box.put(box);
  *count = u.pieces;
  return 0;
}

int32_t head_for(Unit &u, int32_t type, double *box, int32_t *count) {
  switch (type) {
    case kPoint:
      return point_head(u, box, count);
    case kMultipoint:
      return multipoint_head(u, box, count);
    case kPolyline:
      return lines_head(u, box, count, false);
    case kPolygon:
      return lines_head(u, box, count, true);
    default:
      return kBadHead;
  }
}

// Reads the current piece or point of the record positioned on.
int32_t read_piece(Unit &u, int32_t *count, void *record) {
  if (u.piece < 1 || u.piece > u.pieces) return kNoPiece;
  const int32_t number = u.record;
  switch (u.record_type) {
    case kPoint: {
      double xy[2];
      if (!read_words(u, 2, 4, xy)) return kBadHead;
      to_native_doubles(xy, 2);
      put_lab(record, number, xy[0], xy[1]);
      *count = 1;
      return 0;
    }
    case kMultipoint: {
      const int32_t k = u.piece;
      double xy[2];
      if (!read_words(u, 4 * k + 7, 4, xy)) return kBadHead;
      to_native_doubles(xy, 2);
      put_lab(record, number, xy[0], xy[1]);
      *count = k;
      ++u.piece;
      return 0;
    }
    default: {
      const std::size_t e = std::size_t(u.piece - 1) * 2;
      const int32_t signed_number = u.ints[e];
      const int32_t start = u.ints[e + 1];
      const int32_t end = e + 2 < u.ints.size() ? u.ints[e + 2 + 1] : u.points;
      const int32_t from = signed_number < 0 ? start - 1 : start;
      const int32_t n = std::max(end - from, 0);
      auto *p = static_cast<char *>(record);
      if (n > 0 && !read_words(u, 12 + u.head_parts + 4 * from, 4 * n, p + kArcHeadWords * 4))
        return kBadHead;
      to_native_doubles(p + kArcHeadWords * 4, 2 * n);
      const bool polygon = u.record_type == kPolygon;
      const int32_t head[kArcHeadWords] = {number, 0, 0, 0, polygon ? number : 0, n};
      std::memcpy(p, head, sizeof head);
      *count = polygon ? signed_number : std::abs(signed_number);
      ++u.piece;
      return 0;
    }
  }
}

// Starts a new pending shape when none is pending: no parts, no points,
// an empty record box.
void begin_shape(Unit &u) {
  if (u.pending) return;
  u.ints.clear();
  u.xy.clear();
  u.points = u.parts = 0;
  u.box = Box{};
}

void add_point(Unit &u, double x, double y) {
  u.xy.push_back(x);
  u.xy.push_back(y);
  ++u.points;
  u.extent.widen(x, y);
  u.box.widen(x, y);
}

void lab_xy(const void *record, double &x, double &y) {
  const auto *p = static_cast<const char *>(record);
  std::memcpy(&x, p + 8, 8);
  std::memcpy(&y, p + 16, 8);
}

// The vertex count of an ARC record (checked by put_checked).
int32_t arc_count(const void *record) {
  int32_t n = 0;
  std::memcpy(&n, static_cast<const char *>(record) + 20, 4);
  return n;
}

const char *arc_points(const void *record) {
  return static_cast<const char *>(record) + kArcHeadWords * 4;
}

// Appends the record's points and widens the extent and the record box by
// them.
void add_arc_points(Unit &u, const void *record) {
  const int32_t n = arc_count(record);
  if (n == 0) return;
  const std::size_t at = u.xy.size();
  u.xy.resize(at + 2 * std::size_t(n));
  std::memcpy(u.xy.data() + at, arc_points(record), std::size_t(n) * 16);
  Box b;
  const double *p = u.xy.data() + at;
  for (int32_t i = 0; i < n; ++i) {
    const double x = p[2 * i], y = p[2 * i + 1];
    b.xmin = std::min(b.xmin, x);
    b.xmax = std::max(b.xmax, x);
    b.ymin = std::min(b.ymin, y);
    b.ymax = std::max(b.ymax, y);
  }
  for (Box *t : {&u.extent, &u.box}) {
    t->widen(b.xmin, b.ymin);
    t->widen(b.xmax, b.ymax);
  }
  u.points += n;
}

void drop_points_from(Unit &u, int32_t first_from_1) {
  u.points = first_from_1 - 1;
  u.xy.resize(std::size_t(u.points) * 2);
}

int32_t put_point(Unit &u, const void *record) {
  double x, y;
  lab_xy(record, x, y);
  u.xy.clear();
  u.points = 0;
  add_point(u, x, y);
  u.parts = 1;
  u.ints.assign(1, 1);
  return 0;
}

int32_t put_multipoint(Unit &u, const void *record) {
  double x, y;
  lab_xy(record, x, y);
  add_point(u, x, y);
  ++u.parts;
  return 0;
}

int32_t put_polyline(Unit &u, const void *record) {
  ++u.parts;
  u.ints.push_back(u.points + 1);
  add_arc_points(u, record);
  return 0;
}

int32_t put_polygon(Unit &u, int32_t *ring, const void *record) {
  int32_t p = *ring;
  if (p < 1) return -4;  // rings count from 1
  const int32_t n = arc_count(record);
  double first[2] = {0, 0};
  if (n > 0) std::memcpy(first, arc_points(record), 16);
  if (p == u.parts) {
    // The ring goes on: a shared vertex is stored once.
    if (n > 0 && u.points > 0 && u.xy[u.xy.size() - 2] == first[0] && u.xy.back() == first[1])
      drop_points_from(u, u.points);
  } else {
    if (p > 1 && u.parts >= 1) {
      const int32_t s = u.ints[std::size_t(u.parts - 1)];
      const bool closed = u.points >= s && u.xy[std::size_t(s - 1) * 2] == u.xy[u.xy.size() - 2] &&
                          u.xy[std::size_t(s - 1) * 2 + 1] == u.xy.back();
      if (!closed) {
        // The open ring before is dropped.
        drop_points_from(u, s);
        --u.parts;
        u.ints.pop_back();
        --p;
        *ring = p;
      }
    }
    if (n == 0) return 0;
    // Part p begins here; ring numbers skipped become empty rings.
    u.ints.resize(std::size_t(p), u.points + 1);
    u.ints[std::size_t(p - 1)] = u.points + 1;
    u.parts = p;
  }
  add_arc_points(u, record);
  return 0;
}

int32_t put_shape(Unit &u, int32_t type, int32_t *part, const void *record) {
  switch (type) {
    case kPoint:
      return put_point(u, record);
    case kMultipoint:
      return put_multipoint(u, record);
    case kPolyline:
      return put_polyline(u, record);
    case kPolygon:
      return put_polygon(u, part, record);
    default:
      return -4;
  }
}

void put_double(std::vector<int32_t> &w, std::size_t at, double v) {
  std::memcpy(w.data() + at, &v, 8);
}

// Checks and puts one record into the pending shape; shared by shpputgeo_
// and the per-type routines.
int32_t put_checked(const int32_t *unit_in, int32_t type, int32_t *part, const void *record) {
  Unit *u = open_unit(unit_in);
  if (u == nullptr) return -3;
  if (type != u->shape_type) {
    mesrtn_("SHPPUTGEO", 9);
    nonftlC("Shape types do not match.", -1);
    return -2;
  }
  if (type != kPoint && type != kPolyline && type != kPolygon && type != kMultipoint) return -4;
  if (type == kPolygon && (part == nullptr || *part < 1)) return -4;
  // The count says how many vertices are copied from the caller's record:
  // one the ARC routines never hand out is refused before anything is read.
  if ((type == kPolyline || type == kPolygon) &&
      (arc_count(record) < 0 || arc_count(record) > kLongestArc))
    return kBadCount;
  begin_shape(*u);
  u->pending = true;
  return put_shape(*u, type, part, record);
}

int32_t get_checked(const int32_t *unit_in, int32_t want, int32_t *count, void *record) {
  Unit *u = open_unit(unit_in);
  if (u == nullptr) return -3;
  if (u->record_type != want) return -2;
  return read_piece(*u, count, record);
}

int32_t head_checked(const int32_t *unit_in, int32_t type, double *box, int32_t *count) {
  Unit *u = open_unit(unit_in);
  if (u == nullptr) return -1;
  return head_for(*u, type, box, count);
}

int32_t write_checked(const int32_t *unit_in, int32_t type) {
  Unit *u = open_unit(unit_in);
  if (u == nullptr) return -3;
  if (u->shape_type != type) return -2;
  return write_shape(*u);
}

}  // namespace

int32_t write_shape(Unit &u) {
  const int32_t type = u.shape_type;
  if (type != kPoint && type != kPolyline && type != kPolygon && type != kMultipoint) return -4;
  u.pending = false;
  if (u.parts == 0) return -1;
  const int32_t p = u.parts, n = u.points;
  int64_t len64 = 5;
  if (type == kPolyline || type == kPolygon) len64 = 11 + int64_t(p) + 4 * int64_t(n);
  if (type == kMultipoint) len64 = 10 + 4 * int64_t(n);
  if (len64 > INT32_MAX / 2) return kNotWritten;  // beyond the layout's 16-bit word lengths
  const auto len = static_cast<int32_t>(len64);
  // The record is built once in its final words (every one of them is
  // written below) and appended whole.
  std::vector<int32_t> &w = u.out;
  if (w.size() < std::size_t(len)) w.resize(std::size_t(len));
  w[0] = type;
  int32_t one = 1;
  swi4nl_(w.data(), &one);
  std::size_t at = 1;  // next word, from 0
  std::size_t point_words = 0;
  if (type == kPoint) {
    put_double(w, 1, u.xy[0]);
    put_double(w, 3, u.xy[1]);
    point_words = 4;
  } else {
    // The box of the points written: a dropped ring's points widened the
    // record box while they were held, but are not part of the shape.
    Box b;
    for (std::size_t i = 0; i + 1 < u.xy.size(); i += 2) b.widen(u.xy[i], u.xy[i + 1]);
    u.box = b;
    put_double(w, 1, u.box.xmin);
    put_double(w, 3, u.box.ymin);
    put_double(w, 5, u.box.xmax);
    put_double(w, 7, u.box.ymax);
    int32_t four = 4;
    swd8nl_(w.data() + 1, &four);
    at = 9;
    if (type == kMultipoint) {
      w[at++] = n;
    } else {
      w[at++] = p;
      w[at++] = n;
      for (int32_t i = 0; i < p; ++i) w[at++] = u.ints[std::size_t(i)] - 1;
    }
    int32_t heads = static_cast<int32_t>(at - 9);
    swi4nl_(w.data() + 9, &heads);
    std::memcpy(w.data() + at, u.xy.data(), std::size_t(n) * 16);
    point_words = std::size_t(n) * 4;
  }
  int32_t doubles = static_cast<int32_t>(point_words / 2);
  swd8nl_(w.data() + at, &doubles);
  const int32_t number = u.record >= 1 ? u.record : [&] {
    int32_t count = 0;
    vnrec_(&u.channel, &count);
    return count + 1;
  }();
  int32_t st = 0;
  vputr_(&u.channel, &number, w.data(), &len, &st);
  u.points = u.parts = 0;
  u.ints.clear();
  u.xy.clear();
  if (type != kPoint) u.box = Box{};
  return st == 0 ? 0 : kNotWritten;
}

}  // namespace qxf::shp

using namespace qxf::shp;

extern "C" {

void shpseek_(const int32_t *unit_in, int32_t *record, double *box, int32_t *count,
              int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    Unit *u = open_unit(unit_in);
    if (u == nullptr) return void(*status = -1);
    int32_t written = 0;
    if (u->pending) written = write_shape(*u);
    u->record = *record != 0 ? *record : u->record + 1;
    *record = u->record;
    u->pieces = 0;
    u->piece = 0;
    u->ints.clear();
    int32_t len = 0, st = 0;
    vrdr3_(&u->channel, &u->record, &len, &st);
    if (st != 0) return void(*status = -2);
    u->record_words = len;
    int32_t type = 0;
    if (len < 1 || !read_words(*u, 1, 1, &type)) return void(*status = kBadHead);
    type = le32(type);
    u->record_type = type;
    if (type == kPoint || type == kPolyline || type == kPolygon || type == kMultipoint) {
      double b[4];
      int32_t c = 0;
      const int32_t h = head_for(*u, type, b, &c);
      if (h != 0) return void(*status = h);
      std::copy(b, b + 4, box);
      *count = c;
    } else {
      u->box = Box{};
      u->points = u->parts = 0;
      u->box.put(box);
      *count = 0;
    }
    u->piece = 1;
    *status = written;
  });
}

void shpgetgeo_(const int32_t *unit_in, int32_t *shape_type, int32_t *count, void *record,
                int32_t *status) {
  qxf::entry([&] {
    Unit *u = open_unit(unit_in);
    if (u == nullptr) return void(*status = -3);
    const int32_t t = u->record_type;
    if (t != kPoint && t != kPolyline && t != kPolygon && t != kMultipoint)
      return void(*status = -4);
    *shape_type = t;
    *status = read_piece(*u, count, record);
  });
}

void shpputgeo_(const int32_t *unit_in, const int32_t *shape_type, int32_t *part,
                const void *record, int32_t *status) {
  qxf::entry([&] { *status = put_checked(unit_in, *shape_type, part, record); });
}

void shpwrtgeo_(const int32_t *unit_in, int32_t *status) {
  qxf::entry([&] {
    Unit *u = open_unit(unit_in);
    *status = u == nullptr ? -3 : write_shape(*u);
  });
}

void shp1hdr_(const int32_t *u, double *box, int32_t *count, int32_t *status) {
  qxf::entry([&] { *status = head_checked(u, kPoint, box, count); });
}
void shp3hdr_(const int32_t *u, double *box, int32_t *count, int32_t *status) {
  qxf::entry([&] { *status = head_checked(u, kPolyline, box, count); });
}
void shp5hdr_(const int32_t *u, double *box, int32_t *count, int32_t *status) {
  qxf::entry([&] { *status = head_checked(u, kPolygon, box, count); });
}
void shp8hdr_(const int32_t *u, double *box, int32_t *count, int32_t *status) {
  qxf::entry([&] { *status = head_checked(u, kMultipoint, box, count); });
}

void shp1getgeo_(const int32_t *u, int32_t *count, void *record, int32_t *status) {
  qxf::entry([&] { *status = get_checked(u, kPoint, count, record); });
}
void shp3getgeo_(const int32_t *u, int32_t *count, void *record, int32_t *status) {
  qxf::entry([&] { *status = get_checked(u, kPolyline, count, record); });
}
void shp5getgeo_(const int32_t *u, int32_t *count, void *record, int32_t *status) {
  qxf::entry([&] { *status = get_checked(u, kPolygon, count, record); });
}
void shp8getgeo_(const int32_t *u, int32_t *count, void *record, int32_t *status) {
  qxf::entry([&] { *status = get_checked(u, kMultipoint, count, record); });
}

void shp1putgeo_(const int32_t *u, int32_t *part, const void *record, int32_t *status) {
  qxf::entry([&] { *status = put_checked(u, kPoint, part, record); });
}
void shp3putgeo_(const int32_t *u, int32_t *part, const void *record, int32_t *status) {
  qxf::entry([&] { *status = put_checked(u, kPolyline, part, record); });
}
void shp5putgeo_(const int32_t *u, int32_t *part, const void *record, int32_t *status) {
  qxf::entry([&] { *status = put_checked(u, kPolygon, part, record); });
}
void shp8putgeo_(const int32_t *u, int32_t *part, const void *record, int32_t *status) {
  qxf::entry([&] { *status = put_checked(u, kMultipoint, part, record); });
}

void shp1wrtgeo_(const int32_t *u, int32_t *status) {
  qxf::entry([&] { *status = write_checked(u, kPoint); });
}
void shp3wrtgeo_(const int32_t *u, int32_t *status) {
  qxf::entry([&] { *status = write_checked(u, kPolyline); });
}
void shp5wrtgeo_(const int32_t *u, int32_t *status) {
  qxf::entry([&] { *status = write_checked(u, kPolygon); });
}
void shp8wrtgeo_(const int32_t *u, int32_t *status) {
  qxf::entry([&] { *status = write_checked(u, kMultipoint); });
}

}  // extern "C"
