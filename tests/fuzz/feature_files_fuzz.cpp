// Fuzz target: the feature-class files of a coverage opened by path (KFILE
// 3) and read record by record, for the ARC, PAL, ANN, LAB, CNT and LNK
// families.  The first byte of an input picks the family (its value modulo
// 6); the rest is the variable-record file, whose check words are repaired
// (qxfuzz::repair_vfile) unless the byte's top bit is set, so that most
// inputs reach the reads.  Every read is followed to the end of the file
// (or a failed read), then the handle is closed.
#include <array>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "qxfeat/featurefiles.h"

namespace {

using Open = void (*)(int32_t *, const char *, const int32_t *, const int32_t *, int32_t *,
                      size_t);
using Read = void (*)(const int32_t *, int32_t *, void *, int32_t *);
using Close = void (*)(const int32_t *);

struct Family {
  Open open;
  Read read;
  Close close;
};

void ann_open(int32_t *h, const char *path, const int32_t *iotype, const int32_t *kfile,
              int32_t *st, size_t len) {
  annopn_(h, path, "", iotype, kfile, st, len, 0);
}
void lnk_read(const int32_t *h, int32_t *recno, void *rec, int32_t *st) {
  lnkrd_(h, recno, static_cast<double *>(rec), st);
}

const std::array<Family, 6> kFamilies{{{arcopn_, arcrd_, arccls_},
                                       {palopn_, palrd_, palcls_},
                                       {ann_open, annrd_, anncls_},
                                       {labopn_, labrd_, labcls_},
                                       {cntopn_, cntrd_, cntcls_},
                                       {lnkopn_, lnk_read, lnkcls_}}};

constexpr int32_t kRead = 1;        // IOTYPE: read only
constexpr int32_t kByPath = 3;      // KFILE: the cover argument is a path
constexpr int kMostReads = 100000;  // records followed per input

// Room for the largest record of any family (a PAL block of 10,000 triples).
alignas(8) std::array<unsigned char, 1 << 20> record;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  if (size < 1) return 0;
  const Family &f = kFamilies[data[0] % kFamilies.size()];
  const std::string path = qxfuzz::workdir() + "/feature";
  std::string file(reinterpret_cast<const char *>(data) + 1, size - 1);
  if ((data[0] & 0x80) == 0) qxfuzz::repair_vfile(file);
  qxfuzz::write_file(path, file);
  int32_t handle = 0, status = 0;
  f.open(&handle, path.data(), &kRead, &kByPath, &status, path.size());
  if (status == 0) {
    for (int i = 0; i < kMostReads; ++i) {
      int32_t recno = 0, st = 0;
      f.read(&handle, &recno, record.data(), &st);
      if (st != 0) break;
    }
    f.close(&handle);
  }
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
