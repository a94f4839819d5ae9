// Channels of the second access path: the open's statuses in the order of
// its checks, channels shared with the engine, the TQX scratch and its
// sharing, commit with and without deletions (also failing), roll-back,
// the directory update with its negated count, the facts and bad channels,
// and a differential run of both paths against a model of the table.
#include <map>
#include <random>

#include "frame/internal_slots.hpp"
#include "tvx_fixture.hpp"

namespace {

using namespace tvx_test;

// Runs tables through the tvx routines and checks what reaches the data file, and when. Mode 1
// reads, mode 2 writes straight to the data file, and mode 12 collects writes and deletions in a
// scratch until a commit or close by the channel that owns it. Both access paths use one channel
// table, so tests pass a channel number to tvx and tav routines alike. Tests make the table first,
// open channels on it, and read it back with table_rows; several end by checking that no file
// stayed open.
class TvxChannelsTest : public TvxTest {
 protected:
  // Sets or clears the storage-manager marker of the table's directory
  // record.
  void mark(std::string_view name, bool on) {
    const std::string dir = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = qxf::tav::kDirRecLen, access = 2;
    iopen_(&unit, dir.data(), &len, &access, &st, dir.size());
    ASSERT_EQ(st, 0);
    qxf::tav::DirRec rec;
    // The loop has no upper bound of its own: for a name that is not in the directory, the read
    // past the last record fails the assertion and ends it.
    for (int32_t n = 1;; ++n) {
      irddir_(&unit, &rec, &len, &n, &st);
      ASSERT_EQ(st, 0);
      // The comparison is exact after trimming, so the name must be given in capitals as the
      // directory stores it.
      if (qxb::trim_field(rec.name, sizeof rec.name) != name) continue;
      // Only the marker changes; the other fields go back as they were read.
      qxb::put_field(rec.marker, sizeof rec.marker, on ? "VARDOMEX" : "");
      iwtdir_(&unit, &rec, &len, &n, &st);
      break;
    }
    iclose_(&unit);
  }
};

// Each step breaks one condition and restores it before the next: an unknown name gives -1, a
// missing directory file -2, and a refused write or a missing data file -3.
TEST_F(TvxChannelsTest, OpenStatusesComeInTheOrderOfTheChecks) {
  make_table(rows({1, 2}));
  EXPECT_EQ(tvx_open(1, "NOSUCH").status, -1);
  {
    const std::string saved = tavo;
    // tvx_open takes the directory from tavo at each call, so swapping the string is enough to
    // send one open elsewhere.
    tavo = tmp / "elsewhere";
    EXPECT_EQ(tvx_open(1).status, -2) << "no directory file";
    tavo = saved;
  }
  mark("KEYS", true);
  qxb::testing::clear_messages();
  EXPECT_EQ(tvx_open(2).status, -3) << "a storage-manager table for writing";
  ASSERT_EQ(qxb::testing::messages().size(), 1u);
  EXPECT_EQ(qxb::testing::messages()[0].text, "VARDOMEX data file, updates not allowed.");
  Opened r = tvx_open(1);
  EXPECT_EQ(r.status, 0) << "read-only opens";
  tvxcls_(&r.channel);
  const int32_t on = 1, off = 0;
  // The override belongs to the library and not to a channel, so it holds for later opens until it
  // is switched off below.
  tavasp_(&on);
  r = tvx_open(12);
  EXPECT_EQ(r.status, 0) << "the override lets it open for writing";
  tvxcls_(&r.channel);
  tavasp_(&off);
  mark("KEYS", false);

  Field<255> data;
  r = tvx_open(1);
  int32_t kind = 3, st = 0;
  // The data file's path can only be asked of an open channel, so it is fetched before the close
  // and the file is deleted after it.
  tavgf0_(&r.channel, &kind, data.data, &st, data.size());
  tvxcls_(&r.channel);
  idelet_(data.data, &st, data.size());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(tvx_open(1).status, -3) << "no data file";
  // The refused opens must have released what they had opened before the check that failed.
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

// Each direction is tried: a channel opened by the path is read and closed by the engine, then the
// reverse. Fact 7 is 1 for an open channel and 0 for a free one.
TEST_F(TvxChannelsTest, ChannelsAreEntriesOfTheEnginesChannelTable) {
  make_table(rows({1, 2, 3}));
  const Opened t = tvx_open(2);
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.count, 3);
  EXPECT_EQ(t.reclen, info(t.channel, 2));
  EXPECT_EQ(info(t.channel, 6), 3) << "the engine's facts answer for it";
  Row row;
  EXPECT_EQ(get(t.channel, 2, &row), 0) << "the engine's read works on it";
  EXPECT_EQ(row, rows({2})[0]);
  tavcls_(&t.channel);
  EXPECT_EQ(info(t.channel, 7), 0) << "the engine's close frees it";

  const Opened e = open(2);
  EXPECT_EQ(tvx_get(e.channel, 3, &row), 0) << "the path reads an engine channel";
  EXPECT_EQ(row, rows({3})[0]);
  tvxcls_(&e.channel);
  EXPECT_EQ(info(e.channel, 7), 0);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(TvxChannelsTest, TwoOpensAboveTenShareOneScratch) {
  make_table(rows({1, 2, 3}));
  const Opened a = tvx_open(12);
  const Opened b = tvx_open(12);
  ASSERT_EQ(b.status, 0);
  // Fact 17 is positive for a channel with its own scratch and the negated number of the owner for
  // a sharer.
  EXPECT_EQ(info(b.channel, 17), -a.channel) << "the second shares the first's scratch";
  ASSERT_EQ(tvx_put(b.channel, 2, rows({20})[0]), 0);
  Row row;
  EXPECT_EQ(tvx_get(a.channel, 2, &row), 0);
  EXPECT_EQ(row, rows({20})[0]) << "read back through the owner before any commit";
  // The helper starts the count at 77, so the 3 shows that the call filled it in even though it
  // wrote nothing.
  EXPECT_EQ(tvx_commit(b.channel), 3) << "the sharer only reports the count";
  EXPECT_EQ(table_rows()[1], rows({2})[0]) << "nothing committed by the sharer";
  // Closing the owner commits what either channel wrote, including record 2 from the sharer, and
  // the sharer then becomes an owner itself.
  tvxcls_(&a.channel);
  EXPECT_EQ(table_rows()[1], rows({20})[0]) << "the owner's close commits both";
  EXPECT_GT(info(b.channel, 17), 0) << "the sharer got a scratch of its own";
  // The new scratch is empty, so this value now comes from the data file.
  EXPECT_EQ(tvx_get(b.channel, 2, &row), 0);
  EXPECT_EQ(row, rows({20})[0]);
  tvxcls_(&b.channel);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(TvxChannelsTest, CommitWithDeletionsKeepsRecordsPastAGap) {
  make_table(rows({1, 2, 3, 4, 5}));
  const Opened r = tvx_open(12);
  // A deletion makes the commit rebuild the data file instead of writing in place.
  ASSERT_EQ(tvx_del(r.channel, 3), 0);
  // Record 8 leaves 6 and 7 as a gap. The rebuild copies the records that exist, 1, 2, 4, 5 and 8,
  // and numbers them 1 to 5, so key 8 ends up in record 5.
  ASSERT_EQ(tvx_put(r.channel, 8, rows({8})[0]), 0);
  EXPECT_EQ(tvx_get(r.channel, 3), -2);
  EXPECT_EQ(tvx_commit(r.channel), 5);
  EXPECT_EQ(directory_count(), 5);
  tvxcls_(&r.channel);
  EXPECT_EQ(table_rows(), rows({1, 2, 4, 5, 8}));
}

TEST_F(TvxChannelsTest, CommitWithoutDeletionsChangesOnlyTheRecordsOfTheScratch) {
  make_table(rows({1, 2, 3}));
  const Opened r = tvx_open(12);
  ASSERT_EQ(tvx_put(r.channel, 2, rows({22})[0]), 0);
  EXPECT_EQ(tvx_commit(r.channel), 3);
  EXPECT_EQ(table_rows(), rows({1, 22, 3}));
  // The commit emptied the scratch, so this roll-back has nothing to drop and just returns the
  // count.
  EXPECT_EQ(tvx_rollback(r.channel), 3);
  ASSERT_EQ(tvx_put(r.channel, 1, rows({11})[0]), 0);
  // Record 1 is dropped from the scratch here. The close below commits too, and would write key 11
  // if any of it were left.
  EXPECT_EQ(tvx_rollback(r.channel), 3);
  tvxcls_(&r.channel);
  EXPECT_EQ(table_rows(), rows({1, 22, 3})) << "the roll-back forgot the write";
}

TEST_F(TvxChannelsTest, CommitAndRollBackWithNothingToDoLeaveTheCount) {
  make_table(rows({1}));
  const Opened ro = tvx_open(1);
  const Opened plain = tvx_open(2);
  // The first two channels are open but have no scratch, while 0 and 31 name no open channel. In
  // all four cases the 77 put in by the helper must come back unchanged.
  for (int32_t ch : {ro.channel, plain.channel, 0, 31}) {
    EXPECT_EQ(tvx_commit(ch), 77) << ch;
    EXPECT_EQ(tvx_rollback(ch), 77) << ch;
  }
  tvxcls_(&ro.channel);
  tvxcls_(&plain.channel);
}

// Each fault stops the rebuilding commit at another stage. Afterwards the data file, the directory
// count and the scratch must be as before, so that the same commit can be repeated.
TEST_F(TvxChannelsTest, AFailingCommitWithDeletionsLosesNothing) {
  struct Fault {
    const char *routine;
    // Which call of the routine fails, counted from 1.
    int nth;
    const char *path_part;
    const char *message;
  };
  const Fault faults[] = {
      {"iwrite_", 2, "TQP", "CANNOT WRITE TO TQX FILE (TVXCMT)"},
      {"icreat_", 1, "TQP", "CANNOT RECREATE TQX FILE (TVXCMT)"},
      {"irenam_", 1, "", "CANNOT RECREATE TQX FILE (TVXCMT)"},
      {"vcreat_", 1, "", "CANNOT RE-CREATE TQX SCRATCH FILE"},
  };
  int table = 0;
  for (const Fault &f : faults) {
    // Each fault gets a table of its own, T1 to T4, because the retry at the end changes the
    // table.
    const std::string name = "T" + std::to_string(++table);
    make_table(rows({1, 2, 3, 4}), name);
    const Opened r = tvx_open(12, name);
    // Without a deletion the commit would write in place and not reach the faulted calls.
    ASSERT_EQ(tvx_del(r.channel, 2), 0);
    ASSERT_EQ(tvx_put(r.channel, 6, rows({6})[0]), 0);
    qxb::testing::clear_messages();
    qxb::testing::fail_call(f.routine, f.nth, -4, 1, f.path_part);
    EXPECT_EQ(tvx_commit(r.channel), 77) << f.routine;
    // The fault is lifted before the checks, since they and the retry use the same file routines.
    qxb::testing::clear_faults();
    EXPECT_TRUE(fatal_logged(f.message)) << f.routine;
    EXPECT_EQ(table_rows(name), rows({1, 2, 3, 4})) << f.routine;
    EXPECT_EQ(directory_count(name), 4);
    EXPECT_EQ(tvx_get(r.channel, 2), -2) << "the scratch is kept";
    // Records 1, 3, 4 and 6 remain, which makes 4.
    EXPECT_EQ(tvx_commit(r.channel), 4) << "a retry succeeds";
    tvxcls_(&r.channel);
    EXPECT_EQ(table_rows(name), rows({1, 3, 4, 6}));
  }
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(TvxChannelsTest, DirectoryUpdateNegatesACountThatChanged) {
  make_table(rows({1, 2}));
  const Opened t = tvx_open(2);
  EXPECT_EQ(tvx_count(t.channel), 2);
  const Opened e = open(2);
  // The append goes through another channel, so t still holds the count 2.
  ASSERT_EQ(put(e.channel, 3, rows({3})[0]), 0);  // the data file grows outside the channel
  int32_t st = 9;
  tvxup0_(&t.channel, &st);
  EXPECT_EQ(st, 0);
  // The update finds 3 records against the 2 it knew and stores -3; the sign tells that the count
  // changed. The next update finds no difference and makes it 3.
  EXPECT_EQ(tvx_count(t.channel), -3);
  EXPECT_EQ(directory_count(), 3);
  tvxup0_(&t.channel, &st);
  EXPECT_EQ(tvx_count(t.channel), 3);
  tavcls_(&e.channel);
  tvxcls_(&t.channel);
}

TEST_F(TvxChannelsTest, BadChannelsTouchNothing) {
  make_table(rows({1}));
  Opened r = tvx_open(12);
  // A number next to an open channel that was not opened itself, to tell a free entry from one out
  // of range.
  const int32_t closed = r.channel + 1;
  for (int32_t ch : {0, -5, 31, 1000, closed}) {
    SCOPED_TRACE(ch);
    // The 9 is no answer of these routines, so a result that was not set would show.
    int32_t st = 9, n = 9;
    tvxup0_(&ch, &st);
    EXPECT_EQ(st, -1);
    tvxgnrec_(&ch, &n, &st);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(st, -1);
    Record rec{};
    const int32_t one = 1;
    tvxget_(&ch, &one, rec.data(), &st);
    EXPECT_EQ(st, -1);
    tvxput_(&ch, &one, rec.data(), &st);
    EXPECT_EQ(st, -1);
    tvxdel_(&ch, &one, &st);
    EXPECT_EQ(st, -1);
    tvxrset_(&ch, &n);
    EXPECT_EQ(n, -1);
    // The close returns no status; it has to ignore the bad number without disturbing the channel
    // that is open.
    tvxcls_(&ch);
  }
  int32_t lengths[3] = {0, 0, 0}, st = 9, dr = 5, iu = 5, ic = 5;
  Field<255> path("untouched");
  const int32_t zero = 0, big = 31;
  // Channel 0 is valid here and asks for the three record lengths alone. The path and the other
  // results keep their values.
  tvxfti_(&zero, path.data, &dr, &iu, &ic, lengths, &st, path.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(lengths[0], 144);
  EXPECT_EQ(lengths[1], 380);
  EXPECT_EQ(lengths[2], 80);
  EXPECT_EQ(path.str(), "untouched");
  EXPECT_EQ(dr, 5);
  tvxfti_(&big, path.data, &dr, &iu, &ic, lengths, &st, path.size());
  EXPECT_EQ(st, -1);
  tvxfti_(&closed, path.data, &dr, &iu, &ic, lengths, &st, path.size());
  EXPECT_EQ(st, -1);
  tvxfti_(&r.channel, path.data, &dr, &iu, &ic, lengths, &st, path.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(path.str(), tavo + "/vekdr9");
  EXPECT_EQ(ic, 3);
  int32_t n = 0;
  tvxrset_(&r.channel, &n);
  EXPECT_EQ(n, 1);
  tvxcls_(&r.channel);
}

TEST_F(TvxChannelsTest, StartUpWorksOncePerProcessAndShutDownReportsOpenChannels) {
  make_table(rows({1}));
  const Opened r = tvx_open(1);
  tvxint_();
  EXPECT_EQ(info(r.channel, 7), 1) << "a second start-up clears nothing";
  qxb::testing::clear_messages();
  // The channel is left open on purpose: the shut-down has to free it and log it.
  tvxend_();
  EXPECT_EQ(info(r.channel, 7), 0);
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages().back().tag, "TAVEND");
  EXPECT_EQ(qxb::testing::messages().back().templ, "TQP channel# %1% was not properly closed");
}

TEST_F(TvxChannelsTest, ExistenceHasNoHistoryNames) {
  make_table(rows({1}));
  Field<32> n("keys"), h("KEYS{H}");
  Field<255> d(tavo);
  Field<8> o("vek");
  int32_t flag = 9;
  // The name is given in small letters and still found, so the case does not count.
  tvxexf_(n.data, d.data, o.data, &flag, n.size(), d.size(), o.size());
  EXPECT_EQ(flag, 1);
  tvxexf_(h.data, d.data, o.data, &flag, h.size(), d.size(), o.size());
  EXPECT_EQ(flag, 0);
}

// Random opens (modes 2 and 12, channels sharing one scratch), writes,
// deletes, commits, roll-backs and closes over both paths on one table,
// every record checked through every open channel against a model after
// each step.  The model: the data file's keys (a gap written over reads as
// key 0) and the scratch's entries (a key, or -1 for a deletion).
TEST_F(TvxChannelsTest, BothPathsAgreeWithAModelOfTheTable) {
  make_table(rows({1, 2, 3, 4, 5, 6}));
  using Table = std::map<int32_t, int32_t>;
  Table data;
  for (int32_t k = 1; k <= 6; ++k) data[k] = k;
  Table scratch;
  bool deletions = false;
  auto data_last = [&] { return data.empty() ? 0 : data.rbegin()->first; };
  auto write_data = [&](int32_t n, int32_t key) {
    // Writing record 9 when the last is 6 fills 7 and 8 with key 0, so the map never has holes.
    for (int32_t g = data_last() + 1; g < n; ++g) data[g] = 0;
    data[n] = key;
  };
  auto seen = [&](bool through_scratch) {
    Table t = data;
    if (!through_scratch) return t;
    for (const auto &[n, k] : scratch) {
      if (k < 0)
        t.erase(n);
      else
        t[n] = k;
    }
    return t;
  };
  auto commit_model = [&] {
    // The view is taken before data is cleared, then renumbered from 1: records 1 and 3 left after
    // deleting 2 become 1 and 2.
    if (deletions) {
      const Table t = seen(true);
      data.clear();
      int32_t out = 0;
      for (const auto &[n, k] : t) data[++out] = k;
    } else {
      // The map runs in ascending order, so gaps are filled as the data file grows.
      for (const auto &[n, k] : scratch) write_data(n, k);
    }
    scratch.clear();
    deletions = false;
  };
  struct Chan {
    int32_t ch;
    bool scratch;
    bool engine;
  };
  std::vector<Chan> chans;
  // The fixed seed repeats the same run, so a failing step number can be found again.
  std::mt19937 rng(4711);
  // Ask this before a close, which frees the channel and with it the answer.
  auto owns = [&](const Chan &c) { return c.scratch && info(c.ch, 17) > 0; };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const int op = int(rng() % 7);
    if (op == 0 || chans.empty()) {
      if (chans.size() >= 4) continue;
      const bool engine = rng() % 2 == 0;
      const bool with_scratch = rng() % 3 != 0;
      const Opened r = engine ? open(with_scratch ? 12 : 2) : tvx_open(with_scratch ? 12 : 2);
      ASSERT_EQ(r.status, 0);
      chans.push_back({r.channel, with_scratch, engine});
    } else {
      const std::size_t i = rng() % chans.size();
      Chan c = chans[i];
      const Table view = seen(c.scratch);
      const int32_t last = view.empty() ? 0 : view.rbegin()->first;
      // A plain channel gets 1 to last + 1, at most an append. One with a scratch gets up to last
      // + 2, which can leave a gap of one record.
      const int32_t n = int32_t(rng() % std::uint32_t(last + (c.scratch ? 2 : 1))) + 1;
      if (op <= 2) {
        // Keys from 100 to 1099 cannot be mistaken for the first keys 1 to 6 or the 0 of a gap.
        const int32_t key = int32_t(rng() % 1000) + 100;
        const Row row{key, "R" + std::to_string(key), key * 0.5};
        ASSERT_EQ(c.engine ? put(c.ch, n, row) : tvx_put(c.ch, n, row), 0);
        if (c.scratch)
          scratch[n] = key;
        else
          write_data(n, key);
      } else if (op == 3 && c.scratch && view.count(n)) {
        ASSERT_EQ(c.engine ? del(c.ch, n) : tvx_del(c.ch, n), 0);
        scratch[n] = -1;
        deletions = true;
      } else if (op == 4 && c.scratch) {
        const bool owner = owns(c);
        c.engine ? commit(c.ch) : tvx_commit(c.ch);
        // A sharer's commit changes nothing in the table, so the model stays as it is.
        if (owner) commit_model();
      } else if (op == 5 && c.scratch) {
        const bool owner = owns(c);
        int32_t count = 0;
        c.engine ? tavrbk_(&c.ch, &count) : tvxrbk_(&c.ch, &count);
        if (owner) {
          scratch.clear();
          deletions = false;
        }
      } else if (op == 6) {
        const bool owner = owns(c);
        c.engine ? tavcls_(&c.ch) : tvxcls_(&c.ch);
        // The owner's close commits the shared scratch. Channels that remain start with an empty
        // one, which is what the cleared model holds.
        if (owner) commit_model();
        chans.erase(chans.begin() + std::ptrdiff_t(i));
      }
    }
    for (const Chan &c : chans) {
      const Table t = seen(c.scratch);
      // If the last record is deleted in the scratch, the view ends before the data file does. The
      // check runs over the longer of the two and one past it, so hidden records are tried too.
      const int32_t last = std::max(t.empty() ? 0 : t.rbegin()->first, data_last());
      for (int32_t n = 1; n <= last + 1; ++n) {
        Row row;
        const int32_t st = c.engine ? get(c.ch, n, &row) : tvx_get(c.ch, n, &row);
        const auto it = t.find(n);
        if (it == t.end()) {
          EXPECT_NE(st, 0) << "channel " << c.ch << " record " << n;
        } else {
          EXPECT_EQ(st, 0) << "channel " << c.ch << " record " << n;
          EXPECT_EQ(row.k, it->second) << "channel " << c.ch << " record " << n;
        }
      }
    }
    // Once model and table differ, every later step would fail as well.
    if (HasFailure()) return;
  }
  for (Chan &c : chans) {
    const bool owner = owns(c);
    c.engine ? tavcls_(&c.ch) : tvxcls_(&c.ch);
    if (owner) commit_model();
  }
  const std::vector<Row> got = table_rows();
  ASSERT_EQ(got.size(), data.size());
  std::size_t i = 0;
  // The data map has no holes, so row i of the table belongs to its entry i + 1.
  for (const auto &[n, k] : data) EXPECT_EQ(got[i++].k, k) << n;
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

}  // namespace
