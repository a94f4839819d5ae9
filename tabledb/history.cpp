// History archives: the history file (".his", type 1) and the save file
// (".sav", type 2) of a table, fixed-record files beside its data file with
// its record length, named from its internal name.
//
// An archive is created empty and opened on a channel with the history
// flag, so that the record routines read and write the archive.  The
// history file opens through the table open (mode 102: read-write on the
// history file); the save file opens the table read-write and moves the
// channel onto the save file, with a TQP scratch of its own, which the
// commit and roll-back then keep to (Channel::on_save_file).  The save
// file can so be made for a table that has no history file.
//
// State: none.  All failures are statuses with non-fatal messages.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/strings.h"
#include "qxfeat/tabledb.h"
#include "tabledb/attables.hpp"
#include "tabledb/channels.hpp"
#include "tabledb/storage.hpp"
#include "tabledb/storage_base.hpp"

namespace {

using namespace qxf::tav;

constexpr std::int32_t kHistoryArchive = 1;
constexpr std::int32_t kSaveArchive = 2;
constexpr std::int32_t kHistoryOpenMode = 102;  // read-write, on the history file
constexpr std::int32_t kTableOpenMode = 2;      // read-write, before moving onto the save file
constexpr std::int32_t kFixedRecordKind = 2;    // getswpchn_: byte order of a fixed-record unit
constexpr std::int32_t kChannelKind = 3;        // setswpchn_: byte order of a table channel
constexpr std::int32_t kHistoryFlag = 1;        // archive flags: the history file exists
constexpr std::int32_t kSaveFlag = 2;           //                the save file exists

std::int32_t archive_kind(std::int32_t type) {
  return type == kHistoryArchive ? store::kHistoryFile : store::kSaveFile;
}

void report(std::string_view tag, std::string_view text, std::string_view param) {
  msg::tag(tag);
  if (!param.empty() || text.find("%1%") != std::string_view::npos) msg::text(param);
  msg::nonfatal(text);
}

// A table found by name in its owner's directory file.
struct Found {
  std::int32_t status = 0;  // 0 found, -1 directory file, -2 no such table
  std::string dirfile;
  std::string tavo;
  DirRec rec{};
};

Found find_table(std::string_view name, std::string_view dir, std::string_view owner) {
  Found f;
  f.tavo = std::string(dir);
  f.dirfile = store::dir_file_path(dir, owner);
  store::DirFile d(f.dirfile, store::kRead);
  if (!d.ok()) {
    f.status = -1;
    return f;
  }
  const std::string upper =
      qxb::upper_copy(qxb::trim_field(name.data(), std::min<size_t>(name.size(), kTableNameLen)));
  if (upper.empty() || d.search(upper, f.rec) <= 0) f.status = -2;
  return f;
}

// find_table with its failure reported under the routine's tag.
Found find_reported(std::string_view tag, std::string_view name, std::string_view dir,
                    std::string_view owner) {
  Found f = find_table(name, dir, owner);
  if (f.status == -1) report(tag, "Unable to access TAVO directory %1%.", f.dirfile);
  if (f.status == -2) report(tag, "File %1% not found.", qxb::trim_field(name.data(), name.size()));
  return f;
}

std::string archive_path(std::string_view internal, std::string_view tavo, std::int32_t kind) {
  return store::table_file_path(internal, tavo, kind);
}

std::int32_t archive_flags(std::string_view internal, std::string_view tavo) {
  std::int32_t flags = 0;
  if (base::file_exists(archive_path(internal, tavo, store::kHistoryFile))) flags += kHistoryFlag;
  if (base::file_exists(archive_path(internal, tavo, store::kSaveFile))) flags += kSaveFlag;
  return flags;
}

// The internal name of the table open on a channel, read from its
// directory record; empty when the channel is not open or the record
// cannot be read.
std::string channel_internal(std::int32_t ch) {
  const Channel *c = open_channel(ch);
  DirRec rec;
  if (c == nullptr || !read_dir_record(*c, rec)) return {};
  return std::string(rec.internal());
}

// Opens the table read-write and moves the channel onto its save file, with
// a scratch of its own.  0, or a non-zero status with no channel taken.
std::int32_t open_save_file(std::string_view name, std::string_view dir, std::string_view owner,
                            const std::string &path, std::int32_t &ch) {
  std::int32_t count = 0, reclen = 0, st = 0;
  tavopn_(name.data(), dir.data(), owner.data(), &kTableOpenMode, &ch, &count, &reclen, &st,
          name.size(), dir.size(), owner.size());
  if (st != 0) return st;
  Channel *c = open_channel(ch);
  if (c == nullptr || c->scratch_unit != 0) {
    tavcls_(&ch);
    return -1;
  }
  Unit save;
  if (open_table_file(path, c->record_len, 2, save) != 0) {
    tavcls_(&ch);
    return -1;
  }
  const std::int32_t scratch = create_scratch();
  if (scratch == 0) {
    tavcls_(&ch);
    return -1;
  }
  if (c->data_unit > 0) iclose_(&c->data_unit);
  c->data_unit = save.release();
  c->history = 1;
  c->on_save_file = true;
  c->scratch_unit = scratch;
  std::int32_t state = 0;
  getswpchn_(&kFixedRecordKind, &c->data_unit, &state);
  setswpchn_(&kChannelKind, &ch, &state);
  return 0;
}

// Whether the feature class type has an attribute table; when not, the
// message under the tag, with the type.
bool valid_or_reported(std::string_view tag, std::string_view text, std::int32_t type) {
  if (attr::valid_type(type)) return true;
  msg::tag(tag);
  msg::number(type);
  msg::nonfatal(text);
  return false;
}

attr::Names table_of(const char *cover, std::int32_t type, const char *subclass,
                     size_t cover_len, size_t subclass_len) {
  return attr::names_of(qxb::trim_field(cover, cover_len), type,
                        qxb::trim_field(subclass, subclass_len));
}

}  // namespace

