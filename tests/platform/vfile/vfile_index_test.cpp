// The record index of a variable-record file against a map of records.  A
// log written in number order is indexed as one run, without a slot per
// record; these cases write such logs and then break them every way (a gap,
// rewrites shorter and longer, deletions inside and at the end, numbers at
// the 4,096-number borders of the index pages, appends after reopening), in
// files of variable and of fixed record length.  Every number is read by
// number and in sequence, and the counts and the file's space are checked,
// while written, after reopening and after the compaction at close.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "qxbase/testing_files.hpp"
#include "support/qxtest.hpp"
#include "vfile_support.hpp"

namespace {

namespace fs = std::filesystem;
using vtest::Words;

constexpr int32_t kFixed = 3;         // words of a record in the fixed-length cases
constexpr int64_t kHeaderBytes = 192;  // the file header before the first frame
constexpr int64_t kFrameBytes = 12;    // a frame's number, length and check word

// One step of a case.  kAppend appends `count` records; kPut rewrites (or
// writes) records from..to with `len` words (-1: the case's usual length);
// kErase deletes records from..to; kReopen closes and opens the file again.
struct Step {
  enum Kind { kAppend, kPut, kErase, kReopen } kind;
  int32_t from = 0, to = 0;
  int32_t len = -1;
  int32_t count = 0;
};

Step append(int32_t count) { return {Step::kAppend, 0, 0, -1, count}; }
Step put(int32_t from, int32_t to = 0, int32_t len = -1) { return {Step::kPut, from, to ? to : from, len, 0}; }
Step erase(int32_t from, int32_t to = 0) { return {Step::kErase, from, to ? to : from, -1, 0}; }
Step reopen() { return {Step::kReopen}; }

struct Case {
  const char *name;
  std::vector<Step> steps;
};

const std::vector<Case> &cases() {
  static const std::vector<Case> all = {
      {"only a run across page borders, extended after reopening",
       {append(9000), reopen(), append(200), reopen()}},
      {"a gap ends the run and is filled later",
       {append(100), put(150), append(5), reopen(), put(101), append(3), reopen()}},
      {"rewrites shorter and longer inside the run",
       {append(5000), put(4096, 0, 0), put(10, 0, 40), put(4097, 0, 1), reopen(), append(10), put(5005, 0, 2),
        reopen()}},
      {"deletions inside and at the end of the run",
       {append(5000), erase(4097), erase(5000), erase(4999), append(3), reopen(), erase(1), erase(5001), reopen(),
        append(2)}},
      {"numbers at page borders",
       {append(8193), erase(4096), put(4095, 0, 2), put(8192, 0, 7), erase(8193), reopen(), erase(4094, 4097),
        put(4096), reopen(), append(1)}},
      {"a rewrite of the first record takes the whole run into the pages",
       {append(3000), put(1, 0, 4), reopen(), append(1), put(3001, 0, 0)}},
      {"a run compacted at close is a run again",
       {append(2000), put(1, 2000), put(7), reopen(), append(10), erase(2010), put(1000, 0, 5), reopen()}},
      {"an empty file, reopened, then written in order",
       {reopen(), append(50), reopen(), erase(50), reopen(), append(1)}},
      {"rewrites of the last record and a record past it",
       {append(300), put(300, 0, 8), put(302), put(301), reopen(), append(4), reopen()}},
  };
  return all;
}

class VFileIndexTest : public qxtest::Test, public ::testing::WithParamInterface<bool> {
 protected:
  bool fixed() const { return GetParam(); }
  std::string path() { return tmp / "index.vkx"; }

  int32_t usual_length(int32_t n) const { return fixed() ? kFixed : n % 5 * 3; }

  // Words that differ from record to record and from write to write, so
  // that a stale frame reads differently from the newest one.
  Words words(int32_t n, int32_t len) {
    Words w(static_cast<std::size_t>(len));
    ++version_;
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = n * 7919 + version_ * 31 + static_cast<int32_t>(i);
    return w;
  }

  int32_t highest() const { return model_.empty() ? 0 : model_.rbegin()->first; }
  int64_t live_bytes() const {
    int64_t b = 0;
    for (const auto &[n, w] : model_) b += kFrameBytes + 4 * static_cast<int64_t>(w.size());
    return b;
  }

  void write(int32_t n, int32_t len) {
    const Words w = words(n, fixed() ? kFixed : len);
    vtest::put(ch_, n, w);
    model_[n] = w;
    log_bytes_ += kFrameBytes + 4 * static_cast<int64_t>(w.size());
  }

