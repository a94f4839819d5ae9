// The column names of a table for each kind of database: a TAVO table, a
// dBASE file and a provider's table, each cut at the caller's maximum, and
// what a table that does not open or a missing provider gives.
#include <gtest/gtest.h>

#include "exchange/dbase/dbase_support.hpp"
#include "listings_fixture.hpp"

namespace listings_test {
namespace {

TEST_F(ListingTest, TavoColumnsAreTheItemNamesUpToTheMaximum) {
  make_items("T", {"A", "BB", "CCC"});
  struct Case {
    int32_t maximum;
    std::vector<std::string> names;
  };
  for (const Case &c : std::vector<Case>{{255, {"A", "BB", "CCC"}},
                                         {2, {"A", "BB"}},
                                         {1, {"A"}},
                                         {0, {}},
                                         {-3, {}}}) {
    int32_t count = 0;
    EXPECT_EQ(all_names("tavo", path("T"), c.maximum, &count), c.names) << c.maximum;
    EXPECT_EQ(count, static_cast<int32_t>(c.names.size()));
  }
}

TEST_F(ListingTest, ATavoTableThatDoesNotOpenGivesNoNamesAndSaysSo) {
  int32_t count = -1;
  EXPECT_TRUE(all_names("TAVO", path("NOSUCH"), 255, &count).empty());
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(said("Unable to open NOSUCH."));
}

TEST_F(ListingTest, DbaseColumnsAreTheFieldNamesUpToTheMaximum) {
  dbtest::Builder b;
  b.fields = {{"NAME", 'C', 8}, {"COUNT", 'N', 4}, {"AREA", 'F', 8, 2}};
  const std::string file = tmp / "roads.dbf";
  b.write(file);
  EXPECT_EQ(all_names("dbase", file, 255), (std::vector<std::string>{"NAME", "COUNT", "AREA"}));
  EXPECT_EQ(all_names("DBASE", file, 2), (std::vector<std::string>{"NAME", "COUNT"}));
  int32_t count = -1;
  EXPECT_TRUE(all_names("DBASE", tmp / "missing.dbf", 255, &count).empty());
  EXPECT_EQ(count, 0);
}

TEST_F(ListingTest, ProviderColumnsComeFromTheHooksAndTheListingIsEnded) {
  serve_columns();
  stand.columns = {"ID", "Street Name", "select"};
  EXPECT_EQ(all_names("parcels", "owners", 255),
            (std::vector<std::string>{"ID", "Street Name", "select"}));
  EXPECT_EQ(stand.database, "parcels");
  EXPECT_EQ(stand.table, "owners");
  EXPECT_EQ(stand.ends, 1);
  // Never more than the maximum, never past the caller's entries.
  EXPECT_EQ(all_names<16>("parcels", "owners", 2), (std::vector<std::string>{"ID", "Street Name"}));
  EXPECT_EQ(stand.ends, 2);
}

TEST_F(ListingTest, AProviderThatFailsToBeginIsNotEnded) {
  serve_columns();
  stand.columns = {"ID"};
  stand.begin_status = -1;
  int32_t count = -1;
  EXPECT_TRUE(all_names("parcels", "owners", 255, &count).empty());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(stand.ends, 0);
}

TEST_F(ListingTest, WithoutAProviderAnExternalTableHasNoColumns) {
  int32_t count = -1;
  EXPECT_TRUE(all_names("parcels", "owners", 255, &count).empty());
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace listings_test
