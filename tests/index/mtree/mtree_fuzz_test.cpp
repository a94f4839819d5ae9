// Fuzzed MTREE bytes: a sound file with random damage to its words and
// bytes is opened in both modes and walked, searched, mapped, checked,
// changed and compressed.  Every routine must end with a status of its set
// or the read-error fatal: no crash (the sanitizer build checks reads
// outside buffers), no hang.
#include <random>

#include "tests/index/mtree/mtree_support.hpp"

#include "qxbase/bits.h"

namespace {

using namespace mtest;
using MtreeFuzz = Fixture;

// Builds a valid index through the public entries, then damages copies of its bytes and runs the
// routines on them. The test takes the bytes once from sound_file; each round passes a fresh copy
// through damage, exercise in both modes and compression. The random engine has a fixed seed per
// item type, so a failing round can be repeated. Results are not compared with expected entries:
// only statuses, an end to the scan and released channels are checked.
qxtest::Bytes sound_file(const std::string &file, const Desc &d, int entries) {
  const int32_t ch = mtcreC(d.data(), file.c_str());
  // The keys are the multiples of 7 below 301, 43 distinct values, so 1500 entries give each about
  // 35 duplicates that differ only by record number.
  for (int i = 0; i < entries; ++i) {
    const std::string t = std::to_string((i * 7) % 301);
    mtaddC(ch, (i * 7) % 301, t.c_str(), i + 1);
  }
  for (int i = 0; i < entries / 3; ++i) {
    const std::string t = std::to_string((i * 7) % 301);
    mtdelC(ch, (i * 7) % 301, t.c_str(), i + 1);
  }
  mtclsC(ch);
  return qxtest::read_bytes(file);
}

void damage(qxtest::Bytes &f, std::mt19937 &rng) {
  const int nodes = file_nodes(f);
  const int changes = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < changes; ++i) {
    const int r = 1 + static_cast<int>(rng() % nodes);
    if (rng() % 3 == 0) {
      f[(r - 1) * 2048 + rng() % 2048] = static_cast<unsigned char>(rng());
    } else {
      qxtest::Bytes node(f.begin() + (r - 1) * 2048, f.begin() + r * 2048);
      const int word = static_cast<int>(rng() % 12);
      // Words 0 to 11 hold the brother, count, leftmost child and first pointers. The value runs
      // from -3 to nodes + 2, so it is often a plausible node number that links to the wrong node.
      put_word(node, word, static_cast<int32_t>(rng() % (nodes + 6)) - 3);
      std::copy(node.begin(), node.end(), f.begin() + (r - 1) * 2048);
    }
  }
  // Cuts 1 to 2048 bytes, after the loop because its offsets rely on the full size.
  if (rng() % 10 == 0) f.resize(f.size() - 1 - rng() % 2048);
}

void exercise(const std::string &file, const Desc &d, int32_t mode) {
  const int32_t ch = mtopenC(d.data(), file.c_str(), mode);
  ASSERT_TRUE(ch > 0 || ch == -1 || ch == -2) << ch;
  if (ch < 0) return;
  mttopC(ch);
  double v;
  char t[320];
  int32_t rec;
  int calls = 0;
  while (calls < 200000 && mtnextC(ch, &v, t, &rec) == 1) ++calls;
  // A damaged brother link can form a cycle. Failing here returns with the channel open, and the
  // caller's channel count then ends the test.
  ASSERT_LT(calls, 200000) << "the scan never ended";
  const int32_t found = mtseekC(ch, 150, "150", 1);
  EXPECT_TRUE(found == 0 || found == 1);
  int32_t a = 0;
  bitcre_(&a);
  for (int32_t op = 1; op <= 6; ++op) {
    // -1 once an earlier call ended fatally on a rejected node.
    const int32_t st = mtmapC(ch, 100, "100", op, a);
    EXPECT_TRUE(st == 0 || st == -1) << st;
  }
  bitcls_(&a);
  int32_t st = 9;
  mtcheck_(&ch, &st);
  EXPECT_TRUE(st == 0 || st == -1);
  if (mode == 2) {
    for (int i = 0; i < 20; ++i) {
      const int32_t r = mtadd2C(ch, i * 13 % 301, std::to_string(i * 13 % 301).c_str(), 5000 + i);
      EXPECT_TRUE(r == 0 || r == 1);
    }
    for (int i = 0; i < 40; ++i) {
      const int32_t r = mtdelC(ch, i * 7 % 301, std::to_string(i * 7 % 301).c_str(), i + 1);
      EXPECT_TRUE(r == 0 || r == 1);
    }
  }
  mtclsC(ch);
}

TEST_F(MtreeFuzz, DamagedFilesGiveStatusesOrTheReadErrorAndNeverHang) {
  const Desc descs[] = {b4(), chars(10)};
  for (const Desc &d : descs) {
    SCOPED_TRACE(d[2]);
    const qxtest::Bytes sound = sound_file(path("sound"), d, 1500);
    std::mt19937 rng(d[2] * 17 + 1);
    for (int round = 0; round < 80; ++round) {
      SCOPED_TRACE(round);
      qxtest::Bytes f = sound;
      damage(f, rng);
      for (int32_t mode : {1, 2}) {
        // Written again for each mode, since a run in mode 2 may change the file.
        qxtest::write_bytes(path(), f);
        exercise(path(), d, mode);
        ASSERT_EQ(open_mtree_channels(), 0);
      }
      qxtest::write_bytes(path("copy"), f);
      const int32_t st = mtcompressC(path("copy").c_str());
      EXPECT_TRUE(st == 0 || st == -1 || st == -3 || st == -5) << st;
      ASSERT_EQ(open_mtree_channels(), 0);
    }
  }
}

}  // namespace
