// Renaming and deleting a coverage, and the upkeep of its table set: the
// tables follow the coverage to a new name (new table names, external
// paths pointed into the new directory, identifier items renamed), go when
// it is deleted, are pointed at the coverage's files again after a move,
// a work table is installed as the PAT or AAT, and the item indexes are
// rebuilt or brought up to date from a work copy.
//
// The coverage rename is all or nothing: every check that could refuse it
// comes before anything moves, and a failure after the directory moved is
// undone step by step in reverse (items renamed back, tables renamed back
// and re-pointed, the GRP files rewritten under the old name, the
// directory moved back), so no table is left naming a directory that is
// gone.  The table rename called on its own goes on past failures and
// names each one.
//
// The coverage delete erases the tables whose data lie in the coverage
// (keeping every data file: only the directory delete removes files, and
// it never follows a link) before the directory; a failure at any step
// leaves every table not yet erased and the directory.
//
// State: none.  Limits: the table set is listed with a capacity of 1000.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "coverage/table_set.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"

using namespace qxf::cov;

namespace {

using Table = TableChannel;

constexpr std::int32_t kCoverageName = 1;  // qnamok_: a coverage name
constexpr std::int32_t kReadWriteIndex = 3;  // tavopn_ mode of the index rebuild
constexpr std::int32_t kMessagesMode = 10;   // kltavo_: added to the mode for messages

// rntavo_ statuses.
constexpr std::int32_t kNoDirectory = -1;
constexpr std::int32_t kNameConflict = -2;
constexpr std::int32_t kItemConflict = -3;
constexpr std::int32_t kNoReopen = -4;

std::string cover_path(std::string_view cover) {
  std::array<char, kPathField> p;
  const std::int32_t code = 0;
  aname_(cover.data(), p.data(), &code, cover.size(), p.size());
  return trimmed(p.data(), p.size());
}

std::string file_part(std::string_view path) {
  std::array<char, kPathField> f;
  efile_(path.data(), f.data(), path.size(), f.size());
  return trimmed(f.data(), f.size());
}

std::string dir_part(std::string_view path) {
  std::array<char, kPathField> d;
  edir_(path.data(), d.data(), path.size(), d.size());
  return trimmed(d.data(), d.size());
}

bool file_exists(const std::string &path) {
  return !path.empty() && mexist_(path.data(), path.size()) == 0;
}

// The open message of rntavo_ by tavopn_'s status.
void say_open_failure(std::int32_t st, std::string_view name) {
  switch (st) {
    case -1: say("RNTAVO", " Data file %1% not found.", {name}, nonftl_); break;
    case -2: say("RNTAVO", " Unable to open TAVO directory file.", {}, nonftl_); break;
    case -3:
      say("RNTAVO", " Unable to open items file or data file - possible file permission problems.",
          {}, nonftl_);
      break;
    case -4:
      say("RNTAVO", " Unable to open external data file - possible file permission problems.", {},
          nonftl_);
      break;
    default: say("RNTAVO", " Error accessing %1%.", {name}, nonftl_);
  }
}

// What following a rename did to one table, for the undo.
struct Followed {
  std::string old_name, new_name;
  bool renamed = false;  // the directory entry carries the new name
  bool pointed = false;  // the external path names the new directory
  bool items = false;    // the identifier items carry the new names
  bool external = false;
  std::string old_path;  // the external data path before
};

// The tables of the old coverage follow it to the new one.  With `stop`
// the first failure ends it (the steps done are in `done` for the undo);
// without, every failure is reported and the next table taken.  Returns
// 0 or the code of the last failure.
std::int32_t follow(std::string_view old_cover, std::string_view new_cover, bool stop,
                    std::vector<Followed> &done) {
  const Place from = place_of(old_cover), to = place_of(new_cover);
  const std::string num = identifier(to.name, 1), id = identifier(to.name, 2);
  std::vector<Listed> tables;
  if (!list_tables({to.dir, to.owner, from.name}, kTableSetCapacity, tables)) return kNoDirectory;
  if (tables.empty()) {
    say("RNTAVO", "** No TAVO files associated with Coverage **", {}, inform_);
    return 0;
  }
  std::int32_t result = 0;
  for (const Listed &t : tables) {
    Followed f;
    f.old_name = t.name;
    f.new_name = twin_name(t.name, to.name);
    f.external = t.external;
    if (f.external) f.old_path = located(t.name, to);
    if (rename_table(f.old_name, f.new_name, to) != 0) {
      say("RNTAVO", " Name conflict %1%", {f.old_name}, nonftl_);
      result = kNameConflict;
      if (stop) return result;
      continue;
    }
    f.renamed = true;
    done.push_back(f);
    if (f.external) {
      const std::string path = relocated(f.old_path, new_cover);
      const std::int32_t st = path.empty() ? -1 : point_at(f.new_name, path, to);
      if (st == 0) done.back().pointed = true;
      if (st != 0 && stop) return kNoReopen;
      std::int32_t rst = 0;
      const std::int32_t type = subclass_type(new_cover, f.new_name, &rst);
      if (rst == 0 && (type == 7 || type == 8 || type == 11)) continue;
    }
    std::int32_t st = 0;
    Table ch;
    ch.channel = open_table(f.new_name, to, kReadWrite, &st);
    if (ch.channel == 0) {
      say_open_failure(st, f.new_name);
      result = kNoReopen;
      if (stop) return result;
      continue;
    }
    cnitem_(&ch.channel, old_cover.data(), new_cover.data(), &st, old_cover.size(),
            new_cover.size());
    if (st == 0) {
      // Some item records may carry the new names even when one rewrite
      // failed: the undo renames them back.
      done.back().items = true;
      if (from.name != to.name && still_named_after(ch.channel, from.name)) st = -1;
    }
    if (st != 0) {
      say("RNTAVO", " Item %1% or %2% already exists in %3%", {num, id, f.old_name}, nonftl_);
      result = kItemConflict;
      if (stop) return result;
      continue;
    }
  }
  return result;
}

// Undoes what following a rename did, in reverse; what cannot be undone
// is named.  The directory has its old name again when this runs.
void unfollow(std::string_view old_cover, std::string_view new_cover,
              const std::vector<Followed> &done) {
  const Place to = place_of(new_cover);
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    if (it->items) {
      Table ch;
      ch.channel = open_table(it->new_name, to, kReadWrite);
      std::int32_t st = -1;
      if (ch.channel != 0)
        cnitem_(&ch.channel, new_cover.data(), old_cover.data(), &st, new_cover.size(),
                old_cover.size());
      if (st != 0) say("CRENAM", "Unable to restore the items of %1%", {it->new_name}, nonftl_);
    }
    if (it->renamed && rename_table(it->new_name, it->old_name, to) != 0) {
      say("CRENAM", "Unable to restore the name of %1%", {it->old_name}, nonftl_);
      continue;
    }
    if (it->pointed && point_at(it->old_name, it->old_path, to) != 0)
      say("CRENAM", "Unable to restore the data path of %1%", {it->old_name}, nonftl_);
  }
}

