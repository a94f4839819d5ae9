// The feature-class file model shared by every family: file codes, handle
// tables, the file-level routines and the copy (see model.hpp for the state
// a handle keeps and the fixed limits).
#include "featurefiles/model.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qxbase/byteorder.h"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/vfile.h"
#include "qxfeat/frame.h"

namespace qxf::ff {
namespace {

constexpr int32_t kVariableChannel = 1;  // byte-order kind of a variable-record channel

void message_tag(const char *tag) {
  mesrtn_(tag, std::strlen(tag));
}

void text_parameter(std::string_view text) {
  const int32_t flag = 0;
  meschr_(text.data(), &flag, text.size());
}

}  // namespace

// ---- file codes --------------------------------------------------------------

int32_t alternate_code(const Family &family) {
  return family.alternate_code != 0 ? family.alternate_code : family.base_code + kAlternateOffset;
}

int32_t open_code(const Family &family, int32_t kfile) {
  const int32_t k = family.base_code;
  switch (kfile) {
    case kKfileAlternate:
      return alternate_code(family);
    case kKfilePath:
      return kPathCode;
    case kKfileVariant5:
      return family.has_variant5 ? k + kVariant5Offset : k;
    case kKfileVariant6:
      return family.has_variant6 ? k + kVariant6Offset : k;
    default:
      return k;  // 1, 4 and every value the family does not know
  }
}

CreatePlan create_plan(const Family &family, int32_t kfile) {
  const int32_t k = family.base_code;
  if (family.create_paths_from_3) {
    if (kfile >= kKfilePath)
      return {kPathCode, kfile == kKfilePathDouble ? kDoublePrecision : kSinglePrecision};
    return {kfile == kKfileAlternate ? alternate_code(family) : k, 0};
  }
  switch (kfile) {
    case kKfilePath:
      return {kPathCode, kSinglePrecision};
    case kKfilePathDouble:
      return {kPathCode, kDoublePrecision};
    case kKfileAlternate:
      return {alternate_code(family), 0};
    case kKfileVariant5:
      return {family.has_variant5 ? k + kVariant5Offset : k, 0};
    case kKfileVariant6:
      return {family.has_variant6 ? k + kVariant6Offset : k, 0};
    default:
      return {k, 0};
  }
}

Path file_path(Name cover, int32_t code) {
  Path path;
  aname_(cover.text, path.data(), &code, cover.length, path.size());
  return path;
}

Path subclass_path(Name cover, Name subclass, int32_t code) {
  Path path;
  fname_(cover.text, subclass.text, path.data(), &code, cover.length, subclass.length, path.size());
  return path;
}

int32_t coverage_precision(Name cover) {
  int32_t precision = 0;
  ctype_(cover.text, &precision, cover.length);
  return precision;
}

// ---- the subclasses of a coverage ----------------------------------------------

SubclassScan::SubclassScan(Name cover, int32_t feature_class) {
  copen_(&channel_, cover.text, &feature_class, &status_, cover.length);
  open_ = status_ == 0;
}

bool SubclassScan::next(char (&subclass)[kSubclassField]) {
  int32_t type = 0;
  int32_t found = 0;
  std::memset(subclass, ' ', kSubclassField);
  centry_(&channel_, &type, subclass, &found, kSubclassField);
  return type > 0;
}

void SubclassScan::close() {
  if (open_) cclose_(&channel_);
  open_ = false;
}

void report_cannot_open(Name cover, std::string_view text) {
  const int32_t flag = 0;
  meschr_(cover.text, &flag, cover.length);
  nonftl_(text.data(), &kMessageNumber, text.size());
}

bool has_subclass(Name cover, int32_t feature_class) {
  SubclassScan scan(cover, feature_class);
  if (!scan.open()) {
    report_cannot_open(cover, "Cannot open %1% for scanning");
    return false;
  }
  char subclass[kSubclassField];
  return scan.next(subclass);
}

bool usable_subclass(Name subclass) {
  const std::string_view s = qxb::trim_field(subclass.text, subclass.length);
  if (s.empty() || s.size() > kSubclassNameMax || s.find("..") != std::string_view::npos)
    return false;
  return std::none_of(s.begin(), s.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7f;
  });
}

