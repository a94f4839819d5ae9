// pljoin_: the join of two neighbouring polygons across the narrow gap
// between them, and chconf_, the conflict test of a third polygon against
// the gap.
//
// The two rings come in point lists with their blankets (tagged point
// lists, blnkt1_).  Where the blankets cross, the polygons are nearer than
// the join distance; the crossings say where the joined outline leaves ring
// 1 and enters ring 2.  Corner mode (2) replaces the crossings by the
// meeting points of the rings' own edges; plain mode (any mode but 1, -1,
// 2, and corner mode after its corners) assembles ring 1, the bridges and
// ring 2 and repairs spikes and crossed bridges at the joints; conflict
// mode (1, and -1 without the conflict tests) checks that no other polygon
// stands in the gap, narrows the two bridges while they stay shorter than
// the join distance and merges ring 2 into ring 1.  Gaps enclosed between
// further pairs of crossings come out as closed pieces.
//
// State: none between calls.  Crossings, rings and the assembled ring are
// held sized to the data.  Ring 1's list is written only when a join is
// completed; every refusal leaves ring 1 and np1 as they came.  The walks
// that look for a corner or narrow a bridge go at most once round their
// ring.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "frame/entry.hpp"
#include "generalize/lines.hpp"
#include "generalize/point_list.hpp"
#include "qxbase/bits.h"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/vfile.h"
#include "qxfeat/generalize.h"
#include "qxfeat/geometry.h"
#include "qxfeat/tabledb.h"

namespace qxf::gen {
namespace {

constexpr int32_t kCornerMode = 2;
constexpr int32_t kConflictMode = 1;
constexpr int32_t kConflictUntested = -1;
constexpr double kCornerAngleLow = 20.0, kCornerAngleHigh = 70.0;  // mode 2 refusal
constexpr double kSpikeTurn = 150.0;     // a joint turning more is a spike
constexpr double kBridgeSpread = 0.75;   // crossed bridges further apart (in d) refuse
constexpr std::size_t kTextLength = 320;  // decoded attribute texts
constexpr std::size_t kRecordBytes = 4096;  // table records
constexpr int32_t kVariableChannel = 1;  // byte-order channel kind of a variable-record file
constexpr int32_t kTypeCharacter = 2;    // item types 1, 2 compare texts; 3..6 numbers

struct Crossing {
  int32_t a, b, c, angle;
  Point p;
  double end;  // distance from the end (odd) or start (even) of the blanket-1 edge
};

struct Tagged {
  Point p;
  int32_t tag;
};

// A ring read whole from its point list, items kept for their extra words.
struct ListRing {
  int32_t words = 0;
  std::vector<std::vector<int32_t>> items;  // items[i - 1] = item i
  int32_t n() const { return static_cast<int32_t>(items.size()); }
  Point operator()(int32_t i) const { return PointList::point_of(items[i - 1]); }
  // Vertex v of the closed ring, stepping over its closing vertex.
  int32_t wrap(int32_t v) const {
    const int32_t np = n();
    if (np < 2) return 1;
    while (v < 1) v += np - 1;
    while (v > np) v -= np - 1;
    return v;
  }
};

ListRing read_ring(const int32_t *list, int32_t n, int32_t *status) {
  PointList pl(list, status);
  ListRing r;
  r.words = pl.item_words();
  for (int32_t i = 1; i <= n; ++i) r.items.push_back(pl.fetch(i));
  return r;
}

std::vector<Tagged> read_blanket(const int32_t *list, int32_t n, int32_t *status) {
  PointList pl(list, status);
  std::vector<Tagged> b;
  for (int32_t i = 1; i <= n; ++i) {
    const auto &item = pl.fetch(i);
    int32_t tag;
    std::memcpy(&tag, item.data() + PointList::kPointWords, sizeof tag);
    b.push_back({PointList::point_of(item), tag});
  }
  return b;
}

double line_gap(Point p, Point a, Point b) { return displn_(&p.x, &p.y, &a.x, &a.y, &b.x, &b.y); }

bool crosses(Point a1, Point a2, Point b1, Point b2, Point *at = nullptr) {
  const double zero = 0.0;
  double xa = 0, ya = 0, xb = 0, yb = 0;
  int32_t count = 0;
  dcross_(&a1.x, &a1.y, &a2.x, &a2.y, &b1.x, &b1.y, &b2.x, &b2.y, &zero, &xa, &ya, &xb, &yb,
          &count);
  if (count == 1 && at) *at = {xa, ya};
  return count == 1;
}

double angle_between(Point a1, Point a2, Point b1, Point b2) {
  double a = 0;
  lnangl_(&a1.x, &a1.y, &a2.x, &a2.y, &b1.x, &b1.y, &b2.x, &b2.y, &a);
  return a;
}

int32_t side_of(Point from, Point to, Point p) {
  int32_t s = 0;
  lrside_(&from.x, &from.y, &to.x, &to.y, &p.x, &p.y, &s);
  return s;
}

// Step 2: every crossing of a tagged blanket-1 edge with a tagged blanket-2
// edge, the crossings of one blanket-1 edge ordered from its start.
std::vector<Crossing> find_crossings(const std::vector<Tagged> &b1,
                                     const std::vector<Tagged> &b2) {
  std::vector<Crossing> out;
  for (std::size_t i = 0; i + 1 < b1.size(); ++i) {
    if (b1[i].tag == 0) continue;
    const std::size_t first = out.size();
    for (std::size_t j = 0; j + 1 < b2.size(); ++j) {
      if (b2[j].tag == 0) continue;
      Point x;
      if (!crosses(b1[i].p, b1[i + 1].p, b2[j].p, b2[j + 1].p, &x)) continue;
      Crossing c;
      c.a = b1[i].tag;
      c.b = b2[j].tag;
      c.c = static_cast<int32_t>(j + 2);
      c.angle = static_cast<int32_t>(angle_between(b1[i].p, b1[i + 1].p, b2[j].p, b2[j + 1].p) +
                                     0.5);
      c.p = x;
      const bool odd = (out.size() + 1) % 2 == 1;
      c.end = distance(x, odd ? b1[i + 1].p : b1[i].p);
      out.push_back(c);
    }
    for (std::size_t p = first; p < out.size(); ++p) {
      for (std::size_t q = p + 1; q < out.size(); ++q) {
        if (distance(out[q].p, b1[i].p) < distance(out[p].p, b1[i].p)) {
          std::swap(out[p].a, out[q].a);
          std::swap(out[p].b, out[q].b);
          std::swap(out[p].p, out[q].p);
        }
      }
    }
  }
  return out;
}

struct Join {
  int32_t mode;
  ListRing r1, r2;
  std::vector<Tagged> bl2;
  std::vector<Crossing> cr;  // cr[k - 1] = crossing k
  double ubox[10];
  double d;

