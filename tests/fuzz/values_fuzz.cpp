// Fuzz target: item values through tavdec_, tavfmt_ and tavenc_.  An input
// is an item descriptor (five int32, first 20 bytes), then the record
// bytes: the value is decoded from the record, its output format made, and
// the value decoded encoded back into the record.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.hpp"
#include "qxfeat/tabledb.h"

namespace {

constexpr std::size_t kDescriptorBytes = 5 * sizeof(int32_t);
constexpr int kValueChars = 320;   // an item value's text
constexpr int kFormatChars = 80;   // an output format text
constexpr std::size_t kMostRecord = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  if (size < kDescriptorBytes) return 0;
  int32_t desc[5];
  std::memcpy(desc, data, kDescriptorBytes);
  const std::size_t n = std::min(size - kDescriptorBytes, kMostRecord);
  std::vector<char> record(data + kDescriptorBytes, data + kDescriptorBytes + n);
  int32_t reclen = static_cast<int32_t>(record.size());
  record.resize(record.size() + 1);  // a record of length 0 still has an address

  double number = 0.0;
  std::array<char, kValueChars> text;
  text.fill(' ');
  int32_t st = 0;
  tavdec_(record.data(), &reclen, desc, &number, text.data(), &st, text.size());
  std::array<char, kFormatChars> format;
  int32_t fst = 0;
  tavfmt_(desc, format.data(), &fst, format.size());
  if (st == 0) {
    int32_t est = 0;
    tavenc_(desc, &number, text.data(), &reclen, record.data(), &est, text.size());
  }
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
