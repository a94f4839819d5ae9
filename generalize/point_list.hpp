// Points held in qxbase memory lists, as the polygon join and its helpers
// keep their rings: each item begins with x and y as two 8-byte floats, a
// tagged point list's item has an int32 tag after them, and the list's
// creator may give the items further words of its own.
//
// A PointList reads and writes whole items of the size the list was made
// with (memwds_), so the extra words move with a point that is moved and
// are 0 in a point made from coordinates.  Its item buffer is never shorter
// than x, y and a tag, so a list made with shorter items still reads as
// zeros beyond its words.  Statuses of the item reads are passed to the
// caller's variable (or a local one) and not examined, as the routines
// above it expect: an index beyond the list leaves the buffer as it was.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "qxbase/memory.h"

namespace qxf::gen {

struct Point {
  double x = 0.0, y = 0.0;
};

class PointList {
 public:
  static constexpr int32_t kPointWords = 4;   // x, y as two 8-byte floats
  static constexpr int32_t kTaggedWords = 5;  // x, y and the int32 tag

  explicit PointList(const int32_t *handle, int32_t *status = nullptr)
      : handle_(*handle), status_(status ? status : &own_status_) {
    int32_t words = -1;
    memwds_(handle, &words);
    words_ = words > 0 ? words : kTaggedWords;
    item_.assign(static_cast<std::size_t>(std::max(words_, kTaggedWords)), 0);
  }

  int32_t item_words() const { return words_; }

  // Item i into the item buffer (left as it was when i is not in the list).
  const std::vector<int32_t> &fetch(int32_t i) {
    memget_(&handle_, &i, item_.data(), status_);
    return item_;
  }
  Point point(int32_t i) {
    fetch(i);
    return point_of(item_);
  }
  int32_t tag(int32_t i) {
    fetch(i);
    int32_t t;
    std::memcpy(&t, item_.data() + kPointWords, sizeof t);
    return t;
  }

  // Stores a whole item (as fetched) as item i.
  void store(int32_t i, std::span<const int32_t> item) {
    memput_(&handle_, &i, item.data());
  }
  // Stores a point made from coordinates (extra words 0) as item i.
  void store(int32_t i, Point p, int32_t tag = 0) {
    std::vector<int32_t> item(item_.size(), 0);
    std::memcpy(item.data(), &p.x, sizeof p.x);
    std::memcpy(item.data() + 2, &p.y, sizeof p.y);
    std::memcpy(item.data() + kPointWords, &tag, sizeof tag);
    memput_(&handle_, &i, item.data());
  }

  static Point point_of(std::span<const int32_t> item) {
    Point p;
    std::memcpy(&p.x, item.data(), sizeof p.x);
    std::memcpy(&p.y, item.data() + 2, sizeof p.y);
    return p;
  }

 private:
  int32_t handle_;
  int32_t own_status_ = 0;
  int32_t *status_;
  int32_t words_;
  std::vector<int32_t> item_;
};

// Point k (from 1) of a coordinate array.
inline Point at(const double *xy, int32_t k) { return {xy[2 * k - 2], xy[2 * k - 1]}; }
inline void set(double *xy, int32_t k, Point p) {
  xy[2 * k - 2] = p.x;
  xy[2 * k - 1] = p.y;
}

}  // namespace qxf::gen
