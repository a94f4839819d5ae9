// Database listings of the relational interface: the column names of a
// table (rdball_), the paged definition of a table (rdbitm_), the tables
// of a database (rdbstb_), the database definition files that exist
// (rdbdir_) and a statement run in an external database with a paged
// listing of its rows (rdbdex_, rdblst_).
//
// Each listing serves the three database kinds: "TAVO" through the table
// engine and the TAVO-side routines, "DBASE" through the one dBASE reader
// of the process (the table argument is then a dBASE file name), any other
// name through the provider behind the listing hooks (dbi/listing_hooks.hpp
// for how values pass).  Without a provider the hooks change nothing, so
// every status and count a hook should set is preset to "nothing" first.
//
// State: none between calls; a provider listing is begun, read and ended
// within one call, and its end hook runs whenever its begin hook
// succeeded.  Fixed limits: database names compared on 32 characters.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dbi/listing_hooks.hpp"
#include "dbi/listings.hpp"
#include "dbi/trv.hpp"
#include "exchange/dbf_reader.hpp"
#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/dbi.h"
#include "qxfeat/frame.h"

namespace qxf::dbi {

Kind kind_of(const char *database, std::size_t database_len) {
  const std::string name =
      qxb::upper_copy(qxb::trim_field(database, std::min(database_len, kDatabaseName)));
  if (name == "TAVO") return Kind::kTavo;
  if (name == "DBASE") return Kind::kDbase;
  return Kind::kProvider;
}

}  // namespace qxf::dbi

namespace {

using qxf::dbi::Kind;
using qxf::dbi::kind_of;
namespace hooks = qxf::dbi::hooks;

// The names of a dBASE file's fields, at most maximum of them.  The reader
// gives up to its own limit, so they come into a list of that many first.
std::int32_t dbase_names(const char *table, std::size_t table_len, std::int32_t maximum,
                         char *names, std::size_t names_len) {
  std::vector<char> all(static_cast<std::size_t>(qxf::dbf::kFieldNamesListed) * names_len, ' ');
  std::int32_t found = 0;
  dbsral_(table, all.data(), &found, table_len, names_len);
  const std::int32_t n = std::clamp(found, 0, maximum);
  std::memcpy(names, all.data(), static_cast<std::size_t>(n) * names_len);
  return n;
}

// The provider's column names: idbal1_ begins, idbal2_ names column k
// (from 1), idbal3_ ends the listing it began.
std::int32_t provider_names(const char *database, const char *table, std::int32_t maximum,
                            char *names, std::size_t database_len, std::size_t table_len,
                            std::size_t names_len) {
  std::int32_t handle = -1, count = 0, status = -1;
  idbal1_(&handle, database, table, &count, &status, hooks::length(database_len),
          hooks::length(table_len));
  if (status != 0) return 0;
  const std::int32_t n = std::clamp(count, 0, maximum);
  for (std::int32_t k = 1; k <= n; ++k) {
    char *entry = names + static_cast<std::size_t>(k - 1) * names_len;
    idbal2_(&handle, &k, entry, hooks::length(names_len));
  }
  idbal3_(&handle);
  return n;
}

}  // namespace

void rdball_(const char *database, const char *table, const int32_t *maximum, char *names,
             int32_t *count, size_t database_len, size_t table_len, size_t names_len) {
  qxf::entry([&] {
    *count = 0;
    const std::int32_t most = *maximum;
    if (most < 1 || names_len == 0) return;
    switch (kind_of(database, database_len)) {
      case Kind::kTavo: {
        std::int32_t n = 0;
        qxf::dbi::trv::item_names(std::string_view(table, table_len), most, names, &n, names_len);
        *count = std::clamp(n, 0, most);
        break;
      }
      case Kind::kDbase:
        *count = dbase_names(table, table_len, most, names, names_len);
        break;
      case Kind::kProvider:
        *count = provider_names(database, table, most, names, database_len, table_len, names_len);
        break;
    }
  });
}
