// Records, item values and searches of the second access path: reading,
// writing and deleting records by number through the channel's TQX scratch
// and selection set, the empty record, decoding and encoding values, item
// lookup by name, and the binary and circular linear searches by a key.
//
// The record transfers, the value codec and the empty record are the
// engine's code run with the second path's options (tabledb/access_path.hpp);
// what is the path's own is the selection set (a record outside it reads
// with -3 and is delivered, is not written or deleted: -2; records written
// past the tvx record count join it), the lookup's 42-character name field,
// and the searches.
//
// State: the linear search's position, one for the process and shared by
// every channel, apart from the engine's.  The related-record cache
// (rqsearch_, disable_rqs_ of the relate layer) serves only while
// reselection has switched it on.  Fixed limits:
// the searches decode their key from records of at most 4096 bytes;
// character values of 320 characters.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/memory.h"
#include "qxfeat/index.h"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"
#include "tabledb/access_path.hpp"
#include "tabledb/channels.hpp"
#include "tabledb/hooks.hpp"
#include "tabledb/records.hpp"
#include "tabledb/tqp.hpp"


using namespace qxf::tav;

namespace {

constexpr std::int32_t kBadChannel = -1;    // channel outside 1..30 or free; pending; n < 1
constexpr std::int32_t kDeleted = -2;       // read: deleted under the scratch
constexpr std::int32_t kNotSelected = -3;   // read: outside the selection set (delivered)
constexpr std::int32_t kRefused = -2;       // write, delete: outside the selection set
constexpr std::int32_t kDecodeLen = 4096;   // record length the searches decode with
constexpr std::size_t kValueLen = 320;      // character values
constexpr std::size_t kLookupLen = 42;      // item names are looked up in 42 characters
constexpr std::int32_t kNumberKeyLen = 8;   // a numeric key as an 8-byte float
constexpr std::int32_t kIndexed = 100;      // added to the kind of an item with a current index
constexpr std::int32_t kKindItem = 1;
constexpr std::int32_t kKindRedefined = 2;
constexpr std::int32_t kEqual = 3;          // tavcmp_: the key equals the value
constexpr std::int32_t kSortsAfter = 2;     // the key sorts after the value
constexpr std::int32_t kFound = -1;

std::int32_t g_linear_position = 0;  // tvxlin_'s position (0 before the first search)

bool selected(const Channel &c, std::int32_t n) {
  return c.tvx_selection == 0 || bitget_(&n, &c.tvx_selection) == 1;
}

// A key and the descriptor it is compared under.
struct Key {
  const double *number;
  const char *text;
  std::size_t text_len;
  const int32_t *descriptor;
};

// The comparison of the key with the item in a record just read: 1, 2 or 3.
std::int32_t compare(const Key &key, const void *buffer) {
  double number = 0.0;
  std::array<char, kValueLen> text;
  text.fill(' ');
  std::int32_t st = 0;
  tvxdec_(buffer, &kDecodeLen, key.descriptor, &number, text.data(), &st, text.size());
  std::int32_t result = 0;
  tvxcmp_(key.text, key.number, text.data(), &number, key.descriptor, &result, key.text_len,
          text.size());
  return result;
}

std::int32_t read_through_wrapper(std::int32_t ch, std::int32_t n, void *buffer) {
  std::int32_t st = 0;
  tvxget_(&ch, &n, buffer, &st);
  return st;
}

// The binary search; see the contract of tvxbin_.
void binary_search(std::int32_t ch, const Key &key, std::int32_t count, int32_t *found,
                   int32_t *record, void *buffer) {
  *found = 0;
  *record = 0;
  if (count < 1) return;
  std::int32_t lo = 1;
  std::int32_t hi = count;
  for (;;) {
    const std::int32_t probe = (lo + hi) / 2;
    std::int32_t mid = probe;
    std::int32_t st = read_through_wrapper(ch, mid, buffer);
    bool restart = false;
    while (st != 0 && st != kNotSelected) {
      if (lo == hi) {
        *record = mid;
        return;
      }
      ++mid;
      if (mid >= hi) {
        // Records probe..hi-1 are all deleted: the key lies below the probe
        // or at hi.  Probe the nearest readable record below; when there is
        // none, only hi is left.  (Halving the range here would drop hi, a
        // record that may hold the key.)
        mid = probe - 1;
        st = mid >= lo ? read_through_wrapper(ch, mid, buffer) : -1;
        while (mid >= lo && st != 0 && st != kNotSelected) {
          --mid;
          if (mid >= lo) st = read_through_wrapper(ch, mid, buffer);
        }
        if (mid < lo) {
          lo = hi;
          restart = true;
        }
        break;
      }
      st = read_through_wrapper(ch, mid, buffer);
    }
    if (restart) continue;
    const std::int32_t result = compare(key, buffer);
    if (lo != hi) {
      if (result == kSortsAfter)
        lo = mid + 1;
      else
        hi = mid;
      continue;
    }
    *record = mid;
    if (result != kEqual) return;
    if (st == 0) {
      *found = kFound;
      return;
    }
    // Equal but outside the selection: the next equal record that is in it.
    for (std::int32_t n = mid + 1;; ++n) {
      *record = n;
      st = read_through_wrapper(ch, n, buffer);
      if ((st != 0 && st != kNotSelected) || compare(key, buffer) != kEqual) return;
      if (st == 0) {
        *found = kFound;
        return;
      }
    }
  }
}

// The cache's entries for a table: none while it does not serve.
struct Cached {
  std::int32_t list = 0;
  std::int32_t entries = 0;
};

// Asks the related-record cache for the table and fills a fresh slot with
// the keys of records 1..entries (the text for a C item, the number for
// the others); a record that cannot be read switches the cache off.
Cached cached_keys(std::int32_t ch, const Key &key, std::int32_t count, std::int32_t width,
                   void *buffer) {
  Cached none;
  Cached c;
  std::int32_t fresh = 0;
  if (qxf::tav::hooks.cache_search(ch, count, width, &c.list, &c.entries, &fresh) != 1) return none;
  if (fresh != 1) return c;
  const bool text_key = key.descriptor[2] == kTypeChar;
  for (std::int32_t i = 1; i <= c.entries; ++i) {
    if (read_through_wrapper(ch, i, buffer) != 0) {
      qxf::tav::hooks.cache_off();
      return none;
    }
    double number = 0.0;
    std::array<char, kValueLen + 4> text;
    text.fill(' ');
    std::int32_t st = 0;
    tavdec_(buffer, &kDecodeLen, key.descriptor, &number, text.data(), &st, kValueLen);
    if (text_key)
      memput_(&c.list, &i, text.data());
    else
      memput_(&c.list, &i, &number);
  }
  return c;
}

// The circular linear search; see the contract of tvxlin_.
void linear_search(std::int32_t ch, const Key &key, std::int32_t count, int32_t *found,
                   int32_t *record, void *buffer) {
  const bool text_key = key.descriptor[2] == kTypeChar;
  const std::int32_t width = text_key ? key.descriptor[1] : kNumberKeyLen;
  const Cached cache = count >= 1 ? cached_keys(ch, key, count, width, buffer) : Cached{};
  if (*record != 0) g_linear_position = *record;
  if (g_linear_position < 1 || g_linear_position > count) g_linear_position = 1;
  const std::int32_t start = g_linear_position;
  *found = 0;
  *record = start;
  if (count < 1) return;
  do {
    const std::int32_t p = g_linear_position;
    if (p <= cache.entries) {
      double number = 0.0;
      std::array<char, kValueLen + 4> text;
      text.fill(' ');
      std::int32_t st = 0;
      memget_(&cache.list, &p, text_key ? static_cast<void *>(text.data()) : &number, &st);
      std::int32_t result = 0;
      if (st == 0)
        tavcmp_(key.text, key.number, text.data(), &number, key.descriptor, &result, key.text_len,
                static_cast<std::size_t>(std::min<std::int32_t>(width, kValueLen)));
      if (result == kEqual) {
        read_through_wrapper(ch, p, buffer);
        *found = kFound;
        *record = p;
        return;
      }
    } else if (read_through_wrapper(ch, p, buffer) == 0) {
      double number = 0.0;
      std::array<char, kValueLen> text;
      text.fill(' ');
      std::int32_t st = 0;
      tavdec_(buffer, &kDecodeLen, key.descriptor, &number, text.data(), &st, text.size());
      std::int32_t result = 0;
      tavcmp_(key.text, key.number, text.data(), &number, key.descriptor, &result, key.text_len,
              text.size());
      if (result == kEqual) {
        *found = kFound;
        *record = p;
        return;
      }
    }
    g_linear_position = p >= count ? 1 : p + 1;
  } while (g_linear_position != start);
}

// The item lookup; see the contract of tvxex22_.
void lookup(std::int32_t ch, const char *name, std::size_t name_len, int32_t *desc,
            int32_t *kind) {
  *kind = 0;
  std::array<char, kLookupLen> field;
  qxb::put_field(field.data(), field.size(),
                 qxb::upper_copy(qxb::trim_field(name, std::min(name_len, kLookupLen))));
  const std::string_view wanted = qxb::trim_field(field.data(), field.size());
  const Channel *cp = open_channel(ch);
  if (cp == nullptr || wanted.empty()) {
    desc[0] = -1;
    return;
  }
  const Channel &c = *cp;
  ItmRec rec;
  std::int32_t i = 1;
  for (;; ++i) {
    if (!read_item(c, i, rec)) {
      desc[0] = i - 1;
      return;
    }
    if (rec.item_name() == wanted || rec.alternate_name() == wanted) break;
  }
  desc[0] = rec.start;
  desc[1] = rec.width;
  desc[2] = rec.type;
  desc[3] = rec.decimals;
  desc[4] = rec.output_width;
  *kind = i > c.item_count ? kKindRedefined : kKindItem;

  std::int32_t ordinal = i;
  tavord_(&ch, desc, &ordinal);
  const bool indexed = qxf::tav::hooks.index_file_current(ch, ordinal);
  if (indexed) *kind += kIndexed;
  if (hooks.index_marks_lookups(ch) && !c.pending() && c.mode == kModeWrite) {
    // Only the item itself is marked, and only when its index is current.
    const ItemBytes self{ordinal, rec.start, rec.width};
    hooks.index_mark_lookup(ch, rec.start, rec.width,
                            indexed ? std::span<const ItemBytes>(&self, 1)
                                    : std::span<const ItemBytes>());
  }
}

}  // namespace

