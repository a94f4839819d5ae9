// Shared fixture of the table tests: the library started, a workspace with
// its tavo directory and the directory file of owner vek, and small helpers
// that define tables, add items, open channels and look items up.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/testing.hpp"
#include "qxbase/testing_files.hpp"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"
#include "support/fields.hpp"
#include "support/qxtest.hpp"
#include "tabledb/records.hpp"
#include "tabledb/storage_routines.hpp"

namespace tables_test {

namespace fs = std::filesystem;
using qxf::tav::DirRec;
using qxf::tav::ItmRec;

using qxtest::Field;
using Path = Field<255>;
using Name = Field<32>;
using Owner = Field<8>;
using Item = Field<16>;

// Wraps the table routines, which take their arguments by address and the text lengths last, in
// helpers with plain C++ values. A test calls define for a new channel, adds items on it, closes
// it with tavcls_ and then opens the table by name. The helpers that name a table read the
// directory from tavo at the time of the call, so changing tavo redirects them. SetUp must have
// made the empty directory file before the first define.
struct Opened {
  int32_t channel = 0;
  int32_t count = 0;
  int32_t reclen = 0;
  int32_t status = 0;
};

struct Found {
  // The first element is the start byte of the item found, counted from 1.
  std::array<int32_t, 5> desc{};
  int32_t kind = 0;
};

class TablesTest : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    // A failed assertion here skips the test body, but TearDown still runs.
    ASSERT_EQ(featinitC(), 1);
    resettavo83_();
    ws = tmp / "ws";
    tavo = ws + "/tavo";
    fs::create_directories(tavo);
    // Both styles hold records of the same length and differ only in the file's name. The flag is
    // read here, so a fixture has to set it before this SetUp runs.
    if (style83) {
      const std::string p = tavo + "/vek.dir";
      make_empty(p, qxf::tav::kDirRecLen);
    } else {
      const std::string p = tavo + "/vekdr9";
      make_empty(p, qxf::tav::kDirRecLen);
    }
    qxb::testing::clear_messages();
  }
  void TearDown() override {
    featendC();
    qxtest::Test::TearDown();
  }

  static void make_empty(const std::string &path, int32_t len) {
    int32_t unit = 0, st = 0;
    // The create leaves the unit open, hence the close below. A failed assertion leaves only this
    // helper, not the calling test.
    icreat_(&unit, path.data(), &len, &st, path.size());
    ASSERT_EQ(st, 0) << path;
    iclose_(&unit);
  }

  int32_t define(std::string_view name, int32_t templ = 0, int32_t *status_out = nullptr) {
    Name n(name);
    Path d(tavo);
    Owner o("vek");
    int32_t ch = 0, st = 0;
    tavdef_(n.data, d.data, o.data, &templ, &ch, &st, n.size(), d.size(), o.size());
    if (status_out != nullptr) *status_out = st;
    // Channel and error share the result: a positive value is a channel. Pass status_out where a
    // test needs the status by itself.
    return st == 0 ? ch : st;
  }

  // With mode 0 and start 0 items follow one another. Mode 1 with start 3 and width 2 lays an item
  // over bytes 3-4 of those present.
  int32_t add(int32_t ch, std::string_view name, int32_t type, int32_t width,
              std::string_view follow = "", int32_t mode = 0, int32_t start = 0,
              int32_t decimals = -1, std::string_view alternate = "") {
    Item n(name), a(alternate), f(follow);
    const int32_t outw = width;
    const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    int32_t st = 0;
    tavadi_(&ch, &mode, n.data, a.data, f.data, &type, &width, &outw, &decimals, &c1, &c2, &c3, &c4,
            &c5, &c6, &start, &st, n.size(), a.size(), f.size());
    return st;
  }

  Opened open(std::string_view name, int32_t mode, std::string_view owner = "vek") {
    Field<35> n(name);
    Path d(tavo);
    Owner o(owner);
    Opened r;
    tavopn_(n.data, d.data, o.data, &mode, &r.channel, &r.count, &r.reclen, &r.status, n.size(),
            d.size(), o.size());
    return r;
  }

  // On a channel open for update this also marks the item and those overlapping it as changed,
  // which later decides which indexes are deleted.
  Found lookup(int32_t ch, std::string_view name) {
    Field<128> n(name);
    Found f;
    tavdci_(&ch, n.data, f.desc.data(), &f.kind, n.size());
    return f;
  }

  int32_t info(int32_t ch, int32_t kode) { return tavinf_(&ch, &kode); }

  ItmRec item(int32_t ch, int32_t n) {
    ItmRec r{};
    // Fact 3 is the unit of the item file, so the record is read directly, past the lookup and its
    // marking.
    int32_t unit = info(ch, 3), st = 0;
    irditm_(&unit, &r, &qxf::tav::kItmRecLen, &n, &st);
    EXPECT_EQ(st, 0);
    return r;
  }

  int32_t exists(std::string_view name) {
    Name n(name);
    Path d(tavo);
    Owner o("vek");
    int32_t flag = 0;
    tavexf_(n.data, d.data, o.data, &flag, n.size(), d.size(), o.size());
    return flag;
  }

  int32_t erase(std::string_view name, int32_t flag = 1) {
    Name n(name);
    Path d(tavo);
    Owner o("vek");
    int32_t st = 0;
    tavers_(n.data, d.data, o.data, &flag, &st, n.size(), d.size(), o.size());
    return st;
  }

  std::string file_of(int32_t ch, int32_t kind) {
    Path p;
    int32_t st = 0;
    tavgf0_(&ch, &kind, p.data, &st, p.size());
    // A failure gives an empty path, which file_exists reports as absent.
    return st == 0 ? p.str() : std::string();
  }

  // A table with items A (C 3) and B (B 4), closed: record length 8.
  void make_table(std::string_view name) {
    const int32_t ch = define(name);
    ASSERT_GT(ch, 0);
    ASSERT_EQ(add(ch, "A", 2, 3), 0);
    ASSERT_EQ(add(ch, "B", 5, 4), 0);
    tavcls_(&ch);
  }

  static bool file_exists(const std::string &path) {
    // mexist_ answers 0 for a file that is there.
    return !path.empty() && mexist_(path.data(), path.size()) == 0;
  }

  bool style83 = false;
  std::string ws;
  std::string tavo;
};

}  // namespace tables_test
