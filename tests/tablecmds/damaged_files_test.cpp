// Damaged items files and directory files: randomly changed bytes in a
// table's items file and in the owner's directory file give statuses from
// the templates, listings and the description file, never a crash or a read
// outside a buffer (the sanitizer build checks the latter).
#include <gtest/gtest.h>

#include <random>

#include "cmds_fixture.hpp"
#include "qxbase/testing_io.hpp"
#include "support/files.hpp"

namespace cmds_test {
namespace {

namespace qt = qxb::testing;

constexpr int kRounds = 150;  // damaged files per test

// Changes a few bytes of the file at random: whole 16-bit fields of item or
// directory records, or single bytes.
std::string damage(std::string bytes, std::mt19937 &rng) {
  if (bytes.empty()) return bytes;
  std::uniform_int_distribution<int> how(0, 3);
  const int changes = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < changes; ++i) {
    const std::size_t at = rng() % bytes.size();
    switch (how(rng)) {
      case 0:  // a random byte
        bytes[at] = static_cast<char>(rng());
        break;
      case 1:  // a large or negative 16-bit value at a field of an item record
      {
        const std::size_t rec = (at / 144) * 144;
        const std::size_t field = rec + 16 + 2 * (rng() % 8);
        if (field + 1 < bytes.size()) {
          bytes[field] = static_cast<char>(rng() % 2 ? 0x7f : 0x80);
          bytes[field + 1] = static_cast<char>(rng());
        }
        break;
      }
      case 2:  // cut the file
        bytes.resize(at);
        if (bytes.empty()) return bytes;
        break;
      default:  // 0xff over a run
        for (std::size_t k = at; k < std::min(bytes.size(), at + 6); ++k) bytes[k] = '\xff';
        break;
    }
  }
  return bytes;
}

class DamagedFilesTest : public CmdsTest {
 protected:
  void SetUp() override {
    CmdsTest::SetUp();
    for (const char *name : {"T", "J"}) {
      const int32_t ch = define(name);
      ASSERT_EQ(add(ch, "K", 2, 4), 0);
      ASSERT_EQ(add(ch, std::string(name) + "A", 2, 300), 0);
      ASSERT_EQ(add(ch, std::string(name) + "B", 5, 4), 0);
      ASSERT_EQ(add(ch, std::string(name) + "C", 6, 8, "", 0, 0, 2), 0);
      ASSERT_EQ(add(ch, std::string(name) + "R", 2, 6, "", 1, 300), 0);
      ASSERT_EQ(add(ch, std::string(name) + "S", 2, 2, "", 1, 2), 0);
      items_path[name] = file_of(ch, 1);
      tavcls_(&ch);
    }
    for (auto &[name, p] : items_path) {
      // The items file sits beside the data file under the same stem.
      const auto dot = p.find_last_of("./");
      p = style83 ? p.substr(0, dot) + ".nit" : p.substr(0, p.size() - 3) + "nit";
      ASSERT_TRUE(file_exists(p)) << p;
      original[name] = qxtest::read_file(p);
    }
    qt::echo_messages(false);
  }
  std::map<std::string, std::string> items_path, original;
};

TEST_F(DamagedFilesTest, TemplatesAndListingsGiveStatusesForDamagedItemsFiles) {
  std::mt19937 rng(4242);
  for (int round = 0; round < kRounds; ++round) {
    qxtest::write_file(items_path["T"], damage(original["T"], rng));
    qxtest::write_file(items_path["J"], damage(original["J"], rng));
    const Opened t = open("T", 1), j = open("J", 1);
    if (t.status != 0 || j.status != 0) {
      if (t.status == 0) tavcls_(&t.channel);
      if (j.status == 0) tavcls_(&j.channel);
      continue;
    }
    int32_t st = 0;
    {
      const int32_t out = define("O");
      const std::string drops = qxtest::pad("TB", 16);
      int32_t one = 1;
      dcpyit_(&t.channel, &out, drops.data(), &one, &st, 16);
      EXPECT_LE(st, 0);
      tavcls_(&out);
      erase("O");
    }
    {
      const int32_t out = define("O");
      Item relate("K"), start("");
      for (int32_t merge : {1, 3}) {
        btmplt_(&t.channel, &j.channel, &out, relate.data, start.data, &merge, &st, relate.size(),
                start.size());
        EXPECT_LE(st, 0);
      }
      tavcls_(&out);
      erase("O");
    }
    {
      const int32_t out = define("O");
      const std::string names = qxtest::pad("TA", 16) + qxtest::pad("TR", 16);
      int32_t two = 2, pieces[6];
      ifout_(&t.channel, &out, names.data(), &two, pieces, &st, 16);
      EXPECT_LE(st, 0);
      tavcls_(&out);
      erase("O");
    }
    lstitm_(&t.channel);
    qt::clear_page_lines();
    for (const char *name : {"K", "TA", "TR", "TS", "#ALL"}) {
      Path f(tmp / "desc.txt");
      Field<128> n(name);
      int32_t cls = 4;
      exrcti_(&t.channel, f.data, n.data, &cls, &st, f.size(), n.size());
      EXPECT_LE(st, 0);
      const std::string text = qxtest::read_file(tmp / "desc.txt");
      // Every second line is 33 characters.
      std::size_t line = 0, from = 0;
      for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        if (line++ % 2 == 1) {
          EXPECT_EQ(at - from, 33u);
        }
    }
    tavcls_(&t.channel);
    tavcls_(&j.channel);
    qt::clear_messages();
  }
}

TEST_F(DamagedFilesTest, DirectoryListingsGiveStatusesForDamagedDirectoryFiles) {
  for (const char *n : {"ROADS", "RIVERS", "PARCELS"}) make_chars(n, {4});
  const std::string path = dir_file();
  const std::string good = qxtest::read_file(path);
  std::mt19937 rng(99);
  for (int round = 0; round < kRounds; ++round) {
    qxtest::write_file(path, damage(good, rng));
    Name p("*");
    Path d(tavo);
    Owner o("vek");
    int32_t maximum = 4, count = 0, st = 9, flags[4];
    std::string names(4 * 32, ' ');
    dirlst_(p.data, d.data, o.data, &maximum, names.data(), flags, &count, &st, p.size(), d.size(),
            o.size(), 32);
    EXPECT_LE(count, maximum);
    dirmat_(p.data, d.data, o.data, &st, p.size(), d.size(), o.size());
    for (const std::string &l : qt::page_lines()) EXPECT_LE(l.size(), 79u);
    qt::clear_page_lines();
    int32_t scanned = 0;
    tavscn_o_(d.data, o.data, p.data, &scanned, &st, d.size(), o.size(), p.size());
    EXPECT_LE(scanned, 1000);
    tavscn_c_(&st);
  }
}

}  // namespace
}  // namespace cmds_test
