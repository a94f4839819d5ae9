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

using qxf::twin::Text;

constexpr int32_t kMostMatches = 100;    // the list's capacity and the largest maximum
constexpr std::size_t kMatchName = 255;  // a listed name's field (and longest string)

}  // namespace

// tavmatC: tavmat_ always gets the capacity of 100; only the caller's
// maximum of names and flags goes back, each flag as 1 or 0.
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
  return qxf::entry(int32_t{-1}, [&] {
    const Text t(table), p(path), d(tavo_dir), o(owner);
    int32_t status = 0;
    rextrn_(t.data, p.data, d.data, o.data, &status, t.size, p.size, d.size, o.size);
    return status;
  });
}

// itmts2C: the status through the pointer; the result 1 only for tables
// that match with status 0.
int32_t itmts2C(int32_t channel1, int32_t channel2, int32_t cls, int32_t *status) {
  return qxf::entry(int32_t{0}, [&] {
    int32_t same = 0, st = 0;
    itmts2_(&channel1, &channel2, &cls, &same, &st);
    if (status != nullptr) *status = st;
    return st == 0 ? qxf::twin::exists_result(same) : int32_t{0};
  });
}

int32_t cpygrdC(const char *from, const char *to) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text f(from), t(to);
    int32_t status = 0;
    cpygrd_(f.data, t.data, &status, f.size, t.size);
    return status;
  });
}

int32_t ratcpyC(const char *from, const char *from_sub, const char *to, const char *to_sub,
                int32_t *largest) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text f(from), fs(from_sub), t(to), ts(to_sub);
    int32_t most = 0, status = 0;
    ratcpy_(f.data, fs.data, t.data, ts.data, &most, &status, f.size, fs.size, t.size, ts.size);
    if (largest != nullptr) *largest = most;
    return status;
  });
}

int32_t rntavoC(const char *from, const char *to) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text f(from), t(to);
    int32_t status = 0;
    rntavo_(f.data, t.data, &status, f.size, t.size);
    return status;
  });
}

// kltavoC: 1 when kltavo_ gives 0, else -1.
int32_t kltavoC(const char *cover, int32_t mode) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text c(cover);
    int32_t status = 0;
    kltavo_(c.data, &mode, &status, c.size);
    return status == 0 ? int32_t{1} : int32_t{-1};
  });
}
