// What the routines over a coverage's table set share: the coverage's
// place (tavo directory, owner prefix, upper-cased name), the listing of its
// tables, a table channel closed on every path, and the small steps that
// carry a table to another coverage name (new name, data path relocated
// into a coverage directory, identifier items), with the message helper.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/tabledb.h"

namespace qxf::cov {

inline constexpr std::int32_t kTableSetCapacity = 1000;  // tables listed for a coverage
inline constexpr std::size_t kNameField = 32;            // a table name
inline constexpr std::size_t kPathField = 255;
inline constexpr std::size_t kOwnerField = 8;
inline constexpr std::size_t kItemField = 16;
inline constexpr std::size_t kSubField = 32;
inline constexpr std::int32_t kReadOnly = 1;
inline constexpr std::int32_t kReadWrite = 2;

inline std::string trimmed(const char *s, std::size_t n) {
  return std::string(qxb::trim_field(s, n));
}

// A table channel owned by the routine that opened it: closed when it goes
// out of scope or at close().
struct TableChannel {
  std::int32_t channel = 0;  // 0 while nothing is open

  TableChannel() = default;
  TableChannel(const TableChannel &) = delete;
  TableChannel &operator=(const TableChannel &) = delete;
  ~TableChannel() { close(); }
  void close() {
    if (channel > 0) tavcls_(&channel);
    channel = 0;
  }
};

// A coverage's tavo directory, owner prefix and upper-cased name.
struct Place {
  std::string dir, owner, name;
};
inline Place place_of(std::string_view cover) {
  std::array<char, kPathField> dir, name;
  std::array<char, kOwnerField> owner;
  tavarc_(cover.data(), dir.data(), owner.data(), name.data(), cover.size(), dir.size(),
          owner.size(), name.size());
  return {trimmed(dir.data(), dir.size()), trimmed(owner.data(), owner.size()),
          trimmed(name.data(), name.size())};
}

struct Listed {
  std::string name;
  bool external;
};
// The table set of the coverage at the place; false when the directory
// file does not open.
inline bool list_tables(const Place &p, std::int32_t capacity, std::vector<Listed> &out) {
  std::vector<char> names(static_cast<std::size_t>(capacity) * kNameField);
  std::vector<std::int32_t> flags(static_cast<std::size_t>(capacity));
  std::int32_t count = 0, st = 0;
  tavmat_(p.name.data(), p.dir.data(), p.owner.data(), &capacity, names.data(), flags.data(),
          &count, &st, p.name.size(), p.dir.size(), p.owner.size(), kNameField);
  if (st != 0) return false;
  for (std::int32_t k = 0; k < count; ++k)
    out.push_back({trimmed(names.data() + static_cast<std::size_t>(k) * kNameField, kNameField),
                   flags[static_cast<std::size_t>(k)] == -1});
  return true;
}

// Opens a table of the place; the channel, or 0 with the status in *status.
inline std::int32_t open_table(std::string_view name, const Place &p, std::int32_t mode,
                               std::int32_t *status = nullptr) {
  std::int32_t ch = 0, count = 0, reclen = 0, st = 0;
  tavopn_(name.data(), p.dir.data(), p.owner.data(), &mode, &ch, &count, &reclen, &st,
          name.size(), p.dir.size(), p.owner.size());
  if (status != nullptr) *status = st;
  return st == 0 ? ch : 0;
}

inline bool table_exists(std::string_view name, const Place &p) {
  std::int32_t flag = 0;
  tavexf_(name.data(), p.dir.data(), p.owner.data(), &flag, name.size(), p.dir.size(),
          p.owner.size());
  return flag != 0;
}

// Erases a table; an external one keeps its data file.  The status.
inline std::int32_t erase_table(std::string_view name, const Place &p) {
  const std::int32_t keep_file = 0;
  std::int32_t st = 0;
  tavers_(name.data(), p.dir.data(), p.owner.data(), &keep_file, &st, name.size(), p.dir.size(),
          p.owner.size());
  return st;
}

inline std::int32_t rename_table(std::string_view from, std::string_view to, const Place &p) {
  std::int32_t st = 0;
  tavrnf_(from.data(), to.data(), p.dir.data(), p.owner.data(), &st, from.size(), to.size(),
          p.dir.size(), p.owner.size());
  return st;
}

// The table's name under another coverage name.
inline std::string twin_name(std::string_view table, std::string_view cover) {
  std::array<char, kNameField> n;
  cpynam_(table.data(), cover.data(), n.data(), table.size(), cover.size(), n.size());
  return trimmed(n.data(), n.size());
}

// The real data path of a table, "" when it cannot be located.
inline std::string located(std::string_view table, const Place &p) {
  std::array<char, kPathField> path;
  std::int32_t st = 0;
  tavloc_(table.data(), p.dir.data(), p.owner.data(), path.data(), &st, table.size(),
          p.dir.size(), p.owner.size(), path.size());
  return st == 0 ? trimmed(path.data(), path.size()) : std::string();
}

// The data file's name in the coverage directory ("" for none).
inline std::string relocated(std::string_view path, std::string_view cover) {
  std::array<char, kPathField> moved;
  cpypth_(path.data(), cover.data(), moved.data(), path.size(), cover.size(), moved.size());
  return trimmed(moved.data(), moved.size());
}

// Points an external table at a data path; the status of rextrn_.
inline std::int32_t point_at(std::string_view table, std::string_view path, const Place &p) {
  std::int32_t st = 0;
  rextrn_(table.data(), path.data(), p.dir.data(), p.owner.data(), &st, table.size(),
          path.size(), p.dir.size(), p.owner.size());
  return st;
}

// The subclass table kind of a table of the coverage (6, 7, 8, 11), 0 for
// none; *status as ruscls_.
inline std::int32_t subclass_type(std::string_view cover, std::string_view table,
                                  std::int32_t *status = nullptr) {
  std::array<char, kSubField> sub;
  std::int32_t type = 0, st = 0;
  ruscls_(cover.data(), table.data(), sub.data(), &type, &st, cover.size(), table.size(),
          sub.size());
  if (status != nullptr) *status = st;
  return type;
}

// Issues a message under the tag with the texts as its parameters.
inline void say(const char *tag, std::string_view text,
                std::initializer_list<std::string_view> args,
                void (*severity)(const char *, const int32_t *, size_t)) {
  const std::int32_t n = -1, flag = 0;
  mesrtn_(tag, std::char_traits<char>::length(tag));
  for (std::string_view a : args) meschr_(a.data(), &flag, a.size());
  severity(text.data(), &n, text.size());
}

// The coverage's number item (code 1) or ID item (code 2).
inline std::string identifier(std::string_view cover, std::int32_t code) {
  std::array<char, kItemField> item;
  fatitm_(cover.data(), &code, item.data(), cover.size(), item.size());
  return trimmed(item.data(), item.size());
}

// Whether the table on the channel still has an identifier item of the
// coverage name: a renaming that did not reach every item record.
inline bool still_named_after(std::int32_t ch, std::string_view cover) {
  for (std::int32_t code = 1; code <= 2; ++code) {
    std::array<char, kItemField> name;
    qxb::put_field(name.data(), name.size(), identifier(cover, code));
    std::array<std::int32_t, 5> desc{};
    std::int32_t kind = 0;
    tavexi_(&ch, name.data(), desc.data(), &kind, name.size());
    if (kind != 0) return true;
  }
  return false;
}

}  // namespace qxf::cov
