// DBI cursors on TAVO tables: every search method over one small related
// table, the open statuses, the cursor checks, the read-only refusals, the
// changed flag, additions and deletions with the methods they degrade, the
// match counts, the relate test, and a differential test of random gets,
// nexts, adds, deletes and puts against a std::multimap of the table.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>

#include "cursors_fixture.hpp"
#include "dbi/dbicursors.hpp"
#include "dbi/trv.hpp"

namespace {

using namespace cursors_test;

// Records 1..7 of the related table: duplicates (20, 50), gaps, and keys
// 5 and 60 below the first and above the last.
const std::vector<int32_t> kKeys{10, 20, 20, 30, 50, 50, 70};

// A key that compares unequal to everything, itself included. A LINK get must answer it with -1
// like a record number outside the table.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One call on an open cursor with what it should leave behind. Record 0 means that the cursor
// stands on no row.
struct Step {
  char op;         // 'G' get, 'N' next
  int32_t status;  // expected status
  int32_t record;  // the record it stands on afterwards (from NAME); -1 not checked
};

// The steps run in order on one cursor, and the same key goes to the get and to the nexts after
// it.
struct MethodCase {
  const char *type;
  double key;
  std::vector<Step> steps;
};

// Every test starts from a newly related table of seven records. Record r is named "N" followed by
// r, and its V is half its key, so record 5 with key 50 has NAME N5 and V 25. Messages are cleared
// last, so that said() and count() are not answered by output from the setup.
class TavoCursorTest : public CursorTest {
 protected:
  void SetUp() override {
    CursorTest::SetUp();
    related(kKeys);
    qt::clear_messages();
  }
  // Reaches the TAVO channel behind a cursor so that tests can look at its method, count and
  // current record. The cursor must be open, because a closed one holds channel -1.
  static qxf::dbi::trv::Channel &trv_of(int32_t cursor) {
    return *qxf::dbi::trv::channel(qxf::dbi::cursor(cursor)->channel);
  }
};

// Key 20 belongs to records 2 and 3, so a LINEAR get finds 2, the next finds 3, and further nexts
// answer -10 however often they are repeated. LINK takes the key as a record number and drops the
// fraction: 3.9 finds record 3, while 0 and 8 lie outside records 1 to 7.
TEST_F(TavoCursorTest, EveryMethodFindsTheRelatedRecordsOfAKey) {
  const std::vector<MethodCase> cases{
      {"LINEAR", 20, {{'G', 0, 2}, {'N', 0, 3}, {'N', -10, 0}, {'N', -10, 0}}},
      {"LINEAR", 70, {{'G', 0, 7}, {'N', -10, 0}}},
      {"LINEAR", 5, {{'G', -1, 0}, {'N', -10, 0}}},
      {"ORDERED", 50, {{'G', 0, 5}, {'N', 0, 6}, {'N', -10, 0}}},
      {"ORDERED", 10, {{'G', 0, 1}, {'N', -10, 0}}},
      {"ORDERED", 40, {{'G', -1, 0}}},
      {"ORDERED", 5, {{'G', -1, 0}}},
      {"TABLE", 20, {{'G', 0, 2}, {'N', 0, 3}, {'N', -10, 0}}},
      // A missing key takes the nearest record, but has no first match.
      {"TABLE", 40, {{'G', 0, -1}, {'N', -10, 0}}},
      {"TABLE", 5, {{'G', 0, -1}, {'N', -10, 0}}},
      {"LINK", 3.9, {{'G', 0, 3}, {'N', -10, 0}}},
      {"LINK", 7, {{'G', 0, 7}}},
      {"LINK", 0, {{'G', -1, 0}}},
      {"LINK", 8, {{'G', -1, 0}}},
      {"LINK", kNaN, {{'G', -1, 0}}},
      {"LINK", 1e12, {{'G', -1, 0}}},
      {"LINK", -3, {{'G', -1, 0}}},
  };
  for (const MethodCase &mc : cases) {
    const Opened o = open_cursor(mc.type, 1);
    ASSERT_EQ(o.status, 0) << mc.type;
    for (std::size_t i = 0; i < mc.steps.size(); ++i) {
      const Step &s = mc.steps[i];
      SCOPED_TRACE(std::string(mc.type) + " key " + std::to_string(mc.key) + " step " +
                   std::to_string(i));
      EXPECT_EQ(s.op == 'G' ? get(o.cursor, mc.key) : next(o.cursor, mc.key), s.status);
      // TABLE on a missing key succeeds on a nearby record, and the cases leave open which one by
      // giving -1.
      if (s.record >= 0) {
        EXPECT_EQ(record(o.cursor), s.record);
      }
      // Decoding must agree with the positioning status. After a failed get or next the value is 0
      // with status -3, not what the previous row held.
      const Value v = decode(item(o.cursor, "V"));
      if (s.status == 0) {
        EXPECT_EQ(v.status, 0);
      } else {
        EXPECT_EQ(v.status, -3);
        EXPECT_EQ(v.number, 0.0);
      }
    }
    rdbcls_(&o.cursor);
  }
}

TEST_F(TavoCursorTest, LinearDecodesTheValuesOfEachRelatedRecord) {
  const Opened o = open_cursor("LINEAR", 1);
  ASSERT_EQ(get(o.cursor, 50), 0);
  const Value v = decode(item(o.cursor, "V"));
  EXPECT_EQ(v.number, 25.0);
  EXPECT_EQ(decode(item(o.cursor, "NAME")).text, "N5");
  EXPECT_EQ(decode(item(o.cursor, "K")).number, 50.0);
}

// Separate statuses tell an unknown relate type (-6), a missing table (-2), a missing key column
// (-4) and an unsuitable key type (-5) apart. LINK opens even with a key column that does not
// exist, because its key is a record number.
TEST_F(TavoCursorTest, OpenReportsEachRefusalAndHoldsNothing) {
  struct Case {
    const char *type;
    const char *key;
    int32_t key_type;
    const char *table;
    int32_t status;
  };
  const Case cases[] = {
      {"SIDEWAYS", "K", 5, "KEYS", -6}, {"LINEAR", "K", 5, "NOSUCH", -2},
      {"LINEAR", "KK", 5, "KEYS", -4},  {"LINEAR", "K", 2, "KEYS", -5},
      {"ORDERED", "NAME", 3, "KEYS", -5}, {"LINEAR", "NAME", 2, "KEYS", 0},
      {"LINEAR", "V", 3, "KEYS", 0},    {"LINK", "NOKEY", 5, "KEYS", 0},
      {"TABLE", "K", 1, "KEYS", -5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.key + " " + c.table);
    const Opened o = open_cursor(c.type, 2, c.key, c.key_type, "TAVO", c.table);
    EXPECT_EQ(o.status, c.status);
    // Closes the successful opens, so that the scan below would show a cursor or channel still
    // held by a refused one.
    if (o.status == 0) rdbcls_(&o.cursor);
  }
  // Nothing was left open: every cursor and TRV channel is free again.
  for (int32_t k = 1; k <= qxf::dbi::kCursors; ++k) EXPECT_EQ(qxf::dbi::cursor(k)->channel, -1);
  // A free TRV channel is recognised by table -1, a free cursor by channel -1. Both tables are
  // scanned in full because a refusal may come after one of them was already taken.
  for (int32_t k = 1; k <= qxf::dbi::trv::kChannels; ++k)
    EXPECT_EQ(qxf::dbi::trv::channel(k)->table, -1);
}

// The message comes from the TAVO side, under TRVOPN, and the cursor must still end up free.
TEST_F(TavoCursorTest, AnAccessOtherThanOneOrTwoIsFatal) {
  const Opened o = open_cursor("LINEAR", 3);
  EXPECT_TRUE(said("TRVOPN", "Illegal Access Type."));
  EXPECT_EQ(qxf::dbi::cursor(1)->channel, -1);
  (void)o;
}

// Thirty cursors can be open at once, and the next open answers -7. After all are closed,
// numbering starts again at 1.
TEST_F(TavoCursorTest, TheThirtyFirstOpenFindsNoCursor) {
  std::vector<int32_t> open;
  for (int i = 0; i < 30; ++i) {
    const Opened o = open_cursor("LINK", 1);
    ASSERT_EQ(o.status, 0) << i;
    open.push_back(o.cursor);
  }
  EXPECT_EQ(open_cursor("LINK", 1).status, -7);
  for (int32_t c : open) rdbcls_(&c);
  EXPECT_EQ(open_cursor("LINK", 1).cursor, 1);
}

// The first open is there to push the second to cursor 2, so that the cursor number shows in the
// descriptor. Element 0 packs cursor, TRV channel and start: with channel 2 and start 5 it would
// be -(2000000 + 20000 + 5) = -2020005.
TEST_F(TavoCursorTest, ARelatedItemDescriptorNamesCursorChannelAndStart) {
  const Opened first = open_cursor("LINK", 1);
  const Opened second = open_cursor("LINK", 1);
  ASSERT_EQ(second.cursor, 2);
  const int32_t trv = qxf::dbi::cursor(2)->channel;
  const Desc d = item(2, "NAME");
  EXPECT_EQ(d[0], -(2 * 1000000 + trv * 10000 + 5));
  EXPECT_EQ(d[1], 12);
  EXPECT_EQ(d[2], 2);
  ASSERT_EQ(get(2, 4), 0);
  EXPECT_EQ(decode(d).text, "N4");
  Field<16> missing("NOPE");
  Desc none{};
  int32_t st = 99, c = 2;
  rdbexi_(&c, missing.data, none.data(), &st, missing.size());
  EXPECT_EQ(st, -1);
  (void)first;
}

// Cursor numbers run from 1 to 30, so 31 and 0 are bad, while 4 is in range but not open. The two
// cases give different messages, each under the tag of the routine that was called.
TEST_F(TavoCursorTest, CursorChecksAreFatalUnderTheRoutinesTag) {
  Field<320> text;
  double key = 1;
  int32_t st = 0, bad = 31, closed = 4, zero = 0, flag = 0, hash = 0;
  rdbget_(&bad, &key, text.data, &st, text.size());
  EXPECT_TRUE(said("RDBGET", "Bad Channel Number."));
  rdbnxt_(&closed, &key, text.data, &st, text.size());
  EXPECT_TRUE(said("RDBNXT", "Channel not Open."));
  rdbjoin_(&zero, &key, text.data, &flag, nullptr, &st, text.size());
  EXPECT_TRUE(said("RDBJOIN", "Bad Channel Number."));
  rdbgoi_(&bad, &hash, &flag);
  EXPECT_TRUE(said("RDBGOI", "Bad Channel Number."));
  rdbwe_(&closed, &flag);  // the closed check is not made
  EXPECT_EQ(flag, 0);
  // RDBGOI still fills in its outputs after complaining about the number: the hash status comes
  // back as 1.
  rdbgoi_(&zero, &hash, &flag);
  EXPECT_EQ(hash, 1);
  // Element 0 is -7010005, naming cursor 7, channel 1 and start 5. Cursor 7 was never opened, so
  // decoding stops at the cursor check.
  const Desc d{-(7 * 1000000 + 10005), 12, 2, -1, 12};
  EXPECT_EQ(decode(d).status, 99);
  EXPECT_TRUE(said("RDBDEC", "Channel not Open."));
  // A TRV channel that is not open behind a forged descriptor.
  const Opened o = open_cursor("LINK", 1);
  ASSERT_EQ(get(o.cursor, 1), 0);
  // Here the cursor part is valid and open, but channel 29 is not. The cursor check passes and the
  // TAVO side has to catch it, hence the TRVDEC tag.
  const Desc forged{-(o.cursor * 1000000 + 29 * 10000 + 5), 12, 2, -1, 12};
  decode(forged);
  EXPECT_TRUE(said("TRVDEC", "Channel Not Open."));
}

// A cursor that was never positioned is an error of the caller and gives a message. One whose get
// found nothing is an ordinary case: key 40 falls in the gap between 30 and 50, and decoding
// answers -3 with an empty text.
TEST_F(TavoCursorTest, DecodingBeforeAnyPositioningIsFatalAndAfterAMissItIsMinusThree) {
  const Opened o = open_cursor("ORDERED", 1);
  const Desc d = item(o.cursor, "V");
  decode(d);
  EXPECT_TRUE(said("TRVDEC", "No PUT has been done - Memory not set"));
  ASSERT_EQ(get(o.cursor, 40), -1);
  const Value v = decode(d);
  EXPECT_EQ(v.status, -3);
  EXPECT_EQ(v.text, "");
}

TEST_F(TavoCursorTest, EncodingIntoAReadOnlyCursorWarnsOnceAndStoresNothing) {
  const Opened o = open_cursor("LINEAR", 1);
  ASSERT_EQ(get(o.cursor, 30), 0);
  const Desc d = item(o.cursor, "V");
  // The 99 is a status and not the value echoed back, as the second call passes 98.0 and gets 99
  // too.
  EXPECT_EQ(encode(d, 99.0), 99);
  EXPECT_EQ(encode(d, 98.0), 99);
  // Two refused encodes give one message, because the cursor remembers that it has warned. RDBWE
  // reads that memory as -1.
  EXPECT_EQ(count("Cannot perform update. Related file is opened Read Only."), 1);
  EXPECT_TRUE(said("RDBENC", "Cannot perform update. Related file is opened Read Only."));
  EXPECT_EQ(decode(d).number, 15.0);
  int32_t flag = 0, c = o.cursor;
  rdbwe_(&c, &flag);
  EXPECT_EQ(flag, -1);
  // No change was stored by the refused encodes, so the put has nothing to write and succeeds even
  // on a read-only cursor.
  EXPECT_EQ(put(o.cursor, 30), 0);
  // The TAVO side refuses every write of a read-only channel.
  const int32_t trv = qxf::dbi::cursor(o.cursor)->channel;
  // These calls go to the TAVO functions directly, past the cursor's own check. Unlike the encode
  // warning, this message appears for every refused call, three in all.
  const qxf::dbi::trv::Key key{30, "", 0};
  EXPECT_EQ(qxf::dbi::trv::put(trv, key), -2);
  EXPECT_EQ(qxf::dbi::trv::add(trv, key), -2);
  EXPECT_EQ(qxf::dbi::trv::del(trv, key), -2);
  EXPECT_EQ(count("Cannot perform write. Related file is opened Read Only."), 3);
  // A new open clears the warning.
  rdbcls_(&c);
  const Opened again = open_cursor("LINEAR", 1);
  rdbwe_(&again.cursor, &flag);
  EXPECT_EQ(flag, 0);
}

// An encoded value stays pending in the cursor until a put writes it, and a get with another key
// discards it. The keys 30, 50 and 70 used here have V values of 15, 25 and 35 at the start.
TEST_F(TavoCursorTest, APutWritesOnlyWhatWasEncodedForTheSameKey) {
  Opened o = open_cursor("LINEAR", 2);
  ASSERT_EQ(get(o.cursor, 30), 0);
  EXPECT_EQ(put(o.cursor, 30), 0);  // nothing changed: nothing written
  const Desc v = item(o.cursor, "V");
  ASSERT_EQ(encode(v, 7.5), 0);
  ASSERT_EQ(get(o.cursor, 50), 0);  // a new key drops the change
  EXPECT_EQ(put(o.cursor, 50), 0);
  // Returning to key 30 shows 15 and not 7.5. The change was lost at the get of 50, and the put
  // under key 50 did not write it to either record.
  ASSERT_EQ(get(o.cursor, 30), 0);
  EXPECT_EQ(decode(v).number, 15.0);

  // While positioning, the change survives a new key.
  ASSERT_EQ(encode(v, 8.5), 0);
  const int32_t on = -1, off = 0;
  // With this flag on, the get of another key leaves the change pending, which the test reads from
  // the cursor afterwards.
  rdblmf_(&on);
  ASSERT_EQ(get(o.cursor, 30), 0);
  ASSERT_EQ(get(o.cursor, 10), 0);
  rdblmf_(&off);
  EXPECT_TRUE(qxf::dbi::cursor(o.cursor)->changed != 0);
  // The flag is off again, so this get drops the pending 8.5. What is then written for record 7 is
  // the 9.5 encoded after it.
  ASSERT_EQ(get(o.cursor, 70), 0);
  ASSERT_EQ(encode(v, 9.5), 0);
  EXPECT_EQ(put(o.cursor, 70), 0);
  rdbcls_(&o.cursor);

  // Reads back through a new read-only cursor, so the values come from the table and not from what
  // the writing cursor still holds: 9.5 for key 70, and an unchanged 15 for key 30.
  o = open_cursor("LINEAR", 1);
  ASSERT_EQ(get(o.cursor, 70), 0);
  EXPECT_EQ(decode(item(o.cursor, "V")).number, 9.5);
  ASSERT_EQ(get(o.cursor, 30), 0);
  EXPECT_EQ(decode(item(o.cursor, "V")).number, 15.0);
}

// RDBBBF makes the current row invalid. From then on the put answers -1 even though a change is
// pending, and a further encode answers -3. The key of the last get stays readable.
TEST_F(TavoCursorTest, AnInvalidRowIsNeitherEncodedNorWritten) {
  const Opened o = open_cursor("LINEAR", 2);
  ASSERT_EQ(get(o.cursor, 30), 0);
  const Desc v = item(o.cursor, "V");
  ASSERT_EQ(encode(v, 1.0), 0);
  int32_t c = o.cursor;
  rdbbbf_(&c);
  EXPECT_EQ(put(o.cursor, 30), -1);
  EXPECT_EQ(encode(v, 2.0), -3);
  double key = 0;
  Field<320> text;
  rdbgrv_(&c, &key, text.data, text.size());
  EXPECT_EQ(key, 30.0);
}

// RDBGRV gives back the text of the last get without trailing blanks or
// zeros, however long the text before it was; a text longer than the cursor
// keeps what fits.  A pending change survives a get of the same key only.
TEST_F(TavoCursorTest, TheLastKeyIsTheTextOfTheLastGetWithNothingOfTheOneBefore) {
  const Opened o = open_cursor("LINEAR", 2);
  int32_t c = o.cursor;
  // Passes the text at its exact length, without padding it to a fixed field, so the cases decide
  // whether trailing blanks or zero bytes are present.
  auto get_text = [&](double key, const std::string &text) {
    int32_t st = 99;
    rdbget_(&c, &key, text.data(), &st, text.size());
    return st;
  };
  // The receiving field is larger than the 320 characters that the cursor keeps, so a shortened
  // text is the cursor's doing and not this buffer's.
  auto last = [&] {
    double key = 0;
    Field<400> text;
    rdbgrv_(&c, &key, text.data, text.size());
    return std::pair{key, text.str()};
  };
  struct Case {
    double key;
    std::string text, kept;
  };
  // 321 characters long: 319 letters, a blank and a final b. The first 320 are kept, which cuts
  // off the b and leaves the blank at the end, and trimming then brings it to 319.
  const std::string long_text = std::string(319, 'a') + " b";
  const Case cases[] = {
      {30, "A LONGER KEY TEXT" + std::string(303, ' '), "A LONGER KEY TEXT"},
      {30, "SHORT", "SHORT"},
      {10, "", ""},
      {20, "x" + std::string(3, '\0') + "   ", "x"},
      {30, long_text, std::string(319, 'a')},
      {30, "A LONGER KEY TEXT", "A LONGER KEY TEXT"},
      {30, "AB", "AB"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.kept.size());
    // The status is ignored here. The cases check what the cursor remembers of the key, not
    // whether a record was found.
    get_text(k.key, k.text);
    const auto [key, text] = last();
    EXPECT_EQ(key, k.key);
    EXPECT_EQ(text, k.kept);
  }

  const Desc v = item(c, "V");
  ASSERT_EQ(get_text(30, "SAME"), 0);
  ASSERT_EQ(encode(v, 4.5), 0);
  // Differs from SAME in trailing blanks alone, which do not count, so this is the same key and
  // the change stays pending. SAMER below is a different text under the same number, and that is
  // enough to drop it.
  ASSERT_EQ(get_text(30, "SAME   "), 0);
  EXPECT_TRUE(qxf::dbi::cursor(c)->changed != 0);
  ASSERT_EQ(get_text(30, "SAMER"), 0);
  EXPECT_EQ(qxf::dbi::cursor(c)->changed, 0);
  rdbcls_(&c);
}

TEST_F(TavoCursorTest, AddingKeepsOrderedAndTurnsTableLinkAndIndexIntoLinear) {
  for (const char *type : {"ORDERED", "TABLE", "LINK", "LINEAR"}) {
    SCOPED_TRACE(type);
    const Opened o = open_cursor(type, 2);
    // Read before the add, because the add itself may switch the method.
    const int32_t before = trv_of(o.cursor).method;
    ASSERT_EQ(add(o.cursor, 80), 0);
    EXPECT_EQ(trv_of(o.cursor).method,
              before == qxf::dbi::trv::kOrdered ? qxf::dbi::trv::kOrdered : qxf::dbi::trv::kLinear);
    EXPECT_EQ(trv_of(o.cursor).count, 8);
    // Under LINK the key is a record number and not a value of K, so no K of 80 is checked for
    // that type.
    if (std::string(type) != "LINK") {
      EXPECT_EQ(decode(item(o.cursor, "K")).number, 80.0);
    }
    int32_t c = o.cursor;
    // Roll the addition back so that every relate type starts alike.
    qxf::dbi::trv::commit_all(false);
    rdbcls_(&c);
  }
}

// The get stands on record 2 and the add makes record 8 current. The next must go on from 2 to
// record 3; going on from 8 would miss it.
TEST_F(TavoCursorTest, AfterAnAddTheNextReadGoesOnAfterTheRecordCurrentBefore) {
  const Opened o = open_cursor("ORDERED", 2);
  ASSERT_EQ(get(o.cursor, 20), 0);
  EXPECT_EQ(record(o.cursor), 2);
  ASSERT_EQ(add(o.cursor, 20), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 8);
  EXPECT_EQ(next(o.cursor, 20), 0);
  EXPECT_EQ(record(o.cursor), 3);
}

TEST_F(TavoCursorTest, DeletingTwiceWithoutPositioningDeletesOnce) {
  const Opened o = open_cursor("LINEAR", 2);
  ASSERT_EQ(get(o.cursor, 50), 0);
  int32_t trv = qxf::dbi::cursor(o.cursor)->channel;
  const qxf::dbi::trv::Key key{50, "", 0};
  EXPECT_EQ(qxf::dbi::trv::del(trv, key), 0);
  // The deleted record stays current with its sign turned: record 5 becomes -5. The second delete
  // sees this and succeeds without touching record 6, the other record with key 50.
  EXPECT_EQ(qxf::dbi::trv::channel(trv)->current, -5);
  EXPECT_EQ(qxf::dbi::trv::del(trv, key), 0);
  int32_t rec = 0;
  // Going on from -5 leads to the record after 5 with the same key.
  EXPECT_EQ(qxf::dbi::trv::next(trv, key, &rec), 0);
  EXPECT_EQ(rec, 6);
  ASSERT_EQ(get(o.cursor, 50), 0);
  EXPECT_EQ(record(o.cursor), 6);
  // Record 6 is now the single match for key 50, which confirms that exactly one record went.
  EXPECT_EQ(next(o.cursor, 50), -10);
}

// Deleting record 2 moves the cursor to record 3, the other one with key 20. Deleting that leaves
// no row, which is reported as success, and the following decode answers -3.
TEST_F(TavoCursorTest, DeleteMovesTheCursorOnAndSucceedsAtTheLastRecordOfAKey) {
  const Opened o = open_cursor("ORDERED", 2);
  ASSERT_EQ(get(o.cursor, 20), 0);
  EXPECT_EQ(del(o.cursor, 20), 0);
  EXPECT_EQ(record(o.cursor), 3);
  EXPECT_EQ(del(o.cursor, 20), 0);  // no row left: still a success
  EXPECT_EQ(decode(item(o.cursor, "V")).status, -3);
  EXPECT_EQ(get(o.cursor, 20), -1);
  EXPECT_EQ(get(o.cursor, 50), 0);
  // Record numbers do not move up after a delete: key 50 is still found at record 5 although 2 and
  // 3 are gone.
  EXPECT_EQ(record(o.cursor), 5);
}

// Mode 3 answers with a count, mode 1 with .TRUE. or .FALSE. as text. A key without records is an
// answer and not an error, so the status is 0 in every case.
TEST_F(TavoCursorTest, MatchTestsCountAndLeaveTheCursorWhereItStood) {
  struct Case {
    const char *type;
    double key;
    int32_t mode;
    const char *answer;
  };
  const Case cases[] = {
      {"ORDERED", 50, 3, "2"}, {"ORDERED", 30, 3, "1"},      {"ORDERED", 40, 3, "0"},
      {"LINEAR", 20, 3, "2"},  {"LINEAR", 5, 1, ".FALSE."},   {"LINEAR", 70, 1, ".TRUE."},
      {"LINK", 3, 3, "1"},     {"TABLE", 40, 3, "0"},        {"TABLE", 40, 2, "3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.key));
    Opened o = open_cursor(c.type, 1);
    Field<320> text;
    Field<16> out;
    int32_t st = 99;
    rdbmtd_(&o.cursor, &c.key, text.data, &c.mode, out.data, &st, text.size(), out.size());
    EXPECT_EQ(out.str(), c.answer);
    EXPECT_EQ(st, 0);
    rdbcls_(&o.cursor);
  }
  // Counting leaves the cursor on the record it stood on for the key.
  const Opened o = open_cursor("ORDERED", 1);
  // Puts the cursor on record 6, the second of the two with key 50. Counting has to take in record
  // 5 as well and then come back to 6, so the next after it finds nothing more.
  ASSERT_EQ(get(o.cursor, 50), 0);
  ASSERT_EQ(next(o.cursor, 50), 0);
  Field<320> text;
  Field<16> out;
  const double key = 50;
  const int32_t mode = 3;
  int32_t st = 99;
  rdbmtd_(&o.cursor, &key, text.data, &mode, out.data, &st, text.size(), out.size());
  EXPECT_EQ(out.str(), "2");
  EXPECT_EQ(record(o.cursor), 6);
  EXPECT_EQ(next(o.cursor, 50), -10);
}

// Access and database names are accepted in either case, and a selection text changes the answer
// from 0 to 1. With a blank tavo directory a missing key column is not reported, but an unknown
// relate type still is, so ACROSS answers -4.
TEST_F(TavoCursorTest, TheRelateTestAnswersWhatTheRelateDefinitionRelies) {
  struct Case {
    const char *database;
    std::string table;
    const char *key;
    const char *type;
    const char *access;
    const char *where;
    int32_t status;
  };
  const std::string keys = path();
  const Case cases[] = {
      {"TAVO", keys, "K", "LINEAR", "RO", "", 0},
      {"tavo", keys, "K", "ORDERED", "rw", "", 0},
      {"TAVO", keys, "K", "LINEAR", "auto", "K > 3", 1},
      {"TAVO", keys, "K", "LINEAR", "RX", "", -6},
      {"TAVO", path("NOSUCH"), "K", "LINEAR", "RO", "", -2},
      {"TAVO", keys, "MISSING", "LINEAR", "RO", "", -3},
      {"TAVO", keys, "MISSING", "LINK", "RO", "", 0},
      {"TAVO", keys, "K", "CROSS", "RO", "", -4},
      {"TAVO", "!VEK!KEYS", "MISSING", "LINEAR", "RO", "", 0},  // blank tavo directory
      {"TAVO", "!VEK!KEYS", "MISSING", "ACROSS", "RO", "", -4},
      {"ORACLEISH", keys, "K", "LINEAR", "RO", "", -1},    // no provider
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.database) + " " + c.key + " " + c.type + " " + c.access);
    Field<32> db(c.database), k(c.key);
    Field<255> t(c.table);
    Field<16> type(c.type);
    Field<4> acc(c.access);
    Field<200> where(c.where);
    int32_t st = 99;
    // The text lengths follow all other arguments, in the same order as the texts themselves.
    rdbtst_(db.data, t.data, k.data, type.data, acc.data, where.data, &st, db.size(), t.size(),
            k.size(), type.size(), acc.size(), where.size());
    EXPECT_EQ(st, c.status);
  }
}

