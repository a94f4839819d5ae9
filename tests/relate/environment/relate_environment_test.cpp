// The relate environment: definitions tested and stored, redefined in
// place, refused with their messages, the 500-relate limit, the listing's
// exact lines, the SHOW answers, WHERE clauses, relate files written and
// read back (through the table routines as an independent reader), and the
// hand-over round trip with its damaged streams.
#include <gtest/gtest.h>

#include "qxbase/testing_io.hpp"
#include "qxfeat/dbi.h"
#include "qxfeat/relate.h"
#include "relate/relenv.hpp"
#include "tabledb/records/records_fixture.hpp"

namespace {

using namespace records_test;
namespace qt = qxb::testing;

// Drives the relate routines through their Fortran-style entry points and checks the shared
// environment after each step. Text goes in and comes back as blank-padded fields, which the
// static helpers build and trim, so the tests compare plain strings. Set-up makes the table that
// most definitions point at; relates on other databases are written straight into the environment,
// since defining them would fail. The environment, message log, page lines and stream are shared
// state, so a test clears or reloads them before it looks for the next result. A derived fixture
// adds saving, restoring and hand-made files.
class RelateEnvironmentTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    make_table(rows({10, 20, 30}));
    keys = tavo + "!vek!KEYS";
    // Drops whatever making the table logged, so that a test finds only messages of its own calls.
    qt::clear_messages();
  }
  std::string keys;

  // Defines a relate through relpt2_ and answers its status. The item is fixed to ID and the two
  // integers to 7 and 9, distinct values that show a swap when read back. The text lengths follow
  // all other arguments, in the order of the text arguments, and must stay in step with them.
  static int32_t define(std::string_view name, std::string_view table, std::string_view column = "K",
                        std::string_view type = "linear", std::string_view access = "RO",
                        std::string_view where = {}, std::string_view database = "TAVO") {
    Field<8> n(name);
    Field<128> t(table);
    Field<32> d(database), c(column);
    Field<16> i("ID"), y(type);
    Field<4> a(access);
    Field<320> w(where);
    const int32_t zx1 = 7, zx2 = 9;
    // 99 is no status the tests expect, so a call that leaves the status unset fails the
    // comparison.
    int32_t st = 99;
    relpt2_(n.data, t.data, d.data, i.data, c.data, y.data, a.data, &zx1, &zx2, w.data, &st,
            n.size(), t.size(), d.size(), i.size(), c.size(), y.size(), a.size(), w.size());
    return st;
  }
  // What relgt2_ answers, with trailing blanks removed. The status starts at 99 for the same
  // reason as in define.
  struct Def {
    int32_t status = 99;
    std::string table, database, item, column, type, access, where;
    int32_t zx1 = 0, zx2 = 0;
  };
  static Def get(std::string_view name) {
    Field<8> n(name);
    Field<128> t;
    Field<32> d, c;
    Field<16> i, y;
    Field<4> a;
    Field<320> w;
    Def r;
    relgt2_(n.data, t.data, d.data, i.data, c.data, y.data, a.data, &r.zx1, &r.zx2, w.data,
            &r.status, n.size(), t.size(), d.size(), i.size(), c.size(), y.size(), a.size(),
            w.size());
    r.table = t.str();
    r.database = d.str();
    r.item = i.str();
    r.column = c.str();
    r.type = y.str();
    r.access = a.str();
    r.where = w.str();
    return r;
  }
  // Reads the count from the environment itself, so a test can tell a redefinition from an added
  // entry without relying on the lookup routine.
  static int32_t count() { return qxf::rel::environment().count; }
  // Matches a whole message exactly, anywhere in the log. An older message would satisfy it too,
  // so loops over cases clear the log first.
  static bool said(std::string_view text) {
    for (const auto &m : qt::messages())
      if (m.text == text) return true;
    return false;
  }
  // Runs a SHOW command. The length argument works both ways: it carries the capacity in and the
  // answer's length out. The buffer stays at 4096 characters, so capacity may be less but not
  // more. On a nonzero status the answer is given as empty, which lets failing cases compare
  // against "".
  static std::pair<int32_t, std::string> show(std::string_view command, int32_t capacity = 4096) {
    Field<64> c(command);
    std::string out(4096, ' ');
    int32_t len = capacity, st = 99;
    relsho_(c.data, out.data(), &len, &st, c.size(), out.size());
    return {st, st == 0 ? out.substr(0, static_cast<std::size_t>(len)) : std::string()};
  }
  // An environment entry placed directly, for relates whose database has
  // no provider here.
  static void place(std::string_view name, std::string_view database, std::string_view access,
                    std::string_view where = {}) {
    qxf::rel::Environment &e = qxf::rel::environment();
    // Takes the next slot and raises the count with no test of the definition, the limit or a
    // duplicate name. The caller must pass a new name and leave room in the array.
    qxf::rel::Relate &r = e.relates[e.count++];
    qxb::put_field(r.name.data(), 8, name);
    qxb::put_field(r.table.data(), 128, "ORDERS");
    qxb::put_field(r.database.data(), 32, database);
    qxb::put_field(r.item.data(), 16, "ID");
    qxb::put_field(r.column.data(), 32, "ID");
    qxb::put_field(r.type.data(), 16, "LINEAR");
    qxb::put_field(r.access.data(), 4, access);
    qxb::put_field(r.where.data(), 320, where);
    // Unlike the 7 and 9 of define, so a test can tell which way an entry came in.
    r.zxdbase = 1;
    r.zxlckid = 2;
  }
};

