// The feature-class file model: what every family of coverage files (ARC,
// LAB, CNT, LNK, and the families built on them) shares, written once.
//
// A family opens its files on qxbase variable-record channels and names
// them by feature handles 201..260, one table of 60 slots per family.  A
// slot keeps the channel (-1 while free), the v-file type that vtype_
// reported and the precision flag (-1 double, 0 single), plus a work record
// that belongs to the handle: it is grown only when a longer record comes
// along and reused afterwards, so that reading and writing allocate nothing
// in steady state and no record length can overrun it.
//
// What a family supplies is a Family description (its base file code and,
// when it is not K + 10000, that of its alternate copy, the file variants it
// knows, its fixed record lengths, its message tags) and a record layout (how
// a record is converted, narrowed and widened).  Everything else is here:
// file codes from KFILE, the path of a coverage file, handle allocation,
// open, create, close, delete, rename, existence, the channel queries,
// sequential and numbered reads that check the stored length before touching
// the caller's record, the copy of one coverage's file to another through the
// family's public routines and its incomplete-read message, and the
// enumeration of a coverage's subclasses.
//
// Fixed limits: 60 handles per family (201..260), a full table is fatal
// ("No free handles.") because the host cannot go on without the file;
// paths are built in fields of 255 characters.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "qxbase/vfile.h"

