// The provider's listing and SHOW hooks over SQLite: the columns of a table
// (idbal1_..idbal3_), its definition lines (idbiti_..idbite_), the tables
// of a database (idbstb_), the connections (idbscn_), the open cursors
// (idbsh1_, idbsh2_) and a statement the user typed with its rows
// (idbexo_..idbexe_).
//
// A listing that a begin hook opens lives in one of kListings slots until
// its end hook: the names or lines read at once, or the statement whose
// rows are stepped one by one.  The handle is the slot number (1 ..
// kListings).  A connection that closes ends the listings on it.
//
// Names are quoted and values bound, as everywhere in the provider; the
// statement of idbexo_ runs as the user typed it (running it is the job).
// No answer shows a connection text or a database file: CONNECT shows the
// name, the kind and whether the connection may write.
//
// State: the listing slots.  Fixed limits: kListings listings open at once;
// SHOW answers of at most 400 entries, cut at whole entries to the
// caller's field.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "dbi/listing_hooks.hpp"
#include "provider.hpp"
#include "qxbase/strings.h"
#include "qxfeat/slots.h"

namespace qxdbi::sqlite {
namespace {

namespace hooks = qxf::dbi::hooks;

constexpr int kListings = 8;                     // listings open at once
constexpr std::size_t kNameColumn = 32;          // definition line: the name
constexpr std::size_t kTypeColumn = 11;          // definition line: the type
constexpr std::int32_t kRowsFollow = 1;          // idbexo_: the statement has rows
constexpr std::int32_t kUndeclaredWidth = 16;    // display width of a column without a type
constexpr std::int32_t kUnsizedTextWidth = 32;   // display width of text without a length
constexpr std::int32_t kMaxEntries = hooks::kShowEntries;  // 400

struct Listing {
  sqlite3 *db = nullptr;           // nullptr: the slot is free
  std::vector<std::string> lines;  // names or definition lines
  Statement statement;             // a user statement's rows
};

std::array<Listing, kListings> &listings() {
  static std::array<Listing, kListings> l;
  return l;
}

// A free slot taken for db; its handle in *handle, nullptr when none is free.
Listing *take(sqlite3 *db, std::int32_t *handle, std::string_view tag) {
  for (std::size_t i = 0; i < listings().size(); ++i) {
    Listing &l = listings()[i];
    if (l.db != nullptr) continue;
    l = Listing{};
    l.db = db;
    *handle = static_cast<std::int32_t>(i + 1);
    return &l;
  }
  fail(tag, "Too many listings open.");
  return nullptr;
}

Listing *listing_of(qxf_hook_arg handle) {
  const std::int32_t h = *static_cast<const std::int32_t *>(handle);
  if (h < 1 || h > kListings) return nullptr;
  Listing &l = listings()[static_cast<std::size_t>(h - 1)];
  return l.db != nullptr ? &l : nullptr;
}

void release(sqlite3 *db) {
  for (Listing &l : listings())
    if (l.db == db) l = Listing{};
}

std::int32_t &int_out(qxf_hook_arg p) { return *static_cast<std::int32_t *>(const_cast<void *>(p)); }
std::int32_t int_in(qxf_hook_arg p) { return *static_cast<const std::int32_t *>(p); }
char *text_out(qxf_hook_arg p) { return static_cast<char *>(const_cast<void *>(p)); }
std::string_view text_in(qxf_hook_arg p, std::size_t len) {
  return field(static_cast<const char *>(p), len);
}

// The connection of a database, or a failure message and nullptr.
sqlite3 *connected_db(std::string_view database, std::string_view tag) {
  sqlite3 *db = connection(database);
  if (db == nullptr) fail(tag, "Database " + upper(database) + " is not connected.");
  return db;
}

// What every begin hook does first: the count 0, the status failed until
// the hook succeeds, and the database's connection (nullptr: not connected,
// said).
sqlite3 *begin(qxf_hook_arg database, qxf_hook_arg database_len, qxf_hook_arg count,
               std::int32_t &status, std::string_view tag) {
  int_out(count) = 0;
  status = kFailed;
  return connected_db(text_in(database, hooks::length_of(database_len)), tag);
}

// Entries joined by ",", cut at whole entries to the field.
void put_entries(char *out, std::size_t out_len, const std::vector<std::string> &entries) {
  std::string joined;
  for (std::size_t i = 0; i < entries.size() && i < static_cast<std::size_t>(kMaxEntries); ++i) {
    const std::size_t more = entries[i].size() + (joined.empty() ? 0 : 1);
    if (joined.size() + more > out_len) break;
    if (!joined.empty()) joined.push_back(',');
    joined += entries[i];
  }
  put(out, out_len, joined);
}

// Wildcards "*" and "?", ASCII case ignored (SQLite's names are).
bool matches(std::string_view pattern, std::string_view name) {
  return chrmwdC(upper(pattern).c_str(), upper(name).c_str()) == 0;
}

// A definition line: name, length, declared type and whether NULL may stand.
std::string definition_line(std::string_view name, std::string_view type, bool not_null) {
  const Column c = describe(name, type);
  std::string line(name.substr(0, std::min(name.size(), kNameColumn)));
  line.resize(kNameColumn + 1, ' ');
  char length[16];
  std::snprintf(length, sizeof length, "%-7d ", c.width);
  line += length;
  std::string t(type.empty() ? std::string_view("ANY") : type);
  t.resize(kTypeColumn, ' ');
  line += t.substr(0, kTypeColumn);
  line += "  ";
  line += not_null ? "NO" : "YES";
  return line;
}

// ---- column names --------------------------------------------------------------

int32_t names_begin(qxf_hook_arg handle, qxf_hook_arg database, qxf_hook_arg table,
                    qxf_hook_arg count, qxf_hook_arg status, qxf_hook_arg database_len,
                    qxf_hook_arg table_len) {
  std::int32_t &st = int_out(status);
  return guarded(&st, [&] {
    sqlite3 *db = begin(database, database_len, count, st, "IDBAL1");
    if (db == nullptr) return;
    std::int32_t got = 0;
    const std::vector<Column> cols =
        columns(db, text_in(table, hooks::length_of(table_len)), &got, "IDBAL1");
    if (got != 0) {
      st = got;
      return;
    }
    Listing *l = take(db, &int_out(handle), "IDBAL1");
    if (l == nullptr) return;
    for (const Column &c : cols) l->lines.push_back(c.name);
    int_out(count) = static_cast<std::int32_t>(l->lines.size());
    st = 0;
  });
}

int32_t names_next(qxf_hook_arg handle, qxf_hook_arg k, qxf_hook_arg name,
                   qxf_hook_arg name_len) {
  return guarded(nullptr, [&] {
    const Listing *l = listing_of(handle);
    const std::int32_t i = int_in(k);
    if (l == nullptr || i < 1 || i > static_cast<std::int32_t>(l->lines.size())) return;
    put(text_out(name), hooks::length_of(name_len), l->lines[static_cast<std::size_t>(i - 1)]);
  });
}

int32_t listing_end(qxf_hook_arg handle) {
  return guarded(nullptr, [&] {
    if (Listing *l = listing_of(handle)) *l = Listing{};
  });
}

// ---- definition lines ------------------------------------------------------------

int32_t items_begin(qxf_hook_arg handle, qxf_hook_arg database, qxf_hook_arg table,
                    qxf_hook_arg count, qxf_hook_arg status, qxf_hook_arg database_len,
                    qxf_hook_arg table_len) {
  std::int32_t &st = int_out(status);
  return guarded(&st, [&] {
    const std::string_view name = text_in(table, hooks::length_of(table_len));
    sqlite3 *db = begin(database, database_len, count, st, "IDBITI");
    if (db == nullptr) return;
    Statement s(db, "SELECT name, type, \"notnull\" FROM pragma_table_info(?)");
    if (!s.ok() || !s.bind(1, name)) {
      st = fail(db, "IDBITI");
      return;
    }
    std::vector<std::string> lines;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
      lines.push_back(definition_line(s.text(0), s.text(1), s.integer(2) != 0));
    if (rc != SQLITE_DONE) {
      st = fail(db, "IDBITI");
      return;
    }
    if (lines.empty()) {
      fail("IDBITI", "Table " + std::string(name) + " not found.");
      return;
    }
    Listing *l = take(db, &int_out(handle), "IDBITI");
    if (l == nullptr) return;
    l->lines = std::move(lines);
    int_out(count) = static_cast<std::int32_t>(l->lines.size());
    st = 0;
  });
}

int32_t items_next(qxf_hook_arg handle, qxf_hook_arg k, qxf_hook_arg line, size_t line_len) {
  return guarded(nullptr, [&] {
    const Listing *l = listing_of(handle);
    const std::int32_t i = int_in(k);
    if (l == nullptr || i < 0 || i >= static_cast<std::int32_t>(l->lines.size())) return;
    put(text_out(line), line_len, l->lines[static_cast<std::size_t>(i)]);
  });
}

// ---- tables, connections, cursors ------------------------------------------------

int32_t tables(qxf_hook_arg database, qxf_hook_arg pattern, qxf_hook_arg list, qxf_hook_arg count,
               qxf_hook_arg status, qxf_hook_arg database_len, qxf_hook_arg pattern_len,
               qxf_hook_arg list_len) {
  std::int32_t &st = int_out(status);
  return guarded(&st, [&] {
    const std::size_t out_len = hooks::length_of(list_len);
    put(text_out(list), out_len, {});
    sqlite3 *db = begin(database, database_len, count, st, "IDBSTB");
    if (db == nullptr) return;
    // "<schema>.<table>" looks in that schema (main, temp or an attached one).
    std::string_view wanted = text_in(pattern, hooks::length_of(pattern_len));
    std::string schema = "main";
    if (const std::size_t dot = wanted.rfind('.'); dot != std::string_view::npos) {
      schema = std::string(wanted.substr(0, dot));
      wanted = wanted.substr(dot + 1);
    }
    if (wanted.empty()) wanted = "*";
    Statement s(db, "SELECT name FROM " + quote(schema) +
                        ".sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE "
                        "'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    if (!s.ok()) {
      st = fail(db, "IDBSTB");
      return;
    }
    std::string joined;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
      const std::string_view name = s.text(0);
      if (!matches(wanted, name)) continue;
      if (joined.size() + name.size() + 1 > out_len) break;  // the list is full
      joined.append(name).push_back(',');
      ++int_out(count);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      int_out(count) = 0;
      st = fail(db, "IDBSTB");
      return;
    }
    if (!joined.empty()) joined.pop_back();
    put(text_out(list), out_len, joined);
    st = 0;
  });
}

int32_t connections_shown(qxf_hook_arg name, qxf_hook_arg answer, qxf_hook_arg count,
                          qxf_hook_arg status, size_t name_len, size_t answer_len) {
  std::int32_t &st = int_out(status);
  return guarded(&st, [&] {
    int_out(count) = 0;
    put(text_out(answer), answer_len, {});
    const std::string_view wanted = text_in(name, name_len);
    std::vector<std::string> entries;
    if (wanted == "*") {
      entries = connected();
    } else {
      sqlite3 *db = connected_db(wanted, "IDBSCN");
      if (db == nullptr) {
        st = kFailed;
        return;
      }
      entries = {upper(wanted), "SQLITE", sqlite3_db_readonly(db, "main") == 1 ? "READONLY"
                                                                               : "READWRITE",
                 sqlite3_get_autocommit(db) != 0 ? "AUTOCOMMIT" : "TRANSACTION"};
    }
    put_entries(text_out(answer), answer_len, entries);
    int_out(count) = static_cast<std::int32_t>(entries.size());
    st = 0;
  });
}

std::string access_text(std::int32_t access) { return access == 1 ? "RO" : "RW"; }

int32_t cursors_shown(qxf_hook_arg answer, qxf_hook_arg count, size_t answer_len) {
  return guarded(nullptr, [&] {
    std::vector<std::string> entries;
    for (const CursorView &c : open_cursors())
      entries.push_back(std::to_string(c.handle) + ":" + c.table);
    put_entries(text_out(answer), answer_len, entries);
    int_out(count) = static_cast<std::int32_t>(entries.size());
  });
}

int32_t cursor_shown(qxf_hook_arg word, qxf_hook_arg answer, qxf_hook_arg count,
                     size_t answer_len) {
  return guarded(nullptr, [&] {
    int_out(count) = 0;
    put(text_out(answer), answer_len, {});
    std::int32_t handle = 0, st = 0;
    decint_(static_cast<const char *>(word), &handle, &st, hooks::kCursorWord);
    if (st != 0) return;
    for (const CursorView &c : open_cursors()) {
      if (c.handle != handle) continue;
      const std::vector<std::string> entries{std::to_string(c.handle), c.table,
                                             access_text(c.access)};
      put_entries(text_out(answer), answer_len, entries);
      int_out(count) = static_cast<std::int32_t>(entries.size());
    }
  });
}

// ---- a statement the user typed ---------------------------------------------------

int32_t execute_open(qxf_hook_arg handle, qxf_hook_arg database, qxf_hook_arg statement,
                     qxf_hook_arg count, qxf_hook_arg status, qxf_hook_arg database_len,
                     qxf_hook_arg statement_len) {
  std::int32_t &st = int_out(status);
  return guarded(&st, [&] {
    sqlite3 *db = begin(database, database_len, count, st, "IDBEXO");
    if (db == nullptr) return;
    Statement s(db, text_in(statement, hooks::length_of(statement_len)));
    if (!s.ok()) {
      st = fail(db, "IDBEXO");
      return;
    }
    // A statement that writes runs as it would without cursors: outside the
    // read transaction they hold.  Whatever it is, what the cursors read
    // before it may no longer be what the connection holds.
    new_read_view(db);
    if (!sqlite3_stmt_readonly(s.get())) end_read(db, "IDBEXO");
    if (s.columns() == 0) {  // no rows: run it to its end now
      int rc;
      while ((rc = s.step()) == SQLITE_ROW) {
      }
      st = rc == SQLITE_DONE ? 0 : fail(db, "IDBEXO");
      return;
    }
    Listing *l = take(db, &int_out(handle), "IDBEXO");
    if (l == nullptr) return;
    int_out(count) = s.columns();
    l->statement = std::move(s);
    st = kRowsFollow;
  });
}

int32_t execute_describe(qxf_hook_arg handle, qxf_hook_arg column, qxf_hook_arg name,
                         qxf_hook_arg name_length, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                         qxf_hook_arg width, qxf_hook_arg status, size_t name_len) {
  std::int32_t &st = int_out(status);
  return guarded(&st, [&] {
    st = kFailed;
    const Listing *l = listing_of(handle);
    const std::int32_t i = int_in(column);
    if (l == nullptr || !l->statement.ok() || i < 0 || i >= l->statement.columns()) return;
    sqlite3_stmt *s = l->statement.get();
    const char *n = sqlite3_column_name(s, i);
    const std::string_view shown = n != nullptr ? std::string_view(n) : std::string_view();
    put(text_out(name), name_len, shown);
    int_out(name_length) = static_cast<std::int32_t>(std::min(shown.size(), name_len));
    const char *declared = sqlite3_column_decltype(s, i);
    std::int32_t w = kUndeclaredWidth;
    if (declared != nullptr) {
      const Column c = describe(shown, declared);
      const bool unsized_text = c.type == 2 && std::string_view(declared).find('(') ==
                                                   std::string_view::npos;
      w = unsized_text ? kUnsizedTextWidth : c.output_width;
    }
    int_out(width) = w;
    st = 0;
  });
}

int32_t execute_fetch(qxf_hook_arg handle, qxf_hook_arg status) {
  std::int32_t &st = int_out(status);
  return guarded(&st, [&] {
    Listing *l = listing_of(handle);
    if (l == nullptr || !l->statement.ok()) {
      st = kFailed;
      return;
    }
    if (!sqlite3_stmt_readonly(l->statement.get())) new_read_view(l->db);
    const int rc = l->statement.step();
    st = rc == SQLITE_ROW ? 0 : rc == SQLITE_DONE ? kNoRows : fail(l->db, "IDBEXG");
  });
}

int32_t execute_value(qxf_hook_arg handle, qxf_hook_arg column, qxf_hook_arg tabular,
                      qxf_hook_arg value, size_t value_len) {
  return guarded(nullptr, [&] {
    put(text_out(value), value_len, {});
    const Listing *l = listing_of(handle);
    const std::int32_t i = int_in(column);
    if (l == nullptr || !l->statement.ok() || i < 0 || i >= l->statement.columns()) return;
    if (l->statement.type(i) == SQLITE_NULL) return;  // a null shows blank
    const std::string_view v = l->statement.text(i);
    put(text_out(value), value_len, v.substr(0, std::min(v.size(), value_len)));
  });
}

}  // namespace

bool register_listing() {
  at_disconnect(&release);
  bool ok = true;
  auto add = [&](std::int32_t slot, auto *routine) { ok = serve(slot, routine) && ok; };
  add(QXF_SLOT_IDBAL1, &names_begin);
  add(QXF_SLOT_IDBAL2, &names_next);
  add(QXF_SLOT_IDBAL3, &listing_end);
  add(QXF_SLOT_IDBITI, &items_begin);
  add(QXF_SLOT_IDBITM, &items_next);
  add(QXF_SLOT_IDBITE, &listing_end);
  add(QXF_SLOT_IDBSTB, &tables);
  add(QXF_SLOT_IDBSCN, &connections_shown);
  add(QXF_SLOT_IDBSH1, &cursors_shown);
  add(QXF_SLOT_IDBSH2, &cursor_shown);
  add(QXF_SLOT_IDBEXO, &execute_open);
  add(QXF_SLOT_IDBEXM, &execute_describe);
  add(QXF_SLOT_IDBEXG, &execute_fetch);
  add(QXF_SLOT_IDBEXP, &execute_value);
  add(QXF_SLOT_IDBEXE, &listing_end);
  return ok;
}

}  // namespace qxdbi::sqlite
