// The BND file of a coverage and the extents taken from its feature-class
// files.
//
// The BND file holds one box (xmin, ymin, xmax, ymax) as record 1 of a
// fixed-record file: code 7 with four 4-byte floats (16 bytes) in a
// single-precision coverage, code 1007 with four 8-byte floats (32 bytes)
// in a double one, in the file byte order.  A reader that finds both takes
// the 16-byte one.  A new box is written beside the old file and renamed
// over it, so that a failed write leaves the old box.
//
// Three inverted boxes say that no extent is known: the empty box
// (9.999e35, what an extent starts from), the missing-BND box (1e38 as a
// 4-byte float: no BND record could be read) and the missing-extent box
// (9e27 as a 4-byte float: no source gave an extent).  A box is valid when
// xmax >= xmin and ymax >= ymin and no bound is NaN.
//
// State: none; every routine opens what it reads or writes and closes it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "featurefiles/ann.hpp"
#include "featurefiles/arc.hpp"
#include "featurefiles/palrec.hpp"
#include "frame/calltable.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "geometry/box.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

namespace qxf::cov {
namespace {

constexpr int32_t kSingleCode = 7;      // BND: four 4-byte floats
constexpr int32_t kDoubleCode = 1007;   // DBLBND: four 8-byte floats
constexpr int32_t kSingleLength = 16;
constexpr int32_t kDoubleLength = 32;
constexpr int32_t kFixedKind = 2;       // byte-order kind of a fixed-record channel
constexpr int32_t kFour = 4;
constexpr int32_t kRead = 1;
constexpr int32_t kUpdate = 2;
constexpr int32_t kOwn = 1;             // KFILE 1
constexpr int32_t kAlternate = 2;       // KFILE 2
constexpr int32_t kAnnotationClass = 6;
constexpr std::size_t kPath = 255;
constexpr std::size_t kSubclassField = 128;  // an enumeration entry's subclass
constexpr char kTempPrefix[] = "BND";   // the new BND file beside the old one

// The missing-BND and missing-extent boxes: 1e38 and 9e27 as 4-byte floats.
const double kMissingBnd = static_cast<double>(1e38f);
const double kMissingExtent = static_cast<double>(9e27f);
// The growth of the box that boxtic_ keeps tics in, per side.
const double kTicGrowth = static_cast<double>(0.1f);
constexpr int kNearest = 4;  // boxtic_ keeps the four tics nearest the centre

void set_box(double *box, double v) {
  box[0] = box[1] = v;
  box[2] = box[3] = -v;
}

void unite(const double *a, double *b) {
  b[0] = std::min(b[0], a[0]);
  b[1] = std::min(b[1], a[1]);
  b[2] = std::max(b[2], a[2]);
  b[3] = std::max(b[3], a[3]);
}

void widen(double *box, double x, double y) {
  box[0] = std::min(box[0], x);
  box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x);
  box[3] = std::max(box[3], y);
}

std::string path_of(std::string_view cover, int32_t code) {
  char p[kPath];
  aname_(cover.data(), p, &code, cover.size(), sizeof p);
  return std::string(qxb::trim_field(p, sizeof p));
}

// Opens a fixed-record file read-only; 0 when it does not open.
int32_t open_fixed(const std::string &path, int32_t len, int32_t &status) {
  int32_t unit = 0;
  status = -1;
  if (path.empty()) return 0;
  iopen_(&unit, path.data(), &len, &kRead, &status, path.size());
  return status == 0 ? unit : 0;
}

// The record of an open BND file into box; false when it cannot be read.
bool read_box(int32_t unit, bool dbl, double *box) {
  const int32_t one = 1, len = dbl ? kDoubleLength : kSingleLength;
  std::array<unsigned char, kDoubleLength> rec{};
  int32_t st = 0;
  iread_(&unit, rec.data(), &len, &one, &st);
  if (st != 0) return false;
  if (dbl) {
    double v[4];
    std::memcpy(v, rec.data(), sizeof v);
    swd8tn_(v, &kFour, &kFixedKind, &unit);
    std::copy(v, v + 4, box);
  } else {
    float v[4];
    std::memcpy(v, rec.data(), sizeof v);
    swr4tn_(v, &kFour, &kFixedKind, &unit);
    for (int k = 0; k < 4; ++k) box[k] = v[k];
  }
  return true;
}

// Writes box as record 1 of a new file at path; the create's or write's
// status.  The caller's box is not changed.
int32_t write_box(const std::string &path, bool dbl, const double *box) {
  int32_t unit = 0, st = 0;
  const int32_t len = dbl ? kDoubleLength : kSingleLength;
  icreat_(&unit, path.data(), &len, &st, path.size());
  if (st != 0) return st;
  std::array<unsigned char, kDoubleLength> rec{};
  if (dbl) {
    double v[4] = {box[0], box[1], box[2], box[3]};
    swd8fn_(v, &kFour, &kFixedKind, &unit);
    std::memcpy(rec.data(), v, sizeof v);
  } else {
    float v[4];
    for (int k = 0; k < 4; ++k) v[k] = static_cast<float>(box[k]);
    swr4fn_(v, &kFour, &kFixedKind, &unit);
    std::memcpy(rec.data(), v, sizeof v);
  }
  const int32_t one = 1;
  iwrite_(&unit, rec.data(), &len, &one, &st);
  iclose_(&unit);
  return st;
}

int32_t precision_of(std::string_view cover) {
  int32_t p = 0;
  ctype_(cover.data(), &p, cover.size());
  return p;
}

struct TicRecord {
  double x, y;
  int32_t id, pad;
};

// Widens box by every tic of the coverage; false when the tics do not open.
bool widen_by_tics(std::string_view cover, double *box) {
  int32_t h = 0, st = 0;
  ticopn_(&h, cover.data(), &kRead, &kOwn, &st, cover.size());
  if (st != 0) return false;
  TicRecord t{};
  int32_t recno = 0;
  for (;;) {
    ticrd_(&h, &recno, &t, &st);
    if (st != 0) break;
    widen(box, t.x, t.y);
  }
  ticcls_(&h);
  return true;
}

// The line points of every record of one annotation subclass; the open's
// status.
template <class Each>
int32_t each_annotation(std::string_view cover, std::string_view sub, Each each) {
  int32_t h = 0, st = 0;
  annopn_(&h, cover.data(), sub.data(), &kRead, &kOwn, &st, cover.size(), sub.size());
  if (st != 0) return st;
  auto rec = std::make_unique<qxf::ff::ann::Record>();
  int32_t recno = 0;
  for (;;) {
    annrd_(&h, &recno, rec.get(), &st);
    if (st != 0) break;
    const int32_t n = std::clamp(rec->head.points, 0, qxf::ff::ann::kMaxPoints);
    each(rec->line, n);
  }
  anncls_(&h);
  return 0;
}

void report(std::string_view text, std::string_view p1, std::string_view p2 = {}) {
  const int32_t flag = 0, n = -1;
  meschr_(p1.data(), &flag, p1.size());
  if (!p2.empty()) meschr_(p2.data(), &flag, p2.size());
  nonftl_(text.data(), &n, text.size());
}

}  // namespace

