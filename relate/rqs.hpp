// What the table engine asks of the related-record cache besides a slot
// (rqsearch_): whether it is on, so that a reader that would otherwise
// search without it knows the cache may serve the table.
#pragma once

namespace qxf::rel {

// True while the cache is switched on (enable_rqs_ until disable_rqs_).
bool rqs_on();

}  // namespace qxf::rel
