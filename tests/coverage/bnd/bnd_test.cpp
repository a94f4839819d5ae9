// The BND file in both forms, the extents taken from feature-class files,
// the thinning of the tics, and what damaged bytes and failing writes do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "featurefiles/ann.hpp"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "support/files.hpp"
#include "tabledb/attables/attables_fixture.hpp"

namespace bnd_test {
namespace {

using namespace attables_test;

const double kMissingBnd = 9.999999680285692e37;
const double kMissingExtent = 8.999999970144369e27;

struct Tic {
  double x = 0, y = 0;
  int32_t id = 0, pad = 0;
};

class BndTest : public AttablesTest {
 protected:
  using Box = std::array<double, 4>;
  Box get(const std::string &c, int32_t *status = nullptr) {
    Box b{};
    const int32_t st = boxgetC(c.c_str(), b.data());
    if (status != nullptr) *status = st;
    return b;
  }
  int32_t set(const std::string &c, Box b) { return boxsetC(c.c_str(), b.data()); }
  // A coverage with a TIC table holding the tics (and an item NAME (C 4)).
  std::string with_tics(const std::string &name, const std::vector<Tic> &tics, int32_t precision = 1,
                        bool named = false) {
    const std::string c = make_cover(name, precision);
    int32_t h = ticcreC(c.c_str(), precision, 1, 0);
    EXPECT_GT(h, 200);
    if (named) {
      int32_t kind = 1;
      EXPECT_EQ(add(ticval_(&h, &kind), "NAME", 2, 4), 0);
      ticclsC(h);
      h = ticopnC(c.c_str(), 2, 1);
    }
    for (const Tic &t : tics) {
      int32_t recno = 0;
      EXPECT_EQ(ticwtC(h, &recno, &t), 0);
      if (named) {
        char bytes[4];
        std::snprintf(bytes, sizeof bytes, "%03d", t.id);
        int32_t st = 0;
        ticputa_(&h, &recno, bytes, &st);
        EXPECT_EQ(st, 0);
      }
    }
    ticclsC(h);
    return c;
  }
  std::vector<Tic> tics_of(const std::string &c, std::vector<std::string> *names = nullptr) {
    std::vector<Tic> out;
    const int32_t h = ticopnC(c.c_str(), 1, 1);
    EXPECT_GT(h, 200);
    Tic t;
    int32_t recno = 0;
    while (ticrdC(h, &recno, &t) == 0) {
      out.push_back(t);
      if (names != nullptr) {
        char bytes[4] = {};
        int32_t st = 0;
        ticgeta_(&h, &recno, bytes, &st);
        names->emplace_back(bytes, 3);
      }
    }
    ticclsC(h);
    return out;
  }
};

TEST_F(BndTest, BoxesGoInAndOutInEitherPrecision) {
  const std::string single = make_cover("s", 1);
  const std::string dbl = make_cover("d", 2);
  int32_t st = 0;
  EXPECT_EQ(get(single, &st), (Box{kMissingBnd, kMissingBnd, -kMissingBnd, -kMissingBnd}));
  EXPECT_NE(st, 0);
  Box b{0.1, 0.2, 1234567.3, 7.7};
  EXPECT_EQ(set(single, b), 0);
  EXPECT_EQ(get(single, &st), (Box{double(0.1f), double(0.2f), double(1234567.3f), double(7.7f)}));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(qxtest::read_file(file_of_cover(single, 7)).size(), 16u);
  const Box before = b;
  EXPECT_EQ(set(dbl, b), 0);
  EXPECT_EQ(b, before) << "the caller's box is unchanged";
  EXPECT_EQ(get(dbl), b);
  EXPECT_EQ(qxtest::read_file(file_of_cover(dbl, 1007)).size(), 32u);
  EXPECT_EQ(set(ws + "/none", b), -1);
  // Both forms: the 16-byte one is read.
  fs::copy_file(file_of_cover(single, 7), file_of_cover(dbl, 7));
  EXPECT_EQ(get(dbl)[0], double(0.1f));
  // A file without its record: status 0 and the missing-BND box.
  qxtest::write_file(file_of_cover(single, 7), "");
  EXPECT_EQ(get(single, &st)[2], -kMissingBnd);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(boxcpyC(dbl.c_str(), single.c_str()), 0);
  EXPECT_EQ(boxcpyC((ws + "/none").c_str(), single.c_str()), -1);
  EXPECT_EQ(boxcpyC(dbl.c_str(), (ws + "/none").c_str()), -2);
}

TEST_F(BndTest, AFailingWriteLeavesTheOldBox) {
  const std::string c = make_cover("c", 2);
  ASSERT_EQ(set(c, {1, 2, 3, 4}), 0);
  for (const char *routine : {"icreat_", "iwrite_", "irenam_"}) {
    SCOPED_TRACE(routine);
    qxb::testing::fail_call(routine, 1, -7);
    EXPECT_NE(set(c, {5, 6, 7, 8}), 0);
    qxb::testing::clear_faults();
    EXPECT_EQ(get(c), (Box{1, 2, 3, 4}));
  }
  // Nothing is left beside the BND file.
  size_t files = 0;
  for (const auto &e : fs::directory_iterator(c)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);  // the TIC and BND files
}

TEST_F(BndTest, RandomBytesInEitherFormGiveAStatusOrTheMissingBox) {
  std::mt19937 random(7);
  const std::string c = make_cover("c", 1);
  for (int round = 0; round < 200; ++round) {
    for (const int32_t code : {7, 1007}) fs::remove(file_of_cover(c, code));
    const int32_t code = round % 2 == 0 ? 7 : 1007;
    std::string bytes(random() % 70, '\0');
    for (char &b : bytes) b = static_cast<char>(random());
    qxtest::write_file(file_of_cover(c, code), bytes);
    int32_t st = 0;
    const Box b = get(c, &st);
    EXPECT_EQ(st, 0);
    const size_t need = code == 7 ? 16 : 32;
    if (bytes.size() < need) {
      EXPECT_EQ(b[0], kMissingBnd);
    }
  }
}

TEST_F(BndTest, BestExtentComesFromBndThenTicsThenAnnotation) {
  const std::string c = with_tics("c", {{0, 0, 1}, {10, 5, 2}});
  double empty[4];
  boxempC(empty);
  ASSERT_EQ(boxsetC(c.c_str(), empty), 0);
  Box b{};
  EXPECT_EQ(bndgetC(c.c_str(), b.data()), 0);
  EXPECT_EQ(b, (Box{0, 0, 10, 5}));
  ASSERT_EQ(set(c, {1, 1, 2, 2}), 0);
  EXPECT_EQ(bndgetC(c.c_str(), b.data()), 0);
  EXPECT_EQ(b, (Box{1, 1, 2, 2}));
  const std::string bare = make_cover("bare");
  EXPECT_EQ(bndgetC(bare.c_str(), b.data()), -1);
  EXPECT_EQ(b, (Box{kMissingExtent, kMissingExtent, -kMissingExtent, -kMissingExtent}));
  // A NaN bound is no extent.
  ASSERT_EQ(set(bare, {std::nan(""), 0, 1, 1}), 0);
  EXPECT_EQ(bndgetC(bare.c_str(), b.data()), -1);
}

TEST_F(BndTest, ExtentsOfArcsLabelsPolygonsAndAnnotation) {
  const std::string c = make_cover("c");
  Box b{};
  EXPECT_NE(boxarcC(c.c_str(), b.data()), 0) << "no ARC file";
  int32_t h = arccreC(c.c_str(), 1, 1);
  struct Arc {
    int32_t id, from, to, left, right, n;
    double xy[6];
  };
  for (const Arc &a : {Arc{1, 1, 2, 0, 0, 3, {0, 0, 5, -2, 3, 1}}, Arc{2, 2, 3, 0, 0, 2, {-1, 4, 0, 0}}}) {
    int32_t recno = 0;
    Arc copy = a;
    arcwtC(h, &recno, &copy);
  }
  arcclsC(h);
  EXPECT_EQ(boxarcC(c.c_str(), b.data()), 0);
  EXPECT_EQ(b, (Box{-1, -2, 5, 4}));
  EXPECT_EQ(boxcovC(c.c_str(), b.data()), 0) << "no PAL: the arcs";
  EXPECT_EQ(b, (Box{-1, -2, 5, 4}));

  h = labcreC(c.c_str(), 1, 1);
  struct Lab {
    int32_t id, second;
    double x, y, box[4];
  } lab{1, 0, 9, 9, {1, 0, 0, 0}};
  int32_t recno = 0;
  labwtC(h, &recno, &lab);
  labclsC(h);
  EXPECT_EQ(boxlbC(c.c_str(), b.data()), 0);
  EXPECT_EQ(b, (Box{9, 9, 9, 9}));
  EXPECT_EQ(boxcovC(c.c_str(), b.data()), 0);
  EXPECT_EQ(b, (Box{-1, -2, 9, 9}));
  const std::string bare = make_cover("bare");
  EXPECT_EQ(boxcovC(bare.c_str(), b.data()), -1);
  const int32_t one = 1;
  EXPECT_EQ(boxpolC(bare.c_str(), &one, b.data()), -1);

  auto rec = std::make_unique<qxf::ff::ann::Record>();
  std::memset(rec.get(), 0, sizeof *rec);
  rec->head.points = 2;
  rec->head.height = 1;
  rec->line[0] = 3;
  rec->line[1] = 4;
  rec->line[2] = 7;
  rec->line[3] = -1;
  int32_t a = 0, st = 0;
  const int32_t keep = 1, kfile = 1;
  anncre_(&a, c.data(), "towns", &keep, &kfile, &st, c.size(), 5);
  ASSERT_EQ(st, 0);
  annwt_(&a, &recno, rec.get());
  anncls_(&a);
  EXPECT_EQ(boxannC(c.c_str(), "towns", b.data()), 0);
  EXPECT_EQ(b, (Box{3, -1, 7, 4}));
  EXPECT_EQ(boxannC(c.c_str(), "*", b.data()), 0);
  EXPECT_EQ(b, (Box{3, -1, 7, 4}));
  qxb::testing::clear_messages();
  EXPECT_NE(boxannC(c.c_str(), "roads", b.data()), 0);
  EXPECT_EQ(qxb::testing::message_texts().back(),
            "Cannot open " + c + " ANNO subclass roads file.");
  EXPECT_EQ(bndgetC(bare.c_str(), b.data()), -1);
}

// boxarc_ takes the arcs as they lie in the file; its box must be, bit for
// bit, the union of what boxfd2_ gives each arc as arcrd_ returns it: in
// both precisions, with empty and one-vertex arcs, arcs of every length
// around the blocks of the vector pass, zeros of both signs, NaNs (first
// or later), infinities and the smallest numbers.
TEST_F(BndTest, TheExtentOfTheArcsIsTheUnionOfTheirBoxesBitForBit) {
  std::mt19937 rng(11);
  const double specials[] = {0.0, -0.0, std::nan(""), INFINITY, -INFINITY, 4.9e-324, -1e-45,
                             1e30, -1e30, 3.5, -3.5};
  // Pools: every kind of value; zeros of both signs among positive values
  // (the minima are zeros) or among negative ones (the maxima are).
  int pool = 0;
  auto value = [&](int pick) {
    const double zero = rng() % 2 ? 0.0 : -0.0;
    if (pool == 1) return rng() % 4 == 0 ? zero : 1.0 + rng() % 7;
    if (pool == 2) return rng() % 4 == 0 ? zero : -1.0 - rng() % 7;
    if (pick < 3) return specials[rng() % std::size(specials)];
    return std::uniform_real_distribution<double>(-1000, 1000)(rng);
  };
  for (int32_t precision : {1, 2}) {
    for (int round = 0; round < 30; ++round) {
      pool = round < 12 ? 0 : round % 3;
      SCOPED_TRACE(::testing::Message() << "precision " << precision << ", round " << round);
      const std::string c = make_cover("arcs" + std::to_string(precision) + "_" + std::to_string(round), precision);
      const int32_t h = arccreC(c.c_str(), 1, 1);
      ASSERT_GT(h, 200);
      const int arcs = 1 + static_cast<int>(rng() % 40);
      for (int a = 0; a < arcs; ++a) {
        const int32_t lengths[] = {0, 1, 2, 3, 5, 8, 9, 16, 17, 33, 64, 65, 300};
        // The zero pools in long arcs, whose zeros fall in many lanes.
        const int32_t n = pool == 0 ? lengths[rng() % std::size(lengths)] : 64 + static_cast<int32_t>(rng() % 200);
        std::vector<int32_t> rec(6 + 4 * static_cast<std::size_t>(n));
        rec[0] = a + 1;
        rec[5] = n;
        // Round 0 has no special values; later rounds more of them.
        const int odds = round == 0 ? 100 : 3 + round;
        for (int32_t k = 0; k < 2 * n; ++k) {
          const double v = value(static_cast<int>(rng() % static_cast<unsigned>(odds)));
          std::memcpy(rec.data() + 6 + 2 * k, &v, sizeof v);
        }
        int32_t recno = 0;
        arcwtC(h, &recno, rec.data());
      }
      arcclsC(h);
      // The union of the arcs' boxes as arcrd_ and boxfd2_ give them.
      Box want{};
      boxempC(want.data());
      const int32_t r = arcopnC(c.c_str(), 1, 1);
      std::vector<int32_t> rec(6 + 4 * 300);
      int32_t recno = 0;
      while (arcrdC(r, &recno, rec.data()) == 0) {
        if (rec[5] < 1) continue;
        double b[4];
        boxfd2C(reinterpret_cast<const double *>(rec.data() + 6), rec[5], b);
        boxmaxC(b, want.data());
      }
      arcclsC(r);
      Box got{};
      ASSERT_EQ(boxarcC(c.c_str(), got.data()), 0);
      EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof got), 0)
          << got[0] << " " << got[1] << " " << got[2] << " " << got[3] << " vs " << want[0] << " "
          << want[1] << " " << want[2] << " " << want[3];
    }
  }
}

