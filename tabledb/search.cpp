// Finding records by an item value (binary search on a table ordered on
// the item, circular linear search), comparing a key with an item value,
// and the empty values of a record: filling a buffer with them and testing
// whether the items of a record hold only them.
//
// State: the position of the linear search, one for the process and shared
// by every channel, so that a run of searches for keys in record order
// reads each record about once.  Fixed limits: the searches decode their
// key item from records of at most 2000 bytes (the record length they give
// the decoder); character values of 320 characters.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/strings.h"
#include "qxfeat/tabledb.h"
#include "tabledb/access_path.hpp"
#include "tabledb/channels.hpp"
#include "tabledb/records.hpp"
#include "tabledb/storage_routines.hpp"

using namespace qxf::tav;

namespace {

constexpr std::int32_t kSearchDecodeLen = 2000;  // record length the searches decode with
constexpr std::size_t kValueLen = 320;           // character values
constexpr std::int32_t kSortsBefore = 1;         // tavcmp_: the key sorts before the value
constexpr std::int32_t kSortsAfter = 2;          // the key sorts after it
constexpr std::int32_t kEqual = 3;

// The linear search's position (0 before the first search).
std::int32_t linear_position = 0;

// Reads record n through the wrapper and compares its item with the key:
// 1, 2 or 3 as tavcmp_; 0 when the record cannot be read.
std::int32_t compare_record(const int32_t *channel, std::int32_t n, const double *key,
                            const char *key_text, std::size_t key_len, const int32_t *descriptor,
                            void *buffer) {
  std::int32_t st = 0;
  tavget_(channel, &n, buffer, &st);
  if (st != 0) return 0;
  double number = 0.0;
  std::array<char, kValueLen> text;
  text.fill(' ');  // an item the decode cannot reach compares as blanks
  tavdec_(buffer, &kSearchDecodeLen, descriptor, &number, text.data(), &st, text.size());
  std::int32_t result = 0;
  tavcmp_(key_text, key, text.data(), &number, descriptor, &result, key_len, text.size());
  return result;
}

// The descriptor words of item record k of a channel's items file; false
// when it cannot be read.
bool item_descriptor(std::int32_t items_unit, std::int32_t k, ItemDesc &d) {
  ItmRec rec;
  std::int32_t st = 0;
  irditm_(&items_unit, &rec, &kItmRecLen, &k, &st);
  if (st != 0) return false;
  d = descriptor_of(rec);
  return true;
}

// The empty value of one item, written into its bytes of the record (bytes
// beyond the record length are not touched).
void fill_empty(char *record, std::int32_t record_len, const ItemDesc &d) {
  if (d.start < 1 || d.width < 1 || d.start > record_len) return;
  const std::int32_t width = std::min(d.width, record_len - d.start + 1);
  char *p = record + d.start - 1;
  switch (d.type) {
    case kTypeDate:
      std::memset(p, ' ', width);
      std::memset(p, '0', std::min(width, 8));
      break;
    case kTypeChar:
      std::memset(p, ' ', width);
      break;
    case kTypeInt:
    case kTypeNum: {
      std::memset(p, ' ', width);
      const std::int32_t dec = d.type == kTypeNum ? d.decimals : 0;
      if (dec <= 0) {
        p[width - 1] = '0';
        break;
      }
      // blanks, "0" before the point when there is room, ".", dec zeros
      if (d.width > dec + 1 && d.width - dec - 2 < width) p[d.width - dec - 2] = '0';
      if (d.width - dec - 1 >= 0 && d.width - dec - 1 < width) p[d.width - dec - 1] = '.';
      for (std::int32_t i = std::max(d.width - dec, 0); i < width; ++i) p[i] = '0';
      break;
    }
    default:
      break;  // B and F items stay binary zero
  }
}

}  // namespace

