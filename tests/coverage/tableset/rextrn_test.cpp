// Pointing an external table at a data path: the path record rewritten
// relative to the tavo directory, and the refusals that write nothing.
#include <gtest/gtest.h>

#include "qxfeat/coverage.h"
#include "tabledb/attables/attables_fixture.hpp"

namespace attables_test {
namespace {

using RextrnTest = AttablesTest;

// Status starts at 5, a value neither test expects, so a call that leaves it unset fails the
// comparison. The path goes in at its own length, and the four text lengths follow the arguments
// in the same order.
int32_t point(const std::string &tavo, std::string_view table, const std::string &path) {
  Name n(table);
  Path d(tavo);
  Owner o("vek");
  int32_t st = 5;
  const std::string_view p(path);
  rextrn_(n.data, p.data(), d.data, o.data, &st, n.size(), p.size(), d.size(), o.size());
  return st;
}

TEST_F(RextrnTest, ExternalTableReadsTheFileItIsPointedAt) {
  const std::string cover = make_cover("roads");
  Made m = create(cover, 3);
  ASSERT_EQ(put(m.channel, 1, 'a'), 0);
  tavcls_(&m.channel);
  fs::create_directories(ws + "/moved");
  const std::string target = ws + "/moved/pat";
  fs::copy_file(file_of_cover(cover, 18), target);

  EXPECT_EQ(point(tavo, "roads.pat", target), 0);
  EXPECT_TRUE(same_path(located("ROADS.PAT"), target)) << located("ROADS.PAT");
  // The record holds the path relative to the tavo directory.
  const Opened o = open("ROADS.PAT", 1);
  ASSERT_EQ(o.status, 0);
  // The copy holds the same 'a' as the original, so this byte only shows that the relocated table
  // reads; the location check above tells the two files apart.
  EXPECT_EQ(first_byte(o.channel, 1), 'a');
  // The file name is asked for while the channel is still open, then the file is read raw as
  // 80-byte records.
  const std::string own = file_of(o.channel, 1);
  tavclsC(o.channel);
  int32_t unit = 0, st = 0, len = 80, access = 1, one = 1;
  char rec[80];
  iopen_(&unit, own.data(), &len, &access, &st, own.size());
  ASSERT_EQ(st, 0);
  iread_(&unit, rec, &len, &one, &st);
  iclose_(&unit);
  EXPECT_EQ(qxtest::trim(std::string(rec, 80)), "../moved/pat");
}

TEST_F(RextrnTest, RefusalsWriteNothing) {
  const std::string cover = make_cover("roads");
  Made m = create(cover, 3);
  tavcls_(&m.channel);
  make_table("INSIDE");
  {
    // The known byte 'i' in record 1 reveals a path written over an internal table's data.
    const Opened o = open("INSIDE", 2);
    ASSERT_EQ(put(o.channel, 1, 'i'), 0);
    tavclsC(o.channel);
  }
  const std::string before = located("ROADS.PAT");
  // Relative to the tavo directory this is "../", 90 letters and "/pat": 3 + 90 + 4 = 97
  // characters, over the 80 of the record.
  const std::string deep = ws + "/" + std::string(90, 'd') + "/pat";
  struct Case {
    const char *what;
    std::string table;
    std::string path;
  };
  for (const Case &c : {Case{"an internal table", "INSIDE", ws + "/other/pat"},
                        Case{"a relative path over 80 characters", "ROADS.PAT", deep},
                        Case{"no such table", "NONE.PAT", ws + "/other/pat"}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(point(tavo, c.table, c.path), -1);
  }
  // Only the overlong case names ROADS.PAT, so this catches a shortened path being stored.
  EXPECT_EQ(located("ROADS.PAT"), before);
  const Opened o = open("INSIDE", 1);
  EXPECT_EQ(first_byte(o.channel, 1), 'i');
  tavclsC(o.channel);
  EXPECT_EQ(point(ws + "/nowhere", "ROADS.PAT", ws + "/other/pat"), -1);
}

}  // namespace
}  // namespace attables_test
