// Lookup tables: opening into the ten slots, searching by the linear way
// and through an index, reading records by number, the information KODEs,
// closing, and the statuses and messages of every failure.
#include "tablecmds/rewrite_fixture.hpp"

namespace rewrite_test {
namespace {

// The starting values are marks: search hands number, record and status straight to seatbl_, so a
// member that still holds its mark after a call was not written.
struct Hit {
  int32_t status = 99;
  int32_t record = -7;
  double number = -7;
  std::string text = "untouched";
};

class LookupTables : public RewriteTest {
 protected:
  // The join table J: K (B 4) = keys, NAME (C 3) = "R1", "R2", ...
  void SetUp() override {
    RewriteTest::SetUp();
    // The keys are out of order and 10 repeats on purpose. Records 1 to 4 hold 30, 10, 20, 10, so
    // a search for 10 has two right answers, 2 and 4. The expected records, names and counts below
    // all rest on this list.
    make_join("J", {30, 10, 20, 10});
  }

  // For "J" this gives tavo followed by "!vek!J". The failed open of "NOPE" expects the same full
  // text in its message.
  std::string path(std::string_view table) const { return tavo + "!vek!" + std::string(table); }

  // Returns the slot when the status is 0 and the status otherwise. One number is enough because
  // slots count from 1 and the failures tested are negative. slot_out also receives the slot
  // variable after a failure, where -5 means opntbl_ left it alone.
  int32_t open_lookup(std::string_view table, std::string_view item1, std::string_view item2,
                      int32_t *slot_out = nullptr) {
    Path p(path(table));
    Item a(item1), b(item2);
    int32_t slot = -5, st = 99;
    opntbl_(&slot, p.data, a.data, b.data, &st, p.size(), a.size(), b.size());
    if (slot_out != nullptr) *slot_out = slot;
    return st == 0 ? slot : st;
  }

  // Passes both forms of the key on every call: a test on K leaves the text blank, and a test on
  // NAME gives 0 as the number. The output text is preset to the same mark as Hit, so a search
  // without a match can be seen to leave it.
  Hit search(int32_t slot, double key, std::string_view key_text = "") {
    Field<16> k(key_text);
    Field<320> out("untouched");
    Hit h;
    seatbl_(&slot, &key, k.data, &h.number, out.data, &h.record, &h.status, k.size(), out.size());
    h.text = out.str();
    return h;
  }

  int32_t inf(int32_t slot, int32_t kode) { return inftbl_(&slot, &kode); }
  void close_lookup(int32_t slot) { clstbl_(&slot); }
};

TEST_F(LookupTables, ALinearSearchFindsKeysBeforeAndAfterThePreviousMatch) {
  const int32_t slot = open_lookup("J", "K", "NAME");
  ASSERT_EQ(slot, 1);
  EXPECT_EQ(inf(slot, 5), 0);
  // The order of the cases matters, since the slot remembers its last match. After 20 at record 3,
  // key 30 is found back at record 1. After the second 20, key 10 gives record 4 and not 2, and
  // repeating it gives 4 again, so a search starts at the previous match itself and wraps round.
  const struct {
    double key;
    int32_t record;
    const char *value;
  } cases[] = {{20, 3, "R3"}, {30, 1, "R1"}, {20, 3, "R3"}, {10, 4, "R4"}, {10, 4, "R4"}};
  for (const auto &c : cases) {
    const Hit h = search(slot, c.key);
    EXPECT_EQ(h.status, 0) << c.key;
    EXPECT_EQ(h.record, c.record) << c.key;
    EXPECT_EQ(h.text, c.value) << c.key;
  }
  close_lookup(slot);
}

TEST_F(LookupTables, ACharacterKeySearchesByTheText) {
  const int32_t slot = open_lookup("J", "NAME", "K");
  const Hit h = search(slot, 0, "R3");
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.record, 3);
  EXPECT_EQ(h.number, 20);
  close_lookup(slot);
}

TEST_F(LookupTables, AMissingKeyIsNoMatchAndLeavesTheOutputs) {
  const int32_t slot = open_lookup("J", "K", "NAME");
  const Hit h = search(slot, 99);
  EXPECT_EQ(h.status, -1);
  EXPECT_EQ(h.record, -7);
  EXPECT_EQ(h.text, "untouched");
  EXPECT_EQ(texts().back(), "SEATBL: No match found in search (SEATBL).");
  close_lookup(slot);
}

TEST_F(LookupTables, AnIndexedKeyIsSearchedThroughItsIndex) {
  // The index is made before the open, and KODE 5 then answers 1 where the linear test gets 0.
  index("J", "K");
  const int32_t slot = open_lookup("J", "K", "NAME");
  EXPECT_EQ(inf(slot, 5), 1);
  Hit h = search(slot, 20);
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.record, 3);
  EXPECT_EQ(h.text, "R3");
  h = search(slot, 10);  // a repeated key: one of its records
  EXPECT_TRUE(h.record == 2 || h.record == 4) << h.record;
  // Built from the record returned, so it holds for either match and shows that text and record
  // come from the same row.
  EXPECT_EQ(h.text, "R" + std::to_string(h.record));
  EXPECT_EQ(search(slot, 15).status, -1);  // lies between two keys
  EXPECT_EQ(search(slot, 99).status, -1);  // above every key
  close_lookup(slot);
}

