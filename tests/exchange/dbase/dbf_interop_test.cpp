// Files written here read back with the same values by independent dBASE
// readers (python3-dbfread, shapelib's dbfdump), and files written by
// shapelib's dbfcreate/dbfadd read here with the same values.  Each test
// skips when its tool is not installed (scripts/setup.sh installs them).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dbase_support.hpp"
#include "qxbase/testing.hpp"
#include "support/commands.hpp"
#include "support/qxtest.hpp"

namespace {

using namespace dbtest;

using qxtest::have;
using qxtest::lines_of;
using qxtest::run;

// The result is empty when no Python with dbfread is found, and the tests then skip.
std::string dbfread_python() { return qxtest::python_with("dbfread"); }

// Printing repr() keeps the type visible: text is quoted, a blank date is None and a logical is
// True or False. Strict decoding makes the script fail on bytes that are not UTF-8 instead of
// replacing them.
constexpr const char *kDumpScript =
    "import sys, dbfread\n"
    "t = dbfread.DBF(sys.argv[1], encoding='utf-8', char_decode_errors='strict')\n"
    "for f in t.fields: print('F', f.name, f.type, f.length, f.decimal_count)\n"
    "for r in t: print('R', '|'.join(repr(v) for v in r.values()))\n";

class DbfInterop : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    // The library's clock is pinned so that the files do not depend on the day the test runs.
    qxb::testing::set_fixed_time(2026, 3, 15);
  }
  // A failed ASSERT leaves a test early, so the reader and writer are ended here, before the base
  // class cleans up. Both calls also run when the test has already made them.
  void TearDown() override {
    dbsrie_();
    dbsird_();
    qxtest::Test::TearDown();
  }

  // dbfread's view of a file: field lines and record lines.
  std::vector<std::string> dbfread_view(const std::string &python, const std::string &file) {
    write_file(tmp / "dump.py", kDumpScript);
    std::string out;
    // Standard error is merged into the output so that a Python traceback appears in the failure
    // message. EXPECT is used because ASSERT cannot leave a function that returns a value.
    EXPECT_TRUE(run(python + " " + (tmp / "dump.py") + " " + file + " 2>&1", out)) << out;
    return lines_of(out);
  }

  // A table of every field kind the writer makes, with two records.
  void write_sample(const std::string &p) {
    // The calls have a fixed order: create the table, define its six fields, call dbsirt_, fill
    // and append the records, then call dbsird_. The field count given here matches the
    // definitions below.
    ASSERT_EQ(writer_create(p, 2, 0, 6), 0);
    ASSERT_EQ(writer_field("NAME", 2, 0, 12).status, 0);
    ASSERT_EQ(writer_field("COUNT", 5, -1, 4).status, 0);
    ASSERT_EQ(writer_field("AREA", 4, 2, 10).status, 0);
    ASSERT_EQ(writer_field("ELEV", 6, 0, 8).status, 0);
    ASSERT_EQ(writer_field("SURVEYED", 1, 0, 8).status, 0);
    // The explicit letter turns a two-byte integer item into a logical field; COUNT, of the same
    // type 5 but without a letter, becomes numeric.
    ASSERT_EQ(writer_field("PAVED", 5, -1, 2, "", "L").status, 0);
    // This call stands between the last field definition and the first value.
    dbsirt_();
    struct Row {
      std::string name;
      double count, area, elev, date, paved;
    };
    // The second row holds the edge cases: a non-ASCII name, a negative count, a number that needs
    // an exponent, a date of 0 that must come out blank, and a false logical. Dates are numbers of
    // the form yyyymmdd.
    for (const Row &r : {Row{"Main Street", 42, 1234.5, -17.25, 20140105, 1},
                         Row{"Café", -7, 0.01, 1.5e-7, 0, 0}}) {
      // The type passed with each value repeats the one used to define the field, and the index
      // follows the order of definition from 0.
      ASSERT_EQ(writer_put(0, 2, -1, 0, r.name), 0);
      ASSERT_EQ(writer_put(1, 5, -1, r.count), 0);
      ASSERT_EQ(writer_put(2, 4, 2, r.area), 0);
      ASSERT_EQ(writer_put(3, 6, 0, r.elev), 0);
      ASSERT_EQ(writer_put(4, 1, -1, r.date), 0);
      ASSERT_EQ(writer_put(5, 5, -1, r.paved), 0);
      // The six values become a record only with this call, so it comes after the last of them.
      ASSERT_EQ(writer_append(), 0);
    }
    dbsird_();
  }
};

