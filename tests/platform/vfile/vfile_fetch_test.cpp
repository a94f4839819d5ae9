// vrdw_ and vrdrw_: starting a record and reading its first words in one
// call gives what vrd3_ / vrdr3_ followed by vrdr4_ give, whatever the
// capacity, for records in the file and still in the append buffer; the
// record stays started, so vrdr4_ reads the rest; statuses and injected
// failures are those of the calls it stands for.
#include <cstring>
#include <random>

#include "qxbase/testing.hpp"
#include "support/qxtest.hpp"
#include "vfile_support.hpp"

namespace {

using vtest::Words;

class VFileFetchTest : public qxtest::Test {};

constexpr int32_t kUntouched = 0x55555555;  // buffer words a read must not reach

struct Fetch {
  int32_t status = 99;
  int32_t record = -9;
  int32_t length = -9;
  Words buffer;  // capacity + 2 words: what was read, then untouched words
};

// One vrdw_ (n == 0) or vrdrw_ (n != 0) with the given capacity.
Fetch fetch(int32_t ch, int32_t n, int32_t capacity) {
  Fetch f;
  f.buffer.assign(std::size_t(std::max(capacity, 0)) + 2, kUntouched);
  if (n == 0) {
    vrdw_(&ch, &f.record, f.buffer.data(), &capacity, &f.length, &f.status);
  } else {
    vrdrw_(&ch, &n, f.buffer.data(), &capacity, &f.length, &f.status);
    f.record = n;
  }
  return f;
}

// The same through the step-by-step calls.
Fetch by_steps(int32_t ch, int32_t n, int32_t capacity) {
  Fetch f;
  f.buffer.assign(std::size_t(std::max(capacity, 0)) + 2, kUntouched);
  if (n == 0) {
    vrd3_(&ch, &f.record, &f.length, &f.status);
  } else {
    vrdr3_(&ch, &n, &f.length, &f.status);
    f.record = n;
  }
  const int32_t count = std::min(f.length, capacity), first = 1;
  if (f.status == 0 && count > 0) vrdr4_(&ch, &first, &count, f.buffer.data(), &f.status);
  return f;
}

void expect_same(const Fetch &got, const Fetch &want) {
  EXPECT_EQ(got.status, want.status);
  if (want.status != 0 && want.status != -4) return;
  EXPECT_EQ(got.record, want.record);
  EXPECT_EQ(got.length, want.length);
  EXPECT_EQ(got.buffer, want.buffer);
}

TEST_F(VFileFetchTest, FetchesAgreeWithStartingAndReadingWordsOnRandomFiles) {
  std::mt19937 rng(21);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const std::string a = tmp / ("a" + std::to_string(round)), b = tmp / ("b" + std::to_string(round));
    int32_t ca = 0, cb = 0;
    ASSERT_EQ(vtest::create(a, ca), 0);
    ASSERT_EQ(vtest::create(b, cb), 0);
    // Records of 0..3000 words (some beyond the first window load), gaps
    // and deletions; the odd rounds read them still in the append buffer.
    for (int32_t n = 1; n <= 300; ++n) {
      if (rng() % 7 == 0) continue;
      Words w(rng() % 5 == 0 ? rng() % 3001 : rng() % 40);
      for (auto &x : w) x = int32_t(rng());
      vtest::put(ca, n, w);
      vtest::put(cb, n, w);
      if (rng() % 11 == 0) {
        int32_t st = 0;
        vdelr_(&ca, &n, &st);
        vdelr_(&cb, &n, &st);
      }
    }
    if (round % 2 == 0) {
      vtest::close(ca);
      vtest::close(cb);
      ASSERT_EQ(vtest::open(a, ca, 1), 0);
      ASSERT_EQ(vtest::open(b, cb, 1), 0);
    }
    for (int step = 0; step < 600; ++step) {
      const int32_t capacity = int32_t(rng() % 3) == 0 ? 0 : int32_t(rng() % 3100);
      const int32_t n = rng() % 3 == 0 ? 0 : int32_t(rng() % 305);  // 0: the next one
      SCOPED_TRACE(testing::Message() << "record " << n << " capacity " << capacity);
      expect_same(fetch(ca, n, capacity), by_steps(cb, n, capacity));
    }
    vtest::close(ca);
    vtest::close(cb);
  }
}

// One qxb_vfetch_next (n == 0) or qxb_vfetch_record, its outcome laid out
// as fetch() lays out the outputs of vrdw_ / vrdrw_.
Fetch value_fetch(int32_t ch, int32_t n, int32_t capacity) {
  Fetch f;
  f.buffer.assign(std::size_t(std::max(capacity, 0)) + 2, kUntouched);
  const qxb_vfetch_t r = n == 0 ? qxb_vfetch_next(ch, f.buffer.data(), capacity)
                                : qxb_vfetch_record(ch, n, f.buffer.data(), capacity);
  f.status = r.status;
  if (r.started != 0) {
    f.record = r.record;
    f.length = r.length;
  } else {
    EXPECT_EQ(r.record, 0);
    EXPECT_EQ(r.length, 0);
    if (n != 0) f.record = n;
  }
  if (n != 0) {
    EXPECT_EQ(f.record, n);
  }
  return f;
}

