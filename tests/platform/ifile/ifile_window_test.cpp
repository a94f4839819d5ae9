// Reads by record number around the edges of the shared window and the end
// of the file, and reads after writes, truncation and extension: every read
// gives the bytes and status that the file's contents call for, whatever
// window the transfers before it left behind.
#include <string>
#include <vector>

#include "qxbase/ifile.h"
#include "support/files.hpp"
#include "support/qxtest.hpp"

namespace {

constexpr int32_t kPage = 4096;  // the window's alignment after a jump

// Byte i of the test files: distinct from its neighbours and from zero.
char byte_at(std::size_t i) {
  return static_cast<char>(1 + (i * 7 + i / 251) % 253);
}

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = byte_at(i);
  return s;
}

class IFileWindowTest : public qxtest::Test {
 protected:
  std::string path = tmp / "window.dat";

  int32_t open(int32_t length, int32_t access = 1) {
    int32_t ch = 0, st = 9;
    iopen_(&ch, path.data(), &length, &access, &st, path.size());
    EXPECT_EQ(st, 0);
    return ch;
  }

  static std::pair<int32_t, std::string> read(int32_t ch, int32_t n, int32_t length) {
    std::string buf(static_cast<std::size_t>(length), '#');
    int32_t st = 9;
    iread_(&ch, buf.data(), &length, &n, &st);
    return {st, buf};
  }

  static int32_t write(int32_t ch, int32_t n, const std::string &rec) {
    int32_t st = 9;
    const auto len = static_cast<int32_t>(rec.size());
    iwrite_(&ch, rec.data(), &len, &n, &st);
    return st;
  }

  // Record n of `length` bytes as the model holds it: status 0 and its
  // bytes, or -1 and the caller's untouched buffer when it is not whole.
  static std::pair<int32_t, std::string> expected(const std::string &model, int32_t n,
                                                  int32_t length) {
    const auto off = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(length);
    if (off + static_cast<std::size_t>(length) > model.size())
      return {-1, std::string(static_cast<std::size_t>(length), '#')};
    return {0, model.substr(off, static_cast<std::size_t>(length))};
  }
};

// The record of `length` bytes that holds byte `at` of the file (from 0).
int32_t record_holding(int64_t at, int32_t length) {
  return static_cast<int32_t>(at / length) + 1;
}

TEST_F(IFileWindowTest, ReadsAroundWindowEdgesAndTheEndOfTheFileGiveTheFileBytes) {
  // Three whole pages and a short last one.
  const std::string model = pattern(3 * kPage + 1000);
  qxtest::write_file(path, model);
  const auto size = static_cast<int64_t>(model.size());
  for (const int32_t length : {1, 7, 100, 1000, kPage, kPage + 3, 9000}) {
    SCOPED_TRACE(length);
    // Records at, before, after and across page edges, the last whole
    // record, the partial one at the end and the first one past it.
    std::vector<int32_t> order;
    for (int64_t edge = kPage; edge <= 3 * kPage; edge += kPage)
      for (const int64_t at : {edge - 1, edge, edge + length - 1, edge - length})
        if (at >= 0) order.push_back(record_holding(at, length));
    order.push_back(1);
    order.push_back(record_holding(size - 1, length) - 1);
    order.push_back(record_holding(size - 1, length));
    order.push_back(record_holding(size - 1, length) + 1);
    order.push_back(2);
    // The same positions forward, backward and each one after a far jump.
    std::vector<int32_t> all = order;
    all.insert(all.end(), order.rbegin(), order.rend());
    for (const int32_t n : order) {
      all.push_back(record_holding(size - 1, length));
      all.push_back(n);
      all.push_back(1);
      all.push_back(n);
    }
    const int32_t ch = open(length);
    for (const int32_t n : all) {
      if (n < 1) continue;
      ASSERT_EQ(read(ch, n, length), expected(model, n, length)) << "record " << n;
    }
    int32_t close = ch;
    iclose_(&close);
  }
}

