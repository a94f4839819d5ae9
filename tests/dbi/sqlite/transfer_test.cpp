// Transfers between TAVO and a SQLite database file: a TAVO table of every
// item type written to a new SQLite table and read back with SQLite's own
// library, brought back into TAVO with equal values, tables defined and
// listed on either side, and the failures SQLite reports.
#include "dbi/transfers/typed_table.hpp"
#include "sqlite_fixture.hpp"
#include "support/fields.hpp"

namespace {

using namespace sqlite_test;
using typed_table::Row;

// Runs transfers both ways between a TAVO table and a SQLite file that two connections share: the
// provider's, opened by connect_default, and the test's own db. A test connects, transfers,
// commits, and then judges the outcome through query, because SQLite shows one connection's
// changes to another only after a commit. Status variables start at 99, so a call that never sets
// its status cannot pass for success. Failed exports give -1 here and failed statements on the way
// in give -4.
class SqliteTransferTest : public SqliteTest {
 protected:
  std::string path(std::string_view table) const { return tavo + "!vek!" + std::string(table); }

  // Mode 0 transfers without a dialogue, and mode 1 takes column definitions from the scripted
  // input lines. The string lengths follow the status in the same order as the strings themselves,
  // so a reordered argument needs its length moved too. The local db is the database's name and
  // hides the fixture's connection.
  int32_t to_sqlite(std::string_view table, std::string_view dbms, int32_t mode = 0,
                    std::string_view options = "", std::string_view database = "SQL") {
    Field<32> db(database);
    Field<255> t(path(table));
    Field<64> d(dbms);
    Field<80> o(options);
    int32_t st = 99;
    rdbitr_(db.data, t.data, d.data, &mode, o.data, &st, db.size(), t.size(), d.size(), o.size());
    return st;
  }
  int32_t from_sqlite(std::string_view source, std::string_view table, int32_t mode = 0) {
    Field<32> db("SQL");
    Field<300> s(source);
    Field<255> t(path(table));
    int32_t st = 99;
    rdbrti_(db.data, s.data, t.data, &mode, &st, db.size(), s.size(), t.size());
    return st;
  }
  static void commit() {
    const int32_t yes = -1;
    rdbcma_(&yes);
  }
  // The comparison with sqlite_master is case-sensitive, so the name must be spelled exactly as
  // the table was created.
  bool table_exists(const std::string &name) {
    return !query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = '" + name + "'")
                .empty();
  }
};

TEST_F(SqliteTransferTest, ATableOfEveryItemTypeRoundTripsWithEqualValues) {
  connect_default();
  typed_table::make(tavo, "TYPED", typed_table::sample_rows());
  ASSERT_EQ(to_sqlite("TYPED", "typed"), 0);
  EXPECT_TRUE(said("TAVO table " + path("TYPED") + " copied to DBMS table typed"));
  EXPECT_TRUE(said("Columns: 8, Rows: 3"));
  // Without this the queries below, which run on the test's own connection, would not see the new
  // table.
  commit();
  // SQLite's own reading of the file: declared types and stored values.
  EXPECT_EQ(query("SELECT name, type FROM pragma_table_info('typed')"),
            (Rows{{"SEEN", "DATE"},
                  {"NAME", "CHAR(12)"},
                  {"COUNT", "INTEGER"},
                  {"AREA", "NUMERIC(10,3)"},
                  {"CODE", "INTEGER"},
                  {"SMALL", "INTEGER"},
                  {"ELEV", "REAL"},
                  {"RATIO", "REAL"}}));
  // Zeros and empty text are stored as values, not as nulls, which query would show as "NULL". A
  // whole number in the NUMERIC column AREA reads back as "0", while the REAL columns give "0.0",
  // following SQLite's column affinities.
  EXPECT_EQ(query("SELECT * FROM typed ORDER BY rowid"),
            (Rows{{"20140105", "Main St", "42", "12.5", "100000", "-7", "-17.25", "0.5"},
                  {"19991231", "O'Neil, \"x\"", "-99999", "-0.001", "-2147483647", "32767",
                   "10000000000.0", "-3.25"},
                  {"0", "", "0", "0", "0", "0", "0.0", "0.0"}}));
  // A column declared DATE has numeric affinity in SQLite, so the date is held as the integer
  // 20140105 and not as text.
  EXPECT_EQ(query("SELECT typeof(SEEN), typeof(NAME), typeof(COUNT), typeof(ELEV) FROM typed "
                  "WHERE rowid = 1"),
            (Rows{{"integer", "text", "integer", "real"}}));
  // And back: the one-word form reads the whole table.
  ASSERT_EQ(from_sqlite("typed", "BACK"), 0);
  EXPECT_TRUE(said("DBMS table copied to TAVO table " + path("BACK")));
  EXPECT_TRUE(said("Items: 8, Records: 3"));
  const auto back = typed_table::read(tavo, "BACK");
  EXPECT_EQ(back.rows, typed_table::sample_rows());
  // Element 2 of a description is the type, numbered 1 to 6 in the order D, C, I, N, B, F.
  const std::vector<int32_t> types = {1, 2, 3, 4, 3, 3, 6, 6};  // B comes back as I
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(back.descs[i][2], types[i]) << i;
  EXPECT_EQ(back.descs[3][3], 3);  // N 10.3 keeps its decimals
}

TEST_F(SqliteTransferTest, AnotherProgramsTableComesInThroughAStatement) {
  connect_default();
  // The table's name contains a blank and double quotes. Inside a quoted SQL identifier each quote
  // is doubled, so the name itself is: odd "name".
  exec("CREATE TABLE \"odd \"\"name\"\"\" (id INTEGER, label VARCHAR(20), born DATE, "
       "Elevation_Meters_Above_Sea NUMERIC(8,2), note TEXT)");
  exec("INSERT INTO \"odd \"\"name\"\"\" VALUES (1, 'a', '2001-02-03', 12.25, NULL), "
       "(2, NULL, 20200101, -1, 'x'), (3, 'c', NULL, NULL, 'y')");
  ASSERT_EQ(from_sqlite("select * from \"odd \"\"name\"\"\" where id < 3 order by id", "ODD"), 0);
  const auto c = typed_table::read(tavo, "ODD");
  // Names are put in upper case and cut to the 16 characters of an item name:
  // Elevation_Meters_Above_Sea becomes ELEVATION_METERS.
  EXPECT_EQ(c.names,
            (std::vector<std::string>{"ID", "LABEL", "BORN", "ELEVATION_METERS", "NOTE"}));
  EXPECT_EQ(c.descs[1][1], 20);
  EXPECT_EQ(c.descs[3][2], 4);
  // Dates arrive both as the text '2001-02-03' and as the integer 20200101, and both become
  // yyyymmdd numbers. A null becomes empty text, as in the first row's note and the second row's
  // label. The third row is left out by the statement's own condition.
  EXPECT_EQ(c.rows, (std::vector<Row>{{{1, ""}, {0, "a"}, {20010203, ""}, {12.25, ""}, {0, ""}},
                                      {{2, ""}, {0, ""}, {20200101, ""}, {-1, ""}, {0, "x"}}}));
  // The item dialogue renames and resizes; "SELECT" alone asks for the statement.
  qt::set_input_lines({"select id, label", "from \"odd \"\"name\"\"\"", "END",
                       "label name 4 6 c", "END"});
  // Mode 1 reads two blocks from the input, each closed by END: first the statement's lines, then
  // the item definitions. The id column has no definition and keeps its defaults, while label
  // becomes NAME with width 4.
  ASSERT_EQ(from_sqlite("select", "ODD2", 1), 0);
  const auto d = typed_table::read(tavo, "ODD2");
  EXPECT_EQ(d.names, (std::vector<std::string>{"ID", "NAME"}));
  EXPECT_EQ(d.descs[1][1], 4);
  EXPECT_EQ(d.rows.size(), 3u);
}

TEST_F(SqliteTransferTest, TheColumnMappingAndTableOptionsReachTheCreateStatement) {
  connect_default();
  typed_table::make(tavo, "TYPED", typed_table::sample_rows());
  // A strict table takes only its own type names.
  qt::set_input_lines({"name label text not null", "count n integer check(n > -100000)",
                       "seen # integer", "area # real", "code # int", "small # any",
                       "elev # real", "ratio # real", "END"});
  // A "#" in a definition keeps the item's own name, so SEEN stays in upper case while label and n
  // appear as typed. Words after the name go into the column's declaration, which is how "not
  // null" and the check take effect. The smallest COUNT, -99999, just satisfies n > -100000.
  ASSERT_EQ(to_sqlite("TYPED", "mapped", 1, "STRICT"), 0);
  commit();
  EXPECT_EQ(query("SELECT name, type, \"notnull\" FROM pragma_table_info('mapped') "
                  "WHERE name IN ('label', 'n', 'SEEN')"),
            (Rows{{"SEEN", "INTEGER", "0"}, {"label", "TEXT", "1"}, {"n", "INTEGER", "0"}}));
  EXPECT_EQ(query("SELECT label, n FROM mapped ORDER BY rowid LIMIT 1"),
            (Rows{{"Main St", "42"}}));
  EXPECT_EQ(query("SELECT strict FROM pragma_table_list('mapped')"), (Rows{{"1"}}));
  // A row the column options refuse: the table made is dropped again.
  qt::clear_messages();
  // The first row's 42 passes this check and the second row's -99999 does not, so the failure
  // comes after the table has been made and a row inserted.
  qt::set_input_lines({"count n integer check(n > 0)", "END"});
  EXPECT_EQ(to_sqlite("TYPED", "refused", 1), -1);
  EXPECT_TRUE(said("Unable to insert row into table"));
  EXPECT_TRUE(said_containing("SQLite: CHECK constraint failed"));
  // Committing first makes the absence below meaningful: a table left in an open transaction would
  // be invisible to the test's connection anyway.
  commit();
  EXPECT_FALSE(table_exists("refused"));
}

TEST_F(SqliteTransferTest, SqliteFailuresAreMessagesAndNothingIsLeftBehind) {
  connect_default();
  typed_table::make(tavo, "TYPED", typed_table::sample_rows());
  exec("CREATE TABLE taken (a)");
  struct Case {
    std::string dbms, options, database, message;
  };
  // The second case puts another statement into the table options. It names no SQLite message, so
  // only the general message is checked for it, and the later look at "taken" shows that the DROP
  // did not run.
  for (const Case &c : std::vector<Case>{
           {"taken", "", "SQL", "SQLite: table \"taken\" already exists"},
           {"fresh", "; DROP TABLE taken", "SQL", ""},
           {"fresh", "", "NOSUCH", "Database NOSUCH is not connected."}}) {
    qt::clear_messages();
    EXPECT_EQ(to_sqlite("TYPED", c.dbms, 0, c.options, c.database), -1) << c.message;
    EXPECT_TRUE(said("Unable to create table " + c.dbms + ".")) << c.message;
    if (!c.message.empty()) {
      EXPECT_TRUE(said_containing(c.message)) << c.message;
    }
  }
  commit();
  EXPECT_TRUE(table_exists("taken"));
  EXPECT_FALSE(table_exists("fresh"));

  qt::clear_messages();
  EXPECT_EQ(from_sqlite("select * from nosuch", "OUT"), -4);
  EXPECT_TRUE(said("DBMS failed to execute statement: select * from nosuch."));
  EXPECT_TRUE(said_containing("SQLite: no such table: nosuch"));
  EXPECT_EQ(from_sqlite("select 1; drop table taken", "OUT"), -4);
  EXPECT_TRUE(said_containing("Only one statement can be run at a time."));
  // A DELETE yields no result columns, so it is refused as a source of items.
  EXPECT_EQ(from_sqlite("delete from taken", "OUT"), -4);
  EXPECT_TRUE(said("Zero accessible columns in result set."));
  EXPECT_TRUE(table_exists("taken"));
  EXPECT_FALSE(said_containing(db_file));
}

TEST_F(SqliteTransferTest, EmptyTablesAndNamesOnTheSqliteSide) {
  connect_default();
  // The database was connected as "SQL"; its name is found in lower case too.
  Field<32> db("sql");
  Field<32> t("made");
  const std::string names =
      qxtest::pad("CODE", 16) + qxtest::pad("AREA", 16) + qxtest::pad("NAME", 16);
  const std::string alternates(48, ' ');
  // Five numbers describe each column: start, width, type, decimals and output width. The starts
  // follow from the widths: 1, then 1 + 4 = 5, then 5 + 10 = 15. Decimals of -1 mean none are
  // given, so AREA is declared NUMERIC(10) without a scale.
  const std::array<int32_t, 15> d{1, 4, 5, -1, 4, 5, 10, 4, -1, 10, 15, 8, 2, -1, 8};
  const int32_t three = 3;
  int32_t st = 99;
  rdbcre_(db.data, t.data, &three, names.data(), alternates.data(), d.data(), &st, db.size(),
          t.size(), 16, 16);
  ASSERT_EQ(st, 0);
  commit();
  EXPECT_EQ(query("SELECT name, type FROM pragma_table_info('made')"),
            (Rows{{"CODE", "INTEGER"}, {"AREA", "NUMERIC(10)"}, {"NAME", "CHAR(8)"}}));
  // Its column names, and an empty TAVO table with the same items.
  Field<32> table("made");
  Field<255> target(path("LIKE"));
  // Room for five names of 32 characters each; the third one therefore starts at offset 64.
  std::string out(5 * 32, ' ');
  const int32_t maximum = 5;
  int32_t count = 0;
  rdbcpy_(db.data, table.data, target.data, &maximum, out.data(), &count, &st, db.size(),
          table.size(), target.size(), 32);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(qxtest::trim(out.substr(64, 32)), "NAME");
  const auto like = typed_table::read(tavo, "LIKE");
  EXPECT_EQ(like.names, (std::vector<std::string>{"CODE", "AREA", "NAME"}));
  EXPECT_EQ(like.descs[2][1], 8);
  EXPECT_TRUE(like.rows.empty());
}

}  // namespace
