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

// pffexi_(cover, exists out): whether the coverage's PFF file (code 29)
// exists; a logical, -1 or 0.
extern "C" void pffexi_(const char *cover, int32_t *exists, size_t cover_len) {
  qxf::entry([&] {
    const Path path = file_path({cover, cover_len}, kPffCode);
    vexist_(path.data(), exists, path.size());
  });
}

// pffcpy_(from, to, status out): copies the PFF file of one coverage to
// another through PALREC (palopn_ and palcre_ with KFILE 2, palrd_, palwt_,
// and palrdm_ and palwtm_ for the further blocks of long records, palcls_).
// Status: -1 the source did not open (nothing created); -2 the target was
// not created (the source closed); -3 a read failed before the end of the
// file (message under "PFFCPY"; the records before it are copied); else 0.
// The target takes its own coverage's precision.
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