  void apply(const Step &s) {
    switch (s.kind) {
      case Step::kAppend:
        for (int32_t k = 0; k < s.count; ++k) {
          const int32_t n = highest() + 1;
          const Words w = words(n, usual_length(n));
          ASSERT_EQ(vtest::append(ch_, w), n);
          model_[n] = w;
          log_bytes_ += kFrameBytes + 4 * static_cast<int64_t>(w.size());
        }
        break;
      case Step::kPut:
        for (int32_t n = s.from; n <= s.to; ++n) write(n, s.len < 0 ? usual_length(n) : s.len);
        break;
      case Step::kErase:
        for (int32_t n = s.from; n <= s.to; ++n) {
          int32_t st = 9;
          vdelr_(&ch_, &n, &st);
          ASSERT_EQ(st, model_.count(n) ? 0 : n > highest() ? -1 : -2) << "delete " << n;
          if (st == 0) log_bytes_ += kFrameBytes;
          model_.erase(n);
        }
        break;
      case Step::kReopen:
        vtest::close(ch_);
        if (log_bytes_ - live_bytes() > live_bytes()) log_bytes_ = live_bytes();  // compacted at close
        ASSERT_EQ(vtest::open(path(), ch_), 0);
        EXPECT_EQ(fs::file_size(path()), static_cast<uintmax_t>(kHeaderBytes + log_bytes_));
        break;
    }
  }

  // Counts, space, every number by number and every record in sequence.
  void check() {
    ASSERT_EQ(vtest::count(ch_), highest());
    ASSERT_EQ(vtest::next(ch_), highest() + 1);
    int64_t words = 0;
    for (const auto &[n, w] : model_) words += static_cast<int64_t>(w.size());
    ASSERT_EQ(vtest::size(ch_), words);
    qxb::testing::VFileSpace space;
    ASSERT_TRUE(qxb::testing::vfile_space(ch_, space));
    ASSERT_EQ(space.live_bytes, live_bytes());
    ASSERT_EQ(space.dead_bytes, log_bytes_ - live_bytes());

    const int32_t capacity = 64;
    std::vector<int32_t> buf(capacity);
    for (int32_t n = 1; n <= highest() + 1; ++n) {
      int32_t len = -7, st = 9;
      vrdrw_(&ch_, &n, buf.data(), &capacity, &len, &st);
      const auto it = model_.find(n);
      if (it == model_.end()) {
        ASSERT_EQ(st, n > highest() ? -1 : -2) << n;
        continue;
      }
      ASSERT_EQ(st, 0) << n;
      ASSERT_EQ(len, static_cast<int32_t>(it->second.size())) << n;
      ASSERT_EQ(Words(buf.begin(), buf.begin() + len), it->second) << n;
    }
    vrewnd_(&ch_);
    for (const auto &[n, w] : model_) {
      int32_t record = -7, len = -7, st = 9;
      vrdw_(&ch_, &record, buf.data(), &capacity, &len, &st);
      ASSERT_EQ(st, 0) << "after " << n - 1;
      ASSERT_EQ(record, n);
      ASSERT_EQ(Words(buf.begin(), buf.begin() + len), w) << n;
    }
    int32_t record = -7, len = -7, st = 9;
    vrdw_(&ch_, &record, buf.data(), &capacity, &len, &st);
    ASSERT_EQ(st, -1);
  }

