// A TAVO table holding an item of every type (D, C, I, N, B, F in two
// widths each where the type has two), written and read back through the
// public routines, for the transfer tests of TAVO and SQLite alike.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qxbase/field.hpp"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"

namespace typed_table {

struct ItemDef {
  const char *name;
  int32_t type, width, output_width, decimals;
};

// The items of the typed table, in order.
inline const std::vector<ItemDef> &items() {
  static const std::vector<ItemDef> defs = {
      {"SEEN", 1, 8, 8, -1},  {"NAME", 2, 12, 12, -1}, {"COUNT", 3, 6, 6, -1},
      {"AREA", 4, 10, 10, 3}, {"CODE", 5, 4, 8, -1},   {"SMALL", 5, 2, 6, -1},
      {"ELEV", 6, 8, 12, 4},  {"RATIO", 6, 4, 8, 2},
  };
  return defs;
}

// One value: the number, or the text of a C item.
struct Value {
  double number = 0;
  std::string text;
  bool operator==(const Value &) const = default;
};
using Row = std::vector<Value>;

inline void PrintTo(const Value &v, std::ostream *os) { *os << v.number << "/'" << v.text << "'"; }

// Three rows of the typed table: ordinary values, limits and blanks.
inline std::vector<Row> sample_rows() {
  return {
      {{20140105, ""}, {0, "Main St"}, {42, ""}, {12.5, ""}, {100000, ""}, {-7, ""},
       {-17.25, ""}, {0.5, ""}},
      {{19991231, ""}, {0, "O'Neil, \"x\""}, {-99999, ""}, {-0.001, ""}, {-2147483647, ""},
       {32767, ""}, {1.0e10, ""}, {-3.25, ""}},
      {{0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}},
  };
}

inline std::array<char, 255> path_field(const std::string &s) {
  std::array<char, 255> f;
  qxb::put_field(f.data(), f.size(), s);
  return f;
}

// Defines `table` in the tavo directory (owner vek) with the typed items,
// or the items given, and writes the rows.
inline void make(const std::string &tavo, const std::string &table, const std::vector<Row> &rows,
                 const std::vector<ItemDef> &defs = items()) {
  std::array<char, 32> name;
  std::array<char, 255> dir = path_field(tavo);
  std::array<char, 8> owner;
  qxb::put_field(name.data(), name.size(), table);
  qxb::put_field(owner.data(), owner.size(), "vek");
  int32_t ch = 0, st = 0;
  const int32_t templ = 0;
  tavdef_(name.data(), dir.data(), owner.data(), &templ, &ch, &st, name.size(), dir.size(),
          owner.size());
  ASSERT_EQ(st, 0) << table;
  for (const ItemDef &d : defs) {
    std::array<char, 16> n, blank;
    qxb::put_field(n.data(), n.size(), d.name);
    qxb::blank_field(blank.data(), blank.size());
    const int32_t mode = 0, start = 0;
    const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    tavadi_(&ch, &mode, n.data(), blank.data(), blank.data(), &d.type, &d.width,
            &d.output_width, &d.decimals, &c1, &c2, &c3, &c4, &c5, &c6, &start, &st, n.size(),
            blank.size(), blank.size());
    ASSERT_EQ(st, 0) << d.name;
  }
  const int32_t len = 4096;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<char> rec(4096, ' ');
    for (std::size_t i = 0; i < defs.size(); ++i) {
      std::array<char, 16> n;
      qxb::put_field(n.data(), n.size(), defs[i].name);
      std::array<int32_t, 5> desc{};
      int32_t kind = 0;
      tavex2_(&ch, n.data(), desc.data(), &kind, n.size());
      std::array<char, 320> text;
      qxb::put_field(text.data(), text.size(), rows[r][i].text);
      tavenc_(desc.data(), &rows[r][i].number, text.data(), &len, rec.data(), &st, text.size());
      ASSERT_EQ(st, 0) << defs[i].name << " row " << r;
    }
    const int32_t n = static_cast<int32_t>(r + 1);
    tavput_(&ch, &n, rec.data(), &st);
    ASSERT_EQ(st, 0);
  }
  tavcls_(&ch);
}

// The table's items (name, type, width, decimals) and its rows' values.
struct Contents {
  std::vector<std::string> names;
  std::vector<std::array<int32_t, 5>> descs;
  std::vector<Row> rows;
  int32_t status = -99;
};

inline Contents read(const std::string &tavo, const std::string &table) {
  Contents c;
  std::array<char, 35> name;
  std::array<char, 255> dir = path_field(tavo);
  std::array<char, 8> owner;
  qxb::put_field(name.data(), name.size(), table);
  qxb::put_field(owner.data(), owner.size(), "vek");
  const int32_t mode = 1;
  int32_t ch = 0, count = 0, reclen = 0;
  tavopn_(name.data(), dir.data(), owner.data(), &mode, &ch, &count, &reclen, &c.status,
          name.size(), dir.size(), owner.size());
  if (c.status != 0) return c;
  std::string names(255 * 16, ' ');
  const int32_t maximum = 255;
  int32_t n = 0;
  itmall_(&ch, &maximum, names.data(), &n, 16);
  for (int32_t i = 0; i < n; ++i) {
    c.names.emplace_back(qxb::trim_field(names.data() + 16 * i, 16));
    std::array<int32_t, 5> d{};
    int32_t kind = 0;
    tavex2_(&ch, names.data() + 16 * i, d.data(), &kind, 16);
    c.descs.push_back(d);
  }
  const int32_t len = 4096;
  for (int32_t r = 1; r <= count; ++r) {
    std::vector<char> rec(4096, ' ');
    int32_t st = 0;
    tavget_(&ch, &r, rec.data(), &st);
    if (st != 0) break;
    Row row;
    for (const auto &d : c.descs) {
      Value v;
      std::array<char, 320> text;
      qxb::blank_field(text.data(), text.size());
      tavdec_(rec.data(), &len, d.data(), &v.number, text.data(), &st, text.size());
      if (d[2] == 2) v.text = std::string(qxb::trim_field(text.data(), text.size()));
      row.push_back(v);
    }
    c.rows.push_back(row);
  }
  tavcls_(&ch);
  return c;
}

}  // namespace typed_table
