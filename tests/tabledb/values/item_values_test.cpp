// Item values: encoding into and decoding from a record buffer by item type
// and width, range checks and statuses, pseudo-, related and equation
// items, the output format texts and the value-argument twins.
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "tabledb/pseudo.hpp"
#include "tabledb/trnstate.hpp"
#include "qxfeat/dbi.h"
#include "qxfeat/expr.h"
#include "qxfeat/tabledb.h"
#include "support/qxtest.hpp"
#include "qxbase/messages.h"
#include "qxbase/testing.hpp"
#include "tabledb/values.hpp"

namespace {

// Runs the item-value routines against one 400-byte record filled with '#'. A descriptor holds
// start, width, type code, decimals and output width, and its start picks the route: a place in
// the record, a pseudo-item slot from 5000, an equation slot from 6000, or a related item when
// negative. encode and decode wrap tavenc_ and tavdec_ and preset status, number and text to odd
// values, so that what a call leaves alone can be told from what it writes. Related and equation
// items go through registered functions, which each test sets as it needs and TearDown removes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Starts count from 1, so two '#' bytes lie in front of the item and would show a write that
// begins too early.
constexpr int32_t kStart = 3;  // items of the test records start at byte 3
// Also the widest character item the routines accept; the tests use 321 as the first refused
// width.
constexpr std::size_t kTextLen = 320;

class ItemValues : public qxtest::Test {
 protected:
  // The tables and equations live outside the fixture, so what an earlier test left there is
  // cleared before the standard pseudo-items are defined.
  void SetUp() override {
    qxtest::Test::SetUp();
    qxf::trn::clear_tables();
    qxf::trn::free_equations();
    qxf::trn::define_standard_pseudo_items(20261226.0);
    record.fill('#');
  }
  // Tests register functions of their own here; without the reset they would still be in force for
  // the next test.
  void TearDown() override {
    qxf::values::set_related_routines(nullptr, nullptr);
    qxf::values::set_equation_evaluator(nullptr);
    qxtest::Test::TearDown();
  }

  // Pads the text with blanks to at least 320 characters, like a fixed-length field, and keeps
  // longer ones whole. A status of 99 in the result means that the call never set it.
  int32_t encode(std::array<int32_t, 5> d, double number, std::string text = "") {
    text.resize(std::max<std::size_t>(text.size(), kTextLen), ' ');
    int32_t status = 99;
    tavenc_(d.data(), &number, text.data(), &reclen, record.data(), &status, text.size());
    return status;
  }
  struct Decoded {
    int32_t status;
    double number;
    std::string text;
  };
  // The number before the call can be chosen, because character items must leave it as it was.
  Decoded decode(std::array<int32_t, 5> d, double number_before = 77.0) {
    Decoded r{99, number_before, std::string(kTextLen, 'x')};
    tavdec_(record.data(), &reclen, d.data(), &r.number, r.text.data(), &r.status, r.text.size());
    return r;
  }
  // The item's bytes, from kStart.
  std::string bytes(std::size_t n) const { return std::string(record.data() + kStart - 1, n); }
  void put(std::string_view s) { std::memcpy(record.data() + kStart - 1, s.data(), s.size()); }
  // Everything outside the item is still '#'.
  bool outside_untouched(std::size_t n) const {
    // With n = 5 the indexes 2 to 6 are exempt. With n = 0 none is, so the call then asks whether
    // the whole record is unchanged.
    for (std::size_t i = 0; i < record.size(); ++i)
      if ((i < kStart - 1 || i >= kStart - 1 + n) && record[i] != '#') return false;
    return true;
  }

