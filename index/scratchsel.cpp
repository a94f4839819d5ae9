// Scratch selection state and the remembered-key switch (see scratchsel.hpp).
#include "index/scratchsel.hpp"

#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxfeat/index.h"

namespace qxf::idx {

ScratchSelection &scratch_selection() {
  // The reference is bound on the first call; later calls reuse it and reach the same object.
  static ScratchSelection &s = qxb::lasting<ScratchSelection>();
  return s;
}

namespace {

void drop_keys(ScratchSelection &s) {
  s.keys.clear();
  // clear() alone keeps the vector's capacity; this also asks, without a guarantee, for the memory
  // to be given back.
  s.keys.shrink_to_fit();
  s.key_count = 0;
}

// Raises a fatal message with one integer parameter.
void fatal(std::string_view tag, std::string_view text, std::int32_t param) {
  mesrtn_(tag.data(), tag.size());
  mesint_(&param);
  const std::int32_t number = 0;
  fatal_(text.data(), &number, text.size());
}

}  // namespace

}  // namespace qxf::idx

void tavrnq_(const int32_t *iact) {
  qxf::entry([&] {
    using namespace qxf::idx;
    ScratchSelection &s = scratch_selection();
    switch (*iact) {
      case 0:
      case 2:
        drop_keys(s);
        s.key_list = kKeysOff;
        break;
      case 1:
        // Passing 1 again discards keys already remembered, so the next list starts empty.
        drop_keys(s);
        s.key_list = kKeysToMake;
        break;
      default:
        // An IACT of 3, say, arrives here with the keys and key_list still unchanged.
        fatal("TAVRNQ", "%1% is not a legal value for IACT.", *iact);
    }
  });
}
