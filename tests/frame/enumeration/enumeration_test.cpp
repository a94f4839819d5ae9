// The coverage enumeration and the coverage model it asks: fixture
// coverages in both naming styles made of plain files, the class-presence
// table, the entries each filter lists in order, nested enumerations, and
// the "*" forms of the subclass families through the real enumeration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "coverage/covmodel.hpp"
#include "qxbase/field.hpp"
#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"
#include "support/qxtest.hpp"

namespace {

namespace fs = std::filesystem;

// File codes of the subclass files the fixtures plant.
constexpr int32_t kAnnotation = 16;
// The tests pass these file codes to fname_, which is a different numbering from the class types 1
// to 20 that copenC and cfcexiC take. Annotation is type 6 there, for example, but file code 16
// here.
constexpr int32_t kRegion = 89;
constexpr int32_t kGroup = 94;

// Coverages are built as directories of one-byte files under ws, because most tests depend only on
// which names exist. Tests that need real tables or arcs make them through the library, with
// creift_, tavcatC or arccreC.
class EnumerationTest : public qxtest::Test {
 protected:
  // The base set-up runs first because ws is built from tmp. Messages are cleared last, so that
  // nothing logged during start-up reaches the tests that expect an empty log.
  void SetUp() override {
    qxtest::Test::SetUp();
    ASSERT_EQ(featinitC(), 1);
    ws = tmp / "ws";
    fs::create_directories(ws);
    qxb::testing::clear_messages();
  }
  // Undoes SetUp in reverse: the feature library ends before the base fixture is taken down.
  void TearDown() override {
    featendC();
    qxtest::Test::TearDown();
  }

  // The temporary stream is closed at the end of the statement, so the file already holds its one
  // zero byte when the call returns.
  static void touch(const std::string &path) { std::ofstream(path).put('\0'); }

  // A coverage whose style is set by its TIC file's name, with files of the
  // coverage-wide classes by literal name and subclass files by file code.
  std::string cover(const std::string &name, bool style83, const std::vector<std::string> &files,
                    const std::vector<std::pair<std::string, int32_t>> &subclasses = {}) {
    const std::string dir = ws + "/" + name;
    fs::create_directories(dir);
    touch(dir + (style83 ? "/tic.vkx" : "/tic"));
    for (const std::string &f : files) touch(dir + "/" + f);
    for (const auto &[sub, code] : subclasses) {
      char path[256];
      // fname_ takes names by pointer with their lengths passed by value at the end. It is told
      // 255 of the 256 bytes, which leaves the last one for the terminator. The trailing blanks of
      // the result are then cut off, since they would otherwise become part of the file name.
      fname_(dir.data(), sub.data(), path, &code, dir.size(), sub.size(), 255);
      path[255] = '\0';
      std::string p(path);
      p.erase(p.find_last_not_of(' ') + 1);
      touch(p);
    }
    return dir;
  }

  using Entry = std::tuple<int32_t, std::string, int32_t>;
  // Opens a channel, reads entries until type 0 marks the end, and closes the channel again, so
  // that a test can call this repeatedly without using up the three channels.
  std::vector<Entry> list(const std::string &c, int32_t filter) {
    std::vector<Entry> out;
    const int32_t ch = copenC(c.c_str(), filter);
    EXPECT_GE(ch, 1);
    // The function returns a value, so an ASSERT cannot be used here; the explicit return keeps a
    // failed open from being read.
    if (ch < 1) return out;
    // The bound makes an enumeration that never reports its end stop after 100 entries, with a
    // wrong list instead of a hang.
    for (int guard = 0; guard < 100; ++guard) {
      char sub[128];
      int32_t found = -9;
      const int32_t type = centryC(ch, sub, &found);
      if (type == 0) break;
      out.emplace_back(type, sub, found);
    }
    ccloseC(ch);
    return out;
  }
  // Drops the found flag, so that expected lists state only type, name and order.
  static std::vector<std::pair<int32_t, std::string>> kinds(const std::vector<Entry> &e) {
    std::vector<std::pair<int32_t, std::string>> r;
    for (const auto &[t, s, f] : e) r.emplace_back(t, s);
    return r;
  }