  // Larger than the start plus the widest item, so an item of 321 bytes is refused for its width
  // and not for lack of room.
  std::array<char, 400> record;
  // The length the routines are told, passed by address. A test can lower it while the buffer
  // behind it stays 400 bytes, which makes writes past the end visible.
  int32_t reclen = 400;
};

struct TextCase {
  int32_t type, width, decimals;
  double number;
  int32_t status;
  const char *stored;  // the item's bytes after the call (unchanged "#" on -1)
};

TEST_F(ItemValues, TextItemsEncodeByTypeWidthAndDecimals) {
  const TextCase cases[] = {
      // D: rounded, 8 digits right-justified
      {1, 8, -1, 20140131.0, 0, "20140131"},
      {1, 8, -1, 20140131.4, 0, "20140131"},
      {1, 8, -1, 20140130.5, 0, "20140131"},
      {1, 8, -1, -0.5, 0, "      -1"},
      {1, 8, -1, 99999999.0, 0, "99999999"},
      {1, 8, -1, 99999999.5, -1, "########"},
      {1, 8, -1, -9999999.0, 0, "-9999999"},
      {1, 8, -1, -10000000.0, -1, "########"},
      {1, 8, -1, 1e300, -1, "########"},
      {1, 8, -1, kNaN, -1, "########"},
      {1, 6, -1, 20140131.0, -1, "######"},
      // I: whole numbers, right-justified; too wide is -1, never stars
      {3, 3, -1, 42.0, 0, " 42"},
      {3, 3, -1, -12.0, 0, "-12"},
      {3, 3, -1, 1234.0, -1, "###"},
      {3, 3, -1, -123.0, -1, "###"},
      {3, 3, -1, 2.5, 0, "  3"},
      {3, 3, -1, -2.5, 0, " -3"},
      {3, 3, -1, -0.4, 0, "  0"},
      {3, 3, -1, 999.4, 0, "999"},
      {3, 3, -1, 999.5, -1, "###"},
      {3, 1, -1, 7.0, 0, "7"},
      {3, 1, -1, -1.0, -1, "#"},
      {3, 16, -1, -999999999999999.0, 0, "-999999999999999"},
      {3, 16, -1, 9999999999999998.0, 0, "9999999999999998"},
      {3, 16, -1, 1e16, -1, "################"},
      {3, 16, -1, kInf, -1, "################"},
      {3, 16, -1, kNaN, -1, "################"},
      {3, 17, -1, 1.0, -1, "#################"},
      {3, 0, -1, 1.0, -1, ""},
      // N with decimals: (Fw.d)
      {4, 6, 2, 3.14159, 0, "  3.14"},
      {4, 6, 2, 12345.0, -1, "######"},
      {4, 6, 2, 0.125, 0, "  0.13"},
      {4, 6, 2, -0.125, 0, " -0.13"},
      {4, 6, 2, 2.675, 0, "  2.67"},
      {4, 6, 2, 999.994, 0, "999.99"},
      {4, 6, 2, 999.995, -1, "######"},
      {4, 4, 2, -0.5, 0, "-.50"},
      {4, 6, 6, 0.5, -1, "######"},
      // N without decimals, or of width 1: as I
      {4, 5, 0, 123.5, 0, "  124"},
      {4, 5, -1, -123.5, 0, " -124"},
      {4, 1, 2, 5.0, 0, "5"},
      {4, 1, -1, 0.0, 0, "0"},
      {4, 1, -1, 9.0, 0, "9"},
      {4, 1, -1, 8.5, 0, "9"},
      {4, 1, -1, 9.4, -1, "#"},
      {4, 1, -1, -0.1, -1, "#"},
      {4, 17, 2, 1.0, -1, "#################"},
  };
  for (const auto &c : cases) {
    // Refilled for each case, so that neither a refused item nor the bytes around it show what the
    // case before wrote.
    record.fill('#');
    // The expected text gives the item's size as well. For the width of 0 it is empty, and the
    // whole record must then be unchanged.
    const auto n = std::strlen(c.stored);
    EXPECT_EQ(encode({kStart, c.width, c.type, c.decimals, c.width}, c.number), c.status)
        << "type " << c.type << " width " << c.width << " value " << c.number;
    EXPECT_EQ(bytes(n), c.stored) << "type " << c.type << " width " << c.width << " value "
                                  << c.number;
    EXPECT_TRUE(outside_untouched(n));
  }
}

TEST_F(ItemValues, CharacterItemsTakeTheFirstWidthCharactersOfTheText) {
  EXPECT_EQ(encode({kStart, 5, 2, -1, 5}, kNaN, "abcdefg"), 0);  // the number is not used
  EXPECT_EQ(bytes(5), "abcde");
  EXPECT_TRUE(outside_untouched(5));

  // A text shorter than the item is padded with blanks.
  int32_t d[5] = {kStart, 5, 2, -1, 5};
  double number = 0.0;
  int32_t status = 99;
  // Called directly, since encode pads the text itself and would hide the padding done by the
  // routine.
  tavenc_(d, &number, "ab", &reclen, record.data(), &status, 2);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(bytes(5), "ab   ");

  // Text and record are both long enough for 321 bytes, so the refusal comes from the width alone,
  // and the bytes of the call before remain.
  EXPECT_EQ(encode({kStart, 321, 2, -1, 321}, 0.0, std::string(400, 'z')), -1);
  EXPECT_EQ(bytes(3), "ab ");
}

TEST_F(ItemValues, BinaryItemsTruncateAndCheckTheirRanges) {
  struct Case {
    int32_t type, width;
    double number;
    int32_t status;
    double stored;
  };
  // B items drop the fraction, so 2.5 is stored as 2 where a text item would hold 3. The range is
  // checked on the value before that: 32767.5 is refused although it would truncate to 32767.
  // Four-byte F items stop a little below the largest float, so 3.4028234e+38 is refused, and so
  // are infinities. Eight-byte items take infinities but not NaN.
  const Case cases[] = {
      {5, 2, 2.5, 0, 2.0},
      {5, 2, -2.5, 0, -2.0},
      {5, 2, 32767.0, 0, 32767.0},
      {5, 2, 32767.5, -1, 0},
      {5, 2, -32768.0, 0, -32768.0},
      {5, 2, -32768.5, -1, 0},
      {5, 2, 40000.0, -1, 0},
      {5, 2, kNaN, -1, 0},
      {5, 4, 2147483647.0, 0, 2147483647.0},
      {5, 4, 2147483647.5, -1, 0},
      {5, 4, -2147483648.0, 0, -2147483648.0},
      {5, 4, -2147483649.0, -1, 0},
      {5, 4, kInf, -1, 0},
      {5, 3, 1.0, -1, 0},
      {6, 4, 1.5, 0, 1.5},
      {6, 4, 0.1, 0, static_cast<double>(0.1f)},
      {6, 4, 3.4028230607370965e+38, 0, static_cast<double>(3.4028230607370965e+38f)},
      {6, 4, 3.4028234e+38, -1, 0},
      {6, 4, 1.0e39, -1, 0},
      {6, 4, -kInf, -1, 0},
      {6, 4, kNaN, -1, 0},
      {6, 8, 1e300, 0, 1e300},
      {6, 8, -kInf, 0, -kInf},
      {6, 8, kNaN, -1, 0},
      {6, 6, 1.0, -1, 0},
  };
  for (const auto &c : cases) {
    record.fill('#');
    EXPECT_EQ(encode({kStart, c.width, c.type, -1, 10}, c.number), c.status)
        << "type " << c.type << " width " << c.width << " value " << c.number;
    if (c.status != 0) {
      EXPECT_TRUE(outside_untouched(0)) << c.number;  // nothing written at all
      continue;
    }
    EXPECT_TRUE(outside_untouched(static_cast<std::size_t>(c.width)));
    // The stored bytes are judged by decoding them with the same descriptor, so the test does not
    // depend on byte order.
    const auto r = decode({kStart, c.width, c.type, -1, 10});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.number, c.stored) << c.number;
  }
}

