// The one-coverage host routines: a current coverage for the process, whose
// lines, label points, centroids and annotation texts the host reads and
// writes record by record without holding feature handles, and whose box
// (and, when it has none, four tics) the close writes.
//
// State: one current coverage (its path, the annotation subclass, the box
// gathered from its BND file and from every line vertex and label point
// written, the ARC, LAB, CNT and annotation handles, the mode, the tics and
// centroids flags and the label counter).  A family's handle is 0 until its
// file is first used, -1 once it could be neither opened nor created (every
// later call of that family then returns at once), else the feature handle.
// The close closes the files it holds and keeps the handle numbers for
// covinf_; until the next covopn_ or covcre_ those families return at once
// like a -1 handle, so a closed handle that another caller may have taken
// since is never used.
//
// Limits: an ARC record written here holds at most 500 vertices (longer
// lines go as several records sharing their end vertices); an annotation
// takes at most 500 of the caller's points (501 stored, point 1 a copy of
// point 2).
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
#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"

namespace {

namespace ann = qxf::ff::ann;

constexpr int32_t kMaxVertices = 500;       // vertices of an ARC record written here
constexpr int32_t kMaxTextPoints = 500;     // caller's annotation points taken
constexpr int32_t kArcHeaderWords = 6;      // user id, two nodes, two polygons, n
constexpr int32_t kUpdate = 2;              // open mode of first use
constexpr int32_t kRead = 1;
constexpr int32_t kOwn = 1;                 // file variant 1: the coverage's file
constexpr int32_t kReplace = 1;             // create mode of first use
constexpr int32_t kModeCreated = 1;         // covinf_ 4 after covcre_
constexpr int32_t kModeOpened = 2;          // and after covopn_
constexpr int32_t kTicsNeeded = 4;          // tics that make the tics present
constexpr int32_t kCentroidsClosed = -9;    // getcnt_ without centroids
constexpr int32_t kNoLabel = 0;             // getcnt_ id of a centroid without labels
constexpr double kPi = 3.1415926535898;     // gettxt_'s angle
constexpr double kTwoPi = 6.2831853071796;
constexpr double kDegree = static_cast<double>(57.29578f);  // puttxt_: degrees per radian
constexpr int16_t kWholeText = 1;           // the first piece code of a new annotation

// One feature-class file of the current coverage.
struct File {
  int32_t handle = 0;  // 0 not used yet, -1 neither opened nor created
  bool open = false;   // held by this state (closed by covcls_)
  void reset() {
    handle = 0;
    open = false;
  }
};

struct LabRecord {
  int32_t id = 0, second = 0;
  double x = 0, y = 0;
  double box[4] = {0, 0, 0, 0};
};
static_assert(sizeof(LabRecord) == 56);

struct TicRecord {
  double x, y;
  int32_t id, pad;
};

struct State {
  std::string cover;
  std::string subclass;
  double box[4] = {0, 0, 0, 0};
  File arc, lab, cnt, ann;
  int32_t mode = 0;
  bool tics = false;
  bool centroids = false;
  int32_t label_counter = 0;
  int32_t arc_read = 0;              // number of the ARC record read last
  int32_t arc_own = -1;              // 1 our ARC file, 0 a provider's, -1 not known yet
  std::vector<double> arc_record;    // getlin_/putlin_ work record
  std::vector<int32_t> cnt_record;   // getcnt_ work record, sized by the CNT file
  std::unique_ptr<ann::Record> ann_record = std::make_unique<ann::Record>();
};

State &state() {
  static State &s = qxb::lasting<State>();
  return s;
}

void widen(double *box, double x, double y) {
  box[0] = std::min(box[0], x);
  box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x);
  box[3] = std::max(box[3], y);
}

bool valid(const double *b) {
  return b[2] >= b[0] && b[3] >= b[1];  // false for a NaN bound too
}

void start(State &s, std::string_view cover, int32_t mode) {
  s.arc.reset();
  s.lab.reset();
  s.ann.reset();
  s.subclass.clear();
  s.cover = std::string(qxb::trim_field(cover.data(), cover.size()));
  s.label_counter = 0;
  s.arc_read = 0;
  s.arc_own = -1;
  s.mode = mode;
}