// Names match without regard to case, and type and access come back in upper case although
// "linear" was passed. Redefining must keep the slot as well as the count, so FIRST is still
// looked for at index 0.
TEST_F(RelateEnvironmentTest, ADefinitionIsStoredAndRedefinedInItsPlace) {
  ASSERT_EQ(define("first", keys), 0);
  ASSERT_EQ(define("second", keys, "NAME", "ordered", "rw"), 0);
  const Def d = get("FIRST");
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.table, keys);
  EXPECT_EQ(d.database, "TAVO");
  EXPECT_EQ(d.type, "LINEAR");
  EXPECT_EQ(d.access, "RO");
  EXPECT_EQ(d.zx1, 7);
  EXPECT_EQ(d.zx2, 9);
  // "First" names the same relate: redefined in place, the count unchanged.
  ASSERT_EQ(define("First", keys, "V", "TABLE"), 0);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(get("first").column, "V");
  EXPECT_EQ(std::string(qxb::trim_field(qxf::rel::environment().relates[0].name.data(), 8)),
            "FIRST");
  EXPECT_EQ(get("nosuch").status, -1);
  // Both FIRST and SECOND exist, yet the two joined by // are not accepted as a relate name.
  EXPECT_EQ(get("FIRST//SECOND").status, -1);
}

// Each bad definition is tried twice: as a redefinition of KEEP, which must survive, and as NEW,
// which must not appear. The log is cleared per case because the "Failed Test" heading is the same
// each time.
TEST_F(RelateEnvironmentTest, AFailedTestReportsWhyAndChangesNothing) {
  ASSERT_EQ(define("KEEP", keys), 0);
  struct Case {
    std::string table, column, type, access, database;
    int32_t status;
    std::string reason;
  };
  const std::string missing = tavo + "!vek!MISSING";
  const std::vector<Case> cases{
      {keys, "K", "LINEAR", "XX", "TAVO", -6, "XX is not a legal relate access for TAVO"},
      {missing, "K", "LINEAR", "RO", "TAVO", -2, missing + " not found."},
      {keys, "NOPE", "LINEAR", "RO", "TAVO", -3, "NOPE is not present in " + keys},
      {keys, "K", "SIDEWAYS", "RO", "TAVO", -4, "sideways is not a legal relate type for TAVO"},
      {"ORDERS", "ID", "LINEAR", "RO", "OTHERDB", -1, "OTHERDB is not a recognized database."},
  };
  for (const Case &c : cases) {
    qt::clear_messages();
    std::string type = c.type;
    // The expected message shows the type in lower case, so this case passes it that way instead
    // of the spelling in the table.
    if (c.status == -4) type = "sideways";
    EXPECT_EQ(define("KEEP", c.table, c.column, type, c.access, {}, c.database), c.status)
        << c.reason;
    EXPECT_TRUE(said("Relate KEEP Failed Test -")) << c.reason;
    EXPECT_TRUE(said(c.reason)) << c.reason;
    EXPECT_EQ(define("NEW", c.table, c.column, type, c.access, {}, c.database), c.status);
  }
  EXPECT_EQ(count(), 1);
  // The -3 case passes column NOPE and the -1 case passes ID, so a refused definition that was
  // stored anyway would show here as a column other than K.
  EXPECT_EQ(get("KEEP").column, "K");
  EXPECT_EQ(get("NEW").status, -1);
}