  Crossing &k(int32_t i) { return cr[i - 1]; }
  int32_t n() const { return static_cast<int32_t>(cr.size()); }
};

// Step 6: corner points of corner mode.
void corner_points(Join &j, const int32_t *ref1, int32_t *status) {
  PointList ref(ref1, status);
  const int32_t np1 = j.r1.n(), np2 = j.r2.n();
  for (int32_t k = 1; k <= j.n(); ++k) {
    Crossing &c = j.k(k);
    const Point a0 = j.r1(j.r1.wrap(c.a)), a1 = j.r1(j.r1.wrap(c.a + 1));
    const Point b0 = j.r2(j.r2.wrap(c.b)), b1 = j.r2(j.r2.wrap(c.b + 1));
    const Meet m = meet(a0, a1, b0, b1, j.ubox);
    if (m.status == 1) {
      c.p = m.p;
      continue;
    }
    if (k % 2 == 1) continue;  // odd: the blanket crossing stays
    const int32_t ra = c.a + 1 > np1 ? c.a + 2 - np1 : c.a + 1;
    const double r1 = distance(c.p, ref.point(ra));
    const double r2 = c.b >= 1 && c.b <= static_cast<int32_t>(j.bl2.size())
                          ? distance(c.p, j.bl2[c.b - 1].p)
                          : r1 + 1.0;
    if (r1 <= r2) {
      int32_t v = c.a;
      for (int32_t step = 1; step < np1; ++step) {
        v = v + 1 >= np1 ? 1 : v + 1;  // vertex np1 is vertex 1
        const Meet w = meet(j.r1(v), j.r1(j.r1.wrap(v + 1)), b0, b1, j.ubox);
        if (w.status == 1) {
          c.p = w.p;
          c.a = v;
          break;
        }
      }
    } else {
      int32_t v = c.b;
      for (int32_t step = 1; step < np2; ++step) {
        v = v - 1 < 1 ? np2 - 1 : v - 1;
        const Meet w = meet(a0, a1, j.r2(v), j.r2(j.r2.wrap(v + 1)), j.ubox);
        if (w.status == 1) {
          c.p = w.p;
          c.b = v;
          break;
        }
      }
    }
  }
}

// Ring-2 vertices from..to forward; when to comes before from the run wraps,
// vertex 1 standing for the closing vertex np2.
template <class Take>
void ring2_run(const ListRing &r2, int32_t from, int32_t to, Take take) {
  const int32_t np2 = r2.n();
  if (to >= from) {
    for (int32_t v = from; v <= to; ++v) take(r2.wrap(v));
    return;
  }
  for (int32_t v = from; v <= np2 - 1; ++v) take(v);
  for (int32_t v = 1; v <= to; ++v) take(v);
}

// Step 7: the gap pieces between crossings k and k+1, k = 2, 4, ...
void gap_pieces(Join &j, int32_t *npieces, int32_t *pieceidx, double *piecexy) {
  *npieces = 0;
  int32_t pos = 0;  // points written
  const auto append = [&](Point p) {
    piecexy[2 * pos] = p.x;
    piecexy[2 * pos + 1] = p.y;
    ++pos;
  };
  for (int32_t k = 2; k <= j.n() - 1; k += 2) {
    const Crossing &ck = j.k(k), &cn = j.k(k + 1);
    if (!(cn.b <= ck.b && ck.a <= cn.a)) continue;
    const int32_t first = pos + 1;
    if (j.mode == kCornerMode) append(cn.p);
    for (int32_t v = cn.b + 1; v <= ck.b; ++v) append(j.r2(j.r2.wrap(v)));
    if (j.mode == kCornerMode) append(ck.p);
    for (int32_t v = ck.a + 1; v <= cn.a; ++v) append(j.r1(j.r1.wrap(v)));
    append({piecexy[2 * first - 2], piecexy[2 * first - 1]});
    pieceidx[2 * *npieces] = first;
    pieceidx[2 * *npieces + 1] = pos;
    ++*npieces;
  }
}

// An assembled point with the item it carries into ring 1's list.
struct Out {
  Point p;
  std::vector<int32_t> item;
};

Out from_ring(const ListRing &r, int32_t v, int32_t words) {
  Out o{r(v), r.items[v - 1]};
  o.item.resize(std::max<std::size_t>(o.item.size(), static_cast<std::size_t>(words)), 0);
  return o;
}
Out made(Point p, int32_t words) {
  return {p, std::vector<int32_t>(static_cast<std::size_t>(std::max(words, 5)), 0)};
}

void write_ring1(const int32_t *list, std::vector<Out> &ring, int32_t *np1) {
  PointList pl(list);
  for (std::size_t i = ring.size(); i-- > 0;) {  // the tail first
    Out &o = ring[i];
    std::memcpy(o.item.data(), &o.p.x, sizeof o.p.x);
    std::memcpy(o.item.data() + 2, &o.p.y, sizeof o.p.y);
    pl.store(static_cast<int32_t>(i + 1), o.item);
  }
  *np1 = static_cast<int32_t>(ring.size());
}

// Positions of a closed work ring, stepping over its closing point.
struct WorkRing {
  std::vector<Out> pts;  // pts[i - 1] = point i
  int32_t n() const { return static_cast<int32_t>(pts.size()); }
  int32_t wrap(int32_t i) const {
    const int32_t np = n();
    while (i < 1) i += np - 1;
    while (i > np) i -= np - 1;
    return i;
  }
  Point operator()(int32_t i) const { return pts[wrap(i) - 1].p; }
  void set(int32_t i, Point p) {
    const int32_t w = wrap(i);
    pts[w - 1].p = p;
    if (w == 1) pts.back().p = p;  // the closing point follows point 1
  }
};

double direction_deg(Point a, Point b) { return std::atan2(b.y - a.y, b.x - a.x) * kDegPerRad; }

// Step 9.b at one joint: a spike is cut back to the meeting point of the
// edges beside it; the point given up is marked.
void repair_spike(WorkRing &w, int32_t c, std::vector<char> &gone, const double *ubox) {
  const Point pc = w(c), pin = w(c - 1), pout = w(c + 1);
  double turn = std::fabs(direction_deg(pc, pout) - direction_deg(pin, pc));
  if (turn > 180.0) turn = 360.0 - turn;  // by magnitude, either way round
  if (!(turn > kSpikeTurn)) return;
  const double l1 = distance(pin, pc), l2 = distance(pc, pout);
  const Meet m = l2 <= l1 ? meet(pin, pc, pout, w(c + 2), ubox)
                          : meet(w(c - 2), pin, pc, pout, ubox);
  if (m.status != 1) return;
  w.set(c, m.p);
  gone[w.wrap(l2 <= l1 ? c + 1 : c - 1) - 1] = 1;
}

// Parallel to a -> b through p, as p and p plus the unit vector.
std::pair<Point, Point> parallel(Point a, Point b, Point p) {
  const double len = distance(a, b);
  return {p, {p.x + (b.x - a.x) / len, p.y + (b.y - a.y) / len}};
}

// Step 9: plain mode's assembled ring; false when the join is refused.
bool assemble(Join &j, const int32_t *ring1, int32_t *np1) {
  const int32_t words = j.r1.words;
  const int32_t n = j.n();
  Crossing &c1 = j.k(1), &cn = j.k(n);
  WorkRing w;
  for (int32_t v = 1; v <= c1.a && v <= j.r1.n(); ++v) w.pts.push_back(from_ring(j.r1, v, words));
  w.pts.push_back(made(c1.p, words));
  const int32_t m1 = w.n();
  ring2_run(j.r2, c1.b + 1, cn.b, [&](int32_t v) { w.pts.push_back(from_ring(j.r2, v, words)); });
  w.pts.push_back(made(cn.p, words));
  const int32_t m2 = w.n();
  for (int32_t v = cn.a + 1; v <= j.r1.n(); ++v) w.pts.push_back(from_ring(j.r1, v, words));
  if (w.n() < 4) return false;
  std::vector<char> gone(static_cast<std::size_t>(w.n()), 0);
  repair_spike(w, m1, gone, j.ubox);
  repair_spike(w, m2, gone, j.ubox);
  WorkRing kept;
  for (int32_t i = 1; i <= w.n(); ++i)
    if (!gone[i - 1]) kept.pts.push_back(w.pts[i - 1]);
  w = std::move(kept);
  if (w.n() < 4) return false;
  // Crossed bridges.
  if (crosses(w(m1 - 1), w(m1), w(m2), w(m2 + 1))) {
    const int32_t a2 = j.k(2).a, b2 = j.k(2).b;
    const double spread = kBridgeSpread * j.d;
    const Point joint1 = w(m1), joint2 = w(m2);
    // Point c+s moves onto the parallel to edge (c, c+s) through the other
    // joint, on the line (c+s, c+2s).
    const auto pull = [&w](int32_t c, int32_t s, Point through) {
      const auto p = parallel(w(c), w(c + s), through);
      w.set(c + s, meet_anywhere(w(c + 2 * s), w(c + s), p.first, p.second));
    };
    if (c1.a + 1 == cn.a && c1.b == cn.b) {
      if (line_gap(j.r1(j.r1.wrap(a2)), joint1, joint2) > spread) return false;
      pull(m1, -1, joint2);
      pull(m2, +1, joint1);
      w.set(m1, joint2);
      w.set(m2, joint1);
    } else if (c1.a == cn.a && c1.b - 1 == cn.b) {
      if (line_gap(j.r2(j.r2.wrap(b2)), joint1, joint2) > spread) return false;
      pull(m2, -1, joint1);
      pull(m1, +1, joint2);
      w.set(m1, joint2);
      w.set(m2, joint1);
    } else if (c1.a + 1 == cn.a && c1.b - 1 == cn.b) {
      if (distance(j.r1(j.r1.wrap(a2)), j.r2(j.r2.wrap(c1.b))) > spread) return false;
      const WorkRing before = w;
      w.set(m1 - 1, meet_anywhere(before(m1 - 2), before(m1 - 1), before(m2 - 1), before(m2)));
      w.set(m1 + 1, meet_anywhere(before(m1 + 1), before(m1 + 2), before(m2), before(m2 + 1)));
      w.set(m2 - 1, meet_anywhere(before(m1 - 1), before(m1), before(m2 - 2), before(m2 - 1)));
      w.set(m2 + 1, meet_anywhere(before(m1), before(m1 + 1), before(m2 + 1), before(m2 + 2)));
      w.set(m1, joint2);
      w.set(m2, joint1);
    }
  }
  write_ring1(ring1, w.pts, np1);
  return true;
}


// ---- conflict mode ----------------------------------------------------------

struct Filter {
  bool on = false;
  std::string_view value;
  double number = 0;
  int32_t tabchan = 0, recchan = 0, reclen = 0, type = 0;
  const int32_t *desc = nullptr;
};

// The candidate's text (blank unless decoded) and whether the filter passes
// it over.  A record that cannot be read filters nothing.
bool filtered_out(const Filter &f, int32_t p, std::string &text, int32_t *status) {
  text.assign(kTextLength, ' ');
  if (!f.on) return false;
  int32_t recchan = f.recchan, length = 0;
  int32_t vlen = 0;
  vrdr3_(&recchan, &p, &vlen, status);
  if (*status != 0 || vlen < 1) return false;
  std::vector<int32_t> words(static_cast<std::size_t>(vlen));
  vreadr_(&recchan, &p, words.data(), &length, status);
  if (*status != 0 || length < 1) return false;
  const int32_t one = 1;
  swi4tn_(words.data(), &one, &kVariableChannel, &recchan);
  std::vector<char> record(kRecordBytes, 0);
  tavget_(&f.tabchan, &words[0], record.data(), status);
  if (*status != 0) return false;
  double number = 0;
  int32_t dst = 0;
  tavdec_(record.data(), &f.reclen, f.desc, &number, text.data(), &dst, text.size());
  if (dst != 0) {
    text.assign(kTextLength, ' ');
    return false;
  }
  if (f.type == 1 || f.type == kTypeCharacter) return qxb::same_text(text, f.value);
  return f.type >= 3 && f.type <= 6 && number == f.number;
}

struct Bridge {
  int32_t p, q;  // ring-1 and ring-2 vertex
};

// Step 7 of the conflict mode for one bridge.  `first`: the first bridge,
// whose odd tries step ring 1 back and even tries ring 2 on; the last bridge
// steps ring 2 back and ring 1 on.  `accepted` carries whether the last try
// was accepted, from one walk to the next.
void narrow(Join &j, Bridge &b, bool first, bool &accepted) {
  const ListRing &r1 = j.r1, &r2 = j.r2;
  const int32_t turns = r1.n() + r2.n();
  for (int32_t s = 1; s <= turns; ++s) {
    Bridge t = b;
    Point cut;
    if (first) {
      if (s % 2 == 1) {
        t.p = r1.wrap(b.p - 1);
        cut = r1(b.p);
      } else {
        t.q = r2.wrap(b.q + 1);
        cut = r2(b.q);
      }
    } else {
      if (s % 2 == 1) {
        t.q = r2.wrap(b.q - 1);
        cut = r2(b.q);
      } else {
        t.p = r1.wrap(b.p + 1);
        cut = r1(b.p);
      }
    }
    const Point e1 = r1(t.p), e2 = r2(t.q);
    if (!(distance(e1, e2) < j.d)) {
      accepted = false;
      return;
    }
    const int32_t side = first ? side_of(e1, e2, cut) : side_of(e2, e1, cut);
    if (side == -1) {
      b = t;
      accepted = true;
      continue;
    }
    if (!accepted) return;
    accepted = false;
  }
}

// Steps 1 to 8 of the conflict mode; false when a conflict refuses the join.
bool conflict_join(Join &j, const Filter &f, const int32_t *skipbits, const int32_t *boxes,
                   int32_t npoly, int32_t poly1, int32_t poly2, int32_t arcfile, int32_t listchan,
                   const int32_t *work, const int32_t *ring1, int32_t *np1, int32_t *status) {
  const int32_t n = j.n();
  const Crossing &c1 = j.k(1), &cn = j.k(n);
  Bridge first{c1.a, j.r2.wrap(c1.b + 1)}, last{j.r1.wrap(cn.a + 1), cn.b};
  if (c1.b == cn.b && cn.c >= 1 && cn.c <= static_cast<int32_t>(j.bl2.size())) {
    const Point end = j.bl2[cn.c - 1].p;
    if (distance(cn.p, end) < distance(c1.p, end)) first.q = last.q;
  }
  const Point w[5] = {j.r1(first.p), j.r2(first.q), j.r2(last.q), j.r1(last.p), j.r1(first.p)};
  double window[10];
  for (int i = 0; i < 5; ++i) {
    window[2 * i] = w[i].x;
    window[2 * i + 1] = w[i].y;
  }
  double wlo[2] = {w[0].x, w[0].y}, whi[2] = {w[0].x, w[0].y};
  for (const Point &p : w) {
    wlo[0] = std::fmin(wlo[0], p.x);
    wlo[1] = std::fmin(wlo[1], p.y);
    whi[0] = std::fmax(whi[0], p.x);
    whi[1] = std::fmax(whi[1], p.y);
  }
  int32_t box_words = 8;
  memwds_(boxes, &box_words);
  std::vector<int32_t> box_item(static_cast<std::size_t>(std::max(box_words, 8)), 0);
  std::string text;
  const double half = j.d / 2;
  for (int32_t p = 2; p <= npoly; ++p) {
    if (p == poly1 || p == poly2 || bitget_(&p, skipbits) == 1) continue;
    memget_(boxes, &p, box_item.data(), status);
    double box[4];
    std::memcpy(box, box_item.data(), sizeof box);
    if (!(box[2] - half >= wlo[0] && box[3] - half >= wlo[1] && whi[0] >= box[0] + half &&
          whi[1] >= box[1] + half))
      continue;
    if (filtered_out(f, p, text, status)) continue;
    const int32_t list_mode = 1;
    int32_t m = 0;
    rdpoly_(&list_mode, &j.d, &listchan, &p, &arcfile, work, &m);
    if (j.mode == kConflictUntested) continue;
    const int32_t flag = qxb::same_text(text, f.value) ? -1 : 0;
    const int32_t five = 5;
    if (chconf_(&flag, window, &five, work, &m) != 0) return false;
  }
  bool accepted = true;
  narrow(j, first, true, accepted);
  narrow(j, last, false, accepted);
  std::vector<Out> merged;
  const int32_t words = j.r1.words;
  for (int32_t v = 1; v <= first.p; ++v) merged.push_back(from_ring(j.r1, v, words));
  ring2_run(j.r2, first.q, last.q, [&](int32_t v) { merged.push_back(from_ring(j.r2, v, words)); });
  for (int32_t v = last.p; v <= j.r1.n(); ++v) merged.push_back(from_ring(j.r1, v, words));
  write_ring1(ring1, merged, np1);
  return true;
}

}  // namespace
}  // namespace qxf::gen

