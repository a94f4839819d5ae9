// dBASE transfers: dBASE files into new TAVO tables and TAVO tables into new
// dBASE files, their mapping dialogues scripted line by line, the refusals,
// round trips for every item type, an independent reader of the files
// written, and randomly damaged dBASE files.
#include <gtest/gtest.h>

#include <random>

#include "exchange/dbase/dbase_support.hpp"
#include "qxbase/testing_io.hpp"
#include "qxfeat/dbi.h"
#include "support/commands.hpp"
#include "tabledb/tables/tables_fixture.hpp"

namespace {

using namespace tables_test;
using dbtest::Builder;
using dbtest::FieldSpec;
namespace qt = qxb::testing;

// Tests the dBASE transfers in both directions, along with the line-by-line dialogues that rename
// and resize what is transferred. The import and export_ helpers call the interface with full
// table paths and return its status, and value decodes one item of one record so that results can
// be compared as numbers and text. Builder files supply the input for imports, while exports start
// from the table that ExportTest makes. Messages and scripted answers live in the testing
// library's shared state, so a test clears or sets them before the call they belong to.
class TransferTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    qt::set_fixed_time(2026, 3, 15);
  }
  int32_t import(const std::string &dbf, std::string_view table, int32_t prompt = 0) {
    Path d(dbf), t(tavo + "!vek!" + std::string(table));
    int32_t st = 99;
    rdbdti_(d.data, t.data, &prompt, &st, d.size(), t.size());
    return st;
  }
  int32_t export_(std::string_view table, const std::string &dbf, int32_t prompt = 0) {
    Path t(tavo + "!vek!" + std::string(table)), d(dbf);
    int32_t st = 99;
    rdbitd_(t.data, d.data, &prompt, &st, t.size(), d.size());
    return st;
  }
  bool said(std::string_view text) {
    for (const auto &m : qt::messages())
      if (m.text == text) return true;
    return false;
  }
  // Record n's value of an item: the number and the text.
  std::pair<double, std::string> value(int32_t ch, std::string_view item, int32_t n) {
    const auto d = lookup(ch, item).desc;
    // The buffer is larger than the records these tests make, and its full size is what the
    // decoder is told.
    std::vector<char> rec(4096, ' ');
    int32_t st = 0;
    tavget_(&ch, &n, rec.data(), &st);
    EXPECT_EQ(st, 0) << item << " " << n;
    double number = 0;
    char text[320];
    const int32_t len = 4096;
    tavdec_(rec.data(), &len, d.data(), &number, text, &st, sizeof text);
    return {number, qxtest::trim(std::string(text, sizeof text))};
  }
  // The leading blank is dBASE's flag for a live record; without it each field would be read one
  // byte too early.
  static std::string row(std::string fields) { return " " + fields; }

  // A field's bytes: left-aligned text or right-aligned number.
  static std::string left(std::string s, std::size_t w) {
    // Resizing pads short text and also cuts text longer than the field.
    s.resize(w, ' ');
    return s;
  }
  static std::string right(const std::string &s, std::size_t w) {
    // The min keeps the unsigned subtraction from wrapping when s is wider than w; such a string
    // comes back uncut. For "42" in 5 the result is three blanks and "42".
    return std::string(w - std::min(w, s.size()), ' ') + s;
  }

  // A dBASE file of every field kind, three records, the second deleted.
  std::string sample() {
    Builder b;
    b.fields = {{"NAME", 'C', 8},     {"COUNT", 'N', 5}, {"AREA", 'N', 9, 2},
                {"ELEV", 'F', 15, 3}, {"SEEN", 'D', 8},  {"PAVED", 'L', 1}};
    auto record = [](char flag, const std::string &name, const std::string &count,
                     const std::string &area, const std::string &elev, const std::string &seen,
                     const std::string &paved) {
      // The parts must follow the field list above in order and width: 1 + 8 + 5 + 9 + 15 + 8 + 1
      // = 47 bytes with the flag.
      return std::string(1, flag) + left(name, 8) + right(count, 5) + right(area, 9) +
             right(elev, 15) + left(seen, 8) + paved;
    };
    // The '*' marks the second record as deleted. The third has a blank date and a false logical
    // value.
    b.records = {record(' ', "Main St", "42", "12.50", "-17.250", "20140105", "T"),
                 record('*', "Gone", "1", "1.00", "1.000", "20000101", "F"),
                 record(' ', "Cafe", "-7", "0.01", "0.500", "", "F")};
    const std::string p = tmp / "sample.dbf";
    b.write(p);
    return p;
  }
};

