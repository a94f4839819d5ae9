// The one-coverage host routines: lines, label points, centroids and
// annotation texts written and read without feature handles, checked
// against the feature-file routines in both precisions; the tics and BND
// that the close writes; what files that cannot be made do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "featurefiles/ann.hpp"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "support/files.hpp"
#include "tabledb/attables/attables_fixture.hpp"

namespace onecov_test {
namespace {

using namespace attables_test;
namespace ann = qxf::ff::ann;

using Box = std::array<double, 4>;

// Drives the host routines that work on one current coverage without handles, and checks the
// results through the handle-based routines and the other way round. covcre_ or covopn_ sets the
// coverage, the put and get routines open a file at its first use, and covcls_ closes the files
// and writes the BND and, where needed, the tics. The current coverage, its handles and the
// annotation subclass are shared state, so a case has to close before its files are inspected.
// Expected coordinates pass through in_precision, since a single-precision coverage rounds them.
struct Tic {
  double x = 0, y = 0;
  // The padding makes the record 24 bytes with no unset tail, as the whole struct is handed over
  // by address.
  int32_t id = 0, pad = 0;
};
// Passed by address to the label routines, so the order of the fields is the record's layout. The
// two leading integers fill eight bytes and the doubles follow without a gap.
struct Lab {
  int32_t id = 0, second = 0;
  double x = 0, y = 0;
  double box[4] = {0, 0, 0, 0};
};
struct Line {
  int32_t id;
  std::vector<double> xy;
};

// Gives the value a coverage of that precision returns. In precision 1 a number such as 0.1 comes
// back rounded to float, and an exact comparison with the double would fail.
double in_precision(double v, int32_t precision) {
  return precision == 1 ? static_cast<double>(static_cast<float>(v)) : v;
}

class OneCoverageTest : public AttablesTest {
 protected:
  // A coverage of the precision with an empty TIC table (or with the tics).
  std::string coverage(const std::string &name, int32_t precision,
                       const std::vector<Tic> &tics = {}) {
    const std::string c = ws + "/" + name;
    fs::create_directories(c);
    const int32_t h = ticcreC(c.c_str(), precision, 1, 0);
    // Handles of an opened file are above 200 in these families, and the same test guards the read
    // loops below.
    EXPECT_GT(h, 200);
    for (const Tic &t : tics) {
      int32_t recno = 0;
      EXPECT_EQ(ticwtC(h, &recno, &t), 0);
    }
    ticclsC(h);
    return c;
  }
  static int32_t open(const std::string &c) {
    int32_t st = 0;
    covopn_(c.data(), &st, c.size());
    return st;
  }
  // The status starts at 1 so that a call that does not set it fails the check.
  static void create(const std::string &c) {
    int32_t st = 1;
    covcre_(c.data(), &st, c.size());
    EXPECT_EQ(st, 0);
  }
  static void close(const std::string &c) { covcls_(c.data(), c.size()); }
  static void subclass(std::string_view s) { covcla_(s.data(), s.size()); }
  // Code 1 gives the handle of the ARC file, 2 that of the LAB file and 5 that of the annotation.
  // Code 4 gives 1 after covcre_ and 2 after covopn_.
  static int32_t info(int32_t code) { return covinf_(&code); }

