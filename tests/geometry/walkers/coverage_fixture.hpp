// Shared fixture of the polygon-walker and dissolve tests: a coverage
// written with the ARC and PAL writers from arcs (vertices, left and right
// polygon) and polygons (signed arc lists, 0 before each island ring),
// opened for reading, with an attribute table of one value per polygon and
// the output files of a dissolve.
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "grid_coverage.hpp"
#include "qxbase/bits.h"
#include "qxbase/byteorder.h"
#include "qxbase/memory.h"
#include "qxbase/names.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/geometry.h"
#include "qxfeat/palrec.h"
#include "tabledb/tables/tables_fixture.hpp"

namespace walkers_test {

using namespace tables_test;

// The vertices lie flat in xy as x, y pairs, so n vertices take 2n values. An arc's number is its
// index in the vector given to write_coverage plus one, and a negative number in a polygon's list
// means that arc walked backwards.
struct ArcDef {
  std::vector<double> xy;
  int32_t left, right;
};

// The output of one dissolve, read back.
struct Region {
  // All three members come from the same record number r: polys and arcs from the two output files
  // of the dissolve, box from its memory file.
  std::vector<int32_t> polys;
  std::vector<int32_t> arcs;
  std::array<double, 4> box{};
};

class CoverageTest : public TablesTest {
 protected:
  void TearDown() override {
    // A handle of 0 means nothing was opened, so a test that never calls write_coverage closes
    // nothing here.
    if (arcs_h > 0) arccls_(&arcs_h);
    if (pals_h > 0) palcls_(&pals_h);
    TablesTest::TearDown();
  }

  // Writes the coverage (double precision); polygons[k] is polygon k + 1.
  void write_coverage(const std::vector<ArcDef> &arcs,
                      const std::vector<std::vector<int32_t>> &polygons) {
    if (arcs_h > 0) arccls_(&arcs_h);
    if (pals_h > 0) palcls_(&pals_h);
    // Each call gets its own numbered directory, so a second coverage in one test does not land on
    // the files of the first.
    cover = tmp / ("cov" + std::to_string(++covers));
    std::filesystem::create_directories(cover);
    char tic[QXB_PATH_BUFFER];
    ASSERT_EQ(anameC(cover.c_str(), tic, 1003), 0);
    std::ofstream(tic).put('\0');
    const int32_t keep = 1, kfile = 1;
    int32_t h = 0, st = 0;
    arccre_(&h, cover.data(), &keep, &kfile, &st, cover.size());
    ASSERT_EQ(st, 0);
    for (const ArcDef &a : arcs) {
      std::vector<double> rec = grid_coverage::arc_record(a.xy, a.left, a.right);
      int32_t number = 0;
      arcwt_(&h, &number, rec.data());
    }
    arccls_(&h);
    palcre_(&h, cover.data(), &keep, &kfile, &st, cover.size());
    ASSERT_EQ(st, 0);
    for (const auto &list : polygons) {
      // The box is xmin, ymin, xmax, ymax and starts inside out so that the first vertex replaces
      // all four values. Arcs (0,0)-(1,0) and (1,0)-(1,1) give 0, 0, 1, 1. A list without a usable
      // arc keeps the inverted box.
      std::array<double, 4> box = {1e30, 1e30, -1e30, -1e30};
      for (int32_t a : list) {
        // Ring separators and numbers beyond the last arc have no vertices to add. They are
        // skipped for the box only; the record below still gets the list unchanged.
        if (a == 0 || static_cast<std::size_t>(std::abs(a)) > arcs.size()) continue;
        const ArcDef &d = arcs[static_cast<std::size_t>(std::abs(a) - 1)];
        for (std::size_t k = 0; k + 1 < d.xy.size(); k += 2) {
          box[0] = std::min(box[0], d.xy[k]);
          box[1] = std::min(box[1], d.xy[k + 1]);
          box[2] = std::max(box[2], d.xy[k]);
          box[3] = std::max(box[3], d.xy[k + 1]);
        }
      }
      std::vector<double> rec = grid_coverage::pal_record(box, list);
      int32_t number = 0;
      palwt_(&h, &number, rec.data());
    }
    palcls_(&h);
    const int32_t read = 1;
    arcopn_(&arcs_h, cover.data(), &read, &kfile, &st, cover.size());
    ASSERT_EQ(st, 0);
    palopn_(&pals_h, cover.data(), &read, &kfile, &st, cover.size());
    ASSERT_EQ(st, 0);
  }