  std::string last_text() {
    const auto t = qxb::testing::message_texts();
    // Calling back() on an empty vector is undefined, so an empty log gives an empty string, and
    // the comparison in the test fails normally.
    return t.empty() ? std::string() : t.back();
  }

  std::string ws;
};

struct PresenceCase {
  std::vector<std::string> files;
  bool tic;
  int32_t type;
  std::string sub;
  int32_t result;
};

TEST_F(EnumerationTest, ClassPresenceByTheClassTable) {
  // Types 1 and 3 share the lab file: alone it means type 1, but with pal beside it type 1 is
  // absent and type 3 present. An arc file answers for both 2 and 4. The last two rows have no TIC
  // file and give -1 whatever else is there, which is different from 0 for an absent class.
  const std::vector<PresenceCase> cases = {
      {{"arc"}, true, 2, "", 1},          {{"arc"}, true, 4, "", 1},
      {{"arc"}, true, 1, "", 0},          {{"arc"}, true, 3, "", 0},
      {{"lab"}, true, 1, "", 1},          {{"lab", "pal"}, true, 1, "", 0},
      {{"lab", "pal"}, true, 3, "", 1},   {{"pff"}, true, 3, "", 1},
      {{}, true, 5, "", 2},               {{}, true, 12, "", 2},
      {{"lnk"}, true, 9, "", 1},          {{}, true, 9, "", 0},
      {{"bussec", "busrat"}, true, 7, "bus", 0},
      {{"bussec", "busrat"}, true, 8, "bus", 0},
      {{"agrp"}, true, 20, "a", 2},       {{"agrp"}, true, 20, "b", 0},
      {{"roadstxt"}, true, 6, "roads", 1}, {{"zonesrxp"}, true, 11, "zones", 1},
      {{}, true, 10, "", 0},              {{}, true, 103, "", 0},
      {{"arc", "lab", "pal"}, false, 2, "", -1},
      {{"arc", "lab", "pal"}, false, 5, "", -1},
  };
  int n = 0;
  for (const PresenceCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << n << " type " << c.type);
    // The counter rises only after the trace above has taken it, so case 0 lives in p0. A
    // directory for each case keeps the files of one row from changing the answer of another.
    const std::string dir = ws + "/p" + std::to_string(n++);
    fs::create_directories(dir);
    // The directories are not made with cover(), which always plants a TIC file.
    if (c.tic) touch(dir + "/tic");
    for (const std::string &f : c.files) touch(dir + "/" + f);
    EXPECT_EQ(cfcexiC(dir.c_str(), c.type, c.sub.c_str()), c.result);
  }
  EXPECT_TRUE(qxb::testing::messages().empty());
}

TEST_F(EnumerationTest, AttributeTablesRaiseThePresenceToTwo) {
  const std::string c = cover("roads", false, {"arc"});
  int32_t made = -1;
  creift_(c.data(), &made, c.size());
  ASSERT_EQ(made, 0);
  EXPECT_EQ(cfcexiC(c.c_str(), 2, ""), 1);
  // Creating the table and closing it is enough to move the answer from 1 to 2; the arc file
  // itself is untouched.
  tavclsC(tavcatC(c.c_str(), 2, "", 0));
  EXPECT_EQ(cfcexiC(c.c_str(), 2, ""), 2);
  EXPECT_EQ(cfcexiC(c.c_str(), 8, "bus"), 0);
  tavclsC(tavcatC(c.c_str(), 8, "bus", 0));
  EXPECT_EQ(cfcexiC(c.c_str(), 8, "bus"), 2) << "a route subclass is its table";
}

