// The LNK family: the links of a coverage, one fixed-length record of four
// coordinates per link in the LNK file (file code 36, stored type code 36
// single or -36 double).
//
// A link in memory is four 8-byte floats x1, y1, x2, y2, as the writer gave
// them.  On disk they are 4-byte floats in a single-precision file (records
// of 4 words, 16 bytes) and 8-byte floats in a double-precision one (8
// words, 32 bytes); the file is created with that fixed record length.  The
// family has no KFILE 5 or 6 variants, and on create every KFILE of 3 or
// more names a path (4 double precision, any other single).
//
// State: the LNK handle table (handles 201..260, see model.hpp); a handle's
// work record carries the records read and the single-precision records
// written.  A stored record of another
// length than the file's precision gives is a failed read, the caller's
// record untouched.
#include <cstdint>

#include "featurefiles/family_twins.hpp"
#include "featurefiles/model.hpp"
#include "frame/entry.hpp"
#include "qxfeat/featurefiles.h"

namespace qxf::ff {
namespace {

constexpr int32_t kValues = 4;       // x1, y1, x2, y2
constexpr int32_t kSingleWords = 4;  // as 4-byte floats
constexpr int32_t kDoubleWords = 8;  // as 8-byte floats; the record in memory

constexpr Family kLnk{
    .name = "LNK",
    .base_code = 36,
    .has_variant5 = false,
    .has_variant6 = false,
    .create_paths_from_3 = true,
    .fixed_words_single = kSingleWords,
    .fixed_words_double = kDoubleWords,
    .open_tag = "LNKOPN",
    .create_tag = "LNKCRE",
};

// Constant-initialised, so that every call reaches it without the guard
// of a function-local static.
constinit HandleTable g_table;
HandleTable &table() {
  return g_table;
}

struct LnkLayout {
  static int32_t read(const Slot &slot, int32_t length, const void *words, void *record) {
    if (length != (slot.is_double() ? kDoubleWords : kSingleWords)) return kBadRecord;
    if (slot.is_double())
      doubles_to_native(words, record, kValues, slot);
    else
      widen_to_native(words, record, kValues, slot);
    return 0;
  }

  template <class Put>
  static void write(Slot &slot, double *record, Put put) {
    const int32_t ch = slot.channel;
    if (slot.is_double()) {
      // In place and back, also when the write ends the call.
      double_to_file(record, kValues, ch);
      struct Restore {
        double *record;
        int32_t ch;
        ~Restore() { double_to_native(record, kValues, ch); }
      } restore{record, ch};
      put(record, kDoubleWords);
      return;
    }
    void *work = slot.work.words(kSingleWords);
    narrow(record, work, kValues);
    float_to_file(work, kValues, ch);
    put(work, kSingleWords);
  }
};

}  // namespace
}  // namespace qxf::ff

using namespace qxf::ff;

extern "C" void lnkbd_(void) {
  qxf::entry([] { table().reset(); });
}

extern "C" void lnkopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                         const int32_t *kfile, int32_t *status, size_t cover_len) {
  qxf::entry(
      [&] { open_file(table(), kLnk, handle, name(cover, cover_len), iotype, kfile, status); });
}

extern "C" void lnkcre_(int32_t *handle, const char *cover, const int32_t *keep,
                        const int32_t *kfile, int32_t *status, size_t cover_len) {
  qxf::entry(
      [&] { create_file(table(), kLnk, handle, name(cover, cover_len), keep, kfile, status); });
}

extern "C" void lnkcls2_(const int32_t *handle) {
  qxf::entry([&] { close_file(table(), handle); });
}

extern "C" void lnkrd2_(const int32_t *handle, int32_t *recno, double *record, int32_t *status) {
  qxf::entry([&] { read_next<LnkLayout>(table(), handle, recno, record, status); });
}

extern "C" void lnkrdr_(const int32_t *handle, const int32_t *recno, double *record,
                        int32_t *status) {
  qxf::entry([&] { read_number<LnkLayout>(table(), handle, recno, record, status); });
}

// lnkwt_: a single-precision file gets the record narrowed through the
// handle's work record; a double-precision one is written from the caller's
// record converted in place and back.
extern "C" void lnkwt_(const int32_t *handle, int32_t *recno, double *record) {
  qxf::entry([&] { append<LnkLayout>(table(), "LNKWT", handle, recno, record); });
}

