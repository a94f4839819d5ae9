// The ANN family: the annotation subclass files of a coverage, one
// variable-length record per annotation, on the feature-class file model.
//
// Three stored formats, told apart by the stored type code at open:
//   67 (single) / -67 (double)  the new format, the only one created here:
//       34 header words in double precision (31 in single), the text, the
//       extra points, the line points, a trailing word and a pad word;
//   95                          an obsolete format, refused at open;
//   16 or any other value       the old format: at most 4 stored line points
//       (points 2..n; point 1 reads as a copy of point 2), at most 3 extra
//       points, no piece list, offsets or trailing word.
// Each group of a record has its own byte-order conversion: int32 words,
// 4-byte floats, 16-bit piece starts and codes, 8-byte floats; the text
// words are stored as they are.  Files of v-file type 1 are old format,
// single precision, read as little-endian words.
//
// State: the ANN handle table (handles 201..260 of the model) with one field
// more per handle, the format flag (1 new, 0 old); the table is reset once
// per process by annbd_, whichever of start-up, open, create or close runs
// it first.  Each handle's work record holds the stored image of the record
// being read or written (at most kRecordWords words, the largest record the
// limits allow) and an aligned scratch for converting its point groups.
//
// Limits: text of 0..320 characters, 0..520 line points and abs(m) <= 5
// extra points (new format), 0..4 stored points (old format).  A stored
// record beyond them, or shorter than its header claims, is a failed read
// (-4) that leaves the caller's record untouched; a record beyond them is
// not written (a nonftl_ message; record number 0 for an append), so that
// no layout is ever overrun and no unreadable record is stored.
#include "featurefiles/ann.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "featurefiles/model.hpp"
#include "frame/entry.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/codepage.h"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxfeat/featurefiles.h"

namespace qxf::ff::ann {
namespace {

constexpr int32_t kNewFormat = 1;  // format flag of a new-format handle
constexpr int32_t kOldFormat = 0;
constexpr int32_t kStoredNew = 67;       // abs(stored type code) of the new format
constexpr int32_t kStoredObsolete = 95;  // refused at open
constexpr int32_t kObsoleteStatus = -3;  // the open's status for it
constexpr int32_t kVariableChannel = 1;  // byte-order kind of a variable-record channel
constexpr int32_t kVfileTypeLittle = 1;  // old format, single, little-endian words

// Header words of each layout.
constexpr int32_t kNewHeadDouble = 34;  // words 1..34: fields 1..13
constexpr int32_t kNewHeadSingle = 31;  // words 1..28, then three 4-byte floats
constexpr int32_t kNewFixedWords = 28;  // words 1..28: fields 1..10
constexpr int32_t kOldHeadDouble = 36;
constexpr int32_t kOldHeadSingle = 21;
constexpr int32_t kPieceValues = 2 * kMaxPieces;  // the 40 int16 of words 9..28

// The work record of a handle: the stored image, then an aligned scratch for
// converting one point group: 520 points as 8-byte floats, followed by room
// for them as 4-byte floats.
constexpr std::size_t kScratchDoubles = 2 * kMaxPoints;
constexpr std::size_t kWorkWords = std::size_t(kRecordWords) + 3 * kScratchDoubles;

struct Table {
  HandleTable handles;
  std::array<int32_t, kHandleCount> format{};  // 1 new, 0 old, per handle
  bool reset_done = false;                     // annbd_ has run once
};

Table &table() {
  static Table &t = qxb::lasting<Table>();
  return t;
}

int32_t &format_of(int32_t handle) {
  return table().format[HandleTable::index(handle)];
}

// ---- words of a stored image -----------------------------------------------------

// The byte order a record is read in: the channel's, or little-endian for
// v-file type 1.  Writes always go through the channel's order.
struct Order {
  int32_t channel;
  bool little;

