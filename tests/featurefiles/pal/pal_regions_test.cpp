// Whether a coverage has any region subclass (palexi4_ with "*"), through
// the coverage enumeration, which lists the region subclasses of real
// coverages (a TIC file, and an RXP file per subclass).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pal_fixture.hpp"
#include "support/enumeration.hpp"

namespace {

using namespace paltest;

class PalRegionsTest : public PalTest {
 protected:
  // A region subclass as the coverage keeps it: its PAL file and its RXP
  // cross-reference file.
  void add_region(const std::string &cover, const std::string &sub) {
    int32_t h = 0, st = 0;
    palcre3_(&h, cover.data(), sub.data(), &kKeep, &st, cover.size(), sub.size());
    ASSERT_EQ(st, 0);
    palcls_(&h);
    char path[256];
    const int32_t rxp = 89;
    fname_(cover.data(), sub.data(), path, &rxp, cover.size(), sub.size(), sizeof path);
    std::ofstream(std::string(qxb::trim_field(path, sizeof path))).put('\0');
  }
  static int32_t any(const std::string &cover) {
    std::string all = "*";
    int32_t e = 5;
    palexi4_(cover.data(), all.data(), &e, cover.size(), all.size());
    return e;
  }
};

TEST_F(PalRegionsTest, AnyRegionSubclassIsTrueOnlyWhenTheCoverageListsOne) {
  const std::string cover = coverage("cov", 1);
  write_file(cover, 1, {polygon(3)});
  EXPECT_EQ(any(cover), 0) << "a coverage PAL file is not a region subclass";
  add_region(cover, "zones");
  EXPECT_EQ(any(cover), -1);
  EXPECT_TRUE(qxtest::enumeration_channels_free(cover)) << "the enumeration is closed again";
  EXPECT_TRUE(qxb::testing::messages().empty());
}

TEST_F(PalRegionsTest, ACoverageThatCannotBeListedIsReportedAndHasNoRegions) {
  const std::string missing = tmp / "nothing";
  EXPECT_EQ(any(missing), 0);
  ASSERT_FALSE(qxb::testing::messages().empty());
  const auto &m = qxb::testing::messages().back();
  EXPECT_EQ(m.templ, "Cannot open %1% for scanning");
  EXPECT_EQ(m.severity, 4);
  EXPECT_NE(m.text.find(missing), std::string::npos);
}

}  // namespace