TEST_F(DbfInterop, DbfreadReadsTheWritersFileWithTheSameValues) {
  const std::string python = dbfread_python();
  if (python.empty()) GTEST_SKIP() << "python3-dbfread is not installed";
  const std::string p = tmp / "sample.dbf";
  write_sample(p);
  // COUNT was defined as a 4-byte integer and gets 11 columns, enough for -2147483648. dbfread
  // returns it as an int, hence 42 without a decimal point, while AREA with two decimals comes
  // back as a float.
  const std::vector<std::string> expect = {
      "F NAME C 12 0",
      "F COUNT N 11 0",
      "F AREA N 10 2",
      "F ELEV F 20 0",
      "F SURVEYED D 8 0",
      "F PAVED L 1 0",
      "R 'Main Street'|42|1234.5|-17.25|datetime.date(2014, 1, 5)|True",
      "R 'Café'|-7|0.01|1.5e-07|None|False",
  };
  EXPECT_EQ(dbfread_view(python, p), expect);
}

TEST_F(DbfInterop, DbfreadReadsTheChannelRoutinesFile) {
  const std::string python = dbfread_python();
  if (python.empty()) GTEST_SKIP() << "python3-dbfread is not installed";
  const std::string p = tmp / "chan.dbf";
  int32_t ch = 0;
  ASSERT_EQ(dbcreaC(&ch, p.c_str()), 0);
  int16_t item[18] = {};
  auto put_item = [&](const char *name, char letter, int width, int dec, int k) {
    // The buffer is shared by both fields, so it is cleared first; otherwise bytes of the previous
    // name or sizes could remain.
    std::memset(item, 0, sizeof item);
    auto *d = reinterpret_cast<unsigned char *>(item);
    std::memcpy(d, name, std::strlen(name));
    // The offsets are those of a descriptor on disk: letter at 11, width at 16, decimals at 17.
    // The field number k counts from 1 here, unlike in the writer calls.
    d[11] = static_cast<unsigned char>(letter);
    d[16] = static_cast<unsigned char>(width);
    d[17] = static_cast<unsigned char>(dec);
    ASSERT_EQ(dbwitmC(ch, item, k), 0);
  };
  // The names go in as lower case and are expected back in upper case.
  put_item("code", 'C', 6, 0, 1);
  put_item("value", 'N', 7, 2, 2);
  // The text starts directly with the first field, without a flag byte, and the last argument
  // numbers records from 1.
  ASSERT_EQ(dbwdatC(ch, "A-1     3.25", 1), 0);
  ASSERT_EQ(dbwdatC(ch, "B-22  -10.00", 2), 0);
  // The channel is closed before the Python process opens the file.
  dbclosC(ch);
  const std::vector<std::string> expect = {"F CODE C 6 0", "F VALUE N 7 2", "R 'A-1'|3.25",
                                           "R 'B-22'|-10.0"};
  EXPECT_EQ(dbfread_view(python, p), expect);
}

TEST_F(DbfInterop, DbfdumpPrintsTheWritersFieldsAndRawValues) {
  if (!have("dbfdump")) GTEST_SKIP() << "shapelib's dbfdump is not installed";
  const std::string p = tmp / "sample.dbf";
  write_sample(p);
  std::string out;
  // The options ask for the field descriptions, the values as stored and one value per line. Raw
  // output is what makes 1234.50 visible with its trailing zero.
  ASSERT_TRUE(run("dbfdump -h -r -m " + p, out)) << out;
  std::vector<std::string> got;
  for (std::string l : lines_of(out)) {
    // Trailing blanks are dropped so that the expectations need no padding. A blank date thus
    // leaves just "SURVEYED:", and an all-blank line becomes empty.
    l.erase(l.find_last_not_of(' ') + 1);
    got.push_back(l);
  }
  // Both ELEV values fill the field's 20 columns, so the minus sign costs a digit: -17.25 has 13
  // digits after the point and 1.5e-7 has 14.
  const std::vector<std::string> expect = {
      "Field 0: Type=C/String, Title=`NAME', Width=12, Decimals=0",
      "Field 1: Type=N/Double, Title=`COUNT', Width=11, Decimals=0",
      "Field 2: Type=N/Double, Title=`AREA', Width=10, Decimals=2",
      "Field 3: Type=F/Double, Title=`ELEV', Width=20, Decimals=0",
      "Field 4: Type=D/Double, Title=`SURVEYED', Width=8, Decimals=0",
      "Field 5: Type=L/Double, Title=`PAVED', Width=1, Decimals=0",
      "",
      "Record: 0",
      "NAME: Main Street",
      "COUNT: 42",
      "AREA: 1234.50",
      "ELEV: -1.7250000000000E+01",
      "SURVEYED: 20140105",
      "PAVED: T",
      "",
      "Record: 1",
      "NAME: Caf\xC3\xA9",
      "COUNT: -7",
      "AREA: 0.01",
      "ELEV: 1.50000000000000E-07",
      "SURVEYED:",
      "PAVED: F",
      "",
  };
  EXPECT_EQ(got, expect);
}