  void i4(void *p, int32_t n) const {
    if (little) {
      swi4ln_(p, &n);
    } else {
      int_to_native(p, n, channel);
    }
  }
  void r4(void *p, int32_t n) const {
    if (little) {
      swr4ln_(p, &n);
    } else {
      float_to_native(p, n, channel);
    }
  }
  void d8(void *p, int32_t n) const { double_to_native(p, n, channel); }
  void i2(void *p, int32_t n) const { swi2tn_(p, &n, &kVariableChannel, &channel); }
};

// The stored image as bytes, words numbered from 1.
struct Image {
  unsigned char *bytes;
  unsigned char *at(int32_t word) const { return bytes + 4 * std::size_t(word - 1); }
};

int32_t get_i4(const Image &img, int32_t word, const Order &order) {
  int32_t v;
  std::memcpy(&v, img.at(word), 4);
  order.i4(&v, 1);
  return v;
}
float get_r4(const Image &img, int32_t word, const Order &order) {
  float v;
  std::memcpy(&v, img.at(word), 4);
  order.r4(&v, 1);
  return v;
}
double get_d8(const Image &img, int32_t word, const Order &order) {
  double v;
  std::memcpy(&v, img.at(word), 8);
  order.d8(&v, 1);
  return v;
}

// `pairs` (x, y) pairs from the image at `word` into the caller's field at
// `to`: 8-byte floats copied, 4-byte floats widened; converted in the
// aligned scratch.
void get_points(const Image &img, int32_t word, int32_t pairs, bool is_double, const Order &order,
                double *scratch, void *to) {
  const int32_t values = 2 * pairs;
  if (values <= 0) return;
  if (is_double) {
    std::memcpy(scratch, img.at(word), 8 * std::size_t(values));
    order.d8(scratch, values);
  } else {
    auto *floats = reinterpret_cast<float *>(scratch + kScratchDoubles);
    std::memcpy(floats, img.at(word), 4 * std::size_t(values));
    order.r4(floats, values);
    widen(floats, scratch, values);
  }
  std::memcpy(to, scratch, 8 * std::size_t(values));
}

void put_i4(const Image &img, int32_t word, int32_t v, int32_t channel) {
  int_to_file(&v, 1, channel);
  std::memcpy(img.at(word), &v, 4);
}
void put_r4(const Image &img, int32_t word, float v, int32_t channel) {
  float_to_file(&v, 1, channel);
  std::memcpy(img.at(word), &v, 4);
}
void put_d8(const Image &img, int32_t word, double v, int32_t channel) {
  double_to_file(&v, 1, channel);
  std::memcpy(img.at(word), &v, 8);
}

// `pairs` (x, y) pairs of the caller's field at `from` into the image at
// `word`, narrowed for a single-precision file, in the file's order.
void put_points(const Image &img, int32_t word, int32_t pairs, bool is_double, int32_t channel,
                double *scratch, const void *from) {
  const int32_t values = 2 * pairs;
  if (values <= 0) return;
  std::memcpy(scratch, from, 8 * std::size_t(values));
  if (is_double) {
    double_to_file(scratch, values, channel);
    std::memcpy(img.at(word), scratch, 8 * std::size_t(values));
  } else {
    auto *floats = reinterpret_cast<float *>(scratch + kScratchDoubles);
    narrow(scratch, floats, values);
    float_to_file(floats, values, channel);
    std::memcpy(img.at(word), floats, 4 * std::size_t(values));
  }
}

// Text words for a text length: (length + 3) / 4, 0 for an empty text.
int32_t text_words(int32_t length) {
  return (length + 3) / 4;
}

bool in_range(int32_t v, int32_t low, int32_t high) {
  return v >= low && v <= high;
}

// Fields of the caller's record, which need not be aligned.
unsigned char *field(void *record, std::size_t offset) {
  return static_cast<unsigned char *>(record) + offset;
}
template <class T>
void set_field(void *record, std::size_t offset, T v) {
  std::memcpy(field(record, offset), &v, sizeof v);
}

// ---- reading ------------------------------------------------------------------------

enum class ReadKind { next, number };

// Decodes a new-format image of `length` stored words (the first
// min(length, kRecordWords) of them in the image) into the caller's record.
int32_t decode_new(const Image &img, int32_t length, bool is_double, const Order &order,
                   double *scratch, ReadKind kind, void *record) {
  const int32_t head_words = is_double ? kNewHeadDouble : kNewHeadSingle;
  if (length < head_words) return kBadRecord;
  alignas(8) Head head;
  std::memcpy(&head, img.bytes, 4 * std::size_t(is_double ? kNewHeadDouble : kNewFixedWords));
  order.i4(&head.word1, 2);
  order.r4(&head.word3, 1);
  order.i4(&head.word4, 5);
  order.i2(head.starts, kPieceValues);
  const int32_t n = head.points;
  const int32_t tl = head.text_length;
  const int32_t m = head.extra_count;
  if (!in_range(tl, 0, kMaxText) || !in_range(n, 0, kMaxPoints) ||
      !in_range(m, -kMaxExtra, kMaxExtra))
    return kBadRecord;
  const int32_t per_point = is_double ? 4 : 2;
  const int32_t t = text_words(tl);
  const int32_t extras = std::abs(m);
  const int32_t text_at = head_words + 1;
  const int32_t extra_at = text_at + t;
  const int32_t line_at = extra_at + per_point * extras;
  const int32_t trailing_at = line_at + per_point * n;
  if (length < trailing_at - 1) return kBadRecord;

  if (is_double) {
    order.d8(&head.height, 3);
  } else {
    float offsets[3];
    std::memcpy(offsets, img.at(kNewFixedWords + 1), sizeof offsets);
    order.r4(offsets, 3);
    head.height = offsets[0];
    head.offset_v = offsets[1];
    head.offset_h = offsets[2];
  }
  std::memcpy(record, &head, sizeof head);
  std::memcpy(field(record, offsetof(Record, text)), img.at(text_at), 4 * std::size_t(t));
  get_points(img, extra_at, extras, is_double, order, scratch,
             field(record, offsetof(Record, extra)));
  get_points(img, line_at, n, is_double, order, scratch, field(record, offsetof(Record, line)));
  // The trailing word counts only where the record holds it: a sequential
  // read asks for the pad word after it too.
  const bool has_trailing = kind == ReadKind::next ? trailing_at < length : trailing_at <= length;
  set_field(record, offsetof(Record, trailing), has_trailing ? get_i4(img, trailing_at, order) : 0);
  set_field(record, offsetof(Record, reserved), int32_t{0});
  return 0;
}

// Decodes an old-format image.  little: a file of v-file type 1, whose
// words are little-endian and whose negative extra counts read as 0.
int32_t decode_old(const Image &img, int32_t length, bool is_double, const Order &order,
                   double *scratch, void *record) {
  const int32_t head_words = is_double ? kOldHeadDouble : kOldHeadSingle;
  if (length < head_words) return kBadRecord;
  // Word positions of the two layouts.
  const int32_t w_count = 2, w_points = 3;
  const int32_t w_m = is_double ? 31 : 11;
  const int32_t w_extra = is_double ? 19 : 12;
  const int32_t w_height = is_double ? 32 : 18;
  const int32_t w_word3 = is_double ? 34 : 19;
  const int32_t w_word4 = is_double ? 35 : 20;
  const int32_t w_length = is_double ? 36 : 21;

  const int32_t stored = get_i4(img, w_count, order);
  const int32_t tl = get_i4(img, w_length, order);
  if (!in_range(stored, 0, kMaxOldStored) || !in_range(tl, 0, kMaxText)) return kBadRecord;
  const int32_t t = text_words(tl);
  if (length < head_words + t) return kBadRecord;

  int32_t m = get_i4(img, w_m, order);
  const bool keep_m = order.little ? in_range(m, 1, kMaxOldExtra)
                                   : in_range(m, -kMaxOldExtra, kMaxOldExtra) && m != 0;
  if (!keep_m) m = 0;

  Head head{};
  std::memcpy(&head, record, sizeof head);  // piece starts and codes 3..20 stay as they were
  head.word1 = 0;
  head.word2 = get_i4(img, 1, order);
  head.word3 = get_r4(img, w_word3, order);
  head.word4 = get_i4(img, w_word4, order);
  head.points = stored + 1;
  head.pieces = 0;
  head.text_length = tl;
  head.extra_count = m;
  head.codes[0] = 1;
  head.codes[1] = 0;
  head.height = is_double ? get_d8(img, w_height, order) : get_r4(img, w_height, order);
  head.offset_v = 0.0;
  head.offset_h = 0.0;
  std::memcpy(record, &head, sizeof head);

  std::memcpy(field(record, offsetof(Record, text)), img.at(head_words + 1), 4 * std::size_t(t));
  get_points(img, w_extra, std::abs(m), is_double, order, scratch,
             field(record, offsetof(Record, extra)));
  // Line point 1 and line point 2 both come from stored point 1 (a record
  // of one line point has only that copy).
  unsigned char *line = field(record, offsetof(Record, line));
  if (stored > 0) {
    get_points(img, w_points, stored, is_double, order, scratch, line + 16);
    std::memcpy(line, line + 16, 16);
  } else {
    get_points(img, w_points, 1, is_double, order, scratch, line);
  }
  set_field(record, offsetof(Record, trailing), int32_t{0});
  set_field(record, offsetof(Record, reserved), int32_t{0});
  return 0;
}

// Reads the record started on the slot's channel (length words) into the
// caller's record, then turns its text into the process code page.
int32_t decode(Slot &slot, int32_t handle, int32_t length, ReadKind kind, void *record) {
  if (slot.vfile_type != 0 && slot.vfile_type != kVfileTypeLittle && slot.vfile_type != 2)
    return kBadRecord;  // a kind of file this family cannot read
  auto *work = static_cast<double *>(slot.work.words(kWorkWords));
  const Image img{reinterpret_cast<unsigned char *>(work)};
  double *scratch = work + kRecordWords / 2;
  const int32_t words = std::min(length, kRecordWords);
  if (words > 0) {
    if (int32_t st = read_words(slot.channel, 1, words, img.bytes)) return st;
  }
  const bool little = slot.vfile_type == kVfileTypeLittle;
  const Order order{slot.channel, little};
  int32_t st = 0;
  if (!little && format_of(handle) == kNewFormat) {
    st = decode_new(img, length, slot.is_double(), order, scratch, kind, record);
  } else {
    st = decode_old(img, length, little ? false : slot.is_double(), order, scratch, record);
  }
  if (st != 0) return st;
  char *text = reinterpret_cast<char *>(field(record, offsetof(Record, text)));
  int32_t tl;
  std::memcpy(&tl, field(record, offsetof(Head, text_length)), 4);
  const int32_t shorter = cpgcnvtiun_(text, &tl, std::size_t(kMaxText));
  set_field(record, offsetof(Head, text_length), tl - shorter);
  return 0;
}

void read(const int32_t *handle, const int32_t *number_in, int32_t *number_out, void *record,
          int32_t *status) {
  Slot *slot = table().handles.find_open(handle, status);
  if (slot == nullptr) return;
  int32_t number = number_in != nullptr ? *number_in : 0;
  int32_t length = 0;
  int32_t st = number_in != nullptr ? start_number(slot->channel, number, &length)
                                    : start_next(slot->channel, &number, &length);
  if (st == 0)
    st = decode(*slot, *handle, length, number_in != nullptr ? ReadKind::number : ReadKind::next,
                record);
  if (st == 0 && number_out != nullptr) *number_out = number;
  *status = st;
}

// ---- writing ------------------------------------------------------------------------

// Whether the record fits the format it goes to; reports it when not.
bool writable(const Head &head, bool new_format, const char *tag) {
  const bool fits = in_range(head.text_length, 0, kMaxText) &&
                    (new_format ? in_range(head.points, 0, kMaxPoints) &&
                                      in_range(head.extra_count, -kMaxExtra, kMaxExtra)
                                : in_range(head.points, 1, kMaxOldStored + 1));
  if (fits) return true;
  mesrtn_(tag, std::strlen(tag));
  mesint_(&head.text_length);
  mesint_(&head.extra_count);
  mesint_(&head.points);
  const std::string_view text =
      "Annotation not written: text length %1%, extra point count %2% or line point count %3% "
      "is beyond what the file holds.";
  nonftl_(text.data(), &kMessageNumber, text.size());
  return false;
}

// Builds the stored image of the caller's record (its text already in the
// storage encoding) and returns its length in words.
int32_t encode_new(const Image &img, const void *record, bool is_double, int32_t channel,
                   double *scratch) {
  alignas(8) Head head;
  std::memcpy(&head, record, sizeof head);
  const int32_t n = head.points;
  const int32_t extras = std::abs(head.extra_count);
  const int32_t t = text_words(head.text_length);
  const int32_t head_words = is_double ? kNewHeadDouble : kNewHeadSingle;
  const int32_t per_point = is_double ? 4 : 2;
  const double offsets[3] = {head.height, head.offset_v, head.offset_h};
  int_to_file(&head.word1, 2, channel);
  float_to_file(&head.word3, 1, channel);
  int_to_file(&head.word4, 5, channel);
  swi2fn_(head.starts, &kPieceValues, &kVariableChannel, &channel);
  std::memcpy(img.bytes, &head, 4 * std::size_t(kNewFixedWords));
  for (int32_t i = 0; i < 3; ++i) {
    if (is_double) {
      put_d8(img, kNewFixedWords + 1 + 2 * i, offsets[i], channel);
    } else {
      put_r4(img, kNewFixedWords + 1 + i, static_cast<float>(offsets[i]), channel);
    }
  }
  const int32_t text_at = head_words + 1;
  const int32_t extra_at = text_at + t;
  const int32_t line_at = extra_at + per_point * extras;
  const int32_t trailing_at = line_at + per_point * n;
  std::memcpy(img.at(text_at), static_cast<const unsigned char *>(record) + offsetof(Record, text),
              4 * std::size_t(t));
  put_points(img, extra_at, extras, is_double, channel, scratch,
             static_cast<const unsigned char *>(record) + offsetof(Record, extra));
  put_points(img, line_at, n, is_double, channel, scratch,
             static_cast<const unsigned char *>(record) + offsetof(Record, line));
  int32_t trailing;
  std::memcpy(&trailing, static_cast<const unsigned char *>(record) + offsetof(Record, trailing),
              4);
  put_i4(img, trailing_at, trailing, channel);
  put_i4(img, trailing_at + 1, 0, channel);  // the pad word
  return trailing_at + 1;
}

int32_t encode_old(const Image &img, const void *record, bool is_double, int32_t channel,
                   double *scratch) {
  alignas(8) Head head;
  std::memcpy(&head, record, sizeof head);
  const int32_t head_words = is_double ? kOldHeadDouble : kOldHeadSingle;
  const int32_t t = text_words(head.text_length);
  std::memset(img.bytes, 0, 4 * std::size_t(head_words));  // unused slots are 0
  const int32_t stored = head.points - 1;
  const int32_t m = head.extra_count;
  const auto *bytes = static_cast<const unsigned char *>(record);
  put_i4(img, 1, head.word2, channel);
  put_i4(img, 2, stored, channel);
  put_points(img, 3, stored, is_double, channel, scratch, bytes + offsetof(Record, line) + 16);
  if (in_range(m, -kMaxOldExtra, kMaxOldExtra) && m != 0)
    put_points(img, is_double ? 19 : 12, std::abs(m), is_double, channel, scratch,
               bytes + offsetof(Record, extra));
  put_i4(img, is_double ? 31 : 11, m, channel);  // the count as given
  if (is_double) {
    put_d8(img, 32, head.height, channel);
  } else {
    put_r4(img, 18, static_cast<float>(head.height), channel);
  }
  put_r4(img, is_double ? 34 : 19, head.word3, channel);
  put_i4(img, is_double ? 35 : 20, head.word4, channel);
  put_i4(img, is_double ? 36 : 21, head.text_length, channel);
  std::memcpy(img.at(head_words + 1), bytes + offsetof(Record, text), 4 * std::size_t(t));
  return head_words + t;
}

// The write shared by append and rewrite: checks the record against the
// file's format, converts the caller's text to the storage encoding in
// place, builds the stored image and hands it to put(words, length).
// Returns false when the record was refused (nothing written).
template <class Put>
bool write(const char *tag, const int32_t *handle, void *record, Put put) {
  Slot *slot = table().handles.find_open(handle);
  if (slot == nullptr) handle_not_open(tag, handle);
  const bool new_format = format_of(*handle) == kNewFormat;
  alignas(8) Head head;
  std::memcpy(&head, record, sizeof head);
  if (!writable(head, new_format, tag)) return false;

  char *text = reinterpret_cast<char *>(field(record, offsetof(Record, text)));
  const int32_t capacity = kMaxText;
  const int32_t longer = cpgcnvtinu_(text, &head.text_length, &capacity, std::size_t(kMaxText));
  set_field(record, offsetof(Head, text_length), head.text_length + longer);

  auto *work = static_cast<double *>(slot->work.words(kWorkWords));
  const Image img{reinterpret_cast<unsigned char *>(work)};
  double *scratch = work + kRecordWords / 2;
  const int32_t length = new_format
                             ? encode_new(img, record, slot->is_double(), slot->channel, scratch)
                             : encode_old(img, record, slot->is_double(), slot->channel, scratch);
  put(img.bytes, length);
  return true;
}

}  // namespace

int32_t delete_code(int32_t kfile) {
  switch (kfile) {
    case kKfileAlternate:
      return kAnnAlternate;
    case kKfilePath:
      return kPathCode;
    case kKfileVariant5:
      return kAnnVariant5;
    case kKfileVariant6:
      return kAnnVariant6;
    default:
      return kAnnCode;
  }
}

void reset_once() {
  Table &t = table();
  if (t.reset_done) return;
  t.reset_done = true;
  t.handles.reset();
}

}  // namespace qxf::ff::ann

