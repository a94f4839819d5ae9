// Fixture of the whole-table item commands: a table IN with items A (C 4),
// N (B 4) and V (F 8) and a few records, a join table, the commands called
// through their by-reference forms, and snapshots of the workspace's files
// to prove that a failed command leaves everything as it was.
#pragma once

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "qxbase/messages.h"
#include "qxfeat/index.h"
#include "qxfeat/tablecmds.h"
#include "tablecmds/cmds_fixture.hpp"

namespace rewrite_test {

using namespace cmds_test;

struct Row {
  std::string a;
  int32_t n;
  double v;
};

class RewriteTest : public CmdsTest {
 protected:
  // A table of items A (C 4), N (B 4), V (F 8), one record per row.
  void make_input(std::string_view name, const std::vector<Row> &rows) {
    const int32_t ch = define(name);
    ASSERT_GT(ch, 0);
    ASSERT_EQ(add(ch, "A", 2, 4), 0);
    ASSERT_EQ(add(ch, "N", 5, 4), 0);
    ASSERT_EQ(add(ch, "V", 6, 8), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string rec(16, ' ');
      std::memcpy(rec.data(), (rows[i].a + "    ").data(), 4);
      std::memcpy(rec.data() + 4, &rows[i].n, 4);
      std::memcpy(rec.data() + 8, &rows[i].v, 8);
      put_record(ch, static_cast<int32_t>(i + 1), rec);
    }
    tavcls_(&ch);
  }
  void make_default_input() {
    make_input("IN", {{"ab", 1, 2.95}, {"cd", 2, 0.92}, {"ef", 3, -3.0}});
  }

  // A join table: K (B 4) and NAME (C 3); record k has K = keys[k-1] and
  // NAME "R" followed by k.
  void make_join(std::string_view name, const std::vector<int32_t> &keys) {
    const int32_t ch = define(name);
    ASSERT_GT(ch, 0);
    ASSERT_EQ(add(ch, "K", 5, 4), 0);
    ASSERT_EQ(add(ch, "NAME", 2, 3), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::string rec(8, ' ');
      std::memcpy(rec.data(), &keys[i], 4);
      const std::string nm = "R" + std::to_string(i + 1);
      std::memcpy(rec.data() + 4, nm.data(), std::min<std::size_t>(nm.size(), 3));
      put_record(ch, static_cast<int32_t>(i + 1), rec);
    }
    tavcls_(&ch);
  }

  int32_t additem(std::string_view in, std::string_view out, std::string_view item,
                  int32_t width, std::string_view type, std::string_view start,
                  std::string_view alternate = "") {
    Name i(in), o(out);
    Path d(tavo);
    Owner w("vek");
    Item it(item), al(alternate), st(start);
    Field<1> ty(type);
    const int32_t outw = width, dec = -1;
    int32_t status = 99;
    addit2_(i.data, d.data, w.data, o.data, d.data, w.data, it.data, &width, &outw, ty.data,
            &dec, al.data, st.data, &status, i.size(), d.size(), w.size(), o.size(), d.size(),
            w.size(), it.size(), ty.size(), al.size(), st.size());
    return status;
  }

  // A by-reference name-list command (dropit_ or pullit_'s argument order
  // folded into one call shape).
  template <class F>
  int32_t with_names(std::string_view in, std::string_view out,
                     const std::vector<std::string> &names, F &&call) {
    Name i(in), o(out);
    Path d(tavo);
    Owner w("vek");
    std::string fields;
    for (const auto &n : names) fields += std::string(Item(n).data, 16);
    const int32_t count = static_cast<int32_t>(names.size());
    int32_t status = 99;
    call(i, o, d, w, fields.data(), count, status);
    return status;
  }
  int32_t dropitem(std::string_view in, std::string_view out, const std::vector<std::string> &names) {
    return with_names(in, out, names, [](auto &i, auto &o, auto &d, auto &w, const char *f,
                                         const int32_t &count, int32_t &status) {
      dropit_(i.data, d.data, w.data, o.data, d.data, w.data, f, &count, &status, i.size(),
              d.size(), w.size(), o.size(), d.size(), w.size(), 16);
    });
  }
  int32_t pullitems(std::string_view in, std::string_view out, const std::vector<std::string> &names) {
    return with_names(in, out, names, [](auto &i, auto &o, auto &d, auto &w, const char *f,
                                         const int32_t &count, int32_t &status) {
      pullit_(i.data, d.data, w.data, o.data, d.data, w.data, &count, f, &status, i.size(),
              d.size(), w.size(), o.size(), d.size(), w.size(), 16);
    });
  }

