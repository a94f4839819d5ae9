// The SQLite provider behind the relational interface: native selections
// for reselection (one statement only), relate tests, the relate functions,
// and commits, roll-backs and disconnections reaching the database.
#include "qxbase/bits.h"
#include "qxfeat/expr.h"
#include "qxfeat/index.h"
#include "sqlite_fixture.hpp"

namespace {

using namespace sqlite_test;

// Record n of MAIN holds the nth key. 20 stands in records 1 and 7, and 40 and 5 have no row in
// rel.
const std::vector<int32_t> kMainKeys{20, 40, 10, 30, 50, 5, 20};

// The related rows are put straight into SQLite and MAIN is a TAVO table, so each test crosses
// from one to the other through a relate named REL. The helpers define that relate, reselect MAIN
// through it and evaluate its functions. A relate must be defined before the other two are used.
class ProviderTest : public SqliteTest {
 protected:
  void SetUp() override {
    SqliteTest::SetUp();
    exec("CREATE TABLE rel (k INTEGER, name TEXT, v REAL)");
    exec("INSERT INTO rel VALUES (10, 'A', 5), (20, 'B', 10), (20, 'C', 10.5), (30, 'D', 15), "
         "(50, 'E', 25)");
    std::vector<Row> m;
    for (int32_t k : kMainKeys) m.push_back({k, "M", 0});
    make_table(m, "MAIN");
    connect_default("SQL");
    qt::clear_messages();
  }
  // Defines a relate through relpt2_; its status.
  static int32_t relate(std::string_view name, std::string_view table, std::string_view database,
                        std::string_view column, std::string_view access,
                        std::string_view where = {}) {
    // Each text goes over as a blank-padded field, and the lengths follow after the last argument
    // in the order of the texts. The item K and the type LINEAR are the same for all relates here.
    Field<8> n(name);
    Field<128> t(table);
    Field<32> d(database), c(column);
    Field<16> item("K"), type("LINEAR");
    Field<4> a(access);
    Field<320> w(where);
    const int32_t zero = 0;
    int32_t st = 99;
    relpt2_(n.data, t.data, d.data, item.data, c.data, type.data, a.data, &zero, &zero, w.data,
            &st, n.size(), t.size(), d.size(), item.size(), c.size(), type.size(), a.size(),
            w.size());
    return st;
  }
  // The records of MAIN a reselection by the text selects.
  std::vector<int32_t> reselect(const std::string &text, int32_t *status) {
    // Each reselection opens MAIN anew and closes it at the end, so one text leaves no open relate
    // behind for the next.
    const Opened o = open(1, "MAIN");
    int32_t set = 0, selected = 0;
    bitcre_(&set);
    *status = tavresC(o.channel, text.c_str(), 1, o.count, &set, &selected);
    std::vector<int32_t> out;
    const int32_t zero = 0;
    for (int32_t r = bitnxt_(&zero, &set); r != 0 && r <= o.count; r = bitnxt_(&r, &set))
      out.push_back(r);
    bitcls_(&set);
    tavcls_(&o.channel);
    return out;
  }
  // Reads MAIN's record n and evaluates relate function mode of REL.
  std::pair<int32_t, std::string> function(int32_t ch, int32_t n, int32_t mode) {
    Record rec{};
    int32_t st = 0, len = info(ch, 2);
    tavget_(&ch, &n, rec.data(), &st);
    // The path is fixed, so the relate must be called REL. Its key is taken from the record just
    // read.
    Field<8> path("REL");
    Field<32> out;
    tavrim_(path.data, &ch, rec.data(), &len, &mode, out.data, &st, path.size(), out.size());
    return {st, out.str()};
  }
};

TEST_F(ProviderTest, ANativeSelectionMarksTheRecordsOfTheKeysTheDatabaseSelects) {
  ASSERT_EQ(tvxit2C("MAIN", tavo.c_str(), "vek", "K"), 0);
  ASSERT_EQ(relate("REL", "rel", "SQL", "k", "RO"), 0);
  int32_t st = 99;
  // The values above 9 belong to the keys 20, 30 and 50. Key 20 has two rows in rel and two
  // records in MAIN, and each record is listed once: 1, 4, 5 and 7.
  EXPECT_EQ(reselect("^REL WHERE v > 9", &st), (std::vector<int32_t>{1, 4, 5, 7}));
  EXPECT_EQ(st, 0);
  // The name A belongs to key 10, which is record 3, and key 50 is record 5.
  EXPECT_EQ(reselect("^REL WHERE name = 'A' OR k = 50", &st), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(st, 0);
  // A text that is no SQL, or that holds a second statement, is refused
  // with SQLite's message and runs nothing.
  for (const char *text : {"^REL WHERE v >", "^REL WHERE 1); DROP TABLE rel; --"}) {
    qt::clear_messages();
    EXPECT_TRUE(reselect(text, &st).empty()) << text;
    EXPECT_EQ(st, -5) << text;
    EXPECT_TRUE(said_containing("SQLite: ")) << text;
  }
  // All five rows are still there, so the DROP after the closing bracket did not run.
  EXPECT_EQ(query("SELECT count(*) FROM rel"), (Rows{{"5"}}));
}

TEST_F(ProviderTest, TheRelateTestNamesWhatIsWrong) {
  struct Case {
    const char *table, *database, *column, *where;
    int32_t status;
    const char *message;
  };
  // Each status names the part that failed: -1 the database, -2 the table, -3 the column or the
  // WHERE clause. The second row shows that the column K also finds k.
  const Case cases[] = {
      {"rel", "SQL", "k", "", 0, nullptr},
      {"rel", "SQL", "K", "v > 1", 0, nullptr},
      {"rel", "NOTCONNECTED", "k", "", -1, "NOTCONNECTED is not a recognized database."},
      {"missing", "SQL", "k", "", -2, "missing not found."},
      {"rel", "SQL", "nosuch", "", -3, "nosuch is not present in rel"},
      {"rel", "SQL", "k", "nosuch > 1", -3, "k is not present in rel or WHERE clause is invalid"},
  };
  for (const Case &c : cases) {
    // Cleared for each case, so a message left by the case before cannot satisfy the check.
    qt::clear_messages();
    EXPECT_EQ(relate("REL", c.table, c.database, c.column, "RO", c.where), c.status) << c.table;
    if (c.message != nullptr) EXPECT_TRUE(said(c.message)) << c.message;
  }
}

TEST_F(ProviderTest, RelateFunctionsTestAndCountTheRelatedRows) {
  ASSERT_EQ(relate("REL", "rel", "SQL", "k", "RO"), 0);
  const Opened o = open(1, "MAIN");
  Field<64> n("REL//NAME");
  Desc d{};
  int32_t kind = 0;
  // Looking up REL//NAME opens the relate on this channel before its functions are evaluated.
  tavdci_(&o.channel, n.data, d.data(), &kind, n.size());
  ASSERT_GT(kind, 0);
  struct Case {
    int32_t record, mode;
    std::string out;
  };
  // Mode 1 tells whether a related row exists and mode 3 counts them: key 20 of record 1 has two
  // rows, key 10 of record 3 has one and key 40 of record 2 none.
  const Case cases[] = {{1, 1, ".TRUE."}, {2, 1, ".FALSE."}, {1, 2, "3"},
                        {1, 3, "2"},      {3, 3, "1"},       {2, 3, "0"}};
  for (const Case &c : cases) {
    const auto [st, out] = function(o.channel, c.record, c.mode);
    EXPECT_EQ(st, 0) << c.record << " " << c.mode;
    EXPECT_EQ(out, c.out) << c.record << " " << c.mode;
  }
  tavcls_(&o.channel);
}

TEST_F(ProviderTest, CommitRollBackAndDisconnectReachTheDatabase) {
  ASSERT_EQ(relate("REL", "rel", "SQL", "k", "RW"), 0);
  // Record 3 (key 10) changes its related V to the value given, then the
  // interface commits (-1), rolls back (0) or does neither (1: no call).
  constexpr int32_t kNeither = 1;
  auto change = [&](double value, int32_t commit) {
    const Opened o = open(2, "MAIN");
    Field<64> n("REL//V");
    Desc d{};
    int32_t kind = 0, st = 0, r = 3, len = info(o.channel, 2);
    tavdci_(&o.channel, n.data, d.data(), &kind, n.size());
    Record rec{};
    tavget_(&o.channel, &r, rec.data(), &st);
    Field<320> blank;
    // The value is first encoded into the related row, and the record write after it carries the
    // change to the database. Whether it lasts depends on the commit argument.
    tavenc_(d.data(), &value, blank.data, &len, rec.data(), &st, blank.size());
    tavput_(&o.channel, &r, rec.data(), &st);
    EXPECT_EQ(st, 0);
    if (commit != kNeither) rdbcma_(&commit);
    tavcls_(&o.channel);
  };
  // Also used after the disconnect, so it does not read through the connection called SQL.
  auto stored = [&] { return query("SELECT v FROM rel WHERE k = 10"); };
  // Rolled back, so the value 5 from SetUp remains.
  change(7, 0);
  EXPECT_EQ(stored(), (Rows{{"5.0"}}));
  change(8, -1);
  EXPECT_EQ(stored(), (Rows{{"8.0"}}));
  // Work not committed is committed by the disconnect while
  // DEFAULT_COMMIT_BEHAVIOR is AUTOMATIC...
  change(9, kNeither);
  disconnect("SQL");
  EXPECT_EQ(stored(), (Rows{{"9.0"}}));
  // ...and rolled back while it is OFF.
  ASSERT_EQ(connect("SQL"), 0);
  // Option 1 is the commit behaviour, and the value 1 turns it off. It is set before the change,
  // so the disconnect that follows finds it in force.
  int32_t verb = 1, off = 1;
  Field<8> name;
  Field<320> where;
  int32_t st = 0;
  rdbsct_(&verb, &off, name.data, where.data, &st, name.size(), where.size());
  change(10, kNeither);
  disconnect("SQL");
  // The 10 is gone and the 9 committed by the earlier disconnect remains.
  EXPECT_EQ(stored(), (Rows{{"9.0"}}));
}

}  // namespace
