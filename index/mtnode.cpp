// MTREE nodes: the checked node transfer, the key comparisons and the steps
// every MTREE routine shares (see mtnode.hpp for the layout and the checks).
//
// State: none beyond the channel table.  Fixed limits: keys of at most 320
// bytes (the widest item); a key's number is decoded from a field of 320
// characters.
#include "index/mtnode.hpp"

#include <algorithm>
#include <array>

#include "index/mtcache.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/files.h"
#include "qxbase/memory.h"
#include "qxbase/strings.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/records.hpp"

namespace qxf::mt {
namespace {

namespace msg = qxf::tav::msg;

constexpr std::int32_t kPlainChannel = 0;   // byte-order kind of a memory channel
constexpr std::size_t kShownKeyBytes = 16;  // bytes of a bad key shown in its message
constexpr int kCapacityWords = 508;         // words of a node shared by pointers and keys
constexpr int kKeyAreaBase = 16;            // key area from byte 4 * max + 16

// Pointers and keys of these kinds go through the same 4-byte conversion, so convert_rest can
// treat the whole node as words and needs no n for them.
bool whole_node_words(const Channel &c) {
  const std::int32_t type = c.descriptor[2];
  return type == tav::kTypeBinary || (type == tav::kTypeFloat && width(c) == 4);
}
bool eight_byte_float(const Channel &c) {
  return c.descriptor[2] == tav::kTypeFloat && width(c) == 8;
}

std::int32_t file_channel(const Channel &c) {
  std::int32_t ch = 0;
  memgetchn_(&c.handle, &ch);
  return ch;
}

// Converts words 2.. and the keys of a node of n entries (words 0 and 1
// are the caller's); `to_file` picks the direction.
void convert_rest(const Channel &c, unsigned char *b, std::int32_t n, std::int32_t ch,
                  bool to_file) {
  const auto words = [&](unsigned char *at, std::int32_t count) {
    if (to_file)
      swi4fn_(at, &count, &kPlainChannel, &ch);
    else
      swi4tn_(at, &count, &kPlainChannel, &ch);
  };
  if (whole_node_words(c)) {
    words(b + 8, kNodeWords - 2);
    return;
  }
  // This covers the leftmost child and the n pointers. Key bytes of the remaining types, apart
  // from 8-byte floats, are left as they stand in the file; compare and key_number work on those
  // bytes directly.
  words(b + 8, n + 1);
  if (eight_byte_float(c)) {
    unsigned char *keys = key(c, b, 1);
    if (to_file)
      swd8fn_(keys, &n, &kPlainChannel, &ch);
    else
      swd8tn_(keys, &n, &kPlainChannel, &ch);
  }
}

// Node numbers start at 1. Zero is excluded because it means "no brother" or "leaf", and callers
// test for it before they ask here.
bool in_file(const Channel &c, std::int32_t r) {
  return r >= 1 && r <= c.nodes;
}

}  // namespace

// The caller passes n because count(b) can no longer be read natively once words 0 and 1 are
// converted.
void node_to_file(const Channel &c, unsigned char *b, std::int32_t n, std::int32_t ch) {
  convert_rest(c, b, n, ch, true);
  const std::int32_t two = 2;
  swi4fn_(b, &two, &kPlainChannel, &ch);
}

std::int32_t node_from_file(const Channel &c, unsigned char *b, std::int32_t ch) {
  const std::int32_t two = 2;
  swi4tn_(b, &two, &kPlainChannel, &ch);
  // The native n decides how much more is converted: check it first.
  const std::int32_t n = count(b);
  // An n out of range would send the conversion of n + 1 words and n keys past the end of the node
  // buffer.
  if (n < 0 || n > c.max) return kBadNode;
  convert_rest(c, b, n, ch, false);
  return 0;
}

std::int32_t capacity(std::int32_t w) {
  // An entry costs one pointer word plus its key rounded up to whole words. For w = 10 that is 3 +
  // 1 = 4 words, 508 / 4 = 127, less one 126, made odd 125. The entry taken off leaves room for a
  // node to hold max + 1 entries for a while, as insert_entry permits.
  std::int32_t m = kCapacityWords / ((w + 3) / 4 + 1) - 1;
  if (m % 2 == 0) --m;
  return m;
}

bool indexable(const std::int32_t *d) {
  const std::int32_t w = d[1], type = d[2];
  if (type < tav::kTypeDate || type > tav::kTypeFloat) return false;
  // The upper bound is also the size of the key buffers in this file, which are filled with
  // width(c) bytes without a further test.
  if (w < 1 || w > kMaxKeyWidth) return false;
  if (type == tav::kTypeBinary) return w == 2 || w == 4;
  if (type == tav::kTypeFloat) return w == 4 || w == 8;
  return true;
}

void set_up(Channel &c, const std::int32_t *d) {
  std::copy(d, d + 4, c.descriptor.begin());
  const std::int32_t w = d[1], type = d[2];
  // An 8-byte float gets the decode kind too, so code that switches on key_kind has to ask
  // eight_byte_float before it decodes.
  if (type == tav::kTypeBinary)
    c.key_kind = w == 2 ? kKindB2 : kKindB4;
  else if (type == tav::kTypeFloat && w == 4)
    c.key_kind = kKindF4;
  else if (type == tav::kTypeChar)
    c.key_kind = kKindText;
  else
    c.key_kind = kKindDecode;
  c.max = capacity(w);
  // As max is odd, it equals 2 * min + 1: a max of 125 gives a min of 62.
  c.min = c.max / 2;
  // The offset counts from 1, and key() takes the 1 off again. With max = 125 the keys begin at
  // byte 516, just behind the three head words and 126 pointers, so pointer max + 1 still ends
  // before the first key.
  c.key_offset = 4 * c.max + kKeyAreaBase + 1;
  c.current = 0;
  c.dirty = 0;
  c.position = 0;
  c.level = 0;
  c.path.fill(0);
  c.hops = 0;
  c.damaged = false;
  cache::drop(c);
}

// ---- messages -----------------------------------------------------------------

void read_error(std::string_view tag, std::string_view text) {
  msg::tag(tag);
  // The function is declared noreturn, so it relies on msg::fatal not coming back.
  msg::fatal(text);
}

namespace {
// Ends reading the current node in place: its slot may go again.
void unview(Channel &c) {
  // Callers must clear current as well: without a viewed slot, current_node falls back to the node
  // buffer, which does not hold the node that was viewed.
  if (c.viewed != nullptr) c.viewed->pinned = false;
  c.viewed = nullptr;
}
}  // namespace

void damaged(Channel &c, std::string_view tag, std::string_view text) {
  // All state is cleared before the message because read_error does not return. Resetting dirty
  // and current keeps a later write_back from storing a buffer that belongs to a damaged file.
  c.damaged = true;
  unview(c);
  c.current = 0;
  c.dirty = 0;
  c.level = 0;
  c.position = 0;
  read_error(tag, text);
}

void nonfatal(std::string_view tag, std::string_view text) {
  msg::tag(tag);
  msg::nonfatal(text);
}

// ---- node transfer ------------------------------------------------------------

bool sound(const Channel &c, const unsigned char *b) {
  const std::int32_t n = count(b);
  // The count comes first because it bounds the loop over the children below.
  if (n < 0 || n > c.max) return false;
  if (brother(b) != 0 && !in_file(c, brother(b))) return false;
  if (is_leaf(b)) return true;
  for (int i = 0; i <= n; ++i)
    if (!in_file(c, child(b, i))) return false;
  return true;
}

namespace {
// Whether a cached node passes the node checks: a node a caller wrote is
// checked at its first read, as a read from the file would check it.
bool passes_checks(const Channel &c, cache::Slot &s) {
  // Only success is remembered. A slot that fails stays unchecked and is tested again at its next
  // read.
  if (!s.checked) s.checked = sound(c, s.bytes.data());
  return s.checked;
}
}  // namespace

std::int32_t load(Channel &c, std::int32_t r, unsigned char *buf) {
  // Cached bytes are already in native order, so a hit is copied without conversion. The copy is
  // made before the check, so buf is overwritten even when the result is kBadNode.
  if (cache::Slot *s = cache::find(c, r)) {
    std::memcpy(buf, s->bytes.data(), kNodeBytes);
    return passes_checks(c, *s) ? 0 : kBadNode;
  }
  std::int32_t st = 0;
  memget_(&c.handle, &r, buf, &st);
  if (st != 0) return st;
  if (node_from_file(c, buf, file_channel(c)) != 0) return kBadNode;
  if (!sound(c, buf)) return kBadNode;
  // Only a node that passed gets here. The two flags say that the slot need not be written to the
  // file and that its checks are done; store passes the opposite pair.
  cache::keep(c, r, buf, false, true);
  return 0;
}

void write_node(Channel &c, std::int32_t r, const unsigned char *native) {
  // This has to precede file_channel and memput_, since it moves the channel onto the copy and
  // both must use the new handle.
  if (c.writes == Writes::kCopyOnWrite) write_into_copy(c);
  alignas(8) std::array<unsigned char, kNodeBytes> buf;
  // The conversion works in place, so it runs on a private copy and the caller's node stays
  // readable in native order.
  std::memcpy(buf.data(), native, kNodeBytes);
  // The count has not been checked on this path. The clamp keeps the conversion inside the buffer;
  // max + 1 is still allowed because the layout has room for one entry over capacity.
  const std::int32_t n = std::clamp(count(buf.data()), 0, c.max + 1);
  node_to_file(c, buf.data(), n, file_channel(c));
  memput_(&c.handle, &r, buf.data());
}

void store(Channel &c, std::int32_t r, unsigned char *buf) {
  cache::keep(c, r, buf, true, false);
  // Raising the node count at once lets links to an appended node pass in_file, although the node
  // may not have reached the file yet.
  c.nodes = std::max(c.nodes, r);
}

void store_through(Channel &c, std::int32_t r, unsigned char *buf) {
  write_node(c, r, buf);
  // The slot is kept as needing no write, since the file already has these bytes. Its checks are
  // still due at the first read.
  cache::keep(c, r, buf, false, false);
  c.nodes = std::max(c.nodes, r);
}

void write_back(Channel &c) {
  // Only the node buffer is covered here. Changes to the root buffer are not written by this
  // function.
  if (c.dirty == 0 || c.current == 0) return;
  store(c, c.current, c.node_buffer.data());
  c.dirty = 0;
}

unsigned char *current_node(Channel &c) {
  return c.viewed != nullptr ? c.viewed->bytes.data() : c.node_buffer.data();
}

unsigned char *make_current(Channel &c, std::int32_t r, std::string_view tag,
                            std::string_view text) {
  // The root has its own buffer, so asking for it leaves the current node, and its unsaved
  // changes, as they are.
  if (r == c.root) return c.root_buffer.data();
  if (r == c.current) return current_node(c);
  // The old node is saved while current still names it and before the buffer is reused. Then
  // current stays 0 until the new node is in place, so a failed read leaves no number attached to
  // half-read bytes.
  write_back(c);
  unview(c);
  c.current = 0;
  // Reading in the slot is limited to channels that do not update. An updating channel gets a copy
  // in the node buffer, so its edits go through dirty and write_back. The pin holds the slot until
  // unview.
  if (c.update == 0) {
    if (cache::Slot *s = cache::find(c, r)) {
      if (!passes_checks(c, *s)) damaged(c, tag, text);
      s->pinned = true;
      c.viewed = s;
      c.current = r;
      return s->bytes.data();
    }
  }
  if (load(c, r, c.node_buffer.data()) != 0) damaged(c, tag, text);
  c.current = r;
  return c.node_buffer.data();
}

unsigned char *make_current_below(Channel &c, std::int32_t r, std::string_view tag,
                                  std::string_view text) {
  if (r == c.root) damaged(c, tag, text);
  return make_current(c, r, tag, text);
}

const unsigned char *view_below(Channel &c, std::int32_t r, std::string_view tag) {
  if (r == c.root) damaged(c, tag);
  // The current node is tested before the cache because a dirty node buffer is newer than the slot
  // of the same number.
  if (r == c.current) return current_node(c);
  if (cache::Slot *s = cache::find(c, r)) {
    if (!passes_checks(c, *s)) damaged(c, tag);
    return s->bytes.data();
  }
  return make_current(c, r, tag);
}

unsigned char *move_to_brother(Channel &c, std::int32_t r, std::string_view tag,
                               std::string_view text) {
  // A level cannot have more brothers than the file has nodes. With 3 nodes, the fourth move since
  // hops was last cleared is taken as a loop. seek and top clear the counter.
  if (++c.hops > c.nodes) damaged(c, tag, text);
  return make_current_below(c, r, tag, text);
}

const unsigned char *peek(Channel &c, std::int32_t r, unsigned char *scratch,
                          std::string_view tag) {
  if (r == c.root) return c.root_buffer.data();
  if (r == c.current) return current_node(c);
  // The current node is left alone; scratch must hold a full node, and the caller must use the
  // returned pointer, as scratch is filled only on this path.
  if (load(c, r, scratch) != 0) damaged(c, tag);
  return scratch;
}

// ---- keys ---------------------------------------------------------------------

double key_number(const Channel &c, const unsigned char *k, std::int32_t pointer,
                  std::int32_t node_number, std::string_view tag) {
  switch (c.key_kind) {
    case kKindB2: {
      std::int16_t v;
      // Keys are packed at the item width and may lie at any address, so they are copied out
      // instead of being read through a typed pointer.
      std::memcpy(&v, k, 2);
      return v;
    }
    case kKindB4: {
      std::int32_t v;
      std::memcpy(&v, k, 4);
      return v;
    }
    case kKindF4: {
      float v;
      std::memcpy(&v, k, 4);
      return v;
    }
    default:
      break;
  }
  if (eight_byte_float(c)) {
    double v;
    std::memcpy(&v, k, 8);
    return v;
  }
  // The key is described as a record of its own, width(c) bytes long with the item at position 1,
  // in place of the first word of the channel's descriptor.
  const std::array<std::int32_t, 4> d = {1, width(c), c.descriptor[2], c.descriptor[3]};
  std::int32_t reclen = width(c), st = 0;
  double number = 0.0;
  std::array<char, kMaxKeyWidth> text;
  text.fill(' ');
  tavde2_(k, &reclen, d.data(), &number, text.data(), &st, text.size());
  // Two messages are issued: a nonfatal one naming the record and node, then a fatal one with at
  // most 16 key bytes, fewer for a narrower key so that the next key is not shown.
  if (st != 0) {
    msg::tag(tag);
    msg::number(pointer);
    msg::number(node_number);
    msg::nonfatal("Error decoding key for record %1% in node %2%:");
    msg::tag(tag);
    msg::text(std::string_view(reinterpret_cast<const char *>(k),
                               std::min<std::size_t>(kShownKeyBytes, width(c))));
    msg::fatal("Illegal value \"%1%\" encountered.");
  }
  return number;
}

int compare(const Channel &c, const unsigned char *b, int i, const Value &v,
            std::int32_t node_number, std::string_view tag) {
  const unsigned char *k = key(c, b, i);
  if (c.key_kind == kKindText)
    return chrcol_(v.text, reinterpret_cast<const char *>(k), v.text_len, width(c));
  const double kn = key_number(c, k, child(b, i), node_number, tag);
  if (v.number < kn) return -1;
  if (v.number > kn) return 1;
  return 0;
}

std::int32_t encode_key(const Channel &c, double number, const char *text, std::size_t text_len,
                        unsigned char *k) {
  const std::array<std::int32_t, 4> d = {1, width(c), c.descriptor[2], c.descriptor[3]};
  std::array<unsigned char, kMaxKeyWidth> bytes{};
  // The bytes already at k are the starting content, so k must be readable for the full width.
  // They are replaced only on status 0; after a failure k is unchanged.
  std::memcpy(bytes.data(), k, width(c));
  const std::int32_t reclen = width(c);
  std::int32_t st = -1;
  tavenc_(d.data(), &number, text, &reclen, bytes.data(), &st, text_len);
  if (st == 0) std::memcpy(k, bytes.data(), width(c));
  return st;
}

Value value_of(const Channel &c, const unsigned char *k, std::string_view tag) {
  Value v;
  if (c.key_kind == kKindText) {
    // The text is not copied. The value points into the key, so it is valid only while those node
    // bytes stay in place.
    v.text = reinterpret_cast<const char *>(k);
    v.text_len = width(c);
  } else {
    v.number = key_number(c, k, 0, 0, tag);
  }
  return v;
}

// ---- entries ------------------------------------------------------------------

void insert_entry(const Channel &c, unsigned char *b, int p, std::int32_t pointer,
                  const unsigned char *k) {
  const int n = count(b), w = width(c);
  std::array<unsigned char, kMaxKeyWidth> copy;
  std::memcpy(copy.data(), k, w);  // k may lie in b itself
  // Pointers and keys are separate arrays, so each is shifted on its own. With n = 3 and p = 2,
  // entries 2 and 3 move to 3 and 4, the pointers from word 4 to word 5. At p = n + 1 nothing
  // moves.
  if (p <= n) {
    std::memmove(b + 4 * (3 + p), b + 4 * (2 + p), 4 * static_cast<std::size_t>(n - p + 1));
    std::memmove(key(c, b, p + 1), key(c, b, p), static_cast<std::size_t>(w) * (n - p + 1));
  }
  set_child(b, p, pointer);
  std::memcpy(key(c, b, p), copy.data(), w);
  set_count(b, n + 1);
}

void remove_entry(const Channel &c, unsigned char *b, int p) {
  const int n = count(b), w = width(c);
  // Entry p is overwritten by those behind it, while the leftmost child stays. Removing the last
  // entry only lowers the count.
  if (p < n) {
    std::memmove(b + 4 * (2 + p), b + 4 * (3 + p), 4 * static_cast<std::size_t>(n - p));
    std::memmove(key(c, b, p), key(c, b, p + 1), static_cast<std::size_t>(w) * (n - p));
  }
  set_count(b, n - 1);
}

void append_entries(const Channel &c, unsigned char *dst, const unsigned char *src, int from,
                    int n) {
  if (n <= 0) return;
  const int dn = count(dst), w = width(c);
  // With dn = 2 the first moved pointer lands in word 5, as entry 3. Neither the leftmost child
  // nor the count of src is touched, and room in dst is not tested; both are up to the caller.
  std::memmove(dst + 4 * (3 + dn), src + 4 * (2 + from), 4 * static_cast<std::size_t>(n));
  std::memmove(key(c, dst, dn + 1), key(c, src, from), static_cast<std::size_t>(w) * n);
  set_count(dst, dn + n);
}

void remove_front(const Channel &c, unsigned char *b, int k) {
  const int n = count(b), w = width(c);
  if (k <= 0) return;
  // With n = 5 and k = 2, entries 3 to 5 become 1 to 3. A k of n or more empties the node. The
  // leftmost child is kept, so in an inner node the caller must set it if it should change.
  if (k < n) {
    std::memmove(b + 4 * 3, b + 4 * (3 + k), 4 * static_cast<std::size_t>(n - k));
    std::memmove(key(c, b, 1), key(c, b, 1 + k), static_cast<std::size_t>(w) * (n - k));
  }
  set_count(b, std::max(n - k, 0));
}

int find_child(const unsigned char *b, int last, std::int32_t x) {
  for (int j = 0; j <= last; ++j)
    if (child(b, j) == x) return j;
  return -1;
}

// ---- search -------------------------------------------------------------------

namespace {

// The node search over entries 1..n with cmp(i) comparing the value with
// key i (-1 value smaller, 0 equal, 1 larger): the position, and 0 when an
// equal key was found (with first flag 1 the first equal key of the node).
template <class Cmp>
std::int32_t binary_search(int n, std::int32_t first, const Cmp &cmp, std::int32_t &position) {
  int lo = 1, hi = n;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int r = cmp(mid);
    if (r < 0) {
      hi = mid - 1;
    } else if (r > 0) {
      lo = mid + 1;
    } else {
      int pos = mid;
      // Among keys 5, 7, 7, 7, 9 a search for 7 hits position 3 first and steps back to 2. Equal
      // keys in a left neighbour node are not looked at.
      if (first == 1)
        while (pos >= 2 && cmp(pos - 1) == 0) --pos;
      position = pos;
      return 0;
    }
  }
  // On a miss lo is the first key larger than the value, or n + 1 if there is none. Keys 10, 20,
  // 30 and value 25 give 3; an empty node gives 1.
  position = lo;
  return -1;
}

int three_way(double value, double k) {
  if (value < k) return -1;
  if (value > k) return 1;
  return 0;
}

// Keys read in place as T (the kinds compare() reads without decoding).
template <class T>
std::int32_t search_in_place(const Channel &c, const unsigned char *b, const Value &v,
                             std::int32_t first, std::int32_t &position) {
  const unsigned char *k1 = key(c, b, 1);
  const std::ptrdiff_t w = width(c);
  return binary_search(
      count(b), first,
      [&](int i) {
        T k;
        std::memcpy(&k, k1 + (i - 1) * w, sizeof k);
        // The key types used here convert to double without loss, so the result agrees with what
        // compare returns for the same key.
        return three_way(v.number, static_cast<double>(k));
      },
      position);
}

}  // namespace

