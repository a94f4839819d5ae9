// The relate optimisation over the SQLite provider: which levels are handed
// over (kinds, hash tables with the selected keys and their range), when it
// returns at once, its notices on failure, and that buffered cursors read
// the same related rows as unbuffered ones.  A spy behind the provider's
// buffer hook records each hand-over and can make it fail.
#include <cstring>
#include <set>

#include "qxbase/bits.h"
#include "qxbase/startup.h"
#include "qxfeat/expr.h"
#include "qxfeat/slots.h"
#include "sqlite_fixture.hpp"

namespace {

using namespace sqlite_test;

using BufferHook = int32_t (*)(const int32_t *, const double *, const double *, const char *,
                               const char *, const int32_t *, const int32_t *, const int32_t *,
                               int32_t *, size_t, size_t);
using OptimiseHook = int32_t (*)(const int32_t *, const int32_t *, const int32_t *,
                                 const int32_t *, int32_t *);

// What one call of the buffer hook received, copied out so a test can inspect it after tavoptC has
// returned. Each hash entry is kept twice, as a number and as text, because the spy does not look
// at the key's type; a test compares the set that fits its key. Being sets, they ignore the order
// of the entries.
struct HandOver {
  int32_t cursor = 0, kind = 0, hash = 0;
  std::set<double> numbers;
  std::set<std::string> texts;
  double low = 0, high = 0;
  std::string low_text, high_text;
  int32_t column = 0;  // word 0 of the descriptor as the provider sees it
};

// The state shared by the two hook functions and the tests: the provider's own hooks to forward
// to, the calls seen so far, and the status to report in place of the real one.
struct Spy {
  BufferHook buffer = nullptr;
  OptimiseHook optimise = nullptr;
  std::vector<HandOver> handed;
  int asked = 0;
  int32_t answer = 0;  // a status to report instead of the provider's
};
// A global, because the hooks are plain function pointers and carry no context of their own. SetUp
// resets it for each test.
Spy spy;

// Stands in for the provider's buffer hook: it records the arguments, then forwards them
// unchanged. The high end of the range comes before the low end in the argument list.
int32_t buffer_spy(const int32_t *channel, const double *high, const double *low,
                   const char *high_text, const char *low_text, const int32_t *hash,
                   const int32_t *kind, const int32_t *d, int32_t *status, size_t hl, size_t ll) {
  HandOver h;
  h.cursor = *channel;
  h.kind = *kind;
  h.hash = *hash;
  h.low = *low;
  h.high = *high;
  h.low_text = std::string(qxb::trim_field(low_text, ll));
  h.high_text = std::string(qxb::trim_field(high_text, hl));
  h.column = d[0];
  // A hash of 0 means the level came without a hash table, so there are no keys to read and both
  // sets stay empty.
  if (*hash != 0) {
    for (int32_t n = 1; n <= hshcnt_(hash); ++n) {
      // hshget_ is given no buffer length, so the entry must have room for the longest key. Blanks
      // are filled in first so that a short text key trims cleanly.
      std::array<char, 400> entry;
      entry.fill(' ');
      int32_t st = 0;
      hshget_(hash, &n, entry.data(), &st);
      double number = 0;
      // The bytes are copied because a char array need not be aligned for a double. For a
      // character key the number means nothing.
      std::memcpy(&number, entry.data(), sizeof number);
      h.numbers.insert(number);
      h.texts.insert(std::string(qxb::trim_field(entry.data(), 12)));
    }
  }
  spy.handed.push_back(h);
  const int32_t r = spy.buffer(channel, high, low, high_text, low_text, hash, kind, d, status,
                               hl, ll);
  // The provider has done its work by now. Only the reported status changes, so a test can see how
  // the caller handles a failure.
  if (spy.answer != 0) *status = spy.answer;
  return r;
}

// Counts the question and passes the provider's answer on. A count of 0 thus shows that the
// optimisation returned before asking.
int32_t optimise_spy(const int32_t *channel, const int32_t *size, const int32_t *selected,
                     const int32_t *mode, int32_t *status) {
  ++spy.asked;
  return spy.optimise(channel, size, selected, mode, status);
}

// The related rows: REL (k, name, v) keyed by k; DEEP (name, code) keyed by
// name, which a chain REL//DEEP follows from REL's name.
const std::vector<Row> kRel{{10, "A", 5}, {20, "B", 10}, {20, "C", 10.5},
                            {30, "D", 15}, {50, "E", 25}};
// Records 1 to 7 of MAIN. Key 20 occurs twice, to show that keys are handed over once, and 40 and
// 5 have no row in rel, so reads that find nothing are compared too.
const std::vector<int32_t> kMainKeys{20, 40, 10, 30, 50, 5, 20};

class OptimiseTest : public SqliteTest {
 protected:
  void SetUp() override {
    SqliteTest::SetUp();
    exec("CREATE TABLE rel (k INTEGER, name TEXT, v REAL)");
    exec("CREATE TABLE deep (name CHAR(12), code INTEGER)");
    for (const Row &r : kRel) {
      exec("INSERT INTO rel VALUES (" + std::to_string(r.k) + ", '" + r.name + "', " +
           std::to_string(r.v) + ")");
      // The code is the key times 100, so both B and C, of key 20, lead to 2000.
      exec("INSERT INTO deep VALUES ('" + r.name + "', " + std::to_string(r.k * 100) + ")");
    }
    std::vector<Row> m;
    for (int32_t k : kMainKeys) m.push_back({k, "M", 0});
    make_table(m, "MAIN");
    make_table(kRel, "KEYS");
    connect_default("SQL");
    const std::string keys = tavo + "!vek!KEYS";
    ASSERT_EQ(relputC("S", "rel", "SQL", "K", "k", "LINEAR", "RO"), 0);
    ASSERT_EQ(relputC("D", "deep", "SQL", "NAME", "name", "LINEAR", "RO"), 0);
    ASSERT_EQ(relputC("T", keys.c_str(), "TAVO", "K", "K", "LINEAR", "RO"), 0);
    // The reset must come before the hooks are saved, or it would wipe them. They must in turn be
    // saved before they are replaced, or the spies would forward to themselves.
    spy = Spy{};
    spy.buffer = reinterpret_cast<BufferHook>(CALL_GetCall(FEAT_Call(), QXF_SLOT_IDBBUF));
    spy.optimise = reinterpret_cast<OptimiseHook>(CALL_GetCall(FEAT_Call(), QXF_SLOT_IDBOPT));
    CALL_SetCall(FEAT_Call(), QXF_SLOT_IDBBUF, reinterpret_cast<void *>(&buffer_spy));
    CALL_SetCall(FEAT_Call(), QXF_SLOT_IDBOPT, reinterpret_cast<void *>(&optimise_spy));
    main = open(1, "MAIN").channel;
    qt::clear_messages();
  }
  void TearDown() override {
    tavcls_(&main);
    SqliteTest::TearDown();
  }
  // Looks up an item by its path and returns its descriptor. Looking up a path such as S//NAME
  // also opens the relate chain on main, which tavoptC needs, so some tests call this and ignore
  // the result.
  Desc item(std::string_view name) {
    Field<64> n(name);
    Desc d{};
    int32_t kind = 0;
    tavdci_(&main, n.data, d.data(), &kind, n.size());
    EXPECT_GT(kind, 0) << name;
    return d;
  }
  // Every record's related value of the descriptor, as "status value".
  std::vector<std::string> read_all(const Desc &d) {
    std::vector<std::string> out;
    const int32_t len = info(main, 2);
    for (int32_t n = 1; n <= static_cast<int32_t>(kMainKeys.size()); ++n) {
      Record rec{};
      int32_t st = 0;
      tavget_(&main, &n, rec.data(), &st);
      Field<320> t;
      double number = 0;
      tavdec_(rec.data(), &len, d.data(), &number, t.data, &st, t.size());
      // The status is part of the text, so a record whose key finds no row must fail the same way
      // before and after the optimisation.
      out.push_back(std::to_string(st) + " " + t.str() + " " + std::to_string(number));
    }
    return out;
  }
  // Sets one numbered option of the interface. Number 3 is the hash status, where 0 turns hashing
  // off and 1 on.
  static void verb(int32_t number, int32_t value) {
    Field<8> name;
    Field<320> where;
    int32_t st = 0;
    rdbsct_(&number, &value, name.data, where.data, &st, name.size(), where.size());
  }
  int32_t main = 0;
};

TEST_F(OptimiseTest, AOneLevelRelateHandsOverTheSelectedKeysAndReadsTheSameRowsBuffered) {
  const Desc name = item("S//NAME");
  // Read before the optimisation, as the reference for the buffered reads at the end.
  const std::vector<std::string> before = read_all(name);
  EXPECT_EQ(tavoptC(main, 0, 3), 0);
  ASSERT_EQ(spy.handed.size(), 1U);
  const HandOver &h = spy.handed[0];
  EXPECT_EQ(h.kind, 2);
  EXPECT_NE(h.hash, 0);
  // Seven records give six keys, as 20 occurs twice. 5 and 40 are included although rel has no
  // such rows: the keys come from the relating table, and so does the range 5 to 50.
  EXPECT_EQ(h.numbers, (std::set<double>{5, 10, 20, 30, 40, 50}));
  EXPECT_EQ(h.low, 5);
  EXPECT_EQ(h.high, 50);
  // Word 0 of the descriptor carries the cursor above its last six digits, with the sign turned.
  // Dividing by 1000000 and negating gives the number rdbgoi_ expects.
  int32_t hash = 0, buffered = 0, cursor = -(name[0] / 1000000);
  rdbgoi_(&cursor, &hash, &buffered);
  EXPECT_EQ(buffered, 1);
  EXPECT_EQ(read_all(name), before);
  EXPECT_TRUE(qt::messages().empty());
}

TEST_F(OptimiseTest, ASelectionSetLimitsTheKeysHandedOver) {
  item("S//NAME");
  int32_t set = 0;
  bitcre_(&set);
  const int32_t one = 1;
  // Records 1 and 3 hold the keys 20 and 10, the two expected below.
  for (int32_t r : {1, 3}) bitset_(&r, &one, &set);
  tavoptC(main, set, 3);
  ASSERT_EQ(spy.handed.size(), 1U);
  EXPECT_EQ(spy.handed[0].numbers, (std::set<double>{10, 20}));
  bitcls_(&set);
}

TEST_F(OptimiseTest, ARecordThatCannotBeReadIsSkipped) {
  // MAIN with a scratch, record 2 (key 40) deleted under it.
  tavcls_(&main);
  // The new channel takes the place of the one SetUp opened, so TearDown closes this one. The
  // relate is looked up again below, since its chain belonged to the closed channel.
  main = open(12, "MAIN").channel;
  int32_t r = 2, st = 0;
  tavdel_(&main, &r, &st);
  ASSERT_EQ(st, 0);
  item("S//NAME");
  tavoptC(main, 0, 3);
  ASSERT_EQ(spy.handed.size(), 1U);
  EXPECT_EQ(spy.handed[0].numbers, (std::set<double>{5, 10, 20, 30, 50}));
}

TEST_F(OptimiseTest, NothingIsAskedWithoutRelatesHashStatusOrSelectedRecords) {
  tavoptC(main, 0, 3);  // no chain open yet
  EXPECT_EQ(spy.asked, 0);
  item("S//NAME");
  verb(3, 0);  // DEFAULT_HASH_STATUS off
  tavoptC(main, 0, 3);
  EXPECT_EQ(spy.asked, 0);
  verb(3, 1);
  int32_t empty = 0;
  // A set without members differs from set number 0: 0 stands for all records, an empty set for
  // none.
  bitcre_(&empty);
  tavoptC(main, empty, 3);
  EXPECT_EQ(spy.asked, 0);
  bitcls_(&empty);
  EXPECT_TRUE(spy.handed.empty());
  // The same call with nothing in its way does ask, so the zeros above come from the conditions
  // tested and not from the setup.
  tavoptC(main, 0, 3);
  EXPECT_EQ(spy.asked, 1);
}

TEST_F(OptimiseTest, TavoLevelsAreRefusedWithoutAskingTheProvider) {
  item("T//NAME");
  tavoptC(main, 0, 3);
  EXPECT_EQ(spy.asked, 0);
  EXPECT_TRUE(spy.handed.empty());
  EXPECT_TRUE(qt::messages().empty());
}

TEST_F(OptimiseTest, TwoOptimisedLevelsHandTheSecondOverWithoutHashing) {
  const Desc code = item("S//D//CODE");
  const std::vector<std::string> before = read_all(code);
  // The text part is empty because CODE is a number, which leaves two blanks after the status.
  EXPECT_EQ(before[0], "0  2000.000000");  // key 20, REL's B, DEEP's code
  tavoptC(main, 0, 3);
  ASSERT_EQ(spy.handed.size(), 2U);
  // Level 1 hashed, with the descriptor of level 2's key (REL's NAME,
  // column 1); level 2 fed by level 1, without a hash table.
  EXPECT_EQ(spy.handed[0].kind, 4);
  EXPECT_EQ(spy.handed[0].column, 1);
  EXPECT_NE(spy.handed[0].hash, 0);
  EXPECT_EQ(spy.handed[1].kind, 1);
  EXPECT_EQ(spy.handed[1].hash, 0);
  EXPECT_EQ(read_all(code), before);
}

TEST_F(OptimiseTest, ALevelAfterATavoLevelHashesTheKeysOfTheRelatedRows) {
  // T is refused; S is hashed with the keys T's rows hold (KEYS.K).
  const Desc v = item("T//S//V");
  const std::vector<std::string> before = read_all(v);
  tavoptC(main, 0, 3);
  ASSERT_EQ(spy.handed.size(), 1U);
  EXPECT_EQ(spy.handed[0].kind, 2);
  // 40 and 5 are missing here: KEYS has no rows for them, so they lead to no key for S.
  EXPECT_EQ(spy.handed[0].numbers, (std::set<double>{10, 20, 30, 50}));
  EXPECT_EQ(read_all(v), before);
}

TEST_F(OptimiseTest, ACharacterKeyIsHashedAsItsTextWithItsTextRange) {
  // DEEP is reached through the character key NAME of the relating table.
  ASSERT_EQ(relputC("N", "deep", "SQL", "NAME", "name", "LINEAR", "RO"), 0);
  item("N//CODE");
  tavoptC(main, 0, 3);
  ASSERT_EQ(spy.handed.size(), 1U);
  // Every record of MAIN has the name M, so seven records give one entry, and both ends of the
  // text range are M.
  EXPECT_EQ(spy.handed[0].texts, (std::set<std::string>{"M"}));
  EXPECT_EQ(spy.handed[0].low_text, "M");
  EXPECT_EQ(spy.handed[0].high_text, "M");
}

TEST_F(OptimiseTest, AReselectionThroughARelateSelectsTheSameWithAndWithoutHashing) {
  auto select = [&](int32_t hash_status) {
    verb(3, hash_status);
    int32_t set = 0, selected = 0;
    bitcre_(&set);
    const int32_t count = static_cast<int32_t>(kMainKeys.size());
    EXPECT_EQ(tavresC(main, "S//V > 9", 1, count, &set, &selected), 0);
    std::vector<int32_t> records;
    const int32_t zero = 0;
    // bitnxt_ gives the next member after the record passed, or 0 at the end, so the walk starts
    // from 0. The bound keeps to records MAIN has.
    for (int32_t r = bitnxt_(&zero, &set); r != 0 && r <= count; r = bitnxt_(&r, &set))
      records.push_back(r);
    bitcls_(&set);
    return records;
  };
  const std::vector<int32_t> plain = select(0);
  EXPECT_TRUE(spy.handed.empty());
  // Keys 20, 30 and 50 reach values of 10 or more. Key 10 reaches 5, and 40 and 5 reach no row.
  EXPECT_EQ(plain, (std::vector<int32_t>{1, 4, 5, 7}));  // keys 20, 30, 50, 20
  EXPECT_EQ(select(1), plain);
  EXPECT_EQ(spy.handed.size(), 1U);
}

TEST_F(OptimiseTest, AFailedHandOverGivesItsNoticeAndLeavesTheRelateWorking) {
  const Desc name = item("S//NAME");
  const std::vector<std::string> before = read_all(name);
  struct Case {
    int32_t answer;
    const char *notice;
  };
  // Each status has its own notice, except -4, which must stay silent.
  const Case cases[] = {{-1, "Not enough disk space. Relate is not optimized."},
                        {-2, "Cannot open table channel. Relate is not optimized."},
                        {-3, "Error fetching data. Relate is not optimized."},
                        {-4, nullptr}};
  for (const Case &c : cases) {
    spy.answer = c.answer;
    qt::clear_messages();
    tavoptC(main, 0, 3);
    if (c.notice != nullptr) {
      ASSERT_EQ(qt::messages().size(), 1U) << c.answer;
      EXPECT_EQ(qt::messages()[0].text, c.notice);
    } else {
      EXPECT_TRUE(qt::messages().empty()) << c.answer;
    }
    // Whatever status was reported, the related values must match those read before the first
    // attempt.
    EXPECT_EQ(read_all(name), before) << c.answer;
  }
}

}  // namespace