extern "C" int32_t chconf_(const int32_t *flag, const double *xy, const int32_t *n,
                           const int32_t *list, const int32_t *m) {
  return qxf::entry(int32_t{0}, [&]() -> int32_t {
    using qxf::gen::Point;
    qxf::gen::PointList ring(list);
    const int32_t count = *n, items = *m;
    if (*flag & 1) {
      for (int32_t i = 1; i <= items - 1; ++i) {
        const Point p = ring.point(i);
        if (pipoly_(&p.x, &p.y, &count, xy) == 0) return 0;
      }
      return -1;
    }
    std::vector<Point> pts;
    for (int32_t i = 1; i <= items; ++i) pts.push_back(ring.point(i));
    for (int32_t i = 1; i <= count - 1; ++i) {
      const Point a{xy[2 * i - 2], xy[2 * i - 1]}, b{xy[2 * i], xy[2 * i + 1]};
      for (int32_t k = 1; k <= items - 1; ++k)
        if (qxf::gen::crosses(a, b, pts[k - 1], pts[k])) return -1;
    }
    if (count >= 1 && qpibuf_(&xy[0], &xy[1], list, m) != 0) return -1;
    if (items >= 1 && pipoly_(&pts[0].x, &pts[0].y, &count, xy) != 0) return -1;
    return 0;
  });
}

