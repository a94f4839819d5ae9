// Connecting SQLite databases through the relational interface: the
// definition file names the database file (the connection text takes its
// place), a missing file is created only on request, the kind must be
// SQLITE, and no message shows a connection text; disconnecting closes the
// database and commits or rolls back as the interface asks.
#include "sqlite_fixture.hpp"

namespace {

using namespace sqlite_test;

TEST_F(SqliteTest, ADefinitionNamingAnExistingFileConnects) {
  connect_default();
  EXPECT_TRUE(said("Connection to SQL successful."));
}

TEST_F(SqliteTest, ConnectionFailuresAreStatusesWithoutTheConnectionText) {
  const std::string secret = tmp / "secret-path-1234.sqlite";
  struct Case {
    const char *name;
    std::vector<std::string> lines;  // after the first line
    std::string text;                // the connection text
    std::string message;             // a part of the message given
  };
  const std::vector<Case> cases = {
      {"MISSING", {"SQLITE", secret}, "", "SQLite: unable to open database file"},
      {"VIATEXT", {"SQLITE", db_file}, secret, "SQLite: unable to open database file"},
      {"NOFILE", {"SQLITE", ""}, "", "No database file is named for NOFILE."},
      {"OTHER", {"ORACLE", db_file}, "", "Database OTHER is not a SQLite database."},
  };
  for (const Case &c : cases) {
    std::ofstream out(tmp / (std::string(c.name) + ".DBS"));
    out << "first\n";
    for (const auto &l : c.lines) out << l << "\n";
    out.close();
    qt::clear_messages();
    EXPECT_EQ(connect(c.name, c.text), -1) << c.name;
    EXPECT_TRUE(said_containing(c.message)) << c.name;
    EXPECT_FALSE(said_containing("secret-path")) << c.name;
    EXPECT_FALSE(said_containing("successful")) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(secret));
}

TEST_F(SqliteTest, CreateOnTheFourthLineMakesAMissingDatabaseFile) {
  const std::string fresh = tmp / "fresh.sqlite";
  definition("FRESH", fresh, {"CREATE"});
  EXPECT_EQ(connect("fresh"), 0);
  EXPECT_TRUE(std::filesystem::exists(fresh));
  disconnect("fresh");
}

TEST_F(SqliteTest, TheConnectionTextNamesTheFileInPlaceOfTheDefinition) {
  exec("CREATE TABLE t(a)");
  definition("VIA", tmp / "elsewhere.sqlite");
  EXPECT_EQ(connect("VIA", db_file), 0);
}

}  // namespace
