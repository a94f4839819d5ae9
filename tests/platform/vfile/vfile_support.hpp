// Small helpers for the variable-record tests: calls with std::string paths
// (passed as fields of their own length) and records as word vectors.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "qxbase/vfile.h"

namespace vtest {

using Words = std::vector<int32_t>;

inline int32_t create(const std::string &path, int32_t &channel, int32_t type = 0, int32_t fixed = 0,
                      int32_t keep = 1) {
  const int32_t access = 2, constant = 2;
  int32_t status = 99;
  vcreat_(&channel, path.data(), &type, &access, &keep, &constant, &fixed, &status, path.size());
  return status;
}

inline int32_t open(const std::string &path, int32_t &channel, int32_t access = 2, int32_t *type = nullptr) {
  const int32_t constant = 2;
  int32_t t = 0, second = 0, status = 99;
  vopen_(&channel, path.data(), &t, &access, &constant, &second, &status, path.size());
  if (type != nullptr) *type = t;
  return status;
}

inline void close(int32_t channel) { vclose_(&channel); }

inline int32_t append(int32_t channel, const Words &w) {
  int32_t n = 0;
  const auto len = static_cast<int32_t>(w.size());
  vwrite_(&channel, &n, w.data(), &len);
  return n;
}

inline void put(int32_t channel, int32_t n, const Words &w) {
  const auto len = static_cast<int32_t>(w.size());
  vwritr_(&channel, &n, w.data(), &len);
}

struct Read {
  int32_t status = 99;
  int32_t record = 0;
  Words words;
};

// Reads record n by number (n > 0, any length) or the next one in sequence
// (n == 0, records of up to 65,536 words).
inline Read read(int32_t channel, int32_t n = 0) {
  Read r;
  int32_t len = -7, st = 0;
  if (n > 0) vrdr3_(&channel, &n, &len, &st);
  std::vector<int32_t> buf(static_cast<std::size_t>(std::max(len, 1 << 16)), 0x55555555);
  len = -7;
  if (n > 0) {
    vreadr_(&channel, &n, buf.data(), &len, &r.status);
    r.record = n;
  } else {
    vread_(&channel, &r.record, buf.data(), &len, &r.status);
  }
  if (r.status == 0) r.words.assign(buf.begin(), buf.begin() + len);
  return r;
}

inline int32_t count(int32_t channel) {
  int32_t n = -1;
  vnrec_(&channel, &n);
  return n;
}

inline int32_t size(int32_t channel) {
  int32_t n = -1;
  vsize_(&channel, &n);
  return n;
}

inline int32_t next(int32_t channel) {
  int32_t n = -1;
  vnext_(&channel, &n);
  return n;
}

// Runs `body` in a child process whose address space is limited to what
// the process holds plus `headroom` bytes.  The child's exit status (what
// body answers, or 2 when the limit could not be set); -1 when the child
// died.
template <class Body>
int under_memory_limit(rlim_t headroom, Body body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit lim{limit, limit};
    if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(2);
    ::_exit(body());
  }
  int wstatus = 0;
  if (::waitpid(child, &wstatus, 0) != child || !WIFEXITED(wstatus)) return -1;
  return WEXITSTATUS(wstatus);
}

inline bool exists(const std::string &path) {
  int32_t e = 7;
  vexist_(path.data(), &e, path.size());
  return (e & 1) != 0;
}

}  // namespace vtest
