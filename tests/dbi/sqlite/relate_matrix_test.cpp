// Relates to a SQLite table behave as relates to a TAVO table of the same
// rows: for each relate type, access and WHERE clause the same relating
// table is read, stepped through, written, added to and deleted from once
// through a TAVO relate and once through a SQLite relate, and the decoded
// values, the statuses and the final rows (the SQLite ones read back with
// sqlite3) must agree.  The SQLite table and its columns are named with
// quotes, blanks and SQL keywords.
#include <algorithm>
#include <map>
#include <sstream>
#include <tuple>

#include "sqlite_fixture.hpp"

namespace {

using namespace sqlite_test;

// The related rows: key, name and value; keys 20 has two rows.
const std::vector<Row> kRelated{{10, "R1", 5}, {20, "R2", 10}, {20, "R3", 10.5},
                                {30, "R4", 15}, {50, "R5", 25}};
// The relating table MAIN: K the key followed, V the record number a LINK
// relate follows.
const std::vector<Row> kMain{{20, "M", 2}, {40, "M", 9}, {10, "M", 1},
                             {30, "M", 4}, {50, "M", 5}, {5, "M", 3}};
// The SQLite names, and the WHERE clause on them that keeps values above 5.
const std::string kTable = "order \"items\" table";
const std::string kKey = "select", kName = "na\"me", kValue = "the value";
const std::string kWhere = "\"the value\" > 5";

struct Cell {
  std::string type;
  std::string access;
  bool where;
};

void PrintTo(const Cell &c, std::ostream *os) {
  *os << c.type << " " << c.access << (c.where ? " with WHERE" : "");
}

std::string cell_name(const testing::TestParamInfo<Cell> &info) {
  return info.param.type + "_" + info.param.access + (info.param.where ? "_Where" : "");
}

class RelateMatrixTest : public SqliteTest, public testing::WithParamInterface<Cell> {
 protected:
  void SetUp() override {
    SqliteTest::SetUp();
    make_table(kMain, "MAIN");
    exec("CREATE TABLE \"order \"\"items\"\" table\" (\"select\" INTEGER, \"na\"\"me\" TEXT, "
         "\"the value\" REAL)");
    for (const Row &r : kRelated) {
      std::ostringstream sql;
      sql << "INSERT INTO \"order \"\"items\"\" table\" VALUES (" << r.k << ", '" << r.name
          << "', " << r.v << ")";
      exec(sql.str());
    }
    connect_default("SQL");
    // The TAVO reference: all rows, or for a read-only relate with a WHERE
    // clause only the rows the clause keeps (a TAVO relate has no WHERE).
    std::vector<Row> tavo_rows;
    for (const Row &r : kRelated)
      if (!limited() || r.v > 5) tavo_rows.push_back(r);
    make_table(tavo_rows, "KEYS");
    qt::clear_messages();
  }
  bool limited() const { return GetParam().where && GetParam().access == "RO"; }
  bool link() const { return GetParam().type == "LINK"; }

  // Defines relate REL to the TAVO or the SQLite table.
  void define_relate(bool sqlite) {
    const Cell &c = GetParam();
    const std::string keys = tavo + "!vek!KEYS";
    Field<8> name("REL");
    Field<128> table(sqlite ? kTable : keys);
    Field<32> database(sqlite ? "SQL" : "TAVO");
    Field<16> item(link() ? "V" : "K"), type(c.type);
    Field<32> column(link() ? "" : (sqlite ? kKey : "K"));
    Field<4> access(c.access);
    Field<320> where(sqlite && c.where ? kWhere : "");
    const int32_t zero = 0;
    int32_t st = 99;
    relpt2_(name.data, table.data, database.data, item.data, column.data, type.data, access.data,
            &zero, &zero, where.data, &st, name.size(), table.size(), database.size(),
            item.size(), column.size(), type.size(), access.size(), where.size());
    ASSERT_EQ(st, 0);
  }

  // Whether a record's relate reaches a row in both: a TABLE relate takes
  // the nearest TAVO record for a key that is missing, which a provider,
  // not told the relate type, cannot know; such records are not compared.
  bool comparable(const Row &m) const {
    if (GetParam().type != "TABLE") return true;
    for (const Row &r : kRelated)
      if (r.k == m.k && (!limited() || r.v > 5)) return true;
    return false;
  }