void rewrite_groups(std::string_view from, std::string_view to) {
  std::array<char, kSubField> all;
  qxb::put_field(all.data(), all.size(), "*");
  std::int32_t st = 0;
  grprnm_(from.data(), all.data(), to.data(), all.data(), &st, from.size(), all.size(), to.size(),
          all.size());
}

}  // namespace

void rntavo_(const char *old_cover, const char *new_cover, int32_t *status, size_t old_len,
             size_t new_len) {
  qxf::entry([&] {
    *status = kNoReopen;  // what a fatal message inside leaves
    std::vector<Followed> done;
    *status = follow(trimmed(old_cover, old_len), trimmed(new_cover, new_len), false, done);
  });
}

void crenam_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    *status = -3;  // what a fatal message inside leaves
    const std::string f = trimmed(from, from_len), t = trimmed(to, to_len);
    const std::string old_dir = cover_path(f), new_dir = cover_path(t);
    const std::string name = file_part(new_dir);
    if (!qxb::is_true(qnamok_(name.data(), &kCoverageName, name.size()))) {
      say("CRENAM", "Coverage name %1% is not a supported name", {name}, nonftl_);
      *status = -4;
      return;
    }
    if (dexist_(new_dir.data(), new_dir.size()) == 0) {
      say("CRENAM", "%1% already exists", {t}, nonftl_);
      *status = -2;
      return;
    }
    // The tables cannot follow into another workspace's tavo directory.
    const Place src = place_of(f), dst = place_of(t);
    if (dir_part(old_dir) != dir_part(new_dir) || src.dir != dst.dir || src.owner != dst.owner) {
      say("CRENAM", "%1% is not in the workspace of %2%", {t, f}, nonftl_);
      *status = -3;
      return;
    }
    std::vector<Listed> tables;
    if (!list_tables(src, kTableSetCapacity, tables)) {
      say("CRENAM", "** Unable to rename attribute files **", {}, nonftl_);
      return;
    }
    bool conflict = false;
    for (const Listed &one : tables)
      if (table_exists(twin_name(one.name, dst.name), dst)) {
        say("CRENAM", " Name conflict %1%", {one.name}, nonftl_);
        conflict = true;
      }
    if (conflict) {
      *status = -2;
      return;
    }

    std::int32_t st = 0;
    drenam_(old_dir.data(), new_dir.data(), &st, old_dir.size(), new_dir.size());
    if (st == -2) {
      say("CRENAM", "%1% already exists", {t}, nonftl_);
      *status = -2;
      return;
    }
    if (st != 0) return;  // -3
    std::vector<Followed> done;
    // Undo: the directory back first, so the restored paths name it.  It
    // also runs when a fatal message ends the rename half way.
    auto undo = [&] {
      std::int32_t back = 0;
      drenam_(new_dir.data(), old_dir.data(), &back, new_dir.size(), old_dir.size());
      if (back != 0) {
        say("CRENAM", "Unable to move %1% back to %2%", {new_dir, old_dir}, nonftl_);
        return;
      }
      rewrite_groups(t, f);
      unfollow(f, t, done);
    };
    try {
      rewrite_groups(f, t);
      st = follow(f, t, true, done);
      // Every table went over only when none is left under the old name.
      std::vector<Listed> left;
      if (st == 0 && (!list_tables({dst.dir, dst.owner, src.name}, kTableSetCapacity, left) ||
                      !left.empty()))
        st = kNoReopen;
    } catch (const qxb::Fatal &) {
      try {
        undo();
      } catch (const qxb::Fatal &) {
        // The fatal message of the undo names what stays undone.
      }
      throw;
    }
    if (st == 0) {
      *status = 0;
      return;
    }
    if (st == kNoDirectory) say("CRENAM", "** Unable to rename attribute files **", {}, nonftl_);
    undo();
  });
}

