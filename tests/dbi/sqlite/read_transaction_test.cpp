// The read transaction of the SQLite provider's cursors: an open cursor reads
// one snapshot (another connection's commit is not seen until the cursor
// closes or the interface commits), in rollback-journal mode it keeps other
// connections from committing while it is open, a write on its own
// connection ends it soundly, and nothing stays locked once it closes.
#include "sqlite_fixture.hpp"

namespace {

using namespace sqlite_test;

class ReadTransactionTest : public SqliteTest {
 protected:
  // journal: the journal mode of the database file ("WAL" or "DELETE").
  void prepare(const std::string &journal) {
    exec("PRAGMA journal_mode=" + journal);
    exec("CREATE TABLE rel (k INTEGER, v REAL)");
    exec("INSERT INTO rel VALUES (10, 1), (20, 2)");
    sqlite3_busy_timeout(db, 0);  // a refused write answers at once
    connect_default("SQL");
  }
  // Opens a LINEAR cursor on rel keyed by k; access 1 or 2.
  static int32_t open_cursor(int32_t access = 1) {
    Field<32> d("SQL"), key("k"), where;
    Field<128> t("rel");
    Field<16> type("LINEAR");
    int32_t cursor = 0, key_type = 5, st = 99;
    rdbopn_(&cursor, d.data, t.data, key.data, &key_type, type.data, &access, where.data, &st,
            d.size(), t.size(), key.size(), type.size(), where.size());
    EXPECT_EQ(st, 0);
    return cursor;
  }
  // The status of the first related row of key.
  static int32_t get(int32_t cursor, double key) {
    Field<320> text;
    int32_t st = 99;
    rdbget_(&cursor, &key, text.data, &st, text.size());
    return st;
  }
  // Runs a write on the test's own connection; SQLite's result code.
  int write(const std::string &sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
  static void commit_all() {
    const int32_t commit = -1;
    rdbcma_(&commit);
  }
};

TEST_F(ReadTransactionTest, AnOpenCursorReadsOneSnapshotUntilItCloses) {
  prepare("WAL");
  const int32_t cursor = open_cursor();
  EXPECT_EQ(get(cursor, 30), -1);
  ASSERT_EQ(write("INSERT INTO rel VALUES (30, 3)"), SQLITE_OK);  // WAL: the writer goes on
  EXPECT_EQ(get(cursor, 30), -1) << "another connection's commit seen by an open cursor";
  EXPECT_EQ(get(cursor, 10), 0);
  rdbcls_(&cursor);
  const int32_t again = open_cursor();
  EXPECT_EQ(get(again, 30), 0);
  rdbcls_(&again);
}

TEST_F(ReadTransactionTest, InRollbackJournalModeAnOpenCursorHoldsWritersOffUntilItCloses) {
  prepare("DELETE");
  const int32_t cursor = open_cursor();
  EXPECT_EQ(get(cursor, 10), 0);
  EXPECT_EQ(write("INSERT INTO rel VALUES (30, 3)"), SQLITE_BUSY);
  rdbcls_(&cursor);
  EXPECT_EQ(write("INSERT INTO rel VALUES (30, 3)"), SQLITE_OK) << "left locked after the close";
  EXPECT_EQ(query("SELECT count(*) FROM rel"), (Rows{{"3"}}));
}

TEST_F(ReadTransactionTest, TheCommitVerbEndsTheReadTransaction) {
  prepare("DELETE");
  const int32_t cursor = open_cursor();
  EXPECT_EQ(get(cursor, 10), 0);
  commit_all();
  ASSERT_EQ(write("INSERT INTO rel VALUES (30, 3)"), SQLITE_OK);
  // The next read begins a new transaction that sees the commit, and holds
  // the writers off again.
  EXPECT_EQ(get(cursor, 30), 0);
  EXPECT_EQ(write("INSERT INTO rel VALUES (40, 4)"), SQLITE_BUSY);
  rdbcls_(&cursor);
  EXPECT_EQ(write("INSERT INTO rel VALUES (40, 4)"), SQLITE_OK);
}

TEST_F(ReadTransactionTest, AWriteOnTheCursorsConnectionEndsItsStaleSnapshotSoundly) {
  prepare("WAL");
  const int32_t cursor = open_cursor(2);
  EXPECT_EQ(get(cursor, 10), 0);
  // Another connection commits after the cursor's snapshot began: a write
  // inside that snapshot could not commit.
  ASSERT_EQ(write("INSERT INTO rel VALUES (30, 3)"), SQLITE_OK);
  Field<320> text;
  double key = 20;
  int32_t st = 99;
  rdbadd_(&cursor, &key, text.data, &st, text.size());
  EXPECT_EQ(st, 0);
  // The row is current: encode and write it back.
  Field<16> name("v");
  std::array<int32_t, 5> v{};
  rdbexi_(&cursor, name.data, v.data(), &st, name.size());
  ASSERT_EQ(st, 0);
  const double value = 7;
  rdbenc_(v.data(), &value, text.data, &st, text.size());
  EXPECT_EQ(st, 0);
  rdbput_(&cursor, &key, text.data, &st, text.size());
  EXPECT_EQ(st, 0);
  commit_all();
  EXPECT_EQ(query("SELECT k, v FROM rel ORDER BY k, v"),
            (Rows{{"10", "1.0"}, {"20", "2.0"}, {"20", "7.0"}, {"30", "3.0"}}));
  // After the commit the cursor reads a new snapshot: the other's row too.
  EXPECT_EQ(get(cursor, 30), 0);
  rdbcls_(&cursor);
  EXPECT_EQ(write("INSERT INTO rel VALUES (40, 4)"), SQLITE_OK);
}

TEST_F(ReadTransactionTest, TheTransactionLastsWhileAnyCursorOnTheConnectionIsOpen) {
  prepare("DELETE");
  const int32_t first = open_cursor();
  const int32_t second = open_cursor();
  EXPECT_EQ(get(first, 10), 0);
  EXPECT_EQ(get(second, 20), 0);
  rdbcls_(&first);
  EXPECT_EQ(write("INSERT INTO rel VALUES (30, 3)"), SQLITE_BUSY);
  rdbcls_(&second);
  EXPECT_EQ(write("INSERT INTO rel VALUES (30, 3)"), SQLITE_OK);
}

}  // namespace
