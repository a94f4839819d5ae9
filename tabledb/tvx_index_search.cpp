// The indexed search of the second access path: the records holding a key,
// in the order of the item's current index (an MTREE file kept by the index
// layer and reached through the engine's hooks), one per call.  The search
// position lives in the index cached for the channel, so a caller gets
// every record with the key by calling again with the record number it
// received.  Records that do not read (deleted under the scratch, outside
// the selection set, unreadable) are passed over.
//
// State: none of its own.  Limits: keys of up to 320 characters, the
// longest character item.
#include <array>
#include <cstdint>
#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/messages.h"
#include "qxfeat/tabledb.h"
#include "tabledb/hooks.hpp"
#include "tabledb/records.hpp"

namespace {

constexpr std::size_t kKeyText = 320;    // the longest character key
constexpr std::int32_t kEqual = 3;       // tavcmp_: the key equals the value
constexpr std::int32_t kExhausted = -2;  // index_next: nothing delivered
constexpr std::int32_t kFound = -1;

}  // namespace

void tvxsix2_(const int32_t *channel, const double *key, const char *key_text,
              const int32_t *descriptor, const int32_t * /*unused*/, int32_t *found,
              int32_t *record, void *buffer, size_t key_text_len) {
  qxf::entry([&] {
    *found = 0;
    const std::int32_t mt = qxf::tav::hooks.index_current(*channel, descriptor);
    if (mt == 0) {
      const std::int32_t n = -1;
      const char text[] = "Searching on unindexed item (TVXSIX).";
      fatal_(text, &n, sizeof text - 1);
    }
    const std::size_t key_len = qxf::tav::compared_key_length(descriptor, key_text, key_text_len);
    if (*record == 0) qxf::tav::hooks.index_seek(mt, *key, std::string_view(key_text, key_len));
    std::array<char, kKeyText> text;  // a C entry's key, blank-padded
    const std::size_t width = qxf::tav::compared_entry_width(descriptor, text.size());
    for (;;) {
      double number = 0;
      std::int32_t at = 0;
      if (qxf::tav::hooks.index_next(mt, &number, text, &at) == kExhausted) return;
      std::int32_t result = 0;
      tavcmp_(key_text, key, text.data(), &number, descriptor, &result, key_len, width);
      if (result != kEqual) return;
      std::int32_t st = 0;
      tvxget2_(channel, &at, buffer, &st);
      if (st == 0) {
        *found = kFound;
        *record = at;
        return;
      }
    }
  });
}
