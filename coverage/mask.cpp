// The mask: a coarse raster over a coverage's extent that records which
// cells are occupied, so that the host can ask quickly whether a box
// touches anything placed already (labels, annotation) and where.
//
// State: one mask for the process (extent, cell size, column and row
// counts, two layers of 8,192 words and the layer-2 flag), zero at load.
// Layer 1 marks occupied cells, layer 2 the cells marked a second time by
// mskad2_.  Cell (row, column), both from 1, rows from ymin upwards and
// columns from xmin rightwards, is bit (row - 1) x ncols + column of a
// layer, in the base library's bit-map numbering.
//
// Limits: a layer holds 262,144 cells (8,192 words), and every mask, built
// here or read from an MSK file, has ncols x nrows within that, so every
// bit that a cell range names lies inside the layers.  A cell range is
// computed in floating point and clamped before it becomes an integer: NaN,
// infinite and far-away coordinates give the first or the last cell, never
// a position outside the mask.  Before the first mskrd_ the cell size is 0:
// marking does nothing, every test says free and the extent is the empty
// mask's.
//
// The MSK file is described in doc/mask_files.md.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/bits.h"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxbase/vfile.h"
#include "qxfeat/coverage.h"

namespace {

constexpr int32_t kLayerWords = 8192;             // one layer: 8,192 int32 words
constexpr int32_t kMaxCells = kLayerWords * 32;   // 262,144 cells per layer
constexpr double kCellsInverse = 3.814697265625e-6;  // 1 / 262,144: cell area of a unit extent
constexpr int32_t kHeaderWords = 12;              // extent and cell size (5 doubles), ncols, nrows
constexpr int32_t kBoxWords = 4;                  // a box record's leading four 4-byte floats
constexpr int32_t kVariableKind = 1;              // byte-order kind of a variable-record channel
constexpr int32_t kVfileConstant = 2;             // what vopen_ and vcreat_ take
constexpr int32_t kRead = 1;
constexpr int32_t kReplace = 1;                   // vcreat_ keep: replace a file of the name
constexpr double kNoExtent[4] = {-1, -1, 1, 1};   // the extent when the coverage has none
constexpr double kEmptyLow = -9.9e8;              // mskbxx_ of an empty mask: (-9.9e8, -9.9e8,
constexpr double kEmptyHigh = 9.9e8;              //   9.9e8, 9.9e8)
constexpr char kTempPrefix[] = "MSK";             // the new MSK file beside the old one
constexpr std::size_t kPath = 255;

using Layer = std::array<int32_t, kLayerWords>;

struct Mask {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  double cell = 0;
  int32_t ncols = 0, nrows = 0;
  Layer layer1{}, layer2{};
  bool layer2_defined = false;
};

Mask &mask() {
  static Mask m;
  return m;
}

bool ready(const Mask &m) {
  return m.cell > 0 && m.ncols >= 1 && m.nrows >= 1;
}

int32_t position(const Mask &m, int32_t row, int32_t col) {
  return (row - 1) * m.ncols + col;
}
bool marked(const Layer &l, int32_t pos) {
  return getmap_(l.data(), &kLayerWords, &pos) != 0;
}
void mark(Layer &l, int32_t pos) {
  const int32_t one = 1;
  setmap_(l.data(), &kLayerWords, &pos, &one);
}

// One end of a cell range along an axis of n cells from lo to hi: 1 at or
// below lo (NaN too), n - 1 at or above hi, else the cell holding v (the
// high end) or the one before it (the low end), kept within 1 .. n - 1.  A
// mask of one cell along the axis gives 1.
int32_t cell_of(double v, double lo, double hi, double cell, int32_t n, bool high) {
  const int32_t top = std::max(1, n - 1);
  if (std::isnan(v) || v <= lo) return 1;
  if (v >= hi) return top;
  double c = std::trunc((v - lo) / cell) + (high ? 1 : 0);
  if (!(c < n)) c = top;  // also for a quotient that is not finite
  if (c < 1) c = 1;
  return std::min(static_cast<int32_t>(c), top);
}

struct Range {
  int32_t low_row = 0, low_col = 0, high_row = 0, high_col = 0;
  void order() {
    if (low_row > high_row) std::swap(low_row, high_row);
    if (low_col > high_col) std::swap(low_col, high_col);
  }
};

Range range_of(const Mask &m, const double *box) {
  Range r;
  if (!ready(m)) return r;
  r.high_col = cell_of(box[2], m.xmin, m.xmax, m.cell, m.ncols, true);
  r.low_col = cell_of(box[0], m.xmin, m.xmax, m.cell, m.ncols, false);
  r.high_row = cell_of(box[3], m.ymin, m.ymax, m.cell, m.nrows, true);
  r.low_row = cell_of(box[1], m.ymin, m.ymax, m.cell, m.nrows, false);
  return r;
}

template <class Each>
void each_cell(const Range &r, Each each) {
  for (int32_t row = r.low_row; row <= r.high_row; ++row)
    for (int32_t col = r.low_col; col <= r.high_col; ++col)
      if (!each(row, col)) return;
}

void add_box(Mask &m, const double *box) {
  if (!ready(m)) return;
  Range r = range_of(m, box);
  r.order();
  each_cell(r, [&](int32_t row, int32_t col) {
    mark(m.layer1, position(m, row, col));
    return true;
  });
}

// 2 when a cell of the box is marked (in both layers when both is set),
// else 1.
int32_t test_box(const Mask &m, const double *box, bool both) {
  if (!ready(m)) return 1;
  Range r = range_of(m, box);
  r.order();
  bool found = false;
  each_cell(r, [&](int32_t row, int32_t col) {
    const int32_t pos = position(m, row, col);
    found = marked(m.layer1, pos) && (!both || marked(m.layer2, pos));
    return !found;
  });
  return found ? 2 : 1;
}

std::string path_of(std::string_view cover, int32_t code) {
  char p[kPath];
  aname_(cover.data(), p, &code, cover.size(), sizeof p);
  return std::string(qxb::trim_field(p, sizeof p));
}

// An open variable-record channel, closed when it goes.
class Channel {
 public:
  Channel() = default;
  ~Channel() { close(); }
  Channel(const Channel &) = delete;
  Channel &operator=(const Channel &) = delete;
  int32_t *unit() { return &unit_; }
  void opened() { open_ = true; }
  bool is_open() const { return open_; }
  void close() {
    if (open_) vclose_(&unit_);
    open_ = false;
  }

