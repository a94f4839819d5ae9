// Coverage creation: a new coverage is an empty directory with a TIC table
// and the empty box as its BND file, in a workspace whose tavo directory
// holds the directory file of owner "vek"; and the standard tables of a
// coverage built after the fact.
//
// A new coverage takes the current precision (CSYS).  Its name, the last
// component of its path, is a plain name of at most 13 characters, so that
// it names a directory inside the workspace and its tables' names fit.
//
// State: none.  A failure after the coverage directory was made leaves the
// directory; the status says which step failed.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "coverage/create.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"

namespace {

constexpr std::size_t kPath = 255;
constexpr std::size_t kMaxName = 13;    // characters of a new coverage's name
constexpr int32_t kCoverDirCode = 0;    // aname_: the coverage directory
constexpr int32_t kCoverageName = 1;    // qnamok_: the rule for coverage names
constexpr int32_t kCurrentPrecision = 1;  // cval_: the current precision

void report(const char *tag, std::string_view text, std::string_view param) {
  mesrtn_(tag, std::strlen(tag));
  const int32_t flag = 0, n = -1;
  meschr_(param.data(), &flag, param.size());
  nonftl_(text.data(), &n, text.size());
}

}  // namespace

namespace qxf::cov {

std::int32_t creation_checks(std::string_view cover) {
  std::array<char, kPath> dir;
  aname_(cover.data(), dir.data(), &kCoverDirCode, cover.size(), dir.size());
  int32_t exists = 0;
  cexist_(dir.data(), &exists, dir.size());
  if (qxb::is_true(exists)) return -1;
  // The whole last component: an extension would name another directory.
  std::array<char, kPath> part;
  efile_(cover.data(), part.data(), cover.size(), part.size());
  const std::string_view name = qxb::trim_field(part.data(), part.size());
  if (name.size() > kMaxName) {
    report("CCREAT", "Coverage name %1% is too long", name);
    return -2;
  }
  if (name.empty() || !qxb::is_true(qnamok_(name.data(), &kCoverageName, name.size()))) {
    report("CCREAT", "Coverage name %1% is not a supported name", name);
    return -2;
  }
  int32_t st = 0;
  creift_(dir.data(), &st, dir.size());
  return st;
}

bool directory_free(std::string_view dir) {
  if (dexist_(dir.data(), dir.size()) != 0) return true;
  report("CRECVT", "Directory %1% already exists.", dir);
  return false;
}

}  // namespace qxf::cov

void ccreat_(const char *cover, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    std::array<char, kPath> dir;
    aname_(cover, dir.data(), &kCoverDirCode, cover_len, dir.size());
    *status = qxf::cov::creation_checks(std::string_view(cover, cover_len));
    if (*status != 0) return;
    crecvt_(dir.data(), status, dir.size());
  });
}

void crecvt_(const char *cover, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    const std::string_view c = qxb::trim_field(cover, cover_len);
    if (c.empty()) {
      mesrtn_("CRECVT", 6);
      const int32_t n = -1;
      const char text[] = "Blank coverage name";
      fatal_(text, &n, sizeof text - 1);
      return;
    }
    cbd_();
    if (!qxf::cov::directory_free(c)) {
      *status = -1;
      return;
    }
    int32_t st = 0;
    dcreat_(c.data(), &st, c.size());
    if (st != 0) {
      *status = st;
      return;
    }
    const int32_t precision = cval_(&kCurrentPrecision);
    const int32_t own = 1, none = 0;
    int32_t h = 0;
    ticcre_(&h, c.data(), &precision, &own, &none, &st, c.size());
    if (st != 0) {
      *status = st;
      return;
    }
    ticcls_(&h);
    double box[4];
    boxemp_(box);
    boxset_(c.data(), box, status, c.size());
  });
}

void extcov_(const char *cover, const int32_t *code, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    char table[32], at[32], id[16];
    int32_t st = 0;
    bldexs_(cover, cover, code, table, at, id, &st, cover_len, cover_len, sizeof table, sizeof at,
            sizeof id);
    *status = st == 0 ? 0 : -1;
  });
}

int32_t ccreatC(const char *cover) {
  return qxf::twin::result(-1, &ccreat_, cover, qxf::twin::out);
}

int32_t creiftC(const char *cover) {
  // By hand: 1 for status 0, else -1.
  return qxf::entry(int32_t{-1}, [&] {
    int32_t st = 0;
    qxf::twin::call(&creift_, cover, &st);
    return st == 0 ? 1 : -1;
  });
}

int32_t extcovC(const char *cover, int32_t code) {
  return qxf::twin::result(-1, &extcov_, cover, code, qxf::twin::out);
}