using namespace qxf::ff;
using namespace qxf::ff::ann;

namespace {

// The file code an open uses for KFILE: 2 the alternate copy, 3, 4 and 7 or
// more a path, 5 and 6 the variants, 1 and every value below it the
// subclass file.
int32_t open_code(int32_t kfile) {
  if (kfile == kKfileAlternate) return kAnnAlternate;
  if (kfile == kKfileVariant5) return kAnnVariant5;
  if (kfile == kKfileVariant6) return kAnnVariant6;
  if (kfile >= kKfilePath) return kPathCode;
  return kAnnCode;
}

}  // namespace

// annbd_: the reset runs once per process (reset_once), so the family's
// own routines can run it first whichever comes first.
extern "C" void annbd_(void) {
  qxf::entry([] { reset_once(); });
}

extern "C" void annopn2_(int32_t *handle, const char *cover, const char *subclass,
                         const int32_t *iotype, const int32_t *kfile, int32_t *status,
                         size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    reset_once();
    const Name c = name(cover, cover_len);
    const Path path = subclass_path(c, name(subclass, subclass_len), open_code(*kfile));
    HandleTable &handles = table().handles;
    const int32_t stored =
        open_path(handles, "ANNOPN", handle, path, c, iotype, *kfile >= kKfilePath, status);
    if (*status != 0) return;
    if (std::abs(stored) == kStoredObsolete) {
      const std::string_view text = "OBSOLETE 7.0 BETA2 FILE ENCOUNTERED.";
      warn_(text.data(), &kMessageNumber, text.size());
      close_file(handles, handle);
      *status = kObsoleteStatus;
      return;
    }
    Slot &slot = handles.slot(*handle);
    format_of(*handle) = std::abs(stored) == kStoredNew && slot.vfile_type != kVfileTypeLittle
                             ? kNewFormat
                             : kOldFormat;
  });
}

