// What the ARC family offers the routines above it besides its exported
// readers: the size of a stored arc before it is read, so that arcs of any
// vertex count are read whole into a record sized for them, and the arcs of
// a file as they lie, for a reader that only looks at their coordinates.
#pragma once

#include <cstdint>

namespace qxf::ff {

// The vertex count of record n of the ARC file open on handle, from the
// record's stored length; -1 when the handle is not open or the record
// cannot be started.  The record is not read.
int32_t arc_vertex_count(const int32_t *handle, int32_t record_number);

// An arc as it lies in the ARC file's read window: its vertex count and
// its n coordinate pairs in the file's precision (4-byte floats in a
// single-precision file, 8-byte in a double one) and in native order (a
// copy when the file holds the other byte order), aligned to 4 bytes only.
// Valid until the next arc is visited.
struct StoredArc {
  const unsigned char *coords;
  int32_t n;
  bool is_double;
};

// Reads the arcs of the ARC file open on handle in sequence, from the next
// one, and hands each to visit(context, arc) as it lies, copied only to
// change its byte order; stops where arcrd_ would answer a non-zero status
// and returns that status (-1 at the end of the file; kBadHandle for a
// handle that is not one of the family's open handles).  The same records
// and the same checks as arcrd2_'s.
int32_t visit_arcs(const int32_t *handle, void (*visit)(void *context, const StoredArc &arc),
                   void *context);

}  // namespace qxf::ff