namespace qxf::ff {

// ---- fixed limits and codes ------------------------------------------------

inline constexpr int32_t kFirstHandle = 201;     // the lowest feature handle
inline constexpr int32_t kLastHandle = 260;      // the highest feature handle
inline constexpr std::size_t kHandleCount = 60;  // handles 201..260, one slot each
inline constexpr int32_t kNoChannel = -1;        // the channel of a free slot
inline constexpr std::size_t kPathLength = 255;  // the field a path is built in

inline constexpr int32_t kPathCode = -17;           // the name argument is itself the path
inline constexpr int32_t kAlternateOffset = 10000;  // K + 10000: the usual alternate copy
inline constexpr int32_t kVariant5Offset = 100000;  // K + 100000: KFILE 5
inline constexpr int32_t kVariant6Offset = 110000;  // K + 110000: KFILE 6

// KFILE: which file of a coverage a routine works on.
inline constexpr int32_t kKfileOwn = 1;         // the coverage's file (K)
inline constexpr int32_t kKfileAlternate = 2;   // its alternate copy (alternate_code)
inline constexpr int32_t kKfilePath = 3;        // a path; single precision on create
inline constexpr int32_t kKfilePathDouble = 4;  // on create: a path, double precision
inline constexpr int32_t kKfileVariant5 = 5;    // K + 100000
inline constexpr int32_t kKfileVariant6 = 6;    // K + 110000

// KOPT of the renames: 1 makes the alternate copy the coverage's file, any
// other value the reverse.
inline constexpr int32_t kKoptAlternateToOwn = 1;

// Precision: the values ctype_ gives and the flag kept in a slot.
inline constexpr int32_t kSinglePrecision = 1;
inline constexpr int32_t kDoublePrecision = 2;
inline constexpr int32_t kFlagDouble = -1;  // precision flag of a double-precision file
inline constexpr int32_t kFlagSingle = 0;

// The v-file type of a file whose words are always single precision.
inline constexpr int32_t kVfileTypeSingle = 1;

// The constants qxbase's vopen_ and vcreat_ take.
inline constexpr int32_t kVfileConstant = 2;

inline constexpr int32_t kMessageNumber = -1;  // the number of every message of the families
inline constexpr int32_t kReadOnly = 1;        // IOTYPE of a copy's source
inline constexpr int32_t kKeepNew = 1;         // KEEP of a copy's target

// Statuses the model adds to those of qxbase.
inline constexpr int32_t kEndOfFile = -1;       // qxbase: no record left
inline constexpr int32_t kBadHandle = -3;       // a handle outside 201..260 or not open
inline constexpr int32_t kBadRecord = -4;       // a stored length that disagrees with its count
inline constexpr int32_t kCopyNoSource = -1;    // copy: the source did not open
inline constexpr int32_t kCopyNoTarget = -2;    // copy: the target was not created
inline constexpr int32_t kCopyReadFailed = -3;  // copy: a read failed before the end

// ---- a family --------------------------------------------------------------

// What distinguishes one family's files from another's.
struct Family {
  std::string_view name;  // "ARC": the class in messages
  int32_t base_code;      // K; also the stored type code (+K single, -K double)
  bool has_variant5;      // knows KFILE 5 (K + 100000)
  bool has_variant6;      // knows KFILE 6 (K + 110000)
  // On create every KFILE of 3 or more names a path, double precision only
  // for 4 (LNK); otherwise 3 and 4 name paths and 5 and 6 the variants.
  bool create_paths_from_3;
  int32_t fixed_words_single;  // fixed record length given to vcreat_; 0 variable
  int32_t fixed_words_double;
  const char *open_tag;    // "ARCOPN"
  const char *create_tag;  // "ARCCRE"
  // The code of the alternate copy (KFILE 2, and the other side of a
  // rename); 0 for the usual K + 10000.
  int32_t alternate_code = 0;
};

// The code of the family's alternate copy: its own, or K + 10000.
int32_t alternate_code(const Family &family);

// The file code that an open or a delete of a family uses for KFILE.
int32_t open_code(const Family &family, int32_t kfile);

// The file code and precision of a create for KFILE; precision 0 means that
// of the coverage (ctype_).
struct CreatePlan {
  int32_t code;
  int32_t precision;
};
CreatePlan create_plan(const Family &family, int32_t kfile);

// ---- a coverage name or a path as the caller's text field ------------------

struct Name {
  const char *text;
  std::size_t length;
};

// The name of an exported routine's text argument and its hidden length.
inline Name name(const char *text, std::size_t length) {
  return {text, length};
}

// A path as qxbase builds it: a blank-padded field of 255 characters.
using Path = std::array<char, kPathLength>;

// The path of a coverage file: aname_ of the name with the code.  A path
// that does not fit leaves the field blank, which names no file.
Path file_path(Name cover, int32_t code);
// The path of a subclass file of a coverage: fname_ of the coverage, the
// subclass and the code; blank as above.
Path subclass_path(Name cover, Name subclass, int32_t code);

// The coverage's precision as ctype_ gives it (1, 2, or 0 without a TIC file).
int32_t coverage_precision(Name cover);

// ---- the subclasses of a coverage --------------------------------------------
//
// The subclass "*" of the families with subclass files is answered through
// a coverage enumeration channel (copen_, centry_, cclose_), which lists the
// subclasses of one feature class type one entry at a time (frame/).

inline constexpr std::size_t kSubclassField = 128;  // the field an entry's subclass comes in

// The feature class types whose files belong to subclasses.
inline constexpr int32_t kAnnotationClass = 6;  // annotation subclasses
inline constexpr int32_t kRegionClass = 11;     // region subclasses (listed by their RXP files)
inline constexpr int32_t kGroupClass = 20;      // GRP subclass files

// One enumeration of the subclasses of a feature class type in a coverage;
// closed when it goes out of scope.
class SubclassScan {
 public:
  SubclassScan(Name cover, int32_t feature_class);
  ~SubclassScan() { close(); }
  SubclassScan(const SubclassScan &) = delete;
  SubclassScan &operator=(const SubclassScan &) = delete;

  bool open() const { return open_; }
  // copen_'s status.
  int32_t status() const { return status_; }
  // The next subclass into the blank-filled field; false at the end.
  bool next(char (&subclass)[kSubclassField]);
  void close();