TEST_F(TransferTest, ImportMakesOneItemPerFieldAndOneRecordPerLiveRecord) {
  EXPECT_EQ(import(sample(), "ROADS"), 0);
  EXPECT_TRUE(
      said("dBASE table " + (tmp / "sample.dbf") + " copied to TAVO table " + tavo + "!vek!ROADS"));
  // Only the two live records are counted, and the deleted one is not reported as missing from the
  // file.
  EXPECT_TRUE(said("Items: 6, Records: 2"));
  EXPECT_FALSE(said("Number of records transfered is incomplete according to the header of " +
                    (tmp / "sample.dbf")));
  const Opened t = open("ROADS", 1);
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.count, 2);
  struct Item {
    const char *name;
    int32_t type, width;
  };
  // The field's decimals decide the numeric type: N without decimals becomes type 5 in 4 bytes,
  // while N or F with decimals becomes type 6 in 8 bytes. A logical field becomes a 2-byte type 5
  // holding 1 or 0.
  for (const Item &i : std::vector<Item>{{"NAME", 2, 8},
                                         {"COUNT", 5, 4},
                                         {"AREA", 6, 8},
                                         {"ELEV", 6, 8},
                                         {"SEEN", 1, 8},
                                         {"PAVED", 5, 2}}) {
    const auto d = lookup(t.channel, i.name).desc;
    EXPECT_EQ(d[2], i.type) << i.name;
    EXPECT_EQ(d[1], i.width) << i.name;
  }
  EXPECT_EQ(value(t.channel, "NAME", 1).second, "Main St");
  EXPECT_EQ(value(t.channel, "COUNT", 1).first, 42);
  EXPECT_DOUBLE_EQ(value(t.channel, "AREA", 1).first, 12.5);
  EXPECT_DOUBLE_EQ(value(t.channel, "ELEV", 1).first, -17.25);
  EXPECT_EQ(value(t.channel, "SEEN", 1).first, 20140105);
  EXPECT_EQ(value(t.channel, "PAVED", 1).first, 1);
  // Record 2 is the file's third: the deleted one leaves no gap in the table's numbering.
  EXPECT_EQ(value(t.channel, "COUNT", 2).first, -7);
  EXPECT_EQ(value(t.channel, "PAVED", 2).first, 0);
  tavcls_(&t.channel);
}

TEST_F(TransferTest, ImportOfAShortFileReportsTheMissingRecords) {
  Builder b;
  b.fields = {{"ID", 'N', 4}};
  b.records = {row("   1"), row("   2")};
  // The header claims five records where the file holds two. The import still succeeds and reports
  // the difference in a message, so a caller who looks only at the status will not notice it.
  b.record_count = 5;
  const std::string p = tmp / "short.dbf";
  b.write(p);
  EXPECT_EQ(import(p, "SHORT"), 0);
  EXPECT_TRUE(said("Number of records transfered is incomplete according to the header of " + p));
  EXPECT_TRUE(said("Items: 1, Records: 2"));
  // The host's check of a short import: the table's count against the
  // header's.
  Opened t = open("SHORT", 1);
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(info(t.channel, 6), 2);
  tavcls_(&t.channel);
  dbtest::reader_open(p);
  EXPECT_EQ(dbtest::reader_header().records, 5);
  dbsrie_();
  // No records at all: an empty table with its items.
  b.records.clear();
  // The count is reset along with the records, as the 5 set above would otherwise stay in the
  // header.
  b.record_count = 0;
  b.write(p);
  EXPECT_EQ(import(p, "EMPTY"), 0);
  EXPECT_TRUE(said("Items: 1, Records: 0"));
  EXPECT_EQ(exists("EMPTY"), 1);
}