  std::vector<Tic> tics_of(const std::string &c) {
    std::vector<Tic> out;
    const int32_t h = ticopnC(c.c_str(), 1, 1);
    Tic t;
    int32_t recno = 0;
    while (h > 200 && ticrdC(h, &recno, &t) == 0) out.push_back(t);
    ticclsC(h);
    return out;
  }
  Box bnd(const std::string &c) {
    Box b{};
    boxgetC(c.c_str(), b.data());
    return b;
  }
  // Every ARC record through the ARC family: id and pairs.
  std::vector<Line> arcs_of(const std::string &c) {
    std::vector<Line> out;
    const int32_t h = arcopnC(c.c_str(), 1, 1);
    EXPECT_GT(h, 200);
    std::vector<double> rec(3 + 2 * 5000);
    int32_t recno = 0;
    while (arcrdC(h, &recno, rec.data()) == 0) {
      int32_t w[6];
      std::memcpy(w, rec.data(), sizeof w);
      EXPECT_EQ(w[1] | w[2] | w[3] | w[4], 0) << "nodes and polygons 0";
      out.push_back({w[0], std::vector<double>(rec.begin() + 3, rec.begin() + 3 + 2 * w[5])});
    }
    arcclsC(h);
    return out;
  }
  std::vector<Lab> labels_of(const std::string &c) {
    std::vector<Lab> out;
    const int32_t h = labopnC(c.c_str(), 1, 1);
    Lab l;
    int32_t recno = 0;
    while (h > 200 && labrdC(h, &recno, &l) == 0) out.push_back(l);
    labclsC(h);
    return out;
  }
};

// The steps are exact in binary, but the callers add 0.1 to the start, so the values do get
// rounded in single precision.
std::vector<double> line_of(int32_t n, double start) {
  std::vector<double> xy;
  for (int32_t k = 0; k < n; ++k) {
    xy.push_back(start + k * 0.25);
    xy.push_back(start - k * 0.125);
  }
  return xy;
}

TEST_F(OneCoverageTest, LinesPointsAndTextsGoInAndOutInEitherPrecision) {
  for (const int32_t precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string c = coverage("p" + std::to_string(precision), precision);
    create(c);
    EXPECT_EQ(info(4), 1);
    // Lines of 3, 500, 501 and 1,000 vertices: 1, 1, 2 and 3 records.
    std::vector<Line> written;
    const std::vector<int32_t> lengths{3, 500, 501, 1000, 0};
    for (size_t i = 0; i < lengths.size(); ++i) {
      const int32_t id = int32_t(i) + 10, n = lengths[i];
      const std::vector<double> xy = line_of(n, 100.0 * double(i) + 0.1);
      putlin_(&id, &n, xy.data());
      // Works out the expected records. A line is cut at 500 vertices and the next piece repeats
      // the last vertex: 501 gives 500 and 2, and 1,000 gives 500, 500 and 2, because the third
      // piece starts at index 998. The line of 0 vertices gives no record, so the total is 1 + 1 +
      // 2 + 3 = 7.
      for (int32_t first = 0; first < n;) {
        const int32_t count = std::min(n - first, 500);
        written.push_back({id, std::vector<double>(xy.begin() + 2 * first,
                                                   xy.begin() + 2 * (first + count))});
        if (first + count >= n) break;
        first += count - 1;
      }
    }
    EXPECT_EQ(written.size(), 7u);
    // Label points: four placeholders and one with its own box.
    const double pts[5][2] = {{1, 2}, {-5, 7}, {3.5, -1}, {8, 8}, {2, 3}};
    for (int32_t k = 0; k < 4; ++k) putpnt_(&k, pts[k]);
    const int32_t id = 77, second = 5;
    const double b1 = 0.5, b2 = 0.75;
    // The last two arguments are in reverse order: b2 is passed first and is found in box[1],
    // while b1 is found in box[0].
    putlab_(&id, &second, pts[4], &b2, &b1);
    // Annotation of a subclass.
    subclass("roads");
    const int32_t tid = 3, tlen = 5, n = 2, w4 = 9, w2 = 4;
    const double x[2] = {0, 10}, y[2] = {0, 10}, angle = 45, height = 2;
    const float w3 = 1.5f;
    puttxt_(&tid, &tlen, "Route", &n, x, y, &w4, &angle, &height, &w3, &w2, 5);
    EXPECT_GT(info(5), 200);
    close(c);

    // What the feature-file routines see.
    const std::vector<Line> arcs = arcs_of(c);
    ASSERT_EQ(arcs.size(), written.size());
    for (size_t i = 0; i < arcs.size(); ++i) {
      EXPECT_EQ(arcs[i].id, written[i].id);
      ASSERT_EQ(arcs[i].xy.size(), written[i].xy.size()) << i;
      for (size_t k = 0; k < arcs[i].xy.size(); ++k)
        ASSERT_EQ(arcs[i].xy[k], in_precision(written[i].xy[k], precision));
    }
    // Index 998 is the x of the 500th vertex, 2 * 499.
    EXPECT_EQ(arcs[3].xy.front(), arcs[2].xy[998]) << "501 vertices share vertex 500";
    const std::vector<Lab> labels = labels_of(c);
    ASSERT_EQ(labels.size(), 5u);
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(labels[k].id, k);
      EXPECT_EQ(labels[k].second, 0);
      const double bx[4] = {pts[k][0], pts[k][1], pts[k][0], pts[k][1]};
      for (int j = 0; j < 4; ++j) EXPECT_EQ(labels[k].box[j], bx[j]) << "the box (x, y, x, y)";
    }
    EXPECT_EQ(labels[4].second, 5);
    EXPECT_EQ(labels[4].box[0], 0.5);
    EXPECT_EQ(labels[4].box[1], 0.75);
    // The box of every vertex and point, as BND and as four tics 1, 4, 2, 3.
    Box box{9.999e35, 9.999e35, -9.999e35, -9.999e35};
    const auto widen = [&](double px, double py) {
      box = {std::min(box[0], px), std::min(box[1], py), std::max(box[2], px),
             std::max(box[3], py)};
    };
    for (const Line &l : written)
      for (size_t k = 0; k < l.xy.size(); k += 2) widen(l.xy[k], l.xy[k + 1]);
    for (const auto &p : pts) widen(p[0], p[1]);
    const Box got = bnd(c);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(got[j], in_precision(box[j], precision));
    const std::vector<Tic> tics = tics_of(c);
    ASSERT_EQ(tics.size(), 4u);
    // Tic 1 is the lower right corner, 4 the upper right, 2 the lower left and 3 the upper left,
    // in the order they are stored.
    const int32_t ids[4] = {1, 4, 2, 3};
    const double tx[4] = {box[2], box[2], box[0], box[0]}, ty[4] = {box[1], box[3], box[1], box[3]};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(tics[k].id, ids[k]);
      EXPECT_EQ(tics[k].x, in_precision(tx[k], precision));
      EXPECT_EQ(tics[k].y, in_precision(ty[k], precision));
    }