 private:
  int32_t channel_ = 0;
  int32_t status_ = 0;
  bool open_ = false;
};

// "Cannot open %1% for ..." (text) with the cover as given, through nonftl_
// and no routine named: a coverage that cannot be listed.
void report_cannot_open(Name cover, std::string_view text);

// The subclass "*": every subclass of the coverage.
bool every_subclass(Name subclass);

// Whether the coverage has any subclass of the feature class: the first
// entry of an enumeration.  A coverage that cannot be listed: "Cannot open
// %1% for scanning" through report_cannot_open, and false.
bool has_subclass(Name cover, int32_t feature_class);

// Calls each(subclass) for every subclass of the feature class in the
// cover until one gives a non-zero status, and returns that status (0 when
// every call gave 0, also when there was none).  A coverage that cannot be
// listed: cannot_open ("Cannot open %1% for ...") through
// report_cannot_open, and the enumeration's status.
template <class Each>
int32_t for_each_subclass(Name cover, int32_t feature_class, std::string_view cannot_open,
                          Each each) {
  SubclassScan scan(cover, feature_class);
  if (!scan.open()) {
    report_cannot_open(cover, cannot_open);
    return scan.status();
  }
  char entry[kSubclassField];
  int32_t result = 0;
  while (result == 0 && scan.next(entry)) result = each(name(entry, kSubclassField));
  scan.close();
  return result;
}

// The copy of a subclass file, or with from subclass "*" of every subclass
// of the feature class in the from cover under its own name (the to
// subclass not used), through copy_one(from, from subclass, to, to
// subclass), which gives a status; the first failing copy ends it.  A
// coverage that cannot be listed: "Cannot open %1% for copying" and the
// enumeration's status.
template <class CopyOne>
int32_t copy_subclasses(int32_t feature_class, Name from, Name from_sub, Name to, Name to_sub,
                        CopyOne copy_one) {
  if (!every_subclass(from_sub)) return copy_one(from, from_sub, to, to_sub);
  return for_each_subclass(from, feature_class, "Cannot open %1% for copying",
                           [&](Name sub) { return copy_one(from, sub, to, sub); });
}

// A subclass name becomes a component of the path of its files, so the
// routines of the subclass files take only names that stay one component:
// no "/" or "\\", no "..", no NUL or other control character, not blank and
// at most kSubclassNameMax characters (trailing blanks not counted).  "*"
// is not a name: the routines that know it test for it first.
inline constexpr std::size_t kSubclassNameMax = 13;  // the base library's longest subclass name
bool usable_subclass(Name subclass);

// ---- the per-handle work record ---------------------------------------------

// A buffer of 4-byte words owned by one handle (or one copy), grown only
// when a longer record needs it.  Its storage is 8-byte aligned, so the
// floats and doubles of a record may be converted in place.
class WorkRecord {
 public:
  // At least `count` words; words already there are kept.
  void *words(std::size_t count) {
    const std::size_t doubles = (count + 1) / 2;
    if (storage_.size() < doubles) storage_.resize(doubles);
    return storage_.data();
  }
  // The words it holds now, without growing.
  void *data() { return storage_.data(); }
  std::size_t capacity() const { return storage_.size() * 2; }

 private:
  std::vector<double> storage_;
};

// ---- the handle table --------------------------------------------------------

struct Slot {
  int32_t channel = kNoChannel;     // qxbase channel; -1 while the slot is free
  int32_t vfile_type = 0;           // what vtype_ reported for the open file
  int32_t precision = kFlagSingle;  // -1 double, 0 single; set by open and create
  bool swap = false;                // the file's words are in the other byte order; set by open and create
  WorkRecord work;                  // the handle's own record buffer

  bool open() const { return channel != kNoChannel; }
  bool is_double() const { return (precision & 1) != 0; }
};

class HandleTable {
 public:
  // Marks every handle free (channel -1, v-file type 0).  Precision flags
  // and work records stay; they are not read while a slot is free.
  void reset();

  // The lowest free handle; when all 60 are busy, "No free handles."
  // through fatal_ under tag (the call goes no further).
  int32_t allocate(const char *tag);

  // The slot of an open handle; null for a handle outside 201..260 or one
  // that is not open.  A null pointer counts as outside.
  Slot *find_open(const int32_t *handle) {
    if (handle == nullptr || !in_range(*handle)) return nullptr;
    Slot &s = slot(*handle);
    return s.open() ? &s : nullptr;
  }
  // As find_open, and for a handle that is not open kBadHandle in status:
  // the first check of every routine that reads or deletes a record.
  Slot *find_open(const int32_t *handle, int32_t *status) {
    Slot *s = find_open(handle);
    if (s == nullptr) *status = kBadHandle;
    return s;
  }

  // The slot of a handle in 201..260 (free or not).
  Slot &slot(int32_t handle) { return slots_[index(handle)]; }

