// Transfers between TAVO and a DBMS against a scripted provider that keeps
// what it is given in memory: every item and record reaches the provider's
// hooks, every result column and row becomes an item and a record, each
// failure of the provider gives its message and status, nothing looks
// done without a provider, and the three dialogues parse scripted and
// random input within the caller's arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "dbi/transfers/typed_table.hpp"
#include "qxbase/startup.h"
#include "qxbase/testing_io.hpp"
#include "qxfeat/dbi.h"
#include "qxfeat/frame.h"
#include "qxfeat/slots.h"
#include "tabledb/channels.hpp"
#include "tabledb/tables/tables_fixture.hpp"

namespace {

using namespace tables_test;
namespace qt = qxb::testing;
using typed_table::Row;
using typed_table::Value;

// Caller strings come as a pointer and a length, with no terminator to rely on, so the length has
// to travel with the pointer. The hooks below compare and store only the trimmed text.
std::string field(const void *p, size_t n) {
  return std::string(qxb::trim_field(static_cast<const char *>(p), n));
}
int32_t word(const void *p) { return *static_cast<const int32_t *>(p); }
// The hooks get their outputs through the same read-only argument type as their inputs, so the
// const has to be cast away before a result can be written.
void set(const void *p, int32_t v) { *const_cast<int32_t *>(static_cast<const int32_t *>(p)) = v; }

// ---- the scripted provider ------------------------------------------------------------

struct Column {
  // One column as ir2 received it. The numbers are stored as passed, so a test can tell decimals
  // of -1 from 0.
  std::string name, type, options;
  int32_t item_type = 0, width = 0, decimals = 0;
};
// One column the provider offers. Counted from 0, desc holds the width at 1, the type at 2, the
// decimals at 3 and the output width at 4; rim hands out all five words.
struct ResultColumn {
  std::string name;
  std::array<int32_t, 5> desc;  // word 1 unused
};

// State shared by all the hooks. Tests script it before a call and read it afterwards, and
// assigning a fresh Fake{} clears both the script and the records.
struct Fake {
  // What the transfers to the DBMS handed over.
  std::string table, table_options, dropped;
  std::vector<Column> columns;
  std::vector<Row> rows;
  // The row being put together: ire appends one value at a time, then irp moves the whole row to
  // rows and empties this.
  Row building;
  bool created = false, finished = false;
  // What a transfer from the DBMS reads.
  std::vector<ResultColumn> result;
  std::vector<Row> result_rows;
  std::vector<std::string> statements;
  std::map<int32_t, std::string> mapping_options;
  // Rows handed out so far, which also makes fetched - 1 the index of the current row.
  std::size_t fetched = 0;
  int ended = 0;
  // The hook that fails, and its status.
  std::string fail;
  int32_t fail_status = -5;
  // With the default 0 no fetch fails, because rix compares it with fetched + 1, which is at least
  // 1.
  std::size_t fail_row = 0;  // fetch: the row that fails (from 1)

