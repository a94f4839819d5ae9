// Whether every coverage enumeration channel is free: the three channels
// open, in order, on an existing coverage and are closed again.  A routine
// that left a channel open shows here.
#pragma once

#include <string>

#include "qxfeat/coverage.h"

namespace qxtest {

inline bool enumeration_channels_free(const std::string &cover) {
  int32_t channels[3];
  for (int32_t &ch : channels) ch = copenC(cover.c_str(), 0);
  bool free = true;
  for (int k = 0; k < 3; ++k) free = free && channels[k] == k + 1;
  for (int32_t ch : channels)
    if (ch > 0) ccloseC(ch);
  return free;
}

}  // namespace qxtest
