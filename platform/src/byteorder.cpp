// Byte order of file words: the process file order, the conversions by
// channel kind, the little-endian conversions, the conversion tables of
// table channels, the fixed-field conversions of directory and item records,
// and the word, precision and byte moves.
//
// State: the process file order (latched on first use, or set by a test
// while no file is open); per table channel its registered byte-order state
// and its conversion table (start, type, width of each binary item).  Table
// channels have no fixed limit here; the engine's own table bounds them.
// A table record is at most kRecordBytes long, so an item that would end
// beyond it is never converted.
#include "byteorder.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "lifecycle.hpp"
#include "openfiles.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/testing_files.hpp"
#include "vfile.hpp"

// The conversion and swap loops of this file are vector code: the build's
// -O2 leaves loops scalar in g++, so they ask for vectorisation themselves.
#if defined(__GNUC__) && !defined(__clang__)
#define QXB_VECTOR_LOOP __attribute__((optimize("tree-vectorize")))
#else
#define QXB_VECTOR_LOOP
#endif

namespace qxb::byteorder {
namespace {

constexpr int kRecordBytes = 4096;  // longest table record

std::optional<int32_t> &order_setting() {
  static std::optional<int32_t> o;
  return o;
}

int32_t order_from_environment() {
  const char *v = std::getenv("QXBASE_FILE_ORDER");
  return (v != nullptr && same_text_nocase(v, "big")) ? kBig : kLittle;
}

struct Item {
  int32_t start;  // byte from 1
  int32_t width;  // 2, 4 or 8
};

struct TableChannel {
  int32_t state = -1;        // registered byte-order state, -1 none
  bool has_table = false;    // aloswp_ made a table
  std::vector<Item> items;   // binary items to convert
};

std::map<int32_t, TableChannel> &tables() {
  static std::map<int32_t, TableChannel> &t = qxb::lasting<std::map<int32_t, TableChannel>>();
  return t;
}

void reset() {
  order_setting().reset();
  tables().clear();
}

const bool registered = lifecycle::add("byteorder", nullptr, &reset, &reset);

}  // namespace

int32_t file_order() {
  auto &o = order_setting();
  if (!o) o = order_from_environment();
  return *o;
}

bool needs_swap(int32_t order) {
  if (order != kLittle && order != kBig) order = file_order();
  return (order == kBig) != kNativeBig;
}

namespace {

// Reverses the bytes of count values of one fixed width in one plain loop,
// which the compiler turns into vector code.
template <class Word, Word (*Reverse)(Word)>
QXB_VECTOR_LOOP void reverse_each(unsigned char *p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    Word w;
    std::memcpy(&w, p + i * sizeof w, sizeof w);
    w = Reverse(w);
    std::memcpy(p + i * sizeof w, &w, sizeof w);
  }
}

uint16_t reverse16(uint16_t v) { return __builtin_bswap16(v); }
uint32_t reverse32(uint32_t v) { return __builtin_bswap32(v); }
uint64_t reverse64(uint64_t v) { return __builtin_bswap64(v); }

}  // namespace

void swap_items(void *buffer, std::size_t count, std::size_t width) {
  auto *p = static_cast<unsigned char *>(buffer);
  switch (width) {
    case 2: return reverse_each<uint16_t, reverse16>(p, count);
    case 4: return reverse_each<uint32_t, reverse32>(p, count);
    case 8: return reverse_each<uint64_t, reverse64>(p, count);
    default:
      for (std::size_t i = 0; i < count; ++i, p += width) std::reverse(p, p + width);
  }
}

