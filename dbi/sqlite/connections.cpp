// The provider's connections: the life-cycle and environment hooks of the
// relational interface over SQLite database files.
//
// A database is connected from its definition list (what rdbcon_ builds
// from "<name>.DBS"): line 1 the database name, line 2 the file's line 2,
// which must be "SQLITE", line 3 the connection text, line 4 and on the
// file's lines 3 and on.  The database file is the connection text when it
// is not blank, else list line 4 (file line 3); list line 5 (file line 4)
// "CREATE" lets a missing file be created.  The file is opened read-write.
//
// Transactions: a write through any hook first opens a transaction on its
// connection (begin_write); commit all (idbcma_), roll back all (idbrba_)
// or one (idbrbk_) end it; a disconnect commits what is still open (with
// DEFAULT_COMMIT_BEHAVIOR OFF the interface has rolled it back first).
// Cursors read inside a read transaction (begin_read): it holds one
// snapshot and one shared lock for all the lookups of the cursors open on
// the connection, instead of a lock, a journal test and a cache check per
// statement.  It ends when the last cursor on the connection closes
// (end_read), before a write (begin_write ends it and opens the write
// transaction), at commit all, roll back all or one, and at the disconnect;
// the next read begins a new one.
//
// State: the connection registry, kConnections entries of upper-cased name,
// connection and whether it holds a read transaction; the release routines
// of the hook files.
#include <sqlite3.h>

#include <algorithm>
#include <memory>

#include "provider.hpp"
#include "qxfeat/slots.h"

namespace qxdbi::sqlite {
namespace {

constexpr std::size_t kListDatabase = 0;  // list lines, from 0
constexpr std::size_t kListKind = 1;
constexpr std::size_t kListText = 2;
constexpr std::size_t kListFile = 3;
constexpr std::size_t kListCreate = 4;
constexpr int kReleases = 8;  // hook files holding statements

struct Connection {
  std::string name;  // upper-cased, trailing blanks removed
  sqlite3 *db = nullptr;
  bool reading = false;  // the open transaction is a read transaction of begin_read
  std::uint64_t read_id = 0;  // its number (read_view)
};

// The last number given to a read transaction.
std::uint64_t &read_ids() {
  static std::uint64_t n = 0;
  return n;
}

std::vector<Connection> &registry() {
  static std::vector<Connection> r;
  return r;
}

std::array<void (*)(sqlite3 *), kReleases> &releases() {
  static std::array<void (*)(sqlite3 *), kReleases> r{};
  return r;
}

Connection *entry_of(sqlite3 *db) {
  for (Connection &c : registry())
    if (c.db == db) return &c;
  return nullptr;
}

void close_connection(Connection &c) {
  release_statements(c.db);
  if (!sqlite3_get_autocommit(c.db)) execute(c.db, "COMMIT", "IDBDCN");
  c.reading = false;
  sqlite3_close_v2(c.db);
  c.db = nullptr;
}

// Ends the open transaction of every connection (or of one), read
// transactions included.
void end_transactions(std::string_view sql, std::string_view tag, sqlite3 *only = nullptr) {
  for (Connection &c : registry()) {
    if (only != nullptr && c.db != only) continue;
    if (!sqlite3_get_autocommit(c.db)) execute(c.db, sql, tag);
    c.reading = false;
  }
}

int32_t connect_hook(const char *list, const int32_t *count, int32_t *status,
                                size_t width) {
  return guarded(status, [&] {
    auto line = [&](std::size_t k) -> std::string_view {
      if (k >= static_cast<std::size_t>(*count)) return {};
      return field(list + k * width, width);
    };
    const std::string name = upper(line(kListDatabase));
    if (!qxb::same_text_nocase(line(kListKind), "SQLITE")) {
      *status = fail("IDBCON", "Database " + name + " is not a SQLite database.");
      return;
    }
    std::string file(line(kListText));
    if (file.empty()) file = std::string(line(kListFile));
    if (file.empty()) {
      *status = fail("IDBCON", "No database file is named for " + name + ".");
      return;
    }
    if (connection(name) != nullptr) {  // connected already: the same connection serves
      *status = 0;
      return;
    }
    if (registry().size() >= static_cast<std::size_t>(kConnections)) {
      *status = fail("IDBCON", "Too many SQLite databases connected.");
      return;
    }
    // The provider serves one caller at a time and a connection is used
    // only through its hooks: SQLite's own per-call locking of the
    // connection is not needed.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (qxb::same_text_nocase(line(kListCreate), "CREATE")) flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      *status = fail(db, "IDBCON");
      sqlite3_close_v2(db);
      return;
    }
    sqlite3_extended_result_codes(db, 1);
    execute(db, "PRAGMA cache_size=-65536", "IDBCON");
    registry().push_back({name, db});
    *status = 0;
  });
}

int32_t disconnect_hook(const char *database, size_t len) {
  return guarded(nullptr, [&] {
    const std::string name = upper(field(database, len));
    auto &r = registry();
    for (auto it = r.begin(); it != r.end(); ++it) {
      if (it->name != name) continue;
      close_connection(*it);
      r.erase(it);
      return;
    }
  });
}

int32_t end_hook() {
  return guarded(nullptr, [&] {
    for (Connection &c : registry()) close_connection(c);
    registry().clear();
  });
}

int32_t commit_all_hook() {
  return guarded(nullptr, [] { end_transactions("COMMIT", "IDBCMA"); });
}

int32_t rollback_all_hook() {
  return guarded(nullptr, [] { end_transactions("ROLLBACK", "IDBRBA"); });
}

int32_t rollback_hook(const char *database, int32_t *status, size_t len) {
  return guarded(status, [&] {
    sqlite3 *db = connection(field(database, len));
    if (db == nullptr) {
      *status = kFailed;
      return;
    }
    end_transactions("ROLLBACK", "IDBRBK", db);
    *status = 0;
  });
}

int32_t set_verb_all_hook(const int32_t *verb_number, const int32_t *value,
                                     int32_t *status) {
  return guarded(status, [&] {
    set_verb(*verb_number, *value);
    *status = 0;
  });
}

int32_t set_verb_hook(const char *, const int32_t *verb_number, const int32_t *value,
                                 int32_t *status, size_t) {
  return guarded(status, [&] {
    set_verb(*verb_number, *value);
    *status = 0;
  });
}

}  // namespace

