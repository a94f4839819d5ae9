// Item index files of the table channels: their names, whether an index is
// current (not older than the data it indexes), the index cached open per
// channel, the deletion of index files when a write changes items, and the
// copies, refreshes and rebuilds of a table's index files.
//
// Names: the table's internal name (owner field of the directory file's
// name and the directory record number - 1) followed by the item number;
// 8.3 style "vek0005r.005" (kind letter r, h on a history channel, c or i
// for the second name, x for the third), long style "vek0050018" with the
// letter after the digits.  The item number of an 8.3 name is written in
// decimal.
//
// The cached index: a search through a channel's cached index of an item
// reuses it without asking the file system anything while nothing on disk
// has changed in this process; after a change it makes sure the index's
// path still holds the file it was opened from (one stat), and an index
// removed or replaced meanwhile (another channel's first write, a rebuild)
// is closed and the item's index decided as by a first search.  Another
// process's changes are seen when the index is next opened.
//
// State: none of its own; the cached index and the changed-items marks are
// the index state's (indexstate.hpp).  Fixed limits: 30 table channels;
// paths of 255 characters.
#include <array>
#include <cstdio>
#include <string>

#include "frame/entry.hpp"
#include "index/indexstate.hpp"
#include "index/mtchannels.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/channels_storage.hpp"
#include "tabledb/storage_routines.hpp"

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

bool file_exists(const std::string &path) {
  return !path.empty() && mexist_(path.data(), path.size()) == 0;
}

bool is_current(std::int32_t ch, const std::string &path) {
  std::int32_t current = 0;
  tavxxf_(&ch, path.data(), &current, path.size());
  return current == 1;
}

// Lets go of a channel's cached index and ends its pending index deletion,
// as every routine does that copies, refreshes or rebuilds index files.
void release(std::int32_t ch) {
  tavxcl_(&ch);
  qxf::idx::end_write_pending(ch);
}

// The path of a channel's data file (tavgf0_ kind 1); "" when it has none.
std::string data_file(std::int32_t ch) {
  std::array<char, 255> path;
  const std::int32_t kind = 1;
  std::int32_t st = 0;
  tavgf0_(&ch, &kind, path.data(), &st, path.size());
  return st == 0 ? std::string(qxb::trim_field(path.data(), path.size())) : std::string();
}

// The part of a table name from its first "." on; "" when it has none.
std::string_view from_first_dot(std::string_view table) {
  const auto dot = table.find('.');
  return dot == std::string_view::npos ? std::string_view() : table.substr(dot);
}

// The identity of the file at path; false when it cannot be told.
bool file_id(const std::string &path, qxf::idx::FileId &id) {
  std::array<std::int32_t, 13> words{};
  std::int32_t st = 0;
  statf_(path.data(), words.data(), &st, path.size());
  if (st != 0) return false;
  id = {words[0], words[1], words[7], words[9], words[10]};
  return true;
}

// Whether the cached index's path still holds the file the index was opened
// from.  Every removal, rename or write of a file in this process moves the
// layer's count of disk changes, so while it stands still nothing is asked
// of the file system; once it has moved, the path is looked at once.
bool still_at_its_path(qxf::idx::ChannelState &s) {
  const std::uint64_t now = qxb_disk_changes();
  if (now == s.checked) return true;
  qxf::idx::FileId id;
  if (!file_id(s.path, id) || id != s.file) return false;
  s.checked = now;
  return true;
}

void inform_path(std::string_view text, const std::string &path) {
  qxf::tav::msg::text(path);
  qxf::tav::msg::inform(text);
}

}  // namespace

void tavynm_(const int32_t *channel, const int32_t *item, char *path, const int32_t *kind,
             size_t path_len) {
  qxf::entry([&] { qxb::put_field(path, path_len, index_path(*channel, *item, *kind)); });
}

void tavxnm_(const int32_t *channel, const int32_t *item, char *path, size_t path_len) {
  qxf::entry([&] { qxb::put_field(path, path_len, index_path(*channel, *item, 0)); });
}

void tavcnm_(const int32_t *channel, const int32_t *item, char *path, size_t path_len) {
  qxf::entry([&] { qxb::put_field(path, path_len, index_path(*channel, *item, 1)); });
}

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

void tavxcl_(const int32_t *channel) {
  qxf::entry([&] {
    qxf::idx::ChannelState *s = qxf::idx::channel_state(*channel);
    if (s == nullptr || s->open == 0) return;
    if (s->mtree > 0) mtcls_(&s->mtree);
    s->open = 0;
    s->item = 0;
    s->mtree = 0;
    s->path.clear();
  });
}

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

