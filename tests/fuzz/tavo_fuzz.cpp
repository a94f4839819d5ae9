// Fuzz target: the TAVO directory, items and data files of a table, through
// tavopn_ and the record reads.  An input is the directory file and the
// items file (each length-prefixed), then the data file; they replace the
// files of the table ROADS that the library made in the work folder, and
// the table is opened read-only and every record read.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_tables.hpp"

namespace {

constexpr int32_t kMostRecords = 2000;  // records read per input
constexpr int kRecordRoom = 8192;       // a record of at most 4096 bytes, and slack

const qxfuzz::TableFiles &files() {
  static const qxfuzz::TableFiles f = [] {
    const std::string tavo = qxfuzz::workdir() + "/tavo";
    if (!qxfuzz::make_table(tavo, 1)) std::abort();
    qxfuzz::take_baseline();
    return qxfuzz::table_files(tavo);
  }();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  const qxfuzz::TableFiles &f = files();
  const auto parts = qxfuzz::split({reinterpret_cast<const char *>(data), size}, 3);
  qxfuzz::write_file(f.dir, parts[0]);
  qxfuzz::write_file(f.items, parts[1]);
  qxfuzz::write_file(f.data, parts[2]);
  resettavo83_();
  int32_t count = 0;
  int32_t channel = qxfuzz::open_table(qxfuzz::workdir() + "/tavo", &count);
  if (channel > 0) {
    std::vector<char> record(kRecordRoom);
    for (int32_t n = 1; n <= std::min(count, kMostRecords); ++n) {
      int32_t st = 0;
      tavget_(&channel, &n, record.data(), &st);
    }
    for (int32_t kode = 1; kode <= 16; ++kode) tavinf_(&channel, &kode);
    tavcls_(&channel);
  }
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
