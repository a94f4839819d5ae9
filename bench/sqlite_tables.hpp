// SQLite tables that the benchmarks compare against, made the same way
// for every comparison, and SQLite used as its users use it well: one
// connection with a page cache that holds the data, the journal on and
// synchronous OFF (the library's own durability: nothing synced), prepared
// statements, and many lookups inside one transaction.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qxbench {

// Runs sql on d; a failure ends the benchmark with SQLite's message (a peer
// that silently does nothing would flatter our side).
inline void sqlite_exec(sqlite3 *d, const char *sql) {
  char *err = nullptr;
  if (sqlite3_exec(d, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, err ? err : sqlite3_errmsg(d));
    std::abort();
  }
}

// Opens (creating) the database at path for a peer: synchronous OFF, the
// rollback journal on, a page cache of 1 GiB (it holds every benchmark's
// data, as our side's files sit in the page cache), temporary b-trees in
// memory.
inline sqlite3 *sqlite_peer_open(const std::string &path) {
  sqlite3 *d = nullptr;
  if (sqlite3_open(path.c_str(), &d) != SQLITE_OK) std::abort();
  sqlite_exec(d, "PRAGMA synchronous=OFF; PRAGMA cache_size=-1048576; PRAGMA temp_store=MEMORY");
  return d;
}

// A prepared statement, finalized at the end of its scope.
class SqliteStmt {
 public:
  SqliteStmt(sqlite3 *d, const char *sql) {
    if (sqlite3_prepare_v2(d, sql, -1, &s_, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(d));
      std::abort();
    }
  }
  SqliteStmt(const SqliteStmt &) = delete;
  SqliteStmt &operator=(const SqliteStmt &) = delete;
  ~SqliteStmt() { sqlite3_finalize(s_); }
  sqlite3_stmt *get() const { return s_; }
  operator sqlite3_stmt *() const { return s_; }

 private:
  sqlite3_stmt *s_ = nullptr;
};

// One transaction over a scope: the lookups and scans a user runs
// together read under one lock instead of one per statement.
class SqliteTxn {
 public:
  explicit SqliteTxn(sqlite3 *d) : d_(d) { sqlite_exec(d_, "BEGIN"); }
  SqliteTxn(const SqliteTxn &) = delete;
  SqliteTxn &operator=(const SqliteTxn &) = delete;
  ~SqliteTxn() { sqlite_exec(d_, "COMMIT"); }

 private:
  sqlite3 *d_;
};

// A fresh SQLite database at path (sqlite_peer_open) holding the table
// rel(k INTEGER, v REAL) of `rows` rows, row n with key n and value n / 4,
// indexed on k.
inline sqlite3 *sqlite_rel(const std::string &path, int32_t rows) {
  std::remove(path.c_str());
  sqlite3 *d = sqlite_peer_open(path);
  sqlite_exec(d, "CREATE TABLE rel(k INTEGER, v REAL)");
  {
    SqliteTxn txn(d);
    SqliteStmt ins(d, "INSERT INTO rel VALUES(?,?)");
    for (int32_t r = 1; r <= rows; ++r) {
      sqlite3_bind_int(ins, 1, r);
      sqlite3_bind_double(ins, 2, r * 0.25);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
  }
  sqlite_exec(d, "CREATE INDEX relk ON rel(k)");
  return d;
}

}  // namespace qxbench
