// Directory listings and the directory scan: the tables of one owner
// prefix in a tavo directory, read from the owner's directory file record
// by record.  dirlst_ returns the matching ordinary tables into the
// caller's arrays, dirmat_ writes a formatted listing of every entry in use
// to paged output, and the scan collects the matching names once and hands
// them out one at a time.
//
// State: the directory scan, one per process (count, position, 1000 names
// with their external flags); replaced by tavscn_o_, emptied by tavscn_c_.
// The directory file is held open only within one call.  Fixed limits: 1000
// names in the scan (the table list of the relational interface never needs
// more); table names of 32 characters.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/dialogue.h"
#include "qxbase/field.hpp"
#include "qxbase/strings.h"
#include "qxfeat/tablecmds.h"
#include "tablecmds/itemrecs.hpp"
#include "tabledb/channels.hpp"
#include "tabledb/storage_routines.hpp"

using qxf::tav::DirRec;

namespace {

constexpr std::size_t kTableName = qxf::tav::kTableNameLen;    // names compared in 32
constexpr int kScanNames = 1000;                               // names the scan keeps
constexpr std::int16_t kOrdinaryTable = 0;                     // table type word of a data table
constexpr std::string_view kTypeCodes = "DFPGRPSPIF      AF";  // two characters per type word 0..8
constexpr std::int16_t kLastTypeWord = 8;
constexpr int kStorageManagerEntry = 8;  // "AF": entry 9 from 1
constexpr std::string_view kKinds = "DATSRC";
constexpr std::string_view kListHeader =
    " TYPE NAME                            INTERNAL NAME    NO. RECS LENGTH EXTERNL";
constexpr std::size_t kRuleLen = 78;

// The directory file of an owner, open for one call.
class DirectoryFile {
 public:
  DirectoryFile(const char *dir, const char *owner, std::size_t dir_len, std::size_t owner_len) {
    std::array<char, qxf::tav::kPathLen> path;
    tavbd0_(dir, owner, path.data(), dir_len, owner_len, path.size());
    const std::int32_t access = 1;
    std::int32_t status = 0;
    tavod0_(path.data(), &access, unit_.out(), &status, path.size());
    if (status != 0) unit_.release();
    ok_ = status == 0 && unit_.is_open();
  }
  bool ok() const { return ok_; }
  // Record n, or false at the end of the file or on a failed read.
  bool read(std::int32_t n, DirRec &rec) const {
    std::int32_t status = 0;
    const std::int32_t unit = unit_.get();
    irddir_(&unit, &rec, &qxf::tav::kDirRecLen, &n, &status);
    return status == 0;
  }

 private:
  qxf::tav::Unit unit_;
  bool ok_ = false;
};

// A table-name pattern, compared upper-cased in 32 characters.
class Pattern {
 public:
  Pattern(const char *text, std::size_t len, bool blank_is_all, bool star_is_all) {
    std::string p = qxb::upper_copy(qxb::trim_field(text, std::min(len, kTableName)));
    blank_ = p.empty();
    all_ = (blank_ && blank_is_all) || (star_is_all && p == "*");
    wildcard_ = p.find('*') != std::string::npos;
    text_ = p;
  }
  bool matches(std::string_view name) const {
    if (all_) return true;
    if (blank_) return false;
    if (!wildcard_) return name == text_;
    std::int32_t flag = 1;
    chrmwd_(text_.data(), name.data(), &flag, text_.size(), name.size());
    return flag == 0;
  }

 private:
  std::string text_;
  bool blank_ = false;
  bool all_ = false;
  bool wildcard_ = false;
};

bool listed(const DirRec &rec) {
  return !rec.is_free() && rec.file_kind == kOrdinaryTable;
}

// ---- the directory scan ---------------------------------------------------------------

struct Scan {
  std::int32_t count = 0;
  std::int32_t position = 0;
  std::array<std::int32_t, kScanNames> external{};
  std::array<std::array<char, kTableName>, kScanNames> names{};
};

Scan &scan() {
  static Scan s;
  return s;
}

// ---- dirmat_ ---------------------------------------------------------------------------

using qxf::cmds::put_column;
using qxf::cmds::put_number;

std::string listing_line(const DirRec &rec, bool style83) {
  std::string line(76, ' ');
  std::string_view code = "  ";
  std::string_view kind = kKinds.substr(0, 3);
  const std::int16_t w = rec.file_kind;
  if (rec.is_marked()) {
    code = kTypeCodes.substr(kStorageManagerEntry * 2, 2);
  } else if (w >= 0 && w <= kLastTypeWord) {
    code = kTypeCodes.substr(static_cast<std::size_t>(w) * 2, 2);
    if (w >= 1 && w <= 4) kind = kKinds.substr(3, 3);
  }
  put_column(line, 3, 2, code);
  put_column(line, 7, kTableName, std::string_view(rec.name, sizeof rec.name));
  const std::size_t kept = style83 ? 7 : 6;
  put_column(line, 41, kept, std::string_view(rec.internal_name, kept));
  put_column(line, 41 + kept, 3, kind);
  put_number(line, 56, 7, rec.record_count);
  put_number(line, 67, 4, rec.record_len);
  put_column(line, 75, 2, rec.is_external() ? "XX" : "");
  return line;
}

bool write_line(std::string_view line) {
  std::int32_t stop = 0;
  p23wrt_(line.data(), &stop, line.size());
  return !qxb::is_true(stop);
}

}  // namespace

