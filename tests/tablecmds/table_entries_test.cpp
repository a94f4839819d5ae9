// The value-argument entries of the coverage table routines: the table list
// with its maximum and flags, re-pointing an external table, copying,
// renaming and erasing a coverage's tables, the route subclass copy with
// its largest value, and the comparison of two attribute tables' user
// items.
#include <cstring>

#include "qxfeat/coverage.h"
#include "tablecmds/cmds_fixture.hpp"
#include "tabledb/attables/attables_fixture.hpp"

namespace cmds_test {
namespace {

// Tests of the calls that take their arguments by value and work on tables by name or channel,
// with no coverage directory prepared beforehand.
class TableEntries : public CmdsTest {
 protected:
  // ROADS.PAT internal, ROADS.AAT external, ROADSX.PAT of another coverage.
  void make_set() {
    // ROADSX.PAT shares the first five letters but not the dot after them, so it must stay out of
    // a list for ROADS. The order of creation matters too, since the list is compared in that
    // order.
    for (const char *t : {"ROADS.PAT", "ROADS.AAT", "ROADSX.PAT"}) make_table(t);
    fs::create_directories(ws + "/roads");
    // Mode 2 opens the table for change, which pointing it at an outside data path needs. This is
    // what later gives ROADS.AAT the flag 1.
    Opened o = open("ROADS.AAT", 2);
    ASSERT_EQ(tavxtnC(o.channel, (ws + "/roads/aat").c_str()), 0);
    tavcls_(&o.channel);
  }

  struct Listed {
    // 99 and -1 are start values that tell an untouched output from a written one.
    int32_t status = 99;
    int32_t count = -1;
    std::vector<std::string> names;
    std::vector<int32_t> flags;
  };
  // Only ten name buffers exist, whatever maximum is passed, so a test may ask for more than ten
  // only while no more than ten tables match.
  Listed list(int32_t maximum, const std::string &dir) {
    std::vector<std::array<char, 256>> bufs(10);
    std::vector<char *> ptrs;
    for (auto &b : bufs) {
      // The fill leaves no zero byte behind, so the end of each name read back must have been
      // written by the call.
      b.fill('#');
      ptrs.push_back(b.data());
    }
    Listed r;
    // 9 is neither of the two flag values, so a flag that was not set shows up in the comparison.
    r.flags.assign(10, 9);
    r.status = tavmatC("ROADS", dir.c_str(), "vek", maximum, ptrs.data(), r.flags.data(), &r.count);
    // A refused call leaves count at -1; taking it as 0 keeps the loop and the resize below valid.
    for (int32_t k = 0; k < std::max(r.count, 0); ++k) r.names.emplace_back(bufs[k].data());
    r.flags.resize(static_cast<std::size_t>(std::max(r.count, 0)));
    return r;
  }
};

TEST_F(TableEntries, TavmatCListsAtMostTheMaximumWithFlagsOfOneOrZero) {
  make_set();
  Listed r = list(10, tavo);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.names, (std::vector<std::string>{"ROADS.PAT", "ROADS.AAT"}));
  EXPECT_EQ(r.flags, (std::vector<int32_t>{0, 1}));
  r = list(1, tavo);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.names, (std::vector<std::string>{"ROADS.PAT"}));
  EXPECT_EQ(list(0, tavo).count, 0);
  // 100 is still accepted and finds both tables; the next test shows 101 refused.
  EXPECT_EQ(list(100, tavo).count, 2);
}

TEST_F(TableEntries, TavmatCRefusesAMaximumAboveAHundredAndAMissingDirectory) {
  make_set();
  qxb::testing::clear_messages();
  Listed r = list(101, tavo);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.count, -1);  // nothing was called
  EXPECT_EQ(texts(), (std::vector<std::string>{
                         "tavmatC: The max. number of matches must be less than 100"}));
  r = list(10, ws + "/nowhere");
  EXPECT_EQ(r.status, -1);
  // Unlike the refusal above, this call got far enough to set the count, which goes from -1 to 0.
  EXPECT_EQ(r.count, 0);
}

TEST_F(TableEntries, RextrnCPointsAnExternalTableAndRefusesAnInternalOne) {
  make_set();
  // Nothing is created at this path, so re-pointing a table does not need the new data file to
  // exist.
  const std::string to = ws + "/roads/other";
  EXPECT_EQ(rextrnC("ROADS.AAT", to.c_str(), tavo.c_str(), "vek"), 0);
  EXPECT_EQ(rextrnC("ROADS.PAT", to.c_str(), tavo.c_str(), "vek"), -1);
  EXPECT_EQ(rextrnC("NOPE", to.c_str(), tavo.c_str(), "vek"), -1);
}

