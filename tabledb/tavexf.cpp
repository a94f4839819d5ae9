// Table existence: whether a table is in its owner's directory file, and
// for an external table whether its real data file is there.  The default
// of call-table slot 78; its wrapper tavexf_ is made here from the same kind
// of slot row as the rest of the call table.
//
// State: none.
#include <string>

#include "frame/calltable.hpp"
#include "qxbase/names.h"
#include "qxfeat/tabledb.h"
#include "tabledb/storage.hpp"
#include "tabledb/storage_base.hpp"

using namespace qxf::tav;
using namespace qxf::tav::store;

namespace {

// Table names are read with room for the history qualifier (32 + 3).
constexpr std::size_t kQualifiedNameLen = 35;

// history_names: a name with the history qualifier asks for the history
// file (the engine's reading; the second path has no history names).
std::int32_t table_exists(std::string_view name, std::string_view tavo_dir, std::string_view owner,
                          bool history_names) {
  const std::string dir(qxb::trim_field(tavo_dir.data(), tavo_dir.size()));
  DirFile dfile(dir_file_path(dir, owner), kRead);
  if (!dfile.ok()) return 0;

  char field[kQualifiedNameLen];
  qxb::put_field(
      field, sizeof field,
      qxb::upper_copy(qxb::trim_field(name.data(), std::min(name.size(), sizeof field))));
  const bool qualified = history_names && qxb::is_true(qhstnam_f_(field, sizeof field));
  if (qualified) {
    const std::int32_t strip = 1;
    hstnam_f_(field, &strip, sizeof field);
  }

  DirRec rec;
  if (dfile.search(qxb::trim_field(field, kTableNameLen), rec) <= 0) return 0;
  dfile.close();

  if (qualified)
    return base::file_exists(table_file_path(rec.internal(), dir, kHistoryFile)) ? 1 : 0;
  if (!rec.is_external()) return 1;

  base::FixedFile own(table_file_path(rec.internal(), dir, kDataFile), kExtPathRecLen, kRead);
  char record[kExtPathRecLen];
  if (!own.ok() || own.read(record, 1) != 0) return 0;
  own.close();
  const auto real = resolve_stored_path(dir, std::string_view(record, sizeof record));
  return real && base::file_exists(*real) ? 2 : -1;
}

}  // namespace

extern "C" void tavexf2_(const char *name, const char *tavo_dir, const char *owner, int32_t *flag,
                         size_t name_len, size_t tavo_dir_len, size_t owner_len) {
  qxf::entry([&] {
    *flag = table_exists(std::string_view(name, name_len), std::string_view(tavo_dir, tavo_dir_len),
                         std::string_view(owner, owner_len), true);
  });
}

// tvxexf2_: tavexf2_ without history-qualified names (contract:
// qxfeat/tabledb.h).
extern "C" void tvxexf2_(const char *name, const char *tavo_dir, const char *owner, int32_t *flag,
                         size_t name_len, size_t tavo_dir_len, size_t owner_len) {
  qxf::entry([&] {
    *flag = table_exists(std::string_view(name, std::min<size_t>(name_len, kTableNameLen)),
                         std::string_view(tavo_dir, tavo_dir_len),
                         std::string_view(owner, owner_len), false);
  });
}

// The wrapper of slot 78: a provider of the slot, once providers are on,
// else tavexf2_.
QXF_SLOT(QXF_SLOT_TAVEXF, tavexf_, tavexf2_, void, const char *, const char *, const char *,
         int32_t *, size_t, size_t, size_t)
