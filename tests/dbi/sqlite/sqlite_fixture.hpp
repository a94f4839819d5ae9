// Shared fixture of the SQLite provider tests: the record tests' workspace
// (the library started, a tavo directory of owner vek, the table helpers),
// the provider registered, a SQLite database file that the test fills and
// reads back through its own connection, and its definition file
// "<NAME>.DBS" in the directory VEKDBSDIR names.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "qxbase/testing.hpp"
#include "qxdbi/sqlite.h"
#include "qxfeat/dbi.h"
#include "qxfeat/frame.h"
#include "qxfeat/relate.h"
#include "tabledb/records/records_fixture.hpp"

namespace sqlite_test {

using namespace records_test;
namespace qt = qxb::testing;

using Rows = std::vector<std::vector<std::string>>;

class SqliteTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    ::setenv("VEKDBSDIR", tmp.path().c_str(), 1);
    db_file = tmp / "data.sqlite";
    ASSERT_EQ(sqlite3_open(db_file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(qxdbi_sqlite_register(), 1);
    qt::clear_messages();
  }
  void TearDown() override {
    sqlite3_close(db);
    db = nullptr;
    RecordsTest::TearDown();  // the last shut-down closes the provider's connections
    ::unsetenv("VEKDBSDIR");
  }

  // Runs SQL on the test's own connection (no results).
  void exec(const std::string &sql) {
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }
  // The rows of a query, every value as text ("NULL" for null).
  Rows query(const std::string &sql) {
    Rows out;
    sqlite3_stmt *s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    while (s != nullptr && sqlite3_step(s) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const auto *t = sqlite3_column_text(s, i);
        row.push_back(t ? reinterpret_cast<const char *>(t) : "NULL");
      }
      out.push_back(row);
    }
    sqlite3_finalize(s);
    return out;
  }

  // Writes "<name>.DBS": a first line, "SQLITE", the database file (blank
  // for none) and any further lines.
  void definition(std::string_view name, const std::string &file,
                  const std::vector<std::string> &more = {}) {
    std::ofstream out(tmp / (std::string(name) + ".DBS"));
    out << "SQLite database " << name << "\nSQLITE\n" << file << "\n";
    for (const std::string &l : more) out << l << "\n";
  }
  // Connects through the interface; the status.
  static int32_t connect(std::string_view database, std::string_view text = {}) {
    Field<32> d(database);
    Field<128> t(text);
    int32_t st = 99;
    rdbcon_(d.data, t.data, &st, d.size(), t.size());
    return st;
  }
  // The definition "SQL" of the test's database file, connected.
  void connect_default(std::string_view database = "SQL") {
    definition(database, db_file);
    ASSERT_EQ(connect(database), 0);
  }
  static void disconnect(std::string_view database) {
    Field<32> d(database);
    rdbdcn_(d.data, d.size());
  }
  static bool said(std::string_view text) {
    for (const auto &m : qt::messages())
      if (m.text == text) return true;
    return false;
  }
  static bool said_containing(std::string_view part) {
    for (const auto &m : qt::messages())
      if (m.text.find(part) != std::string::npos) return true;
    return false;
  }

  std::string db_file;
  sqlite3 *db = nullptr;
};

}  // namespace sqlite_test