bool valid_box(const double *box) {
  return box[2] >= box[0] && box[3] >= box[1];  // false for every NaN bound
}

}  // namespace qxf::cov

using namespace qxf::cov;

void boxget_(const char *cover, double *box, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    const std::string_view c(cover, cover_len);
    bool dbl = false;
    int32_t st = 0;
    int32_t unit = open_fixed(path_of(c, kSingleCode), kSingleLength, st);
    if (unit == 0) {
      unit = open_fixed(path_of(c, kDoubleCode), kDoubleLength, st);
      dbl = true;
    }
    if (unit == 0) {
      set_box(box, kMissingBnd);
      *status = st != 0 ? st : -1;
      return;
    }
    if (!read_box(unit, dbl, box)) set_box(box, kMissingBnd);
    iclose_(&unit);
    *status = 0;
  });
}

void boxset_(const char *cover, const double *box, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    const std::string_view c(cover, cover_len);
    const int32_t p = precision_of(c);
    if (p != 1 && p != 2) {
      *status = -1;
      return;
    }
    const bool dbl = p == 2;
    const std::string target = path_of(c, dbl ? kDoubleCode : kSingleCode);
    char name[kPath];
    int32_t st = 0;
    gennam2_(target.data(), kTempPrefix, name, &st, target.size(), sizeof kTempPrefix - 1,
             sizeof name);
    const std::string temp(qxb::trim_field(name, sizeof name));
    if (st != 0 || temp.empty()) {
      *status = st != 0 ? st : -1;
      return;
    }
    st = write_box(temp, dbl, box);
    if (st == 0) irenam_(temp.data(), target.data(), &st, temp.size(), target.size());
    if (st != 0) {
      int32_t gone = 0;
      idelet_(temp.data(), &gone, temp.size());
    }
    *status = st;
  });
}