bool every_subclass(Name subclass) {
  return qxb::trim_field(subclass.text, subclass.length) == "*";
}

// ---- the handle table ----------------------------------------------------------

void HandleTable::reset() {
  for (Slot &s : slots_) {
    s.channel = kNoChannel;
    s.vfile_type = 0;
  }
}

int32_t HandleTable::allocate(const char *tag) {
  for (int32_t h = kFirstHandle; h <= kLastHandle; ++h)
    if (!slot(h).open()) return h;
  message_tag(tag);
  fatal_("No free handles.", &kMessageNumber, std::strlen("No free handles."));
  return kNoChannel;  // not reached: fatal_ ends the call
}

// ---- file-level routines ---------------------------------------------------------

namespace {

// Whether the words of an open channel are in the other byte order: the
// channel's own conversion of a known word, asked once per open file.
bool channel_swaps(int32_t channel) {
  int32_t probe = 1;
  int_to_native(&probe, 1, channel);
  return probe != 1;
}

}  // namespace

int32_t open_path(HandleTable &table, const char *tag, int32_t *handle, const Path &path,
                  Name cover, const int32_t *iotype, bool by_path, int32_t *status) {
  const int32_t h = table.allocate(tag);
  *handle = h;
  Slot &slot = table.slot(h);
  int32_t stored_type = 0;
  int32_t second = 0;
  int32_t st = 0;
  vopen_(&slot.channel, path.data(), &stored_type, iotype, &kVfileConstant, &second, &st,
         path.size());
  if (st != 0) {
    slot.channel = kNoChannel;
    *status = st;
    return 0;
  }
  vtype_(&slot.channel, &slot.vfile_type);
  slot.swap = channel_swaps(slot.channel);
  if (slot.vfile_type == kVfileTypeSingle) {
    slot.precision = kFlagSingle;
  } else if (by_path) {
    slot.precision = stored_type < 0 ? kFlagDouble : kFlagSingle;
  } else {
    slot.precision = coverage_precision(cover) == kDoublePrecision ? kFlagDouble : kFlagSingle;
  }
  *status = 0;
  return stored_type;
}

void create_path(HandleTable &table, const char *tag, int32_t *handle, const Path &path,
                 int32_t stored_type, int32_t fixed_words, const int32_t *keep, int32_t *status) {
  const int32_t h = table.allocate(tag);
  *handle = h;
  Slot &slot = table.slot(h);
  int32_t st = 0;
  vcreat_(&slot.channel, path.data(), &stored_type, &kVfileConstant, keep, &kVfileConstant,
          &fixed_words, &st, path.size());
  if (st != 0) {
    slot.channel = kNoChannel;
    *status = st;
    return;
  }
  slot.precision = stored_type < 0 ? kFlagDouble : kFlagSingle;
  slot.swap = channel_swaps(slot.channel);
  vtype_(&slot.channel, &slot.vfile_type);
  *status = 0;
}

void open_file(HandleTable &table, const Family &family, int32_t *handle, Name cover,
               const int32_t *iotype, const int32_t *kfile, int32_t *status) {
  const Path path = file_path(cover, open_code(family, *kfile));
  open_path(table, family.open_tag, handle, path, cover, iotype, *kfile == kKfilePath, status);
}

void create_file(HandleTable &table, const Family &family, int32_t *handle, Name cover,
                 const int32_t *keep, const int32_t *kfile, int32_t *status) {
  CreatePlan plan = create_plan(family, *kfile);
  const Path path = file_path(cover, plan.code);
  if (plan.precision == 0) plan.precision = coverage_precision(cover);
  const bool is_double = plan.precision == kDoublePrecision;
  create_path(table, family.create_tag, handle, path,
              is_double ? -family.base_code : family.base_code,
              is_double ? family.fixed_words_double : family.fixed_words_single, keep, status);
}

void close_file(HandleTable &table, const int32_t *handle) {
  Slot *slot = table.find_open(handle);
  if (slot == nullptr) return;
  const int32_t channel = slot->channel;
  slot->channel = kNoChannel;
  slot->vfile_type = 0;
  vclose_(&channel);
}

