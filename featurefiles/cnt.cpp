// The CNT family: the polygon centroids of a coverage, one variable-length
// record per centroid in the CNT file (file code 14, stored type code 14
// single or -14 double).
//
// A centroid in memory is two 8-byte floats x, y, then int32 m and m int32
// label numbers (record numbers in the coverage's LAB file): 5 + m words.
// On disk x and y are 4-byte floats in a single-precision file (3 + m
// words) and 8-byte floats in a double-precision one (5 + m words, the
// layout of the record in memory).  The family has no KFILE 6 variant.
//
// State: the CNT handle table (handles 201..260, see model.hpp); a handle's
// work record carries the records read and the single-precision records
// written and grows with the longest one, so a centroid with any number of labels is read and written whole.
// A stored length that disagrees with m is a failed read, the caller's
// record untouched.
#include <cstdint>
#include <cstring>

#include "featurefiles/family_twins.hpp"
#include "featurefiles/model.hpp"
#include "frame/entry.hpp"
#include "qxfeat/featurefiles.h"

namespace qxf::ff {
namespace {

constexpr Family kCnt{
    .name = "CNT",
    .base_code = 14,
    .has_variant5 = true,
    .has_variant6 = false,
    .create_paths_from_3 = false,
    .fixed_words_single = 0,  // variable-length records
    .fixed_words_double = 0,
    .open_tag = "CNTOPN",
    .create_tag = "CNTCRE",
};

// The copy's record when the source handle is not one of ours: 5 + 101
// words, the record the family has always copied through.
constexpr std::size_t kProviderCopyWords = 106;

// Constant-initialised, so that every call reaches it without the guard
// of a function-local static.
constinit HandleTable g_table;
HandleTable &table() {
  return g_table;
}

struct CntLayout {
  static constexpr int32_t kDoubleHead = 5;  // x, y as 8-byte floats, m
  static constexpr int32_t kSingleHead = 3;  // x, y as 4-byte floats, m

  static int32_t count(const void *record, int32_t word) {
    int32_t m = 0;
    std::memcpy(&m, static_cast<const char *>(record) + word * 4, sizeof m);
    return m;
  }

  static int64_t stored_words(int32_t m, bool is_double) {
    if (m < 0) return -1;
    const int64_t words = (is_double ? kDoubleHead : kSingleHead) + int64_t{m};
    return words <= INT32_MAX ? words : -1;
  }

  // The header first, so that a record whose length disagrees with m
  // leaves the caller's record untouched; then x and y copied or widened,
  // m and the labels copied, in the order of the record in memory.
  static int32_t read(const Slot &slot, int32_t length, const void *words, void *record) {
    const bool is_double = slot.is_double();
    const int32_t head = is_double ? kDoubleHead : kSingleHead;
    if (length < head) return kBadRecord;
    const auto *in = static_cast<const int32_t *>(words);
    int32_t m = 0;
    ints_to_native(in + head - 1, &m, 1, slot);
    if (stored_words(m, is_double) != length) return kBadRecord;
    auto *out = static_cast<int32_t *>(record);
    if (is_double)
      doubles_to_native(in, out, 2, slot);
    else
      widen_to_native(in, out, 2, slot);
    std::memcpy(out + 4, &m, sizeof m);
    ints_to_native(in + head, out + kDoubleHead, m, slot);
    return 0;
  }

  template <class Put>
  static void write(Slot &slot, void *record, Put put) {
    const int32_t ch = slot.channel;
    auto *in = static_cast<int32_t *>(record);
    const int32_t m = count(record, 4);
    const int64_t words = stored_words(m, slot.is_double());
    const int32_t length = words < 0 ? -1 : static_cast<int32_t>(words);
    const int32_t labels = m > 0 ? m : 0;
    if (slot.is_double()) {
      // In place and back, also when the write ends the call: x and y, the
      // labels while m is native, then m; back in the reverse order.
      double_to_file(in, 2, ch);
      int_to_file(in + kDoubleHead, labels, ch);
      int_to_file(in + 4, 1, ch);
      struct Restore {
        int32_t *in;
        int32_t labels, ch;
        ~Restore() {
          int_to_native(in + 4, 1, ch);
          int_to_native(in + kDoubleHead, labels, ch);
          double_to_native(in, 2, ch);
        }
      } restore{in, labels, ch};
      put(in, length);
      return;
    }
    auto *work = static_cast<int32_t *>(slot.work.words(kSingleHead + std::size_t(labels)));
    narrow(in, work, 2);
    move_words(in + 4, work + 2, labels + 1);
    float_to_file(work, 2, ch);
    int_to_file(work + kSingleHead, labels, ch);
    int_to_file(work + 2, 1, ch);
    put(work, length);
  }

  // Words in memory of a record stored in `length` words.
  static std::size_t memory_words(int32_t length, bool is_double) {
    if (is_double) return length < kDoubleHead ? kDoubleHead : std::size_t(length);
    return length < kSingleHead ? kDoubleHead : std::size_t(length) + 2;
  }
};

}  // namespace
}  // namespace qxf::ff

using namespace qxf::ff;

extern "C" void cntbd_(void) {
  qxf::entry([] { table().reset(); });
}

