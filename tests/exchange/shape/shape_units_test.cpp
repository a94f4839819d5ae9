// Shapefile units and files: the two units, opening with the attribute
// table's fields, creating with its extension rule and messages, the
// header written at close, and copy, rename, delete and existence with the
// companion files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qxbase/testing.hpp"
#include "qxfeat/exchange.h"
#include "shape_support.hpp"
#include "support/qxtest.hpp"

namespace {

namespace fs = std::filesystem;
using namespace shptest;

// A dBASE III table with the given (name, letter, width, decimals) fields
// and no records.
Bytes dbf(const std::vector<std::tuple<std::string, char, int, int>> &fields) {
  // The table is built front to back: 32 fixed bytes, 32 bytes for each field, 0x0D to close the
  // field list and 0x1A to end the file. The record count in bytes 4 to 7 stays zero, so no record
  // data follows.
  Bytes b(32, 0);
  b[0] = 0x03;
  // Starts at 1 for the delete flag that precedes the fields in a dBASE record; a single field of
  // width 4 gives a record length of 5.
  int record = 1;
  for (const auto &[name, letter, width, decimals] : fields) {
    Bytes d(32, 0);
    // At most 10 of the 11 name bytes are filled, so a zero byte ends even a longest name.
    std::memcpy(d.data(), name.data(), std::min<std::size_t>(name.size(), 10));
    d[11] = static_cast<unsigned char>(letter);
    d[16] = static_cast<unsigned char>(width);
    d[17] = static_cast<unsigned char>(decimals);
    b.insert(b.end(), d.begin(), d.end());
    record += width;
  }
  b.push_back(0x0D);
  // Taken after 0x0D and before 0x1A, because the header length counts the first and not the
  // second. One field gives 32 + 32 + 1 = 65; 300 fields give 9633, stored low byte first as 0xA1,
  // 0x25.
  const auto header = static_cast<uint16_t>(b.size());
  b[8] = static_cast<unsigned char>(header & 0xFF);
  b[9] = static_cast<unsigned char>(header >> 8);
  b[10] = static_cast<unsigned char>(record & 0xFF);
  b[11] = static_cast<unsigned char>(record >> 8);
  b.push_back(0x1A);
  return b;
}

class ShapeUnits : public ShapeTest {
 protected:
  // Replaces ShapeTest's teardown instead of calling it, so that dbsrie_ runs after the units are
  // closed and before the base fixture finishes; close_units is therefore repeated here.
  void TearDown() override {
    close_units();
    dbsrie_();
    qxtest::Test::TearDown();
  }
  // A point shapefile of one point; returns its path.
  std::string make(const std::string &name, double x = 1, double y = 2) {
    const std::string path = tmp / name;
    int32_t st = 0, part = 0;
    const int32_t u = create(path, 1, &st);
    EXPECT_EQ(st, 0) << path;
    put(u, 1, part, lab(x, y));
    write(u);
    // The close gives the file its final name and frees the unit, so callers can open or patch the
    // file at once and still have both units available.
    shpcls_(&u);
    return path;
  }
  // Newest message text, or an empty string when there is none, so a missing message fails the
  // comparison instead of calling back() on an empty list.
  std::string last_message() const {
    const auto &m = qxb::testing::messages();
    return m.empty() ? std::string() : m.back().text;
  }
  // Overwrites the version word at byte 28 of the header. The file must be closed and hold at
  // least 32 bytes; everything else in it stays as written.
  void set_version(const std::string &path, int32_t v) {
    Bytes b = read_bytes(path);
    std::memcpy(b.data() + 28, &v, 4);
    write_bytes(path, b);
  }
};

TEST_F(ShapeUnits, TwoUnitsAreHandedOutAndAThirdOpenIsRefused) {
  const std::string a = make("a.shp"), b = make("b.shp");
  const Opened oa = open(a), ob = open(b);
  EXPECT_EQ(oa.unit, 1);
  EXPECT_EQ(ob.unit, 2);
  EXPECT_EQ(oa.status, 0);
  qxb::testing::clear_messages();
  const Opened oc = open(a);
  EXPECT_EQ(oc.status, -1);
  EXPECT_EQ(oc.unit, 0);
  EXPECT_EQ(last_message(), "No free SHPSYS file units.");
  EXPECT_EQ(qxb::testing::messages().back().severity, 4);
  // Creating draws on the same two units as opening, so it is refused too while both are taken.
  int32_t st = 0;
  create(tmp / "c.shp", 1, &st);
  EXPECT_EQ(st, -1);
  // Unit 2 stays open on b, so the next open must reuse number 1, and b is then open on both units
  // until the teardown.
  shpcls_(&oa.unit);
  EXPECT_EQ(open(b).unit, 1) << "the freed unit is taken again";
}

TEST_F(ShapeUnits, OpenReturnsTypeExtentAndTheAttributeFields) {
  const std::string path = make("pts.shp", 3, 4);
  Opened o = open(path);
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.type, 1);
  // A single point is its own box: minimum and maximum are both (3, 4).
  EXPECT_EQ(std::vector<double>(o.extent, o.extent + 4), (std::vector<double>{3, 4, 3, 4}));
  EXPECT_EQ(o.fields, 0) << "no attribute table";
  // Opened prefills the names with 'x' and the descriptions with 7, so a blank name and a zero
  // show that the open call cleared them itself.
  EXPECT_EQ(o.name(0), "");
  EXPECT_EQ(o.desc[0], 0);
  shpcls_(&o.unit);

