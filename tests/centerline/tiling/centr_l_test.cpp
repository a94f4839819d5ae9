// centr_l end to end: corridors in one tile, tiling of larger inputs with
// joins across cuts, the progress lines, ownership, bad input, and the
// temporary files left behind after success and after failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "centerline/tiles.hpp"
#include "qxbase/testing.hpp"
#include "qxfeat/centerline.h"
#include "tests/centerline/centr_l_support.hpp"

namespace {

using namespace clntest;
using namespace clntest::run_centr_l;
namespace cln = qxf::cln;
namespace fs = std::filesystem;

// Drives centr_l through run() with casing lines built by Input, then checks status, progress
// text, centerlines and tile outlines held in Result. Small corridors pin down geometry and ids,
// while grids of 1,200 lines force tiling, cuts and joins. Other tests call the cut joining, the
// tile file reading and the tile splitting directly with hand-made data. The last group arms
// faults in memory, temporary writes or scratch names. Such faults are process-wide state, so
// every test that arms one must disarm it, and TearDown resets them again in case a test ends
// early.
class CentrL : public HeapTest {
 protected:
  void TearDown() override {
    HeapTest::TearDown();
    cln::testing::fail_temp_writes_after(-1);
    qxb::testing::clear_faults();
  }
};

// Compared as a whole, so any change of wording, spacing or step order in a run with one tile has
// to be repeated here. The tiled test searches for fragments instead.
const char *const kOneTileProgress =
    " Pre-processing ...\n"
    " Creating centerlines ...\n"
    " Assembling centerlines ...\n"
    " Resolving intersections ...\n"
    " Post-processing in progress1 ...\n"
    " Post-processing in progress2 ...\n";

TEST_F(CentrL, ASteepCorridorGivesItsCenterlineWithTheCasingPositionsAsIds) {
  Input in;
  in.add({{0, 0}, {0, 100}});
  in.add({{8, 0}, {8, 100}});
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kOneTileProgress);
  ASSERT_EQ(r.ncenter, 1);
  const ClnLine *c = r.center[0];
  for (const Pt &p : points(c)) EXPECT_DOUBLE_EQ(p.first, 4.0);
  // Ids are positions in the order of the add calls: the casing at x 8 was added second, hence 1.
  EXPECT_EQ(c->id_a, 1);  // the casing on the right of the line (x 8)
  EXPECT_EQ(c->id_b, 0);
  EXPECT_EQ(r.naux, 0);
  EXPECT_EQ(r.aux, nullptr);
}

TEST_F(CentrL, AFlatCorridorIsFoundByTheTurnedSweep) {
  Input in;
  in.add({{0, 0}, {50, 2}, {100, 0}});
  in.add({{0, 7}, {50, 9}, {100, 7}});
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.ncenter, 1);
  for (const Pt &p : points(r.center[0])) {
    // Height of the lower casing at this x: it rises 2 over the first 50 and falls 2 over the
    // rest. At x 25 it is 1, so the centerline, half of the vertical gap of 7 higher, is expected
    // at 4.5.
    const double casing = p.first <= 50 ? p.first * 2 / 50 : (100 - p.first) * 2 / 50;
    EXPECT_NEAR(p.second, casing + 3.5, 0.02);
  }
}

TEST_F(CentrL, LinesOfFewerThanTwoVerticesAreIgnoredButKeepTheirPositions) {
  Input in;
  // The single vertex takes position 0 and the empty line position 1, so the corridor's casings
  // are 2 and 3. Numbering only the usable lines would give 0 and 1.
  in.add({{500, 500}});
  in.add({});
  in.add({{0, 0}, {0, 100}});
  in.add({{8, 0}, {8, 100}});
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.ncenter, 1);
  EXPECT_EQ(r.center[0]->id_a, 3);
  EXPECT_EQ(r.center[0]->id_b, 2);
}

TEST_F(CentrL, BadWidthsAndInconsistentRecordsAreRefusedBeforeAnythingIsTouched) {
  for (double maxw : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
    Input in;
    in.add({{0, 0}, {0, 100}});
    Result r;
    run(in, r, maxw);
    EXPECT_EQ(r.status, -2) << maxw;
    // Empty output shows that the refusal comes before even the first progress line.
    EXPECT_EQ(r.out, "");
  }
  double storage[4] = {0, 0, 0, 100};
  double nan_xy[4] = {0, 0, std::nan(""), 100};
  // In order: three vertices claimed where storage holds two, a count without coordinates, a
  // negative count, and a coordinate that is not a number. All of this lives on the stack, so a
  // refusal must not free it.
  ClnLine bad[] = {
      {storage, 3, 2, 0, 0}, {nullptr, 2, 2, 0, 0}, {storage, -1, 2, 0, 0}, {nan_xy, 2, 2, 0, 0}};
  for (ClnLine &b : bad) {
    ClnLine *arr[1] = {&b};
    ClnLine **center = nullptr, **aux = nullptr, **regions = nullptr;
    // The 5s are marker values: a call that cleared its outputs before checking the input would
    // turn nc into 0.
    int32_t nc = 5, na = 0, nr = 5;
    EXPECT_EQ(centr_l(kMaxw, kMinw, arr, 1, &center, &nc, &aux, &na, &regions, &nr), -1);
    EXPECT_EQ(nc, 5);  // nothing touched
  }
}

