// The value map: the map composition table (one entry per map, numbered
// from 1) and the current map number that selects its entry, read by code.
//
// State: the table and the current map number, process-wide.  No routine
// of the library writes either, so they keep their zero state from load to
// end: the current map number 0 selects no entry, and every field reads as
// zero.  The table's size is fixed here only to give the entry a home.
#include "coverage/valmap.hpp"

#include <array>

#include "qxbase/fatal.hpp"
#include "qxbase/messages.h"

namespace qxf::cov {
namespace {

constexpr int32_t kFirstCode = 1;   // KINFO 1: the map scale
constexpr int32_t kLastCode = 42;   // KINFO 42: the last field with a code
constexpr int kMaps = 1;            // entries of the map composition table

struct Box4 {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// One map composition entry; fields by the codes that return them.
struct MapEntry {
  double scale = 0;                              // 1
  double origin_x = 0, origin_y = 0;             // 2, 3
  double value4 = 0, value6 = 0, value13 = 0;    // 4, 6, 13
  int32_t int5 = 0, int21 = 0, int30 = 0;        // 5, 21, 30
  int32_t int31 = 0, int35 = 0, int36 = 0;       // 31, 35, 36
  float pair7 = 0, pair8 = 0;                    // 7, 8
  double value14 = 0, value15 = 0;               // 14, 15
  bool explicit_extent = false;                  // 16: codes 37..40 are in force
  float page_xmin = 0, page_ymin = 0;            // 17, 18
  float page_xmax = 0, page_ymax = 0;            // 19, 20
  bool flag22 = false;                           // 22
  Box4 box23;                                    // 23..26
  double pair41_33[2] = {0, 0};                  // 41, 33
  double pair42_34[2] = {0, 0};                  // 42, 34
  Box4 extent;                                   // 37..40: the explicit extent
  Box4 second_extent;                            // selected by use_second
  bool use_second = false;
};

struct Composition {
  std::array<MapEntry, kMaps> maps{};
  int32_t current = 0;  // 0: no map
};

const Composition &composition() {
  static const Composition c;
  return c;
}

const MapEntry &current_entry() {
  static const MapEntry none{};
  const Composition &c = composition();
  if (c.current < 1 || c.current > kMaps) return none;
  return c.maps[static_cast<std::size_t>(c.current - 1)];
}

// Codes 9..12: the second extent when selected, else the explicit one in
// force, else the page box taken back through origin and scale.
double map_extent(const MapEntry &e, int32_t code) {
  const int k = code - 9;  // 0 xmin, 1 ymin, 2 xmax, 3 ymax
  const auto pick = [k](const Box4 &b) {
    const double v[4] = {b.xmin, b.ymin, b.xmax, b.ymax};
    return v[k];
  };
  if (e.use_second) return pick(e.second_extent);
  if (e.explicit_extent) return pick(e.extent);
  const double page[4] = {e.page_xmin, e.page_ymin, e.page_xmax, e.page_ymax};
  const double origin = k % 2 == 0 ? e.origin_x : e.origin_y;
  return (page[k] - origin) / e.scale;
}

}  // namespace

double VALMAP(const int32_t *kinfo) {
  const int32_t code = *kinfo;
  if (code < kFirstCode || code > kLastCode) {
    const char text[] = "BAD KINFO (VALMAP)";
    const int32_t number = -1;
    fatal_(text, &number, sizeof text - 1);
    throw qxb::Fatal("", text);  // not reached: fatal_ ends the call
  }
  const MapEntry &e = current_entry();
  switch (code) {
    case 1: return e.scale;
    case 2: return e.origin_x;
    case 3: return e.origin_y;
    case 4: return e.value4;
    case 5: return e.int5;
    case 6: return e.value6;
    case 7: return e.pair7;
    case 8: return e.pair8;
    case 9: case 10: case 11: case 12: return map_extent(e, code);
    case 13: return e.value13;
    case 14: return e.value14;
    case 15: return e.value15;
    case 16: return e.explicit_extent ? 1.0 : 0.0;
    case 17: return e.page_xmin;
    case 18: return e.page_ymin;
    case 19: return e.page_xmax;
    case 20: return e.page_ymax;
    case 21: return e.int21;
    case 22: return e.flag22 ? 1.0 : 0.0;
    case 23: return e.box23.xmin;
    case 24: return e.box23.ymin;
    case 25: return e.box23.xmax;
    case 26: return e.box23.ymax;
    case 30: return e.int30;
    case 31: return e.int31;
    case 33: return e.pair41_33[1];
    case 34: return e.pair42_34[1];
    case 35: return e.int35;
    case 36: return e.int36;
    case 37: return e.extent.xmin;
    case 38: return e.extent.ymin;
    case 39: return e.extent.xmax;
    case 40: return e.extent.ymax;
    case 41: return e.pair41_33[0];
    case 42: return e.pair42_34[0];
    default: return 0.0;  // 27, 28, 29, 32: no field
  }
}

}  // namespace qxf::cov
