// The dBASE reader over hand-made files: the header and the code page it
// selects, field descriptors as item descriptors, record statuses, the
// decoding of each kind of field, the listing, the field names and the
// table list; damaged files give statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbase_support.hpp"
#include "qxbase/testing.hpp"
#include "support/qxtest.hpp"

namespace {

using namespace dbtest;

class DbfReader : public qxtest::Test {
 protected:
  // The reader keeps its file open between calls, so it is ended here even when a test stopped
  // early.
  void TearDown() override {
    dbsrie_();
    qxtest::Test::TearDown();
  }
  std::string path(const std::string &name = "in.dbf") { return tmp / name; }

  // Opens the file and reads its header and every descriptor.
  std::vector<FieldInfo> open_all(const std::string &p) {
    // EXPECT is used because the helper returns a value. The file stays open afterwards, ready for
    // reader_record.
    EXPECT_EQ(reader_open(p), 0);
    const HeaderInfo h = reader_header();
    EXPECT_EQ(h.status, 1);
    std::vector<FieldInfo> out;
    // The reader does not report a field count, so it is derived from the header length. Integer
    // division drops the terminator: three fields give 129, and (129 - 32) / 32 = 3.
    for (int k = 0; k < (h.header_length - 32) / 32; ++k) out.push_back(reader_field(k));
    return out;
  }
};

TEST_F(DbfReader, FieldDescriptorsMapToItemDescriptors) {
  Builder b;
  b.fields = {{"C20", 'C', 20},    {"DAY", 'D', 8},     {"N8", 'N', 8, 0},   {"N7", 'N', 7, 0},
              {"N5D2", 'N', 5, 2}, {"F13", 'F', 13, 3}, {"F14", 'F', 14, 4}, {"L", 'L', 1},
              {"MEMO", 'M', 10},   {"BIN", 'B', 10},    {"GEN", 'G', 10}};
  b.write(path());
  const std::vector<FieldInfo> f = open_all(path());
  ASSERT_EQ(f.size(), b.fields.size());
  // The five words are the field index, the item's size in bytes, its type, its decimals and its
  // display width. The pairs N8/N7 and F14/F13 sit on either side of a size limit: N 8 without
  // decimals becomes an 8-byte float but N 7 a 4-byte integer, and F 14 takes 8 bytes where F 13
  // takes 4.
  const std::vector<std::array<int32_t, 5>> expect = {
      {0, 20, 2, -1, 20}, {1, 8, 1, -1, 10},  {2, 8, 6, 0, 8},    {3, 4, 5, -1, 7},
      {4, 4, 6, 2, 5},    {5, 4, 6, 3, 13},   {6, 8, 6, 4, 14},   {7, 2, 5, -1, 5},
      {8, 10, 2, -1, 10}, {9, 10, 2, -1, 10}, {10, 10, 2, -1, 10}};
  for (std::size_t i = 0; i < f.size(); ++i) {
    SCOPED_TRACE(b.fields[i].name);
    EXPECT_EQ(f[i].status, 1);
    EXPECT_EQ(f[i].name, b.fields[i].name);
    EXPECT_EQ(std::vector<int32_t>(f[i].desc, f[i].desc + 5),
              std::vector<int32_t>(expect[i].begin(), expect[i].end()));
  }
}

TEST_F(DbfReader, UnknownLetterLeavesTheDescriptorAndIssuesANotice) {
  Builder b;
  b.fields = {{"ODD", 'Q', 4}};
  b.write(path());
  ASSERT_EQ(reader_open(path()), 0);
  ASSERT_EQ(reader_header().status, 1);
  const FieldInfo f = reader_field(0);
  EXPECT_EQ(f.status, 1);
  // The status is still 1, so the untouched -9 and the notice are what tell the caller that the
  // letter was not recognised.
  EXPECT_EQ(f.desc[0], -9);
  // The list must be known to hold a message before back() is called on it.
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().text, "Unknown Data Type");
  EXPECT_EQ(qxb::testing::messages().back().severity, 1);
}

