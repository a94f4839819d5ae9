// Fuzz target: the mask read back from the MSK file of a coverage
// (mskrd_), then marked, tested and measured with boxes from the input.
// The first byte picks the form of the rest:
//   0: the file's bytes as they are (a variable-record file or anything);
//   else: a variable-record file made from the input: its type word (4
//     bytes), its 12-word user header (48 bytes), a record count (1 byte,
//     at most 4), each record a 16-bit word count and its words (what the
//     input lacks reads as zero), then boxes of four doubles.
// The header's counts, cell size and extent and the records' lengths and
// type words all come from the input, which is what a damaged or forged
// MSK file controls.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "qxbase/field.hpp"
#include "qxbase/names.h"
#include "qxbase/vfile.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"

namespace {

constexpr int32_t kCode = 21;        // the class MSK
constexpr int32_t kHeaderWords = 12;
constexpr int kMostRecords = 4;
constexpr int kMostBoxes = 16;

const std::string &cover() {
  static const std::string c = [] {
    const std::string p = qxfuzz::workdir() + "/cover";
    qxfuzz::fs::create_directories(p);
    return p;
  }();
  return c;
}

std::string mask_path() {
  char p[255];
  aname_(cover().data(), p, &kCode, cover().size(), sizeof p);
  return std::string(qxb::trim_field(p, sizeof p));
}

// Takes n bytes from the front of in (zeros past its end).
void take(std::string_view &in, void *out, std::size_t n) {
  if (n == 0) return;
  std::memset(out, 0, n);
  const std::size_t k = std::min(n, in.size());
  std::memcpy(out, in.data(), k);
  in.remove_prefix(k);
}

void make_file(const std::string &path, std::string_view &in) {
  int32_t type = 0;
  take(in, &type, sizeof type);
  int32_t header[kHeaderWords];
  take(in, header, sizeof header);
  uint8_t records = 0;
  take(in, &records, 1);
  int32_t unit = 0, st = 0;
  const int32_t access = 2, keep = 1, constant = 2, fixed = 0;
  vcreat_(&unit, path.data(), &type, &access, &keep, &constant, &fixed, &st, path.size());
  if (st != 0) return;
  vheadw_(&unit, header, &kHeaderWords);
  for (int r = 0; r < std::min<int>(records, kMostRecords); ++r) {
    uint16_t words = 0;
    take(in, &words, sizeof words);
    std::vector<int32_t> w(words);
    take(in, w.data(), w.size() * 4);
    const int32_t n = words;
    int32_t recno = 0;
    vwrite_(&unit, &recno, w.data(), &n);
  }
  vclose_(&unit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  if (size < 1) return 0;
  std::string_view in(reinterpret_cast<const char *>(data) + 1, size - 1);
  const std::string path = mask_path();
  if (data[0] == 0) {
    qxfuzz::write_file(path, in);
    in = {};
  } else {
    make_file(path, in);
  }
  int32_t status = 0;
  mskrd_(cover().data(), &kCode, &status, cover().size());
  if (status != 0 && status != -1) std::abort();
  const int32_t one = 1, two = 2;
  if (static_cast<int64_t>(valmski_(&one)) * valmski_(&two) > 262144) std::abort();
  for (int i = 0; i < kMostBoxes && in.size() >= 32; ++i) {
    double box[4];
    take(in, box, sizeof box);
    int32_t r[4] = {0, 0, 0, 0}, result = 0;
    mskxyc_(box, &r[0], &r[1], &r[2], &r[3]);
    for (int k = 0; k < 4; ++k) {
      const int32_t n = k % 2 == 0 ? valmski_(&two) : valmski_(&one);
      if (r[k] < 1 || r[k] > n) std::abort();
    }
    if (i % 2 == 0)
      mskadd_(box);
    else
      mskad2_(box);
    msktst_(box, &result);
    mskts2_(box, &result);  // fatal without layer 2: the call just ends
  }
  double box[4], area = 0;
  mskbxx_(box);
  msksiz_(&area);
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
