// The shapefile unit table SHPSYS, shared by the file routines
// (shp_units.cpp) and the geometry routines (shp_geometry.cpp).
//
// Two units, 1 and 2; a free unit has state 0.  A unit holds the variable-
// record channel of its main file (which the base library keeps in the
// published shapefile layout with its index), the file's shape type,
// version and extent, the current record number, the record state of the
// geometry routines and the field table of the attribute table that
// shpopn_ read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qxf::shp {

constexpr int kUnits = 2;                // units 1 and 2 of SHPSYS
constexpr int kFields = 255;             // rows of a unit's field table
constexpr int kFieldNameChars = 16;      // field names returned by shpopn_
constexpr int kNameChars = 8;            // characters of the name a unit keeps
constexpr int32_t kVersion = 1000;       // the only format version
constexpr int32_t kHeaderWords = 10;     // the user header: version, type, box
constexpr double kEmpty = 9989999616.0;  // the empty extent: (e, e, -e, -e)

// Shape types.
constexpr int32_t kPoint = 1;
constexpr int32_t kPolyline = 3;
constexpr int32_t kPolygon = 5;
constexpr int32_t kMultipoint = 8;

// Coverage records.
constexpr int kArcPoints = 500;   // vertices an ARC record holds
constexpr int kArcHeadWords = 6;  // user id, nodes, polygons, count
constexpr int kLabWords = 14;     // two int32 and six 8-byte floats

struct Box {
  double xmin = kEmpty, ymin = kEmpty, xmax = -kEmpty, ymax = -kEmpty;
  void widen(double x, double y) {
    if (x < xmin) xmin = x;
    if (y < ymin) ymin = y;
    if (x > xmax) xmax = x;
    if (y > ymax) ymax = y;
  }
  void put(double *out) const {
    out[0] = xmin;
    out[1] = ymin;
    out[2] = xmax;
    out[3] = ymax;
  }
};

// An allocator whose growth of a vector leaves the new values unset, for
// buffers that are always written right after they grow.
template <class T>
struct Unset : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = Unset<U>;
  };
  Unset() = default;
  template <class U>
  Unset(const Unset<U> &) noexcept {}
  template <class U, class... Args>
  void construct(U *p, Args &&...args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void *>(p)) U;
    else
      ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
};

struct Unit {
  int32_t state = 0;  // 0 free; the open mode; 2 for a created unit
  std::array<char, kNameChars> name{};
  int32_t channel = 0;
  int32_t shape_type = 0;
  int32_t version = 0;
  Box extent;
  int32_t record = 0;  // current record number: 1 after open, 0 after create
  std::uint32_t reader_open = 0;  // the dBASE reader's open of its .dbf (0: none)

  // Record state.
  int32_t record_type = 0;   // type of the record positioned on, else the file's
  int32_t record_words = 0;  // length of that record in 4-byte words
  int32_t head_parts = 0;    // P as the record states it (places its points)
  int32_t points = 0, pieces = 0, parts = 0;
  int32_t piece = 0;     // current piece, from 1
  Box box;               // the record box
  bool pending = false;  // a shape has been put and not yet written
  // Reading: the piece table, (signed piece number, first point from 0) per
  // piece.  Writing: each part's first point, from 1.
  std::vector<int32_t> ints;
  // Writing: the pending shape's points as x, y pairs.  Grown without
  // being cleared: the points are copied in right after each growth.
  std::vector<double, Unset<double>> xy;
  // The words of a record being written (kept for its capacity).
  std::vector<int32_t> out;

  // A unit made by shpcre_ writes its main file and index under a work name
  // (`work`, the name the base library reserved beside the target, with
  // ".shp" and ".shx"); shpcls_ gives them the target's names.
  std::string target;  // the main file's name: the stem with ".shp"
  std::string work;    // the reserved work name; empty for an opened unit

  // Attribute table facts of shpopn_.
  int32_t fields = 0;
  int32_t record_length = 0;
  std::array<std::array<int32_t, 5>, kFields> field_table{};
};

// Unit u (1 or 2); null for any other number.
Unit *unit(int32_t u);
// Unit u when it is in use; null when it is free or not a unit number.
Unit *open_unit(const int32_t *u);
// Puts unit u back into its state at start-up.
void reset(Unit &u);
// Writes the pending shape of an open unit (shpwrtgeo_); its status.
int32_t write_shape(Unit &u);

// A shapefile name's directory joined with its name without the extension:
// the stem its ".shp", ".shx" and ".dbf" are named from.
std::string stem_of(std::string_view name);
// True when the name's extension, upper-cased, is ".SHP" or blank.
bool legal_extension(std::string_view name);

}  // namespace qxf::shp