TEST_F(DbfReader, RecordsReadLiveDeletedAndEnd) {
  Builder b;
  b.fields = {{"NAME", 'C', 4}};
  // A blank flag marks a live record and an asterisk a deleted one. With four characters of text
  // that makes the length 5 used below.
  b.records = {" abcd", "*gone", " efgh"};
  b.write(path());
  const auto f = open_all(path());
  EXPECT_EQ(reader_record(5), 1);
  EXPECT_EQ(reader_value(0, f[0].desc).text, "abcd");
  // The deleted record is reported but still consumed, so the next read delivers the third one.
  EXPECT_EQ(reader_record(5), -1);
  EXPECT_EQ(reader_record(5), 1);
  EXPECT_EQ(reader_value(0, f[0].desc).text, "efgh");
  EXPECT_EQ(reader_record(5), -2);
  // The file has already ended here, yet the answer is -3 and not -2: the length is checked before
  // the end of the file matters.
  EXPECT_EQ(reader_record(5121), -3);
  EXPECT_EQ(reader_record(0), -3);
}

TEST_F(DbfReader, FileWithoutRecordsEndsAtTheFirstRead) {
  Builder b;
  b.fields = {{"NAME", 'C', 4}};
  b.write(path());
  open_all(path());
  // Behind the header there is just the one-byte end mark, which must not pass for the start of a
  // record.
  EXPECT_EQ(reader_record(5), -2);
}

TEST_F(DbfReader, ExtraHeaderByteStillGivesTheFieldsAndTheFirstRecord) {
  Builder b;
  b.fields = {{"A", 'C', 2}, {"B", 'N', 3}};
  b.records = {" xy 42"};
  // The extra byte moves the first record to offset 98, one past the usual place. The field count
  // must not change: (98 - 32) / 32 is still 2.
  b.extra = 1;
  b.write(path());
  ASSERT_EQ(reader_open(path()), 0);
  const HeaderInfo h = reader_header();
  EXPECT_EQ(h.header_length, 32 * 2 + 34);
  ASSERT_EQ((h.header_length - 32) / 32, 2);
  const FieldInfo a = reader_field(0), n = reader_field(1);
  ASSERT_EQ(reader_record(h.record_length), 1);
  EXPECT_EQ(reader_value(0, a.desc).text, "xy");
  EXPECT_EQ(reader_value(1, n.desc).number, 42);
}

TEST_F(DbfReader, FieldTextDecodesByLetter) {
  struct Case {
    char letter;
    std::string bytes;
    int type;  // word 3 of the caller's descriptor
    double number;
    std::string text;
  };
  // Blank, starred and overflowing numbers give 0, and "+7abc" gives the 7 in front of the
  // letters. A date cut to "2014" reads as 20140000, its missing digits counting as zeros. For
  // logicals y and T are true, while N and ? are false. An expected -777 means that no number was
  // stored.
  const std::vector<Case> cases = {
      {'N', "  12.50", 6, 12.5, ""},
      {'N', "       ", 6, 0, ""},
      {'N', "*******", 6, 0, ""},
      {'N', " -1e-3 ", 6, -0.001, ""},
      {'N', "  1e999", 6, 0, ""},
      {'N', "  +7abc", 6, 7, ""},
      {'F', "1.5E+03", 6, 1500, ""},
      {'D', "20140105", 1, 20140105, "20140105"},
      {'D', "        ", 1, 0, ""},
      {'D', "2014    ", 1, 20140000, "2014"},
      {'D', "20140105", 2, -777, "20140105"},  // not a date item: no number
      {'L', "y", 5, 1, ""},
      {'L', "T", 5, 1, ""},
      {'L', "N", 5, 0, ""},
      {'L', "?", 5, 0, ""},
      {'C', "ab  ", 2, -777, "ab"},
      {'M', "0000000012", 2, -777, "0000000012"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " '" + c.bytes + "'");
    Builder b;
    // The field is as wide as the sample text, so the record length is that size plus the flag
    // byte.
    b.fields = {{"V", c.letter, static_cast<int>(c.bytes.size())}};
    b.records = {" " + c.bytes};
    b.write(path());
    const auto f = open_all(path());
    ASSERT_EQ(reader_record(static_cast<int32_t>(c.bytes.size()) + 1), 1);
    // A hand-made descriptor replaces the one from the file, so that a D field can be read as text
    // (type 2) as well as a date (type 1).
    const int32_t desc[5] = {0, 0, c.type, -1, 0};
    const Value v = reader_value(0, desc);
    EXPECT_EQ(v.number, c.number);
    EXPECT_EQ(v.text, c.text);
    // The next case rewrites the same path, so the file is released first.
    dbsrie_();
  }
}

