// The node cache under the MTREE channels: whatever its bound, a session
// gives the same answers and the same file as with the full cache; changed
// nodes it writes out early go to the copy beside the file, never into the
// file before the close; each channel sees only the nodes of its own open
// of its own file; a node a caller wrote is checked when it is read back.
#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "index/mtcache.hpp"
#include "support/crash.hpp"
#include "tests/index/mtree/mtree_support.hpp"

namespace {

using namespace mtest;
namespace cache = qxf::mt::cache;

// The cache bound for one scope.
struct Bound {
  explicit Bound(int32_t nodes) { cache::set_bound(nodes); }
  ~Bound() { cache::set_bound(cache::kCacheNodes); }
};

// (key, record) as a scan delivers it; numbers for B items, texts for C.
using Item = std::pair<std::pair<double, std::string>, int32_t>;
using Model = std::multiset<Item>;

std::vector<Item> scanned(int32_t ch) {
  std::vector<Item> out;
  for (const Entry &e : scan_all(ch)) out.push_back({{e.number, e.text}, e.record});
  return out;
}
std::vector<Item> listed(const Model &m) {
  return {m.begin(), m.end()};
}

// The record of the entry mtnextC delivers next on channel ch.
int32_t next_record(int32_t ch) {
  double v = 0;
  char text[320];
  int32_t r = 0;
  mtnextC(ch, &v, text, &r);
  return r;
}

std::string text_key(int k) {
  char t[16];
  std::snprintf(t, sizeof t, "k%04d", k);
  return t;
}

class MtreeCache : public Fixture {
 protected:
  // A session of insertions, then (after a close and an open for update)
  // deletions and more insertions, checked against a model by scans after
  // every batch and against the bound after every change; the file's bytes
  // after the last close.
  qxtest::Bytes session(const Desc &d, int32_t bound) {
    const bool text = is_text(d);
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> distinct(0, 399);
    std::uniform_int_distribution<int32_t> record(1, 5000);
    Model model;
    const auto add = [&](int32_t ch) {
      const int k = distinct(rng);
      const int32_t r = record(rng);
      const Item item{{text ? 0.0 : k - 200.0, text ? text_key(k) : ""}, r};
      EXPECT_EQ(mtadd2C(ch, item.first.first, item.first.second.c_str(), r), 1);
      model.insert(item);
    };
    const auto remove = [&](int32_t ch) {
      auto it = model.begin();
      std::advance(it, std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(rng));
      EXPECT_EQ(mtdelC(ch, it->first.first, it->first.second.c_str(), it->second), 1);
      model.erase(it);
    };
    const auto within_bound = [&] { return cache::held() <= bound; };

    int32_t ch = mtcreC(d.data(), path().c_str());
    EXPECT_GT(ch, 0);
    for (int batch = 0; batch < 6; ++batch) {
      for (int i = 0; i < 300; ++i) {
        add(ch);
        EXPECT_TRUE(within_bound());
      }
      EXPECT_EQ(scanned(ch), listed(model)) << "batch " << batch;
    }
    mtclsC(ch);
    const qxtest::Bytes built = qxtest::read_bytes(path());

    ch = mtopenC(d.data(), path().c_str(), 2);
    EXPECT_GT(ch, 0);
    for (int batch = 0; batch < 6; ++batch) {
      for (int i = 0; i < 250; ++i) {
        remove(ch);
        if (i % 3 == 0) add(ch);
        EXPECT_TRUE(within_bound());
      }
      EXPECT_EQ(scanned(ch), listed(model)) << "batch " << batch << " of the update";
      EXPECT_EQ(qxtest::read_bytes(path()), built)
          << "nodes written out early went beside the file, not into it";
    }
    int32_t st = 9;
    mtcheck_(&ch, &st);
    EXPECT_EQ(st, 0);
    mtclsC(ch);
    EXPECT_EQ(cache::held(), 0) << "a close gives its nodes back";
    ch = mtopenC(d.data(), path().c_str(), 1);
    EXPECT_EQ(scanned(ch), listed(model)) << "after the close";
    mtclsC(ch);
    return qxtest::read_bytes(path());
  }
};

TEST_F(MtreeCache, EveryBoundGivesTheSameAnswersAndTheSameFile) {
  for (const Desc &d : {b4(), chars(16)}) {
    SCOPED_TRACE(d[2] == 2 ? "C16" : "B4");
    const qxtest::Bytes full = session(d, cache::kCacheNodes);
    ASSERT_FALSE(HasFailure());
    for (int32_t bound : {1, 2, 5, 40}) {
      SCOPED_TRACE("bound " + std::to_string(bound));
      Bound b(bound);
      EXPECT_EQ(session(d, bound), full);
      if (HasFailure()) return;
    }
  }
}

TEST_F(MtreeCache, AnUpdateKilledAfterEarlyWritesLeavesTheOldTree) {
  // Keys 2, 4, ..., 800, then the odd keys below 400 added and the even
  // keys below 300 deleted: every leaf changes, and with room for three
  // nodes the cache writes changed nodes out long before the close.
  const Desc d = chars(16);
  const auto item = [](int k) { return Item{{0.0, text_key(k)}, k}; };
  std::vector<Item> before, after;
  for (int k = 2; k <= 800; k += 2) before.push_back(item(k));
  for (int k = 1; k <= 800; ++k)
    if ((k % 2 == 1 && k < 400) || (k % 2 == 0 && k >= 300)) after.push_back(item(k));
  const std::string file = path();
  const auto session = [&] {
    const int32_t ch = mtopenC(d.data(), file.c_str(), 2);
    if (ch <= 0) return false;
    for (int k = 1; k < 400; k += 2) mtaddC(ch, 0, text_key(k).c_str(), k);
    for (int k = 2; k < 300; k += 2) mtdelC(ch, 0, text_key(k).c_str(), k);
    mtclsC(ch);
    return true;
  };
  qxtest::CrashSweep s;
  s.prepare = [&] {
    for (const auto &e : std::filesystem::directory_iterator(tmp.path()))
      std::filesystem::remove(e.path());
    const int32_t ch = mtcreC(d.data(), file.c_str());
    for (int k = 2; k <= 800; k += 2) mtaddC(ch, 0, text_key(k).c_str(), k);
    mtclsC(ch);
  };
  int64_t old_seen = 0;
  s.write = session;
  s.check = [&](const qxtest::CrashRun &run) {
    const int32_t ch = mtopenC(d.data(), file.c_str(), 1);
    ASSERT_GT(ch, 0) << "step " << run.k;
    const std::vector<Item> now = scanned(ch);
    mtclsC(ch);
    if (run.completed) {
      EXPECT_EQ(now, after);
      return;
    }
    EXPECT_TRUE(now == before || now == after) << "stop before step " << run.k;
    old_seen += now == before ? 1 : 0;
  };
  const int64_t steps_full = qxtest::run_crash_sweep(s);
  Bound b(3);
  old_seen = 0;
  EXPECT_GT(qxtest::run_crash_sweep(s), steps_full) << "changed nodes written out early";
  EXPECT_GT(old_seen, 0);
}

TEST_F(MtreeCache, EachChannelSeesItsOwnOpenOfItsOwnFile) {
  const Desc d = chars(16);
  const std::string one = path("one.mt"), two = path("two.mt");
  const auto make = [&](const std::string &file, int from, int to) {
    const int32_t ch = mtcreC(d.data(), file.c_str());
    for (int k = from; k <= to; ++k) mtaddC(ch, 0, text_key(k).c_str(), k);
    mtclsC(ch);
  };
  const auto items = [](int from, int to) {
    std::vector<Item> v;
    for (int k = from; k <= to; ++k) v.push_back({{0.0, text_key(k)}, k});
    return v;
  };
  make(one, 1, 600);
  make(two, 1001, 1600);

  // Two files, scans interleaved entry by entry; with room for one node
  // each channel's current leaf, read in place, stays its own.
  for (int32_t bound : {cache::kCacheNodes, 1}) {
    SCOPED_TRACE("bound " + std::to_string(bound));
    Bound room(bound);
    const int32_t a = mtopenC(d.data(), one.c_str(), 1), b = mtopenC(d.data(), two.c_str(), 1);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    mttopC(a);
    mttopC(b);
    for (int k = 1; k <= 600; ++k) {
      const int32_t ra = next_record(a), rb = next_record(b);
      ASSERT_EQ(ra, k);
      ASSERT_EQ(rb, 1000 + k);
    }
    EXPECT_LE(cache::held(), std::max(bound, 2)) << "beyond the bound only pinned nodes";
    mtclsC(a);
    mtclsC(b);
  }
  // A leaf a read-only channel reads in place stays its own while another
  // channel's reads need room: the first leaf is read again from the cache,
  // then the other file is scanned whole in room for four nodes.
  const int32_t a = mtopenC(d.data(), one.c_str(), 1), b = mtopenC(d.data(), two.c_str(), 1);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  {
    Bound room(4);  // the two roots and two leaves of a
    EXPECT_EQ(mtseekC(a, 0, text_key(1).c_str(), 1), 1);
    EXPECT_EQ(mtseekC(a, 0, text_key(500).c_str(), 1), 1);
    EXPECT_EQ(mtseekC(a, 0, text_key(1).c_str(), 1), 1);
    EXPECT_EQ(scanned(b), items(1001, 1600));
    for (int k = 1; k <= 90; ++k) ASSERT_EQ(next_record(a), k);
  }
  mtclsC(b);

  // A second channel updates the first file while the first reads it: the
  // reader keeps the tree it opened, the update's close publishes the new
  // one, and an open after it (on the same channel number) sees that.
  const int32_t w = mtopenC(d.data(), one.c_str(), 2);
  ASSERT_GT(w, 0);
  for (int k = 601; k <= 900; ++k) mtaddC(w, 0, text_key(k).c_str(), k);
  for (int k = 1; k <= 300; ++k) mtdelC(w, 0, text_key(k).c_str(), k);
  EXPECT_EQ(scanned(a), items(1, 600)) << "while the update is open";
  mtclsC(w);
  EXPECT_EQ(scanned(a), items(1, 600)) << "after the update's close";
  EXPECT_EQ(mtseekC(a, 0, text_key(5).c_str(), 1), 1);
  mtclsC(a);
  const int32_t again = mtopenC(d.data(), one.c_str(), 1);
  EXPECT_EQ(again, a);
  EXPECT_EQ(scanned(again), items(301, 900));
  EXPECT_EQ(mtseekC(again, 0, text_key(5).c_str(), 1), 0);

  // Two channels on one file keep their own positions.
  const int32_t c = mtopenC(d.data(), one.c_str(), 1);
  ASSERT_GT(c, 0);
  EXPECT_EQ(mtseekC(again, 0, text_key(400).c_str(), 1), 1);
  EXPECT_EQ(mtseekC(c, 0, text_key(700).c_str(), 1), 1);
  for (int i = 0; i < 150; ++i) {
    const int32_t r1 = next_record(again), r2 = next_record(c);
    ASSERT_EQ(r1, 400 + i);
    ASSERT_EQ(r2, 700 + i);
  }
  mtclsC(c);
  mtclsC(again);

  // A file made anew under the name: the next open reads only it.
  make(one, 2001, 2100);
  const int32_t fresh = mtopenC(d.data(), one.c_str(), 1);
  EXPECT_EQ(scanned(fresh), items(2001, 2100));
  mtclsC(fresh);
  EXPECT_EQ(cache::held(), 0);
}

TEST_F(MtreeCache, ANodeACallerWroteIsCheckedWhenReadBack) {
  const Desc d = b4();
  const int32_t ch = mtcreC(d.data(), path().c_str());
  for (int k = 1; k <= 300; ++k) mtaddC(ch, k, "", k);  // leaves 1 and 2 under root 3
  std::vector<unsigned char> node(2048);
  int32_t st = 9;
  const int32_t two = 2;
  mtread_(&ch, &two, node.data(), &st);
  ASSERT_EQ(st, 0);
  const std::vector<unsigned char> sound = node;

  struct Row {
    const char *name;
    int word;
    int32_t value;
  } rows[] = {{"n above max", 1, capacity_of(4) + 1},
              {"n below 0", 1, -1},
              {"a right brother beyond the file", 0, 9}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    node = sound;
    std::memcpy(node.data() + 4 * row.word, &row.value, 4);
    mtwrit_(&ch, &two, node.data(), &st);
    ASSERT_EQ(st, 0);
    mtread_(&ch, &two, node.data(), &st);
    EXPECT_EQ(st, -4) << "rejected as a read from the file rejects it";
  }
  node = sound;
  mtwrit_(&ch, &two, node.data(), &st);
  mtread_(&ch, &two, node.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(node, sound);
  mtclsC(ch);
}

}  // namespace