  // 0..59 for handles 201..260: families with fields of their own keep them
  // in parallel arrays by this index.
  static std::size_t index(int32_t handle) {
    return static_cast<std::size_t>(handle - kFirstHandle);
  }
  static bool in_range(int32_t handle) { return handle >= kFirstHandle && handle <= kLastHandle; }

 private:
  std::array<Slot, kHandleCount> slots_{};
};

// ---- the routines every family shares ---------------------------------------
//
// Each takes the family's table and description and the caller's
// by-reference arguments unchanged; the family's exported routine runs it
// inside its entry guard.

// Open an existing file: allocate a handle (the caller's handle keeps it
// also when the open fails), path from KFILE, vopen_ with IOTYPE; on
// failure the slot stays free and vopen_'s status is returned.  Then the
// v-file type, and the precision: single for v-file type 1; for KFILE 3 from
// the stored type code's sign; for every other KFILE from the coverage.
void open_file(HandleTable &table, const Family &family, int32_t *handle, Name cover,
               const int32_t *iotype, const int32_t *kfile, int32_t *status);

// Create a new file and open it: allocate a handle, code and precision from
// KFILE (the coverage's precision for non-path files), stored type code +K
// or -K, vcreat_ with KEEP and the family's fixed record length for that
// precision; on failure the slot stays free and vcreat_'s status is
// returned.
void create_file(HandleTable &table, const Family &family, int32_t *handle, Name cover,
                 const int32_t *keep, const int32_t *kfile, int32_t *status);

// The two steps the opens and creates above are made of, for families whose
// files are not named by open_code and create_plan (subclass files, a
// partner file of another code) or whose stored type codes say more than
// the precision.
//
// open_path: allocate a handle under tag (kept in the handle argument also
// on failure), vopen_ the path with IOTYPE; on failure the slot stays free
// and vopen_'s status is returned.  Then the v-file type and the precision:
// single for v-file type 1; from the stored type code's sign when by_path;
// otherwise from the coverage (ctype_).  Returns the stored type code (0
// when the open failed).
int32_t open_path(HandleTable &table, const char *tag, int32_t *handle, const Path &path,
                  Name cover, const int32_t *iotype, bool by_path, int32_t *status);
// create_path: allocate a handle under tag, vcreat_ the path with the
// stored type code (its sign gives the precision flag), KEEP and the fixed
// record length (0 variable); on failure the slot stays free and vcreat_'s
// status is returned.
void create_path(HandleTable &table, const char *tag, int32_t *handle, const Path &path,
                 int32_t stored_type, int32_t fixed_words, const int32_t *keep, int32_t *status);

// Close: vclose_, then the slot is free.  A handle not open is ignored.
void close_file(HandleTable &table, const int32_t *handle);

// Delete a file of the coverage (code from KFILE as for the open); the
// status of vdelet_.
void delete_file(const Family &family, Name cover, const int32_t *kfile, int32_t *status);

// Rename: KOPT 1 the alternate copy (alternate_code) becomes the coverage's
// file (K); any other KOPT the reverse.  The status of vrenam_.
void rename_file(const Family &family, Name cover, const int32_t *kopt, int32_t *status);

// Whether the coverage's own file (code K) exists: a logical, -1 or 0.
void file_exists(const Family &family, Name cover, int32_t *exists);

// The channel queries of an open handle.  A handle not open gives 0
// (count, size, next) or does nothing (rewind, flush); a record deletion on
// one gives kBadHandle.
void record_count(HandleTable &table, const int32_t *handle, int32_t *count);
void file_size(HandleTable &table, const int32_t *handle, int32_t *words);
void next_number(HandleTable &table, const int32_t *handle, int32_t *record);
void rewind_file(HandleTable &table, const int32_t *handle);
void flush_file(HandleTable &table, const int32_t *handle);
void delete_record(HandleTable &table, const int32_t *handle, const int32_t *record,
                   int32_t *status);

// ---- reading and writing records --------------------------------------------
//
// A record layout is a type with
//   static int32_t read(const Slot &slot, int32_t length, const void *words,
//                       void *record);
//       converts a stored record of `length` words, fetched whole into
//       `words` (the handle's work record, in the file's byte order), into
//       the caller's in-memory record; non-zero when it cannot (the
//       caller's record then untouched, kBadRecord for a stored length that
//       disagrees with the record's own counts);
//   template <class Put> static void write(Slot &slot, Record *record, Put put);
//       narrows or converts the caller's record and calls put(words,
//       length) once; the caller's record is the same afterwards (also when
//       the write ends the call with a fatal error).

// Reads the next record in sequence (status of vrd3_ and vrdr4_, then the
// layout's).
template <class Layout>
void read_next(HandleTable &table, const int32_t *handle, int32_t *record_number, void *record,
               int32_t *status);
// Reads record n (status of vrdr3_ and vrdr4_, then the layout's).
template <class Layout>
void read_number(HandleTable &table, const int32_t *handle, const int32_t *record_number,
                 void *record, int32_t *status);
// Appends a record; record_number receives its number.  A handle not open
// is fatal under tag ("Feature handle %1% is not open."): a write cannot be
// dropped silently.
template <class Layout, class Record>
void append(HandleTable &table, const char *tag, const int32_t *handle, int32_t *record_number,
            Record *record);
// Writes record n (replacing it, or past the last record).
template <class Layout, class Record>
void rewrite(HandleTable &table, const char *tag, const int32_t *handle,
             const int32_t *record_number, Record *record);

// Starts a record on a channel: sequentially (number out) or by number.
int32_t start_next(int32_t channel, int32_t *record_number, int32_t *length);
int32_t start_number(int32_t channel, int32_t record_number, int32_t *length);
// Words first..first + count - 1 (from 1) of the record started last.
int32_t read_words(int32_t channel, int32_t first, int32_t count, void *buffer);

// Starts the next record in sequence (fetch_next) or record n
// (fetch_number) on the slot's channel and reads its first min(length,
// limit) words into the slot's work record, grown to hold them; `words`
// then points at them.  fetch_next may instead point `words` at the words
// where they lie in the file's read window: they are only read, and only
// until the next call on the file.  One call of qxbase for a record that
// fits the work record, so that a family's read is one transfer and one
// conversion.  Statuses as vrd3_ or vrdr3_, then vrdr4_.
inline constexpr int32_t kWholeRecord = INT32_MAX;  // fetch limit: every word
inline int32_t fetch_next(Slot &slot, int32_t *record_number, int32_t *length, const void **words,
                          int32_t limit = kWholeRecord);
inline int32_t fetch_number(Slot &slot, int32_t record_number, int32_t *length, const void **words,
                            int32_t limit = kWholeRecord);

// The work record a fetch starts with: most records of the families fit,
// so that a read is one call of qxbase from the first record on.
inline constexpr std::size_t kFirstFetchWords = 1024;
// The parts of a fetch that are seldom needed, out of line: the first
// work record of a handle, and the rest of a record longer than the work
// record.
int32_t first_fetch_capacity(Slot &slot, int32_t limit);
int32_t fetch_rest(Slot &slot, int32_t want, int32_t capacity);
// Reports a write on a handle that is not open; does not return.
[[noreturn]] void handle_not_open(const char *tag, const int32_t *handle);
// Reports text through fatal_ (under the routine tag already set, if any);
// does not return.
[[noreturn]] void fatal_text(std::string_view text);

// ---- byte order of a variable-record channel --------------------------------

void int_to_native(void *words, int32_t count, int32_t channel);
void int_to_file(void *words, int32_t count, int32_t channel);
void float_to_native(void *values, int32_t count, int32_t channel);
void float_to_file(void *values, int32_t count, int32_t channel);
void double_to_native(void *values, int32_t count, int32_t channel);
void double_to_file(void *values, int32_t count, int32_t channel);
// Widen 4-byte floats into 8-byte ones, narrow 8-byte into 4-byte.
void widen(const void *floats, void *doubles, int32_t count);
void narrow(const void *doubles, void *floats, int32_t count);
void move_words(const void *from, void *to, int32_t count);

// The same conversions for an open handle, whose byte order was looked up
// once at its open (Slot::swap): nothing to do for a file in native order,
// and one pass over the values otherwise.  The widening and narrowing
// forms convert and change the width in the same pass, from the file's
// words to the caller's values and back; source and destination do not
// overlap.
//
// Runs of up to kShortRun values (a label's floats, a record header's
// integers) are converted inline, where their count is mostly known when
// the call is compiled; longer runs go to the vector passes of model.cpp.
// Both give the same values: a width change of one value is exact for a
// widening and correctly rounded for a narrowing, whichever instruction
// makes it.
inline constexpr int32_t kShortRun = 16;

// The out-of-line passes: values reversed in place, reversed copies, and
// the widening and narrowing passes (swapping when `swap`).
void reverse_words_run(void *words, std::size_t count);
void reverse_doubles_run(void *values, std::size_t count);
void reverse_copy_words_run(const void *from, void *to, std::size_t count);
void reverse_copy_doubles_run(const void *from, void *to, std::size_t count);
void widen_run(const void *file_floats, void *doubles, std::size_t count, bool swap);
void narrow_run(const void *doubles, void *file_floats, std::size_t count, bool swap);

namespace detail {

// Value k widened (a 4-byte float in the file's order to an 8-byte one)
// or narrowed (the reverse): the step of the short runs here and of the
// vector passes of model.cpp.
template <bool Widen, bool Swap>
[[gnu::always_inline]] inline void change_width_one(const unsigned char *in, unsigned char *out,
                                                    std::size_t k) {
  if constexpr (Widen) {
    uint32_t bits;
    std::memcpy(&bits, in + k * 4, 4);
    if constexpr (Swap) bits = __builtin_bswap32(bits);
    float f;
    std::memcpy(&f, &bits, 4);
    const double d = f;
    std::memcpy(out + k * 8, &d, 8);
  } else {
    double d;
    std::memcpy(&d, in + k * 8, 8);
    const auto f = static_cast<float>(d);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    if constexpr (Swap) bits = __builtin_bswap32(bits);
    std::memcpy(out + k * 4, &bits, 4);
  }
}

// A short run, its loop unrolled.
template <bool Widen, bool Swap>
inline void change_width_short(const unsigned char *in, unsigned char *out, int32_t count) {
#pragma GCC unroll 16
  for (int32_t i = 0; i < count; ++i) change_width_one<Widen, Swap>(in, out, std::size_t(i));
}

template <bool Widen>
inline void change_width(const void *from, void *to, int32_t count, bool swap) {
  if (count <= 0) return;
  const auto *in = static_cast<const unsigned char *>(from);
  auto *out = static_cast<unsigned char *>(to);
  if (count > kShortRun)
    return Widen ? widen_run(in, out, std::size_t(count), swap)
                 : narrow_run(in, out, std::size_t(count), swap);
  if (swap)
    change_width_short<Widen, true>(in, out, count);
  else
    change_width_short<Widen, false>(in, out, count);
}

}  // namespace detail

inline void int_to_native(void *words, int32_t count, const Slot &slot) {
  if (slot.swap && count > 0) reverse_words_run(words, std::size_t(count));
}
inline void double_to_native(void *values, int32_t count, const Slot &slot) {
  if (slot.swap && count > 0) reverse_doubles_run(values, std::size_t(count));
}
// A byte swap is its own inverse: to the file's order is the same step.
inline void int_to_file(void *words, int32_t count, const Slot &slot) {
  int_to_native(words, count, slot);
}
inline void double_to_file(void *values, int32_t count, const Slot &slot) {
  double_to_native(values, count, slot);
}
inline void widen_to_native(const void *file_floats, void *doubles, int32_t count,
                            const Slot &slot) {
  detail::change_width<true>(file_floats, doubles, count, slot.swap);
}
inline void narrow_to_file(const void *doubles, void *file_floats, int32_t count,
                           const Slot &slot) {
  detail::change_width<false>(doubles, file_floats, count, slot.swap);
}
// Copies of a fetched record's words into the caller's values in native
// order: a plain copy for a file in native order, one swapping pass
// otherwise.  Source and destination do not overlap.
inline void ints_to_native(const void *file_words, void *words, int32_t count, const Slot &slot) {
  if (count <= 0) return;
  if (slot.swap) return reverse_copy_words_run(file_words, words, std::size_t(count));
  std::memcpy(words, file_words, std::size_t(count) * 4);
}
inline void doubles_to_native(const void *file_values, void *values, int32_t count,
                              const Slot &slot) {
  if (count <= 0) return;
  if (slot.swap) return reverse_copy_doubles_run(file_values, values, std::size_t(count));
  std::memcpy(values, file_values, std::size_t(count) * 8);
}

// ---- copying a coverage's file -----------------------------------------------

// The family's public routines a copy goes through.
struct CopyRoutines {
  void (*open)(int32_t *, const char *, const int32_t *, const int32_t *, int32_t *, std::size_t);
  void (*create)(int32_t *, const char *, const int32_t *, const int32_t *, int32_t *, std::size_t);
  void (*read)(const int32_t *, int32_t *, void *, int32_t *);
  void (*write)(const int32_t *, int32_t *, void *);
  void (*close)(const int32_t *);
};

// The size in memory, in words, of a record stored in `length` words:
// what the copy's record must hold before it asks for the next record.
using MemoryWords = std::size_t (*)(int32_t length, bool is_double);

// Copy the coverage file of `from` to `to`: open the source (IOTYPE 1,
// KFILE 1; -1 when it does not open), create the target (KEEP 1, KFILE 1;
// -2 when it is not created, the source closed), then read and append every
// record.  The end of the file gives 0; a read that fails before it is
// reported through nonftl_ under copy_tag and gives -3.  Both files are
// closed, the source first.  The copy's record is sized from the length of
// each stored record (through the source handle's channel when the handle is
// one of the family's own; otherwise, and for a family of fixed-length
// records that passes no memory_words, `fallback_words`), so that a record of
// any length is copied whole.
void copy_file(HandleTable &table, const Family &family, const char *copy_tag,
               const CopyRoutines &routines, MemoryWords memory_words, std::size_t fallback_words,
               Name from, Name to, int32_t *status);

// The frame of every copy from one file to another: open(&source) and
// create(&target) return the statuses of the open and the create; a source
// that does not open gives kCopyNoSource (nothing is created), a target that
// is not created kCopyNoTarget (the source closed).  Otherwise
// records(source, target) moves the records and gives the status, which is
// stored before both files are closed with close(&handle), the source first.
template <class Open, class Create, class Close, class Records>
void copy_through(Open open, Create create, Close close, Records records, int32_t *status) {
  int32_t source = 0;
  if (open(&source) != 0) {
    *status = kCopyNoSource;
    return;
  }
  int32_t target = 0;
  if (create(&target) != 0) {
    *status = kCopyNoTarget;
    close(&source);
    return;
  }
  *status = records(source, target);
  close(&source);
  close(&target);
}

// Reports a read that failed part-way through a copy: "Unable to read the
// %1% file of %2%; the copy is incomplete." through nonftl_ under tag, with
// the file's class (what) and the source cover (trailing blanks trimmed).
void report_incomplete_copy(const char *tag, std::string_view what, Name from);

// ---- template and inline definitions -------------------------------------------

namespace detail {

// The words a fetch can take without growing the work record, at least
// kFirstFetchWords.
inline int32_t fetch_capacity(Slot &slot, int32_t limit) {
  const std::size_t have = slot.work.capacity();
  if (have < kFirstFetchWords) [[unlikely]]
    return first_fetch_capacity(slot, limit);
  return static_cast<int32_t>(std::min<std::size_t>(have, std::size_t(limit)));
}

// The end of a fetch: the words of the record, all of them up to the limit.
inline int32_t fetched(Slot &slot, int32_t st, int32_t length, int32_t capacity, int32_t limit,
                       const void **words) {
  if (st != 0) return st;
  const int32_t want = std::min(length, limit);
  if (want > capacity) [[unlikely]]
    if (int32_t rest = fetch_rest(slot, want, capacity)) return rest;
  *words = slot.work.data();
  return 0;
}

// A fetch's end from what qxbase answered: the length where it started a
// record, then the words.
inline int32_t fetched(Slot &slot, const qxb_vfetch_t &f, int32_t *length, int32_t capacity,
                       int32_t limit, const void **words) {
  if (f.started != 0) *length = f.length;
  return fetched(slot, f.status, *length, capacity, limit, words);
}

// The same for a fetch that qxbase answered with a view of the words
// (where they lie in the file's read window, or in the work record): a
// record longer than the work record has its first words copied there
// before the rest is read after them.
inline int32_t fetched_view(Slot &slot, const qxb_vfetch_t &f, int32_t *record_number,
                            int32_t *length, int32_t capacity, int32_t limit, const void *view,
                            const void **words) {
  if (f.started != 0) {
    *record_number = f.record;
    *length = f.length;
  }
  if (f.status != 0) return f.status;
  if (std::min(*length, limit) <= capacity) [[likely]] {
    *words = view;
    return 0;
  }
  if (view != slot.work.data()) std::memcpy(slot.work.data(), view, std::size_t(capacity) * 4);
  return fetched(slot, f.status, *length, capacity, limit, words);
}

}  // namespace detail

// The next record in sequence is read as a view: the conversion of a
// family's read takes the words from where they lie, without a copy into
// the work record first.
inline int32_t fetch_next(Slot &slot, int32_t *record_number, int32_t *length, const void **words,
                          int32_t limit) {
  const int32_t capacity = detail::fetch_capacity(slot, limit);
  const void *view = nullptr;
  const qxb_vfetch_t f = qxb_vfetch_view_next(slot.channel, slot.work.data(), capacity, &view);
  return detail::fetched_view(slot, f, record_number, length, capacity, limit, view, words);
}

inline int32_t fetch_number(Slot &slot, int32_t record_number, int32_t *length, const void **words,
                            int32_t limit) {
  const int32_t capacity = detail::fetch_capacity(slot, limit);
  const qxb_vfetch_t f = qxb_vfetch_record(slot.channel, record_number, slot.work.data(), capacity);
  return detail::fetched(slot, f, length, capacity, limit, words);
}

template <class Layout>
void read_next(HandleTable &table, const int32_t *handle, int32_t *record_number, void *record,
               int32_t *status) {
  Slot *slot = table.find_open(handle, status);
  if (slot == nullptr) return;
  int32_t number = 0;
  int32_t length = 0;
  const void *words = nullptr;
  int32_t st = fetch_next(*slot, &number, &length, &words);
  if (st == 0) st = Layout::read(*slot, length, words, record);
  if (st == 0) *record_number = number;
  *status = st;
}

template <class Layout>
void read_number(HandleTable &table, const int32_t *handle, const int32_t *record_number,
                 void *record, int32_t *status) {
  Slot *slot = table.find_open(handle, status);
  if (slot == nullptr) return;
  int32_t length = 0;
  const void *words = nullptr;
  int32_t st = fetch_number(*slot, *record_number, &length, &words);
  if (st == 0) st = Layout::read(*slot, length, words, record);
  *status = st;
}

inline void append_words(int32_t channel, int32_t *record_number, const void *words,
                         int32_t length) {
  vwrite_(&channel, record_number, words, &length);
}
inline void rewrite_words(int32_t channel, int32_t record_number, const void *words,
                          int32_t length) {
  vwritr_(&channel, &record_number, words, &length);
}

template <class Layout, class Record>
void append(HandleTable &table, const char *tag, const int32_t *handle, int32_t *record_number,
            Record *record) {
  Slot *slot = table.find_open(handle);
  if (slot == nullptr) handle_not_open(tag, handle);
  const int32_t channel = slot->channel;
  Layout::write(*slot, record, [&](const void *words, int32_t length) {
    append_words(channel, record_number, words, length);
  });
}

template <class Layout, class Record>
void rewrite(HandleTable &table, const char *tag, const int32_t *handle,
             const int32_t *record_number, Record *record) {
  Slot *slot = table.find_open(handle);
  if (slot == nullptr) handle_not_open(tag, handle);
  const int32_t channel = slot->channel;
  const int32_t number = *record_number;
  Layout::write(*slot, record, [&](const void *words, int32_t length) {
    rewrite_words(channel, number, words, length);
  });
}

}  // namespace qxf::ff
