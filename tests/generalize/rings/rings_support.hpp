// Test support of the generalisation ring routines: point lists made from
// coordinates (with extra words per item when asked) and read back,
// coordinate arrays written as lists of points, and the ARC file and
// variable-record files that polygon rings are read from.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "qxbase/byteorder.h"
#include "qxbase/memory.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"
#include "support/qxtest.hpp"

namespace gentest {

struct Pt {
  double x, y;
  bool operator==(const Pt &) const = default;
};

inline std::vector<double> flat(const std::vector<Pt> &pts) {
  std::vector<double> xy;
  for (const Pt &p : pts) {
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  return xy;
}

inline std::vector<Pt> points(const double *xy, int32_t n) {
  std::vector<Pt> out;
  for (int32_t k = 0; k < n; ++k) out.push_back({xy[2 * k], xy[2 * k + 1]});
  return out;
}

// A memory list of items of `words` words; point i is stored with its x, y
// and, beyond them, the words i * 100 + w (w from 4), so that moves of
// whole items show.
class List {
 public:
  explicit List(int32_t words = 4) : words_(words) {
    int32_t st = 0;
    memcre_(&handle_, &words_, &st);
    EXPECT_EQ(st, 0);
  }
  List(const std::vector<Pt> &pts, int32_t words) : List(words) {
    for (std::size_t i = 0; i < pts.size(); ++i) put(static_cast<int32_t>(i + 1), pts[i], i + 1);
  }
  ~List() { memdel_(&handle_); }
  List(const List &) = delete;
  List &operator=(const List &) = delete;

  const int32_t *handle() const { return &handle_; }

  void put(int32_t i, Pt p, std::size_t marker) {
    std::vector<int32_t> item(words_, 0);
    std::memcpy(item.data(), &p.x, 8);
    std::memcpy(item.data() + 2, &p.y, 8);
    for (int32_t w = 4; w < words_; ++w) item[w] = static_cast<int32_t>(marker * 100 + w);
    memput_(&handle_, &i, item.data());
  }
  std::vector<int32_t> item(int32_t i) const {
    std::vector<int32_t> item(words_, 0);
    int32_t st = 0;
    memget_(&handle_, &i, item.data(), &st);
    EXPECT_EQ(st, 0) << "item " << i;
    return item;
  }
  Pt point(int32_t i) const {
    const auto it = item(i);
    Pt p;
    std::memcpy(&p.x, it.data(), 8);
    std::memcpy(&p.y, it.data() + 2, 8);
    return p;
  }
  int32_t tag(int32_t i) const { return item(i)[4]; }
  int32_t count() const {
    int32_t n = 0;
    memrecs_(&handle_, &n);
    return n;
  }
  std::vector<Pt> all() const {
    std::vector<Pt> out;
    for (int32_t i = 1; i <= count(); ++i) out.push_back(point(i));
    return out;
  }

 private:
  int32_t words_;
  int32_t handle_ = 0;
};

// An ARC file of the arcs (numbered from 1), open for reading.
inline int32_t write_arcs(const std::string &path, const std::vector<std::vector<Pt>> &arcs) {
  const int32_t keep = 1, by_path_double = 4;
  int32_t h = 0, st = 0;
  arccre_(&h, path.data(), &keep, &by_path_double, &st, path.size());
  EXPECT_EQ(st, 0);
  for (const auto &arc : arcs) {
    std::vector<double> rec(3 + 2 * arc.size(), 0.0);
    const int32_t header[6] = {0, 0, 0, 0, 0, int32_t(arc.size())};
    std::memcpy(rec.data(), header, sizeof header);
    for (std::size_t k = 0; k < arc.size(); ++k) {
      rec[3 + 2 * k] = arc[k].x;
      rec[4 + 2 * k] = arc[k].y;
    }
    int32_t n = 0;
    arcwt_(&h, &n, rec.data());
  }
  return h;
}

// A variable-record file of int32 records (numbered from 1) in the file's
// byte order, open.
inline int32_t write_records(const std::string &path,
                             const std::vector<std::vector<int32_t>> &records) {
  const int32_t type = 1, access = 2, keep = 1, constant = 0, fixed = 0;
  int32_t ch = 0, st = 0;
  vcreat_(&ch, path.data(), &type, &access, &keep, &constant, &fixed, &st, path.size());
  EXPECT_EQ(st, 0);
  for (std::vector<int32_t> words : records) {
    const int32_t len = int32_t(words.size()), kind = 1;
    swi4fn_(words.data(), &len, &kind, &ch);
    int32_t r = 0;
    vwrite_(&ch, &r, words.data(), &len);
  }
  return ch;
}

}  // namespace gentest