TEST_F(ItemValues, AnItemOutsideTheRecordIsRefusedBothWays) {
  // The last byte is start + width - 1: 30 + 4 - 1 = 33 lies outside a record of 32, while 29 + 4
  // - 1 = 32 is still inside. Start 0 is refused because the first byte is 1.
  reclen = 32;
  EXPECT_EQ(encode({30, 4, 3, -1, 4}, 1.0), -1);
  EXPECT_EQ(encode({29, 4, 5, -1, 4}, 1.0), 0);  // bytes 29..32: inside
  EXPECT_EQ(encode({30, 4, 5, -1, 4}, 1.0), -1);
  EXPECT_EQ(encode({0, 4, 3, -1, 4}, 1.0), -1);
  // The buffer goes on behind the 32 bytes, so a write past the stated length would be seen here.
  EXPECT_EQ(std::string(record.data() + 32, 368), std::string(368, '#'));
  // A refused decode clears the number to 0 and does not leave the caller's 77.
  const auto r = decode({30, 4, 6, -1, 4});
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.number, 0.0);
  EXPECT_EQ(decode({0, 4, 3, -1, 4}).status, -1);
}

TEST_F(ItemValues, UnknownTypeCodesAreRefusedBothWays) {
  // The codes on both sides of the valid range 1 to 6. The output format routines differ here,
  // since they treat a code below 1 as a date.
  for (int32_t type : {0, 7, -1}) {
    EXPECT_EQ(encode({kStart, 4, type, -1, 4}, 1.0), -1);
    const auto r = decode({kStart, 4, type, -1, 4});
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.number, 0.0);
  }
  EXPECT_TRUE(outside_untouched(0));
}

