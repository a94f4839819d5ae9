// Variable-record files: the statuses the table scratch files rely on,
// rewrites, deletions, sequential positions, piecewise records, fixed
// lengths, user headers, files by name, byte orders and injected failures.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>

#include "qxbase/byteorder.h"
#include "qxbase/fatal.hpp"
#include "qxbase/startup.h"
#include "support/qxtest.hpp"
#include "vfile_support.hpp"

namespace {

namespace fs = std::filesystem;
using vtest::Words;

// These tests call the C-style routines, mostly through the vtest helpers, on files in the test's
// temporary directory. A typical test makes a file with fresh, writes and checks it, then passes
// the channel through reopen and checks again, so that the state held while writing and the state
// read from disk must agree. Failures come back in two ways: as a negative status argument, or,
// from routines without one, as a qxb::Fatal whose message last_message returns as "tag: text".
class VFileTest : public qxtest::Test {
 protected:
  std::string path(std::string_view name = "recs.vkx") { return tmp / name; }
  // A fresh file open for writing.
  int32_t fresh(int32_t type = 0, int32_t fixed = 0) {
    int32_t ch = 0;
    EXPECT_EQ(vtest::create(path(), ch, type, fixed), 0);
    return ch;
  }
  // Closes before it opens, so the new channel sees what the close left on disk. The old number is
  // no longer valid, which is why callers assign the result back to ch. It opens the file path()
  // names by default, so it does not suit tests that use another name.
  int32_t reopen(int32_t ch, int32_t access = 2) {
    vtest::close(ch);
    int32_t again = 0;
    EXPECT_EQ(vtest::open(path(), again, access), 0);
    return again;
  }
  std::string last_message() {
    const auto &m = qxb::testing::messages();
    return m.empty() ? std::string() : m.back().tag + ": " + m.back().text;
  }
};

// Consecutive values from seed: words(3, 70) is 70, 71, 72. Different seeds make an old version of
// a record distinguishable from its rewrite.
Words words(int32_t n, int32_t seed) {
  Words w(static_cast<std::size_t>(n));
  std::iota(w.begin(), w.end(), seed);
  return w;
}

TEST_F(VFileTest, ScratchStatusesHoldBeforeAndAfterReopening) {
  int32_t ch = fresh();
  vtest::put(ch, 3, words(2, 30));
  vtest::put(ch, 5, {});           // an entry of length 0 (a deletion mark of the scratch)
  vtest::put(ch, 7, words(3, 70));
  struct Case {
    int32_t n, status, length;
  };
  // Highest number written is 7. An absent number below it gives -2, a number above it gives -1,
  // and record 5 gives 0 because an empty record is still present.
  const Case cases[] = {{1, -2, 0}, {2, -2, 0}, {3, 0, 2}, {4, -2, 0}, {5, 0, 0},
                        {6, -2, 0}, {7, 0, 3}, {8, -1, 0}, {1000, -1, 0}};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "written" : "reopened");
    for (const Case &c : cases) {
      const vtest::Read r = vtest::read(ch, c.n);
      EXPECT_EQ(r.status, c.status) << "record " << c.n;
      if (r.status == 0) { EXPECT_EQ(r.words.size(), static_cast<std::size_t>(c.length)); }
    }
    EXPECT_EQ(vtest::read(ch, 7).words, words(3, 70));
    EXPECT_EQ(vtest::count(ch), 7);  // the highest number present, not the entries
    EXPECT_EQ(vtest::size(ch), 5);   // lengths only
    EXPECT_EQ(vtest::next(ch), 8);
    ch = reopen(ch);
  }
  vtest::close(ch);
}

TEST_F(VFileTest, RewriteWithANewLengthReplacesTheRecord) {
  int32_t ch = fresh(-1);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(vtest::append(ch, words(6, i * 10)), i);
  vtest::put(ch, 2, words(40, 500));
  // Only the newest version of record 2 counts: 6 + 40 + 6 = 52 words here, and 6 + 1 + 6 = 13
  // after the next rewrite.
  EXPECT_EQ(vtest::size(ch), 52);
  vtest::put(ch, 2, words(1, 9));
  EXPECT_EQ(vtest::size(ch), 13);
  vtest::put(ch, 10, words(4, 100));  // past the end
  EXPECT_EQ(vtest::count(ch), 10);
  ch = reopen(ch);
  // Sequential reading after the reopening starts at record 1 and goes from 3 straight to 10,
  // since 4 to 9 were never written. The four lengths add up to the 17 words checked below.
  const std::pair<int32_t, Words> expected[] = {
      {1, words(6, 10)}, {2, words(1, 9)}, {3, words(6, 30)}, {10, words(4, 100)}};
  for (const auto &[n, w] : expected) {
    const vtest::Read r = vtest::read(ch);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.record, n);
    EXPECT_EQ(r.words, w);
  }
  EXPECT_NE(vtest::read(ch).status, 0);
  EXPECT_EQ(vtest::size(ch), 17);
  vtest::close(ch);
}

