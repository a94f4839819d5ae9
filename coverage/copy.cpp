// The coverage copy: a new coverage with every file and every table of the
// source, named after the target and, where the precisions differ, in the
// target's precision.  The directory is copied whole when precision and
// naming style agree and the source has no GRP file; otherwise class by
// class, each file of the source directory going to the routine that knows
// its class (kClasses).  Then the TIC and BND tables are built anew (other
// precision) or the fresh TIC table is erased (same precision, the copied
// one takes its place), and the tables follow (cpycov_).
//
// Publishing whole: the copy is built as a coverage of its own under a work
// name in the target's workspace ("_COPY" and four digits, a name no
// coverage or table of the workspace has), its files in the work directory
// and its tables named after the work coverage.  Only when all of it is
// there does it take the target's name, in an order that never shows a
// coverage with part of its files or tables: each table gets its
// identifier items, then its data path in the target directory (which does
// not exist yet), then the target's name (one directory-record write each);
// the GRP files are re-pointed; the work directory is renamed to the target
// directory last, and with that one rename the coverage exists (its TIC
// file is there) with every file and table.  A kill before that rename
// leaves no coverage under the target's name: tables already renamed name
// a directory that is not there, so their opens fail (-4) unless they are
// internal tables, which are whole; the work coverage stays behind under
// its work name.
//
// Safety: only regular files of the source directory are read (links and
// anything else are skipped), every file written lies in the work coverage
// directory or its tavo directory, nothing that existed in the target
// workspace is changed (the collision check comes first), and a copy that
// fails removes what it created so no half-made coverage remains.  A copy
// with files that did not go over keeps its target, names every such file
// and returns 1.  Every file step goes through the base layer.
//
// State: none.  Limits: the 33 exclusion words and the 35 rows of the class
// table; an exclusion list is consulted from 3 characters on; 10,000 work
// names.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "coverage/covmodel.hpp"
#include "coverage/create.hpp"
#include "coverage/table_set.hpp"
#include "frame/entry.hpp"
#include "featurefiles/grp.hpp"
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
#include "tabledb/override.hpp"

using namespace qxf::cov;

