// What the ARC family offers the routines above it besides its exported
// readers: the size of a stored arc before it is read, so that arcs of any
// vertex count are read whole into a record sized for them.
#pragma once

#include <cstdint>

namespace qxf::ff {

// The vertex count of record n of the ARC file open on handle, from the
// record's stored length; -1 when the handle is not open or the record
// cannot be started.  The record is not read.
int32_t arc_vertex_count(const int32_t *handle, int32_t record_number);

}  // namespace qxf::ff
