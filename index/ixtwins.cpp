// The value-argument twins of the item-index routines of a table channel
// (index-file names, their currency, the cached index, index deletion):
// numbers by value, NUL-terminated strings, the status or the answer as the
// result.  Each calls its routine once; they keep no state.
#include <cstdint>

#include "frame/twin.hpp"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"

namespace twin = qxf::twin;
using twin::Into;

int32_t tavxclC(int32_t channel) {
  return twin::result(0, &tavxcl_, channel);
}

void tavxnmC(int32_t channel, int32_t item, char *path) {
  twin::run(&tavxnm_, channel, item, Into<255>{path});
}

void tavcnmC(int32_t channel, int32_t item, char *path) {
  twin::run(&tavcnm_, channel, item, Into<255>{path});
}

void tavynmC(int32_t channel, int32_t item, char *path, int32_t kind) {
  twin::run(&tavynm_, channel, item, Into<255>{path}, kind);
}

int32_t tavxxfC(int32_t channel, const char *path) {
  return twin::result(0, &tavxxf_, channel, path, twin::out);
}

int32_t tavxdlC(int32_t channel, const int32_t *descriptor) {
  return twin::result(-1, &tavxdl_, channel, descriptor, twin::out);
}
