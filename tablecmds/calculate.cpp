// CALCULATE (calidf_) and MOVEITEM (movidf_): set one item of every
// selected record of a table in place, record by record, on a channel the
// caller has opened for writing.  CALCULATE gives a numeric item the value
// of an expression, MOVEITEM a character item the value of another
// character item or of a literal text.  Records are read and written
// through the second record entries (tavgt2_, tavpt2_; call-table slots
// 86 and 87), so that a provider can tell these updates apart.
//
// Neither routine has a status: every outcome is a message.  A record that
// cannot be read or evaluated is skipped in silence; one whose new value
// cannot be stored is left unchanged with a warning and the walk goes on;
// a failed write ends the walk, the records written before it staying
// written.  The channel stays open for the caller.
//
// State: none.  CALCULATE holds its translation from the translation to
// the end and always gives it back; MOVEITEM switches the change marking
// off only around its source lookup, so that just the target is marked as
// changed.  Fixed limits: records of 4096 bytes (the engine's largest),
// character values and the literal of 320 characters.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/expr.h"
#include "qxfeat/frame.h"
#include "qxfeat/index.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"
#include "tablecmds/itemrecs.hpp"

namespace {

using qxf::cmds::nonfatal;

constexpr int32_t kRecordBytes = qxf::cmds::kRecordBytes;  // record length given to the values
constexpr std::size_t kValueLen = 320;                     // character values, the literal
constexpr std::size_t kCodeWords = 160;                    // 80 (kind, value) pairs
constexpr int32_t kTypeChar = 2;                           // item type code C
constexpr int32_t kNumericExpression = 1;                  // tavtrn_'s numeric result type
constexpr int32_t kNoRelatedRecord = -3;  // a related item whose relate has no record
constexpr int32_t kMarkingOff = 0, kMarkingOn = -1;  // tavxtd_ flags

// start, width, type code, decimals (from tavexi_), and a fifth word kept
// zero: the related-item routines read five.
using Descriptor = std::array<int32_t, 5>;
using Record = std::array<char, kRecordBytes>;

// The records of a walk: every record 1..count while the selection set's
// first word is 0, else the set bits of that bit array up to count.
class Walk {
 public:
  Walk(int32_t count, int32_t selection) : count_(count), selection_(selection) {}
  // The next record number, 0 at the end.
  int32_t next() {
    if (selection_ == 0)
      ++r_;
    else
      r_ = bitnxt_(&r_, &selection_);
    if (r_ == 0 || r_ > count_) r_ = 0;
    return r_;
  }

 private:
  int32_t count_;
  int32_t selection_;
  int32_t r_ = 0;
};

// A translated code, given back to the translator when it goes out of
// scope (also when a fatal error ends the call).
struct Translation {
  std::array<int32_t, kCodeWords> words{};
  bool held = false;
  ~Translation() {
    if (held) tavcle_(words.data());
  }
};

// Change marking off for the life of the guard, then on again.
struct MarkingOff {
  MarkingOff() { tavxtd_(&kMarkingOff); }
  ~MarkingOff() { tavxtd_(&kMarkingOn); }
};

// The item's descriptor and lookup kind on the channel; kind 0 when the
// table has no such item.
int32_t find_item(int32_t channel, const char *name, size_t name_len, Descriptor &d) {
  int32_t kind = 0;
  tavexi_(&channel, name, d.data(), &kind, name_len);
  return kind;
}

// The per-record warning: the related-record text for status -3, else the
// routine's own; %1% the record number.
void record_unchanged(std::string_view tag, int32_t status, std::string_view otherwise,
                      int32_t record) {
  const std::string_view text = status == kNoRelatedRecord
                                    ? "No matching relate record for record %1%.  Record unchanged."
                                    : otherwise;
  mesrtn_(tag.data(), tag.size());
  mesint_(&record);
  const int32_t number = -1;
  warn_(text.data(), &number, text.size());
}

}  // namespace

