// The directory and item records on disk: every field at its offset, numbers
// in the file's byte order, the caller's copy native after a write, and the
// writer's stamps in every directory record written.
#include <unistd.h>

#include <ctime>

#include "qxbase/testing.hpp"
#include "storage_fixture.hpp"
#include "tabledb/storage_routines.hpp"

namespace storage_test {
namespace {

// Checks the byte layout of the 380-byte directory record and the 144-byte item record. Records go
// out through iwtdir_ and iwtitm_, and the raw file bytes are then decoded by small helpers that
// share no code with the routines under test; the file order reported by the test library steers
// those helpers. Later tests read records back through irddir_ and irditm_ and compare whole
// structures, which shows that the caller's copy is still native after a write and carries the
// same stamps as the file.
bool big_files() {
  return qxb::testing::file_order() == qxb::testing::FileOrder::big;
}

// The int16 / int32 stored at an offset, read in the file's byte order.
int32_t stored16(const std::vector<unsigned char> &b, std::size_t at) {
  // In a big-endian file the bytes 01 02 give 0x0102; a little-endian file holds the same number
  // as 02 01.
  const unsigned v = big_files() ? (b[at] << 8) | b[at + 1] : (b[at + 1] << 8) | b[at];
  // The cast brings back the sign: stored 0xFFFE becomes -2, not 65534.
  return static_cast<int16_t>(v);
}
int64_t stored32(const std::vector<unsigned char> &b, std::size_t at) {
  uint32_t v = 0;
  // Builds the value from its lowest byte up. For the big-endian bytes 01 02 03 04, i = 0 takes
  // the last byte, 04, and i = 3 takes 01 shifted by 24, giving 0x01020304.
  for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + (big_files() ? 3 - i : i)]) << (8 * i);
  return static_cast<int32_t>(v);
}
std::string stored_text(const std::vector<unsigned char> &b, std::size_t at, std::size_t n) {
  return std::string(b.begin() + at, b.begin() + at + n);
}

class RecordLayoutTest : public StorageTest {};

TEST_F(RecordLayoutTest, DirectoryRecordFieldsLieAtTheirOffsetsInTheFileOrder) {
  DirRec r = table_rec("ROADS.PAT", "VEK0011");
  // The bytes within each of these numbers differ, so a value written in the wrong order, here
  // 0x0201, cannot pass.
  r.item_count = 0x0102;
  r.record_len = 0x0304;
  r.record_count = 0x01020304;
  r.file_kind = 3;
  r.zero72 = -2;
  std::memcpy(r.external_mark, "XX", 2);
  std::memcpy(r.marker, "VARDOMEX", 8);
  r.reserved80[0] = 0xAB;
  // Index 237 is byte 80 + 237 = 317, right before the marker at 318, and reserved348[31] below is
  // byte 379, the last of the record. A field of the wrong size anywhere between would shift one
  // of them.
  r.reserved80[237] = 0xCD;
  r.reserved326[1] = 0xEF;
  r.reserved348[31] = 0x77;

  const std::string path = tavo() + "/vek.dir";
  write_dir_file(path, {free_rec(), r});
  const auto bytes = file_bytes(path);
  ASSERT_EQ(bytes.size(), 2u * 380);
  // Record n starts at (n - 1) * 380, so record 2 takes bytes 380 to 759; the free record in front
  // makes that offset matter.
  const std::vector<unsigned char> b(bytes.begin() + 380, bytes.end());

  EXPECT_EQ(stored_text(b, 0, 32), "ROADS.PAT" + std::string(23, ' '));
  EXPECT_EQ(stored_text(b, 32, 8), "VEK0011 ");
  EXPECT_EQ(stored16(b, 40), 0x0102);
  EXPECT_EQ(stored16(b, 42), 0x0304);
  EXPECT_EQ(stored_text(b, 44, 16), std::string(16, ' '));
  EXPECT_EQ(stored16(b, 60), 132);
  EXPECT_EQ(stored16(b, 62), 0);
  EXPECT_EQ(stored32(b, 64), 0x01020304);
  EXPECT_EQ(stored16(b, 68), 0);
  EXPECT_EQ(stored16(b, 70), 3);
  EXPECT_EQ(stored16(b, 72), -2);
  EXPECT_EQ(stored_text(b, 78, 2), "XX");
  EXPECT_EQ(b[80], 0xAB);
  EXPECT_EQ(b[317], 0xCD);
  EXPECT_EQ(stored_text(b, 318, 8), "VARDOMEX");
  EXPECT_EQ(b[327], 0xEF);
  EXPECT_EQ(stored32(b, 332), 0);
  EXPECT_EQ(stored32(b, 336), 0);
  // The test never sets the process id; the write itself puts it into both fields.
  EXPECT_EQ(stored32(b, 340), getpid());
  EXPECT_EQ(stored32(b, 344), getpid());
  EXPECT_EQ(b[379], 0x77);
  // The free record before it.
  EXPECT_EQ(stored16(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 380), 62), 1);
}

