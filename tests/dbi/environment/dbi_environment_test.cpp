// The DBI environment: control verbs after the start, database definition
// files (their line counts and failures), connections and their slots, the
// secrecy of connection texts in messages, and the hand-over of the DBI
// records through the layer's stream (round trip, names cut to 16, a short
// stream that is fatal and changes nothing).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "dbi/dbicursors.hpp"
#include "qxbase/dates.h"
#include "qxbase/testing_io.hpp"
#include "qxfeat/dbi.h"
#include "qxfeat/frame.h"
#include "support/qxtest.hpp"
#include "tabledb/records/records_fixture.hpp"

namespace {

using records_test::Field;
namespace qt = qxb::testing;

// Gives every test an initialised feature layer whose database definition files come from the
// test's own directory, named by VEKDBSDIR. A test writes its files with definition(), calls
// connect() and connection() with blank-padded fields, and looks for reports with said(). The
// layer keeps its verbs and connections between calls, so each test starts it in SetUp and ends it
// in TearDown, in the reverse order.
class DbiEnvironmentTest : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    // A failed start is fatal here: googletest then skips the test body but still runs TearDown.
    ASSERT_EQ(featinitC(), 1);
    ::setenv("VEKDBSDIR", tmp.path().c_str(), 1);
    // Messages written during the start are dropped, so said() finds only what the test itself
    // caused.
    qt::clear_messages();
  }
  void TearDown() override {
    ::unsetenv("VEKDBSDIR");
    featendC();
    qxtest::Test::TearDown();
  }
  // Writes one file line per string. An empty vector still creates the file, which the zero-line
  // case relies on, and the stream closes on return, so the file is complete before a routine
  // reads it.
  void definition(const std::string &file, const std::vector<std::string> &lines) {
    std::ofstream out(tmp / file);
    for (const std::string &l : lines) out << l << "\n";
  }
  // The status starts at 99, a value no test expects, so a routine that leaves it unset is
  // noticed. The lengths of the two texts follow all other arguments, in the order of the texts.
  static int32_t connect(std::string_view db, std::string_view text) {
    Field<32> d(db);
    Field<128> t(text);
    int32_t st = 99;
    rdbcon_(d.data, t.data, &st, d.size(), t.size());
    return st;
  }
  static std::pair<int32_t, std::string> connection(std::string_view db) {
    Field<32> d(db);
    Field<128> t;
    int32_t st = 99;
    rdbgcn_(d.data, t.data, &st, d.size(), t.size());
    return {st, t.str()};
  }
  // Compares whole messages, not parts of them, so the tests pin the full wording including the
  // final period.
  static bool said(std::string_view text) {
    for (const auto &m : qt::messages())
      if (m.text == text) return true;
    return false;
  }
};

TEST_F(DbiEnvironmentTest, VerbsAfterTheStartReadAsTheirNamesAndValueTexts) {
  struct Case {
    int32_t verb, value;
    const char *name, *text;
    int32_t status;
  };
  const Case cases[] = {
      {1, 0, "DEFAULT_COMMIT_BEHAVIOR", "AUTOMATIC", 0}, {3, 1, "DEFAULT_HASH_STATUS", "ON", 0},
      {4, 0, "CASE_SENSITIVITY", "OFF", 0},              {5, 0, "SHOW_SQL", "OFF", 0},
      {6, 1, "ZX_SECURITY", "ON", 0},                    {2, 0, "", "", -1},
      {7, 0, "", "", -1},                                {0, 0, "", "", -1},
  };
  for (const Case &c : cases) {
    // Every output starts with a value that no case expects. The rejected verbs 2, 7 and 0 must
    // therefore blank both texts and set the value to 0, not merely return -1.
    Field<32> name("X");
    Field<16> text("X");
    int32_t value = 9, st = 9;
    rdbrct_(&c.verb, &value, name.data, text.data, &st, name.size(), text.size());
    EXPECT_EQ(value, c.value) << c.verb;
    EXPECT_EQ(name.str(), c.name) << c.verb;
    EXPECT_EQ(text.str(), c.text) << c.verb;
    EXPECT_EQ(st, c.status) << c.verb;
  }
  EXPECT_TRUE(said("Invalid DBI control verb."));
}

