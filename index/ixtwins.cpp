// The value-argument twins of the item-index routines of a table channel
// (index-file names, their currency, the cached index, index deletion):
// numbers by value, NUL-terminated strings, the status or the answer as the
// result.  Each calls its routine once; they keep no state.
#include <cstdint>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"

using qxf::twin::OutText;
using qxf::twin::Text;

int32_t tavxclC(int32_t channel) {
  return qxf::entry(int32_t{0}, [&] {
    tavxcl_(&channel);
    return int32_t{0};
  });
}

void tavxnmC(int32_t channel, int32_t item, char *path) {
  qxf::entry([&] {
    OutText<255> out;
    tavxnm_(&channel, &item, out.data(), out.size());
    out.copy_to(path);
  });
}

void tavcnmC(int32_t channel, int32_t item, char *path) {
  qxf::entry([&] {
    OutText<255> out;
    tavcnm_(&channel, &item, out.data(), out.size());
    out.copy_to(path);
  });
}

void tavynmC(int32_t channel, int32_t item, char *path, int32_t kind) {
  qxf::entry([&] {
    OutText<255> out;
    tavynm_(&channel, &item, out.data(), &kind, out.size());
    out.copy_to(path);
  });
}

int32_t tavxxfC(int32_t channel, const char *path) {
  return qxf::entry(int32_t{0}, [&] {
    const Text p(path);
    int32_t current = 0;
    tavxxf_(&channel, p.data, &current, p.size);
    return current;
  });
}

int32_t tavxdlC(int32_t channel, const int32_t *descriptor) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t status = 0;
    tavxdl_(&channel, descriptor, &status);
    return status;
  });
}