 private:
  int32_t unit_ = 0;
  bool open_ = false;
};

// Opens path read-only; the stored type code through type.
bool open_file(Channel &ch, const std::string &path, int32_t &type) {
  if (path.empty()) return false;
  int32_t second = 0, st = -1;
  vopen_(ch.unit(), path.data(), &type, &kRead, &kVfileConstant, &second, &st, path.size());
  if (st == 0) ch.opened();
  return st == 0;
}

// Reads the first words (at most count) of the next record into buffer;
// the number read, or -1 when no record is left or a read fails.
int32_t read_next(Channel &ch, void *buffer, int32_t count) {
  int32_t recno = 0, len = 0, st = 0;
  vrd3_(ch.unit(), &recno, &len, &st);
  if (st != 0) return -1;
  const int32_t n = std::clamp(len, 0, count);
  const int32_t first = 1;
  if (n > 0) vrdr4_(ch.unit(), &first, &n, buffer, &st);
  return st == 0 ? n : -1;
}

// Reads one layer from the next record: at most a layer's words, converted
// from the file byte order; false when no record could be read.
bool read_layer(Channel &ch, Layer &layer) {
  const int32_t n = read_next(ch, layer.data(), kLayerWords);
  if (n < 0) return false;
  if (n > 0) swi4tn_(layer.data(), &n, &kVariableKind, ch.unit());
  return true;
}

struct Header {
  double extent[4];
  double cell;
  int32_t ncols, nrows;
};
static_assert(sizeof(Header) == kHeaderWords * 4);

// The mask from an open MSK file; false when its header is not one of a
// mask this system can hold (the layers are then clear again).
bool read_msk(Mask &m, Channel &ch) {
  Header h{};
  vheadr_(ch.unit(), &h, &kHeaderWords);
  const int32_t doubles = 5, ints = 2;
  swd8tn_(&h, &doubles, &kVariableKind, ch.unit());
  swi4tn_(&h.ncols, &ints, &kVariableKind, ch.unit());
  const bool finite = std::all_of(h.extent, h.extent + 4, [](double v) { return std::isfinite(v); });
  if (!finite || !std::isfinite(h.cell) || !(h.cell > 0) || h.ncols < 1 || h.nrows < 1 ||
      static_cast<int64_t>(h.ncols) * h.nrows > kMaxCells)
    return false;
  m.xmin = h.extent[0];
  m.ymin = h.extent[1];
  m.xmax = h.extent[2];
  m.ymax = h.extent[3];
  m.cell = h.cell;
  m.ncols = h.ncols;
  m.nrows = h.nrows;
  if (read_layer(ch, m.layer1)) m.layer2_defined = read_layer(ch, m.layer2);
  else m.layer2_defined = false;
  return true;
}

// Lays the mask over the coverage's best extent (or the unit extent
// around the origin when it has none): square cells, as many as a layer
// holds.  A cell is never smaller than a 262,144th of the longer side, so
// a long thin extent still gets at most a layer's columns or rows.
void lay_over(Mask &m, std::string_view cover) {
  double box[4];
  int32_t st = 0;
  bndget_(cover.data(), box, &st, cover.size());
  double w = box[2] - box[0], h = box[3] - box[1];
  const bool usable = st == 0 && std::isfinite(w) && std::isfinite(h) && w >= 0 && h >= 0 &&
                      std::isfinite(w * h);
  if (!usable) {
    std::copy(kNoExtent, kNoExtent + 4, box);
    m.layer2_defined = false;
    w = box[2] - box[0];
    h = box[3] - box[1];
  }
  if (w * h < 1.0) {
    box[0] -= 1.0;
    box[1] -= 1.0;
    box[2] += 1.0;
    box[3] += 1.0;
    w = box[2] - box[0];
    h = box[3] - box[1];
  }
  m.xmin = box[0];
  m.ymin = box[1];
  m.xmax = box[2];
  m.ymax = box[3];
  m.cell = std::max({std::sqrt(w * h * kCellsInverse), w / kMaxCells, h / kMaxCells});
  m.ncols = std::clamp(static_cast<int32_t>(std::min(w / m.cell, double(kMaxCells))), 1, kMaxCells);
  m.nrows = std::clamp(static_cast<int32_t>(std::min(h / m.cell, double(kMaxCells))), 1,
                       kMaxCells / m.ncols);
  if (static_cast<int64_t>(m.ncols + 1) * m.nrows <= kMaxCells) ++m.ncols;
  if (static_cast<int64_t>(m.nrows + 1) * m.ncols <= kMaxCells) ++m.nrows;
}

// Marks the box at the start of every record of a file of another kind.
void mark_boxes(Mask &m, Channel &ch) {
  for (;;) {
    float v[kBoxWords];
    const int32_t n = read_next(ch, v, kBoxWords);
    if (n < 0) return;
    if (n < kBoxWords) continue;  // too short to begin with a box
    swr4tn_(v, &kBoxWords, &kVariableKind, ch.unit());
    const double box[4] = {v[0], v[1], v[2], v[3]};
    add_box(m, box);
  }
}

// True when nothing is at path, or an MSK file (a variable-record file of
// a type word below 1) that a new mask may replace.
bool replaceable(const std::string &path) {
  int32_t exists = 0;
  vexist_(path.data(), &exists, path.size());
  if (!qxb::is_true(exists)) return true;
  Channel ch;
  int32_t type = 0;
  return open_file(ch, path, type) && type < 1;
}

// A file made beside the target; deleted when it goes unless kept.
class Beside {
 public:
  explicit Beside(std::string path) : path_(std::move(path)) {}
  ~Beside() {
    if (keep_) return;
    int32_t st = 0;
    vdelet_(path_.data(), &st, path_.size());
  }
  Beside(const Beside &) = delete;
  Beside &operator=(const Beside &) = delete;
  const std::string &path() const { return path_; }
  void keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

// Writes the mask as an MSK file at path; the create's or a write's status.
int32_t write_msk(const Mask &m, const std::string &path, int32_t code) {
  Channel ch;
  const int32_t type = -code;
  int32_t st = 0;
  vcreat_(ch.unit(), path.data(), &type, &kVfileConstant, &kReplace, &kVfileConstant,
          &kLayerWords, &st, path.size());
  if (st != 0) return st;
  ch.opened();
  Header h{{m.xmin, m.ymin, m.xmax, m.ymax}, m.cell, m.ncols, m.nrows};
  const int32_t doubles = 5, ints = 2;
  swd8fn_(&h, &doubles, &kVariableKind, ch.unit());
  swi4fn_(&h.ncols, &ints, &kVariableKind, ch.unit());
  vheadw_(ch.unit(), &h, &kHeaderWords);
  int32_t recno = 1;
  for (const Layer *l : {&m.layer1, &m.layer2}) {
    if (l == &m.layer2 && !m.layer2_defined) break;
    Layer words = *l;  // the mask keeps its native words
    swi4fn_(words.data(), &kLayerWords, &kVariableKind, ch.unit());
    vputr_(ch.unit(), &recno, words.data(), &kLayerWords, &st);
    if (st != 0) return st;
    ++recno;
  }
  ch.close();
  return 0;
}

}  // namespace

void mskrd_(const char *cover, const int32_t *code, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    Mask &m = mask();
    m.layer1.fill(0);
    m.layer2.fill(0);
    const std::string_view c(cover, cover_len);
    Channel ch;
    int32_t type = 0;
    const bool opened = open_file(ch, path_of(c, *code), type);
    if (opened && type < 1) {
      if (read_msk(m, ch)) {
        *status = 0;
        return;
      }
      m.layer1.fill(0);
      m.layer2.fill(0);
      ch.close();
      lay_over(m, c);
      *status = -1;
      return;
    }
    lay_over(m, c);
    if (!opened) {
      *status = -1;
      return;
    }
    mark_boxes(m, ch);
    *status = 0;
  });
}