void tavxfn_(const int32_t *channel, const int32_t *descriptor, int32_t *mtree) {
  qxf::entry([&] {
    *mtree = 0;
    qxf::idx::ChannelState *s = qxf::idx::channel_state(*channel);
    if (s == nullptr || qxf::tav::open_channel(*channel) == nullptr) return;
    std::int32_t ordinal = 0;
    tavord_(channel, descriptor, &ordinal);
    if (ordinal < 1) return;
    if (s->open != 0 && s->item == ordinal && qxf::mt::is_open(s->mtree)) {
      if (still_at_its_path(*s)) {
        *mtree = s->mtree;
        return;
      }
      tavxcl_(channel);  // removed or replaced: the item's index is decided anew
    }
    const std::string path = index_path(*channel, ordinal, 0);
    if (!is_current(*channel, path)) return;
    tavxcl_(channel);
    const std::int32_t read_only = 1;
    std::int32_t m = 0, st = 0;
    mtopen_(descriptor, path.data(), &read_only, &m, &st, path.size());
    if (st != 0) {
      qxf::tav::msg::tag("TAVXFN");
      qxf::tav::msg::fatal("Error in opening index file!");
    }
    s->open = 1;
    s->item = ordinal;
    s->mtree = m;
    s->path = path;
    s->checked = qxb_disk_changes();
    if (!file_id(path, s->file)) s->file = {};  // matches no file: reopened after a change
    *mtree = m;
  });
}

void tavxfnC(int32_t channel, const int32_t *descriptor, int32_t *mtree) {
  int32_t m = 0;
  tavxfn_(&channel, descriptor, &m);
  if (mtree != nullptr) *mtree = m;
}

void tavxcp_(const int32_t *from, const int32_t *to, int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    release(*from);
    const Channel *c = qxf::tav::open_channel(*from);
    if (c == nullptr) return;
    const std::int32_t items = qxf::tav::items_records(*c);
    for (std::int32_t k = 1; k <= items; ++k) {
      const std::string source = index_path(*from, k, 0);
      if (!is_current(*from, source)) continue;
      const std::string target = index_path(*to, k, 0);
      std::int32_t st = 0;
      mcopy_(source.data(), target.data(), &st, source.size(), target.size());
      if (target.empty() || st != 0) {
        *status = k;
        return;
      }
    }
  });
}

void tavxtu_(const int32_t *a, const int32_t *b, const char *table, const char *dir,
             int32_t *status, size_t table_len, size_t dir_len) {
  qxf::entry([&] {
    *status = 0;
    release(*a);
    release(*b);
    const Channel *cb = qxf::tav::open_channel(*b);
    if (cb == nullptr) return;
    const std::string b_data = data_file(*b);
    if (!b_data.empty()) mtouch_(b_data.data(), b_data.size());
    const std::string_view suffix = from_first_dot(qxb::trim_field(table, table_len));
    std::string compare;
    if (!suffix.empty()) compare = std::string(qxb::trim_field(dir, dir_len)) + std::string(suffix);
    if (compare.empty() || !file_exists(compare)) compare = data_file(*a);
    const std::int32_t items = qxf::tav::items_records(*cb);
    for (std::int32_t k = 1; k <= items; ++k) {
      const std::string ia = index_path(*a, k, 0), ib = index_path(*b, k, 0);
      if (!file_exists(ia) || !file_exists(ib)) continue;
      if (qxb::is_true(molder_(ia.data(), compare.data(), ia.size(), compare.size()))) {
        delete_file(ib);
        inform_path("Delete: %1%", ib);
      } else {
        mtouch_(ib.data(), ib.size());
        inform_path("Update: %1%", ib);
      }
    }
  });
}

void tavxbd_(const int32_t *channel, const char *table, const char *cover, int32_t *status,
             size_t table_len, size_t cover_len) {
  qxf::entry([&] {
    *status = 0;
    release(*channel);
    const Channel *c = qxf::tav::open_channel(*channel);
    if (c == nullptr) return;
    const std::string_view name = qxb::trim_field(table, table_len);
    const std::string_view cover_path = qxb::trim_field(cover, cover_len);
    const std::string_view suffix = from_first_dot(name);
    const std::int32_t items = qxf::tav::items_records(*c);
    for (std::int32_t k = 1; k <= items; ++k) {
      qxf::tav::ItmRec rec;
      if (!qxf::tav::read_item(*c, k, rec)) continue;
      const std::string item(qxb::trim_field(rec.name, sizeof rec.name));
      std::array<std::int32_t, 5> d{};
      std::int32_t kind = 0;
      tavdci_(channel, rec.name, d.data(), &kind, sizeof rec.name);
      if (kind == 0) {
        qxf::tav::msg::tag("TAVXBD");
        qxf::tav::msg::text(item);
        qxf::tav::msg::nonfatal("Index item %1%, does not exist.");
        *status = -1;
        return;
      }
      const std::string path = index_path(*channel, k, 0);
      if (!file_exists(path)) continue;
      const std::string line = "indexitem " + std::string(name) + " " + item;
      mrklog_(cover_path.data(), line.data(), cover_path.size(), line.size());
      qxf::tav::msg::text(std::string(cover_path) + std::string(suffix.empty() ? name : suffix));
      qxf::tav::msg::text(item);
      qxf::tav::msg::inform("Rebuilding indexitem %1% %2% ");
      std::int32_t st = 0;
      tvxitm_(path.data(), channel, d.data(), &st, path.size());
      if (st != 0) {
        qxf::tav::msg::tag("TAVXBD");
        qxf::tav::msg::nonfatal("Error building index");
      }
    }
  });
}
