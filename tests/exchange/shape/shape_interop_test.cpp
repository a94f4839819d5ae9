// Shapefiles written here pass shapelib's shpdump -validate and read with
// the same shapes and vertices through an independent reader
// (python3-pyshp); shapefiles written by shapelib's shpcreate/shpadd read
// here with the same geometry.  Each test skips when its tool is not
// installed (scripts/setup.sh installs them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shape_support.hpp"
#include "support/commands.hpp"
#include "support/qxtest.hpp"

namespace {

using namespace shptest;

using qxtest::have;
using qxtest::run;

// An interpreter that can import pyshp.
std::string pyshp_python() { return qxtest::python_with("shapefile"); }

// A shape as lists of parts (points and multipoints: one part).
using Shape = std::vector<Points>;

// pyshp walks the main file from record to record and prints every shape.
constexpr const char *kDumpScript =
    "import sys, shapefile\n"
    "r = shapefile.Reader(sys.argv[1])\n"
    "print('T', r.shapeType, len(r))\n"
    "for s in r.iterShapes():\n"
    "    parts = list(getattr(s, 'parts', [])) or [0]\n"
    "    print('S', s.shapeType, len(parts), len(s.points))\n"
    "    for p in parts: print('P', p)\n"
    "    for x, y in s.points: print('V', repr(x), repr(y))\n";

// The shapes pyshp reads, with the file's type and count.
bool pyshp_read(const std::string &py, const std::string &path, int &type,
                std::vector<Shape> &shapes) {
  const std::string script = path + ".py";
  {
    std::ofstream out(script);
    out << kDumpScript;
  }
  std::string out;
  if (!run(py + " " + script + " " + path + " 2>&1", out)) {
    ADD_FAILURE() << out;
    return false;
  }
  std::istringstream in(out);
  std::string tag;
  std::size_t count = 0;
  in >> tag >> type >> count;
  shapes.clear();
  for (std::size_t k = 0; k < count; ++k) {
    int t = 0;
    std::size_t nparts = 0, npoints = 0;
    in >> tag >> t >> nparts >> npoints;
    std::vector<std::size_t> starts(nparts);
    for (auto &s : starts) in >> tag >> s;
    Points pts(npoints);
    for (auto &p : pts) {
      std::string x, y;
      in >> tag >> x >> y;
      p = {std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr)};
    }
    Shape shape;
    for (std::size_t i = 0; i < nparts; ++i) {
      const std::size_t e = i + 1 < nparts ? starts[i + 1] : npoints;
      shape.emplace_back(pts.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                         pts.begin() + static_cast<std::ptrdiff_t>(e));
    }
    shapes.push_back(shape);
  }
  return true;
}

// Every shape of a file read here, parts joined again from their pieces.
std::vector<Shape> read_here(const std::string &path, int32_t &type) {
  const Opened o = open(path);
  EXPECT_EQ(o.status, 0) << path;
  type = o.type;
  std::vector<Shape> shapes;
  int32_t n = 0;
  shpcnt_(&o.unit, &n);
  std::vector<int32_t> w(kArcWords + 8);
  for (int32_t r = 1; r <= n; ++r) {
    const Seek s = seek(o.unit, r);
    EXPECT_EQ(s.status, 0) << r;
    Shape shape;
    std::size_t last_piece = 0;
    if (type == 1 || type == 8) shape.emplace_back();
    for (int32_t i = 0; i < s.count; ++i) {
      int32_t t = 0, c = 0, st = 0;
      shpgetgeo_(&o.unit, &t, &c, w.data(), &st);
      EXPECT_EQ(st, 0);
      if (type == 1 || type == 8) {
        double x, y;
        std::memcpy(&x, w.data() + 2, 8);
        std::memcpy(&y, w.data() + 4, 8);
        shape[0].emplace_back(x, y);
        continue;
      }
      const Piece p = arc_piece(w, c);
      // A polygon piece that continues its ring has a negative number; a
      // polyline piece continues a full piece of 500 points from its last
      // point (the test data has no part starting where a full one ends).
      const bool goes_on =
          type == 5 ? c < 0
                    : last_piece == 500 && !p.pts.empty() && p.pts.front() == shape.back().back();
      last_piece = p.pts.size();
      if (goes_on) {
        shape.back().insert(shape.back().end(), p.pts.begin() + 1, p.pts.end());
      } else {
        shape.push_back(p.pts);
      }
    }
    shapes.push_back(shape);
  }
  shpcls_(&o.unit);
  return shapes;
}

class ShapeInterop : public ShapeTest {};

// The test files: every type, several records, multi-part shapes, a ring
// longer than an ARC record put as three arcs, and a record rewritten with
// another length.
struct Written {
  std::string path;
  int32_t type;
  std::vector<Shape> shapes;
};

