// The directory search: exact names, free entries, the folded form of an
// all-lower-case name, and where a new entry goes when nothing matches.
#include "storage_fixture.hpp"
#include "tabledb/storage_routines.hpp"

namespace storage_test {
namespace {

// Checks tavscd_ against small directory files, each case pairing the records with a name and the
// expected answer. A positive answer is the number, counted from 1, of the record found; a
// negative one is the negated number of the record where a new entry goes. The helpers write the
// file, open it through tavod0_, search and close the unit before the answer is compared. The
// fault tests follow the same path with a failing read or a file cut short.
struct SearchCase {
  const char *what;
  std::vector<DirRec> records;
  std::string name;
  int32_t expected;
};

DirRec t(std::string_view name) {
  return table_rec(name, "VEK0000");
}

class DirectorySearchTest : public StorageTest {
 protected:
  // Writes the records, searches the name; the record found is in `found`.
  int32_t search(const std::vector<DirRec> &records, std::string_view name, DirRec &found) {
    const std::string path = tavo() + "/vek.dir";
    write_dir_file(path, records);
    int32_t unit = 0, st = 0, recno = 0;
    const int32_t access = 1;
    tavod0_(path.data(), &access, &unit, &st, path.size());
    EXPECT_EQ(st, 0);
    tavscd_(&unit, name.data(), &found, &recno, name.size());
    iclose_(&unit);
    return recno;
  }
};

TEST_F(DirectorySearchTest, FindsTablesAndTellsWhereANewEntryGoes) {
  // The first exact match wins, but a folded match is only provisional, as a later record may
  // still match exactly. So two tables A give the first, 2, while two tables ROADS sought as roads
  // give the last, 3. Without a match the first free record is the answer, or else the count plus
  // one: two tables give -3.
  const std::vector<SearchCase> cases = {
      {"an empty file puts the new table in record 1", {}, "ROADS", -1},
      {"no match and no free record: one past the last", {t("A"), t("B")}, "C", -3},
      {"the first free record takes the new table although records follow",
       {t("A"), t("B"), free_rec(), t("D"), t("E")},
       "NEW",
       -3},
      {"the first of several free records", {free_rec(), t("A"), free_rec()}, "NEW", -1},
      {"an exact match", {t("A"), t("ROADS.PAT"), t("C")}, "ROADS.PAT", 2},
      {"trailing blanks do not count", {t("A"), t("ROADS")}, "ROADS      ", 2},
      {"the first exact match wins", {t("X"), t("A"), t("A")}, "A", 2},
      {"a free entry is skipped even when it has the name", {free_rec("A"), t("A")}, "A", 2},
      {"a free entry with the name is not found", {t("B"), free_rec("A")}, "A", -2},
      {"a name in lower case accepts its folded form", {t("X"), t("ROADS")}, "roads", 2},
      {"the last folded match wins", {t("ROADS"), t("X"), t("ROADS")}, "roads", 3},
      {"an exact match anywhere is preferred to the folded form",
       {t("ROADS"), t("X"), t("roads")},
       "roads",
       3},
      {"a name of mixed case is compared exactly", {t("ROADS")}, "Roads", -2},
      {"a name not starting with a lower-case letter is compared exactly",
       {t("1ROADS")},
       "1roads",
       -2},
      {"case counts otherwise", {t("roads")}, "ROADS", -2},
  };
  for (const SearchCase &c : cases) {
    DirRec found;
    const int32_t got = search(c.records, c.name, found);
    EXPECT_EQ(got, c.expected) << c.what;
    // Only a positive answer has a record to compare; the test also keeps got - 1 from going below
    // zero.
    if (got > 0 && c.expected > 0) {
      // Compares all 32 characters, padding included, because the name field has no terminator.
      EXPECT_EQ(std::memcmp(found.name, c.records[got - 1].name, 32), 0) << c.what;
      EXPECT_EQ(found.free_flag, 0) << c.what;
    }
  }
}

TEST_F(DirectorySearchTest, TheFoldedMatchIsReadAgainIntoTheBuffer) {
  DirRec target = t("ROADS");
  target.record_count = 42;
  DirRec found;
  // Two records follow the match, so the search has read past ROADS by the time it settles on it;
  // 42 is in the buffer only if record 2 is read once more.
  EXPECT_EQ(search({t("A"), target, t("B"), t("C")}, "roads", found), 2);
  EXPECT_EQ(found.record_count, 42);
  EXPECT_EQ(found.table_name(), "ROADS");
}

}  // namespace
}  // namespace storage_test

namespace storage_test {
namespace {

class DirectorySearchFaultTest : public StorageTest {
 protected:
  int32_t search_with_failed_second_read(std::string_view name) {
    const std::string path = tavo() + "/vek.dir";
    write_dir_file(path, {t("A"), t("B"), t("C")});
    int32_t unit = 0, st = 0, recno = 0;
    const int32_t access = 1;
    tavod0_(path.data(), &access, &unit, &st, path.size());
    // Set only after the file is written and opened, so that the second read counted is the
    // search's read of record 2.
    qxb::testing::fail_call("iread_", 2, -4);
    DirRec found;
    tavscd_(&unit, name.data(), &found, &recno, name.size());
    qxb::testing::clear_faults();
    iclose_(&unit);
    return recno;
  }
};

TEST_F(DirectorySearchFaultTest, AnUnreadableRecordIsNeverOfferedForANewTable) {
  // A failed read does not end the search: the tables after it are found,
  // and a new table goes past the last record, not over the unreadable one.
  EXPECT_EQ(search_with_failed_second_read("C"), 3);
  // Record 2 is not taken for a free one: the new entry goes to 3 + 1 = 4, where -2 would have it
  // overwrite table B.
  EXPECT_EQ(search_with_failed_second_read("NEW"), -4);
}

TEST_F(DirectorySearchFaultTest, ARecordCutShortAtTheEndIsNotATable) {
  const std::string path = tavo() + "/vek.dir";
  write_dir_file(path, {t("A")});
  // Leaves one whole record and 100 bytes of a second. The stub counts as the end of the file, so
  // a new entry goes to record 2.
  fs::resize_file(path, 380 + 100);
  int32_t unit = 0, st = 0, recno = 0;
  const int32_t access = 1;
  tavod0_(path.data(), &access, &unit, &st, path.size());
  DirRec found;
  tavscd_(&unit, "NEW", &found, &recno, 3);
  iclose_(&unit);
  EXPECT_EQ(recno, -2);
}

}  // namespace
}  // namespace storage_test