sqlite3 *connection(std::string_view database) {
  const std::string name = upper(field(database.data(), database.size()));
  for (const Connection &c : registry())
    if (c.name == name) return c.db;
  return nullptr;
}

std::vector<std::string> connected() {
  std::vector<std::string> names;
  for (const Connection &c : registry()) names.push_back(c.name);
  return names;
}

std::int32_t begin_read(sqlite3 *db, std::string_view tag) {
  if (!sqlite3_get_autocommit(db)) return 0;  // a read or write transaction is open
  Connection *c = entry_of(db);
  if (c == nullptr) return 0;
  const std::int32_t st = execute(db, "BEGIN", tag);
  c->reading = st == 0 && !sqlite3_get_autocommit(db);
  c->read_id = ++read_ids();
  return st;
}

std::uint64_t read_view(sqlite3 *db) {
  const Connection *c = entry_of(db);
  return c != nullptr && c->reading && !sqlite3_get_autocommit(db) ? c->read_id : 0;
}

void new_read_view(sqlite3 *db) {
  if (Connection *c = entry_of(db); c != nullptr) c->read_id = ++read_ids();
}

void end_read(sqlite3 *db, std::string_view tag) {
  Connection *c = entry_of(db);
  if (c == nullptr || !c->reading) return;
  c->reading = false;
  // Nothing was written in it: a commit only gives the snapshot and the
  // lock up.  Should it fail, a roll-back does the same.
  if (!sqlite3_get_autocommit(db) && execute(db, "COMMIT", tag) != 0 &&
      !sqlite3_get_autocommit(db))
    execute(db, "ROLLBACK", tag);
}

std::int32_t begin_write(sqlite3 *db, std::string_view tag) {
  // A write never runs inside a read transaction: its snapshot may be older
  // than another connection's commit, and its shared lock is no write lock.
  end_read(db, tag);
  if (!sqlite3_get_autocommit(db)) return 0;
  return execute(db, "BEGIN", tag);
}

void at_disconnect(void (*release)(sqlite3 *)) {
  auto &r = releases();
  if (std::find(r.begin(), r.end(), release) != r.end()) return;
  for (auto &slot : r)
    if (slot == nullptr) {
      slot = release;
      return;
    }
}

void release_statements(sqlite3 *db) {
  for (auto *release : releases())
    if (release != nullptr) release(db);
}

bool register_connections() {
  bool ok = serve(QXF_SLOT_IDBCON, &connect_hook);
  ok = serve(QXF_SLOT_IDBDCN, &disconnect_hook) && ok;
  ok = serve(QXF_SLOT_IDBEND, &end_hook) && ok;
  ok = serve(QXF_SLOT_IDBCMA, &commit_all_hook) && ok;
  ok = serve(QXF_SLOT_IDBRBA, &rollback_all_hook) && ok;
  ok = serve(QXF_SLOT_IDBRBK, &rollback_hook) && ok;
  ok = serve(QXF_SLOT_IDBSCA, &set_verb_all_hook) && ok;
  ok = serve(QXF_SLOT_IDBSCT, &set_verb_hook) && ok;
  return ok;
}

}  // namespace qxdbi::sqlite
