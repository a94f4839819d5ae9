// The dBASE writer: the bytes of the files it makes, its field-naming and
// width rules with their statuses, and the text it puts into each kind of
// field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbase_support.hpp"
#include "qxbase/codepage.h"
#include "qxbase/testing.hpp"
#include "support/qxtest.hpp"

namespace {

using namespace dbtest;

// Each test drives one writer through the same sequence: writer_create opens a file, writer_field
// defines its columns, dbsirt_ ends the definitions, writer_put and writer_append fill and store
// records, and dbsird_ finishes. The tests then read the file back as raw bytes and check offsets,
// statuses and text. The writer holds its state between calls, with one file being written at a
// time, so the order of the calls matters.
class DbfWriter : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    // The header stores the date of writing, so the clock is pinned; the expected header bytes
    // 126, 3 and 15 come from this date.
    qxb::testing::set_fixed_time(2026, 3, 15, 10, 30, 0);
  }
  void TearDown() override {
    // Ends a file that a test left open, either on purpose or because an ASSERT stopped it. After
    // a test that has already finished its file this is a second call with nothing open.
    dbsird_();
    qxtest::Test::TearDown();
  }
  std::string path(const std::string &name = "out.dbf") { return tmp / name; }
};

TEST_F(DbfWriter, WrittenFileHasTheExactHeaderDescriptorsTerminatorAndEndMark) {
  const std::string p = path();
  // The numbers announce the records, the record length and the fields. The length 26 is 10 + 8 +
  // 8 and leaves out the deletion flag, while the stored record is 27 bytes long.
  ASSERT_EQ(writer_create(p, 2, 26, 3), 0);
  EXPECT_EQ(writer_field("NAME", 2, 0, 10).status, 0);
  EXPECT_EQ(writer_field("VALUE", 4, 2, 8).status, 0);
  EXPECT_EQ(writer_field("WHEN", 1, 0, 8).status, 0);
  dbsirt_();
  const std::vector<std::pair<std::string, double>> rows = {{"alpha", 1.5}, {"beta", -20.25}};
  for (const auto &[name, v] : rows) {
    // The arguments are the field's index from 0, the item type, the item's decimals and the
    // value. Type 2 takes text, type 4 a number, and type 1 a date given as the number yyyymmdd.
    EXPECT_EQ(writer_put(0, 2, -1, 0, name), 0);
    EXPECT_EQ(writer_put(1, 4, 2, v), 0);
    EXPECT_EQ(writer_put(2, 1, -1, 20260102), 0);
    EXPECT_EQ(writer_append(), 0);
  }
  dbsird_();

  Builder expect;
  expect.fields = {{"NAME", 'C', 10}, {"VALUE", 'N', 8, 2}, {"WHEN", 'D', 8}};
  // A record is the flag byte, then the fields without separators: a space, "alpha" padded on the
  // right to 10, 1.50 padded on the left to 8, and the 8 digits of the date.
  expect.records = {" alpha         1.5020260102", " beta        -20.2520260102"};
  // The header counts years from 1900, so 2026 is stored as 126.
  expect.year = 126;
  expect.month = 3;
  expect.day = 15;
  const Bytes got = read_bytes(p);
  EXPECT_EQ(got, expect.bytes());
  // The numbers the layout rests on, spelled out.
  ASSERT_EQ(got.size(), 32u * 3 + 33 + 2 * 27 + 1);
  // The header length is 32 bytes of fixed header, 32 for each of the 3 descriptors and 1 for the
  // terminator: 129, which is also the offset of the first record.
  EXPECT_EQ(le16(got, 8), 32 * 3 + 33);
  EXPECT_EQ(got[32 * 3 + 32], 0x0D);
  // A space in the flag byte marks a record that is not deleted.
  EXPECT_EQ(got[32 * 3 + 33], ' ');
  EXPECT_EQ(got.back(), 0x1A);
  // The process code page has no language-driver id: the companion names it.
  EXPECT_EQ(got[29], 0);
  const Bytes cpg = read_bytes(tmp / "out.cpg");
  EXPECT_EQ(std::string(cpg.begin(), cpg.end()), "UTF-8");
}

