// The feature-class files' answers to the engine's hooks
// (tabledb/hooks.hpp): whether a coverage has its PAL or its PFF file, which
// the engine asks before it makes a point attribute table.
//
// State: none of its own; the table is filled when the library is loaded.
#include <cstdint>
#include <string_view>

#include "qxbase/field.hpp"
#include "qxfeat/featurefiles.h"
#include "tabledb/hooks.hpp"

namespace {

const bool kFilled = [] {
  qxf::tav::hooks.coverage_has_pal = [](std::string_view cover) {
    std::int32_t exists = 0;
    palexi3_(cover.data(), &exists, cover.size());
    return qxb::is_true(exists);
  };
  qxf::tav::hooks.coverage_has_pff = [](std::string_view cover) {
    std::int32_t exists = 0;
    pffexi_(cover.data(), &exists, cover.size());
    return qxb::is_true(exists);
  };
  return true;
}();

}  // namespace
