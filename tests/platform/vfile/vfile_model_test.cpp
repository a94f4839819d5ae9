// Random operations on a variable-record file against a plain map of
// records; the first difference fails the test.  It crosses the append
// buffer, the read window, compaction at close and reopening.
#include <map>
#include <random>

#include "support/qxtest.hpp"
#include "vfile_support.hpp"

namespace {

using vtest::Words;

// A seeded random walk applies each chosen operation to one channel and to a std::map, then
// compares the status, number or words that the operation gave. After each of the 4,000 steps the
// count and the total of words are compared too, so a wrong side effect shows at the step that
// caused it. The variable position copies the channel's own read position: successful reads move
// it, while rewinding and reopening set it back to 0.
class VFileModelTest : public qxtest::Test {};

TEST_F(VFileModelTest, RandomOperationsAgreeWithAMapOfRecords) {
  const std::string path = tmp / "model.vkx";
  std::mt19937 rng(4242);
  std::map<int32_t, Words> model;
  int32_t position = 0;  // the record read last
  int32_t ch = 0;
  ASSERT_EQ(vtest::create(path, ch), 0);
  auto highest = [&] { return model.empty() ? 0 : model.rbegin()->first; };
  auto record = [&](int32_t len) {
    Words w(static_cast<std::size_t>(len));
    for (auto &x : w) x = static_cast<int32_t>(rng());
    return w;
  };
  auto length = [&] {
    const uint32_t r = rng() % 100;
    // Out of 100 draws about 5 give an empty record, 93 give 0 to 39 words and 2 give 70,000 to
    // 369,999 words.
    return static_cast<int32_t>(r < 5 ? 0 : r < 98 ? rng() % 40 : 70000 + rng() % 300000);
  };
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    const uint32_t op = rng() % 100;
    if (op < 25) {
      const Words w = record(length());
      const int32_t n = vtest::append(ch, w);
      ASSERT_EQ(n, highest() + 1);
      model[n] = w;
    } else if (op < 45) {
      const auto n = static_cast<int32_t>(1 + rng() % 300);
      const Words w = record(length());
      vtest::put(ch, n, w);
      model[n] = w;
    } else if (op < 52) {
      const auto n = static_cast<int32_t>(1 + rng() % 320);
      int32_t st = 9;
      vdelr_(&ch, &n, &st);
      // The highest number is tested first: after deleting the last record its number is past the
      // end (-1), not a gap (-2).
      const int32_t expected = n > highest() ? -1 : model.count(n) ? 0 : -2;
      ASSERT_EQ(st, expected) << "delete " << n;
      model.erase(n);
    } else if (op < 72) {
      const auto n = static_cast<int32_t>(1 + rng() % 320);
      const vtest::Read r = vtest::read(ch, n);
      if (n > highest()) {
        ASSERT_EQ(r.status, -1) << n;
      } else if (!model.count(n)) {
        ASSERT_EQ(r.status, -2) << n;
      } else {
        ASSERT_EQ(r.status, 0) << n;
        ASSERT_EQ(r.words, model[n]) << n;
        position = n;
      }
    } else if (op < 90) {
      // The next record is the first number above position, even if the record at position has
      // since been deleted: with records 3 and 8 left and position 5, it is 8.
      auto it = model.upper_bound(position);
      int32_t n = 0, len = 0, st = 9;
      vrd3_(&ch, &n, &len, &st);
      if (it == model.end()) {
        ASSERT_NE(st, 0);
      } else {
        ASSERT_EQ(st, 0);
        ASSERT_EQ(n, it->first);
        ASSERT_EQ(len, static_cast<int32_t>(it->second.size()));
        Words w(static_cast<std::size_t>(len));
        const int32_t first = 1;
        vrdr4_(&ch, &first, &len, w.data(), &st);
        ASSERT_EQ(st, 0);
        ASSERT_EQ(w, it->second);
        position = n;
      }
    } else if (op < 93) {
      vrewnd_(&ch);
      position = 0;
    } else if (op < 96) {
      vflush_(&ch);
    } else {
      vtest::close(ch);
      ASSERT_EQ(vtest::open(path, ch), 0);
      position = 0;
    }
    ASSERT_EQ(vtest::count(ch), highest());
    int64_t words = 0;
    for (const auto &[n, w] : model) words += static_cast<int64_t>(w.size());
    ASSERT_EQ(vtest::size(ch), words);
  }
  vtest::close(ch);
}

}  // namespace
