// The provider's table-transfer hooks over SQLite: a new table made from a
// column list and filled row by row (the transfers to a DBMS), and the
// result of a statement described column by column and read row by row
// (the transfers from a DBMS).
//
// To a DBMS: idbir1_ begins a column list, idbir2_ adds a column (its name,
// or the item's; its declared type, or one derived from the item: D DATE,
// C CHAR(w), I and B INTEGER, N NUMERIC(w,d), F REAL; then the options as
// typed), idbir3_ takes the table options, idbirc_ runs
//   CREATE TABLE "table" ("c1" type options, ...) table-options
// inside the connection's write transaction (begin_write), so that the
// interface's commit or roll-back decides what stays.  idbiri_ prepares
//   INSERT INTO "table" ("c1", ...) VALUES (?1, ...)
// over the table's columns, idbire_ keeps one value, idbirp_ binds the
// values of the row and runs the insert, idbirf_ ends the insert.  idbird_
// drops a table that idbirc_ created and whose transfer failed; it drops
// nothing else.  Values: C items go as text without trailing blanks, D, I
// and B as whole numbers (a date as yyyymmdd), N and F as numbers.
//
// From a DBMS: idbrii_ prepares the statement (one statement only; a
// statement that writes first opens the write transaction), idbrim_
// describes a column by its declared type (describe(); a column without
// one is C 320), idbrix_ steps to the next row (100 after the last),
// idbrid_ gives a value as the TAVO item wants it (a C item the text, a D
// item yyyymmdd also from a "yyyy-mm-dd" text, other items the number; a
// null is 0 and blank) and idbrie_ finalises the statement.  idbsmi_
// accepts the mapping; the options it is given have no meaning for SQLite.
//
// Column, table and statement texts typed by the user run as given; names
// are always quoted.  State: the column list being built, kInserts insert
// handles and kResults result handles, each a prepared statement on a
// connection; a disconnect finalises those of its connection.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "provider.hpp"
#include "qxfeat/slots.h"

namespace qxdbi::sqlite {
namespace {

constexpr int kInserts = 4;   // tables being filled at once
constexpr int kResults = 8;   // results being read at once
constexpr std::int32_t kCharacter = 2, kNumber = 4, kFloat = 6, kDate = 1;  // item type codes
constexpr std::size_t kDateText = 10;  // "yyyy-mm-dd"

struct ColumnDef {
  std::string name, type, options;
};

// The column list between idbir1_ and idbirc_.
struct TableDef {
  std::string table;
  std::vector<ColumnDef> columns;
  std::string options;
};

TableDef &pending() {
  static TableDef d;
  return d;
}

struct Value {
  std::int32_t type = 0;  // item type code
  double number = 0.0;
  std::string text;
};

struct Insert {
  sqlite3 *db = nullptr;  // nullptr: free
  std::string table;
  Statement statement;
  std::vector<Value> row;
};

struct Result {
  sqlite3 *db = nullptr;  // nullptr: free
  Statement statement;
};

std::array<Insert, kInserts> &inserts() {
  static std::array<Insert, kInserts> i;
  return i;
}
std::array<Result, kResults> &results() {
  static std::array<Result, kResults> r;
  return r;
}

// Tables that idbirc_ created and whose transfer has not finished: the only
// ones idbird_ drops.
struct Created {
  sqlite3 *db;
  std::string table;
};
std::vector<Created> &created() {
  static std::vector<Created> c;
  return c;
}

// The open slot of a handle (from 1); nullptr for any other handle.
template <class Slots>
typename Slots::value_type *slot_of(Slots &slots, std::int32_t handle) {
  if (handle < 1 || handle > static_cast<std::int32_t>(slots.size())) return nullptr;
  auto &s = slots[static_cast<std::size_t>(handle - 1)];
  return s.db != nullptr ? &s : nullptr;
}

template <class Slots>
std::int32_t free_slot(Slots &slots) {
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].db == nullptr) return static_cast<std::int32_t>(i) + 1;
  return 0;
}

void forget_created(sqlite3 *db, std::string_view table) {
  auto &c = created();
  c.erase(std::remove_if(c.begin(), c.end(),
                         [&](const Created &k) { return k.db == db && k.table == table; }),
          c.end());
}

void release(sqlite3 *db) {
  for (Insert &i : inserts())
    if (i.db == db) i = Insert{};
  for (Result &r : results())
    if (r.db == db) r = Result{};
  auto &c = created();
  c.erase(std::remove_if(c.begin(), c.end(), [&](const Created &k) { return k.db == db; }),
          c.end());
}

