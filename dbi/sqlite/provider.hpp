// What every part of the SQLite provider shares: hook registration, the
// connection registry (database name -> open SQLite connection), statements
// as RAII objects, identifier quoting, value binding, the mapping of SQLite
// errors to statuses and messages, column descriptions and the blank-padded
// text-field helpers.
//
// The provider serves the call-table hooks of the relational interface.
// Its rules, which every hook file keeps:
//  - SQL built from names quotes every identifier (quote()) and binds every
//    value (Statement::bind); no value is pasted into SQL text.  Texts the
//    user typed (relate WHERE clauses, native selections) run as given.
//  - Statuses: 0 done, 100 no (more) rows, negative failures; a SQLite error
//    is -1 and its text goes to a non-fatal message (fail()).
//  - Connection texts, definition lines and SQL holding them are never put
//    into a message.
//  - No exception leaves a hook (guarded()).
//
// State: the connection registry, at most kConnections databases at once,
// and the control verbs the interface sent (verb()).  One caller at a time.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qxbase/field.hpp"

namespace qxdbi::sqlite {

inline constexpr int kConnections = 32;  // databases connected at once
inline constexpr int kVerbs = 6;         // DBI control verbs 1..6
inline constexpr std::int32_t kNoRows = 100;
inline constexpr std::int32_t kFailed = -1;

// ---- registration ------------------------------------------------------

// Puts routine into a slot of the FEAT call table; false when refused.
bool serve(std::int32_t slot, void *routine);
template <class R, class... A>
bool serve(std::int32_t slot, R (*routine)(A...)) {
  return serve(slot, reinterpret_cast<void *>(routine));
}

// The registration of each hook file; each returns false when a slot was
// refused.  connections.cpp and cursors.cpp make the core.
bool register_core();
bool register_connections();
bool register_cursors();
bool register_listing();   // listing.cpp: the listing and SHOW hooks
bool register_transfer();  // transfer.cpp: the transfer hooks

// ---- text fields ---------------------------------------------------------

inline std::string_view field(const char *p, std::size_t n) {
  return qxb::trim_both(qxb::trim_field(p, n));
}
inline void put(char *p, std::size_t n, std::string_view s) { qxb::put_field(p, n, s); }
inline std::string upper(std::string_view s) { return qxb::upper_copy(s); }

// ---- messages and statuses -----------------------------------------------

// A non-fatal message under the tag; returns kFailed.
std::int32_t fail(std::string_view tag, std::string_view text);
// The connection's last SQLite error as a non-fatal message under the tag
// ("SQLite: <error text>"); returns kFailed.
std::int32_t fail(sqlite3 *db, std::string_view tag);

// Runs a hook body; an exception (memory exhausted) sets *status to kFailed
// instead of leaving the hook.  Returns 0, what every hook returns.
template <class F>
std::int32_t guarded(std::int32_t *status, F &&body) {
  try {
    body();
  } catch (...) {
    if (status != nullptr) *status = kFailed;
  }
  return 0;
}

// ---- control verbs ---------------------------------------------------------

// The value of verb 1..6 as the interface last sent it (0 for others).
std::int32_t verb(std::int32_t number);
void set_verb(std::int32_t number, std::int32_t value);

// ---- connections -------------------------------------------------------------

// The open connection of a database, found by name ignoring case and
// trailing blanks; nullptr when it is not connected.
sqlite3 *connection(std::string_view database);
// The connected databases' names (upper-cased), in the order connected.
std::vector<std::string> connected();
// An open cursor as the SHOW listings describe it.
struct CursorView {
  std::int32_t handle = 0;
  std::string table;
  std::int32_t access = 1;  // 1 read-only, 2 read-write
};
// The open cursors in handle order.
std::vector<CursorView> open_cursors();
// Opens a read transaction on the connection unless a transaction is open:
// the cursors' reads call it before they run a statement, so that all the
// lookups of the cursors open on a connection see one snapshot under one
// shared lock (other connections' commits are not seen until it ends; in
// rollback-journal mode they wait for it).  Returns 0 or the failure's
// status.
std::int32_t begin_read(sqlite3 *db, std::string_view tag);
// Ends the connection's read transaction, if it holds one (a cursor's close
// calls it when it was the last cursor open on the connection).
void end_read(sqlite3 *db, std::string_view tag);
// The read transaction the connection holds, as a number no other read
// transaction of the process has had; 0 when it holds none (autocommit, a
// write transaction, or one SQLite has rolled back).  While the number
// stays the same, every read on the connection sees the same rows.
std::uint64_t read_view(sqlite3 *db);
// Gives the connection's read transaction a new number: called before a
// statement the user typed runs or steps on it, as that statement may write
// or end or begin a transaction.
void new_read_view(sqlite3 *db);
// Opens a write transaction on the connection unless one is open, ending a
// read transaction first; the interface's commit (idbcma_), roll-back
// (idbrba_, idbrbk_) and the disconnect end it.  Returns 0 or the failure's
// status.  A write that does not come through here ends the read
// transaction itself (end_read).
std::int32_t begin_write(sqlite3 *db, std::string_view tag);
// How many times, since the process began, a cursor has read its table
// once for its lookups (cursors.cpp); for tests.
std::uint64_t table_reads();
// The memory that the cursors' buffers and tables read once hold together,
// of the read transactions that last (cursors.cpp); for tests.
std::size_t buffers_bytes();
// Called with a connection just before it is closed, so that a hook file
// finalises the statements it holds on it.
void at_disconnect(void (*release)(sqlite3 *));
// Runs the routines given to at_disconnect (connections.cpp calls it).
void release_statements(sqlite3 *db);

// ---- SQL -------------------------------------------------------------------

// "name" with every embedded double quote doubled: an identifier whatever
// it holds (blanks, quotes, keywords).
std::string quote(std::string_view identifier);

// A prepared statement, finalised with the object.
class Statement {
 public:
  Statement() = default;
  // Prepares one statement; on failure ok() is false and the SQLite error
  // is the connection's.  Text after the first statement is refused.
  Statement(sqlite3 *db, std::string_view sql);
  Statement(Statement &&o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)) {}
  Statement &operator=(Statement &&o) noexcept {
    if (this != &o) {
      finalize();
      stmt_ = std::exchange(o.stmt_, nullptr);
    }
    return *this;
  }
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;
  ~Statement() { finalize(); }

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt *get() const { return stmt_; }
  void finalize() {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  // Resets the statement and clears its bindings.
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // Resets the statement when it has run and not been reset since; the
  // bindings stay.
  void rewind() {
    if (sqlite3_stmt_busy(stmt_) != 0) sqlite3_reset(stmt_);
  }
  // Bindings, counted from 1; false on a SQLite error.
  bool bind(int i, double v) { return sqlite3_bind_double(stmt_, i, v) == SQLITE_OK; }
  bool bind(int i, std::int64_t v) { return sqlite3_bind_int64(stmt_, i, v) == SQLITE_OK; }
  bool bind(int i, std::string_view v) {
    return sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
  }
  bool bind_null(int i) { return sqlite3_bind_null(stmt_, i) == SQLITE_OK; }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return sqlite3_step(stmt_); }
  int columns() const { return sqlite3_column_count(stmt_); }
  int type(int i) const { return sqlite3_column_type(stmt_, i); }
  double number(int i) const { return sqlite3_column_double(stmt_, i); }
  std::int64_t integer(int i) const { return sqlite3_column_int64(stmt_, i); }
  std::string_view text(int i) const {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string_view();
  }

