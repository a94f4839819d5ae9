// MTREE files and channels: creating, opening, closing and locking an index
// file on an MTREE channel, and the node transfer with its byte-order
// conversion (the layout is in doc/mtree_format.md and index/mtnode.hpp).
//
// State: the channel table of mtchannels.hpp.  While a channel is open the
// root lives only in its root buffer; a close for update writes it as the
// file's last node, so a closed file is a complete tree whose root is its
// last node.  A read-only channel never writes.
//
// Between the open and the close the nodes on disk are no tree: the last
// node is not the root, and nodes already rewritten describe a tree the old
// root does not know.  So no update writes into the file itself.  A created
// file is written under a name reserved beside the path ("MT" + digits); a
// file opened for update is copied there at its first node write.  The
// close writes the root into the copy and renames the copy over the path,
// so a process that dies part-way leaves the file at the path exactly as it
// was, and the name beside it holds the unfinished copy.  Two cases write in
// place: a close whose only write is the root over the last node (one node
// write takes the file from one complete tree to the other), and a private
// file its owner marks so (a MIX set's member copy).  Changed nodes wait in
// the node cache (mtcache.hpp) until the close writes them, before the root
// and the rename; those the cache writes out earlier to make room go the
// same way, into the copy.
//
// Fixed limits: 30 channels; nodes of 2048 bytes (512 words) as the memory
// channel's records; keys of 1..320 bytes.
#include <algorithm>
#include <array>

#include "frame/entry.hpp"
#include "index/mtcache.hpp"
#include "index/mtchannels.hpp"
#include "index/mtnode.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/memory.h"
#include "qxbase/scratch.h"
#include "qxfeat/index.h"

namespace {

using namespace qxf::mt;

constexpr std::int32_t kCreate = 2;        // memory channel: create for update
constexpr std::int32_t kOpenRead = 3;      // open read-only
constexpr std::int32_t kOpenUpdate = 4;    // open for update
constexpr std::int32_t kReadOnlyMode = 1;  // mtopen_ mode 1; any other mode updates
constexpr int kStatSize = 7;               // word of statf_ holding the file size
constexpr int kStatWords = 13;
constexpr std::size_t kNameField = 1024;    // the name reserved for a copy
constexpr const char kCopyPrefix[] = "MT";  // prefix of the copy beside the file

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

void remove_file(const std::string &path) {
  if (path.empty()) return;
  std::int32_t st = 0;
  mdelet_(path.data(), &st, path.size());
}

// A name reserved beside the file for its copy (created empty); empty when
// none can be had.
std::string reserve_copy_name(std::string_view file) {
  std::array<char, kNameField> name;
  std::int32_t st = 0;
  gennam2_(file.data(), kCopyPrefix, name.data(), &st, file.size(), sizeof kCopyPrefix - 1,
           name.size());
  if (st != 0) return {};
  return std::string(qxb::trim_field(name.data(), name.size()));
}

// Closes the memory channel and frees the MTREE channel, also when a fatal
// error ends the close half-way; a copy that was not renamed into place is
// removed (the file at the path is then as it was before the open).
struct Release {
  Channel &c;
  ~Release() {
    const std::int32_t keep = 1;
    memxclosechannel_(&c.handle, &keep);
    c.handle = 0;
    c.current = 0;
    c.dirty = 0;
    cache::drop(c);
    remove_file(c.copy);
    c.copy.clear();
    c.writes = Writes::kInPlace;
  }
};

}  // namespace

namespace qxf::mt {

void write_into_copy(Channel &c) {
  const std::string copy = reserve_copy_name(c.file);
  std::int32_t st = copy.empty() ? -1 : 0;
  if (st == 0) mcopy_(c.file.data(), copy.data(), &st, c.file.size(), copy.size());
  std::int32_t handle = 0;
  if (st == 0) memxopenchannel_(&handle, copy.data(), &kOpenUpdate, &kNodeWords, &st, copy.size());
  if (st != 0) {
    remove_file(copy);
    read_error("MTWRIT", "MTREE write error");
  }
  const std::int32_t keep = 1;
  memxclosechannel_(&c.handle, &keep);
  c.handle = handle;
  c.copy = copy;
  c.writes = Writes::kIntoCopy;
}

}  // namespace qxf::mt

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
    const std::string_view file = qxb::trim_field(path, path_len);
    const std::string copy = reserve_copy_name(file);
    std::int32_t handle = 0, st = copy.empty() ? -1 : 0;
    if (st == 0) memxopenchannel_(&handle, copy.data(), &kCreate, &kNodeWords, &st, copy.size());
    if (st != 0) {
      remove_file(copy);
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
    c.file.assign(file);
    c.copy = copy;
    c.writes = Writes::kIntoCopy;
    *channel = n;
    *status = 0;
    store_through(c, 1, c.root_buffer.data());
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
    memxopenchannel_(&handle, path, update ? &kOpenUpdate : &kOpenRead, &kNodeWords, &st, path_len);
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
    c.file.assign(qxb::trim_field(path, path_len));
    c.copy.clear();
    c.writes = update ? Writes::kCopyOnWrite : Writes::kInPlace;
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
    // Every changed node reaches the file before the root does.
    write_back(*c);
    cache::flush(*c);
    // The root over the last node when it is the last, else appended.  With
    // nothing written yet, that one write is the whole change.
    const std::int32_t at = c->nodes == c->root ? c->root : c->nodes + 1;
    c->root = at;
    if (c->writes == Writes::kCopyOnWrite) c->writes = Writes::kInPlace;
    write_node(*c, at, c->root_buffer.data());
    if (c->writes != Writes::kIntoCopy) return;
    // The complete copy takes the file's place.
    const std::int32_t keep = 1;
    memxclosechannel_(&c->handle, &keep);
    c->handle = 0;
    std::int32_t st = 0;
    mrenam_(c->copy.data(), c->file.data(), &st, c->copy.size(), c->file.size());
    if (st != 0) read_error("MTCLS", "MTREE write error");
    c->copy.clear();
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
    store_through(*c, *node, static_cast<unsigned char *>(buffer));
  });
}

void mtlock_(const int32_t *channel, const int32_t *first, const int32_t *second, int32_t *status) {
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