void delete_file(const Family &family, Name cover, const int32_t *kfile, int32_t *status) {
  const Path path = file_path(cover, open_code(family, *kfile));
  vdelet_(path.data(), status, path.size());
}

void rename_file(const Family &family, Name cover, const int32_t *kopt, int32_t *status) {
  const int32_t own = family.base_code;
  const int32_t alternate = alternate_code(family);
  const bool to_own = *kopt == kKoptAlternateToOwn;
  const auto from = file_path(cover, to_own ? alternate : own);
  const auto to = file_path(cover, to_own ? own : alternate);
  vrenam_(from.data(), to.data(), status, from.size(), to.size());
}

void file_exists(const Family &family, Name cover, int32_t *exists) {
  const auto path = file_path(cover, family.base_code);
  vexist_(path.data(), exists, path.size());
}

void record_count(HandleTable &table, const int32_t *handle, int32_t *count) {
  Slot *slot = table.find_open(handle);
  if (slot == nullptr) {
    *count = 0;
    return;
  }
  vnrec_(&slot->channel, count);
}

void file_size(HandleTable &table, const int32_t *handle, int32_t *words) {
  Slot *slot = table.find_open(handle);
  if (slot == nullptr) {
    *words = 0;
    return;
  }
  vsize_(&slot->channel, words);
}

void next_number(HandleTable &table, const int32_t *handle, int32_t *record) {
  Slot *slot = table.find_open(handle);
  if (slot == nullptr) {
    *record = 0;
    return;
  }
  vnext_(&slot->channel, record);
}

void rewind_file(HandleTable &table, const int32_t *handle) {
  if (Slot *slot = table.find_open(handle)) vrewnd_(&slot->channel);
}

void flush_file(HandleTable &table, const int32_t *handle) {
  if (Slot *slot = table.find_open(handle)) vflush_(&slot->channel);
}

void delete_record(HandleTable &table, const int32_t *handle, const int32_t *record,
                   int32_t *status) {
  Slot *slot = table.find_open(handle, status);
  if (slot == nullptr) return;
  vdelr_(&slot->channel, record, status);
}

// ---- records -------------------------------------------------------------------

int32_t start_next(int32_t channel, int32_t *record_number, int32_t *length) {
  int32_t st = 0;
  vrd3_(&channel, record_number, length, &st);
  return st;
}

int32_t start_number(int32_t channel, int32_t record_number, int32_t *length) {
  int32_t st = 0;
  vrdr3_(&channel, &record_number, length, &st);
  return st;
}

int32_t read_words(int32_t channel, int32_t first, int32_t count, void *buffer) {
  int32_t st = 0;
  vrdr4_(&channel, &first, &count, buffer, &st);
  return st;
}

// A handle's first fetch: its work record grown to kFirstFetchWords.
int32_t first_fetch_capacity(Slot &slot, int32_t limit) {
  slot.work.words(kFirstFetchWords);
  return static_cast<int32_t>(std::min<std::size_t>(slot.work.capacity(), std::size_t(limit)));
}

// After qxb_vfetch_next or qxb_vfetch_record read the first `capacity`
// words of a record of `length` words: the rest up to the limit, through a
// work record grown (at least twofold, so that a run of ever longer records
// grows it seldom) with its first words kept.
int32_t fetch_rest(Slot &slot, int32_t want, int32_t capacity) {
  const std::size_t grown = std::max<std::size_t>(std::size_t(want), 2 * slot.work.capacity());
  auto *w = static_cast<char *>(slot.work.words(grown));
  return read_words(slot.channel, capacity + 1, want - capacity, w + std::size_t(capacity) * 4);
}

void handle_not_open(const char *tag, const int32_t *handle) {
  const int32_t h = handle != nullptr ? *handle : 0;
  message_tag(tag);
  mesint_(&h);
  const std::string_view text = "Feature handle %1% is not open.";
  fatal_(text.data(), &kMessageNumber, text.size());
  throw qxb::Fatal(tag, std::string(text));  // not reached: fatal_ throws
}

