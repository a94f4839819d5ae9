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
// succeeded.  Fixed limits: database names compared on 32 characters;
// table paths split into a tavo directory of 128, an owner of 8 and a
// name pattern of 32; definition names matched on 32 characters (and
// found twice on their first 8); a result listing's header line of 2048
// characters, its tabular layout at most 80 wide, values of 2048.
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
#include "qxbase/dialogue.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/strings.h"
#include "qxfeat/dbi.h"
#include "qxfeat/frame.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"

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

constexpr std::size_t kScanDir = 128, kScanOwner = 8, kScanPattern = 32;  // tavpth_ parts
constexpr std::size_t kDefinitionPattern = 32;  // characters of a definition pattern
constexpr std::int32_t kSameDefinition = 8;     // characters that make two definitions one
constexpr std::size_t kHeaderLine = 2048;       // a result listing's header and rows
constexpr std::size_t kTabularWidth = 80;       // widest tabular result listing
constexpr std::int32_t kNoMoreRows = 100;       // a provider's "no (more) rows"
constexpr std::string_view kItemHeading = "NAME                             LENGTH  TYPE         NULL  ";
constexpr std::string_view kItemDashes = "-------------------------------- ------- -----------  ----  ";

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

namespace {

// One line of paged output; false once the output was told to stop.
bool page(std::string_view line) {
  std::int32_t stop = 0;
  const std::string_view text = line.empty() ? std::string_view(" ") : line;
  p23wrt_(text.data(), &stop, text.size());
  return !qxb::is_true(stop);
}

// The provider's definition listing of a table: a heading, then the lines
// idbitm_ gives for 0 .. count - 1.
void provider_items(const char *database, const char *table, std::size_t database_len,
                    std::size_t table_len) {
  std::int32_t handle = -1, count = 0, status = -1;
  idbiti_(&handle, database, table, &count, &status, hooks::length(database_len),
          hooks::length(table_len));
  if (status != 0) return;
  p23ini_();
  bool going = page(" ") && page(kItemHeading) && page(kItemDashes);
  for (std::int32_t k = 0; going && k < count; ++k) {
    std::array<char, hooks::kListingLine> line;
    line.fill(' ');
    idbitm_(&handle, &k, line.data(), line.size());
    going = page(qxb::trim_field(line.data(), line.size()));
  }
  p23end_();
  idbite_(&handle);
}

// The TAVO tables of a pattern through the directory scan, joined by ","
// and cut before the name that does not fit the list.
void tavo_tables(const char *pattern, std::size_t pattern_len, char *list, std::int32_t *count,
                 std::int32_t *status, std::size_t list_len) {
  std::array<char, kScanDir> dir;
  std::array<char, kScanOwner> owner;
  std::array<char, kScanPattern> name;
  tavpth_(pattern, dir.data(), owner.data(), name.data(), pattern_len, dir.size(), owner.size(),
          name.size());
  std::int32_t found = 0;
  tavscn_o_(dir.data(), owner.data(), name.data(), &found, status, dir.size(), owner.size(),
            name.size());
  *count = 0;
  qxb::blank_field(list, list_len);
  if (*status != 0 || found <= 0) {
    std::int32_t st = 0;
    tavscn_c_(&st);
    return;
  }
  std::string joined;
  for (;;) {
    std::array<char, kScanPattern> table;
    std::int32_t external = 0, st = 0;
    tavscn_n_(table.data(), &external, &st, table.size());
    if (st != 0) break;
    const std::string_view t = qxb::trim_field(table.data(), table.size());
    if (joined.size() + t.size() + 1 > list_len) break;
    joined.append(t).push_back(',');
    ++*count;
  }
  if (!joined.empty()) joined.pop_back();
  qxb::put_field(list, list_len, joined);
  tavscn_c_(status);
  *status = 0;
}

// The directory and file pattern of a path the base library names.
struct Place {
  std::string dir, pattern;
};
Place place_of(std::string_view name, std::int32_t code) {
  std::array<char, QXB_PATH_BUFFER> path, dir, file;
  const std::string n(name);
  aname_(n.data(), path.data(), &code, n.size(), path.size());
  if (qxb::trim_field(path.data(), path.size()).empty()) return {};
  edir_(path.data(), dir.data(), path.size(), dir.size());
  efile_(path.data(), file.data(), path.size(), file.size());
  return {std::string(qxb::trim_field(dir.data(), dir.size())),
          qxb::upper_copy(qxb::trim_field(file.data(), file.size()))};
}

// The definition names of one directory whose file names match the
// pattern, upper-cased and without extension; false on a read failure.
// Entry names come upper-cased, so ".DBS" is matched in any case.
bool definitions_in(const Place &p, std::vector<std::string> &found, bool stop_on_failure) {
  if (p.dir.empty() || dexist_(p.dir.data(), p.dir.size()) != 0) return true;
  std::int32_t handle = -1, st = 0;
  dopen_(p.dir.data(), &handle, &st, p.dir.size());
  if (st != 0) return true;
  bool ok = true;
  for (;;) {
    std::array<char, QXB_PATH_BUFFER> entry;
    std::int32_t kind = 0;
    dentsc_(&handle, entry.data(), &kind, &st, entry.size());
    if (st != 0) {
      ok = !(stop_on_failure && st == -2);
      break;
    }
    if (kind != 1) continue;
    std::int32_t flag = 1;
    chrmwd_(p.pattern.data(), entry.data(), &flag, p.pattern.size(), entry.size());
    if (flag != 0) continue;
    std::array<char, QXB_PATH_BUFFER> stem;
    ename_(entry.data(), stem.data(), entry.size(), stem.size());
    found.push_back(qxb::upper_copy(qxb::trim_field(stem.data(), stem.size())));
  }
  dclose_(&handle);
  return ok;
}

// One column of a result listing.
struct ResultColumn {
  std::int32_t width = 0;
  std::size_t at = 1;  // position from 1
};

}  // namespace