// The reader keeps a position in the current record and moves it by the width of the field asked
// for. Callers that want correct values therefore ask for the fields in order.
TEST_F(DbfReader, DecodingFollowsTheReadPositionNotTheFieldIndex) {
  Builder b;
  b.fields = {{"A", 'C', 3}, {"B", 'C', 2}, {"C", 'C', 4}};
  b.records = {" abcdeFGHI"};
  b.write(path());
  const auto f = open_all(path());
  ASSERT_EQ(reader_record(10), 1);
  // Asking for field 2 first takes its width (4) from the record's start.
  EXPECT_EQ(reader_value(2, f[2].desc).text, "abcd");
  // Four characters are used up, so field 0 takes its three from the fifth one on.
  EXPECT_EQ(reader_value(0, f[0].desc).text, "eFG");
  // Past the record's end the field reads as blanks.
  EXPECT_EQ(reader_value(2, f[2].desc).text, "HI");
}

TEST_F(DbfReader, CodePageComesFromTheLanguageDriverElseTheCompanion) {
  Builder b;
  b.fields = {{"NAME", 'C', 4}};
  // The byte E9 is é in both CP1252 and ISO-8859-1, and is not valid UTF-8 on its own. The
  // expected C3 A9 shows that the text was converted.
  b.records = {std::string(" caf\xE9")};
  {
    SCOPED_TRACE("language driver 0x57");
    b.language_driver = 0x57;
    b.write(path("a.dbf"));
    write_file(tmp / "a.cpg", "UTF-8");  // the header's id wins
    const auto f = open_all(path("a.dbf"));
    EXPECT_EQ(qxb::testing::source_code_page(true), "CP1252");
    ASSERT_EQ(reader_record(5), 1);
    EXPECT_EQ(reader_value(0, f[0].desc).text, "caf\xC3\xA9");
    dbsrie_();
  }
  {
    SCOPED_TRACE("companion");
    b.language_driver = 0;
    b.write(path("b.dbf"));
    // Just the first line of the companion file names the code page; the rest must be ignored.
    write_file(tmp / "b.cpg", "ISO-8859-1\r\nignored");
    open_all(path("b"));  // no extension: ".dbf" is added
    EXPECT_EQ(qxb::testing::source_code_page(true), "ISO-8859-1");
    dbsrie_();
  }
  {
    SCOPED_TRACE("neither: the code page stays as it was");
    // The driver byte is still 0 from the previous block and there is no c.cpg. The expected name
    // is the one set by the companion of b.dbf, so this block depends on running after it.
    b.write(path("c.dbf"));
    open_all(path("c.dbf"));
    EXPECT_EQ(qxb::testing::source_code_page(true), "ISO-8859-1");
  }
}

TEST_F(DbfReader, WithoutTheLanguageDriverTableTheCompanionDecides) {
  Builder b;
  b.fields = {{"NAME", 'C', 4}};
  b.language_driver = 0x57;
  b.write(path());
  write_file(tmp / "in.cpg", "ISO-8859-1");
  // With LoadDBSMAT made to fail, the header's 0x57 cannot be turned into a code page, although
  // the same byte gives CP1252 in the test above.
  qxb::testing::fail_call("LoadDBSMAT", 1, 0, 100);
  open_all(path());
  EXPECT_EQ(qxb::testing::source_code_page(true), "ISO-8859-1");
}

TEST_F(DbfReader, NameSpelledInAnotherCaseOpensTheFile) {
  Builder b;
  b.fields = {{"NAME", 'C', 4}};
  b.write(tmp / "ROADS.DBF");
  // Two things are resolved at once: the missing extension and the different case of the name.
  EXPECT_EQ(reader_open(tmp / "roads"), 0);
  EXPECT_EQ(reader_header().status, 1);
  EXPECT_EQ(reader_open(tmp / "nothere.dbf"), -1);
  // The failed open also ends the earlier one: ROADS.DBF was readable a moment ago, but now no
  // file is open.
  EXPECT_EQ(reader_header().status, -2);
}