void boxcpy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    double box[4];
    int32_t st = 0;
    boxget_(from, box, &st, from_len);
    if (st != 0) {
      *status = -1;
      return;
    }
    boxset_(to, box, &st, to_len);
    *status = st != 0 ? -2 : 0;
  });
}

void bndget_(const char *cover, double *box, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    const std::string_view c(cover, cover_len);
    int32_t st = 0;
    boxget_(cover, box, &st, cover_len);
    if (st == 0 && valid_box(box)) {
      *status = 0;
      return;
    }
    set_box(box, kMissingExtent);
    if (widen_by_tics(c, box) && valid_box(box)) {
      *status = 0;
      return;
    }
    set_box(box, kMissingExtent);
    int32_t ch = 0;
    copen_(&ch, cover, &kAnnotationClass, &st, cover_len);
    if (st != 0) {
      *status = -1;
      return;
    }
    for (;;) {
      int32_t type = 0, found = 0;
      char sub[kSubclassField];
      centry_(&ch, &type, sub, &found, sizeof sub);
      if (type == 0) break;
      each_annotation(c, std::string_view(sub, sizeof sub), [&](const double *xy, int32_t n) {
        for (int32_t k = 0; k < n; ++k) widen(box, xy[2 * k], xy[2 * k + 1]);
      });
    }
    cclose_(&ch);
    if (!valid_box(box)) set_box(box, kMissingExtent);
    *status = valid_box(box) ? 0 : -1;
  });
}

namespace qxf::cov {
namespace {

// Whether the arcs are opened and read by the library's own ARC routines
// (no provider serves the open or the read): boxarc_ then takes them as
// they lie in the file.
bool own_arc_reads() {
  using qxf::frame::provider;
  return qxf::frame::feat_override_flag == 0 ||
         (provider<void>(QXF_SLOT_ARCOPN) == nullptr && provider<void>(QXF_SLOT_ARCRD) == nullptr);
}

// Unites the box of a stored arc of at least one vertex into the running
// extent of boxarc_ (context): the box boxfd2_ gives the arc as arcrd_
// returns it.
void unite_stored_arc(void *context, const qxf::ff::StoredArc &arc) {
  if (arc.n < 1) return;
  const auto pairs = static_cast<std::size_t>(arc.n);
  const qxf::box::Box b = arc.is_double ? qxf::box::of_stored_pairs<double>(arc.coords, pairs)
                                        : qxf::box::of_stored_pairs<float>(arc.coords, pairs);
  unite(b.data(), static_cast<double *>(context));
}

}  // namespace
}  // namespace qxf::cov

void boxarc_(const char *cover, double *box, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    int32_t h = 0, st = 0;
    arcopn_(&h, cover, &kRead, &kOwn, &st, cover_len);
    if (st != 0) {
      *status = st;
      return;
    }
    boxemp_(box);
    if (own_arc_reads()) {
      // The arcs as they lie: no copy, no widening; the same records and
      // the same end as the reads below.
      qxf::ff::visit_arcs(&h, &unite_stored_arc, box);
      arccls_(&h);
      *status = 0;
      return;
    }
    int32_t words = 0;
    arcsiz_(&h, &words);
    // Any record of the file fits: 8 bytes per stored word and the header.
    // Left uninitialised: only the pages the longest record uses are touched.
    const auto record =
        std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(std::max(words, 0)) + 16);
    for (;;) {
      int32_t recno = 0;
      arcrd_(&h, &recno, record.get(), &st);
      if (st != 0) break;
      int32_t n = 0;
      std::memcpy(&n, reinterpret_cast<const char *>(record.get()) + 20, sizeof n);
      if (n < 1) continue;
      double b[4];
      boxfd2_(record.get() + 3, &n, b);
      unite(b, box);
    }
    arccls_(&h);
    *status = 0;
  });
}

void boxlb_(const char *cover, double *box, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    int32_t h = 0, st = 0;
    labopn_(&h, cover, &kRead, &kOwn, &st, cover_len);
    if (st != 0) {
      *status = st;
      return;
    }
    boxemp_(box);
    struct Lab {
      int32_t id, second;
      double x, y, box[4];
    } lab{};
    for (;;) {
      int32_t recno = 0;
      labrd_(&h, &recno, &lab, &st);
      if (st != 0) break;
      widen(box, lab.x, lab.y);
    }
    labcls_(&h);
    *status = 0;
  });
}

