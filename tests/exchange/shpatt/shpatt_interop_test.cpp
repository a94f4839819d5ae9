// The .dbf files written through shpdbs_, shpdbsrec_ and shpdbsend_ read
// with the same values by independent dBASE readers (python3-dbfread,
// shapelib's dbfdump).  Each test skips when its tool is not installed
// (scripts/setup.sh installs them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shpatt_support.hpp"

namespace shpatt_test {
namespace {

class ShpAttInterop : public ShpAttTest {
 protected:
  // The ROADS rows as a shapefile's .dbf, the NAME field mapped to a wider
  // LABEL when `mapped`.
  std::string write_roads(bool mapped) {
    make_roads("ROADS");
    if (mapped) qt::set_input_lines({"name label 20", "END"});
    const std::string shp = tmp / (mapped ? "mapped.shp" : "roads.shp");
    EXPECT_EQ(dbs(path_of("ROADS"), 0, shp, mapped ? 1 : 0), 0);
    for (int32_t n = 1; n <= static_cast<int32_t>(kRows.size()); ++n) EXPECT_EQ(rec(n), 0);
    shpdbsend_();
    return tmp / (mapped ? "mapped.dbf" : "roads.dbf");
  }
};

TEST_F(ShpAttInterop, DbfreadReadsTheAttributeFileWithTheTableValues) {
  const std::string python = qxtest::python_with("dbfread");
  if (python.empty()) GTEST_SKIP() << "python3-dbfread is not installed";
  const std::vector<std::string> records = {
      "R 'Main Street'|42|1234.5|-17.25|datetime.date(2014, 1, 5)",
      "R 'Cafe'|-7|0.01|1.5e-07|None",
      "R 'Long Lane'|100000|99999.99|8848.5|datetime.date(1999, 12, 31)",
  };
  for (bool mapped : {false, true}) {
    SCOPED_TRACE(mapped ? "mapped" : "items");
    std::vector<std::string> expect = {mapped ? "F LABEL C 20 0" : "F NAME C 12 0",
                                       "F COUNT N 11 0", "F AREA N 10 2", "F ELEV F 20 0",
                                       "F SEEN D 8 0"};
    expect.insert(expect.end(), records.begin(), records.end());
    EXPECT_EQ(dbfread_view(python, write_roads(mapped)), expect);
    ASSERT_EQ(erase("ROADS"), 0);
  }
}

TEST_F(ShpAttInterop, DbfdumpPrintsTheAttributeFileFieldsAndValues) {
  if (!qxtest::have("dbfdump")) GTEST_SKIP() << "shapelib's dbfdump is not installed";
  const std::string dbf = write_roads(false);
  std::string out;
  ASSERT_TRUE(qxtest::run("dbfdump -h -r -m " + dbf, out)) << out;
  std::vector<std::string> got;
  for (std::string l : qxtest::lines_of(out)) {
    l.erase(l.find_last_not_of(' ') + 1);
    got.push_back(l);
  }
  const std::vector<std::string> expect = {
      "Field 0: Type=C/String, Title=`NAME', Width=12, Decimals=0",
      "Field 1: Type=N/Double, Title=`COUNT', Width=11, Decimals=0",
      "Field 2: Type=N/Double, Title=`AREA', Width=10, Decimals=2",
      "Field 3: Type=F/Double, Title=`ELEV', Width=20, Decimals=0",
      "Field 4: Type=D/Double, Title=`SEEN', Width=8, Decimals=0",
      "",
      "Record: 0",
      "NAME: Main Street",
      "COUNT: 42",
      "AREA: 1234.50",
      "ELEV: -1.7250000000000E+01",
      "SEEN: 20140105",
      "",
      "Record: 1",
      "NAME: Cafe",
      "COUNT: -7",
      "AREA: 0.01",
      "ELEV: 1.50000000000000E-07",
      "SEEN:",
      "",
      "Record: 2",
      "NAME: Long Lane",
      "COUNT: 100000",
      "AREA: 99999.99",
      "ELEV: 8.84850000000000E+03",
      "SEEN: 19991231",
      "",
  };
  EXPECT_EQ(got, expect);
}

}  // namespace
}  // namespace shpatt_test