  // The bytes of a file of `records` records of `len_words` words written
  // in order (of that fixed length in the fixed-length cases).
  std::string run_file_bytes(int32_t len_words, int32_t records) {
    int32_t ch = 0;
    EXPECT_EQ(vtest::create(path(), ch, 0, fixed() ? len_words : 0), 0);
    for (int32_t n = 1; n <= records; ++n) vtest::append(ch, Words(static_cast<std::size_t>(len_words), n));
    vtest::close(ch);
    std::ifstream in(path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The status of an open (for reading) of a file of these bytes.
  int32_t open_status(const std::string &bytes) {
    const std::string other = tmp / "other.vkx";
    std::ofstream(other, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    int32_t ch = 0;
    const int32_t st = vtest::open(other, ch, 1);
    if (st == 0) vtest::close(ch);
    return st;
  }

  int32_t ch_ = 0;
  std::map<int32_t, Words> model_;
  int64_t log_bytes_ = 0;  // frame bytes in the log
  int32_t version_ = 0;
};

TEST_P(VFileIndexTest, LogsWrittenInOrderAndThenChangedAgreeWithAMapOfRecords) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    model_.clear();
    log_bytes_ = 0;
    ASSERT_EQ(vtest::create(path(), ch_, 0, fixed() ? kFixed : 0), 0);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      apply(c.steps[i]);
      if (HasFatalFailure()) return;
      check();
      if (HasFatalFailure()) return;
    }
    vtest::close(ch_);
  }
}

// A long log in order, over several reads of the open's scan: damage to a
// frame head anywhere along it (the first, those at the 64 KiB to 1 MiB
// marks of the log where a read may end, one in the middle, the last)
// still fails the open.
TEST_P(VFileIndexTest, DamageToAFrameHeadAnywhereInALongRunFailsTheOpen) {
  // 60-byte frames, about 1.2 MB: 256 KiB of log ends 4 bytes into a
  // frame head, so heads run over the ends of the open's reads.
  const int32_t len_words = 12, records = 20000;
  const std::string bytes = run_file_bytes(len_words, records);
  const int64_t frame = kFrameBytes + 4 * len_words;
  ASSERT_EQ(static_cast<int64_t>(bytes.size()), kHeaderBytes + records * frame);
  ASSERT_EQ(open_status(bytes), 0);
  std::vector<int32_t> damage = {1, records / 2, records};
  for (int64_t mark = 64 << 10; mark <= 1 << 20; mark *= 2) {
    const auto n = static_cast<int32_t>(mark / frame) + 1;  // the frame that holds the mark
    damage.insert(damage.end(), {n, n + 1});
  }
  for (const int32_t n : damage) {
    for (int field = 0; field < 3; ++field) {  // number, length, check word
      std::string b = bytes;
      b[static_cast<std::size_t>(kHeaderBytes + (n - 1) * frame + 4 * field + 1)] ^= 0x10;
      EXPECT_EQ(open_status(b), -4) << "record " << n << " field " << field;
    }
  }
}

// A header whose committed end falls inside a frame of the run (its check
// word mended, so that only the frames tell) fails the open: the frame runs
// past the committed log.
TEST_P(VFileIndexTest, ACommittedEndInsideAFrameOfTheRunFailsTheOpen) {
  const int32_t len_words = 5, records = 1000;
  const std::string bytes = run_file_bytes(len_words, records);
  const int64_t frame = kFrameBytes + 4 * len_words;
  // Sets the committed end (bytes 32..39) and the header's check word
  // (FNV-1a of the 192 header bytes, bytes 44..47 counted as zero).
  auto open_with_end = [&](int64_t end) {
    std::string b = bytes;
    for (int i = 0; i < 8; ++i) b[static_cast<std::size_t>(32 + i)] = static_cast<char>(end >> (8 * i));
    uint32_t x = 2166136261u;
    for (int i = 0; i < kHeaderBytes; ++i)
      x = (x ^ ((i >= 44 && i < 48) ? 0u : static_cast<unsigned char>(b[static_cast<std::size_t>(i)]))) * 16777619u;
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(44 + i)] = static_cast<char>(x >> (8 * i));
    return open_status(b);
  };
  const int64_t end = kHeaderBytes + records * frame;
  ASSERT_EQ(open_with_end(end), 0);
  for (const int64_t at : {end - 4, end - frame + 12, kHeaderBytes + 500 * frame - 8})
    EXPECT_EQ(open_with_end(at), -4) << "end " << at;
}

class VFileRunMemoryTest : public qxtest::Test {};

// A variable-length run of short records followed by one long record
// (about 64 MB): the open must not take the short records as the measure
// of the whole log and set aside room for millions of frame ends.  It runs
// in a child process under an address-space limit of 16 MiB above what the
// process holds.
TEST_F(VFileRunMemoryTest, ShortRecordsBeforeALongOneCostTheOpenLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
  const std::string path = tmp / "long.vkx";
  {
    int32_t ch = 0;
    ASSERT_EQ(vtest::create(path, ch), 0);
    for (int32_t n = 1; n <= 1000; ++n) vtest::append(ch, {});
    vtest::append(ch, Words(16u << 20, 9));
    vtest::close(ch);
  }
  const int status = vtest::under_memory_limit(rlim_t(16) << 20, [&] {
    int32_t ch = 0;
    if (vtest::open(path, ch, 1) != 0) return 3;
    if (vtest::count(ch) != 1001) return 4;
    vtest::close(ch);
    return 0;
  });
  ASSERT_NE(status, -1) << "the open under the limit died";
  EXPECT_EQ(status, 0);
#endif
}

INSTANTIATE_TEST_SUITE_P(Lengths, VFileIndexTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? std::string("FixedLength") : std::string("VariableLength");
                         });

}  // namespace