namespace {

// The order of the words of a table channel's records.
int32_t table_order(const TableChannel &t) {
  return t.state == kLittle || t.state == kBig ? t.state : file_order();
}

// The order of the words of a channel of the given kind.
int32_t channel_order(const int32_t *kind, const int32_t *channel) {
  const int32_t k = kind ? *kind : 0;
  const int32_t ch = channel ? *channel : 0;
  if (k == 1) {
    const int32_t o = vfile::word_order(ch);
    return o != 0 ? o : file_order();
  }
  if (k == 3) {
    auto it = tables().find(ch);
    if (it != tables().end()) return table_order(it->second);
  }
  return file_order();
}

void convert(void *buffer, const int32_t *count, std::size_t width, const int32_t *kind,
             const int32_t *channel) {
  if (buffer == nullptr || count == nullptr || *count < 1) return;
  if (needs_swap(channel_order(kind, channel)))
    swap_items(buffer, static_cast<std::size_t>(*count), width);
}

// Little-endian to native and back are the same swap.
void convert_le(void *buffer, const int32_t *count, std::size_t width) {
  if (buffer == nullptr || count == nullptr || *count < 1) return;
  if (kNativeBig) swap_items(buffer, static_cast<std::size_t>(*count), width);
}

void convert_table(void *record, const int32_t *kind, const int32_t *channel) {
  if (record == nullptr || kind == nullptr || *kind != 3 || channel == nullptr) return;
  auto it = tables().find(*channel);
  if (it == tables().end() || !needs_swap(table_order(it->second))) return;
  auto *bytes = static_cast<unsigned char *>(record);
  for (const Item &item : it->second.items)
    swap_items(bytes + item.start - 1, 1, static_cast<std::size_t>(item.width));
}

// Fixed fields of a record, in the process file order of fixed-record files.
template <std::size_t N2, std::size_t N4>
void convert_fields(void *record, const std::array<int, N2> &int16_at,
                    const std::array<int, N4> &int32_at) {
  if (record == nullptr || !needs_swap(kStandard)) return;
  auto *bytes = static_cast<unsigned char *>(record);
  for (int off : int16_at) swap_items(bytes + off, 1, 2);
  for (int off : int32_at) swap_items(bytes + off, 1, 4);
}

// Offsets of the numeric fields of the 380-byte directory record and of the
// 144-byte item record.
constexpr std::array<int, 9> kDirInt16 = {40, 42, 60, 62, 68, 70, 72, 74, 76};
constexpr std::array<int, 6> kDirInt32 = {64, 328, 332, 336, 340, 344};
constexpr std::array<int, 19> kItemInt16 = {16, 18, 20, 22, 24,  26,  28,  30,  32, 34,
                                            36, 38, 40, 74, 76, 110, 112, 114, 116};
constexpr std::array<int, 0> kNone = {};

}  // namespace
}  // namespace qxb::byteorder

namespace qxb::testing {

bool set_file_order(FileOrder order) {
  for (const auto &e : openfiles::entries())
    if (e.kind == openfiles::Kind::variable || e.kind == openfiles::Kind::fixed ||
        e.kind == openfiles::Kind::plain || e.kind == openfiles::Kind::memory)
      return false;
  byteorder::order_setting() = order == FileOrder::big ? byteorder::kBig : byteorder::kLittle;
  return true;
}

FileOrder file_order() {
  return byteorder::file_order() == byteorder::kBig ? FileOrder::big : FileOrder::little;
}

}  // namespace qxb::testing

using namespace qxb::byteorder;

