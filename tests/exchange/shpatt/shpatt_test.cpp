// Shapefile attribute files: .dbf files defined from coverage attribute
// tables and tables by path, with every item, a chosen item list or the
// field mapping dialogue; records copied by number, the source switched and
// the file finished; the refusals and their messages; attribute records
// read from and written to shapefile units.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qxfeat/featurefiles.h"
#include "qxfeat/relate.h"
#include "shpatt_support.hpp"

namespace shpatt_test {
namespace {

// Polygon attribute table of 11 records: declared with 10, one field per
// item, the identifier items renamed for dBASE with the notice.
TEST_F(ShpAttTest, PolygonTableGivesOneRecordFewerAndAFieldPerItem) {
  const std::string cover = make_cover("parcels");
  Made m = create(cover, 3);
  ASSERT_EQ(m.status, 0);
  ASSERT_EQ(add(m.channel, "OWNER", 2, 8), 0);
  for (int32_t n = 1; n <= 11; ++n) {
    std::vector<char> r(static_cast<std::size_t>(info(m.channel, 2)), ' ');
    encode(m.channel, "AREA", 10.0 * n, "", r);
    encode(m.channel, "PARCELS-ID", n, "", r);
    encode(m.channel, "OWNER", 0, "o" + std::to_string(n), r);
    int32_t st = 0;
    tavput_(&m.channel, &n, r.data(), &st);
    ASSERT_EQ(st, 0);
  }
  tavcls_(&m.channel);

  const std::string dbf = tmp / "parcels.dbf";
  ASSERT_EQ(dbs(cover, 3, tmp / "parcels.shp"), 0);
  EXPECT_EQ(header_records(dbf), 10);
  EXPECT_EQ(dbsinfo().count, 5);
  EXPECT_TRUE(said("TAVO item name PARCELS# modified to dBASE field PARCELS_", 1));
  EXPECT_TRUE(said("TAVO item name PARCELS-ID modified to dBASE field PARCELS_ID", 1));
  for (int32_t n = 2; n <= 11; ++n) ASSERT_EQ(rec(n), 0);
  shpdbsend_();
  EXPECT_EQ(rec(2), -1);
  EXPECT_EQ(dbsinfo().status, -1);

  dbtest::reader_open(dbf);
  const dbtest::HeaderInfo h = dbtest::reader_header();
  ASSERT_EQ(h.records, 10);
  ASSERT_EQ((h.header_length - 32) / 32, 5);
  std::vector<dbtest::FieldInfo> f;
  for (int32_t k = 0; k < 5; ++k) f.push_back(dbtest::reader_field(k));
  EXPECT_EQ(f[0].name, "AREA");
  EXPECT_EQ(f[4].name, "OWNER");
  for (int32_t n = 2; n <= 11; ++n) {
    ASSERT_EQ(dbtest::reader_record(h.record_length), 1);
    EXPECT_DOUBLE_EQ(dbtest::reader_value(0, f[0].desc).number, 10.0 * n);
    dbtest::reader_value(1, f[1].desc);
    dbtest::reader_value(2, f[2].desc);
    EXPECT_EQ(dbtest::reader_value(3, f[3].desc).number, n);
    EXPECT_EQ(dbtest::reader_value(4, f[4].desc).text, "o" + std::to_string(n));
  }
  EXPECT_EQ(dbtest::reader_record(h.record_length), -2);
  dbsrie_();

  // An empty polygon table has no shapes: 0 records, not -1.
  const std::string empty = make_cover("empty");
  ASSERT_EQ(create(empty, 3).status, 0);
  ASSERT_EQ(dbs(empty, 3, tmp / "empty.shp"), 0);
  EXPECT_EQ(header_records(tmp / "empty.dbf"), 0);
}

TEST_F(ShpAttTest, PointTableOfACoverageWithPolygonsIsRefusedWithoutAMessage) {
  const std::string cover = make_cover("wells");
  ASSERT_EQ(create(cover, 1).status, 0);
  ASSERT_EQ(dbs(cover, 1, tmp / "wells.shp"), 0);  // no polygons yet: the point table
  shpdbsend_();
  int32_t ch = 0, st = 0;
  const std::string pal = file_of_cover(cover, 11);
  const int32_t code = 0, access = 1, keep = 1, constant = 2, fixed = 0;
  vcreat_(&ch, pal.data(), &code, &access, &keep, &constant, &fixed, &st, pal.size());
  ASSERT_EQ(st, 0);
  vclose_(&ch);
  qt::clear_messages();
  EXPECT_EQ(dbs(cover, 1, tmp / "wells2.shp"), -1);
  EXPECT_EQ(dbs2(cover, 1, tmp / "wells2.shp", {}), -1);
  EXPECT_TRUE(qt::messages().empty());
  EXPECT_FALSE(file_exists(tmp / "wells2.dbf"));
  EXPECT_EQ(dbsinfo().status, -1);
}

TEST_F(ShpAttTest, RefusalsGiveTheirMessagesAndStatuses) {
  make_roads("ROADS");
  struct Case {
    const char *what;
    bool second;  // shpdbs2_ with all items, else shpdbs_
    std::string source, shapefile;
    int32_t status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"extension", false, path_of("ROADS"), tmp / "r.txt", -1,
       "\".shp\" is the only legal extension for Shape files."},
      {"extension 2", true, path_of("ROADS"), tmp / "r.dbf", -1,
       "\".shp\" is the only legal extension for for Shape files."},
      {"no table", false, path_of("NOPE"), tmp / "r.shp", -1, "Unable to open TAVO file NOPE"},
      {"no table 2", true, path_of("NOPE"), tmp / "r.SHP", -1, "Unable to open TAVO file NOPE"},
      {"no directory", false, path_of("ROADS"), tmp / "missing/r.shp", -1,
       "Unable to create dBASE datafile " + (tmp / "missing/r.dbf")},
  };
  for (const Case &c : cases) {
    qt::clear_messages();
    const int32_t st =
        c.second ? dbs2(c.source, 0, c.shapefile, {}) : dbs(c.source, 0, c.shapefile);
    EXPECT_EQ(st, c.status) << c.what;
    EXPECT_TRUE(said(c.message, 4)) << c.what << ": " << c.message;
    EXPECT_EQ(dbsinfo().status, -1) << c.what;  // no source left open
  }
}

TEST_F(ShpAttTest, NamesAlikeInTheirFirstTenCharactersGiveTheDbfUp) {
  const int32_t ch = define("LONG");
  ASSERT_GT(ch, 0);
  ASSERT_EQ(add(ch, "ROADLENGTH1", 5, 4), 0);
  ASSERT_EQ(add(ch, "ROADLENGTH2", 5, 4), 0);
  tavcls_(&ch);
  EXPECT_EQ(dbs(path_of("LONG"), 0, tmp / "long.shp"), -2);
  EXPECT_TRUE(said("TAVO item name ROADLENGTH1 modified to dBASE field ROADLENGTH", 1));
  EXPECT_TRUE(
      said("Duplicate field names not allowed. /&TAVO item ROADLENGTH2 -> dBASE field "
           "ROADLENGTH. /&Field names must be unique in the first 10 characters.",
           4));
  EXPECT_EQ(rec(1), -1);
  shpdbsend_();
  // No half-made .dbf: none is made, and one already there is kept.
  EXPECT_FALSE(std::filesystem::exists(tmp / "long.dbf"));
  qxtest::write_file(tmp / "long2.dbf", "old");
  EXPECT_EQ(dbs(path_of("LONG"), 0, tmp / "long2.shp"), -2);
  shpdbsend_();
  EXPECT_EQ(qxtest::read_file(tmp / "long2.dbf"), "old");
}

TEST_F(ShpAttTest, ItemListsChooseTheFields) {
  make_roads("ROADS");
  struct Case {
    std::vector<std::string> list;
    int32_t status;
    std::vector<std::string> fields;  // the .dbf's field names
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, 0, {"NAME", "COUNT", "AREA", "ELEV", "SEEN"}, ""},
      {{"ELEV", "NAME"}, 0, {"ELEV", "NAME"}, ""},
      {{"$all"}, 0, {}, ""},  // the pseudo-items, checked by count below
      {{"NAME", "NOPE"}, -1, {}, "Item NOPE not found."},
      {{"^norel"}, -1, {}, "Relate NOREL not found."},
  };
  int round = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.list.empty() ? "all" : c.list[0]);
    qt::clear_messages();
    const std::string shp = tmp / ("l" + std::to_string(++round) + ".shp");
    const std::string dbf = tmp / ("l" + std::to_string(round) + ".dbf");
    ASSERT_EQ(dbs2(path_of("ROADS"), 0, shp, c.list), c.status);
    if (c.status != 0) {
      EXPECT_TRUE(said(c.message, 4)) << c.message;
      EXPECT_FALSE(file_exists(dbf));
      continue;
    }
    const int32_t items = dbsinfo().count;
    ASSERT_EQ(rec(1), 0);
    shpdbsend_();
    dbtest::reader_open(dbf);
    const dbtest::HeaderInfo h = dbtest::reader_header();
    EXPECT_EQ(h.records, 1);  // the given count of 0: the table's
    const int32_t n = (h.header_length - 32) / 32;
    EXPECT_EQ(n, items);
    if (c.list.size() == 1) {
      EXPECT_EQ(n, 9);  // the standard pseudo-items
    } else {
      std::vector<std::string> names;
      for (int32_t k = 0; k < n; ++k) names.push_back(dbtest::reader_field(k).name);
      EXPECT_EQ(names, c.fields);
    }
    dbsrie_();
  }
  // A record count given is the one declared.
  ASSERT_EQ(dbs2(path_of("ROADS"), 0, tmp / "given.shp", {"NAME"}, 7), 0);
  EXPECT_EQ(header_records(tmp / "given.dbf"), 7);
}

