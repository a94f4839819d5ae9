// The PAL family: the polygons of a coverage, one variable-length record per
// polygon, in the PAL file (file code 11), its alternate copy the PFF file
// (code 29) or the PAL file of a region subclass (code 90, by path).
//
// A record on disk is the box (4-byte floats in a single-precision file,
// 8-byte floats in a double one), the triple count n and n triples of int32:
// 5 + 3n or 9 + 3n words.  In memory it is the PAL record of qxfeat/palrec.h,
// always double precision, holding at most 10,000 triples (one block) at a
// time: reads and writes move the box, the count and the first block, and
// the further blocks of a longer record go through the block routines
// palrdm_ and palwtm_ on the record the handle started last (the record
// calls of qxbase: qxb_vfetch_next/qxb_vfetch_record start a record and
// fetch its header and first block in one call, vrdr4_ reads a further
// block, vwrt3_/vwrtr3_/vwrtm3_/vwrtr4_ write piecewise).
//
// State: the PAL handle table of the feature-class file model (handles
// 201..260) with one field of its own per handle, the continuation flag
// (-1 after palrd_ returned only the first block of a longer record and
// before any block read; palrd_ then reads the rest of that record before it
// moves on), and PALREC, the library's one shared PAL record.  Each handle's
// work record carries the header and first block read (at most 9 + 30,000
// words) and the single-precision box and triples written, so a transfer
// allocates nothing in steady state.
//
// Fixed limits: 10,000 triples per transfer (the size of PALREC, whose slot
// layout the polygon routines of other layers rely on).  A stored record
// whose length disagrees with its count, or that is shorter than its header,
// is a failed read that leaves the caller's record untouched.
#include "featurefiles/pal.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "featurefiles/family_twins.hpp"
#include "featurefiles/model.hpp"
#include "featurefiles/palrec.hpp"
#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"

qxf_pal_record PALREC{};

static_assert(offsetof(qxf_pal_record, box) == 0);
static_assert(offsetof(qxf_pal_record, count) == 32, "the count is word 9");
static_assert(offsetof(qxf_pal_record, triples) == 36, "slot 1 starts at word 10");

namespace qxf::ff::pal {
namespace {

constexpr Family kPal{
    .name = "PAL",
    .base_code = kPalCode,
    .has_variant5 = true,
    .has_variant6 = true,
    .create_paths_from_3 = false,
    .fixed_words_single = 0,  // variable-length records
    .fixed_words_double = 0,
    .open_tag = "PALOPN",
    .create_tag = "PALCRE",
    .alternate_code = kPffCode,  // the PFF file
};

constexpr int32_t kHeadSingle = 5;        // box as 4-byte floats, count
constexpr int32_t kHeadDouble = 9;        // box as 8-byte floats, count
constexpr int32_t kBoxValues = 4;         // xmin, ymin, xmax, ymax
constexpr std::size_t kCountOffset = 32;  // bytes: the count in memory
constexpr std::size_t kSlotsOffset = 36;  // bytes: slot 1 in memory
constexpr int32_t kOutsideRecord = -1;    // palrdm_: a first index outside the record
constexpr int32_t kContinues = -1;        // continuation flag set

struct PalTable {
  HandleTable handles;
  std::array<int32_t, kHandleCount> continuation{};  // by HandleTable::index
};

// Constant-initialised, so that every call reaches it without the guard
// of a function-local static.
constinit PalTable g_table;
PalTable &table() {
  return g_table;
}

int32_t &continuation(int32_t handle) {
  return table().continuation[HandleTable::index(handle)];
}

// ---- the record in memory ------------------------------------------------------

int32_t count_of(const void *record) {
  int32_t n = 0;
  std::memcpy(&n, static_cast<const char *>(record) + kCountOffset, sizeof n);
  return n;
}

void set_count(void *record, int32_t n) {
  std::memcpy(static_cast<char *>(record) + kCountOffset, &n, sizeof n);
}

char *slots(void *record) {
  return static_cast<char *>(record) + kSlotsOffset;
}

int32_t head_words(bool is_double) {
  return is_double ? kHeadDouble : kHeadSingle;
}

// The stored length of a record of n triples; -1 when n is negative or the
// length does not fit a record.
int64_t stored_words(int32_t n, bool is_double) {
  if (n < 0) return -1;
  const int64_t words = head_words(is_double) + int64_t{kTripleWords} * n;
  return words <= INT32_MAX ? words : -1;
}

// The word of the stored record (from 1) where triple b starts.
int64_t first_word_of(int32_t b, bool is_double) {
  return int64_t{kTripleWords} * b + (is_double ? 7 : 3);
}

int32_t block_size(int32_t n, int32_t b) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{n} - b + 1, kBlockTriples));
}

