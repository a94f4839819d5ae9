// The PFF file: the PAL family's alternate copy of a coverage's polygons
// (file code 29), in the PAL record format.  It is opened, created, read,
// written, deleted and renamed through the PAL routines with KFILE 2 (and
// palren_); this file holds the two routines of its own, the existence test
// and the copy.  No state of its own.
#include <cstddef>
#include <cstdint>

#include "featurefiles/family_twins.hpp"
#include "featurefiles/pal.hpp"
#include "frame/entry.hpp"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"

using namespace qxf::ff;
using namespace qxf::ff::pal;

extern "C" void pffexi_(const char *cover, int32_t *exists, size_t cover_len) {
  qxf::entry([&] {
    const Path path = file_path({cover, cover_len}, kPffCode);
    vexist_(path.data(), exists, path.size());
  });
}

extern "C" void pffcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                        size_t to_len) {
  qxf::entry([&] {
    copy_coverage_file(kKfileAlternate, "PFFCPY", "PFF", {from, from_len}, {to, to_len}, status);
  });
}

extern "C" int32_t pffexiC(const char *cover) {
  return qxf::entry(int32_t{0}, [&] { return twins::exists(&pffexi_, cover, true); });
}
extern "C" int32_t pffcpyC(const char *from, const char *to) {
  return qxf::entry(int32_t{-1}, [&] { return twins::copy(&pffcpy_, from, to); });
}