namespace {

// Erases the coverage's tables: mode 1 the external ones whose data lie in
// the coverage directory, any other mode every one.  Status 0, -1 (blank
// coverage, no directory file), -2 an erasure failed.
std::int32_t kill_tables(std::string_view cover, std::int32_t mode) {
  const bool talk = mode >= kMessagesMode;
  if (talk) mode -= kMessagesMode;
  if (cover.empty()) return -1;
  const Place p = place_of(cover);
  std::vector<Listed> tables;
  if (!list_tables(p, kTableSetCapacity, tables)) return -1;
  if (tables.empty()) {
    if (talk) say("KLTAVO", "No TAVO files found for %1%", {p.name}, inform_);
    return 0;
  }
  std::int32_t result = 0;
  bool killed = false;
  for (const Listed &t : tables) {
    if (mode == 1) {
      if (!t.external) continue;
      // A table whose data file cannot be located is erased too (its data
      // files are kept), so that a damaged coverage can still be deleted
      // and no table is left naming a directory that is gone.
      const std::string path = located(t.name, p);
      if (!path.empty() && !file_exists(relocated(path, cover)) && file_exists(path))
        continue;  // its data lie elsewhere
    }
    if (erase_table(t.name, p) != 0) {
      say("KLTAVO", "Unable to Delete %1%", {t.name}, nonftl_);
      result = -2;
    } else {
      killed = true;
    }
  }
  if (talk && mode == 2 && killed) say("KLTAVO", "Killed TAVO files for %1%", {p.name}, inform_);
  return result;
}

// Whether a table of the coverage still keeps its data in the coverage
// directory (true also when the table set cannot be listed).
bool names_directory(std::string_view cover) {
  const Place p = place_of(cover);
  std::vector<Listed> tables;
  if (!list_tables(p, kTableSetCapacity, tables)) return true;
  for (const Listed &t : tables) {
    if (!t.external) continue;
    const std::string path = located(t.name, p);
    if (path.empty() || file_exists(relocated(path, cover)) || !file_exists(path)) return true;
  }
  return false;
}

}  // namespace

void kltavo_(const char *cover, const int32_t *mode, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    *status = -2;  // what a fatal message inside leaves
    *status = kill_tables(trimmed(cover, cover_len), *mode);
  });
}

