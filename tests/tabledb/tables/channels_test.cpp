// The channel table: open modes, the storage-manager refusal, a full
// channel table, the facts of a channel, closes, and the switches with
// their hand-over record.
#include <gtest/gtest.h>

#include "qxbase/dates.h"
#include "qxbase/fatal.hpp"
#include "tables_fixture.hpp"

namespace tables_test {
namespace {

using ChannelsTest = TablesTest;

TEST_F(ChannelsTest, DefinedTableGetsItsDataFileAtCloseAndOpensWithItsLayout) {
  make_table("ROADS");
  // The table was defined as ROADS and is found by its lower-case name. The 8-byte record length
  // comes from its two items.
  const Opened r = open("roads", 1);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.channel, 1);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.reclen, 8);
  EXPECT_TRUE(file_exists(file_of(r.channel, 1)));
  EXPECT_EQ(info(r.channel, 2), 8);   // record length
  EXPECT_EQ(info(r.channel, 4), 2);   // item count
  EXPECT_EQ(info(r.channel, 5), 1);   // directory record
  EXPECT_EQ(info(r.channel, 6), 0);   // record count
  EXPECT_EQ(info(r.channel, 7), 1);   // read-only
  EXPECT_EQ(info(r.channel, 11), 2);  // item records
  EXPECT_EQ(info(r.channel, 13), 0);
  EXPECT_EQ(info(r.channel, 15), 0);
  EXPECT_EQ(info(r.channel, 17), 0);  // no scratch
  tavcls_(&r.channel);
  // A closed channel is no error for this query: its mode word simply reads 0.
  EXPECT_EQ(info(r.channel, 7), 0);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(ChannelsTest, TableDefinedWithoutItemsGetsNoDataFileAndCannotBeOpened) {
  const int32_t ch = define("EMPTY");
  ASSERT_GT(ch, 0);
  EXPECT_EQ(info(ch, 1), -9999);
  tavcls_(&ch);
  // The directory entry outlives the close, so the table exists by name even though opening it
  // fails with -3.
  EXPECT_EQ(exists("EMPTY"), 1);
  EXPECT_EQ(open("EMPTY", 1).status, -3);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(ChannelsTest, OpenModesGiveAccessAndScratch) {
  make_table("T");
  struct Case {
    int32_t mode;
    int32_t mode_word;
    // Mode 1 alone gives read-only access; 0 and 7 are taken as read-write, like 2. Modes 12, 14
    // and 50 are also read-write and add a scratch.
    bool scratch;
  } cases[] = {{1, 1, false}, {2, 2, false}, {0, 2, false}, {7, 2, false},
               {12, 2, true}, {14, 2, true}, {50, 2, true}};
  for (const Case &c : cases) {
    const Opened r = open("T", c.mode);
    ASSERT_EQ(r.status, 0) << c.mode;
    EXPECT_EQ(info(r.channel, 7), c.mode_word) << c.mode;
    EXPECT_EQ(info(r.channel, 17) > 0, c.scratch) << c.mode;
    // Each round has to close its channel. Left open, the mode 12 channel would share its scratch
    // with the mode 14 one, whose kode 17 would then be negative and fail the test above.
    tavcls_(&r.channel);
  }
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(ChannelsTest, HistoryModesOpenTheHistoryFile) {
  make_table("T");
  EXPECT_EQ(open("T", 101).status, -3);  // no history file yet
  // This open serves only to learn the history file's path, which needs a channel; the file is
  // then made with the table's record length of 8.
  const Opened r = open("T", 1);
  const std::string his = file_of(r.channel, 4);
  tavcls_(&r.channel);
  make_empty(his, 8);
  const Opened h = open("T", 102);
  ASSERT_EQ(h.status, 0);
  // Mode 102 is mode 2 on the history file: kode 13 reports the history and kode 7 still gives the
  // plain access mode.
  EXPECT_EQ(info(h.channel, 13), 1);
  EXPECT_EQ(info(h.channel, 7), 2);
}

TEST_F(ChannelsTest, ChannelsWithAScratchOnOneTableShareTheFirstOnesScratch) {
  make_table("T");
  const Opened a = open("T", 12);
  const Opened b = open("T", 12);
  const Opened c = open("T", 13);
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  ASSERT_EQ(c.status, 0);
  EXPECT_GT(info(a.channel, 17), 0);
  // A positive kode 17 means that the channel has its own scratch; a negative one names the
  // channel whose scratch it uses. With the owner on channel 1, both sharers give -1.
  EXPECT_EQ(info(b.channel, 17), -a.channel);
  EXPECT_EQ(info(c.channel, 17), -a.channel);
  // Closing the owner hands a new scratch to the first sharer, and the
  // other sharers follow it.
  tavcls_(&a.channel);
  EXPECT_GT(info(b.channel, 17), 0);
  EXPECT_EQ(info(c.channel, 17), -b.channel);
}

TEST_F(ChannelsTest, MarkedTableIsRefusedForWritingUnlessTheOverrideIsOn) {
  make_table("T");
  Name n("T");
  Path d(tavo);
  Owner o("vek");
  int32_t flag = 1, st = 0;
  // The mark belongs to the table, not to a channel, so it is set by name while the table is
  // closed and takes effect at the next open.
  tavasf_(n.data, d.data, o.data, &flag, &st, n.size(), d.size(), o.size());
  ASSERT_EQ(st, 0);

  const Opened ro = open("T", 1);
  EXPECT_EQ(ro.status, 0);
  EXPECT_EQ(info(ro.channel, 15), 1);
  tavcls_(&ro.channel);

  qxb::testing::clear_messages();
  const Opened rw = open("T", 2);
  EXPECT_EQ(rw.status, -3);
  // The refusal gives back channel 0 and, as checked below, leaves no file open. Erasing is
  // refused with the same status, and the table stays.
  EXPECT_EQ(rw.channel, 0);
  const auto texts = qxb::testing::message_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "This is Vardomex data.");
  EXPECT_EQ(texts[1], "Direct updates are not allowed.");
  EXPECT_EQ(erase("T"), -3);
  EXPECT_EQ(exists("T"), 1);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);

  int32_t on = 1;
  // The override is a switch for all channels, which is why kode 14 is asked with channel 0. The
  // open that was refused above now succeeds.
  tavasp_(&on);
  int32_t kode = 14, none = 0;
  EXPECT_EQ(tavinf_(&none, &kode), 1);
  const Opened ok = open("T", 2);
  EXPECT_EQ(ok.status, 0);
}

TEST_F(ChannelsTest, ThirtyFirstOpenIsRefusedAndLeavesNoFileOpen) {
  make_table("T");
  // Channels are handed out in rising order, so the thirty opens take 1 to 30 and fill the table.
  for (int i = 1; i <= 30; ++i) ASSERT_EQ(open("T", 1).channel, i);
  const int before = qxb::testing::open_file_count();
  qxb::testing::clear_messages();
  const Opened r = open("T", 1);
  EXPECT_EQ(r.status, -10);
  // The channel number comes back as 30 although nothing was opened on it for this call, so a
  // caller must go by the status.
  EXPECT_EQ(r.channel, 30);
  EXPECT_EQ(qxb::testing::open_file_count(), before);
  const auto &m = qxb::testing::messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, "FILE TABLE FULL (TAVOPN)");
  EXPECT_EQ(m[0].severity, 4);
  // A definition finds no channel either, and leaves nothing defined.
  int32_t st = 0;
  define("OTHER", 0, &st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(exists("OTHER"), 0);
}

TEST_F(ChannelsTest, OpenFailuresGiveTheirStatuses) {
  make_table("T");
  EXPECT_EQ(open("NOPE", 1).status, -1);
  EXPECT_EQ(open("T", 1, "abc").status, -2);  // no directory file for owner abc
  // The injected failure hits the scratch file, which mode 12 asks for; a mode 1 open would not
  // need it.
  qxb::testing::fail_call("vcreat_", 1, -3);
  const Opened r = open("T", 12);
  EXPECT_EQ(r.status, -5);
  // Channel 1 is named in the result but already free again: its mode word is 0 and no file
  // remains open.
  EXPECT_EQ(r.channel, 1);
  EXPECT_EQ(info(1, 7), 0);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

// No table is made first, so the default is seen before any path has been formed. The twin must
// give the same value.
TEST_F(ChannelsTest, TheExternalPathRecordLengthIsEightyBeforeAnyPathIsFormed) {
  EXPECT_EQ(info(0, 10), 80);
  const int32_t kode = 10;
  EXPECT_EQ(tavinfC(0, kode), 80);
}

TEST_F(ChannelsTest, FactsWithoutAChannelAndBadKodes) {
  make_table("T");  // names a directory file: the external-path length is set
  struct Case {
    int32_t kode;
    // These kodes do not depend on a channel and are answered for channel 0. Any other kode needs
    // a channel from 1 to 30: kode 1 with channel 0 is reported as a bad channel.
    int32_t expected;
  } cases[] = {{8, 144}, {9, 380}, {10, 80}, {14, 0}, {16, 0}};
  for (const Case &c : cases) EXPECT_EQ(info(0, c.kode), c.expected) << c.kode;
  EXPECT_EQ(info(0, 1), 0);
  EXPECT_EQ(qxb::testing::messages().back().text, "Bad channel number, 0.");
  EXPECT_EQ(qxb::testing::messages().back().tag, "TAVINF2");
  EXPECT_EQ(info(31, 2), 0);
  EXPECT_EQ(qxb::testing::messages().back().text, "Bad channel number, 31.");
  EXPECT_EQ(info(1, 18), 0);
  EXPECT_EQ(qxb::testing::messages().back().text, "18 is not a legal value for KODE.");
  // Number 5 is in range, so an unused channel gives 0, the same result as the rejected numbers.
  EXPECT_EQ(info(5, 2), 0);  // a free channel
}

TEST_F(ChannelsTest, ItemCommandFactsOfAChannel) {
  make_table("T");
  const Opened r = open("T", 1);
  Path p;
  int32_t rec = 0, unit = 0, items = 0, st = 0;
  int32_t lengths[3] = {0, 0, 0};
  int32_t ch = r.channel;
  tavfti_(&ch, p.data, &rec, &unit, &items, lengths, &st, p.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rec, 1);
  EXPECT_EQ(items, 2);
  EXPECT_EQ(unit, info(ch, 3));
  // The three lengths are the values that kodes 8, 9 and 10 give: item record, directory record
  // and external path.
  EXPECT_EQ(lengths[0], 144);
  EXPECT_EQ(lengths[1], 380);
  EXPECT_EQ(lengths[2], 80);
  EXPECT_NE(p.str().find("vekdr9"), std::string::npos);
  // Channel 0 is accepted and gives a blank path with status 0. A free channel (9) and a number
  // out of range (31) both give -1.
  ch = 0;
  tavfti_(&ch, p.data, &rec, &unit, &items, lengths, &st, p.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(p.str(), "");
  ch = 9;
  tavfti_(&ch, p.data, &rec, &unit, &items, lengths, &st, p.size());
  EXPECT_EQ(st, -1);
  ch = 31;
  tavfti_(&ch, p.data, &rec, &unit, &items, lengths, &st, p.size());
  EXPECT_EQ(st, -1);
}

TEST_F(ChannelsTest, SwitchesRefuseIllegalValues) {
  int32_t bad = 3;
  tavasm_(&bad);
  EXPECT_EQ(qxb::testing::messages().back().text, "3 is not a legal value for IACT.");
  EXPECT_EQ(qxb::testing::messages().back().tag, "TAVASM");
  tavasp_(&bad);
  EXPECT_EQ(qxb::testing::messages().back().tag, "TAVASP");
  int32_t zero = 0, kode = 16;
  // The refused 3 has left the switch as it was, so kode 16 still reads 0.
  EXPECT_EQ(tavinf_(&zero, &kode), 0);
  int32_t flag = -1, got = 0;
  tavscm_(&flag);
  tavgcm_(&got);
  EXPECT_EQ(got, -1);
}

TEST_F(ChannelsTest, TqpEnvironmentSurvivesTheHandOver) {
  int32_t two = 2, on = 1, zero = 0;
  tavasm_(&two);
  tavasp_(&on);
  tqpsnd_();
  // Both switches are changed after the send, so the values read below can only come from the
  // record that tqprcv_ takes in. Kode 16 reports setting 2 as 1, not as the setting itself.
  tavasm_(&on);
  tavasp_(&zero);
  tqprcv_();
  int32_t kode = 16;
  EXPECT_EQ(tavinf_(&zero, &kode), 1);
  kode = 14;
  EXPECT_EQ(tavinf_(&zero, &kode), 1);
  // Nothing left in the stream: the restore is fatal.
  qxb::testing::clear_messages();
  // The first restore used up the only record sent, so a second one finds nothing to read.
  tqprcv_();
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().text, "Error while restoring TQP environment");
  EXPECT_EQ(qxb::testing::messages().back().severity, 5);
}

TEST_F(ChannelsTest, CloseAllClosesTheChannelsOfTheChannelMap) {
  make_table("T");
  const Opened a = open("T", 1);
  const Opened b = open("T", 2);
  const int32_t def = define("NEW");
  tavck1_();
  EXPECT_EQ(info(a.channel, 7), 0);
  EXPECT_EQ(info(b.channel, 7), 0);
  // A freed channel would answer 0 here, so a nonzero value shows that the definition is still in
  // progress after the close of all others.
  EXPECT_NE(info(def, 1), 0);  // a definition is not in the channel map
}

TEST_F(ChannelsTest, AttributeTableOfACoverageOpensByTypeOrPath) {
  // The point table of coverage roads is ROADS.pat in the workspace's tavo.
  make_table("ROADS.PAT");
  const std::string cover = ws + "/roads";
  fs::create_directories(cover);
  Path c(cover);
  Field<16> sub("");
  int32_t ch = 0, type = 1, mode = 1, st = 0;
  tavoat_(&ch, c.data, &type, sub.data, &mode, &st, c.size(), sub.size());
  EXPECT_EQ(st, 0);
  EXPECT_GT(ch, 0);
  tavcls_(&ch);
  // A polygon coverage (it has a PAL file) has no point table.
  make_empty(cover + "/pal", 4);
  // The call is the same as before; only the PAL file is new, and it alone turns the success into
  // -1.
  tavoat_(&ch, c.data, &type, sub.data, &mode, &st, c.size(), sub.size());
  EXPECT_EQ(st, -1);
  // By table path, and the twin's channel-or-status result.
  EXPECT_GT(tavoatC((tavo + "!vek!ROADS.PAT").c_str(), 0, "", 1), 0);
  // The twin folds channel and status into one result: positive is an open channel, negative is
  // the failure status.
  EXPECT_EQ(tavoatC((tavo + "!vek!NONE").c_str(), 0, "", 1), -1);
}

}  // namespace
}  // namespace tables_test