// For a nonzero status the expected number is 0.
struct DecodeCase {
  int32_t type, width;
  const char *bytes;
  int32_t status;
  double number;
};

TEST_F(ItemValues, TextItemsDecodeToNumbers) {
  // Two kinds of failure are kept apart: -1 for a width the type does not allow, -2 for bytes that
  // are not a number. Blank items read as 0 with status 0.
  const DecodeCase cases[] = {
      {1, 8, "20140131", 0, 20140131.0},
      {1, 8, "        ", 0, 0.0},
      {1, 8, " 2014013", 0, 2014013.0},
      {1, 8, "2014.131", -2, 0.0},
      {1, 8, "2014013x", -2, 0.0},
      {1, 7, "2014013", -1, 0.0},
      {3, 3, " 42", 0, 42.0},
      {3, 3, "   ", 0, 0.0},
      {3, 3, "-12", 0, -12.0},
      {3, 3, "+7 ", 0, 7.0},
      {3, 3, "1.5", 0, 1.5},  // an explicit point places the decimals
      {3, 3, "abc", -2, 0.0},
      {3, 3, " 4-", -2, 0.0},
      {4, 6, "  3.14", 0, 3.14},
      {4, 6, "1.5E2 ", 0, 150.0},
      {4, 6, " -.5  ", 0, -0.5},
      {4, 6, "     .", -2, 0.0},
      {4, 16, "-123456789012345", 0, -123456789012345.0},
      {4, 17, "12345678901234567", -1, 0.0},
  };
  for (const auto &c : cases) {
    record.fill('#');
    put(c.bytes);
    // Two decimals are given for every case, yet " 42" reads as 42 and not 0.42: the decimals of
    // the descriptor do not scale a text that has no point.
    const auto r = decode({kStart, c.width, c.type, 2, c.width});
    EXPECT_EQ(r.status, c.status) << c.bytes;
    EXPECT_DOUBLE_EQ(r.number, c.number) << c.bytes;
    EXPECT_EQ(r.text, std::string(kTextLen, 'x')) << "the text is not touched";
  }
}

TEST_F(ItemValues, CharacterItemsDecodeIntoTheBlankedTextAndKeepTheNumber) {
  put("word  ");
  const auto r = decode({kStart, 6, 2, -1, 6}, 5.5);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.number, 5.5);
  EXPECT_EQ(r.text, "word" + std::string(kTextLen - 4, ' '));

  // A text field shorter than the item takes what it holds.
  char small[3];
  double number = 0.0;
  int32_t status = 99;
  const int32_t d[4] = {kStart, 6, 2, -1};  // a four-word descriptor serves too
  // The last argument is the size of the caller's field. It limits the copy to three characters,
  // and no terminator is added.
  tavdec_(record.data(), &reclen, d, &number, small, &status, sizeof small);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(small, 3), "wor");

  // The same limit of 320 holds for reading as for writing.
  EXPECT_EQ(decode({kStart, 321, 2, -1, 321}).status, -1);
}

// Encoding and decoding agree with the reference conversions of the
// standard library for random values of every numeric text type.
TEST_F(ItemValues, RandomValuesRoundTripLikeTheStandardConversions) {
  std::mt19937_64 rng(2107);
  // The range keeps each value within both items: the longest texts are "-999999" for width 8 and
  // "-999999.000" for width 12, so a refusal would be an error.
  std::uniform_real_distribution<double> value(-999999.0, 999999.0);
  for (int i = 0; i < 50000; ++i) {
    const double v = value(rng);
    // I of width 8: the whole number nearest to v.
    ASSERT_EQ(encode({kStart, 8, 3, -1, 8}, v), 0);
    auto r = decode({kStart, 8, 3, -1, 8});
    ASSERT_EQ(r.status, 0);
    // std::round takes halves away from zero, as the encoder does, so the two agree on ties as
    // well.
    ASSERT_EQ(r.number, std::round(v)) << v;
    // N of width 12 with 3 decimals: v correctly rounded to 3 decimals.
    ASSERT_EQ(encode({kStart, 12, 4, 3, 12}, v), 0);
    r = decode({kStart, 12, 4, 3, 12});
    char ref[32];
    // to_chars and the encoder part only on exact ties, which random values with this many binary
    // digits practically never hit.
    const auto t = std::to_chars(ref, ref + sizeof ref, v, std::chars_format::fixed, 3);
    double want = 0.0;
    // The reference goes through its decimal text and back to a double. Both sides then come from
    // the same digits and can be compared for equality without a tolerance.
    std::from_chars(ref, t.ptr, want);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.number, want) << v;
  }
}