TEST_F(VFileTest, DeletedRecordIsAbsentAndTheHighestNumberFalls) {
  int32_t ch = fresh();
  for (int i = 1; i <= 4; ++i) vtest::append(ch, words(2, i));
  int32_t st = 9, n = 2;
  vdelr_(&ch, &n, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vtest::read(ch, 2).status, -2);
  vdelr_(&ch, &n, &st);
  EXPECT_EQ(st, -2);  // nothing left to delete
  n = 4;
  vdelr_(&ch, &n, &st);
  EXPECT_EQ(st, 0);
  // Record 3 is now the last, so number 4 changes from present to past the end (-1), while the
  // deleted number 2 stays a gap (-2).
  EXPECT_EQ(vtest::count(ch), 3);
  EXPECT_EQ(vtest::read(ch, 4).status, -1);
  n = 9;
  vdelr_(&ch, &n, &st);
  EXPECT_EQ(st, -1);
  // Records 1 and 3 remain, with two words each. The refused deletions of 2 and 9 must not change
  // this sum.
  EXPECT_EQ(vtest::size(ch), 4);
  // The gap at 2 is not filled. Because 4 was deleted from the end, its number is given out again,
  // and the reopening below must find the new record 4 and not the deleted one.
  EXPECT_EQ(vtest::append(ch, words(1, 0)), 4);  // the next number after the highest
  ch = reopen(ch);
  EXPECT_EQ(vtest::read(ch, 2).status, -2);
  EXPECT_EQ(vtest::read(ch, 4).words, words(1, 0));
  vtest::close(ch);
}

TEST_F(VFileTest, SequentialReadGoesOnAcrossAppendsAndRewind) {
  const int32_t ch = fresh();
  vtest::append(ch, {1});
  vtest::append(ch, {2});
  EXPECT_EQ(vtest::read(ch).record, 1);
  vtest::append(ch, {3});
  vtest::put(ch, 6, {6});
  EXPECT_EQ(vtest::read(ch).record, 2);
  EXPECT_EQ(vtest::read(ch).record, 3);
  EXPECT_EQ(vtest::read(ch).record, 6);  // numbers without an entry are skipped
  EXPECT_EQ(vtest::read(ch).status, -1);
  vtest::put(ch, 8, {8});
  EXPECT_EQ(vtest::read(ch).record, 8);  // the end is not sticky
  EXPECT_EQ(vtest::read(ch, 2).status, 0);
  EXPECT_EQ(vtest::read(ch).record, 3);  // a read by number is the record read last
  vrewnd_(&ch);
  EXPECT_EQ(vtest::read(ch).record, 1);
  vtest::close(ch);
}