void cdelet_(const char *cover, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    *status = -1;
    const std::string c = trimmed(cover, cover_len);
    if (c.empty()) return;
    const std::string dir = cover_path(c);
    const std::string name = file_part(dir);
    if (!qxb::is_true(qnamok_(name.data(), &kCoverageName, name.size())) ||
        qxb_is_link(dir.data(), dir.size()) != 0)
      return;
    std::int32_t exists = 0;
    cexist_(c.data(), &exists, c.size());
    if (!qxb::is_true(exists)) return;
    if (dirbusy_(dir.data(), dir.size()) == -2) {
      say("CDELET", "Cannot delete %1%", {dir}, nonftl_);
      say("CDELET", "Insufficient rights or someone using it.", {}, nonftl_);
      return;
    }
    std::int32_t st = kill_tables(c, 1);
    // The directory goes only when no table is left with its data in it.
    if (st == 0 && names_directory(c)) st = -2;
    if (st != 0) {
      *status = st;
      return;
    }
    std::int32_t dst = 0;
    ddelet_(dir.data(), &dst, dir.size());
    *status = dst;
  });
}

void extavo_(const char *cover, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    *status = -1;
    const std::string c = trimmed(cover, cover_len);
    const Place p = place_of(c);
    std::vector<Listed> tables;
    if (!list_tables(p, kTableSetCapacity, tables)) return;
    *status = 0;
    if (tables.empty()) {
      say("EXTAVO", "** No TAVO files associated with Coverage **", {}, inform_);
      return;
    }
    for (const Listed &t : tables) {
      if (!t.external) continue;
      const std::string path = located(t.name, p);
      const std::string inside = path.empty() ? std::string() : relocated(path, c);
      if (!file_exists(inside)) {
        say("EXTAVO", "%1% is missing - coverage may be corrupt",
            {inside.empty() ? t.name : inside}, nonftl_);
        *status = -1;
        continue;
      }
      *status = point_at(t.name, inside, p);
      if (*status != 0) say("EXTAVO", "Unable to EXTERNAL %1%", {t.name}, nonftl_);
    }
  });
}

namespace {

constexpr std::int32_t kPatKind = 1, kAatKind = 2;  // tavnam_ kinds
// Class file codes: the work file that takes the place of the attribute
// data file (kind 1: 12 -> 18, kind 2: 15 -> 19).
constexpr std::int32_t kPatWork = 12, kPatData = 18, kAatWork = 15, kAatData = 19;
constexpr std::string_view kAside = "$OLD";  // suffix of the data file moved aside

std::string class_file(std::string_view cover, std::int32_t code) {
  std::array<char, kPathField> p;
  aname_(cover.data(), p.data(), &code, cover.size(), p.size());
  return trimmed(p.data(), p.size());
}

bool rename_file(const std::string &from, const std::string &to) {
  std::int32_t st = -1;
  irenam_(from.data(), to.data(), &st, from.size(), to.size());
  return st == 0;
}

std::int32_t install(std::string_view table, std::string_view cover, std::int32_t kind) {
  if (kind == 3) kind = kPatKind;
  const Place p = place_of(cover);
  std::array<char, kNameField> an;
  const std::int32_t nk = kind == kAatKind ? kAatKind : kPatKind;
  tavnam_(p.name.data(), &nk, an.data(), p.name.size(), an.size());
  const std::string attr = trimmed(an.data(), an.size());
  const std::string work = class_file(cover, kind == kAatKind ? kAatWork : kPatWork);
  const std::string data = class_file(cover, kind == kAatKind ? kAatData : kPatData);
  if (table.empty() || !table_exists(table, p) || !file_exists(work)) return -1;

  // The old table moves to a work name, the given table takes its name.
  std::string old_table;
  if (table_exists(attr, p)) {
    std::array<char, kNameField> tmp;
    tavtmp_(p.dir.data(), p.owner.data(), tmp.data(), p.dir.size(), p.owner.size(), tmp.size());
    old_table = trimmed(tmp.data(), tmp.size());
    if (old_table.empty()) return -1;
    if (const std::int32_t st = rename_table(attr, old_table, p); st != 0) return st;
  }
  auto undo_tables = [&] {
    if (!old_table.empty()) rename_table(old_table, attr, p);
  };
  if (const std::int32_t st = rename_table(table, attr, p); st != 0) {
    undo_tables();
    return st;
  }
  auto undo_names = [&] {
    rename_table(attr, table, p);
    undo_tables();
  };
  // The old data file moves aside until the new one is in place.
  const std::string aside = data + std::string(kAside);
  const bool had_data = file_exists(data);
  if (had_data && !rename_file(data, aside)) {
    undo_names();
    return -1;
  }
  if (!rename_file(work, data)) {
    if (had_data) rename_file(aside, data);
    undo_names();
    return -1;
  }
  if (const std::int32_t st = point_at(attr, data, p); st != 0) {
    rename_file(data, work);
    if (had_data) rename_file(aside, data);
    undo_names();
    return st;
  }
  if (had_data) {
    std::int32_t st = 0;
    idelet_(aside.data(), &st, aside.size());
  }
  if (!old_table.empty()) erase_table(old_table, p);
  return 0;
}

}  // namespace