void boxpol_(const char *cover, const int32_t *polygon, double *box, int32_t *status,
             size_t cover_len) {
  qxf::entry([&] {
    int32_t h = 0, st = 0;
    palopn_(&h, cover, &kRead, &kOwn, &st, cover_len);
    if (st != 0) palopn_(&h, cover, &kRead, &kAlternate, &st, cover_len);
    if (st != 0) {
      *status = -1;
      return;
    }
    palrdr_(&h, polygon, &PALREC, &st);
    palcls_(&h);
    if (st != 0) {
      *status = -2;
      return;
    }
    std::copy(PALREC.box, PALREC.box + 4, box);
    *status = 0;
  });
}

void boxann_(const char *cover, const char *subclass, double *box, int32_t *status,
             size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    const std::string_view c(cover, cover_len);
    const std::string_view given = qxb::trim_field(subclass, subclass_len);
    boxemp_(box);
    const bool every = given == "*";
    int32_t ch = 0, st = 0;
    if (every) {
      copen_(&ch, cover, &kAnnotationClass, &st, cover_len);
      if (st != 0) {
        report("Cannot open %1% for scanning.", qxb::trim_field(cover, cover_len));
        *status = st;
        return;
      }
    }
    bool once = true;
    for (;;) {
      char sub[kSubclassField];
      if (every) {
        int32_t type = 0, found = 0;
        centry_(&ch, &type, sub, &found, sizeof sub);
        if (type == 0) break;
      } else {
        if (!once) break;
        once = false;
        qxb::put_field(sub, sizeof sub, given);
      }
      const std::string_view s = qxb::trim_field(sub, sizeof sub);
      st = each_annotation(c, std::string_view(sub, sizeof sub), [&](const double *xy, int32_t n) {
        if (n < 1) return;
        double b[4];
        boxfd2_(xy, &n, b);
        unite(b, box);
      });
      if (st != 0) {
        report("Cannot open %1% ANNO subclass %2% file.", qxb::trim_field(cover, cover_len), s);
        if (every) cclose_(&ch);
        *status = st;
        return;
      }
    }
    if (every) cclose_(&ch);
    *status = 0;
  });
}

void boxcov_(const char *cover, double *box, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    boxemp_(box);
    int32_t h = 0, st = 0;
    palopn_(&h, cover, &kRead, &kOwn, &st, cover_len);
    if (st == 0) {
      const int32_t one = 1;
      palrdr_(&h, &one, &PALREC, &st);
      palcls_(&h);
    }
    double b[4];
    if (st == 0) {
      unite(PALREC.box, box);
    } else {
      boxarc_(cover, b, &st, cover_len);
      if (st == 0) unite(b, box);
    }
    boxlb_(cover, b, &st, cover_len);
    if (st == 0) unite(b, box);
    *status = box[0] > box[2] ? -1 : 0;
  });
}

namespace {

// The four tics nearest a point: (squared distance, record number) slots.
struct Nearest {
  std::array<double, kNearest> distance;
  std::array<int32_t, kNearest> record{};
  Nearest() { distance.fill(qxf::box::kEmpty); }

  // Takes the tic into the slot of the largest distance above d (the later
  // slot on equal distances); a tic as near as a kept one does not displace
  // it.
  void offer(double d, int32_t recno) {
    int best = -1;
    for (int k = 0; k < kNearest; ++k)
      if (distance[k] > d && (best < 0 || distance[k] >= distance[best])) best = k;
    if (best >= 0) {
      distance[best] = d;
      record[best] = recno;
    }
  }
  bool holds(int32_t recno) const {
    return std::find(record.begin(), record.end(), recno) != record.end();
  }
};

[[noreturn]] void fatal(const char *text) {
  const int32_t n = -1;
  fatal_(text, &n, std::strlen(text));
  throw qxb::Fatal("", text);  // not reached: fatal_ ends the call
}

void not_thinned(std::string_view cover) {
  mesrtn_("BOXTIC", 6);
  const int32_t flag = 0, n = -1;
  meschr_(cover.data(), &flag, cover.size());
  const char text[] = "The tics of %1% were left as they were: the thinned tics could not replace them.";
  error_(text, &n, sizeof text - 1);
}

}  // namespace

