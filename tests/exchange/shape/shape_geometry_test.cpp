// Shapefile geometry: the piece rules for long parts, the ring rules when
// putting polygons, points and multipoints as LAB records, record lengths,
// record numbering while writing, null shapes and damaged record heads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxbase/testing.hpp"
#include "shape_support.hpp"
#include "support/qxtest.hpp"

namespace {

using namespace shptest;

// Most tests write a file through the routines under test, close it and read it back through a
// fresh unit. Records those routines are not meant to produce, such as damaged heads, are laid
// down word by word with raw_shapefile instead.
class ShapeGeometry : public ShapeTest {
 protected:
  // Writes one shape per entry (each a list of parts) and closes the file.
  void write_lines(const std::string &path, int32_t type,
                   const std::vector<std::vector<Points>> &shapes) {
    // The ASSERT_ macros return from the function they stand in, so this helper must return void,
    // and a failure here ends the helper but not the test that called it.
    int32_t st = 0;
    const int32_t u = create(path, type, &st);
    ASSERT_EQ(st, 0);
    for (const auto &parts : shapes) {
      // Part numbers start again at 1 for each shape. The number is a variable because put can
      // change it, as the polygon tests show.
      int32_t part = 0;
      for (const Points &p : parts) {
        ++part;
        ASSERT_EQ(put(u, type, part, arc(p)), 0);
      }
      ASSERT_EQ(write(u), 0);
    }
    shpcls_(&u);
  }
};

// The points of a part, joined again from its pieces (shared end points
// once).
Points joined(const std::vector<Piece> &ps, std::size_t from, std::size_t to) {
  // Each piece after the first repeats the end point of the one before, so its first point is
  // skipped: pieces of 500, 500 and 2 points give 500 + 499 + 1 = 1000. Pieces after the first
  // must therefore hold at least one point.
  Points out;
  for (std::size_t i = from; i < to; ++i) {
    const Points &p = ps[i].pts;
    out.insert(out.end(), p.begin() + (i > from ? 1 : 0), p.end());
  }
  return out;
}

// A polyline piece holds at most 500 points and the next one begins with its last point, so k
// pieces hold k - 1 points more than the part. A part of 501 points reads as 500 + 2, and 1498
// still fits three full pieces, as 1500 - 2 = 1498.
TEST_F(ShapeGeometry, LongPolylinePartsReadAsPiecesSharingTheirEndPoints) {
  struct Case {
    int points;
    std::vector<std::size_t> sizes;
  };
  const std::vector<Case> cases = {
      {2, {2}},          {500, {500}},          {501, {500, 2}},
      {999, {500, 500}}, {1000, {500, 500, 2}}, {1498, {500, 500, 500}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.points);
    // The long part once as the only part and once after a short one.
    const std::string path = tmp / ("l" + std::to_string(c.points) + ".shp");
    // The short part starts far from the long one, so a piece taken from the wrong part would show
    // in the points compared.
    const Points longp = line(c.points), shortp = line(3, 1000, 1000);
    write_lines(path, 3, {{longp}, {shortp, longp}});
    const Opened o = open(path);
    ASSERT_EQ(o.status, 0);
    for (int32_t rec = 1; rec <= 2; ++rec) {
      const Seek s = seek(o.unit, rec);
      ASSERT_EQ(s.status, 0);
      // Record 2 begins with the piece of the short part, so the pieces of the long part start one
      // place later there.
      const std::size_t lead = rec == 2 ? 1 : 0;
      ASSERT_EQ(s.count, static_cast<int32_t>(c.sizes.size() + lead));
      const auto ps = pieces(o.unit, s.count);
      ASSERT_EQ(ps.size(), c.sizes.size() + lead);
      for (std::size_t i = 0; i < ps.size(); ++i) {
        // The count runs through the whole record and does not start again with a part: in record
        // 2, the 1000-point case gives 1 for the short part and 2, 3, 4 for the long one.
        EXPECT_EQ(ps[i].count, static_cast<int32_t>(i + 1))
            << "polyline pieces count without a sign";
        EXPECT_EQ(ps[i].user, rec);
        EXPECT_EQ(ps[i].right, 0);
      }
      if (lead) { EXPECT_EQ(ps[0].pts, shortp); }
      for (std::size_t i = 0; i < c.sizes.size(); ++i)
        EXPECT_EQ(ps[lead + i].pts.size(), c.sizes[i]);
      EXPECT_EQ(joined(ps, lead, ps.size()), longp);
    }
    shpcls_(&o.unit);
  }
}

// The first piece of a ring holds at most 499 points and later ones 500, the shared point
// included. With 998 points, 499 remain after the first piece; the second repeats one point and
// takes those 499, which fills it, and a third piece repeats the end point alone. With 997, 498
// remain, the second piece has 499 points and the ring ends there.
TEST_F(ShapeGeometry, LongPolygonRingsReadAsPiecesWithNegativeContinuations) {
  struct Case {
    int points;
    std::vector<int32_t> counts;
    std::vector<std::size_t> sizes;
  };
  // A remainder of exactly 499 points after a piece ends the ring with a
  // piece of one point: the rule as it stands.
  const std::vector<Case> cases = {{4, {1}, {4}},
                                   {499, {1}, {499}},
                                   {500, {1, -2}, {499, 2}},
                                   {997, {1, -2}, {499, 499}},
                                   {998, {1, -2, -3}, {499, 500, 1}},
                                   {1200, {1, -2, -3}, {499, 500, 203}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.points);
    const std::string path = tmp / ("p" + std::to_string(c.points) + ".shp");
    const Points outer = ring(c.points), hole = {{1, 1}, {2, 1}, {2, 2}, {1, 1}};
    write_lines(path, 5, {{outer, hole}});
    const Opened o = open(path);
    const Seek s = seek(o.unit, 1);
    ASSERT_EQ(s.status, 0);
    ASSERT_EQ(s.count, static_cast<int32_t>(c.counts.size() + 1));
    const auto ps = pieces(o.unit, s.count);
    ASSERT_EQ(ps.size(), c.counts.size() + 1);
    // The size of a count numbers the piece within the record and a negative sign marks a
    // continuation of the same ring. The 1200-point ring gives 1, -2, -3 and its hole then gives
    // 4, positive again.
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      EXPECT_EQ(ps[i].count, c.counts[i]);
      EXPECT_EQ(ps[i].pts.size(), c.sizes[i]);
      EXPECT_EQ(ps[i].right, 1) << "a polygon piece names its record as the polygon on the right";
    }
    EXPECT_EQ(joined(ps, 0, c.counts.size()), outer);
    EXPECT_EQ(ps.back().count, static_cast<int32_t>(c.counts.size() + 1))
        << "the hole starts a new ring";
    EXPECT_EQ(ps.back().pts, hole);
    shpcls_(&o.unit);
  }
}