void fatal_text(std::string_view text) {
  fatal_(text.data(), &kMessageNumber, text.size());
  throw qxb::Fatal("", std::string(text));  // not reached: fatal_ throws
}

// ---- byte order -------------------------------------------------------------------

void int_to_native(void *words, int32_t count, int32_t channel) {
  swi4tn_(words, &count, &kVariableChannel, &channel);
}
void int_to_file(void *words, int32_t count, int32_t channel) {
  swi4fn_(words, &count, &kVariableChannel, &channel);
}
void float_to_native(void *values, int32_t count, int32_t channel) {
  swr4tn_(values, &count, &kVariableChannel, &channel);
}
void float_to_file(void *values, int32_t count, int32_t channel) {
  swr4fn_(values, &count, &kVariableChannel, &channel);
}
void double_to_native(void *values, int32_t count, int32_t channel) {
  swd8tn_(values, &count, &kVariableChannel, &channel);
}
void double_to_file(void *values, int32_t count, int32_t channel) {
  swd8fn_(values, &count, &kVariableChannel, &channel);
}
void widen(const void *floats, void *doubles, int32_t count) {
  moved_(static_cast<const float *>(floats), static_cast<double *>(doubles), &count);
}
void narrow(const void *doubles, void *floats, int32_t count) {
  mover_(static_cast<const double *>(doubles), static_cast<float *>(floats), &count);
}
void move_words(const void *from, void *to, int32_t count) {
  movei_(from, to, &count);
}

// The conversion loops below are vector code: the build's -O2 leaves
// loops scalar in g++, so they ask for vectorisation themselves.
#if defined(__GNUC__) && !defined(__clang__)
#define QXF_VECTOR_LOOP __attribute__((optimize("tree-vectorize")))
#else
#define QXF_VECTOR_LOOP
#endif
// The widening and narrowing of coordinates, the bulk of a record's
// conversion, are also made for AVX2 (four values an instruction instead of
// two) where the processor has it, chosen once at load.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define QXF_WIDTH_LOOP QXF_VECTOR_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define QXF_WIDTH_LOOP QXF_VECTOR_LOOP
#endif

namespace {

// Byte-reversed copies of 4- and 8-byte values, written as plain loops over
// fixed widths so that the compiler turns them into vector code.
inline uint32_t reversed(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t reversed(uint64_t v) { return __builtin_bswap64(v); }

template <class Word>
QXF_VECTOR_LOOP void reverse_words(void *values, std::size_t count) {
  auto *p = static_cast<unsigned char *>(values);
  for (std::size_t i = 0; i < count; ++i) {
    Word w;
    std::memcpy(&w, p + std::size_t(i) * sizeof w, sizeof w);
    w = reversed(w);
    std::memcpy(p + std::size_t(i) * sizeof w, &w, sizeof w);
  }
}

// The byte-reversed copy of `count` values from one array into another.
template <class Word>
QXF_VECTOR_LOOP void reverse_copy(const unsigned char *__restrict in, unsigned char *__restrict out,
                                  std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    Word w;
    std::memcpy(&w, in + i * sizeof w, sizeof w);
    w = reversed(w);
    std::memcpy(out + i * sizeof w, &w, sizeof w);
  }
}

}  // namespace

void reverse_words_run(void *words, std::size_t count) {
  reverse_words<uint32_t>(words, count);
}
void reverse_doubles_run(void *values, std::size_t count) {
  reverse_words<uint64_t>(values, count);
}
void reverse_copy_words_run(const void *from, void *to, std::size_t count) {
  reverse_copy<uint32_t>(static_cast<const unsigned char *>(from), static_cast<unsigned char *>(to),
                         count);
}
void reverse_copy_doubles_run(const void *from, void *to, std::size_t count) {
  reverse_copy<uint64_t>(static_cast<const unsigned char *>(from), static_cast<unsigned char *>(to),
                         count);
}

namespace {

template <bool Swap>
QXF_WIDTH_LOOP void widen_pass(const unsigned char *__restrict in, unsigned char *__restrict out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) detail::change_width_one<true, Swap>(in, out, i);
}

