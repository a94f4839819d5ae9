// Dissolving polygons: the polygons of a coverage grouped into regions of
// adjacent polygons that carry equal values of an attribute item, each
// region written as its polygon numbers, its boundary as signed arc numbers
// (rings separated by 0) and its box.  Boundaries are merged arc list
// against arc list (dismrg_): arcs between two polygons of one region drop
// out, and no geometry is computed except the topmost vertex of a ring,
// which decides where a merge starts so that the outer ring comes first.
//
// An arc list is a list of rings; each entry is (signed arc, left polygon,
// right polygon).  Polygon 1 is the outside of the coverage.  In the flat
// form dismrg_ and the output records use, an entry with arc 0 separates
// two rings.
//
// State: none between calls; during a dissolve the done marks (one per
// polygon) and the values read so far.  No fixed limits: regions, rings and
// arc lists grow with the input.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frame/entry.hpp"
#include "geometry/topology.hpp"
#include "qxbase/bits.h"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/memory.h"
#include "qxbase/vfile.h"
#include "qxfeat/geometry.h"
#include "qxfeat/tabledb.h"

using namespace qxf::geom::topo;

namespace {

constexpr std::size_t kValueText = 128;      // values compare in 128 characters
constexpr std::size_t kDecodedText = 320;    // the decoder's text
constexpr std::int32_t kRecordBytes = 4096;  // the largest attribute record
constexpr std::int32_t kTypeChar = 2;

struct Entry {
  std::int32_t arc, left, right;
};
using Ring = std::vector<Entry>;

// ---- dismrg_ ------------------------------------------------------------------------

// A view of one ring in the three parallel arrays.
struct RingView {
  const std::int32_t *arc, *left, *right;
  std::int32_t count;
  Entry at(std::int32_t q) const {  // position q from 1, taken cyclically
    const std::int32_t i = ((q - 1) % count + count) % count;
    return {arc[i], left[i], right[i]};
  }
};

bool shared_with(const Entry &e, std::int32_t nb) {
  return e.left >= 2 && e.right >= 2 && (e.left == nb || e.right == nb);
}

// Merges ring A (ring number `ring` of the region) with the outer ring B of
// neighbour nb into out, as the walk of dismrg_ describes; start in/out.
void merge_ring(std::int32_t ring, std::int32_t &start, std::int32_t nb, const RingView &a,
                const RingView &b, std::vector<Entry> &out) {
  const std::int32_t m = a.count;
  if (m < 1) return;
  const auto shared = [&](std::int32_t q) { return shared_with(a.at(q), nb); };
  const std::int32_t limit = 2 * m;
  std::int32_t q = start, t = 0;
  std::int32_t r1 = 0;  // the first resume position, 1..m
  std::int32_t resumes = 0;
  const auto position = [&](std::int32_t p) { return ((p - 1) % m + m) % m + 1; };
  while (t < limit) {
    if (t >= 1 && !shared(q) && shared(q - 1)) {
      if (r1 != 0 && position(q) == r1) break;
      if (r1 == 0) r1 = position(q);
      ++resumes;
      if (resumes >= 2 || ring != 1) out.push_back({0, nb, nb});
      const std::int32_t last = std::abs(a.at(q - 1).arc);
      while (t < limit && !shared(q)) {
        out.push_back(a.at(q));
        ++q;
        ++t;
      }
      if (t >= limit) break;
      // The neighbour's boundary from the arc after the shared one met, up
      // to the last shared arc before this stretch; looked for at most once
      // round the neighbour's ring.
      const std::int32_t s_arc = std::abs(a.at(q).arc);
      std::int32_t found = 0;
      for (std::int32_t k = 1; k <= b.count && found == 0; ++k)
        if (std::abs(b.at(k).arc) == s_arc) found = k;
      if (found != 0) {
        for (std::int32_t k = 1; k < b.count; ++k) {
          const Entry e = b.at(found + k);
          if (std::abs(e.arc) == last) break;
          out.push_back(e);
        }
      }
      continue;  // q is at the shared arc: the walk goes on from it
    }
    ++q;
    ++t;
  }
  start = position(q);
  if (!out.empty() && out.back().arc == 0) out.pop_back();
}

// ---- region values ----------------------------------------------------------------

struct Value {
  double number = 0;
  std::string text;  // 128 characters
};

class Values {
 public:
  Values(std::int32_t channel, std::string_view item, const std::int32_t *descriptor)
      : channel_(channel), blank_(item.empty()), type_(descriptor[2]) {
    std::copy(descriptor, descriptor + 5, descriptor_.begin());
    if (!blank_) record_len_ = std::clamp(reclft_(&channel_), 1, kRecordBytes);
  }
  // The value of polygon p; false when its attribute record cannot be read.
  bool of(std::int32_t p, Value &v) {
    if (blank_) {
      v = Value{0, std::string(kValueText, ' ')};
      return true;
    }
    const auto cached = cache_.find(p);
    if (cached != cache_.end()) {
      v = cached->second;
      return true;
    }
    std::vector<char> record(kRecordBytes, ' ');
    std::int32_t status = 0;
    tavget_(&channel_, &p, record.data(), &status);
    if (status != 0) return false;
    std::array<char, kDecodedText> text;
    qxb::blank_field(text.data(), text.size());
    v.number = 0;
    tavdec_(record.data(), &record_len_, descriptor_.data(), &v.number, text.data(), &status,
            text.size());
    v.text.assign(text.data(), kValueText);
    cache_.emplace(p, v);
    return true;
  }
  // Dates and numbers compare by number, character items by text; with no
  // item every value is equal.
  bool equal(const Value &a, const Value &b) const {
    if (blank_) return true;
    if (type_ == kTypeChar) return a.text == b.text;
    return a.number == b.number;
  }

