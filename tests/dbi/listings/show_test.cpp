// SHOW: the statuses of every keyword and word count, the room rules of
// the answer, the usage lines, the joined lists for TAVO tables, columns
// and definition files, the masked definition lines and the control verbs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "listings_fixture.hpp"
#include "qxbase/testing_names.hpp"
#include "support/files.hpp"
#include "qxfeat/relate.h"

namespace listings_test {
namespace {

// A stand-in CONNECTS listing: count and status as set, one answer text.
struct Connects {
  // One connection, reported as successful, unless a test changes it.
  int32_t count = 1, status = 0;
  std::string answer = "DB1";
  std::string name;
};
// Filled by stand_scn and read by the tests; ShowTest replaces it before each test.
Connects connects;

// Keeps the name with its padding, so a test can check the length it was passed with. The answer
// is written whatever the count says, which leaves it to SHOW to ignore the text when the count is
// 0.
extern "C" int32_t stand_scn(qxf_hook_arg name, qxf_hook_arg answer, qxf_hook_arg count,
                             qxf_hook_arg status, size_t name_len, size_t answer_len) {
  connects.name = std::string(static_cast<const char *>(name), name_len);
  qxb::put_field(static_cast<char *>(const_cast<void *>(answer)), answer_len, connects.answer);
  int_at(count) = connects.count;
  int_at(status) = connects.status;
  return 0;
}

// Makes the test's own directory the definition directory, so the DBS files a test writes there
// are the ones SHOW finds.
class ShowTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    connects = Connects{};
    qxb::testing::set_definition_directory(tmp.path());
  }
  void TearDown() override {
    qxb::testing::set_definition_directory("");
    ListingTest::TearDown();
  }
};

TEST_F(ShowTest, EveryKeywordAndWordCountHasItsStatus) {
  make_items("T", {"A"});
  struct Case {
    const char *command;
    int32_t status;
    bool through_show = true;  // dbshow_, else rdbsho_
  };
  const std::string t = path("T");
  // An unknown or empty keyword gives 1; otherwise the status is the position of the first missing
  // or surplus word. COLUMNS alone lacks word 2, and with a database and a table the extra word is
  // number 4. After ^R no table is expected, so the extra word is already number 3. CONNECTS
  // accepts surplus words.
  for (const Case &c : std::vector<Case>{
           {"", 1},
           {"   ", 1},
           {"NOSUCH", 1},
           {"COLUMNS", 2},
           {"COLUMNS TAVO", 3},
           {"COLUMNS TAVO T EXTRA", 4},
           {"COLUMNS ^R EXTRA", 3},
           {"CASESENSITIVITY", 1},
           {"CASESENSITIVITY", 0, false},
           {"USAGE", 1, false},
           {"DATABASES X", 2},
           {"DATABASE", 2},
           {"DATABASE A B", 3},
           {"CONNECT", 2},
           {"CONNECT A B", 3},
           {"TABLES", 2},
           {"CURSORS X", 2},
           {"CURSOR", 2},
           {"CURSOR 1 2", 3},
           {"HASH X", 2},
           {"COMMITS X", 2},
           {"USAGE A B", 3},
           {"RELATE", 2},
           {"CONNECTS A B", 0},
       }) {
    // The two entry points differ: CASESENSITIVITY is known only to rdbsho_, while USAGE is
    // refused there with 1 and answered by dbshow_.
    const Answer a = c.through_show ? show(c.command) : sub(c.command);
    EXPECT_EQ(a.status, c.status) << '"' << c.command << '"';
  }
}

TEST_F(ShowTest, TheControlVerbsAnswerTheirShownValues) {
  struct Case {
    const char *command;
    const char *answer;
  };
  // The keyword is accepted in lower case as well.
  for (const Case &c : std::vector<Case>{{"COMMITS", "AUTOMATIC"},
                                         {"hash", "ON"},
                                         {"SHOWSQL", "OFF"},
                                         {"ZXSECURITY", "ON"}}) {
    const Answer a = show(c.command);
    EXPECT_EQ(a.status, 0) << c.command;
    EXPECT_EQ(a.text, c.answer) << c.command;
  }
  EXPECT_EQ(sub("CASESENSITIVITY").text, "OFF");
}