// ---- records (contracts: qxfeat/tabledb.h) -------------------------------------

void tvxget2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status) {
  qxf::entry([&] {
    const std::int32_t ch = *channel;
    const std::int32_t n = *record;
    const Channel *c = open_channel(ch);
    if (c == nullptr || c->pending() || n < 1) {
      *status = kBadChannel;
      return;
    }
    const bool in_set = selected(*c, n);
    const std::int32_t st = read_table_record(ch, n, buffer, true, false, kSecondPath);
    if (st == kDeleted) {
      *status = kDeleted;
      return;
    }
    if (st != 0) {
      *status = kBadChannel;
      return;
    }
    *status = in_set ? 0 : kNotSelected;
  });
}

void tvxput2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status) {
  qxf::entry([&] {
    const std::int32_t ch = *channel;
    const std::int32_t n = *record;
    Channel *c = open_channel(ch);
    if (c == nullptr) {
      *status = kBadChannel;
      return;
    }
    if (c->tvx_selection != 0 && n <= c->tvx_count && !selected(*c, n)) {
      *status = kRefused;
      return;
    }
    const std::int32_t st = write_table_record(ch, n, buffer, true, kSecondPath);
    if (st == 0 && n > c->tvx_count) {
      c->tvx_count = n;
      if (c->tvx_selection != 0) {
        const std::int32_t on = 1;
        bitset_(&n, &on, &c->tvx_selection);
      }
    }
    *status = st;
  });
}