TEST_F(DbfReader, DamagedHeadersAndDescriptorsGiveMinusTwoAndCloseTheFile) {
  Builder b;
  b.fields = {{"A", 'C', 2}, {"B", 'C', 2}};
  const Bytes good = b.bytes();
  {
    SCOPED_TRACE("short header");
    // Twenty bytes are fewer than the fixed 32-byte header.
    write_bytes(path(), Bytes(good.begin(), good.begin() + 20));
    ASSERT_EQ(reader_open(path()), 0);
    EXPECT_EQ(reader_header().status, -2);
    EXPECT_EQ(reader_field(0).status, -2);
  }
  {
    SCOPED_TRACE("descriptors cut short");
    // Fifty bytes hold the fixed header and 18 of the first descriptor's 32 bytes. Reading the
    // header therefore succeeds, and the damage appears with the first field.
    write_bytes(path(), Bytes(good.begin(), good.begin() + 50));
    ASSERT_EQ(reader_open(path()), 0);
    EXPECT_EQ(reader_header().status, 1);
    EXPECT_EQ(reader_field(0).status, -2);
    EXPECT_EQ(reader_record(5), -2);  // closed
  }
  {
    SCOPED_TRACE("field index beyond the per-field tables");
    write_bytes(path(), good);
    ASSERT_EQ(reader_open(path()), 0);
    EXPECT_EQ(reader_header().status, 1);
    EXPECT_EQ(reader_field(256).status, -2);
    // Field 0 exists in this intact file; it fails because the refused index before it closed the
    // reader.
    EXPECT_EQ(reader_field(0).status, -2);
  }
}

TEST_F(DbfReader, RandomlyDamagedFilesAreReadWithoutFault) {
  Builder b;
  b.fields = {{"NAME", 'C', 12}, {"N", 'N', 9, 2}, {"D", 'D', 8}, {"L", 'L', 1}, {"F", 'F', 14, 5}};
  // The parts add up to the record length the builder computes: 1 + 12 + 9 + 8 + 1 + 14 = 45.
  for (int i = 0; i < 6; ++i)
    b.records.push_back(" name" + std::to_string(i) + "       " + "   123.45" + "20200101" + "T" +
                        "  1.23456E+002");
  const Bytes good = b.bytes();
  // The fixed seed repeats the same damage in each run, so a failing round can be reproduced.
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    Bytes bad = good;
    const int hits = 1 + static_cast<int>(rng() % 8);
    // From one to eight bytes are overwritten anywhere in the file, header included. About one
    // file in four is then also cut short, possibly to nothing.
    for (int h = 0; h < hits; ++h) bad[rng() % bad.size()] = static_cast<unsigned char>(rng());
    if (rng() % 4 == 0) bad.resize(rng() % bad.size());
    write_bytes(path(), bad);
    if (reader_open(path()) != 0) continue;
    const HeaderInfo h = reader_header();
    if (h.status < 0) continue;
    std::vector<FieldInfo> f;
    // A damaged header can claim up to 65535 bytes, or some two thousand fields. The limit of 300
    // keeps the loop short but still goes past index 255, so the refusal of index 256 is reached
    // too.
    for (int k = 0; k < (h.header_length - 32) / 32 && k < 300; ++k) {
      f.push_back(reader_field(k));
      if (f.back().status < 0) break;
    }
    if (f.empty() || f.back().status < 0) continue;
    // Twenty reads are more than the six records, so the end of the file is normally reached.
    for (int r = 0; r < 20; ++r) {
      const int32_t st = reader_record(h.record_length);
      if (st == -2 || st == -3) break;
      // Deleted records are stepped over without decoding.
      if (st != 1) continue;
      // The descriptor may still hold -9 in each word if damage made the letter unknown, and
      // decoding has to cope with that too.
      for (std::size_t k = 0; k < f.size(); ++k) reader_value(static_cast<int32_t>(k), f[k].desc);
    }
    dbsrie_();
  }
  // No values are compared: the test passes when the three hundred rounds finish without a crash.
  SUCCEED();
}

TEST_F(DbfReader, ListingShowsEveryFieldOnThePagedOutput) {
  Builder b;
  b.fields = {{"NAME", 'C', 20}, {"AREA", 'N', 12, 3}, {"WHEN", 'D', 8}};
  b.write(path());
  // The listing opens the file itself, so there is no reader_open before it. The temporary strings
  // from path() live until the call has returned.
  dbsrls_(path().data(), path().size());
  // (the first line is " "; the paged output drops trailing blanks)
  const std::vector<std::string> expect = {"",
                                           "FIELD      WIDTH TYPE N.DEC",
                                           "---------- ----- ---- -----",
                                           "NAME          20   C      -",
                                           "AREA          12   N      3",
                                           "WHEN           8   D      -"};
  EXPECT_EQ(qxb::testing::page_lines(), expect);
  EXPECT_EQ(reader_header().status, -2);  // the listing leaves the reader closed
}

