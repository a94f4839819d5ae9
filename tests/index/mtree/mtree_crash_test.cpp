// MTREE updates killed at every step: whatever the step, the file at the
// path opens as the tree before the update or the tree after it, or its open
// reports a damaged file; never a tree that answers with other entries.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/crash.hpp"
#include "tests/index/mtree/mtree_support.hpp"

namespace {

using namespace mtest;

constexpr int kWidth = 16;  // C 16: 99 entries a node, so a few hundred keys split often

using Entries = std::vector<std::pair<std::string, int32_t>>;

std::string key_of(int k) {
  char text[kWidth + 1];
  std::snprintf(text, sizeof text, "k%05d", k);
  return text;
}

// Every entry of the file at path, sorted; false when the file does not
// open or fails its check.
bool read_index(const std::string &path, Entries &out) {
  const Desc d = chars(kWidth);
  const int32_t ch = mtopenC(d.data(), path.c_str(), 1);
  if (ch <= 0) return false;
  int32_t st = 0;
  mtcheck_(&ch, &st);
  out.clear();
  for (const Entry &e : scan_all(ch, 100'000)) out.emplace_back(e.text, e.record);
  mtclsC(ch);
  std::sort(out.begin(), out.end());
  return st == 0;
}

// One update of an index holding keys 1..old_keys (record k for key k).
struct Session {
  const char *name;
  int old_keys;
  std::function<void(int32_t ch)> change;  // on a channel open for update
  std::function<void(Entries &)> expect;   // the same change on the model
};

void add_range(int32_t ch, int from, int to) {
  for (int k = from; k <= to; ++k) mtaddC(ch, 0, key_of(k).c_str(), k);
}
void delete_range(int32_t ch, int from, int to) {
  for (int k = from; k <= to; ++k) mtdelC(ch, 0, key_of(k).c_str(), k);
}
void model_add(Entries &m, int from, int to) {
  for (int k = from; k <= to; ++k) m.emplace_back(key_of(k), k);
}
void model_delete(Entries &m, int from, int to) {
  m.erase(std::remove_if(m.begin(), m.end(),
                         [&](const auto &e) { return e.second >= from && e.second <= to; }),
          m.end());
}

class MtreeCrash : public Fixture {
 protected:
  // Writes the index of keys 1..n through a channel and closes it.
  void make_index(int n) {
    const Desc d = chars(kWidth);
    std::filesystem::remove(path());
    const int32_t ch = mtcreC(d.data(), path().c_str());
    ASSERT_GT(ch, 0);
    add_range(ch, 1, n);
    mtclsC(ch);
  }

  // Sweeps a write over an index of old_keys keys: after every stop the
  // file holds `before` or `after`, or does not open soundly; after the
  // whole write it holds `after` and nothing else lies beside it.
  void sweep(int old_keys, const std::function<bool()> &write, const Entries &before,
             const Entries &after) {
    qxtest::CrashSweep s;
    s.prepare = [&] {
      for (const auto &e : std::filesystem::directory_iterator(tmp.path()))
        std::filesystem::remove(e.path());
      make_index(old_keys);
    };
    s.write = write;
    int64_t old_seen = 0, new_seen = 0;
    s.check = [&](const qxtest::CrashRun &run) {
      Entries now;
      const bool sound = read_index(path(), now);
      if (run.completed) {
        ASSERT_TRUE(sound);
        EXPECT_EQ(now, after);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1)
            << "the copy beside the file is gone after the close";
        return;
      }
      if (!sound) return;  // reported: the open or the check says so
      EXPECT_TRUE(now == before || now == after)
          << "stop before step " << run.k << " of " << run.steps << ": " << now.size()
          << " entries";
      (now == before ? old_seen : new_seen) += 1;
    };
    const int64_t steps = qxtest::run_crash_sweep(s);
    EXPECT_GE(steps, 1);
    EXPECT_GT(old_seen, 0) << "stops before the rename leave the old tree";
  }
};

TEST_F(MtreeCrash, AnUpdateKilledAtAnyStepLeavesTheOldTreeOrTheNewOne) {
  const std::vector<Session> sessions = {
      {"adds that split leaves and the root", 300,
       [](int32_t ch) { add_range(ch, 301, 520); },
       [](Entries &m) { model_add(m, 301, 520); }},
      {"deletions that merge leaves and shrink the root", 300,
       [](int32_t ch) { delete_range(ch, 1, 260); },
       [](Entries &m) { model_delete(m, 1, 260); }},
      {"adds and deletions mixed", 300,
       [](int32_t ch) {
         delete_range(ch, 40, 140);
         add_range(ch, 600, 700);
         delete_range(ch, 650, 660);
       },
       [](Entries &m) {
         model_delete(m, 40, 140);
         model_add(m, 600, 700);
         model_delete(m, 650, 660);
       }},
      {"a one-node tree whose root alone changes", 40,
       [](int32_t ch) {
         add_range(ch, 41, 60);
         delete_range(ch, 1, 5);
       },
       [](Entries &m) {
         model_add(m, 41, 60);
         model_delete(m, 1, 5);
       }},
  };
  for (const Session &s : sessions) {
    SCOPED_TRACE(s.name);
    Entries before;
    model_add(before, 1, s.old_keys);
    std::sort(before.begin(), before.end());
    Entries after = before;
    s.expect(after);
    std::sort(after.begin(), after.end());
    const std::string file = path();
    sweep(
        s.old_keys,
        [&] {
          const Desc d = chars(kWidth);
          const int32_t ch = mtopenC(d.data(), file.c_str(), 2);
          if (ch <= 0) return false;
          s.change(ch);
          mtclsC(ch);
          return true;
        },
        before, after);
    if (HasFatalFailure()) return;
  }
}

TEST_F(MtreeCrash, ACreationOverAnOldFileLeavesTheOldFileUntilItsClose) {
  Entries before, after;
  model_add(before, 1, 150);
  std::sort(before.begin(), before.end());
  for (int k = 1; k <= 250; ++k) after.emplace_back(key_of(k), 1000 + k);
  std::sort(after.begin(), after.end());
  const std::string file = path();
  sweep(
      150,
      [&] {
        const Desc d = chars(kWidth);
        const int32_t ch = mtcreC(d.data(), file.c_str());
        if (ch <= 0) return false;
        for (int k = 1; k <= 250; ++k) mtaddC(ch, 0, key_of(k).c_str(), 1000 + k);
        mtclsC(ch);
        return true;
      },
      before, after);
}

TEST_F(MtreeCrash, ACompressionKilledAtAnyStepLeavesTheSameEntries) {
  Entries want;
  model_add(want, 1, 300);
  model_delete(want, 30, 200);
  std::sort(want.begin(), want.end());
  qxtest::CrashSweep s;
  s.prepare = [&] {
    for (const auto &e : std::filesystem::directory_iterator(tmp.path()))
      std::filesystem::remove(e.path());
    make_index(300);
    const Desc d = chars(kWidth);
    const int32_t ch = mtopenC(d.data(), path().c_str(), 2);
    delete_range(ch, 30, 200);  // merges leave dead nodes behind
    mtclsC(ch);
  };
  const std::string file = path();
  s.write = [&] { return mtcompressC(file.c_str()) == 0; };
  s.check = [&](const qxtest::CrashRun &run) {
    Entries now;
    ASSERT_TRUE(read_index(path(), now)) << "step " << run.k;
    EXPECT_EQ(now, want) << "step " << run.k;
  };
  EXPECT_GT(qxtest::run_crash_sweep(s), 2);
}

TEST_F(MtreeCrash, AnOpenForUpdateWithoutChangesWritesNothingBeside) {
  make_index(300);
  const qxtest::Bytes before = qxtest::read_bytes(path());
  const Desc d = chars(kWidth);
  const int32_t ch = mtopenC(d.data(), path().c_str(), 2);
  ASSERT_GT(ch, 0);
  EXPECT_EQ(mtseekC(ch, 0, key_of(7).c_str(), 1), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
  mtclsC(ch);
  EXPECT_EQ(qxtest::read_bytes(path()), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

}  // namespace