TEST_F(LookupTables, InformationKodesAnswerFromTheOpenTime) {
  const int32_t slot = open_lookup("J", "NAME", "K");
  EXPECT_EQ(inf(slot, 1), 4);
  EXPECT_EQ(inf(slot, 2), 8);
  EXPECT_EQ(inf(slot, 3), 2);
  EXPECT_EQ(inf(slot, 4), 5);
  EXPECT_EQ(inf(slot, 5), 0);
  // Cleared so that the list compared below holds just the two refusals, for the KODEs on either
  // side of 1 to 5.
  qxb::testing::clear_messages();
  for (int32_t kode : {0, 6}) EXPECT_EQ(inf(slot, kode), -1);
  EXPECT_EQ(texts(), (std::vector<std::string>(2, "INFTBL: Invalid information request (INFTBL).")));
  close_lookup(slot);
}

TEST_F(LookupTables, GettblReadsBothItemsOfARecord) {
  const int32_t slot = open_lookup("J", "K", "NAME");
  Field<320> t1, t2;
  double n1 = 0, n2 = 0;
  int32_t record = 2, st = 99;
  gettbl_(&slot, &record, &n1, t1.data, &n2, t2.data, &st, t1.size(), t2.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n1, 10);
  EXPECT_EQ(t2.str(), "R2");
  // The nearest numbers outside records 1 to 4.
  for (int32_t bad : {0, 5}) {
    record = bad;
    gettbl_(&slot, &record, &n1, t1.data, &n2, t2.data, &st, t1.size(), t2.size());
    EXPECT_EQ(st, -1) << bad;
    EXPECT_EQ(texts().back(), "GETTBL: Unable to read table (GETTBL).");
  }
  close_lookup(slot);
}

TEST_F(LookupTables, TheEleventhOpenFindsNoSlotAndACloseFreesOne) {
  for (int32_t n = 1; n <= 10; ++n) ASSERT_EQ(open_lookup("J", "K", "NAME"), n);
  int32_t slot = 0;
  EXPECT_EQ(open_lookup("J", "K", "NAME", &slot), -1);
  EXPECT_EQ(slot, -5);  // unchanged
  EXPECT_EQ(texts().back(), "OPNTBL: No more channels available (OPNTBL).");
  close_lookup(4);
  // Slot 4 is the only free one here. With all ten free again the next open gets 1, the lowest.
  EXPECT_EQ(open_lookup("J", "K", "NAME"), 4);
  for (int32_t n = 1; n <= 10; ++n) close_lookup(n);
  EXPECT_EQ(open_lookup("J", "K", "NAME"), 1);
  close_lookup(1);
}

TEST_F(LookupTables, AFailedOpenClosesTheTableAndFreesItsSlot) {
  // Stays open through the failures, so each of them is given slot 2.
  const int32_t first = open_lookup("J", "K", "NAME");
  ASSERT_EQ(first, 1);
  const struct {
    const char *table;
    const char *item1;
    const char *item2;
    int32_t status;
    std::string message;
  } cases[] = {
      {"NOPE", "K", "NAME", -2, "OPNTBL: Unable to open table " + path("NOPE") + " (OPNTBL)."},
      {"J", "X", "NAME", -3, "OPNTBL: Item1 X does not exist in table (OPNTBL)."},
      {"J", "K", "Y", -4, "OPNTBL: Item2 Y does not exist in table (OPNTBL)."},
  };
  for (const auto &c : cases) {
    int32_t slot = 0;
    EXPECT_EQ(open_lookup(c.table, c.item1, c.item2, &slot), c.status) << c.message;
    EXPECT_EQ(slot, 2) << c.message;
    // Read before the inf call below, which is refused and adds a message of its own.
    EXPECT_EQ(texts().back(), c.message);
    EXPECT_EQ(inf(2, 1), -1) << c.message;  // the slot is free again
  }
  // No channel was left open: the next table channel is the one after the
  // first lookup's.
  Opened t = open("J", 1);
  // The cases with X and Y name a table that exists, so a channel kept by either would push this
  // number past 2.
  EXPECT_EQ(t.channel, 2);
  tavcls_(&t.channel);
  EXPECT_EQ(open_lookup("J", "K", "NAME"), 2);
  close_lookup(2);
  close_lookup(first);
}

TEST_F(LookupTables, ASlotOutsideTheTableOrNotOpenIsRefused) {
  const int32_t open_one = open_lookup("J", "K", "NAME");
  // Below the range twice, just above the ten slots, and 3, which is in range but not open.
  for (int32_t slot : {0, -1, 11, 3}) {
    qxb::testing::clear_messages();
    EXPECT_EQ(search(slot, 10).status, -1) << slot;
    Field<320> t1, t2;
    double n1 = 0, n2 = 0;
    int32_t record = 1, st = 99;
    gettbl_(&slot, &record, &n1, t1.data, &n2, t2.data, &st, t1.size(), t2.size());
    EXPECT_EQ(st, -1) << slot;
    EXPECT_EQ(inf(slot, 1), -1) << slot;
    close_lookup(slot);  // does nothing
    // Four calls but three messages, in call order: the close of a bad slot is silent.
    EXPECT_EQ(texts(), (std::vector<std::string>{"SEATBL: Invalid lookup slot (SEATBL).",
                                                 "GETTBL: Invalid lookup slot (GETTBL).",
                                                 "INFTBL: Invalid lookup slot (INFTBL)."}))
        << slot;
  }
  EXPECT_EQ(search(open_one, 30).status, 0);  // the open slot is untouched
  close_lookup(open_one);
}

}  // namespace
}  // namespace rewrite_test
