// The coverage copy: a new coverage with every file and every table of the
// source, named after the target and, where the precisions differ, in the
// target's precision.  The directory is copied whole when precision and
// naming style agree and the source has no GRP file; otherwise class by
// class, each file of the source directory going to the routine that knows
// its class (kClasses).  Then the TIC and BND tables are built anew (other
// precision) or the fresh TIC table is erased (same precision, the copied
// one takes its place), and the tables follow (cpycov_).
//
// Safety: only regular files of the source directory are read (links and
// anything else are skipped), every file written lies in the target
// coverage directory or its tavo directory, nothing that existed in the
// target workspace is changed (the collision check comes first), and a copy
// that fails removes what it created so no half-made coverage remains.  A
// copy with files that did not go over keeps its target, names every such
// file and returns 1.
//
// State: none.  Limits: the 33 exclusion words and the 35 rows of the class
// table; an exclusion list is consulted from 3 characters on.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "coverage/covmodel.hpp"
#include "coverage/table_set.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/strings.h"
#include "qxbase/vfile.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

using namespace qxf::cov;

namespace {

constexpr std::size_t kMinExclusion = 3;     // shorter exclusion lists are not consulted
constexpr std::int32_t kTicTables = 4;       // extcov_: the TIC and BND tables
constexpr std::int32_t kTicType = 5;         // the TIC table's feature class type
constexpr std::int32_t kCurrentPrecision = 1;  // cval_ KINFO
constexpr std::int32_t kMetadataCode = 104;
constexpr std::int32_t kPartial = 1;         // files that did not go over

// What a class's row does with an entry.
enum class Action {
  kArc, kLab, kTic, kBnd, kPal, kCnt, kTxt, kTat, kPat, kAat, kNat, kRat, kSec, kTol, kPff,
  kTrn, kLnk, kAdd, kRxp, kGrp,
  kVFile,    // copied whole as a variable-record file to `code`
  kAnyFile,  // copied as a file of any kind to `code`
  kIFile,    // copied whole as a fixed-record file to `code`
  kBytes,    // copied as bytes to the same name
};

struct ClassRow {
  std::string_view cls, partner;  // the entry classes of the row
  std::string_view word;          // its exclusion word ("" none)
  Action action;
  std::int32_t code = 0;          // target file code of a file copy
  bool with_sub = false;          // the code names a subclass file
};

constexpr std::array<ClassRow, 34> kClasses{{
    {"ARC", "ARX", "ARC", Action::kArc},
    {"LAB", "", "LAB", Action::kLab},
    {"TIC", "DBLTIC", "TIC", Action::kTic},
    {"BND", "DBLBND", "BND", Action::kBnd},
    {"PAL", "PAX", "PAL", Action::kPal},
    {"CNT", "CNX", "CNT", Action::kCnt},
    {"TXT", "", "TXT", Action::kTxt},
    {"TAT", "", "TAT", Action::kTat},
    {"PAT", "", "PAT", Action::kPat},
    {"AAT", "", "AAT", Action::kAat},
    {"NAT", "", "NAT", Action::kNat},
    {"NAL", "NAX", "NAL", Action::kVFile, 79},
    {"RAT", "", "RAT", Action::kRat},
    {"SEC", "", "SEC", Action::kSec},
    {"MSK", "", "MSK", Action::kVFile, 21},
    {"TOL", "PAR", "TOL", Action::kTol},
    {"PFF", "PFX", "PFF", Action::kPff},
    {"TRN", "", "TRN", Action::kTrn},
    {"PRJ", "", "PRJ", Action::kAnyFile, 28},
    {"LOG", "", "LOG", Action::kAnyFile, 31},
    {"LNK", "", "LNK", Action::kLnk},
    {"ADP", "", "ADP", Action::kVFile, 42},
    {"ADD", "", "ADD", Action::kAdd},
    {"ADI", "", "ADI", Action::kVFile, 44},
    {"XBN", "", "XBN", Action::kVFile, 46},
    {"ABN", "", "ABN", Action::kVFile, 47},
    {"PBN", "", "PBN", Action::kVFile, 48},
    {"TBN", "", "TBN", Action::kVFile, 49, true},
    {"RBN", "", "RBN", Action::kVFile, 93, true},
    {"REJ", "", "REJ", Action::kIFile, 45},
    {"RXP", "", "RXP", Action::kRxp},
    {"GRP", "", "GRP", Action::kGrp},
    {"METADATA", "", "METADATA.XML", Action::kAnyFile, kMetadataCode},
    {"QXG", "", "", Action::kBytes},
}};

std::string dir_of(std::string_view cover) {
  std::array<char, kPathField> p;
  const std::int32_t code = 0;
  aname_(cover.data(), p.data(), &code, cover.size(), p.size());
  return trimmed(p.data(), p.size());
}

std::string file_of(std::string_view cover, std::int32_t code, std::string_view sub) {
  std::array<char, kPathField> p;
  if (sub.empty()) {
    aname_(cover.data(), p.data(), &code, cover.size(), p.size());
  } else {
    std::array<char, kSubField> s;
    qxb::put_field(s.data(), s.size(), sub);
    fname_(cover.data(), s.data(), p.data(), &code, cover.size(), s.size(), p.size());
  }
  return trimmed(p.data(), p.size());
}

using Pair = void (*)(const char *, const char *, int32_t *, size_t, size_t);
using SubPair = void (*)(const char *, const char *, const char *, const char *, int32_t *,
                         size_t, size_t, size_t, size_t);
using Files = void (*)(const char *, const char *, int32_t *, size_t, size_t);

std::int32_t pair(Pair r, std::string_view a, std::string_view b) {
  std::int32_t st = 0;
  r(a.data(), b.data(), &st, a.size(), b.size());
  return st;
}

std::int32_t sub_pair(SubPair r, std::string_view a, std::string_view sub, std::string_view b) {
  std::array<char, kSubField> s;
  qxb::put_field(s.data(), s.size(), sub);
  std::int32_t st = 0;
  r(a.data(), s.data(), b.data(), s.data(), &st, a.size(), s.size(), b.size(), s.size());
  return st;
}

template <class Largest>
std::int32_t with_largest(Largest r, std::string_view a, std::string_view sub,
                          std::string_view b) {
  std::array<char, kSubField> s;
  qxb::put_field(s.data(), s.size(), sub);
  std::int32_t st = 0, largest = 0;
  r(a.data(), s.data(), b.data(), s.data(), &largest, &st, a.size(), s.size(), b.size(),
    s.size());
  return st;
}

std::int32_t copy_file(Files r, const std::string &from, const std::string &to) {
  if (to.empty()) return -1;
  std::int32_t st = 0;
  r(from.data(), to.data(), &st, from.size(), to.size());
  return st;
}

// Runs the row's action for one entry (its path, class and subclass).
std::int32_t run(const ClassRow &row, const std::string &entry, std::string_view sub,
                 std::string_view from, std::string_view to) {
  switch (row.action) {
    case Action::kArc: return pair(arccpy_, from, to);
    case Action::kLab: return pair(labcpy_, from, to);
    case Action::kTic: return pair(ticcpy_, from, to);
    case Action::kBnd: return pair(boxcpy_, from, to);
    case Action::kPal: return sub.empty() ? pair(palcpy_, from, to) : sub_pair(palcpy2_, from, sub, to);
    case Action::kCnt: return pair(cntcpy_, from, to);
    case Action::kTxt: return sub_pair(anncpy_, from, sub, to);
    case Action::kTat: return sub_pair(tatcpy_, from, sub, to);
    case Action::kPat: return sub.empty() ? pair(patcpy_, from, to) : sub_pair(patcpy2_, from, sub, to);
    case Action::kAat: return pair(aatcpy_, from, to);
    case Action::kNat: {
      std::int32_t st = 0, largest = 0;
      natcpy_(from.data(), to.data(), &largest, &st, from.size(), to.size());
      return st;
    }
    case Action::kRat: return with_largest(ratcpy_, from, sub, to);
    case Action::kSec: return with_largest(seccpy_, from, sub, to);
    case Action::kTol: return pair(tolcpy_, from, to);
    case Action::kPff: return pair(pffcpy_, from, to);
    case Action::kTrn: return pair(cpytrn_, from, to);
    case Action::kLnk: return pair(lnkcpy_, from, to);
    case Action::kAdd: return pair(cpyadd_, from, to);
    case Action::kRxp: return sub_pair(rxpcpy_, from, sub, to);
    case Action::kGrp: return sub_pair(grpcpy_, from, sub, to);
    case Action::kVFile:
      return copy_file(vcopy_, entry, file_of(to, row.code, row.with_sub ? sub : ""));
    case Action::kAnyFile: return copy_file(acopy_, entry, file_of(to, row.code, ""));
    case Action::kIFile: return copy_file(icopy_, entry, file_of(to, row.code, ""));
    case Action::kBytes: {
      const std::string target =
          (std::filesystem::path(dir_of(to)) / std::filesystem::path(entry).filename()).string();
      return copy_file(mcopy_, entry, target);
    }
  }
  return 0;
}

// The regular files of a directory (links and anything else skipped),
// sorted by name; false when it cannot be read.
bool regular_files(const std::string &dir, std::vector<std::filesystem::path> &out) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return false;
  for (const auto &e : it) {
    const auto s = e.symlink_status(ec);
    if (!ec && std::filesystem::is_regular_file(s)) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return true;
}

// The class-by-class copy.  Status 0, 1 when a file failed (each named),
// -1 the source directory cannot be read.
std::int32_t move_classes(std::string_view from, std::string_view to, std::string_view exclude) {
  const std::string src = dir_of(from);
  const bool consult = exclude.size() >= kMinExclusion;
  const bool style83 = qxb::is_true(is83workspace_(src.data(), src.size()));
  std::vector<std::filesystem::path> files;
  if (!regular_files(src, files)) return -1;
  std::int32_t result = 0;
  for (const auto &f : files) {
    const std::string name = qxb::upper_copy(f.filename().string());
    const FileClass fc = file_class(name, style83);
    for (const ClassRow &row : kClasses) {
      if (fc.cls != row.cls && (row.partner.empty() || fc.cls != row.partner)) continue;
      if (consult && !row.word.empty() && exclude.find(row.word) != std::string_view::npos)
        break;
      if (run(row, f.string(), fc.sub, from, to) != 0) {
        say("CMOVEC", "Error in copying \"%1%\" file.", {fc.cls}, nonftl_);
        result = kPartial;
      }
      break;
    }
  }
  return result;
}

// The whole directory: its regular files copied as bytes.  Status 0, 1 when
// a file failed (named), -1 the source cannot be read.
std::int32_t copy_directory(std::string_view from, std::string_view to) {
  std::vector<std::filesystem::path> files;
  if (!regular_files(dir_of(from), files)) return -1;
  const std::filesystem::path target(dir_of(to));
  std::int32_t result = 0;
  for (const auto &f : files)
    if (copy_file(mcopy_, f.string(), (target / f.filename()).string()) != 0) {
      const std::string name = f.filename().string();
      say("CCOPY", "Error in copying \"%1%\" file.", {name}, nonftl_);
      result = kPartial;
    }
  return result;
}

// Tables of the target coverage that the copy added: every table of its
// table set (the collision check found none before the copy).
void remove_target(std::string_view to) {
  const Place p = place_of(to);
  std::vector<Listed> tables;
  if (list_tables(p, kTableSetCapacity, tables))
    for (const Listed &t : tables) erase_table(t.name, p);
  const std::string dir = dir_of(to);
  std::int32_t st = 0;
  ddelet_(dir.data(), &st, dir.size());
}

std::int32_t collisions(std::string_view from, std::string_view to) {
  const Place src = place_of(from), dst = place_of(to);
  std::vector<Listed> tables;
  if (!list_tables(src, kTableSetCapacity, tables)) return 0;
  std::int32_t st = 0;
  for (const Listed &t : tables) {
    const std::string twin = twin_name(t.name, dst.name);
    if (table_exists(twin, dst)) {
      say("COPYCHK", "%1% already exists in the output workspace.", {twin}, inform_);
      st = -1;
    }
  }
  return st;
}

// The whole coverage copy; `exclude` null: the plain copy (whole directory
// when it can).
std::int32_t copy_coverage(std::string_view from, std::string_view to,
                           const std::string_view *exclude) {
  std::int32_t prec = 0;
  ctype_(from.data(), &prec, from.size());
  if (prec == 0) return -1;
  if (collisions(from, to) != 0) return -1;
  const std::string sdir = dir_of(from), tdir = dir_of(to);
  const bool style_from = qxb::is_true(is83workspace_(sdir.data(), sdir.size()));
  const bool style_to = qxb::is_true(is83workspace_(tdir.data(), tdir.size()));
  std::int32_t groups = 0;
  const std::string all = "*";
  grpexi_(from.data(), all.data(), &groups, from.size(), all.size());
  std::int32_t st = 0;
  const bool existed = dexist_(tdir.data(), tdir.size()) == 0;
  // From here on a failure removes what the copy created, a fatal one too.
  const bool same = prec == cval_(&kCurrentPrecision);
  std::int32_t files = 0;
  try {
    ccreat_(to.data(), &st, to.size());
    if (st != 0) {
      // A creation that failed half way leaves its directory: it goes.
      if (!existed && dexist_(tdir.data(), tdir.size()) == 0) remove_target(to);
      return st;
    }
    if (exclude == nullptr && same && style_from == style_to && !qxb::is_true(groups))
      files = copy_directory(from, to);
    else
      files = move_classes(from, to, exclude == nullptr ? std::string_view(" ") : *exclude);
    if (files < 0) {
      remove_target(to);
      return files;
    }
    if (!same) {
      extcov_(to.data(), &kTicTables, &st, to.size());
    } else {
      const std::string blank = " ";
      const std::int32_t keep = 0;
      tavdat_(to.data(), &kTicType, blank.data(), &keep, &st, to.size(), blank.size());
    }
    if (st != 0) {
      remove_target(to);
      return st;
    }
    cpycov_(from.data(), to.data(), &st, from.size(), to.size());
    if (st != 0) {
      say("CCOPY", "** Unable to copy attribute files **", {}, nonftl_);
      remove_target(to);
      return -1;
    }
  } catch (const qxb::Fatal &) {
    try {
      if (!existed) remove_target(to);
    } catch (const qxb::Fatal &) {
    }
    throw;
  }
  return files;
}

}  // namespace

