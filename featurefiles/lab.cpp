// The LAB family: the label points of a coverage, one fixed-length record
// per label in the LAB file (file code 2, stored type code 2 single or -2
// double).
//
// A label in memory is 14 words: int32 user id, int32 second value (carried
// unchanged), then six 8-byte floats x, y and the label's box xmin, ymin,
// xmax, ymax.  On disk the six floats are 4-byte floats in a single-
// precision file (records of 8 words, 32 bytes) and 8-byte floats in a
// double-precision one (14 words, 56 bytes); the file is created with that
// fixed record length.  Every write goes through labfix_, which replaces the
// placeholder box (1, 0, 0, 0) by the point itself.
//
// State: the LAB handle table (handles 201..260, see model.hpp); a handle's
// work record holds the record read (a record being written is fixed and
// narrowed on the stack).  A stored record of any other length than the file's
// precision gives is a failed read, the caller's record untouched.
#include <cstdint>
#include <cstring>

#include "featurefiles/family_twins.hpp"
#include "featurefiles/model.hpp"
#include "frame/entry.hpp"
#include "qxfeat/featurefiles.h"

namespace qxf::ff {
namespace {

constexpr int32_t kSingleWords = 8;   // 2 int32 + 6 4-byte floats
constexpr int32_t kDoubleWords = 14;  // 2 int32 + 6 8-byte floats; the record in memory
constexpr int32_t kIntegers = 2;      // user id, second value
constexpr int32_t kFloats = 6;        // x, y, box

constexpr Family kLab{
    .name = "LAB",
    .base_code = 2,
    .has_variant5 = true,
    .has_variant6 = true,
    .create_paths_from_3 = false,
    .fixed_words_single = kSingleWords,
    .fixed_words_double = kDoubleWords,
    .open_tag = "LABOPN",
    .create_tag = "LABCRE",
};

// Constant-initialised, so that every call reaches it without the guard
// of a function-local static.
constinit HandleTable g_table;
HandleTable &table() {
  return g_table;
}

// The placeholder box (1, 0, 0, 0) of a label's values (x, y, box) replaced
// by (x, y, x, y).  Compared as 8-byte floats: -0.0 matches 0.0, a
// not-a-number never matches.
void fix_values(double (&v)[kFloats]) {
  if (v[2] == 1.0 && v[3] == 0.0 && v[4] == 0.0 && v[5] == 0.0) {
    v[4] = v[2] = v[0];
    v[5] = v[3] = v[1];
  }
}

// The fixed copy: the record with its placeholder box replaced.  Record
// and work may be one buffer: the record is read whole before work is
// written.
void fix(const void *record, void *work) {
  int32_t ints[kIntegers];
  double v[kFloats];
  std::memcpy(ints, record, sizeof ints);
  std::memcpy(v, static_cast<const char *>(record) + sizeof ints, sizeof v);
  fix_values(v);
  std::memcpy(work, ints, sizeof ints);
  std::memcpy(static_cast<char *>(work) + sizeof ints, v, sizeof v);
}

struct LabLayout {
  static int32_t read(const Slot &slot, int32_t length, const void *words, void *record) {
    if (length != (slot.is_double() ? kDoubleWords : kSingleWords)) return kBadRecord;
    ints_to_native(words, record, kIntegers, slot);
    const char *from = static_cast<const char *>(words) + kIntegers * 4;
    char *to = static_cast<char *>(record) + kIntegers * 4;
    if (slot.is_double())
      doubles_to_native(from, to, kFloats, slot);
    else
      widen_to_native(from, to, kFloats, slot);
    return 0;
  }

  // The record is fixed, converted and narrowed in a buffer of its own on
  // the stack (a label is 14 words at most), so that the caller's record
  // is never touched.
  template <class Put>
  static void write(Slot &slot, const void *record, Put put) {
    double v[kFloats];
    std::memcpy(v, static_cast<const char *>(record) + kIntegers * 4, sizeof v);
    fix_values(v);
    int32_t out[kDoubleWords];
    std::memcpy(out, record, kIntegers * 4);
    int_to_file(out, kIntegers, slot);
    if (slot.is_double()) {
      std::memcpy(out + kIntegers, v, sizeof v);
      double_to_file(out + kIntegers, kFloats, slot);
      put(out, kDoubleWords);
      return;
    }
    narrow_to_file(v, out + kIntegers, kFloats, slot);
    put(out, kSingleWords);
  }
};

}  // namespace
}  // namespace qxf::ff

using namespace qxf::ff;

extern "C" void labbd_(void) {
  qxf::entry([] { table().reset(); });
}

extern "C" void labopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                         const int32_t *kfile, int32_t *status, size_t cover_len) {
  qxf::entry(
      [&] { open_file(table(), kLab, handle, name(cover, cover_len), iotype, kfile, status); });
}

