// The value-argument twins of the table routines, and the marking of the
// items that lookups name on a channel open for update.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "tabledb/trnstate.hpp"
#include "index/indexstate.hpp"
#include "qxfeat/index.h"
#include "qxfeat/relate.h"
#include "tables_fixture.hpp"

namespace tables_test {
namespace {

using TwinsTest = TablesTest;

// Takes one table through its whole life with the by-value twins: defined, filled with items,
// closed, reopened, looked up and erased. The other tests follow state kept between calls: the
// list of changed items of a channel, which lookups fill and index deletion uses up, and the owner
// of each equation slot. The order of lookups and deletions therefore matters in them.
TEST_F(TwinsTest, TableMadeAndReadBackThroughTheTwins) {
  int32_t ch = 0;
  ASSERT_EQ(tavdefC("roads", tavo.c_str(), "vek", 0, &ch), 0);
  EXPECT_EQ(tavadiC(ch, 0, "name", "", "", 2, 10, 10, -1, 4, 0, -1, -1, -1, -1, 0), 0);
  // Following $RECNO puts id in front of name: id takes bytes 1-4 and name starts at 5, as the
  // lookups below show. The length is 10 + 4 = 14.
  EXPECT_EQ(tavadiC(ch, 0, "id", "", "$RECNO", 5, 4, 5, 0, 4, 0, -1, -1, -1, -1, 0), 0);
  EXPECT_EQ(tavinfC(ch, 2), 14);
  EXPECT_EQ(tavclsC(ch), 0);
  int32_t count = -1, reclen = 0;
  ASSERT_EQ(tavopnC("ROADS", tavo.c_str(), "vek", 1, &ch, &count, &reclen), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(reclen, 14);
  int32_t desc[5] = {0, 0, 0, 0, 0};
  EXPECT_EQ(tavex2C(ch, "ID", desc), 1);
  EXPECT_EQ(desc[0], 1);
  EXPECT_EQ(tavex2C(ch, "NAME", desc), 1);
  EXPECT_EQ(desc[0], 5);
  char path[256];
  int32_t rec = 0, unit = 0, items = 0, lengths[3] = {0, 0, 0};
  EXPECT_EQ(tavftiC(ch, path, &rec, &unit, &items, lengths), 0);
  // The twin ends the path right after its last non-blank character, so no padding is left before
  // the terminator.
  EXPECT_EQ(std::strlen(path), std::string_view(path).find_last_not_of(' ') + 1);
  EXPECT_TRUE(std::string(path).ends_with("vekdr9")) << path;
  EXPECT_EQ(items, 2);
  EXPECT_EQ(tavclsC(ch), 0);
  EXPECT_EQ(taversC("roads", tavo.c_str(), "vek", 0), 0);
  // The first erase removed the table, so a second one and an open both answer -1.
  EXPECT_EQ(taversC("roads", tavo.c_str(), "vek", 0), -1);
  EXPECT_EQ(tavopnC("ROADS", tavo.c_str(), "vek", 1, &ch, &count, &reclen), -1);
  EXPECT_EQ(tavasmC(2), 0);
  // Channel 0 asks for library-wide settings; the 2 given above reads back as 1.
  EXPECT_EQ(tavinfC(0, 16), 1);
  EXPECT_EQ(tavaspC(1), 0);
  EXPECT_EQ(tavinfC(0, 14), 1);
}

TEST_F(TwinsTest, LookupsOnAnUpdateChannelMarkTheOverlappingItems) {
  const int32_t def = define("T");
  ASSERT_EQ(add(def, "A", 2, 4), 0);
  ASSERT_EQ(add(def, "B", 2, 4), 0);
  ASSERT_EQ(add(def, "AR", 2, 2, "", 1, 3), 0);  // redefines bytes 3-4 of A
  tavcls_(&def);
  const Opened r = open("T", 2);
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(qxf::idx::has_changed_items(r.channel));
  EXPECT_EQ(lookup(r.channel, "AR").kind, 2);
  // AR is item 3 and lies on bytes 3-4 of item 1. B, in bytes 5-8, is not touched and stays out of
  // the list.
  EXPECT_EQ(qxf::idx::changed_items(r.channel), (std::vector<int32_t>{1, 3}));
  // Read-only channels and the translator's lookups mark nothing.
  const Opened ro = open("T", 1);
  EXPECT_EQ(lookup(ro.channel, "B").kind, 1);
  EXPECT_FALSE(qxf::idx::has_changed_items(ro.channel));
  int32_t off = 0;
  // With marking off, this lookup of B on the update channel must not add item 2.
  tavxtd_(&off);
  EXPECT_EQ(lookup(r.channel, "B").kind, 1);
  EXPECT_EQ(qxf::idx::changed_items(r.channel), (std::vector<int32_t>{1, 3}));
}

TEST_F(TwinsTest, ExpressionWithAllEquationSlotsOwnedIsRefused) {
  const int32_t ch = define("T");
  ASSERT_EQ(add(ch, "A", 2, 4), 0);
  // Slots count from 1. Channel 29 is not opened here; only its number is needed as the owner.
  for (int s = 1; s <= qxf::trn::kEquations; ++s) qxf::trn::equation(s).owner = 29;
  int32_t desc[5] = {0, 0, 0, 0, 0};
  qxb::testing::clear_messages();
  EXPECT_EQ(tavex2C(ch, "A + 1", desc), 0);
  ASSERT_EQ(qxb::testing::messages().size(), 1u);
  EXPECT_EQ(qxb::testing::messages()[0].text, "** Too Many Equations **");
  // A name is still found without a free slot.
  EXPECT_EQ(tavex2C(ch, "A", desc), 1);
  // The close of the owning channel frees its equation slots.
  int32_t owner = 29;
  tavrse_(&owner);
  for (int s = 1; s <= qxf::trn::kEquations; ++s) EXPECT_EQ(qxf::trn::equation(s).owner, 0);
}

}  // namespace
}  // namespace tables_test

namespace tables_test {
namespace {

TEST_F(TwinsTest, IndexDeletionTakesOnlyTheMarkedItemsOrTheOneNamed) {
  make_table("T");
  const Opened r = open("T", 2);
  char first[256], second[256];
  tavxnmC(r.channel, 1, first);
  tavxnmC(r.channel, 2, second);
  // The names exist without files, so small dummies are written; only their existence is tested.
  for (const char *p : {first, second}) std::ofstream(p) << "x";
  EXPECT_EQ(lookup(r.channel, "A").kind, 1);  // marks item 1
  int32_t all[5] = {0, 0, 0, 0, 0};
  // A descriptor of zeros stands for all marked items, here item 1 alone.
  EXPECT_EQ(tavxdlC(r.channel, all), 0);
  EXPECT_FALSE(file_exists(first));
  EXPECT_TRUE(file_exists(second));
  // The deletion used up the marks, so a first write has nothing left to delete.
  EXPECT_EQ(qxf::idx::first_write_deletes(r.channel), qxf::idx::FirstWrite::kNothing);
  // This lookup marks B too, so it has to come after the first deletion, which would otherwise
  // take both files.
  const Found b = lookup(r.channel, "B");
  EXPECT_EQ(tavxdlC(r.channel, b.desc.data()), 0);
  EXPECT_FALSE(file_exists(second));
}

}  // namespace
}  // namespace tables_test
