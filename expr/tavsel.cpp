// The per-record evaluation of reselection: reads one record of a table
// channel and tells whether a logical expression holds for it.
//
// State: none.  The record goes to a local buffer of 4096 bytes, the
// longest record a table defines; a table whose stored record length is
// longer (a foreign or damaged directory entry) gets a buffer of its length.  The record read is
// the engine's tavget_ (call-table slot 72).
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "expr/evaluate.hpp"
#include "frame/entry.hpp"
#include "qxbase/messages.h"
#include "qxfeat/tabledb.h"
#include "qxfeat/expr.h"

namespace {

constexpr std::size_t kRecordBytes = 4096;  // the longest record of a table
constexpr std::int32_t kChannels = 30;      // table channels 1..30

}  // namespace

void tavsel_(const int32_t *channel, const int32_t *record_number, const int32_t *code,
             int32_t *result) {
  *result = 0;
  qxf::entry([&] {
    if (*channel < 1 || *channel > kChannels) return;
    // The read fills the channel's record length, rounded up to whole words;
    // a table whose stored length exceeds 4096 bytes gets a buffer to match.
    const std::int32_t length = qxf::trn::channel_record_length(*channel);
    alignas(8) std::array<unsigned char, kRecordBytes> local;
    std::vector<unsigned char> large;
    unsigned char *record = local.data();
    const std::size_t needed = (static_cast<std::size_t>(std::max(length, 0)) + 3) / 4 * 4;
    if (needed > kRecordBytes) {
      large.resize(needed);
      record = large.data();
    }
    std::int32_t status = -1;
    tavget_(channel, record_number, record, &status);
    if (status != 0) return;
    double value = 0.0;
    std::int32_t st = -1;
    tavevl_(code, record, &length, &value, &st);
    *result = qxf::trn::selection_result(st, value);
  });
}

namespace qxf::trn {

std::int32_t selection_result(std::int32_t st, double value) {
  if (st != 0 || value == 0.0) return 0;
  if (value == 1.0) return 1;
  mesrtn_("TAVSEL", 6);
  const std::int32_t number = 0;
  const char text[] = "Expression not of type Logical";
  fatal_(text, &number, sizeof text - 1);
  return 0;  // not reached: fatal_ ends the call
}

}  // namespace qxf::trn