// boxtic_: the thinned tics go to the alternate TIC table first.  Once all
// are written, its data file is renamed over the coverage's TIC file (the
// two tables have one layout: the alternate one was made with the open
// table as template), so the coverage's TIC table holds the thinned tics
// and is never missing; then the alternate table is erased.  Anything that
// fails before the rename leaves the tics as they were.
void boxtic_(const char *cover, size_t cover_len) {
  qxf::entry([&] {
    const std::string_view c(cover, cover_len);
    double box[4];
    int32_t st = 0;
    boxget_(cover, box, &st, cover_len);
    if (st != 0 || !valid_box(box)) return;

    int32_t h = 0;
    ticopn_(&h, cover, &kUpdate, &kOwn, &st, cover_len);
    if (st != 0) fatal("Cannot Open tic file (BOXCOV).");
    const double gw = (box[2] - box[0]) * kTicGrowth, gh = (box[3] - box[1]) * kTicGrowth;
    const double grown[4] = {box[0] - gw, box[1] - gh, box[2] + gw, box[3] + gh};
    const double cx = (grown[0] + grown[2]) / 2, cy = (grown[1] + grown[3]) / 2;

    Nearest nearest;
    TicRecord t{};
    int32_t recno = 0;
    ticrew_(&h);
    for (;;) {
      ticrd_(&h, &recno, &t, &st);
      if (st != 0) break;
      nearest.offer((t.x - cx) * (t.x - cx) + (t.y - cy) * (t.y - cy), recno);
    }

    const int32_t precision = precision_of(c);
    int32_t alt = 0;
    ticcre_(&alt, cover, &precision, &kAlternate, &h, &st, cover_len);
    if (st != 0) {
      ticcls_(&h);
      fatal("Cannot create tic file (BOXCOV).");
    }
    const int32_t kLength = 3;
    bool written = ticval_(&h, &kLength) == ticval_(&alt, &kLength);
    std::vector<char> bytes(4096);
    ticrew_(&h);
    while (written) {
      ticrd_(&h, &recno, &t, &st);
      if (st != 0) break;
      if (!nearest.holds(recno) && !qxb::is_true(inbox_(grown, &t.x, &t.y))) continue;
      int32_t out = 0, ast = 0;
      ticwt_(&alt, &out, &t, &st);
      if (st == 0) ticgeta_(&h, &recno, bytes.data(), &ast);
      if (st == 0 && ast == 0) ticputa_(&alt, &out, bytes.data(), &ast);
      written = st == 0 && ast == 0;
    }
    ticcls_(&h);
    ticcls_(&alt);

    const int32_t offset = precision == 2 ? 1000 : 0;
    const std::string own = path_of(c, 3 + offset);
    const std::string thinned = path_of(c, 10003 + offset);
    if (written) irenam_(thinned.data(), own.data(), &st, thinned.size(), own.size());
    if (!written || st != 0) {
      ticdel_(cover, &kAlternate, &st, cover_len);
      not_thinned(qxb::trim_field(cover, cover_len));
      return;
    }
    ticdel_(cover, &kAlternate, &st, cover_len);  // its data file is the coverage's now
    // The table's directory record takes the new record count.
    ticopn_(&h, cover, &kUpdate, &kOwn, &st, cover_len);
    if (st == 0) ticcls_(&h);
  });
}

// ---- value-argument twins ---------------------------------------------------------

int32_t boxgetC(const char *cover, double *box) {
  return qxf::twin::result(-1, &boxget_, cover, box, qxf::twin::out);
}
int32_t boxsetC(const char *cover, double *box) {
  return qxf::twin::result(-1, &boxset_, cover, box, qxf::twin::out);
}
int32_t bndgetC(const char *cover, double *box) {
  return qxf::twin::result(-1, &bndget_, cover, box, qxf::twin::out);
}
int32_t boxarcC(const char *cover, double *box) {
  return qxf::twin::result(-1, &boxarc_, cover, box, qxf::twin::out);
}
int32_t boxlbC(const char *cover, double *box) {
  return qxf::twin::result(-1, &boxlb_, cover, box, qxf::twin::out);
}
int32_t boxcovC(const char *cover, double *box) {
  return qxf::twin::result(-1, &boxcov_, cover, box, qxf::twin::out);
}
int32_t boxannC(const char *cover, const char *subclass, double *box) {
  return qxf::twin::result(-1, &boxann_, cover, subclass, box, qxf::twin::out);
}
int32_t boxcpyC(const char *from, const char *to) {
  return qxf::twin::result(-1, &boxcpy_, from, to, qxf::twin::out);
}
int32_t boxpolC(const char *cover, const int32_t *polygon, double *box) {
  return qxf::twin::result(-1, &boxpol_, cover, polygon, box, qxf::twin::out);
}
void boxticC(const char *cover) {
  qxf::twin::run(&boxtic_, cover);
}
