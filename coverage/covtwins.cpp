// The value-argument entries of coverage management and of the coverage
// routines of the frame (precision, enumeration): numbers by value,
// NUL-terminated strings passed on with their own length, the status or
// answer as the result.  Each calls its routine once; no state.
#include <cstdint>
#include <string_view>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/coverage.h"
#include "qxfeat/frame.h"

namespace {

constexpr std::size_t kTwinSubclass = 127;  // centryC: the subclass before the NUL

std::string_view text(const char *s) {
  return std::string_view(s != nullptr ? s : "");
}

}  // namespace

int32_t cexistC(const char *cover) {
  return qxf::entry(int32_t{0}, [&] {
    const std::string_view c = text(cover);
    int32_t exists = 0;
    cexist_(c.data(), &exists, c.size());
    return qxf::twin::exists_result(exists);
  });
}

int32_t cfcexiC(const char *cover, int32_t type, const char *subclass) {
  return qxf::entry(int32_t{-1}, [&] {
    const std::string_view c = text(cover), s = text(subclass);
    int32_t result = 0;
    cfcexi_(c.data(), &type, s.data(), &result, c.size(), s.size());
    return result;
  });
}

int32_t cfcnrecC(const char *cover, int32_t type, const char *subclass) {
  return qxf::entry(int32_t{-1}, [&] {
    const std::string_view c = text(cover), s = text(subclass);
    int32_t count = 0, status = 0;
    cfcnrec_(c.data(), &type, s.data(), &count, &status, c.size(), s.size());
    return status < 0 ? status : count;
  });
}

int32_t cov_is_zxpC(const char *cover) {
  return qxf::entry(int32_t{-1}, [&] {
    const std::string_view c = text(cover);
    int32_t result = 0;
    cov_is_zxp_(c.data(), &result, c.size());
    return result;
  });
}

void ctypeC(const char *cover, int32_t *precision) {
  qxf::entry([&] {
    const std::string_view c = text(cover);
    ctype_(c.data(), precision, c.size());
  });
}

int32_t copenC(const char *cover, int32_t filter) {
  return qxf::entry(int32_t{-1}, [&] {
    const std::string_view c = text(cover);
    int32_t ch = 0, status = 0;
    copen_(&ch, c.data(), &filter, &status, c.size());
    return status < 0 ? status : ch;
  });
}

// The subclass comes in a field of 127 characters, so that the NUL always
// fits the caller's 128 bytes; a longer subclass is skipped by centry_.
int32_t centryC(int32_t ch, char *subclass, int32_t *found) {
  return qxf::entry(int32_t{0}, [&] {
    char field[kTwinSubclass];
    int32_t type = 0;
    centry_(&ch, &type, field, found, sizeof field);
    qxb::put_cstr(subclass, kTwinSubclass + 1, qxb::trim_field(field, sizeof field));
    return type;
  });
}

void ccloseC(int32_t ch) {
  qxf::entry([&] { cclose_(&ch); });
}

void c32bitC(void) {
  qxf::entry([] { c32bit_(); });
}

void c64bitC(void) {
  qxf::entry([] { c64bit_(); });
}

void cmode1C(const char *cover) {
  qxf::entry([&] {
    const std::string_view c = text(cover);
    cmode1_(c.data(), c.size());
  });
}

void cmodecC(const char *cover) {
  qxf::entry([&] {
    const std::string_view c = text(cover);
    cmodec_(c.data(), c.size());
  });
}

int32_t cvalC(int32_t kinfo) {
  return qxf::entry(int32_t{0}, [&] { return cval_(&kinfo); });
}
