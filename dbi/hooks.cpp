// The relational interface's answer to the engine's hooks
// (tabledb/hooks.hpp): the item descriptor of an item of the table open on
// a DBI cursor, through the exported rdbexi_, and the interface's start-up
// and shut-down.
//
// State: none of its own; the table is filled when the library is loaded.
#include <string_view>

#include "qxfeat/dbi.h"
#include "tabledb/hooks.hpp"

namespace {

const bool kFilled = [] {
  qxf::tav::hooks.cursor_item = [](std::int32_t cursor, std::string_view name,
                                   std::int32_t *descriptor, std::int32_t *status) {
    rdbexi_(&cursor, name.data(), descriptor, status, name.size());
  };
  qxf::tav::hooks.start_dbi = [] { rdbini_(); };
  qxf::tav::hooks.end_dbi = [] { rdbend_(); };
  return true;
}();

}  // namespace