TEST_F(DbfWriter, CodePageWithALanguageDriverGoesIntoTheHeaderWithoutACompanion) {
  // The code page has to be set before the file is created, since it decides both header byte 29
  // and whether a .cpg file is written.
  ASSERT_TRUE(qxb::testing::set_process_code_page("CP1252"));
  ASSERT_EQ(writer_create(path(), 0, 1, 0), 0);
  dbsirt_();
  dbsird_();
  const Bytes got = read_bytes(path());
  char name[64];
  EXPECT_EQ(got[29], GetLDID(name));
  EXPECT_NE(got[29], 0);
  EXPECT_TRUE(read_bytes(tmp / "out.cpg").empty());
  EXPECT_EQ(qxb::testing::source_code_page(false), "CP1252");
}

TEST_F(DbfWriter, FinishingCorrectsTheRecordLengthAndTheRecordCount) {
  // Both announced numbers are wrong on purpose: 100 records of 500 bytes, against the 98 records
  // of 1 + 10 + 8 + 5 = 24 bytes that are written.
  ASSERT_EQ(writer_create(path(), 100, 500, 3), 0);
  writer_field("A", 2, 0, 10);
  writer_field("B", 2, 0, 8);
  writer_field("C", 2, 0, 5);
  dbsirt_();
  for (int i = 0; i < 98; ++i) {
    // Only field 0 gets a value. B and C are never put, yet each record still takes its full 24
    // bytes.
    writer_put(0, 2, -1, 0, "x");
    ASSERT_EQ(writer_append(), 0);
  }
  dbsird_();
  const Bytes got = read_bytes(path());
  EXPECT_EQ(le16(got, 10), 24);
  EXPECT_EQ(le32(got, 4), 98);
  // 129 bytes of header, 98 x 24 = 2352 of records and the end mark make 2482.
  EXPECT_EQ(got.size(), 32u * 3 + 33 + 98 * 24 + 1);
}

TEST_F(DbfWriter, FieldWidthRulesAndTheirStatuses) {
  ASSERT_EQ(writer_create(path(), 0, 0, 4), 0);
  const Defined wide = writer_field("WIDE", 2, 0, 300);
  EXPECT_EQ(wide.status, 1);
  // The item is 3 wide but the field asks for 2 decimals, and a width of -1 leaves the choice to
  // the writer. The field comes out 4 wide, room for one digit, the point and two decimals.
  const Defined num = writer_field("NUM", 4, 0, 3, "", "N", -1, 2);
  EXPECT_EQ(num.status, 0);
  // The 4 here is the item's size in bytes, not its printed width. The field becomes 11 wide,
  // which is what the longest 32-bit integer, -2147483648, takes.
  const Defined bin = writer_field("BIN", 5, -1, 4);
  const Defined flt = writer_field("FLT", 6, 3, 8);
  dbsirt_();
  dbsird_();
  const Bytes got = read_bytes(path());
  struct Row {
    int field;
    char letter;
    int width;
    int decimals;
  };
  for (const Row &r :
       {Row{0, 'C', 254, 0}, Row{1, 'N', 4, 2}, Row{2, 'N', 11, 0}, Row{3, 'F', 20, 3}}) {
    SCOPED_TRACE(r.field);
    // Descriptors follow the 32-byte header at 32 bytes each, so field 2 starts at 96. Within one,
    // the letter is at 11, the width at 16 and the decimals at 17.
    const std::size_t d = 32 + 32 * r.field;
    EXPECT_EQ(got[d + 11], r.letter);
    EXPECT_EQ(got[d + 16], r.width);
    EXPECT_EQ(got[d + 17], r.decimals);
  }
  // The record length uses the adjusted widths, not the requested ones: 1 + 254 + 4 + 11 + 20 =
  // 290.
  EXPECT_EQ(le16(got, 10), 1 + 254 + 4 + 11 + 20);
}

TEST_F(DbfWriter, RecordLengthOver4001IsReportedAndTheFieldStillDefined) {
  // After 38 fields the record is 1 + 38 x 105 = 3991 bytes, still within the limit, so the 39th
  // field is the first to cross it.
  ASSERT_EQ(writer_create(path(), 0, 0, 39), 0);
  for (int i = 0; i < 38; ++i)
    ASSERT_EQ(writer_field("F" + std::to_string(i), 2, 0, 105).status, 0) << i;
  EXPECT_EQ(writer_field("F38", 2, 0, 105).status, 2);  // 1 + 39 x 105 = 4096
  dbsirt_();
  dbsird_();
  // Status 2 is a warning: the field that crossed the limit is counted in the stored length.
  EXPECT_EQ(le16(read_bytes(path()), 10), 4096);
}

