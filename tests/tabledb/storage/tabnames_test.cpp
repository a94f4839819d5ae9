// Attribute-table and companion names of coverages, work-table names, and
// the routing of the table-exists wrapper that the work-table names ask.
#include "frame/calltable.hpp"
#include "qxbase/messages.h"
#include "qxbase/startup.h"
#include "qxbase/testing.hpp"
#include "qxfeat/frame.h"
#include "storage_fixture.hpp"

namespace storage_test {
namespace {

// Checks the names built by tavcov_ for attribute tables, tavnam_ for companion tables and tavtmp_
// for work tables. Output fields start as "untouched", which tells a routine that gave up without
// storing a result from one that stored a blank name. The work-table tests also depend on state
// that outlives a call: the name counter, the override flag and the provider in the call table.
// StorageTest resets the counter before each test, and TearDown here clears the other two.
std::string attribute_table(std::string_view cover, int32_t type, std::string_view sub) {
  Field<35> out("untouched");
  tavcov_(cover.data(), &type, sub.data(), out.data, cover.size(), sub.size(), out.size());
  return out.str();
}

std::string companion(std::string_view cover, int32_t kind) {
  Name out("untouched");
  tavnam_(cover.data(), &kind, out.data, cover.size(), out.size());
  return out.str();
}

class TableNameTest : public StorageTest {
 protected:
  // The call table and the flag outlive the test object, so a provider left in place would go on
  // answering in later tests.
  void TearDown() override {
    CALL_ClearAll(FEAT_Call());
    qxf::frame::feat_override_flag = 0;
    StorageTest::TearDown();
  }
  // Needs at least one logged message, as back() on an empty list is undefined; the loops below
  // assert that before they call it.
  const qxb::testing::Message &last() { return qxb::testing::messages().back(); }
};

TEST_F(TableNameTest, AttributeTablesAreNamedByFeatureClassType) {
  struct Case {
    int32_t type;
    const char *expected;
  };
  // Every case passes the subclass "lines", but only types 6, 7, 8 and 11 append it, in upper
  // case. The coverage name is folded to upper case while the suffix stays lower.
  const Case cases[] = {
      {1, "ROADS.pat"},       {2, "ROADS.aat"},      {3, "ROADS.pat"},      {4, "ROADS.nat"},
      {5, "ROADS.tic"},       {6, "ROADS.tatLINES"}, {7, "ROADS.secLINES"}, {8, "ROADS.ratLINES"},
      {11, "ROADS.patLINES"}, {12, "ROADS.bnd"},     {102, "ROADS.stk"},    {103, "ROADS.vat"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(attribute_table("roads", c.type, "lines"), c.expected) << c.type;
  // A blank subclass adds nothing.
  EXPECT_EQ(attribute_table("roads", 6, "   "), "ROADS.tat");
  // A history-qualified coverage name gives a history-qualified table name.
  EXPECT_EQ(attribute_table("roads{H}", 2, ""), "ROADS.aat{H}");
  // The qualifier moves to the very end: it comes off the coverage name, the suffix and subclass
  // are added, and {H} follows them.
  EXPECT_EQ(attribute_table("roads{H}", 8, "bus"), "ROADS.ratBUS{H}");
  EXPECT_TRUE(logged().empty());
}

TEST_F(TableNameTest, AnInvalidFeatureClassTypeIsFatal) {
  // 0, 9, 10, 13 and 101 lie right beside valid types, so a check on the outer limits alone would
  // let some of them through.
  for (int32_t type : {0, 9, 10, 13, 101, -1}) {
    qxb::testing::clear_messages();
    EXPECT_EQ(attribute_table("roads", type, "x"), "untouched") << type;
    ASSERT_FALSE(qxb::testing::messages().empty());
    EXPECT_EQ(last().severity, QXB_FATAL);
    EXPECT_EQ(last().tag, "TAVCOV");
    EXPECT_EQ(last().text, "Invalid type " + std::to_string(type) + " (TAVCOV)");
  }
}

TEST_F(TableNameTest, CompanionNamesTakeTheKindsSuffixAndTheTmpForm) {
  EXPECT_EQ(companion("roads", 1), "ROADS.PAT");
  EXPECT_EQ(companion("roads", 6), "ROADS.CODE");
  // Adding 10000 to a kind asks for its _TMP form, so 10006 is kind 6 with the longer suffix.
  EXPECT_EQ(companion("roads", 10006), "ROADS.CODE_TMP");
  EXPECT_EQ(companion("roads", 18), "ROADS.STK");
  EXPECT_EQ(companion("roads", 10018), "ROADS.STK_TMP");
  EXPECT_EQ(companion("   ", 99), "");  // blank: nothing checked
  // 27 characters is the longest coverage name accepted; with ".BND" it takes 31 of the 32
  // available.
  EXPECT_EQ(companion(std::string(27, 'c'), 4), std::string(27, 'C') + ".BND");
  EXPECT_TRUE(logged().empty());
}

TEST_F(TableNameTest, ABadKindOrALongCoverageNameIsFatal) {
  // 0, 19, 10000 and 10019 lie just outside the plain kinds 1 to 18 and their _TMP forms.
  for (int32_t kind : {0, 19, 10000, 10019, -5}) {
    qxb::testing::clear_messages();
    EXPECT_EQ(companion("roads", kind), "untouched") << kind;
    ASSERT_FALSE(qxb::testing::messages().empty());
    EXPECT_EQ(last().severity, QXB_FATAL);
    EXPECT_EQ(last().text, "TYPE OUT OF RANGE (TAVOPN)");
    EXPECT_EQ(last().number, 27);
  }
  qxb::testing::clear_messages();
  EXPECT_EQ(companion(std::string(28, 'c'), 1), "untouched");
  EXPECT_EQ(logged(), std::vector<std::string>{"TAVNAM: FILE NAME TOO LONG"});
  EXPECT_EQ(last().severity, QXB_FATAL);
}

TEST_F(TableNameTest, ACompanionNameThatDoesNotFitIsLeftBlankNotCut) {
  // 27 characters + ".CODE_TMP" do not fit 32: the "_TMP" form must never be
  // cut back to the table's own name.
  EXPECT_EQ(companion(std::string(27, 'c'), 10006), "");
}

class WorkTableTest : public TableNameTest {
 protected:
  void SetUp() override {
    TableNameTest::SetUp();
    // The empty vek.dir selects the 8.3 style for this owner, against the long default set by
    // StorageTest, and lists no tables.
    touch(tavo() + "/vek.dir");
  }
  std::string next() {
    Name out("untouched");
    const std::string d = tavo();
    tavtmp_(d.data(), "vek", out.data, d.size(), 3, out.size());
    return out.str();
  }
};

TEST_F(WorkTableTest, TheFirstFreeNameIsTakenAndTheCounterAdvancesPastIt) {
  DirRec lost = table_rec("$$TEMP0003", "VEK0002");
  std::memcpy(lost.external_mark, "XX", 2);
  write_dir_file(tavo() + "/vek.dir",
                 {table_rec("$$TEMP0000", "VEK0000"), table_rec("$$TEMP0001", "VEK0001"), lost});
  // The file carries the internal name from the record of $$TEMP0003 and holds a path to nothing,
  // so that table has a directory entry but no data.
  write_path_record(tavo() + "/VEK0002.DAT", "../cov/gone");
  EXPECT_EQ(next(), "$$TEMP0002");
  EXPECT_EQ(qxf::tav::temp_counter(), 3);
  // An external table whose real file is missing counts as taken.
  EXPECT_EQ(next(), "$$TEMP0004");
  EXPECT_EQ(qxf::tav::temp_counter(), 5);
  qxf::tav::reset_temp_counter();
  // tavtmp_ only offers a name and creates no table, so with the counter back at 0 the same name
  // is still free.
  EXPECT_EQ(next(), "$$TEMP0002");
}

// The provider is a plain function pointer that cannot capture anything, so the names it is asked
// for are collected here.
std::vector<std::string> asked;
// Answers flag 0, no such table, for $$TEMP0000 and $$TEMP9999, and 1 for other names. The name is
// taken by its length, not up to a terminator.
void taken_below_9999(const char *name, const char *, const char *, int32_t *flag, size_t len,
                      size_t, size_t) {
  asked.emplace_back(name, len);
  *flag = asked.back() == "$$TEMP9999" || asked.back() == "$$TEMP0000" ? 0 : 1;
}
// Answers -1 where the provider above answers 1; either nonzero value means the name is taken.
void all_taken(const char *name, const char *, const char *, int32_t *flag, size_t, size_t,
               size_t) {
  *flag = -1;
}

TEST_F(WorkTableTest, TheCounterWrapsAfter9999AndTheWrapperAsksItsProvider) {
  // The slot holds an untyped pointer, so the compiler cannot check that the provider has the
  // signature the wrapper calls.
  ASSERT_EQ(CALL_SetCall(FEAT_Call(), QXF_SLOT_TAVEXF, reinterpret_cast<void *>(&taken_below_9999)),
            0);
  // Providers are asked only once the tabular start-up was served.
  EXPECT_EQ(next(), "$$TEMP0000");
  EXPECT_TRUE(asked.empty());
  qxf::frame::feat_override_flag = 1;
  EXPECT_EQ(next(), "$$TEMP9999");
  // The first call left the counter at 1, so the provider was asked about 0001 to 9999, which
  // makes 9999 names.
  EXPECT_EQ(asked.size(), 9999u);
  EXPECT_EQ(qxf::tav::temp_counter(), 0);
  EXPECT_EQ(next(), "$$TEMP0000");
  EXPECT_EQ(qxf::tav::temp_counter(), 1);
}

TEST_F(WorkTableTest, AProviderThatFindsEveryNameTakenEndsTheSearchWithABlankName) {
  ASSERT_EQ(CALL_SetCall(FEAT_Call(), QXF_SLOT_TAVEXF, reinterpret_cast<void *>(&all_taken)), 0);
  qxf::frame::feat_override_flag = 1;
  // No name is ever free here, so without a limit of one round the search would not end.
  EXPECT_EQ(next(), "");
  EXPECT_EQ(qxf::tav::temp_counter(), 0);  // once round
}

}  // namespace
}  // namespace storage_test
