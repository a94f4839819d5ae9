// The record sort: orders the records of a table by up to ten key items,
// each ascending or descending, and writes them back at the record numbers
// they were read from, in increasing order (the k-th record in sorted order
// goes to the k-th smallest record number read).  The output is the input
// channel (a sort in place) or a second table of the same record length.
// A selection set limits the sort to its records; a record deleted in the
// channel's scratch keeps its place and is neither read nor written.
//
// The base library's srtfil_ does the ordering; it calls back a reader, a
// comparison and a writer.  The exported callbacks rd1srt_, cp1srt_ and
// wt1srt_ work on plain table records as they are specified.  tavsrt_
// itself hands srtfil_ longer records: every key's value first, decoded
// once when the record is read (a number, or the bytes of a character
// value), then the table record; a comparison then never decodes and reads
// only the front of each record.  The order is the one cp1srt_ gives.
//
// State: the sort state, process-wide for the duration of one tavsrt_
// (sorts do not nest); its read set is a bit array, one bit a record of the
// table.  Fixed limits: ten keys; records of at most 4096 bytes; the work
// area of 32,000 words from which the in-memory record count is computed.
// The memory the sort itself holds is srtfil_'s, which spills to scratch
// files beyond its bound (qxbase/sort.h).
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frame/entry.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxbase/sort.h"
#include "qxbase/strings.h"
#include "qxfeat/expr.h"
#include "qxfeat/tabledb.h"
#include "tabledb/records.hpp"

