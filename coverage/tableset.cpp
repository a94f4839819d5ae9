// The table set of a coverage: the routines that carry a coverage's TAVO
// tables over to another coverage or another data file.
//
// Pointing an external table at a data path rewrites the one 80-byte
// record of the table's own data file (the external-path record) with the
// path relative to the tavo directory.  Only a table marked external has
// such a record: on any other table that record is the first of its data.
// A relative path longer than the record would be cut into the name of
// another file, so it is refused instead.
//
// State: none.
#include <algorithm>
#include <cstdint>
#include <string>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/strings.h"
#include "qxfeat/coverage.h"
#include "qxfeat/tabledb.h"
#include "tabledb/records.hpp"
#include "tabledb/storage.hpp"
#include "tabledb/storage_base.hpp"

namespace tav = qxf::tav;
namespace store = qxf::tav::store;

namespace {

constexpr std::int32_t kOverrideFact = 14;  // tavinf_: the storage-manager override (1/0)

}  // namespace

void rextrn_(const char *table, const char *path, const char *tavo_dir, const char *owner,
             int32_t *status, size_t table_len, size_t path_len, size_t tavo_dir_len,
             size_t owner_len) {
  qxf::entry([&] {
    *status = -1;
    const std::string dir(qxb::trim_field(tavo_dir, tavo_dir_len));
    tav::DirRec rec;
    {
      store::DirFile dfile(store::dir_file_path(dir, qxb::trim_field(owner, owner_len)),
                           store::kRead);
      if (!dfile.ok()) return;
      const std::string name = qxb::upper_copy(
          qxb::trim_field(table, std::min<size_t>(table_len, tav::kTableNameLen)));
      if (name.empty() || dfile.search(name, rec) <= 0) return;
    }
    if (!rec.is_external()) return;
    const std::int32_t none = 0;
    if (tavinf_(&none, &kOverrideFact) == 0 && rec.is_marked()) return;

    const std::string stored = store::stored_form(dir, qxb::trim_field(path, path_len));
    if (stored.empty() || stored.size() > static_cast<size_t>(tav::kExtPathRecLen)) return;
    const std::string own = store::table_file_path(rec.internal(), dir, store::kDataFile);
    if (own.empty()) return;

    std::int32_t unit = 0, st = -1;
    iopen_(&unit, own.data(), &tav::kExtPathRecLen, &store::kReadWrite, &st, own.size());
    if (st != 0) return;
    char record[tav::kExtPathRecLen];
    qxb::put_field(record, sizeof record, stored);
    const std::int32_t first = 1;
    iwrite_(&unit, record, &tav::kExtPathRecLen, &first, &st);
    iclose_(&unit);
    *status = st == 0 ? 0 : -1;
  });
}
