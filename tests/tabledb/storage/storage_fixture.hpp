// Shared fixture of the storage tests: a workspace in the temporary
// directory, the style cache and the work-table counter reset, and helpers
// that write directory files and read fields back.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/testing.hpp"
#include "qxfeat/tabledb.h"
#include "support/fields.hpp"
#include "support/qxtest.hpp"
#include "tabledb/records.hpp"
#include "tabledb/tabnames.hpp"
#include "tabledb/storage_routines.hpp"

namespace storage_test {

namespace fs = std::filesystem;
using qxf::tav::DirRec;
using qxf::tav::ItmRec;

using qxtest::Field;
using qxtest::text;
using Path = Field<255>;
using Name = Field<32>;
using Owner = Field<8>;

// A directory record in use for a table.
inline DirRec table_rec(std::string_view name, std::string_view internal) {
  DirRec r = qxf::tav::blank_dirrec();
  qxb::put_field(r.name, sizeof r.name, name);
  qxb::put_field(r.internal_name, sizeof r.internal_name, internal);
  return r;
}

inline DirRec free_rec(std::string_view name = "") {
  DirRec r = table_rec(name, "");
  r.free_flag = 1;
  return r;
}

// Writes a whole directory file (created afresh) through iwtdir_.
inline void write_dir_file(const std::string &path, std::vector<DirRec> recs) {
  int32_t unit = 0, st = 0;
  icreat_(&unit, path.data(), &qxf::tav::kDirRecLen, &st, path.size());
  ASSERT_EQ(st, 0) << path;
  for (int32_t i = 0; i < static_cast<int32_t>(recs.size()); ++i) {
    const int32_t n = i + 1;
    iwtdir_(&unit, &recs[i], &qxf::tav::kDirRecLen, &n, &st);
    ASSERT_EQ(st, 0);
  }
  iclose_(&unit);
}

// Writes one fixed-record file of one record of the given length.
inline void write_fixed(const std::string &path, int32_t len, const void *record) {
  int32_t unit = 0, st = 0, one = 1;
  icreat_(&unit, path.data(), &len, &st, path.size());
  ASSERT_EQ(st, 0) << path;
  iwrite_(&unit, record, &len, &one, &st);
  ASSERT_EQ(st, 0);
  iclose_(&unit);
}

// The 80-byte external-path record holding a stored path.
inline void write_path_record(const std::string &path, std::string_view stored) {
  char rec[qxf::tav::kExtPathRecLen];
  qxb::put_field(rec, sizeof rec, stored);
  write_fixed(path, qxf::tav::kExtPathRecLen, rec);
}

inline std::vector<unsigned char> file_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void touch(const std::string &path) {
  std::ofstream(path) << "";
}

class StorageTest : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    resettavo83_();
    qxf::tav::reset_temp_counter();
    qxb::testing::set_default_83(false);
    fs::create_directories(ws());
    fs::create_directories(tavo());
  }
  std::string ws() const { return tmp / "ws"; }
  std::string tavo() const { return ws() + "/tavo"; }

  // The messages logged, as "TAG: text".
  static std::vector<std::string> logged() { return qxb::testing::message_texts(); }
};

}  // namespace storage_test