void tavbin_(const int32_t *channel, const double *key, const char *key_text,
             const int32_t *descriptor, const int32_t *count, int32_t *found, int32_t *record,
             void *buffer, size_t key_text_len) {
  qxf::entry([&] {
    std::int32_t low = 1;
    std::int32_t high = *count;
    while (low <= high) {
      const std::int32_t mid = low + (high - low) / 2;
      const std::int32_t r =
          compare_record(channel, mid, key, key_text, key_text_len, descriptor, buffer);
      if (r == kEqual) {
        *found = -1;
        *record = mid;
        return;
      }
      if (r == kSortsBefore)
        high = mid - 1;
      else
        low = mid + 1;
    }
    *found = 0;
    *record = low;
  });
}

void tavlin_(const int32_t *channel, const double *key, const char *key_text,
             const int32_t *descriptor, const int32_t *count, int32_t *found, int32_t *record,
             void *buffer, size_t key_text_len) {
  qxf::entry([&] {
    const std::int32_t n = *count;
    if (linear_position < 1 || linear_position > n) linear_position = 1;
    const std::int32_t start = linear_position;
    *found = 0;
    *record = start;
    if (n < 1) return;
    do {
      if (compare_record(channel, linear_position, key, key_text, key_text_len, descriptor,
                         buffer) == kEqual) {
        *found = -1;
        *record = linear_position;
        return;
      }
      linear_position = linear_position >= n ? 1 : linear_position + 1;
    } while (linear_position != start);
  });
}

void tavcmp_(const char *key_text, const double *key, const char *value_text, const double *value,
             const int32_t *descriptor, int32_t *result, size_t key_text_len,
             size_t value_text_len) {
  qxf::entry([&] {
    if (descriptor[2] == kTypeChar) {
      const std::int32_t c = chrcol_(key_text, value_text, key_text_len, value_text_len);
      *result = c < 0 ? kSortsBefore : c > 0 ? kSortsAfter : kEqual;
    } else if (*value > *key) {
      *result = kSortsBefore;
    } else if (*key > *value) {
      *result = kSortsAfter;
    } else {
      *result = kEqual;
    }
  });
}

void tavibf_(const int32_t *channel, void *buffer, const int32_t *record_len, int32_t *status) {
  qxf::entry([&] { *status = empty_record(channel, buffer, &tavinf_); });
}

namespace qxf::tav {

// tavibf_ and tvxibf_: the facts of the channel come through the path's
// fact wrapper.
std::int32_t empty_record(const int32_t *channel, void *buffer, ChannelFacts facts) {
  if (*channel < 1) return -1;
  const std::int32_t k2 = 2, k3 = 3, k4 = 4;
  const std::int32_t len = std::min(facts(channel, &k2), kMaxRecordLen);
  const std::int32_t items_unit = facts(channel, &k3);
  const std::int32_t items = facts(channel, &k4);
  char *rec = static_cast<char *>(buffer);
  if (len > 0) std::memset(rec, 0, len);
  ItemDesc d;
  for (std::int32_t k = 1; k <= items; ++k)
    if (item_descriptor(items_unit, k, d)) fill_empty(rec, len, d);
  return 0;
}

}  // namespace qxf::tav

void tavnul_(const int32_t *channel, const void *buffer, const int32_t *first, int32_t *flag,
             int32_t *status) {
  qxf::entry([&] {
    const std::int32_t k2 = 2, k3 = 3, k4 = 4;
    const std::int32_t len = tavinf_(channel, &k2);
    const std::int32_t items_unit = tavinf_(channel, &k3);
    const std::int32_t items = tavinf_(channel, &k4);
    if (*first < 1 || *first > items) {
      msg::tag("TAVNUL");
      msg::fatal("Bad starting starting item");
    }
    *flag = -1;
    for (std::int32_t k = *first; k <= items; ++k) {
      ItmRec rec;
      std::int32_t st = 0;
      irditm_(&items_unit, &rec, &kItmRecLen, &k, &st);
      *status = st;
      if (st != 0) continue;
      const ItemDesc d = descriptor_of(rec);
      double number = 0.0;
      std::array<char, kValueLen> text;
      tavdec_(buffer, &len, &d.start, &number, text.data(), &st, text.size());
      *status = st;
      const bool filled =
          st != 0 || (d.type == kTypeChar ? !qxb::trim_field(text.data(), text.size()).empty()
                                          : number != 0.0);
      if (filled) *flag = 0;
    }
  });
}
