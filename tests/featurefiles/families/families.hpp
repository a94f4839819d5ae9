// Shared fixture of the feature-class family tests: coverages of a chosen
// precision in a temporary workspace, records built and taken apart, and the
// raw words of a stored record in native order.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qxbase/byteorder.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/testing.hpp"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "support/qxtest.hpp"

namespace famtest {

namespace fs = std::filesystem;

inline constexpr int32_t kRead = 1;
inline constexpr int32_t kReadWrite = 2;
inline constexpr int32_t kKeep = 1;

class FamilyTest : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    arcbd_();
    labbd_();
    cntbd_();
    lnkbd_();
  }

  // A coverage directory in the workspace; precision 1 or 2 gives it the
  // TIC file that marks it, 0 none.
  std::string coverage(const std::string &name, int precision) {
    const std::string dir = tmp / name;
    fs::create_directories(dir);
    if (precision != 0) {
      char path[QXB_PATH_BUFFER];
      EXPECT_EQ(anameC(dir.c_str(), path, precision == 2 ? 1003 : 3), 0);
      std::ofstream(path).put('\0');
    }
    return dir;
  }

  // The path of a coverage file of a file code.
  static std::string path_of(const std::string &cover, int32_t code) {
    char path[QXB_PATH_BUFFER];
    EXPECT_EQ(anameC(cover.c_str(), path, code), 0);
    return path;
  }

  static bool exists(const std::string &path) { return fs::exists(path); }

  // The messages logged with the given tag.
  static std::vector<qxb::testing::Message> messages_tagged(const std::string &tag) {
    std::vector<qxb::testing::Message> out;
    for (const auto &m : qxb::testing::messages())
      if (m.tag == tag) out.push_back(m);
    return out;
  }
};

// A record in memory as 8-byte-aligned storage, with word access.
class Record {
 public:
  explicit Record(std::size_t words = 0) : storage_((words + 1) / 2 + 1, 0.0) {}
  void *data() { return storage_.data(); }
  const void *data() const { return storage_.data(); }
  int32_t word(std::size_t i) const {
    int32_t v;
    std::memcpy(&v, bytes() + 4 * i, 4);
    return v;
  }
  void set_word(std::size_t i, int32_t v) { std::memcpy(bytes() + 4 * i, &v, 4); }
  // The 8-byte float at word offset w.
  double real(std::size_t w) const {
    double v;
    std::memcpy(&v, bytes() + 4 * w, 8);
    return v;
  }
  void set_real(std::size_t w, double v) { std::memcpy(bytes() + 4 * w, &v, 8); }
  std::vector<unsigned char> bytes_of(std::size_t words) const {
    return {bytes(), bytes() + 4 * words};
  }

 private:
  char *bytes() { return reinterpret_cast<char *>(storage_.data()); }
  const char *bytes() const { return reinterpret_cast<const char *>(storage_.data()); }
  std::vector<double> storage_;
};

// An ARC record: six header words, then n pairs.
inline Record arc(int32_t id, const std::vector<double> &xy, int32_t from_node = 0,
                  int32_t to_node = 0, int32_t left = 0, int32_t right = 0) {
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  Record r(6 + 4 * std::size_t(n));
  const int32_t head[6] = {id, from_node, to_node, left, right, n};
  for (int i = 0; i < 6; ++i) r.set_word(i, head[i]);
  for (std::size_t i = 0; i < xy.size(); ++i) r.set_real(6 + 2 * i, xy[i]);
  return r;
}

// n vertices with values that a 4-byte float cannot hold exactly.
inline std::vector<double> vertices(int n, double start = 0.1) {
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) {
    xy.push_back(start + i * 1.000000123);
    xy.push_back(-start - i * 0.333333333333);
  }
  return xy;
}

inline double as_float(double v) {
  return static_cast<double>(static_cast<float>(v));
}

// A variable-record file opened directly on qxbase, to look at stored
// records in the file's own terms or to plant records that the families
// would never write.
class RawFile {
 public:
  // Opens an existing file for reading.
  explicit RawFile(const std::string &path) {
    int32_t second = 0;
    const int32_t access = 1, constant = 2;
    vopen_(&channel_, path.data(), &type_, &access, &constant, &second, &status_, path.size());
  }
  // Creates a file of a stored type code (variable-length records).
  RawFile(const std::string &path, int32_t type) : type_(type) {
    const int32_t constant = 2, keep = 1, fixed = 0;
    vcreat_(&channel_, path.data(), &type, &constant, &keep, &constant, &fixed, &status_,
            path.size());
  }
  ~RawFile() {
    if (status_ == 0) vclose_(&channel_);
  }
  RawFile(const RawFile &) = delete;
  RawFile &operator=(const RawFile &) = delete;

  bool ok() const { return status_ == 0; }
  int32_t type() const { return type_; }

  // The stored words of record n, in the file's byte order.
  std::vector<int32_t> record(int32_t n) {
    std::vector<int32_t> words(1 << 16);
    int32_t length = 0, status = 0;
    vreadr_(&channel_, &n, words.data(), &length, &status);
    words.resize(status == 0 ? std::size_t(length) : 0);
    return words;
  }

  // Values of stored words, converted to native order.
  int32_t i4(const std::vector<int32_t> &w, std::size_t at) {
    int32_t v = w.at(at);
    swi4tn_(&v, &kOne, &kKind, &channel_);
    return v;
  }
  float r4(const std::vector<int32_t> &w, std::size_t at) {
    float v;
    std::memcpy(&v, &w.at(at), 4);
    swr4tn_(&v, &kOne, &kKind, &channel_);
    return v;
  }
  double d8(const std::vector<int32_t> &w, std::size_t at) {
    double v;
    std::memcpy(&v, &w.at(at), 4);
    std::memcpy(reinterpret_cast<char *>(&v) + 4, &w.at(at + 1), 4);
    swd8tn_(&v, &kOne, &kKind, &channel_);
    return v;
  }

  // Appends native int32 words converted to the file's order.
  void append_ints(std::vector<int32_t> words) {
    const int32_t count = static_cast<int32_t>(words.size());
    swi4fn_(words.data(), &count, &kKind, &channel_);
    int32_t n = 0;
    vwrite_(&channel_, &n, words.data(), &count);
  }

 private:
  static constexpr int32_t kOne = 1;
  static constexpr int32_t kKind = 1;  // a variable-record channel
  int32_t channel_ = 0;
  int32_t type_ = 0;
  int32_t status_ = -1;
};

// The stored type code of a file (0 when it does not open).
inline int32_t stored_type(const std::string &path) {
  RawFile raw(path);
  return raw.ok() ? raw.type() : 0;
}

}  // namespace famtest