// The families' open, create and the text of their creation failure.
struct Family {
  void (*open)(int32_t *, const char *, const int32_t *, const int32_t *, int32_t *, size_t);
  void (*create)(int32_t *, const char *, const int32_t *, const int32_t *, int32_t *, size_t);
  const char *cannot_create;
};
constexpr Family kArcFamily{arcopn_, arccre_, "Cannot create ARC for %1%"};
constexpr Family kLabFamily{labopn_, labcre_, "Cannot create LAB for %1%"};

void cannot_create(const char *tag, const char *text, const State &s, bool with_subclass) {
  mesrtn_(tag, std::strlen(tag));
  const int32_t flag = 0, number = -1;
  meschr_(s.cover.data(), &flag, s.cover.size());
  if (with_subclass) meschr_(s.subclass.data(), &flag, s.subclass.size());
  nonftl_(text, &number, std::strlen(text));
}

// Makes the family's file ready on first use: opened for update, else
// created; false (the handle then -1) when neither works, or when the file
// is a closed or failed one.  The open's or create's status goes to status.
bool ready(State &s, File &f, const Family &family, const char *tag, int32_t &status) {
  if (f.handle == 0) {
    family.open(&f.handle, s.cover.data(), &kUpdate, &kOwn, &status, s.cover.size());
    if (status != 0) family.create(&f.handle, s.cover.data(), &kReplace, &kOwn, &status, s.cover.size());
    if (status != 0) {
      f.handle = -1;
      cannot_create(tag, family.cannot_create, s, false);
      return false;
    }
    f.open = true;
  }
  return f.open;
}

bool ready_ann(State &s, const char *tag, int32_t &status) {
  File &f = s.ann;
  if (f.handle == 0) {
    const std::string_view sub = s.subclass;
    annopn_(&f.handle, s.cover.data(), sub.data(), &kUpdate, &kOwn, &status, s.cover.size(),
            sub.size());
    if (status != 0)
      anncre_(&f.handle, s.cover.data(), sub.data(), &kReplace, &kOwn, &status, s.cover.size(),
              sub.size());
    if (status != 0) {
      f.handle = -1;
      cannot_create(tag, "Cannot create TXT for %2% of %1%", s, true);
      return false;
    }
    f.open = true;
  }
  return f.open;
}

void close_file(File &f, void (*close)(const int32_t *)) {
  if (f.open && f.handle > 0) close(&f.handle);
  f.open = false;
}

// Reads the next ARC record after the one read last into the work record,
// sized from the stored vertex count first so that an arc of any length is
// read whole; the reader's status.
int32_t read_next_arc(State &s) {
  int32_t count = 0;
  arcrec_(&s.arc.handle, &count);
  // A handle a provider serves has no stored lengths of ours: its records
  // come through the sequential reader below.  Asked once per file.
  if (s.arc_own < 0 && count >= 1)
    s.arc_own = qxf::ff::arc_vertex_count(&s.arc.handle, count) >= 0 ? 1 : 0;
  for (int32_t n = s.arc_read + 1; s.arc_own != 0 && n <= count; ++n) {
    const int32_t vertices = qxf::ff::arc_vertex_count(&s.arc.handle, n);
    if (vertices < 0) continue;  // no record of that number
    s.arc_record.resize(static_cast<std::size_t>(kArcHeaderWords / 2 + 2 * vertices + 1));
    int32_t st = 0;
    arcrdr_(&s.arc.handle, &n, s.arc_record.data(), &st);
    if (st == 0) s.arc_read = n;
    return st;
  }
  // Past the last record: the sequential reader says how it ends.
  s.arc_record.resize(kArcHeaderWords / 2 + 2 * kMaxVertices);
  int32_t recno = 0, st = 0;
  arcrd_(&s.arc.handle, &recno, s.arc_record.data(), &st);
  if (st == 0) s.arc_read = recno;
  return st;
}

int32_t arc_word(const State &s, int k) {
  int32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const char *>(s.arc_record.data()) + 4 * k, sizeof v);
  return v;
}

}  // namespace

