// Item listings: the paged listing of a table's item definitions, the
// table's regular item names (or the pseudo-item names) for listings,
// transfers and the shapefile attribute writers, and the pick of one name
// out of two name arrays that the record listings use (the default behind
// call-table slot 85).
//
// State: none.  Fixed limits: listing lines of 80 characters; item names of
// 16; itmallC collects at most 4096 names at a time (a record of 4096 bytes
// holds no more items), itmall2C exactly the channel's item count.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "frame/entry.hpp"
#include "qxbase/dialogue.h"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/strings.h"
#include "qxfeat/expr.h"
#include "qxfeat/frame.h"
#include "qxfeat/index.h"
#include "qxfeat/tablecmds.h"
#include "tablecmds/itemrecs.hpp"
#include "tabledb/channels.hpp"

using namespace qxf::cmds;

namespace {

constexpr std::string_view kItmall = "ITMALL";
constexpr std::int32_t kPseudoChannel = -1;        // channel -1 lists the pseudo-items
constexpr std::size_t kLineLen = 80;               // an item line
constexpr std::int32_t kMostNames = kRecordBytes;  // items a record can hold
constexpr std::size_t kTwinName = kItemName + 1;   // 16 characters and the NUL
constexpr std::string_view kHeader =
    "COLUMN   ITEM NAME        WIDTH OUTPUT  TYPE N.DEC  ALTERNATE NAME     INDEXED?";
constexpr std::string_view kRedefined = "     **  REDEFINED ITEMS  **";

// Whether the item of the record has a current index file.
bool indexed(std::int32_t channel, const ItmRec &rec) {
  std::array<std::int32_t, 5> desc = {rec.start, rec.width, rec.type, rec.decimals,
                                      rec.output_width};
  std::int32_t ordinal = 0;
  tavord_(&channel, desc.data(), &ordinal);
  if (ordinal <= 0) return false;
  std::array<char, qxf::tav::kPathLen> path;
  tavxnm_(&channel, &ordinal, path.data(), path.size());
  std::int32_t current = 0;
  tavxxf_(&channel, path.data(), &current, path.size());
  return qxb::is_true(current);
}

// One line of the listing.
std::string item_line(std::int32_t channel, const ItmRec &rec) {
  std::string line(kLineLen, ' ');
  put_number(line, 1, 5, rec.start);
  put_column(line, 8, 16, name_of(rec));
  put_number(line, 28, 4, rec.width);
  put_number(line, 32, 6, rec.output_width);
  line[42] = list_letter(rec.type);
  if (rec.decimals == -1)
    put_column(line, 49, 2, " -");
  else
    put_number(line, 49, 2, rec.decimals);
  put_column(line, 55, 16, alternate_of(rec));
  put_column(line, 72, 7, indexed(channel, rec) ? "Indexed" : "   -   ");
  return line;
}

// Writes a line of paged output; false once the listing was told to stop.
bool write_line(std::string_view line) {
  std::int32_t stop = 0;
  p23wrt_(line.data(), &stop, line.size());
  return !qxb::is_true(stop);
}

void list_items(std::int32_t channel) {
  const std::int32_t mapped = tavchn2_(&channel);
  const Facts facts = file_facts_or_fatal(mapped, "LSTITM");
  p23ini_();
  bool going = write_line(" ") && write_line(kHeader);
  ItmRec rec{};
  for (std::int32_t n = 1; going; ++n) {
    if (read_item(facts.items_unit, n, rec) != Read::kOk) break;
    if (n == facts.item_count + 1) going = write_line(kRedefined);
    if (going) going = write_line(item_line(mapped, rec));
  }
  if (going) write_line(" ");
  p23end_();
}

void all_items(std::int32_t channel, std::int32_t maximum, char *names, std::int32_t *count,
               std::size_t names_len) {
  if (channel == kPseudoChannel) {
    tavpil_(&maximum, names, count, names_len);
    return;
  }
  const Facts facts = file_facts_or_fatal(channel, kItmall);
  ItmRec rec{};
  for (std::int32_t n = 1; n <= facts.item_count && n <= maximum; ++n) {
    std::int32_t status = 0;
    irditm_(&facts.items_unit, &rec, &qxf::tav::kItmRecLen, &n, &status);
    if (status != 0) {
      mesrtn_(kItmall.data(), kItmall.size());
      qxf::tav::msg::fatal("Bad items file");
    }
    qxb::put_field(names + static_cast<std::size_t>(n - 1) * names_len, names_len, name_of(rec));
  }
  *count = std::max(0, std::min(maximum, facts.item_count));
}

}  // namespace

