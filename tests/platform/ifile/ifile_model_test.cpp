// Random transfers on fixed-record files, through two channels with
// different record lengths, against a plain byte string; the first
// difference fails the test.  It crosses the shared window, its growth on
// sequential transfers, records longer than the window and reopening.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "qxbase/ifile.h"
#include "support/qxtest.hpp"

namespace {

class IFileModelTest : public qxtest::Test {};

TEST_F(IFileModelTest, RandomTransfersAgreeWithAByteString) {
  const std::string path = tmp / "model.dat";
  std::mt19937 rng(99);
  std::string model;
  const int32_t lengths[2] = {12, 300};
  int32_t ch[2] = {0, 0}, st = 0;
  int32_t len0 = lengths[0];
  icreat_(&ch[0], path.data(), &len0, &st, path.size());
  ASSERT_EQ(st, 0);
  auto reopen = [&](int k) {
    iclose_(&ch[k]);
    int32_t len = lengths[k], access = 2;
    iopen_(&ch[k], path.data(), &len, &access, &st, path.size());
    ASSERT_EQ(st, 0);
  };
  reopen(1);
  int32_t sequential[2] = {1, 1};
  for (int step = 0; step < 6000; ++step) {
    SCOPED_TRACE(step);
    const int k = static_cast<int>(rng() % 2);
    const uint32_t op = rng() % 100;
    // A record length of the open, or now and then one longer than the window.
    int32_t len = (op % 17 == 0) ? 300000 : lengths[k];
    const bool onward = rng() % 2 == 0;
    int32_t n = onward ? sequential[k]++ : static_cast<int32_t>(1 + rng() % 3000);
    if (len == 300000) n = 1 + static_cast<int32_t>(rng() % 4);
    const auto off = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(len);
    if (op < 45) {
      std::string rec(static_cast<std::size_t>(len), '\0');
      for (char &c : rec) c = static_cast<char>('a' + rng() % 26);
      iwrite_(&ch[k], rec.data(), &len, &n, &st);
      ASSERT_EQ(st, 0);
      if (model.size() < off + rec.size()) model.resize(off + rec.size(), '\0');
      model.replace(off, rec.size(), rec);
    } else if (op < 90) {
      std::string rec(static_cast<std::size_t>(len), '#');
      iread_(&ch[k], rec.data(), &len, &n, &st);
      if (off + rec.size() > model.size()) {
        ASSERT_EQ(st, -1) << "record " << n << " of " << len;
      } else {
        ASSERT_EQ(st, 0) << "record " << n << " of " << len;
        ASSERT_EQ(rec, model.substr(off, rec.size())) << "record " << n << " of " << len;
      }
    } else if (op < 95) {
      iflush_(&ch[k]);
    } else {
      reopen(k);
      sequential[k] = 1;
    }
    int32_t count = -1;
    irecs_(&ch[k], &lengths[k], &count);
    ASSERT_EQ(count, static_cast<int32_t>(model.size() / static_cast<std::size_t>(lengths[k])));
  }
  iclose_(&ch[0]);
  iclose_(&ch[1]);
  std::ifstream in(path, std::ios::binary);
  const std::string disk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(disk == model);
}

// Runs of records read in one call (qxb_iread_run) between writes through
// a channel of another length: every run gives the bytes of the byte
// string, buffered writes not yet on disk included, and stops at the last
// whole record.
TEST_F(IFileModelTest, RunsOfRecordsAgreeWithAByteString) {
  const std::string path = tmp / "runs.dat";
  std::mt19937 rng(7);
  std::string model;
  int32_t writer = 0, reader = 0, st = 0, wlen = 10, rlen = 24, access = 2;
  icreat_(&writer, path.data(), &wlen, &st, path.size());
  ASSERT_EQ(st, 0);
  iopen_(&reader, path.data(), &rlen, &access, &st, path.size());
  ASSERT_EQ(st, 0);
  int32_t next = 1;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const uint32_t op = rng() % 100;
    if (op < 50) {
      // Mostly onward, now and then anywhere (a gap of zeros past the end).
      const int32_t n = rng() % 8 ? next++ : static_cast<int32_t>(1 + rng() % 40000);
      std::string rec(10, '\0');
      for (char &c : rec) c = static_cast<char>('a' + rng() % 26);
      iwrite_(&writer, rec.data(), &wlen, &n, &st);
      ASSERT_EQ(st, 0);
      const std::size_t off = std::size_t(n - 1) * 10;
      if (model.size() < off + 10) model.resize(off + 10, '\0');
      model.replace(off, 10, rec);
    } else if (op < 95) {
      const auto whole = static_cast<int32_t>(model.size() / std::size_t(rlen));
      const int32_t first = 1 + static_cast<int32_t>(rng() % std::uint32_t(whole + 2));
      const int32_t count = static_cast<int32_t>(rng() % (op < 90 ? 40 : 20000));
      std::string buf(std::size_t(count) * std::size_t(rlen), '#');
      const int32_t got = qxb_iread_run(reader, first, count, rlen, buf.data(), &st);
      const int32_t want = std::max(0, std::min(count, whole - first + 1));
      ASSERT_EQ(got, want) << first << " + " << count;
      ASSERT_EQ(st, got == count ? 0 : -1);
      const std::size_t bytes = std::size_t(got) * std::size_t(rlen);
      ASSERT_TRUE(buf.compare(0, bytes, model, std::size_t(first - 1) * std::size_t(rlen), bytes) == 0)
          << first << " + " << count;
    } else {
      iflush_(&writer);
    }
  }
  iclose_(&writer);
  iclose_(&reader);
}

}  // namespace