extern "C" void pljoin_(const int32_t *mode, const int32_t *recchan, const void *,
                        const int32_t *arcfile, const int32_t *skipbits, const void *,
                        const int32_t *boxes, const int32_t *npoly, int32_t *joined,
                        const int32_t *ring1, const int32_t *poly1, int32_t *np1, double *box1,
                        const int32_t *ring2, const int32_t *poly2, const int32_t *np2,
                        const double *box2, const double *d, int32_t *npieces, int32_t *pieceidx,
                        double *piecexy, const int32_t *listchan, const char *value,
                        const double *number, const int32_t *tabchan, const char *item,
                        const int32_t *itemdesc, const int32_t *ref1, const int32_t *blanket1,
                        const int32_t *blanket2, const int32_t *work, const int32_t *nb1,
                        const int32_t *nb2, int32_t *status, size_t value_len, size_t item_len) {
  qxf::entry([&] {
    using namespace qxf::gen;
    *joined = 0;
    if (*np1 < 4 || *np2 < 4 || *nb1 < 2 || *nb2 < 2) return;
    Filter f;
    f.value = std::string_view(value, value_len);
    f.on = !qxb::trim_field(item, item_len).empty();
    if (f.on) {
      f.reclen = reclft_(tabchan);
      f.tabchan = *tabchan;
      f.recchan = *recchan;
      f.number = *number;
      f.desc = itemdesc;
      f.type = itemdesc[2];
    }
    Join j;
    j.mode = *mode;
    j.d = *d;
    unibox_(box1, box2, j.ubox);
    const std::vector<Tagged> bl1 = read_blanket(blanket1, *nb1, status);
    j.bl2 = read_blanket(blanket2, *nb2, status);
    j.cr = find_crossings(bl1, j.bl2);
    const int32_t n = j.n();
    if (n == 0) return;
    *joined = -1;
    if (j.mode == kCornerMode && n == 2) {
      const Crossing &a = j.k(1), &b = j.k(2);
      const auto between = [](int32_t ang) {
        return ang > kCornerAngleLow && ang < kCornerAngleHigh;
      };
      const bool corner = a.end < j.d && b.end < j.d && a.a == b.a - 1 &&
                          (a.b == b.b + 1 || (a.b == 1 && b.b == *np2 - 1));
      if ((between(a.angle) && between(b.angle)) || corner) {
        *joined = 0;
        return;
      }
    }
    j.r1 = read_ring(ring1, *np1, status);
    j.r2 = read_ring(ring2, *np2, status);
    if (n > 2) {
      std::vector<int32_t> off(static_cast<std::size_t>(n) + 1, 0);
      const int32_t b1 = j.k(1).b;
      for (int32_t k = 2; k <= n; ++k) {
        const int32_t bk = j.k(k).b;
        off[k] = bk > b1 ? bk - b1 : bk - 1 + *np2 - b1;
      }
      for (int32_t k = 2; k <= n - 2; k += 2) {
        if (off[k] < off[k + 1]) {
          std::swap(j.k(k).a, j.k(k + 1).a);
          std::swap(j.k(k).b, j.k(k + 1).b);
          std::swap(j.k(k).p, j.k(k + 1).p);
        }
      }
    }
    if (j.mode == kCornerMode) corner_points(j, ref1, status);
    gap_pieces(j, npieces, pieceidx, piecexy);
    bool done;
    if (j.mode == kConflictMode || j.mode == kConflictUntested) {
      done = conflict_join(j, f, skipbits, boxes, *npoly, *poly1, *poly2, *arcfile, *listchan,
                           work, ring1, np1, status);
    } else {
      done = assemble(j, ring1, np1);
    }
    if (!done) *joined = 0;
    box1[0] = std::fmin(box1[0], box2[0]);
    box1[1] = std::fmin(box1[1], box2[1]);
    box1[2] = std::fmax(box1[2], box2[2]);
    box1[3] = std::fmax(box1[3], box2[3]);
  });
}