sqlite3 *connected_or_fail(std::string_view database, std::string_view tag, std::int32_t *status) {
  sqlite3 *db = connection(database);
  if (db == nullptr) *status = fail(tag, "Database " + upper(database) + " is not connected.");
  return db;
}

// The declared type of a column made from an item.
std::string type_of(std::int32_t type, std::int32_t width, std::int32_t decimals) {
  switch (type) {
    case kDate:
      return "DATE";
    case kCharacter:
      return "CHAR(" + std::to_string(std::max(width, 1)) + ")";
    case kNumber:
      return decimals > 0 ? "NUMERIC(" + std::to_string(width) + "," + std::to_string(decimals) + ")"
                          : "NUMERIC(" + std::to_string(width) + ")";
    case kFloat:
      return "REAL";
    default:
      return "INTEGER";
  }
}

bool whole(double v) { return std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9.0e15; }

bool bind(Statement &s, int i, const Value &v) {
  if (v.type == kCharacter) return s.bind(i, std::string_view(v.text));
  if (v.type != kNumber && v.type != kFloat && whole(v.number))
    return s.bind(i, static_cast<std::int64_t>(v.number));
  return s.bind(i, v.number);
}

// "yyyy-mm-dd" as yyyymmdd; false for any other text.
bool iso_date(std::string_view t, double &out) {
  if (t.size() != kDateText || t[4] != '-' || t[7] != '-') return false;
  double v = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  out = v;
  return true;
}

// ---- to a DBMS -------------------------------------------------------------------

int32_t begin_hook(const char *table, int32_t *status, size_t table_len) {
  return guarded(status, [&] {
    // A new column list starts a new transfer: tables made by earlier ones
    // are no longer the provider's to drop.
    pending() = TableDef{std::string(field(table, table_len)), {}, {}};
    created().clear();
    *status = 0;
  });
}

int32_t column_hook(const char *item, const int32_t *type, const int32_t *width,
                    const int32_t *decimals, const char *column, const char *column_type,
                    const char *options, size_t item_len, size_t column_len,
                    size_t column_type_len, size_t options_len) {
  return guarded(nullptr, [&] {
    ColumnDef c;
    c.name = std::string(field(column, column_len));
    if (c.name.empty()) c.name = std::string(field(item, item_len));
    c.type = std::string(field(column_type, column_type_len));
    if (c.type.empty()) c.type = type_of(*type, *width, *decimals);
    c.options = std::string(field(options, options_len));
    pending().columns.push_back(std::move(c));
  });
}

int32_t options_hook(const char *options, size_t options_len) {
  return guarded(nullptr, [&] { pending().options = std::string(field(options, options_len)); });
}

int32_t create_hook(const char *database, const char *table, int32_t *status, size_t database_len,
                    size_t table_len) {
  return guarded(status, [&] {
    constexpr std::string_view kTag = "IDBIRC";
    sqlite3 *db = connected_or_fail(field(database, database_len), kTag, status);
    if (db == nullptr) return;
    const std::string name(field(table, table_len));
    const TableDef &d = pending();
    std::string sql = "CREATE TABLE " + quote(name) + " (";
    for (std::size_t i = 0; i < d.columns.size(); ++i) {
      const ColumnDef &c = d.columns[i];
      if (i > 0) sql += ", ";
      sql += quote(c.name) + " " + c.type;
      if (!c.options.empty()) sql += " " + c.options;
    }
    sql += ")";
    if (!d.options.empty()) sql += " " + d.options;
    if ((*status = begin_write(db, kTag)) != 0) return;
    if ((*status = execute(db, sql, kTag)) != 0) return;
    created().push_back({db, name});
  });
}

