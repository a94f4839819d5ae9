// Fuzz target: the hand-over stream read back by the library's receivers,
// the precision state (crcv_), the TQP environment (tqprcv_), the relate
// environment with the DBI records behind it (relrcv_) and the DBI records
// alone (rdbrcv_).  An input is one byte naming the receivers that run, in
// that order (bit 0 crcv_, 1 tqprcv_, 2 relrcv_, 3 rdbrcv_), then the
// stream's records, each a 16-bit word count (little end first, at most
// kMostWords) and its words; a record cut short by the end of the input
// holds the words there are.
//
// Every input starts from the state of start-up, handed back through the
// same receivers from a stream the senders wrote once at the start.  Besides
// what every target checks: whatever a receiver kept, sending it and
// receiving it again changes nothing (the stream the senders write next is
// the one they wrote before).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz_support.hpp"
#include "qxfeat/dbi.h"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"

namespace {

using Stream = std::vector<qxb::testing::StreamRecord>;

constexpr std::size_t kMostWords = 1 << 14;

Stream send_all() {
  qxb::testing::take_stream();
  csnd_();
  tqpsnd_();
  relsnd_();
  return qxb::testing::take_stream();
}

void receive_all(Stream s) {
  qxb::testing::load_stream(std::move(s));
  crcv_();
  tqprcv_();
  relrcv_();
  qxb::testing::take_stream();
}

const Stream &start_state() {
  static const Stream s = [] {
    Stream x = send_all();
    qxb::testing::clear_messages();
    qxfuzz::take_baseline();
    return x;
  }();
  return s;
}

Stream parse(const uint8_t *data, size_t size) {
  Stream s;
  std::size_t at = 0;
  while (at + 2 <= size) {
    std::size_t words = std::min<std::size_t>(data[at] | (data[at + 1] << 8), kMostWords);
    at += 2;
    words = std::min(words, (size - at) / 4);
    qxb::testing::StreamRecord r(words);
    if (words > 0) std::memcpy(r.data(), data + at, words * 4);
    at += words * 4;
    s.push_back(std::move(r));
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  const Stream &clean = start_state();
  if (size < 1) return 0;
  receive_all(clean);

  qxb::testing::load_stream(parse(data + 1, size - 1));
  if (data[0] & 1) crcv_();
  if (data[0] & 2) tqprcv_();
  if (data[0] & 4) relrcv_();
  if (data[0] & 8) rdbrcv_();

  const Stream kept = send_all();
  receive_all(kept);
  if (send_all() != kept) {
    std::fprintf(stderr, "fuzz: a state received, sent and received again changed\n");
    std::abort();
  }
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