TEST_F(TransferTest, ImportRefusalsLeaveNoTable) {
  struct Case {
    std::string name;
    Builder file;
    std::string message;
  };
  Builder none;  // no fields: the field count is 0
  Builder unknown;
  unknown.fields = {{"ID", 'N', 4}, {"ODD", 'X', 3}};
  unknown.records = {row("   1abc")};
  Builder bad_item;  // a field name that is no legal item name
  bad_item.fields = {{"1ST", 'C', 4}};
  bad_item.records = {row("abcd")};
  Builder many;
  // 256 fields of one character each are refused when the header is read, just like a file without
  // fields.
  for (int i = 0; i < 256; ++i) many.fields.push_back({"F" + std::to_string(i), 'C', 1});
  const std::vector<Case> cases = {
      {"NONE", none, "Error reading dBASE file %1% header"},
      {"MANY", many, "Error reading dBASE file %1% header"},
      {"UNKNOWN", unknown, "Error reading dBASE file %1% field definition"},
      {"BADITEM", bad_item, "Item 1ST is not valid"},
  };
  for (const Case &c : cases) {
    qt::clear_messages();
    const std::string p = tmp / (c.name + ".dbf");
    c.file.write(p);
    // The table takes the case's name, so the check that follows looks for exactly the table this
    // import would have made.
    EXPECT_EQ(import(p, c.name), -4) << c.name;
    EXPECT_EQ(exists(c.name), 0) << c.name;
    std::string text = c.message;
    // The %1% stands for the file's path, known only once the case runs. The message about the
    // item name has no such mark and is used as it is.
    if (const auto at = text.find("%1%"); at != std::string::npos) text.replace(at, 3, p);
    EXPECT_TRUE(said(text)) << c.name << ": " << text;
  }
  EXPECT_EQ(import(tmp / "missing.dbf", "X"), -4);
  EXPECT_TRUE(said("Error opening dBASE file " + (tmp / "missing.dbf")));
  // An existing table is reported and kept.
  make_table("KEPT");
  // The same status -4 covers an existing table, so the message is what tells it apart from a bad
  // file.
  EXPECT_EQ(import(sample(), "KEPT"), -4);
  EXPECT_TRUE(said("TAVO file " + tavo + "!vek!KEPT already exists"));
  EXPECT_EQ(exists("KEPT"), 1);
}

TEST_F(TransferTest, ImportOfDamagedFilesGivesStatusesAndNoPartialTable) {
  const qxtest::Bytes good = qxtest::read_bytes(sample());
  // The fixed seed gives the same damage on every run, so the round number in a failure is enough
  // to reproduce it.
  std::mt19937 rng(62);
  for (int round = 0; round < 200; ++round) {
    qxtest::Bytes b = good;
    const int changes = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < changes; ++k) {
      const std::size_t at = rng() % b.size();
      // About one change in five cuts the file at a random place; the others overwrite a single
      // byte.
      if (rng() % 5 == 0)
        b.resize(at);
      else
        b[at] = static_cast<unsigned char>(rng());
      // The next pass would take a remainder by the size, which must not be zero.
      if (b.empty()) break;
    }
    const std::string p = tmp / "damaged.dbf";
    qxtest::write_bytes(p, b);
    const int32_t st = import(p, "DAMAGED");
    EXPECT_TRUE(st == 0 || st == -4) << round << ": " << st;
    // Damage may leave a file that can still be imported, so either status is accepted, but a
    // table must exist exactly when the status is 0.
    EXPECT_EQ(exists("DAMAGED") != 0, st == 0) << round;
    // A table left here would make the next round fail because it exists, whatever the state of
    // its file.
    if (st == 0) erase("DAMAGED");
    qt::clear_messages();
  }
}