TEST_F(ShowTest, AnAnswerAsLongAsTheRoomIsCopiedAndOneLongerLeavesTheTextAlone) {
  // Both entry points follow the same rule. "ON" fits a room of exactly 2; with 1 the status is
  // -1, and neither the text nor the room is changed, so no cut answer is ever given.
  for (auto routine : {&dbshow_, &rdbsho_}) {
    const Answer fits = show("HASH", 2, routine);
    EXPECT_EQ(fits.status, 0);
    EXPECT_EQ(fits.text, "ON");
    EXPECT_EQ(fits.room, 2);
    const Answer refused = show("HASH", 1, routine);
    EXPECT_EQ(refused.status, -1);
    EXPECT_EQ(refused.text, "########");
    EXPECT_EQ(refused.room, 1);
  }
  // The room never passes the caller's text.
  std::string out(1, '#');
  // The room claims 4096 characters but the text has one. "AUTOMATIC" needs nine, so it is refused
  // by the real length and the single character stays as it was.
  int32_t room = 4096, st = 99;
  const std::string command = "COMMITS";
  dbshow_(command.data(), out.data(), &room, &st, command.size(), out.size());
  EXPECT_EQ(st, -1);
  EXPECT_EQ(out, "#");
}

TEST_F(ShowTest, UsageWritesTheLinesOfTheKeywordsItsTemplateMatches) {
  const Answer all = show("USAGE");
  EXPECT_EQ(all.status, 0);
  // The usage lines go to the paged output and not into the answer, so the room comes back as 0.
  EXPECT_EQ(all.room, 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "RELATES",
                         "RELATE <relate_name>",
                         "CONNECTS",
                         "CONNECT <database>",
                         "DATABASES",
                         "DATABASE <database>",
                         "TABLES <database> { * | <table> | <owner>.<table>}",
                         "COLUMNS <database> <table>",
                         "CURSORS",
                         "CURSOR <cursor>",
                         "COMMITS",
                         "USAGE {template}",
                         "HELP {template}",
                         "WHERECLAUSES",
                         "WHERECLAUSE <relate_name>",
                         "HASH",
                         "SHOWSQL",
                         "ZXSECURITY",
                     }));
  // Paged lines pile up over the calls of a test, so they are cleared before the next listing is
  // compared.
  qt::clear_page_lines();
  EXPECT_EQ(show("HELP CO*").status, 0);
  // The template is matched against the keyword: CO* takes CONNECTS, CONNECT, COLUMNS and COMMITS
  // but not CURSORS. The lines keep the order of the full list.
  EXPECT_EQ(lines(), (std::vector<std::string>{"CONNECTS", "CONNECT <database>",
                                               "COLUMNS <database> <table>", "COMMITS"}));
  qt::clear_page_lines();
  const Answer none = show("HELP X*");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.room, 0);
  EXPECT_TRUE(lines().empty());
}

TEST_F(ShowTest, ColumnsListTheItemsOfATableOrOfARelatesTable) {
  make_items("T", {"A", "BB", "CCC"});
  EXPECT_EQ(show("COLUMNS TAVO " + path("T")).text, "A,BB,CCC");
  // Defines relate R on table T, so that ^r can stand for both the database and the table. It is
  // found although it is written in lower case.
  ASSERT_EQ(relputC("R", path("T").c_str(), "TAVO", "A", "A", "LINEAR", "RO"), 0);
  const Answer r = show("columns ^r");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text, "A,BB,CCC");
  // The status again points at a word: the unknown relate is word 2, and the table that does not
  // open is word 3.
  EXPECT_EQ(show("COLUMNS ^NOREL").status, 2);
  EXPECT_EQ(show("COLUMNS TAVO " + path("NOSUCH")).status, 3);
}