// "^R" takes every item of the relate's table, named R//ITEM, and each
// record's values through the relate.
TEST_F(ShpAttTest, ARelateGivesEveryItemOfItsTableThroughTheRelate) {
  make_roads("ROADS");
  const int32_t k = define("KINDS");
  ASSERT_GT(k, 0);
  ASSERT_EQ(add(k, "CODE", 5, 4), 0);
  ASSERT_EQ(add(k, "LABEL", 2, 8), 0);
  int32_t n = 0;
  for (const auto &[code, label] :
       std::vector<std::pair<double, std::string>>{{-7, "minus"}, {42, "answer"}}) {
    std::vector<char> r(static_cast<std::size_t>(info(k, 2)), ' ');
    encode(k, "CODE", code, "", r);
    encode(k, "LABEL", 0, label, r);
    int32_t st = 0;
    ++n;
    tavput_(&k, &n, r.data(), &st);
    ASSERT_EQ(st, 0);
  }
  tavcls_(&k);
  ASSERT_EQ(relputC("R", path_of("KINDS").c_str(), "TAVO", "COUNT", "CODE", "LINEAR", "RO"), 0);

  ASSERT_EQ(dbs2(path_of("ROADS"), 0, tmp / "rel.shp", {"^r"}), 0);
  EXPECT_EQ(dbsinfo().count, 2);
  EXPECT_TRUE(said("TAVO item name R//CODE modified to dBASE field R__CODE", 1));
  EXPECT_TRUE(said("TAVO item name R//LABEL modified to dBASE field R__LABEL", 1));
  for (int32_t r = 1; r <= 2; ++r) ASSERT_EQ(rec(r), 0);
  shpdbsend_();
  dbtest::reader_open(tmp / "rel.dbf");
  const dbtest::HeaderInfo h = dbtest::reader_header();
  ASSERT_EQ(h.records, 2);
  const dbtest::FieldInfo code = dbtest::reader_field(0), label = dbtest::reader_field(1);
  EXPECT_EQ(code.name, "R__CODE");
  EXPECT_EQ(label.name, "R__LABEL");
  for (const auto &[c, l] :
       std::vector<std::pair<double, std::string>>{{42, "answer"}, {-7, "minus"}}) {
    ASSERT_EQ(dbtest::reader_record(h.record_length), 1);
    EXPECT_EQ(dbtest::reader_value(0, code.desc).number, c);
    EXPECT_EQ(dbtest::reader_value(1, label.desc).text, l);
  }
}

