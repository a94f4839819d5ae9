// Index state: which items a write on an update channel changes, the first
// write's deletions, the close's re-dating and the start-up reset.
#include <vector>

#include "index/indexstate.hpp"
#include "qxfeat/index.h"
#include "support/qxtest.hpp"

namespace {

using namespace qxf::idx;

// Items of a 20-byte record: 1..2 regular, 3..5 redefined over them, 6 after.
const std::vector<ItemBytes> kItems = {
    {1, 1, 4},   // A   bytes 1-4
    {2, 5, 4},   // B   bytes 5-8
    {3, 5, 2},   // B1  bytes 5-6, inside B
    {4, 3, 4},   // AB  bytes 3-6, across A and B
    {5, 7, 2},   // B2  bytes 7-8
    {6, 9, 12},  // C   bytes 9-20
};

// Channel state outlives a single test, so each SetUp runs the start-up reset: the switch is on
// and no marks or pending writes of an earlier test are left.
class IndexState : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    tavxin_();
  }
  // Takes the 1-based item number and passes on only that item's start and width, so marking has
  // to find the item by its bytes. Item 2 becomes start 5, width 4.
  static void lookup(int ch, int number) {
    const ItemBytes &it = kItems[number - 1];
    mark_lookup(ch, it.start, it.width, kItems);
  }
};

TEST_F(IndexState, ALookupOnAnUpdateChannelMarksTheItemAndEveryItemOverlappingIt) {
  struct Row {
    int looked_up;
    std::vector<int32_t> marked;
  };
  const Row rows[] = {
      {2, {2, 3, 4, 5}},  // B covers B1 and B2 and half of AB
      {3, {2, 3, 4}},     // B1 lies in B and AB, not in B2
      {1, {1, 4}},
      {6, {6}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.looked_up);
    // The open and close around each row keep marks from carrying over: a 5 left from the first
    // row would break the second row's {2, 3, 4}.
    note_open(5, 2);
    lookup(5, r.looked_up);
    EXPECT_EQ(changed_items(5), r.marked);
    EXPECT_EQ(first_write_deletes(5), FirstWrite::kMarkedItems);
    note_close(5);
  }
}

TEST_F(IndexState, LookupsAccumulateUntilTheFirstWriteAndThenMarkNothingMore) {
  note_open(3, 12);
  lookup(3, 1);
  lookup(3, 6);
  EXPECT_EQ(changed_items(3), (std::vector<int32_t>{1, 4, 6}));
  // From here the marks are frozen. Looking up item 5 would otherwise add 2 and 5, since bytes 7-8
  // lie inside item 2.
  end_write_pending(3);
  EXPECT_EQ(first_write_deletes(3), FirstWrite::kNothing);
  lookup(3, 5);
  EXPECT_EQ(changed_items(3), (std::vector<int32_t>{1, 4, 6}));
  EXPECT_TRUE(item_changed(3, 4));
  EXPECT_FALSE(item_changed(3, 5));
}

TEST_F(IndexState, TheFirstWriteDeletesEveryIndexOnlyAfterAnUpdateOpenWithoutLookups) {
  // No row does a lookup, so the answer depends on the open mode alone: modes 2 and 12 give
  // kEveryIndex, the others kNothing.
  const struct {
    int32_t mode;
    FirstWrite deletes;
  } rows[] = {{1, FirstWrite::kNothing},
              {2, FirstWrite::kEveryIndex},
              {3, FirstWrite::kNothing},
              {12, FirstWrite::kEveryIndex},
              {14, FirstWrite::kNothing}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.mode);
    note_open(7, r.mode);
    EXPECT_EQ(first_write_deletes(7), r.deletes);
    note_close(7);
  }
  note_open(7, 14);
  EXPECT_EQ(channel_state(7)->mode14, -1);
}

TEST_F(IndexState, LookupsWithTheSwitchOffMarkNothing) {
  note_open(4, 2);
  const int32_t off = 0, on = -1;
  tavxtd_(&off);
  lookup(4, 2);
  // The switch is on again before the checks, so the empty result comes from the lookup having
  // been ignored, not from the switch hiding its marks.
  tavxtd_(&on);
  EXPECT_FALSE(has_changed_items(4));
  EXPECT_EQ(first_write_deletes(4), FirstWrite::kEveryIndex);
  lookup(4, 1);
  EXPECT_EQ(changed_items(4), (std::vector<int32_t>{1, 4}));
}

TEST_F(IndexState, LookupsOfNamesWithoutRecordBytesLeaveEveryIndexToBeDeleted) {
  note_open(2, 2);
  // None of these starts falls in bytes 1-20, which the items cover, so no item overlaps and the
  // channel stays as it was after the open.
  for (int32_t start : {5002, 6001, -3000001, 0}) mark_lookup(2, start, 4, kItems);
  EXPECT_FALSE(has_changed_items(2));
  EXPECT_EQ(first_write_deletes(2), FirstWrite::kEveryIndex);
}

TEST_F(IndexState, ClearedBitsMeanNothingIsMarked) {
  note_open(6, 2);
  lookup(6, 6);
  // Clearing takes the channel back to an update open without lookups, so the answer is
  // kEveryIndex and not kMarkedItems.
  clear_changed_items(6);
  EXPECT_FALSE(has_changed_items(6));
  EXPECT_EQ(first_write_deletes(6), FirstWrite::kEveryIndex);
}

// Three things must hold together: the first write is over, the caller's flag is true and the
// switch is on. Each refusal below lacks one of them.
TEST_F(IndexState, TheCloseRedatesOnlyAfterAWriteWhileTheSwitchIsOn) {
  note_open(9, 2);
  EXPECT_FALSE(close_redates(9, true)) << "nothing was written";
  end_write_pending(9);
  EXPECT_TRUE(close_redates(9, true));
  EXPECT_FALSE(close_redates(9, false));
  const int32_t off = 0;
  tavxtd_(&off);
  EXPECT_FALSE(close_redates(9, true));
}

TEST_F(IndexState, StartUpResetClearsEveryChannelAndTurnsTheSwitchOn) {
  for (int ch = 1; ch <= kTableChannels; ++ch) {
    note_open(ch, 2);
    lookup(ch, 1);
    // Nonzero values are planted in the fields, so the zeros checked later can only come from the
    // reset.
    ChannelState &c = *channel_state(ch);
    c.open = 1;
    c.item = 3;
    c.mtree = 17;
  }
  const int32_t off = 0;
  tavxtd_(&off);
  tavxin_();
  EXPECT_EQ(index_state().marking, -1);
  for (int ch = 1; ch <= kTableChannels; ++ch) {
    const ChannelState &c = *channel_state(ch);
    EXPECT_EQ(c.open, 0);
    EXPECT_EQ(c.item, 0);
    EXPECT_EQ(c.mtree, 0);
    EXPECT_EQ(c.write_pending, 0);
    EXPECT_FALSE(has_changed_items(ch));
  }
}

TEST_F(IndexState, ChannelsOutsideOneToThirtyHaveNoState) {
  // 0 and 31 are the nearest numbers outside the range. An update open there is ignored:
  // first_write_deletes answers kNothing, where a valid channel would give kEveryIndex.
  for (int ch : {0, 31, -1}) {
    EXPECT_EQ(channel_state(ch), nullptr);
    note_open(ch, 2);
    mark_lookup(ch, 1, 4, kItems);
    EXPECT_FALSE(marks_lookups(ch));
    EXPECT_EQ(first_write_deletes(ch), FirstWrite::kNothing);
    EXPECT_TRUE(changed_items(ch).empty());
  }
}

}  // namespace