 private:
  std::int32_t channel_;
  bool blank_;
  std::int32_t type_;
  std::array<std::int32_t, 5> descriptor_{};
  std::int32_t record_len_ = 1;
  std::unordered_map<std::int32_t, Value> cache_;
};

// ---- building arc lists ----------------------------------------------------------

// The arc list of a polygon: its rings without the arcs that lie inside it
// (left and right polygon the same).  False when a read fails; the list
// then holds what was read.
bool arc_list(std::int32_t pals, ArcReader &reader, std::int32_t poly, std::array<double, 4> &box,
              std::vector<Ring> &rings, bool &pal_missing) {
  rings.clear();
  Polygon p;
  const std::int32_t st = read_polygon(pals, poly, p, BlockFailure::kStop);
  pal_missing = st != 0 && p.arcs.empty();
  box = p.box;
  Ring current;
  for (const std::int32_t a : p.arcs) {
    if (a == 0) {
      if (!current.empty()) rings.push_back(std::move(current));
      current.clear();
      continue;
    }
    std::int32_t left = 0, right = 0;
    if (reader.sides(a, left, right) != 0) {
      if (!current.empty()) rings.push_back(std::move(current));
      return false;
    }
    if (left == right) continue;
    current.push_back({a, left, right});
  }
  if (!current.empty()) rings.push_back(std::move(current));
  return st == 0;
}

RingView view(const Ring &r, std::vector<std::int32_t> &arc, std::vector<std::int32_t> &left,
              std::vector<std::int32_t> &right) {
  arc.clear();
  left.clear();
  right.clear();
  for (const Entry &e : r) {
    arc.push_back(e.arc);
    left.push_back(e.left);
    right.push_back(e.right);
  }
  return {arc.data(), left.data(), right.data(), static_cast<std::int32_t>(r.size())};
}

// ---- the dissolve ---------------------------------------------------------------------

struct RegionRing {
  Ring entries;
  bool settled = false;  // no neighbour of it can join the region
};

class Dissolve {
 public:
  Dissolve(std::int32_t arcs, std::int32_t pals, Values &values)
      : reader_(arcs), pals_(pals), values_(values) {}

  bool done(std::int32_t p) const { return done_.count(p) != 0; }

  // Grows the region from p; false when p's PAL record cannot be read.
  bool grow(std::int32_t p) {
    polys_.assign(1, p);
    members_ = {p};
    rings_.clear();
    std::vector<Ring> list;
    bool pal_missing = false;
    const bool complete = arc_list(pals_, reader_, p, box_, list, pal_missing);
    if (pal_missing) return false;
    done_.insert(p);
    for (Ring &r : list) rings_.push_back({std::move(r), false});
    Value value;
    if (!complete || !values_.of(p, value)) return true;  // the region is p alone
    for (bool grew = true; grew;) grew = pass(value);
    return true;
  }

