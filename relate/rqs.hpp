// What the table engine asks of the related-record cache besides a slot
// (rqsearch_): whether it is on, so that a reader that would otherwise
// search without it knows the cache may serve the table.
#pragma once

#include <cstdint>

namespace qxf::rel {

// True while the cache is switched on (enable_rqs_ until disable_rqs_).
bool rqs_on();
// True while a slot holds the keys of the table on second-path channel ch.
bool rqs_holds(std::int32_t ch);

}  // namespace qxf::rel
