// Fuzz target: a generate file read back (gbfopen_, gbfread_ under a cap,
// bfbox_).  The first byte picks the file type (bit 0: point file) and the
// code argument (bit 1: "HARDLINE", else blank: each id is its code); the
// rest is the file's text, which is what a damaged or forged generate file
// controls.  Every status must be one of the readers' table, and every
// channel and text unit must be free afterwards.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "qxfeat/exchange.h"

namespace {

constexpr int kMostReads = 2000;    // far more than a small input holds
constexpr int32_t kPiece = 20'000;  // a line piece

bool allowed(int32_t st) {
  switch (st) {
    case 0: case -1: case -2: case -3: case -4: case -5: case -6: case -7: case -12: case -13:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  if (size < 1) return 0;
  const std::string path = qxfuzz::workdir() + "/input.gen";
  qxfuzz::write_file(path, std::string_view(reinterpret_cast<const char *>(data) + 1, size - 1));
  const int32_t type = (data[0] & 1) != 0 ? 2 : 1;
  const char *code = (data[0] & 2) != 0 ? "HARDLINE" : " ";
  static std::vector<double> xy(2 * kPiece + 4);
  static std::vector<float> z(kPiece + 2);
  const int32_t ch = gbfopenC(path.c_str(), type, code, 0);
  if (ch != 1) std::abort();
  int32_t st = 0;
  for (int k = 0; k < kMostReads && st != -1 && st != -6; ++k) {
    int32_t c = 0, n = 0;
    st = gbfreadC(ch, &c, xy.data(), z.data(), &n);
    if (!allowed(st) || n < 0 || n > kPiece) std::abort();
  }
  gbfclosC(ch);
  std::array<double, 4> box{};
  std::array<float, 2> zr{};
  int32_t count = 0;
  bfbox_(path.data(), &type, box.data(), zr.data(), &count, &st, path.size());
  if (!allowed(st)) std::abort();
  if (gbfopenC(path.c_str(), type, " ", 0) != 1) std::abort();  // every channel free again
  gbfclosC(1);
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
