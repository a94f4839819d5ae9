// Copying a coverage's tables: after a coverage's files went over, every
// table of its table set gets a twin named after the target coverage in
// the target's tavo directory, with the source's items, its records (an
// internal table) or its data path relocated into the target coverage (an
// external one), its identifier items named after the target, and its item
// index files, history archive and XML companion.  Also the two companion
// tables that a class-by-class copy meets as coverage files (ADD, TRN) and
// the XML companions alone.
//
// The coverage copy goes on past failures and keeps the code of the last
// one; the copy of another kind of data set stops at the first and erases
// the twin of the failing table.  A twin whose name a table has already is
// skipped in silence (the class copy made it); a twin that did not go over
// is never reported as copied.  Every twin is built under a work name and
// takes its own name last (work_name, publish).  The data
// path of an external twin is the file name of the source's path in the
// target coverage directory, so nothing here reads, writes or deletes a
// file at a path read from a table: the twin names a file of the target.
//
// State: none.  Limits: the table set is listed with a capacity of 1000
// (100 for the data-set copy), as the callers of the listing agree.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"
#include "coverage/table_set.hpp"
#include "tabledb/override.hpp"
#include "tabledb/records.hpp"

namespace {

constexpr std::int32_t kCoverCapacity = qxf::cov::kTableSetCapacity;
constexpr std::int32_t kGridCapacity = 100;    // tables listed for a data-set copy
constexpr std::int32_t kTrnKind = 10;      // tavnam_: the ".trn" companion
constexpr std::int32_t kAddKind = 11;      // tavnam_: the ".add" companion
constexpr std::int32_t kAddFileCode = 43;  // the coverage's ADD file
constexpr std::int32_t kGridFailed = -99;

// cpycov_ statuses.
constexpr std::int32_t kNoDirectory = -1;
constexpr std::int32_t kItemConflict = -2;
constexpr std::int32_t kNoHistory = -3;
constexpr std::int32_t kNotCopied = -4;

using namespace qxf::cov;
using Table = TableChannel;

std::int32_t define_table(std::string_view name, const Place &p, std::int32_t templ) {
  std::int32_t ch = 0, st = 0;
  tavdef_(name.data(), p.dir.data(), p.owner.data(), &templ, &ch, &st, name.size(), p.dir.size(),
          p.owner.size());
  if (st != 0 && ch > 0) tavcls_(&ch);
  return st == 0 ? ch : 0;
}

// Each twin is built under a work table name ("$$TEMP" and four digits)
// free in the target's directory and takes its own name with one
// directory-record write when it is whole, so that a copy stopped part-way
// (a kill included) never shows a twin with part of its records or items.
// The work table is the copy's own: the storage-manager marker that a
// definition in mode 2 gives it does not refuse its rename or erasure.
std::string work_name(const Place &p) {
  std::array<char, kNameField> n;
  tavtmp_(p.dir.data(), p.owner.data(), n.data(), p.dir.size(), p.owner.size(), n.size());
  return trimmed(n.data(), n.size());
}

bool publish(std::string_view work, std::string_view name, const Place &p) {
  return qxf::tav::overriding([&] { return rename_table(work, name, p); }) == 0;
}

void erase_twin(std::string_view name, const Place &p) {
  qxf::tav::overriding([&] { return erase_table(name, p); });
}

// Defines the twin of the open source table under a work name; the
// channel, or 0 (with `work` empty when no work name was free).
std::int32_t define_work_twin(const Place &to, std::int32_t src, std::string &work) {
  work = work_name(to);
  return work.empty() ? 0 : define_table(work, to, src);
}

// Makes the twin external on the source's data file name in the target
// coverage.  Status 0, else non-zero.
std::int32_t relocate(std::int32_t twin, std::string_view table, const Place &from,
                      std::string_view to_cover) {
  const std::string path = located(table, from);
  if (path.empty()) return -1;
  const std::string target = relocated(path, to_cover);
  if (target.empty()) return -1;
  std::int32_t st = 0;
  tavxtn_(&twin, target.data(), &st, target.size());
  return st;
}

bool is_subclass_table(std::string_view cover, std::string_view table) {
  return subclass_type(cover, table) != 0;
}

constexpr std::int32_t kItemsUnitFact = 3;  // tavinf_: the items unit
constexpr std::int32_t kItemCountFact = 4;  // tavinf_: the item count

// Whether the twin's items are the source's (name, type, width, start):
// a definition whose item writes failed shows here.
bool same_items(std::int32_t src, std::int32_t twin) {
  const std::int32_t n = tavinf_(&src, &kItemCountFact);
  if (tavinf_(&twin, &kItemCountFact) != n) return false;
  const std::int32_t su = tavinf_(&src, &kItemsUnitFact), tu = tavinf_(&twin, &kItemsUnitFact);
  for (std::int32_t k = 1; k <= n; ++k) {
    qxf::tav::ItmRec a{}, b{};
    std::int32_t sa = 0, sb = 0;
    irditm_(&su, &a, &qxf::tav::kItmRecLen, &k, &sa);
    irditm_(&tu, &b, &qxf::tav::kItmRecLen, &k, &sb);
    if (sa != 0 || sb != 0 || a.item_name() != b.item_name() || a.type != b.type ||
        a.width != b.width || a.start != b.start)
      return false;
  }
  return true;
}

// The item indexes, history archive and XML companion of the source onto
// its twin reopened read-only.  Status 0, kNotCopied (the twin does not
// reopen) or kNoHistory.
std::int32_t companions(std::int32_t src, std::string_view twin, const Place &to,
                        std::string_view table) {
  Table copy;
  copy.channel = open_table(twin, to, kReadOnly);
  if (copy.channel == 0) {
    say("CPYCOV", "Unable to reopen copy of TAVO file %1%.", {table}, nonftl_);
    return kNotCopied;
  }
  std::int32_t st = 0, result = 0;
  tavxcp_(&src, &copy.channel, &st);
  tavhcp_(&src, &copy.channel, &st);
  if (st != 0) {
    say("CPYCOV", "Unable to copy VarDOMEX history for %1% ", {table}, nonftl_);
    result = kNoHistory;
  }
  tavxml_cpy_(&src, &copy.channel, &st);
  return result;
}

// One table of a coverage copy.  Returns 0 or the failure's code.
std::int32_t copy_one(const Listed &t, const Place &from, const Place &to,
                      std::string_view from_arg, std::string_view to_arg,
                      const std::array<std::string, 2> &ids) {
  Table src, twin;
  src.channel = open_table(t.name, from, kReadOnly);
  if (src.channel == 0) {
    // The table did not go over: the copy is not reported whole.
    say("CPYCOV", "Unable to Access %1% from %2%", {t.name, from_arg}, nonftl_);
    return kNotCopied;
  }
  const std::string name = twin_name(t.name, to.name);
  if (table_exists(name, to)) return 0;  // made by the class copy
  std::string work;
  twin.channel = define_work_twin(to, src.channel, work);
  if (twin.channel == 0) {
    say("CPYCOV", "Unable to Access %1% from %2%", {t.name, from_arg}, nonftl_);
    return kNotCopied;
  }
  bool subclass_twin = false;
  std::int32_t st = 0;
  if (!same_items(src.channel, twin.channel)) {
    st = -1;
  } else if (t.external) {
    st = relocate(twin.channel, t.name, from, to_arg);
    subclass_twin = st == 0 && is_subclass_table(to_arg, name);
  } else {
    tavcpy_(&src.channel, &twin.channel, &st);
  }
  if (st != 0) {
    twin.close();
    erase_twin(work, to);
    say("CPYCOV", "Unable to Access %1% from %2%", {t.name, from_arg}, nonftl_);
    return kNotCopied;
  }
  std::int32_t result = 0;
  if (!subclass_twin && from.name != to.name) {
    cnitem_(&twin.channel, from_arg.data(), to_arg.data(), &st, from_arg.size(), to_arg.size());
    if (st != 0) {
      say("CPYCOV", " Item %1% or %2% already exists in %3%", {ids[0], ids[1], t.name}, nonftl_);
      result = kItemConflict;
    } else if (still_named_after(twin.channel, from.name)) {
      // An item record could not be rewritten: the twin is not a copy.
      twin.close();
      erase_twin(work, to);
      say("CPYCOV", "Unable to Access %1% from %2%", {t.name, from_arg}, nonftl_);
      return kNotCopied;
    }
  }
  twin.close();
  const std::int32_t c = companions(src.channel, work, to, t.name);
  if (c == kNotCopied || !publish(work, name, to)) {
    erase_twin(work, to);
    if (c != kNotCopied)
      say("CPYCOV", "Unable to Access %1% from %2%", {t.name, from_arg}, nonftl_);
    return kNotCopied;
  }
  return c != 0 ? c : result;
}

}  // namespace

