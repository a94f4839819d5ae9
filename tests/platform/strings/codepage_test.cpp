// Code pages: identity under UTF-8, length changes with a single-byte
// process code page, conversions of dBASE texts cut at a character
// boundary, the language-driver table and the ".cpg" companion.
#include "qxbase/codepage.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "qxbase/field.hpp"
#include "qxbase/strings.h"
#include "support/qxtest.hpp"

namespace {

namespace qt = qxb::testing;

const std::string kEAcuteUtf8 = "\xC3\xA9";  // é
const std::string kEAcute1252 = "\xE9";

class CodePageTest : public qxtest::Test {};

TEST_F(CodePageTest, UnderUtf8TheStoredTextIsCopiedUnchanged) {
  std::string text = "caf" + kEAcuteUtf8;
  text.resize(320, ' ');
  const std::string before = text;
  const int32_t len = 5, cap = 320;
  EXPECT_EQ(cpgcnvtiun_(text.data(), &len, text.size()), 0);
  EXPECT_EQ(cpgcnvtinu_(text.data(), &len, &cap, text.size()), 0);
  EXPECT_EQ(text, before);
  EXPECT_EQ(eucchk_(), 0);
  EXPECT_EQ(ceucchk(), 0);
}

TEST_F(CodePageTest, ASingleByteProcessCodePageChangesTextLengthsBothWays) {
  ASSERT_TRUE(qt::set_process_code_page("CP1252"));
  std::string text = "caf" + kEAcuteUtf8 + "!";  // 6 bytes stored
  text.resize(20, ' ');
  int32_t len = 6;
  EXPECT_EQ(cpgcnvtiun_(text.data(), &len, text.size()), 1);  // one character shorter
  EXPECT_EQ(text, "caf" + kEAcute1252 + "!" + std::string(15, ' '));
  len = 5;
  const int32_t cap = 20;
  EXPECT_EQ(cpgcnvtinu_(text.data(), &len, &cap, text.size()), 1);
  EXPECT_EQ(text.substr(0, 6), "caf" + kEAcuteUtf8 + "!");
}

TEST_F(CodePageTest, GrowingTextIsCutAtACharacterBoundary) {
  ASSERT_TRUE(qt::set_process_code_page("ISO-8859-1"));
  std::string text = "ab" + kEAcute1252 + kEAcute1252;  // 4 bytes, 6 in UTF-8
  const int32_t len = 4, cap = 5;
  EXPECT_EQ(cpgcnvtinu_(text.data(), &len, &cap, text.size()), 0);  // "ab" + é fits in 4 of 5
  EXPECT_EQ(text, "ab" + kEAcuteUtf8);

  std::string path = kEAcute1252 + kEAcute1252;
  const int32_t plen = 2;
  EXPECT_EQ(cpgcnvtnu_(path.data(), &plen, path.size()), -1);  // only one é fits in 2 bytes
  EXPECT_EQ(path, kEAcuteUtf8);
}

TEST_F(CodePageTest, DbaseTextsConvertBetweenTheFileCodePageAndTheProcess) {
  ASSERT_EQ(SetSourceCPG("CP1252", 1), 0);
  // A C field of width 4 read over w + 1 bytes: "é  " grows to fill it.
  char field[5] = {'\xE9', 'a', ' ', ' ', '\0'};
  EXPECT_EQ(cpgcnvtsnC(field, 5), 4);
  EXPECT_EQ(std::string(field, 4), kEAcuteUtf8 + "a ");
  EXPECT_EQ(field[4], '\0');

  // A name of 10 characters in 11 bytes: cut before a character that would
  // no longer fit, never in the middle of one.
  char name[11] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', '\xE9', '\0'};
  EXPECT_EQ(cpgcnvtsnC(name, 11), 9);
  EXPECT_STREQ(name, "ABCDEFGHI");

  ASSERT_EQ(SetSourceCPG("CP850", 0), 0);
  char out[8] = {};
  std::memcpy(out, kEAcuteUtf8.data(), 2);
  EXPECT_EQ(cpgcnvtnsC(out, 8), 1);
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x82);  // é in the DOS code page
  char euro[8] = "\xE2\x82\xAC";
  EXPECT_EQ(cpgcnvtnsC(euro, 8), 1);
  EXPECT_STREQ(euro, "?");  // not representable there
}