void covopn_(const char *cover, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    int32_t exists = 0;
    cexist_(cover, &exists, cover_len);
    if (!qxb::is_true(exists)) {
      *status = -1;
      return;
    }
    State &s = state();
    start(s, {cover, cover_len}, kModeOpened);
    int32_t st = 0;
    boxget_(s.cover.data(), s.box, &st, s.cover.size());
    if (st != 0) boxemp_(s.box);
    int32_t h = 0;
    ticopn_(&h, s.cover.data(), &kRead, &kOwn, &st, s.cover.size());
    s.tics = false;
    if (st == 0) {
      int32_t read = 0;
      for (; read < kTicsNeeded; ++read) {
        TicRecord t{};
        int32_t recno = 0;
        ticrd_(&h, &recno, &t, &st);
        if (st != 0) break;
      }
      s.tics = read == kTicsNeeded;
      ticcls_(&h);
    }
    s.cnt.reset();
    cntopn_(&s.cnt.handle, s.cover.data(), &kRead, &kOwn, &st, s.cover.size());
    s.centroids = st == 0;
    s.cnt.open = s.centroids;
    if (!s.centroids) s.cnt.handle = 0;
    s.cnt_record.clear();
    *status = 0;
  });
}

void covcre_(const char *cover, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    State &s = state();
    start(s, {cover, cover_len}, kModeCreated);
    boxemp_(s.box);
    s.tics = false;
    s.centroids = false;
    s.cnt.open = false;
    *status = 0;
  });
}

void covcls_(const char *cover, size_t cover_len) {
  qxf::entry([&] {
    State &s = state();
    close_file(s.arc, arccls_);
    close_file(s.lab, labcls_);
    close_file(s.ann, anncls_);
    if (s.centroids) close_file(s.cnt, cntcls_);
    s.centroids = false;
    s.label_counter = 0;
    if (!s.tics) {
      int32_t h = 0, st = 0;
      ticopn_(&h, cover, &kUpdate, &kOwn, &st, cover_len);
      if (st == 0) {
        if (valid(s.box)) {
          const std::array<TicRecord, 4> corners{{{s.box[2], s.box[1], 1, 0},
                                                  {s.box[2], s.box[3], 4, 0},
                                                  {s.box[0], s.box[1], 2, 0},
                                                  {s.box[0], s.box[3], 3, 0}}};
          for (const TicRecord &t : corners) {
            int32_t recno = 0;
            ticwt_(&h, &recno, &t, &st);
          }
        }
        ticcls_(&h);
      }
    }
    int32_t st = 0;
    boxset_(cover, s.box, &st, cover_len);
  });
}

void covcla_(const char *subclass, size_t subclass_len) {
  qxf::entry([&] {
    State &s = state();
    const std::string_view next = qxb::trim_field(subclass, subclass_len);
    if (next != s.subclass && s.ann.handle > 0) {
      close_file(s.ann, anncls_);
      s.ann.handle = 0;
    }
    s.subclass = std::string(next);
  });
}

int32_t covinf_(const int32_t *code) {
  return qxf::entry(int32_t{0}, [&] {
    const State &s = state();
    switch (*code) {
      case 1: return s.arc.handle;
      case 2: return s.lab.handle;
      case 3: return s.cnt.handle;
      case 4: return s.mode;
      case 5: return s.ann.handle;
      default: {
        const char text[] = "Illegal KVAL code (COVINF).";
        const int32_t number = -1;
        fatal_(text, &number, sizeof text - 1);
        return int32_t{0};
      }
    }
  });
}

void covsetqtics_(const int32_t *flag) {
  qxf::entry([&] { state().tics = qxb::is_true(*flag); });
}

void getlin_(int32_t *id, int32_t *n, double *xy, int32_t *status) {
  qxf::entry([&] {
    State &s = state();
    if (!ready(s, s.arc, kArcFamily, "GETLIN", *status)) return;
    const int32_t st = read_next_arc(s);
    if (st != 0) {
      *status = st;
      return;
    }
    *id = arc_word(s, 0);
    const int32_t count = std::max(arc_word(s, 5), 0);
    *n = count;
    std::copy_n(s.arc_record.data() + kArcHeaderWords / 2, 2 * static_cast<std::size_t>(count), xy);
    *status = 0;
  });
}

