// CALCULATE and MOVEITEM in place: the record walk over all records or a
// selection set, the checks before the walk, the per-record warnings, a
// failed write, the translation given back, and the change marking of the
// source item.
#include <cmath>

#include "qxbase/bits.h"
#include "qxfeat/expr.h"
#include "qxfeat/relate.h"
#include "tablecmds/rewrite_fixture.hpp"

namespace rewrite_test {
namespace {

// Each test builds table T afresh, opens it, runs a command on the open channel and closes that
// channel before it reads items back by table name. The commands hand back no status through the
// helpers, so a test judges them by the messages they leave and by the items afterwards. Messages
// gather until they are cleared, which is why a test that compares the whole list clears it before
// a further step. Refused commands are also compared with a snapshot of the tables taken
// beforehand.
class CalculateMove : public RewriteTest {
 protected:
  // T: S (C 4), T (C 6), N (B 4), V (F 8); record k has S "s<k>", T
  // "old", N k and V values[k-1].
  void make_t(const std::vector<double> &values) {
    const int32_t ch = define("T");
    ASSERT_GT(ch, 0);
    ASSERT_EQ(add(ch, "S", 2, 4), 0);
    ASSERT_EQ(add(ch, "T", 2, 6), 0);
    ASSERT_EQ(add(ch, "N", 5, 4), 0);
    ASSERT_EQ(add(ch, "V", 6, 8), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The record is 4 + 6 + 4 + 8 = 22 bytes: S at offset 0, T at 4, N at 10 and V at 14.
      // Starting from blanks leaves the short texts padded to their width.
      std::string rec(22, ' ');
      const std::string s = "s" + std::to_string(i + 1);
      std::memcpy(rec.data(), s.data(), s.size());
      std::memcpy(rec.data() + 4, "old", 3);
      const int32_t n = static_cast<int32_t>(i + 1);
      // Numbers go in as raw bytes through memcpy because offsets 10 and 14 are not aligned for an
      // int32_t or a double.
      std::memcpy(rec.data() + 10, &n, 4);
      std::memcpy(rec.data() + 14, &values[i], 8);
      put_record(ch, n, rec);
    }
    tavcls_(&ch);
  }

  int32_t calc(int32_t ch, int32_t count, int32_t selection, std::string_view target,
               std::string_view expression) {
    // Arguments go by address, with the text lengths after them in the order of the texts. The
    // call gives no status, so the 0 returned by this helper says nothing about success.
    Item t(target);
    Field<80> e(expression);
    calidf_(&ch, &count, &selection, t.data, e.data, t.size(), e.size());
    return 0;
  }
  void move(int32_t ch, int32_t count, int32_t selection, std::string_view target,
            std::string_view source, std::string_view literal) {
    // A blank source makes the literal the value to store. When a source item is named, the
    // literal is passed along without effect.
    Item t(target), s(source);
    Field<320> l(literal);
    movidf_(&ch, &count, &selection, t.data, s.data, l.data, t.size(), s.size(), l.size());
  }

  // A bit array with the given bits set.
  int32_t bits(std::initializer_list<int32_t> on) {
    // The returned handle serves as the selection word of a command, where 0 stands for all
    // records. The caller has to release it with bitcls_ once the command is done.
    int32_t h = 0;
    bitcre_(&h);
    const int32_t one = 1;
    for (int32_t b : on) bitset_(&b, &one, &h);
    return h;
  }