void frffat_(const char *table, const char *cover, const int32_t *kind, int32_t *status,
             size_t table_len, size_t cover_len) {
  qxf::entry([&] {
    *status = -1;
    *status = install(trimmed(table, table_len), trimmed(cover, cover_len), *kind);
  });
}

namespace {

// The part of a table name after its coverage name (from the last dot).
std::string_view suffix(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

void cmpwrk_(const char *cover, const char *work, int32_t *status, size_t cover_len,
             size_t work_len) {
  qxf::entry([&] {
    *status = -2;
    const std::string c = trimmed(cover, cover_len), w = trimmed(work, work_len);
    const Place cp = place_of(c), wp = place_of(w);
    std::vector<Listed> mine, theirs;
    if (!list_tables(cp, kTableSetCapacity, mine) || !list_tables(wp, kTableSetCapacity, theirs)) {
      *status = -1;
      return;
    }
    *status = 0;
    if (mine.empty() || theirs.empty()) {
      say("CMPWRK", "** No TAVO files associated with Coverage **", {}, inform_);
      return;
    }
    for (const Listed &t : mine) {
      const Listed *partner = nullptr;
      for (const Listed &u : theirs)
        if (suffix(u.name) == suffix(t.name)) partner = &u;
      if (partner == nullptr) continue;
      Table a, b;
      a.channel = open_table(t.name, cp, kReadOnly);
      if (a.channel == 0) {
        say("CMPWRK", "Unable to Access %1% from %2%", {t.name, c}, nonftl_);
        continue;
      }
      b.channel = open_table(partner->name, wp, kReadOnly);
      if (b.channel == 0) {
        say("CMPWRK", "Unable to Access %1% from %2%", {partner->name, w}, nonftl_);
        continue;
      }
      std::int32_t st = 0;
      tavxtu_(&a.channel, &b.channel, t.name.data(), c.data(), &st, t.name.size(), c.size());
      if (st != 0) {
        *status = -2;
        return;
      }
    }
  });
}

void rbdinx_(const char *cover, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    *status = -2;
    const std::string c = trimmed(cover, cover_len);
    const Place p = place_of(c);
    std::vector<Listed> tables;
    if (!list_tables(p, kTableSetCapacity, tables)) {
      *status = -1;
      return;
    }
    *status = 0;
    if (tables.empty()) {
      say("RBDINX", "** No TAVO files associated with Coverage **", {}, inform_);
      return;
    }
    for (const Listed &t : tables) {
      Table ch;
      ch.channel = open_table(t.name, p, kReadWriteIndex);
      if (ch.channel == 0) {
        say("RBDINX", "Unable to Access %1% from %2%", {t.name, c}, nonftl_);
        continue;
      }
      std::int32_t count = 0;
      tavrec_(&ch.channel, &count);
      if (count == 0) {
        say("RBDINX", "File %1% contains no records", {t.name}, nonftl_);
        continue;
      }
      std::int32_t st = 0;
      tavxbd_(&ch.channel, t.name.data(), c.data(), &st, t.name.size(), c.size());
      if (st != 0) {
        *status = -2;
        return;
      }
    }
  });
}

int32_t crenamC(const char *from, const char *to) {
  const qxf::twin::Text f(from), t(to);
  int32_t st = 0;
  crenam_(f.data, t.data, &st, f.size, t.size);
  return st;
}

int32_t cdeletC(const char *cover) {
  const qxf::twin::Text c(cover);
  int32_t st = 0;
  cdelet_(c.data, &st, c.size);
  return st;
}