extern "C" void anncre_(int32_t *handle, const char *cover, const char *subclass,
                        const int32_t *keep, const int32_t *kfile, int32_t *status,
                        size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    reset_once();
    const Name c = name(cover, cover_len);
    int32_t code = kAnnCode;
    int32_t precision = 0;
    switch (*kfile) {
      case kKfilePath:
      case kKfilePathDouble:
        code = kPathCode;
        precision = *kfile - 2;
        break;
      case kKfileAlternate:
        code = kAnnAlternate;
        break;
      case kKfileVariant5:
        code = kAnnVariant5;
        break;
      case kKfileVariant6:
        code = kAnnVariant6;
        break;
      default:
        break;
    }
    if (code != kPathCode) precision = coverage_precision(c);
    const Path path = subclass_path(c, name(subclass, subclass_len), code);
    const int32_t stored = precision == kDoublePrecision ? -kStoredNew : kStoredNew;
    create_path(table().handles, "ANNCRE", handle, path, stored, 0, keep, status);
    if (*status == 0) format_of(*handle) = kNewFormat;
  });
}

extern "C" void anncls2_(const int32_t *handle) {
  qxf::entry([&] {
    reset_once();
    close_file(table().handles, handle);
  });
}

extern "C" void annrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status) {
  qxf::entry([&] { read(handle, nullptr, recno, record, status); });
}

