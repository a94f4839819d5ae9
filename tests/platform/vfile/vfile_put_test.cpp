// vputr_: a record written whole in one call reads back as written, can be
// continued piecewise like a record started by vwrtr3_, and reports the
// statuses of vwrtr3_.
#include "support/qxtest.hpp"
#include "vfile_support.hpp"

namespace {

using vtest::Words;

class VFilePutTest : public qxtest::Test {};

int32_t put_whole(int32_t ch, int32_t n, const Words &w, const void *words = nullptr) {
  const auto len = static_cast<int32_t>(w.size());
  int32_t st = 99;
  vputr_(&ch, &n, words != nullptr ? words : w.data(), &len, &st);
  return st;
}

TEST_F(VFilePutTest, AWholeRecordReadsBackAndCanBeContinuedPiecewise) {
  const std::string path = tmp / "put.vkx";
  int32_t ch = 0;
  ASSERT_EQ(vtest::create(path, ch), 0);
  ASSERT_EQ(put_whole(ch, 1, {1, 2, 3}), 0);
  ASSERT_EQ(put_whole(ch, 4, {7, 8}), 0);  // past the end: 2 and 3 have no entry
  const int32_t first = 2, count = 1, word = 80;
  int32_t st = 99;
  vwrtr4_(&ch, &first, &count, &word, &st);  // continues record 4
  ASSERT_EQ(st, 0);
  ASSERT_EQ(put_whole(ch, 1, {}), 0);  // a rewrite with another length
  vtest::close(ch);
  ASSERT_EQ(vtest::open(path, ch, 1), 0);
  EXPECT_EQ(vtest::read(ch, 1).words, Words{});
  EXPECT_EQ(vtest::read(ch, 2).status, -2);
  EXPECT_EQ(vtest::read(ch, 4).words, (Words{7, 80}));
  vtest::close(ch);
}

TEST_F(VFilePutTest, StatusesAreThoseOfStartingARecord) {
  const std::string path = tmp / "fixed.vkx";
  int32_t ch = 0;
  ASSERT_EQ(vtest::create(path, ch, 0, 2), 0);  // fixed length 2
  const int32_t unknown = ch + 17;
  EXPECT_EQ(put_whole(unknown, 1, {1, 2}), -3);
  EXPECT_EQ(put_whole(ch, 0, {1, 2}), -3);
  int32_t st = 99, n = 1, len = 2;
  vputr_(&ch, &n, nullptr, &len, &st);
  EXPECT_EQ(st, -3);
  EXPECT_EQ(put_whole(ch, 1, {1, 2, 3}), -7);
  EXPECT_EQ(put_whole(ch, 1, {1, 2}), 0);
  vtest::close(ch);
  ASSERT_EQ(vtest::open(path, ch, 1), 0);
  EXPECT_EQ(put_whole(ch, 2, {1, 2}), -6);
  vtest::close(ch);
}

}  // namespace
