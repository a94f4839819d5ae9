// Coverage creation, the standard tables of each table type code read back
// through the engine, and the coverage's table set: listing, naming,
// relocation, identifier items, subclass tables and the open message.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <tuple>

#include "qxbase/files.h"
#include "qxfeat/coverage.h"
#include "support/files.hpp"
#include "tabledb/attables/attables_fixture.hpp"

namespace create_test {
namespace {

using namespace attables_test;

// Fixture for creating coverages and their tables. Tests make a coverage directory, call build to
// have bldexs_ create the standard tables for a code, then read the result back through open,
// items_of or lookup. Messages are collected globally, so a test that checks for silence clears
// them first.
class CreateTest : public AttablesTest {
 protected:
  std::string last_text() {
    const auto t = qxb::testing::message_texts();
    // With no message at all the result is empty, so a comparison fails cleanly instead of calling
    // back() on an empty vector.
    return t.empty() ? std::string() : t.back();
  }
  // The items of a table: (name, type, width, output width, decimals,
  // start) in item order.
  using Item = std::tuple<std::string, int32_t, int32_t, int32_t, int32_t, int32_t>;
  // Opens the table, copies its item definitions and closes it again, so no channel stays open for
  // the caller. A failed open is recorded as a test failure and gives an empty list, with reclen
  // left as it was.
  std::vector<Item> items_of(std::string_view table, int32_t *reclen = nullptr) {
    const Opened o = open(table, 1);
    EXPECT_EQ(o.status, 0) << table;
    std::vector<Item> out;
    if (o.status != 0) return out;
    // Items are numbered from 1, and info(channel, 4) supplies the last number.
    for (int32_t k = 1; k <= info(o.channel, 4); ++k) {
      const ItmRec r = item(o.channel, k);
      out.emplace_back(std::string(r.item_name()), r.type, r.width, r.output_width, r.decimals,
                       r.start);
    }
    if (reclen != nullptr) *reclen = o.reclen;
    tavclsC(o.channel);
    return out;
  }
  // Runs bldexs_ and returns its status. The two table names and the identifier item come back
  // through the optional pointers, and a null pointer means the caller doesn't want that name.
  int32_t build(const std::string &in, const std::string &out, int32_t code, std::string *t1 = nullptr,
                std::string *t2 = nullptr, std::string *id = nullptr) {
    Name a, b;
    // Item16 is declared further down, which is allowed because member function bodies are
    // compiled as if the class were complete.
    Item16 i;
    int32_t st = 0;
    // The string lengths follow all other arguments, in the order of the strings themselves.
    bldexs_(in.data(), out.data(), &code, a.data, b.data, i.data, &st, in.size(), out.size(),
            a.size(), b.size(), i.size());
    if (t1) *t1 = a.str();
    if (t2) *t2 = b.str();
    if (id) *id = i.str();
    return st;
  }
  using Item16 = Field<16>;
};

TEST_F(CreateTest, NewCoverageInTheCurrentPrecision) {
  const std::string fresh = tmp / "fresh";  // a workspace without a tavo directory
  fs::create_directories(fresh);
  EXPECT_EQ(ccreatC((fresh + "/roads").c_str()), 0);
  const std::string t = fresh + "/tavo";
  EXPECT_EQ(dexist_(t.data(), t.size()), 0) << "the tavo directory, found whatever its case";
  // Four 4-byte values make 16 bytes in single precision; the double precision file 1007 below
  // holds 32.
  EXPECT_EQ(qxtest::read_file(file_of_cover(fresh + "/roads", 7)).size(), 16u);
  EXPECT_EQ(cexistC((fresh + "/roads").c_str()), 1);
  double box[4];
  EXPECT_EQ(boxgetC((fresh + "/roads").c_str(), box), 0);
  // The float is widened before comparing, because 9.999e35 as a double is a different number from
  // the nearest float.
  EXPECT_EQ(box[0], double(9.999e35f)) << "the empty box, as a 4-byte float";

  c64bitC();
  EXPECT_EQ(ccreatC((ws + "/dbl").c_str()), 0);
  EXPECT_TRUE(file_exists(file_of_cover(ws + "/dbl", 1003)));
  EXPECT_EQ(qxtest::read_file(file_of_cover(ws + "/dbl", 1007)).size(), 32u);
  // Goes back to single precision before ctypeC is asked, so the 2 it reports must come from the
  // coverage and not from the current setting.
  c32bitC();
  int32_t precision = 0;
  ctypeC((ws + "/dbl").c_str(), &precision);
  EXPECT_EQ(precision, 2);
}

TEST_F(CreateTest, NamesAndExistingDirectoriesAreRefused) {
  EXPECT_EQ(ccreatC((ws + "/abcdefghijklm").c_str()), 0) << "13 characters";
  qxb::testing::clear_messages();
  // A refused name gives -2, and no directory may be left behind; an existing directory gives -1.
  EXPECT_EQ(ccreatC((ws + "/abcdefghijklmn").c_str()), -2);
  EXPECT_EQ(last_text(), "CCREAT: Coverage name abcdefghijklmn is too long");
  EXPECT_FALSE(fs::exists(ws + "/abcdefghijklmn"));
  for (const std::string bad : {"a b", "x.y", "..", "."}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ccreatC((ws + "/" + bad).c_str()), -2);
  }
  // The refused names above may have left messages, which would spoil the check for silence.
  qxb::testing::clear_messages();
  EXPECT_EQ(ccreatC((ws + "/abcdefghijklm").c_str()), -1);
  EXPECT_TRUE(qxb::testing::messages().empty()) << "an existing coverage: no message";
  fs::create_directories(ws + "/plain");
  // A directory that isn't a coverage gets the same status as an existing coverage, but with a
  // message.
  EXPECT_EQ(ccreatC((ws + "/plain").c_str()), -1);
  EXPECT_EQ(last_text(), "CRECVT: Directory " + ws + "/plain already exists.");
  EXPECT_EQ(creiftC((ws + "/x").c_str()), 1);
}

TEST_F(CreateTest, StandardTablesOfEachCode) {
  using Items = std::vector<std::tuple<std::string, int32_t, int32_t, int32_t, int32_t, int32_t>>;
  // One table type code in one precision, with the table it must create, the record length, and
  // the items to look for. The items needn't be the whole table.
  struct Case {
    int32_t code, precision;
    std::string table;
    int32_t reclen;
    Items items;
  };
  // Starts and record lengths follow from the widths. In R.AAT four 4-byte integers put LENGTH at
  // 17; at 8 bytes it ends at 24, so R# starts at 25, R-ID at 29, and the record is 32 bytes. With
  // a 4-byte LENGTH, R-ID moves to 25 and the record shrinks to 28. GRID-CODE starts at 25 because
  // AREA and PERIMETER take 8 bytes each and the two identifiers 4 each.
  const std::vector<Case> cases = {
      {2, 2, "R.AAT", 32,
       {{"FNODE#", 5, 4, 5, -1, 1}, {"TNODE#", 5, 4, 5, -1, 5}, {"LPOLY#", 5, 4, 5, -1, 9},
        {"RPOLY#", 5, 4, 5, -1, 13}, {"LENGTH", 6, 8, 18, 5, 17}, {"R#", 5, 4, 5, -1, 25},
        {"R-ID", 5, 4, 5, -1, 29}}},
      {2, 1, "R.AAT", 28, {{"LENGTH", 6, 4, 12, 3, 17}, {"R-ID", 5, 4, 5, -1, 25}}},
      {1, 1, "R.PAT", 16,
       {{"AREA", 6, 4, 12, 3, 1}, {"PERIMETER", 6, 4, 12, 3, 5}, {"R#", 5, 4, 5, -1, 9},
        {"R-ID", 5, 4, 5, -1, 13}}},
      {9, 2, "R.PAT", 28, {{"AREA", 6, 8, 18, 5, 1}, {"GRID-CODE", 5, 4, 8, -1, 25}}},
      {5, 1, "R.PRF", 20, {{"NULL", 5, 4, 5, -1, 17}}},
      {7, 1, "R.PRF", 20, {{"NULL", 5, 4, 5, -1, 17}}},
      {6, 1, "R.ARF", 28, {{"LENGTH", 6, 4, 12, 3, 17}}},
      {15, 1, "R.PAT", 20, {{"DATA-CODE", 5, 4, 5, -1, 17}}},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " precision " << c.precision);
    const std::string cover = make_cover("r", c.precision);
    std::string t1, t2, id;
    ASSERT_EQ(build(cover, cover, c.code, &t1, &t2, &id), 0);
    EXPECT_EQ(t1, c.table);
    EXPECT_EQ(id, "R-ID");
    int32_t reclen = 0;
    const auto items = items_of(c.table, &reclen);
    EXPECT_EQ(reclen, c.reclen);
    // Each wanted item must match in all six fields, start included, but extra items in the table
    // don't fail the test.
    for (const auto &want : c.items)
      EXPECT_NE(std::find(items.begin(), items.end(), want), items.end()) << std::get<0>(want);
    // TIC and BND tables always, external on their class files.
    const int32_t fw = c.precision == 2 ? 8 : 4;
    // YMAX is the fourth item, after three of the same width, so it starts at 13 in single
    // precision and 25 in double.
    EXPECT_EQ(items_of("R.BND")[3], (std::tuple<std::string, int32_t, int32_t, int32_t, int32_t, int32_t>{
                                        "YMAX", 6, fw, fw == 8 ? 18 : 12, fw == 8 ? 5 : 3, 3 * fw + 1}));
    EXPECT_TRUE(same_path(located("R.BND"), file_of_cover(cover, c.precision == 2 ? 1007 : 7)));
    EXPECT_TRUE(same_path(located("R.TIC"), file_of_cover(cover, c.precision == 2 ? 1003 : 3)));
    // Every case uses the name r again, so both the directory and its tables must go. The tables
    // are entered in the workspace's tavo directory and have to be erased by name; the list covers
    // those of all the cases, whichever this one made.
    fs::remove_all(cover);
    for (const char *t : {"R.AAT", "R.PAT", "R.PRF", "R.ARF", "R.BND", "R.TIC"}) erase(t, 0);
    ++n;
  }
}

