// MTREE nodes: the layout of one 2048-byte node, the checked node transfer
// with its byte-order conversion, the key comparisons, and the shared steps
// of the MTREE routines (make a node current, the node of the level, entry
// insertion and removal, the parent search).
//
// Node layout (native order in memory, the file's order on disk; words of
// 4 bytes): word 0 right brother, word 1 n, word 2 leftmost child (0 in a
// leaf), word 2 + i the pointer of entry i (a record number in a leaf, a
// child node number in an inner node), keys from byte 4·max + 16 packed at
// the item width.  child(node, 0) is the leftmost child.
//
// Every node read from a file is checked before it is used: 0 <= n <= max,
// a non-zero right brother and, in an inner node, the leftmost child and the
// pointers within 1..the file's node count.  A node that fails is a failed
// read, so a damaged file never makes a walk read outside a buffer; walks
// along right brothers are bounded by the node count (Channel::hops).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "index/mtchannels.hpp"

namespace qxf::mt {

constexpr std::int32_t kMaxKeyWidth = 320;  // widest item (C 320)
constexpr std::int32_t kBadNode = -4;       // node read: the bytes are not a sound node

// Key kinds: how keys compare.
enum KeyKind : std::int32_t {
  kKindB2 = 1,     // B width 2, read in place
  kKindB4 = 2,     // B width 4, read in place
  kKindF4 = 3,     // F width 4, read in place
  kKindText = 4,   // C, by the collating comparison
  kKindDecode = 5  // D, I, N, F width 8: the decoded number
};

// ---- the node layout ----------------------------------------------------------
inline std::int32_t word(const unsigned char *b, int i) {
  std::int32_t v;
  std::memcpy(&v, b + 4 * i, 4);
  return v;
}
inline void set_word(unsigned char *b, int i, std::int32_t v) {
  std::memcpy(b + 4 * i, &v, 4);
}
inline std::int32_t brother(const unsigned char *b) {
  return word(b, 0);
}
inline std::int32_t count(const unsigned char *b) {
  return word(b, 1);
}
inline void set_brother(unsigned char *b, std::int32_t v) {
  set_word(b, 0, v);
}
inline void set_count(unsigned char *b, std::int32_t v) {
  set_word(b, 1, v);
}
// Child i: 0 the leftmost child, i >= 1 the pointer of entry i.
inline std::int32_t child(const unsigned char *b, int i) {
  return word(b, 2 + i);
}
inline void set_child(unsigned char *b, int i, std::int32_t v) {
  set_word(b, 2 + i, v);
}
inline bool is_leaf(const unsigned char *b) {
  return child(b, 0) == 0;
}

inline std::int32_t width(const Channel &c) {
  return c.descriptor[1];
}
inline unsigned char *key(const Channel &c, unsigned char *b, int i) {
  return b + c.key_offset - 1 + static_cast<std::ptrdiff_t>(i - 1) * width(c);
}
inline const unsigned char *key(const Channel &c, const unsigned char *b, int i) {
  return b + c.key_offset - 1 + static_cast<std::ptrdiff_t>(i - 1) * width(c);
}

// Capacity of a node for keys of w bytes: floor(508 / (ceil(w / 4) + 1)) - 1,
// made odd.
std::int32_t capacity(std::int32_t w);
// Whether a descriptor is one an index can be kept for: C 1..320, B 2 or 4,
// F 4 or 8, the other types 1..320.
bool indexable(const std::int32_t *descriptor);
// Sets the descriptor, key kind, capacity and key offset of a channel and
// clears its position, cached node and path.
void set_up(Channel &c, const std::int32_t *descriptor);

// ---- messages -----------------------------------------------------------------
constexpr std::string_view kReadError = "MTREE read error";
[[noreturn]] void read_error(std::string_view tag, std::string_view text = kReadError);
// The fatal read error of a node of c's file that failed its checks: the
// channel is marked damaged (open_channel) and holds no node any more.
[[noreturn]] void damaged(Channel &c, std::string_view tag, std::string_view text = kReadError);
void nonfatal(std::string_view tag, std::string_view text);

// ---- node transfer ------------------------------------------------------------
// Reads node r into buf (native order) and checks it: from the node cache
// when it holds r, else from the file (the node is then cached).  Status 0;
// the base library's read status; kBadNode for a node that fails the
// checks (the buffer then holds garbage).
std::int32_t load(Channel &c, std::int32_t r, unsigned char *buf);
// Stores buf (native order) as node r; r one past the last node appends
// it.  The node goes into the node cache and reaches the file when the
// channel's close flushes the cache or the cache needs its room
// (mtcache.hpp).
void store(Channel &c, std::int32_t r, unsigned char *buf);
// As store, and writes the node to the file at once (mtwrit_).
void store_through(Channel &c, std::int32_t r, unsigned char *buf);
// Writes a node (native order, left as it is) to the file as node r in the
// file's order; the first write of a channel that copies on write makes
// the copy first.
void write_node(Channel &c, std::int32_t r, const unsigned char *native);
// Copies the channel's file beside it and moves the channel onto the copy,
// which its close renames over the file (mtfile.cpp); fatal "MTREE write
// error" when the copy cannot be made (the channel is then unchanged).
void write_into_copy(Channel &c);
// The byte-order conversion of a node of n entries for the file channel ch
// (a plain or memory channel): to the file's order, and from it (kBadNode,
// after words 0 and 1, when n lies outside 0..max).
void node_to_file(const Channel &c, unsigned char *b, std::int32_t n, std::int32_t ch);
std::int32_t node_from_file(const Channel &c, unsigned char *b, std::int32_t ch);
// The checks of a node read from the file.
bool sound(const Channel &c, const unsigned char *b);

// Makes node r current: the root buffer for the root, else the node buffer
// (a dirty node written back first), or for a read-only channel the cache
// slot holding r; fatal "MTREE read error" under tag.
unsigned char *make_current(Channel &c, std::int32_t r, std::string_view tag,
                            std::string_view text = kReadError);
// As make_current for a node met below the root on a descent or along right
// brothers: the root there is a damaged file (fatal read error).
unsigned char *make_current_below(Channel &c, std::int32_t r, std::string_view tag,
                                  std::string_view text = kReadError);
// Node r met below the root on a descent, for reading only: the node
// buffer when r is current, else the cached node, read from the file (and
// made current) when the cache does not hold it; the root there is a
// damaged file.  The bytes stay valid until the next node is read or
// stored.
const unsigned char *view_below(Channel &c, std::int32_t r, std::string_view tag);
// Moves to right brother r along a level: counted against the node count,
// so a chain that loops is a read error.
unsigned char *move_to_brother(Channel &c, std::int32_t r, std::string_view tag,
                               std::string_view text = kReadError);
// The current node's bytes: the node buffer, or the cache slot a read-only
// channel reads it in (no routine writes into a read-only channel's nodes).
unsigned char *current_node(Channel &c);
// The node of the level: the root buffer at level 1, else the current node.
inline unsigned char *level_node(Channel &c) {
  return c.level <= 1 ? c.root_buffer.data() : current_node(c);
}
// Writes the node buffer back when it is dirty.
void write_back(Channel &c);
// Node r for reading only: the root buffer, the node buffer when r is
// current, else r read into scratch (checked; fatal under tag).
const unsigned char *peek(Channel &c, std::int32_t r, unsigned char *scratch, std::string_view tag);

// ---- keys ---------------------------------------------------------------------
// A search value: the number for numeric kinds, the text for C items.
struct Value {
  double number = 0.0;
  const char *text = "";
  std::size_t text_len = 0;
};

// Compares a value with key i of a node: -1 value smaller, 0 equal, 1 value
// larger.  node_number names the node in the decoding failure's message.
int compare(const Channel &c, const unsigned char *b, int i, const Value &v,
            std::int32_t node_number, std::string_view tag);
// The number of a key of a numeric kind; fatal under tag when a key of kind
// 5 does not decode (pointer and node name it in the message).
double key_number(const Channel &c, const unsigned char *k, std::int32_t pointer,
                  std::int32_t node_number, std::string_view tag);
// Encodes (number, text) into w key bytes at k with tavenc_; its status.
std::int32_t encode_key(const Channel &c, double number, const char *text, std::size_t text_len,
                        unsigned char *k);
// The value a stored key compares as.
Value value_of(const Channel &c, const unsigned char *k, std::string_view tag);

// ---- entries ------------------------------------------------------------------
// Inserts (pointer, key bytes) at position p (1..n + 1) of node b; the
// caller has checked that n <= max.
void insert_entry(const Channel &c, unsigned char *b, int p, std::int32_t pointer,
                  const unsigned char *k);
// Removes entry p (1..n) of node b.
void remove_entry(const Channel &c, unsigned char *b, int p);
// Moves entries [from, from + count) of src to the end of dst.
void append_entries(const Channel &c, unsigned char *dst, const unsigned char *src, int from,
                    int count);

// Removes entries 1..k of node b.
void remove_front(const Channel &c, unsigned char *b, int k);

// Where child x is listed in node b: j with child(b, j) == x among the
// leftmost child and entries 1..last; -1 when it is not.
int find_child(const unsigned char *b, int last, std::int32_t x);

// ---- search -------------------------------------------------------------------
// Binary search of the node of the level (sets the position); 0 when an
// equal key is found, else -1.
std::int32_t scan(Channel &c, const Value &v, std::int32_t first, std::string_view tag);
// The same over node b, numbered node_number in messages.
std::int32_t scan_node(Channel &c, const unsigned char *b, std::int32_t node_number, const Value &v,
                       std::int32_t first, std::string_view tag);
// Seek from the root (sets level, path, position and current node: the
// leaf reached, the inner nodes on the way being only read); the status of
// the node search in the leaf reached.
std::int32_t seek(Channel &c, const Value &v, std::int32_t first, std::string_view tag);
// Top: the first entry of the leftmost leaf.
void top(Channel &c, std::string_view tag);

// Mapping as mtmap_ does (the array never cleared; NE inverts it whole at
// the end), for the callers that know the table's record count: with
// records 0 or more an entry whose record number lies outside 1..records
// is a damaged index, so that no forged entry sizes the caller's array;
// records below 0 takes every record number as it stands (mtmap_).
// Status 0; -1 the channel is not open or usable, or the operator is
// outside 1..6 (the array untouched); kOutsideTable an entry outside
// 1..records (the walk stops there, NE does not invert).
constexpr std::int32_t kOutsideTable = -2;
std::int32_t map_records(std::int32_t channel, const Value &v, std::int32_t op, std::int32_t array,
                         std::int32_t records);

// A place in the leaf level: the node (the root at level 1) and a position.
struct Place {
  std::int32_t node = 0;
  std::int32_t position = 0;
};
// The first entry at or after (node, position) of the leaf level, following
// right brothers and making each current; {0, 0} at the end of the index.
Place entry_at_or_after(Channel &c, Place p, std::string_view tag,
                        std::string_view text = kReadError);

// One entry delivered by a scan: its key bytes, its pointer (the record
// number) and the node that held it.
struct Entry {
  std::array<unsigned char, kMaxKeyWidth> key;  // the first width bytes are the key
  std::int32_t pointer = 0;
  std::int32_t node = 0;
  std::int32_t index = 0;  // its entry number in that node
};
// Delivers the entry at the position and advances along right brothers:
// 0 delivered and more follow, -1 delivered and it was the last, -2 nothing
// delivered (pointer 0).
std::int32_t next_entry(Channel &c, Entry &e, std::string_view tag);
// The entry at the position as mtnext_ delivers it: next_entry's status,
// and for an entry delivered of a numeric kind its number (a kind 5 key
// that does not decode is fatal under "MTNEXT").
std::int32_t deliver(Channel &c, Entry &e, double &number);

}  // namespace qxf::mt
