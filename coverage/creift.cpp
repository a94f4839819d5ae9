// The tavo directory of a coverage's workspace: making sure that it and the
// directory file of owner "vek" exist before a coverage is created there, so
// that the coverage's attribute tables can be defined.
//
// State: none.  What exists already is never touched; a tavo directory made
// here stays even when the directory file then cannot be made (it is empty
// and correct).
#include <string>

#include "frame/entry.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxfeat/coverage.h"
#include "qxfeat/tabledb.h"
#include "tabledb/records.hpp"
#include "tabledb/storage.hpp"
#include "tabledb/storage_base.hpp"

namespace {

namespace b = qxf::tav::base;

void nonfatal_with(const char *text, const std::string &param) {
  const std::int32_t flag = 0, number = -1;
  meschr_(b::ptr(param), &flag, param.size());
  nonftl_(text, &number, std::char_traits<char>::length(text));
}

}  // namespace

extern "C" void creift_(const char *cover, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    if (qxb::trim_field(cover, cover_len).empty()) {
      const std::int32_t number = -1;
      mesrtn_("CREIFT", 6);
      const char text[] = "Blank coverage name";
      fatal_(text, &number, sizeof text - 1);
    }
    char dir[qxf::tav::kPathLen], owner[8], name[qxf::tav::kPathLen];
    tavarc_(cover, dir, owner, name, cover_len, sizeof dir, sizeof owner, sizeof name);
    const std::string tavo_dir(qxb::trim_field(dir, sizeof dir));
    const std::string dir_file =
        qxf::tav::store::dir_file_path(tavo_dir, qxb::trim_field(owner, sizeof owner));

    if (!b::dir_exists(tavo_dir)) {
      std::int32_t st = -1;
      if (!tavo_dir.empty()) dcreat_(tavo_dir.data(), &st, tavo_dir.size());
      if (st != 0) {
        nonfatal_with("Unable to create TAVO directory %1%", tavo_dir);
        *status = -1;
        return;
      }
    }

    if (!b::file_exists(dir_file)) {
      std::int32_t unit = 0, st = -1;
      if (!dir_file.empty())
        icreat_(&unit, dir_file.data(), &qxf::tav::kDirRecLen, &st, dir_file.size());
      if (st != 0) {
        nonfatal_with("Unable to create directory file %1%", dir_file);
        *status = -1;
        return;
      }
      iclose_(&unit);
    }
    *status = 0;
  });
}
