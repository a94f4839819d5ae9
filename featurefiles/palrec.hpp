// PALREC: the library's one shared buffer for a polygon (PAL) record, of the
// layout of qxfeat/palrec.h.
//
// It is the block that the PAL copies, the whole-record transfers and the
// polygon routines of the coverage and geometry layers pass as the record
// of palrd_, palrdr_, palrdm_, palwt_ and palwtm_.  Every PAL read or copy
// anywhere in the library overwrites it: a routine walking a record in it
// calls nothing that reads or writes PAL records until it is done.  It
// belongs to the library and is not exported; a host passes a record of its
// own.
#pragma once

#include "qxfeat/palrec.h"

extern "C" qxf_pal_record PALREC;
