// Whole-index MTREE operations: mapping (marking in a bit array every record
// whose key stands in a relation to a value), checking (warning of keys out
// of order) and compression (rewriting a closed file without its dead
// nodes).
//
// Mapping only sets bits and, for NE, inverts the whole array at the end; it
// reads from the seek position (the first entry for LE and LT) only as long
// as the relation can still hold.  Compression builds the new file beside
// the old one under a name the base library reserves exclusively ("CX" +
// digits) and renames it over the old file only when it is complete; any
// failure, a fatal read error inside the walk included, leaves the old file
// as it was and removes the new one.  The walks cross at most as many nodes
// as the file holds.
//
// State: none of its own beyond one scratch node; the mapping and the check
// move the channel's position (the check puts it back).
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "frame/entry.hpp"
#include "index/mtnode.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/memory.h"
#include "qxbase/scratch.h"
#include "qxbase/strings.h"
#include "qxfeat/index.h"
#include "tabledb/channels.hpp"

namespace {

using namespace qxf::mt;
namespace msg = qxf::tav::msg;

// MTREE operators.
enum Operator : std::int32_t { kEQ = 1, kNE = 2, kGE = 3, kLE = 4, kGT = 5, kLT = 6 };

constexpr std::size_t kNameField = 1024;  // the reserved "CX" name
constexpr std::int32_t kOneWord = 1;      // items of the node-number map

void set_bit(std::int32_t r, std::int32_t array) {
  const std::int32_t one = 1;
  bitset_(&r, &one, &array);
}

// Whether an entry whose key compares with the value as `cmp` (-1 the key
// before it, 0 equal, 1 after) is marked (1), passed over (0) or ends the
// mapping (-1).
int decide(std::int32_t op, int cmp) {
  if (cmp < 0) return op == kLE || op == kLT ? 1 : -1;
  if (cmp > 0) return op == kGE || op == kGT ? 1 : -1;
  if (op == kLT) return -1;
  return op == kGT ? 0 : 1;
}

// The mapping walks the leaves in place from the seek position (the first
// entry for LE and LT) until the relation can no longer hold; with records
// 0 or more it stops at an entry outside 1..records (false).
bool map(Channel &c, const Value &v, std::int32_t op, std::int32_t array, std::int32_t records) {
  if (op == kLE || op == kLT) top(c, "MTMAP");
  else seek(c, v, 1, "MTMAP");
  if (c.level < 1 || (c.level > 1 && c.current == 0)) return true;
  c.position = std::max(c.position, 1);
  const unsigned char *b = level_node(c);
  for (;;) {
    const std::int32_t node = c.level == 1 ? c.root : c.current;
    for (const int n = count(b); c.position <= n; ++c.position) {
      const int d = decide(op, -compare(c, b, c.position, v, node, "MTMAP"));
      if (d < 0) return true;
      const std::int32_t r = child(b, c.position);
      if (records >= 0 && (r < 1 || r > records)) return false;
      if (d > 0) set_bit(r, array);
    }
    if (c.level == 1 || brother(b) == 0) return true;
    b = move_to_brother(c, brother(b), "MTMAP");
    c.position = 1;
  }
}

// Compares a key with the value: -1 key before, 0 equal, 1 key after.
int key_against(const Channel &c, const Entry &e, const Value &v) {
  if (c.key_kind == kKindText)
    return chrcol_(reinterpret_cast<const char *>(e.key.data()), v.text, width(c), v.text_len);
  const double k = key_number(c, e.key.data(), e.pointer, e.node, "MTCHECK");
  return k < v.number ? -1 : k > v.number ? 1 : 0;
}

}  // namespace

namespace qxf::mt {

std::int32_t map_records(std::int32_t channel, const Value &v, std::int32_t op,
                         std::int32_t array, std::int32_t records) {
  Channel *c = open_channel(channel);
  if (c == nullptr || op < kEQ || op > kLT) return -1;
  if (!map(*c, v, op, array, records)) return kOutsideTable;
  if (op == kNE) bitnot_(&array);
  return 0;
}

}  // namespace qxf::mt

// A host's mapping takes every record number as it stands: bit r of the
// array for each entry of record r, however large.
void mtmap_(const int32_t *channel, const double *number, const char *text,
            const int32_t *op, const int32_t *array, int32_t *status, size_t text_len) {
  qxf::entry([&] {
    *status = -1;
    *status = map_records(*channel, Value{*number, text, text_len}, *op, *array, -1);
  });
}

// Walks the leaves from the first entry; each key that sorts before the one
// before it is warned of, numbered by its own entry in the node holding it
// (the position after delivering it, minus one).  The channel's node,
// position, level and path are put back afterwards.
void mtcheck_(const int32_t *channel, int32_t *status) {
  qxf::entry([&] {
    Channel *c = open_channel(*channel);
    if (c == nullptr) {
      *status = -1;
      return;
    }
    const std::int32_t node = c->current, position = c->position, level = c->level;
    const auto path = c->path;
    *status = 0;
    top(*c, "MTCHECK");
    Entry before, e;
    std::int32_t st = next_entry(*c, before, "MTCHECK");
    while (st == 0) {
      st = next_entry(*c, e, "MTCHECK");
      if (st == -2) break;
      const Value prior = value_of(*c, before.key.data(), "MTCHECK");
      Entry &later = e;
      const int cmp = key_against(*c, later, prior);
      if (cmp < 0) {
        *status = -1;
        msg::tag("MTCHECK");
        if (later.node == c->root && c->level <= 1) {
          msg::number(later.index);
          msg::warn("Ordering anomaly found in root node before entry %1%");
        } else {
          msg::number(later.node);
          msg::number(later.index);
          msg::warn("Ordering anomaly found in node %1% before entry %2%");
        }
      }
      before = e;
    }
    c->position = position;
    c->level = level;
    c->path = path;
    if (node != 0) make_current(*c, node, "MTCHECK");
  });
}

