// Shared helpers of the shapefile tests: coverage records, short forms of
// the unit and geometry calls, raw record files and file bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/vfile.h"
#include "qxfeat/exchange.h"
#include "support/files.hpp"
#include "support/qxtest.hpp"

namespace shptest {

using qxtest::Bytes;
using qxtest::read_bytes;
using qxtest::write_bytes;
using Points = std::vector<std::pair<double, double>>;

constexpr double kEmpty = 9989999616.0;
constexpr int kArcWords = 2006;

inline double le_double(const Bytes &b, std::size_t at) {
  double d;
  std::memcpy(&d, b.data() + at, 8);
  return d;
}

// An ARC record of the points (user id 0, nodes and polygons 0).
inline std::vector<int32_t> arc(const Points &pts) {
  std::vector<int32_t> w(6 + pts.size() * 4, 0);
  w[5] = static_cast<int32_t>(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    std::memcpy(w.data() + 6 + i * 4, &pts[i].first, 8);
    std::memcpy(w.data() + 8 + i * 4, &pts[i].second, 8);
  }
  return w;
}

// A LAB record at (x, y).
inline std::vector<int32_t> lab(double x, double y) {
  std::vector<int32_t> w(14, 0);
  std::memcpy(w.data() + 2, &x, 8);
  std::memcpy(w.data() + 4, &y, 8);
  return w;
}

// n points along a line, all distinct.
inline Points line(int n, double x0 = 0, double y0 = 0) {
  Points p;
  for (int i = 0; i < n; ++i) p.emplace_back(x0 + i, y0 + 0.5 * i);
  return p;
}

// A closed ring of n points (the last repeats the first).
inline Points ring(int n, double cx = 0, double cy = 0, double r = 10) {
  Points p;
  for (int i = 0; i < n - 1; ++i) {
    const double a = -6.283185307179586 * i / (n - 1);  // clockwise: an outer ring
    p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  p.push_back(p.front());
  return p;
}

// A piece or point read back.
struct Piece {
  int32_t count = 0;
  int32_t user = 0, right = 0;
  Points pts;
};

inline Piece arc_piece(const std::vector<int32_t> &w, int32_t count) {
  Piece p;
  p.count = count;
  p.user = w[0];
  p.right = w[4];
  for (int32_t i = 0; i < w[5]; ++i) {
    double x, y;
    std::memcpy(&x, w.data() + 6 + i * 4, 8);
    std::memcpy(&y, w.data() + 8 + i * 4, 8);
    p.pts.emplace_back(x, y);
  }
  return p;
}

inline int32_t create(const std::string &path, int32_t type, int32_t *status) {
  int32_t unit = 0, a = 0;
  shpcre_(&unit, path.data(), &type, &a, &a, &a, status, path.size());
  return unit;
}

struct Opened {
  int32_t unit = 0, type = 0, fields = 0, status = 0;
  double extent[4] = {};
  std::vector<char> names = std::vector<char>(255 * 16, 'x');
  std::vector<int32_t> desc = std::vector<int32_t>(255 * 5, 7);
  std::string name(int i) const {
    std::string s(names.data() + i * 16, 16);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

inline Opened open(const std::string &path, int32_t mode = 1) {
  Opened o;
  shpopn_(&o.unit, path.data(), &mode, &o.type, o.extent, &o.fields, o.names.data(), o.desc.data(),
          &o.status, path.size(), 16);
  return o;
}

inline int32_t put(int32_t unit, int32_t type, int32_t &part, const std::vector<int32_t> &rec) {
  int32_t st = 0;
  shpputgeo_(&unit, &type, &part, rec.data(), &st);
  return st;
}

inline int32_t write(int32_t unit) {
  int32_t st = 0;
  shpwrtgeo_(&unit, &st);
  return st;
}

struct Seek {
  int32_t record = 0, count = 0, status = 0;
  double box[4] = {-1, -1, -1, -1};
};

inline Seek seek(int32_t unit, int32_t record) {
  Seek s;
  s.record = record;
  shpseek_(&unit, &s.record, s.box, &s.count, &s.status);
  return s;
}

// Every piece of the record positioned on, read with shpgetgeo_.
inline std::vector<Piece> pieces(int32_t unit, int32_t count) {
  std::vector<Piece> out;
  std::vector<int32_t> w(kArcWords + 8, 0);
  for (int32_t i = 0; i < count; ++i) {
    int32_t type = 0, c = 0, st = 0;
    shpgetgeo_(&unit, &type, &c, w.data(), &st);
    if (st != 0) break;
    out.push_back(arc_piece(w, c));
  }
  return out;
}

// Writes a raw shapefile through the variable-record layer: header
// (version 1000, type, box 0) and the given records' words.
inline void raw_shapefile(const std::string &path, int32_t type,
                          const std::vector<std::vector<int32_t>> &records) {
  int32_t ch = 0, st = 0;
  const int32_t code = 0, access = 1, keep = 1, constant = 2, fixed = 0;
  vcreat_(&ch, path.data(), &code, &access, &keep, &constant, &fixed, &st, path.size());
  std::vector<int32_t> h(10, 0);
  h[0] = 1000;
  h[1] = type;
  const int32_t ten = 10;
  vheadw_(&ch, h.data(), &ten);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const int32_t n = static_cast<int32_t>(i + 1), len = static_cast<int32_t>(records[i].size());
    vwritr_(&ch, &n, records[i].data(), &len);
  }
  vclose_(&ch);
}

// The words of a polyline or polygon record.
inline std::vector<int32_t> lines_record(int32_t type, const std::vector<int32_t> &starts,
                                         const Points &pts) {
  std::vector<int32_t> w(11 + starts.size() + 4 * pts.size(), 0);
  w[0] = type;
  w[9] = static_cast<int32_t>(starts.size());
  w[10] = static_cast<int32_t>(pts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) w[11 + i] = starts[i];
  for (std::size_t i = 0; i < pts.size(); ++i) {
    std::memcpy(w.data() + 11 + starts.size() + 4 * i, &pts[i].first, 8);
    std::memcpy(w.data() + 13 + starts.size() + 4 * i, &pts[i].second, 8);
  }
  return w;
}

// Base fixture of the shapefile tests: the shapefile routines started, and
// both units closed at the end.
class ShapeTest : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    shpini_();
  }
  void TearDown() override {
    close_units();
    qxtest::Test::TearDown();
  }
  static void close_units() {
    for (int32_t u = 1; u <= 2; ++u) shpcls_(&u);
  }
};

}  // namespace shptest