TEST_F(ItemValues, PseudoItemsReadAndSetThroughTheirSlots) {
  // A start of 5000 plus the slot number addresses a pseudo-item, and the value then comes from
  // the slot and not from the record.
  const int32_t recno = 5000 + qxf::pseudo::kRecno;
  EXPECT_EQ(encode({recno, 4, 5, -1, 8}, 17.0), 0);
  auto r = decode({recno, 4, 5, -1, 8});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.number, 17.0);
  r = decode({5000 + qxf::pseudo::kPi, 8, 6, 5, 10});
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.number, M_PI, 1e-12);

  // The range checks hold whatever the start.
  EXPECT_EQ(encode({recno, 2, 5, -1, 8}, 40000.0), -1);
  EXPECT_EQ(decode({recno, 4, 5, -1, 8}).number, 17.0);

  // A slot that holds no pseudo-item: -2 and 0 on reading, the status of
  // the pseudo-item routine on writing.
  r = decode({5099, 4, 5, -1, 8});
  EXPECT_EQ(r.status, -2);
  EXPECT_EQ(r.number, 0.0);
  const int32_t slot = 99;
  const double one = 1.0;
  int32_t expected = 99;
  // The expected status is fetched from the pseudo-item routine itself, because encode has to hand
  // on whatever it answers. The test requires only that it is not 0.
  tavpia_(&slot, &one, std::string(kTextLen, ' ').data(), &expected, kTextLen);
  EXPECT_NE(expected, 0);
  EXPECT_EQ(encode({5099, 4, 5, -1, 8}, 1.0), expected);
  EXPECT_TRUE(outside_untouched(0));
}

TEST_F(ItemValues, RelatedItemsWithoutARelateHaveNoRow) {
  // No relational interface registered: the engine's own answer.
  qxf::values::set_related_routines(nullptr, nullptr);
  const std::array<int32_t, 5> related{-1000017, 4, 3, -1, 4};
  // Without registered routines the answer is -3 both ways. Decoding also clears the number and
  // blanks the text, although the item's type is numeric and a record item of that type would
  // leave the text alone.
  const auto r = decode(related);
  EXPECT_EQ(r.status, -3);
  EXPECT_EQ(r.number, 0.0);
  EXPECT_EQ(r.text, std::string(kTextLen, ' '));
  EXPECT_EQ(encode(related, 5.0), -3);
  EXPECT_TRUE(outside_untouched(0));
}

// With the relational interface linked, a related item names a cursor; a
// cursor that is not open is misuse, fatal under the decoding routine's tag,
// and the caller's value and status stay as they were.
TEST_F(ItemValues, RelatedItemsOfACursorNotOpenAreFatal) {
  // The real routines are registered by hand, so the test does not depend on the relational
  // interface having done so before.
  qxf::values::set_related_routines(&rdbdec_, &rdbenc_);  // as the relational interface registers
  const std::array<int32_t, 5> related{-1000017, 4, 3, -1, 4};
  const auto r = decode(related);
  EXPECT_TRUE(qxb_last_call_fatal());
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().tag, "RDBDEC");
  EXPECT_EQ(qxb::testing::messages().back().text, "Channel not Open.");
  EXPECT_EQ(r.status, 99);
  EXPECT_EQ(r.number, 77.0);
  EXPECT_EQ(r.text, std::string(kTextLen, 'x'));
  EXPECT_TRUE(outside_untouched(0));
}

// The routines are registered as plain function pointers and cannot capture anything, so the test
// passes the wanted status through this variable.
int32_t g_related_status = 0;
// Answers with ten times the width, 40 for width 4, which shows that the descriptor reached the
// routine.
void fake_related_decode(const int32_t *d, double *number, char *text, int32_t *status,
                         size_t len) {
  *number = d[1] * 10.0;
  *status = g_related_status;
}
// Accepts positive numbers only, which shows that the caller's number arrived and that the status
// goes back.
void fake_related_encode(const int32_t *, const double *number, const char *, int32_t *status,
                         size_t) {
  *status = *number > 0 ? 0 : -3;
}