void mskwrt_(const char *cover, const int32_t *code, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    const std::string target = path_of(std::string_view(cover, cover_len), *code);
    if (target.empty() || !replaceable(target)) {
      *status = -1;
      return;
    }
    char name[kPath];
    int32_t st = 0;
    gennam2_(target.data(), kTempPrefix, name, &st, target.size(), sizeof kTempPrefix - 1,
             sizeof name);
    const std::string temp(qxb::trim_field(name, sizeof name));
    if (st != 0 || temp.empty()) {
      *status = st != 0 ? st : -1;
      return;
    }
    Beside file(temp);
    st = write_msk(mask(), temp, *code);
    if (st == 0) vrenam_(temp.data(), target.data(), &st, temp.size(), target.size());
    if (st == 0) file.keep();
    *status = st;
  });
}

void mskadd_(const double *box) {
  qxf::entry([&] { add_box(mask(), box); });
}

void mskad2_(const double *box) {
  qxf::entry([&] {
    Mask &m = mask();
    if (!ready(m)) return;
    Range r = range_of(m, box);
    if (r.low_row > 1) --r.low_row;
    if (r.low_col > 1) --r.low_col;
    if (r.high_row < m.nrows) ++r.high_row;
    if (r.high_col < m.ncols) ++r.high_col;
    r.order();
    each_cell(r, [&](int32_t row, int32_t col) {
      const int32_t pos = position(m, row, col);
      mark(marked(m.layer1, pos) ? m.layer2 : m.layer1, pos);
      return true;
    });
    m.layer2_defined = true;
  });
}

