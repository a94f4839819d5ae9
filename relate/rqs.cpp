// The related-record cache: for up to three tables at a time, the key of
// each of their first records in a memory list, so that the circular linear
// search of the second access path (tvxlin_) compares keys in memory.
// Reselection switches it on for one selection through a relate and off
// again; tvxlin_ fills a fresh slot itself and switches the cache off when
// a record of the fill cannot be read.
//
// State: on/off, the budget in bytes still free, three slots (table id =
// the caller's second-path channel, memory list, entry count) and, per
// slot, which table the channel held when the slot was taken: a channel
// closed and reopened on another table does not see the first table's
// keys, its slot is dropped and taken anew.
//
// Fixed limits: 3 slots; the budget is VEKRQSKBYTES kilobytes (1000 when
// unset) x 1000 bytes, at most INT32_MAX.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "frame/entry.hpp"
#include "qxbase/dates.h"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/memory.h"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"
#include "relate/rqs.hpp"

namespace {

constexpr int kSlots = 3;                      // tables served at once
constexpr std::int64_t kDefaultKilobytes = 1000;  // VEKRQSKBYTES unset
constexpr std::int64_t kBytesPerKilobyte = 1000;

// The table a second-path channel holds: its directory file, directory
// record and items unit.
struct TableIdentity {
  std::string path;
  std::int32_t record = 0, unit = 0;
  bool operator==(const TableIdentity &) const = default;
};

TableIdentity identity_of(std::int32_t ch) {
  std::array<char, 255> path;
  std::array<std::int32_t, 3> lengths{};
  TableIdentity t;
  std::int32_t items = 0, st = 0;
  tvxfti_(&ch, path.data(), &t.record, &t.unit, &items, lengths.data(), &st, path.size());
  if (st == 0) t.path = std::string(qxb::trim_field(path.data(), path.size()));
  return t;
}

struct Slot {
  std::int32_t table = 0;  // 0 free
  std::int32_t list = 0;
  std::int32_t entries = 0;
  TableIdentity identity;
};

struct Cache {
  bool enabled = false;
  std::int64_t kilobytes = 0;
  std::int64_t budget = 0;
  std::array<Slot, kSlots> slots;
};

Cache &cache() {
  static Cache &c = qxb::lasting<Cache>();
  return c;
}

void release(Slot &s) {
  if (s.list != 0) memdel_(&s.list);
  s = Slot{};
}

// VEKRQSKBYTES as a decimal integer: leading blanks and a sign, reading
// stops at the first other character, 0 when no digit comes first;
// saturated at the int32 range.
std::int64_t kilobytes_setting() {
  const char *v = ZOLT_getenv("VEKRQSKBYTES");
  if (v == nullptr) return kDefaultKilobytes;
  while (*v == ' ' || *v == '\t') ++v;
  bool negative = false;
  if (*v == '+' || *v == '-') negative = *v++ == '-';
  std::int64_t n = 0;
  for (; *v >= '0' && *v <= '9'; ++v) {
    n = n * 10 + (*v - '0');
    if (n > std::numeric_limits<std::int32_t>::max()) n = std::numeric_limits<std::int32_t>::max();
  }
  return negative ? -n : n;
}

}  // namespace

extern "C" {

void enable_rqs_(void) {
  qxf::entry([] {
    Cache &c = cache();
    for (Slot &s : c.slots) release(s);  // lists still held are not lost
    c.enabled = true;
    c.kilobytes = kilobytes_setting();
    c.budget = std::min<std::int64_t>(c.kilobytes * kBytesPerKilobyte,
                                      std::numeric_limits<std::int32_t>::max());
    if (c.kilobytes < 1) {
      c.kilobytes = 0;
      c.budget = 0;
      c.enabled = false;
    }
  });
}

void disable_rqs_(void) {
  qxf::entry([] {
    Cache &c = cache();
    for (Slot &s : c.slots) release(s);
    c.enabled = false;
  });
}

int32_t rqsearch_(const int32_t *table, const int32_t *count, const int32_t *entry_length,
                  int32_t *list, int32_t *entries, int32_t *fresh) {
  return qxf::entry(int32_t{0}, [&]() -> int32_t {
    *list = 0;
    *entries = 0;
    *fresh = 0;
    Cache &c = cache();
    if (!c.enabled || *table == 0) return 0;
    const TableIdentity id = identity_of(*table);
    Slot *free_slot = nullptr;
    for (Slot &s : c.slots) {
      if (s.table == *table && !(s.identity == id)) release(s);  // the channel holds another table now
      if (s.table == *table) {
        *list = s.list;
        *entries = s.entries;
        return 1;
      }
      if (s.table == 0 && free_slot == nullptr) free_slot = &s;
    }
    if (free_slot == nullptr || *entry_length < 1) return 0;
    const std::int64_t need = std::int64_t{*entry_length} * std::max(*count, 0);
    std::int64_t n = 0;
    if (need <= c.budget) {
      n = *count;
      c.budget -= need;
    } else {
      n = c.budget / *entry_length;
      c.budget = 0;
    }
    if (n < 1) return 0;
    const std::int32_t words = (*entry_length + 3) / 4;
    std::int32_t handle = 0, st = 0;
    memcre_(&handle, &words, &st);
    if (st != 0 || handle == 0) return 0;
    free_slot->table = *table;
    free_slot->list = handle;
    free_slot->entries = static_cast<std::int32_t>(n);
    free_slot->identity = id;
    *list = handle;
    *entries = free_slot->entries;
    *fresh = 1;
    return 1;
  });
}

}  // extern "C"

bool qxf::rel::rqs_on() { return cache().enabled; }

bool qxf::rel::rqs_holds(std::int32_t ch) {
  const Cache &c = cache();
  if (!c.enabled || ch == 0) return false;
  for (const Slot &s : c.slots)
    if (s.table == ch) return true;
  return false;
}