TEST_F(ShpAttTest, MoreThan255ItemsKeepTheFirst255WithTheWarning) {
  const int32_t ch = define("WIDE");
  ASSERT_GT(ch, 0);
  std::vector<std::string> all;
  for (int i = 1; i <= 256; ++i) {
    all.push_back("I" + std::to_string(i));
    ASSERT_EQ(add(ch, all.back(), 2, 1), 0);
  }
  tavcls_(&ch);
  const std::string warning =
      "Exceeded dBASE maximum number of fields. Only converting the first 255 fields.";
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    qt::clear_messages();
    const std::string shp = tmp / ("w" + std::to_string(form) + ".shp");
    const int32_t st = form == 0   ? dbs(path_of("WIDE"), 0, shp)
                       : form == 1 ? dbs2(path_of("WIDE"), 0, shp, {})
                                   : dbs2(path_of("WIDE"), 0, shp, all);
    ASSERT_EQ(st, 0);
    EXPECT_TRUE(said(warning, 2));
    EXPECT_EQ(dbsinfo().count, 255);
    shpdbsend_();
  }
}

TEST_F(ShpAttTest, FieldMappingDialogueNamesAndShapesTheFields) {
  make_roads("ROADS");
  qt::set_input_lines({"name label 20 c", "area # 8 n 1", "END"});
  ASSERT_EQ(dbs(path_of("ROADS"), 0, tmp / "m.shp", 1), 0);
  for (int32_t n = 1; n <= 3; ++n) ASSERT_EQ(rec(n), 0);
  shpdbsend_();
  dbtest::reader_open(tmp / "m.dbf");
  const dbtest::HeaderInfo h = dbtest::reader_header();
  ASSERT_EQ((h.header_length - 32) / 32, 5);
  const qxtest::Bytes b = qxtest::read_bytes(tmp / "m.dbf");
  auto descriptor = [&](int k) {
    return std::string(b.begin() + 32 + 32 * k, b.begin() + 43 + 32 * k);
  };
  EXPECT_EQ(descriptor(0).substr(0, 5), "LABEL");
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(b[32 + 16], 20);
  EXPECT_EQ(b[96 + 11], 'N');
  EXPECT_EQ(b[96 + 16], 8);
  EXPECT_EQ(b[96 + 17], 1);
  dbsrie_();

  // A value the field refuses: the record is not written.
  qt::set_input_lines({"name when 8 d", "END"});
  ASSERT_EQ(dbs(path_of("ROADS"), 0, tmp / "e.shp", 1), 0);
  qt::clear_messages();
  EXPECT_EQ(rec(1), -1);  // "Main Street" is no date
  EXPECT_TRUE(said("Error encoding data", 4));
  shpdbsend_();
  EXPECT_EQ(header_records(tmp / "e.dbf"), 0);

  // A declined dialogue: its status, no .dbf, no source.
  qt::clear_messages();
  qt::set_input_lines({"name label", ""});
  qt::set_yesno_answers({true, false});
  EXPECT_EQ(dbs(path_of("ROADS"), 0, tmp / "d.shp", 1), -1);
  EXPECT_TRUE(said("*** No definitions entered ***"));
  EXPECT_FALSE(file_exists(tmp / "d.dbf"));
  EXPECT_EQ(dbsinfo().status, -1);
}

