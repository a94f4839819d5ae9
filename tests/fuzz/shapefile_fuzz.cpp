// Fuzz target: shapefiles (".shp" with its ".shx" index) through shpopn_,
// the record seeks and the geometry reads: every record of the file is
// sought, and as many pieces read as its count says, plus one more (which
// must give "no piece left" or the same point again, never a crash).  An
// input is the index file (length-prefixed), then the main file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "qxfeat/exchange.h"

namespace {

constexpr int32_t kReadOnly = 1;
constexpr int32_t kMostRecords = 1000;  // records sought per input
constexpr int32_t kMostPieces = 5000;   // pieces read per record
constexpr int kFieldNames = 255;
constexpr int kFieldNameChars = 16;
constexpr int kArcWords = 6 + 4 * 500;  // an ARC record of 500 vertices

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  const auto parts = qxfuzz::split({reinterpret_cast<const char *>(data), size}, 2);
  const std::string base = qxfuzz::workdir() + "/s";
  std::error_code ec;
  qxfuzz::fs::remove(base + ".dbf", ec);
  qxfuzz::write_file(base + ".shx", parts[0]);
  qxfuzz::write_file(base + ".shp", parts[1]);
  const std::string shp = base + ".shp";
  int32_t unit = 0, type = 0, fields = 0, st = 0;
  double extent[4];
  std::vector<char> names(kFieldNames * kFieldNameChars);
  std::vector<int32_t> descriptors(kFieldNames * 5);
  shpopn_(&unit, shp.data(), &kReadOnly, &type, extent, &fields, names.data(), descriptors.data(),
          &st, shp.size(), kFieldNameChars);
  if (st == 0) {
    int32_t records = 0;
    shpcnt_(&unit, &records);
    std::vector<int32_t> piece(kArcWords + 8);
    for (int32_t r = 1; r <= std::min(records, kMostRecords); ++r) {
      int32_t record = r, count = 0, sst = 0;
      double box[4];
      shpseek_(&unit, &record, box, &count, &sst);
      if (sst != 0) continue;
      for (int32_t p = 0; p <= std::min(count, kMostPieces); ++p) {
        int32_t t = 0, c = 0, gst = 0;
        shpgetgeo_(&unit, &t, &c, piece.data(), &gst);
        if (gst != 0) break;
      }
    }
  }
  if (unit > 0) shpcls_(&unit);
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
