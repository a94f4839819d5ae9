// The record merge engine: fills an output table whose layout is defined
// from an input table record by record.  Each regular output item takes its
// bytes from the input record when the input has an item of that name
// (piece kind 1), else from the matching join record when the join table
// has one (kind 2; its empty value when no join record matches), else
// nothing (kind 0).  It is the one record loop of ADDITEM, DROPITEM,
// JOINITEM and PULLITEMS.
//
// Every output record starts from the output table's empty values, so no
// byte of the previous record survives in bytes that no piece covers.
// Merge types 1, 3 and 2 on a current index read and search the join table
// through JoinRecords, JoinBinarySearch and JoinIndexSearch
// (joinsearch.hpp), which give the answers of tavget_, tavbin_ and tavsix_
// with less work per input record, unless a provider may serve the record
// reads.
//
// State: none; all buffers are per call.  Fixed limits: records of 4096
// bytes, a piece list of 1024 entries (an output with more regular items is
// refused), relate values of 320 characters.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frame/calltable.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"
#include "tablecmds/itemrecs.hpp"
#include "tablecmds/joinsearch.hpp"
#include "tablecmds/rewrite.hpp"
#include "tabledb/channels.hpp"

namespace qxf::cmds {
namespace {

constexpr std::int32_t kValueLen = 320;                  // decoded relate values
constexpr std::int32_t kDecodeLen = kRecordBytes;        // record length handed to tavdec_
constexpr double kLargestRecordValue = 2'140'000'000.0;  // larger relate values count as 0
constexpr double kRoundUp = 0.1;                         // 2.95 finds record 3
constexpr std::size_t kBufferBytes = kRecordBytes + 4;   // a record and the scratch's margin
constexpr std::string_view kTag = "TAVMRG";
constexpr std::int32_t kReclenFact = 2;                  // tavinf_: record length
constexpr std::int32_t kRecordCountFact = 6;             // tavinf_: record count

using Buffer = std::array<char, kBufferBytes>;

struct Piece {
  std::int32_t kind = 0;
  std::array<std::int32_t, 4> source{};
  std::array<std::int32_t, 4> output{};
};

// The item's descriptor and lookup kind on a channel; kind 0 when the
// channel is not open or has no such item.
std::int32_t look_up(std::int32_t channel, std::string_view name,
                     std::array<std::int32_t, 4> &desc) {
  if (channel < 1 || name.empty()) return 0;
  std::array<char, kItemName> field;
  qxb::put_field(field.data(), field.size(), name);
  std::int32_t kind = 0;
  tavexi_(&channel, field.data(), desc.data(), &kind, field.size());
  return kind;
}

// The piece list; false when the output is not open or has more than
// kMaxPieces regular items.
bool build_pieces(std::int32_t in, std::int32_t join, std::int32_t out,
                  std::vector<Piece> &pieces) {
  Facts facts;
  if (!file_facts(out, facts) || facts.item_count > kMaxPieces) return false;
  pieces.assign(static_cast<std::size_t>(std::max(facts.item_count, 0)), Piece{});
  for (std::int32_t i = 1; i <= facts.item_count; ++i) {
    ItmRec rec{};
    Piece &p = pieces[static_cast<std::size_t>(i - 1)];
    if (read_item(facts.items_unit, i, rec) != Read::kOk) continue;  // kind 0: nothing written
    const std::string_view name = name_of(rec);
    if (look_up(in, name, p.source) > 0) {
      p.kind = 1;
    } else if (look_up(join, name, p.source) > 0) {
      p.kind = 2;
    } else {
      continue;
    }
    p.output = {rec.start, p.source[1], p.source[2], p.source[3]};
  }
  return true;
}

// Whether a piece's source and output bytes lie inside the records.
bool in_bounds(const Piece &p) {
  const std::int32_t w = p.source[1];
  return w >= 1 && p.source[0] >= 1 && p.source[0] + w - 1 <= kRecordBytes && p.output[0] >= 1 &&
         p.output[0] + w - 1 <= kRecordBytes;
}

// The join record number of a merge type 3 relate value: NaN, infinities
// and values beyond 2,140,000,000 are 0 before any conversion.
std::int32_t record_of(double value) {
  if (!std::isfinite(value) || std::fabs(value) > kLargestRecordValue) value = 0.0;
  return static_cast<std::int32_t>(std::trunc(value + kRoundUp));
}

}  // namespace

std::int32_t regular_items(std::int32_t channel) {
  Facts facts;
  return file_facts(channel, facts) ? facts.item_count : 0;
}

std::int32_t merge_records(std::int32_t type, std::int32_t in, std::int32_t join,
                           std::int32_t out, std::string_view relate, std::int32_t join_count) {
  std::vector<Piece> pieces;
  if (!build_pieces(in, join, out, pieces)) {
    nonfatal(kTag, "Failed to add item.");
    return -2;
  }
  std::array<char, kValueLen> blank;
  blank.fill(' ');

  std::array<std::int32_t, 4> in_desc{}, join_desc{};
  const bool relate_in_input = look_up(in, relate, in_desc) > 0;
  const std::int32_t join_kind = look_up(join, relate, join_desc);

  std::int32_t out_len = tav::open_channel(out) != nullptr ? tavinf_(&out, &kReclenFact) : 0;
  Buffer empty{};
  std::int32_t st = 0;
  tavibf_(&out, empty.data(), &out_len, &st);

  // Only bytes below the record length and the pieces' ends ever change,
  // so each record resets those from the empty record.
  std::size_t reset = static_cast<std::size_t>(std::clamp(out_len, 0, kRecordBytes));
  for (const Piece &p : pieces)
    if (p.kind != 0 && in_bounds(p))
      reset = std::max(reset, static_cast<std::size_t>(p.output[0] - 1 + p.source[1]));
  reset = std::min((reset + 3) / 4 * 4, kBufferBytes);

  Buffer input{}, joined{}, output{};
  // The merge's own reads and searches of the join table, unless a
  // provider may serve the record reads.
  std::optional<JoinRecords> records;
  std::optional<JoinBinarySearch> binary;
  std::optional<JoinIndexSearch> indexed;
  if (join_count != 0 && qxf::frame::feat_override_flag == 0 &&
      (type == kMergeBinary || type == kMergeRecord || (type == kMergeLinear && join_kind >= 100))) {
    records.emplace(join, join_count, tavinf_(&in, &kRecordCountFact));
    if (type == kMergeBinary) binary.emplace(*records, join_desc, join_count, joined.data());
    if (type == kMergeLinear) indexed.emplace(*records, join_desc, join_count, joined.data());
  }
  std::array<char, kValueLen> text;
  text.fill(' ');
  double number = 0.0;  // the relate value persists from record to record
  for (std::int32_t r = 1;; ++r) {
    tavget_(&in, &r, input.data(), &st);
    if (st != 0) return 0;
    if (relate_in_input) {
      tavdec_(input.data(), &kDecodeLen, in_desc.data(), &number, text.data(), &st, text.size());
    }
    bool found = false;
    if (join_count != 0) {
      std::int32_t hit = 0, n = 0;
      switch (type) {
        case kMergeBinary:
          if (binary) {
            found = binary->find(number, text.data(), text.size(), n);
            break;
          }
          tavbin_(&join, &number, text.data(), join_desc.data(), &join_count, &hit, &n,
                  joined.data(), text.size());
          found = qxb::is_true(hit);
          break;
        case kMergeLinear:
          if (indexed) {
            found = indexed->find(number, text.data(), text.size(), n);
            break;
          }
          if (join_kind < 100) {
            tavlin_(&join, &number, text.data(), join_desc.data(), &join_count, &hit, &n,
                    joined.data(), text.size());
          } else {
            tavsix_(&join, &number, text.data(), join_desc.data(), &join_count, &hit, &n,
                    joined.data(), text.size());
          }
          found = qxb::is_true(hit);
          break;
        case kMergeRecord:
          n = record_of(number);
          if (n >= 1 && n <= join_count) {
            // A record that cannot be read matches nothing: its bytes would
            // be those of the record read before it.
            if (records) {
              st = records->read(n, joined.data());
            } else {
              tavget_(&join, &n, joined.data(), &st);
            }
            found = st == 0;
          }
          break;
        default:
          mesrtn_(kTag.data(), kTag.size());
          tav::msg::fatal("Illegal merge type");
      }
    }
    std::memcpy(output.data(), empty.data(), reset);
    for (const Piece &p : pieces) {
      if (p.kind == 0 || !in_bounds(p)) continue;
      const auto at = static_cast<std::size_t>(p.output[0] - 1);
      const auto from = static_cast<std::size_t>(p.source[0] - 1);
      const auto width = static_cast<std::size_t>(p.source[1]);
      if (p.kind == 1) {
        std::memcpy(output.data() + at, input.data() + from, width);
      } else if (found) {
        std::memcpy(output.data() + at, joined.data() + from, width);
      } else {
        const double zero = 0.0;
        tavenc_(p.output.data(), &zero, blank.data(), &kDecodeLen, output.data(), &st,
                blank.size());
      }
    }
    tavput_(&out, &r, output.data(), &st);
    if (st != 0) {
      mesrtn_(kTag.data(), kTag.size());
      mesint_(&r);
      const std::string_view t = "Error writing record %1% of the output table (TAVMRG).";
      const std::int32_t number_id = -1;
      nonftl_(t.data(), &number_id, t.size());
      return -1;
    }
  }
}

}  // namespace qxf::cmds

