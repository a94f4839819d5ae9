// The value-argument twins of the storage, path and name routines: numbers
// by value, NUL-terminated strings, out strings trimmed and NUL-terminated
// from fields of their routine's widths, the status (or the flag) as the
// result.  Each calls its routine once (tavexfC through the wrapper of its
// call-table slot); they keep no state and test nothing of their own.
#include <cstdint>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxfeat/tabledb.h"

using qxf::twin::OutText;
using qxf::twin::Text;

namespace {

constexpr std::size_t kPathWidth = 255;   // paths
constexpr std::size_t kOwnerWidth = 8;    // owner prefixes
constexpr std::size_t kNameWidth = 32;    // table and companion names
constexpr std::size_t kTableWidth = 35;   // a table name with a subclass part

}  // namespace

int32_t irddirC(int32_t unit, void *buffer, int32_t reclen, int32_t n) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t status = 0;
    irddir_(&unit, buffer, &reclen, &n, &status);
    return status;
  });
}

int32_t irditmC(int32_t unit, void *buffer, int32_t reclen, int32_t n) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t status = 0;
    irditm_(&unit, buffer, &reclen, &n, &status);
    return status;
  });
}

int32_t tavod0C(const char *path, int32_t mode, int32_t *unit) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text p(path);
    int32_t status = 0;
    tavod0_(p.data, &mode, unit, &status, p.size);
    return status;
  });
}

void tavbd0C(const char *dir, const char *owner, char *path) {
  qxf::entry([&] {
    const Text d(dir), o(owner);
    tavbd0_(d.data, o.data, path, d.size, o.size, qxf::twin::kInPlaceWidth);
    qxf::twin::trim_in_place(path);
  });
}

int32_t tavlocC(const char *name, const char *dir, const char *owner, char *path) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text n(name), d(dir), o(owner);
    OutText<kPathWidth> out;
    int32_t status = 0;
    tavloc_(n.data, d.data, o.data, out.data(), &status, n.size, d.size, o.size, out.size());
    out.copy_to(path);
    return status;
  });
}

int32_t tavasqC(const char *name, const char *dir, const char *owner) {
  return qxf::entry(int32_t{-3}, [&] {
    const Text n(name), d(dir), o(owner);
    int32_t result = 0;
    tavasq_(n.data, d.data, o.data, &result, n.size, d.size, o.size);
    return result;
  });
}

int32_t tavasfC(const char *name, const char *dir, const char *owner, int32_t flag) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text n(name), d(dir), o(owner);
    int32_t status = 0;
    tavasf_(n.data, d.data, o.data, &flag, &status, n.size, d.size, o.size);
    return status;
  });
}

int32_t tavexfC(const char *name, const char *dir, const char *owner) {
  return qxf::entry(int32_t{0}, [&] {
    const Text n(name), d(dir), o(owner);
    int32_t flag = 0;
    tavexf_(n.data, d.data, o.data, &flag, n.size, d.size, o.size);
    return flag;
  });
}

void tavarcC(const char *cover, char *dir, char *owner, char *name) {
  qxf::entry([&] {
    const Text c(cover);
    OutText<kPathWidth> d;
    OutText<kOwnerWidth> o;
    OutText<kNameWidth> n;
    tavarc_(c.data, d.data(), o.data(), n.data(), c.size, d.size(), o.size(), n.size());
    d.copy_to(dir);
    o.copy_to(owner);
    n.copy_to(name);
  });
}

void tavpthC(const char *path, char *dir, char *owner, char *table) {
  qxf::entry([&] {
    const Text p(path);
    OutText<kPathWidth> d;
    OutText<kOwnerWidth> o;
    OutText<kTableWidth> t;
    tavpth_(p.data, d.data(), o.data(), t.data(), p.size, d.size(), o.size(), t.size());
    d.copy_to(dir);
    o.copy_to(owner);
    t.copy_to(table);
  });
}

void tavnamC(const char *cover, int32_t kind, char *name) {
  qxf::entry([&] {
    const Text c(cover);
    OutText<kNameWidth> n;
    tavnam_(c.data, &kind, n.data(), c.size, n.size());
    n.copy_to(name);
  });
}

void tavcovC(const char *cover, int32_t type, const char *subclass, char *name) {
  qxf::entry([&] {
    const Text c(cover), s(subclass);
    OutText<kTableWidth> n;
    tavcov_(c.data, &type, s.data, n.data(), c.size, s.size, n.size());
    n.copy_to(name);
  });
}

void tavtmpC(const char *dir, const char *owner, char *name) {
  qxf::entry([&] {
    const Text d(dir), o(owner);
    OutText<kPathWidth> n;
    tavtmp_(d.data, o.data, n.data(), d.size, o.size, n.size());
    n.copy_to(name);
  });
}

void tavfulC(const char *dir, const char *owner, const char *table, char *path) {
  qxf::entry([&] {
    const Text d(dir), o(owner), t(table);
    OutText<kPathWidth> p;
    tavful_(d.data, o.data, t.data, p.data(), d.size, o.size, t.size, p.size());
    p.copy_to(path);
  });
}
