// Shared fixture of the record tests: the library started, a workspace with
// the directory file of owner vek, and a table KEYS with a B item K (4
// bytes), a C item NAME (12) and an F item V (8), whose records the tests
// write, read and delete through the public routines.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/testing.hpp"
#include "qxfeat/expr.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"
#include "support/qxtest.hpp"
#include "tabledb/records.hpp"
#include "tabledb/storage_routines.hpp"

namespace records_test {

namespace fs = std::filesystem;

template <std::size_t N>
struct Field {
  char data[N];
  explicit Field(std::string_view s = {}) { qxb::put_field(data, N, s); }
  static constexpr std::size_t size() { return N; }
  std::string str() const { return std::string(qxb::trim_field(data, N)); }
};

using Record = std::array<char, 4096>;
using Desc = std::array<int32_t, 5>;

// The values a test puts into a record of KEYS.
struct Row {
  int32_t k = 0;
  std::string name;
  double v = 0.0;
  bool operator==(const Row &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Row &r) {
  return os << "{" << r.k << ", \"" << r.name << "\", " << r.v << "}";
}

class RecordsTest : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    ASSERT_EQ(featinitC(), 1);
    tavo = tmp / "ws/tavo";
    fs::create_directories(tavo);
    const std::string dir = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = qxf::tav::kDirRecLen;
    icreat_(&unit, dir.data(), &len, &st, dir.size());
    ASSERT_EQ(st, 0);
    iclose_(&unit);
    qxb::testing::clear_messages();
  }
  void TearDown() override {
    featendC();
    qxtest::Test::TearDown();
  }

  // Defines the table (K, NAME, V) and returns its pending channel.
  int32_t define(std::string_view name = "KEYS") {
    Field<32> n(name);
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t templ = 0, ch = 0, st = 0;
    tavdef_(n.data, d.data, o.data, &templ, &ch, &st, n.size(), d.size(), o.size());
    EXPECT_EQ(st, 0);
    add(ch, "K", 5, 4, 10);
    add(ch, "NAME", 2, 12, 12);
    add(ch, "V", 6, 8, 18, 3);
    return ch;
  }

  void add(int32_t ch, std::string_view name, int32_t type, int32_t width, int32_t outw,
           int32_t decimals = -1) {
    Field<16> n(name), a, f;
    const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    int32_t mode = 0, start = 0, st = 0;
    tavadi_(&ch, &mode, n.data, a.data, f.data, &type, &width, &outw, &decimals, &c1, &c2, &c3, &c4,
            &c5, &c6, &start, &st, n.size(), a.size(), f.size());
    ASSERT_EQ(st, 0) << name;
  }

  // A table KEYS holding one record per row, closed.
  void make_table(const std::vector<Row> &rows, std::string_view name = "KEYS") {
    const int32_t ch = define(name);
    for (std::size_t i = 0; i < rows.size(); ++i)
      ASSERT_EQ(put(ch, static_cast<int32_t>(i + 1), rows[i]), 0);
    tavcls_(&ch);
  }

  static std::vector<Row> rows(std::initializer_list<int32_t> keys) {
    std::vector<Row> r;
    for (int32_t k : keys) r.push_back({k, "R" + std::to_string(k), k * 0.5});
    return r;
  }

  struct Opened {
    int32_t channel = 0, count = 0, reclen = 0, status = 0;
  };
  Opened open(int32_t mode, std::string_view name = "KEYS") {
    Field<35> n(name);
    Field<255> d(tavo);
    Field<8> o("vek");
    Opened r;
    tavopn_(n.data, d.data, o.data, &mode, &r.channel, &r.count, &r.reclen, &r.status, n.size(),
            d.size(), o.size());
    return r;
  }

  Desc desc(int32_t ch, std::string_view item) {
    Field<16> n(item);
    Desc d{};
    int32_t kind = 0;
    tavdci_(&ch, n.data, d.data(), &kind, n.size());
    EXPECT_GT(kind, 0) << item;
    return d;
  }

