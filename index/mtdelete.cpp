// MTREE deletion and underflow: removing one (key, record number) entry from
// an index open for update.  A node other than the last of its level that
// falls below the minimum fill takes entries from its right brother, or,
// when the two together are too few, absorbs the brother, whose separator
// then leaves the parent; a root left with one child is replaced by it.
// Changed last keys are carried up into the separators above.
//
// The tree's rules kept here: separators are upper bounds of the keys to
// their left; the last child of an inner node that has a right brother is
// also the brother's leftmost child, and the node's last key is the key that
// follows the node's pointer in its parent.  Parents are found from the path
// of the seek, following right brothers where the path's node does not list
// the child (a walk over equal keys may end under another parent).
//
// State: the channel's buffers and one scratch node.  Deletion never frees a
// node: merged brothers and replaced roots stay in the file as dead nodes
// until it is compressed.  The entry is looked for by walking from the seek
// position across leaves (the seek's status is leaf-local), so an entry
// that exists is found past stale separators.
#include <algorithm>
#include <array>
#include <cstring>

#include "frame/entry.hpp"
#include "index/mtnode.hpp"
#include "qxfeat/index.h"

namespace qxf::mt {
namespace {

constexpr std::string_view kBrotherRead = "MTREE read error - error reading brother node.";
constexpr std::string_view kParentRead = "MTREE read error - error reading parent node.";
constexpr std::string_view kUncleRead = "MTREE read error - error reading uncle node.";
constexpr std::string_view kParentCorrupt = "MTREE parent node is corrupted.";
constexpr std::string_view kRootCorrupt = "MTREE root node is corrupted.";
constexpr std::string_view kWalkRead = "MTREE read errror";  // the deletion's own text

std::array<unsigned char, kBufferBytes> &scratch() {
  alignas(8) static std::array<unsigned char, kBufferBytes> buffer;
  return buffer;
}

// A node other than the current one, read into the scratch node.
unsigned char *read_other(Channel &c, std::int32_t r, std::string_view tag,
                          std::string_view text) {
  if (r == c.root || r == c.current || load(c, r, scratch().data()) != 0) damaged(c, tag, text);
  return scratch().data();
}

// The node at parent level `level` (above 1) that lists child x among its
// leftmost child and entries 1..n - 1: the path's node of that level or one
// of its right brothers, made current.  j is where x is listed.
unsigned char *parent_listing(Channel &c, int level, std::int32_t x, std::string_view tag, int &j) {
  std::int32_t node = c.path[level - 1];
  for (std::int32_t hops = 0;; ++hops) {
    unsigned char *b = make_current_below(c, node, tag, kParentRead);
    j = find_child(b, count(b) - 1, x);
    if (j >= 0) return b;
    node = brother(b);
    if (node == 0 || hops >= c.nodes) damaged(c, tag, kParentCorrupt);
  }
}

// Where the root lists child x among its leftmost child and entries
// 1..n - 1; fatal when it does not.
int root_listing(Channel &c, std::int32_t x, std::string_view tag) {
  const unsigned char *r = c.root_buffer.data();
  const int j = find_child(r, count(r) - 1, x);
  if (j < 0) damaged(c, tag, kRootCorrupt);
  return j;
}

}  // namespace

// Refill of the current node X from its right brother B: B's first entries
// move to X so that X holds the larger half; X's new last key becomes its
// separator, carried up while it is also the last key of the node above.
std::int32_t refill(Channel &c) {
  unsigned char *x = c.node_buffer.data();
  std::int32_t xn = c.current;
  const std::int32_t bn = brother(x);
  unsigned char *b = read_other(c, bn, "MTUNDF", kBrotherRead);
  const int nx = count(x), nb = count(b);
  if (nx + nb < 2 * c.min) return -1;
  const int k = nb - (nx + nb) / 2;
  append_entries(c, x, b, 1, k);
  std::array<unsigned char, kMaxKeyWidth> separator;
  std::memcpy(separator.data(), key(c, x, count(x)), width(c));
  if (!is_leaf(b)) set_child(b, 0, child(x, count(x)));
  store(c, xn, x);
  c.dirty = 0;
  // B becomes the current node without its first k entries.
  std::memcpy(c.node_buffer.data(), b, kNodeBytes);
  c.current = bn;
  remove_front(c, c.node_buffer.data(), k);
  store(c, bn, c.node_buffer.data());
  for (int level = c.level - 1;; --level) {
    if (level <= 1) {
      const int j = root_listing(c, xn, "MTUNDF");
      std::memcpy(key(c, c.root_buffer.data(), j + 1), separator.data(), width(c));
      return 0;
    }
    int j = 0;
    unsigned char *p = parent_listing(c, level, xn, "MTUNDF", j);
    c.level = level;
    std::memcpy(key(c, p, j + 1), separator.data(), width(c));
    c.dirty = -1;
    if (j + 1 != count(p) || brother(p) == 0) return 0;
    xn = c.current;
  }
}

// Merge of the current node X's right brother B into X; B's entry leaves the
// parent, which becomes current one level up (or X becomes the root).
void merge(Channel &c) {
  unsigned char *x = c.node_buffer.data();
  const std::int32_t xn = c.current;
  const unsigned char *b = read_other(c, brother(x), "MTCATN", kBrotherRead);
  append_entries(c, x, b, 1, count(b));
  set_brother(x, brother(b));
  store(c, xn, x);
  c.dirty = 0;
  --c.level;
  if (c.level > 1) {
    int j = 0;
    unsigned char *p = parent_listing(c, c.level, xn, "MTCATN", j);
    remove_entry(c, p, j + 1);
    c.dirty = -1;
    c.position = std::min(j + 1, count(p));
    if (j == count(p) && brother(p) != 0) {
      unsigned char *uncle = read_other(c, brother(p), "MTCATN", kUncleRead);
      set_child(uncle, 0, xn);
      store(c, brother(p), uncle);
    }
    return;
  }
  unsigned char *r = c.root_buffer.data();
  if (count(r) > 1) {
    const int j = root_listing(c, xn, "MTCATN");
    remove_entry(c, r, j + 1);
    c.position = std::min(j + 1, count(r));
    return;
  }
  // X is the root's only child now: it becomes the root, one level fewer.
  root_listing(c, xn, "MTCATN");
  std::memcpy(r, c.node_buffer.data(), kNodeBytes);
  c.root = xn;
  c.current = 0;
  c.position = 1;
}

// Carries a changed last key of the current node up into the separators
// above it while it is also the last key of each node above.
void carry_up(Channel &c) {
  if (c.level <= 1 || c.current == 0) return;
  unsigned char *b = c.node_buffer.data();
  if (c.position < count(b)) return;
  while (brother(b) != 0 && count(b) > 0) {
    c.position = count(b);
    std::array<unsigned char, kMaxKeyWidth> separator;
    std::memcpy(separator.data(), key(c, b, count(b)), width(c));
    const std::int32_t xn = c.current;
    write_back(c);
    --c.level;
    if (c.level <= 1) {
      const int j = root_listing(c, xn, "MTUPDP");
      std::memcpy(key(c, c.root_buffer.data(), j + 1), separator.data(), width(c));
      return;
    }
    int j = 0;
    b = parent_listing(c, c.level, xn, "MTUPDP", j);
    std::memcpy(key(c, b, j + 1), separator.data(), width(c));
    c.dirty = -1;
    c.position = j + 1;
    if (c.position < count(b)) return;
  }
}

// The deletion: the entry found from the seek position, removed, and the
// leaf refilled or merged upward while it falls short.
std::int32_t remove(Channel &c, double number, const char *text, std::size_t text_len,
                    std::int32_t rec) {
  if (c.update == 0) return -1;
  std::array<unsigned char, kMaxKeyWidth> stored{};
  if (encode_key(c, number, text, text_len, stored.data()) != 0) return -1;
  const Value v = value_of(c, stored.data(), "MTDEL");
  seek(c, v, 1, "MTDEL");
  Place p{c.level == 1 ? c.root : c.current, c.position};
  for (p = entry_at_or_after(c, p, "MTDEL", kWalkRead);;
       p = entry_at_or_after(c, {p.node, p.position + 1}, "MTDEL", kWalkRead)) {
    if (p.node == 0) return -1;
    const unsigned char *b = level_node(c);
    if (compare(c, b, p.position, v, p.node, "MTDEL") != 0) return -1;
    if (child(b, p.position) == rec) break;
  }
  unsigned char *b = level_node(c);
  remove_entry(c, b, p.position);
  c.position = std::min(p.position, count(b));
  if (c.level == 1) return 0;
  c.dirty = -1;
  bool merged = false;
  while (c.level > 1) {
    b = c.node_buffer.data();
    if (brother(b) == 0) break;
    if (count(b) >= c.min) {
      if (merged) carry_up(c);
      break;
    }
    if (refill(c) == 0) break;
    merge(c);
    merged = true;
  }
  return 0;
}

}  // namespace qxf::mt

