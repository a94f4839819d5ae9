// Fixed-record files: offsets, extension with zeros, short records, one file
// under several record lengths, existence, files by name, byte orders and
// injected failures.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "qxbase/byteorder.h"
#include "qxbase/ifile.h"
#include "qxbase/startup.h"
#include "support/qxtest.hpp"

namespace {

namespace fs = std::filesystem;

// The helpers wrap calls that take all arguments by pointer. Statuses start at 9, which no test
// expects, so a routine that leaves its status unset fails the comparison.
class IFileTest : public qxtest::Test {
 protected:
  std::string path(std::string_view name = "table.dat") { return tmp / name; }

  int32_t create(int32_t length, const std::string &p) {
    int32_t ch = 0, st = 9;
    icreat_(&ch, p.data(), &length, &st, p.size());
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. After a failed create the caller goes on with channel 0.
    EXPECT_EQ(st, 0) << p;
    return ch;
  }
  int32_t create(int32_t length) { return create(length, path()); }

  // Access 1 opens for reading, and writes then answer -6; access 2 also allows writing. The
  // status is returned and the channel goes out through ch, which keeps its old value on failure.
  int32_t open(const std::string &p, int32_t length, int32_t access, int32_t &ch) {
    int32_t st = 9;
    iopen_(&ch, p.data(), &length, &access, &st, p.size());
    return st;
  }

  static int32_t write(int32_t ch, int32_t n, const std::string &rec) {
    int32_t st = 9;
    // The transfer length comes from the string, not from the length the channel was created with,
    // so the caller must pass a full record.
    const auto len = static_cast<int32_t>(rec.size());
    iwrite_(&ch, rec.data(), &len, &n, &st);
    return st;
  }

  // Reads record n of `length` bytes; the status and the bytes.
  static std::pair<int32_t, std::string> read(int32_t ch, int32_t n, int32_t length) {
    std::string buf(static_cast<std::size_t>(length), '#');
    int32_t st = 9;
    iread_(&ch, buf.data(), &length, &n, &st);
    return {st, buf};
  }

  static int32_t records(int32_t ch, int32_t length) {
    int32_t n = -1;
    irecs_(&ch, &length, &n);
    return n;
  }

