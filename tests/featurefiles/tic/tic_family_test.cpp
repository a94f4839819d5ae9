// The TIC family: tics as the records of the coverage's TIC table, in both
// precisions, with their attribute bytes, the alternate copy that replaces
// a coverage's tics, copies, renames, and the handle checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "qxbase/testing.hpp"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "tabledb/attables/attables_fixture.hpp"

namespace tic_test {
namespace {

using namespace attables_test;

// One caller-side layout serves both precisions: the coordinates are double even when the table
// keeps them in 4 bytes. The last member fills the struct to 24 bytes.
struct Tic {
  double x = 0;
  double y = 0;
  int32_t id = 0;
  int32_t pad = 0;
};

class TicTest : public AttablesTest {
 protected:
  // kfile 1 means the coverage's own tics and 2 the alternate copy. templ is the open handle whose
  // further items the new table takes over, or 0 for none.
  int32_t create_tics(const std::string &cover, int32_t precision, int32_t kfile = 1,
                      int32_t templ = 0) {
    return ticcreC(cover.c_str(), precision, kfile, templ);
  }
  int32_t precision_of(const std::string &cover) {
    int32_t p = 0;
    ctype_(cover.data(), &p, cover.size());
    return p;
  }
  int32_t write(int32_t h, const Tic &t) {
    // The write sets the record number, which is dropped here. Each call starts from 0 and still
    // adds a record, as the count of 2 after two writes shows.
    int32_t recno = 0;
    return ticwtC(h, &recno, &t);
  }
  // A coverage whose TIC table carries one further item NAME (C 6) after
  // the standard ones, open read-write on a TIC handle.
  int32_t tics_with_name(const std::string &cover, int32_t precision) {
    int32_t h = create_tics(cover, precision);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_GT(h, 200);
    // Kind 1 gives the table channel behind the handle. The other kinds used here are 2 for the
    // precision, 3 for the record length and 4 for the number of records. The temporary array
    // supplies the address the call needs and lives until the statement ends.
    int32_t ch = ticval_(&h, std::array<int32_t, 1>{1}.data());
    EXPECT_EQ(add(ch, "NAME", 2, 6), 0);
    // The item was added behind the handle's back, so the handle is closed and a new one opened
    // that takes the longer record into account.
    ticclsC(h);
    return ticopnC(cover.c_str(), 2, 1);
  }
  std::string last_text() {
    const auto t = qxb::testing::message_texts();
    return t.empty() ? std::string() : t.back();
  }
};

TEST_F(TicTest, TicsGoInAndOutInEitherPrecision) {
  for (const int32_t precision : {1, 2}) {
    SCOPED_TRACE(precision);
    // The coverage is made with 1 in both passes, so in the second one the 2 reported by ctype_
    // must come from the create.
    const std::string cover = make_cover("c" + std::to_string(precision), 1);
    const int32_t h = create_tics(cover, precision);
    ASSERT_GT(h, 200);
    EXPECT_EQ(precision_of(cover), precision);  // only the requested file remains
    EXPECT_EQ(ticval_(&h, std::array<int32_t, 1>{2}.data()), precision);
    // A 4-byte id and two coordinates: 4 + 2 * 8 = 20 in double precision, 4 + 2 * 4 = 12 in
    // single.
    EXPECT_EQ(ticval_(&h, std::array<int32_t, 1>{3}.data()), precision == 2 ? 20 : 12);
    // These values have exact binary forms in the precision they are stored in, so the reads below
    // can be compared for equality.
    const double x = precision == 2 ? 1234567.125 : 1.5;
    EXPECT_EQ(write(h, {x, -2.25, 7}), 0);
    EXPECT_EQ(write(h, {3.0, 4.0, -9}), 0);
    EXPECT_EQ(ticval_(&h, std::array<int32_t, 1>{4}.data()), 2);
    EXPECT_EQ(ticrecC(h), 2);
    // Without the rewind the next read would not start again at record 1.
    EXPECT_EQ(ticrewC(h), 0);
    Tic t;
    int32_t recno = 0;
    ASSERT_EQ(ticrdC(h, &recno, &t), 0);
    EXPECT_EQ(recno, 1);
    EXPECT_EQ(t.id, 7);
    EXPECT_EQ(t.x, x);
    EXPECT_EQ(t.y, -2.25);
    ASSERT_EQ(ticrdC(h, &recno, &t), 0);
    EXPECT_EQ(t.id, -9);
    // Past the last record: the read's status, the next number unchanged.
    EXPECT_NE(ticrdC(h, &recno, &t), 0);
    EXPECT_EQ(recno, 2);
    EXPECT_EQ(ticrdrC(h, 1, &t), 0);
    EXPECT_EQ(t.id, 7);
    double box[4];
    EXPECT_EQ(ticmnxC(h, box), 0);
    // The box runs least x, least y, greatest x, greatest y. The least x is 1.5 in single
    // precision, but 3.0 in double, where the first tic lies far to the right.
    EXPECT_EQ(box[0], std::min(x, 3.0));
    EXPECT_EQ(box[3], 4.0);
    ticclsC(h);
    // The answer is 1 for either precision, so it says that tics exist and not how they are
    // stored.
    EXPECT_EQ(ticexiC(cover.c_str()), 1);
  }
}

TEST_F(TicTest, EmptyTableHasNoBox) {
  const std::string cover = make_cover("c");
  const int32_t h = create_tics(cover, 1);
  double box[4] = {0, 0, 0, 0};
  EXPECT_EQ(ticmnxC(h, box), -1);
  // The least values start at a huge positive number and the greatest at its negative, and with no
  // tics they stay that way. The cast from float matters: 9.99e25 written as a double is a
  // different number.
  EXPECT_EQ(box[0], static_cast<double>(9.99e25f));
  EXPECT_EQ(box[2], -static_cast<double>(9.99e25f));
  ticclsC(h);
}

TEST_F(TicTest, AttributeBytesAreKeptAndStored) {
  const std::string cover = make_cover("c");
  const int32_t h = tics_with_name(cover, 1);
  ASSERT_GT(h, 200);
  // The 12 bytes of a single precision tic plus the 6 of NAME.
  EXPECT_EQ(ticval_(&h, std::array<int32_t, 1>{3}.data()), 18);
  // A whole new record through ticputa_ at count + 1; count + 2 refused.
  std::array<char, 18> whole{};
  EXPECT_EQ(tavencC(std::array<int32_t, 5>{1, 4, 5, -1, 5}.data(), 5, "", 18, whole.data()), 0);
  // The further item starts at offset 12, after the id and the two 4-byte coordinates.
  std::memcpy(whole.data() + 12, "FIRST ", 6);
  int32_t one = 1, three = 3, st = 0;
  // The table is still empty, so record 3 is refused with -1 while record 1, the next free one, is
  // accepted. For a new record ticputa_ takes the whole record; for an existing one it takes only
  // the bytes after the tic.
  ticputa_(&h, &three, whole.data(), &st);
  EXPECT_EQ(st, -1);
  ticputa_(&h, &one, whole.data(), &st);
  EXPECT_EQ(st, 0);
  // Writing the tic keeps the further item; a new one starts blank.
  EXPECT_EQ(ticwtrC(h, 1, std::array<Tic, 1>{Tic{1, 2, 5}}.data()), 0);
  EXPECT_EQ(ticwtrC(h, 2, std::array<Tic, 1>{Tic{3, 4, 6}}.data()), 0);
  char bytes[6];
  ticgeta_(&h, &one, bytes, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(std::string(bytes, 6), "FIRST ");
  int32_t two = 2;
  ticgeta_(&h, &two, bytes, &st);
  EXPECT_EQ(std::string(bytes, 6), "      ");
  // New bytes into record 2 leave its tic alone.
  ticputa_(&h, &two, "SECOND", &st);
  EXPECT_EQ(st, 0);
  Tic t;
  EXPECT_EQ(ticrdrC(h, 2, &t), 0);
  EXPECT_EQ(t.id, 6);
  EXPECT_EQ(t.x, 3);
  ticgeta_(&h, &two, bytes, &st);
  EXPECT_EQ(std::string(bytes, 6), "SECOND");
  ticclsC(h);
  // Without further items an update of a record writes nothing.
  const std::string plain = make_cover("p");
  const int32_t p = create_tics(plain, 1);
  EXPECT_EQ(write(p, {1, 1, 1}), 0);
  // Twelve bytes would cover this table's whole record. Record 1 exists and has no bytes after its
  // tic, so the call succeeds without storing anything, and the id stays 1.
  ticputa_(&p, &one, "XXXXXXXXXXXX", &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ticrdrC(p, 1, &t), 0);
  EXPECT_EQ(t.id, 1);
  ticclsC(p);
}

// The alternate copy replaces the coverage's tics: create it with the open
// handle as template, write, close both, delete the coverage's, rename.
TEST_F(TicTest, AlternateCopyReplacesTheTicsWithTheirFurtherItems) {
  for (const int32_t precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string cover = make_cover("c" + std::to_string(precision));
    const int32_t h = tics_with_name(cover, precision);
    ASSERT_GT(h, 200);
    for (int32_t i = 1; i <= 3; ++i) {
      // The tic has to be written before its name. If record i did not exist yet, ticputa_ would
      // take the 6 bytes as the start of a whole new record.
      ASSERT_EQ(write(h, {i * 10.0, i * 20.0, i}), 0);
      char name[6];
      std::memcpy(name, ("NAME" + std::to_string(i) + " ").data(), 6);
      int32_t st = 0;
      ticputa_(&h, &i, name, &st);
      ASSERT_EQ(st, 0);
    }
    // h must still be open here, since the new table copies its further items from it.
    const int32_t alt = create_tics(cover, precision, 2, h);
    ASSERT_GT(alt, 200);
    EXPECT_EQ(ticval_(&alt, std::array<int32_t, 1>{2}.data()), precision);
    // Keep tics 1 and 3.
    for (int32_t n : {1, 3}) {
      Tic t;
      ASSERT_EQ(ticrdrC(h, n, &t), 0);
      // The write returns the tic's number in the copy, which differs from n once a tic is left
      // out: tic 3 becomes record 2. Its further bytes are read under n and stored under written.
      int32_t written = 0, st = 0;
      ASSERT_EQ(ticwtC(alt, &written, &t), 0);
      char bytes[6];
      ticgeta_(&h, &n, bytes, &st);
      ticputa_(&alt, &written, bytes, &st);
      ASSERT_EQ(st, 0);
    }
    ticclsC(h);
    ticclsC(alt);
    // The coverage's own tics have to go first, so that their name is free for the rename.
    ASSERT_EQ(ticdelC(cover.c_str(), 1), 0);
    EXPECT_EQ(ticexiC(cover.c_str()), 0);
    ASSERT_EQ(ticrenC(cover.c_str(), 1), 0);
    EXPECT_EQ(precision_of(cover), precision);
    const int32_t r = ticopnC(cover.c_str(), 1, 1);
    ASSERT_GT(r, 200);
    EXPECT_EQ(ticrecC(r), 2);
    Tic t;
    int32_t recno = 0, st = 0;
    ASSERT_EQ(ticrdC(r, &recno, &t), 0);
    EXPECT_EQ(t.id, 1);
    ASSERT_EQ(ticrdC(r, &recno, &t), 0);
    EXPECT_EQ(t.id, 3);
    // Tic 3 was written with y = 3 * 20.
    EXPECT_EQ(t.y, 60.0);
    char bytes[6];
    // recno is 2 after the second read, so these are the further bytes of the tic just read.
    ticgeta_(&r, &recno, bytes, &st);
    EXPECT_EQ(std::string(bytes, 6), "NAME3 ");
    ticclsC(r);
    EXPECT_EQ(exists(upper("c" + std::to_string(precision)) + ".TIC_TMP"), 0);
  }
}

TEST_F(TicTest, RenameOfTheDoublePrecisionAlternateCopy) {
  const std::string cover = make_cover("c", 2);
  ticclsC(create_tics(cover, 2));
  const int32_t alt = create_tics(cover, 2, 2);
  ASSERT_GT(alt, 200);
  ticclsC(alt);
  // In double precision the alternate copy has file code 11003 and the coverage's own tics 1003;
  // the single precision test below uses 10003 and 3.
  EXPECT_TRUE(file_exists(file_of_cover(cover, 11003)));
  ASSERT_EQ(ticdelC(cover.c_str(), 1), 0);
  ASSERT_EQ(ticrenC(cover.c_str(), 1), 0);
  EXPECT_TRUE(file_exists(file_of_cover(cover, 1003)));
  EXPECT_FALSE(file_exists(file_of_cover(cover, 11003)));
  EXPECT_EQ(exists("C.TIC"), 2);
}

TEST_F(TicTest, RenameThatCannotPointTheTableMovesTheFileBack) {
  const std::string cover = make_cover("c");
  ticclsC(create_tics(cover, 1));
  ticclsC(create_tics(cover, 1, 2));
  ASSERT_EQ(ticdelC(cover.c_str(), 1), 0);
  // The fault is set only now, after the creates and the delete, so that it strikes the rename and
  // none of the preparations.
  qxb::testing::fail_call("iwrite_", 1, -1);
  EXPECT_NE(ticrenC(cover.c_str(), 1), 0);
  // Cleared before the open below, which has to work normally to show that the alternate copy is
  // still usable.
  qxb::testing::clear_faults();
  EXPECT_TRUE(file_exists(file_of_cover(cover, 10003)));
  EXPECT_FALSE(file_exists(file_of_cover(cover, 3)));
  EXPECT_EQ(exists("C.TIC_TMP"), 2);
  const int32_t h = ticopnC(cover.c_str(), 1, 2);
  EXPECT_GT(h, 200);
  ticclsC(h);
}

TEST_F(TicTest, AnAlternateCopyThatCannotTakeItsNameLeavesNothing) {
  const std::string cover = make_cover("c");
  ticclsC(create_tics(cover, 1));
  make_table("C.TIC_TMP");  // the alternate name is taken
  // The create first builds its table under a work name and fails when it has to give it the final
  // one, so there is something to undo.
  EXPECT_LT(create_tics(cover, 1, 2), 0);
  EXPECT_EQ(exists("$$TEMP0000"), 0) << "the work table is erased again";
  // The table that held the name must survive the failed create.
  EXPECT_EQ(exists("C.TIC_TMP"), 1);
  // 201 is the lowest number accepted as a handle; finding it not open shows that the failed
  // create gave its handle back.
  int32_t h = 201, kind = 1;
  qxb::testing::clear_messages();
  ticval_(&h, &kind);
  EXPECT_EQ(last_text(), "TICVAL: Channel 201 is not open!");
}

TEST_F(TicTest, CopyKeepsTicsAndFurtherItemsInTheTargetsPrecision) {
  const std::string from = make_cover("a", 1);
  const std::string to = make_cover("b", 2);
  const int32_t h = tics_with_name(from, 1);
  ASSERT_EQ(write(h, {1.5, 2.5, 4}), 0);
  int32_t one = 1, st = 0;
  ticputa_(&h, &one, "ALPHA ", &st);
  // The source is closed before the copy, which opens both coverages by name.
  ticclsC(h);
  EXPECT_EQ(ticcpyC(from.c_str(), to.c_str()), 0);
  const int32_t r = ticopnC(to.c_str(), 1, 1);
  ASSERT_GT(r, 200);
  // The precision is that of the target, 2, although the tics come from a coverage with 1.
  EXPECT_EQ(ticval_(&r, std::array<int32_t, 1>{2}.data()), 2);
  Tic t;
  ASSERT_EQ(ticrdrC(r, 1, &t), 0);
  EXPECT_EQ(t.x, 1.5);
  char bytes[6];
  ticgeta_(&r, &one, bytes, &st);
  EXPECT_EQ(std::string(bytes, 6), "ALPHA ");
  ticclsC(r);
  EXPECT_EQ(ticcpyC((ws + "/none").c_str(), to.c_str()), -1);
}

TEST_F(TicTest, CopyIntoACoverageWithoutTicsIsFatalAndLeavesNoHandleOpen) {
  const std::string from = make_cover("a");
  ticclsC(create_tics(from, 1));
  // A bare directory, without any TIC table to copy into.
  fs::create_directories(ws + "/bare");
  EXPECT_EQ(ticcpyC(from.c_str(), (ws + "/bare").c_str()), -1);
  EXPECT_EQ(last_text(), "Output TIC file does not exist (TICCPY)");
  // Handle 201 is free again and its table channel closed.
  int32_t h = 201, kind = 1;
  qxb::testing::clear_messages();
  ticval_(&h, &kind);
  EXPECT_EQ(last_text(), "TICVAL: Channel 201 is not open!");
  EXPECT_EQ(tavinf_(std::array<int32_t, 1>{1}.data(), std::array<int32_t, 1>{7}.data()), 0);
}

TEST_F(TicTest, BadlyFormedTicTableIsFatalAndFreesTheHandle) {
  const std::string cover = make_cover("c");
  // The table is built by hand with the id and x but no y, which is enough for the open to reject
  // it.
  const int32_t ch = define("C.TIC");
  ASSERT_EQ(add(ch, "IDTIC", 5, 4), 0);
  ASSERT_EQ(add(ch, "XTIC", 6, 4), 0);
  tavclsC(ch);
  EXPECT_EQ(ticopnC(cover.c_str(), 1, 1), -1);  // the fatal message ends the call
  EXPECT_EQ(last_text(), "TICOPN: C.TIC is a Badly Formed Tic file.");
  EXPECT_EQ(tavinf_(std::array<int32_t, 1>{1}.data(), std::array<int32_t, 1>{7}.data()), 0);
  int32_t h = 201, kind = 1;
  ticval_(&h, &kind);
  EXPECT_EQ(last_text(), "TICVAL: Channel 201 is not open!");
}

TEST_F(TicTest, HandlesOutsideTheTableTouchNothing) {
  // 0, 200 and 261 lie outside the range of handles; 205 lies inside it but is not open. The calls
  // below treat both cases alike.
  for (const int32_t h : {0, 200, 261, 205}) {
    SCOPED_TRACE(h);
    Tic t;
    int32_t recno = 0, st = 0, n = 1;
    char bytes[8];
    double box[4];
    for (auto call : std::initializer_list<std::function<void()>>{
             [&] { ticrd_(&h, &recno, &t, &st); }, [&] { ticrdr_(&h, &n, &t, &st); },
             [&] { ticwt_(&h, &recno, &t, &st); }, [&] { ticwtr_(&h, &n, &t, &st); },
             [&] { ticgeta_(&h, &n, bytes, &st); }, [&] { ticputa_(&h, &n, bytes, &st); },
             [&] { ticmnx_(&h, box, &st); }}) {
      // Reset before each call, so a -3 left by the previous one cannot hide a call that sets no
      // status.
      st = 0;
      call();
      EXPECT_EQ(st, -3);
    }
    int32_t count = 9;
    ticrec_(&h, &count);
    EXPECT_EQ(count, 0);
    // These two have no status to check; the test only needs them to return for a handle that is
    // not open.
    ticcls_(&h);
    ticrew_(&h);
  }
  const std::vector<std::pair<int32_t, std::string>> facts = {
      {200, "TICVAL: Bad channel number (200)."}, {261, "TICVAL: Bad channel number (261)."}};
  for (const auto &[h, text] : facts) {
    int32_t kind = 1;
    ticval_(&h, &kind);
    EXPECT_EQ(last_text(), text);
  }
  const std::string cover = make_cover("c");
  // The handle must be open this time, or ticval_ would complain about the channel before it looks
  // at the kind.
  int32_t h = create_tics(cover, 1), kind = 5;
  ticval_(&h, &kind);
  EXPECT_EQ(last_text(), "TICVAL: (5) is not a legal kind value.");
  ticclsC(h);
}

// Polygon topology levels from plain files and a polygon attribute table.
TEST_F(TicTest, PolygonTopologyLevel) {
  struct Case {
    const char *what;
    bool pal, pff, table;
    double area, perimeter;
    int32_t level;
  };
  // Polygon files together with a table give 2 and either polygon file alone gives 1. A table
  // alone gives 1 when its first record has a measured area, and 0 when AREA is 0, even with a
  // perimeter of 3.
  const std::vector<Case> cases = {
      {"PAL and table", true, false, true, 1, 1, 2},
      {"PAL alone", true, false, false, 0, 0, 1},
      {"PFF alone", false, true, false, 0, 0, 1},
      {"table measured", false, false, true, 5, 3, 1},
      {"table with AREA 0", false, false, true, 0, 3, 0},
      {"nothing", false, false, false, 0, 0, 0},
  };
  int run = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets its own coverage, p1 to p6, so no file from an earlier case can raise the
    // level.
    const std::string cover = make_cover("p" + std::to_string(++run));
    if (c.pal) {
      int32_t h = palcreC(cover.c_str(), 1, 1);
      ASSERT_GT(h, 200);
      palclsC(h);
    }
    if (c.pff) {
      // The last argument selects the file: 1 creates the PAL file, 2 the PFF file.
      int32_t h = palcreC(cover.c_str(), 1, 2);
      ASSERT_GT(h, 200);
      palclsC(h);
    }
    if (c.table) {
      const int32_t ch = tavcatC(cover.c_str(), 3, "", 0);
      ASSERT_GT(ch, 0);
      std::array<char, 16> rec{};
      // The area goes into bytes 1 to 4 of the record and the perimeter into bytes 5 to 8; the
      // other eight stay zero.
      tavencC(std::array<int32_t, 5>{1, 4, 6, 3, 12}.data(), c.area, "", 16, rec.data());
      tavencC(std::array<int32_t, 5>{5, 4, 6, 3, 12}.data(), c.perimeter, "", 16, rec.data());
      ASSERT_EQ(tavputC(ch, 1, rec.data()), 0);
      tavclsC(ch);
    }
    // -1 is not a level the cases expect, so a result that was never set cannot pass for 0.
    int32_t level = -1;
    polprl_(cover.data(), &level, cover.size());
    EXPECT_EQ(level, c.level);
  }
}

}  // namespace
}  // namespace tic_test
