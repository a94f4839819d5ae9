// The per-record evaluation of reselection: reads one record of a table
// channel and tells whether a logical expression holds for it.
//
// State: none.  The record goes to a local buffer of 4096 bytes, the
// longest record a table can have.  The record read is the engine's
// tavget_ (call-table slot 72); until the record routines are part of the
// library no record can be read and every record counts as not satisfying
// the expression.
#include <array>
#include <cstdint>

#include "expr/evaluate.hpp"
#include "frame/entry.hpp"
#include "qxbase/messages.h"
#include "qxfeat/translator.h"

// tavget_(channel, record number, record buffer, status): the record read
// of the tabular engine.
extern "C" __attribute__((weak)) void tavget_(const int32_t *channel, const int32_t *record_number,
                                              void *record, int32_t *status);

namespace {

constexpr std::size_t kRecordBytes = 4096;  // the longest record of a table

}  // namespace

// tavsel_(channel, record number, code, result): reads record n of the
// channel (tavget_) and evaluates the logical code on it (tavevl_ with the
// channel's record length).  result: 1 when the expression holds, 0 when
// it does not, and 0 when the record cannot be read or the evaluation
// fails.  A value other than 0 or 1 (a code that is not logical) is fatal:
// "Expression not of type Logical" (tag TAVSEL); result is then 0.
void tavsel_(const int32_t *channel, const int32_t *record_number, const int32_t *code,
             int32_t *result) {
  *result = 0;
  qxf::entry([&] {
    if (tavget_ == nullptr) return;
    alignas(8) std::array<unsigned char, kRecordBytes> record{};
    std::int32_t status = -1;
    tavget_(channel, record_number, record.data(), &status);
    if (status != 0) return;
    const std::int32_t length = qxf::trn::channel_record_length(*channel);
    double value = 0.0;
    std::int32_t st = -1;
    tavevl_(code, record.data(), &length, &value, &st);
    if (st != 0) return;
    if (value == 1.0) {
      *result = 1;
      return;
    }
    if (value == 0.0) return;
    mesrtn_("TAVSEL", 6);
    const std::int32_t number = 0;
    const char text[] = "Expression not of type Logical";
    fatal_(text, &number, sizeof text - 1);
  });
}