  // Reads through a separate stream, so it sees what has reached the disk and not what is still
  // buffered. Close or flush the channel first, unless the routine under test is expected to do
  // so.
  std::string content(const std::string &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static int32_t exist(const std::string &p) { return iexist_(p.data(), p.size()); }
};

TEST_F(IFileTest, RecordNLiesAtItsOffsetAndAWritePastTheEndFillsZeros) {
  int32_t ch = create(8);
  EXPECT_EQ(write(ch, 1, "AAAAAAAA"), 0);
  // Record 4 starts at (4 - 1) * 8 = 24, so the file grows from 8 to 32 bytes, and bytes 8 to 23,
  // records 2 and 3, must read as zeros.
  EXPECT_EQ(write(ch, 4, "DDDDDDDD"), 0);
  EXPECT_EQ(records(ch, 8), 4);
  EXPECT_EQ(read(ch, 2, 8), std::make_pair(0, std::string(8, '\0')));
  EXPECT_EQ(read(ch, 4, 8).second, "DDDDDDDD");
  EXPECT_EQ(read(ch, 5, 8).first, -1);
  iclose_(&ch);
  EXPECT_EQ(content(path()), "AAAAAAAA" + std::string(16, '\0') + "DDDDDDDD");
}

TEST_F(IFileTest, ShortRecordAtTheEndIsAFailedRead) {
  // Twenty bytes hold two whole records of 8; a third would need bytes 16 to 23 and finds four.
  // Taken as records of 4, the same bytes make five with nothing left over.
  std::ofstream(path(), std::ios::binary) << std::string(20, 'x');
  int32_t ch = 0;
  ASSERT_EQ(open(path(), 8, 1, ch), 0);
  EXPECT_EQ(records(ch, 8), 2);
  EXPECT_EQ(read(ch, 2, 8).first, 0);
  const auto [st, bytes] = read(ch, 3, 8);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(bytes, std::string(8, '#'));  // the caller's buffer is untouched
  EXPECT_EQ(records(ch, 4), 5);
  EXPECT_EQ(read(ch, 5, 4).first, 0);  // the same bytes as records of 4
  iclose_(&ch);
}

TEST_F(IFileTest, ChannelsOnOneFileSeeEachOthersWrites) {
  int32_t writer = create(12), reader = 0;
  ASSERT_EQ(open(path(), 4, 1, reader), 0);
  EXPECT_EQ(write(writer, 1, "abcdefghijkl"), 0);
  EXPECT_EQ(write(writer, 2, "mnopqrstuvwx"), 0);
  EXPECT_EQ(records(reader, 4), 6);
  // Record 5 of length 4 starts at byte 16, which is four bytes into the writer's second record of
  // 12.
  EXPECT_EQ(read(reader, 5, 4).second, "qrst");  // not yet flushed, seen all the same
  iclose_(&writer);
  // Closing the writer must leave the file usable through the other channel, and its last buffered
  // bytes, 20 to 23, must still be found.
  EXPECT_EQ(read(reader, 6, 4).second, "uvwx");
  iclose_(&reader);
}

TEST_F(IFileTest, CreateReplacesTheFileAlsoWhileItIsOpen) {
  int32_t old = create(4);
  write(old, 3, "wxyz");
  // The flush puts twelve bytes on disk, so the create below has real content to cut off and not
  // just a buffer to drop.
  iflush_(&old);
  int32_t fresh = create(4);
  EXPECT_EQ(records(old, 4), 0);
  EXPECT_EQ(read(old, 1, 4).first, -1);
  write(fresh, 1, "abcd");
  iclose_(&fresh);
  // The old channel is closed last, so anything it still held from before the create would show up
  // in the final content.
  iclose_(&old);
  EXPECT_EQ(content(path()), "abcd");
}

TEST_F(IFileTest, LongRecordsBypassTheBufferAndStayInStep) {
  const int32_t big = 300000;  // larger than the shared buffer
  int32_t ch = create(big);
  const std::string a(big, 'a'), b(big, 'b');
  EXPECT_EQ(write(ch, 2, a), 0);
  EXPECT_EQ(write(ch, 1, b), 0);
  int32_t small = 0;
  ASSERT_EQ(open(path(), 10, 1, small), 0);
  // This short read brings the start of the file into the shared buffer. The long write that
  // follows goes round that buffer, and unless it also updates or drops the buffered bytes, the
  // next short read would still give 'b'.
  EXPECT_EQ(read(small, 1, 10).second, std::string(10, 'b'));
  EXPECT_EQ(write(ch, 1, std::string(big, 'c')), 0);
  EXPECT_EQ(read(small, 1, 10).second, std::string(10, 'c'));
  EXPECT_EQ(read(ch, 2, big).second, a);
  iclose_(&small);
  iclose_(&ch);
  EXPECT_EQ(fs::file_size(path()), 2u * big);
}

TEST_F(IFileTest, StatusesOfOpenReadWriteAndCreate) {
  fs::create_directory(tmp / "dir");
  // Two files whose names differ in case alone. "TWIN.dat" matches both and equals neither, so the
  // routines answer -2 instead of picking one. The case needs a file system that tells upper from
  // lower case.
  std::ofstream(tmp / "Twin.dat") << "a";
  std::ofstream(tmp / "twin.DAT") << "b";
  const std::pair<std::string, int32_t> opens[] = {
      {tmp / "missing.dat", -1}, {tmp / "dir", -1}, {tmp / "TWIN.dat", -2}, {"", -1}};
  for (const auto &[p, status] : opens) {
    int32_t ch = 77;
    EXPECT_EQ(open(p, 8, 2, ch), status) << p;
    EXPECT_EQ(ch, 77);
  }
  // Create answers differently from open in one case: a directory under the given name is -3 here
  // and -1 there. A missing file is no error for create, but a missing directory above it is.
  const std::pair<std::string, int32_t> creates[] = {
      {tmp / "nodir/x.dat", -1}, {tmp / "TWIN.dat", -2}, {tmp / "dir", -3}, {"", -1}};
  for (const auto &[p, status] : creates) {
    int32_t ch = 77, st = 9, len = 8;
    icreat_(&ch, p.data(), &len, &st, p.size());
    EXPECT_EQ(st, status) << p;
    EXPECT_EQ(ch, 77);
  }
  int32_t ch = create(8);
  iclose_(&ch);
  ASSERT_EQ(open(path(), 8, 1, ch), 0);
  EXPECT_EQ(write(ch, 1, "12345678"), -6);
  // The channel is open for reading, yet record 0 gives -3 and not -6: the record number is judged
  // before the access.
  EXPECT_EQ(write(ch, 0, "12345678"), -3);
  EXPECT_EQ(read(ch, 0, 8).first, -3);
  EXPECT_EQ(read(ch + 100, 1, 8).first, -3);
  iclose_(&ch);
  // The failed opens and creates above must not have left a file in the table either.
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(IFileTest, ExistenceAnswersZeroOneOrMinusOne) {
  fs::create_directory(tmp / "Dir");
  std::ofstream(tmp / "Dir/Data.DAT") << "x";
  std::ofstream(tmp / "a.dat") << "a";
  std::ofstream(tmp / "A.DAT") << "b";
  // The answers are 0 for a file found, 1 for none and -1 for an ambiguous name or a failure. The
  // second case needs backslashes taken as separators and letter case ignored in both directory
  // and file name. A directory counts as no file, and "a.Dat" fits both a.dat and A.DAT.
  const std::pair<std::string, int32_t> cases[] = {
      {tmp / "Dir/Data.DAT", 0}, {tmp.path() + "\\DIR\\data.dat", 0}, {tmp / "dir/none.dat", 1},
      {tmp / "Dir", 1},          {tmp / "a.Dat", -1},                  {"", 1}};
  for (const auto &[p, expected] : cases) EXPECT_EQ(exist(p), expected) << p;
  qxb::testing::fail_call("iexist_", 1, -1);
  EXPECT_EQ(exist(tmp / "Dir/Data.DAT"), -1);
}

TEST_F(IFileTest, CopyRenameAndDeleteByName) {
  int32_t ch = create(4);
  write(ch, 1, "abcd");  // still in the buffer: the copy must see it
  int32_t st = 9;
  const std::string from = path(), copy = tmp / "copy.dat", moved = tmp / "moved.dbf";
  icopy_(from.data(), copy.data(), &st, from.size(), copy.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(content(copy), "abcd");
  // The file is renamed while ch is still open on it, which the next write relies on.
  irenam_(from.data(), moved.data(), &st, from.size(), moved.size());
  EXPECT_EQ(st, 0);
  write(ch, 2, "efgh");  // the channel follows its file
  iclose_(&ch);
  EXPECT_EQ(content(moved), "abcdefgh");
  EXPECT_EQ(exist(from), 1);
  idelet_(moved.data(), &st, moved.size());
  EXPECT_EQ(st, 0);
  idelet_(moved.data(), &st, moved.size());
  EXPECT_EQ(st, -1);
  icopy_(moved.data(), copy.data(), &st, moved.size(), copy.size());
  EXPECT_EQ(st, -1);
  irenam_(moved.data(), copy.data(), &st, moved.size(), copy.size());
  EXPECT_EQ(st, -1);
  // copy.dat is left over from the first copy, so the source is good and the -3 comes from the
  // target's missing directory; a missing source gave -1.
  const std::string nowhere = tmp / "none/x.dat";
  icopy_(copy.data(), nowhere.data(), &st, copy.size(), nowhere.size());
  EXPECT_EQ(st, -3);
}

TEST_F(IFileTest, InjectedFailuresReachTheStatuses) {
  int32_t ch = create(4);
  write(ch, 1, "abcd");
  const std::string p = path(), q = tmp / "q.dat";
  using Call = std::function<int32_t()>;
  // Each entry makes one call of the routine it names and returns its status. The lambdas work on
  // the same channel and paths, so a call that did its work despite the forced failure would
  // disturb the checks after the loop.
  const std::pair<std::string, Call> calls[] = {
      {"iread_", [&] { return read(ch, 1, 4).first; }},
      {"iwrite_", [&] { return write(ch, 1, "zzzz"); }},
      {"iopen_", [&] { int32_t c; return open(p, 4, 1, c); }},
      {"icreat_", [&] { int32_t c, s, l = 4; icreat_(&c, q.data(), &l, &s, q.size()); return s; }},
      {"icopy_", [&] { int32_t s; icopy_(p.data(), q.data(), &s, p.size(), q.size()); return s; }},
      {"irenam_", [&] { int32_t s; irenam_(p.data(), q.data(), &s, p.size(), q.size()); return s; }},
      {"idelet_", [&] { int32_t s; idelet_(p.data(), &s, p.size()); return s; }},
  };
  for (const auto &[routine, call] : calls) {
    qxb::testing::fail_call(routine, 1, -42);
    EXPECT_EQ(call(), -42) << routine;
    // Clearing after each entry keeps a fault that was not used up from hitting a later call.
    qxb::testing::clear_faults();
  }
  EXPECT_EQ(read(ch, 1, 4).second, "abcd");  // the failed write changed nothing
  // Create, copy and rename all had q as their target, so its absence shows that none of them got
  // as far as making the file.
  EXPECT_EQ(exist(q), 1);
  iclose_(&ch);
}

// A run stops where separate reads would first fail: past the end, at the
// short record a length that does not divide the file leaves, and at an
// injected failure, each counted as one iread_.
TEST_F(IFileTest, ARunAnswersAsSeparateReadsWould) {
  int32_t ch = create(6);
  for (int32_t n = 1; n <= 10; ++n) write(ch, n, "rec" + std::to_string(100 + n));
  const int32_t bytes = 3, tail = 11;
  iwrite_(&ch, "xyz", &bytes, &tail, nullptr);  // 63 bytes: a short 11th record
  // Each row gives the arguments, then the expected number of records and the status. Starting at
  // 8 and asking for 5 finds records 8, 9 and 10, hence 3 and -1. A count of zero succeeds even
  // past the end, and length 0 means the channel's own 6. Record 0, a negative count and an
  // unknown channel give -3.
  const struct {
    int32_t channel, first, count, length, got, status;
  } rows[] = {
      {ch, 1, 10, 6, 10, 0},  {ch, 8, 5, 6, 3, -1},  {ch, 11, 1, 6, 0, -1},
      {ch, 12, 0, 6, 0, 0},   {ch, 2, 3, 0, 3, 0},   {ch, 1, 3, 9, 3, 0},
      {ch, 0, 1, 6, 0, -3},   {ch, 1, -1, 6, 0, -3}, {ch + 7, 1, 1, 6, 0, -3},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(testing::Message() << r.first << " + " << r.count << " of " << r.length);
    std::string buf(100, '#');
    int32_t st = 9;
    EXPECT_EQ(qxb_iread_run(r.channel, r.first, r.count, r.length, buf.data(), &st), r.got);
    EXPECT_EQ(st, r.status);
    // The row with length 0 is compared with reads of 6 bytes, the length the channel was created
    // with.
    const int32_t len = r.length > 0 ? r.length : 6;
    std::string want;
    // The expected bytes come from single reads of the same records, which ties the run to iread_
    // and not to a second copy of the data. When nothing was got, both sides are empty.
    for (int32_t k = 0; k < r.got; ++k) want += read(ch, r.first + k, len).second;
    EXPECT_EQ(buf.substr(0, want.size()), want);
  }
  // The fault is set after the loop, whose single reads go through iread_ too. It strikes the
  // third record of the run, so two records, 12 bytes, are delivered and the status is the
  // injected one.
  qxb::testing::fail_call("iread_", 3, -42);
  std::string buf(60, '#');
  int32_t st = 9;
  EXPECT_EQ(qxb_iread_run(ch, 1, 5, 6, buf.data(), &st), 2);
  EXPECT_EQ(st, -42);
  EXPECT_EQ(buf.substr(0, 12), "rec101rec102");
  qxb::testing::clear_faults();
  iclose_(&ch);
}

TEST_F(IFileTest, ShutDownWritesOutOpenFiles) {
  // The channel is left open on purpose: shut-down has to write out the 500 * 6 = 3000 bytes and
  // close the file.
  const int32_t ch = create(6);
  for (int32_t n = 1; n <= 500; ++n) write(ch, n, "record");
  ASSERT_NE(baseendC(), 0);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
  EXPECT_EQ(fs::file_size(path()), 3000u);
}

// A record with binary fields written under each process order: the bytes
// on disk follow the order, and the conversions bring the values back.
TEST_F(IFileTest, BothFileOrdersRoundTrip) {
  using qxb::testing::FileOrder;
  for (const FileOrder order : {FileOrder::little, FileOrder::big}) {
    SCOPED_TRACE(order == FileOrder::big ? "big" : "little");
    // The second pass needs a clean state, since the order cannot be changed while a file is open.
    qxb::testing::reset_all();
    ASSERT_TRUE(qxb::testing::set_file_order(order));
    int32_t ch = create(16);
    const int32_t kind = 2, one = 1;
    // The fields take 4, 4 and 8 bytes with the double at offset 8, so there is no padding and the
    // struct copies straight into one 16-byte record.
    struct {
      int32_t i;
      float f;
      double d;
    } rec{0x0A0B0C0D, 0.5f, -3.75};
    // The conversions work in place, so from here until the matching calls after the read, rec
    // holds file-order bytes and its fields must not be used as numbers.
    swi4fn_(&rec.i, &one, &kind, &ch);
    swr4fn_(&rec.f, &one, &kind, &ch);
    swd8fn_(&rec.d, &one, &kind, &ch);
    std::string bytes(16, '\0');
    std::memcpy(bytes.data(), &rec, 16);
    EXPECT_EQ(write(ch, 1, bytes), 0);
    iclose_(&ch);
    const std::string disk = content(path());
    // 0x0A is the most significant byte of the integer: it comes first in a big-endian file, while
    // a little-endian one starts with 0x0D.
    EXPECT_EQ(static_cast<unsigned char>(disk[0]), order == FileOrder::big ? 0x0A : 0x0D);
    ASSERT_EQ(open(path(), 16, 1, ch), 0);
    const auto [st, back] = read(ch, 1, 16);
    ASSERT_EQ(st, 0);
    std::memcpy(&rec, back.data(), 16);
    swi4tn_(&rec.i, &one, &kind, &ch);
    swr4tn_(&rec.f, &one, &kind, &ch);
    swd8tn_(&rec.d, &one, &kind, &ch);
    EXPECT_EQ(rec.i, 0x0A0B0C0D);
    EXPECT_EQ(rec.f, 0.5f);
    EXPECT_EQ(rec.d, -3.75);
    int32_t state = 9;
    getswpchn_(&kind, &ch, &state);
    EXPECT_EQ(state, 0);  // the standard file order
    iclose_(&ch);
  }
}

TEST_F(IFileTest, FileOrderIsFixedWhileFilesAreOpen) {
  int32_t ch = create(4);
  // One open channel is enough to refuse the change, as its records would otherwise be written in
  // one order and read in another. The same call succeeds once the channel is closed.
  EXPECT_FALSE(qxb::testing::set_file_order(qxb::testing::FileOrder::big));
  iclose_(&ch);
  EXPECT_TRUE(qxb::testing::set_file_order(qxb::testing::FileOrder::big));
  EXPECT_EQ(qxb::testing::file_order(), qxb::testing::FileOrder::big);
}

}  // namespace
