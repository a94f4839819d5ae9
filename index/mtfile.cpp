// MTREE files and channels: creating, opening, closing and locking an index
// file on an MTREE channel, and the node transfer with its byte-order
// conversion (the layout is in doc/mtree_format.md and index/mtnode.hpp).
//
// State: the channel table of mtchannels.hpp.  While a channel is open the
// root lives only in its root buffer; a close for update writes it as the
// file's last node, so a closed file is a complete tree whose root is its
// last node.  A read-only channel never writes.
//
// Fixed limits: 30 channels; nodes of 2048 bytes (512 words) as the memory
// channel's records; keys of 1..320 bytes.
#include <algorithm>
#include <array>

#include "frame/entry.hpp"
#include "index/mtchannels.hpp"
#include "index/mtnode.hpp"
#include "qxbase/files.h"
#include "qxbase/memory.h"
#include "qxfeat/index.h"

namespace {

using namespace qxf::mt;

constexpr std::int32_t kCreate = 2;        // memory channel: create for update
constexpr std::int32_t kOpenRead = 3;      // open read-only
constexpr std::int32_t kOpenUpdate = 4;    // open for update
constexpr std::int32_t kReadOnlyMode = 1;  // mtopen_ mode 1; any other mode updates
constexpr int kStatSize = 7;               // word of statf_ holding the file size
constexpr int kStatWords = 13;

// The first free channel number, 0 when none.
int free_channel() {
  for (int n = 1; n <= kChannels; ++n)
    if (!is_open(n)) return n;
  return 0;
}

// Whether the file is a whole number of nodes (its low bits survive the
// 32-bit size word of statf_).
bool whole_nodes(const char *path, std::size_t len) {
  std::array<std::int32_t, kStatWords> words{};
  std::int32_t st = 0;
  statf_(path, words.data(), &st, len);
  return st == 0 && static_cast<std::uint32_t>(words[kStatSize]) % kNodeBytes == 0;
}

// Closes the memory channel and frees the MTREE channel, also when a fatal
// error ends the close half-way.
struct Release {
  Channel &c;
  ~Release() {
    const std::int32_t keep = 1;
    memxclosechannel_(&c.handle, &keep);
    c.handle = 0;
    c.current = 0;
    c.dirty = 0;
  }
};

}  // namespace

// Checks: the descriptor, a free channel, the creation; then node 1 is
// written as an empty leaf root (the rest of the node zero).
void mtcre_(const int32_t *descriptor, const char *path, int32_t *channel, int32_t *status,
            size_t path_len) {
  qxf::entry([&] {
    if (!indexable(descriptor)) {
      *status = -1;
      return;
    }
    const int n = free_channel();
    if (n == 0) {
      *status = -2;
      return;
    }
    std::int32_t handle = 0, st = 0;
    memxopenchannel_(&handle, path, &kCreate, &kNodeWords, &st, path_len);
    if (st != 0) {
      *status = -1;
      return;
    }
    Channel &c = channels()[n - 1];
    set_up(c, descriptor);
    c.handle = handle;
    c.update = -1;
    c.root = 1;
    c.nodes = 0;
    c.root_buffer.fill(0);
    c.file.assign(path, path_len);
    *channel = n;
    *status = 0;
    store(c, 1, c.root_buffer.data());
  });
}

// Checks: the descriptor, a free channel, the open, then the file (not
// empty, a whole number of nodes) and its last node as a sound root.
void mtopen_(const int32_t *descriptor, const char *path, const int32_t *mode, int32_t *channel,
             int32_t *status, size_t path_len) {
  qxf::entry([&] {
    if (!indexable(descriptor)) {
      *status = -1;
      return;
    }
    const int n = free_channel();
    if (n == 0) {
      *status = -3;
      return;
    }
    const bool update = *mode != kReadOnlyMode;
    std::int32_t handle = 0, st = 0;
    memxopenchannel_(&handle, path, update ? &kOpenUpdate : &kOpenRead, &kNodeWords, &st,
                     path_len);
    if (st != 0) {
      *status = -1;
      return;
    }
    Channel &c = channels()[n - 1];
    set_up(c, descriptor);
    c.handle = handle;
    c.update = update ? -1 : 0;
    std::int32_t nodes = 0;
    memrecs_(&handle, &nodes);
    c.nodes = nodes;
    c.root = nodes;
    if (nodes < 1 || !whole_nodes(path, path_len) || load(c, nodes, c.root_buffer.data()) != 0) {
      const std::int32_t keep = 1;
      memxclosechannel_(&handle, &keep);
      c.handle = 0;
      *status = -2;
      return;
    }
    c.file.assign(path, path_len);
    *channel = n;
    *status = 0;
  });
}

void mtcls_(const int32_t *channel) {
  qxf::entry([&] {
    Channel *c = held_channel(*channel);
    if (c == nullptr) return;
    Release release{*c};
    // A damaged channel may hold a change cut short by its fatal error.
    if (c->update == 0 || c->damaged) return;
    write_back(*c);
    // The root over the last node when it is the last, else appended.
    const std::int32_t at = c->nodes == c->root ? c->root : c->nodes + 1;
    c->root = at;
    store(*c, at, c->root_buffer.data());
  });
}

void mtread_(const int32_t *channel, const int32_t *node, void *buffer, int32_t *status) {
  qxf::entry([&] {
    Channel *c = open_channel(*channel);
    if (c == nullptr) {
      *status = -2;
      return;
    }
    *status = load(*c, *node, static_cast<unsigned char *>(buffer));
  });
}

void mtwrit_(const int32_t *channel, const int32_t *node, void *buffer, int32_t *status) {
  qxf::entry([&] {
    Channel *c = open_channel(*channel);
    if (c == nullptr || c->update == 0 || *node < 1 || *node > c->nodes + 1) {
      *status = -1;
      return;
    }
    *status = 0;
    store(*c, *node, static_cast<unsigned char *>(buffer));
  });
}

void mtlock_(const int32_t *channel, const int32_t *first, const int32_t *second,
             int32_t *status) {
  qxf::entry([&] {
    if (qxf::mt::channel(*channel) == nullptr) read_error("MTLOCK", "Invalid channel number.");
    Channel *c = open_channel(*channel);
    if (c == nullptr) {
      *status = -1;
      return;
    }
    memlock_(&c->handle, first, second);
    *status = 0;
  });
}