// ---- export ---------------------------------------------------------------------

// A table of every item type with two records.
class ExportTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    // The items cover the six types in order, from 1 for a date to 6 for a floating-point number.
    // The last argument, where given, is the number of decimals: 2 for AREA and 3 for ELEV.
    const int32_t ch = define("ALL");
    ASSERT_EQ(add(ch, "WHEN", 1, 8), 0);
    ASSERT_EQ(add(ch, "NAME", 2, 10), 0);
    ASSERT_EQ(add(ch, "CODE", 3, 5), 0);
    ASSERT_EQ(add(ch, "AREA", 4, 9, "", 0, 0, 2), 0);
    ASSERT_EQ(add(ch, "COUNT", 5, 4), 0);
    ASSERT_EQ(add(ch, "ELEV", 6, 8, "", 0, 0, 3), 0);
    struct Row {
      double when;
      std::string name;
      double code, area, count, elev;
    };
    int32_t n = 0;
    for (const Row &r : {Row{20140105, "Main St", 12, 1234.5, 42, -17.25},
                         Row{19991231, "Side Rd", -3, 0.01, -7, 0.5}}) {
      // The buffer is as long as the table's record and starts blank; each encoding call then
      // fills in one item's part of it.
      std::vector<char> rec(static_cast<std::size_t>(info(ch, 2)), ' ');
      const int32_t len = static_cast<int32_t>(rec.size());
      int32_t st = 0;
      const std::string blank(320, ' ');
      const std::string name = qxtest::pad(r.name, 320);
      const std::vector<std::pair<const char *, double>> nums = {{"WHEN", r.when},
                                                                 {"CODE", r.code},
                                                                 {"AREA", r.area},
                                                                 {"COUNT", r.count},
                                                                 {"ELEV", r.elev}};
      // The encoder takes both a number and a text for any item. Numeric items pass blank text,
      // and NAME further down passes a zero with its text.
      for (const auto &[item, v] : nums) {
        const auto d = lookup(ch, item).desc;
        tavenc_(d.data(), &v, blank.data(), &len, rec.data(), &st, blank.size());
        ASSERT_EQ(st, 0) << item;
      }
      const auto d = lookup(ch, "NAME").desc;
      const double zero = 0;
      tavenc_(d.data(), &zero, name.data(), &len, rec.data(), &st, name.size());
      ++n;
      tavput_(&ch, &n, rec.data(), &st);
      ASSERT_EQ(st, 0);
    }
    tavcls_(&ch);
    // Clearing here keeps messages from building the table out of the tests' own checks.
    qt::clear_messages();
  }
};

TEST_F(ExportTest, ExportNamesTheFileAndRefusesOtherExtensions) {
  // A name without an extension gets ".dbf" on disk, but the message repeats the name as it was
  // given.
  EXPECT_EQ(export_("ALL", tmp / "out"), 0);
  EXPECT_TRUE(file_exists(tmp / "out.dbf"));
  EXPECT_TRUE(said("TAVO table " + tavo + "!vek!ALL copied to dBASE database " + (tmp / "out")));
  EXPECT_TRUE(said("Fields: 6, Records: 2"));
  // The extension is accepted in any mix of cases and kept as typed.
  EXPECT_EQ(export_("ALL", tmp / "Upper.DbF"), 0);
  EXPECT_TRUE(file_exists(tmp / "Upper.DbF"));
  // The table does not exist either, yet the message is about the extension: the file name is
  // checked before the table is opened.
  EXPECT_EQ(export_("NOSUCH", tmp / "x.txt"), -1);
  EXPECT_TRUE(said("Output dBASE filename must have the \".dbf\" extension."));
  EXPECT_NE(export_("NOSUCH", tmp / "x.dbf"), 0);
  EXPECT_TRUE(said("Unable to open TAVO file " + tavo + "!vek!NOSUCH"));
}