TEST_F(DbfWriter, FieldNamesFollowTheNamingRules) {
  // final_name is what the call reports and is blank when the name was taken as given; stored is
  // what the descriptor must hold, and stays empty for a refused name.
  struct Case {
    std::string item, alias, final_name;
    int status;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"ROADS_CLASS_ID", "", "ROADS_CLAS", 0, "ROADS_CLAS"},  // cut to 10, reported
      {"ROADS_CLASS_NO", "", "ROADS_CLAS", -2, ""},           // the same 10: duplicate
      {"1ST", "", "AST", 0, "AST"},                           // a digit is replaced, not prefixed
      {"A-B", "", "A_B", 0, "A_B"},
      {"PLAIN", "", "", 0, "PLAIN"},         // unchanged: blank final name
      {"IGNORED", "Other", "", 0, "Other"},  // the alias wins, case kept
      {"X", "other", "", 0, "other"},        // names compare case-sensitively
  };
  // Six fields are announced for seven cases because the duplicate is refused and gets no
  // descriptor.
  ASSERT_EQ(writer_create(path(), 0, 0, 6), 0);
  std::vector<std::string> stored;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.item);
    const Defined d = writer_field(c.item, 2, 0, 4, c.alias);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.final_name, c.final_name);
    if (c.status == 0) stored.push_back(c.stored);
  }
  dbsirt_();
  dbsird_();
  const Bytes got = read_bytes(path());
  ASSERT_EQ(le16(got, 8), 32 + 32 * 6 + 1);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const std::size_t d = 32 + 32 * i;
    std::string name(reinterpret_cast<const char *>(&got[d]), 11);
    // A name takes 11 bytes filled up with NULs, so even a name of the full 10 characters ends in
    // one.
    EXPECT_EQ(name, stored[i] + std::string(11 - stored[i].size(), '\0'));
  }
}

TEST_F(DbfWriter, MoreThan255FieldsAreRefused) {
  // The file is never finished here; TearDown closes it.
  ASSERT_EQ(writer_create(path(), 0, 0, 255), 0);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(writer_field("F" + std::to_string(i), 2, 0, 1).status, 0);
  EXPECT_EQ(writer_field("ONEMORE", 2, 0, 1).status, -3);
}

TEST_F(DbfWriter, UnknownLettersAndImpossibleWidthsAreRefused) {
  for (const auto &[letter, width] :
       std::vector<std::pair<std::string, int>>{{"X", 5}, {"N", 300}, {"C", 0}}) {
    SCOPED_TRACE(letter + std::to_string(width));
    // A new file is needed in each round, because the refusal at the end of the previous round
    // closed the last one.
    ASSERT_EQ(writer_create(path(), 0, 0, 1), 0);
    EXPECT_EQ(writer_field("A", 4, 0, 5, "", letter, width).status, -1);
    // The file was closed: nothing more can be defined.
    EXPECT_EQ(writer_field("B", 2, 0, 5).status, -1);
  }
}

// One field of the given shape, one value put into it: the stored bytes.
struct PutCase {
  std::string letter;
  // These are the letter's width and decimals as stored in the file, independent of the item that
  // is put into it.
  int width, decimals;  // the field
  // item_decimals is -1 for items that give no decimals of their own, such as dates and text.
  int type, item_decimals;
  // The number carries numeric items and type 1 dates; text is used by type 2 items only.
  double number;
  std::string text;
  int status;
  std::string stored;
};

