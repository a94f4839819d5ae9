// The paged listings and lists behind SHOW: a table's definition, the
// tables of a database, the database definition files of both directories
// and the rows of a statement in the tabular and the one-value-a-line
// layouts.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/dbase/dbase_support.hpp"
#include "listings_fixture.hpp"
#include "qxbase/testing_names.hpp"
#include "support/files.hpp"

namespace listings_test {
namespace {

namespace fs = std::filesystem;

// The answers of one rdbstb_ call. The -9 values are no valid answer in these tests, so an output
// left unset shows.
struct Tables {
  std::string list;
  int32_t count = -9, status = -9;
};
// The buffer is exactly list_len characters long and is filled with '#'. Trimming removes only
// blanks, so any part the routine leaves unpadded stays visible and fails the comparison.
Tables tables_of(std::string_view database, std::string_view pattern, std::size_t list_len = 4096) {
  Field<32> db(database);
  Field<128> p(pattern);
  Tables t;
  t.list.assign(list_len, '#');
  rdbstb_(db.data, p.data, t.list.data(), &t.count, &t.status, db.size(), p.size(),
          t.list.size());
  t.list = std::string(qxb::trim_field(t.list.data(), t.list.size()));
  return t;
}

TEST_F(ListingTest, TavoTablesAreCutBeforeTheFirstNameThatDoesNotFit) {
  for (const char *n : {"ROADS", "RIVERS", "RAILS"}) make_items(n, {"A"});
  const std::string pattern = tavo + "!vek!R*";
  Tables all = tables_of("TAVO", pattern);
  EXPECT_EQ(all.list, "ROADS,RIVERS,RAILS");
  EXPECT_EQ(all.count, 3);
  EXPECT_EQ(all.status, 0);
  // The full list has 18 characters. With 14 the comma after RIVERS goes too, the count drops to 2
  // and the status stays 0, so a cut list is not reported as a failure.
  Tables cut = tables_of("TAVO", pattern, 14);  // "ROADS,RIVERS," fits, "RAILS" not
  EXPECT_EQ(cut.list, "ROADS,RIVERS");
  EXPECT_EQ(cut.count, 2);
  EXPECT_EQ(cut.status, 0);
  Tables none = tables_of("TAVO", tavo + "!vek!X*");
  EXPECT_EQ(none.list, "");
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.status, 0);
  // A database path that does not exist gives the same empty list and zero count as a pattern
  // without matches.
  Tables missing = tables_of("TAVO", (tmp / "nowhere") + "/tavo!vek!*");
  EXPECT_EQ(missing.count, 0);
  EXPECT_EQ(missing.list, "");
}

TEST_F(ListingTest, DbaseTablesAreTheDbfFilesOfTheCurrentDirectory) {
  dbtest::Builder b;
  b.fields = {{"ID", 'N', 4}};
  b.write(tmp / "roads.dbf");
  b.write(tmp / "RIVERS.DBF");
  qxtest::write_file(tmp / "roads.txt", "x");
  // The current directory belongs to the whole process. It is put back straight after the call and
  // before any check, so later tests are not affected.
  const fs::path before = fs::current_path();
  fs::current_path(tmp.path());
  const Tables t = tables_of("DBASE", "R*");
  fs::current_path(before);
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.count, 2);
  // The order and the letter case of the names are left open, so the check folds the case and
  // searches for each name.
  const std::string names = qxb::upper_copy(t.list);
  EXPECT_NE(names.find("ROADS.DBF"), std::string::npos);
  EXPECT_NE(names.find("RIVERS.DBF"), std::string::npos);
}

TEST_F(ListingTest, ADefinitionListingHasTheHeadingAndTheProvidersLines) {
  serve_definitions();
  stand.columns = {"ID                               INTEGER NUMBER       NO",
                   "NAME                             40      TEXT         YES"};
  Field<32> db("parcels");
  Field<128> t("owners");
  rdbitm_(db.data, t.data, db.size(), t.size());
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "",
                         "NAME                             LENGTH  TYPE         NULL",
                         "-------------------------------- ------- -----------  ----",
                         stand.columns[0],
                         stand.columns[1],
                     }));
  EXPECT_EQ(stand.ends, 1);
  qt::clear_page_lines();
  // When the begin hook fails, not even the heading is written, and the end hook is not called:
  // ends stays at 1 from the first listing.
  stand.begin_status = -1;
  rdbitm_(db.data, t.data, db.size(), t.size());
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(stand.ends, 1);
}

