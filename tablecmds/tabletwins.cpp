// Value-argument entries of the coverage table routines that the host
// reaches beside the table commands: the table list of a coverage
// (tavmatC), pointing an external table at a path (rextrnC), copying a
// data set's tables (cpygrdC) and a route subclass table (ratcpyC),
// renaming and erasing a coverage's tables (rntavoC, kltavoC) and
// comparing the user items of two attribute tables (itmts2C).  Each is a thin
// wrapper over its by-reference routine: numbers by value, texts as
// NUL-terminated strings of their own length, names returned as
// NUL-terminated strings, the status as the result.
//
// State: none.  Fixed limits: the table list is made with room for 100
// names, the most a caller of the entry may ask for.
#include <algorithm>
#include <array>
#include <cstdint>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/strings.h"
#include "qxfeat/coverage.h"
#include "qxfeat/tablecmds.h"

namespace {

namespace twin = qxf::twin;
using twin::Text;

constexpr int32_t kMostMatches = 100;    // the list's capacity and the largest maximum
constexpr std::size_t kMatchName = 255;  // a listed name's field (and longest string)

}  // namespace

// tavmatC: tavmat_ always gets the capacity of 100; only the caller's
// maximum of names and flags goes back, each flag as 1 or 0 (by hand: the
// maximum is checked first and the lists are copied out in part).
int32_t tavmatC(const char *cover, const char *tavo_dir, const char *owner, int32_t maximum,
                char **names, int32_t *flags, int32_t *count) {
  return qxf::entry(int32_t{-1}, [&]() -> int32_t {
    if (maximum > kMostMatches) {
      nonftlC("tavmatC: The max. number of matches must be less than 100", -1);
      return -1;
    }
    const Text c(cover), d(tavo_dir), o(owner);
    std::array<char, kMostMatches * kMatchName> fields;
    fields.fill(' ');
    std::array<int32_t, kMostMatches> listed{};
    int32_t n = 0, status = 0;
    tavmat_(c.data, d.data, o.data, &kMostMatches, fields.data(), listed.data(), &n, &status,
            c.size, d.size, o.size, kMatchName);
    n = std::clamp(n, 0, std::max(maximum, 0));
    if (n > 0 && names != nullptr) f772ceearr(fields.data(), n, kMatchName, names, kMatchName + 1);
    if (flags != nullptr)
      for (int32_t i = 0; i < n; ++i) flags[i] = qxf::twin::exists_result(listed[i]);
    if (count != nullptr) *count = n;
    return status;
  });
}

int32_t rextrnC(const char *table, const char *path, const char *tavo_dir, const char *owner) {
  return twin::result(-1, &rextrn_, table, path, tavo_dir, owner, twin::out);
}

// itmts2C: the status through the pointer; the result 1 only for tables
// that match with status 0 (by hand: two results, one through a pointer that
// may be null).
int32_t itmts2C(int32_t channel1, int32_t channel2, int32_t cls, int32_t *status) {
  return qxf::entry(int32_t{0}, [&] {
    int32_t same = 0, st = 0;
    twin::call(&itmts2_, channel1, channel2, cls, &same, &st);
    if (status != nullptr) *status = st;
    return st == 0 ? qxf::twin::exists_result(same) : int32_t{0};
  });
}

int32_t cpygrdC(const char *from, const char *to) {
  return twin::result(-1, &cpygrd_, from, to, twin::out);
}

// ratcpyC: by hand, the largest number goes to the caller only through a
// pointer that may be null.
int32_t ratcpyC(const char *from, const char *from_sub, const char *to, const char *to_sub,
                int32_t *largest) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t most = 0, status = 0;
    twin::call(&ratcpy_, from, from_sub, to, to_sub, &most, &status);
    if (largest != nullptr) *largest = most;
    return status;
  });
}

int32_t rntavoC(const char *from, const char *to) {
  return twin::result(-1, &rntavo_, from, to, twin::out);
}

// kltavoC: 1 when kltavo_ gives 0, else -1 (by hand: the result is not the
// status).
int32_t kltavoC(const char *cover, int32_t mode) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t status = 0;
    twin::call(&kltavo_, cover, mode, &status);
    return status == 0 ? int32_t{1} : int32_t{-1};
  });
}
