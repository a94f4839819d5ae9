// A table channel owned by the coverage routine that opened it: closed
// (through the wrapper) when it goes out of scope or at close(), so every
// path of a copy closes what it opened.
#pragma once

#include <cstdint>

#include "qxfeat/tabledb.h"

namespace qxf::cov {

struct TableChannel {
  std::int32_t channel = 0;  // 0 while nothing is open

  TableChannel() = default;
  TableChannel(const TableChannel &) = delete;
  TableChannel &operator=(const TableChannel &) = delete;
  ~TableChannel() { close(); }
  void close() {
    if (channel > 0) tavcls_(&channel);
    channel = 0;
  }
};

}  // namespace qxf::cov
