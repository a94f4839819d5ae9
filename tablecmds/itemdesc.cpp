// The item description file: the definitions of items of a table open on
// a channel written to a text file for the host, two lines per item (the
// name; then width, output width, type letter, decimals, alternate name and
// position in 33 characters).  What is described depends on what the name
// turns out to be: a regular item with the redefined items inside it, a
// redefined item with every item inside it and a check of its boundaries,
// a related item, a pseudo-item or an expression as one item, or "#ALL"
// for the items of a feature attribute table after its standard items.
//
// The file is written beside the one it replaces and renamed over it once
// complete, so a failure never leaves a half-written description in place
// of the old one.
//
// State: none.  Fixed limits: names looked up in 128 characters, item names
// of 16; the standard items of the classes in kAllClasses.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/messages.h"
#include "qxbase/scratch.h"
#include "qxbase/strings.h"
#include "qxbase/textunit.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/tablecmds.h"
#include "tablecmds/itemrecs.hpp"
#include "tabledb/records.hpp"

using namespace qxf::cmds;

namespace {

constexpr std::size_t kLookup = 128;  // names are converted in 128 characters
constexpr std::string_view kAll = "#ALL";
constexpr std::string_view kEquation = "EQUATION";
constexpr std::string_view kRelated = "//";
constexpr std::int32_t kRegularPosition = -1;   // the position of a regular item
constexpr std::string_view kTempPrefix = "xd";  // the file written beside the target

// Kinds of tavex2_ (100 more for an item with a current index).
constexpr std::int32_t kKindItem = 1;
constexpr std::int32_t kKindRedefined = 2;
constexpr std::int32_t kKindRelated = 3;
constexpr std::int32_t kKindPseudo = 4;
constexpr std::int32_t kKindExpression = 5;

// "#ALL": per feature class, the standard items skipped and how the
// reference byte is found (twice or once an item's width, plus a constant).
struct AllClass {
  std::int32_t feature_class;
  std::int32_t skipped;
  std::string_view width_item;  // blank: the reference byte is the constant
  std::int32_t width_factor;
  std::int32_t constant;
};
constexpr std::array<AllClass, 4> kAllClasses = {{
    {1, 4, "AREA", 2, 9},     // polygons and points: AREA, PERIMETER, cover#, cover-ID
    {2, 7, "LENGTH", 1, 25},  // arcs: FNODE#, TNODE#, LPOLY#, RPOLY#, LENGTH, cover#, cover-ID
    {4, 3, "", 0, 13},        // nodes: ARC#, cover#, cover-ID
    {7, 8, "", 0, 33},        // sections
}};

struct Description {
  std::string name;
  std::int32_t width;
  std::int32_t output_width;
  std::int32_t type;
  std::int32_t decimals;
  std::string alternate;
  std::int32_t position;
};

void put_number(std::string &line, std::size_t width, long value) {
  line += right_aligned(value, width);
}

// The description file being written.
class Writer {
 public:
  explicit Writer(std::int32_t unit) : unit_(unit) {}
  bool ok() const { return ok_; }
  void item(const Description &d) {
    std::string first(d.name.substr(0, std::min(d.name.size(), kItemName)));
    first.resize(kItemName, ' ');
    std::string second;
    put_number(second, 4, d.width);
    put_number(second, 4, d.output_width);
    second += (d.type >= 1 && d.type <= 6) ? qxf::tav::kTypeLetters[d.type - 1] : ' ';
    put_number(second, 4, d.decimals);
    std::string alternate(d.alternate.substr(0, std::min(d.alternate.size(), kItemName)));
    alternate.resize(kItemName, ' ');
    second += alternate;
    put_number(second, 4, d.position);
    line(first);
    line(second);
  }
  void item(const ItmRec &rec, std::int32_t position) {
    item({std::string(name_of(rec)), rec.width, rec.output_width, rec.type, rec.decimals,
          std::string(alternate_of(rec)), position});
  }

