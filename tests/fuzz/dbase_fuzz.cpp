// Fuzz target: dBASE files and their code-page companions, through the
// channel open (header, every field descriptor and its items-file form,
// every record) and through a shapefile's attribute file (the field table
// that shpopn_ reads).  An input is a selector byte, then the ".cpg"
// companion (length-prefixed; empty: no companion) and the ".dbf" file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "qxfeat/exchange.h"

namespace {

constexpr int32_t kReadOnly = 1;
constexpr int32_t kMostFields = 300;    // descriptors read per input
constexpr int32_t kMostRecords = 2000;  // records read per input
constexpr int kFieldNames = 255;        // shpopn_'s field table
constexpr int kFieldNameChars = 16;

// A valid point shapefile (main and index files) made by the library at the
// first input, beside which the fuzzed attribute file is put.
struct MainFiles {
  std::string shp, shx;
};
const MainFiles &main_files() {
  static const MainFiles m = [] {
    const std::string path = qxfuzz::workdir() + "/base.shp";
    int32_t unit = 0, st = 0, part = 0;
    const int32_t type = 1, none = 0;
    shpcre_(&unit, path.data(), &type, &none, &none, &none, &st, path.size());
    std::array<int32_t, 14> lab{};
    const double xy[2] = {1.0, 2.0};
    std::memcpy(&lab[2], xy, sizeof xy);
    shpputgeo_(&unit, &type, &part, lab.data(), &st);
    shpwrtgeo_(&unit, &st);
    shpcls_(&unit);
    const std::string base = qxfuzz::workdir() + "/base";
    return MainFiles{qxfuzz::read_file(base + ".shp"), qxfuzz::read_file(base + ".shx")};
  }();
  return m;
}

void through_channel(const std::string &dbf) {
  int32_t ch = 0, st = 0;
  dbopen_(&ch, dbf.data(), &kReadOnly, &st, dbf.size());
  if (st != 0) return;
  int32_t records = 0, length = 0, fields = 0;
  dbrhdr_(&ch, &records, &length, &fields, &st);
  if (st == 0) {
    for (int32_t k = 1; k <= std::min(fields, kMostFields); ++k) {
      std::array<int16_t, 18> item{};
      std::array<int16_t, 72> itmrec{};
      int32_t ist = 0;
      db4ritm_(&ch, item.data(), &k, &ist);
      if (ist == 0) dbditm_(item.data(), itmrec.data(), &ist);
    }
    std::vector<char> text(65536);
    for (int32_t n = 1; n <= std::min(records, kMostRecords); ++n) {
      int32_t rst = 0;
      dbrdat_(&ch, text.data(), &n, &rst, text.size());
    }
  }
  dbclos_(&ch);
}

void through_shapefile(const std::string &shp) {
  int32_t unit = 0, type = 0, fields = 0, st = 0;
  double extent[4];
  std::vector<char> names(kFieldNames * kFieldNameChars);
  std::vector<int32_t> descriptors(kFieldNames * 5);
  shpopn_(&unit, shp.data(), &kReadOnly, &type, extent, &fields, names.data(), descriptors.data(),
          &st, shp.size(), kFieldNameChars);
  if (unit > 0) shpcls_(&unit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  if (size < 1) return 0;
  const auto parts = qxfuzz::split({reinterpret_cast<const char *>(data) + 1, size - 1}, 2);
  const std::string base = qxfuzz::workdir() + "/t";
  std::error_code ec;
  if (parts[0].empty())
    qxfuzz::fs::remove(base + ".cpg", ec);
  else
    qxfuzz::write_file(base + ".cpg", parts[0]);
  qxfuzz::write_file(base + ".dbf", parts[1]);
  if ((data[0] & 1) == 0) {
    through_channel(base + ".dbf");
  } else {
    const MainFiles &m = main_files();
    qxfuzz::write_file(base + ".shp", m.shp);
    qxfuzz::write_file(base + ".shx", m.shx);
    through_shapefile(base + ".shp");
  }
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