// The result goes into c.position even when b is not the node of the level, so seek can use it to
// pick the child on the way down.
std::int32_t scan_node(Channel &c, const unsigned char *b, std::int32_t node_number, const Value &v,
                       std::int32_t first, std::string_view tag) {
  switch (c.key_kind) {
    case kKindB2:
      return search_in_place<std::int16_t>(c, b, v, first, c.position);
    case kKindB4:
      return search_in_place<std::int32_t>(c, b, v, first, c.position);
    case kKindF4:
      return search_in_place<float>(c, b, v, first, c.position);
    default:
      break;
  }
  if (eight_byte_float(c)) return search_in_place<double>(c, b, v, first, c.position);
  return binary_search(
      count(b), first, [&](int i) { return compare(c, b, i, v, node_number, tag); }, c.position);
}

std::int32_t scan(Channel &c, const Value &v, std::int32_t first, std::string_view tag) {
  return scan_node(c, level_node(c), c.level <= 1 ? c.root : c.current, v, first, tag);
}

namespace {
void next_level(Channel &c, std::int32_t node, std::string_view tag) {
  ++c.level;
  // The test stands before the write into path, and it also ends a descent whose child links run
  // in a circle.
  if (c.level > kMaxLevels) damaged(c, tag, "Too many MTREE levels");
  c.path[c.level - 1] = node;
}

// The node of a descent's level: the root at level 1, else node r viewed
// (inner nodes are only read on the way down; the leaf reached becomes the
// current node).
const unsigned char *descend_to(Channel &c, std::int32_t r, std::string_view tag) {
  return c.level == 1 ? c.root_buffer.data() : view_below(c, r, tag);
}
const unsigned char *arrive_at_leaf(Channel &c, std::int32_t r, const unsigned char *b,
                                    std::string_view tag) {
  // A leaf found in the cache was only viewed, so it must be made current before level_node can
  // return it. At level 1 the root buffer already serves.
  if (c.level == 1 || r == c.current) return b;
  return make_current(c, r, tag);
}
}  // namespace