  std::vector<std::tuple<std::string, char, int, int>> fields;
  // Odd numbers become character fields and even ones numeric with 2 decimals; fld1 is 6 wide and
  // fld12 is 17 wide. The names are lower case here and are expected back in upper case.
  for (int i = 1; i <= 12; ++i)
    fields.emplace_back("fld" + std::to_string(i), i % 2 ? 'C' : 'N', 5 + i, i % 2 ? 0 : 2);
  write_bytes(tmp / "pts.dbf", dbf(fields));
  o = open(path);
  ASSERT_EQ(o.status, 0);
  ASSERT_EQ(o.fields, 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(o.name(i), "FLD" + std::to_string(i + 1));
    EXPECT_EQ(o.desc[std::size_t(i) * 5], i + 1) << "field numbers from 1";
    // The index counts from 0 but the fields were made from 1, so even indexes are the character
    // fields: i = 2 is fld3, with width 5 + 3 = 8 = 6 + i.
    if (i % 2 == 0) {  // the character fields: type C, their width
      EXPECT_EQ(o.desc[std::size_t(i) * 5 + 1], 6 + i);
      EXPECT_EQ(o.desc[std::size_t(i) * 5 + 2], 2);
    }
  }
  EXPECT_EQ(o.name(12), "");
}

TEST_F(ShapeUnits, ATableOfMoreThan255FieldsGivesItsFirst255) {
  const std::string path = make("wide.shp");
  std::vector<std::tuple<std::string, char, int, int>> fields;
  for (int i = 1; i <= 300; ++i) fields.emplace_back("F" + std::to_string(i), 'C', 1, 0);
  write_bytes(tmp / "wide.dbf", dbf(fields));
  const Opened o = open(path);
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.fields, 255);
  // Index 254 is the last slot: the arrays in Opened hold exactly 255 entries, so a 256th field
  // would be written past their end.
  EXPECT_EQ(o.name(254), "F255");
  EXPECT_EQ(o.desc[254 * 5], 255);
}

TEST_F(ShapeUnits, AnUnreadableAttributeTableKeepsTheMainFileOpen) {
  const std::string path = make("pts.shp");
  Bytes bad = dbf({{"A", 'C', 4, 0}});
  bad.resize(20);  // header cut short
  write_bytes(tmp / "pts.dbf", bad);
  const Opened o = open(path);
  // A negative status here does not mean a closed unit: the record count can still be read, and
  // the unit must still be closed, which the teardown does.
  EXPECT_EQ(o.status, -5);
  int32_t n = 0;
  shpcnt_(&o.unit, &n);
  EXPECT_EQ(n, 1);
}

