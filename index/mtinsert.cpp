// MTREE insertion and node splits: adding one (key, record number) entry to
// an index open for update, keeping the leaves in key order and equal keys
// in record-number order, splitting a node that overflows into two halves
// (the right half appended as a new node, its separator inserted into the
// parent) and splitting the root under a new root, so the tree grows only at
// the top.
//
// State: the channel's buffers; the split works in a process-wide scratch
// node.  New nodes are always appended.  Fixed limits: 8 levels; an
// insertion that would need a ninth is refused before anything changes
// (-11), as is a value the item cannot store (-12).
//
// The key is first encoded as the item stores it, and the search and the
// walk over equal keys compare with that stored value, so that a value the
// item rounds or cuts lands among the keys it equals.  Whether equal keys
// exist is decided from the entry actually read at the seek position
// (following right brothers), not from the seek's leaf-local status, so
// equal keys keep their record-number order after deletions leave stale
// separators.
#include <array>
#include <cstring>

#include "frame/entry.hpp"
#include "index/mtnode.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/index.h"

namespace qxf::mt {
namespace {

constexpr std::int32_t kRefused = -1;      // channel not open for update
constexpr std::int32_t kLost = -10;        // a node's parent was not found
constexpr std::int32_t kTooDeep = -11;     // a ninth level would be needed
constexpr std::int32_t kNotStorable = -12; // the item cannot store the value

// The scratch node of splits (one call at a time).
std::array<unsigned char, kBufferBytes> &split_scratch() {
  alignas(8) static std::array<unsigned char, kBufferBytes> buffer;
  return buffer;
}

void report(bool fatal, std::string_view tag, std::string_view text) {
  if (fatal) read_error(tag, text);
  nonfatal(tag, text);
}

// The node below parent level `level` (1-based) that lists child x: the
// path's node of that level or one of its right brothers, searched as a
// split searches (the last child of a node with a right brother is looked
// for in the brother).  0 when none lists it.  Nodes are only read.
std::int32_t parent_of(Channel &c, int level, std::int32_t x, std::string_view tag) {
  if (level == 1) return c.root;
  std::int32_t node = c.path[level - 1];
  for (std::int32_t hops = 0; node != 0 && hops <= c.nodes; ++hops) {
    const unsigned char *b = peek(c, node, split_scratch().data(), tag);
    const int last = brother(b) != 0 ? count(b) - 1 : count(b);
    if (find_child(b, last, x) >= 0) return node;
    node = brother(b);
  }
  return 0;
}

// Whether inserting into leaf `leaf` (at the leaf level c.level) would split
// every node up to a full root at the eighth level.
bool needs_ninth_level(Channel &c, std::int32_t leaf) {
  if (c.level < kMaxLevels) return false;
  std::int32_t node = leaf;
  for (int level = c.level; level > 1; --level) {
    const unsigned char *b = peek(c, node, split_scratch().data(), "MTADD");
    if (count(b) < c.max) return false;
    node = parent_of(c, level - 1, node, "MTADD");
    if (node == 0) return false;
  }
  return count(c.root_buffer.data()) >= c.max;
}

// Where a new entry (value v, record number rec) goes at the leaf level,
// starting from the seek's position.
Place place_of(Channel &c, const Value &v, std::int32_t rec) {
  const Place at_seek{c.level == 1 ? c.root : c.current, c.position};
  Place p = entry_at_or_after(c, at_seek, "MTADD");
  const auto equal = [&](const Place &e) {
    const unsigned char *b = level_node(c);
    return compare(c, b, e.position, v, e.node, "MTADD") == 0;
  };
  if (p.node == 0 || !equal(p)) return at_seek;
  Place passed{};
  for (;;) {
    const unsigned char *b = level_node(c);
    if (!equal(p) || child(b, p.position) >= rec) break;
    passed = p;
    p = entry_at_or_after(c, {p.node, p.position + 1}, "MTADD");
    if (p.node == 0) break;
  }
  // After the last equal key passed over when the walk stopped in a later
  // leaf (or at the end of the index): the end of the passed-over leaf.
  if (passed.node != 0 && (p.node == 0 || p.node != passed.node))
    return {passed.node, passed.position + 1};
  return p;
}

}  // namespace

// Split of the current node X (level above 1) holding max + 1 entries.
std::int32_t split_node(Channel &c, bool fatal) {
  unsigned char *x = c.node_buffer.data();
  const std::int32_t xn = c.current;
  const int n = count(x), h = (n + 1) / 2;
  unsigned char *z = split_scratch().data();
  set_brother(z, brother(x));
  set_count(z, 0);
  set_child(z, 0, is_leaf(x) ? 0 : child(x, h));
  append_entries(c, z, x, h + 1, n - h);
  const std::int32_t zn = c.nodes + 1;
  store(c, zn, z);
  set_count(x, h);
  set_brother(x, zn);
  c.dirty = -1;
  std::array<unsigned char, kMaxKeyWidth> separator;
  std::memcpy(separator.data(), key(c, x, h), width(c));
  --c.level;
  if (c.level == 1) {
    unsigned char *r = c.root_buffer.data();
    const int j = find_child(r, count(r), xn);
    if (j < 0) {
      report(fatal, "MTSPL", "Lost while traversing the tree.");
      return kLost;
    }
    c.position = j + 1;
    insert_entry(c, r, j + 1, zn, separator.data());
    return 0;
  }
  write_back(c);
  std::int32_t node = c.path[c.level - 1];
  for (std::int32_t hops = 0;; ++hops) {
    unsigned char *b = make_current(c, node, "MTSPL");
    const int last = brother(b) != 0 ? count(b) - 1 : count(b);
    const int j = find_child(b, last, xn);
    if (j >= 0) {
      c.position = j + 1;
      insert_entry(c, b, j + 1, zn, separator.data());
      c.dirty = -1;
      return 0;
    }
    node = brother(b);
    if (node == 0 || node == c.root || hops >= c.nodes) {
      report(fatal, "MTSPL", "Lost while traversing the tree.");
      return kLost;
    }
  }
}

// Split of the root holding max + 1 entries into X (the old root's node) and
// Z under a new root appended after Z.
std::int32_t split_root(Channel &c) {
  unsigned char *r = c.root_buffer.data();
  const int n = count(r), h = (n + 1) / 2;
  unsigned char *z = split_scratch().data();
  set_brother(z, 0);
  set_count(z, 0);
  set_child(z, 0, is_leaf(r) ? 0 : child(r, h));
  append_entries(c, z, r, h + 1, n - h);
  const std::int32_t zn = c.nodes + 1;
  store(c, zn, z);
  const std::int32_t xn = c.root;
  set_brother(r, zn);
  set_count(r, h);
  store(c, xn, r);
  std::array<unsigned char, kMaxKeyWidth> separator;
  std::memcpy(separator.data(), key(c, r, h), width(c));
  write_back(c);
  std::memcpy(c.node_buffer.data(), r, kNodeBytes);
  c.current = xn;
  c.dirty = 0;
  set_brother(r, 0);
  set_count(r, 0);
  set_child(r, 0, xn);
  insert_entry(c, r, 1, zn, separator.data());
  c.root = zn + 1;
  store(c, c.root, r);
  c.level = 2;
  c.path[0] = c.root;
  c.path[1] = xn;
  c.position = 1;
  return 0;
}

// The insertion: the place, the ninth-level check, the entry, the splits.
std::int32_t add(Channel &c, double number, const char *text, std::size_t text_len,
                 std::int32_t rec, bool fatal) {
  if (c.update == 0) return kRefused;
  std::array<unsigned char, kMaxKeyWidth> stored{};
  if (encode_key(c, number, text, text_len, stored.data()) != 0) {
    nonfatal("MTADD", "MTREE encode error");
    return kNotStorable;
  }
  const Value v = value_of(c, stored.data(), "MTADD");
  seek(c, v, 1, "MTADD");
  const Place p = place_of(c, v, rec);
  if (needs_ninth_level(c, p.node)) {
    nonfatal("MTADD", "Too many MTREE levels");
    return kTooDeep;
  }
  if (c.level == 1) {
    insert_entry(c, c.root_buffer.data(), p.position, rec, stored.data());
  } else {
    unsigned char *b = make_current_below(c, p.node, "MTADD");
    insert_entry(c, b, p.position, rec, stored.data());
    c.dirty = -1;
  }
  c.position = p.position;
  while (c.level > 1) {
    if (count(c.node_buffer.data()) <= c.max) return 0;
    const std::int32_t st = split_node(c, fatal);
    if (st != 0) return st;
  }
  if (count(c.root_buffer.data()) > c.max) return split_root(c);
  return 0;
}

}  // namespace qxf::mt