  // Runs the scenario through the relate and describes every observation.
  std::vector<std::string> observe(bool sqlite) {
    define_relate(sqlite);
    definition_messages.clear();
    for (const auto &m : qt::messages()) definition_messages.push_back(m.text);
    qt::clear_messages();
    const std::string name_item = sqlite ? kName : "NAME", value_item = sqlite ? kValue : "V";
    std::vector<std::string> seen;
    const Opened o = open(2, "MAIN");
    EXPECT_EQ(o.status, 0);
    const int32_t ch = o.channel, len = info(ch, 2);
    auto item = [&](const std::string &n) {
      Field<64> f("REL//" + n);
      Desc d{};
      int32_t kind = 0;
      tavdci_(&ch, f.data, d.data(), &kind, f.size());
      EXPECT_GT(kind, 0) << n;
      return d;
    };
    const Desc dn = item(name_item), dv = item(value_item);
    Record rec{};
    auto read = [&](int32_t n) {
      int32_t st = 0;
      tavget_(&ch, &n, rec.data(), &st);
      EXPECT_EQ(st, 0);
    };
    auto value = [&] {
      Field<320> t;
      double number = 0;
      int32_t sn = 0, sv = 0;
      tavdec_(rec.data(), &len, dn.data(), &number, t.data, &sn, t.size());
      std::ostringstream out;
      out << "name " << sn << " " << t.str();
      tavdec_(rec.data(), &len, dv.data(), &number, t.data, &sv, t.size());
      out << " value " << sv << " " << number;
      return out.str();
    };
    Field<8> path("REL");
    // Every record read decodes its related row.
    for (int32_t n = 1; n <= static_cast<int32_t>(kMain.size()); ++n) {
      read(n);
      if (comparable(kMain[static_cast<std::size_t>(n - 1)]))
        seen.push_back("read " + std::to_string(n) + ": " + value());
    }
    // The rows of key 20 (record 1), one at a time, to the end.
    read(1);
    int32_t st = 0;
    tavrif_(path.data, &ch, rec.data(), &len, &st, path.size());
    seen.push_back("first " + std::to_string(st) + ": " + value());
    for (int step = 0; step < 4; ++step) {
      tavrin_(path.data, &ch, rec.data(), &len, &st, path.size());
      if (st != 0) {  // the end: -10 from TAVO, 100 (no more rows) from a provider
        seen.push_back("next: the end");
        break;
      }
      seen.push_back("next: " + value());
    }
    // A related value changed through the record write of record 3 (key 10,
    // or under the WHERE clause key 30 of record 4).
    const int32_t changed = limited() ? 4 : 3;
    read(changed);
    const double v = 99.5;
    Field<320> blank;
    tavenc_(dv.data(), &v, blank.data, &len, rec.data(), &st, blank.size());
    seen.push_back("encode " + std::to_string(st));
    tavput_(&ch, &changed, rec.data(), &st);
    seen.push_back("write " + std::to_string(st));
    // The related row of record 5 (key 50) deleted, one added for record 2
    // (key 40).  The delete comes first: after an add a TAVO LINK relate
    // searches linearly (an added record ends the table's record order),
    // which no database row id can follow.
    read(5);
    tavrid_(path.data, &ch, rec.data(), &len, &st, path.size());
    seen.push_back("delete " + std::to_string(st));
    read(2);
    tavria_(path.data, &ch, rec.data(), &len, &st, path.size());
    seen.push_back("add " + std::to_string(st));
    const int32_t commit = -1;
    rdbcma_(&commit);
    tavcls_(&ch);
    for (const auto &m : qt::messages()) seen.push_back("message " + m.text);
    qt::clear_messages();
    return seen;
  }

  std::vector<std::string> definition_messages;  // of the last define_relate

  // The related rows after the scenario, in record order.
  std::vector<Row> tavo_rows() {
    const Opened r = open(1, "KEYS");
    std::vector<Row> out;
    for (int32_t n = 1; n <= r.count; ++n) {
      Row row;
      if (get(r.channel, n, &row) == 0) out.push_back(row);
    }
    tavcls_(&r.channel);
    return out;
  }
  std::vector<Row> sqlite_rows() {
    std::vector<Row> out;
    for (const auto &r : query("SELECT \"select\", \"na\"\"me\", \"the value\" FROM \"order "
                               "\"\"items\"\" table\" ORDER BY rowid"))
      out.push_back({std::stoi(r[0]), r[1], std::stod(r[2])});
    return out;
  }
};

TEST_P(RelateMatrixTest, ASqliteRelateReadsAndWritesAsATavoRelateOfTheSameRows) {
  const std::vector<std::string> tavo_seen = observe(false);
  const std::vector<std::string> sqlite_seen = observe(true);
  EXPECT_EQ(sqlite_seen, tavo_seen);
  // A read-write relate does not keep a WHERE clause: it might write rows
  // the clause does not show.
  const bool dropped = GetParam().where && GetParam().access == "RW";
  EXPECT_EQ(std::count(definition_messages.begin(), definition_messages.end(),
                       "WHERE clause is only legal for non TAVO relate with ro access."),
            dropped ? 1 : 0);
  std::vector<Row> expected = tavo_rows();
  EXPECT_EQ(sqlite_rows().size(), expected.size() + (limited() ? 1 : 0));
  // Under the WHERE clause the SQLite table also holds the row the clause
  // leaves out (R1); the TAVO reference never had it.
  if (limited()) expected.insert(expected.begin(), kRelated[0]);
  EXPECT_EQ(sqlite_rows(), expected);
}

std::vector<Cell> cells() {
  std::vector<Cell> c;
  for (const char *type : {"LINEAR", "ORDERED", "TABLE", "LINK"})
    for (const char *access : {"RO", "RW"})
      for (bool where : {false, true})
        // A LINK relate follows record numbers, which a TAVO table limited
        // to the clause's rows would renumber.
        if (!(where && std::string(type) == "LINK")) c.push_back({type, access, where});
  return c;
}

INSTANTIATE_TEST_SUITE_P(Cells, RelateMatrixTest, testing::ValuesIn(cells()), cell_name);

}  // namespace
