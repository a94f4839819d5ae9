// The node cache of the MTREE channels: nodes of the channels' files held in
// memory in native order, so that a channel reads each node of its file
// once, and a channel open for update writes a changed node once, when its
// close flushes the cache (or when the cache needs the node's room), rather
// than at every change of its current node.
//
// Bound: kCacheNodes nodes of 2048 bytes for all channels together
// (128 MiB), whatever the files hold.  When it is full, the node least
// recently used (a clock over the slots) makes room; a changed node is
// written to its channel's file first.  The current node of a read-only
// channel is read in place in its slot, which stays pinned meanwhile: the
// cache exceeds its bound only when every node it holds is pinned, by at
// most one node per channel.  Each channel also lists its cached
// nodes by node number (Channel::cached, four bytes per node of its file).
//
// Why deferring writes keeps an update crash-safe: a channel open for update
// writes into a copy beside its file that its close renames over the file
// (mtfile.cpp), so nodes that reach the copy later, or in another order,
// change nothing a reader of the file can see before the rename; the close
// flushes every changed node before it writes the root and renames.  The
// private files that are updated in place (a MIX set's member copies) are
// complete trees only after their close in any case.
//
// What the cache holds is exactly what the file would give back: a node
// kept after a write is the node as written, one kept after a read is the
// node as read and checked.  A node written by a caller and not checked yet
// is checked when it is first read from the cache, as a read from the file
// would check it.  The cache of a channel is emptied when the channel is
// opened, created or closed, and all of it by mtinit_, so a channel never
// sees nodes of an earlier file or of an earlier open of the same file.
#pragma once

#include <array>
#include <cstdint>

#include "index/mtchannels.hpp"

namespace qxf::mt::cache {

constexpr std::int32_t kCacheNodes = 65'536;  // 128 MiB of nodes, all channels together

struct Slot {
  std::int32_t channel = 0;  // owner 1..30; 0 a free slot
  std::int32_t node = 0;     // node number in the owner's file
  bool dirty = false;        // changed since the file last had it
  bool checked = false;      // known to pass the node checks
  bool used = false;         // read or written since the clock last passed
  bool pinned = false;       // a read-only channel's current node, read in place
  alignas(8) std::array<unsigned char, kNodeBytes> bytes{};
};

// Node r of c's file when the cache holds it (marked as used), else nullptr.
Slot *find(Channel &c, std::int32_t r);
// Keeps node r of c's file: dirty when the file does not have these bytes
// yet, checked when they are known to pass the node checks.  May first
// write another changed node out to make room (fatal on a failed write).
void keep(Channel &c, std::int32_t r, const unsigned char *node, bool dirty, bool checked);
// Writes every changed node of c to its file, in ascending node order.
void flush(Channel &c);
// Forgets every node of c, changed ones unwritten.
void drop(Channel &c);
// Forgets every node of every channel, unwritten.
void drop_all();

// The nodes held now, for all channels.
std::int32_t held();
// Sets the bound (at least 1 node); a lower bound than the nodes held takes
// effect as nodes are next kept.  For tests: kCacheNodes otherwise.
void set_bound(std::int32_t nodes);

}  // namespace qxf::mt::cache