TEST_F(ShpAttTest, SwitchingTheSourceContinuesTheSameFile) {
  make_roads("ROADS");
  make_roads("MORE", {{"Extra", 1, 2, 3, 20200202}});
  const int32_t ch = define("OTHER");  // the same names, COUNT of another type
  ASSERT_GT(ch, 0);
  for (const auto &[name, type, width] : std::vector<std::tuple<const char *, int32_t, int32_t>>{
           {"NAME", 2, 12}, {"COUNT", 6, 8}, {"AREA", 4, 10}, {"ELEV", 6, 8}, {"SEEN", 1, 8}})
    ASSERT_EQ(add(ch, name, type, width), 0);
  tavcls_(&ch);

  // No source open: fatal.
  EXPECT_EQ(dbsnew(path_of("MORE"), 0), -1);
  EXPECT_TRUE(said("Not a continuation TAVO file.", 5));

  ASSERT_EQ(dbs(path_of("ROADS"), 0, tmp / "s.shp"), 0);
  ASSERT_EQ(rec(1), 0);
  ASSERT_EQ(rec(2), 0);
  ASSERT_EQ(dbsnew(path_of("MORE"), 0), 0);
  ASSERT_EQ(rec(1), 0);
  EXPECT_EQ(rec(2), -1);  // MORE has one record: tavget_'s status
  qt::clear_messages();
  EXPECT_EQ(dbsnew(path_of("OTHER"), 0), -1);
  EXPECT_TRUE(said("Item COUNT does not match the fields of the dBASE file.", 4));
  EXPECT_EQ(rec(1), -1);
  shpdbsend_();  // still finishes the file with the three records
  dbtest::reader_open(tmp / "s.dbf");
  const dbtest::HeaderInfo h = dbtest::reader_header();
  EXPECT_EQ(h.records, 3);
  const dbtest::FieldInfo name = dbtest::reader_field(0);
  for (int k = 1; k < 5; ++k) dbtest::reader_field(k);
  for (const char *expect : {"Main Street", "Cafe", "Extra"}) {
    ASSERT_EQ(dbtest::reader_record(h.record_length), 1);
    EXPECT_EQ(dbtest::reader_value(0, name.desc).text, expect);
  }
  dbsrie_();

  // Fewer items than fields: the first missing one is named.
  ASSERT_EQ(dbs(path_of("ROADS"), 0, tmp / "t.shp"), 0);
  qt::clear_messages();
  EXPECT_EQ(dbsnew(path_of("MORE"), 0, {"NAME", "COUNT"}), -1);
  EXPECT_TRUE(said("Item AREA does not match the fields of the dBASE file.", 4));
}

