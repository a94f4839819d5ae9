// The database listings and SHOW over a real SQLite database behind the
// provider: columns, definition lines, tables, connections and cursors,
// and statements run with their rows paged; names with blanks, quotes and
// keywords; no answer shows the connection text or the password of a
// definition file.
#include "qxbase/testing_io.hpp"
#include "sqlite_fixture.hpp"

namespace {

using namespace sqlite_test;

// The fixture fills a SQLite database with three tables whose names and columns need quoting in
// different ways, then leaves connecting to each test. A test sends a command through show() or a
// statement through execute(). SHOW answers come back as text, while definition and statement rows
// go to the page, from which lines() reads them. The page lines are shared state, so they are
// cleared before each test, and again inside a test that pages twice.
class SqliteListingTest : public SqliteTest {
 protected:
  void SetUp() override {
    SqliteTest::SetUp();
    exec("CREATE TABLE owners (id INTEGER NOT NULL, \"Street Name\" TEXT(20), \"select\" REAL)");
    // The doubled apostrophe stores O'Brien Rd. The NULL gives the paging test a row with an empty
    // last column.
    exec("INSERT INTO owners VALUES (1, 'Main St', 2.5), (2, 'O''Brien Rd', NULL)");
    // Inside a quoted SQL name two quotes stand for one, so this table is called odd "name, as the
    // TABLES answer shows it.
    exec("CREATE TABLE \"odd \"\"name\" (k INTEGER)");
    exec("CREATE TABLE parcels (pid INTEGER)");
    qt::clear_page_lines();
  }
  struct Answer {
    // 99 is none of the expected statuses, so a call that sets no status cannot pass for a
    // success.
    int32_t status = 99;
    std::string text;
  };
  // Runs one SHOW command. room goes in as the size of the buffer and comes back as the length of
  // the answer, which is how the padding is cut off. The text is taken when the status is 0; after
  // a failure it stays empty.
  static Answer show(const std::string &command) {
    Answer a;
    std::string out(4096, ' ');
    int32_t room = 4096;
    dbshow_(command.data(), out.data(), &room, &a.status, command.size(), out.size());
    if (a.status == 0) a.text = out.substr(0, static_cast<std::size_t>(room));
    return a;
  }
  // Copies the paged lines without their trailing blanks, so expected lines need no column
  // padding. A line of blanks alone becomes an empty string, hence the test for empty in the loop.
  static std::vector<std::string> lines() {
    std::vector<std::string> r;
    for (auto l : qt::page_lines()) {
      while (!l.empty() && l.back() == ' ') l.pop_back();
      r.push_back(l);
    }
    return r;
  }
  static int32_t execute(const std::string &statement, std::string_view database = "SQL") {
    Field<32> d(database);
    int32_t st = 99;
    rdbdex_(d.data, statement.data(), &st, d.size(), statement.size());
    return st;
  }
};

TEST_F(SqliteListingTest, ColumnsAreTheTablesColumnsInOrder) {
  connect_default();
  Field<32> d("SQL");
  Field<128> t("owners");
  // Room for 255 names of 42 characters, laid end to end and padded with blanks. Name n starts at
  // (n - 1) * 42, so the second column is read from offset 42.
  std::vector<char> names(255 * 42, ' ');
  int32_t maximum = 255, count = 0;
  rdball_(d.data, t.data, &maximum, names.data(), &count, d.size(), t.size(), 42);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(qxb::trim_field(names.data() + 42, 42), "Street Name");
  EXPECT_EQ(show("COLUMNS SQL owners").text, "id,Street Name,select");
  EXPECT_EQ(show("COLUMNS SQL nosuch").status, 3);
  // A relate to the SQLite table lists its columns by the relate's name.
  ASSERT_EQ(relputC("R", "owners", "SQL", "ID", "id", "LINEAR", "RO"), 0);
  EXPECT_EQ(show("COLUMNS ^R").text, "id,Street Name,select");
}

TEST_F(SqliteListingTest, ATablesDefinitionIsPagedLineByLine) {
  connect_default();
  Field<32> d("SQL");
  Field<128> t("owners");
  rdbitm_(d.data, t.data, d.size(), t.size());
  // The answer starts with an empty line and two heading lines. The declaration shows through:
  // TEXT(20) gives length 20, and the NOT NULL on id gives NO in the last column.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "",
                         "NAME                             LENGTH  TYPE         NULL",
                         "-------------------------------- ------- -----------  ----",
                         "id                               16      INTEGER      NO",
                         "Street Name                      20      TEXT(20)     YES",
                         "select                           8       REAL         YES",
                     }));
  // The definition paged above must go first, or the check that a missing table pages nothing
  // would find its lines.
  qt::clear_page_lines();
  Field<128> missing("nosuch");
  rdbitm_(d.data, missing.data, d.size(), missing.size());
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(said("Table nosuch not found."));
}