TEST_F(DbfWriter, ValuesAreFormattedByFieldLetterAndItemType) {
  // Dates put into character fields follow this format, so 20140105 becomes 01/05/2014. D fields
  // keep the form yyyymmdd whatever is set here.
  qxb::testing::set_date_format("MDY// ");
  const std::vector<PutCase> cases = {
      // floating items: the exponent form with as many digits as fit
      {"F", 13, 3, 6, 3, 1234.5, "", 0, "1.2345000E+03"},
      {"F", 5, 0, 6, 0, 1234.5, "", 0, "*****"},
      {"F", 6, 0, 6, 0, 1234.5, "", 0, "******"},
      {"F", 20, 5, 6, 5, -0.000123, "", 0, "-1.2300000000000E-04"},
      {"N", 12, 0, 6, 0, 0.0, "", 0, "0.000000E+00"},
      // other items: fixed decimals, right-aligned; too wide gives asterisks
      {"N", 10, 2, 3, 0, 3.14159, "", 0, "      3.14"},
      {"N", 4, 0, 4, 0, 12345, "", 0, "****"},
      {"N", 6, 1, 5, -1, -12.25, "", 0, " -12.2"},
      // dates
      {"D", 8, 0, 1, -1, 20140105, "", 0, "20140105"},
      {"D", 8, 0, 1, -1, 0, "", 0, "        "},
      {"D", 8, 0, 1, -1, 20141399, "", 1, "        "},
      {"D", 8, 0, 2, -1, 0, "20140105", 0, "20140105"},
      {"D", 8, 0, 2, -1, 0, "2014-01-05", -1, "        "},
      {"D", 8, 0, 2, -1, 0, "", 0, "        "},
      {"D", 8, 0, 4, 0, 20140105, "", 0, "        "},
      // character fields
      {"C", 3, 0, 2, -1, 0, "hello", 0, "hel"},
      {"C", 12, 0, 1, -1, 20140105, "", 0, "01/05/2014  "},
      {"C", 12, 0, 1, -1, 0, "", 0, "            "},
      {"C", 6, 0, 3, 0, 42.9, "", 0, "42    "},
      {"C", 6, 0, 4, 0, -7.9, "", 0, "-7    "},
      {"C", 6, 0, 4, 2, 3.14159, "", 0, "3.14  "},
      {"M", 10, 0, 6, 3, 2.5, "", 0, "2.500     "},
      // logicals
      {"L", 1, 0, 4, 0, 0, "", 0, "F"},
      {"L", 1, 0, 4, 0, -1, "", 0, "T"},
      {"L", 1, 0, 4, 0, 5, "", 0, "T"},
      {"L", 1, 0, 2, -1, 0, "y", 0, "y"},
      {"L", 1, 0, 2, -1, 0, "x", -1, " "},
  };
  for (const PutCase &c : cases) {
    SCOPED_TRACE(c.letter + std::to_string(c.width) + " type " + std::to_string(c.type) + " " +
                 std::to_string(c.number) + " '" + c.text + "'");
    const std::string p = path();
    ASSERT_EQ(writer_create(p, 1, c.width, 1), 0);
    // Any status from 0 up means that the field was defined; only a negative one would make the
    // rest of the case meaningless.
    ASSERT_GE(
        writer_field("V", c.type, c.decimals, c.width, "", c.letter, c.width, c.decimals).status,
        0);
    dbsirt_();
    EXPECT_EQ(writer_put(0, c.type, c.item_decimals, c.number, c.text), c.status);
    // The record is appended even when the value was refused, so the case can also check the
    // blanks left in the field.
    ASSERT_EQ(writer_append(), 0);
    dbsird_();
    const Bytes got = read_bytes(p);
    // With one field the header is 32 + 32 + 1 = 65 bytes. The flag byte follows, so the value
    // starts at offset 66, and the end mark comes after it.
    ASSERT_EQ(got.size(), 65u + 1 + c.width + 1);
    EXPECT_EQ(std::string(got.begin() + 66, got.begin() + 66 + c.width), c.stored);
  }
}

TEST_F(DbfWriter, RefusedValueLeavesItsFieldBlankAndTheNextFieldsInPlace) {
  ASSERT_EQ(writer_create(path(), 1, 13, 2), 0);
  writer_field("WHEN", 2, 0, 8, "", "D");
  writer_field("NAME", 2, 0, 5);
  dbsirt_();
  EXPECT_EQ(writer_put(0, 2, -1, 0, "2014-01-05"), -1);
  EXPECT_EQ(writer_put(1, 2, -1, 0, "abc"), 0);
  ASSERT_EQ(writer_append(), 0);
  dbsird_();
  const Bytes got = read_bytes(path());
  // Two fields make the header 97 bytes. The 14 bytes read are the flag, 8 blanks for the refused
  // date and "abc" padded to 5, which shows that the second field did not shift.
  EXPECT_EQ(std::string(got.begin() + 97, got.begin() + 97 + 14), "         abc  ");
}