TEST_F(ListingTest, ATavoDefinitionIsTheItemListingOrSaysWhyNot) {
  make_items("T", {"A", "BB"});
  Field<32> db("TAVO");
  Field<255> t(path("T")), missing(path("NOSUCH"));
  rdbitm_(db.data, t.data, db.size(), t.size());
  const auto listed = lines();
  ASSERT_FALSE(listed.empty());
  bool names = false;
  for (const auto &l : listed) names = names || l.find("BB") != std::string::npos;
  EXPECT_TRUE(names);
  rdbitm_(db.data, missing.data, db.size(), missing.size());
  // Either wording is accepted for a table that cannot be listed.
  EXPECT_TRUE(said(path("NOSUCH") + " Not Found.") || said("Unable to Access " + path("NOSUCH")));
}

// The decimals column shows 0 for the numeric field and a dash for the character field.
TEST_F(ListingTest, ADbaseDefinitionIsTheFieldListing) {
  dbtest::Builder b;
  b.fields = {{"ID", 'N', 4}, {"NAME", 'C', 8}};
  b.write(tmp / "roads.dbf");
  Field<32> db("DBASE");
  Field<255> file(tmp / "roads.dbf");
  rdbitm_(db.data, file.data, db.size(), file.size());
  EXPECT_EQ(lines(), (std::vector<std::string>{"", "FIELD      WIDTH TYPE N.DEC",
                                               "---------- ----- ---- -----",
                                               "ID             4   N      0",
                                               "NAME           8   C      -"}));
}

// Works with two directories: defs is set as the definition directory, and other is reached
// through the path in the pattern. found() lists both in one call, so names that occur in both can
// be checked.
class DefinitionsTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    defs = tmp / "defs";
    other = tmp / "other";
    fs::create_directories(defs);
    fs::create_directories(other);
    qxb::testing::set_definition_directory(defs);
  }
  void TearDown() override {
    qxb::testing::set_definition_directory("");
    ListingTest::TearDown();
  }
  std::vector<std::string> found(std::string_view pattern, int32_t maximum, int32_t *count) {
    Field<255> p(pattern);
    // One entry more than the maximum. The extra one keeps its '#' and shows whether the routine
    // wrote past the caller's entries.
    std::vector<char> names(static_cast<std::size_t>(maximum + 1) * 16, '#');
    int32_t unused = 0;
    rdbdir_(p.data, names.data(), &maximum, count, &unused, &unused, 32, 16);
    std::vector<std::string> r;
    // The count may be larger than the number of names stored: with three definitions and a
    // maximum of 2 it is 3, and only two entries may be read.
    for (int32_t i = 0; i < std::min(*count, maximum); ++i)
      r.emplace_back(qxb::trim_field(names.data() + i * 16, 16));
    EXPECT_EQ(names[static_cast<std::size_t>(maximum) * 16], '#');
    return r;
  }
  std::string defs, other;
};

TEST_F(DefinitionsTest, DefinitionsOfBothDirectoriesAreListedOnceWhateverTheirCase) {
  qxtest::write_file(defs + "/alpha.DBS", "alpha\nSQLITE\n");
  qxtest::write_file(defs + "/Beta.dbs", "beta\nSQLITE\n");
  qxtest::write_file(defs + "/gamma.txt", "x\n");
  qxtest::write_file(other + "/ALPHA.DBS", "alpha\nSQLITE\n");
  qxtest::write_file(other + "/delta.Dbs", "delta\nSQLITE\n");
  int32_t count = 0;
  // alpha.DBS and ALPHA.DBS give one entry, gamma.txt is passed over, and the names come back in
  // upper case without their extension.
  EXPECT_EQ(found(other + "/*", 10, &count),
            (std::vector<std::string>{"ALPHA", "BETA", "DELTA"}));
  EXPECT_EQ(count, 3);
  // Only the maximum is stored; the count says how many there are.
  EXPECT_EQ(found(other + "/*", 2, &count), (std::vector<std::string>{"ALPHA", "BETA"}));
  EXPECT_EQ(count, 3);
  // The pattern's name applies in both directories.
  EXPECT_EQ(found(other + "/d*", 10, &count), (std::vector<std::string>{"DELTA"}));
  EXPECT_EQ(found(other + "/a*", 10, &count), (std::vector<std::string>{"ALPHA"}));
}

TEST_F(DefinitionsTest, MissingDirectoriesGiveNoNames) {
  qxb::testing::set_definition_directory(tmp / "none");
  int32_t count = -1;
  EXPECT_TRUE(found((tmp / "none2") + "/*", 5, &count).empty());
  EXPECT_EQ(count, 0);
}