TEST_F(ItemValues, RelatedItemsGoToTheRegisteredRelationalInterface) {
  qxf::values::set_related_routines(fake_related_decode, fake_related_encode);
  const std::array<int32_t, 5> related{-1000017, 4, 3, -1, 4};
  // Statuses 0 and -3 are passed on together with the number. Others, here -7 and 5, become -2,
  // and the number the routine had set is replaced by 0.
  const struct {
    int32_t given, status;
    double number;
  } cases[] = {{0, 0, 40.0}, {-3, -3, 40.0}, {-7, -2, 0.0}, {5, -2, 0.0}};
  for (const auto &c : cases) {
    g_related_status = c.given;
    const auto r = decode(related);
    EXPECT_EQ(r.status, c.status) << c.given;
    EXPECT_EQ(r.number, c.number) << c.given;
  }
  EXPECT_EQ(encode(related, 5.0), 0);
  EXPECT_EQ(encode(related, -5.0), -3);
  // The fake would accept this positive number with 0, so -1 proves that the two-byte range check
  // refused it beforehand.
  EXPECT_EQ(encode({-1000017, 2, 5, -1, 4}, 1e6), -1);  // range checks come first
}

// The fake evaluator: code[0].value picks the behaviour.
void fake_evaluate(const int32_t *code, const void *record, const int32_t *, double *value,
                   int32_t *status) {
  *status = 0;
  // The code arrives as plain 32-bit words. Word 0 is the kind of the first element and word 1 its
  // value, which is where the test stores the behaviour. The default case sets a number as well as
  // a failing status.
  switch (code[1]) {
    case 1:  // logical: does the record begin with 'Y'?
      *value = static_cast<const char *>(record)[0] == 'Y' ? 1.0 : 0.0;
      break;
    case 2:  // character: string-constant slot 3
      *value = 2.95;
      break;
    case 3:
      *value = 2.5;
      break;
    default:
      *value = 123.0;
      *status = -1;
  }
}

TEST_F(ItemValues, EquationItemsAreEvaluatedAndConvertedByTheirType) {
  using namespace qxf::trn;
  // Slot n is read as item 6000 + n below. The last two have the same type and differ only in
  // whether the evaluation succeeds.
  const struct {
    int type, behaviour;
  } slots[] = {{kLogicalType, 1}, {kCharacter, 2}, {kNumeric, 3}, {kNumeric, 4}};
  for (int n = 1; n <= 4; ++n) {
    equation(n).type = slots[n - 1].type;
    equation(n).code[0] = {kNumber, slots[n - 1].behaviour};
    equation(n).owner = 1;
  }
  // The text is padded with blanks and its used length is held separately, so both have to be set.
  StringSlot &s = string(3);
  s.text.fill(' ');
  std::memcpy(s.text.data(), "HELLO", 5);
  s.length = 5;

  // No evaluator yet: the evaluation fails.
  auto r = decode({6001, 1, 2, -1, 1});
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.number, 0.0);

  qxf::values::set_equation_evaluator(fake_evaluate);
  // Byte 0 lies outside any item decoded here. The evaluator is given the whole record, so
  // changing it changes the equation's result.
  record[0] = 'Y';
  r = decode({6001, 1, 2, -1, 1});
  EXPECT_EQ(r.status, 0);
  // A logical result is delivered twice, as 1 or 0 in the number and as T or F in the blanked
  // text.
  EXPECT_EQ(r.number, 1.0);
  EXPECT_EQ(r.text, "T" + std::string(kTextLen - 1, ' '));
  record[0] = 'N';
  r = decode({6001, 1, 2, -1, 1});
  EXPECT_EQ(r.number, 0.0);
  EXPECT_EQ(r.text[0], 'F');

  // The evaluator returns 2.95, which leads to string slot 3: the lookup adds a tenth and drops
  // the fraction, 3.05 to 3.
  r = decode({6002, 5, 2, -1, 5});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text, "HELLO" + std::string(kTextLen - 5, ' '));

  // A numeric equation fills the number only; the caller's text stays.
  r = decode({6003, 8, 6, 5, 16});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.number, 2.5);
  EXPECT_EQ(r.text, std::string(kTextLen, 'x'));

  r = decode({6004, 8, 6, 5, 16});  // a failed evaluation passes its status on
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.text, std::string(kTextLen, 'x'));

  EXPECT_EQ(decode({6021, 8, 6, 5, 16}).status, -1);  // no such slot
  // Equations can only be read. Storing into one is refused even though its slot is in use.
  EXPECT_EQ(encode({6001, 1, 2, -1, 1}, 1.0, "T"), -1);

  // tavde2_ knows no equation items.
  double number = 1.0;
  int32_t status = 99;
  std::string text(kTextLen, 'x');
  const int32_t d[5] = {6001, 1, 2, -1, 1};
  // The descriptor is the one tavdec_ evaluated above, so the different answer is due to the
  // routine and not to the slot.
  tavde2_(record.data(), &reclen, d, &number, text.data(), &status, text.size());
  EXPECT_EQ(status, -2);
  EXPECT_EQ(number, 0.0);
}

