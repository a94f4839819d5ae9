// Feature counts: arcs, segments and the highest node against the ARC
// file's own record count and size, the quick counts, the label count, and
// the VERTICES, ARCS and ISLANDS items that cntvrt_ adds and fills.
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/walkers/grid_coverage.hpp"
#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/palrec.h"
#include "tabledb/tables/tables_fixture.hpp"

namespace {

using namespace tables_test;

// An arc to be written by write_arcs. The coordinates run x, y, x, y, so the vertex count is half
// the size of xy.
struct ArcDef {
  std::vector<double> xy;
  int32_t from, to;
};

// Fixture that builds a coverage piece by piece under cover. A test picks the parts it needs, in
// the order precision, arcs, polygons, attribute table, then runs cntvrt or a count routine and
// reads items back with values. Leaving a part out is how the failure cases are set up.
class FeatureCounts : public TablesTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because cover is built from its ws.
    TablesTest::SetUp();
    cover = ws + "/cov";
    fs::create_directories(cover);
  }

  // The TIC data file that gives the coverage its precision.
  void precision(int32_t p) {
    // Any p other than 1 gives the double precision file, number 1003.
    char tic[QXB_PATH_BUFFER];
    ASSERT_EQ(anameC(cover.c_str(), tic, p == 1 ? 3 : 1003), 0);
    std::ofstream(tic).put('\0');
  }

  void write_arcs(const std::vector<ArcDef> &arcs) {
    const int32_t keep = 1, kfile = 1;
    int32_t h = 0, st = 0;
    arccre_(&h, cover.data(), &keep, &kfile, &st, cover.size());
    // A failed ASSERT leaves only this helper, so the calling test carries on with no arcs
    // written.
    ASSERT_EQ(st, 0);
    for (const ArcDef &a : arcs) {
      std::vector<double> rec = grid_coverage::arc_record(a.xy, 0, 0);
      const int32_t nodes[2] = {a.from, a.to};
      // arc_record is given no nodes, so the from and to nodes are laid over bytes 4 to 11 of the
      // finished record.
      std::memcpy(reinterpret_cast<char *>(rec.data()) + 4, nodes, sizeof nodes);
      int32_t number = 0;
      arcwt_(&h, &number, rec.data());
    }
    arccls_(&h);
  }

  void write_polygons(const std::vector<std::vector<int32_t>> &lists) {
    const int32_t keep = 1, kfile = 1;
    int32_t h = 0, st = 0;
    palcre_(&h, cover.data(), &keep, &kfile, &st, cover.size());
    ASSERT_EQ(st, 0);
    for (const auto &list : lists) {
      std::vector<double> rec = grid_coverage::pal_record({0, 0, 1, 1}, list);
      int32_t number = 0;
      palwt_(&h, &number, rec.data());
      // Entries past the first block go in blocks of their own.
      const auto n = static_cast<int32_t>(list.size());
      // b is the 1-based number of the block's first entry, hence the b - 1 when the tail of the
      // list is cut out.
      for (int32_t b = QXF_PAL_BLOCK_TRIPLES + 1; b <= n; b += QXF_PAL_BLOCK_TRIPLES) {
        std::vector<double> block =
            grid_coverage::pal_record({0, 0, 1, 1}, {list.begin() + b - 1, list.end()});
        // The block was built from the tail alone, so the length of the whole list is put at byte
        // 32. Every block then carries the same total.
        std::memcpy(reinterpret_cast<char *>(block.data()) + 32, &n, 4);
        palwtm_(&h, &b, block.data());
      }
    }
    palcls_(&h);
  }

  // The class's attribute table with `records` records of standard items.
  void attribute_table(int32_t cls, int32_t records) {
    const int32_t templ = 0;
    int32_t ch = 0, st = 0;
    const char sub = ' ';
    tavcat_(&ch, cover.data(), &cls, &sub, &templ, &st, cover.size(), 1);
    ASSERT_EQ(st, 0);
    // The buffer is all zero bytes, so items of the standard records read as 0 until something
    // fills them.
    std::vector<char> rec(static_cast<std::size_t>(info(ch, 2)) + 8, '\0');
    for (int32_t r = 1; r <= records; ++r) {
      int32_t s = 0;
      tavput_(&ch, &r, rec.data(), &s);
      ASSERT_EQ(s, 0);
    }
    tavcls_(&ch);
  }

  int32_t cntvrt(int32_t cls) { return cntvrtC(cover.c_str(), &cls); }

  // One item's value in every record of the class's table.
  std::vector<int32_t> values(std::string_view table, std::string_view item) {
    std::vector<int32_t> r;
    Opened t = open(table, 1);
    // A table that won't open gives an empty list, as does an item that isn't found, so a
    // comparison with expected values fails instead of reading stray bytes.
    if (t.status != 0) return r;
    const Found f = lookup(t.channel, item);
    std::vector<char> buf(4100);
    for (int32_t n = 1; n <= t.count && f.kind > 0; ++n) {
      int32_t st = 0;
      tavget_(&t.channel, &n, buf.data(), &st);
      int32_t v = 0;
      // desc[0] is the item's 1-based start. The four bytes are taken as an integer whatever the
      // item's type, so the values mean something only for 4-byte integer items.
      std::memcpy(&v, buf.data() + f.desc[0] - 1, 4);
      r.push_back(v);
    }
    tavcls_(&t.channel);
    return r;
  }

  std::string cover;
};