TEST_F(DbfInterop, ShapelibFilesReadHereWithTheSameValues) {
  if (!have("dbfcreate") || !have("dbfadd"))
    GTEST_SKIP() << "shapelib's dbfcreate/dbfadd are not installed";
  const std::string p = tmp / "shp.dbf";
  std::string out;
  // The three fields are text of 16, a number of 9 without decimals and a number of 10 with 4
  // decimals.
  ASSERT_TRUE(run("dbfcreate " + p + " -s NAME 16 -n POP 9 0 -n RATIO 10 4 2>&1", out)) << out;
  ASSERT_TRUE(run("dbfadd " + p + " 'Springfield' 30720 0.1234 2>&1", out)) << out;
  ASSERT_TRUE(run("dbfadd " + p + " 'Shelbyville' -5 12.5 2>&1", out)) << out;

  // The reader.
  ASSERT_EQ(reader_open(p), 0);
  const HeaderInfo h = reader_header();
  ASSERT_EQ(h.status, 1);
  EXPECT_EQ(h.records, 2);
  ASSERT_EQ((h.header_length - 32) / 32, 3);
  // The declarators are evaluated from left to right, so the descriptors are requested in the
  // order 0, 1, 2.
  const FieldInfo name = reader_field(0), pop = reader_field(1), ratio = reader_field(2);
  EXPECT_EQ(name.name, "NAME");
  EXPECT_EQ(pop.name, "POP");
  EXPECT_EQ(ratio.name, "RATIO");
  EXPECT_EQ(pop.desc[2], 6);  // N 9: an 8-byte floating item
  EXPECT_EQ(ratio.desc[3], 4);
  struct Row {
    std::string name;
    double pop, ratio;
  };
  for (const Row &r : {Row{"Springfield", 30720, 0.1234}, Row{"Shelbyville", -5, 12.5}}) {
    // The values are then taken in field order, because decoding moves along the record from one
    // call to the next.
    ASSERT_EQ(reader_record(h.record_length), 1);
    EXPECT_EQ(reader_value(0, name.desc).text, r.name);
    EXPECT_EQ(reader_value(1, pop.desc).number, r.pop);
    EXPECT_EQ(reader_value(2, ratio.desc).number, r.ratio);
  }
  EXPECT_EQ(reader_record(h.record_length), -2);
  // The reader is finished with the file before the channel routines open it.
  dbsrie_();

  // The channel routines.
  int32_t ch = 0;
  ASSERT_EQ(dbopenC(&ch, p.c_str(), 1), 0);
  // Code 3 asks for the number of fields, 4 for the number of records and 2 for the record length,
  // which counts the flag byte: 1 + 16 + 9 + 10 = 36.
  EXPECT_EQ(dbinfC(ch, 3), 3);
  EXPECT_EQ(dbinfC(ch, 4), 2);
  EXPECT_EQ(dbinfC(ch, 2), 1 + 16 + 9 + 10);
  std::vector<char> rec(static_cast<std::size_t>(dbinfC(ch, 2)));
  // Record 2 is fetched directly, without reading record 1. The data comes back without its flag
  // byte, so the fields start at 0, 16 and 25.
  ASSERT_EQ(dbrdatC(ch, rec.data(), 2), 0);
  EXPECT_EQ(std::string(rec.data(), 16), "Shelbyville     ");
  // std::stod skips the leading blanks of the right-aligned numbers.
  EXPECT_EQ(std::stod(std::string(rec.data() + 16, 9)), -5);
  EXPECT_EQ(std::stod(std::string(rec.data() + 25, 10)), 12.5);
  dbclosC(ch);
}

}  // namespace
