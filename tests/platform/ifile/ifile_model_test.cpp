// Random transfers on fixed-record files, through two channels with
// different record lengths, against a plain byte string; the first
// difference fails the test.  It crosses the shared window, its growth on
// sequential transfers, records longer than the window and reopening.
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

}  // namespace