TEST_F(DbfWriter, MisusedCallsGiveAStatusInsteadOfWritingGarbage) {
  ASSERT_EQ(writer_create(path(), 1, 4, 1), 0);
  writer_field("A", 2, 0, 4);
  dbsirt_();
  EXPECT_EQ(writer_append(), -1);               // no value put yet: no buffer
  EXPECT_EQ(writer_put(1, 2, -1, 0, "x"), -1);  // no field 1
  EXPECT_EQ(writer_put(-1, 2, -1, 0, "x"), -1);
  EXPECT_EQ(writer_put(0, 2, -1, 0, "abcd"), 0);
  EXPECT_EQ(writer_append(), 0);
  dbsird_();
  EXPECT_EQ(writer_put(0, 2, -1, 0, "x"), -1);  // finished: nothing is being written
  EXPECT_EQ(writer_append(), -1);
  EXPECT_EQ(writer_field("B", 2, 0, 4).status, -1);
  // The refused calls left no trace: 65 bytes of header, one record of 1 + 4 bytes and the end
  // mark.
  EXPECT_EQ(read_bytes(path()).size(), 65u + 5 + 1);
}

// The first file, never finished, is given up: its name keeps the file it
// had, and no work file stays behind.
TEST_F(DbfWriter, CreatingAnotherFileGivesTheFirstUpAndLeavesItsNameAlone) {
  write_bytes(path("first.dbf"), Bytes{'o', 'l', 'd'});
  ASSERT_EQ(writer_create(path("first.dbf"), 5, 4, 1), 0);
  writer_field("A", 2, 0, 4);
  ASSERT_EQ(writer_create(path("second.dbf"), 0, 4, 1), 0);
  writer_field("B", 2, 0, 4);
  dbsirt_();
  dbsird_();
  EXPECT_EQ(read_bytes(path("first.dbf")), (Bytes{'o', 'l', 'd'}));
  // The second file has no records, so it is only the 65 header bytes and the end mark.
  EXPECT_EQ(read_bytes(path("second.dbf")).size(), 66u);
  // The writer's work files have names that begin with a dot, so a leftover one would show up
  // here.
  for (const auto &e : std::filesystem::directory_iterator(tmp.path()))
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

TEST_F(DbfWriter, FileThatCannotBeCreatedGivesMinusOne) {
  EXPECT_EQ(writer_create(tmp / "missing/dir/x.dbf", 0, 0, 0), -1);
  EXPECT_EQ(writer_create("", 0, 0, 0), -1);
}

}  // namespace

namespace {

// A disk that fills while the records are written: the dbsirw_ whose write
// meets it answers -1 (as every later one), dbsird_ reports it, and the
// name keeps the file it had; no work file stays behind.
TEST_F(DbfWriter, AFullDiskKeepsTheOldFileAndIsReported) {
  write_bytes(path(), Bytes{'o', 'l', 'd'});
  ASSERT_EQ(writer_create(path(), 100'000, 100, 1), 0);
  ASSERT_EQ(writer_field("NAME", 2, 0, 100).status, 0);
  dbsirt_();
  // The fault is armed only after the definitions are done, so that creating the file and defining
  // its field succeed.
  qxb::testing::fail_call("write", 1, 0, 1'000'000, ".qxdbf");
  int32_t first_failed = 0;
  for (int32_t n = 1; n <= 2'000; ++n) {
    // Putting a value keeps succeeding after the disk is full, because it only fills the record in
    // memory; the append is the call that reports the failure.
    ASSERT_EQ(writer_put(0, 2, 0, 0, "road " + std::to_string(n)), 0);
    const int32_t st = writer_append();
    if (first_failed == 0 && st != 0) first_failed = n;
    if (first_failed != 0) EXPECT_EQ(st, -1) << "record " << n;
  }
  // The first record is accepted before anything fails. If no write had failed within the 2,000
  // records of 101 bytes, first_failed would still be 0 and this check would catch it.
  EXPECT_GT(first_failed, 1) << "records are written a buffer at a time";
  // Clearing the log makes sure that the message checked below comes from dbsird_ and not from an
  // earlier append.
  qxb::testing::clear_messages();
  dbsird_();
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().text, "Unable to write dBASE file " + path());
  EXPECT_EQ(read_bytes(path()), (Bytes{'o', 'l', 'd'}));
  for (const auto &e : std::filesystem::directory_iterator(tmp.path()))
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

}  // namespace
