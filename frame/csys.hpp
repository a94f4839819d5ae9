// CSYS: the process-wide coverage precision state and the three coverage
// enumeration channels, one static block with one once-only initialisation
// (cbd_).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qxf::csys {

inline constexpr int32_t kSingle = 1;  // 4-byte floats on disk
inline constexpr int32_t kDouble = 2;  // 8-byte floats on disk

// NEWRUL: the precision of a coverage made from existing ones.
inline constexpr int32_t kRuleSingle = 1;   // always single
inline constexpr int32_t kRuleDouble = 2;   // always double
inline constexpr int32_t kRuleHighest = 3;  // the highest of the inputs (at load)
inline constexpr int32_t kRuleLowest = 4;   // the lowest of the inputs

inline constexpr int kEnumChannels = 3;      // channels 1..3, shared by the whole process
inline constexpr int kEnumPathLength = 255;  // the coverage path of a channel

// One coverage enumeration channel.
struct EnumChannel {
  bool in_use = false;
  int32_t filter = 0;         // requested feature class type, 0 = all
  int32_t current_class = 0;  // the class the next entry examines
  bool listing_open = false;  // a listing of the coverage directory is open
  int32_t listing = 0;        // its qxbase directory channel
  bool style83 = false;       // the workspace uses 8.3 file names
  std::array<char, kEnumPathLength> path{};
};

struct Block {
  int32_t current = kSingle;      // precision of the next coverage created
  int32_t default_ = kSingle;     // precision cmoder_ returns to
  int32_t newrul = kRuleHighest;  // rule for new coverages
  std::array<EnumChannel, kEnumChannels> channels{};
};

// The block; its values at load are those that cbd_ sets.
Block &block();

}  // namespace qxf::csys

namespace qxf::csys {

// The precision of a coverage from which TIC file it has (ctype_): 1, 2, or
// 0 when it has none.
int32_t coverage_precision(const char *cover, std::size_t cover_len);

}  // namespace qxf::csys
