// Placement of annotation text along its line: anngln_ turns one annotation
// record into the geometry a drawing program follows, one output per text
// piece: the lower-left corner of a horizontal text (a piece of two points)
// or a baseline polyline (three points or more) that starts where the piece
// starts, follows the line, is cut or stretched to the piece's width and is
// shifted sideways so that the text stands beside, across or on the other
// side of the line.  annflp_ and annpla_ decide in which direction a piece's
// line is read, from the side on which its reference point lies.
//
// A character is as wide as the text is high: a piece of L characters is
// h x L long.  Distances and coordinates are in coverage units.
//
// No state; nothing is reported.  The working lines of anngln_ are sized
// from the record's point count (an offset line has at most twice the
// points of its input, a prepared or anchored line one more than the
// piece's line), so no record overruns them.  Records outside the routine's
// contract give count 0: more than 520 line points or a negative count, more
// than 20 pieces, or a piece that would start at point 0 or end past the
// last point.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "featurefiles/ann.hpp"
#include "frame/entry.hpp"
#include "qxbase/strings.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/geometry.h"

namespace qxf::ff::ann {
namespace {

constexpr double kDegreesPerRadian = 57.295780181884766;  // azmuth_'s degrees to radians
constexpr double kSameLimit = 5e-8;      // a reference point this close lies on the line
constexpr double kOffsetMinimum = 0.01;  // baseline offsets this small are not applied
constexpr double kOffsetTolerance = 0.01;
constexpr double kCornerStep = -1.0;          // offgen_: its default corner step
constexpr double kTiny = 1e-8;                // lengths below this count as none
constexpr int32_t kTokenLimit = -kMaxPieces;  // chrtkn_: at most 20 tokens

struct Pt {
  double x, y;
};
using Line = std::vector<Pt>;

double dist(Pt a, Pt b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

double length(const Line &l) {
  double s = 0.0;
  for (std::size_t i = 1; i < l.size(); ++i) s += dist(l[i - 1], l[i]);
  return s;
}

// The geometry routines take interleaved coordinates; Pt is two doubles.
static_assert(sizeof(Pt) == 2 * sizeof(double));
const double *xy(const Line &l) {
  return &l.front().x;
}
int32_t count_of(const Line &l) {
  return static_cast<int32_t>(l.size());
}

// along_: the point at distance d along l and its segment.
Pt along(const Line &l, double d, int32_t *segment) {
  const int32_t n = count_of(l);
  Pt p{};
  along_(&n, xy(l), &d, segment, &p.x, &p.y);
  return p;
}

// Whether the reference point q reads the line forwards: on its left, or,
// in line with the nearest segment i, in the first half of the line.
bool forwards_by_side(const Line &l, int32_t i, Pt q) {
  const int32_t n = count_of(l);
  int32_t side = 0;
  const Pt a = l[std::size_t(i - 1)];
  const Pt b = l[std::size_t(i)];
  aside_(&a.x, &a.y, &b.x, &b.y, &q.x, &q.y, &side);
  if (side > 0) return true;
  if (side < 0) return false;
  return i <= n / 2;
}

// The nearest segment of l to q (from 1; 0 for a line of one point) and
// the foot of q on it.
double nearest(const Line &l, Pt q, int32_t *segment, Pt *foot) {
  const int32_t n = count_of(l);
  Pt f{};
  const double d = pldist_(&q.x, &q.y, &n, xy(l), segment, &f.x, &f.y);
  if (foot != nullptr) *foot = f;
  return d;
}

// Placement codes of a piece of two points: the horizontal and vertical
// class of the anchor's place on the text box.
struct PointClass {
  int h, v;
};
PointClass point_class(int32_t code) {
  if (code >= 1 && code <= 9) return {code % 3, (code - 1) / 3};
  if (code >= 10 && code <= 12) return {1, code - 10};
  return {1, 0};
}

Pt place_point(Pt a, int32_t code, double w, const Head &h) {
  const PointClass c = point_class(code);
  Pt p{};
  p.x = c.h == 1 ? a.x + h.offset_h : c.h == 2 ? a.x - w / 2 : a.x - w - h.offset_h;
  p.y = c.v == 0 ? a.y + h.offset_v : c.v == 1 ? a.y - h.height / 2 : a.y - h.height - h.offset_v;
  return p;
}

enum class Anchor { start, centre, end };

struct LineClass {
  double d;  // baseline offset, to the left of the work line
  Anchor anchor;
  double a;  // shift along the line
};

// The baseline rule of a line placement code c = |code| (offsets already
// zero for a negative code).
LineClass line_class(int32_t c, double h, double off_v, double off_h) {
  const double beside = off_v, across = -h / 2, other = -(off_v + h);
  switch (c) {
    case 1:
      return {beside, Anchor::start, off_h};
    case 2:
      return {beside, Anchor::centre, 0.0};
    case 3:
      return {other, Anchor::end, off_h};
    case 4:
      return {across, Anchor::start, off_h};
    case 5:
      return {across, Anchor::centre, 0.0};
    case 6:
      return {across, Anchor::end, off_h};
    case 7:
      return {other, Anchor::start, off_h};
    case 8:
      return {other, Anchor::centre, 0.0};
    case 9:
      return {beside, Anchor::end, off_h};
    case 10:
      return {beside, Anchor::start, 0.0};
    case 11:
      return {across, Anchor::start, 0.0};
    case 12:
      return {other, Anchor::start, 0.0};
    default:
      return {beside, Anchor::start, off_h};
  }
}

// The work line from the prepared line r for the anchoring.
Line anchor(const Line &r, Anchor how, double a, double w) {
  const std::size_t n = r.size();
  Line out;
  int32_t seg = 0;
  switch (how) {
    case Anchor::start: {
      if (a == 0.0) return r;
      out.push_back(along(r, a, &seg));
      out.insert(out.end(), r.begin() + seg, r.end());  // R(seg + 1) .. R(r)
      return out;
    }
    case Anchor::centre: {
      const double lr = length(r);
      const double t = (lr - w) / 2;
      if (t > lr) return r;
      if (t >= 0.0) {
        out.push_back(along(r, t, &seg));
        out.insert(out.end(), r.begin() + seg, r.end());
        return out;
      }
      // The text overhangs: start |t| before R(1), backwards along the
      // first segment.
      const double phi = azmuth_(&r[1].x, &r[1].y, &r[0].x, &r[0].y) / kDegreesPerRadian;
      out.push_back({r[0].x + std::abs(t) * std::cos(phi), r[0].y + std::abs(t) * std::sin(phi)});
      out.insert(out.end(), r.begin() + 1, r.end());
      return out;
    }
    case Anchor::end: {
      if (a == 0.0) return Line(r.rbegin(), r.rend());
      out.push_back(along(r, -a, &seg));
      // R(seg), R(seg - 1), ..., R(1)
      for (std::size_t i = std::size_t(seg); i >= 1 && i <= n; --i) out.push_back(r[i - 1]);
      return out;
    }
  }
  return r;
}

// The baseline of a piece of three points or more: q its reference point,
// piece the line after it.
Line place_line(const Line &piece, Pt q, int32_t code, double w, const Head &h, const char *text,
                int32_t text_length) {
  const int32_t c = std::abs(code);
  const double off_v = code < 0 ? 0.0 : h.offset_v;
  const double off_h = code < 0 ? 0.0 : h.offset_h;
  const LineClass rule = line_class(c, h.height, off_v, off_h);
  const int32_t n = count_of(piece);

  // Prepare: so that q, when off the line, lies on its left.
  Line r(piece.size() + 1);
  int32_t r_count = 0;
  if (c >= 10 && h.height > 0.0) {
    Line copy = piece;
    int32_t status = 0;
    annpla_(&copy.front().x, &n, &q.x, &q.y, text, &text_length, &r.front().x, &r_count, &status,
            std::size_t(kMaxText));
  } else {
    annflp_(&q.x, &q.y, xy(piece), &n, &r.front().x, &r_count);
  }
  r.resize(std::size_t(std::max(r_count, 0)));
  if (r.size() < 2) return r;

  Line work = anchor(r, rule.anchor, rule.a, w);

  // Cut to the width.
  if (w > 0.0) {
    int32_t seg = 0;
    const Pt end = along(work, w, &seg);
    if (seg > 0) {
      work.resize(std::size_t(seg));
      work.push_back(end);
    }
  }

  // Offset to the side.
  if (std::abs(rule.d) > kOffsetMinimum) {
    int32_t wn = count_of(work);
    Line out(4 * work.size() + 4);
    std::vector<int32_t> map(work.size() + 4);
    int32_t on = 0;
    offgen_(&wn, &work.front().x, &kCornerStep, &rule.d, &kOffsetTolerance, &out.front().x, &on,
            map.data());
    if (on >= 1) {
      out.resize(std::size_t(on));
      work = std::move(out);
    } else {
      // Every point coincides: the line has no direction of its own and is
      // taken to run along +x, as for a two-point line.
      work = {{work.front().x, work.front().y + rule.d}};
    }
  }

  // Stretch a baseline shorter than the text.
  const double lw = length(work);
  if (lw < w) {
    if (lw < kTiny) {
      const Pt first = work.front();
      work = {first, {first.x + w, first.y}};
    } else if (w - lw > kTiny) {
      Pt &last = work.back();
      const Pt before = work[work.size() - 2];
      const double seg = dist(before, last);
      if (seg > kTiny) {
        const double grow = (seg + (w - lw)) / seg;
        last = {before.x + (last.x - before.x) * grow, before.y + (last.y - before.y) * grow};
      }
    }
  }
  return work;
}

}  // namespace
}  // namespace qxf::ff::ann

using namespace qxf::ff::ann;

extern "C" void anngln_(const void *record, int32_t *count, double *points) {
  qxf::entry([&] {
    *count = 0;
    Head h;
    std::memcpy(&h, record, sizeof h);
    const int32_t n = h.points;
    if (n <= 0 || n > kMaxPoints || h.pieces > kMaxPieces) return;
    const auto *bytes = static_cast<const unsigned char *>(record);
    std::vector<Pt> p(std::size_t(n) + 1);  // p[1..n]
    std::memcpy(&p[1], bytes + offsetof(Record, line), sizeof(Pt) * std::size_t(n));

    char text[kMaxText];
    std::memset(text, ' ', sizeof text);
    if (h.text_length > 0) {
      const int32_t take = std::min(h.text_length, kMaxText);
      strch_(bytes + offsetof(Record, text), &take, text, sizeof text);
    }

    int32_t first[kMaxPieces] = {};
    int32_t last[kMaxPieces] = {};
    int32_t pieces = 0;  // K, the pieces placed
    bool tokens = false;
    if (h.pieces == 0) {
      h.pieces = 1;
      h.starts[0] = 1;
      pieces = 1;
    } else if (h.pieces > 0) {
      int32_t found = 0, st = 0;
      chrtkn_(text, &kTokenLimit, first, last, &found, &st, sizeof text);
      pieces = std::min(found, h.pieces);
      tokens = true;
    } else {
      return;  // a negative piece count places nothing
    }

    // The points of piece k (from 1): s..e.
    auto end_of = [&](int32_t k) { return k == h.pieces ? n : std::abs(int32_t{h.starts[k]}) - 1; };
    for (int32_t k = 1; k <= pieces; ++k) {
      const int32_t s = h.starts[k - 1];
      if (s < 0) continue;
      if (s == 0 || end_of(k) > n) return;  // outside the contract: nothing is placed
    }

    int32_t out = 0;
    auto emit = [&](Pt q) {
      points[2 * out] = q.x;
      points[2 * out + 1] = q.y;
      ++out;
    };
    for (int32_t k = 1; k <= pieces; ++k) {
      const int32_t s = h.starts[k - 1];
      if (s < 0) continue;
      const char *piece_text = text;
      int32_t piece_length = kMaxText;
      if (tokens) {
        piece_text = text + (first[k - 1] - 1);
        piece_length = std::max(last[k - 1] - first[k - 1] + 1, 0);
      }
      const int32_t chars = piece_length > 0 ? lenchr_(piece_text, std::size_t(piece_length)) : 0;
      const int32_t e = end_of(k);
      const int32_t m = e - s + 1;
      if (m < 2) continue;
      const double w = h.height * chars;
      const int32_t code = h.codes[k - 1];
      if (m == 2) {
        emit(place_point(p[std::size_t(e)], code, w, h));
        continue;
      }
      const Line piece(p.begin() + (s + 1), p.begin() + (e + 1));
      const Line base = place_line(piece, p[std::size_t(s)], code, w, h, piece_text, chars);
      for (const Pt &q : base) emit(q);
    }
    *count = out;
  });
}

extern "C" void annflp_(const double *x, const double *y, const double *line, const int32_t *n,
                        double *out, int32_t *count) {
  qxf::entry([&] {
    *count = 0;
    if (*n <= 0) return;
    const Line l(reinterpret_cast<const Pt *>(line), reinterpret_cast<const Pt *>(line) + *n);
    const Pt q{*x, *y};
    bool forwards = true;
    if (dist(q, l.front()) <= kSameLimit) {
      forwards = true;
    } else if (dist(q, l.back()) <= kSameLimit) {
      forwards = false;
    } else {
      int32_t seg = 0;
      const double d = nearest(l, q, &seg, nullptr);
      forwards = d < kSameLimit || seg < 1 || forwards_by_side(l, seg, q);
    }
    auto *o = reinterpret_cast<Pt *>(out);
    if (forwards) {
      std::copy(l.begin(), l.end(), o);
    } else {
      std::reverse_copy(l.begin(), l.end(), o);
    }
    *count = *n;
  });
}

extern "C" void annpla_(double *line, const int32_t *n, const double *x, const double *y,
                        const char *text, const int32_t *text_length, double *out, int32_t *count,
                        int32_t *status, size_t text_len) {
  qxf::entry([&] {
    (void)text;
    (void)text_length;
    (void)text_len;
    *status = 0;
    *count = 0;
    if (*n <= 0) return;
    auto *pts = reinterpret_cast<Pt *>(line);
    Line l(pts, pts + *n);
    const Pt q{*x, *y};
    int32_t seg = 0;
    Pt foot{};
    nearest(l, q, &seg, &foot);
    bool forwards = true;
    if (q.x == l.front().x && q.y == l.front().y) {
      forwards = true;
    } else if (q.x == l.back().x && q.y == l.back().y) {
      forwards = false;
    } else {
      forwards = seg < 1 || forwards_by_side(l, seg, q);
    }
    if (!forwards) {
      std::reverse(pts, pts + *n);
      std::reverse(l.begin(), l.end());
      seg = *n - seg;
    }
    auto *o = reinterpret_cast<Pt *>(out);
    o[0] = foot;
    std::copy(l.begin() + seg, l.end(), o + 1);
    *count = *n - seg + 1;
  });
}