extern "C" void cntopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                         const int32_t *kfile, int32_t *status, size_t cover_len) {
  qxf::entry(
      [&] { open_file(table(), kCnt, handle, name(cover, cover_len), iotype, kfile, status); });
}

extern "C" void cntcre_(int32_t *handle, const char *cover, const int32_t *keep,
                        const int32_t *kfile, int32_t *status, size_t cover_len) {
  qxf::entry(
      [&] { create_file(table(), kCnt, handle, name(cover, cover_len), keep, kfile, status); });
}

extern "C" void cntcls2_(const int32_t *handle) {
  qxf::entry([&] { close_file(table(), handle); });
}

extern "C" void cntrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status) {
  qxf::entry([&] { read_next<CntLayout>(table(), handle, recno, record, status); });
}

extern "C" void cntrdr2_(const int32_t *handle, const int32_t *recno, void *record,
                         int32_t *status) {
  qxf::entry([&] { read_number<CntLayout>(table(), handle, recno, record, status); });
}

// cntwt_: a single-precision file gets the record narrowed through the
// handle's work record; a double-precision one is written from the caller's
// record converted in place and back.
extern "C" void cntwt_(const int32_t *handle, int32_t *recno, void *record) {
  qxf::entry([&] { append<CntLayout>(table(), "CNTWT", handle, recno, record); });
}

extern "C" void cntwtr_(const int32_t *handle, const int32_t *recno, void *record) {
  qxf::entry([&] { rewrite<CntLayout>(table(), "CNTWTR", handle, recno, record); });
}

extern "C" void cntdlr_(const int32_t *handle, const int32_t *recno, int32_t *status) {
  qxf::entry([&] { delete_record(table(), handle, recno, status); });
}

extern "C" void cntrec_(const int32_t *handle, int32_t *count) {
  qxf::entry([&] { record_count(table(), handle, count); });
}

extern "C" void cntsiz_(const int32_t *handle, int32_t *size) {
  qxf::entry([&] { file_size(table(), handle, size); });
}

extern "C" void cntnxt_(const int32_t *handle, int32_t *recno) {
  qxf::entry([&] { next_number(table(), handle, recno); });
}

extern "C" void cntrew_(const int32_t *handle) {
  qxf::entry([&] { rewind_file(table(), handle); });
}

extern "C" void cntfsh_(const int32_t *handle) {
  qxf::entry([&] { flush_file(table(), handle); });
}

extern "C" void cntexi_(const char *cover, int32_t *exists, size_t cover_len) {
  qxf::entry([&] { file_exists(kCnt, name(cover, cover_len), exists); });
}

extern "C" void cntdel_(const char *cover, const int32_t *kfile, int32_t *status,
                        size_t cover_len) {
  qxf::entry([&] { delete_file(kCnt, name(cover, cover_len), kfile, status); });
}

extern "C" void cntren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len) {
  qxf::entry([&] { rename_file(kCnt, name(cover, cover_len), kopt, status); });
}

extern "C" void cntcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                        size_t to_len) {
  qxf::entry([&] {
    const CopyRoutines routines{&cntopn_, &cntcre_, &cntrd_, &cntwt_, &cntcls_};
    copy_file(table(), kCnt, "CNTCPY", routines, &CntLayout::memory_words, kProviderCopyWords,
              name(from, from_len), name(to, to_len), status);
  });
}

// ---- value-argument twins (contracts: qxfeat/featurefiles.h) ----------------

namespace tw = qxf::ff::twins;

extern "C" int32_t cntclsC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&cntcls_, h); });
}
extern "C" int32_t cntrewC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&cntrew_, h); });
}
extern "C" int32_t cntexiC(const char *cover) {
  return qxf::entry(int32_t{0}, [&] { return tw::exists(&cntexi_, cover, true); });
}
extern "C" int32_t cntopnC(const char *cover, int32_t iotype, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::open(&cntopn_, cover, iotype, kfile); });
}
extern "C" int32_t cntcreC(const char *cover, int32_t keep, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::open(&cntcre_, cover, keep, kfile); });
}
extern "C" int32_t cntrdC(int32_t h, int32_t *recno, void *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_next(&cntrd_, h, recno, record); });
}
extern "C" int32_t cntrdrC(int32_t h, int32_t n, void *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_number(&cntrdr_, h, n, record); });
}
extern "C" int32_t cntwtC(int32_t h, int32_t *recno, void *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::append(&cntwt_, h, recno, record); });
}
extern "C" int32_t cntwtrC(int32_t h, int32_t n, void *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::rewrite(&cntwtr_, h, n, record); });
}
extern "C" int32_t cntdlrC(int32_t h, int32_t n) {
  return qxf::entry(int32_t{-1}, [&] { return tw::delete_record(&cntdlr_, h, n); });
}
extern "C" int32_t cntrecC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&cntrec_, h); });
}
extern "C" int32_t cntnxtC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&cntnxt_, h); });
}
extern "C" int32_t cntdelC(const char *cover, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&cntdel_, cover, kfile); });
}
extern "C" int32_t cntrenC(const char *cover, int32_t kopt) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&cntren_, cover, kopt); });
}
extern "C" int32_t cntcpyC(const char *from, const char *to) {
  return qxf::entry(int32_t{-1}, [&] { return tw::copy(&cntcpy_, from, to); });
}