int32_t open_insert_hook(const char *database, const char *table, int32_t *handle,
                         int32_t *status, size_t database_len, size_t table_len) {
  return guarded(status, [&] {
    constexpr std::string_view kTag = "IDBIRI";
    sqlite3 *db = connected_or_fail(field(database, database_len), kTag, status);
    if (db == nullptr) return;
    const std::int32_t h = free_slot(inserts());
    if (h == 0) {
      *status = fail(kTag, "Too many tables are being filled at once.");
      return;
    }
    const std::string name(field(table, table_len));
    const std::vector<Column> cols = columns(db, name, status, kTag);
    if (*status != 0) return;
    if (cols.empty()) {
      *status = fail(kTag, "Table " + name + " has no columns.");
      return;
    }
    std::string sql = "INSERT INTO " + quote(name) + " (", values;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      sql += (i > 0 ? ", " : "") + quote(cols[i].name);
      values += (i > 0 ? ", ?" : "?") + std::to_string(i + 1);
    }
    sql += ") VALUES (" + values + ")";
    Statement s(db, sql);
    if (!s.ok()) {
      *status = fail(db, kTag);
      return;
    }
    if ((*status = begin_write(db, kTag)) != 0) return;
    Insert &in = inserts()[static_cast<std::size_t>(h - 1)];
    in.db = db;
    in.table = name;
    in.statement = std::move(s);
    in.row.assign(cols.size(), Value{});
    *handle = h;
  });
}

int32_t value_hook(const int32_t *handle, const int32_t *position, const int32_t *descriptor,
                   const double *number, const char *text, size_t text_len) {
  return guarded(nullptr, [&] {
    Insert *in = slot_of(inserts(), *handle);
    if (in == nullptr || *position < 1 || *position > static_cast<std::int32_t>(in->row.size()))
      return;
    Value &v = in->row[static_cast<std::size_t>(*position - 1)];
    v.type = descriptor[2];
    v.number = *number;
    v.text = std::string(qxb::trim_field(text, text_len));
  });
}

int32_t insert_row_hook(const int32_t *handle, int32_t *status) {
  return guarded(status, [&] {
    constexpr std::string_view kTag = "IDBIRP";
    Insert *in = slot_of(inserts(), *handle);
    if (in == nullptr) {
      *status = fail(kTag, "The insert is not open.");
      return;
    }
    Statement &s = in->statement;
    s.reset();
    for (std::size_t i = 0; i < in->row.size(); ++i)
      if (!bind(s, static_cast<int>(i) + 1, in->row[i])) {
        *status = fail(in->db, kTag);
        return;
      }
    const int rc = s.step();
    s.reset();
    *status = rc == SQLITE_DONE ? 0 : fail(in->db, kTag);
    in->row.assign(in->row.size(), Value{});
  });
}

int32_t finish_hook(const int32_t *handle, int32_t *status) {
  return guarded(status, [&] {
    Insert *in = slot_of(inserts(), *handle);
    if (in == nullptr) {
      *status = fail("IDBIRF", "The insert is not open.");
      return;
    }
    forget_created(in->db, in->table);
    *in = Insert{};
    *status = 0;
  });
}

int32_t drop_hook(const char *database, const char *table, const int32_t *handle, int32_t *status,
                  size_t database_len, size_t table_len) {
  return guarded(status, [&] {
    constexpr std::string_view kTag = "IDBIRD";
    if (Insert *in = slot_of(inserts(), *handle)) *in = Insert{};
    *status = 0;
    sqlite3 *db = connection(field(database, database_len));
    const std::string name(field(table, table_len));
    const auto &c = created();
    const bool ours = std::any_of(c.begin(), c.end(), [&](const Created &k) {
      return db != nullptr && k.db == db && k.table == name;
    });
    if (!ours) return;
    forget_created(db, name);
    end_read(db, kTag);
    *status = execute(db, "DROP TABLE " + quote(name), kTag);
  });
}

// ---- from a DBMS -------------------------------------------------------------------

int32_t execute_hook(const char *database, const char *statement, int32_t *count, int32_t *handle,
                     int32_t *status, size_t database_len, size_t statement_len) {
  return guarded(status, [&] {
    constexpr std::string_view kTag = "IDBRII";
    sqlite3 *db = connected_or_fail(field(database, database_len), kTag, status);
    if (db == nullptr) return;
    const std::int32_t h = free_slot(results());
    if (h == 0) {
      *status = fail(kTag, "Too many results are being read at once.");
      return;
    }
    const std::string_view sql = field(statement, statement_len);
    if (sql.empty()) {
      *status = fail(kTag, "No statement was given.");
      return;
    }
    Statement s(db, sql);
    if (!s.ok()) {
      // A statement that compiled and was refused had a second one behind it.
      *status = sqlite3_errcode(db) == SQLITE_OK
                    ? fail(kTag, "Only one statement can be run at a time.")
                    : fail(db, kTag);
      return;
    }
    new_read_view(db);  // the statement may end or begin a transaction
    if (!sqlite3_stmt_readonly(s.get()) && (*status = begin_write(db, kTag)) != 0) return;
    Result &r = results()[static_cast<std::size_t>(h - 1)];
    r.db = db;
    r.statement = std::move(s);
    *count = r.statement.columns();
    *handle = h;
    *status = 0;
  });
}