TEST_F(ShapeUnits, OpenRefusesAMissingFileAndAnotherVersion) {
  Opened o = open(tmp / "none.shp");
  EXPECT_EQ(o.status, -1);
  const std::string path = make("v.shp");
  set_version(path, 999);
  o = open(path);
  EXPECT_EQ(o.status, -2);
  // Starts nonzero so that the 0 must come from shpcnt_.
  int32_t n = 5;
  shpcnt_(&o.unit, &n);
  EXPECT_EQ(n, 0) << "the unit stays free";
}

TEST_F(ShapeUnits, CreateTakesShpOrNoExtensionAndRefusesOthers) {
  const struct {
    const char *name;
    int32_t status;
    const char *file;
  } cases[] = {
      {"a.shp", 0, "a.shp"}, {"b.SHP", 0, "b.shp"}, {"c", 0, "c.shp"}, {"d.txt", -1, nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    qxb::testing::clear_messages();
    int32_t st = 0;
    const int32_t u = create(tmp / c.name, 3, &st);
    EXPECT_EQ(st, c.status);
    if (c.file != nullptr) {
      // Written under a work name: the files take their names at the close.
      EXPECT_FALSE(fs::exists(tmp / c.file));
      shpcls_(&u);
      EXPECT_TRUE(fs::exists(tmp / c.file));
      // The index name is the file name with its last letter exchanged: "a.shp" gives "a.shx".
      EXPECT_TRUE(fs::exists(tmp / (std::string(c.file, std::strlen(c.file) - 1) + "x")));
    } else {
      EXPECT_EQ(last_message(), "\".shp\" is the only legal extension for for shape files.");
      EXPECT_FALSE(fs::exists(tmp / "d.shp"));
    }
  }
  qxb::testing::clear_messages();
  int32_t st = 0;
  // Without an extension this means a.shp, which the first case of the loop created and closed.
  create(tmp / "a", 3, &st);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(last_message(), "Shape file " + (tmp / "a.shp") + " already exists.");
  qxb::testing::fail_call("vcreat_", 1, -3);
  create(tmp / "e.shp", 3, &st);
  EXPECT_EQ(st, -3);
  EXPECT_EQ(last_message(), "Unable to create " + (tmp / "e.shp") + ".");
}

TEST_F(ShapeUnits, AFileClosedWithoutShapesKeepsTheEmptyExtent) {
  int32_t st = 0;
  const int32_t u = create(tmp / "empty.shp", 5, &st);
  shpcls_(&u);
  // With no shapes the file is the 100-byte header alone.
  const Bytes b = read_bytes(tmp / "empty.shp");
  ASSERT_EQ(b.size(), 100u);
  int32_t version = 0, type = 0;
  std::memcpy(&version, b.data() + 28, 4);
  std::memcpy(&type, b.data() + 32, 4);
  EXPECT_EQ(version, 1000);
  EXPECT_EQ(type, 5);
  // The empty box is inside out, minimum x and y at +kEmpty and maximum x and y at -kEmpty, which
  // no real extent can be.
  EXPECT_EQ(le_double(b, 36), kEmpty);
  EXPECT_EQ(le_double(b, 44), kEmpty);
  EXPECT_EQ(le_double(b, 52), -kEmpty);
  EXPECT_EQ(le_double(b, 60), -kEmpty);
  EXPECT_EQ(read_bytes(tmp / "empty.shx"), b) << "an empty index has the same header";
}

TEST_F(ShapeUnits, FlushPutsTheRecordsWrittenSoFarOnDisk) {
  int32_t st = 0, part = 0;
  const int32_t u = create(tmp / "f.shp", 1, &st);
  put(u, 1, part, lab(1, 1));
  write(u);
  shpfsh_(&u);
  // The work files beside f.shp, which it becomes at the close.
  std::string work_shp, work_shx;
  // The work names are not known here, so they are found by extension; this needs the directory to
  // hold no other shapefile.
  for (const auto &e : fs::directory_iterator(tmp.path())) {
    const std::string name = e.path().string();
    if (name.ends_with(".shp")) work_shp = name;
    if (name.ends_with(".shx")) work_shx = name;
  }
  // Header 100, record header 8, and a point of 20 bytes: a 4-byte type and two doubles. The index
  // has its 100-byte header and one 8-byte entry.
  EXPECT_EQ(read_bytes(work_shp).size(), 100u + 8 + 20);
  EXPECT_EQ(read_bytes(work_shx).size(), 108u);
  shpcls_(&u);
  EXPECT_EQ(read_bytes(tmp / "f.shp").size(), 100u + 8 + 20);
  EXPECT_FALSE(fs::exists(work_shp));
  // Unit 2 was never opened: flushing it must leave it free, with a count of 0.
  const int32_t free_unit = 2;
  shpfsh_(&free_unit);
  int32_t n = 9;
  shpcnt_(&free_unit, &n);
  EXPECT_EQ(n, 0);
}

TEST_F(ShapeUnits, CopyTakesTheIndexTableAndSpatialIndexAlong) {
  const std::string a = make("a.shp");
  write_bytes(tmp / "a.dbf", dbf({{"ID", 'N', 6, 0}}));
  // The spatial index files hold filler bytes, since the test only looks for the copies by name.
  write_bytes(tmp / "a.sbn", Bytes(30, 3));
  write_bytes(tmp / "a.sbx", Bytes(10, 4));
  int32_t st = 9;
  // The target has no extension; the copy must supply .shp and name the companions after it.
  const std::string to = tmp / "b";
  shpcpy_(a.data(), to.data(), &st, a.size(), to.size());
  EXPECT_EQ(st, 0);
  for (const char *f : {"b.shp", "b.shx", "b.dbf", "b.sbn", "b.sbx"})
    EXPECT_TRUE(fs::exists(tmp / f)) << f;
  EXPECT_EQ(read_bytes(tmp / "b.shp"), read_bytes(a));
  EXPECT_EQ(open(tmp / "b.shp").fields, 1);
}

// The targets differ in what already exists: t5 has a main file, t6 only a table and t7 only a
// spatial index, giving -5, -6 and -7. A missing source gives -2 and a wrong version -4.
TEST_F(ShapeUnits, CopyAndRenameRefuseInTheOrderOfTheirChecks) {
  const std::string a = make("a.shp");
  write_bytes(tmp / "a.dbf", dbf({{"ID", 'N', 6, 0}}));
  make("v.shp");
  set_version(tmp / "v.shp", 7);
  make("t5.shp");
  write_bytes(tmp / "t6.dbf", dbf({{"ID", 'N', 6, 0}}));
  write_bytes(tmp / "t7.sbn", Bytes(8, 0));
  const struct {
    std::string from, to;
    int32_t copy, rename;
  } cases[] = {
      {"none.shp", "x.shp", -2, -2}, {"v.shp", "x.shp", -4, -4},  {"a.shp", "t5.shp", -5, -5},
      {"a.shp", "t6.shp", -6, -6},   {"a.shp", "t7.shp", -7, -7}, {"a.shp", "x.txt", -3, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    const std::string f = tmp / c.from, t = tmp / c.to;
    int32_t st = 9;
    qxb::testing::clear_messages();
    shpcpy_(f.data(), t.data(), &st, f.size(), t.size());
    EXPECT_EQ(st, c.copy);
    if (c.copy == -3) {
      EXPECT_EQ(last_message(), "\".shp\" is the only legal extension for for shape files.");
    }
    if (c.copy == -6) { EXPECT_FALSE(fs::exists(tmp / "t6.shp")) << "nothing copied"; }
    // A 0 in the rename column means the rename is not tried; a.shp must survive the loop for the
    // rename after it.
    if (c.rename == 0) continue;
    shpren_(f.data(), t.data(), &st, f.size(), t.size());
    EXPECT_EQ(st, c.rename);
  }
  int32_t st = 9;
  const std::string f = a, t = tmp / "moved.shp";
  shpren_(f.data(), t.data(), &st, f.size(), t.size());
  EXPECT_EQ(st, 0);
  for (const char *gone : {"a.shp", "a.shx", "a.dbf"}) EXPECT_FALSE(fs::exists(tmp / gone)) << gone;
  for (const char *there : {"moved.shp", "moved.shx", "moved.dbf"})
    EXPECT_TRUE(fs::exists(tmp / there)) << there;
  qxb::testing::fail_call("vcopy_", 1, -4);
  const std::string m = tmp / "moved.shp", y = tmp / "y.shp";
  shpcpy_(m.data(), y.data(), &st, m.size(), y.size());
  // The injected code is -4 but the caller sees -3, the copy's own status for a main file it could
  // not copy.
  EXPECT_EQ(st, -3) << "the main file not copied";
}

TEST_F(ShapeUnits, DeleteAndExistenceCoverTheCompanions) {
  const std::string a = make("a.shp");
  write_bytes(tmp / "a.dbf", dbf({{"ID", 'N', 6, 0}}));
  write_bytes(tmp / "a.sbn", Bytes(8, 0));
  write_bytes(tmp / "a.sbx", Bytes(8, 0));
  make("v.shp");
  set_version(tmp / "v.shp", 7);
  write_bytes(tmp / "v.dbf", dbf({{"ID", 'N', 6, 0}}));

  // Existence is reported as -1 for yes and 0 for no. v.shp has a table beside it, yet its wrong
  // version makes all three answers 0.
  const struct {
    const char *name;
    int32_t main, table, index;
  } exist[] = {{"a", -1, -1, -1}, {"a.shp", -1, -1, -1}, {"v.shp", 0, 0, 0}, {"none", 0, 0, 0}};
  for (const auto &c : exist) {
    SCOPED_TRACE(c.name);
    const std::string p = tmp / c.name;
    // Starting at 5, neither a yes nor a no, shows that each answer is really set.
    int32_t m = 5, t = 5, i = 5;
    shpexi_(p.data(), &m, &t, &i, p.size());
    EXPECT_EQ(m, c.main);
    EXPECT_EQ(t, c.table);
    EXPECT_EQ(i, c.index);
  }

  int32_t st = 9;
  const std::string v = tmp / "v.shp";
  // The version is checked before anything is removed, so the table of a refused file stays.
  shpdel_(v.data(), &st, v.size());
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(fs::exists(tmp / "v.dbf")) << "nothing deleted";
  const std::string none = tmp / "none.shp";
  shpdel_(none.data(), &st, none.size());
  EXPECT_EQ(st, -1);
  shpdel_(a.data(), &st, a.size());
  EXPECT_EQ(st, 0);
  for (const char *gone : {"a.shp", "a.shx", "a.dbf", "a.sbn", "a.sbx"})
    EXPECT_FALSE(fs::exists(tmp / gone)) << gone;
}

TEST_F(ShapeUnits, FilesNamedInUpperCaseAreFoundByOpenAndExistence) {
  make("low.shp", 5, 6);
  fs::rename(tmp / "low.shp", tmp / "UP.SHP");
  fs::rename(tmp / "low.shx", tmp / "UP.SHX");
  write_bytes(tmp / "UP.DBF", dbf({{"NAME", 'C', 8, 0}}));
  // The lower-case name without extension must find UP.SHP and its table; the seek then shows that
  // a record can be reached, not just the header.
  const Opened o = open(tmp / "up");
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.fields, 1);
  EXPECT_EQ(seek(o.unit, 1).status, 0);
  int32_t m = 0, t = 0, i = 0;
  const std::string p = tmp / "up.shp";
  shpexi_(p.data(), &m, &t, &i, p.size());
  EXPECT_EQ(m, -1);
  EXPECT_EQ(t, -1);
}

}  // namespace