std::vector<Written> write_all(const qxtest::TempDir &tmp) {
  std::vector<Written> out;
  int32_t st = 0, part = 0;
  {
    Written f{tmp / "points.shp", 1, {}};
    const int32_t u = create(f.path, 1, &st);
    for (int i = 0; i < 5; ++i) {
      put(u, 1, part, lab(0.1 * i, -1e6 + i));
      write(u);
      f.shapes.push_back({{{0.1 * i, -1e6 + i}}});
    }
    shpcls_(&u);
    out.push_back(f);
  }
  {
    Written f{tmp / "multi.shp", 8, {}};
    const int32_t u = create(f.path, 8, &st);
    for (int k = 1; k <= 3; ++k) {
      Points pts;
      for (int i = 0; i < k * 2; ++i) {
        put(u, 8, part, lab(i * 1.5, k + i / 3.0));
        pts.emplace_back(i * 1.5, k + i / 3.0);
      }
      write(u);
      f.shapes.push_back({pts});
    }
    shpcls_(&u);
    out.push_back(f);
  }
  {
    Written f{tmp / "lines.shp", 3, {}};
    const int32_t u = create(f.path, 3, &st);
    const Points a = line(500), b = line(2, 7, 7), c = line(37, -3, 4);
    for (const Shape &s : {Shape{a}, Shape{b, c}, Shape{c}}) {
      for (const Points &p : s) put(u, 3, part, arc(p));
      write(u);
      f.shapes.push_back(s);
    }
    // Record 2 rewritten longer: the file is put back in order at close.
    Seek sk = seek(u, 2);
    EXPECT_EQ(sk.status, 0);
    put(u, 3, part, arc(a));
    put(u, 3, part, arc(b));
    write(u);
    f.shapes[1] = {a, b};
    shpcls_(&u);
    out.push_back(f);
  }
  {
    Written f{tmp / "polys.shp", 5, {}};
    const int32_t u = create(f.path, 5, &st);
    const Points big = ring(1200, 100, 100, 50);  // clockwise outer ring
    Points hole = ring(40, 100, 100, 10);
    std::reverse(hole.begin(), hole.end());  // counter-clockwise: a hole
    // The big ring as three arcs sharing their end vertices.
    int32_t r = 1;
    put(u, 5, r, arc(Points(big.begin(), big.begin() + 400)));
    put(u, 5, r, arc(Points(big.begin() + 399, big.begin() + 800)));
    put(u, 5, r, arc(Points(big.begin() + 799, big.end())));
    r = 2;
    put(u, 5, r, arc(hole));
    write(u);
    f.shapes.push_back({big, hole});
    const Points small = ring(5, -20, -20, 3);
    r = 1;
    put(u, 5, r, arc(small));
    write(u);
    f.shapes.push_back({small});
    shpcls_(&u);
    out.push_back(f);
  }
  return out;
}

TEST_F(ShapeInterop, FilesWrittenHerePassShapelibValidation) {
  if (!have("shpdump")) GTEST_SKIP() << "shapelib's shpdump is not installed";
  for (const Written &f : write_all(tmp)) {
    SCOPED_TRACE(f.path);
    std::string out;
    EXPECT_TRUE(run("shpdump -validate " + f.path + " 2>&1", out)) << out;
    EXPECT_NE(out.find("\n0 object has invalid ring orderings."), std::string::npos)
        << out.substr(0, 2000);
    EXPECT_EQ(out.find("wrong direction"), std::string::npos);
    EXPECT_NE(out.find("# of Shapes: " + std::to_string(f.shapes.size())), std::string::npos)
        << out.substr(0, 200);
  }
}

TEST_F(ShapeInterop, FilesWrittenHereReadTheSameInPyshp) {
  const std::string py = pyshp_python();
  if (py.empty()) GTEST_SKIP() << "python3-pyshp is not installed";
  for (const Written &f : write_all(tmp)) {
    SCOPED_TRACE(f.path);
    int type = 0;
    std::vector<Shape> got;
    ASSERT_TRUE(pyshp_read(py, f.path, type, got));
    EXPECT_EQ(type, f.type);
    ASSERT_EQ(got.size(), f.shapes.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], f.shapes[i]) << "shape " << i;
    int32_t here_type = 0;
    EXPECT_EQ(read_here(f.path, here_type), f.shapes) << "and the same read here";
  }
}

TEST_F(ShapeInterop, FilesWrittenByShapelibReadHereWithTheSameGeometry) {
  if (!have("shpcreate") || !have("shpadd"))
    GTEST_SKIP() << "shapelib's shpcreate and shpadd are not installed";
  // The points given to shpadd, part by part.
  auto coords = [](const Shape &s) {
    std::string a;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (i > 0) a += " +";
      for (const auto &[x, y] : s[i]) {
        char buf[80];
        std::snprintf(buf, sizeof buf, " %.17g %.17g", x, y);
        a += buf;
      }
    }
    return a;
  };
  const struct {
    const char *name, *kind;
    int32_t type;
    std::vector<Shape> shapes;
  } files[] = {
      {"sl_points", "point", 1, {{{{1.25, 2.5}}}, {{{-3, 1e7}}}}},
      {"sl_multi", "multipoint", 8, {{{{0, 0}, {1, 1}, {2, 4}}}}},
      {"sl_arcs", "arc", 3, {{line(1203)}, {line(4, 9, 9), line(600, -5, 0)}}},
      {"sl_polys",
       "polygon",
       5,
       {{ring(998, 0, 0, 5), ring(5, 20, 20, 2)}, {ring(1200, 50, 50, 9)}}},
  };
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    const std::string base = tmp / f.name;
    std::string out;
    ASSERT_TRUE(run("shpcreate " + base + " " + f.kind + " 2>&1", out)) << out;
    for (const Shape &s : f.shapes)
      ASSERT_TRUE(run("shpadd " + base + coords(s) + " 2>&1", out)) << out;
    int32_t type = 0;
    const std::vector<Shape> got = read_here(base + ".shp", type);
    EXPECT_EQ(type, f.type);
    EXPECT_EQ(got, f.shapes);
  }
}

}  // namespace
