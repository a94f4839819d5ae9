// The value-argument entries of coverage management and of the coverage
// routines of the frame (precision, enumeration): numbers by value,
// NUL-terminated strings passed on with their own length, the status or
// answer as the result.  Each calls its routine once; no state.
#include <cstdint>

#include "frame/twin.hpp"
#include "qxfeat/coverage.h"
#include "qxfeat/frame.h"

namespace twin = qxf::twin;
using twin::out;

namespace {

constexpr std::size_t kTwinSubclass = 127;  // centryC: the subclass before the NUL

}  // namespace

int32_t cexistC(const char *cover) {
  return twin::exists(0, &cexist_, cover, out);
}

int32_t cfcexiC(const char *cover, int32_t type, const char *subclass) {
  return twin::result(-1, &cfcexi_, cover, type, subclass, out);
}

// The count, or the status when it is negative.
int32_t cfcnrecC(const char *cover, int32_t type, const char *subclass) {
  return twin::opened(-1, &cfcnrec_, cover, type, subclass, twin::handle, out);
}

int32_t cov_is_zxpC(const char *cover) {
  return twin::result(-1, &cov_is_zxp_, cover, out);
}

void ctypeC(const char *cover, int32_t *precision) {
  twin::run(&ctype_, cover, precision);
}

int32_t copenC(const char *cover, int32_t filter) {
  return twin::opened(-1, &copen_, twin::handle, cover, filter, out);
}

// The subclass comes in a field of 127 characters, so that the NUL always
// fits the caller's 128 bytes; a longer subclass is skipped by centry_.
int32_t centryC(int32_t ch, char *subclass, int32_t *found) {
  return twin::result(0, &centry_, ch, out, twin::Into<kTwinSubclass>{subclass}, found);
}

void ccloseC(int32_t ch) {
  twin::run(&cclose_, ch);
}

void c32bitC(void) {
  twin::run(&c32bit_);
}

void c64bitC(void) {
  twin::run(&c64bit_);
}

void cmode1C(const char *cover) {
  twin::run(&cmode1_, cover);
}

void cmodecC(const char *cover) {
  twin::run(&cmodec_, cover);
}

int32_t cvalC(int32_t kinfo) {
  return twin::result(0, &cval_, kinfo);
}
