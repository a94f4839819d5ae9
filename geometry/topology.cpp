// Reading polygon topology (see topology.hpp): polygon arc lists out of
// PALREC block by block, arcs into a record sized from the ARC file's
// length, which bounds every arc in it.
#include "geometry/topology.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qxfeat/featurefiles.h"
#include "qxfeat/palrec.h"

// The library's shared PAL record, defined by the PAL family above this
// folder (featurefiles/palrec.hpp); the one call up the ladder listed for
// the PAL walkers.
extern "C" qxf_pal_record PALREC;

namespace qxf::geom::topo {

namespace {

constexpr std::int32_t kHeaderWords = 6;              // user id, nodes, polygons, vertex count
constexpr std::size_t kHeaderDoubles = 3;             // the six header words as doubles
constexpr std::int32_t kStoredWordsPerVertex = 2;     // a single-precision pair, the densest
constexpr std::int32_t kUnknownLengthVertices = 500;  // least room: the longest arc written
constexpr std::int32_t kBlock = QXF_PAL_BLOCK_TRIPLES;

}  // namespace

void ArcReader::Buffer::reserve(std::size_t doubles) {
  if (doubles <= size) return;
  // calloc: a large block comes as untouched zero pages, so only the words
  // a read writes take memory.
  std::unique_ptr<double, Free> grown(static_cast<double *>(std::calloc(doubles, sizeof(double))));
  if (!grown) throw std::bad_alloc();
  data = std::move(grown);
  size = doubles;
}

std::int32_t ArcReader::read(std::int32_t number, Arc &arc) {
  std::int32_t recno = std::abs(number);
  // No record is longer than the whole file, whose length in words arcsiz_
  // gives (the sum of its records' lengths): an arc of it has at most
  // (size - 6) / 2 vertices, whatever the precision.  A file of unknown
  // size (0: one a provider serves without its size) gets room for the
  // largest arc the library writes, as does every smaller file.
  std::int32_t words = 0;
  arcsiz_(&handle_, &words);
  const std::int32_t bound = std::max(words - kHeaderWords, 0) / kStoredWordsPerVertex;
  const std::int32_t n = std::max(bound, kUnknownLengthVertices);
  record_.reserve(kHeaderDoubles + 2 * static_cast<std::size_t>(n));
  // A read that succeeds fills the header and the vertices it counts; the
  // header starts as zeros, so one that fills nothing gives an empty arc.
  double *record = record_.data.get();
  std::fill(record, record + kHeaderDoubles, 0.0);
  std::int32_t status = 0;
  arcrdr_(&handle_, &recno, record, &status);
  if (status != 0) return status;
  std::int32_t header[kHeaderWords];
  std::memcpy(header, record, sizeof header);
  const std::int32_t stored = std::clamp(header[5], 0, n);
  arc.left = header[3];
  arc.right = header[4];
  arc.xy.assign(record + kHeaderDoubles,
                record + kHeaderDoubles + 2 * static_cast<std::size_t>(stored));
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