TEST_F(CreateTest, CodeFourAndARebuildKeepTheTics) {
  const std::string cover = make_cover("r", 1);
  int32_t h = ticcreC(cover.c_str(), 1, 1, 0);
  struct Tic {
    double x, y;
    int32_t id, pad;
  } t{1, 2, 3, 0};
  // The one tic written here is what the rebuilds below must not lose.
  int32_t recno = 0;
  ASSERT_EQ(ticwtC(h, &recno, &t), 0);
  ticclsC(h);
  std::string t1 = "unchanged", t2;
  ASSERT_EQ(build(cover, cover, 4, &t1, &t2), 0);
  EXPECT_EQ(t2, "R.BND");
  // The first call with code 1 creates the PAT, the second meets tables that are already there.
  // Both must leave the TIC record in place.
  ASSERT_EQ(build(cover, cover, 1), 0);
  ASSERT_EQ(build(cover, cover, 1), 0);
  EXPECT_EQ(open("R.TIC", 1).count, 1) << "the TIC table keeps its record";
  EXPECT_EQ(extcovC(cover.c_str(), 2), 0);
  EXPECT_EQ(extcovC(cover.c_str(), 16), -1);
  EXPECT_EQ(extcovC((ws + "/none").c_str(), 1), -1);
  int32_t st = 0;
  // The temporary array lives until the end of the whole call expression, so the pointer stays
  // good while attexi_ runs.
  attexi_(cover.data(), std::array<int32_t, 1>{1}.data(), &st, cover.size());
  EXPECT_EQ(st, -1);
  attexi_(cover.data(), std::array<int32_t, 1>{4}.data(), &st, cover.size());
  EXPECT_EQ(st, -1) << "PAT and AAT";
}

