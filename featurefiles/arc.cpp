// The ARC family: the arcs of a coverage, one variable-length record per arc
// in the ARC file (file code 1, stored type code 1 single or -1 double).
//
// An arc in memory is six int32 words (user id, two node numbers, two
// polygon numbers, the vertex count n) followed by n pairs of 8-byte floats.
// On disk the pairs are 4-byte floats in a single-precision file (6 + 2n
// words) and 8-byte floats in a double-precision one (6 + 4n words).
//
// State: the ARC handle table (handles 201..260, see model.hpp); each
// handle's work record carries the records read and the single-precision
// records written between the file and the caller and grows with the
// longest arc seen, so arcs of any length are read and written whole.  A stored length that disagrees with the
// record's vertex count is a failed read that leaves the caller's record
// untouched.
#include <cstdint>
#include <cstring>
#include <vector>

#include "featurefiles/arc.hpp"
#include "featurefiles/family_twins.hpp"
#include "featurefiles/model.hpp"
#include "frame/entry.hpp"
#include "qxfeat/featurefiles.h"

namespace qxf::ff {
namespace {

constexpr Family kArc{
    .name = "ARC",
    .base_code = 1,
    .has_variant5 = true,
    .has_variant6 = true,
    .create_paths_from_3 = false,
    .fixed_words_single = 0,  // variable-length records
    .fixed_words_double = 0,
    .open_tag = "ARCOPN",
    .create_tag = "ARCCRE",
};

// The copy's record when the source handle is not one of ours: 6 + 4 x 500
// words, the record the family has always copied through.
constexpr std::size_t kProviderCopyWords = 2006;

// Constant-initialised, so that every call reaches it without the guard
// of a function-local static.
constinit HandleTable g_table;
HandleTable &table() {
  return g_table;
}

struct ArcLayout {
  static constexpr int32_t kHeaderWords = 6;  // user id, nodes, polygons, n
  static constexpr std::size_t kHeaderBytes = kHeaderWords * 4;

  static int32_t vertices(const void *record) {
    int32_t n = 0;
    std::memcpy(&n, static_cast<const char *>(record) + 5 * 4, sizeof n);
    return n;
  }

  // The stored length of an arc of n vertices, or -1 when n is negative or
  // the length does not fit a record.
  static int64_t stored_words(int32_t n, bool is_double) {
    if (n < 0) return -1;
    const int64_t words = kHeaderWords + int64_t{n} * (is_double ? 4 : 2);
    return words <= INT32_MAX ? words : -1;
  }

  // The fetched header in native order, checked against the stored length:
  // 0, or kBadRecord for a length that disagrees with the vertex count.
  static int32_t header_of(const Slot &slot, int32_t length, const void *words,
                           int32_t (&header)[kHeaderWords]) {
    if (length < kHeaderWords) return kBadRecord;
    ints_to_native(words, header, kHeaderWords, slot);
    return stored_words(header[5], slot.is_double()) == length ? 0 : kBadRecord;
  }

  // The fetched words straight into the caller's record: the header first
  // (so that a record whose length disagrees with its count leaves it
  // untouched), then the coordinates copied or widened in one pass.
  static int32_t read(const Slot &slot, int32_t length, const void *words, void *record) {
    int32_t header[kHeaderWords];
    if (const int32_t st = header_of(slot, length, words, header); st != 0) return st;
    const int32_t n = header[5];
    std::memcpy(record, header, kHeaderBytes);
    const char *from = static_cast<const char *>(words) + kHeaderBytes;
    char *coords = static_cast<char *>(record) + kHeaderBytes;
    if (slot.is_double())
      doubles_to_native(from, coords, 2 * n, slot);
    else
      widen_to_native(from, coords, 2 * n, slot);
    return 0;
  }

