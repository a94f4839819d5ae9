// Reading polygon topology (see topology.hpp): polygon arc lists out of
// PALREC block by block, arcs into records sized for them.
#include "geometry/topology.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "featurefiles/arc.hpp"
#include "qxfeat/featurefiles.h"
#include "qxfeat/palrec.h"

namespace qxf::geom::topo {

namespace {

constexpr std::int32_t kHeaderWords = 6;              // user id, nodes, polygons, vertex count
constexpr std::size_t kHeaderDoubles = 3;             // the six header words as doubles
constexpr std::int32_t kUnknownLengthVertices = 500;  // an arc whose size cannot be asked first
constexpr std::int32_t kBlock = QXF_PAL_BLOCK_TRIPLES;

}  // namespace

std::int32_t ArcReader::read(std::int32_t number, Arc &arc) {
  std::int32_t recno = std::abs(number);
  // The stored arc's vertex count sizes the record; a file not open in this
  // library (one a provider serves) gets the largest arc the library writes.
  std::int32_t n = qxf::ff::arc_vertex_count(&handle_, recno);
  if (n < 0) n = kUnknownLengthVertices;
  record_.assign(kHeaderDoubles + 2 * static_cast<std::size_t>(n), 0.0);
  std::int32_t status = 0;
  arcrdr_(&handle_, &recno, record_.data(), &status);
  if (status != 0) return status;
  std::int32_t header[kHeaderWords];
  std::memcpy(header, record_.data(), sizeof header);
  const std::int32_t stored = std::clamp(header[5], 0, n);
  arc.left = header[3];
  arc.right = header[4];
  arc.xy.assign(record_.begin() + kHeaderDoubles,
                record_.begin() + kHeaderDoubles + 2 * static_cast<std::size_t>(stored));
  return 0;
}

std::int32_t ArcReader::sides(std::int32_t number, std::int32_t &left, std::int32_t &right) {
  const std::int32_t status = read(number, scratch_);
  if (status == 0) {
    left = scratch_.left;
    right = scratch_.right;
  }
  return status;
}

std::int32_t read_polygon(std::int32_t pals, std::int32_t number, Polygon &polygon,
                          BlockFailure on_block_failure) {
  polygon.arcs.clear();
  std::int32_t status = 0;
  palrdr_(&pals, &number, &PALREC, &status);
  if (status != 0) return status;
  std::copy(std::begin(PALREC.box), std::end(PALREC.box), polygon.box.begin());
  const std::int32_t count = std::max(PALREC.count, 0);
  polygon.arcs.reserve(static_cast<std::size_t>(std::min(count, kBlock)));
  for (std::int32_t first = 1; first <= count; first += kBlock) {
    if (first > 1) {
      palrdm_(&pals, &first, &PALREC, &status);
      if (status != 0) {
        if (on_block_failure == BlockFailure::kStop) return status;
        status = 0;
        continue;
      }
    }
    const std::int32_t in_block = std::min(kBlock, count - first + 1);
    for (std::int32_t k = 0; k < in_block; ++k) polygon.arcs.push_back(PALREC.triples[k][0]);
  }
  return 0;
}

}  // namespace qxf::geom::topo
