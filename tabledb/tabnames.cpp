// Names of tables that belong to a coverage, and names for work tables.
//
// An attribute table of a coverage is named from the coverage and the
// feature class type (ROADS.aat, ROADS.tatLINES); a companion table from the
// coverage and a kind (ROADS.CODE, ROADS.CODE_TMP).  A work table is named
// "$$TEMP" + four digits, the first such name not taken in the directory.
//
// State: the process-wide work-table counter, 0..9999 and round again; the
// engine's start-up sets it to 0.
//
// Limits: companion names are made from coverage names of at most 27
// characters; 10,000 work-table names, more than a directory file can hold
// tables (9,999), so a free one always exists.
#include "tabledb/tabnames.hpp"

#include <array>
#include <cstdio>
#include <string>

#include "frame/entry.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxfeat/tabledb.h"
#include "tabledb/records.hpp"

namespace qxf::tav {

namespace {

// Attribute-table suffixes by feature class type, and whether the subclass
// is appended to the name.
struct AttributeSuffix {
  std::int32_t type;
  std::string_view suffix;
  bool subclass;
};
constexpr std::array<AttributeSuffix, 12> kAttributeSuffixes = {{
    {1, "pat", false},    // point
    {2, "aat", false},    // arc
    {3, "pat", false},    // polygon
    {4, "nat", false},    // node
    {5, "tic", false},    // tic
    {6, "tat", true},     // annotation
    {7, "sec", true},     // section
    {8, "rat", true},     // route
    {11, "pat", true},    // region
    {12, "bnd", false},   // bnd
    {102, "stk", false},  // STK
    {103, "vat", false},  // VAT
}};

// Companion suffixes by kind 1..18.
constexpr std::array<std::string_view, 18> kCompanionSuffixes = {
    ".pat", ".aat", ".pat", ".bnd", ".tic", ".code", ".prf", ".arf", ".xrf",
    ".trn", ".add", ".rej", ".txt", ".clr", ".sta",  ".hst", ".vat", ".stk"};

constexpr std::int32_t kTmpKinds = 10000;           // kind + 10000: the "_TMP" form
constexpr std::size_t kMaxCompanionCover = 27;      // longest coverage name of a companion
constexpr std::int32_t kTypeOutOfRangeNumber = 27;  // message number of the kind check

std::int32_t temp_number = 0;

void fatal_message(const char *tag, const char *text, std::int32_t number) {
  if (tag != nullptr) mesrtn_(tag, std::char_traits<char>::length(tag));
  fatal_(text, &number, std::char_traits<char>::length(text));
}

}  // namespace

void reset_temp_counter() {
  temp_number = 0;
}
std::int32_t temp_counter() {
  return temp_number;
}

}  // namespace qxf::tav

using namespace qxf::tav;

extern "C" void tavcov_(const char *cover, const int32_t *type, const char *subclass, char *table,
                        size_t cover_len, size_t subclass_len, size_t table_len) {
  qxf::entry([&] {
    const AttributeSuffix *entry = nullptr;
    for (const AttributeSuffix &s : kAttributeSuffixes)
      if (s.type == *type) entry = &s;
    if (entry == nullptr) {
      mesrtn_("TAVCOV", 6);
      mesint_(type);
      fatal_message(nullptr, "Invalid type %1% (TAVCOV)", -1);
    }

    char name[kPathLen];
    qxb::put_field(name, sizeof name, qxb::upper_copy(qxb::trim_field(cover, cover_len)));
    const bool qualified = qxb::is_true(qhstnam_f_(name, sizeof name));
    if (qualified) {
      const std::int32_t strip = 1;
      hstnam_f_(name, &strip, sizeof name);
    }

    std::string result =
        std::string(qxb::trim_field(name, sizeof name)) + "." + std::string(entry->suffix);
    if (entry->subclass) result += qxb::upper_copy(qxb::trim_field(subclass, subclass_len));
    qxb::put_field(table, table_len, result);
    if (qualified) {
      const std::int32_t put_on = 0;
      hstnam_f_(table, &put_on, table_len);
    }
  });
}

extern "C" void tavnam_(const char *cover, const int32_t *kind, char *name, size_t cover_len,
                        size_t name_len) {
  qxf::entry([&] {
    const std::string_view c = qxb::trim_field(cover, cover_len);
    if (c.empty()) {
      qxb::blank_field(name, name_len);
      return;
    }
    const bool tmp = *kind > kTmpKinds;
    const std::int32_t k = tmp ? *kind - kTmpKinds : *kind;
    if (k < 1 || k > static_cast<std::int32_t>(kCompanionSuffixes.size()))
      fatal_message(nullptr, "TYPE OUT OF RANGE (TAVOPN)", kTypeOutOfRangeNumber);
    if (c.size() > kMaxCompanionCover) fatal_message("TAVNAM", "FILE NAME TOO LONG", -1);

    std::string result = std::string(c) + std::string(kCompanionSuffixes[k - 1]);
    if (tmp) result += "_TMP";
    if (!qxb::put_field(name, name_len, qxb::upper_copy(result))) qxb::blank_field(name, name_len);
  });
}

extern "C" void tavtmp_(const char *tavo_dir, const char *owner, char *table, size_t tavo_dir_len,
                        size_t owner_len, size_t table_len) {
  qxf::entry([&] {
    for (std::int32_t tries = 0; tries < kTempNames; ++tries) {
      char candidate[16];
      std::snprintf(candidate, sizeof candidate, "$$TEMP%04d", static_cast<int>(temp_number));
      temp_number = (temp_number + 1) % kTempNames;
      std::int32_t flag = 0;
      const size_t len = std::char_traits<char>::length(candidate);
      tavexf_(candidate, tavo_dir, owner, &flag, len, tavo_dir_len, owner_len);
      if (flag == 0) {
        qxb::put_field(table, table_len, candidate);
        return;
      }
    }
    qxb::blank_field(table, table_len);
  });
}
