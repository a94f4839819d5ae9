// The relate environment: the process-wide table of the named relates
// (name, related table, database, key item, key column, type, access, the
// two storage-manager ids and the WHERE clause), in the order in which they
// were defined.
//
// Fixed limit: 500 relates (the table is static storage sized at build
// time; a full table refuses a new relate).
#pragma once

#include <array>
#include <cstdint>

namespace qxf::rel {

constexpr int kRelates = 500;  // relates of one process

struct Relate {
  std::array<char, 8> name;
  std::array<char, 128> table;
  std::array<char, 32> database;
  std::array<char, 16> item;
  std::array<char, 32> column;
  std::array<char, 16> type;
  std::array<char, 4> access;
  std::int32_t zxdbase;
  std::int32_t zxlckid;
  std::array<char, 320> where;
};

struct Environment {
  std::int32_t count = 0;
  std::array<Relate, kRelates> relates;
};

Environment &environment();
// The relate of that name (first 8 characters, upper-cased), nullptr when
// none is defined.
const Relate *find(const char *name, std::size_t name_len);

}  // namespace qxf::rel