using namespace qxf::mt;

namespace {

// The node below the root that the channel works on, when it is open for
// update and positioned there.
Channel *updating_below_root(const int32_t *channel) {
  Channel *c = open_channel(*channel);
  if (c == nullptr || c->update == 0 || c->level <= 1 || c->current == 0) return nullptr;
  return c;
}

void remove_at_position(Channel *c, unsigned char *b) {
  const int p = c->position;
  if (p < 1 || p > count(b)) return;
  remove_entry(*c, b, p);
  c->position = std::min(p, count(b));
}

}  // namespace

void mtdel_(const int32_t *channel, const double *number, const char *text, const int32_t *record,
            int32_t *status, size_t text_len) {
  qxf::entry([&] {
    *status = -1;
    Channel *c = open_channel(*channel);
    if (c == nullptr) return;
    *status = qxf::mt::remove(*c, *number, text, text_len, *record);
  });
}

void mtrem_(const int32_t *channel) {
  qxf::entry([&] {
    Channel *c = updating_below_root(channel);
    if (c == nullptr) return;
    remove_at_position(c, c->node_buffer.data());
    c->dirty = -1;
  });
}

void mtremr_(const int32_t *channel) {
  qxf::entry([&] {
    Channel *c = open_channel(*channel);
    if (c == nullptr || c->update == 0) return;
    remove_at_position(c, c->root_buffer.data());
  });
}

void mtundf_(const int32_t *channel, int32_t *status) {
  qxf::entry([&] {
    *status = -1;
    Channel *c = updating_below_root(channel);
    if (c == nullptr || brother(c->node_buffer.data()) == 0) return;
    *status = refill(*c);
  });
}

void mtcatn_(const int32_t *channel) {
  qxf::entry([&] {
    Channel *c = updating_below_root(channel);
    if (c == nullptr || brother(c->node_buffer.data()) == 0) return;
    merge(*c);
  });
}

void mtupdp_(const int32_t *channel) {
  qxf::entry([&] {
    if (Channel *c = updating_below_root(channel)) carry_up(*c);
  });
}