TEST_F(EnumerationTest, EachFilterListsItsEntriesInOrderInTheLongStyle) {
  const std::string c = cover("roads", false,
                              {"arc", "pal", "lnk", "roadstxt", "txt", "bussec", "busrat",
                               "zonesrxp", "agrp", "x"});
  // The link ends in rat like a route table, but no LINK subclass is expected below, so symbolic
  // links must not be listed.
  fs::create_symlink(c + "/busrat", c + "/linkrat");
  using K = std::vector<std::pair<int32_t, std::string>>;
  // Types ascend, and within type 6 the named subclass comes before the blank one. Names come back
  // in upper case. The file x belongs to no class, and agrp appears only under filter 20, not
  // under filter 0.
  const K all = {{2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, "ROADS"}, {6, ""},
                 {7, "BUS"}, {8, "BUS"}, {9, ""}, {11, "ZONES"}};
  EXPECT_EQ(kinds(list(c, 0)), all);
  // Filter 3 is wider than its own type: it also brings the entries of types 4, 5 and 6.
  EXPECT_EQ(kinds(list(c, 3)), (K{{3, ""}, {4, ""}, {5, ""}, {6, "ROADS"}, {6, ""}}));
  EXPECT_EQ(kinds(list(c, 9)), (K{{9, ""}}));
  EXPECT_EQ(kinds(list(c, 8)), (K{{8, "BUS"}}));
  EXPECT_EQ(kinds(list(c, 20)), (K{{20, "A"}}));
  // Positions follow the list above: index 3 is type 5, the TIC entry, and index 6 is type 7, BUS.
  const auto e = list(c, 0);
  EXPECT_EQ(std::get<2>(e[3]), 2) << "tic is always found with its table";
  EXPECT_EQ(std::get<2>(e[6]), 0) << "a section without its table is not confirmed";
}

TEST_F(EnumerationTest, EachFilterListsItsEntriesInOrderInThe83Style) {
  const std::string c = cover("roads", true,
                              {"arc.vkx", "roads.txt", "roads.txx", "txt.abc", "bus.rat",
                               "zones.rxp", "a.grp", "log", "metadata.xml"});
  using K = std::vector<std::pair<int32_t, std::string>>;
  // In this style the part before the dot is the subclass, except for coverage-wide files such as
  // arc.vkx and txt.abc, where it is the class. So roads.txt gives ROADS, while roads.txx, log and
  // metadata.xml give nothing.
  EXPECT_EQ(kinds(list(c, 0)), (K{{2, ""}, {4, ""}, {5, ""}, {6, "ROADS"}, {6, ""},
                                  {8, "BUS"}, {11, "ZONES"}}));
  EXPECT_EQ(kinds(list(c, 20)), (K{{20, "A"}}));
}

TEST_F(EnumerationTest, ASubclassLongerThanTheTwinsBufferIsSkippedNotCut) {
  // 127 characters and a terminator exactly fill the 128-byte buffer in list(); 128 characters are
  // one too many.
  const std::string longest(127, 'a'), too_long(128, 'b');
  const std::string c = cover("roads", false, {longest + "txt", too_long + "txt", "ctxt"});
  using K = std::vector<std::pair<int32_t, std::string>>;
  qxb::testing::clear_messages();
  // The name that is too long sorts between the other two, so finding C shows that the enumeration
  // went on after skipping it.
  EXPECT_EQ(kinds(list(c, 6)), (K{{6, qxb::upper_copy(longest)}, {6, "C"}}));
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().severity, 2);
  EXPECT_NE(qxb::testing::messages().back().text.find(qxb::upper_copy(too_long)), std::string::npos);
}

TEST_F(EnumerationTest, TheEndIsReportedAgainAndClosedChannelsAnswerNothing) {
  const std::string c = cover("roads", false, {"arc"});
  // The coverage has no lnk file, so filter 9 has nothing to list and the very first read is
  // already the end.
  const int32_t ch = copenC(c.c_str(), 9);
  ASSERT_GE(ch, 1);
  char sub[128];
  int32_t found = 0;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(centryC(ch, sub, &found), 0);
  ccloseC(ch);
  EXPECT_EQ(centryC(ch, sub, &found), 0);
  // Valid channels are 1 to 3, so these values lie just outside the range on both sides, plus a
  // negative one.
  for (const int32_t bad : {0, 4, -1}) {
    EXPECT_EQ(centryC(bad, sub, &found), 0);
    ccloseC(bad);
  }
  EXPECT_EQ(copenC((ws + "/none").c_str(), 0), -1);
}