namespace {

// What a compression holds while it runs; whatever happens (a status, a
// fatal read error), the destructor closes both files, frees the map and
// removes the new file unless it replaced the old one.
struct Compression {
  std::int32_t old_channel = 0;
  std::int32_t new_channel = 0;
  std::int32_t map = 0;
  std::string temp;
  bool done = false;

  ~Compression() {
    if (old_channel != 0) mtcls_(&old_channel);
    if (new_channel != 0) {
      Channel *c = open_channel(new_channel);
      if (c != nullptr && !done) c->update = 0;  // nothing more is written to a file being dropped
      mtcls_(&new_channel);
    }
    memdel_(&map);
    if (!done && !temp.empty()) {
      std::int32_t st = 0;
      mdelet_(temp.data(), &st, temp.size());
    }
  }
};

// The new number of old node r; a node the walk never numbered is a
// damaged file.
std::int32_t renumbered(std::int32_t map, std::int32_t r) {
  std::int32_t value = 0, st = 0;
  memget_(&map, &r, &value, &st);
  if (st != 0 || value <= 0) read_error("MTCOMPRESS");
  return value;
}

// Copies one level's chain from `first`, numbering its nodes from `next`
// on; the children of inner nodes are renumbered through the map.
void copy_level(Channel &old_c, Channel &new_c, std::int32_t map, std::int32_t first,
                std::int32_t &next) {
  alignas(8) std::array<unsigned char, kBufferBytes> node{};
  std::int32_t copied = 0;
  for (std::int32_t r = first; r != 0;) {
    if (++copied > old_c.nodes || r == old_c.root || load(old_c, r, node.data()) != 0)
      read_error("MTCOMPRESS");
    const std::int32_t number = next++;
    memput_(&map, &r, &number);
    if (!is_leaf(node.data()))
      for (int i = 0; i <= count(node.data()); ++i)
        set_child(node.data(), i, renumbered(map, child(node.data(), i)));
    r = brother(node.data());
    if (r != 0) set_brother(node.data(), number + 1);
    store(new_c, number, node.data());
  }
}

std::int32_t compress(const char *path, std::size_t path_len, Compression &run) {
  // The file must not be open on a channel of this process.
  for (const Channel &c : channels())
    if (c.handle != 0 && kmpfnm_(c.file.data(), path, c.file.size(), path_len) == 0) return -1;
  // Keys are carried as bytes, words converted: right for every item.
  const std::array<std::int32_t, 4> carrier = {1, 4, 2, -1};
  std::int32_t st = 0;
  const std::int32_t read_only = 1;
  mtopen_(carrier.data(), path, &read_only, &run.old_channel, &st, path_len);
  if (st != 0) {
    run.old_channel = 0;
    return -1;
  }
  memcre_(&run.map, &kOneWord, &st);
  if (st != 0) {
    run.map = 0;
    return -2;
  }
  std::array<char, kNameField> name;
  gennam2_(path, "CX", name.data(), &st, path_len, 2, name.size());
  if (st != 0) return -3;
  run.temp = std::string(qxb::trim_field(name.data(), name.size()));
  mtcre_(carrier.data(), run.temp.data(), &run.new_channel, &st, run.temp.size());
  if (st != 0) {
    run.new_channel = 0;
    return -3;
  }
  Channel &old_c = *open_channel(run.old_channel);
  Channel &new_c = *open_channel(run.new_channel);
  top(old_c, "MTCOMPRESS");
  if (old_c.level <= 1 && old_c.root == 1) return 0;  // nothing to change: the temp goes
  // A root has no brother: one that names a node is a damaged file, which
  // the copy of the root alone could not carry over.
  if (brother(old_c.root_buffer.data()) != 0) read_error("MTCOMPRESS");
  if (old_c.level > 1) {
    std::int32_t next = 1;
    for (int level = old_c.level; level >= 2; --level)
      copy_level(old_c, new_c, run.map, old_c.path[level - 1], next);
    unsigned char *r = old_c.root_buffer.data();
    for (int i = 0; i <= count(r); ++i) set_child(r, i, renumbered(run.map, child(r, i)));
    new_c.root = 0;  // the close appends the root after the copied nodes
  } else {
    // The tree is the root alone: a leaf, or a root without entries, which
    // every reader takes for the empty index whatever child it names.  It
    // goes into the new file as the leaf it reads as, naming no node.
    set_child(old_c.root_buffer.data(), 0, 0);
  }
  std::memcpy(new_c.root_buffer.data(), old_c.root_buffer.data(), kNodeBytes);
  mtcls_(&run.new_channel);
  run.new_channel = 0;
  mtcls_(&run.old_channel);
  run.old_channel = 0;
  mrenam_(run.temp.data(), path, &st, run.temp.size(), path_len);
  if (st != 0) return -5;
  run.done = true;
  return 0;
}

}  // namespace

void mtcompress_(const char *path, int32_t *status, size_t path_len) {
  qxf::entry([&] {
    *status = -1;
    Compression run;
    *status = compress(path, path_len, run);
  });
}