// Attribute records of shapefile units, in the layout of the field table.
class UnitAttTest : public ShpAttTest {
 protected:
  // A point shapefile of the ROADS rows with its attribute file.
  void write_points(const std::string &shp) {
    int32_t st = 0;
    int32_t u = shptest::create(shp, 1, &st);
    ASSERT_EQ(st, 0);
    for (std::size_t n = 1; n <= kRows.size(); ++n) {
      int32_t part = 1;
      ASSERT_EQ(shptest::put(u, 1, part, shptest::lab(double(n), double(n))), 0);
      ASSERT_EQ(shptest::write(u), 0);
    }
    shpcls_(&u);
    ASSERT_EQ(dbs(path_of("ROADS"), 0, shp), 0);
    for (int32_t n = 1; n <= static_cast<int32_t>(kRows.size()); ++n) ASSERT_EQ(rec(n), 0);
    shpdbsend_();
  }
  // The descriptors of a unit's fields one after the other from byte 1,
  // and the record length they need.
  static std::vector<int32_t> layout(const shptest::Opened &o, int32_t &length) {
    std::vector<int32_t> d;
    int32_t start = 1;
    for (int32_t i = 0; i < o.fields; ++i) {
      d.push_back(start);
      for (int w = 1; w < 5; ++w) d.push_back(o.desc[static_cast<std::size_t>(5 * i + w)]);
      start += o.desc[static_cast<std::size_t>(5 * i + 1)];
    }
    length = start - 1;
    return d;
  }
  struct Got {
    int32_t status = 99, type = -9;
    std::vector<char> record;
  };
  static Got get(int32_t unit, const std::vector<int32_t> &desc, int32_t length) {
    Got g;
    g.record.assign(static_cast<std::size_t>(length), '#');
    shpgetatt_(&unit, &g.type, desc.data(), &length, g.record.data(), &g.status);
    return g;
  }
  static int32_t put(int32_t unit, int32_t type, const std::vector<char> &record) {
    int32_t st = 99, length = static_cast<int32_t>(record.size());
    shpputatt_(&unit, &type, &length, record.data(), &st);
    return st;
  }
};

TEST_F(UnitAttTest, RecordsReadIntoTheLayoutAreWrittenBackWithTheSameValues) {
  make_roads("ROADS");
  write_points(tmp / "a.shp");
  const shptest::Opened a = shptest::open(tmp / "a.shp");
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(a.fields, 5);
  int32_t length = 0;
  const std::vector<int32_t> desc = layout(a, length);
  std::vector<std::vector<char>> records;
  for (;;) {
    const Got g = get(a.unit, desc, length);
    if (g.status == -3) break;
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(g.type, 1);
    records.push_back(g.record);
  }
  ASSERT_EQ(records.size(), kRows.size());
  // The values stand at their places as items of the field table's types.
  {
    const int32_t ch = define("BACK");
    ASSERT_GT(ch, 0);
    for (int32_t i = 0; i < a.fields; ++i)
      ASSERT_EQ(add(ch, a.name(i), desc[5 * std::size_t(i) + 2], desc[5 * std::size_t(i) + 1], "",
                    0, 0, desc[5 * std::size_t(i) + 3]),
                0);
    put_rows(ch, kRows);
    for (std::size_t n = 0; n < kRows.size(); ++n) {
      std::vector<char> expect(static_cast<std::size_t>(info(ch, 2)));
      int32_t k = static_cast<int32_t>(n + 1), st = 0;
      tavget_(&ch, &k, expect.data(), &st);
      ASSERT_EQ(st, 0);
      // AREA went through its N field of 2 decimals, ELEV through F 20.
      EXPECT_EQ(std::string(records[n].begin(), records[n].begin() + 12),
                std::string(expect.begin(), expect.begin() + 12))
          << n;
    }
    tavcls_(&ch);
  }

  // Written back through a second shapefile's attribute file, read again.
  int32_t st = 0;
  int32_t b = shptest::create(tmp / "b.shp", 1, &st);
  ASSERT_EQ(st, 0);
  shpcls_(&b);
  ASSERT_EQ(dbs(path_of("ROADS"), 0, tmp / "b.shp"), 0);
  for (const auto &r : records) ASSERT_EQ(put(a.unit, 1, r), 0);
  shpdbsend_();
  dbsrie_();
  const shptest::Opened again = shptest::open(tmp / "b.shp");
  ASSERT_EQ(again.status, 0);
  for (const auto &r : records) {
    const Got g = get(again.unit, desc, length);
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(g.record, r);
  }
  EXPECT_EQ(get(again.unit, desc, length).status, -3);
}

