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
using qxf::twin::Text;

namespace {

using OpenAnn = void (*)(int32_t *, const char *, const char *, const int32_t *, const int32_t *,
                         int32_t *, std::size_t, std::size_t);
using CoverSubNumber = void (*)(const char *, const char *, const int32_t *, int32_t *, std::size_t,
                                std::size_t);

int32_t open(OpenAnn routine, const char *cover, const char *subclass, int32_t mode,
             int32_t kfile) {
  const Text c(cover);
  const Text s(subclass);
  int32_t handle = 0;
  int32_t status = 0;
  routine(&handle, c.data, s.data, &mode, &kfile, &status, c.size, s.size);
  return qxf::twin::handle_or_status(handle, status);
}

int32_t cover_sub_number(CoverSubNumber routine, const char *cover, const char *subclass,
                         int32_t number) {
  const Text c(cover);
  const Text s(subclass);
  int32_t status = 0;
  routine(c.data, s.data, &number, &status, c.size, s.size);
  return status;
}

}  // namespace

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
  return qxf::entry(int32_t{-1}, [&] { return open(&annopn_, cover, subclass, iotype, kfile); });
}
extern "C" int32_t anncreC(const char *cover, const char *subclass, int32_t keep, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return open(&anncre_, cover, subclass, keep, kfile); });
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
  return qxf::entry(int32_t{-1},
                    [&] { return cover_sub_number(&anndel_, cover, subclass, kfile); });
}
extern "C" int32_t annrenC(const char *cover, const char *subclass, int32_t kopt) {
  return qxf::entry(int32_t{-1}, [&] { return cover_sub_number(&annren_, cover, subclass, kopt); });
}
extern "C" int32_t anncpyC(const char *from_cover, const char *from_subclass, const char *to_cover,
                           const char *to_subclass) {
  return qxf::entry(int32_t{-1}, [&] {
    return tw::copy_subclass(&anncpy_, from_cover, from_subclass, to_cover, to_subclass);
  });
}
extern "C" int32_t annglnC(const void *record, int32_t *count, double *points) {
  return qxf::entry(int32_t{0}, [&] {
    anngln_(record, count, points);
    return int32_t{0};
  });
}