extern "C" {

// swpini_(n): nothing to build; the file order is latched here at the
// latest.
void swpini_(const int32_t *) { (void)file_order(); }

// File order <-> native by channel kind (see byteorder.h).  Each converts
// `count` items in place; the direction only names the caller's intent,
// since a swap is its own inverse.
void swi2tn_(void *b, const int32_t *n, const int32_t *k, const int32_t *c) { convert(b, n, 2, k, c); }
void swi2fn_(void *b, const int32_t *n, const int32_t *k, const int32_t *c) { convert(b, n, 2, k, c); }
void swi4tn_(void *b, const int32_t *n, const int32_t *k, const int32_t *c) { convert(b, n, 4, k, c); }
void swi4fn_(void *b, const int32_t *n, const int32_t *k, const int32_t *c) { convert(b, n, 4, k, c); }
void swr4tn_(void *b, const int32_t *n, const int32_t *k, const int32_t *c) { convert(b, n, 4, k, c); }
void swr4fn_(void *b, const int32_t *n, const int32_t *k, const int32_t *c) { convert(b, n, 4, k, c); }
void swd8tn_(void *b, const int32_t *n, const int32_t *k, const int32_t *c) { convert(b, n, 8, k, c); }
void swd8fn_(void *b, const int32_t *n, const int32_t *k, const int32_t *c) { convert(b, n, 8, k, c); }

// Little-endian <-> native (buffer, count), whatever the process setting.
void swi2ln_(void *b, const int32_t *n) { convert_le(b, n, 2); }
void swi4ln_(void *b, const int32_t *n) { convert_le(b, n, 4); }
void swr4ln_(void *b, const int32_t *n) { convert_le(b, n, 4); }
void swd8ln_(void *b, const int32_t *n) { convert_le(b, n, 8); }
void swi2nl_(void *b, const int32_t *n) { convert_le(b, n, 2); }
void swi4nl_(void *b, const int32_t *n) { convert_le(b, n, 4); }
void swr4nl_(void *b, const int32_t *n) { convert_le(b, n, 4); }
void swd8nl_(void *b, const int32_t *n) { convert_le(b, n, 8); }

// aloswp_(channel, item count): an empty conversion table for the channel;
// the count only sizes it.
void aloswp_(const int32_t *channel, const int32_t *items) {
  if (channel == nullptr) return;
  auto &t = tables()[*channel];
  t.has_table = true;
  t.items.clear();
  if (items != nullptr && *items > 0) t.items.reserve(static_cast<std::size_t>(std::min(*items, 4096)));
}

// setswp_(channel, start, type, width): registers a B item (type 5, width 2
// or 4) or an F item (type 6, width 4 or 8) for conversion; other types and
// widths, starts below 1 and items ending beyond 4096 bytes are carried
// unchanged.
void setswp_(const int32_t *channel, const int32_t *start, const int32_t *type, const int32_t *width) {
  if (channel == nullptr || start == nullptr || type == nullptr || width == nullptr) return;
  const bool binary = (*type == 5 && (*width == 2 || *width == 4)) ||
                      (*type == 6 && (*width == 4 || *width == 8));
  if (!binary || *start < 1 || *start - 1 + *width > kRecordBytes) return;
  auto &t = tables()[*channel];
  t.has_table = true;
  t.items.push_back({*start, *width});
}

// freswp_(channel): releases the channel's conversion table (its
// registered state stays until setswpchn_ changes it).
void freswp_(const int32_t *channel) {
  if (channel == nullptr) return;
  auto it = tables().find(*channel);
  if (it == tables().end()) return;
  it->second.has_table = false;
  it->second.items.clear();
  if (it->second.state == -1) tables().erase(it);
}

void swptbltn_(void *record, const int32_t *kind, const int32_t *channel) {
  convert_table(record, kind, channel);
}
void swptblfn_(void *record, const int32_t *kind, const int32_t *channel) {
  convert_table(record, kind, channel);
}

// getswpchn_(kind, channel, state out): see byteorder.h.
void getswpchn_(const int32_t *kind, const int32_t *channel, int32_t *state) {
  if (state == nullptr) return;
  const int32_t k = kind ? *kind : 0;
  const int32_t ch = channel ? *channel : 0;
  if (k == 1) {
    *state = qxb::vfile::word_order(ch);
    if (*state == 0) *state = -1;
  } else if (k == 3) {
    auto it = tables().find(ch);
    *state = it == tables().end() ? -1 : it->second.state;
  } else {
    *state = kStandard;
  }
}

// setswpchn_(kind, channel, state): kind 3 stores the state (-1
// unregisters); other kinds are ignored, their files keep their orders.
void setswpchn_(const int32_t *kind, const int32_t *channel, const int32_t *state) {
  if (kind == nullptr || channel == nullptr || state == nullptr || *kind != 3) return;
  auto &t = tables()[*channel];
  t.state = *state;
  if (t.state == -1 && !t.has_table) tables().erase(*channel);
}

void swpdirbn_(void *record) { convert_fields(record, kDirInt16, kDirInt32); }
void swpdirnb_(void *record) { convert_fields(record, kDirInt16, kDirInt32); }
void swpitmbn_(void *record) { convert_fields(record, kItemInt16, kNone); }
void swpitmnb_(void *record) { convert_fields(record, kItemInt16, kNone); }

void movei_(const void *source, void *destination, const int32_t *count) {
  if (source == nullptr || destination == nullptr || count == nullptr || *count < 1) return;
  std::memmove(destination, source, static_cast<std::size_t>(*count) * 4);
}

namespace {

// Whether n values of `from_width` bytes at `from` and n of `to_width` at
// `to` share no byte: the conversions then run as one plain forward loop
// that the compiler turns into vector code.
bool apart(const void *from, std::size_t from_width, const void *to, std::size_t to_width, std::size_t n) {
  const auto a = reinterpret_cast<std::uintptr_t>(from), b = reinterpret_cast<std::uintptr_t>(to);
  return a + n * from_width <= b || b + n * to_width <= a;
}

QXB_VECTOR_LOOP void narrow_apart(const double *__restrict source, float *__restrict destination, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) destination[i] = static_cast<float>(source[i]);
}

QXB_VECTOR_LOOP void widen_apart(const float *__restrict source, double *__restrict destination, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) destination[i] = source[i];
}

}  // namespace