void cpycov_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    const std::string f = trimmed(from, from_len), t = trimmed(to, to_len);
    *status = kNotCopied;  // what a fatal message inside leaves
    const Place src = place_of(f), dst = place_of(t);
    const std::array<std::string, 2> ids{identifier(dst.name, 1), identifier(dst.name, 2)};
    std::vector<Listed> tables;
    if (!list_tables(src, kCoverCapacity, tables)) {
      *status = kNoDirectory;
      return;
    }
    if (tables.empty()) {
      say("CPYCOV", "** No TAVO files associated with Coverage **", {}, inform_);
      *status = 0;
      return;
    }
    std::int32_t result = 0;
    for (const Listed &one : tables)
      if (const std::int32_t r = copy_one(one, src, dst, f, t, ids); r != 0) result = r;
    *status = result;
  });
}

namespace {

// One table of a data-set copy, all or nothing: false after a failure
// (the twin then erased).
bool copy_whole(const Listed &t, const Place &from, const Place &to, std::string_view from_arg,
                std::string_view to_arg) {
  Table src, twin;
  src.channel = open_table(t.name, from, kReadOnly);
  if (src.channel == 0) {
    say("CPYGRD", "Unable to Access %1% from %2%", {t.name, from_arg}, nonftl_);
    return false;
  }
  const std::string name = twin_name(t.name, to.name);
  if (table_exists(name, to)) return false;  // the twin's definition would fail
  std::string work;
  twin.channel = define_work_twin(to, src.channel, work);
  if (twin.channel == 0) return false;
  std::int32_t st = same_items(src.channel, twin.channel) ? 0 : -1;
  if (st == 0 && t.external) st = relocate(twin.channel, t.name, from, to_arg);
  if (st == 0) tavcpy_(&src.channel, &twin.channel, &st);
  if (st == 0) {
    twin.close();
    twin.channel = open_table(work, to, kReadOnly);
    if (twin.channel == 0) st = -1;
  }
  if (st == 0) {
    tavxcp_(&src.channel, &twin.channel, &st);
    tavxml_cpy_(&src.channel, &twin.channel, &st);
    const bool metadata = st == 0;
    twin.close();
    if (publish(work, name, to)) {
      if (!metadata) say("CPYGRD", "Unable to copy metadata files", {}, nonftl_);
      return true;
    }
  }
  twin.close();
  erase_twin(work, to);
  return false;
}

}  // namespace

