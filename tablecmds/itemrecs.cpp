// The item records of a table as the table commands read and add them (see
// itemrecs.hpp): file facts, the checked record read, the two forms of an
// added item and the tagged messages.  No state of its own.
#include "tablecmds/itemrecs.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "qxbase/messages.h"
#include "tabledb/storage_routines.hpp"

namespace qxf::cmds {

// The channel test follows the call, so a channel below 1 gives false whatever status tavfti_
// returns. facts is written only on success, so a caller that gets false still has the values it
// passed in. The path, directory record and lengths are received only because tavfti_ returns
// them.
bool file_facts(std::int32_t channel, Facts &facts) {
  std::array<char, tav::kPathLen> path;
  std::int32_t dir_record = 0, unit = 0, count = 0, status = 0;
  std::array<std::int32_t, 3> lengths{};
  tavfti_(&channel, path.data(), &dir_record, &unit, &count, lengths.data(), &status, path.size());
  if (status != 0 || channel < 1) return false;
  facts.items_unit = unit;
  facts.item_count = count;
  return true;
}

Facts file_facts_or_fatal(std::int32_t channel, std::string_view tag) {
  Facts f;
  if (!file_facts(channel, f)) {
    // The tag is set before fatal_ is called, as message() does for the other severities.
    mesrtn_(tag.data(), tag.size());
    constexpr std::string_view kText = "Bad Channel Number";
    const std::int32_t number = -1;
    fatal_(kText.data(), &number, kText.size());
  }
  return f;
}

bool sound(const ItmRec &rec) {
  // start counts from 1, so the last byte is start + width - 1: start 4093 with width 4 ends at
  // 4096 and passes, start 4094 fails.
  return rec.start >= 1 && rec.width >= 1 &&
         static_cast<std::int32_t>(rec.start) + rec.width - 1 <= kRecordBytes && rec.type >= 1 &&
         rec.type <= 6;
}

Read read_item(std::int32_t unit, std::int32_t n, ItmRec &rec) {
  std::int32_t status = 0;
  irditm_(&unit, &rec, &tav::kItmRecLen, &n, &status);
  // The status is tested first, so sound() never judges bytes that no read has filled.
  if (status != 0) return Read::kEnd;
  return sound(rec) ? Read::kOk : Read::kDamaged;
}

char list_letter(std::int32_t type) {
  // Codes count from 1 and the letters from 0: type 5 gives kListLetters[4], 'B'. The bound is the
  // letter count, 11, so codes 7 to 11 have a letter here although sound() accepts only 1 to 6.
  if (type < 1 || type > static_cast<std::int32_t>(kListLetters.size())) return ' ';
  return kListLetters[type - 1];
}

std::string right_aligned(long value, std::size_t width) {
  std::array<char, 24> text;
  const int n = std::snprintf(text.data(), text.size(), "%*ld", static_cast<int>(width), value);
  // snprintf pads up to width but never cuts to it, and returns the length the number needs. For
  // width 5, 42 returns 5 and is kept with three blanks before it; 123456 returns 6 and becomes
  // "*****".
  if (n < 0 || static_cast<std::size_t>(n) > width) return std::string(width, '*');
  return std::string(text.data(), width);
}

void put_column(std::string &line, std::size_t first, std::size_t width, std::string_view text) {
  std::string field(text.substr(0, std::min(text.size(), width)));
  field.resize(width, ' ');
  // Columns count from 1, so first 5 with width 3 replaces offsets 4 to 6. The field is exactly
  // width long, which keeps later columns in place when the line already covers these. A line
  // shorter than first - 1 characters makes replace throw.
  line.replace(first - 1, width, field);
}

void put_number(std::string &line, std::size_t first, std::size_t width, long value) {
  line.replace(first - 1, width, right_aligned(value, width));
}

namespace {

// Both forms of an added item end in this one call of tavadi_. Scalars go by address and the
// lengths of the three names follow at the end, in the order of the names.
std::int32_t add(std::int32_t channel, std::int32_t mode, std::string_view name,
                 std::string_view alternate, std::string_view follow, std::int32_t type,
                 std::int32_t width, std::int32_t output_width, std::int32_t decimals,
                 const std::int16_t (&attributes)[6], std::int32_t start) {
  std::array<char, kItemName> n, a, f;
  qxb::put_field(n.data(), n.size(), name);
  qxb::put_field(a.data(), a.size(), alternate);
  qxb::put_field(f.data(), f.size(), follow);
  std::int32_t status = 0;
  tavadi_(&channel, &mode, n.data(), a.data(), f.data(), &type, &width, &output_width, &decimals,
          &attributes[0], &attributes[1], &attributes[2], &attributes[3], &attributes[4],
          &attributes[5], &start, &status, n.size(), a.size(), f.size());
  return status;
}

void message(int severity, std::string_view tag, std::string_view text, std::string_view param) {
  mesrtn_(tag.data(), tag.size());
  // The parameter is handed over only when the text has a place for it; a param given with a text
  // lacking "%1%" is dropped. It must be set before the severity call, which issues the text.
  if (text.find("%1%") != std::string_view::npos) {
    const std::int32_t flag = 0;
    meschr_(param.data(), &flag, param.size());
  }
  const std::int32_t number = -1;
  switch (severity) {
    case QXB_NONFTL:
      nonftl_(text.data(), &number, text.size());
      break;
    case QXB_WARN:
      warn_(text.data(), &number, text.size());
      break;
    // QXB_INFORM arrives here, as would a severity not listed above.
    default:
      inform_(text.data(), &number, text.size());
      break;
  }
}

}  // namespace

std::int32_t add_copy(std::int32_t channel, std::int32_t mode, const ItmRec &rec,
                      std::string_view follow, std::int32_t start) {
  // tavadi_ takes the six further attributes in the order of bytes 22, 32,
  // 34, 18, 36, 38.
  const std::int16_t attributes[6] = {rec.carried1, rec.carried2, rec.carried3,
                                      rec.carried4, rec.carried5, rec.carried6};
  // The item's own rec.start is not passed on: its place in the new table comes from follow or
  // start, according to mode.
  return add(channel, mode, name_of(rec), alternate_of(rec), follow, rec.type, rec.width,
             rec.output_width, rec.decimals, attributes, start);
}

std::int32_t add_new(std::int32_t channel, std::string_view name, std::string_view alternate,
                     std::int32_t type, std::int32_t width, std::int32_t output_width,
                     std::int32_t decimals) {
  // Mode 0 with an empty follow appends, so items added by successive calls stand in call order.
  return add(channel, 0, name, alternate, {}, type, width, output_width, decimals, kNewAttributes,
             0);
}

void nonfatal(std::string_view tag, std::string_view text, std::string_view param) {
  message(QXB_NONFTL, tag, text, param);
}
void warn(std::string_view tag, std::string_view text, std::string_view param) {
  message(QXB_WARN, tag, text, param);
}
void inform(std::string_view tag, std::string_view text, std::string_view param) {
  message(QXB_INFORM, tag, text, param);
}

}  // namespace qxf::cmds
