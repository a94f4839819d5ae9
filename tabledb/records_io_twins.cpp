// The value-argument twins of the record, scratch and search routines:
// numbers by value, the key text of a search as a NUL-terminated string,
// the result an int32 (frame/twin.hpp).  Each calls its routine once,
// through the call-table wrapper where the routine has a slot.
//
// State: none.
#include <array>
#include <cstdint>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/tabledb.h"
#include "tabledb/records.hpp"

namespace twin = qxf::twin;

namespace {

constexpr std::size_t kValueLen = 320;  // the character-value field of a search key

using SearchRoutine = void (*)(const int32_t *, const double *, const char *, const int32_t *,
                               const int32_t *, int32_t *, int32_t *, void *, size_t);

// The search twins: the key text goes in a 320-character field, filled
// only for a C item; the found value becomes 1 or 0 in place.  Written by
// hand: whether the text is passed at all depends on the descriptor.
void search(SearchRoutine routine, int32_t channel, double key, const char *key_text,
            const int32_t *descriptor, int32_t count, int32_t *found, int32_t *record,
            void *buffer) {
  std::array<char, kValueLen> field;
  field.fill(' ');
  if (descriptor[2] == qxf::tav::kTypeChar) {
    const qxf::twin::Text t(key_text);
    qxb::put_field(field.data(), field.size(),
                   std::string_view(t.data, std::min(t.size, kValueLen)));
  }
  routine(&channel, &key, field.data(), descriptor, &count, found, record, buffer, field.size());
  *found = qxb::is_true(*found) ? 1 : 0;
}

}  // namespace

extern "C" {

int32_t tavgetC(int32_t channel, int32_t record, void *buffer) {
  return twin::result(-1, &tavget_, channel, record, buffer, twin::out);
}

int32_t tavputC(int32_t channel, int32_t record, void *buffer) {
  return twin::result(-1, &tavput_, channel, record, buffer, twin::out);
}

int32_t tavdelC(int32_t channel, int32_t record) {
  return twin::result(-1, &tavdel_, channel, record, twin::out);
}

int32_t tavibfC(int32_t channel, void *buffer, int32_t record_len) {
  return twin::result(-1, &tavibf_, channel, buffer, record_len, twin::out);
}

int32_t tavcpyC(int32_t from, int32_t to) {
  return twin::result(-1, &tavcpy_, from, to, twin::out);
}

int32_t tavcmtC(int32_t channel) {
  return twin::result(-1, &tavcmt_, channel, twin::Out{-1});
}

int32_t tavrbkC(int32_t channel) {
  return twin::result(-1, &tavrbk_, channel, twin::Out{-1});
}

int32_t tavfshC(int32_t channel) {
  return twin::result(0, &tavfsh_, channel);
}

void tavbinC(int32_t channel, double key, const char *key_text, const int32_t *descriptor,
             int32_t count, int32_t *found, int32_t *record, void *buffer) {
  qxf::entry(
      [&] { search(&tavbin_, channel, key, key_text, descriptor, count, found, record, buffer); });
}

void tavlinC(int32_t channel, double key, const char *key_text, const int32_t *descriptor,
             int32_t count, int32_t *found, int32_t *record, void *buffer) {
  qxf::entry(
      [&] { search(&tavlin_, channel, key, key_text, descriptor, count, found, record, buffer); });
}

}  // extern "C"
