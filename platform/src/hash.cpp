// Hash tables of distinct fixed-length keys (see bits.h).
//
// The relate join collects the key values of a selection into a table and
// hands it to an external-database provider, which reads the keys back
// through the handle.  A table keeps its entries back to back in insertion
// order (entry n at bytes (n - 1) x entry length) and an open-addressing
// index of entry numbers, kept at most half full and doubled when it
// reaches that; keys are hashed and compared byte for byte.
//
// The open names a scratch file and hshlimit_ an in-memory limit, because
// tables once spilled to disk past a budget; memory is not that constraint
// here, so both are recorded and the table stays in memory.
//
// State: one handle table of hash tables and the last limit set.  Limits:
// at most 2^31 - 1 entries per table (entry numbers are int32).
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fault.hpp"
#include "lifecycle.hpp"
#include "memory_handles.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/testing_memory.hpp"

namespace qxb::mem {
namespace {

constexpr int32_t kInsert = 0;  // hshfun_ operation: insert a key
constexpr int32_t kLookUp = 1;  // hshfun_ operation: look a key up
constexpr std::size_t kMinSlots = 16;

struct HashTable {
  std::string scratch_name;  // recorded only
  int32_t kind = 0;          // recorded only
  std::size_t key_length = 0;
  std::size_t entry_length = 0;
  std::vector<unsigned char> entries;  // entry n at (n - 1) x entry_length
  std::vector<int32_t> slots;          // entry numbers; 0 = empty; size a power of 2

  int32_t count() const { return static_cast<int32_t>(entries.size() / entry_length); }
  const unsigned char *entry(int32_t n) const {
    return entries.data() + static_cast<std::size_t>(n - 1) * entry_length;
  }

  static std::size_t hash(const unsigned char *key, std::size_t len) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (std::size_t i = 0; i < len; ++i) h = (h ^ key[i]) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }

  // The slot holding the key, or the empty slot where it would go.
  std::size_t find_slot(const unsigned char *key) const {
    const std::size_t mask = slots.size() - 1;
    std::size_t s = hash(key, key_length) & mask;
    while (slots[s] != 0 && std::memcmp(entry(slots[s]), key, key_length) != 0) s = (s + 1) & mask;
    return s;
  }

  void rehash(std::size_t new_size) {
    std::vector<int32_t> old(new_size, 0);
    old.swap(slots);
    const int32_t n = count();
    for (int32_t e = 1; e <= n; ++e) slots[find_slot(entry(e))] = e;
  }
};

HandleTable<HashTable> &tables() {
  static HandleTable<HashTable> &t = qxb::lasting<HandleTable<HashTable>>();
  return t;
}

int32_t limit_unit = 0;
int32_t limit_blocks = 0;

void reset_hook() {
  tables().clear(true);
  limit_unit = limit_blocks = 0;
}
void end_hook() { tables().clear(false); }

const bool registered = lifecycle::add("hash", nullptr, &end_hook, &reset_hook);

bool is_prime(int64_t v) {
  if (v < 2) return false;
  if (v % 2 == 0) return v == 2;
  for (int64_t d = 3; d * d <= v; d += 2)
    if (v % d == 0) return false;
  return true;
}

}  // namespace
}  // namespace qxb::mem

using namespace qxb::mem;