void putlin_(const int32_t *id, const int32_t *n, const double *xy) {
  qxf::entry([&] {
    State &s = state();
    int32_t st = 0;
    if (!ready(s, s.arc, kArcFamily, "PUTLIN", st)) return;
    const int32_t total = *n;
    for (int32_t k = 0; k < total; ++k) widen(s.box, xy[2 * k], xy[2 * k + 1]);
    s.arc_record.resize(kArcHeaderWords / 2 + 2 * kMaxVertices);
    // Records of vertices first .. first + count - 1 (from 0), each after the
    // first starting at the last vertex of the one before.
    for (int32_t first = 0; first < total;) {
      const int32_t count = std::min(total - first, kMaxVertices);
      const int32_t head[kArcHeaderWords] = {*id, 0, 0, 0, 0, count};
      std::memcpy(s.arc_record.data(), head, sizeof head);
      std::copy_n(xy + 2 * first, 2 * count, s.arc_record.data() + kArcHeaderWords / 2);
      int32_t recno = 0;
      arcwt_(&s.arc.handle, &recno, s.arc_record.data());
      if (first + count >= total) break;
      first += count - 1;
    }
  });
}

void getpnt_(int32_t *id, double *xy, int32_t *status) {
  qxf::entry([&] {
    State &s = state();
    if (!ready(s, s.lab, kLabFamily, "GETPNT", *status)) return;
    ++s.label_counter;
    LabRecord r;
    labrdr_(&s.lab.handle, &s.label_counter, &r, status);
    if (*status != 0) return;
    *id = r.id;
    xy[0] = r.x;
    xy[1] = r.y;
  });
}

void putlab_(const int32_t *id, const int32_t *second, const double *xy, const double *box2,
             const double *box1) {
  qxf::entry([&] {
    State &s = state();
    int32_t st = 0;
    if (!ready(s, s.lab, kLabFamily, "PUTLAB", st)) return;
    LabRecord r;
    r.id = *id;
    r.second = *second;
    r.x = xy[0];
    r.y = xy[1];
    r.box[0] = *box1;
    r.box[1] = *box2;
    widen(s.box, r.x, r.y);
    ++s.label_counter;
    int32_t count = 0;
    labrec_(&s.lab.handle, &count);
    const int32_t recno = count + 1;
    labwtr_(&s.lab.handle, &recno, &r);
  });
}

void putpnt_(const int32_t *id, const double *xy) {
  qxf::entry([&] {
    const int32_t none = 0;
    const double box2 = 0.0, box1 = 1.0;  // the placeholder box (1, 0, 0, 0)
    putlab_(id, &none, xy, &box2, &box1);
  });
}

void getcnt_(int32_t *id, double *xy, int32_t *status) {
  qxf::entry([&] {
    State &s = state();
    if (!s.centroids || !s.cnt.open) {
      *status = kCentroidsClosed;
      return;
    }
    if (s.cnt_record.empty()) {
      // Any record of the file fits in the file's words and the widening
      // of x and y.
      int32_t words = 0;
      cntsiz_(&s.cnt.handle, &words);
      s.cnt_record.assign(static_cast<std::size_t>(std::max(words, 0)) + 8, 0);
    }
    int32_t recno = 0, st = 0;
    cntrd_(&s.cnt.handle, &recno, s.cnt_record.data(), &st);
    if (st != 0) {
      *status = st;
      return;
    }
    double point[2];
    std::memcpy(point, s.cnt_record.data(), sizeof point);
    const int32_t labels = s.cnt_record[4];
    if (labels <= 0) {
      *id = kNoLabel;
      xy[0] = xy[1] = 0.0;
      *status = 0;
      return;
    }
    st = 0;
    if (!ready(s, s.lab, kLabFamily, "GETCNT", st)) {
      *status = -1;
      return;
    }
    LabRecord r;
    const int32_t first = s.cnt_record[5];
    labrdr_(&s.lab.handle, &first, &r, &st);
    if (st != 0) {
      *status = st;
      return;
    }
    *id = r.id;
    xy[0] = point[0];
    xy[1] = point[1];
    *status = 0;
  });
}