void mover_(const double *source, float *destination, const int32_t *count) {
  if (source == nullptr || destination == nullptr || count == nullptr || *count < 1) return;
  const auto n = static_cast<std::size_t>(*count);
  if (apart(source, sizeof(double), destination, sizeof(float), n)) {
    narrow_apart(source, destination, n);
    return;
  }
  // Forward is safe when the narrower destination starts at or before the
  // source; otherwise go through a copy.
  if (static_cast<const void *>(destination) <= static_cast<const void *>(source) ||
      static_cast<const void *>(destination) >= static_cast<const void *>(source + n)) {
    for (std::size_t i = 0; i < n; ++i) {
      double v;
      std::memcpy(&v, source + i, sizeof v);
      const auto f = static_cast<float>(v);
      std::memcpy(destination + i, &f, sizeof f);
    }
    return;
  }
  std::vector<double> copy(source, source + n);
  for (std::size_t i = 0; i < n; ++i) destination[i] = static_cast<float>(copy[i]);
}

void moved_(const float *source, double *destination, const int32_t *count) {
  if (source == nullptr || destination == nullptr || count == nullptr || *count < 1) return;
  const auto n = static_cast<std::size_t>(*count);
  if (apart(source, sizeof(float), destination, sizeof(double), n)) {
    widen_apart(source, destination, n);
    return;
  }
  // Backward is safe when the wider destination starts at or after the
  // source; otherwise go through a copy.
  if (static_cast<const void *>(destination) >= static_cast<const void *>(source) ||
      static_cast<const void *>(destination + n) <= static_cast<const void *>(source)) {
    for (std::size_t i = n; i-- > 0;) {
      float f;
      std::memcpy(&f, source + i, sizeof f);
      const double v = f;
      std::memcpy(destination + i, &v, sizeof v);
    }
    return;
  }
  std::vector<float> copy(source, source + n);
  for (std::size_t i = 0; i < n; ++i) destination[i] = copy[i];
}

void bytmov_(const void *source, const int32_t *source_start, void *destination,
             const int32_t *destination_start, const int32_t *count) {
  if (source == nullptr || destination == nullptr || source_start == nullptr ||
      destination_start == nullptr || count == nullptr || *count < 1 || *source_start < 1 ||
      *destination_start < 1)
    return;
  std::memmove(static_cast<char *>(destination) + (*destination_start - 1),
               static_cast<const char *>(source) + (*source_start - 1), static_cast<std::size_t>(*count));
}

void bytchr_(const void *record, const int32_t *record_length, const int32_t *start,
             const int32_t *width, char *text, size_t text_len) {
  qxb::blank_field(text, text_len);
  if (record == nullptr || record_length == nullptr || start == nullptr || width == nullptr ||
      text == nullptr || *start < 1 || *width < 1 || *start > *record_length)
    return;
  const int64_t avail = int64_t(*record_length) - (*start - 1);
  const auto n = static_cast<std::size_t>(std::min<int64_t>({*width, avail, int64_t(text_len)}));
  std::memcpy(text, static_cast<const char *>(record) + (*start - 1), n);
}

void chrbyt_(const char *text, void *record, const int32_t *record_length, const int32_t *start,
             const int32_t *width, size_t text_len) {
  if (record == nullptr || record_length == nullptr || start == nullptr || width == nullptr ||
      *start < 1 || *width < 1 || *start > *record_length)
    return;
  const int64_t avail = int64_t(*record_length) - (*start - 1);
  const auto w = static_cast<std::size_t>(std::min<int64_t>(*width, avail));
  char *dst = static_cast<char *>(record) + (*start - 1);
  const std::size_t n = text == nullptr ? 0 : std::min(w, text_len);
  if (n > 0) std::memmove(dst, text, n);
  if (w > n) std::memset(dst + n, ' ', w - n);
}

void ints_(const int32_t *value, void *destination) {
  if (value == nullptr || destination == nullptr) return;
  const auto v = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(*value) & 0xFFFFu));
  std::memcpy(destination, &v, sizeof v);
}

void byteint_(const void *byte, int32_t *value) {
  if (byte == nullptr || value == nullptr) return;
  *value = *static_cast<const unsigned char *>(byte);
}

void intbyte_(const int32_t *value, void *byte) {
  if (value == nullptr || byte == nullptr) return;
  *static_cast<unsigned char *>(byte) = static_cast<unsigned char>(static_cast<uint32_t>(*value) & 0xFFu);
}

}  // extern "C"