TEST_F(VFileFetchTest, FetchesAgreeWhicheverPathTheyTakeAlsoUnderInjectedFailures) {
  // Three copies of one file: vrdw_ / vrdrw_ read the first (the
  // reference); the same routines read the second while a failure of
  // another routine, never reached, is armed, which sends them through
  // their step-by-step path; qxb_vfetch_next / qxb_vfetch_record read the
  // third.  Every fifth step fails the start or the word read of all three
  // alike.
  std::mt19937 rng(2104);
  const std::string paths[3] = {tmp / "reference", tmp / "armed", tmp / "value"};
  int32_t ch[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(vtest::create(paths[i], ch[i]), 0);
  for (int32_t n = 1; n <= 200; ++n) {
    if (rng() % 6 == 0) continue;
    Words w(rng() % 4 == 0 ? rng() % 2500 : rng() % 30);
    for (auto &x : w) x = int32_t(rng());
    for (const int32_t c : ch) vtest::put(c, n, w);
  }
  for (int step = 0; step < 600; ++step) {
    const int32_t capacity = int32_t(rng() % 2600) - 2;  // a negative capacity now and then
    const int32_t n = rng() % 2 == 0 ? 0 : int32_t(rng() % 204) - 1;  // 0: the next one
    const int kind = step % 5 == 4 ? int(rng() % 2) : -1;
    const char *routine = kind == 0 ? (n == 0 ? "vrd3_" : "vrdr3_") : "vrdr4_";
    SCOPED_TRACE(testing::Message() << "record " << n << " capacity " << capacity << " failing "
                                    << (kind >= 0 ? routine : "nothing"));
    if (kind >= 0) qxb::testing::fail_call(routine, 1, -4, 1, "reference");
    const Fetch want = fetch(ch[0], n, capacity);
    qxb::testing::clear_faults();
    if (kind >= 0)
      qxb::testing::fail_call(routine, 1, -4, 1, "armed");
    else
      qxb::testing::fail_call("vopen_", 1, -4, 1, "no file has this name");
    const Fetch armed = fetch(ch[1], n, capacity);
    qxb::testing::clear_faults();
    if (kind >= 0) qxb::testing::fail_call(routine, 1, -4, 1, "value");
    const Fetch value = value_fetch(ch[2], n, capacity);
    qxb::testing::clear_faults();
    expect_same(armed, want);
    expect_same(value, want);
  }
  for (const int32_t c : ch) vtest::close(c);
}

// One qxb_vfetch_view_next, the words it points at laid out as fetch()
// lays out a buffer of the capacity (the scratch words a view leaves alone
// are not looked at).
Fetch view_fetch(int32_t ch, int32_t capacity, int &in_place) {
  Fetch f;
  f.buffer.assign(std::size_t(std::max(capacity, 0)) + 2, kUntouched);
  Words scratch(f.buffer.size(), kUntouched);
  const void *words = nullptr;
  const qxb_vfetch_t r = qxb_vfetch_view_next(ch, scratch.data(), capacity, &words);
  f.status = r.status;
  if (r.started == 0) {
    EXPECT_EQ(words, nullptr);
    return f;
  }
  f.record = r.record;
  f.length = r.length;
  EXPECT_NE(words, nullptr);
  if (words != scratch.data()) ++in_place;
  const int32_t count = std::min(r.length, capacity);
  if (r.status == 0 && count > 0)
    std::memcpy(f.buffer.data(), words, std::size_t(count) * 4);
  return f;
}

TEST_F(VFileFetchTest, ViewsAgreeWithCopiesWithWritesThroughASecondChannelBetween) {
  // A file written in order (its records lie in the leading run, so views
  // point into the read window) and a copy of it.  The view channel shares
  // its file with a writer channel that rewrites, deletes and appends
  // records between the reads; the copy gets the same changes through its
  // own channel and is read with vrdw_.  Every seventh read fails its
  // word read on both.
  std::mt19937 rng(2106);
  const std::string viewed = tmp / "viewed", copied = tmp / "copied";
  int32_t cv = 0, cc = 0;
  ASSERT_EQ(vtest::create(viewed, cv), 0);
  ASSERT_EQ(vtest::create(copied, cc), 0);
  const auto random_words = [&] {
    Words w(rng() % 5 == 0 ? rng() % 3000 : rng() % 40);
    for (auto &x : w) x = int32_t(rng());
    return w;
  };
  for (int32_t n = 1; n <= 400; ++n) {
    const Words w = random_words();
    vtest::put(cv, n, w);
    vtest::put(cc, n, w);
  }
  vtest::close(cv);
  vtest::close(cc);
  int32_t writer = 0;
  ASSERT_EQ(vtest::open(viewed, cv, 1), 0);
  ASSERT_EQ(vtest::open(viewed, writer, 2), 0);
  ASSERT_EQ(vtest::open(copied, cc, 2), 0);
  int in_place = 0;  // views that pointed where the words lie
  for (int step = 0; step < 900; ++step) {
    const int32_t capacity = rng() % 4 == 0 ? int32_t(rng() % 8) : int32_t(rng() % 3100);
    SCOPED_TRACE(testing::Message() << "step " << step << " capacity " << capacity);
    const bool fail = step % 7 == 6;
    if (fail) qxb::testing::fail_call("vrdr4_", 1, -4, 1, "viewed");
    const Fetch got = view_fetch(cv, capacity, in_place);
    qxb::testing::clear_faults();
    if (fail) qxb::testing::fail_call("vrdr4_", 1, -4, 1, "copied");
    const Fetch want = fetch(cc, 0, capacity);
    qxb::testing::clear_faults();
    expect_same(got, want);
    if (want.status == -1) {  // at the end: both start again
      vrewnd_(&cv);
      vrewnd_(&cc);
    }
    if (rng() % 5 == 0) {
      int32_t n = int32_t(rng() % 420) + 1, st = 0;
      if (rng() % 4 == 0) {
        vdelr_(&writer, &n, &st);
        vdelr_(&cc, &n, &st);
      } else {
        const Words w = random_words();
        vtest::put(writer, n, w);
        vtest::put(cc, n, w);
      }
    }
  }
  EXPECT_GT(in_place, 20) << "reads of the records still in the leading run are views";
  vtest::close(cv);
  vtest::close(writer);
  vtest::close(cc);
}

TEST_F(VFileFetchTest, ALongerRecordStaysStartedForTheRestOfItsWords) {
  const std::string path = tmp / "long";
  int32_t ch = 0;
  ASSERT_EQ(vtest::create(path, ch), 0);
  vtest::append(ch, {1, 2, 3, 4, 5});
  vtest::append(ch, {6});
  const Fetch f = fetch(ch, 0, 2);
  ASSERT_EQ(f.status, 0);
  EXPECT_EQ(f.record, 1);
  EXPECT_EQ(f.length, 5);
  EXPECT_EQ(f.buffer, (Words{1, 2, kUntouched, kUntouched}));
  Words rest(3);
  const int32_t first = 3, count = 3;
  int32_t st = 99;
  vrdr4_(&ch, &first, &count, rest.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rest, (Words{3, 4, 5}));
  EXPECT_EQ(fetch(ch, 0, 8).record, 2) << "the read position moved on";
  EXPECT_EQ(fetch(ch, 0, 8).status, -1);
  vtest::close(ch);
}

TEST_F(VFileFetchTest, StatusesAreThoseOfTheCallsAFetchStandsFor) {
  const std::string path = tmp / "statuses";
  int32_t ch = 0;
  ASSERT_EQ(vtest::create(path, ch), 0);
  vtest::append(ch, {1});
  vtest::put(ch, 3, {3});
  const int32_t unknown = ch + 17;
  EXPECT_EQ(fetch(unknown, 0, 4).status, -3);
  EXPECT_EQ(fetch(unknown, 1, 4).status, -3);
  EXPECT_EQ(fetch(ch, 0, -1).status, -3) << "a negative capacity";
  EXPECT_EQ(fetch(ch, 1, -1).status, -3);
  EXPECT_EQ(fetch(ch, -2, 4).status, -3) << "n below 1";
  EXPECT_EQ(fetch(ch, 2, 4).status, -2) << "no entry";
  EXPECT_EQ(fetch(ch, 4, 4).status, -1) << "past the highest record";
  int32_t n = 1, capacity = 1, length = 0, st = 99;
  vrdrw_(&ch, &n, nullptr, &capacity, &length, &st);
  EXPECT_EQ(st, -4) << "no buffer for the words";
  vtest::close(ch);
}

TEST_F(VFileFetchTest, AnInjectedFailureOfTheWordReadStillStartsTheRecord) {
  const std::string path = tmp / "faults";
  int32_t ch = 0;
  ASSERT_EQ(vtest::create(path, ch), 0);
  vtest::append(ch, {1, 2});
  vtest::append(ch, {3});
  qxb::testing::fail_call("vrdr4_", 1, -4);
  const Fetch failed = fetch(ch, 0, 8);
  EXPECT_EQ(failed.status, -4);
  EXPECT_EQ(failed.record, 1);
  EXPECT_EQ(failed.length, 2);
  EXPECT_EQ(failed.buffer[0], kUntouched);
  const Fetch next = fetch(ch, 0, 8);
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(next.record, 2);
  qxb::testing::fail_call("vrd3_", 1, -3);
  EXPECT_EQ(fetch(ch, 0, 8).status, -3);
  qxb::testing::clear_faults();
  vtest::close(ch);
}

}  // namespace