void rdbitm_(const char *database, const char *table, size_t database_len, size_t table_len) {
  qxf::entry([&] {
    switch (kind_of(database, database_len)) {
      case Kind::kTavo:
        qxf::dbi::trv::list_items(std::string_view(table, table_len));
        break;
      case Kind::kDbase:
        dbsrls_(table, table_len);
        break;
      case Kind::kProvider:
        provider_items(database, table, database_len, table_len);
        break;
    }
  });
}

void rdbstb_(const char *database, const char *pattern, char *list, int32_t *count,
             int32_t *status, size_t database_len, size_t pattern_len, size_t list_len) {
  qxf::entry([&] {
    switch (kind_of(database, database_len)) {
      case Kind::kTavo:
        tavo_tables(pattern, pattern_len, list, count, status, list_len);
        break;
      case Kind::kDbase:
        dbsrtb_(pattern, list, count, status, pattern_len, list_len);
        break;
      case Kind::kProvider:
        *count = 0;
        *status = 0;
        qxb::blank_field(list, list_len);
        idbstb_(database, pattern, list, count, status, hooks::length(database_len),
                hooks::length(pattern_len), hooks::length(list_len));
        break;
    }
  });
}

void rdbdir_(const char *pattern, char *names, const int32_t *maximum, int32_t *count,
             const int32_t *unused1, const int32_t *unused2, size_t pattern_len, size_t names_len) {
  qxf::entry([&] {
    (void)unused1;
    (void)unused2;
    const std::int32_t most = std::max(*maximum, std::int32_t{0});
    for (std::int32_t i = 0; i < most; ++i)
      qxb::blank_field(names + static_cast<std::size_t>(i) * names_len, names_len);
    *count = 0;
    std::string wanted(
        qxb::trim_both(std::string_view(pattern, std::min(pattern_len, kDefinitionPattern))));
    if (wanted.empty()) wanted = "*";
    // The pattern taken as a path: its directory and its name + ".DBS".
    // The definition directory is matched with that name too.
    Place second = place_of(wanted, -17);
    if (!second.dir.empty()) second.pattern += ".DBS";
    Place definitions = place_of("*", -21);
    if (!second.dir.empty()) definitions.pattern = second.pattern;
    std::vector<std::string> first, more;
    if (!definitions_in(definitions, first, true)) first.clear();
    definitions_in(second, more, false);
    std::vector<std::string> all = first;
    for (const std::string &m : more) {
      const bool twice = std::any_of(first.begin(), first.end(), [&](const std::string &f) {
        return qxb::same_text_nocase(std::string_view(f).substr(0, std::min<std::size_t>(f.size(), kSameDefinition)),
                                     std::string_view(m).substr(0, std::min<std::size_t>(m.size(), kSameDefinition)));
      });
      if (!twice) all.push_back(m);
    }
    for (std::size_t i = 0; i < all.size() && static_cast<std::int32_t>(i) < most; ++i)
      qxb::put_field(names + i * names_len, names_len, all[i]);
    *count = static_cast<std::int32_t>(all.size());
  });
}