std::int32_t seek(Channel &c, const Value &v, std::int32_t first, std::string_view tag) {
  std::int32_t node = c.root;
  c.level = 0;
  c.hops = 0;
  for (;;) {
    next_level(c, node, tag);
    const unsigned char *b = descend_to(c, node, tag);
    // An empty root ends the search at position 1, where a first entry would go.
    if (c.level == 1 && count(b) == 0) {
      c.position = 1;
      return -1;
    }
    const std::int32_t st = scan_node(c, b, node, v, first, tag);
    if (is_leaf(b)) {
      // The leaf is searched before this call because making it current can invalidate b.
      arrive_at_leaf(c, node, b, tag);
      return st;
    }
    // The child left of the found position is taken. With keys 10, 20, 30, value 25 gives position
    // 3 and child 2, and value 35 gives position 4 and child 3. An equal value 20 gives position 2
    // and child 1, so equal keys are looked for to the left.
    node = child(b, c.position - 1);
  }
}

void top(Channel &c, std::string_view tag) {
  std::int32_t node = c.root;
  c.level = 0;
  c.position = 1;
  c.hops = 0;
  for (;;) {
    next_level(c, node, tag);
    const unsigned char *b = descend_to(c, node, tag);
    // The position stays 1 although there is no entry; entry_at_or_after then reports the end for
    // it.
    if (c.level == 1 && count(b) == 0) return;
    if (is_leaf(b)) {
      arrive_at_leaf(c, node, b, tag);
      return;
    }
    node = child(b, 0);
  }
}

Place entry_at_or_after(Channel &c, Place p, std::string_view tag, std::string_view text) {
  if (p.position < 1) p.position = 1;
  // At level 1 the root is the whole leaf level and has no brother to move to.
  if (c.level <= 1) return p.position <= count(c.root_buffer.data()) ? p : Place{};
  const unsigned char *b = make_current_below(c, p.node, tag, text);
  // This is a loop because a brother may itself hold no entries. Position 6 in a leaf of 5 becomes
  // position 1 of the next leaf that has one. c.position is not changed, so the caller must take
  // over the returned place.
  while (p.position > count(b)) {
    const std::int32_t br = brother(b);
    if (br == 0) return {};
    b = move_to_brother(c, br, tag, text);
    p = {br, 1};
  }
  return p;
}

}  // namespace qxf::mt
