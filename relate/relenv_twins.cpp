// The value-argument twins of the relate environment (frame/twin.hpp):
// NUL-terminated strings in, the status out.
#include <cstdint>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxfeat/relate.h"

namespace twin = qxf::twin;
using twin::out;
using twin::OutText;

int32_t reliniC(void) {
  return twin::result(-1, &relini_);
}

int32_t relputC(const char *name, const char *table, const char *database, const char *item,
                const char *column, const char *type, const char *access) {
  return twin::result(-1, &relput_, name, table, database, item, column, type, access, out);
}

// By hand: the count goes to the caller only through a pointer that may be
// null.
int32_t relsavC(const char *file, int32_t *count) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t n = 0, st = 0;
    twin::call(&relsav_, file, &n, &st);
    if (count != nullptr) *count = n;
    return st;
  });
}

int32_t relsetC(const char *file) {
  return twin::result(-1, &relset_, file, out);
}

// By hand: the fields reach the caller only when the relate was found.
int32_t relgetC(const char *name, char *table, char *database, char *item, char *column,
                char *type, char *access) {
  return qxf::entry(int32_t{-1}, [&] {
    OutText<128> t;
    OutText<32> d, c;
    OutText<16> i, y;
    OutText<4> a;
    int32_t st = 0;
    twin::call(&relget_, name, t, d, i, c, y, a, &st);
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