template <bool Swap>
QXF_WIDTH_LOOP void narrow_pass(const unsigned char *__restrict in, unsigned char *__restrict out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) detail::change_width_one<false, Swap>(in, out, i);
}

}  // namespace

void widen_run(const void *file_floats, void *doubles, std::size_t count, bool swap) {
  const auto *in = static_cast<const unsigned char *>(file_floats);
  auto *out = static_cast<unsigned char *>(doubles);
  if (swap)
    widen_pass<true>(in, out, count);
  else
    widen_pass<false>(in, out, count);
}

void narrow_run(const void *doubles, void *file_floats, std::size_t count, bool swap) {
  const auto *in = static_cast<const unsigned char *>(doubles);
  auto *out = static_cast<unsigned char *>(file_floats);
  if (swap)
    narrow_pass<true>(in, out, count);
  else
    narrow_pass<false>(in, out, count);
}

// ---- copy ---------------------------------------------------------------------------

void report_incomplete_copy(const char *tag, std::string_view what, Name from) {
  message_tag(tag);
  text_parameter(what);
  text_parameter(qxb::trim_field(from.text, from.length));
  const std::string_view text = "Unable to read the %1% file of %2%; the copy is incomplete.";
  nonftl_(text.data(), &kMessageNumber, text.size());
}

namespace {

// The length of the record that the next sequential read of the handle will
// return, found by starting it on the handle's channel and putting the read
// position back where it was (before record 1, or at the record read last).
// 0 when the handle is not one of the family's own or no record is left.
int32_t peek_next_length(HandleTable &table, const int32_t *handle, int32_t read_last) {
  Slot *slot = table.find_open(handle);
  if (slot == nullptr) return 0;
  int32_t number = 0;
  int32_t length = 0;
  if (start_next(slot->channel, &number, &length) != 0) return 0;
  if (read_last < 1) {
    vrewnd_(&slot->channel);
  } else {
    int32_t ignored = 0;
    start_number(slot->channel, read_last, &ignored);
  }
  return length;
}

// Every record of the open source appended to the open target (the loop of
// copy_file): 0 at the end of the source, kCopyReadFailed after a read that
// failed before it (reported).
int32_t copy_records(HandleTable &table, const Family &family, const char *copy_tag,
                     const CopyRoutines &routines, MemoryWords memory_words,
                     std::size_t fallback_words, Name from, int32_t source, int32_t target) {
  // The source decides the record's size: our own handles are peeked, a
  // provider's records are taken to fit the family's usual copy record.
  const bool own_source = memory_words != nullptr && table.find_open(&source) != nullptr;
  const bool source_double = own_source && table.find_open(&source)->is_double();
  WorkRecord record;
  int32_t read_last = 0;
  for (;;) {
    std::size_t words = fallback_words;
    if (own_source) {
      const int32_t length = peek_next_length(table, &source, read_last);
      words = std::max<std::size_t>(memory_words(length, source_double), 1);
    }
    void *buffer = record.words(words);
    int32_t number = 0;
    int32_t st = 0;
    routines.read(&source, &number, buffer, &st);
    if (st == kEndOfFile) return 0;
    if (st != 0) {
      report_incomplete_copy(copy_tag, family.name, from);
      return kCopyReadFailed;
    }
    read_last = number;
    int32_t written = 0;
    routines.write(&target, &written, buffer);
  }
}

}  // namespace

void copy_file(HandleTable &table, const Family &family, const char *copy_tag,
               const CopyRoutines &routines, MemoryWords memory_words, std::size_t fallback_words,
               Name from, Name to, int32_t *status) {
  auto open = [&](int32_t *source) {
    int32_t st = 0;
    routines.open(source, from.text, &kReadOnly, &kKfileOwn, &st, from.length);
    return st;
  };
  auto create = [&](int32_t *target) {
    int32_t st = 0;
    routines.create(target, to.text, &kKeepNew, &kKfileOwn, &st, to.length);
    return st;
  };
  auto records = [&](int32_t source, int32_t target) {
    return copy_records(table, family, copy_tag, routines, memory_words, fallback_words, from,
                        source, target);
  };
  copy_through(open, create, routines.close, records, status);
}

}  // namespace qxf::ff