void cpygrd_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    const std::string f = trimmed(from, from_len), t = trimmed(to, to_len);
    *status = kGridFailed;  // what a fatal message inside leaves
    const Place src = place_of(f), dst = place_of(t);
    std::vector<Listed> tables;
    if (!list_tables(src, kGridCapacity, tables)) {
      *status = kNoDirectory;
      return;
    }
    if (tables.empty()) say("CPYGRD", "** No TAVO files associated with Coverage **", {}, inform_);
    *status = 0;
    for (const Listed &one : tables)
      if (!copy_whole(one, src, dst, f, t)) {
        *status = kGridFailed;
        return;
      }
  });
}

namespace {

std::string companion_name(std::string_view cover_name, std::int32_t kind) {
  std::array<char, kNameField> n;
  tavnam_(cover_name.data(), &kind, n.data(), cover_name.size(), n.size());
  return trimmed(n.data(), n.size());
}

// The ADD (external on the target's ADD file) or TRN companion table.
// Status 0 or the index copy's; -1 no source; -2 no target; else the
// failing step's.
std::int32_t copy_companion(std::string_view from, std::string_view to, std::int32_t kind) {
  const Place src_at = place_of(from), dst_at = place_of(to);
  Table src, dst;
  src.channel = open_table(companion_name(src_at.name, kind), src_at, kReadOnly);
  if (src.channel == 0) return -1;
  const std::string name = companion_name(dst_at.name, kind);
  dst.channel = define_table(name, dst_at, src.channel);
  if (dst.channel == 0) return -2;
  std::int32_t st = 0;
  if (kind == kAddKind) {
    std::array<char, kPathField> file;
    aname_(to.data(), file.data(), &kAddFileCode, to.size(), file.size());
    const std::string path = trimmed(file.data(), file.size());
    tavxtn_(&dst.channel, path.data(), &st, path.size());
    if (st != 0) return st;
  }
  tavcpy_(&src.channel, &dst.channel, &st);
  if (st != 0) return st;  // the records did not all arrive
  if (kind == kAddKind) {
    std::int32_t ist = 0;
    cnitem_(&dst.channel, from.data(), to.data(), &ist, from.size(), to.size());
  }
  dst.close();
  dst.channel = open_table(name, dst_at, kReadOnly);
  if (dst.channel == 0) return -1;
  tavxcp_(&src.channel, &dst.channel, &st);
  return st;
}

}  // namespace

