// Buffered cursors of the SQLite provider, driven through its hooks: after
// a hand-over of keys (or of none: the whole table) every get and next
// gives the same rows in the same order as an unbuffered cursor, for keys
// with several rows spread over the table, keys with no rows, keys that
// were not handed, whole and fractional, negative and zero numbers, and
// character keys of different lengths; and a write after a buffered read
// changes the row it was made on and nothing else.  A cursor whose lookups
// become many beside its table reads the table once and gives every key's
// rows as SQL's per-key statement does (odd keys, collations and affinities
// included, which keep it reading key by key), and sees the changes that
// a per-key read would see: a write on its connection, a statement run
// through the interface (stepped at once or later), another connection's
// commit once the read transaction ends.  The relate optimisation's buffer
// answers as the per-key statement does in the same cases.
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "dbi/sqlite/provider.hpp"
#include "qxbase/bits.h"
#include "qxbase/startup.h"
#include "qxfeat/slots.h"
#include "sqlite_fixture.hpp"
#include "support/sqlite_provider.hpp"

namespace {

using namespace sqlite_test;
using namespace qxtest::hooks;

using ExecuteHook = int32_t (*)(const char *, const char *, int32_t *, int32_t *, int32_t *,
                                size_t, size_t);
using FetchHook = int32_t (*)(const int32_t *, int32_t *);
using EndHook = int32_t (*)(const int32_t *);
using BufferHook = int32_t (*)(const int32_t *, const double *, const double *, const char *,
                               const char *, const int32_t *, const int32_t *, const int32_t *,
                               int32_t *, size_t, size_t);

// A key as a cursor is asked for it: a number, or a text.
struct Key {
  double number = 0;
  std::string text;
};

constexpr int32_t kCharacter = 2, kNumber = 4;
constexpr int32_t kTextWidth = 12;  // the hashed width of a character key

class BufferedRowsTest : public SqliteTest {
 protected:
  void SetUp() override {
    SqliteTest::SetUp();
    // x the number key, t the text key, w which row it is.
    exec("CREATE TABLE rel (x REAL, t TEXT, w TEXT)");
    connect_default("SQL");
  }
  // Adds rows: each key `copies` times, the copies of all keys interleaved
  // so that a key's rows lie apart in the table.
  void fill(const std::vector<Key> &keys, int copies) {
    exec("BEGIN");
    for (int c = 0; c < copies; ++c)
      for (std::size_t i = 0; i < keys.size(); ++i) {
        const Key &k = keys[(i * 7 + static_cast<std::size_t>(c)) % keys.size()];
        const std::string w = "'" + std::to_string(c) + ":" + k.text + ":" +
                              std::to_string(k.number) + "'";
        exec("INSERT INTO rel VALUES (" + std::to_string(k.number) + ", '" + k.text + "', " +
             w + ")");
      }
    exec("INSERT INTO rel VALUES (NULL, NULL, 'null')");
    exec("COMMIT");
  }
  int32_t open(int32_t key_class, int32_t access = 1) {
    return open_on("rel", key_class == kCharacter ? "t" : "x", key_class, "", access);
  }
  // A cursor on the table keyed by the column (blank: the row id).
  static int32_t open_on(const std::string &table, const std::string &key_column,
                         int32_t key_class, const std::string &where_clause, int32_t access = 1) {
    Field<32> d("SQL"), t(table), k(key_column);
    Field<64> where(where_clause);
    int32_t ch = 0, st = 0;
    hook<OpenHook>(QXF_SLOT_IDBOPN)(&ch, d.data, t.data, k.data, &key_class, &access, where.data,
                                    &st, d.size(), t.size(), k.size(), where.size());
    EXPECT_EQ(st, 0);
    return ch;
  }
  static void close(int32_t ch) { hook<CloseHook>(QXF_SLOT_IDBCLS)(&ch); }
  // Hands the keys over (through a hash table, as the relate optimisation
  // does) with their range as it takes it (the blank-padded entries in
  // byte order, numbers by <); no keys: the whole table.
  static int32_t buffer(int32_t ch, int32_t key_class, const std::vector<Key> *keys) {
    const bool text = key_class == kCharacter;
    int32_t handle = 0, st = 0;
    Key low, high;
    if (keys != nullptr) {
      const int32_t kind = 1, width = text ? kTextWidth : 8,
                    expected = static_cast<int32_t>(keys->size()) + 1;
      const std::string name = "keys.tmp";
      hshopn_(name.data(), &kind, &width, &width, &expected, &handle, &st, name.size());
      EXPECT_EQ(st, 0);
      std::array<char, kTextWidth> low_entry{}, high_entry{};
      for (std::size_t i = 0; i < keys->size(); ++i) {
        const Key &k = (*keys)[i];
        std::array<char, kTextWidth> entry;
        entry.fill(' ');
        if (text) std::memcpy(entry.data(), k.text.data(), k.text.size());
        else std::memcpy(entry.data(), &k.number, sizeof k.number);
        const int32_t insert = 0;
        hshfun_(&handle, &insert, entry.data());
        if (i == 0 || (text ? entry < low_entry : k.number < low.number)) {
          low = k;
          low_entry = entry;
        }
        if (i == 0 || (text ? high_entry < entry : high.number < k.number)) {
          high = k;
          high_entry = entry;
        }
      }
    }
    Field<kTextWidth> lt(low.text), ht(high.text);
    const int32_t kind = 2;
    const Desc d{};
    hook<BufferHook>(QXF_SLOT_IDBBUF)(&ch, &high.number, &low.number, ht.data, lt.data, &handle,
                                      &kind, d.data(), &st, ht.size(), lt.size());
    if (handle != 0) hshcls_(&handle);
    return st;
  }
  // The rows of a key as "w" (column 2), in the order the cursor gives them.
  static std::vector<std::string> rows(int32_t ch, const Key &k) {
    std::vector<std::string> out;
    Field<kTextWidth> key(k.text);
    int32_t st = 0;
    hook<GetHook>(QXF_SLOT_IDBGET)(&k.number, &ch, &st, key.data, key.size());
    while (st == 0) {
      const int32_t column = 2;
      double number = 0;
      Field<40> w;
      int32_t ds = 0;
      hook<DecodeHook>(QXF_SLOT_IDBDEC)(&number, &ch, &column, &ds, w.data, w.size());
      out.push_back(w.str());
      hook<NextHook>(QXF_SLOT_IDBNXT)(&ch, &st);
    }
    EXPECT_EQ(st, 100);
    return out;
  }
  static std::map<std::string, std::vector<std::string>> all_rows(int32_t ch,
                                                                  const std::vector<Key> &asked) {
    std::map<std::string, std::vector<std::string>> out;
    for (const Key &k : asked) out[k.text + "/" + std::to_string(k.number)] = rows(ch, k);
    return out;
  }
};

std::vector<Key> numbers(std::initializer_list<double> v) {
  std::vector<Key> k;
  for (double n : v) k.push_back({n, ""});
  return k;
}

std::vector<Key> range(int from, int to, int step = 1) {
  std::vector<Key> k;
  for (int n = from; n <= to; n += step) k.push_back({static_cast<double>(n), ""});
  return k;
}

std::vector<Key> plus(std::vector<Key> a, const std::vector<Key> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(BufferedRowsTest, BufferedGetsGiveTheRowsOfUnbufferedOnes) {
  struct Case {
    const char *what;
    int32_t key_class;
    std::vector<Key> stored;  // the keys of the table's rows
    std::vector<Key> handed;  // the keys handed over
    std::vector<Key> asked;   // the keys read back (handed or not)
  };
  // "AB " is stored with its blank: no lookup finds it.
  const std::vector<Key> texts{{0, "A"},   {0, "AB"}, {0, "AB "},
                               {0, "ABC"}, {0, "B"},  {0, "ABCDEFGHIJK"}};
  const std::vector<Case> cases{
      {"whole numbers close together", kNumber, range(1, 60), plus(range(1, 50), range(55, 58)),
       plus(range(0, 61), numbers({-0.0, 50.5, 52.5}))},
      {"whole numbers far apart", kNumber, range(1000, 60000, 1000), range(1000, 40000, 1000),
       plus(range(0, 61000, 1000), numbers({1500}))},
      {"a fraction among whole numbers", kNumber, plus(range(1, 30), numbers({7.5, 8.25})),
       plus(range(1, 30), numbers({7.5})), plus(range(0, 31), numbers({7.5, 8.25}))},
      {"negative numbers and zero", kNumber, range(-30, 0), plus(range(-30, -1), numbers({-0.0})),
       plus(range(-31, 1), numbers({-0.0}))},
      {"texts of different lengths", kCharacter, texts,
       {{0, "A"}, {0, "ABC"}, {0, "ABCDEFGHIJK"}, {0, "Z"}},
       plus(texts, {{0, "Z"}, {0, "AB "}, {0, ""}})},
      // Blank-padded, "A\t" comes before "A"; SQL puts it after.
      {"a text going on below the blank", kCharacter, {{0, "A"}, {0, "A\t"}, {0, "B"}},
       {{0, "A"}, {0, "A\t"}}, {{0, "A"}, {0, "A\t"}, {0, "B"}}},
      // A NaN handed first makes the handed range NaN to NaN.
      {"a NaN among the keys", kNumber, range(1, 20), plus(numbers({NAN}), range(1, 20)),
       plus(range(0, 21), numbers({NAN}))},
  };
  for (const Case &c : cases) {
    exec("DELETE FROM rel");
    fill(c.stored, 3);
    const std::vector<Key> *whole = nullptr;
    for (const std::vector<Key> *handed : {&c.handed, whole}) {
      const int32_t ch = open(c.key_class);
      // 0 and blank find no row of a null key, buffered or not.
      const std::vector<Key> &asked = c.asked;
      const auto plain = all_rows(ch, asked);
      ASSERT_EQ(buffer(ch, c.key_class, handed), 0) << c.what;
      EXPECT_EQ(all_rows(ch, asked), plain) << c.what << (handed ? "" : ", whole table");
      // A key with several rows: three, the first of its copies first.
      const Key &k = c.stored[0];
      EXPECT_EQ(plain.at(k.text + "/" + std::to_string(k.number)).size(), 3U) << c.what;
      close(ch);
    }
  }
}

TEST_F(BufferedRowsTest, AWriteAfterABufferedReadChangesItsRowAndDropsTheBuffer) {
  fill(range(1, 40), 3);
  const int32_t ch = open(kNumber, 2);
  const std::vector<Key> keys = range(1, 40);
  ASSERT_EQ(buffer(ch, kNumber, &keys), 0);
  const Key k{17, ""};
  const std::vector<std::string> before = rows(ch, k);
  ASSERT_EQ(before.size(), 3U);
  // The second row of key 17 gets a new w.
  Field<kTextWidth> key;
  int32_t st = 0;
  hook<GetHook>(QXF_SLOT_IDBGET)(&k.number, &ch, &st, key.data, key.size());
  hook<NextHook>(QXF_SLOT_IDBNXT)(&ch, &st);
  ASSERT_EQ(st, 0);
  const int32_t column = 2;
  const double none = 0;
  Field<8> changed("changed");
  hook<EncodeHook>(QXF_SLOT_IDBENC)(&none, &ch, &column, &st, changed.data, changed.size());
  ASSERT_EQ(st, 0);
  // Without a put only the cursor's copy changed: a new get reads as before.
  EXPECT_EQ(rows(ch, k), before);
  hook<GetHook>(QXF_SLOT_IDBGET)(&k.number, &ch, &st, key.data, key.size());
  hook<NextHook>(QXF_SLOT_IDBNXT)(&ch, &st);
  hook<EncodeHook>(QXF_SLOT_IDBENC)(&none, &ch, &column, &st, changed.data, changed.size());
  hook<PutHook>(QXF_SLOT_IDBPUT)(&ch, &st);
  ASSERT_EQ(st, 0);
  const std::vector<std::string> after = rows(ch, k);
  EXPECT_EQ(after, (std::vector<std::string>{before[0], "changed", before[2]}));
  EXPECT_EQ(rows(ch, {16, ""}).size(), 3U);
  EXPECT_EQ(rows(ch, {18, ""}), (std::vector<std::string>{"0::18.000000", "1::18.000000",
                                                           "2::18.000000"}));
  close(ch);
}

// ---- the table read once ----------------------------------------------------

class TableReadOnceTest : public BufferedRowsTest {
 protected:
  // Makes table t (k <declared>, v REAL, w TEXT): each stored key (an SQL
  // literal) twice, the copies apart; w tells the copy and the literal.
  void make(const std::string &declared, const std::vector<std::string> &stored) {
    exec("DROP TABLE IF EXISTS t");
    exec("CREATE TABLE t (k " + declared + ", v REAL, w TEXT)");
    exec("BEGIN");
    for (int copy = 0; copy < 2; ++copy)
      for (const std::string &k : stored) {
        std::string w = std::to_string(copy) + ":" + k;
        for (std::size_t q = w.find('\''); q != std::string::npos; q = w.find('\'', q + 2))
          w.insert(q, 1, '\'');
        exec("INSERT INTO t VALUES (" + k + ", 1, '" + w + "')");
      }
    exec("COMMIT");
  }
  // The rows of a key as SQL's per-key statement gives them, through the
  // test's own connection: a character key as its text without trailing
  // blanks, a whole number below 2^53 as an integer, any other as a float.
  std::vector<std::string> expected(const Key &k, int32_t key_class, const std::string &key,
                                    const std::string &where) {
    sqlite3_stmt *s = nullptr;
    const std::string sql = "SELECT w FROM t WHERE " + (key.empty() ? std::string("rowid") : key) +
                            " = ?1" + (where.empty() ? "" : " AND (" + where + ")") +
                            " ORDER BY rowid";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    bind_key_as_provider(s, 1, key_class, k.number, {k.text.data(), k.text.size()});
    std::vector<std::string> out;
    while (sqlite3_step(s) == SQLITE_ROW)
      out.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
  }
  // Reads key 1..n of a number-keyed cursor, so that it reads its table.
  static void read_keys(int32_t ch, int n) {
    for (int k = 1; k <= n; ++k) rows(ch, {static_cast<double>(k), ""});
  }
  // A statement run through the interface: prepared, then stepped, then
  // ended; prepare gives its handle (0 after a failure).
  static int32_t prepare(const std::string &sql) {
    Field<32> d("SQL");
    Field<128> text(sql);
    int32_t count = 0, handle = 0, st = 0;
    hook<ExecuteHook>(QXF_SLOT_IDBRII)(d.data, text.data, &count, &handle, &st, d.size(),
                                       text.size());
    EXPECT_EQ(st, 0) << sql;
    return st == 0 ? handle : 0;
  }
  static int32_t step(int32_t handle) {
    int32_t st = 0;
    hook<FetchHook>(QXF_SLOT_IDBRIX)(&handle, &st);
    return st;
  }
  static void end(int32_t handle) { hook<EndHook>(QXF_SLOT_IDBRIE)(&handle); }
  static int32_t execute(const std::string &sql) {
    const int32_t handle = prepare(sql);
    if (handle == 0) return -1;
    const int32_t st = step(handle);
    end(handle);
    return st;
  }
  // Gives the first row of the key w through a read-write cursor (put).
  static void change_first(int32_t writer, double key, const std::string &w) {
    Field<kTextWidth> text;
    int32_t st = 0;
    hook<GetHook>(QXF_SLOT_IDBGET)(&key, &writer, &st, text.data, text.size());
    ASSERT_EQ(st, 0);
    const int32_t column = 2;
    const double none = 0;
    Field<16> value(w);
    hook<EncodeHook>(QXF_SLOT_IDBENC)(&none, &writer, &column, &st, value.data, value.size());
    hook<PutHook>(QXF_SLOT_IDBPUT)(&writer, &st);
    ASSERT_EQ(st, 0);
  }
};

TEST_F(TableReadOnceTest, EveryKeyGivesThePerKeyStatementsRows) {
  constexpr int32_t kDate = 1;
  struct Case {
    const char *what;
    const char *declared;  // the key column's declared type
    int32_t key_class;
    const char *key;  // the key column; blank: the row id
    const char *where;
    std::vector<std::string> stored;
    std::vector<Key> asked;
    bool read_once;  // whether the table is read once
  };
  std::vector<std::string> to20;
  for (int i = 1; i <= 20; ++i) to20.push_back(std::to_string(i));
  auto and_then = [](std::vector<std::string> a, std::initializer_list<const char *> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases{
      {"whole numbers, floats and nulls", "INTEGER", kNumber, "k", "",
       and_then(to20, {"7.5", "8.0", "-0.0", "NULL", "1e300", "-3"}),
       plus(range(-4, 21), numbers({7.5, 8, -0.0, 1e300, 2.5, 9007199254740992.0})), true},
      {"floats", "REAL", kNumber, "k", "",
       {"0.1", "0.2", "-0.0", "1.5", "1e-300", "NULL", "3", "0.30000000000000004", "1e999",
        "-1e999", "4.9e-324"},
       numbers({0.1, 0.2, 0, -0.0, 1.5, 3, 1e-300, 0.3, 0.30000000000000004, 4, HUGE_VAL,
                -HUGE_VAL, NAN, 4.9e-324}),
       true},
      {"dates", "DATE", kDate, "k", "", {"20240101", "20240102", "NULL", "0"},
       numbers({20240101, 20240102, 20240103, 0}), true},
      {"texts, blanks and case", "TEXT", kCharacter, "k", "",
       {"'A'", "'AB'", "'AB '", "''", "'a'", "NULL", "' A'", "'A  B'"},
       {{0, "A"}, {0, "AB"}, {0, "AB "}, {0, "a"}, {0, ""}, {0, " A"}, {0, "B"}, {0, "A  B"},
        {0, "A  B  "}},
       true},
      {"a where clause", "INTEGER", kNumber, "k", "w NOT LIKE '0:%' AND k <> 4", to20,
       range(0, 21), true},
      {"a where clause reading the table", "INTEGER", kNumber, "k",
       "k IN (SELECT k + 1 FROM t WHERE k % 3 = 0)", to20, range(0, 21), true},
      {"texts holding NULs", "TEXT", kCharacter, "k", "",
       {"'A' || char(0) || 'B'", "'A' || char(0)", "'A'", "char(0)", "'B'"},
       {{0, std::string("A\0B", 3)}, {0, std::string("A\0", 2)}, {0, "A"}, {0, ""},
        {0, std::string("\0", 1)}, {0, "B"}},
       true},
      {"the row id", "INTEGER", kNumber, "", "", to20, plus(range(0, 41), numbers({2.5})), true},
      {"a where clause that names the key's parameter", "INTEGER", kNumber, "k", "v < ?1", to20,
       range(0, 21), false},
      // The per-key statement's "AND (" and ")" pair up otherwise: every key
      // finds the rows of key 3.
      {"a where clause that closes its parenthesis", "INTEGER", kNumber, "k",
       "w LIKE '0:%') OR (k = 3", to20, range(0, 21), false},
      {"a where clause quoting parentheses", "INTEGER", kNumber, "k",
       "w <> '0:3)' AND \"w\" <> 'x''(' AND [w] <> '1:4'", to20, range(0, 21), true},
      {"a collation that ignores case", "TEXT COLLATE NOCASE", kCharacter, "k", "",
       {"'A'", "'a'", "'B'"}, {{0, "A"}, {0, "a"}, {0, "B"}, {0, "b"}}, false},
      {"a text in a number column", "INTEGER", kNumber, "k", "", {"1", "2", "'x'", "3"},
       range(0, 4), false},
      {"whole numbers past 2^53", "INTEGER", kNumber, "k", "",
       {"9007199254740993", "9007199254740992", "5"}, numbers({9007199254740992.0, 5}), false},
      {"a character key of numeric affinity", "STRING", kCharacter, "k", "",
       {"'5'", "'abc'", "7"}, {{0, "5"}, {0, "5.0"}, {0, "abc"}, {0, "7"}}, false},
      {"a blob among texts", "TEXT", kCharacter, "k", "", {"'A'", "x'41'", "'B'"},
       {{0, "A"}, {0, "B"}}, false},
  };
  for (const Case &c : cases) {
    make(c.declared, c.stored);
    const int32_t ch = open_on("t", c.key, c.key_class, c.where);
    const std::uint64_t before = qxdbi::sqlite::table_reads();
    // Enough rounds over the keys for the table to be read once before the
    // last of them.
    for (int round = 0; round * c.asked.size() < 100; ++round)
      for (const Key &k : c.asked)
        EXPECT_EQ(rows(ch, k), expected(k, c.key_class, c.key, c.where))
            << c.what << ": key " << k.text << "/" << k.number << ", round " << round;
    EXPECT_EQ(qxdbi::sqlite::table_reads() - before, c.read_once ? 1U : 0U) << c.what;
    close(ch);
    // The relate optimisation's buffer, of the whole table and of the keys
    // asked, gives the same rows.
    for (const std::vector<Key> *handed : {static_cast<const std::vector<Key> *>(nullptr),
                                           &c.asked}) {
      const int32_t b = open_on("t", c.key, c.key_class, c.where);
      ASSERT_EQ(buffer(b, c.key_class, handed), 0) << c.what;
      for (const Key &k : c.asked)
        EXPECT_EQ(rows(b, k), expected(k, c.key_class, c.key, c.where))
            << c.what << ": key " << k.text << "/" << k.number << ", buffered "
            << (handed ? "keys" : "table");
      close(b);
    }
  }
}

TEST_F(TableReadOnceTest, ATableFarLargerThanItsLookupsIsReadKeyByKey) {
  std::vector<std::string> stored;
  for (int i = 1; i <= 600; ++i) stored.push_back(std::to_string(i));
  make("INTEGER", stored);  // row ids up to 1,200
  const int32_t ch = open_on("t", "k", kNumber, "");
  const std::uint64_t before = qxdbi::sqlite::table_reads();
  read_keys(ch, 100);
  EXPECT_EQ(qxdbi::sqlite::table_reads(), before) << "read whole after 100 lookups";
  read_keys(ch, 60);  // 160: one lookup for every 7.5 rows
  EXPECT_EQ(qxdbi::sqlite::table_reads(), before + 1);
  EXPECT_EQ(rows(ch, {600, ""}), (std::vector<std::string>{"0:600", "1:600"}));
  close(ch);
}

TEST_F(TableReadOnceTest, ARowChangedAfterTheReadIsSeenAsAPerKeyReadSeesIt) {
  exec("PRAGMA journal_mode=WAL");
  make("INTEGER", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
  const int32_t reader = open_on("t", "k", kNumber, "");
  const std::uint64_t before = qxdbi::sqlite::table_reads();
  read_keys(reader, 70);
  ASSERT_EQ(qxdbi::sqlite::table_reads(), before + 1);
  const std::vector<std::string> five{"0:5", "1:5"};
  ASSERT_EQ(rows(reader, {5, ""}), five);

  // Another connection's commit: not seen until the read transaction ends.
  exec("INSERT INTO t VALUES (5, 2, 'other')");
  EXPECT_EQ(rows(reader, {5, ""}), five);
  const int32_t all = -1;
  rdbcma_(&all);
  EXPECT_EQ(rows(reader, {5, ""}), (std::vector<std::string>{"0:5", "1:5", "other"}));

  // A write through another cursor on the connection.
  read_keys(reader, 70);
  const int32_t writer = open_on("t", "k", kNumber, "", 2);
  change_first(writer, 3, "changed");
  EXPECT_EQ(rows(reader, {3, ""}), (std::vector<std::string>{"changed", "1:3"}));
  close(writer);
  rdbcma_(&all);

  // Statements run through the interface: a write, and an end and a new
  // beginning of the transaction, after which another connection's commit
  // is seen.
  read_keys(reader, 70);
  EXPECT_EQ(execute("UPDATE t SET w = 'run' WHERE k = 7"), 100);
  EXPECT_EQ(rows(reader, {7, ""}), (std::vector<std::string>{"run", "run"}));
  rdbcma_(&all);
  read_keys(reader, 70);
  EXPECT_EQ(execute("COMMIT"), 100);
  EXPECT_EQ(execute("BEGIN"), 100);
  exec("INSERT INTO t VALUES (8, 2, 'later')");
  EXPECT_EQ(rows(reader, {8, ""}), (std::vector<std::string>{"0:8", "1:8", "later"}));
  close(reader);
}

TEST_F(TableReadOnceTest, ATransactionEndedAndBegunByStatementsSteppedLaterIsSeen) {
  exec("PRAGMA journal_mode=WAL");
  make("INTEGER", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
  const int32_t reader = open_on("t", "k", kNumber, "");
  rows(reader, {1, ""});  // the read transaction begins
  const int32_t commit = prepare("COMMIT"), begin = prepare("BEGIN");
  const std::uint64_t before = qxdbi::sqlite::table_reads();
  read_keys(reader, 70);
  ASSERT_EQ(qxdbi::sqlite::table_reads(), before + 1);
  EXPECT_EQ(step(commit), 100);
  EXPECT_EQ(step(begin), 100);
  exec("INSERT INTO t VALUES (5, 2, 'other')");
  EXPECT_EQ(rows(reader, {5, ""}), (std::vector<std::string>{"0:5", "1:5", "other"}));
  end(commit);
  end(begin);
  close(reader);
}

TEST_F(TableReadOnceTest, AWhereClauseThatAnswersAnewEachTimeIsReadKeyByKey) {
  std::vector<std::string> stored;
  for (int i = 1; i <= 20; ++i) stored.push_back(std::to_string(i));
  make("INTEGER", stored);
  const int32_t ch = open_on("t", "k", kNumber, "abs(random()) % 2 = 0");
  const std::uint64_t before = qxdbi::sqlite::table_reads();
  // Each lookup of key 5 draws its rows anew, as the per-key statement does.
  std::set<std::vector<std::string>> drawn;
  for (int round = 0; round < 10; ++round)
    for (int k = 1; k <= 20; ++k)
      if (k == 5) drawn.insert(rows(ch, {5, ""}));
      else rows(ch, {static_cast<double>(k), ""});
  EXPECT_EQ(qxdbi::sqlite::table_reads(), before);
  EXPECT_GT(drawn.size(), 1U);
  close(ch);
}

TEST_F(TableReadOnceTest, TheRelateOptimisationsBufferSeesWhatAPerKeyReadSees) {
  exec("PRAGMA journal_mode=WAL");
  make("INTEGER", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
  const int32_t all = -1;
  for (const bool keyed : {false, true}) {
    const std::vector<Key> keys = range(1, 10);
    const int32_t reader = open_on("t", "k", kNumber, "");
    ASSERT_EQ(buffer(reader, kNumber, keyed ? &keys : nullptr), 0);
    // A write through another cursor on the connection.
    const int32_t writer = open_on("t", "k", kNumber, "", 2);
    change_first(writer, 3, keyed ? "keyed" : "whole");
    EXPECT_EQ(rows(reader, {3, ""}), (std::vector<std::string>{keyed ? "keyed" : "whole", "1:3"}));
    close(writer);
    // Another connection's commit, once the read transaction has ended.
    ASSERT_EQ(buffer(reader, kNumber, keyed ? &keys : nullptr), 0);
    rdbcma_(&all);
    exec("INSERT INTO t VALUES (5, 2, 'other')");
    EXPECT_EQ(rows(reader, {5, ""}), (std::vector<std::string>{"0:5", "1:5", "other"}));
    exec("DELETE FROM t WHERE w = 'other'");
    close(reader);
  }
}

TEST_F(TableReadOnceTest, BuffersOfManyCursorsStayWithinTheirBound) {
  // About 8 MiB of rows: 30 cursors buffering it whole would hold 240.
  exec("CREATE TABLE big (k INTEGER, v REAL, w TEXT)");
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
       "INSERT INTO big SELECT i % 100, 1, printf('%d:%.1000c', i, 'x') FROM n");
  std::vector<int32_t> open;
  for (int i = 0; i < 30; ++i) {
    open.push_back(open_on("big", "k", kNumber, ""));
    ASSERT_EQ(buffer(open.back(), kNumber, nullptr), 0);
    EXPECT_LE(qxdbi::sqlite::buffers_bytes(), std::size_t{64} << 20) << i + 1 << " cursors";
  }
  // The last cursors read key by key, with the same rows.
  for (const int32_t ch : {open.front(), open.back()}) {
    const std::vector<std::string> seven = rows(ch, {7, ""});
    ASSERT_EQ(seven.size(), 80U);
    EXPECT_EQ(seven.front().substr(0, 2), "7:");
  }
  for (const int32_t ch : open) close(ch);

  // Many keys handed for a wide table: room for a row of each would be
  // about 80 MiB.
  std::string columns = "k INTEGER, v REAL, w TEXT";
  for (int i = 0; i < 100; ++i) columns += ", c" + std::to_string(i) + " REAL";
  exec("CREATE TABLE wide (" + columns + ")");
  exec("INSERT INTO wide (k, v, w) VALUES (7, 1, 'seven')");
  const std::vector<Key> keys = range(1, 100000);
  const int32_t ch = open_on("wide", "k", kNumber, "");
  ASSERT_EQ(buffer(ch, kNumber, &keys), 0);
  // Held, and within the bound.
  EXPECT_GT(qxdbi::sqlite::buffers_bytes(), 0U);
  EXPECT_LE(qxdbi::sqlite::buffers_bytes(), std::size_t{64} << 20);
  EXPECT_EQ(rows(ch, {7, ""}), std::vector<std::string>{"seven"});
  EXPECT_TRUE(rows(ch, {8, ""}).empty());
  close(ch);
}

}  // namespace