TEST_F(ShapeGeometry, APolygonRecordWithAnEmptyLastPartDropsIt) {
  const std::string path = tmp / "empty_last.shp";
  const Points sq = {{0, 0}, {0, 1}, {1, 1}, {0, 0}};
  // The second part starts at 4, which is also the number of points, so it is empty. A start equal
  // to the point count is accepted, while one beyond it makes the record unreadable, as the
  // damaged heads below show.
  raw_shapefile(path, 5, {lines_record(5, {0, 4}, sq)});
  const Opened o = open(path);
  const Seek s = seek(o.unit, 1);
  ASSERT_EQ(s.status, 0);
  EXPECT_EQ(s.count, 1);
  const auto ps = pieces(o.unit, 1);
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].pts, sq);
}

TEST_F(ShapeGeometry, PolygonPutsStoreASharedVertexOnceAndDropAnOpenRing) {
  const std::string path = tmp / "rings.shp";
  int32_t st = 0;
  const int32_t u = create(path, 5, &st);
  // Ring 1 from two arcs sharing (1, 1), then ring 2 closed.
  int32_t part = 1;
  EXPECT_EQ(put(u, 5, part, arc({{0, 0}, {0, 1}, {1, 1}})), 0);
  // The same part number continues the ring. This arc begins where the last one ended, so 3 + 3
  // points are stored as 5, and its end at (0, 0) closes the ring.
  EXPECT_EQ(put(u, 5, part, arc({{1, 1}, {1, 0}, {0, 0}})), 0);
  part = 2;
  EXPECT_EQ(put(u, 5, part, arc({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.2}})), 0);
  EXPECT_EQ(part, 2);
  ASSERT_EQ(write(u), 0);
  // Ring 1 left open when ring 2 starts: ring 1 goes, ring 2 becomes 1.
  part = 1;
  EXPECT_EQ(put(u, 5, part, arc({{5, 5}, {5, 6}, {6, 6}})), 0);
  part = 2;
  EXPECT_EQ(put(u, 5, part, arc({{7, 7}, {7, 8}, {8, 8}, {7, 7}})), 0);
  // The put changes the caller's variable to the number the ring really got. A caller that adds
  // more arcs to this ring has to go on with that number, not with the 2 it asked for.
  EXPECT_EQ(part, 1);
  ASSERT_EQ(write(u), 0);
  shpcls_(&u);

  const Opened o = open(path);
  Seek s = seek(o.unit, 1);
  ASSERT_EQ(s.count, 2);
  auto ps = pieces(o.unit, 2);
  EXPECT_EQ(ps[0].pts, (Points{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}));
  EXPECT_EQ(ps[1].count, 2);
  EXPECT_EQ(s.box[0], 0);
  EXPECT_EQ(s.box[3], 1);
  s = seek(o.unit, 2);
  ASSERT_EQ(s.count, 1);
  ps = pieces(o.unit, 1);
  EXPECT_EQ(ps[0].pts, (Points{{7, 7}, {7, 8}, {8, 8}, {7, 7}}));
  EXPECT_EQ(s.box[0], 7) << "the record box holds only the points written";
  EXPECT_EQ(o.extent[0], 0);
  EXPECT_EQ(o.extent[2], 8) << "the file's extent counts every point put";
}