TEST_F(DbfReader, ListingStopsWhenTheUserEndsIt) {
  Builder b;
  b.fields = {{"A", 'C', 1}, {"B", 'C', 1}, {"C", 'C', 1}};
  b.write(path());
  // Three heading lines and one field make four lines, so fields B and C must not appear; the full
  // listing would have six.
  qxb::testing::stop_pages_after(4);
  dbsrls_(path().data(), path().size());
  EXPECT_EQ(qxb::testing::page_lines().size(), 4u);
}

TEST_F(DbfReader, ListingAndNamesReportFilesTheyCannotRead) {
  const std::string missing = path("missing.dbf");
  dbsrls_(missing.data(), missing.size());
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().text, "Error opening database file " + missing + ".");
  EXPECT_EQ(qxb::testing::messages().back().severity, 4);

  // Ten bytes are too few for a header, so this file opens but cannot be read, which gives a
  // different message from the missing one.
  write_bytes(path("short.dbf"), Bytes(10, 3));
  char names[16 * 4];
  // The count starts at 7 so that the expected 0 can only come from the call.
  int32_t count = 7;
  const std::string shortp = path("short.dbf");
  dbsral_(shortp.data(), names, &count, shortp.size(), 16);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(qxb::testing::messages().back().text, "Error reading database file " + shortp + ".");
}

TEST_F(DbfReader, FieldNamesComeBackInOrder) {
  Builder b;
  b.fields = {{"FIRST", 'C', 1}, {"SECOND", 'N', 4}, {"THIRD", 'D', 8}};
  b.write(path());
  // Each name fills a 16-character slot padded with blanks. There is no terminator, so the string
  // below is made from an explicit length of 48.
  char names[16 * 3];
  int32_t count = 0;
  dbsral_(path().data(), names, &count, path().size(), 16);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::string(names, 48), "FIRST           SECOND          THIRD           ");
  EXPECT_EQ(reader_header().status, -2);
}

// The table list takes a wildcard without a directory and looks in the current one. That is a
// setting of the whole process, so the fixture saves it and puts it back.
class DbfTableList : public DbfReader {
 protected:
  void SetUp() override {
    // The base class goes first because the temporary directory is needed for the switch below.
    DbfReader::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
  }
  void TearDown() override {
    // The process leaves the temporary directory before the base class tears down.
    std::filesystem::current_path(old_);
    DbfReader::TearDown();
  }
  struct Listed {
    int32_t status, count;
    std::string list;
  };
  Listed list(const std::string &wildcard, std::size_t capacity) {
    // The buffer is filled with # so that a position the routine neither writes nor pads with
    // blanks stays visible in the result.
    std::string out(capacity, '#');
    Listed l{};
    dbsrtb_(wildcard.data(), out.data(), &l.count, &l.status, wildcard.size(), out.size());
    l.list = out.substr(0, out.find_last_not_of(' ') + 1);
    return l;
  }
  std::filesystem::path old_;
};

TEST_F(DbfTableList, ListsMatchingDbaseFilesButNotDirectories) {
  for (const char *n : {"roads.dbf", "rivers.DBF", "parcels.dbf", "roads.shp", "notes.txt"})
    write_file(tmp / n, "x");
  // The directory has a matching name for both wildcards, so it would show up in either list if it
  // were taken for a file.
  std::filesystem::create_directory(tmp / "rail.dbf");
  const Listed all = list("*", 100);
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.count, 3);
  // Names come back sorted, in upper case and joined by commas, whatever their case on disk.
  EXPECT_EQ(all.list, "PARCELS.DBF,RIVERS.DBF,ROADS.DBF");
  const Listed r = list("r*", 100);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.list, "RIVERS.DBF,ROADS.DBF");
}

TEST_F(DbfTableList, FullListEndsWithAnEllipsisWhenFiveCharactersAreLeft) {
  for (const char *n : {"aa.dbf", "bb.dbf", "cc.dbf"}) write_file(tmp / n, "x");
  // "AA.DBF,BB.DBF" is 13 characters; the third name needs 6 + 2.
  const Listed roomy = list("*", 18);
  // Five characters are left after the two names, room for a comma and three dots. The count
  // covers the names listed, not the one left out.
  EXPECT_EQ(roomy.count, 2);
  EXPECT_EQ(roomy.list, "AA.DBF,BB.DBF,...");
  const Listed tight = list("*", 17);
  // With four characters left the list stops without dots, though a comma and three dots would
  // just fit.
  EXPECT_EQ(tight.count, 2);
  EXPECT_EQ(tight.list, "AA.DBF,BB.DBF");
}

}  // namespace
