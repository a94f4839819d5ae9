// SQLite tables that the benchmarks compare against, made the same way
// for every comparison.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace qxbench {

// A fresh SQLite database at path (synchronous=OFF) holding the table
// rel(k INTEGER, v REAL) of `rows` rows, row n with key n and value n / 4,
// indexed on k.
inline sqlite3 *sqlite_rel(const std::string &path, int32_t rows) {
  std::remove(path.c_str());
  sqlite3 *d = nullptr;
  sqlite3_open(path.c_str(), &d);
  sqlite3_exec(d, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(d, "CREATE TABLE rel(k INTEGER, v REAL)", nullptr, nullptr, nullptr);
  sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *ins = nullptr;
  sqlite3_prepare_v2(d, "INSERT INTO rel VALUES(?,?)", -1, &ins, nullptr);
  for (int32_t r = 1; r <= rows; ++r) {
    sqlite3_bind_int(ins, 1, r);
    sqlite3_bind_double(ins, 2, r * 0.25);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_exec(d, "CREATE INDEX relk ON rel(k)", nullptr, nullptr, nullptr);
  return d;
}

}  // namespace qxbench
