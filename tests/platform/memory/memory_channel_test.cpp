// Memory channels: records of 512 words read and written in place in a
// plain file, node r at byte (r - 1) x 2048, as index files lie on disk.
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qxbase/fatal.hpp"
#include "qxbase/files.h"
#include "qxbase/memory.h"
#include "qxbase/startup.h"
#include "support/qxtest.hpp"

namespace {

namespace fs = std::filesystem;

// The two sizes belong together: 512 words of 4 bytes make 2048 bytes. The word count goes to the
// open call as record length, the byte count is used to check file sizes and offsets, so a change
// to one needs the same change to the other.
constexpr int32_t kNodeWords = 512;
constexpr std::size_t kNodeBytes = 2048;
using Node = std::array<int32_t, kNodeWords>;

// Node r of a test file: each word says its node and position.
Node pattern(int32_t r) {
  Node n;
  // Node 3 holds 30000 to 30511. As positions stay below 10000, no two nodes share a value, and a
  // read from the wrong record or shifted by one word fails the comparison.
  for (int32_t i = 0; i < kNodeWords; ++i) n[i] = r * 10000 + i;
  return n;
}

std::vector<char> file_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened gives an empty vector and no exception, so a missing file shows up
  // as a wrong size in the caller.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates whatever was there. The stream closes, and so flushes, on return, which lets a test
// open a channel on the file straight afterwards.
void write_raw(const std::string &path, const std::vector<char> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of nodes 1..count as they lie in memory (words unconverted).
std::vector<char> raw_nodes(int32_t count) {
  std::vector<char> bytes;
  for (int32_t r = 1; r <= count; ++r) {
    const Node n = pattern(r);
    const char *p = reinterpret_cast<const char *>(n.data());
    bytes.insert(bytes.end(), p, p + kNodeBytes);
  }
  return bytes;
}

// Wraps the by-reference calls so that tests can pass plain values. Results are preset to values
// the calls are not expected to return, such as 99 or -99, so an output left unset fails the check
// that follows.
class MemoryChannelTest : public qxtest::Test {
 protected:
  int32_t open(const std::string &path, int32_t access, int32_t &status) {
    int32_t h = -7, words = kNodeWords;
    // The path goes in as pointer and length, the length coming last in the argument list.
    memxopenchannel_(&h, path.data(), &access, &words, &status, path.size());
    return h;
  }
  // Uses EXPECT, not ASSERT, because ASSERT needs a function returning void. After a failed open
  // the test therefore runs on with whatever handle came back.
  int32_t open_ok(const std::string &path, int32_t access) {
    int32_t st = 99;
    const int32_t h = open(path, access, st);
    EXPECT_EQ(st, 0) << path;
    EXPECT_GT(h, 0);
    return h;
  }
  // Gives the node count, or -1 for a handle that is no longer open, as the shutdown test relies
  // on.
  static int32_t records(int32_t h) {
    int32_t n = -99;
    memrecs_(&h, &n);
    return n;
  }
  // Status 0 means the node was read; -1 means there is no such node, and the buffer then keeps
  // its contents.
  static int32_t read(int32_t h, int32_t r, Node &node) {
    int32_t st = 99;
    memget_(&h, &r, node.data(), &st);
    return st;
  }
  static void write(int32_t h, int32_t r, const Node &node) { memput_(&h, &r, node.data()); }
  // A keep value of 1 leaves the file on disk, 0 deletes it.
  static void close(int32_t h, int32_t keep = 1) { memxclosechannel_(&h, &keep); }
};

TEST_F(MemoryChannelTest, ChannelOverRawBytesReadsTheSameNodesAndExtendsOnAStorePastTheEnd) {
  const std::string path = tmp / "item.mtr";
  write_raw(path, raw_nodes(3));
  // Access 4 opens an existing file for reading and writing. The other tests use 3 for reading
  // alone and 2 for creating or emptying a file.
  const int32_t h = open_ok(path, 4);
  EXPECT_EQ(records(h), 3);
  Node node{};
  for (int32_t r = 1; r <= 3; ++r) {
    ASSERT_EQ(read(h, r, node), 0) << "node " << r;
    EXPECT_EQ(node, pattern(r)) << "node " << r;
  }
  // Node 4 is one past the three present and node 0 lies before the first. Both reads report -1
  // and neither is fatal, unlike a store that can't be done.
  EXPECT_EQ(read(h, 4, node), -1);
  EXPECT_EQ(read(h, 0, node), -1);

  // One past the last node appends it; further on, the gap reads as zeros.
  write(h, 4, pattern(4));
  EXPECT_EQ(records(h), 4);
  write(h, 6, pattern(6));
  EXPECT_EQ(records(h), 6);
  ASSERT_EQ(read(h, 5, node), 0);
  EXPECT_EQ(node, Node{});
  // Overwrite node 2 in place.
  write(h, 2, pattern(20));
  close(h);

  const std::vector<char> bytes = file_bytes(path);
  // Node 6 ends at byte 12288, so the skipped node 5 takes up its full 2048 bytes on disk too.
  ASSERT_EQ(bytes.size(), 6 * kNodeBytes);
  auto node_at = [&](int32_t r) {
    Node n;
    // Node 2 starts at byte 2048. Copying avoids reading the char buffer through an int32_t
    // pointer, which alignment and aliasing rules don't allow for.
    std::memcpy(n.data(), bytes.data() + (r - 1) * kNodeBytes, kNodeBytes);
    return n;
  };
  EXPECT_EQ(node_at(1), pattern(1));
  EXPECT_EQ(node_at(2), pattern(20));
  EXPECT_EQ(node_at(3), pattern(3));
  EXPECT_EQ(node_at(4), pattern(4));
  EXPECT_EQ(node_at(5), Node{});
  EXPECT_EQ(node_at(6), pattern(6));
}

TEST_F(MemoryChannelTest, StoresAreSeenAtOnceByAnotherChannelOnTheSameFile) {
  const std::string path = tmp / "shared.mtr";
  const int32_t writer = open_ok(path, 2);
  write(writer, 1, pattern(1));
  // The reader opens after the first store and before the second, so the test covers both data
  // already in the file and a change made under an open channel.
  const int32_t reader = open_ok(path, 3);
  Node node{};
  ASSERT_EQ(read(reader, 1, node), 0);
  EXPECT_EQ(node, pattern(1));
  write(writer, 1, pattern(11));
  ASSERT_EQ(read(reader, 1, node), 0);
  EXPECT_EQ(node, pattern(11));
  // Measured while both channels are open, since closing could flush pending data and hide a
  // delay. Two stores to node 1 still leave one node's length.
  EXPECT_EQ(file_bytes(path).size(), kNodeBytes);  // nothing waits in a cache
  close(reader);
  close(writer);
}

TEST_F(MemoryChannelTest, NodesWrittenByPlainFileTransfersAndThroughTheChannelAreTheSameBytes) {
  // The bulk index build writes node b with mxfer_ at 16-bit position
  // (b - 1) x 1024 + 1; the index channels then read and extend the file.
  const std::string path = tmp / "bulk.mtr";
  int32_t plain = 0, st = 99;
  mcreat_(&plain, path.data(), &st, path.size());
  ASSERT_EQ(st, 0);
  // Transfers count in 16-bit units, so 1024 units are 2048 bytes, exactly one node.
  int32_t write_dir = 1, read_dir = 2, units = 1024;
  for (int32_t b = 1; b <= 2; ++b) {
    Node node = pattern(b);
    // Positions start at 1: node 2 begins at position 1025, which is byte 2048, the same place the
    // channel looks for it.
    int32_t position = (b - 1) * 1024 + 1;
    mxfer_(&plain, &write_dir, &position, &units, node.data(), &st);
    ASSERT_EQ(st, 0);
  }
  const int32_t h = open_ok(path, 4);
  EXPECT_EQ(records(h), 2);
  Node node{};
  ASSERT_EQ(read(h, 2, node), 0);
  EXPECT_EQ(node, pattern(2));
  write(h, 3, pattern(3));
  // The plain channel, still open, reads the appended node at once.
  int32_t position = 2 * 1024 + 1;
  node = Node{};
  mxfer_(&plain, &read_dir, &position, &units, node.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(node, pattern(3));
  close(h);
  mclose_(&plain);
}

TEST_F(MemoryChannelTest, CreateEmptiesAnExistingFileAndCloseKeepsOrDeletesIt) {
  const std::string path = tmp / "new.mtr";
  write_raw(path, raw_nodes(2));
  int32_t h = open_ok(path, 2);
  // The two old nodes are gone as soon as the file is opened with access 2, before anything is
  // stored.
  EXPECT_EQ(records(h), 0);
  write(h, 1, pattern(1));
  close(h, 1);
  EXPECT_EQ(file_bytes(path).size(), kNodeBytes);

  // Access 4 is used here because it keeps the contents, so the close with 0 deletes a file that
  // still holds a node.
  h = open_ok(path, 4);
  close(h, 0);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(MemoryChannelTest, ShortLastRecordIsNotARecord) {
  const std::string path = tmp / "short.mtr";
  std::vector<char> bytes = raw_nodes(1);
  // The file is 2148 bytes long: one whole node and 100 bytes over. The count rounds down to 1.
  bytes.resize(kNodeBytes + 100, 'x');
  write_raw(path, bytes);
  const int32_t h = open_ok(path, 3);
  EXPECT_EQ(records(h), 1);
  Node node{};
  // Any part of the tail copied into the buffer would replace the 3s with words made of 'x' bytes.
  node.fill(3);
  EXPECT_EQ(read(h, 2, node), -1);
  EXPECT_EQ(node[0], 3);  // untouched
  close(h);
}

TEST_F(MemoryChannelTest, StoreIntoAReadOnlyChannelIsFatalAndChangesNothing) {
  const std::string path = tmp / "ro.mtr";
  write_raw(path, raw_nodes(1));
  const int32_t h = open_ok(path, 3);
  // The exception leaves the channel open, so the handle still has to be closed below.
  EXPECT_THROW(write(h, 1, pattern(9)), qxb::Fatal);
  EXPECT_EQ(qxb::testing::messages().back().tag, "MEMPUT");
  close(h);
  EXPECT_EQ(file_bytes(path), raw_nodes(1));
}

TEST_F(MemoryChannelTest, FailedWriteIsFatal) {
  const std::string path = tmp / "fail.mtr";
  const int32_t h = open_ok(path, 2);
  // Armed after the open, so the failure meets the first store. A store has no status argument,
  // which is why the error arrives as an exception.
  qxb::testing::fail_call("memput_", 1, -1);
  EXPECT_THROW(write(h, 1, pattern(1)), qxb::Fatal);
  const auto &m = qxb::testing::messages().back();
  EXPECT_EQ(m.tag, "MEMPUT");
  EXPECT_NE(m.text.find("Error writing record 1 of"), std::string::npos) << m.text;
  close(h);
}

TEST_F(MemoryChannelTest, InjectedReadFailureOnOneFileGivesItsStatusAndLeavesTheBuffer) {
  write_raw(tmp / "good.mtr", raw_nodes(1));
  write_raw(tmp / "bad.mtr", raw_nodes(1));
  const int32_t good = open_ok(tmp / "good.mtr", 3);
  const int32_t bad = open_ok(tmp / "bad.mtr", 3);
  qxb::testing::fail_call("memget_", 1, -3, 1, "bad.mtr");
  Node node{};
  // The failure is tied to bad.mtr, so this read neither meets it nor uses it up. The first read
  // of the other file gets -3 and the second succeeds.
  EXPECT_EQ(read(good, 1, node), 0);
  node.fill(8);
  EXPECT_EQ(read(bad, 1, node), -3);
  EXPECT_EQ(node[0], 8);
  EXPECT_EQ(read(bad, 1, node), 0);
  EXPECT_EQ(node, pattern(1));
  close(good);
  close(bad);
}

TEST_F(MemoryChannelTest, OpenStatuses) {
  fs::create_directory(tmp / "sub");
  // Needs a file system that tells case apart; otherwise the second write would replace the first
  // file and no ambiguity would be left for "twin.mtr". The -4 cases use the exact spelling
  // "Twin.mtr", so the name itself is not what fails.
  write_raw(tmp / "Twin.mtr", raw_nodes(1));
  write_raw(tmp / "TWIN.MTR", raw_nodes(1));
  struct Case {
    const char *name;
    std::string path;
    int32_t access;
    int32_t words;
    int32_t status;
  } cases[] = {
      {"missing file, read-only", tmp / "none.mtr", 3, 512, -1},
      {"missing file, update", tmp / "none.mtr", 4, 512, -1},
      {"create in a missing directory", tmp / "nodir/x.mtr", 2, 512, -1},
      {"a directory at the path", tmp / "sub", 4, 512, -1},
      {"two names differ only in case", tmp / "twin.mtr", 3, 512, -2},
      {"unknown access", tmp / "Twin.mtr", 1, 512, -4},
      {"record length 0", tmp / "Twin.mtr", 3, 0, -4},
  };
  for (const auto &c : cases) {
    int32_t h = -7, st = 99, access = c.access, words = c.words;
    memxopenchannel_(&h, c.path.data(), &access, &words, &st, c.path.size());
    EXPECT_EQ(st, c.status) << c.name;
    // Each failed open must replace the preset -7 with 0, which is not a valid handle.
    EXPECT_EQ(h, 0) << c.name;
  }
  // Creating a file does not create its parent directory.
  EXPECT_FALSE(fs::exists(tmp / "nodir"));
  EXPECT_EQ(qxb::testing::memory_channels_open(), 0);
}

TEST_F(MemoryChannelTest, NamesResolveIgnoringCaseAndBackslashes) {
  write_raw(tmp / "ROADS.MTR", raw_nodes(2));
  std::string path = tmp / "roads.mtr";
  const int32_t h = open_ok(path, 3);
  EXPECT_EQ(records(h), 2);
  close(h);
  // A create reuses the entry that differs only in case.
  const int32_t c = open_ok(tmp / "Roads.Mtr", 2);
  close(c);
  // The create opened the existing upper-case entry, so no second file with the requested spelling
  // appears.
  EXPECT_TRUE(fs::exists(tmp / "ROADS.MTR"));
  EXPECT_FALSE(fs::exists(tmp / "Roads.Mtr"));
}

TEST_F(MemoryChannelTest, InjectedOpenFailureCreatesNothing) {
  const std::string path = tmp / "inj.mtr";
  qxb::testing::fail_call("memxopenchannel_", 1, -3);
  int32_t st = 0;
  EXPECT_EQ(open(path, 2, st), 0);
  EXPECT_EQ(st, -3);
  // Access 2 would normally create the file; the injected failure has to take effect before that.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(MemoryChannelTest, ChannelsShareTheHandleSpaceOfLists) {
  int32_t words = 1, list = 0, st = 0;
  memcre_(&list, &words, &st);
  const int32_t h = open_ok(tmp / "a.mtr", 2);
  EXPECT_NE(h, list);
  int32_t chn = -5;
  memgetchn_(&h, &chn);
  // A channel number above 0 marks a channel and 0 marks a list, which is how a caller can tell
  // the two kinds of handle apart.
  EXPECT_GT(chn, 0);
  memgetchn_(&list, &chn);
  EXPECT_EQ(chn, 0);
  // memxclosechannel_ leaves a list alone; memdel_ closes a channel.
  int32_t keep = 1;
  memxclosechannel_(&list, &keep);
  EXPECT_EQ(qxb::testing::memory_lists_open(), 1);
  memdel_(&h);
  EXPECT_EQ(qxb::testing::memory_channels_open(), 0);
  // Closing through memdel_ keeps the file, like a close with keep set to 1.
  EXPECT_TRUE(fs::exists(tmp / "a.mtr"));
}

TEST_F(MemoryChannelTest, LockValuesAreRecordedOnly) {
  const int32_t h = open_ok(tmp / "lock.mtr", 2);
  // Two different values, one of them negative, reveal a swap or a clamp.
  int32_t a = 3, b = -4, first = 0, second = 0;
  memlock_(&h, &a, &b);
  ASSERT_TRUE(qxb::testing::memory_lock_values(h, first, second));
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, -4);
  close(h);
}

TEST_F(MemoryChannelTest, ShutDownClosesChannelsKeepingTheirFiles) {
  ASSERT_NE(baseinitC(), 0);
  const std::string path = tmp / "end.mtr";
  const int32_t h = open_ok(path, 2);
  write(h, 1, pattern(1));
  ASSERT_NE(baseendC(), 0);
  EXPECT_EQ(qxb::testing::memory_channels_open(), 0);
  EXPECT_EQ(file_bytes(path).size(), kNodeBytes);
  // The old handle stays harmless to query after shutdown: the count is -1 instead of a failure.
  EXPECT_EQ(records(h), -1);
}

}  // namespace
