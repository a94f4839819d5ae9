// Fuzz target: the line dialogues of the DBMS transfers, fed lines the user
// might type.  An input is a selector byte (the column mapping rdbpm1_,
// the item mapping rdbpm2_ or the statement dialogue rdbpm5_, and the
// maximum of rdbpm1_) and then the lines, split at line ends; the yes/no
// questions read their answers from the same lines.  Every array the
// dialogue is given is followed by guard bytes that must stay untouched,
// and the count and status must be what the routine promises.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "qxbase/testing_io.hpp"
#include "qxfeat/dbi.h"

namespace {

constexpr std::size_t kGuard = 8;
const std::string kGuardBytes(kGuard, '@');

std::string with_guard(std::size_t n, char fill = ' ') { return std::string(n, fill) + kGuardBytes; }
bool intact(const std::string &s) { return s.compare(s.size() - kGuard, kGuard, kGuardBytes) == 0; }

void check(bool ok) {
  if (!ok) std::abort();
}

std::string padded(const std::vector<std::string> &names, std::size_t width) {
  std::string out;
  for (const std::string &n : names) out += (n + std::string(width, ' ')).substr(0, width);
  return out;
}

void column_mapping(int32_t maximum) {
  std::string items = with_guard(16 * maximum), columns = with_guard(32 * maximum),
              types = with_guard(32 * maximum), options = with_guard(320 * maximum);
  const std::string list = padded({"ELEV", "NAME", "NA,ME"}, 16);
  const int32_t listed = 3;
  int32_t count = -1, st = 99;
  rdbpm1_(items.data(), columns.data(), types.data(), options.data(), &count, &maximum,
          list.data(), &listed, &st, 16, 32, 32, 320, 16);
  check(st == 0 || st == -1);
  check(count >= 0 && count <= maximum);
  check(intact(items) && intact(columns) && intact(types) && intact(options));
}

void item_mapping() {
  const std::string columns = padded({"elev", "Code", "name"}, 32);
  std::string items = padded({"ELEV", "CODE", "NAME"}, 16) + kGuardBytes;
  std::string options = with_guard(3 * 128);
  std::vector<int32_t> descs = {1, 8, 6, 3, 12, 2, 4, 5, -1, 4, 3, 20, 2, -1, 20, -77};
  const int32_t count = 3;
  int32_t st = 99;
  rdbpm2_(columns.data(), items.data(), descs.data(), options.data(), &count, &st, 32, 16, 128);
  check(st == 0 || st == -1);
  check(intact(items) && intact(options) && descs.back() == -77);
}

void statement() {
  std::string text = with_guard(4096, '?');
  int32_t st = 99;
  rdbpm5_(text.data(), &st, 4096);
  check(st == 0 || st == -1);
  check(intact(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  if (size < 1) return 0;
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 1; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  qxb::testing::set_input_lines(lines);
  switch (data[0] % 3) {
    case 0:
      column_mapping(1 + (data[0] / 3) % 4);
      break;
    case 1:
      item_mapping();
      break;
    default:
      statement();
      break;
  }
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