namespace {

constexpr std::size_t kMinExclusion = 3;     // shorter exclusion lists are not consulted
constexpr std::int32_t kTicTables = 4;       // extcov_: the TIC and BND tables
constexpr std::int32_t kTicType = 5;         // the TIC table's feature class type
constexpr std::int32_t kCurrentPrecision = 1;  // cval_ KINFO
constexpr std::int32_t kMetadataCode = 104;
constexpr std::int32_t kPartial = 1;         // files that did not go over
constexpr int kWorkNames = 10000;            // work names "_COPY0000".."_COPY9999"
constexpr std::size_t kEntryField = 255;     // a directory entry's name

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

std::string joined(std::string_view dir, std::string_view name) {
  std::array<char, kPathField> p;
  ejoin_(dir.data(), name.data(), p.data(), dir.size(), name.size(), p.size());
  return trimmed(p.data(), p.size());
}

std::string parent_of(std::string_view path) {
  std::array<char, kPathField> p;
  edir_(path.data(), p.data(), path.size(), p.size());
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

std::string name_of(std::string_view path) {
  std::array<char, kPathField> p;
  efile_(path.data(), p.data(), path.size(), p.size());
  return trimmed(p.data(), p.size());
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
    case Action::kBytes: return copy_file(mcopy_, entry, joined(dir_of(to), name_of(entry)));
  }
  return 0;
}

// The regular files of a directory by their names on disk (links and
// anything else skipped), in the base layer's listing order; false when
// it cannot be read.
bool regular_files(const std::string &dir, std::vector<std::string> &out) {
  std::int32_t handle = 0, st = 0;
  dopen_(dir.data(), &handle, &st, dir.size());
  if (st != 0) return false;
  std::array<char, kEntryField> name;
  for (;;) {
    dentfil_(&handle, name.data(), &st, name.size());
    if (st == -1) break;
    if (st == 0) out.push_back(trimmed(name.data(), name.size()));
    else if (st != -2) break;  // -2: a name too long for the field, passed over
  }
  dclose_(&handle);
  return true;
}

// The class-by-class copy.  Status 0, 1 when a file failed (each named),
// -1 the source directory cannot be read.
std::int32_t move_classes(std::string_view from, std::string_view to, std::string_view exclude) {
  const std::string src = dir_of(from);
  const bool consult = exclude.size() >= kMinExclusion;
  const bool style83 = qxb::is_true(is83workspace_(src.data(), src.size()));
  std::vector<std::string> files;
  if (!regular_files(src, files)) return -1;
  std::int32_t result = 0;
  for (const std::string &f : files) {
    const std::string name = qxb::upper_copy(f);
    const FileClass fc = file_class(name, style83);
    for (const ClassRow &row : kClasses) {
      if (fc.cls != row.cls && (row.partner.empty() || fc.cls != row.partner)) continue;
      if (consult && !row.word.empty() && exclude.find(row.word) != std::string_view::npos)
        break;
      if (run(row, joined(src, f), fc.sub, from, to) != 0) {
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
  const std::string src = dir_of(from);
  std::vector<std::string> files;
  if (!regular_files(src, files)) return -1;
  const std::string target = dir_of(to);
  std::int32_t result = 0;
  for (const std::string &f : files)
    if (copy_file(mcopy_, joined(src, f), joined(target, f)) != 0) {
      say("CCOPY", "Error in copying \"%1%\" file.", {f}, nonftl_);
      result = kPartial;
    }
  return result;
}

// Removes the work coverage of a copy that did not finish: every table of
// its table set and its directory (the work name was free before).
void remove_work(std::string_view work) {
  const Place p = place_of(work);
  std::vector<Listed> tables;
  qxf::tav::overriding([&] {
    if (list_tables(p, kTableSetCapacity, tables))
      for (const Listed &t : tables) erase_table(t.name, p);
  });
  const std::string dir = dir_of(work);
  std::int32_t st = 0;
  ddelet_(dir.data(), &st, dir.size());
}

// The path of a free work coverage beside the target: a name whose
// directory is not there and that no table of the workspace is named
// after; "" when none is left or the directory file cannot be read.
std::string work_cover(const std::string &target_dir) {
  const std::string ws = parent_of(target_dir);
  for (int k = 0; k < kWorkNames; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "_COPY%04d", k);
    const std::string path = joined(ws, name);
    if (dexist_(path.data(), path.size()) != 1 || aexist_(path.data(), path.size()) != 1)
      continue;
    std::vector<Listed> tables;
    if (!list_tables(place_of(path), kTableSetCapacity, tables)) return {};
    if (tables.empty()) return path;
  }
  return {};
}

// A table of the work coverage on its way to the target's name.
struct Moving {
  std::string work_name, name;  // its name now and under the target
  bool external;
};

// Gives the coverage built under the work name the target's name; see the
// opening comment for the order.  0, or -1 after a failure (reported),
// with no table left under a name of the target: the caller removes the
// work coverage.
std::int32_t take_name(std::string_view work, std::string_view to) {
  const Place w = place_of(work), t = place_of(to);
  std::vector<Listed> tables;
  if (!list_tables(w, kTableSetCapacity, tables)) return -1;
  std::vector<Moving> moving;
  for (const Listed &one : tables)
    moving.push_back({one.name, twin_name(one.name, t.name), one.external});
  // Identifier items: a conflict refuses before anything shows.
  for (const Moving &m : moving) {
    TableChannel ch;
    std::int32_t st = 0;
    ch.channel = open_table(m.work_name, w, kReadWrite, &st);
    if (ch.channel != 0)
      cnitem_(&ch.channel, work.data(), to.data(), &st, work.size(), to.size());
    if (ch.channel == 0 || st != 0 || still_named_after(ch.channel, w.name)) {
      say("CCOPY", " Item %1% or %2% already exists in %3%",
          {identifier(t.name, 1), identifier(t.name, 2), m.name}, nonftl_);
      return -1;
    }
  }
  const std::string wdir = dir_of(work), tdir = dir_of(to);
  std::int32_t groups = 0;
  const std::string all = "*";
  grpexi_(work.data(), all.data(), &groups, work.size(), all.size());
  if (qxb::is_true(groups) && qxf::ff::grp::repoint_at(work, work, to) != 0) return -1;
  return qxf::tav::overriding([&]() -> std::int32_t {
    // External tables name their files in the target directory.
    for (const Moving &m : moving) {
      if (!m.external) continue;
      const std::string path = relocated(located(m.work_name, w), to);
      if (path.empty() || point_at(m.work_name, path, w) != 0) return -1;
    }
    // The names, each one directory-record write; then the directory.
    std::size_t named = 0;
    std::int32_t st = 0;
    for (; named < moving.size(); ++named)
      if (rename_table(moving[named].work_name, moving[named].name, w) != 0) break;
    if (named == moving.size()) drenam_(wdir.data(), tdir.data(), &st, wdir.size(), tdir.size());
    if (named == moving.size() && st == 0) return 0;
    for (std::size_t k = 0; k < named; ++k) erase_table(moving[k].name, t);
    return -1;
  });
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
  std::int32_t st = creation_checks(to);
  if (st != 0) return st;
  if (!directory_free(tdir)) return -1;
  const std::string work = work_cover(tdir);
  if (work.empty()) return -1;
  // From here on a failure removes the work coverage, a fatal one too.
  const bool same = prec == cval_(&kCurrentPrecision);
  std::int32_t files = 0;
  try {
    ccreat_(work.data(), &st, work.size());
    if (st != 0) {
      // A creation that failed half way leaves its directory: it goes.
      if (dexist_(work.data(), work.size()) == 0) remove_work(work);
      return st;
    }
    if (exclude == nullptr && same && style_from == style_to && !qxb::is_true(groups))
      files = copy_directory(from, work);
    else
      files = move_classes(from, work, exclude == nullptr ? std::string_view(" ") : *exclude);
    if (files < 0) {
      remove_work(work);
      return files;
    }
    if (!same) {
      extcov_(work.data(), &kTicTables, &st, work.size());
    } else {
      const std::string blank = " ";
      const std::int32_t keep = 0;
      tavdat_(work.data(), &kTicType, blank.data(), &keep, &st, work.size(), blank.size());
    }
    if (st != 0) {
      remove_work(work);
      return st;
    }
    cpycov_(from.data(), work.data(), &st, from.size(), work.size());
    if (st == 0) st = take_name(work, to);
    if (st != 0) {
      say("CCOPY", "** Unable to copy attribute files **", {}, nonftl_);
      remove_work(work);
      return -1;
    }
  } catch (const qxb::Fatal &) {
    try {
      remove_work(work);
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