void cpyadd_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    *status = copy_companion(trimmed(from, from_len), trimmed(to, to_len), kAddKind);
  });
}

void cpytrn_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    *status = copy_companion(trimmed(from, from_len), trimmed(to, to_len), kTrnKind);
  });
}

void cpyxmltab_(const char *from, const char *to, int32_t *status, size_t from_len,
                size_t to_len) {
  qxf::entry([&] {
    const std::string f = trimmed(from, from_len), t = trimmed(to, to_len);
    const Place src_at = place_of(f), dst_at = place_of(t);
    std::vector<Listed> tables;
    if (!list_tables(dst_at, kCoverCapacity, tables)) {
      *status = -1;
      return;
    }
    for (const Listed &one : tables) {
      Table dst, src;
      dst.channel = open_table(one.name, dst_at, kReadOnly);
      if (dst.channel == 0) {
        say("CPYXMLTAB", "Unable to Access %1% from %2%", {one.name, t}, nonftl_);
        continue;
      }
      src.channel = open_table(twin_name(one.name, src_at.name), src_at, kReadOnly);
      if (src.channel == 0) continue;
      std::array<char, kPathField> a, b;
      tavxml_nam_(&src.channel, a.data(), a.size());
      tavxml_nam_(&dst.channel, b.data(), b.size());
      const std::string sa = trimmed(a.data(), a.size()), sb = trimmed(b.data(), b.size());
      if (sa.empty() || sb.empty()) continue;
      if (aexist_(sa.data(), sa.size()) != 0 || aexist_(sb.data(), sb.size()) == 0) continue;  // 0: exists
      std::int32_t st = 0;
      tavxml_cpy_(&src.channel, &dst.channel, &st);
    }
    *status = 0;
  });
}