TEST_F(ExportTest, RoundTripKeepsEveryItemTypesValues) {
  ASSERT_EQ(export_("ALL", tmp / "trip.dbf"), 0);
  ASSERT_EQ(import(tmp / "trip.dbf", "BACK"), 0);
  const Opened a = open("ALL", 1), b = open("BACK", 1);
  ASSERT_EQ(b.count, 2);
  for (int32_t n = 1; n <= 2; ++n) {
    // Values are compared rather than item types, since a dBASE field does not record which TAVO
    // type it came from. An N field without decimals, for instance, is imported as type 5.
    for (const char *item : {"WHEN", "CODE", "AREA", "COUNT", "ELEV"})
      EXPECT_DOUBLE_EQ(value(b.channel, item, n).first, value(a.channel, item, n).first)
          << item << " " << n;
    EXPECT_EQ(value(b.channel, "NAME", n).second, value(a.channel, "NAME", n).second);
  }
  tavcls_(&a.channel);
  tavcls_(&b.channel);
}

TEST_F(ExportTest, AnIndependentReaderSeesTheSameValues) {
  const std::string python = qxtest::python_with("dbfread");
  if (python.empty()) GTEST_SKIP() << "python3-dbfread is not installed";
  ASSERT_EQ(export_("ALL", tmp / "check.dbf"), 0);
  qxtest::write_file(tmp / "dump.py",
                     "import sys, dbfread\n"
                     "for r in dbfread.DBF(sys.argv[1]):\n"
                     "  print('|'.join(repr(v) for v in r.values()))\n");
  std::string out;
  ASSERT_TRUE(qxtest::run(python + " " + (tmp / "dump.py") + " " + (tmp / "check.dbf"), out))
      << out;
  // The reader prints Python values, so the line also shows the field types: a real date, text
  // without its padding, whole numbers for CODE and COUNT and fractions for AREA and ELEV.
  EXPECT_EQ(out,
            "datetime.date(2014, 1, 5)|'Main St'|12|1234.5|42|-17.25\n"
            "datetime.date(1999, 12, 31)|'Side Rd'|-3|0.01|-7|0.5\n");
}

TEST_F(ExportTest, DuplicateFieldNamesFailAndLeaveNoFile) {
  const int32_t ch = define("DUP");
  // A dBASE field name holds 10 characters, so both items shorten to LONGNAME_A and collide.
  ASSERT_EQ(add(ch, "LONGNAME_A1", 2, 3), 0);
  ASSERT_EQ(add(ch, "LONGNAME_A2", 2, 3), 0);
  tavcls_(&ch);
  EXPECT_EQ(export_("DUP", tmp / "dup.dbf"), -1);
  EXPECT_FALSE(file_exists(tmp / "dup.dbf"));
  bool found = false;
  for (const auto &m : qt::messages())
    found = found || m.text.rfind("Duplicate field names not allowed.", 0) == 0;
  EXPECT_TRUE(found);
  // The writer is free again.
  EXPECT_EQ(export_("ALL", tmp / "after.dbf"), 0);
}

TEST_F(ExportTest, ExportDialogueRenamesAField) {
  // A line gives the item, the new field name and then optionally the width and type. The first
  // line changes the name alone; the second also widens NAME from 10 to 20.
  qt::set_input_lines({"when stamp", "name label 20 c", "END"});
  EXPECT_EQ(export_("ALL", tmp / "mapped.dbf", 1), 0);
  const std::string p = tmp / "mapped.dbf";
  ASSERT_EQ(dbtest::reader_open(p), 0);
  dbtest::reader_header();
  EXPECT_EQ(dbtest::reader_field(0).name, "STAMP");
  const auto f = dbtest::reader_field(1);
  EXPECT_EQ(f.name, "LABEL");
  EXPECT_EQ(f.desc[1], 20);
  dbsrie_();
  // Declining the definitions makes no file.
  qt::set_input_lines({"when stamp", ""});
  // The empty line ends the entry without END, which brings two questions: whether the entry is
  // done, answered yes, and whether to use the definitions, answered no.
  qt::set_yesno_answers({true, false});
  EXPECT_EQ(export_("ALL", tmp / "declined.dbf", 1), -1);
  EXPECT_FALSE(file_exists(tmp / "declined.dbf"));
  EXPECT_TRUE(said("*** No definitions entered ***"));
}

