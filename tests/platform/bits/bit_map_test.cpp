// Bit maps: the caller's words, position p at bit (p - 1) mod 32 of word
// (p - 1) / 32 + 1, lowest bit first.
#include <array>
#include <vector>

#include "qxbase/bits.h"
#include "support/qxtest.hpp"

namespace {

// Checks the bit-map routines on small maps held in ordinary variables and arrays. Positions are
// set, read back and cleared one at a time, then walked in ascending order, and the range tests
// look at the words next to the map as well. A map has no handle: the pointer and the word count
// given with each call are its whole state, so the two must agree.
class BitMapTest : public qxtest::Test {};

TEST_F(BitMapTest, PositionsLieInTheirWordsLowestBitFirst) {
  struct Case {
    int32_t pos;
    int word;  // 0-based index into the map
    uint32_t value;
  } cases[] = {{1, 0, 1u}, {2, 0, 2u}, {32, 0, 0x80000000u}, {33, 1, 1u}, {64, 1, 0x80000000u},
               {65, 2, 1u}, {96, 2, 0x80000000u}};
  // Position 33 gives (33 - 1) / 32 = 1 and bit 0, so word 1 must hold 1 and the rest 0. Position
  // 32 is the sign bit of word 0, hence the unsigned comparison.
  for (const auto &c : cases) {
    std::array<int32_t, 3> map{};
    int32_t n = 3, one = 1;
    setmap_(map.data(), &n, &c.pos, &one);
    for (int w = 0; w < 3; ++w)
      EXPECT_EQ(static_cast<uint32_t>(map[w]), w == c.word ? c.value : 0u) << "position " << c.pos;
    EXPECT_EQ(getmap_(map.data(), &n, &c.pos), 1);
    int32_t zero = 0;
    setmap_(map.data(), &n, &c.pos, &zero);
    EXPECT_EQ(map, (std::array<int32_t, 3>{})) << "position " << c.pos;
  }
}

TEST_F(BitMapTest, WalkCrossesWordBoundaries) {
  std::array<int32_t, 4> map{};
  int32_t n = 4, one = 1;
  inimap_(map.data(), &n);
  const std::vector<int32_t> set_positions{1, 31, 32, 33, 64, 65, 128};
  for (int32_t p : set_positions) setmap_(map.data(), &n, &p, &one);
  std::vector<int32_t> walked;
  // The walk starts from 0 and passes back the position last found. A result of 0 can mean the end
  // because positions count from 1.
  int32_t p = 0;
  while ((p = nxtmap_(map.data(), &n, &p)) != 0) walked.push_back(p);
  EXPECT_EQ(walked, set_positions);
  // Four words end at position 4 * 32 = 128, so nothing follows it. A negative start acts like 0
  // and finds position 1.
  int32_t last = 128, beyond = 500, negative = -4;
  EXPECT_EQ(nxtmap_(map.data(), &n, &last), 0);
  EXPECT_EQ(nxtmap_(map.data(), &n, &beyond), 0);
  EXPECT_EQ(nxtmap_(map.data(), &n, &negative), 1);
}

TEST_F(BitMapTest, PositionsOutsideTheMapAreIgnoredAndReadZero) {
  // A two-word map with guard words on either side.
  std::array<int32_t, 4> words{77, 0, 0, 88};
  // The map covers positions 1 to 64, so 65 would be the lowest bit of the guard holding 88.
  int32_t *map = words.data() + 1;
  int32_t n = 2, one = 1;
  for (int32_t p : {0, -1, 65, 1000}) {
    setmap_(map, &n, &p, &one);
    EXPECT_EQ(getmap_(map, &n, &p), 0) << "position " << p;
  }
  EXPECT_EQ(words, (std::array<int32_t, 4>{77, 0, 0, 88}));
  inimap_(map, &n);
  EXPECT_EQ(words[0], 77);
  EXPECT_EQ(words[3], 88);
}

TEST_F(BitMapTest, ChannelMapOfOneWordHoldsChannelsOneToThirtyTwo) {
  // The word starts with all its bits set, so the zero below must come from inimap_.
  int32_t map = -1, n = 1, zero = 0;
  inimap_(&map, &n);
  EXPECT_EQ(map, 0);
  for (int32_t c : {1, 30, 32}) {
    int32_t one = 1;
    setmap_(&map, &n, &c, &one);
  }
  int32_t c = 30;
  setmap_(&map, &n, &c, &zero);
  std::vector<int32_t> open;
  for (int32_t p = 0; (p = nxtmap_(&map, &n, &p)) != 0;) open.push_back(p);
  EXPECT_EQ(open, (std::vector<int32_t>{1, 32}));
}

}  // namespace
