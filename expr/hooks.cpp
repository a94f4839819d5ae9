// The translator's answer to the engine's hooks (tabledb/hooks.hpp): the
// translation of an equation item's expression, through the exported
// tavtrn_.
//
// State: none of its own; the table is filled when the library is loaded.
#include <cstdint>
#include <string_view>

#include "qxfeat/expr.h"
#include "tabledb/hooks.hpp"

namespace {

const bool kFilled = [] {
  qxf::tav::hooks.translate = [](const std::int32_t *ch, std::string_view text, std::int32_t *code,
                                 std::int32_t *type, std::int32_t *status) {
    tavtrn_(ch, text.data(), code, type, status, text.size());
  };
  return true;
}();

}  // namespace
