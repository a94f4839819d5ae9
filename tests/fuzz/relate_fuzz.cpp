// Fuzz target: the outside files of the relate layer.  The first byte picks
// the reader:
//   0: the rest is a database definition file "FUZZ.DBS", read with
//      rdbrdf_ (at most 8 lines, and again at most 2) and rdbgci_;
//   else: the rest is a relate file's directory file, items file (each
//      length-prefixed) and data file, replacing those of the relate file
//      RELS that relsav_ wrote; relchk_ looks at its items and relset_
//      defines its relates (each tested against the table ROADS), which
//      are then emptied again.
// Line counts, line lengths, item layouts, item types and every value of a
// relate come from the input, which is what a damaged or forged file
// controls.
#include <array>
#include <cstdint>
#include <string>

#include "fuzz_relates.hpp"
#include "qxfeat/dbi.h"
#include "qxfeat/tabledb.h"

namespace {

const qxfuzz::TableFiles &relate_files() {
  static const qxfuzz::TableFiles f = [] {
    if (!qxfuzz::make_relate_file()) std::abort();
    qxfuzz::take_baseline();
    return qxfuzz::table_files(qxfuzz::relate_tavo());
  }();
  return f;
}

void definition_file(std::string_view bytes) {
  qxfuzz::write_file(qxfuzz::definitions() + "/FUZZ.DBS", bytes);
  std::array<char, 9 * 320> lines;
  const char db[] = "FUZZ";
  const int32_t unused = 0;
  for (int32_t maximum : {8, 2}) {
    int32_t count = 0, st = 0;
    rdbrdf_(db, lines.data(), &maximum, &count, &unused, &st, 4, 320);
  }
  const char text[] = "connection";
  const int32_t maximum = 8;
  int32_t count = 0, st = 0;
  rdbgci_(db, text, &maximum, lines.data(), &count, &st, 4, sizeof text - 1, 320);
}

void relate_file(std::string_view bytes, const qxfuzz::TableFiles &f) {
  const auto parts = qxfuzz::split(bytes, 3);
  qxfuzz::write_file(f.dir, parts[0]);
  qxfuzz::write_file(f.items, parts[1]);
  qxfuzz::write_file(f.data, parts[2]);
  resettavo83_();
  const std::string dir = qxfuzz::relate_tavo();
  int32_t keep = 0, create = 0;
  relchk_("RELS", dir.data(), "vek", &keep, &create, 4, dir.size(), 3);
  const std::string file = dir + "!vek!RELS";
  int32_t st = 0;
  relset_(file.data(), &st, file.size());
  relini_();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  const qxfuzz::TableFiles &f = relate_files();
  if (size == 0) return 0;
  const std::string_view in(reinterpret_cast<const char *>(data) + 1, size - 1);
  if (data[0] == 0) definition_file(in);
  else relate_file(in, f);
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