extern "C" void lnkwtr_(const int32_t *handle, const int32_t *recno, double *record) {
  qxf::entry([&] { rewrite<LnkLayout>(table(), "LNKWTR", handle, recno, record); });
}

extern "C" void lnkdlr_(const int32_t *handle, const int32_t *recno, int32_t *status) {
  qxf::entry([&] { delete_record(table(), handle, recno, status); });
}

extern "C" void lnkrec2_(const int32_t *handle, int32_t *count) {
  qxf::entry([&] { record_count(table(), handle, count); });
}

extern "C" void lnksiz2_(const int32_t *handle, int32_t *size) {
  qxf::entry([&] { file_size(table(), handle, size); });
}

extern "C" void lnknxt_(const int32_t *handle, int32_t *recno) {
  qxf::entry([&] { next_number(table(), handle, recno); });
}

extern "C" void lnkrew_(const int32_t *handle) {
  qxf::entry([&] { rewind_file(table(), handle); });
}

extern "C" void lnkfsh_(const int32_t *handle) {
  qxf::entry([&] { flush_file(table(), handle); });
}

extern "C" void lnkexi_(const char *cover, int32_t *exists, size_t cover_len) {
  qxf::entry([&] { file_exists(kLnk, name(cover, cover_len), exists); });
}

extern "C" void lnkdel_(const char *cover, const int32_t *kfile, int32_t *status,
                        size_t cover_len) {
  qxf::entry([&] { delete_file(kLnk, name(cover, cover_len), kfile, status); });
}

extern "C" void lnkren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len) {
  qxf::entry([&] { rename_file(kLnk, name(cover, cover_len), kopt, status); });
}

extern "C" void lnkcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                        size_t to_len) {
  qxf::entry([&] {
    const auto read = [](const int32_t *h, int32_t *n, void *record, int32_t *st) {
      lnkrd_(h, n, static_cast<double *>(record), st);
    };
    const auto write = [](const int32_t *h, int32_t *n, void *record) {
      lnkwt_(h, n, static_cast<double *>(record));
    };
    const CopyRoutines routines{&lnkopn_, &lnkcre_, read, write, &lnkcls_};
    copy_file(table(), kLnk, "LNKCPY", routines, nullptr, kDoubleWords, name(from, from_len),
              name(to, to_len), status);
  });
}

// ---- value-argument twins (contracts: qxfeat/featurefiles.h) ----------------

namespace tw = qxf::ff::twins;

extern "C" int32_t lnkclsC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&lnkcls_, h); });
}
extern "C" int32_t lnkrewC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&lnkrew_, h); });
}
extern "C" int32_t lnkexiC(const char *cover) {
  return qxf::entry(int32_t{0}, [&] { return tw::exists(&lnkexi_, cover, true); });
}
extern "C" int32_t lnkopnC(const char *cover, int32_t iotype, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::open(&lnkopn_, cover, iotype, kfile); });
}
extern "C" int32_t lnkcreC(const char *cover, int32_t keep, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::open(&lnkcre_, cover, keep, kfile); });
}
extern "C" int32_t lnkrdC(int32_t h, int32_t *recno, double *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_next(&lnkrd_, h, recno, record); });
}
extern "C" int32_t lnkrdrC(int32_t h, int32_t n, double *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_number(&lnkrdr_, h, n, record); });
}
extern "C" int32_t lnkwtC(int32_t h, int32_t *recno, double *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::append(&lnkwt_, h, recno, record); });
}
extern "C" int32_t lnkwtrC(int32_t h, int32_t n, double *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::rewrite(&lnkwtr_, h, n, record); });
}
extern "C" int32_t lnkdlrC(int32_t h, int32_t n) {
  return qxf::entry(int32_t{-1}, [&] { return tw::delete_record(&lnkdlr_, h, n); });
}
extern "C" int32_t lnkrecC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&lnkrec_, h); });
}
extern "C" int32_t lnknxtC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&lnknxt_, h); });
}
extern "C" int32_t lnkdelC(const char *cover, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&lnkdel_, cover, kfile); });
}
extern "C" int32_t lnkrenC(const char *cover, int32_t kopt) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&lnkren_, cover, kopt); });
}
extern "C" int32_t lnkcpyC(const char *from, const char *to) {
  return qxf::entry(int32_t{-1}, [&] { return tw::copy(&lnkcpy_, from, to); });
}