void rdblst_(const int32_t *handle, const int32_t *columns, int32_t *status) {
  qxf::entry([&] {
    if (*handle < 0 || *columns < 1) {
      *status = -1;
      return;
    }
    *status = 0;
    std::string header(kHeaderLine, ' '), dashes(kTabularWidth, ' ');
    const std::string dash_line(kTabularWidth, '-');
    std::vector<ResultColumn> cols;
    bool tabular = true;
    std::size_t total = 0, at = 1;
    bool described = true;
    for (std::int32_t i = 0; i < *columns; ++i) {
      const std::int32_t column = i;
      std::array<char, hooks::kColumnName> name;
      name.fill(' ');
      std::int32_t name_len = 0, u1 = 0, u2 = 0, u3 = 0, width = 0, st = 0;
      idbexm_(handle, &column, name.data(), &name_len, &u1, &u2, &u3, &width, &st, name.size());
      if (st != 0) {
        *status = st;
        described = false;
        break;
      }
      ResultColumn c;
      c.width = std::clamp(std::max(name_len, width), 0, static_cast<std::int32_t>(kHeaderLine));
      c.at = at;
      total += static_cast<std::size_t>(c.width) + 1;
      cols.push_back(c);
      if (total > kTabularWidth) {
        tabular = false;  // every value on a line of its own; no more to describe
        break;
      }
      const std::string_view n = qxb::trim_field(name.data(), name.size());
      header.replace(at - 1, std::min(n.size(), static_cast<std::size_t>(c.width)),
                     n.substr(0, std::min(n.size(), static_cast<std::size_t>(c.width))));
      dashes.replace(at - 1, static_cast<std::size_t>(c.width),
                     dash_line.substr(0, static_cast<std::size_t>(c.width)));
      at += static_cast<std::size_t>(c.width) + 1;
    }
    bool going = described;
    if (going && tabular)
      going = page(qxb::trim_field(header.data(), header.size())) &&
              page(qxb::trim_field(dashes.data(), dashes.size()));
    const std::int32_t flag = tabular ? 1 : 0;
    while (going) {
      std::int32_t st = kNoMoreRows;
      idbexg_(handle, &st);
      if (st < 0) {
        *status = st;
        break;
      }
      if (st == kNoMoreRows) {
        *status = 0;
        break;
      }
      std::string line(kHeaderLine, ' ');
      for (std::int32_t i = 0; going && i < *columns; ++i) {
        const std::int32_t column = i;
        std::array<char, hooks::kValueText> value;
        value.fill(' ');
        idbexp_(handle, &column, &flag, value.data(), value.size());
        const std::string_view v = qxb::trim_field(value.data(), value.size());
        if (!tabular) {
          going = page(v);
          continue;
        }
        const ResultColumn &c = cols[static_cast<std::size_t>(i)];
        std::string cell(v.substr(0, std::min(v.size(), static_cast<std::size_t>(c.width))));
        cell.resize(static_cast<std::size_t>(c.width), ' ');
        line.replace(c.at - 1, cell.size(), cell);
      }
      if (going) going = page(tabular ? qxb::trim_field(line.data(), line.size()) : " ");
    }
    idbexe_(handle);
  });
}

void rdbdex_(const char *database, const char *statement, int32_t *status, size_t database_len,
             size_t statement_len) {
  qxf::entry([&] {
    if (kind_of(database, database_len) == Kind::kTavo) {
      const std::string_view tag = "RDBDEX", text = "DBMSEXECUTE not supported for TAVO";
      const std::int32_t number = -1;
      mesrtn_(tag.data(), tag.size());
      inform_(text.data(), &number, text.size());
      return;
    }
    std::int32_t handle = -1, columns = 0;
    idbexo_(&handle, database, statement, &columns, status, hooks::length(database_len),
            hooks::length(statement_len));
    // Without a provider the handle stays free: nothing ran, nothing is listed.
    if (handle < 0 || *status == 0 || *status == -1) return;
    p23ini_();
    rdblst_(&handle, &columns, status);
    p23end_();
  });
}
