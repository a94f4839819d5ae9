// Shared fixture of the shapefile attribute tests: the attribute-table
// fixture's workspace with a table of one item of each kind, short forms
// of the attribute routines, and the readers of the .dbf files written
// (header words, python3-dbfread's view).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/dbase/dbase_support.hpp"
#include "exchange/shape/shape_support.hpp"
#include "qxbase/testing.hpp"
#include "qxfeat/exchange.h"
#include "support/commands.hpp"
#include "tabledb/attables/attables_fixture.hpp"

namespace shpatt_test {

using namespace attables_test;
namespace qt = qxb::testing;

// One row of the ROADS table: NAME C 12, COUNT B 4, AREA N 10.2, ELEV F 8,
// SEEN D 8.
struct Row {
  std::string name;
  double count, area, elev, seen;
};

inline const std::vector<Row> kRows = {{"Main Street", 42, 1234.5, -17.25, 20140105},
                                       {"Cafe", -7, 0.01, 1.5e-7, 0},
                                       {"Long Lane", 100000, 99999.99, 8848.5, 19991231}};

class ShpAttTest : public AttablesTest {
 protected:
  void SetUp() override {
    AttablesTest::SetUp();
    qt::set_fixed_time(2026, 3, 15);
    shpini_();
  }
  void TearDown() override {
    shpdbsend_();
    for (int32_t u = 1; u <= 2; ++u) shpcls_(&u);
    dbsrie_();
    dbsird_();
    AttablesTest::TearDown();
  }

  // The table path of a table in the workspace.
  std::string path_of(std::string_view table) const { return tavo + "!vek!" + std::string(table); }

  // Stores a value pair into item `item` of the record.
  void encode(int32_t ch, std::string_view item, double number, std::string_view text,
              std::vector<char> &rec) {
    const Found f = lookup(ch, item);
    ASSERT_NE(f.kind, 0) << item;
    std::string t(text);
    t.resize(320, ' ');
    const int32_t len = static_cast<int32_t>(rec.size());
    int32_t st = 0;
    tavenc_(f.desc.data(), &number, t.data(), &len, rec.data(), &st, t.size());
    ASSERT_EQ(st, 0) << item;
  }

  // A table of the items NAME, COUNT, AREA, ELEV, SEEN holding the rows.
  void make_roads(std::string_view table, const std::vector<Row> &rows = kRows) {
    const int32_t ch = define(table);
    ASSERT_GT(ch, 0);
    ASSERT_EQ(add(ch, "NAME", 2, 12), 0);
    ASSERT_EQ(add(ch, "COUNT", 5, 4), 0);
    ASSERT_EQ(add(ch, "AREA", 4, 10, "", 0, 0, 2), 0);
    ASSERT_EQ(add(ch, "ELEV", 6, 8), 0);
    ASSERT_EQ(add(ch, "SEEN", 1, 8), 0);
    put_rows(ch, rows);
    tavcls_(&ch);
  }
  void put_rows(int32_t ch, const std::vector<Row> &rows, int32_t first = 1) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::vector<char> rec(static_cast<std::size_t>(info(ch, 2)), ' ');
      const Row &r = rows[i];
      encode(ch, "NAME", 0, r.name, rec);
      encode(ch, "COUNT", r.count, "", rec);
      encode(ch, "AREA", r.area, "", rec);
      encode(ch, "ELEV", r.elev, "", rec);
      encode(ch, "SEEN", r.seen, "", rec);
      int32_t n = first + static_cast<int32_t>(i), st = 0;
      tavput_(&ch, &n, rec.data(), &st);
      ASSERT_EQ(st, 0);
    }
  }

  static int32_t dbs(const std::string &src, int32_t type, const std::string &shp,
                     int32_t mapping = 0, const std::string &sub = "") {
    int32_t st = 99;
    const std::string s = sub.empty() ? std::string(" ") : sub;
    shpdbs_(src.data(), &type, s.data(), shp.data(), &mapping, &st, src.size(), s.size(),
            shp.size());
    return st;
  }
  // The item list as fields of 42 characters.
  static std::string list_of(const std::vector<std::string> &items) {
    std::string l;
    for (const std::string &i : items) l += qxtest::pad(i, 42);
    return l.empty() ? std::string(42, ' ') : l;
  }
  static int32_t dbs2(const std::string &src, int32_t type, const std::string &shp,
                      const std::vector<std::string> &items, int32_t records = 0) {
    int32_t st = 99, n = static_cast<int32_t>(items.size());
    const std::string l = list_of(items), s = " ";
    shpdbs2_(src.data(), &type, s.data(), shp.data(), &n, l.data(), &records, &st, src.size(),
             s.size(), shp.size(), 42);
    return st;
  }
  static int32_t dbsnew(const std::string &src, int32_t type,
                        const std::vector<std::string> &items = {}) {
    int32_t st = 99, n = static_cast<int32_t>(items.size());
    const std::string l = list_of(items), s = " ";
    shpdbsnew_(src.data(), &type, s.data(), &n, l.data(), &st, src.size(), s.size(), 42);
    return st;
  }
  static int32_t rec(int32_t n) {
    int32_t st = 99;
    shpdbsrec_(&n, &st);
    return st;
  }
  struct Info {
    int32_t count = -9, status = 99;
  };
  static Info dbsinfo() {
    Info i;
    shpdbsinfo_(&i.count, &i.status);
    return i;
  }

  static bool said(std::string_view text, int severity = 0) {
    for (const auto &m : qt::messages())
      if (m.text == text && (severity == 0 || m.severity == severity)) return true;
    return false;
  }
  // The record count in a .dbf's header; while the writer still writes
  // the file, in its work file beside the name (the name is the file's only
  // once it is finished).
  static int32_t header_records(const std::string &dbf) {
    namespace fs = std::filesystem;
    std::string file = dbf;
    if (!fs::exists(file))
      for (const auto &e : fs::directory_iterator(fs::path(dbf).parent_path()))
        if (e.path().filename().string().starts_with(".qxdbf")) file = e.path().string();
    return dbtest::le32(qxtest::read_bytes(file), 4);
  }

  // python3-dbfread's view of a file: one line per field ("F name type
  // length decimals"), one per record (values joined by "|").
  std::vector<std::string> dbfread_view(const std::string &python, const std::string &file) {
    qxtest::write_file(tmp / "dump.py",
                       "import sys, dbfread\n"
                       "t = dbfread.DBF(sys.argv[1], encoding='latin-1')\n"
                       "for f in t.fields: print('F', f.name, f.type, f.length, f.decimal_count)\n"
                       "for r in t: print('R', '|'.join(repr(v) for v in r.values()))\n");
    std::string out;
    EXPECT_TRUE(qxtest::run(python + " " + (tmp / "dump.py") + " " + file + " 2>&1", out)) << out;
    return qxtest::lines_of(out);
  }
};

}  // namespace shpatt_test
