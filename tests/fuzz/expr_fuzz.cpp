// Fuzz target: expression texts through tavtrn_, tavevl_ and tavcle_, on
// the table ROADS (one item of every type) held open for all inputs, or in
// no-table mode.  An input is a selector byte (bit 0: no-table mode), the
// text (length-prefixed), then the bytes of the record evaluated.  After
// the code is given back no translator slot may stay in use.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_tables.hpp"
#include "qxfeat/expr.h"

namespace {

constexpr int32_t kNoTable = -1;       // a channel outside 0..30
constexpr int kCodeWords = 2 * 80;     // a postfix code of 80 pairs
constexpr int kRecordRoom = 4096;      // the record evaluated

int32_t table_channel() {
  static const int32_t ch = [] {
    const std::string tavo = qxfuzz::workdir() + "/etavo";
    if (!qxfuzz::make_table(tavo, 0)) std::abort();
    const int32_t c = qxfuzz::open_table(tavo);
    if (c == 0) std::abort();
    qxfuzz::take_baseline();
    return c;
  }();
  return ch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  const int32_t table = table_channel();
  if (size < 1) return 0;
  const auto parts = qxfuzz::split({reinterpret_cast<const char *>(data) + 1, size - 1}, 2);
  const int32_t channel = (data[0] & 1) != 0 ? kNoTable : table;
  std::array<char, kRecordRoom> record;
  record.fill(' ');
  if (!parts[1].empty())
    std::memcpy(record.data(), parts[1].data(), std::min(parts[1].size(), record.size()));
  const int32_t kode = 2;
  int32_t reclen = tavinf_(&table, &kode);

  std::array<int32_t, kCodeWords> code{};
  int32_t type = 0, st = 0;
  tavtrn_(&channel, parts[0].data(), code.data(), &type, &st, parts[0].size());
  if (st == 0) {
    double value = 0.0;
    int32_t est = 0;
    tavevl_(code.data(), record.data(), &reclen, &value, &est);
    tavcle_(code.data());
  }
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
