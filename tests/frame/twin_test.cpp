// The conventions of the value-argument twins: strings as fields of their
// own length, output fields back as NUL-terminated strings, and the results
// of opens and existence tests.
#include "frame/twin.hpp"

#include <cstring>
#include <string>

#include "support/qxtest.hpp"

namespace {

TEST(TwinTest, StringBecomesAFieldOfExactlyItsOwnLength) {
  const qxf::twin::Text padded("ROADS  ");
  EXPECT_EQ(padded.size, 7u);  // trailing blanks are kept and counted
  EXPECT_EQ(std::string(padded.data, padded.size), "ROADS  ");
  EXPECT_FALSE(padded.empty());

  const qxf::twin::Text lower("roads");
  EXPECT_EQ(std::string(lower.data, lower.size), "roads");  // no change of case

  EXPECT_TRUE(qxf::twin::Text("").empty());
  EXPECT_TRUE(qxf::twin::Text(nullptr).empty());
}

TEST(TwinTest, OutputFieldReachesTheCallerWithoutTrailingBlanks) {
  qxf::twin::OutText<8> field;
  EXPECT_EQ(std::string(field.data(), field.size()), std::string(8, ' '));
  std::memcpy(field.data(), "AB C", 4);
  char out[9];
  std::memset(out, 'x', sizeof out);
  field.copy_to(out);
  EXPECT_STREQ(out, "AB C");

  std::memcpy(field.data(), "12345678", 8);  // a full field needs all N + 1 bytes
  field.copy_to(out);
  EXPECT_STREQ(out, "12345678");
  field.copy_to(nullptr);
}

TEST(TwinTest, OpenGivesTheHandleUnlessTheStatusIsNegative) {
  EXPECT_EQ(qxf::twin::handle_or_status(201, 0), 201);
  EXPECT_EQ(qxf::twin::handle_or_status(201, -3), -3);
  EXPECT_EQ(qxf::twin::handle_or_status(260, 1), 260);
}

TEST(TwinTest, ExistenceIsOneExactlyWhenBitZeroIsSet) {
  EXPECT_EQ(qxf::twin::exists_result(-1), 1);
  EXPECT_EQ(qxf::twin::exists_result(1), 1);
  EXPECT_EQ(qxf::twin::exists_result(0), 0);
  EXPECT_EQ(qxf::twin::exists_result(2), 0);
}

}  // namespace