// 600 corridors of 2 casing lines on a grid, none crossing the cuts the
// tiling makes (x about 729, y about 485), and optionally one long
// horizontal corridor across the vertical cut.
Input grid(bool crossing) {
  Input in;
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 20; ++j) {
      // Corridors are 8 wide with 42 between neighbours, too far apart to pair with each other.
      // The middle of the x range 0 to 1458 is 729, which falls in the gap between the casings at
      // 708 and 750.
      const double x = i * 50, y = j * 50;
      in.add({{x, y}, {x, y + 30}});
      in.add({{x + 8, y}, {x + 8, y + 30}});
    }
  if (crossing) {
    // Added after the 1,200 grid lines, so these two have positions 1200 and 1201. They lie 20
    // above the top row, which ends at y 980.
    in.add({{100, 1000}, {1300, 1000}});
    in.add({{100, 1008}, {1300, 1008}});
  }
  return in;
}

TEST_F(CentrL, TwelveHundredLinesAreSweptInFourTilesWithTheirOutlinesInAux) {
  Input in = grid(false);
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" There are 4 tiles\n"), std::string::npos);
  for (int t = 1; t <= 4; ++t)
    EXPECT_NE(r.out.find(" Tile #" + std::to_string(t) + "\n Creating"), std::string::npos);
  EXPECT_EQ(r.ncenter, 600);
  ASSERT_EQ(r.naux, 4);
  for (int32_t t = 0; t < 4; ++t) {
    const auto p = points(r.aux[t]);
    // Four corners plus the first one repeated to close the ring.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p.front(), p.back());
  }
  // Every corridor's centerline is at its middle, once.
  std::set<std::pair<double, double>> mids;
  for (int32_t k = 0; k < r.ncenter; ++k) {
    const auto p = points(r.center[k]);
    // Middles lie at x = 50 i + 4, so taking off 4 must leave a multiple of 50.
    EXPECT_EQ(std::fmod(p[0].first - 4, 50), 0.0);
    // The lower end is used because a centerline may run either way. A corridor reported twice
    // would add the same key twice, leaving fewer than 600 entries in the set.
    mids.insert({p[0].first, std::min(p.front().second, p.back().second)});
  }
  EXPECT_EQ(mids.size(), 600u);
}

TEST_F(CentrL, ACenterlineCrossingACutComesOutAsOneLine) {
  Input in = grid(true);
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.naux, 4);
  int32_t found = 0;
  for (int32_t k = 0; k < r.ncenter; ++k) {
    const auto p = points(r.center[k]);
    // Only the long corridor has its middle at y 1004; the grid's centerlines stay at or below
    // 980.
    if (p[0].second != 1004) continue;
    ++found;
    // minmax returns references, which is fine here because they point into p, and p outlives
    // them.
    const auto [lo, hi] = std::minmax(p.front().first, p.back().first);
    EXPECT_LT(lo, 200);
    EXPECT_GT(hi, 1200);
    EXPECT_EQ(r.center[k]->id_a, 1200);
    EXPECT_EQ(r.center[k]->id_b, 1201);
  }
  // A missed join would leave a separate piece on each side of the cut, giving a count above 1 and
  // failing the range checks as well.
  EXPECT_EQ(found, 1);
}

TEST_F(CentrL, TilesThinnerThanTheFullPushAreStillSwept) {
  // A strip 25 high (with the margin of maxw): thinner than the push of
  // 3 maxw, yet its 1,200 lines are split into tiles across x.
  Input in;
  for (int i = 0; i < 600; ++i) {
    // Neighbouring corridors are 22 apart, more than 1.41 maxw, so the 600 real pairs are the only
    // ones that can form.
    in.add({{i * 30.0, 0}, {i * 30.0, 5}});
    in.add({{i * 30.0 + 8, 0}, {i * 30.0 + 8, 5}});
  }
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  EXPECT_GT(r.naux, 1);
  EXPECT_EQ(r.ncenter, 600);
}