TEST_F(RecordLayoutTest, ItemRecordFieldsAndCarriedValuesLieAtTheirOffsets) {
  ItmRec r = qxf::tav::blank_itmrec();
  qxb::put_field(r.name, sizeof r.name, "AREA");
  qxb::put_field(r.alternate, sizeof r.alternate, "A");
  r.width = 8;
  r.start = 0x0105;
  r.output_width = 18;
  r.decimals = 5;
  r.type = qxf::tav::kTypeFloat;
  r.ordinal = 1;
  // Six different values, because they land at scattered offsets, the fourth even ahead of the
  // first; equal values would hide a swap.
  qxf::tav::set_carried(r, {11, 12, 13, 14, 15, 16});

  const std::string path = tavo() + "/VEK0000.NIT";
  int32_t unit = 0, st = 0, one = 1;
  icreat_(&unit, path.data(), &qxf::tav::kItmRecLen, &st, path.size());
  ASSERT_EQ(st, 0);
  iwtitm_(&unit, &r, &qxf::tav::kItmRecLen, &one, &st);
  ASSERT_EQ(st, 0);
  iclose_(&unit);

  const auto b = file_bytes(path);
  ASSERT_EQ(b.size(), 144u);
  EXPECT_EQ(stored_text(b, 0, 16), "AREA" + std::string(12, ' '));
  EXPECT_EQ(stored16(b, 16), 8);
  EXPECT_EQ(stored16(b, 20), 0x0105);
  EXPECT_EQ(stored16(b, 24), -1);
  EXPECT_EQ(stored16(b, 26), 18);
  EXPECT_EQ(stored16(b, 28), 5);
  EXPECT_EQ(stored16(b, 30), 6);
  // Carried values 1..6 at 22, 32, 34, 18, 36, 38.
  EXPECT_EQ(stored16(b, 22), 11);
  EXPECT_EQ(stored16(b, 32), 12);
  EXPECT_EQ(stored16(b, 34), 13);
  EXPECT_EQ(stored16(b, 18), 14);
  EXPECT_EQ(stored16(b, 36), 15);
  EXPECT_EQ(stored16(b, 38), 16);
  EXPECT_EQ(stored16(b, 40), -1);
  EXPECT_EQ(stored_text(b, 42, 16), "A" + std::string(15, ' '));
  for (std::size_t at : {58u, 73u, 78u, 109u, 118u, 143u}) EXPECT_EQ(b[at], 0) << at;
  for (std::size_t at : {74u, 76u, 110u, 112u, 116u}) EXPECT_EQ(stored16(b, at), -1) << at;
  EXPECT_EQ(stored16(b, 114), 1);
}

TEST_F(RecordLayoutTest, WritesLeaveTheCallersRecordNativeAndReadsGiveItBack) {
  const std::string dpath = tavo() + "/vek.dir";
  DirRec d = table_rec("T", "VEK0000");
  d.record_count = 123456;
  d.item_count = 7;
  write_dir_file(dpath, {d});
  // write_dir_file wrote from a copy; write this one directly as well.
  int32_t unit = 0, st = 0, one = 1, two = 2;
  // The variable two is the access value here and a record number in the later reads and writes.
  iopen_(&unit, dpath.data(), &qxf::tav::kDirRecLen, &two, &st, dpath.size());
  ASSERT_EQ(st, 0);
  iwtdir_(&unit, &d, &qxf::tav::kDirRecLen, &one, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(d.record_count, 123456);
  EXPECT_EQ(d.item_count, 7);
  DirRec back;
  irddir_(&unit, &back, &qxf::tav::kDirRecLen, &one, &st);
  ASSERT_EQ(st, 0);
  // Even the stamps compare equal, since the write put them into d as well as into the file.
  EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);

  // A read past the end fails and converts nothing.
  DirRec untouched = back;
  // The file has one record, so record 2 is past its end. Converting the buffer after the failed
  // read would swap its numbers wherever the file order is not the machine's.
  irddir_(&unit, &untouched, &qxf::tav::kDirRecLen, &two, &st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(std::memcmp(&untouched, &back, sizeof back), 0);
  iclose_(&unit);

  ItmRec it = qxf::tav::blank_itmrec();
  it.width = 4;
  it.start = 300;
  it.type = 5;
  const std::string ipath = tavo() + "/VEK0000.NIT";
  icreat_(&unit, ipath.data(), &qxf::tav::kItmRecLen, &st, ipath.size());
  // Record 2 is written to a new file that has no record 1, so the writer must accept a gap and
  // the reader must find the record under the same number.
  iwtitm_(&unit, &it, &qxf::tav::kItmRecLen, &two, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(it.start, 300);
  ItmRec iback;
  irditm_(&unit, &iback, &qxf::tav::kItmRecLen, &two, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(std::memcmp(&iback, &it, sizeof it), 0);
  iclose_(&unit);
}

TEST_F(RecordLayoutTest, EveryDirectoryWriteRenewsTheWritersStamps) {
  DirRec d = table_rec("T", "VEK0000");
  // These stale values make a stamp that the write fails to renew visible.
  d.write_time = 1;
  d.zero332 = 99;
  d.zero336 = 99;
  d.writer_pid = d.writer_pid2 = 4;
  // With the clock moved on by 100000 seconds, a stamp taken straight from the system time would
  // miss the expected value by far more than the tolerance of 5, which only covers time passing
  // between the write and the check.
  qxb::testing::set_clock_offset(100000);
  const std::string path = tavo() + "/vek.dir";
  int32_t unit = 0, st = 0, one = 1;
  icreat_(&unit, path.data(), &qxf::tav::kDirRecLen, &st, path.size());
  iwtdir_(&unit, &d, &qxf::tav::kDirRecLen, &one, &st);
  iclose_(&unit);
  ASSERT_EQ(st, 0);

  const int64_t expected = static_cast<int64_t>(std::time(nullptr)) + 100000;
  EXPECT_NEAR(d.write_time, expected, 5);
  EXPECT_EQ(d.zero332, 0);
  EXPECT_EQ(d.zero336, 0);
  EXPECT_EQ(d.writer_pid, getpid());
  EXPECT_EQ(d.writer_pid2, getpid());
  const auto b = file_bytes(path);
  EXPECT_EQ(stored32(b, 328), d.write_time);
}

}  // namespace
}  // namespace storage_test