  std::vector<std::string> uses() {
    // Only the second array is returned, as text, so that two states can be compared and printed
    // like the other string lists. An entry still held by a translation would make the lists
    // differ.
    std::vector<int32_t> items(400), u(500);
    getitmtab_(items.data(), u.data());
    std::vector<std::string> r;
    for (int32_t w : u) r.push_back(std::to_string(w));
    return r;
  }
};

using Strings = std::vector<std::string>;

TEST_F(CalculateMove, CalculateWithSelectionZeroSetsEveryRecord) {
  make_t({1.5, 2.5, 3.5});
  Opened t = open("T", 2);
  // V is both read and written, so each record must be computed from its own old value: record 2
  // gives 2 * 2 + 2.5 = 6.5.
  calc(t.channel, t.count, 0, "V", "N * 2 + V");
  tavcls_(&t.channel);
  EXPECT_EQ(texts_of("T", "V"), (Strings{"3.500000", "6.500000", "9.500000"}));
  EXPECT_TRUE(texts().empty());
}

TEST_F(CalculateMove, CalculateChangesOnlyTheRecordsOfTheSelectionSet) {
  make_t({0, 0, 0, 0, 0, 0});
  const int32_t set = bits({2, 5, 9});  // bit 9 lies past the record count
  Opened t = open("T", 2);
  calc(t.channel, t.count, set, "N", "100");
  tavcls_(&t.channel);
  bitcls_(&set);
  EXPECT_EQ(texts_of("T", "N"),
            (Strings{"1.000000", "100.000000", "3.000000", "4.000000", "100.000000", "6.000000"}));
}

TEST_F(CalculateMove, CalculateChecksBeforeTheWalkChangeNothing) {
  make_t({1, 2});
  const struct {
    const char *target;
    const char *expression;
    const char *message;
  } cases[] = {
      {"X", "1", "CALIDF: Target Item X not found."},
      {"S", "1", "CALIDF: Target Item must be Numeric."},
      {"N", "V GT 1", "CALIDF: Incorrect expression type."},
      {"N", "S", "CALIDF: Incorrect expression type."},
  };
  // One snapshot serves the whole loop because no case may change the tables. A case that did
  // would make the later ones fail as well.
  const Snapshot before = snapshot();
  const Strings uses_before = uses();
  for (const auto &c : cases) {
    // Without this the messages of earlier cases would stay in the list, and the comparison with
    // exactly one message would fail.
    qxb::testing::clear_messages();
    Opened t = open("T", 2);
    calc(t.channel, t.count, 0, c.target, c.expression);
    tavcls_(&t.channel);
    EXPECT_EQ(texts(), Strings{c.message});
    EXPECT_EQ(snapshot(), before) << c.message;
    EXPECT_EQ(uses(), uses_before) << c.message;  // the translation was given back
  }
  qxb::testing::clear_messages();
  Opened t = open("T", 2);
  calc(t.channel, t.count, 0, "N", "V + + ");  // the translator reports it
  tavcls_(&t.channel);
  EXPECT_FALSE(texts().empty());
  EXPECT_EQ(snapshot(), before);
}

TEST_F(CalculateMove, AValueAnIntegerItemCannotHoldLeavesItsRecordUnchanged) {
  make_t({1, 1e12, 0, 3});
  Opened t = open("T", 2);
  // This leaves N as 10, 2, 0 and 30, and the second calculation starts from there. Record 4 then
  // ends at 10 / 3, cut to 3.
  calc(t.channel, t.count, 0, "N", "V * 10");
  calc(t.channel, t.count, 0, "N", "10 / V");
  tavcls_(&t.channel);
  // Record 2 overflows in the first calculation and is 0 after the second
  // (10 / 1e12 truncates); record 3 divides by zero in the second.
  EXPECT_EQ(texts_of("T", "N"), (Strings{"10.000000", "0.000000", "0.000000", "3.000000"}));
  EXPECT_EQ(texts(), (Strings{"CALIDF: Error in calculation for record 2.  Record unchanged.",
                               "** Attempted divide by zero **"}));
  EXPECT_EQ(qxb::testing::messages().front().severity, 2);  // a warning; the walk goes on
}

TEST_F(CalculateMove, AFailedWriteStopsTheWalkAndKeepsTheRecordsWritten) {
  make_t({1, 2, 3});
  Opened t = open("T", 2);
  // Record 1 is written as 11 before the fault strikes. Record 2 keeps its 2, and record 3 keeps
  // its 3 because the walk has ended.
  qxb::testing::fail_call("iwrite_", 2, -9);
  calc(t.channel, t.count, 0, "N", "N + 10");
  // The fault has to be lifted before the channel is closed and the table read again, or it could
  // disturb those steps too.
  qxb::testing::clear_faults();
  EXPECT_EQ(texts(), Strings{"CALIDF: Error writing to File."});
  tavcls_(&t.channel);
  EXPECT_EQ(texts_of("T", "N"), (Strings{"11.000000", "2.000000", "3.000000"}));

  t = open("T", 1);  // a read-only channel refuses every write
  qxb::testing::clear_messages();
  move(t.channel, t.count, 0, "T", "", "X");
  // A single message for three records shows that the walk ends at the first refused write.
  EXPECT_EQ(texts(), Strings{"MOVIDF: Error while writing to File."});
  tavcls_(&t.channel);
  EXPECT_EQ(texts_of("T", "T"), (Strings{"old", "old", "old"}));
}

TEST_F(CalculateMove, CalidfCForwardsTheSelectionWord) {
  make_t({0, 0, 0});
  const int32_t set = bits({3});
  Opened t = open("T", 2);
  // The selection limits this call to record 3, whose N goes from 3 to 2. The next call copies N
  // into V everywhere, so reading V as 1, 2, 2 checks both calls.
  EXPECT_EQ(calidfC(t.channel, t.count, set, "N", "N - 1"), 0);
  EXPECT_EQ(calidfC(t.channel, t.count, 0, "V", "N"), 0);
  tavcls_(&t.channel);
  bitcls_(&set);
  EXPECT_EQ(texts_of("T", "V"), (Strings{"1.000000", "2.000000", "2.000000"}));
}

TEST_F(CalculateMove, MoveItemOfALiteralFillsEveryTargetBlankPadded) {
  make_t({0, 0});
  Opened t = open("T", 2);
  move(t.channel, t.count, 0, "T", "", "ABC");
  tavcls_(&t.channel);
  EXPECT_EQ(texts_of("T", "T"), (Strings{"ABC", "ABC"}));
  const std::vector<std::string> recs = records("T");
  // The padding shows only in the raw record, since texts_of gives the text without trailing
  // blanks. T lies at offset 4 and is 6 bytes wide.
  EXPECT_EQ(recs[1].substr(4, 6), "ABC   ");
}

TEST_F(CalculateMove, MoveItemCopiesTheSourceOfTheSelectedRecords) {
  make_t({0, 0, 0});
  const int32_t set = bits({1, 3});
  Opened t = open("T", 2);
  move(t.channel, t.count, set, "T", "S", "ignored");
  tavcls_(&t.channel);
  bitcls_(&set);
  EXPECT_EQ(texts_of("T", "T"), (Strings{"s1", "old", "s3"}));
}

TEST_F(CalculateMove, MoveItemChecksBeforeTheWalkChangeNothing) {
  make_t({0});
  const struct {
    const char *target;
    const char *source;
    const char *message;
  } cases[] = {
      {"X", "S", "MOVIDF: Target Item X not found."},
      {"N", "S", "MOVIDF: Target Item must be Character."},
      {"T", "Y", "MOVIDF: Y not found."},
      {"T", "N", "MOVIDF: N is not character."},
  };
  const Snapshot before = snapshot();
  for (const auto &c : cases) {
    qxb::testing::clear_messages();
    Opened t = open("T", 2);
    move(t.channel, t.count, 0, c.target, c.source, "");
    tavcls_(&t.channel);
    EXPECT_EQ(texts(), Strings{c.message});
    EXPECT_EQ(snapshot(), before) << c.message;
  }
}

TEST_F(CalculateMove, MoveItemMarksOnlyTheTargetAsChanged) {
  make_t({0, 0});
  index("T", "S");
  index("T", "T");
  // A kind of 100 or more means that the item has a current index. Without this check, the test
  // could pass although no index of S was there to keep.
  ASSERT_GE(kind_of("T", "S"), 100);
  Opened t = open("T", 2);
  move(t.channel, t.count, 0, "T", "S", "");
  tavcls_(&t.channel);
  EXPECT_GE(kind_of("T", "S"), 100);  // the source's index is still current
  EXPECT_LT(kind_of("T", "T"), 100);
  EXPECT_EQ(texts_of("T", "T"), (Strings{"s1", "s2"}));
}

// A related table K (K B 4, NAME C 3 "R<k>") with keys 1 and 3, related
// to T's N: record 2 of T has no related record.
TEST_F(CalculateMove, ARecordWithoutARelatedRecordIsLeftUnchanged) {
  make_t({0, 0, 0});
  make_join("K", {1, 3});
  const std::string keys = tavo + "!vek!K";
  // The relate leads from N in T to K in the related table, and its items are then named with the
  // prefix REL//.
  ASSERT_EQ(relputC("REL", keys.c_str(), "TAVO", "N", "K", "LINEAR", "RW"), 0);
  Opened t = open("T", 2);
  qxb::testing::clear_messages();
  move(t.channel, t.count, 0, "T", "REL//NAME", "");
  EXPECT_EQ(texts(),
            Strings{"MOVIDF: No matching relate record for record 2.  Record unchanged."});
  qxb::testing::clear_messages();
  // The target is the related key itself, and N equals it for records 1 and 3, so these writes
  // leave the keys as they were and only record 2 draws a message.
  calc(t.channel, t.count, 0, "REL//K", "N");
  EXPECT_EQ(texts(),
            Strings{"CALIDF: No matching relate record for record 2.  Record unchanged."});
  tavcls_(&t.channel);
  // Record 3 has N = 3, the key of the second record in K, hence R2 and not R3.
  EXPECT_EQ(texts_of("T", "T"), (Strings{"R1", "old", "R2"}));
}

}  // namespace
}  // namespace rewrite_test