// ---- reading -----------------------------------------------------------------------

// The words of a record that a read fetches: the header and the first
// block of triples.
int32_t fetch_limit(bool is_double) {
  return head_words(is_double) + kTripleWords * kBlockTriples;
}

// Converts a fetched record (`length` words stored, its first words in
// `words`) into the caller's record: box, full count, triples 1..min(n,
// 10,000).  The header is checked first, so that a short or inconsistent
// record leaves the caller's record untouched (kBadRecord).  n receives the
// count.
int32_t read_fetched(const Slot &slot, int32_t length, const void *words, void *record,
                     int32_t *n) {
  const bool is_double = slot.is_double();
  const int32_t head = head_words(is_double);
  if (length < head) return kBadRecord;
  const auto *in = static_cast<const int32_t *>(words);
  int32_t count = 0;
  ints_to_native(in + head - 1, &count, 1, slot);
  if (stored_words(count, is_double) != length) return kBadRecord;
  ints_to_native(in + head, slots(record), kTripleWords * std::min(count, kBlockTriples), slot);
  if (is_double)
    doubles_to_native(in, record, kBoxValues, slot);
  else
    widen_to_native(in, record, kBoxValues, slot);
  set_count(record, count);
  *n = count;
  return 0;
}

// ---- writing -----------------------------------------------------------------------

// Converts words of the caller's record to the file's byte order in place
// and back when it goes out of scope, also when the write ends the call.
class InFileOrder {
 public:
  InFileOrder(void *record, int32_t box_values, int32_t int_words, const Slot &slot)
      : record_(record), box_(box_values), ints_(int_words), slot_(slot) {
    if (box_ > 0) double_to_file(record_, box_, slot_);
    int_to_file(ints(), ints_, slot_);
  }
  ~InFileOrder() {
    int_to_native(ints(), ints_, slot_);
    if (box_ > 0) double_to_native(record_, box_, slot_);
  }
  InFileOrder(const InFileOrder &) = delete;
  InFileOrder &operator=(const InFileOrder &) = delete;

 private:
  // The int32 words follow the box directly (count, then the triples), or
  // are the slots alone when no box is converted.
  void *ints() const {
    return static_cast<char *>(record_) + (box_ > 0 ? kCountOffset : kSlotsOffset);
  }
  void *record_;
  int32_t box_, ints_;
  const Slot &slot_;
};

// The header and the first t triples of the caller's record in the file's
// terms, handed to put(words, count) as one run of head + 3t words.  Double
// precision: the caller's record converted in place and back; single: the
// box narrowed into the handle's work record with the words after it.
template <class Put>
void put_head(Slot &slot, void *record, int32_t t, Put put) {
  const int32_t ints = 1 + kTripleWords * t;
  if (slot.is_double()) {
    const InFileOrder order(record, kBoxValues, ints, slot);
    put(static_cast<const void *>(record), kHeadDouble - 1 + ints);
    return;
  }
  auto *work = static_cast<int32_t *>(slot.work.words(std::size_t(kHeadSingle - 1 + ints)));
  narrow_to_file(record, work, kBoxValues, slot);
  std::memcpy(work + kBoxValues, static_cast<const char *>(record) + kCountOffset, std::size_t(ints) * 4);
  int_to_file(work + kBoxValues, ints, slot);
  put(static_cast<const void *>(work), kHeadSingle - 1 + ints);
}