// ---- the dialogues -------------------------------------------------------------------

struct FieldTable {
  std::string fields;  // 32 per entry
  std::string items;   // 16 per entry
  std::vector<int32_t> defs;
  // Field and item names start out equal, so a test can tell a renamed item from an untouched one.
  // Each definition adds five numbers, of which the second is the width, the third the type, the
  // fourth the decimals and the fifth the output width.
  explicit FieldTable(const std::vector<std::pair<std::string, std::array<int32_t, 5>>> &f) {
    for (const auto &[name, d] : f) {
      fields += qxtest::pad(name, 32);
      items += qxtest::pad(name, 16);
      defs.insert(defs.end(), d.begin(), d.end());
    }
  }
  std::string item(int i) const { return qxtest::trim(items.substr(16 * i, 16)); }
};

using DialogueTest = TransferTest;

int32_t run_pm4(FieldTable &t) {
  // The count comes from the five numbers per field. The dialogue changes items and defs in place,
  // so the tests read the outcome from t.
  const int32_t count = static_cast<int32_t>(t.defs.size() / 5);
  int32_t st = 99;
  rdbpm4_(t.fields.data(), t.items.data(), t.defs.data(), &count, &st, 32, 16);
  return st;
}

TEST_F(DialogueTest, FieldDialogueKeepsNamesAtOnceAndDefinitionsOnlyWhenValid) {
  FieldTable t({{"NAME", {1, 8, 2, -1, 8}}, {"AREA", {2, 8, 4, 2, 8}}});
  // The second line renames the item before its width "abc" fails, so the name stays and the width
  // remains 8. In the third, "#" leaves the name alone and 6 6 c sets width, output width and
  // type. The closing word works in lower case too.
  qt::set_input_lines({"name label", "name newname abc", "area # 6 6 c", "nope x", "end"});
  EXPECT_EQ(run_pm4(t), 0);
  EXPECT_EQ(t.item(0), "NEWNAME");  // kept although the width was no integer
  EXPECT_EQ(t.defs[1], 8);
  EXPECT_TRUE(said("Integer value expected for Item Width"));
  // N to C without a sixth word: decimals -1.
  EXPECT_EQ((std::vector<int32_t>(t.defs.begin() + 5, t.defs.end())),
            (std::vector<int32_t>{2, 6, 2, -1, 6}));
  EXPECT_TRUE(said("Field NOPE not found"));
}

TEST_F(DialogueTest, FieldDialogueRejectsBadWordsAndChecksTheItem) {
  FieldTable t({{"AREA", {2, 8, 4, 2, 8}}});
  // Each of the first three lines fails at a later word than the one before. The fourth is well
  // formed but asks for 6 decimals in a width of 6, where at most 5 would fit. The item's name
  // alone brings the usage text.
  qt::set_input_lines({"area # 8 x", "area # 8 8 q", "area # 8 8 n z", "area # 6 8 n 6", "area"});
  // The input ends without END, so both closing questions are asked and answered yes.
  qt::set_yesno_answers({true, true});
  EXPECT_EQ(run_pm4(t), 0);
  for (const char *m : {"Integer value expected for Item Output Width",
                        "Invalid type - Expected D, C, I, N, B, or F",
                        "Integer value expected for Item Decimal Places",
                        "Number of decimal places must be less than the Item Width."})
    EXPECT_TRUE(said(m)) << m;
  // Even the valid width 6 of the fourth line is dropped: the numbers are stored only when the
  // whole line holds together.
  EXPECT_EQ(t.defs, (std::vector<int32_t>{2, 8, 4, 2, 8}));  // nothing kept
  EXPECT_TRUE(
      said("Usage: <field_name> {item_name} {item_width} {output_width} {item_type} "
           "{decimal_places}"));
}