  // Gives fail_status for the step named in fail and 0 for the others. A test that sets fail to
  // "insert" thus gets -5 from irp while create, open and finish still succeed.
  int32_t status_of(const std::string &step) const { return fail == step ? fail_status : 0; }
};
// Global because the hooks are plain functions called through slots and have no argument that
// could carry a test object.
Fake fake;

// Starts a new table definition, so columns left by an earlier create are dropped before ir2 adds
// the new ones. Rows are not cleared here.
int32_t ir1(qxf_hook_arg table, qxf_hook_arg status, size_t len) {
  fake.table = field(table, len);
  fake.columns.clear();
  set(status, 0);
  return 0;
}
// The lengths of the four strings follow all other arguments, in the order item, column, type,
// options. Mixing them up would cut one string at another's width.
int32_t ir2(qxf_hook_arg item, qxf_hook_arg type, qxf_hook_arg width, qxf_hook_arg decimals,
            qxf_hook_arg column, qxf_hook_arg ctype, qxf_hook_arg options, size_t il, size_t cl,
            size_t tl, size_t ol) {
  Column c;
  c.name = field(column, cl);
  // A blank column name means that the column takes the item's name, which is how columns without
  // alternate names still get one.
  if (c.name.empty()) c.name = field(item, il);
  c.type = field(ctype, tl);
  c.options = field(options, ol);
  c.item_type = word(type);
  c.width = word(width);
  c.decimals = word(decimals);
  fake.columns.push_back(c);
  return 0;
}
// Kept at full width with its padding, unlike the other strings, so a test has to trim it before
// comparing.
int32_t ir3(qxf_hook_arg options, size_t len) {
  fake.table_options = std::string(static_cast<const char *>(options), len);
  return 0;
}
int32_t irc(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg status, size_t, size_t) {
  set(status, fake.status_of("create"));
  fake.created = fake.fail != "create";
  return 0;
}
// The handle 7 is arbitrary but must come back unchanged in ire, which checks it. It is set even
// when the open is scripted to fail.
int32_t iri(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg handle, qxf_hook_arg status, size_t, size_t) {
  set(handle, 7);
  set(status, fake.status_of("open"));
  return 0;
}
// Takes one value of the row under construction. Positions count from 1 and must arrive in order:
// with two values already in building, the next position has to be 3.
int32_t ire(qxf_hook_arg handle, qxf_hook_arg position, qxf_hook_arg desc, qxf_hook_arg number,
            qxf_hook_arg text, size_t len) {
  EXPECT_EQ(word(handle), 7);
  EXPECT_EQ(word(position), static_cast<int32_t>(fake.building.size()) + 1);
  Value v{*static_cast<const double *>(number), ""};
  // Only type 2 carries text. For other types the text stays empty, so that the collected rows
  // compare equal to the sample rows.
  if (static_cast<const int32_t *>(desc)[2] == 2) v.text = field(text, len);
  fake.building.push_back(v);
  return 0;
}
// The row is recorded before the status is given, so a row whose insert is scripted to fail still
// shows up in rows.
int32_t irp(qxf_hook_arg, qxf_hook_arg status) {
  fake.rows.push_back(fake.building);
  fake.building.clear();
  set(status, fake.status_of("insert"));
  return 0;
}
int32_t irf(qxf_hook_arg, qxf_hook_arg status) {
  set(status, fake.status_of("finish"));
  fake.finished = true;
  return 0;
}
// Records only which table was dropped. The failure tests use it to see whether a half-made table
// was given up.
int32_t ird(qxf_hook_arg, qxf_hook_arg table, qxf_hook_arg, qxf_hook_arg, size_t, size_t tl) {
  fake.dropped = field(table, tl);
  return 0;
}
// The statement is recorded before the scripted failure is looked at, so a test can also read the
// text of a statement that failed. On failure count and handle are left untouched and the status
// is -1, not fail_status.
int32_t rii(qxf_hook_arg, qxf_hook_arg statement, qxf_hook_arg count, qxf_hook_arg handle,
            qxf_hook_arg status, size_t, size_t sl) {
  fake.statements.push_back(field(statement, sl));
  if (fake.fail == "execute") {
    set(status, -1);
    return 0;
  }
  set(count, static_cast<int32_t>(fake.result.size()));
  set(handle, 3);
  set(status, 0);
  return 0;
}
// Describes one result column. The index counts from 0, and at() throws if the caller asks past
// the count that rii reported.
int32_t rim(qxf_hook_arg, qxf_hook_arg index, qxf_hook_arg name, qxf_hook_arg desc, size_t len) {
  const ResultColumn &c = fake.result.at(static_cast<std::size_t>(word(index)));
  qxb::put_field(const_cast<char *>(static_cast<const char *>(name)), len, c.name);
  std::copy(c.desc.begin(), c.desc.end(), const_cast<int32_t *>(static_cast<const int32_t *>(desc)));
  return 0;
}
int32_t smi(qxf_hook_arg, qxf_hook_arg index, qxf_hook_arg, qxf_hook_arg options, qxf_hook_arg,
            size_t len) {
  const std::string o = field(options, len);
  // Only columns that were given options are kept, under the index as passed, so a missing key
  // means that the mapping gave none.
  if (!o.empty()) fake.mapping_options[word(index)] = o;
  return 0;
}
// Moves to the next row. The scripted failure is tested first: with fail_row 2 the first call
// makes fetched 1 and succeeds, and the second finds 1 + 1 == 2 and gives -1.
int32_t rix(qxf_hook_arg, qxf_hook_arg status) {
  if (fake.fail == "fetch" && fake.fetched + 1 == fake.fail_row) {
    set(status, -1);
    return 0;
  }
  // Status 100 is the usual SQL code for no more rows. It ends the fetching without being an
  // error, and an empty result gives it on the first call.
  if (fake.fetched == fake.result_rows.size()) {
    set(status, 100);
    return 0;
  }
  ++fake.fetched;
  set(status, 0);
  return 0;
}
int32_t rid(qxf_hook_arg, qxf_hook_arg index, qxf_hook_arg, qxf_hook_arg number, qxf_hook_arg text,
            size_t len) {
  // Reads from the row that rix last moved to, so it needs at least one successful fetch; before
  // that, fetched - 1 would wrap around and at() would throw.
  const Value &v = fake.result_rows.at(fake.fetched - 1).at(static_cast<std::size_t>(word(index)));
  *const_cast<double *>(static_cast<const double *>(number)) = v.number;
  qxb::put_field(const_cast<char *>(static_cast<const char *>(text)), len, v.text);
  return 0;
}
// Counts rather than flags, so that a result closed twice is noticed as well as one left open.
int32_t rie(qxf_hook_arg) {
  ++fake.ended;
  return 0;
}

// The order must match the routines array in serve(), which pairs slot and routine by position.
// TearDown uses the same list to empty the slots again.
constexpr std::array<int32_t, 15> kSlots = {
    QXF_SLOT_IDBIR1, QXF_SLOT_IDBIR2, QXF_SLOT_IDBIR3, QXF_SLOT_IDBIRC, QXF_SLOT_IDBIRI,
    QXF_SLOT_IDBIRE, QXF_SLOT_IDBIRP, QXF_SLOT_IDBIRF, QXF_SLOT_IDBIRD, QXF_SLOT_IDBRII,
    QXF_SLOT_IDBRIM, QXF_SLOT_IDBSMI, QXF_SLOT_IDBRIX, QXF_SLOT_IDBRID, QXF_SLOT_IDBRIE};

// Installs the scripted provider. A test that leaves this call out runs with these slots empty,
// which is how the case without a provider is made.
void serve() {
  const std::array<void *, 15> routines = {
      reinterpret_cast<void *>(&ir1), reinterpret_cast<void *>(&ir2),
      reinterpret_cast<void *>(&ir3), reinterpret_cast<void *>(&irc),
      reinterpret_cast<void *>(&iri), reinterpret_cast<void *>(&ire),
      reinterpret_cast<void *>(&irp), reinterpret_cast<void *>(&irf),
      reinterpret_cast<void *>(&ird), reinterpret_cast<void *>(&rii),
      reinterpret_cast<void *>(&rim), reinterpret_cast<void *>(&smi),
      reinterpret_cast<void *>(&rix), reinterpret_cast<void *>(&rid),
      reinterpret_cast<void *>(&rie)};
  for (std::size_t i = 0; i < kSlots.size(); ++i)
    CALL_SetCall(FEAT_Call(), kSlots[i], routines[i]);
}

// ---- the fixture ---------------------------------------------------------------------------

class DbmsTransferTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    // The provider state is global, so records or a scripted failure of the previous test would
    // otherwise carry over.
    fake = Fake{};
  }
  void TearDown() override {
    // Emptying the slots keeps the provider from staying installed for the next test, which may
    // depend on there being none.
    for (int32_t slot : kSlots) CALL_SetCall(FEAT_Call(), slot, nullptr);
    qt::set_input_lines({});
    TablesTest::TearDown();
  }
  std::string path(std::string_view table) const { return tavo + "!vek!" + std::string(table); }

  // Runs the transfer to the DBMS with its arguments as length-counted fields, the lengths passed
  // last in the order of the strings. Mode 1 asks for the column mapping dialogue, so input lines
  // must be set before the call.
  int32_t to_dbms(std::string_view table, std::string_view dbms, int32_t mode = 0,
                  std::string_view database = "SQL", std::string_view options = "") {
    Field<32> db(database);
    Path t(path(table));
    Field<64> d(dbms);
    Field<80> o(options);
    // No test expects 99, so a status that the routine never wrote makes the check fail. The other
    // helpers start the same way.
    int32_t st = 99;
    rdbitr_(db.data, t.data, d.data, &mode, o.data, &st, db.size(), t.size(), d.size(), o.size());
    return st;
  }
  // The counterpart of to_dbms. Here it is the target that is expanded to a table path, while
  // source goes through as given, since it may be a name, a quoted statement or the word that
  // starts the statement dialogue.
  int32_t from_dbms(std::string_view source, std::string_view table, int32_t mode = 0,
                    std::string_view database = "SQL") {
    Field<32> db(database);
    Field<300> s(source);
    Path t(path(table));
    int32_t st = 99;
    rdbrti_(db.data, s.data, t.data, &mode, &st, db.size(), s.size(), t.size());
    return st;
  }
  struct Names {
    std::vector<std::string> names;
    int32_t status = 99;
  };
  // Collects the names in an array of maximum entries of width characters, followed by eight guard
  // characters: 3 names of 16 make 56 bytes, the last 8 of which must still be '@'. A negative
  // maximum counts as 0 for the size.
  Names names_of(std::string_view table, std::string_view target, int32_t maximum = 50,
                 std::string_view database = "TAVO", std::size_t width = 32) {
    Field<32> db(database);
    // Only the exact spelling "TAVO" turns the name into a table path; for other databases it is
    // passed on as written. An empty target is passed as blank, meaning that no table is wanted.
    Path t(database == "TAVO" ? path(table) : std::string(table));
    Path g(target.empty() ? std::string() : path(target));
    std::string out(static_cast<std::size_t>(std::max(maximum, 0)) * width + 8, '@');
    int32_t count = -1;
    Names r;
    rdbcpy_(db.data, t.data, g.data, &maximum, out.data(), &count, &r.status, db.size(), t.size(),
            g.size(), width);
    EXPECT_EQ(out.substr(out.size() - 8), "@@@@@@@@");  // nothing past the names
    for (int32_t i = 0; i < count; ++i) r.names.push_back(qxtest::trim(out.substr(i * width, width)));
    return r;
  }
  // Looks for the whole text among the messages gathered so far. Older messages count too, so
  // tests that repeat a call clear them first, or a text from the previous round would satisfy the
  // check.
  static bool said(std::string_view text) {
    for (const auto &m : qt::messages())
      if (m.text == text) return true;
    return false;
  }
  // Table channels in use: every transfer closes what it opened.
  static int open_channels() {
    int n = 0;
    for (const auto &c : qxf::tav::engine().channels) n += c.is_free() ? 0 : 1;
    return n;
  }
  // Offers the sample items as result columns. Decimals of -1 are sent as 0, and
  // AResultBecomesATableOfEqualValues checks that the transfer turns them back into the stored
  // form.
  static std::vector<ResultColumn> typed_result() {
    std::vector<ResultColumn> r;
    for (const auto &d : typed_table::items())
      r.push_back({d.name, {0, d.width, d.type, d.decimals == -1 ? 0 : d.decimals, d.output_width}});
    return r;
  }
};