TEST_F(UnitAttTest, DeletedRecordIsSkippedByTheNextRead) {
  make_roads("ROADS");
  write_points(tmp / "a.shp");
  qxtest::Bytes bytes = qxtest::read_bytes(tmp / "a.dbf");
  const std::size_t first = std::size_t(dbtest::le16(bytes, 8)),
                    length = std::size_t(dbtest::le16(bytes, 10));
  bytes[first + length] = '*';  // record 2
  qxtest::write_bytes(tmp / "a.dbf", bytes);
  const shptest::Opened a = shptest::open(tmp / "a.shp");
  ASSERT_EQ(a.status, 0);
  int32_t len = 0;
  const std::vector<int32_t> desc = layout(a, len);
  const std::vector<int32_t> expect = {0, -2, 0, -3};
  std::vector<int32_t> got;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < expect.size(); ++i) {
    const Got g = get(a.unit, desc, len);
    got.push_back(g.status);
    if (g.status == 0) names.push_back(qxtest::trim(std::string(g.record.data(), 12)));
  }
  EXPECT_EQ(got, expect);
  EXPECT_EQ(names, (std::vector<std::string>{"Main Street", "Long Lane"}));
}

TEST_F(UnitAttTest, StatusesOfTheUnitAttributeRoutines) {
  make_roads("ROADS");
  write_points(tmp / "a.shp");
  const shptest::Opened a = shptest::open(tmp / "a.shp");
  ASSERT_EQ(a.status, 0);
  int32_t len = 0;
  std::vector<int32_t> desc = layout(a, len);
  EXPECT_EQ(get(2, desc, len).status, -1);  // a free unit
  // A value that does not fit the caller's item: read, with status 1.
  std::vector<int32_t> narrow = desc;
  narrow[5 * 1 + 1] = 1;  // COUNT as a 1-byte item: 42 does not fit
  narrow[5 * 1 + 2] = 4;
  const Got g = get(a.unit, narrow, len);
  EXPECT_EQ(g.status, 1);
  EXPECT_EQ(g.record[12], '#');
  EXPECT_EQ(qxtest::trim(std::string(g.record.data(), 12)), "Main Street");

  const std::vector<char> record(static_cast<std::size_t>(len), ' ');
  EXPECT_EQ(put(2, 1, record), -1);
  EXPECT_EQ(put(a.unit, 5, record), -2);
  EXPECT_EQ(put(a.unit, 1, record), -3);  // no .dbf being written
  const std::vector<char> short_record(4, ' ');
  ASSERT_EQ(dbs(path_of("ROADS"), 0, tmp / "c.shp"), 0);
  EXPECT_EQ(put(a.unit, 1, short_record), -3);  // the fields lie beyond it
  EXPECT_EQ(put(a.unit, 1, record), 0);

  // A shapefile without an attribute file has no records to read.
  int32_t st = 0;
  int32_t u = shptest::create(tmp / "bare.shp", 1, &st);
  shpcls_(&u);
  const shptest::Opened bare = shptest::open(tmp / "bare.shp");
  ASSERT_EQ(bare.status, 0);
  EXPECT_EQ(get(bare.unit, desc, len).status, -3);
}

}  // namespace
}  // namespace shpatt_test