TEST_F(EnumerationTest, ThreeNestedEnumerationsAndTheFourthIsFatal) {
  const std::string c = cover("roads", false, {"arc"});
  std::vector<int32_t> open;
  for (int k = 0; k < 3; ++k) open.push_back(copenC(c.c_str(), 0));
  EXPECT_EQ(open, (std::vector<int32_t>{1, 2, 3}));
  // Each lists on its own.
  char sub[128];
  int32_t found = 0;
  // Channel 2 is read, then channel 1, then channel 2 again. Channel 1 starts at type 2 and
  // channel 2 continues with type 4, so neither moves the other's position.
  EXPECT_EQ(centryC(2, sub, &found), 2);
  EXPECT_EQ(centryC(1, sub, &found), 2);
  EXPECT_EQ(centryC(2, sub, &found), 4);
  EXPECT_EQ(copenC(c.c_str(), 0), -1);  // fatal: the call ends
  EXPECT_EQ(last_text(), "COPEN: No free channels.");
  EXPECT_EQ(copenC((ws + "/none").c_str(), 0), -1) << "a missing coverage takes no channel";
  EXPECT_EQ(centryC(3, sub, &found), 2) << "the three enumerations go on";
  ccloseC(2);
  // The lowest free number is handed out, here the 2 that was just closed between two open ones.
  EXPECT_EQ(copenC(c.c_str(), 0), 2);
  for (int32_t ch : {1, 2, 3}) ccloseC(ch);
  EXPECT_EQ(copenC(c.c_str(), 13), -1);
  EXPECT_EQ(last_text(), "COPEN: 13 is not a legal value for type!");
  EXPECT_EQ(copenC(c.c_str(), 0), 1) << "the refused filter took no channel";
  ccloseC(1);
}

TEST_F(EnumerationTest, ScratchSubclassesSkipTheTakenNames) {
  // Takes the first scratch name, so the search has to move on from xx000 to xx001.
  const std::string c = cover("roads", false, {}, {{"xx000", kAnnotation}});
  char sub[16];
  int32_t type = 6, st = 9;
  scrsub_(c.data(), &type, sub, &st, c.size(), sizeof sub);
  EXPECT_EQ(st, 0);
  // Only the five characters of the name are compared, because the buffer is passed with its full
  // length of 16 and not as a terminated string.
  EXPECT_EQ(std::string(sub, 5), "xx001");
  const std::string none = ws + "/none";
  scrsub_(none.data(), &type, sub, &st, none.size(), sizeof sub);
  EXPECT_EQ(st, -2);
}

TEST_F(EnumerationTest, SubclassFormsAnswerForEverySubclassThroughTheEnumeration) {
  const std::string c = cover("roads", false, {}, {{"towns", kAnnotation}, {"zones", kRegion}});
  const std::string empty = cover("empty", false, {});
  struct Form {
    const char *what;
    void (*routine)(const char *, const char *, int32_t *, size_t, size_t);
  };
  // The three routines share one signature, so one loop serves them all. They answer -1 for yes
  // and 0 for no.
  for (const Form &f : {Form{"annotation", &annexi_}, Form{"region", &regexi_},
                        Form{"region PAL", &palexi4_}}) {
    SCOPED_TRACE(f.what);
    int32_t e = 0;
    f.routine(c.data(), "*", &e, c.size(), 1);
    EXPECT_EQ(e, f.routine == &palexi4_ ? -1 : -1);
    f.routine(empty.data(), "*", &e, empty.size(), 1);
    EXPECT_EQ(e, 0);
  }
  // Every channel was given back.
  std::vector<int32_t> open;
  // The loop made six "*" calls with only three channels to use. Even one left open would change
  // the numbers handed out here.
  for (int k = 0; k < 3; ++k) open.push_back(copenC(c.c_str(), 0));
  EXPECT_EQ(open, (std::vector<int32_t>{1, 2, 3}));
  for (int32_t ch : open) ccloseC(ch);
  (void)kGroup;
}