extern "C" {

// hprime_(count): the smallest prime not below count.
int32_t hprime_(const int32_t *count) {
  int64_t v = *count < 2 ? 2 : *count;
  while (!is_prime(v)) ++v;
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// hmemchk_(memory): an injected status, 1 for a negative amount, else 0.
int32_t hmemchk_(const int32_t *memory) {
  if (auto injected = qxb::fault::check("hmemchk_")) return *injected;
  return *memory < 0 ? 1 : 0;
}

// hshlimit_(unit, blocks): recorded.
void hshlimit_(const int32_t *unit, const int32_t *blocks) {
  limit_unit = *unit;
  limit_blocks = *blocks;
}

// hshopn_(name, kind, key length, entry length, expected, handle out,
// status out, name length).  Checks, in order: an injected failure, the
// lengths (-1), memory for the index sized from the expected count (-2).
// On failure the handle is 0.
void hshopn_(const char *name, const int32_t *kind, const int32_t *key_length,
             const int32_t *entry_length, const int32_t *expected, int32_t *handle,
             int32_t *status, size_t name_len) {
  *handle = 0;
  const std::string scratch(qxb::trim_field(name, name_len));
  if (auto injected = qxb::fault::check("hshopn_", scratch)) {
    *status = *injected;
    return;
  }
  if (*key_length < 1 || *entry_length < *key_length) {
    *status = -1;
    return;
  }
  try {
    auto t = std::make_unique<HashTable>();
    t->scratch_name = scratch;
    t->kind = *kind;
    t->key_length = static_cast<std::size_t>(*key_length);
    t->entry_length = static_cast<std::size_t>(*entry_length);
    // Room for the expected count at half load; a wild hint is capped, the
    // table grows past it anyway.
    const std::size_t hint = std::min<int64_t>(std::max<int32_t>(*expected, 0), 1 << 24);
    t->slots.assign(std::bit_ceil(std::max(kMinSlots, hint * 2)), 0);
    *handle = tables().add(std::move(t));
    *status = 0;
  } catch (const std::bad_alloc &) {
    *status = -2;
  }
}

// hshfun_(handle, operation, key): see bits.h.  Checks, in order: an
// injected failure (its value), an unknown handle (-1), an unknown
// operation (-2), exhausted memory on insert (-3, the table unchanged).
int32_t hshfun_(const int32_t *handle, const int32_t *operation, void *key) {
  if (auto injected = qxb::fault::check("hshfun_")) return *injected;
  HashTable *t = tables().find(*handle);
  if (t == nullptr) return -1;
  auto *k = static_cast<unsigned char *>(key);
  if (*operation == kLookUp) {
    const int32_t e = t->slots[t->find_slot(k)];
    if (e != 0) std::memcpy(k, t->entry(e), t->entry_length);
    return e;
  }
  if (*operation != kInsert) return -2;
  std::size_t s = t->find_slot(k);
  if (t->slots[s] != 0) return t->slots[s];
  if (t->count() == INT32_MAX) return -3;
  try {
    if (static_cast<std::size_t>(t->count() + 1) * 2 > t->slots.size()) {
      t->rehash(t->slots.size() * 2);
      s = t->find_slot(k);
    }
    t->entries.insert(t->entries.end(), k, k + t->entry_length);
  } catch (const std::exception &) {
    return -3;
  }
  const int32_t e = t->count();
  t->slots[s] = e;
  return e;
}

// hshcnt_(handle): the number of entries, -1 for an unknown handle.
int32_t hshcnt_(const int32_t *handle) {
  HashTable *t = tables().find(*handle);
  return t ? t->count() : -1;
}

// hshget_(handle, n, entry out, status out): entry n in insertion order.
void hshget_(const int32_t *handle, const int32_t *n, void *entry, int32_t *status) {
  HashTable *t = tables().find(*handle);
  if (t == nullptr) {
    *status = -2;
    return;
  }
  if (*n < 1 || *n > t->count()) {
    *status = -1;
    return;
  }
  std::memcpy(entry, t->entry(*n), t->entry_length);
  *status = 0;
}

// hshcls_(handle): releases; an unknown handle does nothing.
void hshcls_(const int32_t *handle) { tables().take(*handle); }

}  // extern "C"

namespace qxb::testing {
int hash_tables_open() { return static_cast<int>(tables().size()); }
void hash_limit(int32_t &unit, int32_t &blocks) {
  unit = limit_unit;
  blocks = limit_blocks;
}
}  // namespace qxb::testing