// Slots 1..m of the caller's record in the file's byte order, handed to
// put(words, count): in place and back (double), through the work record
// (single).
template <class Put>
void put_slots(Slot &slot, void *record, int32_t m, Put put) {
  const int32_t words = kTripleWords * m;
  if (slot.is_double()) {
    const InFileOrder order(record, 0, words, slot);
    put(static_cast<const void *>(slots(record)), words);
    return;
  }
  void *work = slot.work.words(std::size_t(words));
  std::memcpy(work, slots(record), std::size_t(words) * 4);
  int_to_file(work, words, slot);
  put(static_cast<const void *>(work), words);
}

// palwt_ (recno_out given) and palwtr_ (recno_in given).
void write_record(const char *tag, std::string_view failure, const int32_t *handle,
                  int32_t *recno_out, const int32_t *recno_in, void *record) {
  Slot *slot = table().handles.find_open(handle);
  if (slot == nullptr) handle_not_open(tag, handle);
  const int32_t n = count_of(record);
  const int64_t full = stored_words(n, slot->is_double());
  if (full < 0) fatal_text(failure);
  const int32_t length = static_cast<int32_t>(full);
  const int32_t ch = slot->channel;
  put_head(*slot, record, std::min(n, kBlockTriples), [&](const void *words, int32_t count) {
    if (n <= kBlockTriples) {
      if (recno_out != nullptr) {
        vwrite_(&ch, recno_out, words, &count);
      } else {
        vwritr_(&ch, recno_in, words, &count);
      }
      return;
    }
    int32_t st = 0;
    if (recno_out != nullptr) {
      vwrt3_(&ch, recno_out, &length, &st);
    } else {
      vwrtr3_(&ch, recno_in, &length, &st);
    }
    const int32_t first = 1;
    if (st == 0) vwrtr4_(&ch, &first, &count, words, &st);
    if (st != 0) fatal_text(failure);
  });
}

void write_block(const int32_t *handle, const int32_t *first, void *record) {
  constexpr std::string_view kFailure = "Error in file write (PALWTM)";
  Slot *slot = table().handles.find_open(handle);
  if (slot == nullptr) handle_not_open("PALWTM", handle);
  const bool is_double = slot->is_double();
  const int32_t n = count_of(record);
  const int32_t b = *first;
  // A first index outside the record would write over its header or past
  // its end: refused, since the block cannot be written where it belongs.
  if (b < 1 || b > n) fatal_text(kFailure);
  const int64_t full = stored_words(n, is_double);
  if (full < 0) fatal_text(kFailure);
  const int32_t length = static_cast<int32_t>(full);
  const int32_t at = static_cast<int32_t>(first_word_of(b, is_double));  // fits: b <= n
  const int32_t ch = slot->channel;
  int32_t st = 0;
  vwrtm3_(&ch, &length, &st);
  if (st != 0) fatal_text(kFailure);
  put_head(*slot, record, 0, [&](const void *words, int32_t count) {
    const int32_t one = 1;
    vwrtr4_(&ch, &one, &count, words, &st);
    if (st != 0) fatal_text(kFailure);
  });
  put_slots(*slot, record, block_size(n, b), [&](const void *words, int32_t count) {
    vwrtr4_(&ch, &at, &count, words, &st);
    if (st != 0) fatal_text(kFailure);
  });
}

// ---- opening and creating ---------------------------------------------------------

void open_pal(int32_t *handle, Name cover, const int32_t *iotype, const int32_t *kfile,
              int32_t *status) {
  open_file(table().handles, kPal, handle, cover, iotype, kfile, status);
  continuation(*handle) = 0;
  if (*status != 0) *handle = 0;
}

