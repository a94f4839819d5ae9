// Names that do not fit the fields their paths are built in: every routine
// that makes a file from a caller's name refuses them with its create
// failure and makes nothing, neither where the name points nor anywhere a
// cut or blanked part of it would point (the directory above, a shorter
// path).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "qxbase/testing.hpp"
#include "qxfeat/qxfeat.h"
#include "support/qxtest.hpp"

namespace {

namespace fs = std::filesystem;

// Every entry below the directory, as paths relative to it.
std::set<std::string> tree(const std::string &dir) {
  std::set<std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(dir))
    out.insert(fs::relative(e.path(), dir).string());
  return out;
}

// arccre_ with KFILE 3 (the name is a path) or 1 (a coverage's file).
int32_t arc_create(const std::string &n, int32_t kfile) {
  int32_t h = 0, st = 0;
  const int32_t keep = 1;
  arccre_(&h, n.data(), &keep, &kfile, &st, n.size());
  if (st == 0) arccls_(&h);
  return st;
}

class LongNamesTest : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    ASSERT_EQ(featinitC(), 1);
    fs::create_directories(tmp / "ws/sub");
    // A deep directory whose components are short: a name below it is
    // longer than a path field although the system would take it.
    deep = tmp / "ws";
    while (deep.size() < 270) deep += "/dddddddddd";
    fs::create_directories(deep);
    // A shapefile to copy and rename.
    int32_t unit = 0, st = 0, type = 3, unused = 0;
    const std::string shp = tmp / "ws/src.shp";
    shpcre_(&unit, shp.data(), &type, &unused, &unused, &unused, &st, shp.size());
    ASSERT_EQ(st, 0);
    shpcls_(&unit);
  }
  void TearDown() override {
    featendC();
    qxtest::Test::TearDown();
  }
  std::string deep;
};

TEST_F(LongNamesTest, NamesThatDoNotFitTheirPathFieldsAreRefusedAndMakeNothing) {
  const std::string leaf300 = tmp / ("ws/sub/" + std::string(300, 'a'));
  // Fits 255 characters, but not with the extension the routine adds.
  std::string fits_bare = tmp / "ws/sub/";
  fits_bare += std::string(253 - fits_bare.size(), 'b');
  const struct {
    const char *what;
    std::string name;
    bool with_extension_only;  // too long only once the routine adds ".shp"
  } names[] = {
      {"a last component of 300 characters", leaf300, false},
      {"the same with .shp", leaf300 + ".shp", false},
      {"a path of short components longer than the field", deep + "/x.shp", false},
      {"a path that fits only without its extension", fits_bare, true},
  };
  const std::string src = tmp / "ws/src.shp";
  const auto shape_create = [](const std::string &n) {
    int32_t unit = 0, st = 0, type = 3, unused = 0;
    shpcre_(&unit, n.data(), &type, &unused, &unused, &unused, &st, n.size());
    if (st == 0) shpcls_(&unit);
    return st;
  };
  const struct {
    const char *routine;
    std::function<int32_t(const std::string &)> call;
    int32_t status;  // the routine's create failure; 0: any non-zero status
    bool adds_extension = false;
  } routines[] = {
      {"shpcre_", shape_create, -3, true},
      {"shpcpy_",
       [&](const std::string &n) {
         int32_t st = 0;
         shpcpy_(src.data(), n.data(), &st, src.size(), n.size());
         return st;
       },
       -3, true},
      {"shpren_",
       [&](const std::string &n) {
         int32_t st = 0;
         shpren_(src.data(), n.data(), &st, src.size(), n.size());
         return st;
       },
       -3, true},
      {"dbcrea_",
       [](const std::string &n) {
         int32_t ch = 0, st = 0;
         dbcrea_(&ch, n.data(), &st, n.size());
         if (st == 0) dbclos_(&ch);
         return st;
       },
       0},
      {"dbsirc_",
       [](const std::string &n) {
         const int32_t records = 0, length = 4, fields = 1;
         int32_t st = 0;
         dbsirc_(n.data(), &records, &length, &fields, &st, n.size());
         return st;
       },
       -1},
      {"afcre_",
       [](const std::string &n) {
         int32_t unit = 0, st = 0;
         afcre_(&unit, n.data(), &st, n.size());
         if (st == 0) afcls_(&unit);
         return st;
       },
       0},
      {"gbfcre_",
       [](const std::string &n) {
         int32_t ch = 0, st = 0;
         gbfcre_(&ch, n.data(), &st, n.size());
         return st;
       },
       0},
      {"arccre_ (a path)", [](const std::string &n) { return arc_create(n, 3); }, 0},
      {"arccre_ (a coverage)", [](const std::string &n) { return arc_create(n, 1); }, 0},
      {"ccreat_",
       [](const std::string &n) {
         int32_t st = 0;
         ccreat_(n.data(), &st, n.size());
         return st;
       },
       0},
  };
  const std::set<std::string> before = tree(tmp.path());
  for (const auto &r : routines) {
    for (const auto &n : names) {
      if (n.with_extension_only && !r.adds_extension) continue;
      SCOPED_TRACE(testing::Message() << r.routine << ": " << n.what);
      qxb::testing::clear_messages();
      const int32_t st = r.call(n.name);
      if (r.status != 0) {
        EXPECT_EQ(st, r.status);
      } else {
        EXPECT_NE(st, 0);
      }
      EXPECT_EQ(tree(tmp.path()), before) << "nothing made, nothing moved";
    }
  }
}

}  // namespace
