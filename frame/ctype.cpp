// Precision detection: a coverage's precision from which TIC file it has.
//
// A single-precision coverage has the TIC file of file code 3, a
// double-precision one the file of code 1003; a coverage with both is
// single, one with neither (or no coverage at all) has precision 0.  Every
// routine that opens or creates a feature-class file of an existing
// coverage, and the rules of frame/csys.cpp, rely on it.
#include <array>
#include <string_view>

#include "frame/csys.hpp"
#include "frame/entry.hpp"
#include "qxbase/ifile.h"
#include "qxbase/names.h"
#include "qxfeat/frame.h"

namespace qxf::csys {
namespace {

constexpr int32_t kTicFile = 3;           // file code of the single-precision TIC file
constexpr int32_t kDoubleTicFile = 1003;  // and of the double-precision one
constexpr std::size_t kPathLength = 255;  // a path field

// Whether the coverage has the file of a file code.  A name whose path does
// not fit gives a blank path, which names no file.
bool has_file(const char *cover, std::size_t cover_len, int32_t code) {
  std::array<char, kPathLength> path;
  aname_(cover, path.data(), &code, cover_len, path.size());
  return iexist_(path.data(), path.size()) == 0;
}

}  // namespace

int32_t coverage_precision(const char *cover, std::size_t cover_len) {
  if (has_file(cover, cover_len, kTicFile)) return kSingle;
  if (has_file(cover, cover_len, kDoubleTicFile)) return kDouble;
  return 0;
}

}  // namespace qxf::csys

extern "C" void ctype_(const char *cover, int32_t *precision, size_t cover_len) {
  qxf::entry([&] { *precision = qxf::csys::coverage_precision(cover, cover_len); });
}
