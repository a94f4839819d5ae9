// Shared fixture of the table-command tests: the table fixture with helpers
// that add items with chosen attributes, read a table's item layout back,
// write records and patch the owner's directory file.
#pragma once

#include <string>
#include <vector>

#include "qxfeat/tablecmds.h"
#include "tabledb/tables/tables_fixture.hpp"

namespace cmds_test {

using namespace tables_test;

// One item as the tests describe and compare it.
struct Itm {
  std::string name;
  int32_t start;
  int32_t width;
  int32_t type;
  std::string alternate = {};
  bool operator==(const Itm &o) const {
    return name == o.name && start == o.start && width == o.width && type == o.type &&
           alternate == o.alternate;
  }
};
inline std::ostream &operator<<(std::ostream &os, const Itm &i) {
  return os << i.name << "@" << i.start << "+" << i.width << ":" << i.type << "/" << i.alternate;
}

class CmdsTest : public TablesTest {
 protected:
  // Adds an item with every attribute given.
  int32_t add_full(int32_t ch, std::string_view name, int32_t type, int32_t width,
                   int32_t output_width, int32_t decimals, std::string_view alternate,
                   const std::array<int16_t, 6> &attributes, int32_t mode = 0, int32_t start = 0) {
    Item n(name), a(alternate), f("");
    int32_t st = 0;
    tavadi_(&ch, &mode, n.data, a.data, f.data, &type, &width, &output_width, &decimals,
            &attributes[0], &attributes[1], &attributes[2], &attributes[3], &attributes[4],
            &attributes[5], &start, &st, n.size(), a.size(), f.size());
    return st;
  }

  // Every record of the channel's items file.
  std::vector<Itm> layout(int32_t ch) {
    std::vector<Itm> r;
    const int32_t n = info(ch, 11);
    for (int32_t k = 1; k <= n; ++k) {
      const ItmRec it = item(ch, k);
      r.push_back({std::string(it.item_name()), it.start, it.width, it.type,
                   std::string(qxb::trim_field(it.alternate, 16))});
    }
    return r;
  }

  // A table of C items of the given widths named A, B, C, ... and closed.
  void make_chars(std::string_view name, const std::vector<int32_t> &widths) {
    const int32_t ch = define(name);
    ASSERT_GT(ch, 0);
    char letter = 'A';
    for (int32_t w : widths) ASSERT_EQ(add(ch, std::string(1, letter++), 2, w), 0);
    tavcls_(&ch);
  }

  void put_record(int32_t ch, int32_t n, std::string bytes) {
    bytes.resize(static_cast<std::size_t>(info(ch, 2)), ' ');
    int32_t st = 0;
    tavput_(&ch, &n, bytes.data(), &st);
    ASSERT_EQ(st, 0);
  }

  std::string dir_file() const { return tavo + (style83 ? "/vek.dir" : "/vekdr9"); }

  // Reads, changes and writes back directory record n.
  template <class F>
  void patch_dir(int32_t n, F &&change) {
    int32_t unit = 0, st = 0, access = 2;
    const std::string p = dir_file();
    tavod0_(p.data(), &access, &unit, &st, p.size());
    ASSERT_EQ(st, 0);
    DirRec r{};
    irddir_(&unit, &r, &qxf::tav::kDirRecLen, &n, &st);
    ASSERT_EQ(st, 0);
    change(r);
    iwtdir_(&unit, &r, &qxf::tav::kDirRecLen, &n, &st);
    ASSERT_EQ(st, 0);
    iclose_(&unit);
  }

  std::vector<std::string> texts() { return qxb::testing::message_texts(); }
  bool said(std::string_view text) {
    for (const auto &m : qxb::testing::messages())
      if (m.text == text) return true;
    return false;
  }
};

}  // namespace cmds_test