extern "C" void labcre_(int32_t *handle, const char *cover, const int32_t *keep,
                        const int32_t *kfile, int32_t *status, size_t cover_len) {
  qxf::entry(
      [&] { create_file(table(), kLab, handle, name(cover, cover_len), keep, kfile, status); });
}

extern "C" void labcls2_(const int32_t *handle) {
  qxf::entry([&] { close_file(table(), handle); });
}

extern "C" void labrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status) {
  qxf::entry([&] { read_next<LabLayout>(table(), handle, recno, record, status); });
}

extern "C" void labrdr2_(const int32_t *handle, const int32_t *recno, void *record,
                         int32_t *status) {
  qxf::entry([&] { read_number<LabLayout>(table(), handle, recno, record, status); });
}

extern "C" void labfix_(const void *record, void *work) {
  qxf::entry([&] { fix(record, work); });
}

extern "C" void labwt_(const int32_t *handle, int32_t *recno, const void *record) {
  qxf::entry([&] { append<LabLayout>(table(), "LABWT", handle, recno, record); });
}

extern "C" void labwtr_(const int32_t *handle, const int32_t *recno, const void *record) {
  qxf::entry([&] { rewrite<LabLayout>(table(), "LABWTR", handle, recno, record); });
}

extern "C" void labdlr_(const int32_t *handle, const int32_t *recno, int32_t *status) {
  qxf::entry([&] { delete_record(table(), handle, recno, status); });
}

extern "C" void labrec2_(const int32_t *handle, int32_t *count) {
  qxf::entry([&] { record_count(table(), handle, count); });
}

extern "C" void labsiz2_(const int32_t *handle, int32_t *size) {
  qxf::entry([&] { file_size(table(), handle, size); });
}

extern "C" void labnxt_(const int32_t *handle, int32_t *recno) {
  qxf::entry([&] { next_number(table(), handle, recno); });
}

extern "C" void labrew_(const int32_t *handle) {
  qxf::entry([&] { rewind_file(table(), handle); });
}

extern "C" void labfsh_(const int32_t *handle) {
  qxf::entry([&] { flush_file(table(), handle); });
}

extern "C" void labexi2_(const char *cover, int32_t *exists, size_t cover_len) {
  qxf::entry([&] { file_exists(kLab, name(cover, cover_len), exists); });
}

extern "C" void labdel_(const char *cover, const int32_t *kfile, int32_t *status,
                        size_t cover_len) {
  qxf::entry([&] { delete_file(kLab, name(cover, cover_len), kfile, status); });
}

extern "C" void labren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len) {
  qxf::entry([&] { rename_file(kLab, name(cover, cover_len), kopt, status); });
}

extern "C" void labcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                        size_t to_len) {
  qxf::entry([&] {
    const auto write = [](const int32_t *h, int32_t *n, void *record) { labwt_(h, n, record); };
    const CopyRoutines routines{&labopn_, &labcre_, &labrd_, write, &labcls_};
    copy_file(table(), kLab, "LABCPY", routines, nullptr, kDoubleWords, name(from, from_len),
              name(to, to_len), status);
  });
}

// ---- value-argument twins (contracts: qxfeat/featurefiles.h) ----------------

namespace tw = qxf::ff::twins;

extern "C" int32_t labclsC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&labcls_, h); });
}
extern "C" int32_t labrewC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&labrew_, h); });
}
// An empty cover is passed on: the LAB routine is asked about a text of length 0.
extern "C" int32_t labexiC(const char *cover) {
  return qxf::entry(int32_t{0}, [&] { return tw::exists(&labexi_, cover, false); });
}
extern "C" int32_t labopnC(const char *cover, int32_t iotype, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::open(&labopn_, cover, iotype, kfile); });
}
extern "C" int32_t labcreC(const char *cover, int32_t keep, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::open(&labcre_, cover, keep, kfile); });
}
extern "C" int32_t labrdC(int32_t h, int32_t *recno, void *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_next(&labrd_, h, recno, record); });
}
extern "C" int32_t labrdrC(int32_t h, int32_t n, void *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_number(&labrdr_, h, n, record); });
}
extern "C" int32_t labwtC(int32_t h, int32_t *recno, const void *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::append(&labwt_, h, recno, record); });
}
extern "C" int32_t labwtrC(int32_t h, int32_t n, const void *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::rewrite(&labwtr_, h, n, record); });
}
extern "C" int32_t labdlrC(int32_t h, int32_t n) {
  return qxf::entry(int32_t{-1}, [&] { return tw::delete_record(&labdlr_, h, n); });
}
extern "C" int32_t labrecC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&labrec_, h); });
}
extern "C" int32_t labnxtC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&labnxt_, h); });
}
extern "C" int32_t labdelC(const char *cover, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&labdel_, cover, kfile); });
}
extern "C" int32_t labrenC(const char *cover, int32_t kopt) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&labren_, cover, kopt); });
}
extern "C" int32_t labcpyC(const char *from, const char *to) {
  return qxf::entry(int32_t{-1}, [&] { return tw::copy(&labcpy_, from, to); });
}