TEST_F(ShapeGeometry, PointsAndMultipointsReadAsLabRecords) {
  int32_t st = 0, part = 0;
  const std::string pts = tmp / "pts.shp", multi = tmp / "multi.shp";
  int32_t u = create(pts, 1, &st);
  EXPECT_EQ(put(u, 1, part, lab(3.5, -2.25)), 0);
  EXPECT_EQ(write(u), 0);
  shpcls_(&u);
  u = create(multi, 8, &st);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(put(u, 8, part, lab(i, 10 * i)), 0);
  EXPECT_EQ(write(u), 0);
  shpcls_(&u);

  // A point record is 14 words: word 0 is set to the record number on reading, x is in words 2 and
  // 3, y in 4 and 5, and four doubles fill words 6 to 13. The -1 fill makes a word left unwritten
  // show in the comparison.
  std::vector<int32_t> w(14, -1);
  Opened o = open(pts);
  Seek s = seek(o.unit, 1);
  ASSERT_EQ(s.status, 0);
  EXPECT_EQ(s.count, 1);
  EXPECT_EQ(std::vector<double>(s.box, s.box + 4), (std::vector<double>{3.5, -2.25, 3.5, -2.25}));
  int32_t type = 0, count = 0;
  shpgetgeo_(&o.unit, &type, &count, w.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(count, 1);
  const std::vector<int32_t> want = lab(3.5, -2.25);
  std::vector<int32_t> expected = want;
  expected[0] = 1;
  const double rest[4] = {1.0, 1.0, 0.0, 0.0};
  std::memcpy(expected.data() + 6, rest, sizeof rest);
  EXPECT_EQ(w, expected);
  shpcls_(&o.unit);

  o = open(multi);
  s = seek(o.unit, 1);
  EXPECT_EQ(s.count, 3);
  for (int32_t k = 1; k <= 3; ++k) {
    // The unit remembers its place in the record, so repeated calls with the same arguments hand
    // out successive points, with count giving the number of the point.
    shp8getgeo_(&o.unit, &count, w.data(), &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(count, k);
    double x, y;
    std::memcpy(&x, w.data() + 2, 8);
    std::memcpy(&y, w.data() + 4, 8);
    EXPECT_EQ(x, k);
    EXPECT_EQ(y, 10 * k);
  }
  shp1getgeo_(&o.unit, &count, w.data(), &st);
  EXPECT_EQ(st, -2) << "a per-type reader on a record of another type";
  // The record lengths the layout gives: 22 words for 3 points, 5 for a point.
  int32_t ch = 0, code = 0, second = 0, len = 0, one = 1, constant = 2;
  vopen_(&ch, multi.data(), &code, &one, &constant, &second, &st, multi.size());
  vrdr3_(&ch, &one, &len, &st);
  // The head of a multipoint takes 10 words (type, four doubles for the box, point count) and a
  // point takes 4, so 10 + 3 * 4 = 22.
  EXPECT_EQ(len, 22);
  vclose_(&ch);
  vopen_(&ch, pts.data(), &code, &one, &constant, &second, &st, pts.size());
  vrdr3_(&ch, &one, &len, &st);
  // One word for the type and two doubles of two words each: 1 + 4 = 5. A point record stores no
  // box.
  EXPECT_EQ(len, 5);
  vclose_(&ch);
}

TEST_F(ShapeGeometry, ReadingPastTheLastPieceFailsAndLeavesTheRecord) {
  const std::string path = tmp / "l.shp";
  write_lines(path, 3, {{line(3)}});
  const Opened o = open(path);
  const Seek s = seek(o.unit, 1);
  ASSERT_EQ(s.count, 1);
  ASSERT_EQ(pieces(o.unit, 1).size(), 1u);
  // The fill of 42 shows whether the failed read touched the caller's buffer.
  std::vector<int32_t> w(kArcWords, 42);
  int32_t type = 0, count = 0, st = 0;
  shpgetgeo_(&o.unit, &type, &count, w.data(), &st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(w, std::vector<int32_t>(kArcWords, 42));
}

TEST_F(ShapeGeometry, WritesWithoutSeekingAppendAndSeekChoosesTheRecordWritten) {
  const std::string path = tmp / "w.shp";
  int32_t st = 0, part = 0;
  const int32_t u = create(path, 1, &st);
  for (int i = 1; i <= 3; ++i) {
    put(u, 1, part, lab(i, i));
    ASSERT_EQ(write(u), 0);
  }
  int32_t n = 0;
  shpcnt_(&u, &n);
  EXPECT_EQ(n, 3);
  // Seeking the next record of a new file: -2, but the number is set.
  Seek s = seek(u, 0);
  EXPECT_EQ(s.status, 0) << "record 1 exists";
  EXPECT_EQ(s.record, 1);
  s = seek(u, 4);
  EXPECT_EQ(s.status, -2);
  EXPECT_EQ(s.record, 4);
  // The failed seek still chose record 4, so this shape is meant for it. It stays pending in the
  // unit until a write or the next seek.
  put(u, 1, part, lab(4, 4));
  // The next seek writes the pending shape first.
  s = seek(u, 2);
  EXPECT_EQ(s.status, 0);
  put(u, 1, part, lab(20, 20));
  ASSERT_EQ(write(u), 0);
  shpcls_(&u);

  const Opened o = open(path);
  std::vector<int32_t> w(14);
  // Record 2 was replaced in place by the shape put after seeking it, and record 4 was written by
  // that seek.
  const std::vector<double> want = {1, 20, 3, 4};
  for (int32_t r = 1; r <= 4; ++r) {
    s = seek(o.unit, r);
    ASSERT_EQ(s.status, 0);
    int32_t type = 0, count = 0;
    shpgetgeo_(&o.unit, &type, &count, w.data(), &st);
    double x;
    std::memcpy(&x, w.data() + 2, 8);
    EXPECT_EQ(x, want[std::size_t(r - 1)]) << r;
  }
  EXPECT_EQ(o.extent[2], 20);
}

TEST_F(ShapeGeometry, AShapePutAfterReadingARecordStartsAfresh) {
  const std::string path = tmp / "re.shp";
  write_lines(path, 3, {{line(3), line(4, 5, 5), line(2, 9, 9)}});
  const Opened o = open(path, 2);
  ASSERT_EQ(seek(o.unit, 1).count, 3);
  int32_t part = 0;
  // Reading left the unit with three parts of record 1. The put has to discard them, and the write
  // then replaces record 1, the record last sought.
  ASSERT_EQ(put(o.unit, 3, part, arc(line(2, -1, -1))), 0);
  ASSERT_EQ(write(o.unit), 0);
  const Seek s = seek(o.unit, 1);
  ASSERT_EQ(s.status, 0);
  ASSERT_EQ(s.count, 1) << "one part, not the three read before";
  EXPECT_EQ(pieces(o.unit, 1)[0].pts, line(2, -1, -1));
  EXPECT_EQ(std::vector<double>(s.box, s.box + 4), (std::vector<double>{-1, -1, 0, -0.5}));
}

TEST_F(ShapeGeometry, RingNumbersSkippedBecomeEmptyRings) {
  const std::string path = tmp / "skip.shp";
  int32_t st = 0;
  const int32_t u = create(path, 5, &st);
  const Points a = {{0, 0}, {0, 1}, {1, 1}, {0, 0}}, b = {{5, 5}, {5, 6}, {6, 6}, {5, 5}};
  int32_t r = 1;
  put(u, 5, r, arc(a));
  // Ring 2 is never put. Its start equals that of ring 3, giving starts 0, 4, 4, so it reads as a
  // piece without points. Unlike an empty last part, an empty one in the middle is kept, which
  // preserves the numbers of the rings after it.
  r = 3;
  put(u, 5, r, arc(b));
  ASSERT_EQ(write(u), 0);
  shpcls_(&u);
  const Opened o = open(path);
  const Seek s = seek(o.unit, 1);
  ASSERT_EQ(s.status, 0) << "part starts stay in order";
  const auto ps = pieces(o.unit, s.count);
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_EQ(ps[0].pts, a);
  EXPECT_TRUE(ps[1].pts.empty());
  EXPECT_EQ(ps[2].pts, b);
}

TEST_F(ShapeGeometry, ANullShapeSeeksWithCountZeroAndAnEmptyBox) {
  const std::string path = tmp / "null.shp";
  // The second record is the single word 0, the type of a null shape.
  raw_shapefile(path, 3, {lines_record(3, {0}, line(2)), {0}});
  const Opened o = open(path);
  Seek s = seek(o.unit, 1);
  ASSERT_EQ(s.count, 1);
  s = seek(o.unit, 0);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.record, 2);
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(std::vector<double>(s.box, s.box + 4),
            (std::vector<double>{kEmpty, kEmpty, -kEmpty, -kEmpty}));
  std::vector<int32_t> w(kArcWords);
  int32_t type = 0, count = 0, st = 0;
  shpgetgeo_(&o.unit, &type, &count, w.data(), &st);
  // The seek succeeded, yet there is no geometry to read. Callers must look at the count before
  // asking for a piece.
  EXPECT_EQ(st, -4);
  s = seek(o.unit, 0);
  EXPECT_EQ(s.status, -2) << "past the last record";
}

TEST_F(ShapeGeometry, InconsistentRecordHeadsAreUnreadable) {
  const Points two = line(2);
  std::vector<int32_t> shortened = lines_record(3, {0}, two);
  // Dropping one word leaves half of the last y, so the record is 19 words long where its head
  // calls for 20.
  shortened.pop_back();
  std::vector<int32_t> huge_n = lines_record(3, {0}, two);
  // Word 10 is the point count. At 4 words a point this claims 2^32 words, which would wrap to 0
  // in 32-bit arithmetic, so a length check has to avoid that overflow.
  huge_n[10] = 0x40000000;
  std::vector<int32_t> negative_p = lines_record(3, {0}, two);
  negative_p[9] = -1;
  std::vector<int32_t> multi(10 + 8, 0);
  multi[0] = 8;
  multi[9] = 3;  // three points claimed, two present
  const struct {
    const char *what;
    int32_t type;
    std::vector<int32_t> record;
  } cases[] = {
      {"part starts decreasing", 3, lines_record(3, {0, 2, 1}, line(3))},
      {"first part start negative", 3, lines_record(3, {-1}, two)},
      {"part start beyond N", 5, lines_record(5, {0, 3}, two)},
      {"record shorter than its points", 3, shortened},
      {"point count beyond the record", 3, huge_n},
      {"negative part count", 3, negative_p},
      {"multipoint shorter than its points", 8, multi},
      {"point record of three words", 1, {1, 0, 0}},
      {"record of no words", 3, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = tmp / "bad.shp";
    raw_shapefile(path, c.type, {c.record});
    const Opened o = open(path);
    // The open succeeds because the damage lies in a record, and it is the seek to that record
    // that reports it.
    ASSERT_EQ(o.status, 0);
    Seek s = seek(o.unit, 1);
    EXPECT_EQ(s.status, -4);
    EXPECT_EQ(s.count, 0) << "count untouched";
    std::vector<int32_t> w(kArcWords, 42);
    int32_t type = 0, count = 0, st = 0;
    shpgetgeo_(&o.unit, &type, &count, w.data(), &st);
    EXPECT_NE(st, 0);
    EXPECT_EQ(w[0], 42);
    shpcls_(&o.unit);
  }
}

TEST_F(ShapeGeometry, MisuseGivesTheStatusesOfEachRoutine) {
  const std::string path = tmp / "m.shp";
  int32_t st = 0, part = 1;
  const int32_t u = create(path, 3, &st);
  // The test relies on create having returned a unit other than 2, so that unit 2 is not open.
  const int32_t free_unit = 2, bad = 7;
  qxb::testing::clear_messages();
  EXPECT_EQ(put(u, 5, part, arc(line(2))), -2);
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().text, "Shape types do not match.");
  EXPECT_EQ(qxb::testing::messages().back().severity, 4);
  EXPECT_EQ(put(free_unit, 3, part, arc(line(2))), -3);
  EXPECT_EQ(put(bad, 3, part, arc(line(2))), -3);
  // The refused put of type 5 left nothing pending in the unit.
  EXPECT_EQ(write(u), -1) << "nothing put";
  EXPECT_EQ(write(free_unit), -3);
  // A unit that is not open gives -1 from a seek but -3 from put, write and shpgetgeo_, so the
  // codes have to be read per routine.
  EXPECT_EQ(seek(free_unit, 1).status, -1);
  std::vector<int32_t> w(kArcWords);
  int32_t type = 0, count = 0;
  shpgetgeo_(&free_unit, &type, &count, w.data(), &st);
  EXPECT_EQ(st, -3);
  shp5wrtgeo_(&u, &st);
  EXPECT_EQ(st, -2);
  shpcls_(&u);
  // A read-only unit cannot write: the failure is reported, not hidden.
  write_lines(tmp / "ro.shp", 3, {{line(2)}});
  const Opened o = open(tmp / "ro.shp", 1);
  part = 1;
  // A put gathers the shape in memory and succeeds even here; the read-only file is met at the
  // write.
  EXPECT_EQ(put(o.unit, 3, part, arc(line(3))), 0);
  EXPECT_EQ(write(o.unit), -5);
}

// The vertex count says how many words are copied from the caller's
// record: a count no ARC routine hands out is refused before anything is
// read (the records here hold two vertices, so reading by the count would
// run past them), and the shape put before it is written unchanged.
TEST_F(ShapeGeometry, AnArcRecordCountOutOfRangeIsRefusedWithoutReadingIt) {
  // An arc record has 6 head words and 4 words a vertex, and its length must fit an int32_t. The
  // limit is 536870910, giving 2147483646 words; one vertex more would give 2147483650 and
  // overflow.
  const int32_t longest = (INT32_MAX - 6) / 4;
  int k = 0;
  for (const int32_t type : {3, 5}) {
    for (const int32_t n : {-1, INT32_MIN, longest + 1, INT32_MAX}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " count " << n);
      const std::string path = tmp / ("c" + std::to_string(type) + "_" + std::to_string(++k) + ".shp");
      int32_t st = 0;
      const int32_t u = create(path, type, &st);
      ASSERT_EQ(st, 0);
      int32_t part = 1;
      // In the type 5 runs this is an open ring. It is still written, because an open ring is
      // dropped when the next ring starts and not by the write.
      ASSERT_EQ(put(u, type, part, arc(line(3))), 0);
      std::vector<int32_t> lying = arc(line(2));
      // Word 5 of an arc record is the vertex count; the rest of the record stays valid.
      lying[5] = n;
      part = 2;
      EXPECT_EQ(put(u, type, part, lying), -5);
      // The refusal comes before ring 2 is started. Otherwise the open ring 1 would be dropped and
      // the part number changed to 1.
      EXPECT_EQ(part, 2);
      EXPECT_EQ(write(u), 0);
      shpcls_(&u);
      const Opened o = open(path);
      ASSERT_EQ(o.status, 0);
      const Seek s = seek(o.unit, 1);
      ASSERT_EQ(s.status, 0);
      const auto ps = pieces(o.unit, s.count);
      ASSERT_EQ(ps.size(), 1u);
      EXPECT_EQ(ps[0].pts, line(3));
      shpcls_(&o.unit);
    }
  }
}

}  // namespace