    // Read back through the host routines.
    ASSERT_EQ(open(c), 0);
    EXPECT_EQ(info(4), 2);
    std::vector<double> xy(2 * 520);
    // The reading returns records and not the lines as they were put: the pieces of a long line
    // come back separately, with the same id.
    for (const Line &l : written) {
      int32_t lid = 0, count = 0, st = 5;
      getlin_(&lid, &count, xy.data(), &st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(lid, l.id);
      ASSERT_EQ(size_t(2 * count), l.xy.size());
      EXPECT_EQ(xy[2 * count - 1], in_precision(l.xy.back(), precision));
    }
    int32_t lid = 0, count = 0, st = 0;
    getlin_(&lid, &count, xy.data(), &st);
    EXPECT_NE(st, 0) << "end of the arcs";
    for (int32_t k = 0; k < 5; ++k) {
      int32_t pid = -1;
      double p[2];
      getpnt_(&pid, p, &st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(pid, k < 4 ? k : 77);
      EXPECT_EQ(p[0], pts[k][0]);
    }
    double p[2];
    int32_t pid = 0;
    getpnt_(&pid, p, &st);
    EXPECT_NE(st, 0);
    subclass("roads");
    char text[12];
    int32_t gid = 0, glen = 0, gn = 0, g4 = 0, g2 = 0;
    double gx[520], gy[520], ga = 0, gh = 0;
    float g3 = 0;
    // The text is filled with blanks up to the length of the buffer, while glen gives the 5
    // characters that were stored.
    gettxt_(&gid, &glen, text, &gn, gx, gy, &g4, &ga, &gh, &g3, &g2, &st, sizeof text);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(std::string(text, sizeof text), "Route       ");
    EXPECT_EQ(gid, 3);
    EXPECT_EQ(glen, 5);
    // The first point is stored twice, so the two points given come back as three and the last one
    // is at index 2.
    EXPECT_EQ(gn, 3);
    EXPECT_EQ(gx[0], 0.0);
    EXPECT_EQ(gx[2], 10.0);
    EXPECT_EQ(g4, 9);
    EXPECT_EQ(g2, 4);
    EXPECT_EQ(g3, 1.5f);
    EXPECT_EQ(gh, 2.0);
    // The angle is returned in radians although puttxt_ was given 45 degrees.
    EXPECT_NEAR(ga, 3.1415926535898 / 4, 1e-12);
    close(c);
    EXPECT_EQ(tics_of(c).size(), 4u) << "four tics are present: none added";
  }
}

// The limit of 500 vertices applies to what putlin_ writes. getlin_ hands over a longer record in
// one piece, so the caller's arrays must have room for it.
TEST_F(OneCoverageTest, LongArcsOfOtherWritersAreReadWhole) {
  const std::string c = coverage("long", 2);
  const int32_t h = arccreC(c.c_str(), 1, 1);
  for (const int32_t n : {1200, 2, 0, 700}) {
    std::vector<double> rec(3 + 2 * size_t(n));
    const int32_t head[6] = {n, 0, 0, 0, 0, n};
    std::memcpy(rec.data(), head, sizeof head);
    for (int32_t k = 0; k < 2 * n; ++k) rec[3 + size_t(k)] = k;
    int32_t recno = 0;
    arcwtC(h, &recno, rec.data());
  }
  int32_t two = 2, st = 0;
  arcdlr_(&h, &two, &st);  // a gap where record 2 was
  arcclsC(h);
  ASSERT_EQ(open(c), 0);
  std::vector<double> xy(2 * 1200);
  // The deleted record is passed over without a failed status, and an arc of 0 vertices is still
  // returned as a record.
  for (const int32_t n : {1200, 0, 700}) {
    int32_t id = -1, count = -1;
    getlin_(&id, &count, xy.data(), &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(id, n);
    EXPECT_EQ(count, n);
    // Skipped for 0 vertices, where the unsigned index 2 * 0 - 1 would wrap around to a huge
    // number.
    if (n > 0) {
      EXPECT_EQ(xy[2 * size_t(n) - 1], 2 * n - 1);
    }
  }
  int32_t id = 0, count = 0;
  getlin_(&id, &count, xy.data(), &st);
  EXPECT_EQ(st, -1);
  close(c);
}

TEST_F(OneCoverageTest, TicsAreWrittenOnlyWhenFewerThanFourAreThere) {
  const Box box{0, 0, 10, 20};
  struct Case {
    const char *name;
    std::vector<Tic> tics;
    size_t after;
  };
  // The box tics are written from the table's first record on, so fewer
  // than four tics become the four box tics.
  const Case cases[] = {{"two", {{1, 1, 7}, {2, 2, 8}}, 4},
                        {"four", {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, 4}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const std::string c = coverage(k.name, 2, k.tics);
    // The BND has to be there before the open, because the tics added at the close are the corners
    // of this box; nothing else is written in between.
    EXPECT_EQ(boxsetC(c.c_str(), const_cast<double *>(box.data())), 0);
    ASSERT_EQ(open(c), 0);
    close(c);
    const std::vector<Tic> tics = tics_of(c);
    ASSERT_EQ(tics.size(), k.after);
    if (k.tics.size() < 4) {
      EXPECT_EQ(tics[0].id, 1);
      EXPECT_EQ(tics[0].x, 10.0);
      EXPECT_EQ(tics[3].id, 3);
      EXPECT_EQ(tics[3].y, 20.0);
    } else {
      EXPECT_EQ(tics[3].id, 4);
      EXPECT_EQ(tics[3].x, 4.0) << "four tics stay as they were";
    }
    EXPECT_EQ(bnd(c), box);
  }
  // Nothing written: the empty box and no tics.
  const std::string empty = coverage("empty", 2);
  create(empty);
  close(empty);
  EXPECT_EQ(tics_of(empty).size(), 0u);
  // With nothing written, the inverted starting box reaches the BND unchanged.
  EXPECT_EQ(bnd(empty), (Box{9.999e35, 9.999e35, -9.999e35, -9.999e35}));
  // covsetqtics_ says the tics are there.
  create(empty);
  // A point gives the coverage a real box, so the close would add four tics; the flag set below is
  // what prevents it.
  const double pt[2] = {1, 1};
  const int32_t id = 1, yes = -1;
  putpnt_(&id, pt);
  covsetqtics_(&yes);
  close(empty);
  EXPECT_EQ(tics_of(empty).size(), 0u);
  EXPECT_EQ(open(ws + "/missing"), -1);
}

TEST_F(OneCoverageTest, FilesThatCannotBeMadeSilenceTheirFamily) {
  const std::string c = ws + "/nowhere/cov";
  // Succeeds although the directory does not exist, since the files are not created before their
  // first use.
  create(c);
  qxb::testing::clear_messages();
  const int32_t id = 1, n = 2;
  const double xy[4] = {0, 0, 1, 1};
  putlin_(&id, &n, xy);
  EXPECT_EQ(info(1), -1);
  // The first failure leaves -1 as the handle, and this second call then returns without trying
  // again, which is why the list below has a single PUTLIN message.
  putlin_(&id, &n, xy);
  int32_t st = 99, got = 0, count = 0;
  double out[4];
  getlin_(&got, &count, out, &st);
  EXPECT_EQ(st, 99) << "a -1 handle leaves the status";
  // After covcre_ a reading routine also creates its file at first use, so the failure is reported
  // as a create.
  getpnt_(&got, out, &st);
  EXPECT_EQ(info(2), -1);
  subclass("towns");
  char text[8];
  int32_t tl = 0, w4 = 0, w2 = 0;
  double x[520], y[520], a = 0, h = 0;
  float w3 = 0;
  gettxt_(&got, &tl, text, &count, x, y, &w4, &a, &h, &w3, &w2, &st, sizeof text);
  EXPECT_EQ(st, -1);
  gettxt_(&got, &tl, text, &count, x, y, &w4, &a, &h, &w3, &w2, &st, sizeof text);
  // Unlike getlin_, gettxt_ sets -1 again on a silenced file, and still adds no second message.
  EXPECT_EQ(st, -1);
  EXPECT_EQ(qxb::testing::message_texts(),
            (std::vector<std::string>{"PUTLIN: Cannot create ARC for " + c,
                                      "GETPNT: Cannot create LAB for " + c,
                                      "GETTXT: Cannot create TXT for towns of " + c}));
  qxb::testing::clear_messages();
  const int32_t bad = 6;
  EXPECT_EQ(covinf_(&bad), 0);
  EXPECT_EQ(qxb::testing::message_texts(),
            std::vector<std::string>{"Illegal KVAL code (COVINF)."});
  EXPECT_EQ(qxb::testing::messages().back().severity, 5);
}

TEST_F(OneCoverageTest, ClosedFilesAreNotUsedAgainUntilTheNextOpen) {
  const std::string c = coverage("closed", 2);
  create(c);
  const int32_t id = 4, n = 2;
  const double xy[4] = {0, 0, 1, 1};
  putlin_(&id, &n, xy);
  const int32_t handle = info(1);
  close(c);
  EXPECT_EQ(info(1), handle) << "the stale handle";
  // Another caller takes the freed handle; the host's next write must not
  // reach that file.
  const std::string other = coverage("other", 2);
  const int32_t h = arccreC(other.c_str(), 1, 1);
  // The test depends on the freed number being handed out again; with a different handle the stray
  // write below could not show up in this file.
  EXPECT_EQ(h, handle);
  putlin_(&id, &n, xy);
  EXPECT_EQ(arcrecC(h), 0);
  arcclsC(h);
  close(c);  // closes nothing twice
  EXPECT_EQ(arcs_of(c).size(), 1u);
}

TEST_F(OneCoverageTest, CentroidsGiveTheirFirstLabelsId) {
  const std::string c = coverage("cnt", 2);
  const int32_t lh = labcreC(c.c_str(), 1, 1);
  const Lab l{42, 0, 5, 5, {1, 0, 0, 0}};
  int32_t recno = 0;
  labwtC(lh, &recno, &l);
  labclsC(lh);
  const int32_t ch = cntcreC(c.c_str(), 1, 1);
  // The labels are record numbers in the LAB file and m says how many there are. Label 1 leads to
  // the record with id 42, and label 99 has no record.
  struct Cnt {
    double x, y;
    int32_t m, labels[2];
  };
  const Cnt with{2.5, 3.5, 1, {1, 0}}, without{9, 9, 0, {0, 0}}, missing{7, 7, 1, {99, 0}};
  for (const Cnt *k : {&with, &without, &missing}) {
    int32_t r = 0;
    cntwtC(ch, &r, const_cast<Cnt *>(k));
  }
  cntclsC(ch);
  int32_t id = -1, st = 5;
  double xy[2] = {-1, -1};
  create(c);
  getcnt_(&id, xy, &st);
  EXPECT_EQ(st, -9) << "no centroids after covcre_";
  // Opening replaces the state left by covcre_, after which the centroids can be read.
  ASSERT_EQ(open(c), 0);
  getcnt_(&id, xy, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(id, 42);
  EXPECT_EQ(xy[0], 2.5);
  EXPECT_EQ(xy[1], 3.5);
  // A centroid without labels is a success that gives id 0 and zero coordinates, not the 9, 9
  // stored for it.
  getcnt_(&id, xy, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(xy[0], 0.0);
  // Set to a value that no record holds, so an id written during the failed label read would be
  // seen.
  id = 123;
  getcnt_(&id, xy, &st);
  EXPECT_NE(st, 0) << "label 99 cannot be read";
  EXPECT_EQ(id, 123) << "no stale id";
  getcnt_(&id, xy, &st);
  EXPECT_EQ(st, -1) << "end of the centroids";
  close(c);
}

// Six texts are put and three are stored. A last argument of 0, a text of blanks and a count of 0
// points each leave nothing behind.
TEST_F(OneCoverageTest, TextsStoreTheirPointsAsTheHostGaveThem) {
  const std::string c = coverage("txt", 2);
  create(c);
  subclass("names");
  const float w3 = 0;
  const int32_t w4 = 0, one = 1, id = 1;
  const auto put = [&](int32_t w2, std::string_view text, int32_t n, const double *x,
                       const double *y, double angle, double height) {
    const int32_t len = static_cast<int32_t>(text.size());
    puttxt_(&id, &len, text.data(), &n, x, y, &w4, &angle, &height, &w3, &w2, text.size());
  };
  const double x1[1] = {3}, y1[1] = {4};
  put(1, "Hello", 1, x1, y1, 90, 2);
  put(1, "Flat", 1, x1, y1, 0, 2);
  put(0, "Skipped", 1, x1, y1, 0, 2);
  put(1, "     ", 1, x1, y1, 0, 2);
  put(1, "None", 0, x1, y1, 0, 2);
  std::vector<double> xs(600), ys(600);
  for (size_t k = 0; k < 600; ++k) xs[k] = ys[k] = double(k);
  put(1, "Many", 600, xs.data(), ys.data(), 0, 1);
  const int32_t h = info(5);
  subclass("names");
  EXPECT_EQ(info(5), h) << "the same subclass keeps the file open";
  subclass("other");
  EXPECT_EQ(info(5), 0);
  subclass("names");
  auto rec = std::make_unique<ann::Record>();
  close(c);
  std::vector<std::vector<double>> lines;
  int32_t ah = 0, st = 0;
  const int32_t read = 1;
  annopn_(&ah, c.data(), "names", &read, &one, &st, c.size(), 5);
  ASSERT_EQ(st, 0);
  int32_t recno = 0;
  // The comma lets the status of this read, and not of the one before, decide whether the record
  // is used.
  while (annrd_(&ah, &recno, rec.get(), &st), st == 0) {
    lines.emplace_back(rec->line, rec->line + 2 * rec->head.points);
    EXPECT_EQ(rec->head.codes[0], 1);
    EXPECT_EQ(rec->head.pieces, 0);
    EXPECT_EQ(rec->head.extra_count, 0);
  }
  anncls_(&ah);
  ASSERT_EQ(lines.size(), 3u);
  // The divisor is 180 / pi rounded to single precision. The exact comparison needs the same one,
  // and the check against pi / 2 further down allows 1e-6 because of it.
  const double a = 90 / 57.295780181884766;
  // One point at a nonzero angle gives three pairs: the point twice and an end 10 units away along
  // the angle. At angle 0 the end is left out, as the next line shows.
  EXPECT_EQ(lines[0], (std::vector<double>{3, 4, 3, 4, 3 + std::cos(a) * 10, 4 + std::sin(a) * 10}));
  EXPECT_EQ(lines[1], (std::vector<double>{3, 4, 3, 4}));
  // The 600 points are cut to 500, and the doubled first point makes 501 pairs, so the last one is
  // the point with the value 499.
  ASSERT_EQ(lines[2].size(), 2 * 501u);
  EXPECT_EQ(lines[2][0], 0.0);
  EXPECT_EQ(lines[2][2 * 500], 499.0);
  // The angle of the first text, read back, is close to pi / 2.
  ASSERT_EQ(open(c), 0);
  subclass("names");
  char text[8];
  int32_t gid = 0, tl = 0, n = 0, g4 = 0, g2 = 0;
  double x[520], y[520], ga = 0, gh = 0;
  float g3 = 0;
  gettxt_(&gid, &tl, text, &n, x, y, &g4, &ga, &gh, &g3, &g2, &st, sizeof text);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(ga, 3.1415926535898 / 2, 1e-6);
  close(c);
}

// The angle of gettxt_ by quadrant: from the first point to the last.
TEST_F(OneCoverageTest, AnglesRunFromZeroToTwoPi) {
  const std::string c = coverage("angles", 2);
  const double pi = 3.1415926535898;
  struct Case {
    double dx, dy, angle;
  };
  // The angle runs counterclockwise in radians: straight down is 2 pi - pi / 2 = 3 pi / 2, and
  // (-1, -1) is 2 pi - 3 pi / 4 = 5 pi / 4. Coinciding points have no direction and give 0.
  const Case cases[] = {{1, 0, 0},          {0, 1, pi / 2},         {-1, 0, pi},
                        {0, -1, 2 * 3.1415926535898 - pi / 2}, {-1, -1, 2 * pi - (pi - pi / 4)},
                        {0, 0, 0}};
  create(c);
  subclass("q");
  const int32_t id = 1, len = 1, n = 2, w4 = 0, w2 = 1;
  // The same angle of 0 is passed for every text, so the differing angles read back must come from
  // the stored points.
  const double angle = 0, height = 1;
  const float w3 = 0;
  for (const Case &k : cases) {
    const double x[2] = {0, k.dx}, y[2] = {0, k.dy};
    puttxt_(&id, &len, "A", &n, x, y, &w4, &angle, &height, &w3, &w2, 1);
  }
  close(c);
  ASSERT_EQ(open(c), 0);
  subclass("q");
  for (const Case &k : cases) {
    char text[1];
    int32_t gid = 0, tl = 0, gn = 0, g4 = 0, g2 = 0, st = 0;
    // Starts at -1, outside the range of results, so an angle that was not set cannot pass for the
    // expected 0.
    double x[520], y[520], ga = -1, gh = 0;
    float g3 = 0;
    gettxt_(&gid, &tl, text, &gn, x, y, &g4, &ga, &gh, &g3, &g2, &st, 1);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(ga, k.angle, 1e-12) << k.dx << " " << k.dy;
  }
  close(c);
}

}  // namespace
}  // namespace onecov_test