// ---- TAVO to a DBMS --------------------------------------------------------------------

TEST_F(DbmsTransferTest, TheDatabaseTavoCopiesTheTableAndNeverCallsTheProvider) {
  // The provider is installed on purpose: the empty records at the end prove that it was left out,
  // not that it was absent. The database name is accepted in any of three spellings.
  serve();
  typed_table::make(tavo, "SRC", typed_table::sample_rows());
  EXPECT_EQ(to_dbms("SRC", path("COPY1"), 0, "tavo"), 0);
  EXPECT_EQ(from_dbms(path("SRC"), "COPY2", 0, "Tavo"), 0);
  for (const char *t : {"COPY1", "COPY2"})
    EXPECT_EQ(typed_table::read(tavo, t).rows, typed_table::sample_rows()) << t;
  // COPY1 exists from the first call, so this copy is refused with -2 rather than written over.
  EXPECT_EQ(to_dbms("SRC", path("COPY1"), 0, "TAVO"), -2);
  EXPECT_TRUE(said("** " + path("COPY1") + " Already Exists **"));
  EXPECT_TRUE(fake.table.empty());
  EXPECT_TRUE(fake.statements.empty());
}

TEST_F(DbmsTransferTest, WithoutAProviderNothingIsReportedAsCreated) {
  typed_table::make(tavo, "SRC", typed_table::sample_rows());
  EXPECT_EQ(to_dbms("SRC", "t"), -1);
  EXPECT_TRUE(said("Unable to create table t."));
  EXPECT_FALSE(said("Columns: 8, Rows: 3"));

  Field<32> db("SQL"), t("t");
  std::string names = qxtest::pad("A", 16), alternates(16, ' ');
  // A single item without decimals is enough here, since the call has to fail before any
  // definition could matter.
  const std::array<int32_t, 5> d{1, 4, 5, -1, 4};
  const int32_t one = 1;
  int32_t st = 99;
  rdbcre_(db.data, t.data, &one, names.data(), alternates.data(), d.data(), &st, db.size(),
          t.size(), 16, 16);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(said("Unable to create DBMS table t"));

  EXPECT_EQ(from_dbms("parcels", "OUT"), -4);
  EXPECT_TRUE(said("Zero accessible columns in result set."));
  EXPECT_EQ(exists("OUT"), 0);
  // Asking for names without a provider is no error: the status is 0 and the list is empty,
  // whereas the transfers above fail with -1 and -4.
  const Names n = names_of("parcels", "", 10, "SQL");
  EXPECT_EQ(n.status, 0);
  EXPECT_TRUE(n.names.empty());
}

TEST_F(DbmsTransferTest, EveryItemAndRecordReachesTheProvider) {
  serve();
  typed_table::make(tavo, "SRC", typed_table::sample_rows());
  EXPECT_EQ(to_dbms("SRC", "dest", 0, "SQL", "WITHOUT ROWID"), 0);
  EXPECT_EQ(fake.table, "dest");
  EXPECT_EQ(qxtest::trim(fake.table_options), "WITHOUT ROWID");
  ASSERT_EQ(fake.columns.size(), typed_table::items().size());
  for (std::size_t i = 0; i < fake.columns.size(); ++i) {
    const auto &d = typed_table::items()[i];
    EXPECT_EQ(fake.columns[i].name, d.name);
    EXPECT_EQ(fake.columns[i].item_type, d.type);
    EXPECT_EQ(fake.columns[i].width, d.width);
    EXPECT_EQ(fake.columns[i].decimals, d.decimals);  // as stored, -1 for none
    EXPECT_EQ(fake.columns[i].type, "");
    EXPECT_EQ(fake.columns[i].options, "");
  }
  // Compares every row at once, including its order, as irp collected them.
  EXPECT_EQ(fake.rows, typed_table::sample_rows());
  EXPECT_TRUE(fake.finished);
  EXPECT_TRUE(said("TAVO table " + path("SRC") + " copied to DBMS table dest"));
  EXPECT_TRUE(said("Columns: 8, Rows: 3"));
}