// calidf_: the target is looked up on the channel mapped through slot 83,
// the expression translated on the one mapped through slot 84; records go
// through the caller's channel.  The evaluation and the encoding work on a
// 4096-byte record.  The encoding refuses NaN and values outside an
// integer item's range, so such a value leaves its record unchanged.
void calidf_(const int32_t *channel, const int32_t *count, const int32_t *selection,
             const char *target, const char *expression, size_t target_len,
             size_t expression_len) {
  qxf::entry([&] {
    constexpr std::string_view kTag = "CALIDF";
    const int32_t item_channel = tavchn_(channel);
    const int32_t code_channel = tavchn2_(channel);
    Descriptor d{};
    if (find_item(item_channel, target, target_len, d) == 0)
      return nonfatal(kTag, "Target Item %1% not found.", qxb::trim_field(target, target_len));
    if (d[2] == kTypeChar) return nonfatal(kTag, "Target Item must be Numeric.");

    Translation code;
    int32_t type = 0, st = 0;
    tavtrn_(&code_channel, expression, code.words.data(), &type, &st, expression_len);
    if (st != 0) return;  // the translator has said why
    code.held = true;
    if (type != kNumericExpression) return nonfatal(kTag, "Incorrect expression type.");

    Record rec{};
    const char blank = ' ';
    Walk walk(*count, *selection);
    for (int32_t r = walk.next(); r != 0; r = walk.next()) {
      tavgt2_(channel, &r, rec.data(), &st);
      if (st != 0) continue;
      double value = 0.0;
      tavevl_(code.words.data(), rec.data(), &kRecordBytes, &value, &st);
      if (st != 0) continue;
      tavenc_(d.data(), &value, &blank, &kRecordBytes, rec.data(), &st, 1);
      if (st != 0) {
        record_unchanged(kTag, st, "Error in calculation for record %1%.  Record unchanged.", r);
        continue;
      }
      tavpt2_(channel, &r, rec.data(), &st);
      if (st != 0) return nonfatal(kTag, "Error writing to File.");
    }
  });
}

// movidf_: a source value that cannot be read (a related item whose relate
// has no record) leaves the record unchanged with the per-record warning
// instead of moving a blank over the target.
void movidf_(const int32_t *channel, const int32_t *count, const int32_t *selection,
             const char *target, const char *source, const char *literal, size_t target_len,
             size_t source_len, size_t literal_len) {
  qxf::entry([&] {
    constexpr std::string_view kTag = "MOVIDF";
    const int32_t item_channel = tavchn_(channel);
    Descriptor td{};
    if (find_item(item_channel, target, target_len, td) == 0)
      return nonfatal(kTag, "Target Item %1% not found.", qxb::trim_field(target, target_len));
    if (td[2] != kTypeChar) return nonfatal(kTag, "Target Item must be Character.");

    std::array<char, kValueLen> text;
    qxb::put_field(text.data(), text.size(),
                   qxb::trim_field(literal, std::min(literal_len, kValueLen)));
    const std::string_view source_name = qxb::trim_field(source, source_len);
    const bool item_mode = !source_name.empty();
    Descriptor sd{};
    if (item_mode) {
      int32_t kind = 0;
      {
        const MarkingOff off;
        kind = find_item(item_channel, source, source_len, sd);
      }
      if (kind == 0) return nonfatal(kTag, "%1% not found.", source_name);
      if (sd[2] != kTypeChar) return nonfatal(kTag, "%1% is not character.", source_name);
    }

    constexpr std::string_view kUnchanged = "Error in move for record %1%.  Record unchanged.";
    Record rec{};
    const double zero = 0.0;
    Walk walk(*count, *selection);
    for (int32_t r = walk.next(); r != 0; r = walk.next()) {
      int32_t st = 0;
      tavgt2_(channel, &r, rec.data(), &st);
      if (st != 0) continue;
      if (item_mode) {
        double number = 0.0;
        tavdec_(rec.data(), &kRecordBytes, sd.data(), &number, text.data(), &st, text.size());
        if (st != 0) {
          record_unchanged(kTag, st, kUnchanged, r);
          continue;
        }
      }
      tavenc_(td.data(), &zero, text.data(), &kRecordBytes, rec.data(), &st, text.size());
      if (st != 0) {
        record_unchanged(kTag, st, kUnchanged, r);
        continue;
      }
      tavpt2_(channel, &r, rec.data(), &st);
      if (st != 0) return nonfatal(kTag, "Error while writing to File.");
    }
  });
}

// calidfC: the selection word by value, handed on by reference.
int32_t calidfC(int32_t channel, int32_t count, int32_t selection, const char *target,
                const char *expression) {
  return qxf::twin::result(0, &calidf_, channel, count, selection, target, expression);
}