void dirlst_(const char *pattern, const char *tavo_dir, const char *owner, const int32_t *maximum,
             char *names, int32_t *flags, int32_t *count, int32_t *status, size_t pattern_len,
             size_t tavo_dir_len, size_t owner_len, size_t names_len) {
  qxf::entry([&] {
    *count = 0;
    const DirectoryFile file(tavo_dir, owner, tavo_dir_len, owner_len);
    if (!file.ok()) {
      *status = -1;
      return;
    }
    *status = 0;
    const Pattern match(pattern, pattern_len, false, false);
    DirRec rec;
    for (std::int32_t n = 1; *count < *maximum && file.read(n, rec); ++n) {
      if (!listed(rec) || !match.matches(rec.table_name())) continue;
      const std::size_t at = static_cast<std::size_t>(*count);
      qxb::put_field(names + at * names_len, names_len, rec.table_name());
      flags[at] = rec.is_external() ? -1 : 0;
      ++*count;
    }
  });
}

void dirmat_(const char *pattern, const char *tavo_dir, const char *owner, int32_t *status,
             size_t pattern_len, size_t tavo_dir_len, size_t owner_len) {
  qxf::entry([&] {
    const DirectoryFile file(tavo_dir, owner, tavo_dir_len, owner_len);
    if (!file.ok()) {
      *status = -1;
      return;
    }
    *status = 0;
    std::int32_t style = 0;
    tavo83_(owner, tavo_dir, &style, owner_len, tavo_dir_len);
    const Pattern match(pattern, pattern_len, true, false);
    if (!write_line(kListHeader) || !write_line(std::string(kRuleLen, '-'))) return;
    DirRec rec;
    for (std::int32_t n = 1; file.read(n, rec); ++n) {
      if (rec.is_free() || !match.matches(rec.table_name())) continue;
      if (!write_line(listing_line(rec, qxb::is_true(style)))) return;
    }
  });
}

void tavscn_o_(const char *tavo_dir, const char *owner, const char *pattern, int32_t *count,
               int32_t *status, size_t tavo_dir_len, size_t owner_len, size_t pattern_len) {
  qxf::entry([&] {
    Scan &s = scan();
    s.count = 0;
    s.position = 0;
    *count = 0;
    const DirectoryFile file(tavo_dir, owner, tavo_dir_len, owner_len);
    if (!file.ok()) {
      *status = -1;
      return;
    }
    const Pattern match(pattern, pattern_len, true, true);
    DirRec rec;
    for (std::int32_t n = 1; file.read(n, rec); ++n) {
      if (!listed(rec) || !match.matches(rec.table_name())) continue;
      if (s.count >= kScanNames) continue;
      const auto at = static_cast<std::size_t>(s.count);
      qxb::put_field(s.names[at].data(), kTableName, rec.table_name());
      s.external[at] = rec.is_external() ? -1 : 0;
      ++s.count;
    }
    *count = s.count;
    *status = 0;
  });
}

void tavscn_n_(char *name, int32_t *flag, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    Scan &s = scan();
    if (s.count < 1 || s.count > kScanNames || s.position >= s.count) {
      qxb::blank_field(name, name_len);
      *flag = 0;
      *status = -1;
      return;
    }
    const auto at = static_cast<std::size_t>(s.position++);
    qxb::put_field(name, name_len, qxb::trim_field(s.names[at].data(), kTableName));
    *flag = s.external[at];
    *status = 0;
  });
}

void tavscn_c_(int32_t *status) {
  qxf::entry([&] {
    scan().count = 0;
    scan().position = 0;
    *status = 0;
  });
}

// By hand: the count goes through a pointer that may be null.
int32_t tavscn_oC(const char *tavo_dir, const char *owner, const char *pattern, int32_t *count) {
  return qxf::entry(int32_t{-1}, [&] {
    const qxf::twin::Text d(tavo_dir), o(owner), p(pattern);
    int32_t n = 0, status = 0;
    tavscn_o_(d.data, o.data, p.data, &n, &status, d.size, o.size, p.size);
    if (count != nullptr) *count = n;
    return status;
  });
}

// By hand: the flag goes through a pointer that may be null, as 1 or 0.
int32_t tavscn_nC(char *name, int32_t *flag) {
  return qxf::entry(int32_t{-1}, [&] {
    qxf::twin::OutText<kTableName> field;
    int32_t f = 0, status = 0;
    tavscn_n_(field.data(), &f, &status, field.size());
    field.copy_to(name);
    if (flag != nullptr) *flag = qxb::is_true(f) ? 1 : 0;
    return status;
  });
}

int32_t tavscn_cC(void) {
  return qxf::twin::result(-1, &tavscn_c_, qxf::twin::out);
}