void lstitm_(const int32_t *channel) {
  qxf::entry([&] { list_items(*channel); });
}

void itmall2_(const int32_t *channel, const int32_t *maximum, char *names, int32_t *count,
              size_t names_len) {
  qxf::entry([&] { all_items(*channel, *maximum, names, count, names_len); });
}

void itmall_(const int32_t *channel, const int32_t *maximum, char *names, int32_t *count,
             size_t names_len) {
  qxf::entry([&] {
    const std::int32_t mapped = tavchn2_(channel);
    itmall2_(&mapped, maximum, names, count, names_len);
  });
}

// itemwchs2_: entry i of the array bit 0 of the flag chooses.
void itemwchs2_(const int32_t *index, const int32_t *flag, const char *first, const char *second,
                char *out, size_t first_len, size_t second_len, size_t out_len) {
  qxf::entry([&] {
    if (*index < 1) {
      qxb::blank_field(out, out_len);
      return;
    }
    const bool from_first = qxb::is_true(*flag);
    const std::size_t len = from_first ? first_len : second_len;
    const char *entry = (from_first ? first : second) + static_cast<std::size_t>(*index - 1) * len;
    // The entry as it stands, blanks included, cut or blank-filled.
    const std::size_t n = std::min(len, out_len);
    std::memmove(out, entry, n);
    if (out_len > n) std::memset(out + n, ' ', out_len - n);
  });
}

// itmallC: names collected into 16-character fields, then handed out as
// strings.
int32_t itmallC(int32_t channel, int32_t maximum, char **names, int32_t *count) {
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    const std::int32_t wanted = std::clamp(maximum, 0, kMostNames);
    std::vector<char> fields;
    try {
      fields.assign(static_cast<std::size_t>(std::max(wanted, 1)) * kItemName, ' ');
    } catch (const std::bad_alloc &) {
      return -1;
    }
    std::int32_t n = 0;
    itmall2_(&channel, &wanted, fields.data(), &n, kItemName);
    n = std::clamp(n, 0, wanted);
    if (n > 0) f772ceearr(fields.data(), n, kItemName, names, kTwinName);
    if (count != nullptr) *count = n;
    return 0;
  });
}

// itmall2C: one malloc block of count pointers followed by count strings
// of 17 bytes.
int32_t itmall2C(int32_t channel, char ***block, int32_t *count) {
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    if (block != nullptr) *block = nullptr;
    const std::int32_t items = std::clamp(tavinfC(channel, 4), 0, kMostNames);
    std::vector<char> fields(static_cast<std::size_t>(std::max(items, 1)) * kItemName, ' ');
    std::int32_t n = 0;
    itmall2_(&channel, &items, fields.data(), &n, kItemName);
    n = std::clamp(n, 0, items);
    const std::size_t bytes = static_cast<std::size_t>(n) * (sizeof(char *) + kTwinName);
    auto *memory = static_cast<char *>(std::malloc(std::max<std::size_t>(bytes, 1)));
    if (memory == nullptr) return -1;
    char **pointers = reinterpret_cast<char **>(memory);
    char *strings = memory + static_cast<std::size_t>(n) * sizeof(char *);
    for (std::int32_t i = 0; i < n; ++i) {
      pointers[i] = strings + static_cast<std::size_t>(i) * kTwinName;
      f772cee(fields.data() + static_cast<std::size_t>(i) * kItemName, kItemName, pointers[i],
              kTwinName);
    }
    if (block != nullptr)
      *block = pointers;
    else
      std::free(memory);
    if (count != nullptr) *count = n;
    return 0;
  });
}