TEST_F(VFileTest, PiecewiseRecordsOfSeveralBlocksReadBackWhole) {
  // 30,000 words stay in the buffers; 400,000 are larger than they are.
  for (const int32_t length : {30000, 400000}) {
    SCOPED_TRACE(length);
    int32_t ch = fresh();
    vtest::append(ch, {42});
    const Words whole = words(length, 1000);
    int32_t n = 0, st = 9;
    // Starts a record of the full length and returns its number in n. The first block may follow
    // at once; before each later block the loop calls vwrtm3_ with the length of the whole record,
    // not of the block.
    vwrt3_(&ch, &n, &length, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(n, 2);
    const int32_t block = 10000;
    for (int32_t first = 1; first <= length; first += block) {
      if (first > 1) {
        vwrtm3_(&ch, &length, &st);
        ASSERT_EQ(st, 0);
      }
      const int32_t m = std::min(block, length - first + 1);
      vwrtr4_(&ch, &first, &m, whole.data() + first - 1, &st);
      ASSERT_EQ(st, 0);
    }
    vtest::append(ch, {43});
    ch = reopen(ch);
    std::vector<int32_t> buf(static_cast<std::size_t>(length));
    int32_t len = 0;
    vrdr3_(&ch, &n, &len, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(len, length);
    // Walks back from the end in full blocks: for 30,000 words the blocks start at 20,001, 10,001
    // and 1. Word positions count from 1, hence the - 1 on the buffer pointer.
    for (int32_t first = length - block + 1; first >= 1; first -= block) {  // blocks in any order
      vrdr4_(&ch, &first, &block, buf.data() + first - 1, &st);
      ASSERT_EQ(st, 0);
    }
    // Both lengths are multiples of 10,000, so rest is 0 and the loop has read everything. A
    // length of 25,000 would leave words 1 to 5,000 for this last read.
    const int32_t head = 1, rest = length % block;
    if (rest > 0) vrdr4_(&ch, &head, &rest, buf.data(), &st);
    EXPECT_EQ(buf, whole);
    const vtest::Read r = vtest::read(ch);  // the read position follows vrdr3_
    EXPECT_EQ(r.record, 3);
    EXPECT_EQ(r.words, Words{43});
    vtest::close(ch);
    fs::remove(path());
  }
}

TEST_F(VFileTest, PiecewiseCallsCheckTheStartedRecord) {
  int32_t ch = fresh();
  const int32_t one = 1, two = 2, five = 5, six = 6, huge = 1 << 20;
  int32_t st = 9, n = 0, len = 0;
  const Words w = words(6, 0);
  // A continuation, a block write and a block read each need a record started on the channel, so
  // all three give -1 on a new one.
  vwrtm3_(&ch, &five, &st);
  EXPECT_EQ(st, -1);  // nothing started
  vwrtr4_(&ch, &one, &one, w.data(), &st);
  EXPECT_EQ(st, -1);
  vrdr4_(&ch, &one, &one, &n, &st);
  EXPECT_EQ(st, -1);
  vwrt3_(&ch, &n, &five, &st);
  ASSERT_EQ(st, 0);
  // The refused calls here and below leave the started record as it was: the correct block write
  // after them still succeeds without another vwrt3_.
  vwrtm3_(&ch, &six, &st);
  EXPECT_EQ(st, -7);  // not the started record's length
  vwrtr4_(&ch, &two, &five, w.data(), &st);
  EXPECT_EQ(st, -5);  // words 2..6 of a 5-word record
  vwrtr4_(&ch, &one, &five, w.data(), &st);
  EXPECT_EQ(st, 0);
  vrdr3_(&ch, &n, &len, &st);
  EXPECT_EQ(len, 5);
  int32_t out[8] = {};
  // Words 5 and 6 of a 5-word record: the range starts inside but ends outside, and is refused as
  // a whole instead of being shortened. The next call starts far beyond the end and gets the same
  // status.
  vrdr4_(&ch, &five, &two, out, &st);
  EXPECT_EQ(st, -5);
  vrdr4_(&ch, &huge, &one, out, &st);
  EXPECT_EQ(st, -5);
  // The record holds 0 to 4, so words 2 and 3 are the values 1 and 2. The read works without
  // another vrdr3_, although two block reads were refused in between.
  vrdr4_(&ch, &two, &two, out, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  const int32_t nine = 9;
  vrdr3_(&ch, &nine, &len, &st);
  EXPECT_EQ(st, -1);
  vtest::close(ch);
}

TEST_F(VFileTest, FixedLengthFileAcceptsOnlyItsLength) {
  int32_t ch = fresh(2, 8);
  EXPECT_EQ(vtest::append(ch, words(8, 1)), 1);
  // vwrite_ has no status argument, so a wrong length is fatal; the message names record 2, the
  // number the append would have used. The same mismatch given to vwrt3_ below is the status -7.
  EXPECT_THROW(vtest::append(ch, words(7, 1)), qxb::Fatal);
  EXPECT_EQ(last_message(), "VWRITE: Error writing record 2 of " + path());
  // A length of 0 gets no exception in a fixed-length file, so an empty record cannot serve as a
  // deletion mark here.
  EXPECT_THROW(vtest::put(ch, 1, {}), qxb::Fatal);
  int32_t n = 0, st = 9;
  const int32_t seven = 7, eight = 8;
  vwrt3_(&ch, &n, &seven, &st);
  EXPECT_EQ(st, -7);
  // Record 2 is started but none of its words are written. It still counts after the reopening and
  // must read as eight zeros.
  vwrt3_(&ch, &n, &eight, &st);
  EXPECT_EQ(st, 0);
  ch = reopen(ch);
  int32_t fixed = 0;
  vfixed_(&ch, &fixed);
  EXPECT_EQ(fixed, 8) << "the fixed length is kept in the file";
  EXPECT_EQ(vtest::count(ch), 2);
  EXPECT_EQ(vtest::read(ch, 1).words, words(8, 1));
  EXPECT_EQ(vtest::read(ch, 2).words, Words(8, 0));
  vtest::close(ch);
}

TEST_F(VFileTest, StoredTypeCodeAndUserHeaderSurviveReopening) {
  int32_t ch = fresh(-2063, 0);
  const Words head = words(12, 700);
  int32_t twelve = 12;
  vheadw_(&ch, head.data(), &twelve);
  vtest::close(ch);
  int32_t type = 0;
  ASSERT_EQ(vtest::open(path(), ch, 1, &type), 0);
  EXPECT_EQ(type, -2063);
  int32_t vt = 9;
  vtype_(&ch, &vt);
  EXPECT_EQ(vt, 0);
  // Filled with -1 so that the zeros expected in the last two words can only come from vheadr_.
  Words back(14, -1);
  int32_t fourteen = 14;
  vheadr_(&ch, back.data(), &fourteen);
  EXPECT_EQ(Words(back.begin(), back.begin() + 12), head);
  EXPECT_EQ(back[12], 0);  // never written
  EXPECT_EQ(back[13], 0);
  EXPECT_THROW(vheadw_(&ch, head.data(), &twelve), qxb::Fatal);  // read-only channel
  vtest::close(ch);
  ASSERT_EQ(vtest::open(path(), ch), 0);
  // The channel is open for writing this time, so the refusal of 33 words comes from their number
  // and not from the access.
  const Words big(33, 1);
  int32_t n33 = 33;
  EXPECT_THROW(vheadw_(&ch, big.data(), &n33), qxb::Fatal);
  EXPECT_EQ(qxb::testing::messages().back().tag, "VHEADW");
  vtest::close(ch);
}

TEST_F(VFileTest, OpenAndCreateFailuresAreNegativeStatuses) {
  fs::create_directory(tmp / "dir");
  std::ofstream(tmp / "text.txt") << "not a record file\n";
  std::ofstream(tmp / "empty.dat");
  std::ofstream(tmp / "twelve.dat") << std::string(12, '\0');
  std::ofstream(tmp / "Twin.vkx") << "a";
  std::ofstream(tmp / "twin.VKX") << "b";
  // Three groups: -1 for what cannot be found as a file (the empty name and a directory included),
  // -4 for a file that is not in the record format, and -2 for a name that matches both Twin.vkx
  // and twin.VKX when case is ignored. The last needs a file system that tells case apart.
  const std::pair<std::string, int32_t> opens[] = {
      {tmp / "missing.vkx", -1}, {tmp / "nodir/x.vkx", -1}, {tmp / "dir", -1},
      {tmp / "text.txt", -4},    {tmp / "empty.dat", -4},   {tmp / "twelve.dat", -4},
      {tmp / "TWIN.vkx", -2},    {"", -1}};
  for (const auto &[p, status] : opens) {
    int32_t ch = 77;
    EXPECT_EQ(vtest::open(p, ch), status) << p;
    EXPECT_EQ(ch, 77) << p;  // no channel on failure
  }
  struct Create {
    std::string path;
    int32_t keep, fixed, status;
  };
  // With keep 2 an existing file is refused (-5); the other cases pass 1, with which a create may
  // replace a file. A negative fixed length and a directory in the file's place both give -3.
  const Create creates[] = {{tmp / "nodir/x.vkx", 1, 0, -1}, {tmp / "TWIN.vkx", 1, 0, -2},
                            {tmp / "dir", 1, 0, -3},         {tmp / "neg.vkx", 1, -4, -3},
                            {tmp / "text.txt", 2, 0, -5}};
  for (const Create &c : creates) {
    int32_t ch = 77;
    EXPECT_EQ(vtest::create(c.path, ch, 0, c.fixed, c.keep), c.status) << c.path;
    EXPECT_EQ(ch, 77) << c.path;
  }
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(VFileTest, ExistingFileResolvesIgnoringCaseAndSeparators) {
  fs::create_directory(tmp / "Cover");
  int32_t ch = 0;
  ASSERT_EQ(vtest::create(tmp / "Cover/Arc.VKX", ch), 0);
  vtest::append(ch, {1, 2});
  vtest::close(ch);
  const std::string backslashed = tmp.path() + "\\COVER\\arc.vkx";
  EXPECT_TRUE(vtest::exists(backslashed));
  ASSERT_EQ(vtest::open(backslashed, ch), 0);
  EXPECT_EQ(vtest::read(ch, 1).words, (Words{1, 2}));
  vtest::close(ch);
  // The name is resolved to the existing Arc.VKX before it is replaced. Without that a second file
  // would appear beside it, so the checks below want one directory entry that keeps its first
  // spelling.
  ASSERT_EQ(vtest::create(tmp / "COVER/ARC.vkx", ch), 0);  // replaces the same file
  vtest::close(ch);
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "Cover"), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::exists(tmp / "Cover/Arc.VKX"));
}

TEST_F(VFileTest, FilesByNameWorkOnAnyInnerFormat) {
  std::ofstream(tmp / "index.sbn") << "spatial index bytes";
  int32_t st = 9;
  // The file on disk is index.sbn, so using a as the source also tests that copying resolves names
  // without regard to case.
  const std::string a = tmp / "INDEX.SBN", b = tmp / "copy.sbn", c = tmp / "moved.sbn";
  vcopy_(a.data(), b.data(), &st, a.size(), b.size());
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(vtest::exists(b));
  vrenam_(b.data(), c.data(), &st, b.size(), c.size());
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(vtest::exists(b));
  std::ifstream in(c);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "spatial index bytes");
  vdelet_(c.data(), &st, c.size());
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(vtest::exists(c));
  vdelet_(c.data(), &st, c.size());
  EXPECT_EQ(st, -1);
  // The source is missing (-1), although the target name exists. Below, with a source that exists
  // and a target in a directory that does not, the status is -3.
  vrenam_(c.data(), a.data(), &st, c.size(), a.size());
  EXPECT_EQ(st, -1);
  vcopy_(c.data(), b.data(), &st, c.size(), b.size());
  EXPECT_EQ(st, -1);
  const std::string nowhere = tmp / "no/dir.sbn";
  vcopy_(a.data(), nowhere.data(), &st, a.size(), nowhere.size());
  EXPECT_EQ(st, -3);
  vrenam_(a.data(), nowhere.data(), &st, a.size(), nowhere.size());
  EXPECT_EQ(st, -3);
  EXPECT_FALSE(vtest::exists(tmp.path()));  // a directory is not a file
}

TEST_F(VFileTest, CopyOfAnOpenFileHoldsWhatWasWritten) {
  const int32_t ch = fresh(11);
  for (int i = 0; i < 100; ++i) vtest::append(ch, words(5, i));
  int32_t st = 9;
  const std::string from = path(), to = tmp / "copy.vkx";
  // No flush comes before this, so the copy must include what the open channel has written but may
  // still hold in its buffer.
  vcopy_(from.data(), to.data(), &st, from.size(), to.size());
  EXPECT_EQ(st, 0);
  vtest::close(ch);
  int32_t copy = 0, type = 0;
  ASSERT_EQ(vtest::open(to, copy, 1, &type), 0);
  EXPECT_EQ(type, 11);
  EXPECT_EQ(vtest::count(copy), 100);
  EXPECT_EQ(vtest::read(copy, 100).words, words(5, 99));
  vtest::close(copy);
}

TEST_F(VFileTest, ReadOnlyChannelRefusesWrites) {
  int32_t ch = fresh();
  vtest::append(ch, {1});
  ch = reopen(ch, 1);
  int32_t st = 9, n = 1, len = 1;
  // The same refusal takes two forms: -6 from the routines with a status argument, a fatal error
  // from vwrite_ and vwritr_.
  vdelr_(&ch, &n, &st);
  EXPECT_EQ(st, -6);
  vwrtr3_(&ch, &n, &len, &st);
  EXPECT_EQ(st, -6);
  EXPECT_THROW(vtest::append(ch, {2}), qxb::Fatal);
  EXPECT_THROW(vtest::put(ch, 1, {2}), qxb::Fatal);
  EXPECT_EQ(qxb::testing::messages().back().text, "Error writing record 1 of " + path());
  EXPECT_EQ(vtest::read(ch, 1).words, Words{1});
  vtest::close(ch);
}

TEST_F(VFileTest, InjectedFailuresReachTheStatuses) {
  int32_t ch = fresh();
  vtest::append(ch, {1, 2, 3});
  const int32_t one = 1, three = 3;
  int32_t n = 0, len = 0, buf[4];
  using Call = std::function<int32_t()>;
  // Each entry makes one call that would otherwise reach the real routine. Several would delete,
  // rename or rewrite something, so the checks after the loop also show that an injected failure
  // stops the call before it changes the file.
  const std::pair<std::string, Call> calls[] = {
      {"vread_", [&] { int32_t s; vread_(&ch, &n, buf, &len, &s); return s; }},
      {"vreadr_", [&] { int32_t s; vreadr_(&ch, &one, buf, &len, &s); return s; }},
      {"vdelr_", [&] { int32_t s; vdelr_(&ch, &one, &s); return s; }},
      {"vrd3_", [&] { int32_t s; vrd3_(&ch, &n, &len, &s); return s; }},
      {"vrdr3_", [&] { int32_t s; vrdr3_(&ch, &one, &len, &s); return s; }},
      {"vrdr4_", [&] { int32_t s; vrdr4_(&ch, &one, &one, buf, &s); return s; }},
      {"vwrt3_", [&] { int32_t s; vwrt3_(&ch, &n, &three, &s); return s; }},
      {"vwrtr3_", [&] { int32_t s; vwrtr3_(&ch, &one, &three, &s); return s; }},
      {"vwrtm3_", [&] { int32_t s; vwrtm3_(&ch, &three, &s); return s; }},
      {"vwrtr4_", [&] { int32_t s; vwrtr4_(&ch, &one, &one, buf, &s); return s; }},
      {"vopen_", [&] { int32_t c = 0; return vtest::open(path(), c); }},
      {"vcreat_", [&] { int32_t c = 0; return vtest::create(tmp / "other.vkx", c); }},
      {"vdelet_", [&] { int32_t s; const std::string p = path(); vdelet_(p.data(), &s, p.size()); return s; }},
      {"vrenam_", [&] { int32_t s; const std::string p = path(), q = tmp / "q"; vrenam_(p.data(), q.data(), &s, p.size(), q.size()); return s; }},
      {"vcopy_", [&] { int32_t s; const std::string p = path(), q = tmp / "q"; vcopy_(p.data(), q.data(), &s, p.size(), q.size()); return s; }},
  };
  for (const auto &[routine, call] : calls) {
    // The status -99 is not one that these tests expect from a real failure, so getting it back
    // shows that the injected value was passed on unchanged. Clearing the faults afterwards keeps
    // one entry from affecting the next.
    qxb::testing::fail_call(routine, 1, -99);
    EXPECT_EQ(call(), -99) << routine;
    qxb::testing::clear_faults();
  }
  EXPECT_EQ(vtest::read(ch, 1).words, (Words{1, 2, 3}));  // nothing was lost
  EXPECT_TRUE(vtest::exists(path()));
  qxb::testing::fail_call("vexist_", 1, -1);
  EXPECT_FALSE(vtest::exists(path()));
  qxb::testing::fail_call("vwrite_", 1, -1, 1, "recs");
  EXPECT_THROW(vtest::append(ch, {4}), qxb::Fatal);
  EXPECT_EQ(last_message(), "VWRITE: Error writing record 2 of " + path());
  // The failed append did not use up number 2.
  EXPECT_EQ(vtest::append(ch, {4}), 2);  // the next write goes through
  qxb::testing::fail_call("vflush_", 1, -1);
  EXPECT_THROW(vflush_(&ch), qxb::Fatal);
  vtest::close(ch);
}

TEST_F(VFileTest, CloseCompactsAFileWhoseDeadSpaceExceedsItsLiveData) {
  int32_t ch = fresh();
  for (int i = 1; i <= 200; ++i) vtest::append(ch, words(10, i));
  ch = reopen(ch);
  qxb::testing::VFileSpace space;
  ASSERT_TRUE(qxb::testing::vfile_space(ch, space));
  EXPECT_EQ(space.dead_bytes, 0);
  // Each record now has four versions in the log and one of them is live, so about three quarters
  // of the space is dead, well over the half at which the close compacts.
  for (int round = 0; round < 3; ++round)
    for (int i = 1; i <= 200; ++i) vtest::put(ch, i, words(10, i + round));
  int32_t st = 0, n = 7;
  vdelr_(&ch, &n, &st);
  ASSERT_TRUE(qxb::testing::vfile_space(ch, space));
  EXPECT_GT(space.dead_bytes, space.live_bytes);
  // Writes out the buffer so that the size taken next covers the whole log. With frames of 12 + 40
  // bytes it holds 800 of them, about 41,800 bytes, against about 10,500 for the 199 live records,
  // hence the factor 3 below.
  vflush_(&ch);
  const auto before = fs::file_size(path());
  ch = reopen(ch);
  EXPECT_LT(fs::file_size(path()) * 3, before);
  ASSERT_TRUE(qxb::testing::vfile_space(ch, space));
  EXPECT_EQ(space.dead_bytes, 0);
  EXPECT_EQ(vtest::count(ch), 200);
  EXPECT_EQ(vtest::read(ch, 7).status, -2);
  // The last round wrote record i with seed i + 2, so 202 shows that compaction kept the newest
  // version.
  EXPECT_EQ(vtest::read(ch, 200).words, words(10, 202));
  EXPECT_EQ(vtest::size(ch), 199 * 10);
  vtest::close(ch);
}

TEST_F(VFileTest, FramesPastTheCommittedEndAreIgnored) {
  int32_t ch = fresh();
  vtest::append(ch, {1});
  vtest::append(ch, {2});
  vtest::close(ch);
  {
    std::ofstream out(path(), std::ios::app | std::ios::binary);
    out << std::string(17, '\x07');  // what an unfinished write leaves behind
  }
  ASSERT_EQ(vtest::open(path(), ch), 0);
  EXPECT_EQ(vtest::count(ch), 2);
  // Record 3 must also survive the reopening below, so the stray bytes must not end up between the
  // committed frames and the new one.
  EXPECT_EQ(vtest::append(ch, {3}), 3);
  ch = reopen(ch);
  EXPECT_EQ(vtest::read(ch, 3).words, Words{3});
  vtest::close(ch);
}

TEST_F(VFileTest, SparseNumbersFarApartCostLittle) {
  int32_t ch = fresh();
  vtest::put(ch, 2000000000, {5});
  vtest::put(ch, 3, {3});
  // The count is the highest number, not the number of records, and here it comes close to the
  // int32_t limit. Reading in sequence must jump from 3 to it without trying the numbers between.
  EXPECT_EQ(vtest::count(ch), 2000000000);
  ch = reopen(ch);
  EXPECT_EQ(vtest::read(ch).record, 3);
  const vtest::Read r = vtest::read(ch);
  EXPECT_EQ(r.record, 2000000000);
  EXPECT_EQ(r.words, Words{5});
  EXPECT_EQ(vtest::read(ch, 1999999999).status, -2);
  vtest::close(ch);
}

TEST_F(VFileTest, FailedCloseIsFatalButAtShutDownOnlyReported) {
  int32_t ch = fresh();
  vtest::append(ch, {1});
  // One injection covers both closes of this test: the explicit one, which throws, and the one
  // baseendC makes, which must not. The messages differ in their tag, VWRITE for the first and
  // VCLOSE for the second.
  qxb::testing::fail_call("vclose_", 1, -1, 2);
  EXPECT_THROW(vtest::close(ch), qxb::Fatal);
  EXPECT_EQ(last_message(), "VWRITE: Error writing record 1 of " + path());
  EXPECT_EQ(qxb::testing::open_file_count(), 0);  // the channel is freed all the same
  ASSERT_EQ(vtest::open(path(), ch), 0);
  EXPECT_NO_THROW(baseendC());
  EXPECT_EQ(qxb::testing::messages().back().severity, 4);  // non-fatal
  EXPECT_EQ(last_message(), "VCLOSE: Error writing record 1 of " + path());
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(VFileTest, ShutDownWritesOutAndClosesOpenChannels) {
  const int32_t ch = fresh();
  // Neither flushed nor closed by the test: baseendC alone must bring all 1,000 records to disk.
  for (int i = 0; i < 1000; ++i) vtest::append(ch, words(3, i));
  ASSERT_NE(baseendC(), 0);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
  int32_t again = 0;
  ASSERT_EQ(vtest::open(path(), again, 1), 0);
  EXPECT_EQ(vtest::count(again), 1000);
  EXPECT_EQ(vtest::read(again, 1000).words, words(3, 999));
  vtest::close(again);
}

TEST_F(VFileTest, CreateOverAnOpenFileLeavesTheOldChannelItsOwnFile) {
  const int32_t old = fresh();
  for (int i = 0; i < 50; ++i) vtest::append(old, words(4, i));
  vflush_(&old);
  // Same path as old, with type 7 to tell the new file from the replaced one, whose type is 0. The
  // old channel is closed first below, so a close that wrote to the path instead of its own file
  // would damage the new file.
  const int32_t fresh_ch = fresh(7);
  vtest::append(fresh_ch, {9});
  vtest::append(old, {1});  // goes to the replaced file, not into the new one
  vtest::close(old);
  vtest::close(fresh_ch);
  int32_t ch = 0, type = 0;
  ASSERT_EQ(vtest::open(path(), ch, 1, &type), 0);
  EXPECT_EQ(type, 7);
  EXPECT_EQ(vtest::count(ch), 1);
  EXPECT_EQ(vtest::read(ch, 1).words, Words{9});
  vtest::close(ch);
}

TEST_F(VFileTest, RenamedOrDeletedOpenFileIsNotBroughtBackByTheClose) {
  const std::string a = path("a.vkx"), b = path("b.vkx");
  int32_t ch = 0, st = 9;
  ASSERT_EQ(vtest::create(a, ch), 0);
  // Two of three versions of each record are dead, so the close has reason to rewrite the file. It
  // must do so under the new name; writing to the name it was opened with would bring a.vkx back.
  for (int round = 0; round < 3; ++round)
    for (int i = 1; i <= 10; ++i) vtest::put(ch, i, words(8, i + round));  // worth compacting
  vrenam_(a.data(), b.data(), &st, a.size(), b.size());
  ASSERT_EQ(st, 0);
  vtest::append(ch, {11});
  vtest::close(ch);
  EXPECT_FALSE(vtest::exists(a));
  ASSERT_EQ(vtest::open(b, ch, 1), 0);
  EXPECT_EQ(vtest::count(ch), 11);
  EXPECT_EQ(vtest::read(ch, 10).words, words(8, 12));
  vtest::close(ch);
  ASSERT_EQ(vtest::open(b, ch), 0);
  // Replacing 8-word records by empty ones again leaves more dead than live space, so the close
  // after the deletion is tested with a file due for compaction.
  for (int i = 1; i <= 10; ++i) vtest::put(ch, i, {});
  vdelet_(b.data(), &st, b.size());
  ASSERT_EQ(st, 0);
  vtest::close(ch);
  EXPECT_FALSE(vtest::exists(b));
}

TEST_F(VFileTest, ChannelsOnOneFileShareItsRecords) {
  const int32_t writer = fresh();
  for (int i = 0; i < 10; ++i) vtest::append(writer, words(2, i));
  int32_t reader = 0, second = 0, st = 9;
  ASSERT_EQ(vtest::open(path(), reader, 1), 0);
  EXPECT_EQ(vtest::count(reader), 10);
  vtest::append(writer, {11});
  EXPECT_EQ(vtest::read(reader, 11).words, Words{11});  // at once, unflushed
  int32_t one = 1;
  vdelr_(&reader, &one, &st);
  EXPECT_EQ(st, -6);  // the reader stays read-only
  // Another spelling of the same name must lead to the file already open. Treated as a separate
  // file, it would give out number 11 again instead of 12.
  ASSERT_EQ(vtest::open(tmp.path() + "/RECS.VKX", second), 0);
  EXPECT_EQ(vtest::append(second, {12}), 12);  // appends do not collide
  EXPECT_EQ(vtest::append(writer, {13}), 13);
  // The reader last read record 11 by number, so 12 follows. The second channel has read nothing
  // yet and starts at 1, although it has appended.
  EXPECT_EQ(vtest::read(reader).record, 12);  // each channel keeps its own position
  EXPECT_EQ(vtest::read(second).record, 1);
  EXPECT_EQ(vtest::read(reader).record, 13);
  vtest::close(writer);
  vtest::close(second);
  // Closing both writing channels must not close the shared file under the reader.
  EXPECT_EQ(vtest::read(reader, 13).words, Words{13});
  vtest::close(reader);
  ASSERT_EQ(vtest::open(path(), reader, 1), 0);
  EXPECT_EQ(vtest::count(reader), 13);
  // Ten records of two words and three of one word: 23.
  EXPECT_EQ(vtest::size(reader), 23);
  vtest::close(reader);
}

TEST_F(VFileTest, WritingChannelJoinsAFileOpenForReading) {
  int32_t ch = fresh();
  vtest::append(ch, {1});
  vtest::close(ch);
  int32_t reader = 0, writer = 0;
  ASSERT_EQ(vtest::open(path(), reader, 1), 0);
  EXPECT_EQ(vtest::read(reader).record, 1);
  // The file is already open read-only, so this open has to add write access without disturbing
  // the reader's position. The reader itself gains no right to write, as the refused append shows.
  ASSERT_EQ(vtest::open(path(), writer, 2), 0);
  vtest::append(writer, {2});
  EXPECT_EQ(vtest::read(reader).words, Words{2});  // the reader goes on with the same file
  EXPECT_THROW(vtest::append(reader, {3}), qxb::Fatal);
  vtest::close(writer);
  vtest::close(reader);
  ASSERT_EQ(vtest::open(path(), ch, 1), 0);
  EXPECT_EQ(vtest::count(ch), 2);
  vtest::close(ch);
}

// The same round trip under both process orders: the words on disk follow
// the file's recorded order, and a file stays readable under the other
// setting.
TEST_F(VFileTest, BothFileOrdersRoundTripAndStayReadable) {
  using qxb::testing::FileOrder;
  for (const FileOrder order : {FileOrder::little, FileOrder::big}) {
    SCOPED_TRACE(order == FileOrder::big ? "big" : "little");
    // Clears the state left by the previous round; the order must be set after it and before the
    // file is created, since the file records the order in force.
    qxb::testing::reset_all();
    ASSERT_TRUE(qxb::testing::set_file_order(order));
    int32_t ch = fresh(-1);
    const int32_t kind = 1, two = 2;
    int32_t ints[2] = {0x01020304, -2};
    double xy[2] = {1.5, -2.25};
    // Numbers are converted to the file's order before the append, and back with the matching
    // swi4tn_ and swd8tn_ after the read. The record calls themselves move the words unchanged.
    swi4fn_(ints, &two, &kind, &ch);
    swd8fn_(xy, &two, &kind, &ch);
    // Two 4-byte integers and two 8-byte doubles make 24 bytes, or 6 words; the doubles start at
    // word index 2.
    Words record(6);
    std::memcpy(record.data(), ints, 8);
    std::memcpy(record.data() + 2, xy, 16);
    vtest::append(ch, record);
    int32_t state = 0;
    getswpchn_(&kind, &ch, &state);
    EXPECT_EQ(state, order == FileOrder::big ? 2 : 1);
    vtest::close(ch);
    // Read back under the other setting.
    qxb::testing::reset_all();
    // The process now has the opposite setting, so the right values can only come back if the
    // conversion follows the order kept in the file.
    ASSERT_TRUE(qxb::testing::set_file_order(order == FileOrder::big ? FileOrder::little : FileOrder::big));
    ASSERT_EQ(vtest::open(path(), ch, 1), 0);
    Words back = vtest::read(ch, 1).words;
    ASSERT_EQ(back.size(), 6u);
    const auto *raw = reinterpret_cast<const unsigned char *>(back.data());
    // The unconverted first byte of 0x01020304 shows the order on disk: 0x01 when the high byte
    // comes first, 0x04 when the low byte does.
    EXPECT_EQ(raw[0], order == FileOrder::big ? 0x01 : 0x04);
    swi4tn_(back.data(), &two, &kind, &ch);
    swd8tn_(back.data() + 2, &two, &kind, &ch);
    EXPECT_EQ(back[0], 0x01020304);
    EXPECT_EQ(back[1], -2);
    double out[2];
    std::memcpy(out, back.data() + 2, 16);
    EXPECT_EQ(out[0], 1.5);
    EXPECT_EQ(out[1], -2.25);
    vtest::close(ch);
    fs::remove(path());
  }
}

}  // namespace
