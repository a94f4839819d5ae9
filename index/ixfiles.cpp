// Item index files of the table channels: their names, whether an index is
// current (not older than the data it indexes), the index cached open per
// channel, and the deletion of index files when a write changes items.
//
// Names: the table's internal name (owner field of the directory file's
// name and the directory record number - 1) followed by the item number;
// 8.3 style "vek0005r.005" (kind letter r, h on a history channel, c or i
// for the second name, x for the third), long style "vek0050018" with the
// letter after the digits.  The item number of an 8.3 name is written in
// decimal.
//
// State: none of its own; the cached index and the changed-items marks are
// the index state's (indexstate.hpp).  Fixed limits: 30 table channels;
// paths of 255 characters.
#include <array>
#include <cstdio>
#include <string>

#include "frame/entry.hpp"
#include "index/indexstate.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/channels_storage.hpp"
#include "tabledb/storage_routines.hpp"

// The MTREE close of the MTREE file routines, called when a cached index is
// let go; absent until those routines are part of the library (no index can
// be cached open before then).
extern "C" __attribute__((weak)) void mtcls_(const int32_t *mtree);

namespace {

using qxf::tav::Channel;

std::string digits(std::int32_t value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, static_cast<int>(value));
  return buf;
}

// The index-file path of one item of the channel's table, "" for a channel
// outside 1..30 or free.
std::string index_path(std::int32_t ch, std::int32_t item, std::int32_t kind) {
  const Channel *c = qxf::tav::open_channel(ch);
  if (c == nullptr) return {};
  const std::string dirfile(c->directory_file());
  const std::string dir = qxf::tav::dir_part(dirfile);
  const std::string file = qxf::tav::file_part(dirfile);
  const std::string own = file.substr(0, std::min<std::size_t>(file.size(), 3));
  std::string name = qxf::tav::join(dir, own);
  std::array<char, 3> owner;
  qxb::put_field(owner.data(), owner.size(), own);
  std::int32_t decision = 0;
  tavo83_(owner.data(), dir.data(), &decision, owner.size(), dir.size());
  const bool history = c->history != 0;
  if (qxb::is_true(decision)) {
    char letter = 'r';
    if (kind == 0 && history) letter = 'h';
    if (kind == 1) letter = history ? 'i' : 'c';
    if (kind == 2) letter = 'x';
    name += digits(c->dir_record - 1, 4) + letter + "." + digits(item, 3);
  } else {
    name += digits(c->dir_record - 1, 3) + digits(item, 4);
    if (kind == 0 && history) name += 'h';
    if (kind == 1) name += history ? 'i' : 'c';
    if (kind == 2) name += 'x';
  }
  return name;
}

void delete_file(const std::string &path) {
  if (path.empty()) return;
  std::int32_t st = 0;
  mdelet_(path.data(), &st, path.size());
}

}  // namespace

// tavynm_(channel, item number, out path, kind): the index-file path of
// one item in the name form of the kind (0 the index file, 1 the second
// name used while a table is rewritten, 2 the third); blank for a channel
// outside 1..30 or free.  No status.
void tavynm_(const int32_t *channel, const int32_t *item, char *path, const int32_t *kind,
             size_t path_len) {
  qxf::entry([&] { qxb::put_field(path, path_len, index_path(*channel, *item, *kind)); });
}

// tavxnm_(channel, item number, out path): tavynm_ kind 0.
void tavxnm_(const int32_t *channel, const int32_t *item, char *path, size_t path_len) {
  qxf::entry([&] { qxb::put_field(path, path_len, index_path(*channel, *item, 0)); });
}

// tavcnm_(channel, item number, out path): tavynm_ kind 1.
void tavcnm_(const int32_t *channel, const int32_t *item, char *path, size_t path_len) {
  qxf::entry([&] { qxb::put_field(path, path_len, index_path(*channel, *item, 1)); });
}

// tavxxf_(channel, index-file path, out current): 1 when the index file
// exists and is not older than the file it indexes (the data file; the real
// data file of an external table; the history file on a history channel).
// An older index is obsolete: the warning "Index file is obsolete", and it
// is deleted unless the table carries the storage-manager marker.  0 when
// the file is missing, obsolete, or the channel's directory record cannot
// be read (also for a channel outside 1..30 or free).
void tavxxf_(const int32_t *channel, const char *path, int32_t *current, size_t path_len) {
  qxf::entry([&] {
    *current = 0;
    const std::string index(qxb::trim_field(path, path_len));
    if (index.empty() || mexist_(index.data(), index.size()) != 0) return;
    const Channel *c = qxf::tav::open_channel(*channel);
    if (c == nullptr) return;
    qxf::tav::DirRec rec;
    if (!qxf::tav::read_dir_record(*c, rec)) return;
    const std::string tavo = qxf::tav::tavo_directory(*c);
    const std::string internal(rec.internal());
    std::string data;
    if (c->history != 0) {
      data = qxf::tav::table_file_path(internal, tavo, 4);
    } else if (rec.is_external()) {
      const std::string own = qxf::tav::table_file_path(internal, tavo, 1);
      data = qxf::tav::external_real_path(own, tavo);
      if (data.empty()) data = own;
    } else {
      data = qxf::tav::table_file_path(internal, tavo, 1);
    }
    if (qxb::is_true(molder_(index.data(), data.data(), index.size(), data.size()))) {
      qxf::tav::msg::warn("Index file is obsolete");
      if (!rec.is_marked()) delete_file(index);
      return;
    }
    *current = 1;
  });
}

// tavxcl_(channel): closes the item index cached open for the table
// channel, if there is one; nothing else.
void tavxcl_(const int32_t *channel) {
  qxf::entry([&] {
    qxf::idx::ChannelState *s = qxf::idx::channel_state(*channel);
    if (s == nullptr || s->open == 0) return;
    if (s->mtree > 0 && mtcls_ != nullptr) mtcls_(&s->mtree);
    s->open = 0;
    s->item = 0;
    s->mtree = 0;
  });
}

// tavxdl_(channel, item descriptor, out status): closes the cached index and
// ends the channel's pending index deletion, then deletes index files: for
// a descriptor whose start is 0 those of every item of the table, or only
// of the items marked changed when marks exist; for any other descriptor
// that of the item with the descriptor's start, width, type and decimals.
// Failures of the deletions are ignored; status 0.
void tavxdl_(const int32_t *channel, const int32_t *descriptor, int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    tavxcl_(channel);
    qxf::idx::end_write_pending(*channel);
    const Channel *c = qxf::tav::open_channel(*channel);
    if (c == nullptr) return;
    if (descriptor[0] == 0) {
      const qxf::idx::ChannelState *s = qxf::idx::channel_state(*channel);
      const bool marks = s != nullptr && s->changed_exists;
      const std::int32_t items = qxf::tav::items_records(*c);
      for (std::int32_t k = 1; k <= items; ++k) {
        if (marks && !qxf::idx::item_changed(*channel, k)) continue;
        delete_file(index_path(*channel, k, 0));
      }
      return;
    }
    std::int32_t ordinal = 0;
    tavord_(channel, descriptor, &ordinal);
    if (ordinal > 0) delete_file(index_path(*channel, ordinal, 0));
  });
}
