// Shared support of the annotation tests: coverages in a temporary
// workspace (from the family fixture), annotation records built field by
// field, the paths of subclass files, and a raw writer that plants stored
// records of any layout, each value converted to the file's byte order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "featurefiles/ann.hpp"
#include "featurefiles/families/families.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/names.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"

namespace anntest {

using famtest::kKeep;
using famtest::kRead;
using famtest::kReadWrite;
using AnnRecord = qxf::ff::ann::Record;

class AnnTest : public famtest::FamilyTest {
 protected:
  void SetUp() override {
    famtest::FamilyTest::SetUp();
    annbd_();
  }

  // The path of an annotation file of a subclass and file code.
  static std::string ann_path(const std::string &cover, const std::string &sub, int32_t code = 16) {
    char path[255];
    fname_(cover.data(), sub.data(), path, &code, cover.size(), sub.size(), sizeof path);
    std::string p(path, sizeof path);
    return p.substr(0, p.find_last_not_of(' ') + 1);
  }

  int32_t create(const std::string &cover, const std::string &sub, int32_t kfile = 1) {
    int32_t h = 0, st = 0;
    anncre_(&h, cover.data(), sub.data(), &kKeep, &kfile, &st, cover.size(), sub.size());
    EXPECT_EQ(st, 0) << cover << " " << sub;
    return h;
  }

  int32_t open(const std::string &cover, const std::string &sub, int32_t kfile = 1,
               int32_t *status = nullptr) {
    int32_t h = 0, st = 0;
    annopn_(&h, cover.data(), sub.data(), &kReadWrite, &kfile, &st, cover.size(), sub.size());
    if (status != nullptr) {
      *status = st;
    } else {
      EXPECT_EQ(st, 0) << cover << " " << sub;
    }
    return h;
  }

  static int32_t append(int32_t h, AnnRecord &r) {
    int32_t n = -1;
    annwt_(&h, &n, &r);
    return n;
  }

  static int32_t read_number(int32_t h, int32_t n, AnnRecord &r) {
    int32_t st = 0;
    annrdr_(&h, &n, &r, &st);
    return st;
  }

  static int32_t read_next(int32_t h, AnnRecord &r, int32_t *number = nullptr) {
    int32_t st = 0, n = 0;
    annrd_(&h, &n, &r, &st);
    if (number != nullptr) *number = n;
    return st;
  }

  static void close(int32_t h) { anncls_(&h); }
};

// A record with every field set to something a read must carry.
inline AnnRecord annotation(const std::string &text, int32_t points, int32_t extras) {
  AnnRecord r{};
  r.head.word1 = 11;
  r.head.word2 = 22;
  r.head.word3 = 3.25f;
  r.head.word4 = 44;
  r.head.points = points;
  r.head.pieces = 2;
  r.head.text_length = static_cast<int32_t>(text.size());
  r.head.extra_count = extras;
  for (int k = 0; k < qxf::ff::ann::kMaxPieces; ++k) {
    r.head.starts[k] = static_cast<int16_t>(k + 1);
    r.head.codes[k] = static_cast<int16_t>(100 + k);
  }
  r.head.height = 2.5;
  r.head.offset_v = 0.125;
  r.head.offset_h = -0.75;
  std::memset(r.text, ' ', sizeof r.text);
  std::memcpy(r.text, text.data(), text.size());
  for (int i = 0; i < 2 * std::abs(extras); ++i) r.extra[i] = 1000.1 + i;
  for (int i = 0; i < 2 * points; ++i) r.line[i] = 0.1 + i * 1.000000123;
  r.trailing = 77;
  r.reserved = 99;
  return r;
}

inline double as_float(double v) {
  return static_cast<double>(static_cast<float>(v));
}

// Plants records in a variable-record file of a chosen stored type code:
// values are pushed one by one and converted to the file's byte order.
class RawWriter {
 public:
  RawWriter(const std::string &path, int32_t type) {
    const int32_t constant = 2, keep = 1, fixed = 0;
    vcreat_(&channel_, path.data(), &type, &constant, &keep, &constant, &fixed, &status_,
            path.size());
  }
  ~RawWriter() {
    if (status_ == 0) vclose_(&channel_);
  }
  bool ok() const { return status_ == 0; }

  RawWriter &i4(int32_t v) {
    swi4fn_(&v, &kOne, &kKind, &channel_);
    push(&v, 4);
    return *this;
  }
  RawWriter &r4(float v) {
    swr4fn_(&v, &kOne, &kKind, &channel_);
    push(&v, 4);
    return *this;
  }
  RawWriter &d8(double v) {
    swd8fn_(&v, &kOne, &kKind, &channel_);
    push(&v, 8);
    return *this;
  }
  RawWriter &i2(int16_t a, int16_t b) {
    int16_t v[2] = {a, b};
    const int32_t two = 2;
    swi2fn_(v, &two, &kKind, &channel_);
    push(v, 4);
    return *this;
  }
  RawWriter &text(const std::string &t) {  // padded with blanks to whole words
    std::string s = t;
    s.resize((s.size() + 3) / 4 * 4, ' ');
    push(s.data(), s.size());
    return *this;
  }
  // Writes the record pushed so far; its number.
  int32_t write() {
    const int32_t length = static_cast<int32_t>(bytes_.size() / 4);
    int32_t n = 0;
    vwrite_(&channel_, &n, bytes_.data(), &length);
    bytes_.clear();
    return n;
  }

 private:
  void push(const void *p, std::size_t n) {
    const auto *b = static_cast<const unsigned char *>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  static constexpr int32_t kOne = 1;
  static constexpr int32_t kKind = 1;
  int32_t channel_ = 0;
  int32_t status_ = -1;
  std::vector<unsigned char> bytes_;
};

}  // namespace anntest