// The clause is dropped rather than refused: the status is 0, the relate is stored, and only the
// two messages tell the caller that its clause is gone.
TEST_F(RelateEnvironmentTest, ATavoRelateDropsItsWhereClauseWithTwoWarnings) {
  EXPECT_EQ(define("W", keys, "K", "LINEAR", "RO", "K > 10"), 0);
  EXPECT_TRUE(said("Relate W will not use WHERE clause -"));
  EXPECT_TRUE(said("WHERE clause is only legal for non TAVO relate with ro access."));
  EXPECT_EQ(get("W").where, "");
}

// The limit applies to new entries only. With 500 stored, R501 is refused with -5, while R250 can
// still be redefined because it needs no new slot.
TEST_F(RelateEnvironmentTest, FiveHundredRelatesFitAndTheNextIsRefused) {
  for (int i = 1; i <= 500; ++i) ASSERT_EQ(define("R" + std::to_string(i), keys), 0) << i;
  EXPECT_EQ(define("R501", keys), -5);
  EXPECT_TRUE(said("Too many relates, maximum # of relates = 500"));
  EXPECT_EQ(define("R250", keys, "V"), 0);
  EXPECT_EQ(get("R250").column, "V");
  EXPECT_EQ(count(), 500);
}

TEST_F(RelateEnvironmentTest, TheListingWritesSevenLinesAndABlankPerRelate) {
  ASSERT_EQ(define("ONE", keys), 0);
  ASSERT_EQ(define("TWO", keys, "NAME", "ORDERED", "RW"), 0);
  Field<128> name("two");
  rellst_(name.data, name.size());
  // The name field is also written to: "two" comes back in upper case.
  EXPECT_EQ(name.str(), "TWO");
  const std::vector<std::string> want{"Relate Name:        TWO",
                                      "Table:              " + keys,
                                      "Database:           TAVO",
                                      "Item:               ID",
                                      "Column:             NAME",
                                      "Relate Type:        ORDERED",
                                      "Relate Access:      RW",
                                      ""};
  std::vector<std::string> got;
  // Trailing blanks are cut so that the comparison rests on the text and not on the width of a
  // page line.
  for (const std::string &l : qt::page_lines()) got.push_back(std::string(qxb::trim_field(l.data(), l.size())));
  EXPECT_EQ(got, want);
  // Without this the eight lines already written for TWO would be counted with the full listing.
  qt::clear_page_lines();
  Field<128> all;
  rellst_(all.data, all.size());
  // A blank name lists every relate: 2 relates at 7 lines and a blank each give 16.
  EXPECT_EQ(qt::page_lines().size(), 16u);
}