using namespace qxf::mt;

void mtadd2_(const int32_t *channel, const double *number, const char *text,
             const int32_t *record, const int32_t *fatal, int32_t *status, size_t text_len) {
  qxf::entry([&] {
    *status = kRefused;
    Channel *c = open_channel(*channel);
    if (c == nullptr) return;
    *status = add(*c, *number, text, text_len, *record, qxb::is_true(*fatal));
  });
}

void mtadd_(const int32_t *channel, const double *number, const char *text,
            const int32_t *record, size_t text_len) {
  const std::int32_t fatal = 0;
  std::int32_t status = 0;
  mtadd2_(channel, number, text, record, &fatal, &status, text_len);
}

// Entry insertion at the channel's position; a node already holding more
// than max entries, a position outside 1..n + 1 or a value the item cannot
// store changes nothing.
namespace {
void insert_at_position(const int32_t *channel, const double *number, const char *text,
                        const int32_t *record, size_t text_len, bool root) {
  Channel *c = open_channel(*channel);
  if (c == nullptr || c->update == 0) return;
  if (!root && (c->level <= 1 || c->current == 0)) return;
  unsigned char *b = root ? c->root_buffer.data() : c->node_buffer.data();
  if (count(b) > c->max || c->position < 1 || c->position > count(b) + 1) return;
  std::array<unsigned char, kMaxKeyWidth> k{};
  if (encode_key(*c, *number, text, text_len, k.data()) != 0) return;
  insert_entry(*c, b, c->position, *record, k.data());
  if (!root) c->dirty = -1;
}

// A split asked for directly: the channel must be open for update, the
// node (the current node below the root, or the root) must hold at least
// two entries.
bool can_split(const Channel *c, bool root) {
  if (c == nullptr || c->update == 0) return false;
  if (!root && (c->level <= 1 || c->current == 0)) return false;
  const unsigned char *b = root ? c->root_buffer.data() : c->node_buffer.data();
  return count(b) >= 2;
}
}  // namespace

void mtins_(const int32_t *channel, const double *number, const char *text,
            const int32_t *record, size_t text_len) {
  qxf::entry([&] { insert_at_position(channel, number, text, record, text_len, false); });
}

void mtinsr_(const int32_t *channel, const double *number, const char *text,
             const int32_t *record, size_t text_len) {
  qxf::entry([&] { insert_at_position(channel, number, text, record, text_len, true); });
}

void mtspl_(const int32_t *channel, const int32_t *fatal, int32_t *status) {
  qxf::entry([&] {
    Channel *c = open_channel(*channel);
    if (!can_split(c, false)) {
      *status = -1;
      return;
    }
    *status = split_node(*c, qxb::is_true(*fatal));
  });
}

void mtsplr_(const int32_t *channel, const int32_t * /*fatal*/, int32_t *status) {
  qxf::entry([&] {
    Channel *c = open_channel(*channel);
    if (!can_split(c, true)) {
      *status = -1;
      return;
    }
    *status = split_root(*c);
  });
}