  const std::vector<std::int32_t> &polys() const { return polys_; }
  const std::array<double, 4> &box() const { return box_; }
  std::vector<std::int32_t> flat_arcs() const {
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < rings_.size(); ++i) {
      if (i > 0) out.push_back(0);
      for (const Entry &e : rings_[i].entries) out.push_back(e.arc);
    }
    return out;
  }

 private:
  // One growth pass; true when a polygon joined.  A failed read ends the
  // region: the rings not yet examined stay as they are.
  bool pass(const Value &value) {
    std::vector<RegionRing> out;
    bool grew = false;
    bool failed = false;
    for (std::size_t j = 0; j < rings_.size(); ++j) {
      RegionRing &ring = rings_[j];
      if (failed || ring.settled) {
        out.push_back(std::move(ring));
        continue;
      }
      std::int32_t nb = 0;
      for (const Entry &e : ring.entries) {
        if (e.left < 2 || e.right < 2) continue;
        const std::int32_t candidate = across(e.arc, e.left, e.right);
        if (done(candidate)) continue;
        Value v;
        if (!values_.of(candidate, v)) {
          failed = true;
          break;
        }
        if (values_.equal(value, v)) {
          nb = candidate;
          break;
        }
      }
      if (failed) {
        out.push_back(std::move(ring));
        continue;
      }
      if (nb == 0) {
        ring.settled = true;
        out.push_back(std::move(ring));
        continue;
      }
      std::array<double, 4> nb_box{};
      std::vector<Ring> b;
      bool pal_missing = false;
      std::int32_t start = 1;
      if (!arc_list(pals_, reader_, nb, nb_box, b, pal_missing) || b.empty() ||
          !walk_start(ring.entries, nb, b, start)) {
        failed = true;
        out.push_back(std::move(ring));
        continue;
      }
      done_.insert(nb);
      polys_.push_back(nb);
      members_.insert(nb);
      box_[0] = std::min(box_[0], nb_box[0]);
      box_[1] = std::min(box_[1], nb_box[1]);
      box_[2] = std::max(box_[2], nb_box[2]);
      box_[3] = std::max(box_[3], nb_box[3]);
      std::vector<std::int32_t> aa, al, ar, ba, bl, br;
      const RingView av = view(ring.entries, aa, al, ar);
      const RingView bv = view(b[0], ba, bl, br);
      std::vector<Entry> merged;
      merge_ring(static_cast<std::int32_t>(out.size()) + 1, start, nb, av, bv, merged);
      Ring current;
      for (const Entry &e : merged) {
        if (e.arc == 0) {
          if (!current.empty()) out.push_back({std::move(current), false});
          current.clear();
        } else {
          current.push_back(e);
        }
      }
      if (!current.empty()) out.push_back({std::move(current), false});
      for (std::size_t k = 1; k < b.size(); ++k) out.push_back({std::move(b[k]), false});
      grew = true;
    }
    rings_ = std::move(out);
    return grew && !failed;
  }

  // Where the merge of the ring with nb starts: when nb's list holds arcs
  // shared with the region and others, the nearest arc bordering nb at or
  // before the arc that reaches the ring's greatest y; else 1.  False when
  // an arc cannot be read.
  bool walk_start(const Ring &ring, std::int32_t nb, const std::vector<Ring> &b,
                  std::int32_t &start) {
    start = 1;
    bool any_shared = false, any_other = false;
    for (const Ring &r : b)
      for (const Entry &e : r) {
        const std::int32_t other = e.left == nb ? e.right : e.left;
        const bool shared = e.left >= 2 && e.right >= 2 && members_.count(other) != 0;
        (shared ? any_shared : any_other) = true;
      }
    if (!(any_shared && any_other)) return true;
    std::size_t top = 0;
    double top_y = 0;
    bool first = true;
    Arc arc;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      if (reader_.read(ring[i].arc, arc) != 0) return false;
      for (std::int32_t k = 0; k < arc.vertices(); ++k) {
        const double y = arc.xy[2 * static_cast<std::size_t>(k) + 1];
        if (first || y > top_y) {
          top = i;
          top_y = y;
          first = false;
        }
      }
    }
    const std::size_t n = ring.size();
    for (std::size_t back = 0; back < n; ++back) {
      const Entry &e = ring[(top + n - back) % n];
      if (e.left == nb || e.right == nb) {
        start = static_cast<std::int32_t>((top + n - back) % n) + 1;
        return true;
      }
    }
    return true;
  }

  ArcReader reader_;
  std::int32_t pals_;
  Values &values_;
  std::unordered_set<std::int32_t> done_;
  std::unordered_set<std::int32_t> members_;
  std::vector<std::int32_t> polys_;
  std::array<double, 4> box_{};
  std::vector<RegionRing> rings_;
};