TEST_F(DbmsTransferTest, TheColumnMappingShapesTheColumns) {
  serve();
  typed_table::make(tavo, "SRC", {});
  // Each line gives item, column, type and then free options, with # keeping the default. The
  // options run to the end of the line, so the comma in 'a, b' stays inside them. The second line
  // for count replaces the first, which is why cnt must not appear.
  qt::set_input_lines({"elev height float not null", "name # # default 'a, b'",
                       "count cnt", "count cnt2 integer check(cnt2>0)", "END"});
  EXPECT_EQ(to_dbms("SRC", "dest", 1), 0);
  std::map<std::string, Column> by_name;
  for (const Column &c : fake.columns) by_name[c.name] = c;
  EXPECT_EQ(by_name["height"].type, "FLOAT");
  EXPECT_EQ(by_name["height"].options, "not null");
  // With # for the column the item's own name is used, in upper case. A column name that was
  // typed, such as height, keeps its case, while typed column types come out in upper case.
  EXPECT_EQ(by_name["NAME"].type, "");
  EXPECT_EQ(by_name["NAME"].options, "default 'a, b'");
  EXPECT_EQ(by_name["cnt2"].type, "INTEGER");
  EXPECT_EQ(by_name["cnt2"].options, "check(cnt2>0)");
  EXPECT_EQ(by_name.count("cnt"), 0u);
  EXPECT_TRUE(said("Columns: 8, Rows: 0"));
  // A declined mapping ends the transfer before the provider hears of it.
  fake = Fake{};
  // An empty line leaves the dialogue without END, so it asks. The answers are yes and then no,
  // and the second one declines the mapping.
  qt::set_input_lines({""});
  qt::set_yesno_answers({true, false});
  EXPECT_EQ(to_dbms("SRC", "other", 1), -1);
  EXPECT_TRUE(fake.table.empty());
}

TEST_F(DbmsTransferTest, EachProviderFailureHasItsMessageAndStatus) {
  serve();
  typed_table::make(tavo, "SRC", typed_table::sample_rows());
  struct Case {
    const char *fail, *message;
    bool dropped;
  };
  // Once the table has been created, a later failure has to drop it again. When the create itself
  // fails there is nothing to drop, so dropped stays empty.
  for (const Case &c : std::vector<Case>{{"create", "Unable to create table dest.", false},
                                         {"open", "Unable to open DBMS table dest", true},
                                         {"insert", "Unable to insert row into table", true},
                                         {"finish", "Unable to insert value into table", true}}) {
    fake = Fake{};
    fake.fail = c.fail;
    qt::clear_messages();
    // The provider's own status, -5, must come back unchanged instead of being replaced by a
    // general one.
    EXPECT_EQ(to_dbms("SRC", "dest"), -5) << c.fail;
    EXPECT_TRUE(said(c.message)) << c.fail;
    EXPECT_EQ(fake.dropped, c.dropped ? "dest" : "") << c.fail;
    EXPECT_FALSE(said("Columns: 8, Rows: 3")) << c.fail;
    EXPECT_EQ(open_channels(), 0) << c.fail;
  }
  qt::clear_messages();
  EXPECT_EQ(to_dbms("NOSUCH", "dest"), -1);
  EXPECT_TRUE(said("Unable to open TAVO file " + path("NOSUCH")));
}

TEST_F(DbmsTransferTest, AnUnsupportedItemTypeFailsBeforeAnythingIsCreated) {
  serve();
  // Type 7 is the unsupported one. It stands second, so the check has to look past a good first
  // item before anything is created.
  std::vector<typed_table::ItemDef> defs = {{"A", 5, 4, 4, -1}, {"ODD", 7, 4, 4, -1}};
  typed_table::make(tavo, "ODD", {}, defs);
  EXPECT_EQ(to_dbms("ODD", "dest"), -1);
  EXPECT_TRUE(said("Item ODD in TAVO table " + path("ODD") + " is an unsupported item type."));
  EXPECT_FALSE(fake.created);
}

TEST_F(DbmsTransferTest, MoreThan255ItemsAreCutWithAWarning) {
  serve();
  std::vector<typed_table::ItemDef> defs;
  std::vector<std::string> names;
  for (int i = 0; i < 260; ++i) names.push_back("I" + std::to_string(i));
  // The pointers are taken only after all names are stored. Adding to the vector later could move
  // the strings and leave earlier c_str() pointers dangling.
  for (const auto &n : names) defs.push_back({n.c_str(), 5, 2, 4, -1});
  typed_table::make(tavo, "WIDE", {}, defs);
  EXPECT_EQ(to_dbms("WIDE", "dest"), 0);
  EXPECT_EQ(fake.columns.size(), 255u);
  bool warned = false;
  // The severity is checked with the text, because the cut is a warning and the transfer still
  // ends with status 0.
  for (const auto &m : qt::messages())
    warned = warned || (m.text == "Only converting the first 255 fields." && m.severity == 2);
  EXPECT_TRUE(warned);
}

// ---- rdbcre_ ---------------------------------------------------------------------------