TEST_F(CentrL, CasingLinesLongerThanFiveHundredVerticesGiveOneCenterline) {
  std::vector<Pt> left, right;
  for (int i = 0; i < 1200; ++i) {
    left.emplace_back(0, i);
    right.emplace_back(8, i);
  }
  Input in;
  in.add(left);
  in.add(right);
  Result r;
  run(in, r);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.ncenter, 1);
  const auto p = points(r.center[0]);
  // Either direction is accepted, but the ends must be the casing's own: no vertex may be lost
  // where a long line is divided.
  EXPECT_EQ(std::minmax(p.front().second, p.back().second), std::minmax(0.0, 1199.0));
  EXPECT_EQ(r.center[0]->id_a, 1);
  EXPECT_EQ(r.center[0]->id_b, 0);
}

TEST_F(CentrL, PiecesMeetingOnACutJoinOnlyWhenTheirIdsAgree) {
  // The pair at y 5 agrees in both ids and meets exactly. The pair near y 9 is only 0.1 apart but
  // has ids 1, 2 against 3, 2. The last two lines serve the second half of the test.
  LineArray lines = array_of({line({{0, 5}, {10, 5}}, 1, 2), line({{10, 5}, {20, 5}}, 1, 2),
                              line({{0, 9}, {10, 9}}, 1, 2), line({{10, 9.1}, {20, 9}}, 3, 2),
                              line({{30, 1}, {40, 1}}, 4, 5), line({{30, 1.2}, {40, 1}}, 5, 4)});
  ClnTile left{}, right{};
  left.right = right.left = 10;
  left.cut_right = right.cut_left = 1;
  right.right = 40;
  std::vector<ClnCutEnd> ends;
  LineArray a = array_of({lines.take(0), lines.take(2)}),
            b = array_of({lines.take(1), lines.take(3)});
  // The second argument is the position of the array's first line in the later combined array: a
  // fills 0 and 1, b starts at 2. The order in which `all` is built must match, or the ends would
  // refer to the wrong lines.
  cln::cln_collect_cut_ends(a, 0, left, ends);
  cln::cln_collect_cut_ends(b, 2, right, ends);
  ASSERT_EQ(ends.size(), 4u);
  LineArray all = array_of({a.take(0), a.take(1), b.take(0), b.take(1)});
  cln::cln_snap_cut_ends(kMaxw, ends);
  // Four lines go in and one pair joins, leaving three.
  ASSERT_EQ(cln::cln_join_cut_ends(kMaxw, ends, all), 3);
  int32_t joined = 0;
  for (int32_t i = 0; i < all.n; ++i)
    joined += points(all[i]) == std::vector<Pt>{{0, 5}, {10, 5}, {20, 5}};
  EXPECT_EQ(joined, 1);
  // Two first ends meeting join when their ids are crossed.
  std::vector<ClnCutEnd> heads = {{0, 30, 1, 30, 1, 0}, {1, 30, 1.2, 30, 1.2, 0}};
  LineArray two = array_of({lines.take(4), lines.take(5)});
  cln::cln_snap_cut_ends(kMaxw, heads);
  ASSERT_EQ(cln::cln_join_cut_ends(kMaxw, heads, two), 1);
  EXPECT_EQ(two[0]->n, 3);
}

TEST_F(CentrL, ALineCrossingTwoCutsIsJoinedAtBoth) {
  LineArray lines = array_of({line({{0, 5}, {10, 5}}, 1, 2), line({{10, 5}, {20, 5}}, 1, 2),
                              line({{20, 5}, {30, 5}}, 1, 2)});
  std::vector<ClnCutEnd> ends = {
      {0, 10, 5, 10, 5, 1}, {1, 10, 5, 10, 5, 0}, {1, 20, 5, 20, 5, 1}, {2, 20, 5, 20, 5, 0}};
  cln::cln_snap_cut_ends(kMaxw, ends);
  ASSERT_EQ(cln::cln_join_cut_ends(kMaxw, ends, lines), 1);
  EXPECT_EQ(points(lines[0]), (std::vector<Pt>{{0, 5}, {10, 5}, {20, 5}, {30, 5}}));
}

TEST_F(CentrL, ReadingBackTrustsNoCountBeyondTheCoordinatesWritten) {
  LineArray lines = array_of({line({{0, 0}, {1, 1}, {2, 0}}, 4, 5), line({{7, 7}, {8, 8}}, 6, 7)});
  struct Case {
    int32_t forged;  // the first line's count as found in the count file
    // A count of 3 is the true one and serves as the control. The file holds five vertices in all,
    // so 1000 cannot be met.
    int32_t status;
  } cases[] = {{3, 2}, {1000, -2}, {-1, -2}};
  for (const Case &c : cases) {
    FILE *counts = std::tmpfile(), *coords = std::tmpfile();
    long cb = 0, xb = 0;
    ASSERT_EQ(cln::cln_write_tile_lines(counts, coords, lines, cb, xb), 0);
    std::fseek(counts, 0, SEEK_SET);
    // Overwrites the start of the count file, so the test depends on the first line's vertex count
    // being stored there. The reader gets the streams wherever these writes left them and must
    // position them itself.
    std::fwrite(&c.forged, sizeof c.forged, 1, counts);
    LineArray back;
    EXPECT_EQ(cln::cln_read_tile_lines(counts, coords, xb, back), c.status) << c.forged;
    if (c.status == 2) {
      // The second line's coordinates start where the first line's end, so this also checks the
      // offset between them.
      EXPECT_EQ(points(back[1]), (std::vector<Pt>{{7, 7}, {8, 8}}));
      EXPECT_EQ(back[1]->id_a, 6);
    }
    std::fclose(counts);
    std::fclose(coords);
  }
}