// rdblst_ through a stand-in statement.
class ResultTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    serve_results();
  }
  int32_t run(std::string_view database = "parcels", std::string_view statement = "select 1") {
    Field<32> db(database);
    Field<1024> s(statement);
    int32_t st = 0;
    rdbdex_(db.data, s.data, &st, db.size(), s.size());
    return st;
  }
};

TEST_F(ResultTest, NarrowResultsAreListedInColumns) {
  // A column is as wide as the larger of its display width and its heading, so A_LONG_NAME gets 11
  // characters instead of 2. Values are cut to the width: "A name far too long" keeps 10
  // characters.
  result.columns = {{"ID", 4}, {"NAME", 10}, {"A_LONG_NAME", 2}};
  result.rows = {{"1", "Main St", "x"}, {"22", "A name far too long", ""}};
  EXPECT_EQ(run("parcels", "select * from \"owners\""), 0);
  EXPECT_EQ(result.statement, "select * from \"owners\"");
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "ID   NAME       A_LONG_NAME",
                         "---- ---------- -----------",
                         "1    Main St    x",
                         "22   A name far",
                     }));
  EXPECT_EQ(result.tabular, 1);
  EXPECT_EQ(stand.ends, 1);
}

TEST_F(ResultTest, WideResultsListEveryValueOnALineOfItsOwn) {
  result.columns = {{"ID", 40}, {"NAME", 40}};  // 41 + 41 > 80
  result.rows = {{"1", "Main St"}, {"2", "Cafe"}};
  EXPECT_EQ(run(), 0);
  // Each row ends with a blank line, the last one too, and no headings are written.
  EXPECT_EQ(lines(), (std::vector<std::string>{"1", "Main St", "", "2", "Cafe", ""}));
  EXPECT_EQ(result.tabular, 0);
  // Each of the two columns is described once, although the tabular layout is not used.
  EXPECT_EQ(result.described, 2);
  EXPECT_EQ(stand.ends, 1);
}

TEST_F(ResultTest, ListingsEndTheStatementOnEveryExitButTheArgumentChecks) {
  struct Case {
    int32_t handle, columns, status;
  };
  // A negative handle and a column count of zero are both refused before any hook is called, so
  // the statement is not ended here.
  for (const Case &c : std::vector<Case>{{-1, 1, -1}, {5, 0, -1}}) {
    int32_t st = 99;
    rdblst_(&c.handle, &c.columns, &st);
    EXPECT_EQ(st, c.status);
  }
  EXPECT_EQ(stand.ends, 0);
  // A stop request ends the rows, and the statement still ends.
  result.columns = {{"ID", 4}};
  result.rows = {{"1"}, {"2"}, {"3"}};
  // Three lines are the heading, the rule and the first row, so the request comes with two rows
  // still to be fetched.
  qt::stop_pages_after(3);
  EXPECT_EQ(run(), 0);
  // Lifted before the checks, so that a stop does not reach the listings of later tests.
  qt::stop_pages_after(0);
  EXPECT_EQ(lines().size(), 3u);
  EXPECT_EQ(stand.ends, 1);
}

TEST_F(ResultTest, StatementsWithoutRowsOrThatFailListNothing) {
  // The status of the execute hook comes back unchanged. The rows are set all the same, to show
  // that nothing is fetched unless the status announces them.
  for (int32_t status : {0, -1}) {
    result.exec_status = status;
    result.columns = {{"ID", 4}};
    result.rows = {{"1"}};
    EXPECT_EQ(run(), status);
    EXPECT_TRUE(lines().empty());
  }
  EXPECT_EQ(stand.ends, 0);
}

TEST_F(ListingTest, ExecuteSaysTavoIsNotSupportedAndWithoutAProviderDoesNothing) {
  Field<32> tavo_db("tavo"), other("parcels");
  Field<64> s("select 1");
  // Neither call sets the status: the 7 survives both the refusal for TAVO and the call without a
  // provider, so a caller has to give it a value first.
  int32_t st = 7;
  rdbdex_(tavo_db.data, s.data, &st, tavo_db.size(), s.size());
  EXPECT_TRUE(said("DBMSEXECUTE not supported for TAVO"));
  EXPECT_EQ(st, 7);
  rdbdex_(other.data, s.data, &st, other.size(), s.size());
  EXPECT_EQ(st, 7);
  EXPECT_TRUE(lines().empty());
}

}  // namespace
}  // namespace listings_test