void tavhfa_(int32_t *channel, const char *name, const char *dir, const char *owner,
             const int32_t *type, int32_t *status, size_t name_len, size_t dir_len,
             size_t owner_len) {
  qxf::entry([&] {
    constexpr std::string_view tag = "TAVHFA";
    *channel = -1;
    if (*type != kHistoryArchive && *type != kSaveArchive) {
      report(tag, "Bad archive file type code.", {});
      *status = -5;
      return;
    }
    const std::string shown(qxb::trim_field(name, name_len));
    const Found f = find_reported(tag, std::string_view(name, name_len),
                                  qxb::trim_field(dir, dir_len), qxb::trim_field(owner, owner_len));
    if (f.status != 0) {
      *status = f.status;
      return;
    }
    const std::string path = archive_path(f.rec.internal(), f.tavo, archive_kind(*type));
    if (base::file_exists(path)) {
      report(tag, "History archive already exists for file %1%.", shown);
      *status = -3;
      return;
    }
    {
      std::int32_t unit = 0, st = -1;
      const std::int32_t len = f.rec.record_len;
      if (!path.empty()) icreat_(&unit, path.data(), &len, &st, path.size());
      if (st != 0) {
        report(tag, "Unable to create history archive for file %1%.", shown);
        *status = -4;
        return;
      }
      iclose_(&unit);
    }
    std::int32_t ch = 0, st = 0;
    if (*type == kHistoryArchive) {
      std::int32_t count = 0, reclen = 0;
      tavopn_(name, dir, owner, &kHistoryOpenMode, &ch, &count, &reclen, &st, name_len, dir_len,
              owner_len);
    } else {
      st = open_save_file(std::string_view(name, name_len), std::string_view(dir, dir_len),
                          std::string_view(owner, owner_len), path, ch);
    }
    if (st != 0) {
      std::int32_t gone = 0;
      idelet_(path.data(), &gone, path.size());
      report(tag, "Unable to open history archive for file %1%.", shown);
      *status = -5;
      return;
    }
    *channel = ch;
    *status = 0;
  });
}