 private:
  sqlite3_stmt *stmt_ = nullptr;
};

// Runs SQL without results (no values, no user text); 0 or fail()'s -1.
std::int32_t execute(sqlite3 *db, std::string_view sql, std::string_view tag);

// ---- columns -----------------------------------------------------------------

// A column of a table as an item: its name and the item description the
// interface hands on (width, item type code 1..6, decimals -1 for none,
// output width), derived from the declared type by SQLite's affinity rules:
// INT -> I 16; CHAR, CLOB, TEXT -> C of the declared length (320 at most
// and without one); REAL, FLOA, DOUB -> F 8; NUMERIC/DECIMAL(p,s) -> N p.s
// (F 8 without a precision); DATE -> D 8; anything else C 320.
struct Column {
  std::string name;
  std::int32_t width = 0;
  std::int32_t type = 0;
  std::int32_t decimals = -1;
  std::int32_t output_width = 0;
  bool primary = false;  // part of the table's primary key
  // SQLite's affinity of the declared type: 'I' INTEGER, 'T' TEXT, 'B' BLOB
  // (none), 'R' REAL, 'N' NUMERIC.
  char affinity = 'B';
};
inline constexpr std::int32_t kMaxTextWidth = 320;  // the widest C item

Column describe(std::string_view name, std::string_view declared_type);
// The columns of a table in their order; empty when the table does not
// exist.  status: 0, or -1 after a SQLite error (with its message).
std::vector<Column> columns(sqlite3 *db, std::string_view table, std::int32_t *status,
                            std::string_view tag);
// The position of a column, by name ignoring ASCII case; -1 when missing.
int find_column(const std::vector<Column> &cols, std::string_view name);

}  // namespace qxdbi::sqlite