// Three arcs of 2, 5 and 3 vertices.
const std::vector<ArcDef> kThreeArcs = {
    {{0, 0, 1, 1}, 1, 2},
    {{0, 0, 1, 0, 2, 0, 3, 0, 4, 0}, 2, 7},
    {{0, 0, 0, 1, 0, 2}, 3, 4},
};

TEST_F(FeatureCounts, ArcCountsAgreeWithTheFileSize) {
  precision(1);
  write_arcs(kThreeArcs);
  int32_t arcs = -1, segs = -1, node = -1, st = -1;
  cntarc_(cover.data(), &arcs, &segs, &node, &st, cover.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(arcs, 3);
  // An arc has one segment fewer than its vertices: 1 + 4 + 2 = 7. The highest node is also 7,
  // from the second arc's to node.
  EXPECT_EQ(segs, 7);
  EXPECT_EQ(node, 7);
  {
    const int32_t read = 1, kfile = 1;
    int32_t h = 0, s = 0, words = 0;
    arcopn_(&h, cover.data(), &read, &kfile, &s, cover.size());
    arcsiz_(&h, &words);
    arccls_(&h);
    EXPECT_EQ(words, 38);
  }
  // Reset so that values left by cntarc_ can't pass for results of the quick count.
  arcs = segs = -1;
  qkcnta_(cover.data(), &arcs, &segs, cover.size());
  EXPECT_EQ(arcs, 3);
  EXPECT_EQ(segs, 7);
}

TEST_F(FeatureCounts, DoublePrecisionArcsCountTheSame) {
  precision(2);
  write_arcs(kThreeArcs);
  int32_t arcs = 0, segs = 0, node = 0, st = -1;
  cntarc_(cover.data(), &arcs, &segs, &node, &st, cover.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(segs, 7);
  qkcnta_(cover.data(), &arcs, &segs, cover.size());
  EXPECT_EQ(segs, 7);
}

TEST_F(FeatureCounts, MissingArcsOrPrecisionGiveZeroCounts) {
  // The counts start at 9 so that a zero must have been written by the call.
  int32_t arcs = 9, segs = 9, node = 9, st = 0;
  qkcnta_(cover.data(), &arcs, &segs, cover.size());
  EXPECT_EQ(arcs, 0);
  EXPECT_EQ(segs, 0);
  cntarc_(cover.data(), &arcs, &segs, &node, &st, cover.size());
  EXPECT_NE(st, 0);
  write_arcs(kThreeArcs);  // no TIC file: no precision
  arcs = segs = node = 9;
  cntarc_(cover.data(), &arcs, &segs, &node, &st, cover.size());
  EXPECT_EQ(st, -1);
  EXPECT_EQ(arcs + segs + node, 0);
  arcs = segs = 9;
  qkcnta_(cover.data(), &arcs, &segs, cover.size());
  EXPECT_EQ(arcs + segs, 0);
}

TEST_F(FeatureCounts, LabelCountIsTheRecordCount) {
  precision(1);
  const int32_t keep = 1, kfile = 1;
  int32_t h = 0, st = 0;
  labcre_(&h, cover.data(), &keep, &kfile, &st, cover.size());
  ASSERT_EQ(st, 0);
  for (int32_t r = 1; r <= 4; ++r) {
    // Every label has the same contents, id included, so the expected 4 can only come from the
    // number of records and not from distinct ids.
    const std::array<double, 8> lab = {0, 1, 2, 3, 4, 5, 6, 7};  // id, second value, x, y, box
    labwtr_(&h, &r, lab.data());
  }
  labcls_(&h);
  int32_t labels = 0;
  cntlab_(cover.data(), &labels, &st, cover.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(labels, 4);
}

TEST_F(FeatureCounts, ArcVerticesAreStoredAndRecountedOnASecondRun) {
  precision(1);
  write_arcs(kThreeArcs);
  attribute_table(2, 3);
  ASSERT_EQ(cntvrt(2), 0);
  EXPECT_EQ(values("COV.AAT", "VERTICES"), (std::vector<int32_t>{2, 5, 3}));
  // Drops the first run's messages, so the list compared below is the second run's alone.
  qxb::testing::clear_messages();
  ASSERT_EQ(cntvrt(2), 0);
  EXPECT_EQ(qxb::testing::message_texts(),
            (std::vector<std::string>{"CNTVRT: Item VERTICES already exists. Reinitializing values."}));
  EXPECT_EQ(values("COV.AAT", "VERTICES"), (std::vector<int32_t>{2, 5, 3}));
  // Only the number of values is checked, since LENGTH is a floating point item and values reads
  // its bytes as an integer.
  EXPECT_EQ(values("COV.AAT", "LENGTH").size(), 3u);  // the standard items stay
}

TEST_F(FeatureCounts, PolygonCountsFollowTheirArcLists) {
  precision(1);
  // a: a closed loop of 5 vertices; b: an island ring of 4.
  write_arcs({{{0, 0, 4, 0, 4, 4, 0, 4, 0, 0}, 1, 1}, {{1, 1, 2, 1, 2, 2, 1, 1}, 2, 2}});
  std::vector<int32_t> long_list(10'005, 2);
  // Each polygon's VERTICES is the sum over its arcs, less one per arc, plus its islands, plus
  // one; a polygon of one arc loses one more. A negative entry counts like a positive one, and the
  // 0 that opens an island adds to ARCS but brings no vertices, so {1, 0, 2} has 3 ARCS.
  write_polygons({{-1}, {1, 0, 2}, long_list});
  attribute_table(3, 3);
  ASSERT_EQ(cntvrt(3), 0);
  EXPECT_EQ(values("COV.PAT", "ISLANDS"), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(values("COV.PAT", "ARCS"), (std::vector<int32_t>{1, 3, 10'005}));
  // 5 - 1 + 0 + 1 - 1; 9 - 2 + 1 + 1; 4 x 10,005 - 10,005 + 1.
  EXPECT_EQ(values("COV.PAT", "VERTICES"), (std::vector<int32_t>{4, 9, 30'016}));
}

TEST_F(FeatureCounts, APalEntryNamingNoArcEndsTheCountWithAStatus) {
  precision(1);
  write_arcs(kThreeArcs);
  // Record 1 uses one arc of 2 vertices: 2 - 1 + 0 + 1 - 1 = 1. Record 2 names arc 99 of three, so
  // it keeps the 0 from attribute_table, and the message gives the polygon's number, not the
  // arc's.
  write_polygons({{-1}, {2, 99}});
  attribute_table(3, 2);
  EXPECT_EQ(cntvrt(3), -1);
  EXPECT_EQ(qxb::testing::message_texts().back(),
            "CNTVRT: Unable to read the ARC record of feature 2");
  EXPECT_EQ(values("COV.PAT", "VERTICES"), (std::vector<int32_t>{1, 0}));  // record 2 not written
  int32_t labels = 0, st = 0;
  cntlab_(cover.data(), &labels, &st, cover.size());  // every handle was given back
  for (int k = 0; k < 70; ++k) {
    const int32_t read = 1, kfile = 1;
    int32_t h = 0;
    arcopn_(&h, cover.data(), &read, &kfile, &st, cover.size());
    ASSERT_EQ(st, 0) << k;
    arccls_(&h);
  }
}

TEST_F(FeatureCounts, AnEmptyTableGetsItsItemsAndNothingElse) {
  precision(1);
  write_arcs(kThreeArcs);
  attribute_table(2, 0);
  ASSERT_EQ(cntvrt(2), 0);
  Opened t = open("COV.AAT", 1);
  EXPECT_EQ(t.count, 0);
  // The item is added even though there is no record to fill.
  EXPECT_EQ(lookup(t.channel, "VERTICES").kind, 1);
  tavcls_(&t.channel);
}

TEST_F(FeatureCounts, OtherClassesAndMissingCoveragesAreRefused) {
  EXPECT_EQ(cntvrt(5), -1);
  // The class is refused without a message, although cover isn't a coverage yet either. With class
  // 2 the same empty directory does bring the message, so a bare directory doesn't count as a
  // coverage.
  EXPECT_TRUE(qxb::testing::messages().empty());
  EXPECT_NE(cntvrt(2), 0);
  EXPECT_EQ(qxb::testing::message_texts().back(),
            "CNTVRT: Input coverage " + cover + " does not exist");
}

}  // namespace
