// The value-argument twins of the annotation routines: numbers by value,
// NUL-terminated strings passed as fields of exactly their length, records
// and out values by address.  Each calls its routine once, through the
// call-table wrapper where the routine has a slot, and returns an int32: the
// status; the handle of an open or create (the status when it is negative);
// 1 or 0 for an existence test (0 at once for an empty cover); the count or
// next record number; 0 for the routines that hand nothing back.  No state,
// no messages.
#include <cstdint>

#include "featurefiles/family_twins.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxfeat/featurefiles.h"

namespace tw = qxf::ff::twins;
namespace twin = qxf::twin;
using twin::out;

extern "C" int32_t annclsC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&anncls_, h); });
}
extern "C" int32_t annrewC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&annrew_, h); });
}
extern "C" int32_t annexiC(const char *cover, const char *subclass) {
  return qxf::entry(int32_t{0}, [&] { return tw::exists_subclass(&annexi_, cover, subclass); });
}
extern "C" int32_t annopnC(const char *cover, const char *subclass, int32_t iotype, int32_t kfile) {
  return twin::opened(-1, &annopn_, twin::handle, cover, subclass, iotype, kfile, out);
}
extern "C" int32_t anncreC(const char *cover, const char *subclass, int32_t keep, int32_t kfile) {
  return twin::opened(-1, &anncre_, twin::handle, cover, subclass, keep, kfile, out);
}
extern "C" int32_t annrdC(int32_t h, int32_t *recno, void *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_next(&annrd_, h, recno, record); });
}
extern "C" int32_t annrdrC(int32_t h, int32_t n, void *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_number(&annrdr_, h, n, record); });
}
extern "C" int32_t annwtC(int32_t h, int32_t *recno, void *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::append(&annwt_, h, recno, record); });
}
extern "C" int32_t annwtrC(int32_t h, int32_t n, void *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::rewrite(&annwtr_, h, n, record); });
}
extern "C" int32_t anndlrC(int32_t h, int32_t n) {
  return qxf::entry(int32_t{-1}, [&] { return tw::delete_record(&anndlr_, h, n); });
}
extern "C" int32_t annrecC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&annrec_, h); });
}
extern "C" int32_t annnxtC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&annnxt_, h); });
}
extern "C" int32_t anndelC(const char *cover, const char *subclass, int32_t kfile) {
  return twin::result(-1, &anndel_, cover, subclass, kfile, out);
}
extern "C" int32_t annrenC(const char *cover, const char *subclass, int32_t kopt) {
  return twin::result(-1, &annren_, cover, subclass, kopt, out);
}
extern "C" int32_t anncpyC(const char *from_cover, const char *from_subclass, const char *to_cover,
                           const char *to_subclass) {
  return qxf::entry(int32_t{-1}, [&] {
    return tw::copy_subclass(&anncpy_, from_cover, from_subclass, to_cover, to_subclass);
  });
}
extern "C" int32_t annglnC(const void *record, int32_t *count, double *points) {
  return twin::result(0, &anngln_, record, count, points);
}
