// Long runs keep their memory: a dialogue of many prompts, and a host that
// defines, fills and erases work tables on a file system that does not
// reuse inode numbers (tmpfs), hold no history that grows with the run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qxbase/dialogue.h"
#include "qxbase/testing_io.hpp"
#include "tables_fixture.hpp"

namespace tables_test {
namespace {

constexpr int kPrompts = 100'000;
// Each cycle makes two new files (items and data) and opens the directory
// file; a cycle costs some 45 opens and 75 directory reads of the name
// resolution, so 10,000 cycles keep the test to seconds while an entry of
// 100 bytes kept per cycle would already pass the bound.
constexpr int kCycles = 10'000;
constexpr int kWarmUp = 2'000;  // fills the caches and logs that stay bounded
constexpr long kAllowedGrowthKb = 1024;
// Under AddressSanitizer freed blocks wait in its quarantine instead of
// being reused, so the resident set grows whatever the library keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSetTells = false;
#else
constexpr bool kResidentSetTells = true;
#endif

// The resident set of the process in kB (VmRSS), -1 when it cannot be read.
long resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// A workspace on /dev/shm, removed at the end.
class LongRunTest : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    std::string pattern = "/dev/shm/qxlong.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no /dev/shm";
    shm = pattern;
    tavo = shm + "/tavo";
    fs::create_directories(tavo);
    ASSERT_EQ(featinitC(), 1);
    const std::string dirfile = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = qxf::tav::kDirRecLen;
    icreat_(&unit, dirfile.data(), &len, &st, dirfile.size());
    ASSERT_EQ(st, 0);
    iclose_(&unit);
  }
  void TearDown() override {
    featendC();
    std::error_code ec;
    if (!shm.empty()) fs::remove_all(shm, ec);
    qxtest::Test::TearDown();
  }

  // Defines the work table, adds one item, writes one record, closes and
  // erases it: the files of each cycle are new inodes on tmpfs.
  void cycle() {
    const Name n("WORK");
    const Path d(tavo);
    const Owner o("vek");
    const int32_t none = 0;
    int32_t ch = 0, st = 0;
    tavdef_(n.data, d.data, o.data, &none, &ch, &st, n.size(), d.size(), o.size());
    ASSERT_EQ(st, 0);
    const Item item("VALUE"), blank("");
    const int32_t mode = 0, type = 5, width = 4, outw = 8, decimals = -1, start = 0;
    const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    tavadi_(&ch, &mode, item.data, blank.data, blank.data, &type, &width, &outw, &decimals, &c1,
            &c2, &c3, &c4, &c5, &c6, &start, &st, item.size(), blank.size(), blank.size());
    ASSERT_EQ(st, 0);
    std::array<char, 4> record{1, 2, 3, 4};
    const int32_t first = 1;
    tavput_(&ch, &first, record.data(), &st);
    ASSERT_EQ(st, 0);
    tavcls_(&ch);
    const int32_t flag = 1;
    tavers_(n.data, d.data, o.data, &flag, &st, n.size(), d.size(), o.size());
    ASSERT_EQ(st, 0);
  }

  std::string shm, tavo;
};

TEST_F(LongRunTest, ManyPromptsKeepOnlyTheLatest) {
  const std::string question = "Do you wish to use these definitions";
  const std::string prompt = "Enter item name: ";
  const auto ask = [&] {
    int32_t answer = 0, eof = 0;
    yesno_(question.data(), &answer, question.size());
    amlprm_(prompt.data(), prompt.size());
    std::array<char, 64> line;
    rdline_(line.data(), &eof, line.size());
  };
  for (int i = 0; i < kWarmUp; ++i) ask();
  const long before = resident_kb();
  ASSERT_GT(before, 0);
  for (int i = 0; i < kPrompts / 2; ++i) ask();  // two prompts each
  if (kResidentSetTells) EXPECT_LT(resident_kb() - before, kAllowedGrowthKb);
  const auto &kept = qxb::testing::prompts();
  EXPECT_LE(kept.size(), 512u);
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept[kept.size() - 2], question) << "the latest prompts, in order";
  EXPECT_EQ(kept.back(), prompt);
}

TEST_F(LongRunTest, DefiningFillingAndErasingWorkTablesOnTmpfsKeepsItsMemory) {
  for (int i = 0; i < kWarmUp; ++i) ASSERT_NO_FATAL_FAILURE(cycle());
  const long before = resident_kb();
  ASSERT_GT(before, 0);
  for (int i = 0; i < kCycles; ++i) ASSERT_NO_FATAL_FAILURE(cycle());
  if (kResidentSetTells) EXPECT_LT(resident_kb() - before, kAllowedGrowthKb);
  std::vector<std::string> left;
  for (const auto &e : fs::directory_iterator(tavo)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"vekdr9"}) << "every cycle's files erased";
}

}  // namespace
}  // namespace tables_test
