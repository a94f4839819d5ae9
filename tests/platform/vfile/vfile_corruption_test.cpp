// Damaged variable-record files: whatever bytes are changed or cut off, an
// open answers a status and a file that opens reads to its end without a
// crash (the sanitizer build runs this too).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "support/qxtest.hpp"
#include "vfile_support.hpp"

namespace {

namespace fs = std::filesystem;
using vtest::Words;

class VFileCorruptionTest : public qxtest::Test {
 protected:
  // A file with records of several lengths, rewrites, a deletion, an empty
  // entry, a gap and a user header.
  void SetUp() override {
    qxtest::Test::SetUp();
    int32_t ch = 0;
    ASSERT_EQ(vtest::create(original(), ch, -11), 0);
    for (int i = 1; i <= 40; ++i) vtest::append(ch, Words(static_cast<std::size_t>(i % 7 * 3), i));
    vtest::put(ch, 5, Words(20, 5));
    vtest::put(ch, 9, {});
    vtest::put(ch, 60, Words(4, 60));
    int32_t st = 0, n = 12;
    vdelr_(&ch, &n, &st);
    const Words head(10, 77);
    const int32_t ten = 10;
    vheadw_(&ch, head.data(), &ten);
    vtest::close(ch);
    std::ifstream in(original(), std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes_.size(), 400u);
  }

  std::string original() { return tmp / "good.vkx"; }
  std::string damaged() { return tmp / "damaged.vkx"; }

  void write_damaged(const std::string &bytes) {
    std::ofstream out(damaged(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Opens the damaged file and, when it opens, reads every record in
  // sequence and by number, piecewise too; the statuses must stay in range.
  void open_and_read_all(int32_t access) {
    int32_t ch = 0;
    const int32_t st = vtest::open(damaged(), ch, access);
    ASSERT_LE(st, 0);
    if (st != 0) return;
    const int32_t highest = vtest::count(ch);
    EXPECT_GE(vtest::size(ch), 0);
    std::vector<int32_t> buf;
    for (int guard = 0; guard <= highest + 1; ++guard) {
      int32_t n = 0, len = 0, s = 0;
      vrd3_(&ch, &n, &len, &s);
      if (s != 0) break;
      ASSERT_GE(len, 0);
      buf.assign(static_cast<std::size_t>(len) + 1, 0);
      const int32_t first = 1;
      vrdr4_(&ch, &first, &len, buf.data(), &s);
      EXPECT_EQ(s, 0);
    }
    for (int32_t n = 1; n <= std::min(highest + 1, 200); ++n) {
      int32_t len = 0, s = 0;
      vrdr3_(&ch, &n, &len, &s);
      if (s != 0) continue;
      buf.assign(static_cast<std::size_t>(len) + 1, 0);
      vreadr_(&ch, &n, buf.data(), &len, &s);
      EXPECT_EQ(s, 0);
    }
    Words head(12);
    const int32_t twelve = 12;
    vheadr_(&ch, head.data(), &twelve);
    if (access == 2) vtest::append(ch, {1, 2, 3});  // and the close may compact it
    vtest::close(ch);
  }

  std::string bytes_;
};

TEST_F(VFileCorruptionTest, DamagedBytesGiveAStatusNeverACrash) {
  std::mt19937 rng(20261226);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = bytes_;
    const int hits = 1 + static_cast<int>(rng() % 4);
    for (int h = 0; h < hits; ++h) {
      // Half the rounds aim at the header and the first frames.
      const std::size_t limit = round % 2 == 0 ? std::min<std::size_t>(bytes.size(), 260) : bytes.size();
      bytes[rng() % limit] = static_cast<char>(rng());
    }
    write_damaged(bytes);
    SCOPED_TRACE(round);
    open_and_read_all(round % 3 == 0 ? 2 : 1);
  }
}

TEST_F(VFileCorruptionTest, TruncatedFileFailsToOpen) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const std::size_t keep = rng() % bytes_.size();
    write_damaged(bytes_.substr(0, keep));
    SCOPED_TRACE(keep);
    int32_t ch = 0;
    EXPECT_LT(vtest::open(damaged(), ch, 1), 0);  // the header names an end past the cut
  }
  write_damaged(bytes_);
  int32_t ch = 0;
  ASSERT_EQ(vtest::open(damaged(), ch, 1), 0);
  EXPECT_EQ(vtest::count(ch), 60);
  vtest::close(ch);
}

TEST_F(VFileCorruptionTest, DamageToAFrameHeaderIsDetected) {
  // Every single byte of the header and of the first frame's bookkeeping.
  for (std::size_t at = 0; at < 192 + 12; ++at) {
    std::string bytes = bytes_;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    write_damaged(bytes);
    int32_t ch = 0;
    EXPECT_EQ(vtest::open(damaged(), ch, 1), -4) << "byte " << at;
  }
}

}  // namespace