void create_pal(int32_t *handle, Name cover, const int32_t *keep, const int32_t *kfile,
                int32_t *status) {
  create_file(table().handles, kPal, handle, cover, keep, kfile, status);
  // A new file has no record in progress, whatever the slot held before.
  continuation(*handle) = 0;
}

}  // namespace
}  // namespace qxf::ff::pal

using namespace qxf::ff;
using namespace qxf::ff::pal;

extern "C" void palbd_(void) {
  qxf::entry([] { table().handles.reset(); });
}

extern "C" void palopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                         const int32_t *kfile, int32_t *status, size_t cover_len) {
  qxf::entry([&] { open_pal(handle, name(cover, cover_len), iotype, kfile, status); });
}

extern "C" void palcre_(int32_t *handle, const char *cover, const int32_t *keep,
                        const int32_t *kfile, int32_t *status, size_t cover_len) {
  qxf::entry([&] { create_pal(handle, name(cover, cover_len), keep, kfile, status); });
}

extern "C" void palopn3_(int32_t *handle, const char *cover, const char *subclass,
                         const int32_t *iotype, int32_t *status, size_t cover_len,
                         size_t subclass_len) {
  qxf::entry([&] {
    const Path path =
        subclass_path(name(cover, cover_len), name(subclass, subclass_len), kRegionCode);
    palopn_(handle, path.data(), iotype, &kKfilePath, status, path.size());
  });
}

extern "C" void palcre3_(int32_t *handle, const char *cover, const char *subclass,
                         const int32_t *keep, int32_t *status, size_t cover_len,
                         size_t subclass_len) {
  qxf::entry([&] {
    const Name c = name(cover, cover_len);
    const int32_t precision = coverage_precision(c);
    if (precision == 0) {
      *status = kNoPrecision;
      return;
    }
    const Path path = subclass_path(c, name(subclass, subclass_len), kRegionCode);
    const int32_t kfile = precision == kDoublePrecision ? kKfilePathDouble : kKfilePath;
    palcre_(handle, path.data(), keep, &kfile, status, path.size());
  });
}

extern "C" void palcls2_(const int32_t *handle) {
  qxf::entry([&] { close_file(table().handles, handle); });
}

// palrd2_: a set continuation flag makes it finish the previous record's
// blocks before it moves on.
extern "C" void palrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status) {
  qxf::entry([&] {
    Slot *slot = table().handles.find_open(handle, status);
    if (slot == nullptr) return;
    int32_t &flag = continuation(*handle);
    if (flag != 0) {
      const int32_t n = count_of(record);
      for (int64_t b = kBlockTriples + 1; b <= n; b += kBlockTriples) {
        const int32_t first = static_cast<int32_t>(b);
        int32_t st = 0;
        palrdm_(handle, &first, record, &st);
        if (st != 0) {
          *status = st;
          return;
        }
      }
      flag = 0;
    }
    int32_t number = 0;
    int32_t length = 0;
    int32_t n = 0;
    const void *words = nullptr;
    int32_t st = fetch_next(*slot, &number, &length, &words, fetch_limit(slot->is_double()));
    if (st == 0) st = read_fetched(*slot, length, words, record, &n);
    if (st == 0) {
      *recno = number;
      if (n > kBlockTriples) flag = kContinues;
    }
    *status = st;
  });
}

extern "C" void palrdr2_(const int32_t *handle, const int32_t *recno, void *record,
                         int32_t *status) {
  qxf::entry([&] {
    Slot *slot = table().handles.find_open(handle, status);
    if (slot == nullptr) return;
    int32_t length = 0;
    int32_t n = 0;
    const void *words = nullptr;
    int32_t st =
        fetch_number(*slot, *recno, &length, &words, fetch_limit(slot->is_double()));
    if (st == 0) st = read_fetched(*slot, length, words, record, &n);
    *status = st;
  });
}