TEST_F(SqliteListingTest, TablesMatchTheirPatternWhateverTheirNames) {
  connect_default();
  EXPECT_EQ(show("TABLES SQL").text, "odd \"name,owners,parcels");
  // The capital O matches names in small letters, so a pattern ignores case. The next pattern
  // carries the schema main, which the answer leaves out.
  EXPECT_EQ(show("TABLES SQL O*").text, "odd \"name,owners");
  EXPECT_EQ(show("TABLES SQL main.p*").text, "parcels");
  EXPECT_EQ(show("TABLES SQL x*").text, "");
  EXPECT_EQ(show("TABLES NOTCONNECTED").status, 3);
}

TEST_F(SqliteListingTest, ConnectionsAreShownWithoutTheirConnectionText) {
  // The definition file names another database than the one connected below, and holds a password.
  // Both texts are then searched for in the answers.
  definition("SQL", tmp / "elsewhere.sqlite", {"password=hunter2"});
  ASSERT_EQ(connect("SQL", db_file), 0);
  EXPECT_EQ(show("CONNECTS").text, "SQL");
  const Answer one = show("CONNECT sql");
  EXPECT_EQ(one.text, "SQL,SQLITE,READWRITE,AUTOCOMMIT");
  EXPECT_EQ(show("CONNECT OTHER").status, 2);
  const Answer def = show("DATABASE SQL");
  EXPECT_EQ(def.status, 0);
  EXPECT_NE(def.text.find("password=********"), std::string::npos);
  // The path must be absent even from CONNECT, which describes the open connection, and the
  // password even from DATABASE, which prints the definition with the password masked.
  for (const std::string &command : {"CONNECTS", "CONNECT SQL", "DATABASE SQL"}) {
    const Answer a = show(command);
    EXPECT_EQ(a.text.find(db_file), std::string::npos) << command;
    EXPECT_EQ(a.text.find("hunter2"), std::string::npos) << command;
  }
  EXPECT_FALSE(said_containing(db_file));
}

TEST_F(SqliteListingTest, OpenCursorsAreShown) {
  connect_default();
  EXPECT_EQ(show("CURSORS").text, "");
  Field<32> d("SQL"), key("id"), where;
  Field<128> t("owners");
  Field<16> type("LINEAR");
  int32_t cursor = 0, key_type = 5, access = 1, st = 99;
  rdbopn_(&cursor, d.data, t.data, key.data, &key_type, type.data, &access, where.data, &st,
          d.size(), t.size(), key.size(), type.size(), where.size());
  ASSERT_EQ(st, 0);
  // The list gives number and table, and the single form adds the access: access 1 at the open is
  // shown as RO. An unknown number gives an empty answer.
  EXPECT_EQ(show("CURSORS").text, "1:owners");
  EXPECT_EQ(show("CURSOR 1").text, "1,owners,RO");
  EXPECT_EQ(show("CURSOR 9").text, "");
  rdbcls_(&cursor);
  EXPECT_EQ(show("CURSORS").text, "");
}

TEST_F(SqliteListingTest, AStatementsRowsArePagedInColumns) {
  connect_default();
  EXPECT_EQ(execute("SELECT id, \"Street Name\", \"select\" FROM owners ORDER BY id"), 0);
  // Each column is as wide as its dashes, here 16, 20 and 18. The NULL of the second row is paged
  // as blanks, which lines() strips, so that row ends after the street name.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "id               Street Name          select",
                         "---------------- -------------------- ------------------",
                         "1                Main St              2.5",
                         "2                O'Brien Rd",
                     }));
}

TEST_F(SqliteListingTest, WideRowsArePagedOneValueALine) {
  connect_default();
  // Two columns of 50 need over 100 characters side by side, so this row is paged one value a line
  // with an empty line after it.
  exec("CREATE TABLE notes (a TEXT(50), b TEXT(50))");
  exec("INSERT INTO notes VALUES ('first', 'second')");
  EXPECT_EQ(execute("SELECT a, b FROM notes"), 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{"first", "second", ""}));
}

TEST_F(SqliteListingTest, StatementsWithoutRowsRunAndFailuresSaySo) {
  connect_default();
  EXPECT_EQ(execute("INSERT INTO parcels VALUES (7)"), 0);
  EXPECT_EQ(query("SELECT pid FROM parcels"), (Rows{{"7"}}));
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(execute("SELEKT nonsense"), -1);
  EXPECT_TRUE(said_containing("SQLite: "));
  EXPECT_EQ(execute("SELECT 1", "NOTCONNECTED"), -1);
  EXPECT_TRUE(said("Database NOTCONNECTED is not connected."));
  // A second statement in the text is refused, not run.
  EXPECT_EQ(execute("SELECT 1; DROP TABLE parcels"), -1);
  // The count is still 1, the row inserted at the start, so the DROP did not run. Neither did the
  // SELECT before it, as no line was paged.
  EXPECT_EQ(query("SELECT count(*) FROM parcels"), (Rows{{"1"}}));
  EXPECT_TRUE(lines().empty());
}

}  // namespace