// Writes record `record` of an output channel, its words in the file's
// byte order.
void write_words(std::int32_t channel, std::int32_t record, std::vector<std::int32_t> words) {
  const std::int32_t length = static_cast<std::int32_t>(words.size());
  const std::int32_t vfile_kind = 1;
  swi4fn_(words.data(), &length, &vfile_kind, &channel);
  vwritr_(&channel, &record, words.data(), &length);
}

std::int32_t dissolve(std::int32_t selection, std::int32_t polys_out, std::int32_t arcs_out,
                      std::string_view item, const std::int32_t *descriptor, std::int32_t values_ch,
                      std::int32_t arcs, std::int32_t pals, std::int32_t boxes, bool selected,
                      double width) {
  std::int32_t nrec = 1;
  write_words(polys_out, nrec, {1});
  Values values(values_ch, item, descriptor);
  Dissolve d(arcs, pals, values);
  Polygon probe;
  for (std::int32_t p = 0;;) {
    if (selected) {
      const std::int32_t next = bitnxt_(&p, &selection);
      if (next == 0) break;
      p = next;
    } else {
      ++p;
    }
    if (p == kOutside) {
      if (!selected && read_polygon(pals, p, probe, BlockFailure::kStop) != 0) break;
      continue;
    }
    if (d.done(p)) continue;
    if (!d.grow(p)) break;
    ++nrec;
    write_words(polys_out, nrec, d.polys());
    write_words(arcs_out, nrec, d.flat_arcs());
    const double half = width / 2;
    const std::array<double, 4> box = {d.box()[0] - half, d.box()[1] - half, d.box()[2] + half,
                                       d.box()[3] + half};
    memput_(&boxes, &nrec, box.data());
  }
  return nrec;
}

}  // namespace

void disslv_(const int32_t *selection, const int32_t *polys, const int32_t *arcs_out,
             const char *item, const int32_t *descriptor, const int32_t *values,
             const int32_t *arcs, const int32_t *pals, const int32_t *boxes,
             const int32_t *selected, int32_t *nrec, const double *width, size_t item_len) {
  qxf::entry([&] {
    *nrec = dissolve(*selection, *polys, *arcs_out, qxb::trim_field(item, item_len), descriptor,
                     *values, *arcs, *pals, *boxes, qxb::is_true(*selected), *width);
  });
}

void dismrg_(const int32_t *ring, int32_t *start, const int32_t *nb, const int32_t *a_arc,
             const int32_t *a_left, const int32_t *a_right, const int32_t *m, const int32_t *b_arc,
             const int32_t *b_left, const int32_t *b_right, const int32_t *mb, int32_t *o_arc,
             int32_t *o_left, int32_t *o_right, int32_t *nout) {
  qxf::entry([&] {
    std::vector<Entry> out;
    const RingView a{a_arc, a_left, a_right, std::max(*m, 0)};
    const RingView b{b_arc, b_left, b_right, std::max(*mb, 0)};
    std::int32_t s = *start;
    merge_ring(*ring, s, *nb, a, b, out);
    *start = s;
    std::int32_t n = std::max(*nout, 0);
    for (const Entry &e : out) {
      o_arc[n] = e.arc;
      o_left[n] = e.left;
      o_right[n] = e.right;
      ++n;
    }
    *nout = n;
  });
}
