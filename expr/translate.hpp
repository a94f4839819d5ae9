// The expression translator: the text of an expression over the items of a
// table (or over constants alone, in no-table mode) into a postfix code and
// its expression type.  tavtrn_ (qxfeat/translator.h) runs this.
#pragma once

#include <cstdint>
#include <string_view>

#include "tabledb/trnstate.hpp"

namespace qxf::trn {

constexpr std::int32_t kRelateSelection = -999;  // a text "^" + non-blank: not translated
constexpr int kTokenWidth = 320;                 // the longest token
constexpr int kKeywordWidth = 128;               // keywords and item names compare in 128

// Translates text for the channel (outside 0..30: no-table mode) into code
// (80 pairs) and type.  Returns the status of tavtrn_: 0, -1 or -999.  A
// failed translation gives back every slot it took and leaves the code
// empty (first pair kind 0), so a stray release of it frees nothing.
std::int32_t translate(std::int32_t channel, std::string_view text, Pair *code, std::int32_t &type);

}  // namespace qxf::trn