void ccopy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    *status = -1;
    *status = copy_coverage(trimmed(from, from_len), trimmed(to, to_len), nullptr);
  });
}

void ccopyex_(const char *from, const char *to, const char *exclude, int32_t *status,
              size_t from_len, size_t to_len, size_t exclude_len) {
  qxf::entry([&] {
    *status = -1;
    const std::string_view ex(exclude, exclude_len);
    *status = copy_coverage(trimmed(from, from_len), trimmed(to, to_len), &ex);
  });
}

void cmovec_(const char *from, const char *to, const char *exclude, int32_t *status,
             size_t from_len, size_t to_len, size_t exclude_len) {
  qxf::entry([&] {
    *status = -1;
    *status = move_classes(trimmed(from, from_len), trimmed(to, to_len),
                           std::string_view(exclude, exclude_len));
  });
}

void copychk_(const char *from, const char *to, int32_t *status, size_t from_len,
              size_t to_len) {
  qxf::entry([&] {
    *status = -1;
    *status = collisions(trimmed(from, from_len), trimmed(to, to_len));
  });
}

void cpyxml_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    *status = -1;
    const std::string f = trimmed(from, from_len), t = trimmed(to, to_len);
    std::int32_t prec = 0;
    ctype_(f.data(), &prec, f.size());
    if (prec == 0) return;
    const std::string a = file_of(f, kMetadataCode, ""), b = file_of(t, kMetadataCode, "");
    if (aexist_(a.data(), a.size()) == 0 && aexist_(b.data(), b.size()) != 0) {  // 0: exists
      std::int32_t st = 0;
      acopy_(a.data(), b.data(), &st, a.size(), b.size());
    }
    std::int32_t st = 0;
    cpyxmltab_(f.data(), t.data(), &st, f.size(), t.size());
    *status = 0;
  });
}

int32_t ccopyC(const char *from, const char *to) {
  const qxf::twin::Text f(from), t(to);
  int32_t st = 0;
  ccopy_(f.data, t.data, &st, f.size, t.size);
  return st;
}

int32_t cmovecC(const char *from, const char *to, const char *exclude) {
  const qxf::twin::Text f(from), t(to), x(exclude);
  int32_t st = 0;
  cmovec_(f.data, t.data, x.data, &st, f.size, t.size, x.size);
  return st;
}