void tvxdel2_(const int32_t *channel, const int32_t *record, int32_t *status) {
  qxf::entry([&] {
    const std::int32_t ch = *channel;
    const std::int32_t n = *record;
    const Channel *c = open_channel(ch);
    const std::int32_t owner = c != nullptr && !c->pending() ? tqp::scratch_owner(ch, *c) : 0;
    if (owner == 0 || n < 1) {
      *status = kBadChannel;
      return;
    }
    if (!selected(*c, n)) {
      *status = kRefused;
      return;
    }
    Channel &o = tavchn()[owner - 1];
    o.deletions_pending = 1;
    tqp::write_entry(o.scratch_unit, n, c->record_len, nullptr);
    *status = 0;
  });
}

void tvxibf_(const int32_t *channel, void *buffer, const int32_t *record_len, int32_t *status) {
  qxf::entry([&] { *status = empty_record(channel, buffer, &tvxinf_); });
}

// ---- values ------------------------------------------------------------------------

void tvxdec_(const void *record, const int32_t *record_length, const int32_t *descriptor,
             double *number, char *text, int32_t *status, size_t text_len) {
  qxf::entry([&] {
    *status = decode_item(record, *record_length, descriptor, *number, text, text_len,
                          kSecondPath);
  });
}

void tvxenc_(const int32_t *descriptor, const double *number, const char *text,
             const int32_t *record_length, void *record, int32_t *status, size_t text_len) {
  qxf::entry([&] {
    *status = encode_item(descriptor, *number, text, text_len, *record_length, record, kSecondPath);
  });
}

void tvxcmp_(const char *key_text, const double *key, const char *value_text, const double *value,
             const int32_t *descriptor, int32_t *result, size_t key_text_len,
             size_t value_text_len) {
  qxf::entry([&] {
    tavcmp_(key_text, key, value_text, value, descriptor, result, key_text_len, value_text_len);
  });
}

void tvxex22_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
              size_t name_len) {
  qxf::entry([&] { lookup(*channel, name, name_len, descriptor, kind); });
}

void tvxexi2_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
              size_t name_len) {
  qxf::entry([&] {
    std::array<int32_t, 5> d{};
    lookup(*channel, name, name_len, d.data(), kind);
    std::copy_n(d.begin(), 4, descriptor);
  });
}

// ---- searches ----------------------------------------------------------------------

std::int32_t &qxf::tav::linear_search_position() { return g_linear_position; }

void tvxbin_(const int32_t *channel, const double *key, const char *key_text,
             const int32_t *descriptor, const int32_t *count, int32_t *found, int32_t *record,
             void *buffer, size_t key_text_len) {
  qxf::entry([&] {
    binary_search(*channel, Key{key, key_text, key_text_len, descriptor}, *count, found, record,
                  buffer);
  });
}

void tvxlin_(const int32_t *channel, const double *key, const char *key_text,
             const int32_t *descriptor, const int32_t *count, int32_t *found, int32_t *record,
             void *buffer, size_t key_text_len) {
  qxf::entry([&] {
    linear_search(*channel, Key{key, key_text, key_text_len, descriptor}, *count, found, record,
                  buffer);
  });
}