TEST_F(IFileWindowTest, ReadsAfterWritesSeeTheWrites) {
  // A window is placed by a read at `placed` (byte offset), then a record
  // of `length` bytes is written at byte offset `written` through another
  // channel, and every record of the file is read back through the first,
  // in an order that starts inside the old window.
  struct Case {
    const char *what;
    int64_t placed, written;
    int32_t length;
  };
  const std::vector<Case> cases = {
      {"inside the window", kPage + 100, kPage + 200, 16},
      {"across the window's end", kPage, 2 * kPage - 8, 16},
      {"across the window's start", kPage + 8, kPage - 8, 16},
      {"beyond the window", 0, 2 * kPage + 40, 16},
      {"at the end of the file", 0, 3 * kPage, 16},
      {"past the end, leaving a gap", 2 * kPage, 5 * kPage + 4, 16},
      {"a long record over the window", kPage + 50, 0, 300000},
      {"a long record past the end", 3 * kPage - 10, 300000, 300000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string model = pattern(3 * kPage);
    qxtest::write_file(path, model);
    const int32_t reader = open(8), writer = open(c.length, 2);
    ASSERT_EQ(read(reader, record_holding(c.placed, 8), 8),
              expected(model, record_holding(c.placed, 8), 8));
    // Written at an offset that is a multiple of neither length: a channel
    // of one byte records writes it.
    std::string rec(static_cast<std::size_t>(c.length), 'w');
    for (std::size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<char>('a' + i % 26);
    int32_t one = 0, len1 = static_cast<int32_t>(rec.size()), access = 2, st = 9;
    iopen_(&one, path.data(), &len1, &access, &st, path.size());
    ASSERT_EQ(st, 0);
    if (c.written % c.length == 0) {
      ASSERT_EQ(write(writer, record_holding(c.written, c.length), rec), 0);
    } else {
      for (std::size_t i = 0; i < rec.size(); ++i)
        ASSERT_EQ(write(one, static_cast<int32_t>(c.written + i) + 1, rec.substr(i, 1)), 0);
    }
    const auto end = static_cast<std::size_t>(c.written) + rec.size();
    if (model.size() < end) model.resize(end, '\0');
    model.replace(static_cast<std::size_t>(c.written), rec.size(), rec);
    const int32_t count = static_cast<int32_t>(model.size() / 8) + 1;
    for (int32_t k = 0; k <= count; ++k) {
      const int32_t n = (record_holding(c.placed, 8) - 1 + k) % (count + 1) + 1;
      ASSERT_EQ(read(reader, n, 8), expected(model, n, 8)) << "record " << n;
    }
    for (int32_t ch : {reader, writer, one}) iclose_(&ch);
    EXPECT_TRUE(qxtest::read_file(path) == model);
  }
}

TEST_F(IFileWindowTest, ReadsAfterTruncationAndExtensionShowNoStaleBytes) {
  qxtest::write_file(path, pattern(2 * kPage));
  const int32_t reader = open(8);
  ASSERT_EQ(read(reader, 10, 8).first, 0);  // a window over the old contents
  // Created again while open: the file is empty for every channel.
  int32_t writer = 0, len = 8, st = 9;
  icreat_(&writer, path.data(), &len, &st, path.size());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(read(reader, 10, 8).first, -1);
  EXPECT_EQ(read(reader, 1, 8).first, -1);
  // Extended again past the old window: zeros where nothing was written.
  ASSERT_EQ(write(writer, 12, "ABCDEFGH"), 0);
  for (int32_t n = 1; n <= 11; ++n)
    EXPECT_EQ(read(reader, n, 8), std::make_pair(0, std::string(8, '\0'))) << n;
  EXPECT_EQ(read(reader, 12, 8).second, "ABCDEFGH");
  EXPECT_EQ(read(reader, 13, 8).first, -1);
  // A write past the end while the reader's window covers the old end.
  ASSERT_EQ(read(reader, 12, 8).first, 0);
  ASSERT_EQ(write(writer, 14, "IJKLMNOP"), 0);
  EXPECT_EQ(read(reader, 13, 8), std::make_pair(0, std::string(8, '\0')));
  EXPECT_EQ(read(reader, 14, 8).second, "IJKLMNOP");
  iflush_(&writer);
  EXPECT_EQ(read(reader, 14, 8).second, "IJKLMNOP");
  for (int32_t ch : {reader, writer}) iclose_(&ch);
}

TEST_F(IFileWindowTest, ASmallFileReadAllOverStaysInStepWithWritesAndTruncation) {
  // Reads by number all over a small file end with the whole file in the
  // window; writes through other channels inside it, past its end and a
  // new creation must still show in every read.
  std::string model = pattern(25 * kPage + 100);
  qxtest::write_file(path, model);
  const int32_t reader = open(8), writer = open(8, 2);
  const auto records = [&] { return static_cast<int32_t>(model.size() / 8) + 1; };
  const auto read_all_over = [&] {
    for (int32_t k = 0; k < 40; ++k) {
      const int32_t n = (k * 2659) % records() + 1;  // jumps back and forth
      ASSERT_EQ(read(reader, n, 8), expected(model, n, 8)) << "record " << n;
    }
  };
  read_all_over();
  const auto put = [&](int32_t n, const std::string &rec) {
    ASSERT_EQ(write(writer, n, rec), 0);
    const auto off = static_cast<std::size_t>(n - 1) * 8;
    if (model.size() < off + 8) model.resize(off + 8, '\0');
    model.replace(off, 8, rec);
  };
  put(3, "inside..");
  put(records() - 1, "the end.");
  read_all_over();
  put(records() + 700, "past it.");  // beyond the whole-file window, leaving a gap
  read_all_over();
  int32_t again = 0, len = 8, st = 9;
  icreat_(&again, path.data(), &len, &st, path.size());
  ASSERT_EQ(st, 0);
  model.clear();
  EXPECT_EQ(read(reader, 3, 8).first, -1);
  put(2, "anew....");
  read_all_over();
  for (int32_t ch : {reader, writer, again}) iclose_(&ch);
  EXPECT_TRUE(qxtest::read_file(path) == model);
}

}  // namespace