  Record encode(int32_t ch, const Row &row) {
    Record rec{};
    int32_t len = info(ch, 2), st = 0;
    Field<320> text(row.name);
    const double k = row.k;
    Desc dk = desc(ch, "K"), dn = desc(ch, "NAME"), dv = desc(ch, "V");
    tavenc_(dk.data(), &k, text.data, &len, rec.data(), &st, text.size());
    tavenc_(dn.data(), &k, text.data, &len, rec.data(), &st, text.size());
    tavenc_(dv.data(), &row.v, text.data, &len, rec.data(), &st, text.size());
    return rec;
  }

  Row decode(int32_t ch, const Record &rec) {
    Row row;
    int32_t len = info(ch, 2), st = 0;
    Field<320> text;
    double num = 0;
    Desc dk = desc(ch, "K"), dn = desc(ch, "NAME"), dv = desc(ch, "V");
    tavdec_(rec.data(), &len, dk.data(), &num, text.data, &st, text.size());
    row.k = static_cast<int32_t>(num);
    tavdec_(rec.data(), &len, dn.data(), &num, text.data, &st, text.size());
    row.name = text.str();
    tavdec_(rec.data(), &len, dv.data(), &row.v, text.data, &st, text.size());
    return row;
  }

  // A record routine of either access path (tavget_, tavput_, tvxget_, ...).
  using Transfer = void (*)(const int32_t *, const int32_t *, void *, int32_t *);

  int32_t put(int32_t ch, int32_t n, const Row &row, Transfer routine = &tavput_) {
    Record rec = encode(ch, row);
    int32_t st = 0;
    routine(&ch, &n, rec.data(), &st);
    return st;
  }

  // Reads record n; the status, and the row when it was read (also when
  // the status is `delivered`, a read that hands the record over all the
  // same).
  int32_t get(int32_t ch, int32_t n, Row *row = nullptr, Transfer routine = &tavget_,
              int32_t delivered = 0) {
    Record rec{};
    int32_t st = 0;
    routine(&ch, &n, rec.data(), &st);
    if ((st == 0 || st == delivered) && row != nullptr) *row = decode(ch, rec);
    return st;
  }

  // Every record readable through a fresh read-only channel, in order.
  std::vector<Row> table_rows(std::string_view name = "KEYS") {
    const Opened r = open(1, name);
    EXPECT_EQ(r.status, 0);
    std::vector<Row> out;
    for (int32_t n = 1; n <= r.count; ++n) {
      Row row;
      EXPECT_EQ(get(r.channel, n, &row), 0) << n;
      out.push_back(row);
    }
    tavcls_(&r.channel);
    return out;
  }

  // The record count stored in the table's directory record.
  int32_t directory_count(std::string_view name = "KEYS") {
    const std::string dir = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = qxf::tav::kDirRecLen, access = 1;
    iopen_(&unit, dir.data(), &len, &access, &st, dir.size());
    EXPECT_EQ(st, 0);
    int32_t count = -1;
    qxf::tav::DirRec rec;
    for (int32_t n = 1;; ++n) {
      irddir_(&unit, &rec, &len, &n, &st);
      if (st != 0) break;
      if (rec.free_flag == 0 && qxb::trim_field(rec.name, sizeof rec.name) == name) {
        count = rec.record_count;
        break;
      }
    }
    iclose_(&unit);
    return count;
  }

  int32_t info(int32_t ch, int32_t kode) { return tavinf_(&ch, &kode); }
  int32_t count(int32_t ch) {
    int32_t n = 0;
    tavrec_(&ch, &n);
    return n;
  }
  int32_t commit(int32_t ch) {
    int32_t n = 0;
    tavcmt_(&ch, &n);
    return n;
  }
  int32_t del(int32_t ch, int32_t n) {
    int32_t st = 0;
    tavdel_(&ch, &n, &st);
    return st;
  }
  double recno() {
    int32_t slot = 2, st = 0;
    double v = -1;
    Field<320> text;
    tavpiv_(&slot, &v, text.data, &st, text.size());
    return v;
  }
  bool fatal_logged(std::string_view text) {
    for (const auto &m : qxb::testing::messages())
      if (m.severity == 5 && m.text.find(text) != std::string::npos) return true;
    return false;
  }

  std::string tavo;
};

}  // namespace records_test
