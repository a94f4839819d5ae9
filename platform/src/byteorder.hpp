// The file byte order of the layer and the word swaps the families share.
//
// The process file order is read once, when the first file is opened (or a
// conversion first asks): little-endian unless QXBASE_FILE_ORDER is "big".
// Tests may set it through qxb::testing::set_file_order while no file is
// open.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qxb::byteorder {

// Orders as the byte-order states name them.
constexpr int32_t kStandard = 0;  // the process file order
constexpr int32_t kLittle = 1;
constexpr int32_t kBig = 2;

constexpr bool kNativeBig = std::endian::native == std::endian::big;

// The process file order, kLittle or kBig (latched on first use).
int32_t file_order();

// True when words of a file in `order` (kLittle or kBig; kStandard means
// the process order) differ from native order.
bool needs_swap(int32_t order);

// Reverses the bytes of each of `count` items of `width` bytes (2, 4, 8);
// the buffer need not be aligned.
void swap_items(void *buffer, std::size_t count, std::size_t width);

// Little-endian int32 and int64 at p, for the layer's own headers.
inline int32_t get_le32(const void *p) {
  uint8_t b[4];
  std::memcpy(b, p, 4);
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                              uint32_t(b[3]) << 24);
}
inline void put_le32(void *p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  std::memcpy(p, b, 4);
}
inline int64_t get_le64(const void *p) {
  const auto lo = static_cast<uint32_t>(get_le32(p));
  const auto hi = static_cast<uint32_t>(get_le32(static_cast<const char *>(p) + 4));
  return static_cast<int64_t>(uint64_t(hi) << 32 | lo);
}
inline void put_le64(void *p, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  put_le32(p, static_cast<int32_t>(static_cast<uint32_t>(u)));
  put_le32(static_cast<char *>(p) + 4, static_cast<int32_t>(static_cast<uint32_t>(u >> 32)));
}

}  // namespace qxb::byteorder
