// Byte order and moves: the conversions by channel kind under both process
// orders, the explicit little-endian ones, table-record conversion tables,
// the directory and item record fields, and the word and byte moves.
#include <array>
#include <cstring>
#include <vector>

#include "qxbase/byteorder.h"
#include "support/qxtest.hpp"

namespace {

using qxb::testing::FileOrder;

// Checks the byte-order conversions and the moves by comparing raw bytes before and after each
// call. The conversions work in place and depend on a process-wide file order, which a test sets
// before it converts; a table channel can also carry a state of its own that takes precedence.
// Expected bytes are built by reversing fields independently with std::reverse. The expectations
// assume a little-endian host, where the big file order swaps and the little one does not.
class ByteOrderTest : public qxtest::Test {};

// Copies the value's bytes in memory order with memcpy, which works for integers and
// floating-point values alike without aliasing trouble.
template <class T>
std::vector<unsigned char> bytes_of(const T &v) {
  std::vector<unsigned char> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

// Takes its argument by value, so the caller's saved bytes stay in their original order.
std::vector<unsigned char> reversed(std::vector<unsigned char> b) {
  std::reverse(b.begin(), b.end());
  return b;
}

TEST_F(ByteOrderTest, KindsZeroAndTwoFollowTheProcessOrder) {
  for (const FileOrder order : {FileOrder::little, FileOrder::big}) {
    SCOPED_TRACE(order == FileOrder::big ? "big" : "little");
    // The reset comes first so that a pass does not inherit the order set by the one before it.
    qxb::testing::reset_all();
    ASSERT_TRUE(qxb::testing::set_file_order(order));
    const bool swapped = order == FileOrder::big;  // this host is little-endian
    const int32_t one = 1, channel = 5;
    for (const int32_t kind : {0, 2}) {
      int16_t s = 0x0102;
      int32_t i = 0x01020304;
      float f = 1.25f;
      double d = -7.5;
      // The original bytes are saved now because the calls below overwrite the variables.
      const auto s0 = bytes_of(s), i0 = bytes_of(i), f0 = bytes_of(f), d0 = bytes_of(d);
      swi2fn_(&s, &one, &kind, &channel);
      swi4fn_(&i, &one, &kind, &channel);
      swr4fn_(&f, &one, &kind, &channel);
      swd8fn_(&d, &one, &kind, &channel);
      EXPECT_EQ(bytes_of(s), swapped ? reversed(s0) : s0);
      EXPECT_EQ(bytes_of(i), swapped ? reversed(i0) : i0);
      EXPECT_EQ(bytes_of(f), swapped ? reversed(f0) : f0);
      EXPECT_EQ(bytes_of(d), swapped ? reversed(d0) : d0);
      // The second group of calls undoes the first. Reversing twice restores the value, and no
      // swap at all does too, so the same checks serve both orders.
      swi2tn_(&s, &one, &kind, &channel);
      swi4tn_(&i, &one, &kind, &channel);
      swr4tn_(&f, &one, &kind, &channel);
      swd8tn_(&d, &one, &kind, &channel);
      EXPECT_EQ(s, 0x0102);
      EXPECT_EQ(i, 0x01020304);
      EXPECT_EQ(f, 1.25f);
      EXPECT_EQ(d, -7.5);
    }
    // Counts below 1 convert nothing; the explicit little-endian routines
    // ignore the setting.
    int32_t w[2] = {1, 2};
    const int32_t zero = 0, two = 2, kind = 0;
    // Under the big order a count of 1 or 2 would change w here, so the unchanged values show that
    // the zero count is respected.
    swi4fn_(w, &zero, &kind, &one);
    swi4ln_(w, &two);
    swi4nl_(w, &two);
    // One 8-byte value spans both words of w, so a count of one covers the array.
    swd8ln_(w, &one);
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[1], 2);
  }
}

TEST_F(ByteOrderTest, TableChannelConvertsItsRegisteredBinaryItems) {
  ASSERT_TRUE(qxb::testing::set_file_order(FileOrder::big));
  const int32_t ch = 3, kind = 3;
  std::array<unsigned char, 4096> rec{};
  // Each of these bytes holds its own 1-based position, so a result shows where its bytes came
  // from: 6, 5, 4, 3 is the item at 3 reversed.
  for (std::size_t i = 0; i < 40; ++i) rec[i] = static_cast<unsigned char>(i + 1);
  rec[4094] = 0xAA;
  rec[4095] = 0xBB;
  const auto original = rec;
  const int32_t items = 6;
  // The channel's table is made first and then filled item by item; freswp_ drops it again further
  // down.
  aloswp_(&ch, &items);
  struct Item {
    int32_t start, type, width;
  };
  // Starts count from 1 and widths are in bytes. Types 5 and 6 are reversed at widths 2, 4 and 8.
  // The last item would end at 4095 + 8 - 1 = 4102, outside the 4096-byte record, so its bytes
  // stay as they are.
  const Item registered[] = {{1, 5, 2},  {3, 5, 4},     {7, 6, 4},  {11, 6, 8},
                             {19, 2, 8}, {27, 5, 3},    {4095, 6, 8}};
  for (const Item &it : registered) setswp_(&ch, &it.start, &it.type, &it.width);
  swptblfn_(rec.data(), &kind, &ch);
  const std::vector<unsigned char> expected_head = {2, 1, 6, 5, 4, 3, 10, 9, 8, 7, 18, 17, 16, 15, 14, 13, 12, 11};
  EXPECT_EQ(std::vector<unsigned char>(rec.begin(), rec.begin() + 18), expected_head);
  EXPECT_TRUE(std::equal(rec.begin() + 18, rec.end(), original.begin() + 18));  // C, odd width, past 4096
  const int32_t other_kind = 2;
  swptbltn_(rec.data(), &other_kind, &ch);  // only kind 3 converts
  EXPECT_EQ(rec[0], 2);
  swptbltn_(rec.data(), &kind, &ch);
  EXPECT_EQ(rec, original);
  // A state of its own overrides the process order.
  const int32_t little = 1;
  // State 1 means little for this channel alone; the process order is still big at this point.
  setswpchn_(&kind, &ch, &little);
  swptblfn_(rec.data(), &kind, &ch);
  EXPECT_EQ(rec, original);
  int32_t state = 9;
  getswpchn_(&kind, &ch, &state);
  EXPECT_EQ(state, 1);
  freswp_(&ch);
  // State -1 means that the channel has none of its own, so the big process order applies again.
  // Only the missing table keeps the record unchanged below.
  const int32_t none = -1;
  setswpchn_(&kind, &ch, &none);
  getswpchn_(&kind, &ch, &state);
  EXPECT_EQ(state, -1);
  swptblfn_(rec.data(), &kind, &ch);  // no table any more
  EXPECT_EQ(rec, original);
}

TEST_F(ByteOrderTest, DirectoryAndItemRecordsConvertExactlyTheirNumericFields) {
  ASSERT_TRUE(qxb::testing::set_file_order(FileOrder::big));
  // The lists hold 0-based offsets of the numeric fields. Bytes outside them must not change, so
  // both a missed field and a swap too many make the comparison fail.
  struct Case {
    std::size_t size;
    void (*fn)(void *);
    std::vector<int> int16_at, int32_at;
  };
  const Case cases[] = {
      {380, swpdirnb_, {40, 42, 60, 62, 68, 70, 72, 74, 76}, {64, 328, 332, 336, 340, 344}},
      {380, swpdirbn_, {40, 42, 60, 62, 68, 70, 72, 74, 76}, {64, 328, 332, 336, 340, 344}},
      {144, swpitmnb_, {16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 74, 76, 110, 112, 114, 116}, {}},
      {144, swpitmbn_, {16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 74, 76, 110, 112, 114, 116}, {}},
  };
  for (const Case &c : cases) {
    std::vector<unsigned char> rec(c.size);
    // Within a field the bytes differ by multiples of 7 that are not multiples of 256, so
    // reversing it is sure to show.
    for (std::size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<unsigned char>(i * 7 + 1);
    std::vector<unsigned char> expected = rec;
    for (int at : c.int16_at) std::reverse(expected.begin() + at, expected.begin() + at + 2);
    for (int at : c.int32_at) std::reverse(expected.begin() + at, expected.begin() + at + 4);
    c.fn(rec.data());
    EXPECT_EQ(rec, expected) << c.size;
  }
  qxb::testing::reset_all();
  ASSERT_TRUE(qxb::testing::set_file_order(FileOrder::little));
  std::vector<unsigned char> rec(380, 9);
  swpdirnb_(rec.data());
  EXPECT_EQ(rec, std::vector<unsigned char>(380, 9));
}

TEST_F(ByteOrderTest, PrecisionMovesWidenAndNarrowAlsoInPlace) {
  const int32_t n = 4;
  const double wide[4] = {1.5, -2.0, 1e10, 0.1};
  float narrow[4];
  mover_(wide, narrow, &n);
  EXPECT_EQ(narrow[0], 1.5f);
  EXPECT_EQ(narrow[3], 0.1f);
  double back[4];
  moved_(narrow, back, &n);
  EXPECT_EQ(back[2], static_cast<double>(1e10f));
  // In place, as the single-precision readers and writers use them.
  union {
    double d[4];
    float f[8];
  } area;
  std::memcpy(area.d, wide, sizeof wide);
  mover_(area.d, area.f, &n);
  EXPECT_EQ(std::vector<float>(area.f, area.f + 4), std::vector<float>(narrow, narrow + 4));
  // Source and target share their first byte. Going upwards, double 0 would cover floats 0 and 1
  // before float 1 was read, so widening has to run from the last element or through a copy.
  moved_(area.f, area.d, &n);
  EXPECT_EQ(std::vector<double>(area.d, area.d + 4), std::vector<double>(back, back + 4));
  int32_t words[6] = {1, 2, 3, 4, 5, 6};
  const int32_t four = 4;
  // The ranges overlap by two words. A plain upward copy would give 1, 2, 1, 2, 1, 2; the expected
  // 1, 2, 1, 2, 3, 4 needs a move that allows for overlap.
  movei_(words, words + 2, &four);
  EXPECT_EQ(std::vector<int32_t>(words, words + 6), (std::vector<int32_t>{1, 2, 1, 2, 3, 4}));
}

TEST_F(ByteOrderTest, ByteMovesCountFromOneAndStayInsideTheRecord) {
  char src[] = "abcdefgh", dst[] = "........";
  // Four bytes from position 3, "cdef", go to position 2 of the target, which is index 1.
  const int32_t s = 3, d = 2, count = 4;
  bytmov_(src, &s, dst, &d, &count);
  EXPECT_STREQ(dst, ".cdef...");
  char rec[8] = {'H', 'E', 'L', 'L', 'O', 'W', 'O', 'R'};
  // From position 6 the record has only 8 - 6 + 1 = 3 bytes left, so the other two characters of
  // the text become blanks.
  const int32_t reclen = 8, start = 6, width = 5;
  char text[6] = "zzzzz";
  bytchr_(rec, &reclen, &start, &width, text, 5);
  EXPECT_EQ(std::string(text, 5), "WOR  ");  // nothing beyond the record's 8 bytes
  const int32_t two = 2, three = 3;
  chrbyt_("ab", rec, &reclen, &two, &three, 2);
  EXPECT_EQ(std::string(rec, 8), "Hab OWOR");  // blank-padded to the width
  // Positions 6 to 8 take X, Y and Z; the W would fall on position 9 and is dropped.
  chrbyt_("XYZW", rec, &reclen, &start, &width, 4);
  EXPECT_EQ(std::string(rec, 8), "Hab OXYZ");
  unsigned char i16[3] = {0, 0, 0};
  // Only the low 16 bits are stored, so 0x12345 becomes 0x2345.
  const int32_t v = 0x12345;
  ints_(&v, i16 + 1);  // unaligned
  int16_t got;
  std::memcpy(&got, i16 + 1, 2);
  EXPECT_EQ(got, 0x2345);
  unsigned char byte = 0;
  // The low byte of 0x1FF is 0xFF. Reading it back gives 255 and not -1, so bytes count as
  // unsigned.
  const int32_t big = 0x1FF;
  intbyte_(&big, &byte);
  EXPECT_EQ(byte, 0xFF);
  int32_t value = 0;
  byteint_(&byte, &value);
  EXPECT_EQ(value, 255);
}

}  // namespace