 private:
  void line(const std::string &text) {
    if (!ok_) return;
    std::int32_t status = 0;
    lunwrl_(&unit_, text.data(), &status, text.size());
    if (status != 0) ok_ = false;
  }
  std::int32_t unit_;
  bool ok_ = true;
};

bool inside(const ItmRec &rec, std::int32_t first, std::int32_t last) {
  return rec.start >= first && rec.start + rec.width - 1 <= last;
}

std::int32_t describe(std::int32_t channel, std::string_view given, std::int32_t feature_class,
                      Writer &out) {
  const std::int32_t kode_unit = 3, kode_count = 4;
  const std::int32_t unit = tavinf_(&channel, &kode_unit);
  const std::int32_t item_count = tavinf_(&channel, &kode_count);
  std::array<char, kLookup> converted_field;
  qxb::put_field(converted_field.data(), converted_field.size(), given);
  chrfcs_(converted_field.data(), converted_field.size());
  const std::string converted(qxb::trim_field(converted_field.data(), converted_field.size()));
  ItmRec rec{};

  if (converted == kAll) {
    const auto cls = std::find_if(kAllClasses.begin(), kAllClasses.end(), [&](const AllClass &c) {
      return c.feature_class == feature_class;
    });
    if (cls == kAllClasses.end()) return 0;
    std::int32_t reference = cls->constant;
    if (!cls->width_item.empty()) {
      std::array<char, kItemName> name;
      qxb::put_field(name.data(), name.size(), cls->width_item);
      std::array<std::int32_t, 5> desc{};
      std::int32_t kind = 0;
      tavex2_(&channel, name.data(), desc.data(), &kind, name.size());
      reference += cls->width_factor * desc[1];
    }
    for (std::int32_t n = cls->skipped + 1; read_item(unit, n, rec) == Read::kOk; ++n)
      out.item(rec, n <= item_count ? kRegularPosition : rec.start - reference);
    return 0;
  }

  std::array<std::int32_t, 5> desc{};
  std::int32_t kind = 0;
  tavex2_(&channel, given.data(), desc.data(), &kind, given.size());
  if (kind > 100) kind -= 100;
  const auto from_descriptor = [&](std::string name) {
    out.item({std::move(name), desc[1], desc[4], desc[2], desc[3], {}, kRegularPosition});
  };
  switch (kind) {
    case kKindItem: {
      std::int32_t n = 1;
      for (;; ++n) {
        if (read_item(unit, n, rec) != Read::kOk) return 0;
        if (name_of(rec) == converted || alternate_of(rec) == converted) break;
      }
      out.item(rec, kRegularPosition);
      const std::int32_t first = rec.start;
      const std::int32_t last = rec.start + rec.width - 1;
      for (n = item_count + 1; read_item(unit, n, rec) == Read::kOk && inside(rec, first, last);
           ++n)
        out.item(rec, rec.start - first);
      return 0;
    }
    case kKindRedefined: {
      const std::int32_t first = desc[0];
      const std::int32_t last = desc[0] + desc[1] - 1;
      std::int32_t regular_first = 0, regular_last = 0;
      for (std::int32_t n = 1; read_item(unit, n, rec) == Read::kOk; ++n) {
        if (!inside(rec, first, last)) continue;
        if (n <= item_count) {
          out.item(rec, kRegularPosition);
          if (regular_first == 0) regular_first = rec.start;
          regular_last = rec.start + rec.width - 1;
        } else {
          out.item(rec, rec.start - first);
        }
      }
      if (regular_first == first && regular_last == last) return 0;
      inform("EXRCTI", "A redefined item begin column must correspond");
      inform("EXRCTI", "to a normal item begin column, and its end column");
      inform("EXRCTI", "must correspond to a normal item end column.");
      return -1;
    }
    case kKindRelated: {
      const std::size_t at = converted.rfind(kRelated);
      std::string item = at == std::string::npos ? converted : converted.substr(at + 2);
      from_descriptor(item.substr(0, std::min(item.size(), kItemName)));
      return 0;
    }
    case kKindPseudo:
      from_descriptor(converted.empty() ? converted : converted.substr(1, kItemName));
      return 0;
    case kKindExpression:
      from_descriptor(std::string(kEquation));
      return 0;
    default:
      return -1;
  }
}

std::int32_t write_description(std::int32_t channel, std::string_view file, std::string_view item,
                               std::int32_t feature_class) {
  constexpr std::int32_t kCreateFailed = -1;  // afcre_'s status
  if (file.empty() || dexist_(file.data(), file.size()) == 0) return kCreateFailed;
  std::array<char, qxf::tav::kPathLen> temp;
  std::int32_t status = 0;
  gennam2_(file.data(), kTempPrefix.data(), temp.data(), &status, file.size(), kTempPrefix.size(),
           temp.size());
  if (status != 0) return kCreateFailed;
  const std::string temp_path(qxb::trim_field(temp.data(), temp.size()));
  auto discard = [&] {
    std::int32_t ignored = 0;
    mdelet_(temp_path.data(), &ignored, temp_path.size());
  };
  std::int32_t unit = 0;
  afcre_(&unit, temp_path.data(), &status, temp_path.size());
  if (status != 0) {
    discard();
    return status;
  }
  Writer out(unit);
  std::int32_t result = kCreateFailed;
  try {
    result = describe(channel, item, feature_class, out);
  } catch (...) {
    afcls_(&unit);
    discard();
    throw;
  }
  afcls_(&unit);
  if (!out.ok()) {
    discard();
    return kCreateFailed;
  }
  mrenam_(temp_path.data(), file.data(), &status, temp_path.size(), file.size());
  if (status != 0) {
    discard();
    return kCreateFailed;
  }
  return result;
}

}  // namespace

void exrcti_(const int32_t *channel, const char *file, const char *item,
             const int32_t *feature_class, int32_t *status, size_t file_len, size_t item_len) {
  qxf::entry([&] {
    const std::string path(qxb::trim_field(file, file_len));
    *status = write_description(*channel, path, std::string_view(item, item_len), *feature_class);
  });
}