TEST_F(ShowTest, TablesListTheTavoTablesOfAPattern) {
  make_items("ROADS", {"A"});
  make_items("RIVERS", {"A"});
  make_items("PARCELS", {"A"});
  const Answer all = show("TABLES TAVO " + tavo + "!vek!R*");
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.text, "ROADS,RIVERS");  // in the order of the directory file
  // A pattern without matches is a success with an empty text, not an error.
  const Answer none = show("TABLES TAVO " + tavo + "!vek!X*");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.text, "");
}

TEST_F(ShowTest, ADatabaseDefinitionIsShownWithItsPasswordsMasked) {
  qxtest::write_file(tmp / "parcels.DBS",
                     "parcels\nSQLITE\n/data/p.db user=scott Password=tiger\n"
                     "PWD=x;UID=y;pass=z;passport=kept\n");
  const Answer a = show("DATABASE parcels");
  EXPECT_EQ(a.status, 0);
  // The file's lines are joined with commas. Password, PWD and pass are masked in any letter case,
  // and always with eight asterisks, so the length of the value does not show: "tiger" and "x"
  // look alike. A masked value stops at the semicolon, and passport is a different key and stays
  // readable.
  EXPECT_EQ(a.text,
            "parcels,SQLITE,/data/p.db user=scott Password=********,"
            "PWD=********;UID=y;pass=********;passport=kept");
  EXPECT_EQ(show("DATABASE nosuch").status, 2);
}

TEST_F(ShowTest, DatabasesListTheDefinitionFilesOnce) {
  qxtest::write_file(tmp / "alpha.DBS", "alpha\nSQLITE\n");
  qxtest::write_file(tmp / "beta.dbs", "beta\nSQLITE\n");
  qxtest::write_file(tmp / "notes.txt", "x\n");
  // Both spellings of the extension are found, notes.txt is not, and the names appear in upper
  // case.
  const Answer a = show("DATABASES");
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.text, "ALPHA,BETA");
}

TEST_F(ShowTest, ProviderListingsAnswerWhatTheProviderWrote) {
  // Without a provider the listings are blank.
  for (const char *c : {"CONNECTS", "CONNECT DB1", "CURSORS", "CURSOR 1"}) {
    const Answer a = show(c);
    EXPECT_EQ(a.status, 0) << c;
    EXPECT_EQ(a.text, "") << c;
  }
  serve(QXF_SLOT_IDBSCN, &stand_scn);
  EXPECT_EQ(show("CONNECTS").text, "DB1");
  // The plural form has no name to pass and asks for "*".
  EXPECT_EQ(connects.name, "*");
  EXPECT_EQ(show("CONNECT db1").text, "DB1");
  EXPECT_EQ(qxb::trim_field(connects.name.data(), connects.name.size()), "db1");
  // The singular form passes the name as typed, in a field padded to 128 characters.
  EXPECT_EQ(connects.name.size(), 128u);
  connects.count = 0;
  EXPECT_EQ(show("CONNECTS").text, "");
  // A count of 401 is refused with -1 although the provider itself reported success.
  connects.count = 401;
  EXPECT_EQ(show("CONNECTS").status, -1);
  connects.count = 1;
  // A failure reported by the provider for CONNECT becomes status 2, the position of the database
  // name.
  connects.status = -1;
  EXPECT_EQ(show("CONNECT DB1").status, 2);
}

TEST_F(ShowTest, AJoinedListLongerThanTheAnswerIsRefused) {
  serve_columns();
  // The 400 names have 6690 characters and need 399 commas, 7089 in all, which is more than the
  // 4096 of the answer.
  for (int i = 0; i < 400; ++i) stand.columns.push_back("COLUMN_NUMBER_" + std::to_string(i));
  const Answer a = show("COLUMNS parcels owners");
  EXPECT_EQ(a.status, -1);
  // The first hundred names with their commas take 1689 characters and fit. The last one is
  // COLUMN_NUMBER_99, so a complete list ends in 9.
  stand.columns.resize(100);
  const Answer b = show("COLUMNS parcels owners");
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.text.substr(0, 33), "COLUMN_NUMBER_0,COLUMN_NUMBER_1,C");
  EXPECT_EQ(b.text.back(), '9');
}

}  // namespace
}  // namespace listings_test