using namespace qxf::cmds;

void gdecar_(const int32_t *in_channel, const int32_t *join_channel, const int32_t *out_channel,
             int32_t *kinds, int32_t *sources, int32_t *outputs) {
  qxf::entry([&] {
    std::vector<Piece> pieces;
    if (!build_pieces(*in_channel, *join_channel, *out_channel, pieces)) {
      kinds[0] = qxf::tav::open_channel(*out_channel) != nullptr ? -1 : 0;
      return;
    }
    kinds[0] = static_cast<int32_t>(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      kinds[i + 1] = pieces[i].kind;
      std::memcpy(sources + 4 * i, pieces[i].source.data(), sizeof pieces[i].source);
      std::memcpy(outputs + 4 * i, pieces[i].output.data(), sizeof pieces[i].output);
    }
  });
}

void tavmrg_(const int32_t *merge_type, const int32_t *in_channel, const int32_t *join_channel,
             const int32_t *out_channel, const char *relate_item, const int32_t *join_count,
             size_t relate_len) {
  qxf::entry([&] {
    merge_records(*merge_type, *in_channel, *join_channel, *out_channel,
                  qxb::trim_field(relate_item, std::min(relate_len, kItemName)), *join_count);
  });
}

int32_t tavmrgC(int32_t merge_type, int32_t in_channel, int32_t join_channel, int32_t out_channel,
                const char *relate_item, int32_t join_count) {
  return qxf::twin::result(-1, &tavmrg_, merge_type, in_channel, join_channel, out_channel,
                           relate_item, join_count);
}
