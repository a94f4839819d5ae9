// Renaming and deleting a coverage with its tables: the tables follow or
// go, the refusals change nothing, and faults injected into every file,
// directory and table routine at every call number leave either the old
// state or, after a status 0, the whole new one; the upkeep of the tables
// (erasing, pointing again, installing an attribute table, index rebuild).
#include <gtest/gtest.h>

#include <fstream>

#include "qxfeat/coverage.h"
#include "qxfeat/index.h"
#include "tabledb/attables/attables_fixture.hpp"

namespace rename_test {
namespace {

using namespace attables_test;

class RenameTest : public AttablesTest {
 protected:
  int32_t crenam(const std::string &a, const std::string &b) {
    int32_t st = 9;
    crenam_(a.data(), b.data(), &st, a.size(), b.size());
    return st;
  }
  int32_t cdelet(const std::string &a) {
    int32_t st = 9;
    cdelet_(a.data(), &st, a.size());
    return st;
  }
  int32_t kltavo(const std::string &a, int32_t mode) {
    int32_t st = 9;
    kltavo_(a.data(), &mode, &st, a.size());
    return st;
  }
  std::string last_text() {
    const auto t = qxb::testing::message_texts();
    return t.empty() ? std::string() : t.back();
  }
  bool said(std::string_view text) {
    for (const std::string &t : qxb::testing::message_texts())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> items_of(std::string_view table) {
    std::vector<std::string> out;
    const Opened o = open(table, 1);
    if (o.status != 0) return out;
    const int32_t unit = info(o.channel, 3);
    for (int32_t k = 1; k <= info(o.channel, 4); ++k) {
      ItmRec r{};
      int32_t st = 0;
      irditm_(&unit, &r, &qxf::tav::kItmRecLen, &k, &st);
      out.emplace_back(st == 0 ? std::string(r.item_name()) : std::string("?"));
    }
    tavclsC(o.channel);
    return out;
  }
  // The first byte of each record of a table, "" when it does not open.
  std::string records(std::string_view table) {
    const Opened o = open(table, 1);
    if (o.status != 0) return "";
    std::string s;
    for (int32_t n = 1; n <= o.count; ++n) s += first_byte(o.channel, n);
    tavclsC(o.channel);
    return s;
  }
  // ROADS: a PAT external on the coverage's PAT file (records p, q) and an
  // internal ROADS.CODE (records a, b) with the identifier items.
  std::string make_roads() {
    const std::string cover = make_cover("roads", 1);
    Made m = create(cover, 3);
    EXPECT_EQ(m.status, 0);
    put(m.channel, 1, 'p');
    put(m.channel, 2, 'q');
    tavcls_(&m.channel);
    const int32_t ch = define("ROADS.CODE");
    add(ch, "ROADS#", 5, 4);
    add(ch, "ROADS-ID", 5, 4);
    put(ch, 1, 'a');
    put(ch, 2, 'b');
    int32_t c = ch;
    tavcls_(&c);
    return cover;
  }
  // The coverage under the name: its directory, its tables with their
  // records, the PAT's data in its directory, the identifier items.
  void expect_coverage(std::string_view name) {
    const std::string upper_name = upper(std::string(name));
    const std::string cover = ws + "/" + std::string(name);
    EXPECT_TRUE(fs::is_directory(cover)) << cover;
    EXPECT_EQ(records(upper_name + ".PAT"), "pq");
    EXPECT_EQ(records(upper_name + ".CODE"), "ab");
    EXPECT_TRUE(same_path(located(upper_name + ".PAT"), file_of_cover(cover, 18)))
        << located(upper_name + ".PAT");
    EXPECT_EQ(items_of(upper_name + ".CODE"),
              (std::vector<std::string>{upper_name + "#", upper_name + "-ID"}));
  }
  void expect_gone(std::string_view name) {
    const std::string upper_name = upper(std::string(name));
    EXPECT_FALSE(fs::exists(ws + "/" + std::string(name)));
    EXPECT_EQ(exists(upper_name + ".PAT"), 0);
    EXPECT_EQ(exists(upper_name + ".CODE"), 0);
  }
};

TEST_F(RenameTest, TablesFollowTheRenamedCoverage) {
  const std::string roads = make_roads();
  ASSERT_EQ(crenam(roads, ws + "/streets"), 0);
  expect_coverage("streets");
  expect_gone("roads");
  // And back through the value form.
  EXPECT_EQ(crenamC((ws + "/streets").c_str(), roads.c_str()), 0);
  expect_coverage("roads");
}

TEST_F(RenameTest, RefusedRenamesChangeNothing) {
  const std::string roads = make_roads();
  make_cover("taken", 1);
  const std::string other_ws = tmp / "ws2";
  fs::create_directories(other_ws + "/tavo");
  struct Case {
    const char *what;
    std::string target;
    int32_t status;
    const char *message;
  };
  const Case cases[] = {
      {"an existing coverage", ws + "/taken", -2, " already exists"},
      {"a bad name", ws + "/bad name!", -4, "is not a supported name"},
      {"another workspace", other_ws + "/roads2", -3, "is not in the workspace of"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    qxb::testing::clear_messages();
    EXPECT_EQ(crenam(roads, c.target), c.status);
    EXPECT_TRUE(said(c.message)) << last_text();
    expect_coverage("roads");
  }
  // A table's new name taken: named, nothing moves.
  {
    const int32_t ch = define("NEWR.CODE");
    int32_t c = ch;
    tavcls_(&c);
  }
  qxb::testing::clear_messages();
  EXPECT_EQ(crenam(roads, ws + "/newr"), -2);
  EXPECT_TRUE(said(" Name conflict ROADS.CODE")) << last_text();
  expect_coverage("roads");
  EXPECT_FALSE(fs::exists(ws + "/newr"));
}

// Every failure of a file, directory or table routine during a rename:
// the old state, or status 0 and the whole new state.
TEST_F(RenameTest, AFailingRenameLeavesTheOldCoverage) {
  const std::string roads = make_roads();
  const std::string streets = ws + "/streets";
  for (const char *routine : {"drenam_", "iopen_", "iread_", "iwrite_", "icreat_", "irenam_",
                              "idelet_", "dopen_", "vopen_", "mopen_"}) {
    int quiet = 0;
    for (int nth = 1; nth < 200 && quiet < 5; ++nth) {
      SCOPED_TRACE(std::string(routine) + " " + std::to_string(nth));
      qxb::testing::fail_call(routine, nth, -1);
      const int32_t st = crenam(roads, streets);
      qxb::testing::clear_faults();
      if (st == 0) {
        expect_coverage("streets");
        expect_gone("roads");
        ASSERT_EQ(crenam(streets, roads), 0);
        ++quiet;
      } else {
        quiet = 0;
        expect_coverage("roads");
        EXPECT_FALSE(fs::exists(streets));
      }
      if (HasFailure()) return;
    }
  }
}

TEST_F(RenameTest, DeletingErasesTheCoveragesExternalTablesOnly) {
  const std::string roads = make_roads();
  ASSERT_EQ(cdelet(roads), 0);
  EXPECT_FALSE(fs::exists(roads));
  EXPECT_EQ(exists("ROADS.PAT"), 0);
  EXPECT_EQ(records("ROADS.CODE"), "ab");  // internal: stays
  // Refusals.
  const std::string plain = ws + "/plain";
  fs::create_directories(plain);  // no TIC file
  EXPECT_EQ(cdelet(plain), -1);
  EXPECT_TRUE(fs::exists(plain));
  EXPECT_EQ(cdeletC(""), -1);
  const std::string again = make_roads();
  fs::create_directory_symlink(again, ws + "/link");
  EXPECT_EQ(cdelet(ws + "/link"), -1);
  EXPECT_TRUE(fs::exists(again + "/pat") || fs::exists(file_of_cover(again, 18)));
  qxb::testing::set_busy_path("roads");
  qxb::testing::clear_messages();
  EXPECT_EQ(cdelet(again), -1);
  EXPECT_TRUE(said("Cannot delete ")) << last_text();
  EXPECT_TRUE(said("Insufficient rights or someone using it."));
  qxb::testing::clear_faults();
  expect_coverage("roads");
}

// Every failure during a delete: a negative status leaves every table not
// yet erased readable (never one pointing at a missing directory) and,
// until the directory delete, the whole directory.
TEST_F(RenameTest, AFailingDeleteLeavesNoTablePointingAtNothing) {
  for (const char *routine : {"iopen_", "iread_", "iwrite_", "icreat_", "irenam_", "idelet_",
                              "ddelet_", "dirbusy_"}) {
    int quiet = 0;
    for (int nth = 1; nth < 200 && quiet < 5; ++nth) {
      SCOPED_TRACE(std::string(routine) + " " + std::to_string(nth));
      const std::string roads = make_roads();
      qxb::testing::fail_call(routine, nth, -1);
      const int32_t st = cdelet(roads);
      qxb::testing::clear_faults();
      if (st == 0) {
        ++quiet;
        EXPECT_FALSE(fs::exists(roads));
        EXPECT_EQ(exists("ROADS.PAT"), 0);
      } else {
        quiet = 0;
        if (exists("ROADS.PAT") != 0) {
          EXPECT_TRUE(fs::exists(roads));
          EXPECT_EQ(records("ROADS.PAT"), "pq");
        }
      }
      EXPECT_EQ(records("ROADS.CODE"), "ab");
      // Clean up for the next run.
      erase("ROADS.CODE", 0);
      erase("ROADS.PAT", 0);
      fs::remove_all(roads);
      if (HasFailure()) return;
    }
  }
}

TEST_F(RenameTest, ErasingModesAndTheirNotices) {
  struct Case {
    const char *what;
    int32_t mode;
    bool pat_stays, code_stays;
    const char *notice;  // "" none
  };
  const Case cases[] = {{"mode 1", 1, false, true, ""},
                        {"mode 12", 12, false, false, "Killed TAVO files for ROADS"},
                        {"mode 11", 11, false, true, ""},
                        {"mode 2", 2, false, false, ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string roads = make_roads();
    qxb::testing::clear_messages();
    EXPECT_EQ(kltavo(roads, c.mode), 0);
    EXPECT_EQ(exists("ROADS.PAT") != 0, c.pat_stays);
    EXPECT_EQ(exists("ROADS.CODE") != 0, c.code_stays);
    if (*c.notice != 0)
      EXPECT_TRUE(said(c.notice)) << last_text();
    else
      EXPECT_TRUE(qxb::testing::messages().empty()) << last_text();
    EXPECT_TRUE(fs::exists(file_of_cover(roads, 18)));  // data files kept
    erase("ROADS.CODE", 0);
    erase("ROADS.PAT", 0);
    fs::remove_all(roads);
  }
  const std::string empty = make_cover("empty", 1);
  qxb::testing::clear_messages();
  EXPECT_EQ(kltavo(empty, 11), 0);
  EXPECT_TRUE(said("No TAVO files found for EMPTY"));
  EXPECT_EQ(kltavo("", 1), -1);
}

TEST_F(RenameTest, ExternalTablesArePointedAtTheCoverageAgain) {
  const std::string roads = make_roads();
  // The coverage moved by hand: its tables name the old directory.
  fs::rename(roads, ws + "/moved");
  const std::string moved = ws + "/moved";
  // The table still has the old name; extavo_ works on the table set of the
  // coverage name, so the moved directory keeps the name ROADS here.
  fs::rename(moved, roads);
  fs::remove(file_of_cover(roads, 18));
  int32_t st = 9;
  qxb::testing::clear_messages();
  extavo_(roads.data(), &st, roads.size());
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(said("is missing - coverage may be corrupt")) << last_text();
  std::ofstream(file_of_cover(roads, 18)).close();
  extavo_(roads.data(), &st, roads.size());
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(same_path(located("ROADS.PAT"), file_of_cover(roads, 18)));
}

TEST_F(RenameTest, AWorkTableIsInstalledAsThePat) {
  const std::string roads = make_roads();
  // A work table external on the work file of code 12.
  const int32_t ch = define("WORK");
  add(ch, "AREA", 6, 4);
  add(ch, "PERIMETER", 6, 4);
  const std::string work = file_of_cover(roads, 12);
  std::ofstream(work).close();
  int32_t c = ch, st = 0;
  tavxtn_(&c, work.data(), &st, work.size());
  ASSERT_EQ(st, 0);
  put(c, 1, 'w');
  tavcls_(&c);
  // A missing table changes nothing.
  Field<32> none("NONE"), table("WORK");
  int32_t kind = 3;
  frffat_(none.data, roads.data(), &kind, &st, none.size(), roads.size());
  EXPECT_EQ(st, -1);
  EXPECT_EQ(records("ROADS.PAT"), "pq");
  frffat_(table.data, roads.data(), &kind, &st, table.size(), roads.size());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(records("ROADS.PAT"), "w");
  EXPECT_EQ(exists("WORK"), 0);
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(same_path(located("ROADS.PAT"), file_of_cover(roads, 18)));
}

TEST_F(RenameTest, IndexRebuildPassesOverEmptyTables) {
  const std::string cover = make_cover("idx", 1);
  {
    const int32_t ch = define("IDX.A");  // empty
    add(ch, "K", 5, 4);
    int32_t c = ch;
    tavcls_(&c);
  }
  {
    const int32_t ch = define("IDX.B");
    add(ch, "K", 5, 4);
    put(ch, 1, 'x');
    int32_t c = ch;
    tavcls_(&c);
  }
  int32_t st = 9;
  qxb::testing::clear_messages();
  rbdinx_(cover.data(), &st, cover.size());
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(said("File IDX.A contains no records"));
  cmpwrk_(cover.data(), cover.data(), &st, cover.size(), cover.size());
  EXPECT_EQ(st, 0);
  const std::string nowhere = tmp / "nowhere/c";
  rbdinx_(nowhere.data(), &st, nowhere.size());
  EXPECT_EQ(st, -1);
}

}  // namespace
}  // namespace rename_test