void gettxt_(int32_t *id, int32_t *text_length, char *text, int32_t *n, double *x, double *y,
             int32_t *word4, double *angle, double *height, float *word3, int32_t *word2,
             int32_t *status, size_t text_len) {
  qxf::entry([&] {
    *status = -1;
    State &s = state();
    int32_t st = 0;
    if (!ready_ann(s, "GETTXT", st)) return;
    ann::Record &r = *s.ann_record;
    int32_t recno = 0;
    annrd_(&s.ann.handle, &recno, &r, &st);
    if (st != 0) {
      *status = st;
      return;
    }
    *id = r.head.word1;
    *word2 = r.head.word2;
    *word3 = r.head.word3;
    *word4 = r.head.word4;
    *height = r.head.height;
    *text_length = r.head.text_length;
    const int32_t chars = std::clamp(r.head.text_length, 0, ann::kMaxText);
    qxb::put_field(text, text_len, std::string_view(r.text, static_cast<std::size_t>(chars)));
    const int32_t points = std::clamp(r.head.points, 0, ann::kMaxPoints);
    *n = points;
    for (int32_t k = 0; k < points; ++k) {
      x[k] = r.line[2 * k];
      y[k] = r.line[2 * k + 1];
    }
    double a = 0;
    if (points >= 1) {
      const double dx = r.line[2 * (points - 1)] - r.line[0];
      const double dy = r.line[2 * (points - 1) + 1] - r.line[1];
      if (dx != 0 || dy != 0) {
        a = std::atan2(std::fabs(dy), std::fabs(dx));
        if (dx < 0) a = kPi - a;
        if (dy < 0) a = kTwoPi - a;
      }
    }
    *angle = a;
    *status = 0;
  });
}

void puttxt_(const int32_t *id, const int32_t *text_length, const char *text, const int32_t *n,
             const double *x, const double *y, const int32_t *word4, const double *angle,
             const double *height, const float *word3, const int32_t *word2, size_t text_len) {
  qxf::entry([&] {
    if (*word2 == 0 || *n <= 0) return;
    const std::size_t chars = std::min({static_cast<std::size_t>(std::max(*text_length, 0)),
                                        text_len, static_cast<std::size_t>(ann::kMaxText)});
    const std::string_view t(text, chars);
    if (t.find_first_not_of(' ') == std::string_view::npos) return;
    State &s = state();
    int32_t st = 0;
    if (!ready_ann(s, "PUTTXT", st)) return;
    ann::Record &r = *s.ann_record;
    std::memset(&r, 0, sizeof r);
    int32_t stored = 0;
    const auto put = [&](int32_t k, double px, double py) {  // point k from 1
      r.line[2 * (k - 1)] = px;
      r.line[2 * (k - 1) + 1] = py;
    };
    if (*n != 1) {
      const int32_t taken = std::min(*n, kMaxTextPoints);
      for (int32_t k = 0; k < taken; ++k) put(k + 2, x[k], y[k]);
      stored = taken + 1;
    } else if (*angle == 0) {
      put(2, x[0], y[0]);
      stored = 2;
    } else {
      const double a = *angle / kDegree;
      const double reach = *height * *text_length;
      put(2, x[0], y[0]);
      put(3, x[0] + std::cos(a) * reach, y[0] + std::sin(a) * reach);
      stored = 3;
    }
    put(1, r.line[2], r.line[3]);
    r.head.word1 = *id;
    r.head.word2 = *word2;
    r.head.word3 = *word3;
    r.head.word4 = *word4;
    r.head.points = stored;
    r.head.text_length = static_cast<int32_t>(t.size());
    r.head.codes[0] = kWholeText;
    r.head.height = *height;
    std::memcpy(r.text, t.data(), t.size());
    int32_t recno = 0;
    annwt_(&s.ann.handle, &recno, &r);
  });
}
