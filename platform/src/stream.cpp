// The hand-over stream: records of 4-byte words that one side writes
// (swrite_) and another reads back in the same order (sread_), so that a
// state saved by one session can be restored by the next.
//
// State: the records written, in order, and the read position.  The stream
// lives in memory for the life of the process; start-up and shut-down of the
// layer leave it alone (a hand-over spans them); tests take it out, rewind
// it or give it to a fresh reader through testing_io.hpp.
//
// Statuses of sread_ are odd on failure, as its readers test.
#include <cstring>
#include <vector>

#include "fault.hpp"
#include "lifecycle.hpp"
#include "qxbase/dates.h"
#include "qxbase/lasting.hpp"
#include "qxbase/testing.hpp"

namespace qxb::stream {
namespace {

constexpr int32_t kPastEnd = 1;      // no record left
constexpr int32_t kWrongLength = 3;  // the record is not of the length asked for

struct State {
  std::vector<testing::StreamRecord> records;
  std::size_t next = 0;
};

State &st() {
  static State &s = qxb::lasting<State>();
  return s;
}

void reset() {
  st() = State{};
}
const bool registered = lifecycle::add("stream", nullptr, nullptr, &reset);

}  // namespace
}  // namespace qxb::stream

using qxb::stream::st;

extern "C" {

// swrite_(length, data): appends a record of length words copied from data
// (an empty record when length <= 0 or data is NULL).
void swrite_(const int32_t *length, const void *data) {
  qxb::testing::StreamRecord r;
  if (length != nullptr && *length > 0 && data != nullptr) {
    r.resize(static_cast<std::size_t>(*length));
    std::memcpy(r.data(), data, r.size() * sizeof(int32_t));
  }
  st().records.push_back(std::move(r));
}

// sread_(length, data, status): statuses in order: an injected failure;
// 1 no record left; 3 the next record's length is not length (the record is
// consumed, data untouched); 0 and the record in data.
void sread_(const int32_t *length, void *data, int32_t *status) {
  int32_t rc = 0;
  auto &s = st();
  if (auto f = qxb::fault::check("sread_")) {
    rc = *f;
  } else if (s.next >= s.records.size()) {
    rc = qxb::stream::kPastEnd;
  } else {
    const auto &r = s.records[s.next++];
    const int32_t want = length != nullptr && *length > 0 ? *length : 0;
    if (r.size() != static_cast<std::size_t>(want))
      rc = qxb::stream::kWrongLength;
    else if (!r.empty() && data != nullptr)
      std::memcpy(data, r.data(), r.size() * sizeof(int32_t));
  }
  if (status != nullptr) *status = rc;
}

}  // extern "C"

namespace qxb::testing {

const std::vector<StreamRecord> &stream_records() {
  return st().records;
}
void rewind_stream() {
  st().next = 0;
}
std::vector<StreamRecord> take_stream() {
  auto r = std::move(st().records);
  st() = stream::State{};
  return r;
}
void load_stream(std::vector<StreamRecord> records) {
  st().records = std::move(records);
  st().next = 0;
}

}  // namespace qxb::testing