TEST_F(CreateTest, TemplatesComparisonsAndJoinTests) {
  const std::string a = make_cover("a", 1);
  const std::string b = make_cover("b", 2);
  ASSERT_EQ(build(a, a, 2), 0);
  ASSERT_EQ(build(b, b, 2), 0);
  const int32_t ta = open("A.AAT", 2).channel;
  // NAME is the user item that the template, comparison and join checks below all depend on.
  ASSERT_EQ(add(ta, "NAME", 2, 8), 0);
  // fatdf2_ with class -2: the identifier items of the new table's own
  // coverage, LENGTH in double precision.
  Name name("B.NEW");
  Path d(tavo);
  Owner o("vek");
  int32_t ch = 0, st = 0, cls = -2, prec = 2;
  fatdf2_(name.data, d.data, o.data, " ", &ta, &cls, &prec, &ch, &st, name.size(), d.size(),
          o.size(), 1);
  ASSERT_EQ(st, 0);
  // B.NEW takes its layout from A.AAT but in double precision: LENGTH fills 17 to 24, B# starts at
  // 25, B-ID at 29, and NAME moves to 33. In A.AAT itself NAME starts at 29.
  EXPECT_EQ(lookup(ch, "B#").desc[0], 25);
  EXPECT_EQ(lookup(ch, "LENGTH").desc[1], 8);
  EXPECT_EQ(lookup(ch, "NAME").desc[0], 33);
  tavclsC(ch);
  // Same user items in both precisions; an output width differs: not.
  const int32_t tb = open("B.AAT", 2).channel;
  ASSERT_EQ(add(tb, "NAME", 2, 8), 0);
  int32_t same = 0, two = 2;
  itmts2_(&ta, &tb, &two, &same, &st);
  // Here -1 means the same. The two tables differ in the width of LENGTH and in their identifier
  // names, so only the user items can have been compared.
  EXPECT_EQ(same, -1);
  {
    // Item 8 is NAME, after the seven standard items of a double precision AAT. Its definition is
    // read, given another output width and written straight back through the table's item unit,
    // while channel tb stays open.
    ItmRec r = item(tb, 8);
    r.output_width = 9;
    int32_t unit = info(tb, 3), n = 8;
    iwtitm_(&unit, &r, &qxf::tav::kItmRecLen, &n, &st);
  }
  itmts2_(&ta, &tb, &two, &same, &st);
  EXPECT_EQ(same, 0);
  // Both channels are closed before jntest_ gets A.AAT by name.
  tavclsC(ta);
  tavclsC(tb);
  int32_t result = 0;
  Name aat("A.AAT");
  jntest_(aat.data, &two, d.data, o.data, &result, aat.size(), d.size(), o.size());
  // The 28 bytes are the standard single precision AAT record. NAME follows them in A.AAT, while
  // C.AAT, built the same way without a user item, gives 0 below.
  EXPECT_EQ(result, -1) << "a user item beyond the 28 bytes";
  const std::string c = make_cover("c", 1);
  ASSERT_EQ(build(c, c, 2), 0);
  Name cat("C.AAT");
  jntest_(cat.data, &two, d.data, o.data, &result, cat.size(), d.size(), o.size());
  EXPECT_EQ(result, 0);
  // Despite its name the variable holds 12, a code other than the table's own; the result is still
  // 0.
  int32_t nine = 12;
  jntest_(cat.data, &nine, d.data, o.data, &result, cat.size(), d.size(), o.size());
  EXPECT_EQ(result, 0);
  // The length is ws plus the five characters of "/none", and the temporary string lives until the
  // call returns.
  itmtst_(a.data(), (ws + "/none").data(), &two, " ", &same, &st, a.size(), ws.size() + 5, 1);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(last_text(), "Coverage " + ws + "/none has no feature class ARC.");
}