extern "C" void palrdm2_(const int32_t *handle, const int32_t *first, void *record,
                         int32_t *status) {
  qxf::entry([&] {
    Slot *slot = table().handles.find_open(handle, status);
    if (slot == nullptr) return;
    continuation(*handle) = 0;
    const int32_t n = count_of(record);
    const int32_t b = *first;
    const int64_t at = first_word_of(b, slot->is_double());
    if (b < 1 || b > n || at > INT32_MAX) {
      *status = kOutsideRecord;
      return;
    }
    const int32_t words = kTripleWords * block_size(n, b);
    int32_t st = read_words(slot->channel, static_cast<int32_t>(at), words, slots(record));
    if (st == 0) int_to_native(slots(record), words, *slot);
    *status = st;
  });
}

extern "C" void palrrl_(const int32_t *handle, const int32_t *recno, int32_t *triples,
                        int32_t *status) {
  qxf::entry([&] {
    Slot *slot = table().handles.find_open(handle, status);
    if (slot == nullptr) return;
    int32_t length = 0;
    const int32_t st = start_number(slot->channel, *recno, &length);
    if (st != 0) {
      *status = st;
      return;
    }
    const int32_t type = slot->vfile_type;
    const bool known = type == 0 || type == 1 || type == 2;
    const int32_t head = head_words(type != kVfileTypeSingle && slot->is_double());
    if (known && length < head) {
      *status = kBadRecord;
      return;
    }
    *triples = known ? (length - head) / kTripleWords : 0;
    *status = 0;
  });
}

// palwt_: a double-precision record is converted in place and back; a
// single one goes through the work record.
extern "C" void palwt_(const int32_t *handle, int32_t *recno, void *record) {
  qxf::entry([&] {
    write_record("PALWT", "Error in file write (PALWT)", handle, recno, nullptr, record);
  });
}

extern "C" void palwtr_(const int32_t *handle, const int32_t *recno, void *record) {
  qxf::entry([&] {
    write_record("PALWTR", "Error in file write (PALWTR)", handle, nullptr, recno, record);
  });
}

extern "C" void palwtm_(const int32_t *handle, const int32_t *first, void *record) {
  qxf::entry([&] { write_block(handle, first, record); });
}

extern "C" void palrec2_(const int32_t *handle, int32_t *count) {
  qxf::entry([&] { record_count(table().handles, handle, count); });
}

extern "C" void palsiz2_(const int32_t *handle, int32_t *size) {
  qxf::entry([&] { file_size(table().handles, handle, size); });
}

extern "C" void palnxt_(const int32_t *handle, int32_t *recno) {
  qxf::entry([&] { next_number(table().handles, handle, recno); });
}

extern "C" void palrew_(const int32_t *handle) {
  qxf::entry([&] { rewind_file(table().handles, handle); });
}

extern "C" void palfsh_(const int32_t *handle) {
  qxf::entry([&] { flush_file(table().handles, handle); });
}

extern "C" void paldlr_(const int32_t *handle, const int32_t *recno, int32_t *status) {
  qxf::entry([&] { delete_record(table().handles, handle, recno, status); });
}

extern "C" void palexi3_(const char *cover, int32_t *exists, size_t cover_len) {
  qxf::entry([&] { file_exists(kPal, name(cover, cover_len), exists); });
}

extern "C" void palexi4_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                         size_t subclass_len) {
  qxf::entry([&] {
    *exists = 0;
    if (qxb::trim_field(subclass, subclass_len) == "*") {
      *exists = qxb::logical(has_subclass(name(cover, cover_len), kRegionClass));
      return;
    }
    const Path path =
        subclass_path(name(cover, cover_len), name(subclass, subclass_len), kRegionCode);
    vexist_(path.data(), exists, path.size());
  });
}