void msktst_(const double *box, int32_t *result) {
  qxf::entry([&] { *result = test_box(mask(), box, false); });
}

void mskts2_(const double *box, int32_t *result) {
  qxf::entry([&] {
    if (!mask().layer2_defined) {
      const char text[] = "Only on layer defined (MSKTS2)";
      const int32_t number = -1;
      fatal_(text, &number, sizeof text - 1);
      return;
    }
    *result = test_box(mask(), box, true);
  });
}

void mskxyc_(const double *box, int32_t *low_row, int32_t *low_col, int32_t *high_row,
             int32_t *high_col) {
  qxf::entry([&] {
    const Range r = range_of(mask(), box);
    *low_row = r.low_row;
    *low_col = r.low_col;
    *high_row = r.high_row;
    *high_col = r.high_col;
  });
}

// The marked cells' extent, grown by one cell; a side whose grown cell
// lies at the mask's edge (or no marked cell) gives the open bound.
void mskbxx_(double *box) {
  qxf::entry([&] {
    const Mask &m = mask();
    int32_t low_row = m.nrows, low_col = m.ncols, high_row = 0, high_col = 0;
    for (int32_t row = 1; row < m.nrows; ++row)
      for (int32_t col = 1; col < m.ncols; ++col) {
        if (!marked(m.layer1, position(m, row, col))) continue;
        low_row = std::min(low_row, row);
        low_col = std::min(low_col, col);
        high_row = std::max(high_row, row);
        high_col = std::max(high_col, col);
      }
    --low_row;
    --low_col;
    ++high_row;
    ++high_col;
    const auto inner = [](int32_t v, int32_t n) { return 1 < v && v < n - 1; };
    box[0] = inner(low_col, m.ncols) ? m.cell * (low_col - 1) + m.xmin : kEmptyLow;
    box[1] = inner(low_row, m.nrows) ? m.cell * (low_row - 1) + m.ymin : kEmptyLow;
    box[2] = inner(high_col, m.ncols) ? m.cell * (high_col - 1) + m.xmin : kEmptyHigh;
    box[3] = inner(high_row, m.nrows) ? m.cell * (high_row - 1) + m.ymin : kEmptyHigh;
  });
}