namespace {

constexpr int kMaxKeys = 10;                // sort keys
constexpr int32_t kTwinKeys = 100;          // tavsrtC copies at most this many names
constexpr std::size_t kTwinKeyName = 16;    // ... into fields of this length
constexpr std::int32_t kWorkWords = 32000;  // the work area of the base sort
constexpr std::int32_t kMaxRecord = qxf::tav::kMaxRecordLen;
constexpr std::size_t kValueText = 320;                      // decoded text of a value
constexpr std::int32_t kDeleted = -2;                        // tavget_: deleted in the scratch
constexpr std::int32_t kLess = 1, kGreater = 2, kEqual = 3;  // cmpitm_ results

// How a key's value is kept at the front of a sort record: a character
// item of the record as its bytes, any other character value (a related
// item, a pseudo-item, an expression) as its decoded text, every other
// value as its number.
enum class Cache { kRecordBytes, kText, kNumber };

struct Key {
  std::array<std::int32_t, 4> desc{};  // start, width, type, decimals
  bool descending = false;
  Cache cache = Cache::kNumber;
  std::int32_t cached_word = 0;  // first word of the sort record holding its value
  std::size_t cached_bytes = 0;  // bytes compared for a character value
};

constexpr std::int32_t kNumberWords = 2;

struct SortState {
  std::int32_t in = 0;
  std::int32_t out = 0;
  std::int32_t next = 1;          // next record number to read
  std::int32_t record_len = 0;    // the input channel's record length
  std::int32_t record_count = 0;  // bound of a walk over the selection set
  std::int32_t selection = 0;
  std::int32_t key_words = 0;  // the keys' values before the table record
  int key_count = 0;
  std::array<Key, kMaxKeys> keys{};
  // The read set: a bit array of the record numbers read (one bit a record
  // of the table, however many are sorted), written in increasing order;
  // the last number written.
  std::int32_t read_set = 0;
  std::int32_t written = 0;
};

SortState &state() {
  static SortState &s = qxb::lasting<SortState>();
  return s;
}

// The sort state as no sort has it, its read set released.
void reset_state() {
  SortState &s = state();
  if (s.read_set != 0) bitcls_(&s.read_set);
  s = SortState{};
}

[[noreturn]] void fatal(std::string_view tag, std::string_view text) {
  mesrtn_(tag.data(), tag.size());
  const std::int32_t number = -1;
  fatal_(text.data(), &number, text.size());
  throw qxb::Fatal(std::string(tag), std::string(text));  // not reached: fatal_ throws
}

// The next record of the sort into record (the state's record length);
// false at the end.
bool read_next(std::int32_t *record) {
  SortState &s = state();
  for (;;) {
    if (s.selection != 0) {
      const std::int32_t from = s.next - 1;
      const std::int32_t bit = bitnxt_(&from, &s.selection);
      if (bit == 0 || (s.record_count > 0 && bit > s.record_count)) return false;
      s.next = bit;
    }
    std::int32_t status = 0;
    tavget_(&s.in, &s.next, record, &status);
    if (status == kDeleted) {
      ++s.next;
      continue;
    }
    if (status != 0) return false;
    if (s.read_set == 0) bitcre_(&s.read_set);  // made with the first record read
    const std::int32_t one = 1;
    bitset_(&s.next, &one, &s.read_set);
    ++s.next;
    return true;
  }
}

void write_next(std::int32_t *record) {
  SortState &s = state();
  std::int32_t n = s.read_set == 0 ? 0 : bitnxt_(&s.written, &s.read_set);
  if (n == 0) fatal("WRTSRT", "Unable to write TAVO file");
  s.written = n;
  std::int32_t status = 0;
  tavput_(&s.out, &n, record, &status);
  if (status != 0) fatal("WRTSRT", "Unable to write TAVO file");
}

// Puts the key's value from the table record into its place at the front
// of the sort record.
void cache_key(std::int32_t *sort_record, const std::int32_t *record, const Key &k) {
  SortState &s = state();
  auto *place = reinterpret_cast<char *>(sort_record + k.cached_word);
  if (k.cache == Cache::kRecordBytes) {
    std::memcpy(place, reinterpret_cast<const char *>(record) + k.desc[0] - 1, k.cached_bytes);
    return;
  }
  std::array<char, kValueText> text;
  double number = 0;
  std::int32_t status = 0;
  tavdec_(record, &s.record_len, k.desc.data(), &number, text.data(), &status, text.size());
  if (k.cache == Cache::kText)
    std::memcpy(place, text.data(), text.size());
  else
    std::memcpy(place, &number, sizeof number);
}

// Which of a and b sorts first by one key's cmpitm_ result.
int ordered(std::int32_t result, bool descending) {
  if (result == kEqual) return 0;
  const bool a_first = (result == kLess) != descending;
  return a_first ? 1 : -1;
}

// Two character values of one width, compared as chrcol_ compares them
// (unsigned bytes; texts of equal length need no blank padding).
std::int32_t compare_chars(const std::int32_t *a, const std::int32_t *b, const Key &k) {
  const int c = std::memcmp(a + k.cached_word, b + k.cached_word, k.cached_bytes);
  return c < 0 ? kLess : (c > 0 ? kGreater : kEqual);
}

std::int32_t compare_numbers(double a, double b) {
  return a < b ? kLess : (a > b ? kGreater : kEqual);
}

// ---- the callbacks srtfil_ is given by tavsrt_ --------------------------------------

void read_keyed(const std::int32_t *, std::int32_t *sort_record, std::int32_t *status) {
  const SortState &s = state();
  std::int32_t *record = sort_record + s.key_words;
  if (!read_next(record)) {
    *status = -1;
    return;
  }
  for (int i = 0; i < s.key_count; ++i) cache_key(sort_record, record, s.keys[i]);
  *status = 0;
}

// srtfil_'s rule: negative when a sorts before b.
std::int32_t compare_keyed(const std::int32_t *a, const std::int32_t *b) {
  const SortState &s = state();
  for (int i = 0; i < s.key_count; ++i) {
    const Key &k = s.keys[i];
    std::int32_t r;
    if (k.cache != Cache::kNumber) {
      r = compare_chars(a, b, k);
    } else {
      double va, vb;
      std::memcpy(&va, a + k.cached_word, sizeof va);
      std::memcpy(&vb, b + k.cached_word, sizeof vb);
      r = compare_numbers(va, vb);
    }
    const int o = ordered(r, k.descending);
    if (o != 0) return -o;
  }
  return 0;
}

void write_keyed(const std::int32_t *, std::int32_t *sort_record) {
  write_next(sort_record + state().key_words);
}

std::int32_t sort_table(std::int32_t in, std::int32_t out, const char *names, std::size_t names_len,
                        const std::int32_t *descending, std::int32_t key_count,
                        std::int32_t selection) {
  if (key_count > kMaxKeys) fatal("TAVSRT", "Too many sort items");
  SortState &s = state();
  reset_state();
  const int keys = std::max(key_count, 0);
  for (int i = 0; i < keys; ++i) {
    Key &k = s.keys[i];
    const char *name = names + static_cast<std::size_t>(i) * names_len;
    std::int32_t kind = 0;
    tavexi_(&in, name, k.desc.data(), &kind, names_len);
    if (kind < 1) {
      mesrtn_("TAVSRT", 6);
      const std::int32_t flag = 0;
      const std::string_view n = qxb::trim_field(name, names_len);
      meschr_(n.data(), &flag, n.size());
      const std::string_view text = "%1% not found.";
      const std::int32_t number = -1;
      nonftl_(text.data(), &number, text.size());
      return -1;
    }
    k.descending = qxb::is_true(descending[i]);
  }
  const std::int32_t kode_len = 2, kode_count = 6;
  s.record_len = tavinf_(&in, &kode_len);
  // A write of another length would read past the record or cut it.
  if (out != in && tavinf_(&out, &kode_len) != s.record_len) return -2;
  if (s.record_len < 1 || s.record_len > kMaxRecord) return 0;  // no items, nothing to order
  for (int i = 0; i < keys; ++i) {
    Key &k = s.keys[i];
    const bool character = k.desc[2] == qxf::tav::kTypeChar;
    const bool in_record = k.desc[0] >= 1 && k.desc[0] + k.desc[1] - 1 <= s.record_len;
    k.cache = !character ? Cache::kNumber : (in_record ? Cache::kRecordBytes : Cache::kText);
    k.cached_bytes = k.cache == Cache::kRecordBytes ? static_cast<std::size_t>(k.desc[1])
                                                    : (k.cache == Cache::kText ? kValueText : 0);
  }
  s.in = in;
  s.out = out;
  s.next = 1;
  s.selection = selection;
  s.record_count = tavinf_(&in, &kode_count);
  s.key_count = keys;
  s.key_words = 0;
  for (int i = 0; i < keys; ++i) {
    Key &k = s.keys[i];
    k.cached_word = s.key_words;
    s.key_words += k.cache == Cache::kNumber ? kNumberWords
                                             : static_cast<std::int32_t>((k.cached_bytes + 3) / 4);
  }
  std::int32_t words = s.key_words + (s.record_len + 3) / 4;
  const std::int32_t memory_count = std::max((kWorkWords - 2 * words) / (words + 1), 1);
  std::vector<std::int32_t> area(1);
  srtfil_(&words, &memory_count, area.data(), area.data(), area.data(), area.data(), read_keyed,
          compare_keyed, write_keyed);
  reset_state();
  return 0;
}

}  // namespace