TEST_F(DbiEnvironmentTest, DefinitionFilesCountUpToTheirLastNonBlankLine) {
  struct Case {
    std::vector<std::string> lines;
    int32_t status, count;
  };
  // A blank line counts when a filled one follows: "one", "", "three", "", "" gives 3. Nine lines
  // against a maximum of 8 give status -2, and the count still reports 9, one more than was asked
  // for.
  const Case cases[] = {
      {{"one", "two", "three"}, 0, 3},
      {{"one", "", "three", "", ""}, 0, 3},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, 0, 8},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, -2, 9},
      {{}, 0, 0},
  };
  for (const Case &c : cases) {
    definition("DB.DBS", c.lines);
    Field<32> db("DB");
    // Eight entries of 40 characters, matching the maximum and the entry length passed as the last
    // argument. The three must change together.
    std::array<char, 8 * 40> lines;
    const int32_t maximum = 8, unused = 0;
    int32_t count = 0, st = 99;
    rdbrdf_(db.data, lines.data(), &maximum, &count, &unused, &st, db.size(), 40);
    EXPECT_EQ(st, c.status) << c.lines.size();
    EXPECT_EQ(count, c.count) << c.lines.size();
  }
  Field<32> missing("NONE"), tavo("tavo");
  std::array<char, 40> line;
  const int32_t maximum = 1, zero = 0, unused = 0;
  int32_t count = 5, st = 99;
  rdbrdf_(missing.data, line.data(), &maximum, &count, &unused, &st, missing.size(), 40);
  EXPECT_EQ(st, -1);
  // TAVO needs no definition file: in lower case too it gives status 0 with no lines, where
  // another name without a file gives -1.
  rdbrdf_(tavo.data, line.data(), &maximum, &count, &unused, &st, tavo.size(), 40);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 0);
  rdbrdf_(missing.data, line.data(), &zero, &count, &unused, &st, missing.size(), 40);
  EXPECT_EQ(st, -1);
}

// The result is the database name, the file's second line, the caller's connection text, then the
// file's remaining lines. The file's first line is not used, so four lines become five entries.
TEST_F(DbiEnvironmentTest, TheDefinitionListPutsTheConnectionTextThird) {
  definition("sales.dbs", {"ignored", "host=a", "opt1", "opt2"});
  Field<32> db("SALES");
  Field<128> text("user/secret");
  const int32_t maximum = 8;
  // One entry more than the maximum, because the list grows by the connection text: a file of 8
  // lines would need 9 entries.
  std::array<char, 9 * 320> list;
  int32_t count = 0, st = 99;
  rdbgci_(db.data, text.data, &maximum, list.data(), &count, &st, db.size(), text.size(), 320);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(count, 5);
  // Entries are numbered from 1 here, so line(3) starts at offset 640.
  auto line = [&](int k) { return std::string(qxb::trim_field(list.data() + (k - 1) * 320, 320)); };
  EXPECT_EQ(line(1), "SALES");
  EXPECT_EQ(line(2), "host=a");
  EXPECT_EQ(line(3), "user/secret");
  EXPECT_EQ(line(4), "opt1");
  EXPECT_EQ(line(5), "opt2");
}