TEST_F(RelateEnvironmentTest, ShowAnswersTheRelateSubcommands) {
  // An empty environment is no error: the status is 0 and the list is empty.
  EXPECT_EQ(show("RELATES"), std::make_pair(0, std::string()));
  ASSERT_EQ(define("ONE", keys), 0);
  ASSERT_EQ(define("TWO", keys, "NAME", "ORDERED", "RW"), 0);
  // Placed directly because a TAVO relate would lose its clause, leaving nothing for the
  // WHERECLAUSE commands to show.
  place("EXT", "OTHERDB", "RO", "ID > 4");
  struct Case {
    const char *command;
    int32_t status;
    std::string answer;
  };
  // Status 1 stands for an empty or unknown command, 2 for a missing or unknown name or an
  // argument after RELATES, and 3 for a second name after RELATE. WHERECLAUSES names only relates
  // that have a clause, whereas asking for the clause of ONE succeeds with an empty answer.
  const std::vector<Case> cases{
      {"RELATES", 0, "ONE,TWO,EXT"},
      {"relates", 0, "ONE,TWO,EXT"},
      {"RELATE two", 0, keys + ",TAVO,ID,NAME,ORDERED,RW"},
      {"WHERECLAUSES", 0, "EXT"},
      {"WHERECLAUSE EXT", 0, "ID > 4"},
      {"WHERECLAUSE ONE", 0, ""},
      {"", 1, ""},
      {"NONSENSE", 1, ""},
      {"RELATE", 2, ""},
      {"RELATE NOSUCH", 2, ""},
      {"RELATES ONE", 2, ""},
      {"RELATE ONE TWO", 3, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(show(c.command), std::make_pair(c.status, c.answer)) << c.command;
  // "ONE,TWO,EXT" is 11 characters long. A capacity of 5 is refused with -1, and one of exactly 11
  // is enough.
  EXPECT_EQ(show("RELATES", 5).first, -1);
  EXPECT_EQ(show("RELATES", 11).first, 0);
}

TEST_F(RelateEnvironmentTest, WhereClausesAreSetOnlyOnReadOnlyExternalRelates) {
  ASSERT_EQ(define("LOCAL", keys), 0);
  place("EXTRO", "OTHERDB", "RO");
  // Access in lower case must still count as read-write, so the -3 case covers the comparison as
  // well.
  place("EXTRW", "OTHERDB", "rw");
  struct Case {
    int32_t flag;
    const char *name;
    int32_t status;
    const char *message;
  };
  // Each relate fails on a different condition. EXTRO is found, is not on TAVO and is read-only,
  // so it gets as far as the test of the clause. Its -1 is also the status for an unknown name;
  // only the message separates the two.
  const Case cases[] = {
      {1, "NOSUCH", -1, "Relate can not be found."},
      {1, "LOCAL", -2, "Database can not be TAVO."},
      {1, "EXTRW", -3, "Relate access is RW."},
      // Without a provider the test of the clause fails (-1).
      {1, "EXTRO", -1, "WHERE clause failed test with EXTRO"},
  };
  for (const Case &c : cases) {
    Field<8> n(c.name);
    Field<320> w("ID > 1");
    int32_t st = 99;
    relsct_(&c.flag, n.data, w.data, &st, n.size(), w.size());
    EXPECT_EQ(st, c.status) << c.name;
    if (c.message != nullptr) {
      EXPECT_TRUE(said(c.message)) << c.name;
    }
  }
  EXPECT_EQ(get("EXTRO").where, "");
  // LOCAL holds index 0, so index 1 is EXTRO. The clause is planted by hand because no clause can
  // pass its test here, and clearing needs something to remove.
  qxf::rel::environment().relates[1].where[0] = 'X';
  Field<8> n("extro");
  Field<320> w;
  const int32_t clear = 0;
  int32_t st = 99;
  // Flag 0 clears the clause, and does so without a provider, where flag 1 failed for the same
  // relate.
  relsct_(&clear, n.data, w.data, &st, n.size(), w.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(get("EXTRO").where, "");
}

// Adds relate files to the environment fixture: save and restore go through the routines under
// test, while make builds a file item by item with the table routines, so that old or incomplete
// layouts can be restored too.
class RelateFileTest : public RelateEnvironmentTest {
 protected:
  // Answers the status of relsav_; the number of relates written is passed on only when the caller
  // gives a place for it.
  int32_t save(std::string_view file = "RELS", int32_t *saved = nullptr) {
    Field<128> f(tavo + "!vek!" + std::string(file));
    int32_t n = 0, st = 99;
    relsav_(f.data, &n, &st, f.size());
    if (saved != nullptr) *saved = n;
    return st;
  }
  int32_t restore(std::string_view file = "RELS") {
    Field<128> f(tavo + "!vek!" + std::string(file));
    int32_t st = 99;
    relset_(f.data, &st, f.size());
    return st;
  }
  // A table of the given C items (name, width) and B items, with records
  // of values written through the table routines.
  void make(std::string_view name, const std::vector<std::pair<std::string, int32_t>> &items,
            const std::vector<std::vector<std::string>> &records) {
    Field<32> n(name);
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t templ = 0, ch = 0, st = 0;
    tavdef_(n.data, d.data, o.data, &templ, &ch, &st, n.size(), d.size(), o.size());
    // A failed assertion leaves only this helper, not the test that called it, so the test goes on
    // and reports its own failures as well.
    ASSERT_EQ(st, 0);
    // The sign of the width picks the item type: {"LOCK__ID", -4} becomes type 5 with width 4,
    // {"RELATION", 8} becomes type 2 with width 8.
    for (const auto &[item, width] : items) add(ch, item, width < 0 ? 5 : 2, std::abs(width), std::abs(width));
    for (std::size_t r = 0; r < records.size(); ++r) {
      Record rec{};
      // Blanks the whole record first, so bytes that no item fills are defined.
      rec.fill(' ');
      int32_t len = info(ch, 2);
      for (std::size_t i = 0; i < items.size(); ++i) {
        Desc dsc = desc(ch, items[i].first);
        Field<320> text(records[r][i]);
        // The encoder is handed both a number and a text for each item. For a text such as
        // "LINEAR" atof gives 0.
        const double num = std::atof(records[r][i].c_str());
        tavenc_(dsc.data(), &num, text.data, &len, rec.data(), &st, text.size());
      }
      // Record numbers start at 1, the vector index at 0.
      ASSERT_EQ(put(ch, static_cast<int32_t>(r + 1), rec), 0);
    }
    tavcls_(&ch);
  }
  // Writes record n and answers the status. Declaring it hides the inherited functions named put,
  // so the using declaration below is needed to keep those callable.
  int32_t put(int32_t ch, int32_t n, Record &rec) {
    int32_t st = 0;
    tavput_(&ch, &n, rec.data(), &st);
    return st;
  }
  using RecordsTest::put;
};

TEST_F(RelateFileTest, ASavedFileHoldsOneRecordPerRelateInTheFixedLayout) {
  ASSERT_EQ(define("ONE", keys), 0);
  ASSERT_EQ(define("TWO", keys, "NAME", "ORDERED", "RW"), 0);
  int32_t saved = 0;
  ASSERT_EQ(save("RELS", &saved), 0);
  EXPECT_EQ(saved, 2);
  // Read back through the table routines.
  const Opened o = open(1, "RELS");
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.count, 2);
  // The sum of the item widths: 8 + 128 + 16 + 16 + 32 + 16 + 4 + 4 + 4 + 320 = 548.
  EXPECT_EQ(o.reclen, 548);
  struct Item {
    const char *name;
    int32_t start, width, type;
  };
  // Starts count from 1 and the items adjoin: TABLE-ID starts at 1 + 8 = 9, DATABASE at 9 + 128 =
  // 137. DATABASE has 16 characters here, against 32 in the environment.
  const Item layout[] = {{"RELATION", 1, 8, 2},   {"TABLE-ID", 9, 128, 2}, {"DATABASE", 137, 16, 2},
                         {"ITEM", 153, 16, 2},    {"COLUMN", 169, 32, 2},  {"TYPE", 201, 16, 2},
                         {"ACCESS", 217, 4, 2},   {"ZXDBASE#", 221, 4, 5}, {"ZXLCKID#", 225, 4, 5},
                         {"WHERE", 229, 320, 2}};
  for (const Item &it : layout) {
    const Desc d = desc(o.channel, it.name);
    EXPECT_EQ(d[0], it.start) << it.name;
    EXPECT_EQ(d[1], it.width) << it.name;
    EXPECT_EQ(d[2], it.type) << it.name;
  }
  Record rec{};
  // Records follow the order of definition, so the second one is TWO.
  int32_t n = 2, st = 0, len = 548;
  tavget_(&o.channel, &n, rec.data(), &st);
  ASSERT_EQ(st, 0);
  // Decodes one item of the record and gives both results; the caller takes the text for type 2
  // items and the number for type 5.
  auto text = [&](const char *item) {
    Desc d = desc(o.channel, item);
    Field<320> t;
    double num = 0;
    int32_t ds = 0;
    tavdec_(rec.data(), &len, d.data(), &num, t.data, &ds, t.size());
    return std::make_pair(t.str(), num);
  };
  EXPECT_EQ(text("RELATION").first, "TWO");
  EXPECT_EQ(text("TABLE-ID").first, keys);
  EXPECT_EQ(text("COLUMN").first, "NAME");
  EXPECT_EQ(text("ACCESS").first, "RW");
  EXPECT_EQ(text("ZXDBASE#").second, 7);
  EXPECT_EQ(text("ZXLCKID#").second, 9);
  tavcls_(&o.channel);

  // Restoring into an empty environment gives the same relates.
  relini_();
  EXPECT_EQ(restore(), 0);
  EXPECT_EQ(count(), 2);
  const Def two = get("TWO");
  EXPECT_EQ(two.type, "ORDERED");
  EXPECT_EQ(two.access, "RW");
  EXPECT_EQ(two.zx1, 7);
}

// Saving over a file keeps the extra items it already has. The fixed layout is 548 long; LOCK__ID
// and PHASE__ID add 4 + 2 for 554, and CREATE__ID another 4 for 558. PLAIN starts without ACCESS,
// the two integers and WHERE, yet ends at the full 548.
TEST_F(RelateFileTest, TheStorageManagersItemsAreKeptAsTheOldFileHasThem) {
  ASSERT_EQ(define("ONE", keys), 0);
  const std::vector<std::pair<std::string, int32_t>> base{
      {"RELATION", 8}, {"TABLE-ID", 128}, {"DATABASE", 16}, {"ITEM", 16},
      {"COLUMN", 32},  {"TYPE", 16},      {"ACCESS", 4}};
  auto with = [&](std::vector<std::pair<std::string, int32_t>> extra) {
    auto v = base;
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  struct Case {
    const char *file;
    std::vector<std::pair<std::string, int32_t>> items;
    int32_t keep, create, reclen;
  };
  const std::vector<Case> cases{
      {"PLAIN", base, 0, 0, 548},
      {"KEPT", with({{"LOCK__ID", -4}, {"PHASE__ID", -2}}), -1, 0, 554},
      {"ALL", with({{"LOCK__ID", -4}, {"PHASE__ID", -2}, {"CREATE__ID", -4}}), -1, -1, 558},
  };
  for (const Case &c : cases) {
    make(c.file, c.items, {});
    Field<32> t(c.file);
    Field<128> d(tavo);
    Field<8> o("vek");
    // relchk_ answers -1 for present and 0 for absent, so a start of 9 shows whether it set the
    // flags at all. It has to run before the save, which rewrites the file it looks at.
    int32_t keep = 9, create = 9;
    relchk_(t.data, d.data, o.data, &keep, &create, t.size(), d.size(), o.size());
    EXPECT_EQ(keep, c.keep) << c.file;
    EXPECT_EQ(create, c.create) << c.file;
    ASSERT_EQ(save(c.file), 0) << c.file;
    const Opened op = open(1, c.file);
    EXPECT_EQ(op.reclen, c.reclen) << c.file;
    tavcls_(&op.channel);
  }
  // A table that does not exist gives the same answer as one without the extra items: both flags
  // 0.
  Field<32> t("NOSUCH");
  Field<128> d(tavo);
  Field<8> o("vek");
  int32_t keep = 9, create = 9;
  relchk_(t.data, d.data, o.data, &keep, &create, t.size(), d.size(), o.size());
  EXPECT_EQ(keep, 0);
  EXPECT_EQ(create, 0);
}

// Records are tested one by one on restoring. B names a column the table lacks and is left out
// with a message, while A and C are stored and the status remains 0.
TEST_F(RelateFileTest, AFileWithoutAccessOrWhereGivesReadWriteAndBlankClauses) {
  make("OLD", {{"RELATION", 8}, {"TABLE-ID", 128}, {"DATABASE", 16}, {"ITEM", 16}, {"COLUMN", 32}, {"TYPE", 16}},
       {{"A", keys, "TAVO", "ID", "K", "LINEAR"},
        {"B", keys, "TAVO", "ID", "MISSING", "LINEAR"},
        {"C", keys, "TAVO", "ID", "NAME", "ORDERED"}});
  EXPECT_EQ(restore("OLD"), 0);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(get("A").access, "RW");
  EXPECT_EQ(get("C").where, "");
  EXPECT_TRUE(said("Relate B Failed Test -"));
}

// The three refusals differ: -2 when needed items are absent, -1 when the file is not there, and
// -3 when the layout fits but no record passes its test.
TEST_F(RelateFileTest, RestoringRefusesWhatIsNoRelateFile) {
  make("NOTREL", {{"RELATION", 8}, {"TABLE-ID", 128}}, {});
  EXPECT_EQ(restore("NOTREL"), -2);
  EXPECT_TRUE(said("Not an RDB file (item(s) not found)."));
  EXPECT_EQ(restore("NOSUCH"), -1);
  make("BAD", {{"RELATION", 8}, {"TABLE-ID", 128}, {"DATABASE", 16}, {"ITEM", 16}, {"COLUMN", 32}, {"TYPE", 16}},
       {{"A", keys, "TAVO", "ID", "MISSING", "LINEAR"}});
  EXPECT_EQ(restore("BAD"), -3);
  EXPECT_TRUE(said("No good Relates in file."));
}

TEST_F(RelateFileTest, SavingNeedsRelatesAndAName) {
  EXPECT_EQ(save(), -2);
  EXPECT_TRUE(said("Relate environment empty, file not created."));
  // With a relate defined, the blank name is the only ground left for refusing the save.
  ASSERT_EQ(define("ONE", keys), 0);
  Field<128> blank;
  int32_t n = 0, st = 99;
  relsav_(blank.data, &n, &st, blank.size());
  EXPECT_EQ(st, -3);
  EXPECT_TRUE(said("Blank file name.  File not created."));
  // Saving again over an existing file replaces it.
  ASSERT_EQ(save(), 0);
  ASSERT_EQ(define("TWO", keys), 0);
  ASSERT_EQ(save(), 0);
  const Opened o = open(1, "RELS");
  // Had the second save appended to the first, the file would hold 1 + 2 = 3 records.
  EXPECT_EQ(o.count, 2);
  tavcls_(&o.channel);
  int32_t saved = 0;
  EXPECT_EQ(relsavC((tavo + "!vek!RELC").c_str(), &saved), 0);
  EXPECT_EQ(saved, 2);
  relini_();
  EXPECT_EQ(relsetC((tavo + "!vek!RELC").c_str()), 0);
  // Each buffer is the field width plus one for the terminating null, as in 128 + 1 for the table.
  char table[129], db[33], item[17], column[33], type[17], access[5];
  EXPECT_EQ(relgetC("two", table, db, item, column, type, access), 0);
  EXPECT_STREQ(type, "LINEAR");
  EXPECT_STREQ(access, "RO");
}

TEST_F(RelateEnvironmentTest, TheHandOverRoundTripsBothEnvironments) {
  ASSERT_EQ(define("ONE", keys), 0);
  // The database name has 20 characters, more than the 16 a relate file holds, so the hand-over is
  // shown to carry it uncut.
  place("EXT", "A_DATABASE_OF_TWENTY", "RO", "ID > 4");
  relsnd_();
  EXPECT_EQ(qt::stream_records().size(), 3u + 7u);
  relini_();
  qt::rewind_stream();
  // Unlike restoring from a file, receiving keeps EXT although no provider could test it.
  relrcv_();
  EXPECT_EQ(count(), 2);
  const Def ext = get("EXT");
  EXPECT_EQ(ext.database, "A_DATABASE_OF_TWENTY");
  EXPECT_EQ(ext.where, "ID > 4");
  EXPECT_EQ(ext.zx1, 1);
  EXPECT_EQ(ext.zx2, 2);
  EXPECT_EQ(get("ONE").table, keys);
}

TEST_F(RelateEnvironmentTest, ADamagedHandOverIsFatalAndStoresNothing) {
  ASSERT_EQ(define("ONE", keys), 0);
  ASSERT_EQ(define("TWO", keys), 0);
  relsnd_();
  const std::vector<qt::StreamRecord> records = qt::take_stream();
  struct Case {
    std::vector<qt::StreamRecord> stream;
    const char *message;
  };
  // Keeps only the first two records, so the stream starts properly and then ends too early. That
  // gives a different message from a stream with a bad count or with nothing in it.
  std::vector<qt::StreamRecord> truncated(records.begin(), records.begin() + 2);
  std::vector<qt::StreamRecord> too_many = records;
  // The first value of the first record is the relate count. 501 is one above the limit, and -1
  // below covers the other end.
  too_many[0][0] = 501;
  std::vector<qt::StreamRecord> negative = records;
  negative[0][0] = -1;
  const Case cases[] = {{truncated, "Error while restoring Relate Environment"},
                        {too_many, "Unable to restore Relate Environment."},
                        {negative, "Unable to restore Relate Environment."},
                        {{}, "Unable to restore Relate Environment."}};
  relini_();
  // Defined after the stream was taken, so STAYS is in none of the streams. Finding it alone after
  // each attempt shows that the environment was neither emptied nor partly filled.
  ASSERT_EQ(define("STAYS", keys), 0);
  for (const Case &c : cases) {
    qt::clear_messages();
    qt::load_stream(c.stream);
    relrcv_();
    EXPECT_TRUE(said(c.message)) << c.message;
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(get("STAYS").status, 0);
  }
}

}  // namespace