  template <class Put>
  static void write(Slot &slot, void *record, Put put) {
    const int32_t n = vertices(record);
    const int64_t words = stored_words(n, slot.is_double());
    // A negative count writes no coordinates and a length qxbase refuses.
    const int32_t length = words < 0 ? -1 : static_cast<int32_t>(words);
    const int32_t values = n > 0 ? 2 * n : 0;
    char *coords = static_cast<char *>(record) + kHeaderBytes;
    if (slot.is_double()) {
      // In place and back, also when the write ends the call.
      double_to_file(coords, values, slot);
      int_to_file(record, kHeaderWords, slot);
      struct Restore {
        void *record;
        char *coords;
        int32_t values;
        const Slot &slot;
        ~Restore() {
          int_to_native(record, kHeaderWords, slot);
          double_to_native(coords, values, slot);
        }
      } restore{record, coords, values, slot};
      put(record, length);
      return;
    }
    auto *work = static_cast<int32_t *>(slot.work.words(kHeaderWords + std::size_t(values)));
    std::memcpy(work, record, kHeaderBytes);
    int_to_file(work, kHeaderWords, slot);
    narrow_to_file(coords, work + kHeaderWords, values, slot);
    put(work, length);
  }

  // Words in memory of a record stored in `length` words.
  static std::size_t memory_words(int32_t length, bool is_double) {
    if (length < kHeaderWords) return kHeaderWords;
    return is_double ? std::size_t(length) : 2 * std::size_t(length) - kHeaderWords;
  }
};

}  // namespace

// The vertex count that record n of an open ARC handle stores, from its
// stored length, so that a reader can size its record before arcrdr_; -1
// for a handle not open or a record that cannot be started.
int32_t arc_vertex_count(const int32_t *handle, int32_t record_number) {
  Slot *slot = table().find_open(handle);
  if (slot == nullptr) return -1;
  int32_t length = 0;
  if (start_number(slot->channel, record_number, &length) != 0) return -1;
  const int32_t per_vertex = slot->is_double() ? 4 : 2;
  return length < ArcLayout::kHeaderWords ? -1 : (length - ArcLayout::kHeaderWords) / per_vertex;
}

int32_t visit_arcs(const int32_t *handle, void (*visit)(void *context, const StoredArc &arc),
                   void *context) {
  int32_t status = 0;
  Slot *slot = table().find_open(handle, &status);
  if (slot == nullptr) return status;
  std::vector<unsigned char> native;  // an arc's coordinates from a file in the other order
  for (;;) {
    int32_t number = 0, length = 0;
    const void *words = nullptr;
    if (const int32_t st = fetch_next(*slot, &number, &length, &words); st != 0) return st;
    int32_t header[ArcLayout::kHeaderWords];
    if (const int32_t st = ArcLayout::header_of(*slot, length, words, header); st != 0) return st;
    const int32_t n = header[5];
    const auto *coords = static_cast<const unsigned char *>(words) + ArcLayout::kHeaderBytes;
    if (slot->swap && n > 0) {
      const auto values = 2 * static_cast<std::size_t>(n);
      if (slot->is_double()) {
        native.resize(values * 8);
        reverse_copy_doubles_run(coords, native.data(), values);
      } else {
        native.resize(values * 4);
        reverse_copy_words_run(coords, native.data(), values);
      }
      coords = native.data();
    }
    visit(context, StoredArc{coords, n, slot->is_double()});
  }
}

}  // namespace qxf::ff

using namespace qxf::ff;

extern "C" void arcbd_(void) {
  qxf::entry([] { table().reset(); });
}

extern "C" void arcopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                         const int32_t *kfile, int32_t *status, size_t cover_len) {
  qxf::entry(
      [&] { open_file(table(), kArc, handle, name(cover, cover_len), iotype, kfile, status); });
}

extern "C" void arccre_(int32_t *handle, const char *cover, const int32_t *keep,
                        const int32_t *kfile, int32_t *status, size_t cover_len) {
  qxf::entry(
      [&] { create_file(table(), kArc, handle, name(cover, cover_len), keep, kfile, status); });
}

extern "C" void arccls2_(const int32_t *handle) {
  qxf::entry([&] { close_file(table(), handle); });
}

extern "C" void arcrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status) {
  qxf::entry([&] { read_next<ArcLayout>(table(), handle, recno, record, status); });
}

extern "C" void arcrdr2_(const int32_t *handle, const int32_t *recno, void *record,
                         int32_t *status) {
  qxf::entry([&] { read_number<ArcLayout>(table(), handle, recno, record, status); });
}

