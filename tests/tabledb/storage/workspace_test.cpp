// The tavo directory of a new coverage, and a whole define-and-open path
// through a workspace whose directories have lower-case names while the
// names the tables are reached by are upper-cased.
#include "qxbase/files.h"
#include "qxbase/messages.h"
#include "qxbase/testing.hpp"
#include "qxfeat/coverage.h"
#include "storage_fixture.hpp"
#include "tabledb/storage_routines.hpp"

namespace storage_test {
namespace {

int32_t make_sure(const std::string &cover) {
  int32_t st = 9;
  creift_(cover.data(), &st, cover.size());
  return st;
}

// Entries of a directory whose names equal `name` ignoring case.
int entries_named(const std::string &dir, std::string_view name) {
  int n = 0;
  for (const auto &e : fs::directory_iterator(dir))
    if (qxb::upper_copy(e.path().filename().string()) == qxb::upper_copy(name)) ++n;
  return n;
}

class NewCoverageTavoTest : public StorageTest {};

TEST_F(NewCoverageTavoTest, AWorkspaceWithoutATavoDirectoryGetsOneWithAnEmptyDirectoryFile) {
  const std::string w = tmp / "fresh";
  fs::create_directories(w);
  EXPECT_EQ(make_sure(w + "/roads"), 0);
  ASSERT_TRUE(fs::is_directory(w + "/TAVO"));
  // Long style by default: the owner's directory file without a dot.
  EXPECT_TRUE(fs::exists(w + "/TAVO/vekdr9"));
  EXPECT_EQ(fs::file_size(w + "/TAVO/vekdr9"), 0u);
  EXPECT_TRUE(logged().empty());
  // Again: nothing changes.
  EXPECT_EQ(make_sure(w + "/roads"), 0);
  EXPECT_EQ(entries_named(w, "tavo"), 1);
}

TEST_F(NewCoverageTavoTest, WhatExistsAlreadyIsNotTouched) {
  write_dir_file(tavo() + "/vek.dir", {table_rec("ROADS.PAT", "VEK0000")});
  EXPECT_EQ(make_sure(ws() + "/roads"), 0);
  EXPECT_EQ(entries_named(ws(), "tavo"), 1);
  EXPECT_EQ(fs::file_size(tavo() + "/vek.dir"), 380u);
  EXPECT_FALSE(fs::exists(tavo() + "/vekdr9"));
}

TEST_F(NewCoverageTavoTest, FailuresAreReportedAndLeaveNothingHalfMade) {
  const std::string w = tmp / "w1";
  fs::create_directories(w);
  qxb::testing::fail_call("dcreat_", 1, -3);
  EXPECT_EQ(make_sure(w + "/roads"), -1);
  EXPECT_EQ(logged(), std::vector<std::string>{"Unable to create TAVO directory " + w + "/TAVO"});
  EXPECT_EQ(qxb::testing::messages().back().severity, QXB_NONFTL);
  EXPECT_FALSE(fs::exists(w + "/TAVO"));

  qxb::testing::clear_messages();
  qxb::testing::fail_call("icreat_", 1, -3);
  EXPECT_EQ(make_sure(w + "/roads"), -1);
  EXPECT_EQ(logged(),
            std::vector<std::string>{"Unable to create directory file " + w + "/TAVO/vekdr9"});
  EXPECT_TRUE(fs::is_directory(w + "/TAVO"));  // the directory made stays
  EXPECT_EQ(make_sure(w + "/roads"), 0);
}

TEST_F(NewCoverageTavoTest, ABlankCoverageIsFatal) {
  EXPECT_EQ(make_sure("   "), 9);
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().severity, QXB_FATAL);
  EXPECT_EQ(logged(), std::vector<std::string>{"CREIFT: Blank coverage name"});
}

// Defines a table the way the engine does, through the storage routines and
// the upper-cased names they form, then finds and opens it again.
TEST_F(NewCoverageTavoTest, ATableIsDefinedAndOpenedThroughLowerCaseDirectories) {
  qxb::testing::set_default_83(true);
  fs::create_directories(ws() + "/roads");
  ASSERT_EQ(make_sure(ws() + "/roads"), 0);
  EXPECT_EQ(entries_named(ws(), "tavo"), 1);
  EXPECT_TRUE(fs::exists(tavo() + "/vek.dir"));

  // The table path as a user writes it: upper-cased on the way in.
  const std::string tpath = ws() + "/roads.pat";
  Path dir;
  Owner owner;
  Name table;
  tavpth_(tpath.data(), dir.data, owner.data, table.data, tpath.size(), dir.size(), owner.size(),
          table.size());
  EXPECT_EQ(dir.str(), qxb::upper_copy(ws()) + "/tavo");
  EXPECT_EQ(table.str(), "ROADS.PAT");

  // Define: the directory entry at the place the search gives.
  Path dpath;
  tavbd0_(dir.data, owner.data, dpath.data, dir.size(), owner.size(), dpath.size());
  int32_t unit = 0, st = 0, recno = 0;
  const int32_t rw = 2;
  tavod0_(dpath.data, &rw, &unit, &st, dpath.size());
  ASSERT_EQ(st, 0) << dpath.str();
  DirRec rec;
  tavscd_(&unit, table.data, &rec, &recno, table.size());
  ASSERT_EQ(recno, -1);
  recno = -recno;
  Field<8> internal;
  const int32_t style = -1, number = recno - 1;
  tavbp0_(owner.data, &style, &number, internal.data, owner.size(), internal.size());
  EXPECT_EQ(internal.str(), "VEK0000");
  rec = table_rec(table.str(), internal.str());
  rec.item_count = 1;
  rec.record_len = 4;
  iwtdir_(&unit, &rec, &qxf::tav::kDirRecLen, &recno, &st);
  ASSERT_EQ(st, 0);
  iclose_(&unit);

  // The items and data files under their upper-cased paths.
  auto table_file = [&](int32_t kind) {
    Path p;
    tavbf0_(internal.data, dir.data, &kind, p.data, internal.size(), dir.size(), p.size());
    return p.str();
  };
  ItmRec item = qxf::tav::blank_itmrec();
  qxb::put_field(item.name, sizeof item.name, "ROADS-ID");
  item.width = 4;
  item.start = 1;
  item.type = qxf::tav::kTypeBinary;
  item.ordinal = 1;
  const std::string items = table_file(2);
  EXPECT_EQ(items, qxb::upper_copy(tavo() + "/vek0000.nit"));
  icreat_(&unit, items.data(), &qxf::tav::kItmRecLen, &st, items.size());
  ASSERT_EQ(st, 0);
  const int32_t one = 1;
  iwtitm_(&unit, &item, &qxf::tav::kItmRecLen, &one, &st);
  iclose_(&unit);
  const int32_t value = 77;
  write_fixed(table_file(1), 4, &value);

  // Open again by name.
  int32_t flag = 0;
  tavexf2_(table.data, dir.data, owner.data, &flag, table.size(), dir.size(), owner.size());
  EXPECT_EQ(flag, 1);
  Path data;
  tavloc_("roads.pat", dir.data, owner.data, data.data, &st, 9, dir.size(), owner.size(),
          data.size());
  ASSERT_EQ(st, 0);
  const int32_t len = 4, read = 1;
  iopen_(&unit, data.data, &len, &read, &st, data.size());
  ASSERT_EQ(st, 0);
  int32_t got = 0;
  iread_(&unit, &got, &len, &one, &st);
  iclose_(&unit);
  EXPECT_EQ(got, 77);

  // Every file went into the one lower-case tavo directory.
  EXPECT_EQ(entries_named(ws(), "tavo"), 1);
  EXPECT_EQ(entries_named(tavo(), "vek0000.nit"), 1);
  EXPECT_EQ(entries_named(tavo(), "vek0000.dat"), 1);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

}  // namespace
}  // namespace storage_test