TEST_F(DbiEnvironmentTest, ConnectionFailuresReportTheirStatusAndMessage) {
  definition("ONE.DBS", {"only"});
  definition("NINE.DBS", {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  // A definition with one line and one with nine both give -3, while a name without a file gives
  // -1.
  EXPECT_EQ(connect("ONE", "t"), -3);
  EXPECT_TRUE(said("Error reading database definition file: " + (tmp / "ONE.DBS") + "."));
  EXPECT_EQ(connect("NINE", "t"), -3);
  EXPECT_EQ(connect("NOWHERE", "t"), -1);
  EXPECT_TRUE(said("Unknown database: NOWHERE"));
  // A name that would leave the definition directory reads nothing.
  definition("ESCAPE.DBS", {"a", "b"});
  for (const char *bad : {"../ESCAPE", "sub/ESCAPE", "C:ESCAPE", "..\\ESCAPE"}) {
    // Cleared on every pass, so the message found belongs to this name and not to an earlier one.
    qt::clear_messages();
    EXPECT_EQ(connect(bad, "t"), -1) << bad;
    EXPECT_TRUE(said(std::string("Unknown database: ") + bad)) << bad;
  }
  qt::clear_messages();
  // TAVO connects without a message and without taking a slot, so asking for its connection
  // afterwards gives -1.
  EXPECT_EQ(connect("Tavo", "t"), 0);
  EXPECT_TRUE(qt::messages().empty());
  EXPECT_EQ(connection("TAVO").first, -1);
}

TEST_F(DbiEnvironmentTest, FiveConnectionsFillTheSlotsAndTheSixthIsNotRecorded) {
  for (int i = 1; i <= 6; ++i) definition("DB" + std::to_string(i) + ".DBS", {"x", "y"});
  // All six calls return 0, so the status of a connect does not tell whether it was recorded. Only
  // the later lookup shows that the sixth was not.
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(connect("db" + std::to_string(i), "pw" + std::to_string(i)), 0) << i;
  EXPECT_TRUE(said("Connection to DB1 successful."));
  EXPECT_EQ(connection("DB3"), std::make_pair(0, std::string("pw3")));
  EXPECT_EQ(connection("db5"), std::make_pair(0, std::string("pw5")));
  EXPECT_EQ(connection("DB6").first, -1);
  // 128 characters of text and the terminating null.
  char buffer[129];
  EXPECT_EQ(rdbgcnC("Db2", buffer), 0);
  EXPECT_STREQ(buffer, "pw2");
  // The connection texts never appear in a message.
  for (const auto &m : qt::messages()) EXPECT_EQ(m.text.find("pw"), std::string::npos) << m.text;
}

TEST_F(DbiEnvironmentTest, TheHandOverRestoresVerbsConnectionsAndTheProcessId) {
  definition("A_DATABASE_OF_TWENTY.DBS", {"x", "y"});
  ASSERT_EQ(connect("A_DATABASE_OF_TWENTY", "secret text"), 0);
  // Changed before sending, so that the value has to travel through the stream to be seen again
  // after rdbini_.
  qxf::dbi::environment().verbs[3] = 1;
  rdbsnd_();
  const std::string pid = std::string(qxb::trim_field(qxf::dbi::environment().process_id.data(), 12));
  EXPECT_EQ(pid, std::to_string(getpidf_()));
  EXPECT_EQ(qt::stream_records().size(), 7u);
  // Clears the environment between sending and receiving. The lookup that fails next proves that
  // what is found later came from the stream.
  rdbini_();
  EXPECT_EQ(connection("A_DATABASE_OF_TWENTY").first, -1);
  qt::rewind_stream();
  rdbrcv_();
  EXPECT_EQ(qxf::dbi::environment().verbs[3], 1);
  // The twenty characters of A_DATABASE_OF_TWENTY come back as the first sixteen, so the lookup
  // must use the cut name.
  EXPECT_EQ(connection("A_DATABASE_OF_TW"), std::make_pair(0, std::string("secret text")));
  EXPECT_EQ(std::string(qxb::trim_field(qxf::dbi::environment().process_id.data(), 12)), pid);
}

TEST_F(DbiEnvironmentTest, AShortHandOverStreamIsFatalAndChangesNothing) {
  definition("KEPT.DBS", {"x", "y"});
  rdbsnd_();
  std::vector<qt::StreamRecord> records = qt::take_stream();
  records.resize(4);
  // Connected after the send, so the four records left of seven know nothing of KEPT. Had the
  // failed restore replaced the connections, this one would be gone.
  ASSERT_EQ(connect("KEPT", "t"), 0);
  qt::load_stream(records);
  rdbrcv_();
  EXPECT_TRUE(said("Unable to restore DBI Environment."));
  EXPECT_EQ(connection("KEPT").first, 0);
}

}  // namespace