void tavsrt_(const int32_t *in_channel, const int32_t *out_channel, const int32_t *record_length,
             const char *names, const int32_t *descending, const int32_t *key_count,
             const int32_t *selection, int32_t *status, size_t names_len) {
  qxf::entry([&] {
    *status = 0;
    try {
      *status = sort_table(*in_channel, *out_channel, names, names_len, descending, *key_count,
                           *selection);
    } catch (...) {
      reset_state();
      throw;
    }
  });
}

void rd1srt_(const int32_t *context, int32_t *record, int32_t *status) {
  qxf::entry([&] { *status = read_next(record) ? 0 : -1; });
}

int32_t cp1srt_(const int32_t *a, const int32_t *b) {
  return qxf::entry(int32_t{0}, [&]() -> int32_t {
    const SortState &s = state();
    for (int i = 0; i < s.key_count; ++i) {
      const Key &k = s.keys[i];
      std::array<char, kValueText> ta, tb;
      double na = 0, nb = 0;
      std::int32_t st = 0, result = kEqual;
      tavdec_(a, &s.record_len, k.desc.data(), &na, ta.data(), &st, ta.size());
      tavdec_(b, &s.record_len, k.desc.data(), &nb, tb.data(), &st, tb.size());
      cmpitm_(ta.data(), &na, tb.data(), &nb, k.desc.data(), &result, ta.size(), tb.size());
      const int o = ordered(result, k.descending);
      if (o != 0) return o;
    }
    return 0;
  });
}

void wt1srt_(const int32_t *context, int32_t *record) {
  qxf::entry([&] { write_next(record); });
}

void cmpitm_(const char *text_a, const double *number_a, const char *text_b, const double *number_b,
             const int32_t *descriptor, int32_t *result, size_t text_a_len, size_t text_b_len) {
  qxf::entry([&] {
    if (descriptor[2] == qxf::tav::kTypeChar) {
      const std::int32_t c = chrcol_(text_a, text_b, text_a_len, text_b_len);
      *result = c < 0 ? kLess : (c > 0 ? kGreater : kEqual);
    } else {
      *result = compare_numbers(*number_a, *number_b);
    }
  });
}

int32_t tavsrtC(int32_t in_channel, int32_t out_channel, int32_t record_length,
                const char *const *names, int32_t *descending, int32_t key_count,
                int32_t selection) {
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    if (key_count > kTwinKeys) {
      nonftlC("tavsrtC: The number of sort items must be less than 100", -1);
      return -1;
    }
    const int32_t n = std::max(key_count, 0);
    std::vector<char> fields(static_cast<std::size_t>(std::max(n, 1)) * kTwinKeyName, ' ');
    if (n > 0) cee2f77arr(names, n, fields.data(), kTwinKeyName);
    int32_t status = 0;
    tavsrt_(&in_channel, &out_channel, &record_length, fields.data(), descending, &key_count,
            &selection, &status, kTwinKeyName);
    if (descending != nullptr && n > 0) descending[0] &= 1;
    return status;
  });
}
