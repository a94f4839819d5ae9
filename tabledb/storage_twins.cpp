// The value-argument twins of the storage, path and name routines: numbers
// by value, NUL-terminated strings, out strings trimmed and NUL-terminated
// from fields of their routine's widths, the status (or the flag) as the
// result.  Each calls its routine once (tavexfC through the wrapper of its
// call-table slot); they keep no state and test nothing of their own.
#include <cstdint>

#include "frame/twin.hpp"
#include "qxfeat/tabledb.h"

namespace twin = qxf::twin;
using twin::Into;
using twin::out;

namespace {

constexpr std::size_t kPathWidth = 255;   // paths
constexpr std::size_t kOwnerWidth = 8;    // owner prefixes
constexpr std::size_t kNameWidth = 32;    // table and companion names
constexpr std::size_t kTableWidth = 35;   // a table name with a subclass part

}  // namespace

int32_t irddirC(int32_t unit, void *buffer, int32_t reclen, int32_t n) {
  return twin::result(-1, &irddir_, unit, buffer, reclen, n, out);
}

int32_t irditmC(int32_t unit, void *buffer, int32_t reclen, int32_t n) {
  return twin::result(-1, &irditm_, unit, buffer, reclen, n, out);
}

int32_t tavod0C(const char *path, int32_t mode, int32_t *unit) {
  return twin::result(-1, &tavod0_, path, mode, unit, out);
}

void tavbd0C(const char *dir, const char *owner, char *path) {
  twin::run(&tavbd0_, dir, owner, twin::InPlace{path});
}

int32_t tavlocC(const char *name, const char *dir, const char *owner, char *path) {
  return twin::result(-1, &tavloc_, name, dir, owner, Into<kPathWidth>{path}, out);
}

int32_t tavasqC(const char *name, const char *dir, const char *owner) {
  return twin::result(-3, &tavasq_, name, dir, owner, out);
}

int32_t tavasfC(const char *name, const char *dir, const char *owner, int32_t flag) {
  return twin::result(-1, &tavasf_, name, dir, owner, flag, out);
}

int32_t tavexfC(const char *name, const char *dir, const char *owner) {
  return twin::result(0, &tavexf_, name, dir, owner, out);
}

void tavarcC(const char *cover, char *dir, char *owner, char *name) {
  twin::run(&tavarc_, cover, Into<kPathWidth>{dir}, Into<kOwnerWidth>{owner},
            Into<kNameWidth>{name});
}

void tavpthC(const char *path, char *dir, char *owner, char *table) {
  twin::run(&tavpth_, path, Into<kPathWidth>{dir}, Into<kOwnerWidth>{owner},
            Into<kTableWidth>{table});
}

void tavnamC(const char *cover, int32_t kind, char *name) {
  twin::run(&tavnam_, cover, kind, Into<kNameWidth>{name});
}

void tavcovC(const char *cover, int32_t type, const char *subclass, char *name) {
  twin::run(&tavcov_, cover, type, subclass, Into<kTableWidth>{name});
}

void tavtmpC(const char *dir, const char *owner, char *name) {
  twin::run(&tavtmp_, dir, owner, Into<kPathWidth>{name});
}

void tavfulC(const char *dir, const char *owner, const char *table, char *path) {
  twin::run(&tavful_, dir, owner, table, Into<kPathWidth>{path});
}