  int32_t joinitem(int32_t type, std::string_view in, std::string_view join, std::string_view out,
                   std::string_view relate, std::string_view start = "") {
    Name i(in), j(join), o(out);
    Path d(tavo);
    Owner w("vek");
    Item r(relate), s(start);
    int32_t status = 99;
    joinit_(&type, i.data, d.data, w.data, j.data, d.data, w.data, o.data, d.data, w.data, r.data,
            s.data, &status, i.size(), d.size(), w.size(), j.size(), d.size(), w.size(), o.size(),
            d.size(), w.size(), r.size(), s.size());
    return status;
  }

  // Every record of a table, as bytes.
  std::vector<std::string> records(std::string_view name) {
    std::vector<std::string> r;
    Opened t = open(name, 1);
    if (t.status != 0) return r;
    std::vector<char> buf(4100);
    for (int32_t n = 1; n <= t.count; ++n) {
      int32_t st = 0;
      tavget_(&t.channel, &n, buf.data(), &st);
      if (st != 0) break;
      r.emplace_back(buf.data(), static_cast<std::size_t>(t.reclen));
    }
    tavcls_(&t.channel);
    return r;
  }

  // The value of one item of each record, as text (C) or number.
  std::vector<std::string> texts_of(std::string_view table, std::string_view item) {
    std::vector<std::string> r;
    Opened t = open(table, 1);
    if (t.status != 0) return r;
    const Found f = lookup(t.channel, item);
    std::vector<char> buf(4100);
    for (int32_t n = 1; n <= t.count; ++n) {
      int32_t st = 0;
      tavget_(&t.channel, &n, buf.data(), &st);
      Field<320> text;
      double num = 0;
      const int32_t len = 4096;
      tavdec_(buf.data(), &len, f.desc.data(), &num, text.data, &st, text.size());
      r.push_back(f.desc[2] == 2 ? text.str() : std::to_string(num));
    }
    tavcls_(&t.channel);
    return r;
  }

  std::vector<Itm> layout_of(std::string_view table) {
    Opened t = open(table, 1);
    if (t.status != 0) return {};
    std::vector<Itm> r = layout(t.channel);
    tavcls_(&t.channel);
    return r;
  }

  // Every file of the workspace but the owner's directory file, with its
  // bytes, and the tables in use.
  using Snapshot = std::map<std::string, std::string>;
  Snapshot snapshot() {
    Snapshot s;
    for (const auto &e : fs::recursive_directory_iterator(ws)) {
      if (!e.is_regular_file() || e.path().string() == dir_file()) continue;
      std::ifstream f(e.path(), std::ios::binary);
      s[e.path().string()] = std::string(std::istreambuf_iterator<char>(f), {});
    }
    for (const std::string &t : tables()) s["table:" + t] = "";
    return s;
  }
  std::vector<std::string> tables() {
    std::vector<std::string> r;
    Path d(tavo);
    Owner o("vek");
    Field<32> pattern("*");
    int32_t count = 0, st = 0;
    tavscn_o_(d.data, o.data, pattern.data, &count, &st, d.size(), o.size(), pattern.size());
    for (;;) {
      Name n;
      int32_t flag = 0;
      tavscn_n_(n.data, &flag, &st, n.size());
      if (st != 0) break;
      r.push_back(n.str());
    }
    tavscn_c_(&st);
    return r;
  }

  // Builds the item's index file.
  void index(std::string_view table, std::string_view item) {
    ASSERT_EQ(tvxit2C(std::string(table).c_str(), tavo.c_str(), "vek", std::string(item).c_str()),
              0);
  }
  int32_t kind_of(std::string_view table, std::string_view item) {
    Opened t = open(table, 1);
    const int32_t k = lookup(t.channel, item).kind;
    tavcls_(&t.channel);
    return k;
  }
};

}  // namespace rewrite_test
