// The mask: its grid over a coverage's extent, marking and testing boxes
// in both layers, cell ranges against a plain reference grid, the occupied
// extent and area, the MSK file written and read back, and what damaged
// or foreign files do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "qxbase/byteorder.h"
#include "qxbase/vfile.h"
#include "qxfeat/coverage.h"
#include "support/files.hpp"
#include "tabledb/attables/attables_fixture.hpp"

namespace mask_test {
namespace {

using namespace attables_test;

// Exercises a coverage mask held in shared state behind the calls: a grid of cells, one bit each,
// in two layers. mskrdC either loads a mask from a file and returns 0 or lays an empty one over
// the coverage's extent and returns -1; the marking, testing, measuring and writing calls then
// work on the mask left by the last read. Boxes become row and column ranges by one rule, so many
// cases place them as multiples of the cell size, param(5). The tests answer 1 for free and 2 for
// marked. Because the state outlasts a call, the order of reads and marks matters.
constexpr int32_t kCode = 21;  // the class MSK
// A layer holds one bit for a cell, so 8192 words of 32 bits give 262,144 cells, the bound that
// ncols times nrows must keep.
constexpr int32_t kLayerWords = 8192;
constexpr int32_t kMaxCells = 262144;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

using Box = std::array<double, 4>;

// A cell range counted from 1, rows before columns, while a Box lists x before y. The zeros are
// what the mask gives back before its first read, so Cells{} serves as the expected value there.
struct Cells {
  int32_t low_row = 0, low_col = 0, high_row = 0, high_col = 0;
  bool operator==(const Cells &) const = default;
};

// The four results come back through pointers in the order low row, low column, high row, high
// column. Swapping two of them would still compile, and on a square grid it could go unnoticed.
Cells cells(Box b) {
  Cells c;
  mskxycC(b.data(), &c.low_row, &c.low_col, &c.high_row, &c.high_col);
  return c;
}
int32_t ncols() {
  const int32_t k = 1;
  return valmski_(&k);
}
int32_t nrows() {
  const int32_t k = 2;
  return valmski_(&k);
}
double param(int32_t k) {
  return valmskd_(&k);
}
Box occupied() {
  Box b{};
  mskbxx_(b.data());
  return b;
}

// What a file's header and records hold, for files written by hand.
struct Header {
  // The order of the fields is the file's layout: five doubles and two 32-bit counts, 40 + 8 = 48
  // bytes, which are the 12 words handed to vheadw_.
  double extent[4] = {0, 0, 0, 0};
  double cell = 0;
  int32_t ncols = 0, nrows = 0;
};

// Creates a file of the given type with an optional header and the records in order. A null header
// leaves the header unwritten. The floats flag picks the conversion for whole records, so a record
// of floats must not mix in integers that matter.
void write_vfile(const std::string &path, int32_t type, const Header *h,
                 const std::vector<std::vector<int32_t>> &records, bool floats = false) {
  int32_t unit = 0, st = 0;
  const int32_t access = 2, keep = 1, constant = 2, fixed = 0, kind = 1;
  vcreat_(&unit, path.data(), &type, &access, &keep, &constant, &fixed, &st, path.size());
  // A fatal assertion returns from this helper alone; the calling test goes on and would then read
  // whatever file is there.
  ASSERT_EQ(st, 0) << path;
  if (h != nullptr) {
    // The conversion works in place, so it is done on a copy and the caller's header stays usable
    // for the next file. The extent and the cell size lie side by side, which lets one call
    // convert all five doubles.
    Header w = *h;
    const int32_t five = 5, two = 2, twelve = 12;
    swd8fn_(&w, &five, &kind, &unit);
    swi4fn_(&w.ncols, &two, &kind, &unit);
    vheadw_(&unit, &w, &twelve);
  }
  // Taken by value for the same reason: the words are converted in place before they are written.
  for (std::vector<int32_t> r : records) {
    const int32_t n = static_cast<int32_t>(r.size());
    if (floats)
      swr4fn_(r.data(), &n, &kind, &unit);
    else
      swi4fn_(r.data(), &n, &kind, &unit);
    int32_t recno = 0;
    vwrite_(&unit, &recno, r.data(), &n);
  }
  vclose_(&unit);
}

// Copies the bits of four floats into the first four words and leaves the extra words zero. With
// extra = 0 the record holds the box and nothing more, the shortest record that can still mark.
std::vector<int32_t> box_record(float x1, float y1, float x2, float y2, int extra = 2) {
  std::vector<int32_t> r(4 + extra, 0);
  const float v[4] = {x1, y1, x2, y2};
  std::memcpy(r.data(), v, sizeof v);
  return r;
}

class MaskTest : public AttablesTest {
 protected:
  // A double-precision coverage whose BND holds the box.
  std::string cover_with(const std::string &name, Box extent) {
    const std::string c = make_cover(name, 2);
    EXPECT_EQ(boxsetC(c.c_str(), extent.data()), 0);
    return c;
  }
  // The mask laid over a 1,000 by 500 extent with nothing marked.
  std::string thousand_by_500() {
    const std::string c = cover_with("big", {0, 0, 1000, 500});
    // The -1 is the normal answer here and not a failure: the grid has been laid over the extent,
    // and the cases that call this rely on its 724 columns and 362 rows.
    EXPECT_EQ(mskrdC(c.c_str(), kCode), -1) << "no MSK file: the empty mask";
    return c;
  }
};

// Runs first in its process (ctest runs every case in a process of its
// own): the mask has no cells until the first mskrd_.
TEST_F(MaskTest, BeforeAnyReadNothingIsMarkedAndNothingDividesByZero) {
  const Box b{1, 1, 2, 2};
  mskaddC(b.data());
  mskad2C(b.data());
  EXPECT_EQ(msktstC(b.data()), 1);
  EXPECT_EQ(cells(b), Cells{});
  // With nothing marked the occupied extent is wide open on all four sides, so a caller that clips
  // to it loses nothing.
  EXPECT_EQ(occupied(), (Box{-9.9e8, -9.9e8, 9.9e8, 9.9e8}));
  EXPECT_EQ(msksizC(), 0.0);
  EXPECT_EQ(param(5), 0.0);
}

TEST_F(MaskTest, TheGridIsLaidOverTheBestExtentWithGrownCounts) {
  // The cell size is the square root of the area over 262,144. For 1000 by 500 that is
  // sqrt(1.9073) = 1.38107, and 1000 / 1.38107 and 500 / 1.38107 give 724 and 362. For 300 by 100
  // the quotients are 886.8 and 295.6 and the counts 887 and 295; 887 by 296 would be 262,552
  // cells, over the bound.
  struct Case {
    const char *name;
    Box extent;
    int32_t ncols, nrows;
    double cell;
    Box laid;
  };
  // The extents of the last two rows are widened by 1 on every side before the grid is laid: the
  // point (5, 5) becomes (4, 4, 6, 6), 2 wide, hence cells of 2 / 512.
  const Case cases[] = {
      {"wide", {0, 0, 1000, 500}, 724, 362, 1.3810679320049757, {0, 0, 1000, 500}},
      {"low", {0, 0, 300, 100}, 887, 295, std::sqrt(30000.0 * 3.814697265625e-6),
       {0, 0, 300, 100}},
      {"point", {5, 5, 5, 5}, 512, 512, 2.0 / 512, {4, 4, 6, 6}},
      {"thin", {0, 0, 10, 0.01}, 2, 2, 0, {-1, -1, 11, 1.01}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const std::string c = cover_with(k.name, k.extent);
    EXPECT_EQ(mskrdC(c.c_str(), kCode), -1);
    // A cell of 0 in the table means that the counts and the cell size are not compared for that
    // row, so the 2, 2 of the thin case are placeholders. Its extent and the bound on the cells
    // are still checked.
    if (k.cell != 0) {
      EXPECT_EQ(ncols(), k.ncols);
      EXPECT_EQ(nrows(), k.nrows);
      EXPECT_DOUBLE_EQ(param(5), k.cell);
    }
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(param(i + 1), k.laid[static_cast<size_t>(i)]);
    EXPECT_LE(int64_t{ncols()} * nrows(), kMaxCells);
  }
  // A coverage without any extent: (-1, -1, 1, 1), 512 by 512 cells.
  const std::string none = make_cover("none", 2);
  EXPECT_EQ(mskrdC(none.c_str(), kCode), -1);
  EXPECT_EQ(param(1), -1.0);
  EXPECT_EQ(param(4), 1.0);
  EXPECT_EQ(ncols(), 512);
  EXPECT_EQ(nrows(), 512);
  // Code 3 gives the words of a layer. Codes past the last one, 4 for the integers and 6 for the
  // doubles, answer zero.
  const int32_t three = 3, other = 4;
  EXPECT_EQ(valmski_(&three), kLayerWords);
  EXPECT_EQ(valmski_(&other), 0);
  EXPECT_EQ(param(6), 0.0);
}

TEST_F(MaskTest, ALongThinExtentKeepsItsCellsInsideTheLayers) {
  // Width over height above 262,144: square cells of the area alone would
  // give more columns than a layer holds.
  for (const Box extent : {Box{0, 0, 1e6, 1e-3}, Box{0, 0, 2, 1e7}}) {
    const std::string c = cover_with("long", extent);
    EXPECT_EQ(mskrdC(c.c_str(), kCode), -1);
    EXPECT_GE(ncols(), 1);
    EXPECT_GE(nrows(), 1);
    EXPECT_LE(int64_t{ncols()} * nrows(), kMaxCells);
    // The span is taken from the extent that the mask reports and not from the box passed in,
    // because a thin extent may be laid wider than it was given.
    EXPECT_GE(ncols() * param(5), param(3) - param(1)) << "the columns span the extent";
    EXPECT_GE(nrows() * param(5), param(4) - param(2)) << "the rows span the extent";
    // Infinite ends are clamped to the grid, so this box covers the mask whatever its counts are,
    // and marking then testing it touches the outermost cells that a range can reach.
    const Box all{-kInf, -kInf, kInf, kInf};
    mskaddC(all.data());
    EXPECT_EQ(msktstC(all.data()), 2);
  }
}

// With t = (v - minimum) / cell, the low end takes floor(t) and the high end floor(t) + 1, both
// clamped to 1 .. n - 1. Counted from 1, the cell holding v is floor(t) + 1, so the low end starts
// one cell early.
TEST_F(MaskTest, CellRangesStartOneCellLowAndStayInsideTheMask) {
  thousand_by_500();
  const double s = param(5);
  const int32_t nc = ncols(), nr = nrows();
  struct Case {
    const char *what;
    Box box;
    Cells expected;
  };
  // Trace of the first row: x from 10.2 to 10.8 cells gives columns 10 and 11, y from 20.2 to 20.8
  // gives rows 20 and 21. In the first cell the low end would be 0 and is raised to 1. The
  // reversed box gives the same range because both of its ends lie in the same cell.
  const Case cases[] = {
      {"one cell", {10.2 * s, 20.2 * s, 10.8 * s, 20.8 * s}, {20, 10, 21, 11}},
      {"first cell", {0.2 * s, 0.2 * s, 0.8 * s, 0.8 * s}, {1, 1, 1, 1}},
      {"below the minimum", {-5, -5, -1, -1}, {1, 1, 1, 1}},
      {"above the maximum", {2000, 900, 3000, 1000}, {nr - 1, nc - 1, nr - 1, nc - 1}},
      {"the whole extent", {0, 0, 1000, 500}, {1, 1, nr - 1, nc - 1}},
      {"NaN", {kNaN, kNaN, kNaN, kNaN}, {1, 1, 1, 1}},
      {"infinities", {-kInf, -kInf, kInf, kInf}, {1, 1, nr - 1, nc - 1}},
      {"reversed", {10.8 * s, 20.8 * s, 10.2 * s, 20.2 * s}, {20, 10, 21, 11}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(cells(k.box), k.expected);
  }
}

TEST_F(MaskTest, MarkedCellsAreFoundThroughTheExtraLowCell) {
  thousand_by_500();
  const double s = param(5);
  const Box one{10.2 * s, 20.2 * s, 10.8 * s, 20.8 * s};  // column 11, row 21
  EXPECT_EQ(msktstC(one.data()), 1);
  mskaddC(one.data());
  EXPECT_EQ(msktstC(one.data()), 2);
  // The box in column 12 reaches column 11 through its low end.
  const Box right{11.2 * s, 20.2 * s, 11.8 * s, 20.8 * s};
  EXPECT_EQ(msktstC(right.data()), 2);
  const Box far{100.2 * s, 100.2 * s, 100.8 * s, 100.8 * s};
  EXPECT_EQ(msktstC(far.data()), 1);
  // mskadd_ marked columns 10-11 of rows 20-21: four cells.
  EXPECT_DOUBLE_EQ(msksizC(), 4 * s * s);
  const Box b = occupied();
  // The low sides are moved out by one cell and turned into coordinates with the origin at 0:
  // column 10 less one is 9, whose left edge is 8 cells from the origin, and row 20 gives 18 in
  // the same way.
  EXPECT_DOUBLE_EQ(b[0], s * 8);  // lowest column 10, less one, from column 1
  EXPECT_DOUBLE_EQ(b[1], s * 18);
  EXPECT_DOUBLE_EQ(b[2], s * 11);  // highest column 11, plus one
  EXPECT_DOUBLE_EQ(b[3], s * 21);
  // A mark at the mask's edge opens that side.
  const Box corner{-1, -1, 0.5 * s, 0.5 * s};
  mskaddC(corner.data());
  EXPECT_EQ(occupied()[0], -9.9e8);
  EXPECT_EQ(occupied()[1], -9.9e8);
  EXPECT_DOUBLE_EQ(occupied()[2], s * 11);
}

// The first mskad2C on free cells marks layer 1 over the range widened by one cell on every side.
// A second one over cells already marked goes to layer 2 and leaves layer 1 alone, so mskts2C
// answers 2 from then on.
TEST_F(MaskTest, MarkingTwiceFillsTheSecondLayerOverTheGrownRange) {
  const std::string none = make_cover("none", 2);
  mskrdC(none.c_str(), kCode);  // no extent: the layer-2 flag is cleared
  const Box b{0.1, 0.1, 0.2, 0.2};
  qxb::testing::clear_messages();
  // Asking for the second layer while the flag is clear is reported as a message of severity 5,
  // yet the call still returns 1, the answer for free.
  EXPECT_EQ(mskts2C(b.data()), 1);
  EXPECT_EQ(qxb::testing::message_texts(),
            std::vector<std::string>{"Only on layer defined (MSKTS2)"});
  EXPECT_EQ(qxb::testing::messages().back().severity, 5);
  thousand_by_500();
  const double s = param(5);
  const Box one{10.2 * s, 20.2 * s, 10.8 * s, 20.8 * s};  // range rows 20-21, columns 10-11
  mskad2C(one.data());
  EXPECT_EQ(msktstC(one.data()), 2);
  EXPECT_EQ(mskts2C(one.data()), 1) << "marked once";
  // Rows 19-22 and columns 9-12 are marked in layer 1.
  const Box grown{9.2 * s, 19.2 * s, 9.8 * s, 19.8 * s};  // range 18-19, 9-10
  EXPECT_EQ(msktstC(grown.data()), 2);
  // Rows 20-21 and columns 10-11 widened by one cell on each side make 4 by 4 = 16 cells, where
  // mskaddC would have marked 4.
  EXPECT_DOUBLE_EQ(msksizC(), 16 * s * s);
  mskad2C(one.data());
  EXPECT_EQ(mskts2C(one.data()), 2);
  EXPECT_EQ(mskts2C(grown.data()), 2);
  EXPECT_DOUBLE_EQ(msksizC(), 16 * s * s) << "layer 1 unchanged by the second marking";
  const Box outside{20.2 * s, 40.2 * s, 20.8 * s, 40.8 * s};
  EXPECT_EQ(mskts2C(outside.data()), 1);
}

TEST_F(MaskTest, AWrittenMaskReadsBackWithItsLayersAndFlag) {
  const std::string c = thousand_by_500();
  const double s = param(5);
  const Box one{10.2 * s, 20.2 * s, 10.8 * s, 20.8 * s};
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second);
    // Removes the file written in the pass before. Otherwise the read below would load it and
    // return 0 instead of starting from an empty mask.
    fs::remove(file_of_cover(c, kCode));
    const std::string other = make_cover("none", 2);
    mskrdC(other.c_str(), kCode);  // clears the layer-2 flag
    EXPECT_EQ(mskrdC(c.c_str(), kCode), -1);
    mskaddC(one.data());
    // The box is already marked in layer 1 by mskaddC, so this single call is enough to fill layer
    // 2 and set the flag.
    if (second) mskad2C(one.data());
    std::vector<int32_t> words;
    // valmsk_ counts its words from 1. The copy is compared twice, once after the write and once
    // after the read.
    for (int32_t i = 1; i <= kLayerWords; ++i) words.push_back(valmsk_(&i));
    const double area = msksizC();
    ASSERT_EQ(mskwrtC(c.c_str(), kCode), 0);
    for (int32_t i = 1; i <= kLayerWords; ++i)
      ASSERT_EQ(valmsk_(&i), words[size_t(i - 1)]) << "the mask is unchanged";
    // Another mask in between, then the file again.
    const std::string far = cover_with("far", {-50, -50, 50, 50});
    mskrdC(far.c_str(), kCode);
    ASSERT_EQ(mskrdC(c.c_str(), kCode), 0);
    EXPECT_EQ(ncols(), 724);
    EXPECT_EQ(nrows(), 362);
    EXPECT_EQ(param(3), 1000.0);
    EXPECT_EQ(param(5), s);
    EXPECT_EQ(msksizC(), area);
    for (int32_t i = 1; i <= kLayerWords; ++i) ASSERT_EQ(valmsk_(&i), words[size_t(i - 1)]) << i;
    if (second) {
      EXPECT_EQ(mskts2C(one.data()), 2);
    } else {
      qxb::testing::clear_messages();
      mskts2C(one.data());
      EXPECT_EQ(qxb::testing::message_texts().size(), 1u) << "the flag came back false";
    }
    int32_t unit = 0, type = 0, st = 0, second_value = 0, count = 0;
    const int32_t access = 1, constant = 2;
    const std::string p = file_of_cover(c, kCode);
    // Opens the file at the record level to see its form: the type is the negated class code, -21,
    // and there is one record for each layer that is in use.
    vopen_(&unit, p.data(), &type, &access, &constant, &second_value, &st, p.size());
    ASSERT_EQ(st, 0);
    vnrec_(&unit, &count);
    vclose_(&unit);
    EXPECT_EQ(type, -kCode);
    EXPECT_EQ(count, second ? 2 : 1);
  }
  for (const int32_t i : {0, kLayerWords + 1}) EXPECT_EQ(valmsk_(&i), 0);
}

// An existing file is replaced if it is a mask file; in the three other cases tried here the write
// returns -1 and the bytes stay the same, which is why the contents are compared before and after.
TEST_F(MaskTest, WritingNeverReplacesAFileOfAnotherKind) {
  const std::string c = thousand_by_500();
  // The TIC file (a table's data file) under a wrong code, a feature file
  // of positive type, and plain bytes.
  const std::string tic = file_of_cover(c, 1003);
  const std::string before = qxtest::read_file(tic);
  EXPECT_EQ(mskwrtC(c.c_str(), 1003), -1);
  EXPECT_EQ(qxtest::read_file(tic), before);
  write_vfile(file_of_cover(c, 1), 1, nullptr, {box_record(1, 2, 3, 4)}, true);
  const std::string arcs = qxtest::read_file(file_of_cover(c, 1));
  EXPECT_EQ(mskwrtC(c.c_str(), 1), -1);
  EXPECT_EQ(qxtest::read_file(file_of_cover(c, 1)), arcs);
  qxtest::write_file(file_of_cover(c, kCode), "not a mask");
  EXPECT_EQ(mskwrtC(c.c_str(), kCode), -1);
  EXPECT_EQ(qxtest::read_file(file_of_cover(c, kCode)), "not a mask");
  // An MSK file is replaced; nothing is left beside it.
  fs::remove(file_of_cover(c, kCode));
  // Counts the regular files in the coverage, so a temporary file left behind by either of the two
  // writes would make the total grow by more than one.
  const auto files = [&] {
    size_t n = 0;
    for (const auto &e : fs::directory_iterator(c)) n += e.is_regular_file() ? 1 : 0;
    return n;
  };
  const size_t without = files();
  EXPECT_EQ(mskwrtC(c.c_str(), kCode), 0);
  EXPECT_EQ(mskwrtC(c.c_str(), kCode), 0);
  EXPECT_EQ(files(), without + 1);
  // A failing record write or rename leaves the old file.
  const std::string old = qxtest::read_file(file_of_cover(c, kCode));
  const Box b{0, 0, 1000, 500};
  // Marks the whole extent so that the mask in memory differs from the file. Without it a file
  // wrongly replaced would hold the same bytes as the old one and the comparison would prove
  // nothing.
  mskaddC(b.data());
  for (const char *routine : {"vputr_", "vrenam_", "vcreat_"}) {
    SCOPED_TRACE(routine);
    qxb::testing::fail_call(routine, 1, -4);
    EXPECT_NE(mskwrtC(c.c_str(), kCode), 0);
    // The fault is withdrawn before the next routine is tried, so that each pass fails at its own
    // routine.
    qxb::testing::clear_faults();
    EXPECT_EQ(qxtest::read_file(file_of_cover(c, kCode)), old);
  }
  EXPECT_EQ(mskwrtC((ws + "/nowhere").c_str(), kCode), -1) << "no coverage directory";
}

TEST_F(MaskTest, AFileOfBoxesMarksTheBoxAtTheStartOfEachRecord) {
  const std::string c = cover_with("boxes", {0, 0, 1000, 500});
  // The middle record has two words, too short for a box, and marks nothing. The reading goes on
  // after it, as the third record, exactly four words long, is still marked.
  write_vfile(file_of_cover(c, 42), 42, nullptr,
              {box_record(100, 100, 110, 105), {1, 2}, box_record(500, 400, 500, 400, 0)},
              true);
  EXPECT_EQ(mskrdC(c.c_str(), 42), 0);
  EXPECT_EQ(ncols(), 724);
  const Box first{104, 102, 104, 102}, second{500, 400, 500, 400}, free{300, 300, 300, 300};
  EXPECT_EQ(msktstC(first.data()), 2);
  EXPECT_EQ(msktstC(second.data()), 2);
  EXPECT_EQ(msktstC(free.data()), 1);
}

TEST_F(MaskTest, AnMskFileWithAHeaderOutsideTheBoundsGivesTheEmptyMask) {
  const std::string c = cover_with("bad", {0, 0, 1000, 500});
  // Every bit is set in these records, so if a bad header were accepted the area would not be 0.0.
  const std::vector<int32_t> full(kLayerWords, -1);
  struct Case {
    const char *what;
    Header h;
  };
  // Each header is bad in a single respect. 513 * 512 = 262,656 is just past the bound, and 65536
  // * 65536 is 2^32, which is 0 in 32 bits, so the product has to be formed in a wider type to be
  // refused.
  const Case cases[] = {
      {"no columns", {{0, 0, 10, 10}, 1, 0, 10}},
      {"no rows", {{0, 0, 10, 10}, 1, 10, -3}},
      {"too many cells", {{0, 0, 10, 10}, 1, 513, 512}},
      {"counts that overflow", {{0, 0, 10, 10}, 1, 65536, 65536}},
      {"zero cell size", {{0, 0, 10, 10}, 0, 10, 10}},
      {"negative cell size", {{0, 0, 10, 10}, -1, 10, 10}},
      {"NaN cell size", {{0, 0, 10, 10}, kNaN, 10, 10}},
      {"infinite extent", {{0, 0, kInf, 10}, 1, 10, 10}},
      {"NaN extent", {{kNaN, 0, 10, 10}, 1, 10, 10}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    write_vfile(file_of_cover(c, kCode), -kCode, &k.h, {full, full});
    EXPECT_EQ(mskrdC(c.c_str(), kCode), -1);
    EXPECT_EQ(ncols(), 724) << "laid over the coverage's extent";
    EXPECT_EQ(msksizC(), 0.0);
  }
  // A valid header with records longer than a layer reads a layer's words.
  const Header h{{0, 0, 512, 512}, 1, 512, 512};
  std::vector<int32_t> longer(kLayerWords + 100, -1);
  write_vfile(file_of_cover(c, kCode), 0, &h, {longer});
  EXPECT_EQ(mskrdC(c.c_str(), kCode), 0);
  EXPECT_EQ(msksizC(), double(kMaxCells));
  // Without records: an empty mask of the header's grid.
  write_vfile(file_of_cover(c, kCode), -kCode, &h, {});
  EXPECT_EQ(mskrdC(c.c_str(), kCode), 0);
  EXPECT_EQ(ncols(), 512);
  EXPECT_EQ(msksizC(), 0.0);
}

// A cell of a plain reference grid: what mskxyc_ should give, computed on
// its own terms (NaN and anything below the minimum the first cell).
int32_t reference_cell(double v, double lo, double hi, double cell, int32_t n, bool high) {
  const int32_t top = std::max(1, n - 1);
  // Written as a negated comparison so that NaN, which compares false with everything, lands in
  // the first cell along with the values at or below the minimum.
  if (!(v > lo)) return 1;
  if (v >= hi) return top;
  // Infinity has returned by now, and the clamp comes before the cast, so the value converted
  // always fits. For v at 10.2 cells this gives 10 as a low end and 11 as a high end.
  const double c = std::floor((v - lo) / cell) + (high ? 1 : 0);
  return static_cast<int32_t>(std::clamp(c, 1.0, double(top)));
}

TEST_F(MaskTest, RandomBoxesAgreeWithAPlainReferenceGrid) {
  std::mt19937 random(40);
  for (const Box extent : {Box{0, 0, 1000, 500}, Box{-3, 7, 2, 9}}) {
    const std::string c = cover_with("grid", extent);
    mskrdC(c.c_str(), kCode);
    const int32_t nc = ncols(), nr = nrows();
    const double s = param(5), x0 = param(1), y0 = param(2), x1 = param(3), y1 = param(4);
    // One row and one column larger than the mask, so the cell numbers, which start at 1, index it
    // directly.
    std::vector<std::vector<bool>> grid(size_t(nr + 1), std::vector<bool>(size_t(nc + 1)));
    std::uniform_real_distribution<double> ux(x0 - (x1 - x0) * 0.1, x1 + (x1 - x0) * 0.1),
        uy(y0 - (y1 - y0) * 0.1, y1 + (y1 - y0) * 0.1);
    // Of 20 draws, four give NaN, an infinity or the exact minimum. The others are uniform over
    // the extent and a tenth of its size beyond on both sides, so the clamping is tried as well.
    const auto coordinate = [&](bool x) {
      switch (random() % 20) {
        case 0: return kNaN;
        case 1: return kInf;
        case 2: return -kInf;
        case 3: return x ? x0 : y0;
        default: return x ? ux(random) : uy(random);
      }
    };
    for (int round = 0; round < 400; ++round) {
      const Box b{coordinate(true), coordinate(false), coordinate(true), coordinate(false)};
      const Cells got = cells(b);
      // Rows are computed from y, b[1] and b[3], and columns from x, b[0] and b[2], in the field
      // order of Cells.
      const Cells want{reference_cell(b[1], y0, y1, s, nr, false),
                       reference_cell(b[0], x0, x1, s, nc, false),
                       reference_cell(b[3], y0, y1, s, nr, true),
                       reference_cell(b[2], x0, x1, s, nc, true)};
      ASSERT_EQ(got, want) << round;
      for (const int32_t v : {got.low_row, got.high_row}) ASSERT_TRUE(v >= 1 && v <= nr);
      for (const int32_t v : {got.low_col, got.high_col}) ASSERT_TRUE(v >= 1 && v <= nc);
      // A reversed box can give a low cell above the high one: x from the maximum to the minimum
      // gives columns nc - 1 and 1. The mask treats such a range as the cells in between, so the
      // model sorts the ends first.
      const int32_t r0 = std::min(got.low_row, got.high_row), r1 = std::max(got.low_row, got.high_row);
      const int32_t c0 = std::min(got.low_col, got.high_col), c1 = std::max(got.low_col, got.high_col);
      bool hit = false;
      for (int32_t r = r0; r <= r1 && !hit; ++r)
        for (int32_t k = c0; k <= c1 && !hit; ++k) hit = grid[size_t(r)][size_t(k)];
      ASSERT_EQ(msktstC(b.data()), hit ? 2 : 1) << round;
      // Marking about one box in eight, and after the test, keeps the grid partly free so that
      // both answers turn up.
      if (random() % 8 == 0) {
        mskaddC(b.data());
        for (int32_t r = r0; r <= r1; ++r)
          for (int32_t k = c0; k <= c1; ++k) grid[size_t(r)][size_t(k)] = true;
      }
    }
    size_t marked = 0;
    for (const auto &row : grid)
      for (const bool cell : row) marked += cell ? 1 : 0;
    EXPECT_DOUBLE_EQ(msksizC(), double(marked) * s * s);
  }
}

// Feeds files with random headers, types and records to the reader. The promise checked is that
// the status is 0 or -1 and that the mask is usable afterwards, with at least one row and column
// and no more cells than a layer holds.
TEST_F(MaskTest, RandomMskFilesGiveAStatusAndCellsInsideTheLayers) {
  std::mt19937 random(1116);
  const std::string c = cover_with("fuzz", {0, 0, 100, 100});
  const auto pick = [&](std::initializer_list<double> v) { return *(v.begin() + random() % v.size()); };
  for (int round = 0; round < 80; ++round) {
    Header h;
    for (double &e : h.extent) e = pick({0, -10, 10, 1e300, -1e300, kNaN, kInf, 0.5});
    h.cell = pick({1, 0, -1, 1e-300, 1e300, kNaN, 0.25});
    h.ncols = static_cast<int32_t>(pick({1, 0, -1, 2, 512, 513, 262144, 65536, 2147483647}));
    h.nrows = static_cast<int32_t>(pick({1, 0, -1, 2, 512, 511, 262144, 65536, -2147483647}));
    std::vector<std::vector<int32_t>> records(random() % 4);
    for (auto &r : records) {
      // About a third of the records run up to 8,999 words, which can exceed a layer's 8,192; the
      // others have at most 7 and may be empty.
      r.resize(random() % 3 == 0 ? random() % 9000 : random() % 8);
      for (int32_t &w : r) w = static_cast<int32_t>(random());
    }
    const int32_t type = static_cast<int32_t>(random() % 7) - 3;
    write_vfile(file_of_cover(c, kCode), type, random() % 5 == 0 ? nullptr : &h, records,
                type > 0);
    const int32_t st = mskrdC(c.c_str(), kCode);
    ASSERT_TRUE(st == 0 || st == -1) << st;
    const int32_t nc = ncols(), nr = nrows();
    ASSERT_GE(nc, 1);
    ASSERT_GE(nr, 1);
    ASSERT_LE(int64_t{nc} * nr, kMaxCells);
    for (int k = 0; k < 20; ++k) {
      const Box b{pick({-1e301, 0, 3, kNaN, 1e301}), pick({-kInf, 0, 7, 1e10}),
                  pick({0, 5, kInf, 1e301}), pick({kNaN, 0, 9, 1e10})};
      const Cells got = cells(b);
      for (const int32_t v : {got.low_row, got.high_row}) ASSERT_TRUE(v >= 1 && v <= nr);
      for (const int32_t v : {got.low_col, got.high_col}) ASSERT_TRUE(v >= 1 && v <= nc);
      // The answers are not compared here or after the loop. The calls are made so that marking,
      // testing and measuring run on whatever grid the file led to.
      if (k == 0) {
        mskad2C(b.data());
        msktstC(b.data());
        mskts2C(b.data());
      }
    }
    occupied();
    msksizC();
  }
}

}  // namespace
}  // namespace mask_test