TEST_F(ItemValues, StringConstantsAreFoundByTheNumberPlusATenth) {
  qxf::trn::StringSlot &s = qxf::trn::string(3);
  s.text.fill(' ');
  std::memcpy(s.text.data(), "ABC", 3);
  s.length = 3;
  // A tenth is added and the fraction dropped: 2.95 becomes 3.05 and 3.85 becomes 3.95, and both
  // select slot 3. The tenth makes up for a number that lies slightly below its whole value.
  for (double n : {3.0, 2.95, 3.85}) {
    std::string text(10, 'x');
    tavstr_(&n, text.data(), text.size());
    EXPECT_EQ(text, "ABC       ") << n;
  }
  // Numbers that select no slot give a blank text and no error. NaN and 1e300 have no integer
  // value, so they must be caught before any conversion.
  for (double n : {0.0, -1.0, 101.0, kNaN, 1e300}) {
    std::string text(10, 'x');
    tavstr_(&n, text.data(), text.size());
    EXPECT_EQ(text, std::string(10, ' ')) << n;
  }
}

// The same descriptor is given to both routines, and the two texts stand side by side because they
// differ for whole numbers.
struct FormatCase {
  int32_t width, type, decimals, output_width;
  const char *host;      // tavfmt_
  const char *listings;  // tavfmt2_
};

TEST_F(ItemValues, OutputFormatTextsFollowTheItemType) {
  // Listings show numbers without decimals with one decimal and two more positions: output width 5
  // gives (I 5) for the host but (F 7.1) for listings. With positive decimals both use the given
  // width. The exception is an N item of width 1, which is an integer for the host whatever its
  // decimals. The host text also carries decimals of -1 through unchanged, as in (F 8.-1), which
  // parse_edit does not accept.
  const FormatCase cases[] = {
      {8, 1, -1, 5, "(I2,'/',I2)", "(I2,'/',I2)"},
      {8, 1, -1, 8, "(I2,'/',I2,'/',I2)", "(I2,'/',I2,'/',I2)"},
      {8, 1, -1, 10, "(I2,'/',I2,'/',I4)", "(I2,'/',I2,'/',I4)"},
      {8, 0, -1, 8, "(I2,'/',I2,'/',I2)", "(I2,'/',I2,'/',I2)"},  // below 1: a date
      {20, 2, -1, 20, "(A 20)", "(A 20)"},
      {320, 2, -1, 320, "(A320)", "(A320)"},
      {5, 3, -1, 5, "(I 5)", "(F 7.1)"},
      {10, 4, 2, 10, "(F10. 2)", "(F10. 2)"},
      {8, 4, 0, 8, "(F 8. 0)", "(F10.1)"},
      {8, 4, -1, 8, "(F 8.-1)", "(F10.1)"},
      {1, 4, 0, 1, "(I 1)", "(F 3.1)"},
      {1, 4, 2, 1, "(I 1)", "(F 1. 2)"},
      {2, 5, -1, 6, "(I 6)", "(F 8.1)"},
      {4, 5, -1, 11, "(I11)", "(F13.1)"},
      {8, 6, 3, 12, "(F12. 3)", "(F12. 3)"},
      {4, 6, 0, 10, "(F10. 0)", "(F12.1)"},
      {4, 6, -1, 10, "(F10.-1)", "(F12.1)"},
      {16, 3, -1, 120, "(I120)", "(F122.1)"},  // wider than two positions
  };
  for (const auto &c : cases) {
    const int32_t d[5] = {1, c.width, c.type, c.decimals, c.output_width};
    for (bool listings : {false, true}) {
      std::string text(18, 'x');
      int32_t status = 99;
      (listings ? tavfmt2_ : tavfmt_)(d, text.data(), &status, text.size());
      EXPECT_EQ(status, 0);
      std::string want = listings ? c.listings : c.host;
      // The routines fill the whole field, so the expected text is padded with blanks to its 18
      // characters.
      want.resize(18, ' ');
      EXPECT_EQ(text, want) << "type " << c.type << " output width " << c.output_width;
    }
  }
  EXPECT_TRUE(qxb::testing::messages().empty());
}

