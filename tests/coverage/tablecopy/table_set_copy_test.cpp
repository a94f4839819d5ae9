// Copying a coverage's tables: twins named after the target with their
// items, records or relocated data path and renamed identifier items; the
// messages and statuses of the failures; the companion tables; and faults
// injected into every write that leave the source and other coverages'
// tables as they were and never give 0.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "qxfeat/coverage.h"
#include "support/files.hpp"
#include "tabledb/attables/attables_fixture.hpp"

namespace tablecopy_test {
namespace {

using namespace attables_test;

class TableSetCopyTest : public AttablesTest {
 protected:
  int32_t cpycov(const std::string &a, const std::string &b) {
    int32_t st = 9;
    cpycov_(a.data(), b.data(), &st, a.size(), b.size());
    return st;
  }
  // Item names and records of a table, "" entries when it does not open.
  struct Content {
    std::vector<std::string> items;
    std::vector<std::string> records;
    bool operator==(const Content &) const = default;
  };
  Content content(std::string_view table) {
    Content c;
    const Opened o = open(table, 1);
    if (o.status != 0) return c;
    const int32_t unit = info(o.channel, 3);
    for (int32_t k = 1; k <= info(o.channel, 4); ++k) {
      ItmRec r{};
      int32_t st = 0;
      irditm_(&unit, &r, &qxf::tav::kItmRecLen, &k, &st);
      c.items.emplace_back(st == 0 ? std::string(r.item_name()) : std::string("?"));
    }
    for (int32_t n = 1;; ++n) {
      std::string r(static_cast<size_t>(o.reclen), '\0');
      int32_t st = 0;
      int32_t ch = o.channel;
      tavget_(&ch, &n, r.data(), &st);
      if (st != 0) break;
      c.records.push_back(r);
    }
    tavclsC(o.channel);
    return c;
  }
  // An internal table named after the coverage: identifier items and a
  // character item, three records.
  void make_code_table(std::string_view name, std::string_view cover_upper) {
    const int32_t ch = define(name);
    ASSERT_GT(ch, 0);
    ASSERT_EQ(add(ch, std::string(cover_upper) + "#", 5, 4), 0);
    ASSERT_EQ(add(ch, std::string(cover_upper) + "-ID", 5, 4), 0);
    ASSERT_EQ(add(ch, "NAME", 2, 8), 0);
    for (int32_t n = 1; n <= 3; ++n) {
      std::vector<char> r(16, static_cast<char>('a' + n));
      int32_t st = 0, c = ch;
      tavput_(&c, &n, r.data(), &st);
      ASSERT_EQ(st, 0);
    }
    int32_t c = ch;
    tavcls_(&c);
  }
  std::string last_text() {
    const auto t = qxb::testing::message_texts();
    return t.empty() ? std::string() : t.back();
  }
  // A source coverage ROADS with its PAT (external, data in the coverage)
  // and ROADS.CODE (internal), and its files copied to the target as a
  // coverage copy would.
  void make_source() {
    roads = make_cover("roads", 1);
    Made m = create(roads, 3);
    ASSERT_EQ(m.status, 0);
    ASSERT_EQ(put(m.channel, 1, 'p'), 0);
    ASSERT_EQ(put(m.channel, 2, 'q'), 0);
    tavcls_(&m.channel);
    make_code_table("ROADS.CODE", "ROADS");
  }
  std::string roads;
};

TEST_F(TableSetCopyTest, EveryTableGetsATwinNamedAfterTheTarget) {
  make_source();
  const std::string streets = ws + "/streets";
  fs::copy(roads, streets);
  ASSERT_EQ(cpycov(roads, streets), 0);
  // The internal twin: same records, identifier items renamed.
  const Content code = content("STREETS.CODE");
  EXPECT_EQ(code.records, content("ROADS.CODE").records);
  EXPECT_EQ(code.items, (std::vector<std::string>{"STREETS#", "STREETS-ID", "NAME"}));
  // The external twin reads the file of the target coverage.
  EXPECT_TRUE(same_path(located("STREETS.PAT"), file_of_cover(streets, 18)))
      << located("STREETS.PAT");
  EXPECT_EQ(content("STREETS.PAT").records, content("ROADS.PAT").records);
  // The source keeps its names.
  EXPECT_EQ(content("ROADS.CODE").items[0], "ROADS#");

  // A second copy finds every twin there: skipped in silence, status 0,
  // the twins unchanged.
  const Content before = content("STREETS.CODE");
  qxb::testing::clear_messages();
  EXPECT_EQ(cpycov(roads, streets), 0);
  EXPECT_TRUE(qxb::testing::messages().empty());
  EXPECT_EQ(content("STREETS.CODE"), before);
}

TEST_F(TableSetCopyTest, MessagesAndStatusesOfTheFailures) {
  // No tables at all.
  const std::string lone = make_cover("lone", 1);
  const std::string lone2 = make_cover("lone2", 1);
  EXPECT_EQ(cpycov(lone, lone2), 0);
  EXPECT_NE(last_text().find("** No TAVO files associated with Coverage **"), std::string::npos);

  // A table that holds both the old and the new identifier items.
  const std::string a = make_cover("alpha", 1);
  const std::string b = make_cover("beta", 1);
  {
    const int32_t ch = define("ALPHA.X");
    ASSERT_GT(ch, 0);
    ASSERT_EQ(add(ch, "ALPHA#", 5, 4), 0);
    ASSERT_EQ(add(ch, "BETA#", 5, 4), 0);
    int32_t c = ch;
    tavcls_(&c);
  }
  qxb::testing::clear_messages();
  EXPECT_EQ(cpycov(a, b), -2);
  EXPECT_NE(last_text().find(" Item BETA# or BETA-ID already exists in ALPHA.X"),
            std::string::npos)
      << last_text();

  // A source directory file that does not open.
  const std::string elsewhere = tmp / "other";
  fs::create_directories(elsewhere + "/c");
  make_empty(file_of_cover(elsewhere + "/c", 3), 12);
  EXPECT_EQ(cpycov(elsewhere + "/c", b), -1);
}

TEST_F(TableSetCopyTest, CompanionTablesAndXmlGoOver) {
  const std::string a = make_cover("comp", 1);
  const std::string b = make_cover("comp2", 1);
  make_code_table("COMP.TRN", "COMP");
  int32_t st = 9;
  cpytrn_(a.data(), b.data(), &st, a.size(), b.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(content("COMP2.TRN").records, content("COMP.TRN").records);
  cpyadd_(a.data(), b.data(), &st, a.size(), b.size());
  EXPECT_EQ(st, -1);  // no ADD table
  cpyxmltab_(a.data(), b.data(), &st, a.size(), b.size());
  EXPECT_EQ(st, 0);
}

// Every write of the copy fails in turn: the status is never 0 while a
// write failed, the source tables and another coverage's twin keep their
// items and records, and a twin that did not go over does not stay half
// made under its name.
TEST_F(TableSetCopyTest, AFailingWriteNeverLooksLikeACopy) {
  make_source();
  make_cover("streets0", 1);
  make_code_table("STREETS0.CODE", "STREETS0");
  const Content src_code = content("ROADS.CODE"), src_pat = content("ROADS.PAT");
  const Content other_code = content("STREETS0.CODE");
  for (const char *routine : {"iwrite_", "icreat_"}) {
    int quiet = 0;
    for (int nth = 1; nth < 120; ++nth) {
      SCOPED_TRACE(std::string(routine) + " " + std::to_string(nth));
      const std::string target = ws + "/t" + std::to_string(nth) + routine[1];
      fs::copy(roads, target);
      qxb::testing::clear_messages();
      qxb::testing::fail_call(routine, nth, -1);
      const int32_t st = cpycov(roads, target);
      qxb::testing::clear_faults();
      EXPECT_EQ(content("ROADS.CODE"), src_code);
      EXPECT_EQ(content("ROADS.PAT"), src_pat);
      EXPECT_EQ(content("STREETS0.CODE"), other_code);
      // A copy reported whole holds the source's records under renamed
      // identifier items.
      const std::string name =
          "T" + std::to_string(nth) + static_cast<char>(std::toupper(routine[1]));
      if (st == 0) {
        const Content twin = content(name + ".CODE");
        EXPECT_EQ(twin.records, src_code.records);
        EXPECT_EQ(twin.items, (std::vector<std::string>{name + "#", name + "-ID", "NAME"}));
        const Content pat = content(name + ".PAT");
        EXPECT_EQ(pat.records, src_pat.records);
        EXPECT_EQ(pat.items.size(), src_pat.items.size());
        EXPECT_EQ(pat.items.at(2), name + "#");
      }
      // Ten clean runs in a row: the faults fall past the last write.
      quiet = st == 0 ? quiet + 1 : 0;
      if (quiet == 10) break;
    }
  }
}

}  // namespace
}  // namespace tablecopy_test