TEST_F(DbmsTransferTest, CreateDefinesAnEmptyTableOnEitherSide) {
  serve();
  Field<32> tavo_db("tavo"), sql_db("SQL");
  Path t(path("EMPTY"));
  // The third name repeats the first. Calls that pass two ignore it, and those that pass three
  // meet the duplicate.
  const std::string names = qxtest::pad("A", 20) + qxtest::pad("B", 20) + qxtest::pad("A", 20);
  const std::string alternates = qxtest::pad("ALPHA", 20) + qxtest::pad("", 40);
  // Five words for each item, the first being its start position: 1, then 1 + 4 = 5, then 5 + 10 =
  // 15. The others are width, type, decimals and output width.
  const std::array<int32_t, 15> d{1, 4, 5, -1, 6, 5, 10, 4, -1, 10, 15, 8, 6, 2, 12};
  int32_t two = 2, three = 3, st = 99;
  rdbcre_(tavo_db.data, t.data, &two, names.data(), alternates.data(), d.data(), &st,
          tavo_db.size(), t.size(), 20, 20);
  ASSERT_EQ(st, 0);
  const auto c = typed_table::read(tavo, "EMPTY");
  EXPECT_EQ(c.names, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(c.rows.empty());
  // The first item must also be found under its alternate name. If the read failed, channel 0 is
  // used, so that the lookup fails instead of the test going on with a table that is not there.
  EXPECT_EQ(lookup(c.status == 0 ? open("EMPTY", 1).channel : 0, "ALPHA").kind, 1);
  // Again: the table exists.
  rdbcre_(tavo_db.data, t.data, &two, names.data(), alternates.data(), d.data(), &st,
          tavo_db.size(), t.size(), 20, 20);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(said("Unable to create TAVO file " + path("EMPTY")));
  // The failed second create must leave the existing table alone. Only a table that the call
  // itself made is erased, as in the duplicate case below.
  EXPECT_EQ(exists("EMPTY"), 1);
  // A name twice: the new table is erased.
  Path t2(path("TWICE"));
  rdbcre_(tavo_db.data, t2.data, &three, names.data(), alternates.data(), d.data(), &st,
          tavo_db.size(), t2.size(), 20, 20);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(said("Unable to add item to TAVO file " + path("TWICE")));
  EXPECT_EQ(exists("TWICE"), 0);
  // A DBMS table: decimals -1 go as 0, columns without names or types.
  Field<16> dt("dest");
  rdbcre_(sql_db.data, dt.data, &three, names.data(), alternates.data(), d.data(), &st,
          sql_db.size(), dt.size(), 20, 20);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(fake.columns.size(), 3u);
  // The -1 arrives as 0 here, whereas a transfer by to_dbms hands the stored -1 on. Decimals that
  // are set, such as 2, pass unchanged.
  EXPECT_EQ(fake.columns[0].decimals, 0);
  EXPECT_EQ(fake.columns[2].decimals, 2);
  EXPECT_EQ(fake.columns[1].name, "B");
  EXPECT_EQ(fake.columns[1].type, "");
}

// ---- a DBMS to TAVO --------------------------------------------------------------------

TEST_F(DbmsTransferTest, TheSourceArgumentGivesTheStatement) {
  serve();
  struct Case {
    const char *source, *statement;  // nullptr: refused before the provider
  };
  // A plain name, with at most one dot, is completed to a select. Text with blanks is taken as a
  // statement, and quoted text is used without its quotes and without what follows them. The last
  // four are no valid names and are refused, though the message still shows the select they would
  // have made.
  for (const Case &c : std::vector<Case>{
           {"parcels", "select * from parcels"},
           {"gis.parcels", "select * from gis.parcels"},
           {"Road_$1#", "select * from Road_$1#"},
           {"'select a from b'", "select a from b"},
           {"select a, b from c where a > 1", "select a, b from c where a > 1"},
           {"\"select a from b\" x", "select a from b"},
           {"parcels;drop", nullptr},
           {"a.b.c", nullptr},
           {"a-b", nullptr},
           {".a", nullptr}}) {
    fake = Fake{};
    qt::clear_messages();
    // The result has no columns in this test, so accepted and refused sources both end in -4. The
    // statements and the messages tell them apart.
    EXPECT_EQ(from_dbms(c.source, "OUT"), -4) << c.source;  // no columns
    if (c.statement != nullptr) {
      ASSERT_EQ(fake.statements.size(), 1u) << c.source;
      EXPECT_EQ(fake.statements[0], c.statement);
      EXPECT_TRUE(said("Zero accessible columns in result set.")) << c.source;
      EXPECT_EQ(fake.ended, 1) << c.source;
    } else {
      EXPECT_TRUE(fake.statements.empty()) << c.source;
      EXPECT_TRUE(said("DBMS failed to execute statement: select * from " + std::string(c.source) +
                       "."))
          << c.source;
    }
  }
}

TEST_F(DbmsTransferTest, AResultBecomesATableOfEqualValues) {
  serve();
  fake.result = typed_result();
  fake.result_rows = typed_table::sample_rows();
  EXPECT_EQ(from_dbms("typed", "OUT"), 0);
  const auto c = typed_table::read(tavo, "OUT");
  ASSERT_EQ(c.status, 0);
  // The values have passed through item encoding and back, so equality here covers both the number
  // and the text of each value.
  EXPECT_EQ(c.rows, typed_table::sample_rows());
  ASSERT_EQ(c.descs.size(), typed_table::items().size());
  for (std::size_t i = 0; i < c.descs.size(); ++i) {
    const auto &d = typed_table::items()[i];
    EXPECT_EQ(c.names[i], d.name);
    EXPECT_EQ(c.descs[i][2], d.type) << d.name;
    EXPECT_EQ(c.descs[i][1], d.width) << d.name;
    EXPECT_EQ(c.descs[i][3], d.decimals) << d.name;
  }
  EXPECT_TRUE(said("DBMS table copied to TAVO table " + path("OUT")));
  EXPECT_TRUE(said("Items: 8, Records: 3"));
  EXPECT_EQ(fake.ended, 1);
}

TEST_F(DbmsTransferTest, ColumnNamesAndDecimalsBecomeItemDefinitions) {
  serve();
  fake.result = {{"Elevation_Meters_Above_Sea", {0, 8, 4, 0, 8}},  // N, no decimals
                 {"f", {0, 8, 6, 0, 12}}};
  fake.result_rows = {{{12, ""}, {2.5, ""}}};
  EXPECT_EQ(from_dbms("t", "OUT"), 0);
  const auto c = typed_table::read(tavo, "OUT");
  // Names are put in upper case and cut to 16 characters, which leaves ELEVATION_METERS.
  EXPECT_EQ(c.names, (std::vector<std::string>{"ELEVATION_METERS", "F"}));
  EXPECT_EQ(c.descs[0][3], 0);
  EXPECT_EQ(c.descs[1][3], 0);
  // Although f has 0 decimals, its 2.5 comes back whole: the decimals describe the item and do not
  // round the stored value.
  EXPECT_EQ(c.rows, (std::vector<Row>{{{12, ""}, {2.5, ""}}}));
}

TEST_F(DbmsTransferTest, MoreThan255ColumnsAreCut) {
  serve();
  for (int i = 0; i < 300; ++i) fake.result.push_back({"c" + std::to_string(i), {0, 2, 5, 0, 6}});
  EXPECT_EQ(from_dbms("wide", "OUT"), 0);
  EXPECT_TRUE(said("Too many columns in result set.  Converting only the first 255 columns"));
  EXPECT_EQ(typed_table::read(tavo, "OUT").names.size(), 255u);
}

TEST_F(DbmsTransferTest, FailuresFromADbmsLeaveNoNewTableAndKeepOldOnes) {
  serve();
  fake.result = typed_result();
  fake.result_rows = typed_table::sample_rows();
  // One record is enough to show that the old table is neither replaced nor added to. Nothing may
  // be fetched either.
  typed_table::make(tavo, "OLD", {typed_table::sample_rows()[0]});
  EXPECT_EQ(from_dbms("typed", "OLD"), -4);
  EXPECT_TRUE(said("TAVO file " + path("OLD") + " already exists"));
  EXPECT_EQ(fake.fetched, 0u);
  EXPECT_EQ(typed_table::read(tavo, "OLD").rows.size(), 1u);

  struct Case {
    const char *fail;
    std::size_t row;
    std::string message;
  };
  std::vector<Row> too_wide = typed_table::sample_rows();
  // Ten digits cannot fit a width of 6. The value sits in the second row and third column, which
  // the expected message names as row# 2 and COUNT.
  too_wide[1][2].number = 1e9;  // does not fit I 6
  for (const Case &c : std::vector<Case>{
           {"fetch", 2, "DBMS fetch failed"},
           {"encode", 0, "TAVO encode failed on table " + path("NEW") + " for column COUNT in row# 2"},
           {"execute", 0, "DBMS failed to execute statement: select * from typed."}}) {
    fake = Fake{};
    fake.result = typed_result();
    fake.result_rows = c.fail == std::string("encode") ? too_wide : typed_table::sample_rows();
    fake.fail = c.fail;
    fake.fail_row = c.row;
    qt::clear_messages();
    EXPECT_EQ(from_dbms("typed", "NEW"), -4) << c.fail;
    EXPECT_TRUE(said(c.message)) << c.fail;
    EXPECT_EQ(exists("NEW"), 0) << c.fail;
    EXPECT_EQ(open_channels(), 0) << c.fail;
    // A failed execute comes before any table or open result exists, so there is nothing to report
    // as not created and nothing to close.
    if (c.fail != std::string("execute")) {
      EXPECT_TRUE(said("TAVO table " + path("NEW") + " not created")) << c.fail;
      EXPECT_EQ(fake.ended, 1) << c.fail;
    }
  }
  // Two columns that make the same item name.
  fake = Fake{};
  // Both names differ only after the sixteenth character and in case, so both become
  // SAME_NAME_LONGER and the second cannot be added.
  fake.result = {{"Same_Name_Longer_A", {0, 4, 5, 0, 4}}, {"same_name_longer_b", {0, 4, 5, 0, 4}}};
  EXPECT_EQ(from_dbms("t", "NEW"), -4);
  EXPECT_TRUE(said("Unable to add item SAME_NAME_LONGER to TAVO file " + path("NEW")));
  EXPECT_EQ(exists("NEW"), 0);
}

TEST_F(DbmsTransferTest, TheItemMappingAndTheStatementDialogueShapeTheTable) {
  serve();
  fake.result = typed_result();
  fake.result_rows = typed_table::sample_rows();
  // Two dialogues read these lines in turn. The statement takes the first three, up to end, and
  // the item mapping takes the rest, so the order cannot be changed.
  qt::set_input_lines({"select *", "from typed", "end", "elev height 14 16 N 2",
                       "code # # # # # BLOBLOC/images/a b", "small # # # # # size 4000", "END"});
  EXPECT_EQ(from_dbms("Select", "OUT", 1), 0);
  ASSERT_EQ(fake.statements.size(), 1u);
  EXPECT_EQ(fake.statements[0], "select * from typed");
  const auto c = typed_table::read(tavo, "OUT");
  ASSERT_EQ(c.names.size(), 8u);
  EXPECT_EQ(c.names[6], "HEIGHT");
  EXPECT_EQ(c.descs[6][2], 4);
  EXPECT_EQ(c.descs[6][1], 14);
  EXPECT_EQ(c.descs[6][3], 2);
  EXPECT_EQ(c.descs[6][4], 16);
  // The item was redefined from its original form, yet the value is unchanged, because -17.25 fits
  // in 2 decimals and a width of 14.
  EXPECT_DOUBLE_EQ(c.rows[0][6].number, -17.25);
  EXPECT_EQ(fake.mapping_options[4], "BLOBLOC/images/a b");
  // The form "size 4000" is rewritten to BLOBL 4000 before the provider sees it, while the BLOBLOC
  // option above goes through as typed, blanks included.
  EXPECT_EQ(fake.mapping_options[5], "BLOBL 4000");
  // A declined statement ends the transfer with -1.
  fake.statements.clear();
  // The lines end without end, so the dialogue asks, and the second answer declines. The result is
  // -1, where failures after the dialogue give -4.
  qt::set_input_lines({"select 1"});
  qt::set_yesno_answers({true, false});
  EXPECT_EQ(from_dbms("SELECT", "OUT2"), -1);
  EXPECT_TRUE(fake.statements.empty());
}

// ---- rdbcpy_ ---------------------------------------------------------------------------

TEST_F(DbmsTransferTest, NamesOfATableAndItsItemsGivenToATarget) {
  serve();
  typed_table::make(tavo, "SRC", typed_table::sample_rows());
  // The maximum is lower than the 8 items, so the first three are given and the status is still 0.
  Names n = names_of("SRC", "", 3, "TAVO", 16);
  EXPECT_EQ(n.status, 0);
  EXPECT_EQ(n.names, (std::vector<std::string>{"SEEN", "NAME", "COUNT"}));
  EXPECT_EQ(open_channels(), 0);

  n = names_of("SRC", "NEW");
  EXPECT_EQ(n.names.size(), 8u);
  auto c = typed_table::read(tavo, "NEW");
  EXPECT_EQ(c.names, n.names);
  EXPECT_TRUE(c.rows.empty());
  EXPECT_EQ(c.descs[3][3], 3);

  // An empty existing target gets the items; one holding records is refused.
  typed_table::make(tavo, "EMPTY", {}, {{"OWN", 5, 4, 4, -1}});
  EXPECT_EQ(names_of("SRC", "EMPTY").status, 0);
  // The target keeps its own item and gains the 8 of the source, which makes 9.
  EXPECT_EQ(typed_table::read(tavo, "EMPTY").names.size(), 9u);
  // Source and target are the same table. It holds records, so it is refused as a target and must
  // keep its rows.
  EXPECT_EQ(names_of("SRC", "SRC").status, -1);
  EXPECT_TRUE(said("** Unable to open " + path("SRC") + " **"));
  EXPECT_EQ(typed_table::read(tavo, "SRC").rows, typed_table::sample_rows());

  // A source that does not open gives up the new target.
  qt::clear_messages();
  // The target is made before the source turns out to be missing, so it has to be erased again and
  // both channels given back.
  EXPECT_EQ(names_of("NOSUCH", "NEW2").status, -1);
  EXPECT_TRUE(said("** Unable to open " + path("NOSUCH") + " **"));
  EXPECT_TRUE(said("TAVO table " + path("NEW2") + " not created"));
  EXPECT_EQ(exists("NEW2"), 0);
  EXPECT_EQ(open_channels(), 0);
}

TEST_F(DbmsTransferTest, ColumnNamesOfADbmsTable) {
  serve();
  fake.result = {{"Parcel_Identifier_Number", {0, 12, 2, 0, 12}}, {"area", {0, 10, 4, 2, 10}}};
  Names n = names_of("parcels", "", 5, "SQL");
  EXPECT_EQ(n.status, 0);
  // The names given to the caller keep their case and full length. Only the items of the new table
  // below are put in upper case and cut to 16 characters.
  EXPECT_EQ(n.names, (std::vector<std::string>{"Parcel_Identifier_Number", "area"}));
  EXPECT_EQ(fake.statements.at(0), "select * from parcels");
  EXPECT_EQ(fake.ended, 1);
  n = names_of("parcels", "NEW", 5, "SQL");
  const auto c = typed_table::read(tavo, "NEW");
  EXPECT_EQ(c.names, (std::vector<std::string>{"PARCEL_IDENTIFIE", "AREA"}));
  // A text column has no decimals, so its 0 is stored as -1, while the numeric column keeps its 2.
  EXPECT_EQ(c.descs[0][3], -1);
  EXPECT_EQ(c.descs[1][3], 2);
  // A name that is no identifier never reaches the provider.
  fake.statements.clear();
  n = names_of("parcels where 1=1", "NEW3", 5, "SQL");
  EXPECT_EQ(n.status, -1);
  EXPECT_TRUE(said("DBMS select on table parcels where 1=1 failed"));
  EXPECT_TRUE(fake.statements.empty());
  EXPECT_EQ(exists("NEW3"), 0);
  fake.fail = "execute";
  // A quoted name is allowed here and keeps its quotes inside the select. In from_dbms a quoted
  // source is taken as the statement itself.
  EXPECT_EQ(names_of("\"my table\"", "", 5, "SQL").status, -1);
  EXPECT_EQ(fake.statements.at(0), "select * from \"my table\"");
}

// ---- the dialogues ---------------------------------------------------------------------

// rdbpm1_'s arrays with guard bytes behind each.
struct Pm1 {
  int32_t maximum;
  std::string items, columns, types, options;
  int32_t count = -1;
  // Each array has room for exactly max entries of 16, 32, 32 or 320 characters plus four guards,
  // so a single entry too many changes a guard.
  explicit Pm1(int32_t max)
      : maximum(max),
        items(max * 16 + 4, '@'),
        columns(max * 32 + 4, '@'),
        types(max * 32 + 4, '@'),
        options(max * 320 + 4, '@') {}
  std::string item(int i) const { return qxtest::trim(items.substr(16 * i, 16)); }
  std::string column(int i) const { return qxtest::trim(columns.substr(32 * i, 32)); }
  std::string type(int i) const { return qxtest::trim(types.substr(32 * i, 32)); }
  std::string option(int i) const { return qxtest::trim(options.substr(320 * i, 320)); }
  bool guards_intact() const {
    for (const std::string *s : {&items, &columns, &types, &options})
      if (s->substr(s->size() - 4) != "@@@@") return false;
    return true;
  }
  // Packs the permitted item names into one array of 16-character entries. With an empty list the
  // names are not checked, which the test of the maximum uses to map items a and b freely.
  int32_t run(const std::vector<std::string> &list) {
    std::string l;
    for (const auto &s : list) l += qxtest::pad(s, 16);
    const int32_t n = static_cast<int32_t>(list.size());
    int32_t st = 99;
    rdbpm1_(items.data(), columns.data(), types.data(), options.data(), &count, &maximum,
            l.data(), &n, &st, 16, 32, 32, 320, 16);
    return st;
  }
};

using DbmsDialogueTest = DbmsTransferTest;

TEST_F(DbmsDialogueTest, ColumnMappingLinesFollowTheRules) {
  Pm1 m(4);
  // The second elev line replaces the whole entry, so height and float are gone as well. In
  // "na;me" the semicolon is read as a comma, as the message shows. A name alone gives the usage
  // text, and repeated blanks between fields are skipped.
  qt::set_input_lines({"elev height float not null", "elev # # default 0", "na;me x",
                       "name", "zzz col", "name Label  varchar(20)   collate nocase ", "end"});
  EXPECT_EQ(m.run({"ELEV", "NAME", "NA,ME2"}), 0);
  ASSERT_EQ(m.count, 2);
  EXPECT_EQ(m.item(0), "ELEV");
  EXPECT_EQ(m.column(0), "ELEV");  // the second line replaced the first
  EXPECT_EQ(m.type(0), "");
  EXPECT_EQ(m.option(0), "default 0");
  EXPECT_EQ(m.column(1), "Label");
  EXPECT_EQ(m.type(1), "VARCHAR(20)");
  EXPECT_EQ(m.option(1), "collate nocase");
  EXPECT_TRUE(said("Item NA,ME not found"));
  EXPECT_TRUE(said("Item ZZZ not found"));
  EXPECT_TRUE(said("Usage: <item_name> {column_name} {column_type} {column_options}"));
  EXPECT_TRUE(m.guards_intact());
  const auto &p = qt::prompts();
  // Ending with end must not lead to the question; the dialogue asks it only when the lines stop
  // in another way.
  EXPECT_EQ(std::find(p.begin(), p.end(), "Are you done entering the definitions"), p.end());
}

TEST_F(DbmsDialogueTest, ColumnMappingStopsAtTheMaximumAndAsks) {
  Pm1 m(2);
  // With room for two, "a z" still succeeds because it replaces the entry for a. Only c would be a
  // third and is refused, and the two earlier definitions are kept.
  qt::set_input_lines({"a x", "b y", "a z", "c w"});
  qt::set_yesno_answers({true, true});
  EXPECT_EQ(m.run({}), 0);
  EXPECT_EQ(m.count, 2);
  EXPECT_EQ(m.column(0), "z");
  EXPECT_TRUE(said("Too many column definitions entered"));
  EXPECT_TRUE(m.guards_intact());
  qt::set_input_lines({});
  qt::set_yesno_answers({true, false});
  EXPECT_EQ(m.run({}), -1);
  EXPECT_TRUE(said("*** No definitions entered ***"));
}

// rdbpm2_'s arrays with guard bytes behind each.
struct Pm2 {
  std::string columns, items, options;
  std::vector<int32_t> descs;
  int32_t count;
  // Builds the arrays as a caller would, with item names already in upper case and cut to 16. The
  // options start as '?', so a blank option in a test proves that the routine cleared it.
  explicit Pm2(const std::vector<std::pair<std::string, std::array<int32_t, 5>>> &cols)
      : count(static_cast<int32_t>(cols.size())) {
    for (const auto &[n, d] : cols) {
      columns += qxtest::pad(n, 32);
      items += qxtest::pad(qxb::upper_copy(n).substr(0, 16), 16);
      descs.insert(descs.end(), d.begin(), d.end());
    }
    columns += "@@@@";
    items += "@@@@";
    options = std::string(cols.size() * 128, '?') + "@@@@";
    descs.push_back(-77);
  }
  std::string item(int i) const { return qxtest::trim(items.substr(16 * i, 16)); }
  std::string option(int i) const { return qxtest::trim(options.substr(128 * i, 128)); }
  std::vector<int32_t> desc(int i) const {
    return {descs.begin() + 5 * i, descs.begin() + 5 * i + 5};
  }
  bool guards_intact() const {
    return items.substr(items.size() - 4) == "@@@@" &&
           options.substr(options.size() - 4) == "@@@@" && descs.back() == -77;
  }
  int32_t run() {
    int32_t st = 99;
    rdbpm2_(columns.data(), items.data(), descs.data(), options.data(), &count, &st, 32, 16, 128);
    return st;
  }
};

TEST_F(DbmsDialogueTest, ItemMappingLinesFollowTheRules) {
  Pm2 m({{"elev", {1, 8, 6, 3, 12}}, {"code", {2, 4, 5, -1, 4}}, {"Name", {3, 20, 2, -1, 20}}});
  // Fields are applied from left to right until one is wrong: in "name label x" the new name is
  // kept and only the width is refused. A # keeps what is there, so later lines add to earlier
  // ones, as when elev gets its size option after its new type.
  qt::set_input_lines({"elev height 8 10 N 2", "code # 6 6 I 3", "name label x", "name # 8 8 X",
                       "nope a", "code", "code # 4 4 # # BLOBLOC/pics/ x y", "elev # # # # # size 4000",
                       "name # 9 10 c # sizeonly", "END"});
  EXPECT_EQ(m.run(), 0);
  EXPECT_EQ(m.item(0), "HEIGHT");
  EXPECT_EQ(m.desc(0), (std::vector<int32_t>{1, 8, 4, 2, 10}));
  EXPECT_EQ(m.desc(1), (std::vector<int32_t>{2, 4, 3, -1, 4}));  // I: the 3 is ignored
  EXPECT_EQ(m.item(2), "LABEL");  // kept although the width was refused
  // The last line for name sets 9 and 10. Its option "sizeonly" is not the word size with a
  // number, so no option results.
  EXPECT_EQ(m.desc(2), (std::vector<int32_t>{3, 9, 2, -1, 10}));
  EXPECT_EQ(m.option(1), "BLOBLOC/pics/ x y");
  EXPECT_EQ(m.option(0), "BLOBL 4000");
  EXPECT_EQ(m.option(2), "");
  for (const char *t : {"Integer value expected", "Invalid type - Expected D,C,I,N,B, or F",
                        "Column NOPE not found",
                        "Usage: <column_name> {item_name} {item_width} {output_width} {item_type}",
                        "       {decimal_places} {options}"})
    EXPECT_TRUE(said(t)) << t;
  EXPECT_TRUE(m.guards_intact());
}

struct Pm5 {
  // Filled with '?' rather than blanks, so that a statement which is not padded to its full 4096
  // characters fails the comparison.
  std::string statement = std::string(4096, '?') + "@@@@";
  int32_t run() {
    int32_t st = 99;
    rdbpm5_(statement.data(), &st, 4096);
    return st;
  }
  std::string text() const { return qxtest::trim(statement.substr(0, 4096)); }
  bool guard_intact() const { return statement.substr(4096) == "@@@@"; }
};

TEST_F(DbmsDialogueTest, StatementLinesAreJoinedAndBounded) {
  Pm5 s;
  qt::set_input_lines({"select a,", "  b from t", "   end  "});
  EXPECT_EQ(s.run(), 0);
  // Lines are joined by one blank and keep their own leading blanks, which gives the three blanks
  // before b. The closing word is recognised with blanks around it.
  EXPECT_EQ(s.text(), "select a,   b from t");
  qt::set_input_lines({"select 1", ""});
  qt::set_yesno_answers({true, true});
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(s.text(), "select 1");
  qt::set_input_lines({"select 1"});
  qt::set_yesno_answers({true, false});
  EXPECT_EQ(s.run(), -1);
  EXPECT_TRUE(said("*** No statement entered ***"));
  // Four full lines and a blank between each pass 4096 characters.
  std::vector<std::string> lines(5, std::string(1023, 'x') + "y");
  qt::set_input_lines(lines);
  EXPECT_EQ(s.run(), -1);
  EXPECT_TRUE(said("** A statement cannot be longer than 4096 characters. **"));
  EXPECT_TRUE(s.guard_intact());
}

// Random line sequences: every dialogue ends with 0 or -1 and writes only
// inside the caller's arrays.
TEST_F(DbmsDialogueTest, RandomLinesStayWithinTheCallersArrays) {
  // A fixed seed makes every run use the same lines, so a failing round can be repeated from its
  // number.
  std::mt19937 rng(61);
  // Mixes valid columns, closing words, types and options with a number too large for 32 bits, a
  // negative width, separators and quotes that are left open.
  const std::vector<std::string> words = {"elev", "ELEV", "code", "name", "#", "END", "end",
                                          "N", "f", "x", "8", "-3", "99999999999", "BLOBLOC/a",
                                          "size", "4000", ";", ",", "'q", "\"", "select"};
  auto random_line = [&] {
    std::string l;
    // From 0 to 24 words, so both empty lines and lines with more fields than a dialogue knows
    // occur.
    const int n = static_cast<int>(rng() % 25);
    for (int i = 0; i < n; ++i) {
      l += words[rng() % words.size()];
      l += (rng() % 7 == 0) ? "," : " ";
    }
    // About one line in ten becomes a single run of up to 1099 characters, far longer than the
    // name, type and option fields it may be read into.
    if (rng() % 10 == 0) l = std::string(rng() % 1100, 'z');
    return l;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> lines;
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) lines.push_back(random_line());
    std::vector<bool> answers;
    // The answers are random too, so dialogues that run out of lines are accepted in some rounds
    // and declined in others.
    for (int i = 0; i < 6; ++i) answers.push_back(rng() % 2 == 0);
    const int which = round % 3;
    qt::set_input_lines(lines);
    qt::set_yesno_answers(answers);
    if (which == 0) {
      // A maximum of 1 to 3 for three permitted items makes the full array a common case.
      Pm1 m(1 + static_cast<int32_t>(rng() % 3));
      const int32_t st = m.run({"ELEV", "CODE", "NAME"});
      EXPECT_TRUE(st == 0 || st == -1);
      EXPECT_LE(m.count, m.maximum);
      EXPECT_TRUE(m.guards_intact()) << round;
    } else if (which == 1) {
      Pm2 m({{"elev", {1, 8, 6, 3, 12}}, {"code", {2, 4, 5, -1, 4}}});
      const int32_t st = m.run();
      EXPECT_TRUE(st == 0 || st == -1);
      EXPECT_TRUE(m.guards_intact()) << round;
    } else {
      Pm5 s;
      const int32_t st = s.run();
      EXPECT_TRUE(st == 0 || st == -1);
      EXPECT_TRUE(s.guard_intact()) << round;
    }
  }
}

}  // namespace