TEST_F(ItemValues, UnsupportedOutputFormatsReportAndLeaveTheTextAlone) {
  const struct {
    int32_t width, type, output_width, status;
    const char *message;
  } cases[] = {
      {8, 7, 8, -1, "Only Item Types D, C, I, N, B and F are Supported."},
      {8, 1, 6, -2, "Only output widths of 5, 8 or 10 are supported for Dates."},
      {8, 0, 6, -2, "Only output widths of 5, 8 or 10 are supported for Dates."},
      {321, 2, 321, -3, "Character lengths > 320 are not supported."},
      {3, 5, 6, -4, "Lengths other than 2 and 4 are not supported for B items."},
      {6, 6, 10, -5, "Lengths other than 4 and 8 are not supported for F items."},
  };
  // Type 0 counts as a date, so an output width of 6 gets the date message and not the one for
  // unsupported types.
  for (const auto &c : cases) {
    const int32_t d[5] = {1, c.width, c.type, 2, c.output_width};
    for (auto routine : {tavfmt_, tavfmt2_}) {
      // Cleared for every call, so that the count of one below belongs to this routine and this
      // case alone.
      qxb::testing::clear_messages();
      std::string text(18, 'x');
      int32_t status = 99;
      routine(d, text.data(), &status, text.size());
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(text, std::string(18, 'x'));
      ASSERT_EQ(qxb::testing::messages().size(), 1u);
      const auto &m = qxb::testing::messages()[0];
      EXPECT_EQ(m.severity, 4);
      EXPECT_EQ(m.tag, "");
      EXPECT_EQ(m.number, -1);
      EXPECT_EQ(m.text, c.message);
    }
  }
}

TEST_F(ItemValues, TheDecodeTwinCopiesOnlyCharacterTexts) {
  put("word      ");
  const int32_t chr[5] = {kStart, 10, 2, -1, 10};
  // Room for 320 characters and the terminator that the twin adds.
  char text[321];
  std::memset(text, 'x', sizeof text);
  double number = 3.0;
  EXPECT_EQ(tavdecC(record.data(), reclen, chr, &number, text), 0);
  // Stored with trailing blanks, returned without them: the comparison ends at the terminator, so
  // "word" must be followed directly by it.
  EXPECT_STREQ(text, "word");
  EXPECT_EQ(number, 3.0);

  put("  42");
  const int32_t integer[5] = {kStart, 4, 3, -1, 4};
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(tavdecC(record.data(), reclen, integer, &number, text), 0);
  EXPECT_EQ(number, 42.0);
  // For a numeric item not even a terminator is written. Both ends of the buffer are checked,
  // since the longest text would put its terminator at index 320.
  EXPECT_EQ(text[0], 'x');
  EXPECT_EQ(text[320], 'x');
}

TEST_F(ItemValues, TheEncodeTwinPassesAtMost320CharactersOfText) {
  const int32_t chr[5] = {1, 320, 2, -1, 320};
  std::string longer(330, 'a');
  // A cycling alphabet, so that a copy that is shifted or starts at the wrong character differs
  // from the expected text.
  for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(tavencC(chr, 0.0, longer.c_str(), reclen, record.data()), 0);
  EXPECT_EQ(std::string(record.data(), 320), longer.substr(0, 320));
  // The item fills indexes 0 to 319, so this is the first byte that the ten surplus characters
  // would have reached.
  EXPECT_EQ(record[320], '#');

  // The text ends at its terminator and the rest of the item is blanked, so nothing of the long
  // text before it remains.
  EXPECT_EQ(tavencC(chr, 0.0, "hi", reclen, record.data()), 0);
  EXPECT_EQ(std::string(record.data(), 4), "hi  ");

  const int32_t integer[5] = {1, 4, 3, -1, 4};
  // A numeric item needs no text, so a null pointer is accepted here.
  EXPECT_EQ(tavencC(integer, 42.0, nullptr, reclen, record.data()), 0);
  EXPECT_EQ(std::string(record.data(), 4), "  42");
  // Five digits do not fit four bytes. The item keeps the "  42" of the previous call.
  EXPECT_EQ(tavencC(integer, 12345.0, "", reclen, record.data()), -1);
  EXPECT_EQ(std::string(record.data(), 4), "  42");
}

}  // namespace