TEST_F(CentrL, TilesAreHalvedAcrossTheLongerSideUntilSmallEnough) {
  struct Case {
    double w, h;
    int32_t lines, tiles;
  } cases[] = {
      {1000, 100, 501, 2},   // split once across x
      {100, 1000, 1200, 4},  // across y, then each half again
      {20, 20, 1000, 1},     // smaller than 3 maxw: not split
  };
  for (const Case &c : cases) {
    std::vector<ClnLine *> owned;
    std::vector<cln::Source> src;
    for (int32_t i = 0; i < c.lines; ++i) {
      // Spreads the lines evenly along the diagonal, so halving across either axis also halves the
      // count.
      const double x = c.w * (i + 0.5) / c.lines, y = c.h * (i + 0.5) / c.lines;
      owned.push_back(line({{x, y}, {x + 1e-3, y + 1e-3}}));
      src.push_back({owned.back(), i});
    }
    std::vector<cln::Box> boxes;
    std::vector<ClnTile> tiles{cln::cln_line_boxes(0, src, boxes)};
    EXPECT_EQ(cln::cln_split_tiles(kMaxw, tiles, boxes), c.tiles) << c.w << "x" << c.h;
    for (ClnLine *l : owned) cln::free_line(l);
  }
}

// ---- temporary files and failures -------------------------------------------

std::set<std::string> files_in(const fs::path &dir) {
  std::set<std::string> s;
  std::error_code ec;
  if (dir.empty() || !fs::exists(dir, ec)) return s;
  for (const auto &e : fs::directory_iterator(dir, ec)) s.insert(e.path().filename().string());
  return s;
}

// Compares names only: a file that appears or disappears is noticed, a changed content is not.
struct Places {
  std::set<std::string> scratch, cwd;
  static Places now() {
    return {files_in(qxb::testing::scratch_directory()), files_in(fs::current_path())};
  }
  bool operator==(const Places &o) const { return scratch == o.scratch && cwd == o.cwd; }
};

TEST_F(CentrL, NoTemporaryFileIsLeftAfterSuccessOrFailure) {
  {
    Input warm = grid(false);  // makes the scratch directory exist
    Result r;
    run(warm, r);
    ASSERT_EQ(r.status, 0);
  }
  const Places before = Places::now();
  struct Case {
    const char *what;
    int32_t status;
    void (*arm)();
  } cases[] = {
      {"success", 0, [] {}},
      {"no scratch name", -2, [] { qxb::testing::fail_call("scrnam_", 1, -1); }},
      {"a failing write", -2, [] { cln::testing::fail_temp_writes_after(300); }},
      {"memory during the tiles", -1, [] { cln::testing::fail_heap_after(20000); }},
  };
  for (const Case &c : cases) {
    // Built before the fault is armed, so that the countdown is spent inside centr_l and not on
    // making the input.
    Input in = grid(true);
    c.arm();
    Result r;
    run(in, r);
    // Disarmed before the checks, so that neither they nor the next case run with a fault still
    // pending.
    cln::testing::fail_heap_after(-1);
    cln::testing::fail_temp_writes_after(-1);
    qxb::testing::clear_faults();
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(Places::now() == before) << c.what;
    if (c.status != 0) {
      EXPECT_EQ(r.ncenter, 0) << c.what;
      EXPECT_EQ(r.center, nullptr) << c.what;
    }
  }
}

TEST_F(CentrL, RunningOutOfMemoryAnywhereFailsCleanlyOrChangesNothing) {
  // The function builds a fresh input for each attempt. One steep and one flat corridor make both
  // the plain and the turned sweep find something, and the extra vertex at y 60 adds a level to
  // cut at.
  const int32_t failed = sweep_heap_failures([] {
    Input in;
    in.add({{0, 0}, {0, 100}});
    in.add({{8, 0}, {8, 60}, {9, 100}});
    in.add({{0, 200}, {100, 200}});
    in.add({{0, 207}, {100, 207}});
    return in;
  });
  // Guards against passing without a single injected failure having taken effect.
  EXPECT_GT(failed, 0);
}

}  // namespace
