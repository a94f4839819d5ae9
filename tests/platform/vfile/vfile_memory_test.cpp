// The index of a variable-record file costs memory in proportion to the
// file: record numbers far apart, whether written by this library or found
// in a damaged file, never make an open build index pages for the empty
// ranges between them.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "support/qxtest.hpp"
#include "vfile_support.hpp"

namespace {

using vtest::Words;

constexpr int32_t kStride = 4096;  // one record per range of 4,096 numbers
constexpr int32_t kThinRecords = 5000;

class VFileMemoryTest : public qxtest::Test {
 protected:
  // Writes empty records numbered kStride apart: about 60 KB of frames.
  void write_thin_file(const std::string &path) {
    int32_t ch = 0;
    ASSERT_EQ(vtest::create(path, ch), 0);
    for (int32_t k = 1; k <= kThinRecords; ++k) vtest::put(ch, k * kStride, {});
    vtest::close(ch);
  }
};

TEST_F(VFileMemoryTest, ThinlyNumberedFileOpensUnderATightMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
  const std::string path = tmp / "thin.vkx";
  write_thin_file(path);
  // 32 MiB above what the process holds: the index of a 60 KB file must
  // fit many times over (pages for every range would need over 300 MB).
  const int status = vtest::under_memory_limit(rlim_t(32) << 20, [&] {
    int32_t ch = 0;
    if (vtest::open(path, ch, 1) != 0) return 3;
    if (vtest::count(ch) != kThinRecords * kStride) return 4;
    for (int32_t k = 1; k <= kThinRecords; ++k) {
      const vtest::Read r = vtest::read(ch);
      if (r.status != 0 || r.record != k * kStride || !r.words.empty()) return 5;
    }
    if (vtest::read(ch).status != -1) return 6;
    vtest::close(ch);
    return 0;
  });
  ASSERT_NE(status, -1) << "the open under the limit died";
  EXPECT_EQ(status, 0);
#endif
}

// Ranges that fill up past the sparse form and ranges that stay thin, with
// deletions, agree with a map of records before and after reopening.
TEST_F(VFileMemoryTest, DenseAndThinRangesReadBackInNumberOrder) {
  const std::string path = tmp / "mixed.vkx";
  std::map<int32_t, Words> model;
  int32_t ch = 0;
  ASSERT_EQ(vtest::create(path, ch), 0);
  auto put = [&](int32_t n) {
    const Words w(static_cast<std::size_t>(n % 5), n);
    vtest::put(ch, n, w);
    model[n] = w;
  };
  for (int32_t n = 3000; n >= 1; --n) put(n);  // backwards: the list grows at its front
  for (int32_t k = 1; k <= 60; ++k) put(k * 9973 + 11);
  put(2147483647);
  for (int32_t n : {2147483647, 17, 1024, 1025, 3000, 5 * 9973 + 11}) {
    int32_t st = 9;
    vdelr_(&ch, &n, &st);
    ASSERT_EQ(st, 0) << n;
    model.erase(n);
  }
  auto check = [&](const char *when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(vtest::count(ch), model.rbegin()->first);
    vrewnd_(&ch);
    for (const auto &[n, w] : model) {
      const vtest::Read r = vtest::read(ch);
      ASSERT_EQ(r.status, 0);
      ASSERT_EQ(r.record, n);
      ASSERT_EQ(r.words, w);
    }
    EXPECT_EQ(vtest::read(ch).status, -1);
    EXPECT_EQ(vtest::read(ch, 17).status, -2);
    EXPECT_EQ(vtest::read(ch, 2 * 9973 + 11).words, model[2 * 9973 + 11]);
  };
  check("written");
  vtest::close(ch);
  ASSERT_EQ(vtest::open(path, ch, 1), 0);
  check("reopened");
  vtest::close(ch);
}

}  // namespace
