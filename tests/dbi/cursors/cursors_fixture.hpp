// Shared fixture of the DBI cursor tests: the record tests' workspace with
// the related table KEYS (B item K, C item NAME, F item V), whose record n
// holds the name "N<n>" so that a test sees which record a cursor stands
// on, and DBI cursors opened on it through the public routines.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "qxbase/testing.hpp"
#include "qxfeat/dbi.h"
#include "tabledb/records/records_fixture.hpp"

namespace cursors_test {

using namespace records_test;
namespace qt = qxb::testing;

class CursorTest : public RecordsTest {
 protected:
  // KEYS with K holding these keys in record order.
  void related(const std::vector<int32_t> &keys) {
    std::vector<Row> r;
    for (std::size_t i = 0; i < keys.size(); ++i)
      r.push_back({keys[i], "N" + std::to_string(i + 1), keys[i] * 0.5});
    make_table(r);
  }
  std::string path(std::string_view table = "KEYS") const {
    return tavo + "!vek!" + std::string(table);
  }

  struct Opened {
    int32_t cursor = 0;
    int32_t status = 99;
  };
  Opened open_cursor(std::string_view type, int32_t access = 2, std::string_view key = "K",
                     int32_t key_type = 5, std::string_view database = "TAVO",
                     std::string_view table = "KEYS") {
    Field<32> db(database), k(key), where;
    Field<16> t(type);
    Field<255> p(path(table));
    Opened o;
    rdbopn_(&o.cursor, db.data, p.data, k.data, &key_type, t.data, &access, where.data, &o.status,
            db.size(), p.size(), k.size(), t.size(), where.size());
    return o;
  }
  // A cursor routine of (cursor, key number, key text, out status).
  using KeyRoutine = void (*)(const int32_t *, const double *, const char *, int32_t *, size_t);
  static int32_t keyed(KeyRoutine routine, int32_t c, double key) {
    Field<320> text;
    int32_t st = 99;
    routine(&c, &key, text.data, &st, text.size());
    return st;
  }
  static int32_t get(int32_t c, double key) { return keyed(&rdbget_, c, key); }
  static int32_t next(int32_t c, double key) { return keyed(&rdbnxt_, c, key); }
  static int32_t add(int32_t c, double key) { return keyed(&rdbadd_, c, key); }
  static int32_t del(int32_t c, double key) { return keyed(&rdbdel_, c, key); }
  static int32_t put(int32_t c, double key) { return keyed(&rdbput_, c, key); }
  static Desc item(int32_t c, std::string_view name) {
    Field<16> n(name);
    Desc d{};
    int32_t st = 99;
    rdbexi_(&c, n.data, d.data(), &st, n.size());
    EXPECT_EQ(st, 0) << name;
    return d;
  }
  struct Value {
    int32_t status = 99;
    double number = 0.0;
    std::string text;
  };
  static Value decode(const Desc &d) {
    Value v;
    Field<320> text;
    rdbdec_(d.data(), &v.number, text.data, &v.status, text.size());
    v.text = text.str();
    return v;
  }
  static int32_t encode(const Desc &d, double number, std::string_view text = {}) {
    Field<320> t(text);
    int32_t st = 99;
    rdbenc_(d.data(), &number, t.data, &st, t.size());
    return st;
  }
  // The record a cursor stands on, from its NAME "N<n>"; 0 when none.
  static int32_t record(int32_t c) {
    const Value v = decode(item(c, "NAME"));
    if (v.status != 0 || v.text.size() < 2) return 0;
    return std::stoi(v.text.substr(1));
  }
  static bool said(std::string_view tag, std::string_view text) {
    for (const auto &m : qt::messages())
      if (m.tag == tag && m.text == text) return true;
    return false;
  }
  static int count(std::string_view text) {
    int n = 0;
    for (const auto &m : qt::messages()) n += m.text == text;
    return n;
  }
};

}  // namespace cursors_test