void msksiz_(double *area) {
  qxf::entry([&] {
    const Mask &m = mask();
    double sum = 0;
    int32_t pos = 0;  // nxtmap_ gives the set positions above pos, from 1 on
    while ((pos = nxtmap_(m.layer1.data(), &kLayerWords, &pos)) != 0) sum += m.cell * m.cell;
    *area = sum;
  });
}

double valmskd_(const int32_t *code) {
  return qxf::entry(0.0, [&] {
    const Mask &m = mask();
    switch (*code) {
      case 1: return m.xmin;
      case 2: return m.ymin;
      case 3: return m.xmax;
      case 4: return m.ymax;
      case 5: return m.cell;
      default: return 0.0;
    }
  });
}

int32_t valmski_(const int32_t *code) {
  return qxf::entry(int32_t{0}, [&] {
    const Mask &m = mask();
    switch (*code) {
      case 1: return m.ncols;
      case 2: return m.nrows;
      case 3: return kLayerWords;
      default: return int32_t{0};
    }
  });
}

int32_t valmsk_(const int32_t *i) {
  return qxf::entry(int32_t{0}, [&] {
    if (*i < 1 || *i > kLayerWords) return int32_t{0};
    return mask().layer1[static_cast<std::size_t>(*i - 1)];
  });
}

int32_t mskrdC(const char *cover, int32_t code) {
  return qxf::twin::result(-1, &mskrd_, cover, code, qxf::twin::out);
}

int32_t mskwrtC(const char *cover, int32_t code) {
  return qxf::twin::result(-1, &mskwrt_, cover, code, qxf::twin::out);
}

void mskaddC(const double *box) {
  qxf::twin::run(&mskadd_, box);
}
void mskad2C(const double *box) {
  qxf::twin::run(&mskad2_, box);
}

int32_t msktstC(const double *box) {
  return qxf::twin::result(1, &msktst_, box, qxf::twin::Out{1});
}

int32_t mskts2C(const double *box) {
  return qxf::twin::result(1, &mskts2_, box, qxf::twin::Out{1});
}

double msksizC(void) {
  return qxf::twin::result(0.0, &msksiz_, qxf::twin::Out{0.0});
}

void mskxycC(const double *box, int32_t *low_row, int32_t *low_col, int32_t *high_row,
             int32_t *high_col) {
  qxf::twin::run(&mskxyc_, box, low_row, low_col, high_row, high_col);
}
