// The conventions of the value-argument twins: strings as fields of their
// own length, output fields back as NUL-terminated strings, and the results
// of opens and existence tests; the adapters that build a twin from its
// by-reference routine.
#include "frame/twin.hpp"

#include <cstring>
#include <string>
#include <string_view>

#include "qxbase/messages.h"
#include "support/qxtest.hpp"

namespace {

namespace twin = qxf::twin;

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

// ---- adapters ---------------------------------------------------------------

class TwinAdapterTest : public qxtest::Test {};

// What the fake routines saw.
struct Seen {
  int32_t number = 0;
  double real = 0;
  std::string first, second, letter;
  std::size_t first_len = 0, second_len = 0, letter_len = 0, field_len = 0;
  int32_t result_on_entry = 0;
  const void *record = nullptr;
} seen;

// Numbers, two texts, a record and a status, the lengths behind; it changes
// its number arguments to show that the twin's copies take the change.
void mixed(int32_t *number, const char *first, double *real, const char *second, const void *record,
           int32_t *status, std::size_t first_len, std::size_t second_len) {
  seen.number = *number;
  seen.real = *real;
  seen.first.assign(first, first_len);
  seen.second.assign(second, second_len);
  seen.first_len = first_len;
  seen.second_len = second_len;
  seen.record = record;
  seen.result_on_entry = *status;
  *number = 999;
  *real = -1;
  *status = 7;
}

TEST_F(TwinAdapterTest, ArgumentsGoInOrderWithTheLengthsOfTheirTextsBehind) {
  seen = {};
  int32_t number = 42;
  double real = 2.5;
  const int record = 0;
  EXPECT_EQ(twin::result(-1, &mixed, number, "ROADS ", real, "", &record, twin::out), 7);
  EXPECT_EQ(seen.number, 42);
  EXPECT_EQ(seen.real, 2.5);
  EXPECT_EQ(seen.first, "ROADS ");  // its own length, the blank kept
  EXPECT_EQ(seen.first_len, 6u);
  EXPECT_EQ(seen.second_len, 0u);
  EXPECT_EQ(seen.record, &record);
  EXPECT_EQ(seen.result_on_entry, 0);
  EXPECT_EQ(number, 42);  // the routine changed only the twin's copies
  EXPECT_EQ(real, 2.5);

  const char *none = nullptr;  // a null string is an empty field
  twin::result(-1, &mixed, number, none, real, "x", &record, twin::Out{-5});
  EXPECT_EQ(seen.first_len, 0u);
  EXPECT_EQ(seen.second, "x");
  EXPECT_EQ(seen.result_on_entry, -5);  // the marked value starts as given
}

void letter_and_field(const char *letter, char *field, std::size_t letter_len,
                      std::size_t field_len) {
  seen.letter.assign(letter, letter_len);
  seen.letter_len = letter_len;
  seen.field_len = field_len;
  EXPECT_EQ(std::string(field, field_len), std::string(field_len, ' '));  // blank to start
  std::memcpy(field, "NAME", 4);
}

void in_place(char *field, std::size_t field_len) {
  seen.field_len = field_len;
  std::memset(field, ' ', field_len);
  std::memcpy(field, "A B", 3);
}

TEST_F(TwinAdapterTest, OutputFieldsReachTheCallerTrimmedAndACharIsAOneCharacterField) {
  seen = {};
  char out[9];
  std::memset(out, 'x', sizeof out);
  twin::run(&letter_and_field, 'C', twin::Into<8>{out});
  EXPECT_EQ(seen.letter, "C");
  EXPECT_EQ(seen.letter_len, 1u);
  EXPECT_EQ(seen.field_len, 8u);
  EXPECT_STREQ(out, "NAME");

  twin::OutText<5> own;  // a field of the twin's own stays with the twin
  twin::call(&letter_and_field, 'D', own);
  EXPECT_EQ(seen.field_len, 5u);
  char mine[6];
  own.copy_to(mine);
  EXPECT_STREQ(mine, "NAME");

  char buffer[twin::kInPlaceWidth + 1];
  twin::run(&in_place, twin::InPlace{buffer});
  EXPECT_EQ(seen.field_len, twin::kInPlaceWidth);
  EXPECT_STREQ(buffer, "A B");
}

void opener(int32_t *handle, const int32_t *mode, int32_t *status) {
  *handle = 201;
  *status = *mode;  // the mode stands for the status the open gives
}
void logical(int32_t *flag) {
  *flag = -1;
}
int32_t answer(const int32_t *kode) {
  return *kode * 2;
}
void nothing(const int32_t *) {}

TEST_F(TwinAdapterTest, ResultsFollowTheShapeOfTheTwin) {
  EXPECT_EQ(twin::opened(-1, &opener, twin::handle, 0, twin::out), 201);
  EXPECT_EQ(twin::opened(-1, &opener, twin::handle, 3, twin::out), 201);
  EXPECT_EQ(twin::opened(-1, &opener, twin::handle, -4, twin::out), -4);
  EXPECT_EQ(twin::exists(0, &logical, twin::out), 1);
  EXPECT_EQ(twin::result(0, &logical, twin::out), -1);
  EXPECT_EQ(twin::result(0, &answer, 21), 42);  // the routine's own value
  EXPECT_EQ(twin::result(-1, &nothing, 5), 0);  // nothing handed back
}

void fails(int32_t *status, char *field, std::size_t field_len) {
  *status = 3;
  std::memset(field, 'Z', field_len);
  static constexpr std::string_view text = "Routine gave up";
  const int32_t number = -1;
  fatal_(text.data(), &number, text.size());
}

TEST_F(TwinAdapterTest, AFatalErrorGivesTheFailureValueAndNoOutput) {
  char out[5] = "old";
  EXPECT_EQ(twin::result(-9, &fails, twin::out, twin::Into<4>{out}), -9);
  EXPECT_STREQ(out, "old");
  EXPECT_EQ(twin::exists(-3, &fails, twin::out, twin::Into<4>{out}), -3);
  int32_t status = 0;
  twin::run(&fails, &status, twin::Into<4>{out});  // returns normally
  EXPECT_EQ(status, 3);
  EXPECT_STREQ(out, "old");
}

}  // namespace