// arcwt_: a single-precision file gets the record narrowed through the
// handle's work record; a double-precision one is written from the caller's
// record converted in place and back.
extern "C" void arcwt_(const int32_t *handle, int32_t *recno, void *record) {
  qxf::entry([&] { append<ArcLayout>(table(), "ARCWT", handle, recno, record); });
}

extern "C" void arcwtr_(const int32_t *handle, const int32_t *recno, void *record) {
  qxf::entry([&] { rewrite<ArcLayout>(table(), "ARCWTR", handle, recno, record); });
}

extern "C" void arcdlr_(const int32_t *handle, const int32_t *recno, int32_t *status) {
  qxf::entry([&] { delete_record(table(), handle, recno, status); });
}

extern "C" void arcrec2_(const int32_t *handle, int32_t *count) {
  qxf::entry([&] { record_count(table(), handle, count); });
}

extern "C" void arcsiz2_(const int32_t *handle, int32_t *size) {
  qxf::entry([&] { file_size(table(), handle, size); });
}

extern "C" void arcnxt_(const int32_t *handle, int32_t *recno) {
  qxf::entry([&] { next_number(table(), handle, recno); });
}

extern "C" void arcrew_(const int32_t *handle) {
  qxf::entry([&] { rewind_file(table(), handle); });
}

extern "C" void arcfsh_(const int32_t *handle) {
  qxf::entry([&] { flush_file(table(), handle); });
}

extern "C" void arcexi2_(const char *cover, int32_t *exists, size_t cover_len) {
  qxf::entry([&] { file_exists(kArc, name(cover, cover_len), exists); });
}

extern "C" void arcdel_(const char *cover, const int32_t *kfile, int32_t *status,
                        size_t cover_len) {
  qxf::entry([&] { delete_file(kArc, name(cover, cover_len), kfile, status); });
}

extern "C" void arcren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len) {
  qxf::entry([&] { rename_file(kArc, name(cover, cover_len), kopt, status); });
}

extern "C" void arccpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                        size_t to_len) {
  qxf::entry([&] {
    const CopyRoutines routines{&arcopn_, &arccre_, &arcrd_, &arcwt_, &arccls_};
    copy_file(table(), kArc, "ARCCPY", routines, &ArcLayout::memory_words, kProviderCopyWords,
              name(from, from_len), name(to, to_len), status);
  });
}

// ---- value-argument twins (contracts: qxfeat/featurefiles.h) ----------------

namespace tw = qxf::ff::twins;

extern "C" int32_t arcclsC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&arccls_, h); });
}
extern "C" int32_t arcrewC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&arcrew_, h); });
}
extern "C" int32_t arcexiC(const char *cover) {
  return qxf::entry(int32_t{0}, [&] { return tw::exists(&arcexi_, cover, true); });
}
extern "C" int32_t arcopnC(const char *cover, int32_t iotype, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::open(&arcopn_, cover, iotype, kfile); });
}
extern "C" int32_t arccreC(const char *cover, int32_t keep, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::open(&arccre_, cover, keep, kfile); });
}
extern "C" int32_t arcrdC(int32_t h, int32_t *recno, void *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_next(&arcrd_, h, recno, record); });
}
extern "C" int32_t arcrdrC(int32_t h, int32_t n, void *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_number(&arcrdr_, h, n, record); });
}
extern "C" int32_t arcwtC(int32_t h, int32_t *recno, void *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::append(&arcwt_, h, recno, record); });
}
extern "C" int32_t arcwtrC(int32_t h, int32_t n, void *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::rewrite(&arcwtr_, h, n, record); });
}
extern "C" int32_t arcdlrC(int32_t h, int32_t n) {
  return qxf::entry(int32_t{-1}, [&] { return tw::delete_record(&arcdlr_, h, n); });
}
extern "C" int32_t arcrecC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&arcrec_, h); });
}
extern "C" int32_t arcnxtC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&arcnxt_, h); });
}
extern "C" int32_t arcdelC(const char *cover, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&arcdel_, cover, kfile); });
}
extern "C" int32_t arcrenC(const char *cover, int32_t kopt) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&arcren_, cover, kopt); });
}
extern "C" int32_t arccpyC(const char *from, const char *to) {
  return qxf::entry(int32_t{-1}, [&] { return tw::copy(&arccpy_, from, to); });
}