void tavhfd_(const char *name, const char *dir, const char *owner, const int32_t *type,
             int32_t *status, size_t name_len, size_t dir_len, size_t owner_len) {
  qxf::entry([&] {
    constexpr std::string_view tag = "TAVHFD";
    const std::string shown(qxb::trim_field(name, name_len));
    const Found f = find_reported(tag, std::string_view(name, name_len),
                                  qxb::trim_field(dir, dir_len), qxb::trim_field(owner, owner_len));
    if (f.status != 0) {
      *status = f.status;
      return;
    }
    const std::string path = archive_path(f.rec.internal(), f.tavo, archive_kind(*type));
    if (!base::file_exists(path)) {
      *status = 0;
      return;
    }
    std::int32_t st = -1;
    idelet_(path.data(), &st, path.size());
    if (st != 0) {
      report(tag, "Error deleting archive for %1%.", shown);
      *status = -3;
      return;
    }
    *status = 0;
  });
}

void tavhfe_(const char *name, const char *dir, const char *owner, int32_t *flags,
             size_t name_len, size_t dir_len, size_t owner_len) {
  qxf::entry([&] {
    *flags = 0;
    const Found f = find_table(std::string_view(name, name_len), qxb::trim_field(dir, dir_len),
                               qxb::trim_field(owner, owner_len));
    if (f.status == 0) *flags = archive_flags(f.rec.internal(), f.tavo);
  });
}

void tavhff_(const int32_t *channel, int32_t *flags) {
  qxf::entry([&] {
    *flags = 0;
    const std::string internal = channel_internal(*channel);
    if (internal.empty()) return;
    *flags = archive_flags(internal, tavo_directory(*open_channel(*channel)));
  });
}

void tavhcp_(const int32_t *from, const int32_t *to, int32_t *status) {
  qxf::entry([&] {
    *status = -1;
    const std::string fi = channel_internal(*from);
    const std::string ti = channel_internal(*to);
    if (fi.empty() || ti.empty()) return;
    const std::string fdir = tavo_directory(*open_channel(*from));
    const std::string tdir = tavo_directory(*open_channel(*to));
    for (const std::int32_t kind : {store::kHistoryFile, store::kSaveFile}) {
      const std::string src = archive_path(fi, fdir, kind);
      if (!base::file_exists(src)) continue;
      const std::string dst = archive_path(ti, tdir, kind);
      std::int32_t st = -1;
      if (!dst.empty()) icopy_(src.data(), dst.data(), &st, src.size(), dst.size());
      if (st < 0 || dst.empty()) return;
    }
    *status = 0;
  });
}

void tavhaa_(int32_t *channel, const char *cover, const int32_t *type, const char *subclass,
             const int32_t *archive, int32_t *status, size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    if (!valid_or_reported("TAVHAA", "Invalid type %1%.", *type)) {
      *channel = 0;
      *status = -1;
      return;
    }
    const attr::Names n = table_of(cover, *type, subclass, cover_len, subclass_len);
    std::int32_t st = 0;
    tavhfa_(channel, n.table.data(), n.dir.data(), n.owner.data(), archive, &st, n.table.size(),
            n.dir.size(), n.owner.size());
    *status = st == 0 ? 0 : -2;
  });
}

void tavhad_(const char *cover, const int32_t *type, const char *subclass, const int32_t *archive,
             int32_t *status, size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    if (!valid_or_reported("TAVHAD", "Invalid type %1%", *type)) {
      *status = -1;
      return;
    }
    const attr::Names n = table_of(cover, *type, subclass, cover_len, subclass_len);
    tavhfd_(n.table.data(), n.dir.data(), n.owner.data(), archive, status, n.table.size(),
            n.dir.size(), n.owner.size());
  });
}

void tavhae_(const char *cover, const int32_t *type, const char *subclass, int32_t *flags,
             size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    *flags = 0;
    if (!attr::valid_type(*type)) return;
    const attr::Names n = table_of(cover, *type, subclass, cover_len, subclass_len);
    tavhfe_(n.table.data(), n.dir.data(), n.owner.data(), flags, n.table.size(), n.dir.size(),
            n.owner.size());
  });
}
