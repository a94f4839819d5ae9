// MTREE channels: the process-wide table of the 30 channels through which
// item index files are searched and changed.  Each channel holds the base
// library's memory channel over the file, the indexed item, the node
// capacity, the root node in memory from open to close, one non-root node
// being worked on (the node buffer), the position of the current scan, and
// where the node cache (mtcache.hpp) keeps its other nodes.
//
// Fixed limits: 30 channels (the table channels' indexes, the MIX sets and
// the scans of one caller fit in them); nodes of 2048 bytes held in buffers of
// 4096 bytes (a node is decoded as a record of 4096 bytes); at most 8 levels;
// the node cache's bound (mtcache.hpp) for all channels together.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qxf::mt {

namespace cache {
struct Slot;
}

constexpr int kChannels = 30;       // MTREE channels 1..30
constexpr int kNodeBytes = 2048;    // one node of the file
constexpr int kNodeWords = 512;     // the node as 4-byte words
constexpr int kBufferBytes = 4096;  // node buffers: a node is decoded as a 4096-byte record
constexpr int kMaxLevels = 8;       // depth of a tree

// Where a channel open for update writes.  A file on disk is a complete
// tree only after the close (the root lives in memory until then), so an
// update that writes nodes works on a copy beside the file, which the close
// renames over it: a process that dies part-way leaves the file as it was.
enum class Writes : std::int32_t {
  kInPlace,      // into the file itself (a private copy, or a single root write)
  kCopyOnWrite,  // still into the file; its first node write makes the copy
  kIntoCopy,     // into the copy named by Channel::copy
};

struct Channel {
  std::int32_t handle = 0;                   // memory channel over the file; 0 = channel free
  std::array<std::int32_t, 4> descriptor{};  // start, width, item type code, decimals
  std::int32_t key_kind = 0;                 // 1..5: how keys compare
  std::int32_t max = 0;                      // node capacity (odd)
  std::int32_t min = 0;                      // minimum fill
  std::int32_t key_offset = 0;               // 1-based byte position of key 1
  std::int32_t update = 0;                   // -1 created or opened for update
  std::int32_t root = 0;                     // node number of the root
  alignas(8) std::array<unsigned char, kBufferBytes> root_buffer{};
  std::int32_t current = 0;  // non-root node worked on (node buffer or viewed); 0 none
  alignas(8) std::array<unsigned char, kBufferBytes> node_buffer{};
  std::int32_t dirty = 0;     // -1 when the node buffer holds unwritten changes
  std::int32_t position = 0;  // entry index in the current node (or the root)
  std::int32_t level = 0;     // depth of the node worked on; 1 is the root; 0 none yet
  std::array<std::int32_t, kMaxLevels> path{};  // node numbers visited from the root
  std::int32_t nodes = 0;                       // nodes in the file now (appends raise it)
  std::int32_t hops = 0;  // right-brother moves since the last seek or top (bounded by nodes)
  std::string file;       // the file's path, as given at the open or create
  bool damaged = false;   // a node of the file failed its checks (see open_channel)
  Writes writes = Writes::kInPlace;  // where node writes go (update channels)
  std::string copy;                  // the copy beside the file, while kIntoCopy
  std::vector<std::int32_t> cached;  // node r -> its slot of the node cache + 1, 0 none
  // A read-only channel's current node when it is read in place in the
  // node cache (the slot pinned there) rather than copied into the node
  // buffer; nullptr when the node buffer holds it.
  cache::Slot *viewed = nullptr;
};

// The channel table; channel n is element n - 1.
std::array<Channel, kChannels> &channels();
// Channel n, nullptr outside 1..30.
Channel *channel(int n);
// Whether channel n is open.
bool is_open(int n);
// Channel n when it is open and usable, else nullptr.  A channel on which a
// node failed its checks (a fatal read error) is damaged: it answers every
// routine as a free channel does, so nothing is read from the rejected node
// or from a position inside it, until it is closed.
Channel *open_channel(int n);
// Channel n when it is open, damaged or not (for the close), else nullptr.
Channel *held_channel(int n);

}  // namespace qxf::mt