extern "C" void paldel_(const char *cover, const int32_t *kfile, int32_t *status,
                        size_t cover_len) {
  qxf::entry([&] { delete_file(kPal, name(cover, cover_len), kfile, status); });
}

extern "C" void paldel2_(const char *cover, const char *subclass, int32_t *status, size_t cover_len,
                         size_t subclass_len) {
  qxf::entry([&] {
    const Path path =
        subclass_path(name(cover, cover_len), name(subclass, subclass_len), kRegionCode);
    vdelet_(path.data(), status, path.size());
  });
}

extern "C" void palren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len) {
  qxf::entry([&] { rename_file(kPal, name(cover, cover_len), kopt, status); });
}

// ---- value-argument twins (contracts: qxfeat/featurefiles.h) -------------------

namespace tw = qxf::ff::twins;

namespace {

// The twins whose routines take a subclass after the cover.
int32_t open_subclass(void (*routine)(int32_t *, const char *, const char *, const int32_t *,
                                      int32_t *, size_t, size_t),
                      const char *cover, const char *subclass, int32_t mode) {
  const qxf::twin::Text c(cover);
  const qxf::twin::Text s(subclass);
  int32_t handle = 0;
  int32_t status = 0;
  routine(&handle, c.data, s.data, &mode, &status, c.size, s.size);
  return qxf::twin::handle_or_status(handle, status);
}

}  // namespace

extern "C" int32_t palclsC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&palcls_, h); });
}
extern "C" int32_t palrewC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&palrew_, h); });
}
extern "C" int32_t palexiC(const char *cover) {
  return qxf::entry(int32_t{0}, [&] { return tw::exists(&palexi_, cover, true); });
}
extern "C" int32_t palexi2C(const char *cover, const char *subclass) {
  return qxf::entry(int32_t{0}, [&] { return tw::exists_subclass(&palexi2_, cover, subclass); });
}
extern "C" int32_t palopnC(const char *cover, int32_t iotype, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::open(&palopn_, cover, iotype, kfile); });
}
extern "C" int32_t palopn3C(const char *cover, const char *subclass, int32_t iotype) {
  return qxf::entry(int32_t{-1}, [&] { return open_subclass(&palopn3_, cover, subclass, iotype); });
}
extern "C" int32_t palcreC(const char *cover, int32_t keep, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::open(&palcre_, cover, keep, kfile); });
}
extern "C" int32_t palcre3C(const char *cover, const char *subclass, int32_t keep) {
  return qxf::entry(int32_t{-1}, [&] { return open_subclass(&palcre3_, cover, subclass, keep); });
}
extern "C" int32_t palrdC(int32_t h, int32_t *recno, void *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_next(&palrd_, h, recno, record); });
}
extern "C" int32_t palrdrC(int32_t h, int32_t n, void *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_number(&palrdr_, h, n, record); });
}
extern "C" int32_t palrdmC(int32_t h, int32_t first, void *record) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_number(&palrdm_, h, first, record); });
}
extern "C" int32_t palwtC(int32_t h, int32_t *recno, void *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::append(&palwt_, h, recno, record); });
}
extern "C" int32_t palwtrC(int32_t h, int32_t n, void *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::rewrite(&palwtr_, h, n, record); });
}
extern "C" int32_t palwtmC(int32_t h, int32_t first, void *record) {
  return qxf::entry(int32_t{0}, [&] { return tw::rewrite(&palwtm_, h, first, record); });
}
extern "C" int32_t paldlrC(int32_t h, int32_t n) {
  return qxf::entry(int32_t{-1}, [&] { return tw::delete_record(&paldlr_, h, n); });
}
extern "C" int32_t palrecC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&palrec_, h); });
}
extern "C" int32_t palnxtC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&palnxt_, h); });
}
extern "C" int32_t paldelC(const char *cover, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&paldel_, cover, kfile); });
}
extern "C" int32_t palrenC(const char *cover, int32_t kopt) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&palren_, cover, kopt); });
}
