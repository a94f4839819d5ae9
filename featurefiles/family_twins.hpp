// The value-argument twins of the feature-class families, one shape per kind
// of routine.  A family's twin is then one line: it names its routine and
// passes its arguments on.
//
// Each helper passes its arguments through twin::call (frame/twin.hpp):
// numbers as references to copies (a change the routine makes is not seen
// by the caller), each string as a field of exactly its length (no padding,
// trimming or change of case) and records by their address; it calls the
// routine once and turns what it handed back into the twin's result.  The
// family twins run them inside their entry guard.  No state, no messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/twin.hpp"

namespace qxf::ff::twins {

using OpenOrCreate = void (*)(int32_t *, const char *, const int32_t *, const int32_t *, int32_t *,
                              std::size_t);
using HandleOnly = void (*)(const int32_t *);
using HandleValue = void (*)(const int32_t *, int32_t *);
using HandleNumberStatus = void (*)(const int32_t *, const int32_t *, int32_t *);
using Exists = void (*)(const char *, int32_t *, std::size_t);
using CoverNumberStatus = void (*)(const char *, const int32_t *, int32_t *, std::size_t);
using Copy = void (*)(const char *, const char *, int32_t *, std::size_t, std::size_t);
// The routines of the families whose files may belong to a subclass.
using ExistsSubclass = void (*)(const char *, const char *, int32_t *, std::size_t, std::size_t);
using CopySubclass = void (*)(const char *, const char *, const char *, const char *, int32_t *,
                              std::size_t, std::size_t, std::size_t, std::size_t);

// Open and create: the handle, or the status when it is negative.
inline int32_t open(OpenOrCreate routine, const char *cover, int32_t mode, int32_t kfile) {
  int32_t handle = 0, status = 0;
  twin::call(routine, &handle, cover, mode, kfile, &status);
  return twin::handle_or_status(handle, status);
}

// Close and rewind: the routines hand nothing back; 0.
inline int32_t handle_only(HandleOnly routine, int32_t handle) {
  routine(&handle);
  return 0;
}

// Count and next: the value the routine gives.
inline int32_t value(HandleValue routine, int32_t handle) {
  int32_t v = 0;
  twin::call(routine, handle, &v);
  return v;
}

// Record deletion: the status.
inline int32_t delete_record(HandleNumberStatus routine, int32_t handle, int32_t number) {
  int32_t status = 0;
  twin::call(routine, handle, number, &status);
  return status;
}

// Read next: recno and the record are the caller's; the status.
template <class Record>
int32_t read_next(void (*routine)(const int32_t *, int32_t *, Record *, int32_t *), int32_t handle,
                  int32_t *recno, Record *record) {
  int32_t status = 0;
  routine(&handle, recno, record, &status);
  return status;
}

// Read by number: the status.
template <class Record>
int32_t read_number(void (*routine)(const int32_t *, const int32_t *, Record *, int32_t *),
                    int32_t handle, int32_t number, Record *record) {
  int32_t status = 0;
  routine(&handle, &number, record, &status);
  return status;
}

// Append: recno is the caller's; the routine hands nothing back, 0.
template <class Record>
int32_t append(void (*routine)(const int32_t *, int32_t *, Record *), int32_t handle,
               int32_t *recno, Record *record) {
  routine(&handle, recno, record);
  return 0;
}

// Rewrite of record n: 0.
template <class Record>
int32_t rewrite(void (*routine)(const int32_t *, const int32_t *, Record *), int32_t handle,
                int32_t number, Record *record) {
  routine(&handle, &number, record);
  return 0;
}

// Exists: 1 or 0.  With skip_empty an empty cover gives 0 without the call.
inline int32_t exists(Exists routine, const char *cover, bool skip_empty) {
  const twin::Text text(cover);
  if (skip_empty && text.empty()) return 0;
  int32_t flag = 0;
  routine(text.data, &flag, text.size);
  return twin::exists_result(flag);
}

// Exists for a cover and a subclass: 1 or 0; an empty cover gives 0
// without the call.
inline int32_t exists_subclass(ExistsSubclass routine, const char *cover, const char *subclass) {
  const twin::Text c(cover);
  if (c.empty()) return 0;
  const twin::Text s(subclass);
  int32_t flag = 0;
  routine(c.data, s.data, &flag, c.size, s.size);
  return twin::exists_result(flag);
}

// File deletion (KFILE) and rename (KOPT): the status.
inline int32_t cover_number(CoverNumberStatus routine, const char *cover, int32_t number) {
  int32_t status = 0;
  twin::call(routine, cover, number, &status);
  return status;
}

// Copy: the status.
inline int32_t copy(Copy routine, const char *from, const char *to) {
  int32_t status = 0;
  twin::call(routine, from, to, &status);
  return status;
}

// Copy between covers and subclasses (from cover, from subclass, to cover,
// to subclass): the status.
inline int32_t copy_subclass(CopySubclass routine, const char *from_cover,
                             const char *from_subclass, const char *to_cover,
                             const char *to_subclass) {
  int32_t status = 0;
  twin::call(routine, from_cover, from_subclass, to_cover, to_subclass, &status);
  return status;
}

}  // namespace qxf::ff::twins
