// The items of the table ROADS that the translator tests and the fuzz
// targets define: one item of every type (name, type code, width,
// decimals), two of them dates.
#pragma once

#include <array>
#include <cstdint>

namespace qxtest {

struct ItemSpec {
  const char *name;
  int32_t type;
  int32_t width;
  int32_t decimals;
};
inline constexpr std::array<ItemSpec, 7> kRoadsItems{{{"AREA", 6, 8, -1},
                                                      {"NAME", 2, 10, -1},
                                                      {"CODE", 3, 4, -1},
                                                      {"PRICE", 4, 8, 2},
                                                      {"COUNT", 5, 4, -1},
                                                      {"DAY", 1, 8, -1},
                                                      {"LAST", 1, 8, -1}}};

}  // namespace qxtest