TEST_F(TableEntries, Itmts2CGivesOneOnlyForTablesThatMatch) {
  make_table("A.AAT");
  make_table("B.AAT");
  // B is opened in mode 2 because an item is added to it further down.
  Opened a = open("A.AAT", 1), b = open("B.AAT", 2);
  int32_t status = 99;
  EXPECT_EQ(itmts2C(a.channel, b.channel, 2, &status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(itmts2C(a.channel, b.channel, 9, &status), 1);  // links compare nothing
  // One extra item in B is enough to end the match. The difference is told by the return value
  // alone, and status stays 0 because comparing did not fail.
  ASSERT_EQ(add(b.channel, "MORE", 2, 8), 0);
  EXPECT_EQ(itmts2C(a.channel, b.channel, 2, &status), 0);
  EXPECT_EQ(status, 0);
  tavcls_(&a.channel);
  tavcls_(&b.channel);
}

// A coverage ROADS with an internal table ROADS.CODE of two records.
class CoverageTableEntries : public attables_test::AttablesTest {
 protected:
  // The coverage must exist before its table is filled, and the table is closed at the end so that
  // each test starts with no channel held on it.
  void SetUp() override {
    AttablesTest::SetUp();
    roads = make_cover("roads");
    const int32_t ch = define("ROADS.CODE");
    ASSERT_GT(ch, 0);
    ASSERT_EQ(add(ch, "NAME", 2, 4), 0);
    for (int32_t n = 1; n <= 2; ++n) {
      // "nm1 " and "nm2 " are exactly four bytes, the width of NAME and so of the whole record.
      std::string r = "nm" + std::to_string(n) + " ";
      int32_t st = 0, c = ch;
      tavput_(&c, &n, r.data(), &st);
      ASSERT_EQ(st, 0);
    }
    int32_t c = ch;
    tavcls_(&c);
  }
  std::string roads;
};

TEST_F(CoverageTableEntries, CpygrdCCopiesTheTablesUnderTheTargetName) {
  const std::string copy = make_cover("copy");
  EXPECT_EQ(cpygrdC(roads.c_str(), copy.c_str()), 0);
  // The part before the dot becomes the target coverage's name in upper case and the part after it
  // is kept, so ROADS.CODE gives COPY.CODE.
  EXPECT_EQ(exists("COPY.CODE"), 1);
  EXPECT_EQ(exists("ROADS.CODE"), 1);
  Opened o = open("COPY.CODE", 1);
  EXPECT_EQ(o.count, 2);
  tavcls_(&o.channel);
}

TEST_F(CoverageTableEntries, RntavoCRenamesTheTablesAfterTheNewCoverage) {
  const std::string streets = ws + "/streets";
  EXPECT_EQ(rntavoC(roads.c_str(), streets.c_str()), 0);
  EXPECT_EQ(exists("STREETS.CODE"), 1);
  EXPECT_EQ(exists("ROADS.CODE"), 0);
}

TEST_F(CoverageTableEntries, KltavoCGivesOneWhenTheTablesGoAndMinusOneForABlankCoverage) {
  // The result is 1 even though ROADS.CODE stays, so 1 does not prove that a table was erased.
  EXPECT_EQ(kltavoC(roads.c_str(), 1), 1);  // mode 1 leaves internal tables
  EXPECT_EQ(exists("ROADS.CODE"), 1);
  EXPECT_EQ(kltavoC(roads.c_str(), 2), 1);
  EXPECT_EQ(exists("ROADS.CODE"), 0);
  EXPECT_EQ(kltavoC("", 2), -1);
}

TEST_F(CoverageTableEntries, RatcpyCCopiesARouteTableAndGivesItsLargestValue) {
  Made m = create(roads, 8, "BUS");
  ASSERT_EQ(m.status, 0);
  const int32_t len = info(m.channel, 2);
  for (int32_t n = 1; n <= 2; ++n) {
    std::vector<char> r(static_cast<std::size_t>(len), 0);
    // The records hold 40 and 80, so the largest value expected below is 80.
    const int32_t value = 40 * n;
    std::memcpy(r.data() + 4, &value, 4);  // the second word
    int32_t st = 0;
    tavput_(&m.channel, &n, r.data(), &st);
    ASSERT_EQ(st, 0);
  }
  tavcls_(&m.channel);
  const std::string to = make_cover("to");
  // The start value -5 shows that the call writes its output both ways: 80 on success, and 0 when
  // the source table is missing.
  int32_t largest = -5;
  EXPECT_EQ(ratcpyC(roads.c_str(), "BUS", to.c_str(), "BUS", &largest), 0);
  EXPECT_EQ(largest, 80);
  // open_at gives the status in place of the channel when it fails, so a positive result means
  // that the copy can be opened.
  EXPECT_GT(open_at(to, 8, 1, "BUS"), 0);
  largest = -5;
  EXPECT_EQ(ratcpyC(roads.c_str(), "NONE", to.c_str(), "NONE", &largest), -1);
  EXPECT_EQ(largest, 0);
}

}  // namespace
}  // namespace cmds_test