TEST_F(CreateTest, TheTableSetOfACoverage) {
  // The order matters: ROADS.OLD and ROADS.ODD are the 7th and 8th tables, and the loop below
  // changes directory entries 7 and 8 by number.
  for (const char *t : {"ROADS.PAT", "ROADS.AAT", "ROADS2.PAT", "ROADS", "ROADS.A.B", "ROADS.TIC",
                        "ROADS.OLD", "ROADS.ODD"})
    make_table(t);
  {
    // Free one matching entry and flag another.
    Path dfp(tavo + "/vekdr9");
    int32_t unit = 0, st = 0, access = 2;
    tavod0_(dfp.data, &access, &unit, &st, dfp.size());
    ASSERT_EQ(st, 0);
    for (const auto &[n, what] : std::vector<std::pair<int32_t, int>>{{7, 0}, {8, 1}}) {
      DirRec rec;
      irddir_(&unit, &rec, &qxf::tav::kDirRecLen, &n, &st);
      // Entry 7 is marked free and entry 8 gets another file kind. Both names match ROADS, so only
      // these flags can keep them out of the listing.
      if (what == 0) rec.free_flag = 1;
      else rec.file_kind = 1;
      // The whole record is written back, so all fields other than the changed one keep their
      // values.
      iwtdir_(&unit, &rec, &qxf::tav::kDirRecLen, &n, &st);
    }
    iclose_(&unit);
  }
  fs::create_directories(ws + "/roads");
  const Opened o = open("ROADS.TIC", 2);
  // Makes ROADS.TIC an external table, which the listing reports with the flag -1 where the others
  // have 0.
  ASSERT_EQ(tavxtnC(o.channel, (ws + "/roads/tic").c_str()), 0);
  tavclsC(o.channel);
  // Lists the tables of ROADS into names and flags, cut to the returned count. The buffers have
  // room for ten entries, so capacity must not be more than 10. The flags start at 9, which shows
  // up if a listed entry's flag was never set.
  auto list = [&](int32_t capacity, std::vector<std::string> &names, std::vector<int32_t> &flags) {
    std::vector<char> buf(32 * 10, ' ');
    flags.assign(10, 9);
    int32_t count = 0, st = 0;
    Field<8> cov("ROADS");
    Path d(tavo);
    Owner ow("vek");
    tavmat_(cov.data, d.data, ow.data, &capacity, buf.data(), flags.data(), &count, &st, 5,
            d.size(), ow.size(), 32);
    names.clear();
    for (int32_t k = 0; k < count; ++k)
      names.push_back(std::string(qxb::trim_field(buf.data() + 32 * k, 32)));
    flags.resize(static_cast<size_t>(count));
    return st;
  };
  std::vector<std::string> names;
  std::vector<int32_t> flags;
  EXPECT_EQ(list(10, names, flags), 0);
  // ROADS2.PAT only shares the beginning of the name, ROADS has no extension and ROADS.A.B has
  // two, so none of them belongs to the set.
  EXPECT_EQ(names, (std::vector<std::string>{"ROADS.PAT", "ROADS.AAT", "ROADS.TIC"}));
  EXPECT_EQ(flags, (std::vector<int32_t>{0, 0, -1}));
  // With room for only two names the listing stops there and still returns status 0.
  EXPECT_EQ(list(2, names, flags), 0);
  EXPECT_EQ(names.size(), 2u);

  char out[64];
  // Only the part before the dot is replaced; the extension is kept whole, even at six characters.
  cpynam_("ROADS.PATXYZ", "STREETS", out, 12, 7, sizeof out);
  EXPECT_EQ(std::string(qxb::trim_field(out, sizeof out)), "STREETS.PATXYZ");

  const std::string longc = make_cover("b", 1);
  char path[255];
  // Whatever directories the stored path has, with slashes or backslashes, only its last part is
  // used. It loses its extension, is put in upper case and is placed in the given coverage:
  // "..\..\evil\PAT" becomes PAT there.
  for (const auto &[stored, want] : std::vector<std::pair<std::string, std::string>>{
           {"c:\\ws\\a\\arc.vkx", "ARC"}, {"..\\..\\evil\\PAT", "PAT"}, {"/etc/passwd", "PASSWD"}}) {
    cpypth_(stored.data(), longc.data(), path, stored.size(), longc.size(), sizeof path);
    EXPECT_EQ(std::string(qxb::trim_field(path, sizeof path)), longc + "/" + want) << stored;
  }
  const std::string c83 = ws + "/e";
  fs::create_directories(c83);
  // This coverage has its TIC file with an extension, and so the name built for ARC gets .VKX too.
  std::ofstream(c83 + "/tic.vkx").put('\0');
  cpypth_("c:\\ws\\a\\ARC", c83.data(), path, 11, c83.size(), sizeof path);
  EXPECT_EQ(std::string(qxb::trim_field(path, sizeof path)), c83 + "/ARC.VKX");

  const int32_t level = 4;
  cantms_("X", &level, 1);
  EXPECT_EQ(last_text(), "CANTMS: ILLEGAL ERROR LEVEL");
  const int32_t one = 1;
  cantms_("X", &one, 1);
  EXPECT_EQ(last_text(), "** Could not open \"X\" **");
}