TEST_F(BndTest, TicThinningKeepsTheTicsNearTheBoxWithTheirItems) {
  std::vector<Tic> grid;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) grid.push_back({i * 10.0, j * 10.0, i * 10 + j});
  for (const int32_t precision : {1, 2}) {
    SCOPED_TRACE(precision);
    const std::string c = with_tics("g" + std::to_string(precision), grid, precision, true);
    ASSERT_EQ(set(c, {30, 30, 60, 60}), 0);
    boxticC(c.c_str());
    std::vector<std::string> names;
    const auto kept = tics_of(c, &names);
    ASSERT_EQ(kept.size(), 16u);
    for (size_t k = 0; k < kept.size(); ++k) {
      EXPECT_TRUE(kept[k].x >= 30 && kept[k].x <= 60 && kept[k].y >= 30 && kept[k].y <= 60);
      char want[4];
      std::snprintf(want, sizeof want, "%03d", kept[k].id);
      EXPECT_EQ(names[k], want);
    }
    EXPECT_EQ(exists(upper("g" + std::to_string(precision)) + ".TIC_TMP"), 0);
    EXPECT_EQ(ticexiC(c.c_str()), 1);
  }
}

TEST_F(BndTest, TicsStayWhenThereIsNoValidBoxOrTheyCannotBeReplaced) {
  const std::vector<Tic> tics = {{0, 0, 1}, {100, 100, 2}, {50, 50, 3}, {1, 99, 4}, {99, 1, 5}};
  const std::string c = with_tics("c", tics);
  boxticC(c.c_str());
  EXPECT_EQ(tics_of(c).size(), 5u) << "no BND file";
  double empty[4];
  boxempC(empty);
  ASSERT_EQ(boxsetC(c.c_str(), empty), 0);
  boxticC(c.c_str());
  EXPECT_EQ(tics_of(c).size(), 5u) << "the empty box of a new coverage";
  ASSERT_EQ(set(c, {49, 49, 51, 51}), 0);
  // The thinned file cannot be renamed over the coverage's.
  qxb::testing::fail_call("irenam_", 1, -7, 1000);
  boxticC(c.c_str());
  qxb::testing::clear_faults();
  EXPECT_EQ(tics_of(c).size(), 5u);
  EXPECT_EQ(ticexiC(c.c_str()), 1);
  EXPECT_EQ(exists("C.TIC_TMP"), 0);
  EXPECT_EQ(qxb::testing::messages().back().tag, "BOXTIC");
  boxticC(c.c_str());
  // The one inside (50, 50) and the nearest three others: (0, 0) and
  // (100, 100) are equally far; the fifth tic takes the later of their two
  // slots, the one (0, 0) went to first.
  std::vector<int32_t> ids;
  for (const Tic &t : tics_of(c)) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4, 5}));
}

}  // namespace
}  // namespace bnd_test