TEST_F(DialogueTest, FieldDialogueEndOfInputAsksAndCanDecline) {
  FieldTable t({{"AREA", {2, 8, 4, 2, 8}}});
  qt::set_input_lines({});
  qt::set_yesno_answers({true, false});
  EXPECT_EQ(run_pm4(t), -1);
  EXPECT_TRUE(said("*** No definitions entered ***"));
  const auto &p = qt::prompts();
  // The prompts are looked up without regard to order or to others that may lie between them.
  EXPECT_NE(std::find(p.begin(), p.end(), "Are you done entering the definitions"), p.end());
  EXPECT_NE(std::find(p.begin(), p.end(), "Do you wish to use these definitions"), p.end());
}

struct Mappings {
  std::string items = std::string(3 * 16, ' '), fields = std::string(3 * 32, ' '),
              types = std::string(3 * 16, ' ');
  // Starting from 9 makes a value written by the dialogue, such as decimals of -1, distinct from
  // one left alone.
  std::vector<int32_t> widths = std::vector<int32_t>(3, 9), decimals = std::vector<int32_t>(3, 9);
  int32_t count = -1;
  std::string field(int i) const { return qxtest::trim(fields.substr(32 * i, 32)); }
  std::string type(int i) const { return qxtest::trim(types.substr(16 * i, 16)); }
};

int32_t run_pm3(Mappings &m, const std::vector<std::string> &list, int32_t maximum = 3) {
  std::string l;
  // Every list entry is padded to 42 characters, the length passed last in the call, so that the
  // names can be found at fixed steps.
  for (const auto &s : list) l += qxtest::pad(s, 42);
  const int32_t n = static_cast<int32_t>(list.size());
  int32_t st = 99;
  rdbpm3_(m.items.data(), m.fields.data(), m.types.data(), m.widths.data(), m.decimals.data(),
          &m.count, &maximum, l.data(), &n, &st, 16, 32, 16, 42);
  return st;
}

TEST_F(DialogueTest, ColumnDialogueReplacesADefinitionWhole) {
  Mappings m;
  // The second line for area replaces the first completely: the field name returns to AREA, the
  // width is 10, and the type and decimals from before are gone. The bare "code" makes no
  // definition and "zzz" is not in the list, so NAME becomes the second entry.
  qt::set_input_lines({"area acres 12 n 3", "area # 10", "code", "zzz x", "name nm 5 q", "END"});
  EXPECT_EQ(run_pm3(m, {"AREA", "CODE", "NAME"}), 0);
  ASSERT_EQ(m.count, 2);
  EXPECT_EQ(m.field(0), "AREA");
  EXPECT_EQ(m.widths[0], 10);
  EXPECT_EQ(m.type(0), "");
  EXPECT_EQ(m.decimals[0], -1);
  EXPECT_TRUE(said("Item ZZZ not found"));
  // The name and width before the failing type stay.
  EXPECT_EQ(m.field(1), "NM");
  EXPECT_EQ(m.widths[1], 5);
  EXPECT_TRUE(said("Invalid type - Expected D,C,N,F,M or L"));
}

TEST_F(DialogueTest, ColumnDialogueStopsAtTheMaximum) {
  Mappings m;
  qt::set_input_lines({"a x", "b y", "c z"});
  // These answer the closing questions, as no END is given.
  qt::set_yesno_answers({true, true});
  // With an empty list the names a and b are accepted without being looked up. The third
  // definition exceeds the maximum of 2 and is reported, while the first two are kept and the
  // status is still 0.
  EXPECT_EQ(run_pm3(m, {}, 2), 0);
  EXPECT_EQ(m.count, 2);
  EXPECT_TRUE(said("Too many column definitions entered"));
}

}  // namespace
