// The hand-over stream: records read back in order by a fresh reader, odd
// statuses past the end and on a length that does not match.
#include <array>
#include <vector>

#include "qxbase/dates.h"
#include "qxbase/startup.h"
#include "support/qxtest.hpp"

namespace {

namespace qt = qxb::testing;

void put(std::vector<int32_t> words) {
  const int32_t n = static_cast<int32_t>(words.size());
  swrite_(&n, words.data());
}

int32_t get(int32_t n, std::vector<int32_t> &out) {
  out.assign(static_cast<std::size_t>(n > 0 ? n : 0), -99);
  int32_t status = -1;
  sread_(&n, out.data(), &status);
  return status;
}

class StreamTest : public qxtest::Test {};

TEST_F(StreamTest, AFreshReaderGetsTheRecordsInTheOrderWritten) {
  put({1});  // the precision state as three one-word records
  put({2});
  put({3});
  put({10, 20, 30, 40});
  auto saved = qt::take_stream();
  qt::reset_all();  // another session
  qt::load_stream(std::move(saved));

  std::vector<int32_t> w;
  for (int32_t expected : {1, 2, 3}) {
    ASSERT_EQ(get(1, w), 0);
    EXPECT_EQ(w[0], expected);
  }
  ASSERT_EQ(get(4, w), 0);
  EXPECT_EQ(w, (std::vector<int32_t>{10, 20, 30, 40}));
  const int32_t past = get(1, w);
  EXPECT_EQ(past % 2, 1);  // odd: failure
  EXPECT_EQ(w[0], -99);
}

TEST_F(StreamTest, ALengthThatDoesNotMatchIsAFailureAndLeavesTheBufferAlone) {
  put({5, 6});
  put({7});
  std::vector<int32_t> w;
  EXPECT_EQ(get(1, w) % 2, 1);
  EXPECT_EQ(w[0], -99);
  ASSERT_EQ(get(1, w), 0);  // the mismatched record was consumed
  EXPECT_EQ(w[0], 7);
}

TEST_F(StreamTest, RewindReadsAgainFromTheFirstRecord) {
  put({42});
  std::vector<int32_t> w;
  ASSERT_EQ(get(1, w), 0);
  EXPECT_NE(get(1, w) % 2, 0);
  qt::rewind_stream();
  ASSERT_EQ(get(1, w), 0);
  EXPECT_EQ(w[0], 42);
  EXPECT_EQ(qt::stream_records().size(), 1u);
}

TEST_F(StreamTest, InjectedReadFailureIsReported) {
  put({1});
  qt::fail_call("sread_", 1, 1);
  std::vector<int32_t> w;
  EXPECT_EQ(get(1, w), 1);
  EXPECT_EQ(get(1, w), 0);
}

TEST_F(StreamTest, AHandOverSpansShutDownAndTheNextStartUp) {
  ASSERT_NE(baseinitC(), 0);
  put({9});
  ASSERT_NE(baseendC(), 0);
  ASSERT_NE(baseinitC(), 0);
  std::vector<int32_t> w;
  ASSERT_EQ(get(1, w), 0);
  EXPECT_EQ(w[0], 9);
  baseendC();
}

}  // namespace
