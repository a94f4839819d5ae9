// Shared support of the MTREE tests: item descriptors, an index driven
// through the value-argument entries, and nodes written and read as file
// bytes in the process file order (so the big-endian build checks the same
// layout).
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "index/mtchannels.hpp"
#include "qxbase/messages.h"
#include "qxbase/testing.hpp"
#include "qxfeat/index.h"
#include "support/files.hpp"
#include "support/qxtest.hpp"

namespace mtest {

using Desc = std::array<int32_t, 4>;
inline Desc b2() { return {1, 2, 5, -1}; }
inline Desc b4() { return {1, 4, 5, -1}; }
inline Desc f4() { return {1, 4, 6, -1}; }
inline Desc f8() { return {1, 8, 6, -1}; }
inline Desc chars(int w) { return {1, w, 2, -1}; }
inline Desc date() { return {1, 8, 1, -1}; }
inline Desc ints(int w) { return {1, w, 3, -1}; }
inline Desc num(int w, int d) { return {1, w, 4, d}; }

inline bool is_text(const Desc &d) { return d[2] == 2; }
inline int capacity_of(int w) {
  int m = 508 / ((w + 3) / 4 + 1) - 1;
  return m % 2 == 0 ? m - 1 : m;
}

// One entry as a scan delivers it.
struct Entry {
  double number = 0.0;
  std::string text;
  int32_t record = 0;
  bool operator==(const Entry &o) const {
    return number == o.number && text == o.text && record == o.record;
  }
};

inline std::ostream &operator<<(std::ostream &os, const Entry &e) {
  return os << "(" << e.number << ", \"" << e.text << "\", " << e.record << ")";
}

// Every entry of the index from the first (mttopC, mtnextC until it
// delivers nothing), at most `limit` calls.
inline std::vector<Entry> scan_all(int32_t ch, int limit = 10'000'000) {
  std::vector<Entry> out;
  mttopC(ch);
  for (int i = 0; i < limit; ++i) {
    Entry e;
    char text[320];
    text[0] = '\0';
    const int32_t r = mtnextC(ch, &e.number, text, &e.record);
    if (r == 0) break;
    e.text = text;
    out.push_back(e);
    if (r == -1) break;
  }
  return out;
}

// ---- nodes as file bytes -------------------------------------------------------
inline bool big_files() {
  return qxb::testing::file_order() == qxb::testing::FileOrder::big;
}
inline uint32_t swap4(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}
// Word i of node r (from 1) of the file bytes, in native order.
inline int32_t file_word(const qxtest::Bytes &file, int r, int i) {
  uint32_t v;
  std::memcpy(&v, file.data() + (r - 1) * 2048 + 4 * i, 4);
  if (big_files()) v = swap4(v);
  return static_cast<int32_t>(v);
}
inline int file_nodes(const qxtest::Bytes &file) { return static_cast<int>(file.size() / 2048); }

constexpr int32_t kPointerCount = INT32_MIN;  // n = the number of pointers

// A node to plant in a file whose keys are text (C items: only words 0 to
// n + 2 are converted, keys are bytes).
struct TextNode {
  int32_t brother = 0;
  int32_t leftmost = 0;
  std::vector<int32_t> pointers;
  std::vector<std::string> keys;  // each padded to the width
  int32_t count = kPointerCount;  // n as stored
};

inline void put_word(qxtest::Bytes &node, int i, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  if (big_files()) u = swap4(u);
  std::memcpy(node.data() + 4 * i, &u, 4);
}

// The 2048 file bytes of a C-keyed node of width w.
inline qxtest::Bytes text_node(const TextNode &n, int w) {
  qxtest::Bytes node(2048, 0);
  const int max = capacity_of(w);
  put_word(node, 0, n.brother);
  put_word(node, 1, n.count != kPointerCount ? n.count : static_cast<int32_t>(n.pointers.size()));
  put_word(node, 2, n.leftmost);
  for (std::size_t i = 0; i < n.pointers.size(); ++i) put_word(node, 3 + i, n.pointers[i]);
  for (std::size_t i = 0; i < n.keys.size(); ++i) {
    std::string k = n.keys[i];
    k.resize(w, ' ');
    std::memcpy(node.data() + 4 * max + 16 + i * w, k.data(), w);
  }
  return node;
}

inline qxtest::Bytes concat(const std::vector<qxtest::Bytes> &nodes) {
  qxtest::Bytes out;
  for (const auto &n : nodes) out.insert(out.end(), n.begin(), n.end());
  return out;
}

// Fills a B4 index with 254 entries whose root split leaves key 500 last in
// leaf 1 (record 1000) and first in leaf 2 (record 3000): keys 1..126 before
// it, 600..725 after it.
inline void add_equal_keys_across_two_leaves(int32_t ch) {
  for (int k = 1; k <= 126; ++k) mtaddC(ch, k, "", k);
  mtaddC(ch, 500, "", 1000);
  mtaddC(ch, 500, "", 3000);
  for (int k = 600; k < 726; ++k) mtaddC(ch, k, "", k);
}

// Number of MTREE channels open.
inline int open_mtree_channels() {
  int n = 0;
  for (int i = 1; i <= qxf::mt::kChannels; ++i) n += qxf::mt::is_open(i) ? 1 : 0;
  return n;
}

// Base fixture: channels free before and after every case.
class Fixture : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    mtinit_();
  }
  void TearDown() override {
    for (int32_t i = 1; i <= qxf::mt::kChannels; ++i) mtclsC(i);
    qxtest::Test::TearDown();
  }
  std::string path(const std::string &name = "ix.mt") const { return tmp / name; }
};

}  // namespace mtest
