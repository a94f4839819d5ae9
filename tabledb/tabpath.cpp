// Table paths: the texts that name a TAVO table, split into what the storage
// routines need (tavo directory, owner prefix, table name) and joined again.
//
// Forms of a table path, tried in this order:
//   1. a text containing "@": a storage-manager path, offered first to the
//      hook of slot 1;
//   2. directory "!" owner "!" table;
//   3. directory ":" owner ":" table (a drive letter "C:" at the start is
//      not a separator);
//   4. directory "!" table or directory ":" table: the table in the tavo
//      directory below that directory, owner "vek";
//   5. a plain path: the last component is the table in the tavo directory
//      of its workspace, owner "vek"; a bare name means the tavo directory
//      of the current directory.
// The whole text is upper-cased before it is split; the defaults "tavo" and
// "vek" go in lower case.  Names reach the files whatever their case, since
// the base library resolves paths ignoring case.
//
// State: none.  Nothing here opens a file.
#include <string>

#include "frame/entry.hpp"
#include "qxbase/names.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"
#include "tabledb/storage_base.hpp"

namespace {

namespace b = qxf::tav::base;

constexpr std::string_view kDefaultOwner = "vek";
constexpr std::string_view kTavoSubdir = "tavo";

// A path output: blank when it does not fit (a cut path would name another
// directory).
void put_path(char *field, size_t len, std::string_view s) {
  if (!qxb::put_field(field, len, s)) qxb::blank_field(field, len);
}

}  // namespace

extern "C" void tavpth_(const char *table_path, char *tavo_dir, char *owner, char *table,
                        size_t table_path_len, size_t tavo_dir_len, size_t owner_len,
                        size_t table_len) {
  qxf::entry([&] {
    char text[qxf::tav::kPathLen];
    unix2win_(table_path, text, table_path_len, sizeof text);
    for (char &c : text) c = qxb::upper(c);
    const std::string t(qxb::trim_field(text, sizeof text));

    qxb::blank_field(tavo_dir, tavo_dir_len);
    qxb::blank_field(owner, owner_len);
    qxb::blank_field(table, table_len);

    if (t.find('@') != std::string::npos) {
      char work1[qxf::tav::kPathLen], work2[qxf::tav::kPathLen], work3[qxf::tav::kPathLen];
      qxb::blank_field(work1, sizeof work1);
      qxb::blank_field(work2, sizeof work2);
      qxb::blank_field(work3, sizeof work3);
      int32_t status = -1;
      zx_tavpth_f_(text, tavo_dir, owner, table, work1, work2, work3, &status, sizeof text,
                   tavo_dir_len, owner_len, table_len, sizeof work1, sizeof work2, sizeof work3);
      if (status == 0) return;
      qxb::blank_field(tavo_dir, tavo_dir_len);
      qxb::blank_field(owner, owner_len);
      qxb::blank_field(table, table_len);
    }

    size_t i = t.find('!');
    char sep = '!';
    if (i == std::string::npos) {
      sep = ':';
      i = t.find(':', t.size() > 1 && t[1] == ':' ? 3 : 0);
    }

    if (i == std::string::npos) {
      // Form 5: a plain path or a bare name.
      const std::string d = b::edir(t);
      std::string dir;
      if (d.empty() || d == t) {
        dir = std::string(kTavoSubdir);
        qxb::put_field(table, table_len, t);
      } else {
        dir = b::esub(d, kTavoSubdir);
        qxb::put_field(table, table_len, b::efile(t));
      }
      qxb::put_field(owner, owner_len, kDefaultOwner);
      put_path(tavo_dir, tavo_dir_len, b::aname(dir, 0));
      return;
    }

    const size_t j = t.find(sep, i + 1);
    const std::string before = t.substr(0, i);
    if (j != std::string::npos) {
      // Forms 2 and 3.
      put_path(tavo_dir, tavo_dir_len, before);
      qxb::put_field(owner, owner_len, std::string_view(t).substr(i + 1, j - i - 1));
      qxb::put_field(table, table_len, std::string_view(t).substr(j + 1));
    } else {
      // Form 4.
      put_path(tavo_dir, tavo_dir_len, i == 0 ? std::string() : b::esub(before, kTavoSubdir));
      qxb::put_field(owner, owner_len, kDefaultOwner);
      qxb::put_field(table, table_len, std::string_view(t).substr(i + 1));
    }
  });
}

extern "C" void tavarc_(const char *cover, char *tavo_dir, char *owner, char *cover_name,
                        size_t cover_len, size_t tavo_dir_len, size_t owner_len,
                        size_t cover_name_len) {
  qxf::entry([&] {
    qxb::put_field(owner, owner_len, kDefaultOwner);
    const std::string_view c = qxb::trim_field(cover, cover_len);
    if (c.empty()) {
      put_path(tavo_dir, tavo_dir_len, b::aname({}, 0));
      qxb::blank_field(cover_name, cover_name_len);
      return;
    }
    const std::string path = b::aname(c, -17);
    put_path(tavo_dir, tavo_dir_len,
             path.empty() ? std::string() : b::ejoin(b::edir(path), "TAVO"));
    qxb::put_field(cover_name, cover_name_len, qxb::upper_copy(b::efile(path)));
  });
}

extern "C" void tavful_(const char *tavo_dir, const char *owner, const char *table,
                        char *table_path, size_t tavo_dir_len, size_t owner_len, size_t table_len,
                        size_t table_path_len) {
  qxf::entry([&] {
    const std::string_view d = qxb::trim_field(tavo_dir, tavo_dir_len);
    const std::string dir = d.empty() ? b::aname({}, -8) : b::aname(d, 0);
    std::string_view o = qxb::trim_field(owner, owner_len);
    if (o.empty()) o = kDefaultOwner;
    const std::string result =
        dir + "!" + std::string(o) + "!" + std::string(qxb::trim_field(table, table_len));
    put_path(table_path, table_path_len, result);
  });
}
