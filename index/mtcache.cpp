// The node cache of the MTREE channels (see mtcache.hpp for the bound and
// why deferred writes keep updates crash-safe).
//
// State: one process-wide pool of slots, grown up to the bound and reused
// after it, a list of free slots and the clock hand; each channel maps its
// node numbers to slots (Channel::cached).  Slots live in a deque so that a
// slot never moves while the pool grows.
#include "index/mtcache.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "index/mtnode.hpp"
#include "qxbase/lasting.hpp"

namespace qxf::mt::cache {
namespace {

struct Pool {
  std::deque<Slot> slots;
  std::vector<std::int32_t> free;  // indexes of free slots
  std::int32_t live = 0;           // slots holding a node
  std::size_t hand = 0;            // the clock's next slot
  std::int32_t bound = kCacheNodes;
};

Pool &pool() {
  static Pool &p = qxb::lasting<Pool>();
  return p;
}

int number_of(const Channel &c) {
  return static_cast<int>(&c - channels().data()) + 1;
}

// Takes slot s away from its owner, writing it to the owner's file first
// when it holds a change; the slot is then free but not listed as such.
void evict(Slot &s) {
  Channel &owner = channels()[s.channel - 1];
  if (s.dirty) {
    write_node(owner, s.node, s.bytes.data());
    s.dirty = false;
  }
  owner.cached[s.node] = 0;
  s.channel = 0;
  --pool().live;
}

// The index of the next slot the clock gives up: one holding a node that
// is not pinned and was not used since the clock last passed it; -1 when
// every node held is pinned (two rounds find none).
std::int32_t victim() {
  Pool &p = pool();
  for (std::size_t step = 0; step <= 2 * p.slots.size(); ++step) {
    const std::size_t i = p.hand;
    Slot &s = p.slots[i];
    p.hand = (p.hand + 1) % p.slots.size();
    if (s.channel == 0 || s.pinned) continue;
    if (s.used) {
      s.used = false;
      continue;
    }
    return static_cast<std::int32_t>(i);
  }
  return -1;
}

// A free slot's index, making room within the bound.
std::int32_t take_slot() {
  Pool &p = pool();
  while (p.live > 0 && p.live >= p.bound) {
    const std::int32_t i = victim();
    if (i < 0) break;
    evict(p.slots[i]);
    p.free.push_back(i);
  }
  ++p.live;
  if (!p.free.empty()) {
    const std::int32_t i = p.free.back();
    p.free.pop_back();
    return i;
  }
  p.slots.emplace_back();
  return static_cast<std::int32_t>(p.slots.size() - 1);
}

}  // namespace

Slot *find(Channel &c, std::int32_t r) {
  if (r < 1 || static_cast<std::size_t>(r) >= c.cached.size()) return nullptr;
  const std::int32_t s = c.cached[r];
  if (s == 0) return nullptr;
  Slot &slot = pool().slots[s - 1];
  slot.used = true;
  return &slot;
}

void keep(Channel &c, std::int32_t r, const unsigned char *node, bool dirty, bool checked) {
  if (r < 1) return;
  Slot *slot = find(c, r);
  if (slot == nullptr) {
    const std::int32_t s = take_slot();
    if (static_cast<std::size_t>(r) >= c.cached.size())
      c.cached.resize(std::max<std::size_t>(static_cast<std::size_t>(r) + 1, 2 * c.cached.size()));
    c.cached[r] = s + 1;
    slot = &pool().slots[s];
    slot->channel = number_of(c);
    slot->node = r;
    slot->used = true;
  }
  std::memcpy(slot->bytes.data(), node, kNodeBytes);
  slot->dirty = dirty;
  slot->checked = checked;
}

void flush(Channel &c) {
  for (std::size_t r = 1; r < c.cached.size(); ++r) {
    const std::int32_t s = c.cached[r];
    if (s == 0) continue;
    Slot &slot = pool().slots[s - 1];
    if (!slot.dirty) continue;
    write_node(c, static_cast<std::int32_t>(r), slot.bytes.data());
    slot.dirty = false;
  }
}

void drop(Channel &c) {
  c.viewed = nullptr;
  Pool &p = pool();
  for (std::int32_t s : c.cached) {
    if (s == 0) continue;
    p.slots[s - 1] = Slot{};
    p.free.push_back(s - 1);
    --p.live;
  }
  std::vector<std::int32_t>().swap(c.cached);
}

void drop_all() {
  for (Channel &c : channels()) {
    std::vector<std::int32_t>().swap(c.cached);
    c.viewed = nullptr;
  }
  Pool &p = pool();
  p.slots.clear();
  p.free.clear();
  p.live = 0;
  p.hand = 0;
}

std::int32_t held() {
  return pool().live;
}

void set_bound(std::int32_t nodes) {
  pool().bound = std::max<std::int32_t>(nodes, 1);
}

}  // namespace qxf::mt::cache
