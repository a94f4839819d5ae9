// Coverage attribute tables: their standard items in both precisions, the
// class file they live on, templates, temporary look-alikes, erasure,
// existence, renaming with a coverage and restoring a saved table.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "attables_fixture.hpp"
#include "support/files.hpp"

namespace attables_test {
namespace {

// Drives the attribute tables of a coverage through both the pointer-argument routines and their
// value-returning C twins. StdItemCase holds one expected record layout, which the first test
// takes through a create, write, close, reopen and erase cycle. The tests of completed moves put a
// one-letter marker in record 1, close the channel, rename or restore, and then look at the table
// name, the class file and the marker separately, because a move has to carry all three together.
struct StdItemCase {
  int32_t type;
  int32_t precision;
  std::string_view sub;
  int32_t reclen;
  // name, start, width, type, output width, decimals
  std::vector<std::tuple<std::string, int32_t, int32_t, int32_t, int32_t, int32_t>> items;
  int32_t file_code;
};

// Starts count from 1 and follow from the widths before them. In single precision AREA takes bytes
// 1 to 4, so PERIMETER starts at 5, ROADS# at 9 and ROADS-ID at 13, and 13 + 4 - 1 gives the
// record length 16; with 8-byte measures the same sum is 21 + 4 - 1 = 24. Some cases list only
// part of the items: type 2 goes from start 1 to start 13 with others between.
const std::vector<StdItemCase> kStdItems = {
    {3, 1, "", 16,
     {{"AREA", 1, 4, 6, 12, 3}, {"PERIMETER", 5, 4, 6, 12, 3}, {"ROADS#", 9, 4, 5, 5, -1},
      {"ROADS-ID", 13, 4, 5, 5, -1}},
     18},
    {3, 2, "", 24,
     {{"AREA", 1, 8, 6, 18, 5}, {"PERIMETER", 9, 8, 6, 18, 5}, {"ROADS#", 17, 4, 5, 5, -1},
      {"ROADS-ID", 21, 4, 5, 5, -1}},
     18},
    {2, 1, "", 28,
     {{"FNODE#", 1, 4, 5, 5, -1}, {"RPOLY#", 13, 4, 5, 5, -1}, {"LENGTH", 17, 4, 6, 12, 3},
      {"ROADS#", 21, 4, 5, 5, -1}, {"ROADS-ID", 25, 4, 5, 5, -1}},
     19},
    {4, 2, "", 12, {{"ARC#", 1, 4, 5, 5, -1}, {"ROADS-ID", 9, 4, 5, 5, -1}}, 20},
    {5, 2, "", 20, {{"IDTIC", 1, 4, 5, 5, -1}, {"XTIC", 5, 8, 6, 18, 5}, {"YTIC", 13, 8, 6, 18, 5}},
     1003},
    {7, 2, "bus", 32,
     {{"ROUTELINK#", 1, 4, 5, 5, -1}, {"F-MEAS", 9, 4, 6, 12, 3}, {"T-POS", 21, 4, 6, 12, 3},
      {"BUS#", 25, 4, 5, 5, -1}, {"BUS-ID", 29, 4, 5, 5, -1}},
     72},
    {11, 1, "dist", 16, {{"AREA", 1, 4, 6, 12, 3}, {"DIST#", 9, 4, 5, 5, -1}}, 91},
    {12, 2, "", 32, {{"XMIN", 1, 8, 6, 18, 5}, {"YMAX", 25, 8, 6, 18, 5}}, 1007},
};

TEST_F(AttablesTest, StandardItemsStandAtTheirStartsInEitherPrecision) {
  for (const StdItemCase &c : kStdItems) {
    const std::string cover = make_cover("roads", c.precision);
    SCOPED_TRACE(testing::Message() << "type " << c.type << " precision " << c.precision);
    const Made m = create(cover, c.type, c.sub);
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(info(m.channel, 2), c.reclen);
    for (const auto &[name, start, width, type, outw, dec] : c.items) {
      const Found f = lookup(m.channel, name);
      EXPECT_EQ(f.kind, 1) << name;
      // The descriptor has the decimals before the output width, the reverse of the case tuples,
      // hence the swapped order.
      EXPECT_EQ(f.desc, (std::array<int32_t, 5>{start, width, type, dec, outw})) << name;
    }
    // The records go to the class file, which the table is external on.
    ASSERT_EQ(put(m.channel, 1, 'x'), 0);
    int32_t ch = m.channel;
    tavcls_(&ch);
    const std::string data = file_of_cover(cover, c.file_code, c.sub);
    // One record was written, so the file must be exactly one record long, with no header or
    // padding.
    EXPECT_EQ(qxtest::read_file(data).size(), static_cast<size_t>(c.reclen)) << data;
    const int32_t again = open_at(cover, c.type, 1, c.sub);
    ASSERT_GT(again, 0);
    EXPECT_EQ(first_byte(again, 1), 'x');
    int32_t a = again;
    tavcls_(&a);
    // Next case starts from nothing.
    fs::remove_all(cover);
    // The two type 3 cases share one table name, and creating a table that exists gives -2, so the
    // definition has to be erased as well. The erase must give 0 although the coverage directory
    // is already gone.
    int32_t flag = 1, st = 0;
    Field<32> s(c.sub);
    tavdat_(cover.data(), &c.type, s.data, &flag, &st, cover.size(), c.sub.empty() ? 0 : s.size());
    EXPECT_EQ(st, 0);
  }
}

TEST_F(AttablesTest, NoCoverageDefinesNothing) {
  const std::string cover = ws + "/nocov";
  const Made m = create(cover, 1);
  EXPECT_EQ(m.status, -1);
  EXPECT_EQ(exists("NOCOV.PAT"), 0);
  EXPECT_EQ(tavcatC(cover.c_str(), 1, "", 0), -1);
}

TEST_F(AttablesTest, InvalidTypesAreFatalUnderTheRoutinesTag) {
  const std::string cover = make_cover("roads");
  const Made m = create(cover, 9);
  EXPECT_EQ(m.status, 0);  // not reached: the fatal message ends the call
  const auto &msgs = qxb::testing::messages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back().severity, 5);
  EXPECT_EQ(msgs.back().tag, "TAVCAT");
  EXPECT_EQ(msgs.back().text, "Invalid type 9 (TAVCAT)");
}

TEST_F(AttablesTest, TwinGivesTheChannelOrTheStatus) {
  const std::string cover = make_cover("roads");
  const int32_t ch = tavcatC(cover.c_str(), 3, "", 0);
  // One return value carries both results: a channel from 1 to 30, or a negative status.
  EXPECT_GE(ch, 1);
  EXPECT_LE(ch, 30);
  EXPECT_EQ(tavcatC(cover.c_str(), 3, "", 0), -2);  // the table exists
  tavclsC(ch);
  // 2 means a table external on a file, as the class file makes it; an internal table gives 1 and
  // a missing one 0.
  EXPECT_EQ(taveatC(cover.c_str(), 3, ""), 2);
  EXPECT_EQ(taveatC(cover.c_str(), 2, ""), 0);
}

// A single-precision arc template with a further item, an alternate name
// and redefined items over its cover# and its first item.
// The temporary table finds the break item by its name, so its template
// comes from a coverage of the same name in another workspace.
TEST_F(AttablesTest, SinglePrecisionTemplateShapesADoublePrecisionTable) {
  const std::string dbl = make_cover("new", 2);
  for (const bool temporary : {false, true}) {
    SCOPED_TRACE(temporary ? "tavcst_" : "tavcat_");
    std::string single = make_cover("old", 1);
    if (temporary) {
      single = tmp / "ws2/new";
      fs::create_directories(single);
      make_empty(file_of_cover(single, 3), 12);
      int32_t made = -1;
      creift_(single.data(), &made, single.size());
      ASSERT_EQ(made, 0);
    }
    Made tm = create(single, 2);
    ASSERT_EQ(tm.status, 0);
    ASSERT_EQ(add(tm.channel, "NAME", 2, 10), 0);
    // Redefined items: one over cover# (start 21), one over FNODE# (start 1).
    ASSERT_EQ(add(tm.channel, "KEY", 5, 4, "", 1, 21), 0);
    ASSERT_EQ(add(tm.channel, "FIRST", 5, 4, "", 1, 1), 0);
    {
      // The template's alternate name of LENGTH goes over.
      ItmRec r = item(tm.channel, 5);
      qxb::put_field(r.alternate, sizeof r.alternate, "LEN");
      int32_t unit = info(tm.channel, 3), n = 5, st = 0;
      iwtitm_(&unit, &r, &qxf::tav::kItmRecLen, &n, &st);
      ASSERT_EQ(st, 0);
    }
    int32_t ch = 0, st = 0;
    std::string name;
    if (temporary) {
      char buf[33];
      ch = tavcstC(buf, dbl.c_str(), 2, "", tm.channel);
      name = buf;
      EXPECT_TRUE(name.starts_with("$$TEMP")) << name;
      ASSERT_GT(ch, 0);
      const std::string real = located(name);
      EXPECT_TRUE(upper(real).find("/NEW/TQP") != std::string::npos) << real;
    } else {
      Made m = create(dbl, 2, "", tm.channel);
      ASSERT_EQ(m.status, 0);
      ch = m.channel;
    }
    // LENGTH grows from 4 to 8 bytes, so what lies behind it moves by 4: the cover# item from 21
    // to 25 and NAME from 29 to 33, where the record ends at 33 + 10 - 1 = 42. KEY must follow the
    // item it redefines, FIRST stays at 1, and neither adds bytes of its own.
    EXPECT_EQ(lookup(ch, "NEW#").desc[0], 25);
    EXPECT_EQ(lookup(ch, "KEY").desc[0], 25);
    EXPECT_EQ(lookup(ch, "FIRST").desc[0], 1);
    EXPECT_EQ(lookup(ch, "NAME").desc[0], 33);
    EXPECT_EQ(lookup(ch, "LENGTH").desc[1], 8);
    EXPECT_EQ(item(ch, 5).alternate_name(), "LEN");
    EXPECT_EQ(info(ch, 2), 42);
    tavcls_(&ch);
    int32_t t = tm.channel;
    tavcls_(&t);
    if (!temporary) {
      int32_t flag = 1;
      int32_t type = 2;
      tavdat_(dbl.data(), &type, "", &flag, &st, dbl.size(), 0);
      ASSERT_EQ(st, 0);
    }
    int32_t flag = 1;
    int32_t type = 2;
    tavdat_(single.data(), &type, "", &flag, &st, single.size(), 0);
    ASSERT_EQ(st, 0);
  }
}

TEST_F(AttablesTest, PointTableIsNotErasedWhileTheCoverageHasPolygons) {
  const std::string cover = make_cover("roads");
  int32_t ch = tavcatC(cover.c_str(), 1, "", 0);
  ASSERT_GT(ch, 0);
  tavclsC(ch);
  // The two erasures differ only in whether this file is present. Types 1 and 3 share the PAT
  // table name and class file 18, so erasing the points of a coverage with polygons would take the
  // polygon records.
  make_empty(file_of_cover(cover, 11), 4);  // the PAL file
  EXPECT_EQ(tavdatC(cover.c_str(), 1, "", 1), -1);
  EXPECT_EQ(exists("ROADS.PAT"), 2);
  fs::remove(file_of_cover(cover, 11));
  EXPECT_EQ(tavdatC(cover.c_str(), 1, "", 1), 0);
  EXPECT_EQ(exists("ROADS.PAT"), 0);
  EXPECT_FALSE(file_exists(file_of_cover(cover, 18)));
}

TEST_F(AttablesTest, RenameWithTheCoverageMovesTableFileAndIdentifierItems) {
  const std::string a = make_cover("roads");
  const std::string b = make_cover("streets");
  Made m = create(a, 3);
  ASSERT_EQ(m.status, 0);
  ASSERT_EQ(put(m.channel, 1, 'p'), 0);
  tavcls_(&m.channel);
  int32_t type = 3, st = 0;
  tavrat_(a.data(), "", b.data(), "", &type, &st, a.size(), 0, b.size(), 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(exists("ROADS.PAT"), 0);
  EXPECT_TRUE(same_path(located("STREETS.PAT"), file_of_cover(b, 18)));
  EXPECT_FALSE(file_exists(file_of_cover(a, 18)));
  const int32_t ch = open_at(b, 3, 1);
  ASSERT_GT(ch, 0);
  EXPECT_EQ(first_byte(ch, 1), 'p');
  // The items take the new coverage's name but keep their single-precision starts, 9 after two
  // 4-byte measures and 13 after the cover# item.
  EXPECT_EQ(lookup(ch, "STREETS#").desc[0], 9);
  EXPECT_EQ(lookup(ch, "STREETS-ID").desc[0], 13);
  EXPECT_EQ(lookup(ch, "ROADS#").kind, 0);
  tavclsC(ch);
}

TEST_F(AttablesTest, RenameRefusedWhenTheTableHoldsANewIdentifierName) {
  const std::string a = make_cover("roads");
  const std::string b = make_cover("streets");
  Made m = create(a, 3);
  // This item already has the name ROADS# would take in the rename, which would give the table two
  // items of one name.
  ASSERT_EQ(add(m.channel, "STREETS#", 5, 4), 0);
  tavcls_(&m.channel);
  int32_t type = 3, st = 0;
  tavrat_(a.data(), "", b.data(), "", &type, &st, a.size(), 0, b.size(), 0);
  EXPECT_EQ(st, -4);
  EXPECT_EQ(exists("ROADS.PAT"), 2);
  EXPECT_EQ(exists("STREETS.PAT"), 0);
}

TEST_F(AttablesTest, RestoreMakesASavedTableTheAttributeTable) {
  const std::string cover = make_cover("roads");
  Made live = create(cover, 3);
  ASSERT_EQ(put(live.channel, 1, 'L'), 0);
  tavcls_(&live.channel);
  // The saved table is external on a file elsewhere in the coverage.
  const int32_t saved = define("KEEP");
  ASSERT_EQ(add(saved, "A", 2, 16), 0);
  const std::string real = cover + "/kept.dat";
  // The table is made external before its first write, so that record 1 goes to kept.dat.
  ASSERT_EQ(tavxtnC(saved, real.c_str()), 0);
  ASSERT_EQ(put(saved, 1, 'S'), 0);
  tavclsC(saved);

  EXPECT_EQ(tavrstC("KEPT", cover.c_str(), 3, ""), -10);  // mistyped: nothing erased
  EXPECT_EQ(exists("ROADS.PAT"), 2);
  EXPECT_EQ(exists("KEEP"), 2);

  // Lower case must find KEEP. The file moves to the standard path of class file 18, and the S
  // read back shows that the records of the live table were replaced.
  EXPECT_EQ(tavrstC("keep", cover.c_str(), 3, ""), 0);
  EXPECT_EQ(exists("KEEP"), 0);
  EXPECT_TRUE(same_path(located("ROADS.PAT"), file_of_cover(cover, 18)));
  EXPECT_FALSE(file_exists(real));
  const int32_t ch = open_at(cover, 3, 1);
  ASSERT_GT(ch, 0);
  EXPECT_EQ(first_byte(ch, 1), 'S');
  tavclsC(ch);
}

TEST_F(AttablesTest, RestoreRefusesAnInternalTableAndErasesNothing) {
  const std::string cover = make_cover("roads");
  Made live = create(cover, 3);
  tavcls_(&live.channel);
  make_table("INSIDE");
  // An internal table has no file of its own to move into the coverage, so the call must stop with
  // -20 while the live table still stands.
  EXPECT_EQ(tavrstC("INSIDE", cover.c_str(), 3, ""), -20);
  EXPECT_EQ(exists("ROADS.PAT"), 2);
  EXPECT_EQ(exists("INSIDE"), 1);
}

}  // namespace
}  // namespace attables_test