TEST_F(CodePageTest, AnUnknownCodePageLeavesTheSlotAsItWas) {
  ASSERT_EQ(SetSourceCPG("ANSI 1252", 1), 0);
  EXPECT_EQ(qt::source_code_page(true), "CP1252");
  EXPECT_EQ(SetSourceCPG("NO-SUCH-PAGE", 1), -1);
  const int32_t reading = 1;
  EXPECT_EQ(setsrccpg_("bogus", &reading, 5), -1);
  EXPECT_EQ(qt::source_code_page(true), "CP1252");
  EXPECT_EQ(qt::source_code_page(false), "");
  qt::fail_call("setsrccpg_", 1, -1);
  EXPECT_EQ(setsrccpg_("UTF-8", &reading, 5), -1);
  EXPECT_EQ(qt::source_code_page(true), "CP1252");
}

TEST_F(CodePageTest, LanguageDriverIdsMapBothWays) {
  EXPECT_NE(LoadDBSMAT(), 0);
  EXPECT_NE(dbsmatload_(), 0);
  char name[32];
  EXPECT_EQ(GetNativeCPG(0x57, name), 0);
  EXPECT_STREQ(name, "CP1252");
  EXPECT_EQ(GetNativeCPG(0x02, name), 0);
  EXPECT_STREQ(name, "CP850");
  EXPECT_EQ(GetNativeCPG(0, name), -1);
  EXPECT_STREQ(name, "");
  char field[9];
  const int32_t id = 0x01;
  getntvcpg_(&id, field, sizeof field);
  EXPECT_EQ(std::string(field, 9), "CP437    ");

  // UTF-8 has no id: the writer names it in the companion.
  EXPECT_EQ(GetLDID(name), 0);
  EXPECT_STREQ(name, "UTF-8");
  EXPECT_EQ(GetCodePageC(name, 1), 0);
  EXPECT_STREQ(name, "UTF-8");
  ASSERT_TRUE(qt::set_process_code_page("1252"));
  int32_t ldid = 0;
  ldidget_(&ldid, field, sizeof field);
  EXPECT_EQ(ldid, 0x57);
  EXPECT_EQ(std::string(field, 9), "CP1252   ");

  qt::fail_call("LoadDBSMAT", 1, -1);
  EXPECT_EQ(LoadDBSMAT(), 0);
}

TEST_F(CodePageTest, CompanionTextsNameCodePages) {
  struct Case {
    const char *line, *name;
  } cases[] = {
      {"UTF-8", "UTF-8"},         {"utf8\r\n", "UTF-8"},
      {"1252", "CP1252"},         {"ANSI 1252", "CP1252"},
      {"OEM 850", "CP850"},       {"ISO 88591", "ISO-8859-1"},
      {"windows-1252", "CP1252"}, {"", ""},
      {"not a code page", ""},
  };
  for (const auto &c : cases) {
    char name[32];
    EXPECT_EQ(GetCpgFromString(c.line, name), *c.name ? 0 : -1) << c.line;
    EXPECT_STREQ(name, c.name) << c.line;
  }
}

TEST_F(CodePageTest, CompanionFileIsWrittenWithoutALineEndAndReadBack) {
  const std::string path = tmp / "roads.cpg";
  std::string upper = tmp / "ROADS.CPG";  // resolved ignoring case
  EXPECT_EQ(writecpgtofile_(path.data(), "UTF-8", path.size(), 5), 0);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "UTF-8");
  char name[9];
  EXPECT_EQ(readcpgfromfile_(upper.data(), name, upper.size(), sizeof name), 0);
  EXPECT_EQ(std::string(name, 9), "UTF-8    ");

  const std::string missing = tmp / "none.cpg";
  EXPECT_EQ(readcpgfromfile_(missing.data(), name, missing.size(), sizeof name), -1);
  EXPECT_EQ(std::string(name, 9), std::string(9, ' '));
  std::ofstream(tmp / "bad.cpg") << "nonsense\n";
  const std::string bad = tmp / "bad.cpg";
  EXPECT_EQ(readcpgfromfile_(bad.data(), name, bad.size(), sizeof name), -2);
  const std::string nodir = tmp / "no/such/dir.cpg";
  EXPECT_EQ(writecpgtofile_(nodir.data(), "UTF-8", nodir.size(), 5), -1);
}

TEST_F(CodePageTest, DoubleByteCodePageMatchesOnlyAtCharacterBoundaries) {
  ASSERT_TRUE(qt::set_process_code_page("CP932"));
  EXPECT_EQ(eucchk_(), 11);
  EXPECT_EQ(ceucchk(), 11);
  // 0x82 0xA0 is one character; its trail byte must not match "\xA0".
  const std::string text = "\x82\xA0\xA0";
  EXPECT_EQ(mbidx_(text.data(), "\xA0", text.size(), 1), 3);
}

}  // namespace