int32_t describe_hook(const int32_t *handle, const int32_t *index, char *name,
                      int32_t *descriptor, size_t name_len) {
  return guarded(nullptr, [&] {
    Result *r = slot_of(results(), *handle);
    if (r == nullptr || *index < 0 || *index >= r->statement.columns()) return;
    sqlite3_stmt *s = r->statement.get();
    const char *column = sqlite3_column_name(s, *index);
    const char *declared = sqlite3_column_decltype(s, *index);
    const Column c = describe(column ? column : "", declared ? declared : "");
    put(name, name_len, c.name);
    descriptor[0] = *index + 1;
    descriptor[1] = c.width;
    descriptor[2] = c.type;
    descriptor[3] = c.decimals;
    descriptor[4] = c.output_width;
  });
}

int32_t mapping_hook(const int32_t *handle, const int32_t *index, const int32_t *, const char *,
                     int32_t *status, size_t) {
  return guarded(status, [&] {
    Result *r = slot_of(results(), *handle);
    *status = r != nullptr && *index >= 0 && *index < r->statement.columns() ? 0 : kFailed;
  });
}

int32_t fetch_hook(const int32_t *handle, int32_t *status) {
  return guarded(status, [&] {
    constexpr std::string_view kTag = "IDBRIX";
    Result *r = slot_of(results(), *handle);
    if (r == nullptr) {
      *status = fail(kTag, "The result is not open.");
      return;
    }
    // A statement without result columns may end or begin a transaction
    // as it steps (COMMIT, BEGIN, SAVEPOINT, ...).
    if (!sqlite3_stmt_readonly(r->statement.get()) || r->statement.columns() == 0)
      new_read_view(r->db);
    const int rc = r->statement.step();
    *status = rc == SQLITE_ROW ? 0 : rc == SQLITE_DONE ? kNoRows : fail(r->db, kTag);
  });
}

int32_t value_of_hook(const int32_t *handle, const int32_t *index, const int32_t *descriptor,
                      double *number, char *text, size_t text_len) {
  return guarded(nullptr, [&] {
    Result *r = slot_of(results(), *handle);
    *number = 0;
    put(text, text_len, "");
    if (r == nullptr || *index < 0 || *index >= r->statement.columns()) return;
    const Statement &s = r->statement;
    if (s.type(*index) == SQLITE_NULL) return;
    const std::string_view t = s.text(*index);
    put(text, text_len, t);
    if (descriptor[2] == kCharacter) return;
    if (descriptor[2] == kDate && s.type(*index) == SQLITE_TEXT && iso_date(t, *number)) return;
    *number = s.number(*index);
  });
}

int32_t end_hook(const int32_t *handle) {
  return guarded(nullptr, [&] {
    if (Result *r = slot_of(results(), *handle)) *r = Result{};
  });
}

}  // namespace

bool register_transfer() {
  at_disconnect(&release);
  bool ok = true;
  auto add = [&](std::int32_t slot, auto *routine) { ok = serve(slot, routine) && ok; };
  add(QXF_SLOT_IDBIR1, &begin_hook);
  add(QXF_SLOT_IDBIR2, &column_hook);
  add(QXF_SLOT_IDBIR3, &options_hook);
  add(QXF_SLOT_IDBIRC, &create_hook);
  add(QXF_SLOT_IDBIRI, &open_insert_hook);
  add(QXF_SLOT_IDBIRE, &value_hook);
  add(QXF_SLOT_IDBIRP, &insert_row_hook);
  add(QXF_SLOT_IDBIRF, &finish_hook);
  add(QXF_SLOT_IDBIRD, &drop_hook);
  add(QXF_SLOT_IDBRII, &execute_hook);
  add(QXF_SLOT_IDBRIM, &describe_hook);
  add(QXF_SLOT_IDBSMI, &mapping_hook);
  add(QXF_SLOT_IDBRIX, &fetch_hook);
  add(QXF_SLOT_IDBRID, &value_of_hook);
  add(QXF_SLOT_IDBRIE, &end_hook);
  return ok;
}

}  // namespace qxdbi::sqlite
