// Reading a coverage's polygon topology for the polygon walkers and the
// dissolve: a polygon's whole arc list out of the shared PALREC block (its
// continuation blocks included) and one arc at a time into a record that
// the ARC file's length bounds.  These are the only places where the
// geometry layer reads feature-class records, and they read them only
// through the call-table wrappers palrdr_, palrdm_, arcrdr_ and arcsiz_.
//
// State: none beyond the caller's reader objects (an arc reader keeps its
// record between reads).  No fixed limits: arcs of any vertex count and
// polygons of any number of triples are read whole.  The arc record is
// reserved for the whole file's length; calloc maps a large block as
// untouched zero pages, so only the pages the reads write take memory.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace qxf::geom::topo {

constexpr std::int32_t kOutside = 1;  // polygon 1 is the outside of the coverage

// One arc: its polygons and vertices (interleaved x, y).
struct Arc {
  std::int32_t left = 0;
  std::int32_t right = 0;
  std::vector<double> xy;
  std::int32_t vertices() const { return static_cast<std::int32_t>(xy.size() / 2); }
};

// Reads arcs of the ARC file open on a handle.
class ArcReader {
 public:
  explicit ArcReader(std::int32_t handle) : handle_(handle) {}
  // Reads arc |number| (the sign is ignored); the status of arcrdr_ (0 read).
  // The record is sized from the file's length in words (arcsiz_), which no
  // arc exceeds, so any vertex count fits.
  std::int32_t read(std::int32_t number, Arc &arc);
  // Only the two polygon numbers of the arc.
  std::int32_t sides(std::int32_t number, std::int32_t &left, std::int32_t &right);

 private:
  // The record arcrdr_ fills: 3 doubles of header words, then the pairs.
  // It grows with the file's length and is kept between reads.
  struct Buffer {
    struct Free {
      void operator()(double *p) const { std::free(p); }
    };
    std::unique_ptr<double, Free> data;
    std::size_t size = 0;  // in doubles
    void reserve(std::size_t doubles);
  };

  std::int32_t handle_;
  Buffer record_;
  Arc scratch_;
};

// What a failed read of a continuation block does to a polygon's list.
enum class BlockFailure {
  kStop,  // the read ends with the block's status
  kSkip,  // the block's triples are left out and the read goes on
};

// A polygon's PAL record: its box and the first member of every triple.
struct Polygon {
  std::array<double, 4> box{};
  std::vector<std::int32_t> arcs;  // signed arc numbers, 0 between rings
};

// Reads polygon `number` of the PAL file open on `pals` through PALREC and
// its continuation blocks.  Status: 0; palrdr_'s status when the record
// cannot be read; with kStop the status of a failed block read (the list
// then holds the triples before it).
std::int32_t read_polygon(std::int32_t pals, std::int32_t number, Polygon &polygon,
                          BlockFailure on_block_failure);

// The polygon across an arc of polygon p's list: the left polygon of an
// arc used forwards, the right polygon of one used backwards.
inline std::int32_t across(std::int32_t signed_arc, std::int32_t left, std::int32_t right) {
  return signed_arc > 0 ? left : right;
}

}  // namespace qxf::geom::topo
