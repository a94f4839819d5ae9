// The value-argument twins of the relate environment (frame/twin.hpp):
// NUL-terminated strings in, the status out.
#include <cstring>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxfeat/relate.h"

using qxf::twin::OutText;
using qxf::twin::Text;

int32_t reliniC(void) {
  return qxf::entry(int32_t{-1}, [] {
    relini_();
    return int32_t{0};
  });
}

int32_t relputC(const char *name, const char *table, const char *database, const char *item,
                const char *column, const char *type, const char *access) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text n(name), t(table), d(database), i(item), c(column), y(type), a(access);
    int32_t st = 0;
    relput_(n.data, t.data, d.data, i.data, c.data, y.data, a.data, &st, n.size, t.size, d.size,
            i.size, c.size, y.size, a.size);
    return st;
  });
}

int32_t relsavC(const char *file, int32_t *count) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text f(file);
    int32_t n = 0, st = 0;
    relsav_(f.data, &n, &st, f.size);
    if (count != nullptr) *count = n;
    return st;
  });
}

int32_t relsetC(const char *file) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text f(file);
    int32_t st = 0;
    relset_(f.data, &st, f.size);
    return st;
  });
}

int32_t relgetC(const char *name, char *table, char *database, char *item, char *column,
                char *type, char *access) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text n(name);
    OutText<128> t;
    OutText<32> d, c;
    OutText<16> i, y;
    OutText<4> a;
    int32_t st = 0;
    relget_(n.data, t.data(), d.data(), i.data(), c.data(), y.data(), a.data(), &st, n.size,
            t.size(), d.size(), i.size(), c.size(), y.size(), a.size());
    if (st == 0) {
      t.copy_to(table);
      d.copy_to(database);
      i.copy_to(item);
      c.copy_to(column);
      y.copy_to(type);
      a.copy_to(access);
    }
    return st;
  });
}