TEST_F(EnumerationTest, CountsOfTheClasses) {
  const std::string c = cover("roads", false, {});
  int32_t h = arccreC(c.c_str(), 1, 1);
  ASSERT_GT(h, 200);
  // Passed to arcwtC as a raw record: six 4-byte integers take 24 bytes, so the doubles follow
  // without padding. The two points need four doubles.
  struct Arc {
    int32_t id, from, to, left, right, n;
    double xy[4];
  };
  // The node count is the highest number seen, not the number of different nodes: 1-2 and 2-5 give
  // 5. The third arc has node 0 and stops the count, so 7 and 8 are never reached.
  for (const auto &[from, to] : std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 5}, {0, 3}, {7, 8}}) {
    Arc a{1, from, to, 0, 0, 2, {0, 0, 1, 1}};
    int32_t recno = 0;
    arcwtC(h, &recno, &a);
  }
  arcclsC(h);
  EXPECT_EQ(cfcnrecC(c.c_str(), 2, ""), 4);
  EXPECT_EQ(cfcnrecC(c.c_str(), 4, ""), 5) << "stops at the arc with node 0";
  EXPECT_EQ(last_text(), "Node numbers not sequential");
  // Only the sign is checked when the class file is missing; the message tells which file it was.
  // Unknown codes further down give exactly -1.
  EXPECT_LT(cfcnrecC(c.c_str(), 1, ""), 0);
  EXPECT_EQ(last_text(), "LSLCOUNT: Unable to open LAB file.");
  EXPECT_LT(cfcnrecC(c.c_str(), 8, "bus"), 0);
  EXPECT_EQ(last_text(), "LSLCOUNT: Unable to open RAT file.");
  for (const int32_t bad : {9, 10, 104, -1}) {
    EXPECT_EQ(cfcnrecC(c.c_str(), bad, ""), -1);
    EXPECT_EQ(last_text(), "LSLCOUNT: " + std::to_string(bad) +
                               " is not a recognized feature class code");
  }
}

TEST_F(EnumerationTest, WorkspacesAndTheStorageManagerTest) {
  const std::string c = cover("roads", false, {});
  int32_t r = 0;
  wrkexi_(ws.data(), &r, ws.size());
  // Holding a coverage does not make a directory a workspace. That changes once creift_ has run
  // for the coverage inside it.
  EXPECT_EQ(r, 0);
  int32_t made = -1;
  creift_(c.data(), &made, c.size());
  wrkexi_(ws.data(), &r, ws.size());
  EXPECT_EQ(r, -1);
  wrkexi_(c.data(), &r, c.size());
  EXPECT_EQ(r, 0) << "a coverage directory is no workspace";
  EXPECT_EQ(cov_is_zxpC(c.c_str()), -1);
  // The type 3 table alone turns the answer from -1 to 0.
  tavclsC(tavcatC(c.c_str(), 3, "", 0));
  EXPECT_EQ(cov_is_zxpC(c.c_str()), 0);
  EXPECT_EQ(cexistC(c.c_str()), 1);
  EXPECT_EQ(cexistC((ws + "/none").c_str()), 0);
}

struct ClassCase {
  const char *entry;
  bool style83;
  const char *cls;
  const char *sub;
};

TEST_F(EnumerationTest, FileClassesOfDirectoryEntries) {
  // The 8.3 style splits at the dot, the long style before the last three letters: DBLBND gives
  // DBL and BND. A bare three-letter name has an empty subclass, and METADATA stays whole in both
  // styles.
  const std::vector<ClassCase> cases = {
      {"ROADS.RAT", true, "RAT", "ROADS"}, {"ARC.VKX", true, "ARC", ""},
      {"METADATA.XML", true, "METADATA", ""}, {"LOG", true, "LOG", ""},
      {"ROADSRAT", false, "RAT", "ROADS"}, {"PAT", false, "PAT", ""},
      {"DBLBND", false, "BND", "DBL"}, {"METADATA", false, "METADATA", ""},
      {"LOG", false, "LOG", ""},
  };
  for (const ClassCase &c : cases) {
    SCOPED_TRACE(c.entry);
    const qxf::cov::FileClass f = qxf::cov::file_class(c.entry, c.style83);
    EXPECT_EQ(f.cls, c.cls);
    EXPECT_EQ(f.sub, c.sub);
  }
}

}  // namespace