// Random gets, nexts, adds, deletes and puts on a read-write LINEAR cursor
// against a multimap of key -> record number and a map of values.
TEST_F(TavoCursorTest, RandomCursorWorkMatchesAMultimapOfTheRelatedTable) {
  // Deleting a record removes its entry here but leaves its number in values. Numbers are not
  // given out again, so the stale entry does no harm.
  std::multimap<int32_t, int32_t> model;  // key -> record
  std::map<int32_t, double> values;       // record -> V
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    model.emplace(kKeys[i], static_cast<int32_t>(i + 1));
    values[static_cast<int32_t>(i + 1)] = kKeys[i] * 0.5;
  }
  // The highest record number handed out, not the number of live records: deletes do not lower it,
  // and the next add takes count + 1.
  int32_t count = static_cast<int32_t>(kKeys.size());
  const Opened o = open_cursor("LINEAR", 2);
  ASSERT_EQ(o.status, 0);
  const Desc dv = item(o.cursor, "V"), dn = item(o.cursor, "NAME");
  // The fixed seed gives the same sequence on every run, so a failing step can be repeated.
  std::mt19937 rng(56);
  // Sorted by record number, the order in which the LINEAR cursor returns them, because the two
  // lists are compared element by element.
  auto records_of = [&](int32_t key) {
    std::vector<int32_t> r;
    for (auto [it, end] = model.equal_range(key); it != end; ++it) r.push_back(it->second);
    std::sort(r.begin(), r.end());
    return r;
  };
  for (int step = 0; step < 400; ++step) {
    // Keys run from 0 to 80 in tens. Of these 0, 40, 60 and 80 have no record at the start, so
    // gets that find nothing are exercised too.
    const int32_t key = 10 * static_cast<int32_t>(rng() % 9);
    const int op = static_cast<int>(rng() % 4);
    SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op) + " key " +
                 std::to_string(key));
    // Taken before the operation changes the model, so front() and back() name the records that
    // the cursor should meet.
    const std::vector<int32_t> expected = records_of(key);
    if (op == 0) {  // add a record with its name and value
      // The add makes the new record current, the encodes fill in its NAME and V, and the put with
      // the same key writes them. A get with another key in between would drop both.
      ASSERT_EQ(add(o.cursor, key), 0);
      ++count;
      ASSERT_EQ(encode(dn, 0, "N" + std::to_string(count)), 0);
      ASSERT_EQ(encode(dv, count * 1.25), 0);
      ASSERT_EQ(put(o.cursor, key), 0);
      model.emplace(key, count);
      values[count] = count * 1.25;
    } else if (op == 1) {  // delete the first related record
      ASSERT_EQ(get(o.cursor, key), expected.empty() ? -1 : 0);
      if (expected.empty()) continue;
      ASSERT_EQ(del(o.cursor, key), 0);
      // Removes just the entry for the deleted record, since erasing by key would take its
      // duplicates too. The loop must end there because the erase invalidates the iterator.
      for (auto [it, end] = model.equal_range(key); it != end; ++it)
        if (it->second == expected.front()) {
          model.erase(it);
          break;
        }
    } else if (op == 2) {  // change the value of the last related record
      // A get lands on the first record of the key, and the loop below steps on to the last one.
      // This checks that a put writes the record reached by a next, not the one found by the get.
      ASSERT_EQ(get(o.cursor, key), expected.empty() ? -1 : 0);
      if (expected.empty()) continue;
      while (record(o.cursor) != expected.back()) ASSERT_EQ(next(o.cursor, key), 0);
      ASSERT_EQ(encode(dv, step + 0.25), 0);
      ASSERT_EQ(put(o.cursor, key), 0);
      // Quarters such as 12.25 are exact in binary, as are the halves and the multiples of 1.25
      // used elsewhere, so the values can be compared for equality.
      values[expected.back()] = step + 0.25;
    }
    // Every related record of a key, in record order, with its value.
    const int32_t probe = 10 * static_cast<int32_t>(rng() % 9);
    const std::vector<int32_t> want = records_of(probe);
    std::vector<int32_t> got;
    // A key without records ends the loop at its first get and leaves an empty list, which then
    // has to match an empty one in the model.
    for (int32_t st = get(o.cursor, probe); st == 0; st = next(o.cursor, probe)) {
      got.push_back(record(o.cursor));
      ASSERT_EQ(decode(dv).number, values[got.back()]);
      // Stops a cursor that never reaches its end. One record too many is let through, so that the
      // list comparison below can report it with the key.
      ASSERT_LE(got.size(), want.size() + 1);
    }
    ASSERT_EQ(got, want) << "key " << probe;
  }
}

}  // namespace