  // An attribute table VALS with one B item V, record k = value k.
  int32_t values_table(const std::vector<int32_t> &values) {
    // Dropping the old table first lets one test call this repeatedly, as the grid test does in
    // its loop. The returned channel is still open and the caller closes it.
    erase("VALS");
    const int32_t ch = define("VALS");
    EXPECT_EQ(add(ch, "V", 5, 4), 0);
    const auto d = lookup(ch, "V").desc;
    // dissolve passes this stored descriptor on, so the values table has to be built before a
    // dissolve by V.
    descriptor = d;
    for (std::size_t k = 0; k < values.size(); ++k) {
      std::array<char, 4> rec{};
      // Records count from 1 while the vector counts from 0: values[0] belongs to polygon 1, the
      // outside.
      int32_t len = 4, st = 0, n = static_cast<int32_t>(k) + 1;
      const double v = values[k];
      tavenc_(d.data(), &v, "", &len, rec.data(), &st, 0);
      tavput_(&ch, &n, rec.data(), &st);
    }
    return ch;
  }

  // Dissolves by V of the values table (blank `item`: by nothing).
  std::vector<Region> dissolve(int32_t values, std::string_view item = "V", double width = 0,
                               int32_t selection = 0) {
    const std::string polys_path = tmp / ("polys" + std::to_string(++outputs));
    const std::string arcs_path = tmp / ("arcs" + std::to_string(outputs));
    int32_t polys = open_output(polys_path), arcs = open_output(arcs_path);
    int32_t boxes = 0, st = 0;
    // Eight 4-byte words make room for the four doubles of one region's box.
    const int32_t box_words = 8;
    memcre_(&boxes, &box_words, &st);
    EXPECT_EQ(st, 0);
    Field<16> name(item);
    const int32_t selected = selection != 0 ? -1 : 0;
    int32_t nrec = 0;
    disslv_(&selection, &polys, &arcs, name.data, descriptor.data(), &values, &arcs_h, &pals_h,
            &boxes, &selected, &nrec, &width, name.size());
    std::vector<Region> out;
    // Record 1 stands for the outside polygon alone and is not returned. Regions start at record
    // 2, so nrec = 4 gives three regions, with record 2 at index 0 of the result.
    EXPECT_EQ(words(polys, 1), std::vector<int32_t>{1});
    for (int32_t r = 2; r <= nrec; ++r) {
      Region g;
      g.polys = words(polys, r);
      g.arcs = words(arcs, r);
      memget_(&boxes, &r, g.box.data(), &st);
      EXPECT_EQ(st, 0);
      out.push_back(g);
    }
    vclose_(&polys);
    vclose_(&arcs);
    memdel_(&boxes);
    return out;
  }

  static int32_t open_output(const std::string &path) {
    const int32_t type = 1, access = 2, keep = 1, constant = 0, fixed = 0;
    int32_t ch = 0, st = 0;
    vcreat_(&ch, path.data(), &type, &access, &keep, &constant, &fixed, &st, path.size());
    EXPECT_EQ(st, 0);
    return ch;
  }

  static std::vector<int32_t> words(int32_t channel, int32_t record) {
    // The buffer holds 65536 words, the longest record this helper has room for. It is cut to the
    // length read once the words are in native byte order.
    std::vector<int32_t> buf(1 << 16);
    int32_t len = 0, st = 0;
    vreadr_(&channel, &record, buf.data(), &len, &st);
    // A failed read returns an empty vector, which a caller cannot tell from an empty record.
    if (st != 0) return {};
    const int32_t kind = 1;
    swi4tn_(buf.data(), &len, &kind, &channel);
    buf.resize(static_cast<std::size_t>(len));
    return buf;
  }

  std::string cover;
  int32_t arcs_h = 0;
  int32_t pals_h = 0;
  std::array<int32_t, 5> descriptor{0, 4, 5, -1, 4};
  int covers = 0;
  int outputs = 0;
};

}  // namespace walkers_test