TEST_F(CreateTest, IdentifierItemsAndSubclassTables) {
  const std::string roads = make_cover("roads", 1);
  ASSERT_EQ(build(roads, roads, 1), 0);
  Opened o = open("ROADS.PAT", 2);
  int32_t st = 0;
  const std::string streets = ws + "/streets";
  // Renames the identifier items from the first coverage's name to the second's. The number item
  // keeps its place: AREA and PERIMETER take 8 bytes, so STREETS# starts at 9.
  cnitem_(&o.channel, roads.data(), streets.data(), &st, roads.size(), streets.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(lookup(o.channel, "STREETS#").desc[0], 9);
  // Brings back an item with the old name, so that renaming STREETS# to ROADS# would give two
  // items of one name. The call must refuse with -1.
  ASSERT_EQ(add(o.channel, "ROADS#", 5, 4), 0);
  cnitem_(&o.channel, streets.data(), roads.data(), &st, streets.size(), roads.size());
  EXPECT_EQ(st, -1) << "both the old and the new number item";
  tavclsC(o.channel);

  Name t("ROADS.PAT");
  Path d(tavo);
  Owner ow("vek");
  const std::string other = "TOWNS";
  int32_t kind = 1;
  // The call is given only the table and the new name TOWNS. Items 3 and 4 are called after
  // STREETS by now and not after the table, yet they are renamed, so the old names aren't needed
  // to find them.
  rnitms_(t.data, other.data(), d.data, ow.data, &kind, t.size(), other.size(), d.size(), ow.size());
  o = open("ROADS.PAT", 1);
  EXPECT_EQ(std::string(item(o.channel, 3).item_name()), "TOWNS#");
  EXPECT_EQ(std::string(item(o.channel, 4).item_name()), "TOWNS-ID");
  tavclsC(o.channel);
  kind = 7;
  rnitms_(t.data, other.data(), d.data, ow.data, &kind, t.size(), other.size(), d.size(), ow.size());
  EXPECT_EQ(qxb::testing::messages().back().severity, 2);
  // Back to the kind that worked, so that the missing table is the only reason left for the
  // message.
  kind = 1;
  Name missing("NONE.PAT");
  rnitms_(missing.data, other.data(), d.data, ow.data, &kind, missing.size(), other.size(),
          d.size(), ow.size());
  EXPECT_EQ(last_text(), "** Could not open \"NONE.PAT\" **");

  // The subclass is given in lower case, while the table name and the name returned below have it
  // in upper case.
  ASSERT_EQ(tavcatC(roads.c_str(), 8, "bus", 0) > 0, true);
  char sub[16];
  int32_t type = 0;
  // Only ROADS.RATBUS, created just above, gives a type and a subclass. RATCAR has the right form
  // but no such table was made, and the other two names don't give a subclass table either; all
  // three come back with type 0 and a blank subclass.
  for (const auto &[table, want_type, want_sub] :
       std::vector<std::tuple<std::string, int32_t, std::string>>{
           {"ROADS.RATBUS", 8, "BUS"}, {"ROADS.TAT", 0, ""}, {"ROADS.RATCAR", 0, ""},
           {"ROADS.XYZBUS", 0, ""}}) {
    ruscls_(roads.data(), table.data(), sub, &type, &st, roads.size(), table.size(), sizeof sub);
    EXPECT_EQ(type, want_type) << table;
    EXPECT_EQ(std::string(qxb::trim_field(sub, sizeof sub)), want_sub) << table;
  }
  // A missing coverage is told apart by the status, -1, and not by the type.
  ruscls_((ws + "/none").data(), "NONE.RATBUS", sub, &type, &st, ws.size() + 5, 11, sizeof sub);
  EXPECT_EQ(st, -1);
}

}  // namespace
}  // namespace create_test