extern "C" void annrdr2_(const int32_t *handle, const int32_t *recno, void *record,
                         int32_t *status) {
  qxf::entry([&] { read(handle, recno, nullptr, record, status); });
}

extern "C" void annwt2_(const int32_t *handle, int32_t *recno, void *record) {
  qxf::entry([&] {
    const bool written = write("ANNWT", handle, record, [&](const void *words, int32_t length) {
      append_words(table().handles.slot(*handle).channel, recno, words, length);
    });
    if (!written) *recno = 0;
  });
}

extern "C" void annwtr2_(const int32_t *handle, const int32_t *recno, void *record) {
  qxf::entry([&] {
    write("ANNWTR", handle, record, [&](const void *words, int32_t length) {
      rewrite_words(table().handles.slot(*handle).channel, *recno, words, length);
    });
  });
}

extern "C" void anndlr2_(const int32_t *handle, const int32_t *recno, int32_t *status) {
  qxf::entry([&] { delete_record(table().handles, handle, recno, status); });
}

extern "C" void annrec2_(const int32_t *handle, int32_t *count) {
  qxf::entry([&] { record_count(table().handles, handle, count); });
}

extern "C" void annsiz2_(const int32_t *handle, int32_t *size) {
  qxf::entry([&] { file_size(table().handles, handle, size); });
}

extern "C" void annrew2_(const int32_t *handle) {
  qxf::entry([&] { rewind_file(table().handles, handle); });
}

extern "C" void annfsh_(const int32_t *handle) {
  qxf::entry([&] { flush_file(table().handles, handle); });
}

extern "C" void annnxt_(const int32_t *handle, int32_t *recno) {
  qxf::entry([&] { next_number(table().handles, handle, recno); });
}
